// Compiled script files (".DAT") that the loader takes, run on the script machine: every
// function is called and every instance and prototype initialised over an object laid out as
// its class says, the way the engine starts their code.
#include "fuzz/fuzz_support.h"

#include "engine/script/zParser.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// The class an instance or prototype symbol fills (a prototype's class for an instance of it).
zCPar_Symbol* ClassOf(zCPar_Symbol* sym) {
    zCPar_Symbol* p = sym->GetParent();
    if (p && p->GetType() == zPAR_TYPE_PROTOTYPE) p = p->GetParent();
    return p && p->GetType() == zPAR_TYPE_CLASS ? p : nullptr;
}

// An object that holds the class's members where they lie (their offsets count from the object,
// the class offset included) and whose string members are strings, as native objects are.
class tObject {
public:
    tObject(zCParser& parser, int classIndex, int size) : bytes(static_cast<std::size_t>(size) + 8, 0) {
        zCPar_SymbolTable& table = parser.GetSymbolTable();
        zCPar_Symbol* cls = table.GetSymbol(classIndex);
        for (int k = 1; cls && k <= cls->GetEle(); ++k) {
            zCPar_Symbol* m = table.GetSymbol(classIndex + k);
            if (!m || !m->HasFlag(zPAR_FLAG_CLASSVAR) || m->GetType() != zPAR_TYPE_STRING) continue;
            for (int e = 0; e < m->GetEle(); ++e) {
                const int at = m->GetOffset() + e * static_cast<int>(sizeof(zSTRING));
                // the loader keeps members inside their class
                if (at < 0 || at + static_cast<int>(sizeof(zSTRING)) > size) continue;
                strings.push_back(new (bytes.data() + at) zSTRING());
            }
        }
    }
    ~tObject() {
        for (zSTRING* s : strings)
            s->~zSTRING();
    }
    void* Adr() { return bytes.data(); }

private:
    std::vector<unsigned char> bytes;
    std::vector<zSTRING*> strings;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    // The objects outlive the parser: symbols the scripts bound to them (or the current
    // instance) point at them until the parser has gone.
    std::vector<std::unique_ptr<tObject>> objects;
    std::size_t objectBytes = 0;
    zCParser parser;
    parser.SetStopOnError(0);
    if (parser.LoadDatFromMemory(data, size) != 0) return 0;
    zCPar_SymbolTable& table = parser.GetSymbolTable();
    const int n = table.GetNumInList();
    for (int i = 0; i < n; ++i) {
        zCPar_Symbol* sym = table.GetSymbol(i);
        if (!sym || sym->HasFlag(zPAR_FLAG_EXTERNAL) || sym->HasFlag(zPAR_FLAG_CLASSVAR)) continue;
        const int type = sym->GetType();
        if (type == zPAR_TYPE_FUNC) {
            parser.CallFunc(i);
        } else if (type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE) {
            zCPar_Symbol* cls = ClassOf(sym);
            // no object for an instance of no class: the engine binds objects to instances of their
            // class only (natives' results aside, which are of the class their caller expects)
            void* adr = nullptr;
            if (cls) {
                // the members end at the class offset plus the class size (both checked by the loader)
                const std::int64_t extent = std::int64_t(cls->GetClassOffset()) + std::int64_t(cls->GetOffset());
                if (extent < 0 || objectBytes + static_cast<std::uint64_t>(extent) > (16u << 20)) continue;
                objectBytes += static_cast<std::size_t>(extent);
                objects.push_back(std::make_unique<tObject>(parser, table.GetIndex(cls), static_cast<int>(extent)));
                adr = objects.back()->Adr();
            }
            const char* className = cls ? cls->name.ToChar() : "";
            if (type == zPAR_TYPE_INSTANCE)
                parser.CreateInstance(i, adr, className);
            else
                parser.CreatePrototype(i, adr, className);
        }
    }
    return 0;
}
