/*
 * Runs small scripts through the interpreter and checks what they leave in globals, tags, gold,
 * inventory, errors and requests. A test installs script source, starts it with run, then reads
 * the state at once or moves a waiting script on with interpreterstep. Scripts hand results back
 * through numbered globals: (global r 0) ties r to globals[0]. The last test leaves the
 * interpreter aside and runs the build steps on the demo game.
 */
#include "scripttesting.h"

#include "buildsteps.h"
#include "state/dumpstate.h"
#include "world/inventory.h"

class Commands : public ScriptTest {};

TEST_F(Commands, TagsGlobalsMoneyItemsAndGeneralData)
{
    install(R"(
(global r 0) (global paid 1) (global broke 2) (global count 3) (global gd 4)
(script 1 s ()
  (settag 0 1) (settag 1 1) (settag 5 1) (settag 6 1) (settag 6 0)
  (setvar r (+ (* (checktag 5) 10) (checktag 6)))
  (writeglobal 900 42) (writeglobal 1025 1) (setvar count (readglobal 900)) (readglobal -1)
  (setmoney 50) (getmoney 25) (losemoney 100) (getmoney 30)
  (setvar paid (paymoney 20)) (setvar broke (paymoney 500)) (setmoney -5)
  (getitem 3 150) (deleteitem 3 60) (getitem 4 1)
  (setvar count (+ (* (inventory 3) 100) (inventory 4)))
  (writegeneral 60 7) (setvar gd (readgeneral 60)) (writegeneral 105 1)
  (suspendplayer) (suspendboxadvance) (resumeplayer))
)");
    run(1);
    EXPECT_EQ(globals[0], 10);
    // Tags 0 and 1 stay off although the script set both to 1.
    EXPECT_FALSE(readtag(0));
    EXPECT_FALSE(readtag(1));
    EXPECT_EQ(globals[900], 42);
    // The refused payment of 500 takes nothing, and (setmoney -5) leaves the 10 as it was.
    EXPECT_EQ(gold, 10);          // 0 + 30 after losing down to 0, then pay 20
    EXPECT_EQ(globals[1], -1);    // paying returns -1, not 1
    EXPECT_EQ(globals[2], 0);
    // 150 - 60 = 90 of item 3 and one of item 4, packed as 90 * 100 + 1.
    EXPECT_EQ(globals[3], 9001);
    // The 150 were stored as 99 and 51, so taking 60 leaves 39 in the first slot and does not
    // touch the second.
    EXPECT_EQ(inventory[0].count, 39);   // taken from the lowest entries first
    EXPECT_EQ(inventory[1].count, 51);
    EXPECT_EQ(globals[4], 7);
    // resumeplayer clears just the player's bit, so the box-advance bit set before it survives.
    EXPECT_EQ(gen.get(genword::suspend), 1 << suspendbit::boxadvance);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot write global 1025. out of range", "Cannot read global-1. out of range"}));
}

// Each command with a left-out argument follows one that filled the argument
// buffer with something else: the left-out argument takes its default.
TEST_F(Commands, LeftOutArgumentsTakeTheirDefaults)
{
    install(R"(
(global r 0)
(script 1 s ()
  (getitem 2 7) (deleteitem 2) (getitem 3)
  (setdeathscript 9) (writeglobal 33 44) (setdeathscript)
  (writeglobal 5 30) (wait) (setvar r 1)
  (readglobal 3) (waitforkey) (setvar r 2))
)");
    run(1);
    EXPECT_EQ(countitem(2), 6);
    EXPECT_EQ(countitem(3), 1);
    // The default 0 replaces the 9 set earlier; the buffer still held 33 from writeglobal.
    EXPECT_EQ(gen.get(genword::gameoverscript), 0);
    EXPECT_EQ(globals[0], 0);
    interpreterstep();   // one tick, not five
    EXPECT_EQ(globals[0], 1);
    ctrl[2] = 3;         // not control 3, left in the buffer: any key will do
    interpreterstep();
    EXPECT_EQ(globals[0], 2);
}

TEST_F(Commands, RunScriptByIdPassesArgumentsAndReturns)
{
    install(R"(
(global r 0) (global s 1)
(script 1 main () (setvar r (runscriptbyid 2 5 6)) (setvar s (runscriptbyid 99)))
(script 2 add2 (a b) (exitreturn (+ a b)))
)");
    run(1);
    EXPECT_EQ(globals[0], 11);
    // An id with no script gives -1 and, as the next check shows, reports no error.
    EXPECT_EQ(globals[1], -1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Commands, RequestsWaitOneTick)
{
    install("(global r 0) (script 1 s () (showtextbox 4) (usedoor 2) (setvar r 1) (teleporttomap 3 4 5) (setvar r 2))");
    gen[0] = 10;
    scriptrequests = ScriptRequests{};
    run(1);
    EXPECT_EQ(scriptrequests.textbox, 4);
    EXPECT_EQ(scriptrequests.door, 2);
    // Both requests are already stored while the setvar behind them has not run yet.
    EXPECT_EQ(globals[0], 0);
    interpreterstep();
    EXPECT_EQ(globals[0], 1);
    EXPECT_TRUE(scriptrequests.teleport);
    EXPECT_EQ(scriptrequests.teleportmap, 3);
    interpreterstep();
    EXPECT_EQ(globals[0], 2);
}

TEST_F(Commands, DumpStateListsGlobalsAndScriptsTopFirst)
{
    install("(script 1 a () (wait 9)) (script 2 b () (wait 9))");
    run(1);
    ASSERT_TRUE(startscript(2, "map"));
    interpreterstep();
    // 1024 is the highest global, hence 1025 entries in the dump.
    globals[1024] = 77;
    nlohmann::json j = dumpstate();
    ASSERT_EQ(j["globals"].size(), 1025u);
    EXPECT_EQ(j["globals"][1024], 77);
    ASSERT_EQ(j["scripts"].size(), 2u);
    EXPECT_EQ(j["scripts"][0]["id"], 2);
    EXPECT_EQ(j["scripts"][0]["statename"], "wait");
    EXPECT_EQ(j["scripts"][1]["id"], 1);
    // Starting script 2 on top suspended script 1, which is still inside its own wait.
    EXPECT_EQ(j["scripts"][1]["suspended"], true);
}

TEST(ScriptBuildStep, DemoScriptsBecomeLumps)
{
    BuildContext ctx;
    ctx.srcdir = std::filesystem::path(VD_SOURCE_DIR) / "games/demo";
    ctx.archinym = "demo";
    runbuildsteps(ctx);
    EXPECT_TRUE(ctx.out.has("demo.qdp"));
    EXPECT_TRUE(ctx.out.has("plotscr.lst"));
    EXPECT_TRUE(ctx.out.has("demo.tmn"));
}
