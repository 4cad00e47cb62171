// The file browser screen: the listing (screens/browselist.h) under a path
// line, an info bar and the version bar; Up/Down wrap, Page Up/Down, Home and
// End, a letter jumps to the next entry starting with it, Ctrl+H shows hidden
// games, Space or Enter opens or chooses, Escape backs out.
#include "screens/browser.h"

#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/fs.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "util/errors.h"
#include "util/fileutil.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr int rowsabove = 16;        // rows shown below the top row
constexpr int infoy = 9 * 16 + 32;   // the info bar, under the 17 rows
constexpr int barwidth = 38;         // characters of a line

struct KindLook {
    int text, bar;   // master-palette colours; bar 0: none
};
constexpr KindLook looks[] = {{7, 1}, {9, 8}, {9, 0}, {7, 0}, {9, 8}};

KindLook lookof(int kind) { return kind >= 0 && kind <= 4 ? looks[kind] : looks[browsekind::game]; }

// A line longer than the bar keeps its start (captions) or its end (the
// path, whose last directories matter most).
std::string fitstart(const std::string& s)
{
    return s.size() <= barwidth ? s : s.substr(0, barwidth - 3) + "...";
}
std::string fitend(const std::string& s)
{
    return s.size() <= barwidth ? s : "..." + s.substr(s.size() - (barwidth - 3));
}

bool pressed(int key) { return keyval(key) > 1; }

// The path the browser remembers between calls for the whole run.
std::string rememberedpath;

// What --dump-state shows while the browser is up.
struct BrowserView {
    bool up = false;
    std::string path;
    int cursor = 0;
    std::string info;
    std::vector<BrowseEntry> entries;
} view;

void noteview(const BrowserScreen& s)
{
    view.up = true;
    view.path = s.path;
    view.cursor = s.cursor;
    view.info = s.info;
    view.entries = s.entries;
}

void dumpbrowser(nlohmann::json& j)
{
    if (!view.up) return;
    nlohmann::json list = nlohmann::json::array();
    for (const BrowseEntry& e : view.entries)
        list.push_back({{"file", e.filename}, {"caption", e.caption}, {"about", e.about}, {"kind", e.kind}});
    j["browser"] = {{"path", view.path}, {"cursor", view.cursor}, {"info", view.info}, {"entries", list}};
}

DumpSection reg("browser", dumpbrowser);

} // namespace

bool movemenucursor(int& cursor, int& top, int first, int last, int size)
{
    const int oldcursor = cursor, oldtop = top;
    if (last < first) return false;
    if (pressed(scancode::up)) cursor = cursor - 1 < first ? last : cursor - 1;
    if (pressed(scancode::down)) cursor = cursor + 1 > last ? first : cursor + 1;
    if (pressed(scancode::pageup)) cursor = std::max(cursor - size, first);
    if (pressed(scancode::pagedown)) cursor = std::min(cursor + size, last);
    if (pressed(scancode::home)) cursor = first;
    if (pressed(scancode::end)) cursor = last;
    top = std::clamp(top, cursor - size, cursor);
    return cursor != oldcursor || top != oldtop;
}

void BrowserScreen::enter()
{
    // A fade in from black: nothing shows before the first frame is drawn.
    if (fadecountdown == 1) {
        std::array<Rgb, 256> black{};
        setpalette(black);
    }
    built = false;
    showhidden = false;
    answer.clear();
    info.clear();
    refreshinfo = true;   // the info bar tells what the cursor starts on
    rebuild();
}

void BrowserScreen::tick()
{
    if (!built) return;
    progress = std::min(progress + 1, 308);
    rectangle(5 + progress, infoy + 1, 2, 5, 9, vispage);
    setvispage(vispage);
}

void BrowserScreen::rebuild()
{
    if (built) rectangle(5, infoy, 310, 12, 1, vispage);
    progress = 0;
    BrowseListing l = buildlisting(path, showhidden, [this] { tick(); }, drives());
    entries = std::move(l.entries);
    cursor = startcursor(entries);
    top = std::clamp(top, cursor - rowsabove, cursor);
    if (!l.problem.empty()) {
        // The reason stays in the info bar until the cursor moves.
        info = l.problem;
        refreshinfo = false;
    }
    built = true;
    noteview(*this);
}

void BrowserScreen::choose()
{
    if (cursor < 0 || cursor > last()) return;
    const BrowseEntry e = entries[static_cast<size_t>(cursor)];
    switch (e.kind) {
    case browsekind::drive:
        rectangle(5, infoy, 310, 12, 1, vispage);
        edgeprint("Reading...", 8, infoy + 2, uilook[13], vispage);
        setvispage(vispage);
        if (drivehasmedia(e.filename)) {
            path = e.filename;
            rebuild();
        } else {
            info = "No media";
            refreshinfo = false;
        }
        break;
    case browsekind::ancestor:
    case browsekind::root:
        path = pathupto(entries, cursor);
        rebuild();
        break;
    case browsekind::subdir:
        path += e.filename + "/";
        rebuild();
        break;
    default: {
        std::string chosen = path + e.filename;
        std::string problem = gameproblem ? gameproblem(chosen) : std::string();
        if (problem.empty()) {
            answer = chosen;
        } else {
            info = problem;
            refreshinfo = false;
        }
    }
    }
}

// The lowest letter or digit key pressed moves the cursor to the next entry
// (after the cursor, wrapping) whose caption starts with it.
void BrowserScreen::findbykey()
{
    int ch = 0;
    for (int k = 2; k <= 53 && ch == 0; ++k)
        if (pressed(k) && charmap[static_cast<size_t>(k)][0] > 0) ch = std::tolower(charmap[static_cast<size_t>(k)][0] & 255);
    const int n = static_cast<int>(entries.size());
    if (ch == 0 || n == 0) return;
    for (int step = 1; step < n; ++step) {
        const int i = (cursor + step) % n;
        const BrowseEntry& e = entries[static_cast<size_t>(i)];
        if (e.kind != browsekind::ancestor && e.kind != browsekind::subdir && e.kind != browsekind::game) continue;
        if (!e.caption.empty() && std::tolower(static_cast<unsigned char>(e.caption[0])) == ch) {
            cursor = i;
            top = std::clamp(top, cursor - rowsabove, cursor);
            refreshinfo = true;
            return;
        }
    }
}

bool BrowserScreen::step()
{
    if (pressed(scancode::esc)) {
        answer.clear();
        return false;
    }
    if (movemenucursor(cursor, top, 0, last(), rowsabove) || refreshinfo) {
        refreshinfo = false;
        if (cursor >= 0 && cursor <= last()) info = kindinfo(entries[static_cast<size_t>(cursor)]);
    }
    if (pressed(scancode::space) || pressed(scancode::enter)) {
        info.clear();
        refreshinfo = true;
        choose();
        if (!answer.empty()) return false;
    }
    if (keyval(scancode::ctrl) == 0) {
        findbykey();
    } else if (pressed(35)) {   // Ctrl+H
        showhidden = !showhidden;
        rebuild();
    }
    noteview(*this);
    return true;
}

void BrowserScreen::draw(int page)
{
    clearpage(page);
    rectangle(5, 4, 310, 12, 1, page);
    drawbox(4, 3, 312, 14, 9, page);
    edgeprint(fitend(path), 8, 6, uilook[13], page);
    rectangle(5, 176, 310, 12, 1, page);
    drawbox(4, 175, 312, 14, 9, page);
    edgeprint(fitstart(info), 8, 178, uilook[13], page);
    rectangle(0, 190, 320, 10, 8, page);
    edgeprint(playerversiontext, 8, 190, uilook[1], page);
    textcolor(uilook[13], 0);
    printstr(">", 0, 20 + 9 * (cursor - top), page);
    for (int i = std::max(top, 0); i <= std::min(top + rowsabove, last()); ++i) {
        const BrowseEntry& e = entries[static_cast<size_t>(i)];
        const KindLook look = lookof(e.kind);
        std::string text = fitstart(e.caption);
        if (look.bar != 0 && text.size() < barwidth) text.resize(barwidth, ' ');
        textcolor(look.text, look.bar);
        printstr(text, 10, 20 + 9 * (i - top), page);
    }
}

void BrowserScreen::fadingin()
{
    fadein();
    setkeys();
}

std::string browse(std::string& startpath, int fadecount,
                   const std::function<std::string(const std::string&)>& gameproblem)
{
    const bool given = !startpath.empty();
    if (!given && rememberedpath.empty()) {
        rememberedpath = platform::currentdir();
        if (rememberedpath.back() != '/') rememberedpath += '/';
    }
    BrowserScreen s;
    s.path = given ? startpath : rememberedpath;
    s.gameproblem = gameproblem;
    s.fadecountdown = fadecount;
    runscreen(s);
    view.up = false;
    (given ? startpath : rememberedpath) = s.path;
    return s.answer;
}
