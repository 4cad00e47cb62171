// The menu screens frame by frame with keys from an input log: the quit
// confirmation's walk, the main menu's wrap and volume, the word editor.
#include "menus/menus.h"
#include "menus/quitconfirm.h"
#include "menus/statusscreen.h"
#include "menus/wordeditor.h"

#include "unit/menutesting.h"

namespace {

struct MenuScreens : MenuGame {
    void SetUp() override
    {
        MenuGame::SetUp();
        heroesdoc["heroes"] = {{{"name", "Ann"}, {"stats", {{"hp", {100, 100}}}}}};
        ready(1);
    }
};

TEST_F(MenuScreens, QuitNeedsElevenFramesOfWalkingOrFiveAndTheUseKey)
{
    struct { const char* what; std::string keys; int frames, quit; } cases[] = {
        {"holding left", "0 left\n", 11, 1},
        {"holding right", "0 right\n", 11, 0},
        {"five steps left, then use", "0 left\n5 enter\n", 5, 1},
        {"four steps are not enough for use", "0 left\n4 enter\n5\n", 40, 0},
        {"menu answers no", "0 left\n3 esc\n", 3, 0},
    };
    for (auto& c : cases) {
        keys(c.keys);
        quittotitle = 0;
        QuitConfirm q;
        startscreen(q);
        EXPECT_EQ(frames(q, 40), c.frames) << c.what;
        EXPECT_EQ(quittotitle, c.quit) << c.what;
    }
}

TEST_F(MenuScreens, MainMenuWrapsAndHoldsTheVolumeWithinItsRange)
{
    gmap[mapword::minimap] = 1;
    gmap[mapword::save] = 1;
    musicvolume = 1;
    // Up from Items wraps to Volume; left three times, right from 0 to 1,
    // then menu closes.
    keys("0\n1 up\n2\n3 left\n4\n5 left\n6\n7 left\n8\n9 right\n10\n11 esc\n");
    mainmenu();
    EXPECT_EQ(musicvolume, 1);
    musicvolume = 14;
    keys("0\n1 up\n2\n3 right\n4\n5 right\n6\n7 right\n8\n9 esc\n");
    mainmenu();
    EXPECT_EQ(musicvolume, 15);
    EXPECT_EQ(ctrl[control::menu], 0) << "the key that closed it is spent";
}

TEST_F(MenuScreens, WordEditorStaysWithinTheArrayAndTogglesBits)
{
    std::array<int32_t, 21> words{};
    words[20] = 5;
    // Index: left from 0 wraps to the highest (20); down twice to the bits,
    // A toggles bit 10; up to the value, then escape.
    keys("0\n1 left\n2\n3 down\n4\n5 down\n6\n7 a\n8\n9 up\n10 9\n11\n12 9\n13\n14 9\n15\n16 9\n17\n18 9\n19\n20 9\n21\n22 esc\n");
    WordEditor e(words, 104, "gmap");
    startscreen(e);
    EXPECT_EQ(frames(e, 40), 22);
    EXPECT_EQ(e.index, 20) << "the highest index is the array's last word";
    EXPECT_EQ(words[20], 32767) << "5, then 1024 with bit 10, typed on past the top: held at 32767";
}

TEST_F(MenuScreens, StatusPagesWrapAndTheElementListScrollsToItsEnd)
{
    herobits[0][0] = 0x1fff;   // 13 elemental lines
    keys("0\n1 down\n2\n3 down\n4\n5 down\n6\n7 down\n8\n9 enter\n10\n11 enter\n12\n13 enter\n14\n15 esc\n");
    StatusScreen st(0);
    startscreen(st);
    EXPECT_EQ(frames(st, 9), 9);
    EXPECT_EQ(st.lines.size(), 13u);
    EXPECT_EQ(st.scroll, 2) << "13 lines, 11 shown";
    EXPECT_EQ(frames(st, 2), 2);
    EXPECT_EQ(st.pageno, 1);
    EXPECT_EQ(frames(st, 40), 4);
    EXPECT_EQ(st.pageno, 0) << "three presses of use go round to the first page; page 2 renames only when allowed";
}

} // namespace
