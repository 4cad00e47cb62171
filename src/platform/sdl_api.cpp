// Loads SDL, Xlib and SDL_mixer when first wanted and fills the tables of
// sdl_api.h from them.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#define VD_SDL_API_NO_NAMES
#include "platform/sdl_api.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string_view>

namespace sdlapi {

namespace {

Sdl sdltable;
X11 x11table;
Mixer mixertable;

// What one library's loading came to: not tried yet, loaded, or the reason
// it could not be.
struct Outcome {
    bool tried = false;
    bool ok = false;
    std::string why;
};
Outcome sdloutcome, mixeroutcome;

// Opens a library for good (it is never closed: SDL's threads and atexit
// handlers may outlive any point where closing would be safe).
void* openlibrary(const char* soname, std::string& why)
{
    void* h = ::dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
        const char* e = ::dlerror();
        why = std::string("cannot load ") + soname + (e ? std::string(": ") + e : std::string());
    }
    return h;
}

template <typename Slot> bool resolve(void* h, const char* soname, const char* name, Slot& slot, std::string& why)
{
    slot = reinterpret_cast<Slot>(::dlsym(h, name));
    if (!slot && why.empty()) why = std::string(soname) + " has no " + name;
    return slot != nullptr;
}

bool report(const Outcome& o, std::string* why)
{
    if (!o.ok && why) *why = o.why;
    return o.ok;
}

} // namespace

bool load(std::string* why)
{
    if (sdloutcome.tried) return report(sdloutcome, why);
    sdloutcome.tried = true;
    std::string problem;
    void* sdl = openlibrary("libSDL2-2.0.so.0", problem);
    void* x = sdl ? openlibrary("libX11.so.6", problem) : nullptr;
    if (sdl && x) {
        bool all = true;
        auto fromsdl = [&](const char* name, auto& slot) { all = resolve(sdl, "libSDL2-2.0.so.0", name, slot, problem) && all; };
        auto fromx = [&](const char* name, auto& slot) { all = resolve(x, "libX11.so.6", name, slot, problem) && all; };
#define VD_FROM_SDL(name) fromsdl(#name, sdltable.name);
        VD_SDL_FUNCTIONS(VD_FROM_SDL)
        // The X table holds SDL's window-manager query beside Xlib's own.
#define VD_FROM_X(name)                                                                                              \
    if (std::string_view(#name).starts_with("SDL_")) fromsdl(#name, x11table.name);                                  \
    else fromx(#name, x11table.name);
        VD_X11_FUNCTIONS(VD_FROM_X)
        sdloutcome.ok = all;
    }
    sdloutcome.why = problem;
    return report(sdloutcome, why);
}

bool loadmixer(std::string* why)
{
    if (!load(why)) return false;
    if (mixeroutcome.tried) return report(mixeroutcome, why);
    mixeroutcome.tried = true;
    std::string problem;
    if (void* mix = openlibrary("libSDL2_mixer-2.0.so.0", problem)) {
        bool all = true;
#define VD_FROM_MIXER(name) all = resolve(mix, "libSDL2_mixer-2.0.so.0", #name, mixertable.name, problem) && all;
        VD_MIXER_FUNCTIONS(VD_FROM_MIXER)
        mixeroutcome.ok = all;
    }
    mixeroutcome.why = problem;
    return report(mixeroutcome, why);
}

namespace {
[[noreturn]] void unavailable(const std::string& why)
{
    throw std::runtime_error("the display and sound libraries are not available (" + why + ")");
}
} // namespace

Sdl& sdl()
{
    std::string why;
    if (!sdloutcome.ok && !load(&why)) unavailable(why);
    return sdltable;
}

X11& x11()
{
    std::string why;
    if (!sdloutcome.ok && !load(&why)) unavailable(why);
    return x11table;
}

Mixer& mixer()
{
    std::string why;
    if (!mixeroutcome.ok && !loadmixer(&why)) unavailable(why);
    return mixertable;
}

} // namespace sdlapi
