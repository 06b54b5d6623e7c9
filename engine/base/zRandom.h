#pragma once
// The engine's pseudo-random generator: one program-wide sequence with results 0..32767,
// independent of the host C library (whose rand is never used). Thread-safe: concurrent
// callers each get a distinct step of the one sequence.

#include <cstdint>

inline constexpr int zRAND_MAX = 32767;

// The next number of the sequence, 0..zRAND_MAX.
int zRand();
// Restarts the sequence from seed; the program starts as if seeded with 1.
void zSRand(std::uint32_t seed);
// (zRand() - 16383.5) / 16383.5: a float in [-1, 1].
float zRandF2();
