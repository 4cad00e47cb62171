// Shared fixture for the script engine's tests: a private working directory
// with compiled scripts written straight into it, and the error box replaced
// by a list of messages.
#pragma once

#include "qscompiler.h"
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScriptTest : public FreshRun {
protected:
    std::filesystem::path dir;
    std::vector<std::string> errors;

    void SetUp() override
    {
        FreshRun::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("vdscript-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        session.workingdir = dir.string();
        session.gamepath = dir.string() + "/game.rpg";
        session.gamebase = dir.string() + "/test";
        setscripterrorhook([this](const std::string& m) { errors.push_back(m); return 0; });
        setupscriptstacks();
        scriptnodebudget = -1;
        usageclock = 0;
    }
    void TearDown() override
    {
        clearscriptengine();
        setscripterrorhook(nullptr);
        std::filesystem::remove_all(dir);
    }
    void writefile(const std::string& name, const Bytes& b)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Compiles source and writes every script as N.qdz.
    QsProgram install(const std::string& source)
    {
        QsProgram p = compileqs(source);
        for (auto& s : p.scripts) writefile(std::to_string(s.id) + ".qdz", s.file());
        writefile("plotscr.lst", plotscrlump(p));
        if (!p.triggers.empty()) writefile("lookup1.bin", lookuplump(p));
        return p;
    }
    // Starts script id as an event would and runs ticks interpreter steps.
    void run(int id, int ticks = 1)
    {
        ASSERT_EQ(startscript(id, topscript + 1, true, "test", 0), 1);
        for (int i = 0; i < ticks; ++i) interpreterstep();
    }
};
