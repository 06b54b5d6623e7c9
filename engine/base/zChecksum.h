#pragma once
// Checksums: CRC-32 (reflected polynomial 0xEDB88320) and CRC-16 (reflected polynomial 0xA001).
// Both registers start at 0 and take no final XOR, so a checksum can be continued across calls:
// the CRC of A then B equals the CRC of B started from the CRC of A. Objects are not shared
// between threads; the static functions may be called from any thread.

#include <cstddef>
#include <cstdint>

class zCChecksum {
public:
    // Starts a new checksum (register 0).
    void BeginChecksum() { m_crc = 0; }
    // Continues the checksum over size bytes (null with size 0 is allowed).
    void CalcBufferChecksum(const void* data, std::size_t size) { m_crc = GetBufferCRC32(data, size, m_crc); }
    // The CRC-32 of every byte given since BeginChecksum.
    std::uint32_t EndChecksum() const { return m_crc; }
    std::uint32_t GetChecksum() const { return m_crc; }

    // CRC-32 of size bytes continued from start (0 for a fresh checksum).
    static std::uint32_t GetBufferCRC32(const void* data, std::size_t size, std::uint32_t start = 0);

private:
    std::uint32_t m_crc = 0;
};

class zCChecksum16 {
public:
    void BeginChecksum() { m_crc = 0; }
    void CalcBufferChecksum(const void* data, std::size_t size) { m_crc = GetBufferCRC16(data, size, m_crc); }
    std::uint16_t EndChecksum() const { return m_crc; }
    std::uint16_t GetChecksum() const { return m_crc; }

    // CRC-16 of size bytes continued from start (0 for a fresh checksum).
    static std::uint16_t GetBufferCRC16(const void* data, std::size_t size, std::uint16_t start = 0);

private:
    std::uint16_t m_crc = 0;
};
