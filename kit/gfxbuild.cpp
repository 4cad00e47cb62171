// The "graphics" build step: reads DIR/graphics.json and writes the palette,
// font, tileset, backdrop, sprite-set and global-text lumps.
#include "buildsteps.h"
#include "gfxwriters.h"
#include "image.h"
#include "pngimage.h"

#include "data/builtinfont.h"

#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// A master palette: a PNG of exactly 256 pixels (row-major), or a text file of
// 256 lines "red green blue" ('#' starts a comment).
std::array<Rgb, 256> readmasterpalette(const fs::path& path)
{
    std::array<Rgb, 256> pal{};
    if (path.extension() == ".png") {
        RgbaImage img = readpng(path.string());
        // Only the pixel count matters, so 16 x 16 and 256 x 1 both work; alpha is ignored.
        if (img.width * img.height != 256)
            throw BuildError(path.string() + ": a palette image needs exactly 256 pixels");
        for (int i = 0; i < 256; ++i) pal[i] = Rgb{img.rgba[4 * i], img.rgba[4 * i + 1], img.rgba[4 * i + 2]};
        return pal;
    }
    std::ifstream in(path);
    if (!in) throw BuildError(path.string() + ": cannot open palette");
    int n = 0, lineno = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineno;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        int r, g, b;
        // A line that does not begin with a number, such as a blank or comment-only one, adds no
        // colour, but lineno has counted it, so later messages still point at the right line.
        if (!(s >> r)) continue;
        if (!(s >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            throw BuildError(path.string() + ":" + std::to_string(lineno) + ": expected three numbers 0-255");
        // Tested before the store, so n never indexes past the end of pal.
        if (n == 256) throw BuildError(path.string() + ":" + std::to_string(lineno) + ": more than 256 colours");
        pal[n++] = Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
    }
    if (n != 256) throw BuildError(path.string() + ": " + std::to_string(n) + " colours, 256 needed");
    return pal;
}

// Gives one master-palette index a pixel for a full 320 x 200 page. Warnings from mapimage go
// through ctx.warn, which both records and prints them.
std::vector<uint8_t> pagefrompng(BuildContext& ctx, const fs::path& path, const std::array<Rgb, 256>& pal)
{
    RgbaImage img = readpng(path.string());
    if (img.width != 320 || img.height != 200)
        throw BuildError(path.string() + ": a tileset or backdrop must be 320 x 200 pixels");
    return mapimage(img, pal, false, path.string(), [&](const std::string& w) { ctx.warn(w); });
}

// A missing key gives an empty list, which makes the sections using it optional. An entry that is
// not a string throws a json exception, which buildgraphics turns into a BuildError.
std::vector<std::string> stringlist(const nlohmann::json& j, const char* key)
{
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    if (!j[key].is_array()) throw BuildError(std::string("graphics.json: \"") + key + "\" must be a list");
    for (auto& v : j[key]) out.push_back(v.get<std::string>());
    return out;
}

} // namespace

// Does nothing without graphics.json. The order of the sections matters: palettes come first
// because pages and sprites are mapped to pal, and the ".pal" lump comes after the sprites because
// they fill pal16.
void buildgraphics(BuildContext& ctx)
{
    fs::path file = ctx.srcdir / "graphics.json";
    if (!fs::exists(file)) return;
    nlohmann::json j;
    try {
        std::ifstream in(file);
        // A syntax error is caught below and reported with the file name.
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw BuildError(file.string() + ": " + e.what());
    }
    // Only json exceptions are converted at the end of this block; a BuildError thrown inside
    // already names its file and passes through.
    try {
        // Master palettes.
        std::vector<std::array<Rgb, 256>> palettes;
        for (auto& p : stringlist(j, "palettes")) palettes.push_back(readmasterpalette(ctx.srcdir / p));
        int master = j.value("masterpalette", 0);
        std::array<Rgb, 256> pal{};
        // Without palettes, "masterpalette" is not checked, pal stays all zero, and neither
        // palettes.bin nor the ".mas" lump is written.
        if (!palettes.empty()) {
            if (master < 0 || master >= static_cast<int>(palettes.size()))
                throw BuildError(file.string() + ": \"masterpalette\" names no palette in \"palettes\"");
            pal = palettes[static_cast<size_t>(master)];
            ctx.out.add("palettes.bin", palettesbin(palettes));
            ctx.out.add(ctx.lump("mas"), masfile(pal));
        }
        // The font.
        if (j.contains("font")) {
            // The word "builtin" selects the built-in font; other values are image paths relative
            // to the source directory.
            std::string f = j["font"].get<std::string>();
            ctx.out.add(ctx.lump("fnt"), fontfile(f == "builtin" ? builtinfontbytes()
                                                                 : fontfromsheet(readpng((ctx.srcdir / f).string()))));
        }
        // Tilesets and backdrops: one page image per record.
        for (auto [key, ext] : {std::pair{"tilesets", "til"}, std::pair{"backdrops", "mxs"}}) {
            auto list = stringlist(j, key);
            if (list.empty()) continue;
            Bytes lump;
            for (auto& p : list) {
                // Pages are joined in list order, so the position in the list is the record number
                // in the lump.
                Bytes page = pageimage(pagefrompng(ctx, ctx.srcdir / p, pal));
                lump.insert(lump.end(), page.begin(), page.end());
            }
            ctx.out.add(ctx.lump(ext), lump);
        }
        // Sprite sets: each set gets its own 16-colour palette from the colours it uses.
        std::vector<Palette16> pal16;
        if (j.contains("sprites")) {
            // nlohmann::json keeps object keys sorted, so kinds are handled in name order, not in
            // file order. The palette numbers given out below depend on that.
            for (auto& [kindname, sets] : j["sprites"].items()) {
                const SpriteKind* kind = findspritekind(kindname);
                if (!kind) throw BuildError(file.string() + ": unknown sprite kind \"" + kindname + "\"");
                Bytes lump;
                std::vector<int> defaults;
                for (auto& s : sets) {
                    fs::path p = ctx.srcdir / s.get<std::string>();
                    RgbaImage img = readpng(p.string());
                    // A set is one strip with its frames side by side, so the sheet is frames
                    // times as wide as a single frame.
                    if (img.width != kind->width * kind->frames || img.height != kind->height)
                        throw BuildError(p.string() + ": a " + kindname + " set is " +
                                         std::to_string(kind->width * kind->frames) + " x " +
                                         std::to_string(kind->height) + " pixels (" + std::to_string(kind->frames) +
                                         " frames side by side)");
                    auto idx = mapimage(img, pal, true, p.string(), [&](const std::string& w) { ctx.warn(w); });
                    // Entry v of slot will hold the master colour that pixel value v stands for;
                    // entry 0 is not assigned and stays 0.
                    Palette16 slot{};
                    int used = 1;
                    std::array<int, 256> value{};
                    value.fill(-1);
                    // Master index 0 is tied to value 0 beforehand and uses up no entry, which
                    // leaves values 1 to 15 for the other colours.
                    value[0] = 0;
                    std::vector<uint8_t> values(idx.size());
                    for (size_t i = 0; i < idx.size(); ++i) {
                        // A colour gets the next free value when first met. Indexes 0, 40, 12, 40
                        // become values 0, 1, 2, 1, with slot[1] = 40 and slot[2] = 12.
                        if (value[idx[i]] < 0) {
                            // used reaches 16 after fifteen colours, so the next new one fails
                            // here, before it could be written past the end of slot.
                            if (used == 16) throw BuildError(p.string() + ": more than 15 colours in one sprite set");
                            slot[static_cast<size_t>(used)] = idx[i];
                            value[idx[i]] = used++;
                        }
                        values[i] = static_cast<uint8_t>(value[idx[i]]);
                    }
                    // Read before the push, the size is the index this palette is about to get.
                    // pal16 runs on across all kinds while defaults starts afresh for each: after
                    // a kind with three sets, the next kind's first default is 3.
                    defaults.push_back(static_cast<int>(pal16.size()));
                    pal16.push_back(slot);
                    Bytes rec = spriterecord(values, kind->width, kind->height, kind->frames);
                    lump.insert(lump.end(), rec.begin(), rec.end());
                }
                ctx.out.add(ctx.lump("pt" + std::to_string(kind->type)), lump);
                // The table lists one palette number a set, in the same order as the records in
                // the ".pt" lump, and both names carry the same kind number.
                ctx.out.add("defpal" + std::to_string(kind->type) + ".bin", defpaltable(defaults));
            }
        }
        // The layout is "new" when the key is missing, and any string other than "old" also counts
        // as new.
        if (!pal16.empty()) ctx.out.add(ctx.lump("pal"), palfile(pal16, j.value("pallayout", "new") != "old"));
        // Global texts.
        if (j.contains("texts")) {
            std::vector<std::string> texts;
            for (auto& t : j["texts"]) {
                std::string s = t.get<std::string>();
                // size() counts bytes, so a text with non-ASCII UTF-8 letters reaches the limit
                // with fewer than ten characters.
                if (s.size() > 10) ctx.warn(file.string() + ": text \"" + s + "\" cut to 10 characters");
                texts.push_back(s);
            }
            ctx.out.add(ctx.lump("stt"), globaltexts(texts));
        }
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(file.string() + ": " + e.what());
    }
}

// Order 30 runs this before the enemies step at 62 and the formations step at 64.
static BuildStep reg(30, "graphics", buildgraphics);
