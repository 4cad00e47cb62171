// What the suspend bits of general data word 44 do to the walking world:
// each case walks once with the bit clear and once with it set.
#include "test_party_fixture.h"

#include "core/mainloop.h"
#include "gfx/video.h"
#include "world/inventory.h"
#include "world/npc.h"
#include "world/party.h"

namespace {

void walkleader(int dir)
{
    startleaderstep(dir);
    for (int i = 0; i < 5 && (stepx[0] != 0 || stepy[0] != 0); ++i) partystep();
}

void suspend(int bit, bool on) { gen[genword::suspend] = on ? 1 << bit : 0; }

TEST(SuspendBits, HeroWallsBit3LetsTheHeroThroughWalls)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        makeworld(3, 3);
        setpass(1, 1, 4);   // a wall on the south side
        placeparty(1, 1);
        suspend(suspendbit::herowalls, on);
        walkleader(2);
        EXPECT_EQ(traily[0], on ? 40 : 20);
    }
}

TEST(SuspendBits, NpcWallsBit4LetsNpcsThroughWallsOnly)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        makeworld(4, 4);
        placeparty(3, 3);
        setpass(1, 1, 4);
        placenpc(0, 0, 1, 1);
        npcs[0].stepy = -20;
        suspend(suspendbit::npcwallsonly, on);
        npcstep();
        EXPECT_EQ(npcs[0].y, on ? 24 : 20);
        // The hero still meets the same wall.
        npcs[0] = NpcInstance{};
        placeparty(1, 1);
        walkleader(2);
        EXPECT_EQ(traily[0], 20);
    }
}

TEST(SuspendBits, ObstructionBit2PassesThroughNpcsAndSkipsStepOnNpcs)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        makeworld(4, 4);
        placeparty(1, 1);
        placenpc(0, 0, 1, 2);        // stands in the hero's way
        placenpc(1, 1, 0, 0);        // walks right into NPC 2
        placenpc(2, 2, 1, 0);
        npcs[1].stepx = -20;
        placenpc(3, 3, 2, 1);        // a step-on NPC that gives item 4
        npcdefs[3][npcword::activation] = 2;
        npcdefs[3][npcword::item] = 5;
        suspend(suspendbit::npcwalls, on);

        npcstep();
        EXPECT_EQ(npcs[1].x, on ? 4 : 0);
        walkleader(2);
        EXPECT_EQ(traily[0], on ? 40 : 20);

        placeparty(1, 1);
        walkleader(1);               // onto the step-on NPC
        EXPECT_EQ(trailx[0], 40);
        EXPECT_EQ(countitem(4), on ? 0 : 1);
    }
}

TEST(SuspendBits, NpcsBit0StartNoMovesButFinishTheirSteps)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        makeworld(9, 3);
        placeparty(0, 2);
        placenpc(0, 0, 2, 0, 2);     // pacing: starts a step every time it rests
        npcs[0].facing = 1;
        placenpc(1, 1, 5, 0);        // already under way
        npcs[1].stepx = -12;
        suspend(suspendbit::npcs, on);
        npcstep();
        EXPECT_EQ(npcs[0].x, on ? 40 : 44);
        EXPECT_EQ(npcs[1].x, 104);
    }
}

// Tile 0 is all colour 0, which layer 0's overhead pass draws as
// see-through; tile (0, 0) is an overhead tile, tile (1, 0) is not.
TEST(SuspendBits, OverlayBit8DrawsLayer0WholeAndNoOverheadPass)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        makeworld(16, 10);
        setpass(0, 0, 128);
        placeparty(15, 9);
        vpage(3).fill(0);
        rectangle(0, 0, 320, 200, 9, 0);
        camerax = cameray = 0;
        suspend(suspendbit::overlay, on);
        drawworld(0);
        EXPECT_EQ(readpixel(5, 5, 0), on ? 0 : 9);
        EXPECT_EQ(readpixel(25, 5, 0), 0);
    }
}

} // namespace
