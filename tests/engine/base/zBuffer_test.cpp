/*
 * Tests the bit-packed zCBuffer: values are written at a bit cursor, the cursor goes back to the
 * start, and the same widths are read in the same order. Stored bytes are compared too, so a
 * matching mistake in writer and reader would still show. Further tests pin storage growth, the
 * error flag that blocks writes but not reads, and the byte statistics. Two tests route the global
 * zerr output into a local vector and detach it before that vector goes away.
 */
#include "engine/base/zBuffer.h"

#include "engine/base/zError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Covers GetSize() bytes, not the whole storage, and widens them to int so that failures print
// numbers rather than characters.
std::vector<int> Bytes(const zCBuffer& b) {
    std::vector<int> v;
    for (std::uint32_t i = 0; i < b.GetSize(); ++i)
        v.push_back(b.GetBuffer()[i]);
    return v;
}

TEST(zCBuffer, BitOrderLeastSignificantFirst) {
    zCBuffer b;
    b.WriteBool(1, 1);
    // After the single 1 bit, 0x5 adds 1 0 1; nine ones follow from bit 4, which makes the first
    // byte 0xFB.
    b.WriteByte(0x5, 3);
    b.WriteWord(0x1FF, 9);
    b.WriteByte(0xAB, 8);
    EXPECT_EQ(b.GetSize(), 3u);      // 21 bits touch three bytes
    EXPECT_EQ(b.Write("Hi", 2), 2u); // unaligned raw bytes go bit by bit
    // 21 bits plus the 16 of "Hi" leave 3 bits open in the fifth byte; these zeros fill it up to
    // 40 bits.
    b.WriteByte(0, 3);
    // expected bytes from a plain bit-list model of the same writes
    EXPECT_EQ(Bytes(b), (std::vector<int>{0xFB, 0x7F, 0x15, 0x29, 0x0D}));

    b.SetPosBegin();
    EXPECT_EQ(b.ReadBool(1), 1);
    EXPECT_EQ(b.ReadByte(3), 0x5);
    EXPECT_EQ(b.ReadWord(9), 0x1FF);
    EXPECT_EQ(b.ReadByte(8), 0xAB);
    char hi[2];
    EXPECT_EQ(b.Read(hi, 2), 2u);
    EXPECT_EQ(std::string(hi, 2), "Hi");
    EXPECT_FALSE(b.HasError());
}

TEST(zCBuffer, TypedValuesRoundTrip) {
    zCBuffer b;
    b.WriteBool(-1, 32);
    b.WriteBool(0x12345678, 32);
    b.WriteWord(0xBEEF);
    // One bit puts the values after it off the byte boundary, so a float and a word are tested
    // unaligned as well.
    b.WriteBool(0, 1);
    b.WriteWord(0x0ABC, 12);
    b.WriteFloat(-2.75f, 32);
    b.WriteBool(0x1FF, 4); // only the low bits: 0xF
    b.WriteByte(0xFF, 12); // at most the byte's own 8 bits
    b.SetPosBegin();
    EXPECT_EQ(b.ReadBool(32), -1);
    EXPECT_EQ(b.ReadBool(32), 0x12345678);
    EXPECT_EQ(b.ReadWord(), 0xBEEF);
    EXPECT_EQ(b.ReadBool(1), 0);
    EXPECT_EQ(b.ReadWord(12), 0x0ABC);
    EXPECT_EQ(b.ReadFloat(32), -2.75f);
    EXPECT_EQ(b.ReadBool(4), 0xF);
    EXPECT_EQ(b.ReadByte(8), 0xFF);
    EXPECT_FALSE(b.HasError());
    // a whole-byte write at a byte cursor is a plain copy: little-endian value bytes
    zCBuffer le;
    le.WriteBool(0x11223344, 32);
    le.WriteFloat(1.0f, 32);
    EXPECT_EQ(Bytes(le), (std::vector<int>{0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(zCBuffer, PackedFloats) {
    // bytes08 and back08 also serve the 8.8 table below. The value read back differs from the
    // input where precision or range is lost.
    struct Case {
        float value;
        std::vector<int> bytes08;
        float back08;
    };
    // One byte holds 0 to 1 as value x 255, clamped and rounded: 0.5 gives 127.5, stored as 128,
    // and -3 becomes 0. NaN is stored as 0.
    const Case cases08[] = {
        {0.0f, {0}, 0.0f},   {1.0f, {255}, 1.0f}, {0.5f, {128}, 128.0f / 255.0f}, {-3.0f, {0}, 0.0f},
        {2.0f, {255}, 1.0f}, {NAN, {0}, 0.0f},    {0.2f, {51}, 51.0f / 255.0f},
    };
    for (const Case& c : cases08) {
        zCBuffer b;
        b.WriteFloatPacked0_8(c.value);
        EXPECT_EQ(Bytes(b), c.bytes08) << c.value;
        b.SetPosBegin();
        EXPECT_FLOAT_EQ(b.ReadFloatPacked0_8(), c.back08) << c.value;
    }
    // A signed 16-bit count of 1/256 steps, low byte first: 1.5 x 256 = 384 = 0x0180. 200 would
    // need 51200 and is held at 32767; 0.0039 gives 0.998 and rounds to 1.
    const Case cases88[] = {
        {1.5f, {0x80, 0x01}, 1.5f},       {-1.0f, {0x00, 0xFF}, -1.0f},
        {0.001f, {0x00, 0x00}, 0.0f},     {200.0f, {0xFF, 0x7F}, 32767.0f / 256.0f},
        {-200.0f, {0x00, 0x80}, -128.0f}, {0.0039f, {0x01, 0x00}, 1.0f / 256.0f},
        {NAN, {0x00, 0x00}, 0.0f},
    };
    for (const Case& c : cases88) {
        zCBuffer b;
        b.WriteFloatPacked8_8(c.value);
        EXPECT_EQ(Bytes(b), c.bytes08) << c.value;
        b.SetPosBegin();
        EXPECT_FLOAT_EQ(b.ReadFloatPacked8_8(), c.back08) << c.value;
    }
}

TEST(zCBuffer, StringsAreCharactersAndAZero) {
    zCBuffer b;
    b.WriteString("hi");
    b.WriteString("");
    EXPECT_EQ(Bytes(b), (std::vector<int>{'h', 'i', 0, 0}));
    b.WriteBool(1, 1); // strings also work off a byte boundary
    b.WriteString("Yo");
    b.SetPosBegin();
    EXPECT_EQ(b.ReadString(), zSTRING("hi"));
    EXPECT_EQ(b.ReadString(), zSTRING(""));
    EXPECT_EQ(b.ReadBool(1), 1);
    EXPECT_EQ(b.ReadString(), zSTRING("Yo"));
    EXPECT_FALSE(b.HasError());

    // Exactly three bytes of storage, since a spare byte would be zero and end the string.
    zCBuffer open(3);
    open.Write("abc", 3); // no terminator anywhere in the storage
    open.SetPosBegin();
    EXPECT_EQ(open.ReadString(), zSTRING());
    EXPECT_TRUE(open.HasError());
    EXPECT_EQ(open.GetPos(), 0u);
}

TEST(zCBuffer, GrowthAndSizes) {
    struct Case {
        std::uint32_t initial;
        std::uint32_t pos;
        std::uint32_t count;
        std::uint32_t sizeAfter;
    };
    // In these rows new storage is the largest of 32, 1.5 times the cursor, and cursor plus count:
    // at 38 with 4 bytes to write, 57 beats 42.
    const Case cases[] = {
        {0, 0, 1, 32},                         // at least 32 bytes
        {40, 38, 4, 57},                       // 1.5 x the cursor position
        {100, 98, 10, 147}, {10, 0, 100, 100}, // the room needed
        {10, 8, 2, 10},                        // fits: no growth
        {10, 30, 1, 45},                       // cursor past the end: the gap is zeros
    };
    for (const Case& c : cases) {
        zCBuffer b(c.initial);
        b.SetPos(c.pos);
        std::vector<char> data(c.count, 'x');
        EXPECT_EQ(b.Write(data.data(), c.count), c.count);
        b.SetPosBegin();
        // With the cursor back at 0, the rest size is the whole storage.
        EXPECT_EQ(b.GetRestSize(), c.sizeAfter) << c.initial << "/" << c.pos << "/" << c.count;
        EXPECT_EQ(b.GetSize(), c.pos + c.count);
        for (std::uint32_t i = c.initial; i < c.pos; ++i)
            EXPECT_EQ(b.GetBuffer()[i], 0);
    }
    zCBuffer b(16);
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(b.GetRestSize(), 16u);
    unsigned char zeros[16];
    EXPECT_EQ(b.Read(zeros, 16), 16u); // the constructor's bytes are zero
    for (unsigned char z : zeros)
        EXPECT_EQ(z, 0);
    b.SetPos(4);
    b.WriteByte(1, 3);
    // Four whole bytes and three bits. The 16 bytes read above don't count, so reading doesn't
    // raise the size.
    EXPECT_EQ(b.GetSize(), 5u); // a partial byte counts
    b.SetPosBegin();
    EXPECT_EQ(b.GetSize(), 5u); // moving back keeps the furthest byte
    b.SetPosRel(6);
    EXPECT_EQ(b.GetPos(), 6u);
    EXPECT_EQ(b.GetCursor(), b.GetBuffer() + 6);
    EXPECT_EQ(b.GetRestSize(), 10u);
    b.SetPos(40);
    // The cursor is past the 16 bytes of storage, and the unsigned result must be 0, not 16 - 40
    // wrapped round.
    EXPECT_EQ(b.GetRestSize(), 0u);
}

TEST(zCBuffer, ErrorsStopWritesAndReadsNeverPassTheEnd) {
    zCBuffer b(4);
    EXPECT_EQ(b.Write("abcd", 4), 4u);
    unsigned char out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    b.SetPos(2);
    // All or nothing: a read that is too long copies neither of the 2 bytes, zeroes the 4 asked
    // for and leaves the cursor at 2.
    EXPECT_EQ(b.Read(out, 4), 0u); // only 2 bytes left
    EXPECT_TRUE(b.HasError());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0);
    EXPECT_EQ(b.GetPos(), 2u);
    EXPECT_EQ(b.ReadWord(16), 'c' | ('d' << 8)); // what is there can still be read
    EXPECT_EQ(b.ReadByte(8), 0);                 // past the end: 0

    // once in error, writes store nothing and return 0
    b.SetPosBegin();
    // SetPosBegin doesn't clear the error, so this write is refused although it would fit.
    EXPECT_EQ(b.Write("zz", 2), 0u);
    b.WriteString("zz");
    b.WriteBool(1, 32);
    EXPECT_EQ(b.GetSize(), 4u);
    EXPECT_EQ(b.GetBuffer()[0], 'a');

    zCBuffer rel(8);
    rel.SetPosRel(-1);
    EXPECT_TRUE(rel.HasError());
    EXPECT_EQ(rel.GetPos(), 0u);

    zCBuffer empty;
    EXPECT_EQ(empty.ReadBool(1), 0);
    EXPECT_TRUE(empty.HasError());
    EXPECT_EQ(empty.GetCursor(), nullptr);
}

TEST(zCBuffer, FloatBitCountsOtherThan32AreAFault) {
    std::vector<std::string> lines;
    zerr.SetTarget(0);
    zerr.SetFilterLevel(0);
    // The lambda refers to the local vector, so the listener must be taken off before the test
    // returns.
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    zCBuffer b;
    b.WriteFloat(1.0f, 16);
    EXPECT_TRUE(b.HasError());
    EXPECT_EQ(b.GetSize(), 0u);
    // Detached ahead of the ASSERT, which leaves the function when it fails.
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(-1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Fault:", 0), 0u);
}

TEST(zCBuffer, ModeIsStoredOnly) {
    zCBuffer b;
    EXPECT_EQ(b.SetMode(zBUFFER_MODE_WRITE), zBUFFER_MODE_READ);
    EXPECT_EQ(b.SetMode(zBUFFER_MODE_READWRITE), zBUFFER_MODE_WRITE);
    EXPECT_EQ(b.GetMode(), zBUFFER_MODE_READWRITE);
    b.SetMode(zBUFFER_MODE_READ);
    EXPECT_EQ(b.Write("x", 1), 1u); // the mode gates nothing
}

TEST(zCBuffer, ByteFrequencies) {
    std::vector<std::string> lines;
    zerr.SetTarget(0);
    zerr.SetFilterLevel(1);
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    zCBuffer b;
    b.Write("aab", 3);
    // The counts belong to the class, not to a buffer, so anything counted earlier has to be
    // cleared first.
    zCBuffer::ByteFreq_Reset();
    zCBuffer::ByteFreq_Analyse(b);
    // The second pass adds to the first: 4 of 6 bytes are 0x61 and 2 are 0x62, hence 66.67% and
    // 33.33%.
    zCBuffer::ByteFreq_Analyse(b);
    zCBuffer::ByteFreq_Print();
    zCBuffer::ByteFreq_Reset();
    // With nothing counted, only the heading is printed.
    zCBuffer::ByteFreq_Print();
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(-1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Info:  1 B: zBUF: Byte frequencies (6 bytes)",
                         "Info:  1 B:   zBUF: 0x61:       4 ( 66.67%)",
                         "Info:  1 B:   zBUF: 0x62:       2 ( 33.33%)",
                         "Info:  1 B: zBUF: Byte frequencies (0 bytes)",
                     }));
}

} // namespace
