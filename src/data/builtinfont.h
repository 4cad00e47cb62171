// The font that the player carries, in the column layout of a game font
// (character c at bytes 8c .. 8c + 7, bit r of a column byte = row r).
#pragma once

#include <array>
#include <cstdint>

const std::array<uint8_t, 2048>& builtinfontbytes();
