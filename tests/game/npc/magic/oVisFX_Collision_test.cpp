// The effect's collisions: which vobs it may hit (in the order of the refusals), the spells'
// target types, collisions with the level (bounce, stop, a collision effect while fewer than two
// bounces are counted, a mark on the wall), collisions with vobs (at once, or queued while the
// vob moves), the damage message with the script's answer bits, the burn of a fire hit, the
// bounce counter with its emergency stop and the jitter from the third bounce.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/base/zRandom.h"
#include "engine/effects/zQuadMark.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"
#include "tests/game/npc/npc_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vfxtest::TestFX;
using vfxtest::VfxTest;

// Each instance sets up one way to react. FX_BOLT acts on vobs, the FX_WALL ones on the level, and
// the FIXED ones are what a hit creates. FX_HITFX has a lifetime of 1 while FX_BURN and FX_SPARK
// set none, so the tests can see an endless effect being given a length.
const char* const kEffects = R"(
instance FX_BOLT (CFX_BASE) {
    visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emCheckCollision = 1;
    emCollDynAction_S = "COLLIDE CREATEONCE"; emCollDynFX = "FX_HITFX"; emCollDynTargetFX = "FX_BURN";
};
instance FX_HITFX (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; emFXLifeTime = 1; };
instance FX_BURN (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; };
instance FX_CHILD (CFX_BASE) { visName = "TEST_PFX"; emCheckCollision = 1; };
instance FX_WALL_BOUNCE (CFX_BASE) {
    visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emCheckCollision = 1;
    emCollStatAction_S = "BOUNCE CREATE"; emCollStatFX = "FX_SPARK";
};
instance FX_WALL_CREATE (CFX_BASE) {
    visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emCheckCollision = 1; emCollStatAction_S = "CREATE"; emCollStatFX = "FX_SPARK";
};
instance FX_SPARK (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; };
instance FX_WALL_STOP (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emCheckCollision = 1; emCollStatAction_S = "COLLIDE"; };
instance FX_WALL_MARK (CFX_BASE) {
    visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emCheckCollision = 1; emCollStatAction_S = "CREATEQUAD";
    USERTEXT[0] = "MARK.TGA"; USERTEXT[1] = "30 40"; USERTEXT[2] = "MUL";
};
)";

// The script's answer and what it was asked, the burn's ticks per damage point.
const char* const kScript = R"(
var int testAnswer;
var int testAsked;
var int testSpell;
func int C_CanNpcCollideWithSpell(var int spellType) {
    testAsked += 1;
    testSpell = spellType;
    return testAnswer;
};
const int NPC_BURN_TICKS_PER_DAMAGE_POINT = 2000;
)";

// A damage message as it waits in the character's queue.
struct Hit {
    // The total is a float, while the share of each damage type is a whole number. A total of 30
    // over fire and magic is read back as 15 and 15.
    float total;
    std::uint32_t fire, magic;
    std::string fxName;
    oCVisualFX* fxHit;
    int unconscious;
    int spellId, spellLevel;
    zCVob* attacker;
    zVEC3 at;
};

// The damage messages queued for the character, in order.
std::vector<Hit> HitsOn(oCNpc* npc) {
    // Reads the queue without taking anything out, so it can be called repeatedly. Other kinds of
    // messages are passed over, and a character without an event manager gives an empty list.
    std::vector<Hit> hits;
    zCEventManager* em = npc->GetEM(1);
    for (int i = 0; em && i < em->GetNumMessages(); ++i)
        if (auto* msg = dynamic_cast<oCMsgDamage*>(em->GetEventMessage(i))) {
            const oCNpc::oSDamageDescriptor& d = msg->damage_descriptor;
            // The damage values and texts are copied, but fxHit and the attacker stay plain
            // pointers, good for comparing while the effect and the attacker live.
            hits.push_back({d.totalDamage, d.damage[oEDamageIndex_Fire], d.damage[oEDamageIndex_Magic],
                            d.fxName.ToStdString(), d.fxHit, d.allowUnconscious, d.spellId, d.spellLevel,
                            d.attackerVob, d.hitLocation});
        }
    return hits;
}

// Gives each test a world with compiled scripts, three reusable collision objects and helpers to
// build characters, vobs and collision reports.
struct CollisionTest : VfxTest {
    std::vector<oCNpc*> npcs;
    // One object each for the effect, the level and a vob. Reports point at these and do not own
    // them, so a new call of Report also changes the vobs behind an earlier report.
    std::unique_ptr<zCCollisionObject> own, level, other;

    std::string Effects() const override { return kEffects; }

    void SetUp() override {
        VfxTest::SetUp();
        npctest::CompileDemoScripts(root, kScript);
        // The player pointer is global. A value left from elsewhere would change the answer for
        // bystanders, so it is cleared before and after each test.
        oCNpc::player = nullptr;
        own.reset(zCCollObjectPoint::s_oCollObjClass.CreateNewInstance());
        level.reset(zCCollObjectLevelPolys::s_oCollObjClass.CreateNewInstance());
        other.reset(zCCollObjectBoxBlocker::s_oCollObjClass.CreateNewInstance());
    }
    void TearDown() override {
        // Effects go first, while the characters and the world they refer to still exist. The
        // parser and the base fixture follow when nothing built here needs them.
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
        for (oCNpc* n : npcs) {
            // the queued damage messages hold the effects that hold their characters
            if (zCEventManager* em = n->GetEM(1)) em->KillMessages();
            world->RemoveVob(n);
            n->Release();
        }
        npcs.clear();
        oCNpc::player = nullptr;
        parser.Reset();
        VfxTest::TearDown();
    }

    // A living character of the guild with a visual, in the world at p.
    oCNpc* Npc(const zVEC3& p, int guild = 1) {
        auto* npc = new oCNpc;
        // Both guilds are set alike. The collision rules compare guilds, so the default of 1 makes
        // two characters built here fellows, and a different number makes a stranger.
        npc->SetTrueGuild(guild);
        npc->SetGuild(guild);
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 100;
        npc->SetPositionWorld(p);
        zCMesh* mesh = zCMesh::CreateQuadMesh(1);
        // A vob without a visual cannot be hit, so the character gets a simple quad. The call
        // names the zCVob version, which leaves out any override in oCNpc. The mesh is released
        // afterwards because the vob now holds it.
        npc->zCVob::SetVisual(mesh);
        mesh->Release();
        world->AddVob(npc);
        npcs.push_back(npc);
        return npc;
    }
    // A vob with a visual in the world at p (one reference for the test, kept to its end).
    zCVob* Thing(const zVEC3& p, const char* name = "THING") {
        zCVob* vob = NewVobAt(p, name);
        zCMesh* mesh = zCMesh::CreateQuadMesh(1);
        vob->SetVisual(mesh);
        mesh->Release();
        things.push_back(vob);
        return vob;
    }
    // TearDown does not touch this list. A test that uses Thing has to take the vobs out of the
    // world, release them and clear the list itself.
    std::vector<zCVob*> things;

    void SetAnswer(int answer) { parser.GetSymbol(zSTRING("TESTANSWER"))->SetValue(answer); }
    int ScriptInt(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }

    // The report of the effect meeting the level (or the vob), the other's normal given.
    zCCollisionReport Report(oCVisualFX* fx, zCVob* vob, const zVEC3& normal = zVEC3(0, 0, -1)) {
        // The same two objects are reused, so their vobs are set anew for each report.
        own->SetClientVob(fx);
        other->SetClientVob(vob);
        zCCollisionReport r;
        r.object0 = own.get();
        // No vob means the level was met, so a null pointer is a normal argument here.
        r.object1 = vob ? other.get() : level.get();
        // The two sides have opposite normals. The contact point lies 10 ahead of the effect on z,
        // so it can be told apart from the effect's own position.
        r.normal0 = -normal;
        r.normal1 = normal;
        r.contactPoint = fx->GetPositionWorld() + zVEC3(0, 0, 10);
        return r;
    }
    // The fire bolt at level and damage, from the caster at the character, cast.
    oCVisualFX* Bolt(zCVob* at, int level = 3, float damage = 10, int types = oEDamageType_Magic) {
        // With the defaults the full damage is level 3 times 10 = 30, the figure the damage cases
        // start from.
        return oCVisualFX::CreateAndPlay("FX_BOLT", caster, at, level, damage, types, 0);
    }
    // Counts by name over the whole world. Effects left from an earlier case would be counted too,
    // so loops have to remove them between rounds.
    int InWorld(const char* vobName) {
        zCArray<zCVob*> found;
        world->SearchVobListByName(zSTRING(vobName), found);
        return found.GetNum();
    }
    // The frame time is set first because OnTick takes no time argument.
    void Tick(oCVisualFX* fx, float ms = 100) {
        ztimer.frameTimeFloat = ms;
        fx->OnTick();
    }
};

TEST_F(CollisionTest, CanThisCollideWithRefusesInItsOrder) {
    oCNpc* aimed = Npc(zVEC3(0, 0, 1000));
    using Setup = std::function<zCVob*(TestFX&)>;
    // Every case gets a fresh effect aimed at the same character, so a setup may change the effect
    // freely. It returns the vob to ask about, which may be null.
    const struct {
        const char* what;
        Setup setup; // changes the effect, gives the vob asked about
        int answer;
    } cases[] = {
        {"a plain vob with a visual",
         [&](TestFX&) {
             return Thing({0, 0, 500});
         },
         1},
        {"collision off",
         [&](TestFX& f) {
             f.EMCHECKCOLLISION = 0;
             return Thing({0, 0, 500});
         },
         0},
        {"no vob", [&](TestFX&) { return nullptr; }, 0},
        {"a vob without visual",
         [&](TestFX&) {
             zCVob* bare = NewVobAt({0, 0, 500}, "BARE");
             things.push_back(bare); // released with the others
             return bare;
         },
         0},
        {"the origin", [&](TestFX& f) { return f.GetOrigin(); }, 0},
        {"the inflictor",
         [&](TestFX& f) {
             zCVob* v = Thing({0, 0, 500});
             f.SetInflictor(v);
             return v;
         },
         0},
        {"itself", [&](TestFX& f) { return static_cast<zCVob*>(&f); }, 0},
        {"hit once already",
         [&](TestFX& f) {
             zCVob* v = Thing({0, 0, 500});
             // The list of vobs already hit holds a reference to each entry, so one is added
             // before the vob goes in by hand.
             v->AddRef();
             f.onceHitVobs.InsertEnd(v);
             return v;
         },
         0},
        {"outside the candidates, even the target",
         [&](TestFX& f) {
             // Once a candidate list is set, a vob outside it is refused, even the character the
             // effect is aimed at.
             zCArray<zCVob*> list;
             list.InsertEnd(Thing({0, 0, 500}));
             f.SetCollisionCandidates(list);
             return static_cast<zCVob*>(aimed);
         },
         0},
        {"a candidate that is no valid target",
         [&](TestFX& f) {
             // Being on the list outweighs the target types: mask 4 wants living characters, yet
             // this plain vob is accepted. The next case asks about the same kind of vob with the
             // same mask but no list, and it is refused.
             zCVob* v = Thing({0, 0, 500});
             zCArray<zCVob*> list;
             list.InsertEnd(v);
             f.SetCollisionCandidates(list);
             f.SetSpellTargetTypes(4);
             return v;
         },
         1},
        {"no valid target",
         [&](TestFX& f) {
             f.SetSpellTargetTypes(4);
             return Thing({0, 0, 500});
         },
         0},
        {"another effect",
         [&](TestFX&) {
             auto* other = new TestFX;
             other->SetByScript("FX_SPARK");
             world->AddVob(other);
             zCMesh* mesh = zCMesh::CreateQuadMesh(1);
             other->SetVisual(mesh);
             mesh->Release();
             // The test gives up its own reference at once; the world keeps the effect for the
             // rest of the test.
             other->Release();
             return static_cast<zCVob*>(other);
         },
         0},
        {"a place vob",
         [&](TestFX&) {
             // The name is compared as a whole: "_VFX" is refused, while "_VFX_Quad" in the next
             // case begins the same way and is accepted.
             return Thing({0, 0, 500}, "_VFX");
         },
         0},
        {"a wall mark",
         [&](TestFX&) {
             return Thing({0, 0, 500}, "_VFX_Quad");
         },
         1},
        {"a flying arrow",
         [&](TestFX&) {
             // What counts is the arrow AI on the item and not the item itself. The item has a
             // visual and would otherwise pass as a plain vob.
             auto* arrow = new oCItem;
             zCMesh* mesh = zCMesh::CreateQuadMesh(1);
             arrow->SetVisual(mesh);
             mesh->Release();
             auto* ai = new oCAIArrow;
             arrow->SetAI(ai);
             ai->Release();
             world->AddVob(arrow);
             things.push_back(arrow);
             return static_cast<zCVob*>(arrow);
         },
         0},
        {"a bystander of the aimed character",
         [&](TestFX&) {
             // The aimed character and this one share guild 1, so the effect spares the one it was
             // not aimed at. Guild 30 in the next case gets no such protection.
             return static_cast<zCVob*>(Npc({0, 0, 600}, 1));
         },
         0},
        {"a monster beside the aimed character",
         [&](TestFX&) {
             return static_cast<zCVob*>(Npc({0, 0, 600}, 30));
         },
         1},
        {"the aimed character", [&](TestFX&) { return static_cast<zCVob*>(aimed); }, 1},
        {"the player's effect spares no bystander",
         [&](TestFX& f) {
             // The same bystander as before, but now the inflictor is the player, and that lifts
             // the protection. The loop clears the player again after each case.
             auto* hero = Npc({0, 0, -100}, 1);
             oCNpc::player = hero;
             f.SetInflictor(hero);
             return static_cast<zCVob*>(Npc({0, 0, 600}, 1));
         },
         1},
        {"a child with collision refuses",
         [&](TestFX& f) {
             auto* child = new oCVisualFX;
             child->SetByScript("FX_CHILD");
             // The origin is assigned directly, so its reference is added by hand. A child refuses
             // its own origin, and that refusal carries over to the parent, which would otherwise
             // accept the aimed character.
             child->origin = aimed;
             aimed->AddRef();
             f.sharedTrjChildren.InsertEnd(child);
             return static_cast<zCVob*>(aimed);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFX* fx = New("FX_BOLT");
        fx->Init(caster, aimed, nullptr);
        zCVob* vob = c.setup(*fx);
        EXPECT_EQ(fx->CanThisCollideWith(vob), c.answer);
        oCNpc::player = nullptr;
        fx->Kill();
    }
    for (zCVob* v : things) {
        world->RemoveVob(v);
        v->Release();
    }
    things.clear();
}

TEST_F(CollisionTest, TargetTypesAcceptTheirKinds) {
    oCNpc* living = Npc({0, 0, 0}, 1);
    oCNpc* dead = Npc({0, 0, 0}, 1);
    dead->attribute[NPC_ATR_HITPOINTS] = 0;
    auto* item = new oCItem;
    auto* vob = new zCVob;
    // The mask is a set of bits, one per kind of target. Mask 1 alone accepts even a null vob, but
    // adding the item bit to make 3 takes that away. For mask 32 guilds 20 and 37 pass and 33 does
    // not, so it is not one unbroken range.
    const struct {
        const char* what;
        zCVob* vob;
        int guild; // of the living character (0: as it is)
        int mask;
        int valid;
    } cases[] = {
        {"mask 1 accepts nothing at all too", nullptr, 0, 1, 1},
        {"mask 1 accepts a plain vob", vob, 0, 1, 1},
        {"mask 3 accepts an item", item, 0, 3, 1},
        {"mask 3 refuses nothing at all", nullptr, 0, 3, 0},
        {"mask 2 refuses a character", living, 0, 2, 0},
        {"mask 4 accepts the living", living, 0, 4, 1},
        {"mask 4 refuses the dead", dead, 0, 4, 0},
        {"mask 8 refuses guild 54", living, 54, 8, 0},
        {"mask 8 accepts guild 55", living, 55, 8, 1},
        {"mask 16 accepts guild 15", living, 15, 16, 1},
        {"mask 16 refuses guild 16", living, 16, 16, 0},
        {"mask 32 accepts guild 20", living, 20, 32, 1},
        {"mask 32 accepts guild 37", living, 37, 32, 1},
        {"mask 32 refuses guild 33", living, 33, 32, 0},
        {"mask 64 accepts nothing", living, 0, 64, 0},
        {"mask 0 accepts nothing", living, 0, 0, 0},
        {"mask 8 refuses an item", item, 0, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same character serves many rows, so a row with guild 0 sets it back to 1. Otherwise
        // it would keep the guild of the row before.
        living->SetTrueGuild(c.guild ? c.guild : 1);
        EXPECT_EQ(oCSpell::IsTargetTypeValid(c.vob, c.mask), c.valid);
    }
    item->Release();
    vob->Release();
}

TEST_F(CollisionTest, DamageFollowsTheScriptsAnswer) {
    // The answer is a set of bits applied to 3 * 10 = 30: bit 4 halves it to 15 and bit 8 doubles
    // it to 60. With both set, as in 12, halving wins. Bits 1 and 16 name the target effect, 32
    // allows a knockout, and 0 sends nothing.
    const struct {
        const char* what;
        int answer;
        int types;
        int check; // EMCHECKCOLLISION
        int messages;
        float total;
        const char* fxName;
        bool fxHit;
        int unconscious;
    } cases[] = {
        {"answer 1: level times damage, the effect named", 1, oEDamageType_Magic, 1, 1, 30, "FX_BURN", true,
         0},
        {"answer 4 halves", 4, oEDamageType_Magic, 1, 1, 15, "", false, 0},
        {"answer 8 doubles", 8, oEDamageType_Magic, 1, 1, 60, "", false, 0},
        {"answer 12 halves", 12, oEDamageType_Magic, 1, 1, 15, "", false, 0},
        {"answer 32 may knock out", 32, oEDamageType_Magic, 1, 1, 30, "", false, 1},
        {"answer 16 names the effect", 16, oEDamageType_Magic, 1, 1, 30, "FX_BURN", true, 0},
        {"answer 0: no damage", 0, oEDamageType_Magic, 1, 0, 0, "", false, 0},
        {"fire names no effect", 1, oEDamageType_Fire | oEDamageType_Magic, 1, 1, 30, "", true, 0},
        {"collision 2 sends no damage", 1, oEDamageType_Magic, 2, 0, 0, "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oCNpc* npc = Npc({0, 0, 1000});
        SetAnswer(c.answer);
        // The counter is reset so that each case can require exactly one question to the script.
        parser.GetSymbol(zSTRING("TESTASKED"))->SetValue(0);
        lines.clear();
        oCVisualFX* fx = Bolt(npc, 3, 10, c.types);
        fx->SetSpellType(7);
        // Changed after the cast, so the effect starts alike in all cases. With 2 the collision
        // and its effect still happen, but no damage message is sent.
        fx->EMCHECKCOLLISION = c.check;
        const int dynamicBefore = npc->GetCollDetDyn();
        const zCCollisionReport r = Report(fx, npc);
        fx->ReportCollision(r);
        EXPECT_EQ(ScriptInt("TESTASKED"), 1) << "the script is asked";
        EXPECT_EQ(ScriptInt("TESTSPELL"), 7);
        EXPECT_TRUE(Logged("C: VIS: collision (vob) TEST_PFX with vob:"));
        EXPECT_EQ(InWorld("FX_HITFX VOB"), 1) << "the vob's collision effect starts whatever the answer";
        EXPECT_EQ(fx->GetState(), 6) << "it collides";
        const std::vector<Hit> hits = HitsOn(npc);
        ASSERT_EQ(static_cast<int>(hits.size()), c.messages);
        if (c.messages) {
            const Hit& h = hits[0];
            EXPECT_FLOAT_EQ(h.total, c.total);
            EXPECT_EQ(h.fxName, c.fxName);
            // The pointer to the effect and its name do not go together: a fire hit carries the
            // pointer with an empty name.
            EXPECT_EQ(h.fxHit, c.fxHit ? fx : nullptr);
            EXPECT_EQ(h.unconscious, c.unconscious);
            EXPECT_EQ(h.spellId, 7);
            EXPECT_EQ(h.spellLevel, 3);
            EXPECT_EQ(h.attacker, caster) << "the origin inflicts";
            EXPECT_EQ(h.at, r.contactPoint);
            if (c.types & oEDamageType_Fire) {
                // 30 over two types gives 15 to each, while a single type receives the whole
                // total.
                EXPECT_EQ(h.fire, 15u) << "the total spread over the types";
                EXPECT_EQ(h.magic, 15u);
            } else {
                EXPECT_EQ(h.magic, static_cast<std::uint32_t>(c.total));
            }
        }
        // a fire hit burns: the target effect, its length from the damage
        const bool burns = c.answer != 0 && (c.types & oEDamageType_Fire);
        EXPECT_EQ(InWorld("FX_BURN VOB"), burns ? 1 : 0);
        if (burns) {
            zCVob* burn = world->SearchVobByName(zSTRING("FX_BURN VOB"));
            ASSERT_NE(burn, nullptr);
            // The length uses the damage of 10 and not the 30 that level 3 makes of it: 10 * 2000
            // * 0.001 = 20. The level would have made it 60.
            EXPECT_FLOAT_EQ(static_cast<oCVisualFX*>(burn)->EMFXLIFETIME, 10 * 2000 * 0.001f);
        }
        EXPECT_EQ(npc->GetCollDetDyn(), dynamicBefore) << "as it was";
        EXPECT_EQ(fx->onceHitVobs.GetNum(), 1);
        // CREATEONCE remembers the character, so a second contact in the same flight is refused.
        EXPECT_EQ(fx->CanThisCollideWith(npc), 0) << "hit once";
        zCArray<zCVob*> collided;
        EXPECT_EQ(fx->GetCollidedCandidates(collided), 1);
        EXPECT_EQ(collided.GetNum(), 1);
        fx->Release();
        // Takes out the hit and burn effects as well. Without it the next case would count them
        // along with its own.
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
    }
}

TEST_F(CollisionTest, ANonCharacterIsHitWithItsTargetEffectAndTheOriginNever) {
    zCVob* barrel = Thing({0, 0, 500}, "BARREL");
    oCVisualFX* fx = Bolt(nullptr);
    fx->ReportCollision(Report(fx, barrel));
    EXPECT_EQ(InWorld("FX_BURN VOB"), 1) << "a vob that is no character gets the target effect";
    zCVob* burn = world->SearchVobByName(zSTRING("FX_BURN VOB"));
    // FX_BURN has no lifetime of its own, so it gets the burn length of 20 even though a plain vob
    // takes no damage message.
    EXPECT_FLOAT_EQ(static_cast<oCVisualFX*>(burn)->EMFXLIFETIME, 10 * 2000 * 0.001f)
        << "a looping one is cut";
    EXPECT_EQ(fx->GetState(), 6);
    fx->Release();

    // the origin is no hit
    lines.clear();
    oCVisualFX* again = Bolt(nullptr);
    // The report is built by hand with the caster as the vob, so the filter in CanThisCollideWith
    // is not consulted. ReportCollision has to turn the origin away by itself, and the effect
    // stays in state 4.
    again->ReportCollision(Report(again, caster));
    EXPECT_FALSE(Logged("C: VIS: collision (vob)"));
    EXPECT_EQ(again->GetState(), 4);
    again->Release();
    for (zCVob* v : things) {
        world->RemoveVob(v);
        v->Release();
    }
    things.clear();
}

TEST_F(CollisionTest, AMovingCharacterIsHitOnTheNextTick) {
    oCNpc* npc = Npc({0, 0, 1000});
    SetAnswer(1);
    oCVisualFX* fx = Bolt(npc);
    // The report has to arrive between BeginMovement and EndMovement, since that is what makes the
    // effect queue it. Nothing is handled when the movement ends; the next tick does it and
    // empties the queue.
    npc->BeginMovement();
    fx->ReportCollision(Report(fx, npc));
    npc->EndMovement();
    EXPECT_TRUE(Logged("C: VIS: queueing vob collision...TEST_PFX"));
    EXPECT_TRUE(HitsOn(npc).empty());
    EXPECT_EQ(fx->GetState(), 4);
    Tick(fx);
    EXPECT_EQ(HitsOn(npc).size(), 1u);
    EXPECT_EQ(fx->GetState(), 6);
    EXPECT_TRUE(fx->queuedCollisions.IsEmpty());
    fx->Release();
}

TEST_F(CollisionTest, AScriptWithoutTheCheckLetsEveryHitThrough) {
    // Compiling again without the test's block removes the check function as well as the burn
    // constant, so both fallbacks show in one hit.
    npctest::CompileDemoScripts(root);
    oCNpc* npc = Npc({0, 0, 1000});
    oCVisualFX* fx = Bolt(npc, 1, 10, oEDamageType_Fire);
    fx->ReportCollision(Report(fx, npc));
    EXPECT_TRUE(Logged("C: Skript Func C_CANNPCCOLLIDEWITHSPELL unknown!"));
    const std::vector<Hit> hits = HitsOn(npc);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].total, 10);
    zCVob* burn = world->SearchVobByName(zSTRING("FX_BURN VOB"));
    ASSERT_NE(burn, nullptr);
    // 10 damage points at 1000 ticks each, times 0.001, give 10. With the test's constant of 2000
    // the same hit burns for 20.
    EXPECT_FLOAT_EQ(static_cast<oCVisualFX*>(burn)->EMFXLIFETIME, 10)
        << "1000 ticks a point without the constant";
    fx->Release();
}

TEST_F(CollisionTest, TheLevelStopsBouncesMarksAndCreatesWhileFewerThanTwoBouncesCount) {
    // before the cast the report is warned about and still processed
    TestFX* early = New("FX_WALL_STOP");
    // Init without Cast leaves the effect in an early state. The warning is logged, but the stop
    // at the wall still takes place.
    early->Init(caster, victim, nullptr);
    early->ReportCollision(Report(early, nullptr));
    EXPECT_TRUE(
        Logged(" C: oCVisualFX::ReportCollision(): collision before INVESTNEXT state (Name:TEST_PFX )!!"));
    EXPECT_TRUE(Logged("C: VIS: collision (level)TEST_PFX"));
    EXPECT_EQ(early->GetState(), 6) << "stopped at the wall";
    EXPECT_TRUE(early->fxFlags & oCVisualFX::kFlagCollided);
    early->Kill();

    // a collision effect while fewer than two bounces are counted; a bounce counts before it
    const struct {
        // The count is compared after the bounce has been added. From 1, a bounce goes to 2 and
        // creates no spark, while CREATE alone leaves it at 1 and still creates one.
        const char* instance;
        int countedBefore;
        int counted; // afterwards
        bool creates;
    } cases[] = {
        {"FX_WALL_CREATE", 0, 0, true}, {"FX_WALL_CREATE", 1, 1, true},  {"FX_WALL_CREATE", 2, 2, false},
        {"FX_WALL_BOUNCE", 0, 1, true}, {"FX_WALL_BOUNCE", 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.instance << " after " << c.countedBefore);
        lines.clear();
        oCVisualFX* fx = oCVisualFX::CreateAndPlay(c.instance, caster, victim, 1, 0, 0, 0);
        fx->collisionCounter = c.countedBefore;
        // Flying straight at a wall that faces back along -z, a bounce must turn the direction to
        // about -1 on z. A loose tolerance is enough since two bounces bring no jitter.
        fx->moveDir = zVEC3(0, 0, 1);
        fx->ReportCollision(Report(fx, nullptr, zVEC3(0, 0, -1)));
        EXPECT_EQ(fx->collisionCounter, c.counted);
        EXPECT_EQ(InWorld("FX_SPARK VOB"), c.creates ? 1 : 0);
        EXPECT_EQ(
            CountLogged("C: oCVisualFX::ReportCollision(), created (stat) collision fx FX_SPARK has infinite "
                        "duration"),
            c.creates ? 1 : 0);
        if (c.creates) {
            zCVob* spark = world->SearchVobByName(zSTRING("FX_SPARK VOB"));
            ASSERT_NE(spark, nullptr);
            // FX_SPARK sets no lifetime, so it would stay in the world for good. It is logged as
            // endless and given 1000.
            EXPECT_FLOAT_EQ(static_cast<oCVisualFX*>(spark)->EMFXLIFETIME, 1000) << "a looping one is cut";
        }
        EXPECT_EQ(fx->GetState(), 4) << "a bounce or a mere collision effect goes on";
        if (c.counted > c.countedBefore) {
            EXPECT_NEAR(fx->moveDir.z, -1, 0.01f) << "turned back from the wall";
        }
        fx->Release();
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
    }

    oCVisualFX* marker = oCVisualFX::CreateAndPlay("FX_WALL_MARK", caster, victim, 1, 0, 0, 0);
    marker->ReportCollision(Report(marker, nullptr));
    // The mark is found by its name in upper case and is a vob of its own. The effect flies on in
    // state 4.
    zCVob* markVob = world->SearchVobByName(zSTRING("_VFX_QUAD"));
    ASSERT_NE(markVob, nullptr);
    auto* mark = dynamic_cast<zCQuadMark*>(markVob->GetVisual());
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->alphaFadeSpeed, 0.015f);
    // The mark is a passing trace and must not end up in a saved world.
    EXPECT_TRUE(markVob->dontWriteIntoArchive);
    EXPECT_EQ(marker->GetState(), 4);
    marker->Release();
    // The mark is no effect, so removing the effect instances in TearDown would not take it out of
    // the world.
    world->RemoveVob(markVob);
}

TEST_F(CollisionTest, TwentyOneBouncesStopACastEffectAndResetAnUncastOne) {
    for (bool cast : {true, false}) {
        SCOPED_TRACE(cast ? "cast" : "not cast");
        lines.clear();
        TestFX* fx = New("FX_WALL_BOUNCE");
        fx->Init(caster, victim, nullptr);
        if (cast) fx->Cast(1);
        // Exactly 20 bounces are still allowed, so nothing may be logged yet. The next call is the
        // one that goes over the limit.
        for (int i = 0; i < 20; ++i)
            fx->CollisionResponse(zVEC3(0, 0, -1), 0);
        EXPECT_EQ(fx->collisionCounter, 20);
        EXPECT_FALSE(Logged("C: Emergency Stop: "));
        fx->CollisionResponse(zVEC3(0, 0, -1), 0);
        if (cast) {
            EXPECT_TRUE(Logged("C: Emergency Stop: 21"));
            EXPECT_EQ(fx->GetState(), 5);
        } else {
            // An effect that was not cast is not ended: its count goes back to 0 and it stays in
            // state 2, ready for more bounces.
            EXPECT_TRUE(Logged("C: collisionCtr > zVFX_MAX_CONTINOUS_COLL, reset! "));
            EXPECT_EQ(fx->collisionCounter, 0);
            EXPECT_EQ(fx->GetState(), 2);
        }
        fx->Kill();
    }
    // the direction jitters from the third bounce: three draws of the generator each
    std::vector<int> draws;
    // Notes the first four numbers that follow seed 5. The loop below then tells from the next
    // number drawn how many the bounces have used.
    zSRand(5);
    for (int i = 0; i < 4; ++i)
        draws.push_back(zRand());
    for (int bounces = 1; bounces <= 3; ++bounces) {
        SCOPED_TRACE(bounces);
        TestFX* fx = New("FX_WALL_BOUNCE");
        fx->Init(caster, victim, nullptr);
        fx->Cast(1);
        // Seeded after Init and Cast, so that whatever those draw does not count.
        zSRand(5);
        for (int i = 0; i < bounces; ++i)
            fx->CollisionResponse(zVEC3(0, 0, -1), 0);
        // After one or two bounces the next number is still the first, draws[0]. The third bounce
        // uses three numbers, so the next one is draws[3].
        EXPECT_EQ(zRand(), draws[bounces == 3 ? 3 : 0]);
        fx->Kill();
    }
    // an effect on its parent's trajectory leaves the bounce to it
    TestFX* child = New("FX_WALL_BOUNCE");
    // The flag is set by hand instead of building a parent. The call must return without counting
    // the bounce.
    child->fxFlags |= oCVisualFX::kFlagSharedTrj;
    child->CollisionResponse(zVEC3(0, 0, -1), 0);
    EXPECT_EQ(child->collisionCounter, 0);
    child->Release();
}

} // namespace
