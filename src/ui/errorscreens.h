// The screens that report a problem and wait for a key: the fatal-error
// screen (reached through fatalerror, util/errors.h) and the warning for
// game files of a format version this player does not know.
#pragma once

#include <string>
#include <vector>

// Splits text into lines of at most width characters, breaking after a blank
// or a "/" where one fits (a path breaks between its folders) and within a
// word only where none does; at most maxlines lines.
std::vector<std::string> wraptext(const std::string& text, int width, int maxlines);

// Shows the warning screen for format versions other than 5 and 6, then waits
// for a key; the game then runs anyway.
void checkversion(int version);
