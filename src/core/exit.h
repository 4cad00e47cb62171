// How the program ends. Ending is an exception that unwinds to main(), so
// every owner releases what it holds; main() returns the code.
#pragma once

struct ProgramExit {
    int code = 0;
};

// Music to 0, optional fade to black, exit clean-up, video closed, then ends
// the program with the given status (0 normal, 1 error).
[[noreturn]] void exitprogram(bool fade, int code = 0);
