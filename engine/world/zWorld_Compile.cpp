// World compilation: the level-component meshes go through the construction tree into the
// runtime spatial tree, indoors with portals and sectors, outdoors with sectors from portal
// materials and, on request, small static props melted into the level mesh. Also the occluder
// debug marking and the console printouts of the world.
//
// A level the builder refuses (a sector without a side of its own, inconsistent indoor portals)
// fails only this compile: the world stays uncompiled, its level components and props untouched.

#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zCBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

#include <cstdio>
#include <vector>

// Compiles a world's level geometry into its runtime BSP tree and prints world statistics.
// CompileWorld gathers level-component meshes into a temporary builder, `buildTree`, from which
// `bspTree` is then built. Indoor and outdoor levels take separate paths, joined by one `ok` flag
// that decides whether source vobs are removed or hidden, or the build is undone. Props chosen for
// merging are only recorded during the walk and leave the world after success. The print functions
// read the resulting state and cope with an uncompiled world.
int (*zCWorld::s_numParticlePresets)() = nullptr;

namespace {

// Both counters are raised in TraverseBspAddVobsToMesh and read by the closing message of
// CompileWorld.
int s_mergedVobs = 0;
int s_mergedPolys = 0;

bool MergeSwitch() {
    return zoptions && zoptions->Parm("MERGEVOBSWITHLEVEL");
}

// Compares exact classes, so derived ones do not match. TraverseBsp relies on this test for its
// cast to zCMesh, and the null check lets it pass nodes without a vob.
bool IsLevelMeshCompo(zCVob* vob) {
    return vob && vob->_GetClassDef() == &zCVobLevelCompo::classDef && vob->GetVisual() &&
           vob->GetVisual()->_GetClassDef() == &zCMesh::classDef;
}

// Merge conditions 1 to 6 (the mesh size is tested when it is made).
bool MayMerge(zCVob* vob) {
    // An exact class match: a vob of any derived class stays a separate object.
    if (!vob || vob->_GetClassDef() != &zCVob::classDef) return false;
    if (!vob->GetStaticVob()) return false;
    zCVisual* visual = vob->GetVisual();
    if (!visual || visual->_GetClassDef() != &zCProgMeshProto::classDef) return false;
    if (vob->GetVobType() != zVOB_TYPE_NORMAL) return false;
    if (vob->visualAniMode != zVISUAL_ANIMODE_NONE) return false;
    // The ground polygon has to be computed before it is read below, and that needs a runtime tree
    // to search, which is why mergeVobs builds one first.
    vob->CalcGroundPoly();
    const zCPolygon* ground = vob->GetGroundPoly();
    // A vob with no ground under it may merge; one standing on a sector polygon may not.
    return !ground || !ground->flags.sectorPoly;
}

// The merged geometry must not collide where the vob did not.
void GiveNoCollisionMaterials(zCMesh* mesh) {
    // Distinct materials are collected first and replaced afterwards. Polygons using A, B, A give
    // the sources A and B; materials already without collision are left as they are.
    std::vector<zCMaterial*> sources;
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCMaterial* m = mesh->polyList[i]->GetMaterial();
        if (!m || m->noCollDet) continue;
        bool seen = false;
        for (zCMaterial* s : sources)
            seen = seen || s == m;
        if (!seen) sources.push_back(m);
    }
    for (zCMaterial* src : sources) {
        // A polygon with material STONE ends up with VOB_STONE. The copy leaves the flag of STONE
        // unchanged for whatever else uses it, and later props with the same source find the copy
        // by name.
        const zSTRING name = "VOB_" + src->GetName();
        zCMaterial* target = zCMaterial::SearchName(name);
        bool made = false;
        if (!target) {
            target = new zCMaterial(*src);
            target->SetObjectName(name);
            made = true;
        }
        target->noCollDet = 1;
        for (int i = 0; i < mesh->numPoly; ++i)
            if (mesh->polyList[i]->GetMaterial() == src) mesh->polyList[i]->SetMaterial(target);
        // Only a material created here is released; one found by name keeps the references it had.
        if (made) target->Release();
    }
}

} // namespace

void zCWorld::TraverseBsp(zCCBspTree* builder, zCTree<zCVob>* node) {
    if (!node) return;
    zCVob* vob = node->GetData();
    if (IsLevelMeshCompo(vob))
        builder->AddMesh(static_cast<zCMesh*>(vob->GetVisual()), vob->GetTrafoObjToWorld());
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        TraverseBsp(builder, c);
}

// Returns 1 only when this node's own vob was removed, which tells the caller that its child list
// changed. With `remove` at 0 the components are just hidden and the result is 0. Unlike
// IsLevelMeshCompo, it does not ask for a mesh visual, so components without one are handled too.
// Each restart of the loop follows a removal, so the loop ends.
int zCWorld::TraverseBspRemoveLevelCompos(zCTree<zCVob>* node, int remove) {
    if (!node) return 0;
    zCTree<zCVob>* c = node->GetFirstChild();
    while (c) {
        // A removed child hands its children to this node: start over.
        if (TraverseBspRemoveLevelCompos(c, remove))
            c = node->GetFirstChild();
        else
            c = c->GetNextChild();
    }
    zCVob* vob = node->GetData();
    if (!vob || vob->_GetClassDef() != &zCVobLevelCompo::classDef) return 0;
    if (remove) {
        RemoveVob(vob);
        return 1;
    }
    vob->SetShowVisual(0);
    return 0;
}

void zCWorld::TraverseBspAddVobsToMesh(zCCBspTree* builder, zCTree<zCVob>* node, zCArray<zCVob*>& merged) {
    if (!node) return;
    zCVob* vob = node->GetData();
    if (MayMerge(vob)) {
        zCMesh* mesh = static_cast<zCProgMeshProto*>(vob->GetVisual())->GetMesh(0);
        if (mesh) {
            // GiveNoCollisionMaterials walks polyList, so a packed mesh needs its lists rebuilt
            // first.
            if (mesh->IsPacked()) mesh->CreateListsFromArrays();
            // The limit is exclusive: 169 polygons still merge, 170 do not.
            if (mesh->numPoly < 170) {
                if (!vob->GetCollDetDyn()) GiveNoCollisionMaterials(mesh);
                builder->AddMesh(mesh, vob->GetTrafoObjToWorld());
                ++s_mergedVobs;
                // Has to be read before DeleteAll empties the mesh.
                s_mergedPolys += mesh->numPoly;
                // The vob stays in the tree for now: the walk is still using its node, and a
                // refused compile must leave it in place.
                merged.InsertEnd(vob);
            }
            mesh->DeleteAll();
            mesh->Release();
        }
    }
    // Children are visited whether or not their parent was merged, since each vob is judged on its
    // own.
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        TraverseBspAddVobsToMesh(builder, c, merged);
}

// Returns 1 when the world is compiled, including when it already was, and 0 when the build is
// refused. `quick` skips the portal work, and `leakPolyList` may be null and is filled only for
// indoor levels. Props are merged only in outdoor mode.
int zCWorld::CompileWorld(const zTBspTreeMode& mode, float optimize, int removeLevelCompos, int quick,
                          zCArray<zCPolygon*>* leakPolyList) {
    if (compiled) {
        zERR_WARNING("D: zWorld(zCWorld::CompileWorld): World already compiled !");
        return 1;
    }
    // Archive checks this note and skips ShareFeatures on the level mesh when it is set; Unarchive
    // clears it.
    NoteCompiledThisRun();
    // the cutscenes' stage objects may melt into the level
    ResetCutscenePlayer();
    // The control word is restored near the end on both the success and the failure path. An early
    // return added in between would leave the changed precision in force.
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();
    zERR_MESSAGE(2, zERR_BEGIN, "D: WORLD: *** STARTING BSP-TREE COMPILING ***");

    buildTree = new zCCBspTree;
    buildTree->SetBspTreeMode(mode);
    TraverseBsp(buildTree, &globalVobTree);

    // Only ever goes from 1 to 0, so one refused step holds back the later steps that test it.
    int ok = 1;
    zCArray<zCVob*> merged;
    // The props go into the mesh of the tree being built; ground polygons are found through a
    // first runtime tree over it.
    auto mergeVobs = [&]() {
        bspTree.Build(*buildTree);
        // Raised only for the duration of the walk.
        zCPolygon::s_bAddVobsToMesh = 1;
        TraverseBspAddVobsToMesh(buildTree, &globalVobTree, merged);
        zCPolygon::s_bAddVobsToMesh = 0;
        // This tree served only the ground search. The vobs are entered again afterwards because
        // the leafs they were in are gone.
        bspTree.DisposeTree();
        for (zCTree<zCVob>* c = globalVobTree.GetFirstChild(); c; c = c->GetNextChild())
            UpdateVobTreeBspDependencies(c);
        if (!buildTree->CreateBspSectors()) ok = 0;
    };

    zCMesh* bmesh = buildTree->GetMesh();
    if (buildTree->GetBspTreeMode() == zBSP_MODE_INDOOR) {
        zerr.Message("D: WORLD: BspMode: INDOOR");
        // The build portals are owned here and deleted below whatever the outcome; in quick mode
        // the list stays empty.
        zCArray<zCBuildPortal*> portals;
        if (!quick) {
            bmesh->ArraysToLists();
            zCMesh::ConvertTrisToNPolys(bmesh->polyList, bmesh->numPoly, bmesh, 0);
            bspTree.PreprocessIndoorPortals(bmesh, portals);
        }
        buildTree->BuildTree(optimize);
        bspTree.Build(*buildTree);
        // The only step that can refuse an indoor level, so a quick indoor compile always
        // succeeds.
        if (!quick && !bspTree.PostprocessIndoorPortals(portals)) ok = 0;
        if (ok && leakPolyList) bspTree.FindLeaks(*leakPolyList);
        for (zCBuildPortal* p : portals)
            delete p;
    } else {
        zerr.Message("D: WORLD: BspMode: OUTDOOR");
        bool portals = false;
        if (!quick)
            for (zCObject* o : zCMaterial::classDef.objectList)
                if (static_cast<zCMaterial*>(o)->IsPortalMaterial()) {
                    // One portal material is enough to choose the two-pass build.
                    portals = true;
                    break;
                }
        s_mergedVobs = s_mergedPolys = 0;
        if (portals) {
            zerr.Message("D: WORLD: Building Sector-BSP...");
            // The first tree exists to form the sectors. It is deleted again, and the real tree is
            // built from the mesh below.
            buildTree->BuildTree(optimize);
            if (!buildTree->CreateBspSectors()) ok = 0;
            if (ok && MergeSwitch()) mergeVobs();
            buildTree->DeleteTree();
            if (ok && !quick) {
                bmesh->ArraysToLists();
                zCMesh::ConvertTrisToNPolys(bmesh->polyList, bmesh->numPoly, bmesh, 1);
            }
        } else if (MergeSwitch()) {
            mergeVobs();
        }
        if (ok) {
            zerr.Message("D: WORLD: Building real BSP...");
            buildTree->MarkGhostOccluder();
            buildTree->BuildTree(optimize);
            bspTree.Build(*buildTree);
        }
    }

    if (ok) {
        // Source vobs are touched only now that the runtime tree stands, so a refused compile
        // keeps them.
        TraverseBspRemoveLevelCompos(&globalVobTree, removeLevelCompos);
        for (zCVob* v : merged)
            RemoveVob(v);
    } else {
        // Nothing of the refused build stays: the vobs go back into the empty tree.
        for (int i = 0; i < bmesh->numPoly; ++i)
            if (zCMaterial* m = bmesh->polyList[i]->GetMaterial())
                m->bspSectorFront = m->bspSectorBack = nullptr;
        // The materials' sector pointers were cleared just above, so none of them still points at
        // a sector deleted here.
        for (zCBspSector* s : buildTree->sectorList)
            delete s;
        // Emptied before the builder is deleted, so that it holds no pointers to deleted sectors.
        buildTree->sectorList.EmptyList();
        bspTree.DisposeTree();
        for (zCTree<zCVob>* c = globalVobTree.GetFirstChild(); c; c = c->GetNextChild())
            UpdateVobTreeBspDependencies(c);
        zERR_FAULT("D: zWorld(zCWorld::CompileWorld): The level could not be compiled.");
    }
    delete buildTree;
    buildTree = nullptr;
    if (ok) {
        compiled = 1;
        compiledQuick = quick;
    }
    zfpuControler.RestoreSavedControlWord();
    // A refused compile reports 0 and 0, because props counted during the merge stayed in the
    // world.
    zERR_MESSAGE(2, 0,
                 "C: WORLD: vobs removed: " + zSTRING(ok ? s_mergedVobs : 0) +
                     " , polys added: " + zSTRING(ok ? s_mergedPolys : 0));
    zERR_MESSAGE(2, zERR_END, "D: WORLD: *** FINISHED BSP-TREE COMPILING ***");
    return ok;
}

void zCWorld::DebugMarkOccluderPolys() {
    if (!compiled || !bspTree.GetMesh()) return;
    zCMaterial* mat = zCMaterial::SearchName("OCCLUDER_POLY_MAT");
    if (!mat) {
        mat = new zCMaterial(zSTRING("Occluder_Poly_Mat"));
        mat->color.red = 255;
        mat->color.green = 50;
        mat->color.blue = 50;
    }
    zCMesh* mesh = bspTree.GetMesh();
    mesh->CreateListsFromArrays();
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->polyList[i];
        // Occluder polygons that are also portals keep their material.
        if (p->flags.occluder && p->flags.portalType == 0) p->SetMaterial(mat);
    }
}

namespace {
// A node without a vob, such as an empty root, adds nothing itself. Such a root with two children,
// one of which has a child, gives 3.
int CountVobs(zCTree<zCVob>* node) {
    int n = node->GetData() ? 1 : 0;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        n += CountVobs(c);
    return n;
}
} // namespace

void zCWorld::PrintStatus() {
    zerr.Message("D: *** World-Status ************************************");
    zerr.Message(zSTRING("D: Engine, Date: , ") + __DATE__);
    zerr.Message("D: Objects in Main-Mem, shared between worlds:");
    zerr.Message("D: - Num Meshes      : " + zSTRING(zCMesh::s_numMeshes));
    zerr.Message("D: - Num Materials   : " + zSTRING(zCMaterial::classDef.objectList.GetNum()));
    zerr.Message("D: - Num Textures    : " + zSTRING(zCTexture::classDef.objectList.GetNum()));
    zerr.Message("D: - Num LightPresets: " + zSTRING(zCVobLight::lightPresetList.GetNum()));
    // The callback is optional; while none is set the count prints as 0.
    zerr.Message("D: - Num ParticleFX  : " + zSTRING(s_numParticlePresets ? s_numParticlePresets() : 0));
    zerr.Message("D: World:");
    zerr.Message("D: - Num Vobs        : " + zSTRING(CountVobs(&globalVobTree)));
    zerr.Message("D: - Num activeVobs  : " + zSTRING(activeVobList.GetNum()));
    // Prints the effective distance, the product of both values: 10000 scaled by 0.5 shows 5000.
    zerr.Message("D: - vobFarClipZ     : " +
                 zSTRING(static_cast<double>(vobFarClipZ * vobFarClipZScalability), 20));
    zerr.Message("D: - perFrameCallback: " + zSTRING(perFrameCallbacks.GetNum()));
    if (compiled) {
        zerr.Message("D: BSP: ");
        zerr.Message(bspTree.bspTreeMode == zBSP_MODE_INDOOR ? "D: - Mode            : indoor"
                                                             : "D: - Mode            : outdoor");
        zerr.Message("D: - Num meshPolys   : " + zSTRING(bspTree.GetMesh() ? bspTree.GetMesh()->numPoly : 0));
        zerr.Message("D: - Num treePolys   : " + zSTRING(bspTree.numPolys));
        zerr.Message("D: - Num Leafs       : " + zSTRING(bspTree.numLeafs));
        zerr.Message("D: - Num Nodes       : " + zSTRING(bspTree.numNodes));
    } else {
        zerr.Message("D: uncompiled world");
    }
    zerr.Message("D: *****************************************************");
}

// A null `node` asks for the whole world: the zone list, then the tree from its root. Recursive
// calls pass real nodes, so the headings appear once. `indent` must not be negative, as it is cast
// to an unsigned length; 3 gives six spaces.
void zCWorld::PrintGlobalVobTree(zCTree<zCVob>* node, int indent) {
    if (!node) {
        zerr.Message("D: ****** ZoneList ********");
        for (zCZone* z : zCWorldZones::GetZoneList(this))
            zerr.Message("D: " + z->GetVobInfo());
        zerr.Message("D: ****** VobTree ********");
        node = &globalVobTree;
    }
    if (zCVob* vob = node->GetData())
        zerr.Message("D: " + zSTRING(std::string(static_cast<std::size_t>(2 * indent), ' ')) + "- " +
                     vob->GetVobInfo());
    // A node without a vob prints no line, yet its children are still indented one level deeper.
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        PrintGlobalVobTree(c, indent + 1);
}

void zCWorld::PrintActiveVobs() {
    zerr.Message("D: *** World: ActiveVobList ************************************");
    for (int i = 0; i < activeVobList.GetNum(); ++i)
        zerr.Message("D: " + zSTRING(i) + ": " + activeVobList[i]->GetVobInfo());
}
