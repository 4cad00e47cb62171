/*
 * Converts PNG files to and from RgbaImage through libpng's png_image interface, turning a libpng
 * failure into a BuildError with the path and libpng's message.
 */
#include "pngimage.h"

#include "buildsteps.h"

#include <png.h>

RgbaImage readpng(const std::string& path)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        throw BuildError(path + ": cannot read PNG: " + img.message);
    img.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    // The size macro depends on the format, so that is set first.
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string why = img.message;
        png_image_free(&img);
        throw BuildError(path + ": cannot decode PNG: " + why);
    }
    return out;
}

void writepng(const std::string& path, const RgbaImage& image)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    // Row stride 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    if (!png_image_write_to_file(&img, path.c_str(), 0, image.rgba.data(), 0, nullptr))
        throw BuildError(path + ": cannot write PNG: " + img.message);
}
