// Command dispatch and the core families: engine control and waits, tags,
// global variables, money, general data and suspend flags, and the
// requests that the main loop carries out after the interpreter step.
#include "script/scriptcore.h"

#include "gfx/text.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

ScriptRequests scriptrequests;

namespace {
std::multimap<int, CommandGroup::Fn>& groups()
{
    // A static inside the function is built on the first call, so CommandGroup objects constructed
    // during static initialization find the map ready whatever order the source files start in.
    // Walking the multimap goes by rising order number.
    static std::multimap<int, CommandGroup::Fn> g;
    return g;
}

ScriptInstance& top() { return scriptinsts[static_cast<size_t>(topscript)]; }
int32_t arg(int i) { return commandargs[static_cast<size_t>(i)]; }
// waitforkey with no key named waits for any key.
constexpr int32_t anykey = -1;
void waitnow() { enterwait(top()); }
// The suspend and resume commands below all change bits of this one word of general data.
void suspendflag(int bit, bool on) { setbit(gen.words.data(), gen.size() - 1, genword::suspend, bit, on); }

// Clearing the trail suspension spreads each hero's trail evenly again.
void respreadtrail()
{
    // Slots 5h and 5h+5 stay, and k = 4 lands on slot 5h+4, which therefore gets b itself. With a
    // = 0 and b = 20 the slots between become 5, 10, 15, 20. The difference is taken in double so
    // that far apart values can't overflow.
    auto spread = [](std::array<int32_t, 16>& t, int h) {
        int a = t[static_cast<size_t>(5 * h)], b = t[static_cast<size_t>(5 * h + 5)];
        for (int k = 1; k <= 4; ++k)
            t[static_cast<size_t>(5 * h + k)] = a + static_cast<int32_t>(std::nearbyint((static_cast<double>(b) - a) * k / 4.0));
    };
    // The last hero reads slot 5 * 2 + 5 = 15, the end of the 16-entry arrays. Directions have no
    // midpoint, so the four slots copy the hero's own.
    for (int h = 0; h < 3; ++h) {
        spread(trailx, h);
        spread(traily, h);
        spread(trailz, h);
        for (int k = 1; k <= 4; ++k) traildir[static_cast<size_t>(5 * h + k)] = traildir[static_cast<size_t>(5 * h)];
    }
}

bool scriptfileexists(int id)
{
    // With an error_code a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    std::string base = session.workingdir + "/" + std::to_string(id);
    return std::filesystem::is_regular_file(base + ".qdx", ec) || std::filesystem::is_regular_file(base + ".qdz", ec);
}

// Commands that leave a request for the main loop, and the other "main" ones
// this engine carries out itself.
bool maincommands(int32_t id)
{
    // True means the id belongs to this group, even when the command was refused; false sends
    // runcommand on to the next group.
    switch (id) {
    // Unlike the door, battle and teleport requests this one doesn't wait; a script that needs the
    // box closed runs waitfortextbox.
    case cmd::showtextbox: scriptrequests.textbox = arg(0); return true;
    case cmd::usedoor: scriptrequests.door = arg(0); waitnow(); return true;
    case cmd::fightformation:
        // A formation above the limit in general data 37 gives -1 and no wait, so the script
        // simply goes on.
        if (arg(0) > gen.get(37)) { resultregister = -1; return true; }
        scriptrequests.battle = arg(0);
        waitnow();
        return true;
    case cmd::usenpc: scriptrequests.usenpc = true; scriptrequests.npcref = arg(0); waitnow(); return true;
    case cmd::teleporttomap:
        scriptrequests.teleport = true;
        // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when its
        // bounds are reversed.
        scriptrequests.teleportmap = std::clamp(arg(0), 0, std::max(gen.get(0), 0));
        scriptrequests.teleportx = arg(1);
        scriptrequests.teleporty = arg(2);
        waitnow();
        return true;
    case cmd::gameover: gameover = true; quittotitle = 1; waitnow(); return true;
    default: return false;
    }
}

bool generalcommands(int32_t id)
{
    // Read before the id is known, so for a command given fewer arguments these may be leftovers
    // of an earlier one; such cases must not use them.
    const int32_t a = arg(0), b = arg(1);
    switch (id) {
    case cmd::cleannoop: reportscripterror("encountered clean noop"); return true;
    // Without an argument the count is 1; zero or a negative count doesn't wait at all.
    case cmd::wait: if (commandarg(0, 1) >= 1) waitnow(); return true;
    // Called for its side effect: a missing key is written to commandargs[0] as anykey before the
    // wait begins.
    case cmd::waitforkey: commandarg(0, anykey); waitnow(); return true;
    case cmd::waitforall: case cmd::waitforcamera: case cmd::waitforscancode: waitnow(); return true;
    case cmd::waitforhero: if (a >= 0 && a <= 3) waitnow(); return true;
    case cmd::waitfornpc: if (a >= -300 && a <= 35) waitnow(); return true;
    case cmd::waitfortextbox: if (!genbit(genword::suspend, suspendbit::boxadvance)) waitnow(); return true;
    case cmd::runscriptbyid: {
        int sid = a;
        // An id without a script file of its own is tried as a trigger; if that yields 0 or
        // another id without a file, the result is -1.
        if (!scriptfileexists(sid)) sid = resolvetrigger(sid, 1);
        if (sid == 0 || !scriptfileexists(sid)) { resultregister = -1; return true; }
        int n = currentargc;
        // commandargs is shared, so the arguments are copied before startscript runs.
        std::array<int32_t, maxcommandargs> passed = commandargs;
        // Argument 0 was the script id, so the rest move down one: for (7, 10, 20) the new script
        // gets 10 as argument 0 and 20 as argument 1.
        if (startscript(sid, topscript + 1, false, "indirect", 0) == 1)
            for (int i = 1; i < n; ++i) storeargument(i - 1, passed[static_cast<size_t>(i)]);
        return true;
    }
    case cmd::checktag: resultregister = readtag(a) ? 1 : 0; return true;
    case cmd::settag:
        // Tags below 2 can't be set; the command is then ignored without a message.
        if (a >= 2) {
            settag(a, b != 0);
            if (scripthooks.refreshnpcvisibility) scripthooks.refreshnpcvisibility();
        }
        return true;
    case cmd::readglobal:
        if (a >= 0 && a <= 1024) resultregister = globals[static_cast<size_t>(a)];
        else reportscripterror("Cannot read global" + numtext(a) + ". out of range");
        return true;
    case cmd::writeglobal:
        if (a >= 0 && a <= 1024) globals[static_cast<size_t>(a)] = b;
        else reportscripterror("Cannot write global" + numtext(a) + ". out of range");
        return true;
    case cmd::getmoney: gold = wrapadd(gold, a); return true;
    // Losing more than is held stops at 0: 30 gold less 50 leaves 0.
    case cmd::losemoney: gold = std::max(wrapsub(gold, a), 0); return true;
    case cmd::paymoney:
        // All or nothing: with 30 gold and a price of 50, both gold and resultregister stay as
        // they were. A payment made answers -1.
        if (gold >= a) { gold = wrapsub(gold, a); resultregister = -1; }
        return true;
    case cmd::partymoney: resultregister = gold; return true;
    case cmd::setmoney: if (a >= 0) gold = a; return true;
    default: return false;
    }
}

bool generaldatacommands(int32_t id)
{
    const int32_t a = arg(0), b = arg(1);
    switch (id) {
    case cmd::suspendnpcs: suspendflag(suspendbit::npcs, true); return true;
    case cmd::resumenpcs: suspendflag(suspendbit::npcs, false); return true;
    case cmd::suspendplayer: suspendflag(suspendbit::player, true); return true;
    case cmd::resumeplayer: suspendflag(suspendbit::player, false); return true;
    case cmd::suspendobstruction: suspendflag(suspendbit::npcwalls, true); return true;
    case cmd::resumeobstruction: suspendflag(suspendbit::npcwalls, false); return true;
    case cmd::suspendherowalls: suspendflag(suspendbit::herowalls, true); return true;
    case cmd::resumeherowalls: suspendflag(suspendbit::herowalls, false); return true;
    case cmd::suspendnpcwalls: suspendflag(suspendbit::npcwallsonly, true); return true;
    case cmd::resumenpcwalls: suspendflag(suspendbit::npcwallsonly, false); return true;
    case cmd::suspendcaterpillar: case cmd::suspendtrail: suspendflag(suspendbit::trail, true); return true;
    // The flag is cleared first, then the trail is rebuilt from each hero's end points.
    case cmd::resumecaterpillar: case cmd::resumetrail: suspendflag(suspendbit::trail, false); respreadtrail(); return true;
    case cmd::suspendrandomenemies: case cmd::suspendencounters: suspendflag(suspendbit::randomenemies, true); return true;
    case cmd::suspendboxadvance: suspendflag(suspendbit::boxadvance, true); return true;
    case cmd::resumeboxadvance: suspendflag(suspendbit::boxadvance, false); return true;
    case cmd::suspendoverlay: suspendflag(suspendbit::overlay, true); return true;
    case cmd::resumeoverlay: suspendflag(suspendbit::overlay, false); return true;
    case cmd::suspendmapmusic: suspendflag(suspendbit::mapmusic, true); return true;
    case cmd::resumemapmusic: suspendflag(suspendbit::mapmusic, false); return true;
    case cmd::setdeathscript: gen[genword::gameoverscript] = std::max(commandarg(0, 0), 0); return true;
    case cmd::readgeneral: if (a >= 0 && a <= 104) resultregister = gen.get(a); return true;
    case cmd::writegeneral: if (a >= 0 && a <= 104) gen[a] = b; return true;
    case cmd::settimer: {
        // After this check only arguments really passed count, which is why each line tests n:
        // with two arguments just the count can change. Out of range values leave their field
        // alone.
        if (a < 0 || a > 15) return true;
        ScriptTimer& t = timers[static_cast<size_t>(a)];
        const int32_t c = arg(2), d = arg(3), e = arg(4), f = arg(5);
        int n = currentargc;
        if (n > 1 && b >= 0) t.count = b;
        if (n > 2 && c >= 0) t.speed = c;
        else if (n > 2 && c == -1) t.speed = 18;
        if (n > 3 && d != -1) t.trigger = d;
        // Stored one higher, so slot 0 is kept as 1 and this command never stores 0.
        if (n > 4 && e >= 0) t.textslot = wrapadd(e, 1);
        if (n > 5 && f != -1) t.flags = f;
        // The lines above never store a speed below -1, so this turns round one the timer already
        // held: -5 becomes 5 - 1 = 4.
        if (t.speed < -1) t.speed = wrapsub(wrapneg(t.speed), 1);
        return true;
    }
    // Only the speed is zeroed; count, trigger and flags remain for a later settimer.
    case cmd::stoptimer: if (a >= 0 && a <= 15) timers[static_cast<size_t>(a)].speed = 0; return true;
    case cmd::readtimer: if (a >= 0 && a <= 15) resultregister = timers[static_cast<size_t>(a)].count; return true;
    case cmd::days: resultregister = gen.get(51); return true;
    case cmd::hours: resultregister = gen.get(52); return true;
    case cmd::minutes: resultregister = gen.get(53); return true;
    default: return false;
    }
}

// Constructing these registers the groups; lower numbers are asked first, so if two groups knew
// the same id the lower one would take it.
CommandGroup regmain(0, maincommands);
CommandGroup reggeneral(20, generalcommands);
CommandGroup reggendata(30, generaldatacommands);
}

// Unlike cmdarg, this also writes the default into commandargs, where code run later in the same
// command can read it. currentargc doesn't change, and i must lie inside the buffer.
int32_t commandarg(int i, int32_t deflt)
{
    if (i >= currentargc) commandargs[static_cast<size_t>(i)] = deflt;
    return commandargs[static_cast<size_t>(i)];
}

CommandGroup::CommandGroup(int order, Fn fn) { groups().emplace(order, fn); }

void runcommand(int32_t id)
{
    // Which group knows an id never changes, so each id's group is looked
    // for once; later runs go to it straight.
    constexpr int32_t ids = 268;
    static std::array<CommandGroup::Fn, ids> known{};
    // Kept apart from known, because a null entry there could mean either not yet looked for or
    // known to no group.
    static std::array<bool, ids> looked{};
    // Ids outside 0..267 have no cache entry and search the groups on every run.
    const bool cached = id >= 0 && id < ids;
    if (cached && looked[static_cast<size_t>(id)]) {
        if (CommandGroup::Fn fn = known[static_cast<size_t>(id)]) fn(id);
        return;
    }
    // A group's answer must depend on the id alone. If it returned false for a bad argument, the
    // first such run would record the id as unknown, and it would do nothing from then on.
    for (auto& [order, fn] : groups())
        if (fn(id)) {
            if (cached) known[static_cast<size_t>(id)] = fn;
            break;
        }
    if (cached) looked[static_cast<size_t>(id)] = true;
}
