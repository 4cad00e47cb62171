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
    {28, "playsong", 1, 1},
    {29, "stopsong", 0, 0},
    {30, "keystate", 1, 1},
    {31, "partyrank", 1, 1},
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
    {75, "fadescreenout", 3, 3},
    {76, "fadescreenin", 0, 0},
    {77, "showvalue", 1, 1},
    {79, "hidevalue", 0, 0},
    {82, "inventory", 1, 1},
    {84, "suspendboxadvance", 0, 0},
    {85, "resumeboxadvance", 0, 0},
    {92, "days", 0, 0},
    {93, "hours", 0, 0},
    {94, "minutes", 0, 0},
    {95, "resumenpcwalls", 0, 0},
    {103, "resetpalette", 0, 0},
    {104, "tweakpalette", 3, 5},
    {105, "readcolor", 2, 2},
    {106, "writecolor", 3, 3},
    {107, "updatepalette", 0, 0},
    {108, "seedrandom", 0, 1},
    {109, "greyscalepalette", 2, 2},
    {114, "readglobal", 1, 1},
    {115, "writeglobal", 2, 2},
    {118, "suspendtrail", 0, 0},
    {119, "resumetrail", 0, 0},
    {137, "putcamera", 2, 2},
    {142, "cameraxpixel", 0, 0},
    {143, "cameraypixel", 0, 0},
    {147, "readgeneral", 1, 1},
    {148, "writegeneral", 2, 2},
    {159, "initmouse", 0, 0},
    {160, "mousex", 0, 0},
    {161, "mousey", 0, 0},
    {162, "mousebutton", 1, 1},
    {163, "putmouse", 2, 2},
    {164, "mouseregion", 4, 4},
    {168, "suspendencounters", 0, 0},
    {169, "resumeencounters", 0, 0},
    {176, "runscriptbyid", 1, 33},
    {187, "getmusicvolume", 0, 0},
    {188, "setmusicvolume", 1, 1},
    {197, "playsound", 1, 3},
    {198, "freesound", 1, 1},
    {199, "stopsound", 1, 1},
    {200, "systemhour", 0, 0},
    {201, "systemminute", 0, 0},
    {202, "systemsecond", 0, 0},
    {203, "currentsong", 0, 0},
    {204, "getheroname", 2, 2},
    {205, "setheroname", 2, 2},
    {206, "getitemname", 2, 2},
    {207, "getmapname", 2, 2},
    {208, "getattackname", 2, 2},
    {209, "getglobalstring", 2, 2},
    {210, "showstring", 1, 1},
    {211, "clearstring", 1, 1},
    {212, "appendascii", 2, 2},
    {213, "appendnumber", 2, 2},
    {214, "copystring", 2, 2},
    {215, "concatenatestrings", 2, 2},
    {216, "stringlength", 1, 1},
    {217, "deletechar", 2, 2},
    {218, "replacechar", 3, 3},
    {219, "asciifromstring", 2, 2},
    {220, "positionstring", 3, 3},
    {221, "setstringbit", 3, 3},
    {222, "getstringbit", 2, 2},
    {223, "setstringcolor", 3, 3},
    {224, "stringx", 1, 1},
    {225, "stringy", 1, 1},
    {226, "systemday", 0, 0},
    {227, "systemmonth", 0, 0},
    {228, "systemyear", 0, 0},
    {229, "stringcompare", 2, 2},
    {232, "trace", 1, 1},
    {233, "getsongname", 2, 2},
    {235, "keyispressed", 1, 2},
    {236, "soundisplaying", 1, 1},
    {237, "soundcount", 0, 0},
    {238, "searchstring", 2, 3},
    {239, "trimstring", 1, 3},
    {240, "textboxline", 3, 4},
    {241, "expandstring", 1, 1},
    {242, "joystickbutton", 1, 2},
    {243, "joystickaxis", 3, 3},
    {244, "waitforscancode", 1, 1},
    {249, "partymoney", 0, 0},
    {250, "setmoney", 1, 1},
    {251, "setstringfromtable", 2, 2},
    {252, "appendstringfromtable", 2, 2},
    {256, "suspendmapmusic", 0, 0},
    {257, "resumemapmusic", 0, 0},
    {260, "settimer", 1, 6},
    {261, "stoptimer", 1, 1},
    {262, "readtimer", 1, 1},
    {263, "readpalettecolor", 1, 1},
    {264, "writepalettecolor", 2, 2},
    {265, "rgb", 3, 3},
    {266, "colorcomponent", 2, 2},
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
