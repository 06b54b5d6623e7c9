/*
 * Sets up, empties and tears down a script parser, routes its messages and errors, and answers
 * read-only questions about its symbols. Construction ends in Reset, which can also be called
 * later, even while a script is running. Error turns a problem into state that is read afterwards
 * (flag, line, halt) and into a text for the callback and the log. The queries go through symbol
 * table indices, and a bad index gives an empty, zero or -1 answer instead of a report.
 */
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

int zCParser::enableParsing = 0;
zCParser* zCParser::cur_parser = nullptr;
unsigned char zCParser::tree_version = 50;
zTParStepFunc zCParser::s_stepFunc = nullptr;
zTParCodeViewFunc zCParser::s_codeViewFunc = nullptr;

namespace {
const char kHelpName[] = "\xFFINSTANCE_HELP";
}

zCParser::zCParser(int presize) : symtab(presize > 0 ? presize : 0), stack(64000) {
    Reset();
}

zCParser::~zCParser() {
    for (int i = 0; i < files.numInArray; ++i)
        delete files.array[i];
    files.DeleteList();
    symtab.Clear();
    stringtab.Clear();
    // Otherwise GetParser would keep handing out a destroyed parser.
    if (cur_parser == this) cur_parser = nullptr;
}

void zCParser::Reset() {
    mainFile.Clear();
    curFile.Clear();
    linked = 0;
    treeSave = 0;
    datSave = 1;
    parsedSource = 0;
    treeLoad = 0;
    mergeMode = 0;
    linkFileNr = -1;
    line = 0;
    errorFlag = 0;
    stopOnError = 1;
    errorLine = 0;
    labelCounter = 0;
    stringCounter = 10000;
    messageFunc = nullptr;
    instanceHelpIndex = -1;
    progressBar = nullptr;
    debugView = nullptr;
    stepping = 0;
    currentFunc = -1;
    infoFileStarted = 0;
    labelPos.clear();
    treeRoot = treeEnd = nullptr;
    selfSym = nullptr;
    m_parseFailed = false;
    textStart = textPos = textEnd = nullptr;
    lineStart = 0;
    stringSource = 0;
    savedPos = savedEnd = nullptr;
    historyIndex = 0;
    in_func = in_class = nullptr;
    inDeclHeader = 0;
    lastInstance = -1;
    linkFuncIndex = 0;
    m_exprDepth = 0;

    for (int i = 0; i < files.numInArray; ++i)
        delete files.array[i];
    files.EmptyList();
    symtab.Clear();
    // The orphans go after the table, since symbols in it may point at them.
    m_orphans.clear();
    stringtab.Clear();
    stack.Clear();
    datastack.Clear();
    // Tables prepared for running are tied to a generation, so raising it marks them as stale.
    ++m_generation;
    // A built-in can get here with DoStack still active below it. The code being run is gone, so
    // that run must stop.
    if (m_runDepth > 0) m_halt = true;

    // Has to be the first insert into the cleared table to receive index 0.
    auto* help = new zCPar_Symbol(zSTRING(kHelpName), zPAR_TYPE_INSTANCE, 1);
    symtab.Insert(help);
    instanceHelpIndex = symtab.GetIndex(help->name);
}

zSTRING zCParser::GetFileName(int i) const {
    if (i < 0 || i >= files.numInArray) return zSTRING();
    return files.array[i]->GetName();
}

void zCParser::SetPercentDone(int percent) {
    // the progress display of the view layer plugs in here
    (void)percent;
}

void zCParser::Message(const zSTRING& text) {
    if (messageFunc) messageFunc(text);
    zerr.Message("U:PAR: " + text);
}

void zCParser::Error(const zSTRING& text, int errLine) {
    errorFlag = 1;
    zSTRING report;
    if (linkFileNr >= 0) {
        report = GetFileName(linkFileNr) + ": " + text;
        errorLine = errLine;
    } else if (errLine < 0) {
        report = text;
    } else {
        report = text + " ( line " + zSTRING(line) + " )";
        errorLine = line;
    }
    // Errors during linking or in a linked parser, such as run-time ones, do not count as a failed
    // parse.
    if (linkFileNr < 0 && !linked) m_parseFailed = true;
    if (messageFunc) messageFunc(report);
    if (stopOnError) {
        zerr.Report(zERR_TYPE_FATAL, 0, "U:PAR: " + report);
        // only reached when the exit handler returns: stop what is running or about to run
        m_halt = true;
    } else {
        zerr.Message("U:PAR: " + report);
    }
}

// ---- symbol queries ---------------------------------------------------------------------------

int zCParser::GetIndex(const zSTRING& name) const {
    zSTRING upper = name;
    upper.Upper();
    return symtab.GetIndex(upper);
}

zCPar_Symbol* zCParser::GetSymbol(const zSTRING& name) const {
    return symtab.GetSymbol(GetIndex(name));
}

zSTRING zCParser::GetSymbolInfo(int index, int& type, int& ele) const {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym) {
        type = 0;
        ele = -1;
        return zSTRING();
    }
    type = sym->GetType();
    ele = sym->GetEle();
    return sym->name;
}

zSTRING zCParser::GetText(int index, int n) const {
    zSTRING s;
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    // Class members are refused because they are addressed by an offset into an object, and none
    // is given here. A symbol of 0 or 1 elements accepts only n = 0; larger arrays leave the range
    // to ArrayCheck.
    if (sym && sym->GetType() == zPAR_TYPE_STRING && !sym->HasFlag(zPAR_FLAG_CLASSVAR) &&
        (sym->GetEle() <= 1 ? n == 0 : sym->ArrayCheck(n)))
        sym->GetValue(s, n);
    return s;
}

int zCParser::GetInt(int index, int n) const {
    int v = 0;
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (sym && sym->GetType() == zPAR_TYPE_INT && !sym->HasFlag(zPAR_FLAG_CLASSVAR) &&
        (sym->GetEle() <= 1 ? n == 0 : sym->ArrayCheck(n)))
        sym->GetValue(v, n);
    return v;
}

bool zCParser::MatchClass(int index, const zSTRING& className) const {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym) return false;
    int type = sym->GetType();
    if (type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) return false;
    zCPar_Symbol* cls = sym->GetClass();
    zSTRING upper = className;
    upper.Upper();
    return cls && cls->name == upper;
}

// Resolves an instance to its class, stepping over one prototype. With class 3, prototype 5
// derived from it and instance 9 derived from 5, index 9 gives 3. Other kinds of symbol give their
// own index.
int zCParser::GetBaseClass(zCPar_Symbol* sym) const {
    if (!sym) return -1;
    int type = sym->GetType();
    if (type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) return symtab.GetIndex(sym);
    zCPar_Symbol* p = sym->GetParent();
    if (p && p->GetType() == zPAR_TYPE_PROTOTYPE) p = p->GetParent();
    return p ? symtab.GetIndex(p) : -1;
}

// Stops at the direct parent, so in the same example instance 9 gives prototype 5, not class 3.
int zCParser::GetBase(int index) const {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym) return -1;
    int type = sym->GetType();
    if (type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) return -1;
    return sym->GetParent() ? symtab.GetIndex(sym->GetParent()) : -1;
}

int zCParser::GetPrototype(int classIndex, int start) const {
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls) return -1;
    if (start < 0) start = 0;
    for (int i = start; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() == zPAR_TYPE_PROTOTYPE && sym->GetParent() == cls) return i;
    }
    return -1;
}

// To walk all instances of a class, pass the last result plus 1 as start until -1 comes back.
// Instances made through a prototype are found too.
int zCParser::GetInstance(int classIndex, int start) const {
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls) return -1;
    if (start < 0) start = 0;
    for (int i = start; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        // Without the const flag the symbol is an instance variable, not a declaration.
        if (sym->GetType() != zPAR_TYPE_INSTANCE || !sym->HasFlag(zPAR_FLAG_CONST)) continue;
        // A dot marks a qualified name, which belongs to another symbol's scope.
        if (sym->name.Search(".") >= 0) continue;
        zCPar_Symbol* p = sym->GetParent();
        if (p && p->GetType() == zPAR_TYPE_PROTOTYPE) p = p->GetParent();
        if (p == cls) return i;
    }
    return -1;
}
