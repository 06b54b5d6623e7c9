// The native interface: calls into scripts, instances over native objects, class overlays,
// built-ins and their parameters and results.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <cstring>

namespace {

// The result of the last CallFunc of any parser, read as an int or a float.
union {
    // CallFuncArgs returns a pointer to this one object, so a caller copies the number out before
    // the next call, on this parser or another, overwrites it.
    std::int32_t i;
    float f;
} s_callResult;

bool IsInstanceType(int type) {
    return type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE;
}

} // namespace

// A position in the middle of an instruction would make the machine read operand bytes as an
// instruction, so both callers ask here before DoStack.
bool zCParser::StartsInstruction(zCPar_Symbol* sym) {
    const int pos = sym->GetStackPos();
    // outside the code the machine reports itself
    if (pos < 0 || pos >= stack.GetDynSize() || IsInstructionStart(pos)) return true;
    Error("DoStack: code position inside an instruction : " + zSTRING(pos) + " (" + sym->name + ")", 0);
    return false;
}

// ---- calls into scripts ---------------------------------------------------------------------

void* zCParser::CallFuncArgs(int index, const zTParCallArg* args, int count) {
    // Cleared first, so a refused call, a halted run and a function without a numeric result all
    // read as 0.
    s_callResult.i = 0;
    zCPar_Symbol* fn = symtab.GetSymbol(index);
    // a built-in has no code to run
    if (!fn || fn->GetType() != zPAR_TYPE_FUNC || fn->HasFlag(zPAR_FLAG_EXTERNAL)) {
        Message("Warning : Engine calls an undefined function. (index : " + zSTRING(index) + " )");
        return &s_callResult;
    }
    // A call is nested when a built-in run by a script calls back into the scripts. The outer run
    // still owns the halt flag and its stack entries, so neither is reset then.
    const bool nested = m_runDepth > 0;
    const int savedDepth = datastack.depth;
    const int savedFloor = datastack.floor;
    const int savedFunc = currentFunc;
    if (!nested) {
        m_halt = false;
        datastack.Clear();
    }
    // The floor marks where this call's entries begin; the old one is put back at the end.
    datastack.floor = datastack.depth;

    bool pushed = true;
    // Parameter symbols directly follow their function: with the function at 120 and two
    // parameters, they are 121 and 122. Missing arguments become 0 or an empty string, surplus
    // ones are ignored.
    for (int k = 0; k < fn->GetEle() && pushed; ++k) {
        zCPar_Symbol* par = symtab.GetSymbol(index + 1 + k);
        if (!par) break;
        const zTParCallArg* arg = k < count ? &args[k] : nullptr;
        switch (par->GetType()) {
        case zPAR_TYPE_FLOAT: {
            float f = arg ? (arg->type == zPAR_TYPE_STRING ? 0.0f : arg->f) : 0.0f;
            par->SetValue(f, 0);
            // The stack carries the float as its raw 32 bits, so 1.0f travels as 0x3F800000 and is
            // not converted to the integer 1.
            std::int32_t bits;
            std::memcpy(&bits, &f, 4);
            // The value goes first and its tag on top, because the reader pops the tag to learn
            // how to read what lies below.
            pushed = datastack.Push(bits) && datastack.Push(zPAR_TAG_VALUE);
            break;
        }
        case zPAR_TYPE_INT: {
            int v = arg ? (arg->type == zPAR_TYPE_STRING ? 0 : arg->i) : 0;
            par->SetValue(v, 0);
            pushed = datastack.Push(v) && datastack.Push(zPAR_TAG_VALUE);
            break;
        }
        case zPAR_TYPE_STRING:
            par->SetValue(arg && arg->s ? *arg->s : zSTR_EMPTY, 0);
            // What is pushed is the address of the parameter symbol's own string, filled just
            // before, not that of the caller's argument.
            pushed = datastack.PushSlot(zTPar_Slot::FromAdr(par->GetDataAdr(0), zPAR_SLOT_STRING)) &&
                     datastack.Push(zPAR_TAG_ADDRESS);
            break;
        default:
            Error("Function type not supported. (" + fn->name + ")", 0);
            break;
        }
        if (m_halt) pushed = false;
    }
    // A failed push leaves the arguments incomplete, so the halt flag keeps the function from
    // being started.
    if (!pushed) m_halt = true;

    currentFunc = index;
    bool ok = !m_halt && StartsInstruction(fn) && DoStack(fn->GetStackPos());
    // For a function symbol the offset field holds the result type. A string or instance result is
    // not fetched, and the caller sees 0.
    if (ok && fn->HasFlag(zPAR_FLAG_RETURN) &&
        (fn->GetOffset() == zPAR_TYPE_INT || fn->GetOffset() == zPAR_TYPE_FLOAT))
        s_callResult.i = PopDataValue();
    currentFunc = nested ? savedFunc : -1;

    // Drops whatever the nested call left, so the outer run finds its operands at the depth it
    // had.
    if (nested) datastack.depth = savedDepth;
    datastack.floor = savedFloor;
    return &s_callResult;
}

int zCParser::CreateInstance(const zSTRING& name, void* adr, const char* className) {
    zSTRING upper = name;
    upper.Upper();
    return CreateInstance(symtab.GetIndex(upper), adr, className);
}

// A result of 1 means the checks passed and adr was bound; it does not tell whether the
// initialiser ran to its end.
int zCParser::CreateInstance(int index, void* adr, const char* className) {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE || !OfNativeClass(sym, className)) return 0;
    RunInitialiser(sym, adr);
    return 1;
}

int zCParser::CreatePrototype(const zSTRING& name, void* adr, const char* className) {
    zSTRING upper = name;
    upper.Upper();
    return CreatePrototype(symtab.GetIndex(upper), adr, className);
}

int zCParser::CreatePrototype(int index, void* adr, const char* className) {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym || sym->GetType() != zPAR_TYPE_PROTOTYPE || !OfNativeClass(sym, className)) return 0;
    RunInitialiser(sym, adr);
    return 1;
}

// Scripts reach native memory through the member offsets of the class, so the class must match by
// name, ignoring the case of className. A null or empty className is refused.
bool zCParser::OfNativeClass(zCPar_Symbol* sym, const char* className) {
    zSTRING want(className ? className : "");
    want.Upper();
    zCPar_Symbol* cls = sym->GetClass();
    if (cls && !want.IsEmpty() && cls->name == want) return true;
    zerr.Warning("U:PAR: " + sym->name + " is an instance of " + (cls ? cls->name : zSTRING("no class")) +
                 ", not of " + want + ": it is not laid over a " + want);
    return false;
}

void zCParser::RunInitialiser(zCPar_Symbol* sym, void* adr) {
    // The address is bound and the instance selected before the code runs, since the initialiser
    // works on that memory. The symbol keeps the address afterwards, so the object must outlive
    // its use by scripts or be rebound with SetInstance.
    sym->SetInstanceAdr(adr);
    zCPar_Symbol::SetUseInstance(sym);
    const bool nested = m_runDepth > 0;
    const int savedDepth = datastack.depth;
    const int savedFloor = datastack.floor;
    if (!nested) m_halt = false;
    datastack.floor = datastack.depth;
    if (StartsInstruction(sym)) DoStack(sym->GetStackPos());
    // what the initialiser leaves behind goes with it
    datastack.depth = savedDepth;
    datastack.floor = savedFloor;
}

int zCParser::SetInstance(const zSTRING& name, void* adr) {
    zSTRING upper = name;
    upper.Upper();
    return SetInstance(symtab.GetIndex(upper), adr);
}

// Rebinds the address without running the initialiser; a prototype is refused here.
int zCParser::SetInstance(int index, void* adr) {
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) return 0;
    sym->SetInstanceAdr(adr);
    return 1;
}

// ---- class overlays ----------------------------------------------------------------------------

int zCParser::CheckClassSize(const zSTRING& className, int nativeSize) {
    return CheckClassSize(GetIndex(className), nativeSize);
}

// A class symbol keeps its size in the offset field. The sizes must be equal: 800 against 804 is
// reported and gives 0, while an unknown class gives 0 without a message.
int zCParser::CheckClassSize(int classIndex, int nativeSize) {
    zCPar_Symbol* cls = symtab.GetSymbol(classIndex);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return 0;
    if (cls->GetOffset() == nativeSize) return 1;
    Error("Class - size not compatible : " + cls->name + "\nCPP - size : " + zSTRING(nativeSize) +
              "\nScript - size : " + zSTRING(cls->GetOffset()),
          -1);
    return 0;
}

void zCParser::AddClassOffset(const zSTRING& className, int classOffset) {
    int index = symtab.GetIndex(className);
    zCPar_Symbol* cls = symtab.GetSymbol(index);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return;
    // Before linking, the shift is added to the members' present offsets: with classOffset 120 a
    // member at 8 moves to 128. Call this once per class, after its members exist. Linked data
    // already carries the shift, so it is merely compared.
    if (!linked) {
        cls->SetClassOffset(classOffset);
        for (int k = 1; k <= cls->GetEle(); ++k) {
            zCPar_Symbol* member = symtab.GetSymbol(index + k);
            if (member && member->HasFlag(zPAR_FLAG_CLASSVAR))
                member->SetOffset(member->GetOffset() + classOffset);
        }
        m_fixedGen = ~0u; // the machine's table of member offsets is made again
    } else if (cls->GetClassOffset() != classOffset) {
        Error("Dat-File is not compatible (Classoffset changed) ! Please reparse !", -1);
    }
}

// Lets the native block lie elsewhere than the scripts assume. With class offset 120 and the block
// at 288 the shift is 168, so a member stored at 128 is found at 296. The shift may be negative.
void zCParser::AddClassOffset(const zSTRING& className, int classOffset, int nativeBlockPos) {
    AddClassOffset(className, classOffset);
    zCPar_Symbol* cls = symtab.GetSymbol(className);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return;
    // members are stored relative to the class offset the scripts carry
    cls->SetOverlayShift(static_cast<std::intptr_t>(nativeBlockPos) - cls->GetClassOffset());
}

// ---- built-ins -----------------------------------------------------------------------------------

void zCParser::DefineExternalList(const zSTRING& name, zTParFunc f, int resultType, const int* types) {
    zSTRING upper = name;
    upper.Upper();
    int flags = zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL | (resultType != zPAR_TYPE_VOID ? zPAR_FLAG_RETURN : 0);
    auto* sym = new zCPar_Symbol(upper, zPAR_TYPE_FUNC, 0, flags);
    // The same field from which CallFuncArgs reads the result type.
    sym->SetOffset(resultType);
    if (!symtab.Insert(sym)) {
        delete sym;
        zCPar_Symbol* existing = symtab.GetSymbol(upper);
        // A linked table already holds the symbol, so registering just attaches the native
        // function. Before linking, a second definition of the name is an error.
        if (linked && existing && existing->GetType() == zPAR_TYPE_FUNC &&
            existing->HasFlag(zPAR_FLAG_EXTERNAL))
            existing->SetNativeFunc(f);
        else
            Error("Redefined External . " + upper, 0);
        return;
    }
    sym->SetNativeFunc(f);
    if (linked) return;
    // The type list ends with 0, and null means no parameters. Names count from zero, NAME.PAR0,
    // NAME.PAR1, and the symbols are inserted right after the function, where index + 1 + k looks
    // for them.
    for (const int* t = types; t && *t; ++t) {
        auto* par = new zCPar_Symbol(upper + ".PAR" + zSTRING(sym->GetEle()), *t, 0);
        if (!symtab.Insert(par)) delete par;
        sym->SetEle(sym->GetEle() + 1);
    }
}

void zCParser::DefineExternalVar(const zSTRING& name, void* adr, int type, int ele) {
    zSTRING upper = name;
    upper.Upper();
    if (!adr || ele < 1 || ele > 4095 || type < zPAR_TYPE_FLOAT || type > zPAR_TYPE_STRING) {
        zerr.Fault("U:PAR: External Var " + upper + " is registered without a valid address, type or size.");
        return;
    }
    auto* sym = new zCPar_Symbol(upper, type, ele, zPAR_FLAG_CONST | zPAR_FLAG_EXTERNAL);
    if (!symtab.Insert(sym)) {
        delete sym;
        zCPar_Symbol* existing = symtab.GetSymbol(upper);
        // The native array may be longer than the script's but not shorter: 10 script elements fit
        // 16 native ones, whereas 20 could be indexed past the end.
        if (linked && existing && existing->HasFlag(zPAR_FLAG_EXTERNAL) && existing->GetType() == type &&
            existing->GetEle() <= ele)
            existing->SetNativeAdr(adr);
        else
            Error("Redefined External Var. " + upper, 0);
        return;
    }
    sym->SetNativeAdr(adr);
}

void zCParser::GetParameter(float& v) {
    zCPar_DataStack& ds = datastack;
    // Pops in the reverse order of the push, tag first. An address is read through, and an unknown
    // tag or a null address gives 0.0.
    std::uint64_t tag = ds.PopSlot().bits;
    zTPar_Slot s = ds.PopSlot();
    std::int32_t bits = 0;
    if (tag == zPAR_TAG_VALUE)
        bits = s.IntValue();
    else if (tag == zPAR_TAG_ADDRESS && s.Adr(zPAR_SLOT_CELL))
        std::memcpy(&bits, s.Adr(zPAR_SLOT_CELL), 4);
    std::memcpy(&v, &bits, 4);
}

void zCParser::GetParameter(zSTRING& v) {
    zSTRING* s = PopString();
    if (s)
        v = *s;
    else
        v.Clear();
}

void* zCParser::GetInstanceAndIndex(int& index) {
    // An instance travels as a single slot with its symbol index and no tag. Index 0 stands for no
    // instance, and index is set even when null is returned.
    zTPar_Slot s = datastack.PopSlot();
    index = s.IntValue();
    if (s.Kind() != zPAR_SLOT_INT || index <= 0 || index >= symtab.GetNumInList()) return nullptr;
    zCPar_Symbol* sym = symtab.GetSymbol(index);
    return IsInstanceType(sym->GetType()) ? sym->GetInstanceAdr() : nullptr;
}

void* zCParser::GetInstance() {
    int index;
    return GetInstanceAndIndex(index);
}

void zCParser::SetReturn(float v) {
    std::int32_t bits;
    std::memcpy(&bits, &v, 4);
    SetReturn(static_cast<int>(bits));
}

void zCParser::SetReturn(zSTRING& v) {
    // The address of v is pushed, not a copy, so the string must stay alive until the script has
    // used the result.
    if (!datastack.PushSlot(zTPar_Slot::FromAdr(&v, zPAR_SLOT_STRING)) || !datastack.Push(zPAR_TAG_STRING))
        m_halt = true;
}

void zCParser::SetReturn(void* instance) {
    zCPar_Symbol* help = symtab.GetSymbol(instanceHelpIndex);
    // Instance results share one helper symbol: the script receives its index, and the next result
    // binds it to another object. Without a helper, 0 is pushed, which GetInstanceAndIndex reads
    // as null.
    if (help && help->GetType() == zPAR_TYPE_INSTANCE) help->SetInstanceAdr(instance);
    if (!datastack.Push(instanceHelpIndex < 0 ? 0 : instanceHelpIndex)) m_halt = true;
}
