// Included by targets whose inputs go through files: their scratch
// directories are made under /dev/shm when the machine has it (and TMPDIR is
// not set), so that creating, writing and removing a few small files per
// input costs memory copies instead of a disk journal's work.
#pragma once

#include <cstdlib>
#include <unistd.h>

namespace fuzzmemdir {

inline const bool inmemory = [] {
    if (std::getenv("TMPDIR") || ::access("/dev/shm", W_OK | X_OK) != 0) return false;
    ::setenv("TMPDIR", "/dev/shm", 0);
    return true;
}();

} // namespace fuzzmemdir
