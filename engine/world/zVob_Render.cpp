// Drawing a vob: camera alignment, frustum test, the hand-over to the visual, helper visuals of
// vobs without one, the blob shadow, the distance fade and the screen rectangle.

#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>
#include <unordered_map>

namespace {

// Approximates the length from the sorted absolute components. Along a single axis it gives 15/16
// of the true value: 100 becomes 93.75.
float LengthApprox(const zVEC3& d) {
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    const float s = b + c;
    return a - a / 16.0f + s / 4.0f + s / 8.0f;
}

// One reference per visual; null entries remember a class without helper.
std::unordered_map<const zCClassDef*, zCVisual*>& HelperCache() {
    static std::unordered_map<const zCClassDef*, zCVisual*> cache;
    return cache;
}

// The class is looked up by name, so the test is false for a null visual and also while no such
// class is registered.
bool IsParticleEffect(zCVisual* visual) {
    const zCClassDef* pfx = zCClassDef::GetClassDef("zCParticleFX");
    return visual && pfx && zCObject::CheckInheritance(pfx, visual->_GetClassDef());
}

// Stores eighths of a unit in 16 bits: 12.3 becomes 98, which reads back as 12.25. The clamp
// limits sizes to 8191.875 and keeps one half from spilling into the other.
std::uint32_t PackHalf(float v) {
    long r = std::lround(v * 8.0f);
    r = r < 0 ? 0 : (r > 0xFFFF ? 0xFFFF : r);
    return static_cast<std::uint32_t>(r);
}

} // namespace

// The low 16 bits hold x, the high 16 bits z, both in eighths.
zVEC2 zCVob::GetGroundShadowSize() const {
    return zVEC2(static_cast<float>(groundShadowSizePacked & 0xFFFF) / 8.0f,
                 static_cast<float>(groundShadowSizePacked >> 16) / 8.0f);
}

void zCVob::SetGroundShadowSize(const zVEC2& size) {
    groundShadowSizePacked = PackHalf(size.x) | PackHalf(size.y) << 16;
}

// The cache keeps the reference from LoadVisual, so callers must not release the result. A failed
// load is stored as null too, and the files are not tried again for that class.
zCVisual* zCVob::GetClassHelperVisual() const {
    auto& cache = HelperCache();
    const zCClassDef* cls = _GetClassDef();
    if (auto it = cache.find(cls); it != cache.end()) return it->second;
    zCVisual* helper = zCVisual::LoadVisual("INVISIBLE_" + cls->GetClassName() + ".3DS");
    if (!helper) helper = zCVisual::LoadVisual("INVISIBLE_DEFAULT.3DS");
    cache[cls] = helper;
    return helper;
}

// Releases the one reference held per class, then empties the map so that no lookup can return a
// released visual. A later request loads the helper again.
void zCVob::CleanupClassHelperVisuals() {
    for (auto& [cls, visual] : HelperCache())
        if (visual) visual->Release();
    HelperCache().clear();
}

// Gives 1 up to fadeStart, 0 beyond farDist and a linear fade between. Vobs in water return early
// with full alpha, without the distance fade or the visualAlpha limit.
void zCVob::CalcRenderAlpha(float distance, zCVisual*& outVisual, float& alpha) {
    if (isInWater) {
        alpha = 1;
        return;
    }
    const float volume = GetBBox3DLocal().GetVolume();
    float factor;
    if (volume >= 1000000000.0f)
        factor = 1;
    else if (volume <= 125000.0f)
        factor = 0;
    else
        factor = (volume - 125000.0f) / (1000000000.0f - 125000.0f);
    // Maps the volume factor to 0.5 to 1, so the smallest vobs disappear at half the distance of
    // the largest. With a far distance of 5000, a vob of volume 125000 ends at 2500, starts to
    // fade at 2250 and has alpha 0.4 at 2400.
    factor = (factor + 1) * 0.5f;

    const float worldFar = homeWorld ? homeWorld->vobFarClipZ : 5000.0f;
    const float worldScale = homeWorld ? homeWorld->vobFarClipZScalability : 1.0f;
    const float camFar = zCCamera::activeCam ? zCCamera::activeCam->GetFarClipZ() : FLT_MAX;
    float farDist, fadeStart;
    // A scale of 1 means the vob has no range of its own: the world's scalability and the visual's
    // LOD distances apply. Any other scale replaces both, but the camera's far plane still limits
    // it.
    if (vobFarClipZScale == 1.0f) {
        farDist = std::min(worldFar * worldScale * factor, camFar * factor);
        if (visual) farDist = std::min(farDist, visual->lodFarDist);
        fadeStart = 0.9f * farDist;
        if (visual) fadeStart = std::min(visual->lodFadeStartDist, fadeStart);
    } else {
        farDist = std::min(worldFar * vobFarClipZScale * factor, camFar * factor);
        fadeStart = 0.9f * farDist;
    }
    outVisual = visual;
    if (distance > farDist)
        alpha = 0;
    else if (distance > fadeStart && farDist > fadeStart)
        alpha = (farDist - distance) / (farDist - fadeStart);
    else
        alpha = 1;
    // visualAlpha is an upper limit and not a factor: with a limit of 0.7, a fade of 0.4 stays
    // 0.4.
    if (useVisualAlpha && alpha > visualAlpha) alpha = visualAlpha;
}

// Sets the world transform, tests the box, draws the visual and then the shadow. The result is the
// visual's own; it is 0 for a skipped vob, one outside the frustum or one drawn with its helper.
int zCVob::Render(zTRenderContext& ctx) {
    if (!s_renderVobs || !homeWorld || (!visual && !s_showHelperVisuals) ||
        (isAmbient && !zCWorld::s_bAmbientVobsEnabled))
        return 0;
    ctx.vob = this;
    ctx.visualCamAlign = visualCamAlign;
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return 0;

    if (!visual) {
        zCVisual* helper = GetClassHelperVisual();
        if (!helper) return 0;
        // The frustum test takes a local box and the distance comes from the world-view matrix, so
        // both need this transform set first.
        cam->SetTransform(zCAM_TRAFO_WORLD, trafoObjToWorld);
        int mask = ctx.clipFlags;
        const zTCam_ClipType clip = cam->BBox3DInFrustum(helper->GetBBox3D(), mask);
        ctx.clipFlags = mask;
        ctx.distVobToCam = LengthApprox(cam->GetTransform(zCAM_TRAFO_WORLDVIEW).GetTranslation());
        ctx.renderFlags |= 1;
        if (clip != zCAM_CLIP_OUTSIDE && ctx.distVobToCam <= 5000) helper->Render(ctx);
        ctx.renderFlags &= ~1;
        return 0;
    }

    zMAT4 trafo = trafoObjToWorld;
    // Mode 1 turns the vob about the vertical axis only, so the height difference is dropped. With
    // the camera exactly above or below, no direction is left and the vob keeps its own rotation.
    if (visualCamAlign == 1) {
        zVEC3 at = GetPositionWorld() -
                   (cam->connectedVob ? cam->connectedVob->GetPositionWorld() : zCCamera::activeCamPos);
        at.y = 0;
        if (at.x != 0 || at.z != 0) {
            trafo.SetAtVector(at);
            trafo.SetUpVector(zVEC3(0, 1, 0));
            trafo.MakeOrthonormal();
        }
    } else if (visualCamAlign == 2) {
        // Mode 2 keeps only the position; rotation and scale of the vob are dropped.
        trafo = zMAT4::s_identity;
        trafo.SetTranslation(trafoObjToWorld.GetTranslation());
    }
    cam->SetTransform(zCAM_TRAFO_WORLD, trafo);
    if (zrenderer) zrenderer->SetZBias(zbias);

    int result = 0;
    bool inside = true;
    // A particle effect attached to a parent is drawn without the box test, and the context keeps
    // its incoming clip flags.
    if (!(IsParticleEffect(visual) && HasParentVob())) {
        int mask = ctx.clipFlags;
        inside = cam->BBox3DInFrustum(GetBBox3DLocal(), mask) != zCAM_CLIP_OUTSIDE;
        ctx.clipFlags = mask;
    }
    if (inside) {
        ctx.distVobToCam = LengthApprox(cam->GetTransform(zCAM_TRAFO_WORLDVIEW).GetTranslation());
        if (s_enableAnimations) {
            ctx.visualAniMode = visualAniMode;
            ctx.visualAniModeStrength = visualAniModeStrength;
        } else {
            ctx.visualAniMode = 0;
        }
        if (zrenderer) {
            // With hardware transform the mode is 1 in either case; otherwise it is 1 only if the
            // frustum test left a positive clip mask.
            const int state = zrenderer->HasCapability(zRND_CAP_TNL) ? 1 : (ctx.clipFlags > 0 ? 1 : 0);
            zrenderer->SetRenderState(zRND_RENDERSTATE_VB_MODE, static_cast<unsigned long>(state));
        }
        result = visual->Render(ctx);
        // A vob outside the frustum casts no shadow: the context's distance would be another
        // vob's.
        if (dynShadow && ctx.distVobToCam < 2500) RenderGroundShadow(ctx);
    }
    // a model knows whether it was seen (a box outside the frustum: not)
    if (s_modelHooks.isModel && s_modelHooks.setVisible && s_modelHooks.isModel(visual))
        s_modelHooks.setVisible(visual, result ? 1 : 0);
    return result;
}

// Lays the shared shadow mesh on the plane of the ground polygon below the vob. It changes the
// camera's world transform, the clip flags and the z bias, so it has to come after the vob's own
// visual.
void zCVob::RenderGroundShadow(zTRenderContext& ctx) {
    if (!s_shadowMesh || !groundPoly) return;
    const zTPlane& plane = groundPoly->GetPlane();
    const zVEC3 n = plane.normal;
    // A vertical plane has no single height at the vob's position, and the next step divides by
    // n.y.
    if (n.y == 0) return;
    const zVEC3 c = bbox3D.GetCenter();
    // Solves the plane equation for y at the box centre and lifts the shadow 2 units off the
    // surface. On flat ground with plane distance 100 this gives 102.
    const float groundY = (plane.distance - (n.z * c.z + n.x * c.x)) / n.y + 2.0f;
    const float height = std::fabs(bbox3D.mins.y - groundY);
    const float boxHeight = bbox3D.maxs.y - bbox3D.mins.y;
    if (!(boxHeight > 0) || height > boxHeight) return;
    // The shadow shrinks as the vob rises and is gone once the gap exceeds the box height. A box
    // 180 high with a gap of 90 gets scale 0.5, so a width of 100 gives 50.
    float scale = 1 - height / boxHeight;
    if (scale > 0.9f) scale = 0.9f;
    auto clampSize = [](float v) { return v < 10 ? 10.0f : (v > 200 ? 200.0f : v); };
    zVEC2 size(clampSize((bbox3D.maxs.x - bbox3D.mins.x) * scale),
               clampSize((bbox3D.maxs.z - bbox3D.mins.z) * scale));
    float t = ztimer.GetFrameTimeF() * 0.001f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    // A packed size of 0 means no shadow was drawn yet, and the first size is taken directly.
    // Later ones close a share of the gap: 0.02 in a 20 ms frame. The minimum of 10 per side keeps
    // a stored size from being 0.
    if (groundShadowSizePacked != 0) {
        const zVEC2 old = GetGroundShadowSize();
        size = zVEC2(old.x + (size.x - old.x) * t, old.y + (size.y - old.y) * t);
    }
    SetGroundShadowSize(size);
    const zVEC2 packed = GetGroundShadowSize();

    // The mesh is shared and still has the size of its last use, so the scale is worked out from
    // its present extents each time.
    const zTBBox3D meshBox = s_shadowMesh->GetBBox3D();
    const float ex = meshBox.maxs.x - meshBox.mins.x, ez = meshBox.maxs.z - meshBox.mins.z;
    if (ex > 0 && ez > 0) s_shadowMesh->ScaleXZ(packed.x / ex, packed.y / ez);

    // Projects the z axis onto the ground plane to get a direction at right angles to n. For n =
    // (0, 0.6, 0.8) it becomes (0, -0.8, 0.6) after normalizing.
    zVEC3 at = zVEC3(0, 0, 1) - n * (n * zVEC3(0, 0, 1));
    if (at.LengthApprox() == 0) at = zVEC3(1, 0, 0);
    at.Normalize();
    zMAT4 trafo = zMAT4::s_identity;
    trafo.SetUpVector(n);
    trafo.SetAtVector(at);
    trafo.SetRightVector(n ^ at);
    trafo.SetTranslation(zVEC3(c.x, groundY, c.z));
    if (zCCamera::activeCam) zCCamera::activeCam->SetTransform(zCAM_TRAFO_WORLD, trafo);
    ctx.clipFlags = -1;
    if (zrenderer) zrenderer->SetZBias(0);
    s_shadowMesh->Render(ctx, nullptr);
}

// Bounds the vob by a sphere and projects that. A static vob keeps its sphere after the first
// call; a radius of FLT_MAX marks one not computed yet.
void zCVob::GetScreenBBox2D(zTBBox2D& box) {
    zTBSphere3D sphere;
    if (staticVob && cachedBSphere.radius != FLT_MAX) {
        sphere = cachedBSphere;
    } else {
        sphere.center = bbox3D.GetCenter();
        sphere.radius = LengthApprox(bbox3D.maxs - bbox3D.mins) * 0.5f;
        if (staticVob) cachedBSphere = sphere;
    }
    zCCamera* cam = zCCamera::activeCam;
    const zVEC3 c = cam ? cam->GetTransform(zCAM_TRAFO_VIEW) * sphere.center : sphere.center;
    // Without a camera, or with the centre behind or almost at it, the projection is unusable and
    // the rectangle is opened to the widest range.
    if (!cam || c.z <= 2) {
        box.mins = zVEC2(0, 0);
        box.maxs = zVEC2(FLT_MAX, FLT_MAX);
        return;
    }
    const float invZ = 1.0f / c.z;
    float cx, cy, px, py;
    cam->Project(c, invZ, cx, cy);
    // Projects only one corner, left of and above the centre; the other is its mirror image. With
    // cx = 320 and px = 300 the right edge is 340.
    cam->Project(zVEC3(c.x - sphere.radius, c.y + sphere.radius, c.z), invZ, px, py);
    box.mins = zVEC2(px, py);
    box.maxs = zVEC2(2 * cx - px, 2 * cy - py);
}
