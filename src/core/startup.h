// Start-up: the program entry. Takes the command line, finds and unpacks the
// game, loads what every later part relies on, then runs the session flow.
#pragma once

#include <string>
#include <vector>

// Returns the process exit status (0 normal end, 1 error, 2 bad options).
int veldantemain(int argc, char** argv);

// Leaving a game that was picked in the file browser: start-up runs again
// from its restart point (after the command line and the temporary
// directory) so that another game can be chosen. The session flow stops the
// scripts, audio and video first; this closes the lock file, so that the
// stale-directory clean-up can remove it, and unwinds to start-up.
struct ProgramRestart {};
[[noreturn]] void restartstartup();

// Where the game comes from: the first ".rpg" file or directory among the
// game arguments (relative ones taken from cwd), else an archive named after
// the executable beside it.
struct GameLocation {
    bool found = false;
    std::string gamepath;
    bool foldermode = false;
};
GameLocation locategame(const std::vector<std::string>& args, const std::string& cwd,
                        const std::string& exedir, const std::string& exename);

// The system's temporary directory: TEMP, TMP or TMPDIR when it names a
// directory, else /tmp; made absolute, ending in "/".
std::string systemtempdir(const std::string& cwd);
// The user's private directory inside it ("veldante-" + uid + "/").
std::string privatetempdir(const std::string& systemtemp);

// Reads the frequency (word 0) of each of the 255 formation sets of the ".efs"
// lump into formationsetfreq; a missing lump or record reads as 0.
void loadformationsets();
