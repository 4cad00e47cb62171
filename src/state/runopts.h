// The player's own options (long options beginning with "--"), and the frame
// counter that --frames, --shot and record/replay hang on.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ShotRequest {
    long frame = 0;
    std::string path;
};

struct RunOptions {
    bool headless = false;
    long frames = -1;            // -1: no limit
    bool seedgiven = false;
    unsigned seed = 0;
    std::string dumpstate;       // --dump-state FILE
    std::string record;          // --record FILE
    std::string replay;          // --replay FILE
    std::vector<ShotRequest> shots;
};

extern RunOptions runopts;

// Frames completed so far in this run.
long framecount();

// Ends one frame: runs the frame observers (screenshots, input recording),
// then ends the program through the normal exit when --frames is reached.
void endframe();

// A stop asked for by SIGINT or SIGTERM ends with the shell's usual status
// for that signal (128 + its number).
int stopexitcode(int signal);

// Back to frame 0 (tests).
void resetframecount();

// Something the run was asked for failed without stopping it (a screenshot
// or the state dump that could not be written): the line goes to standard
// error at once, and a run that would have ended with status 0 ends with 1.
void reportrunfailure(const std::string& line);
bool runfailed();
void resetrunfailures();   // tests

// Observers run at the end of every frame with the number of the frame that
// just ended (0 for the first).
void addframeobserver(std::function<void(long)> observer);
