// Writes the demo's chime effect: a 0.4 second bell-like tone (two partials
// with exponential decay), mono, 16-bit, 22050 Hz. The result is committed, so
// building the game needs no compiler run:
//   c++ -O2 -o /tmp/makechime games/demo/sfx/makechime.cpp && /tmp/makechime games/demo/sfx/chime.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makechime OUT.wav\n");
        return 2;
    }
    const int rate = 22050, samples = rate * 4 / 10;
    const double pi = 3.14159265358979323846;
    std::vector<uint8_t> w;
    auto u16 = [&](uint32_t v) { w.push_back(uint8_t(v)); w.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF"); u32(36 + samples * 2); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        double t = double(i) / rate;
        double attack = std::fmin(1.0, t / 0.004);   // no click at the start
        double v = attack * (0.55 * std::exp(-t * 7.0) * std::sin(2 * pi * 1318.5 * t) +
                             0.30 * std::exp(-t * 11.0) * std::sin(2 * pi * 1975.5 * t) +
                             0.15 * std::exp(-t * 18.0) * std::sin(2 * pi * 2637.0 * t));
        u16(uint16_t(int16_t(std::lround(v * 26000))));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(w.data(), 1, w.size(), f) != w.size()) {
        std::fprintf(stderr, "makechime: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fclose(f);
    return 0;
}
