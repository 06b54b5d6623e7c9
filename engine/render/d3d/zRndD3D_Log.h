#pragma once
// Log helpers of the Direct3D renderer (its lines carry the author tag X).
#include <string>

#include "engine/base/zError.h"

inline void zD3D_Info(int level, const std::string& text) {
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING(text), static_cast<signed char>(level));
}
inline void zD3D_Warn(const std::string& text) {
    zerr.Warning(zSTRING(text));
}
inline std::string zD3D_Num(long long v) {
    return std::to_string(v);
}
