#include "core/mainloop.h"
#include "script/timers.h"
#include "state/gamestate.h"
#include "world/party.h"

#include <gtest/gtest.h>

TEST(Timers, DurationFormat)
{
    EXPECT_EQ(formatduration(75, "%m:%S"), "1:15");
    EXPECT_EQ(formatduration(9, "%m:%S"), "0:09");
    EXPECT_EQ(formatduration(3725, "%H-%M-%s %% %x"), "01-02-5 % ");
}

TEST(Timers, CountdownWithTextSlotAndGameEnd)
{
    allocatestate();
    timers[0] = ScriptTimer{2, 1, 0, -2, 0, 1};
    ticktimers(0);
    EXPECT_EQ(scripttexts[0].text, "0:01");
    EXPECT_FALSE(gameover);
    ticktimers(0);
    EXPECT_EQ(scripttexts[0].text, "0:00");
    ticktimers(0);
    EXPECT_TRUE(gameover);
    EXPECT_EQ(quittotitle, 1);
    EXPECT_EQ(timers[0].speed, -2);   // an expired timer holds -(speed + 1)
}

TEST(Timers, ExpiryInBattleWaitsForWalkabout)
{
    allocatestate();
    timers[3] = ScriptTimer{0, 2, 1, -2, 1, 0};
    EXPECT_TRUE(timersinterrupt(1));
    EXPECT_FALSE(gameover);            // nothing is triggered outside walkabout
    rearmtimers();
    EXPECT_EQ(timers[3].speed, 2);
    ticktimers(0);
    EXPECT_TRUE(gameover);             // and fires at the first walkabout frame
}

TEST(Timers, ExtremeFieldsDoNotOverflow)
{
    allocatestate();
    timers[0] = ScriptTimer{INT32_MIN, INT32_MAX, INT32_MAX, -1, 0, 0};
    ticktimers(0);
    EXPECT_EQ(timers[0].speed, INT32_MIN);   // expired: -(INT32_MAX + 1), wrapped
    rearmtimers();
    EXPECT_EQ(timers[0].speed, INT32_MAX);
}

TEST(Party, Defeated)
{
    allocatestate();
    EXPECT_TRUE(partydefeated());     // nobody to fight
    partyslots[1] = 3;
    herostats[1].cur[0] = 0;
    herostats[1].max[0] = 10;
    EXPECT_TRUE(partydefeated());
    herostats[1].max[0] = 0;           // a hero without hit points never counts as down
    EXPECT_FALSE(partydefeated());
}
