/*
 * Answers the questions the menu screens share about party slots, item records and targets outside
 * battle. Loops over the four active slots test them through hashero(), which checks the index
 * before reading partyslots; target tests add the hero's HP and the rules taken from an attack's
 * word 3. Item records come through readitem(), which hands back zeros when there is no record to
 * give.
 */
#include "menus/menucommon.h"

#include "audio/audio.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "util/debuglog.h"
#include "world/party.h"

#include <cstdlib>

void menusound(int word)
{
    if (gen[word] > 0) playsfx(gen[word] - 1);
}

bool hashero(int s)
{
    return s >= 0 && s < partysize && partyslots[static_cast<size_t>(s)] > 0;
}

int nexthero(int from, int dir)
{
    int s = from;
    for (int i = 0; i < 4; ++i) {
        // Adding 4 keeps the remainder from going negative: from 0 with dir -1 this gives 3.
        s = ((s + dir) % 4 + 4) % 4;
        if (hashero(s)) return s;
    }
    return from;
}

int firsthero()
{
    for (int s = 0; s < 4; ++s)
        if (hashero(s)) return s;
    return -1;
}

int activeheroes()
{
    int n = 0;
    for (int s = 0; s < 4; ++s) n += hashero(s);
    return n;
}

void drawwalkframe(int row, int frame, int palslot, int x, int y, int page);

void drawheroframe(int slot, int frame, int x, int y, int page)
{
    if (!hashero(slot) || slot > 3) return;
    int n = 0;
    // With heroes in slots 0 and 2, slot 2 counts one before it and is drawn from row 5.
    for (int s = 0; s < slot; ++s) n += hashero(s);
    drawwalkframe(5 * n, frame, n, x, y, page);
}

ItemRecord readitem(int item, const char* who)
{
    ItemRecord r{};
    if (item < 0 || item > 255) {
        debuglog(std::string(who) + ": no item " + std::to_string(item));
        return r;
    }
    // After a failed load r is cleared, whatever it holds by then.
    if (!loaditemrecord(r.data(), static_cast<int>(r.size()), item)) r.fill(0);
    return r;
}

std::string itemname(int item)
{
    ItemRecord r = readitem(item, "itemname");
    return readwidetext(r.data(), static_cast<int>(r.size()), 0, 8, 0);
}

TargetRules targetrules(int32_t word3)
{
    // Word 3 of 10 reaches dead heroes alone, 4 both dead and living, any other value the living.
    return {.living = word3 != 10, .dead = word3 == 4 || word3 == 10};
}

bool validtarget(int slot, TargetRules r)
{
    if (slot < 0 || slot > 3 || !hashero(slot)) return false;
    const bool dead = herostats[static_cast<size_t>(slot)].cur[statword::hp] <= 0;
    return dead ? r.dead : r.living;
}

int steptarget(int from, int dir, TargetRules r)
{
    int s = from;
    // The fourth try comes back to the starting slot, so it is tested last, after the other three.
    for (int i = 0; i < 4; ++i) {
        s = ((s + dir) % 4 + 4) % 4;
        if (validtarget(s, r)) return s;
    }
    return from;
}

int counttargets(TargetRules r)
{
    int n = 0;
    for (int s = 0; s < 4; ++s) n += validtarget(s, r);
    return n;
}

std::string curmax(int32_t cur, int32_t max)
{
    // Widened first because the absolute value of -2147483648 does not fit in 32 bits.
    return std::to_string(std::llabs(static_cast<long long>(cur))) + "/" +
           std::to_string(std::llabs(static_cast<long long>(max)));
}

std::string statname(int k)
{
    static const char* const defaults[41] = {
        "HP", "MP", "Attack", "Aim", "Defense", "Dodge", "Magic", "Will", "Speed", "Counter",
        "Focus", "Hits", "", "", "", "", "", "Fire", "Ice", "Thunder", "Water", "Earth",
        "Wind", "Light", "Dark", "Hat", "Armour", "Ring", "Cloak", "Magic", "Will", "Hits", "Gold",
        "Experience", "", "DONE", "AUTOSORT", "TRASH", "Weapon", "-REMOVE-", "-EXIT-"};
    if (k < 0 || k > 40) return "";
    return readglobaltext(k, defaults[k], 10);
}

void clearcontrols(int from, int to)
{
    for (int c = from; c <= to; ++c) ctrl[static_cast<size_t>(c)] = 0;
}
