// Session paths and flags: where the game came from and where it is unpacked.
#pragma once

#include "platform/fs.h"
#include "util/errors.h"

#include <string>

struct Session {
    std::string tmpdir;        // the user's private scratch directory, ending in "/"
    std::string workingdir;    // tmpdir + "playing.tmp", or the game folder (no trailing "/")
    std::string gamepath;      // the archive or the game folder
    std::string exename;       // argument 0 without directory and extension
    bool foldermode = false;
    bool foundoncmdline = false;
    std::string savefile;      // game path without extension + ".sav"
    std::string archinym;
    std::string gamebase;      // workingdir + "/" + archinym
    std::string versiontext = playerversiontext;

    // "lockfile.tmp" of the working directory, held locked while this copy
    // uses the directory; another copy cannot take it.
    platform::FileLock lock;
    // The lock belongs to the game's working directory (from the point where
    // start-up settles which directory that is): the exit deletes it.
    bool lockopened = false;
    // This copy owns the working directory: the exit cleans it up.
    bool workingdirowned = false;
};

extern Session session;

// Path of a lump named archinym + "." + ext in the working directory.
std::string lumppath(const std::string& ext);
// Path of a file in the working directory.
std::string workfile(const std::string& name);
