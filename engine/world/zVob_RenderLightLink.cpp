// The render light container's view of vobs, light vobs, leafs and worlds.

#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

namespace {

// Gives the render light container access to vobs, lights and leafs through an interface, so that
// it need not know their classes. It has no data of its own: each call goes straight to the object
// passed in, and the single instance s_link serves all of them.
class zCVobRenderLightLink : public zCRenderLightVobLink {
public:
    const zMAT4& GetTrafoObjToWorld(zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
    const zTBBox3D& GetBBox3DWorld(zCVob* vob) override { return vob->GetBBox3DWorld(); }
    int GetCharacterClass(zCVob* vob) override { return vob->GetCharacterClass(); }
    // Only reads the flag. GetLightColorDyn clears it, so a caller that needs to know about a
    // change must ask here first.
    int GetDynLightDirty(zCVob* vob) override { return vob->dynLightDirty; }
    zCOLOR GetLightColorStat(zCVob* vob) override { return vob->GetLightColorStat(); }
    zCOLOR GetLightColorStatGroundPoly(zCVob* vob) override { return vob->GetLightColorStatGroundPoly(); }
    zCOLOR GetLightColorDyn(zCVob* vob) override { return vob->GetLightColorDyn(); }
    zCOLOR CalcLightSampleAtOrigin(zCVob* vob) override { return vob->CalcLightSampleAtOrigin(); }
    zCPolygon* GetGroundPoly(zCVob* vob) override { return vob->GetGroundPoly(); }
    // Hands out the vob's own field, so writing through the reference changes the vob.
    zVEC3& GetStatLightDir(zCVob* vob) override { return vob->statLightDir; }
    int GetNumLeafs(zCVob* vob) override { return vob->leafList.GetNum(); }
    zCBspLeaf* GetLeaf(zCVob* vob, int i) override { return vob->leafList[i]; }

    // Copies the light's present state. The copy does not follow later changes and holds no
    // reference; AddRefVobLight is there for that.
    void GetVobLightInfo(zCVobLight* light, zTRndVobLightInfo& info) override {
        info.position = light->GetPositionWorld();
        info.color = light->lightData.color;
        info.range = light->lightData.range;
        info.rangeInv = light->lightData.rangeInv;
        info.lightStatic = light->lightData.lightStatic;
        info.inWorld = light->GetHomeWorld() != nullptr;
        info.refCtr = light->GetRefCtr();
    }
    void AddRefVobLight(zCVobLight* light) override { light->AddRef(); }
    void ReleaseVobLight(zCVobLight* light) override { light->Release(); }

    // The leaf's lights, static first (the spatial tree keeps them in that order).
    int GetNumLeafLights(zCBspLeaf* leaf) override { return leaf ? leaf->lightList.GetNum() : 0; }
    // An index out of range gives null here, whereas GetLeaf above expects a valid one.
    zCVobLight* GetLeafLight(zCBspLeaf* leaf, int i) override {
        return leaf && i >= 0 && i < leaf->lightList.GetNum() ? leaf->lightList[i] : nullptr;
    }
    // A null leaf yields the marker position (-99, -99, -99).
    zVEC3 GetLeafStaticLightPos(zCBspLeaf* leaf) override {
        return leaf ? leaf->staticLightPos : zVEC3(-99, -99, -99);
    }

    int GetBspTreeMode(zCWorld* world) override { return world->GetBspTree().bspTreeMode; }
    zCBspLeaf* FindLeaf(zCWorld* world, const zVEC3& p) override {
        return world ? world->GetBspTree().FindLeaf(p) : nullptr;
    }
};

zCVobRenderLightLink s_link;

} // namespace

// Switching off acts only if this link is still the active one, so another installed link is left
// alone. The container gives up its light references before the link is taken away, because
// ReleaseVobLight is reached through it.
void zCVobLight::S_InstallRenderLightLink(int on) {
    if (on) {
        zCRenderLightVobLink::S_SetActive(&s_link);
    } else if (zCRenderLightVobLink::S_GetActive() == &s_link) {
        zCRenderLightContainer::S_ReleaseVobLightRefs();
        zCRenderLightVobLink::S_SetActive(nullptr);
    }
}
