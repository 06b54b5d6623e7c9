// Drawing a mesh polygon by polygon through the renderer: objects, sky layers at a fixed depth,
// and screen-space sprites (decals, flares, planets, particles).
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

#include <vector>

namespace {

// One link shared by all meshes. Its callbacks may be null, and each is tested before it is
// called; without them Render falls back to a fixed grey.
zCMesh::zTMeshWorldLink g_worldLink;

// Scrolling textures move the corners' mapping for one draw; this puts it back afterwards.
class tTexAniScope {
public:
    // The coordinates are saved before ApplyTexAniMapping changes them. On the early return
    // m_saved stays empty, and the destructor then restores nothing.
    tTexAniScope(zCPolygon* poly) : m_poly(poly) {
        zCMaterial* m = poly->GetMaterial();
        if (!m || !m->texAniMapMode || !poly->feature) return;
        for (int i = 0; i < poly->polyNumVert; ++i)
            m_saved.push_back(zVEC2(poly->feature[i]->texu, poly->feature[i]->texv));
        m->ApplyTexAniMapping(poly);
    }
    ~tTexAniScope() {
        for (std::size_t i = 0; i < m_saved.size(); ++i) {
            m_poly->feature[i]->texu = m_saved[i].x;
            m_poly->feature[i]->texv = m_saved[i].y;
        }
    }
    tTexAniScope(const tTexAniScope&) = delete;
    tTexAniScope& operator=(const tTexAniScope&) = delete;

private:
    zCPolygon* m_poly;
    std::vector<zVEC2> m_saved;
};

// Gives back the transforms made while drawing.
class tTransformMark {
public:
    // Declared ahead of a draw loop, the mark covers each transform the loop creates, and the
    // destructor releases them on any way out of the function.
    tTransformMark() : m_mark(zCVertexTransform::s_MemMan.Mark()) {}
    ~tTransformMark() { zCVertexTransform::s_MemMan.Restore(m_mark); }
    tTransformMark(const tTransformMark&) = delete;
    tTransformMark& operator=(const tTransformMark&) = delete;

private:
    int m_mark;
};

void RequestTexture(const zCPolygon* poly, const zTRenderContext& ctx, const zCCamera& cam) {
    const zCMaterial* m = poly->GetMaterial();
    zCTexture* tex = m ? m->GetTexture() : nullptr;
    if (!tex) return;
    const zCCamera& c = ctx.cam ? *ctx.cam : cam;
    // The fallback of 1 keeps the division below defined when the camera has no positive far
    // plane.
    const float far = c.farClipZ > 0 ? c.farClipZ : 1.0f;
    // The value grows with distance from 0.25 at the camera to 0.75 at the far plane; halfway
    // there it is 0.5 * 0.5 + 0.25 = 0.5.
    tex->CacheIn(ctx.distVobToCam / far * 0.5f + 0.25f);
}

// The box test of the active camera; 0 when the box lies outside.
int BoxVisible(const zTBBox3D& box, zTRenderContext& ctx, const zCCamera& cam) {
    // A value of -1 means not tested yet; anything else is taken as the caller's own result. The
    // flags stay in ctx and steer the clipping of each polygon, so a reused context must be set
    // back to -1 to be tested again.
    if (ctx.clipFlags != -1) return 1;
    ctx.clipFlags = 63;
    return cam.BBox3DInFrustum(box, ctx.clipFlags) != zCAM_CLIP_OUTSIDE;
}

// The camera of a screen-space sprite: no rotation, the mesh's origin at the screen position
// and the depth.
void SetUpDecalCamera(zCCamera& cam, float screenX, float screenY, float depth) {
    // This undoes the projection. With a centre of 400, a view distance of 400 (inverse 0.0025),
    // screenX 500 and depth 100, tx is 100 * 0.0025 * 100 = 25, which projects to 400 * 25 / 100 +
    // 400 = 500 again.
    const float tx = (screenX - cam.vpXCenter) * cam.viewDistXInv * depth;
    const float ty = depth * (cam.vpYCenter - screenY) * cam.viewDistYInv;
    cam.trafoWorldView = Alg_Translation3D(zVEC3(tx, ty, depth));
    // The inverse of a pure translation is its negation. activeCamPos must get the same value,
    // because the decal code takes it as the eye and subtracts it from the corner positions. The
    // active camera keeps all of this after the draw.
    cam.trafoWorldViewInv = Alg_Translation3D(zVEC3(-tx, -ty, -depth));
    zCCamera::activeCamPos = zVEC3(-tx, -ty, -depth);
    cam.SetUpFrustum();
}

// Decals: each clipped corner without a transform gets one, in camera space relative to eye and
// projected by project(t). True when the last of them (or corner 0's) lies before the far plane.
template <class Project>
bool TransformDecalCorners(zCPolygon* poly, const zVEC3& eye, const zCCamera& cam, Project project) {
    zCVertexTransform* last = nullptr;
    for (int c = poly->numClipVert - 1; c >= 0; --c) {
        zCVertex* v = poly->clipVert[c];
        // A corner shared with a polygon handled earlier in this draw keeps its transform and is
        // not projected twice.
        if (v->transformIndex) continue;
        zCVertexTransform* t = zCVertexTransform::Create(*v);
        // Subtracting the eye is the whole camera transform here, since the decal camera has no
        // rotation.
        t->vertCamSpace = v->position - eye;
        project(t);
        last = t;
    }
    // When every corner already had a transform, corner 0 stands in for the far test. This relies
    // on the polygon having at least one clipped corner, so clipping must have succeeded before
    // the call.
    if (!last) last = zCVertexTransform::Of(*poly->clipVert[0]);
    return last && last->vertCamSpace.z < cam.farClipZ;
}

} // namespace

void zCMesh::S_SetWorldLink(const zTMeshWorldLink& link) {
    g_worldLink = link;
}

const zCMesh::zTMeshWorldLink& zCMesh::S_GetWorldLink() {
    return g_worldLink;
}

int zCMesh::Render(zTRenderContext& ctx) {
    zCOLOR color(200, 200, 200, 255);
    if (ctx.world) {
        // The vob lowers the intensity handed to daylightColor from 200 to 120 when it stands on
        // indoor ground. Without a world, or without that callback, the grey above is used as it
        // is.
        const int intensity =
            ctx.vob && g_worldLink.vobOnIndoorGround && g_worldLink.vobOnIndoorGround(ctx.vob) ? 120 : 200;
        if (g_worldLink.daylightColor) color = g_worldLink.daylightColor(ctx.world, intensity);
    }
    return Render(ctx, &color);
}

// A null color leaves the corners' lightDyn as it was. The result is 0 without a camera or
// renderer or with the box outside, and 1 otherwise, even if every polygon was culled.
int zCMesh::Render(zTRenderContext& ctx, zCOLOR* color) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer) return 0;
    if (!BoxVisible(bbox3D, ctx, *cam)) return 0;
    tTransformMark mark;
    const zVEC3 camPos = zCCamera::activeCamPos;
    for (int i = 0; i < numPoly; ++i) {
        zCPolygon* poly = SharePoly(i);
        if (camPos * poly->polyPlane.normal <= poly->polyPlane.distance) continue; // back face
        // Clipping comes before the corner loop, which reads the numClipVert, clipVert and
        // clipFeat it leaves behind.
        if (!poly->ClipToFrustumOrUnclip(ctx.clipFlags)) continue;
        tTexAniScope texAni(poly);
        RequestTexture(poly, ctx, *cam);
        for (int c = poly->numClipVert - 1; c >= 0; --c) {
            cam->CreateVertexTransformClamp(poly->clipVert[c]);
            // The base colour has to be in place before LightDynCamSpace runs; written later, it
            // would replace what that call stores there.
            if (color) poly->clipFeat[c]->lightDyn = *color;
        }
        poly->LightDynCamSpace(camPos, playerLightInt);
        zrenderer->DrawPoly(poly);
    }
    return 1;
}

// Makes no box test of its own, so ctx.clipFlags is used just as the caller set it. The result is
// 1 in every case.
int zCMesh::RenderHorizon(zTRenderContext& ctx, float depth) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer) return 1;
    tTransformMark mark;
    const zVEC3 camPos = zCCamera::activeCamPos;
    for (int i = 0; i < numPoly; ++i) {
        zCPolygon* poly = SharePoly(i);
        if (camPos * poly->polyPlane.normal <= poly->polyPlane.distance) continue;
        if (!poly->ClipToFrustumOrUnclip(ctx.clipFlags)) continue;
        tTexAniScope texAni(poly);
        RequestTexture(poly, ctx, *cam);
        for (int c = poly->numClipVert - 1; c >= 0; --c) {
            zCVertexTransform* t = cam->CreateVertexTransformClamp(poly->clipVert[c]);
            if (!t) continue;
            // Only the depth values are replaced, after the transform was made from the true
            // position. Both are set together so that they stay reciprocal; depth must not be 0.
            t->vertCamSpace.z = depth;
            t->vertCamSpaceZInv = 1.0f / depth;
        }
        zrenderer->AddAlphaPoly(poly);
    }
    // The flush must come before the function ends, because mark then releases the transforms.
    zrenderer->FlushAlphaPolys();
    return 1;
}

void zCMesh::RenderDecal(float screenX, float screenY, float depth, int nearDepth) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    SetUpDecalCamera(*cam, screenX, screenY, depth);
    zTRenderContext ctx;
    // Forces the box test to run against the frustum that was just set up.
    ctx.clipFlags = -1;
    RenderDecal(ctx, nearDepth);
}

void zCMesh::RenderDecal(zTRenderContext& ctx, int nearDepth) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer || numPoly <= 0) return;
    if (ctx.vob && g_worldLink.vobFullAlpha && g_worldLink.vobFullAlpha(ctx.vob)) return;
    if (!BoxVisible(bbox3D, ctx, *cam)) return;
    tTransformMark mark;
    const zVEC3 eye = zCCamera::activeCamPos;
    // After SetUpDecalCamera eye.z is -depth, so a depth of 100 gives s = 0.01. All corners share
    // this one scale, which keeps the sprite flat whatever their own z is.
    const float s = -1.0f / eye.z;
    for (int i = numPoly - 1; i >= 0; --i) {
        zCPolygon* poly = SharePoly(i);
        tTexAniScope texAni(poly);
        if (!poly->ClipToFrustumOrUnclip(ctx.clipFlags)) continue;
        const bool inFront = TransformDecalCorners(poly, eye, *cam, [&](zCVertexTransform* t) {
            t->vertScrX = cam->viewDistX * t->vertCamSpace.x * s + cam->vpXCenter;
            t->vertScrY = cam->vpYCenter - cam->viewDistY * t->vertCamSpace.y * s;
            t->vertScrX = t->vertScrX < cam->vpXMin   ? cam->vpXMin
                          : t->vertScrX > cam->vpXMax ? cam->vpXMax
                                                      : t->vertScrX;
            t->vertScrY = t->vertScrY < cam->vpYMin   ? cam->vpYMin
                          : t->vertScrY > cam->vpYMax ? cam->vpYMax
                                                      : t->vertScrY;
            // Changes only the depth value, not the screen position or size: with nearClipZ = 1 it
            // becomes 0.5, just behind the near plane.
            t->vertCamSpaceZInv = nearDepth ? 1.0f / (cam->nearClipZ + 1.0f) : s;
        });
        if (!inFront) continue;
        poly->LightDynCamSpace(eye, playerLightInt);
        zrenderer->DrawPoly(poly);
    }
}

void zCMesh::RenderDecalHorizon(float screenX, float screenY, float depth, float horizonDepth) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer || numPoly <= 0) return;
    SetUpDecalCamera(*cam, screenX, screenY, depth);
    int clipFlags = 63;
    if (cam->BBox3DInFrustum(bbox3D, clipFlags) == zCAM_CLIP_OUTSIDE) return;
    tTransformMark mark;
    const zVEC3 eye = zCCamera::activeCamPos;
    for (int i = numPoly - 1; i >= 0; --i) {
        zCPolygon* poly = SharePoly(i);
        tTexAniScope texAni(poly);
        if (!poly->ClipToFrustumOrUnclip(clipFlags)) continue;
        const bool inFront = TransformDecalCorners(poly, eye, *cam, [&](zCVertexTransform* t) {
            // Projection uses the real depth and must come before z is overwritten. The far plane
            // test in TransformDecalCorners then sees horizonDepth, so a horizonDepth at or beyond
            // farClipZ draws nothing.
            cam->ProjectClamp(t, 1.0f / depth);
            t->vertCamSpace.z = horizonDepth;
            t->vertCamSpaceZInv = 1.0f / horizonDepth;
        });
        if (!inFront) continue;
        zrenderer->AddAlphaPoly(poly);
        // Flushing inside the loop draws the polygons one by one, last to first, while texAni
        // still holds the moved texture coordinates.
        zrenderer->FlushAlphaPolys();
    }
}
