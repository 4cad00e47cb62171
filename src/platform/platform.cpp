/*
 * Gives the program its clock, sleep, console output and stop handling. Sleeping is where these
 * meet: sleepms runs the sleep hook, advances the virtual clock or really waits, and calls the
 * stop hook once a signal has been noted. The signal handler itself only stores the signal's
 * number.
 */
#include "platform/platform.h"

#include <chrono>
#include <csignal>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
bool headlessmode = false;
double virtualclock = 0.0;
void (*sleephook)() = nullptr;
void (*stophook)() = nullptr;
volatile std::sig_atomic_t stopflag = 0;

extern "C" void onstopsignal(int sig) { stopflag = sig; }

void checkstop()
{
    if (stopflag != 0 && stophook) stophook();
}
}

void setheadless(bool on) { headlessmode = on; }
bool headless() { return headlessmode; }

double now()
{
    if (headlessmode) return virtualclock;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepms(int ms)
{
    checkstop();
    if (sleephook) sleephook();
    // After the clamp the virtual clock can never run backwards.
    if (ms < 0) ms = 0;
    if (headlessmode) {
        virtualclock += ms / 1000.0;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Catches a signal that came during the wait, without leaving it to the next sleep.
    checkstop();
}

void setsleephook(void (*hook)()) { sleephook = hook; }

void consoleline(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void errorline(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string getenv(const std::string& name)
{
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

std::string exepath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string exedir()
{
    std::string p = exepath();
    auto slash = p.rfind('/');
    // An unreadable link gives an empty path, which also ends here as ".".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

uint32_t clockseed()
{
    auto t = std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the high half into the low one before cutting to 32 bits; the process id separates
    // copies started at the same moment.
    return static_cast<uint32_t>(t ^ (t >> 32) ^ static_cast<uint64_t>(getpid()));
}

void installstophandlers()
{
    struct sigaction sa {};
    sa.sa_handler = onstopsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int stopsignal() { return static_cast<int>(stopflag); }

void clearstopsignal() { stopflag = 0; }

void setstophook(void (*hook)()) { stophook = hook; }

} // namespace platform
