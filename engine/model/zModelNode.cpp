// Skeleton nodes.
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"

// Skeleton nodes, in which SetNodeVisualS alone changes the counted reference to the visual;
// copying and destruction go through it too.
zCModelNode::zCModelNode() {
    trafo = Alg_Identity3D();
    trafoObjToWorld = Alg_Identity3D();
}

zCModelNode::zCModelNode(const zCModelNode& other)
    : nodeName(other.nodeName), trafo(other.trafo), nodeRotAxis(other.nodeRotAxis),
      nodeRotAngle(other.nodeRotAngle), translation(other.translation),
      trafoObjToWorld(other.trafoObjToWorld) {
    SetNodeVisualS(other.visual);
}

zCModelNode::~zCModelNode() {
    SetNodeVisualS(nullptr);
}

void zCModelNode::SetNodeVisualS(zCVisual* v) {
    // Without this test, setting the same visual again could free it before the AddRef.
    if (v == visual) return;
    if (visual) visual->Release();
    visual = v;
    if (visual) visual->AddRef();
}

bool zMdl_IsSlotNodeName(const zSTRING& name) {
    return name.Length() > 2 && name.ToStdString().rfind("ZS_", 0) == 0;
}
