// Fatal errors and the crash report.
#pragma once

#include <functional>
#include <string>

// Shows the fatal-error screen; returns when the player chooses to go on.
// Escape ends the program (see the screen's two prompts).
void fatalerror(const std::string& message);
// The screen itself lives with the other screens (ui/errorscreens.cpp),
// which set it at start-up. Until then an error is logged and play goes on.
extern void (*fatalerrorscreen)(const std::string& message);
// True while the fatal-error screen waits for its key, and still true when
// the run ends there.
bool fatalerrorshowing();
// Tests replace the key source of the fatal-error prompts (default: getkey).
void setfatalerrorkeysource(std::function<int()> source);
const std::function<int()>& fatalerrorkeysource();
// The player's version line (the crash report, --version, the session).
inline constexpr const char* playerversiontext = "VELDANTE Player wip 20070405";
// The program's name and version line as the error channel prints them;
// start-up sets the name from the command line.
struct ProgramIdentity {
    std::string name = "veldante";
    std::string version = playerversiontext;
};
extern ProgramIdentity programidentity;
// Where crash reports go.
extern const char* const crashreportaddress;
void crashreport();
