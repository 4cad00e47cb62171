#pragma once
// Clears the state a saved game covers, before a new or loaded game.
void resetgame();
// Deletes the remembered map states of the working directory.
void clearmapstates();
