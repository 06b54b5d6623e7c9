#pragma once
// The one descent of a box through the tree, shared by the vob entry and the box queries so
// that they always reach the same leaves in the same order.
#include "engine/world/spatial/zBspTree.h"

#include <type_traits>

// The leaves whose cells the box reaches, front before back; atLeaf gets each one and answers
// false to stop the walk. False when it was stopped.
template <class Base, class AtLeaf> bool zWalkBoxLeafs(Base* n, const zTBBox3D& box, AtLeaf&& atLeaf) {
    using Node = std::conditional_t<std::is_const_v<Base>, const zCBspNode, zCBspNode>;
    while (n) {
        if (n->IsLeaf()) return atLeaf(n);
        auto* node = static_cast<Node*>(n);
        const int a = node->planeSignbits;
        const float d = node->plane.distance;
        if (d >= box.maxs[a]) {
            n = node->back;
        } else if (d <= box.mins[a]) {
            n = node->front;
        } else {
            if (node->front && !zWalkBoxLeafs<Base>(node->front, box, atLeaf)) return false;
            n = node->back;
        }
    }
    return true;
}
