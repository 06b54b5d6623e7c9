#include "engine/base/zRandom.h"

#include <atomic>

namespace {

// Linear congruential step with the classic 32-bit constants; the result is bits 16..30.
constexpr std::uint32_t Step(std::uint32_t s) {
    return s * 214013u + 2531011u;
}

std::atomic<std::uint32_t> g_state{1};

} // namespace

int zRand() {
    std::uint32_t old = g_state.load(std::memory_order_relaxed);
    while (!g_state.compare_exchange_weak(old, Step(old), std::memory_order_relaxed)) {
    }
    return static_cast<int>((Step(old) >> 16) & 0x7FFF);
}

void zSRand(std::uint32_t seed) {
    g_state.store(seed, std::memory_order_relaxed);
}

float zRandF2() {
    return (static_cast<float>(zRand()) - 16383.5f) / 16383.5f;
}
