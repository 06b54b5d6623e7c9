/*
 * Compiles small scripts from a scratch directory and checks the wording of the reports, the rules
 * for source lists and the cache of parse trees. Scripts go through Parse and, where linking
 * matters, CreatePCode; reports arrive through CollectMessage in the static Messages list or are
 * looked up in the fixture's log lines. Parsers share that list, so it is cleared before a check
 * that must not see earlier reports. The cache tests let one parser save its trees and a second
 * one load them.
 */
#include "tests/engine/script/compile_support.h"

#include <chrono>

using namespace scripttest;

namespace {

// Has compares whole messages, so a wrong line number fails the check, while Logged is content
// with a part of a log line.
struct ErrorsTest : CompileFixture {
    bool Has(const std::string& m) const {
        return std::find(Messages().begin(), Messages().end(), m) != Messages().end();
    }
};

int NoOp() {
    return 0;
}

// Each script gives exactly this first report (parse errors carry the line, link errors the
// file).
TEST_F(ErrorsTest, CompileErrorsGiveTheirExactMessages) {
    struct Case {
        std::string text;
        std::string first;
    };
    const std::string cls = "class C { var int V; };\n";
    const Case cases[] = {
        {"\n\n\n\n\n\n\n\n\n\n\nFOO;", "Syntax error : FOO ( line 12 )"},
        {"var int X;\nvar int X;", "Redefined identifier : X ( line 2 )"},
        {"func void F() { Y = 1; };", "Unknown identifier : Y ( line 1 )"},
        {"func int F() { return G(1); };", "Undefined function : G ( line 1 )"},
        {"instance A (NOTHERE);", "Not a valid class or prototype name :NOTHERE ( line 1 )"},
        {cls + "instance 1A (C);", "Syntax Error. First letter is a digit. Tnstancename : 1A ( line 2 )"},
        {cls + "prototype 1P (C) { };", "Syntax Error. First letter is a digit in prototypename. ( line 2 )"},
        {"func void F(X) { };", "Expected ')' ( line 1 )"},
        {"func void F(var int A { };", "Expected ')' ( line 1 )"},
        {"func int F() { return; };", "Syntax error : ; ( line 1 )"},
        {"func void F() { var int A; A = 1 };", "Expected ';' ( line 1 )"},
        {"func void G() { };\nfunc void F() { var int X; X = G(); };",
         "Func does not return an int ( line 2 )"},
        {"func void G() { };\nvar string S;\nfunc void F() { S = G(); };",
         "Func does not return a string ( line 3 )"},
        {"class C { return; };", "Unexpected 'return' ( line 1 )"},
        {"func void F() { var int X, Y; };", "Expected 'VAR' ( line 1 )"},
        {"func void G(var int A) { };\nfunc void F() { G(1, 2); };", "Expected ')' ( line 2 )"},
        {cls + "instance J (C);\nvar C I;\nfunc void F() { I = J; };",
         "Func does not return an instance ( line 4 )"},
        {"func void F() {\n", "Expected ';' ( line 2 )"},
        {"func void F() { if (1) { } else { } };", "Expected ';' ( line 1 )"},
        {"var int A[1X];", "Expected an Integer-Value :1X ( line 1 )"},
        {"var int N;\nvar int A[N];", "Expected integer constant : N ( line 2 )"},
        {"var int A[Q];", "Unknown identifier : Q ( line 1 )"},
        {"const int A = (1 + 2;", "Missing ')' ( line 1 )"},
        {"func void F() { var int A; A + 1 = 2; };", "Assignment : Left operand is not a lvalue ( line 1 )"},
        {"const int A = B;", "Unknown Var 'B'. ( line 1 )"},
        {"const int A = 1 : 2;", "Syntax Error. ( line 1 )"},
        {"const string S = 1;", "Expected '\"' ( line 1 )"},
        {"/* never closed\n", "Unexpected End of File. ( line 2 )"},
        {"const string S = \"abc", "Unexpected End of File. ( line 1 )"},
        {"func void F(var BOGUS A) { };", "Syntax error : BOGUS ( line 1 )"},
        {"var float F;\nfunc int G() { return F; };", "T.D: Wrong type : F"},
        {cls +
             "class D { var int V; };\ninstance X (D);\nfunc void G(var C P) { };\nfunc void F() { G(X); };",
         "T.D: Wrong type X - Expected C"},
        {"var int A[2];\nfunc void F() { A[2] = 1; };",
         "T.D: Buuuuhhhh, Pfiffe, Unmut : Array-Index out of Range : A[ 2 ]"},
        {"func void F() { EXT_CLASS(1); };", "Parameters of this type not currently supported. ( line 1 )"},
        // refused bad input: each names the file and the line
        {"var int " + std::string(250, 'A') + ";",
         "T.D: Word longer than 199 characters : " + std::string(40, 'A') + "... ( line 1 )"},
        {"const int A = 1 +", "T.D: Unexpected End of File in an expression. ( line 1 )"},
        {"func int F() {\n return 1 *", "T.D: Unexpected End of File in an expression. ( line 2 )"},
        {"var int A[300];\nfunc void F() { A[256] = 1; };",
         "T.D: Array index above 255 cannot be addressed : A[ 256 ] ( line 2 )"},
        {"var int A[5000];", "T.D: Array size out of range (1 to 4095) : A[ 5000 ] ( line 1 )"},
        {"const int A = 1 / 0;", "T.D: Division by zero in a constant expression. ( line 1 )"},
        {"const int A = 99999999999;", "T.D: Integer value out of range : 99999999999 ( line 1 )"},
    };
    for (const Case& c : cases) {
        Messages().clear();
        zCParser p;
        // Defined for all cases though one script calls it: the report comes from the call with a
        // class parameter, not from the definition.
        p.DefineExternal("EXT_CLASS", &NoOp, zPAR_TYPE_VOID, zPAR_TYPE_CLASS, 0);
        CompileText(p, c.text);
        EXPECT_EQ(FirstError(), c.first) << c.text.substr(0, 80);
        // the flag is cleared by linking, so only link errors remain
        const bool linkError = c.first.rfind("T.D: ", 0) == 0 && c.first.find("( line") == std::string::npos;
        // "T.D: Wrong type : F" is a link error and leaves the flag at 1. The division by zero
        // report also starts with "T.D: " but comes from parsing, which its "( line" part gives
        // away, so 0 is expected.
        EXPECT_EQ(p.Error(), linkError ? 1 : 0) << c.text.substr(0, 80);
        // a failed compile keeps the old compiled file: none is written
        EXPECT_FALSE(std::filesystem::exists(root + "/compiled/T.DAT")) << c.text.substr(0, 80);
    }
    EXPECT_EQ(fatals, 0);
}

// With stop-on-error off the parser goes on after a report, so one mistake can give several: the
// unknown type BOGUS is reported first, then the parameter declared with it.
TEST_F(ErrorsTest, ReportsAfterTheFirst) {
    zCParser p;
    CompileText(p, "func void F(var BOGUS A) { };");
    EXPECT_TRUE(Has("Parameters of this type are not supported. ( line 1 )"));
    Messages().clear();
    zCParser q;
    CompileText(q, "func void F() { if (1) { }");
    EXPECT_TRUE(Has("Expected ';' ( line 1 )"));
    EXPECT_TRUE(Has("Expected '}' ( line 1 )") || Has("Expected ';' ( line 1 )"));
}

TEST_F(ErrorsTest, ErrorsAreFatalByDefault) {
    Write("T.D", "var int X;\nvar int X;");
    zoptions->ChangeDir(DIR_SCRIPTS);
    // Without CollectAll the parser keeps its default of stopping on errors. The exit handler of
    // LogFixture counts the fatal error and returns, so Parse comes back instead of ending the
    // process.
    zCParser p;
    p.Parse("T.D");
    EXPECT_GE(fatals, 1);
    EXPECT_TRUE(Logged("Fatal: 0 U:PAR: Redefined identifier : X ( line 2 )"));
}

TEST_F(ErrorsTest, SourceListErrorsAndRules) {
    Write("A.D", "var int A;\n");
    Write("SUB/B1.D", "var int B1;\n");
    Write("SUB/B2.D", "var int B2;\n");
    Write("INNER.SRC", "SUB\\*.D\n");
    Write("LIST.SRC", "A.D\nINNER.SRC\nA.D\n\n// see A.D\nMISSING.D\n*.D\nnot a script\n");
    zCParser p;
    CollectAll(p);
    // The result is 0 although entries are missing: they are merely reported, and the files that
    // exist are still parsed.
    EXPECT_EQ(p.Parse("LIST.SRC"), 0);
    // nested list with a pattern, files once each, in list and name order
    ASSERT_EQ(p.GetNumFiles(), 3);
    EXPECT_EQ(p.GetFileName(0), "A.D");
    EXPECT_EQ(p.GetFileName(1), "SUB\\B1.D");
    EXPECT_EQ(p.GetFileName(2), "SUB\\B2.D");
    EXPECT_TRUE(Logged("U:PAR: Ignoring A.D ( File already parsed )"));
    // lines are names: no comments, no trimming; a leading star is no pattern
    EXPECT_TRUE(Has("File // SEE A.D not found. ( line 5 )"));
    EXPECT_TRUE(Has("File MISSING.D not found. ( line 6 )"));
    EXPECT_TRUE(Has("File *.D not found. ( line 7 )"));

    Messages().clear();
    Write("NOMATCH.SRC", "SUB\\*.XD\nA.D\n");
    zCParser q;
    CollectAll(q);
    EXPECT_EQ(q.Parse("NOMATCH.SRC"), 0);
    EXPECT_EQ(FirstError(), "Found no matching File : SUB\\*.XD ( line 1 )");
    EXPECT_EQ(q.GetNumFiles(), 0); // the rest of the list is not read

    Messages().clear();
    zCParser r;
    CollectAll(r);
    EXPECT_EQ(r.Parse("NOLIST.SRC"), -1);
    EXPECT_EQ(FirstError(), "Source-File NOLIST.SRC not found. ( line 0 )");

    // a list that names itself ends instead of recursing
    Messages().clear();
    Write("SELF.SRC", "A.D\nSELF.SRC\n");
    zCParser s;
    CollectAll(s);
    EXPECT_EQ(s.Parse("SELF.SRC"), 0);
    EXPECT_TRUE(Has("Source-File SELF.SRC lists itself. ( line 2 )"));
    EXPECT_EQ(s.GetNumFiles(), 1);

    // nor under names that the file layer cuts at a NUL: each such name is a longer one
    Messages().clear();
    // The length is given because a bare const char* would end at the NUL: 4 bytes for the first
    // line, 7 for CUT.SRC, then NUL, X, backslash and newline make 15.
    Write("CUT.SRC", std::string("A.D\nCUT.SRC\0X\\\n", 15));
    zCParser t;
    CollectAll(t);
    EXPECT_EQ(t.Parse("CUT.SRC"), 0);
    EXPECT_TRUE(Has("Source-File CUT.SRC names a file with a control character in it. ( line 2 )"));
    EXPECT_EQ(t.GetNumFiles(), 1);

    // and a chain of lists ends at its depth
    Messages().clear();
    // DEEP0 to DEEP69 each name the next list. The limit strikes at the single line of DEEP63.SRC,
    // which names DEEP64.SRC, so the chain ends well before DEEP70.SRC, which is not written.
    for (int i = 0; i < 70; ++i)
        Write("DEEP" + std::to_string(i) + ".SRC", "DEEP" + std::to_string(i + 1) + ".SRC\n");
    zCParser u;
    CollectAll(u);
    EXPECT_EQ(u.Parse("DEEP0.SRC"), 0);
    EXPECT_TRUE(Has("Source-File DEEP64.SRC is listed more than 64 lists deep. ( line 1 )"));
}

TEST_F(ErrorsTest, EmptyFileAndDuplicateMatches) {
    Write("E.D", "");
    zCParser p;
    CollectAll(p);
    zoptions->ChangeDir(DIR_SCRIPTS);
    // An empty file still counts as parsed, and linking after it is no error.
    EXPECT_EQ(p.Parse("E.D"), 0);
    EXPECT_EQ(p.GetNumFiles(), 1);
    p.CreatePCode();
    EXPECT_EQ(p.Error(), 0);
    EXPECT_EQ(FirstError(), "");

    // two names that differ only in case are one script name
    Write("D/x.d", "var int X1;\n");
    // On a case-sensitive file system this is a second file and the pattern matches both, but only
    // one of them is taken in.
    Write("D/X.D", "var int X2;\n");
    Write("DUP.SRC", "D\\*.D\n");
    zCParser q;
    q.SetStopOnError(0);
    q.Parse("DUP.SRC");
    EXPECT_EQ(q.GetNumFiles(), 1);
    EXPECT_TRUE(Logged("U:PAR:Parser found 2 files with same filename."));
}

TEST_F(ErrorsTest, WithoutTheParseSwitch) {
    // Undoes what SetUp switched on. A .SRC name now leads to loading the compiled file of the
    // same base name instead of reading the list.
    zCParser::enableParsing = 0;
    zCParser p;
    p.SetStopOnError(0);
    EXPECT_EQ(p.Parse("X.D"), -1);
    EXPECT_EQ(p.Parse(".SRC"), -1);
    EXPECT_EQ(p.Parse("NOTHERE.SRC"), -1); // loads NOTHERE.DAT, which is missing
    EXPECT_TRUE(Logged("U:PAR: Loading NOTHERE.DAT"));
}

// Lines inside string literals still count, a line comment may end the text, and a literal
// that the compiled file cannot hold whole is reported.
TEST_F(ErrorsTest, LiteralsOverLinesAndCommentsAtTheEnd) {
    zCParser p;
    p.EnableTreeSave(1);
    CompileText(p, "var string S;\nfunc void F() { S = \"one\ntwo\"; };\nFOO;\n// last line");
    EXPECT_EQ(FirstError(), "Syntax error : FOO ( line 4 )");
    Messages().clear();
    zCParser q;
    q.EnableTreeSave(1);
    CompileText(q, "var string S;\nfunc void F() { S = \"one\ntwo\"; };\n// last line");
    EXPECT_EQ(FirstError(), "");
    q.CallFunc(zSTRING("F"));
    // In the parser that compiled it the literal keeps its line break; the reports below concern
    // what is saved.
    EXPECT_EQ(q.GetText(q.GetIndex("S"), 0), "one\ntwo");
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // digits of 10000 would become part of the escape.
    EXPECT_TRUE(Logged("the text of \xFF"
                       "10000 holds a line break"));
    EXPECT_TRUE(Logged("U:PAR: Parse tree of T.D not saved."));
}

// ---- the parse-tree cache ----------------------------------------------------------------

TEST_F(ErrorsTest, TreeFilesReplaceUnchangedSources) {
    CopyFixtureSet();
    {
        zCParser p;
        DefineFixtureExternals(p);
        p.EnableTreeSave(1);
        ASSERT_EQ(p.Parse("ALL.SRC"), 0);
        p.CreatePCode();
        ASSERT_EQ(p.Error(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(root + "/scripts/_work/CONTENT/FUNCS.D.tre"));
    // Read before the second parser runs, because that one writes the same ALL.DAT.
    const std::string fromSource = Read("compiled/ALL.DAT");

    // changed by one second: that file alone is parsed again
    auto path = std::filesystem::path(root + "/scripts/content/items.d");
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
    zCParser q;
    // The loaded trees still contain calls to the externals, so the second parser needs them
    // defined as well.
    DefineFixtureExternals(q);
    q.EnableTreeLoad(1);
    q.SetMessageFunc(&CollectMessage);
    Messages().clear();
    ASSERT_EQ(q.Parse("ALL.SRC"), 0);
    q.CreatePCode();
    ASSERT_EQ(q.Error(), 0);
    EXPECT_TRUE(Has("CONTENT\\FUNCS.D : Load..."));
    EXPECT_TRUE(Has("CLASSES.D : Load..."));
    EXPECT_TRUE(Has("CONTENT\\ITEMS.D : Parse..."));
    CheckFixtureRuns(q);
    // the same compiled file as from the sources
    EXPECT_EQ(Read("compiled/ALL.DAT"), fromSource);
}

TEST_F(ErrorsTest, DamagedTreeFileIsAnErrorNotASuccess) {
    Write("T.D", "var int X;\nfunc int F() { return X + 1; };\n");
    zoptions->ChangeDir(DIR_SCRIPTS);
    {
        zCParser p;
        p.EnableTreeSave(1);
        p.Parse("T.D");
    }
    const std::string tre = root + "/scripts/_work/T.D.tre";
    std::string bytes = testsupport::ReadFileBytes(tre);
    ASSERT_GT(bytes.size(), 40u);
    testsupport::WriteFileBytes(tre, bytes.substr(0, bytes.size() - 7));
    // Rewriting the tree gave it a new time. It is set to that of the source so that the tree
    // counts as current; otherwise T.D would be parsed from its source and the damage would go
    // unseen.
    std::filesystem::last_write_time(tre, std::filesystem::last_write_time(root + "/scripts/T.D"));

    zCParser q;
    CollectAll(q);
    q.EnableTreeLoad(1);
    zSTRING name = "T.D";
    EXPECT_EQ(q.ParseFile(name), -1);
    EXPECT_EQ(q.GetNumFiles(), 0);
    // The intact tree would have added X and F to the one symbol counted here.
    EXPECT_EQ(q.GetSymbolTable().GetNumInList(), 1); // nothing of the damaged file went in
    EXPECT_NE(FirstError().find("Parse tree"), std::string::npos);
    EXPECT_NE(FirstError().find("T.D.tre of T.D is damaged"), std::string::npos);
}

TEST_F(ErrorsTest, TreeFilesOfDottedDirectoriesStayApart) {
    // Both files have the same name and their directories differ only after a dot, so a tree name
    // cut at the first dot would be V1 for both. The tree files add .tre to the whole name
    // instead.
    Write("V1.0/A.D", "var int ONE;\n");
    Write("V1.1/A.D", "var int TWO;\n");
    Write("V.SRC", "V1.0\\A.D\nV1.1\\A.D\n");
    {
        zCParser p;
        p.EnableTreeSave(1);
        p.Parse("V.SRC");
    }
    EXPECT_TRUE(std::filesystem::exists(root + "/scripts/_work/V1.0/A.D.tre"));
    EXPECT_TRUE(std::filesystem::exists(root + "/scripts/_work/V1.1/A.D.tre"));
    zCParser q;
    q.EnableTreeLoad(1);
    q.SetMessageFunc(&CollectMessage);
    Messages().clear();
    q.Parse("V.SRC");
    EXPECT_TRUE(Has("V1.0\\A.D : Load..."));
    EXPECT_TRUE(Has("V1.1\\A.D : Load..."));
    // If both sources shared one tree, one of these two names would be missing.
    EXPECT_NE(q.GetSymbol("ONE"), nullptr);
    EXPECT_NE(q.GetSymbol("TWO"), nullptr);
}

} // namespace
