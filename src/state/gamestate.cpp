/*
 * Holds the storage behind a running game's state and the small functions that read and write its
 * packed bits. Tag tests go from istag through readtag to readbit, while settag writes through
 * setbit, both on the same tags array. gen starts with no words and drops writes until
 * allocatestate has sized it, so that call must come before anything is stored here; a later call
 * wipes the arrays again.
 */
#include "state/gamestate.h"

#include "util/debuglog.h"

GenData gen;
std::array<int32_t, 21> gmap;
std::array<int32_t, 128> tags;
std::array<int32_t, 1025> globals;
std::array<int32_t, partysize> partyslots;
std::array<std::string, partysize> heronames;
std::array<HeroStats, partysize> herostats;
std::array<std::array<int32_t, 2>, partysize> heroexp;
std::array<std::array<int32_t, 8>, partysize> levelmp;
std::array<std::array<int32_t, 6>, partysize> battlemenus;
std::array<std::array<std::array<int32_t, 24>, 4>, partysize> spelllists;
std::array<std::array<int32_t, 5>, partysize> equipment;
std::array<std::array<int32_t, 5>, partysize> herobits;
std::array<int32_t, 4> lockedslots;
std::array<std::array<int32_t, shopstockentries>, shopcount> shopstock;
std::array<std::array<int32_t, 4>, maxheroes> herotags;
std::array<std::array<int32_t, 4>, 256> itemtags;
std::array<InventorySlot, inventorysize> inventory;
std::array<int32_t, 16> trailx, traily, trailz, traildir;
std::array<int32_t, 4> stepx, stepy, walkspeed, walkframe;
std::array<int32_t, 22> vehiclestate;
std::array<int32_t, 48003> maptiles;
std::array<int32_t, 16003> mappass;
std::array<std::array<int32_t, npcdefwords>, npcdefcount> npcdefs;
std::array<NpcInstance, npcinstances + 1> npcs;
std::array<int32_t, 41> tileanimdefs;
std::array<std::array<int32_t, 2>, 3> tileanimstate;
std::array<ScriptTimer, 16> timers;
std::array<ScriptString, 32> scripttexts;
std::array<int32_t, 21> ctrl;
std::array<int32_t, 21> ctrlmap;
std::array<int32_t, 15> joycal;
std::array<int32_t, 3> joypresent;
std::array<Rgb, 256> masterpalette;
std::array<int32_t, 48> uilook;
std::array<std::array<int32_t, 2>, 56> charmap;
std::array<int32_t, 449> walkpalettes;
std::array<int32_t, 16385> scratch;
std::array<int32_t, 1025> fonttable;

int drawpage = 1, vispage = 0;
int frameperiod = 80;
int musicvolume = 0;
int32_t gold = 0;
int32_t camerax = 0, cameray = 0;
bool gameover = false;
int quittotitle = 0;
int topscript = -1;
std::array<int32_t, 255> formationsetfreq;

// Only a negative n is caught here: the caller must keep w + n / 16 inside the array, as the
// std::array overload does before calling this. With w = 0, n = 20 reads bit 4 of element 1.
bool readbit(const int32_t* array, int w, int n)
{
    if (n < 0) return false;
    return (array[w + n / 16] >> (n % 16)) & 1;
}

void setbit(int32_t* array, int ub, int w, int n, bool value)
{
    // n is tested apart because division rounds toward zero: n = -1 would give element w and pass
    // the bounds check.
    int e = (n < 0) ? -1 : w + n / 16;
    if (n < 0 || e > ub || e < 0) {
        debuglog("setbit overflow: ub " + std::to_string(ub) + ", w " + std::to_string(w) +
                 ", b " + std::to_string(n));
        return;
    }
    int32_t mask = 1 << (n % 16);
    if (value) array[e] |= mask;
    else array[e] &= ~mask;
}

bool readtag(int n)
{
    if (n < 0 || n > 2047) return false;
    return readbit(tags.data(), 0, n);
}

// Tag 2048 would fall in element 128, past the last index 127, so setbit logs it and changes
// nothing.
void settag(int n, bool value)
{
    setbit(tags, 0, n, value);
}

// Conditions 1 and -1 are constants, so tags 0 and 1 cannot be tested here. With t = -5 the answer
// is true while tag 5 is clear; a tag above 2047 reads as clear, so t = -3000 is true.
bool istag(int t, bool deflt)
{
    if (t == 0) return deflt;
    if (t == 1) return false;
    if (t == -1) return true;
    if (t > 1) return readtag(t);
    if (t == INT32_MIN) return true;   // -t does not exist: no tag that large is set
    return !readtag(-t);
}

// A word past the loaded size reads 0, so its bits are false.
bool genbit(int word, int bit)
{
    return (gen.get(word) >> bit) & 1;
}

template <typename A> static void zero(A& a) { a = A{}; }

void allocatestate()
{
    gen.resize(105);
    zero(gmap); zero(tags); zero(globals); zero(partyslots); zero(heronames); zero(herostats);
    zero(heroexp); zero(levelmp); zero(battlemenus); zero(spelllists); zero(equipment);
    zero(herobits); zero(lockedslots); zero(shopstock); zero(herotags); zero(itemtags); zero(inventory);
    zero(trailx); zero(traily); zero(trailz); zero(traildir); zero(stepx); zero(stepy);
    zero(walkspeed); zero(walkframe); zero(vehiclestate); zero(maptiles); zero(mappass);
    zero(npcdefs); zero(npcs); zero(tileanimdefs); zero(tileanimstate); zero(timers);
    zero(scripttexts); zero(ctrl); zero(ctrlmap); zero(joycal); zero(joypresent);
    zero(masterpalette); zero(uilook); zero(charmap); zero(walkpalettes); zero(scratch);
    zero(fonttable); zero(formationsetfreq);
    // musicvolume is not among these and keeps its value.
    drawpage = 1; vispage = 0; frameperiod = 80;
    gold = 0; camerax = 0; cameray = 0; gameover = false; quittotitle = 0; topscript = -1;
}
