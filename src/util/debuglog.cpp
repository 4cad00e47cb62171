#include "util/debuglog.h"

#include <cstdio>

namespace {
DebugLogSink sink = nullptr;
}

void setdebuglogsink(DebugLogSink s) { sink = s; }

void debuglog(const std::string& text)
{
    if (sink) {
        sink(text);
        return;
    }
    std::FILE* f = std::fopen("g_debug.txt", "ab");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
