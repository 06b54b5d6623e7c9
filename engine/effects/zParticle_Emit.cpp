// Particle emission and simulation: rate and shape keys, birth, gravity, wind, collisions, the
// end of an effect and the list that keeps effects that are not drawn moving or frozen.
#include <cmath>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/zMaterial.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Turns an effect's preset into moving particles drawn from one global free list. UpdateParticleFX
// frees the expired, moves the living, then lets CreateParticlesUpdateDependencies emit new ones,
// refresh the host's box and decide whether the effect has ended. Emission reads rate and scale
// keys, sets the spread through zPFX_SetSpread and fills each pool record before linking on to the
// next. TouchPfx orders the effects by when they were last drawn, and ProcessList then updates or
// freezes those not drawn in the current frame. Times are in milliseconds: timeStep is scaled by
// speedFactor, localTime is not.
void zPFX_SetSpread(float start, float step);

namespace {
int collisionTestCounter = -1;

// 0 at phase 0 and 1, 1 at 0.5.
float RiseAndFall(float p) {
    if (p < 0) p = 0;
    if (p > 1) p = 1;
    constexpr float kTwoPi = 6.2831853f, kHalfPi = 1.5707963f;
    // Each half spans a sine argument of -pi/2 to pi/2. Phase 0.25 gives (sin 0 + 1) / 2 = 0.5,
    // and phase 0.75 gives 0.5 again on the way down.
    if (p <= 0.5f) return (zSinApprox(kTwoPi * p - kHalfPi) + 1) * 0.5f;
    return 1 - (zSinApprox(kTwoPi * (p - 0.5f) - kHalfPi) + 1) * 0.5f;
}

// The normal n must have unit length. For v = (3, -4, 0) and n = (0, 1, 0) the dot product is -4,
// so the result is (3, 4, 0).
zVEC3 Reflect(const zVEC3& v, const zVEC3& n) {
    return v - n * (2 * (n * v));
}

// 15/16 of the largest component plus 3/8 of the two others.
float LengthEstimate(const zVEC3& v) {
    // Avoids a square root where a rough length will do: (3, 4, 0) gives 0.9375 * 4 + 0.375 * 3 =
    // 4.875 against the exact 5.
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const float m = std::fmax(ax, std::fmax(ay, az));
    return 0.9375f * m + 0.375f * (ax + ay + az - m);
}

constexpr int kTrailSlots = 32;
} // namespace

float zPFX_RiseAndFall(float phase) {
    return RiseAndFall(phase);
}

void zPFX_SeedCollisionCounter(int value) {
    // A negative value makes the next UpdateParticle draw a random seed instead.
    collisionTestCounter = value;
}

zMAT4 zCParticleFX::GetEmitterTrafo() const {
    // Needs a host; callers check hostVob first. In the world frame the shape offset is not in
    // this matrix, so the callers add it themselves.
    zMAT4 m = hostVob->GetTrafoObjToWorld();
    if (activeEmitter->shapeIsObjectFrame)
        m.SetTranslation(m.GetTranslation() + m.Rotate(activeEmitter->shapeOffsetVec));
    return m;
}

// One rule for attached particles at birth and in updates: in the object frame the host's
// full transform (offset turned with it), in the world frame the host's position plus the
// unturned offset.
void zCParticleFX::RecalcWorldPosition(zSParticle* p) {
    // Unattached particles keep world coordinates in localPosition, so a moving host leaves them
    // behind. Attached ones keep an offset from the host and are placed anew on each call.
    if (!activeEmitter->attachToEmitter || !hostVob) {
        p->worldPosition = p->localPosition;
        return;
    }
    if (activeEmitter->shapeIsObjectFrame)
        p->worldPosition = GetEmitterTrafo() * p->localPosition;
    else
        p->worldPosition = hostVob->GetPositionWorld() + activeEmitter->shapeOffsetVec + p->localPosition;
}

bool zPFX_HourInWindow(float skyTime, float start, float end) {
    // the sky's day runs from 0 at noon to 1; the window is in hours of the clock and may
    // wrap past midnight
    float h = std::fmod(skyTime * 24.0f + 12.0f, 24.0f);
    // Sky time 0 gives hour 12, 0.5 gives 0 and 0.75 gives 6. With a window of 20 to 5, hours 23
    // and 2 are inside and 12 is outside. fmod keeps the sign of its input, so a negative result
    // is lifted by a day.
    if (h < 0) h += 24.0f;
    if (start == end) return false;
    if (start < end) return h >= start && h <= end;
    return h >= start || h <= end;
}

bool zCParticleFX::IsActiveHour() const {
    const zCParticleEmitter& e = *activeEmitter;
    // An end hour of -1 switches the window off. Without a sky or a home world there is no time to
    // test, and the effect emits.
    if (e.activeEndHour == -1) return true;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (!sky || !hostVob || !hostVob->GetHomeWorld()) return true;
    return zPFX_HourInWindow(sky->GetTime(), e.activeStartHour, e.activeEndHour);
}

int zCParticleFX::GetNumParticlesThisFrame() {
    const zCParticleEmitter& e = *activeEmitter;
    const int numKeys = e.rateKeyList.GetNum();
    float rate;
    if (e.rateKeysFPS > 0 && numKeys > 0) {
        int i = static_cast<int>(std::floor(rateKeyTime));
        if (i >= numKeys) i = numKeys - 1;
        if (i < 0) i = 0;
        float f = e.rateKeyList[i];
        // Blends towards the following key by the fraction of rateKeyTime. After the last key the
        // blend runs towards 0, not back to the first key as the shape scale does.
        if (e.rateKeysSmooth) {
            const float next = i + 1 < numKeys ? e.rateKeyList[i + 1] : 0.0f;
            f += (rateKeyTime - i) * (next - f);
        }
        rateKeyTime += e.rateKeysFPS * 0.001f * timeStep;
        if (static_cast<int>(std::floor(rateKeyTime)) >= numKeys) {
            if (e.rateKeysLoop) {
                while (rateKeyTime >= numKeys)
                    rateKeyTime -= numKeys;
            } else {
                // The key track has run out: later updates skip emission, while the particles
                // already born live on. This frame still emits at the rate read above.
                outputStopped = 1;
                rateKeyTime = static_cast<float>(numKeys - 1);
            }
        }
        rate = f * e.rateValue;
    } else if (outputStopped) {
        // With output stopped and no rate keys in use, rateValue is a count, not a rate. The
        // per-frame update does not get here because it skips CreateParticles then; a direct call
        // emits the whole burst at once.
        return static_cast<int>(e.rateValue);
    } else {
        rate = e.rateValue;
    }
    // The fraction is carried over so that low rates still emit. At rate 50 and 16 ms the sum is
    // 0.8, giving no particle; the next frame reaches 1.6, giving one and keeping 0.6.
    rateAccum += rate * 0.001f * timeStep;
    const float whole = std::floor(rateAccum);
    rateAccum -= whole;
    return static_cast<int>(whole);
}

float zCParticleFX::GetShapeScaleThisFrame() {
    const zCParticleEmitter& e = *activeEmitter;
    const int numKeys = e.shapeScaleKeyList.GetNum();
    if (!(e.shapeScaleFPS > 0) || numKeys == 0) return 1.0f;
    const int i = static_cast<int>(std::floor(shapeKeyTime));
    if (i >= numKeys || i < 0) return 1.0f;
    float v = e.shapeScaleKeyList[i];
    if (e.shapeScaleSmooth) v += (shapeKeyTime - i) * (e.shapeScaleKeyList[(i + 1) % numKeys] - v);
    // CreateParticles asks for the scale after its count check, so this key time stands still in
    // frames that emit nothing.
    shapeKeyTime += e.shapeScaleFPS * 0.001f * timeStep;
    if (static_cast<int>(std::floor(shapeKeyTime)) >= numKeys) {
        if (e.shapeScaleLoop)
            while (shapeKeyTime >= numKeys)
                shapeKeyTime -= numKeys;
        else
            shapeKeyTime = static_cast<float>(numKeys - 1);
    }
    return v;
}

void zCParticleFX::CheckDependentEmitter() {
    zCParticleEmitter* child = activeEmitter->childEmitter;
    if (!child || childStarted) return;
    childTimer += timeStep;
    if (childTimer < activeEmitter->childDelay || !hostVob || !hostVob->GetHomeWorld()) return;
    // The child runs once per start, as an effect of its own on a new vob at the host's present
    // position; it does not follow the host afterwards. The vob must carry the effect and be in
    // the world before CreateParticles, which needs a host and reads the home world for the active
    // hours.
    auto* fx = new zCParticleFX();
    auto* vob = new zCVob();
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(hostVob->GetPositionWorld());
    vob->SetVisual(fx);
    vob->dontWriteIntoArchive = 1;
    fx->SetEmitter(child, 0);
    hostVob->GetHomeWorld()->AddVob(vob);
    fx->CreateParticles();
    // Drops the creator's references, leaving the world to hold the vob and the vob to hold the
    // effect.
    fx->Release();
    vob->Release();
    childStarted = 1;
}

void zCParticleFX::CreateParticles() {
    if (!hostVob) return;
    zCParticleEmitter& e = *activeEmitter;
    if (!IsActiveHour()) return;
    if (hostVob->IsInWater()) return;
    timeStep = ztimer.GetFrameTimeF() * speedFactor;
    // A frame without elapsed time emits nothing, not even a burst, and does not advance the
    // child's delay.
    if (!(timeStep > 0)) return;
    CheckDependentEmitter();
    int n = GetNumParticlesThisFrame();
    // Halves the births when the renderer reports its alpha limit: 5 become 2. A single particle
    // is left alone, or slow emitters would fall silent.
    if (n >= 2 && zrenderer && zrenderer->GetAlphaLimitReached()) n = static_cast<int>(n * 0.5f);
    if (n < 1) return;
    if (!firstParticle) {
        bboxCountdown = 0;
        BoxAroundHost();
    }
    const float scale = GetShapeScaleThisFrame();
    // UNI spreads one frame's births evenly over the shape: 4 particles start at 0 with step 0.25.
    // WALK keeps spreadStart between frames and moves it by speed times time, so births travel
    // along the shape and wrap at 1. This must be set before GetPosition is called.
    if (e.shapeDistribKind == zPFX_DISTRIB_UNI) {
        spreadStart = 0;
        spreadStep = 1.0f / n;
    } else if (e.shapeDistribKind == zPFX_DISTRIB_WALK) {
        const float w = e.shapeWalkSpeed * timeStep;
        spreadStart += w;
        if (spreadStart > 1) spreadStart -= std::floor(spreadStart);
        spreadStep = w / n;
    }
    zPFX_SetSpread(spreadStart, spreadStep);
    const zMAT4 m = GetEmitterTrafo();
    const zVEC3 vobPos = hostVob->GetPositionWorld();
    zSParticle* last = nullptr;
    for (int k = 0; k < n; ++k) {
        zSParticle* p = s_globFreePart;
        // An empty pool ends the batch early. The births left out are not made up later, since
        // rateAccum has already given them up.
        if (!p) break;
        s_globFreePart = p->next;
        p->next = firstParticle;
        firstParticle = p;
        const zVEC3 pos = e.GetPosition() * scale;
        if (!e.attachToEmitter) {
            p->localPosition = e.shapeIsObjectFrame ? m * pos : vobPos + e.shapeOffsetVec + pos;
            p->worldPosition = p->localPosition;
        } else {
            p->localPosition = pos;
            p->worldPosition = e.shapeIsObjectFrame ? m * pos : vobPos + pos + e.shapeOffsetVec;
        }
        p->swayPhase = 0;
        // Comes after both positions are set, because GetVelocity takes the particle with its
        // position in place.
        p->velocity = e.GetVelocity(*p, *this);
        if (e.launchFrameKind == zPFX_FRAME_OBJECT || e.launchFrameKind == zPFX_FRAME_FOLLOW)
            p->velocity = hostVob->GetTrafoObjToWorld().Rotate(p->velocity);
        const float life = PartRand() * e.lifeTimeVar + e.lifeTime;
        p->deathTime = localTime + life;
        // The extra 5 ms keeps the divisor above zero for a life of 0. For a life of 995 the
        // factor is 0.001, so alpha going from 255 to 0 falls by 0.255 per ms and is near 1 at
        // death.
        const float inv = 1.0f / (life + 5);
        p->alpha = e.lookAlphaStart;
        p->alphaRate = (e.lookAlphaEnd - e.lookAlphaStart) * inv;
        p->size = e.sizeStartVec;
        p->sizeRate =
            e.lookSizeEndScale != 1.0f ? (p->size * e.lookSizeEndScale - p->size) * inv : zVEC2(0, 0);
        p->color = e.colorStartVec;
        p->colorRate =
            !(e.colorEndVec == e.colorStartVec) ? (e.colorEndVec - e.colorStartVec) * inv : zVEC3(0, 0, 0);
        p->trail = nullptr;
        if (e.trailFadeSpeed > 0) {
            auto* strip = new zCPolyStrip();
            strip->GetMaterial()->SetTexture(e.trailTextureObj);
            strip->AllocateResources(kTrailSlots);
            strip->alphaFadeSpeed = e.trailFadeSpeed;
            // 0.57735 is 1 / sqrt(3), so the offset (w, w, w) to either side has length
            // trailWidth.
            const float w = e.trailWidth * 0.57735f;
            strip->AddSegment(p->worldPosition - zVEC3(w, w, w), p->worldPosition + zVEC3(w, w, w));
            p->trail = strip;
        }
        last = p;
    }
    if (last) bbox.AddPoint(last->worldPosition);
    hostVob->UpdateVisualDependencies();
}

void zCParticleFX::UpdateParticle(zSParticle* p) {
    const zCParticleEmitter& e = *activeEmitter;
    const float dt = timeStep;
    if (e.launchFrameKind == zPFX_FRAME_FOLLOW && hostVob)
        p->velocity = hostVob->GetTrafoObjToWorld().Rotate(p->velocity);

    zVEC3 wind(0, 0, 0);
    // The wind is asked for last, when the preset sways, animations are on and a sky exists.
    const bool windy =
        e.swayKind != zPFX_SWAY_NONE && zCVob::GetAnimationsEnabled() &&
        zCSkyControler::s_activeSkyControler &&
        zCSkyControler::s_activeSkyControler->GetGlobalWindVec(wind, zVISUAL_ANIMODE_WIND) != 0;
    if (windy) {
        if (e.swayKind == zPFX_SWAY_WIND) {
            p->localPosition += wind * e.swayStrength;
        } else if (e.swayKind == zPFX_SWAY_RAND) {
            // The sign of swayPhase picks the state. Positive lasts 1250 ms and adds a drift
            // between the particle's own velocity and its neighbour's; zero or negative lasts 500
            // ms and adds wind. The tiny signed values switch from one to the other, and a newborn
            // at 0 starts with wind.
            if (p->swayPhase > 0) {
                p->swayPhase += dt * 0.0008f;
                if (p->swayPhase >= 1) p->swayPhase = -0.000001f;
                if (p->next) {
                    const float f = RiseAndFall(p->swayPhase);
                    p->localPosition += (p->velocity + (p->next->velocity - p->velocity) * f) * dt;
                }
            } else {
                p->swayPhase -= dt * 0.002f;
                if (p->swayPhase <= -1) p->swayPhase = 0.000001f;
                p->localPosition += wind * e.swayStrength;
            }
        }
    }

    // One counter serves the particles of all effects. Bit 2 is clear for four updates and set for
    // the next four, so about half of the updates pay for a ray.
    if (collisionTestCounter < 0) collisionTestCounter = zRand();
    ++collisionTestCounter;
    zCWorld* world = hostVob ? hostVob->GetHomeWorld() : nullptr;
    if (e.motionCollide > 0 && (collisionTestCounter & 4) == 0 && world) {
        RecalcWorldPosition(p);
        // The ray runs from one step behind the particle to one step ahead, so a surface crossed
        // in the last step is still found. On a hit the particle does not move in this update; its
        // new velocity takes effect in the next.
        const zVEC3 t = p->velocity * dt;
        if (world->TraceRayFirstHit(p->worldPosition - t, t * 2, nullptr, 0x22) &&
            world->traceRayReport.hitPoly && !world->traceRayReport.hitVob) {
            const zVEC3 n = world->traceRayReport.hitPoly->GetPlane().normal;
            switch (e.motionCollide) {
            case 1:
                p->velocity = Reflect(p->velocity, n) * 0.6f;
                break;
            case 2:
                p->velocity = Reflect(p->velocity, n) * 1.6f;
                break;
            case 3:
                p->velocity = zVEC3(0, 0, 0);
                break;
            default:
                // Time 0 lies before localTime once the effect has run, so the next
                // UpdateParticleFX frees the particle.
                p->deathTime = 0;
                break;
            }
            // A particle stopped by mode 3 has speed 0 and leaves no mark; the threshold also
            // silences one that has almost come to rest.
            if (e.markTextureObj && LengthEstimate(p->velocity) > 0.1f) MakeMark(p, world->traceRayReport);
        } else {
            p->localPosition += t;
            RecalcWorldPosition(p);
        }
    } else {
        p->localPosition += p->velocity * dt;
        RecalcWorldPosition(p);
    }

    // Bends particles more the higher they are in the box: the factor 1 - cos(y * pi/2) is about
    // 0.29 at y = 0.5 and 1 at y = 1. Only worldPosition is shifted, and RecalcWorldPosition
    // rebuilds that from localPosition, so the sway does not add up.
    if (windy && e.swayKind == zPFX_SWAY_PLANTS) {
        const zTBBox3D box = GetBBox3D();
        float y = (p->worldPosition.y - box.mins.y) * plantsInvHeight + 0.2f;
        y = y < 0 ? 0 : y > 1 ? 1 : y;
        p->worldPosition += wind * ((1 - zCosApprox(y * 1.5707963f)) * e.swayStrength);
    }

    p->velocity += e.gravityVec * dt;
    p->alpha += p->alphaRate * dt;
    p->size += p->sizeRate * dt;
    p->color += p->colorRate * dt;
    // The box grows only in updates where the countdown has reached 0, matching the refresh in
    // CreateParticlesUpdateDependencies.
    if (bboxCountdown == 0) bbox.AddPoint(p->worldPosition);
    if (p->trail) {
        p->trail->newAlpha = p->alpha;
        const float w = p->alpha / 255.0f * e.trailWidth;
        p->trail->AddSegmentSmart(p->worldPosition - zVEC3(w, w, w), p->worldPosition + zVEC3(w, w, w));
    }
}

void zCParticleFX::MakeMark(const zSParticle* p, const zTTraceRayReport& hit) {
    const zCParticleEmitter& e = *activeEmitter;
    // Marks are made on the first hit that needs them and share one texture and fade speed, taken
    // from the preset at that moment.
    if (!marks) {
        marks = new zCQuadMark();
        marks->GetDefaultMaterial()->SetTexture(e.markTextureObj);
        marks->alphaFadeSpeed = e.markFadeSpeed;
        marks->dontMoveHostVob = 1;
        marks->SetVisualUsedBy(hostVob);
        marksBBox.Init();
    }
    marksBBox.AddPoint(p->worldPosition);
    // Fainter particles leave smaller marks: alpha 0 gives half of markSize, 255 almost all of it.
    const float size = (p->alpha / 512.0f + 0.5f) * e.markSize;
    marks->CreateQuadMark(hit.hitPoly, hit.hitPoint, zVEC2(size, size), nullptr);
}

void zCParticleFX::UpdateParticleFX() {
    timeStep = ztimer.GetFrameTimeF() * speedFactor;
    // marks fade while drawn; an effect nobody sees lets them fade here, or it could never end
    if (marks) marks->ProcessAniTracker();
    while (firstParticle && firstParticle->deathTime < localTime) {
        zSParticle* p = firstParticle;
        firstParticle = p->next;
        FreeParticle(p);
    }
    for (zSParticle* p = firstParticle; p; p = p->next) {
        // Dead successors are unlinked before p is updated, because the sway in UpdateParticle
        // reads p->next and must find a living neighbour there.
        while (p->next && p->next->deathTime < localTime) {
            zSParticle* dead = p->next;
            p->next = dead->next;
            FreeParticle(dead);
        }
        UpdateParticle(p);
    }
    CreateParticlesUpdateDependencies();
    if (visualDied && hostVob && hostVob->GetHomeWorld()) {
        // the world's release of the vob may delete this effect: touch nothing after it
        hostVob->GetHomeWorld()->RemoveVob(hostVob);
    }
}

void zCParticleFX::CreateParticlesUpdateDependencies() {
    if (!outputStopped) CreateParticles();
    const bool alive = !CalcIsDead();
    if (alive) {
        if (hostVob) {
            if (firstParticle) {
                // Particles oriented by the vob refresh the host on each pass. Others do so on
                // every ninth: the countdown is set to 8, falls to 0 over eight passes, and the
                // ninth gathers the points and refreshes.
                if (activeEmitter->orientationKind == zPFX_ORIENT_VOB) {
                    hostVob->UpdateVisualDependencies();
                } else if (bboxCountdown <= 0) {
                    hostVob->UpdateVisualDependencies();
                    bboxCountdown = 8;
                } else {
                    --bboxCountdown;
                }
            } else {
                BoxAroundHostOrMarks();
                hostVob->UpdateVisualDependencies();
            }
        }
    } else if (keepWhenDone) {
        BoxAroundHostOrMarks();
        if (hostVob) hostVob->UpdateVisualDependencies();
    } else {
        visualDied = 1;
    }
    // Advanced last, so deaths and births within one pass use the same time. It ignores
    // speedFactor, which therefore changes motion and emission but not how long particles live.
    localTime += ztimer.GetFrameTimeF();
}

// ---- the effect list ----

bool zCParticleFX::zCStaticPfxList::IsInList(zCParticleFX* fx) const {
    // A member's two neighbours are equal only when both are null, which is the case for a sole
    // element; the tests against first and last catch that one. This relies on RemovePfx clearing
    // both links.
    return fx->listNext != fx->listPrev || fx == first || fx == last;
}

// The effect must not be in the list yet, or its old neighbours would keep pointing at it;
// TouchPfx removes it first.
void zCParticleFX::zCStaticPfxList::InsertPfxHead(zCParticleFX* fx) {
    fx->listPrev = nullptr;
    fx->listNext = first;
    if (first) first->listPrev = fx;
    first = fx;
    if (!last) last = fx;
    ++count;
}

void zCParticleFX::zCStaticPfxList::RemovePfx(zCParticleFX* fx) {
    if (fx->listPrev)
        fx->listPrev->listNext = fx->listNext;
    else
        first = fx->listNext;
    if (fx->listNext)
        fx->listNext->listPrev = fx->listPrev;
    else
        last = fx->listPrev;
    fx->listNext = fx->listPrev = nullptr;
    --count;
}

void zCParticleFX::zCStaticPfxList::TouchPfx(zCParticleFX* fx) {
    if (IsInList(fx)) RemovePfx(fx);
    InsertPfxHead(fx);
    fx->lastRenderTime = ztimer.GetTotalTimeF();
}

void zCParticleFX::zCStaticPfxList::ProcessList() {
    const int now = static_cast<int>(ztimer.GetTotalTimeF());
    if (now == lastProcessTime) return;
    lastProcessTime = now;
    numUpdated = numFreezing = 0;
    const float total = ztimer.GetTotalTimeF();
    // Walk a held snapshot, least recently drawn first: an update may end an effect and remove
    // its vob (deleting the effect and unlinking it), or start child effects.
    static zCArray<zCParticleFX*> walk;
    walk.DeleteList();
    for (zCParticleFX* fx = last; fx; fx = fx->listPrev) {
        fx->AddRef();
        walk.InsertEnd(fx);
    }
    for (int i = 0; i < walk.GetNum(); ++i) {
        zCParticleFX* fx = walk[i];
        // An earlier update in this walk may have unlinked this effect. The held reference keeps
        // the object valid for the test.
        if (!IsInList(fx)) continue;
        zCVob* host = fx->hostVob;
        if (!host || !host->GetHomeWorld()) {
            RemovePfx(fx);
        } else if (fx->activeEmitter->ambient && !s_bAmbientPFXEnabled) {
        } else if (fx->lastRenderTime == total) {
        } else if (fx->activeEmitter->rateKeysLoop && !fx->updateWhenUnseen) {
            ++numFreezing;
            bool far = false;
            if (zCCamera::activeCam && zCCamera::activeCam->connectedVob)
                far = (zCCamera::activeCam->connectedVob->GetPositionWorld() - host->GetPositionWorld())
                          .Length2() > 25000000.0f;
            if (far || total - fx->lastRenderTime > 10000.0f) {
                fx->FreeParticles();
                RemovePfx(fx);
            }
        } else {
            ++numUpdated;
            // Other effects go on unseen so that they can reach their end and have their vob
            // removed.
            fx->UpdateParticleFX();
        }
    }
    // Released after the walk, since this may delete effects that ended during it.
    for (int i = 0; i < walk.GetNum(); ++i)
        walk[i]->Release();
    walk.DeleteList();
    if (s_showDebugInfo && screen) {
        const int living = zCParticleFX::GetStaticClassDef()->GetNumLivingObjects();
        const int inUse = kPoolSize - GetNumFreeParticles();
        screen->Print(0, 3000, zSTRING("numPFX: ") + zSTRING(living));
        screen->Print(0, 3200, zSTRING("numRendered: ") + zSTRING(count - numUpdated - numFreezing));
        screen->Print(0, 3400, zSTRING("numUpdated: ") + zSTRING(numUpdated));
        screen->Print(0, 3600, zSTRING("numFreezing: ") + zSTRING(numFreezing));
        screen->Print(0, 3800, zSTRING("numInactive: ") + zSTRING(living - count));
        screen->Print(0, 4000,
                      zSTRING("numParticle: ") + zSTRING(inUse) + zSTRING(" of ") + zSTRING(int(kPoolSize)));
    }
}
