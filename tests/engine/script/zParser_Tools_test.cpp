/*
 * Each test compiles a small script and runs the parser's tools on the result: writing an instance
 * back into its source, completing names, checking conditions, writing info files, showing code,
 * merging a file and archiving variables. The first tests share one script that the fixture
 * compiles beforehand; the others compile their own into a second parser. Saving depends on the
 * line and byte positions recorded while compiling, so the exact text of the scripts, line ends
 * included, is part of what is tested.
 */
#include "engine/base/zArchiver.h"
#include "tests/engine/script/compile_support.h"

using namespace scripttest;

namespace {

#pragma pack(push, 4)
// Mirrors the script class CL member by member, because the parser reads and writes it through the
// script's offsets. Packing to 4 puts the string right behind the float at offset 20 (4 + 12 + 4);
// with 8-byte alignment it would move to 24 and the offsets would no longer agree.
struct TCl {
    int a;
    int arr[3];
    float f;
    zSTRING s;
    int fn;
};
#pragma pack(pop)

// FIRST covers four lines and ends right where SECOND begins, which the position checks count on.
// FIRST and FIRSTB share a beginning so that completing it is ambiguous.
const char kItems[] = "class CL {\r\n var int A;\r\n var int ARR[3];\r\n var float F;\r\n var string S;\r\n"
                      " var func FN;\r\n};\r\n"
                      "func void DOIT() { };\r\n"
                      "instance FIRST (CL)\r\n{\r\n     a = 1;\r\n};\r\n"
                      "instance SECOND (CL) { A = 2; };\r\n"
                      "instance FIRSTB (CL);\r\n";

struct ToolsTest : CompileFixture {
    zCParser p;
    void SetUp() override {
        CompileFixture::SetUp();
        CompileText(p, kItems);
        ASSERT_EQ(FirstError(), "");
    }
};

// Supplies an address for the externals; the info file needs just their declared types.
int NoOp() {
    return 0;
}

TEST_F(ToolsTest, SaveInstanceWritesValuesBackAndMovesLaterDeclarations) {
    TCl obj{};
    obj.a = 7;
    obj.arr[1] = 5;
    obj.f = 0.5f;
    obj.s = "x";
    // A func member holds the index of a symbol; saving turns it back into the name DOIT.
    obj.fn = p.GetIndex("DOIT");
    const std::string before = Read("scripts/T.D");
    int s1, s2, sp1, sp2;
    // SECOND's record before saving, the base for measuring how far it moves.
    p.GetSymbol("SECOND")->GetLineData(s1, s2, sp1, sp2);

    zSTRING name = "first";
    ASSERT_EQ(p.SaveInstance(name, &obj), 1);
    EXPECT_EQ(name, "FIRST");
    // Only values that differ from zero or empty are written: arr[1] appears, arr[0] and arr[2] do
    // not. That makes eight lines.
    const std::string block =
        "INSTANCE FIRST (CL)\r\n{\r\n     a = 7;\r\n     arr[1] = 5;\r\n     f = 0.5;\r\n"
        "     s = \"x\";\r\n     fn = DOIT;\r\n};\r\n";
    const std::size_t at = before.find("instance FIRST");
    const std::size_t end = before.find("instance SECOND");
    const std::string after = Read("scripts/T.D");
    // Outside the replaced block the file has to stay the same byte for byte.
    EXPECT_EQ(after, before.substr(0, at) + block + before.substr(end));
    EXPECT_EQ(Read("scripts/T.bak"), before);

    // the instance's own record and the next declaration follow the new text
    int l1, l2, p1, p2;
    p.GetSymbol("FIRST")->GetLineData(l1, l2, p1, p2);
    EXPECT_EQ(l2, 8);
    EXPECT_EQ(p2, static_cast<int>(block.size()));
    int n1, n2, np1, np2;
    p.GetSymbol("SECOND")->GetLineData(n1, n2, np1, np2);
    // The next declaration moves by the new length less the old one, and its line by 8 - 4 = 4.
    EXPECT_EQ(np1 - sp1, static_cast<int>(block.size()) - static_cast<int>(end - at));
    EXPECT_EQ(n1 - s1, 8 - 4);
    // Cutting the file with the moved record must give exactly SECOND's text with its line end; a
    // shift wrong by one byte would show here.
    EXPECT_EQ(after.substr(static_cast<std::size_t>(np1), static_cast<std::size_t>(np2)),
              "instance SECOND (CL) { A = 2; };\r\n");

    // all defaults: the head and the end, three lines
    TCl empty{};
    ASSERT_EQ(p.SaveInstance(p.GetIndex("SECOND"), &empty), 1);
    EXPECT_NE(Read("scripts/T.D").find("INSTANCE SECOND (CL)\r\n{\r\n};\r\ninstance FIRSTB"),
              std::string::npos);
    p.GetSymbol("SECOND")->GetLineData(n1, n2, np1, np2);
    EXPECT_EQ(n2, 3);

    // no instance, or sources that changed under it: nothing written
    EXPECT_EQ(p.SaveInstance(p.GetIndex("DOIT"), &obj), 0);
    Write("T.D", "// replaced\n");
    EXPECT_EQ(p.SaveInstance(p.GetIndex("FIRST"), &obj), 0);
    EXPECT_EQ(Read("scripts/T.D"), "// replaced\n");
}

TEST_F(ToolsTest, CompletionMembersAndConditions) {
    zSTRING text = "SEC";
    EXPECT_EQ(p.AutoCompletion(text), 1);
    EXPECT_EQ(text, "SECOND");
    // FIRST and FIRSTB both fit, so nothing is chosen and the text stays as typed.
    text = "FIR";
    EXPECT_EQ(p.AutoCompletion(text), 0);
    EXPECT_EQ(text, "FIR");
    // The one name in the script that starts this way is a function, and functions are not
    // offered.
    text = "DO";
    EXPECT_EQ(p.AutoCompletion(text), 0);

    const int cls = p.GetIndex("CL");
    int type, ele;
    // Members are counted from 1 here, so 2 is ARR. With five members, 0 and 6 are outside; they
    // give an empty name, and -1 for type and element count.
    EXPECT_EQ(p.GetClassVarInfo(cls, 2, type, ele), "ARR");
    EXPECT_EQ(type, zPAR_TYPE_INT);
    EXPECT_EQ(ele, 3);
    EXPECT_EQ(p.GetClassVarInfo(cls, 0, type, ele), "");
    EXPECT_EQ(type, -1);
    EXPECT_EQ(ele, -1);
    EXPECT_EQ(p.GetClassVarInfo(cls, 6, type, ele), "");
    zSTRING member = "s";
    // This form looks the member up by name and puts the declared spelling into the argument.
    p.GetClassVarInfo(cls, member, type, ele);
    EXPECT_EQ(member, "S");
    EXPECT_EQ(type, zPAR_TYPE_STRING);
    EXPECT_EQ(ele, 1);

    TCl obj{};
    obj.a = 7;
    obj.arr[1] = 5;
    obj.s = "name";
    // The condition is evaluated with the members read from the object: 7 > 5 and 5 == 5. The
    // class name may be in either case.
    EXPECT_EQ(p.IsValid("cl", &obj, "a > 5 && arr[1] == 5"), 1);
    EXPECT_EQ(p.IsValid("CL", &obj, "a < 5"), 0);
    // Members are counted from 0 here, unlike in GetClassVarInfo: 0 is A and 3 is S. Strings come
    // back in quotes.
    EXPECT_EQ(p.GetInstanceValue(cls, 0, &obj), "7");
    EXPECT_EQ(p.GetInstanceValue(cls, 3, &obj), "\"name\"");
    // Cleared so that the check after the refused call, DOIT being no class, shows that the object
    // was not left as current.
    zCPar_Symbol::SetUseInstanceAdr(nullptr);
    EXPECT_EQ(p.IsValid("DOIT", &obj, "1"), 0);
    EXPECT_EQ(zCPar_Symbol::GetUseInstanceAdr(), nullptr);
}

TEST_F(ToolsTest, InfoFiles) {
    zCParser ext;
    zFILE::SetCurrentDirectory("\\");
    ext.SaveInfoFile("EMPTY.D");
    EXPECT_EQ(Read("EMPTY.D"), "// ***  Externals  ***\n\n");
    // The first type is the return value, the parameter types follow and 0 ends the list.
    ext.DefineExternal("Ext_A", &NoOp, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_STRING, 0);
    ext.DefineExternal("Ext_B", &NoOp, zPAR_TYPE_VOID, zPAR_TYPE_FLOAT, zPAR_TYPE_FUNC, zPAR_TYPE_INSTANCE,
                       0);
    int var = 0;
    // A variable is defined as well to show that the list holds functions only.
    ext.DefineExternalVar("Ext_V", &var, zPAR_TYPE_INT, 1);
    ext.SaveInfoFile("EXT.D");
    // A parameter's name is a letter for its type and its position from 0, as in i0 and s1. A
    // function that returns int gets a body with a return.
    EXPECT_EQ(Read("EXT.D"), "// ***  Externals  ***\n\n"
                             "FUNC INT EXT_A ( VAR INT i0, VAR STRING s1 ) { return 0; };\n"
                             "FUNC VOID EXT_B ( VAR FLOAT r0, VAR FUNC f1, VAR INSTANCE n2 ) { };\n");

    // calls of the listed functions are recorded, the file started anew in each run
    zCList<zSTRING> names;
    zSTRING doit = "doit";
    names.Insert(&doit);
    zCParser q;
    // Has to be set before compiling, since the calls are noted while the script is being parsed.
    q.SetInfoFile(&names, "CALLS.TXT");
    const std::string text = "func void DOIT() { };\nfunc void F() {\n\tDOIT();\n};\n";
    CompileText(q, text);
    EXPECT_EQ(Read("compiled/CALLS.TXT"), "FILE   { T.D }\nSYMBOL { \tDOIT(); }\nLINE   { 3 }\nFILEPOS{ " +
                                              std::to_string(text.find("\tDOIT")) + " }\n\n");
    names.DeleteList();
}

TEST_F(ToolsTest, PCodeDisplay) {
    zCParser q;
    CompileText(q,
                "var int X; var string S;\nfunc void F() { X = 1; S = \"t\"; };\nfunc void G() { F(); };\n");
    // The literal "t" becomes a string symbol of its own, added last and named with the character
    // 255 and a number.
    const int lit = q.GetSymbolTable().GetNumInList() - 1;
    q.ShowPCodeSpy("f");
    // The numbers are code positions. A push or call takes five bytes and an operator or return
    // one, so the steps start at 0, 5, 10, 11, 16, 21 and 22, and G begins at 23.
    EXPECT_TRUE(Logged("U:PAR: 0.Push 1"));
    EXPECT_TRUE(Logged("U:PAR: 5.Push X                 (0)"));
    EXPECT_TRUE(Logged("U:PAR: 10.Op  ="));
    EXPECT_TRUE(Logged("U:PAR: 11.Push \xFF"
                       "10000                 (t)"));
    EXPECT_TRUE(Logged("U:PAR: 21.String ="));
    EXPECT_TRUE(Logged("U:PAR: 22.Ret"));
    EXPECT_TRUE(Logged("U:PAR: 23.Call F")); // runs on into the next function
    EXPECT_EQ(lit, q.GetIndex("\xFF"
                              "10000"));

    // The lambda captures nothing, so the text can only reach the test through a static variable.
    static std::string shown;
    zCParser::SetCodeViewFunc([](zCView*, const zSTRING& text) { shown = text.ToStdString(); });
    q.ShowCode(q.GetIndex("G"));
    // Showing code switches stepping on; it is switched off again below, and the view function,
    // which outlives this test, is removed.
    EXPECT_EQ(q.GetStepping(), 1);
    EXPECT_EQ(shown, "::  ::\n23.Call F\n28.Ret\n");
    zCParser::SetCodeViewFunc(nullptr);
    q.SetStepping(0);
}

TEST_F(ToolsTest, MergeRunsRedeclaredInstancesAgain) {
    zCParser m;
    CompileText(m, "class CL { var int A; var int B; };\ninstance I (CL) { A = 1; };\n"
                   "func int GETB() { return I.B; };\n");
    ASSERT_EQ(FirstError(), "");
    // I's code starts at position 0 and its parent is a class
    ASSERT_EQ(m.GetSymbol("I")->GetStackPos(), 0);
    struct {
        int a, b;
    } obj{};
    // Binds the object to I; the merge later runs the new body on this same object.
    m.CreateInstance("I", &obj, "CL");
    EXPECT_EQ(obj.a, 1);
    // A marker: if the merge ran the earlier body too, A = 1 would overwrite the 9.
    obj.a = 9;
    Write("M.D", "instance I (CL) { B = 2; };\ninstance J (CL) { B = 3; };\n");
    // The file is merged by its bare name, so the scripts directory must be current.
    zoptions->ChangeDir(DIR_SCRIPTS);
    EXPECT_EQ(m.MergeFile("M.D"), 0);
    EXPECT_EQ(obj.a, 9); // the earlier body is skipped
    EXPECT_EQ(obj.b, 2);
    EXPECT_TRUE(m.GetSymbol("I")->HasFlag(zPAR_FLAG_MERGED));
    EXPECT_TRUE(std::find(Messages().begin(), Messages().end(), "Instance I merged.") != Messages().end());
    // run in full: the earlier body first, then the merged one
    obj = {};
    m.CreateInstance("I", &obj, "CL");
    EXPECT_EQ(obj.a, 1);
    EXPECT_EQ(obj.b, 2);
    // GETB was compiled before the merge and still reaches the same object through I.
    EXPECT_EQ(IntResult(m.CallFunc(zSTRING("GETB"))), 2);
}

TEST_F(ToolsTest, GlobalVarsThroughAnArchive) {
    zCParser q;
    CompileText(q, "var int V; var int ARR[2]; const int C = 3; var float F;\n");
    q.GetSymbol("V")->SetValue(11);
    q.GetSymbol("ARR")->SetValue(22, 1);
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(q.SaveGlobalVars(*w), 1);
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();

    // Resetting first makes sure that the 11 and 22 checked at the end come from the archive.
    q.ResetGlobalVars();
    EXPECT_EQ(q.GetInt(q.GetIndex("V"), 0), 0);
    zCArchiveStreamMemory mem(bytes.ToChar(), static_cast<std::size_t>(bytes.Length()));
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    ASSERT_NE(r, nullptr);
    // Only V and ARR count: C is a constant and F a float. Reading this entry uses up the start of
    // the archive, so loading gets a new reader over the same bytes.
    EXPECT_EQ(r->ReadInt("numSymbols"), 2);
    r->Close();
    r->Release();
    zCArchiveStreamMemory again(bytes.ToChar(), static_cast<std::size_t>(bytes.Length()));
    r = zarcFactory.CreateArchiverRead(&again, 0);
    EXPECT_EQ(q.LoadGlobalVars(*r), 1);
    r->Close();
    r->Release();
    EXPECT_EQ(q.GetInt(q.GetIndex("V"), 0), 11);
    EXPECT_EQ(q.GetInt(q.GetIndex("ARR"), 1), 22);
    EXPECT_EQ(q.GetInt(q.GetIndex("C"), 0), 3);
}

} // namespace
