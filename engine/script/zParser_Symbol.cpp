/*
 * Holds the symbols of a script with their values and source positions, and finds them by name
 * through a sorted index. A value lies in the symbol itself, in an array it owns, in a bound
 * native variable or, for a class member, at an offset inside the object instance_adr points to.
 * Inserting a symbol gives it storage, and for members that step also lays out the class, so a
 * class goes in first and its members follow in declaration order. Loading a table builds a
 * separate one, checks its order and layout, and takes it over at the end.
 */
#include "engine/script/zParser_Symbol.h"

#include "engine/base/zError.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// These three describe the instance that member accesses currently refer to, shared by all
// symbols: its symbol, the address of its object and the class that object is laid out for.
zCPar_Symbol* zCPar_Symbol::instance_sym = nullptr;
char* zCPar_Symbol::instance_adr = nullptr;
zCPar_Symbol* zCPar_Symbol::instance_cls = nullptr;
// Compare is a plain function without a table argument, so it reads the names through this
// pointer; GetIndex, InsertEnd and Load set it.
const zCPar_SymbolTable* zCPar_SymbolTable::cur_table = nullptr;
// Goes up whenever a table that holds symbols is cleared, which is when pointers to those symbols
// become stale.
unsigned zCPar_SymbolTable::s_epoch = 0;

namespace {

// Stand-by targets for accesses that have no storage; zeroed before each hand-out.
alignas(8) std::int32_t s_standbyCell[2];
constinit zSTRING s_standbyString;

// Callers share these targets: a value written there is lost at the next hand-out for the same
// kind, and two addresses obtained this way may be the same.
void* StandbyFor(int type) {
    if (type == zPAR_TYPE_STRING) {
        s_standbyString.Clear();
        return &s_standbyString;
    }
    s_standbyCell[0] = s_standbyCell[1] = 0;
    return s_standbyCell;
}

// Bytes per element, or 0 for types without element storage; the address methods take 0 as "no
// address".
int ElementSize(int type) {
    switch (type) {
    case zPAR_TYPE_FLOAT:
    case zPAR_TYPE_INT:
    case zPAR_TYPE_FUNC:
        return 4;
    case zPAR_TYPE_STRING:
        return static_cast<int>(sizeof(zSTRING));
    default:
        return 0;
    }
}

// Reports a failed check and returns; execution goes on, so callers still have to bring the value
// into range.
bool Assert(bool ok, const char* text) {
    if (!ok) zerr.Fault(zSTRING("U: SYM: Assertion failed: ") + text);
    return ok;
}

} // namespace

// ---- zCPar_Symbol -------------------------------------------------------------------------

zCPar_Symbol::zCPar_Symbol() = default;

// Sets the description alone. Storage follows with AllocSpace, which InsertEnd calls.
zCPar_Symbol::zCPar_Symbol(const zSTRING& n, int type, int ele, int flags) : name(n) {
    SetType(type);
    SetEle(ele);
    SetFlag(flags);
}

// Drops the shared instance state that refers to this symbol, so that no later member access
// follows a dangling pointer.
zCPar_Symbol::~zCPar_Symbol() {
    FreeSpace();
    if (instance_sym == this) {
        instance_sym = nullptr;
        instance_adr = nullptr;
    }
    if (instance_cls == this) instance_cls = nullptr;
}

// m_store is an untyped pointer, so m_storeKind decides which array type is deleted; strings need
// their destructors run. Calling it again does nothing, as the kind is then kStoreNone.
void zCPar_Symbol::FreeSpace() {
    if (m_storeKind == kStoreCells)
        delete[] static_cast<std::int32_t*>(m_store);
    else if (m_storeKind == kStoreStrings)
        delete[] static_cast<zSTRING*>(m_store);
    m_store = nullptr;
    m_storeCount = 0;
    m_storeKind = kStoreNone;
}

// Works once per symbol: kSpaceBit makes later calls return at once. This matters for members,
// since a second run would enlarge the class again.
void zCPar_Symbol::AllocSpace() {
    if (IsSpaceAllocated()) return;
    int type = GetType();
    int ele = GetEle();
    if (HasFlag(zPAR_FLAG_CLASSVAR)) {
        if (ele == 0) zerr.Fault("U: SYM: Allocspace with no elements !");
        int size = ele * ElementSize(type);
        // The class's offset doubles as its running size. An int member placed first gets offset 0
        // and raises it to 4; an int array of 3 then gets offset 4 and raises it to 16. The parent
        // must therefore be set before this call.
        if (parent && parent->GetType() == zPAR_TYPE_CLASS) {
            offset = parent->offset;
            parent->offset += size;
        }
        bitfield |= kSpaceBit;
        return;
    }
    switch (type) {
    case zPAR_TYPE_FLOAT:
    case zPAR_TYPE_INT:
        // A single number lives in data.i; arrays of two or more get zeroed cells on the heap.
        if (ele > 1) {
            FreeSpace();
            m_store = new std::int32_t[static_cast<std::size_t>(ele)]();
            m_storeCount = ele;
            m_storeKind = kStoreCells;
        } else {
            data.i = 0;
        }
        break;
    case zPAR_TYPE_STRING:
        // Unlike numbers, even a single string goes into the heap array.
        if (ele >= 1) {
            FreeSpace();
            m_store = new zSTRING[static_cast<std::size_t>(ele)];
            m_storeCount = ele;
            m_storeKind = kStoreStrings;
        }
        break;
    case zPAR_TYPE_CLASS:
        // Starts the running size that the members add to.
        offset = 0;
        break;
    case zPAR_TYPE_FUNC:
    case zPAR_TYPE_PROTOTYPE:
    case zPAR_TYPE_INSTANCE:
        data.i = 0;
        break;
    default:
        break;
    }
    bitfield |= kSpaceBit;
}

// Address of element i in the symbol's own or bound storage, or null when there is none. Class
// members are not handled here; they go through MemberAdr.
void* zCPar_Symbol::OwnAdr(int i) const {
    int type = GetType();
    // A binding takes precedence over the symbol's own storage, so reads and writes reach the
    // native variable directly.
    if (IsBoundNativeVar()) {
        if (i < 0 || i >= GetEle()) return nullptr;
        int size = ElementSize(type);
        if (size == 0) return nullptr;
        return static_cast<char*>(m_native.adr) + static_cast<std::ptrdiff_t>(i) * size;
    }
    switch (type) {
    case zPAR_TYPE_FLOAT:
    case zPAR_TYPE_INT:
        if (GetEle() > 1) {
            if (m_storeKind != kStoreCells || i < 0 || i >= m_storeCount) return nullptr;
            return static_cast<std::int32_t*>(m_store) + i;
        }
        // The index is ignored for a single number, and the cast is needed because this method is
        // const while its callers may write.
        return const_cast<std::int32_t*>(&data.i);
    case zPAR_TYPE_STRING:
        if (m_storeKind != kStoreStrings || i < 0 || i >= m_storeCount) return nullptr;
        return static_cast<zSTRING*>(m_store) + i;
    case zPAR_TYPE_FUNC:
    case zPAR_TYPE_PROTOTYPE:
    case zPAR_TYPE_INSTANCE:
        return const_cast<std::int32_t*>(&data.i);
    default:
        return nullptr;
    }
}

// Address of a member inside the current instance's object, or null when no object is set, the
// object belongs to another class or the index is out of range.
void* zCPar_Symbol::MemberAdr(int i) const {
    if (!instance_adr) {
        // The message is put together at filter level 2 and above, which spares the string work on
        // a path scripts may take often.
        if (zerr.filter_level >= 2) {
            zSTRING text = "U:PAR: Adressing an empty Instance : ";
            if (instance_sym) text += instance_sym->name + ": ";
            zerr.Report(zERR_TYPE_INFO, 0, text + name, 2);
        }
        return nullptr;
    }
    // The bound object is laid out for the current instance's class only.
    if (parent != instance_cls) {
        zerr.Warning("U:PAR: Member " + name + " addressed on an instance of another class : " +
                     (instance_sym ? instance_sym->name : zSTRING()));
        return nullptr;
    }
    int size = ElementSize(GetType());
    if (size == 0 || i < 0 || i >= GetEle()) return nullptr;
    return instance_adr + offset + static_cast<std::ptrdiff_t>(i) * size;
}

// Hands out a usable address in any case: where no storage exists the caller gets a cleared
// stand-by target, so it needs no null check but cannot tell that its write is lost. For types
// other than string the target has eight bytes.
void* zCPar_Symbol::GetDataAdr(int i) {
    void* p = HasFlag(zPAR_FLAG_CLASSVAR) ? MemberAdr(i) : OwnAdr(i);
    return p ? p : StandbyFor(GetType());
}

// Does nothing for members and strings. The four bytes are copied without conversion, so on a
// float symbol v is taken as a bit pattern.
void zCPar_Symbol::SetValue(int v, int i) {
    if (HasFlag(zPAR_FLAG_CLASSVAR) || GetType() == zPAR_TYPE_STRING) return;
    // The index is disregarded unless the symbol is an array.
    if (GetEle() <= 1) i = 0;
    if (void* p = OwnAdr(i)) std::memcpy(p, &v, 4);
}

void zCPar_Symbol::SetValue(float v, int i) {
    std::int32_t bits;
    std::memcpy(&bits, &v, 4);
    SetValue(static_cast<int>(bits), i);
}

void zCPar_Symbol::SetValue(const zSTRING& v, int i) {
    if (HasFlag(zPAR_FLAG_CLASSVAR) || GetType() != zPAR_TYPE_STRING) return;
    if (GetEle() <= 1) i = 0;
    if (void* p = OwnAdr(i)) *static_cast<zSTRING*>(p) = v;
}

// Like the other two getters, leaves v untouched when there is nothing to read, so callers should
// set a default first.
void zCPar_Symbol::GetValue(int& v, int i) const {
    if (HasFlag(zPAR_FLAG_CLASSVAR) || GetType() == zPAR_TYPE_STRING) return;
    if (GetEle() <= 1) i = 0;
    if (const void* p = OwnAdr(i)) std::memcpy(&v, p, 4);
}

void zCPar_Symbol::GetValue(float& v, int i) const {
    if (HasFlag(zPAR_FLAG_CLASSVAR) || GetType() == zPAR_TYPE_STRING) return;
    if (GetEle() <= 1) i = 0;
    if (const void* p = OwnAdr(i)) std::memcpy(&v, p, 4);
}

void zCPar_Symbol::GetValue(zSTRING& v, int i) const {
    if (HasFlag(zPAR_FLAG_CLASSVAR) || GetType() != zPAR_TYPE_STRING) return;
    if (GetEle() <= 1) i = 0;
    if (const void* p = OwnAdr(i)) v = *static_cast<const zSTRING*>(p);
}

// A number out of range is reported and then cut to 19 bits: 524288 is stored as 0.
void zCPar_Symbol::SetFileNr(int nr) {
    Assert(nr >= 0 && nr < (1 << 19), "nr < (1<<19)");
    filenr = static_cast<std::uint32_t>(nr) & 0x7FFFF;
}

// Each value is checked on its own and then cut to its width, 19 bits for the line fields and 24
// for the positions, so a bad value is stored in reduced form and not rejected.
void zCPar_Symbol::SetLineData(int l1, int l2, int lpos1, int lpos2) {
    Assert(0 <= l1 && l1 < (1 << 19), "0<= l1 && l1 < (1 << 19)");
    Assert(0 <= l2 && l2 < (1 << 19), "0<= l2 && l2 < (1 << 19)");
    Assert(0 <= lpos1 && lpos1 < (1 << 24), "0<= lpos1 && lpos1 < (1 << 24)");
    Assert(0 <= lpos2 && lpos2 < (1 << 24), "0<= lpos2 && lpos2 < (1 << 24)");
    line = static_cast<std::uint32_t>(l1) & 0x7FFFF;
    line_anz = static_cast<std::uint32_t>(l2) & 0x7FFFF;
    pos_beg = static_cast<std::uint32_t>(lpos1) & 0xFFFFFF;
    pos_anz = static_cast<std::uint32_t>(lpos2) & 0xFFFFFF;
}

void zCPar_Symbol::GetLineData(int& l1, int& l2, int& lpos1, int& lpos2) const {
    l1 = static_cast<int>(line);
    l2 = static_cast<int>(line_anz);
    lpos1 = static_cast<int>(pos_beg);
    lpos2 = static_cast<int>(pos_anz);
}

void zCPar_Symbol::NotAnInstance(const zCPar_Symbol* sym) {
    zerr.Warning("U:PAR:Object is not an instance :" + sym->name);
}

// Leaves no current instance, whatever sym is. Null counts as an instance here and gives no
// warning; a symbol that is neither instance nor prototype does.
void zCPar_Symbol::ClearUseInstance(zCPar_Symbol* sym) {
    const int type = sym ? sym->GetType() : zPAR_TYPE_INSTANCE;
    instance_sym = nullptr;
    instance_adr = nullptr;
    instance_cls = nullptr;
    if (sym && type != zPAR_TYPE_INSTANCE && type != zPAR_TYPE_PROTOTYPE) NotAnInstance(sym);
}

// Sets class and address together, because MemberAdr compares the first before it trusts the
// second. instance_sym is left as it was.
void zCPar_Symbol::SetUseInstanceAdr(void* object, zCPar_Symbol* cls) {
    instance_cls = cls;
    instance_adr = GetOverlayAdr(object, cls);
}

// ---- stored forms ---------------------------------------------------------------------------

void zCPar_Symbol::SaveHead(zCParByteWriter& out) const {
    bool named = !name.IsEmpty();
    out.WriteInt(named ? 1 : 0);
    if (named) out.WriteLine(name);
    int type = GetType();
    // addresses are never stored
    bool adr = type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE;
    out.WriteInt(adr ? 0 : static_cast<std::int32_t>(offset));
    out.WriteUInt(bitfield & 0x7FFFFFu);
    out.WriteUInt(filenr & 0x7FFFFu);
    out.WriteUInt(line & 0x7FFFFu);
    out.WriteUInt(line_anz & 0x7FFFFu);
    out.WriteUInt(pos_beg & 0xFFFFFFu);
    out.WriteUInt(pos_anz & 0xFFFFFFu);
}

// Everything is read into locals first, so a truncated record or an unknown type returns false
// with the symbol unchanged.
bool zCPar_Symbol::LoadHead(zCParByteReader& in) {
    std::int32_t named = 0, off = 0;
    std::uint32_t word = 0, nr = 0, l1 = 0, l2 = 0, p1 = 0, p2 = 0;
    if (!in.ReadInt(named) || (named != 0 && named != 1)) return false;
    zSTRING n;
    if (named && !in.ReadLine(n)) return false;
    if (!in.ReadInt(off) || !in.ReadUInt(word) || !in.ReadUInt(nr) || !in.ReadUInt(l1) || !in.ReadUInt(l2) ||
        !in.ReadUInt(p1) || !in.ReadUInt(p2))
        return false;
    // The type sits in bits 12 to 15 of the word; larger values than INSTANCE are refused before
    // anything takes them as a type.
    if (((word >> 12) & 0xF) > zPAR_TYPE_INSTANCE) return false;
    // The old array has to go before bitfield and the element count it describes are replaced.
    FreeSpace();
    name = n;
    // SaveHead writes 23 bits but 22 are taken back, so bit 22 is clear after loading.
    bitfield = word & 0x3FFFFFu;
    int type = GetType();
    offset = (type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE) ? 0 : off;
    filenr = nr & 0x7FFFFu;
    line = l1 & 0x7FFFFu;
    line_anz = l2 & 0x7FFFFu;
    pos_beg = p1 & 0xFFFFFFu;
    pos_anz = p2 & 0xFFFFFFu;
    // Links and native bindings are not part of the record. The table sets next and parent again;
    // a binding has to be made anew.
    next = nullptr;
    parent = nullptr;
    data.i = 0;
    m_native.adr = nullptr;
    return true;
}

// Writes exactly as many values as the element count says, with zeros or empty strings where
// storage is missing, because LoadContent derives the number to read from the same count. A number
// symbol with no elements writes nothing.
void zCPar_Symbol::SaveContent(zCParByteWriter& out) const {
    int ele = GetEle();
    switch (GetType()) {
    case zPAR_TYPE_FLOAT:
    case zPAR_TYPE_INT:
        if (ele == 1) {
            out.WriteInt(data.i);
        } else if (ele > 1) {
            const auto* cells =
                m_storeKind == kStoreCells ? static_cast<const std::int32_t*>(m_store) : nullptr;
            for (int k = 0; k < ele; ++k)
                out.WriteInt(cells && k < m_storeCount ? cells[k] : 0);
        }
        break;
    case zPAR_TYPE_STRING: {
        const auto* strs = m_storeKind == kStoreStrings ? static_cast<const zSTRING*>(m_store) : nullptr;
        for (int k = 0; k < ele; ++k)
            out.WriteLine(strs && k < m_storeCount ? strs[k] : zSTR_EMPTY);
        break;
    }
    case zPAR_TYPE_CLASS:
    case zPAR_TYPE_FUNC:
    case zPAR_TYPE_PROTOTYPE:
    case zPAR_TYPE_INSTANCE:
        out.WriteInt(data.i);
        break;
    default:
        break;
    }
}

// Expects the head to be loaded and storage allocated, as type, count and target come from there.
// May have filled part of an array when it returns false.
bool zCPar_Symbol::LoadContent(zCParByteReader& in) {
    int ele = GetEle();
    switch (GetType()) {
    case zPAR_TYPE_FLOAT:
    case zPAR_TYPE_INT:
        if (ele == 1) return in.ReadInt(data.i);
        if (ele > 1) {
            auto* cells = static_cast<std::int32_t*>(m_store);
            for (int k = 0; k < ele; ++k) {
                std::int32_t v = 0;
                if (!in.ReadInt(v)) return false;
                // A value without a cell is still consumed, so the reader stays in step with the
                // next record.
                if (cells && k < m_storeCount) cells[k] = v;
            }
        }
        return true;
    case zPAR_TYPE_STRING: {
        auto* strs = m_storeKind == kStoreStrings ? static_cast<zSTRING*>(m_store) : nullptr;
        for (int k = 0; k < ele; ++k) {
            zSTRING s;
            if (!in.ReadLine(s)) return false;
            if (strs && k < m_storeCount) strs[k] = s;
        }
        return true;
    }
    case zPAR_TYPE_CLASS:
    case zPAR_TYPE_FUNC:
    case zPAR_TYPE_PROTOTYPE:
    case zPAR_TYPE_INSTANCE:
        return in.ReadInt(data.i);
    default:
        return true;
    }
}

// Members carry no content of their own; their values live in the instances.
void zCPar_Symbol::SaveFull(zCParByteWriter& out) const {
    SaveHead(out);
    if (!HasFlag(zPAR_FLAG_CLASSVAR)) SaveContent(out);
}

bool zCPar_Symbol::LoadFull(zCParByteReader& in) {
    if (!LoadHead(in)) return false;
    // a class keeps the size it was stored with; it counts as given its storage
    if (GetType() == zPAR_TYPE_CLASS)
        bitfield |= kSpaceBit;
    else
        AllocSpace();
    if (HasFlag(zPAR_FLAG_CLASSVAR)) return true;
    return LoadContent(in);
}

// Shorter form than SaveFull: content is written for constants of the types from FLOAT to CLASS,
// and other symbols consist of the head alone.
void zCPar_Symbol::Save(zCParByteWriter& out) const {
    SaveHead(out);
    int type = GetType();
    if (HasFlag(zPAR_FLAG_CONST) && type >= zPAR_TYPE_FLOAT && type <= zPAR_TYPE_CLASS) SaveContent(out);
}

// Must apply the same condition as Save. Symbols without content get no storage here; InsertEnd
// requests it when they enter a table.
bool zCPar_Symbol::Load(zCParByteReader& in) {
    if (!LoadHead(in)) return false;
    int type = GetType();
    if (HasFlag(zPAR_FLAG_CONST) && type >= zPAR_TYPE_FLOAT && type <= zPAR_TYPE_CLASS) {
        AllocSpace();
        return LoadContent(in);
    }
    return true;
}

// ---- zCPar_SymbolTable ----------------------------------------------------------------------

zCPar_SymbolTable::zCPar_SymbolTable(int n) {
    sortIndex.SetCompare(&zCPar_SymbolTable::Compare);
    if (n > 0) SetSize(n);
}

zCPar_SymbolTable::~zCPar_SymbolTable() {
    Clear();
}

int zCPar_SymbolTable::Compare(const int* a, const int* b) {
    const zSTRING& na = cur_table->symbols[*a]->name;
    const zSTRING& nb = cur_table->symbols[*b]->name;
    int c = na.View().compare(nb.View());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// First position in the sorted index whose name is not smaller than n. Among A, C, E the name D
// gives 2, a name above E gives 3, the place where it would be appended. A name already present
// gives its first position.
int zCPar_SymbolTable::LowerBound(const zSTRING& n) const {
    int lo = 0, hi = sortIndex.numInArray;
    std::string_view key = n.View();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (symbols.array[sortIndex.array[mid]]->name.View() < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Binary search over positions first to last, both included. The result is the symbol's index in
// symbols, not its place in the sorted order, or -1. An empty range, such as 0 to -1 for an empty
// table, gives -1 directly.
int zCPar_SymbolTable::Search(const zSTRING& n, int first, int last) const {
    std::string_view key = n.View();
    int lo = first, hi = last;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int idx = sortIndex.array[mid];
        int c = key.compare(symbols.array[idx]->name.View());
        if (c == 0) return idx;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

int zCPar_SymbolTable::GetIndex(const zSTRING& n) const {
    // A lookup also makes this the table Compare works on, even though the method is const.
    cur_table = this;
    return Search(n, 0, sortIndex.numInArray - 1);
}

zCPar_Symbol* zCPar_SymbolTable::GetSymbol(const zSTRING& n) const {
    return GetSymbol(GetIndex(n));
}

// Refuses null and names already present with 0; the symbol then still belongs to the caller.
int zCPar_SymbolTable::Insert(zCPar_Symbol* sym) {
    if (!sym || GetIndex(sym->name) >= 0) return 0;
    return InsertEnd(sym);
}

// Appends without looking for duplicates. From here on the table owns the symbol, and Clear
// deletes it unless it lies in the pool.
int zCPar_SymbolTable::InsertEnd(zCPar_Symbol* sym) {
    if (!sym) return 0;
    cur_table = this;
    // The symbol keeps index k for good, since new ones go to the end; what shifts on insertion
    // are entries of sortIndex.
    int k = symbols.numInArray;
    int pos = LowerBound(sym->name);
    symbols.InsertEnd(sym);
    sortIndex.InsertAtPos(k, pos);
    // For a member this fixes its offset, so the order of insertion is the order in the object.
    sym->AllocSpace();
    sym->next = nullptr;
    if (lastSymbol)
        lastSymbol->next = sym;
    else
        firstSymbol = sym;
    lastSymbol = sym;
    return 1;
}

void zCPar_SymbolTable::SetSize(int n) {
    if (n <= 0) return;
    symbols.AllocDelta(n);
    sortIndex.AllocDelta(n);
}

void zCPar_SymbolTable::ShrinkToFit() {
    symbols.AllocAbs(symbols.numInArray);
    sortIndex.AllocAbs(sortIndex.numInArray);
}

// Compares the addresses as integers, because ordering pointers into unrelated blocks has no
// defined result.
bool zCPar_SymbolTable::OwnsFromPool(const zCPar_Symbol* sym) const {
    if (!pool) return false;
    auto p = reinterpret_cast<std::uintptr_t>(sym);
    auto b = reinterpret_cast<std::uintptr_t>(pool);
    return p >= b && p < b + sizeof(zCPar_Symbol) * static_cast<std::size_t>(poolSize);
}

// Symbols allocated singly are deleted one by one and pool symbols with their array. The loop must
// run while pool is still set, or pool symbols would be deleted singly.
void zCPar_SymbolTable::Clear() {
    if (symbols.numInArray > 0) ++s_epoch;
    for (int i = 0; i < symbols.numInArray; ++i)
        if (!OwnsFromPool(symbols.array[i])) delete symbols.array[i];
    delete[] pool;
    pool = nullptr;
    poolSize = 0;
    poolNext = -1;
    symbols.EmptyList();
    sortIndex.EmptyList();
    firstSymbol = lastSymbol = nullptr;
}

// Replaces the pool and frees the old one, so no symbol of the old pool may still be listed in the
// table. With n = 3, poolNext starts at 2, the last entry.
void zCPar_SymbolTable::PreAlloc(int n) {
    delete[] pool;
    pool = n > 0 ? new zCPar_Symbol[static_cast<std::size_t>(n)] : nullptr;
    poolSize = n > 0 ? n : 0;
    poolNext = n - 1;
}

// Moves the contents without moving the symbols: the pool block stays where it is, so parent and
// next pointers within it remain valid.
void zCPar_SymbolTable::TakeOver(zCPar_SymbolTable& other) {
    if (&other == this) return;
    Clear();
    symbols = std::move(other.symbols);
    sortIndex = std::move(other.sortIndex);
    sortIndex.SetCompare(&zCPar_SymbolTable::Compare);
    pool = other.pool;
    poolSize = other.poolSize;
    poolNext = other.poolNext;
    firstSymbol = other.firstSymbol;
    lastSymbol = other.lastSymbol;
    // Ownership has passed on; without this the destructor of other would free the pool a second
    // time.
    other.pool = nullptr;
    other.poolSize = 0;
    other.poolNext = -1;
    other.firstSymbol = other.lastSymbol = nullptr;
}

// Layout: the count, the sorted index, then for each symbol its full record and the index of its
// parent, or -1 for none.
void zCPar_SymbolTable::Save(zCParByteWriter& out) const {
    int n = symbols.numInArray;
    out.WriteInt(n);
    for (int k = 0; k < sortIndex.numInArray; ++k)
        out.WriteInt(sortIndex.array[k]);
    for (int i = 0; i < n; ++i) {
        const zCPar_Symbol* sym = symbols.array[i];
        sym->SaveFull(out);
        out.WriteInt(sym->parent ? GetIndex(sym->parent->name) : -1);
    }
}

// Returns false with this table unchanged on any bad input, since all work happens in fresh, whose
// destructor cleans up.
bool zCPar_SymbolTable::Load(zCParByteReader& in) {
    // smallest record: named flag, the 28-byte block and a parent index
    constexpr std::size_t kMinRecord = 4 + 28 + 4;
    std::int32_t n = 0;
    // Each symbol takes at least 36 bytes of record and 4 of sorted index, so 400 remaining bytes
    // allow at most 10. This bounds the allocations below.
    if (!in.ReadInt(n) || n < 0 || static_cast<std::size_t>(n) > in.Remaining() / (kMinRecord + 4))
        return false;

    zCPar_SymbolTable fresh;
    fresh.sortIndex.AllocAbs(n);
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (int k = 0; k < n; ++k) {
        std::int32_t idx = 0;
        // Each index from 0 to n - 1 has to appear exactly once; a repeated one would leave
        // another symbol impossible to find.
        if (!in.ReadInt(idx) || idx < 0 || idx >= n || seen[static_cast<std::size_t>(idx)]) return false;
        seen[static_cast<std::size_t>(idx)] = true;
        fresh.sortIndex.InsertEnd(idx);
    }
    fresh.PreAlloc(n);
    fresh.symbols.AllocAbs(n);
    for (int i = 0; i < n; ++i) {
        zCPar_Symbol* sym = &fresh.pool[i];
        std::int32_t parentIdx = -1;
        if (!sym->LoadFull(in) || !in.ReadInt(parentIdx)) return false;
        // Set after LoadFull, which clears parent. A parent has to stand before its child; any
        // other index leaves parent null.
        if (parentIdx >= 0 && parentIdx < i) sym->parent = &fresh.pool[parentIdx];
        fresh.symbols.InsertEnd(sym);
        if (i > 0) fresh.pool[i - 1].next = sym;
    }
    // All pool entries are in use now, so none is left to hand out.
    fresh.poolNext = -1;
    if (n > 0) {
        fresh.firstSymbol = &fresh.pool[0];
        fresh.lastSymbol = &fresh.pool[n - 1];
    }

    // lookups rely on the stored order
    for (int k = 1; k < n; ++k) {
        const zSTRING& a = fresh.symbols.array[fresh.sortIndex.array[k - 1]]->name;
        const zSTRING& b = fresh.symbols.array[fresh.sortIndex.array[k]]->name;
        if (b.View() < a.View()) return false;
    }
    if (!fresh.LayoutHolds()) return false;
    TakeOver(fresh);
    cur_table = this;
    return true;
}

// Returns false with a warning at the first symbol that breaks a rule. A class is checked together
// with the members right behind it, which are marked as placed so that the loop accepts them when
// it reaches them.
bool zCPar_SymbolTable::LayoutHolds() const {
    const int n = symbols.numInArray;
    auto refuse = [](const zCPar_Symbol* sym, const char* why) {
        zerr.Warning("U:PAR: compiled file: " + sym->name + ": " + why);
        return false;
    };
    // members lie one after another behind the class offset, in declaration order, exactly as
    // AllocSpace lays them out when compiling: native objects and CheckClassSize rely on it
    std::vector<bool> placed(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        zCPar_Symbol* sym = symbols.array[i];
        const int type = sym->GetType();
        if (type == zPAR_TYPE_CLASS) {
            if (sym->offset < 0 || sym->data.i < 0 || (sym->data.i & 3))
                return refuse(sym, "class offset or size out of range");
            // A class at index 4 with 3 members needs indices 5 to 7, thus at least 8 symbols.
            if (i + sym->GetEle() >= n) return refuse(sym, "members missing");
            // data.i is where the first member starts. With 8 there and two int members, they must
            // stand at 8 and 12 and the class offset must be 8. The 64-bit sum keeps large counts
            // from wrapping round.
            std::int64_t pos = sym->data.i;
            for (int k = 1; k <= sym->GetEle(); ++k) {
                const zCPar_Symbol* m = symbols.array[i + k];
                if (!m->HasFlag(zPAR_FLAG_CLASSVAR) || m->parent != sym)
                    return refuse(sym, "members missing");
                if (m->offset != pos) return refuse(m, "member not where its class lays it");
                pos += static_cast<std::int64_t>(m->GetEle()) * ElementSize(m->GetType());
                placed[static_cast<std::size_t>(i + k)] = true;
            }
            if (pos - sym->data.i != sym->offset) return refuse(sym, "class size does not match its members");
        } else if (sym->HasFlag(zPAR_FLAG_CLASSVAR) && !placed[static_cast<std::size_t>(i)]) {
            return refuse(sym, "member outside its class");
        } else if (type == zPAR_TYPE_FUNC && !sym->HasFlag(zPAR_FLAG_CLASSVAR)) {
            // the parameters are the symbols right behind the function
            if (i + sym->GetEle() >= n) return refuse(sym, "parameters missing");
            for (int k = 1; k <= sym->GetEle(); ++k)
                if (symbols.array[i + k]->HasFlag(zPAR_FLAG_CLASSVAR))
                    return refuse(sym, "parameter is a member");
        } else if (type == zPAR_TYPE_PROTOTYPE && sym->parent && sym->parent->GetType() != zPAR_TYPE_CLASS) {
            return refuse(sym, "prototype of no class");
        } else if (type == zPAR_TYPE_INSTANCE && sym->parent && !sym->GetClass()) {
            return refuse(sym, "instance of no class");
        }
    }
    return true;
}

// Prints one line per symbol, with values for constants of number and string type: an int array of
// 2 at index 3 appears as "3. NAME[2] = { 1,2 };".
void zCPar_SymbolTable::Show() const {
    for (int i = 0; i < symbols.numInArray; ++i) {
        const zCPar_Symbol* sym = symbols.array[i];
        zSTRING text = sym->name;
        int ele = sym->GetEle();
        int type = sym->GetType();
        if (ele > 1) text += "[" + zSTRING(ele) + "]";
        if (sym->HasFlag(zPAR_FLAG_CONST) &&
            (type == zPAR_TYPE_FLOAT || type == zPAR_TYPE_INT || type == zPAR_TYPE_STRING)) {
            text += ele > 1 ? " = { " : " = ";
            int count = ele > 1 ? ele : 1;
            for (int k = 0; k < count; ++k) {
                if (k) text += ",";
                if (type == zPAR_TYPE_FLOAT) {
                    float f = 0;
                    sym->GetValue(f, k);
                    char buf[32];
                    // Nine significant digits are enough to give back the same float when read.
                    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
                    text += buf;
                } else if (type == zPAR_TYPE_INT) {
                    int v = 0;
                    sym->GetValue(v, k);
                    text += zSTRING(v);
                } else {
                    zSTRING s;
                    sym->GetValue(s, k);
                    text += "\"" + s + "\"";
                }
            }
            if (ele > 1) text += " }";
        }
        text += ";";
        std::printf("%d. %s\n", i, text.ToChar());
    }
}

// ---- zCPar_StringTable ----------------------------------------------------------------------

zCPar_StringTable::zCPar_StringTable(int n) {
    if (n > 0) array.AllocAbs(n);
}

zCPar_StringTable::~zCPar_StringTable() {
    Clear();
}

// The table owns the copy. Its address stays valid while the table grows, because the array holds
// pointers, and ends with Clear. Equal texts are stored again.
zSTRING* zCPar_StringTable::Insert(const zSTRING& s) {
    auto* copy = new zSTRING(s);
    array.InsertEnd(copy);
    return copy;
}

void zCPar_StringTable::Clear() {
    for (int i = 0; i < array.numInArray; ++i)
        delete array.array[i];
    array.EmptyList();
}

void zCPar_StringTable::Show() const {
    for (int i = 0; i < array.numInArray; ++i)
        std::printf("%s\n", array.array[i]->ToChar());
}

bool zCPar_StringTable::Save(const zSTRING& filename) const {
    zCParByteWriter out;
    for (int i = 0; i < array.numInArray; ++i) {
        out.WriteBytes(array.array[i]->ToChar(), static_cast<std::size_t>(array.array[i]->Length()));
        out.WriteByte('\n');
    }
    return zCParFileIO::WriteAll(filename, out.Bytes());
}

// Adds the lines of the file to what the table already holds. Returns false, with nothing added,
// when the file cannot be read.
bool zCPar_StringTable::Load(const zSTRING& filename) {
    std::vector<std::uint8_t> bytes;
    if (!zCParFileIO::ReadAll(filename, bytes)) return false;
    zCParByteReader in(bytes.data(), bytes.size());
    zSTRING s;
    while (in.ReadLine(s))
        Insert(s);
    return true;
}
