#pragma once
// The view camera: the transforms from object space to camera space with a small save stack
// for each kind, the perspective projection, the viewport of its render target, the six
// frustum planes with their sign bits for fast box tests, and the per-frame screen effects
// (shake, fade, cinema-scope bars). One camera is the active one (zCCamera::activeCam); many
// drawing paths read it and zCCamera::activeCamPos instead of taking a camera argument.
// Main thread only: activeCam and activeCamPos are unguarded globals.
//
// The camera object (a vob of the world) and the render target (a view) belong to later
// subsystems; the camera reaches them through zCCameraLink.
#include <cstdint>

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zRenderer.h"

class zCVob;      // engine/world: the camera object
class zCViewBase; // engine/ui: the render target
class zCMesh;
class zCMaterial;
class zCVertexTransform; // render/z3d.h: the per-frame camera-space record of a vertex

// What the camera needs of its camera object and its render target. The world and the views
// install an implementation with S_SetActive; the base class is the behaviour without them:
// every vob stands at the origin with the identity orientation and cannot move, and a view
// leaves the viewport as it is.
class zCCameraLink {
public:
    virtual ~zCCameraLink() = default;
    // The vob's object-to-world matrix (translation column: position, third column: at-vector).
    virtual zMAT4 GetVobTrafoObjToWorld(const zCVob* vob);
    // zCVob::Move: moves the vob by that world-space offset.
    virtual void MoveVob(zCVob* vob, const zVEC3& delta);
    // zCVob::SetPositionWorld.
    virtual void SetVobPositionWorld(zCVob* vob, const zVEC3& pos);
    // zCViewBase::GetViewport: the view's rectangle in screen pixels.
    virtual void GetViewport(zCViewBase* view, int& x, int& y, int& width, int& height);

    // The installed link; never null (the base behaviour when none is installed).
    static zCCameraLink& S_Get();
    // Not owned; null returns to the base behaviour.
    static void S_SetActive(zCCameraLink* link);
    // The installed link, or null.
    static zCCameraLink* S_GetInstalled();
};

// Kinds of camera transform.
enum zTCamTrafoType : int {
    zCAM_TRAFO_WORLD = 0,         // object to world of what is drawn
    zCAM_TRAFO_VIEW = 1,          // world to camera
    zCAM_TRAFO_WORLDVIEW = 2,     // object to camera
    zCAM_TRAFO_WORLDVIEW_INV = 3, // camera to object
    zCAM_TRAFO_VIEW_INV = 4,      // camera to world
};

// Results of the box tests.
enum zTCam_ClipType : int {
    zCAM_CLIP_INSIDE = 0,
    zCAM_CLIP_OUTSIDE = 1,
    zCAM_CLIP_CROSSING = 2,
};

class zCCamera : public zCFrustumSource {
public:
    // One overlay corner: only the screen position and 1/z are used for drawing.
    struct zTCamVertSimple {
        float x, y;   // pixels
        float z;      // reciprocal camera depth
        float u, v;   // unused
        zCOLOR color; // unused
    };

    // Near plane from [ENGINE] "ZNEARVALUE" or the depth-buffer format, far plane 4000,
    // 90 degrees horizontal field of view, identity transforms, no target and no camera object.
    zCCamera();
    // Stops being the active camera (and the active frustum) when it is.
    ~zCCamera() override;
    zCCamera(const zCCamera&) = delete;
    zCCamera& operator=(const zCCamera&) = delete;

    // ---- transforms ----
    // Kinds 0..2 only; a ninth push onto a full stack, or a pop of an empty one, is refused
    // with a fault line and changes nothing.
    void PushTransform(zTCamTrafoType kind);
    void PopTransform(zTCamTrafoType kind);
    // Kinds 0..2: sets the matrix and what derives from it, moves activeCamPos, rebuilds the
    // frustum and hands the object-to-camera matrix to the renderer. Kinds 3 and 4 do nothing.
    void SetTransform(zTCamTrafoType kind, const zMAT4& m);
    // 0 world, 1 view, 3 world-view inverse, 4 view inverse, anything else world-view.
    const zMAT4& GetTransform(zTCamTrafoType kind) const;

    // Becomes the active camera with the camera object's pose and hands transforms, projection
    // and viewport to the renderer. Nothing without a camera object.
    void Activate();

    // ---- projection and viewport ----
    float GetFOV() const { return fovH * 57.295776f; } // degrees
    void GetFOV(float& fovHDeg, float& fovVDeg) const;
    // The vertical angle follows the viewport's aspect (0.7500188 without a viewport).
    void SetFOV(float fovHDeg);
    void SetFOV(float fovHDeg, float fovVDeg);
    // Takes the viewport from the render target; nothing without one or when it is unchanged.
    void UpdateViewport();
    // Not owned.
    void SetRenderTarget(zCViewBase* view);
    zCViewBase* GetRenderTarget() const { return targetView; }
    // World units; negative values become 0. Rebuilds the far plane and the projection.
    void SetFarClipZ(float z);
    float GetFarClipZ() const { return farClipZ; }
    float GetNearClipZ() const { return nearClipZ; }
    void SetUpFrustum();
    // Rebuilds projMatrix from near, far and the angles and hands it to the renderer.
    void UpdateProjectionMatrix();

    // ---- box tests ----
    // Planes 5 down to 0: the first plane the box lies behind gives outside, the first it spans
    // gives crossing.
    zTCam_ClipType BBox3DInFrustum(const zTBBox3D& box) const;
    // Only the planes whose bit is set in planeMask (bit i: plane i); a plane the box lies wholly
    // in front of loses its bit. Outside returns at once with the mask as it stands.
    zTCam_ClipType BBox3DInFrustum(const zTBBox3D& box, int& planeMask) const;

    // 1 when the box (in the space trafoWorldView maps from) may touch the screen rectangle.
    int ScreenProjectionTouchesPortalRough(const zTBBox3D& box, const zTBBox2D& rect) const;
    int ScreenProjectionTouchesPortal(const zTBBox3D& box, const zTBBox2D& rect) const;

    // ---- projection of camera-space points (pixels) ----
    void Project(const zVEC3& p, float& x, float& y) const {
        const float invZ = 1.0f / p.z;
        x = viewDistX * p.x * invZ + vpXCenter;
        y = vpYCenter - viewDistY * p.y * invZ;
    }
    void Project(const zVEC3& p, float invZ, float& x, float& y) const {
        x = viewDistX * p.x * invZ + vpXCenter;
        y = vpYCenter - viewDistY * p.y * invZ;
    }
    void Project(const zVEC3& p, int& x, int& y) const;
    // Projects a per-frame vertex record (vertCamSpace -> vertScrX, vertScrY) with the given
    // 1/z and clamps it to the viewport. A template so that any record with those fields works.
    template <class TVertexTransform> void ProjectClamp(TVertexTransform* rec, float invZ) const {
        Project(rec->vertCamSpace, invZ, rec->vertScrX, rec->vertScrY);
        if (rec->vertScrX < vpXMin)
            rec->vertScrX = vpXMin;
        else if (rec->vertScrX > vpXMax)
            rec->vertScrX = vpXMax;
        if (rec->vertScrY < vpYMin)
            rec->vertScrY = vpYMin;
        else if (rec->vertScrY > vpYMax)
            rec->vertScrY = vpYMax;
    }
    // Makes the per-frame record of a vertex that has none: camera space by trafoWorldView, 1/z
    // and the clamped projection. Returns it, or null when the vertex had a record already.
    zCVertexTransform* CreateVertexTransformClamp(zCVertex* v) const;

    // ---- shake ----
    // A shake when the camera object lies within radius2 (squared) of the source; overlapping
    // shakes merge. Nothing without a camera object.
    void AddTremor(const zVEC3& source, float radius2, float durationMs, const zVEC3& amplitude);
    void StopTremor() { tremorScale = 0; }

    // ---- frame ----
    // Displaces the camera object by this frame's shake.
    void PreRenderProcessing();
    // Puts the camera object back, then draws this frame's cinema-scope bars and fade.
    void PostRenderProcessing();
    // World position of the camera object (the last activated position without one).
    void GetCamPos(zVEC3& pos) const;

    // ---- overlays (one-frame requests) ----
    // Draws a screen polygon of up to four corners (screen x, y and 1/z) with the material, at
    // once, without depth test or depth writes.
    void DrawPolySimple(const zTCamVertSimple* corners, int numCorners, zCMaterial* material, int unused = 0);
    void SetRenderScreenFade(zCOLOR color) {
        screenFadeEnabled = 1;
        screenFadeColor = color;
    }
    // The texture of the fade (loaded by name; empty: a plain colour).
    void SetRenderScreenFadeTex(zSTRING name);
    // Animation rate of the fade texture (frames per second).
    void SetRenderScreenFadeTexAniFPS(float fps);
    void SetRenderScreenFadeTexBlendFunc(zTRnd_AlphaBlendFunc func) { screenFadeTexBlendFunc = func; }
    void SetRenderCinemaScope(zCOLOR color) {
        cinemaScopeEnabled = 1;
        cinemaScopeColor = color;
    }
    // The quad of the fade: the viewport at 1/z 10000.
    void GetScreenFadeQuad(zTCamVertSimple quad[4]) const;
    // The two bars: top then bottom, each covering alpha / 255 * 12 % of the viewport height.
    void GetCinemaScopeQuads(zTCamVertSimple top[4], zTCamVertSimple bottom[4]) const;

    // ---- zCFrustumSource ----
    const zTPlane& GetFrustumPlane(int i) const override { return frustumPlanes[i]; }
    int GetFrustumSignbits(int i) const override { return signbits[i]; }
    // Through the current object-to-camera matrix.
    float GetVertexCamSpaceZ(const zCVertex& vertex) const override;

    // The active camera's far clip distance, 65535 without an active camera (the renderer's
    // depth range hook). Main thread.
    static float S_GetActiveFarClipZ();

    // ---- data (read directly by the drawing code of many subsystems) ----
    zTPlane frustumPlanes[6]; // world space, normals inward: left, right, bottom, top, far, camera
    std::uint8_t signbits[6] = {};
    int vpX = 0, vpY = 0, vpWidth = 0, vpHeight = 0;
    float vpXMin = 0, vpYMin = 0, vpXMax = 0, vpYMax = 0;
    float vpWidthF = 0, vpHeightF = 0, vpWidthMinus1 = 0, vpHeightMinus1 = 0;
    float vpXCenter = 0, vpYCenter = 0;
    zCViewBase* targetView = nullptr; // not owned
    zMAT4 trafoWorldView = zMAT4::s_identity;
    zMAT4 trafoWorldViewInv = zMAT4::s_identity;
    int tremorToggle = 0;
    float tremorScale = 0;
    zVEC3 tremorAmplitude;
    zVEC3 tremorSavedPos;
    float tremorFadeRate = 0; // per millisecond
    zMAT4 trafoView = zMAT4::s_identity;
    zMAT4 trafoViewInv = zMAT4::s_identity;
    zMAT4 trafoWorld = zMAT4::s_identity;
    static constexpr int zCAM_STACK_SIZE = 8;
    int trafoViewStackCount = 0;
    zMAT4 trafoViewStack[zCAM_STACK_SIZE];
    int trafoWorldStackCount = 0;
    zMAT4 trafoWorldStack[zCAM_STACK_SIZE];
    int trafoWorldViewStackCount = 0;
    zMAT4 trafoWorldViewStack[zCAM_STACK_SIZE];
    zMAT4 projMatrix = zMAT4::s_identity;
    zTCamVertSimple polySimpleVerts[4] = {};
    zCPolygon* polySimple = nullptr;          // the first polygon of polySimpleMesh
    zCMesh* polySimpleMesh = nullptr;         // one reference
    zCMaterial* polySimpleMaterial = nullptr; // one reference: texture, colour and blend of overlays
    int screenFadeEnabled = 0;
    zCOLOR screenFadeColor{0, 0, 0, 255};
    zSTRING screenFadeTexName;
    float screenFadeTexAniFPS = 0;
    zTRnd_AlphaBlendFunc screenFadeTexBlendFunc = zRND_ALPHA_FUNC_BLEND;
    int cinemaScopeEnabled = 0;
    zCOLOR cinemaScopeColor{0, 0, 0, 255};
    float farClipZ = 4000;
    float nearClipZ = 35;
    float viewDistX = 0, viewDistY = 0;
    float viewDistXInv = 0, viewDistYInv = 0;
    float fovH = 0, fovV = 0;      // radians
    zCVob* connectedVob = nullptr; // not owned
    float halfFovVCos = 0, halfFovVSin = 0;
    float halfFovHCos = 0, halfFovHSin = 0;

    static zCCamera* activeCam;
    static zVEC3 activeCamPos;

private:
    void InitDrawPolySimple();
    void CleanupDrawPolySimple();
    static void CreateProjectionMatrix(zMAT4& m, float nearZ, float farZ, float fovHRad, float fovVRad);
    void SetUpFarPlane();
    void RenderScreenFade();
    void RenderCinemaScope();
    int* StackCount(zTCamTrafoType kind);
    zMAT4* Stack(zTCamTrafoType kind);
};
