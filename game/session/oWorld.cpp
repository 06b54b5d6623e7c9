/*
 * Keeps the game's objects in three address-sorted, reference-holding lists beside the engine's
 * vob tree, so that an object can leave the tree and still exist. Adding a vob puts it into the
 * lists and then into the tree, and removal undoes both, while EnableVob and DisableVob work on
 * the tree side. Searches ask the engine first and then fall back to the lists. A save game gets
 * the characters that are out of the tree after the engine's own data, and loading reads them in
 * the same order. ReadsWholeApart reads a file into a throwaway world and then puts back the
 * global values it noted beforehand.
 */
#include "game/session/oWorld.h"

#include "game/shell/oObjectFactory.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/base/zoption.h"
#include "engine/effects/oBarrier.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWaynet.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

#include <cstdint>
#include <utility>
#include <vector>

zCLASS_DEFINITION(oCWorld, zCWorld, 0, 0);

namespace {

// By address, ascending. The addresses themselves are compared: their difference cut to an
// int would take the wrong sign for objects further apart than 2 GiB.
template <class T> int CompareByAddress(T* a, T* b) {
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The wanted class goes first and the vob's own class second, so a class derived from the wanted
// one passes too. The vob must not be null.
bool IsKind(const zCVob* vob, const zCClassDef& cls) {
    return zCObject::CheckInheritance(&cls, vob->_GetClassDef()) != 0;
}

} // namespace

oCWorld::oCWorld() {
    zERR_MESSAGE(9, 0, "U: (oCWorld) Construction");
    oCCollObjectCharacter::S_RegisterCollisionTestFuncs();
    // The orders have to be set before the first insertion, since InsertSort places entries by
    // them.
    objectList.SetCompare(&CompareByAddress<zCVob>);
    npcList.SetCompare(&CompareByAddress<oCNpc>);
    itemList.SetCompare(&CompareByAddress<oCItem>);
    // ReadsWholeApart sets s_withoutSky just around the construction of its scratch world, which
    // therefore gets no barrier sky.
    if (!s_withoutSky) SetSkyControlerOutdoor(new oCSkyControler_Barrier);
}

oCWorld::~oCWorld() {
    // the players go with the game world, while their vobs are still in it
    zCPlayerGroup::allPlayerGroup.ResetPlayerList();
    // The lists let go of their references before the engine tears down the rest. A virtual call
    // made in a destructor runs this class's version, not that of a derived world.
    DisposeVobs();
    zCWorld::DisposeWorld();
    zERR_MESSAGE(9, 0, "U: (oCWorld) Destruction");
}

// ---- the lists ----

void oCWorld::InsertInLists(zCVob* vob) {
    if (!vob || !IsKind(vob, oCVob::classDef)) return;
    // Characters and items are counted twice: a new character gets one reference from objectList
    // and one from npcList. Each list is checked by itself, so a second call adds neither entries
    // nor references.
    if (!objectList.IsInList(vob)) {
        objectList.InsertSort(vob);
        vob->AddRef();
    }
    if (IsKind(vob, oCNpc::classDef)) {
        auto* npc = static_cast<oCNpc*>(vob);
        if (!npcList.IsInList(npc)) {
            npcList.InsertSort(npc);
            npc->AddRef();
        }
    } else if (IsKind(vob, oCItem::classDef)) {
        auto* item = static_cast<oCItem*>(vob);
        if (!itemList.IsInList(item)) {
            itemList.InsertSort(item);
            item->AddRef();
        }
    }
}

void oCWorld::RemoveFromLists(zCVob* vob) {
    if (!vob) return;
    // A count of zero or less means that destruction is under way. The AddRef and Release pair
    // below could bring the count back to zero and start it a second time.
    if (vob->GetRefCtr() <= 0) {
        zERR_WARNING("RemoveFromList(vob) called from vob destructor!\n");
        return;
    }
    // Keeps the vob readable to the end. For a plain game object the Release after objectList may
    // drop the last other reference, yet the class tests below still read the vob.
    vob->AddRef();
    if (IsKind(vob, oCVob::classDef)) {
        if (objectList.IsInList(vob)) {
            objectList.Remove(vob);
            vob->Release();
        }
        if (IsKind(vob, oCNpc::classDef)) {
            auto* npc = static_cast<oCNpc*>(vob);
            if (npcList.IsInList(npc)) {
                // The clean-up runs while npcList still holds its entry and its reference;
                // DisposeVobs keeps the same order.
                npc->CleanUp();
                npcList.Remove(npc);
                npc->Release();
            }
        } else if (IsKind(vob, oCItem::classDef)) {
            auto* item = static_cast<oCItem*>(vob);
            if (itemList.IsInList(item)) {
                itemList.Remove(item);
                item->Release();
            }
        }
    }
    vob->Release();
}

void oCWorld::InsertVobInWorld(zCVob* vob) {
    if (vob) InsertInLists(vob);
}

// ---- the tree ----

zCTree<zCVob>* oCWorld::AddVobAsChild(zCVob* vob, zCTree<zCVob>* parentNode) {
    if (!vob) return nullptr;
    zERR_MESSAGE(10, 0, "U: (oCWorld::AddVobAsChild) " + vob->GetObjectName() + " (1)");
    InsertVobInWorld(vob);
    return zCWorld::AddVobAsChild(vob, parentNode);
}

void oCWorld::RemoveVob(zCVob* vob) {
    if (!vob) return;
    zERR_MESSAGE(10, 0, "U: (oCWorld::RemoveVob) " + vob->GetObjectName() + " (1)");
    // The lists may hold the last reference besides the tree's: keep the vob through both.
    vob->AddRef();
    zCWorld* home = vob->GetHomeWorld();
    RemoveFromLists(vob);
    // A disabled vob has no home world, so for it only the list entries go and the engine's
    // removal is skipped.
    if (home) zCWorld::RemoveVob(vob);
    vob->Release();
}

void oCWorld::EnableVob(zCVob* vob, zCVob* parentVob) {
    // A vob with a home world is already in a tree and is not inserted again. DisableVob has the
    // mirrored test, so repeating either call does nothing.
    if (!vob || vob->GetHomeWorld()) return;
    zERR_MESSAGE(9, 0, "U: (oCWorld::EnableVob) " + vob->GetObjectName());
    // A character keeps the node of its detached subtree: the tree takes the subtree back whole.
    if (parentVob)
        zCWorld::AddVobAsChild(vob, parentVob);
    else
        zCWorld::AddVobAsChild(vob, &GetGlobalVobTree());
    vob->SetSleeping(0);
}

void oCWorld::DisableVob(zCVob* vob) {
    if (!vob || !vob->GetHomeWorld()) return;
    zERR_MESSAGE(9, 0, "U: (oCWorld::DisableVob) " + vob->GetObjectName());
    // The lists are not touched here: their references are what keeps a listed vob alive once it
    // is out of the tree.
    zCWorld::RemoveVobSubtree(vob);
    vob->SetSleeping(1);
}

// ---- creation ----

oCVob* oCWorld::CreateVob(zTVobType type, const zSTRING& instanceName) {
    zERR_MESSAGE(10, 0, "U: (oCWorld::CreateVob) " + instanceName);
    const int index = parser.GetIndex(instanceName);
    if (index < 0)
        zERR_FAULT("U: OBJ: Script-object " + instanceName + " not found ! Please correct instancename !");
    // Any negative index becomes -1, the value that stands for no instance in the overload below.
    return CreateVob(type, index < 0 ? -1 : index);
}

oCVob* oCWorld::CreateVob(zTVobType type, int instance) {
    zERR_MESSAGE(10, 0, "U: (oCWorld::CreateVob) " + zSTRING(instance));
    // the game's factory only: the engine's knows no characters or items
    zCObjectFactory* f = zfactory;
    // The class test has to come before the cast, which checks nothing itself. Without a factory,
    // or with one of another kind, the answer is null.
    if (!f || !zCObject::CheckInheritance(&oCObjectFactory::classDef, f->_GetClassDef())) return nullptr;
    auto* factory = static_cast<oCObjectFactory*>(f);
    if (type == zVOB_TYPE_ITEM) return factory->CreateItem(instance);
    if (type == zVOB_TYPE_NSC) return factory->CreateNpc(instance);
    return nullptr;
}

// ---- searches ----

zCVob* oCWorld::SearchVob(zCVob* vob, zCTree<zCVob>* start) const {
    if (zCVob* found = zCWorld::SearchVob(vob, start)) return found;
    // The list counts only when the whole world is searched. A start node limits the question to
    // its subtree, where a disabled vob cannot be.
    if (!start && vob && objectList.IsInList(vob)) return vob;
    return nullptr;
}

zCVob* oCWorld::SearchVobByID(std::uint32_t id, zCTree<zCVob>* start) const {
    if (zCVob* found = zCWorld::SearchVobByID(id, start)) return found;
    if (start || id == 0) return nullptr;
    for (auto* c = objectList.GetFirstNode(); c; c = c->next)
        if (c->data->GetVobRefID() == id) return c->data;
    return nullptr;
}

zCVob* oCWorld::SearchVobByName(const zSTRING& name) const {
    if (zCVob* found = zCWorld::SearchVobByName(name)) return found;
    // The first match in address order wins, so among several disabled vobs of one name the choice
    // can differ between runs.
    for (auto* c = objectList.GetFirstNode(); c; c = c->next)
        if (c->data->GetObjectName() == name) return c->data;
    return nullptr;
}

void oCWorld::SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const {
    const int before = out.GetNum();
    zCWorld::SearchVobListByName(name, out);
    const int fromTree = out.GetNum();
    for (auto* c = objectList.GetFirstNode(); c; c = c->next) {
        if (c->data->GetObjectName() != name) continue;
        bool listed = false;
        // Only what the tree search has just added is compared. With 2 entries on arrival and 3
        // from the tree, these are the indices 2 to 4. The caller's earlier entries are not looked
        // at, and vobs appended by this loop need no check because objectList holds each one once.
        for (int i = before; i < fromTree && !listed; ++i)
            listed = out[i] == c->data;
        if (!listed) out.InsertEnd(c->data);
    }
}

void oCWorld::TraverseVobList(zCVobCallback& callback, void* data) {
    // The next node is read after the callback returns, so a callback must not unlist the vob it
    // is given.
    for (auto* c = objectList.GetFirstNode(); c; c = c->next)
        callback.HandleVob(c->data, data);
}

void oCWorld::ClearNpcPerceptionVobLists() {
    for (auto* c = npcList.GetFirstNode(); c; c = c->next) {
        if (c->data->IsSelfPlayer()) continue;
        c->data->ClearPerceptionLists();
        c->data->SetEnemy(nullptr);
    }
}

// ---- disposal ----

void oCWorld::DisposeVobs() {
    // The first node is fetched anew on each turn because the one just handled is gone. A listed
    // character is also in objectList, whose reference carries it past this Release until the last
    // loop.
    while (auto* c = npcList.GetFirstNode()) {
        oCNpc* npc = c->data;
        npc->CleanUp();
        npc->DestroySpellBook();
        npc->RemoveFromAllSlots(0);
        npcList.Remove(npc);
        npc->Release();
    }
    while (auto* c = itemList.GetFirstNode()) {
        oCItem* item = c->data;
        itemList.Remove(item);
        item->Release();
    }
    while (auto* c = objectList.GetFirstNode()) {
        zCVob* vob = c->data;
        objectList.Remove(vob);
        vob->Release();
    }
    zCWorld::DisposeVobs(nullptr);
}

void oCWorld::DisposeWorld() {
    DisposeVobs();
    zCWorld::DisposeWorld();
}

// ---- files ----

int oCWorld::LoadWorld(const zSTRING& fileName, zTWorldLoadMode mode) {
    zERR_MESSAGE(9, 0, "U: (oCWorld::LoadWorld) " + fileName);
    zSTRING name = fileName;
    name.Upper();
    // In the saved-state mode the level keeps the names it already has. Otherwise "Town.zen" gives
    // the file name TOWN.ZEN and the world name TOWN.
    if (mode != zWLD_LOAD_GAME_SAVED_VOBTREE) {
        worldFilename = name;
        worldName = zPATH(name).GetFilename();
    }
    // The name is upper case by now, so the extension matches however it was written. A result
    // above 0 asks for at least one character in front of it.
    if (name.Search(".3DS") > 0) {
        loadProblem.Clear();
        auto* vob = new zCVobLevelCompo;
        vob->SetVobName("Level-Vob");
        vob->SetVisual(name);
        // a mesh that did not load is a failed load, not an empty level
        const int loaded = vob->GetVisual() ? 1 : 0;
        if (loaded) AddVob(vob);
        // Gives back the reference from new. After AddVob the world holds the vob; when the mesh
        // did not load, this was the last reference and the vob goes.
        vob->Release();
        return loaded;
    }
    if (zoptions) zoptions->ChangeDir(DIR_WORLD);
    return zCWorld::LoadWorld(name, mode);
}

int oCWorld::ReadsWholeApart(const zSTRING& fileName, zTWorldLoadMode mode,
                             const std::function<void(oCWorld&)>& inspect) {
    // Reading characters can bind script instances to objects of the scratch world. The address of
    // each instance symbol is noted here and written back at the end.
    std::vector<std::pair<zCPar_Symbol*, void*>> bound;
    for (int i = 0; i < parser.GetSymbolTable().GetNumInList(); ++i)
        if (zCPar_Symbol* sym = parser.GetSymbolTable().GetSymbol(i); sym && sym->GetType() == zPAR_TYPE_INSTANCE)
            bound.emplace_back(sym, sym->GetInstanceAdr());
    oCNpc* hero = oCNpc::player;
    const std::uint32_t nextVobID = zCVob::GetNextFreeVobID();
    const zTWorldLoadMode loadMode = s_worldLoadMode;
    const int wasOnTrial = ogame ? ogame->readingOnTrial : 0;
    oCNpc::player = nullptr;
    if (ogame) ogame->readingOnTrial = 1;
    s_withoutSky = true;
    auto* scratch = new oCWorld;
    s_withoutSky = false;
    const int whole = scratch->ReadOnTrial(fileName, mode);
    // Runs before anything is put back, so inspect does not see the running game's hero in
    // oCNpc::player. It must keep no pointer into the scratch world without a reference of its
    // own.
    if (inspect) inspect(*scratch);
    // Has to come before the restoring below: disposing of the scratch world still cleans up its
    // characters, and what that changes in the hero pointer or the symbols is then overwritten.
    scratch->Release();
    if (ogame) ogame->readingOnTrial = wasOnTrial;
    oCNpc::player = hero;
    zCVob::SetNextFreeVobID(nextVobID);
    s_worldLoadMode = loadMode;
    for (auto [sym, adr] : bound)
        sym->SetInstanceAdr(adr);
    return whole;
}

int oCWorld::SaveWorld(const zSTRING& fileName, zTWorldSaveMode mode, int binary, int saveMesh) {
    zERR_MESSAGE(9, 0, "U: (oCWorld::SaveWorld) " + fileName);
    if (zCWayNet* net = GetWayNet()) net->ClearVobDependencies();
    return zCWorld::SaveWorld(fileName, mode, binary, saveMesh);
}

void oCWorld::Archive(zCArchiver& arc) {
    zCWorld::Archive(arc);
    if (!arc.InSaveGame()) return;
    // The count is written ahead of the objects, so they are gathered first. With five listed
    // characters, the hero and two others in the tree, npcCount is 2 and the entries are npc0 and
    // npc1.
    zCArray<oCNpc*> off;
    for (auto* c = npcList.GetFirstNode(); c; c = c->next)
        if (!c->data->IsSelfPlayer() && !c->data->GetHomeWorld()) off.InsertEnd(c->data);
    arc.WriteInt("npcCount", off.GetNum());
    for (int i = 0; i < off.GetNum(); ++i)
        arc.WriteObject("npc" + zSTRING(i), off[i]);
    // The last entry of this method, so Unarchive can leave it unread in a trial world without
    // missing an entry of its own after it.
    if (ogame && ogame->GetSpawnManager()) ogame->GetSpawnManager()->Archive(arc);
}

void oCWorld::Unarchive(zCArchiver& arc) {
    zCWorld::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    const int count = arc.ReadInt("npcCount");
    // A count from the file sizes nothing: the reading stops at the first entry that is no
    // character (a damaged or shortened save game).
    for (int i = 0; i < count; ++i) {
        auto* npc = arc.ReadObjectAs<oCNpc>("npc" + zSTRING(i));
        if (!npc) {
            if (arc.RefusedClass()) zERR_FAULT("U: (oCWorld::Unarchive) npc" + zSTRING(i) + " is no character");
            break;
        }
        InsertInLists(npc);
        // Drops the reference that came with the read, after the lists have taken theirs. The
        // other order could destroy the character in between.
        npc->Release();
    }
    // the spawn list belongs to the game's own world, not to one read for a check
    if (ogame && ogame->GetSpawnManager() && ogame->GetGameWorld() == this)
        ogame->GetSpawnManager()->Unarchive(arc);
}
