// Writes the kit-made seeds of the fuzz corpora: the demo game is built with
// the kit, and its lumps (plus a few files the kit writes that the demo does
// not use) are framed as each target reads its input. The seeds are
// committed; run this again when a target's input layout or the kit changes:
//   build/tests/fuzzseeds games/demo tests/fuzz/corpus
// Every seed it writes is named "kit_*".
#include "archivewriter.h"
#include "bam.h"
#include "build.h"
#include "gamefixture.h"
#include "gfxwriters.h"
#include "qscompiler.h"
#include "recordwriter.h"

#include "data/archive.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "fuzz/fuzzscratch.h"

namespace fs = std::filesystem;

namespace {

fs::path outdir;
fs::path lumps;

Bytes lump(const std::string& name) { return readfilebytes(lumps / name); }

// Parameters as the targets read them: 16-bit little-endian words or bytes.
struct Params {
    Bytes b;
    Params& w(int v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); return *this; }
    Params& c(int v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
};

// The parts joined by the cut word.
Bytes framed(std::initializer_list<Bytes> parts)
{
    Bytes out;
    bool first = true;
    for (const Bytes& p : parts) {
        if (!first) out.insert(out.end(), fuzzscratch::cutword.begin(), fuzzscratch::cutword.end());
        first = false;
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

void seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(outdir / target);
    writefilebytes(outdir / target / ("kit_" + name), bytes);
}

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void npcseeds()
{
    // A 4 x 4 map, open but for an A wall along the top row, the party at
    // (1, 2), a vehicle NPC (vehicle 1 or 2) right below it.
    for (int v = 0; v < 2; ++v) {
        Params p;
        p.w(v ? 0 : 1).w(3).w(3).w(0).w(0).w(0).w(0).w(1).w(2);
        for (int k : {0x0A, 0x08, 0x06, 0x10, 0x06, 0x04, 0x0E, 0x04, 0x10, 0x20, 0x12}) p.c(k);
        std::vector<int32_t> m(8, 0);
        m[0] = m[1] = 0x1010;
        m.resize(8 + 36 * 15, 0);   // 36 definitions; the first is the vehicle's
        m[8 + 14] = v + 1;
        for (int32_t x : {20, 60, 1, 2, 0, 0}) m.push_back(x);
        seed("fuzz_npc", v ? "griffin" : "boat", framed({p.b, lump("demo.veh"), wordbytes(m)}));
    }
}

void mapheaderseeds()
{
    for (int pic = 0; pic < 2; ++pic) {
        Params p;
        p.w(0).c(pic).c(0).w(0).c(63);
        for (int i = 0; i < 16; ++i) p.c(i % 2 ? 160 + i : 200 + i);
        seed("fuzz_mapheader", pic ? "backdrop" : "demo",
             framed({p.b, lump("demo.map"), lump("demo.tap"), pic ? Bytes() : lump("demo.til"),
                     pic ? lump("demo.mxs") : Bytes()}));
    }
    // An animation record of every operation: both patterns move, wait and
    // test a tag.
    std::vector<int32_t> tap(40, 0);
    for (int pat = 0; pat < 2; ++pat) {
        const int b = 20 * pat;
        tap[b] = 160 + 48 * pat;
        const int ops[9] = {1, 5, 2, 3, 5, 4, 6, 0, 0}, args[9] = {1, 2, 1, 3, 1, 3, 2, 0, 0};
        for (int i = 0; i < 9; ++i) tap[b + 2 + i] = ops[i], tap[b + 11 + i] = args[i];
    }
    Params p;
    p.w(0).c(0).c(0).w(2).c(63);
    for (int i = 0; i < 16; ++i) p.c(160 + i);
    seed("fuzz_mapheader", "alloperations",
         framed({p.b, lump("demo.map"), wordbytes(tap), lump("demo.til"), Bytes()}));
}

void gamefileseeds()
{
    const auto& kinds = spritekinds();
    for (size_t t = 0; t < kinds.size() && t < 7; ++t) {
        const auto& k = kinds[t];
        std::vector<uint8_t> values(static_cast<size_t>(k.width * k.height * k.frames));
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i % 16);
        Params p;
        p.c(0).c(static_cast<int>(t)).w(0).c(0).w(t == 4 ? 0 : 10).c(1).c(9).w(100).w(50);
        Bytes set = t == 4 ? lump("demo.pt4") : spriterecord(values, k.width, k.height, k.frames);
        seed("fuzz_gamefiles", "pt" + std::to_string(t), framed({p.b, set}));
    }
    std::vector<std::vector<int32_t>> sets = {{30, 1, 2}, {0}, {-5, 3}};
    seed("fuzz_gamefiles", "efs", framed({Params().c(1).b, wordrecordfile(sets, 25)}));
    seed("fuzz_gamefiles", "tmn", framed({Params().c(2).w(2).w(3).w(4).w(999).b, lump("demo.tmn")}));
    seed("fuzz_gamefiles", "archinym", framed({Params().c(3).b, cat(lump("archinym.lmp"), lump("demo.gen"))}));
    seed("fuzz_gamefiles", "browse", framed({Params().c(4).b, lump("browse.txt")}));
}

void heroseeds()
{
    Params p;
    p.c(1).c(1).c(0).c(1).c(1).c(0).c(2).c(0).c(3).c(0);
    for (int i = 0; i < 6; ++i) p.w(i).w(i == 3 ? -1 : 5);
    // Keys for the naming screen: backspace, "a", "b", Escape's menu key, "c".
    Bytes keys = {14, 0, 30, 0, 48, 0, 1, 0, 46, 0};
    seed("fuzz_heroes", "demo",
         framed({p.b, lump("demo.dt0"), lump("demo.itm"), globaltexts({"Hello", "Name the Hero"}), keys}));
}

void scriptseeds()
{
    QsProgram prog = compileqs(
        "(tag opened 3)\n(global total 1)\n(global seen 2)\n"
        "(script 1 first (a b c) (local d) (setvar total (add a b)) (if (checktag opened) (setvar seen c))"
        " (wait 1) (setvar d (two 5)))\n"
        "(script 2 two (x) (return (* x 2)))\n"
        "(trigger 16384 first)\n(trigger 16385 -)\n",
        "seed.qs");
    Bytes one, two;
    for (const auto& s : prog.scripts) (s.id == 1 ? one : two) = s.file();
    const Bytes plot = plotscrlump(prog), look = lookuplump(prog);
    seed("fuzz_script", "plain", framed({Params().w(1).w(4).w(5).w(6).w(1).c(0).w(2).c(0).b, one, two, plot, look}));
    seed("fuzz_script", "trigger",
         framed({Params().w(-0x100).w(1).w(2).w(3).w(16384).c(1).w(16385).c(1).w(2).c(0).b, one, two, plot, look}));
    // The demo's own scripts, as the player unpacks them.
    seed("fuzz_script", "demo",
         framed({Params().w(1).b, lump("1.qdz"), lump("2.qdz"), lump("plotscr.lst"), Bytes()}));
}

void otherseeds()
{
    seed("fuzz_palette", "palettesbin", cat({0, 0}, lump("palettes.bin")));
    seed("fuzz_palette", "mas", cat({0, 3}, lump("demo.mas")));
    seed("fuzz_palette", "pal", cat({0, 1}, lump("demo.pal")));
    seed("fuzz_palette", "defpal", cat({0, 2}, lump("defpal4.bin")));
    seed("fuzz_textbox", "demo", cat({0, 0}, lump("demo.say")));
    seed("fuzz_bam", "demo", lump("demo.0"));
    // The map loaders: the first byte picks the loader (see fuzz_map.cpp).
    const std::pair<int, const char*> maps[] = {{0, "demo.t00"}, {1, "demo.p00"}, {2, "demo.l00"}, {3, "demo.n00"},
                                                {4, "demo.dox"}, {5, "demo.d00"}, {6, "demo.mn"}, {7, "demo.e00"}};
    for (const auto& [k, name] : maps) seed("fuzz_map", name + 5, cat({static_cast<uint8_t>(k)}, lump(name)));
    seed("fuzz_records", "gen", cat({0, 0, 0}, lump("demo.gen")));
    seed("fuzz_records", "binsize", cat({0, 0, 0}, lump("binsize.bin")));
    seed("fuzz_records", "heroes", cat({0, 0, 0}, lump("demo.dt0")));
    GameFixture g;
    g.title = "Seed";
    g.addgamelump("veh", lump("demo.veh"));
    seed("fuzz_archive", "game", cat({0}, g.rpgbytes()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzzseeds DEMO-SOURCE-DIR CORPUS-DIR\n");
        return 2;
    }
    outdir = argv[2];
    fuzzscratch::Dir tmp("vdseeds");
    const fs::path rpg = tmp.path / "demo.rpg";
    buildgame(argv[1], rpg);
    lumps = tmp.path / "lumps";
    fs::create_directories(lumps);
    extractlumps(rpg.string(), "", lumps.string());
    unpackarchive((lumps / "demo.qdp").string(), lumps.string() + "/");
    npcseeds();
    mapheaderseeds();
    gamefileseeds();
    heroseeds();
    scriptseeds();
    otherseeds();
    return 0;
}
