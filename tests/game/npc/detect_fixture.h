#pragma once
// Test support for sight, detection and focus: characters and obstacles with box-shaped visuals
// in a world without level, placed by distance and azimuth around a hero at the origin facing +z,
// and focus modes written by hand.

#include "game/npc/oFocus.h"
#include "engine/world/zWaynet.h"
#include "tests/game/npc/ai_fixture.h"

#include <cmath>

namespace detecttest {

// A visual that is only its box (object space), so traces stop at the box.
class BoxVisual : public zCVisual {
public:
    BoxVisual(const zVEC3& half, float bottom) {
        box.mins = zVEC3(-half.x, bottom, -half.z);
        box.maxs = zVEC3(half.x, bottom + 2 * half.y, half.z);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return zSTRING("BOX"); }
    zTBBox3D box;
};

// The point at that distance and azimuth (degrees, positive to the right of +z) and height.
inline zVEC3 Polar(float distance, float azimuthDeg, float y = 0) {
    const float a = azimuthDeg * 3.14159265f / 180;
    return zVEC3(distance * std::sin(a), y, distance * std::cos(a));
}

// A focus mode with the ranges (cm), azimuth limits and priorities of each kind; -1 excludes.
struct ModeSpec {
    float npcRange, npcAzi;
    int npcPrio;
    float itemRange, itemAzi;
    int itemPrio;
    float mobRange, mobAzi;
    int mobPrio;
};

inline void FillMode(oCNpcFocus& f, const ModeSpec& m) {
    f.npcMinRange = 0, f.npcMaxRange = m.npcRange * m.npcRange, f.npcFarRange = 0;
    f.npcAzimuth = m.npcAzi, f.npcElevationLow = -89, f.npcElevationHigh = 89, f.npcPriority = m.npcPrio;
    f.itemMinRange = 0, f.itemMaxRange = m.itemRange * m.itemRange;
    f.itemAzimuth = m.itemAzi, f.itemElevationLow = -89, f.itemElevationHigh = 89,
    f.itemPriority = m.itemPrio;
    f.mobMinRange = 0, f.mobMaxRange = m.mobRange * m.mobRange;
    f.mobAzimuth = m.mobAzi, f.mobElevationLow = -89, f.mobElevationHigh = 89, f.mobPriority = m.mobPrio;
    f.maxRange = std::fmax(m.npcRange, std::fmax(m.itemRange, m.mobRange));
}

// The character runs the program state ZS_UNCONSCIOUS, as its start leaves it.
inline void MakeUnconscious(oCNpc* npc) {
    npc->state.curState.valid = 1;
    npc->state.curState.index = -1;
    npc->state.curState.prgIndex = -4;
}

struct DetectTest : aitest::AITest {
    oCNpcFocus mode;
    oCNpcFocus* savedFocus = nullptr;
    std::vector<zCVob*> props; // one reference each

    void SetUp() override {
        AITest::SetUp();
        savedFocus = oCNpcFocus::focus;
        oCNpcFocus::focus = &mode;
        oCNpc::s_bTargetLocked = 0;
    }
    void TearDown() override {
        for (zCVob* v : props) {
            if (v->GetHomeWorld()) world->RemoveVob(v);
            v->Release();
        }
        props.clear();
        oCNpcFocus::focus = savedFocus;
        oCNpc::s_bTargetLocked = 0;
        AITest::TearDown();
    }
    static void GiveBox(zCVob* vob, const zVEC3& half, float bottom) {
        auto* visual = new BoxVisual(half, bottom);
        vob->SetVisual(visual);
        visual->Release();
    }
    // A character 180 high standing on y = 0 (its position is its feet).
    oCNpc* Body(const zVEC3& at, const char* instance = "NPC_PLAIN") {
        oCNpc* npc = Placed(instance, at);
        GiveBox(npc, zVEC3(30, 90, 30), 0);
        npc->SetPositionWorld(at);
        npc->sensesRange = 3000;
        return npc;
    }
    // A wall piece that stops every trace, centred at the point.
    zCVob* Wall(const zVEC3& at, const zVEC3& half = zVEC3(100, 150, 10)) {
        auto* vob = new zCVob;
        GiveBox(vob, half, -half.y);
        vob->SetCollDetDyn(1);
        vob->SetPositionWorld(at);
        world->AddVob(vob);
        props.push_back(vob);
        return vob;
    }
    template <class T> T* Prop(T* vob, const zVEC3& at, const zVEC3& half = zVEC3(20, 20, 20)) {
        GiveBox(vob, half, 0);
        vob->SetPositionWorld(at);
        world->AddVob(vob);
        props.push_back(vob);
        return vob;
    }
};

} // namespace detecttest
