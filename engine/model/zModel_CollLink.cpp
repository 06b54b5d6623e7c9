// The character collision object's view of a model visual: its sizes, collision box, root
// position, flight and the collision volume scale of what it plays.

#include "engine/model/zModelInstance.h"

#include "engine/world/spatial/zCollisionObjectChar.h"

#include <algorithm>
#include <typeinfo>

namespace {
// Hands the character collision object a set of functions through which it can query a visual
// without knowing the model class. Each one goes through ModelOf, which accepts exactly zCModel
// and no derived class. Any other visual, or none, gets a neutral answer: its general box, a zero
// position, not flying and scale 1.
zCModel* ModelOf(zCVisual* v) {
    return v && typeid(*v) == typeid(zCModel) ? static_cast<zCModel*>(v) : nullptr;
}
} // namespace

void zCModel::S_InstallCollisionLink() {
    zCCollObjectCharacter::zTModelLink link;
    link.getBBox3DFixed = [](zCVisual* v) {
        zCModel* m = ModelOf(v);
        if (m && !m->modelProtoList.IsEmpty()) return m->modelProtoList[0]->bbox3D;
        return v ? v->GetBBox3D() : zTBBox3D{};
    };
    link.getBBox3DCollision = [](zCVisual* v) {
        zCModel* m = ModelOf(v);
        if (m && !m->modelProtoList.IsEmpty()) return m->modelProtoList[0]->bbox3DCollDet;
        return v ? v->GetBBox3D() : zTBBox3D{};
    };
    link.getRootPosLocal = [](zCVisual* v) {
        zCModel* m = ModelOf(v);
        return m ? m->rootPosLocal : zVEC3();
    };
    link.isFlying = [](zCVisual* v) {
        zCModel* m = ModelOf(v);
        return m && m->isFlying ? 1 : 0;
    };
    link.getCollisionVolumeScale = [](zCVisual* v) {
        zCModel* m = ModelOf(v);
        float scale = 1.0f;
        // The smallest scale among the playing animations wins and 1 is the upper limit: 0.8 and
        // 1.2 give 0.8.
        if (m)
            for (int i = 0; i < m->numActiveAnis; ++i)
                scale = std::min(scale, m->aniChannels[i]->protoAni->collisionVolumeScale);
        return scale;
    };
    zCCollObjectCharacter::S_SetModelLink(link);
}
