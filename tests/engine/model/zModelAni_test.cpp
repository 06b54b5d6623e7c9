// Animation samples: packing, building from per-frame matrices with resampling, attributes.
#include "tests/engine/model/model_support.h"

#include <bit>
#include <cfloat>

namespace {

using namespace mdltest;

TEST(AniSample, RotationPacking) {
    // Comparing the bits instead of the value catches a change in the last digit, which would
    // shift packed samples.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(zTMdl_AniSample::GetQuatStep()), 0x380666ECu);
    zTMdl_AniSample a{}, b{};
    zCQuat q(0.1f, -0.2f, 0.3f, 0.0f);
    // w completes the quaternion to unit length, sqrt(0.86). Just three components are stored, so
    // unpacking has to rebuild w the same way.
    q.w = std::sqrt(1 - (0.01f + 0.04f + 0.09f));
    a.PackQuat(q);
    // q and -q are the same rotation. As the sign of w is not stored, packing flips a quaternion
    // with negative w first; otherwise unpacking would return a different rotation.
    b.PackQuat(zCQuat(-q.x, -q.y, -q.z, -q.w));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.rotation[i], b.rotation[i]) << "negative w packs like the negation";
    const zCQuat back = b.UnpackQuat();
    EXPECT_GE(back.w, 0);
    EXPECT_NEAR(back.x, q.x, 1e-4f);
    EXPECT_NEAR(back.w, q.w, 1e-3f);
    // 0 packs as 32767. The quotient is cut to a whole number before that offset is added, so
    // rounding goes towards zero on both sides.
    EXPECT_EQ(a.rotation[0], std::uint16_t(int(0.1f / zTMdl_AniSample::GetQuatStep()) + 32767));

    // components that square-sum above 1 give a unit xyz and w 0
    zTMdl_AniSample big{};
    // Each component is 32767 steps above zero. Here 1 minus the sum of squares is negative and
    // has no root, so xyz is normalized and w becomes 0.
    big.rotation[0] = big.rotation[1] = big.rotation[2] = 65534;
    const zCQuat u = big.UnpackQuat();
    EXPECT_EQ(u.w, 0);
    EXPECT_NEAR(u.x * u.x + u.y * u.y + u.z * u.z, 1.0f, 1e-5f);
}

TEST(AniSample, TranslationPacking) {
    // The second argument is the extent, not the maximum: -10 and 20 cover -10 to 10, so 10 packs
    // as 65535. The constants are static and shared by all samples, so they must be set before
    // packing and still be the same when unpacking.
    zTMdl_AniSample::CalcSamplePosConstants(-10, 20);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(zTMdl_AniSample::GetSamplePosScaler() / 20.0f), 0x37800080u);
    zTMdl_AniSample s{};
    s.PackTrans(zVEC3(-10, 0, 10));
    EXPECT_EQ(s.position[0], 0);
    EXPECT_EQ(s.position[2], 65535);
    const zVEC3 v = s.UnpackTrans();
    EXPECT_NEAR(v.y, 0, 1e-3f);
    EXPECT_NEAR(v.z, 10, 1e-3f);
    // a step of 0: everything packs as 0 and unpacks to the minimum exactly
    zTMdl_AniSample::SetSamplePosConstants(3.5f, 0);
    // Dividing by the step would be 0 / 0 here, so a flat range needs its own path.
    s.PackTrans(zVEC3(3.5f, 3.5f, 3.5f));
    EXPECT_EQ(s.position[1], 0);
    EXPECT_EQ(s.UnpackTrans().x, 3.5f);
}

struct AniTest : ModelTest {};

// 25 / 10 gives the step of 2.5, and 10 / 2.5 leaves 4 frames. The source positions 0, 2.5, 5 and
// 7.5 are cut to whole frames, not mixed.
TEST_F(AniTest, ResamplingToAFrameRateLimit) {
    // 10 frames at 25 fps, limit 10: step 2.5, source frames 0, 2, 5, 7
    zCModelAni a;
    a.numFrames = 10, a.numNodes = 1, a.fpsRate = 25;
    std::vector<zMAT4> frames(10);
    for (int f = 0; f < 10; ++f) {
        frames[std::size_t(f)] = Alg_Identity3D();
        frames[std::size_t(f)].SetTranslation(zVEC3(float(f), 0, 0));
    }
    // One pointer per node, each to that node's matrices in frame order.
    zMAT4* rows[] = {frames.data()};
    a.AddTrafoMatrix(rows, 10);
    EXPECT_EQ(a.numFrames, 4);
    EXPECT_EQ(a.fpsRate, 10);
    EXPECT_EQ(a.fpsRateSource, 25);
    const float expect[] = {0, 2, 5, 7};
    for (int f = 0; f < 4; ++f)
        EXPECT_NEAR(a.GetTrans(f, 0).x, expect[f], 1e-3f) << f;
    // the range covers only the sampled frames
    EXPECT_FLOAT_EQ(a.samplePosRangeMin, 0);
    // The last sampled x is 7. Taking the range from all source frames would give 9 and waste
    // precision.
    EXPECT_NEAR(a.samplePosScaler * 65535.0f, 7.0f, 1e-4f);
}

// All translations are equal, so the range is empty and 4.0 comes back exactly. With rounding
// noise an idle root would seem to move.
TEST_F(AniTest, StillRootPacksExactly) {
    zCModelPrototype* p = Skeleton("HUM");
    zCModelAni* a = Ani("S_STAND");
    a->numFrames = 3, a->numNodes = 1, a->fpsRate = 25;
    std::vector<zMAT4> frames(3, Alg_Identity3D());
    for (zMAT4& m : frames)
        m.SetTranslation(zVEC3(4, 4, 4));
    zMAT4* rows[] = {frames.data()};
    a->AddTrafoMatrix(rows);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(a->aniSampleMatrix[f].position[0], 0);
        EXPECT_EQ(a->GetTrans(f, 0).z, 4.0f);
    }
    // The index is -1 by default, so the root has to be named before the two calls that examine
    // its movement.
    a->rootNodeIndex = 0;
    a->CorrectRootNodeIdleMovement();
    a->CalcInPlaceFlag();
    EXPECT_EQ(a->flags, zMDL_ANIFLAG_ROOTRETURNS | zMDL_ANIFLAG_INPLACE);
    EXPECT_EQ(a->GetAniVelocity(), 0);
    a->Release();

    // a moving root: velocity in units per millisecond, not in place
    zCModelAni* run = Ani("S_RUN");
    FillSamples(run, 26, p); // x goes 0..25 over 26 frames at 25 fps
    run->CalcInPlaceFlag();
    EXPECT_EQ(run->flags & zMDL_ANIFLAG_INPLACE, 0);
    EXPECT_NEAR(run->GetAniTranslation().x, 25, 1e-3f);
    // The duration counts frames, not the gaps between them: 26 / 25 s = 1040 ms. With 25 gaps it
    // would be 1000 ms, which the tolerance tells apart.
    EXPECT_NEAR(run->GetAniVelocity(), 25.0f / 1040.0f, 1e-4f);
    run->Release();
}

// One object runs through all cases, so the 0 after MI shows that SetFlags replaces the old flags.
// Spaces and lower-case letters add nothing.
TEST(ModelAni, FlagsAndBlending) {
    struct Case {
        const char* letters;
        int flags;
    };
    const Case cases[] = {{"MI", 0x32}, {"", 0}, {"R", 0x01}, {"E F", 0x0C}, {"P", 0x20}, {"mi", 0}};
    zCModelAni a;
    for (const Case& c : cases) {
        a.SetFlags(c.letters);
        EXPECT_EQ(a.flags, c.flags) << c.letters;
    }
    // A blend time of 0 has no finite speed, so the largest float stands for it and must read back
    // as 0. in and out start at 1 to show that they are written.
    a.SetBlendingSec(0, 0);
    EXPECT_EQ(a.blendInSpeed, FLT_MAX);
    EXPECT_EQ(a.blendOutSpeed, -FLT_MAX);
    float in = 1, out = 1;
    a.GetBlendingSec(in, out);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 0);
    // Speeds are weight per second: 1 / 0.5 = 2 to blend in and -1 / 0.25 = -4 to blend out.
    a.SetBlendingSec(0.5f, 0.25f);
    EXPECT_EQ(a.blendInSpeed, 2.0f);
    EXPECT_EQ(a.blendOutSpeed, -4.0f);
    a.GetBlendingSec(in, out);
    EXPECT_EQ(in, 0.5f);
    EXPECT_EQ(out, 0.25f);
    EXPECT_EQ(a.collisionVolumeScale, 1.0f);
    EXPECT_EQ(a.rootNodeIndex, -1);
}

} // namespace
