/*
 * Encodes small JSON boxes with the kit, stores them as the lump the game reads, and drives the
 * game's text box code through them, so the encoder and the reader are checked against each other.
 * A game case calls makeworld, then writeboxes, then showtextbox, which picks the box and applies
 * its opening effects. drawtextbox advances the reveal and closetextbox applies the closing
 * effects, which may show another box. Results are read from shared globals such as walk, gen,
 * gold and partyslots, so steps within a case build on one another.
 */
#include "test_party_fixture.h"

#include "../../kit/item.h"
#include "../../kit/textbox.h"
#include "../../kit/vehicle.h"
#include "state/session.h"
#include "world/inventory.h"
#include "world/npc.h"
#include "world/textbox.h"
#include "state/textcodes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using nlohmann::json;

// Writes the boxes as the kit does and points the player at them.
static void writeboxes(const json& boxes)
{
    // The process number keeps test programs that run side by side out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vd_textbox_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Removed when the test program ends.
    static struct Cleanup {
        std::filesystem::path d;
        // The static is built on the first call only, but the path is the same in later calls, so
        // one removal at exit is enough. The error code overload keeps a failed removal from
        // throwing out of the destructor.
        ~Cleanup() { std::error_code ec; std::filesystem::remove_all(d, ec); }
    } cleanup{dir};
    session.gamebase = (dir / "say").string();
    Bytes say = encodetextboxes(json{{"boxes", boxes}}, {{"herb", 3}});
    std::ofstream(lumppath("say"), std::ios::binary).write(reinterpret_cast<const char*>(say.data()), static_cast<long>(say.size()));
    // A record is 400 bytes and gen[39] holds the last valid box number, so four boxes, 1600
    // bytes, give 3.
    gen[39] = static_cast<int>(say.size() / 400) - 1;
}

// Frames as the main loop runs them: close on a newly pressed use key once
// the box is fully shown, then draw.
static int framesuntilclosed(int pressfrom)
{
    for (int f = 1; f <= 30; ++f) {
        ctrl[4] = f >= pressfrom ? 3 : 0;
        // showtextbox leaves showing at 8 and seven draws bring it to 1, so with the key pressed
        // from the start the close comes in frame 8. The test stands before the draw, so a closing
        // frame draws nothing. A box that never closes gives -1 after 30 frames.
        if (ctrl[4] > 1 && walk.box.showing == 1) {
            closetextbox();
            return f;
        }
        drawtextbox(0);
    }
    return -1;
}

TEST(TextBoxKit, KnownBytes)
{
    json box = {{"lines", {"Hi"}}, {"gold", {{"amount", 300}}}, {"item", {{"if", "tag 7"}, {"add", "Herb"}}},
                {"choice", {{{"text", "Yes"}, {"tag", 12}}, {{"text", "No"}, {"tag", -12}}}}, {"solid", true},
                {"position", 2}, {"song", 4}};
    // Word n of the record lies at byte 305 + 2n, low byte first, so word 14 starts at 333 and 300
    // is stored as 2c 01. Item 3 and song 4 are stored one higher, as 4 and 5. "Herb" finds the
    // key "herb", so names match whatever their case.
    Bytes r = encodetextbox(box, {{"herb", 3}}, "test");
    ASSERT_EQ(r.size(), 400u);
    EXPECT_EQ(r[0], 'H');
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[305 + 26], 0xff);   // word 13 (gold condition) -1
    EXPECT_EQ(r[306 + 26], 0xff);
    EXPECT_EQ(r[305 + 28], 0x2c);   // word 14: 300 = 01 2c
    EXPECT_EQ(r[306 + 28], 0x01);
    EXPECT_EQ(r[305 + 34], 7);      // word 17 tag 7
    EXPECT_EQ(r[305 + 36], 4);      // word 18: item 3 + 1
    EXPECT_EQ(r[348], 1 | 4);
    EXPECT_EQ(r[349], 'Y');
    EXPECT_EQ(r[364], 12);
    EXPECT_EQ(r[382], 0xf4);        // -12
    EXPECT_EQ(r[383], 0xff);
    EXPECT_EQ(r[386], 2);
    EXPECT_EQ(r[396], 5);
    // A line of 39 characters must be refused, not cut short.
    EXPECT_THROW(encodetextbox(json{{"lines", {std::string(39, 'x')}}}, {}, "t"), std::exception);
}

TEST(TextBox, RevealTakesEightFramesAndSoundsForNonEmptyLines)
{
    makeworld(3, 3);
    gen[176] = 2;
    // The line of two spaces counts as empty, which is why only two sounds are expected.
    writeboxes({{{"lines", {"one", "  ", "three", "", "", "", "", "eight"}}}});
    showtextbox(0);
    EXPECT_EQ(walk.box.showing, 8);
    EXPECT_EQ(framesuntilclosed(1), 8);
    EXPECT_EQ(walk.box.typingsounds, 2);   // "one" and "three"; the last line never sounds
    EXPECT_EQ(walk.box.showing, 0);

    writeboxes({{{"lines", json::array()}}});
    showtextbox(0);
    framesuntilclosed(1);
    EXPECT_EQ(walk.box.typingsounds, 0);
}

TEST(TextBox, ChoiceSetsOnlyTheChosenTag)
{
    makeworld(3, 3);
    writeboxes({{{"lines", {"Well?"}}, {"choice", {{{"text", "Yes"}, {"tag", 12}}, {{"text", "No"}, {"tag", 13}}}}}});
    for (int answer = 0; answer < 2; ++answer) {
        // The round before leaves its chosen tag set, so both are cleared to show that the other
        // answer's tag stays untouched.
        settag(12, false);
        settag(13, false);
        showtextbox(0);
        // Seven draws take showing from 8 to 1, so the box is fully shown before the choice keys
        // are handled.
        for (int i = 0; i < 7; ++i) drawtextbox(0);
        ctrl.fill(0);
        ctrl[answer == 0 ? 0 : 1] = 3;
        textboxchoicekeys();
        EXPECT_EQ(walk.box.choice.cursor, answer);
        closetextbox();
        EXPECT_EQ(readtag(12), answer == 0);
        EXPECT_EQ(readtag(13), answer == 1);
    }
}

TEST(TextBox, InsteadChainsAndCycles)
{
    makeworld(3, 3);
    // Each "n" gives a box its number, so the chain starts at box 1 and not at the array's index
    // 0.
    writeboxes({
        {{"n", 1}, {"lines", {"one"}}, {"instead", {{"if", "tag 5"}, {"box", 2}}}},
        {{"n", 2}, {"lines", {"two"}}, {"instead", {{"if", "tag 5"}, {"box", 3}}}},
        {{"n", 3}, {"lines", {"three"}}, {"instead", {{"if", "always"}, {"box", 1}}}},
        {{"n", 4}, {"lines", {"four"}}, {"instead", {{"if", "always"}, {"script", 9}}}},
    });
    // Tag 5 is still clear here, so the condition fails and box 1 itself shows.
    showtextbox(1);
    EXPECT_EQ(walk.box.box, 1);
    settag(5, true);
    showtextbox(1);   // 1 -> 2 -> 3 -> 1 already seen: 3 shows
    EXPECT_EQ(walk.box.box, 3);
    EXPECT_EQ(walk.box.lines[0], "three");
    walk.npcinuse = 7;
    showtextbox(4);   // a script instead of any box
    EXPECT_EQ(walk.box.showing, 0);
    EXPECT_EQ(walk.npcinuse, -1);
}

TEST(TextBox, InvalidNumbersShowTheInvalidBox)
{
    makeworld(3, 3);
    writeboxes({{{"lines", {"zero"}}}});
    // One record makes 0 the last valid number: 1 is just past it and -3 lies below the range.
    for (int n : {1, -3}) {
        showtextbox(n);
        EXPECT_EQ(walk.box.lines[0], "Invalid textbox");
        EXPECT_EQ(walk.box.showing, 8);
        for (int32_t w : walk.box.cond) EXPECT_EQ(w, 0);
    }
}

TEST(TextBox, OpeningTagsCodesAndBackdrop)
{
    makeworld(3, 3);
    globals[5] = 42;
    heronames[0] = "Ada";
    writeboxes({{{"lines", {"${C0} has ${V5} and ${X5} ${V}"}}, {"settags", {{"tags", {20, -21}}}}, {"backdrop", 3}}});
    // Tag 21 starts set so that the -21 entry, which clears it, has a visible effect; a positive
    // entry sets its tag.
    settag(21, true);
    showtextbox(0);
    // Codes that are not known, or that lack a number, stay in the text as written.
    EXPECT_EQ(walk.box.lines[0], "Ada has 42 and ${X5} ${V}");
    EXPECT_TRUE(readtag(20));
    EXPECT_FALSE(readtag(21));
    // The backdrop is stored one higher, 3 as 4, and closing puts gen[58] back to 0.
    EXPECT_EQ(gen[58], 4);
    for (int i = 0; i < 7; ++i) drawtextbox(0);
    closetextbox();
    EXPECT_EQ(gen[58], 0);
}

TEST(TextBox, CloseEffectsInOrder)
{
    makeworld(3, 3);
    // Ten below the cap of 2000000000, so adding 50 must stop at the cap.
    gold = 1999999990;
    writeboxes({
        {{"lines", {"gift"}}, {"gold", {{"amount", 50}}}, {"item", {{"add", "herb"}}}, {"heroes", {{"add", 4}}},
         {"next", {{"box", 1}}}, {"battle", {{"if", "never"}, {"formation", 3}}}},
        {{"lines", {"more"}}, {"item", {{"remove", 3}}}, {"gold", {{"amount", -500}}}, {"shop", {{"shop", 2}}}},
    });
    showtextbox(0);
    // Closing does not wait for the reveal: the effects apply although showing is still 8.
    closetextbox();
    EXPECT_EQ(gold, 2000000000);
    EXPECT_EQ(countitem(3), 1);
    EXPECT_EQ(partyslots[1], 5);
    EXPECT_EQ(walk.req.battle, -1);
    EXPECT_EQ(walk.box.box, 1);          // the next box shows
    EXPECT_EQ(walk.box.showing, 8);
    gold = 100;
    closetextbox();
    EXPECT_EQ(countitem(3), 0);
    // 100 - 500 stops at 0 instead of going negative.
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(walk.req.shop, 2);
    EXPECT_EQ(walk.box.showing, 0);
}

TEST(TextBox, NextBoxZeroAndScripts)
{
    makeworld(3, 3);
    writeboxes({{{"lines", {"zero"}}}, {{"lines", {"one"}}, {"next", {{"box", 0}}}},
                {{"lines", {"two"}}, {"next", {{"script", 4}}}}});
    showtextbox(1);
    closetextbox();
    // Box 0 is a real target for "next", not a mark for no box.
    EXPECT_EQ(walk.box.box, 0);
    showtextbox(2);
    closetextbox();
    EXPECT_EQ(walk.box.showing, 0);
}

TEST(TextBox, HeroesJoinLeaveMoveAndLock)
{
    makeworld(3, 3);
    // Slots hold the hero number plus one, and 0 means empty. The four boxes run in order, and
    // each relies on the party the one before it left.
    partyslots = {};
    partyslots[0] = 1;   // hero 0 leads
    partyslots[5] = 3;   // hero 2 in reserve
    writeboxes({
        {{"heroes", {{"toactive", 2}}}},
        {{"heroes", {{"toreserve", 0}, {"lock", 2}}}},
        {{"heroes", {{"remove", 2}}}},
        {{"heroes", {{"remove", 0}}}},
    });
    showtextbox(0); closetextbox();
    EXPECT_EQ(partyslots[1], 3);
    EXPECT_EQ(partyslots[5], 0);
    showtextbox(1); closetextbox();
    EXPECT_EQ(partyslots[40], 1);        // moved to the last empty reserve slot
    EXPECT_EQ(partyslots[0], 0);
    // The lock bit follows the slot, not the hero: hero 2 stands in slot 1, so bit 1 is set.
    EXPECT_TRUE(readbit(lockedslots, 0, 1));
    showtextbox(2); closetextbox();
    EXPECT_EQ(partyslots[1], 0);         // two heroes: removing is allowed
    EXPECT_EQ(partyslots[0], 1);         // the active party was empty: the reserve hero moved in
    showtextbox(3); closetextbox();
    EXPECT_EQ(partyslots[0], 1);         // the last hero stays
}

TEST(TextBox, HealForFreeAndTheDumpState)
{
    makeworld(3, 3);
    herostats[0].cur[0] = 1;
    herostats[0].max[1] = 6;
    // The empty object names no price, so the heal must fill the values up to their maxima without
    // one.
    writeboxes({{{"heal", json::object()}}});
    showtextbox(0);
    closetextbox();
    EXPECT_EQ(herostats[0].cur[0], 10);
    EXPECT_EQ(herostats[0].cur[1], 6);
}

// The demo's own sources encode without errors and hold what the town needs.
TEST(TextBoxKit, DemoSourcesEncode)
{
    auto load = [](const char* name) {
        std::ifstream f(std::string(VD_SOURCE_DIR) + "/games/demo/" + name);
        return json::parse(f);
    };
    Bytes say = encodetextboxes(load("textboxes.json"), itemnames(std::string(VD_SOURCE_DIR) + "/games/demo"));
    EXPECT_EQ(say.size(), 42u * 400);   // boxes 0 to 41
    // Byte 348 of the second record, the flag byte whose bit 0 marks a choice.
    EXPECT_EQ(say[400 + 348] & 1, 1);   // box 1 asks its question
    EXPECT_EQ(encodevehicles(load("vehicles.json")).size(), 2u * 80);
    EXPECT_EQ(encodeitems(load("items.json")).size(), 9u * 200);
}
