#pragma once
// Test support for the usable objects: a character double wearing the fixture model of the
// control tests (its human AI standing in "S_RUN"), an object model built by hand with its
// "ZS_POS" nodes and state animations, both in one world, frames that advance both models, and
// fixture scripts that count the player's messages and the state functions.

#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/control/control_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace mobtest {

// Logical keys held and pressed once, set by the test.
class KeyInput : public zCInput {
public:
    void ProcessInputEvents() override {}
    float GetState(unsigned short key) override { return held.count(key) ? 1.0f : 0.0f; }
    int GetToggled(unsigned short key) override { return pressed.count(key) ? 1 : 0; }
    std::set<unsigned short> held, pressed;
};

inline const char* kMobScripts = R"(
class C_NPC { var int id; };
instance SELF(C_NPC);
instance OTHER(C_NPC);
instance ITEM(C_NPC);
var int calls[12];
var int allow;
var int picks[4];
const string MOB_SIT = "BENCH, STOOL";
const string MOB_LIE = "BED_FRONT";
const string MOB_CLIMB = "LADDER";
func void PLAYER_MOB_ANOTHER_IS_USING() { calls[0] += 1; };
func void PLAYER_MOB_MISSING_ITEM() { calls[1] += 1; };
func void PLAYER_MOB_TOO_FAR_AWAY() { calls[2] += 1; };
func void PLAYER_MOB_WRONG_SIDE() { calls[3] += 1; };
func void PLAYER_MOB_MISSING_KEY() { calls[4] += 1; };
func void PLAYER_MOB_MISSING_LOCKPICK() { calls[5] += 1; };
func void PLAYER_MOB_MISSING_KEY_OR_LOCKPICK() { calls[6] += 1; };
func void PLAYER_MOB_NEVER_OPEN() { calls[7] += 1; };
func void OPEN_GATE_S0() { calls[8] += 1; };
func void OPEN_GATE_S1() { calls[9] += 1; };
func void OPEN_GATE_S2() { calls[10] += 1; };
func void OPEN_GATE_S3() { calls[11] += 1; };
func int MAY_USE() { return allow; };
func void G_PICKLOCK(var int right, var int broke) {
    if (right == 1) { if (broke == 1) { picks[3] += 1; } else { picks[2] += 1; }; }
    else { if (broke == 1) { picks[1] += 1; } else { picks[0] += 1; }; };
};
instance ITMI_HAMMER(C_NPC) {};
)";

struct MobTest : ctltest::ControlTest {
    KeyInput keys;
    zCInput* savedInput = nullptr;
    zCModelPrototype* objProto = nullptr;
    zCModel* objModel = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        savedInput = zinput;
        zinput = &keys;
        oCNpc::InstallItemHandlers();
    }
    void TearDown() override {
        for (zCVob* v : vobs) {
            if (v->GetHomeWorld()) v->GetHomeWorld()->RemoveVob(v);
            v->Release();
        }
        vobs.clear();
        if (npc && npc->GetHomeWorld()) npc->GetHomeWorld()->RemoveVob(npc);
        if (objModel) objModel->Release();
        objModel = nullptr;
        zinput = savedInput;
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        ControlTest::TearDown();
    }

    // The character's animations of a scheme with states 0 .. n: entry, states, changes up and
    // down, and leaving from 0 and n.
    void NpcScheme(const std::string& s, int n) {
        for (int i = 0; i <= n; ++i) {
            const std::string st = "S_" + s + "_S" + std::to_string(i);
            Transition(("T_" + s + "_STAND_2_S" + std::to_string(i)).c_str(), st.c_str());
            Loops({st.c_str()});
            if (i < n)
                Transition(("T_" + s + "_S" + std::to_string(i) + "_2_S" + std::to_string(i + 1)).c_str(),
                           ("S_" + s + "_S" + std::to_string(i + 1)).c_str());
            if (i > 0)
                Transition(("T_" + s + "_S" + std::to_string(i) + "_2_S" + std::to_string(i - 1)).c_str(),
                           ("S_" + s + "_S" + std::to_string(i - 1)).c_str());
        }
        Transition(("T_" + s + "_S0_2_STAND").c_str(), "S_RUN");
        Transition(("T_" + s + "_S" + std::to_string(n) + "_2_STAND").c_str(), "S_RUN");
    }
    // The object's model: the visual name's scheme, the nodes and the state animations 0 .. n.
    void ObjectModel(const char* name, std::initializer_list<const char*> nodes, int n) {
        objProto = Proto(name);
        Node(objProto, "BIP01", "", zVEC3(0, 0, 0));
        for (const char* node : nodes) Node(objProto, node, "BIP01", zVEC3(0, 0, -80));
        objProto->CalcNodeListChecksum();
        for (int i = 0; i <= n; ++i) {
            const std::string st = "S_S" + std::to_string(i);
            AddAni(st.c_str(), 10, 1, "", st.c_str(), 0, 0, objProto);
            if (i < n)
                AddAni(("T_S" + std::to_string(i) + "_2_S" + std::to_string(i + 1)).c_str(), 5, 1, "",
                       ("S_S" + std::to_string(i + 1)).c_str(), 0, 0, objProto);
            if (i > 0)
                AddAni(("T_S" + std::to_string(i) + "_2_S" + std::to_string(i - 1)).c_str(), 5, 1, "",
                       ("S_S" + std::to_string(i - 1)).c_str(), 0, 0, objProto);
        }
        objProto->ResolveReferences();
        objProto->AddRef();
        objModel = new zCModel(objProto);
        objModel->smoothRootNode = 0;
    }
    // The hero (the player) standing at the position in the world.
    void Hero(const zVEC3& at = zVEC3(0, 0, -100), bool player = true) {
        Loops({"S_RUN", "T_DONTKNOW"});
        MakeCharacter();
        if (!world) world = std::make_unique<zCWorld>();
        world->AddVob(npc);
        npc->SetPositionWorld(at);
        model->StartAni(Id("S_RUN"));
        if (player) oCNpc::player = npc;
    }
    // An object of the class with the fixture model, at the origin of the world.
    template <class T> T* Object() {
        auto* mob = new T;
        mob->SetVisual(objModel);
        world->AddVob(mob);
        mob->SetPositionWorld(zVEC3(0, 0, 0));
        vobs.push_back(mob);
        return mob;
    }
    void Start(oCMobInter* mob, oCNpc* who = nullptr) {
        mob->GetEM()->OnMessage(new oCMobMsg(oCMobMsg::EV_STARTINTERACTION, who ? who : npc), who ? who : npc);
    }
    // Frames of use with the keys: each runs Interact, then advances both models.
    void Use(oCMobInter* mob, int frames, int action, int up = 0, int down = 0) {
        for (int i = 0; i < frames; ++i) {
            mob->Interact(npc, action, up, down, 0, 0);
            Advance();
        }
    }
    void Advance(float ms = 100) {
        Frame(ms);
        if (objModel) {
            ztimer.frameTimeFloat = ms;
            objModel->AdvanceAnis();
        }
    }
    // The player's messages queued on the hero by that function name.
    int Told(const char* function) {
        int n = 0;
        zCEventManager* em = npc->GetEM();
        for (int i = 0; i < em->GetNumMessages(); ++i)
            if (auto* m = dynamic_cast<oCMsgManipulate*>(em->GetEventMessage(i));
                m && m->GetSubType() == oCMsgManipulate::EV_CALLSCRIPT && m->schemeName == zSTRING(function))
                ++n;
        return n;
    }
    int Calls(int i) {
        int v = 0;
        if (zCPar_Symbol* s = parser.GetSymbol(zSTRING("CALLS"))) s->GetValue(v, i);
        return v;
    }
    int Picks(int i) {
        int v = 0;
        if (zCPar_Symbol* s = parser.GetSymbol(zSTRING("PICKS"))) s->GetValue(v, i);
        return v;
    }
    void SetScriptInt(const char* name, int value) {
        if (zCPar_Symbol* s = parser.GetSymbol(zSTRING(name))) s->SetValue(value, 0);
    }
    bool ObjPlays(const char* name) const { return objModel->IsAniActive(objModel->GetAniFromAniName(name)); }

    std::vector<zCVob*> vobs;
};

} // namespace mobtest
