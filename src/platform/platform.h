// The one seam between the game and the machine: clock, sleep, console,
// environment and the executable's place. Display, input and audio services
// live beside this file (display.h, input.h, audio.h).
//
// In headless mode the clock is virtual: sleeping advances it and returns at
// once, so a fade or a frame costs no real time.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

void setheadless(bool on);
bool headless();

// Seconds on a monotonic clock (virtual in headless mode).
double now();
// Sleeps ms milliseconds (advances the virtual clock in headless mode).
// Runs the registered sleep hook first, so that events are pumped while waiting.
void sleepms(int ms);
// Called on every sleep: the display layer pumps its events here.
void setsleephook(void (*hook)());

// Console output (standard output) and error output (standard error).
void consoleline(const std::string& line);
void errorline(const std::string& line);

// An environment variable, empty when unset.
std::string getenv(const std::string& name);

// Full path of the running executable, and its directory (no trailing "/").
std::string exepath();
std::string exedir();

// A seed taken from the wall clock, for runs without --seed.
uint32_t clockseed();

// SIGINT and SIGTERM only set a flag; the game checks it at the end of every
// frame and in every sleep, and then ends through its normal exit, so the
// working directory is cleaned up.
void installstophandlers();
// The signal that asked the program to stop, 0 when none.
int stopsignal();
// Forgets a stop request (tests).
void clearstopsignal();
// Called from sleepms when a stop was requested (start-up points it at the
// normal exit). Without a hook the sleep just returns.
void setstophook(void (*hook)());

} // namespace platform
