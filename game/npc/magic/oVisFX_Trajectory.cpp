// Building the effect's trajectory from its origin, target and script values: the end-only
// re-aim, the FOLLOW ring, paths along a list of vobs, the aim point, projectiles flying on,
// the random walk, a lightning strip laid along the keys and a particle emitter aimed at the end.
#include "game/npc/magic/oVisFX.h"

#include "engine/base/zRandom.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/world/spatial/zCollisionObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;
// The random walk's key count the script may ask for (the distance multiplies it up to 40).
constexpr int kMaxWalkKeys = 100;

float Rand01() {
    return static_cast<float>(zRand()) / static_cast<float>(zRAND_MAX);
}

zMAT4 PoseAt(const zVEC3& pos) {
    zMAT4 m = zMAT4::s_identity;
    m.SetTranslation(pos);
    return m;
}

zVEC3 Unit(zVEC3 v) {
    v.NormalizeSafe();
    return v;
}

} // namespace

// Returns the point at distance r from P, turned by aDeg from A towards R and raised by eDeg. With
// P at zero, A = (0,0,1), R = (1,0,0), r = 100, aDeg = 90 and eDeg = 30 the result is about (86.6,
// 50, 0).
zVEC3 oVisFX_AimPoint(const zVEC3& P, const zVEC3& A_, const zVEC3& R_, float r, float aDeg, float eDeg) {
    zVEC3 A = A_, R = R_;
    R.y = 0;
    // Flattening keeps the turn horizontal. An axis pointing straight up or down is left alone,
    // since it would become a zero vector.
    if (std::fabs(A.y) != 1.0f) A.y = 0;
    A.NormalizeSafe();
    R.NormalizeSafe();
    float sa, ca, se, ce;
    zSinCosApprox(aDeg * kDegToRad, sa, ca);
    zSinCosApprox(eDeg * kDegToRad, se, ce);
    zVEC3 X = P + A * (r * ca) + R * (r * sa);
    X.y = P.y;
    const zVEC3 h = Unit(X - P);
    const zVEC3 worldUp(0, 1, 0);
    const zVEC3 up = Unit(worldUp - h * (h * worldUp));
    return P + h * (r * ce) + up * (r * se);
}

// On false the pose is left untouched. CalcTrajectory relies on this, having filled it with a
// default beforehand. A target vob wins over a target point, and a point at exactly (0,0,0) counts
// as no target.
bool oCVisualFX::GetTargetPose(zMAT4& pose) {
    if (target) {
        pose = targetNode ? target->GetTrafoModelNodeToWorld(targetNode) : target->GetTrafoObjToWorld();
        return true;
    }
    if (targetPos != zVEC3(0, 0, 0)) {
        pose = PoseAt(targetPos);
        return true;
    }
    return false;
}

void oCVisualFX::CalcTrajectory(const int& reaimTargetOnly) {
    // The cheap re-aim moves the last key to the target and keeps the rest of the path. An empty
    // trajectory has no key to move.
    if (reaimTargetOnly) {
        zMAT4 end = zMAT4::s_identity;
        GetTargetPose(end);
        const int n = trajectory.GetNumKeys();
        if (n == 0) return;
        trajectory.keyList[n - 1]->SetMat(end);
        trajectory.Changed();
        return;
    }
    trajectory.Clear();
    trajectory.length = 0;
    if (!origin) return;
    const zMAT4 start =
        originNode ? origin->GetTrafoModelNodeToWorld(originNode) : origin->GetTrafoObjToWorld();
    const zVEC3 S = start.GetTranslation();

    // An index of -1 means the ring has not been filled yet. Filling it with the start position
    // gives every sample a usable value, and later rebuilds leave it alone.
    if ((trjMode & zTRJ_FOLLOW) && followSampleIndex == -1) {
        for (zVEC3& sample : followSamples)
            sample = S;
        followSampleIndex = 0;
    }

    if (trjVobs.GetNum() == 1) {
        if (trjVobs[0]) trajectory.InsertKey(trjVobs[0]->GetTrafoObjToWorld());
        return;
    }
    // Each key faces the next vob and the last keeps its own pose: A, B, C gives A facing B, B
    // facing C, then C. If B is null, both pairs are skipped and just C remains. Both vob-list
    // cases return before the mode, strip and emitter steps below.
    if (trjVobs.GetNum() > 1) {
        for (int i = 0; i + 1 < trjVobs.GetNum(); ++i) {
            if (!trjVobs[i] || !trjVobs[i + 1]) continue;
            const zVEC3 p = trjVobs[i]->GetPositionWorld();
            trajectory.InsertKey(GetPoseOfHeading(p, trjVobs[i + 1]->GetPositionWorld() - p));
        }
        if (zCVob* last = trjVobs[trjVobs.GetNum() - 1]) trajectory.InsertKey(last->GetTrafoObjToWorld());
        return;
    }

    // Without a target and with an aim distance of 0, the end stays at the start.
    zMAT4 T = start;
    if (!GetTargetPose(T) && EMTRJAIMDIST != 0) {
        // The negated view axis and the 180 degrees cancel out, so yaw 0 points ahead and positive
        // yaw turns right. The added 360 does not change the pitch. A distance of 10 becomes 1000
        // units.
        const zVEC3 aim =
            oVisFX_AimPoint(S, -start.GetAtVector(), start.GetRightVector(), EMTRJAIMDIST * 100.0f,
                            180.0f - EMTRJAIMYAW, EMTRJAIMPITCH + 360.0f);
        T = GetPoseOfHeading(aim, Unit(aim - S));
    }

    const bool projectile = isProjectile || GetCollisionClass() == &zCCollObjectProjectile::s_oCollObjClass;
    // A projectile flies past its target: with the target 500 units away, the path ends at 1500.
    // The last test avoids a direction of zero length.
    if (projectile && target && origin != target && T.GetTranslation() != S)
        T.SetTranslation(T.GetTranslation() + Unit(T.GetTranslation() - S) * 1000.0f);
    const zVEC3 end = T.GetTranslation();

    if ((trjMode & zTRJ_TARGET) && !(trjMode & zTRJ_RANDOM)) {
        trajectory.InsertKey(start);
        // A heading needs two different points, so when the end lies on the start the pose is used
        // as it is.
        trajectory.InsertKey(end == S ? T : GetPoseOfHeading(end, end - S));
    } else if (trjMode & zTRJ_TARGET) {
        const float r = Rand01();
        const float keys = static_cast<float>(EMTRJNUMKEYS) + r * static_cast<float>(EMTRJNUMKEYSRANGE);
        // Clamping before the cast bounds the count, and -1 gives no steps at all. With 3 keys, no
        // range and a distance of 1000, n is 4, then 4 * 10 = 40 steps of 25 units.
        int n = static_cast<int>(std::clamp(keys, -1.0f, static_cast<float>(kMaxWalkKeys))) + 1;
        const float D = (end - S).LengthApprox();
        if (D > 100) n = static_cast<int>(std::lround(std::min(D, 4000.0f) * 0.01f)) * n;
        zVEC3 Q = S;
        if (n > 0) {
            const float step = D / static_cast<float>(n);
            const zVEC3 u = Unit(end - S);
            // F faces backwards and the 180 degrees below turn it round again, so zero jitter goes
            // straight towards the end.
            const zMAT4 F = GetPoseOfHeading(S, -u);
            const float reach2 = (end - S).Length2();
            zVEC3 Y = S;
            for (int i = 1; i <= n; ++i) {
                const float r1 = Rand01(), r2 = Rand01(), r3 = Rand01();
                const float d = step + r1 * EMTRJKEYDISTJITTER;
                const zVEC3 N = oVisFX_AimPoint(Y, F.GetAtVector(), F.GetRightVector(), d,
                                                180.0f - (2.0f * r3 - 1.0f) * EMTRJYAWJITTER,
                                                (2.0f * r2 - 1.0f) * EMTRJPITCHJITTER + 360.0f);
                // Y advances on the straight line while N strays from it, so sideways jitter does
                // not add up from step to step. The loop stops once Y has covered the distance to
                // the end.
                Y += u * d;
                if (!((Y - S).Length2() < reach2)) break;
                // The key is set at the previous point, facing the new one. The last point picked
                // therefore gets no key and just gives the end key its heading.
                trajectory.InsertKey(GetPoseOfHeading(Q, Unit(N - Q)));
                Q = N;
            }
        }
        trajectory.InsertKey(Q == end ? T : GetPoseOfHeading(end, end - Q));
    } else {
        trajectory.InsertKey(start);
    }
    trajectory.mode = trjMode;
    trajectory.Calc();

    if (fxFlags & kFlagLightning) {
        if (auto* strip = dynamic_cast<zCPolyStrip*>(GetVisual())) {
            // The strip is emptied and laid again on each rebuild, with one cross segment per key.
            // EMTRJEASESPEED serves here as the half width per level: 10 at level 2 makes it 40
            // units wide.
            strip->FreeResources();
            strip->AllocateResources(128);
            const zVEC3 U = GetUpVectorWorld();
            const float w = static_cast<float>(std::max(GetLevel(), 1)) * EMTRJEASESPEED;
            for (int i = 0; i < trajectory.GetNumKeys(); ++i) {
                const zVEC3 p = trajectory.keyList[i]->pos;
                strip->AddSegment(p - U * w, p + U * w);
            }
        }
    }
    if (auto* pfx = dynamic_cast<zCParticleFX*>(GetVisual())) {
        zCParticleEmitter* e = pfx->GetEmitter();
        if (e && e->launchKind == zPFX_LAUNCH_TARGET && e->launchFrameKind == 0 &&
            e->launchTargetIsObjectFrame == 0) {
            e->launchTargetVec = end;
            // Distance divided by speed lets a particle live just long enough to reach the end. At
            // speed 0 the emitter keeps its own lifetime.
            if (e->launchSpeed != 0) e->lifeTime = (end - S).LengthApprox() / e->launchSpeed;
        }
    }
}
