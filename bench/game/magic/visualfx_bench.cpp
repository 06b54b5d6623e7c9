// oCVisualFX::SetByScript of an instance that sets every member, with eight emitter keys (every
// member set), a light preset and a child effect, against the reference: the parser's
// CreateInstance of the same instance over an effect, which is the script work alone. Each round
// gives both sides a batch of fresh effects made beforehand (untimed) and releases them after
// (untimed); processor time of the whole process; the figure is the median of the per-round
// ratios of interleaved rounds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/game/magic/effect_script.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/world/zVobLight.h"
#include "game/npc/magic/oVisFX.h"

namespace {

// Effects in one batch. Each side gets its own batch every round, and us_per_effect divides by
// this number.
constexpr int kEffects = 200;
constexpr int kRounds = 9;

// FX_FULL names FX_FULL_CHILD both as its spawned effect and as its collision effects, so both
// instances have to stay in this text. The key instances are appended to it before loading.
const char* const kInstances = R"(
instance FX_FULL (CFX_BASE) {
    VISNAME = "FX_FULL_PFX"; VISSCALE_S = "10 20 30"; VISOPACITY = 0.8; VISBLENDMODE_S = "ADD";
    VISANIRATE = 10; VISANILOOP = 1; EMTRJMODE_S = "TARGET SPLINE FOLLOW"; EMTRJSTARTNODE = "ZS_RIGHTHAND";
    EMTRJENDNODE = "BIP01 HEAD"; EMTRJAIMDIST = 8; EMTRJAIMYAW = 10; EMTRJAIMPITCH = 5; EMTRJNUMKEYS = 3;
    EMTRJNUMKEYSRANGE = 2; EMTRJPITCHJITTER = 4; EMTRJYAWJITTER = 6; EMTRJKEYDISTJITTER = 8;
    EMTRJREPEAT_S = "PINGPONG"; EMTRJEASING_S = "SINE"; EMTRJEASESPEED = 2; EMTRJREAIMDELAY = 0.3;
    EMTRJREAIMTARGETONLY = 1; EMFXSPAWN_S = "FX_FULL_CHILD"; EMFXCHARGEORIGIN_S = ""; EMFXCHARGETARGET_S = "";
    EMFXSTARTDELAY = 0; EMFXSPAWNOWNTRJ = 0; EMCOLLDYNACTION_S = "COLLIDE CREATEONCE";
    EMCOLLSTATACTION_S = "BOUNCE CREATE"; EMCOLLSTATFX = "FX_FULL_CHILD"; EMCOLLDYNFX = "FX_FULL_CHILD";
    EMCOLLDYNTARGETFX = "FX_FULL_CHILD"; EMCOLLSTATALIGN_S = "COLLISIONNORMAL"; EMCOLLDYNALIGN_S = "COLLISIONNORMAL";
    EMFXLIFETIME = 4; EMCHECKCOLLISION = 1; EMFITSHAPETOORIGIN = 1; EMCHARGEKEYSTEP = 0.5; EMGRAVITY = -10;
    EMSPIN_S = "0 45 0"; USERTEXT[0] = "1"; USERTEXT[1] = "2"; USERTEXT[2] = "3"; USERTEXT[3] = "4";
    USERTEXT[4] = "5"; LIGHTPRESETNAME = "BENCH_LIGHT"; SFXID = ""; SFXAMBIENT = 1; SENDSASSESSMAGIC = 1;
    DAMAGEINTERVAL = 1.5;
};
instance FX_FULL_CHILD (CFX_BASE) { VISNAME = "FX_CHILD_PFX"; EMTRJMODE_S = "FIXED"; };
)";

// Script text of one emitter key. Only the instance name differs between keys, so all eight cost
// the parser the same kind of work.
std::string Key(const std::string& name) {
    return "instance " + name + R"( (C_PARTICLEFXEMITKEY) {
    KEYVISUAL = "FX_FULL_PFX"; KEYVISSIZESCALE = 2; KEYSCALEDURATION = 0.5; KEYEMITRATE = 40; KEYTOGGLE28 = 1;
    KEYTOGGLELOOP = 0; KEYPFXSCALE = 1.5; KEYGRAVITY_S = "0 -1 0"; KEYSHAPEDIM_S = "10 20 30"; KEYTOGGLE144 = 1;
    KEYEMITFLOAT220 = 2; KEYEMITFLOAT140 = 3; KEYSHAPEOFFSET_S = "0 10 0"; KEYEMITSTRING120 = "RAND";
    KEYDIRMODE_S = "TARGET"; KEYEMITSTRING244 = "OBJECT"; KEYDIRFLAG_S = "OBJECT"; KEYDIRTARGET_S = "0 0 100";
    KEYEMITFLOAT320 = 0.5; KEYEMITFLOAT328 = 800; KEYEMITFLOAT496 = 200; KEYLIGHTPRESET = "BENCH_LIGHT";
    KEYLIGHTRANGE = 300; SFXID = ""; KEYSFXAMBIENT = 1; KEYCASTFX = "FX_FULL_CHILD"; KEYGRAVITY = -5;
    KEYSPIN_S = "0 0 90"; KEYTRJMODE_S = "TARGET LINE"; KEYEASESPEED = 900; KEYCHECKCOLLISION = 1; KEYLIFETIME = 3;
};
)";
}

// Holds everything the effects need while they live: scratch directory, parser and light preset.
// ok turns true only at the end of the constructor, so an early return leaves it false, and the
// destructor still runs then.
struct Installation {
    korvad_bench::ScratchDir dir{"korvad_visualfx_bench"};
    int index = -1;
    bool ok = false;

    Installation() {
        if (dir.Path().empty()) return;
        std::string keys;
        for (const char* phase :
             {"OPEN", "INIT", "CAST", "STOP", "INVEST_1", "INVEST_2", "INVEST_3", "COLLIDE"})
            keys += Key(std::string("FX_FULL_KEY_") + phase);
        // Registered before any effect is set up, because FX_FULL and its keys refer to
        // BENCH_LIGHT by name.
        zCVobLight preset;
        preset.SetRange(250, 1);
        preset.AddThisToPresetList("BENCH_LIGHT");
        if (!korvad_bench::LoadEffectScript(dir.Path(), kInstances + keys, "FX_FULL")) return;
        // Looked up once here, so the reference side spends no timed work on finding the name.
        index = oCVisualFX::fxParser->GetIndex("FX_FULL");
        ok = true;
    }
    ~Installation() {
        korvad_bench::UnloadEffectScript();
        zCVobLight::CleanupVobLight();
    }
};

// The caller owns one reference to each effect and gives it back through Release.
std::vector<oCVisualFX*> FreshEffects() {
    std::vector<oCVisualFX*> fx(kEffects);
    for (oCVisualFX*& e : fx)
        e = new oCVisualFX;
    return fx;
}

// Clearing the vector leaves no pointers to effects that were given up.
void Release(std::vector<oCVisualFX*>& fx) {
    for (oCVisualFX* e : fx)
        e->Release();
    fx.clear();
}

void BM_SetByScriptWithKeys(benchmark::State& state) {
    // Declared first so that it outlives the effects: every batch below is released before the
    // parser shuts down.
    Installation inst;
    if (!inst.ok) {
        state.SkipWithError("the effect script did not load");
        return;
    }
    {
        // the instance loads as a whole
        std::vector<oCVisualFX*> probe = FreshEffects();
        // Only the first effect of the batch is set up; the others are released untouched. Work
        // done only on first use also falls here, ahead of the timing.
        probe[0]->SetByScript("FX_FULL");
        // Eight keys match the eight phases written by Installation, and the single child comes
        // from EMFXSPAWN_S. Without this check a partly loaded instance would give a ratio that
        // looks too good.
        const bool whole = probe[0]->emitterKeys.GetNum() == 8 && probe[0]->light &&
                           probe[0]->sharedTrjChildren.GetNum() == 1;
        Release(probe);
        if (!whole) {
            state.SkipWithError("the instance did not load with its keys, light and child");
            return;
        }
    }
    auto ours = [&] {
        std::vector<oCVisualFX*> fx = FreshEffects();
        // Only this inner lambda is timed, in seconds; making and releasing the batch stay
        // outside.
        const double s = korvad_bench::TimeProcess([&] {
            for (oCVisualFX* e : fx)
                e->SetByScript("FX_FULL");
        });
        Release(fx);
        return s;
    };
    auto reference = [&] {
        std::vector<oCVisualFX*> fx = FreshEffects();
        const double s = korvad_bench::TimeProcess([&] {
            // Fills the effect's script members by index and stops there, with no keys, light or
            // child built from them.
            for (oCVisualFX* e : fx)
                oCVisualFX::fxParser->CreateInstance(inst.index, e, "CFX_BASE");
        });
        Release(fx);
        return s;
    };
    std::vector<double> ratios;
    double sum = 0;
    long long n = 0;
    for (auto _ : state) {
        const double a = ours();
        const double b = reference();
        sum += a;
        ++n;
        // A reference time of zero would divide by zero, so that round gives no ratio, though it
        // still counts in sum and n.
        if (b > 0) ratios.push_back(a / b);
    }
    state.counters["ratio"] = korvad_bench::Median(ratios);
    // Seconds per round to microseconds per effect: a mean of 0.02 s over 200 effects gives 100.
    state.counters["us_per_effect"] = n > 0 ? sum / double(n) / kEffects * 1e6 : 0;
    // Measures afresh after the loop, so the printed median can differ slightly from the ratio
    // counter.
    korvad_bench::PrintMedianRatio("SetByScript with 8 keys / CreateInstance", kRounds, ours, reference);
}
// The time reported per iteration covers both sides and their untimed setup, so the counters are
// the figures to read.
BENCHMARK(BM_SetByScriptWithKeys)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

BENCHMARK_MAIN();
