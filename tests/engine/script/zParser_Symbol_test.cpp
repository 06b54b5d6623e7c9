/*
 * These tests fill a symbol table by hand and check what the table and its symbols keep: order,
 * names, storage, flags, line records and printed form. A test adds symbols through the fixture,
 * gets back their declaration index and fetches the symbol by it. Messages are read back from the
 * captured log. The current instance is static state of the symbol class, so a test that needs one
 * binds an object to an instance symbol first and then makes that symbol current.
 */
#include "engine/base/zDisk.h"
#include "engine/script/zParser_Symbol.h"

#include "tests/engine/script/script_support.h"

using scripttest::LogFixture;

namespace {

struct SymbolTest : LogFixture {
    zCPar_SymbolTable table;
    // Returns the declaration index, or -1 when the name is already taken. The table owns a symbol
    // it has accepted; a refused one still belongs to the caller and is deleted here.
    int Add(const char* name, int type = zPAR_TYPE_INT, int ele = 1, int flags = 0,
            zCPar_Symbol* parent = nullptr) {
        auto* s = new zCPar_Symbol(name, type, ele, flags);
        s->SetParent(parent);
        if (!table.Insert(s)) {
            delete s;
            return -1;
        }
        return table.GetIndex(zSTRING(name));
    }
};

TEST_F(SymbolTest, DeclarationOrderAndNameIndex) {
    EXPECT_EQ(Add("B"), 0);
    EXPECT_EQ(Add("A"), 1);
    EXPECT_EQ(Add("C"), 2);
    EXPECT_EQ(Add("\xFF"
                  "INSTANCE_HELP",
                  zPAR_TYPE_INSTANCE),
              3);
    // The literal is split because a hex escape takes in the hex digits that follow it: unsplit,
    // \xFF10000 would be read as one character that is too large.
    EXPECT_EQ(Add("\xFF"
                  "10000",
                  zPAR_TYPE_STRING),
              4);
    EXPECT_EQ(Add("AB"), 5);

    // sortIndex holds declaration indices in name order: A is 1, AB 5, B 0, C 2. Of the two names
    // starting with 255, the one going on with '1' comes before the one going on with 'I', hence 4
    // before 3.
    std::vector<int> order(table.sortIndex.begin(), table.sortIndex.end());
    // the character 255 sorts after every other name; a prefix sorts first
    EXPECT_EQ(order, (std::vector<int>{1, 5, 0, 2, 4, 3}));
    EXPECT_EQ(table.GetIndex(zSTRING("A")), 1);
    EXPECT_EQ(table.GetIndex(zSTRING("\xFF"
                                     "INSTANCE_HELP")),
              3);
    EXPECT_EQ(table.GetIndex(zSTRING("a")), -1); // exact comparison
    // Six symbols use the indices 0 to 5, so 6 and -1 are the nearest values outside on either
    // side.
    EXPECT_EQ(table.GetSymbol(6), nullptr);
    EXPECT_EQ(table.GetSymbol(-1), nullptr);

    // the chain follows declaration order
    std::string chain;
    for (zCPar_Symbol* s = table.GetFirstSymbol(); s; s = s->GetNext())
        chain += s->name.ToStdString()[0];
    EXPECT_EQ(chain, "BAC\xFF\xFF"
                     "A");
    EXPECT_EQ(table.GetLastSymbol()->name, zSTRING("AB"));
}

TEST_F(SymbolTest, InsertOfAnExistingNameChangesNothing) {
    Add("A");
    Add("B");
    // The type differs from the first A, so finding INT afterwards shows that the old symbol was
    // kept and not replaced.
    auto* dup = new zCPar_Symbol("A", zPAR_TYPE_FLOAT, 1);
    EXPECT_EQ(table.Insert(dup), 0);
    // Insert returned 0 and did not take the symbol over, so it must be freed here.
    delete dup;
    EXPECT_EQ(table.GetNumInList(), 2);
    EXPECT_EQ(table.GetSymbol(zSTRING("A"))->GetType(), zPAR_TYPE_INT);
    EXPECT_EQ(table.sortIndex.GetNum(), 2);
}

// For a class symbol GetOffset is the total size of its members, for a member the place where it
// starts. Int A takes 0 to 3, the two strings of 20 bytes each take 4 to 43, the three floats
// start at 44 and end at 56. The order of the Add calls therefore fixes the layout.
TEST_F(SymbolTest, ClassMembersLieOneAfterAnother) {
    int cl = Add("CL", zPAR_TYPE_CLASS, 3);
    zCPar_Symbol* cls = table.GetSymbol(cl);
    int a = Add("CL.A", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cls);
    int s = Add("CL.S", zPAR_TYPE_STRING, 2, zPAR_FLAG_CLASSVAR, cls);
    int f = Add("CL.F", zPAR_TYPE_FLOAT, 3, zPAR_FLAG_CLASSVAR, cls);
    EXPECT_EQ(cls->GetOffset(), 56);
    EXPECT_EQ(table.GetSymbol(a)->GetOffset(), 0);
    EXPECT_EQ(table.GetSymbol(s)->GetOffset(), 4);
    EXPECT_EQ(table.GetSymbol(f)->GetOffset(), 44);

    Add("CL.EMPTY", zPAR_TYPE_INT, 0, zPAR_FLAG_CLASSVAR, cls);
    EXPECT_TRUE(Logged("U: SYM: Allocspace with no elements !"));
}

TEST_F(SymbolTest, StorageAndValues) {
    zCPar_Symbol* one = table.GetSymbol(Add("ONE"));
    one->SetValue(42);
    EXPECT_EQ(*static_cast<int*>(one->GetDataAdr(0)), 42);
    int v = 0;
    one->GetValue(v, 7); // one element: any index is that element
    EXPECT_EQ(v, 42);

    zCPar_Symbol* arr = table.GetSymbol(Add("ARR", zPAR_TYPE_INT, 3));
    arr->SetValue(5, 2);
    arr->SetValue(9, 3); // outside: ignored
    // -1 is a marker: a read outside the array must leave the caller's variable as it was.
    int out = -1;
    arr->GetValue(out, 3);
    EXPECT_EQ(out, -1);
    arr->GetValue(out, 2);
    EXPECT_EQ(out, 5);
    // Elements lie side by side, so the third int starts 2 * 4 = 8 bytes after the first.
    EXPECT_EQ(static_cast<char*>(arr->GetDataAdr(2)) - static_cast<char*>(arr->GetDataAdr(0)), 8);

    zCPar_Symbol* strs = table.GetSymbol(Add("STRS", zPAR_TYPE_STRING, 2));
    strs->SetValue(zSTRING("x"), 1);
    zSTRING s;
    strs->GetValue(s, 1);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(static_cast<zSTRING*>(strs->GetDataAdr(1))->View(), "x");

    // no storage of its own: a stand-by that forgets what is written into it
    zCPar_Symbol* none = table.GetSymbol(Add("NONE", zPAR_TYPE_STRING, 0));
    auto* standby = static_cast<zSTRING*>(none->GetDataAdr(0));
    *standby = "lost";
    EXPECT_TRUE(static_cast<zSTRING*>(none->GetDataAdr(0))->IsEmpty());
    // The stand-by of a class symbol is cleared in the same way: the 7 written through one call is
    // gone when the next call returns the address.
    zCPar_Symbol* cls = table.GetSymbol(Add("CLS", zPAR_TYPE_CLASS, 0));
    *static_cast<int*>(cls->GetDataAdr(0)) = 7;
    EXPECT_EQ(*static_cast<int*>(cls->GetDataAdr(0)), 0);
}

TEST_F(SymbolTest, MemberAccessNeedsAnInstanceOfItsClass) {
    zCPar_Symbol* cls = table.GetSymbol(Add("CL", zPAR_TYPE_CLASS, 1));
    zCPar_Symbol* mem = table.GetSymbol(Add("CL.V", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cls));
    zCPar_Symbol* other = table.GetSymbol(Add("OTHERCL", zPAR_TYPE_CLASS, 0));
    zCPar_Symbol* inst = table.GetSymbol(Add("I", zPAR_TYPE_INSTANCE, 0, 0, cls));
    zCPar_Symbol* foreign = table.GetSymbol(Add("J", zPAR_TYPE_INSTANCE, 0, 0, other));

    // No instance is current yet, so the member has no object to point into. It hands out a
    // stand-by that is zeroed again on the next request, and the log names the member.
    int* standby = static_cast<int*>(mem->GetDataAdr(0));
    *standby = 99;
    EXPECT_EQ(*static_cast<int*>(mem->GetDataAdr(0)), 0);
    EXPECT_TRUE(Logged("U:PAR: Adressing an empty Instance : CL.V"));

    // A bare int can serve as the object because the class has a single int member at offset 0,
    // which makes the member's address equal to the object's.
    int object = 5;
    // The address is bound before the symbol is made current; making an unbound instance current
    // would leave none current.
    inst->SetInstanceAdr(&object);
    zCPar_Symbol::SetUseInstance(inst);
    EXPECT_EQ(mem->GetDataAdr(0), &object);
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), inst);

    // an object of another class is never addressed with this class's offsets
    int alien = 6;
    foreign->SetInstanceAdr(&alien);
    zCPar_Symbol::SetUseInstance(foreign);
    EXPECT_NE(mem->GetDataAdr(0), &alien);
    EXPECT_TRUE(Logged("addressed on an instance of another class"));
}

TEST_F(SymbolTest, SetUseInstance) {
    zCPar_Symbol* cls = table.GetSymbol(Add("CL", zPAR_TYPE_CLASS, 0));
    zCPar_Symbol* unbound = table.GetSymbol(Add("I", zPAR_TYPE_INSTANCE, 0, 0, cls));
    zCPar_Symbol* var = table.GetSymbol(Add("V"));
    int object = 0;
    zCPar_Symbol* bound = table.GetSymbol(Add("K", zPAR_TYPE_INSTANCE, 0, 0, cls));
    bound->SetInstanceAdr(&object);

    // A bound instance is made current first, so the null results below show that the unbound one
    // really displaced it.
    zCPar_Symbol::SetUseInstance(bound);
    // Emptied so that the check for no lines covers just the next call: an instance without an
    // object is a normal case and is not reported.
    lines.clear();
    zCPar_Symbol::SetUseInstance(unbound);
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), nullptr);
    EXPECT_EQ(zCPar_Symbol::GetUseInstanceAdr(), nullptr);
    EXPECT_TRUE(lines.empty());

    zCPar_Symbol::SetUseInstance(var);
    EXPECT_TRUE(Logged("U:PAR:Object is not an instance :V"));
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), nullptr);

    // a destroyed symbol is never left as the current instance
    zCPar_Symbol::SetUseInstance(bound);
    // Clear destroys the symbol while it is current, so both the symbol pointer and the object
    // address have to be dropped.
    table.Clear();
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), nullptr);
    EXPECT_EQ(zCPar_Symbol::GetUseInstanceAdr(), nullptr);
}

// The four numbers are first line, line count, start position and length in bytes. They and the
// file number are set separately and must not disturb one another.
TEST_F(SymbolTest, LineDataKeepsItsBitWidths) {
    zCPar_Symbol s;
    s.SetLineData(12, 3, 400, 55);
    s.SetFileNr(7);
    int l1, l2, p1, p2;
    s.GetLineData(l1, l2, p1, p2);
    EXPECT_EQ((std::vector<int>{l1, l2, p1, p2, s.GetFileNr()}), (std::vector<int>{12, 3, 400, 55, 7}));
    // The first line has 19 bits, so 524287 is the largest that fits. 524288 is reported and reads
    // back as 0.
    s.SetLineData(1 << 19, 0, 0, 0);
    EXPECT_TRUE(Logged("0<= l1 && l1 < (1 << 19)"));
    s.GetLineData(l1, l2, p1, p2);
    EXPECT_EQ(l1, 0);
}

TEST_F(SymbolTest, FlagsTakeTheLowSixBits) {
    zCPar_Symbol s("X", zPAR_TYPE_FUNC, 2);
    // The two named flags add up to 9. The 64 lies above the six bits that are kept and is
    // dropped.
    s.SetFlag(zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL | 64);
    EXPECT_EQ(s.GetFlags(), 9);
    // HasFlag is true when at least one of the given bits is set: EXTERNAL is, CLASSVAR is not.
    EXPECT_TRUE(s.HasFlag(zPAR_FLAG_EXTERNAL | zPAR_FLAG_CLASSVAR));
    EXPECT_FALSE(s.HasFlag(zPAR_FLAG_CLASSVAR | 64));
    // The word packs the element count from bit 0, the type from bit 12 and the flags from bit 16:
    // 2 + 20480 + 589824 = 610306.
    EXPECT_EQ(s.GetTypeWord(), (2u | 5u << 12 | 9u << 16));
}

TEST_F(SymbolTest, StringTable) {
    zCPar_StringTable strings(4);
    strings.Insert("a");
    strings.Insert("b c");
    // This is the index of the last string, not the count: two strings give 1.
    EXPECT_EQ(strings.GetLastEntry(), 1);
    EXPECT_EQ(*strings.GetString(1), "b c");
    EXPECT_EQ(strings.GetString(2), nullptr);
    std::string dir = testsupport::ScratchDir("strings");
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    zSTRING file = "t.txt";
    ASSERT_TRUE(strings.Save(file));
    EXPECT_EQ(testsupport::ReadFileBytes(dir + "/t.txt"), "a\nb c\n");
    // Loading accepts both line endings and strips them. The last piece has no line end and is not
    // taken over, so two strings remain.
    testsupport::WriteFileBytes(dir + "/t.txt", "x\r\ny\nno end");
    zCPar_StringTable back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.GetLastEntry(), 1);
    EXPECT_EQ(*back.GetString(0), "x");
    EXPECT_EQ(*back.GetString(1), "y");
}

} // namespace

namespace {

// Constants are printed with their values, other variables just as a declaration. The size in
// brackets appears for arrays only, and strings are put in quotes.
TEST_F(SymbolTest, ShowPrintsOneLinePerSymbol) {
    zCPar_Symbol* arr = table.GetSymbol(Add("ARR", zPAR_TYPE_INT, 2, zPAR_FLAG_CONST));
    arr->SetValue(3, 0);
    arr->SetValue(-4, 1);
    table.GetSymbol(Add("F", zPAR_TYPE_FLOAT, 1, zPAR_FLAG_CONST))->SetValue(0.5f);
    table.GetSymbol(Add("S", zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST))->SetValue(zSTRING("hi"));
    Add("V", zPAR_TYPE_INT, 3);
    // Show prints to standard output, so capturing has to begin before it is called.
    testing::internal::CaptureStdout();
    table.Show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0. ARR[2] = { 3,-4 };\n1. F = 0.5;\n2. S = \"hi\";\n3. V[3];\n");
}

} // namespace
