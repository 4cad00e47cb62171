// The font, the interface colours, global texts and the two box operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void builtinfont(std::array<int32_t, 1025>& font);
void loadfont(std::array<int32_t, 1025>& font);   // archinym.fnt, then setfont
void defaultinterfacecolours(std::array<int32_t, 48>& table);
std::string readglobaltext(int n, const std::string& deflt, int maxlen);
void centerbox(int x, int y, int w, int h, int style, int page);
void centerfuz(int x, int y, int w, int h, int style, int page);
