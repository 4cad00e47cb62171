// One hit of an attack on one target: hit or miss, the damage formula with
// elements, types, absorption, percentages and the cap, and what the hit
// leaves behind (harm texts, hurt-by, revenge, last damage).
#include "battle/battle.h"

#include "world/levels.h"
#include "util/arith.h"
#include "util/clones.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "data/records.h"
#include "util/debuglog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

int32_t clamp16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); }

bool validstat(int k) { return k >= 0 && k < bstat::count; }

std::string attackname(const Attack& atk)
{
    return readwidetext(atk.w.data(), static_cast<int>(atk.w.size()), atkword::name, 10, 1);
}

// Damage is whole at every step; it is kept in a double to need no overflow
// guard until it is written to a stat.
double rnd(double v) { return std::nearbyint(v); }
// roundhalfeven for the whole damage: nothing to round, only the saturation.
int32_t whole(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The attack bits that most attacks leave clear. A plain plan has none of them,
// no extra damage, one of the four plain damage styles and a stat for source.
constexpr int rarebits[] = {atkbit::cure, atkbit::dividetargets, atkbit::absorb, atkbit::showonly,
                            atkbit::storetarget, atkbit::forgettargets, atkbit::appendname, atkbit::nonumber,
                            atkbit::resetfirst, atkbit::overmax, atkbit::aimatmp, atkbit::novariation,
                            atkbit::allowzero, atkbit::failpoisoned, atkbit::failregen, atkbit::failstunned,
                            atkbit::failmuted, atkbit::percentrelative};
constexpr uint64_t rarelow = [] {
    uint64_t m = 0;
    for (int r : rarebits) if (r < 64) m |= uint64_t{1} << r;
    return m;
}();
constexpr uint32_t rarehigh = [] {
    uint32_t m = 0;
    for (int r : rarebits) if (r >= 64) m |= uint32_t{1} << (r - 64);
    return m;
}();
constexpr bool rarebit(int k) { return k < 64 ? (rarelow >> k) & 1 : (rarehigh >> (k - 64)) & 1; }

} // namespace

HitPlan::HitPlan(const Attack& A)
{
    // A record read from the game holds every word a plan reads, and those
    // are read without a test each; a shorter one reads 0 past its end.
    static_assert(atkword::bits2 + 1 > atkword::tagrule2 + 1 && atkword::bits2 + 1 > atkword::basedefence);
    if (A.w.size() > atkword::bits2 + 1) read([w = A.w.data()](int i) { return w[i]; });
    else read(AttackWords(A));
}

// The bits as Attack::bit reads them.
template <typename Words> void HitPlan::read(Words word)
{
    for (int k = 0; k < 4; ++k) low |= static_cast<uint64_t>(word(atkword::bits + k) & 0xffff) << (16 * k);
    high = static_cast<uint32_t>(word(atkword::bits2) & 0xffff) | static_cast<uint32_t>(word(atkword::bits2 + 1) & 0xffff) << 16;
    style = word(atkword::damagestyle);
    aimstyle = word(atkword::aimstyle);
    base = word(atkword::basestat);
    defstat = word(atkword::basedefence);
    targetstat = word(atkword::targetstat);
    extradamage = word(atkword::extradamage);
    when1 = word(atkword::tagrule1 + 1);
    when2 = word(atkword::tagrule2 + 1);

    accstat = bstat::aim;
    dodgestat = bstat::dodge;
    switch (aimstyle) {
    case 1: dodgescale = 0.5; break;
    case 2: dodgescale = 1.0; break;
    case 3: dodgescale = 0.0; break;
    case 4: accstat = bstat::magic; dodgestat = bstat::will; dodgescale = 1.25; break;
    default: break;
    }
    attackstat = bstat::attack;
    defencestat = bstat::defence;
    switch (base) {
    case 1: attackstat = bstat::magic; defencestat = bstat::will; break;
    case 2: case 3: case 4: case 5: case 18: case 19: case 20: attackstat = -1; break;
    default:
        if (base >= 6 && base <= 17) attackstat = base - 6;
        break;
    }
    if (defstat > 0 && validstat(defstat - 1)) defencestat = defstat - 1;
    switch (style) {
    case 1: ma = 0.8; md = 0.1; break;
    case 2: ma = 1.3; md = 1.0; break;
    case 3: ma = 1.0; md = 0.0; break;
    default: break;
    }
    elements = (low >> atkbit::element0) & 0xff;
    typebonus = (low >> atkbit::typebonus0) & 0xff;
    failstrong = (low >> atkbit::failstrong0) & 0xff;
    failtype = (low >> atkbit::failtype0) & 0xff;
    elementsortypes = (elements | typebonus | failstrong | failtype) != 0;
    auto ahit = [](int32_t when) { return when >= 1 && when <= 4; };
    anyrule = ahit(when1) || ahit(when2);
    aroundhit = anyrule || bit(atkbit::eraserewards) || bit(atkbit::partyflees) || bit(atkbit::steal);
    plain = (low & rarelow) == 0 && (high & rarehigh) == 0 && extradamage == 0 && style >= 0 && style <= 3 &&
            attackstat >= 0;
}

namespace {

// An attack whose damage does not start from one of the attacker's stats.
double specialsource(const Battle& b, int a, int t, int base)
{
    const BattleStats& st = b.stats;
    switch (base) {
    case 2: return st.cur(a, bstat::hp);
    case 3: return static_cast<double>(st.max(a, bstat::hp)) - st.cur(a, bstat::hp);
    case 4: return std::floor(randomreal() * 999);
    case 5: return 100;
    case 18: return b.lastDamageDealt[static_cast<size_t>(a)];
    case 19: return b.lastDamageTaken[static_cast<size_t>(a)];
    case 20: return b.lastDamageTaken[static_cast<size_t>(t)];
    default: return st.cur(a, bstat::attack);
    }
}

// A draw from the range kept in m when it was made for key, else from a new
// one made for key (make() gives it).
template <typename Make> [[gnu::always_inline]] inline int32_t drawfrom(HitPlan::RangeMemo& m, int32_t key, Make make)
{
    if (m.key != key) [[unlikely]] {
        m.key = key;
        m.range = make();
    }
    return m.range();
}

} // namespace

int32_t focuscost(int32_t cost, int32_t focus)
{
    if (focus <= 0) return cost;
    return roundhalfeven(cost - std::floor(cost / (100.0 / focus)));
}

namespace {

// The hit rule, built twice: for a plain plan every test of a rare bit or a
// rare style is known to fail while it is compiled, and is left out.
template <bool Plain> [[gnu::always_inline]] inline bool hitrule(Battle& b, int a, int t, const HitPlan& plan)
{
    const Attack& A = b.attack;
    const size_t ti = static_cast<size_t>(t), ai = static_cast<size_t>(a);
    BattleStats& st = b.stats;
    auto bit = [&plan](int k) { return !(Plain && rarebit(k)) && plan.bit(k); };

    b.previousTargets.set(a, t, true);
    if (bit(atkbit::storetarget)) b.previousTargets.set(a + 12, t, true);
    if (bit(atkbit::forgettargets)) b.previousTargets.clear(a + 12);

    const int style = plan.style;
    if (Plain || style != 4) {
        b.harm[ti].text.clear();
        placeharm(b, t);

        // Hit test.
        const int32_t acc = st.cur(a, plan.accstat), dod = st.cur(t, plan.dodgestat);
        const int32_t hit = drawfrom(plan.aimrange, acc, [&] { return RandomRange(acc, 75); });
        const int32_t dodge =
            drawfrom(plan.dodgerange, dod, [&] { return RandomRange(roundhalfeven(dod * plan.dodgescale), 75); });
        if (hit < dodge) {
            b.harm[ti].text = b.captions.miss;
            return false;
        }
        if ((bit(atkbit::failpoisoned) && statusinforce(b, t, bstat::poison)) ||
            (bit(atkbit::failregen) && statusinforce(b, t, bstat::regen)) ||
            (bit(atkbit::failstunned) && st.cur(t, bstat::stun) != st.max(t, bstat::stun)) ||
            (bit(atkbit::failmuted) && st.cur(t, bstat::mute) != st.max(t, bstat::mute))) {
            b.harm[ti].text = b.captions.fail;
            return false;
        }

        // Attack and defence values, and the damage style's factors.
        const double att = Plain || plan.attackstat >= 0 ? st.cur(a, plan.attackstat) : specialsource(b, a, t, plan.base);
        const double def = st.cur(t, plan.defencestat);
        const double ma = plan.ma, md = plan.md;

        int s = plan.targetstat;
        if (!validstat(s)) return false;   // logged when the attack was read
        if (bit(atkbit::resetfirst)) st.cur(t, s) = st.max(t, s);

        double D = rnd(att * ma - def * md);
        // Elements and enemy types, k = 0-7: nothing to do for an attack that
        // names none of them.
        bool absorbs = false;
        if (plan.elementsortypes) {
            const auto& fb = b.bits[ti];
            const uint32_t tb = static_cast<uint32_t>(fb[0] & 0xffff) | static_cast<uint32_t>(fb[1] & 0xffff) << 16;
            const uint32_t elem = plan.elements, bonus = plan.typebonus, failstrong = plan.failstrong,
                           failtype = plan.failtype;
            const uint32_t weak = tb & 0xff, strong = (tb >> 8) & 0xff, absorb = (tb >> 16) & 0xff,
                           type = isenemysprite(t) ? (tb >> 24) & 0xff : 0;
            // A failing element or type fails the hit whatever came before it in
            // the order, and absorbing only needs the element named: only the
            // steps that change the damage are taken one by one, in order.
            if (((failstrong & strong) | (failtype & type)) != 0) {
                b.harm[ti].text = b.captions.failtype;
                return false;
            }
            absorbs = (elem & absorb) != 0;
            for (uint32_t steps = (elem & (weak | strong)) | (bonus & type); steps != 0; steps &= steps - 1) {
                const uint32_t m = steps & (0u - steps);
                if (elem & m) {
                    if (weak & m) D *= 2;
                    if (strong & m) D = rnd(D * 0.12);
                }
                if ((bonus & m) && (type & m)) D = rnd(D * 1.8);
            }
        }
        // D is whole here, so no extra damage leaves it as it is: the division
        // is only done when there is something to add.
        if (const int32_t extra = Plain ? 0 : plan.extradamage) D = rnd(D + D / 100 * extra);
        if (!bit(atkbit::novariation)) {
            const int32_t mid = whole(D);
            D = drawfrom(plan.spreadrange, mid, [&] { return RandomRange(mid, 20); });
        }
        if (bit(atkbit::dividetargets)) D = rnd(D / std::max(targetcount(b, a), 1));
        if (D <= 0) D = bit(atkbit::allowzero) ? 0 : 1;
        if (bit(atkbit::cure)) D = -std::fabs(D);
        if (fighterbit(b, t, fbit::harmedbycures)) D = std::fabs(D);
        if (absorbs) D = -std::fabs(D);

        if (bit(atkbit::aimatmp) && s == bstat::hp) s = bstat::mp;
        const int32_t old = st.cur(t, s), aold = st.cur(a, s), tmax = st.max(t, s);
        if (!Plain && (style == 5 || style == 6)) {
            const double p = plan.extradamage;
            const double M = tmax, C = old;
            if (bit(atkbit::percentrelative)) D = style == 5 ? rnd(M + M * p / 100) : rnd(C + C * p / 100);
            else D = style == 5 ? rnd(C - M - M * p / 100) : rnd(C - C - C * p / 100);
        }
        int64_t d = whole(D);
        if (!bit(atkbit::showonly)) {
            const int32_t cap = gen[genword::damagecap];
            if (cap > 0) d = std::clamp<int64_t>(d, -cap, cap);
            st.cur(t, s) = clamp16(old - d);
            if (bit(atkbit::absorb)) {
                if (!bit(atkbit::nonumber)) {
                    b.harm[ai].text.clear();
                    placeharm(b, a, 12);
                    setharmnumber(b.harm[ai].text, d > 0, std::llabs(d));
                }
                st.cur(a, s) = clamp16(static_cast<int64_t>(st.cur(a, s)) + d);
            }
        }
        if (st.cur(t, s) < 0) st.cur(t, s) = 0;
        if (st.cur(a, s) < 0) st.cur(a, s) = 0;
        if (!bit(atkbit::overmax)) {
            st.cur(t, s) = std::min(st.cur(t, s), std::max(tmax, old));
            st.cur(a, s) = std::min(st.cur(a, s), std::max(st.max(a, s), aold));
        }
        if (!bit(atkbit::nonumber)) setharmnumber(b.harm[ti].text, d < 0, std::llabs(d));
        if (st.cur(t, s) < old) {
            b.hurtBy.set(t, a, true);
            b.revenge[ti] = a;
            b.lastDamageTaken[ti] = old - st.cur(t, s);
            b.lastDamageDealt[ai] = old - st.cur(t, s);
        }
    }
    if (bit(atkbit::appendname)) {
        ShortText& text = b.harm[ti].text;
        if (!text.empty()) text += ' ';
        text += attackname(A);
    }
    return true;
}

} // namespace

// A processor with SSE4.1 rounds in one instruction where the others call the
// library: the same numbers, without a call at each step of the damage.
VD_CLONES("sse4.1") static bool resolvehitbuilt(Battle& b, int a, int t, const HitPlan& plan)
{
    if (!isfighter(a) || !isfighter(t)) return false;
    return plan.plain ? hitrule<true>(b, a, t, plan) : hitrule<false>(b, a, t, plan);
}

bool resolvehit(Battle& b, int a, int t) { return resolvehitbuilt(b, a, t, HitPlan(b.attack)); }
bool resolvehit(Battle& b, int a, int t, const HitPlan& plan) { return resolvehitbuilt(b, a, t, plan); }
