// vdkit: vehicles.json to the ".veh" lump.
#include "vehicle.h"

#include "buildsteps.h"

#include <fstream>
#include <map>

// Encodes vehicles.json as fixed-size records laid end to end, one per vehicle in list order.
// encodevehicle fills one record through putword, which stores a value as a little-endian 16-bit
// word, and the small helpers before it turn readable names into the numbers stored. buildvehicles
// is the build step that reads the file and adds the joined bytes as the "veh" lump.
static void putword(Bytes& rec, int word, int value)
{
    // The masks keep the low 16 bits, so 300 is stored as 44, 1 and -1 as 255, 255. Larger values
    // lose their upper bits without an error.
    rec[2 * word] = static_cast<uint8_t>(value & 255);
    rec[2 * word + 1] = static_cast<uint8_t>((value >> 8) & 255);
}

// Tile rules over the two vehicle passability bits A and B.
static int tilerulecode(const nlohmann::json& v, const std::string& where)
{
    // Codes start at 1, which leaves 0, the value of an untouched word, to mean that no rule was
    // given.
    static const std::map<std::string, int> rules = {
        {"A", 1}, {"B", 2}, {"A and B", 3}, {"A or B", 4}, {"not A", 5}, {"not B", 6}, {"neither", 7}, {"always", 8},
    };
    if (v.is_string()) {
        auto f = rules.find(v.get<std::string>());
        if (f != rules.end()) return f->second;
    }
    throw BuildError(where + ": a tile rule is one of A, B, \"A and B\", \"A or B\", \"not A\", \"not B\", neither, always");
}

// A key's action: "nothing", "menu", "dismount" or {"script": n}.
static int keyaction(const nlohmann::json& v, const std::string& where)
{
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s == "nothing") return -2;
        if (s == "menu") return -1;
        if (s == "dismount") return 0;
    }
    // A script number is stored as it is, so it shares one number range with the fixed actions: 0,
    // -1 and -2 are taken.
    if (v.is_object() && v.contains("script")) return v["script"].get<int>();
    throw BuildError(where + ": a key action is nothing, menu, dismount or {\"script\": n}");
}

// What mounting or dismounting starts: {"script": n} or {"box": n}.
static int startaction(const nlohmann::json& v, const std::string& where)
{
    // The sign tells the two apart: {"script": 5} gives -5 and {"box": 5} gives 5.
    if (v.is_object() && v.contains("script")) return -v["script"].get<int>();
    if (v.is_object() && v.contains("box")) return v["box"].get<int>();
    throw BuildError(where + ": mounting and dismounting start {\"script\": n} or {\"box\": n}");
}

Bytes encodevehicle(const nlohmann::json& v, const std::string& where)
{
    // Zero-filled, so each optional field that is skipped below reads as 0.
    Bytes rec(vehiclerecordbytes, 0);
    putword(rec, vehword::speed, v.value("speed", 4));
    static const std::map<std::string, int> options = {
        {"pass walls", vehopt::passwalls}, {"step-on NPCs", vehopt::steponnpcs}, {"doors", vehopt::doors},
        {"leader visible", vehopt::leadervisible}, {"party visible", vehopt::partyvisible},
        {"dismount ahead", vehopt::dismountahead}, {"dismount ahead untested", vehopt::aheaduntested},
        {"no shadow", vehopt::noshadow},
    };
    int bits = 0;
    for (const auto& o : v.value("options", nlohmann::json::array())) {
        auto f = options.find(o.get<std::string>());
        if (f == options.end()) throw BuildError(where + ": unknown option \"" + o.get<std::string>() + "\"");
        // The vehopt values are bit positions, not masks. Naming an option twice changes nothing.
        bits |= 1 << f->second;
    }
    putword(rec, vehword::options, bits);
    if (v.contains("encounters")) {
        const auto& e = v["encounters"];
        putword(rec, vehword::encounters, e.is_string() && e.get<std::string>() == "none" ? -1 : e.is_number_integer() ? e.get<int>() : 0);
    }
    // The defaults differ: without an entry the use key gets 0 (dismount) and the menu key -1
    // (menu).
    putword(rec, vehword::usekey, v.contains("usekey") ? keyaction(v["usekey"], where) : 0);
    putword(rec, vehword::menukey, v.contains("menukey") ? keyaction(v["menukey"], where) : -1);
    putword(rec, vehword::ridingtag, v.value("ridingtag", 0));
    if (v.contains("onmount")) putword(rec, vehword::onmount, startaction(v["onmount"], where));
    if (v.contains("ondismount")) putword(rec, vehword::ondismount, startaction(v["ondismount"], where));
    const char* rules[4] = {"ignorewalls", "blockedby", "mountfrom", "dismountonto"};
    // Relies on the four rule words being consecutive in the record, in the order of this array;
    // reordering either one alone would store rules in the wrong words.
    for (int i = 0; i < 4; ++i)
        if (v.contains(rules[i])) putword(rec, vehword::ignorewalls + i, tilerulecode(v[rules[i]], where));
    putword(rec, vehword::height, v.value("height", 0));
    return rec;
}

Bytes encodevehicles(const nlohmann::json& doc)
{
    if (!doc.contains("vehicles") || !doc["vehicles"].is_array()) throw BuildError("vehicles.json: needs a \"vehicles\" list");
    Bytes out;
    int n = 0;
    for (const auto& v : doc["vehicles"]) {
        Bytes rec = encodevehicle(v, "vehicles.json: vehicle " + std::to_string(n++));
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

static void buildvehicles(BuildContext& ctx)
{
    auto p = ctx.srcdir / "vehicles.json";
    // The file is optional; without it no lump is added.
    if (!std::filesystem::exists(p)) return;
    std::ifstream f(p);
    // Covers the encoding as well as the parsing, because a value of the wrong JSON type, such as
    // a text for "speed", throws from the same exception family.
    try {
        ctx.out.add(ctx.lump("veh"), encodevehicles(nlohmann::json::parse(f)));
    } catch (const nlohmann::json::exception& e) {
        throw BuildError("vehicles.json: " + std::string(e.what()));
    }
}

// Constructed during static initialisation, which is how the step gets handed over; nothing in
// this file calls buildvehicles directly.
static BuildStep reg(61, "vehicles", buildvehicles);
