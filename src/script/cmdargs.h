// What the command families share: their arguments, the script's string
// slots with their bounds, and the one log line an argument out of range
// leaves behind.
#pragma once

#include "state/gamestate.h"
#include "script/scriptcore.h"

#include <cstdint>
#include <string>

// The longest text a string slot holds; longer results are cut there, so a
// script that doubles a string in a loop stays small.
constexpr size_t maxscriptstring = 255;

inline int32_t cmdarg(int i) { return commandargs[static_cast<size_t>(i)]; }
// An argument the script may leave out: deflt when it did.
inline int32_t cmdarg(int i, int32_t deflt) { return i < currentargc ? commandargs[static_cast<size_t>(i)] : deflt; }

// Logs "command N: what" to the debug log; every family reports a bad
// argument this way, once per command run.
void commandrefused(int32_t id, const std::string& what);

// String slot a of command id, or nullptr (logged) when a is not 0..31.
ScriptString* stringslot(int32_t id, int32_t slot);

// Cuts text to what a string slot may hold.
inline void fitscriptstring(std::string& s)
{
    if (s.size() > maxscriptstring) s.resize(maxscriptstring);
}
