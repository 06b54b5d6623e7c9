// Headless on the demo: the hero, with a bow and arrows made here in place of the items, draws
// the bow on its game key, finds the demo's archer in focus and shoots him on the action key; the
// arrow flies in a small level under the collision detector, and its damage reaches the archer
// through the damage road. On a spell book made here, the magic keys invest, cast and fail, and
// Enter ends a transformation.

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/combat/oRangedCombat.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/items/oAIVobMove.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/session/oGame.h"
#include "platform/dinput7/dinput7_keys.h"
#include "tests/engine/world/spatial/collision_support.h"
#include "tests/game/npc/combat/fight_keys.h"
#include "tests/game/npc/combat/spell_fakes.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

std::string Demo(const std::string& rel) {
    return testsupport::ReadFileBytes(testsupport::Source("demo/data/" + rel));
}

// Logical keys held or pressed once, and raw keys pressed once.
struct tKeys : faitest::tKeys {
    std::set<int> raw;
    int KeyToggled(int key) override { return raw.count(key) ? 1 : 0; }
};

zCWorld* s_world = nullptr;

// What reached the damage road: the victim, the attacker and the weapon modes of each hit.
struct tHit {
    oCNpc* victim;
    oCNpc* attacker;
    std::uint32_t modes;
};
std::vector<tHit> s_hits;
// A character that notes every hit before its damage road runs.
class tRecordingNpc : public oCNpc {
public:
    void OnDamage(oSDamageDescriptor& d) override {
        s_hits.push_back({this, d.attackerNpc, d.weaponModes});
        oCNpc::OnDamage(d);
    }
};

// The instance number the arrows and the bow's munition share.
constexpr int kArrow = 4711;

struct RangedDemoTest : npctest::NpcTest {
    zCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    oCNpc* archer = nullptr;
    oCAIHuman* heroAI = nullptr;
    tKeys keys;
    zCInput* savedInput = nullptr;
    int savedControls = 1;
    float savedFrame = 0, savedSecs = 0, savedTotal = 0;
    zTVobModelHooks savedModelHooks;
    zCCollisionDetector* savedDetector = nullptr;
    std::unique_ptr<zCCollisionDetector> detector;
    std::unique_ptr<oCGame> game;
    oCCharacterProvider characters;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCMaterial*> materials;

    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(Demo("scripts/content/ai/damage.d") + Demo("scripts/content/ai/gil_values.d") +
                       Demo("scripts/content/ai/ranged.d") + Demo("scripts/content/focus.d"));
        oCNpcFocus::InitFocusModes();
        CopyModels();
        savedModelHooks = zCVob::S_GetModelHooks();
        zCModel::S_InstallVobHooks();
        savedDetector = zCVob::s_poCollisionDetector;
        detector = std::make_unique<zCCollisionDetector>();
        zCCollObjectBase::S_RegisterCollisionTestFuncs(detector.get());
        zCVob::s_poCollisionDetector = detector.get();
        oCCollObjectCharacter::S_RegisterCollisionTestFuncs();

        // what the program installs for the hero's control, the messages and the damage
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallAIMessageHandlers();
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallWeaponHandlers();
        oInstallRangedCombat();
        oServices::SetCharacters(&characters);
        oCNpc::InstallDamageHandlers();
        oCNpc::S_ResetDamageConstants();
        newNpc = []() -> oCNpc* { return new tRecordingNpc; };
        s_hits.clear();
        oCNpc::InstallAttackHandlers();
        game = std::make_unique<oCGame>();

        world = new zCWorld;
        s_world = world;
        npctest::FakeSession::Session().getWorld = []() -> zCWorld* { return s_world; };

        savedFrame = ztimer.frameTimeFloat, savedSecs = ztimer.frameTimeFloatSecs;
        savedTotal = ztimer.totalTimeFloat;
        savedInput = zinput;
        zinput = &keys;
        savedControls = oCNpc::s_bUseOldControls;
        oCNpc::s_bUseOldControls = 0;
        zSRand(7);
    }
    void TearDown() override {
        oCNpc::player = nullptr;
        for (oCNpc* n : {hero, archer}) {
            if (!n) continue;
            n->SetEnemy(nullptr);
            n->ClearFocusVob();
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->DeleteHumanAI();
        }
        world->Release();
        s_world = nullptr;
        polys.clear();
        verts.clear();
        for (zCMaterial* m : materials)
            m->Release();
        game.reset();
        oCNpcFocus::ExitFocusModes();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::ExitFightAI();
        oServices::SetCharacters(nullptr);
        oCNpc::s_bUseOldControls = savedControls;
        zinput = savedInput;
        ztimer.frameTimeFloat = savedFrame, ztimer.frameTimeFloatSecs = savedSecs;
        ztimer.totalTimeFloat = savedTotal;
        zCVob::s_poCollisionDetector = savedDetector;
        NpcTest::TearDown();
        zCVob::S_SetModelHooks(savedModelHooks);
    }

    // ---- the level ----
    zCMaterial* Material(const char* group) {
        auto* m = new zCMaterial;
        m->SetMatGroupByString(zSTRING(group));
        materials.push_back(m);
        return m;
    }
    // A stone floor at height 0, and a wooden wall across the way at z facing the hero.
    void Level(float wallZ) {
        colltest::AddFloorAndWall(*world, verts, polys, wallZ, Material("STONE"), Material("WOOD"));
    }

    // ---- the characters ----
    // A demo character standing on the floor at (x, z), facing +z, in the world.
    oCNpc* Stand(const char* instance, float x, float z) {
        oCNpc* npc = NewHuman(instance);
        npc->SetPositionWorld(zVEC3(x, 0, z));
        const float lift = -npc->GetBBox3DWorld().mins.y;
        npc->SetPositionWorld(zVEC3(x, lift + 1, z));
        npc->SetCollDet(1);
        world->AddVob(npc);
        npc->InitHumanAI();
        npc->SetSleeping(0);
        return npc;
    }
    void Hero() {
        hero = Stand("PC_HERO", 0, 0);
        oCNpc::player = hero;
        heroAI = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
        ASSERT_NE(heroAI, nullptr);
    }
    // A bow of the given point damage on the hero's back and a stack of its arrows (an arrow
    // takes the bow's damage as it is nocked).
    void GiveBowAndArrows(int arrows, int damage) {
        auto* quiver = new oCItem;
        quiver->instanceIndex = kArrow;
        quiver->mainflag = ITM_CAT_MUN;
        quiver->flags = 0x8; // munition
        quiver->amount = arrows;
        hero->PutInInv(quiver);
        quiver->Release();
        auto* bow = new oCItem;
        bow->instanceIndex = kArrow + 1; // an inventory takes only items of an instance
        bow->mainflag = ITM_CAT_FF;
        bow->flags = ITM_CAT_FF | 0x80000;
        bow->munition = kArrow;
        bow->damageType = oEDamageType_Point;
        bow->damage[oEDamageIndex_Point] = bow->damageTotal = damage;
        hero->PutInInv(bow);
        hero->Equip(bow);
        bow->Release();
    }
    // Armour of metal worn by the character.
    void GiveMetalArmour(oCNpc* npc) {
        auto* armour = new oCItem;
        armour->instanceIndex = kArrow + 2;
        armour->mainflag = ITM_CAT_ARMOR;
        armour->flags = ITM_CAT_ARMOR;
        armour->wear = 1;
        armour->material = 2;
        npc->PutInInv(armour);
        npc->Equip(armour);
        armour->Release();
    }
    // The archer at the distance ahead of the hero, facing him; the hero with bow and arrows
    // and his talent with the bow (the focus search finds the archer once the bow is out).
    void Duel(float distance, int bowTalent) {
        Level(2500);
        Hero();
        archer = Stand("ARCHER_ODO", 0, distance);
        archer->ForceRotation(180);
        GiveBowAndArrows(5, 15);
        hero->hitChance[3] = bowTalent;
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    // The hero draws the bow on its game key, aims at his focus by himself and shoots with the
    // action key held; the arrow in flight.
    oCItem* DrawAimAndShoot() {
        Press(dinput7::DIK_2);
        EXPECT_TRUE(Until([&] {
            return hero->GetWeaponMode() == NPC_WEAPON_BOW && hero->GetEM()->IsEmpty(1);
        })) << "weapon mode "
            << hero->GetWeaponMode();
        oCItem* nocked = hero->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        EXPECT_TRUE(nocked && nocked->GetInstance() == kArrow) << "an arrow in the hand";
        EXPECT_TRUE(Until([&] { return Plays(hero, "S_BOWAIM"); })) << "aiming";
        keys.held.insert(GAME_ACTION);
        const bool left = Until([&] { return !Arrows().empty(); }, 10);
        keys.held.erase(GAME_ACTION);
        EXPECT_TRUE(left) << "the arrow left";
        return left ? Arrows().front() : nullptr;
    }

    // ---- frames ----
    // One frame of 40 ms of the world: the characters, the arrows and the messages.
    void Frame() {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        ztimer.frameTimeFloatSecs = 0.04f;
        ztimer.totalTimeFloat += 40;
        world->DoFrameActivity();
        keys.once.clear();
        keys.raw.clear();
    }
    // Frames until the condition holds (at most max); whether it did.
    template <class F> bool Until(F done, int max = 100) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A raw game key pressed once, as the session hears it.
    void Press(int raw) {
        keys.raw.insert(raw);
        game->HandleEvent(raw);
    }
    // The names of the hero's active animations.
    std::set<std::string> ActiveAnis() const {
        std::set<std::string> out;
        zCModel* m = hero->GetModel();
        for (int k = 0; k < m->numActiveAnis; ++k)
            out.insert(m->aniChannels[k]->protoAni->GetAniName().ToChar());
        return out;
    }
    bool Plays(oCNpc* npc, const char* ani) const {
        return npc->GetModel()->IsAnimationActive(zSTRING(ani)) != 0;
    }
    std::vector<oCItem*> Arrows() const {
        std::vector<oCItem*> out;
        zCArray<zCVob*> vobs;
        world->SearchVobListByClass(&oCItem::classDef, vobs, nullptr);
        for (zCVob* v : vobs)
            if (dynamic_cast<oCAIArrow*>(v->GetAI())) out.push_back(static_cast<oCItem*>(v));
        return out;
    }
};

TEST_F(RangedDemoTest, TheHeroDrawsHisBowAndShootsTheArcher) {
    // within the near distance a full talent is a sure hit
    Duel(800, 100);
    const int hp = archer->attribute[NPC_ATR_HITPOINTS];
    oCItem* arrow = DrawAimAndShoot();
    ASSERT_NE(arrow, nullptr);
    auto* flight = static_cast<oCAIArrow*>(arrow->GetAI());
    EXPECT_EQ(flight->ownerNpc, hero);
    EXPECT_EQ(flight->target, archer);
    EXPECT_EQ(arrow->GetFullDamage(), 15) << "the bow's damage";

    ASSERT_TRUE(Until([&] { return !s_hits.empty(); }, 40)) << "the arrow's damage reached the archer";
    ASSERT_EQ(s_hits.size(), 1u) << "one hit per arrow";
    EXPECT_EQ(s_hits[0].victim, archer);
    EXPECT_EQ(s_hits[0].attacker, hero);
    EXPECT_EQ(s_hits[0].modes, static_cast<std::uint32_t>(oCNpc::oSDamageDescriptor::kModeRanged));
    // the bow's point damage and the hero's dexterity, less the archer's protection
    const int expected =
        15 + hero->GetAttribute(NPC_ATR_DEXTERITY) - archer->GetProtectionByIndex(oEDamageIndex_Point);
    EXPECT_EQ(hp - archer->attribute[NPC_ATR_HITPOINTS], expected);
    EXPECT_GT(flight->timeLeft, 0) << "the arrow stopped in him and fades";
    EXPECT_FALSE(arrow->GetPhysicsEnabled());

    // the reload nocks the next arrow and the hero aims on
    EXPECT_TRUE(
        Until([&] { return Plays(hero, "S_BOWAIM") && hero->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND)); }, 40));
    EXPECT_EQ(hero->inventory.IsIn(kArrow, 1)->amount, 3) << "two of five arrows taken";
}

TEST_F(RangedDemoTest, AHopelessShotBouncesOffMetalArmour) {
    // from the near distance on, no talent means no chance
    Duel(1100, 0);
    GiveMetalArmour(archer);
    const int hp = archer->attribute[NPC_ATR_HITPOINTS];
    oCItem* arrow = DrawAimAndShoot();
    ASSERT_NE(arrow, nullptr);
    auto* flight = static_cast<oCAIArrow*>(arrow->GetAI());
    ASSERT_TRUE(Until([&] { return flight->timeLeft != -1; }, 40)) << "the arrow struck";
    EXPECT_EQ(flight->hitGranted, 0);
    EXPECT_TRUE(arrow->GetPhysicsEnabled()) << "it flies on, falling";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(s_hits.empty());
    EXPECT_EQ(archer->attribute[NPC_ATR_HITPOINTS], hp);
}

// The hero with a spell book made here holding one rune (spell 6, whose animations the demo's
// "spellFXAniLetters" name "FIB"), magic drawn on its game key and the archer in focus.
struct MagicDemoTest : RangedDemoTest {
    spelltest::tstBook* book = nullptr;
    spelltest::tstSpell* spell = nullptr;
    std::vector<std::string> journal;

    void TearDown() override {
        if (spell) spell->Release();
        RangedDemoTest::TearDown();
    }
    void Caster() {
        Level(2500);
        Hero();
        archer = Stand("ARCHER_ODO", 0, 600);
        archer->ForceRotation(180);
        auto* rune = new oCItem;
        rune->instanceIndex = kArrow + 3;
        rune->mainflag = ITM_CAT_RUNE; // the inventory files it by its main category
        rune->flags = 0x200;
        rune->spell = 6;
        hero->PutInInv(rune);
        rune->Release();
        spell = new spelltest::tstSpell;
        spell->spellID = 6;
        spell->journal = &journal;
        book = new spelltest::tstBook;
        book->spell = spell;
        book->rune = rune;
        book->Register(rune, 1);
        // in place of the book the hero's script gave him, which goes
        delete hero->spellBook;
        hero->spellBook = book;

        for (int i = 0; i < 3; ++i)
            Frame();
        // the magic key draws the magic
        Press(dinput7::DIK_3);
        ASSERT_TRUE(Until([&] {
            return hero->GetWeaponMode() == NPC_WEAPON_MAG && hero->GetEM()->IsEmpty(1);
        })) << "weapon mode "
            << hero->GetWeaponMode();
        ASSERT_TRUE(Until([&] { return Plays(hero, "S_MAGRUN"); }));
        ASSERT_TRUE(Until([&] { return hero->GetFocusVob() == archer; })) << "the archer comes into focus";
        journal.clear();
    }
    using tFrames = std::vector<std::set<std::string>>;
    // Frames with the action key held, then frames after letting go; the animations of each.
    tFrames HoldAction(int held, int after) {
        tFrames seen;
        keys.held.insert(GAME_ACTION);
        for (int i = 0; i < held + after; ++i) {
            if (i == held) keys.held.erase(GAME_ACTION);
            Frame();
            seen.push_back(ActiveAnis());
        }
        return seen;
    }
    // How often the animation started in the frames; the first frame it played in (-1: never).
    static int Starts(const tFrames& seen, const char* ani) {
        int n = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            n += seen[i].count(ani) && (i == 0 || !seen[i - 1].count(ani)) ? 1 : 0;
        return n;
    }
    static int First(const tFrames& seen, const char* ani) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].count(ani)) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(MagicDemoTest, HoldingTheActionKeyInvestsThenCastsAndLettingGoReleases) {
    Caster();
    book->castAt = 3;
    spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
    const tFrames seen = HoldAction(30, 20);
    // three steps of mana; the spell, ready, is set up once more and cast while the key is
    // held; a spell cast in the press is not told of the release
    const std::vector<std::string> calls = {"setup", "invest", "setup", "invest",
                                            "setup", "invest", "setup", "cast"};
    EXPECT_EQ(journal, calls);
    EXPECT_EQ(book->setupTarget, archer) << "set up on the focus";
    EXPECT_EQ(book->castMana, 3);
    // the invest loop, the cast loop, and back to the magic stand
    EXPECT_EQ(Starts(seen, "S_FIBCAST"), 1);
    EXPECT_EQ(Starts(seen, "S_FIBSHOOT"), 1);
    EXPECT_LT(First(seen, "S_FIBCAST"), First(seen, "S_FIBSHOOT"));
    EXPECT_TRUE(seen.back().count("S_MAGRUN") && !seen.back().count("S_FIBSHOOT"));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_MAG) << "a rune stays in hand";

    // let go before the spell is ready: the spell is told once, and an invested one goes off
    journal.clear();
    book->castAt = 0;
    HoldAction(2, 20);
    const std::vector<std::string> released = {"setup", "invest", "setup", "invest", "release", "cast"};
    EXPECT_EQ(journal, released);
}

TEST_F(MagicDemoTest, ASpellThatCannotBeInvestedFailsOncePerPress) {
    Caster();
    spell->spellStatus = oCSpell::SPL_STATUS_DONTINVEST;
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // held longer than the failed cast lasts
        const tFrames seen = HoldAction(30, 5);
        EXPECT_EQ(Starts(seen, "T_CASTFAIL"), 1);
        EXPECT_EQ(book->casts, 0);
    }
}

TEST_F(MagicDemoTest, EnterEndsARunningTransformation) {
    Caster();
    auto* wolf = new spelltest::tstSpell;
    wolf->spellID = 50;
    wolf->journal = &journal;
    wolf->canBeDeleted = 0; // running, as a cast transformation is until it ends
    hero->InsertActiveSpell(wolf);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(wolf->ended, 0) << "not without the key";
    keys.raw.insert(zVIEW_KEY_RETURN);
    Frame();
    EXPECT_EQ(wolf->ended, 1);
    hero->RemoveActiveSpell(wolf);
    wolf->Release();
}

} // namespace
