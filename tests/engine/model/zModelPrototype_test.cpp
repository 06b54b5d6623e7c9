// The model prototype: sharing, reference counts, the animation table, overlays, checksums, the
// links between animations and the animation boxes.
#include "tests/engine/model/model_support.h"

#include "engine/base/zChecksum.h"

namespace {

using namespace mdltest;

// Prototypes load here without script files: the name passed to Load alone decides which
// animations LoadScript hands out, so a test picks its case by putting MISSING, OVERLAY or BAD
// into the name.
struct PrototypeTest : ModelTest {
    static inline int loads = 0;
    // The stand-in script loader names the prototype after the file and gives it the animations
    // of the name's list (an unknown name fails).
    static int LoadScript(zCModelPrototype* p, const zSTRING& name) {
        ++loads;
        const std::string n = name.ToStdString();
        if (n.find("MISSING") != std::string::npos) return 0;
        p->SetModelProtoName(zmdl(n));
        const char* anis[] = {"S_RUN", "S_WALK", "T_JUMP"};
        const bool overlay = n.find("OVERLAY") != std::string::npos;
        // HUMANS.MDS gets all three names, HUMANS_OVERLAY.MDS only S_WALK. In BAD_OVERLAY.MDS the
        // BAD test outweighs OVERLAY, so it gets all three plus X_ONE and X_TWO, five against the
        // three of its base.
        for (const char* a : anis)
            if (!overlay || std::string(a) == "S_WALK" || n.find("BAD") != std::string::npos)
                p->AddAni(Ani(a));
        if (n.find("BAD") != std::string::npos) p->AddAni(Ani("X_ONE")), p->AddAni(Ani("X_TWO"));
        return 1;
    }
    static std::string zmdl(std::string n) {
        // Cuts after the last slash of either kind, then before the first dot: Anims\HUMANS.MDS
        // gives HUMANS. Without a dot, find returns npos and substr keeps the whole rest.
        const std::size_t cut = n.find_last_of("\\/");
        if (cut != std::string::npos) n = n.substr(cut + 1);
        return n.substr(0, n.find('.'));
    }
    void SetUp() override {
        ModelTest::SetUp();
        // The counter is static and outlives the fixture object, which is new for each test, so it
        // is zeroed here.
        loads = 0;
        zCModelPrototype::S_SetScriptLoader(&LoadScript);
    }
};

TEST_F(PrototypeTest, LoadSharesByUpperCaseFileNameAndCountsReferences) {
    zCModelPrototype* a = zCModelPrototype::Load("humans.mds");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetModelProtoFileName(), "HUMANS.MDS");
    zCModelPrototype* b = zCModelPrototype::Load("Anims\\HUMANS.MDS");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCtr(), 2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(zCModelPrototype::SearchName("humans.MDS"), a);
    EXPECT_EQ(zCModelPrototype::NumInList(), 1);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(zCModelPrototype::NumInList(), 0);

    // a failed load leaves nothing behind; an ASCII name without its loader fails
    EXPECT_EQ(zCModelPrototype::Load("MISSING.MDS"), nullptr);
    EXPECT_EQ(zCModelPrototype::Load("HERO.ASC"), nullptr);
    EXPECT_EQ(zCModelPrototype::NumInList(), 0);
}

TEST_F(PrototypeTest, AnimationTableOrderAndSearch) {
    zCModelPrototype* p = Proto("P");
    EXPECT_EQ(p->SearchAniIndex("T_A"), -1) << "empty table";
    ASSERT_TRUE(p->AddAni(Ani("T_B")));
    EXPECT_EQ(p->SearchAniIndex("T_B"), 0);
    EXPECT_EQ(p->SearchAniIndex("T_A"), -1);
    EXPECT_EQ(p->SearchAniIndex("T_C"), -1);
    ASSERT_TRUE(p->AddAni(Ani("T_AB")));
    ASSERT_TRUE(p->AddAni(Ani("T_A")));
    ASSERT_TRUE(p->AddAni(Ani("S_Z")));
    // Added as T_B, T_AB, T_A, S_Z, the animations must still end up sorted by name, a prefix
    // before its longer form. Every addition after the first had to go to the front.
    const char* order[] = {"S_Z", "T_A", "T_AB", "T_B"};
    ASSERT_EQ(p->protoAnis.GetNum(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->protoAnis[i]->aniName, order[i]);
        EXPECT_EQ(p->SearchAniIndex(order[i]), i);
        EXPECT_EQ(p->SearchAni(order[i]), p->protoAnis[i]);
    }
    // Whole names are compared: T is the start of three entries and T_ABC extends one, and neither
    // may match.
    EXPECT_EQ(p->SearchAni("T"), nullptr);
    EXPECT_EQ(p->SearchAni("T_ABC"), nullptr);

    // a second definition of a name fails that animation, not the program
    EXPECT_EQ(p->AddAni(Ani("T_A")), 0);
    EXPECT_TRUE(Logged("ani already defined: T_A"));
    EXPECT_EQ(p->protoAnis.GetNum(), 4);
}

TEST_F(PrototypeTest, OverlayKeepsTheBaseLengthWithNullSlots) {
    zCModelPrototype* base = zCModelPrototype::Load("HUMANS.MDS");
    zCModelPrototype* ov = zCModelPrototype::Load("HUMANS_OVERLAY.MDS", base);
    ASSERT_NE(ov, nullptr);
    EXPECT_EQ(ov->baseModelProto, base);
    ASSERT_EQ(ov->protoAnis.GetNum(), 3);
    // The base holds S_RUN, S_WALK and T_JUMP in slots 0 to 2. The overlay's single S_WALK is
    // moved to slot 1, so one index means the same animation in both tables. A null slot means the
    // overlay has none of its own, so code that walks the table must expect nulls.
    EXPECT_EQ(ov->protoAnis[0], nullptr);
    ASSERT_NE(ov->protoAnis[1], nullptr);
    EXPECT_EQ(ov->protoAnis[1]->aniName, "S_WALK");
    EXPECT_EQ(ov->protoAnis[1]->aniID, 1);
    EXPECT_EQ(ov->protoAnis[2], nullptr);

    // loading it again shares it and does not prepare it again
    zCModelPrototype* again = zCModelPrototype::Load("humans_overlay.mds", nullptr);
    EXPECT_EQ(again, ov);
    EXPECT_EQ(again->baseModelProto, base);

    // every animation the base lacks is reported; the overlay stays plain
    zCModelPrototype* bad = zCModelPrototype::Load("BAD_OVERLAY.MDS", base);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->baseModelProto, nullptr);
    EXPECT_TRUE(Logged("overlay has more anis than base!"));
    zCModelPrototype* bad2 = Proto("BAD2");
    // Three animations, as many as the base, so the count is not the obstacle and the names are
    // compared. S_RUN is found, and both unknown names are reported, not just the first.
    bad2->AddAni(Ani("S_RUN")), bad2->AddAni(Ani("X_ONE")), bad2->AddAni(Ani("X_TWO"));
    EXPECT_EQ(bad2->PrepareAsModelProtoOverlay(base), 0);
    EXPECT_TRUE(Logged("ani in overlay not present in base: X_ONE"));
    EXPECT_TRUE(Logged("ani in overlay not present in base: X_TWO"));
    EXPECT_EQ(bad2->protoAnis.GetNum(), 3);
    EXPECT_EQ(bad2->baseModelProto, nullptr);
    EXPECT_EQ(bad2->PrepareAsModelProtoOverlay(nullptr), 0);

    EXPECT_EQ(ov->GetRefCtr(), 2);
    for (zCModelPrototype* p : {bad, again, ov, base})
        p->Release();
    EXPECT_EQ(zCModelPrototype::NumInList(), 1) << "only the hand-made one is left";
}

TEST_F(PrototypeTest, NodesChecksumAndSearches) {
    zCModelPrototype* p = Skeleton("HUM");
    // The checksum runs over the node names joined in list order without separators or
    // terminators, six bytes for three names, so both the names and their order enter it.
    EXPECT_EQ(p->nodeListChecksum, zCChecksum::GetBufferCRC32("N1N2N3", 6));
    EXPECT_EQ(p->FindNodeListIndex("N3"), 2);
    EXPECT_EQ(p->FindNodeListIndex("n3"), -1) << "node names are case-sensitive";
    EXPECT_EQ(p->SearchNode("N2")->parentNode, p->nodeList[0]);
    // children in reverse order of insertion
    zCTree<zCModelNode>* n1 = p->meshTree.firstChild;
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1->data->nodeName, "N1");
    EXPECT_EQ(n1->firstChild->data->nodeName, "N3");
    EXPECT_EQ(n1->firstChild->next->data->nodeName, "N2");
    EXPECT_EQ(p->FindMeshTreeNode("N2"), n1->firstChild->next);

    zCProgMeshProto* cube = Cube();
    Node(p, "ZS_RIGHTHAND", "N2");
    p->SearchNode("ZS_RIGHTHAND")->SetNodeVisualS(cube);
    p->SearchNode("N2")->SetNodeVisualS(cube);
    cube->Release();
    zCArray<zCModelNode*> meshes;
    p->CollectNodeMeshes(meshes);
    // Both N2 and ZS_RIGHTHAND carry the cube, but only N2 is collected: the ZS_ node is left out
    // although it has a visual.
    ASSERT_EQ(meshes.GetNum(), 1);
    EXPECT_EQ(meshes[0]->nodeName, "N2");
    p->DescribeTree();
    EXPECT_TRUE(Logged("- N1 (root)."));
    EXPECT_TRUE(Logged("      - ZS_RIGHTHAND."));
}

TEST_F(PrototypeTest, ResolveReferencesLinksNextAliasAndCombination) {
    zCModelPrototype* p = Skeleton("HUM");
    zCModelAni* run = Ani("S_RUN");
    FillSamples(run, 5, p);
    run->nextAniName = "S_RUN";
    run->flags = zMDL_ANIFLAG_INPLACE;
    zCModelAni* walk = Ani("S_WALK");
    walk->nextAniName = "S_RUN";
    zCModelAni* lost = Ani("T_LOST");
    lost->nextAniName = "S_NOWHERE";
    zCModelAni* alias = Ani("S_SPRINT", zMDL_ANI_TYPE_ALIAS);
    alias->aliasName = "S_RUN";
    alias->layer = 3;
    for (zCModelAni* a : {run, walk, lost, alias})
        p->AddAni(a);
    const char* parts[] = {"T_HIT1", "T_HIT2", "T_HIT3"};
    for (int i = 0; i < 3; ++i) {
        zCModelAni* part = Ani(parts[i]);
        FillSamples(part, 4, p);
        part->ascName = zSTRING("HIT") + zSTRING(i + 1);
        p->AddAni(part);
    }
    zCModelAni* comb = Ani("T_HIT", zMDL_ANI_TYPE_COMB);
    // The alias name of a combination ends in its part count: T_HIT3 stands for T_HIT1, T_HIT2 and
    // T_HIT3.
    comb->aliasName = "T_HIT3";
    p->AddAni(comb);

    ASSERT_EQ(p->ResolveReferences(), 1);
    for (int i = 0; i < p->protoAnis.GetNum(); ++i)
        EXPECT_EQ(p->protoAnis[i]->aniID, i);
    EXPECT_EQ(run->nextAni, run);
    EXPECT_EQ(walk->nextAni, run);
    // A missing successor is only logged and leaves a null link; ResolveReferences has returned 1
    // all the same. A missing alias target makes it return 0.
    EXPECT_EQ(lost->nextAni, nullptr);
    EXPECT_TRUE(Logged("Could not find nextAni: S_NOWHERE, this:T_LOST"));

    // the alias shares the target's samples and keeps its own attributes
    EXPECT_EQ(alias->aniSampleMatrix, run->aniSampleMatrix);
    EXPECT_EQ(alias->numFrames, 5);
    EXPECT_EQ(alias->layer, 3);
    // INPLACE was set on run alone, so the alias has taken it over from its target, while layer 3
    // remained its own.
    EXPECT_EQ(alias->flags & zMDL_ANIFLAG_INPLACE, zMDL_ANIFLAG_INPLACE);

    // the parts bind in the order 1, 2, 3; the samples are re-packed from part 1
    ASSERT_EQ(comb->combAniList.GetNumInList(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(comb->combAniList.Get(i)->aniName, parts[i]);
    EXPECT_EQ(comb->ascName, "HIT1");
    EXPECT_EQ(comb->numFrames, 4);
    EXPECT_FLOAT_EQ(comb->samplePosRangeMin, -800.0f);
    zCModelAni* part1 = p->SearchAni("T_HIT1");
    // The combination has a matrix of its own, yet frame 3 of node 2, the last of four frames and
    // three nodes, must unpack to the same position as in part 1, up to the rounding of packing.
    EXPECT_NE(comb->aniSampleMatrix, part1->aniSampleMatrix);
    EXPECT_NEAR((comb->GetTrans(3, 2) - part1->GetTrans(3, 2)).Length(), 0, 0.05f);
}

TEST_F(PrototypeTest, BrokenAliasOrCombinationFailsTheModelOnly) {
    struct Case {
        const char* what;
        zTMdl_AniType type;
        const char* alias;
        const char* message;
    };
    const Case cases[] = {
        {"alias of a missing animation", zMDL_ANI_TYPE_ALIAS, "S_NONE", "Could not resolve aliasAni: S_NONE"},
        {"alias of an alias", zMDL_ANI_TYPE_ALIAS, "S_ALIAS", "aliasAni references ani of illegal type"},
        {"combination with a missing part", zMDL_ANI_TYPE_COMB, "T_PART2",
         "Could not resolve combAni: T_PART2"},
        {"combination without a part count", zMDL_ANI_TYPE_COMB, "T_PART",
         "Could not resolve combAni: T_PART"},
        {"combination of parts of different lengths", zMDL_ANI_TYPE_COMB, "T_ODD2",
         "different frame-numbers"},
    };
    // Each row adds one faulty X_BAD to an otherwise sound model. T_PART2 asks for two parts and
    // only T_PART1 exists; T_ODD2 finds both parts, but with 3 and 4 frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by an earlier row could satisfy the checks of this one; the
        // FATAL line is the same in every row.
        log.clear();
        zCModelPrototype* p = Skeleton("HUM");
        zCModelAni* run = Ani("S_RUN");
        FillSamples(run, 3, p);
        p->AddAni(run);
        zCModelAni* alias = Ani("S_ALIAS", zMDL_ANI_TYPE_ALIAS);
        alias->aliasName = "S_RUN";
        p->AddAni(alias);
        p->AddAni(Ani("T_PART1"));
        zCModelAni* odd1 = Ani("T_ODD1");
        FillSamples(odd1, 3, p);
        zCModelAni* odd2 = Ani("T_ODD2");
        FillSamples(odd2, 4, p);
        p->AddAni(odd1), p->AddAni(odd2);
        zCModelAni* bad = Ani("X_BAD", c.type);
        bad->aliasName = c.alias;
        p->AddAni(bad);
        EXPECT_EQ(p->ResolveReferences(), 0);
        EXPECT_TRUE(Logged(c.message));
        EXPECT_TRUE(Logged("D: FATAL ! .. goodbye !!"));
        EXPECT_EQ(alias->aniSampleMatrix, run->aniSampleMatrix) << "the other animations are still bound";
        // Skeleton has put the prototype on the fixture's list. It is taken off because the
        // Release below gives up the last reference and the list must not keep the dead pointer.
        protos.pop_back();
        EXPECT_EQ(p->Release(), 0);
    }
}

TEST_F(PrototypeTest, AnimationBoxCoversEveryPoseWithoutRootMotion) {
    zCModelPrototype* p = Skeleton("HUM");
    zCModelAni* a = Ani("S_RUN");
    FillSamples(a, 6, p); // node 0 moves along x by the frame number
    p->AddAni(a);

    // without geometry: the prototype's box and one fault
    p->CalcAniBBox(a);
    // Nothing has geometry yet, so no pose yields a box; the fault is logged once for the whole
    // animation, not per frame, and the prototype's own box is used.
    EXPECT_EQ(CountLogged("model should have a mesh at this stage"), 1);
    EXPECT_EQ(a->aniBBox3DObjSpace.maxs.x, p->bbox3D.maxs.x);
    zCModelAni* empty = Ani("S_EMPTY");
    p->AddAni(empty);
    p->CalcAniBBox(empty);
    EXPECT_TRUE(Logged("ani has zero frames of animation"));

    zCProgMeshProto* cube = Cube();
    p->nodeList[2]->SetNodeVisualS(cube); // N3 below N1
    cube->Release();
    const zMAT4 before = p->nodeList[2]->trafo;
    p->CalcAniBBox(a);
    // N1 stays at the origin (root motion cleared); N3 sits at (f, 2, 0) from N1 rotated about y
    const zTBBox3D& b = a->aniBBox3DObjSpace;
    EXPECT_LT(b.maxs.x, 8.0f);
    EXPECT_GT(b.maxs.x, 5.0f);
    // N3's cube has half size 1 around height 2, and turning about y changes no heights, so y runs
    // from 1 to 3 in each frame. x varies with the turn and gets loose bounds.
    EXPECT_NEAR(b.maxs.y, 3.0f, 0.01f);
    EXPECT_NEAR(b.mins.y, 1.0f, 0.01f);
    EXPECT_TRUE(p->nodeList[2]->trafo == before) << "local transforms are put back";

    // soft-skin node boxes count unless they are flat in x
    zCModelPrototype* q = Skeleton("SKINNED");
    zCModelAni* qa = Ani("S_RUN");
    FillSamples(qa, 2, q);
    q->AddAni(qa);
    zCMeshSoftSkin* skin = Skin();
    q->meshSoftSkinList.InsertEnd(skin);
    q->CalcAniBBox(qa);
    EXPECT_LT(qa->aniBBox3DObjSpace.maxs.x, 1e30f);
    for (zCOBBox3D* obb : skin->nodeOBBList)
        obb->extent.x = 0.001f;
    // The same message was logged for p above, so the log is emptied before the call that has to
    // produce it again: with all node boxes flat, no geometry is left.
    log.clear();
    q->CalcAniBBox(qa);
    EXPECT_TRUE(Logged("model should have a mesh at this stage"));
}

} // namespace
