// The AIs of thrown, dropped and shot objects on a fixture world: sounds by material, the
// arrow's launch, hit roll by distance, sticking, bouncing and fading, thrown objects coming to
// rest, the torch going out in water, the dropped item, and their save-game entries.
#include "engine/base/zArchiver.h"
#include "engine/base/zRandom.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/engine/world/world_support.h"
#include "tests/support/oCharacterServiceDouble.h"

#include <cmath>

using namespace worldtest;

namespace {

// Records the hit and slide sounds the AIs ask for.
class SpySoundManager : public zCSoundManager {
public:
    // Side 1 is the moving object, side 2 what it met.
    struct Hit {
        zCVob* vob;
        int medium1, medium2, material1, material2;
    };
    void StartHitSound(zCVob* vob, int m1, int m2, int mat1, int mat2, const zCCollisionReport*) override {
        hits.push_back({vob, m1, m2, mat1, mat2});
    }
    zTSoundHandle StartSlideSound(zCVob*, int material) override {
        slides.push_back(material);
        // A fixed handle that the slide test looks for in ai->slideSound.
        return 77;
    }
    std::vector<Hit> hits;
    std::vector<int> slides;
};

// What the character side answered and received.
struct Characters {
    // Percentage given as the shooter's skill, before the AI adjusts it for distance. Tests also
    // use values outside 0 to 100 to force a roll.
    int hitChance = 50;
    zCVob* player = nullptr;
    zCVob* monster = nullptr;
    zCVob* excluded = nullptr;
    oCItem* armour = nullptr;
    // One request to hurt a character; shooter is null for an arrow nobody shot.
    struct Damage {
        zCVob* victim;
        zCVob* shooter;
        oCItem* arrow;
    };
    std::vector<Damage> damages;
    std::vector<zCVob*> fightSounds, quietSounds, slotRemovals;
};
// The callbacks below capture nothing and reach the current test's record through this pointer, so
// SetUp sets it before any of them can run.
Characters* s_chars = nullptr;

// The character side as the characters service answers it.
void FakeCharacters(testsupport::oCCharacterServiceDouble& h) {
    // The answers are read at the moment of the call, so a test can change armour, chance or
    // player between two shots.
    h.equippedArmor = [](zCVob*) { return s_chars->armour; };
    h.assessQuietSound = [](zCVob* v, const zVEC3&) { s_chars->quietSounds.push_back(v); };
    h.assessFightSound = [](zCVob* v, const zVEC3&, zCVob*) { s_chars->fightSounds.push_back(v); };
    // While player is null, no existing vob counts as the player.
    h.isPlayer = [](zCVob* v) { return v == s_chars->player; };
    h.isMonster = [](zCVob* v) { return v == s_chars->monster; };
    h.rangedHitChance = [](zCVob*) { return s_chars->hitChance; };
    h.sendArrowDamage = [](zCVob* victim, zCVob* shooter, oCItem* arrow, const zVEC3&) {
        s_chars->damages.push_back({victim, shooter, arrow});
    };
    h.excludedFromSave = []() { return s_chars->excluded; };
    h.removeFromSlot = [](zCVob*, zCVob* held) { s_chars->slotRemovals.push_back(held); };
}

// Puts a fixture world, a recording sound manager and a scripted character service around the AIs.
// Tests build vobs with the helpers, hand the AI a collision report made by hand, and read what
// was recorded.
class VobAITest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        s_chars = &chars;
        FakeCharacters(characters);
        // Reset here and again in TearDown, so that distances worked out in one test are not
        // carried into another.
        oCAIArrow::S_ResetDistances();
        savedSndMan = zsndMan;
        zsndMan = &sounds;
        // A fixed seed makes the hit rolls repeat from run to run.
        zSRand(7);
    }
    void TearDown() override {
        // The global must stop pointing at the sounds member before the fixture goes away.
        zsndMan = savedSndMan;
        oCAIArrow::S_ResetDistances();
        // These are the references the fixture kept from creation. They let a test take a missile
        // out of the world and still use it until here.
        for (oCItem* item : items)
            item->Release();
        for (zCMaterial* m : materials)
            m->Release();
        s_chars = nullptr;
        WorldFixture::TearDown();
    }
    // The fixture holds the material until TearDown, so polygons that use it stay valid for the
    // whole test.
    zCMaterial* Material(zTMat_Group group) {
        auto* m = new zCMaterial;
        m->matGroup = group;
        materials.push_back(m);
        return m;
    }
    oCItem* Item(int material = SND_MAT_WOOD) {
        auto* item = new oCItem;
        item->material = material;
        items.push_back(item);
        return item;
    }
    // A vob standing for a character (vob type 130) with its collision object.
    RecVob* Character(const char* name, const zVEC3& at) {
        RecVob* v = AddBox(name, at, 40);
        // The type number alone marks this vob as a character; it is no oCNpc, and questions about
        // it go to the faked service.
        v->type = zVOB_TYPE_NSC;
        return v;
    }
    // A flying missile item with its arrow AI, shot by shooter (may be null).
    oCAIArrow* Shoot(oCItem* missile, zCVob* shooter, zCVob* target = nullptr) {
        // Without a shooter the flight starts at a fixed point, 100 above the origin.
        missile->SetPositionWorld(shooter ? shooter->GetPositionWorld() : zVEC3(0, 100, 0));
        // The missile enters the world before the AI is set up, because the trail is put into the
        // missile's world.
        world->AddVob(missile);
        auto* ai = new oCAIArrow;
        missile->SetAI(ai);
        // The missile now keeps the AI alive. The pointer returned is borrowed, so a test in which
        // the missile loses its AI adds a reference first.
        ai->Release();
        ai->SetupAIVob(missile, shooter, target);
        return ai;
    }
    // A report of the missile's projectile object meeting other.
    zCCollisionReport Report(zCCollisionObject* other) {
        // The projectile object is shared by all reports of a test and names no vob, so the AI has
        // to work with the missile it was given.
        proj.SetClientVob(nullptr);
        zCCollisionReport r;
        r.object0 = &proj;
        r.object1 = other;
        return r;
    }
    zCCollObjectCharacter* CharObject(zCVob* owner) {
        // Held by pointer so that addresses already placed in reports stay valid when the vector
        // grows.
        charObjects.push_back(std::make_unique<zCCollObjectCharacter>());
        charObjects.back()->SetClientVob(owner);
        return charObjects.back().get();
    }

    Characters chars;
    testsupport::oCCharacterServiceDouble characters;
    SpySoundManager sounds;
    zCSoundEvents* savedSndMan = nullptr;
    zCCollObjectProjectile proj;
    zCCollObjectLevelPolys level;
    std::vector<std::unique_ptr<zCCollObjectCharacter>> charObjects;
    std::vector<oCItem*> items;
    std::vector<zCMaterial*> materials;
};

// ---- sounds ----

TEST_F(VobAITest, SoundMaterialsFollowItemsArmourAndLevel) {
    oCItem* metal = Item(SND_MAT_METAL);
    RecVob* npc = Character("NPC", zVEC3(500, 0, 0));
    RecVob* plain = AddBox("PLAIN", zVEC3(-500, 0, 0));
    struct Case {
        const char* what;
        zCVob* vob;
        oCItem* armour;
        int material, medium;
    } cases[] = {
        {"null vob", nullptr, nullptr, 99, -5},
        {"item", metal, nullptr, SND_MAT_METAL, 1},
        {"character without armour", npc, nullptr, SND_MAT_WOOD, 1},
        {"character in metal", npc, metal, SND_MAT_METAL, 1},
        {"vob without a mesh", plain, nullptr, 99, 1},
    };
    for (const Case& c : cases) {
        chars.armour = c.armour;
        // The start value shows whether the medium was written: for a null vob it must still be
        // -5, for the others it becomes 1.
        int medium = -5;
        EXPECT_EQ(oCAISound::GetSoundMaterial(c.vob, medium), c.material) << c.what;
        EXPECT_EQ(medium, c.medium) << c.what;
    }

    // the level's first polygon decides the other side by its material group, as level medium 3
    auto* ai = new oCAIVobMove;
    oCItem* crate = Item(SND_MAT_LEATHER);
    // The polygon's group number is passed on unchanged as the second material, even for the
    // undefined group.
    const struct {
        zTMat_Group group;
        int expected;
    } groups[] = {{zMAT_GROUP_WOOD, zMAT_GROUP_WOOD},
                  {zMAT_GROUP_METAL, zMAT_GROUP_METAL},
                  {zMAT_GROUP_UNDEF, zMAT_GROUP_UNDEF},
                  {zMAT_GROUP_SNOW, zMAT_GROUP_SNOW},
                  {zMAT_GROUP_STONE, zMAT_GROUP_STONE}};
    for (const auto& g : groups) {
        sounds.hits.clear();
        zCPolygon* poly =
            AddLevelQuad(zVEC3(0, 0, 0), zVEC3(0, 0, 1), zVEC3(1, 0, 1), zVEC3(1, 0, 0), Material(g.group));
        // The level object is reused, and since the first polygon decides, the one from the round
        // before has to go.
        level.m_aoPolyList.EmptyList();
        level.m_aoPolyList.InsertEnd(poly);
        ai->StartCollisionSound(crate, Report(&level));
        ASSERT_EQ(sounds.hits.size(), 1u);
        EXPECT_EQ(sounds.hits[0].medium1, 1);
        EXPECT_EQ(sounds.hits[0].medium2, 3);
        EXPECT_EQ(sounds.hits[0].material1, SND_MAT_LEATHER);
        EXPECT_EQ(sounds.hits[0].material2, g.expected) << g.group;
    }
    // another object: its own material and medium
    sounds.hits.clear();
    // The character is now in metal armour, so the armour and not the body gives the material.
    chars.armour = metal;
    ai->StartCollisionSound(crate, Report(CharObject(npc)));
    ASSERT_EQ(sounds.hits.size(), 1u);
    EXPECT_EQ(sounds.hits[0].medium2, 1);
    EXPECT_EQ(sounds.hits[0].material2, SND_MAT_METAL);
    ai->Release();
}

// Calls the check by hand in each state of the body, first twice while sliding and then once in
// flight.
TEST_F(VobAITest, SlideSoundStartsOnceFollowsAndStops) {
    RecVob* crate = AddBox("CRATE", zVEC3(0, 50, 0));
    zCPolygon* ground = AddLevelQuad(zVEC3(0, 0, 0), zVEC3(0, 0, 1), zVEC3(1, 0, 1), zVEC3(1, 0, 0),
                                     Material(zMAT_GROUP_STONE));
    // The sound's material is taken from the polygon below the vob, which is set directly here and
    // cleared before the world is torn down.
    crate->groundPoly = ground;
    crate->SetPhysicsEnabled(1);
    crate->GetRigidBody()->SetMode(zPHY_RBMODE_SLIDE);
    auto* ai = new oCAIVobMove;
    ai->CheckSlideSound(crate);
    ai->CheckSlideSound(crate);
    ASSERT_EQ(sounds.slides.size(), 1u) << "one slide sound while sliding";
    EXPECT_EQ(sounds.slides[0], zMAT_GROUP_STONE);
    EXPECT_EQ(ai->slideSoundOn, 1);
    // The handle is kept with the AI so that the running sound can be found again.
    EXPECT_EQ(ai->slideSound, 77);
    crate->GetRigidBody()->SetMode(zPHY_RBMODE_FLY);
    ai->CheckSlideSound(crate);
    EXPECT_EQ(ai->slideSoundOn, 0) << "stopped once the vob no longer slides";
    crate->groundPoly = nullptr;
    ai->Release();
}

// ---- arrows ----

TEST_F(VobAITest, HitChanceFallsWithDistance) {
    // without the script symbols the distances are 1000 and 10000
    EXPECT_FLOAT_EQ(oCAIArrow::S_MinDist(), 1000);
    EXPECT_FLOAT_EQ(oCAIArrow::S_MaxDist(), 10000);
    // Up to 1000 the chance runs in a line from 100 down to the skill: skill 60 at 500 gives 100 -
    // 40 * 0.5 = 80. Beyond that it is the skill times (1 - distance / 10000): at 5000 that is 60
    // * 0.5 = 30. So it drops at the border from 60 to 53, the fraction of 53.99 being cut off,
    // and falls below zero past 10000.
    const struct {
        int chance;
        float distance;
        int expected;
    } cases[] = {
        {60, 0, 100},   {60, 500, 80},    {60, 1000, 60},  {60, 1001, 53}, {60, 5000, 30},
        {60, 10000, 0}, {60, 12000, -12}, {100, 700, 100}, {0, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oCAIArrow::S_HitChanceByDistance(c.chance, c.distance), c.expected)
            << c.chance << "% at " << c.distance;
}

TEST_F(VobAITest, ArrowLaunchesStraightAtItsTargetWithoutGravity) {
    RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
    RecVob* target = Character("TARGET", zVEC3(0, 100, 3000));
    oCItem* missile = Item();
    oCAIArrow* ai = Shoot(missile, shooter, target);
    const zVEC3 v = missile->GetRigidBody()->GetVelocity();
    // The direction is normalised only roughly, hence the wide tolerance of 5.
    EXPECT_NEAR(v.Length(), oCAIArrow::kSpeed, 5) << "the approximate unit direction";
    EXPECT_GT(v.z, 1990) << "toward the target";
    EXPECT_FALSE(missile->GetRigidBody()->gravOn);
    EXPECT_TRUE(missile->GetPhysicsEnabled());
    EXPECT_EQ(missile->GetCollisionClass(), &zCCollObjectProjectile::s_oCollObjClass);
    EXPECT_TRUE(missile->HasFlag(0x800000)) << "never focused while flying";
    // -1 means nothing has been hit yet and no fading runs.
    EXPECT_EQ(ai->timeLeft, -1);
    ASSERT_NE(ai->trailVob, nullptr);
    EXPECT_EQ(ai->trailVob->GetHomeWorld(), world.get());
    EXPECT_EQ(ai->trailVob->GetParentVob(), missile) << "the trail hangs under the missile";
    // The trail belongs to the flight and is left out of archives; a missile read back has none.
    EXPECT_TRUE(ai->trailVob->dontWriteIntoArchive);
    // Search gives the position in the list, so 0 says that the shooter was entered first.
    EXPECT_EQ(ai->ignoreList.Search(shooter), 0) << "the shooter is never hit";

    // the trail gains a segment every 100 ms
    ztimer.frameTimeFloat = 60;
    int deleted = 0;
    ai->DoAI(missile, deleted);
    EXPECT_EQ(ai->trailStrip->GetNumSegments(), 0);
    ai->DoAI(missile, deleted);
    EXPECT_EQ(ai->trailStrip->GetNumSegments(), 1);
    EXPECT_EQ(deleted, 0);
}

// The first cases sit where the chance is certain, so the random roll cannot change the outcome;
// the last part checks the roll itself over many shots.
TEST_F(VobAITest, HitRollByDistanceSendsDamageOrMisses) {
    const struct {
        const char* what;
        float distance;
        int chance;
        bool hits;
    } cases[] = {
        {"point blank always hits", 0, 0, true},
        {"at the far distance never", 10000, 100, false},
        {"beyond it never", 15000, 100, false},
    };
    for (const auto& c : cases) {
        chars.hitChance = c.chance;
        RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
        RecVob* target = Character("TARGET", zVEC3(0, 100, c.distance));
        // Twenty shots per case, so that a single lucky roll cannot hide a wrong chance.
        for (int shot = 0; shot < 20; ++shot) {
            chars.damages.clear();
            oCItem* missile = Item();
            oCAIArrow* ai = Shoot(missile, shooter, target);
            ai->ReportCollisionToAI(Report(CharObject(target)));
            ASSERT_EQ(chars.damages.size(), c.hits ? 1u : 0u) << c.what;
            if (c.hits) {
                EXPECT_EQ(chars.damages[0].victim, target);
                EXPECT_EQ(chars.damages[0].shooter, shooter);
                EXPECT_EQ(chars.damages[0].arrow, missile);
            }
            EXPECT_EQ(ai->hitGranted, c.hits ? 1 : 0) << c.what;
            // The target is entered in the ignore list after a miss as well, so the same arrow
            // gets no second roll.
            EXPECT_GE(ai->ignoreList.Search(target), 0) << "a character is hit once by one arrow";
            // For such an arrow the target itself counts, not the ignore list: it was just entered
            // there and the answer is still 1.
            EXPECT_EQ(ai->CanThisCollideWith(target), 1) << "a non-player's arrow with a target";
            world->RemoveVob(missile);
        }
    }
    // a 50 percent shooter at the near distance hits about half the time
    chars.hitChance = 50;
    RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
    RecVob* target = Character("TARGET", zVEC3(0, 100, 1000));
    int hits = 0;
    for (int shot = 0; shot < 200; ++shot) {
        chars.damages.clear();
        oCItem* missile = Item();
        Shoot(missile, shooter, target)->ReportCollisionToAI(Report(CharObject(target)));
        hits += static_cast<int>(chars.damages.size());
        world->RemoveVob(missile);
    }
    // At exactly 1000 the skill of 50 is used as it is, so about 100 of 200 shots should hit. The
    // limits lie 30 to either side, a little over four standard deviations.
    EXPECT_GT(hits, 70);
    EXPECT_LT(hits, 130);
}

// A new arrow starts inside its shooter, so a contact with him must end before the roll, the sound
// and the fading.
TEST_F(VobAITest, ArrowAtItsOwnShooterDoesNothing) {
    RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
    oCItem* missile = Item();
    oCAIArrow* ai = Shoot(missile, shooter);
    ai->ReportCollisionToAI(Report(CharObject(shooter)));
    EXPECT_TRUE(chars.damages.empty());
    EXPECT_EQ(ai->timeLeft, -1) << "no base handling either";
    EXPECT_TRUE(missile->GetPhysicsEnabled());
}

TEST_F(VobAITest, ArrowWithoutShooterHitsWithNoAttacker) {
    RecVob* target = Character("TARGET", zVEC3(0, 100, 200));
    oCItem* missile = Item();
    oCAIArrow* ai = Shoot(missile, nullptr);
    // There is no shooter whose skill could be asked, so this value must play no part.
    chars.hitChance = 0;
    ai->ReportCollisionToAI(Report(CharObject(target)));
    ASSERT_EQ(chars.damages.size(), 1u) << "no roll without a shooter";
    EXPECT_EQ(chars.damages[0].shooter, nullptr);
    EXPECT_EQ(chars.damages[0].victim, target);
}

TEST_F(VobAITest, MissAgainstMetalBouncesOtherwiseTheArrowStopsAndFadesFast) {
    // The extreme skills force the roll. At 1500 the factor is 0.85, which makes -100 a chance of
    // -85 and 1000 one of 850.
    const struct {
        const char* what;
        int armour; // -1 none
        int chance;
        bool flies;
    } cases[] = {
        {"missed roll on metal armour", SND_MAT_METAL, -100, true},
        {"hit on metal armour", SND_MAT_METAL, 1000, false},
        {"missed roll on leather", SND_MAT_LEATHER, -100, false},
        {"missed roll without armour", -1, -100, false},
    };
    for (const auto& c : cases) {
        chars.armour = c.armour < 0 ? nullptr : Item(c.armour);
        chars.hitChance = c.chance;
        RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
        RecVob* target = Character("TARGET", zVEC3(0, 100, 1500));
        oCItem* missile = Item();
        oCAIArrow* ai = Shoot(missile, shooter, target);
        ai->ReportCollisionToAI(Report(CharObject(target)));
        // Physics left on means the arrow flew on after the contact; otherwise it stopped in
        // place.
        EXPECT_EQ(missile->GetPhysicsEnabled() != 0, c.flies) << c.what;
        // The value is the remaining share of the 20 second fade: 1.0 is the full time, 0.05 is
        // one second, so an arrow stopped at a character soon vanishes.
        EXPECT_FLOAT_EQ(ai->timeLeft, c.flies ? 1.0f : 0.05f) << c.what;
        EXPECT_TRUE(missile->GetRigidBody()->gravOn) << c.what << ": falls from now on";
        // Both marks are set by the contact and used up by the next DoAI, which raises the dust.
        EXPECT_EQ(ai->collision, 1);
        EXPECT_EQ(ai->startDustFX, 1);
        world->RemoveVob(missile);
    }
}

// Sends the same contact with three level materials and compares position and speed before and
// after.
TEST_F(VobAITest, WoodHoldsTheArrowStoneDoesNot) {
    const struct {
        zTMat_Group group;
        bool sticks;
    } cases[] = {{zMAT_GROUP_WOOD, true}, {zMAT_GROUP_STONE, false}, {zMAT_GROUP_METAL, false}};
    for (const auto& c : cases) {
        RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
        oCItem* missile = Item();
        oCAIArrow* ai = Shoot(missile, shooter);
        // Taken before the report, since the contact changes both position and velocity.
        const zVEC3 before = missile->GetPositionWorld();
        const zVEC3 right = missile->GetRightVectorWorld();
        const zVEC3 speed = missile->GetRigidBody()->GetVelocity();
        level.m_aoPolyList.EmptyList();
        level.m_aoPolyList.InsertEnd(
            AddLevelQuad(zVEC3(0, 0, 0), zVEC3(0, 0, 1), zVEC3(1, 0, 1), zVEC3(1, 0, 0), Material(c.group)));
        ai->ReportCollisionToAI(Report(&level));
        EXPECT_EQ(missile->GetPhysicsEnabled() == 0, c.sticks) << c.group;
        // A stuck arrow takes no further part in collisions; one that bounced off still does.
        EXPECT_EQ(missile->GetCollDetStat() == 0, c.sticks) << c.group;
        const zVEC3 moved = missile->GetPositionWorld() - before;
        // The missile's right axis points against its flight, as the wall test below checks, so
        // -15 along it means 15 units deeper into the wood.
        if (c.sticks) {
            EXPECT_NEAR((moved - right * -15.0f).Length(), 0, 0.01f) << "15 back along the right axis";
        } else {
            EXPECT_NEAR(moved.Length(), 0, 0.01f);
            // The bounce keeps 80 percent of the speed: 1000 would become 800.
            EXPECT_NEAR(missile->GetRigidBody()->GetVelocity().Length(), speed.Length() * 0.8f, 0.5f);
        }
        EXPECT_FLOAT_EQ(ai->timeLeft, 1.0f) << "20 seconds from the first hit";
        world->RemoveVob(missile);
    }
}

TEST_F(VobAITest, HitMissileRaisesDustThenFadesAndLeaves) {
    RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
    oCItem* missile = Item();
    oCAIArrow* ai = Shoot(missile, shooter);
    // The missile gives up its AI at the end, and the test still reads ai after that.
    ai->AddRef();
    level.m_aoPolyList.InsertEnd(AddLevelQuad(zVEC3(0, 0, 0), zVEC3(0, 0, 1), zVEC3(1, 0, 1), zVEC3(1, 0, 0),
                                              Material(zMAT_GROUP_STONE)));
    ai->ReportCollisionToAI(Report(&level));
    // Counted after the contact, so the one vob added by the next DoAI is the dust.
    const int before = world->GetNumVobs();
    ztimer.frameTimeFloat = 10;
    int deleted = 0;
    ai->DoAI(missile, deleted);
    EXPECT_EQ(world->GetNumVobs(), before + 1) << "one dust puff";
    // Both marks are cleared, so later frames raise no more dust for this hit.
    EXPECT_EQ(ai->startDustFX, 0);
    EXPECT_EQ(ai->collision, 0);

    // half-way through its 20 seconds the missile is half transparent
    ztimer.frameTimeFloat = 10000 - 10;
    ai->DoAI(missile, deleted);
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(missile->useVisualAlpha);
    EXPECT_NEAR(missile->visualAlpha, 0.5f, 0.01f);
    // Brings the total to 20001 ms, just past the end of the fade.
    ztimer.frameTimeFloat = 10001;
    // Runs the whole frame step of the vob instead of DoAI alone, since the removal from the world
    // is part of what is checked.
    missile->DoFrameActivity();
    EXPECT_EQ(missile->GetAI(), nullptr) << "the faded missile loses its AI";
    EXPECT_EQ(missile->GetHomeWorld(), nullptr) << "and leaves the world";
    EXPECT_EQ(ai->trailVob, nullptr) << "the trail goes with it";
    ai->Release();
}

// An arrow shot by a non-player at a target passes through every other character that is no
// monster, so a fight does not hurt bystanders. An arrow of the player, or one without a target,
// skips just what its ignore list holds, such as the shooter.
TEST_F(VobAITest, WhoAnArrowPassesThrough) {
    RecVob* archer = Character("ARCHER", zVEC3(0, 100, 0));
    RecVob* target = Character("TARGET", zVEC3(0, 100, 1000));
    RecVob* human = Character("HUMAN", zVEC3(0, 100, 500));
    RecVob* beast = Character("BEAST", zVEC3(0, 100, 600));
    RecVob* crate = AddBox("CRATE", zVEC3(0, 100, 700));
    chars.monster = beast;
    struct Case {
        const char* what;
        bool byPlayer;
        bool withTarget;
        zCVob* other;
        int collides;
    } cases[] = {
        {"npc arrow: other humans pass", false, true, human, 0},
        {"npc arrow: monsters are hit", false, true, beast, 1},
        {"npc arrow: the target is hit", false, true, target, 1},
        {"npc arrow: objects are hit", false, true, crate, 1},
        {"npc arrow: the shooter passes like any human", false, true, archer, 0},
        {"player arrow: humans are hit", true, true, human, 1},
        {"player arrow: the shooter is skipped", true, true, archer, 0},
        {"arrow without target: humans are hit", false, false, human, 1},
        {"arrow without target: the shooter is skipped", false, false, archer, 0},
    };
    for (const Case& c : cases) {
        // With player null the same archer counts as an ordinary character. It is set before the
        // shot so that it holds from launch on.
        chars.player = c.byPlayer ? archer : nullptr;
        oCItem* missile = Item();
        oCAIArrow* ai = Shoot(missile, archer, c.withTarget ? target : nullptr);
        EXPECT_EQ(ai->CanThisCollideWith(c.other), c.collides) << c.what;
        world->RemoveVob(missile);
    }
}

TEST_F(VobAITest, ArrowFliesThroughTheWorldAndSticksInAWoodenWall) {
    // The same frame length in both units, 10 ms and 0.01 s; they have to agree, since code may
    // read either one.
    ztimer.frameTimeFloat = 10;
    ztimer.frameTimeFloatSecs = 0.01f;
    AddLevelQuad(zVEC3(500, -500, 800), zVEC3(500, 500, 800), zVEC3(-500, 500, 800), zVEC3(-500, -500, 800),
                 Material(zMAT_GROUP_WOOD));
    RecVob* shooter = Character("ARCHER", zVEC3(0, 100, 0));
    // The target stands at 850, behind the wall at 800, so the arrow aimed at it has to meet the
    // wall first.
    RecVob* wall = AddBox("WALLTARGET", zVEC3(0, 100, 850));
    oCItem* missile = Item();
    zTBBox3D box;
    box.mins = zVEC3(-1, -1, -30);
    box.maxs = zVEC3(1, 1, 30);
    missile->SetBBox3DLocal(box);
    oCAIArrow* ai = Shoot(missile, shooter, wall);
    // Keeps ai readable whatever becomes of the missile in flight.
    ai->AddRef();
    // timeLeft leaves -1 at the first contact, which ends the loop. At a speed above 1990 a frame
    // covers about 20 units, so the wall is some 40 frames away and 100 is ample.
    for (int frame = 0; frame < 100 && ai->timeLeft == -1; ++frame)
        missile->DoFrameActivity();
    EXPECT_FLOAT_EQ(ai->timeLeft, 1.0f) << "hit the wall";
    // stopped at the wall, then sunk 15 along its right axis, which points back at the shooter
    EXPECT_NEAR(missile->GetRightVectorWorld().z, -1, 0.01f);
    // Stopped at about 800 and then moved 15 deeper, the missile must lie between 800 and 816.
    EXPECT_GT(missile->GetPositionWorld().z, 800);
    EXPECT_LT(missile->GetPositionWorld().z, 816);
    EXPECT_FALSE(missile->GetPhysicsEnabled()) << "stuck in the wood";
    ASSERT_FALSE(sounds.hits.empty());
    // Medium 3 with a material group shows that the level polygon was heard, not a vob.
    EXPECT_EQ(sounds.hits[0].medium2, 3);
    EXPECT_EQ(sounds.hits[0].material2, zMAT_GROUP_WOOD);
    ai->Release();
}

// ---- thrown and dropped objects ----

TEST_F(VobAITest, ThrownObjectLaunchesAlongTheTurnedFacingAndSleepsAtRest) {
    RecVob* owner = Character("THROWER", zVEC3(0, 100, 0));
    // The stone is created outside the world, so that Init has to bring it into the world of its
    // owner.
    RecVob* stone = AddBox("STONE", zVEC3(0, 0, 0), 5, false);
    auto* ai = new oCAIVobMove;
    // The identity leaves the facing unturned, so the throw differs from it just by the angle of
    // 45 degrees.
    zMAT4 facing = zMAT4::s_identity;
    ai->Init(stone, owner, zVEC3(0, 150, 50), 45, 100, &facing);
    EXPECT_EQ(stone->GetAI(), ai);
    EXPECT_EQ(stone->GetHomeWorld(), world.get()) << "entered the thrower's world";
    EXPECT_EQ(stone->GetPositionWorld(), zVEC3(0, 150, 50));
    EXPECT_TRUE(stone->GetPhysicsEnabled());
    const zVEC3 v = stone->GetRigidBody()->GetVelocity();
    // The velocity stays at length 1 although 100 is passed in, and at 45 degrees its upward part
    // is 0.707.
    EXPECT_NEAR(v.Length(), 1, 1e-4) << "a unit velocity";
    EXPECT_NEAR(v.y, std::sin(45 * 3.14159265f / 180), 1e-3) << "raised by the angle";
    EXPECT_EQ(ai->CanThisCollideWith(owner), 0);

    // a vob it no longer touches leaves the ignore list; the owner stays
    RecVob* wall = AddBox("WALL", zVEC3(500, 0, 0));
    ai->AddIgnoreCDVob(wall);
    // DoAI sets this when the vob should be removed. It stays 0 here, as a thrown object remains
    // in the world.
    int deleted = 0;
    ai->DoAI(stone, deleted);
    EXPECT_EQ(ai->CanThisCollideWith(wall), 1);
    EXPECT_EQ(ai->CanThisCollideWith(owner), 0);
    EXPECT_FALSE(stone->GetSleeping());
    // Stands in for the physics coming to rest by itself; DoAI reacts by putting the stone to
    // sleep.
    stone->SetPhysicsEnabled(0);
    ai->DoAI(stone, deleted);
    EXPECT_TRUE(stone->GetSleeping()) << "at rest";
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(stone->GetAI(), ai) << "the AI stays";

    // its landing is heard
    ai->ReportCollisionToAI(Report(CharObject(wall)));
    // The landing goes to the characters as a quiet sound, apart from the hit sound played for the
    // player.
    ASSERT_EQ(chars.quietSounds.size(), 1u);
    EXPECT_EQ(chars.quietSounds[0], stone);
    EXPECT_EQ(sounds.hits.size(), 1u);
    ai->Release();
}

TEST_F(VobAITest, ThrowWithoutAnyWorldIsRefused) {
    testsupport::LogCapture log;
    // Neither the object nor its owner is in a world, so Init has nowhere to put the object and
    // must log that and stop.
    auto* loose = new zCVob;
    auto* lonely = new zCVob;
    auto* ai = new oCAIVobMove;
    ai->Init(loose, lonely, zVEC3(0, 0, 0), 0, 0, nullptr);
    EXPECT_EQ(log.Count("U:VOBAI:No homeworld found."), 1);
    EXPECT_EQ(loose->GetHomeWorld(), nullptr);
    // Detached before the releases, so that no link between vob and AI is left to keep either
    // alive.
    loose->SetAI(nullptr);
    ai->Release();
    loose->Release();
    lonely->Release();
}

TEST_F(VobAITest, TorchUnderWaterBurnsOut) {
    RecVob* owner = Character("THROWER", zVEC3(200, 100, 0));
    auto* torch = Item();
    torch->SetPositionWorld(zVEC3(0, 50, 0));
    world->AddVob(torch);
    auto* ai = new oCAIVobMoveTorch;
    zMAT4 facing = zMAT4::s_identity;
    // The throw starts at height 50 with no water above it yet, so the first DoAI must leave the
    // torch alone.
    ai->Init(torch, owner, zVEC3(0, 50, 0), 0, 100, &facing);
    int deleted = 0;
    ai->DoAI(torch, deleted);
    EXPECT_EQ(deleted, 0) << "dry";
    // Counts the burning torch. It leaves and a burned one enters, so the number must be the same
    // afterwards. The water is a level polygon and no vob.
    const int before = world->GetNumVobs();
    // the water surface faces down, so the upward ray meets its front
    AddLevelQuad(zVEC3(-1000, 300, -1000), zVEC3(-1000, 300, 1000), zVEC3(1000, 300, 1000),
                 zVEC3(1000, 300, -1000), Material(zMAT_GROUP_WATER));
    ai->AddRef();
    // The torch now lies under the surface at 300, and this one frame has to find the water,
    // remove the torch and put the replacement in.
    torch->DoFrameActivity();
    EXPECT_EQ(torch->GetHomeWorld(), nullptr) << "the torch is gone";
    ASSERT_EQ(chars.slotRemovals.size(), 1u);
    EXPECT_EQ(chars.slotRemovals[0], torch);
    EXPECT_EQ(world->GetNumVobs(), before) << "a burned torch took its place";
    // Two releases: one for the reference added above, one for the reference from creation, which
    // this test kept.
    ai->Release();
    ai->Release();
}

TEST_F(VobAITest, DroppedItemFallsAndLosesItsAIOnceAtRest) {
    RecVob* owner = Character("DROPPER", zVEC3(0, 100, 0));
    oCItem* item = Item();
    // Set beforehand to show that the setup clears it; a flying arrow carries the same flag.
    item->SetFlag(0x800000);
    auto* ai = new oCAIDrop;
    item->SetAI(ai);
    ai->Release();
    ai->SetupAIVob(item, owner);
    EXPECT_EQ(item->GetHomeWorld(), world.get());
    EXPECT_FALSE(item->HasFlag(0x800000)) << "focusable again";
    EXPECT_TRUE(item->GetPhysicsEnabled());
    // The item would otherwise collide at once with the character it drops from. Collision is
    // switched on again when the drop ends.
    EXPECT_FALSE(item->GetCollDetStat()) << "falls without collision";
    EXPECT_EQ(ai->CanThisCollideWith(owner), 0);
    int deleted = 0;
    // physics stopping within the first 10 frames is switched on again
    item->SetPhysicsEnabled(0);
    ai->DoAI(item, deleted);
    EXPECT_TRUE(item->GetPhysicsEnabled());
    // With the call above this makes 10 frames, so the next stop of the physics counts as being at
    // rest.
    for (int i = 0; i < 9; ++i)
        ai->DoAI(item, deleted);
    item->SetPhysicsEnabled(0);
    // The item is about to let go of its AI, which holds the last reference, so one more keeps ai
    // valid until the end of the test.
    ai->AddRef();
    ai->DoAI(item, deleted);
    EXPECT_EQ(item->GetAI(), nullptr) << "the drop is over";
    EXPECT_TRUE(item->GetCollDetStat());
    EXPECT_TRUE(item->GetSleeping());
    // The AI ends but the item stays in the world to be picked up.
    EXPECT_EQ(deleted, 0);
    ai->Release();
}

// ---- save games ----

TEST_F(VobAITest, SaveGamesKeepTheMissileAndThrowState) {
    // a level saved with a missile or a dropped object in it is no fault
    testsupport::LogCapture log;
    // Plain vobs without a world are enough here, since just the archive entries are of interest.
    auto* missile = new zCVob;
    missile->SetVobName("MISSILE");
    auto* shooter = new zCVob;
    shooter->SetVobName("SHOOTER");
    auto* ai = new oCAIArrow;
    missile->SetAI(ai);
    ai->Release();
    ai->SetupAIVob(missile, shooter, nullptr);
    // Values unlike those of a new arrow, so that a field not restored from the archive is
    // noticed.
    ai->timeLeft = 0.25f;
    ai->collision = 1;
    ai->startDustFX = 1;
    ai->ownerNpc = shooter;
    // ownerNpc counts as a reference of the AI, so setting it by hand needs this one added.
    shooter->AddRef();

    // the missile carries its AI; the AI's vob is the missile read back
    auto readBack = [&](int saveGame) {
        auto* vob = dynamic_cast<zCVob*>(
            arcfix::ReadFromMemory(arcfix::WriteToMemory(missile, zARC_MODE_ASCII, saveGame)));
        EXPECT_NE(vob, nullptr);
        return vob;
    };
    zCVob* back = readBack(1);
    ASSERT_NE(back, nullptr);
    auto* read = dynamic_cast<oCAIArrow*>(back->GetAI());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->ownerNpc, nullptr);
    // The shooter is read back as a separate object, so it is compared by name and not by address.
    EXPECT_EQ(read->ownerNpc->GetVobName(), zSTRING("SHOOTER"));
    EXPECT_FLOAT_EQ(read->timeLeft, 0.25f);
    EXPECT_EQ(read->collision, 1);
    EXPECT_EQ(read->startDustFX, 1);
    EXPECT_EQ(read->target, nullptr);
    EXPECT_EQ(read->trailVob, nullptr) << "a loaded missile has no trail";
    int deleted = 0;
    // The first frame gives the loaded AI its host, so vob is compared after it.
    read->DoAI(back, deleted);
    EXPECT_EQ(read->vob, back) << "its host from its first frame on";
    back->Release();

    // the character left out of the save is written as null
    chars.excluded = shooter;
    back = readBack(1);
    ASSERT_NE(back, nullptr);
    read = dynamic_cast<oCAIArrow*>(back->GetAI());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ownerNpc, nullptr);
    back->Release();
    chars.excluded = nullptr;

    // outside save games nothing of its own is written
    back = readBack(0);
    ASSERT_NE(back, nullptr);
    // The AI may be absent here. If there is one, its fields must hold the starting values, such
    // as -1, and not the 0.25 set above.
    if (auto* plain = dynamic_cast<oCAIArrow*>(back->GetAI())) {
        EXPECT_EQ(plain->vob, nullptr);
        EXPECT_EQ(plain->timeLeft, -1);
    }
    back->Release();

    // a thrown object keeps vob and owner, and the owner joins the ignore list again
    auto* stone = new zCVob;
    auto* move = new oCAIVobMove;
    stone->SetAI(move);
    move->Release();
    // Wired by hand in place of Init, which needs a world. The owner gets its own reference, as
    // the AI holds one.
    move->vob = stone;
    move->owner = shooter;
    shooter->AddRef();
    auto* stoneBack =
        dynamic_cast<zCVob*>(arcfix::ReadFromMemory(arcfix::WriteToMemory(stone, zARC_MODE_ASCII, 1)));
    ASSERT_NE(stoneBack, nullptr);
    auto* moved = dynamic_cast<oCAIVobMove*>(stoneBack->GetAI());
    ASSERT_NE(moved, nullptr);
    moved->DoAI(stoneBack, deleted);
    EXPECT_EQ(moved->vob, stoneBack);
    ASSERT_NE(moved->owner, nullptr);
    EXPECT_EQ(moved->owner->GetVobName(), zSTRING("SHOOTER"));
    // The ignore list is built again from the owner, so a loaded object does not hit its thrower.
    EXPECT_EQ(moved->CanThisCollideWith(moved->owner), 0);
    stoneBack->Release();
    stone->Release();
    // On failure the last log line is shown, if there is one.
    EXPECT_EQ(log.Count("Fault"), 0) << (log.lines.empty() ? std::string() : log.lines.back());

    // The AI is detached first, so it lets go of missile and shooter before the test gives up its
    // own references.
    missile->SetAI(nullptr);
    missile->Release();
    shooter->Release();
}

} // namespace
