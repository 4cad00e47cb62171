// Song and effect files: their kind by extension or by signature, and where
// song n and effect n live in the working directory.
#pragma once

#include <string>

namespace musicfmt {
constexpr int unknown = 0, bam = 1, midi = 2, mod = 4, ogg = 8, mp3 = 16, xm = 32, it = 64, s3m = 128, wav = 256;
}

// The kind named by the file's extension; unknown ones are logged.
int musicformat(const std::string& path);
// True when the file's kind is in allowed and, for BAM, MIDI and XM, the file
// starts with that kind's signature.
bool checkmusicsignature(const std::string& path, int allowed);

// Song n: the numbered lump (a BAM song), else song<n>.mid/.mp3/.ogg/.mod/.xm/.s3m.
// Empty when none exists.
std::string findsongfile(int n);
// Effect n: sfx<n>.ogg/.mp3/.wav. Empty when none exists.
std::string findsfxfile(int n);
// path itself when it is a file, else a file in the same directory whose name
// differs only in case, else empty.
std::string findfilenocase(const std::string& path);
