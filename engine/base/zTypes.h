#pragma once
// Small numeric helpers shared by every subsystem. Pure functions, any thread.

// Clamps value into [lo, hi] in place (lo wins when lo > hi).
inline void zClamp(int& value, int lo, int hi) {
    if (value > hi) value = hi;
    if (value < lo) value = lo;
}
inline void zClamp(float& value, float lo, float hi) {
    if (value > hi) value = hi;
    if (value < lo) value = lo;
}

// Clamps value into [0, 1] in place.
inline void zClamp01(float& value) {
    zClamp(value, 0.0f, 1.0f);
}
