#pragma once
// oCSystemInfo: scores the analysed machine against reference ranges (processor, memory,
// texture memory, renderer capabilities) and writes the four performance options of a quality
// preset or of the scores: [PERFORMANCE] sightValue, [INTERNAL] texDetailIndex,
// [PERFORMANCE] modelDetail and [SOUND] musicEnabled. Made on the stack for one use; main
// thread only.
#include "engine/base/zSysInfo.h"

class oCSystemInfo : public zCSystemInfo {
public:
    oCSystemInfo() = default;
    ~oCSystemInfo() override = default;

    // The base analysis; the texture memory comes from the renderer (the default without one).
    void AnalyseNow() override;
    // Computes every score from the analysed values (unclamped) and logs them; sets scored.
    virtual void ScoreNow();
    // quality >= 0.66 high, >= 0.33 mid, >= 0 low, below 0 calculated from the last ScoreNow;
    // writes the four options as saved values and logs them.
    virtual void ResetSettings(float quality);

    // The renderer's part of the graphics score: 0.2 with transform-and-light (capability 6),
    // plus 0.1 for exactly two blend stages or 0.2 for more. Without capability 6 it switches
    // radial fog off ([RENDERER_D3D] zFogRadial and the renderer).
    float GetGraphicsBonus();
    // The word for a score: "UNBELIEVABLE" (>= 1.0) ... "BAD" (>= 0.0), else "NO WAY".
    static zSTRING GetScoreDescr(float score);

    void SetCpuRange(float low, float high) { cpuLow = low, cpuHigh = high; }
    void SetMemRange(float lowMB, float highMB) { memLow = lowMB, memHigh = highMB; }
    void SetTexMemRange(float lowMB, float highMB) { texLow = lowMB, texHigh = highMB; }

    int scored = 0;
    float cpuLow = 700.0f, cpuHigh = 1200.0f;
    float memLow = 256.0f, memHigh = 512.0f;
    float texLow = 16.0f, texHigh = 64.0f;
    float scoreCpu = 1.0f;
    float scoreMem = 1.0f;
    float scoreTexMem = 0.0f; // first set by ScoreNow
    float scoreGraphics = 1.0f;
    float scoreSound = 1.0f;
    float scoreTotal = 1.0f;

protected:
    bool QueryTextureMemory(std::uint64_t& bytes) override;
};
