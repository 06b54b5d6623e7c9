// The sound AI: slide sounds while the host slides, and one hit sound per colliding pair.
#include "tests/engine/world/world_support.h"

#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"

using namespace worldtest;

namespace {

// Stands in for both the sound system and the sound manager, so that one list records the calls to
// either in their true order.
struct FakeSound : zCSoundSystemDummy, zCSoundManager {
    void StopSound(const zTSoundHandle& h) override { calls.push_back("stop:" + std::to_string(h)); }
    int UpdateSound3D(const zTSoundHandle& h, zTSound3DParams*) override {
        calls.push_back("update:" + std::to_string(h));
        return 1;
    }
    zTSoundHandle StartSlideSound(zCVob*, int matGroup) override {
        calls.push_back("slide:" + std::to_string(matGroup));
        // An arbitrary handle that the later update and stop entries must repeat.
        return 42;
    }
    void StartHitSound(zCVob* vob, int m1, int m2, int mat1, int mat2, const zCCollisionReport*) override {
        calls.push_back("hit:" + vob->GetVobName().ToStdString() + ":" + std::to_string(m1) + "," +
                        std::to_string(m2) + "," + std::to_string(mat1) + "," + std::to_string(mat2));
    }
    std::vector<std::string> calls;
};

class SoundAI : public zCAIBaseSound {
public:
    void DoAI(zCVob* host, int&) override { CheckSlideSound(host); }
    void ReportCollisionToAI(const zCCollisionReport& r) override { StartDefaultCollisionSound(host, r); }
    zCVob* host = nullptr;
};

class AITest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        zsound = &fake;
        zsndMan = &fake;
    }
    void TearDown() override {
        // The fake dies with the fixture, so the globals must not keep pointing to it.
        zsound = nullptr;
        zsndMan = nullptr;
        WorldFixture::TearDown();
    }
    SoundAI* GiveAI(zCVob* v) {
        auto* ai = new SoundAI;
        ai->host = v;
        v->SetAI(ai);
        // Drops the creating reference; from here on the vob keeps the AI alive, and the returned
        // pointer is good only as long as it does.
        ai->Release();
        return ai;
    }
    FakeSound fake;
};

TEST_F(AITest, SlideSoundFollowsSliding) {
    RecVob* v = AddBox("V", zVEC3(0, 500, 0));
    v->SetCollDet(0);
    SoundAI* ai = GiveAI(v);
    v->SetPhysicsEnabled(1);
    v->GetRigidBody()->SetMode(zPHY_RBMODE_SLIDE); // no ground below: the body flies after this frame
    ai->CheckSlideSound(v);
    // The second call finds the sound running and updates handle 42 instead of starting another.
    ai->CheckSlideSound(v);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"slide:0", "update:42"}));
    v->SetPhysicsEnabled(0);
    ai->CheckSlideSound(v);
    ai->CheckSlideSound(v);
    EXPECT_EQ(fake.calls.back(), "stop:42");
    EXPECT_EQ(fake.calls.size(), 3u) << "without physics: stopped once, nothing new started";
    EXPECT_EQ(ai->slideSoundOn, 0);
}

TEST_F(AITest, OnePairPlaysOneHitSound) {
    struct Case {
        bool otherHasAI;
        // With an AI on both vobs each side could play the hit, yet one sound is expected. Which
        // vob plays it is left open, so the exact entry is checked only when A alone has an AI.
        int expectedHits;
    } cases[] = {{true, 1}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherHasAI);
        fake.calls.clear();
        RecVob* b = AddBox("B", zVEC3(0, 0, 0), 10);
        RecVob* a = AddBox("A", zVEC3(0, 0, -100), 10);
        GiveAI(a);
        if (c.otherHasAI) GiveAI(b);
        // The gap between the boxes is 80, so a move of 200 is sure to reach B.
        a->Move(0, 0, 200);
        int hits = 0;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        for (const std::string& s : fake.calls)
            hits += s.rfind("hit:", 0) == 0;
        EXPECT_EQ(hits, c.expectedHits);
        if (!c.otherHasAI) {
            EXPECT_EQ(fake.calls, (std::vector<std::string>{"hit:A:1,1,99,99"}));
        }
        // Clears the spot, as the next round places a new pair at the same positions.
        world->RemoveVob(a);
        world->RemoveVob(b);
    }
}

TEST_F(AITest, LevelHitSoundNamesTheGroundMaterial) {
    auto* stone = new zCMaterial;
    stone->matGroup = zMAT_GROUP_STONE;
    AddLevelQuad(zVEC3(-500, -500, 0), zVEC3(500, -500, 0), zVEC3(500, 500, 0), zVEC3(-500, 500, 0), stone);
    stone->Release();
    RecVob* a = AddBox("A", zVEC3(0, 0, -30), 10);
    GiveAI(a);
    // The level test looks for overlap, so the move must end across the quad at z = 0: the box
    // then spans -15 to 5.
    a->Move(0, 0, 25);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"hit:A:2,3,99," + std::to_string(zMAT_GROUP_STONE)}));
}

} // namespace
