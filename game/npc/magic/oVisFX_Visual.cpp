// The effect's visual, chosen by the extension of its name: particle effects (the level's preset
// first, pre-warmed), decals, meshes and models, trails, lightning strips, morphing meshes, and
// the side effects that show no visual of their own (earthquake, field of view, screen blend,
// slow time).
#include "game/npc/magic/oVisFX.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobScreenFX.h"
#include "engine/world/zWorld.h"

#include <algorithm>

namespace {

// A particle effect comes to life within this many emissions or is reported.
constexpr int kPrewarmTries = 10;

} // namespace

void oCVisualFX::ApplyMaterialSettings(zCMaterial* material) const {
    if (!material) return;
    material->alphaFunc = static_cast<std::uint8_t>(zCRenderer::AlphaBlendFuncStringToType(VISBLENDMODE_S));
    // The script gives frames per second and the material takes frames per millisecond: 10 becomes
    // 0.01.
    material->texAniCtrl.aniFPS = VISANIRATE * 0.001f;
    material->texAniCtrl.oneShotAni = VISANILOOP == 0 ? 1 : 0;
    // Clamping comes before the cast to eight bits. An opacity of 0.5 gives 127, since the
    // fraction is cut off.
    const float alpha = std::clamp(VISOPACITY * 255.0f, 0.0f, 255.0f);
    material->color.alpha = static_cast<std::uint8_t>(alpha);
}

void oCVisualFX::ApplyVobOpacity() {
    // From 1 upwards the vob's own alpha is switched off rather than set to full.
    if (VISOPACITY < 1.0f) {
        useVisualAlpha = 1;
        visualAlpha = VISOPACITY;
    } else {
        useVisualAlpha = 0;
    }
}

// Branches that show a visual run on to the end, where lastVisual is recorded. The earthquake,
// field-of-view and screen-blend branches return early and leave the current visual in place.
void oCVisualFX::SetVisualByString(const zSTRING& name) {
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    // The same name is skipped only while the visual set last time is still in place, so a running
    // effect is not restarted but a replaced visual is set again.
    if (name == VISNAME && GetVisual() && GetVisual() == lastVisual) return;
    // During the start delay nothing is created. CheckDelayedTrigger calls again once the age has
    // caught up.
    if (age < EMFXSTARTDELAY) return;
    VISNAME = name;

    if (!name.Contains(".")) {
        zSTRING upper = name;
        upper.Upper();
        // At level 2, a name FOO looks for FOO_L2 first and then for FOO. If neither exists, the
        // old visual stays.
        zCParticleEmitter* preset = zCParticleFX::SearchParticleEmitter(upper + "_L" + zSTRING(GetLevel()));
        if (!preset) preset = zCParticleFX::SearchParticleEmitter(upper);
        if (!preset) return;
        auto* pfx = new zCParticleFX;
        SetVisual(pfx);
        pfx->keepWhenDone = 1;
        pfx->updateWhenUnseen = 1;
        pfx->SetAndStartEmitter(preset->name, 1);
        // Particles are created right away, so that the effect is not taken for dead before its
        // first frame. The loop stops at the first sign of life. When the renderer's alpha limit
        // is reached, both the attempts and the warning are skipped.
        if (!zrenderer || !zrenderer->GetAlphaLimitReached()) {
            for (int i = 0; i < kPrewarmTries && pfx->CalcIsDead(); ++i)
                pfx->CreateParticles();
            if (pfx->CalcIsDead()) zERR_WARNING("C: magic-pfx could not be started: " + VISNAME);
        }
        if (zCParticleEmitter* e = pfx->GetEmitter()) {
            emitterRate = e->rateValue;
            emitterSizeX = e->sizeStartVec.x;
            emitterSizeY = e->sizeStartVec.y;
        }
        // This gives up the reference from new; the one held through SetVisual keeps the particle
        // effect alive.
        pfx->Release();
        ApplyVobOpacity();
    } else if (name.Contains(".TGA")) {
        SetVisual(name);
        visualCamAlign = 2; // FULL
        if (auto* decal = dynamic_cast<zCDecal*>(GetVisual())) {
            decal->SetDecalDim(visScale.x, visScale.y);
            decal->decal2Sided = 1;
            decal->ignoreDayLight = 1;
            // A decal gets its opacity through the material alone, with no vob alpha on top.
            ApplyMaterialSettings(decal->GetMaterial());
        }
    } else if (name.Contains(".3DS") || name.Contains(".MDS")) {
        SetVisual(name);
        // A visual that is not a progressive mesh fails this cast and gets just the vob opacity
        // below.
        if (auto* mesh = dynamic_cast<zCProgMeshProto*>(GetVisual()))
            for (int i = 0; i < mesh->numSubMeshes; ++i)
                ApplyMaterialSettings(mesh->subMeshList[i].material);
        ApplyVobOpacity();
    } else if (name.Contains(".TRL") || name.Contains(".LTN")) {
        const bool lightning = !name.Contains(".TRL");
        auto* strip = new zCPolyStrip;
        SetVisual(strip);
        strip->alignMode = lightning ? zCPolyStrip::zALIGN_SEGMENT : zCPolyStrip::zALIGN_STRIP;
        strip->alphaFadeSpeed = USERTEXT[0].ToFloat();
        // The texture takes the name up to the first dot, so FOO.TRL uses FOO.TGA.
        const int dot = VISNAME.Search(".");
        if (zCMaterial* material = strip->GetMaterial())
            material->SetTexture(VISNAME.Copied(0, static_cast<unsigned long>(dot)) + ".TGA");
        ApplyMaterialSettings(strip->GetMaterial());
        strip->AllocateResources(128);
        strip->Release();
        // The flag stops UpdateEffects from adding trail segments and makes CalcTrajectory lay the
        // strip along the keys.
        if (lightning) fxFlags |= kFlagLightning;
    } else if (name.Contains(".EQK")) {
        // An earlier earthquake is taken out of the world and released before its pointer is
        // overwritten.
        if (earthquakeVob) {
            earthquakeVob->RemoveVobFromWorld();
            earthquakeVob->Release();
        }
        earthquakeVob = new zCEarthquake;
        const zVEC3 a = oVisFX_ParseVector(USERTEXT[0]), b = oVisFX_ParseVector(USERTEXT[1]);
        // The radius is stored squared and the duration in milliseconds: texts of 20 and 2 give
        // 400 and 2000. The quake is only placed here; CheckDelayedTrigger can set it off.
        earthquakeVob->radiusSquare = a.x * a.x;
        earthquakeVob->timeMSec = b.x * 1000.0f;
        earthquakeVob->amplitude = oVisFX_ParseVector(USERTEXT[2]);
        earthquakeVob->SetPositionWorld(GetPositionWorld());
        earthquakeVob->dontWriteIntoArchive = 1;
        world->AddVob(earthquakeVob);
        return;
    } else if (name.Contains(".FOV")) {
        fxFlags = (fxFlags | kFlagFovMorph) & ~kFlagFovMorphEnd;
        // These angles are the base of the wobble in UpdateEffects and the values the fade in
        // CheckDeletion returns to, so they are read before the wobble changes them.
        if (zCCamera::activeCam) zCCamera::activeCam->GetFOV(savedFOVX, savedFOVY);
        if (zsound) zsound->SetGlobalOcclusion(0.5f);
        return;
    } else if (name.Contains(".SCX")) {
        if (screenFXVob) {
            screenFXVob->RemoveVobFromWorld();
            screenFXVob->Release();
        }
        screenFXVob = new zCVobScreenFX;
        screenFXVob->SetPositionWorld(GetPositionWorld());
        world->AddVob(screenFXVob);
        // Starting at 1 makes the first pulse in UpdateEffects a fade-in instead of a fade-out.
        if (name.Contains("REVERSE")) screenFXReverse = 1;
        screenFXVob->dontWriteIntoArchive = 1;
        return;
    } else if (name.Contains(".MMS")) {
        zCMorphMesh* morph = zCMorphMesh::Load(name);
        // A failed load returns before SetVisual, so the previous visual stays.
        if (!morph) {
            zERR_FAULT("C: oCVisualFX::SetVisualByString(): MorphMesh not found: " + name);
            return;
        }
        if (zCProgMeshProto* mesh = morph->morphMesh)
            for (int i = 0; i < mesh->numSubMeshes; ++i)
                ApplyMaterialSettings(mesh->subMeshList[i].material);
        if (const zSTRING* ani = morph->GetAnyAnimation()) morph->StartAni(*ani, 1.0f, -2.0f);
        SetVisual(morph);
        morph->Release();
    } else if (name.Contains(".SLW")) {
        const float factor = USERTEXT[0].ToFloat();
        ztimer.SetMotionFactor(factor);
        if (auto* model = origin ? dynamic_cast<zCModel*>(origin->GetVisual()) : nullptr)
            if (factor != 0) model->timeScale = USERTEXT[1].ToFloat() / factor;
        // CheckDeletion looks at this flag to call EndSlowTime when the effect ends.
        fxFlags |= kFlagSlowTime;
    }
    // The comparison at the top of this method needs this value to recognise its own visual.
    lastVisual = GetVisual();
    // The qualified name calls the base class version directly, bypassing any override in the
    // effect.
    zCVob::SetShowVisual(VISOPACITY > 0);
}
