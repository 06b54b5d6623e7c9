// Enemies, burning and interruption: who may be the enemy, the choice of the next one, the turn
// towards it, the fire effect, and what Interrupt breaks off in which order.
#include "tests/game/npc/detect_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace detecttest;
using npctest::FakeSession;

// The doubles below write their calls here in the order in which they happen, which lets a test
// compare a whole sequence. The log outlives a single test, so SetUp empties it.
std::vector<std::string> g_log;

// The base version is not called. When interactMob is null after an interruption, the character
// itself must have cleared it.
struct LoggingMob : oCMobInter {
    void InterruptInteraction(oCNpc*) override { g_log.push_back("mob"); }
};
struct LoggingFX : oCVisualFX {
    int GetState() override { return 3; }
};
struct LoggingSpell : oCSpell {
    LoggingFX fx;
    oCVisualFX* GetVisualFX() override { return &fx; }
};
// The spell is a member of the book and the effect a member of the spell, so the addresses handed
// out stay valid as long as the book lives.
struct LoggingBook : oCMag_Book {
    LoggingSpell spell;
    oCSpell* GetSelectedSpell() override { return &spell; }
    void StopSelectedSpell() override { g_log.push_back("stop spell"); }
    void Close(int) override { g_log.push_back("close book"); }
};
struct LoggingContainer : oCItemContainer {
    // Unlike the other doubles this one goes on to the base class, so the container's real closing
    // still runs after the entry in the log.
    void Close() override {
        g_log.push_back("close trade");
        oCItemContainer::Close();
    }
};

struct Enemy : DetectTest {
    oCNpc* self = nullptr;
    void SetUp() override {
        DetectTest::SetUp();
        self = Body(zVEC3());
        g_log.clear();
    }
};

TEST_F(Enemy, SetEnemyTakesOnlyCharactersInAValidCondition) {
    oCNpc* foe = Body(zVEC3(0, 0, 300));
    self->SetEnemy(foe);
    ASSERT_EQ(self->enemy, foe);
    // Setting the valid enemy again must neither add nor drop a reference, or repeated calls would
    // leak the character or delete it too early.
    const int refs = foe->GetRefCtr();
    self->SetEnemy(foe);
    EXPECT_EQ(foe->GetRefCtr(), refs) << "the same valid enemy again keeps its reference";

    struct Case {
        const char* name;
        void (*spoil)(oCNpc*);
    } cases[] = {
        {"unconscious", [](oCNpc* n) { MakeUnconscious(n); }},
        {"dead", [](oCNpc* n) { n->attribute[NPC_ATR_HITPOINTS] = 0; }},
        {"under spell 37",
         [](oCNpc* n) {
             auto* s = new oCSpell;
             s->spellID = 37;
             n->activeSpells.Insert(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oCNpc* other = Body(zVEC3(0, 0, 200));
        c.spoil(other);
        // A valid enemy is set first, so the null afterwards shows that an unfit candidate clears
        // the enemy instead of leaving the old one in place.
        self->SetEnemy(foe);
        self->SetEnemy(other);
        EXPECT_EQ(self->enemy, nullptr);
    }
    self->SetEnemy(foe);
    self->SetEnemy(self);
    EXPECT_EQ(self->enemy, nullptr);
    EXPECT_TRUE(Logged("U: NPC: NPC attacks himself !"));
    // The character's own condition is valid, so it was turned down because it is the caller
    // itself, not because of the condition check that stops the others.
    EXPECT_EQ(self->IsConditionValid(), 1);
}

TEST_F(Enemy, GetNextEnemyPicksTheNearestHostileOneInAValidCondition) {
    FakeSession::Get().guildTable = true;
    oCNpc* friendNear = Body(zVEC3(0, 0, 100), "NPC_MAGE");
    oCNpc* foeFar = Body(zVEC3(0, 0, 800));
    oCNpc* foeNear = Body(zVEC3(0, 0, 400));
    oCNpc* foeDown = Body(zVEC3(0, 0, 200));
    MakeUnconscious(foeDown);
    self->trueGuild = 1;
    // The key starts with the searcher's true guild, followed by the other's guild. The three foes
    // come from the same default instance and share a guild, so this one entry makes them all
    // hostile. The unconscious one at 200 is still passed over in favour of the one at 400.
    FakeSession::Get().attitudes[{1, foeFar->guild}] = NPC_ATT_HOSTILE;
    FakeSession::Get().attitudes[{1, friendNear->guild}] = NPC_ATT_FRIENDLY;
    for (oCNpc* n : {friendNear, foeFar, foeNear, foeDown})
        self->ForceVobDetection(n);
    EXPECT_EQ(self->GetNextEnemy(), foeNear);
    EXPECT_EQ(self->enemy, foeNear);
    foeFar->attribute[NPC_ATR_HITPOINTS] = 1;
    EXPECT_EQ(self->GetNextEnemy(), foeNear) << "a valid enemy is kept";

    auto* sleep = new oCSpell;
    sleep->spellID = 37;
    // The active spell makes the current enemy invalid, so the search runs again and takes the foe
    // at 800. Once that one is dead, what remains is an unconscious foe and a friend, and neither
    // is chosen.
    foeNear->activeSpells.Insert(sleep);
    EXPECT_EQ(self->GetNextEnemy(), foeFar);
    foeFar->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_EQ(self->GetNextEnemy(), nullptr);
    EXPECT_EQ(self->enemy, nullptr) << "none left: the enemy is cleared";

    // the hero is hostile by the temporary attitude
    oCNpc::player = friendNear;
    // The guild table still calls this character friendly. As it is now the player, the searcher's
    // temporary attitude decides in place of the table.
    self->tmpAttitude = NPC_ATT_HOSTILE;
    EXPECT_EQ(self->GetNextEnemy(), friendNear);
}

TEST_F(Enemy, TurnToEnemyTurnsAClampedStep) {
    self->turnSpeed = 0.05f; // degrees per ms: 20 degrees in a frame of 100 ms
    ztimer.frameTimeFloat = 100;
    struct Case {
        float azimuth, turned;
    } cases[] = {{0.5f, 0}, {-0.9f, 0}, {10, 10}, {90, 20}, {-90, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        // The turn stays with the character, so each case has to start again from the heading
        // along +z.
        self->SetHeadingAtWorld(zVEC3(0, 0, 1));
        oCNpc* foe = Body(Polar(500, c.azimuth));
        self->SetEnemy(foe);
        self->TurnToEnemy();
        const zVEC3 at = self->GetAtVectorWorld();
        // With x as the first argument the angle counts from +z towards +x, the same measure that
        // Polar uses for its azimuth.
        const float heading = std::atan2(at.x, at.z) * 180 / 3.14159265f;
        EXPECT_NEAR(heading, c.turned, 0.05f);
        world->RemoveVob(foe);
    }
}

TEST_F(Enemy, BurningKeepsTheLargerDamageAndEndsInSmoke) {
    self->fireDamageTimer = 300;
    self->Burn(5, 1000);
    ASSERT_NE(self->fireVob, nullptr);
    EXPECT_EQ(self->fireVob->GetVobName(), "PARTICLE_TEST_VOB");
    EXPECT_EQ(self->fireVob->GetHomeWorld(), world);
    EXPECT_TRUE(self->HasBodyStateModifier(BS_MOD_BURNING));
    EXPECT_EQ(self->fireDamage, 5);
    zCVob* fire = self->fireVob;
    // The timer gets a value that a reset would visibly change. A damage of 3 is below the current
    // 5 and leaves both fields alone; 8 is above it, replaces the damage and sets the timer to 0.
    self->fireDamageTimer = 300;
    self->Burn(3, 1000);
    EXPECT_EQ(self->fireDamage, 5);
    EXPECT_EQ(self->fireDamageTimer, 300) << "a smaller damage does not reset the timer";
    self->Burn(8, 1000);
    EXPECT_EQ(self->fireDamage, 8);
    EXPECT_EQ(self->fireDamageTimer, 0);
    EXPECT_EQ(self->fireVob, fire) << "one effect";

    self->StopBurn();
    EXPECT_EQ(self->fireVob, nullptr);
    EXPECT_EQ(self->fireDamage, 0);
    EXPECT_FALSE(self->HasBodyStateModifier(BS_MOD_BURNING));
    zCArray<zCVob*> smoke;
    // Fire and smoke carry the same vob name. A count of 1 after the stop therefore means that one
    // was taken out and the other put in; 2 would mean that the fire is still there.
    world->SearchVobListByName(zSTRING("PARTICLE_TEST_VOB"), smoke);
    EXPECT_EQ(smoke.GetNum(), 1) << "the smoke stays in the world, the fire is gone";

    // outside a world only the modifier goes
    world->RemoveVob(self);
    self->SetBodyStateModifier(BS_MOD_BURNING);
    self->StopBurn();
    EXPECT_FALSE(self->HasBodyStateModifier(BS_MOD_BURNING));
    for (zCVob* v : smoke)
        world->RemoveVob(v);
}

TEST_F(Enemy, InterruptBreaksOffInItsOrder) {
    // The action mode checked below lives in the animation controller, which exists only after the
    // human AI has been made.
    self->InitHumanAI();
    ASSERT_NE(self->GetAnictrl(), nullptr);
    auto* book = new LoggingBook;
    self->spellBook = book;
    LoggingMob mob;
    self->interactMob = &mob;
    auto* container = new LoggingContainer;
    self->tradeContainer = container;
    auto* item = new oCItem;
    self->interactItem = item;
    self->interactItemCurrentState = 2;
    oCNpc* partner = Body(zVEC3(0, 0, 100));
    self->StartTalkingWith(partner);
    self->GetAnictrl()->SetActionMode(3);

    // The first argument asks to keep the interactive object, the second to stop the spell even
    // for the player. Here nothing is kept, so every holding is let go, and the conversation ends
    // on the partner's side too.
    self->Interrupt(0, 1);
    const std::vector<std::string> order{"stop spell", "close book", "mob", "close trade"};
    EXPECT_EQ(g_log, order);
    EXPECT_EQ(self->GetAnictrl()->GetActionMode(), 0);
    EXPECT_EQ(self->interactMob, nullptr);
    EXPECT_EQ(self->interactItem, nullptr);
    EXPECT_EQ(self->interactItemCurrentState, -1);
    EXPECT_EQ(self->GetTalkingWith(), nullptr);
    EXPECT_EQ(partner->GetTalkingWith(), nullptr);

    // which body states keep the interactive object
    struct Case {
        const char* name;
        int keep;
        std::uint32_t bodyState;
        bool interrupted;
    } cases[] = {
        {"not kept", 0, 0, true},
        {"kept, but interruptable without modifier", 1, BS_FLAG_INTERRUPTABLE, true},
        {"kept while burning", 1, BS_FLAG_INTERRUPTABLE | BS_MOD_BURNING, false},
        {"kept when not interruptable", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        self->interactMob = &mob;
        self->bodyState = c.bodyState;
        self->Interrupt(c.keep, 0);
        EXPECT_EQ(self->interactMob == nullptr, c.interrupted);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "mob"), c.interrupted ? 1 : 0);
    }
    // The object is a local variable, so no pointer to it may stay in the character.
    self->interactMob = nullptr;
    // a spell is left to a player unless asked; the book stays open in the magic mode
    g_log.clear();
    oCNpc::player = self;
    self->Interrupt(0, 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "stop spell"), 0);
    self->fightMode = NPC_WEAPON_MAG;
    // The log is not emptied between the two calls, so the single stop belongs to this one, and
    // the 0 for the book covers both.
    self->Interrupt(0, 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "stop spell"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "close book"), 0);

    mob.sceme = "BENCH";
    self->interactMob = &mob;
    EXPECT_EQ(self->GetInterruptPrefix(), "BENCH");
    self->interactMob = nullptr;
    EXPECT_EQ(self->GetInterruptPrefix(), "");
}

TEST_F(Enemy, RotateVecGoesAlongTheRotatedAtAxis) {
    // A turn of 90 degrees about the y axis takes the at axis from +z to +x. Going 10 along it
    // from (1, 2, 3) changes x alone, to 1 + 10 = 11.
    const zVEC3 p = RotateVec(zVEC3(1, 2, 3), zVEC3(0, 1, 0), 90, 10);
    EXPECT_NEAR(p.x, 11, 1e-3f);
    EXPECT_NEAR(p.y, 2, 1e-3f);
    EXPECT_NEAR(p.z, 3, 1e-3f);
}

} // namespace
