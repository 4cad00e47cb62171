// The one table of built-in commands (script/commands.def): ids, the names
// scripts use and how many arguments each takes. The handlers, the kit's
// compiler and decompiler all read it, so a name always means the same id.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// cmd::showtextbox, cmd::settag, ...: the command ids by name.
namespace cmd {
#define VD_COMMAND(id, name, lo, hi) inline constexpr int32_t name = id;
#include "script/commands.def"
#undef VD_COMMAND
// Id 0 is the empty command left by a cleaned-out script; no name reaches it.
inline constexpr int32_t cleannoop = 0;
}

struct CommandInfo {
    int16_t id;
    const char* name;
    int8_t minargs;
    int8_t maxargs;   // up to 33 (the command-argument buffer)
};

std::span<const CommandInfo> commandtable();
// nullptr when no command has that name / id.
const CommandInfo* commandbyname(std::string_view name);
const CommandInfo* commandbyid(int id);

// Operator ids and their names (the debugger's names), with the usual
// symbols as aliases for the compiler.
struct OperatorInfo {
    int8_t id;
    const char* name;
    const char* alias;   // nullptr when none
    int8_t args;
};
std::span<const OperatorInfo> operatortable();
const OperatorInfo* operatorbyname(std::string_view name);
