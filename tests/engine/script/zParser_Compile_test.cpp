/*
 * Compiles small script sources and checks what comes out: symbols, code bytes, progress messages
 * and the values reached when the scripts run. CopyFixtureSet or CompileText supplies the sources;
 * results are then looked up by symbol name or index, or the code stack is compared with bytes
 * assembled by hand. Where a test calls them itself, Parse comes before CreatePCode, which links,
 * reports and writes the compiled file. Messages and the fatal count live outside the parser, and
 * zCParser::enableParsing is shared by all parsers, so the order of steps inside a test matters.
 */
#include "tests/engine/script/compile_support.h"

#include <cmath>
#include <cstring>

using namespace scripttest;

namespace {

struct CompileTest : CompileFixture {};

TEST_F(CompileTest, FixtureSetCompilesAndRunsOnEveryRoad) {
    CopyFixtureSet();
    zCParser p;
    DefineFixtureExternals(p);
    p.SetMessageFunc(&CollectMessage);
    ASSERT_EQ(p.Parse("ALL.SRC"), 0);
    p.AddClassOffset("C_ITEM", 0);
    p.CreatePCode();
    ASSERT_EQ(p.Error(), 0);
    EXPECT_EQ(fatals, 0);
    EXPECT_EQ(p.GetNumFiles(), 5);
    EXPECT_EQ(p.GetFileName(2), "CONTENT\\FUNCS.D");
    EXPECT_EQ(p.GetFileName(4), "LAST.D"); // the list's last line has no line end
    EXPECT_EQ(p.GetSymbol("C_ITEM")->GetOffset(), 84);
    {
        SCOPED_TRACE("after compiling");
        CheckFixtureRuns(p);
    }

    // the compiled file written by the link, loaded by a parser that never saw the sources
    EXPECT_TRUE(std::filesystem::exists(root + "/compiled/ALL.DAT"));
    // With parsing off, Parse("ALL.SRC") takes the compiled ALL.DAT instead of the sources. The
    // switch is static, so it stays off for later parsers until it is set back.
    zCParser::enableParsing = 0;
    zCParser q;
    DefineFixtureExternals(q);
    ASSERT_EQ(q.Parse("ALL.SRC"), 0);
    q.CreatePCode();
    ASSERT_EQ(q.Error(), 0);
    EXPECT_EQ(q.GetSymbolTable().GetNumInList(), p.GetSymbolTable().GetNumInList());
    {
        SCOPED_TRACE("after LoadDat");
        CheckFixtureRuns(q);
    }

    // what SaveDat writes of a fresh compile is exactly that file
    zCParser::enableParsing = 1;
    zCParser r;
    DefineFixtureExternals(r);
    // Keeps the link of r from rewriting ALL.DAT; otherwise the comparison below would set r
    // against its own output instead of the file p wrote.
    r.EnableDatSave(0);
    ASSERT_EQ(r.Parse("ALL.SRC"), 0);
    r.CreatePCode();
    EXPECT_EQ(Saved(r), Read("compiled/ALL.DAT"));
    EXPECT_EQ(fatals, 0);
}

TEST_F(CompileTest, ProgressMessagesAndLinkSummary) {
    CopyFixtureSet();
    zCParser p;
    DefineFixtureExternals(p);
    p.SetMessageFunc(&CollectMessage);
    p.Parse("ALL.SRC");
    p.CreatePCode();
    auto has = [](const std::string& m) {
        return std::find(Messages().begin(), Messages().end(), m) != Messages().end();
    };
    EXPECT_TRUE(has("CLASSES.D : Parse..."));
    EXPECT_TRUE(has("CONTENT\\ITEMS.D : Parse..."));
    EXPECT_TRUE(has("Linking ..."));
    EXPECT_TRUE(has("Symbols   : " + std::to_string(p.GetSymbolTable().GetNumInList())));
    EXPECT_TRUE(has("Code Size : " + std::to_string(p.GetCodeStack().GetDynSize()) + " bytes."));
    EXPECT_TRUE(has("Saving ALL.DAT"));
    // Matches just the start of the line, since the elapsed time follows the bracket.
    EXPECT_TRUE(Logged("U:PAR: Linking ok ("));

    // linked already: skipped, nothing written
    Messages().clear();
    p.CreatePCode();
    EXPECT_TRUE(has("Linking skipped."));
    EXPECT_TRUE(has("Linking ok (0s)."));
    EXPECT_FALSE(has("Saving ALL.DAT"));
}

// The generated code of the common constructs, byte for byte.
TEST_F(CompileTest, GeneratedCode) {
    zCParser p;
    CompileText(
        p,
        "var int X; var int A; var string S; var int ARR[3];\n"
        "func void F(var int I, var string T) { X = A + 1; S = \"T\"; if (X) { A = 2; }; ARR[2] = 1; };\n");
    ASSERT_EQ(FirstError(), "");
    const int x = p.GetIndex("X"), a = p.GetIndex("A"), s = p.GetIndex("S"), arr = p.GetIndex("ARR");
    const int fi = p.GetIndex("F.I"), ft = p.GetIndex("F.T");
    // The literal "T" becomes a symbol of its own, added after the declared ones, so it is the
    // last entry of the table.
    const int lit = p.GetSymbolTable().GetNumInList() - 1;
    // The name is split in two because a hex escape takes in every hex digit that follows;
    // "\xFF10000" would be read as one oversized character.
    EXPECT_EQ(p.GetSymbol(lit)->name, "\xFF"
                                      "10000");
    std::string expect;
    auto op = [&](int o) { expect.push_back(static_cast<char>(o)); };
    auto opi = [&](int o, int v) {
        op(o);
        expect += Int32Bytes(v);
    };
    const int start = p.GetSymbol("F")->GetStackPos();
    EXPECT_EQ(start, 0);
    // the last parameter's store comes first
    opi(65, ft);
    op(70);
    opi(65, fi);
    op(9);
    // Operands are pushed right to left: A + 1 becomes 1, A, add, followed by X and the
    // assignment.
    opi(64, 1);
    opi(65, a);
    op(0);
    opi(65, x);
    op(9);
    opi(65, lit);
    opi(65, s);
    op(70);
    opi(65, x);
    // The jump's target is known once the body has been emitted, so 0 goes in first and is patched
    // below. Here the jump stands at 45, its body fills 50 to 60, and bytes 46 to 49 receive 61.
    const int jumpAt = static_cast<int>(expect.size());
    opi(76, 0);
    opi(64, 2);
    opi(65, a);
    op(9);
    const int after = static_cast<int>(expect.size());
    std::memcpy(&expect[static_cast<std::size_t>(jumpAt + 1)], Int32Bytes(after).data(), 4);
    opi(64, 1);
    // An element access carries the symbol index in four bytes and the element number in one more,
    // so ARR[2] takes six bytes.
    opi(245, arr);
    op(2);
    op(9);
    op(60);
    const auto* code = reinterpret_cast<const char*>(p.GetCodeStack().GetCode());
    EXPECT_EQ(std::string(code, static_cast<std::size_t>(p.GetCodeStack().GetDynSize())), expect);
}

TEST_F(CompileTest, InstancesOfPrototypesAndMembersOfOtherInstances) {
    zCParser p;
    CompileText(p, "class CL { var int A; };\n"
                   "prototype P (CL) { A = 5; };\n"
                   "instance OTHER (CL);\n"
                   "instance I (P) { A = 1; OTHER.A = 2; };\n"
                   "func void G() { OTHER.A = 3; };\n");
    ASSERT_EQ(FirstError(), "");
    const int i = p.GetIndex("I"), other = p.GetIndex("OTHER"), pa = p.GetIndex("CL.A");
    const auto* code = p.GetCodeStack().GetCode();
    // I starts with the 5-byte call of its prototype; OTHER.A inside I's body needs no switch
    const int at = p.GetSymbol(i)->GetStackPos();
    // Call 5 bytes, two assignments of 5 + 5 + 1 = 11 each, return 1: 28 bytes in all.
    std::string got(reinterpret_cast<const char*>(code) + at, 5 + 11 + 11 + 1);
    std::string expect;
    expect.push_back(61);
    expect += Int32Bytes(p.GetSymbol("P")->GetStackPos());
    // Both assignments push the same target, the class's member symbol CL.A, and differ just in
    // the value.
    for (int v : {1, 2}) {
        expect.push_back(64);
        expect += Int32Bytes(v);
        expect.push_back(65);
        expect += Int32Bytes(pa);
        expect.push_back(9);
    }
    expect.push_back(60);
    EXPECT_EQ(got, expect);
    // in a function the instance is switched first
    const int g = p.GetSymbol("G")->GetStackPos();
    std::string expectG;
    expectG.push_back(64);
    expectG += Int32Bytes(3);
    // The switch, 80 with the instance's index, stands after the value and right before the member
    // it applies to.
    expectG.push_back(80);
    expectG += Int32Bytes(other);
    expectG.push_back(65);
    expectG += Int32Bytes(pa);
    expectG.push_back(9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code) + g, expectG.size()), expectG);
    // The const flag marks an instance that has a body of its own; OTHER is declared without one.
    EXPECT_TRUE(p.GetSymbol(i)->HasFlag(zPAR_FLAG_CONST));
    EXPECT_FALSE(p.GetSymbol(other)->HasFlag(zPAR_FLAG_CONST));
}

TEST_F(CompileTest, SymbolsOfDeclarations) {
    zCParser p;
    CompileText(p, "const int A[3] = {1, 2, 1+2};\nconst int B = A;\n"
                   "func int F(var int X, var string S) { return X; };\n"
                   "class CL { var int M; var string T[2]; var float W[3]; };\n"
                   "const func G = F;\n"
                   "instance I1, I2 (CL) { var int L; };\n");
    ASSERT_EQ(FirstError(), "");
    // Initialising a single value from an array takes element 0, here 1.
    EXPECT_EQ(p.GetInt(p.GetIndex("B"), 0), 1);
    zCPar_Symbol* f = p.GetSymbol("F");
    EXPECT_EQ(f->GetEle(), 2);
    EXPECT_TRUE(f->HasFlag(zPAR_FLAG_CONST | zPAR_FLAG_RETURN));
    // For a function the offset field holds the return type, and the element count holds the
    // number of parameters.
    EXPECT_EQ(f->GetOffset(), zPAR_TYPE_INT);
    EXPECT_EQ(p.GetIndex("F.X"), p.GetIndex("F") + 1);
    EXPECT_EQ(p.GetIndex("F.S"), p.GetIndex("F") + 2);
    zCPar_Symbol* cl = p.GetSymbol("CL");
    EXPECT_EQ(cl->GetEle(), 3);
    // A has 4 bytes, two strings of 20 make 40, three floats make 12: 56 in total, with W starting
    // at 4 + 40 = 44.
    EXPECT_EQ(cl->GetOffset(), 4 + 40 + 12);
    EXPECT_EQ(p.GetSymbol("CL.W")->GetOffset(), 44);
    EXPECT_TRUE(p.GetSymbol("CL.T")->HasFlag(zPAR_FLAG_CLASSVAR));
    zCPar_Symbol* g = p.GetSymbol("G");
    // A func constant is stored as an int whose value is the symbol index of the function it
    // names.
    EXPECT_EQ(g->GetType(), zPAR_TYPE_INT);
    EXPECT_EQ(p.GetInt(p.GetIndex("G"), 0), p.GetIndex("F"));
    // a local of a shared body is named after the last instance
    EXPECT_NE(p.GetSymbol("I2.L"), nullptr);
    EXPECT_EQ(p.GetSymbol("I1.L"), nullptr);
    EXPECT_TRUE(p.GetSymbol("I2")->HasFlag(zPAR_FLAG_CONST));
    EXPECT_FALSE(p.GetSymbol("I1")->HasFlag(zPAR_FLAG_CONST));
    // source positions: first line, line count, line start, length to the end of its line
    int l1, l2, p1, p2;
    f->GetLineData(l1, l2, p1, p2);
    EXPECT_EQ(l1, 3);
    EXPECT_EQ(l2, 1);
    const std::string text = Read("scripts/T.D");
    // p1 and p2 count bytes of the source file, line end included, so they cut F's whole line out
    // of the text.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(p1), static_cast<std::size_t>(p2)),
              "func int F(var int X, var string S) { return X; };\n");
    EXPECT_EQ(f->GetFileNr(), 0);
}

TEST_F(CompileTest, ConstantFolding) {
    struct Case {
        const char* expr;
        int value;
    };
    // The less obvious results: division truncates toward zero, the right shift keeps the sign, a
    // shift count wraps at 32 (33 acts as 1), and addition overflows to the smallest int. That
    // value is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"7 / 2", 3},           {"-7 / 2", -3},
        {"-7 % 2", -1},   {"-8 >> 1", -4},    {"1 << 33", 2},         {"!0 == 1", 1},
        {"2 + !0", 3},    {"~0", -1},         {"3 > 2 && 2 >= 2", 1}, {"0 || 0", 0},
        {"5 != 5", 0},    {"6 & 3 | 8", 10},  {"1 - 2 - 3", -4},      {"2147483647 + 1", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // A new parser for each case, since all of them declare R; the shared messages are cleared
        // so that an earlier case cannot show up in this one.
        zCParser p;
        Messages().clear();
        CompileText(p, std::string("const int R = ") + c.expr + ";");
        EXPECT_EQ(FirstError(), "") << c.expr;
        EXPECT_EQ(p.GetInt(p.GetIndex("R"), 0), c.value) << c.expr;
    }
    // an assignment inside a folded initialiser changes the variable at compile time
    zCParser p;
    CompileText(p, "var int B; const int C = B = 3;");
    EXPECT_EQ(p.GetInt(p.GetIndex("B"), 0), 3);
}

} // namespace
