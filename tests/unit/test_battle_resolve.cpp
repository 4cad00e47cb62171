// One hit worked by hand: the damage formula by damage style and defence
// source, weakness, strength and absorption in their order, the cap, the
// percentage styles, the hit test and what a hit leaves behind.
#include "util/arith.h"
#include "world/levels.h"
#include "unit/battletesting.h"

#include <climits>
#include <cmath>
#include <random>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Builds small battles by hand, applies single hits with resolvehit and compares HP, harm text and
// the records of who hit whom with worked numbers. A ResolveCase is one row of the main table: its
// words and bits become an attack through makeattack, its target bits go to fighter 4. Chance is
// controlled in two ways: a ForcedRandom object supplies chosen numbers while it lives, and
// seedrandom restarts the real generator so that two runs can be compared. The other tests cover
// what a hit relies on, such as random ranges, the text's place and digits, and the generator
// itself.
struct ResolveCase {
    const char* what;
    // An initializer_list does not own its elements. They live as long as the array of cases whose
    // braces hold them, so a row must not be copied out to outlive that array.
    std::initializer_list<std::pair<int, int32_t>> words;
    std::initializer_list<int> bits;        // attack bits
    std::initializer_list<int> targetbits;  // fighter bits of the target
    int32_t cap;                            // gen word 63
    int32_t hp, maxhp;                      // the target's HP before
    // What resolvehit must return. It tells whether the hit was made, not whether HP changed: the
    // show only row is true with HP untouched.
    bool hit;
    int32_t wanthp;
    // The harm text left on the target; empty means that no number is shown.
    const char* text;
};

// Turns off the random variation, so that a worked case has one answer. Without it, 40 could come
// out anywhere from 32 to 47.
constexpr int nv = atkbit::novariation;

// Target bits come in groups of eight: weak from 0, strong from 8, absorbed from 16 and enemy
// types from 24. The amount is rounded after each factor, and elements and types are taken
// together in order of their number. That is why the two mixed rows differ: 45 cut to 5 and then
// raised by 1.8 is 9, while 45 raised to 81 and then cut is 10. A percentage row adds its extra
// damage to 100, so -50 means half: half of 80 is 40, which is +10 from 30 HP.
TEST(BattleResolve, HandWorkedHits)
{
    // Attacker 0: Attack 50, Magic 30; target 4: Defence 20, Will 10. Aim and
    // Dodge 0, so the hit test always passes.
    const ResolveCase cases[] = {
        {"normal: 50 - 20 / 2", {}, {nv}, {}, 0, 100, 100, true, 60, "40"},
        {"weak style: 50 * .8 - 20 * .1", {{atkword::damagestyle, 1}}, {nv}, {}, 0, 100, 100, true, 62, "38"},
        {"strong style: 65 - 20", {{atkword::damagestyle, 2}}, {nv}, {}, 0, 100, 100, true, 55, "45"},
        {"ignores defence", {{atkword::damagestyle, 3}}, {nv}, {}, 0, 100, 100, true, 50, "50"},
        {"magic against will: 30 - 5", {{atkword::basestat, 1}}, {nv}, {}, 0, 100, 100, true, 75, "25"},
        {"defence from stat 7 (will)", {{atkword::basedefence, 8}}, {nv}, {}, 0, 100, 100, true, 55, "45"},
        {"weak then strong: 40, 80, 10", {}, {nv, atkbit::element0 + 2}, {2, 8 + 2}, 0, 100, 100, true, 90, "10"},
        {"type bonus: 40 * 1.8", {}, {nv, atkbit::typebonus0 + 1}, {24 + 1}, 0, 100, 100, true, 28, "72"},
        {"fails on a strong target", {}, {nv, atkbit::failstrong0 + 3}, {8 + 3}, 0, 100, 100, false, 100, "fail"},
        {"fails on an enemy type", {}, {nv, atkbit::failtype0 + 4}, {24 + 4}, 0, 100, 100, false, 100, "fail"},
        {"fails on a later strong element after a weakness", {}, {nv, atkbit::element0 + 1, atkbit::failstrong0 + 3}, {1, 8 + 3}, 0, 100, 100, false, 100, "fail"},
        {"strong (element 1) before type bonus (type 2): 45, 5, 9", {{atkword::damagestyle, 2}}, {nv, atkbit::element0 + 1, atkbit::typebonus0 + 2}, {8 + 1, 24 + 2}, 0, 100, 100, true, 91, "9"},
        {"type bonus (type 1) before strong (element 2): 45, 81, 10", {{atkword::damagestyle, 2}}, {nv, atkbit::element0 + 2, atkbit::typebonus0 + 1}, {8 + 2, 24 + 1}, 0, 100, 100, true, 90, "10"},
        {"extra damage 50%", {{atkword::extradamage, 50}}, {nv}, {}, 0, 100, 100, true, 40, "60"},
        {"the cap", {}, {nv}, {}, 25, 100, 100, true, 75, "25"},
        {"cure heals up to the maximum", {}, {nv, atkbit::cure}, {}, 0, 70, 100, true, 100, "+40"},
        {"cure past the maximum", {}, {nv, atkbit::cure, atkbit::overmax}, {}, 0, 70, 100, true, 110, "+40"},
        {"cure on a target harmed by cures", {}, {nv, atkbit::cure}, {54}, 0, 100, 100, true, 60, "40"},
        {"absorbed element heals, last of the signs", {}, {nv, atkbit::element0}, {54, 16}, 0, 50, 100, true, 90, "+40"},
        {"show only", {}, {nv, atkbit::showonly}, {}, 0, 100, 100, true, 100, "40"},
        {"no number shown", {}, {nv, atkbit::nonumber}, {}, 0, 100, 100, true, 60, ""},
        {"HP never below 0", {{atkword::damagestyle, 3}}, {nv}, {}, 0, 30, 100, true, 0, "50"},
        {"percent of maximum: -50% of 80 from 30", {{atkword::damagestyle, 5}, {atkword::extradamage, -50}}, {nv}, {}, 0, 30, 80, true, 40, "+10"},
        {"percent of maximum, relative", {{atkword::damagestyle, 5}, {atkword::extradamage, -50}}, {nv, atkbit::percentrelative}, {}, 0, 60, 80, true, 20, "40"},
        {"percent of current: +50%", {{atkword::damagestyle, 6}, {atkword::extradamage, 50}}, {nv, atkbit::overmax}, {}, 0, 40, 80, true, 60, "+20"},
        {"no damage style changes nothing", {{atkword::damagestyle, 4}}, {nv}, {}, 0, 100, 100, true, 100, ""},
    };
    ForcedRandom r;
    for (const ResolveCase& c : cases) {
        allocatestate();
        gen.resize(199);
        // A cap of 0 means no cap, as the rows with a 0 here and 72 or 50 damage show.
        gen[63] = c.cap;
        // A new battle for each row, so that no HP, bits or harm text carry over from the row
        // before.
        Battle b;
        putfighter(b, 0, 500);
        putfighter(b, 4, c.hp, c.maxhp);
        b.stats.cur(0, bstat::attack) = 50;
        b.stats.cur(0, bstat::magic) = 30;
        b.stats.cur(4, bstat::defence) = 20;
        b.stats.cur(4, bstat::will) = 10;
        // A defence source is stored one up, with 0 for the default, so the row with 8 reads stat
        // 7.
        b.stats.cur(4, 7) = 10;
        for (int bit : c.targetbits) setfighterbit(b, 4, bit);
        b.attack = makeattack(c.words, c.bits);
        b.targets[0][0] = 4;
        EXPECT_EQ(resolvehit(b, 0, 4), c.hit) << c.what;
        EXPECT_EQ(b.stats.cur(4, bstat::hp), c.wanthp) << c.what;
        EXPECT_EQ(b.harm[4].text, c.text) << c.what;
    }
}

TEST(BattleResolve, RoundsHalvesToEvenAndKeepsAtLeastOne)
{
    ForcedRandom r;
    // The rounded damage of 0 is raised to 1 and leaves 99, unless zero is allowed. The second run
    // also proves the rounding: if 0.5 went up to 1, it would leave 99 as well.
    for (auto [allowzero, want] : {std::pair{false, 99}, std::pair{true, 100}}) {
        Battle b;
        putfighter(b, 0, 10);
        putfighter(b, 4, 100);
        b.stats.cur(0, bstat::attack) = 1;   // 1 - 1 / 2 = 0.5, which rounds to 0
        b.stats.cur(4, bstat::defence) = 1;
        b.attack = allowzero ? makeattack({}, {nv, atkbit::allowzero}) : makeattack({}, {nv});
        resolvehit(b, 0, 4);
        EXPECT_EQ(b.stats.cur(4, bstat::hp), want) << "allow zero " << allowzero;
    }
}

TEST(BattleResolve, VariationDividedDamageAndMpAim)
{
    Battle b;
    putfighter(b, 0, 10);
    putfighter(b, 4, 100);
    putfighter(b, 5, 100);
    b.stats.cur(5, bstat::defence) = 20;
    b.stats.cur(4, bstat::mp) = b.stats.max(4, bstat::mp) = 50;
    b.stats.cur(0, bstat::attack) = 50;
    b.stats.cur(4, bstat::defence) = 20;
    b.targets[0][0] = 4;
    // The divisor comes from the attacker's target list, so this second entry is needed although
    // only fighter 4 is hit.
    b.targets[0][1] = 5;
    // Split over two targets, aimed at MP: 40 / 2.
    b.attack = makeattack({}, {nv, atkbit::dividetargets, atkbit::aimatmp});
    {
        // The inner block ends the forced numbers before the next hit sets up its own.
        ForcedRandom r;
        resolvehit(b, 0, 4);
    }
    EXPECT_EQ(b.stats.cur(4, bstat::hp), 100);
    EXPECT_EQ(b.stats.cur(4, bstat::mp), 30);
    // Variation of 20%: 40 gives 32 .. 47; the last draw before 1 gives 47.
    b.attack = makeattack({});
    {
        // The first two numbers go to aim and dodge, the third to the variation. 20% of 40 is 8,
        // so the result is floor(0.9999 * 16) + 40 - 8 = 47.
        ForcedRandom r({0, 0, 0.9999});
        resolvehit(b, 0, 5);
    }
    EXPECT_EQ(b.stats.cur(5, bstat::hp), 100 - 47);
}

TEST(BattleResolve, MissLeavesEverythingButTheText)
{
    Battle b;
    putfighter(b, 0, 10);
    putfighter(b, 4, 100);
    b.stats.cur(0, bstat::attack) = 50;
    b.stats.cur(0, bstat::aim) = 10;
    b.stats.cur(4, bstat::dodge) = 100;
    b.attack = makeattack({}, {nv});
    // Aim: 10 within 75% gives 2 at r = 0; dodge 100 * .25 = 25 gives 6 at r = 0.
    ForcedRandom r({0, 0});
    // The half width for aim is round(7.5) = 8, giving 10 - 8 = 2; for dodge it is round(18.75) =
    // 19, giving 25 - 19 = 6. An aim of 2 against a dodge of 6 misses.
    EXPECT_FALSE(resolvehit(b, 0, 4));
    EXPECT_EQ(b.harm[4].text, "miss");
    EXPECT_EQ(b.stats.cur(4, bstat::hp), 100);
    // -1 means that there is nobody to take revenge on. A miss does not set it, but the target is
    // still remembered as one the attacker aimed at.
    EXPECT_EQ(b.revenge[4], -1);
    EXPECT_TRUE(b.previousTargets.get(0, 4));
}

TEST(BattleResolve, HurtByAndRevengeOnlyOnARealLoss)
{
    ForcedRandom r;
    Battle b;
    putfighter(b, 0, 10);
    // Starting at half HP leaves the cure room to work: it fills the target to 100, and the
    // absorbing hit then takes a full 50.
    putfighter(b, 4, 50, 100);
    b.stats.cur(0, bstat::attack) = 50;
    b.attack = makeattack({}, {nv, atkbit::cure});
    resolvehit(b, 0, 4);
    EXPECT_EQ(b.revenge[4], -1);
    EXPECT_FALSE(b.hurtBy.get(4, 0));
    b.attack = makeattack({}, {nv, atkbit::absorb});
    resolvehit(b, 0, 4);
    EXPECT_EQ(b.revenge[4], 0);
    EXPECT_TRUE(b.hurtBy.get(4, 0));
    EXPECT_EQ(b.lastDamageTaken[4], 50);
    EXPECT_EQ(b.lastDamageDealt[0], 50);
    EXPECT_EQ(b.stats.cur(0, bstat::hp), 10) << "absorbing keeps the attacker at its maximum";
    // The text shows the 50 absorbed, although the attacker was already at its maximum of 10 and
    // gained nothing.
    EXPECT_EQ(b.harm[0].text, "+50");
}

TEST(BattleResolve, StatusFailuresAndBadStatNumbers)
{
    ForcedRandom r;
    Battle b;
    putfighter(b, 0, 10);
    putfighter(b, 4, 100);
    b.stats.cur(0, bstat::attack) = 50;
    // A stun value of 995 counts as stunned, which failstunned turns into a failed hit.
    b.stats.cur(4, bstat::stun) = 995;
    b.attack = makeattack({}, {nv, atkbit::failstunned});
    EXPECT_FALSE(resolvehit(b, 0, 4));
    EXPECT_EQ(b.harm[4].text, "fail");
    // A target stat that does not exist refuses the whole hit, because there is nothing to change.
    // A bad defence source, tried next, only falls back to the default.
    b.attack = makeattack({{atkword::targetstat, 18}}, {nv});
    EXPECT_FALSE(resolvehit(b, 0, 4));
    b.attack = makeattack({{atkword::basedefence, 40}}, {nv});
    EXPECT_TRUE(resolvehit(b, 0, 4)) << "an unknown defence stat keeps the default";
    // One hit of 50 against a defence of 0. The total also proves that the two refused hits before
    // it took no HP.
    EXPECT_EQ(b.stats.cur(4, bstat::hp), 50);
}

TEST(BattleResolve, RandomRangeAtExactHalves)
{
    // The result is floor(r * 2c) + a - c, where c is p percent of a with halves rounded to even.
    // For 10 and 20% the top is floor(3.9996) + 8 = 11, so a + c itself is not reached. For -10
    // and 25%, c is negative and the floor pulls the other way: floor(-3.9996) - 8 = -12, so there
    // the far end is reached.
    struct { int32_t a, p; double r; int32_t want; } cases[] = {
        {0, 75, 0.9999, 0},
        {10, 20, 0.0, 8}, {10, 20, 0.9999, 11},    // c = 2: 8 .. 11
        {10, 25, 0.0, 8}, {10, 25, 0.9999, 11},    // c = round(2.5) = 2
        {10, 35, 0.0, 6}, {10, 35, 0.9999, 13},    // c = round(3.5) = 4
        {-10, 25, 0.0, -8}, {-10, 25, 0.9999, -12}, // c = round(-2.5) = -2: -12 .. -8
    };
    for (auto& c : cases) {
        ForcedRandom r({c.r});
        EXPECT_EQ(randomrange(c.a, c.p), c.want) << c.a << " " << c.p << " " << c.r;
    }
}

// The range against its formula done the plain way, in doubles, for widths
// on both sides of every half, large products and saturation.
TEST(BattleResolve, RandomRangeMatchesItsFormula)
{
    auto formula = [](int32_t a, int32_t p, double r) {
        // The cast comes before the product, which in 32 bits would overflow for pairs such as
        // 123456789 and 65536.
        const double c = roundhalfeven(static_cast<double>(a) * p / 100.0);
        const double v = std::floor(r * 2 * c) + a - c;
        // The limits are tested before the cast, since converting a double outside the range of
        // int32_t is undefined. INT32_MAX at 100% with r near 1 comes to about 4.29 billion and is
        // held at INT32_MAX.
        return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
    };
    std::vector<int32_t> as = {0, 1, -1, 2, -2, 3, 7, -7, 10, -10, 50, -50, 99, 150, -150, 250, -250, 1001, -999,
                               32767, -32768, 65535, 1 << 20, -(1 << 20), 123456789, INT32_MAX, INT32_MIN, INT32_MAX - 1};
    // 7 shares no factor with 100, so the products with the percentages land on many different
    // remainders, below, at and above a half.
    for (int32_t k = -300; k <= 300; k += 7) as.push_back(k);
    const int32_t ps[] = {0, 1, -1, 20, 25, 27, 50, 60, 75, 99, 100, 101, 150, -75, 1000, 65536, INT32_MAX, INT32_MIN};
    const double rs[] = {0.0, 0.25, 0.5, 0.7321, 0.9999999};
    for (double r : rs) {
        // With no listed numbers, each draw in the loops below gives r, the same number the
        // formula is handed.
        ForcedRandom f({}, r);
        for (int32_t a : as)
            for (int32_t p : ps) ASSERT_EQ(randomrange(a, p), formula(a, p, r)) << a << " " << p << " " << r;
    }
}

// A range made once draws as randomrange(a, p) would, draw after draw.
TEST(BattleResolve, RandomRangeMadeOnceDrawsTheSame)
{
    const int32_t as[] = {0, 1, -1, 7, -7, 40, 99, -150, 1001, 123456789, INT32_MAX, INT32_MIN};
    const int32_t ps[] = {0, 20, 25, 75, 100, -75, INT32_MAX};
    for (int32_t a : as)
        for (int32_t p : ps) {
            const RandomRange range(a, p);
            seedrandom(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(p));
            std::vector<int32_t> want;
            for (int k = 0; k < 5; ++k) want.push_back(randomrange(a, p));
            // Seeding again takes the generator back to where the five randomrange calls began.
            // Without it, range() would be compared on draws 6 to 10.
            seedrandom(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(p));
            for (int k = 0; k < 5; ++k) ASSERT_EQ(range(), want[static_cast<size_t>(k)]) << a << " " << p << " " << k;
        }
}

// One of n things: floor(r * n) for every sign of n, the ends of the reals
// and of the integers.
TEST(BattleResolve, RandomWholeIsTheFloorOfTheScaledReal)
{
    // The last value is the largest double below 1. Times INT32_MAX it must still give 2147483646,
    // one less than n.
    const double rs[] = {0.0, 1e-12, 0.25, 0.5, 0.7321, 0.9999999, 0x1.fffffffffffffp-1};
    // Negative n shows the difference between a floor and a plain cast: 0.25 * -3 is -0.75, whose
    // floor is -1, while a cast would give 0.
    const int ns[] = {0, 1, 2, 3, 7, 100, 999, 2000, INT32_MAX, -1, -2, -3, -100, INT32_MIN + 1};
    for (double r : rs) {
        ForcedRandom f({}, r);
        for (int n : ns) ASSERT_EQ(randomwhole(n), static_cast<int>(std::floor(r * n))) << r << " " << n;
    }
}

// The harm text floats at the fighter's centre, a half going to the even side.
TEST(BattleResolve, HarmTextSitsAtTheCentre)
{
    // The rounding applies to position plus half size, not to the half size alone: 11 + 16.5 =
    // 27.5 goes to 28, where rounding 16.5 first would give 27. Sums past the ends of the integers
    // stay at the end.
    struct { int32_t at, size, want; } cases[] = {
        {10, 34, 27}, {10, 33, 26}, {11, 33, 28}, {-5, 3, -4}, {-4, 3, -2}, {0, -1, 0}, {0, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, -1, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN},
    };
    Battle b;
    for (auto& c : cases) {
        b.sprite[3].x = c.at;
        b.sprite[3].width = c.size;
        b.sprite[3].y = c.at;
        b.sprite[3].height = c.size;
        harmat(b, 3, "9");
        EXPECT_EQ(b.harm[3].x, c.want) << c.at << " " << c.size;
        EXPECT_EQ(b.harm[3].y, c.want) << c.at << " " << c.size;
        EXPECT_EQ(b.harm[3].text, "9");
    }
}

// A hit's number as the harm text shows it: the short ones are written by
// hand, the rest by the library; both read as the plain decimal.
TEST(BattleResolve, HarmNumbersAreThePlainDecimal)
{
    // The values sit where the number of digits changes, and the last one needs more than 32 bits.
    const int64_t ms[] = {0, 1, 9, 10, 11, 42, 99, 100, 101, 110, 999, 1000, 1001, 65535, 2147483647, 4294967296};
    // The same text object is used throughout, so a number has to replace all of the one before.
    // "+0" is followed by the shorter "1", where a leftover character would show.
    ShortText text;
    for (int64_t m : ms)
        for (bool plus : {false, true}) {
            setharmnumber(text, plus, m);
            EXPECT_EQ(text, (plus ? "+" : "") + std::to_string(m)) << m;
        }
}

// The hit rule for a plain plan leaves out the tests of what such a plan
// cannot have: every hit it makes must be the one the whole rule makes, in
// the same battle with the same numbers drawn.
TEST(BattleResolve, PlainPlansHitAsTheWholeRule)
{
    allocatestate();
    gen.resize(199);
    const Attack attacks[] = {
        makeattack({}),
        makeattack({{atkword::damagestyle, 1}, {atkword::aimstyle, 1}}),
        makeattack({{atkword::damagestyle, 2}, {atkword::aimstyle, 2}, {atkword::basestat, 1}}),
        makeattack({{atkword::damagestyle, 3}, {atkword::aimstyle, 4}, {atkword::basestat, 9}, {atkword::basedefence, 8}}),
        makeattack({{atkword::aimstyle, 3}, {atkword::targetstat, bstat::mp}}, {atkbit::element0 + 2, atkbit::element0 + 5}),
        makeattack({}, {atkbit::element0 + 1, atkbit::typebonus0 + 3, atkbit::failstrong0 + 6, atkbit::failtype0 + 4}),
        makeattack({{atkword::basestat, 25}}, {atkbit::steal, atkbit::partyflees, atkbit::exacthits}),
    };
    // Builds the same battle on each call. The stats grow at different rates from fighter to
    // fighter, so mixing up two stats, or attacker and target, changes the numbers.
    auto fight = [] {
        Battle b;
        for (int f : {0, 1, 4, 5, 6}) {
            putfighter(b, f, 200 + 37 * f, 400);
            b.sprite[static_cast<size_t>(f)].x = 9 * f - 20;
            b.sprite[static_cast<size_t>(f)].y = 5 * f + 1;
            b.stats.cur(f, bstat::mp) = b.stats.max(f, bstat::mp) = 60;
            b.stats.cur(f, bstat::attack) = 30 + 11 * f;
            b.stats.cur(f, bstat::aim) = 15 + 3 * f;
            b.stats.cur(f, bstat::defence) = 7 * f;
            b.stats.cur(f, bstat::dodge) = f == 5 ? 40 : 4 * f + 1;
            b.stats.cur(f, bstat::magic) = 25 + f;
            b.stats.cur(f, bstat::will) = 3 * f + 2;
            b.stats.cur(f, bstat::speed) = 13 * f;
        }
        // Weak to element 2, strong to 5, absorbing 1, of type 3 and 4.
        for (int bit : {2, 8 + 5, 16 + 1, 24 + 3}) setfighterbit(b, 4, bit);
        // Fighter 5 is strong to element 2, to which fighter 4 is weak, and its type 4 is the one
        // the attack with failtype0 + 4 fails on.
        for (int bit : {8 + 2, 24 + 4}) setfighterbit(b, 5, bit);
        setfighterbit(b, 1, fbit::harmedbycures);
        return b;
    };
    // Heroes hit enemies, enemies hit heroes and one enemy hits another. Some pairs come back, so
    // later hits meet HP and records that earlier ones have changed.
    const int pairs[][2] = {{0, 4}, {0, 5}, {1, 6}, {4, 0}, {5, 1}, {6, 4}, {0, 4}, {4, 0}, {1, 5}};
    for (size_t k = 0; k < std::size(attacks); ++k) {
        const HitPlan plain(attacks[k]);
        // If the plan were not plain, both battles would run the whole rule and the comparison
        // would prove nothing.
        ASSERT_TRUE(plain.plain) << "attack " << k;
        HitPlan whole = plain;
        // Only the flag differs between the two plans; clearing it sends the same attack through
        // the whole rule.
        whole.plain = false;
        Battle one = fight(), two = fight();
        one.attack = two.attack = attacks[k];
        // Attack 3 ignores defence, and only it is run with a cap, so that both rules are compared
        // with a cap and without one.
        gen[genword::damagecap] = k == 3 ? 25 : 0;
        for (size_t n = 0; n < 3 * std::size(pairs); ++n) {
            const auto [a, t] = pairs[n % std::size(pairs)];
            // Both battles get the same seed before each hit, so an extra or missing draw inside
            // one rule shows as a different result. n stays below 27, so 100 * k + n does not
            // repeat a seed.
            seedrandom(static_cast<uint32_t>(100 * k + n));
            const bool hitone = resolvehit(one, a, t, plain);
            seedrandom(static_cast<uint32_t>(100 * k + n));
            const bool hittwo = resolvehit(two, a, t, whole);
            ASSERT_EQ(hitone, hittwo) << "attack " << k << " hit " << n;
            // The battles are compared after each hit and not just at the end, so a failure names
            // the first hit where the rules part.
            ASSERT_EQ(one.stats.stat, two.stats.stat) << "attack " << k << " hit " << n;
            for (int f = 0; f < fighters; ++f) {
                const HarmText &h1 = one.harm[static_cast<size_t>(f)], &h2 = two.harm[static_cast<size_t>(f)];
                ASSERT_EQ(h1.text, h2.text) << "attack " << k << " hit " << n << " fighter " << f;
                ASSERT_EQ(std::tie(h1.timer, h1.colour, h1.x, h1.y), std::tie(h2.timer, h2.colour, h2.x, h2.y));
            }
            ASSERT_EQ(one.hurtBy.row, two.hurtBy.row);
            ASSERT_EQ(one.previousTargets.row, two.previousTargets.row);
            ASSERT_EQ(one.revenge, two.revenge);
            ASSERT_EQ(one.lastDamageTaken, two.lastDamageTaken);
            ASSERT_EQ(one.lastDamageDealt, two.lastDamageDealt);
        }
    }
    // gen is shared by the tests, so the cap goes back to 0, which means none.
    gen[genword::damagecap] = 0;
}

// Any rare bit, style or source leaves a plan to the whole rule.
TEST(BattleResolve, RareBitsAndStylesAreNotPlain)
{
    using namespace atkbit;
    // Each bit is tried alone on an otherwise plain attack, so one that the plan overlooks cannot
    // hide behind another.
    for (int bit : {cure, dividetargets, absorb, showonly, storetarget, forgettargets, appendname, nonumber, resetfirst,
                    overmax, aimatmp, novariation, allowzero, failpoisoned, failregen, failstunned, failmuted,
                    percentrelative})
        EXPECT_FALSE(HitPlan(makeattack({}, {bit})).plain) << "bit " << bit;
    // Damage styles 0 to 3 pass as plain in the test above; 4 to 6 and the unknown -1 must not.
    // Among the base stats, 1, 9, 17 and 25 are plain, while 2, 4 and 20 are not.
    const std::pair<int, int32_t> words[] = {
        {atkword::damagestyle, 4}, {atkword::damagestyle, 5}, {atkword::damagestyle, 6}, {atkword::damagestyle, -1},
        {atkword::extradamage, 10}, {atkword::basestat, 2}, {atkword::basestat, 4}, {atkword::basestat, 20},
    };
    for (auto w : words) EXPECT_FALSE(HitPlan(makeattack({w})).plain) << w.first << " = " << w.second;
    EXPECT_TRUE(HitPlan(makeattack({{atkword::basestat, 17}}, {atkbit::element0 + 7})).plain);
}

TEST(BattleResolve, FocusCost)
{
    // 25% off 10 is 7.5, which rounds to 8. A negative focus does not raise the cost, and a focus
    // of 100 brings it to 0.
    EXPECT_EQ(focuscost(10, 25), 8);
    EXPECT_EQ(focuscost(10, 0), 10);
    EXPECT_EQ(focuscost(10, -5), 10);
    EXPECT_EQ(focuscost(7, 100), 0);
}

} // namespace

namespace {

// The generator's reals are those of the standard distribution on the same
// seed, so seeded runs keep their numbers.
TEST(BattleResolve, RandomRealMatchesTheStandardDistribution)
{
    seedrandom(2027);
    std::mt19937 reference(2027);
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    // The doubles must be equal to the last bit. The draws depend on each other's order, so the
    // first mismatch ends the test.
    for (int k = 0; k < 100000; ++k) ASSERT_EQ(randomreal(), dist(reference)) << "draw " << k;
}

// The whole generator against std::mt19937 and the standard distributions,
// every kind of draw mixed, over several blocks of the engine's state and
// several seeds (0 and the top of the range included).
TEST(BattleResolve, EveryDrawMatchesTheStandardEngine)
{
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 0xffffffffu}) {
        seedrandom(seed);
        std::mt19937 reference(seed);
        // The kinds share one engine, so a draw that takes one number too many or too few from it
        // shifts those after it. The engine makes its numbers in blocks of 624, and 5000 draws
        // cross several of them.
        for (int k = 0; k < 5000; ++k) {
            // n runs from 1 to 97, and 97 shares no factor with 4, so each kind of draw meets each
            // n. For n = 1, randint has only 0 to choose from.
            const int n = 1 + k % 97;
            switch (k % 4) {
            case 0: ASSERT_EQ(randomreal(), std::uniform_real_distribution<double>(0.0, 1.0)(reference)) << seed << " " << k; break;
            case 1: ASSERT_EQ(randint(n), static_cast<int>(std::uniform_int_distribution<uint32_t>(0, n - 1)(reference))) << seed << " " << k; break;
            case 2: ASSERT_EQ(randbetween(-n, 3 * n), std::uniform_int_distribution<int64_t>(-n, 3 * n)(reference)) << seed << " " << k; break;
            // This range holds 2^32 values, as many as the engine gives in one number. A count of
            // them kept in 32 bits would wrap to 0.
            default: ASSERT_EQ(randbetween(INT32_MIN, INT32_MAX), std::uniform_int_distribution<int64_t>(INT32_MIN, INT32_MAX)(reference)) << seed << " " << k; break;
            }
        }
    }
}

} // namespace
