// The 32 script strings: building and cutting them, reading the names the
// game stores (heroes, items, maps, attacks, global texts, songs, text-box
// lines, the script's own string constants), their place and colours on
// screen, and the one-line value display.
#include "script/cmdargs.h"

#include "state/session.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/text.h"
#include "util/debuglog.h"
#include "state/textcodes.h"

#include <algorithm>
#include <array>
#include <vector>

// Outside the unnamed namespace because other command groups report through it too. It only logs:
// the caller must still skip the work, and resultregister is not touched.
void commandrefused(int32_t id, const std::string& what)
{
    debuglog("command " + std::to_string(id) + ": " + what);
}

// The pointer leads into scripttexts itself, so changes through it are lasting. Callers must test
// for nullptr, which has already been logged.
ScriptString* stringslot(int32_t id, int32_t slot)
{
    if (slot >= 0 && slot < static_cast<int32_t>(scripttexts.size())) return &scripttexts[static_cast<size_t>(slot)];
    commandrefused(id, "no string" + numtext(slot));
    return nullptr;
}

namespace {

int32_t length(const ScriptString& s) { return static_cast<int32_t>(s.text.size()); }

// The text is taken by value so that fitscriptstring can alter it before it is stored.
void settext(ScriptString& s, std::string text)
{
    fitscriptstring(text);
    s.text = std::move(text);
}

void append(int32_t id, ScriptString& s, const std::string& more)
{
    // Going over the limit is logged but does not stop the append; settext() then fits the joined
    // text.
    if (s.text.size() + more.size() > maxscriptstring) commandrefused(id, "string cut at 255 characters");
    settext(s, s.text + more);
}

// A position 1..length of the text, or false (logged).
bool position(int32_t id, const ScriptString& s, int32_t p)
{
    // Positions count from 1, so an empty text has no valid position and every p is refused.
    if (p >= 1 && p <= length(s)) return true;
    commandrefused(id, "position" + numtext(p) + " outside a text of" + numtext(length(s)));
    return false;
}

std::string trimblanks(const std::string& t)
{
    // Only spaces are trimmed, not tabs. A text of nothing but spaces comes back empty; for two
    // spaces, "ab" and a space, a is 2 and b is 3, so two characters are kept.
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

// Texts stored in the game's files, empty when the record is missing.
std::string itemname(int n)
{
    std::array<int32_t, itemwords> rec{};
    loaditemrecord(rec.data(), static_cast<int>(rec.size()), n);
    return readwidetext(rec.data(), static_cast<int>(rec.size()), 0, 8, 0);
}

std::string attackname(int n)
{
    // At least 40 words are reserved, however small attackrecordwords() is, because the name is
    // read from offset 24.
    std::vector<int32_t> rec(static_cast<size_t>(std::max(attackrecordwords(), 40)), 0);
    loadattackrecord(rec.data(), static_cast<int>(rec.size()), n);
    return readwidetext(rec.data(), static_cast<int>(rec.size()), 24, 10, 1);
}

// Map names: a length byte, then at most 39 characters, in 80-byte records.
std::string mapname(int n)
{
    std::array<int32_t, 40> rec{};
    readrecord(rec, lumppath("mn"), 40, n);
    // The mask picks the length byte out of the first word, and the limit keeps a length such as
    // 200 from reading past 39 characters.
    return copybytestotext(rec.data(), static_cast<int>(rec.size()), 1, std::min(rec[0] & 255, 39));
}

// Song names: packed text of at most 30 characters in 32-byte records.
std::string songname(int n)
{
    std::array<int32_t, 16> rec{};
    if (!readrecord(rec, session.workingdir + "/songdata.bin", 16, n)) return {};
    return readpackedtext(rec.data(), static_cast<int>(rec.size()), 0, 30);
}

// Line `line` of text box `box`: 38 bytes from byte 38 * line of the
// 400-byte record, up to the first 0.
std::string textboxline(int box, int line)
{
    std::array<int32_t, 200> rec{};
    readrecord(rec, lumppath("say"), 200, box);
    std::string s = copybytestotext(rec.data(), static_cast<int>(rec.size()), 38 * line, 38);
    size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
}

// The running script's string constant at word offset `at` of its table.
bool stringconstant(int32_t at, std::string& out)
{
    // With no script running, no cached code or no string table there is nothing to read, and
    // these cases return false without logging. The caller then leaves its string unchanged.
    if (topscript < 0) return false;
    const ScriptInstance& s = scriptinsts[static_cast<size_t>(topscript)];
    if (s.slot < 0) return false;
    const CachedScript& c = scriptcache[static_cast<size_t>(s.slot)];
    if (c.stringtable <= 0) return false;
    // The sum is 64-bit so that a huge offset cannot wrap round. A negative offset is refused
    // separately, since it could land on valid words before the table: a table at 100 with offset
    // -5 would give 95.
    int64_t k = static_cast<int64_t>(c.stringtable) + at;
    if (at < 0 || k >= static_cast<int64_t>(c.code.size())) {
        commandrefused(cmd::setstringfromtable, "no string constant at" + numtext(at));
        return false;
    }
    out = readscripttext(c.code.data(), static_cast<int>(c.code.size()), static_cast<int>(k));
    return true;
}

void showvalue(const std::string& text)
{
    // The hook may be unset, in which case the value is dropped.
    if (scripthooks.showvalue) scripthooks.showvalue(text);
}

// A name read into string a when b lies in 0..last; 1 when done, else 0.
template <typename F> void readname(int32_t id, int32_t a, int32_t b, int32_t last, F name)
{
    ScriptString* s = stringslot(id, a);
    if (!s) return;
    // The range is checked before name is called, because some readers index an array with b
    // directly. On refusal both the string and resultregister stay as they were.
    if (b < 0 || b > last) {
        commandrefused(id, "no record" + numtext(b));
        return;
    }
    settext(*s, name(b));
    resultregister = 1;
}

// Returns false only for an id it does not know; a refused command still returns true, since it
// was recognised. Commands that find no answer leave resultregister alone.
bool stringcommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2);
    switch (id) {
    case cmd::getheroname: readname(id, a, b, 39, [](int n) { return heronames[static_cast<size_t>(n)]; }); return true;
    case cmd::setheroname: {
        ScriptString* s = stringslot(id, a);
        if (!s) return true;
        if (b < 0 || b > 39) { commandrefused(id, "no hero slot" + numtext(b)); return true; }
        heronames[static_cast<size_t>(b)] = s->text;
        resultregister = 1;
        return true;
    }
    case cmd::getitemname: readname(id, a, b, 255, itemname); return true;
    case cmd::getmapname: readname(id, a, b, gen.get(0), mapname); return true;
    case cmd::getattackname: readname(id, a, b, gen.get(34), attackname); return true;
    case cmd::getglobalstring: readname(id, a, b, 159, [](int n) { return readglobaltext(n, "", 255); }); return true;
    case cmd::getsongname:
        if (ScriptString* s = stringslot(id, a)) {
            // No upper limit is checked here: a song whose record cannot be read gives an empty
            // name. Unlike readname(), this does not set resultregister.
            if (b < 0) commandrefused(id, "no song" + numtext(b));
            else settext(*s, songname(b));
        }
        return true;
    case cmd::textboxline:
        if (ScriptString* s = stringslot(id, a)) {
            // Box and line are clamped, not refused. The inner max keeps the upper bound from
            // going below 0, which std::clamp does not allow.
            std::string t = textboxline(std::clamp(b, 0, std::max(gen.get(genword::maxtextbox), 0)), std::clamp(c, 0, 7));
            // A fourth argument of -1 keeps the text codes unexpanded. Trimming comes after the
            // expansion, so blanks it leaves at the ends go too.
            if (cmdarg(3, 0) != -1) t = expandtextcodes(t);
            settext(*s, trimblanks(t));
        }
        return true;
    case cmd::setstringfromtable:
    case cmd::appendstringfromtable:
        if (ScriptString* s = stringslot(id, a)) {
            std::string t;
            if (stringconstant(b, t)) {
                if (id == cmd::setstringfromtable) settext(*s, t);
                else append(id, *s, t);
            }
        }
        return true;
    case cmd::clearstring: if (ScriptString* s = stringslot(id, a)) s->text.clear(); return true;
    case cmd::appendascii:
        if (ScriptString* s = stringslot(id, a)) {
            if (b >= 0 && b <= 255) append(id, *s, std::string(1, static_cast<char>(b)));
            else commandrefused(id, "no character" + numtext(b));
            // The length is returned even when the character was refused, so the result alone does
            // not show that something was added.
            resultregister = length(*s);
        }
        return true;
    case cmd::appendnumber:
        if (ScriptString* s = stringslot(id, a)) {
            append(id, *s, std::to_string(b));
            resultregister = length(*s);
        }
        return true;
    case cmd::copystring: {
        ScriptString* s = stringslot(id, a);
        ScriptString* t = stringslot(id, b);
        if (s && t) s->text = t->text;
        return true;
    }
    case cmd::concatenatestrings: {
        ScriptString* s = stringslot(id, a);
        ScriptString* t = stringslot(id, b);
        if (s && t) {
            // A copy is passed because a and b may name the same string, which then is doubled.
            append(id, *s, std::string(t->text));
            resultregister = length(*s);
        }
        return true;
    }
    case cmd::stringlength: if (ScriptString* s = stringslot(id, a)) resultregister = length(*s); return true;
    case cmd::deletechar:
        if (ScriptString* s = stringslot(id, a); s && position(id, *s, b)) s->text.erase(static_cast<size_t>(b - 1), 1);
        return true;
    case cmd::replacechar:
        if (ScriptString* s = stringslot(id, a); s && position(id, *s, b)) {
            if (c >= 0 && c <= 255) s->text[static_cast<size_t>(b - 1)] = static_cast<char>(c);
            else commandrefused(id, "no character" + numtext(c));
        }
        return true;
    case cmd::asciifromstring:
        if (ScriptString* s = stringslot(id, a); s && position(id, *s, b))
            resultregister = static_cast<uint8_t>(s->text[static_cast<size_t>(b - 1)]);
        return true;
    case cmd::stringcompare: {
        ScriptString* s = stringslot(id, a);
        ScriptString* t = stringslot(id, b);
        // Equal texts give -1; different ones leave resultregister as it was.
        if (s && t && s->text == t->text) resultregister = -1;
        return true;
    }
    case cmd::searchstring: {
        ScriptString* s = stringslot(id, a);
        ScriptString* t = stringslot(id, b);
        // Empty texts leave early; the clamp below also needs a length of at least 1.
        if (!s || !t || t->text.empty() || s->text.empty()) return true;
        int32_t from = std::clamp(cmdarg(2, 1), 1, length(*s));
        // Positions count from 1 outside and from 0 inside: looking for "an" in "banana" from
        // position 3 starts at index 2, finds index 3 and answers 4.
        size_t at = s->text.find(t->text, static_cast<size_t>(from - 1));
        if (at != std::string::npos) resultregister = static_cast<int32_t>(at) + 1;
        return true;
    }
    case cmd::trimstring:
        if (ScriptString* s = stringslot(id, a)) {
            const int32_t start = cmdarg(1, -1), count = cmdarg(2, 1);
            // A start of -1 asks for blanks to be trimmed; any other start cuts out a piece.
            if (start == -1) s->text = trimblanks(s->text);
            else if (!s->text.empty()) {
                // Start 2 and count 3 turn "hello" into "ell". Start and count are raised to at
                // least 1, so a cut never empties the string, and substr stops at the end when the
                // count runs past it.
                const int32_t from = std::clamp(start, 1, length(*s)), n = std::clamp(count, 1, length(*s));
                s->text = s->text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(n));
            }
        }
        return true;
    // Expansion can lengthen the text, so the result goes through settext() rather than straight
    // into the string.
    case cmd::expandstring: if (ScriptString* s = stringslot(id, a)) settext(*s, expandtextcodes(s->text)); return true;
    case cmd::positionstring:
        if (ScriptString* s = stringslot(id, a)) {
            s->x = b;
            s->y = c;
        }
        return true;
    case cmd::stringx: if (ScriptString* s = stringslot(id, a)) resultregister = s->x; return true;
    case cmd::stringy: if (ScriptString* s = stringslot(id, a)) resultregister = s->y; return true;
    case cmd::setstringbit:
        if (ScriptString* s = stringslot(id, a)) {
            // Bits 0..15 are set or cleared one at a time, leaving the others: clearing bit 0 of
            // flags 5 gives 4.
            if (b < 0 || b > 15) commandrefused(id, "no flag bit" + numtext(b));
            else if (c != 0) s->flags |= (1 << b);
            else s->flags &= ~(1 << b);
        }
        return true;
    case cmd::getstringbit:
        if (ScriptString* s = stringslot(id, a)) {
            if (b < 0 || b > 15) commandrefused(id, "no flag bit" + numtext(b));
            else resultregister = (s->flags >> b) & 1;
        }
        return true;
    case cmd::setstringcolor:
        if (ScriptString* s = stringslot(id, a)) {
            s->foreground = std::clamp(b, 0, 255);
            s->background = std::clamp(c, 0, 255);
        }
        return true;
    // The string number is clamped here instead of refused, so 50 traces string 31 and -1 traces
    // string 0.
    case cmd::trace: debuglog("TRACE: " + scripttexts[static_cast<size_t>(std::clamp(a, 0, 31))].text); return true;
    // The value display: the one message line at the bottom of the view.
    case cmd::showvalue: showvalue(std::to_string(a)); return true;
    case cmd::hidevalue: showvalue(""); return true;
    case cmd::showstring: if (ScriptString* s = stringslot(id, a)) showvalue(s->text); return true;
    default: return false;
    }
}

CommandGroup reg(24, stringcommands);
}
