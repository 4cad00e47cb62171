/*
 * Drives updatecamera() call by call, with gen[45] choosing between following, panning and
 * focusing, and checks camerax and cameray afterwards. A followed point sits 150 pixels right of
 * the camera's corner and 90 below it. Each test builds its map with makeworld() before it sets
 * the words a mode reads.
 */
#include "test_party_fixture.h"

#include "world/camera.h"

TEST(Camera, FollowTrailClampsOnCroppingMaps)
{
    // With 20-pixel tiles and a 320-pixel screen, a 10-tile map has its right limit at 200 - 320 =
    // -120. A leader at 100 gives -50, above that limit, so -120; one at 20 gives -130, which is
    // only below 0, so 0.
    struct Case { int w, h, edge; int32_t lx, ly; int32_t wantx, wanty; } cases[] = {
        {10, 10, 0, 100, 100, -120, 0},   // narrower than the screen
        {10, 10, 0, 20, 20, 0, 0},
        {40, 40, 0, 700, 700, 480, 600},  // far corner
        {40, 40, 0, 400, 400, 250, 310},
        {40, 40, 1, 0, 0, -150, -90},     // wrapping: no bounds
    };
    for (const Case& c : cases) {
        makeworld(c.w, c.h, c.edge);
        trailx[0] = c.lx;
        traily[0] = c.ly;
        updatecamera();
        EXPECT_EQ(camerax, c.wantx) << c.w << " " << c.lx;
        EXPECT_EQ(cameray, c.wanty) << c.h << " " << c.ly;
    }
}

TEST(Camera, FollowNpcAndAMissingTarget)
{
    makeworld(40, 40);
    gen[45] = 1;
    gen[46] = 3;
    npcs[3].x = 300;
    npcs[3].y = 300;
    updatecamera();
    EXPECT_EQ(camerax, 150);
    EXPECT_EQ(cameray, 210);
    gen[46] = 500;    // no such NPC: the leader is followed
    trailx[0] = 200;
    traily[0] = 200;
    updatecamera();
    EXPECT_EQ(camerax, 50);
    EXPECT_EQ(cameray, 110);
    gen[45] = 0;
    gen[46] = 16;     // no such trail entry
    updatecamera();
    EXPECT_EQ(camerax, 50);
}

TEST(Camera, PanRunsItsStepsThenStands)
{
    makeworld(40, 40);
    camerax = 100;
    cameray = 100;
    // Three steps of 5 pixels take x from 100 to 115.
    gen[45] = 2; gen[46] = 1; gen[47] = 3; gen[48] = 5;
    for (int i = 0; i < 3; ++i) updatecamera();
    EXPECT_EQ(camerax, 115);
    EXPECT_EQ(gen[45], -1);
    updatecamera();   // still
    EXPECT_EQ(camerax, 115);
}

TEST(Camera, FocusSlowsNearTheTargetAndStops)
{
    makeworld(40, 40);
    camerax = 0;
    cameray = 0;
    gen[45] = 3; gen[46] = 10; gen[47] = 3; gen[48] = 4; gen[49] = 1;
    // The cap of 50 ends the loop if the mode never leaves 3.
    int frames = 0;
    while (gen[45] == 3 && frames < 50) updatecamera(), ++frames;
    EXPECT_EQ(camerax, 10);
    EXPECT_EQ(cameray, 3);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(gen[48], 0);

    gen[45] = 3; gen[46] = 5000; gen[47] = 0; gen[48] = 2000; gen[49] = 0;
    camerax = 0;
    updatecamera();   // leaves the map's surroundings: stops
    EXPECT_EQ(gen[45], -1);
}
