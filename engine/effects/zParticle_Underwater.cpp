// The floating particles around the underwater camera: a particle effect of preset
// "ZUNDERWATER" whose particles the sky keeps inside a sphere around the camera.
#include <cfloat>

#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"

namespace {

// Particles of this effect live in the world frame (its vob is in no world); the sky moves
// them on the sphere around the camera before every drawing.
class zCUnderwaterPFX : public zCParticleFX {
public:
    void CreateUnderwaterParticles() {
        CreateParticles();
        lastCamPos = CamPos();
        for (zSParticle* p = firstParticle; p; p = p->next) {
            const float r = PartRand() * 0.5f;
            p->size *= 1 + r;
        }
    }
    int Render(zTRenderContext& ctx) override {
        ProcessParticles();
        return zCParticleFX::Render(ctx);
    }

private:
    static zVEC3 CamPos() {
        zCCamera* cam = zCCamera::activeCam;
        return cam && cam->connectedVob ? cam->connectedVob->GetPositionWorld() : zVEC3(0, 0, 0);
    }
    void ProcessParticles() {
        const int num = GetNumParticles();
        if (num == 0) return;
        scratch.DeleteList();
        scratch.AllocAbs(num);
        for (zSParticle* p = firstParticle; p; p = p->next) {
            zTSkyUnderwaterParticle u;
            u.pos = p->worldPosition;
            u.sizeX = p->size.x;
            u.sizeY = p->size.y;
            u.alpha = p->alpha;
            scratch.InsertEnd(u);
        }
        zCSkyUnderwaterPFX::ProcessParticles(scratch.GetArray(), num, activeEmitter->shapeDimScalar,
                                                 CamPos(), lastCamPos, ztimer.GetTotalTimeF());
        int i = 0;
        for (zSParticle* p = firstParticle; p; p = p->next, ++i) {
            const zVEC3 moved = scratch[i].pos - p->worldPosition;
            p->worldPosition = scratch[i].pos;
            p->localPosition += moved;
            p->alpha = scratch[i].alpha;
        }
    }

    zVEC3 lastCamPos{0, 0, 0};
    zCArray<zTSkyUnderwaterParticle> scratch;
};

// Null while the particle system is down (no pool to take particles from).
zCUnderwaterPFX* EffectOf(zCVob* vob) {
    if (!zCParticleFX::s_globPartList) return nullptr;
    return vob ? dynamic_cast<zCUnderwaterPFX*>(vob->GetVisual()) : nullptr;
}

} // namespace

zCVob* zCSkyUnderwaterPFX::CreateUnderwaterVob() {
    if (!zCParticleFX::s_globPartList) return nullptr;
    auto* vob = new zCVob();
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->dontWriteIntoArchive = 1;
    auto* fx = new zCUnderwaterPFX();
    vob->SetVisual(fx);
    fx->lodFarDist = FLT_MAX;
    fx->lodFadeStartDist = FLT_MAX;
    fx->keepWhenDone = 1;
    fx->SetEmitter(zSTRING("ZUNDERWATER"), 0);
    fx->CreateUnderwaterParticles();
    fx->Release();
    return vob;
}

int zCSkyUnderwaterPFX::HasLivingParticles(zCVob* vob) {
    zCUnderwaterPFX* fx = EffectOf(vob);
    return fx && fx->GetFirstParticle() ? 1 : 0;
}

void zCSkyUnderwaterPFX::CreateParticles(zCVob* vob) {
    if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->CreateUnderwaterParticles();
}

void zCSkyUnderwaterPFX::FreeParticles(zCVob* vob) {
    if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->FreeParticles();
}

float zCSkyUnderwaterPFX::GetShapeRadius(zCVob* vob) {
    zCUnderwaterPFX* fx = EffectOf(vob);
    return fx ? fx->GetEmitter()->shapeDimScalar : 0.0f;
}

void zCSkyUnderwaterPFX::Render(zCVob* vob, zTRenderContext& ctx) {
    if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->Render(ctx);
}
