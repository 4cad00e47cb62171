// The fatal-error screen and the crash report.
#pragma once

#include <functional>
#include <string>

// Shows the fatal-error screen; returns when the player chooses to go on.
// Escape ends the program (see the screen's two prompts).
void fatalerror(const std::string& message);
// True while the fatal-error screen waits for its key, and still true when
// the run ends there.
bool fatalerrorshowing();
// Tests replace the key source of the fatal-error prompts (default: getkey).
void setfatalerrorkeysource(std::function<int()> source);
void crashreport();
