// One frame of robust traces for 100 characters in a fixture level of box walls, each walking to
// a target beyond the walls, against the world ray tests the tracer makes for them (the knee-high
// and the body-high ray ahead of every character), on processor time. Both sides run in turn in
// each frame from the state the frame before left; the characters step along their heading
// between frames as their walk animation would carry them.
#include "engine/base/zTimer.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCharacters = 100;
constexpr float kFrameMs = 16.0f;

// A visual that is only its box, so that traces stop at it.
class tBoxVisual : public zCVisual {
public:
    tBoxVisual(const zVEC3& half, float bottom) {
        box.mins = zVEC3(-half.x, bottom, -half.z);
        box.maxs = zVEC3(half.x, bottom + 2 * half.y, half.z);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return zSTRING("BOX"); }
    zTBBox3D box;
};

void GiveBox(zCVob* vob, const zVEC3& half, float bottom) {
    auto* visual = new tBoxVisual(half, bottom);
    vob->SetVisual(visual);
    visual->Release();
}

// A character that turns at most 10 degrees a frame toward the point.
class tTurningNpc : public oCNpc {
public:
    float Turn(const zVEC3& pos) override {
        float azi = 0, elev = 0;
        GetAngles(pos, azi, elev);
        GetAnictrl()->TurnDegrees(std::fmax(-10.0f, std::fmin(10.0f, azi)), 0);
        return std::fabs(azi);
    }
};

// A controller that never jumps, finds no ledge, walkable floor or chasm: the tracer alone.
class tTracerAI : public oCAIHuman {
public:
    int JumpForward() override { return 0; }
    int CanJumpLedge() override { return 0; }
    int CanJump(int) override { return 0; }
    int CanWalkOnPoly(const zVEC3&) const override { return 0; }
    int DetectChasm(const zVEC3&, const zVEC3&, float&, zVEC3&) override { return 0; }
};

struct tWorkload {
    zCWorld* world = nullptr;
    oCAIHuman* (*savedCreate)() = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<zCVob*> walls;

    tWorkload() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
        savedCreate = oCNpc::s_createHumanAI;
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new tTracerAI; };
        world = new zCWorld;
        // a row of walls across the field, with gaps
        for (int i = 0; i < 20; ++i) {
            auto* wall = new zCVob;
            GiveBox(wall, zVEC3(150, 150, 10), -150);
            wall->SetCollDetDyn(1);
            wall->SetPositionWorld(zVEC3(i * 400.0f, 0, 1500));
            world->AddVob(wall);
            walls.push_back(wall);
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new tTurningNpc;
            npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 10;
            GiveBox(npc, zVEC3(30, 90, 30), 0);
            npc->SetPositionWorld(zVEC3((i % 20) * 400.0f + (i / 20) * 60.0f, 0, (i / 20) * 100.0f));
            world->AddVob(npc);
            npc->InitHumanAI();
            npc->turnSpeed = 0.15f;
            npcs.push_back(npc);
        }
        Restart();
    }
    ~tWorkload() {
        for (oCNpc* npc : npcs) {
            world->RemoveVob(npc);
            npc->DeleteHumanAI();
            npc->Release();
        }
        for (zCVob* wall : walls) {
            world->RemoveVob(wall);
            wall->Release();
        }
        world->Release();
        oCNpc::s_createHumanAI = savedCreate;
    }
    // Every character gets a far target beyond the walls again.
    void Restart() {
        for (oCNpc* npc : npcs) {
            zVEC3 target = npc->GetPositionWorld() + zVEC3(0, 0, 3000);
            npc->RbtInit(target, nullptr);
        }
    }
    void TraceFrame() {
        int over = 0;
        for (oCNpc* npc : npcs)
            over += npc->RobustTrace();
        if (over == kCharacters) Restart();
    }
    // The rays the tracer casts ahead of each character in a frame.
    void RayFrame() {
        for (oCNpc* npc : npcs) {
            const zVEC3 at = npc->GetPositionWorld();
            const zVEC3 ahead = npc->GetAtVectorWorld() * 130;
            world->TraceRayNearestHit(zVEC3(at.x, at.y + 10, at.z), ahead, npc, 0x8a1);
            world->TraceRayNearestHit(at, ahead, npc, 0xa5);
        }
    }
    void Walk() {
        for (oCNpc* npc : npcs)
            npc->SetPositionWorld(npc->GetPositionWorld() + npc->GetAtVectorWorld() * 5);
    }
};

void BM_RobustTrace100(benchmark::State& state) {
    tWorkload w;
    std::vector<double> ratios;
    double sum = 0;
    long long n = 0;
    for (auto _ : state) {
        const double a = korvad_bench::TimeProcess([&] { w.TraceFrame(); });
        const double b = korvad_bench::TimeProcess([&] { w.RayFrame(); });
        // the walk animations' root motion, outside both timings
        w.Walk();
        sum += a;
        ++n;
        if (b > 0) ratios.push_back(a / b);
    }
    state.counters["ratio"] = korvad_bench::Median(ratios);
    state.counters["ms_per_frame"] = n > 0 ? sum / double(n) * 1000.0 : 0;
}
BENCHMARK(BM_RobustTrace100)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
