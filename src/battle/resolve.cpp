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

} // namespace

// The bits as Attack::bit reads them.
HitPlan::HitPlan(const Attack& A)
{
    const AttackWords word(A);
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
}

int32_t focuscost(int32_t cost, int32_t focus)
{
    if (focus <= 0) return cost;
    return roundhalfeven(cost - std::floor(cost / (100.0 / focus)));
}

// A processor with SSE4.1 rounds in one instruction where the others call the
// library: the same numbers, without a call at each step of the damage.
VD_CLONES("sse4.1") static bool resolvehitbuilt(Battle& b, int a, int t, const HitPlan& plan)
{
    if (!isfighter(a) || !isfighter(t)) return false;
    const Attack& A = b.attack;
    const size_t ti = static_cast<size_t>(t), ai = static_cast<size_t>(a);
    BattleStats& st = b.stats;
    auto bit = [&plan](int k) { return plan.bit(k); };

    b.previousTargets.set(a, t, true);
    if (bit(atkbit::storetarget)) b.previousTargets.set(a + 12, t, true);
    if (bit(atkbit::forgettargets)) b.previousTargets.clear(a + 12);

    const int style = plan.style;
    if (style != 4) {
        harmat(b, t, {});

        // Hit test.
        int32_t acc = st.cur(a, bstat::aim), dod = st.cur(t, bstat::dodge);
        double m = 0.25;
        switch (plan.aimstyle) {
        case 1: m = 0.5; break;
        case 2: m = 1.0; break;
        case 3: m = 0.0; break;
        case 4: acc = st.cur(a, bstat::magic); dod = st.cur(t, bstat::will); m = 1.25; break;
        default: break;
        }
        const int32_t hit = randomrange(acc, 75);
        const int32_t dodge = randomrange(roundhalfeven(dod * m), 75);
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

        // Attack and defence values.
        double att = st.cur(a, bstat::attack), def = st.cur(t, bstat::defence);
        const int base = plan.base;
        switch (base) {
        case 1: att = st.cur(a, bstat::magic); def = st.cur(t, bstat::will); break;
        case 2: att = st.cur(a, bstat::hp); break;
        case 3: att = static_cast<double>(st.max(a, bstat::hp)) - st.cur(a, bstat::hp); break;
        case 4: att = std::floor(randomreal() * 999); break;
        case 5: att = 100; break;
        case 18: att = b.lastDamageDealt[ai]; break;
        case 19: att = b.lastDamageTaken[ai]; break;
        case 20: att = b.lastDamageTaken[ti]; break;
        default:
            if (base >= 6 && base <= 17) att = st.cur(a, base - 6);
            break;
        }
        const int defstat = plan.defstat;
        if (defstat > 0 && validstat(defstat - 1)) def = st.cur(t, defstat - 1);
        double ma = 1.0, md = 0.5;
        switch (style) {
        case 1: ma = 0.8; md = 0.1; break;
        case 2: ma = 1.3; md = 1.0; break;
        case 3: ma = 1.0; md = 0.0; break;
        default: break;
        }

        int s = plan.targetstat;
        if (!validstat(s)) return false;   // logged when the attack was read
        if (bit(atkbit::resetfirst)) st.cur(t, s) = st.max(t, s);

        double D = rnd(att * ma - def * md);
        // Elements and enemy types, k = 0-7.
        const uint64_t ab = plan.low;
        const auto& fb = b.bits[ti];
        const uint32_t tb = static_cast<uint32_t>(fb[0] & 0xffff) | static_cast<uint32_t>(fb[1] & 0xffff) << 16;
        const uint32_t elem = (ab >> atkbit::element0) & 0xff, bonus = (ab >> atkbit::typebonus0) & 0xff,
                       failstrong = (ab >> atkbit::failstrong0) & 0xff, failtype = (ab >> atkbit::failtype0) & 0xff;
        const uint32_t weak = tb & 0xff, strong = (tb >> 8) & 0xff, absorb = (tb >> 16) & 0xff,
                       type = isenemysprite(t) ? (tb >> 24) & 0xff : 0;
        // A failing element or type fails the hit whatever came before it in
        // the order, and absorbing only needs the element named: only the
        // steps that change the damage are taken one by one, in order.
        if (((failstrong & strong) | (failtype & type)) != 0) {
            b.harm[ti].text = b.captions.failtype;
            return false;
        }
        const bool absorbs = (elem & absorb) != 0;
        for (uint32_t steps = (elem & (weak | strong)) | (bonus & type); steps != 0; steps &= steps - 1) {
            const uint32_t m = steps & (0u - steps);
            if (elem & m) {
                if (weak & m) D *= 2;
                if (strong & m) D = rnd(D * 0.12);
            }
            if ((bonus & m) && (type & m)) D = rnd(D * 1.8);
        }
        // D is whole here, so no extra damage leaves it as it is: the division
        // is only done when there is something to add.
        if (const int32_t extra = plan.extradamage) D = rnd(D + D / 100 * extra);
        if (!bit(atkbit::novariation)) D = randomrange(whole(D), 20);
        if (bit(atkbit::dividetargets)) D = rnd(D / std::max(targetcount(b, a), 1));
        if (D <= 0) D = bit(atkbit::allowzero) ? 0 : 1;
        if (bit(atkbit::cure)) D = -std::fabs(D);
        if (fighterbit(b, t, fbit::harmedbycures)) D = std::fabs(D);
        if (absorbs) D = -std::fabs(D);

        if (bit(atkbit::aimatmp) && s == bstat::hp) s = bstat::mp;
        const int32_t old = st.cur(t, s), aold = st.cur(a, s), tmax = st.max(t, s);
        if (style == 5 || style == 6) {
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
                    harmat(b, a, {}, 12);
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

bool resolvehit(Battle& b, int a, int t) { return resolvehitbuilt(b, a, t, HitPlan(b.attack)); }
bool resolvehit(Battle& b, int a, int t, const HitPlan& plan) { return resolvehitbuilt(b, a, t, plan); }
