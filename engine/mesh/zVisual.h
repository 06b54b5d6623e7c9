#pragma once
// zCVisual: the abstract base of everything a vob shows, with its virtual interface, the
// level-of-detail chain, and loading by file name: one prototype of every loadable visual class
// (in class-registry order) answers for the extensions it declares. It lives beside the mesh,
// the first visual, so that the mesh library needs nothing of the world. zCVisualAnimate adds
// the animation calls of models and morph meshes. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zBVolume.h"
#include "engine/math/zTypes3D.h"

struct zTRenderContext; // engine/render: the per-draw context
class zCPolygon;
class zCVertex;
class zCVob;
class zCVobLight;
class zCWorld;

// What a ray test through the world, a vob or a visual found. Shared with the world and the
// spatial tree, which will own it; visuals fill hit, hitPoly, hitPoint and hitNormal.
struct zTTraceRayReport {
    int hit = 0;
    zCVob* hitVob = nullptr; // null for a level hit
    zCPolygon* hitPoly = nullptr;
    zVEC3 hitPoint;
    zVEC3 hitNormal;
    zCVertex* hitVertex = nullptr; // picking only
};

// Trace flags: one bit set handed unchanged from the world's traces to the spatial tree, the
// vobs and their visuals.
enum : int {
    zRAYFLAG_DYNCOLL_VOBS_ONLY = 0x0001,
    zRAYFLAG_NO_VOBS = 0x0002,
    zRAYFLAG_VOB_BBOX = 0x0004,
    zRAYFLAG_NO_LEVEL = 0x0010,
    zRAYFLAG_NEAREST_POLY = 0x0020,
    zRAYFLAG_TEST_PORTALS = 0x0040,
    zRAYFLAG_POLY_NORMAL = 0x0080,   // report the hit polygon's normal
    zRAYFLAG_IGNORE_TRANSP = 0x0100, // only opaque polygons count
    zRAYFLAG_TEST_WATER = 0x0200,
    zRAYFLAG_TWO_SIDED = 0x0400,
    zRAYFLAG_NO_CHARACTERS = 0x0800,
    zRAYFLAG_FIRST_HIT = 0x1000, // the first hit in list order instead of the nearest
    zRAYFLAG_VISUALLESS_VOBS = 0x2000
};

class zCVisual : public zCObject {
    zCLASS_DECLARATION(zCVisual)
public:
    zCVisual();
    // Clears both chain links of this visual only.
    ~zCVisual() override;

    // Whether anything was drawn.
    virtual int Render(zTRenderContext& ctx) = 0;
    // 1: the box of GetBBox3D is in object space.
    virtual int IsBBox3DLocal() { return 1; }
    virtual zTBBox3D GetBBox3D() = 0;
    // Null: no oriented box.
    virtual zCOBBox3D* GetOBBox3D() { return nullptr; }
    virtual zSTRING GetVisualName() = 0;
    virtual int GetVisualDied() { return 0; }
    virtual void SetVisualUsedBy(zCVob*) {}
    virtual void DynLightVisual(const zCArray<zCVobLight*>&, zMAT4*) {}
    // The visual's own address as a 32-bit key.
    virtual std::uint32_t GetRenderSortKey() {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this));
    }
    // 0: a vob's ray test stops at the bounding box.
    virtual int CanTraceRay() { return 0; }
    // The base reports a hit without filling the report.
    virtual int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report);
    virtual void HostVobRemovedFromWorld(zCVob*, zCWorld*) {}
    virtual void HostVobAddedToWorld(zCVob*, zCWorld*) {}
    // The index-th file extension of a loadable class (".BSP"), null past the last.
    virtual const zSTRING* GetFileExtension(int index);
    // Along the chain from this visual: the first whose far distance the distance does not
    // exceed (null with alpha 0 when none), alpha 1 or the fade towards its far distance.
    virtual void GetLODVisualAndAlpha(float distance, zCVisual*& visual, float& alpha);
    virtual int GetAlphaTestingEnabled() const { return 0; }
    virtual void SetAlphaTestingEnabled(int) {}
    // A visual of the class for the name with one reference for the caller, or null.
    virtual zCVisual* LoadVisualVirtual(const zSTRING& name) const;

    // Inserts v right after this visual; returns v (null for null). No references are held.
    zCVisual* AddNextLODVisual(zCVisual* v);
    // Appends v at the chain's end; returns the old last visual (this visual for null).
    zCVisual* AddEndLODVisual(zCVisual* v);

    // One prototype of every registered visual class that can be created and declares a file
    // extension, in class-registry order. Runs once at start-up, after class registration.
    static void InitVisualSystem();
    // Releases the prototypes.
    static void CleanupVisualSystem();
    // The visual for the (upper-case) name from the first prototype one of whose extensions
    // occurs in the name, with one reference for the caller; null (with a warning for an
    // unknown extension) otherwise.
    static zCVisual* LoadVisual(const zSTRING& name);

    static zCArray<zCVisual*> s_visualClassList;

    zCVisual* nextLODVisual = nullptr;
    zCVisual* prevLODVisual = nullptr;
    float lodFarDist = 50000.0f;
    float lodFadeStartDist = 49000.0f;
};

// A visual that plays named animations (models, morph meshes).
class zCVisualAnimate : public zCVisual {
    zCLASS_DECLARATION(zCVisualAnimate)
public:
    zCVisualAnimate() = default;

    virtual void StartAnimation(const zSTRING& name) = 0;
    virtual void StopAnimation(const zSTRING& name) = 0;
    virtual int IsAnimationActive(const zSTRING& name) = 0;
    // The name of some running animation, or null.
    virtual const zSTRING* GetAnyAnimation() = 0;
};
