#include "ui/errorscreens.h"

#include "core/exit.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "ui/screen.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "util/fileutil.h"

#include <string>
#include <vector>

namespace {

// Both escapes end the program through the normal exit, with status 1: the
// working directory goes (in a game folder only the player's own scratch
// files), so nothing is left behind and a game folder is never emptied.
// (The exit clean-up closes the audio layer.)
[[noreturn]] void endafterfatal(const std::string& line)
{
    if (exitstate.graphics) {
        closegraphics();
        exitstate.graphics = false;
    }
    platform::consoleline(line);
    exitprogram(false, 1);
}

// Two prompts, each waiting for one key: Escape at either ends the program.
class FatalErrorScreen : public Screen {
public:
    explicit FatalErrorScreen(const std::string& m) : message(m) {}
    FrameRules rules() const override { return {.keywait = true}; }
    int waitkey() override
    {
        if (const auto& source = fatalerrorkeysource()) return source();
        return getkey();
    }
    void draw(int) override
    {
        if (prompt == 0) {
            setvispage(0);
            centerbox(160, 100, 300, 180, 3, 0);
            edgeprint(message, centretextx(message, 160), 20, uilook[13], 0);
            edgeprint("Press ESC to cleanly close the program", 15, 40, uilook[1], 0);
            edgeprint("or any other key to ignore the", 15, 50, uilook[1], 0);
            edgeprint("error and try to continue playing.", 15, 60, uilook[1], 0);
        } else {
            for (int page = 0; page <= 1; ++page) {
                clearpage(page);
                textcolor(15, 0);
                printstr(message, 0, 0, page);
                printstr("an error has occured. Press ESC to", 0, 16, page);
                printstr("close ATELIER.EXE or press any other", 0, 24, page);
                printstr("key to try to continue. If the", 0, 32, page);
                printstr("error keeps happening, send e-mail to", 0, 40, page);
                printstr(crashreportaddress, 0, 48, page);
            }
        }
        setvispage(0);
    }
    bool step() override
    {
        if (prompt == 0) {
            if (lastkey == scancode::esc) endafterfatal(message);
            debuglog("fatal error:" + message);
            prompt = 1;
            return true;
        }
        if (lastkey == scancode::esc) {
            if (session.workingdirowned) touchfile(workfile("__danger.tmp"));
            endafterfatal("fatal error:" + message);
        }
        return false;
    }

private:
    std::string message;
    int prompt = 0;
};

class VersionScreen : public Screen {
public:
    explicit VersionScreen(int v) : version(v) {}
    FrameRules rules() const override { return {.keywait = true}; }
    void draw(int) override
    {
        clearpage(0);
        clearpage(1);
        setvispage(0);
        centerbox(160, 100, 240, 100, 3, 0);
        std::vector<std::string> lines;
        if (version < 5) {
            edgeprint("Obsolete RPG File", 52, 70, uilook[3], 0);
            lines = {"this game was created with", "an obsolete version of the", "VELDANTE. It may not run",
                     "as intended."};
        } else {
            edgeprint("Unsupported RPG File", 52, 70, uilook[13], 0);
            lines = {"this game has features", "that are not supported in", "this version of the",
                     "VELDANTE. Download the", "latest version at", "www.veldante.example/get"};
        }
        textcolor(uilook[1], 0);
        for (size_t i = 0; i < lines.size(); ++i) printstr(lines[i], 52, 82 + 8 * static_cast<int>(i), 0);
        fadein();
        setvispage(0);
    }
    bool step() override { return false; }   // any key goes on

private:
    int version;
};

void showfatalerror(const std::string& message)
{
    FatalErrorScreen s(message);
    runscreen(s);
}

const bool fatalscreenset = [] {
    fatalerrorscreen = showfatalerror;
    return true;
}();

} // namespace

void checkversion(int version)
{
    if (version == 5 || version == 6) return;
    VersionScreen s(version);
    runscreen(s);
    fadeout(0, 0, 0);
}
