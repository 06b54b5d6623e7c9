#pragma once
// The skeleton the model-file fuzz targets and their seeds share: N1 at the top, N2, N3 and
// ZS_HEAD below it, so animations and mesh libraries of the seeds bind to real nodes.

#include "engine/model/zModel.h"

namespace fuzzsupport {

// A new prototype of that name (count 1) holding the skeleton.
inline zCModelPrototype* Skeleton(const char* name) {
    auto* p = new zCModelPrototype;
    p->SetModelProtoName(name);
    const char* names[] = {"N1", "N2", "N3", "ZS_HEAD"};
    for (int i = 0; i < 4; ++i) {
        auto* n = new zCModelNode;
        n->nodeName = names[i];
        n->trafo.SetTranslation(zVEC3(float(i), 10.0f, 0));
        p->AddNode(n, i == 0 ? nullptr : p->SearchNode("N1"));
    }
    p->bbox3D.mins = zVEC3(-1, -2, -3), p->bbox3D.maxs = zVEC3(4, 5, 6);
    p->bbox3DCollDet = p->bbox3D;
    p->CalcNodeListChecksum();
    return p;
}

} // namespace fuzzsupport
