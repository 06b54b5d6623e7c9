/*
 * Stores, edits and walks a cutscene: its steps, its roles and the objects bound to those roles.
 * The role number is the shared key: it indexes roleList, roleVobList and roleEMList, and a
 * synchronised step keeps one for each child. Archive writes the lists in a fixed order and
 * Unarchive rebuilds them in the same order after ClearCutscene has emptied them. To read the
 * blocks in sequence, the tree is first flattened into a zTCSBlockPosition, through which
 * GetNextMessage and GetNextBlock then advance.
 */
#include "engine/cutscene/zCSCutscene.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

zCLASS_DEFINITION(zCCutscene, zCCSBlock, 0, 3);

namespace {

// The least bytes an entry takes in any encoding: a role is an object chunk (17 bytes in
// BINARY), a role object may be a null object (3 bytes).
constexpr int kMinRoleBytes = 17;
constexpr int kMinRoleVobBytes = 3;

// Nulls each slot but leaves the length alone; ClearCutscene empties the lists afterwards. Null
// entries, such as unbound role objects, are passed over.
template <class T> void ReleaseAll(zCArray<T*>& list) {
    for (T*& p : list) {
        if (p) p->Release();
        p = nullptr;
    }
}

} // namespace

zCCutscene::zCCutscene() {
    properties = new zCCSProps;
    zERR_MESSAGE(8, 0, "B: CS: Cutscene constructed.");
}

zCCutscene::~zCCutscene() {
    // Stop goes first because it works on the role objects and their managers, which ClearCutscene
    // lets go. During destruction both virtual calls reach this class's versions, not those of a
    // derived class.
    Stop();
    ClearCutscene();
    if (ownerPlayer) ownerPlayer->Release();
    ownerPlayer = nullptr;
    zERR_MESSAGE(8, 0, "B: CS: Cutscene destructed.");
}

// ---- archive -------------------------------------------------------------------------------

void zCCutscene::Archive(zCArchiver& arc) {
    // The order of writing is the file format: Unarchive has to read the same entries in the same
    // sequence. Manager entries and the current step are not stored.
    zCCSBlock::Archive(arc);
    arc.WriteObject("", properties);
    arc.WriteInt("numOfRoles", roleList.GetNum());
    for (zCCSRole* role : roleList)
        arc.WriteObject("", role);
    arc.WriteInt("numOfRoleVobs", roleVobList.GetNum());
    for (zCVob* vob : roleVobList)
        arc.WriteObject("", vob);
    arc.WriteObject("mainRoleVob", mainRoleVob);
}

void zCCutscene::Unarchive(zCArchiver& arc) {
    zCCSBlock::Unarchive(arc);
    // Comes after the base class has read the steps, which it leaves alone. It also releases the
    // properties made by the constructor, so the assignment below loses no reference.
    ClearCutscene();
    auto refuse = [&arc](const zSTRING& why) { arc.RefuseRead("B: CS: cutscene: " + why); };
    // an object of another class is never made: the archive names its class and skips it
    properties = arc.ReadObjectAs<zCCSProps>("");
    // A null without a refused class is accepted, so a cutscene may be left without properties;
    // other methods test the pointer for that reason.
    if (const zCClassDef* other = arc.RefusedClass())
        return refuse("its properties are a " + other->GetClassName());
    if (properties) SetObjectName(properties->name);

    const int numRoles = arc.ReadInt("numOfRoles");
    if (!arc.CheckCount(numRoles, kMinRoleBytes, "B: CS: cutscene: numOfRoles")) return;
    for (int i = 0; i < numRoles; ++i) {
        auto* role = arc.ReadObjectAs<zCCSRole>("");
        if (!role) return refuse("role " + zSTRING(i) + " is missing or no role");
        roleList.InsertEnd(role);
    }
    const int numVobs = arc.ReadInt("numOfRoleVobs");
    if (!arc.CheckCount(numVobs, kMinRoleVobBytes, "B: CS: cutscene: numOfRoleVobs")) return;
    for (int i = 0; i < numVobs; ++i) {
        auto* vob = arc.ReadObjectAs<zCVob>("");
        if (const zCClassDef* other = arc.RefusedClass())
            return refuse("role object " + zSTRING(i) + " is a " + other->GetClassName());
        roleVobList.InsertEnd(vob);
        // Keeps the manager list parallel to the objects; SolveEventManager fills the entry later.
        // A null object is valid here and stands for an unbound role, whereas a null role above
        // refuses the archive.
        roleEMList.InsertEnd(nullptr);
    }

    // every step plays for a role of this cutscene: one of its roles or its role objects (an
    // output unit has its speaker only)
    for (int s = 0; s < children.GetNum(); ++s) {
        auto* step = dynamic_cast<zCCSSyncBlock*>(children[s].block);
        if (!step) continue;
        // A number is refused when it lies beyond both lists. With one role and three role
        // objects, 0 to 2 pass and 3 is refused.
        for (int role : step->roleAss)
            if (role >= roleList.GetNum() && role >= roleVobList.GetNum())
                return refuse("step " + zSTRING(s) + " plays for role " + zSTRING(role) + ", which it lacks");
    }

    if (mainRoleVob) mainRoleVob->Release();
    mainRoleVob = arc.ReadObjectAs<zCVob>("mainRoleVob");
    if (const zCClassDef* other = arc.RefusedClass())
        return refuse("its main role object is a " + other->GetClassName());
}

// ---- editing -------------------------------------------------------------------------------

int zCCutscene::NewBlock(int kind, int index) {
    if (kind != zCS_BLOCK_SYNC) return zCCSBlock::NewBlock(kind, index);
    auto* step = new zCCSSyncBlock;
    // With three steps, index 1 puts the new step second and returns 1, while index 3 or -1
    // appends it and returns 3. The parent takes over the reference that comes with the new block.
    if (index >= 0 && index < children.GetNum()) {
        children.InsertAtPos(zCCSBlockPosition(0.0f, step), index);
        return index;
    }
    children.InsertEnd(zCCSBlockPosition(0.0f, step));
    return children.GetNum() - 1;
}

void zCCutscene::NewCS(zCCSManager* manager) {
    NewRole(CS_MAIN_ROLENAME);
    // Index 0 appends when there are no steps yet; otherwise the new step lands in front of the
    // existing ones.
    NewBlock(zCS_BLOCK_SYNC, 0);
    if (properties) properties->Release();
    properties = manager ? manager->CreateProperties() : new zCCSProps;
}

void zCCutscene::NewRole(const zSTRING& name) {
    roleList.InsertEnd(new zCCSRole(name));
}

void zCCutscene::DeleteRole(int r) {
    if (!roleList.IsValidIndex(r)) return;
    zCCSRole* role = roleList[r];
    // Removal keeps the order, so each later role moves down by exactly one, which is what
    // AssignerCorrection applies to the steps.
    roleList.RemoveOrderIndex(r);
    if (role) role->Release();
    for (zCCSBlockPosition& p : children) {
        auto* step = dynamic_cast<zCCSSyncBlock*>(p.block);
        if (!step) continue;
        // each deletion corrects the step, which may reorder its children: search anew
        for (int i = 0; i < step->GetNumOfChilds();) {
            if (step->GetRoleNumOfChild(i) == r) {
                step->DeleteChild(i);
                i = 0;
            } else {
                ++i;
            }
        }
        // Has to follow the deletions. When role 1 goes, children of role 2 are renumbered to 1;
        // done earlier, the search would take them for children of the deleted role.
        step->AssignerCorrection(r);
    }
}

void zCCutscene::SetRoleListForDebugging(const zCArray<zCCSRole*>& roles) {
    for (zCCSRole* source : roles) {
        roleVobList.InsertEnd(nullptr);
        roleEMList.InsertEnd(nullptr);
        // A null source still yields a role, with an empty name, so the copies keep the role
        // numbers of the source list.
        auto* role = new zCCSRole(source ? static_cast<const zSTRING&>(*source) : zSTRING());
        if (source) {
            role->mustBeAlive = source->mustBeAlive;
            role->roleType = source->roleType;
            if (zCVob* own = source->GetRoleVob()) {
                zCObject* copy = own->CreateCopy();
                if (auto* vob = dynamic_cast<zCVob*>(copy)) role->SetRoleVob(vob);
                if (copy) copy->Release();
            }
        }
        roleList.InsertEnd(role);
    }
}

// ---- role objects --------------------------------------------------------------------------

void zCCutscene::SetOwnerPlayer(zCCSPlayer* player) {
    // Taking the new reference before releasing the old one keeps the player alive when the same
    // one is set again.
    if (player) player->AddRef();
    if (ownerPlayer) ownerPlayer->Release();
    ownerPlayer = player;
}

void zCCutscene::ClearCutscene() {
    ReleaseAll(roleList);
    ReleaseAll(roleVobList);
    // Managers are not counted, so their entries are merely dropped.
    for (zCEventManager*& em : roleEMList)
        em = nullptr;
    roleList.EmptyList();
    roleVobList.EmptyList();
    roleEMList.EmptyList();
    if (mainRoleVob) mainRoleVob->Release();
    mainRoleVob = nullptr;
    if (properties) properties->Release();
    properties = nullptr;
    zERR_MESSAGE(8, 0, "B: CS: Cutscene cleared.");
}

zCEventManager* zCCutscene::SolveEventManager(int roleNumber) {
    if (roleNumber < 0 || roleNumber >= roleVobList.GetNum() || !roleVobList[roleNumber]) return nullptr;
    zCEventManager* em = roleVobList[roleNumber]->GetEM(1);
    // Stage objects lie beyond the manager list: with two manager entries and five objects, role
    // number 4 returns its manager but stores nothing. A stored entry is overwritten even when the
    // result is null.
    if (roleNumber < roleEMList.GetNum()) roleEMList[roleNumber] = em;
    return em;
}

zCVob* zCCutscene::FirstRoleUsed() {
    for (int i = 0; i < roleList.GetNum(); ++i) {
        // Consults the stored entries and does not ask the objects, so a role whose manager has
        // not been entered yet is passed over.
        zCEventManager* em = i < roleEMList.GetNum() ? roleEMList[i] : nullptr;
        if (em && em->GetCutsceneMode()) return i < roleVobList.GetNum() ? roleVobList[i] : nullptr;
    }
    return nullptr;
}

void zCCutscene::SaveRolesVobs(zCBuffer& buffer) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, 0);
    if (!arc) return;
    for (int i = 0; i < roleList.GetNum(); ++i) {
        if (!roleList[i] || roleList[i]->GetRoleVob()) continue;
        arc->WriteString("roleName" + zSTRING(i), *roleList[i]);
        // Unbound roles are written as null objects, because RestoreRoleVobs reads one name and
        // one object for each role it does not skip.
        arc->WriteObject("", i < roleVobList.GetNum() ? roleVobList[i] : nullptr);
    }
    arc->Close();
    if (zCBuffer* out = arc->GetBuffer()) buffer.Write(out->GetBuffer(), out->GetSize());
    arc->Release();
}

void zCCutscene::RestoreRoleVobs(zCBuffer& buffer) {
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&buffer, 0);
    if (!arc) return;
    for (int i = 0; i < roleList.GetNum(); ++i) {
        // Must skip the same roles as SaveRolesVobs did. If roles were added, removed or given an
        // integrated object in between, the entries no longer line up.
        if (!roleList[i] || roleList[i]->GetRoleVob()) continue;
        arc->ReadString("roleName" + zSTRING(i)); // the name is not compared
        auto* vob = arc->ReadObjectAs<zCVob>("");
        if (i < roleVobList.GetNum()) {
            if (roleVobList[i]) roleVobList[i]->Release();
            // The slot takes over the reference from the read. An archived null therefore unbinds
            // the role.
            roleVobList[i] = vob;
        } else if (vob) {
            vob->Release(); // a role without an object entry keeps none
        }
    }
    arc->Close();
    arc->Release();
}

// ---- the stage -----------------------------------------------------------------------------

void zCCutscene::RegisterAdditionalVob(zCVob* vob) {
    if (!vob) return;
    vob->AddRef();
    // Gets no entry in roleEMList, so that list stays as long as the bound objects.
    roleVobList.InsertEnd(vob);
}

zCVob* zCCutscene::LoadStage() {
    if (!properties || properties->StageName.IsEmpty()) return nullptr;
    // GetStage returns null in this class, so a stage is loaded just for a derived class that
    // supplies one.
    zCVob* stage = GetStage();
    zCWorld* world = stage ? stage->GetHomeWorld() : nullptr;
    if (!world) return nullptr;
    zCVob* root = world->MergeVobSubtree("VOBTREES\\" + properties->StageName + ".yrv", nullptr,
                                         zCWorld::zWLD_MERGE_AS_CHILD);
    if (!root) return nullptr;
    if (zCTree<zCVob>* node = root->vobTreeNode) {
        node->ForEachNode([this](zCTree<zCVob>* n) {
            if (zCVob* vob = n->GetData()) {
                RegisterAdditionalVob(vob);
                vob->SetShowVisual(0);
            }
        });
    } else {
        RegisterAdditionalVob(root);
        root->SetShowVisual(0);
    }
    return root;
}

// ---- flattening ----------------------------------------------------------------------------

void zCCutscene::SerializeBlock(zCCSBlockBase* block, zTCSBlockPosition& position) {
    if (!block) return;
    // Adding the block before descending gives play order by step: a cutscene with steps A (a1,
    // a2) and B (b1) becomes cutscene, A, a1, a2, B, b1.
    position.blockList.InsertEnd(block);
    for (int i = 0;; ++i) {
        zCCSBlockBase* child = block->GetChild(i);
        if (!child) break;
        SerializeBlock(child, position);
    }
}

void zCCutscene::SerializeCutscene(zCCutscene* cutscene, zTCSBlockPosition& position) {
    SerializeBlock(cutscene, position);
    position.nextIndex = 0;
    // Counts the whole list, including blocks from an earlier call, and reading restarts at the
    // first of them.
    position.numBlocks = position.blockList.GetNum();
}

zTCSBlockPosition zCCutscene::GetFirstBlockPosition() {
    zTCSBlockPosition position;
    // The list holds uncounted pointers, so the position is usable only while the tree keeps its
    // blocks.
    SerializeCutscene(this, position);
    return position;
}

zCEventMessage* zCCutscene::GetNextMessage(zTCSBlockPosition& position) {
    while (position.nextIndex < position.numBlocks && position.nextIndex < position.blockList.GetNum()) {
        // Shares nextIndex with GetNextBlock: blocks without a command that are skipped here are
        // not returned there later.
        zCCSBlockBase* block = position.blockList[position.nextIndex++];
        if (zCEventMessage* msg = block ? block->GetCommand() : nullptr) return msg;
    }
    return nullptr;
}

zCCSBlockBase* zCCutscene::GetNextBlock(zTCSBlockPosition& position) {
    while (position.nextIndex < position.numBlocks && position.nextIndex < position.blockList.GetNum())
        if (zCCSBlockBase* block = position.blockList[position.nextIndex++]) return block;
    return nullptr;
}

// ---- state of play -------------------------------------------------------------------------

int zCCutscene::IsFinished() {
    // Steps count from 0, so three steps are finished at 3, and a cutscene without steps is
    // finished at 0.
    return actualBlockNum == GetNumOfChilds() ? 1 : 0;
}

void zCCutscene::PrintDebugInfo(const zSTRING&) {}

int zCCutscene::IsGlobalCutscene(zCCutscene* cutscene) {
    return cutscene && cutscene->properties && cutscene->properties->globalCutscene ? 1 : 0;
}
