// The cost of presenting one page in a real window (under a virtual X server
// started here), against its floor measured in the same run: SDL's bare
// update of an unchanged window of the same size the same way (a second
// window, updated in turn with each present), plus one plain copy of the
// window's bytes (what converting through the palette and zooming may cost at
// most). Prints medians and, last, the ratio present / (bare update + copy)
// for every zoom.
#include "gfx/display.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/platform.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

pid_t xpid = -1;

void stopxvfb();

// One Xvfb on a display number of its own choosing; empty when it did not
// say which.
std::string spawnxvfb()
{
    int fds[2];
    if (::pipe(fds) != 0) return "";
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&xpid, "Xvfb", &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    std::string number;
    if (rc == 0) {
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
    } else {
        xpid = -1;
    }
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// Whether a client can connect to the display, tried for up to ten seconds:
// on a loaded machine the server may name its display before it answers.
bool answers(const std::string& display)
{
    for (int i = 0; i < 100; ++i) {
        if (Display* d = XOpenDisplay(display.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        if (xpid > 0 && ::waitpid(xpid, nullptr, WNOHANG) == xpid) {
            xpid = -1;   // the server is gone
            return false;
        }
        ::usleep(100000);
    }
    return false;
}

// A virtual X server that answers, started afresh up to three times.
std::string startxvfb()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string display = spawnxvfb();
        if (!display.empty() && answers(display)) return display;
        stopxvfb();
        xpid = -1;
    }
    return "";
}

void stopxvfb()
{
    if (xpid > 0) {
        ::kill(xpid, SIGTERM);
        ::waitpid(xpid, nullptr, 0);
    }
    xpid = -1;
}

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The floor the window system sets: SDL showing an unchanged window-sized
// picture, no page to expand and nothing to scale; through a renderer and
// texture, or through the window surface. It is a second window, opened
// beside the player's, and updated in turn with each present, so that both
// see the same load on a shared machine.
struct BareWindow {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    SDL_Surface* sur = nullptr;

    bool open(int zoom, bool surface)
    {
        const int w = 320 * zoom, h = 200 * zoom;
        win = SDL_CreateWindow("bare", 0, 0, w, h, 0);
        ren = win && !surface ? SDL_CreateRenderer(win, -1, 0) : nullptr;
        tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
        sur = win && surface ? SDL_GetWindowSurface(win) : nullptr;
        if (!tex && !sur) {
            std::fprintf(stderr, "bare window at zoom %d: %s\n", zoom, SDL_GetError());
            return false;
        }
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFF336699u);
        if (tex) SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
        if (sur) SDL_FillRect(sur, nullptr, 0xFF336699u);
        return true;
    }
    void update()
    {
        if (tex) {
            SDL_RenderCopy(ren, tex, nullptr, nullptr);
            SDL_RenderPresent(ren);
        } else {
            SDL_UpdateWindowSurface(win);
        }
    }
    ~BareWindow()
    {
        if (tex) SDL_DestroyTexture(tex);
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
    }
};

// Median microseconds of one present, of one bare update (0 when it could not
// be measured) and of one copy of the window's bytes.
bool measure(int zoom, platform::PresentPath path, const char* renderer, double& present, double& bare, double& copy)
{
    platform::setpresentpath(path);
    if (renderer) ::setenv("SDL_RENDER_DRIVER", renderer, 1);
    else ::unsetenv("SDL_RENDER_DRIVER");
    resetdisplay();
    setdisplayoption("zoom", zoom);
    // A window may still be refused now and then on a loaded machine (the
    // server busy past the client's patience): tried again a few times.
    std::string why;
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        if (attempt > 0) {
            resetdisplay();
            setdisplayoption("zoom", zoom);
            ::usleep(200000);
        }
        opened = startdisplay(&why);
    }
    if (!opened) {
        std::printf("cannot open the window: %s\n", why.c_str());
        return false;
    }
    std::array<Rgb, 256> pal{};
    for (int i = 0; i < 256; ++i) pal[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    uploadpalette(pal);
    std::vector<uint8_t> page(64000);
    const int runs = 400;
    std::vector<double> times, baretimes;
    {
        BareWindow other;
        const bool hasbare = other.open(zoom, path == platform::PresentPath::surface);
        for (int i = 0; i < runs + 20; ++i) {
            for (size_t p = 0; p < page.size(); p += 61) page[p] = static_cast<uint8_t>(p + i);
            double t0 = seconds();
            presentpage(page.data());
            double t1 = seconds();
            if (hasbare) other.update();
            double t2 = seconds();
            if (i >= 20) {
                times.push_back((t1 - t0) * 1e6);
                if (hasbare) baretimes.push_back((t2 - t1) * 1e6);
            }
        }
    }
    present = median(times);
    bare = median(baretimes);

    size_t bytes = static_cast<size_t>(displaysettings().width) * displaysettings().height * 4;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    times.clear();
    for (int i = 0; i < runs + 20; ++i) {
        a[static_cast<size_t>(i) % bytes] = static_cast<uint8_t>(i);
        double t0 = seconds();
        std::memcpy(b.data(), a.data(), bytes);
        double t1 = seconds();
        volatile uint8_t sink = b[static_cast<size_t>(i * 7) % bytes];
        (void)sink;
        if (i >= 20) times.push_back((t1 - t0) * 1e6);
    }
    copy = median(times);
    resetdisplay();
    return true;
}

} // namespace

// With an argument ("surface", "default" or "software") only that way is
// measured, for profiling one path.
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    // The benchmark and its X server share one processor (the one it starts
    // on; the server inherits it). Left to the scheduler they land on the
    // same or on distant processors from one run to the next, and a present,
    // which writes the window's memory that the server then reads, costs
    // twice as much across processors as beside the bare update, which writes
    // nothing: a lottery of placement, not a property of the present.
    if (const int cpu = ::sched_getcpu(); cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0) std::printf("present: on processor %d with its X server\n", cpu);
    }
    std::string display = startxvfb();
    if (display.empty()) {
        std::printf("present: no virtual X server could be started; nothing measured\n");
        return 0;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::setheadless(false);
    int status = 0;
    struct Way {
        platform::PresentPath path;
        const char* renderer;
        const char* name;
    };
    const Way ways[] = {{platform::PresentPath::surface, nullptr, "window surface"},
                        {platform::PresentPath::texture, nullptr, "texture, default renderer"},
                        {platform::PresentPath::texture, "software", "texture, software renderer"}};
    std::vector<std::string> summary;
    for (const Way& way : ways) {
        if (!only.empty() && std::string(way.name).find(only) == std::string::npos) continue;
        for (int zoom : {1, 2, 3}) {
            double present = 0, bare = 0, copy = 0;
            if (!measure(zoom, way.path, way.renderer, present, bare, copy)) {
                status = 1;
                continue;
            }
            double ratio = copy > 0 ? present / copy : 0;
            std::printf("zoom %d, %s: present %.1f us; bare SDL present of an unchanged window the same way %.1f us "
                        "(%.2f copies; present / bare %.2f); copy of %dx%dx4 bytes %.1f us\n",
                        zoom, way.name, present, bare, copy > 0 ? bare / copy : 0.0, bare > 0 ? present / bare : 0.0,
                        320 * zoom, 200 * zoom, copy);
            char line[200];
            if (bare <= 0) {
                std::snprintf(line, sizeof line, "zoom %d %s: the bare update could not be measured", zoom, way.name);
                summary.push_back(line);
                continue;
            }
            std::snprintf(line, sizeof line,
                          "zoom %d %s: present / (bare update + one copy) ratio %.2f (goal at most 1.00); "
                          "present / copy %.2f",
                          zoom, way.name, bare + copy > 0 ? present / (bare + copy) : 0.0, ratio);
            summary.push_back(line);
        }
    }
    stopxvfb();
    for (const auto& l : summary) std::printf("%s\n", l.c_str());
    return status;
}
