#pragma once
// The lights of one object drawn with the device's own lighting: at most 8, chosen per object from
// the light vobs near it (kept in a per-vob cache between frames), the static light of the place,
// an ambient light and the light that follows the camera. Main thread only.
//
// The world's objects are reached through zCRenderLightVobLink, which the world subsystem
// implements and installs; without one a container holds only the fast-path lights.
#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zMemPool.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/render/z3d.h"

class zCVob;
class zCVobLight;
class zCBspLeaf;
class zCWorld;
class zCCamera;
class zCPolygon;

enum zTLightType : int {
    zLIGHT_TYPE_POINT = 1,
    zLIGHT_TYPE_SPOT = 2,
    zLIGHT_TYPE_DIR = 3,
    zLIGHT_TYPE_AMBIENT = 4,
};

// One light as the device takes it. The constructor sets nothing.
class zCRenderLight {
public:
    zCRenderLight() {}

    int lightType;
    zVEC3 colorDiffuse; // red, green, blue, 0..255 each
    zVEC3 position;     // world space
    zVEC3 direction;    // world space, the way the light travels
    float range;
    float rangeInv;
    zVEC3 positionLS; // after Activate
    zVEC3 directionLS;
    float dirIntensity; // LightVertex's factor of a directional light
};

// What a light vob offers the container.
struct zTRndVobLightInfo {
    zVEC3 position; // world
    zCOLOR color;
    float range = 0;
    float rangeInv = 0;
    int lightStatic = 0; // baked into the level
    int inWorld = 0;     // its home world is set
    int refCtr = 0;      // its reference count
};

// The world's objects as the light container reads them. The world subsystem implements it for its
// vobs, light vobs, spatial-tree leaves and worlds and installs it with S_SetActive. Main thread.
class zCRenderLightVobLink {
public:
    virtual ~zCRenderLightVobLink() = default;

    // ---- vobs ----
    virtual const zMAT4& GetTrafoObjToWorld(zCVob* vob) = 0;
    virtual const zTBBox3D& GetBBox3DWorld(zCVob* vob) = 0;
    // Nonzero for characters.
    virtual int GetCharacterClass(zCVob* vob) = 0;
    // Bit 3 of the vob's flag byte: its dynamic light colour must be recomputed.
    virtual int GetDynLightDirty(zCVob* vob) = 0;
    virtual zCOLOR GetLightColorStat(zCVob* vob) = 0;
    virtual zCOLOR GetLightColorStatGroundPoly(zCVob* vob) = 0;
    // Recomputes the dynamic light colour when dirty (clearing the bit) and returns it.
    virtual zCOLOR GetLightColorDyn(zCVob* vob) = 0;
    // Static plus dynamic light at the origin (black with alpha 255 for a vob in no world).
    virtual zCOLOR CalcLightSampleAtOrigin(zCVob* vob) = 0;
    // The level polygon under the vob, or null.
    virtual zCPolygon* GetGroundPoly(zCVob* vob) = 0;
    // The vob's remembered static light direction (statLightDir), read and written here.
    virtual zVEC3& GetStatLightDir(zCVob* vob) = 0;
    // The spatial-tree leaves the vob lies in.
    virtual int GetNumLeafs(zCVob* vob) = 0;
    virtual zCBspLeaf* GetLeaf(zCVob* vob, int i) = 0;

    // ---- light vobs ----
    virtual void GetVobLightInfo(zCVobLight* light, zTRndVobLightInfo& info) = 0;
    virtual void AddRefVobLight(zCVobLight* light) = 0;
    virtual void ReleaseVobLight(zCVobLight* light) = 0;

    // ---- spatial-tree leaves ----
    virtual int GetNumLeafLights(zCBspLeaf* leaf) = 0;
    virtual zCVobLight* GetLeafLight(zCBspLeaf* leaf, int i) = 0;
    // The leaf's static light position; x is -99 when the leaf has none.
    virtual zVEC3 GetLeafStaticLightPos(zCBspLeaf* leaf) = 0;

    // ---- worlds ----
    // Mode of the world's spatial tree: 0 indoor, 1 outdoor.
    virtual int GetBspTreeMode(zCWorld* world) = 0;
    // The leaf containing the position (zCBspBase::FindLeaf from the tree's root), or null.
    virtual zCBspLeaf* FindLeaf(zCWorld* world, const zVEC3& position) = 0;

    static zCRenderLightVobLink* S_GetActive();
    // Not owned; null removes it (the dynamic-light cache should be emptied first).
    static void S_SetActive(zCRenderLightVobLink* link);
};

// The dynamic lights chosen for one vob: up to four light vobs, one reference each.
class zCDynVobLightCacheElement {
public:
    zCDynVobLightCacheElement() = default;
    ~zCDynVobLightCacheElement() { ReleaseLights(); }
    zCDynVobLightCacheElement(const zCDynVobLightCacheElement&) = delete;
    zCDynVobLightCacheElement& operator=(const zCDynVobLightCacheElement&) = delete;

    // Releases the references and clears the slots.
    void ReleaseLights();
    // Chooses the vob's lights anew (recomputing its dynamic light colour).
    void UpdateContents(zCVob* vob);

    zCVobLight* vobLights[4] = {};

    static zCMemPool<zCDynVobLightCacheElement> s_MemPool; // 8192 elements per block
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

class zCRenderLightContainer {
public:
    struct zTLightScore {
        int index;   // in the candidate list
        float score; // 0..1, lower is better
    };

    static constexpr int zRENDERLIGHT_LIGHTS_MAX = 8;

    zCRenderLightContainer() { Clear(); }
    ~zCRenderLightContainer() { Clear(); }

    // Fills the container for the context's vob.
    void CollectLights(const zTRenderContext& ctx);
    // Moves the lights into the space of m (point positions and directions).
    void Activate(const zMAT4& m);
    // Hands the lights to the renderer's light slots and switches off the slots the previous
    // object used beyond them.
    void SetupRendererLights();
    // Two white directional lights around the box, for baking light into meshes.
    void CreatePrelightConfig(const zTBBox3D& box);
    // The summed light (red, green, blue, each at most 255) at a point with a normal, in the space
    // given to Activate.
    zVEC3 LightVertex(const zVEC3& position, const zVEC3& normal) const;
    void Clear();

    int GetNumLights() const { return numLights; }
    zCRenderLight& GetLight(int i) { return lightList[i]; }

    // Empties the dynamic-light cache (every light reference released).
    static void S_ReleaseVobLightRefs();
    // -1 first, 1 otherwise (never equal).
    static int CompareLightScore(const void* a, const void* b);

    zCRenderLight lightList[zRENDERLIGHT_LIGHTS_MAX];
    int numLights;
    int doPrelight;
    float prelightDist;
    int doPrelightBlend;
    zMAT4 trafoObjToCam;

    // Slots filled for the previous object.
    static int s_numLightsLastSetup;

private:
    int CollectLights_FastPath(const zTRenderContext& ctx);
    void CollectLights_DynLights(const zTRenderContext& ctx);
    void CollectLights_StatLights(const zTRenderContext& ctx);
    zVEC3 CalcStatLightDir(const zTRenderContext& ctx);
    zCRenderLight* AddLight();
};

// Range of the light that follows the camera (initially 7000; 100 or less: no such light).
extern int playerLightInt;
