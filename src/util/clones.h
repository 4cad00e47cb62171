#pragma once

// A function built twice on x86-64, once for a wider instruction set and once
// for any processor, the right one picked when the program loads. Only for
// work where both give the same numbers bit for bit. Elsewhere it is built once.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define VD_CLONES(wide) __attribute__((target_clones(wide, "default")))
#else
#define VD_CLONES(wide)
#endif
