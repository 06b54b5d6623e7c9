// The floating particles around the underwater camera: a particle effect of preset
// "ZUNDERWATER" whose particles the sky keeps inside a sphere around the camera, handed to the
// sky through its underwater link.
#include <cfloat>

#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/render/zCamera.h"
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
        zCSkyUnderwaterPFXLink::ProcessParticles(scratch.GetArray(), num, activeEmitter->shapeDimScalar,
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

zCUnderwaterPFX* EffectOf(zCVob* vob) {
    return vob ? dynamic_cast<zCUnderwaterPFX*>(vob->GetVisual()) : nullptr;
}

class zCParticleUnderwaterLink : public zCSkyUnderwaterPFXLink {
public:
    zCVob* CreateUnderwaterVob() override {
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
    int HasLivingParticles(zCVob* vob) override {
        zCUnderwaterPFX* fx = EffectOf(vob);
        return fx && fx->GetFirstParticle() ? 1 : 0;
    }
    void CreateParticles(zCVob* vob) override {
        if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->CreateUnderwaterParticles();
    }
    void FreeParticles(zCVob* vob) override {
        if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->FreeParticles();
    }
    float GetShapeRadius(zCVob* vob) override {
        zCUnderwaterPFX* fx = EffectOf(vob);
        return fx ? fx->GetEmitter()->shapeDimScalar : 0.0f;
    }
    void Render(zCVob* vob, zTRenderContext& ctx) override {
        if (zCUnderwaterPFX* fx = EffectOf(vob)) fx->Render(ctx);
    }
};

zCParticleUnderwaterLink underwaterLink;

} // namespace

void zParticleFX_InstallUnderwaterLink(int on) {
    zCSkyUnderwaterPFXLink::S_SetActive(on ? &underwaterLink : nullptr);
}
