// The world's vob tree: membership, subtree moves and removal, the name hash, searches,
// disposal and the per-frame pass over the awake vobs.

#include "engine/world/zWorld.h"

#include "engine/base/zChecksum.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zWaynet.h"

#include <vector>

// Keeps a world's vobs consistent across the structures that refer to them: the tree, which holds
// one reference to each vob, and the spatial tree, the awake list and the name hash. Adding runs
// through the node overload of AddVobAsChild, which links the vob, places it, sorts it in and ends
// in VobAddedToWorld. Removal starts with VobRemovedFromWorld and then lets the vob drop its world
// dependencies. A vob's homeWorld decides what is accepted: adding needs it to be null, moving and
// removing need it to be this world. Disposal empties the vobs first and the static level after
// them.
int zCWorld::s_bAmbientVobsEnabled = 1;
int zCWorld::s_bEnvMappingEnabled = 1;
void (*zCWorld::s_createSkyControlers)(zCSkyControler*& indoor, zCSkyControler*& outdoor) = nullptr;
zTWorldCutsceneLink zCWorld::s_cutsceneLink;
int zCWorld::s_bFadeOutFarVerts = 0;
int zCWorld::s_bWaveAnisEnabled = 1;

namespace {
// The options' far-clip scale, read for the first world constructed while options exist.
float s_vobFarClipZScale = -1.0f;

zCWorld* CreateDefaultWorld() {
    return new zCWorld;
}
// The base runtime's factory makes engine worlds from the start (the game's factory makes its
// own class).
const bool s_worldMakerInstalled = [] {
    // A maker that is already installed stays; only an empty slot is filled.
    if (!zCObjectFactory::s_createWorld) zCObjectFactory::s_createWorld = &CreateDefaultWorld;
    return true;
}();
} // namespace

zCWorld::zCWorld() {
    activeVobList.AllocAbs(128);
    wayNet = new zCWayNet(this);
    // Without an installed maker, or with s_withoutSky set, both sky pointers stay null, so users
    // of the skies have to test them.
    if (s_createSkyControlers && !s_withoutSky) s_createSkyControlers(skyControlerIndoor, skyControlerOutdoor);
    // The clamping below makes the stored scale positive, so this block runs for one world only.
    // While there are no options it stays negative and a later world tries again.
    if (s_vobFarClipZScale <= 0 && zoptions) {
        float scale = zoptions->ReadReal(zOPT_SEC_ENGINE, "zVobFarClipZScale", 1.0f);
        if (!(scale >= 0.0001f)) scale = 0.0001f; // also NaN
        if (scale > 9999999.0f) scale = 9999999.0f;
        s_vobFarClipZScale = scale;
        // Maps the option linearly: the default 1.0 gives about 0.621, and the lower limit 0.0001
        // gives about 0.4.
        vobFarClipZScalability = scale * 0.22142857f + 0.4f;
        s_bFadeOutFarVerts = zoptions->ReadBool(zOPT_SEC_ENGINE, "zFarClipAlphaFade", 0);
        s_bWaveAnisEnabled = zoptions->ReadBool(zOPT_SEC_ENGINE, "zWaterAniEnabled", 1);
    }
}

zCWorld::~zCWorld() {
    zCWorld::DisposeWorld();
    // Nodes of vobs that a subclass kept would otherwise outlive the root.
    while (zCTree<zCVob>* node = globalVobTree.GetFirstChild()) {
        if (zCVob* v = node->GetData()) {
            zCWorld::RemoveVobSubtree(v);
            // RemoveVobSubtree does nothing for a vob whose home world is not this one. Its node
            // would then stay the first child and the loop would never end, so it is unlinked by
            // hand. The node may be gone by now, so its address is compared before it is used.
            if (globalVobTree.GetFirstChild() == node) node->RemoveSubtree();
        } else {
            delete node;
        }
    }
    wayNet->Release();
    wayNet = nullptr;
    SetSkyControlerIndoor(nullptr);
    SetSkyControlerOutdoor(nullptr);
    zCPolygon::S_DeleteMorphedVerts();
    // DisposeVobs resets the player and, while a session is set, that makes a new one. The session
    // is therefore cleared and the player dropped once more here.
    ownerSession = nullptr;
    DropCutscenePlayer();
}

// ---- the cutscene player ---------------------------------------------------------------------

void zCWorld::DropCutscenePlayer() {
    // The member is cleared before the player is reset, so code reached from resetPlayer finds no
    // player in this world and cannot release it a second time.
    zCObject* player = csPlayer;
    csPlayer = nullptr;
    if (!player) return;
    if (s_cutsceneLink.resetPlayer) s_cutsceneLink.resetPlayer(player);
    player->Release();
}

// Setting the same session again is not a no-op: the old player is dropped and a new one made,
// which is what ResetCutscenePlayer relies on. Without a manager or a createPlayer entry the world
// is left with no player.
void zCWorld::SetOwnerSession(zCSession* session) {
    ownerSession = session;
    DropCutscenePlayer();
    zCObject* manager = session ? session->GetCutsceneManager() : nullptr;
    if (manager && s_cutsceneLink.createPlayer) csPlayer = s_cutsceneLink.createPlayer(manager, this);
}

void zCWorld::ResetCutscenePlayer() {
    SetOwnerSession(ownerSession);
}

void zCWorld::SetSkyControlerIndoor(zCSkyControler* sky) {
    // Without this test, setting the current controller again would release it and then store a
    // pointer that may be dead.
    if (sky == skyControlerIndoor) return;
    if (skyControlerIndoor) skyControlerIndoor->Release();
    skyControlerIndoor = sky;
}

void zCWorld::SetSkyControlerOutdoor(zCSkyControler* sky) {
    if (sky == skyControlerOutdoor) return;
    if (skyControlerOutdoor) skyControlerOutdoor->Release();
    skyControlerOutdoor = sky;
}

// ---- membership ------------------------------------------------------------------------

zCTree<zCVob>* zCWorld::AddVob(zCVob* vob) {
    return AddVobAsChild(vob, &globalVobTree);
}

zCTree<zCVob>* zCWorld::AddVobAsChild(zCVob* vob, zCVob* parent) {
    if (!parent || parent->GetHomeWorld() != this || !parent->vobTreeNode) return nullptr;
    return AddVobAsChild(vob, parent->vobTreeNode);
}

zCTree<zCVob>* zCWorld::AddVobAsChild(zCVob* vob, zCTree<zCVob>* parentNode) {
    if (!vob || !parentNode || vob->GetHomeWorld()) return nullptr;
    // Set before the descent below, so a vob met again on the way is refused by the check above.
    vob->homeWorld = this;
    if (zCTree<zCVob>* node = vob->vobTreeNode) {
        // A detached subtree comes back whole, its descendants first.
        if (node->GetParent() != parentNode) parentNode->AddChild(node);
        // The children are copied first because adding each one runs hooks that may relink nodes
        // while the list is walked.
        std::vector<zCTree<zCVob>*> children;
        for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
            children.push_back(c);
        for (zCTree<zCVob>* c : children)
            if (zCVob* child = c->GetData()) AddVobAsChild(child, node);
    } else {
        vob->vobTreeNode = parentNode->AddChild(vob);
    }
    vob->AddVobToWorld_CorrectParentDependencies();
    // Placed without collisions.
    const int cdStat = vob->GetCollDetStat(), cdDyn = vob->GetCollDetDyn();
    // Both flags were read before this and are put back after the movement has ended, so the vob
    // keeps its own collision settings.
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    const bool opened = vob->BeginOwnMovement();
    vob->TouchMovement();
    vob->EndOwnMovement(opened);
    vob->SetCollDetDyn(cdDyn);
    vob->SetCollDetStat(cdStat);
    // The tree's reference. It is taken after the refusals at the top, so a refused vob keeps its
    // count unchanged.
    vob->AddRef();
    if (ShouldAddThisVobToBsp(vob)) bspTree.AddVob(vob);
    // The list test keeps a vob from being entered twice and so from being stepped twice per
    // frame.
    if (vob->GetSleepingMode() != zVOB_SLEEPING && !activeVobList.IsInList(vob)) activeVobList.InsertEnd(vob);
    if (vob->GetAI()) vob->GetAI()->HostVobAddedToWorld(vob, this);
    if (vob->GetVisual()) vob->GetVisual()->HostVobAddedToWorld(vob, this);
    VobAddedToWorld(vob);
    return vob->vobTreeNode;
}

void zCWorld::VobAddedToWorld(zCVob* vob) {
    // The name goes in first, so the vob's own hook can already find it by name.
    // VobRemovedFromWorld mirrors this by calling the hook before the name is taken out.
    InsertVobHashTable(vob);
    vob->ThisVobAddedToWorld(this);
    ++vobCount;
}

void zCWorld::RemoveVobFromLists(zCVob* vob) {
    if (vob) bspTree.renderVobs.Remove(vob);
    // Entries are set to null instead of being removed, because the running frame pass may be
    // walking this array and its positions must not shift.
    for (zCVob*& v : activeVobsFrame)
        if (v == vob) v = nullptr;
    if (vob) RemoveVobHashTable(vob);
}

void zCWorld::VobRemovedFromWorld(zCVob* vob) {
    vob->ThisVobRemovedFromWorld(this);
    RemoveVobFromLists(vob);
    --vobCount;
}

void zCWorld::RemoveVob(zCVob* vob) {
    if (!vob || vob->GetHomeWorld() != this) return;
    // The bookkeeping comes first: RemoveWorldDependencies may give up the last reference, so the
    // vob is not touched after it.
    VobRemovedFromWorld(vob);
    vob->RemoveWorldDependencies(1);
}

void zCWorld::RemoveVob(zCTree<zCVob>* node) {
    if (node && node->GetData()) RemoveVob(node->GetData());
}

void zCWorld::RemoveVobSubtree(zCTree<zCVob>* node) {
    if (node && node->GetData()) RemoveVobSubtree(node->GetData());
}

void zCWorld::RemoveVobSubtree(zCVob* vob) {
    if (!vob || vob->GetHomeWorld() != this || !vob->vobTreeNode) return;
    // The cast selects the tree node overload, where null detaches. A plain nullptr would pick the
    // overload that moves the vob under the tree root. This has to come before the recursion, as a
    // vob that has left the world is no longer moved.
    MoveVobSubtreeTo(vob, static_cast<zCTree<zCVob>*>(nullptr));
    RemoveVobSubtreeRec(vob->vobTreeNode, true);
}

void zCWorld::RemoveVobSubtreeRec(zCTree<zCVob>* node, bool top) {
    zCVob* vob = node->GetData();
    if (!vob) return;
    VobRemovedFromWorld(vob);
    // A temporary reference that keeps the vob and its node usable while the children are handled;
    // it is given back at each exit.
    vob->AddRef();
    // Only a subtree root without children takes the short way out. Every other vob passes 0 and
    // keeps its links, so that held parts stay together.
    const bool alone = top && !node->GetFirstChild();
    vob->RemoveWorldDependencies(alone ? 1 : 0);
    if (alone) {
        vob->Release();
        return;
    }
    // Copied first, since a child may be destroyed, and its node with it, during the recursion.
    std::vector<zCTree<zCVob>*> children;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        children.push_back(c);
    for (zCTree<zCVob>* c : children)
        RemoveVobSubtreeRec(c, false);
    // The vob goes with the release below while others still hold some of its descendants:
    // they move up to its parent in the detached subtree (or become detached roots), so that
    // whoever holds the subtree reaches them and adds them back with it.
    if (vob->GetRefCtr() == 1 && node->GetFirstChild()) {
        zCTree<zCVob>* up = node->GetParent();
        std::vector<zCTree<zCVob>*> kept;
        for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
            kept.push_back(c);
        // AddChild puts the newest child first, so going backwards keeps the order: for B, C,
        // first C and then B is added, which lists B before C again.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (zCVob* c = (*it)->GetData()) c->DoneWithTrafoLocal();
            (*it)->RemoveSubtree();
            if (up) up->AddChild(*it);
        }
    }
    vob->Release();
}

void zCWorld::MoveVobSubtreeTo(zCVob* vob, zCTree<zCVob>* target) {
    if (!vob || !vob->vobTreeNode || vob->GetHomeWorld() != this) return;
    // A vob cannot become a child of its own subtree.
    for (zCTree<zCVob>* n = target; n; n = n->GetParent())
        if (n == vob->vobTreeNode) return;
    vob->vobTreeNode->RemoveSubtree();
    if (target) target->AddChild(vob->vobTreeNode);
    const bool opened = vob->BeginOwnMovement();
    vob->TouchMovement();
    vob->Move(0, 0, 0);
    vob->EndOwnMovement(opened);
    // Decided after the relinking, because it depends on the new parent: a vob without a parent
    // vob carries no trafoLocal, one below a parent vob gets it from the new placement.
    if (!vob->HasParentVob() && vob->trafoLocal) {
        delete vob->trafoLocal;
        vob->trafoLocal = nullptr;
    } else if (vob->HasParentVob()) {
        vob->CreateTrafoLocal();
    }
}

void zCWorld::MoveVobSubtreeTo(zCVob* vob, zCVob* newParent) {
    // Null means the tree root here, unlike in the node overload, where it detaches the subtree.
    if (!newParent) {
        MoveVobSubtreeToWorldSpace(vob);
        return;
    }
    if (newParent == vob || newParent->GetHomeWorld() != this || !newParent->vobTreeNode) return;
    MoveVobSubtreeTo(vob, newParent->vobTreeNode);
}

void zCWorld::MoveVobSubtreeToWorldSpace(zCVob* vob) {
    MoveVobSubtreeTo(vob, &globalVobTree);
}

int zCWorld::ShouldAddThisVobToBsp(zCVob*) const {
    // A subclass keeps a vob out of the spatial tree by returning 0; both adding and re-sorting
    // ask here.
    return 1;
}

// ---- disposal --------------------------------------------------------------------------

void zCWorld::DisposeWorld() {
    zERR_MESSAGE(8, zERR_BEGIN, "D: WORLD: Disposing zCWorld..");
    DisposeVobs(nullptr);
    DisposeStaticWorld();
    zERR_MESSAGE(8, zERR_END, "D: WORLD: ..zCWorld disposed.");
}

int zCWorld::DisposeVobs(zCTree<zCVob>* node) {
    if (!node) {
        node = &globalVobTree;
        freshWorld = 1;
        // what the cutscenes held of the vobs goes with them
        ResetCutscenePlayer();
    }
    zCTree<zCVob>* child = node->GetFirstChild();
    while (child) {
        // A result of 1 means the child's vob was removed, so its node may be gone and the walk
        // restarts at the first child. For a root with A above B, B goes first, then A, and the
        // root itself returns 0 because it holds no vob.
        if (DisposeVobs(child))
            child = node->GetFirstChild();
        else
            child = child->GetNextChild();
    }
    if (zCVob* vob = node->GetData()) {
        RemoveVob(vob);
        return 1;
    }
    return 0;
}

void zCWorld::DisposeStaticWorld() {
    // The sky takes the next level over at its next frame (level name, textures, relight).
    if (compiled && zCSkyControler::s_activeSkyControler)
        zCSkyControler::s_activeSkyControler->SetLevelChanged();
    // Taken out first, so that the leafs go without entries; they are sorted in again below.
    globalVobTree.ForEachNode([this](zCTree<zCVob>* n) {
        if (n->GetData()) bspTree.RemoveVob(n->GetData());
    });
    bspTree.DisposeTree();
    // Cleared only now, because the sky notice at the top needs the old value.
    compiled = 0;
    compiledQuick = 0;
    freshWorld = 1;
    for (zCTree<zCVob>* c = globalVobTree.GetFirstChild(); c; c = c->GetNextChild())
        UpdateVobTreeBspDependencies(c);
}

void zCWorld::UpdateVobTreeBspDependencies(zCTree<zCVob>* node) {
    if (!node) node = &globalVobTree;
    if (zCVob* vob = node->GetData()) {
        // The old polygon may belong to a level that has been disposed, so the pointer is cleared
        // before the ground is looked up again.
        vob->groundPoly = nullptr;
        vob->CalcGroundPoly();
        // Taken out before it is added, so a vob that is still sorted in does not end up there
        // twice.
        vob->RemoveVobFromBspTree();
        if (ShouldAddThisVobToBsp(vob)) bspTree.AddVob(vob);
    }
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        UpdateVobTreeBspDependencies(c);
}

// ---- name hash and searches ------------------------------------------------------------

std::uint32_t zCWorld::HashIndex(const zSTRING& name) {
    // The mask works as a modulo only while VOB_HASH_SIZE is a power of two. With 2048 it keeps
    // the low 11 bits: a checksum ending in hex ABC falls into bucket 2BC, which is 700.
    return zCChecksum::GetBufferCRC32(name.ToChar(), static_cast<std::size_t>(name.Length())) &
           (VOB_HASH_SIZE - 1);
}

void zCWorld::InsertVobHashTable(zCVob* vob) {
    if (!vob || vob->GetVobName().IsEmpty()) return;
    zCArray<zCVob*>& bucket = vobHashTable[HashIndex(vob->GetVobName())];
    // A renamed vob re-enters; a vob is in its bucket once.
    if (!bucket.IsInList(vob)) bucket.InsertEnd(vob);
}

void zCWorld::RemoveVobHashTable(zCVob* vob) {
    if (!vob || vob->GetVobName().IsEmpty()) return;
    // The bucket follows from the current name, so a vob must be taken out before it is renamed;
    // afterwards the wrong bucket would be searched and the old one would keep the pointer.
    vobHashTable[HashIndex(vob->GetVobName())].Remove(vob);
}

zCVob* zCWorld::SearchVobHashTable(const zSTRING& name) const {
    if (name.IsEmpty()) return nullptr;
    // Different names can share a bucket, so the full name is compared as well. Of several vobs
    // with the same name, the first in the bucket is returned.
    for (zCVob* v : vobHashTable[HashIndex(name)])
        if (v->GetVobName() == name) return v;
    return nullptr;
}

void zCWorld::SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const {
    if (name.IsEmpty()) return;
    for (zCVob* v : vobHashTable[HashIndex(name)])
        if (v->GetVobName() == name) out.InsertEnd(v);
}

zCVob* zCWorld::SearchVob(zCVob* vob, zCTree<zCVob>* start) const {
    if (!vob) return nullptr;
    zCTree<zCVob>* root = start ? start : const_cast<zCTree<zCVob>*>(&globalVobTree);
    zCVob* found = nullptr;
    root->ForEachNode([&](zCTree<zCVob>* n) {
        // Only addresses are compared and the vob sought is never read. The walk goes on after a
        // match, so the cost is that of the whole subtree.
        if (!found && n->GetData() == vob) found = vob;
    });
    return found;
}

zCVob* zCWorld::SearchVobByID(std::uint32_t id, zCTree<zCVob>* start) const {
    // vobs keep no identifier of their own: every one reports 1
    if (id != 1) return nullptr;
    zCTree<zCVob>* root = start ? start : const_cast<zCTree<zCVob>*>(&globalVobTree);
    zCVob* found = nullptr;
    root->ForEachNode([&](zCTree<zCVob>* n) {
        if (!found && n->GetData()) found = n->GetData();
    });
    return found;
}

void zCWorld::SearchVobListByClass(const zCClassDef* cls, zCArray<zCVob*>& out, zCTree<zCVob>* start) const {
    if (!cls) return;
    zCTree<zCVob>* root = start ? start : const_cast<zCTree<zCVob>*>(&globalVobTree);
    root->ForEachNode([&](zCTree<zCVob>* n) {
        // The class descriptors are compared by address, so derived classes do not match;
        // SearchVobListByBaseClass includes them.
        if (n->GetData() && n->GetData()->_GetClassDef() == cls) out.InsertEnd(n->GetData());
    });
}

void zCWorld::SearchVobListByBaseClass(const zCClassDef* cls, zCArray<zCVob*>& out,
                                       zCTree<zCVob>* start) const {
    if (!cls) return;
    zCTree<zCVob>* root = start ? start : const_cast<zCTree<zCVob>*>(&globalVobTree);
    root->ForEachNode([&](zCTree<zCVob>* n) {
        if (n->GetData() && zCObject::CheckInheritance(cls, n->GetData()->_GetClassDef()))
            out.InsertEnd(n->GetData());
    });
}

void zCWorld::TraverseVobTree(zCVobCallback& callback, void* userData, zCTree<zCVob>* start) {
    zCTree<zCVob>* node = start ? start : &globalVobTree;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c;) {
        // This covers the callback removing c itself, but it must not remove the sibling saved
        // here, which is visited next.
        zCTree<zCVob>* next = c->GetNextChild(); // the callback may unlink c
        TraverseVobTree(callback, userData, c);
        c = next;
    }
    if (node->GetData()) callback.HandleVob(node->GetData(), userData);
}

// ---- frame -----------------------------------------------------------------------------

void zCWorld::DoFrameActivity() {
    ++masterFrameCtr;
    // The vobs move before the event managers run, so the managers work with this frame's
    // positions.
    MoveVobs();
    zCEventManager::DoFrameActivity();
}
