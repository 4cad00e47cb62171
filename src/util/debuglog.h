// The debug log: one appended line per minor problem, never interrupting play.
#pragma once
#include <functional>
#include <string>

// Appends text and a line end to "g_debug.txt" in the current directory,
// opening and closing the file for each line. A file that cannot be opened
// loses the line. While a sink is set, lines go to the sink instead.
void debuglog(const std::string& text);

// A replacement destination for the log's lines (nullptr: the file again).
// Harnesses that run the engine millions of times keep the log bounded with it.
using DebugLogSink = void (*)(const std::string& line);
void setdebuglogsink(DebugLogSink sink);

// A line that starts the run's part of the log: made and written just before
// the first line the run logs, so a long log shows where each run starts and
// a run with nothing to say adds nothing. An empty function writes none.
void setdebuglogheading(std::function<std::string()> make);
