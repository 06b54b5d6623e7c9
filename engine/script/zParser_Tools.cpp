// Developer tools: the code view of single-step mode, writing instances back into their
// source, name completion, member queries, conditions over objects and the info files.
#include "engine/script/zParser.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The member's name without its class prefix.
zSTRING ShortName(const zCPar_Symbol* member) {
    // Member symbols are stored as class name, dot, member name, so "C_NPC.NAME" gives "NAME". A
    // name without a dot comes back whole.
    int dot = member->name.Search(".");
    return dot < 0 ? member->name : member->name.Copied(static_cast<unsigned>(dot + 1));
}

// Distance in bytes between two elements of one member. It has to agree with the packed native
// block, where int, float and func elements take 4 bytes and a string element takes a whole
// zSTRING.
int ElementSize(int type) {
    return type == zPAR_TYPE_STRING ? static_cast<int>(sizeof(zSTRING)) : 4;
}

zSTRING FloatText(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return zSTRING(buf);
}

// The text of element e of a member in the object's script data; empty for a default value.
zSTRING MemberValue(const zCPar_SymbolTable& table, const zCPar_Symbol* member, const char* data, int e) {
    // Without an object every value counts as default, so BuildInstanceText then writes a
    // declaration with an empty body.
    if (!data) return zSTRING();
    // data must already be mapped by GetOverlayAdr, because the member offset includes the class
    // offset. For an int member at offset 300, element 2 is read at data + 300 + 2 * 4, which is
    // data + 308.
    const char* at = data + member->GetOffset() + e * ElementSize(member->GetType());
    switch (member->GetType()) {
    case zPAR_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, at, 4);
        // Negative zero compares equal to zero and is left out as well.
        return f != 0.0f ? FloatText(f) : zSTRING();
    }
    case zPAR_TYPE_INT: {
        int v;
        std::memcpy(&v, at, 4);
        return v != 0 ? zSTRING(v) : zSTRING();
    }
    case zPAR_TYPE_STRING: {
        const auto* s = reinterpret_cast<const zSTRING*>(at);
        return s->IsEmpty() ? zSTRING() : "\"" + *s + "\"";
    }
    case zPAR_TYPE_FUNC: {
        int v;
        std::memcpy(&v, at, 4);
        // A func member holds a symbol index. Values below 1 mean no function, and an index past
        // the end of the table yields null, so both give an empty text.
        zCPar_Symbol* ref = v >= 1 ? table.GetSymbol(v) : nullptr;
        return ref ? ref->name : zSTRING();
    }
    default:
        return zSTRING();
    }
}

} // namespace

// Functions and instances open at their code position. Other symbols, and an index outside the
// table, open the view at position 0.
void zCParser::ShowCode(int index) {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    int pos = 0;
    if (sym && (sym->GetType() == zPAR_TYPE_FUNC || sym->GetType() == zPAR_TYPE_INSTANCE))
        pos = sym->GetStackPos();
    // the view itself comes from the view layer through the code-view function
    stepping = 1;
    ShowPCode(pos, debugView);
}

// Produces the source text for an instance from the object's current data, one assignment per
// element that is not at its default. The caller must have made sure that inst has a parent, since
// its name goes into the head. lines counts the head, the opening brace, the assignments and the
// closing line: two assignments give 2 + 2 + 1 = 5.
zSTRING zCParser::BuildInstanceText(zCPar_Symbol* inst, zCPar_Symbol* cls, void* adr, int& lines) {
    zCPar_Symbol* base = inst->GetParent();
    zSTRING text = "INSTANCE " + inst->name + " (" + base->name + ")\r\n{\r\n";
    lines = 2;
    const char* data = zCPar_Symbol::GetOverlayAdr(adr, cls);
    const int ci = symtab.GetIndex(cls);
    for (int k = 1; k <= cls->GetEle(); ++k) {
        zCPar_Symbol* m = symtab.GetSymbol(ci + k);
        // Members stand directly behind their class in the table. The flag and parent tests keep a
        // symbol that does not belong to this class out of the text.
        if (!m || !m->HasFlag(zPAR_FLAG_CLASSVAR) || m->GetParent() != cls) continue;
        zSTRING name = ShortName(m);
        name.Lower();
        for (int e = 0; e < m->GetEle(); ++e) {
            zSTRING value = MemberValue(symtab, m, data, e);
            if (value.IsEmpty()) continue;
            text += "     " + name;
            if (m->GetEle() > 1) text += "[" + zSTRING(e) + "]";
            text += " = " + value + ";\r\n";
            ++lines;
        }
    }
    text += "};\r\n";
    ++lines;
    return text;
}

// The table compares names exactly, so the caller's string is upper-cased in place. An unknown
// name becomes index -1, which the overload below answers with 0.
int zCParser::SaveInstance(zSTRING& name, void* adr) {
    name.Upper();
    return SaveInstance(symtab.GetIndex(name), adr);
}

// Replaces the instance's declaration in its source file with text built from adr, then corrects
// the stored positions. Each check that fails returns 0 before the block is written, and the line
// data changes only once UpdateBlock has succeeded.
int zCParser::SaveInstance(int index, void* adr) {
    zCPar_Symbol* inst = symtab.GetSymbol(index);
    if (files.numInArray == 0 || !inst || inst->GetType() != zPAR_TYPE_INSTANCE || !inst->GetParent())
        return 0;
    zCPar_Symbol* cls = inst->GetParent();
    // An instance may derive from a prototype. One step further up leads to the class that
    // describes the members.
    if (cls->GetType() == zPAR_TYPE_PROTOTYPE) cls = cls->GetParent();
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return 0;
    zCParFileIO::ChangeDir(DIR_SCRIPTS);
    int l1, l2, lpos1, lpos2;
    inst->GetLineData(l1, l2, lpos1, lpos2);
    // lpos1 is the byte where the declaration starts and lpos2 its length in bytes. In the same
    // way l1 is the first line and l2 the number of lines.
    if (lpos1 < 0 || lpos2 <= 0) return 0;
    int lines = 0;
    zSTRING text = BuildInstanceText(inst, cls, adr, lines);
    const int nr = inst->GetFileNr();
    if (nr < 0 || nr >= files.numInArray) return 0;

    // the declaration must still stand where it was compiled
    zSTRING fileName = files.array[nr]->GetName();
    std::vector<std::uint8_t> bytes;
    if (!zCParFileIO::ReadAll(fileName, bytes) || static_cast<std::size_t>(lpos1) + lpos2 > bytes.size())
        return 0;
    std::size_t p = static_cast<std::size_t>(lpos1);
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t'))
        ++p;
    // "INSTANCE" has eight letters. Taking the minimum with what remains keeps the read inside the
    // buffer when the file ends sooner.
    zSTRING head(reinterpret_cast<const char*>(bytes.data()) + p, std::min<std::size_t>(8, bytes.size() - p));
    if (head.Upper() != "INSTANCE") return 0;

    std::unique_ptr<zFILE> opened = zCParFileIO::Create(fileName);
    // UpdateBlock is called through zFILE_FILE, so another kind of file gives null here and ends
    // in 0. opened keeps the ownership; file only borrows it.
    auto* file = dynamic_cast<zFILE_FILE*>(opened.get());
    if (!file || file->UpdateBlock(text, lpos1, lpos2) != zFILE_OK) return 0;
    zFILE::FlushDirectoryCache();

    const int dLines = lines - l2;
    const int dLen = text.Length() - lpos2;
    inst->SetLineData(l1, lines, lpos1, text.Length());
    int previous = lpos1;
    for (int i = index + 1; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* s = symtab.GetSymbol(i);
        int a, b, c, d;
        s->GetLineData(a, b, c, d);
        if (c <= previous) break;
        previous = c;
        s->SetLineData(a + dLines, b, c + dLen, d);
    }
    return 1;
}

// Completes text only when exactly one instance name begins with it; otherwise text stays
// unchanged and 0 is returned. The comparison is case-sensitive. An empty text matches each
// instance, so it succeeds only if the table holds a single one.
int zCParser::AutoCompletion(zSTRING& text) {
    int found = 0;
    zSTRING match;
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() != zPAR_TYPE_INSTANCE) continue;
        if (sym->name.View().substr(0, static_cast<std::size_t>(text.Length())) != text.View()) continue;
        if (++found > 1) return 0;
        match = sym->name;
    }
    if (found != 1) return 0;
    text = match;
    return 1;
}

// member counts from 1 here, whereas GetInstanceValue counts from 0: the third member is 3 here
// and 2 there. On failure type and ele stay -1 and the name is empty.
zSTRING zCParser::GetClassVarInfo(int classIndex, int member, int& type, int& ele) {
    type = ele = -1;
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS || member < 1 || member > cls->GetEle()) return zSTRING();
    zCPar_Symbol* m = symtab.GetSymbol(classIndex + member);
    if (!m || !m->HasFlag(zPAR_FLAG_CLASSVAR)) return zSTRING();
    type = m->GetType();
    ele = m->GetEle();
    return ShortName(m);
}

// Looks the member up by its full name, so class C_NPC and member "name" search for "C_NPC.NAME".
// The caller's member string stays upper-cased; type and ele stay -1 when nothing fits.
void zCParser::GetClassVarInfo(int classIndex, zSTRING& member, int& type, int& ele) {
    type = ele = -1;
    member.Upper();
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return;
    zCPar_Symbol* m = symtab.GetSymbol(cls->name + "." + member);
    if (!m || !m->HasFlag(zPAR_FLAG_CLASSVAR) || m->GetParent() != cls) return;
    type = m->GetType();
    ele = m->GetEle();
}

// Reads element 0 of the member only. Unlike MemberValue it shows defaults too: a zero int gives 0
// and an empty string gives a pair of quotes. The last parameter is ignored.
zSTRING zCParser::GetInstanceValue(int classIndex, int member, void* adr, int) {
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS || member < 0 || member >= cls->GetEle()) return zSTRING();
    zCPar_Symbol* m = symtab.GetSymbol(classIndex + 1 + member);
    if (!m || !m->HasFlag(zPAR_FLAG_CLASSVAR)) return zSTRING();
    const char* data = zCPar_Symbol::GetOverlayAdr(adr, cls);
    if (!data) return zSTRING();
    const char* at = data + m->GetOffset();
    switch (m->GetType()) {
    case zPAR_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, at, 4);
        return FloatText(f);
    }
    case zPAR_TYPE_INT: {
        int v;
        std::memcpy(&v, at, 4);
        return zSTRING(v);
    }
    case zPAR_TYPE_STRING:
        return "\"" + *reinterpret_cast<const zSTRING*>(at) + "\"";
    case zPAR_TYPE_FUNC:
        // Function members share MemberValue's index lookup, so an unset one gives an empty text.
        return MemberValue(symtab, m, data, 0);
    default:
        return zSTRING();
    }
}

zSTRING zCParser::GetInstanceValue(zSTRING& className, int member, void* adr, int unused) {
    className.Upper();
    return GetInstanceValue(symtab.GetIndex(className), member, adr, unused);
}

// Parses the condition as a script expression and evaluates it against the object at adr. An
// unknown class, a parse error and a value of zero or less all give 0. Both strings are taken by
// value, so the caller's stay untouched.
int zCParser::IsValid(zSTRING className, void* adr, zSTRING condition) {
    className.Upper();
    zCPar_Symbol* cls = symtab.GetSymbol(className);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return 0;
    // An error left from earlier work would otherwise make the test after parsing reject a good
    // condition.
    errorFlag = 0;
    // Member accesses go through the current instance address, so the object has to be set before
    // the tree is evaluated.
    zCPar_Symbol::SetUseInstanceAdr(adr, cls);
    in_class = cls;
    // Parsing the condition moves the reader to another text. Its start and line state are kept
    // here, while position and end come back from savedPos and savedEnd if stringSource is still
    // set.
    const char* start = textStart;
    const int savedLine = line, savedLineStart = lineStart;
    zCPar_TreeNode* tree = ParseExpressionEx(condition + ";");
    int result = 0;
    if (tree && !errorFlag) result = EvalLeaf(tree, 0) > 0 ? 1 : 0;
    // The tree belongs to this call and is freed whether or not it was evaluated; deleting null
    // does nothing.
    delete tree;
    // back to whatever the reader was on
    if (stringSource) {
        textPos = savedPos;
        textEnd = savedEnd;
        stringSource = 0;
    }
    textStart = start;
    line = savedLine;
    lineStart = savedLineStart;
    return result;
}

// Writes each native function as a script declaration with a dummy body. A built-in F that returns
// an int and takes an int and a string becomes: FUNC INT F ( VAR INT i0, VAR STRING s1 ) { return
// 0; };
void zCParser::SaveInfoFile(zSTRING fileName) {
    zSTRING text = "// ***  Externals  ***\n\n";
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        // native variables carry the flag too, but have no declaration of this form
        if (!sym->HasFlag(zPAR_FLAG_EXTERNAL) || sym->GetType() != zPAR_TYPE_FUNC) continue;
        const bool returns = sym->HasFlag(zPAR_FLAG_RETURN);
        zSTRING result = "VOID";
        if (returns) {
            // For a built-in the offset field holds the result type, not a position.
            switch (sym->GetOffset()) {
            case zPAR_TYPE_FLOAT:
                result = "FLOAT";
                break;
            case zPAR_TYPE_INT:
                result = "INT";
                break;
            case zPAR_TYPE_STRING:
                result = "STRING";
                break;
            case zPAR_TYPE_INSTANCE:
                result = "INSTANCE";
                break;
            default:
                result.Clear();
                break;
            }
        }
        zSTRING params;
        for (int j = 0; j < sym->GetEle(); ++j) {
            // Parameters are the symbols directly after their function, so parameter j has index i
            // + 1 + j.
            zCPar_Symbol* par = symtab.GetSymbol(i + 1 + j);
            if (j > 0) params += ", ";
            if (!par) continue;
            switch (par->GetType()) {
            case zPAR_TYPE_FLOAT:
                params += "VAR FLOAT r";
                break;
            case zPAR_TYPE_INT:
                params += "VAR INT i";
                break;
            case zPAR_TYPE_STRING:
                params += "VAR STRING s";
                break;
            case zPAR_TYPE_FUNC:
                params += "VAR FUNC f";
                break;
            case zPAR_TYPE_INSTANCE:
                params += "VAR INSTANCE n";
                break;
            default:
                break;
            }
            // The position completes the type letter and makes each parameter name unique within
            // its function.
            params += zSTRING(j);
        }
        text += "FUNC " + result + " " + sym->name + " ( " + params + " ) { " +
                (returns ? "return 0; " : "") + "};\n";
    }
    // replaced whole, like every file the program writes
    const std::vector<std::uint8_t> bytes(text.ToChar(), text.ToChar() + text.Length());
    if (!zCParFileIO::WriteAll(fileName, bytes))
        zerr.Warning("U:PAR: " + fileName + " could not be written.");
}

// Only the pointer to the list is kept, so the list must stay alive as long as it is set here.
// Clearing infoFileStarted makes the next WriteAdditionalInfo begin a new file.
void zCParser::SetInfoFile(zCList<zSTRING>* names, const zSTRING& fileName) {
    infoNames = names;
    infoFileName = fileName;
    infoFileStarted = 0;
}

bool zCParser::IsInAdditionalInfo(const zSTRING& name) const {
    if (!infoNames) return false;
    // The walk starts at the second node; the head node's data is never looked at.
    for (zCList<zSTRING>* c = infoNames->GetNextInList(); c; c = c->GetNextInList()) {
        if (!c->GetData()) continue;
        zSTRING upper = *c->GetData();
        // Just the list entry is upper-cased, in a copy, so name must already be in upper case to
        // match.
        if (upper.Upper() == name) return true;
    }
    return false;
}

int zCParser::WriteAdditionalInfo(const zSTRING& text, int line, int filePos) {
    zCParFileIO::ChangeDir(DIR_COMPILED_SCRIPTS);
    std::unique_ptr<zFILE> file = zCParFileIO::Create(infoFileName);
    if (!file) return 1;
    int r;
    // The first record after SetInfoFile creates the file. Later ones reopen it and move to the
    // end, so that earlier records survive.
    if (infoFileStarted) {
        r = file->Open(true);
        if (r == zFILE_OK) file->Append();
    } else {
        r = file->Create();
        infoFileStarted = 1;
    }
    if (r != zFILE_OK) return 1;
    file->Write("FILE   { " + curFile + " }\n");
    file->Write("SYMBOL { " + text + " }\n");
    file->Write("LINE   { " + zSTRING(line) + " }\n");
    file->Write("FILEPOS{ " + zSTRING(filePos) + " }\n\n");
    file->Close();
    return 1;
}

// ---- save games through the archiver ---------------------------------------------------------

namespace {

// Lets the parser's own save and load code, written against zCParserArchive, run on an engine
// archiver by passing each call straight on. It holds only a reference and must not outlive the
// archiver.
class zCParArchiverAdapter final : public zCParserArchive {
public:
    explicit zCParArchiverAdapter(zCArchiver& a) : arc(a) {}
    void WriteInt(const char* name, int value) override { arc.WriteInt(name, value); }
    void WriteString(const char* name, const zSTRING& value) override { arc.WriteString(name, value); }
    void ReadInt(const char* name, int& value) override { arc.ReadInt(name, value); }
    void ReadString(const char* name, zSTRING& value) override { arc.ReadString(name, value); }

private:
    zCArchiver& arc;
};

} // namespace

int zCParser::SaveGlobalVars(zCArchiver& arc) {
    zCParArchiverAdapter a(arc);
    // The cast selects the overload that does the work through the abstract archive; the adapter
    // on the stack lives until that call returns.
    return SaveGlobalVars(static_cast<zCParserArchive&>(a));
}

int zCParser::LoadGlobalVars(zCArchiver& arc) {
    zCParArchiverAdapter a(arc);
    return LoadGlobalVars(static_cast<zCParserArchive&>(a));
}
