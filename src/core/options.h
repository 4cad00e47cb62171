// The player's own options: long options beginning with "--", taken out of
// the command line before the display options and the game arguments.
#pragma once

#include "state/runopts.h"

#include <string>
#include <vector>

struct ParsedOptions {
    enum class Action { run, help, version, usageerror };
    Action action = Action::run;
    RunOptions opts;
    std::vector<std::string> rest;   // display options and game arguments, in order
    std::string error;               // the reason, for a usage error
};

// args excludes argument 0. A lone "--" ends the player's options: what
// follows is passed on unchanged.
ParsedOptions parseplayeroptions(const std::vector<std::string>& args);
std::string usagetext(const std::string& exename);
