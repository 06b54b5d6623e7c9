#pragma once
// The baseline of the sound benchmarks: OpenAL source values set directly on the sources of
// 3D samples, past the layer's bookkeeping, and the pause of the mixer while a benchmark times.
// Main thread.
#include "platform/soundlib/soundlib.h"

namespace soundlib {

// What one frame of motion changes at one source, in the library's space (x right, y up, z
// ahead).
struct BenchSourceValues {
    H3DPOBJECT sample = nullptr;
    float pos[3] = {0, 0, 0};
    float vel[3] = {0, 0, 0}; // units per millisecond
    float refDistance = 1;
};
// For each entry: position, velocity and reference distance of its source.
void BenchSetDirect(const BenchSourceValues* values, int count);
// Stops or restarts the mixing of the open driver (the sources keep their state).
void BenchPauseMixing(bool pause);
// OpenAL's null output unless the environment chose one (before the first driver opens).
void BenchUseNullOutput();

} // namespace soundlib
