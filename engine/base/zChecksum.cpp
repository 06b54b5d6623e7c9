/*
 * Computes both CRCs a byte at a time, using 256-entry tables built at compile time and a register
 * passed in and returned by value.
 */
#include "engine/base/zChecksum.h"

#include <array>

namespace {

template <class U, U kPoly> constexpr std::array<U, 256> MakeTable() {
    std::array<U, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        U c = static_cast<U>(i);
        for (int k = 0; k < 8; ++k)
            c = static_cast<U>((c & 1) ? (c >> 1) ^ kPoly : c >> 1);
        // Entry i is the register after shifting byte i out bit by bit; for 128, seven plain
        // shifts leave 1, and the eighth yields kPoly itself.
        t[i] = c;
    }
    return t;
}

constexpr auto kTable32 = MakeTable<std::uint32_t, 0xEDB88320u>();
constexpr auto kTable16 = MakeTable<std::uint16_t, 0xA001u>();

} // namespace

std::uint32_t zCChecksum::GetBufferCRC32(const void* data, std::size_t size, std::uint32_t start) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < size; ++i)
        crc = kTable32[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint16_t zCChecksum16::GetBufferCRC16(const void* data, std::size_t size, std::uint16_t start) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint16_t crc = start;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>(kTable16[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}
