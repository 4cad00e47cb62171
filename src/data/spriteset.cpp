/*
 * Moves sprite frames from a lump on disk to a sprite buffer by way of a video page. loadspriteset
 * points the shared record target at page 2 or 3 and reads one whole set into its rows;
 * grabspriteframe then cuts single frames out of those rows. Staging must come first, and the rows
 * must stay untouched until the last grab. loadspriteframes does both in that order.
 */
#include "data/spriteset.h"

#include "data/records.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"

namespace {

bool validtype(int type) { return type >= 0 && type < spritekindcount; }

// Rows of a page a staged record needs; a record may not run off the page.
bool fitsrows(int type, int page, int row)
{
    // Callers must check the type first, since the next line indexes spritekinds with it.
    if (page != 2 && page != 3) return false;
    long end = static_cast<long>(row) * pagewidth + spritekinds[type].recordbytes();
    return row >= 0 && end <= pagebytes;
}

}  // namespace

std::string spritesetpath(int type) { return lumppath("pt" + std::to_string(type)); }

int enemyspritetype(int sizeclass)
{
    if (sizeclass < 0 || sizeclass > 2) {
        debuglog("enemy size " + std::to_string(sizeclass) + " out of range: small");
        return spritetype::smallenemy;
    }
    // Relies on the three enemy types being numbered in size order: class 2 gives 1 + 2 = 3.
    return spritetype::smallenemy + sizeclass;
}

bool loadspriteset(int type, int set, int page, int row)
{
    if (!validtype(type) || !fitsrows(type, page, row)) {
        debuglog("sprite type " + std::to_string(type) + " cannot be staged in page " + std::to_string(page) +
                 " row " + std::to_string(row));
        return false;
    }
    if (set < 0) {
        debuglog("sprite set " + std::to_string(set) + " of type " + std::to_string(type) + " out of range");
        return false;
    }
    // With page 2 or 3 set, the bytes go to the page and scratch is not filled. The target stays
    // set after this call.
    setrecordtarget(scratch.data(), static_cast<int>(scratch.size()), spritekinds[type].recordbytes(), page);
    loadrecordbytes(spritesetpath(type), set, row);
    // Also true when the lump is missing or too short, as loadrecordbytes reports no result.
    return true;
}

int grabspriteframe(int32_t* buffer, int cap, int s, int type, int frame, int page, int row)
{
    if (!validtype(type) || !fitsrows(type, page, row)) return s;
    const SpriteKind& k = spritekinds[type];
    if (frame < 0 || frame >= k.frames) {
        debuglog("sprite frame " + std::to_string(frame) + " of type " + std::to_string(type) + " out of range");
        return s;
    }
    if (s < 0 || static_cast<long>(s) + k.bufferwords() > cap) {
        debuglog("sprite buffer too small for type " + std::to_string(type));
        return s;
    }
    // Frames lie end to end in the staged record, so hero frame 3 starts 3 * 640 = 1920 bytes in.
    grabsprite(buffer, cap, s, frame * k.framebytes(), row, k.width, k.height, page);
    // A hero frame takes 2 + 320 = 322 elements.
    return s + k.bufferwords();
}

int loadspriteframes(int32_t* buffer, int cap, int s, int type, int set, int first, int count, int page,
                     int row)
{
    if (!loadspriteset(type, set, page, row)) return s;
    // A refused frame returns s unchanged, so the next one takes its place without a gap.
    for (int f = first; f < first + count; ++f) s = grabspriteframe(buffer, cap, s, type, f, page, row);
    return s;
}
