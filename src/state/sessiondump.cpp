// The session's part of --dump-state: where the game came from, where it is
// unpacked, and the general data as loaded.
#include "platform/display.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "state/session.h"

namespace {
void dumpsession(nlohmann::json& j)
{
    j["game_path"] = session.gamepath;
    j["archinym"] = session.archinym;
    j["folder_mode"] = session.foldermode;
    j["working_dir"] = session.workingdir;
    j["save_file"] = session.savefile;
    j["found_on_command_line"] = session.foundoncmdline;
    j["gen"] = gen.words;
    j["formation_set_freq"] = formationsetfreq;
}
DumpSection reg("session", dumpsession);

// The display as it was opened: what the command line and the settings made
// of zoom, depth, border and window.
void dumpdisplay(nlohmann::json& j)
{
    const platform::WindowShape& s = platform::openedshape();
    j["display"] = {{"width", s.width}, {"height", s.height}, {"zoom", s.zoom}, {"offset", s.offset},
                    {"depth", s.depth}, {"windowed", s.windowed}};
}
DumpSection regdisplay("display", dumpdisplay);
} // namespace
