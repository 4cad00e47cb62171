// The player's remembered settings: $XDG_CONFIG_HOME/veldante/settings.ini
// (~/.config without it). Lines of "key = value"; "#" lines and blank lines
// are ignored. A file that is missing or that holds anything the player
// cannot read gives the defaults for every setting.
#pragma once

#include <string>
#include <string_view>

struct PlayerSettings {
    int zoom = 2;              // 1, 2 or 3
    bool fullscreen = false;
    int music = 100;           // percent of the volume the game asks for
    int sound = 100;           // percent, sound effects
    bool operator==(const PlayerSettings&) const = default;
};

// The values a text gives; problem is empty when every line was understood,
// else it names the first line that was not (and values are the defaults).
struct SettingsText {
    PlayerSettings values;
    std::string problem;
};
SettingsText parsesettings(std::string_view text);
std::string formatsettings(const PlayerSettings& s);

// Where the file lives; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settingspath();

// Reads the file. note is empty when it was read whole; otherwise one line
// for the debug log saying why the defaults are used.
struct SettingsFile {
    PlayerSettings values;
    std::string note;
};
SettingsFile readsettingsfile(const std::string& path);
// Writes the file whole (a temporary file renamed over the old one), making
// its directory. False, with the reason, when it cannot.
bool writesettingsfile(const std::string& path, const PlayerSettings& s, std::string* why);

// The run's use of the file: read it and apply it to the display and the
// volumes before the command line is parsed (which then wins for the run);
// at the end remember a switch between window and full screen made during
// the run. The file is written when it was missing, or when the run changed
// a setting of a file that was read whole; one that could not be read is left
// for the person to mend.
// Headless runs leave the file alone.
void loadplayersettings();
void logsettingsnote();   // the reading's debug-log line, once the run's first line is out
void noteplayerwindowmode();   // once the window is open: the mode the run starts in
void saveplayersettings();
