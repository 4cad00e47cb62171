// Text boxes: loading with the "instead" rule, the eight-line reveal, the
// two-answer choice, drawing, and the effects applied when a box closes.
#pragma once

#include <cstdint>
#include <string>

constexpr int textboxbytes = 400;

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
