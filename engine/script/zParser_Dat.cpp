// The compiled script file: writing, reading with its checks, and re-binding the built-ins.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <cstring>
#include <memory>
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

std::size_t InstructionSize(std::uint8_t op) {
    return static_cast<std::size_t>(zParInstructionSize(op));
}

// The compiler only jumps forward (if and else), so code made of defined opcodes whose jumps
// all move forward and whose jumps, calls and entry points all land on instructions can never
// loop or run into an operand; anything else is a damaged file. Logs the first breach.
bool CodeHolds(const std::vector<std::uint8_t>& code, const zCPar_SymbolTable& table) {
    const std::size_t size = code.size();
    std::vector<bool> start(size, false);
    struct Target {
        std::size_t from;
        std::int32_t to;
        bool forward;
    };
    std::vector<Target> targets;
    for (std::size_t pos = 0; pos < size;) {
        const std::uint8_t op = code[pos];
        const std::size_t len = InstructionSize(op);
        if (len == 0) {
            zerr.Warning("U:PAR: compiled file: the byte " + zSTRING(static_cast<int>(op)) + " at " +
                         zSTRING(static_cast<int>(pos)) + " is no opcode");
            return false;
        }
        if (len > size - pos) {
            zerr.Warning("U:PAR: compiled file: the code ends inside an instruction at " +
                         zSTRING(static_cast<int>(pos)));
            return false;
        }
        start[pos] = true;
        if (op == zPAR_TOK_JUMP || op == zPAR_TOK_JUMPF || op == zPAR_TOK_CALL) {
            std::int32_t to;
            std::memcpy(&to, &code[pos + 1], 4);
            targets.push_back({pos, to, op != zPAR_TOK_CALL});
        }
        pos += len;
    }
    auto onInstruction = [&](std::int32_t to) {
        return to >= 0 && static_cast<std::size_t>(to) < size && start[static_cast<std::size_t>(to)];
    };
    for (const Target& t : targets) {
        if (!onInstruction(t.to) || (t.forward && static_cast<std::size_t>(t.to) <= t.from)) {
            zerr.Warning("U:PAR: compiled file: the " + zSTRING(t.forward ? "jump" : "call") + " at " +
                         zSTRING(static_cast<int>(t.from)) + " goes to " + zSTRING(t.to) +
                         (t.forward ? ", not forward to an instruction" : ", not to an instruction"));
            return false;
        }
    }
    // where the engine may start code: every function, instance and prototype that is no
    // built-in (an instance declared without a body, or a prototype, has no const flag)
    for (int i = 0; i < table.GetNumInList(); ++i) {
        const zCPar_Symbol* sym = table.symbols.array[i];
        const int type = sym->GetType();
        if ((type != zPAR_TYPE_FUNC && type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) ||
            sym->HasFlag(zPAR_FLAG_EXTERNAL) || sym->HasFlag(zPAR_FLAG_CLASSVAR))
            continue;
        const std::int32_t at = sym->GetStackPos();
        // a position outside the code is refused when it is run
        if (at >= 0 && static_cast<std::size_t>(at) < size && !start[static_cast<std::size_t>(at)]) {
            zerr.Warning("U:PAR: compiled file: " + sym->name + " starts inside an instruction.");
            return false;
        }
    }
    return true;
}

} // namespace

bool zCParser::IsInstructionStart(int pos) {
    const unsigned char* code = stack.GetCode();
    const int size = stack.GetDynSize();
    if (pos < 0 || pos >= size) return false;
    if (m_startsVersion != stack.GetVersion() || m_startsCode != code || m_startsSize != size) {
        m_starts.assign(static_cast<std::size_t>(size), false);
        // a byte of no opcode is stepped over, as the machine does
        for (int p = 0; p < size;) {
            m_starts[static_cast<std::size_t>(p)] = true;
            const std::size_t len = InstructionSize(code[p]);
            p += len ? static_cast<int>(len) : 1;
        }
        m_startsVersion = stack.GetVersion();
        m_startsCode = code;
        m_startsSize = size;
    }
    return m_starts[static_cast<std::size_t>(pos)];
}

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
        // a missing file is named as such: it is no file of another version
        std::unique_ptr<zFILE> file = zCParFileIO::Create(name);
        Error(file && !file->Exists() ? "Dat-File " + name + " not found." : zSTRING(kIncompatible), 0);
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
        ok = in.ReadBytes(code.data(), code.size()) && CodeHolds(code, fresh);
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
