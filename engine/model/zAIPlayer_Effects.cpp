// The movement controller's effect vobs: water splash and rings, landing dust, blood drops and
// splats, and the weapon trail. Effect vobs never collide and are never archived.
#include "engine/model/zAIPlayer.h"

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {
// These names are built once as strings, since the effect hooks take presets and textures by const
// zSTRING reference.
const zSTRING kPfxSplash("PFX_WATERSPLASH");
const zSTRING kPfxDust("PFX_DUST");
const zSTRING kPfxRing("ZWATERRING");
const zSTRING kTrailTexture("ZWEAPONTRAIL.TGA");

// Gives back the one reference that a create hook handed out. Null is accepted because its callers
// pass on whatever the hook returned.
void ReleaseVisual(zCVisual* v) {
    if (v) v->Release();
}
} // namespace

// Builds a vob without collision or archiving and puts it into the world the character is in. The
// result carries one reference for the caller: splash and dust release it at once, while ring,
// trail and blood keep it until they are removed. When null comes back the visual was not touched,
// so the caller must release its own reference in either case.
zCVob* zCAIPlayer::CreateEffectVob(zCVisual* visual, const zVEC3& p) {
    zCWorld* home = vob ? vob->GetHomeWorld() : nullptr;
    if (!home) return nullptr;
    auto* fx = new zCVob;
    fx->dontWriteIntoArchive = 1;
    fx->SetCollDetStat(0);
    fx->SetCollDetDyn(0);
    fx->BeginMovement();
    fx->SetPositionWorld(p);
    if (visual) fx->SetVisual(visual);
    home->AddVob(fx);
    fx->EndMovement();
    return fx;
}

// Runs in three independent parts: particle effects at water and floor, dripping blood, and the
// ageing of old blood marks. The first needs the particle hooks and a collision object; the other
// two run without them.
void zCAIPlayer::UpdateEffects() {
    if (!vob) return;
    const zTAIPlayerEffectLink& L = s_effectLink;
    const zTEffectHooks& H = zCEffect::S_GetHooks();
    zCCollObjectCharacter* coll = GetCollObj();
    const zTBBox3D box = GetModelBBoxLocal();
    // Size factor from the mean of the model's x and z extents: 50 by 40 gives 45 * 0.0225178,
    // about 1.01. Ring and blood sizes, distances and speed limits below scale with it.
    const float e = ((box.maxs.x - box.mins.x) + (box.maxs.z - box.mins.z)) / 2 * 0.0225178f;
    // createParticleFX and setEmitter are called below without another check, so both must be
    // tested here. The remaining hooks are optional and are tested where they are used.
    const bool particles = L.hasEmitterPresets && L.hasEmitterPresets() && L.createParticleFX && L.setEmitter;

    if (particles && coll) {
        const zCCollObjectCharacter::zTSpatialState& ss = coll->GetSpatialState();
        bool splashed = false;
        // A splash needs the rigid body switched on, as in a fall, and a water surface strictly
        // between feet and head. The sound plays even if no effect vob could be made.
        if (vob->GetPhysicsEnabled() && waterLevel > 0 && ss.waterY > feetY && ss.waterY < headY) {
            zCVisual* pfx = L.createParticleFX();
            if (zCVob* fx = CreateEffectVob(pfx, zVEC3(position.x, ss.waterY, position.z))) {
                L.setEmitter(pfx, kPfxSplash, 1);
                fx->Release();
            }
            ReleaseVisual(pfx);
            // through the interface the model library knows (the manager lies above it)
            if (zCSoundEvents* sounds = zsndMan) sounds->StartHitSound(vob, 0, 3, 0, 5, nullptr);
            splashed = true;
        }
        if (dustOnLanding) {
            // Cleared before anything is created, so one landing gives at most one cloud even when
            // the vob cannot be made.
            dustOnLanding = 0;
            zCVisual* pfx = L.createParticleFX();
            if (zCVob* fx = CreateEffectVob(pfx, zVEC3(position.x, ss.floorY, position.z))) {
                L.setEmitter(pfx, kPfxDust, 0);
                const zTBBox3D& w = vob->GetBBox3DWorld();
                // The cloud covers a fifth of the world box on each axis. A box of 100 by 100
                // gives 20 by 20 and 400 * 0.04 = 16 particles per second, held between 8 and 64.
                const float ex = 0.2f * (w.maxs.x - w.mins.x), ez = 0.2f * (w.maxs.z - w.mins.z);
                if (L.setEmitterShape)
                    L.setEmitterShape(pfx, ex, ez, std::clamp(ex * ez * 0.04f, 8.0f, 64.0f));
                // The preset was set without starting it, so the particles come out here, after
                // the shape is known.
                if (H.pfxCreateParticles) H.pfxCreateParticles(pfx);
                fx->Release();
            }
            ReleaseVisual(pfx);
        }
        const bool wading =
            waterLevel > 0 && nextState != zMOVE_DIVE && ss.waterY >= feetY && !vob->GetPhysicsEnabled();
        if (splashed || wading) {
            // One ring vob is made on first need and then moved and re-emitted for each ring.
            // Without a world the pointer stays null and the next call tries again.
            if (!waterRingVob) {
                zCVisual* pfx = L.createParticleFX();
                L.setEmitter(pfx, kPfxRing, 0);
                if (H.pfxSetKeepAlive) H.pfxSetKeepAlive(pfx, 1);
                waterRingVob = CreateEffectVob(pfx, vob->GetPositionWorld());
                ReleaseVisual(pfx);
            }
            // A ring is due when the timer has run out, or on every call while the speed is high:
            // with e = 1, above 30.
            if (waterRingVob && (waterRingTimer <= 0 || speedSquared > e * 900)) {
                const zVEC3 p = vob->GetPositionWorld();
                zVEC3 at(p.x, ss.waterY + 1, p.z);
                // The inverse root scales the velocity to about unit length, so a swimmer's ring
                // lies lookAhead in front. The speed limit also keeps a zero speed away from the
                // inverse root.
                if (speedSquared > e * 100 && nextState == zMOVE_SWIM)
                    at += velocity * Alg_SqrtInvApprox(speedSquared) * lookAhead;
                waterRingVob->BeginMovement();
                waterRingVob->SetPositionWorld(at);
                waterRingVob->EndMovement();
                const float ax = std::fabs(velocity.x), ay = std::fabs(velocity.y),
                            az = std::fabs(velocity.z);
                const float m = std::max({ax, ay, az});
                // Estimates the velocity's length without a root. For (30, 0, 40) it gives 37.5 +
                // 11.25 = 48.75, where the exact length is 50.
                const float s = m * 15.0f / 16.0f + (ax + ay + az - m) * 3.0f / 8.0f;
                const float k = s * 0.08f + 1;
                // The size a ring grows to, never below its start size k. With s = 48.75, k is 4.9
                // and end 59.8, so the scale factor passed on is about 12.2.
                const float end = std::max(std::min(2 * k + 50, 100.0f), k);
                zCVisual* pfx = waterRingVob->GetVisual();
                if (L.setEmitterVisSize) L.setEmitterVisSize(pfx, k * e, end / k);
                if (H.pfxCreateParticles) H.pfxCreateParticles(pfx);
                waterRingTimer = 500 - s * 0.1f * e;
            }
            waterRingTimer -= ztimer.frameTimeFloat;
        }
    }

    if (bloodFlow > 0 && waterLevel == 0) {
        const zVEC3 p = vob->GetPositionWorld();
        const float dx = p.x - lastBloodPos.x, dz = p.z - lastBloodPos.z;
        // Only horizontal distance counts, compared squared, so a character standing still leaves
        // no further drops.
        if (dx * dx + dz * dz > bloodNextDist2) {
            if (zCVisual* q = GetBloodQuadMark()) {
                const float f = std::max(bloodFlow, 0.6f);
                const float size = (7 + 40 * (float(zRand()) / 32767.0f)) * f * e;
                if (L.quadMarkCreate)
                    L.quadMarkCreate(q, p, zVEC3(0, -500, 0), zVEC2(size, size), nullptr, nullptr);
                lastBloodPos = p;
                // The next gap is squared too, hence e * e. Full flow with e = 1 gives 900, a drop
                // about every 30 cm; weaker flow adds a random share and spreads the drops.
                bloodNextDist2 = (900 + 40000 * (float(zRand()) / 32767.0f) * (1 - bloodFlow)) * e * e;
            }
        }
    }

    if (bloodVobTracks.GetNum() > 3) {
        const int frame = vob->GetHomeWorld() ? int(vob->GetHomeWorld()->masterFrameCtr) : 0;
        // The three newest marks are left alone, because the list is ordered oldest first. Others
        // lose 0.00001 per ms, so a full life lasts 100 seconds, and they go only once they have
        // not been rendered for more than 5 frames. After a removal i stays, as the next entry has
        // moved into its place.
        for (int i = 0; i < bloodVobTracks.GetNum() - 3;) {
            zTBloodVobTrack& t = bloodVobTracks[i];
            t.alpha -= ztimer.frameTimeFloat * 0.00001f;
            if (t.alpha < 0 && t.vob->lastRenderFrame + 5 < frame) {
                t.vob->RemoveVobFromWorld();
                t.vob->Release();
                bloodVobTracks.RemoveOrderIndex(i);
                continue;
            }
            ++i;
        }
    }
}

// Several splats share one mark: the newest is reused until its box covers more than 250000 square
// cm, such as 500 by 500. The returned pointer carries no reference for the caller; the tracked
// vob holds the visual.
zCVisual* zCAIPlayer::GetBloodQuadMark() {
    if (!vob || !vob->GetHomeWorld()) return nullptr;
    const zTAIPlayerEffectLink& L = s_effectLink;
    if (bloodVobTracks.GetNum() > 0) {
        zCVob* newest = bloodVobTracks[bloodVobTracks.GetNum() - 1].vob;
        const zTBBox3D& b = newest->GetBBox3DWorld();
        if ((b.maxs.x - b.mins.x) * (b.maxs.z - b.mins.z) <= 250000.0f) return newest->GetVisual();
    }
    if (!L.createQuadMark) return nullptr;
    zCVisual* q = L.createQuadMark();
    if (!q) return nullptr;
    zCVob* fx = CreateEffectVob(q, vob->GetPositionWorld());
    if (L.quadMarkSetTexture) L.quadMarkSetTexture(q, bloodDefaultTexture);
    q->Release();
    // Without a vob nothing holds the mark after the release above, so q must not be returned.
    if (!fx) return nullptr;
    bloodVobTracks.InsertEnd(zTBloodVobTrack{fx, 1.0f});
    return q;
}

// dir is the whole ray, not a unit direction: its length limits how far from pos a surface can be
// hit.
void zCAIPlayer::AddBlood(const zVEC3& pos, const zVEC3& dir, float size, int fade, zSTRING* texture) {
    zCVisual* q = GetBloodQuadMark();
    if (!q || !s_effectLink.quadMarkCreate) return;
    const zTAIPlayerQuadMarkParams params{3, 0.5f, 0.8f};
    s_effectLink.quadMarkCreate(q, pos, dir, zVEC2(size, size), texture, fade ? &params : nullptr);
}

// Adds nothing while time stands still. The strip is made on the first segment and reused until
// RemoveEffects.
void zCAIPlayer::AddWeaponTrailSegment(const zVEC3& a, const zVEC3& b) {
    if (ztimer.frameTimeFloat <= 0 || !vob) return;
    const zTAIPlayerEffectLink& L = s_effectLink;
    if (!weaponTrailVob) {
        if (!L.createPolyStrip) return;
        zCVisual* strip = L.createPolyStrip();
        if (!strip) return;
        if (L.polyStripSetup)
            L.polyStripSetup(strip, 256, vob->GetCharacterClass() == zVOB_CHAR_CLASS_PC ? 0.6f : 1.0f,
                             kTrailTexture);
        weaponTrailVob = CreateEffectVob(strip, vob->GetPositionWorld());
        strip->Release();
        if (!weaponTrailVob) return;
    }
    zCVisual* strip = weaponTrailVob->GetVisual();
    zCOLOR c(100, 100, 100, 255);
    if (L.outdoorFogColor) {
        zCOLOR fog;
        if (L.outdoorFogColor(fog)) c = fog;
    }
    // brighter in bright fog; the sum is taken in double so that grey gives exactly 200
    const double lum = (0.299 * c.red + 0.587 * c.green + 0.114 * c.blue + 100) / 255.0;
    // The default grey gives 100 + 100 = 200; white fog gives 355 and is capped at 255. The tiny
    // addend keeps the truncation from turning 200 into 199.
    if (L.polyStripSetAlpha) L.polyStripSetAlpha(strip, int(std::min(1.0, lum) * 255.0 + 1e-9));
    if (L.polyStripAddSegment) L.polyStripAddSegment(strip, a, b);
}

// Each vob leaves the world before its reference is dropped, since the release may be the last
// one. Cleared pointers let later calls create the effects anew.
void zCAIPlayer::RemoveEffects() {
    for (zCVob** fx : {&waterRingVob, &weaponTrailVob}) {
        if (!*fx) continue;
        (*fx)->RemoveVobFromWorld();
        (*fx)->Release();
        *fx = nullptr;
    }
    for (int i = 0; i < bloodVobTracks.GetNum(); ++i) {
        bloodVobTracks[i].vob->RemoveVobFromWorld();
        bloodVobTracks[i].vob->Release();
    }
    bloodVobTracks.DeleteList();
}
