// The game builder as a library call (the `vdkit build` command uses it).
#pragma once

#include "buildsteps.h"

#include <filesystem>
#include <string>
#include <vector>

// Reads srcdir/game.json into a fresh context and settles the archinym.
// Throws BuildError.
BuildContext loadbuildcontext(const std::filesystem::path& srcdir);
// Runs every build step and writes the archive. Throws BuildError naming the
// file (and the JSON path) of the problem.
void buildgame(const std::filesystem::path& srcdir, const std::filesystem::path& output,
               std::vector<std::string>* warnings = nullptr);
// "game.json: " + a JSON pointer, for error messages about the manifest.
std::string manifestpath(const std::string& jsonpath);
