// Applying an emitter key to its effect: visual, particle emitter values, light, sound,
// collision, motion values, the re-aimed trajectory and the key's cast effect.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zError.h"
#include "engine/effects/zParticle.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

namespace {

// Tests each component against exactly 0, the value the keys use for "not set". A vector such as
// (0, 0, 5) therefore counts as set and is then copied whole, zeros included.
bool NonZero(const zVEC3& v) {
    return v.x != 0 || v.y != 0 || v.z != 0;
}

// The key's overrides of the particle emitter: only values that are not 0 replace.
void ApplyToEmitter(const oCEmitterKey& key, zCParticleFX& pfx, zCParticleEmitter& e) {
    // As 0 stands for "not set", a key cannot bring one of these values back to 0. The value of
    // the previous key simply stays.
    if (key.KEYEMITRATE != 0) e.rateValue = key.KEYEMITRATE;
    if (key.dirMode != 0) e.launchKind = key.dirMode;
    if (key.dirFlag != 0) e.launchTargetIsObjectFrame = key.dirFlag;
    if (key.KEYEMITFLOAT140 != 0) e.shapeWalkSpeed = key.KEYEMITFLOAT140;
    if (key.KEYEMITFLOAT220 != 0) e.shapeScaleFPS = key.KEYEMITFLOAT220;
    if (key.KEYEMITFLOAT320 != 0) e.launchSpeed = key.KEYEMITFLOAT320;
    if (key.KEYEMITFLOAT328 != 0) e.lifeTime = key.KEYEMITFLOAT328;
    if (key.KEYEMITFLOAT496 != 0) e.lookAlphaStart = key.KEYEMITFLOAT496;
    if (key.KEYVISSIZESCALE != 0) e.lookSizeEndScale = key.KEYVISSIZESCALE;
    const zVEC3 dim = oVisFX_ParseVector(key.KEYSHAPEDIM_S);
    // The x size also drives the scalar size. A parsed (30, 0, 10) sets x to 30, z to 10 and the
    // scalar to 30, and leaves y as it was.
    if (dim.x != 0) e.shapeDimVec.x = dim.x, e.shapeDimScalar = dim.x;
    if (dim.y != 0) e.shapeDimVec.y = dim.y;
    if (dim.z != 0) e.shapeDimVec.z = dim.z;
    if (NonZero(key.gravityVec)) e.gravityVec = key.gravityVec;
    if (NonZero(key.shapeOffsetVec)) e.shapeOffsetVec = key.shapeOffsetVec;
    if (NonZero(key.dirTargetVec)) e.launchTargetVec = key.dirTargetVec;
    if (key.KEYPFXSCALE != 0) pfx.speedFactor = key.KEYPFXSCALE;
    // Toggles flip whatever the emitter has now, so two keys in a row that both carry one cancel
    // out. Applying one key twice would undo it, which the actKey test in UpdateFXByEmitterKey
    // prevents.
    if (key.KEYTOGGLE144) e.shapeVolume = !e.shapeVolume;
    if (key.KEYTOGGLE28) e.rateKeysSmooth = !e.rateKeysSmooth;
    if (key.KEYTOGGLELOOP) {
        // The old loop state decides about stopping and the flipped one about restarting, so just
        // one of the two calls runs.
        if (e.rateKeysLoop) pfx.StopEmitterOutput();
        e.rateKeysLoop = !e.rateKeysLoop;
        // looping again: the stopped output starts again
        if (e.rateKeysLoop) pfx.RestoreEmitterOutput();
    }
}

} // namespace

// Applies a key once on the change to it; null or the key already active does nothing. The visual
// comes first because the emitter values below go into the emitter of whatever visual is then set.
void oCVisualFX::UpdateFXByEmitterKey(oCEmitterKey* key) {
    if (!key || key == actKey) return;
    // UpdateActKey blends a decal's size from here, so the new key starts at the size reached so
    // far and does not jump.
    visScaleFrom = visScaleTo;

    key->KEYVISUAL.Upper();
    if (!key->KEYVISUAL.IsEmpty()) SetVisualByString(key->KEYVISUAL);

    if (auto* pfx = dynamic_cast<zCParticleFX*>(GetVisual()); pfx && pfx->GetEmitter()) {
        zCParticleEmitter& e = *pfx->GetEmitter();
        ApplyToEmitter(*key, *pfx, e);
        if (key->KEYEMITRATE != 0) emitterRate = key->KEYEMITRATE;
        // Kept as the unscaled base: AdjustShapeToOrigin multiplies these sizes, and reading its
        // own result back would scale them again at each call.
        emitterSizeX = e.sizeStartVec.x;
        emitterSizeY = e.sizeStartVec.y;
    }

    if (light && light->GetHomeWorld()) {
        const zSTRING preset = oVisFXInternal::Upper(key->KEYLIGHTPRESET);
        // A different preset means a new light: the old one leaves the world and loses this
        // effect's reference before the member takes the new one. The range is set further down so
        // that it reaches the replacement too.
        if (!preset.IsEmpty() && preset != LIGHTPRESETNAME) {
            light->RemoveVobFromWorld();
            light->Release();
            light = new zCVobLight;
            light->dontWriteIntoArchive = 1;
            if (!light->SetByPreset(preset))
                zERR_FAULT("C: oCVisualFX::UpdateFXByEmitterKey(): lightpresetName " + preset + " unknown");
            light->SetIsStatic(0);
            light->SetPositionWorld(GetPositionWorld());
            if (zCWorld* world = GetHomeWorld()) world->AddVobAsChild(light, this);
        }
        if (key->KEYLIGHTRANGE != 0) {
            light->SetRange(key->KEYLIGHTRANGE, 1);
            lightRange = key->KEYLIGHTRANGE;
        }
    }

    // The handle stays in the key, so a sound that is still playing is not started a second time.
    if (key->keySound && zsound && !zsound->IsSoundActive(key->keySoundHandle)) {
        zCSoundSystem::zTSound3DParams params;
        params.SetDefaults();
        params.obstruction = 0;
        params.volume = 1.0f;
        params.radius = -1.0f;
        params.loopMode = 2; // once
        params.coneAngle = 0;
        params.reverbLevel = 1.0f;
        params.ambient = key->KEYSFXAMBIENT;
        params.pitchOffset = -999999.0f;
        key->keySoundHandle = zsound->PlaySound3D(key->keySound, this, 7, &params);
    }

    // Unlike the values around it, this one is taken from each key even when it is 0, so a key
    // that does not ask for collision switches it off.
    SetCollisionEnabled(key->KEYCHECKCOLLISION);

    if (key->KEYGRAVITY != 0) EMGRAVITY = key->KEYGRAVITY;
    if (NonZero(key->spinVec)) spinVelocity = key->spinVec;
    if (key->KEYEASESPEED != 0) EMTRJEASESPEED = key->KEYEASESPEED;
    // The text is tested and not the number, because 0 is a real mode: in DoMovements it means
    // plain falling.
    if (!key->KEYTRJMODE_S.IsEmpty()) trjMode = key->keyTrjMode;
    if (key->KEYLIFETIME != 0) EMFXLIFETIME = key->KEYLIFETIME;

    if (!(fxFlags & kFlagSharedTrj)) CalcTrajectory(EMTRJREAIMTARGETONLY);

    if (!key->KEYCASTFX.IsEmpty()) {
        // The created effect comes with a reference for this caller. It is given back at once,
        // after the inflictor is passed on.
        if (oCVisualFX* cast = CreateAndCastFX(key->KEYCASTFX, origin, nullptr)) {
            cast->SetInflictor(inflictor);
            cast->Release();
        }
    }
    actKey = lastSetKey = key;
}

// Returns the first key in list order whose name contains "_KEY_" plus the word, skipping null
// entries. On -1 SelectKey leaves the current key in force.
int oCVisualFX::FindKey(const zSTRING& word) {
    const zSTRING probe = "_KEY_" + word;
    for (int i = 0; i < emitterKeys.GetNum(); ++i)
        if (emitterKeys[i] && emitterKeys[i]->keyName.Contains(probe.ToChar())) return i;
    return -1;
}
