/*
 * Rates the machine and turns either a preset or that rating into saved performance options.
 * ScoreNow maps the figures gathered by the analysis linearly onto reference ranges, and
 * ResetSettings reads the resulting scores when its quality is negative. The analysis and then
 * ScoreNow must therefore run first in that case, or the scores' initial values decide the
 * settings. Scoring is not a pure calculation: through GetGraphicsBonus it can also switch off
 * radial fog.
 */
#include "game/shell/oSysInfo.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"

namespace {

// Checked before log lines are put together, so that their strings are not built when the filter
// level is below 3.
bool LogLevel3() {
    return zerr.GetFilterLevel() >= 3;
}

zSTRING Two(float v) {
    return zSTRING(static_cast<double>(v), 2);
}

zSTRING ScoreLine(const char* title, float score) {
    return zSTRING(title) + Two(score) + " [" + oCSystemInfo::GetScoreDescr(score) + "]";
}

} // namespace

bool oCSystemInfo::QueryTextureMemory(std::uint64_t& bytes) {
    if (!zrenderer) return false;
    const int total = zrenderer->GetTotalTextureMem();
    // Tested while still signed: a negative total cast to 64 bits unsigned would look like a huge
    // memory. On false, bytes is left untouched.
    if (total <= 0) return false;
    bytes = static_cast<std::uint64_t>(total);
    return true;
}

void oCSystemInfo::AnalyseNow() {
    zCSystemInfo::AnalyseNow();
}

float oCSystemInfo::GetGraphicsBonus() {
    float bonus = 0.0f;
    // Without a renderer both capabilities count as 0, so the bonus is 0 and the fog option is
    // still written as off.
    const int tnl = zrenderer ? zrenderer->HasCapability(zRND_CAP_TNL) : 0;
    if (tnl) bonus = 0.2f;
    const int stages = zrenderer ? zrenderer->HasCapability(zRND_CAP_MAX_BLEND_STAGES) : 0;
    if (stages == 2)
        bonus += 0.1f;
    else if (stages > 2)
        bonus += 0.2f;
    if (!tnl) {
        // range-based fog needs the device's own transform
        if (zoptions) zoptions->WriteBool("RENDERER_D3D", "zFogRadial", 0, 0);
        if (zrenderer) zrenderer->SetRadialFog(0);
    }
    return bonus;
}

zSTRING oCSystemInfo::GetScoreDescr(float score) {
    // NaN fails every comparison and ends as "NO WAY", like a negative score.
    const double s = score;
    if (s >= 1.0) return "UNBELIEVABLE";
    if (s >= 0.8) return "GREAT";
    if (s >= 0.6) return "GOOD";
    if (s >= 0.4) return "OK";
    if (s >= 0.2) return "POOR";
    if (s >= 0.0) return "BAD";
    return "NO WAY";
}

void oCSystemInfo::ScoreNow() {
    if (LogLevel3()) zERR_MESSAGE(3, 0, "B: SYS: Scoring your system ...");
    // The low bound scores 0 and the high bound 1: 950 MHz in the range 700 to 1200 gives 0.5, 600
    // MHz gives -0.2. The two bounds of a range must differ, since their difference is the
    // divisor.
    scoreCpu = (static_cast<float>(cpuMHz) - cpuLow) / (cpuHigh - cpuLow);
    // The shift drops fractions of a megabyte before the conversion to float.
    scoreMem = (static_cast<float>(memTotalBytes >> 20) - memLow) / (memHigh - memLow);
    scoreTexMem = (static_cast<float>(texMemBytes >> 20) - texLow) / (texHigh - texLow);
    scoreGraphics = GetGraphicsBonus() + 0.5f;
    scoreSound = 0.75f;
    // Weighted mean with weights 1, 2 and 2, hence the factor 0.2. Graphics 0.9 with processor and
    // memory at 0.5 gives (0.9 + 2.0) * 0.2 = 0.58, "OK". Sound and texture memory do not enter.
    scoreTotal = (scoreGraphics + 2.0f * (scoreCpu + scoreMem)) * 0.2f;
    if (LogLevel3()) {
        zERR_MESSAGE(3, 0, ScoreLine("B: SYS: Score CPU: ", scoreCpu));
        zERR_MESSAGE(3, 0, ScoreLine("B: SYS: Score Memory: ", scoreMem));
        zERR_MESSAGE(3, 0, ScoreLine("B: SYS: Score Graphics: ", scoreGraphics));
        zERR_MESSAGE(3, 0, ScoreLine("B: SYS: Score Sound: ", scoreSound));
        zERR_MESSAGE(3, 0, ScoreLine("B: SYS: Resulting Score: ", scoreTotal));
        zERR_MESSAGE(3, 0, "");
    }
    scored = 1;
}

void oCSystemInfo::ResetSettings(float quality) {
    float texDetail = 1.0f;
    float modelDetail = 0.5f;
    int music = 1;
    int sight = 0;
    zSTRING name;
    const double q = quality;
    if (q >= 0.66) {
        name = "high Quality / high Speed";
        texDetail = 1.0f, modelDetail = 0.8f, sight = 4;
    } else if (q >= 0.33) {
        name = "mid Quality / mid Speed";
        texDetail = 0.7f, modelDetail = 0.5f, sight = 3;
    } else if (q >= 0.0) {
        name = "low Quality / high Speed";
        texDetail = 0.4f, modelDetail = 0.2f, music = 0, sight = 2;
    } else {
        name = "calculated";
        int g;
        // The processor picks a base sight g, then memory and texture memory adjust it. With all
        // three scores at 0.5, g is 4, memory sets texDetail 0.8 and sight 4, and texture memory
        // lowers them to 0.6 and 3.
        if (scoreCpu > 0.8f) {
            g = 5;
        } else if (scoreCpu > 0.4f) {
            g = 4;
        } else if (scoreCpu > 0.2f) {
            modelDetail = 0.4f, g = 3;
        } else {
            modelDetail = 0.3f, g = 2;
        }
        if (scoreMem > 0.8f) {
            sight = g + 1;
        } else if (scoreMem > 0.4f) {
            texDetail = 0.8f, sight = g;
        } else if (scoreMem > 0.2f) {
            texDetail = 0.6f, sight = g - 1;
        } else {
            // the float just below 0.4: with the texture-memory step it reaches 0
            texDetail = 0.39999998f, music = 0, sight = g - 2;
        }
        if (!(scoreTexMem > 0.6f)) {
            if (!(scoreTexMem > 0.35f)) {
                texDetail -= 0.4f, sight -= 2;
            } else {
                texDetail -= 0.2f, sight -= 1;
            }
        }
        // Needed for the lowest memory step: 0.39999998 - 0.4 is slightly negative and becomes 0
        // here.
        texDetail = texDetail < 0.0f ? 0.0f : (texDetail > 1.0f ? 1.0f : texDetail);
        modelDetail = modelDetail < 0.0f ? 0.0f : (modelDetail > 1.0f ? 1.0f : modelDetail);
    }
    if (zoptions) {
        zoptions->WriteInt("PERFORMANCE", "sightValue", sight, 0);
        zoptions->WriteReal(zOPT_SEC_INTERNAL, "texDetailIndex", texDetail, 0);
        zoptions->WriteReal("PERFORMANCE", "modelDetail", modelDetail, 0);
        zoptions->WriteBool(zOPT_SEC_SOUND, "musicEnabled", music, 0);
    }
    if (LogLevel3()) {
        zERR_MESSAGE(3, 0, "B: SYS: Resulting settings: " + name);
        zERR_MESSAGE(3, 0, "B: SYS: gameSight: " + zSTRING(sight));
        zERR_MESSAGE(3, 0, "B: SYS: gameModelDetail: " + Two(modelDetail));
        zERR_MESSAGE(3, 0, "B: SYS: gameTextureDetail: " + Two(texDetail));
        zERR_MESSAGE(3, 0, music ? "B: SYS: Music enabled" : "B: SYS: Music disabled");
    }
}
