/*
 * Maintains a camera's matrices, projection values and six frustum planes, and builds box tests,
 * portal tests, shake and screen overlays on them. The camera's place comes from its connected
 * vob: Activate reads the vob's matrix through the installed link, makes this camera the active
 * one and passes matrices and viewport to the renderer. PreRenderProcessing and
 * PostRenderProcessing bracket the drawing of a frame: the first shakes the vob, the second puts
 * it back and draws the overlays through one shared quad. The active camera and its position are
 * static, and the side planes are built from that position.
 */
#include "engine/mesh/render/zCamera.h"

#include <cmath>

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zTexture.h"

zCCamera* zCCamera::activeCam = nullptr;
zVEC3 zCCamera::activeCamPos(0, 0, 0);

// ---- zCCameraLink ----

namespace {
zCCameraLink g_baseLink;
zCCameraLink* g_link = nullptr;

constexpr float kRadToDeg = 57.295776f;
constexpr float kDegToRad = 0.017453292f;
} // namespace

zMAT4 zCCameraLink::GetVobTrafoObjToWorld(const zCVob*) {
    return zMAT4::s_identity;
}
void zCCameraLink::MoveVob(zCVob*, const zVEC3&) {}
void zCCameraLink::SetVobPositionWorld(zCVob*, const zVEC3&) {}
// The four values stay as they came in, so UpdateViewport sees no change and keeps the viewport it
// has.
void zCCameraLink::GetViewport(zCViewBase*, int&, int&, int&, int&) {}

zCCameraLink& zCCameraLink::S_Get() {
    // The base link stands in when none is installed, so callers need no null check. Its identity
    // matrix places a camera at the origin.
    return g_link ? *g_link : g_baseLink;
}
void zCCameraLink::S_SetActive(zCCameraLink* link) {
    g_link = link;
}
zCCameraLink* zCCameraLink::S_GetInstalled() {
    return g_link;
}

// ---- construction ----

namespace {
// The value -1 means "not set", whether it is the default or was read from the options, and lets
// the depth buffer precision decide. Other values are held to 0.1 .. 100: 0 gives 0.1 and 250
// gives 100.
float NearClipFromOptions() {
    const float value = zoptions ? zoptions->ReadReal(zOPT_SEC_ENGINE, "ZNEARVALUE", -1.0f) : -1.0f;
    if (value == -1.0f) {
        // A coarser depth buffer needs the near plane farther out to keep its precision.
        switch (zrenderer ? zrenderer->HasCapability(zRND_CAP_DEPTH_BUFFER_PREC) : 0) {
        case 24:
            return 20.0f;
        case 32:
            return 10.0f;
        case -16:
        case -24:
        case -32:
            return 1.0f;
        default:
            return 35.0f;
        }
    }
    if (!(value >= 0.1f)) return 0.1f; // also NaN
    if (value > 100.0f) return 100.0f;
    return value;
}
} // namespace

zCCamera::zCCamera() {
    nearClipZ = NearClipFromOptions();
    InitDrawPolySimple();
    // While vpWidth is 0 this stores only the two angles, 90 and about 67.5 degrees. The pixel
    // distances and the projection matrix follow when UpdateViewport learns a size.
    SetFOV(90.0f);
}

zCCamera::~zCCamera() {
    targetView = nullptr;
    connectedVob = nullptr;
    CleanupDrawPolySimple();
    // The static pointers are cleared only when they name this camera, so destroying an inactive
    // camera does not disturb the active one.
    if (activeCam == this) activeCam = nullptr;
    if (zCFrustumSource::S_GetActive() == this) zCFrustumSource::S_SetActive(nullptr);
}

float zCCamera::S_GetActiveFarClipZ() {
    return activeCam ? activeCam->farClipZ : 65535.0f;
}

// ---- transforms ----

int* zCCamera::StackCount(zTCamTrafoType kind) {
    // Only these three kinds have a stack. For the others the null result makes PushTransform and
    // PopTransform return without a message.
    switch (kind) {
    case zCAM_TRAFO_WORLD:
        return &trafoWorldStackCount;
    case zCAM_TRAFO_VIEW:
        return &trafoViewStackCount;
    case zCAM_TRAFO_WORLDVIEW:
        return &trafoWorldViewStackCount;
    default:
        return nullptr;
    }
}

zMAT4* zCCamera::Stack(zTCamTrafoType kind) {
    switch (kind) {
    case zCAM_TRAFO_WORLD:
        return trafoWorldStack;
    case zCAM_TRAFO_VIEW:
        return trafoViewStack;
    case zCAM_TRAFO_WORLDVIEW:
        return trafoWorldViewStack;
    default:
        return nullptr;
    }
}

void zCCamera::PushTransform(zTCamTrafoType kind) {
    int* count = StackCount(kind);
    if (!count) return;
    if (*count >= zCAM_STACK_SIZE) {
        zERR_FAULT(zSTRING("X: zCCamera::PushTransform: transform stack full, push of kind ") +
                   zSTRING(int(kind)) + " ignored");
        return;
    }
    Stack(kind)[(*count)++] = GetTransform(kind);
}

void zCCamera::PopTransform(zTCamTrafoType kind) {
    int* count = StackCount(kind);
    if (!count) return;
    if (*count <= 0) {
        zERR_FAULT(zSTRING("X: zCCamera::PopTransform: transform stack empty, pop of kind ") +
                   zSTRING(int(kind)) + " ignored");
        return;
    }
    // Going through SetTransform, not a plain copy, brings the inverse matrices, the frustum
    // planes and the renderer in line with the restored matrix.
    SetTransform(kind, Stack(kind)[--(*count)]);
}

void zCCamera::SetTransform(zTCamTrafoType kind, const zMAT4& m) {
    switch (kind) {
    case zCAM_TRAFO_VIEW:
        trafoView = m;
        trafoViewInv = m.InverseLinTrafo();
        [[fallthrough]];
    case zCAM_TRAFO_WORLD:
        // A new view matrix falls through to here because the product depends on it as well. The
        // test keeps it from overwriting the world matrix.
        if (kind == zCAM_TRAFO_WORLD) trafoWorld = m;
        trafoWorldView = trafoView * trafoWorld;
        trafoWorldViewInv = trafoWorldView.InverseLinTrafo();
        break;
    case zCAM_TRAFO_WORLDVIEW:
        // The product is set directly while trafoWorld and trafoView keep their values, so the
        // next change of either one replaces m with their product.
        trafoWorldView = m;
        trafoWorldViewInv = m.InverseLinTrafo();
        break;
    default:
        return;
    }
    // This must come before SetUpFrustum, which lays the side planes through activeCamPos.
    if (activeCam) activeCamPos = activeCam->trafoWorldViewInv.GetTranslation();
    SetUpFrustum();
    // Matrices here multiply column vectors and hold the translation in the last column. The
    // renderer gets the transposed, row-vector form, in which CreateProjectionMatrix already
    // builds its matrix.
    if (zrenderer) zrenderer->SetTransform(zRND_TRAFO_VIEW, trafoWorldView.Transpose());
}

const zMAT4& zCCamera::GetTransform(zTCamTrafoType kind) const {
    switch (kind) {
    case zCAM_TRAFO_WORLD:
        return trafoWorld;
    case zCAM_TRAFO_VIEW:
        return trafoView;
    case zCAM_TRAFO_WORLDVIEW_INV:
        return trafoWorldViewInv;
    case zCAM_TRAFO_VIEW_INV:
        return trafoViewInv;
    default:
        return trafoWorldView;
    }
}

void zCCamera::Activate() {
    // Without a vob nothing changes, and the camera that was active before stays active.
    if (!connectedVob) return;
    activeCam = this;
    zCFrustumSource::S_SetActive(this);
    trafoViewInv = zCCameraLink::S_Get().GetVobTrafoObjToWorld(connectedVob);
    // The world matrix becomes identity below, so the world-view matrix and its inverse are plain
    // copies of the view pair.
    trafoWorldViewInv = trafoViewInv;
    trafoView = trafoViewInv.InverseLinTrafo();
    trafoWorldView = trafoView;
    trafoWorld = zMAT4::s_identity;
    activeCamPos = trafoViewInv.GetTranslation();
    SetUpFrustum();
    if (zrenderer) {
        zrenderer->SetTransform(zRND_TRAFO_VIEW, trafoWorldView.Transpose());
        zrenderer->SetTransform(zRND_TRAFO_PROJECTION, projMatrix);
        zrenderer->SetViewport(vpX, vpY, vpWidth, vpHeight);
    }
}

// ---- projection ----

zCVertexTransform* zCCamera::CreateVertexTransformClamp(zCVertex* v) const {
    // Null means that the vertex already has a record this frame, which zCVertexTransform::Of
    // returns. The caller must not take it for a failure.
    if (v->transformIndex) return nullptr;
    zCVertexTransform* t = zCVertexTransform::Create(*v);
    t->vertCamSpace = trafoWorldView * v->position;
    t->vertCamSpaceZInv = 1.0f / t->vertCamSpace.z;
    ProjectClamp(t, t->vertCamSpaceZInv);
    return t;
}

void zCCamera::CreateProjectionMatrix(zMAT4& m, float nearZ, float farZ, float fovHRad, float fovVRad) {
    // After the division by w = z the depth is q * (z - nearZ) / z, which runs from 0 at nearZ to
    // 1 at farZ. With 10 and 1010, q is 1.01, and z = 1010 gives 1.01 * 1000 / 1010 = 1.
    const float q = farZ / (farZ - nearZ);
    m = zMAT4::s_identity;
    m[0][0] = 1.0f / std::tan(fovHRad * 0.5f);
    m[1][1] = 1.0f / std::tan(fovVRad * 0.5f);
    m[2][2] = q;
    m[2][3] = 1.0f;
    m[3][2] = -q * nearZ;
    m[3][3] = 0.0f;
}

void zCCamera::UpdateProjectionMatrix() {
    CreateProjectionMatrix(projMatrix, nearClipZ, farClipZ, fovH, fovV);
    if (zrenderer) zrenderer->SetTransform(zRND_TRAFO_PROJECTION, projMatrix);
}

void zCCamera::GetFOV(float& fovHDeg, float& fovVDeg) const {
    fovHDeg = fovH * kRadToDeg;
    fovVDeg = fovV * kRadToDeg;
}

void zCCamera::SetFOV(float fovHDeg) {
    // The aspect ratio scales the angle itself, not its tangent: 90 degrees on 800 by 600 gives
    // 67.5. The constant avoids a division by zero while there is no viewport.
    const float ratio = vpWidth == 0 ? 0.7500188f : float(vpHeight) / float(vpWidth);
    SetFOV(fovHDeg, fovHDeg * ratio);
}

void zCCamera::SetFOV(float fovHDeg, float fovVDeg) {
    fovH = fovHDeg * kDegToRad;
    fovV = fovVDeg * kDegToRad;
    if (vpWidth == 0) return;
    // The distance is the number of pixels per unit at depth 1. Width 800 and 90 degrees give 400
    // / tan 45 = 400, so a point with x = z lands 400 pixels from the centre, at the edge.
    viewDistX = float(vpWidth) * 0.5f / std::tan(fovH * 0.5f);
    viewDistY = float(vpHeight) * 0.5f / std::tan(fovV * 0.5f);
    viewDistXInv = 1.0f / viewDistX;
    viewDistYInv = 1.0f / viewDistY;
    // The angle a is the complement of the half angle, which is why sine and cosine look swapped:
    // for a half angle of 30 degrees a is 60, and sin 60 equals cos 30.
    const float a = std::atan2(2.0f * viewDistX / float(vpWidth), 1.0f);
    halfFovHCos = std::sin(a);
    halfFovHSin = std::cos(a);
    const float b = std::atan2(2.0f * viewDistY / float(vpHeight), 1.0f);
    halfFovVCos = std::sin(b);
    halfFovVSin = std::cos(b);
    // The frustum planes are not rebuilt here. They take up the new half angles at the next
    // SetUpFrustum, for example from Activate or UpdateViewport.
    UpdateProjectionMatrix();
}

void zCCamera::UpdateViewport() {
    if (!targetView) return;
    int x = vpX, y = vpY, w = vpWidth, h = vpHeight;
    zCCameraLink::S_Get().GetViewport(targetView, x, y, w, h);
    if (x == vpX && y == vpY && w == vpWidth && h == vpHeight) return;
    vpX = x;
    vpY = y;
    vpWidth = w;
    vpHeight = h;
    vpXMin = float(vpX);
    vpYMin = float(vpY);
    // The maximum is the last pixel inside the viewport: x 0 and width 800 give 799, while the
    // centre below is 400.
    vpXMax = float(vpX + vpWidth - 1);
    vpYMax = float(vpY + vpHeight - 1);
    vpWidthF = float(vpWidth);
    vpHeightF = float(vpHeight);
    vpWidthMinus1 = float(vpWidth - 1);
    vpHeightMinus1 = float(vpHeight - 1);
    vpXCenter = float(vpX) + float(vpWidth) * 0.5f;
    vpYCenter = float(vpY) + float(vpHeight) * 0.5f;
    // Both angles are kept and the pixel distances recomputed for the new size. SetUpFrustum has
    // to follow, as it uses the half-angle terms that SetFOV sets.
    SetFOV(fovH * kRadToDeg, fovV * kRadToDeg);
    SetUpFrustum();
}

void zCCamera::SetRenderTarget(zCViewBase* view) {
    // With a null view UpdateViewport returns at once, so the last viewport stays in force.
    targetView = view;
    UpdateViewport();
}

void zCCamera::Project(const zVEC3& p, int& x, int& y) const {
    const float invZ = 1.0f / p.z;
    x = int(std::lrint(vpXCenter)) + int(std::lrint(viewDistX * p.x * invZ));
    y = int(std::lrint(vpYCenter)) - int(std::lrint(invZ * viewDistY * p.y));
}

// ---- frustum ----

void zCCamera::SetUpFarPlane() {
    // The transposed rotation takes camera-space directions to the space of what is drawn.
    frustumPlanes[4].normal = zVEC3(0, 0, -1) * trafoWorldView;
    // The plane goes through the point farClipZ ahead of the camera and faces back towards it, so
    // nearer points lie in front.
    frustumPlanes[4].distance = frustumPlanes[4].normal * (trafoWorldViewInv * zVEC3(0, 0, farClipZ));
    signbits[4] = frustumPlanes[4].CalcSignbits();
}

void zCCamera::SetUpFrustum() {
    const zVEC3 camDirs[4] = {
        {halfFovHCos, 0, halfFovHSin},
        {-halfFovHCos, 0, halfFovHSin},
        {0, halfFovVCos, halfFovVSin},
        {0, -halfFovVCos, halfFovVSin},
    };
    for (int i = 0; i < 4; i++) {
        zTPlane& pl = frustumPlanes[i];
        // The normals point into the frustum. At 90 degrees the first is about (0.707, 0, 0.707)
        // in camera space, which puts points with x > -z in front.
        pl.normal = camDirs[i] * trafoWorldView;
        // Taking off 0.0001 moves the plane slightly outwards, so a point exactly on the frustum's
        // edge still counts as in front.
        pl.distance = pl.normal * activeCamPos - 0.0001f;
        signbits[i] = pl.CalcSignbits();
    }
    SetUpFarPlane();
    frustumPlanes[5].normal = -frustumPlanes[4].normal;
    // The far distance cancels out, so plane 5 passes through the camera position. For a camera at
    // z = 100 looking along +z with farClipZ 1000, plane 4 has distance -1100 and this one -(1000
    // - 1100) = 100.
    frustumPlanes[5].distance = -(farClipZ + frustumPlanes[4].distance);
    signbits[5] = frustumPlanes[5].CalcSignbits();
}

void zCCamera::SetFarClipZ(float z) {
    if (z < 0) z = 0;
    farClipZ = z;
    // Of the six planes only plane 4 depends on farClipZ, so the others need no rebuild.
    SetUpFarPlane();
    UpdateProjectionMatrix();
}

float zCCamera::GetVertexCamSpaceZ(const zCVertex& vertex) const {
    const zVEC4& r = trafoWorldView[2];
    const zVEC3& p = vertex.position;
    return r.x * p.x + r.y * p.y + r.z * p.z + r.w;
}

// ---- box tests ----

zTCam_ClipType zCCamera::BBox3DInFrustum(const zTBBox3D& box) const {
    // The first plane that the box spans ends the test. CROSSING therefore means "not ruled out":
    // a plane not yet tested may still have the whole box behind it.
    for (int i = 5; i >= 0; i--) {
        switch (box.ClassifyToPlane(frustumPlanes[i], signbits[i])) {
        case zPLANE_BEHIND:
            return zCAM_CLIP_OUTSIDE;
        case zPLANE_SPANNING:
            return zCAM_CLIP_CROSSING;
        default:
            break;
        }
    }
    return zCAM_CLIP_INSIDE;
}

zTCam_ClipType zCCamera::BBox3DInFrustum(const zTBBox3D& box, int& planeMask) const {
    const zVEC3& lo = box.mins;
    const zVEC3& hi = box.maxs;
    for (int i = 5; i >= 0; i--) {
        // A cleared bit says that the box is known to lie in front of that plane. A caller walking
        // a hierarchy can pass the resulting mask on to boxes inside this one and save those
        // tests.
        if (!(planeMask & (1 << i))) continue;
        const zTPlane& pl = frustumPlanes[i];
        const int s = signbits[i];
        const zVEC3 farthest(s & 1 ? hi.x : lo.x, s & 2 ? hi.y : lo.y, s & 4 ? hi.z : lo.z);
        // If even the corner farthest along the normal is behind the plane, the whole box is. The
        // mask may already have lost bits by then, so it should not be reused after OUTSIDE.
        if (farthest * pl.normal < pl.distance) return zCAM_CLIP_OUTSIDE;
        const zVEC3 nearest(s & 1 ? lo.x : hi.x, s & 2 ? lo.y : hi.y, s & 4 ? lo.z : hi.z);
        // When the nearest corner is in front too, the plane is done with. Starting from 63, a box
        // that spans only plane 2 ends with mask 4 and CROSSING.
        if (pl.distance <= nearest * pl.normal) planeMask &= ~(1 << i);
    }
    return planeMask <= 0 ? zCAM_CLIP_INSIDE : zCAM_CLIP_CROSSING;
}

// ---- portal tests ----

namespace {
// 0: the screen square around the box's projected centre misses the rectangle; 1: the centre
// is close or inside; 2: undecided, (sx, sy) and c hold the projected and camera-space centre.
int PortalRoughStep(const zCCamera& cam, const zTBBox3D& box, const zTBBox2D& rect, zVEC3& c, float& sx,
                    float& sy) {
    c = cam.trafoWorldView * box.GetCenter();
    // A centre this close to the camera plane, or behind it, gives no usable projection, so the
    // box counts as touching.
    if (c.z <= 2.0f) return 1;
    const float invZ = 1.0f / c.z;
    cam.Project(c, invZ, sx, sy);
    if (sx >= rect.mins.x && sx <= rect.maxs.x && sy >= rect.mins.y && sy <= rect.maxs.y) return 1;
    const zVEC3 ext(std::fabs(box.maxs.x - box.mins.x), std::fabs(box.maxs.y - box.mins.y),
                    std::fabs(box.maxs.z - box.mins.z));
    // Half the approximate length of the box's diagonal serves as the radius, which spares
    // projecting the eight corners.
    const float r = 0.5f * ext.LengthApprox();
    float px, py;
    cam.Project(zVEC3(c.x - r, c.y + r, c.z), invZ, px, py);
    // Only the upper left corner (px, py) is projected; the opposite one is its mirror image about
    // the centre. With sx = 100 and px = 80 the right edge is 2 * 100 - 80 = 120.
    if (2 * sx - px < rect.mins.x || px > rect.maxs.x || rect.mins.y > 2 * sy - py || rect.maxs.y < py)
        return 0;
    return 2;
}
} // namespace

int zCCamera::ScreenProjectionTouchesPortalRough(const zTBBox3D& box, const zTBBox2D& rect) const {
    zVEC3 c;
    float sx, sy;
    // The undecided result 2 counts as touching here; ScreenProjectionTouchesPortal goes on to the
    // corners in that case.
    return PortalRoughStep(*this, box, rect, c, sx, sy) != 0;
}

int zCCamera::ScreenProjectionTouchesPortal(const zTBBox3D& box, const zTBBox2D& rect) const {
    zVEC3 c;
    float sx, sy;
    const int rough = PortalRoughStep(*this, box, rect, c, sx, sy);
    if (rough != 2) return rough;
    zVEC3 corners[8];
    box.GetCornerPoints(corners);
    for (zVEC3& p : corners) {
        p = trafoWorldView * p;
        // One corner near or behind the camera plane makes the screen bounds meaningless, so the
        // answer errs towards touching.
        if (p.z <= 2.0f) return 1;
    }
    const zCCamera& proj = activeCam ? *activeCam : *this;
    float minX = sx, maxX = sx, minY = sy, maxY = sy;
    for (const zVEC3& p : corners) {
        float x, y;
        proj.Project(p, x, y);
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    // The comparisons are strict, so bounds that only meet the rectangle's edge count as touching.
    if (rect.mins.x > maxX || rect.maxs.x < minX || rect.mins.y > maxY || rect.maxs.y < minY) return 0;
    return 1;
}

// ---- shake ----

void zCCamera::AddTremor(const zVEC3& source, float radius2, float durationMs, const zVEC3& amplitude) {
    if (!connectedVob) return;
    const zVEC3 pos = zCCameraLink::S_Get().GetVobTrafoObjToWorld(connectedVob).GetTranslation();
    const float d2 = (pos - source).Length2();
    // The radius is given squared, like d2. This return also covers a radius of 0, so the division
    // below cannot be by zero.
    if (d2 >= radius2) return;
    // The strength falls with the squared distance: at half the radius d2 / radius2 is 0.25 and
    // the factor 0.75.
    const float f = 1.0f - d2 / radius2;
    const zVEC3 a = amplitude * f;
    const float rate = 1.0f / durationMs;
    if (tremorScale <= 0) {
        tremorAmplitude = a;
        tremorScale = 1;
        tremorFadeRate = rate;
        return;
    }
    // A tremor that is still running is merged with the new one: the larger amplitude per axis, a
    // scale halfway back to 1 (0.5 becomes 0.75) and the faster of the two fade rates.
    for (int i = 0; i < 3; i++)
        if (a[i] > tremorAmplitude[i]) tremorAmplitude[i] = a[i];
    tremorScale = (tremorScale + 1) * 0.5f;
    if (rate > tremorFadeRate) tremorFadeRate = rate;
}

void zCCamera::PreRenderProcessing() {
    if (!(tremorScale > 0)) return;
    tremorToggle = tremorToggle == 0 ? 1 : 0;
    constexpr float kInv = 1.0f / 32767.0f;
    const float ry = float(zRand()) * kInv;
    // The toggle flips on each shaken frame, so for random values 0 .. 32767 the vertical factor
    // alternates between 0 .. 1 and -1 .. 0. The x and z factors range over -1 .. 1 every time.
    const float fy = tremorToggle == 1 ? ry : ry - 1.0f;
    const float fx = float(zRand()) * (2.0f / 32767.0f) - 1.0f;
    const float fz = float(zRand()) * (2.0f / 32767.0f) - 1.0f;
    // The scale loses frame time over duration: a tremor of 1000 ms loses 0.02 in a frame of 20
    // ms.
    tremorScale -= ztimer.GetFrameTimeF() * tremorFadeRate;
    if (!(tremorScale > 0)) tremorScale = 0;
    const zVEC3 offset(tremorAmplitude.x * fx, tremorAmplitude.y * fy, tremorAmplitude.z * fz);
    if (!connectedVob) return;
    zCCameraLink& link = zCCameraLink::S_Get();
    // The position must be saved before the move, because PostRenderProcessing puts the vob back
    // to it.
    tremorSavedPos = link.GetVobTrafoObjToWorld(connectedVob).GetTranslation();
    link.MoveVob(connectedVob, offset * tremorScale);
}

void zCCamera::PostRenderProcessing() {
    // When the scale reached 0 in PreRenderProcessing, the offset applied was zero as well, so
    // there is nothing to put back.
    if (tremorScale > 0 && connectedVob)
        zCCameraLink::S_Get().SetVobPositionWorld(connectedVob, tremorSavedPos);
    // The bars are drawn first, so the fade lies over them.
    RenderCinemaScope();
    RenderScreenFade();
}

void zCCamera::GetCamPos(zVEC3& pos) const {
    pos = connectedVob ? zCCameraLink::S_Get().GetVobTrafoObjToWorld(connectedVob).GetTranslation()
                       : trafoViewInv.GetTranslation();
}

// ---- overlays ----

namespace {
// The corner's z is the reciprocal depth: DrawPolySimple stores it as vertCamSpaceZInv, so 10000
// stands for a depth of 0.0001.
void SetQuad(zCCamera::zTCamVertSimple q[4], float x0, float y0, float x1, float y1, float x2, float y2,
             float x3, float y3) {
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; i++) {
        q[i] = {};
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].z = 10000.0f; // just in front of the camera
    }
}
} // namespace

void zCCamera::GetScreenFadeQuad(zTCamVertSimple quad[4]) const {
    SetQuad(quad, vpXMin, vpYMax, vpXMax, vpYMax, vpXMax, vpYMin, vpXMin, vpYMin);
}

void zCCamera::GetCinemaScopeQuads(zTCamVertSimple top[4], zTCamVertSimple bottom[4]) const {
    // The bar height grows with the colour's alpha up to 12 percent of the viewport: at height
    // 600, alpha 255 gives 72 pixels and alpha 0 gives none.
    const float h = float(cinemaScopeColor.alpha) * (1.0f / 255.0f) * vpHeightF * 0.12f;
    SetQuad(top, vpXMin, vpYMin + h, vpXMax + 1, vpYMin + h, vpXMax + 1, vpYMin, vpXMin, vpYMin);
    SetQuad(bottom, vpXMin, vpYMax + 1, vpXMax + 1, vpYMax + 1, vpXMax + 1, vpYMax - h, vpXMin, vpYMax - h);
}

void zCCamera::InitDrawPolySimple() {
    polySimpleMesh = zCMesh::CreateQuadMesh(0);
    polySimple = polySimpleMesh->SharePoly(0);
    polySimpleMaterial = new zCMaterial();
    polySimpleMesh->SetStaticLight(zCOLOR(255, 255, 255, 255));
    polySimpleMesh->ResetLightDynToLightStat();
}

void zCCamera::CleanupDrawPolySimple() {
    if (polySimple) polySimple->material = nullptr;
    polySimple = nullptr;
    if (polySimpleMesh) polySimpleMesh->Release();
    polySimpleMesh = nullptr;
    if (polySimpleMaterial) polySimpleMaterial->Release();
    polySimpleMaterial = nullptr;
}

void zCCamera::DrawPolySimple(const zTCamVertSimple* corners, int n, zCMaterial* material, int /*unused*/) {
    if (!zrenderer || !polySimple || !corners) return;
    // The overlay polygon has four corners of its own; more cannot be drawn through it.
    const int own = polySimple->polyNumVert;
    if (n > own) n = own;
    if (n < 3) return;
    // Polygons already queued are drawn first, under the sort and depth-write settings they were
    // queued for.
    zrenderer->FlushPolys();
    for (int i = 0; i < n; i++) {
        // The quad's vertices get ordinary per-frame records, filled with screen values directly
        // instead of being transformed. Get reuses them when several overlays are drawn in one
        // frame.
        zCVertexTransform* rec = zCVertexTransform::Get(*polySimple->vertex[i]);
        rec->vertScrX = corners[i].x;
        rec->vertScrY = corners[i].y;
        rec->vertCamSpaceZInv = corners[i].z;
        // The depth that goes with 1/z: the alpha pass sorts by it and leaves out depth 0.
        rec->vertCamSpace = zVEC3(0, 0, corners[i].z != 0 ? 1.0f / corners[i].z : 0.0f);
    }
    polySimple->polyNumVert = uint8_t(n);
    polySimple->material = material;
    polySimple->Unclip();
    zrenderer->SetPolySortMode(zRND_SORT_NONE);
    zrenderer->SetZBufferWriteEnabled(0);
    zrenderer->DrawPoly(polySimple);
    // The overlay has to be drawn before the settings change back. Sorting by depth and depth
    // writes are then switched on, whatever they were before the call.
    zrenderer->FlushPolys();
    zrenderer->SetPolySortMode(zRND_SORT_ZBUFFER);
    zrenderer->SetZBufferWriteEnabled(1);
    // The full corner count must return, since the next call reads it as the upper limit for n.
    polySimple->polyNumVert = uint8_t(own);
    polySimple->material = nullptr;
    polySimple->Unclip();
}

void zCCamera::SetRenderScreenFadeTex(zSTRING name) {
    screenFadeTexName = name;
    if (!polySimpleMaterial) return;
    if (name.IsEmpty()) {
        polySimpleMaterial->SetTexture(static_cast<zCTexture*>(nullptr));
        return;
    }
    zCTexture* tex = zCTexture::Load(name, 0);
    polySimpleMaterial->SetTexture(tex);
    if (tex) tex->Release(); // the material keeps its own reference
}

void zCCamera::SetRenderScreenFadeTexAniFPS(float fps) {
    screenFadeTexAniFPS = fps;
    // The animation control counts in frames per millisecond: 25 frames per second become 0.025.
    if (polySimpleMaterial) polySimpleMaterial->texAniCtrl.aniFPS = fps * 0.001f;
}

void zCCamera::RenderScreenFade() {
    if (!screenFadeEnabled) return;
    // The request holds for one frame, so whoever wants the fade has to set the flag again for
    // each frame.
    screenFadeEnabled = 0;
    if (!polySimpleMaterial) return;
    GetScreenFadeQuad(polySimpleVerts);
    zCTexture* tex = polySimpleMaterial->texture;
    if (tex && tex->IsAnimated()) polySimpleMaterial->texAniCtrl.AdvanceAni(tex);
    // Both overlays share this material, so each sets its own colour and blend function just
    // before drawing.
    polySimpleMaterial->color = screenFadeColor;
    polySimpleMaterial->alphaFunc = uint8_t(screenFadeTexBlendFunc);
    DrawPolySimple(polySimpleVerts, 4, polySimpleMaterial);
}

void zCCamera::RenderCinemaScope() {
    if (!cinemaScopeEnabled) return;
    cinemaScopeEnabled = 0;
    if (!polySimpleMaterial) return;
    zTCamVertSimple top[4], bottom[4];
    GetCinemaScopeQuads(top, bottom);
    polySimpleMaterial->color = cinemaScopeColor;
    polySimpleMaterial->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    DrawPolySimple(top, 4, polySimpleMaterial);
    DrawPolySimple(bottom, 4, polySimpleMaterial);
}
