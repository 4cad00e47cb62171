// Animated tile ranges: two patterns per tileset, each a small program of
// moves and waits that shifts which tileset tiles map cells 160+ show.
#pragma once

// One frame of both patterns.
void animatetiles();
// The drawing offsets of the two ranges: first tile of the pattern + offset.
int tileanimoffset(int pattern);
// Hands both offsets to the map drawing.
void setanimfrompatterns();
