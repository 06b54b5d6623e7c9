/*
 * Builds a whole archive in a string. For each entry Zip appends a local header and the raw data,
 * and collects the matching central directory record on the side; those records and the end record
 * follow last.
 */
#pragma once
// Writes small zip files for the volume tests: stored (uncompressed) entries, so a test can
// also damage exactly the bytes it means to.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zipfixture {

inline std::uint32_t Crc32(const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        // 0u - (c & 1u) is all ones if the low bit is set and 0 if not, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x04034b50 becomes the bytes 50 4B 03 04.
inline void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// entries: (name, content); a name ending in "/" is a directory.
inline std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out, central;
    // Noon on a fixed day, so the same entries give the same bytes in each run.
    const std::uint32_t dosTime = (12u << 11), dosDate = ((2020u - 1980u) << 9) | (6u << 5) | 15u;
    for (const auto& [name, data] : entries) {
        // Taken before the header is appended, as the central record has to point to its start.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::uint32_t crc = Crc32(data);
        std::string local;
        Put32(local, 0x04034b50);
        Put16(local, 10);
        Put16(local, 0);
        Put16(local, 0); // stored
        Put16(local, dosTime);
        Put16(local, dosDate);
        Put32(local, crc);
        // Stored data is not packed, so both sizes are the same.
        Put32(local, static_cast<std::uint32_t>(data.size()));
        Put32(local, static_cast<std::uint32_t>(data.size()));
        Put16(local, static_cast<std::uint32_t>(name.size()));
        Put16(local, 0);
        out += local + name + data;
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, dosTime);
        Put16(central, dosDate);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(data.size()));
        Put32(central, static_cast<std::uint32_t>(data.size()));
        Put16(central, static_cast<std::uint32_t>(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += name;
    }
    // Taken before central is appended, since the end record has to say where it begins.
    std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and in total, equal for a single-disk archive. The fields hold 16 bits,
    // so at most 65535 entries fit.
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    return out;
}

} // namespace zipfixture
