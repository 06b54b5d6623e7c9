// The movement values of a character that its animation controller reads: the turn speed, the
// angles of a point relative to the heading and the stop-at-chasm flag.

#include "engine/model/zModelInstance.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include <cmath>

namespace {

constexpr int kBsSit = 11;

} // namespace

float oCNpc::GetTurnSpeed() {
    return IsAPlayer() ? 0.1f : turnSpeed;
}

void oCNpc::GetAngles(const zVEC3& pos, float& azimuth, float& elevation) {
    zVEC3 a = GetAtVectorWorld();
    if (GetBodyState() == kBsSit) {
        // seated on a bench or a throne, the character faces away from its forward vector
        zCModel* model = GetModel();
        if (model && (model->IsAnimationActive(zSTRING("S_BENCH_S1")) ||
                      model->IsAnimationActive(zSTRING("S_THRONE_S1"))))
            a = -a;
    }
    const float t = std::acos(std::fmax(-1.0f, std::fmin(1.0f, a.y)));
    const float sinT = std::sin(t);
    const float s = sinT != 0 ? 1 / sinT : 1e-5f;
    zVEC3 d = pos - GetPositionWorld();
    d.NormalizeApprox();
    Alg_CalcAziElevUnit(d, azimuth, elevation);
    azimuth -= std::atan2(a.x * s, a.z * s);
    elevation -= 1.5707964f - t;
    azimuth *= 57.295776f;
    elevation *= 57.295776f;
    for (float* v : {&azimuth, &elevation}) {
        if (*v > 180)
            *v -= 360;
        else if (*v < -180)
            *v += 360;
    }
}

void oCNpc::GetAngles(zCVob* vob, float& azimuth, float& elevation) {
    azimuth = elevation = 0;
    if (vob) GetAngles(vob->GetPositionWorld(), azimuth, elevation);
}

void oCNpc::SetWalkStopChasm(int on) {
    if (anictrl) anictrl->detectChasm = on ? 1 : 0;
}

int oCNpc::GetWalkStopChasm() {
    return anictrl ? anictrl->detectChasm : 0;
}
