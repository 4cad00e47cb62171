// Our script language: one S-expression per node. Parsing keeps every
// token's line and column so that errors point at the source.
#include "qscompiler.h"

#include "script/commandtable.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The full text goes to what(), while the position and bare message stay available as separate
// fields.
QsError::QsError(const std::string& file, int l, int c, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + what), line(l), col(c), message(what)
{
}

namespace {
// A node of the parsed source. An atom keeps its raw text, a string its text with escapes
// resolved, and a list uses only items. Line and col are where the token or its opening
// parenthesis starts.
struct Sx {
    enum Kind { atom, string, list } kind = atom;
    std::string text;
    std::vector<Sx> items;
    int line = 0, col = 0;
};

// Turns source text into a tree of Sx nodes. It holds the source by reference, so that string must
// outlive the reader, and the compiler keeps using the reader's fail for its own errors.
class Reader {
public:
    Reader(const std::string& s, const std::string& f) : src(s), file(f) {}
    std::vector<Sx> readall()
    {
        std::vector<Sx> out;
        for (;;) {
            skip();
            if (pos >= src.size()) return out;
            out.push_back(readone());
        }
    }
    [[noreturn]] void fail(int l, int c, const std::string& what) const { throw QsError(file, l, c, what); }

private:
    const std::string& src;
    std::string file;
    size_t pos = 0;
    int line = 1, col = 1;

    // The only place where pos moves, which keeps line and col in step with it. Columns count
    // bytes, and a tab counts as one. The caller makes sure that pos is inside the source.
    void advance()
    {
        if (src[pos] == '\n') { ++line; col = 1; } else ++col;
        ++pos;
    }
    // Skips white space and ';' comments. A comment stops before its newline, which the next round
    // takes as white space.
    void skip()
    {
        while (pos < src.size()) {
            if (std::isspace(static_cast<unsigned char>(src[pos]))) advance();
            else if (src[pos] == ';') { while (pos < src.size() && src[pos] != '\n') advance(); }
            else break;
        }
    }
    // Reads one node, calling itself for nested lists. Callers run skip and check for the end
    // first, so src[pos] exists and starts a token.
    Sx readone()
    {
        Sx x;
        x.line = line;
        x.col = col;
        char c = src[pos];
        // The list loop below consumes its own closing parenthesis, so one met here has no opener.
        if (c == ')') fail(line, col, "unexpected ')'");
        if (c == '(') {
            advance();
            x.kind = Sx::list;
            for (;;) {
                skip();
                // Reported at the opening parenthesis, since the end of the source would not show
                // which list is open.
                if (pos >= src.size()) fail(x.line, x.col, "'(' is never closed");
                if (src[pos] == ')') { advance(); return x; }
                x.items.push_back(readone());
            }
        }
        if (c == '"') {
            advance();
            x.kind = Sx::string;
            for (;;) {
                // A bare newline ends the search for the closing quote, so a forgotten quote is
                // reported where the string opened instead of swallowing the lines after it.
                if (pos >= src.size() || src[pos] == '\n') fail(x.line, x.col, "string is never closed");
                char d = src[pos];
                advance();
                if (d == '"') return x;
                // Only \n is translated; after a backslash any other character stands for itself,
                // which is how a quote or a backslash gets into a string. A backslash before a
                // line end puts the newline into the text.
                if (d == '\\' && pos < src.size()) {
                    d = src[pos];
                    advance();
                    if (d == 'n') d = '\n';
                }
                x.text += d;
            }
        }
        // The character at pos is none of these delimiters on entry, so an atom has at least one
        // character and the reader always moves forward.
        while (pos < src.size() && !std::isspace(static_cast<unsigned char>(src[pos])) && src[pos] != '(' &&
               src[pos] != ')' && src[pos] != '"' && src[pos] != ';') {
            x.text += src[pos];
            advance();
        }
        return x;
    }
};

// Accepts decimal digits with an optional sign. A lone "-" or "+" is not a number, so it can still
// serve as a name, and so is 0x10, which has a letter in it.
std::optional<int64_t> asnumber(const std::string& t)
{
    if (t.empty()) return std::nullopt;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        v = v * 10 + (t[i] - '0');
        // Capping here keeps v * 10 from overflowing on long digit strings, while the capped value
        // still lies outside the 32-bit range the callers test for.
        if (v > 4294967296LL) v = 4294967297LL;   // too large either way
    }
    return t[0] == '-' ? -v : v;
}

struct ScriptDecl {
    int id = 0;
    int args = 0;
    const Sx* form = nullptr;
};

// Compiles the parsed forms into a QsProgram. declare fills the name tables, then compilescript
// emits each script as 32-bit words. The nodes are kept by pointer and reference, so the parsed
// forms must stay alive and unmoved during run.
class Compiler {
public:
    Compiler(const std::string& f, Reader& r) : file(f), reader(r) {}

    QsProgram run(const std::vector<Sx>& forms)
    {
        // Declaring everything first lets a script body use scripts, globals and constants that
        // come later in the source. Numbers inside the declarations themselves are resolved at
        // once, so a constant used there must already be defined.
        for (const Sx& f : forms) declare(f);
        for (const Sx& f : forms)
            if (f.kind == Sx::list && !f.items.empty() && f.items[0].text == "script") prog.scripts.push_back(compilescript(f));
        // Trigger names are looked up only now, so a trigger may stand before its script. "-"
        // leaves tr.script at the value QsTrigger starts with.
        for (auto& t : pendingtriggers) {
            QsTrigger tr;
            tr.id = t.id;
            tr.name = t.name;
            if (t.name != "-") {
                auto it = scripts.find(t.name);
                if (it == scripts.end()) fail(*t.at, "trigger names an unknown script '" + t.name + "'");
                tr.script = it->second.id;
            }
            prog.triggers.push_back(tr);
        }
        return prog;
    }

private:
    struct PendingTrigger { int id; std::string name; const Sx* at; };
    std::string file;
    Reader& reader;
    QsProgram prog;
    std::map<std::string, ScriptDecl> scripts;
    std::map<std::string, int> globalsbyname;
    std::map<std::string, int32_t> constants;
    std::vector<PendingTrigger> pendingtriggers;
    // Per script being compiled.
    std::map<std::string, int> locals;
    std::vector<int32_t> code;
    std::vector<int32_t> strings;

    [[noreturn]] void fail(const Sx& at, const std::string& what) const { reader.fail(at.line, at.col, what); }

    // Takes a literal or the name of a constant; tags count as constants too. Other expressions
    // are not evaluated here.
    int32_t number(const Sx& x, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX)
    {
        if (x.kind == Sx::atom) {
            if (auto v = asnumber(x.text)) {
                if (*v < lo || *v > hi) fail(x, "number " + x.text + " is out of range");
                return static_cast<int32_t>(*v);
            }
            if (auto it = constants.find(x.text); it != constants.end()) return it->second;
        }
        fail(x, "expected a number");
    }

    // Rejects anything that reads as a number, because expr tries numbers before names and could
    // never reach such a name.
    std::string name(const Sx& x, const char* what)
    {
        if (x.kind != Sx::atom || x.text.empty() || asnumber(x.text)) fail(x, std::string("expected ") + what);
        return x.text;
    }

    // Scripts, globals, constants and tags share one set of names. Locals are not checked against
    // it, so a local may hide any of them inside its script.
    void taken(const Sx& at, const std::string& n)
    {
        if (scripts.count(n) || globalsbyname.count(n) || constants.count(n)) fail(at, "'" + n + "' is already defined");
    }

    void declare(const Sx& f)
    {
        if (f.kind != Sx::list || f.items.empty() || f.items[0].kind != Sx::atom)
            fail(f, "expected a top-level form: script, global, define, tag or trigger");
        const std::string& head = f.items[0].text;
        auto need = [&](size_t n) {
            if (f.items.size() != n) fail(f, "(" + head + ") takes " + std::to_string(n - 1) + " parts");
        };
        if (head == "script") {
            if (f.items.size() < 4) fail(f, "(script ID NAME (ARGS) body...) is incomplete");
            ScriptDecl d;
            d.id = number(f.items[1], 1, 16383);
            std::string n = name(f.items[2], "a script name");
            if (f.items[3].kind != Sx::list) fail(f.items[3], "expected the argument list");
            d.args = static_cast<int>(f.items[3].items.size());
            d.form = &f;
            taken(f.items[2], n);
            // Names are checked by taken; this search keeps the numeric ids apart, as calls and
            // the lump's member names use the id.
            for (auto& [k, v] : scripts)
                if (v.id == d.id) fail(f.items[1], "script id " + std::to_string(d.id) + " is already used by '" + k + "'");
            scripts[n] = d;
        } else if (head == "global") {
            need(3);
            std::string n = name(f.items[1], "a global name");
            taken(f.items[1], n);
            globalsbyname[n] = number(f.items[2], 0, 1024);
        } else if (head == "define") {
            need(3);
            std::string n = name(f.items[1], "a constant name");
            taken(f.items[1], n);
            constants[n] = number(f.items[2]);
        } else if (head == "tag") {
            need(3);
            std::string n = name(f.items[1], "a tag name");
            taken(f.items[1], n);
            int t = number(f.items[2], 2, 1999);
            // A tag serves twice: as a constant in expressions and as an entry of the tag name
            // lump.
            constants[n] = t;
            prog.tags.emplace_back(t, n);
        } else if (head == "trigger") {
            need(3);
            int id = number(f.items[1], 16384, 32767);
            // Accepts a name that is not declared yet; run checks it once all the scripts are
            // known.
            std::string n = f.items[2].kind == Sx::atom ? f.items[2].text : "";
            if (n.empty()) fail(f.items[2], "expected a script name or -");
            for (auto& t : pendingtriggers)
                if (t.id == id) fail(f.items[1], "trigger " + std::to_string(id) + " is given twice");
            pendingtriggers.push_back({id, n, &f.items[2]});
        } else {
            fail(f.items[0], "unknown top-level form '" + head + "'");
        }
    }

    // Node emission: the node's words first, its arguments laid out after it.
    int32_t leaf(int32_t kind, int32_t value)
    {
        // A node is kind, value, argument count and then one offset per argument. A leaf has count
        // 0 and so takes three words. Offsets are word indexes into the script's code.
        auto at = static_cast<int32_t>(code.size());
        code.insert(code.end(), {kind, value, 0});
        return at;
    }

    // Writes the node's words with empty argument slots, then runs the thunks, which append the
    // children and give their offsets for the slots. A flow 0 node with the literal 1 as argument,
    // at offset 0, becomes 2, 0, 1, 4 followed by 1, 1, 0: slot 3 points at word 4.
    int32_t inner(int32_t kind, int32_t value, const std::vector<std::function<int32_t()>>& args)
    {
        auto at = static_cast<int32_t>(code.size());
        code.push_back(kind);
        code.push_back(value);
        code.push_back(static_cast<int32_t>(args.size()));
        size_t slots = code.size();
        code.resize(code.size() + args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            // The child is emitted before the slot is indexed, because emitting grows the vector
            // and may move its storage.
            int32_t child = args[i]();
            code[slots + i] = child;
        }
        return at;
    }

    using Thunks = std::vector<std::function<int32_t()>>;
    // Delays compiling so that inner can reserve the parent's slots first. The thunks refer to
    // `items`, so it must live until inner has run them.
    Thunks exprs(const std::vector<Sx>& items, size_t from)
    {
        Thunks t;
        for (size_t i = from; i < items.size(); ++i) t.push_back([this, &items, i] { return expr(items[i]); });
        return t;
    }
    int32_t block(int32_t flow, const std::vector<Sx>& items, size_t from) { return inner(2, flow, exprs(items, from)); }

    // Packs a variable into one number: a global keeps its id and a local becomes -index - 1, so
    // local 0 is -1 and cannot be confused with global 0. Locals are tried first.
    int32_t varref(const Sx& x)
    {
        if (x.kind == Sx::atom) {
            if (auto it = locals.find(x.text); it != locals.end()) return -it->second - 1;
            if (auto it = globalsbyname.find(x.text); it != globalsbyname.end()) return it->second;
        }
        fail(x, "expected a variable");
    }

    // Appends the string to the script's table and returns its word offset there. The byte length
    // comes first, then four bytes per word, low byte first and zero-padded. "Hello" takes three
    // words: 5, 0x6C6C6548 and 0x6F.
    int32_t stringconst(const std::string& s)
    {
        auto at = static_cast<int32_t>(strings.size());
        strings.push_back(static_cast<int32_t>(s.size()));
        for (size_t i = 0; i < s.size(); i += 4) {
            uint32_t w = 0;
            for (size_t k = 0; k < 4 && i + k < s.size(); ++k) w |= static_cast<uint32_t>(static_cast<uint8_t>(s[i + k])) << (8 * k);
            strings.push_back(static_cast<int32_t>(w));
        }
        return at;
    }

    // Counts the items after the head, so the list must not be empty.
    void arity(const Sx& x, size_t lo, size_t hi, const std::string& what)
    {
        size_t n = x.items.size() - 1;
        if (n < lo || n > hi) {
            std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            fail(x, what + " takes " + want + " arguments, not " + std::to_string(n));
        }
    }

    // Emits the code for one node and returns its offset. Names resolve as local, global, then
    // constant; list heads as built-in form, operator, command, then script. A script that shares
    // its name with an earlier group is reached only through call.
    int32_t expr(const Sx& x)
    {
        // A string becomes an ordinary number: its offset in the string table.
        if (x.kind == Sx::string) return leaf(1, stringconst(x.text));
        if (x.kind == Sx::atom) {
            if (auto v = asnumber(x.text)) {
                if (*v < INT32_MIN || *v > INT32_MAX) fail(x, "number " + x.text + " is out of range");
                return leaf(1, static_cast<int32_t>(*v));
            }
            // Reading a variable gives a leaf with the plain index or id, with kind 4 for a local
            // and 3 for a global. The negative form from varref is used only where a variable is
            // passed as a target.
            if (auto it = locals.find(x.text); it != locals.end()) return leaf(4, it->second);
            if (auto it = globalsbyname.find(x.text); it != globalsbyname.end()) return leaf(3, it->second);
            if (auto it = constants.find(x.text); it != constants.end()) return leaf(1, it->second);
            if (x.text == "break" || x.text == "continue") return inner(2, x.text == "break" ? 11 : 12, {[this] { return leaf(1, 1); }});
            if (x.text == "exit") return inner(2, 13, {});
            fail(x, "unknown name '" + x.text + "'");
        }
        if (x.items.empty()) fail(x, "empty form");
        const Sx& h = x.items[0];
        if (h.kind != Sx::atom) fail(h, "expected an operator, command or script name");
        const std::string& op = h.text;
        const auto& it = x.items;
        if (op == "do") return block(0, it, 1);
        if (op == "then") return block(5, it, 1);
        if (op == "else") return block(6, it, 1);
        if (op == "if") {
            arity(x, 2, 3, "if");
            // Gives the if node its then and else parts in every case. (if c x) wraps x in a then
            // node and adds an empty else node, while (then a b) supplies its items as the body
            // directly.
            auto part = [&](size_t i, int32_t flow, const char* word) -> std::function<int32_t()> {
                return [this, &it, i, flow, word] {
                    if (i >= it.size()) return inner(2, flow, {});
                    const Sx& p = it[i];
                    if (p.kind == Sx::list && !p.items.empty() && p.items[0].text == word) return block(flow, p.items, 1);
                    return inner(2, flow, {[this, &p] { return expr(p); }});
                };
            };
            return inner(2, 4, {[this, &it] { return expr(it[1]); }, part(2, 5, "then"), part(3, 6, "else")});
        }
        if (op == "while") {
            // With a condition but no body, the second argument is an empty do block.
            if (it.size() < 2) fail(x, "while needs a condition");
            return inner(2, 10, {[this, &it] { return expr(it[1]); }, [this, &it] { return block(0, it, 2); }});
        }
        if (op == "for") {
            if (it.size() < 2 || it[1].kind != Sx::list || it[1].items.size() < 3 || it[1].items.size() > 4)
                fail(x, "for needs (VARIABLE FROM TO [STEP])");
            const auto& forloop = it[1].items;
            // Resolved before anything is emitted, so an unknown loop variable is reported at its
            // own position. The node's five arguments are variable, from, to, step and body, with
            // a step of 1 when none is given.
            int32_t ref = varref(forloop[0]);
            Thunks a{[this, ref] { return leaf(1, ref); }, [this, &forloop] { return expr(forloop[1]); },
                     [this, &forloop] { return expr(forloop[2]); }};
            if (forloop.size() == 4) a.push_back([this, &forloop] { return expr(forloop[3]); });
            else a.push_back([this] { return leaf(1, 1); });
            a.push_back([this, &it] { return block(0, it, 2); });
            return inner(2, 7, a);
        }
        if (op == "switch") {
            if (it.size() < 2) fail(x, "switch needs a value");
            // The arguments are the value, then for each case its values followed by its body.
            // (switch x (case (1 2) a) (default b)) gives x, 1, 2, a block with a, and a block
            // with b.
            Thunks a{[this, &it] { return expr(it[1]); }};
            bool hasdefault = false;
            for (size_t i = 2; i < it.size(); ++i) {
                const Sx& c = it[i];
                bool iscase = c.kind == Sx::list && c.items.size() >= 2 && c.items[0].text == "case";
                bool isdefault = c.kind == Sx::list && !c.items.empty() && c.items[0].text == "default";
                if (isdefault && i + 1 != it.size()) fail(c, "default must be the last part of a switch");
                if (iscase) {
                    // A list in this place is always a list of values. A single value that is
                    // itself a call therefore needs a second pair of parentheses, as in (case ((f
                    // 1)) ...).
                    const Sx& vals = c.items[1];
                    if (vals.kind == Sx::list)
                        for (const Sx& v : vals.items) a.push_back([this, &v] { return caseval(v); });
                    else
                        a.push_back([this, &vals] { return caseval(vals); });
                    a.push_back([this, &c] { return block(0, c.items, 2); });
                } else if (isdefault) {
                    hasdefault = true;
                    a.push_back([this, &c] { return block(0, c.items, 1); });
                } else {
                    fail(c, "expected (case (VALUES) ...) or (default ...)");
                }
            }
            // A flow node in last place is the default body, so a switch
            // without one gets an empty default: the last case's body must
            // not run when nothing matched.
            if (!hasdefault && it.size() > 2) a.push_back([this] { return inner(2, 0, {}); });
            return inner(2, 15, a);
        }
        if (op == "break" || op == "continue") {
            arity(x, 0, 1, op);
            int32_t flow = op == "break" ? 11 : 12;
            // Without an argument the count is 1, the same as for the bare word.
            if (it.size() == 1) return inner(2, flow, {[this] { return leaf(1, 1); }});
            return inner(2, flow, exprs(it, 1));
        }
        if (op == "return" || op == "exitreturn") {
            arity(x, 1, 1, op);
            return inner(2, op == "return" ? 3 : 14, exprs(it, 1));
        }
        if (op == "exit") {
            arity(x, 0, 0, op);
            return inner(2, 13, {});
        }
        if (op == "setvar" || op == "inc" || op == "dec") {
            arity(x, op == "setvar" ? 2 : 1, 2, op);
            // The target goes in as a number leaf holding the varref code, not as a read of the
            // variable. inc and dec use 1 when no amount is given.
            int32_t ref = varref(it[1]);
            int32_t id = op == "setvar" ? 16 : op == "inc" ? 17 : 18;
            Thunks a{[this, ref] { return leaf(1, ref); }};
            if (it.size() == 3) a.push_back([this, &it] { return expr(it[2]); });
            else a.push_back([this] { return leaf(1, 1); });
            return inner(5, id, a);
        }
        if (op == "cmd" || op == "call") {
            if (it.size() < 2) fail(x, op + " needs an id");
            // The id must be a literal or constant, and it goes into the node without a lookup in
            // the command table or the declared scripts.
            int32_t id = number(it[1]);
            if (op == "cmd" && it.size() - 2 > 33) fail(x, "a command takes at most 33 arguments");
            return inner(op == "cmd" ? 6 : 7, id, exprs(it, 2));
        }
        if (const OperatorInfo* o = operatorbyname(op)) {
            arity(x, static_cast<size_t>(o->args), static_cast<size_t>(o->args), op);
            return inner(5, o->id, exprs(it, 1));
        }
        if (const CommandInfo* c = commandbyname(op)) {
            arity(x, static_cast<size_t>(c->minargs), static_cast<size_t>(c->maxargs), op);
            return inner(6, c->id, exprs(it, 1));
        }
        if (auto s = scripts.find(op); s != scripts.end()) {
            // Fewer arguments than declared are accepted; more are an error.
            arity(x, 0, static_cast<size_t>(s->second.args), "script " + op);
            return inner(7, s->second.id, exprs(it, 1));
        }
        fail(h, "unknown operator, command or script '" + op + "'");
    }

    int32_t caseval(const Sx& v)
    {
        // A case value must not be a flow node: the switch tells values from
        // bodies by their kind.
        if (v.kind == Sx::list && !v.items.empty()) {
            static const char* flows[] = {"do", "if", "while", "for", "switch", "break", "continue", "return", "exit", "exitreturn", "then", "else"};
            for (const char* f : flows)
                if (v.items[0].text == f) fail(v, "a case value cannot be a block");
        }
        return expr(v);
    }

    // Compiles one script whose form declare has already checked, so items 1 to 3 are known to be
    // there.
    CompiledScript compilescript(const Sx& f)
    {
        CompiledScript s;
        s.id = number(f.items[1]);
        s.name = f.items[2].text;
        // These belong to one script. Starting code and strings empty makes their offsets relative
        // to this script.
        locals.clear();
        code.clear();
        strings.clear();
        auto addlocal = [&](const Sx& n) {
            std::string nm = name(n, "a local name");
            if (locals.count(nm)) fail(n, "'" + nm + "' is already a local");
            int idx = static_cast<int>(locals.size());
            locals[nm] = idx;
        };
        // Arguments come first and so take the lowest indexes. (script 5 f (a b) (local c) ...)
        // gives a 0, b 1 and c 2, with args 2 and locals 3: the locals count includes the
        // arguments.
        for (const Sx& a : f.items[3].items) addlocal(a);
        s.args = static_cast<int>(locals.size());
        size_t body = 4;
        // A local list is recognised only directly after the argument list; the body then starts
        // one item later.
        if (f.items.size() > 4 && f.items[4].kind == Sx::list && !f.items[4].items.empty() && f.items[4].items[0].text == "local") {
            for (size_t i = 1; i < f.items[4].items.size(); ++i) addlocal(f.items[4].items[i]);
            body = 5;
        }
        s.locals = static_cast<int>(locals.size());
        if (s.locals > 2048) fail(f, "too many locals");
        // The code is empty at this point, so the root block lands at offset 0.
        block(0, f.items, body);
        s.code = code;
        s.strings = strings;
        return s;
    }
};

// Writes the low 16 bits, low byte first; higher bits are dropped.
void put16(Bytes& b, int32_t v)
{
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>((v >> 8) & 255));
}
void put32(Bytes& b, int32_t v)
{
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((u >> (8 * i)) & 255));
}

// A fixed 40-byte record: id and length as 16-bit words, then 36 bytes of name, 2 + 2 + 36. Longer
// names are cut, and the length counts what is kept.
Bytes namerecord(int id, const std::string& name)
{
    Bytes r;
    put16(r, id);
    std::string n = name.substr(0, 36);
    put16(r, static_cast<int32_t>(n.size()));
    r.insert(r.end(), n.begin(), n.end());
    r.resize(40, 0);
    return r;
}
}

// The reader outlives the compiler here, which holds a reference to it, and so do the forms it
// points into.
QsProgram compileqs(const std::string& source, const std::string& filename)
{
    Reader r(source, filename);
    std::vector<Sx> forms = r.readall();
    Compiler c(filename, r);
    return c.run(forms);
}

// Calls and triggers already carry script ids, so appending the lists is enough. Ids and names of
// the two programs are not compared.
void mergeqs(QsProgram& into, QsProgram more)
{
    for (auto& s : more.scripts) into.scripts.push_back(std::move(s));
    for (auto& t : more.triggers) into.triggers.push_back(std::move(t));
    for (auto& t : more.tags) into.tags.push_back(std::move(t));
}

// Four 16-bit words and one 32-bit word make the 12-byte header. The last is the byte offset of
// the string table, or 0 without strings: with 7 words of code it is 12 + 28 = 40.
Bytes CompiledScript::file() const
{
    Bytes b;
    put16(b, 12);
    put16(b, locals);
    put16(b, args);
    put16(b, 1);
    put32(b, strings.empty() ? 0 : static_cast<int32_t>(12 + 4 * code.size()));
    for (int32_t w : code) put32(b, w);
    for (int32_t w : strings) put32(b, w);
    return b;
}

Bytes qdplump(const QsProgram& p)
{
    Bytes out;
    // Appends one member: name, a zero byte, the size and the data. A size of 0x00012345 is
    // written as 01 00 45 23.
    auto member = [&](const std::string& name, const Bytes& data) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        auto n = static_cast<uint32_t>(data.size());
        // Size as two little-endian 16-bit halves, high half first.
        out.push_back(static_cast<uint8_t>((n >> 16) & 255));
        out.push_back(static_cast<uint8_t>((n >> 24) & 255));
        out.push_back(static_cast<uint8_t>(n & 255));
        out.push_back(static_cast<uint8_t>((n >> 8) & 255));
        out.insert(out.end(), data.begin(), data.end());
    };
    for (const auto& s : p.scripts) member(std::to_string(s.id) + ".qdz", s.file());
    return out;
}

// One 40-byte record per script, in the order of p.scripts.
Bytes plotscrlump(const QsProgram& p)
{
    Bytes out;
    for (const auto& s : p.scripts) {
        Bytes r = namerecord(s.id, s.name);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The record's position stands for the trigger: id 16386 is record 2, at byte 80. Ids without a
// trigger below the highest one stay zero, and with no triggers `last` remains -1 and the lump is
// empty.
Bytes lookuplump(const QsProgram& p)
{
    int last = -1;
    for (const auto& t : p.triggers) last = std::max(last, t.id - 16384);
    Bytes out(static_cast<size_t>(last + 1) * 40, 0);
    for (const auto& t : p.triggers) {
        Bytes r = namerecord(t.script, t.name);
        std::copy(r.begin(), r.end(), out.begin() + static_cast<long>(t.id - 16384) * 40);
    }
    return out;
}

// Indexed by tag number, with 42-byte records: a length word and 20 characters of one word each.
// Tag 5 starts at byte 210. Longer names are cut to 20 characters, and unnamed tags stay zero.
Bytes tagnamelump(const QsProgram& p)
{
    int last = -1;
    for (const auto& [t, n] : p.tags) last = std::max(last, t);
    Bytes out(static_cast<size_t>(last + 1) * 42, 0);
    for (const auto& [t, n] : p.tags) {
        Bytes r;
        std::string s = n.substr(0, 20);
        put16(r, static_cast<int32_t>(s.size()));
        for (char c : s) put16(r, static_cast<uint8_t>(c));
        r.resize(42, 0);
        std::copy(r.begin(), r.end(), out.begin() + static_cast<long>(t) * 42);
    }
    return out;
}

// The script lumps are added even for a program without scripts, while the trigger and tag lumps
// appear only when there is something to put in them.
void addscriptlumps(const QsProgram& p, const std::string& archinym, LumpSet& out)
{
    out.add(archinym + ".qdp", qdplump(p));
    out.add("plotscr.lst", plotscrlump(p));
    if (!p.triggers.empty()) out.add("lookup1.bin", lookuplump(p));
    if (!p.tags.empty()) out.add(archinym + ".tmn", tagnamelump(p));
}
