#include "script/commandtable.h"

#include <array>

namespace {
constexpr CommandInfo commands[] = {
    {1, "wait", 0, 1},
    {2, "waitforall", 0, 0},
    {3, "waitforhero", 1, 1},
    {4, "waitfornpc", 1, 1},
    {5, "suspendnpcs", 0, 0},
    {6, "suspendplayer", 0, 0},
    {7, "resumenpcs", 0, 0},
    {8, "resumeplayer", 0, 0},
    {9, "waitforkey", 0, 1},
    {11, "showtextbox", 1, 1},
    {12, "checktag", 1, 1},
    {13, "settag", 2, 2},
    {15, "usedoor", 1, 1},
    {16, "fightformation", 1, 1},
    {17, "getitem", 1, 2},
    {18, "deleteitem", 1, 2},
    {20, "getmoney", 1, 1},
    {21, "losemoney", 1, 1},
    {22, "paymoney", 1, 1},
    {27, "suspendoverlay", 0, 0},
    {35, "usenpc", 1, 1},
    {38, "camerafollowshero", 1, 1},
    {39, "camerafollowsnpc", 1, 1},
    {40, "pancamera", 3, 3},
    {41, "focuscamera", 3, 3},
    {42, "waitforcamera", 0, 0},
    {47, "suspendobstruction", 0, 0},
    {48, "resumeobstruction", 0, 0},
    {49, "suspendherowalls", 0, 0},
    {50, "suspendnpcwalls", 0, 0},
    {51, "resumeherowalls", 0, 0},
    {57, "suspendcaterpillar", 0, 0},
    {58, "resumecaterpillar", 0, 0},
    {59, "waitfortextbox", 0, 0},
    {60, "equipwhere", 2, 2},
    {61, "teleporttomap", 3, 3},
    {62, "suspendrandomenemies", 0, 0},
    {63, "resumerandomenemies", 0, 0},
    {65, "resumeoverlay", 0, 0},
    {73, "gameover", 0, 0},
    {74, "setdeathscript", 0, 1},
    {82, "inventory", 1, 1},
    {84, "suspendboxadvance", 0, 0},
    {85, "resumeboxadvance", 0, 0},
    {92, "days", 0, 0},
    {93, "hours", 0, 0},
    {94, "minutes", 0, 0},
    {95, "resumenpcwalls", 0, 0},
    {114, "readglobal", 1, 1},
    {115, "writeglobal", 2, 2},
    {118, "suspendtrail", 0, 0},
    {137, "putcamera", 2, 2},
    {142, "cameraxpixel", 0, 0},
    {143, "cameraypixel", 0, 0},
    {119, "resumetrail", 0, 0},
    {147, "readgeneral", 1, 1},
    {148, "writegeneral", 2, 2},
    {155, "savemenu", 0, 0},
    {166, "saveinslot", 1, 1},
    {167, "lastsaveslot", 0, 0},
    {168, "suspendencounters", 0, 0},
    {169, "resumeencounters", 0, 0},
    {170, "savemenuandsave", 1, 1},
    {171, "saveslotused", 1, 1},
    {172, "importglobals", 3, 3},
    {173, "exportglobals", 3, 3},
    {174, "loadfromslot", 1, 1},
    {175, "deletesave", 1, 1},
    {176, "runscriptbyid", 1, 33},
    {234, "loadmenu", 1, 1},
    {244, "waitforscancode", 1, 1},
    {245, "savemapstate", 2, 2},
    {246, "loadmapstate", 2, 2},
    {247, "resetmapstate", 1, 1},
    {248, "deletemapstate", 1, 1},
    {249, "partymoney", 0, 0},
    {250, "setmoney", 1, 1},
    {256, "suspendmapmusic", 0, 0},
    {257, "resumemapmusic", 0, 0},
    {220, "positionstring", 3, 3},
    {221, "setstringbit", 3, 3},
    {223, "setstringcolor", 3, 3},
    {260, "settimer", 1, 6},
    {261, "stoptimer", 1, 1},
    {262, "readtimer", 1, 1},
};

constexpr OperatorInfo operators[] = {
    {0, "random", nullptr, 2},   {1, "exponent", "^", 2},   {2, "mod", "%", 2},
    {3, "divide", "/", 2},       {4, "multiply", "*", 2},   {5, "subtract", "-", 2},
    {6, "add", "+", 2},          {7, "xor", nullptr, 2},    {8, "or", nullptr, 2},
    {9, "and", nullptr, 2},      {10, "equal", "==", 2},    {11, "!equal", "<>", 2},
    {12, "<<", "<", 2},          {13, ">>", ">", 2},        {14, "<=", nullptr, 2},
    {15, ">=", nullptr, 2},      {16, "setvar", nullptr, 2}, {17, "inc", nullptr, 2},
    {18, "dec", nullptr, 2},     {19, "not", "!", 1},       {20, "&&", nullptr, 2},
    {21, "||", nullptr, 2},      {22, "^^", nullptr, 2},
};

constexpr std::array<int16_t, 268> byid = [] {
    std::array<int16_t, 268> t{};
    for (auto& x : t) x = -1;
    for (size_t i = 0; i < std::size(commands); ++i) t[static_cast<size_t>(commands[i].id)] = static_cast<int16_t>(i);
    return t;
}();
}

std::span<const CommandInfo> commandtable() { return commands; }

const CommandInfo* commandbyname(std::string_view name)
{
    for (const auto& c : commands)
        if (name == c.name) return &c;
    return nullptr;
}

const CommandInfo* commandbyid(int id)
{
    if (id < 0 || id >= static_cast<int>(byid.size()) || byid[static_cast<size_t>(id)] < 0) return nullptr;
    return &commands[byid[static_cast<size_t>(id)]];
}

std::span<const OperatorInfo> operatortable() { return operators; }

const OperatorInfo* operatorbyname(std::string_view name)
{
    for (const auto& o : operators)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}
