// The debug log: one appended line per minor problem, never interrupting play.
#pragma once
#include <string>

// Appends text and a line end to "g_debug.txt" in the current directory,
// opening and closing the file for each line. A file that cannot be opened
// loses the line.
void debuglog(const std::string& text);
