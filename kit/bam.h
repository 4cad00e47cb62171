// BAM songs written from a small text notation (see kit/README.md, "BAM song
// notation"). Errors throw BuildError naming the source and the line.
#pragma once

#include "lumpset.h"

#include <string>

Bytes compilebamtext(const std::string& text, const std::string& sourcename);
// A song source as BAM: BAM bytes pass through (they must start with "CBMF"),
// anything else is compiled as notation.
Bytes bamfromsource(const Bytes& source, const std::string& sourcename);
