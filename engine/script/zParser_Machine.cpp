// The stack machine: DoStack and the readings of the data stack.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <bit>
#include <climits>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "code operands are read in place");

namespace {

inline std::int32_t Load32(const void* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(void* p, std::int32_t v) {
    std::memcpy(p, &v, 4);
}

inline std::intptr_t SlotValue(std::intptr_t v) {
    return v;
}
inline std::intptr_t SlotValue(const void* p) {
    return reinterpret_cast<std::intptr_t>(p);
}

inline std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Tagged value: 64 the value below, 65 the int at the address below, anything else 0.
inline std::int32_t PopValue(const zTPar_Slot* slots, int& sp, int floor) {
    if (sp <= floor) return 0;
    std::intptr_t tag = slots[--sp].value;
    if (tag == zPAR_TAG_VALUE) return sp > floor ? static_cast<std::int32_t>(slots[--sp].value) : 0;
    if (tag == zPAR_TAG_ADDRESS) {
        if (sp <= floor) return 0;
        const zTPar_Slot& s = slots[--sp];
        return s.kind == zPAR_SLOT_CELL ? Load32(reinterpret_cast<const void*>(s.value)) : 0;
    }
    return 0;
}

// Target: tag 65 and an address of the wanted kind, else null (one more entry is taken).
inline void* PopTarget(const zTPar_Slot* slots, int& sp, int floor, int kind) {
    if (sp <= floor) return nullptr;
    std::intptr_t tag = slots[--sp].value;
    if (sp <= floor) return nullptr;
    const zTPar_Slot& s = slots[--sp];
    return (tag == zPAR_TAG_ADDRESS && s.kind == kind) ? reinterpret_cast<void*>(s.value) : nullptr;
}

// String source: any tag, then the address of a string.
inline zSTRING* PopStringSource(const zTPar_Slot* slots, int& sp, int floor) {
    if (sp <= floor) return nullptr;
    --sp;
    if (sp <= floor) return nullptr;
    const zTPar_Slot& s = slots[--sp];
    return s.kind == zPAR_SLOT_STRING ? reinterpret_cast<zSTRING*>(s.value) : nullptr;
}

inline std::int32_t Divide(std::int32_t a, std::int32_t b) {
    if (b == 0) {
        zerr.Warning("U:PAR: DoStack: division by zero, result 0.");
        return 0;
    }
    if (a == INT_MIN && b == -1) return INT_MIN;
    return a / b;
}

inline std::int32_t Modulo(std::int32_t a, std::int32_t b) {
    if (b == 0) {
        zerr.Warning("U:PAR: DoStack: division by zero, result 0.");
        return 0;
    }
    if (b == -1) return 0;
    return a % b;
}

bool TableHolds(const zCPar_SymbolTable& table, const zCPar_Symbol* sym) {
    for (int i = 0; i < table.GetNumInList(); ++i)
        if (table.symbols.array[i] == sym) return true;
    return false;
}

} // namespace

int zCParser::PopDataValue() {
    return PopValue(datastack.slots, datastack.depth, datastack.floor);
}

float zCParser::PopFloatValue() {
    std::int32_t bits = PopValue(datastack.slots, datastack.depth, datastack.floor);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void* zCParser::PopVarAddress() {
    return PopTarget(datastack.slots, datastack.depth, datastack.floor, zPAR_SLOT_CELL);
}

zSTRING* zCParser::PopString() {
    return PopStringSource(datastack.slots, datastack.depth, datastack.floor);
}

bool zCParser::DoStack(int startPos) {
    if (m_halt) return false;
    if (m_runDepth >= kMaxNativeNesting) {
        Error("DoStack: calls nested too deep.", 0);
        return false;
    }
    const unsigned gen = m_generation;
    const unsigned char* base = stack.GetCode();
    int size = stack.GetDynSize();
    if (startPos < 0 || startPos >= size) {
        Error("DoStack: code position outside the code : " + zSTRING(startPos), 0);
        return false;
    }
    ++m_runDepth;
    const unsigned char* ip = base + startPos;
    const unsigned char* end = base + size;
    zTPar_Slot* const slots = datastack.slots;
    int sp = datastack.depth;
    const int floor = datastack.floor;
    zCPar_Symbol** syms = symtab.symbols.array;
    int nsyms = symtab.symbols.numInArray;
    const std::size_t frameBase = m_frames.size();
    bool stepInto = false;
    bool ok = false;
    std::int32_t a, b, operand;
    zCPar_Symbol* sym;
    void* target;
    zSTRING text;

#define PAR_PUSH(v, k)                                                                                       \
    do {                                                                                                     \
        if (sp >= zCPar_DataStack::kSize) goto overflow;                                                     \
        slots[sp].value = SlotValue(v);                                                                      \
        slots[sp].kind = (k);                                                                                \
        ++sp;                                                                                                \
    } while (0)
#define PAR_PUSH_VALUE(v)                                                                                    \
    do {                                                                                                     \
        PAR_PUSH(v, zPAR_SLOT_INT);                                                                          \
        PAR_PUSH(zPAR_TAG_VALUE, zPAR_SLOT_INT);                                                             \
    } while (0)
#define PAR_OPERAND()                                                                                        \
    do {                                                                                                     \
        if (end - ip < 4) goto runaway;                                                                      \
        operand = Load32(ip);                                                                                \
        ip += 4;                                                                                             \
    } while (0)
#define PAR_SYMBOL()                                                                                         \
    do {                                                                                                     \
        PAR_OPERAND();                                                                                       \
        if (static_cast<std::uint32_t>(operand) >= static_cast<std::uint32_t>(nsyms)) goto badsym;           \
        sym = syms[operand];                                                                                 \
    } while (0)
#define PAR_BINARY(expr)                                                                                     \
    a = PopValue(slots, sp, floor);                                                                          \
    b = PopValue(slots, sp, floor);                                                                          \
    PAR_PUSH_VALUE(expr);                                                                                    \
    break

    for (;;) {
        if (ip >= end) goto runaway;
        if (stepping) {
            datastack.depth = sp;
            stack.SetPopPos(static_cast<int>(ip - base));
            int choice = s_stepFunc ? s_stepFunc(this, static_cast<int>(ip - base)) : 2;
            if (m_generation != gen) goto replaced;
            sp = datastack.depth;
            if (choice == 2)
                stepping = 0;
            else
                stepInto = choice == 1;
        }
        switch (*ip++) {
        case zPAR_OP_PLUS:
            PAR_BINARY(Wrap(static_cast<std::int64_t>(a) + b));
        case zPAR_OP_MINUS:
            PAR_BINARY(Wrap(static_cast<std::int64_t>(a) - b));
        case zPAR_OP_MUL:
            PAR_BINARY(Wrap(static_cast<std::int64_t>(a) * b));
        case zPAR_OP_DIV:
            PAR_BINARY(Divide(a, b));
        case zPAR_OP_MOD:
            PAR_BINARY(Modulo(a, b));
        case zPAR_OP_OR:
            PAR_BINARY(a | b);
        case zPAR_OP_AND:
            PAR_BINARY(a & b);
        case zPAR_OP_LOWER:
            PAR_BINARY(a < b);
        case zPAR_OP_HIGHER:
            PAR_BINARY(a > b);
        case zPAR_OP_LOG_OR:
            PAR_BINARY(a != 0 || b != 0);
        case zPAR_OP_LOG_AND:
            PAR_BINARY(a != 0 && b != 0);
        case zPAR_OP_SHIFTL:
            PAR_BINARY(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31)));
        case zPAR_OP_SHIFTR:
            PAR_BINARY(a >> (b & 31));
        case zPAR_OP_LOWER_EQ:
            PAR_BINARY(a <= b);
        case zPAR_OP_EQUAL:
            PAR_BINARY(a == b);
        case zPAR_OP_NOTEQUAL:
            PAR_BINARY(a != b);
        case zPAR_OP_HIGHER_EQ:
            PAR_BINARY(a >= b);

        case zPAR_OP_IS:
        case zPAR_TOK_ASSIGNFUNC:
            target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
            a = PopValue(slots, sp, floor);
            if (target) Store32(target, a);
            break;
        case zPAR_OP_ISPLUS:
        case zPAR_OP_ISMINUS:
        case zPAR_OP_ISMUL:
        case zPAR_OP_ISDIV: {
            unsigned char op = ip[-1];
            target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
            b = PopValue(slots, sp, floor);
            if (!target) break;
            a = Load32(target);
            if (op == zPAR_OP_ISPLUS)
                a = Wrap(static_cast<std::int64_t>(a) + b);
            else if (op == zPAR_OP_ISMINUS)
                a = Wrap(static_cast<std::int64_t>(a) - b);
            else if (op == zPAR_OP_ISMUL)
                a = Wrap(static_cast<std::int64_t>(a) * b);
            else
                a = Divide(a, b);
            Store32(target, a);
            break;
        }

        case zPAR_OP_UN_PLUS:
            a = PopValue(slots, sp, floor);
            PAR_PUSH_VALUE(a);
            break;
        case zPAR_OP_UN_MINUS:
            a = PopValue(slots, sp, floor);
            PAR_PUSH_VALUE(Wrap(-static_cast<std::int64_t>(a)));
            break;
        case zPAR_OP_UN_NOT:
            a = PopValue(slots, sp, floor);
            PAR_PUSH_VALUE(a == 0);
            break;
        case zPAR_OP_UN_NEG:
            a = PopValue(slots, sp, floor);
            PAR_PUSH_VALUE(~a);
            break;

        case zPAR_TOK_RET:
            if (m_frames.size() == frameBase) {
                ok = true;
                goto done;
            } else {
                const Frame& f = m_frames.back();
                ip = base + f.retPos;
                stepping = f.stepping;
                stepInto = f.stepInto;
                m_frames.pop_back();
            }
            break;

        case zPAR_TOK_CALL:
            PAR_OPERAND();
            if (operand < 0 || operand >= size) goto badpos;
            if (m_frames.size() >= static_cast<std::size_t>(kMaxCallDepth)) goto toodeep;
            m_frames.push_back(Frame{static_cast<int>(ip - base), stepping != 0, stepInto});
            stepping = stepping && stepInto;
            stepInto = false;
            ip = base + operand;
            break;

        case zPAR_TOK_CALLEXTERN: {
            PAR_SYMBOL();
            if (sym->GetType() != zPAR_TYPE_FUNC || !sym->HasFlag(zPAR_FLAG_EXTERNAL) ||
                !sym->GetNativeFunc()) {
                datastack.depth = sp;
                Error("DoStack: external function not bound : " + sym->name, 0);
                goto fail;
            }
            zTParFunc fn = sym->GetNativeFunc();
            zCPar_Symbol* savedInst = zCPar_Symbol::GetUseInstance();
            unsigned epoch = zCPar_SymbolTable::s_epoch;
            int savedPos = static_cast<int>(ip - base);
            int savedStepping = stepping;
            cur_parser = this;
            stepping = 0;
            datastack.depth = sp;
            stack.SetPopPos(savedPos);
            fn();
            if (m_generation != gen) goto replaced;
            base = stack.GetCode();
            size = stack.GetDynSize();
            end = base + size;
            ip = base + savedPos;
            syms = symtab.symbols.array;
            nsyms = symtab.symbols.numInArray;
            sp = datastack.depth < floor ? floor : datastack.depth;
            if (epoch != zCPar_SymbolTable::s_epoch && savedInst && !TableHolds(symtab, savedInst))
                savedInst = nullptr;
            zCPar_Symbol::SetUseInstance(savedInst);
            stepping = savedStepping;
            if (m_halt) goto fail;
            break;
        }

        case zPAR_TOK_PUSHINT:
            PAR_OPERAND();
            PAR_PUSH_VALUE(operand);
            break;

        case zPAR_TOK_PUSHVAR:
            PAR_SYMBOL();
            PAR_PUSH(sym->GetDataAdr(0),
                     sym->GetType() == zPAR_TYPE_STRING ? zPAR_SLOT_STRING : zPAR_SLOT_CELL);
            PAR_PUSH(zPAR_TAG_ADDRESS, zPAR_SLOT_INT);
            break;

        case zPAR_TOK_PUSH_ARRAYVAR:
            PAR_SYMBOL();
            if (ip >= end) goto runaway;
            a = *ip++;
            if (!sym->ArrayCheck(a)) {
                datastack.depth = sp;
                Error("DoStack: array index out of range : " + sym->name + "[ " + zSTRING(a) + " ]", 0);
                goto fail;
            }
            PAR_PUSH(sym->GetDataAdr(a),
                     sym->GetType() == zPAR_TYPE_STRING ? zPAR_SLOT_STRING : zPAR_SLOT_CELL);
            PAR_PUSH(zPAR_TAG_ADDRESS, zPAR_SLOT_INT);
            break;

        case zPAR_TOK_PUSHINST:
            PAR_SYMBOL();
            PAR_PUSH(operand, zPAR_SLOT_INT);
            break;

        case zPAR_TOK_ASSIGNSTRP:
            target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
            if (sp > floor) --sp;
            a = sp > floor ? static_cast<std::int32_t>(slots[--sp].value) : 0;
            if (target) Store32(target, a);
            break;

        case zPAR_TOK_ASSIGNSTR: {
            target = PopTarget(slots, sp, floor, zPAR_SLOT_STRING);
            zSTRING* src = PopStringSource(slots, sp, floor);
            if (target && src) *static_cast<zSTRING*>(target) = *src;
            break;
        }

        case zPAR_TOK_ASSIGNFLOAT:
            target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
            a = PopValue(slots, sp, floor);
            if (target) Store32(target, a);
            break;

        case zPAR_TOK_ASSIGNINST: {
            std::intptr_t d = sp > floor ? slots[--sp].value : 0;
            std::intptr_t s = sp > floor ? slots[--sp].value : 0;
            if (d < 0 || d >= nsyms || s < 0 || s >= nsyms) break;
            zCPar_Symbol* dst = syms[d];
            zCPar_Symbol* src = syms[s];
            int dt = dst->GetType(), st = src->GetType();
            if ((dt == zPAR_TYPE_INSTANCE || dt == zPAR_TYPE_PROTOTYPE) &&
                (st == zPAR_TYPE_INSTANCE || st == zPAR_TYPE_PROTOTYPE))
                dst->SetInstanceAdr(src->GetInstanceAdr());
            break;
        }

        case zPAR_TOK_JUMP:
            PAR_OPERAND();
            if (operand < 0 || operand >= size) goto badpos;
            ip = base + operand;
            break;

        case zPAR_TOK_JUMPF:
            PAR_OPERAND();
            if (operand < 0 || operand >= size) goto badpos;
            if (PopValue(slots, sp, floor) == 0) ip = base + operand;
            break;

        case zPAR_TOK_SETINSTANCE:
            PAR_SYMBOL();
            zCPar_Symbol::SetUseInstance(sym);
            break;

        default:
            datastack.depth = sp;
            Error("Error DoStack.", 0);
            if (m_halt) goto fail;
            break;
        }
    }

#undef PAR_PUSH
#undef PAR_PUSH_VALUE
#undef PAR_OPERAND
#undef PAR_SYMBOL
#undef PAR_BINARY

overflow:
    datastack.depth = sp;
    zCPar_DataStack::ReportOverflow();
    m_halt = true;
    goto fail;
runaway:
    text = "DoStack: code ends without return.";
    goto report;
badpos:
    text = "DoStack: code position outside the code : " + zSTRING(operand);
    goto report;
badsym:
    text = "DoStack: invalid symbol index : " + zSTRING(operand);
    goto report;
toodeep:
    text = "DoStack: calls nested too deep.";
    goto report;
replaced:
    // the scripts were reset or loaded anew by a built-in: nothing of this run is valid
    zerr.Warning("U:PAR: DoStack: scripts replaced while running; the script stops.");
    m_halt = true;
    m_frames.resize(frameBase);
    --m_runDepth;
    return false;
report:
    datastack.depth = sp;
    Error(text, 0);
fail:
    ok = false;
done:
    datastack.depth = sp;
    stack.SetPopPos(static_cast<int>(ip - stack.GetCode()));
    m_frames.resize(frameBase);
    --m_runDepth;
    return ok;
}
