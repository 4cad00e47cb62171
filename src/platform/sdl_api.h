// The SDL, SDL_mixer and Xlib functions the platform layer calls, reached
// through tables filled when a window or the sound device is first opened.
// The player does not link these libraries: a run without a window (headless,
// the kit, most tests) never loads them, and they and the fifty libraries
// below them cost a start-up several times that of the rest of the program.
//
// Include this after <SDL.h> (and <SDL_mixer.h>, <SDL_syswm.h>, <X11/Xlib.h>
// where used): from here on each name below stands for its table entry.
// Calling one before its library is loaded loads it; if that fails the call
// throws std::runtime_error, so every opening path asks first (sdlapi::load,
// sdlapi::loadmixer) and reports the reason.
#pragma once

#include <string>

// The one list behind both the table's members and the loader's lookups: F is applied to each
// name, once to declare a slot and once to fill it. A new function needs an entry here and a
// #define further down; with only the #define the member is missing and the use does not compile.
// Every name must exist in the installed library, since load fails as a whole when a single one is
// not found.
#define VD_SDL_FUNCTIONS(F)                                                                                          \
    F(SDL_ConvertPixels) F(SDL_CreateRGBSurfaceWithFormat) F(SDL_CreateRenderer) F(SDL_CreateTexture)                 \
    F(SDL_CreateWindow) F(SDL_Delay) F(SDL_DestroyRenderer) F(SDL_DestroyTexture) F(SDL_DestroyWindow)                \
    F(SDL_FillRect) F(SDL_FreeSurface) F(SDL_GetCurrentVideoDriver) F(SDL_GetDisplayBounds) F(SDL_GetError)           \
    F(SDL_GetMouseFocus) F(SDL_GetMouseState) F(SDL_GetRendererOutputSize) F(SDL_GetWindowDisplayIndex)               \
    F(SDL_GetWindowSize) F(SDL_GetWindowSurface) F(SDL_InitSubSystem) F(SDL_IntersectRect)     \
    F(SDL_LockSurface) F(SDL_LockTexture) F(SDL_MapRGB) F(SDL_PumpEvents) F(SDL_QuitSubSystem) F(SDL_RenderClear)    \
    F(SDL_RenderCopy) F(SDL_RenderGetViewport) F(SDL_RenderPresent) F(SDL_RenderReadPixels)                          \
    F(SDL_RenderSetViewport) F(SDL_SetHint) F(SDL_SetRenderDrawColor) F(SDL_SetWindowFullscreen)                      \
    F(SDL_SetWindowSize) F(SDL_SetWindowTitle) F(SDL_ShowCursor) F(SDL_UnlockSurface) F(SDL_UnlockTexture)           \
    F(SDL_UpdateWindowSurfaceRects) F(SDL_UpperBlitScaled) F(SDL_WarpMouseInWindow) F(SDL_getenv)                    \
    F(SDL_GameControllerClose) F(SDL_GameControllerGetAttached) F(SDL_GameControllerGetAxis)                         \
    F(SDL_GameControllerGetButton) F(SDL_GameControllerOpen) F(SDL_IsGameController) F(SDL_JoystickClose)            \
    F(SDL_JoystickGetAttached) F(SDL_JoystickGetAxis) F(SDL_JoystickGetButton) F(SDL_JoystickNumAxes)                \
    F(SDL_JoystickNumButtons) F(SDL_JoystickOpen) F(SDL_NumJoysticks) F(SDL_PollEvent) F(SDL_WasInit)                \
    F(SDL_RWFromFile)

// The window's X side; SDL_GetWindowWMInfo, though SDL's, only with it.
#define VD_X11_FUNCTIONS(F)                                                                                          \
    F(SDL_GetWindowWMInfo) F(XGetWindowAttributes) F(XMoveResizeWindow) F(XRaiseWindow) F(XSync) F(XTranslateCoordinates)

// Kept apart from SDL's list because it is filled by loadmixer from another library. A name
// missing there fails the mixer only, and the display goes on working.
#define VD_MIXER_FUNCTIONS(F)                                                                                        \
    F(Mix_AllocateChannels) F(Mix_ChannelFinished) F(Mix_CloseAudio) F(Mix_FreeChunk) F(Mix_FreeMusic)              \
    F(Mix_HaltChannel) F(Mix_HaltMusic) F(Mix_HasMusicDecoder) F(Mix_Init) F(Mix_LoadMUS) F(Mix_LoadWAV_RW)        \
    F(Mix_OpenAudio) F(Mix_Pause) F(Mix_PausedMusic) F(Mix_PlayChannelTimed) F(Mix_PlayMusic) F(Mix_PlayingMusic)  \
    F(Mix_Quit) F(Mix_ResumeMusic) F(Mix_SetSoundFonts) F(Mix_Volume) F(Mix_VolumeMusic)

namespace sdlapi {

// Declares one slot: SDL_Delay becomes a null pointer of exactly the type its header gives. The
// leading :: picks the library's own declaration rather than the member being declared. decltype
// does not evaluate its operand, so this makes no reference for the linker to settle.
#define VD_SDL_SLOT(name) decltype(&::name) name = nullptr;

#if defined(SDL_h_)
struct Sdl {
    VD_SDL_FUNCTIONS(VD_SDL_SLOT)
};
// Returns the filled table, loading it on the first use. After a failed load every call throws
// again with the remembered reason, as no second attempt is made.
Sdl& sdl();
#endif
#if defined(_X11_XLIB_H_) && defined(SDL_syswm_h_)
// Needs both headers, since the list mixes Xlib's functions with one declared in SDL_syswm.h.
struct X11 {
    VD_X11_FUNCTIONS(VD_SDL_SLOT)
};
// Shares its load with sdl(): both tables are filled in one go, so a missing libX11 makes sdl()
// throw as well.
X11& x11();
#endif
#if defined(SDL_MIXER_H_)
struct Mixer {
    VD_MIXER_FUNCTIONS(VD_SDL_SLOT)
};
// Loads SDL before the mixer, so the reason it throws with may be SDL's.
Mixer& mixer();
#endif

#undef VD_SDL_SLOT

// Loads SDL (and Xlib, which it uses on X) once; false with the reason when
// it cannot be loaded, and then on every later call too.
bool load(std::string* why = nullptr);
// Loads SDL_mixer (and SDL); the same.
bool loadmixer(std::string* why = nullptr);

} // namespace sdlapi

#ifndef VD_SDL_API_NO_NAMES
#if defined(SDL_h_)
// Each name is an object-like macro that turns a call into one through the table: SDL_Delay(5)
// becomes (::sdlapi::sdl().SDL_Delay)(5). The preprocessor does not expand a name again inside its
// own expansion, so the inner SDL_Delay stays the member. These must follow the structs above,
// whose lists would otherwise expand to table entries; the source that fills the tables turns them
// off with VD_SDL_API_NO_NAMES for the same reason.
#define SDL_ConvertPixels (::sdlapi::sdl().SDL_ConvertPixels)
#define SDL_CreateRGBSurfaceWithFormat (::sdlapi::sdl().SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateRenderer (::sdlapi::sdl().SDL_CreateRenderer)
#define SDL_CreateTexture (::sdlapi::sdl().SDL_CreateTexture)
#define SDL_CreateWindow (::sdlapi::sdl().SDL_CreateWindow)
#define SDL_Delay (::sdlapi::sdl().SDL_Delay)
#define SDL_DestroyRenderer (::sdlapi::sdl().SDL_DestroyRenderer)
#define SDL_DestroyTexture (::sdlapi::sdl().SDL_DestroyTexture)
#define SDL_DestroyWindow (::sdlapi::sdl().SDL_DestroyWindow)
#define SDL_FillRect (::sdlapi::sdl().SDL_FillRect)
#define SDL_FreeSurface (::sdlapi::sdl().SDL_FreeSurface)
#define SDL_GetCurrentVideoDriver (::sdlapi::sdl().SDL_GetCurrentVideoDriver)
#define SDL_GetDisplayBounds (::sdlapi::sdl().SDL_GetDisplayBounds)
// Cannot explain a failed load, because it goes through the table too and would throw; that reason
// comes from load.
#define SDL_GetError (::sdlapi::sdl().SDL_GetError)
#define SDL_GetMouseFocus (::sdlapi::sdl().SDL_GetMouseFocus)
#define SDL_GetMouseState (::sdlapi::sdl().SDL_GetMouseState)
#define SDL_GetRendererOutputSize (::sdlapi::sdl().SDL_GetRendererOutputSize)
#define SDL_GetWindowDisplayIndex (::sdlapi::sdl().SDL_GetWindowDisplayIndex)
#define SDL_GetWindowSize (::sdlapi::sdl().SDL_GetWindowSize)
#define SDL_GetWindowSurface (::sdlapi::sdl().SDL_GetWindowSurface)
#define SDL_InitSubSystem (::sdlapi::sdl().SDL_InitSubSystem)
#define SDL_IntersectRect (::sdlapi::sdl().SDL_IntersectRect)
#define SDL_LockSurface (::sdlapi::sdl().SDL_LockSurface)
#define SDL_LockTexture (::sdlapi::sdl().SDL_LockTexture)
#define SDL_MapRGB (::sdlapi::sdl().SDL_MapRGB)
#define SDL_PumpEvents (::sdlapi::sdl().SDL_PumpEvents)
#define SDL_QuitSubSystem (::sdlapi::sdl().SDL_QuitSubSystem)
#define SDL_RenderClear (::sdlapi::sdl().SDL_RenderClear)
#define SDL_RenderCopy (::sdlapi::sdl().SDL_RenderCopy)
#define SDL_RenderGetViewport (::sdlapi::sdl().SDL_RenderGetViewport)
#define SDL_RenderPresent (::sdlapi::sdl().SDL_RenderPresent)
#define SDL_RenderReadPixels (::sdlapi::sdl().SDL_RenderReadPixels)
#define SDL_RenderSetViewport (::sdlapi::sdl().SDL_RenderSetViewport)
#define SDL_SetHint (::sdlapi::sdl().SDL_SetHint)
#define SDL_SetRenderDrawColor (::sdlapi::sdl().SDL_SetRenderDrawColor)
#define SDL_SetWindowFullscreen (::sdlapi::sdl().SDL_SetWindowFullscreen)
#define SDL_SetWindowSize (::sdlapi::sdl().SDL_SetWindowSize)
#define SDL_SetWindowTitle (::sdlapi::sdl().SDL_SetWindowTitle)
#define SDL_ShowCursor (::sdlapi::sdl().SDL_ShowCursor)
#define SDL_UnlockSurface (::sdlapi::sdl().SDL_UnlockSurface)
#define SDL_UnlockTexture (::sdlapi::sdl().SDL_UnlockTexture)
#define SDL_UpdateWindowSurfaceRects (::sdlapi::sdl().SDL_UpdateWindowSurfaceRects)
// SDL_BlitScaled is SDL's macro for this function, so code that writes that name reaches the table
// as well.
#define SDL_UpperBlitScaled (::sdlapi::sdl().SDL_UpperBlitScaled)
#define SDL_WarpMouseInWindow (::sdlapi::sdl().SDL_WarpMouseInWindow)
#define SDL_getenv (::sdlapi::sdl().SDL_getenv)
#define SDL_GameControllerClose (::sdlapi::sdl().SDL_GameControllerClose)
#define SDL_GameControllerGetAttached (::sdlapi::sdl().SDL_GameControllerGetAttached)
#define SDL_GameControllerGetAxis (::sdlapi::sdl().SDL_GameControllerGetAxis)
#define SDL_GameControllerGetButton (::sdlapi::sdl().SDL_GameControllerGetButton)
#define SDL_GameControllerOpen (::sdlapi::sdl().SDL_GameControllerOpen)
#define SDL_IsGameController (::sdlapi::sdl().SDL_IsGameController)
#define SDL_JoystickClose (::sdlapi::sdl().SDL_JoystickClose)
#define SDL_JoystickGetAttached (::sdlapi::sdl().SDL_JoystickGetAttached)
#define SDL_JoystickGetAxis (::sdlapi::sdl().SDL_JoystickGetAxis)
#define SDL_JoystickGetButton (::sdlapi::sdl().SDL_JoystickGetButton)
#define SDL_JoystickNumAxes (::sdlapi::sdl().SDL_JoystickNumAxes)
#define SDL_JoystickNumButtons (::sdlapi::sdl().SDL_JoystickNumButtons)
#define SDL_JoystickOpen (::sdlapi::sdl().SDL_JoystickOpen)
#define SDL_NumJoysticks (::sdlapi::sdl().SDL_NumJoysticks)
// Even asking for events loads the library, which is why pumpevents tests sdlactive first.
#define SDL_PollEvent (::sdlapi::sdl().SDL_PollEvent)
#define SDL_WasInit (::sdlapi::sdl().SDL_WasInit)
#define SDL_RWFromFile (::sdlapi::sdl().SDL_RWFromFile)
#endif
#if defined(_X11_XLIB_H_) && defined(SDL_syswm_h_)
// Goes through x11() although it is SDL's, because its slot is in that table.
#define SDL_GetWindowWMInfo (::sdlapi::x11().SDL_GetWindowWMInfo)
#define XGetWindowAttributes (::sdlapi::x11().XGetWindowAttributes)
#define XMoveResizeWindow (::sdlapi::x11().XMoveResizeWindow)
#define XRaiseWindow (::sdlapi::x11().XRaiseWindow)
#define XSync (::sdlapi::x11().XSync)
#define XTranslateCoordinates (::sdlapi::x11().XTranslateCoordinates)
#endif
#if defined(SDL_MIXER_H_)
#define Mix_AllocateChannels (::sdlapi::mixer().Mix_AllocateChannels)
#define Mix_ChannelFinished (::sdlapi::mixer().Mix_ChannelFinished)
#define Mix_CloseAudio (::sdlapi::mixer().Mix_CloseAudio)
#define Mix_FreeChunk (::sdlapi::mixer().Mix_FreeChunk)
#define Mix_FreeMusic (::sdlapi::mixer().Mix_FreeMusic)
#define Mix_HaltChannel (::sdlapi::mixer().Mix_HaltChannel)
#define Mix_HaltMusic (::sdlapi::mixer().Mix_HaltMusic)
#define Mix_HasMusicDecoder (::sdlapi::mixer().Mix_HasMusicDecoder)
#define Mix_Init (::sdlapi::mixer().Mix_Init)
#define Mix_LoadMUS (::sdlapi::mixer().Mix_LoadMUS)
#define Mix_LoadWAV_RW (::sdlapi::mixer().Mix_LoadWAV_RW)
// SDL_mixer reports a failed open by its return value, but a library that cannot be loaded throws
// here instead; loadmixer asked beforehand turns that into a plain false.
#define Mix_OpenAudio (::sdlapi::mixer().Mix_OpenAudio)
#define Mix_Pause (::sdlapi::mixer().Mix_Pause)
#define Mix_PausedMusic (::sdlapi::mixer().Mix_PausedMusic)
#define Mix_PlayChannelTimed (::sdlapi::mixer().Mix_PlayChannelTimed)
#define Mix_PlayMusic (::sdlapi::mixer().Mix_PlayMusic)
#define Mix_PlayingMusic (::sdlapi::mixer().Mix_PlayingMusic)
#define Mix_Quit (::sdlapi::mixer().Mix_Quit)
#define Mix_ResumeMusic (::sdlapi::mixer().Mix_ResumeMusic)
#define Mix_SetSoundFonts (::sdlapi::mixer().Mix_SetSoundFonts)
#define Mix_Volume (::sdlapi::mixer().Mix_Volume)
#define Mix_VolumeMusic (::sdlapi::mixer().Mix_VolumeMusic)
#endif
#endif
