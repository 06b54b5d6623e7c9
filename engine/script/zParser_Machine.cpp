// The stack machine: DoStack and the readings of the data stack.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <bit>
#include <climits>
#include <cstring>

// Runs compiled script code on a tagged data stack: each opcode byte jumps to its handler, which
// pops and pushes entries, moves the code position or calls a built-in. DoStack first refreshes
// the symbol address tables and a copy of the code in which common instruction runs carry one
// fused opcode. RunFused executes those runs on short paths and hands anything unusual back at the
// start of the instruction. Both loops work on local copies of the stack depth and code position,
// so these are written back before a built-in, an error report or a nested run can see them.
static_assert(std::endian::native == std::endian::little, "code operands are read in place");

namespace {

// An operand follows a one-byte opcode, so it can lie at any alignment. Copying the four bytes is
// valid there, where reading through an int pointer would not be.
inline std::int32_t Load32(const void* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Moves bits only, so int, function reference and float cells share it without any conversion.
inline void Store32(void* p, std::int32_t v) {
    std::memcpy(p, &v, 4);
}

// The unused second parameter lets PAR_PUSH write one call for both overloads; the type of the
// first argument then decides between an integer entry and an address entry.
inline zTPar_Slot MakeSlot(std::int32_t v, int) {
    return zTPar_Slot::FromInt(v);
}
// The kind goes into the entry together with the address, so a later pop can ask for a string or a
// four-byte cell and tell the two apart.
inline zTPar_Slot MakeSlot(const void* p, int kind) {
    return zTPar_Slot::FromAdr(p, kind);
}

// Callers compute in 64 bits, where the sum, difference or product of two ints cannot overflow,
// and keep the low 32 bits here. 2147483647 + 1 becomes 2147483648 and wraps to -2147483648
// instead of being undefined signed overflow.
inline std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Tagged value: 64 the value below, 65 the int at the address below, anything else 0.
[[gnu::always_inline]] inline std::int32_t PopValue(const zTPar_Slot* slots, int& sp, int floor) {
    // the common entry first: a value with its tag, both above the floor
    if (__builtin_expect(sp - 2 >= floor && slots[sp - 1].bits == zPAR_TAG_VALUE, 1)) {
        // The tag lies on top of its value: with sp = 8 the tag is slots[7] and the value
        // slots[6], so sp becomes 6 and slots[sp] is the value.
        sp -= 2;
        return slots[sp].IntValue();
    }
    // An empty stack reads as 0 and sp stays at the floor. The entries below the floor do not
    // belong to this run.
    if (sp <= floor) return 0;
    std::uint64_t tag = slots[--sp].bits;
    // A tag with nothing beneath it is still consumed, and the result is 0.
    if (tag == zPAR_TAG_VALUE) return sp > floor ? slots[--sp].IntValue() : 0;
    if (tag == zPAR_TAG_ADDRESS) {
        if (sp <= floor) return 0;
        // An address entry is dereferenced at the pop, not at the push. A variable pushed earlier
        // therefore yields what its cell holds now, and the fused forms have to keep that order.
        const void* p = slots[--sp].Adr(zPAR_SLOT_CELL);
        return p ? Load32(p) : 0;
    }
    // An unknown tag costs one entry only; whatever lies below it stays for the next pop.
    return 0;
}

// Target: tag 65 and an address of the wanted kind, else null (one more entry is taken).
[[gnu::always_inline]] inline void* PopTarget(const zTPar_Slot* slots, int& sp, int floor, int kind) {
    if (sp <= floor) return nullptr;
    // The address entry is taken even when the tag turns out wrong, so a failed assignment removes
    // as many entries as a successful one and the value beneath it stays aligned.
    std::uint64_t tag = slots[--sp].bits;
    if (sp <= floor) return nullptr;
    void* p = slots[--sp].Adr(kind);
    return tag == zPAR_TAG_ADDRESS ? p : nullptr;
}

// String source: any tag, then the address of a string.
[[gnu::always_inline]] inline zSTRING* PopStringSource(const zTPar_Slot* slots, int& sp, int floor) {
    // The tag is dropped unread; only the address entry's kind is asked for. With a single entry
    // above the floor that entry is consumed and null comes back.
    if (sp <= floor) return nullptr;
    --sp;
    if (sp <= floor) return nullptr;
    return static_cast<zSTRING*>(slots[--sp].Adr(zPAR_SLOT_STRING));
}

// Division by zero is no fatal error: it warns and the script goes on with 0.
inline std::int32_t Divide(std::int32_t a, std::int32_t b) {
    if (b == 0) {
        zerr.Warning("U:PAR: DoStack: division by zero, result 0.");
        return 0;
    }
    // The true quotient 2147483648 does not fit an int and the machine division may trap, so the
    // wrapped value is returned, in line with Wrap.
    if (a == INT_MIN && b == -1) return INT_MIN;
    return a / b;
}

inline std::int32_t Modulo(std::int32_t a, std::int32_t b) {
    if (b == 0) {
        zerr.Warning("U:PAR: DoStack: division by zero, result 0.");
        return 0;
    }
    // Every int modulo -1 is 0. Answering early avoids INT_MIN % -1, which overflows in the hidden
    // division and may trap like the quotient.
    if (b == -1) return 0;
    return a % b;
}

// The plain binary operators: label, opcode, result of a (the top) and b (the entry below).
#define PAR_PLAIN_BINARY(X)                                                                                  \
    X(op_plus, zPAR_OP_PLUS, Wrap(static_cast<std::int64_t>(a) + b))                                         \
    X(op_minus, zPAR_OP_MINUS, Wrap(static_cast<std::int64_t>(a) - b))                                       \
    X(op_mul, zPAR_OP_MUL, Wrap(static_cast<std::int64_t>(a) * b))                                           \
    X(op_div, zPAR_OP_DIV, Divide(a, b))                                                                     \
    X(op_mod, zPAR_OP_MOD, Modulo(a, b))                                                                     \
    X(op_or, zPAR_OP_OR, a | b)                                                                              \
    X(op_and, zPAR_OP_AND, a& b)                                                                             \
    X(op_lower, zPAR_OP_LOWER, a < b)                                                                        \
    X(op_higher, zPAR_OP_HIGHER, a > b)                                                                      \
    X(op_log_or, zPAR_OP_LOG_OR, a != 0 || b != 0)                                                           \
    X(op_log_and, zPAR_OP_LOG_AND, a != 0 && b != 0)                                                         \
    X(op_shiftl, zPAR_OP_SHIFTL, static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31)))       \
    X(op_shiftr, zPAR_OP_SHIFTR, a >> (b & 31))                                                              \
    X(op_lower_eq, zPAR_OP_LOWER_EQ, a <= b)                                                                 \
    X(op_equal, zPAR_OP_EQUAL, a == b)                                                                       \
    X(op_notequal, zPAR_OP_NOTEQUAL, a != b)                                                                 \
    X(op_higher_eq, zPAR_OP_HIGHER_EQ, a >= b)

// Whether the operator divides (by zero it warns, which the fused loop leaves to DoStack).
constexpr bool IsDivision(int op) {
    // A constant expression, so in a handler expanded for PLUS the zero test folds away and only
    // DIV and MOD keep it.
    return op == zPAR_OP_DIV || op == zPAR_OP_MOD;
}

// Binary operators the fused opcodes carry, with the expression of PAR_BINARY.
#define PAR_FUSED_BINARY(X)                                                                                  \
    X(PLUS, Wrap(static_cast<std::int64_t>(a) + b))                                                          \
    X(MINUS, Wrap(static_cast<std::int64_t>(a) - b))                                                         \
    X(MUL, Wrap(static_cast<std::int64_t>(a) * b))                                                           \
    X(DIV, Divide(a, b))                                                                                     \
    X(MOD, Modulo(a, b))                                                                                     \
    X(OR, a | b)                                                                                             \
    X(AND, a& b)                                                                                             \
    X(LOWER, a < b)                                                                                          \
    X(HIGHER, a > b)                                                                                         \
    X(LOG_OR, a != 0 || b != 0)                                                                              \
    X(LOG_AND, a != 0 && b != 0)                                                                             \
    X(LOWER_EQ, a <= b)                                                                                      \
    X(EQUAL, a == b)                                                                                         \
    X(NOTEQUAL, a != b)                                                                                      \
    X(HIGHER_EQ, a >= b)

// Binary operators that also fuse with the operand below on the stack: V x, op (the value left
// by what ran before and x) and V x, op, V y, IS.
#define PAR_FUSED_ONTOP(X)                                                                                   \
    X(PLUS, Wrap(static_cast<std::int64_t>(a) + b))                                                          \
    X(MINUS, Wrap(static_cast<std::int64_t>(a) - b))                                                         \
    X(MUL, Wrap(static_cast<std::int64_t>(a) * b))

// Fused opcodes of the run form (unused byte values). V: PUSHVAR, I: PUSHINT, each fusing the
// instructions its name lists; it behaves exactly as they do one after the other.
enum tFused : unsigned char {
    // The ids run on from here without gaps, first the single forms, then the families. Rewriting
    // computes ids by adding offsets to a family's first one, so the order inside a family is part
    // of the contract.
    kFusedFirst = 0x80,
    kF_Store = kFusedFirst, // V x, IS (or ASSIGNFUNC / ASSIGNFLOAT)
    kF_Push2,               // V a, V b
    kF_SetConst,            // I k, V x, IS (or ASSIGNFUNC / ASSIGNFLOAT)
    kF_AddConst,            // I k, V x, ISPLUS
    kF_SubConst,            // I k, V x, ISMINUS
    kF_AssignStr,           // V a, V b, ASSIGNSTR
    kF_InstStore,           // SETINSTANCE s, V x, IS (or ASSIGNFUNC / ASSIGNFLOAT)
    kF_PushVI,              // V a, I k
    kF_Store2,              // V x, IS, V y, IS (each IS or ASSIGNFUNC / ASSIGNFLOAT)
    // a call whose function starts by storing its arguments: X a, CALL f (f: V p, IS) and
    // X a, X b, CALL f (f: V p, IS, V q, IS), X each V or I; the arguments go straight into
    // the parameters; the arguments' forms in the opcode
    kF_Call1V,
    kF_Call1I,
    kF_Call2VV,
    kF_Call2VI,
    kF_Call2IV,
    kF_Call2II,
// Two ids per operator, the pushing form directly followed by the storing form; PrepareRunOps adds
// 1 to get from the first to the second.
#define PAR_FUSED_ONTOP_IDS(name, expr) kF_V_##name, kF_VStore_##name,
    PAR_FUSED_ONTOP(PAR_FUSED_ONTOP_IDS)
#undef PAR_FUSED_ONTOP_IDS
#define PAR_FUSED_IDS(name, expr)                                                                            \
    kF_VV_##name, kF_IV_##name, kF_VVStore_##name, kF_IVStore_##name, kF_VVJumpF_##name, kF_IVJumpF_##name,
        PAR_FUSED_BINARY(PAR_FUSED_IDS)
#undef PAR_FUSED_IDS
            kFusedEnd
};
// Fused ids share the byte range with real opcodes in the rewritten code. Adding an operator costs
// six more ids, or eight when it also fuses on top of the stack, and this stops the build before
// they reach the array opcode.
static_assert(static_cast<int>(kFusedEnd) < static_cast<int>(zPAR_TOK_PUSH_ARRAYVAR),
              "fused opcodes use free byte values");

// The fused binary family of an operator: its first id (VV), else 0.
unsigned char FusedBinary(unsigned char op) {
    // The cases come from the same list as the ids and handlers, so an operator added to the list
    // is found here as well. The shifts are not in it and therefore stay single instructions.
    switch (op) {
#define PAR_FUSED_CASE(name, expr)                                                                           \
    case zPAR_OP_##name:                                                                                     \
        return kF_VV_##name;
        PAR_FUSED_BINARY(PAR_FUSED_CASE)
#undef PAR_FUSED_CASE
    default:
        // 0 can serve as "does not fuse" because the fused ids start at 0x80.
        return 0;
    }
}

// The family of an operator that fuses on top of the stack: its first id (V), else 0.
unsigned char FusedOnTop(unsigned char op) {
    // Only plus, minus and multiply have this shorter form. It is asked when a single PUSHVAR
    // stands directly before the operator, so the other operand already lies on the stack.
    switch (op) {
#define PAR_FUSED_ONTOP_CASE(name, expr)                                                                     \
    case zPAR_OP_##name:                                                                                     \
        return kF_V_##name;
        PAR_FUSED_ONTOP(PAR_FUSED_ONTOP_CASE)
#undef PAR_FUSED_ONTOP_CASE
    default:
        return 0;
    }
}

// Bytes of the instruction at the opcode; the rewriting walks checked code, but an undefined
// byte still moves it on.
int InstructionLength(unsigned char op) {
    // A length of 0 would keep the walk in PrepareRunOps on the same byte forever.
    const int size = zParInstructionSize(op);
    return size ? size : 1;
}

bool IsStore(unsigned char op) {
    // These three opcodes share one handler in both loops, since each copies four bytes into a
    // cell; that is why a fused store need not remember which of them it replaced.
    return op == zPAR_OP_IS || op == zPAR_TOK_ASSIGNFUNC || op == zPAR_TOK_ASSIGNFLOAT;
}

bool TableHolds(const zCPar_SymbolTable& table, const zCPar_Symbol* sym) {
    // Compares pointers without following them, so it may be asked about a symbol that has already
    // been destroyed.
    for (int i = 0; i < table.GetNumInList(); ++i)
        if (table.symbols.array[i] == sym) return true;
    return false;
}

} // namespace

int zCParser::PopDataValue() {
    // Works on datastack.depth itself, not on a running loop's local copy. That is why both loops
    // write sp back before calling a built-in and read the depth again afterwards.
    return PopValue(datastack.slots, datastack.depth, datastack.floor);
}

float zCParser::PopFloatValue() {
    // The stack holds the float's bit pattern in an integer entry, so the bits are copied and not
    // converted: 0x3F800000 gives 1.0, while a cast would give 1065353216.0. An empty stack gives
    // 0.0.
    std::int32_t bits = PopValue(datastack.slots, datastack.depth, datastack.floor);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void* zCParser::PopVarAddress() {
    // Asks for a four-byte cell, so the caller has to handle null for a plain value, a string
    // variable or an empty stack. The entries are used up in these cases too.
    return PopTarget(datastack.slots, datastack.depth, datastack.floor, zPAR_SLOT_CELL);
}

zSTRING* zCParser::PopString() {
    // Returns the string object the entry points at, not a copy, and null when there is none.
    return PopStringSource(datastack.slots, datastack.depth, datastack.floor);
}

void zCParser::RefreshFixedAdr() {
    // symbols are only ever destroyed by clearing a table, which bumps the epoch
    if (m_fixedGen != m_generation || m_fixedEpoch != zCPar_SymbolTable::s_epoch) {
        // The three tables are indexed by symbol number and must stay equally long, so they are
        // dropped together. Addresses from an older generation or epoch may belong to destroyed
        // symbols.
        m_fixedAdr.clear();
        m_fixedCell.clear();
        m_memberAdr.clear();
        m_fixedGen = m_generation;
        m_fixedEpoch = zCPar_SymbolTable::s_epoch;
    }
    // Starts at the first symbol not yet covered, so symbols added since the last call are
    // appended and known ones keep their entries. Growing may move the tables, hence callers fetch
    // the data pointers again afterwards.
    for (int i = static_cast<int>(m_fixedAdr.size()); i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        // Null means the address cannot be kept, for example because it depends on the current
        // instance. Such a symbol gets an empty slot, which is the mark VarSlot and the PUSHVAR
        // handlers test.
        void* adr = sym->GetFixedAdr0();
        int kind = sym->GetType() == zPAR_TYPE_STRING ? zPAR_SLOT_STRING : zPAR_SLOT_CELL;
        m_fixedAdr.push_back(adr ? zTPar_Slot::FromAdr(adr, kind) : zTPar_Slot{0});
        // A second view of the same address for the fused forms, which want the cell without
        // unpacking a slot. It is null for strings as well, so null alone does not mean the
        // address is not fixed; PAR_VARCELL checks the slot too.
        m_fixedCell.push_back(adr && kind == zPAR_SLOT_CELL ? static_cast<std::int32_t*>(adr) : nullptr);
        // the members GetDataAdr0 addresses through the current instance, when it is of their class
        const int type = sym->GetType();
        // Each condition limits the shortcut to members whose address is simply the instance's
        // base plus the offset. A kind of 0 marks the rest, which go through GetDataAdr0.
        const bool member = sym->HasFlag(zPAR_FLAG_CLASSVAR) && sym->GetEle() != 0 && sym->GetParent() &&
                            (type == zPAR_TYPE_INT || type == zPAR_TYPE_FLOAT || type == zPAR_TYPE_FUNC ||
                             type == zPAR_TYPE_STRING);
        m_memberAdr.push_back(member ? MemberAdr{sym->GetParent(), sym->GetOffset(), kind}
                                     : MemberAdr{nullptr, 0, 0});
    }
}

// Walks the code from its start instruction by instruction and marks the start of each run
// it fuses. Only runs wholly inside the code whose symbol indices and jump targets pass the
// checks the single instructions make are fused, so a fused opcode never needs them; any
// other position (a jump target inside a run included) keeps its own opcode.
const unsigned char* zCParser::PrepareRunOps(int numSymbols) {
    const unsigned char* code = stack.GetCode();
    const int size = stack.GetDynSize();
    // The copy is reused while code, generation and table epoch are unchanged. The epoch counts
    // because the symbol indices were checked against the table as it was when the copy was made.
    if (m_runOpsVersion == stack.GetVersion() && m_runOpsCode == code && m_runOpsSize == size &&
        m_runOpsGen == m_generation && m_runOpsEpoch == zCPar_SymbolTable::s_epoch)
        return m_runOps.data();
    // Copying the end marks too lets a handler read the four operand bytes of an instruction cut
    // off at the very end without leaving the buffer.
    m_runOps.assign(code, code + size + zCPar_Stack::kEndPad);
    // Holds when a whole PUSHVAR lies at p, one opcode byte and four index bytes, with a valid
    // index. The unsigned compare rejects negative indices in the same test.
    auto var = [&](int p) {
        return p >= 0 && p + 5 <= size && code[p] == zPAR_TOK_PUSHVAR &&
               static_cast<std::uint32_t>(Load32(code + p + 1)) < static_cast<std::uint32_t>(numSymbols);
    };
    auto integer = [&](int p) { return p >= 0 && p + 5 <= size && code[p] == zPAR_TOK_PUSHINT; };
    // Checking the jump target here allows the fused JumpF forms to add it to the base without a
    // range test of their own.
    auto jumpf = [&](int p) {
        return p + 5 <= size && code[p] == zPAR_TOK_JUMPF &&
               static_cast<std::uint32_t>(Load32(code + p + 1)) < static_cast<std::uint32_t>(size);
    };
    // Positions behind the code read as the end mark, which matches no operator or store, so
    // look-ahead near the end finds nothing to fuse.
    auto at = [&](int p) { return p < size ? code[p] : zCPar_Stack::kEndMark; };
    // a CALL at p into a function that starts with n stores of the values on the stack
    auto callStores = [&](int p, int n) {
        if (p + 5 > size || code[p] != zPAR_TOK_CALL) return false;
        const int t = Load32(code + p + 1);
        // PUSHVAR plus store takes 6 bytes, so n of them must fit behind the target. With 100
        // bytes of code and n = 2 the last allowed target is 88.
        if (t < 0 || t > size - 6 * n) return false;
        for (int k = 0; k < n; ++k)
            if (!var(t + 6 * k) || !IsStore(code[t + 6 * k + 5])) return false;
        return true;
    };
    // Advances by one instruction, not by the length of the run just found. Later instructions
    // inside a run thus get opcodes of their own, and a jump into the middle still lands on
    // something executable.
    for (int p = 0; p < size; p += InstructionLength(code[p])) {
        if (code[p] == zPAR_TOK_SETINSTANCE) {
            // SETINSTANCE and PUSHVAR take 5 bytes each and the store 1, which makes 11. The
            // symbol index is checked here because the fused handler uses it unchecked.
            if (p + 11 <= size &&
                static_cast<std::uint32_t>(Load32(code + p + 1)) < static_cast<std::uint32_t>(numSymbols) &&
                var(p + 5) && IsStore(code[p + 10]))
                m_runOps[static_cast<std::size_t>(p)] = kF_InstStore;
            continue;
        }
        // The lambdas read the original code and not the copy, so opcodes already replaced do not
        // disturb the matching. Any run from here on starts with a PUSHVAR or a PUSHINT.
        const bool v0 = var(p), i0 = !v0 && integer(p);
        if (!v0 && !i0) continue;
        unsigned char fused = 0;
        const bool v1 = var(p + 5), i1 = !v1 && integer(p + 5);
        // The call forms are tried first. Otherwise V a, V b before a CALL would be taken as a
        // plain double push and the direct argument passing would be lost.
        if ((v1 || i1) && callStores(p + 10, 2)) {
            // The ids follow in the order VV, VI, IV, II, so an integer first argument adds 2 and
            // an integer second one adds 1. I 5, V x gives 2 + 0, which is kF_Call2IV.
            fused = static_cast<unsigned char>(kF_Call2VV + (i0 ? 2 : 0) + (i1 ? 1 : 0));
        } else if (callStores(p + 5, 1)) {
            fused = i0 ? kF_Call1I : kF_Call1V;
        } else if (v1) {
            const unsigned char third = at(p + 10);
            // offsets within a family: VV, IV, VVStore, IVStore, VVJumpF, IVJumpF
            if (const unsigned char bin = p + 11 <= size ? FusedBinary(third) : 0) {
                // What follows the operator selects the form, with a valid JUMPF at p + 11 first,
                // then PUSHVAR and store, else the result is pushed. I 10, V x, LOWER, JUMPF gives
                // 4 + 1, the family's IVJumpF entry.
                const int form = jumpf(p + 11)                                            ? 4
                                 : (var(p + 11) && p + 17 <= size && IsStore(at(p + 16))) ? 2
                                                                                          : 0;
                fused = static_cast<unsigned char>(bin + form + (i0 ? 1 : 0));
            } else if (i0 && p + 11 <= size) {
                // Integer, variable and a store or compound assignment change the variable without
                // touching the stack. Any other third instruction leaves fused at 0, and the
                // PUSHINT stays as it is.
                if (IsStore(third))
                    fused = kF_SetConst;
                else if (third == zPAR_OP_ISPLUS)
                    fused = kF_AddConst;
                else if (third == zPAR_OP_ISMINUS)
                    fused = kF_SubConst;
            } else if (v0) {
                // With no matching operator the pair still saves one dispatch as a double push.
                fused = third == zPAR_TOK_ASSIGNSTR && p + 11 <= size ? kF_AssignStr : kF_Push2;
            }
        } else if (v0 && p + 6 <= size && IsStore(at(p + 5))) {
            // The value to be stored is already on the stack here. Two such stores in a row, 6
            // bytes each, become one opcode when the second lies wholly inside the code.
            fused = var(p + 6) && p + 12 <= size && IsStore(at(p + 11)) ? kF_Store2 : kF_Store;
        } else if (const unsigned char top = v0 && p + 6 <= size ? FusedOnTop(at(p + 5)) : 0) {
            fused = var(p + 6) && p + 12 <= size && IsStore(at(p + 11)) ? static_cast<unsigned char>(top + 1)
                                                                        : top;
        } else if (v0 && integer(p + 5) && !var(p + 10)) {
            // (an I k that starts a run of its own is left to it)
            fused = kF_PushVI;
        }
        // Only the first byte of a run is overwritten. Operands and positions stay the same in
        // both buffers, so a position taken from one is valid in the other.
        if (fused) m_runOps[static_cast<std::size_t>(p)] = fused;
    }
    // The key is recorded once the copy is finished. DoStack compares these values after a
    // built-in to learn whether a nested run has rebuilt the copy.
    m_runOpsVersion = stack.GetVersion();
    m_runOpsCode = code;
    m_runOpsSize = size;
    m_runOpsGen = m_generation;
    m_runOpsEpoch = zCPar_SymbolTable::s_epoch;
    return m_runOps.data();
}

zTPar_Slot zCParser::VarSlot(const zTPar_Slot* fixed, const MemberAdr* members, zCPar_Symbol* const* syms,
                             int i) {
    // Tries the cheapest source first: the fixed address, then base plus offset for a member of
    // the current instance's class, then the symbol's own lookup.
    if (fixed[i].bits) return fixed[i];
    const MemberAdr& m = members[i];
    char* const inst = zCPar_Symbol::instance_adr;
    // The class test keeps an offset from being applied to an object with another layout; on a
    // mismatch the symbol finds the address itself.
    if (m.kind && inst && m.cls == zCPar_Symbol::instance_cls)
        return zTPar_Slot::FromAdr(inst + m.offset, m.kind);
    zCPar_Symbol* sym = syms[i];
    // The address may come back null. It is stored with its kind all the same, and the handlers
    // that later pop it test for null.
    return zTPar_Slot::FromAdr(sym->GetDataAdr0(),
                               sym->GetType() == zPAR_TYPE_STRING ? zPAR_SLOT_STRING : zPAR_SLOT_CELL);
}

bool zCParser::DoStack(int startPos) {
    // A halt is sticky: after a stack overflow or replaced scripts no new run starts, nested ones
    // included.
    if (m_halt) return false;
    // A built-in can start another run, and each such run uses the native stack. This limit counts
    // those runs, while kMaxCallDepth bounds the script calls that need only a frame.
    if (m_runDepth >= kMaxNativeNesting) {
        Error("DoStack: calls nested too deep.", 0);
        return false;
    }
    // Remembered so that a reset or reload inside a built-in or the stepper can be noticed before
    // any cached pointer into the code or symbol table is used again.
    const unsigned gen = m_generation;
    const unsigned char* code = stack.GetCode();
    int size = stack.GetDynSize();
    if (startPos < 0 || startPos >= size) {
        Error("DoStack: code position outside the code : " + zSTRING(startPos), 0);
        return false;
    }
    // One frame array serves the nested runs as well. Each run takes the frames above m_frameTop
    // as it found it and gives them back at its end.
    if (!m_frames) m_frames.reset(new Frame[kMaxCallDepth]);
    // The call budget is reset by the outermost run only. A script that keeps re-entering itself
    // through a built-in therefore still uses up a single budget.
    if (m_runDepth == 0) m_runCalls = 0;
    // From here on an exit must lower the depth again, so the code below leaves through done or
    // replaced and not through a bare return.
    ++m_runDepth;

    // one label per opcode, the undefined ones on op_undef
    static void* table[256];
    static void* stepTable[256]; // single-step mode: every opcode stops first
    static void* plain[256];     // the code's own opcodes (the run form's fused ones are undefined)
    static bool tableReady = false;
    if (!tableReady) {
        // Filling the tables first gives each of the 256 byte values a destination, so dispatch
        // needs no range check even on damaged code.
        for (void*& t : table)
            t = &&op_undef;
        for (void*& t : stepTable)
            t = &&slow;
        table[zCPar_Stack::kEndMark] = &&op_endmark;
        table[zPAR_OP_PLUS] = &&op_plus;
        table[zPAR_OP_MINUS] = &&op_minus;
        table[zPAR_OP_MUL] = &&op_mul;
        table[zPAR_OP_DIV] = &&op_div;
        table[zPAR_OP_MOD] = &&op_mod;
        table[zPAR_OP_OR] = &&op_or;
        table[zPAR_OP_AND] = &&op_and;
        table[zPAR_OP_LOWER] = &&op_lower;
        table[zPAR_OP_HIGHER] = &&op_higher;
        table[zPAR_OP_IS] = &&op_is;
        table[zPAR_OP_LOG_OR] = &&op_log_or;
        table[zPAR_OP_LOG_AND] = &&op_log_and;
        table[zPAR_OP_SHIFTL] = &&op_shiftl;
        table[zPAR_OP_SHIFTR] = &&op_shiftr;
        table[zPAR_OP_LOWER_EQ] = &&op_lower_eq;
        table[zPAR_OP_EQUAL] = &&op_equal;
        table[zPAR_OP_NOTEQUAL] = &&op_notequal;
        table[zPAR_OP_HIGHER_EQ] = &&op_higher_eq;
        table[zPAR_OP_ISPLUS] = &&op_isplus;
        table[zPAR_OP_ISMINUS] = &&op_isminus;
        table[zPAR_OP_ISMUL] = &&op_ismul;
        table[zPAR_OP_ISDIV] = &&op_isdiv;
        table[zPAR_OP_UN_PLUS] = &&op_un_plus;
        table[zPAR_OP_UN_MINUS] = &&op_un_minus;
        table[zPAR_OP_UN_NOT] = &&op_un_not;
        table[zPAR_OP_UN_NEG] = &&op_un_neg;
        table[zPAR_TOK_RET] = &&op_ret;
        table[zPAR_TOK_CALL] = &&op_call;
        table[zPAR_TOK_CALLEXTERN] = &&op_callextern;
        table[zPAR_TOK_PUSHINT] = &&op_pushint;
        table[zPAR_TOK_PUSHVAR] = &&op_pushvar;
        table[zPAR_TOK_PUSHINST] = &&op_pushinst;
        table[zPAR_TOK_ASSIGNSTR] = &&op_assignstr;
        table[zPAR_TOK_ASSIGNSTRP] = &&op_assignstrp;
        table[zPAR_TOK_ASSIGNFUNC] = &&op_is;
        table[zPAR_TOK_ASSIGNFLOAT] = &&op_is;
        table[zPAR_TOK_ASSIGNINST] = &&op_assigninst;
        table[zPAR_TOK_JUMP] = &&op_jump;
        table[zPAR_TOK_JUMPF] = &&op_jumpf;
        table[zPAR_TOK_SETINSTANCE] = &&op_setinstance;
        table[zPAR_TOK_PUSH_ARRAYVAR] = &&op_pusharrayvar;
        // The copy's fused opcodes lead into RunFused. ASSIGNSTR is set separately afterwards
        // because this loop has its own handler for it.
        for (int op = kFusedFirst; op < kFusedEnd; ++op)
            table[op] = &&enter_fused;
        table[kF_AssignStr] = &&f_assignstr;
        // the code's own opcodes: a fused form's byte there is no instruction
        for (int op = 0; op < 256; ++op)
            plain[op] = op >= kFusedFirst && op < kFusedEnd ? &&op_undef : table[op];
        tableReady = true;
    }

    zTPar_Slot* const slots = datastack.slots;
    // The depth is kept in a local while the loop runs. datastack.depth is stale until a handler
    // writes sp back.
    int sp = datastack.depth;
    const int floor = datastack.floor;
    zCPar_Symbol** syms = symtab.symbols.array;
    // Count and array pointer are cached together, and both are read again when a built-in has
    // changed the symbols.
    int nsyms = symtab.symbols.numInArray;
    RefreshFixedAdr();
    const zTPar_Slot* fixed = m_fixedAdr.data();
    std::int32_t* const* cells = m_fixedCell.data();
    const MemberAdr* members = m_memberAdr.data();
    // the machine walks the run form: the code's bytes with the first opcode of each fused run
    // replaced, so operands read the same and positions are the same
    const unsigned char* base = PrepareRunOps(nsyms);
    const unsigned char* ip = base + startPos;
    const unsigned char* end = base + size;
    Frame* const frames = m_frames.get();
    // Marks where this run's own frames begin. A RET at this level ends the run instead of
    // returning into the frames of the run that called the built-in.
    const int frameBase = m_frameTop;
    int frameTop = frameBase;
    bool step = stepping != 0;
    // Single-stepping swaps the dispatch table instead of testing a flag at each instruction, so
    // it costs nothing when off.
    void* const* disp = step ? stepTable : table;
    bool stepInto = false;
    bool ok = false;
    std::int32_t a, b, operand;
    zCPar_Symbol* sym;
    void* target;
    zSTRING text;
    // a built-in's call: the current instance, the table epoch, the return position and the
    // single-step switch before it
    zCPar_Symbol* callInst = nullptr;
    unsigned callEpoch = 0;
    int callPos = 0;
    int callStepping = 0;
    // The instance the last SETINSTANCE of this run made current. Until a built-in, the
    // stepper, an error report or an ASSIGNINST runs, nothing else changes what setting it
    // again gives, so a repeat may skip the work.
    const zCPar_Symbol* madeCurrent = nullptr;
    FusedRun fused;
    // the fused loop's view of the tables, again whenever a built-in changed them
#define PAR_FUSED_TABLES()                                                                                   \
    do {                                                                                                     \
        fused.base = base;                                                                                   \
        fused.size = size;                                                                                   \
        fused.slots = slots;                                                                                 \
        fused.floor = floor;                                                                                 \
        fused.fixed = fixed;                                                                                 \
        fused.cells = cells;                                                                                 \
        fused.members = members;                                                                             \
        fused.syms = syms;                                                                                   \
        fused.nsyms = nsyms;                                                                                 \
        fused.frames = frames;                                                                               \
        fused.frameBase = frameBase;                                                                         \
        fused.gen = gen;                                                                                     \
        fused.version = m_runOpsVersion;                                                                     \
    } while (0)
    PAR_FUSED_TABLES();

// the run form's opcode at the position (the code's own in single-step mode)
#define PAR_DISPATCH()                                                                                       \
    do {                                                                                                     \
        goto* disp[*ip++];                                                                                   \
    } while (0)
// Flag and table are changed together; with only one of them changed, calls would save a stepping
// state that does not match the dispatch in use.
#define PAR_STEP(on)                                                                                         \
    do {                                                                                                     \
        step = (on);                                                                                         \
        disp = step ? stepTable : table;                                                                     \
    } while (0)
// Checks one entry at a time. When a value fits and its tag does not, the value is still stored
// and counted before the overflow is reported, and overflow_at reproduces this.
#define PAR_PUSH(v, k)                                                                                       \
    do {                                                                                                     \
        if (__builtin_expect(sp >= zCPar_DataStack::kSize, 0)) goto overflow;                                \
        slots[sp] = MakeSlot((v), (k));                                                                      \
        ++sp;                                                                                                \
    } while (0)
#define PAR_PUSH_VALUE(v)                                                                                    \
    do {                                                                                                     \
        PAR_PUSH(v, zPAR_SLOT_INT);                                                                          \
        PAR_PUSH(zPAR_TAG_VALUE, zPAR_SLOT_INT);                                                             \
    } while (0)
// the end marks behind the code make every operand readable (both loops)
#define PAR_OPERAND()                                                                                        \
    do {                                                                                                     \
        operand = Load32(ip);                                                                                \
        ip += 4;                                                                                             \
    } while (0)
// The symbol pointer is fetched after the range test. Callers also use operand afterwards as index
// into the address tables, so it must not be changed in between.
#define PAR_SYMBOL()                                                                                         \
    do {                                                                                                     \
        PAR_OPERAND();                                                                                       \
        if (__builtin_expect(static_cast<std::uint32_t>(operand) >= static_cast<std::uint32_t>(nsyms), 0))   \
            goto badsym;                                                                                     \
        sym = syms[operand];                                                                                 \
    } while (0)
// two values with their tags on top (the common case) leave their result in place of the lower
#define PAR_BINARY(label, expr)                                                                              \
    label:                                                                                                   \
    if (__builtin_expect(sp - 4 >= floor && slots[sp - 1].bits == zPAR_TAG_VALUE &&                          \
                             slots[sp - 3].bits == zPAR_TAG_VALUE,                                           \
                         1)) {                                                                               \
        a = slots[sp - 2].IntValue();                                                                        \
        b = slots[sp - 4].IntValue();                                                                        \
        sp -= 2;                                                                                             \
        slots[sp - 2] = zTPar_Slot::FromInt(expr);                                                           \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    a = PopValue(slots, sp, floor);                                                                          \
    b = PopValue(slots, sp, floor);                                                                          \
    PAR_PUSH_VALUE(expr);                                                                                    \
    PAR_DISPATCH();
// The target is popped first and the operand second, also when the target is null, so the stack
// stays in step. The result goes to the variable and is not pushed. RunFused uses this macro too,
// with its own PAR_DISPATCH in force at that point.
#define PAR_COMPOUND(label, expr)                                                                            \
    label:                                                                                                   \
    target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);                                                    \
    b = PopValue(slots, sp, floor);                                                                          \
    if (target) {                                                                                            \
        a = Load32(target);                                                                                  \
        Store32(target, expr);                                                                               \
    }                                                                                                        \
    PAR_DISPATCH();
// Goes through PopValue, so a variable's address is replaced by a computed value: negating x
// pushes a number and leaves x alone.
#define PAR_UNARY(label, expr)                                                                               \
    label:                                                                                                   \
    a = PopValue(slots, sp, floor);                                                                          \
    PAR_PUSH_VALUE(expr);                                                                                    \
    PAR_DISPATCH();

    PAR_DISPATCH();

slow : {
    // The stepper may change the current instance, so the shortcut for a repeated SETINSTANCE is
    // given up here.
    madeCurrent = nullptr;
    --ip;
    // In this mode the opcode has not been looked at yet, so the end of the code must be caught
    // before the stepper is shown a position there.
    if (ip >= end) goto runaway;
    datastack.depth = sp;
    stack.SetPopPos(static_cast<int>(ip - base));
    // The answer 2 means run on freely, 1 means step into the next call, and other answers step
    // over it. Without a step function the run goes on freely.
    int choice = s_stepFunc ? s_stepFunc(this, static_cast<int>(ip - base)) : 2;
    // Must precede any further use of code or base, since both may point to released memory once
    // the scripts were replaced.
    if (m_generation != gen) goto replaced;
    // The stepper works with the real data stack and may have changed its depth.
    sp = datastack.depth;
    if (choice == 2) {
        stepping = 0;
        PAR_STEP(false);
    } else {
        stepInto = choice == 1;
    }
    // Fetches the opcode from the original code and jumps past the stepping table. Going through
    // disp would stop at this instruction again, and the run copy would execute several
    // instructions in one step.
    goto* plain[code[ip++ - base]];
}

#define PAR_BINARY_X(label, op, expr) PAR_BINARY(label, expr)
    PAR_PLAIN_BINARY(PAR_BINARY_X)
#undef PAR_BINARY_X

    PAR_COMPOUND(op_isplus, Wrap(static_cast<std::int64_t>(a) + b))
    PAR_COMPOUND(op_isminus, Wrap(static_cast<std::int64_t>(a) - b))
    PAR_COMPOUND(op_ismul, Wrap(static_cast<std::int64_t>(a) * b))
    PAR_COMPOUND(op_isdiv, Divide(a, b))

    PAR_UNARY(op_un_plus, a)
    PAR_UNARY(op_un_minus, Wrap(-static_cast<std::int64_t>(a)))
    PAR_UNARY(op_un_not, a == 0)
    PAR_UNARY(op_un_neg, ~a)

// int, func-reference (72) and float (73) assignments store the same four bytes
op_is:
    // The variable is on top and the value beneath it: I 5, V x, IS pops x's address, then 5, and
    // stores it. If no cell is found the value is popped all the same.
    target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
    a = PopValue(slots, sp, floor);
    if (target) Store32(target, a);
    PAR_DISPATCH();

op_assignstrp:
    target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
    // Skips the source's tag unread and takes the entry below as a raw integer, so unlike IS it
    // does not follow an address.
    if (sp > floor) --sp;
    a = sp > floor ? slots[--sp].IntValue() : 0;
    if (target) Store32(target, a);
    PAR_DISPATCH();

op_assignstr : {
    target = PopTarget(slots, sp, floor, zPAR_SLOT_STRING);
    zSTRING* src = PopStringSource(slots, sp, floor);
    // A missing side makes this a no-op, with the entries of both operands already taken. The
    // strings themselves are assigned, so the target keeps its own object.
    if (target && src) *static_cast<zSTRING*>(target) = *src;
    PAR_DISPATCH();
}

op_ret:
    // No frame of this run is left, so the outermost function returns and the run succeeds. Its
    // result, if any, stays on the data stack for the caller.
    if (frameTop == frameBase) {
        ok = true;
        goto done;
    }
    {
        const Frame& f = frames[--frameTop];
        ip = base + f.retPos;
        // The caller's stepping state comes back from the frame. Stepping therefore resumes after
        // a call that was stepped over, and goes on if the callee was stepped through.
        stepping = f.stepping;
        PAR_STEP(f.stepping);
        stepInto = f.stepInto;
    }
    PAR_DISPATCH();

op_call:
    PAR_OPERAND();
    // Checked before the frame is pushed, so a bad target leaves the frames as they were.
    if (operand < 0 || operand >= size) goto badpos;
    if (frameTop >= kMaxCallDepth) goto toodeep;
    // Bounds the total number of calls, which also stops endless loops that keep calling functions
    // at a small depth.
    if (++m_runCalls > kMaxCallsPerRun) goto toomany;
    // ip is already past the operand here, which makes it the return position. It is kept as an
    // offset because a built-in may cause the run copy to be rebuilt at another address.
    frames[frameTop++] = Frame{static_cast<int>(ip - base), step, stepInto};
    // The callee is single-stepped only when stepping is on and the last answer was to step into.
    // Otherwise it runs at full speed until its RET restores the state.
    PAR_STEP(step && stepInto);
    stepping = step;
    stepInto = false;
    ip = base + operand;
    PAR_DISPATCH();

op_callextern:
    PAR_SYMBOL();
    // The three conditions are tested before anything is saved or changed, so an unbound function
    // fails with the stack intact.
    if (sym->GetType() != zPAR_TYPE_FUNC || !sym->HasFlag(zPAR_FLAG_EXTERNAL) || !sym->GetNativeFunc()) {
        datastack.depth = sp;
        Error("DoStack: external function not bound : " + sym->name, 0);
        goto fail;
    }
    // What has to survive the built-in is put into variables declared outside this handler,
    // because the fused loop's path joins at callextern_done with the same four values.
    callInst = zCPar_Symbol::GetUseInstance();
    callEpoch = zCPar_SymbolTable::s_epoch;
    callPos = static_cast<int>(ip - base);
    callStepping = stepping;
    cur_parser = this;
    // A script run started by the built-in sees stepping off; the old value is restored when the
    // built-in returns.
    stepping = 0;
    // The built-in takes its arguments from datastack and leaves its result there, so the depth
    // must be correct before the call.
    datastack.depth = sp;
    stack.SetPopPos(callPos);
    m_frameTop = frameTop; // a nested run keeps its frames above these
    sym->GetNativeFunc()();
// after a built-in (also one the fused loop called): callInst, callEpoch, callPos and
// callStepping as they were before it
callextern_done:
    // Comes before the other comparisons: after a reload neither the saved instance nor the cached
    // tables may be touched.
    if (m_generation != gen) goto replaced;
    // the common case: the built-in changed neither the code nor the symbols
    if (__builtin_expect(stack.GetCode() == code && stack.GetDynSize() == size &&
                             stack.GetVersion() == m_runOpsVersion && m_runOps.data() == base &&
                             symtab.symbols.array == syms && symtab.symbols.numInArray == nsyms &&
                             callEpoch == zCPar_SymbolTable::s_epoch && m_fixedEpoch == callEpoch &&
                             m_runOpsEpoch == callEpoch && m_fixedGen == gen && m_runOpsGen == gen &&
                             m_fixedAdr.data() == fixed && m_fixedCell.data() == cells &&
                             m_memberAdr.data() == members && m_runOpsCode == code && m_runOpsSize == size,
                         1)) {
        // Recomputed from the offset, so both paths below resume in the same way whether or not
        // the copy has moved.
        ip = base + callPos;
        // A built-in that popped more than it was given cannot pull this run below its floor.
        sp = datastack.depth < floor ? floor : datastack.depth;
        // The built-in may have switched the current instance for its own use, so the script gets
        // back the one it had. Without this its member variables would address another object.
        zCPar_Symbol::SetUseInstance(callInst);
        madeCurrent = callInst && zCPar_Symbol::GetUseInstance() == callInst ? callInst : nullptr;
        stepping = callStepping;
        PAR_STEP(callStepping != 0);
        // The state is restored before this test, so a halt raised inside the built-in still ends
        // the run with a consistent depth and position.
        if (m_halt) goto fail;
        PAR_DISPATCH();
    }
    code = stack.GetCode();
    size = stack.GetDynSize();
    syms = symtab.symbols.array;
    nsyms = symtab.symbols.numInArray;
    // the symbols' addresses and the run form again, when the built-in changed them; either may
    // also have been rebuilt (and moved) by a run nested in the built-in
    if (m_fixedGen != m_generation || m_fixedEpoch != zCPar_SymbolTable::s_epoch ||
        m_fixedAdr.size() != static_cast<std::size_t>(nsyms))
        RefreshFixedAdr();
    // Fetched again even when no refresh was needed here, since a nested run may have grown the
    // tables and moved their storage.
    fixed = m_fixedAdr.data();
    cells = m_fixedCell.data();
    members = m_memberAdr.data();
    // Needs the new symbol count, because an index that was invalid before may now be valid and
    // the reverse.
    base = PrepareRunOps(nsyms);
    end = base + size;
    PAR_FUSED_TABLES();
    ip = base + callPos;
    sp = datastack.depth < floor ? floor : datastack.depth;
    if (callEpoch != zCPar_SymbolTable::s_epoch && callInst && !TableHolds(symtab, callInst))
        callInst = nullptr;
    // A symbol that is no longer in the table may have been destroyed, so by this point it has
    // been replaced by null and is not made current again.
    zCPar_Symbol::SetUseInstance(callInst);
    madeCurrent = callInst && zCPar_Symbol::GetUseInstance() == callInst ? callInst : nullptr;
    stepping = callStepping;
    PAR_STEP(callStepping != 0);
    if (m_halt) goto fail;
    PAR_DISPATCH();

op_pushint:
    PAR_OPERAND();
    PAR_PUSH_VALUE(operand);
    PAR_DISPATCH();

op_pushvar:
    PAR_SYMBOL();
    // The usual case copies a ready slot and its tag in one go, with one room check for both
    // entries.
    if (fixed[operand].bits) {
        if (__builtin_expect(sp >= zCPar_DataStack::kSize - 1, 0)) goto overflow_at;
        slots[sp] = fixed[operand];
        slots[sp + 1] = zTPar_Slot{zPAR_TAG_ADDRESS};
        sp += 2;
        PAR_DISPATCH();
    }
    {
        if (__builtin_expect(sp >= zCPar_DataStack::kSize, 0)) goto overflow;
        // The address is worked out at the moment of the push, so a member refers to the instance
        // that is current now, even if another becomes current before the value is read.
        slots[sp] = VarSlot(fixed, members, syms, operand);
        ++sp;
    }
    PAR_PUSH(zPAR_TAG_ADDRESS, zPAR_SLOT_INT);
    PAR_DISPATCH();

f_assignstr : {
    // V a, V b, ASSIGNSTR (the string copy stays out of the fused loop); one that would not fit
    // the data stack is left to its first instruction
    const unsigned char* const at = ip - 1;
    // With fewer than four free entries the pushes run one by one, so the overflow appears at the
    // same push as in unfused code. ip already stands on the operand, as the PUSHVAR handler
    // expects.
    if (__builtin_expect(sp > zCPar_DataStack::kSize - 4, 0)) goto* plain[code[at - base]];
    void* src = VarSlot(fixed, members, syms, Load32(at + 1)).Adr(zPAR_SLOT_STRING);
    target = VarSlot(fixed, members, syms, Load32(at + 6)).Adr(zPAR_SLOT_STRING);
    if (target && src) *static_cast<zSTRING*>(target) = *static_cast<zSTRING*>(src);
    // Two PUSHVAR of 5 bytes and the one-byte ASSIGNSTR make 11. The data stack is not touched,
    // since unfused they would pop the four entries they pushed.
    ip = at + 11;
    PAR_DISPATCH();
}

op_pusharrayvar:
    PAR_SYMBOL();
    // The index is a single byte in the code, so it lies between 0 and 255.
    a = *ip++;
    // Tested before the bounds check, so an instruction cut off by the end of the code is reported
    // as such and not as a bad array index.
    if (ip > end) goto runaway;
    if (!sym->ArrayCheck(a)) {
        datastack.depth = sp;
        Error("DoStack: array index out of range : " + sym->name + "[ " + zSTRING(a) + " ]", 0);
        goto fail;
    }
    // The element's address is pushed and not its value, so the entry can serve as operand and as
    // assignment target.
    PAR_PUSH(sym->GetDataAdr(a), sym->GetType() == zPAR_TYPE_STRING ? zPAR_SLOT_STRING : zPAR_SLOT_CELL);
    PAR_PUSH(zPAR_TAG_ADDRESS, zPAR_SLOT_INT);
    PAR_DISPATCH();

op_pushinst:
    PAR_SYMBOL();
    // Pushes the bare symbol index without a tag. ASSIGNINST takes two single entries accordingly.
    PAR_PUSH(operand, zPAR_SLOT_INT);
    PAR_DISPATCH();

op_assigninst : {
    madeCurrent = nullptr;
    // The destination lies on top of the source. Missing entries become an all-zero slot instead
    // of reading below the floor.
    zTPar_Slot ds = sp > floor ? slots[--sp] : zTPar_Slot{0};
    zTPar_Slot ss = sp > floor ? slots[--sp] : zTPar_Slot{0};
    int d = ds.IntValue(), s = ss.IntValue();
    // The kinds are tested so that an address entry is not taken for a symbol index, and the
    // ranges before syms is read.
    if (ds.Kind() == zPAR_SLOT_INT && ss.Kind() == zPAR_SLOT_INT && d >= 0 && d < nsyms && s >= 0 &&
        s < nsyms) {
        zCPar_Symbol* dst = syms[d];
        zCPar_Symbol* src = syms[s];
        int dt = dst->GetType(), st = src->GetType();
        // only an instance takes an instance's binding: other symbols hold no address there; and
        // an object laid out for one class is not addressed as another's (a binding of no class
        // is a native's result, which its caller's class takes)
        if ((dt == zPAR_TYPE_INSTANCE || dt == zPAR_TYPE_PROTOTYPE) &&
            (st == zPAR_TYPE_INSTANCE || st == zPAR_TYPE_PROTOTYPE)) {
            const zCPar_Symbol* sc = src->GetClass();
            if (!sc || sc == dst->GetClass())
                dst->SetInstanceAdr(src->GetInstanceAdr());
            else
                zerr.Warning("U:PAR: DoStack: instance " + dst->name + " takes no object of the class of " +
                             src->name + ".");
        }
    }
    PAR_DISPATCH();
}

op_jump:
    PAR_OPERAND();
    // The range is that of the whole code; start of code and last byte are both allowed as
    // targets.
    if (operand < 0 || operand >= size) goto badpos;
    ip = base + operand;
    PAR_DISPATCH();

op_jumpf:
    PAR_OPERAND();
    // The target is checked even when the jump would not be taken, so a bad one is reported
    // regardless of the condition.
    if (operand < 0 || operand >= size) goto badpos;
    // Jumps on 0 and goes on behind the operand otherwise. An empty stack counts as 0 and
    // therefore jumps.
    if (PopValue(slots, sp, floor) == 0) ip = base + operand;
    PAR_DISPATCH();

op_setinstance:
    PAR_SYMBOL();
    if (sym != madeCurrent) {
        zCPar_Symbol::SetUseInstance(sym);
        // Remembered only when the instance really became current. If it did not, the next
        // SETINSTANCE of the same symbol tries again.
        madeCurrent = zCPar_Symbol::GetUseInstance() == sym ? sym : nullptr;
    }
    PAR_DISPATCH();

enter_fused:
    // a fused run starts here: the fused loop runs on until an instruction it leaves to this one
    --ip;
    // ip has been moved back onto the fused opcode, because RunFused does its own dispatch from
    // there. The values handed over are exactly those it may change.
    fused.ip = ip;
    fused.sp = sp;
    fused.frameTop = frameTop;
    fused.stepInto = stepInto;
    fused.madeCurrent = madeCurrent;
    RunFused(fused);
    ip = fused.ip;
    sp = fused.sp;
    frameTop = fused.frameTop;
    stepInto = fused.stepInto;
    madeCurrent = fused.madeCurrent;
    if (fused.called) {
        // the fused loop called a built-in that changed more than the data stack, or stopped
        fused.called = false;
        callInst = fused.callInst;
        callEpoch = fused.callEpoch;
        callPos = static_cast<int>(ip - base);
        // The fused loop calls built-ins only with stepping off, so off is what has to be restored
        // after them.
        callStepping = 0;
        goto callextern_done;
    }
    // the one fused form the loop does not take is this loop's; anything else runs as the code's own
    if (*ip == kF_AssignStr) goto* table[*ip++];
    // The handed-back instruction must not go through table: a fused opcode left at its start
    // would enter RunFused again and come straight back, without end. The original opcode does the
    // first step alone.
    goto* plain[code[ip++ - base]];

op_endmark:
    // A handler is entered one past its opcode. For the first mark behind the code ip is therefore
    // end + 1, while an equal byte inside the code is just an undefined opcode.
    if (ip > end) goto runaway; // the mark behind the code: it ends without a return
op_undef:
    madeCurrent = nullptr;
    datastack.depth = sp;
    Error("Error DoStack.", 0);
    // An undefined byte does not end the run by itself: unless a halt is set, execution goes on
    // with the next byte.
    if (m_halt) goto fail;
    PAR_DISPATCH();

#undef PAR_DISPATCH
#undef PAR_STEP
#undef PAR_PUSH
#undef PAR_PUSH_VALUE
#undef PAR_SYMBOL
#undef PAR_BINARY
#undef PAR_UNARY
#undef PAR_FUSED_TABLES

overflow_at:
    // as the first push that does not fit would: the entry below it is still stored
    if (sp < zCPar_DataStack::kSize) slots[sp++] = fixed[operand];
overflow:
    // The depth goes back before the report, so that whatever looks at the stack from there sees
    // the entries as they are.
    datastack.depth = sp;
    zCPar_DataStack::ReportOverflow();
    // The halt makes enclosing runs stop as well: each finds it set when its built-in returns, and
    // fails in turn.
    m_halt = true;
    goto fail;
runaway:
    text = "DoStack: code ends without return.";
    goto report;
badpos:
    // An operand read partly from the end marks is meaningless, so the message speaks of the code
    // ending and does not show that number.
    if (ip > end) goto runaway;
    text = "DoStack: code position outside the code : " + zSTRING(operand);
    goto report;
badsym:
    if (ip > end) goto runaway;
    text = "DoStack: invalid symbol index : " + zSTRING(operand);
    goto report;
toodeep:
    text = "DoStack: calls nested too deep.";
    goto report;
toomany:
    text = "DoStack: too many calls in one run.";
    goto report;
replaced:
    // the scripts were reset or loaded anew by a built-in: nothing of this run is valid
    zerr.Warning("U:PAR: DoStack: scripts replaced while running; the script stops.");
    m_halt = true;
    // Only the bookkeeping is undone. Depth and code position of the old run are not written back,
    // since the stacks now belong to the new scripts.
    m_frameTop = frameBase;
    --m_runDepth;
    return false;
report:
    datastack.depth = sp;
    Error(text, 0);
fail:
    // The failing paths pass through here and share the cleanup below; a regular RET jumps past
    // this line with ok already set.
    ok = false;
done:
    datastack.depth = sp;
    stack.SetPopPos(static_cast<int>(ip - base));
    // Gives back the frames this run used, also when an error left some of them open.
    m_frameTop = frameBase;
    --m_runDepth;
    return ok;
}

// The loop DoStack enters at a fused opcode. It holds few registers (the machine's own loop is
// large), takes each plain instruction only on its common path, and leaves everything else to
// DoStack at the instruction's start, before any of its effects.
void zCParser::RunFused(FusedRun& r) {
    static void* table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (void*& t : table)
            t = &&other;
#define PAR_PLAIN_TABLE(label, op, expr) table[op] = &&label;
        PAR_PLAIN_BINARY(PAR_PLAIN_TABLE)
#undef PAR_PLAIN_TABLE
        table[zPAR_OP_IS] = &&op_is;
        table[zPAR_TOK_ASSIGNFUNC] = &&op_is;
        table[zPAR_TOK_ASSIGNFLOAT] = &&op_is;
        table[zPAR_OP_ISPLUS] = &&op_isplus;
        table[zPAR_OP_ISMINUS] = &&op_isminus;
        table[zPAR_OP_ISMUL] = &&op_ismul;
        table[zPAR_TOK_RET] = &&op_ret;
        table[zPAR_TOK_CALL] = &&op_call;
        table[zPAR_TOK_PUSHINT] = &&op_pushint;
        table[zPAR_TOK_PUSHVAR] = &&op_pushvar;
        table[zPAR_TOK_JUMP] = &&op_jump;
        table[zPAR_TOK_JUMPF] = &&op_jumpf;
        table[zPAR_TOK_SETINSTANCE] = &&op_setinstance;
        table[zPAR_TOK_CALLEXTERN] = &&op_callextern;
        table[kF_AssignStr] = &&f_assignstr;
        table[kF_Store] = &&f_store;
        table[kF_Push2] = &&f_push2;
        table[kF_SetConst] = &&f_setconst;
        table[kF_AddConst] = &&f_addconst;
        table[kF_SubConst] = &&f_subconst;
        table[kF_InstStore] = &&f_inststore;
        table[kF_PushVI] = &&f_pushvi;
        table[kF_Store2] = &&f_store2;
        table[kF_Call1V] = &&f_call1_V;
        table[kF_Call1I] = &&f_call1_I;
        table[kF_Call2VV] = &&f_call2_VV;
        table[kF_Call2VI] = &&f_call2_VI;
        table[kF_Call2IV] = &&f_call2_IV;
        table[kF_Call2II] = &&f_call2_II;
#define PAR_FUSED_ONTOP_TABLE(name, expr)                                                                    \
    table[kF_V_##name] = &&f_v_##name;                                                                       \
    table[kF_VStore_##name] = &&f_vstore_##name;
        PAR_FUSED_ONTOP(PAR_FUSED_ONTOP_TABLE)
#undef PAR_FUSED_ONTOP_TABLE
#define PAR_FUSED_TABLE(name, expr)                                                                          \
    table[kF_VV_##name] = &&f_vv_##name;                                                                     \
    table[kF_IV_##name] = &&f_iv_##name;                                                                     \
    table[kF_VVStore_##name] = &&f_vvstore_##name;                                                           \
    table[kF_IVStore_##name] = &&f_ivstore_##name;                                                           \
    table[kF_VVJumpF_##name] = &&f_vvjumpf_##name;                                                           \
    table[kF_IVJumpF_##name] = &&f_ivjumpf_##name;
        PAR_FUSED_BINARY(PAR_FUSED_TABLE)
#undef PAR_FUSED_TABLE
        tableReady = true;
    }

    // What a run of this loop does not change is held in constants. A built-in that would make one
    // of them stale makes the loop leave, and DoStack fills the structure anew before the next
    // entry.
    const unsigned char* const base = r.base;
    const int size = r.size;
    zTPar_Slot* const slots = r.slots;
    const int floor = r.floor;
    const zTPar_Slot* const fixed = r.fixed;
    std::int32_t* const* const cells = r.cells;
    const MemberAdr* const members = r.members;
    zCPar_Symbol** const syms = r.syms;
    const int nsyms = r.nsyms;
    Frame* const frames = r.frames;
    const int frameBase = r.frameBase;
    const unsigned char* ip = r.ip;
    int sp = r.sp;
    int frameTop = r.frameTop;
    bool stepInto = r.stepInto;
    const zCPar_Symbol* madeCurrent = r.madeCurrent;
    std::int32_t a, b, operand;
    zCPar_Symbol* sym;
    void* target;

// Dispatch goes straight through this loop's table with no stepping test; the loop is entered only
// while stepping is off.
#define PAR_DISPATCH() goto* table[*ip++]
// back to DoStack at the instruction that starts at p
#define PAR_LEAVE(p)                                                                                         \
    do {                                                                                                     \
        ip = (p);                                                                                            \
        goto leave;                                                                                          \
    } while (0)

    PAR_DISPATCH();

other:
    // Steps back onto the opcode. DoStack repeats the instruction from its start, so nothing may
    // have been popped or stored before a leave.
    PAR_LEAVE(ip - 1);

// two values with their tags on top leave their result in place of the lower
#define PAR_PLAIN_FAST(label, op, expr)                                                                      \
    label:                                                                                                   \
    if (__builtin_expect(sp - 4 < floor || slots[sp - 1].bits != zPAR_TAG_VALUE ||                           \
                             slots[sp - 3].bits != zPAR_TAG_VALUE,                                           \
                         0))                                                                                 \
        PAR_LEAVE(ip - 1);                                                                                   \
    a = slots[sp - 2].IntValue();                                                                            \
    b = slots[sp - 4].IntValue();                                                                            \
    if (IsDivision(op) && b == 0) PAR_LEAVE(ip - 1);                                                         \
    sp -= 2;                                                                                                 \
    slots[sp - 2] = zTPar_Slot::FromInt(expr);                                                               \
    PAR_DISPATCH();
    // Two direct values are handled here, while a variable's address among the operands or a zero
    // divisor is left to DoStack with sp unchanged. I 3, I 10, MINUS gives 7 in the lower slot.
    PAR_PLAIN_BINARY(PAR_PLAIN_FAST)
#undef PAR_PLAIN_FAST

    PAR_COMPOUND(op_isplus, Wrap(static_cast<std::int64_t>(a) + b))
    PAR_COMPOUND(op_isminus, Wrap(static_cast<std::int64_t>(a) - b))
    PAR_COMPOUND(op_ismul, Wrap(static_cast<std::int64_t>(a) * b))

op_is:
    // Needs no way out: the pop functions already cover an empty stack, a wrong tag and a null
    // address, just as in DoStack.
    target = PopTarget(slots, sp, floor, zPAR_SLOT_CELL);
    a = PopValue(slots, sp, floor);
    if (target) Store32(target, a);
    PAR_DISPATCH();

op_ret : {
    // the outermost return, or one into a frame that single-steps, is DoStack's
    if (frameTop == frameBase || frames[frameTop - 1].stepping) PAR_LEAVE(ip - 1);
    const Frame& f = frames[--frameTop];
    // No stepping flag needs restoring, because a frame that carries one was left to DoStack just
    // before.
    ip = base + f.retPos;
    stepInto = f.stepInto;
    PAR_DISPATCH();
}

op_call:
    PAR_OPERAND();
    // The call counter is compared before it is raised. DoStack then raises it itself and refuses
    // the call, so the call is not counted twice.
    if (__builtin_expect(
            operand < 0 || operand >= size || frameTop >= kMaxCallDepth || m_runCalls >= kMaxCallsPerRun, 0))
        PAR_LEAVE(ip - 5);
    ++m_runCalls;
    // The frame has the same layout as DoStack's, so a call made in one loop can return in the
    // other.
    frames[frameTop++] = Frame{static_cast<int>(ip - base), false, stepInto};
    stepping = 0;
    stepInto = false;
    ip = base + operand;
    PAR_DISPATCH();

op_pushint:
    if (__builtin_expect(sp > zCPar_DataStack::kSize - 2, 0)) PAR_LEAVE(ip - 1);
    // The operand is read after the room check, so the leave above still finds ip one past the
    // opcode.
    PAR_OPERAND();
    slots[sp] = zTPar_Slot::FromInt(operand);
    slots[sp + 1] = zTPar_Slot{zPAR_TAG_VALUE};
    sp += 2;
    PAR_DISPATCH();

op_pushvar:
    operand = Load32(ip);
    // A symbol without a fixed address, such as a member of the current instance, goes to DoStack,
    // which works it out through VarSlot.
    if (__builtin_expect(sp > zCPar_DataStack::kSize - 2 ||
                             static_cast<std::uint32_t>(operand) >= static_cast<std::uint32_t>(nsyms) ||
                             !fixed[operand].bits,
                         0))
        PAR_LEAVE(ip - 1);
    ip += 4;
    slots[sp] = fixed[operand];
    slots[sp + 1] = zTPar_Slot{zPAR_TAG_ADDRESS};
    sp += 2;
    PAR_DISPATCH();

op_jump:
    PAR_OPERAND();
    // Opcode and operand are 5 bytes and both have been read, so ip - 5 is the instruction's
    // start.
    if (__builtin_expect(operand < 0 || operand >= size, 0)) PAR_LEAVE(ip - 5);
    ip = base + operand;
    PAR_DISPATCH();

op_jumpf:
    PAR_OPERAND();
    if (__builtin_expect(operand < 0 || operand >= size, 0)) PAR_LEAVE(ip - 5);
    // The condition is popped after the target was accepted. Popping earlier would make DoStack,
    // when it repeats the instruction, take the next value as condition.
    if (PopValue(slots, sp, floor) == 0) ip = base + operand;
    PAR_DISPATCH();

op_setinstance:
    PAR_OPERAND();
    if (__builtin_expect(static_cast<std::uint32_t>(operand) >= static_cast<std::uint32_t>(nsyms), 0))
        PAR_LEAVE(ip - 5);
    sym = syms[operand];
    // Setting the same instance again is skipped. Loops that touch one object repeatedly then pay
    // for a pointer comparison only.
    if (sym != madeCurrent) {
        zCPar_Symbol::SetUseInstance(sym);
        madeCurrent = zCPar_Symbol::GetUseInstance() == sym ? sym : nullptr;
    }
    PAR_DISPATCH();

op_callextern : {
    // a bound built-in outside single-step mode; when it changed the code or the symbols, or
    // stopped the run, DoStack finishes its call
    operand = Load32(ip);
    // The operand is peeked at without moving ip, so each refusal in this handler leaves at ip -
    // 1.
    if (__builtin_expect(static_cast<std::uint32_t>(operand) >= static_cast<std::uint32_t>(nsyms) || stepping,
                         0))
        PAR_LEAVE(ip - 1);
    sym = syms[operand];
    const zTParFunc fn = sym->GetNativeFunc();
    if (__builtin_expect(sym->GetType() != zPAR_TYPE_FUNC || !sym->HasFlag(zPAR_FLAG_EXTERNAL) || !fn, 0))
        PAR_LEAVE(ip - 1);
    zCPar_Symbol* const inst = zCPar_Symbol::GetUseInstance();
    const unsigned epoch = zCPar_SymbolTable::s_epoch;
    // Once ip has moved past the operand the built-in is committed. A later leave must not repeat
    // the instruction, or the built-in would run twice.
    ip += 4;
    cur_parser = this;
    // Writes back what the built-in can see: the depth for its arguments, the code position and
    // the frame top for nested runs.
    datastack.depth = sp;
    stack.SetPopPos(static_cast<int>(ip - base));
    m_frameTop = frameTop; // a nested run keeps its frames above these
    fn();
    // the same code (its version counts every change), generation, table epoch and symbols: then
    // neither the run form nor the address tables were made again
    if (__builtin_expect(m_generation != r.gen || stack.GetVersion() != r.version ||
                             zCPar_SymbolTable::s_epoch != epoch || symtab.symbols.array != syms ||
                             symtab.symbols.numInArray != nsyms || m_halt,
                         0)) {
        // Tells DoStack that the call has been made and only its aftermath is open. The local sp
        // is out of date at this point, and DoStack reads the depth again from datastack.
        r.called = true;
        r.callInst = inst;
        r.callEpoch = epoch;
        goto leave;
    }
    // The unchanged case needs just the depth, the instance and the stepping flag, since the
    // pointers held in this loop are still good.
    sp = datastack.depth < floor ? floor : datastack.depth;
    zCPar_Symbol::SetUseInstance(inst);
    madeCurrent = inst && zCPar_Symbol::GetUseInstance() == inst ? inst : nullptr;
    stepping = 0;
    PAR_DISPATCH();
}

// ---- fused runs (see PrepareRunOps): at = the run's first opcode; a run that would not fit the
// data stack is left to its first instruction, which reports the overflow
#define PAR_AT() const unsigned char* const at = ip - 1
// n is the room asked for above sp. The check comes before any effect, so leaving at the run's
// start loses nothing.
#define PAR_ROOM(n)                                                                                          \
    if (__builtin_expect(sp > zCPar_DataStack::kSize - (n), 0)) PAR_LEAVE(at)
// the entry PUSHVAR pushes for symbol index i
// the entry PUSHVAR pushes for symbol index i: fixed, or a member the current instance
// addresses inline; any other is left to DoStack (every handler finds its addresses before it
// changes anything, and no store moves an address)
#define PAR_VARSLOT(slot, i)                                                                                 \
    do {                                                                                                     \
        const int i_ = (i);                                                                                  \
        slot = fixed[i_];                                                                                    \
        if (!slot.bits) {                                                                                    \
            const MemberAdr& m_ = members[i_];                                                               \
            char* const inst_ = zCPar_Symbol::instance_adr;                                                  \
            if (__builtin_expect(!m_.kind || !inst_ || m_.cls != zCPar_Symbol::instance_cls, 0))             \
                PAR_LEAVE(at);                                                                               \
            slot = zTPar_Slot::FromAdr(inst_ + m_.offset, m_.kind);                                          \
        }                                                                                                    \
    } while (0)
// the value PopValue takes from a PUSHVAR of symbol index i
// a 4-byte cell's address from the table when the symbol's is fixed, else as PUSHVAR finds it
#define PAR_VARCELL(c, i)                                                                                    \
    do {                                                                                                     \
        const int ic_ = (i);                                                                                 \
        c = cells[ic_];                                                                                      \
        if (__builtin_expect(!c, 0) && !fixed[ic_].bits) {                                                   \
            const MemberAdr& mc_ = members[ic_];                                                             \
            char* const instc_ = zCPar_Symbol::instance_adr;                                                 \
            if (__builtin_expect(!mc_.kind || !instc_ || mc_.cls != zCPar_Symbol::instance_cls, 0))          \
                PAR_LEAVE(at);                                                                               \
            if (mc_.kind == zPAR_SLOT_CELL) c = reinterpret_cast<std::int32_t*>(instc_ + mc_.offset);        \
        }                                                                                                    \
    } while (0)
// A variable that has no four-byte cell, such as a string, reads as 0, as it does when PopValue
// meets an address of another kind.
#define PAR_VARVALUE(v, i)                                                                                   \
    do {                                                                                                     \
        const std::int32_t* vp_;                                                                             \
        PAR_VARCELL(vp_, i);                                                                                 \
        v = vp_ ? Load32(vp_) : 0;                                                                           \
    } while (0)
// The cell path skips building a slot. In both paths the target may be null, which callers treat
// as nothing to store.
#define PAR_VARTARGET(t, i, kind)                                                                            \
    do {                                                                                                     \
        if ((kind) == zPAR_SLOT_CELL) {                                                                      \
            std::int32_t* tc_;                                                                               \
            PAR_VARCELL(tc_, i);                                                                             \
            t = tc_;                                                                                         \
        } else {                                                                                             \
            zTPar_Slot ts_;                                                                                  \
            PAR_VARSLOT(ts_, i);                                                                             \
            t = ts_.Adr(kind);                                                                               \
        }                                                                                                    \
    } while (0)

f_assignstr : {
    PAR_AT();
    PAR_ROOM(4);
    zTPar_Slot from, to;
    // Both addresses are found before the assignment. Either lookup can leave the loop, and the
    // string must not have been copied by then.
    PAR_VARSLOT(from, Load32(at + 1));
    PAR_VARSLOT(to, Load32(at + 6));
    void* const src = from.Adr(zPAR_SLOT_STRING);
    target = to.Adr(zPAR_SLOT_STRING);
    if (target && src) *static_cast<zSTRING*>(target) = *static_cast<const zSTRING*>(src);
    ip = at + 11;
    PAR_DISPATCH();
}

f_store : {
    PAR_AT();
    PAR_ROOM(2);
    PAR_VARTARGET(target, Load32(at + 1), zPAR_SLOT_CELL);
    // Popped after the target was found. If the lookup leaves, the value is still on the stack for
    // DoStack.
    a = PopValue(slots, sp, floor);
    if (target) Store32(target, a);
    ip = at + 6;
    PAR_DISPATCH();
}

f_push2 : {
    PAR_AT();
    PAR_ROOM(4);
    // Written straight into the free slot. If the second lookup leaves, sp has not moved, so the
    // half-written entries lie above the stack and DoStack simply pushes again.
    PAR_VARSLOT(slots[sp], Load32(at + 1));
    slots[sp + 1] = zTPar_Slot{zPAR_TAG_ADDRESS};
    PAR_VARSLOT(slots[sp + 2], Load32(at + 6));
    slots[sp + 3] = zTPar_Slot{zPAR_TAG_ADDRESS};
    sp += 4;
    ip = at + 10;
    PAR_DISPATCH();
}

f_setconst : {
    PAR_AT();
    PAR_ROOM(4);
    PAR_VARTARGET(target, Load32(at + 6), zPAR_SLOT_CELL);
    if (target) Store32(target, Load32(at + 1));
    ip = at + 11;
    PAR_DISPATCH();
}

f_addconst : {
    PAR_AT();
    PAR_ROOM(4);
    PAR_VARTARGET(target, Load32(at + 6), zPAR_SLOT_CELL);
    b = Load32(at + 1);
    if (target) {
        // Reads and writes the cell in place: with x = 10 and k = 3 it becomes 13, and the stack
        // is not used.
        a = Load32(target);
        Store32(target, Wrap(static_cast<std::int64_t>(a) + b));
    }
    ip = at + 11;
    PAR_DISPATCH();
}

f_subconst : {
    PAR_AT();
    PAR_ROOM(4);
    PAR_VARTARGET(target, Load32(at + 6), zPAR_SLOT_CELL);
    b = Load32(at + 1);
    if (target) {
        a = Load32(target);
        // The constant is the right-hand side, x - k: with x = 10 and k = 3 the cell becomes 7.
        Store32(target, Wrap(static_cast<std::int64_t>(a) - b));
    }
    ip = at + 11;
    PAR_DISPATCH();
}

f_inststore : {
    PAR_AT();
    PAR_ROOM(2);
    // The index was checked when the run was fused, so it is used directly.
    sym = syms[Load32(at + 1)];
    if (sym != madeCurrent) {
        // as SETINSTANCE makes it current (again, should the store be left to DoStack)
        zCPar_Symbol::SetUseInstance(sym);
        madeCurrent = zCPar_Symbol::GetUseInstance() == sym ? sym : nullptr;
    }
    // Comes after the instance switch, because a member's address depends on which instance is
    // current. In the other order the store would hit the previous object.
    PAR_VARTARGET(target, Load32(at + 6), zPAR_SLOT_CELL);
    a = PopValue(slots, sp, floor);
    if (target) Store32(target, a);
    ip = at + 11;
    PAR_DISPATCH();
}

f_pushvi : {
    PAR_AT();
    PAR_ROOM(4);
    PAR_VARSLOT(slots[sp], Load32(at + 1));
    slots[sp + 1] = zTPar_Slot{zPAR_TAG_ADDRESS};
    // Pushes the constant above the variable, so the constant becomes operand a of an operator
    // that follows.
    slots[sp + 2] = zTPar_Slot::FromInt(Load32(at + 6));
    slots[sp + 3] = zTPar_Slot{zPAR_TAG_VALUE};
    sp += 4;
    ip = at + 10;
    PAR_DISPATCH();
}

f_store2 : {
    PAR_AT();
    PAR_ROOM(2);
    void* second;
    // Both targets are looked up before the first pop, since after a store the run could no longer
    // be handed back as a whole.
    PAR_VARTARGET(target, Load32(at + 1), zPAR_SLOT_CELL);
    PAR_VARTARGET(second, Load32(at + 7), zPAR_SLOT_CELL);
    a = PopValue(slots, sp, floor);
    if (target) Store32(target, a);
    // The second value is popped after the first store. If it is the address of the variable just
    // written, the new content is read, as with two separate stores.
    a = PopValue(slots, sp, floor);
    if (second) Store32(second, a);
    ip = at + 12;
    PAR_DISPATCH();
}

// A call whose function starts by storing its arguments, the arguments' forms (V or I) in its
// opcode. Every address is found first; then the frame as op_call makes it (a call op_call would
// refuse is left to DoStack, which reaches it and refuses it); each store then reads its
// argument's value (V: the variable's cell, as the store that pops its address reads it).
#define PAR_ARG_V(n, off)                                                                                    \
    const std::int32_t* n;                                                                                   \
    PAR_VARCELL(n, Load32(at + (off) + 1))
// The cell is read where the macro is used and not where the address was found, which is what lets
// a store in between take effect.
#define PAR_VAL_V(n) (n ? Load32(n) : 0)
// An integer argument has no address; the constant stands in the operand of its own PUSHINT.
#define PAR_ARG_I(n, off) const std::int32_t n = Load32(at + (off) + 1)
#define PAR_VAL_I(n) n
// The distance is that of the CALL from the run's start, 5 with one argument and 10 with two. The
// target needs no range check, as callStores verified it together with the stores there.
#define PAR_FUSED_CALL(off)                                                                                  \
    operand = Load32(at + (off) + 1);                                                                        \
    if (__builtin_expect(frameTop >= kMaxCallDepth || m_runCalls >= kMaxCallsPerRun, 0)) PAR_LEAVE(at);      \
    const unsigned char* const fn_ = base + operand;                                                         \
    std::int32_t* p1_;                                                                                       \
    PAR_VARCELL(p1_, Load32(fn_ + 1))
// Comes after the last lookup that can leave. The saved position is behind the CALL: with the CALL
// at at + 5 the return goes to at + 10.
#define PAR_FUSED_FRAME(off)                                                                                 \
    ++m_runCalls;                                                                                            \
    frames[frameTop++] = Frame{static_cast<int>(at + (off) + 5 - base), false, stepInto};                    \
    stepping = 0;                                                                                            \
    stepInto = false
// For V x, CALL f with f starting V p, IS this copies x into p and enters f at its seventh byte,
// behind the 6-byte store. The argument does not pass through the data stack.
#define PAR_CALL1(x)                                                                                         \
    f_call1_##x : {                                                                                          \
        PAR_AT();                                                                                            \
        PAR_ROOM(2);                                                                                         \
        PAR_FUSED_CALL(5);                                                                                   \
        PAR_ARG_##x(x1, 0);                                                                                  \
        PAR_FUSED_FRAME(5);                                                                                  \
        a = PAR_VAL_##x(x1);                                                                                 \
        if (p1_) Store32(p1_, a);                                                                            \
        ip = fn_ + 6;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }
// The last argument pushed lies on top, so it goes to the function's first parameter store and the
// first argument to the second. The first argument is read after that first store: if it is the
// variable just written, it yields the new value, because a push of a variable keeps its address.
#define PAR_CALL2(x, y)                                                                                      \
    f_call2_##x##y : {                                                                                       \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_FUSED_CALL(10);                                                                                  \
        std::int32_t* p2_;                                                                                   \
        PAR_VARCELL(p2_, Load32(fn_ + 7));                                                                   \
        PAR_ARG_##x(x1, 0);                                                                                  \
        PAR_ARG_##y(x2, 5);                                                                                  \
        PAR_FUSED_FRAME(10);                                                                                 \
        a = PAR_VAL_##y(x2);                                                                                 \
        if (p1_) Store32(p1_, a);                                                                            \
        a = PAR_VAL_##x(x1);                                                                                 \
        if (p2_) Store32(p2_, a);                                                                            \
        ip = fn_ + 12;                                                                                       \
        PAR_DISPATCH();                                                                                      \
    }
    PAR_CALL1(V)
    PAR_CALL1(I)
    PAR_CALL2(V, V)
    PAR_CALL2(V, I)
    PAR_CALL2(I, V)
    PAR_CALL2(I, I)
#undef PAR_CALL1
#undef PAR_CALL2
#undef PAR_FUSED_FRAME
#undef PAR_FUSED_CALL
#undef PAR_ARG_V
#undef PAR_VAL_V
#undef PAR_ARG_I
#undef PAR_VAL_I

// a: PUSHVAR x's value (at +0), b: the value below it on the stack
#define PAR_FUSED_ONTOP_HANDLERS(name, expr)                                                                 \
    f_v_##name : {                                                                                           \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 1));                                                                     \
        b = PopValue(slots, sp, floor);                                                                      \
        slots[sp] = zTPar_Slot::FromInt(expr);                                                               \
        slots[sp + 1] = zTPar_Slot{zPAR_TAG_VALUE};                                                          \
        sp += 2;                                                                                             \
        ip = at + 6;                                                                                         \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_vstore_##name : {                                                                                      \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 1));                                                                     \
        PAR_VARTARGET(target, Load32(at + 7), zPAR_SLOT_CELL);                                               \
        b = PopValue(slots, sp, floor);                                                                      \
        operand = (expr);                                                                                    \
        if (target) Store32(target, operand);                                                                \
        ip = at + 12;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }
    PAR_FUSED_ONTOP(PAR_FUSED_ONTOP_HANDLERS)
#undef PAR_FUSED_ONTOP_HANDLERS

// a: the second operand pushed (PUSHVAR x at +5), b: the first (at +0)
#define PAR_FUSED_HANDLERS(name, expr)                                                                       \
    f_vv_##name : {                                                                                          \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        PAR_VARVALUE(b, Load32(at + 1));                                                                     \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        slots[sp] = zTPar_Slot::FromInt(expr);                                                               \
        slots[sp + 1] = zTPar_Slot{zPAR_TAG_VALUE};                                                          \
        sp += 2;                                                                                             \
        ip = at + 11;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_iv_##name : {                                                                                          \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        b = Load32(at + 1);                                                                                  \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        slots[sp] = zTPar_Slot::FromInt(expr);                                                               \
        slots[sp + 1] = zTPar_Slot{zPAR_TAG_VALUE};                                                          \
        sp += 2;                                                                                             \
        ip = at + 11;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_vvstore_##name : {                                                                                     \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        PAR_VARVALUE(b, Load32(at + 1));                                                                     \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        operand = (expr);                                                                                    \
        PAR_VARTARGET(target, Load32(at + 12), zPAR_SLOT_CELL);                                              \
        if (target) Store32(target, operand);                                                                \
        ip = at + 17;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_ivstore_##name : {                                                                                     \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        b = Load32(at + 1);                                                                                  \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        operand = (expr);                                                                                    \
        PAR_VARTARGET(target, Load32(at + 12), zPAR_SLOT_CELL);                                              \
        if (target) Store32(target, operand);                                                                \
        ip = at + 17;                                                                                        \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_vvjumpf_##name : {                                                                                     \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        PAR_VARVALUE(b, Load32(at + 1));                                                                     \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        ip = (expr) == 0 ? base + Load32(at + 12) : at + 16;                                                 \
        PAR_DISPATCH();                                                                                      \
    }                                                                                                        \
    f_ivjumpf_##name : {                                                                                     \
        PAR_AT();                                                                                            \
        PAR_ROOM(4);                                                                                         \
        PAR_VARVALUE(a, Load32(at + 6));                                                                     \
        b = Load32(at + 1);                                                                                  \
        if (IsDivision(zPAR_OP_##name) && b == 0) PAR_LEAVE(at);                                             \
        ip = (expr) == 0 ? base + Load32(at + 12) : at + 16;                                                 \
        PAR_DISPATCH();                                                                                      \
    }
    PAR_FUSED_BINARY(PAR_FUSED_HANDLERS)
#undef PAR_FUSED_HANDLERS
#undef PAR_AT
#undef PAR_ROOM
#undef PAR_VARSLOT
#undef PAR_VARVALUE
#undef PAR_VARTARGET
#undef PAR_DISPATCH
#undef PAR_LEAVE
#undef PAR_OPERAND

leave:
    // Hands back the five values this loop changes. On a plain leave ip stands on the instruction
    // to be repeated, and after a call with the called mark it stands behind it.
    r.ip = ip;
    r.sp = sp;
    r.frameTop = frameTop;
    r.stepInto = stepInto;
    // Lets the shortcut for a repeated SETINSTANCE work across the switch between the two loops.
    r.madeCurrent = madeCurrent;
}
