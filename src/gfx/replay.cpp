// Input logs and screenshots by frame. A log is a header line, then one line
// per frame at which the set of held keys changes: the frame number and the
// keys held from that frame on. While recording or replaying, keys reach the
// game by whole frames (fixed at the first setkeys of a frame), so that a
// recorded run and its replay see exactly the same key states.
#include "gfx/replay.h"

#include "gfx/video.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

struct LogState {
    bool started = false;
    bool replaying = false;
    std::vector<InputLogLine> lines;
    size_t next = 0;                      // first line not yet reached
    std::array<bool, 128> replayheld{};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> record{nullptr, std::fclose};
    std::array<bool, 128> recorded{};     // the set last written
    bool wroteany = false;
    std::array<bool, 128> pressed{};      // went down since the last frame
    std::array<bool, 128> down{};         // down now, by the key events
    long frame = -1;                      // the frame the held set belongs to
    std::array<bool, 128> held{};
};
LogState logstate;
bool observersadded = false;
std::vector<bool> shotstaken;   // by the index of runopts.shots

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

void writeline(long frame, const std::array<bool, 128>& held)
{
    InputLogLine line;
    line.frame = frame;
    for (int k = 1; k < 128; ++k)
        if (held[static_cast<size_t>(k)]) line.keys.push_back(k);
    std::string text = formatinputlogline(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), logstate.record.get());
    std::fflush(logstate.record.get());
}

// The palette a screenshot by frame uses: the master palette, as F12 does;
// before a game has given one, what the screen shows.
const std::array<Rgb, 256>& shotpalette()
{
    for (const auto& c : masterpalette)
        if (!(c == Rgb{})) return masterpalette;
    return screenpalette;
}

} // namespace

bool parseinputlog(const std::string& text, std::vector<InputLogLine>& out, std::string* why)
{
    out.clear();
    std::istringstream in(text);
    std::string raw;
    long number = 0;
    bool header = false;
    auto fail = [&](const std::string& problem) {
        if (why) *why = "line " + std::to_string(number) + ": " + problem;
        out.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trim(raw);
        if (!header) {
            if (line != inputlogheader) return fail(std::string("the first line must be \"") + inputlogheader + "\"");
            header = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;   // a line of other blanks (tabs, form feeds)
        if (word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
            return fail("\"" + word + "\" is not a frame number");
        InputLogLine l;
        l.frame = std::stol(word);
        if (!out.empty() && l.frame <= out.back().frame) return fail("frame " + word + " does not come after the frame before it");
        while (words >> word) {
            int k = keybyname(word);
            if (k == 0) return fail("unknown key \"" + word + "\"");
            if (std::find(l.keys.begin(), l.keys.end(), k) == l.keys.end()) l.keys.push_back(k);
        }
        std::sort(l.keys.begin(), l.keys.end());
        out.push_back(std::move(l));
    }
    if (!header) return fail("empty log, the first line must be \"" + std::string(inputlogheader) + "\"");
    return true;
}

std::string formatinputlogline(const InputLogLine& line)
{
    std::string s = std::to_string(line.frame);
    for (int k : line.keys) s += " " + keyname(k);
    return s;
}

bool startinputlog(std::string* why)
{
    if (logstate.started) return true;
    if (!runopts.replay.empty()) {
        std::ifstream in(runopts.replay, std::ios::binary);
        if (!in) {
            if (why) *why = "cannot read the input log " + runopts.replay;
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string problem;
        if (!parseinputlog(text.str(), logstate.lines, &problem)) {
            if (why) *why = "input log " + runopts.replay + ", " + problem;
            return false;
        }
        logstate.replaying = true;
    }
    if (!runopts.record.empty()) {
        logstate.record.reset(std::fopen(runopts.record.c_str(), "wb"));
        if (!logstate.record) {
            if (why) *why = "cannot write the input log " + runopts.record;
            return false;
        }
        std::string head = std::string(inputlogheader) + "\n";
        std::fwrite(head.data(), 1, head.size(), logstate.record.get());
        std::fflush(logstate.record.get());
    }
    if (!observersadded) {
        observersadded = true;
        addframeobserver([](long frame) {
            for (size_t i = 0; i < runopts.shots.size(); ++i) {
                const ShotRequest& s = runopts.shots[i];
                if (s.frame != frame) continue;
                if (shotstaken.size() < runopts.shots.size()) shotstaken.resize(runopts.shots.size(), false);
                shotstaken[i] = true;
                if (!screenshot(s.path, vispage, shotpalette()))
                    reportrunfailure("cannot write the screenshot of frame " + std::to_string(frame) + " to " + s.path);
            }
        });
    }
    logstate.started = true;
    return true;
}

void startinputlog()
{
    std::string why;
    if (startinputlog(&why)) return;
    platform::errorline(why);
    exitprogram(false, 1);
}

void stopinputlog()
{
    logstate = LogState{};
}

std::vector<ShotRequest> shotsnottaken()
{
    std::vector<ShotRequest> out;
    for (size_t i = 0; i < runopts.shots.size(); ++i)
        if (i >= shotstaken.size() || !shotstaken[i]) out.push_back(runopts.shots[i]);
    return out;
}

void forgetshotstaken() { shotstaken.clear(); }

bool inputbyframes()
{
    return platform::headless() || logstate.replaying || logstate.record != nullptr;
}

void inputlognotekey(int k, bool down)
{
    if (k <= 0 || k >= 128) return;
    logstate.down[static_cast<size_t>(k)] = down;
    if (down) logstate.pressed[static_cast<size_t>(k)] = true;
}

void inputlogframe(std::array<bool, 128>& held)
{
    long frame = framecount();
    if (frame != logstate.frame) {
        logstate.frame = frame;
        std::array<bool, 128> now{};
        if (logstate.replaying) {
            while (logstate.next < logstate.lines.size() && logstate.lines[logstate.next].frame <= frame) {
                logstate.replayheld.fill(false);
                for (int k : logstate.lines[logstate.next].keys) logstate.replayheld[static_cast<size_t>(k)] = true;
                ++logstate.next;
            }
            now = logstate.replayheld;
        } else if (!platform::headless()) {
            // A tap between two frames is held for the frame that follows it.
            for (int k = 1; k < 128; ++k)
                now[static_cast<size_t>(k)] = logstate.down[static_cast<size_t>(k)] || logstate.pressed[static_cast<size_t>(k)];
        }
        logstate.pressed.fill(false);
        if (logstate.record && (!logstate.wroteany || now != logstate.recorded)) {
            // The first line always says where the run starts.
            writeline(frame, now);
            logstate.recorded = now;
            logstate.wroteany = true;
        }
        logstate.held = now;
    }
    held = logstate.held;
}
