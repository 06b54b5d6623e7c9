#pragma once
// Helpers for the script runtime tests: a log fixture that catches fatal errors, an
// assembler that builds symbols and byte code in a parser the way the compiler does, and a
// raw writer of compiled files that knows nothing of the runtime's own writer.

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace scripttest {

// Collects every log line and counts fatal errors instead of ending the process.
struct LogFixture : ::testing::Test {
    std::vector<std::string> lines;
    int fatals = 0;

    void SetUp() override {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        zerr.SetExitHandler([this] { ++fatals; });
        zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler([] { std::exit(1); });
        zerr.SetFilterLevel(-1);
        zCPar_Symbol::SetUseInstance(nullptr);
    }
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
    bool Logged(const std::string& part) const { return Count(part) > 0; }
};

// Builds symbols and code in a parser, as the compiler would.
class Asm {
public:
    explicit Asm(zCParser& p) : par(p), tab(p.GetSymbolTable()), code(p.GetCodeStack()) {}

    int Sym(const std::string& name, int type, int ele = 1, int flags = 0, int parent = -1) {
        auto* s = new zCPar_Symbol(zSTRING(name), type, ele, flags);
        s->SetParent(tab.GetSymbol(parent));
        EXPECT_EQ(tab.Insert(s), 1) << name;
        return tab.GetIndex(zSTRING(name));
    }
    zCPar_Symbol* S(int index) { return tab.GetSymbol(index); }

    // A script function starting at the current code position, with its parameter symbols.
    int Func(const std::string& name, int resultType, std::initializer_list<int> params = {}) {
        int flags = zPAR_FLAG_CONST | (resultType ? zPAR_FLAG_RETURN : 0);
        int f = Sym(name, zPAR_TYPE_FUNC, static_cast<int>(params.size()), flags);
        S(f)->SetOffset(resultType);
        S(f)->SetStackPos(Here());
        int k = 0;
        for (int t : params)
            Sym(name + ".P" + std::to_string(k++), t, 1);
        return f;
    }
    // The usual prologue: stores the arguments, last parameter first.
    Asm& Prologue(int func) {
        int n = S(func)->GetEle();
        for (int k = n - 1; k >= 0; --k) {
            int p = func + 1 + k;
            int t = S(p)->GetType();
            Op(zPAR_TOK_PUSHVAR, p);
            Op(t == zPAR_TYPE_STRING  ? zPAR_TOK_ASSIGNSTR
               : t == zPAR_TYPE_FLOAT ? zPAR_TOK_ASSIGNFLOAT
                                      : zPAR_OP_IS);
        }
        return *this;
    }

    Asm& Op(int op) {
        code.PushByte(static_cast<unsigned char>(op));
        return *this;
    }
    Asm& Op(int op, int operand) {
        code.PushByte(static_cast<unsigned char>(op));
        code.PushInt(operand);
        return *this;
    }
    Asm& Elem(int sym, int element) {
        Op(zPAR_TOK_PUSH_ARRAYVAR, sym);
        code.PushByte(static_cast<unsigned char>(element));
        return *this;
    }
    Asm& Float(float f) {
        std::int32_t bits;
        std::memcpy(&bits, &f, 4);
        return Op(zPAR_TOK_PUSHINT, bits);
    }
    int Here() const { return code.GetDynSize(); }
    void Patch(int operandPos, int value) { code.Set(operandPos, value); }

    zCParser& par;
    zCPar_SymbolTable& tab;
    zCPar_Stack& code;
};

inline int IntResult(void* r) {
    return *static_cast<int*>(r);
}
inline float FloatResult(void* r) {
    return *static_cast<float*>(r);
}

// ---- raw compiled files -------------------------------------------------------------------

inline void Put32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

inline std::uint32_t TypeWord(int type, int ele, int flags, bool space = true) {
    return static_cast<std::uint32_t>(ele) | static_cast<std::uint32_t>(type) << 12 |
           static_cast<std::uint32_t>(flags) << 16 | (space ? 1u << 22 : 0u);
}

struct RawSym {
    std::string name;
    std::int32_t offset = 0;
    std::uint32_t typeWord = 0;
    std::string content; // raw content bytes
    std::int32_t parent = -1;
    std::uint32_t words[5] = {0, 0, 0, 0, 0}; // file, line, line count, position, length
};

// Version byte, count, name index, records with parent indices, code size and code.
inline std::string RawDat(const std::vector<RawSym>& syms, const std::vector<std::int32_t>& nameIndex,
                          const std::string& code, int version = 50) {
    std::string out;
    out.push_back(static_cast<char>(version));
    Put32(out, static_cast<std::uint32_t>(syms.size()));
    for (std::int32_t i : nameIndex)
        Put32(out, static_cast<std::uint32_t>(i));
    for (const RawSym& s : syms) {
        Put32(out, s.name.empty() ? 0 : 1);
        if (!s.name.empty()) out += s.name + "\n";
        Put32(out, static_cast<std::uint32_t>(s.offset));
        Put32(out, s.typeWord);
        for (std::uint32_t w : s.words)
            Put32(out, w);
        out += s.content;
        Put32(out, static_cast<std::uint32_t>(s.parent));
    }
    Put32(out, static_cast<std::uint32_t>(code.size()));
    out += code;
    return out;
}

// The name index of a list of symbols (byte order of the names).
inline std::vector<std::int32_t> SortedIndex(const std::vector<RawSym>& syms) {
    std::vector<std::int32_t> idx(syms.size());
    for (std::size_t i = 0; i < syms.size(); ++i)
        idx[i] = static_cast<std::int32_t>(i);
    std::stable_sort(idx.begin(), idx.end(), [&](std::int32_t a, std::int32_t b) {
        return std::string_view(syms[static_cast<std::size_t>(a)].name) <
               std::string_view(syms[static_cast<std::size_t>(b)].name);
    });
    return idx;
}

inline std::string Int32Bytes(std::int32_t v) {
    std::string s;
    Put32(s, static_cast<std::uint32_t>(v));
    return s;
}

inline int Load(zCParser& p, const std::string& bytes) {
    return p.LoadDatFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

inline std::string Saved(const zCParser& p) {
    zCParByteWriter out;
    p.SaveDatToMemory(out);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

} // namespace scripttest
