// Characters on the demo's human model: the overlay record and its rules, the wounded overlay,
// talent overlays, scale and fatness, and shrinking with the shrink cache.
#include "tests/game/npc/npc_fixture.h"

#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/sound/base/zMusic.h"
#include "engine/world/zWorld.h"

namespace {

using namespace npctest;

// A human AI whose water level and calls the test sees.
class tRecordingAI : public oCAIHuman {
public:
    // Static, because the character creates its AI itself through the factory and the test holds
    // no pointer to it. SetUp resets both for each test.
    static inline int waterLevel = 0;
    static inline std::vector<std::string> calls;
    // The overrides note the call and don't pass it on to oCAIHuman, so a test sees which
    // animation steps were asked for, in order.
    void InitAnimations() override { calls.push_back("InitAnimations"); }
    void InitFightAnis(int mode) override { calls.push_back("InitFightAnis " + std::to_string(mode)); }
    void SetFightAnis(int mode) override { calls.push_back("SetFightAnis " + std::to_string(mode)); }
    int GetWaterLevel() override { return waterLevel; }
    void SearchStandAni(int) override { calls.push_back("SearchStandAni"); }
};

struct NpcModel : NpcTest {
    oCAIHuman* (*savedCreate)() = nullptr;
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
        CopyModels();
        // The factory is a static of oCNpc and would outlive the test, so TearDown puts the old
        // one back, after the base fixture has finished with its characters.
        savedCreate = oCNpc::s_createHumanAI;
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new tRecordingAI; };
        tRecordingAI::waterLevel = 0;
        tRecordingAI::calls.clear();
    }
    void TearDown() override {
        NpcTest::TearDown();
        oCNpc::s_createHumanAI = savedCreate;
    }
    // Prototype names in the model's own order, without extension; the base model comes first.
    static std::vector<std::string> Protos(zCModel* m) {
        std::vector<std::string> names;
        for (zCModelPrototype* p : m->modelProtoList)
            names.push_back(p->GetModelProtoName().ToStdString());
        return names;
    }
    // The names the character itself remembers, with their extension. They exist without a model
    // too, so tests compare them with Protos to see whether record and model agree.
    static std::vector<std::string> Record(oCNpc* n) {
        std::vector<std::string> names;
        for (const zSTRING& s : n->activeOverlays)
            names.push_back(s.ToStdString());
        return names;
    }
    // Purge rounds of the shrink cache until its age limit is passed.
    static void Age(int rounds) {
        // The frame counter jumps by all rounds at once and one purge follows, so an entry ages by
        // 2000 without 2000 purges.
        zCCacheBase::s_currentFrame += rounds;
        oNpcCaches::ShrinkCache().PurgeCache();
    }
};

using Names = std::vector<std::string>;

TEST_F(NpcModel, OverlaysAreRecordedOnceUpperCaseAndRemovedByMovingTheLast) {
    oCNpc* npc = NewHuman("PC_HERO");
    zCModel* model = npc->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Protos(model), Names{"HUMANS"});

    EXPECT_EQ(npc->ApplyOverlay(zSTRING("humans_1hst1.mds")), 1);
    // The second call differs just in case: it reports success but adds neither a record nor a
    // prototype.
    EXPECT_EQ(npc->ApplyOverlay(zSTRING("HUMANS_1HST1.MDS")), 1);
    EXPECT_EQ(Record(npc), Names{"HUMANS_1HST1.MDS"});
    EXPECT_EQ(Protos(model), (Names{"HUMANS", "HUMANS_1HST1"})) << "applied once";
    // a prototype that does not load is not recorded
    EXPECT_EQ(npc->ApplyOverlay(zSTRING("HUMANS_NOSUCH.MDS")), 0);
    EXPECT_EQ(Record(npc), Names{"HUMANS_1HST1.MDS"});

    EXPECT_EQ(npc->ApplyOverlay(zSTRING("HUMANS_1HST2.MDS")), 1);
    EXPECT_EQ(npc->ApplyOverlay(zSTRING("HUMANS_WOUNDED.MDS")), 1);
    // The last name fills the gap: 1HST1, 1HST2, WOUNDED becomes WOUNDED, 1HST2. The model's own
    // list closes up and keeps its order, so the two lists may differ in order afterwards.
    npc->RemoveOverlay(zSTRING("Humans_1hst1.mds"));
    EXPECT_EQ(Record(npc), (Names{"HUMANS_WOUNDED.MDS", "HUMANS_1HST2.MDS"}));
    EXPECT_EQ(Protos(model), (Names{"HUMANS", "HUMANS_1HST2", "HUMANS_WOUNDED"}));
    npc->RemoveOverlay(zSTRING("HUMANS_1HST1.MDS"));
    EXPECT_EQ(Record(npc).size(), 2u) << "removing what is not recorded does nothing";

    // without a visual the name is only recorded; the rebuilt model gets it
    oCNpc* bare = New("NPC_PLAIN");
    EXPECT_EQ(bare->ApplyOverlay(zSTRING("HUMANS_1HST1.MDS")), 1);
    EXPECT_EQ(Record(bare), Names{"HUMANS_1HST1.MDS"});
    // The base model is named only after the overlay was recorded; GetModel then builds the model
    // and applies the record to it.
    bare->mdsName = "HUMANS.MDS";
    ASSERT_NE(bare->GetModel(), nullptr);
    EXPECT_EQ(Protos(bare->GetModel()), (Names{"HUMANS", "HUMANS_1HST1"}));
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcModel, TheOverlayOfAStateIsNamedAfterTheBaseModel) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->mdsName = "HUMANS.MDS";
    zSTRING name("_wounded");
    // The argument is both input and output: the suffix "_wounded" becomes the base name without
    // its extension, the suffix and ".mds". The result tells whether that overlay exists; the name
    // is rewritten even when it is 0.
    EXPECT_EQ(npc->GetOverlay(name), 1);
    EXPECT_EQ(name, "HUMANS_wounded.mds");
    zSTRING mad("_mad");
    EXPECT_EQ(npc->GetOverlay(mad), 0) << "the demo has no mad overlay";
    EXPECT_EQ(mad, "HUMANS_mad.mds");
}

TEST_F(NpcModel, TheWoundedOverlayFollowsTheHerosHitPointsOnLand) {
    oCNpc* hero = NewHuman("PC_HERO");
    hero->SetAsPlayer();
    struct Step {
        int hp;
        int water;
        bool wounded;
    };
    // Wounded needs 1 or 2 hit points and a water level below 2. So 1 at level 1 still counts, 2
    // at level 2 doesn't, and 3 on land ends it. The repeated first step shows that a second call
    // leaves the overlay on.
    const Step steps[] = {{2, 0, true}, {2, 0, true},  {1, 1, true}, {2, 2, false},
                          {2, 0, true}, {3, 0, false}, {0, 0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.hp) + " hp, water " + std::to_string(s.water));
        // The level is set first because SetAttribute is what decides about the overlay.
        tRecordingAI::waterLevel = s.water;
        hero->SetAttribute(NPC_ATR_HITPOINTS, s.hp);
        EXPECT_EQ(hero->wounded, s.wounded ? 1u : 0u);
        // No other overlay is applied in this test, so a record that isn't empty means the wounded
        // one.
        const bool recorded = !Record(hero).empty();
        EXPECT_EQ(recorded, s.wounded);
        EXPECT_EQ(hero->GetModel()->HasAppliedModelProtoOverlay(zSTRING("HUMANS_WOUNDED.MDS")),
                  s.wounded ? 1 : 0);
    }
    // hit points below 1 change nothing: the last step kept the overlay off
    // another character is never wounded
    oCNpc* farmer = NewHuman("FARMER_ALDO", "FARMER_ALDO");
    farmer->SetAttribute(NPC_ATR_HITPOINTS, 1);
    EXPECT_EQ(farmer->wounded, 0u);
}

TEST_F(NpcModel, RisingOneHandedSkillsSwapTheFightOverlaysFallingKeepsThem) {
    struct tJingles : zCMusicSys_Dummy {
        Names played;
        int PlayJingleByScript(const zSTRING& name) override {
            played.push_back(name.ToStdString());
            return 1;
        }
    } music;
    zCMusicSystem* const savedMusic = zmusic;
    // The recorder is a local object, so the old system has to be back before the test ends.
    zmusic = &music;
    oCNpc* hero = NewHuman("PC_HERO");
    hero->SetAsPlayer();
    // Creating the hero may already have made calls; the list starts empty for the skill changes.
    tRecordingAI::calls.clear();
    // The hero holds the weapon the talent is for, so the new animations are both initialised and
    // switched to.
    hero->fightMode = NPC_WEAPON_1HS;
    hero->SetTalentSkill(NPC_TAL_1H, 1);
    EXPECT_EQ(Record(hero), Names{"HUMANS_1HST1.MDS"});
    EXPECT_EQ(tRecordingAI::calls, (Names{"InitFightAnis 3", "SetFightAnis 3"}));
    hero->SetTalentSkill(NPC_TAL_1H, 2);
    EXPECT_EQ(Record(hero), Names{"HUMANS_1HST2.MDS"});
    EXPECT_EQ(Protos(hero->GetModel()), (Names{"HUMANS", "HUMANS_1HST2"}));
    // Going from 2 back to 1 plays no jingle either: the two recorded below belong to the rises to
    // 1 and 2.
    hero->SetTalentSkill(NPC_TAL_1H, 1);
    EXPECT_EQ(Record(hero), Names{"HUMANS_1HST2.MDS"}) << "a falling weapon talent keeps its overlays";
    EXPECT_EQ(music.played, (Names{"JINGLELEARNTALENT", "JINGLELEARNTALENT"}));
    zmusic = savedMusic;

    // another weapon mode: no switch to its animations
    tRecordingAI::calls.clear();
    // fightMode is still the one-handed one, so the animations of mode 4 are initialised but not
    // set.
    hero->SetTalentSkill(NPC_TAL_2H, 1);
    EXPECT_EQ(tRecordingAI::calls, Names{"InitFightAnis 4"});
    EXPECT_EQ(Record(hero), Names{"HUMANS_1HST2.MDS"}) << "the demo has no two-handed overlay";

    // while the scripts' start-up functions run, only [ENGINE] zCacheInAllNSCAtNewGame lets the
    // overlays change
    FakeSession::Get().startup = true;
    // With the option off the skill is raised without its overlay. With it on, the next rise to 2
    // brings the overlay of skill 2 alone.
    zoptions->WriteBool("ENGINE", "zCacheInAllNSCAtNewGame", 0, 1);
    oCNpc* npc = NewHuman("NPC_PLAIN");
    npc->SetTalentSkill(NPC_TAL_1H, 1);
    EXPECT_TRUE(Record(npc).empty());
    zoptions->WriteBool("ENGINE", "zCacheInAllNSCAtNewGame", 1, 1);
    npc->SetTalentSkill(NPC_TAL_1H, 2);
    EXPECT_EQ(Record(npc), Names{"HUMANS_1HST2.MDS"});
}

TEST_F(NpcModel, AcrobaticsDoublesAndHalvesTheFallHeight) {
    oCNpc* npc = NewHuman("NPC_PLAIN");
    npc->SetTalentSkill(NPC_TAL_ACROBAT, 1);
    EXPECT_EQ(npc->fallDownHeight, 1000);
    // The height is doubled from its current value, 500 to 1000, so without the check for an equal
    // skill this call would make it 2000.
    npc->SetTalentSkill(NPC_TAL_ACROBAT, 1);
    EXPECT_EQ(npc->fallDownHeight, 1000) << "an equal skill changes nothing";
    npc->SetTalentSkill(NPC_TAL_ACROBAT, 0);
    EXPECT_EQ(npc->fallDownHeight, 500);
}

TEST_F(NpcModel, ScaleAndFatnessAreKeptAndGivenToTheModel) {
    oCNpc* npc = NewHuman("NPC_PLAIN");
    npc->SetModelScale(zVEC3(1, 1.2f, 1));
    npc->SetFatness(0.5f);
    EXPECT_EQ(npc->GetModel()->modelScale, zVEC3(1, 1.2f, 1));
    EXPECT_EQ(npc->GetModel()->fatness, 0.5f);
    oCNpc* bare = New("NPC_PLAIN");
    // Without a visual the value is just kept in the character; setting it doesn't cause a model
    // to be built.
    bare->SetFatness(2);
    EXPECT_EQ(bare->modelFatness, 2);
    EXPECT_EQ(bare->GetVisual(), nullptr);
}

TEST_F(NpcModel, AnExpiredCharacterShrinksAndComesBackWithItsLook) {
    FakeSession::Get().game = true;
    FakeSession::Get().insertRange = 3000;
    oCNpc* npc = New("NPC_PLAIN");
    // Naming the model doesn't build it. All that follows is stored in the character until full()
    // first calls GetModel.
    npc->mdsName = "HUMANS.MDS";
    // the look as the model built-ins give it, while the character has no model yet
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_COAT0"), 1, 0, zSTRING("hum_head_bald"), 1, 0, -1);
    npc->ApplyOverlay(zSTRING("HUMANS_1HST1.MDS"));
    npc->SetModelScale(zVEC3(1.1f, 1, 1));
    npc->SetFatness(0.25f);
    auto* dagger = new oCItem;
    zCVisual* daggerVisual = zCVisual::LoadVisual(zSTRING("CRAWLBUG.MDS"));
    dagger->SetVisual(daggerVisual);
    // The dagger keeps the visual alive from here on. The same goes for the dagger and its slot
    // below, which is why full() can still read it after its release.
    daggerVisual->Release();
    npc->GetInvSlot(zSTRING(NPC_NODE_SWORD))->SetVob(dagger);
    dagger->Release();

    // Run once on the first model and once on the rebuilt one, so both must carry the same look.
    // GetModel does the building in both cases. A failing ASSERT leaves just the lambda, not the
    // test.
    auto full = [&] {
        zCModel* m = npc->GetModel();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Protos(m), (Names{"HUMANS", "HUMANS_1HST1"}));
        EXPECT_EQ(m->modelScale, zVEC3(1.1f, 1, 1));
        EXPECT_EQ(m->fatness, 0.25f);
        EXPECT_EQ(m->lodFarDist, 3000);
        EXPECT_EQ(m->lodFadeStartDist, 2500);
        EXPECT_EQ(m->meshLibList.GetNum(), 1);
        zCModelNodeInst* head = m->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD));
        ASSERT_NE(head, nullptr);
        EXPECT_NE(dynamic_cast<zCMorphMesh*>(head->nodeVisual), nullptr);
        EXPECT_EQ(m->SearchNode(zSTRING(NPC_NODE_SWORD))->nodeVisual, dagger->GetVisual());
        EXPECT_NE(npc->GetAnictrl(), nullptr);
        EXPECT_EQ(npc->GetAI(), npc->humanAI);
        EXPECT_NE(npc->GetCollisionObject(), nullptr);
    };
    {
        SCOPED_TRACE("first use");
        full();
    }
    EXPECT_EQ(npc->GetVisualHead(), "HUM_HEAD_BALD");
    EXPECT_EQ(oNpcCaches::ShrinkCache().GetNumEntries(), 1u);

    // An entry goes when its age exceeds 2000: at 2000 the model is still there, one round later
    // it is gone. The checks ask GetVisual because GetModel would bring the model back.
    Age(2000);
    EXPECT_NE(npc->GetVisual(), nullptr) << "not older than 2000 rounds yet";
    Age(1);
    EXPECT_EQ(npc->GetVisual(), nullptr);
    EXPECT_EQ(npc->GetAnictrl(), nullptr);
    EXPECT_EQ(npc->humanAI, nullptr);
    EXPECT_EQ(npc->GetAI(), nullptr);
    EXPECT_EQ(npc->GetCollisionObject(), nullptr);
    EXPECT_EQ(Record(npc), Names{"HUMANS_1HST1.MDS"}) << "the record stays";
    // Shrinking drops the visual, the AI and the collision object, but the slot keeps its item, so
    // the rebuilt model can show it on its node again.
    EXPECT_NE(npc->GetInvSlot(zSTRING(NPC_NODE_SWORD))->vob, nullptr);
    {
        SCOPED_TRACE("after unshrinking");
        full();
    }
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcModel, CharactersInAWorldOrSharingTheirPrototypeStayFull) {
    FakeSession::Get().game = true;
    oCNpc* a = New("NPC_PLAIN");
    oCNpc* b = New("NPC_PLAIN");
    // Both characters use one HUMANS prototype, which keeps each from shrinking however old its
    // entry gets.
    a->mdsName = b->mdsName = "HUMANS.MDS";
    ASSERT_NE(a->GetModel(), nullptr);
    ASSERT_NE(b->GetModel(), nullptr);
    Age(3000);
    EXPECT_NE(a->GetModel(), nullptr) << "the prototype is shared";
    EXPECT_NE(b->GetModel(), nullptr);
    Forget(b);
    // With b gone, a is the prototype's last user, and the same 3000 rounds now shrink it.
    b->Release();
    Age(3000);
    EXPECT_EQ(a->GetVisual(), nullptr) << "alone on its prototype it shrinks";

    zCWorld* world = new zCWorld;
    oCNpc* c = New("NPC_PLAIN");
    c->mdsName = "HUMANS.MDS";
    ASSERT_NE(c->GetModel(), nullptr);
    // c is alone on its prototype by now, since a has shrunk, so the world is what keeps its
    // model.
    world->AddVob(c);
    Age(3000);
    EXPECT_NE(c->GetVisual(), nullptr) << "in a world";
    world->RemoveVob(c);
    world->Release();

    // without a game session nothing shrinks, the entry just goes
    FakeSession::Get().game = false;
    oCNpc* d = New("NPC_PLAIN");
    d->mdsName = "HUMANS.MDS";
    ASSERT_NE(d->GetModel(), nullptr);
    Age(3000);
    EXPECT_NE(d->GetVisual(), nullptr);
}

TEST_F(NpcModel, AnInvalidBaseModelComesBackAsTheCreature) {
    oCNpc* npc = New("FARMER_ALDO");
    npc->mdsName = "NOSUCHMODEL.MDS";
    // A scale meant for the missing model must not be carried over to the replacement: it falls
    // back to 1.
    npc->modelScale = zVEC3(2, 2, 2);
    zCModel* model = npc->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Protos(model), Names{"CRAWLBUG"});
    EXPECT_EQ(npc->modelScale, zVEC3(1, 1, 1));
    EXPECT_TRUE(Logged("NPC FARMER_ALDO [ Aldo ] has invalid visual name [ NOSUCHMODEL.MDS ]."));
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcModel, KeptOverlayPrototypesGoWithTheLastCharacter) {
    oCNpc* a = NewHuman("NPC_PLAIN");
    oCNpc* b = NewHuman("NPC_PLAIN");
    a->ApplyOverlay(zSTRING("HUMANS_1HST1.MDS"));
    // No model uses the overlay after this, yet its prototype stays loaded and the index still
    // counts one entry.
    a->RemoveOverlay(zSTRING("HUMANS_1HST1.MDS"));
    EXPECT_NE(zCModelPrototype::SearchName(zSTRING("HUMANS_1HST1.MDS")), nullptr)
        << "kept while characters live";
    EXPECT_EQ(oNpcCaches::OverlayIndex().GetNumUsed(), 1u);
    Forget(a);
    a->Release();
    EXPECT_EQ(oNpcCaches::OverlayIndex().GetNumUsed(), 1u);
    // b never had the overlay, but as the last living character its end empties the index and lets
    // the prototype go.
    Forget(b);
    b->Release();
    EXPECT_EQ(oNpcCaches::OverlayIndex().GetNumUsed(), 0u);
    EXPECT_EQ(zCModelPrototype::SearchName(zSTRING("HUMANS_1HST1.MDS")), nullptr);
}

} // namespace
