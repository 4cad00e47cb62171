/*
 * Passes each log line to the sink if one is set, or else to the file, with the heading ahead of
 * the first line written there.
 */
#include "util/debuglog.h"

#include <cstdio>

namespace {
DebugLogSink sink = nullptr;
std::function<std::string()> heading;
}

void setdebuglogsink(DebugLogSink s) { sink = s; }
void setdebuglogheading(std::function<std::string()> make) { heading = std::move(make); }

void debuglog(const std::string& text)
{
    if (sink) {
        sink(text);
        return;
    }
    std::FILE* f = std::fopen("g_debug.txt", "ab");
    // A failed open leaves the heading pending for a later line.
    if (!f) return;
    if (heading) {
        // Once per run, before its first line.
        std::string head = heading();
        heading = nullptr;
        std::fwrite(head.data(), 1, head.size(), f);
        std::fputc('\n', f);
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
