// Saving the running game into a slot of the save file and loading it back.
// Slots are 0..31 (scripts and menus number them 1..32) and 32, the quick
// save. A slot holds general data, NPCs, tags, the party, inventory, shop
// stock, trail, vehicle and globals; never running scripts.
#pragma once

#include "save/savefile.h"

#include <cstdint>
#include <string>

constexpr int savedversion = 3;
constexpr int savedmarker = 4444;

// The running game as a version-3 slot image.
void buildslotimage(SlotImage& image);
// Copies a version 2 or 3 image into the running game (after reloading the
// general data): the current map, encounter steps, party and the rest.
void applyslotimage(const SlotImage& image);

// False (with a debug-log line) when the slot could not be written; the
// save file is then as it was.
bool savegame(int slot);
// Loads slot 0..32. Checks the slot first: an empty, unknown-version or
// unreadable slot changes nothing and returns false (with a debug-log line).
bool loadgame(int slot);
// F2: saves into the quick-save slot and says on screen whether it worked.
bool quicksave();
// Reads a slot that loadgame would accept into image; false otherwise.
bool readloadableslot(int slot, SlotImage& image);

// Numbers and names stored one character code per word. A number is written
// as numtext writes it (a leading blank when not negative); with
// blanksaszero every blank is stored as 0. Codes past the room are dropped.
void puttextwords(int32_t* words, int room, const std::string& text, bool blanksaszero);
// The characters whose codes lie in 1..255, joined (others are skipped).
std::string gettextwords(const int32_t* words, int room);
// The numeric value of a stored number text: blanks, an optional sign and
// digits; saturated at the int32 range.
int32_t textnumber(const std::string& text);
