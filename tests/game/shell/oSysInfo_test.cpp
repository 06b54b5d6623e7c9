// System scores, score words and the performance presets on injected machine values.
#include "game/shell/oGameManager.h"
#include "game/shell/oSysInfo.h"
#include "tests/game/shell/options_fixture.h"

#include <cmath>

namespace {

using shelltest::ShellTest;

// A machine whose queries answer what the test says (or fail).
struct InjectedInfo : oCSystemInfo {
    // Either flag set to false makes its query return false and leave the output arguments
    // untouched.
    bool memOk = true, cpuOk = true;
    // The ull suffix makes the shift 64 bits wide; a plain 2048 << 20, the size a later test uses,
    // would not fit a signed 32-bit int.
    std::uint64_t total = 512ull << 20;
    std::uint32_t mhz = 1200;
    bool QueryMemory(std::uint64_t& t, std::uint64_t& a) override {
        if (!memOk) return false;
        t = a = total;
        return true;
    }
    bool QueryProcessor(std::uint32_t& m, zSTRING& vendor) override {
        if (!cpuOk) return false;
        m = mhz;
        vendor = "TestVendor";
        return true;
    }
    // The record of faults already logged is static, so it outlives a single object and a single
    // test. Clearing it lets the messages appear again.
    static void ForgetFaults() { S_ResetFaultsLogged(); }
};

class SysInfo : public ShellTest {};

TEST_F(SysInfo, ScoresTheMachineAgainstTheReferenceRanges) {
    struct Case {
        std::uint32_t mhz;
        std::uint64_t memMB, texMB;
        int tnl, stages;
        float cpu, mem, tex, graphics, total;
        const char* totalWord;
    };
    // The rows fit linear scales: CPU (MHz - 700) / 500, memory (MB - 256) / 256, texture memory
    // (MB - 16) / 48. Graphics starts at 0.5 and gains 0.2 for tnl, plus 0.1 for two or 0.2 for
    // three blend stages. The total is 0.4 CPU + 0.4 memory + 0.2 graphics, so texture memory and
    // sound do not move it: the third row gives 0.2 + 0.2 + 0.16 = 0.56.
    for (const Case& c : {
             Case{1200, 512, 64, 1, 3, 1.0f, 1.0f, 1.0f, 0.9f, 0.98f, "GREAT"},
             Case{700, 256, 16, 0, 0, 0.0f, 0.0f, 0.0f, 0.5f, 0.1f, "BAD"},
             Case{950, 384, 40, 1, 2, 0.5f, 0.5f, 0.5f, 0.8f, 0.56f, "OK"},
             Case{700, 256, 16, 0, 2, 0.0f, 0.0f, 0.0f, 0.6f, 0.12f, "BAD"},
             // far beyond the ranges: kept unclamped
             Case{1700, 1024, 8, 1, 1, 2.0f, 3.0f, -1.0f / 6.0f, 0.7f, 2.14f, "UNBELIEVABLE"},
             Case{450, 128, 16, 0, 0, -0.5f, -0.5f, 0.0f, 0.5f, -0.3f, "NO WAY"},
         }) {
        SCOPED_TRACE(c.mhz);
        // The graphics score comes from the renderer, so the fake must be set before ScoreNow; CPU
        // and memory figures are fields of info.
        rnd.tnl = c.tnl, rnd.blendStages = c.stages;
        oCSystemInfo info;
        info.cpuMHz = c.mhz;
        info.memTotalBytes = c.memMB << 20;
        info.texMemBytes = c.texMB << 20;
        EXPECT_EQ(info.scored, 0);
        info.ScoreNow();
        EXPECT_EQ(info.scored, 1);
        EXPECT_NEAR(info.scoreCpu, c.cpu, 1e-6);
        EXPECT_NEAR(info.scoreMem, c.mem, 1e-6);
        EXPECT_NEAR(info.scoreTexMem, c.tex, 1e-6);
        EXPECT_NEAR(info.scoreGraphics, c.graphics, 1e-6);
        EXPECT_FLOAT_EQ(info.scoreSound, 0.75f);
        EXPECT_NEAR(info.scoreTotal, c.total, 1e-5);
        EXPECT_EQ(oCSystemInfo::GetScoreDescr(info.scoreTotal).ToStdString(), c.totalWord);
    }
}

TEST_F(SysInfo, ScoringLogsEveryScoreWithItsWord) {
    oCSystemInfo info;
    info.cpuMHz = 1200;
    info.memTotalBytes = 512ull << 20;
    info.ScoreNow();
    // Graphics 0.9 follows from the fake's defaults, tnl 1 and three blend stages; the result is
    // 0.4 + 0.4 + 0.18 = 0.98.
    for (const char* line : {"B: SYS: Scoring your system ...", "B: SYS: Score CPU: 1 [UNBELIEVABLE]",
                             "B: SYS: Score Memory: 1 [UNBELIEVABLE]", "B: SYS: Score Graphics: 0.9 [GREAT]",
                             "B: SYS: Score Sound: 0.75 [GOOD]", "B: SYS: Resulting Score: 0.98 [GREAT]"})
        EXPECT_EQ(Logged(line), 1) << line;
}

TEST_F(SysInfo, ScoreWordsByTheFirstThresholdReached) {
    struct Case {
        float score;
        const char* word;
    };
    // A lower bound belongs to its word: 0.8 is GREAT, 0.79 is GOOD. Zero is still BAD, and
    // negative scores, possible because nothing clamps them, give NO WAY.
    for (const Case& c : {Case{1.0f, "UNBELIEVABLE"}, Case{1.5f, "UNBELIEVABLE"}, Case{0.99f, "GREAT"},
                          Case{0.8f, "GREAT"}, Case{0.79f, "GOOD"}, Case{0.6f, "GOOD"}, Case{0.4f, "OK"},
                          Case{0.2f, "POOR"}, Case{0.19f, "BAD"}, Case{0.0f, "BAD"}, Case{-0.01f, "NO WAY"}})
        EXPECT_EQ(oCSystemInfo::GetScoreDescr(c.score).ToStdString(), c.word) << c.score;
}

TEST_F(SysInfo, WithoutTransformAndLightRadialFogIsSwitchedOff) {
    Set("RENDERER_D3D", "zFogRadial", "1");
    rnd.tnl = 1;
    oCSystemInfo().GetGraphicsBonus();
    EXPECT_EQ(Saved("RENDERER_D3D", "zFogRadial"), "1");
    EXPECT_TRUE(rnd.radialFog.empty());

    rnd.tnl = 0;
    rnd.blendStages = 2;
    // The call has effects besides its result: it saves the option as 0 and tells the renderer
    // once. The 0.1 is for the two blend stages alone.
    EXPECT_NEAR(oCSystemInfo().GetGraphicsBonus(), 0.1f, 1e-6);
    EXPECT_EQ(Saved("RENDERER_D3D", "zFogRadial"), "0");
    EXPECT_EQ(rnd.radialFog, std::vector<int>{0});

    // without a renderer the option alone is written
    zrenderer = nullptr;
    // Back to 1, because the step before left 0 and the check below would then pass without any
    // write.
    Set("RENDERER_D3D", "zFogRadial", "1");
    EXPECT_FLOAT_EQ(oCSystemInfo().GetGraphicsBonus(), 0.0f);
    EXPECT_EQ(Saved("RENDERER_D3D", "zFogRadial"), "0");
}

struct Preset {
    int sight;
    float tex, model;
    int music;
};

Preset WrittenPreset(ShellTest& t, zCOption& o) {
    (void)t;
    // Temporary reading is off just for these reads, so that they see what was saved, and goes on
    // again before returning.
    o.SetReadTemp(false);
    // The default -99 matches no expected preset, so a key that was never written shows up as a
    // mismatch.
    Preset p{o.ReadInt("PERFORMANCE", "sightValue", -99), o.ReadReal("INTERNAL", "texDetailIndex", -99),
             o.ReadReal("PERFORMANCE", "modelDetail", -99), o.ReadBool("SOUND", "musicEnabled", -99)};
    o.SetReadTemp(true);
    return p;
}

TEST_F(SysInfo, FixedQualityPresets) {
    struct Case {
        float quality;
        Preset p;
        const char* name;
    };
    // The pairs 0.66/0.65 and 0.33/0.32 sit on either side of the two switches between presets;
    // 0.66 and 0.33 themselves belong to the better one.
    for (const Case& c : {Case{1.0f, {4, 1.0f, 0.8f, 1}, "high Quality / high Speed"},
                          Case{0.66f, {4, 1.0f, 0.8f, 1}, "high Quality / high Speed"},
                          Case{0.65f, {3, 0.7f, 0.5f, 1}, "mid Quality / mid Speed"},
                          Case{0.5f, {3, 0.7f, 0.5f, 1}, "mid Quality / mid Speed"},
                          Case{0.33f, {3, 0.7f, 0.5f, 1}, "mid Quality / mid Speed"},
                          Case{0.32f, {2, 0.4f, 0.2f, 0}, "low Quality / high Speed"},
                          Case{0.0f, {2, 0.4f, 0.2f, 0}, "low Quality / high Speed"}}) {
        SCOPED_TRACE(c.quality);
        // The options carry over from row to row, but the log must start empty for the counts of 1
        // below to hold.
        log.lines.clear();
        oCSystemInfo info;
        info.ResetSettings(c.quality);
        const Preset p = WrittenPreset(*this, options);
        EXPECT_EQ(p.sight, c.p.sight);
        EXPECT_FLOAT_EQ(p.tex, c.p.tex);
        EXPECT_FLOAT_EQ(p.model, c.p.model);
        EXPECT_EQ(p.music, c.p.music);
        EXPECT_EQ(Logged(std::string("B: SYS: Resulting settings: ") + c.name), 1);
        EXPECT_EQ(Logged(c.p.music ? "B: SYS: Music enabled" : "B: SYS: Music disabled"), 1);
    }
}

TEST_F(SysInfo, CalculatedPresetFromTheScores) {
    struct Case {
        float cpu, mem, tex;
        Preset p;
    };
    // The third and last rows differ in texture score alone: 0.9 to 0.6 costs one step of sight
    // and 0.2 of texture detail. The three rows with CPU 0.9 share model detail 0.5 whatever the
    // other scores. Music is off where memory scores 0.2 or less, even with CPU at 0.9.
    for (const Case& c : {
             // everything poor: 2 - 2 - 2, the texture detail just below 0.4 minus 0.4 clamped
             Case{0.1f, 0.1f, 0.1f, {-2, 0.0f, 0.3f, 0}},
             Case{0.2f, 0.2f, 0.35f, {-2, 0.0f, 0.3f, 0}},
             Case{0.9f, 0.9f, 0.9f, {6, 1.0f, 0.5f, 1}},
             Case{0.5f, 0.5f, 0.5f, {3, 0.6f, 0.5f, 1}},
             Case{0.3f, 0.3f, 0.7f, {2, 0.6f, 0.4f, 1}},
             Case{0.9f, 0.1f, 0.2f, {1, 0.0f, 0.5f, 0}},
             Case{0.9f, 0.9f, 0.6f, {5, 0.8f, 0.5f, 1}},
         }) {
        SCOPED_TRACE(testing::Message() << c.cpu << " " << c.mem << " " << c.tex);
        oCSystemInfo info;
        info.scoreCpu = c.cpu, info.scoreMem = c.mem, info.scoreTexMem = c.tex;
        // A negative quality selects the calculated preset. The scores assigned above are used as
        // they stand, without a call to ScoreNow.
        info.ResetSettings(-0.5f);
        const Preset p = WrittenPreset(*this, options);
        EXPECT_EQ(p.sight, c.p.sight);
        EXPECT_NEAR(p.tex, c.p.tex, 1e-6);
        EXPECT_FLOAT_EQ(p.model, c.p.model);
        EXPECT_EQ(p.music, c.p.music);
    }
    // The log is not cleared between rows, so the seven rows add up to seven lines.
    EXPECT_EQ(Logged("B: SYS: Resulting settings: calculated"), 7);
}

TEST_F(SysInfo, AnalysisTakesTheQueriesAndTheRendererTextureMemory) {
    InjectedInfo info;
    // This is 2^31 bytes, one more than a signed 32-bit value holds, so a narrowing to int on the
    // way would show.
    info.total = 2048ull << 20;
    info.mhz = 2400;
    rnd.texMem = 128 << 20;
    info.AnalyseNow();
    EXPECT_EQ(info.cpuMHz, 2400u);
    EXPECT_EQ(info.cpuVendor.ToStdString(), "TestVendor");
    EXPECT_EQ(info.memTotalBytes, 2048ull << 20);
    EXPECT_EQ(info.texMemBytes, 128ull << 20);
}

TEST_F(SysInfo, FailedQueriesKeepTheDefaultsAndAreLoggedOnce) {
    // An earlier test may already have used up the one message per fault, which would make the
    // counts below 0.
    InjectedInfo::ForgetFaults();
    zrenderer = nullptr;
    // Each run builds a new object, so a count of 1 after two runs shows that the record is not
    // kept per object.
    for (int run = 0; run < 2; ++run) {
        InjectedInfo info;
        info.memOk = info.cpuOk = false;
        info.AnalyseNow();
        EXPECT_EQ(info.cpuMHz, 555u);
        // The defaults are whole megabytes: 0x7B00000 is 123 MB and 0x2100000 below is 33 MB, the
        // latter kept because there is no renderer to ask.
        EXPECT_EQ(info.memTotalBytes, 0x7B00000u);
        EXPECT_EQ(info.texMemBytes, 0x2100000u);
    }
    EXPECT_EQ(Logged("B: SYS: Failed to analyse CPU"), 1);
    EXPECT_EQ(Logged("B: SYS: Failed to analyse memory"), 1);
    InjectedInfo::ForgetFaults();
}

TEST_F(SysInfo, InitSettingsWritesTheCalculatedPreset) {
    CGameManager().InitSettings();
    EXPECT_EQ(Logged("B: SYS: Resulting settings: calculated"), 1);
    // The values are not compared, just that each key now has an entry; Saved returns "<missing>"
    // for one without.
    for (const auto& [sec, key] :
         {std::pair{"PERFORMANCE", "sightValue"}, std::pair{"INTERNAL", "texDetailIndex"},
          std::pair{"PERFORMANCE", "modelDetail"}, std::pair{"SOUND", "musicEnabled"}})
        EXPECT_NE(Saved(sec, key), "<missing>") << key;
}

} // namespace
