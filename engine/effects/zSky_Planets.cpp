// The outdoor sky's sun and moon, the sun's lens flare and glare, and the night-sky bursts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/zRandom.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zLensflare.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

namespace {

// Places the sun and moon from masterTime and draws them as screen decals, then feeds the sun's
// position, ray visibility and brightness into the screen glare and lens flare. RenderPlanets must
// run before RenderSunFlare, which relies on the static screen position and flare alpha it leaves
// behind. In return the flare's fadeScale dims the glare of the following frame. Apart from this,
// RenderSkyPFX starts particle bursts in the night sky at random intervals.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Nearest polygon along the ray, with the option the lens flares and the sun pass.
constexpr int kSunTraceFlags = 0x820;

// The sky is seen from the origin: the camera's pose without its translation.
zMAT4 ActivateSkyView(zCCamera& cam) {
    cam.Activate();
    zMAT4 pose = cam.GetTransform(zCAM_TRAFO_VIEW_INV);
    pose.SetTranslation(zVEC3(0, 0, 0));
    cam.SetTransform(zCAM_TRAFO_VIEW, pose.InverseLinTrafo());
    // Callers get the camera's rotation back, so they can read its view direction without asking
    // the camera again.
    return pose;
}

// Rounds and clamps, since interpolated colours and alphas can leave the byte range and would wrap
// in a plain cast.
std::uint8_t Channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

// ---- zCSkyPlanet ----

zCSkyPlanet::~zCSkyPlanet() {
    if (mesh) mesh->Release();
    mesh = nullptr;
}

// Turns the rest direction pos around rotAxis, with the sun (index 0) half a turn ahead of the
// moon. One full turn takes 0.8 of the time scale. At time 0.7 the sun's factor is 0.4 * 1.25 +
// 0.5 = 1, which puts it back at pos, while the moon at 0.5 stands half a turn away.
zVEC3 zCSkyPlanet::CalcDirection(float masterTime, int index) const {
    const float b = index == 0 ? 0.5f : 0.0f;
    const float a = ((masterTime - 0.3f) * 1.25f + b) * kTwoPi;
    return Alg_Rotation3DNRad(rotAxis, -a).Rotate(pos);
}

// Blends from color0 at a height of -0.3 to color1 at 0.2 and above. At -0.05 the factor is 0.5,
// so the sun's alpha lies midway between 120 and 255. Lower heights would extrapolate past color0;
// RenderPlanets does not call it for those.
zVEC4 zCSkyPlanet::CalcColor(float dirY) const {
    if (dirY > 0.2f) return color1;
    const float f = 1 - 2 * (0.2f - dirY);
    return color0 + (color1 - color0) * f;
}

zCMaterial* zCSkyPlanet::GetMaterial() const {
    if (!mesh || mesh->numPoly <= 0) return nullptr;
    return mesh->SharePoly(0)->GetMaterial();
}

// ---- the controller's planets ----

void zCSkyControler_Outdoor::InitPlanets() {
    for (int i = 0; i < 2; i++) {
        zCSkyPlanet& p = planets[i];
        // The mesh and its material are made once. Colours, sizes, directions and textures are set
        // again on every call, so a repeated Init picks up new option values.
        if (!p.mesh) {
            p.mesh = zCMesh::CreateQuadMesh(0);
            zCMaterial* m = new zCMaterial(zSTRING("zskyplanet") + zSTRING(i));
            p.mesh->SetMaterial(m);
            // The mesh holds the material from here on, so the creating reference is given up.
            m->Release();
            p.mesh->SetStaticLight(zCOLOR(255, 255, 255, 180));
            p.mesh->ResetLightDynToLightStat();
        }
        zCMaterial* m = p.GetMaterial();
        if (i == 0) {
            p.color0 = zVEC4(255, 120, 0, 120);
            p.color1 = zVEC4(255, 200, 120, 255);
            p.size = float(zSunSize);
            p.pos = zVEC3(-60, 0, 100);
        } else {
            // The strongly negative alpha keeps the moon hidden near the horizon: blended towards
            // 255, it passes zero only at a height of about 0.02.
            p.color0 = zVEC4(255, 0, 0, -450);
            p.color1 = zVEC4(255, 255, 255, 255);
            p.size = float(zMoonSize);
            p.pos = zVEC3(-30, 0, 80);
        }
        // The height tests in RenderPlanets and CalcColor compare the y of a unit vector, so the
        // rest direction is normalised here.
        p.pos.Normalize();
        p.rotAxis = zVEC3(1, 0, 0);
        if (m) {
            m->SetTexture(i == 0 ? zSunName : zMoonName);
            const int a = i == 0 ? (isOldWorld ? 50 : zSunAlpha) : zMoonAlpha;
            m->color = zCOLOR(255, 255, 255, std::uint8_t(a & 255));
            // Additive blending lets black texture parts vanish and makes the planet brighten the
            // sky behind it.
            m->alphaFunc = zRND_ALPHA_FUNC_ADD;
        }
    }
}

// Draws both planets. The moon leaves the loop as soon as it cannot be seen, while a sun in front
// of the camera runs on to update visibility and fades.
void zCSkyControler_Outdoor::RenderPlanets() {
    // Clearing the position and the blend first means that a frame which leaves early, or has the
    // sun behind the camera, shows neither flare nor glare.
    s_sunScreenPos = zVEC2(-1, 0);
    SetScreenBlendAlpha(0);
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob) return;
    const float frameMs = ztimer.GetFrameTimeF();
    for (int i = 0; i < 2; i++) {
        zCSkyPlanet& planet = planets[i];
        planet.drawn = 0;
        const zMAT4 pose = ActivateSkyView(*cam);
        const zVEC3 dir = planet.CalcDirection(masterTime, i);
        planet.dir = dir;
        // A sun that is not drawn still runs the visibility ray and the fades, on a colour
        // and alpha of its own: the horizon colour at alpha 0.
        bool shown = true;
        if (dir.y < -0.5f) {
            if (i == 1) continue;
            shown = false;
        }
        const zVEC3 v = cam->GetTransform(zCAM_TRAFO_VIEW).Rotate(dir);
        // Behind the camera the projection below has no meaning, and a z of 0 would divide by
        // zero. For the sun this also leaves its visibility and fades as they were.
        if (v.z <= 0) continue;
        zVEC4 c = planet.color0;
        float A = 0;
        if (dir.y < -0.3f) {
            if (i == 1) continue;
            shown = false;
        }
        if (shown) {
            c = planet.CalcColor(dir.y);
            // Fog takes more alpha from a low planet, and rain scales down the rest. Alpha 255 at
            // height 0.5 with fogHeight 0.4 gives 204, and a rain weight of 0.25 leaves 153.
            A = (c.w - (1 - dir.y) * fogHeight * 255) * (1 - rainWeight);
            if (A <= 0) {
                if (i == 1) continue;
                shown = false;
                A = 0;
            }
        }
        planet.color = c;
        planet.alpha = A;
        const float sx = cam->vpXCenter + v.x * cam->viewDistX / v.z;
        // The y term is subtracted because screen rows count downwards while the view's y axis
        // points up.
        const float sy = cam->vpYCenter - v.y * cam->viewDistY / v.z;
        if (shown && planet.mesh) {
            planet.mesh->SetLightDyn(zCOLOR(Channel(c.x), Channel(c.y), Channel(c.z), Channel(A)));
            if (zCMaterial* m = planet.GetMaterial())
                if (zCTexture* t = m->GetTexture())
                    if (t->GetCacheState() != zRES_CACHED_IN) t->CacheIn(-1);
            planet.mesh->RenderDecal(sx, sy, planet.size, 1);
            planet.drawn = 1;
        }
        if (i != 0) continue;

        zCVob* camVob = cam->connectedVob;
        zCWorld* world = camVob->GetHomeWorld();
        // The sun counts as visible when nothing is hit within 50000 units along its direction.
        // The camera's own vob is left out of the trace, or it could block the ray itself.
        sunVisible = world ? !world->TraceRayNearestHit(camVob->GetPositionWorld(), dir * 50000.0f, camVob,
                                                        kSunTraceFlags)
                           : 1;
        s_sunScreenPos = zVEC2(sx, sy);
        // The cosine between view and sun direction, less 0.6: positive within about 53 degrees of
        // the sun and 0.4 when looking straight at it.
        const float d = dir * pose.GetAtVector() - 0.6f;
        float G = 0;
        if (shown) {
            // Looking straight at the sun gives 100. At an alpha of 50 or less the previous flare
            // value is kept.
            if (A > 50) s_sunFlareAlpha = int(std::lround(d * 250));
            G = std::max(0.0f, std::round(A / 255.0f * d * 510.00003f));
        } else {
            s_sunFlareAlpha = 0;
        }
        // Moves towards 1 while the sun is below the horizon and back to 0 while it is above,
        // taking 18 seconds for the full way.
        s_sunGlareFade += (dir.y < 0 ? 1.0f : -1.0f) * frameMs / 18000.0f;
        s_sunGlareFade = std::clamp(s_sunGlareFade, 0.0f, 1.0f);
        // A full sun straight ahead gives G 204; with the glare fade at 0.5 and fadeScale 1 the
        // blend alpha is 102. fadeScale still comes from the last RenderSunFlare.
        SetScreenBlendAlpha(int((1 - s_sunGlareFade) * fadeScale * G) & 255);
        SetScreenBlendColor(zCOLOR(Channel(c.x), Channel(c.y), Channel(c.z), Channel(A)));
    }
    cam->Activate();
}

void zCSkyControler_Outdoor::RenderSunFlare() {
    if (s_sunScreenPos.x == -1) return;
    zCLensFlareFX* fx = zCLensFlareFX::S_Search("ZSUN_FLARE");
    const float frameMs = ztimer.GetFrameTimeF();
    // A hidden sun whose flare has fully faded needs no more work; one that has just been hidden
    // continues until its fade reaches 0.
    if (!sunVisible && fadeScale == 0) return;
    fadeScale = zLensFlare_StepFade(fadeScale, sunVisible, frameMs);
    // Tested only after the fade has stepped, because the glare depends on fadeScale even when
    // there is no flare effect.
    if (!fx) return;
    // A negative flare alpha (the sun far off the view direction) draws nothing.
    const int a = int((1 - rainWeight) * float(s_sunFlareAlpha) * fadeScale);
    fx->SetAlpha(std::clamp(a, 0, 255));
    fx->RenderLensFlares(s_sunScreenPos);
}

// ---- the night sky ----

void zCSkyControler_Outdoor::InitSkyPFX() {
    skyPFXTimer = 0;
    // Init can run more than once, so an earlier vob is given back before a new one replaces it.
    if (skyPFXVob) skyPFXVob->Release();
    auto* fx = new zCParticleFX;
    skyPFXVob = new zCVob;
    skyPFXVob->SetCollDetStat(0);
    skyPFXVob->SetCollDetDyn(0);
    skyPFXVob->RotateLocalY(45);
    skyPFXVob->SetPositionWorld(zVEC3(0, 500, -1000));
    skyPFXVob->SetVisual(fx);
    fx->keepWhenDone = 1;
    fx->SetEmitter(zSTRING("ZSKYNIGHT1"));
    fx->CreateParticles();
    // The vob keeps the effect as its visual, and RenderSkyPFX fetches it from there.
    fx->Release();
}

// Runs only between times 0.3 and 0.65 and up to a rain weight of 0.4. While particles live it
// just draws them; once they are gone it waits out skyPFXTimer and starts a new burst elsewhere.
void zCSkyControler_Outdoor::RenderSkyPFX() {
    if (!(masterTime > 0.3f && masterTime < 0.65f && rainWeight <= 0.4f)) return;
    zCCamera* cam = zCCamera::activeCam;
    auto* fx = skyPFXVob ? dynamic_cast<zCParticleFX*>(skyPFXVob->GetVisual()) : nullptr;
    if (!fx || !cam || !cam->connectedVob) return;
    if (!fx->GetFirstParticle()) {
        if (skyPFXTimer > 0) {
            skyPFXTimer -= ztimer.GetFrameTimeF();
            return;
        }
        // The pause after this burst is 500 to 2500 ms for a random value from 0 to 32767. It
        // starts counting down when the burst's last particle is gone.
        skyPFXTimer = float(zRand()) * 0.06103702f + 500;
        const zMAT4 pose = cam->connectedVob->GetTrafoObjToWorld();
        zVEC3 hAt = pose.GetAtVector(), hRight = pose.GetRightVector();
        // Flattening both axes ties the burst to the compass direction of the view, however far
        // the camera looks up or down.
        hAt.y = 0, hRight.y = 0;
        hAt.NormalizeSafe();
        hRight.NormalizeSafe();
        const float t = (float(zRand()) * 2 / 32767.0f - 1) * 0.5f;
        // With t from -0.5 to 0.5 the point swings from 45 degrees left of the view to about 18
        // degrees right of it.
        zVEC3 p = hAt + (hAt + hRight) * t;
        // A height of 0.1 to 1.1, before normalising, keeps the burst above the horizon.
        p.y = float(zRand()) / 32767.0f + 0.1f;
        p.NormalizeSafe();
        // The effect draws with the camera's whole pose, so the sky point is taken around the
        // camera: 800 units ahead and above the horizon, as from the origin of the sky.
        skyPFXVob->SetPositionWorld(cam->connectedVob->GetPositionWorld() + p * 800.0f);
        fx->CreateParticles();
    }
    ActivateSkyView(*cam);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    fx->Render(ctx);
    cam->Activate();
}
