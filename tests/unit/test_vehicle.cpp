#include "test_party_fixture.h"

#include "state/session.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/vehicle.h"

#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>

// A ".veh" lump with one record whose words are given by index.
static void writevehicle(std::initializer_list<std::pair<int, int>> words, int bytes = vehiclerecordbytes)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vd_vehicle_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Removed when the test program ends.
    static struct Cleanup {
        std::filesystem::path d;
        ~Cleanup() { std::error_code ec; std::filesystem::remove_all(d, ec); }
    } cleanup{dir};
    session.gamebase = (dir / "veh").string();
    std::array<uint8_t, vehiclerecordbytes> rec{};
    for (auto [i, v] : words) {
        rec[2 * i] = v & 255;
        rec[2 * i + 1] = (v >> 8) & 255;
    }
    std::ofstream(lumppath("veh"), std::ios::binary).write(reinterpret_cast<const char*>(rec.data()), bytes);
}

static int runframes(int n)
{
    int r = 0;
    for (int i = 0; i < n; ++i) {
        int v = vehiclestep(floordiv20(trailx[0]), floordiv20(traily[0]), false, false);
        if (v) r = v;
        partystep();
        npcstep();
    }
    return r;
}

struct Boat : ::testing::Test {
    void SetUp() override
    {
        makeworld(6, 6);
        placeparty(2, 2, 1);
        placenpc(0, 0, 3, 2);
        npcdefs[0][14] = 1;
    }
};

TEST_F(Boat, MountRideAndDismountOnTheGround)
{
    writevehicle({{8, 3}, {12, 0}, {14, 20}, {15, 4}});
    usenpc(0);
    ASSERT_TRUE(riding());
    EXPECT_EQ(vehiclestate[vehword::npc], 0);
    EXPECT_TRUE(readtag(20));
    EXPECT_EQ(vehiclestate[vehword::savedspeed], 4);
    int r = runframes(8);
    EXPECT_EQ(trailx[0], 60);          // walked onto the boat
    EXPECT_EQ(walkspeed[0], 10);       // speed 3 is 10
    EXPECT_EQ(r, 5);                   // text box 4 on mounting
    EXPECT_EQ(vehiclestate[vehword::transition], 0);
    startleaderstep(1);
    runframes(2);
    EXPECT_EQ(trailx[0], 80);
    EXPECT_EQ(npcs[0].x, 80);          // the boat moves with the party
    ctrl[4] = 3;
    runframes(1);
    ctrl[4] = 0;
    runframes(1);
    EXPECT_FALSE(riding());
    EXPECT_FALSE(readtag(20));
    EXPECT_EQ(walkspeed[0], 4);
    EXPECT_GE(walk.encountercountdown, 40);
}

TEST_F(Boat, MountingRuleAndBlockingRule)
{
    writevehicle({{8, 4}, {18, 1}, {19, 2}});
    usenpc(0);
    EXPECT_FALSE(riding());            // the leader's tile lacks bit B
    setpass(2, 2, 32);
    usenpc(0);
    ASSERT_TRUE(riding());
    runframes(6);
    setpass(4, 2, 16);                 // bit A ahead blocks while riding
    startleaderstep(1);
    runframes(1);
    EXPECT_EQ(stepx[0], 0);
    EXPECT_EQ(trailx[0], 60);
}

TEST_F(Boat, DismountRefusedOntoABadTile)
{
    writevehicle({{8, 4}, {12, 0}, {20, 5}});
    usenpc(0);
    runframes(6);
    setpass(3, 2, 16);                 // rule 5 (A clear) fails here
    ctrl[4] = 3;
    runframes(1);
    EXPECT_TRUE(riding());
}

TEST_F(Boat, FlyingRisesAndDescends)
{
    writevehicle({{8, 4}, {13, 0}, {21, 10}});
    usenpc(0);
    for (int i = 0; i < 10 && (vehiclestate[vehword::transition] & vehbit::walkon); ++i) runframes(1);
    std::vector<int> zs{trailz[0]};    // the rise begins in the frame the party boards
    for (int i = 0; i < 6 && (vehiclestate[vehword::transition] & vehbit::rise); ++i) {
        runframes(1);
        zs.push_back(trailz[0]);
    }
    EXPECT_EQ(zs, (std::vector<int>{4, 7, 9, 10}));
    ctrl[5] = 3;                       // the menu key lands
    runframes(1);
    ctrl[5] = 0;
    runframes(20);
    EXPECT_FALSE(riding());
    EXPECT_EQ(trailz[0], 0);
}

TEST_F(Boat, DismountStepsAheadWithOptionBit6)
{
    writevehicle({{8, 4}, {9, 64}, {12, 0}});
    usenpc(0);
    runframes(6);
    ctrl[4] = 3;
    runframes(1);
    ctrl[4] = 0;
    runframes(12);
    EXPECT_FALSE(riding());
    EXPECT_EQ(trailx[0], 80);          // one tile ahead of where the boat stopped
}

TEST_F(Boat, UseKeyScriptAndMenuResults)
{
    writevehicle({{8, 4}, {12, 7}, {13, -1}});
    usenpc(0);
    runframes(6);
    ctrl[4] = 3;
    EXPECT_EQ(vehiclestep(3, 2, false, false), -7);
    ctrl[4] = 0;
    ctrl[5] = 3;
    EXPECT_EQ(vehiclestep(3, 2, false, false), 1);
    EXPECT_EQ(vehiclestep(3, 2, false, true), 0);   // not while a box shows
}

TEST_F(Boat, MissingOrShortRecordsReadAsZero)
{
    writevehicle({{8, 4}, {21, 10}}, 20);
    std::array<int32_t, 40> w;
    loadvehiclerecord(0, w);
    EXPECT_EQ(w[8], 4);
    EXPECT_EQ(w[21], 0);
    loadvehiclerecord(9, w);
    EXPECT_EQ(w[8], 0);
}

TEST_F(Boat, ForceDismountEndsAtOnce)
{
    writevehicle({{8, 4}, {14, 30}});
    usenpc(0);
    runframes(6);
    forcedismount();
    EXPECT_FALSE(riding());
    EXPECT_FALSE(readtag(30));
    EXPECT_EQ(trailx[7], trailx[0]);
}

// A boat used while it is between tiles: walking away from the tile in front
// of the leader (pulled back by the use key) or coming into it. It must
// finish its step so that the party can board, ride and land.
TEST_F(Boat, MountedWhileBetweenTilesFinishesItsStep)
{
    struct Case { int32_t x, stepx; } cases[] = {{70, -10}, {50, -10}};
    for (auto [x, step] : cases) {
        SCOPED_TRACE(x);
        SetUp();
        writevehicle({{8, 4}, {12, 0}});
        npcdefs[0][2] = 2;             // a pacing boat, under way to the right
        npcs[0].x = x;
        npcs[0].stepx = step;
        usenpc(0);
        ASSERT_TRUE(riding());
        runframes(12);
        EXPECT_EQ(vehiclestate[6], 0) << "still boarding";
        EXPECT_EQ(npcs[0].x, 60);
        EXPECT_EQ(trailx[0], 60);
        startleaderstep(1);
        runframes(5);
        EXPECT_EQ(trailx[0], 80);      // rides on
        ctrl[4] = 3;
        runframes(1);
        ctrl[4] = 0;
        runframes(2);
        EXPECT_FALSE(riding());
    }
}

TEST(TileRule, Table)
{
    struct Case { int rule, pass; bool deflt, want; } cases[] = {
        {1, 16, false, true}, {1, 32, false, false}, {2, 32, false, true}, {3, 16, false, false},
        {3, 48, false, true}, {4, 32, false, true}, {5, 32, false, true}, {6, 32, false, false},
        {7, 0, false, true}, {7, 16, false, false}, {8, 0, false, true}, {0, 0, true, true}, {9, 48, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(tilerule(c.rule, c.pass, c.deflt), c.want) << c.rule << " " << c.pass;
}
