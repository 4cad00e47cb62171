// Compiled scripts, the script list "plotscr.lst" and the trigger table
// "lookup1.bin" from outside, in the scratch game directory: a script is
// started by plain id or by trigger id (through the table), run for a
// bounded number of nodes and ticks, and the names of scripts are looked up
// as the error messages, the call chain and the script watch show them.
// Parts: parameters, scripts 1 and 2 (".qdz"), "plotscr.lst", "lookup1.bin".
#include "state/gamestate.h"
#include "script/scriptcore.h"

#include <cstdint>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    auto parts = fuzzscratch::split(data, size, 5);
    fuzzscratch::Words p{parts[0]};
    game.file("1.qdz", parts[1]);
    game.file("2.qdz", parts[2]);
    game.file("plotscr.lst", parts[3]);
    game.file("lookup1.bin", parts[4]);

    setupscriptstacks();
    scriptnodebudget = 20000;
    // Below 16384 an id is a script's own; from 16384 on it is a trigger.
    const int start = p.next();
    const int id = start < 0 ? 16384 + (-start & 0xFF) : start % 3;
    if (startscript(id, "fuzz", {p.next(), p.next(), p.next()})) {
        for (int tick = 0; tick < 8 && topscript >= 0; ++tick) interpreterstep();
    }
    for (int i = 0; i < 4; ++i) (void)scriptdisplayname(p.next(), p.byte() & 1);
    (void)callchaintext(-1);
    scriptwatch(1 + (p.byte() & 1));
    scriptnodebudget = -1;
    clearscriptengine();
    return 0;
}
