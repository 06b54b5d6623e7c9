#pragma once
// zCParser: one script world. Holds the symbols, the byte code and the data stack of a set
// of scripts, loads and writes their compiled file, runs script functions on its stack
// machine, lays script instances over native objects and lets native built-ins and scripts
// call each other. Every parser is used on the main thread only.
//
// Errors go through Error(text, line): fatal while stopOnError is set (after every Reset).
// When the log's exit handler returns from a fatal error (tests), the running script stops,
// every native entry returns its "nothing done" result and the parser stays usable.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/script/zParser_Archive.h"
#include "engine/script/zParser_Bytes.h"
#include "engine/script/zParser_Const.h"
#include "engine/script/zParser_File.h"
#include "engine/script/zParser_Stack.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/script/zParser_Tree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class zCArchiver;
class zCView;
class zCViewProgressBar;
struct zDATE;

// Receives progress messages and error texts (without the "U:PAR: " prefix).
using zTParMessageFunc = void (*)(zSTRING);

// Single-step mode: called before each instruction with the code position; returns 0 to
// execute it, 1 to execute it stepping into a call, 2 to leave single-step mode.
using zTParStepFunc = int (*)(class zCParser* parser, int pos);

// Shows code text in a view (the view layer installs it; without it ShowPCode prints nothing).
using zTParCodeViewFunc = void (*)(zCView* view, const zSTRING& text);

// One argument of a call from native code into a script function.
struct zTParCallArg {
    int type; // zPAR_TYPE_INT, zPAR_TYPE_FLOAT or zPAR_TYPE_STRING
    int i;
    float f;
    const zSTRING* s;
};

inline zTParCallArg zParArg(int v) {
    return {zPAR_TYPE_INT, v, static_cast<float>(v), nullptr};
}
inline zTParCallArg zParArg(float v) {
    return {zPAR_TYPE_FLOAT, static_cast<int>(v), v, nullptr};
}
inline zTParCallArg zParArg(double v) {
    return zParArg(static_cast<float>(v));
}
inline zTParCallArg zParArg(const zSTRING& v) {
    return {zPAR_TYPE_STRING, 0, 0.0f, &v};
}

class zCParser {
public:
    explicit zCParser(int presize = 100);
    ~zCParser();
    zCParser(const zCParser&) = delete;
    zCParser& operator=(const zCParser&) = delete;

    // Empties the parser but for the hidden help symbol (index 0) and resets every switch.
    void Reset();

    // ---- settings and state --------------------------------------------------------------
    void SetMessageFunc(zTParMessageFunc f) { messageFunc = f; }
    void SetStopOnError(int on) { stopOnError = on; }
    void EnableTreeSave(int on) { treeSave = on; }
    void EnableTreeLoad(int on) { treeLoad = on; }
    void EnableDatSave(int on) { datSave = on; }
    // The error flag: set by every reported error.
    int Error() const { return errorFlag; }
    int GetLastErrorLine() const { return errorLine; }
    int GetNumFiles() const { return files.numInArray; }
    // Name of source file i; empty outside the list.
    zSTRING GetFileName(int i) const;
    // Passes the percentage to the progress display when one is set.
    void SetPercentDone(int percent);
    // The bar a running script may advance (not owned; null: none).
    void SetProgressBar(zCViewProgressBar* bar) { progressBar = bar; }
    zCViewProgressBar* GetProgressBar() const { return progressBar; }
    void SetStepping(int on) { stepping = on; }
    int GetStepping() const { return stepping; }
    static void SetStepFunc(zTParStepFunc f) { s_stepFunc = f; }

    // ---- compiled file ------------------------------------------------------------------
    // Loads "NAME.DAT" for "NAME.SRC" from the compiled-scripts directory, or with the parse
    // switch on compiles the source list ("*.SRC") or script file ("*.D"): 0 on success, -1
    // for an unknown extension or a missing list, else the load or parse result.
    int Parse(zSTRING name);
    // A system script below DIR_SCRIPTS (menus, particles, camera): compiled from its sources
    // whenever they are installed, else read from its compiled twin; no parse-tree cache, the
    // parse switch left as it was. True when it loaded without error.
    bool LoadSystemScript(const zSTRING& source);
    // Writes the compiled file into the compiled-scripts directory when datSave is on.
    // 0 on success or when switched off, -1 when the file could not be written (reported).
    int SaveDat(const zSTRING& name);
    // Reads a compiled file: 0 on success, -1 (reported, tables unchanged) when it cannot be
    // read, has another version or is malformed.
    int LoadDat(const zSTRING& name);
    // The same on bytes in memory (the file layer's seam).
    void SaveDatToMemory(zCParByteWriter& out) const;
    int LoadDatFromMemory(const unsigned char* bytes, std::size_t size);
    static void SetVersion(unsigned char v) { tree_version = v; }
    static unsigned char GetVersion() { return tree_version; }

    // ---- compiler ---------------------------------------------------------------------------
    // Walks a source list (relative to the scripts directory, which it makes current): nested
    // lists, script files and wildcard lines. 0 when walked, -1 when the list is missing.
    int ParseSource(zSTRING& name);
    // Parses one script file into symbols and a tree (or takes its tree file): 0 when parsed,
    // taken from its tree or already parsed; -1 when it is missing or cannot be read.
    int ParseFile(zSTRING& name);
    // Links every parsed tree into code and writes the compiled file when sources were parsed
    // without errors. The result is read through Error().
    void CreatePCode();
    // Parses and links one more file into a linked parser and runs its redeclared instances
    // again on their objects. Returns the error flag (0 = merged).
    int MergeFile(zSTRING name);
    // The instance that the last qualified name ("SELF.NAME") resolved through.
    int GetLastInstance() const { return lastInstance; }
    // The function or prototype whose code starts at pos, or null.
    zCPar_Symbol* SearchFuncWithStartAddress(int pos);

    // ---- p-code display and developer tools ---------------------------------------------------
    // Decodes the instruction at the code memory's read position into out and advances.
    void GetNextCommand(zSTRING& out);
    // The header and up to maxLines decoded instructions from pos (read position restored).
    zSTRING GetPCodeText(int pos, int maxLines);
    // Shows code from pos in the view (through the code-view function).
    void ShowPCode(int pos, zCView* view, int unused = 0);
    // Logs up to 40 instructions of the function.
    void ShowPCodeSpy(zSTRING name);
    void ShowSymbols();
    static void SetCodeViewFunc(zTParCodeViewFunc f) { s_codeViewFunc = f; }
    // Single-step mode for the next script code, the code of the function or instance shown.
    void ShowCode(int index);
    // Writes the values of the native object back into the instance's declaration in its
    // source file (the old file kept as "bak"): 1 when the file was rewritten, else 0.
    int SaveInstance(zSTRING& name, void* adr);
    int SaveInstance(int index, void* adr);
    // Completes a prefix to the one instance name it begins: 1 when it did.
    int AutoCompletion(zSTRING& text);
    // Member number (from 1) or name of a class: name without prefix, type and ele; else
    // an empty name and -1, -1.
    zSTRING GetClassVarInfo(int classIndex, int member, int& type, int& ele);
    void GetClassVarInfo(int classIndex, zSTRING& member, int& type, int& ele);
    // The text of member number (from 0) of the class in the object; empty when there is none.
    zSTRING GetInstanceValue(int classIndex, int member, void* adr, int = 0);
    zSTRING GetInstanceValue(zSTRING& className, int member, void* adr, int = 0);
    // 1 when the condition over the object's script data is positive.
    int IsValid(zSTRING className, void* adr, zSTRING condition);
    // Writes the built-ins as script declarations into the file (current directory).
    void SaveInfoFile(zSTRING fileName);
    // Names whose calls the compiler records in the additional-info file (not owned).
    void SetInfoFile(zCList<zSTRING>* names, const zSTRING& fileName);
    bool IsInAdditionalInfo(const zSTRING& name) const;
    int WriteAdditionalInfo(const zSTRING& text, int line, int filePos);

    // ---- symbol queries (names are upper-cased first) -----------------------------------
    int GetIndex(const zSTRING& name) const;
    zCPar_Symbol* GetSymbol(const zSTRING& name) const;
    zCPar_Symbol* GetSymbol(int index) const { return symtab.GetSymbol(index); }
    zCPar_Symbol* GetSymbolInfo(int index) const { return symtab.GetSymbol(index); }
    // Name, type and element count; an empty name, type 0 and ele -1 for a bad index.
    zSTRING GetSymbolInfo(int index, int& type, int& ele) const;
    // String element n of a string symbol, else empty; int element n of an int symbol, else 0.
    zSTRING GetText(int index, int n) const;
    int GetInt(int index, int n) const;
    bool MatchClass(int index, const zSTRING& className) const;
    int GetBaseClass(zCPar_Symbol* sym) const;
    int GetBaseClass(int index) const { return GetBaseClass(GetSymbol(index)); }
    int GetBase(int index) const;
    // First index from start on of a prototype / instance declaration of the class; -1.
    int GetPrototype(int classIndex, int start) const;
    int GetInstance(int classIndex, int start) const;

    zCPar_SymbolTable& GetSymbolTable() { return symtab; }
    zCPar_StringTable& GetStringTable() { return stringtab; }
    zCPar_Stack& GetCodeStack() { return stack; }
    zCPar_DataStack& GetDataStack() { return datastack; }

    // ---- native code calls scripts ---------------------------------------------------------
    // Runs the function with the arguments (int, float or zSTRING, in declared order) and
    // returns the address of the call result (an int or a float; 0 when nothing ran). The
    // name form looks the name up exactly. Called from inside a built-in, the call keeps the
    // operands of the enclosing script expression and the enclosing current function.
    template <class... A> void* CallFunc(int index, const A&... args) {
        zTParCallArg list[sizeof...(A) + 1] = {zParArg(args)...};
        return CallFuncArgs(index, list, static_cast<int>(sizeof...(A)));
    }
    template <class... A> void* CallFunc(const zSTRING& name, const A&... args) {
        return CallFunc(symtab.GetIndex(name), args...);
    }
    void* CallFuncArgs(int index, const zTParCallArg* args, int count);
    int GetCurrentFunc() const { return currentFunc; }

    // Binds an instance (a prototype) to the native object, makes it the current instance
    // and runs its initialiser: 1, or 0 without effect for another kind of symbol. The object
    // is of the script class className: an instance of another class (itself or through its
    // prototype) would write its members over the wrong fields, so it is refused with a
    // warning naming both classes, as an unknown instance.
    int CreateInstance(const zSTRING& name, void* adr, const char* className);
    int CreateInstance(int index, void* adr, const char* className);
    int CreatePrototype(const zSTRING& name, void* adr, const char* className);
    int CreatePrototype(int index, void* adr, const char* className);
    // Binds an instance symbol without running code: 1, or 0 for another kind of symbol.
    int SetInstance(const zSTRING& name, void* adr);
    int SetInstance(int index, void* adr);

    // ---- class overlays -------------------------------------------------------------------
    // 1 when the class's script data size equals nativeSize; else reports
    // "Class - size not compatible" and returns 0. 0 for a symbol that is no class.
    int CheckClassSize(const zSTRING& className, int nativeSize);
    int CheckClassSize(int classIndex, int nativeSize);
    // Not linked: sets the class offset and moves the members by it. Linked: the stored
    // offset must equal it ("Dat-File is not compatible (Classoffset changed)" otherwise).
    void AddClassOffset(const zSTRING& className, int classOffset);
    // The same, and records where the native class keeps its script block (byte position
    // inside the object, see zParser_Symbol.h): every object bound under the class is then
    // addressed there.
    void AddClassOffset(const zSTRING& className, int classOffset, int nativeBlockPos);

    // ---- built-ins --------------------------------------------------------------------------
    // Registers a built-in with its result type and parameter types (type codes, ended by 0).
    template <class... T> void DefineExternal(const zSTRING& name, zTParFunc f, int resultType, T... types) {
        static_assert((std::is_convertible_v<T, int> && ...), "parameter types are type codes");
        int list[] = {static_cast<int>(types)..., 0};
        DefineExternalList(name, f, resultType, list);
    }
    void DefineExternalList(const zSTRING& name, zTParFunc f, int resultType, const int* types);
    // Registers a native variable of ele elements at adr (4 bytes each, 20 for strings).
    void DefineExternalVar(const zSTRING& name, void* adr, int type, int ele);

    // Inside a built-in: the arguments, last parameter first, and the result.
    void GetParameter(int& v) { v = datastack.PopValue(); }
    void GetParameter(float& v);
    void GetParameter(zSTRING& v);
    // The string argument in place (no copy), or an empty string when the entry holds none.
    // Valid until the built-in runs script code or writes the script's variable.
    const zSTRING& GetParameterString() {
        const zSTRING* s = datastack.PopStringAdr();
        return s ? *s : zSTR_EMPTY;
    }
    void* GetInstance();
    void* GetInstanceAndIndex(int& index);
    void SetReturn(int v) {
        if (!datastack.PushValue(v)) m_halt = true;
    }
    void SetReturn(float v);
    // The string must live until the script has copied it.
    void SetReturn(zSTRING& v);
    void SetReturn(void* instance);
    // The parser that last called a built-in.
    static zCParser* GetParser() { return cur_parser; }

    // ---- save games and instance references ----------------------------------------------
    int SaveGlobalVars(zCParserArchive& arc);
    int LoadGlobalVars(zCParserArchive& arc);
    int SaveGlobalVars(zCArchiver& arc);
    int LoadGlobalVars(zCArchiver& arc);
    int ResetGlobalVars();
    int ClearAllInstanceRefs();
    int ClearInstanceRefs(void* object);
    void CreateVarReferenceList(const zSTRING& className, zCArray<int>& list);
    void ResetWithVarReferenceList(zCArray<int>& list, void* object);

    // True when the code memory's read position is at or behind its end.
    bool IsStackFull() const { return stack.ReachedEnd(); }

    // The parse switch: compile sources instead of loading compiled files.
    static int enableParsing;
    // Limit of nested script calls (a deeper call is reported and stops the script).
    static constexpr int kMaxCallDepth = 4096;
    // Limit of script calls in one run from the engine (nested runs count with it): code only
    // jumps forward, so this bounds every run, however a damaged file recurses.
    static constexpr int kMaxCallsPerRun = 1 << 24;
    // Limit of built-ins that call back into scripts within one another.
    static constexpr int kMaxNativeNesting = 256;
    // Deepest nesting of one expression the compiler accepts.
    static constexpr int kMaxExprDepth = 400;
    // Most nodes one expression may make (code generation and folding recurse along them).
    static constexpr int kMaxExprNodes = 4000;
    // Longest word the lexer reads (its buffer holds one more byte).
    static constexpr int kMaxWord = 199;

private:
    struct Frame {
        int retPos;
        bool stepping;
        bool stepInto;
    };

    // Reports an error (see the top of this file); line < 0: the text alone.
    void Error(const zSTRING& text, int line);
    void Message(const zSTRING& text);
    // Runs code from pos until its return; false when the run was stopped by an error.
    bool DoStack(int pos);
    // Binds, makes current and runs an instance's or prototype's code above the entries of
    // any enclosing script; the data stack is left as it was.
    void RunInitialiser(zCPar_Symbol* sym, void* adr);
    bool OfNativeClass(zCPar_Symbol* sym, const char* className);
    // Whether code starts an instruction at pos: the engine starts code only there (a
    // function's or an instance's position is a value scripts can overwrite).
    bool IsInstructionStart(int pos);
    // IsInstructionStart for the symbol's code position, the refusal reported.
    bool StartsInstruction(zCPar_Symbol* sym);
    std::vector<bool> m_starts; // by code position, for the code of m_startsVersion
    unsigned m_startsVersion = ~0u;
    const unsigned char* m_startsCode = nullptr;
    int m_startsSize = -1;
    int PopDataValue();
    float PopFloatValue();
    void* PopVarAddress();
    zSTRING* PopString();
    // ---- lexer -------------------------------------------------------------------------------
    void SetText(const char* start, const char* end);
    void ReadWord(zSTRING& out);
    void PrevWord();
    // False (reported, position at the end) when the text does not follow.
    bool FindNext(const char* text);
    void Match(const zSTRING& expected);
    int ReadVarType();
    int ReadFuncType();
    int ReadInt();
    float ReadFloat();
    void ReadString(zSTRING& out);
    int ReadArray();
    int GetNextToken();
    bool AtEnd() const { return textPos >= textEnd && !stringSource; }
    // Reports text with the file being parsed; the report carries the line.
    void ErrorInFile(const zSTRING& text);
    // ---- expressions --------------------------------------------------------------------------
    zCPar_TreeNode* Parse_Expression_Primary(int& tok);
    zCPar_TreeNode* Parse_Expression(int& tok, int minPrio);
    zCPar_TreeNode* ParseExpression();
    zCPar_TreeNode* ParseExpressionEx(const zSTRING& text);
    zCPar_TreeNode* CreateLeaf(int token, zCPar_TreeNode* after);
    zCPar_TreeNode* CreateStringLeaf();
    zCPar_TreeNode* CreateFloatLeaf();
    int EvalLeaf(zCPar_TreeNode* node, int context);
    int EvalNode(zCPar_TreeNode* node, int context, int depth);
    static void GetOperatorString(int code, zSTRING& out);
    // Appends a node or chain after treeEnd and moves treeEnd to the chain's end.
    void Append(zCPar_TreeNode* node);
    // A constant index read after "[": refuses indices the code cannot address.
    int ReadIndex(const zSTRING& name);
    // ---- declarations ---------------------------------------------------------------------------
    void DeclareVar(int isConst);
    void DeclareClass();
    void DeclareInstance();
    void DeclarePrototype();
    void DeclareFunc();
    int FindIndex(zSTRING& name);
    int FindInstanceVar(zSTRING& name);
    void NoteDeclStart();
    void SetDeclPosition(zCPar_Symbol* sym);
    // ---- statements -----------------------------------------------------------------------------
    void ParseBlock();
    void DeclareIf();
    void DeclareReturn();
    void DeclareAssign(zSTRING& name);
    void DeclareAssignFunc(zSTRING& name);
    void DeclareFuncCall(zSTRING& name, int expected);
    // ---- code generation ---------------------------------------------------------------------
    zCPar_TreeNode* PushOnStack(zCPar_TreeNode* node);
    void PushTree(zCPar_TreeNode* node);
    void PushChain(zCPar_TreeNode* node, int depth);
    zCPar_TreeNode* PushNode(zCPar_TreeNode* node, int depth);
    void SolveLabels(zCPar_TreeNode* node);
    zSTRING BuildInstanceText(zCPar_Symbol* inst, zCPar_Symbol* cls, void* adr, int& lines);

    zTParMessageFunc messageFunc = nullptr;
    zCArray<zCPar_File*> files;
    zCPar_SymbolTable symtab;
    zCPar_StringTable stringtab;
    zCPar_Stack stack;
    zCPar_DataStack datastack;

    // compile state (the compiler's; these are the ones the run time uses or resets)
    zSTRING mainFile;
    zSTRING curFile;
    int linked = 0;
    int treeSave = 0;
    int datSave = 1;
    int parsedSource = 0;
    int treeLoad = 0;
    int mergeMode = 0;
    int linkFileNr = -1;
    int line = 0;
    int errorFlag = 0;
    int stopOnError = 1;
    int errorLine = 0;
    int labelCounter = 0;
    int stringCounter = 10000;
    std::vector<int> labelPos;
    zCPar_TreeNode* treeRoot = nullptr;
    zCPar_TreeNode* treeEnd = nullptr;
    zCPar_Symbol* selfSym = nullptr;
    // an error outside linking since the last Parse: the compiled file is not written
    bool m_parseFailed = false;

    // lexer
    const char* textStart = nullptr;
    const char* textPos = nullptr;
    const char* textEnd = nullptr;
    int lineStart = 0;
    int stringSource = 0;
    const char* savedPos = nullptr;
    const char* savedEnd = nullptr;
    zSTRING word;
    const char* wordHistory[16] = {};
    int lineHistory[16] = {};
    int historyIndex = 0;
    zSTRING m_exprText; // the text ParseExpressionEx reads

    // declarations and code generation
    zCPar_Symbol* in_func = nullptr;
    zCPar_Symbol* in_class = nullptr;
    int inDeclHeader = 0;
    int lastInstance = -1;
    int linkFuncIndex = 0;
    int m_declLine = 0;      // line where the current declaration began
    int m_declLineStart = 0; // its line start offset
    int m_exprDepth = 0;     // nesting of the expression being read
    int m_exprNodeStart = 0; // node counter when the outermost expression began
    bool m_exprTooBig = false;
    // symbols a failed declaration made that others may point at
    std::vector<std::unique_ptr<zCPar_Symbol>> m_orphans;

    int instanceHelpIndex = -1;
    zCViewProgressBar* progressBar = nullptr;
    zCView* debugView = nullptr;
    int stepping = 0;
    int currentFunc = -1;
    zCList<zSTRING>* infoNames = nullptr;
    zSTRING infoFileName;
    int infoFileStarted = 0;

    // run time
    int m_runDepth = 0;        // DoStack invocations in progress
    int m_runCalls = 0;        // script calls since the outermost run began
    bool m_halt = false;       // an error stopped the running script
    unsigned m_generation = 0; // counts replacements of symbols and code
    // Element-0 entries of the symbols whose address never changes (0: look it up), by index.
    std::vector<zTPar_Slot> m_fixedAdr;
    // Beside it: the same address when it is of a 4-byte cell, else null (the machine's reads).
    std::vector<std::int32_t*> m_fixedCell;
    // Beside it, by index: the class and offset of each member symbol the current instance
    // addresses inline (kind 0: not such a member, look it up).
    struct MemberAdr {
        const zCPar_Symbol* cls;
        std::int32_t offset;
        std::int32_t kind;
    };
    std::vector<MemberAdr> m_memberAdr;
    unsigned m_fixedGen = ~0u, m_fixedEpoch = ~0u;
    void RefreshFixedAdr();
    // The run form of the code: its opcodes at their positions, where a run of common
    // instructions starts a fused opcode instead (the operands stay in the code). Made
    // before a run when the code, the symbols or the table changed since.
    std::vector<unsigned char> m_runOps;
    unsigned m_runOpsVersion = ~0u, m_runOpsGen = ~0u, m_runOpsEpoch = ~0u;
    const unsigned char* m_runOpsCode = nullptr;
    int m_runOpsSize = -1;
    const unsigned char* PrepareRunOps(int numSymbols);
    std::unique_ptr<Frame[]> m_frames; // kMaxCallDepth return positions, made on first use
    // What DoStack hands the fused loop: its run's tables, and the registers it takes and gives back.
    struct FusedRun {
        const unsigned char* base; // the run form
        int size;
        zTPar_Slot* slots;
        int floor;
        const zTPar_Slot* fixed;
        std::int32_t* const* cells;
        const MemberAdr* members;
        zCPar_Symbol** syms;
        int nsyms;
        Frame* frames;
        int frameBase;
        unsigned gen;            // the generation of the run
        unsigned version;        // the code's version the run form was made for
        const unsigned char* ip; // in: at a fused opcode; out: at the instruction DoStack runs
        int sp;
        int frameTop;
        bool stepInto;
        const zCPar_Symbol* madeCurrent;
        // out: a built-in the loop called changed more than the data stack (or stopped the
        // run); ip is behind its call, DoStack finishes it with the instance and epoch before it
        bool called = false;
        zCPar_Symbol* callInst;
        unsigned callEpoch;
    };
    // Runs fused runs and the common instructions between them, never in single-step mode, until
    // an instruction it leaves to DoStack (which runs it as the code's own; nothing is reported here).
    void RunFused(FusedRun& r);
    // The entry PUSHVAR pushes for symbol index i (valid), through the run's tables.
    static zTPar_Slot VarSlot(const zTPar_Slot* fixed, const MemberAdr* members, zCPar_Symbol* const* syms,
                              int i);
    int m_frameTop = 0;

    static zCParser* cur_parser;
    static unsigned char tree_version;
    static zTParStepFunc s_stepFunc;
    static zTParCodeViewFunc s_codeViewFunc;
};

// The game's parser.
extern zCParser parser;
