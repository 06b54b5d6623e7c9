#pragma once
// Test support for the movement controller: a collision world in which real models count as
// models, a hand-built human prototype (box 50 x 200 x 50, soles 100 below the hip, head and
// hand nodes), a character vob with the character collision object, and a controller that
// counts its stand and fall animations.
#include "engine/model/zModelInstance.h"
#include "engine/model/zAIPlayer.h"

#include "tests/engine/world/spatial/collision_support.h"

#include <cmath>

namespace aitest {

using colltest::LogCapture;

constexpr float kDeg = 3.14159265f / 180.0f;

class tstAIPlayer : public zCAIPlayer {
public:
    void StartStandAni() override { ++stands; }
    void StartFallDownAni() override { ++falls; }
    int stands = 0, falls = 0;
};

inline bool IsRealModel(zCVisual* v) {
    return v && v->_GetClassDef() == zCModel::GetStaticClassDef();
}

class AIPlayerWorld : public colltest::CollisionWorld {
protected:
    void SetUp() override {
        // the first model installs the model's vob hooks; the collision world keeps them
        zCModel* first = new zCModel;
        first->Release();
        CollisionWorld::SetUp();
        zTVobModelHooks h = zCVob::S_GetModelHooks();
        h.isModel = &IsRealModel;
        zCVob::S_SetModelHooks(h);
        proto = new zCModelPrototype;
        proto->SetModelProtoName("TSTHUMAN");
        Node("BIP01", "", zVEC3(0, 0, 0));
        Node("BIP01 HEAD", "BIP01", zVEC3(0, 80, 0));
        Node("BIP01 R HAND", "BIP01", zVEC3(20, 40, 30));
        Node("BIP01 L HAND", "BIP01", zVEC3(-20, 40, 30));
        proto->bbox3D.mins = zVEC3(-25, -100, -25);
        proto->bbox3D.maxs = zVEC3(25, 100, 25);
        proto->bbox3DCollDet = proto->bbox3D;
    }

public:
    using CollisionWorld::AddFloor;
    using CollisionWorld::AddQuad;
    void TearDown() override {
        if (ai) ai->Release();
        ai = nullptr;
        CollisionWorld::TearDown();
        for (zCMaterial* m : materials)
            m->Release();
        materials.clear();
        while (proto && proto->Release() > 0) {
        }
        proto = nullptr;
    }
    void Node(const char* name, const char* parent, zVEC3 t) {
        auto* n = new zCModelNode;
        n->nodeName = name;
        n->trafo.SetTranslation(t);
        proto->AddNode(n, *parent ? proto->SearchNode(parent) : nullptr);
    }
    // A character whose soles stand at (x, feetY, z), facing +z, with a bound controller.
    zCVob* Character(float x, float z, float feetY, const zVEC3& boxExtent = zVEC3(50, 200, 50)) {
        proto->AddRef();
        auto* model = new zCModel(proto);
        model->bbox3D.mins = zVEC3(-boxExtent.x / 2, -boxExtent.y / 2, -boxExtent.z / 2);
        model->bbox3D.maxs = zVEC3(boxExtent.x / 2, boxExtent.y / 2, boxExtent.z / 2);
        model->rootPosLocal = zVEC3(0, boxExtent.y / 2, 0);
        zCVob* v =
            AddVob(zVEC3(x, feetY + boxExtent.y / 2, z), model, &zCCollObjectCharacter::s_oCollObjClass);
        model->Release();
        v->CreateCollisionObject();
        ai = new tstAIPlayer;
        ai->SetVob(v);
        // the owner steers the roll; standing still it would lean toward the default target
        ai->autoRollEnabled = 0;
        return v;
    }
    zCModel* Model(zCVob* v) const { return static_cast<zCModel*>(v->GetVisual()); }
    static zCCollObjectCharacter* Coll(zCVob* v) {
        return static_cast<zCCollObjectCharacter*>(v->GetCollisionObject());
    }
    // The model's root velocity (cm/s, model space) that the vob reports while physics is off.
    void SetModelVelocity(zCVob* v, const zVEC3& vel) {
        for (zVEC3& r : Model(v)->velocityRing)
            r = vel;
    }
    // One frame of the owner: Begin, an optional request, End.
    void Frame(zCVob* v, int request = -1) {
        ai->Begin(v);
        if (request >= 0) ai->nextState = static_cast<std::uint8_t>(request);
        ai->End();
    }
    // A ramp rising along +z from (z0, y0) with the given slope, over x from -300 to 300.
    void Ramp(float z0, float degrees, float y0 = 0, float length = 400) {
        const float rise = std::tan(degrees * kDeg) * length;
        AddQuad(zVEC3(-300, y0, z0), zVEC3(300, y0, z0), zVEC3(300, y0 + rise, z0 + length),
                zVEC3(-300, y0 + rise, z0 + length), zVEC3(0, 1, 0));
    }
    // A block whose front face at z0 faces -z, top at height h (facing up) from z0 to z1.
    void Block(float z0, float h, float z1 = 400, float y0 = 0) {
        AddQuad(zVEC3(-300, y0, z0), zVEC3(300, y0, z0), zVEC3(300, h, z0), zVEC3(-300, h, z0),
                zVEC3(0, 0, -1));
        AddFloor(-300, z0, 300, z1, h);
    }
    // A water surface at height y hit from above and from below.
    void WaterSurface(float y) {
        zCMaterial* w = Water();
        AddFloor(-300, -300, 300, 400, y, w);
        AddQuad(zVEC3(-300, y, -300), zVEC3(300, y, -300), zVEC3(300, y, 400), zVEC3(-300, y, 400),
                zVEC3(0, -1, 0), w);
    }
    zCMaterial* Water() {
        auto* m = new zCMaterial;
        m->SetMatGroup(zMAT_GROUP_WATER);
        materials.push_back(m);
        return m;
    }

    zCModelPrototype* proto = nullptr;
    tstAIPlayer* ai = nullptr;
    std::vector<zCMaterial*> materials;
};

} // namespace aitest
