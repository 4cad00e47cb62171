// PNG images for the kit, read and written through libpng as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // row-major, 4 bytes a pixel
};

// Throws BuildError naming the file when it cannot be read as a PNG.
RgbaImage readpng(const std::string& path);
void writepng(const std::string& path, const RgbaImage& image);
