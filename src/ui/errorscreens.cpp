#include "ui/errorscreens.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "ui/screen.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "util/fileutil.h"

#include <algorithm>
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

} // namespace

std::vector<std::string> wraptext(const std::string& text, int width, int maxlines)
{
    std::vector<std::string> lines;
    const size_t w = static_cast<size_t>(std::max(width, 1));
    size_t at = 0;
    while (at < text.size() && lines.size() < static_cast<size_t>(std::max(maxlines, 1))) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        if (text.size() - at <= w) {
            lines.push_back(text.substr(at));
            break;
        }
        // Break after the last blank or "/" that fits, else where the line is full.
        size_t cut = w;
        for (size_t k = w; k > 0; --k) {
            char c = text[at + k - 1];
            if (c == ' ' || c == '/') {
                cut = k;
                break;
            }
            if (text[at + k] == ' ') {
                cut = k;
                break;
            }
        }
        std::string line = text.substr(at, cut);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        at += cut;
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

namespace {

// Two prompts, each waiting for one key: Escape at either ends the program.
// Each is drawn on a cleared page, and the message is wrapped to the width
// it has (inside the box, or the page), since it often ends with a long path
// that would otherwise run off the screen with the file's name.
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
            clearpage(0);
            setvispage(0);
            centerbox(160, 100, 300, 180, 3, 0);
            // Inside the box's border: 36 characters a line, as many lines as
            // leave room for the three below.
            std::vector<std::string> lines = wraptext(message, 36, 11);
            int y = 20;
            for (const std::string& l : lines) {
                edgeprint(l, centretextx(l, 160), y, uilook[13], 0);
                y += 10;
            }
            y += 10;
            for (const char* l : {"Press ESC to cleanly close the program", "or any other key to ignore the",
                                  "error and try to continue playing."}) {
                edgeprint(l, 15, y, uilook[1], 0);
                y += 10;
            }
        } else {
            // The program is named as it was called.
            std::vector<std::string> lines = wraptext(message, 40, 12);
            lines.emplace_back();
            for (const std::string& text : {std::string("an error has occured. Press ESC to"),
                                            "close " + session.exename + " or press any other",
                                            std::string("key to try to continue. If the"),
                                            std::string("error keeps happening, send e-mail to"),
                                            std::string(crashreportaddress)})
                for (const std::string& l : wraptext(text, 40, 3)) lines.push_back(l);
            for (int page = 0; page <= 1; ++page) {
                clearpage(page);
                textcolor(15, 0);
                for (size_t i = 0; i < lines.size(); ++i) printstr(lines[i], 0, 8 * static_cast<int>(i), page);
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
