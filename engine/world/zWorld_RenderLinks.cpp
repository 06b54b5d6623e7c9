// What the meshes, the progressive meshes and the render manager read of the world and its
// sky: the world answers through their links, installed with the vob system.

#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

namespace {

// Answers the renderer from the world's static settings, read anew on each call, so a changed
// setting needs no new installation.
class tWorldRenderLink : public zCRenderWorldLink {
public:
    int GetEnvMappingEnabled() override { return zCWorld::s_bEnvMappingEnabled; }
    int GetFadeOutFarVerts() override { return zCWorld::s_bFadeOutFarVerts; }
    zCOLOR GetSkyBackgroundColor() override {
        // The sky set by the latest Render call; before any is set the background is opaque black.
        zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
        return sky ? sky->GetBackgroundColor() : zCOLOR(0, 0, 0, 255);
    }
};
tWorldRenderLink s_renderLink;

// Asks the given world's own sky, not the active one. Without a world or sky the intensity becomes
// an opaque grey, 128 giving (128, 128, 128, 255); the cast keeps just the low byte.
zCOLOR DaylightColor(zCWorld* world, int intensity) {
    if (zCSkyControler* sky = world ? world->GetActiveSkyControler() : nullptr)
        return sky->GetDaylightColorFromIntensity(intensity);
    const auto i = static_cast<std::uint8_t>(intensity);
    return zCOLOR(i, i, i, 255);
}

} // namespace

void zCWorld::S_InstallRenderLinks(int on) {
    if (!on) {
        // Cleared only if it is still ours, so a link installed by someone else survives.
        if (&zCRenderWorldLink::S_Get() == &s_renderLink) zCRenderWorldLink::S_SetActive(nullptr);
        zCMesh::S_SetWorldLink(zCMesh::zTMeshWorldLink());
        zCProgMeshProto::S_SetWorldLink(zTProgMeshWorldLink());
        return;
    }
    zCRenderWorldLink::S_SetActive(&s_renderLink);

    zCMesh::zTMeshWorldLink mesh;
    mesh.daylightColor = &DaylightColor;
    mesh.vobOnIndoorGround = [](zCVob* vob) {
        // Without a vob or a ground polygon the answer is 0, meaning not indoors.
        zCPolygon* ground = vob ? vob->GetGroundPoly() : nullptr;
        return ground && ground->flags.sectorPoly ? 1 : 0;
    };
    mesh.vobFullAlpha = [](zCVob* vob) { return vob && vob->IsInWater() ? 1 : 0; };
    zCMesh::S_SetWorldLink(mesh);

    zTProgMeshWorldLink progMesh;
    // the active sky's wind; indoor skies have none
    progMesh.getGlobalWindVec = [](zVEC3& wind, int aniMode) {
        zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
        // Without a sky this returns 0 and leaves wind unwritten.
        return sky ? sky->GetGlobalWindVec(wind, static_cast<zTAnimationMode>(aniMode)) : 0;
    };
    progMesh.getVobFarClipZ = [](zCWorld* world) {
        // The same product Render hands to the tree, so both clip at one distance; 5000 stands in
        // when there is no world.
        return world ? world->vobFarClipZ * world->vobFarClipZScalability : 5000.0f;
    };
    zCProgMeshProto::S_SetWorldLink(progMesh);
}
