#pragma once
// Test support for models: a scratch installation (sources in "\ANIMS\", compiled files in
// "\ANIMS\_COMPILED\"), the log captured, prototypes built by hand, and a stand-in model
// instance for mesh libraries.

#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/model/zModel.h"

#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mdltest {

struct ModelTest : MeshTest {
    tFakeRenderer textures;
    zCMaterial* mat = nullptr;
    // Filled by Proto and emptied by TearDown, which passes over null entries.
    std::vector<zCModelPrototype*> protos;

    void SetUp() override {
        MeshTest::SetUp();
        std::filesystem::create_directories(root + "/ANIMS/_COMPILED");
        options.SetDirString(DIR_ANIMS, "\\ANIMS\\");
        options.SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
        zCModelPrototype::s_autoConvertAnis = 1;
        mat = new zCMaterial("MDL_MAT");
    }
    void TearDown() override {
        // Releases until the count reaches zero, so references a test left behind go too: with
        // three left, Release gives 2, 1 and 0 and the loop ends. A model instance must therefore
        // be released before this runs, as InstanceTest does, or it would keep a pointer to a
        // destroyed prototype.
        for (zCModelPrototype* p : protos)
            while (p && p->Release() > 0) {
            }
        protos.clear();
        mat->Release();
        zCModelPrototype::S_SetScriptLoader(nullptr);
        // This also catches prototypes that did not come from Proto, such as loaded ones a test
        // forgot to release.
        EXPECT_EQ(zCModelPrototype::NumInList(), 0) << "every prototype of the test is released";
        MeshTest::TearDown();
    }
    // A prototype released at the end of the test.
    zCModelPrototype* Proto(const char* name) {
        auto* p = new zCModelPrototype;
        p->SetModelProtoName(name);
        protos.push_back(p);
        return p;
    }
    // Appends a node with a translation under parent (by name; "" for a top node).
    zCModelNode* Node(zCModelPrototype* p, const char* name, const char* parent, zVEC3 t = zVEC3(0, 0, 0)) {
        auto* n = new zCModelNode;
        n->nodeName = name;
        n->trafo.SetTranslation(t);
        // The parent is looked up by name at this moment, so it must have been added before its
        // children.
        p->AddNode(n, *parent ? p->SearchNode(parent) : nullptr);
        return n;
    }
    // The three-node skeleton N1 (top), N2 and N3 (children of N1).
    zCModelPrototype* Skeleton(const char* name) {
        zCModelPrototype* p = Proto(name);
        Node(p, "N1", "", zVEC3(0, 10, 0));
        Node(p, "N2", "N1", zVEC3(1, 0, 0));
        Node(p, "N3", "N1", zVEC3(0, 0, 2));
        // The components of the two boxes and the root translation all differ, so a swapped or
        // lost one changes the text of DescribeProto.
        p->bbox3D.mins = zVEC3(-1, -2, -3), p->bbox3D.maxs = zVEC3(4, 5, 6);
        p->bbox3DCollDet.mins = zVEC3(-7, -8, -9), p->bbox3DCollDet.maxs = zVEC3(1, 2, 3);
        p->rootNodeTrans = zVEC3(0.5f, 0.25f, 0.125f);
        p->hierarchySourceASC = "HUM_BODY.ASC";
        // The checksum comes after the last node; a test that adds nodes later has to calculate it
        // again.
        p->CalcNodeListChecksum();
        return p;
    }
    // An animation with one reference (the caller's) and no samples.
    static zCModelAni* Ani(const char* name, zTMdl_AniType type = zMDL_ANI_TYPE_NORMAL) {
        auto* a = new zCModelAni;
        a->aniName = name;
        a->aniType = type;
        return a;
    }
    // frames x nodes samples, node n at frame f translated by (f, n, 0) rotated about y by f/10.
    static void FillSamples(zCModelAni* a, int frames, zCModelPrototype* p) {
        const int nodes = p->nodeList.GetNum();
        // AddTrafoMatrix below is given row pointers without counts, so both counts are set before
        // it. They are 16 bits wide, which limits frames to 32767.
        a->numFrames = std::int16_t(frames), a->numNodes = std::int16_t(nodes);
        std::vector<std::vector<zMAT4>> m(static_cast<std::size_t>(nodes),
                                          std::vector<zMAT4>(static_cast<std::size_t>(frames)));
        std::vector<zMAT4*> rows;
        for (int n = 0; n < nodes; ++n) {
            for (int f = 0; f < frames; ++f) {
                // A quaternion holds half the angle, hence 0.05 for a turn of 0.1 per frame: frame
                // 10 has a half angle of 0.5 and turns by 1 radian. InstanceTest::SampleQuat
                // repeats this formula, so the two must change together.
                zCQuat q(0, std::sin(0.05f * f), 0, std::cos(0.05f * f));
                zMAT4 t = Alg_Identity3D();
                q.QuatToMatrix4(t);
                t.SetTranslation(zVEC3(float(f), float(n), 0));
                m[std::size_t(n)][std::size_t(f)] = t;
            }
            // The row points into m, whose vectors have their full size from the start, so the
            // address stays good until the function returns.
            rows.push_back(m[std::size_t(n)].data());
        }
        a->fpsRate = 25;
        a->AddTrafoMatrix(rows.data());
        std::vector<zCTree<zCModelNode>*> trees;
        for (int n = 0; n < nodes; ++n) {
            // Tree nodes and indices are entered in step, so entry n of both lists means the same
            // node. The index list is appended to, so an animation should be filled only once.
            trees.push_back(p->FindMeshTreeNode(p->nodeList[n]->nodeName));
            a->nodeIndexList.InsertEnd(n);
        }
        a->AddNodeList(trees.data());
        a->rootNodeIndex = 0;
    }
    // A cube progressive mesh of half size 1 (one reference for the caller).
    zCProgMeshProto* Cube() {
        auto* pm = new zCProgMeshProto;
        // The positions serve as the second list too, where Skin passes its up vectors. The
        // material comes from SetUp, so this works only inside a running test.
        pmtest::Fill(*pm, pmtest::CubePositions(), pmtest::CubePositions(), pmtest::CubeSubMeshes({mat}));
        pm->bbox3D.mins = zVEC3(-1, -1, -1), pm->bbox3D.maxs = zVEC3(1, 1, 1);
        return pm;
    }
    // A soft skin on nodes 0 and 1 (one reference for the caller).
    zCMeshSoftSkin* Skin() {
        auto* skin = new zCMeshSoftSkin;
        pmtest::SubSpec s;
        s.material = mat;
        s.wedges = {pmtest::Wedge(0), pmtest::Wedge(1), pmtest::Wedge(2), pmtest::Wedge(3)};
        // Two triangles sharing the edge 1-2 make a square of side 10.
        s.tris = {{0, 1, 2}, {2, 1, 3}};
        const zVEC3 up(0, 1, 0);
        pmtest::Fill(*skin, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {up, up, up, up}, {s});
        // Room for four vertices is reserved before the loop; each vertex then enters its number
        // of weights, here one, followed by the weight itself.
        skin->AllocVertWeightStream(4, 4);
        for (int v = 0; v < 4; ++v) {
            zCMeshSoftSkin::zTWeightEntry e{};
            e.weight = 1;
            // This position is independent of the mesh position: vertex 3 lies at (10, 10, 0) in
            // the mesh but has (3, 0, 0) here.
            e.SetPos(zVEC3(float(v), 0, 0));
            // Vertices 0 and 1 hang fully on node 0, vertices 2 and 3 fully on node 1.
            e.nodeIndex = std::uint8_t(v < 2 ? 0 : 1);
            skin->AddNumWeightEntry(1);
            skin->AddWeightEntry(e);
        }
        // The node lists are built from the finished weights, so both calls stay behind the loop.
        skin->BuildNodeIndexList();
        skin->BuildNodeOBBList();
        return skin;
    }
    std::string Compiled(const std::string& name) const { return Read("ANIMS/_COMPILED/" + name); }
    void WriteCompiled(const std::string& name, const std::string& bytes) const {
        Write("ANIMS/_COMPILED/" + name, bytes);
    }
};

// Everything a prototype holds, as text, with floats to their last bit: two prototypes built
// alike (from the text, from the compiled files, on a later run) describe the same.
inline std::string DescribeProto(zCModelPrototype* p) {
    std::string s;
    char buf[96];
    auto f = [&](float v) {
        // Nine significant digits are enough to tell any two different floats apart.
        std::snprintf(buf, sizeof buf, "%.9g ", double(v));
        s += buf;
    };
    auto v3 = [&](const zVEC3& v) { f(v.x), f(v.y), f(v.z); };
    auto box = [&](const zTBBox3D& b) { v3(b.mins), v3(b.maxs); };
    auto str = [&](const zSTRING& z) { s += "'" + z.ToStdString() + "' "; };
    s += "model ", str(p->modelProtoName), str(p->hierarchySourceASC);
    // The comma operator runs its parts from left to right, so the helpers append to s in reading
    // order; one large + expression could not mix in their output.
    s += std::to_string(p->nodeListChecksum) + " root ", v3(p->rootNodeTrans), s += "box ", box(p->bbox3D);
    s += "coll ", box(p->bbox3DCollDet), s += "\n";
    for (zCModelNode* n : p->nodeList) {
        s += "node ", str(n->nodeName), str(n->parentNode ? n->parentNode->nodeName : zSTRING());
        // (the rotation axis, angle and translation copy are the importer's working values)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                f(n->trafo[r][c]);
        // Visuals appear by kind and size and never by address, since addresses differ between
        // equal prototypes. The commas keep each branch a single statement, so the else still
        // belongs to this if.
        if (auto* pm = dynamic_cast<zCProgMeshProto*>(n->visual))
            s += "mesh " + std::to_string(pm->posList.GetNum()) + " ", box(pm->bbox3D);
        else
            s += n->visual ? "visual " : "none ";
        s += "\n";
    }
    for (zCMeshSoftSkin* k : p->meshSoftSkinList)
        s += "skin " + std::to_string(k->posList.GetNum()) + " ", box(k->bbox3D), s += "\n";
    for (zCModelAni* a : p->protoAnis) {
        s += "ani ", str(a->aniName), str(a->ascName);
        s += std::to_string(a->aniType) + " " + std::to_string(a->layer) + " ";
        str(a->nextAniName), str(a->aliasName), f(a->blendInSpeed), f(a->blendOutSpeed);
        s += std::to_string(a->flags) + " " + std::to_string(a->aniDir) + " ", f(a->collisionVolumeScale);
        f(a->fpsRate), f(a->fpsRateSource);
        s += std::to_string(a->numFrames) + "x" + std::to_string(a->numNodes) + " root " +
             std::to_string(a->rootNodeIndex) + " ";
        box(a->aniBBox3DObjSpace);
        for (int i : a->nodeIndexList)
            s += std::to_string(i) + ",";
        // the samples by their bits
        std::uint32_t sum = 0;
        // The sum depends on order: the words 1, 2 give 33 and 2, 1 give 63. It wraps at 32 bits,
        // which is well defined for unsigned values, and stays 0 without samples. Rotations of all
        // samples come first, then the positions on the same sum.
        if (a->aniSampleMatrix)
            for (int i = 0; i < a->numFrames * a->numNodes; ++i)
                for (std::uint16_t w : a->aniSampleMatrix[i].rotation)
                    sum = sum * 31 + w;
        if (a->aniSampleMatrix)
            for (int i = 0; i < a->numFrames * a->numNodes; ++i)
                for (std::uint16_t w : a->aniSampleMatrix[i].position)
                    sum = sum * 31 + w;
        s += " samples " + std::to_string(sum) + " ", f(a->samplePosRangeMin), f(a->samplePosScaler);
        s += "\n";
        for (int e = 0; e < a->numAniEvents; ++e) {
            const zCModelAniEvent& x = a->aniEvents[e];
            s += "  event " + std::to_string(x.aniEventType) + " " + std::to_string(x.frameNr) + " ";
            str(x.tagString);
            for (const zSTRING& t : x.string)
                str(t);
            str(x.resourceName), f(x.value1), f(x.value2), f(x.value3), f(x.value4);
            s += "\n";
        }
    }
    for (zCModelAniEvent* e : p->modelEvents) {
        s += "tag ", str(e->tagString);
        for (const zSTRING& t : e->string)
            str(t);
        s += "\n";
    }
    return s;
}

// A model instance as a mesh library sees it: one node instance per prototype node.
struct FakeModel : zCModelMeshHost {
    zCModelPrototype* base = nullptr;
    std::vector<zCVisual*> visuals;
    zCArray<zCMeshSoftSkin*> skins;
    int rebuilds = 0;

    explicit FakeModel(zCModelPrototype* p) : base(p), visuals(std::size_t(p->nodeList.GetNum()), nullptr) {}
    ~FakeModel() override {
        for (zCVisual* v : visuals)
            if (v) v->Release();
        // Whoever inserts a skin through GetMeshSoftSkinList must leave one reference with the
        // list, because it is given up here.
        for (zCMeshSoftSkin* s : skins)
            s->Release();
    }
    zCModelPrototype* GetBaseModelProto() override { return base; }
    int GetNumNodeInst() override { return int(visuals.size()); }
    int SearchNodeInstIndex(const zSTRING& name) override { return base->FindNodeListIndex(name); }
    zCModelNode* GetNodeInstProtoNode(int i) override { return base->nodeList[i]; }
    zCVisual* GetNodeInstVisual(int i) override { return visuals[std::size_t(i)]; }
    void SetNodeInstVisualS(int i, zCVisual* v, int rebuild) override {
        rebuilds += rebuild;
        // The new visual gains its reference before the old one loses its own; setting the same
        // visual again could otherwise destroy it in between. Null just empties the slot.
        if (v) v->AddRef();
        if (visuals[std::size_t(i)]) visuals[std::size_t(i)]->Release();
        visuals[std::size_t(i)] = v;
    }
    zCArray<zCMeshSoftSkin*>& GetMeshSoftSkinList() override { return skins; }
};

} // namespace mdltest
