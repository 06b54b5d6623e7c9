#pragma once
// Test support for the game keys and the game's screens: the demo's game scripts with the
// fixture's items, a session holding a game world with the hero in it, a device whose held and
// newly pressed keys the test sets, and recorders on the screen, key and start-up hooks.
#include "game/shell/oGameStartup.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "tests/engine/ui/zinput_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace keystest {

// Keys the test holds down or has just pressed.
struct HeldInput : inputtest::BareInput {
    std::set<int> held, toggled;
    int KeyPressed(int k) override { return held.count(k) ? 1 : 0; }
    int KeyToggled(int k) override { return toggled.erase(k) ? 1 : 0; }
};

// What the hooks of the session's screens and keys saw, in order.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// The weapon and manipulation messages queued on the character, as "REMOVE", "DRAW <mode>" or
// "USEITEM <instance>" (others are left out).
inline std::vector<std::string> Queued(oCNpc* npc) {
    std::vector<std::string> out;
    zCEventManager* em = npc->GetEM(1);
    for (int i = 0; em && i < em->GetNumMessages(); ++i) {
        zCEventMessage* m = em->GetEventMessage(i);
        if (auto* w = dynamic_cast<oCMsgWeapon*>(m)) {
            if (w->GetSubType() == oCMsgWeapon::EV_REMOVEWEAPON) out.push_back("REMOVE");
            if (w->GetSubType() == oCMsgWeapon::EV_DRAWWEAPON)
                out.push_back("DRAW " + std::to_string(w->targetMode));
        } else if (auto* u = dynamic_cast<oCMsgManipulate*>(m);
                   u && u->GetSubType() == oCMsgManipulate::EV_USEITEM) {
            out.push_back("USEITEM " + u->schemeName.ToStdString());
        }
    }
    return out;
}

// The fixture's item instances beside the demo's scripts.
inline const char* kKeysScripts = R"(
instance ITWR_MAP_KEYSWORLD (C_ITEM) {};
instance ITWR_MAP_KEYSWORLD_CITY (C_ITEM) {};
instance ITRW_BOW (C_ITEM) {};
)";

struct KeysTest : npctest::NpcTest {
    // The session of the keys (it becomes ogame).
    virtual oCGame* MakeGame() { return new oCGame; }
    HeldInput input;
    zCInput* savedInput = nullptr;
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    oTStartupHooks savedStartup;

    void SetUp() override {
        NpcTest::SetUp();
        npctest::CompileDemoScripts(root, kKeysScripts);
        npctest::FakeSession::Get().game = true;
        Calls().clear();
        savedInput = zinput;
        zinput = &input;
        savedStartup = oStartupHooks;
        game = MakeGame();
        world = new oCWorld;
        world->worldName = "KEYSWORLD";
        world->worldFilename = "KEYSWORLD.YRV";
        game->SetWorld(world);
        hero = new oCNpc;
        hero->SetObjectName("KEYSHERO");
        world->AddVob(hero);
        hero->InitHumanAI();
        oCNpc::player = hero;
        oCNpc::s_bUseOldControls = 0;
        oCNpc::s_bTargetLocked = 0;
    }
    void TearDown() override {
        oCNpc::player = nullptr;
        world->RemoveVob(hero);
        hero->Release();
        delete game;
        oStartupHooks = savedStartup;
        oCNpc::s_bUseOldControls = 1;
        oCNpc::s_bTargetLocked = 0;
        zinput = savedInput;
        NpcTest::TearDown();
    }
    void Bind(unsigned short logical, unsigned short key) {
        zCArray<unsigned short> keys;
        keys.InsertEnd(key);
        input.Bind(logical, keys);
    }
    // An item of the fixture's instance in the hero's inventory.
    oCItem* Carry(const char* instance) {
        auto* item = new oCItem;
        item->instanceIndex = parser.GetIndex(zSTRING(instance));
        oCItem* kept = hero->inventory.Insert(item);
        item->Release();
        return kept;
    }
    void ClearQueue() {
        if (zCEventManager* em = hero->GetEM(1)) em->KillMessages();
    }
};

} // namespace keystest
