// The compiled script file: writing, reading with its checks, and re-binding the built-ins.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <vector>

namespace {

const char kIncompatible[] = "Dat-File is not compatible. Please use the \"SRC\"-File.";
const char kHelpName[] = "\xFFINSTANCE_HELP";

// The registration an external had before a load replaced the table.
struct Binding {
    zSTRING name;
    int type;
    int ele;
    zTParFunc func;
    void* adr;
};

} // namespace

void zCParser::SaveDatToMemory(zCParByteWriter& out) const {
    out.WriteByte(tree_version);
    symtab.Save(out);
    stack.Save(out);
}

int zCParser::SaveDat(const zSTRING& name) {
    if (!datSave) return 0;
    Message("Saving " + name);
    // the file keeps texts line by line
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() != zPAR_TYPE_STRING || sym->HasFlag(zPAR_FLAG_CLASSVAR)) continue;
        for (int k = 0; k < (sym->GetEle() > 1 ? sym->GetEle() : 1); ++k) {
            zSTRING v;
            sym->GetValue(v, k);
            if (v.Search("\n") >= 0)
                zerr.Warning("U:PAR: " + name + ": the text of " + sym->name +
                             " holds a line break; the compiled file keeps it up to there.");
        }
    }
    zCParFileIO::ChangeDir(DIR_COMPILED_SCRIPTS);
    zCParByteWriter out;
    SaveDatToMemory(out);
    if (!zCParFileIO::WriteAll(name, out.Bytes())) {
        zSTRING text = "Saving " + name + " failed: the file could not be written.";
        if (messageFunc) messageFunc(text);
        zerr.Fault("U:PAR: " + text);
        return -1;
    }
    return 0;
}

int zCParser::LoadDat(const zSTRING& name) {
    zCParFileIO::ChangeDir(DIR_COMPILED_SCRIPTS);
    Message("Loading " + name);
    std::vector<std::uint8_t> bytes;
    if (!zCParFileIO::ReadAll(name, bytes)) {
        Error(kIncompatible, 0);
        return -1;
    }
    return LoadDatFromMemory(bytes.data(), bytes.size());
}

int zCParser::LoadDatFromMemory(const unsigned char* bytes, std::size_t size) {
    zCParByteReader in(bytes, size);
    std::uint8_t version = 0;
    if (!in.ReadByte(version) || version != tree_version) {
        Error(kIncompatible, 0);
        return -1;
    }

    zCPar_SymbolTable fresh;
    std::vector<std::uint8_t> code;
    std::int32_t codeSize = -1;
    bool ok = fresh.Load(in) && in.ReadInt(codeSize) && codeSize >= 0 &&
              static_cast<std::size_t>(codeSize) == in.Remaining();
    if (ok) {
        code.resize(static_cast<std::size_t>(codeSize));
        ok = in.ReadBytes(code.data(), code.size());
    }
    if (!ok) {
        zerr.Warning("U:PAR: compiled file is truncated or malformed.");
        Error(kIncompatible, 0);
        return -1;
    }

    std::vector<Binding> kept;
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->HasFlag(zPAR_FLAG_EXTERNAL))
            kept.push_back(
                {sym->name, sym->GetType(), sym->GetEle(), sym->GetNativeFunc(), sym->GetNativeAdr()});
    }

    ++m_generation;
    symtab.TakeOver(fresh);
    stack.Assign(code.data(), codeSize);

    for (const Binding& b : kept) {
        zCPar_Symbol* sym = symtab.GetSymbol(b.name);
        if (!sym || !sym->HasFlag(zPAR_FLAG_EXTERNAL)) {
            zerr.Warning("U: PAR: External " + b.name + " not found.");
            continue;
        }
        // a native variable only takes an address that holds as many elements of its type
        bool fits = b.type == zPAR_TYPE_FUNC ? sym->GetType() == zPAR_TYPE_FUNC
                                             : (sym->GetType() == b.type && sym->GetEle() <= b.ele);
        if (!fits) {
            zerr.Warning("U: PAR: External " + b.name + " does not match its registration.");
            continue;
        }
        if (b.type == zPAR_TYPE_FUNC)
            sym->SetNativeFunc(b.func);
        else
            sym->SetNativeAdr(b.adr);
    }
    instanceHelpIndex = symtab.GetIndex(zSTRING(kHelpName));
    return 0;
}
