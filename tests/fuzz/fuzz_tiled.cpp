// Tiled maps people send each other: TMX or JSON text of any shape (the first
// byte picks the reader). A map is built or refused with BuildError; nothing
// else may escape, crash or read out of bounds. External tilesets named .tsx
// or .tsj get a small valid one; any other name gets the input itself, so the
// tileset readers see arbitrary text too.
#include "buildsteps.h"
#include "tiledmap.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TiledFormat format = data[0] % 2 ? TiledFormat::json : TiledFormat::tmx;
    auto load = [&](const std::string& source) -> std::string {
        auto ends = [&](const char* ext) { return source.size() >= 4 && source.compare(source.size() - 4, 4, ext) == 0; };
        if (ends(".tsx"))
            return R"(<tileset name="t" tilewidth="20" tileheight="20"><image source="t.png"/>
                      <tile id="3"><properties><property name="pass" type="int" value="15"/></properties></tile></tileset>)";
        if (ends(".tsj"))
            return R"({"name": "t", "tilewidth": 20, "tileheight": 20, "image": "t.png",
                       "tiles": [{"id": 3, "properties": [{"name": "pass", "type": "int", "value": 15}]}]})";
        return text;
    };
    try {
        MapSource m = readtiledmap(text, "fuzz", format, load);
        LumpSet out;
        writemaplumps(m, "fuzz", out);
    } catch (const BuildError&) {
    }
    return 0;
}
