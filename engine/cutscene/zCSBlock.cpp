/*
 * Plays a tree of timed blocks. Atomic blocks send a copy of their event message to an event
 * manager and track it until it is done; the other blocks hold children with positions and decide
 * when each starts. OrganizeRoles binds the atomic blocks to vobs and makes them idle, Play
 * without times starts the children at position 0, Play with a time window starts the later ones,
 * and IsFinished asks down the tree. Positions count in minimum times of the first child, so
 * changing that child means rescaling them. The synchronised block adds a role number per child to
 * pick its manager.
 */
#include "engine/cutscene/zCSBlock.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

#include <cmath>
#include <limits>
#include <utility>

zCLASS_DEFINITION_ABSTRACT(zCCSBlockBase, zCObject, 0, 0);
zCLASS_DEFINITION(zCCSAtomicBlock, zCCSBlockBase, 0, 0);
zCLASS_DEFINITION(zCCSBlock, zCCSBlockBase, 0, 0);
zCLASS_DEFINITION(zCCSSyncBlock, zCCSBlock, 0, 0);

namespace {

// The least bytes an entry takes in any encoding (BINARY stores values without name or type):
// a float and a null object for a child, an int for a role number.
constexpr int kMinChildBytes = 7;
constexpr int kMinRoleNumberBytes = 4;

zSTRING Numbered(const char* name, int i) {
    return zSTRING(name) + zSTRING(i);
}

} // namespace

// ---- zCCSBlockBase -------------------------------------------------------------------------

zCCSBlockBase* zCCSBlockBase::GetChild(int) {
    // The base answers like a block without children, role or command, so a tree can be walked
    // without asking for each block's type.
    return nullptr;
}
zSTRING zCCSBlockBase::GetRoleName() {
    return zSTRING();
}
void zCCSBlockBase::SetRoleName(const zSTRING&) {}
zCEventMessage* zCCSBlockBase::GetCommand() {
    return nullptr;
}
int zCCSBlockBase::NewBlock(int, int) {
    return 0;
}
void zCCSBlockBase::InsertBlock(zCCSBlockBase*, int) {}
void zCCSBlockBase::DeleteChild(int) {}
int zCCSBlockBase::GetNumOfChilds() {
    return 0;
}
int zCCSBlockBase::GetRoleNumOfChild(int) {
    return -1;
}
void zCCSBlockBase::BlockCorrection() {}
void zCCSBlockBase::BlockAsFocus(int) {}
zCCSBlockPosition* zCCSBlockBase::GetChildPos(int) {
    return nullptr;
}

// ---- zCCSAtomicBlock -----------------------------------------------------------------------

zCCSAtomicBlock::~zCCSAtomicBlock() {
    if (command) command->Release();
    if (runningCopy) runningCopy->Release();
}

// The caller's reference passes to the block: nothing is added here, and the destructor or the
// next SetCommand releases it.
void zCCSAtomicBlock::SetCommand(zCEventMessage* msg) {
    if (command) command->Release();
    command = msg;
}

void zCCSAtomicBlock::Archive(zCArchiver& arc) {
    zCCSBlockBase::Archive(arc);
    arc.WriteObject("", command);
}

void zCCSAtomicBlock::Unarchive(zCArchiver& arc) {
    zCCSBlockBase::Unarchive(arc);
    auto* msg = arc.ReadObjectAs<zCEventMessage>("");
    if (const zCClassDef* other = arc.RefusedClass())
        arc.RefuseRead("B: CS: an atomic block holds a " + other->GetClassName() + " in place of an event message");
    SetCommand(msg);
}

void zCCSAtomicBlock::OrganizeRoles(const zCArray<zCVob*>& roleVobs, const zCArray<zCCSRole*>& roles) {
    // Idle makes the block playable again; a copy left from an earlier run is released by the next
    // Play.
    state = zCS_ATOMIC_IDLE;
    if (!command) {
        zERR_WARNING("B: CS: OrganizeRoles: command is NULL");
        return;
    }
    zSTRING ref = command->MD_GetVobRefName();
    // Only the local copy is changed. The role and vob names below are compared as they stand, so
    // they have to be in upper case to match.
    ref.Upper();
    if (ref.IsEmpty()) return; // keeps the binding it had
    if (roleVobs.IsEmpty()) {
        state = zCS_ATOMIC_FINISHED;
        return;
    }
    for (int i = 0; i < roleVobs.GetNum(); ++i) {
        // Both arrays are read with the same index, and roles may be the shorter one. The first
        // index that fits by role name or by vob name wins, and its vob is bound without a
        // reference.
        const bool byRole = i < roles.GetNum() && roles[i] && static_cast<const zSTRING&>(*roles[i]) == ref;
        const bool byVob = roleVobs[i] && roleVobs[i]->GetObjectName() == ref;
        if (byRole || byVob) {
            roleVob = roleVobs[i];
            return;
        }
    }
    // Nobody was found to carry the command out, so the block counts as done and does not hold up
    // its parent.
    state = zCS_ATOMIC_FINISHED;
}

void zCCSAtomicBlock::Play(zCEventManager* em) {
    // Asking IsFinished first lets a running block whose message has ended settle here. An idle
    // block gets 0 from it and goes on to start; without a manager the block ends at once.
    if (!em || IsFinished(em)) state = zCS_ATOMIC_FINISHED;
    if (state != zCS_ATOMIC_IDLE || !command) return;
    if (runningCopy) {
        runningCopy->Release();
        runningCopy = nullptr;
    }
    // The command stays behind as the template, so the block can be played again after
    // OrganizeRoles has made it idle.
    zCObject* copy = command->CreateCopy();
    runningCopy = dynamic_cast<zCEventMessage*>(copy);
    if (!runningCopy) {
        // a command that cannot be copied never runs: the block must not hold its step up
        if (copy) copy->Release();
        state = zCS_ATOMIC_FINISHED;
        return;
    }
    // Has to come before OnMessage, since from then on the copy is shared with the manager.
    runningCopy->MD_SetVobParam(roleVob);
    runningCopy->AddRef(); // the manager takes this one over
    em->OnMessage(runningCopy, nullptr);
    state = zCS_ATOMIC_RUNNING;
}

void zCCSAtomicBlock::Play(zCEventManager*, float, float) {}

void zCCSAtomicBlock::Play(const zCArray<zCEventManager*>& ems) {
    Play(ems.IsEmpty() ? nullptr : ems[0]);
}

void zCCSAtomicBlock::Play(const zCArray<zCEventManager*>& ems, float, float) {
    Play(ems.IsEmpty() ? nullptr : ems[0]);
}

float zCCSAtomicBlock::GetMinTime() {
    return command ? command->MD_GetMinTime() : 0.0f;
}

int zCCSAtomicBlock::IsFinished(zCEventManager* em) {
    // A block that has not started is unfinished, so a parent goes on waiting for children whose
    // start time still lies ahead.
    if (state == zCS_ATOMIC_IDLE) return 0;
    if (state == zCS_ATOMIC_FINISHED) return 1;
    // A message of assembled time does not hold the block up while it is still queued.
    if (em && runningCopy && em->IsRunning(runningCopy) && runningCopy->MD_GetTimeBehavior() != TBAssembled)
        return 0;
    // The first call that finds the message done fixes the state and drops the block's reference;
    // later calls return above without asking the manager.
    state = zCS_ATOMIC_FINISHED;
    if (runningCopy) {
        zERR_MESSAGE(8, 0,
                     "B: CS: EVMsg " + runningCopy->MD_GetSubTypeString(runningCopy->GetSubType()) +
                         " finished");
        runningCopy->Release();
        runningCopy = nullptr;
    }
    return 1;
}

int zCCSAtomicBlock::IsFinished(const zCArray<zCEventManager*>&) {
    return 1;
}

// ---- zCCSBlock -----------------------------------------------------------------------------

zCCSBlock::~zCCSBlock() {
    for (zCCSBlockPosition& p : children)
        if (p.block) p.block->Release();
}

void zCCSBlock::Archive(zCArchiver& arc) {
    zCCSBlockBase::Archive(arc);
    arc.WriteString("blockName", blockName);
    arc.WriteInt("numOfBlocks", children.GetNum());
    for (int i = 0; i < children.GetNum(); ++i) {
        arc.WriteFloat(Numbered("subBlock", i), children[i].position);
        arc.WriteObject("", children[i].block);
    }
}

void zCCSBlock::Unarchive(zCArchiver& arc) {
    zCCSBlockBase::Unarchive(arc);
    UnarchiveChildren(arc);
}

bool zCCSBlock::UnarchiveChildren(zCArchiver& arc) {
    arc.ReadString("blockName", blockName);
    const int n = arc.ReadInt("numOfBlocks");
    const zSTRING where = "B: CS: block \"" + blockName + "\": ";
    // The count is tested against the least space its entries need before the loop relies on it:
    // 10 children need at least 70 bytes.
    if (!arc.CheckCount(n, kMinChildBytes, where + "numOfBlocks")) return false;
    for (int i = 0; i < n; ++i) {
        float pos = std::numeric_limits<float>::quiet_NaN(); // stays so when the entry is missing
        arc.ReadFloat(Numbered("subBlock", i), pos);
        if (!std::isfinite(pos) || pos < 0) {
            arc.RefuseRead(where + "the position of child " + zSTRING(i) + " is missing or not a time");
            // The children read so far stay in the list for the destructor to release; the false
            // result keeps the synchronised block from reading its role numbers.
            return false;
        }
        auto* block = arc.ReadObjectAs<zCCSBlockBase>("");
        if (const zCClassDef* other = arc.RefusedClass()) {
            arc.RefuseRead(where + "child " + zSTRING(i) + " is a " + other->GetClassName() + ", no block");
            return false;
        }
        // A block read before comes back with one more reference than the two a new one has.
        if (block && block->GetRefCtr() > 2) {
            arc.RefuseRead(where + "child " + zSTRING(i) + " is a block that has another parent");
            block->Release();
            return false;
        }
        // The list takes over the reference just read. A null block is stored too, which is why
        // the other methods test the pointer before they use it.
        children.InsertEnd(zCCSBlockPosition(pos, block));
    }
    return true;
}

zCCSBlockBase* zCCSBlock::GetChild(int index) {
    return children.IsValidIndex(index) ? children[index].block : nullptr;
}

zCCSBlockPosition* zCCSBlock::GetChildPos(int index) {
    // Points into the array itself, so don't keep it across a call that adds, removes or swaps
    // children.
    return children.IsValidIndex(index) ? &children[index] : nullptr;
}

void zCCSBlock::OrganizeRoles(const zCArray<zCVob*>& roleVobs, const zCArray<zCCSRole*>& roles) {
    for (zCCSBlockPosition& p : children)
        if (p.block) p.block->OrganizeRoles(roleVobs, roles);
}

float zCCSBlock::GetTimeUnit() {
    // A first child with a minimum time of 4 makes position 0.5 mean time 2. The fallback of 1
    // keeps positions usable as plain times when that child is missing or takes no time.
    const float t = children.IsEmpty() || !children[0].block ? 0.0f : children[0].block->GetMinTime();
    return t == 0.0f ? 1.0f : t;
}

void zCCSBlock::Play(zCEventManager* em) {
    // The exact comparison works for the first child after BlockCorrection, which subtracts that
    // child's position from itself.
    for (zCCSBlockPosition& p : children)
        if (p.position == 0.0f && p.block) p.block->Play(em);
}

void zCCSBlock::Play(zCEventManager* em, float from, float to) {
    for (int j = 0; j < children.GetNum(); ++j) {
        const float start = GetTimeUnit() * children[j].position;
        zCCSBlockBase* child = children[j].block;
        if (!child) continue;
        // The window is open at its start and closed at its end, so adjoining windows start a
        // child once: with start 2, the window 1 to 2 plays it and 2 to 3 only continues it. A
        // child at position 0 needs the Play without times.
        if (from < start && start <= to) child->Play(em); // starts in this window
        if (from >= start) child->Play(em, from, to);     // started before: goes on
    }
}

void zCCSBlock::Play(const zCArray<zCEventManager*>&, float, float) {
    zERR_WARNING("zCCSBlock::Play(Array): not allowed!");
}

void zCCSBlock::Play(const zCArray<zCEventManager*>&) {
    zERR_WARNING("zCCSBlock::Play(Array): not allowed!");
}

// The latest end among the children, counted from the first child's start. With a first child of 4
// and a second of 3 at position 0.5, the second ends at 3 + 4 * 0.5 = 5, so the result is 5.
float zCCSBlock::GetMinTime() {
    if (children.IsEmpty()) return 0.0f;
    const float t0 = children[0].block ? children[0].block->GetMinTime() : 0.0f;
    float result = t0;
    for (int i = 1; i < children.GetNum(); ++i) {
        const float t =
            (children[i].block ? children[i].block->GetMinTime() : 0.0f) + t0 * children[i].position;
        if (t > result) result = t;
    }
    return result;
}

int zCCSBlock::IsFinished(zCEventManager* em) {
    for (zCCSBlockPosition& p : children)
        if (p.block && !p.block->IsFinished(em)) return 0;
    return 1;
}

int zCCSBlock::IsFinished(const zCArray<zCEventManager*>&) {
    zERR_WARNING("zCCSBlock::IsFinished(Array): not allowed!");
    return 1;
}

int zCCSBlock::NewBlock(int, int) {
    // The new cell holds no block yet; the returned index leads to it through GetChildPos.
    children.InsertEnd(zCCSBlockPosition());
    return children.GetNum() - 1;
}

// The block's reference passes to the list, and the child starts together with its parent at
// position 0.
void zCCSBlock::InsertBlock(zCCSBlockBase* block, int) {
    children.InsertEnd(zCCSBlockPosition(0.0f, block));
}

void zCCSBlock::DeleteChild(int index) {
    if (!children.IsValidIndex(index)) return;
    if (children[index].block) children[index].block->Release();
    children.RemoveOrderIndex(index);
    BlockCorrection();
}

void zCCSBlock::BlockAsFocus(int index) {
    if (index == 0 || children.IsEmpty() || !children.IsValidIndex(index)) return;
    // Only the places change, not the positions. As the first child sets the time unit,
    // BlockCorrection rescales before it calls this.
    std::swap(children[0], children[index]);
}

// Makes the earliest child the first one, at position 0, and keeps the time gaps. Take minimum
// times 4 and 2 at positions 1 and 0.5, which are times 4 and 2: the scale 4 / 2 turns the
// positions into 2 and 1, the swap puts the second child first, and subtracting 1 leaves 0 and 1.
// One unit is now 2, so the gap is still 2.
void zCCSBlock::BlockCorrection() {
    if (children.IsEmpty()) return;
    auto minTime = [this](int i) { return children[i].block ? children[i].block->GetMinTime() : 0.0f; };
    const float a = minTime(0);
    int k = 0;
    for (int i = 1; i < children.GetNum(); ++i)
        if (children[i].position < children[k].position) k = i;
    const float c = minTime(k);
    // the positions in the unit of the new focus child
    const float scale = (a == 0.0f ? 1.0f : a) / (c == 0.0f ? 1.0f : c);
    for (zCCSBlockPosition& p : children)
        p.position *= scale;
    // The call reaches the synchronised block's override, which swaps the role numbers along with
    // the children.
    BlockAsFocus(k);
    // Copied first, because the loop sets the first child's own position to 0 before it reaches
    // the others.
    const float first = children[0].position;
    for (zCCSBlockPosition& p : children)
        p.position -= first;
}

// ---- zCCSSyncBlock -------------------------------------------------------------------------

void zCCSSyncBlock::Archive(zCArchiver& arc) {
    zCCSBlock::Archive(arc);
    arc.WriteInt("numOfAss", roleAss.GetNum());
    for (int i = 0; i < roleAss.GetNum(); ++i)
        arc.WriteInt(Numbered("roleAss", i), roleAss[i]);
}

void zCCSSyncBlock::Unarchive(zCArchiver& arc) {
    // Skips zCCSBlock::Unarchive, which drops the result of UnarchiveChildren; here that result
    // decides whether the role numbers are read.
    zCCSBlockBase::Unarchive(arc);
    if (!UnarchiveChildren(arc)) return;
    const int n = arc.ReadInt("numOfAss");
    const zSTRING where = "B: CS: block \"" + blockName + "\": ";
    if (!arc.CheckCount(n, kMinRoleNumberBytes, where + "numOfAss")) return;
    for (int i = 0; i < n; ++i) {
        int role = -1; // stays so when the entry is missing
        arc.ReadInt(Numbered("roleAss", i), role);
        if (role < 0) {
            arc.RefuseRead(where + "the role number of child " + zSTRING(i) + " is missing or negative");
            return;
        }
        roleAss.InsertEnd(role);
    }
}

zCEventManager* zCCSSyncBlock::RoleEM(const zCArray<zCEventManager*>& ems, int roleNumber) {
    // A number outside the list gives null, and an atomic child played with null becomes finished
    // instead of waiting.
    return roleNumber >= 0 && roleNumber < ems.GetNum() ? ems[roleNumber] : nullptr;
}

void zCCSSyncBlock::Play(const zCArray<zCEventManager*>& ems) {
    for (int i = 0; i < children.GetNum(); ++i) {
        zCCSBlockBase* child = children[i].block;
        if (children[i].position != 0.0f || !child) continue;
        // A single manager plays the children of every role, whatever their role numbers say.
        child->Play(ems.GetNum() == 1 ? ems[0] : RoleEM(ems, GetRoleNumOfChild(i)));
    }
}

void zCCSSyncBlock::Play(const zCArray<zCEventManager*>& ems, float from, float to) {
    if (ems.GetNum() == 1) {
        zCCSBlock::Play(ems[0], from, to);
        return;
    }
    // the children are atomic blocks: no continuation calls
    for (int i = 0; i < children.GetNum(); ++i) {
        const float start = GetTimeUnit() * children[i].position;
        zCCSBlockBase* child = children[i].block;
        // The same half-open window as in zCCSBlock::Play, but each child goes to the manager of
        // its own role.
        if (child && from < start && start <= to) child->Play(RoleEM(ems, GetRoleNumOfChild(i)));
    }
}

int zCCSSyncBlock::IsFinished(const zCArray<zCEventManager*>& ems) {
    for (int i = 0; i < children.GetNum(); ++i) {
        zCCSBlockBase* child = children[i].block;
        if (child && !child->IsFinished(RoleEM(ems, GetRoleNumOfChild(i)))) return 0;
    }
    return 1;
}

int zCCSSyncBlock::NewBlock(int kind, int indexOrRole) {
    // Role number i belongs to child i, so each insertion has to extend both lists at their ends.
    roleAss.InsertEnd(indexOrRole);
    return zCCSBlock::NewBlock(kind, indexOrRole);
}

void zCCSSyncBlock::InsertBlock(zCCSBlockBase* block, int roleNumber) {
    roleAss.InsertEnd(roleNumber);
    zCCSBlock::InsertBlock(block, roleNumber);
}

void zCCSSyncBlock::DeleteChild(int index) {
    // The role number has to go first: the base call ends in BlockCorrection, which may swap
    // entries of both lists by the same index.
    if (roleAss.IsValidIndex(index)) roleAss.RemoveOrderIndex(index);
    zCCSBlock::DeleteChild(index);
}

int zCCSSyncBlock::GetRoleNumOfChild(int index) {
    // The -1 for a child without a role number becomes a null manager in RoleEM.
    return roleAss.IsValidIndex(index) ? roleAss[index] : -1;
}

void zCCSSyncBlock::BlockAsFocus(int index) {
    zCCSBlock::BlockAsFocus(index);
    if (index != 0 && !roleAss.IsEmpty() && roleAss.IsValidIndex(index))
        std::swap(roleAss[0], roleAss[index]);
}

void zCCSSyncBlock::AssignerCorrection(int r) {
    // Closes the gap in the numbering above r: with r = 1, role 3 becomes 2 and role 2 becomes 1,
    // while 0 and 1 stay.
    for (int& role : roleAss)
        if (role > r) --role;
}
