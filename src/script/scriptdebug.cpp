// The "Script Error!" box, the script watch display, the call-chain text and
// the tag watch.
#include "script/scriptcore.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>

// Reports script errors and draws the debug displays for scripts and tags. An error goes to the
// installed hook or, without one, to a box that waits for a key. The call-chain text comes from
// walking the instances from the top down and peeking at the evaluation stack without popping it.
// That walk must count words just as the interpreter laid them out, and a mismatch is reported as
// corruption. The script watch prints the chain in mode 2 along with its usage bars and instance
// table, while the tag watch keeps its cursor and scroll position between calls.
int scriptwatchmode = 0;
bool tagwatchon = false;

namespace {
std::function<int(const std::string&)> errorhook;
int tagcursor = 2, tagtop = 0;
// An index outside 0..47 takes the entry at the nearer end, so -1 reads entry 0.
int col(int i) { return uilook[static_cast<size_t>(std::clamp(i, 0, 47))]; }
}

void setscripterrorhook(std::function<int(const std::string&)> hook) { errorhook = std::move(hook); }

namespace {
// "Script Error!" over the picture shown, until a key is pressed.
class ScriptErrorScreen : public Screen {
public:
    explicit ScriptErrorScreen(const std::string& m) : message(m) {}
    FrameRules rules() const override { return {.keywait = true}; }
    void draw(int) override
    {
        textcolor(col(13), 0);
        // The shown picture is copied first so that the box lies over it; setvispage then shows
        // the finished page.
        copypage(vispage, drawpage);
        setpalette(masterpalette);
        centerbox(160, 20, 310, 30, 3, drawpage);
        printstr("Script Error!", 108, 10, drawpage);
        // Centred at eight pixels a character: ten characters start at 160 - 40 = 120.
        printstr(message, 160 - 4 * static_cast<int>(message.size()), 20, drawpage);
        setvispage(drawpage);
    }
    bool step() override { return false; }

private:
    std::string message;
};
} // namespace

int reportscripterror(const std::string& message)
{
    // With a hook set no screen runs, and the hook's result is returned as the key.
    if (errorhook) return errorhook(message);
    ScriptErrorScreen s(message);
    runscreen(s);
    return s.lastkey;
}

namespace {
// argn counts finished arguments, so the suffix names the one in progress: an if with argc 3 and
// argn 0 gives "if:1/3". Plain nodes and nodes with all their arguments done get no suffix.
std::string nodetoken(int32_t kind, int32_t value, int32_t argc, int32_t argn, int depth, int32_t id, bool called, bool evaluating)
{
    std::string t;
    bool plain = false;   // got ":" or "()", or an if past its condition
    switch (kind) {
    case nodekind::number: return std::to_string(value);
    case nodekind::global: return "global" + std::to_string(value);
    case nodekind::local: return "local" + std::to_string(value);
    case nodekind::math: t = operatorname(value); break;
    case nodekind::command: t = "cmd" + std::to_string(value); break;
    case nodekind::call:
        // The callee is the instance above, whose text already stands to the left, so its name is
        // not repeated.
        if (called) return "==>>";
        t = scriptdisplayname(value);
        break;
    case nodekind::flow:
        // A do block at depth 0 is the script's root and shows the script's name instead of "do".
        t = (value == flowid::doblock && depth == 0) ? scriptdisplayname(id) : flowname(value);
        if (value == flowid::breakloop || value == flowid::continueloop || value == flowid::exitscript ||
            value == flowid::exitreturn || value == flowid::ret) {
            t += ":";
            plain = true;
        } else if ((value == flowid::forloop && argn == 4) || (value == flowid::whileloop && argn == 1)) {
            t += "()";
            plain = true;
        } else if (value == flowid::ifblock && argn >= 1) {
            plain = true;
        }
        break;
    default: return "?";
    }
    if (evaluating && !plain && argn < argc) t += ":" + std::to_string(argn + 1) + "/" + std::to_string(argc);
    return t;
}
}

// Depthmode 0 describes the top script alone, 2 describes all of them, and other values go down
// until the first suspended script below the top.
std::string callchaintext(int depthmode)
{
    std::string out;
    // Stack words accounted for so far, counted from the top; it runs on across instances because
    // they share one stack.
    int k = 0;
    for (int i = topscript; i >= 0; --i) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        if (i != topscript && !(depthmode != 0 && (s.state >= 0 || depthmode == 2))) break;
        int32_t state = s.state < 0 ? wrapneg(s.state) : s.state;
        int32_t kind = s.kind, value = s.value;
        // In the read state the instance has not taken in its next node yet, so kind and value are
        // fetched from the code at ptr.
        if (state == scriptstate::read && s.slot >= 0) {
            const CachedScript& c = scriptcache[static_cast<size_t>(s.slot)];
            if (s.ptr >= 0 && s.ptr + 1 < c.wordcount) {
                kind = c.code[static_cast<size_t>(s.ptr)];
                value = c.code[static_cast<size_t>(s.ptr) + 1];
            }
        }
        bool called = kind == nodekind::call && s.argn >= s.argc && i < topscript;
        bool inner = state == scriptstate::doarg || state == scriptstate::next;
        out += nodetoken(kind, value, s.argc, s.argn, s.depth, s.id, called, inner && state != scriptstate::read) + " ";
        if (inner && !called) k += valuesheld(kind, value, s.argn);
        // Each enclosing node left a five-word frame with its values beneath it. With two values
        // held by the current node, the first frame is words 2..6, and the parent's values start
        // at word 7.
        for (int d = s.depth; d >= 1; --d) {
            int32_t w[5];
            for (int j = 0; j < 5; ++j)
                if (!peekstack32(k + j, w[j])) {
                    reportscripterror("interpreter state corrupt; stack underflow");
                    return out;
                }
            k += 5;
            int32_t argn = w[0], argc = w[1], cvalue = w[2], ckind = w[3];
            out += nodetoken(ckind, cvalue, argc, argn, d - 1, s.id, false, true) + " ";
            k += valuesheld(ckind, cvalue, argn);
        }
        // Only at the bottom instance is the whole stack accounted for; bytes beyond k words
        // belong to no node.
        if (i == 0 && k * 4 < evalstackbytes()) reportscripterror("interpreter state corrupt; stack garbage");
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void scriptwatch(int mode)
{
    rectangle(0, 0, 320, 4, col(0), drawpage);
    rectangle(0, 0, static_cast<int>(static_cast<int64_t>(cachedwords) * 320 / cachelimit), 2, col(11), drawpage);
    // The base reserved for the next instance is also the number of heap cells in use. The
    // instance array has one spare entry, so topscript + 1 is a valid index.
    int freecell = topscript >= 0 ? scriptinsts[static_cast<size_t>(topscript) + 1].heapbase : 0;
    rectangle(0, 2, static_cast<int>(static_cast<int64_t>(freecell) * 320 / 2048), 2, col(12), drawpage);
    int y = 192;
    if (mode == 2) {
        std::string chain = callchaintext(-1);
        // Rounds up to rows of 40 characters: 85 characters take (85 + 39) / 40 = 3 rows, and an
        // empty chain takes none.
        int lines = static_cast<int>((chain.size() + 39) / 40);
        // Drawn from the last row upwards so the text reads downwards; past six rows the tail,
        // which holds the outermost nodes, is cut.
        for (int l = std::min(lines - 1, 5); l >= 0; --l) {
            edgeprint(chain.substr(static_cast<size_t>(l) * 40, 40), 0, y, col(3), drawpage);
            y -= 8;
        }
    }
    textcolor(col(13), 0);
    printstr("# Name           Rtval CmdKn CmdID State", 0, y, drawpage);
    y -= 8;
    // At most the 22 topmost scripts, with the running one ending up in the highest row because y
    // falls as i rises.
    for (int i = std::max(topscript - 21, 0); i <= topscript; ++i) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        printstr(std::to_string(i), 0, y, drawpage);
        printstr(scriptdisplayname(s.id).substr(0, 14), 16, y, drawpage);
        printstr(numtext(s.ret), 128, y, drawpage);
        printstr(numtext(s.kind), 176, y, drawpage);
        printstr(numtext(s.value), 224, y, drawpage);
        printstr(numtext(s.state), 272, y, drawpage);
        y -= 8;
    }
}

std::string tagname(int tag)
{
    if (tag == 0 || tag == 1) return " Reserved Tag";
    std::string path = lumppath("tmn");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    uint8_t b[42] = {};
    std::string name;
    if (std::fseek(f, static_cast<long>(tag) * 42, SEEK_SET) == 0 && std::fread(b, 1, 42, f) == 42) {
        // A record is a 16-bit length and 20 characters of 16 bits each, 42 bytes in all; the
        // clamp keeps the loop inside b whatever the file says.
        int len = std::clamp(static_cast<int>(static_cast<int16_t>(b[0] | (b[1] << 8))), 0, 20);
        for (int i = 0; i < len; ++i)
            name += static_cast<char>(std::clamp(static_cast<int>(static_cast<int16_t>(b[2 + 2 * i] | (b[3 + 2 * i] << 8))), 0, 255));
    }
    std::fclose(f);
    return name;
}

void tagwatch()
{
    bool ctrlheld = keyval(scancode::ctrl) > 0;
    bool minus = keyval(12) > 1 || keyval(scancode::kpminus) > 1;
    bool plus = keyval(13) > 1 || keyval(scancode::kpplus) > 1;
    if (ctrlheld) {
        if (minus) settag(tagcursor, false);
        if (plus) settag(tagcursor, true);
    } else {
        if (minus) tagcursor = std::max(tagcursor - 1, 0);
        if (plus) tagcursor = std::min(tagcursor + 1, 1999);
    }
    // Scrolls just enough to keep the cursor in the five rows: moving from tag 4 to 5 turns a top
    // of 0 into 1. The top thus stays within 0..1995.
    tagtop = std::clamp(tagtop, tagcursor - 4, tagcursor);
    rectangle(0, 0, 208, 50, col(14), drawpage);
    for (int i = 0; i < 5; ++i) {
        int t = tagtop + i;
        textcolor(col(readtag(t) ? 7 : 2), 0);
        std::string line = std::to_string(t) + " " + tagname(t);
        printstr(line, 16, i * 10, drawpage);
        if (t == tagcursor) printstr("->", 0, i * 10, drawpage);
    }
}
