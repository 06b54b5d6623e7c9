#pragma once
// zCBuffer: a growable byte buffer read and written as a bit stream at a bit cursor.
//
// Bit order: a write of n bits takes the bits of its source least significant first, byte by
// byte in memory order (values are stored little-endian), and fills each buffer byte from its
// least significant bit up. With the cursor and the count both multiples of 8 this is a plain
// byte copy. A buffer in error stores nothing more and its writes return 0. A read that would
// pass the end of the storage reads nothing, returns 0 (or an empty string) and sets the error.
// One buffer is used by one thread at a time; the byte-frequency statics are thread-safe.

#include "engine/base/zstring.h"

#include <cstdint>

enum zTBufferMode { zBUFFER_MODE_READ = 0, zBUFFER_MODE_WRITE = 1, zBUFFER_MODE_READWRITE = 2 };

class zCBuffer {
public:
    // No storage yet; the first write allocates.
    zCBuffer();
    // size zero bytes; cursor and used size 0, not in error.
    explicit zCBuffer(std::uint32_t size);
    ~zCBuffer();
    zCBuffer(const zCBuffer&) = delete;
    zCBuffer& operator=(const zCBuffer&) = delete;

    // Stores the mode and returns the previous one; the mode gates nothing.
    zTBufferMode SetMode(zTBufferMode mode);
    zTBufferMode GetMode() const { return m_mode; }

    // Writes size bytes at the cursor, enlarging the storage first when they would pass its
    // end (to at least the room needed, else to 1.5 times the cursor's byte position, at
    // least 32 bytes). Returns the bytes written (0 in error).
    std::uint32_t Write(const void* data, std::uint32_t size);
    // Reads size bytes at the cursor into data. Returns the bytes read; past the end: 0, data
    // zeroed and the error set.
    std::uint32_t Read(void* data, std::uint32_t size);

    // The low bits of the value (at most the value's width: 32, 8, 16).
    void WriteBool(int value, int bits = 1);
    void WriteByte(std::uint8_t value, int bits = 8);
    void WriteWord(std::uint16_t value, int bits = 16);
    int ReadBool(int bits = 1);
    std::uint8_t ReadByte(int bits = 8);
    std::uint16_t ReadWord(int bits = 16);
    // Only the full 32-bit float exists: another bit count is a fault that puts the buffer in
    // error (the stream would be out of step).
    void WriteFloat(float value, int bits = 32);
    float ReadFloat(int bits = 32);
    // 0..1 in 8 bits: round(clamp01(value) * 255); read back as byte / 255.
    void WriteFloatPacked0_8(float value);
    float ReadFloatPacked0_8();
    // Signed 8.8 fixed point in 16 bits: round(value * 256), clamped to the 16-bit range;
    // read back as signed word / 256.
    void WriteFloatPacked8_8(float value);
    float ReadFloatPacked8_8();
    // The characters and one zero byte, 8 bits each.
    void WriteString(const zSTRING& text);
    // Up to and without the zero byte; without a zero before the end: empty, error set and
    // the cursor left where it was.
    zSTRING ReadString();

    // Cursor in bytes. A position before the start is refused (cursor 0, error set); one past
    // the end is allowed: the next write enlarges the storage, a read fails.
    void SetPos(std::uint32_t bytePos);
    void SetPosRel(int bytes);
    void SetPosBegin() { m_bitPos = 0; }
    std::uint32_t GetPos() const { return static_cast<std::uint32_t>(m_bitPos >> 3); }
    // The cursor in bits (records read bit by bit check it against the used size).
    std::uint64_t GetBitPos() const { return m_bitPos; }
    // The used size: up to the furthest byte written.
    std::uint32_t GetSize() const { return m_used; }
    // Storage size minus the cursor's byte position (0 past the end).
    std::uint32_t GetRestSize() const { return GetPos() < m_size ? m_size - GetPos() : 0; }
    // The first byte (null before any storage exists).
    std::uint8_t* GetBuffer() { return m_data; }
    const std::uint8_t* GetBuffer() const { return m_data; }
    // The byte at the cursor (the storage's end when the cursor lies beyond it).
    std::uint8_t* GetCursor() { return m_data ? m_data + (GetPos() < m_size ? GetPos() : m_size) : nullptr; }
    bool HasError() const { return m_error; }

    // Program-wide byte-frequency table: clear it, add the used bytes of a buffer, log it
    // (Info level 1, only the byte values seen).
    static void ByteFreq_Reset();
    static void ByteFreq_Analyse(const zCBuffer& buffer);
    static void ByteFreq_Print();

private:
    bool WriteBits(const void* src, std::uint32_t bits);
    bool ReadBits(void* dst, std::uint32_t bits);
    bool Reserve(std::uint64_t bytes);

    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;   // storage
    std::uint32_t m_used = 0;   // furthest byte written
    std::uint64_t m_bitPos = 0; // cursor
    zTBufferMode m_mode = zBUFFER_MODE_READ;
    bool m_error = false;
};
