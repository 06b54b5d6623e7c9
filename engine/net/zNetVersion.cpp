/*
 * Writes a version number and its checksum as bytes, reads them back and compares two such pairs;
 * the checksum stays 0 until CreateChecksum or Unpack sets it, so CreateChecksum belongs before
 * Pack.
 */
#include "engine/net/zNetVersion.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"

namespace {

void PutInt(zCBuffer& buffer, int value) {
    // Unsigned, so that the shifts hold for negative numbers too: -2 goes out as FE FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    buffer.Write(b, 4);
}

int GetInt(const std::uint8_t* b) {
    return static_cast<int>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                            (std::uint32_t(b[3]) << 24));
}

} // namespace

int zCNetVersion::CreateChecksum() {
    checksum = GetVersionNumber();
    return checksum;
}

void zCNetVersion::Pack(zCBuffer& buffer) const {
    PutInt(buffer, versionNumber);
    PutInt(buffer, checksum);
}

int zCNetVersion::Unpack(zCBuffer& buffer) {
    std::uint8_t b[8] = {};
    // Counted in bits and in 64-bit arithmetic: in a buffer of 10 bytes, bit 16 gives 16 + 64 =
    // 80, which fits, while bit 17 fails. Both numbers pass through b, so a failed read changes
    // neither member.
    if (buffer.GetBitPos() + 64 > std::uint64_t{buffer.GetSize()} * 8 || buffer.Read(b, 8) != 8) {
        zERR_WARNING("B: VERSION: version record cut short");
        return 0;
    }
    versionNumber = GetInt(b);
    checksum = GetInt(b + 4);
    return 1;
}

int operator==(const zCNetVersion& left, const zCNetVersion& right) {
    if (zerr.GetFilterLevel() >= 4) {
        zERR_MESSAGE(4, 0, "B: VERSION: Checksums: " + zSTRING(left.checksum) + " / " + zSTRING(right.checksum));
        zERR_MESSAGE(4, 0,
                     "B: VERSION: zVersions: " + zSTRING(left.versionNumber) + " / " + zSTRING(right.versionNumber));
    }
    // Compares the stored members, not the virtual getters, so an override does not change the
    // result.
    return left.checksum == right.checksum && left.versionNumber == right.versionNumber ? 1 : 0;
}

