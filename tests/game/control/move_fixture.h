#pragma once
// Test support for the robust tracer and the movement messages: characters with a human AI in a
// world of boxes (detecttest), stand-ins for player control's movement helpers (a turn of at
// most 15 degrees a frame, a scripted chasm probe, a scripted ledge class, counted jumps), and a
// walk step standing in for the walk animations' root motion.

#include "engine/spatial/zCollisionObjectChar.h"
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
    static oTNpcMoveHelperHooks Hooks() {
        oTNpcMoveHelperHooks h;
        h.turn = [](oCNpc* npc, const zVEC3& pos) {
            float azi = 0, elev = 0;
            npc->GetAngles(pos, azi, elev);
            const float step = std::fmax(-15.0f, std::fmin(15.0f, azi));
            npc->GetAnictrl()->TurnDegrees(step, 0);
            return std::fabs(azi);
        };
        h.standUp = [](oCNpc*, int, int) { ++Get().standUps; };
        h.jumpForward = [](oCAniCtrl_Human*) {
            ++Get().jumps;
            return 4;
        };
        h.canJumpLedge = [](oCAniCtrl_Human*) { return Get().ledge; };
        h.canJump = [](oCAniCtrl_Human*, int) { return Get().canJump; };
        h.canWalkOnPoly = [](oCAniCtrl_Human*, const zVEC3&) { return Get().walkable; };
        h.detectChasm = [](oCAniCtrl_Human*, const zVEC3&, const zVEC3&, float& depth, zVEC3&) {
            if (Get().chasmDepth < 0) return 0;
            depth = Get().chasmDepth;
            return 1;
        };
        return h;
    }
};

struct MoveTest : detecttest::DetectTest {
    oTNpcMoveHelperHooks savedHooks;

    void SetUp() override {
        DetectTest::SetUp();
        savedHooks = oCNpc::S_GetMoveHelperHooks();
        FakeHelpers::Get() = FakeHelpers{};
        oCNpc::S_SetMoveHelperHooks(FakeHelpers::Hooks());
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallItemHandlers();
        ztimer.frameTimeFloat = 100;
        ztimer.frameTime = 100;
    }
    void TearDown() override {
        oCNpc::S_SetMoveHelperHooks(savedHooks);
        DetectTest::TearDown();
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
