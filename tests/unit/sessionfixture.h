// A working directory of its own for tests of the exit and the error
// channels: session paths point into a fresh temporary directory, and the
// current directory (where the debug log goes) is that directory too.
#pragma once

#include "state/exit.h"
#include "state/session.h"

#include "unit/tempdir.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

struct SessionFixture : FreshRun {
    ScratchDir root;
    std::string oldcwd;

    void SetUp() override
    {
        FreshRun::SetUp();
        oldcwd = std::filesystem::current_path().string();
        std::filesystem::current_path(root.path);
        resetsession();
    }
    // A fresh working directory owned by this copy.
    void resetsession()
    {
        root.mkdir("tmp/playing.tmp");
        session.tmpdir = root / "tmp/";
        session.workingdir = root / "tmp/playing.tmp";
        session.foldermode = false;
        session.lockopened = false;
        session.workingdirowned = true;
        session.lock.release();
        exitstate = ExitState{};
    }
    void TearDown() override
    {
        session.lock.release();
        session.workingdirowned = false;
        session.lockopened = false;
        session.foldermode = false;
        resetexitstate();
        std::filesystem::current_path(oldcwd);
    }
    void workfile(const std::string& name, const std::string& bytes = "x")
    {
        std::ofstream(session.workingdir + "/" + name, std::ios::binary) << bytes;
    }
    std::vector<std::string> workfiles() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(session.workingdir, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool workingdirexists() const { return std::filesystem::exists(session.workingdir); }
};
