// Model state packing: the playing animations and node blend lists of one model restored on
// another of the same prototype, the byte forms of the edge cases, and packed data that do not
// fit refused.
#include "tests/engine/model/model_instance_support.h"

#include "engine/base/zBuffer.h"

namespace {

using namespace mdltest;

// Plays animations on one model, packs its state into a zCBuffer and unpacks it into a second
// model, which must then match the first or, when the bytes are damaged, play nothing at all. Each
// test registers its animations, calls Make and then MakeOther, and starts the animations on
// model. Packing leaves the buffer's position at its end, so the buffer is rewound before it is
// read. The base fixture supplies proto, model and the log; TearDown releases other before the
// base cleans up.
struct StateTest : InstanceTest {
    zCModel* other = nullptr;
    void TearDown() override {
        if (other) other->Release();
        InstanceTest::TearDown();
    }
    void MakeOther() {
        proto->AddRef();
        // Both models share one prototype, so the tests can compare protoAni by pointer.
        other = new zCModel(proto);
    }
};

TEST_F(StateTest, TwoBlendingAnimationsRoundTrip) {
    AddAni("S_WALK", 20, 1, "M", "S_WALK", 0.5f, 0.5f);
    AddAni("T_WAVE", 10, 2, "", "", 0.2f, 0.2f);
    Make();
    MakeOther();
    model->StartAni("S_WALK");
    Frame(100);
    // The second animation starts while the first still plays, so two channels are active and the
    // node lists have something to blend.
    model->StartAni("T_WAVE");
    Frame(60);
    ASSERT_EQ(model->numActiveAnis, 2);

    zCBuffer buf;
    model->PackStateBinary(buf);
    buf.SetPosBegin();
    other->UnpackStateBinary(buf);
    EXPECT_FALSE(buf.HasError());
    ASSERT_EQ(other->numActiveAnis, 2);
    // Channels are compared by index, so unpacking must also keep their order.
    for (int i = 0; i < 2; ++i) {
        const zCModelAniActive *a = model->aniChannels[i], *b = other->aniChannels[i];
        SCOPED_TRACE(a->protoAni->aniName.ToChar());
        EXPECT_EQ(a->protoAni, b->protoAni);
        EXPECT_FLOAT_EQ(a->actFrame, b->actFrame);
        EXPECT_EQ(a->advanceDir, b->advanceDir);
        EXPECT_EQ(a->isFadingOut, b->isFadingOut);
        EXPECT_EQ(a->nextAni, b->nextAni);
    }
    EXPECT_FLOAT_EQ(other->aniChannels[0]->thisRootPos.x, model->aniChannels[0]->thisRootPos.x);
    for (int n = 0; n < model->nodeList.GetNum(); ++n) {
        const zCModelNodeInst *a = model->nodeList[n], *b = other->nodeList[n];
        // This has to stop the test on a mismatch, because the inner loop indexes both lists by
        // a's count.
        ASSERT_EQ(a->numNodeAnis, b->numNodeAnis) << n;
        EXPECT_EQ(a->masterAni, b->masterAni) << n;
        for (int k = 0; k < a->numNodeAnis; ++k) {
            // modelAni is a record of its own model, so only the prototype animation behind it can
            // be equal.
            EXPECT_EQ(a->nodeAniList[k].modelAni->protoAni, b->nodeAniList[k].modelAni->protoAni);
            // The tolerance admits a weight stored in 255 steps: 0.3 kept as 76/255 comes back as
            // 0.298.
            EXPECT_NEAR(a->nodeAniList[k].weight, b->nodeAniList[k].weight, 1.0f / 255);
            EXPECT_NEAR(a->nodeAniList[k].weightSpeed, b->nodeAniList[k].weightSpeed, 1.0f / 256);
            EXPECT_EQ(a->nodeAniList[k].blendState, b->nodeAniList[k].blendState);
        }
    }
}

TEST_F(StateTest, TheShortAndLongFormsCarryWhatTheyMust) {
    AddAni("S_RUN", 10, 1, "", "S_RUN");
    zCModelAni* back = AddAni("S_BACK", 10, 1);
    AddAni("S_NEXT", 10, 1);
    AddTags(back, {2});
    Make();
    MakeOther();
    zCBuffer empty;
    model->PackStateBinary(empty);
    EXPECT_EQ(empty.GetSize(), 1u) << "no animation: one byte";

    model->StartAni("S_RUN");
    model->aniChannels[0]->actFrame = 4.25f;
    zCBuffer single;
    model->PackStateBinary(single);
    ASSERT_EQ(single.GetSize(), 1u + 2 + 4) << "count, id with the short-form bit, frame";
    const std::uint8_t* b = single.GetBuffer();
    // The id is a word with its low byte first, at offsets 1 and 2, so 0x80 in b[2] is bit 0x8000
    // of the id.
    EXPECT_EQ(b[2] & 0x80, 0x80);

    // backward at 3.5 with a queued follower: the frame goes as -(3.5 + 2048)
    model->StopAni(A("S_RUN"));
    model->StartAni("S_BACK");
    zCModelAniActive* rec = model->aniChannels[0];
    rec->advanceDir = -1;
    rec->actFrame = 3.5f;
    rec->pendingNextAni = A("S_NEXT");
    zCBuffer longForm;
    model->PackStateBinary(longForm);
    longForm.SetPosBegin();
    // Skips the count byte, so that the id word and then the frame can be read by hand.
    longForm.ReadByte();
    EXPECT_EQ(longForm.ReadWord() & 0x8000, 0);
    EXPECT_FLOAT_EQ(longForm.ReadFloat(), -2051.5f);
    longForm.SetPosBegin();
    other->UnpackStateBinary(longForm);
    ASSERT_EQ(other->numActiveAnis, 1);
    EXPECT_EQ(other->aniChannels[0]->advanceDir, -1);
    EXPECT_FLOAT_EQ(other->aniChannels[0]->actFrame, 3.5f);
    EXPECT_EQ(other->aniChannels[0]->pendingNextAni, A("S_NEXT"));
}

TEST_F(StateTest, PackedDataThatDoNotFitLeaveNoAnimation) {
    AddAni("S_WALK", 20, 1, "M", "S_WALK", 0.5f, 0.5f);
    AddAni("T_WAVE", 10, 2, "", "", 0.2f, 0.2f);
    Make();
    MakeOther();
    model->StartAni("S_WALK");
    Frame(100);
    model->StartAni("T_WAVE");
    Frame(60);
    zCBuffer good;
    model->PackStateBinary(good);
    const std::string bytes(reinterpret_cast<const char*>(good.GetBuffer()), good.GetSize());
    struct Case {
        const char* what;
        std::string data;
        const char* fault;
    };
    std::string unknown = bytes;
    // Offset 1 is the low byte of the first animation's id, right behind the count.
    unknown[1] = 0x55; // animation id 0x55 does not exist
    std::string many = bytes;
    // Offset 0 is the count; blocks for only two animations follow it.
    many[0] = 7;
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 3), "UnpackStateBinary"},
        {"unknown animation", unknown, "UnpackStateBinary.2: ani==0"},
        {"more animations than a model plays", many, "more animations than a model plays"},
    };
    for (const Case& c : cases) {
        // Something must be playing beforehand, so that a count of 0 shows the refused data also
        // ended the old animation.
        other->StartAni("S_WALK");
        zCBuffer buf;
        buf.Write(c.data.data(), std::uint32_t(c.data.size()));
        buf.SetPosBegin();
        log.clear();
        other->UnpackStateBinary(buf);
        EXPECT_EQ(other->numActiveAnis, 0) << c.what;
        EXPECT_TRUE(Logged(c.fault)) << c.what;
        for (zCModelNodeInst* n : other->nodeList)
            EXPECT_EQ(n->numNodeAnis, 0) << c.what;
    }
    // cut anywhere, after the animation blocks too (where the node lists begin), in a buffer
    // of just the bytes that are there
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        other->StartAni("S_WALK");
        zCBuffer buf(static_cast<std::uint32_t>(cut));
        buf.Write(bytes.data(), std::uint32_t(cut));
        buf.SetPosBegin();
        other->UnpackStateBinary(buf);
        ASSERT_EQ(other->numActiveAnis, 0) << cut;
    }
}

} // namespace
