// The script engine as start-up, the exit and the main loop see it.
#pragma once

// Releases the interpreter's stacks and sets them up again (start-up, new game).
void setupscriptstacks();
// Releases the stacks (exit clean-up).
void releasescriptstacks();
// Empties the cache of loaded scripts.
void resetscriptcache();
