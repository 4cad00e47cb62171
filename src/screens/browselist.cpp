// Building the browser's listing. The directory is read once; subdirectories,
// game archives and game folders are then taken from it in that order, each
// group in name order, until the listing is full.
#include "screens/browselist.h"

#include "data/browsetext.h"
#include "platform/fs.h"
#include "util/fileutil.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// tolower is undefined for negative values, so bytes above 127 must pass through unsigned char
// first.
std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endswith(const std::string& s, const std::string& tail)
{
    // The size test has to come first, since the subtraction would wrap round for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The drive that holds path: the longest drive root it starts with.
std::string driveof(const std::string& path, const std::vector<platform::Drive>& drives)
{
    // A path that matches no listed root counts as being on "/". With roots "/" and "/media/", the
    // path "/media/games/" yields "/media/".
    std::string best = "/";
    for (const auto& d : drives)
        if (path.compare(0, d.root.size(), d.root) == 0 && d.root.size() > best.size()) best = d.root;
    return best;
}

std::string labelof(const std::string& root, const std::vector<platform::Drive>& drives)
{
    for (const auto& d : drives)
        if (d.root == root) return d.label;
    return {};
}

} // namespace

// Equal captions give false both ways, so sortlisting never swaps two entries over equal captions.
bool captionbefore(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// Everything before the first subdirectory or game is left alone, because pathupto depends on the
// root and directories staying in path order. The second pass swaps only neighbours whose kinds
// are strictly out of order, which is what preserves the caption order inside each kind.
void sortlisting(std::vector<BrowseEntry>& v)
{
    const int n = static_cast<int>(v.size());
    int start = 0;
    while (start < n && v[static_cast<size_t>(start)].kind != browsekind::subdir &&
           v[static_cast<size_t>(start)].kind != browsekind::game)
        ++start;
    if (start >= n) return;
    auto at = [&](int i) -> BrowseEntry& { return v[static_cast<size_t>(i)]; };
    // By caption: each place takes the earliest caption of what follows,
    // looking from the end, so equal captions keep the order they meet in.
    for (int i = start; i < n; ++i)
        for (int j = n - 1; j > i; --j)
            if (captionbefore(at(j).caption, at(i).caption)) std::swap(at(i), at(j));
    // By kind, keeping the caption order within each kind.
    for (int end = n - 1; end > start; --end)
        for (int k = start + 1; k <= end; ++k)
            if (at(k).kind < at(k - 1).kind) std::swap(at(k), at(k - 1));
}

// The root and then the directories of the path are listed from the outside in, so the last one
// seen is the current directory. A list of drives alone, or an empty one, gives 0.
int startcursor(const std::vector<BrowseEntry>& v)
{
    int cursor = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].kind == browsekind::game) return static_cast<int>(i);
        if (v[i].kind == browsekind::ancestor || v[i].kind == browsekind::root) cursor = static_cast<int>(i);
    }
    return cursor;
}

// Joins the names after the leading drives, up to and including the chosen entry. With "/",
// "home/" and "games/" listed, choosing "home/" gives "/home/". This works only because the root
// and the path's directories carry their closing slash.
std::string pathupto(const std::vector<BrowseEntry>& v, int at)
{
    std::string path;
    size_t i = 0;
    while (i < v.size() && v[i].kind == browsekind::drive) ++i;
    for (; i < v.size() && static_cast<int>(i) <= at; ++i) path += v[i].filename;
    return path;
}

std::string kindinfo(const BrowseEntry& e)
{
    switch (e.kind) {
    case browsekind::drive: return "Drive";
    case browsekind::ancestor: return "Directory";
    case browsekind::subdir: return "Subdirectory";
    case browsekind::root: return "Root";
    default: return e.about;
    }
}

BrowseListing buildlisting(std::string& path, bool showhidden, const std::function<void()>& tick)
{
    return buildlisting(path, showhidden, tick, platform::drives());
}

BrowseListing buildlisting(std::string& path, bool showhidden, const std::function<void()>& tick,
                           const std::vector<platform::Drive>& drives)
{
    BrowseListing l;
    auto& v = l.entries;
    // Tested before every add, directly or by the loop around it, which is what keeps the listing
    // within browsemaxentries.
    auto full = [&] { return v.size() >= static_cast<size_t>(browsemaxentries); };
    auto ticked = [&] { if (tick) tick(); };
    // Directories pass no caption, and a game may have no title; both then show their file name.
    auto add = [&](std::string filename, std::string caption, int kind, std::string about = {}) {
        if (caption.empty()) caption = filename;
        v.push_back({std::move(filename), std::move(caption), std::move(about), kind});
    };

    ticked();
    for (const auto& d : drives) {
        if (full()) break;
        // A drive without media is still listed, marked as not ready, so it can be tried again
        // later.
        add(d.root, d.root + (drivehasmedia(d.root) ? " <" + d.label + ">" : std::string(" (not ready)")),
            browsekind::drive);
        ticked();
    }
    // With no path (after a drive could not be read) the drives are all there is.
    if (path.empty() || full()) return l;
    // The caller's string is brought into the form "/a/b/". Both the splitting below and the
    // joining of path and game name rely on the closing slash.
    if (path.front() != '/') path = "/" + path;
    if (path.back() != '/') path += '/';
    // Clearing the path reaches the caller too, so the browser falls back to the list of drives,
    // which is already in the entries returned here.
    if (!drivehasmedia(driveof(path, drives))) {
        l.problem = "Disk not readable";
        path.clear();
        return l;
    }
    const std::string rootlabel = labelof("/", drives);
    add("/", rootlabel.empty() ? "/" : "/ <" + rootlabel + ">", browsekind::root);
    // Cuts the path into one entry per directory, slash included: "/home/games/" gives "home/"
    // from position 1 and "games/" from position 6. A doubled slash makes an empty piece, which is
    // skipped.
    for (size_t from = 1; from < path.size() && !full();) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) break;
        if (slash > from) {
            add(path.substr(from, slash + 1 - from), {}, browsekind::ancestor);
            ticked();
        }
        from = slash + 1;
    }

    const std::vector<platform::DirEntry> names = platform::readdirectory(path, false);
    // Even an empty directory has "." and "..": nothing at all is a directory
    // that cannot be read.
    if (names.empty()) l.problem = "Directory not readable";
    // Folders with this extension are games, so the subdirectory pass leaves them for the last
    // pass.
    auto isgamedir = [](const std::string& name) { return lower(justextension(name)) == "rpgdir"; };
    for (const auto& e : names) {
        if (full()) break;
        if (!(e.attribs & attr::directory)) continue;
        // Unlike the path's own directories, a subdirectory is stored without a closing slash; the
        // browser adds it when opening one.
        if (e.name != "." && e.name != ".." && !endswith(lower(e.name), ".tmp") && !isgamedir(e.name))
            add(e.name, {}, browsekind::subdir);
        ticked();
    }
    // The full path is needed to read the title and about line, but the entry keeps the bare name,
    // which the browser joins to the path again.
    auto addgame = [&](const std::string& name, bool folder) {
        BrowseText t = gamebrowsetext(path + name, folder);
        add(name, t.title, browsekind::game, t.about);
        ticked();
    };
    for (const auto& e : names) {
        if (full()) break;
        if (e.attribs & attr::directory) continue;
        // The hidden test applies to archives only; the pass over game folders below has none.
        if ((e.attribs & attr::hidden) && !showhidden) continue;
        if (platform::patternmatch(e.name, "*.rpg")) addgame(e.name, false);
    }
    for (const auto& e : names) {
        if (full()) break;
        if ((e.attribs & attr::directory) && platform::patternmatch(e.name, "*.rpgdir")) addgame(e.name, true);
    }
    // Games were added in file name order and are now reordered by title. The limit has already
    // applied by then, so in a full listing the entries left out are the last ones read, not the
    // last by caption.
    sortlisting(v);
    return l;
}
