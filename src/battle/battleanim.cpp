// Attack animations: the builder turns the attack in progress (its pattern
// and the attacker's motion) into commands on the battle's queue, and the
// interpreter runs them a few each frame, inflicting each hit as it comes.
#include "battle/battleview.h"

#include "audio/audio.h"
#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "data/records.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "util/arith.h"
#include "util/debuglog.h"

#include <cmath>
#include <initializer_list>

namespace {

namespace op {
// Each command is one of these words followed by a fixed number of operands, which the matching
// case in execute() pops in the order emit() wrote them. If only one side gains or loses an
// operand, the next operand is run as a command.
constexpr int end = 0, move = 2, place = 3, show = 5, hide = 6, frame = 7, moveto = 8, waitmoves = 9,
              inflict = 10, setz = 11, wait = 13, toggle = 14, movez = 15, sound = 16, placeby = 17,
              centre = 18, align = 19, stride = 20, mirror = 21;
}

// Room kept for the last hit and the closing commands. buildanimation() checks the depth just
// before a hit, so this has to cover one whole hit plus what finish() adds.
constexpr int endreserve = AnimQueue::endreserve;

int rnd(int n) { return static_cast<int>(std::floor(randomreal() * n)); }

// Appends commands in the order they are to run, though the queue hands out its newest entry
// first; buildanimation() reverses them at the end. Positions are read while building, so they do
// not follow a battler that moves afterwards.
struct Builder {
    explicit Builder(Battle& battle) : b(battle) {}
    Battle& b;
    int a = -1;                 // attacker
    int motion = 0;
    int pattern = 0;
    int32_t mirror = 0;
    std::vector<int> targets;

    void emit(std::initializer_list<int32_t> words)
    {
        for (int32_t w : words) b.queue.push(w);
    }
    const BattlerSprite& s(int f) const { return b.sprite[static_cast<size_t>(f)]; }
    bool hero() const { return isherosprite(a); }
    // Where an effect sprite stands on target t.
    void spot(int t, int32_t& x, int32_t& y) const
    {
        // With motions 0, 1, 3 and 4 start() moves a hero five steps of 4 pixels to the left, but
        // x here is still the value from before. A hero at 240 who targets himself is therefore
        // met at 220.
        const int ox = (hero() && t == a && motion != 7) ? -20 : 0;
        x = s(t).x + ox;
        y = s(t).y + s(t).height - 48;
    }

    // Call order: start() once, then perhit(), effects() and the inflicting commands for each hit,
    // then finish() once, which adds the end command.
    void start();
    void perhit();
    void effects();
    void inflictall(bool hideeffects);
    void finish();
};

void Builder::start()
{
    const int t0 = targets.empty() ? a : targets.front();
    // The toggle puts the hero in frame 0 and flips his walk flag, so that updateposes()
    // alternates his frames while he steps; a later frame command clears the flag.
    if (hero() && (motion == 0 || motion == 1 || motion == 3 || motion == 4)) {
        emit({op::toggle, a, op::move, a, -5, 0, 4, 0, op::waitmoves});
    } else if (motion == 2 || motion == 8) {
        const int32_t x = hero() ? s(t0).x + s(t0).width : s(t0).x - s(t0).width;
        // Lines up the bottom edges: a target at y 60 with height 50 and an attacker 32 high give
        // y 78.
        const int32_t y = s(t0).y + s(t0).height - s(a).height;
        // The extra 2 pixels put the attacker's bottom edge below the target's. drawbattlers()
        // sorts by that edge, so the attacker is drawn in front.
        if (motion == 2) emit({op::moveto, a, x, y + 2, 6, 6, op::waitmoves});
        else emit({op::place, a, x, y, 0});
    }
}

void Builder::perhit()
{
    const int t0 = targets.empty() ? a : targets.front();
    auto spin = [&] {
        for (int k = 0; k < 3; ++k) emit({op::mirror, a, 1, op::wait, 1, op::mirror, a, 0, op::wait, 1});
    };
    if (hero()) {
        if (motion == 0 || motion == 2 || motion == 8) {
            std::vector<int32_t> hands(herowords, 0);
            // partyslots counts heroes from 1, so an empty slot gives a negative index and the
            // hand offsets stay 0. This local also hides the method hero() until the block ends.
            const int hero = partyslots[static_cast<size_t>(a)] - 1;
            if (hero >= 0) loadherorecord(hands.data(), static_cast<int>(hands.size()), hero);
            int32_t grip[4] = {0, 0, 0, 0};
            const int weapon = equipment[static_cast<size_t>(a)][0] - 1;
            if (weapon >= 0) {
                const auto& w = battleitem(b, weapon);
                for (int k = 0; k < 4; ++k) grip[k] = w[static_cast<size_t>(78 + k)];
            }
            emit({op::frame, a, 0, op::wait, 3, op::frame, a, 2});
            // Puts the weapon's grip point on the hand point of the attacker's pose: a hand at 20
            // and a grip at 4 place the weapon 16 pixels right of the attacker's x. This first
            // pose uses grip 2 and 3, the second grip 0 and 1.
            emit({op::align, weaponsprite, a, 0, 0, hands[297] - grip[2], hands[298] - grip[3]});
            emit({op::frame, weaponsprite, 0, op::show, weaponsprite, op::wait, 3, op::frame, a, 3});
            emit({op::align, weaponsprite, a, 0, 0, hands[299] - grip[0], hands[300] - grip[1]});
            emit({op::frame, weaponsprite, 1});
        } else if (motion == 1 || motion == 7) {
            emit({op::frame, a, 0, op::wait, 3, op::frame, a, 4, op::wait, 3});
        } else if (motion == 3) {
            spin();
        } else if (motion == 4) {
            emit({op::frame, a, 4, op::stride, a, -40, 0, 7, 0, op::movez, a, 20, 10, op::waitmoves, op::hide, a,
                  op::frame, a, 0});
        } else if (motion == 5) {
            // Motion 5 drops onto the target: centre sets x, placeby then replaces y so that the
            // bottom edges meet, and ten steps of 20 bring z from 200 to 0 exactly.
            emit({op::setz, a, 200, op::frame, a, 2, op::show, a, op::centre, a, t0, 0, 0, op::placeby, a, t0, 2, 0,
                  op::movez, a, -10, 20, op::waitmoves, op::frame, a, 5});
        }
    } else {
        if (motion == 0 || motion == 1) emit({op::setz, a, 2, op::wait, 1, op::setz, a, 0});
        else if (motion == 3) spin();
        else if (motion == 4)
            emit({op::moveto, a, s(a).x + 50, s(a).y, 7, 7, op::movez, a, 10, 20, op::waitmoves, op::hide, a});
        else if (motion == 5)
            emit({op::setz, a, 200, op::show, a, op::centre, a, t0, 0, 0, op::movez, a, -10, 20, op::waitmoves});
    }
}

// Places and moves the effect sprites of the pattern, one per target.
void Builder::effects()
{
    const int n = static_cast<int>(targets.size());
    const int32_t fromx = hero() ? s(a).x - 50 : s(a).x + 50, fromy = s(a).y;
    const int32_t offx = hero() ? 320 : -50;
    // A single target gets eight sprites that start in a ring and close in on it; several targets
    // get one circling sprite each, built in the switch below.
    if (pattern == 4 && n == 1) {
        int32_t x, y;
        spot(targets[0], x, y);
        static const int around[8][2] = {{0, -50}, {30, -30}, {50, 0}, {30, 30}, {0, 50}, {-30, 30}, {-50, 0}, {-30, -30}};
        for (int k = 0; k < 8; ++k)
            emit({op::place, firsteffect + k, x + around[k][0], y + around[k][1], mirror, op::show, firsteffect + k,
                  op::moveto, firsteffect + k, x, y, 4, 4});
        emit({op::wait, 8});
        return;
    }
    if (pattern == 5) {
        const bool spread = n > 1 || b.attack.word(atkword::targetsetting) == 1;
        for (int k = 0; k < 12; ++k) {
            const int32_t y = spread ? 15 * k : s(targets[0]).y + s(targets[0]).height - 48;
            emit({op::place, firsteffect + k, offx, y, mirror});
        }
        // The wait after each sprite launches them as a stream. Each goes 24 steps of 16, or 384
        // pixels, more than the 370 between the two outer positions, -50 and 320.
        for (int k = 0; k < 12; ++k)
            emit({op::show, firsteffect + k, op::move, firsteffect + k, hero() ? -24 : 24, 0, 16, 0, op::wait, 1});
        return;
    }
    for (int k = 0; k < n; ++k) {
        const int e = firsteffect + k;
        int32_t x, y;
        spot(targets[static_cast<size_t>(k)], x, y);
        const int32_t w = s(targets[static_cast<size_t>(k)]).width;
        switch (pattern) {
        case 1: emit({op::place, e, fromx, fromy, mirror, op::show, e, op::moveto, e, x, y, 6, 6}); break;
        case 2: emit({op::place, e, x, y, mirror, op::show, e, op::moveto, e, fromx, fromy, 6, 6}); break;
        case 3: emit({op::place, e, x, y, mirror, op::show, e, op::setz, e, 180, op::movez, e, -10, 20}); break;
        // First side of a diamond; the legs below add the other three. With w 40 and the spot at
        // (100, 60) the sprite runs from (100, 20) to (60, 60), (100, 100), (140, 60) and back to
        // (100, 20).
        case 4: emit({op::place, e, x, y - w, mirror, op::show, e, op::moveto, e, x - w, y, 3, 3}); break;
        case 6: emit({op::place, e, x, y, mirror, op::show, e, op::moveto, e, rnd(270), rnd(150), 6, 6}); break;
        case 8:
            // Six steps of 30 take z from 180 to 0 during the six steps that carry the sprite to
            // the target, so it lands as it arrives.
            emit({op::place, e, offx, 100, mirror, op::setz, e, 180, op::show, e, op::moveto, e, x, y, 6, 6, op::movez, e, -6, 30});
            break;
        case 9: emit({op::place, e, offx, y, mirror, op::show, e, op::moveto, e, x, y, 8, 8}); break;
        case 7: case 10: break;
        default: emit({op::place, e, x, y, mirror, op::show, e}); break;
        }
    }
    // The waits come after the loop so that the sprites of all targets fly together, not one after
    // another.
    switch (pattern) {
    case 1: case 2: case 8: emit({op::wait, 8}); break;
    case 3: emit({op::wait, 2, op::wait, 3}); break;
    case 9: emit({op::wait, 4, op::waitmoves}); break;
    case 4: {
        emit({op::wait, 2});
        for (int leg = 0; leg < 3; ++leg) {
            for (int k = 0; k < n; ++k) {
                int32_t x, y;
                spot(targets[static_cast<size_t>(k)], x, y);
                const int32_t w = s(targets[static_cast<size_t>(k)]).width;
                const int32_t to[3][2] = {{x, y + w}, {x + w, y}, {x, y - w}};
                emit({op::moveto, firsteffect + k, to[leg][0], to[leg][1], 3, 3});
            }
            emit({op::waitmoves});
        }
        break;
    }
    case 7: case 10: break;
    default: emit({op::wait, 2}); break;
    }
}

// Serves the patterns other than 7. The hits happen when these commands run, not while they are
// built, and with no wait between them the targets are struck together.
void Builder::inflictall(bool hideeffects)
{
    const bool cure = b.attack.bit(atkbit::cure);
    emit({op::frame, a, 0, op::hide, weaponsprite});
    // Targets are knocked back three steps of 2, heroes to the right and enemies to the left, and
    // the second loop takes the 6 pixels back. execute() ignores the frame command for enemies, so
    // the pose change shows on heroes only.
    for (int t : targets) emit({op::inflict, t, op::move, t, isherosprite(t) ? 3 : -3, 0, 2, 0, op::frame, t, cure ? 2 : 5});
    emit({op::wait, 3});
    for (size_t k = 0; k < targets.size(); ++k) {
        const int t = targets[k];
        if (hideeffects) emit({op::hide, firsteffect + static_cast<int>(k)});
        emit({op::move, t, isherosprite(t) ? -3 : 3, 0, 2, 0, op::frame, t, 0});
    }
    // The loop above hid one sprite per target, so the other seven of the ring still have to go.
    if (pattern == 4 && targets.size() == 1)
        for (int k = 1; k < 8; ++k) emit({op::hide, firsteffect + k});
    if (pattern == 9)
        for (size_t k = 0; k < targets.size(); ++k) {
            int32_t x, y;
            spot(targets[k], x, y);
            emit({op::moveto, firsteffect + static_cast<int>(k), hero() ? -50 : 320, y, 5, 7});
        }
    if (pattern == 9) emit({op::waitmoves});
    if (pattern == 5) {
        emit({op::waitmoves});
        for (int k = 0; k < 12; ++k) emit({op::hide, firsteffect + k});
    }
    emit({op::wait, 3});
}

void Builder::finish()
{
    // Motions 2 and 5 took the attacker to the target, so it has to travel home; setz puts it back
    // on the ground first.
    if (!hero() && (motion == 2 || motion == 5)) {
        emit({op::setz, a, 0, op::moveto, a, s(a).homeX, s(a).homeY, 6, 6, op::waitmoves});
    } else if (hero()) {
        if (motion == 0 || motion == 1) emit({op::toggle, a, op::move, a, 5, 0, 4, 0, op::waitmoves, op::frame, a, 0});
        else if (motion == 2 || motion == 5)
            emit({op::setz, a, 0, op::moveto, a, s(a).homeX, s(a).homeY, 6, 6, op::waitmoves, op::frame, a, 0});
        else if (motion == 7) emit({op::frame, a, 0});
    }
    for (int t : targets) emit({op::frame, t, 0});
    emit({op::end});
}

// The attack is over: poses and places back, then the rules' end of attack.
void endofattack(Battle& b)
{
    // Dividing by 5.0 keeps the fraction: with a maximum of 12 the limit is 2.4, so 2 points count
    // as weak, whereas whole division would give 2 and miss them.
    for (int h = 0; h < herofighters; ++h)
        if (b.endscreen == 0 && b.stats.cur(h, bstat::hp) < b.stats.max(h, bstat::hp) / 5.0) b.frame[static_cast<size_t>(h)] = 6;
    for (int f = 0; f < fighters; ++f) {
        BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
        if (isenemysprite(f) && b.fleeing[static_cast<size_t>(f)]) continue;
        // Rounded steps can end off the mark, so the exact place is set here: 100 pixels in six
        // steps become 17 each, 102 in all.
        s.x = s.homeX;
        s.y = s.homeY;
    }
    // Whatever the commands left showing goes, so that an animation cut
    // short never leaves a picture behind.
    for (int e = firsteffect; e < battlers; ++e) b.sprite[static_cast<size_t>(e)].v = 0;
    // Saved because b.attacker is cleared before endattack() is given the index; -1 marks that no
    // attack is running.
    const int a = b.attacker;
    b.attacker = -1;
    b.animwait = 0;
    endattack(b, a);
}

bool anymoving(const Battle& b)
{
    // The weapon sprite is left out because the builder gives it no moves, only align, frame, show
    // and hide.
    for (int f = 0; f < weaponsprite; ++f) {
        const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
        if (s.moveX || s.moveY || s.moveZ) return true;
    }
    return false;
}

// A step count of 0 gives 0 instead of a division by zero. Ties go to the even number: 5 over 2
// gives 2.
int32_t rounddiv(int32_t num, int32_t den) { return den == 0 ? 0 : roundhalfeven(static_cast<double>(num) / den); }

// Runs one command; false when the attack ended.
bool execute(Battle& b)
{
    auto pop = [&] { return b.queue.pop(); };
    // Gives null for a bad index, and the cases still pop their other operands, since words left
    // behind would be read as commands.
    auto spr = [&](int32_t f) -> BattlerSprite* {
        if (f < 0 || f >= battlers) {
            debuglog("animation command on battler " + std::to_string(f) + " out of range");
            return nullptr;
        }
        return &b.sprite[static_cast<size_t>(f)];
    };
    const int32_t code = pop();
    switch (code) {
    case op::end: endofattack(b); return false;
    case op::move: {
        BattlerSprite* s = spr(pop());
        // Declarators are evaluated from left to right, which keeps the pops in order; as
        // arguments of one function call they could come in another order.
        int32_t mx = pop(), my = pop(), sx = pop(), sy = pop();
        if (s) { s->moveX = mx; s->moveY = my; s->stepX = sx; s->stepY = sy; }
        break;
    }
    case op::place: {
        BattlerSprite* s = spr(pop());
        int32_t x = pop(), y = pop(), d = pop();
        if (s) { s->x = x; s->y = y; s->d = d; }
        break;
    }
    case op::show: case op::hide: {
        BattlerSprite* s = spr(pop());
        if (s) s->v = code == op::show ? 1 : 0;
        break;
    }
    case op::frame: {
        const int32_t f = pop(), fr = pop();
        if (isherosprite(f)) { b.walkFlag[static_cast<size_t>(f)] = 0; b.frame[static_cast<size_t>(f)] = fr; }
        else if (isweaponsprite(f)) b.frame[static_cast<size_t>(f)] = fr;
        break;
    }
    case op::moveto: {
        BattlerSprite* s = spr(pop());
        int32_t x = pop(), y = pop(), nx = pop(), ny = pop();
        if (s) {
            // Worked out when the command runs, from where the sprite stands then, so a moveto can
            // follow another move without knowing where that one ended.
            s->stepX = rounddiv(x - s->x, nx);
            s->stepY = rounddiv(y - s->y, ny);
            s->moveX = nx;
            s->moveY = ny;
        }
        break;
    }
    case op::waitmoves: b.animwait = -1; break;
    case op::inflict: {
        const int32_t t = pop();
        const int a = b.attacker;
        if (isfighter(t)) applyhit(b, a, t);
        // applyhit() can end the attack from within, which shows as a changed attacker. The
        // remaining commands belong to the finished attack, so they are thrown away and the caller
        // stops.
        if (b.attacker != a) {
            // The hit ended the attack (no hero is left standing).
            b.queue.discardto(b.queuebase);
            for (int e = firsteffect; e < battlers; ++e) b.sprite[static_cast<size_t>(e)].v = 0;
            return false;
        }
        break;
    }
    case op::setz: {
        BattlerSprite* s = spr(pop());
        int32_t z = pop();
        if (s) s->z = z;
        break;
    }
    // Negative waits become 0, since -1 would be taken for waitmoves.
    case op::wait: b.animwait = std::max<int32_t>(pop(), 0); break;
    case op::toggle: {
        const int32_t f = pop();
        if (f >= 0 && f < battlers) b.frame[static_cast<size_t>(f)] = 0;
        if (isherosprite(f)) b.walkFlag[static_cast<size_t>(f)] ^= 1;
        break;
    }
    case op::movez: {
        BattlerSprite* s = spr(pop());
        int32_t mz = pop(), sz = pop();
        if (s) { s->moveZ = mz; s->stepZ = sz; }
        break;
    }
    case op::sound: playsfx(pop()); break;
    case op::placeby: {
        BattlerSprite* s = spr(pop());
        BattlerSprite* r = spr(pop());
        int32_t mode = pop(), o = pop();
        if (!s || !r) break;
        if (mode == 0) s->y = r->y + o;
        else if (mode == 1) s->x = r->width + r->x - s->width + o;
        else if (mode == 2) s->y = r->height + r->y - s->height + o;
        else if (mode == 3) s->x = r->x + o;
        break;
    }
    case op::centre: {
        BattlerSprite* s = spr(pop());
        BattlerSprite* r = spr(pop());
        int32_t ox = pop(), oy = pop();
        if (!s || !r) break;
        s->x = roundhalfeven((r->width - s->width) / 2.0 + r->x + ox);
        s->y = roundhalfeven((r->height - s->height) / 2.0 + r->y + oy);
        break;
    }
    case op::align: {
        BattlerSprite* s = spr(pop());
        BattlerSprite* r = spr(pop());
        int32_t ax = pop(), ay = pop(), ox = pop(), oy = pop();
        if (!s || !r) break;
        s->x = (ax ? r->width + r->x - s->width : r->x) + ox;
        s->y = (ay ? r->height + r->y - s->height : r->y) + oy;
        break;
    }
    case op::stride: {
        BattlerSprite* s = spr(pop());
        int32_t A = pop(), B = pop(), C = pop(), D = pop();
        if (!s) break;
        if (B != 0) s->stepX = rounddiv(A, C);
        if (D != 0) s->stepY = rounddiv(B, D);
        s->moveX = A;
        s->moveY = B;
        break;
    }
    case op::mirror: {
        const int32_t f = pop(), d = pop();
        debuglog("blsot(" + std::to_string(f) + ").d = " + std::to_string(d));
        if (BattlerSprite* s = spr(f)) s->d = d;
        break;
    }
    default: break;   // 1, 4 and 12 are never built and do nothing
    }
    return true;
}

} // namespace

void buildanimation(Battle& b)
{
    b.queue.discardto(b.queuebase);
    b.animwait = 0;
    if (!beginattack(b)) return;   // nothing left to hit: the attack is over
    const Attack& atk = b.attack;
    loadeffectsprite(atk);
    // Clears what the last attack left in the effect sprites. The step of -1 makes the first
    // advance in updateposes() land on entry 0.
    for (int e = firsteffect; e < weaponsprite; ++e) {
        const size_t i = static_cast<size_t>(e);
        b.frame[i] = 0;
        b.sprite[i].z = 0;
        b.sprite[i].v = 0;
        bview.effectstep[static_cast<size_t>(e - firsteffect)] = -1;
    }
    Builder bd(b);
    bd.a = b.attacker;
    bd.motion = atk.word(atkword::motion);
    bd.pattern = atk.word(atkword::pattern);
    bd.mirror = isenemysprite(bd.a) && !atk.bit(atkbit::nomirror) ? 1 : 0;
    for (int k = 0; k < 12; ++k) {
        const int t = b.targets[static_cast<size_t>(bd.a)][static_cast<size_t>(k)];
        if (t < 0) break;
        if (isfighter(t)) bd.targets.push_back(t);
    }
    if (isherosprite(bd.a)) loadweaponsprite(bd.a);

    bd.start();
    for (int hit = 0; hit < b.hits; ++hit) {
        // Checked between hits, so that a hit is either built whole or left out.
        if (b.queue.depth() > AnimQueue::capacity - endreserve) {
            debuglog("attack " + std::to_string(atk.id) + ": " + std::to_string(b.hits) + " hits cut to " + std::to_string(hit));
            break;
        }
        bd.perhit();
        bd.effects();
        if (atk.word(atkword::sound) > 0) bd.emit({op::sound, atk.word(atkword::sound) - 1});
        // One sprite visits the targets in turn, so each is hit, knocked back and returned before
        // the next is reached, unlike in inflictall(), which strikes them together.
        if (bd.pattern == 7) {
            const bool cure = atk.bit(atkbit::cure);
            const int32_t fromx = bd.hero() ? bd.s(bd.a).x - 50 : bd.s(bd.a).x + 50;
            bd.emit({op::place, firsteffect, fromx, bd.s(bd.a).y, bd.mirror, op::show, firsteffect});
            bool first = true;
            for (int t : bd.targets) {
                int32_t x, y;
                bd.spot(t, x, y);
                bd.emit({op::moveto, firsteffect, x, y, 5, 5, op::waitmoves, op::inflict, t, op::move, t,
                         isherosprite(t) ? 3 : -3, 0, 2, 0, op::frame, t, cure ? 2 : 5, op::wait, 3, op::move, t,
                         isherosprite(t) ? -3 : 3, 0, 2, 0, op::frame, t, 0});
                if (first) bd.emit({op::frame, bd.a, 0, op::hide, weaponsprite});
                first = false;
            }
            bd.emit({op::moveto, firsteffect, bd.hero() ? -50 : 320, 100, 5, 5, op::waitmoves, op::hide, firsteffect});
        } else {
            bd.inflictall(bd.pattern != 10);
        }
    }
    bd.finish();

    bview.framecycle = atk.word(atkword::framecycle);
    // updateposes() moves one entry along this list per call, so entries stand in pairs to hold a
    // picture for two calls. Cycle 3 empties the list because its frames are picked at random.
    switch (bview.framecycle) {
    case 1: bview.effectcycle = {2, 2, 1, 1, 0, 0}; break;
    case 2: bview.effectcycle = {0, 0, 1, 1, 2, 2, 1, 1}; break;
    case 3: bview.effectcycle.clear(); break;
    default: bview.effectcycle = {0, 0, 1, 1, 2, 2}; break;
    }
    const std::string caption = readpackedtext(atk.w.data(), static_cast<int>(atk.w.size()), atkword::captiontext, 38);
    // A negative time means no caption, and 0 stands for 16383.
    if (atk.word(atkword::captiontime) >= 0 && !caption.empty()) {
        b.caption = caption;
        b.captiondelay = atk.word(atkword::captiondelay);
        b.captiontime = atk.word(atkword::captiontime) == 0 ? 16383 : atk.word(atkword::captiontime);
    }
    // pop() takes the newest entry, so the commands are turned round to come out as written,
    // command word first. A command emitted after this would run before the others.
    b.queue.reverse(b.queuebase);
}

void stepanimation(Battle& b)
{
    if (b.attacker < 0) return;
    // A wait of 1 falls to 0 here and the commands go on in this same call, so a wait of n resumes
    // on the nth call after it was set.
    if (b.animwait > 0 && --b.animwait > 0) return;
    if (b.animwait == -1) {
        if (anymoving(b)) return;
        b.animwait = 0;
    }
    // Every command pops at least one entry and an empty queue reads as the
    // end, so this loop ends within the queue's depth.
    while (b.animwait == 0 && b.attacker >= 0) {
        if (!execute(b)) break;
    }
}
