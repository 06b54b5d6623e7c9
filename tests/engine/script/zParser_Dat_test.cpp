/*
 * Exercises the compiled script file: loading it, writing it back, and refusing damaged or foreign
 * input. Input comes from the checked-in sample, from tables built with Asm and written by Saved,
 * or from raw records that RawDat turns into bytes. A load has to check the whole file before
 * replacing anything, so many tests first load a good table and then confirm it is still there
 * after a refusal. Native functions and variables are registered before the load, which binds them
 * by name. The fixture's log lines and fatal count show which check answered.
 */
#include "engine/base/zDisk.h"
#include "tests/engine/script/script_support.h"

#include <filesystem>
#include <set>

using namespace scripttest;

namespace {

std::string SamplePath() {
    return testsupport::Source("tests/engine/script/data/sample.dat");
}

// Receives the argument of the last PrintI call. It is global and keeps its value from one test to
// the next, so a test reads it right after running a script that sets it.
int g_printed = -1;
int PrintI() {
    // The argument is fetched from the parser that GetParser returns, because a built-in is called
    // without parameters of its own.
    zCParser::GetParser()->GetParameter(g_printed);
    return 0;
}

#pragma pack(push, 4)
// Native twin of the script class C_ITEM, filled directly by script code, so its layout has to
// match the class byte for byte. The packing of 4 keeps text at offset 4 even where a string would
// ask for a wider alignment.
struct TItemScript {
    int value;
    zSTRING text[2];
    float weight[3];
};
#pragma pack(pop)
// text starts after the 4-byte int, and weight after two strings of 20 bytes: 4 + 40 = 44, the
// same offset the loaded C_ITEM.WEIGHT symbol must carry.
zPAR_BLOCK_OFFSET(TItemScript, value, 0) zPAR_BLOCK_OFFSET(TItemScript, text, 4)
    zPAR_BLOCK_OFFSET(TItemScript, weight, 44)

        struct DatTest : LogFixture {
    zCParser p;
    std::string sample;
    void SetUp() override {
        LogFixture::SetUp();
        sample = testsupport::ReadFileBytes(SamplePath());
        // Pins the sample's size. A fatal failure here keeps the test body from running, so no
        // test works on an empty or changed file.
        ASSERT_EQ(sample.size(), 991u);
    }
};

// The checked-in compiled file: every kind of record, read and written back byte for byte.
TEST_F(DatTest, SampleFileLoadsRunsAndSavesBackByteForByte) {
    // Registered before the load, since that is when the PRINTI record of the file gets its native
    // function back.
    p.DefineExternal("PrintI", &PrintI, zPAR_TYPE_VOID, zPAR_TYPE_INT, 0);
    zFILE::SetRootDirectory(zSTRING(testsupport::Source("tests/engine/script/data").c_str()));
    ASSERT_EQ(p.LoadDat("sample.dat"), 0);
    EXPECT_TRUE(Logged("U:PAR: Loading sample.dat"));

    zCPar_SymbolTable& t = p.GetSymbolTable();
    ASSERT_EQ(t.GetNumInList(), 17);
    const char* names[] = {"\xFF"
                           "INSTANCE_HELP",
                           "C_ITEM",
                           "C_ITEM.VALUE",
                           "C_ITEM.TEXT",
                           "C_ITEM.WEIGHT",
                           "MAXHP",
                           "TABLE",
                           "NAMES",
                           "SPEED",
                           "IT_PROTO",
                           "IT_SWORD",
                           "ADD",
                           "ADD.A",
                           "ADD.B",
                           "PRINTI",
                           "PRINTI.PAR0",
                           "\xFF"
                           "10000"};
    int i = 0;
    // Walks the list in table order and looks each name up again, so list, numbering and name
    // index have to agree.
    for (zCPar_Symbol* s = t.GetFirstSymbol(); s; s = s->GetNext(), ++i) {
        EXPECT_EQ(s->name, names[i]);
        EXPECT_EQ(t.GetIndex(s->name), i);
    }
    EXPECT_EQ(i, 17);
    zCPar_Symbol* cls = p.GetSymbol("C_ITEM");
    // The class size, 4 + 2 * 20 + 3 * 4 = 56; sizeof(TItemScript) is checked against it further
    // down.
    EXPECT_EQ(cls->GetOffset(), 56);
    EXPECT_EQ(cls->GetEle(), 3);
    EXPECT_EQ(p.GetSymbol("C_ITEM.WEIGHT")->GetOffset(), 44);
    EXPECT_EQ(p.GetSymbol("C_ITEM.WEIGHT")->GetParent(), cls);
    EXPECT_EQ(p.GetSymbol("IT_SWORD")->GetParent(), p.GetSymbol("IT_PROTO"));
    EXPECT_EQ(p.GetInt(p.GetIndex("TABLE"), 2), 3);
    EXPECT_EQ(p.GetText(p.GetIndex("NAMES"), 1), "BC");
    float speed = 0;
    p.GetSymbol("SPEED")->GetValue(speed);
    EXPECT_EQ(speed, 0.5f);
    EXPECT_EQ(p.GetSymbol("PRINTI.PAR0")->GetEle(), 0);
    EXPECT_EQ(p.GetSymbol("ADD")->GetFlags(), zPAR_FLAG_CONST | zPAR_FLAG_RETURN);
    EXPECT_EQ(p.GetSymbol("PRINTI")->GetNativeFunc(), &PrintI); // re-bound by name
    // Compares the packed word as a whole, so bits that no getter above looks at, such as bit 22,
    // have to survive the load too.
    EXPECT_EQ(p.GetSymbol("MAXHP")->GetTypeWord(), (1u | 2u << 12 | 1u << 16 | 1u << 22));

    // written back before anything ran (running changes the values of variables)
    EXPECT_EQ(Saved(p), sample);

    EXPECT_EQ(IntResult(p.CallFunc(p.GetIndex("ADD"), 2, 3)), 5);
    TItemScript item{};
    // Runs the script code of IT_SWORD on the native struct. The 105 seen by PrintI below shows
    // that the script also reached the built-in during that run.
    ASSERT_EQ(p.CreateInstance("IT_SWORD", &item, "C_ITEM"), 1);
    EXPECT_EQ(item.value, 105);
    EXPECT_EQ(item.text[1], "sword");
    EXPECT_EQ(item.weight[2], 2.5f);
    EXPECT_EQ(g_printed, 105);
    EXPECT_EQ(p.CheckClassSize("C_ITEM", static_cast<int>(sizeof(TItemScript))), 1);
    EXPECT_EQ(fatals, 0);
}

TEST_F(DatTest, WrittenFilesLoadBackToTheSameTable) {
    Asm a(p);
    // The type list gives the return type, then the parameters, and ends at 0. This adds a
    // function symbol and its parameter symbols, with names in capitals: NATIVE, NATIVE.PAR0 and
    // NATIVE.PAR1.
    p.DefineExternal(
        "Native", [] { return 0; }, zPAR_TYPE_FLOAT, zPAR_TYPE_STRING, zPAR_TYPE_INT, 0);
    // The count of 3 has to equal the number of member symbols that follow with cl as their
    // parent.
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 3);
    a.Sym("CL.A", zPAR_TYPE_INT, 2, zPAR_FLAG_CLASSVAR, cl);
    a.Sym("CL.ONDONE", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CLASSVAR, cl); // a member naming a function
    a.Sym("CL.S", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, cl);
    int s = a.Sym("STRS", zPAR_TYPE_STRING, 3, zPAR_FLAG_CONST);
    a.S(s)->SetValue(zSTRING("one"), 0);
    a.S(s)->SetValue(zSTRING("cut\nhere"), 1); // a stored string ends at its first line feed
    a.S(s)->SetValue(zSTRING("cr\r"), 2);
    int f = a.Sym("F", zPAR_TYPE_FLOAT, 4);
    a.S(f)->SetValue(-0.125f, 3);
    int inst = a.Sym("I", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
    int bound = 0;
    a.S(inst)->SetInstanceAdr(&bound); // addresses are never written
    a.S(inst)->SetLineData(120, 4, 3000, 77);
    a.S(inst)->SetFileNr(3);
    a.S(inst)->SetStackPos(a.Here());
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET);
    // Moves the members behind a 288-byte native part. S then lies at 288 + 8 for two ints + 4 for
    // the func = 300, which is checked after loading.
    p.AddClassOffset("CL", 288);
    std::string first = Saved(p);

    zCParser q;
    ASSERT_EQ(Load(q, first), 0);
    // Byte equality holds although p still has the uncut strings: the file already contains "cut"
    // and "cr", and q writes exactly those again.
    EXPECT_EQ(Saved(q), first);
    ASSERT_EQ(q.GetSymbolTable().GetNumInList(), p.GetSymbolTable().GetNumInList());
    for (int i = 0; i < p.GetSymbolTable().GetNumInList(); ++i) {
        zCPar_Symbol* x = p.GetSymbol(i);
        zCPar_Symbol* y = q.GetSymbol(i);
        EXPECT_EQ(x->name, y->name);
        EXPECT_EQ(x->GetTypeWord(), y->GetTypeWord()) << x->name.ToChar();
        EXPECT_EQ(q.GetIndex(x->name), i);
        EXPECT_EQ(x->GetParent() ? x->GetParent()->name : zSTRING(),
                  y->GetParent() ? y->GetParent()->name : zSTRING());
        if (x->GetType() != zPAR_TYPE_INSTANCE) {
            EXPECT_EQ(x->GetOffset(), y->GetOffset());
        }
    }
    EXPECT_EQ(q.GetSymbol("CL.S")->GetOffset(), 300);
    EXPECT_EQ(q.GetText(s, 1), "cut");
    EXPECT_EQ(q.GetText(s, 2), "cr");
    float v = 0;
    q.GetSymbol(f)->GetValue(v, 3);
    EXPECT_EQ(v, -0.125f);
    EXPECT_EQ(q.GetSymbol(inst)->GetInstanceAdr(), nullptr);
    int l1, l2, p1, p2;
    q.GetSymbol(inst)->GetLineData(l1, l2, p1, p2);
    EXPECT_EQ((std::vector<int>{l1, l2, p1, p2, q.GetSymbol(inst)->GetFileNr()}),
              (std::vector<int>{120, 4, 3000, 77, 3}));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(q.GetCodeStack().GetCode()), q.GetCodeStack().GetDynSize()),
        std::string(reinterpret_cast<const char*>(p.GetCodeStack().GetCode()),
                    p.GetCodeStack().GetDynSize()));
    // A loaded stack is exactly as large as its code, unlike the 64000 bytes a new parser sets
    // aside.
    EXPECT_EQ(q.GetCodeStack().GetStatSize(), q.GetCodeStack().GetDynSize());
    // the built-in was not registered with q: its native part is gone, its declaration kept
    EXPECT_EQ(q.GetSymbol("NATIVE")->GetNativeFunc(), nullptr);
    EXPECT_EQ(q.GetSymbol("NATIVE.PAR1")->GetType(), zPAR_TYPE_INT);
}

TEST_F(DatTest, AnotherVersionIsRefusedAndTheTablesStay) {
    p.DefineExternal(
        "Kept", [] { return 0; }, zPAR_TYPE_VOID, 0);
    std::string old = sample;
    // The first byte of the file is the version. The parser's own is 50, so 49 stands for the one
    // before it.
    old[0] = 49;
    EXPECT_EQ(Load(p, old), -1);
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(
        Logged("Fatal: 0 U:PAR: Dat-File is not compatible. Please use the \"SRC\"-File. ( line 0 )"));
    EXPECT_NE(p.GetSymbol("KEPT"), nullptr);
    // The built-in instance symbol that a new table starts with, plus KEPT.
    EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 2);

    // a missing file is reported as missing; one that is there but cannot be read counts as
    // another version
    p.SetStopOnError(0);
    std::string dir = testsupport::ScratchDir("unreadable");
    // A directory under the file's name exists but cannot be read as a file, which separates this
    // case from the missing one.
    std::filesystem::create_directories(dir + "/UNREADABLE.DAT");
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    EXPECT_EQ(p.LoadDat("no-such-file.dat"), -1);
    EXPECT_TRUE(Logged("U:PAR: Dat-File no-such-file.dat not found. ( line 0 )"));
    // Still 1 from the first load: the missing file got its own message and did not add to this
    // count.
    EXPECT_EQ(Count("Dat-File is not compatible"), 1);
    EXPECT_EQ(p.LoadDat("UNREADABLE.DAT"), -1);
    EXPECT_EQ(Count("Dat-File is not compatible"), 2);
    EXPECT_NE(p.GetSymbol("KEPT"), nullptr);
}

TEST_F(DatTest, TruncatedOrExtendedFilesAreRefused) {
    p.SetStopOnError(0);
    ASSERT_EQ(Load(p, sample), 0);
    int before = p.GetSymbolTable().GetNumInList();
    // Cuts the file at each length from 0 to 990 bytes. The table is compared after every attempt,
    // so a load that replaced symbols before reaching the cut would be noticed.
    for (std::size_t cut = 0; cut < sample.size(); ++cut) {
        ASSERT_EQ(Load(p, sample.substr(0, cut)), -1) << cut;
        ASSERT_EQ(p.GetSymbolTable().GetNumInList(), before) << cut;
    }
    // One byte too many is refused as well: the file has to end where its code ends.
    EXPECT_EQ(Load(p, sample + '\0'), -1);
    EXPECT_EQ(IntResult(p.CallFunc(p.GetIndex("ADD"), 20, 3)), 23); // still the loaded scripts
}

// The sample's records, for variants that break one rule each.
std::vector<RawSym> SmallTable() {
    // A record gives name, offset, type word, content and, where present, the parent's index.
    // Class members carry no content of their own.
    std::vector<RawSym> s(4);
    s[0] = {"\xFF"
            "INSTANCE_HELP",
            0, TypeWord(zPAR_TYPE_INSTANCE, 1, 0), Int32Bytes(0)};
    // An 8-byte class with two members, ints at 0 and 4. The trailing 1 in the member records is
    // this symbol's index, so the order of the records matters.
    s[1] = {"CL", 8, TypeWord(zPAR_TYPE_CLASS, 2, 0), Int32Bytes(0)};
    s[2] = {"CL.A", 0, TypeWord(zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR), "", 1};
    s[3] = {"CL.B", 4, TypeWord(zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR), "", 1};
    return s;
}

TEST_F(DatTest, MalformedTablesAreRefused) {
    p.SetStopOnError(0);
    auto good = SmallTable();
    // The unbroken table has to load first. It proves that the single change in each case below is
    // what gets refused, and it leaves the four symbols that must still be there afterwards.
    ASSERT_EQ(Load(p, RawDat(good, SortedIndex(good), "\x3c")), 0);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // The index lists symbol numbers in name order, so a valid one holds each of 0 to 3 once.
    auto idx = SortedIndex(good);
    {
        auto bad = idx;
        // One symbol is listed twice, which leaves another that no name lookup could find.
        bad[1] = bad[0];
        cases.push_back({"name index repeats", RawDat(good, bad, "")});
    }
    {
        auto bad = idx;
        // 4 is the first number past the table's last symbol, 3.
        bad[2] = 4;
        cases.push_back({"name index outside", RawDat(good, bad, "")});
    }
    {
        auto bad = idx;
        std::swap(bad[0], bad[1]);
        cases.push_back({"name index unsorted", RawDat(good, bad, "")});
    }
    {
        auto s = good;
        s[3].typeWord = TypeWord(9, 1, zPAR_FLAG_CLASSVAR);
        cases.push_back({"type code", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        s[3].offset = 8; // past the class's 8 bytes
        cases.push_back({"member outside its class", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        s[3].offset = 2;
        cases.push_back({"member not aligned", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        // B starts at 4 and a string takes 20 bytes, so it would end at 24 in a class of 8.
        s[3].typeWord = TypeWord(zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR);
        cases.push_back({"string member too large", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        s[2].parent = -1;
        cases.push_back({"member without class", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        s[3].offset = 0;
        cases.push_back({"members overlap", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        // The two ints still fill the class without overlapping; what is wrong is that A, declared
        // first, lies behind B.
        s[2].offset = 4;
        s[3].offset = 0;
        cases.push_back({"members out of declaration order", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        s[1].offset = 24; // room for both, yet the int lies inside the string
        s[2].typeWord = TypeWord(zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR);
        cases.push_back({"int over a string", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        // The members end at 8, so 4 bytes of the class would belong to none of them.
        s[1].offset = 12;
        cases.push_back({"class larger than its members", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        // Count 1 and size 4 fit A alone, yet B still names the class as its parent.
        s[1].typeWord = TypeWord(zPAR_TYPE_CLASS, 1, 0);
        s[1].offset = 4;
        cases.push_back({"member not counted by its class", RawDat(s, idx, "")});
    }
    {
        auto s = good;
        // F claims three parameters, but the table ends right after it. The name index is sorted
        // again here because there is a fifth symbol.
        s.push_back({"F", 0, TypeWord(zPAR_TYPE_FUNC, 3, zPAR_FLAG_CONST), Int32Bytes(0)});
        cases.push_back({"parameters missing", RawDat(s, SortedIndex(s), "\x3c")});
    }
    {
        auto s = good;
        // The record after F, where its parameter should be, is a member of CL instead.
        s.push_back({"F", 0, TypeWord(zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST), Int32Bytes(0)});
        s.push_back({"G", 0, TypeWord(zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR), "", 1});
        cases.push_back({"parameter is a member", RawDat(s, SortedIndex(s), "\x3c")});
    }
    {
        auto s = good;
        // Parent 2 is CL.A, an int member; a prototype needs a class there.
        s.push_back({"P", 0, TypeWord(zPAR_TYPE_PROTOTYPE, 0, zPAR_FLAG_CONST), Int32Bytes(0), 2});
        cases.push_back({"prototype of a member", RawDat(s, SortedIndex(s), "\x3c")});
    }
    {
        std::string b = RawDat(good, idx, "");
        // The symbol count follows the version byte, in bytes 1 to 4 with the lowest first; all of
        // them 0xFF read as -1.
        b[1] = '\xFF'; // count -1
        b[2] = b[3] = b[4] = '\xFF';
        cases.push_back({"negative count", b});
    }
    {
        std::string b = RawDat(good, idx, "");
        // The highest byte of the count turns 4 into 0x10000004, more than 268 million symbols in
        // a tiny file.
        b[4] = 0x10; // count far beyond the file
        cases.push_back({"huge count", b});
    }
    {
        std::string b = RawDat(good, idx, "\x3c\x3c");
        // The code comes last, with its 4-byte size just before it. With two code bytes, the
        // lowest size byte is the sixth from the end.
        b[b.size() - 6] = 9; // code size 9, two bytes follow
        cases.push_back({"code size", b});
    }
    for (const Case& c : cases) {
        // The log is emptied so that the message looked for below can come from this case alone.
        lines.clear();
        EXPECT_EQ(Load(p, c.bytes), -1) << c.what;
        EXPECT_TRUE(Logged("Dat-File is not compatible")) << c.what;
        EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 4) << c.what;
    }
}

// Code that could run for ever (or start inside an operand) never gets loaded.
TEST_F(DatTest, CodeThatDoesNotMoveForwardIsRefused) {
    p.SetStopOnError(0);
    auto good = SmallTable();
    const auto idx = SortedIndex(good);
    ASSERT_EQ(Load(p, RawDat(good, idx, "\x3c")), 0);
    // One opcode byte and a 4-byte operand: five bytes, the unit behind the positions used below.
    auto op = [](int code, std::int32_t operand) {
        return std::string(1, static_cast<char>(code)) + Int32Bytes(operand);
    };
    const std::string ret = "\x3c";
    // push 75 0 0 0 as an operand: an instruction hidden inside another
    const std::string hidden = op(zPAR_TOK_PUSHINT, zPAR_TOK_JUMP);
    struct Case {
        const char* what;
        std::string code;
    };
    // Positions count from 0. The second case pushes at 0 to 4, so its jump at 5 targets itself. A
    // jump or call at 0 puts the hidden jump's bytes at 6, inside the push that starts at 5. With
    // a plain return behind the jump the code is 6 bytes long, and 6 is already past its end. The
    // last case cuts an operand after one byte and needs an explicit length, as a zero byte would
    // end the literal.
    const Case cases[] = {
        {"jump to itself", op(zPAR_TOK_JUMP, 0) + ret},
        {"jump when false to itself", op(zPAR_TOK_PUSHINT, 0) + op(zPAR_TOK_JUMPF, 5) + ret},
        {"jump back", ret + op(zPAR_TOK_JUMP, 0)},
        {"jump into an operand", op(zPAR_TOK_JUMP, 6) + hidden + ret},
        {"jump past the code", op(zPAR_TOK_JUMP, 6) + ret},
        {"call into an operand", op(zPAR_TOK_CALL, 6) + hidden + ret},
        {"code ends inside an operand", ret + std::string("\x4b\x00", 2)},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(Load(p, RawDat(good, idx, c.code)), -1) << c.what;
        EXPECT_TRUE(Logged("Dat-File is not compatible")) << c.what;
    }

    // a byte no opcode is defined for, the machine's fused forms (0x80 on) among them, is never
    // loaded: the machine's table would take a fused form's operands unchecked
    const std::set<int> defined = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 60, 61,
                                   62, 64, 65, 67, 70, 71, 72, 73, 74, 75, 76, 80, 245};
    for (int byte = 0; byte < 256; ++byte) {
        if (defined.count(byte)) continue;
        lines.clear();
        // A full operand and a return follow the byte, so the refusal cannot be put down to code
        // that merely ends too early.
        EXPECT_EQ(Load(p, RawDat(good, idx, std::string(1, static_cast<char>(byte)) + Int32Bytes(0) + ret)),
                  -1)
            << byte;
        EXPECT_TRUE(Logged("is no opcode")) << byte;
    }

    // an entry point inside an instruction, whatever the flags of the symbol the engine starts
    const struct {
        const char* name;
        int type;
        int flags;
    } entries[] = {
        {"F", zPAR_TYPE_FUNC, zPAR_FLAG_CONST},
        {"I", zPAR_TYPE_INSTANCE, zPAR_FLAG_CONST},
        {"I", zPAR_TYPE_INSTANCE, 0}, // declared without a body
        {"P", zPAR_TYPE_PROTOTYPE, 0},
    };
    for (const auto& e : entries) {
        auto s = good;
        // Content 1 is the entry point, the first operand byte of the push at 0. Instances and
        // prototypes get CL, index 1, as parent; a function has none.
        s.push_back(
            {e.name, 0, TypeWord(e.type, 0, e.flags), Int32Bytes(1), e.type == zPAR_TYPE_FUNC ? -1 : 1});
        lines.clear();
        EXPECT_EQ(Load(p, RawDat(s, SortedIndex(s), hidden + ret)), -1) << e.name << " " << e.flags;
        EXPECT_TRUE(Logged(std::string(e.name) + " starts inside an instruction"))
            << e.name << " " << e.flags;
    }
    auto s = good;
    s.push_back({"F", 0, TypeWord(zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST), Int32Bytes(1)});

    // forward jumps and calls back to a function are what compiled code is made of
    s.back().content = Int32Bytes(0);
    s.push_back({"G", 0, TypeWord(zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST), Int32Bytes(1)});
    // F is the return at 0. G starts at 1: a call back to 0, then at 6 a jump to 11, the return
    // right behind it. Calls may go backwards, jumps may not.
    const std::string code = ret + op(zPAR_TOK_CALL, 0) + op(zPAR_TOK_JUMP, 11) + ret;
    ASSERT_EQ(Load(p, RawDat(s, SortedIndex(s), code)), 0);
    p.CallFunc(p.GetIndex("G"));
    EXPECT_EQ(fatals, 0);
}

// A finding of the fuzz target that runs loaded files: its code writes a code position into
// a function that is then called. Every function runs or is refused; nothing runs inside an
// instruction.
TEST_F(DatTest, ALoadedFileThatMovesAnEntryPointRunsSafely) {
    p.SetStopOnError(0);
    // The load itself succeeds, because the entry points stored in the file are valid. The bad one
    // appears while the code runs, so it takes a check at the time of the call to stop it.
    ASSERT_EQ(Load(p, testsupport::ReadFileBytes(
                          testsupport::Source("tests/engine/script/data/entry_overwritten.dat"))),
              0);
    for (int i = 0; i < p.GetSymbolTable().GetNumInList(); ++i) {
        zCPar_Symbol* sym = p.GetSymbolTable().GetSymbol(i);
        // Runs the functions in table order on one parser, so what one of them overwrites is seen
        // by those after it. Built-ins are skipped: none are registered here.
        if (sym->GetType() == zPAR_TYPE_FUNC && !sym->HasFlag(zPAR_FLAG_EXTERNAL)) p.CallFunc(i);
    }
    EXPECT_TRUE(Logged("code position inside an instruction"));
}

TEST_F(DatTest, ParentIndicesPointOnlyBackwards) {
    auto s = SmallTable();
    s.push_back({"I", 0, TypeWord(zPAR_TYPE_INSTANCE, 0, 0), Int32Bytes(0), 4}); // itself
    s.push_back({"J", 0, TypeWord(zPAR_TYPE_INSTANCE, 0, 0), Int32Bytes(0), 77});
    s.push_back({"K", 0, TypeWord(zPAR_TYPE_INSTANCE, 0, 0), Int32Bytes(0), 1});
    ASSERT_EQ(Load(p, RawDat(s, SortedIndex(s), "")), 0);
    EXPECT_EQ(p.GetSymbol("I")->GetParent(), nullptr);
    EXPECT_EQ(p.GetSymbol("J")->GetParent(), nullptr);
    EXPECT_EQ(p.GetSymbol("K")->GetParent(), p.GetSymbol("CL"));
}

TEST_F(DatTest, ExternalsAreReboundByName) {
    // Static because the parser works on these addresses directly, and the fixture's parser
    // outlives the test body.
    static int native[2] = {0, 0};
    static float wrongType = 0;
    p.DefineExternal("PrintI", &PrintI, zPAR_TYPE_VOID, zPAR_TYPE_INT, 0);
    // Has no record in the file and must be reported as not found.
    p.DefineExternal("Missing", &PrintI, zPAR_TYPE_VOID, 0);
    p.DefineExternalVar("NATIVEVAR", native, zPAR_TYPE_INT, 2);
    // Registered as float while the file declares an int, so the two must not be bound together.
    p.DefineExternalVar("MAXHP", &wrongType, zPAR_TYPE_FLOAT, 1);

    // The added records start at index 4. The code below refers to symbols by these numbers, so
    // inserting a record means changing its operands too.
    auto s = SmallTable();
    s.push_back({"NATIVEVAR", 0, TypeWord(zPAR_TYPE_INT, 2, zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL),
                 Int32Bytes(0) + Int32Bytes(0)}); // 4
    s.push_back(
        {"PRINTI", 0, TypeWord(zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL), Int32Bytes(0)}); // 5
    s.push_back({"PRINTI.PAR0", 0, TypeWord(zPAR_TYPE_INT, 0, 0), ""});
    s.push_back({"UNBOUND", 0, TypeWord(zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL),
                 Int32Bytes(0)}); // 7
    s.push_back(
        {"MAXHP", 0, TypeWord(zPAR_TYPE_INT, 1, zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL), Int32Bytes(0)}); // 8
    s.push_back({"F", 0, TypeWord(zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST), Int32Bytes(0)});                 // 9
    s.push_back({"G", 0, TypeWord(zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST), Int32Bytes(35)});                // 10
    // F: NATIVEVAR[1] = 9; MAXHP = 4; PRINTI(NATIVEVAR[1]);  G: UNBOUND()
    std::string code;
    // Handles the opcodes with a 4-byte operand. The single bytes appended by hand are element
    // numbers, assignments (9) and returns.
    auto op = [&](int o, int arg) { code += char(o) + Int32Bytes(arg); };
    op(64, 9);
    op(245, 4);
    code += '\x01';
    code += '\x09';
    op(64, 4);
    op(65, 8);
    code += '\x09';
    op(245, 4);
    code += '\x01';
    op(62, 5);
    code += '\x3c';
    // G's record gives 35 as its entry point, so F has to take exactly bytes 0 to 34.
    ASSERT_EQ(code.size(), 35u);
    op(62, 7);
    code += '\x3c';
    ASSERT_EQ(Load(p, RawDat(s, SortedIndex(s), code)), 0);

    EXPECT_EQ(Count("U: PAR: External MISSING not found."), 1);
    // No second such message: UNBOUND is in the file without a registration, and that is not
    // reported at load time.
    EXPECT_EQ(Count("not found."), 1);
    EXPECT_TRUE(Logged("U: PAR: External MAXHP does not match its registration."));
    p.CallFunc(p.GetIndex("F"));
    EXPECT_EQ(native[1], 9);
    EXPECT_EQ(g_printed, 9);
    EXPECT_EQ(wrongType, 0.0f); // an unbound native variable keeps its value in the symbol
    // The script's 4 went into symbol 8 itself, since no native variable stands behind it.
    EXPECT_EQ(p.GetInt(8, 0), 4);
    // a built-in that no registration re-bound is never called
    p.CallFunc(p.GetIndex("G"));
    // This call is the first fatal error; the two binding problems during the load were merely
    // logged.
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("external function not bound : UNBOUND"));
    // a re-save writes native values and addresses as 0
    std::string again = Saved(p);
    zCParser q;
    ASSERT_EQ(Load(q, again), 0);
    // NATIVEVAR[1] held 9 when the file was written, yet it comes back as 0.
    EXPECT_EQ(q.GetInt(4, 1), 0);
}

TEST_F(DatTest, SaveDatReportsWhatItCannotWrite) {
    std::string dir = testsupport::ScratchDir("save");
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    ASSERT_EQ(p.SaveDat("A.DAT"), 0);
    EXPECT_TRUE(Logged("U:PAR: Saving A.DAT"));
    std::string good = testsupport::ReadFileBytes(dir + "/A.DAT");
    EXPECT_EQ(good, Saved(p));

    // the write fails: reported, and the older file survives
    std::filesystem::create_directory(dir + "/A.DAT.tmp~");
    // Changes what a save would write, so the comparison with the old bytes below would fail if
    // A.DAT had been replaced.
    Asm(p).Sym("NEW", zPAR_TYPE_INT);
    EXPECT_EQ(p.SaveDat("A.DAT"), -1);
    EXPECT_TRUE(Logged("Fault: 0 U:PAR: Saving A.DAT failed"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir + "/A.DAT"), good);
    testsupport::WriteFileBytes(dir + "/NODIR", "a file where a directory would be");
    EXPECT_EQ(p.SaveDat("NODIR/B.DAT"), -1);

    // With saving switched off, SaveDat reports success and writes nothing.
    p.EnableDatSave(0);
    EXPECT_EQ(p.SaveDat("C.DAT"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/C.DAT"));
}

TEST_F(DatTest, ParseLoadsTheCompiledTwinOfASourceList) {
    std::string dir = testsupport::ScratchDir("parse");
    testsupport::WriteFileBytes(dir + "/SAMPLE.DAT", sample);
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    // The directory part is dropped and the extension exchanged, which leads to SAMPLE.DAT in the
    // root directory.
    EXPECT_EQ(p.Parse("system\\sample.src"), 0);
    EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 17);
    // A name that is not a source list, or is nothing but the extension, is turned down without a
    // fatal error. A proper list with neither sources nor a compiled file is fatal.
    EXPECT_EQ(p.Parse("X.D"), -1);
    EXPECT_EQ(p.Parse(".SRC"), -1);
    EXPECT_EQ(fatals, 0);
    EXPECT_EQ(p.Parse("ABSENT.SRC"), -1);
    EXPECT_EQ(fatals, 1);
}

TEST_F(DatTest, ANewParserAndReset) {
    EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 1);
    zCPar_Symbol* help = p.GetSymbol(0);
    EXPECT_EQ(help->name, "\xFF"
                          "INSTANCE_HELP");
    EXPECT_EQ(help->GetType(), zPAR_TYPE_INSTANCE);
    EXPECT_EQ(help->GetEle(), 1);
    EXPECT_EQ(help->GetFlags(), 0);
    EXPECT_EQ(p.GetCodeStack().GetDynSize(), 0);
    // The static size is the room set aside, the dynamic size the bytes in use; a new parser has
    // room but no code.
    EXPECT_EQ(p.GetCodeStack().GetStatSize(), 64000);
    // An index one past the last file gives an empty name instead of failing.
    EXPECT_EQ(p.GetFileName(p.GetNumFiles()), "");
    EXPECT_EQ(zCParser::GetVersion(), 50);
    p.SetPercentDone(50);

    ASSERT_EQ(Load(p, sample), 0);
    p.SetStopOnError(0);
    // MAXHP is a constant, not a function. Whatever this call leaves behind, Reset has to bring
    // Error() back to 0, along with the single starting symbol and its name index.
    p.CallFunc(p.GetIndex("MAXHP"));
    p.Reset();
    EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 1);
    EXPECT_EQ(p.GetIndex("\xFF"
                         "INSTANCE_HELP"),
              0);
    EXPECT_EQ(p.Error(), 0);
}

} // namespace

namespace {

// The machine keeps addresses of symbols between runs: a new table must never reach the old ones.
TEST_F(DatTest, LoadingOtherScriptsBetweenRunsUsesTheNewSymbols) {
    ASSERT_EQ(Load(p, sample), 0);
    EXPECT_EQ(IntResult(p.CallFunc(p.GetIndex("ADD"), 1, 2)), 3);
    zCParser other;
    Asm a(other);
    // Ten fillers behind the starting symbol put ADD at 11 and its parameters at 12 and 13, the
    // same indices as in the sample. An address kept from the first run would therefore look valid
    // here and lead to the old symbols.
    for (int k = 1; k < 11; ++k)
        a.Sym("PAD" + std::to_string(k), zPAR_TYPE_STRING);
    int f = a.Func("ADD", zPAR_TYPE_INT, {zPAR_TYPE_INT, zPAR_TYPE_INT});
    // Multiplies where the sample adds, so the result tells which code ran: 4 and 5 give 20 here,
    // but 9 with the old ADD.
    a.Prologue(f).Op(zPAR_TOK_PUSHVAR, f + 2).Op(zPAR_TOK_PUSHVAR, f + 1).Op(zPAR_OP_MUL).Op(zPAR_TOK_RET);
    ASSERT_EQ(Load(p, Saved(other)), 0);
    EXPECT_EQ(IntResult(p.CallFunc(p.GetIndex("ADD"), 4, 5)), 20);
    // loaded with no code at all, then given some
    zCParser empty;
    ASSERT_EQ(Load(p, Saved(empty)), 0);
    EXPECT_EQ(p.GetCodeStack().GetDynSize(), 0);
    // Writes straight into the loaded parser. Its stack held no code, so G's instructions are the
    // first bytes there and have to run as usual.
    Asm b(p);
    int g = b.Func("G", zPAR_TYPE_INT);
    b.Op(zPAR_TOK_PUSHINT, 8).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(g)), 8);
    EXPECT_EQ(fatals, 0);
}

} // namespace
