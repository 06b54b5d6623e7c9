/*
 * Pins exact results of small numeric helpers: the seeded random generator, clamps that change
 * their argument in place, and an FPU controller that merely stores a control word. The generator
 * keeps its state between calls, so tests seed it before they rely on particular draws.
 */
#include "engine/base/zFPU.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(zRand, SeededSequenceInFifteenBits) {
    zSRand(1);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(zRand());
    // These are the first values the Microsoft C runtime's rand() gives after srand(1), so a
    // different generator fails here even if its range is right.
    EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    zSRand(12345);
    EXPECT_EQ(zRand(), 7584);
    EXPECT_EQ(zRand(), 19164);
    // Starting from the opposite ends lets the draws pull both limits outwards; 100000 draws over
    // 32768 values must reach 0 and 32767.
    int lo = zRAND_MAX, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = zRand();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

TEST(zRand, F2SpansMinusOneToOne) {
    zSRand(7);
    float lo = 2, hi = -2;
    for (int i = 0; i < 100000; ++i) {
        float f = zRandF2();
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    // Draw 0 maps to -1 and draw 32767 to 1, so the observed range must come close to both ends.
    EXPECT_LT(lo, -0.999f);
    EXPECT_GT(hi, 0.999f);
    // (r - 16383.5) / 16383.5 for the seeded first draw, 41
    zSRand(1);
    EXPECT_FLOAT_EQ(zRandF2(), (41.0f - 16383.5f) / 16383.5f);
}

TEST(zClamp, IntFloatAndUnit) {
    struct Case {
        int v, lo, hi, out;
    };
    for (const Case& c : {Case{5, 0, 10, 5}, Case{-3, 0, 10, 0}, Case{12, 0, 10, 10}, Case{10, 0, 10, 10}}) {
        int v = c.v;
        zClamp(v, c.lo, c.hi);
        EXPECT_EQ(v, c.out) << c.v;
    }
    float f = -0.5f;
    zClamp(f, -0.25f, 0.25f);
    EXPECT_EQ(f, -0.25f);
    for (float in : {-1.0f, 0.0f, 0.3f, 1.0f, 7.0f}) {
        float u = in;
        zClamp01(u);
        EXPECT_EQ(u, in < 0 ? 0.0f : (in > 1 ? 1.0f : in));
    }
}

// Bits 8 and 9 of the x87 control word hold the precision: 0x037F means 64 bits, 0x027F 53 bits
// and zero there 24 bits. The low six bits mask the exceptions.
TEST(zCFPUControler, StoresTheWordOnly) {
    zCFPUControler fpu;
    EXPECT_EQ(fpu.GetCurrentControlWord(), 0x037Fu);
    fpu.SaveCurrentControlWord();
    fpu.SetPrecision_53();
    EXPECT_EQ(fpu.GetCurrentControlWord(), 0x027Fu);
    fpu.SetPrecision_64();
    EXPECT_EQ(fpu.GetCurrentControlWord(), 0x037Fu);
    fpu.RestoreDefaultControlWord(); // exceptions masked, 24-bit precision
    EXPECT_EQ(fpu.GetCurrentControlWord() & 0x3Fu, 0x3Fu);
    EXPECT_EQ(fpu.GetCurrentControlWord() & 0x300u, 0u);
    fpu.SetControlWord(0x1234);
    EXPECT_EQ(fpu.GetCurrentControlWord(), 0x1234u);
    // Brings back the word saved at the start, 0x037F, whatever was set in between.
    fpu.RestoreSavedControlWord();
    EXPECT_EQ(fpu.GetCurrentControlWord(), 0x037Fu);
    // setting the word leaves arithmetic alone
    volatile double third = 1.0 / 3.0;
    zfpuControler.SetPrecision_53();
    volatile double again = 1.0 / 3.0;
    EXPECT_EQ(third, again);
    zfpuControler.SetPrecision_64();
}

} // namespace
