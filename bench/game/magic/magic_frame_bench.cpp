// The magic a character carries each frame: an open circle of seven spells turning its symbols
// (DoPerFrame), and the border guard measuring the player in "NEWWORLD" (DoCheck), each against
// the frame's character processing alone (ProcessNpc of a character that is not the player, so
// its guard returns at once). Each run repeats the call a few hundred times from the same state,
// on processor time.
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/npc/magic/oMagFrontier.h"
#include "game/npc/magic/oMagic.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCalls = 400;

struct tWorkload {
    zCWorld* world = nullptr;
    oCNpc* caster = nullptr;
    oCNpc* other = nullptr;
    std::vector<oCItem*> runes;

    tWorkload() {
        zerr.SetFilterLevel(-1);
        ztimer.frameTimeFloat = 16;
        world = new zCWorld;
        caster = new oCNpc;
        caster->attribute[NPC_ATR_HITPOINTS] = 10;
        caster->SetPositionWorld(zVEC3(-28000, 0, -9000)); // 2 km from the border line
        world->AddVob(caster);
        other = new oCNpc;
        other->attribute[NPC_ATR_HITPOINTS] = 10;
        world->AddVob(other);
        caster->MakeSpellBook();
        oCMag_Book* book = caster->GetSpellBook();
        for (int i = 0; i < 7; ++i) {
            auto* rune = new oCItem;
            rune->spell = i;
            book->Register(rune, 1);
            runes.push_back(rune);
        }
        book->Open(1);
        // past the opening: the circle at rest, its front spell's delay running
        for (int i = 0; i < 20; ++i)
            book->DoPerFrame();
        oTMagFrontierHooks h;
        h.gameWorld = [] { return Work().world; };
        h.worldName = [](zCWorld*) { return zSTRING("NEWWORLD"); };
        oCMagFrontier::S_SetHooks(h);
        oCNpc::player = caster;
    }
    static tWorkload& Work();
    void Circle() {
        for (int i = 0; i < kCalls; ++i)
            caster->GetSpellBook()->DoPerFrame();
    }
    void Border() {
        for (int i = 0; i < kCalls; ++i)
            caster->magFrontier.DoCheck();
        benchmark::DoNotOptimize(oCMagFrontier::oceanZone);
    }
    void Character() {
        for (int i = 0; i < kCalls; ++i)
            other->ProcessNpc();
    }
};

tWorkload& tWorkload::Work() {
    static tWorkload w;
    return w;
}

// "ratio": an open seven-spell circle's frame over a character's frame processing.
void BM_OpenCircleOverCharacterFrame(benchmark::State& state) {
    tWorkload& w = tWorkload::Work();
    korvad_bench::TimeRatioLoop(
        state, [&] { w.Circle(); }, [&] { w.Character(); });
}

// "ratio": the border check of the player over a character's frame processing.
void BM_BorderCheckOverCharacterFrame(benchmark::State& state) {
    tWorkload& w = tWorkload::Work();
    korvad_bench::TimeRatioLoop(
        state, [&] { w.Border(); }, [&] { w.Character(); });
}

} // namespace

BENCHMARK(BM_OpenCircleOverCharacterFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BorderCheckOverCharacterFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
