#pragma once
// Test support for the robust tracer and the movement messages: characters with a human AI in a
// world of boxes (detecttest) whose movement helpers are stand-ins (a turn of at most 15 degrees
// a frame, counted stand-ups; a scripted chasm probe, a scripted ledge class, counted jumps), and
// a walk step standing in for the walk animations' root motion.

#include "engine/world/spatial/zCollisionObjectChar.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/detect_fixture.h"

#include <cmath>

namespace movetest {

struct FakeHelpers {
    float chasmDepth = -1; // < 0: no chasm
    int ledge = 0;
    int canJump = 1;
    int walkable = 1;
    int jumps = 0;
    int standUps = 0;
    static FakeHelpers& Get() {
        static FakeHelpers f;
        return f;
    }
};

// A character whose turn and stand-up are the stand-ins.
class FakeHelperNpc : public oCNpc {
public:
    float Turn(const zVEC3& pos) override {
        float azi = 0, elev = 0;
        GetAngles(pos, azi, elev);
        const float step = std::fmax(-15.0f, std::fmin(15.0f, azi));
        GetAnictrl()->TurnDegrees(step, 0);
        return std::fabs(azi);
    }
    void StandUp(int, int) override { ++FakeHelpers::Get().standUps; }
};

// A controller whose jumps, ledge classes, walkable test and chasm probe are the stand-ins.
class FakeHelperAI : public oCAIHuman {
public:
    int JumpForward() override {
        ++FakeHelpers::Get().jumps;
        return 4;
    }
    int CanJumpLedge() override { return FakeHelpers::Get().ledge; }
    int CanJump(int) override { return FakeHelpers::Get().canJump; }
    int CanWalkOnPoly(const zVEC3&) const override { return FakeHelpers::Get().walkable; }
    int DetectChasm(const zVEC3&, const zVEC3&, float& depth, zVEC3&) override {
        if (FakeHelpers::Get().chasmDepth < 0) return 0;
        depth = FakeHelpers::Get().chasmDepth;
        return 1;
    }
};

struct MoveTest : detecttest::DetectTest {
    oCAIHuman* (*savedCreate)() = nullptr;

    void SetUp() override {
        DetectTest::SetUp();
        FakeHelpers::Get() = FakeHelpers{};
        newNpc = []() -> oCNpc* { return new FakeHelperNpc; };
        savedCreate = oCNpc::s_createHumanAI;
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new FakeHelperAI; };
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallItemHandlers();
        ztimer.frameTimeFloat = 100;
        ztimer.frameTime = 100;
    }
    void TearDown() override {
        DetectTest::TearDown();
        oCNpc::s_createHumanAI = savedCreate;
    }
    // A character with a human AI (no model: it always stands and walks), its collision object
    // and a turn speed of 0.15 degrees per millisecond, facing +z.
    oCNpc* Walker(const zVEC3& at = zVEC3()) {
        oCNpc* npc = Body(at);
        npc->InitHumanAI();
        npc->CreateCollisionObject();
        npc->turnSpeed = 0.15f;
        return npc;
    }
    static zCCollObjectCharacter* Coll(oCNpc* npc) {
        return dynamic_cast<zCCollObjectCharacter*>(npc->GetCollisionObject());
    }
    // The walk animation's root motion: the distance along the heading.
    static void Step(oCNpc* npc, float distance) {
        npc->SetPositionWorld(npc->GetPositionWorld() + npc->GetAtVectorWorld() * distance);
    }
    // Frames of tracing and stepping until the trace is over; the frames taken (limit + 1 when
    // it never ended).
    static int Walk(oCNpc* npc, float stepPerFrame, int limit, float* widest = nullptr) {
        for (int frame = 1; frame <= limit; ++frame) {
            if (npc->RobustTrace()) return frame;
            Step(npc, stepPerFrame);
            if (widest) *widest = std::fmax(*widest, std::fabs(npc->GetPositionWorld().x));
        }
        return limit + 1;
    }
};

} // namespace movetest
