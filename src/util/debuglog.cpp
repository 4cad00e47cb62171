#include "util/debuglog.h"

#include <cstdio>

void debuglog(const std::string& text)
{
    std::FILE* f = std::fopen("g_debug.txt", "ab");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
