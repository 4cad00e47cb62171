#pragma once
// Clears the state a saved game covers, for a new game or before a load:
// also deletes the remembered map states and stops every script.
void resetgame();
