#pragma once
// Test support for the routine and perception built-ins: a fixture script with the game's built-ins compiled
// into the game parser, a game session with its world, characters of the script placed in it
// (the hero among them), and calls of script functions with their results.

#include "tests/game/items/item_fixture.h"

#include "game/externals/oExternals.h"
#include "game/shell/oObjectFactory.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"

#include <string>
#include <vector>

namespace characterbuiltins {

struct CharacterBuiltinsTest : itemtest::ItemTest {
    zCObjectFactory* savedFactory = nullptr;
    oCNpc* savedPlayer = nullptr;
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;

    void Start(const std::string& script) {
        Compile(script, [](zCParser* par) { oDefineExternals_Moxi(par); });
        // the real character's layout under the script class
        oCNpc::AddScriptClassOffset(parser);
        oInstallObjectFactoryMakers();
        savedFactory = zfactory;
        savedPlayer = oCNpc::player;
        zfactory = new oCObjectFactory;
        game = new oCGame;
        world = dynamic_cast<oCWorld*>(zfactory->CreateWorld());
        ASSERT_NE(world, nullptr);
        game->SetWorld(world);
        game->WorldInit();
    }
    void TearDown() override {
        for (const char* name : {"SELF", "OTHER", "VICTIM", "ITEM"})
            parser.SetInstance(zSTRING(name), nullptr);
        for (oCNpc* n : npcs) {
            if (zCEventManager* em = n->GetEM(1)) em->KillMessages();
            if (n->GetHomeWorld()) n->GetHomeWorld()->RemoveVob(n);
            n->Release();
        }
        oCNpc::player = savedPlayer;
        delete game;
        if (zfactory) zfactory->Release();
        zfactory = savedFactory;
        ItemTest::TearDown();
    }

    // A character of the instance at the position, in the world; hero makes it oCNpc::player.
    oCNpc* Placed(const char* instance, const zVEC3& pos = zVEC3(0, 0, 0), bool hero = false) {
        auto* npc = new oCNpc;
        npcs.push_back(npc);
        if (hero) oCNpc::player = npc;
        npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        npc->SetPositionWorld(pos);
        world->AddVob(npc);
        return npc;
    }
    void Bind(const char* name, zCObject* obj) { parser.SetInstance(zSTRING(name), obj); }
    zCObject* Bound(const char* name) const {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name));
        return sym ? static_cast<zCObject*>(sym->GetInstanceAdr()) : nullptr;
    }
    // Symbols are looked up exactly, in upper case.
    void* Call(const char* fn) {
        zSTRING name(fn);
        name.Upper();
        return parser.CallFunc(name);
    }
    int CallInt(const char* fn) { return *static_cast<int*>(Call(fn)); }
    int CallInt(const char* fn, int arg) {
        zSTRING name(fn);
        name.Upper();
        return *static_cast<int*>(parser.CallFunc(name, arg));
    }
    int Var(const char* name) const {
        int v = 0;
        zSTRING upper(name);
        upper.Upper();
        parser.GetSymbol(upper)->GetValue(v, 0);
        return v;
    }
    // The class and sub-type of each queued message, as "Class:SUBTYPE".
    static std::vector<std::string> Queue(oCNpc* npc) {
        std::vector<std::string> out;
        zCEventManager* em = npc->GetEM(1);
        for (int i = 0; em && i < em->GetNumMessages(); ++i) {
            auto* msg = dynamic_cast<oCNpcMessage*>(em->GetEventMessage(i));
            if (!msg) {
                out.push_back("other");
                continue;
            }
            out.push_back(std::string(msg->_GetClassDef()->GetClassName().ToChar()) + ":" +
                          msg->MD_GetSubTypeString(msg->GetSubType()).ToStdString());
        }
        return out;
    }
};

} // namespace characterbuiltins
