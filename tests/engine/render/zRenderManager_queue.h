#pragma once
// Queues world polygons for the render manager without a spatial tree.
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zRenderManager.h"

namespace rmtest {

// Queues the polygon as the spatial tree's polygon render does: its material joins the frame's
// material list once, the polygon its material's list.
inline void QueueWorldPoly(zCPolygon* p) {
    zCMaterial* m = p->material;
    if (m->polyListTimeStamp != zrenderMan.frameCtr) {
        m->polyListTimeStamp = zrenderMan.frameCtr;
        zrenderMan.materialList.InsertEnd(m);
    }
    m->polyList.InsertEnd(p);
    if (p->lightmap) m->lightmapSortMark = 1;
}

} // namespace rmtest
