// Helpers for the battle tests: a source of random numbers chosen by the
// test, and a game directory whose records come from the kit's JSON writers.
#pragma once

#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "state/gamestate.h"
#include "world/herojoin.h"
#include "state/random.h"
#include "state/session.h"
#include "data/gendata.h"

#include "battlejson.h"
#include "gamefixture.h"
#include "herorecord.h"
#include "item.h"
#include "recordwriter.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

// While alive, every random number is the next of the given values, then
// `rest` for ever after.
struct ForcedRandom {
    std::deque<double> values;
    double rest;
    int drawn = 0;
    explicit ForcedRandom(std::initializer_list<double> v = {}, double rest_ = 0.0) : values(v), rest(rest_)
    {
        setrandomsource([this] {
            ++drawn;
            if (values.empty()) return rest;
            double r = values.front();
            values.pop_front();
            return r;
        });
    }
    ForcedRandom(const ForcedRandom&) = delete;
    ForcedRandom& operator=(const ForcedRandom&) = delete;
    ~ForcedRandom() { setrandomsource({}); }
};

// An attack record built in place: words by number, bits by number.
inline Attack makeattack(std::initializer_list<std::pair<int, int32_t>> words, std::initializer_list<int> bits = {},
                         int id = 0)
{
    Attack a;
    a.id = id;
    a.w.assign(101, 0);
    a.w[atkword::hits] = 1;
    for (auto [k, v] : words) a.w[static_cast<size_t>(k)] = v;
    for (int b : bits) {
        const int at = b < 64 ? atkword::bits + b / 16 : atkword::bits2 + (b - 64) / 16;
        a.w[static_cast<size_t>(at)] |= 1 << (b % 16);
    }
    return a;
}

// A bare fighter: visible, with the given HP and every other stat 0.
inline void putfighter(Battle& b, int f, int32_t hp, int32_t maxhp = -1)
{
    b.sprite[static_cast<size_t>(f)].v = 1;
    b.sprite[static_cast<size_t>(f)].width = b.sprite[static_cast<size_t>(f)].height = 34;
    b.stats.cur(f, bstat::hp) = hp;
    b.stats.max(f, bstat::hp) = maxhp < 0 ? hp : maxhp;
    for (int k = 12; k < 18; ++k) b.stats.cur(f, k) = b.stats.max(f, k) = 1000;
    if (isenemysprite(f)) b.formation[static_cast<size_t>(4 * (f - firstenemy))] = 1;
}
inline void setfighterbit(Battle& b, int f, int bit) { b.bits[static_cast<size_t>(f)][static_cast<size_t>(bit / 16)] |= 1 << (bit % 16); }

// A game's working directory with records written from kit JSON:
//   heroes(...), items(...), enemies(...), attacks(...), formations(...),
// then ready() copies the working records and puts the heroes in the party.
struct BattleGame : ::testing::Test {
    TempDir dir{true};
    nlohmann::json heroesdoc = {{"heroes", nlohmann::json::array()}};
    nlohmann::json itemsdoc = {{"items", nlohmann::json::array()}};
    nlohmann::json enemiesdoc = {{"enemies", nlohmann::json::array()}};
    nlohmann::json attacksdoc = {{"attacks", nlohmann::json::array()}};
    nlohmann::json formationsdoc = {{"formations", nlohmann::json::array()}};
    Battle b;

    void SetUp() override
    {
        allocatestate();
        gen.resize(199);
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir.path / "test").string();
    }
    void TearDown() override { activebattle = nullptr; }
    void write()
    {
        writefilebytes(dir / "test.dt0", makeherolump(heroesdoc, "heroes.json"));
        writefilebytes(dir / "test.itm", encodeitems(itemsdoc));
        const std::string items = itemsdoc.dump();   // for item names in the other records
        writefilebytes(dir / "items.json", Bytes(items.begin(), items.end()));
        writefilebytes(dir / "test.dt1", encodeenemies(enemiesdoc, dir.path));
        auto [dt6, ext] = encodeattacks(attacksdoc, dir.path, 120);
        writefilebytes(dir / "test.dt6", dt6);
        writefilebytes(dir / "attack.bin", ext);
        writefilebytes(dir / "binsize.bin", binsizelump({120, 84, 32, 34}));
        auto [forl, efs] = encodeformations(formationsdoc);
        writefilebytes(dir / "test.for", forl);
        copyworkingrecords();
    }
    // Writes the records and puts heroes 0.. n-1 in party slots 0.. n-1.
    void ready(int heroes)
    {
        write();
        for (int h = 0; h < heroes; ++h) addhero(h + 1, h);
    }
};
