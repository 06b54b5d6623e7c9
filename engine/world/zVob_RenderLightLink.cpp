// The render light container's view of vobs, light vobs, leafs and worlds.

#include "engine/render/zRenderLightContainer.h"
#include "engine/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

namespace {

class zCVobRenderLightLink : public zCRenderLightVobLink {
public:
    const zMAT4& GetTrafoObjToWorld(zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
    const zTBBox3D& GetBBox3DWorld(zCVob* vob) override { return vob->GetBBox3DWorld(); }
    int GetCharacterClass(zCVob* vob) override { return vob->GetCharacterClass(); }
    int GetDynLightDirty(zCVob* vob) override { return vob->dynLightDirty; }
    zCOLOR GetLightColorStat(zCVob* vob) override { return vob->GetLightColorStat(); }
    zCOLOR GetLightColorStatGroundPoly(zCVob* vob) override { return vob->GetLightColorStatGroundPoly(); }
    zCOLOR GetLightColorDyn(zCVob* vob) override { return vob->GetLightColorDyn(); }
    zCOLOR CalcLightSampleAtOrigin(zCVob* vob) override { return vob->CalcLightSampleAtOrigin(); }
    zCPolygon* GetGroundPoly(zCVob* vob) override { return vob->GetGroundPoly(); }
    zVEC3& GetStatLightDir(zCVob* vob) override { return vob->statLightDir; }
    int GetNumLeafs(zCVob* vob) override { return vob->leafList.GetNum(); }
    zCBspLeaf* GetLeaf(zCVob* vob, int i) override { return vob->leafList[i]; }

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

    // The leaf's lights, static first: gathered from the vobs sorted into it (a light's box is
    // the cube of its range).
    int GetNumLeafLights(zCBspLeaf* leaf) override {
        Gather(leaf);
        return cache.GetNum();
    }
    zCVobLight* GetLeafLight(zCBspLeaf* leaf, int i) override {
        if (leaf != cachedLeaf) Gather(leaf);
        return i >= 0 && i < cache.GetNum() ? cache[i] : nullptr;
    }
    zVEC3 GetLeafStaticLightPos(zCBspLeaf*) override { return zVEC3(-99, 0, 0); }

    int GetBspTreeMode(zCWorld* world) override { return world->GetBspTree().bspTreeMode; }
    zCBspLeaf* FindLeaf(zCWorld*, const zVEC3&) override { return nullptr; }

private:
    void Gather(zCBspLeaf* leaf) {
        cachedLeaf = leaf;
        cache.EmptyList();
        if (!leaf) return;
        for (int pass = 1; pass >= 0; --pass)
            for (int i = 0; i < leaf->leafVobList.GetNum(); ++i) {
                zCVob* v = leaf->leafVobList[i];
                if (!v || v->GetVobType() != zVOB_TYPE_LIGHT) continue;
                auto* light = dynamic_cast<zCVobLight*>(v);
                if (light && light->GetIsStatic() == pass) cache.InsertEnd(light);
            }
    }
    zCBspLeaf* cachedLeaf = nullptr;
    zCArray<zCVobLight*> cache;
};

zCVobRenderLightLink s_link;

} // namespace

void zCVobLight::S_InstallRenderLightLink(int on) {
    if (on) {
        zCRenderLightVobLink::S_SetActive(&s_link);
    } else if (zCRenderLightVobLink::S_GetActive() == &s_link) {
        zCRenderLightContainer::S_ReleaseVobLightRefs();
        zCRenderLightVobLink::S_SetActive(nullptr);
    }
}
