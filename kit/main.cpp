/*
 * Passes the command line to runkitcommand and turns exceptions into a message and status 1; a
 * call without arguments prints the usage and returns 2.
 */
#include "kitcommands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        printkitusage();
        return argc < 2 ? 2 : 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return runkitcommand(argv[1], args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vdkit: %s\n", e.what());
        return 1;
    }
}
