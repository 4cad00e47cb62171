// The candidates a hero's attack offers the target cursor, class by class,
// with the slots an attack rules out and where the cursor starts.
#include "unit/battletesting.h"

#include <string>

namespace {

// One battle laid out to tell the classes apart:
//   hero 0 the attacker; hero 1 in the party but not shown; hero 2 down
//   (HP 0, still shown); slot 3 empty.
//   enemies 4, 5, 7 present; 6 untargetable; 8 not shown; 9-11 empty.
struct TargetMask : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        for (int h = 0; h < 3; ++h) {
            // Party membership is kept apart from the sprite and HP, which lets class 4 still
            // offer hero 1 when hidden and hero 2 when down.
            partyslots[static_cast<size_t>(h)] = 1;
            putfighter(b, h, 50);
        }
        b.sprite[1].v = 0;
        b.stats.cur(2, bstat::hp) = 0;
        for (int e = 4; e <= 8; ++e) putfighter(b, e, 20);
        b.sprite[6].untargetable = 1;
        b.sprite[8].v = 0;

        b.revenge[0] = 5;
        b.revenge[1] = 8;            // hidden: offers nothing
        // The first index is the hero whose record it is, the second a fighter who lowered one of
        // that hero's stats. Fighter 8 is recorded too, but being hidden must drop out, leaving 2
        // and 7.
        b.hurtBy.set(0, 2, true);
        b.hurtBy.set(0, 7, true);
        b.hurtBy.set(0, 8, true);    // hidden
        b.previousTargets.set(0, 4, true);
        b.previousTargets.set(0, 7, true);
        // Row 12 lies past the last fighter and holds the stored targets that class 9 reads, while
        // rows 0 to 11 belong to the fighters themselves.
        b.previousTargets.set(12, 5, true);
        b.previousTargets.set(12, 6, true);   // untargetable
    }
    std::string mask() const
    {
        std::string s;
        // One character per fighter, heroes at 0 to 3 and enemies at 4 to 11, so a failed
        // comparison shows which slot differs.
        for (int t = 0; t < fighters; ++t) s += b.targetMask[static_cast<size_t>(t)] ? '1' : '.';
        return s;
    }
};

TEST_F(TargetMask, EachClassOffersItsFighters)
{
    struct Case {
        const char* name;
        int cls, h;
        std::initializer_list<int> bits;
        const char* mask;   // fighters 0-11
        int cursor;         // 12: nothing to choose, selection ends
        bool dead;          // dead targets allowed
    };
    // Consecutive bits rule out consecutive slots: noenemy + k removes fighter 4 + k, and nohero +
    // k removes hero k. With noenemy, nohero and nohero + 2 set, the both-sides mask of 0, 2, 4, 5
    // and 7 shrinks to 5 and 7, and the cursor starts on 5.
    const int noenemy = atkbit::noenemyslot0, nohero = atkbit::noheroslot0;
    const Case cases[] = {
        {"enemies: shown ones, not the untargetable", 0, 0, {}, "....11.1....", 4, false},
        {"own side: shown heroes, the downed one too", 1, 0, {}, "1.1.........", 0, false},
        {"self only", 2, 1, {}, ".1..........", 1, false},
        {"both sides: cursor starts on the enemies", 3, 0, {}, "1.1.11.1....", 4, false},
        {"both sides with every enemy slot ruled out: nothing to choose", 3, 0,
         {noenemy, noenemy + 1, noenemy + 2, noenemy + 3}, "1.1.........", 12, false},
        {"every hero in the party, shown or not, alive or not", 4, 0, {}, "111.........", 0, true},
        {"own side but self", 5, 0, {}, "..1.........", 2, false},
        {"own side but self, for another hero", 5, 2, {}, "1...........", 0, false},
        {"revenge on the last to hit", 6, 0, {}, ".....1......", 5, false},
        {"revenge on a hidden fighter: nothing", 6, 1, {}, "............", 12, false},
        {"revenge with no one to blame", 6, 2, {}, "............", 12, false},
        {"those who lowered a stat, when shown", 7, 0, {}, "..1....1....", 2, false},
        {"the last targets hit", 8, 0, {}, "....1..1....", 4, false},
        {"the stored targets, not the untargetable", 9, 0, {}, ".....1......", 5, false},
        {"downed allies only", 10, 0, {}, "..1.........", 2, true},
        {"an unknown class offers nothing", 11, 0, {}, "............", 12, false},
        {"bits rule out enemy slot 0 and hero slots 0 and 2", 3, 0, {noenemy, nohero, nohero + 2},
         ".....1.1....", 5, false},
        {"a ruled-out hero slot leaves dead targeting on", 10, 0, {nohero + 2}, "............", 12, true},
    };
    for (const Case& c : cases) {
        // Left over from an earlier choice: all of it is cleared.
        b.selectedTargets.fill(1);
        // A leftover target in the list of the hero about to choose; the target count of 0 below
        // proves it was dropped.
        b.targets[static_cast<size_t>(c.h)][0] = 9;
        b.spreadall = true;
        settargetmask(b, c.h, makeattack({{atkword::targetclass, c.cls}}, c.bits));
        EXPECT_EQ(mask(), c.mask) << c.name;
        EXPECT_EQ(b.targetcursor, c.cursor) << c.name;
        // Cursor 12 is one past the last fighter and means no starting place was found. Selection
        // then ends even if the mask is not empty, as when both sides are offered but every
        // present enemy is ruled out.
        EXPECT_EQ(b.targeting, c.cursor < fighters) << c.name;
        // The permission follows from the class alone, so it stays on when the exclusion bits
        // leave no candidate.
        EXPECT_EQ(b.deadtargetsallowed, c.dead) << c.name;
        EXPECT_EQ(targetcount(b, c.h), 0) << c.name;
        EXPECT_FALSE(b.spreadall) << c.name;
        for (int t = 0; t < fighters; ++t) EXPECT_EQ(b.selectedTargets[static_cast<size_t>(t)], 0) << c.name << " " << t;
    }
}

TEST_F(TargetMask, SelectAllTakesTheMaskAndAutomaticAimWins)
{
    // Target setting 1 selects every candidate at once, so the selection must equal the mask
    // without any cursor movement.
    settargetmask(b, 0, makeattack({{atkword::targetclass, 0}, {atkword::targetsetting, 1}}));
    EXPECT_EQ(b.targetmode, Battle::TargetMode::all);
    EXPECT_EQ(b.selectedTargets, b.targetMask);
    // The same setting with the automatic bit added: the bit takes precedence. The mask is still
    // built, but the selection left by the previous call has to be emptied.
    settargetmask(b, 0, makeattack({{atkword::targetclass, 0}, {atkword::targetsetting, 1}}, {atkbit::autotarget}));
    EXPECT_EQ(b.targetmode, Battle::TargetMode::automatic);
    EXPECT_EQ(mask(), "....11.1....");
    for (int t = 0; t < fighters; ++t) EXPECT_EQ(b.selectedTargets[static_cast<size_t>(t)], 0) << t;
}

} // namespace
