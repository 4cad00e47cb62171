// Reading and writing settings.ini, and the run's use of it.
#include "core/settings.h"

#include "platform/audio.h"
#include "gfx/display.h"
#include "platform/platform.h"
#include "util/debuglog.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A settings file is a handful of short lines; anything much larger is not one.
constexpr std::uintmax_t largestfile = 64 * 1024;

// The result is a view into the caller's text, so it lasts only as long as that text. A carriage
// return is dropped at the end only, which lets files with CRLF line ends parse.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole of v must be a plain decimal within lo to hi: "80%" stops at the percent sign and is
// refused, as are an empty value and one too large for int. On refusal out keeps its old value.
bool number(std::string_view v, int lo, int hi, int& out)
{
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
    out = n;
    return true;
}

// The words match exactly, so "Yes" is refused, and out is then left as it was.
bool yesno(std::string_view v, bool& out)
{
    if (v == "yes" || v == "true" || v == "1") out = true;
    else if (v == "no" || v == "false" || v == "0") out = false;
    else return false;
    return true;
}

// What this run started with, to tell at the end what the player changed.
PlayerSettings loaded;
std::string loadednote;
bool loadedwhole = false;   // read without a problem
bool filemissing = false;
// True from loading until saving in a run that is not headless; saving clears it, so a second save
// does nothing.
bool inuse = false;
bool windowopened = false;   // the run got as far as its window
bool startwindowed = true;

} // namespace

SettingsText parsesettings(std::string_view text)
{
    SettingsText r;
    int lineno = 0;
    // A key that is absent keeps its default, and one given twice takes its last value.
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // A last line without a newline must take the rest of the text: npos + 1 wraps to 0, which
        // would remove nothing and loop forever.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineno;
        if (line.empty() || line.front() == '#') continue;
        // Values stored from earlier lines are thrown away too, so a caller never gets a half-read
        // mix. The line number counts blank and comment lines as well.
        auto fail = [&](const std::string& why) {
            r.values = PlayerSettings{};
            r.problem = "line " + std::to_string(lineno) + ": " + why;
            return r;
        };
        // The first "=" splits the line; a later one stays in the value, so "zoom = 2=3" fails as
        // a number.
        auto eq = line.find('=');
        if (eq == std::string_view::npos) return fail("no \"=\"");
        std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        bool ok = false;
        if (key == "zoom") ok = number(value, 1, 3, r.values.zoom);
        else if (key == "fullscreen") ok = yesno(value, r.values.fullscreen);
        else if (key == "music") ok = number(value, 0, 100, r.values.music);
        else if (key == "sound") ok = number(value, 0, 100, r.values.sound);
        else return fail("unknown setting \"" + std::string(key.substr(0, 40)) + "\"");
        if (!ok) return fail("bad value for " + std::string(key));
    }
    return r;
}

// The text is built from the values alone, so comments a person added to the file do not survive a
// rewrite. Its key names and yes/no words must stay ones that parsesettings accepts.
std::string formatsettings(const PlayerSettings& s)
{
    return "# Veldante settings, written at the end of each run with a window.\n"
           "# zoom 1 to 3; fullscreen yes or no; music and sound volume 0 to 100 percent.\n"
           "zoom = " + std::to_string(s.zoom) + "\n" +
           "fullscreen = " + (s.fullscreen ? "yes" : "no") + "\n" +
           "music = " + std::to_string(s.music) + "\n" +
           "sound = " + std::to_string(s.sound) + "\n";
}

std::string settingspath()
{
    std::string base = platform::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as for every XDG directory.
    if (base.empty() || base[0] != '/') {
        std::string home = platform::getenv("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/veldante/settings.ini";
}

// Every early return leaves the default values in place with a note giving the reason. An empty
// file is no failure: it parses to the defaults with no note.
SettingsFile readsettingsfile(const std::string& path)
{
    SettingsFile r;
    std::error_code ec;
    if (path.empty()) {
        r.note = "settings: no home folder, so the default settings are used";
        return r;
    }
    if (!std::filesystem::exists(path, ec)) {
        r.note = "settings: " + path + " not found, so the default settings are used";
        return r;
    }
    // Size and kind are checked before opening, so a directory or a huge file is never read into
    // memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec) || size > largestfile) {
        r.note = "settings: " + path + " is not a settings file, so the default settings are used";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        r.note = "settings: " + path + " cannot be read, so the default settings are used";
        return r;
    }
    SettingsText t = parsesettings(text.str());
    r.values = t.values;
    if (!t.problem.empty()) r.note = "settings: " + path + " " + t.problem + ", so the default settings are used";
    return r;
}

bool writesettingsfile(const std::string& path, const PlayerSettings& s, std::string* why)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    // A failure here is not tested, since opening the part file below then fails and reports it.
    fs::create_directories(p.parent_path(), ec);
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << formatsettings(s);
        // Flushing before the test brings out errors, such as a full disk, that buffered text
        // would hide. The block then closes the stream before the rename.
        out.flush();
        if (!out) {
            if (why) *why = "cannot write " + part;
            fs::remove(part, ec);
            return false;
        }
    }
    // Until this succeeds the old file is untouched, so a failed write never leaves a truncated
    // one.
    fs::rename(part, path, ec);
    if (ec) {
        if (why) *why = "cannot replace " + path + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

void loadplayersettings()
{
    inuse = !platform::headless();
    windowopened = false;
    if (!inuse) return;
    const std::string path = settingspath();
    std::error_code ec;
    // An empty path does not count as missing, since there is nowhere to make the file.
    filemissing = !path.empty() && !std::filesystem::exists(path, ec);
    SettingsFile f = readsettingsfile(path);
    loaded = f.values;
    loadednote = f.note;
    loadedwhole = f.note.empty();
    setdisplayoption("zoom", loaded.zoom);
    setwindowed(!loaded.fullscreen);
    platform::setplayervolumes(loaded.music, loaded.sound);
}

void logsettingsnote()
{
    if (!inuse || loadednote.empty()) return;
    debuglog(loadednote);
    loadednote.clear();
}

void noteplayerwindowmode()
{
    if (windowopened) return;   // a restart keeps the run's first mode
    windowopened = true;
    // Taken after the command line has been applied, so -f or -w is part of the starting mode and
    // not a change.
    startwindowed = displaysettings().windowed;
}

void saveplayersettings()
{
    if (!inuse || !windowopened) return;
    inuse = false;
    // Starting from the loaded values keeps a command-line zoom out of the file.
    PlayerSettings s = loaded;
    // Alt+Enter during the run is the player's choice for the next one; a
    // command-line -f or -w alone is for this run only.
    bool changed = displaysettings().windowed != startwindowed;
    // With "fullscreen = no" and a run started by -f, one Alt+Enter ends windowed and stores no; a
    // second one returns to the starting mode and counts as no change.
    if (changed) s.fullscreen = !displaysettings().windowed;
    // A missing file is made, so that there is one to edit; a file the
    // player could not read is the person's own to mend and is never
    // written over.
    const std::string path = settingspath();
    if (path.empty() || !(filemissing || (changed && loadedwhole))) return;
    std::string why;
    if (!writesettingsfile(path, s, &why)) debuglog("settings: " + why);
}
