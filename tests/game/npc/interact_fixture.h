#pragma once
// Test support for the hero's interaction and the item screens: a hero with a human AI facing a
// focus in a world of boxes (detecttest), logical keys held and pressed by hand, the scripts'
// steal and plunder functions and fake interactive objects that count what they are asked.

#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/detect_fixture.h"

#include <set>
#include <string>

namespace interacttest {

// Logical keys held (state 1) and pressed once, set by the test.
class KeyInput : public zCInput {
public:
    void ProcessInputEvents() override {}
    float GetState(unsigned short key) override { return held.count(key) ? 1.0f : 0.0f; }
    int GetToggled(unsigned short key) override { return pressed.count(key) ? 1 : 0; }
    std::set<unsigned short> held, pressed;
};

inline const char* kInteractScripts = R"(
var int canSteal;
var int plunderEmpty;
var int stateCalls[4];
func int G_CanSteal() { return canSteal; };
func void PLAYER_PLUNDER_IS_EMPTY() { plunderEmpty += 1; };
func void Use_State0() { stateCalls[0] += 1; };
func void Use_State1() { stateCalls[1] += 1; };
func void Use_State2() { stateCalls[2] += 1; };
)";

// An interactive object that records the requests of the character code.
class FakeMob : public oCMobInter {
public:
    int CanInteractWith(oCNpc*) override { return allow; }
    int IsInteractingWith(oCNpc* npc) override { return user == npc; }
    int IsInState(oCNpc*, int s) override { return s == mobState; }
    void StopInteraction(oCNpc*) override { user = nullptr, ++stops; }
    void Interact(oCNpc*, int action, int up, int down, int left, int right) override {
        ++interacts;
        keys = std::to_string(action) + std::to_string(up) + std::to_string(down) + std::to_string(left) +
               std::to_string(right);
    }
    void OnMessage(zCEventMessage* msg, zCVob*) override {
        if (auto* m = dynamic_cast<oCMobMsg*>(msg); m && m->GetSubType() == oCMobMsg::EV_STARTINTERACTION) {
            ++starts;
            user = m->npc;
        }
    }
    int allow = 1, mobState = 0, stops = 0, interacts = 0, starts = 0;
    oCNpc* user = nullptr;
    std::string keys;
};

// An item slot that takes any item where it stands, admits every user and counts the
// interactions started on it.
class FakeMobSlot : public oCMobItemSlot {
public:
    int PlaceItem(oCItem* item) override {
        if (!item || insertedItem) return 0;
        item->AddRef();
        insertedItem = item;
        return 1;
    }
    int CanInteractWith(oCNpc*) override { return 1; }
    void OnMessage(zCEventMessage* msg, zCVob*) override {
        if (dynamic_cast<oCMobMsg*>(msg)) ++starts;
    }
    int starts = 0;
};

struct InteractTest : detecttest::DetectTest {
    KeyInput keys;
    zCInput* savedInput = nullptr;
    oCNpc* hero = nullptr;
    oCAIHuman* ai = nullptr;

    void SetUp() override {
        DetectTest::SetUp();
        CompileScripts(std::string(aitest::kAIScripts) + kInteractScripts);
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallItemHandlers();
        savedInput = zinput;
        zinput = &keys;
        oCNpc::game_mode = 0;
        detecttest::FillMode(mode, {1000, 90, 1, 500, 90, 2, 500, 90, 3});
        hero = Body(zVEC3());
        hero->InitHumanAI();
        oCNpc::player = hero;
        ai = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    }
    void TearDown() override {
        // the screens let their victim go before the characters do
        if (oCNpc::game_mode) hero->StopTheft(hero, 0);
        hero->CloseDeadNpc();
        delete oCNpc::stealcontainer;
        oCNpc::stealcontainer = nullptr;
        oCNpc::game_mode = 0;
        hero->ClearFocusVob();
        oCNpc::player = nullptr;
        zinput = savedInput;
        DetectTest::TearDown();
    }
    // A character holding that many items (none equipped).
    oCNpc* Victim(const zVEC3& at, int items) {
        oCNpc* npc = Body(at);
        for (int i = 0; i < items; ++i) {
            auto* item = new oCItem;
            item->instanceIndex = 1000 + i;
            npc->inventory.Insert(item);
            item->Release();
        }
        return npc;
    }
    // The names of the hero's queued messages' sub-types, front first.
    std::vector<std::string> Queue() {
        std::vector<std::string> out;
        zCEventManager* em = hero->GetEM();
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            zCEventMessage* m = em->GetEventMessage(i);
            std::string name = m->MD_GetSubTypeString(m->GetSubType()).ToStdString();
            if (auto* c = dynamic_cast<oCMsgConversation*>(m)) name += " " + c->name.ToStdString();
            if (auto* mani = dynamic_cast<oCMsgManipulate*>(m)) name += " " + mani->schemeName.ToStdString();
            out.push_back(name);
        }
        return out;
    }
    // Runs the hero's first queued message through its handler once.
    int RunFirst() {
        zCEventManager* em = hero->GetEM();
        if (!em->GetNumMessages()) return -1;
        zCEventMessage* m = em->GetEventMessage(0);
        if (auto* mani = dynamic_cast<oCMsgManipulate*>(m))
            return oNpcMessageHandlers.manipulate[mani->GetSubType()](hero, mani);
        return -1;
    }
};

} // namespace interacttest
