#pragma once
// zCVisual: the abstract base of everything a vob shows, with its virtual interface and the
// level-of-detail chain. It belongs to the world subsystem; it lives here until that
// subsystem takes it over (with InitVisualSystem, LoadVisual and the class list), because the
// mesh is the first visual. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zBVolume.h"
#include "engine/math/zTypes3D.h"

struct zTRenderContext;  // engine/render: the per-draw context
struct zTTraceRayReport; // engine/spatial: what a ray test found
class zCVob;
class zCVobLight;
class zCWorld;

class zCVisual : public zCObject {
    zCLASS_DECLARATION(zCVisual) public : zCVisual();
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

    zCVisual* nextLODVisual = nullptr;
    zCVisual* prevLODVisual = nullptr;
    float lodFarDist = 50000.0f;
    float lodFadeStartDist = 49000.0f;
};
