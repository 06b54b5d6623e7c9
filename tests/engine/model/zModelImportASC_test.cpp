// The ASCII model import: node hierarchy, checksum and boxes, node meshes handed to their bones,
// materials, soft-skin weights, transform tracks as animation samples, and the refusal of
// malformed files with their line number.
#include "tests/engine/model/model_support.h"

#include "engine/base/zChecksum.h"
#include "engine/model/zModelImportASC.h"

#include <map>
#include <sstream>

namespace {

using namespace mdltest;

// Writes exporter text in memory, passes it to zCModelImportASC and compares the resulting
// prototypes, skins and animations with values worked out by hand in the engine's space. Small
// builders give the blocks of the format and Fixture joins them into one valid scene, while the
// refusal tests combine the same builders with one broken part. The mesh and tree are imported
// first, since an animation is read against the nodes of an existing prototype. The later tests
// read files from the animation folder: through the loader hooks, for the demo's walker and for a
// mesh animation. Materials made by an import stay registered by name, so the fixtures release
// them.
constexpr const char* kName = "\\ANIMS\\ASCTEST.ASC";

// Pieces of a small export in the exporter's layout (tab-indented rows, values after tabs).
std::string Scene(int first, int last) {
    std::ostringstream o;
    // Frame numbers only select samples through the ticks: with 160 ticks per frame, frame 3 is
    // tick 480.
    o << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"fixture\"\n*SCENE {\n\t*SCENE_FIRSTFRAME " << first
      << "\n\t*SCENE_LASTFRAME " << last << "\n\t*SCENE_FRAMESPEED 25\n\t*SCENE_TICKSPERFRAME 160\n}\n";
    return o.str();
}
std::string Materials() {
    // Material 0 is a plain one. Material 1 only groups two sub-materials, so a face of a mesh
    // that refers to it chooses between LEAF and BARK by its own id.
    return "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n"
           "\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"WOOD\"\n\t\t*MATERIAL_DIFFUSE 0.5000\t0.2500\t1.0000\n\t}\n"
           "\t*MATERIAL 1 {\n\t\t*MATERIAL_NAME \"MULTI\"\n\t\t*NUMSUBMTLS 2\n"
           "\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"LEAF\"\n\t\t}\n"
           "\t\t*SUBMATERIAL 1 {\n\t\t\t*MATERIAL_NAME \"BARK\"\n\t\t}\n\t}\n}\n";
}
std::string NodeTM(float x, float y, float z) {
    std::ostringstream o;
    // The rotation rows are the identity and only the last row varies. It is the node's place in
    // the scene, not relative to its parent: the arm at (10, 0, 50) under a bone at (0, 0, 50) is
    // 10 away from it.
    o << "\t*NODE_TM {\n\t\t*TM_ROW0 1.0\t0.0\t0.0\n\t\t*TM_ROW1 0.0\t1.0\t0.0\n\t\t*TM_ROW2 0.0\t0.0\t1.0\n"
      << "\t\t*TM_ROW3 " << x << "\t" << y << "\t" << z
      << "\n\t\t*TM_ROTAXIS 0.0\t0.0\t0.0\n\t\t*TM_ROTANGLE 0.0\n\t\t*TM_SCALE 1.0\t1.0\t1.0\n\t}\n";
    return o.str();
}
std::string Helper(const std::string& name, const std::string& parent, zVEC3 p,
                   const std::string& extra = "") {
    std::string s = "*HELPEROBJECT {\n\t*NODE_NAME \"" + name + "\"\n";
    // A node without a parent line is a top node.
    if (!parent.empty()) s += "\t*NODE_PARENT \"" + parent + "\"\n";
    return s + NodeTM(p.x, p.y, p.z) + extra + "}\n";
}
// A mesh block of the given vertices and faces (corners and material id).
std::string Mesh(const char* keyword, const std::vector<zVEC3>& v, const std::vector<std::array<int, 4>>& f,
                 int numVertOverride = -1) {
    std::ostringstream o;
    // The override lets the header claim another number of vertices than there are rows, for the
    // refusal tests; -1 keeps the true count.
    o << "\t" << keyword << " {\n\t\t*MESH_NUMVERTEX "
      << (numVertOverride >= 0 ? numVertOverride : int(v.size())) << "\n\t\t*MESH_NUMFACES " << f.size()
      << "\n\t\t*MESH_VERTEX_LIST {\n";
    for (std::size_t i = 0; i < v.size(); ++i)
        o << "\t\t\t*MESH_VERTEX " << i << "\t" << v[i].x << "\t" << v[i].y << "\t" << v[i].z << "\n";
    o << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (std::size_t i = 0; i < f.size(); ++i)
        o << "\t\t\t*MESH_FACE " << i << ":    A: " << f[i][0] << " B: " << f[i][1] << " C: " << f[i][2]
          << " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID " << f[i][3] << "\n";
    o << "\t\t}\n\t\t*MESH_NORMALS {\n\t\t\t*MESH_FACENORMAL 0\t0.0\t0.0\t1.0\n\t\t}\n\t}\n";
    return o.str();
}
std::string Geom(const std::string& name, const std::string& parent, zVEC3 p, const std::string& body) {
    std::string s = "*GEOMOBJECT {\n\t*NODE_NAME \"" + name + "\"\n";
    if (!parent.empty()) s += "\t*NODE_PARENT \"" + parent + "\"\n";
    // The transform has to follow the name: the reader refuses a transform in a node that has no
    // name yet.
    return s + NodeTM(p.x, p.y, p.z) + body + "}\n";
}
// Position track (10, 0, 50 + k) and rotation track about z by 0.1 k, for samples 0 .. n-1.
std::string ArmTracks(int n) {
    // Sample k lies at tick k * 160, which is frame k in Scene's timing. For k = 3 that is tick
    // 480, position (10, 0, 53) and angle 0.3. The angle is the whole turn since the start, not
    // the step from the sample before.
    std::ostringstream o;
    o << "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n";
    for (int k = 0; k < n; ++k)
        o << "\t\t\t*CONTROL_POS_SAMPLE " << k * 160 << "\t10.0\t0.0\t" << 50 + k << "\n";
    o << "\t\t}\n\t\t*CONTROL_ROT_TRACK {\n";
    for (int k = 0; k < n; ++k)
        o << "\t\t\t*CONTROL_ROT_SAMPLE " << k * 160 << "\t0.0\t0.0\t1.0\t" << 0.1 * k << "\n";
    o << "\t\t}\n\t\t*CONTROL_SCALE_TRACK {\n\t\t\t*CONTROL_SCALE_SAMPLE 0\t1\t1\t1\n\t\t}\n\t}\n";
    return o.str();
}
std::string SkinWeights() {
    // After the node's name and its vertex count comes one row per vertex: the number of links,
    // then name and weight pairs. The rows cover a single link, four links with the smallest last,
    // four links with a tiny third one, and weights that add up to only 0.9.
    return "*MESH_SOFTSKINVERTS {\nZM_SKIN\n4\n"
           "1\t\"BIP01\"\t1.0\n"
           "4\t\"BIP01\"\t0.4\t\"BIP01 ARM\"\t0.3\t\"BIP01\"\t0.2\t\"BIP01 ARM\"\t0.1\n"
           "4\t\"BIP01\"\t0.6\t\"BIP01 ARM\"\t0.3\t\"BIP01\"\t0.005\t\"BIP01 ARM\"\t0.095\n"
           "2\t\"BIP01\"\t0.7\t\"BIP01 ARM\"\t0.2\n}\n";
}
// The whole fixture: a bone with a child bone (with tracks), a mesh node below the child, a
// soft-skinned node and a footstep helper.
std::string Fixture(int frames = 5) {
    // The skin's weights stand behind its node, which they refer to by name and by vertex count.
    // The footstep helper is there only to be skipped.
    return Scene(0, frames - 1) + Materials() + Helper("BIP01", "", zVEC3(0, 0, 50)) +
           Helper("BIP01 ARM", "BIP01", zVEC3(10, 0, 50), ArmTracks(frames)) +
           Helper("BIP01 FOOTSTEPS", "BIP01", zVEC3(0, 0, 0)) +
           Geom("ZM_BOX", "BIP01 ARM", zVEC3(10, 0, 40),
                Mesh("*MESH", {{10, 0, 50}, {12, 0, 50}, {10, 0, 52}}, {{0, 1, 2, 0}}) +
                    "\t*MATERIAL_REF 0\n") +
           Geom("ZM_SKIN", "", zVEC3(0, 0, 50),
                Mesh("*MESH_SOFTSKIN", {{0, 0, 60}, {4, 0, 60}, {0, 0, 64}, {4, 0, 64}},
                     {{0, 1, 2, 0}, {1, 3, 2, 1}}) +
                    "\t*MATERIAL_REF 1\n") +
           SkinWeights();
}

struct ImportASCTest : ModelTest {
    void TearDown() override {
        // materials made by an import stay registered by name for later imports
        for (const char* n : {"ASCTEST-WOOD", "ASCTEST-LEAF", "ASCTEST-BARK", "ASCTEST-MULTI"})
            if (zCMaterial* m = zCMaterial::SearchName(n)) m->Release();
        ModelTest::TearDown();
    }
    int Import(zCModelPrototype* p, const std::string& text, int flags, zCModelAni** ani = nullptr,
               int first = 0, int last = 0) {
        // Starts as null, so after a refused import the caller gets null unless the importer set
        // it.
        zCModelAni* out = nullptr;
        const int ok =
            zCModelImportASC::Import(p, out, zSTRING(text.c_str()), kName, "S_TEST", first, last, flags, -1);
        if (ani) *ani = out;
        return ok;
    }
};

bool Near(const zVEC3& a, const zVEC3& b, float eps = 0.01f) {
    // Compares axis by axis, not by distance. A coordinate that is not a number makes the result
    // false, because comparisons with it fail.
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

TEST_F(ImportASCTest, MeshAndTreeGiveTheHierarchyBoxesMeshesAndMaterials) {
    zCModelPrototype* p = Proto("ASCTEST");
    ASSERT_EQ(Import(p, Fixture(), zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1);

    // footsteps are skipped; the mesh and skin nodes hand their meshes on and stay out
    ASSERT_EQ(p->nodeList.GetNum(), 2);
    EXPECT_EQ(p->nodeList[0]->nodeName, zSTRING("BIP01"));
    EXPECT_EQ(p->nodeList[1]->nodeName, zSTRING("BIP01 ARM"));
    EXPECT_EQ(p->nodeList[1]->parentNode, p->nodeList[0]);
    EXPECT_EQ(p->nodeList[0]->parentNode, nullptr);
    zCChecksum crc;
    // The checksum runs over the node names in list order, without a terminator: 5 and 9
    // characters. A renamed, added or reordered node therefore gives another hierarchy.
    crc.BeginChecksum();
    crc.CalcBufferChecksum("BIP01", 5);
    crc.CalcBufferChecksum("BIP01 ARM", 9);
    EXPECT_EQ(p->nodeListChecksum, crc.EndChecksum());

    // (x, y, z) -> (-x, z, -y); the child's local transform is relative to its parent
    EXPECT_TRUE(Near(p->rootNodeTrans, zVEC3(0, 50, 0)));
    // a scale of (1, 1, 1) turns into the signs (-1, 1, -1): the half turn about y between the
    // exporter's frame and the engine's, which the child's local translation shows
    EXPECT_TRUE(Near(p->nodeList[1]->translation, zVEC3(10, 0, 0)));
    // The arm at (10, 0, 50) becomes (-10, 50, 0). Less the root that is (-10, 0, 0), and the half
    // turn flips the sign of x and z, which gives the local (10, 0, 0) checked above.
    EXPECT_TRUE(Near(p->nodeList[1]->trafoObjToWorld.GetTranslation(), zVEC3(-10, 50, 0)));

    // world box of both meshes, moved by the root translation; the collision box shrunk
    EXPECT_TRUE(Near(p->bbox3D.mins, zVEC3(-12, 0, 0)));
    // The box mesh reaches x = -12 and the skin reaches x = 0 and y = 64. The lowest y is 50, so
    // taking off the root's height of 50 leaves 0 to 14.
    EXPECT_TRUE(Near(p->bbox3D.maxs, zVEC3(0, 14, 0)));
    // The sides are halved, -12 to -6, and the height is cut to four fifths, 14 to 11.2.
    EXPECT_TRUE(Near(p->bbox3DCollDet.mins, zVEC3(-6, 0, 0)));
    EXPECT_TRUE(Near(p->bbox3DCollDet.maxs, zVEC3(0, 11.2f, 0)));

    // the mesh below the arm is the arm's progressive mesh, in the arm's (half-turned) space
    auto* pm = dynamic_cast<zCProgMeshProto*>(p->nodeList[1]->visual);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(p->nodeList[0]->visual, nullptr);
    ASSERT_EQ(pm->posList.GetNum(), 3);
    // The vertices are given in scene space, so the mesh node's own place at z = 40 has no
    // influence: (12, 0, 50) is 2 beside the arm and (10, 0, 52) is 2 above it.
    std::vector<zVEC3> want = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    // The mesh may store its vertices in another order, so each expected position is looked for
    // among the three.
    for (const zVEC3& w : want) {
        bool found = false;
        for (int i = 0; i < 3; ++i)
            found = found || Near(pm->posList[i], w);
        EXPECT_TRUE(found) << w.GetString().ToChar();
    }
    ASSERT_EQ(pm->numSubMeshes, 1);
    zCMaterial* wood = pm->subMeshList[0].material;
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetName(), zSTRING("ASCTEST-WOOD"));
    // Colour parts are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, and 0.25
    // gives 63.75 and so 63.
    EXPECT_EQ(wood->color.red, 127);
    EXPECT_EQ(wood->color.green, 63);
    EXPECT_EQ(wood->color.blue, 255);

    // the multi-material: its own material is gone, each face takes the sub-material of its id
    EXPECT_EQ(zCMaterial::SearchName("ASCTEST-MULTI"), nullptr);
    ASSERT_EQ(p->meshSoftSkinList.GetNum(), 1);
    zCMeshSoftSkin* skin = p->meshSoftSkinList[0];
    ASSERT_EQ(skin->numSubMeshes, 2);
    EXPECT_EQ(skin->subMeshList[0].material->GetName(), zSTRING("ASCTEST-LEAF"));
    EXPECT_EQ(skin->subMeshList[1].material->GetName(), zSTRING("ASCTEST-BARK"));
    EXPECT_EQ(p->sourceMeshSoftAniList.GetNum(), 0) << "the skin's weights were read";
}

TEST_F(ImportASCTest, SoftSkinWeightsAreCutRaisedAndInNodeSpace) {
    zCModelPrototype* p = Proto("ASCTEST");
    ASSERT_EQ(Import(p, Fixture(), zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1);
    ASSERT_EQ(p->meshSoftSkinList.GetNum(), 1);
    zCMeshSoftSkin* skin = p->meshSoftSkinList[0];
    ASSERT_EQ(skin->posList.GetNum(), 4);
    // The loop below steps through the raw stream by the counts it finds there, so the stream has
    // to be sound first.
    ASSERT_TRUE(skin->CheckVertWeightStream());
    EXPECT_FLOAT_EQ(skin->lodParams.morphFraction, 0.03f);

    // per source vertex (by its world position) the weights expected after the clean-up
    const float third = 0.095f / 3;
    // Pairs of weight and node index. Vertex 1 shares out its dropped 0.1 the same way. Vertex 3
    // loses nothing and keeps its sum of 0.9, so weights are not scaled up to 1. Two links to the
    // same bone stay apart.
    const std::map<int, std::vector<std::pair<float, int>>> want = {
        {0, {{1.0f, 0}}},
        {1, {{0.4f + 0.1f / 3, 0}, {0.3f + 0.1f / 3, 1}, {0.2f + 0.1f / 3, 0}}},
        {2, {{0.6f + third, 0}, {0.3f + third, 1}, {0.005f + third, 0}}},
        {3, {{0.7f, 0}, {0.2f, 1}}}};
    const zVEC3 world[4] = {{0, 60, 0}, {-4, 60, 0}, {0, 64, 0}, {-4, 64, 0}};
    // For each vertex the stream holds a four-byte count and then that many entries of 17 bytes,
    // with no padding between them.
    const std::uint8_t* s = skin->GetVertWeightStream();
    for (int i = 0; i < 4; ++i) {
        // Vertices may be reordered on import, so the source vertex is found by position; -1 means
        // that no source vertex lies there.
        int src = -1;
        for (int v = 0; v < 4; ++v)
            if (Near(skin->posList[i], world[v])) src = v;
        ASSERT_GE(src, 0) << i;
        std::int32_t count = 0;
        std::memcpy(&count, s, 4);
        s += 4;
        const auto& w = want.at(src);
        ASSERT_EQ(count, int(w.size())) << "vertex " << src;
        for (int k = 0; k < count; ++k, s += 17) {
            zCMeshSoftSkin::zTWeightEntry e;
            // Copied out because entries of 17 bytes are not aligned. The loop moves on by the
            // same 17 bytes, so both numbers have to change together.
            std::memcpy(&e, s, 17);
            EXPECT_NEAR(e.weight, w[std::size_t(k)].first, 1e-5) << "vertex " << src << " link " << k;
            EXPECT_EQ(e.nodeIndex, w[std::size_t(k)].second);
            // the position in the node's (half-turned) space
            const zVEC3 d = world[src] - p->nodeList[e.nodeIndex]->trafoObjToWorld.GetTranslation();
            EXPECT_TRUE(Near(e.GetPos(), zVEC3(-d.x, d.y, -d.z))) << "vertex " << src << " link " << k;
        }
    }
    // Four links were the most in the file, three the most that were kept.
    EXPECT_TRUE(Logged("D: MDL: Parsed SoftSkin, maxLinks: 4(3)"));
}

TEST_F(ImportASCTest, TransformTracksBecomeParentRelativeSamples) {
    zCModelPrototype* p = Proto("ASCTEST");
    ASSERT_EQ(Import(p, Fixture(30), zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1);
    struct Case {
        int first, last, frames;
    };
    // A last frame of -1 means up to the end of the scene, 30 frames here. Otherwise both ends
    // count, so 10 to 19 are 10 frames.
    for (const Case c : {Case{0, -1, 30}, Case{10, 19, 10}}) {
        zCModelAni* ani = nullptr;
        const std::string name = "S_" + std::to_string(c.first);
        zCModelAni* out = nullptr;
        ASSERT_EQ(zCModelImportASC::Import(p, out, zSTRING(Fixture(30).c_str()), kName, name.c_str(), c.first,
                                           c.last, zCModelImportASC::zASC_READ_ANI, -1),
                  1);
        ani = out;
        ASSERT_NE(ani, nullptr);
        // The import also registers the animation with the prototype, so each case needs a name of
        // its own.
        EXPECT_EQ(p->SearchAni(name.c_str()), ani);
        EXPECT_EQ(ani->numFrames, c.frames);
        EXPECT_FLOAT_EQ(ani->fpsRate, 25);
        EXPECT_EQ(ani->ascName, zSTRING("ASCTEST.ASC"));
        ASSERT_EQ(ani->numNodes, 1) << "only the arm has tracks";
        EXPECT_EQ(ani->nodeList[0], p->nodeList[1]);
        ASSERT_EQ(ani->nodeIndexList.GetNum(), 1);
        // Maps the animation's node 0 to the prototype's node 1: an animation lists only the nodes
        // that have tracks.
        EXPECT_EQ(ani->nodeIndexList[0], 1);
        EXPECT_EQ(ani->rootNodeIndex, -1) << "the arm has a parent";
        for (int f = 0; f < c.frames; f += 3) {
            // Frame 0 of the animation is the first frame asked for. In the second case frame 3 is
            // sample 13: (-10, 63, 0) less the parent's (0, 50, 0), half turned, gives (10, 13,
            // 0).
            const int k = c.first + f;
            // sample k: (-10, 50 + k, 0) in the engine's world, relative to the fixed (half-turned)
            // parent at (0, 50, 0)
            EXPECT_TRUE(Near(ani->GetTrans(f, 0), zVEC3(10, float(k), 0), 0.02f)) << name << " frame " << f;
            // Compared as matrices, since a quaternion and its negative describe the same
            // rotation.
            zMAT4 r = Alg_Identity3D();
            ani->GetQuat(f, 0).QuatToMatrix4(r);
            // The file turns about z, its upward axis, which is y in the engine. The angle stays
            // 0.1 per sample.
            const zMAT4 want = Alg_Rotation3DRad(zVEC3(0, 1, 0), 0.1f * float(k));
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    EXPECT_NEAR(r[row][col], want[row][col], 0.01f) << name << " frame " << f;
        }
    }
    EXPECT_TRUE(Logged("D: MDL: Skipped unsupported Controller: CONTROL_SCALE_TRACK {"));
}

// A head animation carries the neck and the head alone; the neck's parent, the spine, has no
// track in it. Read after the pose boxes of a whole-body animation were made, its neck still
// sits where the model's own tree puts it above the spine, not a body's height higher.
TEST_F(ImportASCTest, APartialAnimationIsRelativeToTheTreesPoseOfItsMissingParent) {
    // The same position in every sample, so any difference between two animations comes from the
    // parent that the positions are taken against.
    const auto track = [](zVEC3 p, int n) {
        std::ostringstream o;
        o << "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n";
        for (int k = 0; k < n; ++k)
            o << "\t\t\t*CONTROL_POS_SAMPLE " << k * 160 << "\t" << p.x << "\t" << p.y << "\t" << p.z << "\n";
        o << "\t\t}\n\t}\n";
        return o.str();
    };
    // Places in the scene with z upwards. The neck is 90 - 60 = 30 above the spine, the only
    // distance the test looks for.
    const zVEC3 root(0, 0, 50), spine(0, 0, 60), neck(0, 0, 90);
    const std::string box =
        Geom("ZM_HEAD", "BIP01 NECK", zVEC3(0, 0, 95),
             Mesh("*MESH", {{0, 0, 95}, {2, 0, 95}, {0, 0, 97}}, {{0, 1, 2, 0}}) + "\t*MATERIAL_REF 0\n");
    const std::string tree = Scene(0, 1) + Materials() + Helper("BIP01", "", root) +
                             Helper("BIP01 SPINE", "BIP01", spine) +
                             Helper("BIP01 NECK", "BIP01 SPINE", neck) + box;
    zCModelPrototype* p = Proto("ASCTEST");
    ASSERT_EQ(Import(p, tree, zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1);
    // the whole body walking: its pose boxes put the root at the origin
    const std::string body = Scene(0, 1) + Helper("BIP01", "", root, track(root, 2)) +
                             Helper("BIP01 SPINE", "BIP01", spine, track(spine, 2)) +
                             Helper("BIP01 NECK", "BIP01 SPINE", neck, track(neck, 2));
    zCModelAni* walk = nullptr;
    ASSERT_EQ(zCModelImportASC::Import(p, walk, zSTRING(body.c_str()), kName, "S_WALK", 0, 1,
                                       zCModelImportASC::zASC_READ_ANI, -1),
              1);
    // Has to run between the two imports: it is what moves the nodes away from the tree's own
    // pose, and the head import below must not depend on that.
    p->CalcAniBBox(walk);
    // Without a spine block the reader has to take the neck's parent from the prototype.
    const std::string look = Scene(0, 1) + Helper("BIP01 NECK", "BIP01 SPINE", neck, track(neck, 2));
    zCModelAni* head = nullptr;
    ASSERT_EQ(zCModelImportASC::Import(p, head, zSTRING(look.c_str()), kName, "T_LOOK", 0, 1,
                                       zCModelImportASC::zASC_READ_ANI, -1),
              1);
    ASSERT_EQ(head->numNodes, 1);
    // 30 above the spine, as in the walk
    for (int f = 0; f < 2; ++f) {
        EXPECT_TRUE(Near(head->GetTrans(f, 0), zVEC3(0, 30, 0), 0.05f)) << "frame " << f;
        // The neck is node 2 in the walk, which has tracks for root, spine and neck, but node 0 in
        // the head animation.
        EXPECT_TRUE(Near(head->GetTrans(f, 0), walk->GetTrans(f, 2), 0.05f)) << "frame " << f;
    }
}

TEST_F(ImportASCTest, NodeNamesDecideWhatIsRead) {
    struct Case {
        const char* name;
        bool kept;
    };
    // The names differ in prefix and in the number at the end: ZM_ARMOR with '0' or with no number
    // is read, with '1' it is passed over. An unwanted node is skipped without failing the import.
    for (const Case c : {Case{"BIP01 FOOTSTEPS", false}, Case{"BIP01 SCHRITTE", false}, Case{"ZS_SLOT", true},
                         Case{"ZM_ARMOR '1'", false}, Case{"ZM_ARMOR '0'", true}, Case{"ZM_ARMOR", true},
                         Case{"CAMERA", false}}) {
        zCModelPrototype* p = Proto("NAMES");
        const std::string body = Mesh("*MESH", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
        const std::string text =
            Scene(0, 0) + Helper("BIP01", "", zVEC3(0, 0, 0)) + Geom(c.name, "BIP01", zVEC3(0, 0, 0), body);
        ASSERT_EQ(Import(p, text, zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1)
            << c.name;
        // a kept mesh node lies under the bone; ZM_ nodes under a bone give it their mesh
        const bool handed = std::string(c.name).rfind("ZM_", 0) == 0;
        // Nodes with the ZM_ prefix are judged by the mesh on the bone, the others by the list: 2
        // means the bone and the node itself.
        const int nodes = p->nodeList.GetNum();
        const bool kept = handed ? p->nodeList[0]->visual != nullptr : nodes == 2;
        EXPECT_EQ(kept, c.kept) << c.name;
        if (handed) {
            // Whether its mesh was taken or not, such a node does not enter the hierarchy.
            EXPECT_EQ(nodes, 1) << c.name;
        }
    }
    EXPECT_TRUE(Logged("skipping node, illegal node-name prefix: CAMERA"));
}

TEST_F(ImportASCTest, AModelWithoutMeshesGetsAZeroBox) {
    zCModelPrototype* p = Proto("EMPTY");
    ASSERT_EQ(Import(p, Scene(0, 0) + Helper("BIP01", "", zVEC3(0, 0, 0)),
                     zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE),
              1);
    // No vertex exists to bound, and both corners come out as zero.
    EXPECT_TRUE(Near(p->bbox3D.mins, zVEC3(0, 0, 0)));
    EXPECT_TRUE(Near(p->bbox3D.maxs, zVEC3(0, 0, 0)));
}

TEST_F(ImportASCTest, MalformedFilesAreRefusedWithTheirLine) {
    const std::vector<zVEC3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::string bone = Helper("BIP01", "", zVEC3(0, 0, 0));
    struct Case {
        const char* what;
        std::string text;
        const char* fault;
    };
    // Each text is valid but for one fault, so the message shows which check caught it. The
    // invalid coordinate is printed as text that is no number, and the link case announces two
    // links but gives one pair.
    const std::vector<Case> cases = {
        {"corner beyond the vertices",
         Scene(0, 0) + bone + Geom("ZM_A", "BIP01", {}, Mesh("*MESH", tri, {{0, 1, 7, 0}})),
         "face corner outside the vertex list"},
        {"fewer vertex rows than counted",
         Scene(0, 0) + bone + Geom("ZM_A", "BIP01", {}, Mesh("*MESH", tri, {{0, 1, 2, 0}}, 4)),
         "vertex count mismatch"},
        {"more vertex rows than counted",
         Scene(0, 0) + bone + Geom("ZM_A", "BIP01", {}, Mesh("*MESH", tri, {{0, 1, 2, 0}}, 2)),
         "vertex count mismatch"},
        {"a count beyond the file",
         Scene(0, 0) + bone + Geom("ZM_A", "BIP01", {}, Mesh("*MESH", tri, {{0, 1, 2, 0}}, 99999999)),
         "count out of range: vertex count"},
        {"a coordinate that is no number",
         Scene(0, 0) + bone +
             Geom("ZM_A", "BIP01", {}, Mesh("*MESH", {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}}, {{0, 1, 2, 0}})),
         "not a number: vertex x"},
        {"a coordinate far beyond any scene",
         Scene(0, 0) + bone +
             Geom("ZM_A", "BIP01", {}, Mesh("*MESH", {{0, 0, 0}, {1, 0, 0}, {0, 1e12f, 0}}, {{0, 1, 2, 0}})),
         "number out of range: vertex y"},
        {"a second scene", Scene(0, 0) + bone + Scene(0, 0), "a second *SCENE block"},
        {"material reference beyond the list",
         Scene(0, 0) + bone +
             Geom("ZM_A", "BIP01", {}, Mesh("*MESH", tri, {{0, 1, 2, 0}}) + "\t*MATERIAL_REF 3\n"),
         "material reference outside the material list"},
        {"transform before the name", Scene(0, 0) + "*HELPEROBJECT {\n" + NodeTM(0, 0, 0) + "}\n",
         "D: MDL: no mnode !!!"},
        {"two roots", Scene(0, 0) + bone + Helper("BIP01 OTHER", "", zVEC3(0, 0, 0)),
         "more than 1 'BIP01' rootNode"},
        {"a name used twice", Scene(0, 0) + bone + Helper("BIP01", "", zVEC3(0, 0, 0)),
         "Same node-name used several times"},
        {"soft-skin vertex count differs",
         Scene(0, 0) + bone + Geom("ZM_S", "", {}, Mesh("*MESH_SOFTSKIN", tri, {{0, 1, 2, 0}})) +
             "*MESH_SOFTSKINVERTS {\nZM_S\n2\n1\t\"BIP01\"\t1.0\n1\t\"BIP01\"\t1.0\n}\n",
         "soft-skin vertex count differs"},
        {"a link without its name",
         Scene(0, 0) + bone + Geom("ZM_S", "", {}, Mesh("*MESH_SOFTSKIN", tri, {{0, 1, 2, 0}})) +
             "*MESH_SOFTSKINVERTS {\nZM_S\n3\n1\t\"BIP01\"\t1.0\n2\t\"BIP01\"\t1.0\n1\t\"BIP01\"\t1.0\n}\n",
         "link without node name"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by an earlier one cannot satisfy the checks.
        log.clear();
        zCModelPrototype* p = Proto("BAD");
        EXPECT_EQ(Import(p, c.text, zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 0)
            << c.what;
        EXPECT_TRUE(Logged(c.fault)) << c.what;
        EXPECT_TRUE(Logged("ASCTEST.ASC, line ")) << c.what;
    }
}

TEST_F(ImportASCTest, TheFaultNamesTheLineRead) {
    zCModelPrototype* p = Proto("BAD");
    // line 9 is a third row in a list of two vertices
    const std::string text = std::string() +
                             "*GEOMOBJECT {\n\t*NODE_NAME \"ZM_A\"\n\t*MESH {\n"
                             "\t\t*MESH_NUMVERTEX 2\n\t\t*MESH_NUMFACES 0\n\t\t*MESH_VERTEX_LIST {\n"
                             "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 1\t0.0\t0.0\t0.0\n"
                             "\t\t\t*MESH_VERTEX 2\t0.0\tX\t0.0\n";
    // The third row also has an X where a number belongs, yet the count is what gets reported: it
    // is checked before the row's values are read. The text may stop there without closing its
    // blocks, because reading ends at the fault.
    EXPECT_EQ(Import(p, text, zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 0);
    EXPECT_TRUE(Logged("line 9: vertex count mismatch")) << (log.empty() ? "" : log.back());
}

TEST_F(ImportASCTest, FrameRangesAreCheckedAgainstTheScene) {
    zCModelPrototype* p = Proto("ASCTEST");
    // The hierarchy has to exist before any animation can be read against it.
    ASSERT_EQ(Import(p, Fixture(), zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE), 1);
    zCModelAni* ani = nullptr;
    // the scene starts at frame 5: frame 0 lies before it
    EXPECT_EQ(Import(p, Scene(5, 9) + Helper("BIP01", "", zVEC3(0, 0, 50)), zCModelImportASC::zASC_READ_ANI,
                     &ani, 0, 4),
              0);
    EXPECT_TRUE(Logged("illegal frame-range in MDS"));
    // A refused range leaves no half-made animation with the caller.
    EXPECT_EQ(ani, nullptr);
    // an animation name used twice is refused
    ASSERT_EQ(Import(p, Fixture(), zCModelImportASC::zASC_READ_ANI, &ani, 0, -1), 1);
    // The same text and range were accepted just before, so only the name S_TEST, now taken,
    // causes the refusal.
    EXPECT_EQ(Import(p, Fixture(), zCModelImportASC::zASC_READ_ANI, &ani, 0, -1), 0);
    EXPECT_TRUE(Logged("ani already defined: S_TEST"));
}

TEST_F(ImportASCTest, TheLoaderHooksReadFilesBelowTheAnimationFolderAndTheirCompiledForm) {
    // Load reaches the importer through these hooks, so they are installed before the first call.
    zCModelImportASC::S_InstallLoaders();
    std::filesystem::create_directories(root + "/ANIMS/SUB");
    // Lies in a subfolder, while Load below is given the bare file name.
    Write("ANIMS/SUB/ASCTEST.ASC", Fixture());
    for (int pass = 0; pass < 2; ++pass) {
        log.clear();
        // Both passes ask for the .ASC name; the loader itself decides between the source and the
        // compiled model, and the log tells which one it took.
        zCModelPrototype* p = zCModelPrototype::Load("ASCTEST.ASC");
        ASSERT_NE(p, nullptr) << pass;
        EXPECT_EQ(p->nodeList.GetNum(), 2);
        EXPECT_EQ(p->GetModelProtoName(), zSTRING("ASCTEST"));
        EXPECT_EQ(p->GetModelProtoFileName(), zSTRING("ASCTEST.ASC"));
        EXPECT_NE(dynamic_cast<zCProgMeshProto*>(p->nodeList[1]->visual), nullptr) << pass;
        EXPECT_EQ(p->meshSoftSkinList.GetNum(), 1) << pass;
        EXPECT_TRUE(Near(p->bbox3D.maxs, zVEC3(0, 14, 0))) << pass;
        // the first load imports and writes the compiled model, the second reads it
        EXPECT_EQ(Logged("Loading Model-MDL"), pass == 1);
        EXPECT_EQ(Logged("Loading Model-ASC"), pass == 0);
        EXPECT_FALSE(Compiled("ASCTEST.MDL").empty());
        // Gives up every reference, the loader's included. A prototype still alive could be found
        // again by name, and the second pass would then not read the compiled file.
        while (p->Release() > 0) {
        }
    }
    EXPECT_EQ(zCModelPrototype::Load("MISSING.ASC"), nullptr);
    EXPECT_TRUE(Logged("ASC not found: MISSING.ASC"));
}

} // namespace

namespace {

using namespace mdltest;

struct DemoWalkerTest : ModelTest {
    void TearDown() override {
        // The material's registered name is made of the file's base name and its name in the file.
        if (zCMaterial* m = zCMaterial::SearchName("WLK_BODY-SKIN")) m->Release();
        ModelTest::TearDown();
    }
};

// The demo's walker as its model script names it: skeleton and skin, a walk and an idle.
TEST_F(DemoWalkerTest, TheDemoWalkerImports) {
    // The walker's files are copied into the test's own animation folder, where the importer looks
    // for them by bare name.
    for (const char* f : {"WLK_BODY.ASC", "WLK_WALK.ASC", "WLK_IDLE.ASC"})
        std::filesystem::copy_file(testsupport::Source(std::string("demo/data/anims/") + f),
                                   root + "/ANIMS/" + f);
    zCModelPrototype* p = Proto("WALKER");
    zCModelAni* ani = nullptr;
    ASSERT_EQ(zCModelImportASC::Load3DSMAXAsc(
                  p, ani, "WLK_BODY.ASC", "", 0, 0,
                  zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE, -1),
              1);
    ASSERT_EQ(p->nodeList.GetNum(), 8);
    EXPECT_EQ(p->nodeList[0]->nodeName, zSTRING("BIP01"));
    ASSERT_EQ(p->meshSoftSkinList.GetNum(), 1);
    zCMeshSoftSkin* skin = p->meshSoftSkinList[0];
    // Seven boxes of eight corners, one for each bone except the root.
    EXPECT_EQ(skin->posList.GetNum(), 7 * 8);
    EXPECT_TRUE(skin->CheckVertWeightStream());
    EXPECT_EQ(skin->nodeIndexList.GetNum(), 7) << "every bone but the root moves a box";
    EXPECT_FALSE(Logged("non-existant node"));

    struct Case {
        const char* file;
        const char* name;
        int frames;
    };
    for (const Case c : {Case{"WLK_WALK.ASC", "S_WALKL", 21}, Case{"WLK_IDLE.ASC", "S_IDLE", 11}}) {
        ASSERT_EQ(zCModelImportASC::Load3DSMAXAsc(p, ani, c.file, c.name, 0, -1,
                                                  zCModelImportASC::zASC_READ_ANI, 25),
                  1)
            << c.file;
        ASSERT_NE(ani, nullptr);
        EXPECT_EQ(ani->numFrames, c.frames);
        EXPECT_EQ(ani->numNodes, 8);
        EXPECT_EQ(ani->rootNodeIndex, 0);
        // Each bone has a track, so the animation's node order equals the prototype's.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(ani->nodeIndexList[i], i) << c.name;
        p->CalcAniBBox(ani);
        EXPECT_LT(ani->aniBBox3DObjSpace.mins.y, ani->aniBBox3DObjSpace.maxs.y) << c.name;
    }
    // the walk moves its root 60 units forward; the idle stays in place
    zCModelAni* walk = p->SearchAni("S_WALKL");
    // Node 0 is the root and frame 20 the last of the walk's 21 frames, so this is the way covered
    // by one whole pass.
    const zVEC3 moved = walk->GetTrans(20, 0) - walk->GetTrans(0, 0);
    EXPECT_NEAR(moved.Length(), 60, 0.5f);
    EXPECT_FALSE(Logged("Fault"));
}

} // namespace

namespace {

using namespace mdltest;

struct MorphLinkTest : ModelTest {};

// A mesh animation of five frames read with frames 1 to 3 gives a chain of three meshes.
TEST_F(MorphLinkTest, AMeshAnimationBecomesAChainOfItsFrames) {
    std::string frames;
    // Frame k is the same triangle moved to x = k, so a mesh in the chain shows which frame it
    // came from.
    for (int k = 0; k < 5; ++k)
        frames += Mesh("*MESH", {{float(k), 0, 0}, {float(k) + 1, 0, 0}, {float(k), 1, 0}}, {{0, 1, 2, 0}});
    Write("ANIMS/FACE.ASC",
          Scene(0, 4) + Geom("ZM_FACE", "", zVEC3(0, 0, 0), "\t*MESH_ANIMATION {\n" + frames + "\t}\n"));
    float fps = 0;
    // Both ends are included: frames 1, 2 and 3, with the first one returned and the rest reached
    // through nextLODVisual.
    zCMesh* first = zCModelImportASC::LoadMorphAsc("FACE.ASC", 1, 3, fps);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(fps, 1);
    std::vector<zCVisual*> chain;
    for (zCVisual* v = first; v; v = v->nextLODVisual)
        chain.push_back(v);
    ASSERT_EQ(chain.size(), 3u);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        auto* m = dynamic_cast<zCMesh*>(chain[i]);
        ASSERT_NE(m, nullptr);
        // Three vertices each: the frames are separate meshes, not one mesh that has grown.
        ASSERT_EQ(m->numVert, 3);
        // frame 1 + i: its first vertex at x = 1 + i, in the (half-turned) node space
        EXPECT_NEAR(m->ShareVert(0)->position.x, float(1 + i), 1e-4) << i;
    }
    for (zCVisual* v : chain) {
        // The links are cut before the release, so that letting go of one mesh cannot reach its
        // neighbours, which the loop releases itself.
        v->nextLODVisual = v->prevLODVisual = nullptr;
        v->Release();
    }
    EXPECT_EQ(zCModelImportASC::LoadMorphAsc("NONE.ASC", 0, 0, fps), nullptr);
    // The file names no material, so the import made a default one under the file's name, and it
    // has to be released like the others.
    if (zCMaterial* m = zCMaterial::SearchName("FACE-DEFAULT")) m->Release();
}

} // namespace
