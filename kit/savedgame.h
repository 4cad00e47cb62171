// Saved games for tests and for inspection: a slot built field by field and
// read back field by field, with the kit's own table of where each field
// lives. Tests compare the player's writer and reader against it (and both
// against hand-worked bytes), so the two cannot be wrong together.
//
//   KitSavedSlot s;                    // version 3, both 4444 markers
//   s.setgold(123);
//   s.setparty(0, 1);                  // hero 0 in party slot 0
//   writefilebytes(dir / "game.sav", kitsavefile({{0, s}}));
#pragma once

#include "lumpset.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

constexpr int kitslotbytes = 60000;

struct KitSavedSlot {
    std::vector<int32_t> a = std::vector<int32_t>(15000, 0);   // record A, 16-bit words
    std::vector<int32_t> b = std::vector<int32_t>(15000, 0);   // record B

    explicit KitSavedSlot(int version = 3, bool markers = true);

    void setmap(int map);
    void setleader(int x, int y, int dir);
    void setencounter(int steps);
    void setcamera(int x, int y);
    void setgold(int32_t gold);                 // as text, blanks stored as 0
    void setgen(int word, int value);           // general data word 0..500
    void setnpc(int i, int x, int y, int def1, int dir, int frame, int dx = 0, int dy = 0);
    void settagword(int word, int value);       // tag bitset word 0..126
    void setparty(int slot, int hero1);         // hero + 1, 0 empty
    void setstat(int slot, int block, int word, int value);   // words 0..16
    void setexp(int slot, int entry, int32_t value);
    void setname(int slot, const std::string& name);
    void setinventory(int i, int item, int count, const std::string& text);   // item -1: empty
    void setequip(int slot, int place, int item1);
    void setshopstock(int shop, int entry, int value);
    void setlocked(int word, int value);
    void settrail(int hero, int x, int y, int dir);   // heroes 1..3
    void setglobal(int g, int32_t value);
    void setvehicle(int i, int value);
    void setherobits(int slot, int entry, int value);

    Bytes bytes() const;                        // 60000 bytes
};

// A save file holding the given slots (0..32), as long as the highest one.
Bytes kitsavefile(const std::map<int, KitSavedSlot>& slots);
// Every field of one slot (60000 bytes, missing bytes read 0) as JSON.
nlohmann::json kitslotjson(const uint8_t* bytes, size_t n);
// Every used slot of a save file: [{"slot": s, ...fields}, ...].
nlohmann::json kitsavefilejson(const Bytes& file);
