// The script compiler: our S-expression script language ("*.qs") to the
// compiled-script format the player loads, plus the side lumps (script
// names, trigger table, tag names). See kit/README.md for the language.
#pragma once

#include "lumpset.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct QsError : std::runtime_error {
    QsError(const std::string& file, int line, int col, const std::string& what);
    int line, col;
    std::string message;   // without the place
};

struct CompiledScript {
    int id = 0;
    std::string name;
    int args = 0;
    int locals = 0;                 // arguments included
    std::vector<int32_t> code;      // node words, root at 0
    std::vector<int32_t> strings;   // the string table (script text encoding)
    // The ".qdz" file: 12-byte header, version 1, 32-bit words.
    Bytes file() const;
};

struct QsTrigger {
    int id = 16384;     // trigger id; record id - 16384 of lookup1.bin
    int script = 0;     // 0: not imported in this game
    std::string name;
};

struct QsProgram {
    std::vector<CompiledScript> scripts;
    std::vector<QsTrigger> triggers;
    std::vector<std::pair<int, std::string>> tags;
};

// Compiles one source text; throws QsError pointing at the line and column.
QsProgram compileqs(const std::string& source, const std::string& filename = "<source>");
// Appends the program of a second source (shared names are not carried over).
void mergeqs(QsProgram& into, QsProgram more);

// The lumps: the compiled-script archive (members "N.qdz"), "plotscr.lst",
// "lookup1.bin" and the tag names (archinym + ".tmn").
Bytes qdplump(const QsProgram& p);
Bytes plotscrlump(const QsProgram& p);
Bytes lookuplump(const QsProgram& p);
Bytes tagnamelump(const QsProgram& p);
// Adds all four to a lump set.
void addscriptlumps(const QsProgram& p, const std::string& archinym, LumpSet& out);

// Prints compiled code back as source, each node with its word offset in a
// comment. Unknown names come out as (cmd ID ...) and (call ID ...).
std::string decompilescript(int id, const std::vector<int32_t>& code, int args, int locals);
// Reads a compiled-script file's code words (both word sizes); false when
// the header is not one the player accepts.
bool readcompiledscript(const Bytes& file, std::vector<int32_t>& code, int& args, int& locals);
