// The save file: fixed-size slots of two 30000-byte records each, 60000 × s
// bytes into the file, the file only as long as the highest slot written.
// Every write replaces the whole file through a flushed file beside it
// (platform::replacefile), so a crash or a full disk never tears a slot or
// loses the old file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int slotbytes = 60000;
constexpr int slotrecordwords = 15000;      // each of the slot's two records
constexpr int quicksaveslot = 32;           // F2 / F3; one past the 32 slots scripts use
constexpr int savefileslots = 33;

// One slot as 16-bit words, sign-extended: record A (a) and record B (b).
struct SlotImage {
    std::array<int32_t, slotrecordwords> a{};
    std::array<int32_t, slotrecordwords> b{};
    int version() const { return a[0]; }
    std::vector<uint8_t> bytes() const;
    // The slot's slotbytes bytes, little-endian words, written at out.
    void writebytes(uint8_t* out) const;
    // bytes shorter than a slot read as 0 past their end.
    void setbytes(const uint8_t* p, size_t n);
};

// Where saves go: the game's directory when this user may write it, else
// $XDG_DATA_HOME/veldante/ (default ~/.local/share/veldante/) under the same
// name. Start-up calls this once; session.savefile holds the answer.
std::string choosesavefile(const std::string& besidegame);

// Slot s (0..32) of the save file, zeroed first: bytes past the end of the
// file (or a missing file) read as 0. False, with a debug-log line, when the
// file exists and cannot be read, or s is out of range.
bool readslot(int s, SlotImage& out);
// Writes slot s (0..32), growing the file with zeros up to it. False (with a
// debug-log line) when it cannot; the file is then as it was.
bool writeslot(int s, const SlotImage& image);

// Word 0 of slot (1..32): its version, 0 when empty, missing or unreadable.
int slotversion(int slot);
// A slot (0..32) that loadgame accepts: version 2 or 3.
bool slotloadable(int s);
// Clears word 0 of slot s (0..32), leaving the rest; a slot past the end of
// the file is already empty. False when the file could not be written.
bool deleteslot(int s);

// Global variables first..last (0 <= first <= last <= 1024) of slot s
// (0..31), read from or written into the two halves in record B in place.
// Reading a missing file gives zeros. False for bad arguments or a failed
// read or write (nothing is changed then).
bool readsavedglobals(int s, int first, int last, std::vector<int32_t>& out);
bool writesavedglobals(int s, int first, int last, const int32_t* values);
