// Text boxes: loading with the "instead" rule, the eight-line reveal, the
// two-answer choice, drawing, and the effects applied when a box closes.
#pragma once

#include <cstdint>
#include <string>

constexpr int textboxbytes = 400;

// The words of a box's conditional block: each effect is guarded by the tag
// condition in the word named ...if.
namespace boxcond {
constexpr int insteadif = 0, instead = 1, settagsif = 2, settag1 = 3, settag2 = 4,
              battleif = 5, battle = 6, shopif = 7, shop = 8, heroesif = 9, addhero = 10,
              nextif = 11, next = 12, goldif = 13, gold = 14, doorif = 15, door = 16,
              itemif = 17, item = 18, herotoparty = 19, herolock = 20;
}
// The box's looks, the seven words at the end of its record.
namespace boxlook {
constexpr int position = 0, shrink = 1, colour = 2, style = 3, backdrop = 4, song = 5;
}

// Reads record i of a file of recsize-byte records into out (cleared first);
// returns the number of bytes read (0 for a missing file or record).
int readfixedrecord(const std::string& path, int recsize, int i, uint8_t* out);

// The 400 bytes of box n: "Invalid textbox" and zeros past gen 39 or below 0.
void loadtextboxrecord(int n, uint8_t* rec);
// Reads the lines (codes expanded), block, answers, options and extras of a
// record into walk.box.
void parsetextboxrecord(const uint8_t* rec, int n);

// Changes a tag as text boxes do: positive sets, negative clears, |t| < 2 ignored.
void textboxtag(int32_t t);

void showtextbox(int n);
void drawtextbox(int page);
void closetextbox();
// Two-choice boxes: the up and down keys pick the answer (main loop step 9).
void textboxchoicekeys();
void healparty();
