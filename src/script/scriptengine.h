// The script engine as start-up, the exit and the main loop see it.
#pragma once

#include <initializer_list>

// Releases the interpreter's stacks and sets them up again (start-up, new game).
void setupscriptstacks();
// Releases the stacks (exit clean-up).
void releasescriptstacks();
// Empties the cache of loaded scripts.
void resetscriptcache();
// Starts script `id` (or a trigger id) on top of the running ones, with the
// trigger name used in messages. Returns false when nothing was started.
bool startscript(int id, const char* trigger, std::initializer_list<int> args = {});
// The main loop's interpreter step: runs until the top script waits or ends.
void interpretscripts();
