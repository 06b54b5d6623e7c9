/*
 * Moves values in and out of a growable block through a single bit cursor. The typed writers cut
 * their value into little-endian bytes and hand them to WriteBits, which has Reserve enlarge the
 * block, merges the bits in and advances the cursor; the typed readers go the same way back
 * through ReadBits. Since the stream carries no type or length marks, reads must repeat the order
 * and bit counts of the writes. The error flag is sticky: nothing here clears it, and it stops
 * later writes but not reads that stay within the storage.
 */
#include "engine/base/zBuffer.h"

#include "engine/base/zError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards g_freq only; a buffer handed to ByteFreq_Analyse must not be written by another thread
// meanwhile.
std::mutex g_freqLock;
std::array<std::uint64_t, 256> g_freq{};

// Keeps a caller's bit count within the source or target bytes of the typed methods: for width 32,
// a count of 40 becomes 32 and -3 becomes 0, which moves nothing.
int ClampBits(int bits, int width) {
    return bits < 0 ? 0 : (bits > width ? width : bits);
}

} // namespace

zCBuffer::zCBuffer() = default;

// If the allocation fails, the size stays 0 and the error is set, so later writes are refused
// instead of trying to allocate again.
zCBuffer::zCBuffer(std::uint32_t size) {
    if (size == 0) return;
    m_data = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (m_data)
        m_size = size;
    else
        m_error = true;
}

zCBuffer::~zCBuffer() {
    std::free(m_data);
}

zTBufferMode zCBuffer::SetMode(zTBufferMode mode) {
    zTBufferMode old = m_mode;
    m_mode = mode;
    return old;
}

// Takes the total size needed, not an increment. On failure the old block and its contents stay
// valid, because realloc leaves them alone and m_data is replaced only after success.
bool zCBuffer::Reserve(std::uint64_t bytes) {
    if (bytes <= m_size) return true;
    if (bytes > UINT32_MAX) {
        m_error = true;
        return false;
    }
    std::uint64_t grown = std::max<std::uint64_t>({bytes, GetPos() * std::uint64_t{3} / 2, 32});
    // The 1.5 growth may exceed what m_size can hold; bytes itself was checked above, so the cap
    // never cuts below the need.
    grown = std::min<std::uint64_t>(grown, UINT32_MAX);
    auto* block = static_cast<std::uint8_t*>(std::realloc(m_data, grown));
    if (!block) {
        m_error = true;
        return false;
    }
    // realloc leaves the added bytes undefined. Zeroing them makes a gap skipped by SetPos read as
    // zeros.
    std::memset(block + m_size, 0, grown - m_size);
    m_data = block;
    m_size = static_cast<std::uint32_t>(grown);
    return true;
}

bool zCBuffer::WriteBits(const void* src, std::uint32_t bits) {
    if (m_error) return false;
    if (bits == 0) return true;
    // Rounds up to whole bytes: cursor 6 plus 5 bits gives (6 + 5 + 7) >> 3 = 2 bytes.
    if (!Reserve((m_bitPos + bits + 7) >> 3)) return false;
    const auto* s = static_cast<const std::uint8_t*>(src);
    if ((m_bitPos & 7) == 0 && (bits & 7) == 0) {
        std::memcpy(m_data + (m_bitPos >> 3), s, bits >> 3);
    } else {
        std::uint64_t pos = m_bitPos;
        for (std::uint32_t done = 0; done < bits;) {
            unsigned take = std::min<std::uint32_t>(8, bits - done);
            unsigned v = s[done >> 3] & ((1u << take) - 1);
            std::uint8_t* b = m_data + (pos >> 3);
            unsigned off = static_cast<unsigned>(pos & 7);
            // A chunk of up to 8 bits may straddle two buffer bytes. Writing 5 bits of value 22
            // (binary 10110) at bit offset 6 gives first = 2: the low bits 10 go under mask 0xC0,
            // and the remaining 101 go to the low three bits of b[1]. The masks preserve
            // neighbouring bits already stored.
            unsigned first = std::min(take, 8 - off);
            unsigned mask = ((1u << first) - 1) << off;
            b[0] = static_cast<std::uint8_t>((b[0] & ~mask) | ((v << off) & mask));
            if (take > first) {
                unsigned mask2 = (1u << (take - first)) - 1;
                b[1] = static_cast<std::uint8_t>((b[1] & ~mask2) | ((v >> first) & mask2));
            }
            pos += take;
            done += take;
        }
    }
    m_bitPos += bits;
    // Rewinding and overwriting must not shrink the used size, hence the maximum.
    m_used = std::max<std::uint32_t>(m_used, static_cast<std::uint32_t>((m_bitPos + 7) >> 3));
    return true;
}

bool zCBuffer::ReadBits(void* dst, std::uint32_t bits) {
    auto* d = static_cast<std::uint8_t*>(dst);
    std::uint32_t bytes = (bits + 7) >> 3;
    // Cleared before the range check, so a failed read hands zeros to the typed readers, which
    // don't look at the result.
    std::memset(d, 0, bytes);
    if (bits == 0) return true;
    // The limit is the storage, not the used size: reading between the two succeeds and yields
    // zeros where nothing was written. On failure the cursor stays put.
    if (m_bitPos + bits > std::uint64_t{m_size} * 8) {
        m_error = true;
        return false;
    }
    if ((m_bitPos & 7) == 0 && (bits & 7) == 0) {
        std::memcpy(d, m_data + (m_bitPos >> 3), bytes);
    } else {
        std::uint64_t pos = m_bitPos;
        for (std::uint32_t done = 0; done < bits;) {
            unsigned take = std::min<std::uint32_t>(8, bits - done);
            const std::uint8_t* b = m_data + (pos >> 3);
            unsigned off = static_cast<unsigned>(pos & 7);
            unsigned v = b[0] >> off;
            // b[1] is touched only when the chunk really crosses over; otherwise the last storage
            // byte would cause a read beyond the block.
            if (off + take > 8) v |= static_cast<unsigned>(b[1]) << (8 - off);
            d[done >> 3] = static_cast<std::uint8_t>(v & ((1u << take) - 1));
            pos += take;
            done += take;
        }
    }
    m_bitPos += bits;
    return true;
}

std::uint32_t zCBuffer::Write(const void* data, std::uint32_t size) {
    if (size == 0 || !data) return 0;
    // The bit count must fit 32 bits, so one call moves at most 536870911 bytes.
    if (static_cast<std::uint64_t>(size) * 8 > UINT32_MAX) {
        m_error = true;
        return 0;
    }
    return WriteBits(data, size * 8) ? size : 0;
}

std::uint32_t zCBuffer::Read(void* data, std::uint32_t size) {
    if (size == 0 || !data) return 0;
    if (static_cast<std::uint64_t>(size) * 8 > UINT32_MAX) {
        std::memset(data, 0, size);
        m_error = true;
        return 0;
    }
    return ReadBits(data, size * 8) ? size : 0;
}

// ---- typed values ------------------------------------------------------------------------

void zCBuffer::WriteBool(int value, int bits) {
    auto u = static_cast<std::uint32_t>(value);
    std::uint8_t le[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                          static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    WriteBits(le, static_cast<std::uint32_t>(ClampBits(bits, 32)));
}

// The result is not sign-extended: -1 written with 4 bits reads back as 15.
int zCBuffer::ReadBool(int bits) {
    std::uint8_t le[4] = {0, 0, 0, 0};
    ReadBits(le, static_cast<std::uint32_t>(ClampBits(bits, 32)));
    int n = (ClampBits(bits, 32) + 7) / 8;
    std::uint32_t u = 0;
    for (int i = 0; i < n; ++i)
        u |= static_cast<std::uint32_t>(le[i]) << (8 * i);
    return static_cast<int>(u);
}

void zCBuffer::WriteByte(std::uint8_t value, int bits) {
    WriteBits(&value, static_cast<std::uint32_t>(ClampBits(bits, 8)));
}

std::uint8_t zCBuffer::ReadByte(int bits) {
    std::uint8_t v = 0;
    ReadBits(&v, static_cast<std::uint32_t>(ClampBits(bits, 8)));
    return v;
}

void zCBuffer::WriteWord(std::uint16_t value, int bits) {
    std::uint8_t le[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    WriteBits(le, static_cast<std::uint32_t>(ClampBits(bits, 16)));
}

std::uint16_t zCBuffer::ReadWord(int bits) {
    std::uint8_t le[2] = {0, 0};
    int b = ClampBits(bits, 16);
    ReadBits(le, static_cast<std::uint32_t>(b));
    return static_cast<std::uint16_t>(le[0] | (le[1] << 8));
}

void zCBuffer::WriteFloat(float value, int bits) {
    if (bits != 32) {
        zerr.Fault("B: zBUF: WriteFloat with " + zSTRING(bits) + " bits: only 32 bits are supported");
        m_error = true;
        return;
    }
    std::uint32_t u;
    // Copies the bit pattern rather than converting the number, so the float comes back bit for
    // bit.
    std::memcpy(&u, &value, 4);
    WriteBool(static_cast<int>(u), 32);
}

float zCBuffer::ReadFloat(int bits) {
    if (bits != 32) {
        zerr.Fault("B: zBUF: ReadFloat with " + zSTRING(bits) + " bits: only 32 bits are supported");
        m_error = true;
        return 0.0f;
    }
    auto u = static_cast<std::uint32_t>(ReadBool(32));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void zCBuffer::WriteFloatPacked0_8(float value) {
    if (!(value > 0.0f)) value = 0.0f; // NaN too
    if (value > 1.0f) value = 1.0f;
    // 0.5 becomes 127.5, rounds to 128 and reads back as about 0.50196.
    WriteByte(static_cast<std::uint8_t>(std::lround(value * 255.0f)), 8);
}

float zCBuffer::ReadFloatPacked0_8() {
    return static_cast<float>(ReadByte(8)) / 255.0f;
}

void zCBuffer::WriteFloatPacked8_8(float value) {
    // Clamping before lround keeps huge and infinite values within the range of long. 128.0 still
    // gives 32768, which the second clamp lowers to 32767, read back as 127.99609375.
    long v = std::isnan(value) ? 0 : std::lround(std::clamp(value, -128.0f, 128.0f) * 256.0f);
    v = std::clamp<long>(v, -32768, 32767);
    WriteWord(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 16);
}

float zCBuffer::ReadFloatPacked8_8() {
    // The signed cast restores the sign: 0xFF80 is -128, hence -0.5.
    return static_cast<float>(static_cast<std::int16_t>(ReadWord(16))) / 256.0f;
}

void zCBuffer::WriteString(const zSTRING& text) {
    if (m_error) return;
    // reserve once so the text and its zero land together or not at all
    if (!Reserve((m_bitPos + (static_cast<std::uint64_t>(text.Length()) + 1) * 8 + 7) >> 3)) return;
    WriteBits(text.ToChar(), static_cast<std::uint32_t>(text.Length()) * 8);
    std::uint8_t zero = 0;
    WriteBits(&zero, 8);
}

zSTRING zCBuffer::ReadString() {
    std::uint64_t start = m_bitPos;
    std::string text;
    for (;;) {
        // Tested here ahead of ReadBits so that failure can also rewind over the characters
        // already consumed.
        if (m_bitPos + 8 > std::uint64_t{m_size} * 8) {
            m_bitPos = start;
            m_error = true;
            return zSTRING();
        }
        std::uint8_t c = 0;
        ReadBits(&c, 8);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return zSTRING(text);
}

// ---- cursor ------------------------------------------------------------------------------

void zCBuffer::SetPos(std::uint32_t bytePos) {
    m_bitPos = std::uint64_t{bytePos} * 8;
}

void zCBuffer::SetPosRel(int bytes) {
    // Moves by whole bytes and keeps the bit offset: from bit 19, -1 leads to bit 11, while -3
    // would give -5 and is refused.
    std::int64_t pos = static_cast<std::int64_t>(m_bitPos) + std::int64_t{bytes} * 8;
    if (pos < 0) {
        m_error = true;
        pos = 0;
    }
    m_bitPos = static_cast<std::uint64_t>(pos);
}

// ---- byte frequencies --------------------------------------------------------------------

void zCBuffer::ByteFreq_Reset() {
    std::lock_guard<std::mutex> guard(g_freqLock);
    g_freq.fill(0);
}

void zCBuffer::ByteFreq_Analyse(const zCBuffer& buffer) {
    std::lock_guard<std::mutex> guard(g_freqLock);
    for (std::uint32_t i = 0; i < buffer.m_used; ++i)
        ++g_freq[buffer.m_data[i]];
}

void zCBuffer::ByteFreq_Print() {
    std::array<std::uint64_t, 256> freq;
    {
        // Copies under the lock and logs after releasing it, so counting threads don't wait for
        // the log and all percentages refer to one snapshot.
        std::lock_guard<std::mutex> guard(g_freqLock);
        freq = g_freq;
    }
    std::uint64_t total = 0;
    for (std::uint64_t n : freq)
        total += n;
    zerr.Report(zERR_TYPE_INFO, 0, "B: zBUF: Byte frequencies (" + zSTRING(total) + " bytes)", 1, zERR_BEGIN);
    for (int b = 0; b < 256; ++b) {
        // Also avoids dividing by a zero total when the table is empty.
        if (!freq[b]) continue;
        char line[96];
        std::snprintf(line, sizeof line, "B: zBUF: 0x%02X: %7llu (%6.2f%%)", b,
                      static_cast<unsigned long long>(freq[b]),
                      100.0 * static_cast<double>(freq[b]) / static_cast<double>(total));
        zerr.Report(zERR_TYPE_INFO, 0, line, 1);
    }
    zerr.Report(zERR_TYPE_INFO, 0, "", 1, zERR_END);
}
