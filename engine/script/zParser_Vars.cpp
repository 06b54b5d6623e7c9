// Script variables in save games, and unbinding instance symbols from dying objects.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

namespace {

// The scripts' plain int variables: no flag at all, at least one element.
bool IsSavedVar(const zCPar_Symbol* sym) {
    return sym->GetType() == zPAR_TYPE_INT && sym->GetFlags() == 0 && sym->GetEle() >= 1;
}

// More elements than a symbol can have never come from a real save game.
constexpr int kMaxSavedElements = 4095;
// 4194304. A larger or negative count makes LoadGlobalVars give up before it reads any variable.
constexpr int kMaxSavedVars = 1 << 22;

// Builds an archive key: Key("symValue", 7) is symValue7, to which callers add the element, as in
// symValue7_0.
zSTRING Key(const char* head, int n) {
    return zSTRING(head) + zSTRING(n);
}

// Run after addresses were cleared, so that a symbol without an object does not stay the current
// instance.
void ForgetCurrentIfUnbound() {
    zCPar_Symbol* cur = zCPar_Symbol::GetUseInstance();
    if (cur && !cur->GetInstanceAdr()) zCPar_Symbol::SetUseInstance(nullptr);
}

} // namespace

// Counts first, because the number goes ahead of the entries. Both loops use the same test, so
// numSymbols equals the entries written.
int zCParser::SaveGlobalVars(zCParserArchive& arc) {
    int count = 0;
    for (int i = 0; i < symtab.GetNumInList(); ++i)
        if (IsSavedVar(symtab.GetSymbol(i))) ++count;
    arc.WriteInt("numSymbols", count);
    int n = 0;
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (!IsSavedVar(sym)) continue;
        arc.WriteString(Key("symName", n).ToChar(), sym->name);
        arc.WriteInt((Key("symName", n) + "cnt").ToChar(), sym->GetEle());
        for (int j = 0; j < sym->GetEle(); ++j) {
            int v = 0;
            sym->GetValue(v, j);
            arc.WriteInt((Key("symValue", n) + "_" + zSTRING(j)).ToChar(), v);
        }
        // Counts saved variables, not table positions, so the keys run from 0 without gaps, as the
        // loader expects.
        ++n;
    }
    return 1;
}

// Matches variables by name, not by table position, so the symbol table may have changed since the
// save. Variables that the save does not name keep their present value.
int zCParser::LoadGlobalVars(zCParserArchive& arc) {
    int num = 0;
    arc.ReadInt("numSymbols", num);
    if (num < 0 || num > kMaxSavedVars) {
        zerr.Warning("U:PAR: Save game holds a bad number of script variables: " + zSTRING(num));
        return 1;
    }
    for (int i = 0; i < num; ++i) {
        zSTRING name;
        arc.ReadString(Key("symName", i).ToChar(), name);
        name.Upper();
        zCPar_Symbol* sym = symtab.GetSymbol(name);
        // A name that is gone, or no longer a plain int variable, is passed over. The next entry
        // has keys of its own, built from i.
        if (!sym || !IsSavedVar(sym)) continue;
        int cnt = 0;
        arc.ReadInt((Key("symName", i) + "cnt").ToChar(), cnt);
        if (cnt > kMaxSavedElements) {
            zerr.Warning("U:PAR: Save game holds a bad element count for " + name + ": " + zSTRING(cnt));
            cnt = kMaxSavedElements;
        }
        int value = 0;
        for (int j = 0; j < cnt; ++j) {
            arc.ReadInt((Key("symValue", i) + "_" + zSTRING(j)).ToChar(), value);
            // An array takes only the elements it has now: with 5 saved and 3 present, the values
            // of elements 3 and 4 are read and dropped.
            if (sym->GetEle() > 1) {
                if (j < sym->GetEle()) sym->SetValue(value, j);
            } else {
                sym->SetValue(value, 0);
            }
        }
    }
    return 1;
}

// Zeroes exactly the variables that SaveGlobalVars would write; flagged symbols and other types
// keep their values.
int zCParser::ResetGlobalVars() {
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (!IsSavedVar(sym)) continue;
        for (int j = 0; j < sym->GetEle(); ++j)
            sym->SetValue(0, j);
    }
    return 1;
}

int zCParser::ClearAllInstanceRefs() {
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() == zPAR_TYPE_INSTANCE) sym->SetInstanceAdr(nullptr);
    }
    ForgetCurrentIfUnbound();
    return 1;
}

// Compares addresses only and never looks into the object. Several symbols may be bound to it, so
// the loop does not stop at the first match.
int zCParser::ClearInstanceRefs(void* object) {
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() == zPAR_TYPE_INSTANCE && sym->GetInstanceAdr() == object)
            sym->SetInstanceAdr(nullptr);
    }
    ForgetCurrentIfUnbound();
    return 1;
}

// Appends symbol indices to the list without emptying it first; an unknown name or one that is not
// a class adds nothing.
void zCParser::CreateVarReferenceList(const zSTRING& className, zCArray<int>& list) {
    zCPar_Symbol* cls = GetSymbol(className);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return;
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        if (sym->GetType() != zPAR_TYPE_INSTANCE) continue;
        zCPar_Symbol* p = sym->GetParent();
        // Follows one prototype at most: an instance of the class or of a prototype of it is
        // listed, one whose prototype rests on another prototype is not.
        if (p == cls || (p && p->GetType() == zPAR_TYPE_PROTOTYPE && p->GetParent() == cls))
            list.InsertEnd(i);
    }
}

// Does the work of ClearInstanceRefs on the listed indices alone, which spares the walk over the
// whole table. The type and address are checked again, so entries bound to other objects stay as
// they are.
void zCParser::ResetWithVarReferenceList(zCArray<int>& list, void* object) {
    for (int k = 0; k < list.GetNum(); ++k) {
        zCPar_Symbol* sym = symtab.GetSymbol(list[k]);
        if (sym && sym->GetType() == zPAR_TYPE_INSTANCE && sym->GetInstanceAdr() == object)
            sym->SetInstanceAdr(nullptr);
    }
    ForgetCurrentIfUnbound();
}
