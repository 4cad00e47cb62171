// A real window under a virtual X server: a known page is presented and the
// window's pixels are read back. Skipped only where no X server can be
// started.
#include "gfx/display.h"

#include <chrono>
#include <thread>
#include "gfx/input.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
// step'th pixel of the root window (the rest 0), with the screen's size.
bool screenpixels(std::vector<uint32_t>& out, int& width, int& height, int step)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    ::Window root = DefaultRootWindow(dpy);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, root, &a);
    width = a.width;
    height = a.height;
    XImage* img = XGetImage(dpy, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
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

// The screen shows the page scaled by the largest whole factor that fits,
// centred, and black around it.
void expectscreen(const std::vector<uint8_t>& page, const std::array<Rgb, 256>& pal)
{
    constexpr int step = 3;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(screenpixels(px, w, h, step));
    const int scale = std::max(1, std::min(w / 320, h / 200));
    const int ox = (w - 320 * scale) / 2, oy = (h - 200 * scale) / 2;
    int wrong = 0;
    for (int y = 0; y < h; y += step) {
        for (int x = 0; x < w; x += step) {
            uint32_t expect = 0;
            int px_ = (x - ox) / scale, py = (y - oy) / scale;
            if (x >= ox && y >= oy && px_ < 320 && py < 200) {
                const Rgb& c = pal[page[static_cast<size_t>(py * 320 + px_)]];
                expect = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            }
            if (px[static_cast<size_t>(y * w + x)] != expect && wrong++ < 5)
                ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << std::hex << px[static_cast<size_t>(y * w + x)]
                              << " not " << expect;
        }
    }
    EXPECT_EQ(wrong, 0);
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

        resetdisplay();
        platform::setpresentpath(path);
        setdisplayoption("zoom", 3);
        setwindowed(false);
        std::string why;
        ASSERT_TRUE(opendisplay(&why)) << why;
        uploadpalette(pal);
        presentpage(page.data());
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
