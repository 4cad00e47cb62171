// `vdkit build DIR` reads DIR/game.json and runs every registered build step
// in order; each step turns one part of the source into lumps.
//   static BuildStep reg(20, "palettes", buildpalettes);
// Steps report problems by throwing BuildError (with the file and, where it
// helps, the line) and warnings through ctx.warn().
#pragma once

#include "lumpset.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BuildContext {
    std::filesystem::path srcdir;
    nlohmann::json manifest;
    std::string archinym;     // lower case, at most 8 characters
    LumpSet out;
    std::vector<std::string> warnings;
    void warn(const std::string& text);
    std::string lump(const std::string& ext) const { return archinym + "." + ext; }
};

struct BuildStep {
    using Fn = void (*)(BuildContext& ctx);
    BuildStep(int order, const char* name, Fn fn);
};

// Runs every step on ctx (srcdir and manifest already set).
void runbuildsteps(BuildContext& ctx);
