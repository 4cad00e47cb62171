// Everything the battle draws: sprite sets staged in page 3, the battlers in
// depth order with their floating numbers, the heroes' status lines, the
// caption line, messages and the debug overlay.
#include "battle/battleview.h"

#include "data/font.h"
#include "data/palette.h"
#include "data/spriteset.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"
#include "util/arith.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cmath>

// Copies the battle's pictures into fixed rows of page 3 and their colours into bview, then draws
// the battlers from those copies. The loaders fill both. updateposes() picks the frames and
// reloads enemies whose slot has changed, and drawbattlers() finds each image again through
// storedimage(), so the rows used there and in the loaders have to agree. Drawing also advances
// some counters, such as the floating numbers and the life bars, so a second call in one frame
// makes them run faster.
BattleView bview;

namespace {

int rnd(int n) { return static_cast<int>(std::floor(randomreal() * n)); }

// Clamps the index, so a number past the end gives the last colour instead of reading outside the
// table.
int ui(int k) { return uilook[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(uilook.size()) - 1))]; }

// Blanks the page-3 rows a set is staged at, so that a set that cannot be
// read shows nothing rather than the one before it.
void blankrows(int row, int bytes)
{
    Page& p = vpage(3);
    const int64_t start = int64_t(row) * pagewidth;
    const int64_t end = std::min<int64_t>(start + bytes, pagebytes);
    if (start >= 0 && start < end) std::fill(p.begin() + start, p.begin() + end, uint8_t{0});
}

void stage(int type, int set, int row)
{
    blankrows(row, spritekinds[type].recordbytes());
    loadspriteset(type, set, 3, row);
}

void loadpal(int slot, int n, int type, int picture)
{
    auto& p = bview.palettes;
    // Blanks the slot's eight entries, so that nothing of the previous picture's colours is left
    // if none are loaded. The draw calls name the same slot as slot * 16: slot 3 starts at entry
    // 24 here and is passed as 48 there.
    std::fill(p.begin() + 8 * slot, p.begin() + 8 * slot + 8, 0);
    loadpal16(p.data(), static_cast<int>(p.size()), slot, n, type, picture);
}

// Row and size of battler f's stored image; false when it has none.
bool storedimage(const Battle& b, int f, int& row, int& w, int& h, int& frames)
{
    const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
    w = s.width;
    h = s.height;
    if (isherosprite(f)) { row = battlerow::hero0 + 16 * f; frames = 8; }
    else if (isenemysprite(f)) { row = battlerow::enemy0 + 10 * (f - firstenemy); frames = 1; }
    else if (iseffectsprite(f)) { row = battlerow::effect; frames = 3; w = h = 50; }
    else if (isweaponsprite(f)) { row = battlerow::weapon; frames = 2; w = h = 24; }
    else return false;
    // Callers may use row and frames only after true, since they stay unset for an index of no
    // known kind.
    return w > 0 && h > 0 && w <= 80 && h <= 80;
}

} // namespace

void loadherobattlesprite(int i)
{
    const HeroStats& hs = herostats[static_cast<size_t>(i)];
    stage(spritetype::hero, hs.cur[statword::battlepicture], battlerow::hero0 + 16 * i);
    loadpal(battlepal::hero0 + i, hs.cur[statword::battlepalette], spritetype::hero, hs.cur[statword::battlepicture]);
}

void loadenemybattlesprite(Battle& b, int s)
{
    const int f = s + firstenemy;
    const int type = enemyspritetype(std::clamp(enemyword(b, f, 55), 0, 2));
    stage(type, enemyword(b, f, 53), battlerow::enemy0 + 10 * s);
    loadpal(battlepal::enemy0 + s, enemyword(b, f, 54), type, enemyword(b, f, 53));
    // Remembered so that updateposes() reloads the slot only when a different number appears in
    // it.
    bview.loadedenemy[static_cast<size_t>(s)] = b.formation[static_cast<size_t>(4 * s)];
}

// All effect sprites share one stored set and one palette slot, so loading an attack replaces the
// pictures of the one before.
void loadeffectsprite(const Attack& atk)
{
    stage(spritetype::attack, atk.word(atkword::picture), battlerow::effect);
    loadpal(battlepal::effect, atk.word(atkword::palette), spritetype::attack, atk.word(atkword::picture));
}

void loadweaponsprite(int h)
{
    const HeroStats& hs = herostats[static_cast<size_t>(h)];
    stage(spritetype::weapon, hs.cur[statword::weaponpicture], battlerow::weapon);
    // The palette is read from the max block, while the picture number comes from cur.
    loadpal(battlepal::weapon, hs.max[statword::weaponpalette], spritetype::weapon, hs.cur[statword::weaponpicture]);
}

void loadbackdrop(int screen)
{
    // Cleared first, so a negative screen number leaves an empty backdrop rather than the old one.
    clearpage(2);
    if (screen < 0) debuglog("battle backdrop " + std::to_string(screen) + " out of range");
    else loadpage(lumppath("mxs"), screen, 2);
    bview.backdrop = screen;
}

void updateposes(Battle& b)
{
    // Enemies spawned into a slot since the last frame bring their pictures.
    for (int s = 0; s < enemyslots; ++s) {
        const int32_t w = b.formation[static_cast<size_t>(4 * s)];
        // An empty slot resets the record to 0, so the same enemy appearing there again is loaded
        // afresh, which also replaces an image dissolved by the code below.
        if (w <= 0) bview.loadedenemy[static_cast<size_t>(s)] = 0;
        else if (w != bview.loadedenemy[static_cast<size_t>(s)]) loadenemybattlesprite(b, s);
    }
    for (int h = 0; h < herofighters; ++h) {
        const size_t i = static_cast<size_t>(h);
        if (partyslots[i] <= 0) continue;
        // Flips the lowest bit only when parity is 1: frame 2 becomes 3 and frame 3 becomes 2,
        // while parity 0 leaves the frame alone.
        if (b.walkFlag[i]) b.frame[i] = (b.frame[i] & ~1) | ((b.frame[i] & 1) ^ b.parity);
        const bool alive = b.stats.cur(h, bstat::hp) > 0;
        if (b.endscreen == 0) {
            // The attacker is exempt because the animation commands are setting his frame.
            if (h != b.attacker && alive && b.stats.cur(h, bstat::hp) < b.stats.max(h, bstat::hp) / 5.0) b.frame[i] = 6;
        } else if (alive && b.parity == 0) {
            b.frame[i] = b.frame[i] == 0 ? 2 : 0;
        }
        // Comes last so that the dying pose overrides the others.
        if (b.dying[i] > 0) b.frame[i] = 7;
    }
    for (int k = 0; k < 12; ++k) {
        const size_t e = static_cast<size_t>(firsteffect + k);
        if (!b.sprite[e].v) continue;
        // Skipping an empty cycle also avoids a remainder by zero below.
        if (bview.framecycle == 3 || bview.effectcycle.empty()) {
            if (bview.framecycle == 3) b.frame[e] = rnd(3);
            continue;
        }
        int& at = bview.effectstep[static_cast<size_t>(k)];
        at = (at + 1) % static_cast<int>(bview.effectcycle.size());
        b.frame[e] = bview.effectcycle[static_cast<size_t>(at)];
    }
    // Dying enemies that do not run off dissolve, a few bytes of their
    // stored image at a time.
    for (int f = firstenemy; f < fighters; ++f) {
        const size_t i = static_cast<size_t>(f);
        if (b.dying[i] <= 0 || b.fleeing[i]) continue;
        int row, w, h, frames;
        if (!storedimage(b, f, row, w, h, frames)) continue;
        // Two pixels share a byte, so an enemy 32 by 32 takes 512 bytes, and up to 17 of them are
        // zeroed per call. The spots are random and may repeat, so the picture thins out
        // gradually. The stored copy itself is changed, so the holes stay until the set is staged
        // again.
        const int bytes = w * h / 2;
        Page& p = vpage(3);
        for (int n = roundhalfeven(w * 0.5) + 1; n > 0; --n) {
            const int64_t at = int64_t(row) * pagewidth + rnd(bytes);
            if (at >= 0 && at < pagebytes) p[static_cast<size_t>(at)] = 0;
        }
    }
}

void drawbattlers(Battle& b, int page)
{
    std::array<int, battlers> order;
    for (int k = 0; k < battlers; ++k) order[static_cast<size_t>(k)] = k;
    // Battlers whose bottom edge is lower on the screen are drawn later and so in front. The
    // stable sort keeps equal ones in index order, so they do not swap places from frame to frame.
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        const BattlerSprite& a = b.sprite[static_cast<size_t>(l)];
        const BattlerSprite& c = b.sprite[static_cast<size_t>(r)];
        return int64_t(a.y) + a.height < int64_t(c.y) + c.height;
    });
    for (int f : order) {
        const size_t i = static_cast<size_t>(f);
        const BattlerSprite& s = b.sprite[i];
        if (s.v != 1 && b.dying[i] <= 0) continue;
        int row, w, h, frames;
        if (!storedimage(b, f, row, w, h, frames)) continue;
        int fr = b.frame[i];
        // Any other frame number would read bytes outside the battler's own set.
        if (fr < 0 || fr >= frames) fr = 0;
        int pal = isherosprite(f) ? battlepal::hero0 + f
                : isenemysprite(f) ? battlepal::enemy0 + (f - firstenemy)
                : iseffectsprite(f) ? battlepal::effect : battlepal::weapon;
        // Frames lie one after another at half a byte per pixel: frame 2 of a 50 by 50 effect
        // starts 2500 bytes into its set.
        const int64_t offset = int64_t(row) * pagewidth + roundhalfeven(fr * w * h * 0.5);
        // z is height above the ground: it lifts the picture but does not change the drawing
        // order, which uses y.
        const int64_t x = s.x, y = int64_t(s.y) - s.z;
        if (x < -200 || x > 520 || y < -200 || y > 400) continue;
        const int x0 = static_cast<int>(offset % pagewidth), y0 = static_cast<int>(offset / pagewidth);
        const auto& pals = bview.palettes;
        if (s.d) {
            // Reused from frame to frame: no allocation, and the sprite cache sees the same buffer.
            static std::vector<int32_t> buf;
            buf.assign(static_cast<size_t>(2 + (w * h + 3) / 4), 0);
            grabsprite(buf.data(), static_cast<int>(buf.size()), 0, x0, y0, w, h, 3);
            drawspritemirrored(buf.data(), static_cast<int>(buf.size()), 0, pals.data(), static_cast<int>(pals.size()),
                               pal * 16, static_cast<int>(x), static_cast<int>(y), page, true);
        } else {
            drawpagesprite(3, x0, y0, w, h, pals.data(), static_cast<int>(pals.size()), pal * 16, static_cast<int>(x),
                           static_cast<int>(y), page, true);
        }
    }
    for (int f = 0; f < fighters; ++f) {
        HarmText& t = b.harm[static_cast<size_t>(f)];
        if (t.timer <= 0) continue;
        edgeprint(t.text.str(), t.x - 4 * static_cast<int>(t.text.size()), t.y, t.colour, page);
        // The number rises 2 pixels with each draw until its timer runs out, and then its colour
        // goes back to 15.
        t.timer -= 1;
        t.y -= 2;
        if (t.timer == 0) t.colour = 15;
    }
}

void drawinterface(Battle& b, int page)
{
    const int blink = b.parity;
    if (b.endscreen == 0) {
        for (int h = 0; h < herofighters; ++h) {
            const size_t i = static_cast<size_t>(h);
            if (partyslots[i] <= 0) continue;
            const int y = 10 * h + 5;
            const int32_t hp = b.stats.cur(h, bstat::hp), maxhp = b.stats.max(h, bstat::hp);
            if (!genbit(genword::options, optionbit::noreadymeter)) {
                centerfuz(66, y + 4, 131, 10, 1, page);
                if (hp > 0) {
                    // A busy hero shows a full bar in colour 9 whatever his meter says. Otherwise
                    // the meter sets the width: 1000 / 7.7 rounds to 130.
                    const bool busy = b.delay[i] > 0 || b.queuedAttack[i] > 0 || b.attacker == h;
                    const int w = busy ? 130 : roundhalfeven(b.readyMeter[i] / 7.7);
                    rectangle(2, y, w, 9, ui(!busy && b.ready[i] ? 10 : 9), page);
                }
            }
            if (!genbit(genword::options, optionbit::nohpmeter)) {
                // The divisor is at least 1, which guards against a maximum of 0. With 50 of 200
                // points the target is 21 pixels, and the bar creeps towards it by one pixel per
                // draw.
                const int target = static_cast<int>(std::floor(87.0 / std::max(maxhp, 1) * hp));
                int32_t& m = b.lifeMeter[i];
                if (m < target) ++m;
                else if (m > target) --m;
                int colour = ui(11);
                // Reached when hp is above its maximum: the bar is cut back to 87 and its colour
                // blinks.
                if (m > 87) { m = 87; colour = ui(11 + blink); }
                centerfuz(180, y + 4, 88, 10, 1, page);
                rectangle(137, y, std::max(m, 0), 9, colour, page);
            }
            const int c = b.heromenu == h ? ui(3 + blink) : ui(1);
            edgeprint(b.name[i], 128 - 8 * static_cast<int>(b.name[i].size()), y, c, page);
            edgeprint(std::to_string(hp) + "/" + std::to_string(maxhp), 136, y, c, page);
            auto marker = [&](int word, int x) { edgeprint(std::string(1, static_cast<char>(gen[static_cast<size_t>(word)] & 255)), x, y, c, page); };
            if (statusinforce(b, h, bstat::poison)) marker(61, 209);
            if (statusinforce(b, h, bstat::stun)) marker(62, 217);
            // Stun and mute use the same place, so mute is printed over stun when both are in
            // force.
            if (statusinforce(b, h, bstat::mute)) marker(64, 217);
        }
    }
    if (b.captiontime > 0 && !b.caption.empty()) {
        // The delay falls by one per draw and holds the caption back until it reaches 0;
        // captiontime is only read here.
        if (b.captiondelay < 1) {
            centerbox(160, 186, 310, 14, 1, page);
            edgeprint(b.caption, centretextx(b.caption, 160), 182, ui(13), page);
        } else {
            --b.captiondelay;
        }
    }
    if (b.heromenu >= 0 && !b.targeting) drawheromenu(b, page);
    auto pointer = [&](int f, int dy) {
        const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
        edgeprint(std::string(1, '\x18'), roundhalfeven(s.x + s.width / 2.0 - 4), s.y + dy, ui(3 + blink), page);
    };
    if (b.targeting) {
        for (int f = 0; f < fighters; ++f) {
            if (!b.selectedTargets[static_cast<size_t>(f)] && f != b.targetcursor) continue;
            pointer(f, -6);
            const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
            const std::string& n = b.name[static_cast<size_t>(f)];
            edgeprint(n, centretextx(n, roundhalfeven(s.x + s.width / 2.0)), s.y - 16, ui(3 + blink), page);
        }
    } else if (b.heromenu >= 0 && !genbit(genword::options, optionbit::nobattlepointer)) {
        pointer(b.heromenu, -5 + 2 * blink);
    }
}

void drawmessages(Battle& b, int page)
{
    if (b.cannotruntimer > 0) {
        const std::string& t = b.captions.cannotrun;
        centerfuz(160, 190, 100, 16, 3, page);
        edgeprint(t, 160 - 4 * static_cast<int>(t.size()), 185, ui(3 + b.parity), page);
    }
    // The break lets only the first running timer with a valid text show, since they share one
    // place on the screen. Text slots count from 1, so 0 means no text.
    for (const ScriptTimer& t : timers) {
        if (t.speed <= 0 || t.textslot <= 0 || t.textslot > static_cast<int>(scripttexts.size())) continue;
        const std::string& s = scripttexts[static_cast<size_t>(t.textslot - 1)].text;
        edgeprint(s, 320 - 10 * static_cast<int>(s.size()), 185, ui(13), page);
        break;
    }
}

void drawdebug(const Battle& b, int page)
{
    for (int f = 0; f < fighters; ++f) {
        const size_t i = static_cast<size_t>(f);
        const int y = 80 + 10 * f;
        const int c = ui(isherosprite(f) ? 3 : 5);
        // Fighters get rows ten pixels apart from y 80 down; a meter of 1000 draws a bar 100
        // pixels long, under the text.
        rectangle(0, y, roundhalfeven(b.readyMeter[i] / 10.0), 4, c, page);
        if (isenemysprite(f)) edgeprint(numtext(enemyword(b, f, 82)), 0, y, c, page);
        std::string line = "v=" + std::to_string(b.sprite[i].v) + " dly=" + std::to_string(b.delay[i]) +
                           " tm=" + std::to_string(b.targetMask[i]) + " hp=" + std::to_string(b.stats.cur(f, bstat::hp)) +
                           " die=" + std::to_string(b.dying[i]);
        if (isenemysprite(f)) line += " fm=" + std::to_string(b.formation[static_cast<size_t>(4 * (f - firstenemy))]);
        edgeprint(line, 20, y, c, page);
    }
}
