// What a swinging limb of a character hits: the vobs around one model node, tested with the
// node's world box and, where both sides have them, oriented box trees; other models are asked
// which of their nodes the limb touches; the level and small static objects by their polygons.

#include "engine/model/zModelInstance.h"

#include "engine/math/zBVolume.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <typeinfo>

namespace {
// Finds what one node of a vob's model touches and appends a newly allocated record per hit to the
// caller's list. One entry point tests the vobs around the node, one tests small static objects
// and the level, and one tests polygons the caller supplies; the last two share the same polygon
// test, which stops at its first hit. All three work only for a vob whose visual is exactly a
// zCModel, and do nothing otherwise. Oriented box trees are compared in the node's own space,
// plain boxes and contact positions in world space.
zCModel* ExactModel(zCVisual* v) {
    return v && typeid(*v) == typeid(zCModel) ? static_cast<zCModel*>(v) : nullptr;
}
// Gives the middle of the overlap as an approximate contact point. A box from 0 to 100 clipped to
// 80..200 leaves 80..100, so the centre is 90. The box is passed by value, so the caller's stays
// whole.
zVEC3 ClippedCenter(zTBBox3D box, const zTBBox3D& clip) {
    box.ClipToBBox3D(clip);
    return box.GetCenter();
}

// A box without extent stands for a node without visual: grown so that near hits count.
zTBBox3D GrownNodeBox(zTBBox3D box) {
    // All three axes must be without extent; a box that is merely flat stays as it is. A point at
    // 100 becomes 80..120 on that axis.
    if (box.mins.x == box.maxs.x && box.mins.y == box.maxs.y && box.mins.z == box.maxs.z) {
        box.mins -= zVEC3(20, 20, 20);
        box.maxs += zVEC3(20, 20, 20);
    }
    return box;
}

// The polygons (in the space polysToWorld leads out of) against the node: the first hit gives
// the record. True when one was added.
bool LimbHitsPolys(zCVob* vob, zCModel* model, zCModelNodeInst* node, int calcApproxPos, zCPolygon** polys,
                   int numPolys, const zMAT4& polysToWorld, zCList<zTModelLimbColl>& result) {
    if (!polys || numPolys <= 0) return false;
    const zMAT4 nodeToWorld = vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(node);
    // The node's box tree lies in node space, so the polygons are brought there through world
    // space.
    const zMAT4 polysToNode = nodeToWorld.Inverse() * polysToWorld;
    const zTBBox3D nodeBox = GrownNodeBox(model->GetBBox3DNodeWorld(node));
    // the node box in the polygons' space (the box around it)
    const zTBBox3D boxInPolys = nodeBox.Transform(polysToWorld.Inverse());
    zCOBBox3D* tree = node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
    // The polygon the vob stands on is left out, or a foot would keep hitting the floor.
    zCPolygon* ground = vob->GetGroundPoly();
    for (int i = 0; i < numPolys; ++i) {
        zCPolygon* poly = polys[i];
        // Portal polygons are skipped too, as are materials that switch collision off below.
        if (!poly || poly->flags.portalType != 0 || poly == ground) continue;
        zCMaterial* mat = poly->GetMaterial();
        if (mat && mat->noCollDet) continue;
        // With a tree the test is made in node space; without one, the node's box is tested in the
        // polygons' space.
        const bool hit = tree ? tree->CheckOBBPolyIntersection(poly, polysToNode) != 0
                              : poly->CheckBBoxPolyIntersection(boxInPolys) != 0;
        if (!hit) continue;
        auto* rec = new zTModelLimbColl;
        rec->collMaterial = mat;
        // The polygon's box is moved to world space first, because nodeBox is a world box.
        if (calcApproxPos)
            rec->contactPos = ClippedCenter(poly->GetBBox3D().Transform(polysToWorld), nodeBox);
        result.Insert(rec);
        // One record is enough per call, so the order of the polygons decides which material is
        // reported.
        return true;
    }
    return false;
}
} // namespace

void zCModel::CheckModelLimbCollision(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                      zCList<zTModelLimbColl>& result) {
    zCModel* model = vob ? ExactModel(vob->GetVisual()) : nullptr;
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!node || !model || !world) return;
    // Used as it is, without growing: a node without visual searches with a single point here,
    // unlike in CheckModelLimbCollisionLevel.
    const zTBBox3D nodeBox = model->GetBBox3DNodeWorld(node);
    zCArray<zCVob*> found;
    world->GetBspTree().CollectVobsInBBox3D(found, nodeBox);
    // Does not depend on the other vob, so it is computed once before the loop.
    const zMAT4 worldToVob = vob->GetTrafoObjToWorld().InverseLinTrafo();
    zCOBBox3D* nodeTree = node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
    for (zCVob* other : found) {
        zCVisual* visual = other == vob ? nullptr : other->GetVisual();
        // Vobs that are hidden or do not take part in dynamic collision cannot be hit.
        if (!visual || !other->GetShowVisual() || !other->GetCollDetDyn()) continue;
        if (zCModel* otherModel = ExactModel(visual)) {
            auto* rec = new zTModelLimbColl;
            // The other model fills collNodes with those of its nodes that the limb touches. The
            // matrix leads from the other vob's space into this vob's.
            otherModel->CheckNodeCollision(model, node, worldToVob * other->GetTrafoObjToWorld(),
                                           rec->collNodes);
            // The record was made before the outcome was known, so it is thrown away when no node
            // was touched.
            if (rec->collNodes.GetNumInList() == 0) {
                delete rec;
                continue;
            }
            if (calcApproxPos) {
                zVEC3 sum;
                int n = 0;
                // Starts at next because the list's head holds no node. The contact is the mean
                // over the touched nodes: centres at 90 and 110 give 100.
                for (zCList<zCModelNodeInst>* l = rec->collNodes.next; l; l = l->next, ++n)
                    sum = sum + ClippedCenter(nodeBox, otherModel->GetBBox3DNodeWorld(l->data));
                rec->contactPos = n > 0 ? sum * (1.0f / float(n)) : sum;
            }
            rec->collVob = other;
            result.Insert(rec);
            continue;
        }
        bool hit = false;
        // If the other visual has a tree but the node has none, there is no hit; the plain boxes
        // are compared only when the other side has no tree.
        if (zCOBBox3D* otherTree = visual->GetOBBox3D()) {
            if (nodeTree) {
                const zMAT4 nodeToWorld = vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(node);
                hit = nodeTree->TestIntersectionTree(*otherTree, nodeToWorld.InverseLinTrafo() *
                                                                     other->GetTrafoObjToWorld()) != 0;
            }
        } else {
            hit = other->GetBBox3DWorld().IsIntersecting(nodeBox) != 0;
        }
        if (!hit) continue;
        auto* rec = new zTModelLimbColl;
        rec->collVob = other;
        if (calcApproxPos) rec->contactPos = ClippedCenter(other->GetBBox3DWorld(), nodeBox);
        result.Insert(rec);
    }
}

void zCModel::CheckModelLimbCollisionLevel(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                           zCList<zTModelLimbColl>& result) {
    zCModel* model = vob ? ExactModel(vob->GetVisual()) : nullptr;
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!node || !model || !world) return;
    // Grown, so that a node without visual can still reach nearby surfaces.
    const zTBBox3D nodeBox = GrownNodeBox(model->GetBBox3DNodeWorld(node));
    const zMAT4 nodeToWorld = vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(node);
    zCOBBox3D* nodeTree = node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
    zCArray<zCVob*> found;
    world->GetBspTree().CollectVobsInBBox3D(found, nodeBox);
    for (zCVob* other : found) {
        zCVisual* visual = other == vob ? nullptr : other->GetVisual();
        if (!visual || !other->GetShowVisual() || !other->GetCollDetDyn()) continue;
        const zTBBox3D& box = other->GetBBox3DWorld();
        const zVEC3 ext = box.maxs - box.mins;
        // Half the longest edge decides what is small: a box of 400 by 100 by 50 gives 200 and is
        // below the limit of 300.
        const float halfLargest = 0.5f * std::max(ext.x, std::max(ext.y, ext.z));
        const bool smallProgMesh = halfLargest < 300 && typeid(*visual) == typeid(zCProgMeshProto);
        bool takesPart;
        if (smallProgMesh) {
            zCOBBox3D* otherTree = visual->GetOBBox3D();
            // A small object needs a tree on both sides and counts as missed without them; larger
            // ones are compared by world box.
            takesPart = nodeTree && otherTree &&
                        nodeTree->TestIntersectionTree(*otherTree, nodeToWorld.InverseLinTrafo() *
                                                                       other->GetTrafoObjToWorld()) != 0;
        } else {
            takesPart = box.IsIntersecting(nodeBox) != 0;
        }
        // Vobs give records only when a contact position is wanted. Otherwise just the level's
        // polygons are tested further down.
        if (!takesPart || !calcApproxPos) continue;
        if (typeid(*visual) == typeid(zCProgMeshProto)) {
            auto* pm = static_cast<zCProgMeshProto*>(visual);
            for (int i = 0; i < pm->numSubMeshes; ++i) {
                zCMaterial* mat = pm->subMeshList[i].material;
                // The first submesh that allows collision, or has no material, supplies the
                // record, so each such vob adds at most one.
                if (mat && mat->noCollDet) continue;
                auto* rec = new zTModelLimbColl;
                rec->collMaterial = mat;
                rec->contactPos = ClippedCenter(box, nodeBox);
                result.Insert(rec);
                break;
            }
        } else if (typeid(*visual) == typeid(zCMesh)) {
            // the mesh's polygons lie in its vob's space
            auto* mesh = static_cast<zCMesh*>(visual);
            // Must run before polyList is read, as it builds the polygon list from the mesh's
            // arrays.
            mesh->ArraysToLists();
            LimbHitsPolys(vob, model, node, calcApproxPos, mesh->polyList, mesh->numPoly,
                          other->GetTrafoObjToWorld(), result);
            // Any record in the list by now, including one from an earlier vob, ends the search
            // before the level's polygons are tested.
            if (result.GetNumInList() > 0) return;
        }
    }
    zCPolygon** polys = nullptr;
    int numPolys = 0;
    // The level's polygons are already in world space, hence the identity matrix.
    if (world->GetBspTree().CollectPolysInBBox3D(nodeBox, polys, numPolys))
        LimbHitsPolys(vob, model, node, calcApproxPos, polys, numPolys, zMAT4::s_identity, result);
}

void zCModel::CheckModelLimbCollisionPolys(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                           zCPolygon** polys, const int& numPolys,
                                           zCList<zTModelLimbColl>& result) {
    zCModel* model = vob ? ExactModel(vob->GetVisual()) : nullptr;
    if (!node || !model) return;
    // The caller's polygons are taken to be in world space, and at most one record is added.
    LimbHitsPolys(vob, model, node, calcApproxPos, polys, numPolys, zMAT4::s_identity, result);
}
