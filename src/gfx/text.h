// Text drawing with the 8 x 8 font, in the current colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void setfont(const std::array<int32_t, 1025>& font);
void textcolor(int fg, int bg);
void printstr(const std::string& text, int x, int y, int page);
void edgeprint(const std::string& text, int x, int y, int colour, int page);
int centretextx(const std::string& text, int x);
std::string numtext(int64_t n);
// The 16-bit variant wraps its argument to 16 bits first, as a stored game word.
std::string numtext16(int n);
// Floating-point numbers: up to six significant digits, no trailing zeros.
std::string numtextfloat(double v);
std::string padtext(const std::string& text, char pad, int width);
