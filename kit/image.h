// Turning RGBA images into the game's palette indices.
#pragma once

#include "pngimage.h"

#include "state/gamestate.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// Each pixel becomes the master-palette index of its exact colour, or of the
// nearest colour (one warning per image through warn). With transparentzero,
// pixels whose alpha is below 128 become index 0 and index 0 is never chosen
// for an opaque pixel.
std::vector<uint8_t> mapimage(const RgbaImage& image, const std::array<Rgb, 256>& palette,
                              bool transparentzero, const std::string& name,
                              const std::function<void(const std::string&)>& warn);
