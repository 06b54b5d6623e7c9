#pragma once
// Script symbols and their tables. Every name a script declares and every native built-in is
// one zCPar_Symbol; a parser keeps them in declaration order (the index is the number compiled
// code, the engine and save games use) with an index sorted by name beside it.
//
// Script overlays. A script class laid over native objects keeps its members at fixed byte
// offsets from "the instance address": member m of an instance bound to object p lives at
// p + shift + offset(m), where offset(m) already includes the class offset (for example 288
// for C_NPC) exactly as compiled files store it, and shift = (position of the native script
// block inside the object) - (class offset). The native class keeps the members in one block
// packed to 4 (4 bytes per int, float and func element, one 20-byte zSTRING per string
// element, in declaration order) and registers the block's position once per parser with
// zCParser::AddClassOffset(class, classOffset, blockPos); shift is 0 without it, so plain
// records overlaid at class offset 0 need no registration. GetOverlayAdr is the one mapping.
// Only the main thread touches symbols (the statics below are shared by all parsers).

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/script/zParser_Bytes.h"
#include "engine/script/zParser_Const.h"

#include <cstddef>
#include <cstdint>

class zCPar_SymbolTable;

// A native built-in: takes its arguments from zCParser::GetParser() and returns an int that
// nobody reads.
using zTParFunc = int (*)();

// Pins the position of a field that scripts see inside a native script block.
#define zPAR_BLOCK_OFFSET(Block, member, expected)                                                           \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") static_assert(   \
        offsetof(Block, member) == (expected), #Block "::" #member " moved");                                \
    _Pragma("GCC diagnostic pop")

// Byte position of a native class's script block inside the object (for AddClassOffset).
#define zPAR_BLOCK_POS(Class, blockMember)                                                                   \
    ([]() constexpr {                                                                                        \
        _Pragma("GCC diagnostic push")                                                                       \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<int>(                \
                offsetof(Class, blockMember));                                                               \
        _Pragma("GCC diagnostic pop")                                                                        \
    }())

class zCPar_Symbol {
public:
    zCPar_Symbol();
    zCPar_Symbol(const zSTRING& name, int type, int ele, int flags = 0);
    ~zCPar_Symbol();
    zCPar_Symbol(const zCPar_Symbol&) = delete;
    zCPar_Symbol& operator=(const zCPar_Symbol&) = delete;

    // Type word: ele (bits 0-11), type (12-15), flags (16-21), storage allocated (22).
    int GetType() const { return static_cast<int>((bitfield >> 12) & 0xF); }
    void SetType(int type) { bitfield = (bitfield & ~0xF000u) | ((static_cast<unsigned>(type) & 0xF) << 12); }
    int GetEle() const { return static_cast<int>(bitfield & 0xFFF); }
    void SetEle(int ele) { bitfield = (bitfield & ~0xFFFu) | (static_cast<unsigned>(ele) & 0xFFF); }
    int GetFlags() const { return static_cast<int>((bitfield >> 16) & 0x3F); }
    void SetFlag(int flag) { bitfield |= (static_cast<unsigned>(flag) & 0x3F) << 16; }
    void ClrFlag(int flag) { bitfield &= ~((static_cast<unsigned>(flag) & 0x3F) << 16); }
    bool HasFlag(int flag) const { return (bitfield & ((static_cast<unsigned>(flag) & 0x3F) << 16)) != 0; }
    bool IsSpaceAllocated() const { return (bitfield & kSpaceBit) != 0; }
    std::uint32_t GetTypeWord() const { return bitfield; }

    // Storage once (4 bytes per int/float element, one zSTRING per string element); class
    // members instead take their offset in their parent class and grow it.
    void AllocSpace();

    // Address of element i. Never null: a member without a current instance of its class,
    // an element out of range or a symbol without storage gets a zeroed stand-by value
    // (a zSTRING for string symbols, a 4-byte cell otherwise) whose writes are lost.
    void* GetDataAdr(int i = 0);
    // The address of element 0 when it stays the same for the symbol's life (its own value or
    // storage), else null.
    void* GetFixedAdr0() const {
        if (bitfield & ((zPAR_FLAG_CLASSVAR | zPAR_FLAG_EXTERNAL) << 16)) return nullptr;
        switch (GetType()) {
        case zPAR_TYPE_INT:
        case zPAR_TYPE_FLOAT:
            if (GetEle() <= 1) return const_cast<std::int32_t*>(&data.i);
            return m_storeKind == kStoreCells ? m_store : nullptr;
        case zPAR_TYPE_STRING:
            return m_storeKind == kStoreStrings ? m_store : nullptr;
        case zPAR_TYPE_FUNC:
        case zPAR_TYPE_PROTOTYPE:
        case zPAR_TYPE_INSTANCE:
            return const_cast<std::int32_t*>(&data.i);
        default:
            return nullptr;
        }
    }
    // GetDataAdr(0) with the common cases inline (the machine's hot path).
    void* GetDataAdr0() {
        const std::uint32_t w = bitfield;
        const unsigned type = (w >> 12) & 0xF;
        if (!(w & ((zPAR_FLAG_CLASSVAR | zPAR_FLAG_EXTERNAL) << 16))) {
            if (type == zPAR_TYPE_INT || type == zPAR_TYPE_FLOAT) {
                if ((w & 0xFFF) <= 1) return &data.i;
                if (m_storeKind == kStoreCells) return m_store;
            } else if (type == zPAR_TYPE_STRING) {
                if (m_storeKind == kStoreStrings) return m_store;
            } else if (type >= zPAR_TYPE_FUNC) {
                return &data.i;
            }
        } else if ((w & (zPAR_FLAG_CLASSVAR << 16)) && instance_adr && parent == instance_cls &&
                   (w & 0xFFF) &&
                   (type == zPAR_TYPE_INT || type == zPAR_TYPE_FLOAT || type == zPAR_TYPE_FUNC ||
                    type == zPAR_TYPE_STRING)) {
            return instance_adr + offset;
        }
        return GetDataAdr(0);
    }
    // True when 0 <= i < ele.
    bool ArrayCheck(int i) const { return i >= 0 && i < GetEle(); }

    // The symbol's own value (or its registered native variable); never instance data. For
    // one element any index means that element; otherwise an index out of range, or a symbol
    // without such a value, leaves the value unchanged.
    void SetValue(int v, int i = 0);
    void SetValue(float v, int i = 0);
    void SetValue(const zSTRING& v, int i = 0);
    void GetValue(int& v, int i = 0) const;
    void GetValue(float& v, int i = 0) const;
    void GetValue(zSTRING& v, int i = 0) const;

    // Code position of a function, prototype or instance (the second argument is ignored).
    void SetStackPos(int pos, int = 0) { data.i = pos; }
    void GetStackPos(int& pos, int = 0) const { pos = data.i; }
    int GetStackPos() const { return data.i; }
    void SetClassOffset(int off) { data.i = off; }
    int GetClassOffset() const { return data.i; }
    // A class's data size, a member's offset, a built-in's result type.
    void SetOffset(int off) { offset = off; }
    int GetOffset() const { return static_cast<int>(offset); }
    // The native object an instance or prototype is bound to (null: none).
    void* GetInstanceAdr() const { return reinterpret_cast<void*>(offset); }
    void SetInstanceAdr(void* adr) { offset = reinterpret_cast<std::intptr_t>(adr); }

    void SetParent(zCPar_Symbol* p) { parent = p; }
    zCPar_Symbol* GetParent() const { return parent; }
    zCPar_Symbol* GetNext() const { return next; }
    // The class of an instance, prototype or class-typed variable (through a prototype), or
    // the symbol itself for a class; null otherwise.
    zCPar_Symbol* GetClass() {
        const int type = GetType();
        if (type == zPAR_TYPE_CLASS) return this;
        if (type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) return nullptr;
        zCPar_Symbol* p = parent;
        if (p && p->GetType() == zPAR_TYPE_PROTOTYPE) p = p->parent;
        return (p && p->GetType() == zPAR_TYPE_CLASS) ? p : nullptr;
    }

    void SetFileNr(int nr);
    int GetFileNr() const { return static_cast<int>(filenr); }
    void SetLineData(int l1, int l2, int lpos1, int lpos2);
    void GetLineData(int& l1, int& l2, int& lpos1, int& lpos2) const;

    // Native binding: the function of a built-in, the address of a native variable.
    void SetNativeFunc(zTParFunc f) { m_native.func = f; }
    zTParFunc GetNativeFunc() const { return m_native.func; }
    void SetNativeAdr(void* adr) { m_native.adr = adr; }
    void* GetNativeAdr() const { return m_native.adr; }
    // A native variable whose registration is in place (its elements live natively).
    bool IsBoundNativeVar() const {
        return (bitfield & (zPAR_FLAG_EXTERNAL << 16)) && GetType() != zPAR_TYPE_FUNC && m_native.adr;
    }

    // Class overlay shift (see the top of this file); set through zCParser::AddClassOffset.
    void SetOverlayShift(std::intptr_t shift) { m_overlayShift = shift; }
    std::intptr_t GetOverlayShift() const { return m_overlayShift; }
    // Where members are addressed for object bound under the class cls (null stays null).
    static char* GetOverlayAdr(void* object, const zCPar_Symbol* cls) {
        if (!object) return nullptr;
        return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(object) +
                                       static_cast<std::uintptr_t>(cls ? cls->m_overlayShift : 0));
    }

    // The two stored forms: the full one of compiled files, the short one of parse trees.
    void SaveFull(zCParByteWriter& out) const;
    bool LoadFull(zCParByteReader& in);
    void Save(zCParByteWriter& out) const;
    bool Load(zCParByteReader& in);
    // True when every class's members follow it in declaration order at the offsets and with
    // the sizes of their types and counts, every function's parameters follow it, and every
    // prototype and instance names a class; logs the first breach.
    bool LayoutHolds() const;

    // The current instance, shared by all parsers: its symbol, the address member accesses
    // use and the class whose members may be addressed.
    static void SetUseInstance(zCPar_Symbol* sym) {
        // inline: the machine sets the current instance before most member accesses
        if (sym && sym->offset) {
            const int type = sym->GetType();
            if (type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE) {
                instance_sym = sym;
                instance_cls = sym->GetClass();
                instance_adr = GetOverlayAdr(sym->GetInstanceAdr(), instance_cls);
                return;
            }
        }
        ClearUseInstance(sym);
    }
    // Sets only the address (the class stays).
    static void SetUseInstanceAdr(void* adr) { instance_adr = static_cast<char*>(adr); }
    // Sets the address of an object bound under cls, mapped through the class's overlay.
    static void SetUseInstanceAdr(void* object, zCPar_Symbol* cls);
    static zCPar_Symbol* GetUseInstance() { return instance_sym; }
    static char* GetUseInstanceAdr() { return instance_adr; }

    static zCPar_Symbol* instance_sym;
    static char* instance_adr;
    static zCPar_Symbol* instance_cls;

    zSTRING name;
    zCPar_Symbol* next = nullptr;
    std::uint32_t bitfield = 0;
    zCPar_Symbol* parent = nullptr;

private:
    friend class zCPar_SymbolTable;
    static constexpr std::uint32_t kSpaceBit = 1u << 22;
    enum : std::uint8_t { kStoreNone, kStoreCells, kStoreStrings };

    static void NotAnInstance(const zCPar_Symbol* sym);
    // No current instance; reports a symbol that is no instance.
    static void ClearUseInstance(zCPar_Symbol* sym);
    bool LoadHead(zCParByteReader& in);
    void SaveHead(zCParByteWriter& out) const;
    void SaveContent(zCParByteWriter& out) const;
    bool LoadContent(zCParByteReader& in);
    // The symbol's own element i (or its bound native one): null when there is none.
    void* OwnAdr(int i) const;
    void* MemberAdr(int i) const;
    void FreeSpace();

    union {
        std::int32_t i;
        float f;
    } data{};
    std::intptr_t offset = 0;
    std::uint32_t filenr = 0;
    std::uint32_t line = 0, line_anz = 0, pos_beg = 0, pos_anz = 0;

    // owned element storage
    void* m_store = nullptr;
    int m_storeCount = 0;
    std::uint8_t m_storeKind = kStoreNone;

    union {
        zTParFunc func;
        void* adr;
    } m_native{};
    std::intptr_t m_overlayShift = 0;
};

class zCPar_SymbolTable {
public:
    explicit zCPar_SymbolTable(int n = 0);
    ~zCPar_SymbolTable();
    zCPar_SymbolTable(const zCPar_SymbolTable&) = delete;
    zCPar_SymbolTable& operator=(const zCPar_SymbolTable&) = delete;

    // Takes ownership. 0 (and nothing changes, the caller keeps the symbol) when the name
    // exists; else appends, indexes by name, gives storage, links and returns 1.
    int Insert(zCPar_Symbol* sym);
    // The same without the existence test.
    int InsertEnd(zCPar_Symbol* sym);

    // Exact names; upper-casing is the caller's business. -1 / null when absent.
    int GetIndex(const zSTRING& name) const;
    int GetIndex(const zCPar_Symbol* sym) const { return sym ? GetIndex(sym->name) : -1; }
    zCPar_Symbol* GetSymbol(const zSTRING& name) const;
    zCPar_Symbol* GetSymbol(int i) const {
        return (i >= 0 && i < symbols.numInArray) ? symbols.array[i] : nullptr;
    }
    bool IsIn(const zSTRING& name) const { return GetIndex(name) >= 0; }
    bool IsIn(const zCPar_Symbol* sym) const { return GetIndex(sym) >= 0; }
    int GetNumInList() const { return symbols.numInArray; }
    zCPar_Symbol* GetFirstSymbol() const { return firstSymbol; }
    zCPar_Symbol* GetLastSymbol() const { return lastSymbol; }
    // Room for n more entries in both arrays.
    void SetSize(int n);
    void ShrinkToFit();
    // Destroys all symbols and empties both arrays and the chain.
    void Clear();
    // Prints every symbol to standard output.
    void Show() const;

    // The symbol part of a compiled file: count, name index, records with parent indices.
    void Save(zCParByteWriter& out) const;
    // Reads a symbol part into a new table; false (this table untouched) when it is
    // truncated or malformed.
    bool Load(zCParByteReader& in);
    // True when every class's members follow it in declaration order at the offsets and with
    // the sizes of their types and counts, every function's parameters follow it, and every
    // prototype and instance names a class; logs the first breach.
    bool LayoutHolds() const;
    // Moves the other table's contents here (this one's symbols are destroyed first).
    void TakeOver(zCPar_SymbolTable& other);

    // Name order of two symbol indices of cur_table.
    static int Compare(const int* a, const int* b);
    static const zCPar_SymbolTable* cur_table;
    // Counts the clearings of any table that destroyed symbols.
    static unsigned s_epoch;

    // The symbols in index order and the name index (symbol indices sorted by name).
    zCArray<zCPar_Symbol*> symbols;
    zCArraySort<int> sortIndex;

private:
    void PreAlloc(int n);
    // Binary search between two positions of the name index: symbol index or -1.
    int Search(const zSTRING& name, int first, int last) const;
    // First name-index position whose name is not below name.
    int LowerBound(const zSTRING& name) const;
    bool OwnsFromPool(const zCPar_Symbol* sym) const;

    zCPar_Symbol* pool = nullptr;
    int poolSize = 0;
    int poolNext = -1;
    zCPar_Symbol* lastSymbol = nullptr;
    zCPar_Symbol* firstSymbol = nullptr;
};

class zCPar_StringTable {
public:
    explicit zCPar_StringTable(int n = 0);
    ~zCPar_StringTable();
    zCPar_StringTable(const zCPar_StringTable&) = delete;
    zCPar_StringTable& operator=(const zCPar_StringTable&) = delete;

    // Appends an owned copy and returns it.
    zSTRING* Insert(const zSTRING& s);
    zSTRING* GetString(int i) const { return (i >= 0 && i < array.numInArray) ? array.array[i] : nullptr; }
    int GetLastEntry() const { return array.numInArray - 1; }
    void Clear();
    void ShrinkToFit() { array.AllocAbs(array.numInArray); }
    void Show() const;
    // Each string and a line feed; false when the file cannot be written.
    bool Save(const zSTRING& filename) const;
    // Appends one string per line that ends in a line break; false when unreadable.
    bool Load(const zSTRING& filename);

private:
    zCArray<zSTRING*> array;
};
