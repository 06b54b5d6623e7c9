// The static light of a level-component mesh: one light's share added to every polygon,
// through the lighter the world installs.

#include "engine/mesh/zMesh.h"

namespace {
zCMesh::zTMeshStaticLightLink s_staticLightLink;
} // namespace

void zCMesh::S_SetStaticLightLink(const zTMeshStaticLightLink& link) {
    s_staticLightLink = link;
}

void zCMesh::LightMesh(zCVobLight* light, const zMAT4& objectToWorld, zCWorld* world) {
    if (!light || !s_staticLightLink.lightPosition || !s_staticLightLink.lightPoly) return;
    CreateListsFromArrays();
    const zVEC3 lightPosition = objectToWorld.InverseLinTrafo() * s_staticLightLink.lightPosition(light);
    for (int i = 0; i < numVert; ++i)
        ShareVert(i)->shadowCache = 0;
    if (world && s_staticLightLink.prepareShadows)
        s_staticLightLink.prepareShadows(light, lightPosition, objectToWorld, polyList, numPoly, world);
    for (int i = 0; i < numPoly; ++i)
        s_staticLightLink.lightPoly(SharePoly(i), light, lightPosition, objectToWorld, world);
}
