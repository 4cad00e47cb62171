// BAM songs (an event stream for the OPL2 synthesizer chip, signature "CBMF")
// converted to standard MIDI files that the mixer can play.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bounds that keep a conversion of outside data finite and small. A real song
// is a few kilobytes of BAM and at most tens of kilobytes of MIDI; the limits
// sit far above that. Whatever is cut is reported, and the track is always
// closed with its end-of-track event.
constexpr std::size_t baminputlimit = 1u << 20;     // BAM bytes read from a file
constexpr long bamsteplimit = 4000000;              // commands carried out (loops count each pass)
constexpr std::size_t bamtracklimit = 1u << 20;     // bytes of the MIDI track
constexpr uint32_t largestdelta = 0x0FFFFFFF;       // largest 4-byte variable-length number

// Converts BAM bytes to a whole MIDI file in out. False (out empty) when the
// data does not start with "CBMF". cut receives a description of anything the
// bounds cut, a truncated command or a value folded into range; empty when
// the song converted whole. steplimit bounds the commands carried out; a
// caller that converts many inputs in a row may ask for a smaller bound.
bool bamtomidi(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out, std::string& cut,
               long steplimit = bamsteplimit);

// Writes the MIDI equivalent of the BAM file at inpath to outpath (inpath +
// ".mid" when outpath is empty). Does nothing when the input is not BAM; cuts
// are written to the debug log.
void convertbam(const std::string& inpath, const std::string& outpath = "");

// The cache name of a converted song: path + "-" + hex(file size mod 4096) + ".bmd".
std::string bamcachename(const std::string& path, uint64_t filesize);

// MIDI variable-length number: 7 bits a byte, most significant first.
void writevlq(std::vector<uint8_t>& out, uint32_t value);

// Instrument definitions: 11 bytes for the OPL2 chip.
using OplInstrument = std::array<uint8_t, 11>;
// Bank A entry p stands for General MIDI program p.
const std::array<OplInstrument, 128>& bamBankA();
const std::array<OplInstrument, 128>& bamBankB();
extern const std::array<uint8_t, 128> bankBprograms;
// The General MIDI program of a definition: first equal bank A entry, else
// the program of the first equal bank B entry, else 0.
int bamprogram(const uint8_t* definition);
