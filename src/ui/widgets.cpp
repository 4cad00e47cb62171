/*
 * Turns the frame's controls into cursor movement and accept or cancel events, and draws the small
 * boxes and text lines built around them. CursorList carries the state: its moves end in place,
 * which keeps the cursor within the items and the view around the cursor. YesNoQuestion runs a
 * two-item list and translates its events into an answer.
 */
#include "ui/widgets.h"

#include "audio/audio.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "state/gamestate.h"

#include <algorithm>

namespace {

// The gen word holds the sound number plus one: 5 plays sound 4, and 0 plays nothing.
void sound(int word)
{
    if (gen[word] > 0) playsfx(gen[word] - 1);
}

int pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }

} // namespace

bool CursorList::move(int delta)
{
    const int n = rules.count;
    if (n <= 0 || delta == 0) return false;
    int to = cursor + delta;
    if (to < 0 || to >= n) {
        // The second modulo brings negative values into range: with 5 items, -1 becomes 4 and 6
        // becomes 1.
        if (rules.wrap) to = ((to % n) + n) % n;
        else to = std::clamp(to, 0, n - 1);
    }
    if (to == cursor) return false;
    place(to);
    return true;
}

void CursorList::place(int i)
{
    cursor = rules.count > 0 ? std::clamp(i, 0, rules.count - 1) : 0;
    const int cols = std::max(rules.columns, 1);
    if (rules.rows <= 0) {
        top = 0;
        return;
    }
    // Scrolls by whole rows and only as far as needed, so top stays a multiple of the columns.
    // With 2 columns, 3 rows and top 0, item 9 is in row 4 and top becomes 4.
    const int row = cursor / cols, toprow = top / cols;
    if (row < toprow) top = row * cols;
    else if (row >= toprow + rules.rows) top = (row - rules.rows + 1) * cols;
}

bool CursorList::shown(int i) const
{
    if (i < 0 || i >= rules.count) return false;
    if (rules.rows <= 0) return true;
    return i >= top && i < top + rules.rows * std::max(rules.columns, 1);
}

int CursorList::colour(int i) const
{
    return i == cursor ? uilook[blink ? 3 : 4] : uilook[1];
}

CursorEvent CursorList::update()
{
    const int cols = std::max(rules.columns, 1);
    bool moved = false;
    if (pressed(control::up)) moved |= move(-cols);
    if (pressed(control::down)) moved |= move(cols);
    if (cols > 1 || rules.leftright) {
        if (pressed(control::left)) moved |= move(-1);
        if (pressed(control::right)) moved |= move(1);
    }
    if (rules.pagekeys && rules.rows > 0) {
        const int page = rules.rows * cols;
        // Paging clamps here instead of calling move, which would wrap past the ends when the wrap
        // rule is set.
        auto stopatend = [&](int delta) {
            int to = std::clamp(cursor + delta, 0, std::max(rules.count - 1, 0));
            if (to == cursor) return false;
            place(to);
            return true;
        };
        if (keyval(scancode::pageup) > 1) moved |= stopatend(-page);
        if (keyval(scancode::pagedown) > 1) moved |= stopatend(page);
    }
    CursorEvent e = moved ? CursorEvent::moved : CursorEvent::none;
    // Accept and cancel replace a move in the same frame, but the cursor has already moved, so
    // accept applies to the new item. Use wins over menu.
    if (pressed(control::use)) e = CursorEvent::accept;
    else if (pressed(control::menu)) e = CursorEvent::cancel;
    if (rules.sounds) {
        if (e == CursorEvent::moved) sound(genword::sfxcursor);
        else if (e == CursorEvent::accept) sound(genword::sfxaccept);
        else if (e == CursorEvent::cancel) sound(genword::sfxcancel);
    }
    return e;
}

void Panel::draw(int page) const
{
    if (fuzzy) centerfuz(x, y, w, h, style, page);
    else centerbox(x, y, w, h, style, page);
}

YesNoQuestion::YesNoQuestion() { list.rules.count = 2; }

bool YesNoQuestion::update()
{
    list.rules.count = 2;
    list.rules.sounds = sounds;
    CursorEvent e = list.update();
    if (e == CursorEvent::accept) answer = list.cursor == 0 ? 1 : 0;
    else if (e == CursorEvent::cancel) answer = 0;
    // The answer stays set, so later calls keep returning true until the owner puts -1 back.
    return answer >= 0;
}

void YesNoQuestion::draw(int page)
{
    size_t widest = std::max({question.size(), yes.size(), no.size()});
    Panel{x, y, static_cast<int>(16 + 8 * widest), 40, style, false}.draw(page);
    edgeprint(question, centretextx(question, x), y - 14, uilook[13], page);
    edgeprint(yes, centretextx(yes, x), y - 2, list.colour(0), page);
    edgeprint(no, centretextx(no, x), y + 8, list.colour(1), page);
    // The blink phase advances here and not in update, so the question must be drawn once per
    // frame for a steady blink.
    list.blinkstep();
}

std::string numberline(int64_t value, const std::string& unit)
{
    return unit.empty() ? numtext(value) : numtext(value) + " " + unit;
}

void drawnumberline(int64_t value, const std::string& unit, int x, int y, int colour, bool right, int page)
{
    std::string t = numberline(value, unit);
    // Characters are 8 pixels wide: nine of them ending at x 300 start at 228.
    edgeprint(t, right ? x - 8 * static_cast<int>(t.size()) : x, y, colour, page);
}
