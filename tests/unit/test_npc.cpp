#include "test_party_fixture.h"

#include "gamefixture.h"

#include "state/random.h"
#include "world/inventory.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/vehicle.h"

#include <cstdint>
#include <fstream>
#include <string>

static std::string lastlogline()
{
    std::ifstream f("g_debug.txt");
    std::string line, last;
    while (std::getline(f, line)) last = line;
    return last;
}

TEST(NpcFields, OutOfRangeWordsAreRefusedWithTheirMessages)
{
    TempDir here(true);   // a debug log of its own: other test processes log too
    makeworld(3, 3);
    setnpcfield(2, 15, 7);
    EXPECT_EQ(lastlogline(), "Attempt to write NPC data out-of-range. offset=15 value=7");
    EXPECT_EQ(getnpcfield(2, -1), 0);
    EXPECT_EQ(lastlogline(), "Attempt to read NPC data out-of-range. offset=-1");
    setnpcfield(2, 14, 9);
    EXPECT_EQ(getnpcfield(2, 14), 9);
    setnpcfield(36, 0, 1);   // no such definition: nothing written anywhere
    EXPECT_EQ(getnpcfield(36, 0), 0);
}

TEST(NpcVisibility, TagsAndOneTimeTag)
{
    makeworld(5, 5);
    placenpc(0, 0, 1, 1);
    npcdefs[0][9] = 5;       // needs tag 5
    placenpc(1, 1, 2, 2);
    npcdefs[1][11] = 0;      // one-time number 0: hidden while tag 1000 is set
    settag(1000, true);
    refreshnpcvisibility();
    EXPECT_EQ(npcs[0].id, -1);
    EXPECT_EQ(npcs[1].id, -2);
    settag(5, true);
    settag(1000, false);
    refreshnpcvisibility();
    EXPECT_EQ(npcs[0].id, 1);
    EXPECT_EQ(npcs[1].id, 2);
    // A one-time number past every tag (a script can write any word) names
    // none: the NPC stays, and using it sets nothing.
    npcdefs[1][11] = INT32_MAX;
    refreshnpcvisibility();
    EXPECT_EQ(npcs[1].id, 2);
    const auto before = tags;
    usenpc(2, 1);
    EXPECT_EQ(tags, before);
    EXPECT_EQ(npcs[1].id, 2);
}

// The camera can stand anywhere a script or a saved game puts it, to the
// ends of the integer range; the test of what shows must not overflow there.
TEST(NpcDraw, OnScreenWithTheCameraAtTheEndsOfTheRange)
{
    struct Case { int32_t camx, camy, x, y; bool shows; int32_t sx, sy; } cases[] = {
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, true, 0, 0},
        {INT32_MIN, 0, INT32_MIN + 340, 200, true, 340, 200},
        {INT32_MIN, 0, 0, 0, false, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true, 0, 0},
        {INT32_MAX - 10, 0, INT32_MAX - 30, -20, true, -20, -20},
        {INT32_MAX, 0, INT32_MAX - 21, 0, false, 0, 0},
    };
    makeworld(5, 5);
    for (const Case& c : cases) {
        camerax = c.camx;
        cameray = c.camy;
        int32_t sx = 0, sy = 0;
        EXPECT_EQ(spriteonscreen(c.x, c.y, sx, sy), c.shows) << c.camx << " " << c.x;
        if (c.shows) {
            EXPECT_EQ(sx, c.sx) << c.camx << " " << c.x;
            EXPECT_EQ(sy, c.sy) << c.camx << " " << c.x;
        }
    }
}

TEST(NpcStep, PacingNpcsReverseWhenTheirDestinationsMeet)
{
    makeworld(9, 3);
    placeparty(0, 2);
    placenpc(0, 0, 2, 0, 2);
    npcs[0].facing = 1;
    placenpc(1, 0, 4, 0, 2);
    npcs[1].facing = 3;
    npcstep();
    EXPECT_EQ(npcs[0].facing, 1);   // 2 -> 3 walks on; 4 -> 3 then meets its destination and turns
    EXPECT_EQ(npcs[1].facing, 1);
    EXPECT_EQ(npcs[1].stepx, 0);
}

TEST(NpcStep, MovementTypesWithAFixedSeed)
{
    struct Case { int type; int facing; int leaderx, leadery; int wantfacing; } cases[] = {
        {2, 1, 0, 4, 1},   // paces on in its facing
        {3, 1, 0, 4, 2},   // wall to the east: turns clockwise
        {4, 1, 0, 4, 0},   // turns counter-clockwise
        {7, 0, 4, 4, 3},   // avoids: leader east and south, so it faces west or north
    };
    for (const Case& c : cases) {
        makeworld(5, 5);
        placeparty(c.leaderx, c.leadery);
        placenpc(0, 0, 2, 2, c.type);
        npcs[0].facing = c.facing;
        if (c.type == 3 || c.type == 4) setpass(2, 2, 2);
        npcstep();
        if (c.type == 7) {
            EXPECT_TRUE(npcs[0].facing == 3 || npcs[0].facing == 0) << "type 7";
        } else {
            EXPECT_EQ(npcs[0].facing, c.wantfacing) << "type " << c.type;
        }
    }
}

TEST(NpcStep, ChaserReachesTheLeader)
{
    makeworld(8, 8);
    placeparty(6, 6);
    placenpc(0, 0, 1, 1, 6, 4);
    for (int f = 0; f < 400 && !(npcs[0].x == 120 && npcs[0].y == 100) && !(npcs[0].x == 100 && npcs[0].y == 120); ++f)
        npcstep();
    int dx = std::abs(npcs[0].x - 120), dy = std::abs(npcs[0].y - 120);
    EXPECT_EQ(dx + dy, 20);   // stopped next to the leader, never on it
}

TEST(NpcStep, WandererMovesLessNearTheLeader)
{
    auto moves = [](int leaderx) {
        makeworld(40, 40);
        placeparty(leaderx, 20);
        placenpc(0, 0, 20, 20, 1, 20);
        int started = 0;
        for (int f = 0; f < 4000; ++f) {
            npcs[0].x = 400;
            npcs[0].y = 400;
            npcs[0].stepx = npcs[0].stepy = 0;
            npcstep();
            started += npcs[0].x != 400 || npcs[0].y != 400;
        }
        return started;
    };
    int near = moves(21), far = moves(30);
    EXPECT_NEAR(near, 200, 80);
    EXPECT_NEAR(far, 1000, 150);
}

TEST(NpcStep, WalkInPlaceAndSpeedZero)
{
    makeworld(5, 5);
    placeparty(0, 0);
    placenpc(0, 0, 2, 2, 8, 0);
    npcstep();
    npcstep();
    EXPECT_EQ(npcs[0].walk, 2);
    EXPECT_EQ(npcs[0].x, 40);
    placenpc(1, 1, 3, 3, 0, 0);
    npcs[1].stepx = 20;   // a push onto a speed-0 NPC ends at once
    npcstep();
    EXPECT_EQ(npcs[1].stepx, 0);
    EXPECT_EQ(npcs[1].x, 60);
}

TEST(NpcStep, BadIdsAndFacingsAreHarmless)
{
    makeworld(5, 5);
    npcs[0].id = 99;
    npcs[1].id = 1;
    npcs[1].facing = 77;
    npcdefs[0][2] = 2;
    npcdefs[0][3] = 4;
    npcstep();
    refreshnpcvisibility();
    EXPECT_EQ(npcs[0].id, 99);
    EXPECT_GE(npcs[1].facing, 0);
    EXPECT_LE(npcs[1].facing, 3);
    // Positions at the ends of the integer range (a corrupt saved game) clamp
    // back onto the map instead of overflowing.
    npcs[1].x = INT32_MIN;
    npcs[1].stepx = 20;
    npcs[1].y = INT32_MAX;
    trailx[0] = INT32_MAX;
    npcstep();
    EXPECT_EQ(npcs[1].x, 0);
    EXPECT_EQ(npcs[1].y, 80);
}

TEST(Pushing, ByPushabilityAndFacing)
{
    struct Case { int push, dir; int32_t wantsx, wantsy; } cases[] = {
        {2, 3, 0, 0}, {2, 0, 0, 20}, {1, 1, -20, 0}, {3, 2, 0, 0}, {7, 3, 20, 0}, {5, 3, 0, 0},
    };
    for (const Case& c : cases) {
        makeworld(5, 5);
        placeparty(2, 2);
        static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        placenpc(0, 0, 2 + dx[c.dir], 2 + dy[c.dir]);
        npcdefs[0][7] = c.push;
        startleaderstep(c.dir);
        partystep();
        EXPECT_EQ(stepx[0], 0);
        EXPECT_EQ(stepy[0], 0);
        EXPECT_EQ(npcs[0].stepx, c.wantsx) << "push " << c.push << " dir " << c.dir;
        EXPECT_EQ(npcs[0].stepy, c.wantsy) << "push " << c.push << " dir " << c.dir;
    }
}

TEST(UseNpc, InFrontAndBetweenTiles)
{
    struct Case { int32_t x, y, sx, sy; bool chosen; int32_t wantsx; } cases[] = {
        {40, 60, 0, 0, true, 0},      // on the tile in front (leader at (2,2) facing down)
        {28, 60, -12, 0, true, -12},  // walking into it from the west: keeps walking
        {52, 60, -8, 0, true, 12},    // walking out of it to the east: turned back
        {40, 80, 0, 0, false, 0},     // two tiles away
        {52, 68, -8, -8, false, -8},  // between tiles on both axes
    };
    for (const Case& c : cases) {
        makeworld(6, 6);
        placeparty(2, 2, 2);
        placenpc(0, 0, 0, 0);
        npcs[0].x = c.x; npcs[0].y = c.y; npcs[0].stepx = c.sx; npcs[0].stepy = c.sy;
        npcdefs[0][11] = 3;   // one-time tag 1003 shows that it was used
        usenpc(0);
        EXPECT_EQ(readtag(1003), c.chosen) << c.x << "," << c.y;
        EXPECT_EQ(npcs[0].stepx, c.wantsx);
        if (c.chosen) {
            EXPECT_EQ(npcs[0].facing, 0);   // faces the leader
        }
    }
}

TEST(UseNpc, StepOnIgnoresTheUseKeyAndActivatesUnderfoot)
{
    makeworld(6, 6);
    placeparty(2, 2, 2);
    placenpc(0, 0, 2, 3);
    npcdefs[0][8] = 2;
    npcdefs[0][11] = 4;
    usenpc(0);
    EXPECT_FALSE(readtag(1004));
    EXPECT_EQ(walk.npcinuse, -1);
    startleaderstep(2);
    for (int i = 0; i < 4; ++i) partystep();
    EXPECT_FALSE(readtag(1004));
    partystep();
    EXPECT_TRUE(readtag(1004));
}

TEST(UseNpc, TouchWhenWalkingIntoIt)
{
    makeworld(6, 6);
    placeparty(2, 2, 1);
    placenpc(0, 0, 3, 2);
    npcdefs[0][8] = 1;
    npcdefs[0][11] = 6;
    startleaderstep(1);
    partystep();
    EXPECT_TRUE(readtag(1006));
    EXPECT_EQ(trailx[0], 40);
}

TEST(UseNpc, GivesItemAndTurnsBackAfterTheBox)
{
    makeworld(6, 6);
    gen[39] = 5;
    placeparty(2, 2, 2);
    placenpc(0, 0, 2, 3);
    npcs[0].facing = 1;
    npcdefs[0][4] = 1;   // box 1 (no lump: an empty box)
    npcdefs[0][5] = 1;   // turn back afterwards
    npcdefs[0][6] = 8;   // item 7
    usenpc(0);
    EXPECT_EQ(inventory[0].item, 7);
    EXPECT_EQ(inventory[0].count, 1);
    EXPECT_EQ(walk.npcinuse, 0);
    EXPECT_EQ(npcs[0].facing, 0);
    EXPECT_EQ(walk.box.showing, 8);
    placenpc(1, 1, 5, 5, 2);   // the NPC in use stands still; others move
    npcs[1].facing = 0;
    npcdefs[0][2] = 2;
    npcstep();
    EXPECT_EQ(npcs[0].stepx + npcs[0].stepy, 0);
    EXPECT_NE(npcs[1].stepy, 0);
    closetextbox();
    EXPECT_EQ(npcs[0].facing, 1);
    EXPECT_EQ(walk.npcinuse, -1);
}

// A map's NPC definitions come from saved map state as whole words: an item
// number at either end of the range, or a vehicle number below zero, names
// none and gives nothing, and the NPC is still used.
TEST(UseNpc, ItemAndVehicleWordsAtTheEndsOfTheRange)
{
    struct Case { int32_t item, vehicle; } cases[] = {{INT32_MIN, INT32_MIN}, {-1, -1}, {INT32_MAX, 0}};
    for (const Case& c : cases) {
        makeworld(6, 6);
        placeparty(2, 2, 2);
        placenpc(0, 0, 2, 3);
        npcdefs[0][npcword::item] = c.item;
        npcdefs[0][npcword::vehicle] = c.vehicle;
        npcdefs[0][npcword::onetime] = 2;   // tag 1002 shows that it was used
        usenpc(0);
        EXPECT_TRUE(readtag(1002)) << c.item;
        EXPECT_FALSE(inventory[0].used) << c.item;
        EXPECT_FALSE(riding()) << c.vehicle;
    }
}

TEST(NpcPack, FieldOrderRoundTrips)
{
    makeworld(3, 3);
    npcs[1].x = 5; npcs[1].y = 6; npcs[1].id = 7; npcs[1].facing = 2; npcs[1].walk = 3;
    npcs[1].stepx = -4; npcs[1].stepy = 8;
    std::array<int32_t, 14> buf{};
    packnpcs(2, buf.data(), static_cast<int>(buf.size()), 0);
    EXPECT_EQ(buf, (std::array<int32_t, 14>{0, 5, 0, 6, 0, 7, 0, 2, 0, 3, 0, -4, 0, 8}));
    clearnpcs(2);
    unpacknpcs(2, buf.data(), static_cast<int>(buf.size()), 0);
    EXPECT_EQ(npcs[1].stepy, 8);
    EXPECT_EQ(npcs[1].id, 7);
}
