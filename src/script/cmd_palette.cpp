// Palette and screen commands: reading and changing entries of the master
// palette (on the old 0..63 scale and as packed 0xRRGGBB colours), tints and
// greys over a range, reloading and showing it, and fades.
#include "script/cmdargs.h"

#include "data/palette.h"
#include "gfx/text.h"
#include "gfx/video.h"

#include <algorithm>
#include <cmath>

namespace {

// Entry a (0..255), or nullptr (logged).
Rgb* entry(int32_t id, int32_t a)
{
    // Callers must test for nullptr; the refusal is already logged, so they just skip their work.
    if (a >= 0 && a <= 255) return &masterpalette[static_cast<size_t>(a)];
    commandrefused(id, "no palette entry" + numtext(a));
    return nullptr;
}

// Component b (0 red, 1 green, 2 blue) of an entry, or nullptr (logged).
uint8_t* component(int32_t id, Rgb& c, int32_t b)
{
    switch (b) {
    case 0: return &c.r;
    case 1: return &c.g;
    case 2: return &c.b;
    default: commandrefused(id, "no colour component" + numtext(b)); return nullptr;
    }
}

// The 64-bit parameter lets callers pass sums that would overflow 32 bits before they are clamped.
uint8_t clampbyte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// The old six-bit scale: v (0..63) is stored as 4v + 3, except 0.
uint8_t fromsixbits(int64_t v) { return v <= 0 ? 0 : clampbyte(4 * std::min<int64_t>(v, 63) + 3); }

// Red 255, green 128, blue 0 gives 0xFF8000; the top byte stays 0, so the result is never
// negative.
int32_t packed(const Rgb& c) { return (c.r << 16) | (c.g << 8) | c.b; }

// The entries clamp(first, 0, 255) .. clamp(last, 0, 255).
template <typename F> void eachentry(int32_t first, int32_t last, F f)
{
    // Both ends are clamped rather than refused, so 300..400 touches entry 255 alone, while a
    // first above last after clamping touches nothing.
    for (int i = std::clamp(first, 0, 255); i <= std::clamp(last, 0, 255); ++i) f(masterpalette[static_cast<size_t>(i)]);
}

// The editing commands change masterpalette only; updatepalette is what hands the result to
// setpalette. A refused entry or component leaves resultregister as it was, and the command still
// counts as handled.
bool palettecommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2);
    switch (id) {
    case cmd::readcolor:
        if (Rgb* e = entry(id, a))
            if (uint8_t* v = component(id, *e, b)) resultregister = static_cast<int32_t>(std::nearbyint(*v / 4.0));
        return true;
    case cmd::writecolor:
        // The value is on the 0..63 scale: 10 is stored as 43, 63 as 255, and anything negative as
        // 0.
        if (Rgb* e = entry(id, a))
            if (uint8_t* v = component(id, *e, b)) *v = fromsixbits(c);
        return true;
    case cmd::tweakpalette:
        // Changes are in steps of 4 and widened to 64 bits before multiplying. With a = -5, a red
        // of 10 would become -10 and is stored as 0.
        eachentry(cmdarg(3, 0), cmdarg(4, 255), [=](Rgb& e) {
            e.r = clampbyte(e.r + 4 * static_cast<int64_t>(a));
            e.g = clampbyte(e.g + 4 * static_cast<int64_t>(b));
            e.b = clampbyte(e.b + 4 * static_cast<int64_t>(c));
        });
        return true;
    case cmd::greyscalepalette:
        eachentry(a, b, [](Rgb& e) {
            // The grey is the plain average, rounded: 10, 20 and 31 add up to 61 and give 20.
            uint8_t grey = clampbyte(static_cast<int64_t>(std::nearbyint((e.r + e.g + e.b) / 3.0)));
            e = Rgb{grey, grey, grey};
        });
        return true;
    case cmd::resetpalette: loadpalette(masterpalette, gen[genword::masterpal]); return true;
    case cmd::updatepalette: setpalette(masterpalette); return true;
    case cmd::readpalettecolor: if (Rgb* e = entry(id, a)) resultregister = packed(*e); return true;
    case cmd::writepalettecolor:
        // Only the low 24 bits of b count; whatever is in its top byte is masked away.
        if (Rgb* e = entry(id, a))
            *e = Rgb{static_cast<uint8_t>((b >> 16) & 255), static_cast<uint8_t>((b >> 8) & 255), static_cast<uint8_t>(b & 255)};
        return true;
    // Components here are on the full 0..255 scale and clamped, so 300 counts as 255.
    case cmd::rgb: resultregister = packed(Rgb{clampbyte(a), clampbyte(b), clampbyte(c)}); return true;
    case cmd::colorcomponent:
        switch (b) {
        case 0: resultregister = (a >> 16) & 255; break;
        case 1: resultregister = (a >> 8) & 255; break;
        case 2: resultregister = a & 255; break;
        default: break;
        }
        return true;
    // The target colour uses the 0..63 scale, unlike the rgb command: 63 becomes 255.
    case cmd::fadescreenout: fadeout(fromsixbits(a), fromsixbits(b), fromsixbits(c)); return true;
    case cmd::fadescreenin: fadein(); return true;
    default: return false;
    }
}

CommandGroup reg(25, palettecommands);
}
