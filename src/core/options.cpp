/*
 * Splits the command line into the player's own options and everything else, which is passed on in
 * its old order. One pass over the arguments fills a ParsedOptions; the first mistake ends the
 * pass with a usage error and its reason. Values may be written as "--name=value" or as the next
 * argument, and numbers must fill their whole text.
 */
#include "core/options.h"

#include <charconv>
#include <limits>

namespace {

// The output is left alone on failure. Text such as "12x", " 5" or "+5" is refused, as is a number
// too large for T; "-1" fails for an unsigned type while parsing and for a long through the lower
// bound.
template <typename T> bool parsenumber(const std::string& text, T& out, T lo, T hi)
{
    if (text.empty()) return false;
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

ParsedOptions parseplayeroptions(const std::vector<std::string>& args)
{
    ParsedOptions r;
    // Returns a copy of the result so far, so options read before the mistake are still in it;
    // callers must look at the action first.
    auto fail = [&](const std::string& why) {
        r.action = ParsedOptions::Action::usageerror;
        r.error = why;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // The "--" itself is dropped: "--headless -- --x" leaves just "--x" in rest.
            r.rest.insert(r.rest.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        if (a.rfind("--", 0) != 0) {
            r.rest.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool hasvalue = false;
        // Only the first equals sign splits, so "--record=a=b" names the file "a=b".
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasvalue = true;
        }
        // Moves the loop's own index past the value it takes, so it may be called just once per
        // option. The next argument is taken whatever it looks like: "--record --headless" records
        // to a file named "--headless".
        auto takevalue = [&]() -> bool {
            if (hasvalue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (name == "--help" || name == "--version" || name == "--headless") {
            if (hasvalue) return fail(name + " takes no value");
            if (name == "--help") r.action = ParsedOptions::Action::help;
            else if (name == "--version") {
                // Help wins over version in either order. Neither stops the pass, so a bad option
                // further on still ends in a usage error.
                if (r.action != ParsedOptions::Action::help) r.action = ParsedOptions::Action::version;
            } else r.opts.headless = true;
        } else if (name == "--frames") {
            if (!takevalue()) return fail("--frames needs a number of frames");
            if (!parsenumber<long>(value, r.opts.frames, 0, std::numeric_limits<long>::max()))
                return fail("--frames needs a whole number of 0 or more, not \"" + value + "\"");
        } else if (name == "--seed") {
            if (!takevalue()) return fail("--seed needs a number");
            if (!parsenumber<unsigned>(value, r.opts.seed, 0u, std::numeric_limits<unsigned>::max()))
                return fail("--seed needs a whole number from 0 to 4294967295, not \"" + value + "\"");
            // Tells an explicit seed of 0 apart from no seed at all.
            r.opts.seedgiven = true;
        } else if (name == "--dump-state" || name == "--record" || name == "--replay") {
            // The empty test catches "--record=", where a value was given but holds nothing.
            if (!takevalue() || value.empty()) return fail(name + " needs a file name");
            if (name == "--dump-state") r.opts.dumpstate = value;
            else if (name == "--record") r.opts.record = value;
            else r.opts.replay = value;
        } else if (name == "--shot") {
            if (!takevalue()) return fail("--shot needs FRAME:FILE");
            // The first colon ends the frame number, so "10:a:b.bmp" is frame 10 and file
            // "a:b.bmp"; "10:" is refused for want of a name.
            auto colon = value.find(':');
            ShotRequest shot;
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !parsenumber<long>(value.substr(0, colon), shot.frame, 0, std::numeric_limits<long>::max()))
                return fail("--shot needs FRAME:FILE with a frame number of 0 or more, not \"" + value + "\"");
            shot.path = value.substr(colon + 1);
            // Shots add up, while a repeated option with a single value keeps the last one given.
            r.opts.shots.push_back(shot);
        } else {
            return fail("unknown option " + name);
        }
    }
    return r;
}

std::string usagetext(const std::string& exename)
{
    // Written by hand apart from the parser, so a new option needs a line here too.
    return "Usage: " + exename + " [options] [display options] [GAME.rpg | GAMEFOLDER]\n"
           "Without a game, a file browser lists the games of the current directory.\n"
           "\n"
           "Options:\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --headless          no window and no audio device; the clock is virtual\n"
           "  --frames N          end the program after N frames (0: right after start-up)\n"
           "  --seed N            seed the random generator with N instead of the clock\n"
           "  --dump-state FILE   write the game state as JSON to FILE when the program ends\n"
           "  --record FILE       record the input of every frame to FILE\n"
           "  --replay FILE       play back input recorded with --record\n"
           "  --shot N:FILE       save a screenshot of frame N to FILE (repeatable)\n"
           "\n"
           "Display options: -w | -windowed, -f | -fullscreen, -z | -zoom N, -b | -border N,\n"
           "  -d | -depth N (also written with \"/\")\n";
}
