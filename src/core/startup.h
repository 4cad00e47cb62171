// Start-up: the program entry. Takes the command line, finds and unpacks the
// game, loads what every later part relies on, then runs the session flow.
#pragma once

// Returns the process exit status (0 normal end, 1 error).
int veldantemain(int argc, char** argv);
