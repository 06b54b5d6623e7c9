// Melee hits on the fixture model: the attack's tags drive the combo steps and hit windows, the
// blow reaches the damage road (or not), a parade turns it into sparks, and a limb that meets a
// wall before the hit makes sparks of the wall's material.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/effects/zParticle.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "game/npc/oDamageDescriptor.h"
#include "tests/support/logcapture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ctltest;
using D = oCNpc::oSDamageDescriptor;

// A character that keeps the blows it receives.
class SpyNpc : public oCNpc {
public:
    // Keeps a copy and does nothing more: no hit points are taken off and the base class isn't
    // called. One victim can therefore take as many blows as a test needs, and the tests count
    // calls instead of reading health.
    void OnDamage(oSDamageDescriptor& d) override { hits.push_back(d); }
    std::vector<oSDamageDescriptor> hits;
};

// A visual that is only its box, 180 high, feet at the position.
class TallBox : public zCVisual {
public:
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override {
        zTBBox3D b;
        b.mins = zVEC3(-30, 0, -30);
        b.maxs = zVEC3(30, 180, 30);
        return b;
    }
    zSTRING GetVisualName() override { return zSTRING("BOX"); }
};

// One animation event in short form. Attack() puts the name into tagString and the whole value
// into string[0], so a list such as "5 15 25" stays a single string until StartHitCombo reads it.
struct Tag {
    const char* name;
    const char* value;
};

struct FightTest : ControlTest {
    // Null until MakeVictim runs. Tests without an opponent never set it, so TearDown has to check
    // it.
    SpyNpc* victim = nullptr;
    // The presets made by Emitter(). The global preset list refers to them too, so each must leave
    // that list before it is deleted.
    std::vector<zCParticleEmitter*> emitters;

    void SetUp() override {
        ControlTest::SetUp();
        // the two limbs carry cubes, so that the level test meets their boxes
        for (const char* n : {"N2", "N3"}) {
            zCProgMeshProto* cube = Cube();
            // The oriented box is filled from the plain one by hand, because the limb's contact
            // with the level is tested against it.
            cube->obbox3D.SetByBBox3D(cube->bbox3D);
            proto->SearchNode(n)->SetNodeVisualS(cube);
            cube->Release();
        }
        Loops({"S_RUN", "S_RUNL", "S_FISTRUN", "S_FISTRUNL", "S_1HRUN", "S_1HRUNL"});
    }
    // The order matters. Both characters leave the world while it still exists, the victim then
    // loses its controller and its visual, and its last reference goes only after that. The base
    // fixture is torn down at the end because the steps before it still use the world.
    void TearDown() override {
        if (victim) {
            if (victim->GetHomeWorld()) world->RemoveVob(victim);
            victim->DeleteHumanAI();
            victim->SetVisual(static_cast<zCVisual*>(nullptr));
            victim->Release();
        }
        victim = nullptr;
        if (npc && npc->GetHomeWorld()) world->RemoveVob(npc);
        for (zCParticleEmitter* e : emitters) {
            // Taken out before the delete: the preset list is static and outlives the test, so it
            // would otherwise keep a dangling pointer into the next one.
            zCParticleFX::s_emitterPresetList.Remove(e);
            delete e;
        }
        ControlTest::TearDown();
    }
    // An animation of that many frames whose tags all sit at frame 0.
    zCModelAni* Attack(const char* name, int frames, std::vector<Tag> tags) {
        zCModelAni* a = AddAni(name, frames, 1, "", "S_RUN");
        // The count and the array must agree. With no tags the count is 0 and the array stays
        // null.
        a->numAniEvents = int(tags.size());
        a->aniEvents = tags.empty() ? nullptr : new zCModelAniEvent[tags.size()];
        for (std::size_t i = 0; i < tags.size(); ++i) {
            a->aniEvents[i].aniEventType = zMDL_EVENT_TAG;
            a->aniEvents[i].frameNr = 0;
            a->aniEvents[i].tagString = tags[i].name;
            a->aniEvents[i].string[0] = tags[i].value;
        }
        return a;
    }
    // The attacker in a world at the origin facing +z, fight range 100 without a weapon.
    void MakeFighter(int weaponMode = NPC_WEAPON_FIST) {
        MakeCharacter();
        world = std::make_unique<zCWorld>();
        world->AddVob(npc);
        // The reach is base plus fist, 100 + 0 = 100. It is compared with the near face of the
        // victim's box, which lies 30 in front of its position: a victim at 90 is 60 away and in
        // reach, one at 200 is 170 away and is not.
        npc->SetFightRangeBase(100);
        npc->SetFightRangeFist(0);
        // The mode is written straight into the field, so the controller has to be told the same
        // mode on the next line to pick the matching stand and walk animations.
        npc->fightMode = weaponMode;
        ai->SetFightAnis(weaponMode);
        ai->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
        // The amount and the type bit are set together; the tests expect to find both in the
        // descriptor that reaches the victim.
        npc->damage[oEDamageIndex_Blunt] = 7;
        npc->damageType = oEDamageType_Blunt;
        // a frame advances the attack by a fraction of one frame: its tags at frame 0 fire
        SetFrameTime(1);
    }
    // The victim at that distance straight ahead, with a controller on the same model when asked.
    void MakeVictim(float distance, bool withModel) {
        victim = new SpyNpc;
        victim->attribute[NPC_ATR_HITPOINTS] = victim->attribute[NPC_ATR_HITPOINTSMAX] = 20;
        if (withModel) {
            // The second model is built on the fixture's own prototype, so it gets a reference of
            // its own and the fixture's stays valid when this model goes.
            proto->AddRef();
            auto* m = new zCModel(proto);
            m->smoothRootNode = 0;
            victim->SetVisual(m);
            m->Release();
            victim->CreateCollisionObject();
            // Only this branch gives the victim a controller. Tests that call GetAnictrl() on the
            // victim must therefore ask for the model; the box alone is enough for one that merely
            // gets hit.
            victim->InitHumanAI();
        } else {
            auto* box = new TallBox;
            victim->SetVisual(box);
            box->Release();
        }
        world->AddVob(victim);
        victim->SetPositionWorld(zVEC3(0, 0, distance));
        // Must follow the move, since Tall() writes the box in world coordinates from the current
        // position.
        Tall(victim);
        Tall(npc);
        // An attacker led by the AI strikes only its enemy, so without this no blow would land
        // unless the attacker is the player.
        npc->SetEnemy(victim);
    }
    // Both characters 180 high for the height test, whatever their models' boxes say.
    static void Tall(zCVob* v) {
        // For a character at (0, 0, 90) the box runs from 60 to 120 in z and from 0 to 180 in y.
        const zVEC3 p = v->GetPositionWorld();
        v->bbox3D.mins = p + zVEC3(-30, 0, -30);
        v->bbox3D.maxs = p + zVEC3(30, 180, 30);
    }
    // Null once the animation has stopped. ComboAt() checks for that; tests that use the result
    // directly must know that the attack still plays.
    zCModelAniActive* Running(int id) const { return model->GetActiveAni(id); }
    // Sets the attack's frame and runs one combo frame.
    int ComboAt(int id, int frame, int input) {
        // The frame is set outright instead of letting time pass, so a test can visit just the
        // frames it cares about. If the attack is over, HitCombo still runs and its answer is
        // returned.
        if (zCModelAniActive* a = Running(id)) a->SetActFrame(float(frame));
        // Repeated before every frame because the model may have put its own box back in the
        // meantime, and the height test would then see that one.
        Tall(npc);
        return ai->HitCombo(input);
    }
    zCParticleEmitter* Emitter(const char* name) {
        auto* e = new zCParticleEmitter;
        // The name has to be set before the insertion, as the list is sorted by it.
        e->name = name;
        e->shapeDimVec = zVEC3(1, 1, 1);
        zCParticleFX::SearchParticleEmitter(name); // sets the list's compare
        zCParticleFX::s_emitterPresetList.InsertSort(e);
        emitters.push_back(e);
        return e;
    }
    // The emitters of the spark carriers made since the last call (taken out of the world).
    std::vector<std::string> Sparks() {
        std::vector<std::string> out;
        zCArray<zCVob*> vobs;
        // The search also returns the characters, so the loop picks out the carriers by their
        // particle visual. It fills an array of its own, which stays intact while vobs are removed
        // from the world.
        world->SearchVobListByClass(&zCVob::classDef, vobs);
        for (zCVob* v : vobs)
            if (auto* fx = dynamic_cast<zCParticleFX*>(v->GetVisual())) {
                // Read before the removal, which may free the effect. A carrier without an emitter
                // gives "?", so a missing preset shows up as a failed comparison instead of a null
                // access.
                out.push_back(fx->GetEmitter() ? fx->GetEmitter()->name.ToStdString() : std::string("?"));
                world->RemoveVob(v);
            }
        return out;
    }
};

// ---- the tags --------------------------------------------------------------------------------------

TEST_F(FightTest, TheTagsOfTheAttackGiveLimbsStepsWindowsParadeAndMultiplier) {
    // The expected outcome of one tag set. An empty vector means that this kind of frame is not
    // checked, a null limb means that the slot must be empty, and a null warning means that none
    // may be logged.
    struct Case {
        const char* what;
        std::vector<Tag> tags;
        int comboMax;
        std::vector<int> hit, end, window; // per step; window as start, end pairs
        const char* limb0;
        const char* limb1;
        const char* warning;
    };
    // A value of 0 or less ends the reading of a list. "5 0 25" gives one step and leaves the 25
    // unread; "0 5" gives no step at all and a warning. Twelve numbers fill ten steps and the last
    // two are dropped.
    const Case cases[] = {
        {"three steps",
         {{"DEF_HIT_LIMB", "N2 N3"},
          {"DEF_OPT_FRAME", "5 15 25"},
          {"DEF_HIT_END", "10 20 30"},
          {"DEF_WINDOW", "6 9 16 19 26 29"}},
         3,
         {5, 15, 25},
         {10, 20, 30},
         {6, 9, 16, 19, 26, 29},
         "N2",
         "N3",
         nullptr},
        {"reading stops at a frame of 0",
         {{"DEF_OPT_FRAME", "5 0 25"}, {"DEF_WINDOW", "6 9 0 4"}},
         1,
         {5, 0, 0},
         {0, 0, 0},
         {6, 9, 0, 0},
         nullptr,
         nullptr,
         nullptr},
        {"no hit frame",
         {{"DEF_OPT_FRAME", "0 5"}},
         0,
         {0, 0},
         {},
         {},
         nullptr,
         nullptr,
         "No optimal Frames found."},
        {"no end frame", {{"DEF_HIT_END", "-3"}}, 0, {}, {0}, {}, nullptr, nullptr, "No EndFrames found."},
        {"no window",
         {{"DEF_WINDOW", "0 9"}},
         0,
         {},
         {},
         {0, 0},
         nullptr,
         nullptr,
         "No Combo-Window-Frames found."},
        {"at most ten steps",
         {{"DEF_OPT_FRAME", "1 2 3 4 5 6 7 8 9 10 11 12"}},
         10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {},
         {},
         nullptr,
         nullptr,
         nullptr},
        {"a node the model lacks leaves its slot empty",
         {{"DEF_HIT_LIMB", "NX N3"}},
         0,
         {},
         {},
         {},
         nullptr,
         "N3",
         nullptr},
    };
    int n = 0;
    std::vector<int> ids;
    for (const Case& c : cases)
        Attack(("T_TAGS" + std::to_string(n++)).c_str(), 40, c.tags);
    MakeFighter();
    // The counter starts again so that each case finds the animation registered for it above,
    // T_TAGS0 for the first and so on.
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one case only, so a warning of an earlier case is not counted again.
        testsupport::LogCapture log;
        // The same controller serves all cases, so this also shows that the old steps are cleared:
        // the first case leaves 5, 15, 25 behind and the second expects 5, 0, 0.
        ai->StartHitCombo(Id(("T_TAGS" + std::to_string(n++)).c_str()), nullptr);
        EXPECT_EQ(ai->comboMax, c.comboMax);
        for (std::size_t i = 0; i < c.hit.size(); ++i)
            EXPECT_EQ(ai->comboInfo[i].hitOptFrame, c.hit[i]) << "step " << i;
        for (std::size_t i = 0; i < c.end.size(); ++i)
            EXPECT_EQ(ai->comboInfo[i].hitEndFrame, c.end[i]) << "step " << i;
        // Two entries per step: for step 1 of the first case, entries 2 and 3 give the window 16
        // to 19.
        for (std::size_t i = 0; i < c.window.size() / 2; ++i) {
            EXPECT_EQ(ai->comboInfo[i].comboStartFrame, c.window[2 * i]) << "step " << i;
            EXPECT_EQ(ai->comboInfo[i].comboEndFrame, c.window[2 * i + 1]) << "step " << i;
        }
        EXPECT_EQ(ai->hitLimbs[0], c.limb0 ? model->SearchNode(c.limb0) : nullptr);
        EXPECT_EQ(ai->hitLimbs[1], c.limb1 ? model->SearchNode(c.limb1) : nullptr);
        if (c.warning)
            EXPECT_EQ(log.Count(c.warning), 1);
        else
            EXPECT_EQ(log.Count("U: ANI: No"), 0);
    }
}

TEST_F(FightTest, ParadeWindowDirectionsAndMultiplierComeFromTheirTags) {
    Attack(
        "T_ATTACK", 40,
        {{"DEF_PAR_FRAME", "3 12"}, {"DEF_DIR", "LRO"}, {"DEF_DAM_MULTIPLY", "1.5"}, {"DEF_OPT_FRAME", "5"}});
    MakeFighter();
    // a step of the previous attack must not linger
    ai->comboInfo[2].hitOptFrame = 99;
    ai->StartHitCombo(Id("T_ATTACK"), nullptr);
    EXPECT_EQ(ai->paradeBeginFrame, 3);
    EXPECT_EQ(ai->paradeEndFrame, 12);
    EXPECT_EQ(ai->comboInfo[0].comboDir, 'L');
    EXPECT_EQ(ai->comboInfo[1].comboDir, 'R');
    EXPECT_EQ(ai->comboInfo[2].comboDir, 'O');
    EXPECT_EQ(ai->comboInfo[2].hitOptFrame, 0);
    // The multiplier is kept on the character, not on the controller like the other values.
    EXPECT_FLOAT_EQ(npc->GetDamageMultiplier(), 1.5f);
    EXPECT_EQ(ai->GetHitDirection(), "0") << "the parades are named for direction 0 whatever the letter";
}

TEST_F(FightTest, WithoutLimbTagsTheModelsOwnListIsReadUpToANodeItLacks) {
    auto* ev = new zCModelAniEvent;
    ev->tagString = "DEF_HIT_LIMB";
    // NX is not in the model. Here the reading ends at it, so N2 is never reached, whereas in an
    // animation's own tag a missing node just leaves its slot empty and the next name is still
    // read.
    ev->string[0] = "N3 NX N2";
    proto->modelEvents.InsertEnd(ev);
    Attack("T_ATTACK", 40, {{"DEF_OPT_FRAME", "5"}});
    Attack("T_LIMBED", 40, {{"DEF_HIT_LIMB", "N2"}});
    MakeFighter();
    ai->StartHitCombo(Id("T_ATTACK"), nullptr);
    EXPECT_EQ(ai->hitLimbs[0], model->SearchNode("N3"));
    EXPECT_EQ(ai->hitLimbs[1], nullptr);
    EXPECT_EQ(ai->hitLimbs[2], nullptr) << "the search ended at the missing node";
    ai->StartHitCombo(Id("T_LIMBED"), nullptr);
    EXPECT_EQ(ai->hitLimbs[0], model->SearchNode("N2")) << "the animation's own limbs win";
}

// ---- the combo ---------------------------------------------------------------------------------------

// Three steps: hits at 5, 15, 25, ends at 10, 20, 30, windows 6-9, 16-19, 26-29.
const std::vector<Tag> kThreeSteps = {{"DEF_HIT_LIMB", "N2"},
                                      {"DEF_OPT_FRAME", "5 15 25"},
                                      {"DEF_HIT_END", "10 20 30"},
                                      {"DEF_WINDOW", "6 9 16 19 26 29"}};

TEST_F(FightTest, AnInputInTheWindowChainsTheNextStepAndTheThirdWrapsToTheFirst) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, nullptr);
    EXPECT_TRUE(ai->IsInPreHit());
    EXPECT_FALSE(ComboAt(id, 3, 0)) << "no input yet: the attack would end after this step";
    // an input at the window's last frame but one holds the step until its end
    EXPECT_TRUE(ComboAt(id, 8, 1)) << "the attack goes on";
    // An input at frame 8 is already at 9 - 1, the place to which a jump would lead, so the
    // chaining waits for the step's end at frame 10.
    EXPECT_EQ(ai->comboNr, 0);
    // False although the combo went on: the step that has just begun has no input of its own yet.
    EXPECT_FALSE(ComboAt(id, 10, 0));
    EXPECT_EQ(ai->comboNr, 1) << "the next step began at the end frame";
    EXPECT_TRUE(ai->canEnableNextCombo) << "the new step takes one input again";
    ComboAt(id, 12, 0);
    // an earlier input in the window jumps the animation on and begins the next step at once
    ComboAt(id, 17, 1);
    EXPECT_EQ(ai->comboNr, 2);
    // The target is one frame before the window closes, 19 - 1 = 18. The cast drops the fraction
    // that the frame time may add.
    EXPECT_EQ(int(Running(id)->actFrame), 18) << "the animation jumps to the window's end";
    ComboAt(id, 22, 0);
    EXPECT_TRUE(ai->IsInPreHit());
    // The third step takes its input in the window 26 to 29. There is no fourth step, so the
    // number goes back to 0.
    ComboAt(id, 27, 1);
    EXPECT_TRUE(ai->IsInPostHit()) << "the jump left the window";
    EXPECT_EQ(ai->comboNr, 0) << "after the third step the combo starts over";
}

TEST_F(FightTest, AnInputOutsideTheWindowUsesUpTheStepsOneInput) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, nullptr);
    // Frame 3 lies before the window 6 to 9. The input is not kept for later but spent, which is
    // why the well-timed one at frame 7 can't chain any more.
    EXPECT_FALSE(ComboAt(id, 3, 1));
    EXPECT_FALSE(ai->canEnableNextCombo);
    EXPECT_FALSE(ComboAt(id, 7, 1)) << "the second input of the step is ignored";
    EXPECT_TRUE(ai->IsInCombo());
    // At the end frame with nothing chained the attack is over, and the number stays at 0.
    EXPECT_FALSE(ComboAt(id, 10, 0));
    EXPECT_EQ(ai->comboNr, 0);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_FISTRUN"}) << "the attack ended in the stand";
}

TEST_F(FightTest, TheHitLandsOnceAtTheHitFrameOfEachStep) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    MakeVictim(90, false);
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, victim);
    ComboAt(id, 4, 0);
    EXPECT_TRUE(victim->hits.empty()) << "before the hit frame";
    ComboAt(id, 5, 0);
    // The input does two things here. It shows that the frame after the hit doesn't strike again,
    // and it chains the second step, without which frame 15 would bring no second blow.
    ComboAt(id, 6, 1);
    ASSERT_EQ(victim->hits.size(), 1u);
    const D& d = victim->hits[0];
    // Compared as a whole, so a field that is marked valid in addition, or no longer marked, fails
    // the test as well.
    EXPECT_EQ(d.validFields, 0x38Fu);
    EXPECT_EQ(d.attackerNpc, npc);
    EXPECT_EQ(d.attackerVob, npc);
    EXPECT_EQ(d.weapon, nullptr);
    EXPECT_EQ(d.weaponModes, D::kModeFist);
    EXPECT_EQ(d.damage[oEDamageIndex_Blunt], 7u);
    EXPECT_EQ(d.damageTypes, std::uint32_t(oEDamageType_Blunt));
    // This is the attacker's state, not the victim's.
    EXPECT_EQ(npc->GetBodyState(), BS_HIT);
    ComboAt(id, 14, 0);
    EXPECT_EQ(victim->hits.size(), 1u);
    ComboAt(id, 15, 0);
    EXPECT_EQ(victim->hits.size(), 2u) << "the second step's hit";
}

// Calls CreateHit directly, without an attack running. Only the choice of victim and the mode bits
// are tested, not the timing or the reach, and no limb is set that could supply a contact point.
TEST_F(FightTest, WhoIsHitAndWithWhichModeBits) {
    struct Case {
        const char* what;
        int mode;
        bool player, enemy;
        float distance;
        bool hit;
        std::uint32_t modes;
    };
    const Case cases[] = {
        {"fists at the enemy", NPC_WEAPON_FIST, false, true, 90, true, D::kModeFist},
        {"one-handed", NPC_WEAPON_1HS, false, true, 90, true, D::kModeMelee},
        {"dagger", NPC_WEAPON_DAG, false, true, 90, true, D::kModeMelee},
        {"magic", NPC_WEAPON_MAG, false, true, 90, true, D::kModeMagic},
        {"not the enemy of a character the AI leads", NPC_WEAPON_FIST, false, false, 90, false, 0},
        {"the player strikes anyone", NPC_WEAPON_FIST, true, false, 90, true, D::kModeFist},
    };
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    MakeVictim(90, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        victim->hits.clear();
        npc->fightMode = c.mode;
        // The player is a static pointer shared by all tests, so it is put back to null after the
        // loop; otherwise it would outlast this character.
        oCNpc::player = c.player ? npc : nullptr;
        npc->SetEnemy(c.enemy ? victim : nullptr);
        ai->CreateHit(victim);
        ASSERT_EQ(victim->hits.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(victim->hits[0].weaponModes, c.modes);
            EXPECT_EQ(victim->hits[0].hitLocation, victim->GetPositionWorld()) << "no limb contact";
        }
    }
    oCNpc::player = nullptr;
    victim->hits.clear();
    // A blow without a target must be ignored.
    ai->CreateHit(nullptr);
    EXPECT_TRUE(victim->hits.empty());
}

TEST_F(FightTest, OutOfReachTheHitFrameStrikesNobody) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    MakeVictim(200, false);
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, victim);
    ComboAt(id, 5, 0);
    EXPECT_TRUE(victim->hits.empty()) << "the near face stands 170 away, beyond the range of 100";
    EXPECT_FALSE(ai->comboCanHit) << "the step's hit is spent all the same";
}

// ---- parades -------------------------------------------------------------------------------------

TEST_F(FightTest, AParadeFacingTheAttackerTakesNoDamageAndMakesSparks) {
    Attack("T_ATTACK", 40, kThreeSteps);
    AddAni("T_1HPARADE_0", 20, 1, "", "S_1HRUN");
    AddAni("T_1HPARADEJUMPB", 20, 1, "", "S_1HRUN");
    MakeFighter(NPC_WEAPON_1HS);
    MakeVictim(90, true);
    Emitter("CPFX_IAI_WOOD");
    Emitter("CPFX_IAI_METAL_WOOD");
    victim->fightMode = NPC_WEAPON_1HS;
    // The victim has to look at the attacker, because a parade doesn't hold from behind.
    victim->SetHeadingYWorld(npc);
    zCModel* defence = victim->GetModel();
    const int id = Id("T_ATTACK");

    // not parading: hit
    ai->StartHitCombo(id, victim);
    // The control case: the same blow at the same distance lands, so the missing damage further
    // down is due to the parade alone.
    ComboAt(id, 5, 0);
    EXPECT_EQ(victim->hits.size(), 1u);

    defence->StartAni("T_1HPARADE_0", 0);
    EXPECT_TRUE(victim->GetAnictrl()->CanParade(npc));
    // A fresh start gives the attack its hit back, which the blow before has used up.
    ai->StartHitCombo(id, victim);
    EXPECT_FALSE(ComboAt(id, 5, 0)) << "a parried blow ends the attack's frame";
    EXPECT_EQ(victim->hits.size(), 1u) << "no damage through a parade";
    EXPECT_EQ(Sparks(), std::vector<std::string>{"CPFX_IAI_WOOD"})
        << "bare hands on both sides sound of wood";

    // a metal weapon against bare hands: both names, in byte order
    auto* sword = new oCItem;
    sword->material = SND_MAT_METAL;
    // The slot has to exist before something can be put into it.
    npc->CreateInvSlot(zSTRING(NPC_NODE_RIGHTHAND));
    npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), sword, 0);
    sword->Release();
    // Called directly, with no need for a blow. The attacker now counts as metal and the
    // empty-handed victim as wood; METAL sorts before WOOD, so the name is the same whichever side
    // holds the metal.
    ai->StartParadeEffects(victim);
    EXPECT_EQ(Sparks(), std::vector<std::string>{"CPFX_IAI_METAL_WOOD"});

    // fly damage cannot be parried
    npc->damage[oEDamageIndex_Fly] = 3;
    ai->StartHitCombo(id, victim);
    ComboAt(id, 5, 0);
    EXPECT_EQ(victim->hits.size(), 2u);
    npc->damage[oEDamageIndex_Fly] = 0;
}

TEST_F(FightTest, WhenAParadeHolds) {
    // The parade is the animation the defender plays, null for none. The attacker is described by
    // its guild and its weapon mode, and behind turns the defender's back to it.
    struct Case {
        const char* what;
        const char* parade;
        int defenderMode;
        bool attackerHuman, attackerFists, behind;
        bool holds;
    };
    const Case cases[] = {
        {"a plain parade", "T_1HPARADE_0", NPC_WEAPON_1HS, true, false, false, true},
        {"from behind", "T_1HPARADE_0", NPC_WEAPON_1HS, true, false, true, false},
        {"no parade plays", nullptr, NPC_WEAPON_1HS, true, false, false, false},
        {"a beast's claws against a plain parade", "T_1HPARADE_0", NPC_WEAPON_1HS, false, true, false, false},
        {"a beast's claws against a jump back", "T_1HPARADEJUMPB", NPC_WEAPON_1HS, false, true, false, true},
        {"a jump back needs a one- or two-handed weapon", "T_FISTPARADEJUMPB", NPC_WEAPON_FIST, true, false,
         false, false},
        {"a name that begins with PARADE does not count", "PARADE_X", NPC_WEAPON_1HS, true, false, false,
         false},
    };
    AddAni("T_1HPARADE_0", 20, 1, "", "S_1HRUN");
    AddAni("T_1HPARADEJUMPB", 20, 1, "", "S_1HRUN");
    AddAni("T_FISTPARADEJUMPB", 20, 1, "", "S_FISTRUN");
    AddAni("PARADE_X", 20, 1, "", "S_1HRUN");
    MakeFighter();
    MakeVictim(90, true);
    zCModel* defence = victim->GetModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the parade of the case before. Without it the case with no parade would still find
        // one playing.
        defence->StopAnisLayerRange(0, 100);
        if (c.parade) defence->StartAni(zSTRING(c.parade), 0);
        victim->fightMode = c.defenderMode;
        // Guild 1 counts as human here and 40 as a beast.
        npc->trueGuild = c.attackerHuman ? 1 : 40;
        npc->fightMode = c.attackerFists ? NPC_WEAPON_FIST : NPC_WEAPON_1HS;
        // The attacker stands at the origin and the defender at z = 90. Looking at z = 1000 turns
        // its back to the attacker, looking at the origin turns its face.
        victim->SetHeadingYWorld(c.behind ? zVEC3(0, 0, 1000) : zVEC3(0, 0, 0));
        EXPECT_EQ(victim->GetAnictrl()->CanParade(npc), c.holds ? 1 : 0);
    }
    EXPECT_EQ(victim->GetAnictrl()->CanParade(nullptr), 0);
}

// ---- the level ---------------------------------------------------------------------------------------

struct LevelHitTest : FightTest {
    // The polygons point to these vertices and the world's tree points to the polygons, neither
    // owning the other, so the fixture keeps both alive.
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    zCMaterial* wood = nullptr;

    // Torn down from the user to the used: first the base with its world, then the polygons, then
    // the vertices and last the material the polygons refer to.
    void TearDown() override {
        FightTest::TearDown();
        polys.clear();
        verts.clear();
        if (wood) wood->Release();
    }
    // A wall across x through the centre of the first limb's box.
    void Wall(zTMat_Group group) {
        // Needs a started attack, because the limbs are set by StartHitCombo. The box is taken in
        // the current pose, so the wall meets the limb only while the attack stands at that frame.
        const zVEC3 c = model->GetBBox3DNodeWorld(ai->hitLimbs[0]).GetCenter();
        // Only one material is remembered for the release, so a test may build one wall.
        wood = new zCMaterial(zSTRING("WALL"));
        wood->SetMatGroup(group);
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        // All four corners share the limb's x, which makes a square of 20 by 20 with the limb's
        // centre in its middle.
        const zVEC3 corners[4] = {c + zVEC3(0, -10, -10), c + zVEC3(0, 10, -10), c + zVEC3(0, 10, 10),
                                  c + zVEC3(0, -10, 10)};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        // The normal is computed from the corners, so all four must be set by now.
        poly->CalcNormal();
        poly->SetMaterial(wood);
        world->GetBspTree().AddPoly(poly);
    }
};

TEST_F(LevelHitTest, ALimbThatMeetsAWallBeforeTheWindowMakesSparksOfItsMaterialOnce) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter(NPC_WEAPON_1HS);
    Emitter("CPFX_IAI_WOOD");
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, nullptr);
    Wall(zMAT_GROUP_WOOD);
    // Frame 7 is past the window's start at 6, and from there the level is no longer tested.
    Running(id)->SetActFrame(7);
    EXPECT_FALSE(ai->CheckMeleeWeaponHitsLevel(nullptr)) << "inside the window it is too late";
    // back to the pose the wall was put against
    Running(id)->SetActFrame(0);
    world->worldFlags |= 2;
    EXPECT_FALSE(ai->CheckMeleeWeaponHitsLevel(nullptr)) << "the world asks for no sparks";
    // The refused calls above have not used up the strike: the next one still succeeds.
    world->worldFlags &= ~2;
    EXPECT_TRUE(ai->CheckMeleeWeaponHitsLevel(nullptr));
    EXPECT_EQ(Sparks(), std::vector<std::string>{"CPFX_IAI_WOOD"});
    EXPECT_FALSE(ai->CheckMeleeWeaponHitsLevel(nullptr)) << "once per step";
    Running(id)->SetActFrame(0);
    // Restarting the attack, not setting the frame back, is what allows another strike.
    ai->StartHitCombo(id, nullptr);
    EXPECT_TRUE(ai->CheckMeleeWeaponHitsLevel(nullptr)) << "a new attack may strike the wall again";
}

TEST_F(LevelHitTest, TheWallsMaterialGroupNamesTheSparks) {
    const std::pair<zTMat_Group, const char*> cases[] = {
        {zMAT_GROUP_METAL, "CPFX_IAI_METAL"}, {zMAT_GROUP_STONE, "CPFX_IAI_STONE"},
        {zMAT_GROUP_WOOD, "CPFX_IAI_WOOD"},   {zMAT_GROUP_EARTH, "CPFX_IAI_CLAY"},
        {zMAT_GROUP_WATER, "CPFX_IAI_GLAS"},  {zMAT_GROUP_SNOW, "CPFX_IAI_LEATHER"},
        {zMAT_GROUP_UNDEF, "CPFX_IAI_STONE"}};
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter(NPC_WEAPON_1HS);
    // one preset per name (stone stands for two groups): the list removes by name, so a twin
    // would stay listed after the fixture deleted it
    std::set<std::string> names;
    // insert() reports whether the name is new, so the seven cases make six presets.
    for (const auto& c : cases)
        if (names.insert(c.second).second) Emitter(c.second);
    const int id = Id("T_ATTACK");
    ai->StartHitCombo(id, nullptr);
    Wall(zMAT_GROUP_UNDEF);
    for (const auto& [group, name] : cases) {
        SCOPED_TRACE(name);
        // The polygon refers to the material itself, so changing the group here is enough and one
        // wall serves all cases.
        wood->SetMatGroup(group);
        ai->StartHitCombo(id, nullptr);
        // Stops the test on failure, since the sparks compared next exist only if the wall was
        // struck. Sparks() also clears them away, so each case sees just its own.
        ASSERT_TRUE(ai->CheckMeleeWeaponHitsLevel(nullptr));
        EXPECT_EQ(Sparks(), std::vector<std::string>{name});
    }
}

TEST_F(FightTest, AnInterruptedAttackEndsAndLeavesEveryPhase) {
    Attack("T_ATTACK", 40, kThreeSteps);
    MakeFighter();
    const int id = Id("T_ATTACK");
    // With no attack running the controller counts as past the hit, not before it. Code that asks
    // for the phase gets the same answer as after a finished blow.
    EXPECT_TRUE(ai->IsInPostHit()) << "no attack";
    EXPECT_FALSE(ai->IsInPreHit());
    EXPECT_FALSE(ai->IsInCombo());
    ai->StartHitCombo(id, nullptr);
    ai->HitInterrupt();
    // -1 stands for no attack.
    EXPECT_EQ(ai->hitAniID, -1);
    EXPECT_FALSE(Plays("T_ATTACK"));
    EXPECT_TRUE(ai->endCombo);
    EXPECT_FALSE(ai->comboCanHit);
    // A late input must not bring the interrupted attack back.
    EXPECT_FALSE(ai->HitCombo(1));
}

} // namespace
