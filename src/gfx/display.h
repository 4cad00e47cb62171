// The display back end as the rest of the game sees it: settings from the
// command line, the window, presenting a page, the palette, the caption.
#pragma once

#include "core/gamestate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Takes the display options out of args (after the player's own "--" options
// are removed) and keeps up to 8 plain arguments.
void parsecommandline(const std::vector<std::string>& args);
int argumentcount();
std::string argument(int n);   // counted from 1; empty past the count

void setdisplayoption(const std::string& name, int value);
void setwindowed(bool windowed);
void togglewindowed();
// Creates the window once (headless: the in-memory display). Returns false,
// with the reason in *why, when no display can be opened.
bool startdisplay(std::string* why = nullptr);
void stopdisplay();
void presentpage(const uint8_t* pixels);
void uploadpalette(const std::array<Rgb, 256>& palette);
void setwindowtitle(const std::string& text);
