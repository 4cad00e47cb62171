/*
 * Builds, runs and draws the screen on which a save slot is picked, and hands the pick back as a
 * number without saving or loading anything itself. Constructing the menu reads the four summaries
 * and loads the hero sprites, so later frames work from memory for both. The screen runner then
 * drives step, which moves the cursor and records a result, and draw, which paints over the
 * background kept in page 3. Pages 2 and 3 are borrowed from the rest of the game and put back.
 */
#include "save/slotmenu.h"

#include "state/gamestate.h"
#include "data/font.h"
#include "data/palette.h"
#include "data/records.h"
#include "data/spriteset.h"
#include "gfx/input.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "save/savegame.h"
#include "world/map.h"

#include <algorithm>

// Choosing a slot sets this in the load modes too, but only a menu in save mode starts its cursor
// from it.
int rememberedslot = 0;

namespace {

const int heroframewords = spritekinds[spritetype::hero].bufferwords();

// Sprite buffer element of pose p of hero i in slot s.
int spriteat(int s, int i, int p) { return ((s * 4 + i) * 2 + p) * heroframewords; }

// Words of record A and B a summary needs.
constexpr int partyat = 2763, statsat = 3305, namesat = 11259, genat = 34, markerat = 6060, stats2at = 6061;

std::string text(int n, const char* deflt) { return readglobaltext(n, deflt, 10); }

} // namespace

// A unit of zero or less is left out, and each part ends in a blank: 0, 1, 5 gives "1 hour 5
// minutes ", and three zeros give an empty string.
std::string playtimetext(int days, int hours, int minutes)
{
    std::string out;
    auto add = [&](int v, int one, const char* onedefault, int many, const char* manydefault) {
        if (v == 1) out += std::to_string(v) + " " + text(one, onedefault) + " ";
        else if (v >= 2) out += std::to_string(v) + " " + text(many, manydefault) + " ";
    };
    add(days, 154, "day", 155, "days");
    add(hours, 156, "hour", 157, "hours");
    add(minutes, 158, "minute", 159, "minutes");
    return out;
}

// Any failure, or a version other than savedversion, returns the default summary: unused, with
// every picture -1. The menu then shows an empty panel.
SlotSummary readslotsummary(int slot)
{
    SlotSummary sum;
    SlotImage image;
    if (!readslot(slot, image) || image.version() != savedversion) return sum;
    sum.used = true;
    // With the marker present, record B holds picture and palette six words apart per hero: place
    // 2 reads words 6073 and 6074. Without it they come from the game's hero records.
    const bool marked = image.b[markerat] == savedmarker;
    int leader = -1;
    for (int i = 0; i < 4; ++i) {
        // Party places store the hero number plus one, so 0 means empty and the record lookup
        // subtracts one again.
        const int hero1 = image.a[static_cast<size_t>(partyat + i)];
        if (hero1 <= 0) continue;
        // The leader is the first filled place, which need not be place 0.
        if (leader < 0) leader = i;
        if (marked) {
            sum.picture[static_cast<size_t>(i)] = image.b[static_cast<size_t>(stats2at + 6 * i)];
            sum.palette[static_cast<size_t>(i)] = image.b[static_cast<size_t>(stats2at + 6 * i + 1)];
        } else {
            std::array<int32_t, herowords> r{};
            loadherorecord(r.data(), herowords, hero1 - 1);
            sum.picture[static_cast<size_t>(i)] = r[17];
            sum.palette[static_cast<size_t>(i)] = r[18];
        }
    }
    // An empty party still leaves the slot used; only its name and level stay blank.
    if (leader >= 0) {
        // Each name takes 17 words, one code per word. Codes outside 1..254 are skipped, and the
        // name stops at 16 characters.
        for (int k = 0; k < 17 && sum.name.size() < 16; ++k) {
            const int c = image.a[static_cast<size_t>(namesat + 17 * leader + k)];
            if (c >= 1 && c <= 254) sum.name += static_cast<char>(c);
        }
        // numtext puts a blank before a number that is not negative, which separates it from the
        // word: "Level" and 12 give "Level 12".
        sum.level = readglobaltext(43, "Level", 10) + numtext(image.a[static_cast<size_t>(statsat + 28 * leader + 12)]);
    }
    sum.playtime = playtimetext(image.a[genat + 51], image.a[genat + 52], image.a[genat + 53]);
    sum.mapname = mapname(image.a[1]);
    return sum;
}

// Up and down run through a ring of the left button and slots 0 to 3. The right button joins that
// ring at the same point as the left: from -2, up gives 3 and down gives 0. Left and right act
// only on the button row, and only in the load modes, so save mode never reaches -2.
int slotmenucursor(int cursor, int control, int mode)
{
    const bool load = mode != slotmode::save;
    if (control == control::up) return cursor == -2 ? 3 : (cursor <= -1 ? 3 : cursor - 1);
    if (control == control::down) return cursor == -2 ? 0 : (cursor >= 3 ? -1 : cursor + 1);
    if (load && cursor < 0 && control == control::left) return -1;
    if (load && cursor < 0 && control == control::right) return -2;
    return cursor;
}

SlotMenu::SlotMenu(int mode) : mode_(mode)
{
    answer_.rules = {.count = 2, .wrap = true};
    // With nothing remembered, 0 - 1 puts a save menu on the left button. The range check below
    // matters because step and draw use the cursor as an index into the summaries.
    cursor_ = mode == slotmode::save ? rememberedslot - 1 : 0;
    if (cursor_ < -1 || cursor_ > 3) cursor_ = -1;
    // The position of the slot after the last one is the total size: 4 slots of 4 heroes with 2
    // poses make 32 frames.
    sprites_.assign(static_cast<size_t>(spriteat(slotmenuslots, 0, 0)), 0);
    // Battle pictures are staged in page 2, which holds the walkabout's
    // sprites; it is put back as it was.
    const Page keep = vpage(2);
    for (int s = 0; s < slotmenuslots; ++s) {
        summaries_[static_cast<size_t>(s)] = readslotsummary(s);
        for (int i = 0; i < 4; ++i) {
            const int pic = summaries_[static_cast<size_t>(s)].picture[static_cast<size_t>(i)];
            if (pic < 0) continue;
            // A picture the game lacks stays blank rather than showing what
            // the rows held before.
            std::fill(vpage(2).begin(), vpage(2).begin() + pagewidth * 16, static_cast<uint8_t>(0));
            loadspriteframes(sprites_.data(), static_cast<int>(sprites_.size()), spriteat(s, i, 0), spritetype::hero,
                             pic, 0, 2, 2, 0);
        }
    }
    vpage(2) = keep;
}

bool SlotMenu::anyused() const
{
    return std::any_of(summaries_.begin(), summaries_.end(), [](const SlotSummary& s) { return s.used; });
}

void SlotMenu::choose(int result)
{
    result_ = result;
    done_ = true;
    if (result >= 0) rememberedslot = result + 1;
}

// draw starts every frame from page 3, so the visible screen has to be copied there before the
// first one. Mode 2 takes page 3 as it stands and asks for a fade instead.
void SlotMenu::enter()
{
    if (mode_ == slotmode::loadatstart) fadecountdown = 1;
    else copypage(vispage, 3);
}

// While the question is open it takes all input, so the cursor cannot leave the slot being asked
// about. Otherwise the menu key comes first, then movement, then use, which therefore acts on the
// cursor's new place.
bool SlotMenu::step()
{
    if (done_) return false;
    ++tick_;
    const bool load = mode_ != slotmode::save;
    if (asking_) {
        // Up and down toggle, use takes the answer, menu backs out as "No".
        switch (answer_.update()) {
        case CursorEvent::cancel: asking_ = false; break;
        case CursorEvent::accept:
            asking_ = false;
            if (answer_.cursor == 0) choose(cursor_);
            break;
        default: break;
        }
        return !done_;
    }
    if (ctrl[control::menu] > 1) {
        choose(load ? slotmenuexit : slotmenunewgame);
        return false;
    }
    // The directions apply one after another within a tick: up and right together from slot 0 go
    // to -1 and then -2 in a load mode.
    for (int c : {control::up, control::down, control::left, control::right})
        if (ctrl[static_cast<size_t>(c)] > 1) cursor_ = slotmenucursor(cursor_, c, mode_);
    if (ctrl[control::use] > 1) {
        // The button positions -1 and -2 are also the result values, so the cursor can be returned
        // unchanged.
        if (cursor_ < 0) {
            choose(cursor_);
        } else if (load) {
            // Use on an empty slot does nothing when loading. When saving, an empty slot is taken
            // at once and a used one asks first.
            if (summaries_[static_cast<size_t>(cursor_)].used) choose(cursor_);
        } else if (!summaries_[static_cast<size_t>(cursor_)].used) {
            choose(cursor_);
        } else {
            asking_ = true;
            answer_.place(0);
        }
    }
    return !done_;
}

void SlotMenu::drawslot(int s, int page)
{
    const SlotSummary& sum = summaries_[static_cast<size_t>(s)];
    if (!sum.used) return;
    // The selected slot alternates between two colours every tick, while its heroes below change
    // pose every second tick: ticks 0 and 1 show pose 0, ticks 2 and 3 pose 1.
    const int colour = cursor_ == s ? uilook[tick_ % 2 ? 3 : 4] : uilook[1];
    for (int i = 0; i < 4; ++i) {
        if (sum.picture[static_cast<size_t>(i)] < 0) continue;
        std::array<int32_t, 8> pal{};
        loadpal16(pal.data(), static_cast<int>(pal.size()), 0, sum.palette[static_cast<size_t>(i)], spritetype::hero,
                  sum.picture[static_cast<size_t>(i)]);
        const int pose = cursor_ == s ? (tick_ / 2) % 2 : 0;
        drawsprite(sprites_.data(), static_cast<int>(sprites_.size()), spriteat(s, i, pose), pal.data(),
                   static_cast<int>(pal.size()), 0, 140 + 42 * i, 20 + 44 * s, page, true);
    }
    edgeprint(sum.name, 14, 21 + 44 * s, colour, page);
    edgeprint(sum.level, 14, 30 + 44 * s, colour, page);
    edgeprint(sum.playtime, 14, 39 + 44 * s, colour, page);
    edgeprint(sum.mapname, 14, 48 + 44 * s, colour, page);
}

// Painting order matters: background, panels, the highlight over the selected panel, then the text
// and heroes, and last the question, which must cover the slot it asks about.
void SlotMenu::draw(int page)
{
    const bool load = mode_ != slotmode::save;
    const int selected = uilook[tick_ % 2 ? 3 : 4];
    copypage(3, page);
    Panel{50, 10, 80, 12, 15}.draw(page);
    if (load) Panel{270, 10, 80, 12, 15}.draw(page);
    for (int s = 0; s < slotmenuslots; ++s) Panel{160, 40 + 44 * s, 310, 42, 15}.draw(page);
    const int highlight = load ? 2 : 1;
    if (cursor_ >= 0) Panel{160, 40 + 44 * cursor_, 312, 44, highlight}.draw(page);
    else Panel{cursor_ == -1 ? 50 : 270, 10, 82, 14, highlight}.draw(page);
    for (int s = 0; s < slotmenuslots; ++s) drawslot(s, page);
    const std::string left = load ? text(52, "New Game") : text(59, "CANCEL");
    edgeprint(left, centretextx(left, 50), 5, cursor_ == -1 ? selected : uilook[1], page);
    if (load) {
        const std::string right = text(53, "Exit");
        edgeprint(right, centretextx(right, 270), 5, cursor_ == -2 ? selected : uilook[1], page);
    }
    if (asking_) {
        const std::string q = readglobaltext(102, "Replace Old Data?", 20);
        const std::string yes = text(44, "Yes"), no = text(45, "No");
        const int s = cursor_;
        // Characters are 8 pixels wide. The question ends at x 200 and the answers start at 216;
        // the default texts give 136 + 24 + 40 = 200 pixels.
        const int w = 8 * static_cast<int>(q.size()) + 8 * static_cast<int>(std::max(yes.size(), no.size())) + 40;
        Panel{160, 14 + 44 * s, w, 22, 3}.draw(page);
        edgeprint(q, 200 - 8 * static_cast<int>(q.size()), 9 + 44 * s, uilook[13], page);
        edgeprint(yes, 216, 5 + 44 * s, answer_.cursor == 0 ? selected : uilook[1], page);
        edgeprint(no, 216, 14 + 44 * s, answer_.cursor == 1 ? selected : uilook[1], page);
    }
}

int slotmenu(int mode)
{
    SlotMenu menu(mode);
    // With no slot to load, the menu is never shown and the caller gets the new-game result
    // directly.
    if (mode != slotmode::save && !menu.anyused()) return slotmenunewgame;
    const Page keep = vpage(3);
    runscreen(menu);
    vpage(3) = keep;
    // The key that closed the menu does not act again where it returns.
    ctrl[control::use] = 0;
    ctrl[control::menu] = 0;
    // If the runner ends without a choice, the result is the one the menu key would have given in
    // that mode.
    return menu.done() ? menu.result() : (mode == slotmode::save ? slotmenunewgame : slotmenuexit);
}
