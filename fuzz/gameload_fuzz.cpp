// The game's own load road: a slot whose level state is the input, checked and loaded as the
// load menu does, then saved into another slot and loaded again. A slot the check passes loads
// with its hero, saves, and comes back holding the same: the characters, their inventories and
// the vob tree. A slot the check refuses leaves the running game as it was.
#include "fuzz/fuzz_support.h"

#include "game/shell/oObjectFactory.h"
#include "game/shell/oSavegame.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The vob tree as text, children sorted (a save and a load list each child list the other
// way round).
std::string Tree(zCTree<zCVob>* node) {
    std::vector<std::string> kids;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        kids.push_back(Tree(c));
    std::sort(kids.begin(), kids.end());
    std::string s;
    if (zCVob* vob = node->GetData())
        s = vob->_GetClassDef()->GetClassName().ToStdString() + ":" + vob->GetVobName().ToStdString();
    s += "(";
    for (const std::string& k : kids)
        s += k + ",";
    return s + ")";
}

// What the game holds: the vob tree, and every character with its inventory.
std::string Held(oCGame& game) {
    oCWorld* world = game.GetGameWorld();
    if (!world) return "no world";
    std::vector<std::string> npcs;
    world->GetNpcList().ForEach([&](oCNpc* npc) {
        std::vector<std::string> items;
        if (oTItemList* list = npc->inventory.GetContents())
            for (auto* c = list->GetFirstNode(); c; c = c->next)
                if (oCItem* item = c->data)
                    items.push_back(item->GetInstanceName().ToStdString() + "x" + std::to_string(item->amount));
        std::sort(items.begin(), items.end());
        std::string s = npc->GetVobName().ToStdString() + (npc == oCNpc::player ? " (hero)" : "") + ":";
        for (const std::string& i : items)
            s += " " + i;
        npcs.push_back(s);
    });
    std::sort(npcs.begin(), npcs.end());
    std::string s = Tree(&world->GetGlobalVobTree());
    for (const std::string& n : npcs)
        s += "\n" + n;
    return s;
}

void WriteSlot(const char* dir, const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteHost(std::string("SAVES/") + dir + "/savehdr.sav", std::string("ARENA.YRV\n"));
    fuzzsupport::WriteHost(std::string("SAVES/") + dir + "/ARENA.sav", data, size);
    // the global data: the day and time
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zSTRING("\\SAVES\\") + dir + "\\savedat.sav",
                                                      zARC_MODE_BINARY_SAFE, 1);
    if (!arc) return;
    arc->WriteInt("day", 1);
    arc->WriteInt("hour", 9);
    arc->WriteInt("min", 0);
    arc->Close();
    arc->Release();
    zFILE::FlushDirectoryCache();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static oCGame* game = [] {
        zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
        oInstallObjectFactoryMakers();
        // the game's own factory in place of the engine's start-up one
        if (zfactory) zfactory->Release();
        zfactory = new oCObjectFactory;
        auto* g = new oCGame;
        g->WorldInit();
        g->SetSavegameManager(new oCSavegameManager);
        zCWorld* w = zfactory->CreateWorld();
        g->SetWorld(static_cast<oCWorld*>(w));
        return g;
    }();
    oCWorld* world = game->GetGameWorld();
    if (!world) return 0;
    // the running game: a marker and a hero of its own
    world->DisposeVobs();
    world->worldFilename = "ARENA.YRV";
    world->worldName = "ARENA";
    auto* marker = new zCVob;
    marker->SetVobName("RUNNING_MARKER");
    world->AddVob(marker);
    marker->Release();
    auto* hero = new oCNpc;
    hero->SetVobName("RUNNING_HERO");
    world->AddVob(hero);
    oCNpc::player = hero;
    hero->Release();
    const std::string running = Held(*game);

    WriteSlot("savegame3", data, size);
    zSTRING problem;
    if (!game->CheckSavegame(3, problem)) {
        if (Held(*game) != running) __builtin_trap();
        return 0;
    }
    if (!game->LoadSavegame(3, 1)) __builtin_trap();
    const std::string loaded = Held(*game);
    // a save leaves out the camera vob of the camera that draws, as after a frame of play
    zCCamera::activeCam = game->GetCamera();
    const bool saved = game->WriteSavegame(4, 1);
    zCCamera::activeCam = nullptr;
    if (!saved) __builtin_trap();
    if (!game->CheckSavegame(4, problem) || !game->LoadSavegame(4, 1)) __builtin_trap();
    if (Held(*game) != loaded) __builtin_trap();
    return 0;
}
