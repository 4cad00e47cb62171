/*
 * Edits an array of 32-bit words in place. line chooses what the keys change: the index, the value
 * or single bits. numberentry() serves the first two with different ranges, while the bit row is
 * toggled directly in step().
 */
#include "menus/wordeditor.h"

#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "menus/menus.h"
#include "ui/widgets.h"

#include <algorithm>

namespace {
bool pressed(int scancode) { return keyval(scancode) > 1; }
// Scancodes of the keys 0-9 and A-F, in bit order.
constexpr int bitkeys[16] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 48, 46, 32, 18, 33};
} // namespace

// Digits are appended away from 0: 12 and key 3 give 123, -5 and key 2 give -52. The 64-bit work
// value leaves room for this before the final clamp to lo and hi.
void numberentry(int32_t& v, int32_t lo, int32_t hi)
{
    int64_t n = v;
    if (pressed(scancode::left)) n = n <= lo ? hi : n - 1;
    if (pressed(scancode::right)) n = n >= hi ? lo : n + 1;
    for (int d = 0; d <= 9; ++d) {
        if (!pressed(d == 0 ? 11 : d + 1)) continue;
        n = n < 0 ? n * 10 - d : n * 10 + d;
        n = std::clamp<int64_t>(n, -1000000000, 1000000000);
    }
    if (pressed(14)) n /= 10;
    if (pressed(12) || pressed(scancode::kpminus)) n = -n;
    v = static_cast<int32_t>(std::clamp<int64_t>(n, lo, hi));
}

// An empty span gives highest -1, which makes step() return false at once.
WordEditor::WordEditor(std::span<int32_t> w, int h, std::string t)
    : words(w), highest(std::min(h, static_cast<int>(w.size()) - 1)), title(std::move(t))
{
}

void WordEditor::enter()
{
    clearpage(0);
    clearpage(1);
}

bool WordEditor::step()
{
    blink = !blink;
    if (highest < 0 || pressed(scancode::esc)) return false;
    if (pressed(scancode::up)) line = std::max(line - 1, 0);
    if (pressed(scancode::down)) line = std::min(line + 1, 2);
    int32_t& word = words[static_cast<size_t>(index)];
    if (line == 0) {
        numberentry(index, 0, highest);
    } else if (line == 1) {
        numberentry(word, -32768, 32767);
    } else {
        // Bit 15 is the sign after the cast, so toggling it in 0 gives -32768.
        for (int b = 0; b < 16; ++b)
            if (pressed(bitkeys[b])) word = static_cast<int16_t>(static_cast<uint16_t>(word) ^ (1u << b));
    }
    return true;
}

void WordEditor::draw(int page)
{
    clearpage(page);
    edgeprint("DEBUG MODE", 120, 50, uilook[13], page);
    Panel{160, 100, 140, 60, 1}.draw(page);
    const int32_t word = words[static_cast<size_t>(index)];
    std::string bits;
    // Lowest bit first, to match the key row drawn below: 5 reads 101 and then zeros.
    for (int b = 0; b < 16; ++b) bits += ((word >> b) & 1) ? '1' : '0';
    const std::string rows[3] = {title + "(" + std::to_string(index) + ")", "value =" + numtext(word), bits};
    for (int i = 0; i < 3; ++i)
        edgeprint(rows[i], centretextx(rows[i], 160), 80 + 10 * i, i == line ? uilook[blink ? 3 : 4] : uilook[1], page);
    edgeprint("0123456789ABCDEF", 96, 110, uilook[5], page);
}

void debugwordeditor(int32_t* array, int size, int highest, const char* title)
{
    WordEditor e(std::span<int32_t>(array, static_cast<size_t>(std::max(size, 0))), highest, title);
    runscreen(e);
}
