/*
 * Keeps byte code in one growing heap block, with a write cursor for appending and a read cursor
 * for fetching, and reports overflow of the data stack. Each push makes room first, stores its
 * bytes and then renews the end marks behind the write cursor. Pops compare the two cursors and
 * move the read cursor alone. Growth and loading replace the block, so a pointer from GetCode goes
 * stale there, while positions counted from the start survive growth.
 */
#include "engine/script/zParser_Stack.h"

#include "engine/base/zError.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The block always holds kEndPad bytes more than its capacity: behind the code's last byte
// stand end marks, an opcode the machine never executes, so the machine finds the end of the
// code without testing every position or operand.
zCPar_Stack::zCPar_Stack(int size) {
    capacity = size > 0 ? size : 1;
    base = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(capacity) + kEndPad, 1));
    if (!base) throw std::bad_alloc();
    readPos = writePos = base;
    MarkEnd();
}

zCPar_Stack::~zCPar_Stack() {
    std::free(base);
}

// Counts in 64 bits so that the sum cannot overflow. Capacity doubles until it suffices: with room
// for 100 bytes and 99 used, an int needs 103 and the block grows to 200.
void zCPar_Stack::MakeRoom(int n) {
    long long need = static_cast<long long>(writePos - base) + n;
    if (need <= capacity) return;
    // Assign with no bytes leaves capacity 0, which doubling alone could not raise.
    long long cap = capacity > 0 ? capacity : 64;
    while (cap < need)
        cap *= 2;
    // The cursors are carried over as offsets because realloc may move the block. If it fails, the
    // old block and cursors stay in force.
    int readOff = GetPopPos();
    int writeOff = GetDynSize();
    auto* block = static_cast<unsigned char*>(std::realloc(base, static_cast<std::size_t>(cap) + kEndPad));
    if (!block) throw std::bad_alloc();
    base = block;
    readPos = base + readOff;
    writePos = base + writeOff;
    capacity = static_cast<int>(cap);
}

void zCPar_Stack::MarkEnd() {
    ++version;
    // writePos may stand at base + capacity; the marks still fit because each allocation adds
    // kEndPad bytes.
    std::memset(writePos, kEndMark, kEndPad);
}

void zCPar_Stack::PushByte(unsigned char v) {
    MakeRoom(1);
    *writePos++ = v;
    MarkEnd();
}

void zCPar_Stack::PushWord(unsigned short v) {
    MakeRoom(2);
    *writePos++ = static_cast<unsigned char>(v);
    *writePos++ = static_cast<unsigned char>(v >> 8);
    MarkEnd();
}

void zCPar_Stack::PushInt(int v) {
    MakeRoom(4);
    auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        *writePos++ = static_cast<unsigned char>(u >> (8 * k));
    MarkEnd();
}

void zCPar_Stack::PushString(const zSTRING& s) {
    int len = s.Length();
    // "abc" is stored as 4, a, b, c, 0 and an empty text as 1, 0. With 254 characters the length
    // byte reaches its maximum of 255.
    if (len > 254) len = 254;
    MakeRoom(len + 2);
    *writePos++ = static_cast<unsigned char>(len + 1);
    std::memcpy(writePos, s.ToChar(), static_cast<std::size_t>(len));
    writePos += len;
    *writePos++ = 0;
    MarkEnd();
}

unsigned char zCPar_Stack::PopByte() {
    if (writePos - readPos < 1) {
        readPos = writePos;
        return 0;
    }
    return *readPos++;
}

unsigned short zCPar_Stack::PopWord() {
    if (writePos - readPos < 2) {
        readPos = writePos;
        return 0;
    }
    unsigned short v = static_cast<unsigned short>(readPos[0] | readPos[1] << 8);
    readPos += 2;
    return v;
}

int zCPar_Stack::PopInt() {
    if (writePos - readPos < 4) {
        readPos = writePos;
        return 0;
    }
    std::uint32_t u = static_cast<std::uint32_t>(readPos[0]) | static_cast<std::uint32_t>(readPos[1]) << 8 |
                      static_cast<std::uint32_t>(readPos[2]) << 16 |
                      static_cast<std::uint32_t>(readPos[3]) << 24;
    readPos += 4;
    return static_cast<int>(u);
}

void zCPar_Stack::PopString(zSTRING& s) {
    if (writePos - readPos < 1) {
        readPos = writePos;
        s.Clear();
        return;
    }
    int n = *readPos;
    const unsigned char* text = readPos + 1;
    // A zero length byte, or a length reaching past the written code, ends reading altogether.
    if (n == 0 || writePos - text < n) {
        readPos = writePos;
        s.Clear();
        return;
    }
    // The text stops at its first zero byte, yet the cursor later skips all n bytes, so the next
    // read starts behind the whole entry.
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(n));
    std::size_t len = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text)
                           : static_cast<std::size_t>(n);
    s = zSTRING(reinterpret_cast<const char*>(text), len);
    readPos += n + 1;
}

void zCPar_Stack::Set(int pos, int value) {
    // With fewer than four bytes of code the upper limit is negative and every position is
    // refused.
    if (pos < 0 || pos > GetDynSize() - 4) {
        zerr.Fault("U:PAR: Code position out of range : " + zSTRING(pos));
        return;
    }
    auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        base[pos + k] = static_cast<unsigned char>(u >> (8 * k));
    ++version;
}

void zCPar_Stack::Save(zCParByteWriter& out) const {
    out.WriteInt(GetDynSize());
    out.WriteBytes(base, static_cast<std::size_t>(GetDynSize()));
}

bool zCPar_Stack::Load(zCParByteReader& in) {
    std::int32_t size = 0;
    // The size is checked against the bytes left before the buffer is allocated, so a damaged size
    // cannot demand a huge block.
    if (!in.ReadInt(size) || size < 0 || static_cast<std::size_t>(size) > in.Remaining()) return false;
    std::vector<std::uint8_t> code(static_cast<std::size_t>(size));
    if (!in.ReadBytes(code.data(), code.size())) return false;
    Assign(code.data(), size);
    return true;
}

void zCPar_Stack::Assign(const unsigned char* code, int size) {
    if (size < 0) size = 0;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size) + kEndPad));
    if (!block) throw std::bad_alloc();
    if (size) std::memcpy(block, code, static_cast<std::size_t>(size));
    // The old block is freed after the copy, so code may point into it.
    std::free(base);
    base = block;
    capacity = size;
    readPos = base;
    writePos = base + size;
    MarkEnd();
}

bool zCPar_DataStack::PushSlot(zTPar_Slot s) {
    if (depth >= kSize) {
        ReportOverflow();
        return false;
    }
    slots[depth++] = s;
    return true;
}

void zCPar_DataStack::ReportOverflow() {
    zerr.Fatal("C: zCPar_DataStack :: Push(): stack overflow!!!");
}
