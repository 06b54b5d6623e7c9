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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class zCView;
class zCViewProgressBar;

// Receives progress messages and error texts (without the "U:PAR: " prefix).
using zTParMessageFunc = void (*)(zSTRING);

// Single-step mode: called before each instruction with the code position; returns 0 to
// execute it, 1 to execute it stepping into a call, 2 to leave single-step mode.
using zTParStepFunc = int (*)(class zCParser* parser, int pos);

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
    void SetStepping(int on) { stepping = on; }
    int GetStepping() const { return stepping; }
    static void SetStepFunc(zTParStepFunc f) { s_stepFunc = f; }

    // ---- compiled file ------------------------------------------------------------------
    // Loads "NAME.DAT" for "NAME.SRC" (or compiles with the parse switch on): 0 on success.
    int Parse(zSTRING name);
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
    // and runs its initialiser: 1, or 0 without effect for another kind of symbol.
    int CreateInstance(const zSTRING& name, void* adr);
    int CreateInstance(int index, void* adr);
    int CreatePrototype(const zSTRING& name, void* adr);
    int CreatePrototype(int index, void* adr);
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
    void GetParameter(int& v);
    void GetParameter(float& v);
    void GetParameter(zSTRING& v);
    void* GetInstance();
    void* GetInstanceAndIndex(int& index);
    void SetReturn(int v);
    void SetReturn(float v);
    // The string must live until the script has copied it.
    void SetReturn(zSTRING& v);
    void SetReturn(void* instance);
    // The parser that last called a built-in.
    static zCParser* GetParser() { return cur_parser; }

    // ---- save games and instance references ----------------------------------------------
    int SaveGlobalVars(zCParserArchive& arc);
    int LoadGlobalVars(zCParserArchive& arc);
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
    // Limit of built-ins that call back into scripts within one another.
    static constexpr int kMaxNativeNesting = 256;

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
    int PopDataValue();
    float PopFloatValue();
    void* PopVarAddress();
    zSTRING* PopString();
    // The compiler's roads of Parse.
    int ParseSource(zSTRING& name);
    int ParseFile(zSTRING& name);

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
    bool m_halt = false;       // an error stopped the running script
    unsigned m_generation = 0; // counts replacements of symbols and code
    // Element-0 entries of the symbols whose address never changes (0: look it up), by index.
    std::vector<zTPar_Slot> m_fixedAdr;
    unsigned m_fixedGen = ~0u, m_fixedEpoch = ~0u;
    void RefreshFixedAdr();
    std::unique_ptr<Frame[]> m_frames; // kMaxCallDepth return positions, made on first use
    int m_frameTop = 0;

    static zCParser* cur_parser;
    static unsigned char tree_version;
    static zTParStepFunc s_stepFunc;
};

// The game's parser.
extern zCParser parser;
