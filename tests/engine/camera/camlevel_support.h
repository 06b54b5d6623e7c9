#pragma once
// A fixture level for the following camera: a floor, a wall across x = 300 and a pool with its
// water surface, a scripted hero (a player character with a movement controller whose water
// state the script sets) and the camera AI with the links the game installs. Frame() runs one
// game frame of the camera as the world does: the AI's DoAI on the camera vob.

#include "engine/model/zAIPlayer.h"
#include "tests/engine/camera/camfollow_support.h"

#include <cmath>

namespace camfollow {

class CamLevel : public FollowFixture {
protected:
    static constexpr float kWallX = 300;
    static constexpr float kWaterY = -50;
    static constexpr float kPoolZ = 1000; // the pool lies beyond this z
    static constexpr float kCeilingY = 200;
    static constexpr float kStandY = 60; // the hero's centre on the floor

    void SetUp() override {
        FollowFixture::SetUp();
        // the floor up to the pool, the pool's bottom, its surface
        AddLevelQuad(zVEC3(-1500, 0, -2000), zVEC3(-1500, 0, kPoolZ), zVEC3(1500, 0, kPoolZ),
                     zVEC3(1500, 0, -2000), stone);
        AddLevelQuad(zVEC3(-1500, -800, kPoolZ), zVEC3(-1500, -800, 4000), zVEC3(1500, -800, 4000),
                     zVEC3(1500, -800, kPoolZ), stone);
        Surface(kWaterY, -1500, 1500, kPoolZ, 4000, water);
        WallZ(kPoolZ, -1500, 1500, -800, 0);
        WallX(kWallX, -2000, 4000, -800, 800);
        // a low ceiling by the wall around z = 0
        Surface(kCeilingY, 100, kWallX, -300, 300, stone);
        // a short hero (1.2 m): the centre 60 above its soles, the head point 70 above it
        zTBBox3D box;
        box.mins = zVEC3(-60, -60, -60);
        box.maxs = zVEC3(60, 60, 60);
        hero->SetBBox3DLocal(box);
        body = new zCAIPlayer;
        hero->SetAI(body);
        body->Release();
        Place(zVEC3(0, kStandY, -1000), 0);
        RealLinks();
        ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
        camVob->SetPositionWorld(zVEC3(0, 200, -1400));
        tracker->ReceiveMsg(zCAMMSG_RESET);
        Frame();
    }
    // The hero at p turned by yaw degrees from +z toward +x.
    void Place(const zVEC3& p, float yaw) {
        zMAT4 m = Alg_Rotation3D(zVEC3(0, 1, 0), yaw);
        m.SetTranslation(p);
        hero->SetTrafoObjToWorld(m);
    }
    zVEC3 HeroAt() const { return hero->GetTrafoObjToWorld().GetAtVector(); }
    void Frame(float ms = 25) {
        ztimer.frameTimeFloat = ms;
        int deleted = 0;
        ai->DoAI(camVob, deleted);
    }
    // Walks the hero along its at axis at speed cm/s for the time, one camera frame each 25 ms.
    void Walk(float speed, float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.025f) {
            Place(hero->GetPositionWorld() + HeroAt() * (speed * 0.025f), Yaw());
            Frame();
        }
    }
    void Stand(float seconds) { Walk(0, seconds); }
    float Yaw() const {
        const zVEC3 a = HeroAt();
        return std::atan2(a.x, a.z) * 57.29578f;
    }
    zVEC3 Cam() const { return camVob->GetPositionWorld(); }
    // Cosine between the camera's view axis and the direction to p.
    float LooksAt(const zVEC3& p) const {
        zVEC3 d = p - Cam();
        d.NormalizeSafe();
        return camVob->GetTrafoObjToWorld().GetAtVector() * d;
    }

    zCAIPlayer* body = nullptr;
};

} // namespace camfollow
