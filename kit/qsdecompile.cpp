// Compiled scripts printed back as source, one node per line with its word
// offset, for debugging and for checking the compiler by round trips.
#include "qscompiler.h"

#include "script/commandtable.h"
#include "script/scriptcore.h"

#include <set>
#include <sstream>

namespace {
struct Printer {
    const std::vector<int32_t>& code;
    std::ostringstream out;
    std::set<int32_t> globalsused;

    // A negative reference is a local counted down from -1, so -1 prints as local0 and -3 as
    // local2. The 64-bit step keeps the negation from overflowing at the lowest int32_t.
    std::string var(int32_t ref)
    {
        if (ref >= 0) globalsused.insert(ref);
        return ref < 0 ? "local" + std::to_string(-static_cast<int64_t>(ref) - 1) : "global" + std::to_string(ref);
    }

    void node(int32_t p, int indent)
    {
        std::string pad(static_cast<size_t>(indent) * 2, ' ');
        // Stops the recursion on deeply nested code before it can use up the stack; what was cut
        // off shows only as this comment line.
        if (indent > 1000) { out << pad << "; ... too deep\n"; return; }
        int32_t kind = code[static_cast<size_t>(p)], value = code[static_cast<size_t>(p) + 1];
        auto note = [&] { return "  ; @" + std::to_string(p) + "\n"; };
        switch (kind) {
        case nodekind::number: out << pad << value << note(); return;
        case nodekind::global: out << pad << var(value) << note(); return;
        // A local node holds the plain index, not the negative form that var() decodes, so it is
        // printed directly.
        case nodekind::local: out << pad << "local" << value << note(); return;
        default: break;
        }
        // Only kinds 2 to 7 carry an argument count and, after it, the child offsets. For other
        // kinds the third word is not read, as it may belong to another node.
        int32_t argc = (kind >= 2 && kind <= 7) ? code[static_cast<size_t>(p) + 2] : 0;
        auto arg = [&](int i) { return code[static_cast<size_t>(p) + 3 + static_cast<size_t>(i)]; };
        int first = 0;
        std::string head;
        if (kind == nodekind::flow) {
            head = flowname(value);
            if (head == "?") head = "do";   // ids without a construct act as blocks
        } else if (kind == nodekind::math) {
            head = operatorname(value);
            // These operators take a variable reference as first argument, stored as a number
            // node. It moves into the head as a name, and first = 1 keeps it from being printed
            // again: a number node holding -2 adds local1. A first argument of another kind prints
            // as a normal expression.
            if ((value == 16 || value == 17 || value == 18) && argc >= 1 && code[static_cast<size_t>(arg(0))] == nodekind::number) {
                head += " " + var(code[static_cast<size_t>(arg(0)) + 1]);
                first = 1;
            }
        } else if (kind == nodekind::command) {
            const CommandInfo* c = commandbyid(value);
            head = c ? c->name : "cmd " + std::to_string(value);
        } else if (kind == nodekind::call) {
            head = "call " + std::to_string(value);
        } else {
            out << pad << "; node kind " << kind << note();
            return;
        }
        // Arguments are the variable reference, three expressions and the body. A for node of
        // another shape falls through to the generic form at the end.
        if (kind == nodekind::flow && value == flowid::forloop && argc == 5 && code[static_cast<size_t>(arg(0))] == nodekind::number) {
            out << pad << "(for (" << var(code[static_cast<size_t>(arg(0)) + 1]) << note();
            for (int i = 1; i <= 3; ++i) node(arg(i), indent + 2);
            out << pad << "  )\n";
            bodyof(arg(4), indent + 1);
            out << pad << ")\n";
            return;
        }
        if (kind == nodekind::flow && value == flowid::whileloop && argc == 2) {
            out << pad << "(while" << note();
            node(arg(0), indent + 1);
            bodyof(arg(1), indent + 1);
            out << pad << ")\n";
            return;
        }
        if (kind == nodekind::flow && value == flowid::switchblock && argc >= 1) {
            out << pad << "(switch" << note();
            node(arg(0), indent + 1);
            // Case values wait here until a flow node, the block they lead to, arrives. Arguments
            // x, 1, 2, block, block print as one case with the values 1 and 2, then a default.
            std::vector<int32_t> values;
            for (int i = 1; i < argc; ++i) {
                int32_t a = arg(i);
                if (code[static_cast<size_t>(a)] != nodekind::flow) { values.push_back(a); continue; }
                std::string inpad(static_cast<size_t>(indent + 1) * 2, ' ');
                if (values.empty()) out << inpad << "(default\n";
                else {
                    out << inpad << "(case (\n";
                    for (int32_t v : values) node(v, indent + 3);
                    out << inpad << "  )\n";
                }
                // Without this the next block would repeat the values of the case before it.
                values.clear();
                bodyof(a, indent + 2);
                out << inpad << ")\n";
            }
            out << pad << ")\n";
            return;
        }
        out << pad << "(" << head << note();
        for (int i = first; i < argc; ++i) node(arg(i), indent + 1);
        out << pad << ")\n";
    }

    // A loop body is a do block; print its statements in place.
    void bodyof(int32_t p, int indent)
    {
        if (code[static_cast<size_t>(p)] == nodekind::flow && code[static_cast<size_t>(p) + 1] == flowid::doblock) {
            // The do node gets no line of its own, so its offset is noted here.
            out << std::string(static_cast<size_t>(indent) * 2, ' ') << "; body @" << p << "\n";
            int32_t argc = code[static_cast<size_t>(p) + 2];
            for (int i = 0; i < argc; ++i) node(code[static_cast<size_t>(p) + 3 + static_cast<size_t>(i)], indent);
        } else {
            node(p, indent);
        }
    }
};
}

// The script text is printed first and the global declarations are put in front of it afterwards,
// because the ids in use are known only once the walk is done. The set lists each id once, in
// ascending order.
std::string decompilescript(int id, const std::vector<int32_t>& code, int args, int locals)
{
    // An empty result means the code passed; otherwise it is the rest of the sentence. The reads
    // of code[0] and code[1] below depend on this check too.
    if (std::string why = checkscriptcode(code); !why.empty()) return "; script " + std::to_string(id) + " is corrupt: it " + why + "\n";
    Printer pr{code, {}, {}};
    pr.out << "(script " << id << " script" << id << " (";
    // Arguments are the first locals: args 2 and locals 4 give (local0 local1), then (local local2
    // local3).
    for (int i = 0; i < args && i < locals; ++i) pr.out << (i ? " " : "") << "local" << i;
    pr.out << ")";
    if (locals > args) {
        pr.out << " (local";
        for (int i = std::max(args, 0); i < locals; ++i) pr.out << " local" << i;
        pr.out << ")";
    }
    pr.out << "  ; @0\n";
    // The root is the script's own do block.
    if (code[0] == nodekind::flow && code[1] == flowid::doblock) {
        for (int i = 0; i < code[2]; ++i) pr.node(code[3 + static_cast<size_t>(i)], 1);
    } else {
        pr.node(0, 1);
    }
    pr.out << ")\n";
    std::string decls;
    for (int32_t g : pr.globalsused) decls += "(global global" + std::to_string(g) + " " + std::to_string(g) + ")\n";
    return decls + pr.out.str();
}

// Header fields past the first two are read only when the header is long enough to hold them. The
// code vector is emptied even when the result is false.
bool readcompiledscript(const Bytes& b, std::vector<int32_t>& code, int& args, int& locals)
{
    code.clear();
    if (b.size() < 4) return false;
    // Sign-extends, so the bytes FF FF read as -1; 16-bit code words need this for negative
    // numbers.
    auto w16 = [&](size_t at) { return static_cast<int32_t>(static_cast<int16_t>(b[at] | (b[at + 1] << 8))); };
    int32_t h = w16(0);
    if (h < 4 || static_cast<size_t>(h) > b.size()) return false;
    locals = std::max(w16(2), 0);
    // 999 stands for a header without an argument count; the clamp at the end then makes every
    // local an argument.
    args = h >= 6 ? w16(4) : 999;
    int32_t version = h >= 8 ? w16(6) : 0;
    if (version < 0 || version > 2) return false;
    size_t w = version == 0 ? 2 : 4;
    size_t end = b.size();
    if (h >= 12) {
        // Offset at which the code ends. It counts only if it lies behind the header and within
        // the file; otherwise the code runs to the end of the file.
        auto so = static_cast<int64_t>(static_cast<uint32_t>(b[8] | (b[9] << 8) | (b[10] << 16) | (static_cast<uint32_t>(b[11]) << 24)));
        if (so > h && static_cast<size_t>(so) <= b.size()) end = static_cast<size_t>(so);
    }
    // The bound drops an incomplete word at the end.
    for (size_t at = static_cast<size_t>(h); at + w <= end; at += w)
        code.push_back(w == 2 ? w16(at)
                              : static_cast<int32_t>(static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                                                           (static_cast<uint32_t>(b[at + 3]) << 24))));
    if (args > locals) args = locals;
    return true;
}
