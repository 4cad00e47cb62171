// settings.ini: reading, writing, where it lives, and how a run uses it.
#include "core/settings.h"
#include "gfx/display.h"
#include "platform/audio.h"
#include "platform/platform.h"

#include "unit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Environment variables set for one test and put back after it.
struct Env {
    // Name and former value, in the order set. An empty value stands for a variable that was not
    // set.
    std::vector<std::pair<std::string, std::string>> saved;
    void set(const char* name, const std::string& value)
    {
        // The old value must be read before the change below, and it is saved again each time the
        // same name is set.
        saved.emplace_back(name, platform::getenv(name));
        if (value.empty()) ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
    }
    ~Env()
    {
        // Goes backwards so the oldest value is put back last.
        // PathFollowsTheConfigurationDirectory sets XDG_CONFIG_HOME three times; going forwards
        // would leave "relative/ignored" behind.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second.empty()) ::unsetenv(it->first.c_str());
            else ::setenv(it->first.c_str(), it->second.c_str(), 1);
        }
    }
};

TEST(Settings, WrittenValuesReadBackAndPeopleMayEditTheFile)
{
    for (PlayerSettings s : {PlayerSettings{}, PlayerSettings{1, true, 0, 100}, PlayerSettings{3, false, 55, 7}}) {
        SettingsText t = parsesettings(formatsettings(s));
        EXPECT_EQ(t.problem, "");
        EXPECT_TRUE(t.values == s) << formatsettings(s);
    }
    // Written by hand: comments, blank lines, spaces, line ends of another system.
    SettingsText t = parsesettings("# mine\r\n\r\n  zoom=1\r\nfullscreen =  true \nmusic= 30\n\tsound =0");
    EXPECT_EQ(t.problem, "");
    // The fields are zoom, fullscreen, music and sound. The last line counts although no line end
    // follows it.
    EXPECT_TRUE((t.values == PlayerSettings{1, true, 30, 0}));
}

TEST(Settings, AnythingUnreadableGivesTheDefaultsAndNamesTheLine)
{
    struct { const char* text; const char* problem; } cases[] = {
        {"zoom = 3\nzoom = 4\n", "line 2: bad value for zoom"},
        {"zoom = two", "line 1: bad value for zoom"},
        {"fullscreen = maybe", "line 1: bad value for fullscreen"},
        {"music = -1", "line 1: bad value for music"},
        {"sound = 101", "line 1: bad value for sound"},
        {"music = 99999999999999999999", "line 1: bad value for music"},
        {"zoom = 3\n\ncolour = 3", "line 3: unknown setting \"colour\""},
        {"zoom 3", "line 1: no \"=\""},
    };
    for (auto& c : cases) {
        SettingsText t = parsesettings(c.text);
        EXPECT_EQ(t.problem, c.problem) << c.text;
        EXPECT_TRUE(t.values == PlayerSettings{}) << c.text;
    }
}

TEST(Settings, FileThatIsMissingOrNotASettingsFileGivesTheDefaultsAndOneNote)
{
    ScratchDir d;
    d.write("good.ini", "zoom = 3\n");
    d.write("bad.ini", "zoom = 9\n");
    // As text this would be one long comment and so valid; it is refused for its size.
    d.write("huge.ini", std::string(100000, '#'));
    d.mkdir("dir.ini");
    SettingsFile good = readsettingsfile(d / "good.ini");
    EXPECT_EQ(good.note, "");
    EXPECT_EQ(good.values.zoom, 3);
    struct { std::string name; const char* says; } cases[] = {
        {"missing.ini", "not found"}, {"bad.ini", "line 1: bad value for zoom"},
        {"huge.ini", "is not a settings file"}, {"dir.ini", "is not a settings file"},
    };
    for (auto& c : cases) {
        SettingsFile f = readsettingsfile(d / c.name);
        EXPECT_TRUE(f.values == PlayerSettings{}) << c.name;
        // The note carries the full path, so a player can find the file it speaks of.
        EXPECT_NE(f.note.find(d / c.name), std::string::npos) << f.note;
        EXPECT_NE(f.note.find(c.says), std::string::npos) << f.note;
        EXPECT_EQ(f.note.find('\n'), std::string::npos);
    }
}

TEST(Settings, PathFollowsTheConfigurationDirectory)
{
    Env env;
    env.set("HOME", "/home/someone");
    env.set("XDG_CONFIG_HOME", "/etc/mine");
    EXPECT_EQ(settingspath(), "/etc/mine/veldante/settings.ini");
    // A relative XDG_CONFIG_HOME is treated as if it were not set, and HOME/.config is used.
    env.set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(settingspath(), "/home/someone/.config/veldante/settings.ini");
    env.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(settingspath(), "/home/someone/.config/veldante/settings.ini");
    env.set("HOME", "");
    // With neither variable there is no place for the file, and the path is empty.
    EXPECT_EQ(settingspath(), "");
}

// Gives a test a windowed run whose settings file lies in a scratch directory. Members are
// destroyed in reverse order, so env puts the variables back before d goes away.
class SettingsRun : public ::testing::Test {
protected:
    ScratchDir d;
    Env env;
    // Read while the fixture is constructed, before SetUp changes the mode.
    bool washeadless = platform::headless();
    void SetUp() override
    {
        // Set before anything loads or saves, so the tests never touch the settings of the person
        // running them.
        env.set("XDG_CONFIG_HOME", d.str());
        platform::setheadless(false);   // the settings are a windowed run's
        resetdisplay();
    }
    void TearDown() override
    {
        resetdisplay();
        // Display, volumes and headless mode belong to the whole process and would otherwise leak
        // into later tests.
        platform::setplayervolumes(100, 100);
        platform::setheadless(washeadless);
    }
    std::string file() { return readwhole(d / "veldante/settings.ini"); }
};

TEST_F(SettingsRun, CommandLineWinsForTheRunAndAltEnterIsRemembered)
{
    d.mkdir("veldante");
    d.write("veldante/settings.ini", "zoom = 3\nfullscreen = yes\nmusic = 40\n");
    loadplayersettings();
    EXPECT_EQ(displaysettings().zoom, 3);
    EXPECT_FALSE(displaysettings().windowed);
    parsecommandline({"-z", "1", "-w"});
    EXPECT_EQ(displaysettings().zoom, 1);
    EXPECT_TRUE(displaysettings().windowed);
    // Records the window mode after the command line has been applied. Saving compares against it,
    // so -w does not count as a change made by the player.
    noteplayerwindowmode();
    // Nothing changed in the run: the file stays as the person wrote it.
    saveplayersettings();
    // Compared as text, since a rewrite that kept the values could still change the wording.
    EXPECT_EQ(file(), "zoom = 3\nfullscreen = yes\nmusic = 40\n");

    loadplayersettings();
    parsecommandline({"-z", "1", "-w"});
    noteplayerwindowmode();
    togglewindowed();   // Alt+Enter: full screen
    saveplayersettings();
    // Zoom stays 3 from the file, not 1 from the command line; full screen comes from the toggle,
    // and sound, which the file never named, is written as its default 100.
    EXPECT_TRUE(parsesettings(file()).values == (PlayerSettings{3, true, 40, 100})) << file();
    togglewindowed();
    // Reads back the full screen just saved, so the toggle after the note is a change to a window.
    loadplayersettings();
    noteplayerwindowmode();
    togglewindowed();   // back to a window
    saveplayersettings();
    EXPECT_FALSE(parsesettings(file()).values.fullscreen) << file();
}

TEST_F(SettingsRun, MissingFileIsMadeBrokenFileIsKept)
{
    loadplayersettings();
    noteplayerwindowmode();
    // Nothing exists under the scratch directory yet: saving makes the veldante folder as well as
    // the file.
    saveplayersettings();
    EXPECT_TRUE(parsesettings(file()).values == PlayerSettings{}) << file();
    EXPECT_EQ(parsesettings(file()).problem, "");

    // Relies on the folder made by the save above.
    d.write("veldante/settings.ini", "zoom = 7\n");
    loadplayersettings();
    // 7 is out of range, so the default zoom 2 is used.
    EXPECT_EQ(displaysettings().zoom, 2);
    noteplayerwindowmode();
    togglewindowed();   // even a change in the run leaves it alone
    saveplayersettings();
    EXPECT_EQ(file(), "zoom = 7\n");
    togglewindowed();

    // A run that never opened its window (a refused game) writes nothing.
    std::filesystem::remove(d / "veldante/settings.ini");
    loadplayersettings();
    // noteplayerwindowmode was not called after this load, and without it saving does nothing.
    saveplayersettings();
    EXPECT_FALSE(std::filesystem::exists(d / "veldante/settings.ini"));
}

TEST_F(SettingsRun, HeadlessRunsLeaveTheFileAlone)
{
    platform::setheadless(true);
    d.mkdir("veldante");
    d.write("veldante/settings.ini", "zoom = 3\n");
    loadplayersettings();
    // The default 2, not the file's 3: a headless run does not take its settings from the file
    // either.
    EXPECT_EQ(displaysettings().zoom, 2);
    noteplayerwindowmode();
    togglewindowed();
    saveplayersettings();
    EXPECT_EQ(file(), "zoom = 3\n");
}

// The player's volumes scale what the game asks for; what the game reads back
// is what it asked for, so its own save and restore do not shrink it.
TEST(Settings, VolumesScaleWhatTheGameAsksFor)
{
    const bool washeadless = platform::headless();
    platform::setheadless(true);
    // Music at 50 percent, effects at 25 percent.
    platform::setplayervolumes(50, 25);
    // Calls logged by earlier tests could otherwise satisfy the searches below.
    platform::nullmixercalls().clear();
    ASSERT_TRUE(platform::mixeropen(22050, 2, 4096, 8));
    // The call returns the volume before the change, at first the full 128. A -1 asks without
    // changing anything, so the next two calls both give the 100 asked for here, not the scaled
    // 50.
    EXPECT_EQ(platform::mixermusicvolume(100), 128);
    EXPECT_EQ(platform::mixermusicvolume(-1), 100);
    EXPECT_EQ(platform::mixermusicvolume(64), 100);
    platform::mixerclose();
    platform::setplayervolumes(100, 100);
    platform::setheadless(washeadless);
    std::vector<std::string> calls = platform::nullmixercalls();
    // 128 * 25 / 100 = 32 for effects. The music requests of 100 and 64 reach the mixer halved, as
    // 50 and 32.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "effectsvolume 32"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "musicvolume 50"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "musicvolume 32"), calls.end());
}

} // namespace
