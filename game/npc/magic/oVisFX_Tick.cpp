// The effect's frame: queued collisions, the deletion check with its lifetime and two-second
// fade, the delayed start, the key timer, the damage interval, the special visuals (sound, re-aim,
// trail, screen-blend pulse, field-of-view wobble), then the movement; and the AI that lets the
// world delete a finished effect.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobScreenFX.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace oVisFXInternal;

namespace {

constexpr float kPi = 3.14159265f;
// The fade code multiplies fadeTime by 0.5 to get a range of 0 to 1, so that factor is tied to
// this value. With 3 seconds here it would have to become one third.
constexpr float kFadeSeconds = 2.0f;

// "red green blue alpha": four whole numbers, a missing one 0.
zCOLOR ColourOf(const zSTRING& text) {
    int v[4] = {0, 0, 0, 0};
    // PickWord counts words from 1, hence k + 1.
    for (unsigned k = 0; k < 4; ++k) {
        const zSTRING word = text.PickWord(k + 1, zSTRING(" "), zSTRING(" "));
        // Clamping comes before the cast to eight bits, so 300 becomes 255 and -5 becomes 0
        // instead of wrapping round.
        v[k] = std::clamp(static_cast<int>(std::atol(word.ToChar())), 0, 255);
    }
    return zCOLOR(static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                  static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3]));
}

} // namespace

// A return of 1 from the collision or deletion step ends the frame here. Deletion is checked
// before the delayed start, so the lifetime also runs down while the effect is still waiting.
// During the fade CheckDeletion returns 0, so keys, visuals and movement go on until the effect is
// marked as killed.
void oCVisualFX::OnTick() {
    // The timer gives milliseconds and the script values are compared in seconds. This must be set
    // first, since the deletion and delay checks both add it to their own counters.
    frameTime = ztimer.GetFrameTimeF() * 0.001f;
    if (ProcessQueuedCollisions()) return;
    if (CheckDeletion()) return;
    if (!CheckDelayedTrigger()) return;
    AdjustShapeToOrigin();
    keyTime += frameTime;
    // An interval of -1 switches the damage off. The origin, not the target, loses one hit point
    // per interval. The timer restarts from 0 and drops the remainder: with an interval of 0.5 and
    // frames of 0.2 the hit falls on the third frame, at 0.6, and the next one is three frames
    // later.
    if (DAMAGEINTERVAL != -1.0f)
        if (auto* npc = dynamic_cast<oCNpc*>(origin)) {
            damageTimer += frameTime;
            if (damageTimer >= DAMAGEINTERVAL) {
                npc->ChangeAttribute(NPC_ATR_HITPOINTS, -1);
                damageTimer = 0;
            }
        }
    UpdateActKey();
    UpdateEffects();
    DoMovements();
    // the effect editor's trajectory switch
    if (drawTrj) trajectory.Draw();
}

// ---- the screen blend ---------------------------------------------------------------------------

void oCVisualFX::StartScreenBlend(int fadeOut) {
    if (!screenFXVob) return;
    zCVobScreenFX::zTScreenFXSet& set = screenFXVob->blend;
    // Fading out keeps the texture and blend function that the last fade-in stored in the set.
    // Duration and colour are read from the user texts in both directions.
    if (!fadeOut) {
        zERR_MESSAGE(10, 0, "C: VIS: starting blend effect");
        set.texName = USERTEXT[3];
        set.texAniFPS = USERTEXT[4].ToFloat();
        set.texAlphaBlendFunc = zCRenderer::AlphaBlendFuncStringToType(VISBLENDMODE_S);
    }
    screenFXVob->StartEffect(USERTEXT[2].ToFloat(), ColourOf(USERTEXT[1]), fadeOut, set);
}

// ---- the delayed start --------------------------------------------------------------------------

int oCVisualFX::CheckDelayedTrigger() {
    // Returns 1 when the rest of the frame may run. With a delay of 0.5 and frames of 0.2, two
    // frames are held back and the third, at age 0.6, starts the visual.
    age += frameTime;
    if (EMFXSTARTDELAY == 0) return 1;
    if (age < EMFXSTARTDELAY) return 0;
    // SetVisualByString tests the same age against the same delay, so this call gets through only
    // once the delay has passed. It also creates the earthquake and screen-blend objects, so it
    // has to come before they are triggered below.
    SetVisualByString(VISNAME);
    if (fxState > 1) StartSound();
    if (fxState > 3) {
        if (earthquakeVob) earthquakeVob->OnTrigger(nullptr, nullptr);
        StartScreenBlend(0);
    }
    // Zero makes the early return above apply from the next frame on, so the start happens once.
    EMFXSTARTDELAY = 0;
    return 1;
}

// ---- the end ------------------------------------------------------------------------------------

int oCVisualFX::CheckDeletion() {
    // Deletion takes several frames: the ended flag starts the fade, the end of the fade sets the
    // killed flag, and the next call arrives here to clean up. The object is not destroyed here;
    // the AI's deleteHost is passed on by DoAI.
    if (fxFlags & kFlagKilled) {
        if (auto* npc = dynamic_cast<oCNpc*>(origin); npc && SENDSASSESSMAGIC && inflictor != origin)
            npc->AssessStopMagic_S(dynamic_cast<oCNpc*>(inflictor), spellType);
        if (sound) {
            if (soundHandle && zsound) zsound->StopSound(soundHandle);
            sound->Release();
            // The pointer is cleared so that another pass through this branch cannot release the
            // sound twice.
            sound = nullptr;
        }
        for (oCEmitterKey* key : emitterKeys)
            delete key;
        emitterKeys.DeleteList();
        // Both pointers are cleared together with the list, so neither can be left pointing at a
        // deleted key.
        actKey = lastSetKey = nullptr;
        if (fxAI) fxAI->deleteHost = 1;
        return 1;
    }
    if (!(fxFlags & kFlagEnded) && IsFinished()) {
        // Below state 4 a finished visual is only reported. The ended flag stays off, and the
        // effect lives on until something else ends it, such as its lifetime.
        if (fxState >= 4)
            fxFlags |= kFlagEnded;
        else
            zERR_WARNING(
                "C: VIS: (oCVisualFX :: CheckDeletion()): Visual died before spell was casted. Name:" +
                VISNAME);
    }
    if (EMFXLIFETIME != -1.0f) {
        lifeAge += frameTime;
        if (lifeAge >= EMFXLIFETIME) {
            // A value of -1 means no time limit, so writing it back keeps the expiry from being
            // handled again.
            EMFXLIFETIME = -1.0f;
            fxFlags |= kFlagEnded;
        }
    }
    if (!(fxFlags & kFlagEnded)) return 0;

    zCVisual* visual = GetVisual();
    // A decal skips the fade: it is marked as killed at once and cleaned up by the next call.
    if (dynamic_cast<zCDecal*>(visual)) {
        fxFlags |= kFlagKilled;
        return 1;
    }
    auto* pfx = dynamic_cast<zCParticleFX*>(visual);
    // Zero marks the first frame of the ending. The tiny value written at the end of this block
    // keeps the emitter stop, the screen fade-out and the end of slow time from being repeated.
    if (fadeTime == 0) {
        if (pfx) {
            pfx->StopEmitterOutput();
            if (zCParticleEmitter* e = pfx->GetEmitter()) {
                e->rateKeysLoop = 0;
                // the emitter that would follow it is not started any more (its preset is shared)
                if (pfx->ownsEmitter && !pfx->childStarted) e->childEmitter = nullptr;
            }
        }
        StartScreenBlend(1);
        if (fxFlags & kFlagSlowTime) EndSlowTime();
        fadeTime = 0.000001f;
    }
    // A particle effect waits here until its particles are gone, and its two-second fade starts
    // after that. Other visuals begin to fade at once.
    if (pfx && !pfx->CalcIsDead()) return 0;

    fadeTime += frameTime;
    if (fadeTime >= kFadeSeconds) {
        // The clamp makes the last step land exactly on the end of the ease, however long the
        // frame was.
        fadeTime = kFadeSeconds;
        // The extra reference keeps this effect alive while its children are stopped and the flag
        // is set.
        AddRef();
        for (int i = 0; i < sharedTrjChildren.GetNum(); ++i)
            if (oCVisualFX* child = sharedTrjChildren[i]) child->Stop(1);
        fxFlags |= kFlagKilled;
        Release();
    }
    // a cosine ease from 1 down to 0 over the fade
    const float f = 1.0f - zSinusEase(0.5f * fadeTime);
    if (light) light->SetRange(f * lightRange, 1);
    if (fxFlags & (kFlagFovMorph | kFlagFovMorphEnd)) {
        if (zsound) zsound->SetGlobalOcclusion(0.5f * f);
        if (zCCamera* cam = zCCamera::activeCam) {
            float fx = 0, fy = 0;
            cam->GetFOV(fx, fy);
            // The current angle is read back and moved by the share k of what is left, so the
            // steps build on one another. From 100 towards a saved 90, k = 0.25 gives 97.5. At the
            // end of the fade k is 1 and the saved angle is restored exactly.
            const float k = 1.0f - f;
            cam->SetFOV(fx + (savedFOVX - fx) * k, fy + (savedFOVY - fy) * k);
            cam->Activate();
        }
    }
    if (sound && soundHandle && zsound && zsound->IsSoundActive(soundHandle)) {
        zCSoundSystem::zTSound3DParams params;
        if (zsound->GetSound3DProps(soundHandle, params)) {
            params.volume = f;
            zsound->UpdateSound3D(soundHandle, &params);
        }
    }
    if (visual && VISOPACITY != 0) {
        useVisualAlpha = 1;
        visualAlpha = f;
    }
    return 0;
}

// ---- the special visuals ------------------------------------------------------------------------

void oCVisualFX::UpdateEffects() {
    if (sound && soundHandle && zsound && zsound->IsSoundActive(soundHandle))
        zsound->UpdateSound3D(soundHandle);
    // The sound above is still refreshed during the fade, but nothing below runs. Otherwise the
    // wobble would overwrite the field of view that CheckDeletion is bringing back.
    if (fxFlags & kFlagEnded) return;
    if (!(fxFlags & kFlagSharedTrj) && reaimTimer > EMTRJREAIMDELAY) {
        reaimTimer = 0;
        CalcTrajectory(EMTRJREAIMTARGETONLY);
    }
    if (auto* strip = dynamic_cast<zCPolyStrip*>(GetVisual()); strip && !(fxFlags & kFlagLightning)) {
        // This is half the width: level 3 gives a segment 120 units across, centred on the effect.
        // Levels below 1 count as 1. Lightning is left out because CalcTrajectory lays its strip.
        const float w = 20.0f * static_cast<float>(std::max(1, GetLevel()));
        const zMAT4& pose = GetNewTrafoObjToWorld();
        const zVEC3 p = pose.GetTranslation(), up = pose.GetUpVector();
        strip->AddSegment(p + up * w, p - up * w);
        strip->CalcBBox3D();
    }
    if (screenFXVob) {
        screenFXTimer += frameTime;
        if (screenFXTimer >= USERTEXT[0].ToFloat()) {
            screenFXTimer = 0;
            // The flag tells which way the next pulse goes: 0 fades out, 1 fades in. The direction
            // flips every USERTEXT[0] seconds.
            if (screenFXReverse == 0) {
                screenFXReverse = 1;
                StartScreenBlend(1);
            } else {
                screenFXReverse = 0;
                StartScreenBlend(0);
            }
        }
    }
    if ((fxFlags & (kFlagFovMorph | kFlagFovMorphEnd)) && zCCamera::activeCam) {
        const float motion = ztimer.GetMotionFactor();
        // The total time is divided by the motion factor, and a factor of zero skips the division.
        const float now = motion != 0 ? ztimer.GetTotalTimeF() / motion : ztimer.GetTotalTimeF();
        const float t = now - startTime;
        // The input of a falls from 1 to 0 in 2000 ms, while that of b rises from 0 to 1 in 3500
        // ms. At t = 0 b is 0, so the view starts at the saved angles without a jump. Later the
        // strong early swing settles to 5 times USERTEXT[1], at 1.05 times the speed in
        // USERTEXT[0].
        const float a = zSinusEase(std::max(0.0f, 1.0f - 0.0005f * t));
        const float b = zSinusEase(std::min(1.0f, t / 3500.0f));
        // An empty text keeps the saved angle as the centre of the wobble.
        const float X = USERTEXT[2].IsEmpty() ? savedFOVX : USERTEXT[2].ToFloat();
        const float Y = USERTEXT[3].IsEmpty() ? savedFOVY : USERTEXT[3].ToFloat();
        const float A = USERTEXT[1].ToFloat() * (48.0f * a + 5.0f) * b;
        const float s = USERTEXT[0].ToFloat() * (a + 1.05f);
        const float h = savedFOVX + (X - savedFOVX) * b + A * std::sin((0.001f * t + kPi) * s);
        const float v =
            savedFOVY + (Y - savedFOVY) * b + 0.75f * A * std::sin((0.0006f * t + 1.5f * kPi) * s);
        zCCamera::activeCam->SetFOV(h, v);
        zCCamera::activeCam->Activate();
    }
}

// ---- the effect's AI ----------------------------------------------------------------------------

void oCVisualFXAI::DoAI(zCVob*, int& vobDeleted) {
    vobDeleted = deleteHost;
}

void oCVisualFXAI::ReportCollisionToAI(const zCCollisionReport& report) {
    if (host) host->ReportCollision(report);
}

void oCVisualFXAI::HostVobAddedToWorld(zCVob* vob, zCWorld*) {
    // The cast gives null for a vob that is not an effect, and ReportCollisionToAI then drops its
    // reports.
    host = dynamic_cast<oCVisualFX*>(vob);
}
