/*
 * Walks a party over small maps and checks the shared trail, step and hero arrays after each move.
 * A test builds the map, sets walls and places the party in tile units of 20 pixels;
 * startleaderstep then loads a pending step and each partystep call uses up part of it. The wall
 * tests call wallcheck directly, which cancels a blocked step by zeroing the values passed to it.
 * A positive step value means left or up.
 */
#include "test_party_fixture.h"

#include "world/party.h"

// Walls on both sides of a tile edge, by direction.
TEST(Walls, EitherSideOfTheEdgeBlocks)
{
    // Bits 1, 2, 4 and 8 wall the north, east, south and west sides. Going north, bit 1 here or
    // bit 4 on the tile above blocks, but bit 1 above is that tile's far side and does not.
    struct Case { int dir; int herebits; int nx, ny, nbits; bool blocked; } cases[] = {
        {0, 1, 1, 0, 0, true},  {0, 0, 1, 0, 4, true},  {0, 0, 1, 0, 1, false},
        {2, 4, 1, 2, 0, true},  {2, 0, 1, 2, 1, true},  {2, 0, 1, 2, 4, false},
        {3, 8, 0, 1, 0, true},  {3, 0, 0, 1, 2, true},  {3, 0, 0, 1, 8, false},
        {1, 2, 2, 1, 0, true},  {1, 0, 2, 1, 8, true},  {1, 0, 2, 1, 2, false},
    };
    for (const Case& c : cases) {
        makeworld(3, 3);
        setpass(1, 1, c.herebits);
        setpass(c.nx, c.ny, c.nbits);
        placeparty(1, 1);
        startleaderstep(c.dir);
        int32_t sx = stepx[0], sy = stepy[0];
        EXPECT_EQ(wallcheck(1, 1, sx, sy, false), c.blocked) << "dir " << c.dir << " bits " << c.herebits << "/" << c.nbits;
        EXPECT_EQ(sx == 0 && sy == 0, c.blocked);
    }
}

TEST(Walls, OnlyAtAStepStart)
{
    makeworld(3, 3);
    setpass(1, 1, 15);
    // A remainder of 12 is a step already under way, so even a tile walled on all sides leaves it
    // unchanged.
    int32_t sx = 0, sy = 12;
    EXPECT_FALSE(wallcheck(1, 1, sx, sy, false));
    EXPECT_EQ(sy, 12);
}

TEST(Trail, FollowerIsOneTileBehindAfterOneStep)
{
    makeworld(5, 5);
    partyslots[1] = 2;
    placeparty(2, 2, 2);
    startleaderstep(2);
    int frames = 0;
    do {
        partystep();
        ++frames;
    } while (stepy[0] != 0);
    EXPECT_EQ(frames, 5);              // 20 pixels at speed 4
    EXPECT_EQ(traily[0], 60);
    EXPECT_EQ(traily[5], 40);          // entry 5 is where the leader was
    for (int i = 1; i < 5; ++i) EXPECT_EQ(traily[i], 60 - 4 * i);
}

TEST(Trail, SuspendBit5KeepsTheTrailStill)
{
    makeworld(5, 5);
    gen[44] = 1 << 5;
    placeparty(2, 2);
    startleaderstep(2);
    partystep();
    EXPECT_EQ(traily[0], 44);
    EXPECT_EQ(traily[1], 40);
    EXPECT_EQ(walkframe[0], 1);
    EXPECT_EQ(walkframe[1], 0);
}

TEST(Trail, SpeedThatDoesNotDivideTwentyEndsOnTheTile)
{
    makeworld(5, 5);
    // Three frames of 6 cover 18 pixels, and the fourth must move only the remaining 2 to stop at
    // 20.
    walkspeed[0] = 6;
    placeparty(2, 2);
    startleaderstep(3);
    for (int i = 0; i < 4; ++i) partystep();
    EXPECT_EQ(stepx[0], 0);
    EXPECT_EQ(trailx[0], 20);
}

TEST(Edges, CropStopsAtTheEdgeAndWrapGoesAround)
{
    makeworld(10, 3, 0);
    placeparty(9, 0);
    startleaderstep(1);
    for (int i = 0; i < 5; ++i) partystep();
    EXPECT_EQ(trailx[0], 180);
    EXPECT_EQ(stepx[0], 0);

    makeworld(10, 3, 1);
    placeparty(9, 0);
    startleaderstep(1);
    for (int i = 0; i < 5; ++i) partystep();
    EXPECT_EQ(trailx[0], 0);

    makeworld(10, 3, 1);
    placeparty(0, 0);
    startleaderstep(0);
    for (int i = 0; i < 5; ++i) partystep();
    EXPECT_EQ(traily[0], 40);
}

TEST(Edges, WrappedNeighbourWallBlocks)
{
    makeworld(4, 4, 1);
    setpass(3, 2, 2);   // east wall on the far column
    // Stepping left from column 0 wraps to column 3, so that tile's east wall is the one met.
    int32_t sx = 20, sy = 0;
    EXPECT_TRUE(wallcheck(0, 2, sx, sy, false));
}

TEST(HarmTiles, DamageHealAndFlash)
{
    // Healing 5 from 8 stops at the maximum of 10, and 20 damage stops at 0 rather than -10.
    struct Case { int damage, hp, want; bool over; } cases[] = {
        {3, 10, 7, false}, {-5, 4, 9, false}, {-5, 8, 10, false}, {20, 10, 0, true},
    };
    for (const Case& c : cases) {
        makeworld(3, 3);
        gmap[mapword::harmdamage] = c.damage;
        gmap[mapword::harmflash] = 33;
        herostats[0].cur[0] = c.hp;
        setpass(1, 2, 64);
        placeparty(1, 1);
        startleaderstep(2);
        for (int i = 0; i < 5; ++i) partystep();
        EXPECT_EQ(herostats[0].cur[0], c.want) << c.damage;
        EXPECT_EQ(gameover, c.over);
        EXPECT_EQ(walk.req.harmflash, 33);
    }
}

TEST(Trail, InterpolatesBetweenHeroesAfterLoading)
{
    makeworld(10, 10);
    // A gap of 100 over five entries gives 20 per entry: 80, 60, 40, 20.
    trailx[0] = 100; trailx[5] = 0; trailx[10] = 0; trailx[15] = 0;
    traildir[0] = 1;
    interpolatetrail();
    EXPECT_EQ(trailx[1], 80);
    EXPECT_EQ(trailx[4], 20);
    EXPECT_EQ(traildir[3], 1);
}
