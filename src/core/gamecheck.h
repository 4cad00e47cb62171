// The game named on the command line, checked before any window opens, so
// that a person who named the wrong thing gets one line saying what it is.
#pragma once

#include "core/startup.h"

#include <string>
#include <vector>

// Empty when the located game can be played, or when there are no game
// arguments and nothing was located (that is the no-game case). Otherwise
// why not, naming the path: the first argument that was passed over when
// nothing was located; the game itself when it is not an archive or holds no
// general data.
std::string gameproblem(const std::vector<std::string>& args, const std::string& cwd, const GameLocation& where);

// A game chosen in the file browser: empty when it can be played, else a
// short reason for the browser's info bar.
std::string chosengameproblem(const std::string& path);
