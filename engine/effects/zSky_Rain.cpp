// Rain and snow around the camera: drops whose landing points come from traced rays (with a
// ring cache of earlier traces), splashes on ground facing up, the looping weather sound,
// drawn straight into the render manager's dynamic vertex buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDynTriangleWriter.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Simulates the falling drops or flakes around the camera, their splashes and the looping weather
// sound. SetEffectWeight decides how many drops take part and puts new ones into freeDrops;
// CreateParticles takes them out and gives each a landing point; UpdateParticles lets them fall,
// turns landings into splashes and returns the drops to the list; RenderParticles draws both
// kinds. A drop's state links these steps: 1 down to 0 is the fall, and 100 marks a drop waiting
// in freeDrops. One shader stage, kept as a member, serves drops and splashes in turn.
zCOutdoorRainFX::zCOutdoorRainFX() {
    shaderStage.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    // texture alpha times vertex alpha (the splashes fade by their vertex alpha)
    shaderStage.alphaSource = zSHADER_ALPHA_VERTEX;
    shaderStage.stageKind = zSHADER_STAGE_TEXTURE;
    shaderStage.colorMode = zSHADER_COLOR_TEXTURE_VERTEX;
    shaderStage.texCoordSource = zSHADER_TEXCOORD_SET0;
    shaderStage.factorColor = zCOLOR(255, 255, 255, 255);
    shaderStage.materialColor = zCOLOR(255, 255, 255, 255);
    shader.Clear();
    shader.numStages = 1;
    shader.stages[0] = &shaderStage;
    SetWeatherType(zTWEATHER_RAIN);
}

zCOutdoorRainFX::~zCOutdoorRainFX() {
    // The sound is stopped before its resource is released below; the sound system itself may
    // already be gone.
    if (soundStarted && zsound && zsound->IsSoundActive(soundHandle)) zsound->StopSound(soundHandle);
    ReleaseResources();
}

// Clearing the pointers matters as much as releasing them: LoadTextures and UpdateSound load only
// what is null.
void zCOutdoorRainFX::ReleaseResources() {
    if (splashTexture) splashTexture->Release();
    if (dropTexture) dropTexture->Release();
    if (snowMaterial) snowMaterial->Release();
    if (sound) sound->Release();
    splashTexture = dropTexture = nullptr;
    snowMaterial = nullptr;
    sound = nullptr;
}

void zCOutdoorRainFX::SetWeatherType(zTWeather type) {
    if (type == weatherType) return;
    // The old loop must end here, or UpdateSound would find it active and go on steering the old
    // weather's sound.
    if (soundStarted && zsound && zsound->IsSoundActive(soundHandle)) {
        zsound->StopSound(soundHandle);
        soundStarted = 0;
    }
    ReleaseResources();
    weatherType = type;
    if (type == zTWEATHER_RAIN) {
        // Speed times time is 2000 for both kinds (2 * 1000 and 0.25 * 8000), so snow covers the
        // same path as rain but takes eight times as long.
        fallSpeed = 2.0f;
        fallTime = 1000;
    } else {
        fallSpeed = 0.25f;
        fallTime = 8000;
    }
    LoadTextures();
    sound = zsound ? zsound->LoadSoundFX(type == zTWEATHER_SNOW ? "snow_01.wav" : "rain_01.wav") : nullptr;
}

void zCOutdoorRainFX::LoadTextures() {
    if (!splashTexture) splashTexture = zCTexture::Load("SKYRAINSPLASH.TGA");
    if (weatherType == zTWEATHER_RAIN) {
        if (!dropTexture) dropTexture = zCTexture::Load("SKYRAIN.TGA");
        return;
    }
    // The rain texture does not linger in this slot, because a change of weather releases it
    // first.
    if (!dropTexture) dropTexture = zCTexture::Load("snow.TGA");
    if (!snowMaterial) {
        snowMaterial = new zCMaterial();
        snowMaterial->SetTexture(dropTexture);
        snowMaterial->texAniCtrl.aniFPS = 0.001f;
        snowMaterial->texAniCtrl.oneShotAni = 1;
    }
}

// Sets how many drops are active, as a share of zMAX_DROPS, and passes the volume on. A weight of
// 0.5 uses half the array; values outside 0 to 1 are clamped.
void zCOutdoorRainFX::SetEffectWeight(float weight, float volume) {
    effectWeight = weight;
    const int old = numDropsTarget;
    numDropsTarget = numDrops = std::clamp(int(std::lround(weight * zMAX_DROPS)), 0, zMAX_DROPS);
    // Only slots gained since the last call are queued. A state of 100 means the drop is already
    // in freeDrops, and a second entry would hand the same drop out twice.
    for (int i = old; i < numDropsTarget; i++)
        if (drops[i].state < 100) {
            drops[i].state = 100;
            freeDrops.InsertEnd(&drops[i]);
        }
    UpdateSound(volume);
}

void zCOutdoorRainFX::UpdateSound(float volume) {
    // without a sound system the weather stays silent
    if (!zsound) return;
    if (volume > 0) {
        if (!sound) sound = zsound->LoadSoundFX(weatherType == zTWEATHER_SNOW ? "snow_01.wav" : "rain_01.wav");
        if (!sound) return;
        if (sound->GetCacheState() != zRES_CACHED_IN) sound->CacheIn(0.9f);
        // If the sound is not loaded yet, nothing is played; the next call tries again.
        if (sound->GetCacheState() != zRES_CACHED_IN) return;
        // A loop that is already running is not started again; it only gets its new volume below.
        if (!zsound->IsSoundActive(soundHandle)) {
            soundHandle = zsound->PlaySound(sound, 0, -1, volume, -2.0f);
            soundStarted = 1;
        }
        if (zsound->IsSoundActive(soundHandle)) {
            int freq = -1;
            float vol = 0, pan = -2.0f;
            // Frequency and pan are read back first, so that the update changes nothing but the
            // volume.
            zsound->GetSoundProps(soundHandle, freq, vol, pan);
            zsound->UpdateSoundProps(soundHandle, freq, volume, pan);
        }
    } else if (soundStarted && zsound->IsSoundActive(soundHandle)) {
        zsound->StopSound(soundHandle);
        soundStarted = 0;
    }
}

void zCOutdoorRainFX::UpdateParticles() {
    const float F = ztimer.GetFrameTimeF();
    for (int i = 0; i < numDrops; i++) {
        zSParticle& d = drops[i];
        // Drops that are waiting or have finished carry states above 1 and do not fall.
        if (d.state > 1) continue;
        // State is the share of the fall still to go: a 20 ms frame takes 0.02 from a raindrop,
        // which lands after about 50 such frames.
        d.state -= F / fallTime;
        if (d.state >= 0) continue;
        d.state = 99;
        if (i < numDropsTarget) {
            d.state = 100;
            freeDrops.InsertEnd(&d);
        }
        // Only surfaces that do not face down get a splash. Drops whose ray hit nothing carry a
        // normal of (0, -1, 0) and so leave none. When the splash array is full, the landing
        // simply goes without.
        if (numSplashes < zMAX_SPLASHES && d.normal.y >= 0) {
            // The splash takes copies of the position and normal, so the drop can be reused at
            // once.
            zSParticle& s = splashes[numSplashes++];
            s.state = 1;
            s.pos = d.pos;
            s.normal = d.normal;
        }
    }
    // A rain splash lives 300 ms, a snow patch 10 seconds.
    const float rate = weatherType == zTWEATHER_RAIN ? 0.0033333334f : 0.0001f;
    for (int i = 0; i < numSplashes;) {
        splashes[i].state -= F * rate;
        if (splashes[i].state <= 0) {
            // The last splash fills the gap, which keeps the array dense without shifting. The
            // index stays put for that reason.
            splashes[i] = splashes[--numSplashes];
            continue; // the moved splash is updated in this pass
        }
        i++;
    }
}

// Calls back every drop still in flight, so that it can be placed anew. Drops already waiting are
// left alone, which keeps them from being queued twice.
void zCOutdoorRainFX::FreeFallingDrops() {
    for (int i = 0; i < numDropsTarget; i++)
        if (drops[i].state <= 1) {
            drops[i].state = 100;
            freeDrops.InsertEnd(&drops[i]);
        }
}

// A move of more than about 3750 units counts as a jump: the falling drops belong to the old place
// and are freed. Returns 1 in that case.
int zCOutdoorRainFX::CheckCameraBeam(const zVEC3& camMove) {
    if (camMove.LengthApprox() <= 3750) return 0;
    FreeFallingDrops();
    return 1;
}

void zCOutdoorRainFX::CreateParticles(zTRenderContext& ctx) {
    // With no frame time, as in a pause, no drops are launched.
    if (numDropsTarget < 1 || ztimer.GetFrameTimeF() <= 0) return;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    zVEC3 wind;
    if (zCSkyControler_Outdoor::zRainWindScale > 0 && sky &&
        sky->GetGlobalWindVec(wind, zVISUAL_ANIMODE_WIND)) {
        const float s = zCSkyControler_Outdoor::zRainWindScale;
        fallDir = zVEC3(wind.x * s, -1, wind.z * s);
        // The direction is brought to a length of 1.5 whatever the wind, so wind slants the fall
        // without lengthening the path. Without wind the previous direction stays.
        fallDir.Normalize();
        fallDir *= 1.5f;
    }
    zCVob* camVob = ctx.cam ? ctx.cam->connectedVob : ctx.vob;
    const zVEC3 c = camVob ? camVob->GetPositionWorld() : zVEC3(0, 0, 0);
    const zVEC3 at = camVob ? camVob->GetAtVectorWorld() : zVEC3(0, 0, 1);
    const zVEC3 camMove = c - lastCamPos;
    lastCamPos = c;
    // Launches about 4.4% of the target per call, 45 for a target of 1024, which spreads the drops
    // over time instead of sending them down in sheets.
    const int n = int(std::lround(float(numDropsTarget) * 0.0439453125f));
    int count;
    zVEC3 M;
    const int teleport = camMove.LengthApprox() > 3750;
    if (teleport) {
        FreeFallingDrops();
        // After a jump all free drops start at once around the camera, so the rain is dense from
        // the first frame.
        count = std::min(numDropsTarget, freeDrops.GetNum());
        M = c;
    } else {
        count = std::min(n, freeDrops.GetNum());
        // In normal motion the drops gather ahead of the camera: twice the last movement plus 1250
        // units along the view, because they land only after it has moved on.
        M = c + camMove * 2 + at * 1250;
    }
    zCWorld* world = ctx.world ? ctx.world : (camVob ? camVob->GetHomeWorld() : nullptr);
    for (int k = 0; k < count; k++) {
        zSParticle* d = freeDrops[0];
        zSBeam& beam = beamCache[beamCacheIndex];
        // A landing point from an earlier trace is used again while it lies within 1750 units
        // sideways and 800 in height of the centre. This saves a ray for most drops of a slow
        // camera.
        if (std::fabs(beam.pos.x - M.x) < 1750 && std::fabs(beam.pos.y - M.y) < 800 &&
            std::fabs(beam.pos.z - M.z) < 1750) {
            d->pos = beam.pos;
            d->normal = beam.normal;
        } else {
            const float r1 = (float(zRand()) - 16383.5f) * 2 / 32767.0f;
            const float r2 = (float(zRand()) - 16383.5f) * 2 / 32767.0f;
            // Picks a point up to 2500 units to either side on x and z; the next line raises it by
            // 500 to 1000.
            zVEC3 p = M + zVEC3(r1, 0, r2) * 2500;
            p.y += (float(zRand()) / 65534.0f + 0.5f) * 1000;
            // The ray starts far up against the fall direction and ends beyond the point, so a
            // roof above is hit before the floor. The lengths are multiples of fallDir, not world
            // units.
            if (world && world->TraceRayNearestHit(p - fallDir * 10000, fallDir * 14000, nullptr, 0x2E2)) {
                d->pos = world->traceRayReport.hitPoint;
                d->normal = world->traceRayReport.hitPoly ? world->traceRayReport.hitPoly->GetPlane().normal
                                                          : world->traceRayReport.hitNormal;
            } else {
                d->pos = p - zVEC3(0, 1000, 0);
                // The downward normal marks a drop that met no ground, and UpdateParticles then
                // makes no splash for it.
                d->normal = zVEC3(0, -1, 0);
            }
            beam.pos = d->pos;
            beam.normal = d->normal;
        }
        d->state = 1;
        // The ring moves on after reuse as well as after a new trace, so successive drops draw on
        // different entries.
        beamCacheIndex = (beamCacheIndex + 1) % zBEAM_CACHE_SIZE;
        // Random progress spreads the drops over the whole fall after a jump; otherwise they would
        // all land together.
        if (teleport) d->state = float(zRand()) / 32767.0f;
        // Moves the last entry to the front and drops the tail, which avoids shifting the list.
        // Order does not matter here, and count never exceeds the list's length.
        freeDrops[0] = freeDrops[freeDrops.GetNum() - 1];
        freeDrops.RemoveIndex(freeDrops.GetNum() - 1);
    }
}

namespace {

constexpr const char* kRainLockFailed = "C: zCOutdoorRainFX::RenderParticles(): could not lock vertex buffer";

// Asks for the texture when it is not in memory and reports whether it is ready now. If not,
// RenderParticles leaves out that kind for the frame instead of waiting.
bool Loaded(zCTexture* t) {
    if (!t) return false;
    if (t->GetCacheState() == zRES_CACHED_IN) return true;
    return t->CacheIn(0.6f) == zRES_CACHED_IN;
}

} // namespace

void zCOutdoorRainFX::RenderParticles(zTRenderContext& ctx, zCOLOR color) {
    if (numDrops <= 0 && numSplashes <= 0) return;
    zCCamera* cam = ctx.cam ? ctx.cam : zCCamera::activeCam;
    if (!cam) return;
    zCVob* camVob = cam->connectedVob;
    const zVEC3 c = camVob ? camVob->GetPositionWorld() : zVEC3(0, 0, 0);
    const zVEC3 a = camVob ? camVob->GetAtVectorWorld() : zVEC3(0, 0, 1);
    // The plane lies 15 units in front of the camera; drops and splashes behind it are skipped.
    const float cull = a * c + 15;
    const int rain = weatherType == zTWEATHER_RAIN;
    const zVEC3 s = fallDir * (rain ? -230.0f : -60.0f);
    const float halfWidth = rain ? 8.0f : 100.0f;
    // Points from the landing point back to the start of the fall, so landing point plus o * state
    // is the current position: state 1 is the start, 0 the ground.
    const zVEC3 o = fallDir * (-fallSpeed * fallTime);

    LoadTextures();
    zCTexture* dropTex = dropTexture;
    if (!rain && snowMaterial && dropTexture) {
        snowMaterial->texAniCtrl.AdvanceAni(dropTexture);
        dropTex = dropTexture->GetAniTexture();
    }
    // Vertices are written in world coordinates, so the world transform must be the identity.
    cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);

    zCOLOR dropCol = color;
    dropCol.alpha = 255;
    if (numDrops > 0 && Loaded(dropTex)) {
        shaderStage.texture = dropTex;
        shader.textureReady = 1;
        zCDynTriangleWriter out(&shader, 1536, kRainLockFailed);
        for (int i = 0; i < numDrops; i++) {
            const zSParticle& d = drops[i];
            if (d.state > 1) continue;
            const zVEC3 p = d.pos + o * d.state;
            if (a * p - cull <= 0) continue;
            // Perpendicular to both the line of sight and the fall, so the triangle turns its
            // broad side to the camera. The product is zero when looking exactly along the path,
            // and such a drop is skipped because it cannot be normalised.
            zVEC3 side = (p - c) ^ o;
            if (side.Length2() <= 0) continue;
            side.Normalize();
            side *= halfWidth;
            if (!out.Need(3)) return;
            // wound to face the camera (the renderer culls back faces)
            out.Put(p - side, 0, 1, dropCol);
            out.Put(p + s, 0.5f, 0, dropCol);
            out.Put(p + side, 1, 1, dropCol);
        }
        // The drops must go out before the splash texture is put into the shader stage they share.
        out.Draw();
        if (out.failed) return;
    }
    if (numSplashes > 0 && Loaded(splashTexture)) {
        shaderStage.texture = splashTexture;
        shader.textureReady = 1;
        zCDynTriangleWriter out(&shader, 1536, kRainLockFailed);
        for (int i = 0; i < numSplashes; i++) {
            const zSParticle& sp = splashes[i];
            // Lifted off the surface along its normal, so the splash does not flicker against the
            // ground.
            const zVEC3 q = sp.pos + sp.normal;
            if (a * q - cull <= 0) continue;
            // The splash grows as it ages: half size 0 at state 1, 12.5 at 0.5 and close to 25 at
            // the end.
            const float h = (1 - sp.state) * 25;
            // Two crossed edges span a square in the surface. On level ground they run along z and
            // x.
            const zVEC3 t1 = (sp.normal ^ zVEC3(1, 0, 0)) * h;
            const zVEC3 t2 = t1 ^ sp.normal;
            zCOLOR col = color;
            // Alpha falls from 255 at state 1 over 155 at 0.5 towards 55, at which point the
            // splash is removed.
            col.alpha = std::uint8_t(std::clamp(std::lround(sp.state * 200) + 55, 0L, 255L));
            if (!out.Need(6)) return;
            const zVEC3 p00 = q - t1 - t2, p10 = q + t1 - t2, p11 = q + t1 + t2, p01 = q - t1 + t2;
            out.Put(p00, 0, 0, col);
            out.Put(p10, 1, 0, col);
            out.Put(p11, 1, 1, col);
            out.Put(p00, 0, 0, col);
            out.Put(p11, 1, 1, col);
            out.Put(p01, 0, 1, col);
        }
    }
}
