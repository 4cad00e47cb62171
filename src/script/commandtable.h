// The one table of built-in commands: ids, the names scripts use and how
// many arguments each takes. The interpreter's dispatch and the kit's
// compiler both read it, so a name always means the same id.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
