// Attacks used on a hero from the menus: their own arithmetic (the user's
// defence, the spread over target count + 1, no cap).
#include "battle/menuattack.h"
#include "unit/battletesting.h"

namespace {

// Applies attacks to heroes through applymenuattack, outside a battle, and checks the HP left. The
// fixture writes the attacks, fills the first two party slots and gives hero 0 10 of 50 HP; a test
// then changes herostats directly, and the call updates that same array. The call takes the user,
// the target, the attack and the target count, and a user of -1 stands for the party's average.
struct MenuAttack : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        // Base stat 5 counts as 100 here, so an extra damage of -75 leaves 25 and one of -100
        // leaves 0.
        attacksdoc["attacks"] = {
            {{"name", "Heal"}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"extradamage", -75}, {"bits", {"cure", "novariation"}}},   // heals 25
            {{"name", "BigHeal"}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"extradamage", -40}, {"bits", {"cure", "novariation"}}}, // heals 60
            {{"name", "Nothing"}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"extradamage", -100}, {"bits", {"novariation"}}},
            {{"name", "Zero"}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"extradamage", -100}, {"bits", {"novariation", "allowzero"}}},
            {{"name", "Spread"}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"extradamage", -60}, {"bits", {"novariation", "divide"}}},
            {{"name", "Full"}, {"damagestyle", "percentmax"}, {"bits", {"novariation"}}},
            {{"name", "Defended"}, {"basestat", 5}, {"bits", {"novariation"}}},   // 100 - the user's Defence / 2
            {{"name", "Bad"}, {"targetstat", 15}},
        };
        write();
        partyslots[0] = partyslots[1] = 1;
        herostats[0].cur[0] = 10;
        herostats[0].max[0] = 50;
    }
};

TEST_F(MenuAttack, HandWorkedEffects)
{
    // The spread row starts from 100 - 60 = 40 and divides by 3 + 1, so 10 HP fall to 0. In the
    // second row 10 + 60 would be 70, but the maximum is 50.
    struct { const char* what; int attack, user, targetcount; int32_t want; } cases[] = {
        {"heal 25 from 10", 0, 0, 0, 35},
        {"heal 60 is held at the maximum", 1, 0, 0, 50},
        {"an amount of 0 becomes 1", 2, 0, 0, 9},
        {"unless zero is allowed", 3, 0, 0, 10},
        {"40 spread over three: 10", 4, 0, 3, 0},
        {"percentage of maximum with p = 0 sets the maximum", 5, 0, 0, 50},
    };
    for (auto& c : cases) {
        // A call changes the stats in place, so each case has to start from 10 HP again.
        herostats[0].cur[0] = 10;
        ForcedRandom r;
        EXPECT_TRUE(applymenuattack(c.user, 0, c.attack, c.targetcount, herostats)) << c.what;
        EXPECT_EQ(herostats[0].cur[0], c.want) << c.what;
    }
}

TEST_F(MenuAttack, TheUsersDefenceAndThePartyAverage)
{
    herostats[0].cur[0] = 500;
    herostats[0].max[0] = 500;
    herostats[1].cur[4] = 40;   // hero 1's Defence, hero 0's is 0
    ForcedRandom r;
    applymenuattack(1, 0, 6, 0, herostats);
    EXPECT_EQ(herostats[0].cur[0], 420) << "100 - 40 / 2, defended by the user";
    herostats[0].cur[4] = 21;   // the party's average Defence: round(30.5) = 30
    herostats[1].cur[4] = 40;
    // The average of 21 and 40 is 30.5, which rounds to the even 30. Half of that is 15, so the
    // hit takes 85 and 420 becomes 335.
    applymenuattack(-1, 0, 6, 0, herostats);
    EXPECT_EQ(herostats[0].cur[0], 335);
}

TEST_F(MenuAttack, RefusesBadSlotsAttacksAndStats)
{
    // The refusals are, in order, a target slot out of range, a user below -1, an attack past the
    // last one and attack 7, whose target stat is 15.
    EXPECT_FALSE(applymenuattack(0, 41, 0, 0, herostats));
    EXPECT_FALSE(applymenuattack(-2, 0, 0, 0, herostats));
    EXPECT_FALSE(applymenuattack(0, 0, 99, 0, herostats));
    EXPECT_FALSE(applymenuattack(0, 0, 7, 0, herostats));
    EXPECT_EQ(herostats[0].cur[0], 10);
}

} // namespace
