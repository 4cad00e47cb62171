// vdkit's subcommands register themselves:
//   static KitCommand reg("list", "list GAME.rpg", "names and sizes of the lumps", runlist);
#pragma once

#include <string>
#include <vector>

struct KitCommand {
    using Fn = int (*)(const std::vector<std::string>& args); // args after the command name
    KitCommand(const char* name, const char* usage, const char* summary, Fn fn);
};

// Runs the named command; prints usage and returns 2 when it is unknown.
int runkitcommand(const std::string& name, const std::vector<std::string>& args);
void printkitusage();
