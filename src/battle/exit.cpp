// Leaving a battle: current HP and MP go back to the party; the result and
// the rewards are kept for the state dump.
#include "battle/battle.h"

#include "state/gamestate.h"
#include "gfx/text.h"
#include "util/errors.h"

// Closes a battle by copying the heroes' HP and MP to the party, settling how it ended, cutting
// the queue back to queuebase and rebuilding lastbattle. A caller that sets b.end beforehand, as
// the timer does in battleframe, keeps it, because only a running battle gets its end from
// gameover and result.
void exitbattle(Battle& b, int result)
{
    for (int h = 0; h < herofighters; ++h) {
        const size_t i = static_cast<size_t>(h);
        if (partyslots[i] <= 0) continue;
        herostats[i].cur[0] = b.stats.cur(h, bstat::hp);
        herostats[i].cur[1] = b.stats.cur(h, bstat::mp);
    }
    if (b.gameover) result = 0;
    if (b.end == BattleEnd::running) {
        if (b.gameover) b.end = BattleEnd::defeat;
        else if (result == 1) b.end = BattleEnd::victory;
        else b.end = BattleEnd::fled;
    }
    if (!b.queue.discardto(b.queuebase))
        fatalerror("bstack underflow " + numtext(b.queue.depth()) + " " + numtext(b.queuebase));
    b.result = result;
    b.exited = true;

    lastbattle = LastBattle{};
    lastbattle.any = true;
    lastbattle.formation = b.formationnumber;
    lastbattle.end = b.end;
    if (b.rewardsgiven) {
        lastbattle.gold = b.goldawarded;
        lastbattle.exp = b.rewardexp;
        lastbattle.expeach = b.expaward;
        for (const FoundItem& f : b.founditems) {
            // Found items are packed from the front, so the first zero count ends the list.
            if (f.count == 0) break;
            lastbattle.items.push_back(f);
        }
    }
}
