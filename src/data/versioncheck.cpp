// The warning screen for games saved in a format this player does not know.
#include "data/versioncheck.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"

#include <string>
#include <vector>

// Returns at once for formats 5 and 6; otherwise draws a boxed warning on page 0, chosen by
// whether the version is below 5 or above 6, fades it in, waits for a key and fades out. It
// returns normally, so the caller carries on.
void checkversion(int version)
{
    if (version == 5 || version == 6) return;
    clearpage(0);
    clearpage(1);
    setvispage(0);
    centerbox(160, 100, 240, 100, 3, 0);
    std::vector<std::string> lines;
    if (version < 5) {
        edgeprint("Obsolete RPG File", 52, 70, uilook[3], 0);
        lines = {"this game was created with", "an obsolete version of the", "VELDANTE. It may not run",
                 "as intended."};
    } else {
        edgeprint("Unsupported RPG File", 52, 70, uilook[13], 0);
        lines = {"this game has features", "that are not supported in", "this version of the",
                 "VELDANTE. Download the", "latest version at", "www.veldante.example/get"};
    }
    textcolor(uilook[1], 0);
    // Rows are 8 pixels apart from y = 82, so a sixth line lands at 122.
    for (size_t i = 0; i < lines.size(); ++i) printstr(lines[i], 52, 82 + 8 * static_cast<int>(i), 0);
    fadein();
    setvispage(0);
    getkey();
    fadeout(0, 0, 0);
}
