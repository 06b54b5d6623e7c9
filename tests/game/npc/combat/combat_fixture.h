#pragma once
// Test support for the damage road: a victim wearing the fixture model (stand, stumbles, flinch,
// deaths) with its human AI, an attacker beside it, the road installed, the damage constants and
// "C_DropUnconscious" compiled, the damage trace captured, a seeded generator and a sound system
// that records the cries.

#include "engine/base/zRandom.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/control/control_fixture.h"

#include <string>
#include <vector>

namespace cbttest {

using Desc = oCNpc::oSDamageDescriptor;

// Records which effect each 3D play started, in its slot with its pitch.
class CrySound : public zCSoundSystemDummy {
public:
    struct Play {
        std::string name;
        int slot;
        float pitch;
    };
    class Fx : public zCSoundFX {
    public:
        explicit Fx(std::string n) : name(std::move(n)) {}
        std::string name;
    };
    zCSoundFX* LoadSoundFX(const zSTRING& name) override { return new Fx(name.ToStdString()); }
    zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob*, int slot, zTSound3DParams* p) override {
        plays.push_back({static_cast<Fx*>(sfx)->name, slot, p ? p->pitchOffset : 0});
        return static_cast<int>(plays.size());
    }
    std::vector<Play> plays;
};

inline const char* const kScript = R"(
const int NPC_MINIMAL_DAMAGE = 5;
const int NPC_MINIMAL_PERCENT = 10;
const int BLOOD_DAMAGE_MAX = 30;
const int BLOOD_SIZE_DIVISOR = 100;
const int NPC_VOICE_VARIATION_MAX = 4;
var int dropAnswer;
var int dropAsked;
func int C_DropUnconscious() {
    dropAsked += 1;
    return dropAnswer;
};
)";

struct DamageTest : ctltest::ControlTest {
    oCNpc* attacker = nullptr;
    CrySound* sound = nullptr;
    zCSoundSystem* savedSound = nullptr;
    int savedBlood = 0;
    oCAIHuman* (*savedCreate)() = nullptr;
    void (*savedThrow)(oCAIHuman*, float, zVEC3&) = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        savedCreate = oCNpc::s_createHumanAI;
        savedThrow = oCNpc::s_startFlyDamage;
        savedSound = zsound;
        savedBlood = oCNpc::modeBlood;
        oCNpc::InstallDamageHandlers();
        oCNpc::S_ResetDamageConstants();
        oCNpc::isEnabledDamageDebug = 0;
        zSRand(7);
    }
    void TearDown() override {
        if (attacker) attacker->Release();
        attacker = nullptr;
        zsound = savedSound;
        delete sound;
        sound = nullptr;
        oCNpc::modeBlood = savedBlood;
        oCNpc::isEnabledDamageDebug = 0;
        oCNpc::s_createHumanAI = savedCreate;
        oCNpc::s_startFlyDamage = savedThrow;
        oNpcMessageHandlers.damage[0] = oNpcMessageHandlers.damage[1] = &oNpcUnhandled<oCMsgDamage>;
        oCNpc::S_ResetDamageConstants();
        ControlTest::TearDown();
    }

    // The victim on the fixture model with the hurt animations, 100 hit points, facing +z at
    // the origin, its body state interruptable; the human attacker 100 in front of it.
    void MakeVictim(const std::string& script = kScript) {
        Loops({"S_RUN", "S_FIRE_VICTIM"});
        for (const char* t : {"T_STUMBLE", "T_STUMBLEB", "T_GOTHIT", "T_DEAD", "T_DEADB", "T_DIVE_2_DROWNED"})
            Transition(t, "S_RUN");
        MakeCharacter();
        // messages reach only a character in a world
        world = std::make_unique<zCWorld>();
        world->AddVob(npc);
        Compile(script);
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 100;
        npc->bodyState |= BS_FLAG_INTERRUPTABLE;
        attacker = new oCNpc;
        attacker->attribute[NPC_ATR_HITPOINTS] = 100;
        attacker->SetPositionWorld(zVEC3(0, 0, 100));
    }
    // A recording sound system while the test runs.
    void Sound() {
        sound = new CrySound;
        zsound = sound;
    }
    void SetScriptInt(const char* name, int v) { parser.GetSymbol(zSTRING(name))->SetValue(v); }
    int ScriptInt(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }

    // A melee hit of the attacker (character, weapon mode, talent chance) of the types.
    Desc Hit(std::uint32_t types, std::initializer_list<std::pair<int, int>> damages, oCNpc* by = nullptr) {
        Desc d;
        d.attackerNpc = by;
        d.attackerVob = by;
        d.damageTypes = types;
        d.weaponModes = Desc::kModeMelee;
        for (auto [i, v] : damages)
            d.damage[i] = static_cast<std::uint32_t>(v);
        return d;
    }

    // The victim's queued messages as "class:sub-type:name", in order.
    std::vector<std::string> Queue() const {
        std::vector<std::string> out;
        zCEventManager* em = npc->GetEM(1);
        for (int i = 0; em && i < em->GetNumMessages(); ++i) {
            zCEventMessage* m = em->GetEventMessage(i);
            if (auto* c = dynamic_cast<oCMsgConversation*>(m))
                out.push_back("conv:" + std::to_string(c->GetSubType()) + ":" + c->name.ToStdString() +
                              (c->highPriority ? ":high" : ""));
            else if (auto* dm = dynamic_cast<oCMsgDamage*>(m))
                out.push_back("damage:" + std::to_string(dm->GetSubType()));
            else
                out.push_back(m->_GetClassDef()->GetClassName().ToStdString());
        }
        return out;
    }
    // The trace lines written so far, without their prefix.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (const auto at = l.find("R: DAM: "); at != std::string::npos) out.push_back(l.substr(at + 8));
        return out;
    }
    // The function labels of the trace in order, each once per run of lines.
    std::vector<std::string> TraceFunctions() const {
        std::vector<std::string> out;
        for (const std::string& l : Trace()) {
            std::string fn = l.substr(0, l.find(' '));
            if (out.empty() || out.back() != fn) out.push_back(fn);
        }
        return out;
    }
};

} // namespace cbttest
