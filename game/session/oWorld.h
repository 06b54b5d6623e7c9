#pragma once
// oCWorld: the game's world, the engine world plus three lists the game keeps of its own
// objects: every game object (oCVob and derived), every character and every item. Each list is
// sorted by address and holds one reference per object; characters and items stay listed while
// they are disabled (out of the vob tree), which is how switched-off characters survive in a
// level and in its save game. It names the level after its file, makes a bare ".3DS" mesh a
// one-object level, creates characters and items through the game's object factory and has the
// barrier sky as its outdoor sky. Main thread only.

#include "engine/world/zWorld.h"
#include "engine/world/zVob.h"

#include <functional>

class oCItem;
class oCNpc;
class oCVob;

class oCWorld : public zCWorld {
    zCLASS_DECLARATION(oCWorld)
public:
    // The engine world with a new barrier sky as its outdoor sky (the indoor one stays).
    oCWorld();
    // Disposes the listed objects and the vob tree, empties the global player group.
    ~oCWorld() override;

    // The engine's chunks; in a save game also "npcCount", the switched-off characters
    // ("npc0", "npc1" ...; never the hero) and the spawn list.
    void Archive(zCArchiver& arc) override;
    // The same entries; the characters read go into the lists only (the lists hold them).
    void Unarchive(zCArchiver& arc) override;
    // Names the level after the file (except for the saved dynamic state, mode 1); a ".3DS"
    // name loads the mesh as the one object "Level-Vob" (0 when the mesh does not load).
    int LoadWorld(const zSTRING& fileName, zTWorldLoadMode mode) override;
    // The engine's trial read, with what reading characters binds or moves in the running game
    // (the hero, script instances, the game world's lists) kept as it was.
    int ReadsWhole(const zSTRING& fileName, zTWorldLoadMode mode) override { return ReadsWholeApart(fileName, mode); }
    // The same into a game world of its own, which inspect sees before it goes.
    static int ReadsWholeApart(const zSTRING& fileName, zTWorldLoadMode mode,
                               const std::function<void(oCWorld&)>& inspect = {});
    int SaveWorld(const zSTRING& fileName, zTWorldSaveMode mode, int binary, int saveMesh) override;
    void DisposeWorld() override;
    // The engine's disposal of a subtree (the lists keep what they hold).
    int DisposeVobs(zCTree<zCVob>* node) override { return zCWorld::DisposeVobs(node); }
    using zCWorld::AddVobAsChild;
    // Lists the vob, then adds it to the tree; null for a null vob.
    zCTree<zCVob>* AddVobAsChild(zCVob* vob, zCTree<zCVob>* parentNode) override;
    using zCWorld::RemoveVob;
    // Unlists the vob and takes it out of its world, if it was in one.
    void RemoveVob(zCVob* vob) override;
    // The engine's searches, then the listed objects (disabled characters among them).
    zCVob* SearchVob(zCVob* vob, zCTree<zCVob>* start = nullptr) const override;
    zCVob* SearchVobByID(std::uint32_t id, zCTree<zCVob>* start = nullptr) const override;
    // Exact, case-sensitive names.
    zCVob* SearchVobByName(const zSTRING& name) const override;
    // Every object once: the tree's matches, then the listed ones the tree did not give.
    void SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const override;
    int IsMainWorld() const override { return zCWorld::IsMainWorld() || !worldFilename.IsEmpty(); }

    // ---- added operations, in slot order ----
    // A new item (129) or character (130) of the script instance (symbol index, -1 none), with
    // the creation's reference and in no list; null for other types.
    virtual oCVob* CreateVob(zTVobType type, int instance);
    // Lists the vob without touching the tree.
    virtual void InsertVobInWorld(zCVob* vob);
    // Back into the tree (under the parent, else the root) and awake; nothing for a vob that
    // is in a world.
    virtual void EnableVob(zCVob* vob, zCVob* parentVob = nullptr);
    // Out of the tree with its subtree, asleep, still listed; nothing for a vob in no world.
    virtual void DisableVob(zCVob* vob);
    // The callback for every listed object, in list order.
    virtual void TraverseVobList(zCVobCallback& callback, void* data);
    // Empties the three lists (characters cleaned up first), then the engine's whole tree.
    virtual void DisposeVobs();

    // The instance looked up by name in the game script; an unknown name is a fault and still
    // gives an unbound object.
    oCVob* CreateVob(zTVobType type, const zSTRING& instanceName);
    // The characters other than the hero forget what they perceive and their enemy.
    void ClearNpcPerceptionVobLists();
    zSTRING GetWorldName() const { return worldName; }
    zSTRING GetWorldFilename() const { return worldFilename; }
    const zCListSort<zCVob>& GetVobList() const { return objectList; }
    const zCListSort<oCNpc>& GetNpcList() const { return npcList; }
    const zCListSort<oCItem>& GetItemList() const { return itemList; }

    zSTRING worldFilename; // upper case, as last loaded
    zSTRING worldName;     // its file name without directory and extension

protected:
    // No-ops for null and for vobs that are no game objects; never lists twice.
    void InsertInLists(zCVob* vob);
    // Warns (and does nothing else) for an object being destroyed.
    void RemoveFromLists(zCVob* vob);

private:
    zCListSort<zCVob> objectList;
    zCListSort<oCNpc> npcList;
    zCListSort<oCItem> itemList;
};
