// The compiler driver: Parse, source lists, script files, linking and merging.
#include "engine/script/zParser.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

extern zSTRING ParErr_SyntaxError;

namespace {

// The file part of a path: no directories, no extension.
zSTRING FilePart(const zSTRING& path) {
    std::string_view v = path.View();
    std::size_t slash = v.find_last_of("\\/");
    if (slash != std::string_view::npos) v = v.substr(slash + 1);
    std::size_t dot = v.rfind('.');
    if (dot != std::string_view::npos) v = v.substr(0, dot);
    return zSTRING(v);
}

// Everything up to and including the last separator.
zSTRING DirPart(const zSTRING& path) {
    std::string_view v = path.View();
    std::size_t slash = v.find_last_of("\\/");
    return slash == std::string_view::npos ? zSTRING() : zSTRING(v.substr(0, slash + 1));
}

// The source lists being walked, so that a list that names itself ends.
std::vector<std::string> s_openLists;
// deeper than any authored tree of lists
constexpr std::size_t kMaxListDepth = 64;

} // namespace

// Compiles the source when it exists in the scripts directory, even if parsing is switched off;
// otherwise enableParsing stays as it is, and with parsing off Parse loads the compiled file. The
// caller's setting is put back at the end.
bool zCParser::LoadSystemScript(const zSTRING& source) {
    const int parsing = enableParsing;
    if (zoptions && zFILE_VDFS(zoptions->GetDirString(DIR_SCRIPTS) + source).Exists()) enableParsing = 1;
    EnableTreeLoad(0);
    EnableTreeSave(0);
    const int parsed = Parse(source);
    // Parse can return 0 although a script had errors, so the error state is asked as well, and
    // once more after linking.
    if (parsed == 0 && !Error()) CreatePCode();
    enableParsing = parsing;
    return parsed == 0 && !Error();
}

// With parsing on, compiles a source list or a single script; with parsing off, loads the compiled
// file instead, so "CONTENT\GOTHIC.SRC" leads to "GOTHIC.DAT". Returns -1 for a name of no known
// kind.
int zCParser::Parse(zSTRING name) {
    name.Upper();
    mainFile = name;
    linked = 0;
    m_parseFailed = false;
    if (enableParsing) {
        if (name.Search(1, ".SRC") >= 0) return ParseSource(name);
        if (name.Search(1, ".D") >= 0) return ParseFile(name);
        return -1;
    }
    int src = name.Search(".SRC");
    if (src >= 0) name.Overwrite(static_cast<unsigned>(src), ".DAT");
    if (name.Search(1, ".DAT") < 0) return -1;
    // A compiled file needs no linking; CreatePCode sees this flag and skips that step.
    linked = 1;
    return LoadDat(FilePart(name) + ".DAT");
}

// Walks a list line by line and calls itself for lists named in it. Entries are relative to the
// list's own directory. A return of 0 means that the list was opened and walked; errors in its
// entries are reported through Error only.
int zCParser::ParseSource(zSTRING& listName) {
    zCParFileIO::ChangeDir(DIR_SCRIPTS);
    const zSTRING prefix = DirPart(listName);
    std::vector<std::uint8_t> bytes;
    if (!zCParFileIO::ReadAll(listName, bytes)) {
        Error("Source-File " + listName + " not found.", 0);
        return -1;
    }
    // The full path in capitals makes different spellings of one file compare equal. If A.SRC
    // names B.SRC and that names A.SRC, the third call finds the key of the first and stops.
    std::string key = zFILE::MakeFullPath(listName).ToStdString();
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const std::string& open : s_openLists) {
        if (open == key) {
            Error("Source-File " + listName + " lists itself.", 0);
            return -1;
        }
    }
    if (s_openLists.size() >= kMaxListDepth) {
        Error("Source-File " + listName + " is listed more than " + zSTRING(static_cast<int>(kMaxListDepth)) +
                  " lists deep.",
              0);
        return -1;
    }
    // From here on every way out must reach the pop_back at the end, so the loop below uses break
    // and not return; a key left behind would make a later parse of the same list fail.
    s_openLists.push_back(key);

    // every line counts, the last one too when no line end follows it
    std::vector<zSTRING> lines;
    std::size_t start = 0;
    // Runs one step past the last byte to catch a line without a line feed: "A.D\r\nB.D" gives
    // both names. Blank lines inside are kept, so that index plus 1 remains the line number.
    for (std::size_t k = 0; k <= bytes.size(); ++k) {
        if (k == bytes.size() || bytes[k] == '\n') {
            std::size_t end = k;
            while (end > start && bytes[end - 1] == '\r')
                --end;
            if (k < bytes.size() || end > start)
                lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
            start = k + 1;
        }
    }

    auto dispatch = [this, &prefix](const zSTRING& entry, int lineNr) {
        zSTRING path = prefix + entry;
        line = lineNr; // a report about the entry names its line in the list
        if (entry.Search(".SRC") >= 0)
            ParseSource(path);
        else if (entry.Search(".D") >= 0)
            ParseFile(path);
        // Parsing the entry may have made another directory current, and the next relative path
        // counts from the scripts directory.
        zCParFileIO::ChangeDir(DIR_SCRIPTS);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        zSTRING entry = lines[i];
        entry.Upper();
        const int lineNr = static_cast<int>(i) + 1;
        // A file's name holds no control character: the file layer would stop at a NUL, and a
        // list could list itself under ever longer names.
        const std::string_view text = entry.View();
        if ((entry.Search(".SRC") >= 0 || entry.Search(".D") >= 0) &&
            std::any_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; })) {
            line = lineNr;
            Error("Source-File " + listName + " names a file with a control character in it.", 0);
            break;
        }
        if (entry.Search(1, "*") < 0 && entry.Search(1, "?") < 0) {
            dispatch(entry, lineNr);
            continue;
        }
        // Matches are joined to the entry's directory again: for "AI\*.D" a match X.D is passed on
        // as "AI\X.D", and dispatch adds the list's prefix.
        const zSTRING keptDir = DirPart(entry);
        zCArray<zTFileFindData> found;
        zFILE::DirectFileAccess(true);
        zFILE::FindFiles(prefix + entry, found);
        zFILE::DirectFileAccess(false);
        int matches = 0;
        zSTRING previous;
        for (int k = 0; k < found.GetNum(); ++k) {
            if (found[k].isDir) continue;
            zSTRING match = found[k].name;
            match.Upper();
            // Compares neighbours only; a repeat further apart is caught by the name check in
            // ParseFile.
            if (matches > 0 && match == previous) {
                zerr.Warning("U:PAR:Parser found 2 files with same filename.");
                continue;
            }
            ++matches;
            previous = match;
            dispatch(keptDir + match, lineNr);
        }
        if (matches == 0) {
            line = lineNr;
            Error("Found no matching File : " + entry, 0);
            break;
        }
    }
    s_openLists.pop_back();
    return 0;
}

// Builds the tree of one script, from its saved tree or from its text, and leaves it with the file
// object for CreatePCode. No code is emitted here. Syntax errors do not change the return value;
// -1 means that the file could not be loaded.
int zCParser::ParseFile(zSTRING& name) {
    // Declaring a file's symbols twice must not happen, so a name already in the list is skipped
    // and counts as success.
    for (int i = 0; i < files.numInArray; ++i) {
        if (files.array[i]->GetName() == name) {
            zerr.Warning("U:PAR: Ignoring " + name + " ( File already parsed )");
            return 0;
        }
    }
    curFile = name;
    // Label numbers start at 0 in each file; CreatePCode links file by file with a table of
    // matching size.
    labelCounter = 0;
    treeRoot = treeEnd = new zCPar_TreeNode(zPAR_NODE_BLOCK, 0);
    auto* file = new zCPar_File();
    files.InsertEnd(file);
    file->SetFileNumber(files.numInArray - 1);
    // a merge must see which instances it declares again
    file->EnableTreeLoad(treeLoad && !mergeMode);

    zDATE date;
    const int loaded = file->Load(name, symtab, date);
    if (loaded == zCPar_File::kMissing || loaded == zCPar_File::kUnreadable ||
        loaded == zCPar_File::kBadTree) {
        if (loaded == zCPar_File::kMissing)
            Error("File " + name + " not found.", 0);
        else
            Error(file->TreeError(), 0);
        // Taken out of the list before it is deleted, so no dangling pointer stays there and
        // another attempt is not mistaken for a file already parsed.
        files.RemoveIndex(files.numInArray - 1);
        delete file;
        delete treeRoot;
        treeRoot = treeEnd = nullptr;
        return -1;
    }
    if (loaded == zCPar_File::kTreeLoaded) {
        Message(name + " : Load...");
        labelCounter = file->GetLabelCount();
        // The file object brings its own tree, so the empty root made above is not needed.
        delete treeRoot;
        treeRoot = treeEnd = nullptr;
        return 0;
    }

    parsedSource = 1;
    Message(name + " : Parse...");
    // Marks where this file's symbols begin: with 1200 before and 1260 after parsing, SaveTree
    // gets a count of 60 starting at symbol 1200.
    const int firstNew = symtab.GetNumInList();
    SetText(file->GetStartAddress(), file->GetEndAddress());
    in_func = in_class = nullptr;
    inDeclHeader = 0;
    while (textPos < textEnd) {
        ReadWord(word);
        if (word.IsEmpty()) break;
        if (word == "CONST")
            DeclareVar(1);
        else if (word == "VAR")
            DeclareVar(0);
        else if (word == "FUNC")
            DeclareFunc();
        else if (word == "CLASS")
            DeclareClass();
        else if (word == "INSTANCE")
            DeclareInstance();
        else if (word == "PROTOTYPE")
            DeclarePrototype();
        else
            Error(ParErr_SyntaxError + word, 0);
        Match(";");
    }
    in_func = in_class = nullptr;
    inDeclHeader = 0;

    file->SetLabelCount(labelCounter);
    // The file takes over the tree, so treeRoot is only cleared below and not deleted; DeleteTree
    // frees it after linking.
    file->SetTree(treeRoot);
    if (treeSave) {
        const int count = symtab.GetNumInList() - firstNew;
        if (!file->SaveTree(count, symtab.GetSymbol(firstNew), date))
            zerr.Warning("U:PAR: Parse tree of " + name + " not saved.");
    }
    file->Dispose();
    // These pointed into the text held by the file object and must not be used after Dispose.
    textStart = textPos = textEnd = nullptr;
    treeRoot = treeEnd = nullptr;
    return 0;
}

// Links every file that still has a tree, appending to the code already there, and writes the
// compiled file if sources were parsed. Since trees are deleted once linked, a later merge emits
// only the newly parsed files.
void zCParser::CreatePCode() {
    // Clears earlier errors so that the flag tells of linking alone; m_parseFailed still remembers
    // a failed parse for the decision about saving.
    errorFlag = 0;
    const bool wasLinked = linked != 0;
    std::uint32_t start = 0;
    if (wasLinked) {
        Message("Linking skipped.");
    } else {
        Message("Linking ...");
        start = sysGetTime();
        for (int i = 0; i < files.numInArray; ++i) {
            zCPar_File* file = files.array[i];
            zCPar_TreeNode* tree = file->GetTree();
            if (!tree) continue;
            linkFileNr = file->GetFileNumber();
            labelCounter = file->GetLabelCount();
            labelPos.assign(static_cast<std::size_t>(labelCounter), 0);
            in_func = in_class = nullptr;
            linkFuncIndex = 0;
            for (zCPar_TreeNode* n = tree; n;)
                n = PushOnStack(n);
            // Jumps can be patched only after the whole file is emitted, and before its tree and
            // label table are dropped.
            SolveLabels(tree);
            file->DeleteTree();
            labelPos.clear();
        }
        in_func = in_class = nullptr;
        linkFuncIndex = 0;
    }
    linkFileNr = -1;
    const double seconds = wasLinked ? 0.0 : (sysGetTime() - start) / 1000.0;
    if (errorFlag) {
        Message("Linking failed.");
    } else {
        Message("Symbols   : " + zSTRING(symtab.GetNumInList()));
        Message("Code Size : " + zSTRING(stack.GetDynSize()) + " bytes.");
        Message("Linking ok (" + zSTRING(seconds, 2) + "s).");
    }
    // a failed parse or link keeps the compiled file that was there
    if (!wasLinked && parsedSource) {
        if (!errorFlag && !m_parseFailed)
            SaveDat(FilePart(mainFile) + ".DAT");
        else
            zerr.Warning("U:PAR: " + FilePart(mainFile) + ".DAT not written: the scripts have errors.");
    }
    linked = 1;
    // Looked up on both paths, so a loaded compiled file gets it too.
    selfSym = symtab.GetSymbol(zSTRING("SELF"));
}

// Adds a script to a program already loaded and brings live objects up to date with their
// redeclared instances. Returns 0 on success.
int zCParser::MergeFile(zSTRING name) {
    // Must be set before Parse: it keeps ParseFile from using saved trees and makes PushNode begin
    // a redeclared instance with the call of its earlier body.
    mergeMode = 1;
    errorFlag = 0;
    treeSave = 0;
    if (Parse(name) != 0) errorFlag = 1;
    if (!errorFlag) {
        CreatePCode();
        for (int i = 0; i < symtab.GetNumInList(); ++i) {
            // Only redeclared instances that have an object in memory are run; others have nothing
            // to update.
            zCPar_Symbol* sym = symtab.GetSymbol(i);
            if (sym->GetType() != zPAR_TYPE_INSTANCE || !sym->HasFlag(zPAR_FLAG_MERGED) ||
                !sym->GetInstanceAdr())
                continue;
            // Skips the leading call, one opcode byte and a four-byte address: a body at 2000 is
            // entered at 2005. Running the earlier body again would reset the object's values.
            const int pos = sym->GetStackPos() + 5;
            if (pos >= stack.GetDynSize()) continue;
            zCPar_Symbol::SetUseInstance(sym);
            const int savedDepth = datastack.depth;
            const int savedFloor = datastack.floor;
            // Cleared only when no script is running, so a merge started from within a script does
            // not cancel a halt meant for that outer run.
            if (m_runDepth == 0) m_halt = false;
            // Raising the floor to the present depth separates the values of an outer script from
            // this run; restoring both afterwards drops whatever the body left behind.
            datastack.floor = datastack.depth;
            DoStack(pos);
            datastack.depth = savedDepth;
            datastack.floor = savedFloor;
            Message("Instance " + sym->name + " merged.");
        }
    }
    treeSave = 0;
    mergeMode = 0;
    return errorFlag;
}
