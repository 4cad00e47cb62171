// Compiled scripts, the script list "plotscr.lst" and the trigger table
// "lookup1.bin" from outside, in the scratch game directory: a script is
// started by plain id or by trigger id (through the table), run for a
// bounded number of nodes and ticks, and the names of scripts are looked up
// as the error messages, the call chain and the script watch show them.
// Commands that open a screen (the menus, the save and load slots, a shop)
// read their keys by frames from a log that taps Escape every other frame,
// which closes each in turn; a script that keeps opening screens ends at
// frame `framebudget` through the program's exit, as --frames ends a run.
// The fatal-error screen goes on for the first keys it asks of an input, as
// in every target; after that it gets Escape, which ends the run through
// the exit as a player's Escape does, so that a script looping over a
// failing command does not draw that screen hundreds of times an input.
// Parts: parameters, scripts 1 and 2 (".qdz"), "plotscr.lst", "lookup1.bin".
#include "gfx/input.h"
#include "gfx/replay.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "util/errors.h"
#include "script/scriptcore.h"

#include <cstdint>
#include <string>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

namespace {

constexpr long framebudget = 40;
constexpr int fatalkeys = 8;   // two a fatal error: four go on
int fatalkeysasked = 0;

const std::string& keylog()
{
    static const std::string log = [] {
        std::string l = std::string(inputlogheader) + "\n";
        for (long frame = 1; frame < framebudget; frame += 2)
            l += std::to_string(frame) + " " + keyname(scancode::esc) + "\n" + std::to_string(frame + 1) + "\n";
        return l;
    }();
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setfatalerrorkeysource([] { return ++fatalkeysasked > fatalkeys ? scancode::esc : scancode::space; });
        return true;
    }();
    (void)ready;
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    fatalkeysasked = 0;
    auto parts = fuzzscratch::split(data, size, 5);
    fuzzscratch::Words p{parts[0]};
    game.file("1.qdz", parts[1]);
    game.file("2.qdz", parts[2]);
    game.file("plotscr.lst", parts[3]);
    game.file("lookup1.bin", parts[4]);

    defaultkeymap();
    fuzzscratch::replaykeys(game, keylog());
    runopts.frames = framebudget;
    setupscriptstacks();
    // Enough for every construct and for loops that reach the engine's
    // limits; a loop around a costly command (a save writes the whole save
    // file, 2 MB when a high slot is used) then still ends in a few seconds.
    scriptnodebudget = 10000;
    // Below 16384 an id is a script's own; from 16384 on it is a trigger.
    const int start = p.next();
    const int id = start < 0 ? 16384 + (-start & 0xFF) : start % 3;
    bool exited = false;
    try {
        if (startscript(id, "fuzz", {p.next(), p.next(), p.next()})) {
            for (int tick = 0; tick < 8 && topscript >= 0; ++tick) interpreterstep();
        }
    } catch (const ProgramExit&) {
        // The frame budget ran out, or a fatal error got Escape: the program
        // has ended (its clean-up has freed the script stacks), so the names
        // below are looked up only in a run that did not.
        exited = true;
        resetexitstate();
    }
    if (!exited) {
        for (int i = 0; i < 4; ++i) (void)scriptdisplayname(p.next(), p.byte() & 1);
        (void)callchaintext(-1);
        scriptwatch(1 + (p.byte() & 1));
    }
    scriptnodebudget = -1;
    fuzzscratch::stopkeys();
    clearscriptengine();
    return 0;
}
