#pragma once
// Floating-point control word. The word is recorded with the x87 layout (exception masks in
// bits 0-5, precision control in bits 8-9, rounding in bits 10-11) and handed back on request,
// but setting it changes nothing on this platform: all arithmetic runs in SSE at the type's own
// precision. Main thread only.

#include <cstdint>

class zCFPUControler {
public:
    // Exceptions masked, 64-bit precision, round to nearest: the word a process starts with.
    static constexpr std::uint32_t kStartWord = 0x037F;
    // Exceptions masked, 24-bit precision, round to nearest.
    static constexpr std::uint32_t kDefaultWord = 0x007F;

    std::uint32_t GetCurrentControlWord() const { return m_current; }
    void SetControlWord(std::uint32_t word) { m_current = word & 0xFFFF; }
    void SaveCurrentControlWord() { m_saved = m_current; }
    void RestoreSavedControlWord() { m_current = m_saved; }
    void RestoreDefaultControlWord() { m_current = kDefaultWord; }
    void SetPrecision_53() { SetPrecisionBits(0x0200); }
    void SetPrecision_64() { SetPrecisionBits(0x0300); }

private:
    void SetPrecisionBits(std::uint32_t bits) { m_current = (m_current & ~0x0300u) | bits; }
    std::uint32_t m_current = kStartWord;
    std::uint32_t m_saved = kStartWord;
};

extern zCFPUControler zfpuControler;
