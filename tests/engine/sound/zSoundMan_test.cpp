// The sound manager over a fixture script: table index and medium letters, volume by speed,
// the material lists with swapped media, the speed test by kind of contact, the effects at the
// contact, and the slide, attack and destruction sounds.
#include "engine/effects/zParticle.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "tests/engine/sound/sound_fixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using sndtest::SoundTest;

// A sound system that notes each 3D play: the effect, the slot and the volume.
struct NotingMSS : zCSndSys_MSS {
    // The volume and radius are -1 when the caller passed no parameters, so a test can tell that
    // apart from a real volume.
    struct Played {
        std::string name;
        int slot;
        float volume, radius;
    };
    // Grows with each play until Names() empties it, so a test that reads it directly must first
    // have drained what came before.
    std::vector<Played> played;
    using zCSndSys_MSS::PlaySound3D;
    // The call is noted before it is handed on, so a play counts even when the base class starts
    // nothing. The using line keeps the base's other overloads visible, which this override would
    // otherwise hide.
    zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* p) override {
        played.push_back({sfx->GetObjectName().ToStdString(), slot, p ? p->volume : -1, p ? p->radius : -1});
        return zCSndSys_MSS::PlaySound3D(sfx, vob, slot, p);
    }
};

// A list holds two-letter codes, each followed by an underscore, and a material number is the
// position in it: in CS_MH, 0 is FL and 1 is ME. An instance with just the combination is its
// default, and one with two codes added is for that pair. CS_MHI_FL_WO takes FL from CS_MH and WO
// from CS_HI. The defaults use other wave files than the pairs, but the tests tell them apart by
// instance name.
const char* const kScript = R"(
const string CS_MH = "FL_ME_";
const string CS_HI = "WO_ME_";
const string CS_HM = "FL_ME_";
const string CS_HL = "ST_WA_";
const string CS_HO = "WO_ST_";
const string CS_MA = "FI_SW_";
const string CS_AM = "FL_ME_";
const string CS_IA = "SW_";
const string CS_AI = "WO_";
instance CS_MHI (C_SFX_DEF)       { file = "tone.wav"; };
instance CS_MHI_FL_WO (C_SFX_DEF) { file = "half.wav"; pfxName = "HITDUST.PFX"; };
instance CS_MHL (C_SFX_DEF)       { file = "tone.wav"; };
instance CS_MHL_ME_WA (C_SFX_DEF) { file = "half.wav"; };
instance CS_IHI (C_SFX_DEF)       { file = "tone.wav"; pfxName = "HITDUST"; };
instance CS_MAM (C_SFX_DEF)       { file = "tone.wav"; };
instance CS_MAM_SW_ME (C_SFX_DEF) { file = "half.wav"; };
instance CS_IAI_SW_WO (C_SFX_DEF) { file = "half.wav"; };
instance CS_OAM (C_SFX_DEF)       { file = "tone.wav"; };
instance CS_LHL (C_SFX_DEF)       { file = "tone.wav"; };
instance SS_WA (C_SFX_DEF)        { file = "step1.wav"; };
instance DS_ST (C_SFX_DEF)        { file = "step2.wav"; pfxName = "HITDUST"; };
)";

// Puts a NotingMSS in as the sound system and runs the manager on it with one particle preset, so
// tests can ask what was played (Names) and what was spawned (Effects).
struct SoundMan : SoundTest {
    NotingMSS* noting = nullptr;
    zCSoundManager man;
    zCParticleEmitter* dust = nullptr;

    std::string Instances() const override { return sndtest::kInstances + std::string(kScript); }
    // Declines the base fixture's own system, because SetUp installs the noting one.
    bool StartSystem() const override { return false; }
    // The order matters: the base fixture first, then the sound system in both sys and the global
    // zsound, then the preset, and the manager's Init last, when all of these are in place.
    void SetUp() override {
        SoundTest::SetUp();
        noting = new NotingMSS;
        sys = noting;
        zsound = sys;
        sys->SetListener(listener);
        dust = new zCParticleEmitter;
        dust->name = "HITDUST";
        dust->shapeDimVec = zVEC3(1, 1, 1);
        dust->rateValue = 5;
        zCParticleFX::SearchParticleEmitter("HITDUST"); // sets the list's compare
        // A sorted insert needs the compare function, so the lookup above has to run first; its
        // result is not used.
        zCParticleFX::s_emitterPresetList.InsertSort(dust);
        man.Init();
    }
    // The preset leaves the shared list before it is deleted, or the list would keep a dangling
    // pointer into the next test.
    void TearDown() override {
        zCParticleFX::s_emitterPresetList.Remove(dust);
        delete dust;
        SoundTest::TearDown();
    }
    // A vob with a box of the given half size, moving at v.
    zCVob* Mover(const zVEC3& p, const zVEC3& v, float half = 50) {
        zCVob* vob = AddVob(p);
        vob->SetPhysicsEnabled(1);
        vob->GetRigidBody()->SetVelocity(v);
        // The box is set by hand around p. Its edges are twice the half size, so the default of 50
        // gives edges of 100; the effect sizes below are worked out from these edges.
        vob->bbox3D.mins = p - zVEC3(half, half, half);
        vob->bbox3D.maxs = p + zVEC3(half, half, half);
        return vob;
    }
    // Returns the names in play order and empties the record, so each call reports just the plays
    // since the last one.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& p : noting->played)
            out.push_back(p.name);
        noting->played.clear();
        return out;
    }
    // The effect vobs the manager inserted (vobs without a name and a particle visual).
    std::vector<zCVob*> Effects() {
        std::vector<zCVob*> out;
        zCArray<zCVob*> all;
        // Searches the whole world and removes nothing, so effects of earlier hits in the same
        // test are counted again. A visual has to be of the class zCParticleFX itself; a derived
        // class would not match.
        world->SearchVobListByClass(&zCVob::classDef, all);
        for (int i = 0; i < all.GetNum(); ++i)
            if (all[i]->GetVisual() && all[i]->GetVisual()->_GetClassDef() == &zCParticleFX::classDef)
                out.push_back(all[i]);
        return out;
    }
};

// Hits take entries 0 to 8, one for each unordered pair of media except level with level: four
// with M, three more with I, two more with O. Attacks keep their direction and take 9 to 16, four
// targets each for M and I, so MAO is 9 + 2 = 11 and IAO is 13 + 2 = 15.
TEST(SoundManTable, CombinationsIndexTheSeventeenEntries) {
    const std::vector<std::pair<const char*, int>> cases = {{"MHM", 0},
                                                            {"MHI", 1},
                                                            {"MHO", 2},
                                                            {"MHL", 3},
                                                            {"IHI", 4},
                                                            {"IHO", 5},
                                                            {"IHL", 6},
                                                            {"OHO", 7},
                                                            {"OHL", 8},
                                                            {"MAM", 9},
                                                            {"MAI", 10},
                                                            {"MAO", 11},
                                                            {"MAL", 12},
                                                            {"IAM", 13},
                                                            {"IAI", 14},
                                                            {"IAO", 15},
                                                            {"IAL", 16},
                                                            // a letter outside "MIOL" counts as M
                                                            {"XHI", 1},
                                                            {"MHX", 0},
                                                            {"XAL", 16}};
    for (auto [combination, index] : cases)
        EXPECT_EQ(zCSoundManager::GetCollSndTableIndex(combination), index) << combination;
    // The index is the position in "MIOL", with 0 for other letters. The terminator has its own
    // row because a strchr-like search would find it at position 4, past the last medium.
    const std::vector<std::pair<char, int>> letters = {{'M', 0}, {'I', 1}, {'O', 2},
                                                       {'L', 3}, {'Q', 0}, {'\0', 0}};
    for (auto [letter, index] : letters)
        EXPECT_EQ(zCSoundManager::GetMediumIndex(letter), index) << letter;
}

// The values between the bounds fit a length estimate, 15/16 of the largest component plus 3/8 of
// the middle one, divided by 200. For 160 that is 150 / 200 = 0.75, and for 100 with 100 it is
// 131.25 / 200 = 0.65625. The exact length of 141.4 would give 0.707 and fail the tolerance.
TEST(SoundManTable, HitVolumeRisesWithSpeedBetweenItsBounds) {
    const std::vector<std::tuple<zVEC3, float>> cases = {
        {zVEC3(0, 0, 0), 0.6f},     {zVEC3(90, 0, 0), 0.6f}, // barely fast enough
        {zVEC3(0, -160, 0), 0.75f}, {zVEC3(100, 0, 100), 0.65625f},
        {zVEC3(0, 0, -1000), 1.0f}, {zVEC3(200, 100, -100), 1.0f}};
    for (auto [v, volume] : cases)
        EXPECT_NEAR(zCSoundManager::HitVolume(v), volume, 1e-5f) << v.x << "," << v.y << "," << v.z;
}

TEST_F(SoundMan, ListsGiveTheirCodesAndNothingPastTheirEnd) {
    // The two letters choose the script constant, here CS_MH with two codes, so 2 is the first
    // index past its end.
    const int mh = zCSoundManager::MediumTypeID('M', 'H');
    EXPECT_EQ(man.SearchMediumTypeIDList(mh, 0), "FL");
    EXPECT_EQ(man.SearchMediumTypeIDList(mh, 1), "ME");
    EXPECT_EQ(man.SearchMediumTypeIDList(mh, 2), "");
    EXPECT_EQ(man.SearchMediumTypeIDList(mh, 99), "");
    EXPECT_EQ(man.SearchMediumTypeIDList(mh, -1), "");
    // The script has CS_HO but no CS_OH, so even index 0 gives an empty code: the order of the
    // letters counts.
    EXPECT_EQ(man.SearchMediumTypeIDList(zCSoundManager::MediumTypeID('O', 'H'), 0), "");
    // the level never hits first; the pair and default instances land in their entries
    EXPECT_EQ(man.GetTableEntry(1).defaultEvent.name, "CS_MHI");
    // Entry 1 is MHI. Its one pair event is stored under the two codes alone, without the CS_MHI_
    // prefix.
    ASSERT_EQ(man.GetTableEntry(1).events.size(), 1u);
    EXPECT_EQ(man.GetTableEntry(1).events[0]->name, "FL_WO");
    EXPECT_EQ(man.GetNumSlideEvents(), 1);
    EXPECT_EQ(man.GetNumDestructionEvents(), 1);
    // All twelve instances of kScript are counted, the slide and destruction sounds included.
    EXPECT_EQ(Logged("D: zCSoundManager: script sounds registered: 12"), 1);
}

// Media are given as indices into "MIOL" and materials as positions in the list of their own
// medium. For {0, 3, 1, 1} that is ME from CS_MH and WA from CS_HL, which finds CS_MHL_ME_WA; with
// material 0 the pair would be FL_WA, which has no instance, so the default plays.
TEST_F(SoundMan, HitsFindTheirPairOrTheCombinationsDefault) {
    struct Case {
        int m1, m2, mat1, mat2;
        std::vector<std::string> played;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 0, {"CS_MHI_FL_WO"}}, // flesh on wood
        {1, 0, 0, 0, {"CS_MHI_FL_WO"}}, // the same with the media swapped
        {1, 0, 1, 0, {"CS_MHI"}},       // metal item on flesh: no such pair
        {0, 3, 1, 1, {"CS_MHL_ME_WA"}},
        {0, 3, 0, 1, {"CS_MHL"}},
        {0, 3, 99, 99, {"CS_MHL"}}, // materials past the lists
        {2, 2, 0, 0, {}},           // no instance for OHO at all
    };
    // Fast enough to pass the speed test in each case, so a silent case can only come from the
    // table.
    zCVob* vob = Mover(zVEC3(0, 0, 100), zVEC3(0, -2000, 0));
    for (const Case& c : cases) {
        man.StartHitSound(vob, c.m1, c.m2, c.mat1, c.mat2, nullptr);
        EXPECT_EQ(Names(), c.played) << c.m1 << c.m2 << c.mat1 << c.mat2;
    }
    // a vob outside a world makes nothing
    auto* loose = new zCVob;
    man.StartHitSound(loose, 0, 1, 0, 0, nullptr);
    EXPECT_TRUE(Names().empty());
    loose->Release();
}

// Each case uses media and materials that have a sound, so silence means the speed test failed.
// Against the level the mover's own speed decides, and between two vobs one fast partner is
// enough, even if it is not the vob passed in.
TEST_F(SoundMan, TheSpeedTestDependsOnWhatWasHit) {
    zCCollObjectLevelPolys levelObj;
    zCCollisionObject moverObj, otherObj;
    struct Case {
        const char* what;
        float speed, otherSpeed;
        bool level;
        bool heard;
    };
    const std::vector<Case> cases = {{"slow on the level", 50, 0, true, false},
                                     {"fast on the level", 100, 0, true, true},
                                     {"slow on a fast vob", 50, 300, false, true},
                                     {"both slow", 50, 60, false, false}};
    for (const Case& c : cases) {
        zCVob* vob = Mover(zVEC3(0, 0, 300), zVEC3(c.speed, 0, 0));
        zCVob* other = Mover(zVEC3(0, 0, 400), zVEC3(0, c.otherSpeed, 0));
        moverObj.SetClientVob(vob);
        // Set in the level cases too, but there the report points to levelObj and this object
        // stays out of it.
        otherObj.SetClientVob(other);
        zCCollisionReport report;
        report.object0 = &moverObj;
        report.object1 = c.level ? static_cast<zCCollisionObject*>(&levelObj) : &otherObj;
        man.StartHitSound(vob, 0, c.level ? 3 : 1, 0, 0, &report);
        EXPECT_EQ(Names().size(), c.heard ? 1u : 0u) << c.what;
    }
    // the volume follows the speed
    zCVob* fast = Mover(zVEC3(0, 0, 500), zVEC3(0, 0, 2000));
    man.StartHitSound(fast, 0, 1, 0, 0, nullptr);
    // Holds one play because Names() emptied the record at the end of each case above.
    ASSERT_EQ(noting->played.size(), 1u);
    EXPECT_FLOAT_EQ(noting->played[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(noting->played[0].radius, 2500.0f);
    EXPECT_EQ(noting->played[0].slot, 8);
}

TEST_F(SoundMan, HitEffectsTakeTheirSizesOnACopyOfThePreset) {
    // an item hits a model: the smaller box sizes the effect at the contact point
    zCVob* big = Mover(zVEC3(0, 0, 0), zVEC3(300, 0, 0), 100);
    // The edges are 200 for the first box and 50 for this one. The hit is started for the big vob,
    // so a size of 0.4 x 50 shows that both partners are compared.
    zCVob* small = Mover(zVEC3(200, 0, 0), zVEC3(0, 0, 0), 25);
    zCCollisionObject a, b;
    a.SetClientVob(big);
    b.SetClientVob(small);
    zCCollisionReport report;
    report.object0 = &a;
    report.object1 = &b;
    report.contactPoint = zVEC3(120, 10, 0);
    // Plays CS_MHI_FL_WO, whose pfxName is "HITDUST.PFX" while the preset is called HITDUST, so
    // the extension must not matter in the lookup.
    man.StartHitSound(big, 0, 1, 0, 0, &report);
    std::vector<zCVob*> fx = Effects();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_NEAR((fx[0]->GetPositionWorld() - report.contactPoint).Length(), 0, 1e-3f);
    EXPECT_TRUE(fx[0]->dontWriteIntoArchive);
    auto* pfx = static_cast<zCParticleFX*>(fx[0]->GetVisual());
    // The sizes are written into the emitter, so it has to be a copy: in the shared preset they
    // would carry over to later effects.
    ASSERT_NE(pfx->GetEmitter(), dust);
    EXPECT_FLOAT_EQ(pfx->GetEmitter()->shapeDimVec.x, 20.0f); // 0.4 of 50
    EXPECT_FLOAT_EQ(pfx->GetEmitter()->shapeDimVec.z, 20.0f);
    EXPECT_FLOAT_EQ(pfx->GetEmitter()->rateValue, 16.0f); // 20 x 20 x 0.04
    // the shared preset stays as the script made it
    EXPECT_EQ(dust->shapeDimVec, zVEC3(1, 1, 1));
    EXPECT_FLOAT_EQ(dust->rateValue, 5.0f);

    // the rate is held between 8 and 64 (a big box without a report)
    zCVob* huge = Mover(zVEC3(0, 0, 900), zVEC3(0, 500, 0), 1000);
    man.StartHitSound(huge, 1, 1, 0, 0, nullptr);
    fx = Effects();
    ASSERT_EQ(fx.size(), 2u);
    // The first effect is still in the world, so the new one is told apart by its position.
    // Without a report it sits at the vob itself. Its edge of 2000 would give a rate far above 64
    // by the sum above.
    for (zCVob* v : fx)
        if (v->GetPositionWorld() == huge->GetPositionWorld()) {
            EXPECT_FLOAT_EQ(static_cast<zCParticleFX*>(v->GetVisual())->GetEmitter()->rateValue, 64.0f);
        }
}

TEST_F(SoundMan, AttacksSlidesAndDestructionsPlayByTheirNames) {
    // The vob is at rest, and the attacks, the slide and the destruction still sound: the speed
    // test belongs to hits.
    zCVob* vob = Mover(zVEC3(0, 0, 0), zVEC3(0, 0, 0));
    man.StartAttackSound(vob, 0, 0, 1, 1); // sword on metal
    man.StartAttackSound(vob, 0, 0, 0, 0); // fist on flesh: the default
    man.StartAttackSound(vob, 1, 1, 0, 0); // sword item on wood item
    // The script does have a CS_OAM instance, so the silence comes from the attacker's medium and
    // not from a missing sound.
    man.StartAttackSound(vob, 2, 0, 0, 0); // objects and the level do not attack
    man.StartAttackSound(vob, 3, 0, 0, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"CS_MAM_SW_ME", "CS_MAM", "CS_IAI_SW_WO"}));

    EXPECT_EQ(man.StartSlideSound(vob, 0), 0); // stone has no slide sound
    const zTSoundHandle slide = man.StartSlideSound(vob, 1);
    EXPECT_GT(slide, 0);
    // Read before Names() empties the record. Slides use slot 7 and hits slot 8.
    EXPECT_EQ(noting->played.back().slot, 7);
    EXPECT_EQ(Names(), (std::vector<std::string>{"SS_WA"}));

    man.StartDestructionSound(vob, 0); // wood: none
    EXPECT_TRUE(Effects().empty());
    man.StartDestructionSound(vob, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DS_ST"}));
    const std::vector<zCVob*> fx = Effects();
    ASSERT_EQ(fx.size(), 1u);
    // destruction effects use the preset as it is
    EXPECT_EQ(static_cast<zCParticleFX*>(fx[0]->GetVisual())->GetEmitter(), dust);
    // Nothing is checked afterwards; the call only has to return without a vob.
    man.StartDestructionSound(nullptr, 1);
}

// The switch works on the global zsndMan, so it answers with a message while that is null, and the
// first hit leaves no line in the log.
TEST_F(SoundMan, DebugModeLogsEachHitWithItsMaterials) {
    zCVob* vob = Mover(zVEC3(0, 0, 0), zVEC3(0, 0, 500));
    man.StartHitSound(vob, 1, 0, 1, 0, nullptr);
    EXPECT_EQ(Logged("D: SoundMan:"), 0);
    EXPECT_EQ(zSoundMan_ToggleDebug(), "no sound manager");
    zsndMan = &man;
    EXPECT_EQ(zSoundMan_ToggleDebug(), "sound manager debug on");
    man.StartHitSound(vob, 1, 0, 1, 0, nullptr);
    man.StartHitSound(vob, 2, 2, 0, 0, nullptr);
    man.StartAttackSound(vob, 0, 0, 1, 1);
    // Cleared before the test ends, because man is a member of the fixture and goes with it.
    zsndMan = nullptr;
    // The hit was given as item on model and is logged after the swap: M first, the codes as FL_ME
    // and the material numbers turned round from (1,0) to (0,1).
    EXPECT_EQ(Logged("D: SoundMan: startHitSound: CS_MHI_, FL_ME, soundName: CS_MHI(0,1)"), 1);
    // No CS_OH list exists, so the first code is empty and leaves "_WO", and a hit without a sound
    // is logged with % as its name.
    EXPECT_EQ(Logged("D: SoundMan: startHitSound: CS_OHO_, _WO, soundName: %(0,0)"), 1);
    EXPECT_EQ(Logged("D: SoundMan: startAttackSound: CS_MAM_, SW_ME, soundName: CS_MAM_SW_ME(1,1)"), 1);
}

} // namespace
