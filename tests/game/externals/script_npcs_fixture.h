#pragma once
// Test support for the room and sense built-ins: a game session with a game world, the demo's
// constants and classes and a fixture script compiled with the game's built-ins, characters of
// the script's instances placed in the world (one of them the hero), and calls by function name.

#include "tests/game/items/item_fixture.h"

#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

#include <vector>

namespace scriptnpcs {

struct ScriptNpcsTest : itemtest::ItemTest {
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;

    void SetUp() override {
        ItemTest::SetUp();
        game = new oCGame;
        world = new oCWorld;
        game->SetWorld(world);
        game->WorldInit();
    }
    void TearDown() override {
        for (const char* name : {"SELF", "OTHER", "VICTIM", "ITEM"})
            parser.SetInstance(zSTRING(name), nullptr);
        for (oCNpc* n : npcs) {
            n->groundPoly = nullptr;
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->Release();
        }
        oCNpc::player = nullptr;
        delete game;
        parser.Reset();
        ItemTest::TearDown();
    }
    void CompileWith(const char* script) {
        Compile(script, [](zCParser* par) { oCGame::DefineExternals_Moxi(par); });
        // the characters' script block lies where the character keeps it
        oCNpc::AddScriptClassOffset(parser);
    }
    // A character of the instance at the position, in the world (the world's lists hold it).
    oCNpc* Placed(const char* instance, const zVEC3& at = zVEC3(0, 0, 0)) {
        auto* npc = new oCNpc;
        npcs.push_back(npc);
        npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        npc->SetPositionWorld(at);
        world->AddVob(npc);
        return npc;
    }
    // Binds the script variable (upper-case name) to the object.
    static void Bind(const char* var, void* object) { parser.SetInstance(zSTRING(var), object); }
    // Symbols are looked up exactly, in upper case.
    static void* Call(const char* fn) {
        zSTRING name(fn);
        name.Upper();
        return parser.CallFunc(name);
    }
    static int CallInt(const char* fn) { return *static_cast<int*>(Call(fn)); }
    // The object a script variable is bound to.
    static void* Bound(const char* var) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(var));
        return sym ? sym->GetInstanceAdr() : nullptr;
    }
};

} // namespace scriptnpcs
