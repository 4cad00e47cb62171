// Session paths and flags: where the game came from and where it is unpacked.
#pragma once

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
    std::string versiontext = "VELDANTE Player wip 20070405";
};

extern Session session;

// Path of a lump named archinym + "." + ext in the working directory.
std::string lumppath(const std::string& ext);
// Path of a file in the working directory.
std::string workfile(const std::string& name);
