#pragma once
// The code memory of a parser (byte code, read and written at two cursors) and its data
// stack of 1024 entries (operands, addresses, instance indices and their tags). Main thread.

#include "engine/base/zstring.h"
#include "engine/script/zParser_Bytes.h"
#include "engine/script/zParser_Const.h"

#include <cstdint>
#include <cstring>

class zCPar_Stack {
public:
    explicit zCPar_Stack(int size);
    ~zCPar_Stack();
    zCPar_Stack(const zCPar_Stack&) = delete;
    zCPar_Stack& operator=(const zCPar_Stack&) = delete;

    // Appended at the write position (little-endian), growing the block as needed.
    void PushByte(unsigned char v);
    void PushWord(unsigned short v);
    void PushInt(int v);
    // A length byte (length + 1), the characters and a zero byte; texts longer than 254
    // characters are cut so that the length byte stays true.
    void PushString(const zSTRING& s);

    // Read at the read position and advance; past the write position they give 0 (or an
    // empty string) and leave the read position at the end.
    unsigned char PopByte();
    unsigned short PopWord();
    int PopInt();
    void PopString(zSTRING& s);

    // Overwrites the int at code position pos (jump and call targets); ignored outside the code.
    void Set(int pos, int value);

    int GetPopPos() const { return static_cast<int>(readPos - base); }
    // Positions outside the code are clamped to its end.
    void SetPopPos(int pos) {
        if (pos < 0 || pos > GetDynSize()) pos = GetDynSize();
        readPos = base + pos;
    }
    int GetDynSize() const { return static_cast<int>(writePos - base); }
    int GetStatSize() const { return capacity; }
    bool ReachedEnd() const { return readPos >= writePos; }
    void Clear() {
        writePos = readPos = base;
        MarkEnd();
    }
    // The bytes behind the code (an undefined opcode), enough for any operand.
    static constexpr unsigned char kEndMark = 0xFF;
    static constexpr int kEndPad = 8;
    const unsigned char* GetCode() const { return base; }
    // Counts changes of the code bytes (every push, Set, Clear and load).
    unsigned GetVersion() const { return version; }

    // Code size (int32) and bytes.
    void Save(zCParByteWriter& out) const;
    // Replaces the code by exactly the stored bytes; false (code unchanged) when truncated.
    bool Load(zCParByteReader& in);
    // Replaces the code by a copy of size bytes.
    void Assign(const unsigned char* code, int size);

private:
    void MakeRoom(int n);
    void MarkEnd();

    unsigned char* base = nullptr;
    unsigned char* readPos = nullptr;
    unsigned char* writePos = nullptr;
    int capacity = 0;
    unsigned version = 0;
};

// One data-stack entry, wide enough for an address: an int (its 32 bits, zero-extended) or an
// address marked in its top bits with what it points at. Only an entry the machine marked
// as an address is ever used as one; user-space addresses never reach those bits.
enum zTPar_SlotKind { zPAR_SLOT_INT = 0, zPAR_SLOT_CELL = 1, zPAR_SLOT_STRING = 2 };

struct zTPar_Slot {
    static constexpr std::uint64_t kCell = 1ull << 63;
    static constexpr std::uint64_t kString = 1ull << 62;
    static constexpr std::uint64_t kMarks = kCell | kString;

    static zTPar_Slot FromInt(int v) { return {static_cast<std::uint32_t>(v)}; }
    static zTPar_Slot FromAdr(const void* p, int kind) {
        return {reinterpret_cast<std::uintptr_t>(p) | (kind == zPAR_SLOT_STRING ? kString : kCell)};
    }
    int IntValue() const { return static_cast<int>(static_cast<std::uint32_t>(bits)); }
    int Kind() const {
        return (bits & kCell) ? zPAR_SLOT_CELL : (bits & kString) ? zPAR_SLOT_STRING : zPAR_SLOT_INT;
    }
    // The address when the entry holds one of that kind, else null.
    void* Adr(int kind) const {
        std::uint64_t mark = kind == zPAR_SLOT_STRING ? kString : kCell;
        return (bits & kMarks) == mark ? reinterpret_cast<void*>(bits & ~kMarks) : nullptr;
    }

    std::uint64_t bits;
};
static_assert(sizeof(void*) == 8 && sizeof(zTPar_Slot) == 8);

class zCPar_DataStack {
public:
    static constexpr int kSize = 1024;

    zCPar_DataStack() { Clear(); }

    // A full stack reports the fatal overflow and stores nothing (false).
    bool Push(int v) { return PushSlot(zTPar_Slot::FromInt(v)); }
    bool PushSlot(zTPar_Slot s);
    // 0 from an empty stack (or at the floor of the running call).
    int Pop() { return PopSlot().IntValue(); }
    zTPar_Slot PopSlot() {
        if (depth <= floor) return zTPar_Slot{0};
        return slots[--depth];
    }
    // The int an expression left, as the machine takes it: a value entry's value, the int at
    // an address entry, else 0 (another tag takes only itself).
    int PopValue() {
        // the common entry first: a value with its tag, both above the floor
        if (__builtin_expect(depth - 2 >= floor && slots[depth - 1].bits == zPAR_TAG_VALUE, 1)) {
            depth -= 2;
            return slots[depth].IntValue();
        }
        if (depth <= floor) return 0;
        const std::uint64_t tag = slots[--depth].bits;
        if (tag == zPAR_TAG_VALUE) return depth > floor ? slots[--depth].IntValue() : 0;
        if (tag == zPAR_TAG_ADDRESS) {
            if (depth <= floor) return 0;
            const void* p = slots[--depth].Adr(zPAR_SLOT_CELL);
            if (!p) return 0;
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        return 0;
    }
    // A string source as the machine takes it: any tag, then the address of a string (null
    // when the entry holds none).
    zSTRING* PopStringAdr() {
        if (__builtin_expect(depth - 2 >= floor, 1)) {
            depth -= 2;
            return static_cast<zSTRING*>(slots[depth].Adr(zPAR_SLOT_STRING));
        }
        if (depth <= floor) return nullptr;
        --depth;
        if (depth <= floor) return nullptr;
        return static_cast<zSTRING*>(slots[--depth].Adr(zPAR_SLOT_STRING));
    }
    // An int and its value tag; a stack without room for both reports the overflow (false).
    bool PushValue(int v) {
        if (depth > kSize - 2) return Push(v) && Push(zPAR_TAG_VALUE);
        slots[depth] = zTPar_Slot::FromInt(v);
        slots[depth + 1] = zTPar_Slot{zPAR_TAG_VALUE};
        depth += 2;
        return true;
    }
    bool IsEmpty() const { return depth <= floor; }
    void Clear() { depth = floor = 0; }
    int GetDepth() const { return depth; }

    // Reports "C: zCPar_DataStack :: Push(): stack overflow!!!" as a fatal error.
    static void ReportOverflow();

    zTPar_Slot slots[kSize];
    int depth;
    // Entries below it belong to an enclosing script expression; pops stop there.
    int floor;
};
