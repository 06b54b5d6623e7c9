#include "tests/engine/script/script_support.h"

#include <climits>
#include <functional>

using scripttest::Asm;
using scripttest::IntResult;
using scripttest::LogFixture;

namespace {

struct MachineTest : LogFixture {
    zCParser p;
    Asm a{p};
};

struct BinaryCase {
    int op, left, right, expected;
};

TEST_F(MachineTest, BinaryOperatorsTakeTheLastPushedAsLeftOperand) {
    const BinaryCase cases[] = {
        {zPAR_OP_PLUS, 7, 3, 10},
        {zPAR_OP_MINUS, 3, 7, -4},
        {zPAR_OP_MUL, -6, 7, -42},
        {zPAR_OP_DIV, -7, 2, -3},
        {zPAR_OP_MOD, -7, 2, -1},
        {zPAR_OP_MOD, 7, -2, 1},
        {zPAR_OP_OR, 12, 3, 15},
        {zPAR_OP_AND, 12, 6, 4},
        {zPAR_OP_LOWER, 2, 3, 1},
        {zPAR_OP_LOWER, -3, -3, 0},
        {zPAR_OP_HIGHER, 3, -2, 1},
        {zPAR_OP_LOG_OR, 0, -5, 1},
        {zPAR_OP_LOG_OR, 0, 0, 0},
        {zPAR_OP_LOG_AND, 4, 0, 0},
        {zPAR_OP_LOG_AND, -1, 2, 1},
        {zPAR_OP_SHIFTL, 1, 33, 2},
        {zPAR_OP_SHIFTL, -1, 4, -16},
        {zPAR_OP_SHIFTR, -16, 2, -4},
        {zPAR_OP_SHIFTR, 256, 36, 16},
        {zPAR_OP_LOWER_EQ, 3, 3, 1},
        {zPAR_OP_EQUAL, 3, 4, 0},
        {zPAR_OP_NOTEQUAL, 3, 4, 1},
        {zPAR_OP_HIGHER_EQ, -1, 0, 0},
        // 32-bit wrap-around, no undefined results
        {zPAR_OP_PLUS, INT_MAX, 1, INT_MIN},
        {zPAR_OP_MUL, 65536, 65536, 0},
        {zPAR_OP_DIV, INT_MIN, -1, INT_MIN},
        {zPAR_OP_MOD, INT_MIN, -1, 0},
    };
    for (const BinaryCase& c : cases) {
        p.Reset();
        int f = a.Func("T", zPAR_TYPE_INT);
        a.Op(zPAR_TOK_PUSHINT, c.right).Op(zPAR_TOK_PUSHINT, c.left).Op(c.op).Op(zPAR_TOK_RET);
        EXPECT_EQ(IntResult(p.CallFunc(f)), c.expected) << "op " << c.op << " " << c.left << "," << c.right;
    }
    EXPECT_EQ(fatals, 0);
}

TEST_F(MachineTest, UnaryOperators) {
    const int cases[][3] = {
        {zPAR_OP_UN_PLUS, 5, 5}, {zPAR_OP_UN_MINUS, 5, -5}, {zPAR_OP_UN_MINUS, INT_MIN, INT_MIN},
        {zPAR_OP_UN_NOT, 0, 1},  {zPAR_OP_UN_NOT, -3, 0},   {zPAR_OP_UN_NEG, 0, -1}};
    for (const auto& c : cases) {
        p.Reset();
        int f = a.Func("T", zPAR_TYPE_INT);
        a.Op(zPAR_TOK_PUSHINT, c[1]).Op(c[0]).Op(zPAR_TOK_RET);
        EXPECT_EQ(IntResult(p.CallFunc(f)), c[2]) << "op " << c[0];
    }
}

TEST_F(MachineTest, DivisionByZeroGivesZeroAndGoesOn) {
    int x = a.Sym("X", zPAR_TYPE_INT);
    int f = a.Func("T", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_IS);
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISDIV); // X /= 0
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHINT, 9).Op(zPAR_OP_MOD);
    a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_PLUS).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(f)), 0);
    EXPECT_EQ(Count("division by zero"), 2);
    EXPECT_EQ(fatals, 0);
}

TEST_F(MachineTest, AssignmentsToVariablesAndArrays) {
    int x = a.Sym("X", zPAR_TYPE_INT);
    int arr = a.Sym("ARR", zPAR_TYPE_INT, 3);
    int fl = a.Sym("FL", zPAR_TYPE_FLOAT, 3);
    int s = a.Sym("S", zPAR_TYPE_STRING, 2);
    int lit = a.Sym("\xFF"
                    "10000",
                    zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
    a.S(lit)->SetValue(zSTRING("text"));
    int f = a.Func("T", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, 6).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_IS);      // X = 6
    a.Op(zPAR_TOK_PUSHINT, 4).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISPLUS);  // X += 4
    a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISMINUS); // X -= 3
    a.Op(zPAR_TOK_PUSHINT, 6).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISMUL);   // X *= 6
    a.Op(zPAR_TOK_PUSHINT, -4).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISDIV);  // X /= -4 -> -10
    a.Op(zPAR_TOK_PUSHVAR, x).Elem(arr, 2).Op(zPAR_TOK_ASSIGNFUNC);        // ARR[2] = X
    a.Float(2.5f).Elem(fl, 2).Op(zPAR_TOK_ASSIGNFLOAT);                    // FL[2] = 2.5
    a.Op(zPAR_TOK_PUSHVAR, lit).Elem(s, 1).Op(zPAR_TOK_ASSIGNSTR);         // S[1] = "text"
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHINT, 7).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_ASSIGNSTRP);
    a.Elem(arr, 2).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(f)), -10);
    EXPECT_EQ(p.GetInt(x, 0), 7); // 71: target, drop one, value
    EXPECT_EQ(p.GetInt(arr, 2), -10);
    float v = 0;
    a.S(fl)->GetValue(v, 2);
    EXPECT_EQ(v, 2.5f);
    EXPECT_EQ(p.GetText(s, 1), "text");
    EXPECT_EQ(p.GetText(s, 0), "");
    // opcode 65 on a one-element int addresses the symbol's own value word
    EXPECT_EQ(a.S(x)->GetDataAdr(0), a.S(x)->GetDataAdr(5));
}

TEST_F(MachineTest, ValuesOfOtherTagsReadAsZeroAndMissingTargetsStoreNothing) {
    int x = a.Sym("X", zPAR_TYPE_INT);
    a.S(x)->SetValue(11);
    int f = a.Func("T", zPAR_TYPE_INT);
    // a value with a foreign tag is 0, and a target that is a plain value stores nothing
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHINT, x).Op(zPAR_OP_IS);
    a.Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_PUSHINST, 1).Op(zPAR_OP_PLUS).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(f)), 5);
    EXPECT_EQ(p.GetInt(x, 0), 11);
}

TEST_F(MachineTest, JumpsCallsAndRecursion) {
    // DOWN(N): COUNT += 1; IF N == 0 { RETURN 7; }; RETURN DOWN(N - 1);
    int count = a.Sym("COUNT", zPAR_TYPE_INT);
    int down = a.Func("DOWN", zPAR_TYPE_INT, {zPAR_TYPE_INT});
    int n = down + 1;
    int start = a.S(down)->GetStackPos();
    a.Prologue(down);
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, count).Op(zPAR_OP_ISPLUS);
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_EQUAL);
    a.Op(zPAR_TOK_JUMPF, 0);
    int patch = a.Here() - 4;
    a.Op(zPAR_TOK_PUSHINT, 7).Op(zPAR_TOK_RET);
    a.Patch(patch, a.Here());
    a.Op(zPAR_TOK_PUSHINT, 1)
        .Op(zPAR_TOK_PUSHVAR, n)
        .Op(zPAR_OP_MINUS)
        .Op(zPAR_TOK_CALL, start)
        .Op(zPAR_TOK_RET);
    EXPECT_EQ(scripttest::IntResult(p.CallFunc(down, 100)), 7);
    EXPECT_EQ(p.GetInt(count, 0), 101);
    EXPECT_EQ(p.GetInt(n, 0), 0); // locals are one storage for all calls

    // JUMPF falls through for any value but 0, negative ones included
    int t = a.Func("T", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, -1).Op(zPAR_TOK_JUMPF, 0);
    int p1 = a.Here() - 4;
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_JUMP, 0);
    int p2 = a.Here() - 4;
    a.Patch(p1, a.Here());
    a.Op(zPAR_TOK_PUSHINT, 2);
    a.Patch(p2, a.Here());
    a.Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(t)), 1);
    EXPECT_EQ(fatals, 0);
}

TEST_F(MachineTest, InstancesAndMembers) {
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 2);
    int ma = a.Sym("CL.A", zPAR_TYPE_INT, 3, zPAR_FLAG_CLASSVAR, cl);
    int ms = a.Sym("CL.S", zPAR_TYPE_STRING, 3, zPAR_FLAG_CLASSVAR, cl);
    int i1 = a.Sym("I1", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
    int dst = a.Sym("DST", zPAR_TYPE_INSTANCE, 0, 0, cl);
    // a second class, of one int: an instance of either class must not address the other's object
    int small = a.Sym("SMALL", zPAR_TYPE_CLASS, 1);
    a.Sym("SMALL.N", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, small);
    int other = a.Sym("OTHER", zPAR_TYPE_INSTANCE, 0, 0, small);
    int lit = a.Sym("\xFF"
                    "10000",
                    zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
    a.S(lit)->SetValue(zSTRING("str"));
#pragma pack(push, 4)
    struct Block {
        int a[3];
        zSTRING s[3];
    } x{}, y{};
#pragma pack(pop)
    static_assert(sizeof(Block) == 72);
    EXPECT_EQ(a.S(cl)->GetOffset(), 72);
    a.S(i1)->SetInstanceAdr(&x);
    int f = a.Func("T", zPAR_TYPE_VOID);
    a.Op(zPAR_TOK_SETINSTANCE, i1);
    a.Op(zPAR_TOK_PUSHINT, 8).Elem(ma, 2).Op(zPAR_OP_IS); // I1.A[2] = 8
    a.Op(zPAR_TOK_PUSHVAR, lit).Elem(ms, 2).Op(zPAR_TOK_ASSIGNSTR);
    a.Op(zPAR_TOK_PUSHINST, i1).Op(zPAR_TOK_PUSHINST, dst).Op(zPAR_TOK_ASSIGNINST); // DST = I1
    // instance assignment between a class symbol and an instance changes nothing
    a.Op(zPAR_TOK_PUSHINST, cl).Op(zPAR_TOK_PUSHINST, dst).Op(zPAR_TOK_ASSIGNINST);
    // nor between instances of two classes, either way
    a.Op(zPAR_TOK_PUSHINST, i1).Op(zPAR_TOK_PUSHINST, other).Op(zPAR_TOK_ASSIGNINST);
    a.Op(zPAR_TOK_PUSHINST, other).Op(zPAR_TOK_PUSHINST, dst).Op(zPAR_TOK_ASSIGNINST);
    a.Op(zPAR_TOK_RET);
    zCPar_Symbol::SetUseInstance(nullptr);
    p.CallFunc(f);
    EXPECT_EQ(x.a[2], 8);
    EXPECT_EQ(x.s[2], "str");
    EXPECT_EQ(a.S(dst)->GetInstanceAdr(), &x);
    EXPECT_EQ(a.S(other)->GetInstanceAdr(), nullptr);
    EXPECT_EQ(a.S(cl)->GetOffset(), 72);
    EXPECT_EQ(zCPar_Symbol::GetUseInstance(), a.S(i1)); // 74 leaves the current instance
    // element 2 of an int member lies at its offset + 8, of a string member at + 40
    a.S(i1)->SetInstanceAdr(&y);
    zCPar_Symbol::SetUseInstance(a.S(i1));
    EXPECT_EQ(a.S(ma)->GetDataAdr(2), &y.a[2]);
    EXPECT_EQ(a.S(ms)->GetDataAdr(2), &y.s[2]);
}

// A class offset added after a run moves the members the next run addresses.
TEST_F(MachineTest, MembersFollowAClassOffsetAddedBetweenRuns) {
    int cl = a.Sym("CL", zPAR_TYPE_CLASS, 1);
    int ma = a.Sym("CL.A", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cl);
    int i1 = a.Sym("I1", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cl);
    int x[3] = {};
    a.S(i1)->SetInstanceAdr(x);
    int f = a.Func("T", zPAR_TYPE_VOID);
    // I1.A += 5 through a fused run, then I1.A = I1.A + 1 through single instructions
    a.Op(zPAR_TOK_SETINSTANCE, i1).Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_PUSHVAR, ma).Op(zPAR_OP_ISPLUS);
    a.Op(zPAR_TOK_SETINSTANCE, i1).Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, ma).Op(zPAR_OP_PLUS);
    a.Op(zPAR_TOK_SETINSTANCE, i1).Op(zPAR_TOK_PUSHVAR, ma).Op(zPAR_OP_IS).Op(zPAR_TOK_RET);
    p.CallFunc(f);
    EXPECT_EQ(x[0], 6);
    p.AddClassOffset("CL", 8);
    p.CallFunc(f);
    EXPECT_EQ(x[0], 6);
    EXPECT_EQ(x[2], 6);
    EXPECT_EQ(x[1], 0);
}

TEST_F(MachineTest, UndefinedOpcodeIsAnError) {
    int x = a.Sym("X", zPAR_TYPE_INT);
    int f = a.Func("T", zPAR_TYPE_VOID);
    a.Op(10).Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_IS).Op(zPAR_TOK_RET);
    // fatal by default: the script stops
    p.CallFunc(f);
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("Fatal: 0 U:PAR: Error DoStack. ( line 0 )"));
    EXPECT_EQ(p.GetInt(x, 0), 0);
    EXPECT_EQ(p.Error(), 1);
    // without stop-on-error the next byte is executed
    p.SetStopOnError(0);
    p.CallFunc(f);
    EXPECT_EQ(fatals, 1);
    EXPECT_EQ(p.GetInt(x, 0), 1);
    // every undefined opcode reports
    for (int op : {23, 29, 34, 59, 63, 66, 68, 69, 77, 79, 81, 244, 246, 255}) {
        p.Reset();
        int g = a.Func("G", zPAR_TYPE_VOID);
        a.Op(op).Op(zPAR_TOK_RET);
        (void)g;
        lines.clear();
        p.CallFunc(g);
        EXPECT_TRUE(Logged("Error DoStack.")) << op;
    }
}

TEST_F(MachineTest, BrokenCodeIsStoppedNeverFollowed) {
    int x = a.Sym("X", zPAR_TYPE_INT, 2);
    struct Case {
        const char* what;
        std::function<void()> emit;
        const char* report;
    } cases[] = {
        {"jump behind the code", [&] { a.Op(zPAR_TOK_JUMP, 100000); },
         "code position outside the code : 100000"},
        {"negative jump", [&] { a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_JUMPF, -5); }, "code position outside"},
        {"call behind the code", [&] { a.Op(zPAR_TOK_CALL, 1 << 30); }, "code position outside"},
        {"symbol index", [&] { a.Op(zPAR_TOK_PUSHVAR, 999); }, "invalid symbol index : 999"},
        {"negative symbol index", [&] { a.Op(zPAR_TOK_SETINSTANCE, -1); }, "invalid symbol index : -1"},
        {"instance index", [&] { a.Op(zPAR_TOK_PUSHINST, 12345); }, "invalid symbol index"},
        {"array element", [&] { a.Elem(x, 2); }, "array index out of range : X[ 2 ]"},
        {"external index", [&] { a.Op(zPAR_TOK_CALLEXTERN, x); }, "external function not bound : X"},
        {"no return", [&] { a.Op(zPAR_TOK_PUSHINT, 1); }, "code ends without return"},
        {"cut operand", [&] { a.Op(zPAR_TOK_PUSHINT); }, "code ends without return"},
        {"cut element byte", [&] { a.Op(zPAR_TOK_PUSH_ARRAYVAR, x); }, "code ends without return"},
    };
    for (auto& c : cases) {
        a.code.Clear();
        int f = a.Func(std::string("F") + std::to_string(a.tab.GetNumInList()), zPAR_TYPE_INT);
        c.emit();
        lines.clear();
        int before = fatals;
        p.CallFunc(f);
        EXPECT_EQ(fatals, before + 1) << c.what;
        EXPECT_TRUE(Logged(c.report)) << c.what;
        EXPECT_EQ(p.GetDataStack().floor, 0);
    }
    // an entry position outside the code
    a.S(a.Func("BAD", zPAR_TYPE_VOID))->SetStackPos(-3);
    p.CallFunc(a.tab.GetIndex(zSTRING("BAD")));
    EXPECT_TRUE(Logged("code position outside the code : -3"));
}

// A code position is a value scripts can overwrite (a damaged compiled file may do it): the
// engine never starts a function or an initialiser inside an instruction, where an operand byte
// would be taken for an opcode.
TEST_F(MachineTest, CodeIsNeverStartedInsideAnInstruction) {
    p.SetStopOnError(0);
    const int target = a.Func("TARGET", zPAR_TYPE_VOID);
    a.Op(zPAR_TOK_PUSHINT, 0x80).Op(zPAR_TOK_RET); // the operand's first byte is a fused form's
    const int cls = a.Sym("CL", zPAR_TYPE_CLASS, 0);
    const int inst = a.Sym("INST", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cls);
    a.S(inst)->SetStackPos(a.Here());
    a.Op(zPAR_TOK_RET);
    const int breaker = a.Func("BREAKER", zPAR_TYPE_VOID);
    for (int sym : {target, inst})
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, sym).Op(zPAR_OP_IS);
    a.Op(zPAR_TOK_RET);
    p.CallFunc(breaker);
    ASSERT_EQ(a.S(target)->GetStackPos(), 1);
    ASSERT_EQ(a.S(inst)->GetStackPos(), 1);
    lines.clear();
    p.CallFunc(target);
    EXPECT_TRUE(Logged("code position inside an instruction : 1 (TARGET)"));
    int object = 0;
    EXPECT_EQ(p.CreateInstance(inst, &object, "CL"), 1);
    EXPECT_TRUE(Logged("code position inside an instruction : 1 (INST)"));
    // code that starts on an instruction runs as before
    a.S(target)->SetStackPos(0);
    lines.clear();
    p.CallFunc(target);
    EXPECT_FALSE(Logged("inside an instruction"));
}

TEST_F(MachineTest, RecursionWithoutEndIsStopped) {
    int f = a.Func("LOOP", zPAR_TYPE_VOID);
    a.Op(zPAR_TOK_CALL, a.S(f)->GetStackPos()).Op(zPAR_TOK_RET);
    p.CallFunc(f);
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("calls nested too deep"));
    // the parser is usable afterwards
    int g = a.Func("G", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_RET);
    EXPECT_EQ(IntResult(p.CallFunc(g)), 3);
}

// f(n): if n > 0 { f(n - 1); f(n - 1); } doubles its calls at every level, within the depth
// limit: the run is stopped once it has made too many calls.
TEST_F(MachineTest, RecursionThatNeverFinishesIsStopped) {
    int f = a.Func("TWICE", zPAR_TYPE_VOID, {zPAR_TYPE_INT});
    int n = f + 1;
    int start = a.S(f)->GetStackPos();
    a.Prologue(f);
    a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_HIGHER);
    int jump = a.Here();
    a.Op(zPAR_TOK_JUMPF, 0);
    for (int k = 0; k < 2; ++k) // both arguments wait on the data stack
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_MINUS);
    a.Op(zPAR_TOK_CALL, start).Op(zPAR_TOK_CALL, start);
    a.Patch(jump + 1, a.Here());
    a.Op(zPAR_TOK_RET);

    p.CallFunc(f, 5);
    EXPECT_EQ(fatals, 0);
    p.CallFunc(f, 60);
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("too many calls in one run"));
    p.CallFunc(f, 5); // each run from the engine counts afresh
    EXPECT_EQ(fatals, 1);
}

TEST_F(MachineTest, DataStackOverflow) {
    zCPar_DataStack& ds = p.GetDataStack();
    for (int i = 0; i < zCPar_DataStack::kSize; ++i)
        ASSERT_TRUE(ds.Push(i));
    EXPECT_FALSE(ds.Push(7)); // the 1025th push
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("C: zCPar_DataStack :: Push(): stack overflow!!!"));
    EXPECT_EQ(ds.GetDepth(), 1024);
    EXPECT_EQ(ds.Pop(), 1023);
    ds.Clear();
    EXPECT_EQ(ds.Pop(), 0); // underflow reads 0
    EXPECT_EQ(ds.GetDepth(), 0);

    // a script that pushes without end stops at the overflow
    int f = a.Func("T", zPAR_TYPE_VOID);
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_JUMP, a.S(f)->GetStackPos());
    p.CallFunc(f);
    EXPECT_EQ(fatals, 2);
}

TEST_F(MachineTest, CodeMemory) {
    zCPar_Stack& code = p.GetCodeStack();
    EXPECT_EQ(code.GetStatSize(), 64000);
    code.PushString("ab");
    EXPECT_EQ(code.GetDynSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.GetCode()), 4), std::string("\x03"
                                                                                         "ab\0",
                                                                                         4));
    code.PushWord(0x1234);
    code.PushInt(-2);
    code.SetPopPos(0);
    zSTRING s;
    code.PopString(s);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(code.GetPopPos(), 4);
    EXPECT_EQ(code.PopWord(), 0x1234);
    EXPECT_EQ(code.PopInt(), -2);
    EXPECT_TRUE(code.ReachedEnd());
    EXPECT_EQ(code.PopInt(), 0); // past the end
    code.Set(6, 77);
    code.SetPopPos(6);
    EXPECT_EQ(code.PopInt(), 77);
    code.Set(9, 1); // would reach past the end
    EXPECT_TRUE(Logged("Code position out of range"));
    // growth keeps positions
    for (int i = 0; i < 20000; ++i)
        code.PushInt(i);
    EXPECT_EQ(code.GetStatSize(), 128000);
    code.SetPopPos(10 + 4 * 19999);
    EXPECT_EQ(code.PopInt(), 19999);
}

int g_steps = 0;
int StepAll(zCParser*, int) {
    ++g_steps;
    return 0;
}
int StepInto(zCParser*, int) {
    ++g_steps;
    return 1;
}

TEST_F(MachineTest, SingleStepStopsBeforeEachInstruction) {
    int inner = a.Func("INNER", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET); // 2 instructions
    int outer = a.Func("OUTER", zPAR_TYPE_INT);
    a.Op(zPAR_TOK_CALL, a.S(inner)->GetStackPos()).Op(zPAR_TOK_RET); // 2 instructions
    zCParser::SetStepFunc(&StepAll);
    p.SetStepping(1);
    g_steps = 0;
    EXPECT_EQ(IntResult(p.CallFunc(outer)), 1);
    EXPECT_EQ(g_steps, 2); // stepping over the call
    zCParser::SetStepFunc(&StepInto);
    g_steps = 0;
    p.CallFunc(outer);
    EXPECT_EQ(g_steps, 4);
    zCParser::SetStepFunc(nullptr); // no handler: single-step mode ends
    p.CallFunc(outer);
    EXPECT_EQ(p.GetStepping(), 0);
}

} // namespace

namespace {

int StepOver(zCParser*, int) {
    return 0;
}

// Runs the function once as the machine runs code and once in single-step mode (which
// executes every instruction on its own): the result, the variables and the data stack agree.
struct RunBoth {
    int result[2] = {0, 0};
    std::vector<int> vars[2];
    int depth[2] = {0, 0};
    std::size_t logLines[2] = {0, 0}; // lines each run logged (when a log is given)
};

RunBoth RunPlainAndStepped(
    zCParser& p, int f, const std::vector<int>& watch, const std::function<void()>& reset = [] {},
    const std::vector<std::string>* log = nullptr) {
    RunBoth r;
    for (int stepped = 0; stepped < 2; ++stepped) {
        reset();
        const std::size_t logged = log ? log->size() : 0;
        zCParser::SetStepFunc(stepped ? &StepOver : nullptr);
        p.SetStepping(stepped);
        void* res = p.CallFunc(f);
        r.result[stepped] = res ? IntResult(res) : INT_MIN;
        for (int v : watch)
            r.vars[stepped].push_back(p.GetInt(v, 0));
        r.depth[stepped] = p.GetDataStack().GetDepth();
        r.logLines[stepped] = log ? log->size() - logged : 0;
        p.SetStepping(0);
        zCParser::SetStepFunc(nullptr);
        p.GetDataStack().Clear();
    }
    return r;
}

} // namespace

// Runs of common instructions that the machine executes as one step give exactly what the
// instructions give one by one: every operator in every position, string operands, member
// operands unbound (value 0, no store) and through the current instance, and a jump into the
// middle of a run; a division by zero warns as often.
TEST_F(MachineTest, FusedRunsBehaveAsTheirInstructionsOneByOne) {
    const int ops[] = {zPAR_OP_PLUS,    zPAR_OP_MINUS,    zPAR_OP_MUL,   zPAR_OP_DIV,      zPAR_OP_MOD,
                       zPAR_OP_OR,      zPAR_OP_AND,      zPAR_OP_LOWER, zPAR_OP_HIGHER,   zPAR_OP_LOG_OR,
                       zPAR_OP_LOG_AND, zPAR_OP_LOWER_EQ, zPAR_OP_EQUAL, zPAR_OP_NOTEQUAL, zPAR_OP_HIGHER_EQ};
    int object[1] = {0}; // the instance's one member
    for (bool bound : {false, true})
        for (int op : ops)
            for (int y : {-3, 0, 7}) {
                p.Reset();
                int cls = a.Sym("C", zPAR_TYPE_CLASS, 1);
                int member = a.Sym("C.M", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cls);
                int inst = a.Sym("I", zPAR_TYPE_INSTANCE, 0, zPAR_FLAG_CONST, cls);
                a.S(inst)->SetInstanceAdr(object);
                int x = a.Sym("X", zPAR_TYPE_INT), yv = a.Sym("Y", zPAR_TYPE_INT);
                int r = a.Sym("R", zPAR_TYPE_INT), r2 = a.Sym("R2", zPAR_TYPE_INT),
                    r3 = a.Sym("R3", zPAR_TYPE_INT);
                int r4 = a.Sym("R4", zPAR_TYPE_INT), r5 = a.Sym("R5", zPAR_TYPE_INT),
                    r6 = a.Sym("R6", zPAR_TYPE_INT);
                int s = a.Sym("S", zPAR_TYPE_STRING), s2 = a.Sym("S2", zPAR_TYPE_STRING);
                a.S(s)->SetValue(zSTRING("text"));
                int f = a.Func("T", zPAR_TYPE_INT);
                if (bound) a.Op(zPAR_TOK_SETINSTANCE, inst);
                // an operand on top of an empty stack
                a.Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(zPAR_TOK_PUSHVAR, r6).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHINT, 7).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHINT, y).Op(zPAR_TOK_PUSHVAR, yv).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHVAR, yv)
                    .Op(zPAR_TOK_PUSHVAR, x)
                    .Op(op)
                    .Op(zPAR_TOK_PUSHVAR, r2)
                    .Op(zPAR_OP_IS);
                const int middle = a.Here() + 5; // PUSHVAR X of the next run
                a.Op(zPAR_TOK_PUSHINT, y)
                    .Op(zPAR_TOK_PUSHVAR, x)
                    .Op(op)
                    .Op(zPAR_TOK_PUSHVAR, r3)
                    .Op(zPAR_OP_IS);
                // compare and branch, both operand forms
                a.Op(zPAR_TOK_PUSHVAR, yv).Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(zPAR_TOK_JUMPF, 0);
                const int skip1 = a.Here() - 4;
                a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_ISPLUS);
                a.Patch(skip1, a.Here());
                a.Op(zPAR_TOK_PUSHINT, y).Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(zPAR_TOK_JUMPF, 0);
                const int skip2 = a.Here() - 4;
                a.Op(zPAR_TOK_PUSHINT, 10).Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_ISMINUS);
                a.Patch(skip2, a.Here());
                // string and member operands, stores into them (the instance made current again)
                a.Op(zPAR_TOK_PUSHVAR, s)
                    .Op(zPAR_TOK_PUSHVAR, x)
                    .Op(op)
                    .Op(zPAR_TOK_PUSHVAR, s2)
                    .Op(zPAR_OP_IS);
                if (bound) a.Op(zPAR_TOK_SETINSTANCE, inst);
                a.Op(zPAR_TOK_PUSHVAR, member)
                    .Op(zPAR_TOK_PUSHVAR, x)
                    .Op(op)
                    .Op(zPAR_TOK_PUSHVAR, member)
                    .Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHVAR, s).Op(zPAR_TOK_PUSHVAR, s2).Op(zPAR_TOK_ASSIGNSTR);
                // an operand on top of a value left before it, with and without a store after
                a.Op(zPAR_TOK_PUSHVAR, yv).Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(zPAR_TOK_PUSHVAR, x).Op(op);
                a.Op(zPAR_TOK_PUSHVAR, r4).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHINT, y).Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(zPAR_TOK_PUSHVAR, yv).Op(op);
                a.Op(zPAR_TOK_PUSHVAR, s).Op(op).Op(zPAR_TOK_PUSHVAR, member).Op(op).Op(zPAR_TOK_PUSHVAR, r5);
                a.Op(zPAR_OP_IS);
                // a variable and a number pushed together (as call arguments), taken by two stores;
                // a number that starts a run of its own
                a.Op(zPAR_TOK_PUSHVAR, x)
                    .Op(zPAR_TOK_PUSHINT, y)
                    .Op(op)
                    .Op(zPAR_TOK_PUSHVAR, r6)
                    .Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHVAR, yv).Op(zPAR_TOK_PUSHINT, y).Op(zPAR_TOK_PUSHVAR, x).Op(op).Op(op);
                a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_PUSHINT, y);
                a.Op(zPAR_TOK_PUSHVAR, r4).Op(zPAR_OP_IS).Op(zPAR_TOK_PUSHVAR, s2).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHVAR, r5).Op(zPAR_OP_ISPLUS);
                // once more from the middle of a run, then the value of two variables
                a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, r2).Op(zPAR_OP_ISPLUS);
                a.Op(zPAR_TOK_PUSHINT, 0)
                    .Op(zPAR_TOK_PUSHVAR, r2)
                    .Op(zPAR_OP_HIGHER_EQ)
                    .Op(zPAR_TOK_JUMPF, 0);
                const int done = a.Here() - 4;
                a.Op(zPAR_TOK_PUSHINT, -100).Op(zPAR_TOK_PUSHVAR, r2).Op(zPAR_OP_IS);
                a.Op(zPAR_TOK_PUSHINT, 5).Op(zPAR_TOK_JUMP, middle);
                a.Patch(done, a.Here());
                a.Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_TOK_PUSHVAR, r3).Op(op).Op(zPAR_TOK_RET);
                int memberAfter[2];
                int run = 0;
                const RunBoth both = RunPlainAndStepped(
                    p, f, {x, yv, r, r2, r3, r4, r5, r6},
                    [&] {
                        if (run == 1) memberAfter[0] = object[0];
                        ++run;
                        object[0] = 11;
                        zCPar_Symbol::SetUseInstance(nullptr);
                    },
                    &lines);
                memberAfter[1] = object[0];
                const auto where = [&] {
                    return "op " + std::to_string(op) + " y " + std::to_string(y) + (bound ? " bound" : "");
                };
                EXPECT_EQ(both.result[0], both.result[1]) << where();
                EXPECT_EQ(both.vars[0], both.vars[1]) << where();
                EXPECT_EQ(both.depth[0], both.depth[1]) << where();
                EXPECT_EQ(both.logLines[0], both.logLines[1]) << where();
                EXPECT_EQ(memberAfter[0], memberAfter[1]) << where();
                if (!bound) { EXPECT_EQ(memberAfter[1], 11) << where(); }
                EXPECT_EQ(p.GetText(s2, 0), "text");
            }
    EXPECT_EQ(fatals, 0);
}

// A call whose function begins by storing its arguments takes them straight into the
// parameters, exactly as pushing, calling and storing one by one: variables, numbers, a string
// and an unbound member as arguments, a parameter passed to its own function (its value is
// read when the store takes it), a float parameter, a jump into the middle of such a call, a
// run that ends in a recursion too deep.
TEST_F(MachineTest, CallsThatStoreTheirArgumentsBehaveAsTheirInstructions) {
    for (int depth : {3, 5000}) {
        p.Reset();
        int cls = a.Sym("C", zPAR_TYPE_CLASS, 1);
        int member = a.Sym("C.M", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cls);
        int x = a.Sym("X", zPAR_TYPE_INT), y = a.Sym("Y", zPAR_TYPE_INT), s = a.Sym("S", zPAR_TYPE_STRING);
        int r1 = a.Sym("R1", zPAR_TYPE_INT), r2 = a.Sym("R2", zPAR_TYPE_INT), r3 = a.Sym("R3", zPAR_TYPE_INT);
        a.S(s)->SetValue(zSTRING("text"));
        // G2(A, B) = A * 10 - B; G1(A) = A + 100; GF(FLOAT F) = the bits of F; R(N) = R(N - 1) + N
        // down to 0
        const int g2 = a.Func("G2", zPAR_TYPE_INT, {zPAR_TYPE_INT, zPAR_TYPE_INT});
        a.Prologue(g2);
        a.Op(zPAR_TOK_PUSHVAR, g2 + 2).Op(zPAR_TOK_PUSHINT, 10).Op(zPAR_TOK_PUSHVAR, g2 + 1);
        a.Op(zPAR_OP_MUL).Op(zPAR_OP_MINUS).Op(zPAR_TOK_RET);
        const int g1 = a.Func("G1", zPAR_TYPE_INT, {zPAR_TYPE_INT});
        a.Prologue(g1)
            .Op(zPAR_TOK_PUSHINT, 100)
            .Op(zPAR_TOK_PUSHVAR, g1 + 1)
            .Op(zPAR_OP_PLUS)
            .Op(zPAR_TOK_RET);
        const int gf = a.Func("GF", zPAR_TYPE_INT, {zPAR_TYPE_FLOAT});
        a.Prologue(gf).Op(zPAR_TOK_PUSHVAR, gf + 1).Op(zPAR_TOK_RET);
        const int rec = a.Func("R", zPAR_TYPE_INT, {zPAR_TYPE_INT});
        a.Prologue(rec).Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, rec + 1).Op(zPAR_OP_HIGHER);
        a.Op(zPAR_TOK_JUMPF, 0);
        const int base = a.Here() - 4;
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, rec + 1).Op(zPAR_OP_MINUS);
        a.Op(zPAR_TOK_CALL, a.S(rec)->GetStackPos()).Op(zPAR_TOK_PUSHVAR, rec + 1).Op(zPAR_OP_PLUS);
        a.Op(zPAR_TOK_RET);
        a.Patch(base, a.Here());
        a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_RET);
        auto call = [&](int fn) { a.Op(zPAR_TOK_CALL, a.S(fn)->GetStackPos()); };
        auto keep = [&](int r) { a.Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_ISPLUS); };

        const int f = a.Func("T", zPAR_TYPE_INT);
        a.Op(zPAR_TOK_PUSHINT, 7).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_PUSHINT, -4).Op(zPAR_TOK_PUSHVAR, y).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_PUSHINT, 3);
        call(g2);
        keep(r1);
        a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHVAR, x);
        call(g2);
        keep(r1);
        a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_PUSHVAR, y);
        call(g2);
        keep(r2);
        a.Op(zPAR_TOK_PUSHINT, 4).Op(zPAR_TOK_PUSHINT, 5);
        call(g2);
        keep(r2);
        a.Op(zPAR_TOK_PUSHVAR, s).Op(zPAR_TOK_PUSHVAR, member);
        call(g2);
        keep(r3);
        // G2's own parameters as its arguments: B takes A first, then A takes the new B
        a.Op(zPAR_TOK_PUSHINT, 9).Op(zPAR_TOK_PUSHVAR, g2 + 1).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_PUSHINT, 2).Op(zPAR_TOK_PUSHVAR, g2 + 2).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_PUSHVAR, g2 + 2).Op(zPAR_TOK_PUSHVAR, g2 + 1);
        call(g2);
        keep(r3);
        a.Op(zPAR_TOK_PUSHVAR, y);
        call(g1);
        keep(r1);
        a.Op(zPAR_TOK_PUSHINT, 8);
        call(g1);
        keep(r2);
        a.Op(zPAR_TOK_PUSHVAR, s);
        call(g1);
        keep(r3);
        a.Float(1.5f);
        call(gf);
        keep(r1);
        // into the second argument of a call, with the first pushed before the jump
        a.Op(zPAR_TOK_PUSHINT, 6).Op(zPAR_TOK_JUMP, 0);
        const int into = a.Here() - 4;
        a.Op(zPAR_TOK_PUSHVAR, x);
        a.Patch(into, a.Here());
        a.Op(zPAR_TOK_PUSHVAR, y);
        call(g2);
        keep(r2);
        a.Op(zPAR_TOK_PUSHINT, depth);
        call(rec);
        keep(r3);
        a.Op(zPAR_TOK_PUSHVAR, r1).Op(zPAR_TOK_RET);
        const int fatalsBefore = fatals;
        const RunBoth both =
            RunPlainAndStepped(p, f, {x, y, r1, r2, r3, g2 + 1, g2 + 2, g1 + 1, gf + 1, rec + 1}, [&] {
                for (int v : {r1, r2, r3})
                    a.S(v)->SetValue(0);
            });
        EXPECT_EQ(both.result[0], both.result[1]) << depth;
        EXPECT_EQ(both.vars[0], both.vars[1]) << depth;
        EXPECT_EQ(both.depth[0], both.depth[1]) << depth;
        EXPECT_EQ((fatals - fatalsBefore) % 2, 0) << "both runs stop or neither: " << depth;
        if (depth == 3) {
            EXPECT_EQ(fatals, fatalsBefore);
            EXPECT_EQ(both.vars[0][2], 67 + 30 - 7 - 4 + 100 + 0x3FC00000) << "R1";
            // G2 of its own parameters is 9 * 10 - 9; R(3) is 0 as every level shares one N
            EXPECT_EQ(both.vars[0][4], 0 + 81 + 100 + 0) << "R3";
        } else {
            EXPECT_TRUE(Logged("calls nested too deep"));
        }
    }
}

// A run that would not fit the data stack stops where its first instruction would: the same
// overflow, at the same depth.
TEST_F(MachineTest, AFusedRunAtTheTopOfTheDataStackOverflowsAsItsInstructions) {
    for (int filled = 1016; filled <= 1024; filled += 2) {
        p.Reset();
        int x = a.Sym("X", zPAR_TYPE_INT), y = a.Sym("Y", zPAR_TYPE_INT), r = a.Sym("R", zPAR_TYPE_INT);
        int f = a.Func("T", zPAR_TYPE_INT);
        for (int k = 0; k < filled / 2; ++k)
            a.Op(zPAR_TOK_PUSHINT, k);
        a.Op(zPAR_TOK_PUSHVAR, y)
            .Op(zPAR_TOK_PUSHVAR, x)
            .Op(zPAR_OP_PLUS)
            .Op(zPAR_TOK_PUSHVAR, r)
            .Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_ISPLUS);
        a.Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_IS).Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_RET);
        a.S(x)->SetValue(4);
        a.S(y)->SetValue(5);
        int fatalsBefore = fatals;
        const RunBoth both = RunPlainAndStepped(p, f, {r}, [&] { a.S(r)->SetValue(0); });
        EXPECT_EQ(both.result[0], both.result[1]) << filled;
        EXPECT_EQ(both.vars[0], both.vars[1]) << filled;
        EXPECT_EQ(both.depth[0], both.depth[1]) << filled;
        EXPECT_EQ((fatals - fatalsBefore) % 2, 0) << "both runs overflow or neither: " << filled;
    }
}

namespace {

// What the built-in of the next test does besides giving the larger of its two ints.
enum class BuiltInDoes {
    Nothing,
    RebindsSelf,
    ClearsTheInstance,
    AddsASymbol,
    AddsCode,
    RunsAScript,
    AddsSymbolsThenRunsAScript, // the nested run makes the address tables anew
    FillsTheStack
};
BuiltInDoes g_does = BuiltInDoes::Nothing;
#pragma pack(push, 4)
struct MemberObject {
    int m;
    zSTRING name;
};
#pragma pack(pop)
MemberObject g_rebound;
int g_script = -1;
int g_added = 0;

int LargerOfTwo() {
    zCParser* p = zCParser::GetParser();
    int b = 0, a = 0;
    p->GetParameter(b);
    p->GetParameter(a);
    switch (g_does) {
    case BuiltInDoes::Nothing:
        break;
    case BuiltInDoes::RebindsSelf:
        p->GetSymbol(zSTRING("SELF"))->SetInstanceAdr(&g_rebound);
        break;
    case BuiltInDoes::ClearsTheInstance:
        zCPar_Symbol::SetUseInstance(nullptr);
        break;
    case BuiltInDoes::AddsASymbol:
        p->GetSymbolTable().Insert(
            new zCPar_Symbol(zSTRING("ADDED") + zSTRING(g_added++), zPAR_TYPE_INT, 1, 0));
        break;
    case BuiltInDoes::AddsCode:
        p->GetCodeStack().PushByte(zPAR_TOK_RET);
        break;
    case BuiltInDoes::AddsSymbolsThenRunsAScript:
        for (int k = 0; k < 100; ++k)
            p->GetSymbolTable().Insert(
                new zCPar_Symbol(zSTRING("ADDED") + zSTRING(g_added++), zPAR_TYPE_INT, 1, 0));
        [[fallthrough]];
    case BuiltInDoes::RunsAScript:
        a += IntResult(p->CallFunc(g_script));
        break;
    case BuiltInDoes::FillsTheStack:
        for (int k = 0; k < zCPar_DataStack::kSize; ++k)
            p->SetReturn(k);
        break;
    }
    p->SetReturn(a > b ? a : b);
    return 0;
}

int SameText() {
    zCParser* p = zCParser::GetParser();
    const zSTRING& b = p->GetParameterString();
    const zSTRING& a = p->GetParameterString();
    p->SetReturn(a == b ? 1 : 0);
    return 0;
}

} // namespace

// Built-ins called inside a run of common instructions, and the stores and member accesses after
// them, give exactly what they give between single instructions: whatever the built-in changes
// (the binding of the current instance, the current instance, the symbols, the code, a script
// it runs, a data stack it fills).
TEST_F(MachineTest, BuiltInsInsideARunBehaveAsBetweenSingleInstructions) {
    for (BuiltInDoes does : {BuiltInDoes::Nothing, BuiltInDoes::RebindsSelf, BuiltInDoes::ClearsTheInstance,
                             BuiltInDoes::AddsASymbol, BuiltInDoes::AddsCode, BuiltInDoes::RunsAScript,
                             BuiltInDoes::AddsSymbolsThenRunsAScript, BuiltInDoes::FillsTheStack}) {
        p.Reset();
        g_does = does;
        p.DefineExternal("LARGER", &LargerOfTwo, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_INT);
        p.DefineExternal("SAMETEXT", &SameText, zPAR_TYPE_INT, zPAR_TYPE_STRING, zPAR_TYPE_STRING);
        const int larger = p.GetIndex("LARGER"), same = p.GetIndex("SAMETEXT");
        MemberObject object;
        int cls = a.Sym("C", zPAR_TYPE_CLASS, 2);
        int m = a.Sym("C.M", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, cls);
        int name = a.Sym("C.NAME", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, cls);
        a.S(name)->SetOffset(4);
        int self = a.Sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, cls);
        int x = a.Sym("X", zPAR_TYPE_INT), y = a.Sym("Y", zPAR_TYPE_INT);
        int r = a.Sym("R", zPAR_TYPE_INT), r2 = a.Sym("R2", zPAR_TYPE_INT), n = a.Sym("N", zPAR_TYPE_INT);
        int s = a.Sym("S", zPAR_TYPE_STRING);
        // the script the built-in may run: X += 2, its result X
        g_script = a.Func("INNER", zPAR_TYPE_INT);
        a.Op(zPAR_TOK_PUSHINT, 2).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISPLUS);
        a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_RET);
        // three rounds of: SELF.M += 1; R = LARGER(X, Y); SELF.M = SELF.M + R;
        // if SAMETEXT(SELF.NAME, S) { R2 += 1; }; SELF.NAME = S; X += 1
        int f = a.Func("T", zPAR_TYPE_INT);
        a.Op(zPAR_TOK_PUSHINT, 0).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_IS);
        const int loop = a.Here();
        a.Op(zPAR_TOK_PUSHINT, 3).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_LOWER).Op(zPAR_TOK_JUMPF, 0);
        const int exit = a.Here() - 4;
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_OP_ISPLUS);
        a.Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_TOK_PUSHVAR, y).Op(zPAR_TOK_CALLEXTERN, larger);
        a.Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHVAR, r).Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_OP_PLUS);
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHVAR, m).Op(zPAR_OP_IS);
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHVAR, name).Op(zPAR_TOK_PUSHVAR, s);
        a.Op(zPAR_TOK_CALLEXTERN, same).Op(zPAR_TOK_JUMPF, 0);
        const int skip = a.Here() - 4;
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, r2).Op(zPAR_OP_ISPLUS);
        a.Patch(skip, a.Here());
        a.Op(zPAR_TOK_SETINSTANCE, self).Op(zPAR_TOK_PUSHVAR, s).Op(zPAR_TOK_PUSHVAR, name);
        a.Op(zPAR_TOK_ASSIGNSTR);
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, x).Op(zPAR_OP_ISPLUS);
        a.Op(zPAR_TOK_PUSHINT, 1).Op(zPAR_TOK_PUSHVAR, n).Op(zPAR_OP_ISPLUS);
        a.Op(zPAR_TOK_JUMP, loop);
        a.Patch(exit, a.Here());
        a.Op(zPAR_TOK_PUSHVAR, r2).Op(zPAR_TOK_RET);

        std::vector<int> objects[2];
        std::vector<std::string> names[2];
        int run = 0;
        auto keep = [&] {
            objects[run - 1] = {object.m, g_rebound.m};
            names[run - 1] = {object.name.ToStdString(), g_rebound.name.ToStdString(),
                              p.GetText(s, 0).ToStdString()};
        };
        const int fatalsBefore = fatals;
        const RunBoth both = RunPlainAndStepped(p, f, {x, y, r, r2, n}, [&] {
            if (run > 0) keep();
            ++run;
            object.m = 10;
            object.name = "who";
            g_rebound = {0, zSTRING("other")};
            a.S(x)->SetValue(4);
            a.S(y)->SetValue(6);
            a.S(r2)->SetValue(0);
            a.S(s)->SetValue(zSTRING("who"));
            p.SetInstance(self, &object);
            zCPar_Symbol::SetUseInstance(nullptr);
        });
        keep();
        const auto where = [&] { return "built-in " + std::to_string(static_cast<int>(does)); };
        EXPECT_EQ(both.result[0], both.result[1]) << where();
        EXPECT_EQ(both.vars[0], both.vars[1]) << where();
        EXPECT_EQ(both.depth[0], both.depth[1]) << where();
        EXPECT_EQ(objects[0], objects[1]) << where();
        EXPECT_EQ(names[0], names[1]) << where();
        EXPECT_EQ((fatals - fatalsBefore) % 2, 0) << "both runs stop or neither: " << where();
        if (does == BuiltInDoes::Nothing) {
            // M: 10 + 1 + 6, then + 1 + 6, + 1 + 6; the name equals S every round
            EXPECT_EQ(objects[0][0], 31);
            EXPECT_EQ(both.result[0], 3);
        }
        if (does == BuiltInDoes::RebindsSelf) {
            EXPECT_NE(objects[0][1], 0) << "the accesses after it see the new binding";
        }
    }
}
