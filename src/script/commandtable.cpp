/*
 * Builds the command and operator tables at compile time and answers lookups by name or id.
 * Command rows come from commands.def and must rise by id, because the last row sets the size of
 * the id index. Id lookups use that index, while name lookups walk the rows. The spans and
 * pointers handed out refer to static tables, so callers never free them.
 */
#include "script/commandtable.h"

#include <array>

namespace {
constexpr CommandInfo commands[] = {
#define VD_COMMAND(id, name, lo, hi) {id, #name, lo, hi},
#include "script/commands.def"
#undef VD_COMMAND
};

// One line per id, rising: a line merged out of place fails the build here.
constexpr bool strictlyrising()
{
    for (size_t i = 1; i < std::size(commands); ++i)
        if (commands[i].id <= commands[i - 1].id) return false;
    return true;
}
static_assert(strictlyrising(), "commands.def must be sorted by id, one line per id");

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

constexpr size_t idlimit = static_cast<size_t>(commands[std::size(commands) - 1].id) + 1;

constexpr std::array<int16_t, idlimit> byid = [] {
    std::array<int16_t, idlimit> t{};
    // Ids without a row keep -1, which commandbyid turns into nullptr; 0 wouldn't do, being the
    // first row's place.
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
    // The alias is tested for null first, as a string_view can't be compared with a null pointer.
    // Both "<<" and "<" find operator 12.
    for (const auto& o : operators)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}
