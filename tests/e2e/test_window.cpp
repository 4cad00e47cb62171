// A real window under a virtual X server: a known page is presented and the
// window's pixels are read back, without a window manager and with one (which
// decides the window's size in full screen). Skipped only where no X server,
// or for the managed tests no window manager, can be started.
#include "gfx/display.h"

#include <chrono>
#include <thread>
#include "gfx/input.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

extern char** environ;

namespace {

// Starts Xvfb on a display number it picks itself; returns the display name
// or an empty string with the reason.
struct VirtualX {
    pid_t pid = -1;
    std::string display;
    std::string why;

    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "no pipe";
            return false;
        }
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid = -1;
            why = "Xvfb could not be run";
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            why = "Xvfb did not start";
            return false;
        }
        display = ":" + number;
        return true;
    }
    void stop()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

VirtualX xserver;
bool xstarted = false;

// A small window manager on the virtual server, one that carries out
// full-screen requests. Ready once it has put its check window on the root
// window, as window managers announce themselves.
struct WindowManager {
    pid_t pid = -1;
    std::string why;

    static bool announced()
    {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) return false;
        Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
        bool found = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success)
                found = count == 1;
            if (data) XFree(data);
        }
        XCloseDisplay(dpy);
        return found;
    }
    // One try; false when it could not be run or ended at once (as it does
    // when the server refused its connection, which a busy virtual server
    // shared with other test processes briefly may).
    bool tryonce(const std::string& display)
    {
        // Its own default font is one that a server with only the base
        // fonts lacks, and it ends at once without it; "fixed" is there
        // wherever the server itself can start.
        const char* argv[] = {"evilwm", "-display", display.c_str(), "-fn", "fixed", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, "evilwm", &fa, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid = -1;
            why = "the window manager evilwm could not be run (make deps installs it)";
            return false;
        }
        for (int i = 0; i < 400; ++i) {   // ten seconds: the machine may be busy
            if (announced()) return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                why = "the window manager evilwm ended at once";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        stop();
        why = "the window manager evilwm did not announce itself";
        return false;
    }
    bool start(const std::string& display)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (tryonce(display)) return true;
            if (why != "the window manager evilwm ended at once") return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    void stop()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

// Opens the window, trying again for a moment: a virtual X server that many
// test processes share the machine with can refuse a new connection briefly.
bool opendisplay(std::string* why)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (startdisplay(why)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xstarted = xserver.start();
        if (xstarted) {
            ::setenv("DISPLAY", xserver.display.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            // The virtual server's GL drawables do not follow a window that
            // goes full screen without a window manager; the software
            // renderer shows what the player draws.
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
        }
    }
    static void TearDownTestSuite()
    {
        resetdisplay();
        xserver.stop();
    }
    void SetUp() override
    {
        if (!xstarted) GTEST_SKIP() << "no X server could be started (" << xserver.why << "), window test skipped";
        platform::setheadless(false);
        stopinputlog();
        resetdisplay();
    }
    void TearDown() override
    {
        resetdisplay();
        platform::setpresentpath(platform::PresentPath::surface);
    }

    static std::array<Rgb, 256> palette(int salt)
    {
        std::array<Rgb, 256> pal{};
        for (int i = 0; i < 256; ++i)
            pal[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7 + salt) & 255),
                                           static_cast<uint8_t>(255 - i)};
        return pal;
    }
    static std::vector<uint8_t> testpage()
    {
        std::vector<uint8_t> page(64000);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) page[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x + 3 * y) & 255);
        return page;
    }
    // What the window must show: each page pixel zoom x zoom, offset rows
    // down, black elsewhere.
    static void expectpicture(const std::vector<uint8_t>& page, const std::array<Rgb, 256>& pal, int zoom,
                              int offset, int width, int height)
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::readwindowpixels(pixels, w, h));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t expect = 0;
                int py = (y - offset) / zoom;
                if (y >= offset && py < 200) {
                    const Rgb& c = pal[page[static_cast<size_t>(py * 320 + x / zoom)]];
                    expect = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
                }
                if ((pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFFu) != expect && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                                  << pixels[static_cast<size_t>(y * w + x)] << " not " << expect;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

// Both ways to the screen must show the same picture.
const platform::PresentPath bothpaths[] = {platform::PresentPath::surface, platform::PresentPath::texture};

// A fresh window at the zoom asked for, with the border, on the way asked for.
::testing::AssertionResult openon(platform::PresentPath path, int zoom, const char* title = "")
{
    resetdisplay();
    setwindowtitle(title);
    platform::setpresentpath(path);
    setdisplayoption("zoom", zoom);
    setdisplayoption("border", 1);
    std::string why;
    if (!opendisplay(&why)) return ::testing::AssertionFailure() << why;
    if (platform::presentpath() != path) return ::testing::AssertionFailure() << "the window took the other way";
    return ::testing::AssertionSuccess();
}

// Started full screen (-f) at zoom 3, on the way asked for, showing the page.
::testing::AssertionResult openfullscreenwith(platform::PresentPath path, const std::vector<uint8_t>& page,
                                              const std::array<Rgb, 256>& pal)
{
    resetdisplay();
    platform::setpresentpath(path);
    setdisplayoption("zoom", 3);
    setwindowed(false);
    std::string why;
    if (!opendisplay(&why)) return ::testing::AssertionFailure() << why;
    uploadpalette(pal);
    presentpage(page.data());
    return ::testing::AssertionSuccess();
}

TEST_F(WindowTest, PresentedPageShowsScaledAtItsOffset)
{
    for (platform::PresentPath path : bothpaths) {
        SCOPED_TRACE(path == platform::PresentPath::surface ? "window surface" : "texture");
        ASSERT_TRUE(openon(path, 2, "V.E.L.DAN.T.E"));
        auto page = testpage();
        auto pal = palette(0);
        uploadpalette(pal);
        presentpage(page.data());
        {
            SCOPED_TRACE("presented");
            expectpicture(page, pal, 2, 20, 640, 440);
        }

        // A palette upload alone changes what the window shows.
        auto pal2 = palette(99);
        uploadpalette(pal2);
        {
            SCOPED_TRACE("palette uploaded");
            expectpicture(page, pal2, 2, 20, 640, 440);
        }

        // A second page replaces the first everywhere it differs.
        auto page2 = page;
        for (size_t i = 0; i < page2.size(); i += 7) page2[i] = static_cast<uint8_t>(255 - page2[i]);
        presentpage(page2.data());
        {
            SCOPED_TRACE("second page");
            expectpicture(page2, pal2, 2, 20, 640, 440);
        }
    }
}

// What the X server shows on its screen, which is what a person sees: every
// step'th pixel of the rectangle at x, y of the root window (the rest 0).
bool screenpixels(std::vector<uint32_t>& out, int x0, int y0, int width, int height, int step)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x0, y0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) {
        XCloseDisplay(dpy);
        return false;
    }
    out.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step)
            out[static_cast<size_t>(y * width + x)] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFFu;
    XDestroyImage(img);
    XCloseDisplay(dpy);
    return true;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rect& r)
{
    return o << r.w << " x " << r.h << " at " << r.x << "," << r.y;
}

Rect screenrect()
{
    Rect r;
    if (Display* dpy = XOpenDisplay(nullptr)) {
        r.w = DisplayWidth(dpy, DefaultScreen(dpy));
        r.h = DisplayHeight(dpy, DefaultScreen(dpy));
        XCloseDisplay(dpy);
    }
    return r;
}

// The screen shows, in the rectangle r, the page at scale with its top-left
// corner at ox, oy of r, and black around it.
void expectshown(const std::vector<uint8_t>& page, const std::array<Rgb, 256>& pal, const Rect& r, int scale, int ox,
                 int oy)
{
    constexpr int step = 3;
    std::vector<uint32_t> px;
    ASSERT_TRUE(screenpixels(px, r.x, r.y, r.w, r.h, step));
    int wrong = 0;
    for (int y = 0; y < r.h; y += step) {
        for (int x = 0; x < r.w; x += step) {
            uint32_t expect = 0;
            int px_ = (x - ox) / scale, py = (y - oy) / scale;
            if (x >= ox && y >= oy && px_ < 320 && py < 200) {
                const Rgb& c = pal[page[static_cast<size_t>(py * 320 + px_)]];
                expect = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            }
            if (px[static_cast<size_t>(y * r.w + x)] != expect && wrong++ < 5)
                ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << std::hex << px[static_cast<size_t>(y * r.w + x)]
                              << " not " << expect;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The screen shows the page scaled by the largest whole factor that fits,
// centred, and black around it.
void expectscreen(const std::vector<uint8_t>& page, const std::array<Rgb, 256>& pal)
{
    const Rect r = screenrect();
    const int scale = std::max(1, std::min(r.w / 320, r.h / 200));
    expectshown(page, pal, r, scale, (r.w - 320 * scale) / 2, (r.h - 200 * scale) / 2);
}

// Full screen without a window manager (as here): the picture fills the
// whole screen, centred and scaled, both by Alt+Enter and from the start;
// back in a window it is the window's size again.
TEST_F(WindowTest, FullScreenFillsTheScreenCentredAndScaled)
{
    for (platform::PresentPath path : bothpaths) {
        SCOPED_TRACE(path == platform::PresentPath::surface ? "window surface" : "texture");
        ASSERT_TRUE(openon(path, 2));
        auto page = testpage();
        auto pal = palette(3);
        uploadpalette(pal);
        presentpage(page.data());
        togglewindowed();
        {
            SCOPED_TRACE("Alt+Enter");
            expectscreen(page, pal);
            // The mouse maps through the same placement: the screen's centre
            // is the page's centre.
            platform::PicturePlacement p = platform::pictureplacement();
            EXPECT_EQ(p.outw, 1280);
            EXPECT_EQ(p.scale, 4);
        }
        togglewindowed();
        {
            SCOPED_TRACE("window again");
            expectpicture(page, pal, 2, 20, 640, 440);
        }
        stopdisplay();

        ASSERT_TRUE(openfullscreenwith(path, page, pal));
        {
            SCOPED_TRACE("-f");
            expectscreen(page, pal);
        }
    }
}

TEST_F(WindowTest, ZoomThreeFillsItsWindow)
{
    for (platform::PresentPath path : bothpaths) {
        SCOPED_TRACE(path == platform::PresentPath::surface ? "window surface" : "texture");
        ASSERT_TRUE(openon(path, 3));
        auto page = testpage();
        auto pal = palette(5);
        uploadpalette(pal);
        presentpage(page.data());
        expectpicture(page, pal, 3, 0, 960, 600);
    }
}

// A present on the window surface writes only the pixels that changed; what
// the window then shows must be the whole new page, at every zoom: scattered
// bytes, runs across the 16-, 32- and 64-pixel pieces the rows are compared
// in, the first and last pixel of a row, whole rows, and back again.
TEST_F(WindowTest, PresentsThatChangeLittleStillShowTheWholePage)
{
    for (int zoom : {1, 2, 3}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        ASSERT_TRUE(openon(platform::PresentPath::surface, zoom));
        const DisplaySettings& d = displaysettings();
        auto page = testpage();
        auto pal = palette(zoom);
        uploadpalette(pal);
        presentpage(page.data());
        std::vector<std::vector<uint8_t>> steps;
        auto next = page;
        for (size_t i = 0; i < next.size(); i += 61) next[i] = static_cast<uint8_t>(next[i] + 1);
        steps.push_back(next);
        for (int x : {0, 15, 16, 31, 32, 63, 64, 65, 127, 128, 255, 256, 318, 319}) next[static_cast<size_t>(7 * 320 + x)] ^= 0x5a;
        for (int x = 60; x < 200; ++x) next[static_cast<size_t>(100 * 320 + x)] = 3;
        std::fill_n(next.begin() + 199 * 320, 320, uint8_t{200});
        steps.push_back(next);
        steps.push_back(page);
        for (size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            presentpage(steps[k].data());
            expectpicture(steps[k], pal, zoom, d.offset, d.width, d.height);
        }
    }
}

TEST_F(WindowTest, EventsBecomeKeysAndTheCloseRequest)
{
    std::string why;
    ASSERT_TRUE(opendisplay(&why)) << why;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    setkeys();
    EXPECT_EQ(keyval(28), 2);   // pressed and released before the frame
    setkeys();
    EXPECT_EQ(keyval(28), 0);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    SDL_PushEvent(&e);
    e.key.repeat = 1;           // the machine's own repeats are not presses
    SDL_PushEvent(&e);
    setkeys();
    EXPECT_EQ(keyval(29), 3);
    setkeys();
    EXPECT_EQ(keyval(29), 1);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    setkeys();
    EXPECT_EQ(keyval(-1), 1);
    setkeys();
    EXPECT_EQ(keyval(-1), 0);
}

TEST_F(WindowTest, MouseWarpsToPagePixels)
{
    setdisplayoption("border", 1);
    std::string why;
    ASSERT_TRUE(opendisplay(&why)) << why;
    movemouse(50, 20);
    MouseReading r;
    for (int i = 0; i < 50 && r.x != 50; ++i) {
        platform::pumpevents();
        SDL_Delay(10);
        r = readmousestate();
    }
    if (r.x == -1) GTEST_SKIP() << "the virtual X server gave the window no pointer focus";
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 20);
}

// The window the window manager looks after (the last one it lists), as the
// X server has it: its place on the screen and its size.
bool managedwindow(Rect& r)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const ::Window root = DefaultRootWindow(dpy);
    Atom list = XInternAtom(dpy, "_NET_CLIENT_LIST", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (list != None && XGetWindowProperty(dpy, root, list, 0, 64, False, XA_WINDOW, &type, &format, &count, &after,
                                           &data) == Success &&
        count > 0 && format == 32) {
        const ::Window xw = reinterpret_cast<const unsigned long*>(data)[count - 1];
        XWindowAttributes a{};
        ::Window child = 0;
        if (XGetWindowAttributes(dpy, xw, &a) && XTranslateCoordinates(dpy, xw, root, 0, 0, &r.x, &r.y, &child)) {
            r.w = a.width;
            r.h = a.height;
            found = true;
        }
    }
    if (data) XFree(data);
    XCloseDisplay(dpy);
    return found;
}

// Runs the event pump, as frames do, until the managed window is as wanted
// (or a second has gone); then gives what it is.
Rect settledwindow(const std::function<bool(const Rect&)>& wanted)
{
    Rect r;
    for (int i = 0; i < 50; ++i) {
        platform::pumpevents();
        if (managedwindow(r) && wanted(r)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    platform::pumpevents();
    managedwindow(r);
    return r;
}

bool wmstarted = false;
WindowManager wm;

// The same virtual X server with a window manager on it: full-screen
// requests now go through the manager, which decides the window's size and
// place, and the picture must follow what the window really got.
class ManagedWindowTest : public WindowTest {
protected:
    static void SetUpTestSuite()
    {
        WindowTest::SetUpTestSuite();
        if (xstarted) wmstarted = wm.start(xserver.display);
    }
    static void TearDownTestSuite()
    {
        resetdisplay();
        wm.stop();
        WindowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        if (!wmstarted) GTEST_SKIP() << "no window manager could be started (" << wm.why << "), test skipped";
    }
};

// In a window the window manager keeps its size: the picture at the zoom
// and offset. Alt+Enter: the manager makes it the whole screen and the
// picture is centred there at the largest whole scale; and back. Started
// full screen (-f): the same.
TEST_F(ManagedWindowTest, FullScreenIsCentredAndScaledInWhatTheManagerGives)
{
    const Rect screen = screenrect();
    auto isscreen = [&](const Rect& r) { return r == screen; };
    for (platform::PresentPath path : bothpaths) {
        SCOPED_TRACE(path == platform::PresentPath::surface ? "window surface" : "texture");
        ASSERT_TRUE(openon(path, 2));
        auto page = testpage();
        auto pal = palette(11);
        uploadpalette(pal);
        presentpage(page.data());
        auto is640 = [](const Rect& r) { return r.w == 640 && r.h == 440; };
        Rect win = settledwindow(is640);
        {
            SCOPED_TRACE("windowed");
            ASSERT_TRUE(is640(win)) << win;
            expectshown(page, pal, win, 2, 0, 20);
        }
        togglewindowed();
        win = settledwindow(isscreen);
        {
            SCOPED_TRACE("Alt+Enter");
            ASSERT_EQ(win, screen);
            expectscreen(page, pal);
            EXPECT_EQ(platform::pictureplacement().scale, std::min(screen.w / 320, screen.h / 200));
        }
        togglewindowed();
        win = settledwindow(is640);
        {
            SCOPED_TRACE("windowed again");
            ASSERT_TRUE(is640(win)) << win;
            expectshown(page, pal, win, 2, 0, 20);
        }
        stopdisplay();

        ASSERT_TRUE(openfullscreenwith(path, page, pal));
        win = settledwindow(isscreen);
        {
            SCOPED_TRACE("-f");
            ASSERT_EQ(win, screen);
            expectscreen(page, pal);
        }
        stopdisplay();
    }
}

// The real player on the managed server, with no game: the browser, on a
// folder of one subfolder. Its own --shot of a frame gives the page and
// colours; the screen, read once that frame is done (the browser's page
// stays the same from then on, until the next key), must show that page:
// in a window at the zoom, or full screen centred and scaled. Started with
// -f; and started with -w, then Alt+Enter long after the first shot (the
// Enter also reaches the browser, where the cursor is on the current folder,
// so it merely reads the same folder again).
TEST_F(ManagedWindowTest, ThePlayerFullScreenByOptionAndByAltEnter)
{
    const Rect screen = screenrect();
    struct Check {
        int frame;
        bool full;   // full screen, or the 640 x 400 window of zoom 2
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* keys;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {"-f", {"-f"}, "", {{40, true}}},
        {"-w, then Alt+Enter", {"-w", "-z", "2"}, "70 alt\n71 alt enter\n72\n", {{30, false}, {100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path games = dir.path / "games", temp = dir.path / "tmp";
        std::filesystem::create_directories(games / "maps");
        std::filesystem::create_directories(temp);
        std::ofstream(games / "in.log") << "veldante input log 1\n" << c.keys;
        std::vector<std::string> args{VD_PLAYER};
        args.insert(args.end(), c.args.begin(), c.args.end());
        for (const char* a : {"--replay", "in.log", "--frames", "1000"}) args.push_back(a);
        for (const Check& k : c.checks) {
            args.push_back("--shot");
            args.push_back(std::to_string(k.frame) + ":shot" + std::to_string(k.frame) + ".bmp");
        }

        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(games.c_str()) != 0) ::_exit(126);
            ::setenv("TEMP", temp.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", temp.c_str(), 1);   // no settings kept from or for other runs
            ::setenv("HOME", temp.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            int out = ::open("player.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) ::_exit(126);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(VD_PLAYER, argv.data());
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        // Ends the player however the checks go, so that none is left behind.
        struct Reaper {
            pid_t pid;
            int status = -1;   // the exit status, or minus the signal that killed it
            int end()
            {
                if (pid > 0) {
                    ::kill(pid, SIGTERM);
                    int st = 0;
                    // A player that does not end within ten seconds is killed.
                    for (int i = 0; ::waitpid(pid, &st, WNOHANG) == 0; ++i) {
                        if (i == 200) ::kill(pid, SIGKILL);
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    status = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
                    pid = -1;
                }
                return status;
            }
            ~Reaper() { end(); }
        } reaper{pid};

        for (const Check& k : c.checks) {
            SCOPED_TRACE("frame " + std::to_string(k.frame));
            // The shot is written whole once its frame is done.
            const std::string shotpath = (games / ("shot" + std::to_string(k.frame) + ".bmp")).string();
            constexpr size_t shotsize = 54 + 1024 + 64000;
            std::string bmp;
            for (int i = 0; i < 600 && bmp.size() < shotsize; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                int st = 0;
                if (::waitpid(pid, &st, WNOHANG) == pid) {
                    reaper.pid = -1;
                    FAIL() << "the player ended early: " << e2e::readwhole((games / "player.out").string());
                }
                std::error_code ec;
                if (std::filesystem::file_size(shotpath, ec) >= shotsize) bmp = e2e::readwhole(shotpath);
            }
            ASSERT_GE(bmp.size(), shotsize) << "no shot";
            std::vector<uint8_t> page(64000);
            for (int row = 0; row < 200; ++row)   // bottom row first
                std::memcpy(page.data() + (199 - row) * 320, bmp.data() + 54 + 1024 + row * 320, 320);
            std::array<Rgb, 256> pal{};
            for (size_t i = 0; i < 256; ++i)
                pal[i] = {static_cast<uint8_t>(bmp[54 + 4 * i + 2]), static_cast<uint8_t>(bmp[54 + 4 * i + 1]),
                          static_cast<uint8_t>(bmp[54 + 4 * i])};

            Rect win;
            ASSERT_TRUE(managedwindow(win)) << "the window manager lists no window";
            if (k.full) {
                EXPECT_EQ(win, screen);
                expectscreen(page, pal);
            } else {
                ASSERT_EQ(win.w, 640);
                ASSERT_EQ(win.h, 400);
                expectshown(page, pal, win, 2, 0, 0);
            }
        }
        // SIGTERM ends the player through its own clean-up, with the
        // shell's status for that signal.
        EXPECT_EQ(reaper.end(), 128 + SIGTERM);
    }
}

} // namespace

namespace {

TEST(NoDisplay, StartGivesTheReason)
{
    std::string olddisplay = platform::getenv("DISPLAY"), olddriver = platform::getenv("SDL_VIDEODRIVER");
    ::unsetenv("DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::setheadless(false);
    stopinputlog();
    resetdisplay();
    std::string why;
    EXPECT_FALSE(startdisplay(&why));
    EXPECT_FALSE(displaysettings().started);
    EXPECT_NE(why.find("no display could be opened"), std::string::npos) << why;
    if (!olddisplay.empty()) ::setenv("DISPLAY", olddisplay.c_str(), 1);
    if (olddriver.empty()) ::unsetenv("SDL_VIDEODRIVER");
    else ::setenv("SDL_VIDEODRIVER", olddriver.c_str(), 1);
}

// With no window system and no driver asked for, SDL would pick a driver
// that shows nothing; the player must say it has no display instead.
TEST(NoDisplay, NoWindowSystemIsNoDisplay)
{
    std::string olddisplay = platform::getenv("DISPLAY"), olddriver = platform::getenv("SDL_VIDEODRIVER"),
                oldwayland = platform::getenv("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    platform::setheadless(false);
    stopinputlog();
    resetdisplay();
    std::string why;
    EXPECT_FALSE(startdisplay(&why));
    EXPECT_FALSE(displaysettings().started);
    EXPECT_NE(why.find("no display could be opened"), std::string::npos) << why;
    if (!olddisplay.empty()) ::setenv("DISPLAY", olddisplay.c_str(), 1);
    if (!olddriver.empty()) ::setenv("SDL_VIDEODRIVER", olddriver.c_str(), 1);
    if (!oldwayland.empty()) ::setenv("WAYLAND_DISPLAY", oldwayland.c_str(), 1);
}

} // namespace
