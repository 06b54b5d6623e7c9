/*
 * Checks the boundary between native code and the script parser in both directions: native code
 * calling script functions and filling native objects, and scripts calling registered built-ins.
 * Test programs are assembled opcode by opcode into a parser's code stack, then started through
 * CallFunc, CreateInstance or CreatePrototype. Arguments and results travel over the parser's data
 * stack, where the last entry pushed is the first one read, so emission order matters throughout.
 * The built-ins are plain functions without arguments, so they reach the parser and report to the
 * tests through file-level globals. A test that uses g_parser or g_inner has to set it before
 * running its script.
 */
#include "engine/base/zDisk.h"
#include "tests/engine/script/script_support.h"

#include <string>

using scripttest::Asm;
using scripttest::FloatResult;
using scripttest::IntResult;
using scripttest::LogFixture;

namespace {

// The assembler writes into the parser of the same fixture, so p has to be declared before a:
// members are constructed in declaration order. Each test gets a fresh pair, while the globals
// further down keep their values between tests.
struct NativeTest : LogFixture {
    zCParser p;
    Asm a{p};
};

// Arguments are stored in the parameter symbols, which directly follow the function symbol, so f +
// 1 is P0. They stay readable there after the call has returned.
TEST_F(NativeTest, CallFuncPassesArgumentsAndReturnsTheResult) {
    // FUNC INT ADD2(VAR INT P0) { RETURN P0 + 2; }
    int f = a.Func("ADD2", zPAR_TYPE_INT, {zPAR_TYPE_INT});
    // The right operand is pushed first and the left one last. With P0 = 5 the stack holds 2, then
    // 5, and PLUS gives 7. The order makes no difference here but it does for MINUS.
    a.Prologue(f).Op(zPAR_TOK_PUSHINT, 2).Op(zPAR_TOK_PUSHVAR, f + 1).Op(zPAR_OP_PLUS).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(f, 5)), 7);
    EXPECT_EQ(p.GetInt(f + 1, 0), 5);
    EXPECT_EQ(IntResult(p.CallFunc(zSTRING("ADD2"), 40)), 42);

    // FUNC FLOAT HALF(VAR FLOAT P0) { RETURN P0; }
    int h = a.Func("HALF", zPAR_TYPE_FLOAT, {zPAR_TYPE_FLOAT});
    a.Prologue(h).Op(zPAR_TOK_PUSHVAR, h + 1).Op(zPAR_TOK_RET);
    EXPECT_EQ(FloatResult(p.CallFunc(h, 2.5f)), 2.5f);
    float stored = 0;
    a.S(h + 1)->GetValue(stored);
    EXPECT_EQ(stored, 2.5f);

    // FUNC VOID KEEP(VAR STRING P0) { G = P0; }
    int g = a.Sym("G", zPAR_TYPE_STRING);
    int k = a.Func("KEEP", zPAR_TYPE_VOID, {zPAR_TYPE_STRING});
    // Assignments take the value first and the target on top, hence P0 before G.
    a.Prologue(k).Op(zPAR_TOK_PUSHVAR, k + 1).Op(zPAR_TOK_PUSHVAR, g).Op(zPAR_TOK_ASSIGNSTR).Op(zPAR_TOK_RET);
    zSTRING arg = "copied";
    p.CallFunc(k, arg);
    // Changing the caller's string after the call shows that neither the parameter nor G refers to
    // it any more.
    arg = "changed";
    EXPECT_EQ(p.GetText(g, 0), "copied");
    EXPECT_EQ(p.GetText(k + 1, 0), "copied");
    EXPECT_EQ(fatals, 0);
}

// A call that cannot be started still returns a readable result of 0, so callers may dereference
// it. The cases are a variable, an unknown name and a built-in; the real function at the end shows
// that the parser remains usable.
TEST_F(NativeTest, CallFuncOfSomethingElseRunsNothing) {
    int v = a.Sym("VAR1", zPAR_TYPE_INT);
    int f = a.Func("F", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(v)), 0);
    EXPECT_TRUE(
        Logged("U:PAR: Warning : Engine calls an undefined function. (index : " + std::to_string(v) + " )"));
    EXPECT_EQ(IntResult(p.CallFunc(zSTRING("f"))), 0); // by name the lookup is exact
    EXPECT_TRUE(Logged("(index : -1 )"));
    p.DefineExternal(
        "Ext", [] { return 0; }, zPAR_TYPE_INT, 0);
    // The external was defined as "Ext" but is found as "EXT": names are stored in upper case,
    // while GetIndex and CallFunc look up exactly what they are given.
    EXPECT_EQ(IntResult(p.CallFunc(p.GetIndex("EXT"))), 0); // a built-in has no code
    EXPECT_EQ(IntResult(p.CallFunc(f)), 1);
    // -1 means that no script function is running.
    EXPECT_EQ(p.GetCurrentFunc(), -1);
}

TEST_F(NativeTest, UnsupportedParameterType) {
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 0);
    int f = a.Func("F", zPAR_TYPE_INT);
    // The element count of a function symbol is its number of parameters. Raising it to 1 turns
    // the next symbol, F.I, into a parameter, so F.I must be created directly after F.
    a.S(f)->SetEle(1);
    a.Sym("F.I", zPAR_TYPE_INSTANCE, 1, 0, cl);
    a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_RET);
    // While stopping on errors is on, the unsupported instance parameter prevents the call, giving
    // 0 instead of the 3 that F returns.
    EXPECT_EQ(IntResult(p.CallFunc(f, 1)), 0);
    EXPECT_TRUE(Logged("Function type not supported. (F)"));
    p.SetStopOnError(0); // then the call runs without that item
    EXPECT_EQ(IntResult(p.CallFunc(f, 1)), 3);
}

TEST_F(NativeTest, DefineExternalMakesTheSymbolAndItsParameters) {
    p.DefineExternal(
        "Npc_IsDead", [] { return 0; }, zPAR_TYPE_INT, zPAR_TYPE_INSTANCE, 0);
    zCPar_Symbol* fn = p.GetSymbol("NPC_ISDEAD");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetType(), zPAR_TYPE_FUNC);
    EXPECT_EQ(fn->GetEle(), 1);
    EXPECT_EQ(fn->GetFlags(), zPAR_FLAG_CONST | zPAR_FLAG_RETURN | zPAR_FLAG_EXTERNAL);
    // For a function symbol the offset field holds the return type, not a position in memory.
    EXPECT_EQ(fn->GetOffset(), zPAR_TYPE_INT);
    // Parameter symbols are created right behind the function and named by position, with PAR0 as
    // the first.
    zCPar_Symbol* par = p.GetSymbol(p.GetIndex("NPC_ISDEAD") + 1);
    EXPECT_EQ(par->name, "NPC_ISDEAD.PAR0");
    EXPECT_EQ(par->GetType(), zPAR_TYPE_INSTANCE);
    EXPECT_EQ(par->GetEle(), 0);
    EXPECT_EQ(par->GetFlags(), 0);
    EXPECT_EQ(par->GetParent(), nullptr);

    p.DefineExternal(
        "NPC_ISDEAD", [] { return 1; }, zPAR_TYPE_VOID, 0);
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("Redefined External . NPC_ISDEAD"));

    // The parser refers to this array itself instead of a copy, as the address check on element 2
    // shows. The storage must therefore live as long as the symbol is used, which static ensures.
    static int native[3] = {1, 2, 3};
    p.DefineExternalVar("Table", native, zPAR_TYPE_INT, 3);
    p.DefineExternalVar("TABLE", native, zPAR_TYPE_INT, 3);
    EXPECT_TRUE(Logged("Redefined External Var. TABLE"));
    zCPar_Symbol* var = p.GetSymbol("TABLE");
    EXPECT_EQ(var->GetDataAdr(2), &native[2]);
    EXPECT_EQ(p.GetInt(p.GetIndex("TABLE"), 1), 2);
    // An element count of zero creates no symbol at all.
    p.DefineExternalVar("BAD", native, zPAR_TYPE_INT, 0);
    EXPECT_EQ(p.GetSymbol("BAD"), nullptr);
}

// ---- built-ins called from scripts ----------------------------------------------------------------

zSTRING g_text;
// These globals carry what the built-ins saw back to the test. g_index starts at -1, so a later 0
// proves that TakeObject ran and received index 0.
int g_int = 0;
float g_float = 0;
int g_index = -1;
void* g_object = nullptr;

// Parameters are popped from the stack, so they are read in reverse of their declaration: float,
// string, int. Another order would interpret entries as the wrong type.
int TakeThree() { // (INT, STRING, FLOAT) -> INT
    zCParser* par = zCParser::GetParser();
    par->GetParameter(g_float);
    par->GetParameter(g_text);
    par->GetParameter(g_int);
    par->SetReturn(g_int * 2);
    return 0;
}

int GiveText() {
    // Static, so the string still exists after the built-in has returned.
    static zSTRING text;
    text = "from native";
    zCParser::GetParser()->SetReturn(text);
    return 0;
}

int GiveObject() {
    zCParser::GetParser()->SetReturn(g_object);
    return 0;
}

// Overwrites g_object, the same variable that GiveObject hands out, so a script using both has to
// call GiveObject first.
int TakeObject() {
    int index = -1;
    g_object = zCParser::GetParser()->GetInstanceAndIndex(index);
    g_index = index;
    return 0;
}

TEST_F(NativeTest, ScriptsCallBuiltIns) {
    p.DefineExternal("TakeThree", &TakeThree, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_STRING, zPAR_TYPE_FLOAT,
                     0);
    p.DefineExternal("GiveText", &GiveText, zPAR_TYPE_STRING, 0);
    p.DefineExternal("GiveObject", &GiveObject, zPAR_TYPE_INSTANCE, 0);
    p.DefineExternal("TakeObject", &TakeObject, zPAR_TYPE_VOID, zPAR_TYPE_INSTANCE, 0);
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 0);
    int inst = a.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int s = a.Sym("S", zPAR_TYPE_STRING);
    // The literal is split because a hex escape takes every hex digit that follows it; written in
    // one piece, the digits 10000 would become part of the escape.
    int lit = a.Sym("\xFF"
                    "10000",
                    zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
    a.S(lit)->SetValue(zSTRING("abc"));
    int f = a.Func("F", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("GIVETEXT"))
        .Op(zPAR_TOK_PUSHVAR, s)
        .Op(zPAR_TOK_ASSIGNSTR); // S = GiveText()
    // The object is bound to SELF at once. The next built-in sets g_object to null, yet SELF still
    // holds the address of object at the end.
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("GIVEOBJECT")).Op(zPAR_TOK_PUSHINST, inst).Op(zPAR_TOK_ASSIGNINST);
    a.Op(zPAR_TOK_PUSHINST, 0).Op(zPAR_TOK_CALLEXTERN, p.GetIndex("TAKEOBJECT")); // TakeObject(NULL)
    a.Op(zPAR_TOK_PUSHINT, 21).Op(zPAR_TOK_PUSHVAR, lit).Float(0.25f);
    // Nothing is pushed between the built-in and RET, so the result of TakeThree, 21 * 2 = 42,
    // becomes the result of F.
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("TAKETHREE")).Op(zPAR_TOK_RET);

    int object = 0;
    g_object = &object;
    EXPECT_EQ(IntResult(p.CallFunc(f)), 42);
    EXPECT_EQ(g_index, 0);
    EXPECT_EQ(g_object, nullptr);
    EXPECT_EQ(g_int, 21);
    EXPECT_EQ(g_text, "abc");
    EXPECT_EQ(g_float, 0.25f);
    EXPECT_EQ(p.GetText(s, 0), "from native");
    EXPECT_EQ(a.S(inst)->GetInstanceAdr(), &object);
    EXPECT_EQ(zCParser::GetParser(), &p);
    EXPECT_EQ(fatals, 0);
}

TEST_F(NativeTest, BuiltInParametersFromTheDataStack) {
    // index 0 (the help symbol, a built-in's instance result passed on) gives null
    zCPar_DataStack& ds = p.GetDataStack();
    ds.Push(0);
    EXPECT_EQ(p.GetInstance(), nullptr);
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 0);
    int i = a.Sym("I", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int object = 0;
    a.S(i)->SetInstanceAdr(&object);
    ds.Push(i);
    EXPECT_EQ(p.GetInstance(), &object);
    ds.Push(cl); // a class is bound to nothing
    EXPECT_EQ(p.GetInstance(), nullptr);
    // An index far beyond the symbol table yields null as well.
    ds.Push(1 << 20);
    EXPECT_EQ(p.GetInstance(), nullptr);
    // a float with an unknown tag takes one more entry; a value pop of it does not
    ds.Push(123);
    // The 9 is on top and is read as the tag, the 123 below it as the entry belonging to it. Both
    // are gone afterwards and the float becomes 0, not 123.
    ds.Push(9);
    float f = 1;
    p.GetParameter(f);
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(ds.IsEmpty());
    // reading past what was pushed gives 0 and an empty string
    int v = 5;
    zSTRING s = "x";
    p.GetParameter(v);
    p.GetParameter(s);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(s.IsEmpty());
    // a string read in place is the script's own string; an int entry reads as empty
    zSTRING held = "held";
    // A string parameter occupies two entries, the content first and its tag above it. The pairs
    // are read from the top: 7 with the value tag gives an empty string, then the address pair
    // gives held, and the third read finds an empty stack.
    ds.PushSlot(zTPar_Slot::FromAdr(&held, zPAR_SLOT_STRING));
    ds.Push(zPAR_TAG_ADDRESS);
    ds.Push(7);
    ds.Push(zPAR_TAG_VALUE);
    EXPECT_TRUE(p.GetParameterString().IsEmpty());
    EXPECT_EQ(&p.GetParameterString(), &held);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(p.GetParameterString().IsEmpty());
    // SetReturn of an object binds the help symbol and pushes its index
    p.SetReturn(static_cast<void*>(&object));
    // The stack carries only index 0, not the address. The object is reachable solely through the
    // binding of symbol 0, so a further object result would replace it.
    EXPECT_EQ(ds.Pop(), 0);
    EXPECT_EQ(p.GetSymbol(0)->GetInstanceAdr(), &object);
}

// A built-in that calls back into the scripts and changes the current instance.
zCParser* g_parser = nullptr;
int g_inner = -1;
// Starts at -2 because -1 is a real answer, meaning no running function.
int g_funcSeen = -2;
int CallsBack() {
    // The result is copied out of the returned pointer at once, before other parser calls are
    // made.
    int value = *static_cast<int*>(g_parser->CallFunc(g_inner));
    g_funcSeen = g_parser->GetCurrentFunc();
    // Clears the current instance on purpose, so the caller's later member access works only if
    // the parser restores it after the built-in.
    zCPar_Symbol::SetUseInstance(nullptr);
    g_parser->SetReturn(value);
    return 0;
}

// Nested runs must leave the outer run's operands, current function and current instance as they
// were.
TEST_F(NativeTest, ABuiltInThatCallsScriptsKeepsTheEnclosingExpression) {
    g_parser = &p;
    p.DefineExternal("CallsBack", &CallsBack, zPAR_TYPE_INT, 0);
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 1);
    int m = a.Sym("CL.V", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
    int self = a.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cl);
    // INNER leaves junk on the stack and returns 5
    g_inner = a.Func("INNER", zPAR_TYPE_INT);
    // The 77 and 88 have to be dropped when INNER ends. If they stayed, the MINUS in WRAP would
    // take 88 instead of its own 3 and give 807.
    a.Op(zPAR_TOK_PUSHINT, 77).Op(zPAR_TOK_PUSHINT, 88).Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_RET);
    // OUTER: SELF.V = 1000 - (100 + CallsBack())
    int outer = a.Func("OUTER", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_SETINSTANCE, self);
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("CALLSBACK")).Op(zPAR_TOK_PUSHINT, 100).Op(zPAR_OP_PLUS);
    // The left operand is on top: 1000 - (100 + 5) = 895. Member V is then resolved through the
    // current instance, which was set before the built-in ran.
    a.Op(zPAR_TOK_PUSHINT, 1000).Op(zPAR_OP_MINUS).Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_OP_IS);
    a.Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_TOK_RET);
    int object = 0;
    p.SetInstance("self", &object);
    // operands below the call: 1000 and 100 wait while INNER runs
    int wrapper = a.Func("WRAP", zPAR_TYPE_INT);
    // The 3 is pushed before the call and waits on the stack while OUTER, CallsBack and INNER run.
    // OUTER's result lands above it, so MINUS computes 895 - 3 = 892. CALL takes a code position,
    // whereas CALLEXTERN takes a symbol index.
    a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_CALL, a.S(outer)->GetStackPos()).Op(zPAR_OP_MINUS).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(wrapper)), 895 - 3);
    EXPECT_EQ(object, 895); // the current instance came back after the built-in
    // OUTER was entered by a CALL opcode, which does not change the current function. CallFunc
    // does, so after the nested call to INNER the value is WRAP again.
    EXPECT_EQ(g_funcSeen, wrapper);
    EXPECT_EQ(p.GetCurrentFunc(), -1);
    EXPECT_EQ(fatals, 0);
}

int g_rebindTo = 0;
int Rebinds() {
    g_parser->GetSymbol("SELF")->SetInstanceAdr(&g_rebindTo);
    return 0;
}

// SELF is selected three times by the same symbol index but is bound to a different object each
// time. Skipping the selection because the symbol is unchanged would send the second write to
// first instead of g_rebindTo.
TEST_F(NativeTest, SettingTheSameInstanceAgainSeesItsNewBinding) {
    g_parser = &p;
    p.DefineExternal("Rebinds", &Rebinds, zPAR_TYPE_VOID, 0);
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 1);
    int m = a.Sym("CL.V", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
    int self = a.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int other = a.Sym("OTHER", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int first = 0, third = 0;
    g_rebindTo = 0;
    p.SetInstance("SELF", &first);
    p.SetInstance("OTHER", &third);
    int f = a.Func("F", zPAR_TYPE_VOID);
    // Emits code for SELF.V = v, including a new selection of SELF each time.
    auto set = [&](int v) {
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHINT, v).Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_OP_IS);
    };
    set(1);
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("REBINDS")); // a built-in binds SELF anew
    set(2);
    a.Op(zPAR_TOK_PUSHINST, other).Op(zPAR_TOK_PUSHINST, self).Op(zPAR_TOK_ASSIGNINST); // SELF = OTHER
    set(3);
    a.Op(zPAR_TOK_RET);
    p.CallFunc(f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(g_rebindTo, 2);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(fatals, 0);
}

int ResetsItsParser() {
    g_parser->Reset();
    return 0;
}

// The built-in removes the code that is being executed. The run has to end as soon as it returns,
// so the PUSHINT 1 is never reached and the result is 0.
TEST_F(NativeTest, ScriptsReplacedByABuiltInStopTheRun) {
    g_parser = &p;
    p.DefineExternal("ResetsItsParser", &ResetsItsParser, zPAR_TYPE_VOID, 0);
    int f = a.Func("F", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_CALLEXTERN, p.GetIndex("RESETSITSPARSER")).Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(f)), 0);
    EXPECT_TRUE(Logged("scripts replaced while running"));
    // Only symbol 0, the help symbol, is left after the reset.
    EXPECT_EQ(p.GetSymbolTable().GetNumInList(), 1);
}

TEST_F(NativeTest, InstancesAndTheirQueries) {
    int cl = a.Sym("C_ITEM", zPAR_TYPE_CLASS, 1);
    int member = a.Sym("C_ITEM.VALUE", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
    int proto = a.Sym("IT_PROTO", zPAR_TYPE_PROTOTYPE, 0, 0, cl);
    int var = a.Sym("ITEM", zPAR_TYPE_INSTANCE, 0, 0, cl);
    int local = a.Sym("F.IT", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
    // IT_SWORD reaches the class through the prototype, IT_AXE directly; the class queries below
    // must handle both.
    int sword = a.Sym("IT_SWORD", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, proto);
    int axe = a.Sym("IT_AXE", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
    // IT_PROTO: VALUE = 3; IT_SWORD: IT_PROTO(); VALUE += 4
    a.S(proto)->SetStackPos(a.Here());
    a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHVAR, member).Op(zPAR_OP_IS).Op(zPAR_TOK_RET);
    a.S(sword)->SetStackPos(a.Here());
    // The prototype's code runs on the same object as the instance's own: it sets 3, then the
    // instance adds 4, giving 7.
    a.Op(zPAR_TOK_CALL, a.S(proto)->GetStackPos());
    a.Op(zPAR_TOK_PUSHINT, 4)
        .Op(zPAR_TOK_PUSHVAR, member)
        .Op(zPAR_OP_ISPLUS)
        .Op(zPAR_TOK_PUSHINT, 9)
        .Op(zPAR_TOK_RET);
    // IT_AXE shares the code of IT_SWORD; here it serves only the queries.
    a.S(axe)->SetStackPos(a.S(sword)->GetStackPos());

    int value = 0;
    EXPECT_EQ(p.CreateInstance("it_sword", &value, "C_ITEM"), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(p.GetDataStack().GetDepth(), 0); // the initialiser's leftovers go with it
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), a.S(sword));
    // A class symbol is not an instance, so creation is refused with 0.
    EXPECT_EQ(p.CreateInstance(cl, &value, "C_ITEM"), 0);
    EXPECT_EQ(p.CreatePrototype(proto, &value, "C_ITEM"), 1);
    EXPECT_EQ(value, 3);
    // no native object: the member writes are lost
    EXPECT_EQ(p.CreateInstance(sword, nullptr, "C_ITEM"), 1);
    EXPECT_EQ(value, 3);

    EXPECT_EQ(p.SetInstance("item", &value), 1);
    EXPECT_EQ(a.S(var)->GetInstanceAdr(), &value);
    EXPECT_EQ(p.SetInstance(proto, &value), 0);

    // The search includes the start index. To continue, pass the last hit plus one; -1 marks the
    // end.
    EXPECT_EQ(p.GetInstance(cl, 0), sword); // skips the variable and the dotted name
    EXPECT_EQ(p.GetInstance(cl, sword + 1), axe);
    EXPECT_EQ(p.GetInstance(cl, axe + 1), -1);
    EXPECT_EQ(p.GetPrototype(cl, 0), proto);
    EXPECT_TRUE(p.MatchClass(sword, "c_item"));
    EXPECT_FALSE(p.MatchClass(member, "C_ITEM"));
    EXPECT_EQ(p.GetBaseClass(sword), cl);
    // A member was created with the class as its parent, but it still counts as its own base class
    // and has no base.
    EXPECT_EQ(p.GetBaseClass(member), member);
    EXPECT_EQ(p.GetBase(sword), proto);
    EXPECT_EQ(p.GetBase(member), -1);
    (void)local;
    // Preset to 9 to show that both outputs are written even for an invalid index.
    int type = 9, ele = 9;
    EXPECT_EQ(p.GetSymbolInfo(1 << 20, type, ele), "");
    EXPECT_EQ(type, 0);
    EXPECT_EQ(ele, -1);
    EXPECT_EQ(p.GetSymbolInfo(member, type, ele), "C_ITEM.VALUE");
    EXPECT_EQ(type, zPAR_TYPE_INT);
    EXPECT_EQ(p.GetText(member, 0), "");
}

// An instance laid over a native object of another class would write that class's members
// over the object's fields (past its end for a larger class): refused, the object untouched.
TEST_F(NativeTest, InstancesOfAnotherClassAreNotLaidOverAnObject) {
    const int info = a.Sym("C_INFO", zPAR_TYPE_CLASS, 1);
    const int infoNr = a.Sym("C_INFO.NR", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, info);
    const int npc = a.Sym("C_NPC", zPAR_TYPE_CLASS, 2);
    a.Sym("C_NPC.ID", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, npc);
    const int npcHp = a.Sym("C_NPC.HP", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, npc);
    // HP is the second int of C_NPC and lies at offset 4. C_INFO holds a single int, so a write to
    // HP would land just behind an info's block.
    a.S(npcHp)->SetOffset(4);
    const int infoProto = a.Sym("INFO_PROTO", zPAR_TYPE_PROTOTYPE, 0, 0, info);
    const int npcProto = a.Sym("NPC_PROTO", zPAR_TYPE_PROTOTYPE, 0, 0, npc);
    const int dia = a.Sym("DIA_HELLO", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, info);
    const int diaProto = a.Sym("DIA_BYE", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, infoProto);
    const int hero = a.Sym("PC_HERO", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, npc);
    const int guard = a.Sym("GUARD", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, npcProto);
    const int orphan = a.Sym("ORPHAN", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST);
    // the infos set NR = 5; the characters write HP, four bytes past an info's block
    for (int sym : {infoProto, dia, diaProto}) {
        a.S(sym)->SetStackPos(a.Here());
        a.Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_PUSHVAR, infoNr).Op(zPAR_OP_IS).Op(zPAR_TOK_RET);
    }
    for (int sym : {npcProto, hero, guard, orphan}) {
        a.S(sym)->SetStackPos(a.Here());
        a.Op(zPAR_TOK_PUSHINT, 66).Op(zPAR_TOK_PUSHVAR, npcHp).Op(zPAR_OP_IS).Op(zPAR_TOK_RET);
    }
    // One row per call: the symbol, whether it goes through CreatePrototype, the class the caller
    // expects, the return value, and the warning to look for. A null warning means that none is
    // checked.
    struct Case {
        const char* what;
        int symbol;
        bool prototype;
        const char* cls;
        int created;
        const char* warning;
    };
    const Case cases[] = {
        {"an instance of the class", dia, false, "C_INFO", 1, nullptr},
        {"through a prototype of the class", diaProto, false, "C_INFO", 1, nullptr},
        {"the class named in lower case", dia, false, "c_info", 1, nullptr},
        {"a prototype of the class", infoProto, true, "C_INFO", 1, nullptr},
        {"an instance of another class", hero, false, "C_INFO", 0,
         "PC_HERO is an instance of C_NPC, not of C_INFO"},
        {"through a prototype of another class", guard, false, "C_INFO", 0,
         "GUARD is an instance of C_NPC, not of C_INFO"},
        {"a prototype of another class", npcProto, true, "C_INFO", 0, "NPC_PROTO is an instance of C_NPC"},
        {"an instance of no class", orphan, false, "C_INFO", 0, "ORPHAN is an instance of no class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a warning logged by an earlier case could satisfy the check of a later
        // one.
        lines.clear();
        // The second int catches a stray HP write within the array, so a failure shows as a wrong
        // value and not as a write out of bounds.
        std::int32_t block[2] = {0, 0}; // the info's block and what lies behind it
        const int made = c.prototype ? p.CreatePrototype(c.symbol, block, c.cls)
                                     : p.CreateInstance(c.symbol, block, c.cls);
        EXPECT_EQ(made, c.created);
        EXPECT_EQ(block[0], c.created ? 5 : 0);
        EXPECT_EQ(block[1], 0);
        if (c.warning) { EXPECT_TRUE(Logged(c.warning)); }
    }
    // by name as well
    std::int32_t block[2] = {0, 0};
    EXPECT_EQ(p.CreateInstance("pc_hero", block, "C_INFO"), 0);
    EXPECT_EQ(block[1], 0);
}

TEST_F(NativeTest, ClassSizeAndClassOffset) {
    int cl = a.Sym("C_NPC", zPAR_TYPE_CLASS, 2);
    int m1 = a.Sym("C_NPC.A", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
    int m2 = a.Sym("C_NPC.B", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, cl);
    // The script size is 4 bytes for the int plus 20 for the string. The class name is accepted in
    // any case here, unlike in AddClassOffset below.
    EXPECT_EQ(p.CheckClassSize("c_npc", 24), 1);
    EXPECT_EQ(p.CheckClassSize(cl, 20), 0);
    EXPECT_TRUE(Logged("U:PAR: Class - size not compatible : C_NPC\nCPP - size : 20\nScript - size : 24"));
    EXPECT_EQ(p.CheckClassSize(m1, 4), 0);
    // The two refused checks together count as one fatal.
    EXPECT_EQ(fatals, 1);

    p.AddClassOffset("C_NPC", 288); // not linked: members move
    EXPECT_EQ(a.S(cl)->GetClassOffset(), 288);
    EXPECT_EQ(a.S(m1)->GetOffset(), 288);
    // 288 plus the 4 bytes of member A.
    EXPECT_EQ(a.S(m2)->GetOffset(), 292);
    p.AddClassOffset("c_npc", 288); // exact name only
    EXPECT_EQ(a.S(m1)->GetOffset(), 288);
}

// ---- a native class that scripts overlay -------------------------------------------------------------

#pragma pack(push, 4)
struct TNpcScript {
    // Native counterpart of the C_NPC members declared in the overlay test; order, types and array
    // sizes must agree with them. Packing to 4 limits member alignment, so name can start right
    // behind id at 4.
    int id;
    zSTRING name;
    int attribute[4];
    float speed;
    // Holds the symbol index of a script function, not a native pointer, and is valid only for the
    // parser that filled it.
    int onDeath;
};
#pragma pack(pop)
// The offsets follow from the sizes: id 4, name 20, attribute 16, speed 4, onDeath 4, which adds
// up to 48 without padding.
zPAR_BLOCK_OFFSET(TNpcScript, id, 0) zPAR_BLOCK_OFFSET(TNpcScript, name, 4)
    zPAR_BLOCK_OFFSET(TNpcScript, attribute, 24) zPAR_BLOCK_OFFSET(TNpcScript, speed, 40)
        zPAR_BLOCK_OFFSET(TNpcScript, onDeath, 44) static_assert(sizeof(TNpcScript) == 48);

// The members before and after the script block have known values, so a write that misses the
// block at either end shows up in them.
class TestNpc {
public:
    virtual ~TestNpc() = default;
    double nativeState = 1.25;
    std::string label = "native";
    TNpcScript script{};
    int after = 0xBEEF;
};

// Reads the index first, since it was pushed last, then the instance. A null object or an index
// outside 0 to 3 gives -1 without touching the array.
int NpcGetAttribute() { // (INSTANCE, INT) -> INT
    zCParser* par = zCParser::GetParser();
    int k = 0;
    par->GetParameter(k);
    // The bound address is that of the whole TestNpc, not of its script block, so SetInstance must
    // be given a TestNpc.
    auto* npc = static_cast<TestNpc*>(par->GetInstance());
    par->SetReturn(npc && k >= 0 && k < 4 ? npc->script.attribute[k] : -1);
    return 0;
}

// C_NPC at class offset 288 over TestNpc's block: built and compiled in one parser, loaded
// from its compiled file in another, as the game does.
TEST_F(NativeTest, ScriptClassOverlaidOnANativeClass) {
    std::string dir = testsupport::ScratchDir("overlay");
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    {
        // This parser ends with the enclosing block, so whatever the second parser knows of the
        // scripts must come from the saved file.
        zCParser src;
        Asm b(src);
        src.DefineExternal("Npc_GetAttribute", &NpcGetAttribute, zPAR_TYPE_INT, zPAR_TYPE_INSTANCE,
                           zPAR_TYPE_INT, 0);
        int cl = b.Sym("C_NPC", zPAR_TYPE_CLASS, 5);
        int id = b.Sym("C_NPC.ID", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
        int name = b.Sym("C_NPC.NAME", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, cl);
        int attr = b.Sym("C_NPC.ATTRIBUTE", zPAR_TYPE_INT, 4, zPAR_FLAG_CLASSVAR, cl);
        int speed = b.Sym("C_NPC.SPEED", zPAR_TYPE_FLOAT, 1, zPAR_FLAG_CLASSVAR, cl);
        int onDeath = b.Sym("C_NPC.ONDEATH", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CLASSVAR, cl);
        int self = b.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cl);
        int lit = b.Sym("\xFF"
                        "10000",
                        zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
        b.S(lit)->SetValue(zSTRING("hero"));
        // Moves the members before saving, so the offsets in the compiled file include 288;
        // ATTRIBUTE, at 24 within the class, becomes 312.
        src.AddClassOffset("C_NPC", 288);
        ASSERT_EQ(b.S(attr)->GetOffset(), 288 + 24);
        // FUNC INT DIES() { RETURN 1; };
        int dies = b.Func("DIES", zPAR_TYPE_INT);
        b.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET);
        // INSTANCE PC_HERO (C_NPC) { ID = 12; NAME = "hero"; ATTRIBUTE[3] = 50; SPEED = 1.5; ONDEATH = DIES;
        // };
        int hero = b.Sym("PC_HERO", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
        b.S(hero)->SetStackPos(b.Here());
        b.Op(zPAR_TOK_PUSHINT, 12).Op(zPAR_TOK_PUSHVAR, id).Op(zPAR_OP_IS);
        b.Op(zPAR_TOK_PUSHVAR, lit).Op(zPAR_TOK_PUSHVAR, name).Op(zPAR_TOK_ASSIGNSTR);
        b.Op(zPAR_TOK_PUSHINT, 50).Elem(attr, 3).Op(zPAR_OP_IS);
        b.Float(1.5f).Op(zPAR_TOK_PUSHVAR, speed).Op(zPAR_TOK_ASSIGNFLOAT);
        // A function is assigned by its symbol index, pushed as an ordinary int.
        b.Op(zPAR_TOK_PUSHINT, dies).Op(zPAR_TOK_PUSHVAR, onDeath).Op(zPAR_TOK_ASSIGNFUNC);
        b.Op(zPAR_TOK_RET);
        // FUNC INT SCORE() { RETURN SELF.ID + Npc_GetAttribute(SELF, 3); };
        b.Func("SCORE", zPAR_TYPE_INT);
        b.Op(zPAR_TOK_PUSHINST, self)
            .Op(zPAR_TOK_PUSHINT, 3)
            .Op(zPAR_TOK_CALLEXTERN, src.GetIndex("NPC_GETATTRIBUTE"));
        // SELF is selected again for reading ID. The sum is 12 from ID plus 50 from ATTRIBUTE[3],
        // so SCORE returns 62.
        b.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHVAR, id).Op(zPAR_OP_PLUS).Op(zPAR_TOK_RET);
        ASSERT_EQ(src.SaveDat("NPCS.DAT"), 0);
    }

    zCParser game;
    // The native function address has to be registered in this parser as well; a file cannot
    // supply it.
    game.DefineExternal("Npc_GetAttribute", &NpcGetAttribute, zPAR_TYPE_INT, zPAR_TYPE_INSTANCE,
                        zPAR_TYPE_INT, 0);
    ASSERT_EQ(game.Parse("scripts\\npcs.src"), 0);
    // 288 is the class offset used in the scripts, while the third argument is where the block
    // really lies in TestNpc. The two need not be equal; the parser needs both to place the
    // members.
    game.AddClassOffset("C_NPC", 288, zPAR_BLOCK_POS(TestNpc, script));
    ASSERT_EQ(game.CheckClassSize("C_NPC", static_cast<int>(sizeof(TNpcScript))), 1);

    TestNpc npc;
    // The object passed in is the whole TestNpc; the parser finds the script block inside it.
    ASSERT_EQ(game.CreateInstance("PC_HERO", &npc, "C_NPC"), 1);
    EXPECT_EQ(npc.script.id, 12);
    EXPECT_EQ(npc.script.name, "hero");
    EXPECT_EQ(npc.script.attribute[3], 50);
    EXPECT_EQ(npc.script.speed, 1.5f);
    EXPECT_EQ(npc.script.onDeath, game.GetIndex("DIES"));
    EXPECT_EQ(npc.nativeState, 1.25);
    EXPECT_EQ(npc.label, "native");
    EXPECT_EQ(npc.after, 0xBEEF);

    game.SetInstance("SELF", &npc);
    EXPECT_EQ(IntResult(game.CallFunc(zSTRING("SCORE"))), 62);
    // The index stored by the initialiser can be passed straight to CallFunc, which runs DIES and
    // gets 1.
    EXPECT_EQ(IntResult(game.CallFunc(npc.script.onDeath)), 1);
    EXPECT_EQ(fatals, 0);

    // a compiled file whose class offset differs from the native one
    game.AddClassOffset("C_NPC", 280);
    EXPECT_TRUE(Logged("Dat-File is not compatible (Classoffset changed) ! Please reparse !"));
}

} // namespace
