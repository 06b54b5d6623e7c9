/*
 * The tests cover two things a saved game relies on: storing the scripts' global int variables,
 * and dropping references to objects that are going away. Symbols are declared directly in the
 * parser, without compiling a script. Variables go out through the archive interface into a
 * container in memory, so a test can compare the exact entries written or make up an archive that
 * no longer fits the scripts.
 */
#include "tests/engine/script/script_support.h"

#include <map>

using namespace scripttest;

namespace {

// Entries by name, remembered in the order written.
struct MemoryArchive : zCParserArchive {
    // The list keeps the sequence of writes for comparison, while the maps serve reads by name. A
    // test can also fill the maps itself to play an old archive.
    std::vector<std::string> order;
    std::map<std::string, std::string> strings;
    std::map<std::string, int> ints;
    void WriteInt(const char* name, int v) override {
        order.push_back(std::string(name) + "=" + std::to_string(v));
        ints[name] = v;
    }
    void WriteString(const char* name, const zSTRING& v) override {
        order.push_back(std::string(name) + "=" + v.ToStdString());
        strings[name] = v.ToStdString();
    }
    // A missing entry leaves the caller's variable unchanged. The loading tests depend on this,
    // because an absent element then repeats the value read before it.
    void ReadInt(const char* name, int& v) override {
        auto it = ints.find(name);
        if (it != ints.end()) v = it->second;
    }
    void ReadString(const char* name, zSTRING& v) override {
        auto it = strings.find(name);
        if (it != strings.end()) v = it->second.c_str();
    }
};

struct VarsTest : LogFixture {
    zCParser p;
    // Built on the parser, so it has to be declared after it.
    Asm a{p};
    int flag, arr, local;
    void SetUp() override {
        LogFixture::SetUp();
        // Three variables are to be saved. The constant, class member, float and function between
        // them must be passed over without leaving gaps in the numbering.
        flag = a.Sym("KNOWS_HERO", zPAR_TYPE_INT);
        a.Sym("MAX", zPAR_TYPE_INT, 1, zPAR_FLAG_CONST);
        int cl = a.Sym("CL", zPAR_TYPE_CLASS, 1);
        a.Sym("CL.V", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
        a.Sym("SPEED", zPAR_TYPE_FLOAT);
        p.DefineExternal(
            "Native", [] { return 0; }, zPAR_TYPE_VOID, zPAR_TYPE_INT, 0);
        arr = a.Sym("COUNTS", zPAR_TYPE_INT, 2);
        local = a.Sym("ZS_TALK.TIMER", zPAR_TYPE_INT);
        a.S(flag)->SetValue(1);
        a.S(arr)->SetValue(7, 0);
        a.S(arr)->SetValue(-8, 1);
        a.S(local)->SetValue(300);
    }
};

// The number in a key counts saved variables, not places in the symbol table: COUNTS comes after
// several other symbols but is number 1. The dot in a name does not decide: the function's local
// ZS_TALK.TIMER is saved, the class member CL.V is not.
TEST_F(VarsTest, SavesOnlyPlainIntVariablesUnderTheirKeys) {
    MemoryArchive arc;
    EXPECT_EQ(p.SaveGlobalVars(arc), 1);
    EXPECT_EQ(arc.order, (std::vector<std::string>{
                             "numSymbols=3",
                             "symName0=KNOWS_HERO",
                             "symName0cnt=1",
                             "symValue0_0=1",
                             "symName1=COUNTS",
                             "symName1cnt=2",
                             "symValue1_0=7",
                             "symValue1_1=-8",
                             "symName2=ZS_TALK.TIMER",
                             "symName2cnt=1",
                             "symValue2_0=300",
                         }));

    // The reset puts zeros in place, so the values checked after loading can only come from the
    // archive.
    EXPECT_EQ(p.ResetGlobalVars(), 1);
    EXPECT_EQ(p.GetInt(flag, 0), 0);
    EXPECT_EQ(p.GetInt(arr, 1), 0);
    EXPECT_EQ(p.GetInt(local, 0), 0);
    EXPECT_EQ(p.LoadGlobalVars(arc), 1);
    EXPECT_EQ(p.GetInt(flag, 0), 1);
    EXPECT_EQ(p.GetInt(arr, 0), 7);
    EXPECT_EQ(p.GetInt(arr, 1), -8);
    EXPECT_EQ(p.GetInt(local, 0), 300);
}

TEST_F(VarsTest, LoadingIntoChangedScripts) {
    MemoryArchive arc;
    // Five variables from scripts that have since changed. COUNTS keeps 1 and 2, and the 3 has no
    // element to go to. KNOWS_HERO has one element that takes each value in turn, 4 and then 5.
    arc.ints = {{"numSymbols", 5},   {"symName0cnt", 3}, {"symValue0_0", 1}, {"symValue0_1", 2},
                {"symValue0_2", 3},  {"symName1cnt", 2}, {"symValue1_0", 4}, {"symValue1_1", 5},
                {"symName2cnt", 1},  {"symValue2_0", 9}, {"symName3cnt", 3}, {"symValue3_0", 11},
                {"symValue3_2", 13}, {"symName4cnt", 1}, {"symValue4_0", 1}};
    arc.strings = {{"symName0", "counts"},        // three values into two elements
                   {"symName1", "KNOWS_HERO"},    // two values into one: the last stays
                   {"symName2", "SPEED"},         // now a float: skipped
                   {"symName3", "ZS_TALK.TIMER"}, // an absent element keeps the value before it
                   {"symName4", "GONE"}};
    // Set beforehand so that a stored 9 written into the float by mistake would be noticed.
    a.S(p.GetIndex("SPEED"))->SetValue(0.5f);
    EXPECT_EQ(p.LoadGlobalVars(arc), 1);
    EXPECT_EQ(p.GetInt(arr, 0), 1);
    EXPECT_EQ(p.GetInt(arr, 1), 2);
    EXPECT_EQ(p.GetInt(flag, 0), 5);
    float speed = 0;
    p.GetSymbol("SPEED")->GetValue(speed);
    EXPECT_EQ(speed, 0.5f);
    // The three values read are 11, 11 again for the absent one, and 13; all go to the single
    // element, so 13 stays.
    EXPECT_EQ(p.GetInt(local, 0), 13);

    // nothing in the archive: everything stays; absurd counts are not followed
    MemoryArchive empty;
    // An archive without a symbol count still loads successfully, with nothing to do.
    EXPECT_EQ(p.LoadGlobalVars(empty), 1);
    EXPECT_EQ(p.GetInt(arr, 0), 1);
    MemoryArchive absurd;
    // The count is refused with a message naming the variable before the elements are read, and
    // loading as a whole still reports success.
    absurd.ints = {{"numSymbols", 1}, {"symName0cnt", 2000000000}};
    absurd.strings = {{"symName0", "KNOWS_HERO"}};
    EXPECT_EQ(p.LoadGlobalVars(absurd), 1);
    EXPECT_TRUE(Logged("bad element count for KNOWS_HERO"));
}

TEST_F(VarsTest, InstanceReferences) {
    int cl = a.Sym("C_NPC", zPAR_TYPE_CLASS, 0);
    int proto = a.Sym("NPC_DEFAULT", zPAR_TYPE_PROTOTYPE, 0, 0, cl);
    int self = a.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int other = a.Sym("OTHER", zPAR_TYPE_INSTANCE, 0, 0, cl);
    // The hero's parent is a prototype, so its class is found one step further up: PC_HERO,
    // NPC_DEFAULT, C_NPC.
    int hero = a.Sym("PC_HERO", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, proto);
    int itemCls = a.Sym("C_ITEM", zPAR_TYPE_CLASS, 0);
    int item = a.Sym("ITEM", zPAR_TYPE_INSTANCE, 0, 0, itemCls);

    zCArray<int> list;
    p.CreateVarReferenceList("c_npc", list);
    // Instances only, in declaration order. The prototype is left out, and so is the item, which
    // is of another class.
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{self, other, hero}));
    // The call adds to the list without emptying it. The symbols are now in it twice, and the
    // reset below has to cope with that.
    p.CreateVarReferenceList("C_NPC", list);
    EXPECT_EQ(list.GetNum(), 6); // appended twice
    p.CreateVarReferenceList("NO_CLASS", list);
    EXPECT_EQ(list.GetNum(), 6);

    // Only the addresses matter, so plain ints stand for the objects.
    int npc1 = 0, npc2 = 0, thing = 0;
    p.SetInstance(self, &npc1);
    p.SetInstance(other, &npc2);
    // Two symbols refer to the same object, and both have to be cleared when it goes.
    p.SetInstance(hero, &npc1);
    p.SetInstance(item, &thing);
    zCPar_Symbol::SetUseInstance(a.S(self));
    // Of the listed symbols, only those that point to this object are cleared; OTHER keeps its
    // own.
    p.ResetWithVarReferenceList(list, &npc1);
    EXPECT_EQ(a.S(self)->GetInstanceAdr(), nullptr);
    EXPECT_EQ(a.S(hero)->GetInstanceAdr(), nullptr);
    EXPECT_EQ(a.S(other)->GetInstanceAdr(), &npc2);
    EXPECT_EQ(zCPar_Symbol::GetUseInstanceAdr(), nullptr); // no member access reaches the dead object

    // Works without a list: ITEM is found although it was never collected.
    p.ClearInstanceRefs(&thing);
    EXPECT_EQ(a.S(item)->GetInstanceAdr(), nullptr);
    EXPECT_EQ(a.S(other)->GetInstanceAdr(), &npc2);
    p.ClearAllInstanceRefs();
    EXPECT_EQ(a.S(other)->GetInstanceAdr(), nullptr);
}

} // namespace
