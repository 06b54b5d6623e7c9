// Blending: the node animation list and its master, the weight update, the pairwise mixing of
// rotations and root motion, and combined animations.

#include "tests/engine/model/model_instance_support.h"

#include <gtest/gtest.h>

using namespace mdltest;

namespace {

using ModelBlend = InstanceTest;

// A quaternion holds the sine and cosine of half the angle.
zCQuat AboutY(float radians) {
    return zCQuat(0, std::sin(radians * 0.5f), 0, std::cos(radians * 0.5f));
}

// weights and angles run in parallel, one entry per node animation, and may not exceed
// kMaxNodeAnis.
struct MixCase {
    std::vector<float> weights;
    std::vector<float> angles; // about y, radians
    float expected;            // resulting angle
};

class MixTable : public InstanceTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixTable, PairwiseMergeWithCosineEase) {
    const MixCase& c = GetParam();
    AddAni("S_A", 10);
    Make();
    // The node list points to animation records, so these stand in for started ones and the
    // weights can be chosen freely.
    zCModelAniActive dummy[zCModelNodeInst::kMaxNodeAnis];
    zCModelNodeInst* node = model->nodeList[1];
    node->numNodeAnis = int(c.weights.size());
    for (std::size_t i = 0; i < c.weights.size(); ++i) {
        dummy[i].protoAni = A("S_A");
        auto& e = node->nodeAniList[i];
        e.modelAni = &dummy[i];
        e.weight = c.weights[i];
        // A speed of 0 and the full state keep the weight update in CalcBlending from changing the
        // given weights before they are mixed.
        e.weightSpeed = 0;
        e.blendState = zCModelNodeInst::zMDL_BLEND_STATE_FULL;
        e.quat = AboutY(c.angles[i]);
    }
    node->trafo.SetTranslation(zVEC3(7, 8, 9));
    ztimer.frameTimeFloat = 10;
    node->CalcBlending(model);
    EXPECT_TRUE(QuatNear(RotationOf(node->trafo), AboutY(c.expected), 1e-5f));
    EXPECT_EQ(node->trafo.GetTranslation(), zVEC3(7, 8, 9)) << "the translation column stays";
    // The entries point into the local dummy array, which ends with this body, while the model
    // lives on until the fixture is torn down.
    node->numNodeAnis = 0;
}

INSTANTIATE_TEST_SUITE_P(
    ModelBlend, MixTable,
    ::testing::Values(MixCase{{1, 0}, {0, 1}, 0},                          // the first rotation
                      MixCase{{0.5f, 0.5f}, {0, 1}, 0.5f},                 // the midpoint
                      MixCase{{0.25f, 0.75f}, {0, 1}, 0.85355339f},        // eased, not 0.75
                      MixCase{{0, 0}, {0, 1}, 0.5f},                       // no weight: half way
                      MixCase{{1, 1, 1}, {0, 0.4f, 1}, 0.4f},              // ((0, 1), 2)
                      MixCase{{1, 1, 1, 1}, {0, 0.4f, 0.6f, 1.0f}, 0.5f}), // ((0, 1), (2, 3))
    [](const ::testing::TestParamInfo<MixCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(ModelBlend, SameLayerCrossFadeStopsTheOldOneAtZero) {
    AddAni("S_A", 10, 1, "", "S_A", 0.5f, 0.5f);
    AddAni("S_B", 10, 1, "", "S_B", 0.5f, 0.5f);
    Make();
    model->StartAni("S_A");
    model->StartAni("S_B");
    const zCModelNodeInst* root = model->nodeList[0];
    ASSERT_EQ(root->numNodeAnis, 2);
    EXPECT_FLOAT_EQ(root->nodeAniList[0].weightSpeed, -2.0f);
    EXPECT_EQ(root->nodeAniList[1].weight, 0);
    EXPECT_EQ(root->masterAni, 1);
    Frame(100);
    EXPECT_NEAR(root->nodeAniList[0].weight, 0.8f, 1e-5f);
    EXPECT_NEAR(root->nodeAniList[1].weight, 0.2f, 1e-5f);
    float lo = 0, hi = 0;
    // All nodes fade alike here, so the lowest and the highest weight over the nodes are the same.
    model->GetAniMinMaxWeight(Active("S_B"), lo, hi);
    EXPECT_NEAR(lo, 0.2f, 1e-5f);
    EXPECT_NEAR(hi, 0.2f, 1e-5f);
    Frame(450);
    EXPECT_EQ(Active("S_A"), nullptr) << "stopped on every node once its weight is 0";
    ASSERT_EQ(root->numNodeAnis, 1);
    EXPECT_EQ(root->nodeAniList[0].weight, 1.0f);
    EXPECT_EQ(root->nodeAniList[0].blendState, zCModelNodeInst::zMDL_BLEND_STATE_FULL);
    EXPECT_EQ(model->nodeList[2]->numNodeAnis, 1);
}

// A higher layer takes over as master without fading the lower one, unlike a start on the same
// layer. An animation below the master joins the list at weight 0 and stays there, however late it
// was started.
TEST_F(ModelBlend, LayersDecideTheMaster) {
    AddAni("S_LOW", 10, 1, "", "S_LOW", 0.5f, 0.5f);
    AddAni("S_HIGH", 10, 2, "", "S_HIGH", 0.5f, 0.5f);
    AddAni("S_LOWER", 10, 0, "", "S_LOWER", 0.5f, 0.5f);
    Make();
    model->StartAni("S_LOW");
    model->StartAni("S_HIGH");
    const zCModelNodeInst* root = model->nodeList[0];
    EXPECT_EQ(root->nodeAniList[0].weightSpeed, 0) << "the lower master keeps its weight";
    EXPECT_EQ(root->nodeAniList[0].blendState, zCModelNodeInst::zMDL_BLEND_STATE_FULL);
    EXPECT_EQ(root->masterAni, 1);
    model->StartAni("S_LOWER");
    ASSERT_EQ(root->numNodeAnis, 3);
    EXPECT_EQ(root->masterAni, 1);
    EXPECT_EQ(root->nodeAniList[2].weight, 0);
    EXPECT_EQ(root->nodeAniList[2].weightSpeed, 0);
    Frame(100);
    EXPECT_EQ(root->nodeAniList[2].weight, 0) << "silent under the master";
    // removing the master hands the part to the highest remaining layer
    model->StopAni(A("S_HIGH"));
    // The entries behind a removed one move up, so masterAni has to be set anew. S_LOW beats
    // S_LOWER by its layer and gets its blend-in speed, 1 / 0.5 = 2, to take the part back.
    EXPECT_EQ(root->masterAni, 0);
    EXPECT_FLOAT_EQ(root->nodeAniList[0].weightSpeed, 2.0f);
}

// S_TURN supplies rotation but no translation. Weighting the walk's step against a missing one
// would slow the model down during the fade, so the step passes through whole.
TEST_F(ModelBlend, RootMotionMixKeepsTheOnlyTranslation) {
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    AddAni("S_TURN", 10, 2, "R", "S_TURN", 0.5f, 0.5f);
    Make();
    model->StartAni("S_WALK");
    Frame(40);
    Frame(40);
    model->StartAni("S_TURN");
    Frame(40); // the turn still has weight 0 at the root
    Frame(40);
    // Makes sure the fade is under way; at weight 0 or 1 nothing would be mixed and the check
    // below would prove little.
    ASSERT_GT(Active("S_TURN")->rootWeight, 0);
    ASSERT_LT(Active("S_TURN")->rootWeight, 1);
    EXPECT_NEAR(model->vobTrans.x, 1.0f, 2e-3f) << "the moving animation's step unchanged";
}

// sub counts from 0 and equals x + 2y at the corners, so (0, 1) is 2, which is C_SUB3.
struct CombCase {
    float x, y;
    int sub; // the sub-animation the result equals
};

class CombTable : public InstanceTest, public ::testing::WithParamInterface<CombCase> {};

// Each sub-animation holds one rotation in all its frames and nodes, 0.2 to 0.8 radians. The
// result thus shows which one was played, whatever frame was reached.
TEST_P(CombTable, GridOfFourPlaysItsCorners) {
    const CombCase& c = GetParam();
    for (int i = 0; i < 4; ++i) {
        zCModelAni* sub = AddAni(("C_SUB" + std::to_string(i + 1)).c_str(), 4, 1);
        for (int f = 0; f < 4; ++f)
            for (int n = 0; n < 3; ++n)
                sub->SetQuat(f, n, AboutY(0.2f * float(i + 1)));
    }
    zCModelAni* comb = Ani("C_COMB", zMDL_ANI_TYPE_COMB);
    comb->aliasName = "C_SUB4";
    // Following itself makes the combination loop instead of ending after its frames.
    comb->nextAniName = "C_COMB";
    comb->layer = 2;
    proto->AddAni(comb);
    Make();
    const int id = model->GetAniIDFromAniName("C_COMB");
    model->StartAni(id);
    // The position is set between the start and the first advance, so the first pose already uses
    // it.
    model->SetCombineAniXY(id, c.x, c.y);
    float x = 0, y = 0;
    EXPECT_EQ(model->GetCombineAniXY(id, x, y), 1);
    EXPECT_EQ(x, c.x);
    Frame(40);
    EXPECT_TRUE(QuatNear(RotationOf(model->nodeList[1]->trafo), AboutY(0.2f * float(c.sub + 1))));
    // For an animation that is no combination the call returns 0 and also clears the outputs: x
    // still held c.x from the call above.
    EXPECT_EQ(model->GetCombineAniXY(model->GetAniIDFromAniName("C_SUB1"), x, y), 0);
    EXPECT_EQ(x, 0);
}

INSTANTIATE_TEST_SUITE_P(ModelBlend, CombTable,
                         ::testing::Values(CombCase{0, 0, 0}, CombCase{1, 0, 1}, CombCase{0, 1, 2},
                                           CombCase{1, 1, 3}));

} // namespace
