// How the program ends. Ending is an exception that unwinds to main(), so
// every owner releases what it holds; main() returns the code.
#pragma once

struct ProgramExit {
    int code = 0;
};

// Music to 0, optional fade to black, exit clean-up, video closed, then ends
// the program with the given status (0 normal, 1 error).
[[noreturn]] void exitprogram(bool fade, int code = 0);

// Files and devices released at exit: the foe-map file, the script stacks,
// the working directory (its files; the directory itself unless in folder
// mode), the audio layer. Runs once however often it is reached (a signal,
// an error and the end of a session may all lead here).
void exitcleanup();

// Deletes the files of the working directory (in folder mode only the
// player's own scratch files). A file that cannot be deleted throws
// FileError (util/fileutil.h).
void cleanworkingdir();

// True once an exit has begun: the frame counter and the stop signal do not
// start a second one.
bool exitinprogress();

// What the exit asks of the folders above this one: each sets its own at
// start-up (audio: the music volume and closing; gfx: the fade and closing;
// script: the script stacks; world: the map files held open). One that is
// not set is skipped.
struct ExitHooks {
    void (*closemapfiles)() = nullptr;
    void (*musicvolume)(int volume) = nullptr;
    void (*closeaudio)() = nullptr;
    void (*fadetoblack)() = nullptr;
    void (*closegraphics)() = nullptr;
    void (*releasescripts)() = nullptr;
};
extern ExitHooks exithooks;

// What start-up has brought up, so that an early exit releases only that.
struct ExitState {
    bool graphics = false;     // initgraphics done
    bool audio = false;        // setupaudio done
    int startvolume = 0;       // the music volume before start-up set it to 0
};
extern ExitState exitstate;

// Forgets that clean-up has run (start-up's restart point, and tests).
void resetexitstate();
