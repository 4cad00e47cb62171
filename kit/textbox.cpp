// vdkit: textboxes.json to the ".say" lump.
#include "textbox.h"

#include "buildsteps.h"
#include "item.h"
#include "world/textbox.h"

#include <fstream>

// Here at is a byte offset, and there is no range check, so callers must stay inside the record.
// The low byte comes first: -3 is stored as 253, 255. Writing byte by byte also allows the odd
// offsets this record uses.
static void putword(Bytes& rec, int at, int value)
{
    rec[at] = static_cast<uint8_t>(value & 255);
    rec[at + 1] = static_cast<uint8_t>((value >> 8) & 255);
}

// Writes no length and no terminator; a shorter text is followed by the zeros rec was created
// with. The limit keeps a text out of the field after it.
static void puttext(Bytes& rec, int at, const std::string& text, size_t maxlen, const std::string& where)
{
    if (text.size() > maxlen)
        throw BuildError(where + ": \"" + text + "\" is longer than " + std::to_string(maxlen) + " characters");
    for (size_t i = 0; i < text.size(); ++i) rec[at + i] = static_cast<uint8_t>(text[i]);
}

// Turns a condition into one signed number: "tag 5" is 5, "not tag 5" is -5, "always" is -1 and
// "never" is 0. An integer passes through unchanged, so -1 also means "always".
int textboxcondition(const nlohmann::json& v, const std::string& where)
{
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s == "always") return -1;
        if (s == "never") return 0;
        // std::stoi throws when no number follows or it does not fit an int. The empty catch lets
        // those cases reach the same error as an unknown word.
        try {
            if (s.rfind("not tag ", 0) == 0) return -std::stoi(s.substr(8));
            if (s.rfind("tag ", 0) == 0) return std::stoi(s.substr(4));
        } catch (const std::exception&) {
        }
    }
    throw BuildError(where + ": a condition is \"always\", \"never\", \"tag N\" or \"not tag N\"");
}

// Tags changed by a box: "+N" or N sets, "-N" clears.
static int tagchange(const nlohmann::json& v, const std::string& where)
{
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        try {
            // std::stoi accepts a leading sign, so "+7" gives 7 and "-7" gives -7.
            return std::stoi(v.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    throw BuildError(where + ": a tag change is a number, negative to clear");
}

Bytes encodetextbox(const nlohmann::json& box, const std::map<std::string, int>& items, const std::string& where)
{
    Bytes rec(textboxrecordbytes, 0);
    auto lines = box.value("lines", nlohmann::json::array());
    if (lines.size() > 8) throw BuildError(where + ": at most 8 lines");
    // Line k starts at byte 38 * k, so the eighth fills 266 to 303 at most and stays below the
    // condition words at 305.
    for (size_t k = 0; k < lines.size(); ++k) puttext(rec, static_cast<int>(38 * k), lines[k].get<std::string>(), 38, where);

    // Condition words start at the odd byte 305 and the look words below at 386, both counted in
    // 16-bit steps: condition word 3 is at 311.
    auto cond = [&](int word, int value) { putword(rec, 305 + 2 * word, value); };
    auto look = [&](int word, int value) { putword(rec, 386 + 2 * word, value); };
    // Each effect is an object with an optional "if" (default "always").
    auto effect = [&](const char* name, int condword) -> const nlohmann::json* {
        // An absent effect leaves its condition word 0, which is "never". A null result also tells
        // the caller to leave the value words alone.
        if (!box.contains(name)) return nullptr;
        const nlohmann::json& e = box[name];
        cond(condword, e.contains("if") ? textboxcondition(e["if"], where + " " + name) : -1);
        return &e;
    };
    // One word holds either target, told apart by sign: script 12 is stored as -12, box 12 as 12.
    // "next" below works the same way.
    if (auto e = effect("instead", boxcond::insteadif)) {
        if (e->contains("script")) cond(boxcond::instead, -(*e)["script"].get<int>());
        else cond(boxcond::instead, e->value("box", 0));
    }
    if (auto e = effect("settags", boxcond::settagsif)) {
        auto t = e->value("tags", nlohmann::json::array());
        if (t.size() > 2) throw BuildError(where + ": settags changes at most 2 tags");
        for (size_t i = 0; i < t.size(); ++i) cond(boxcond::settag1 + static_cast<int>(i), tagchange(t[i], where));
    }
    if (auto e = effect("battle", boxcond::battleif)) cond(boxcond::battle, e->value("formation", 0));
    // Shop, inn and heal share one condition and one value word: shop 4 is stored as 5, an inn at
    // 25 as -25, and heal as 0. If a box has several of them, the last one handled here wins.
    if (auto e = effect("shop", boxcond::shopif)) cond(boxcond::shop, e->value("shop", 0) + 1);
    if (auto e = effect("inn", boxcond::shopif)) cond(boxcond::shop, -e->value("price", 0));
    // The explicit 0 matters when a shop or inn above has already filled the word.
    if (effect("heal", boxcond::shopif)) cond(boxcond::shop, 0);
    if (auto e = effect("heroes", boxcond::heroesif)) {
        // The plus one gives hero 0 a sign: adding it is 1, removing it is -1, and 0 is left for
        // no change. Each pair of opposites shares a word, so if both are given the second one
        // written stays.
        if (e->contains("add")) cond(boxcond::addhero, (*e)["add"].get<int>() + 1);
        if (e->contains("remove")) cond(boxcond::addhero, -((*e)["remove"].get<int>() + 1));
        if (e->contains("toactive")) cond(boxcond::herotoparty, (*e)["toactive"].get<int>() + 1);
        if (e->contains("toreserve")) cond(boxcond::herotoparty, -((*e)["toreserve"].get<int>() + 1));
        if (e->contains("unlock")) cond(boxcond::herolock, (*e)["unlock"].get<int>() + 1);
        if (e->contains("lock")) cond(boxcond::herolock, -((*e)["lock"].get<int>() + 1));
    }
    if (auto e = effect("next", boxcond::nextif)) {
        if (e->contains("script")) cond(boxcond::next, -(*e)["script"].get<int>());
        else cond(boxcond::next, e->value("box", 0));
    }
    if (auto e = effect("gold", boxcond::goldif)) cond(boxcond::gold, e->value("amount", 0));
    if (auto e = effect("door", boxcond::doorif)) cond(boxcond::door, e->value("door", 0));
    if (auto e = effect("item", boxcond::itemif)) {
        // Uses the same signed plus-one form as the heroes, but if both keys are given, "add" is
        // used.
        if (e->contains("add")) cond(boxcond::item, itemnumber((*e)["add"], items, where) + 1);
        else if (e->contains("remove")) cond(boxcond::item, -(itemnumber((*e)["remove"], items, where) + 1));
    }

    int options = 0;
    if (box.contains("choice")) {
        const auto& c = box["choice"];
        if (!c.is_array() || c.size() != 2) throw BuildError(where + ": a choice has exactly two answers");
        options |= 1;
        for (int i = 0; i < 2; ++i) {
            // The two answers are 18 bytes apart. 15 characters from 349 end at 363, just before
            // the tag word at 364; the second answer repeats this at 367 and 382.
            puttext(rec, i == 0 ? 349 : 367, c[i].value("text", std::string()), 15, where);
            putword(rec, i == 0 ? 364 : 382, c[i].contains("tag") ? tagchange(c[i]["tag"], where) : 0);
        }
    }
    if (box.value("nobox", false)) options |= 2;
    if (box.value("solid", false)) options |= 4;
    if (box.value("restoremusic", false)) options |= 8;
    // The flags share one byte between the condition words and the answers: a choice in a solid
    // box gives 1 + 4 = 5.
    rec[348] = static_cast<uint8_t>(options);
    look(boxlook::position, box.value("position", 0));
    look(boxlook::shrink, box.value("shrink", 0));
    look(boxlook::colour, box.value("colour", 0));
    look(boxlook::style, box.value("style", 0));
    // Backdrop 0 is stored as 1, so that 0 can mean none; the song below is stored likewise.
    look(boxlook::backdrop, box.contains("backdrop") ? box["backdrop"].get<int>() + 1 : 0);
    look(boxlook::song, box.contains("song") ? box["song"].get<int>() + 1 : 0);
    return rec;
}

Bytes encodetextboxes(const nlohmann::json& doc, const std::map<std::string, int>& items)
{
    if (!doc.contains("boxes") || !doc["boxes"].is_array()) throw BuildError("textboxes.json: needs a \"boxes\" list");
    std::map<int, Bytes> boxes;
    int next = 0;
    for (const auto& b : doc["boxes"]) {
        // A box without "n" follows the one listed before it: after box 10 comes 11. Such a number
        // can also collide with an earlier box, which the duplicate check catches.
        int n = b.value("n", next);
        if (n < 0 || n > 32767) throw BuildError("textboxes.json: box number " + std::to_string(n) + " out of range");
        std::string where = "textboxes.json: box " + std::to_string(n);
        if (boxes.count(n)) throw BuildError(where + " is given twice");
        boxes[n] = encodetextbox(b, items, where);
        next = n + 1;
    }
    // The lump runs up to the highest number, with zero records in the gaps: boxes 0 and 5 make
    // six records. An empty list still gives one blank record, so buildtextboxes gets 0 as the
    // highest number.
    int count = boxes.empty() ? 1 : boxes.rbegin()->first + 1;
    Bytes out(static_cast<size_t>(count) * textboxrecordbytes, 0);
    for (auto& [n, rec] : boxes) std::copy(rec.begin(), rec.end(), out.begin() + static_cast<long>(n) * textboxrecordbytes);
    return out;
}

static void buildtextboxes(BuildContext& ctx)
{
    auto p = ctx.srcdir / "textboxes.json";
    if (!std::filesystem::exists(p)) return;
    std::ifstream f(p);
    try {
        Bytes say = encodetextboxes(nlohmann::json::parse(f), itemnames(ctx.srcdir));
        // Must be worked out before say is moved into the output below.
        int highest = static_cast<int>(say.size() / textboxrecordbytes) - 1;
        ctx.out.add(ctx.lump("say"), std::move(say));
        // The player refuses boxes past general-data word 39; when the general
        // data is already built, make it name the highest box.
        auto gen = ctx.out.lumps.find(ctx.lump("gen"));
        // The words start after 7 bytes, so word 39 is at bytes 85 and 86 and the lump must have
        // at least 87 bytes. The two bytes are changed in place, low byte first: 300 becomes 44,
        // 1.
        if (gen != ctx.out.lumps.end() && gen->second.size() >= 7 + 2 * 40) {
            gen->second[7 + 78] = static_cast<uint8_t>(highest & 255);
            gen->second[7 + 79] = static_cast<uint8_t>((highest >> 8) & 255);
        } else {
            ctx.warn("textboxes: no general data yet; word 39 must be set to " + std::to_string(highest));
        }
    } catch (const nlohmann::json::exception& e) {
        throw BuildError("textboxes.json: " + std::string(e.what()));
    }
}

static BuildStep reg(900, "textboxes", buildtextboxes);
