/*
 * Checks the 32-bit and 16-bit CRCs against fixed values, in one call and in pieces. BeginChecksum
 * sets the register to 0, CalcBufferChecksum can follow repeatedly, and EndChecksum gives the
 * result. As nothing is inverted at either end, a finished value can also serve as the start for
 * the next piece.
 */
#include "engine/base/zChecksum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes from 128 up are negative where char is signed, so they would expose a CRC step that
// sign-extends its input.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

// Expected values computed independently with a bitwise implementation of each polynomial
// (register 0, no final XOR).
TEST(zCChecksum, Vectors) {
    struct Case {
        // A std::string carries its length, so the row of four zero bytes really passes 4 bytes.
        std::string data;
        std::uint32_t crc32;
        std::uint16_t crc16;
    };
    const std::vector<Case> cases = {
        {"", 0x00000000u, 0x0000},
        {"a", 0x3AB551CEu, 0xE8C1},
        {"123456789", 0x2DFD2D88u, 0xBB3D},
        {"The quick brown fox jumps over the lazy dog", 0xB9C60808u, 0xFCDF},
        {AllBytes(), 0x2493092Bu, 0xBAD3},
        {std::string(4, '\0'), 0x00000000u, 0x0000}, // a zero register stays zero: no inverted start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zCChecksum::GetBufferCRC32(c.data.data(), c.data.size()), c.crc32) << c.data.size();
        EXPECT_EQ(zCChecksum16::GetBufferCRC16(c.data.data(), c.data.size()), c.crc16) << c.data.size();
    }
    // archive versions 1, 2, 5 as little-endian 16-bit words
    const unsigned char versions[] = {1, 0, 2, 0, 5, 0};
    EXPECT_EQ(zCChecksum16::GetBufferCRC16(versions, sizeof versions), 0x3903);
}

TEST(zCChecksum, ContinuesAcrossPieces) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const std::uint32_t whole = zCChecksum::GetBufferCRC32(text.data(), text.size());
    const std::uint16_t whole16 = zCChecksum16::GetBufferCRC16(text.data(), text.size());
    // Both ends are included, so each of the two pieces is empty once.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        zCChecksum c;
        c.BeginChecksum();
        c.CalcBufferChecksum(text.data(), cut);
        c.CalcBufferChecksum(text.data() + cut, text.size() - cut);
        EXPECT_EQ(c.EndChecksum(), whole) << cut;
        // The static form takes the running value as its third argument; without it the start is
        // 0.
        std::uint32_t head = zCChecksum::GetBufferCRC32(text.data(), cut);
        EXPECT_EQ(zCChecksum::GetBufferCRC32(text.data() + cut, text.size() - cut, head), whole) << cut;

        zCChecksum16 c16;
        c16.BeginChecksum();
        c16.CalcBufferChecksum(text.data(), cut);
        c16.CalcBufferChecksum(text.data() + cut, text.size() - cut);
        EXPECT_EQ(c16.EndChecksum(), whole16) << cut;
    }
    zCChecksum again;
    again.CalcBufferChecksum("junk", 4);
    again.BeginChecksum(); // starts over at 0
    again.CalcBufferChecksum("123456789", 9);
    EXPECT_EQ(again.EndChecksum(), 0x2DFD2D88u);
    // A null pointer with length 0 leaves the value as it is, and EndChecksum can be asked again.
    again.CalcBufferChecksum(nullptr, 0);
    EXPECT_EQ(again.EndChecksum(), 0x2DFD2D88u);
}

} // namespace
