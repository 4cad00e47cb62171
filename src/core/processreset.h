// One reset of everything a run keeps in the process: what a fresh start of
// the player would find. Tests start from it; the player itself never needs
// it (start-up allocates what it uses).
#pragma once

// Exit and frame state, input logs and run options, the audio layer, the game
// state, the walking state and the script engine.
void resetprocess();
