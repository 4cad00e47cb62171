// The debug log: one appended line per minor problem, never interrupting play.
#pragma once
#include <string>

// Appends text and a line end to "g_debug.txt" in the current directory,
// opening and closing the file for each line. A file that cannot be opened
// loses the line. While a sink is set, lines go to the sink instead.
void debuglog(const std::string& text);

// A replacement destination for the log's lines (nullptr: the file again).
// Harnesses that run the engine millions of times keep the log bounded with it.
using DebugLogSink = void (*)(const std::string& line);
void setdebuglogsink(DebugLogSink sink);
