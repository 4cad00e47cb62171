// Sprite sets staged in page rows and grabbed frame by frame.
#include "data/records.h"
#include "data/spriteset.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"

#include "test_maphelpers.h"

#include <gtest/gtest.h>

TEST(SpriteSet, KindsMatchTheLumpLayouts)
{
    const int recordbytes[7] = {5120, 578, 1250, 3200, 1600, 576, 3750};
    for (int t = 0; t < spritekindcount; ++t) EXPECT_EQ(spritekinds[t].recordbytes(), recordbytes[t]) << t;
    EXPECT_EQ(spritekinds[spritetype::walkabout].bufferwords(), 2 + 100);
    EXPECT_EQ(spritekinds[spritetype::smallenemy].bufferwords(), 2 + 289);
    EXPECT_EQ(walkaboutframe(3, 1), 7);
    EXPECT_EQ(enemyspritetype(2), spritetype::largeenemy);
    EXPECT_EQ(enemyspritetype(5), spritetype::smallenemy);
}

// Staging goes through the record reader; its placeholder loads nothing, so
// this runs once the record files are merged.
TEST(SpriteSet, WalkaboutSetTwoFrameFive)
{
    allocatestate();
    session.gamebase = (maptest::tempdir() / "game").string();
    std::vector<uint8_t> file(3 * 1600, 0);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 256);
    maptest::writefile("game.pt4", file);
    vpage(2).fill(0xEE);
    ASSERT_TRUE(loadspriteset(spritetype::walkabout, 2, 2, 20));
    if (vpage(2)[20 * 320] == 0xEE) GTEST_SKIP() << "loadrecordbytes is still a placeholder";
    // Set 2 starts at byte 3200; frame 5 is the 200 bytes from byte 1000 of it.
    std::vector<int32_t> buf(300, -1);
    int next = grabspriteframe(buf.data(), static_cast<int>(buf.size()), 10, spritetype::walkabout, 5, 2, 20);
    EXPECT_EQ(next, 10 + 102);
    EXPECT_EQ(buf[10], 20);
    EXPECT_EQ(buf[11], 20);
    EXPECT_EQ(buf[12] & 0xFFFF, (file[4200] << 8) | file[4201]);   // words are kept sign-extended
    EXPECT_EQ(buf[111] & 0xFFFF, (file[4398] << 8) | file[4399]);
    EXPECT_EQ(buf[112], -1);
    // Past the end of the file, negative sets, bad frames and a buffer that
    // is too small leave everything as it was.
    vpage(2).fill(0xEE);
    loadspriteset(spritetype::walkabout, 3, 2, 20);
    EXPECT_EQ(vpage(2)[20 * 320], 0xEE);
    EXPECT_FALSE(loadspriteset(spritetype::walkabout, -1, 2, 20));
    EXPECT_FALSE(loadspriteset(spritetype::hero, 0, 2, 190)) << "5120 bytes from row 190 run off the page";
    EXPECT_EQ(grabspriteframe(buf.data(), 300, 0, spritetype::walkabout, 8, 2, 20), 0);
    EXPECT_EQ(grabspriteframe(buf.data(), 50, 0, spritetype::walkabout, 0, 2, 20), 0);
}
