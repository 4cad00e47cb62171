// The script commands for saved games and remembered map state.
#include "scripttesting.h"

#include "gamefixture.h"
#include "save/savefile.h"
#include "save/slotmenu.h"
#include "world/mapstate.h"
#include "world/walkabout.h"

class SaveCommands : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        session.archinym = "test";
        session.savefile = (dir / "test.sav").string();
        GameFixture().writefolder(dir);
        scriptrequests = ScriptRequests{};
        walk = WalkState{};
    }
    bool waiting() const { return topscript >= 0 && scriptinsts[static_cast<size_t>(topscript)].state == scriptstate::wait; }
};

TEST_F(SaveCommands, SlotsSavedGlobalsAndDeleting)
{
    install(R"(
(script 1 s ()
  (writeglobal 10 40000) (writeglobal 11 -5)
  (writeglobal 0 (saveinslot 3))
  (writeglobal 1 (+ (* (saveslotused 3) 10) (saveslotused 4)))
  (writeglobal 10 0) (writeglobal 11 0)
  (writeglobal 2 (importglobals 3 10 -1))
  (importglobals 3 10 11)
  (writeglobal 12 77)
  (exportglobals 3 12 12)
  (writeglobal 12 0)
  (writeglobal 3 (importglobals 3 12 -1))
  (writeglobal 4 (saveinslot 33))
  (importglobals 3 11 1025)
  (deletesave 3)
  (writeglobal 5 (saveslotused 3))
  (writeglobal 6 (lastsaveslot)))
)");
    rememberedslot = 0;
    run(1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(globals[0], 1);
    EXPECT_EQ(globals[1], 10);
    EXPECT_EQ(globals[2], 40000);   // one saved global, the running one untouched
    EXPECT_EQ(globals[10], 40000);
    EXPECT_EQ(globals[11], -5);
    EXPECT_EQ(globals[3], 77);      // written into the slot in place
    EXPECT_EQ(globals[4], 0);       // slot 33 does not exist
    EXPECT_EQ(globals[5], 0);
    EXPECT_EQ(globals[6], 0);
    EXPECT_EQ(slotversion(3), 0);
    EXPECT_EQ(std::filesystem::file_size(session.savefile), 3u * 60000);
}

// Loading is a request the main loop carries out; a slot without a game
// asks for nothing and does not wait.
TEST_F(SaveCommands, LoadFromASlotThatHoldsAGameOnly)
{
    install(R"(
(script 1 empty () (loadfromslot 2) (writeglobal 0 1))
(script 2 used () (loadfromslot 1) (writeglobal 0 2))
)");
    ASSERT_TRUE(writeslot(0, SlotImage{[] { SlotImage s; s.a[0] = 3; return s; }()}));
    run(1);
    EXPECT_EQ(scriptrequests.loadslot, -1);
    EXPECT_EQ(globals[0], 1);
    stopallscripts();
    run(2);
    EXPECT_EQ(scriptrequests.loadslot, 1);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(globals[0], 1);
    interpreterstep();               // a load that never came: the script goes on
    EXPECT_EQ(globals[0], 2);
}

// Map state by script: the current map's own state or a state slot, loaded
// back, reset to the game's data and deleted.
TEST_F(SaveCommands, MapStateSavedLoadedResetAndDeleted)
{
    install(R"(
(script 1 save () (savemapstate 2 -1) (savemapstate 6 5))
(script 2 load () (loadmapstate 2 5))
(script 3 reset () (resetmapstate 2))
(script 4 forget () (deletemapstate 6))
)");
    walk.currentmap = 3;
    npcs[7] = NpcInstance{20, 40, 0, 0, 2, 1, 0};
    run(1);
    EXPECT_TRUE(std::filesystem::exists(dir / "map3_l.tmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "state5_l.tmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "state5_n.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "map3_n.tmp"));
    npcs[7] = NpcInstance{};
    run(2);
    EXPECT_EQ(npcs[7].id, 2);
    EXPECT_EQ(npcs[7].y, 40);
    run(3);                          // the game has no NPCs on map 3
    EXPECT_EQ(npcs[7].id, 0);
    writefile("map3_n.tmp", Bytes{1});
    writefile("map3_t.tmp", Bytes{1});
    run(4);                          // parts 2 and 4 of map 3's own state
    EXPECT_TRUE(std::filesystem::exists(dir / "map3_t.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "map3_l.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "map3_n.tmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "state5_l.tmp"));
}
