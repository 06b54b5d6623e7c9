#pragma once
// The block tree of cutscenes and spoken lines. An atomic block (zCCSAtomicBlock) holds one
// event message and plays a copy of it on an event manager; a plain block (zCCSBlock) holds
// children at timed positions and plays them on one event manager; a synchronised block
// (zCCSSyncBlock) assigns each child a role, so that with several event managers each child
// plays on its role's. Times are seconds. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCSBlockBase;
class zCCSRole;
class zCEventManager;
class zCEventMessage;
class zCVob;

// A child of a block: where it starts, in units of the parent's time unit, and the block. The
// parent holds one reference on the block; copying a position changes no reference count.
class zCCSBlockPosition {
public:
    zCCSBlockPosition() = default;
    explicit zCCSBlockPosition(zCCSBlockBase* b) : block(b) {}
    zCCSBlockPosition(float pos, zCCSBlockBase* b) : position(pos), block(b) {}
    zCCSBlockPosition(const zCCSBlockPosition&) = default;
    zCCSBlockPosition& operator=(const zCCSBlockPosition&) = default;
    virtual ~zCCSBlockPosition() = default;

    float position = 0;
    zCCSBlockBase* block = nullptr;
};

// Kinds of block that NewBlock makes; any other kind gives an empty child.
enum : int { zCS_BLOCK_SYNC = -1 };

class zCCSBlockBase : public zCObject {
    zCLASS_DECLARATION(zCCSBlockBase)
public:
    zCCSBlockBase() = default;

    // Null for an index that names no child.
    virtual zCCSBlockBase* GetChild(int index);
    // Binds the atomic blocks of the tree to the role objects (parallel to the roles).
    virtual void OrganizeRoles(const zCArray<zCVob*>& roleVobs, const zCArray<zCCSRole*>& roles) = 0;
    virtual zSTRING GetRoleName();
    virtual void SetRoleName(const zSTRING& name);
    // A window of the play clock: what starts in from < t <= to starts, what started before
    // is continued.
    virtual void Play(zCEventManager* em, float from, float to) = 0;
    // What starts at time 0.
    virtual void Play(zCEventManager* em) = 0;
    // The same on the event managers of the roles (by role number; a number beyond the array
    // or negative stands for no manager).
    virtual void Play(const zCArray<zCEventManager*>& ems, float from, float to) = 0;
    virtual void Play(const zCArray<zCEventManager*>& ems) = 0;
    // Seconds the block needs at least.
    virtual float GetMinTime() = 0;
    virtual int IsFinished(zCEventManager* em) = 0;
    virtual int IsFinished(const zCArray<zCEventManager*>& ems) = 0;
    // The message an atomic block plays (no reference for the caller), else null.
    virtual zCEventMessage* GetCommand();
    // Appends a child and returns its index (0 here: a block without children makes none).
    virtual int NewBlock(int kind, int indexOrRole);
    // Takes over the caller's reference to the block when it takes the block in (a block that
    // holds no children leaves it with the caller).
    virtual void InsertBlock(zCCSBlockBase* block, int roleNumber);
    virtual void DeleteChild(int index);
    virtual int GetNumOfChilds();
    // -1 when the child has no role.
    virtual int GetRoleNumOfChild(int index);
    // Makes the earliest child the first one and lets it start at 0.
    virtual void BlockCorrection();
    // Swaps child 0 and child index.
    virtual void BlockAsFocus(int index);
    // Null for an index that names no child.
    virtual zCCSBlockPosition* GetChildPos(int index);
};

class zCCSAtomicBlock : public zCCSBlockBase {
    zCLASS_DECLARATION(zCCSAtomicBlock)
public:
    enum : int { zCS_ATOMIC_IDLE = 0, zCS_ATOMIC_RUNNING = 1, zCS_ATOMIC_FINISHED = 2 };

    zCCSAtomicBlock() = default;
    // Releases the command and the running copy.
    ~zCCSAtomicBlock() override;

    void Archive(zCArchiver& arc) override;
    // A command that is not an event message refuses the archive.
    void Unarchive(zCArchiver& arc) override;

    void OrganizeRoles(const zCArray<zCVob*>& roleVobs, const zCArray<zCCSRole*>& roles) override;
    void Play(zCEventManager* em, float from, float to) override;
    void Play(zCEventManager* em) override;
    void Play(const zCArray<zCEventManager*>& ems, float from, float to) override;
    void Play(const zCArray<zCEventManager*>& ems) override;
    float GetMinTime() override;
    int IsFinished(zCEventManager* em) override;
    int IsFinished(const zCArray<zCEventManager*>& ems) override;
    zCEventMessage* GetCommand() override { return command; }

    // Takes over the caller's reference; releases the command held before.
    void SetCommand(zCEventMessage* msg);

    zCVob* roleVob = nullptr;              // the command's object; not counted
    zCEventMessage* runningCopy = nullptr; // handed to the event manager; one reference
    zCEventMessage* command = nullptr;     // one reference
    int state = zCS_ATOMIC_IDLE;
};

class zCCSBlock : public zCCSBlockBase {
    zCLASS_DECLARATION(zCCSBlock)
public:
    zCCSBlock() = default;
    // Releases every child block.
    ~zCCSBlock() override;

    void Archive(zCArchiver& arc) override;
    // A negative count or one the archive cannot hold, a child that is not a block, a block
    // read a second time (a cutscene is a tree) or a position that is missing, negative or
    // not finite refuses the archive.
    void Unarchive(zCArchiver& arc) override;

    zCCSBlockBase* GetChild(int index) override;
    void OrganizeRoles(const zCArray<zCVob*>& roleVobs, const zCArray<zCCSRole*>& roles) override;
    zSTRING GetRoleName() override { return blockName; }
    void SetRoleName(const zSTRING& name) override { blockName = name; }
    void Play(zCEventManager* em, float from, float to) override;
    void Play(zCEventManager* em) override;
    // Not for plain blocks: a warning, nothing plays.
    void Play(const zCArray<zCEventManager*>& ems, float from, float to) override;
    void Play(const zCArray<zCEventManager*>& ems) override;
    float GetMinTime() override;
    int IsFinished(zCEventManager* em) override;
    // Not for plain blocks: a warning, and finished.
    int IsFinished(const zCArray<zCEventManager*>& ems) override;
    // An empty child (0, null) at the end; both arguments are ignored.
    int NewBlock(int kind, int indexOrRole) override;
    // At the end, at position 0; the role number is ignored.
    void InsertBlock(zCCSBlockBase* block, int roleNumber) override;
    // Nothing for an index that names no child; else the child goes and the rest is corrected.
    void DeleteChild(int index) override;
    int GetNumOfChilds() override { return children.GetNum(); }
    void BlockCorrection() override;
    // Nothing unless both 0 and index name children.
    void BlockAsFocus(int index) override;
    zCCSBlockPosition* GetChildPos(int index) override;

    // Seconds one unit of position means: the first child's minimum time, 1 when that is 0.
    float GetTimeUnit();

    zCArray<zCCSBlockPosition> children; // child 0 is the focus child
    zSTRING blockName;

protected:
    // The shared reading of the children; false when the archive was refused.
    bool UnarchiveChildren(zCArchiver& arc);
};

class zCCSSyncBlock : public zCCSBlock {
    zCLASS_DECLARATION(zCCSSyncBlock)
public:
    zCCSSyncBlock() = default;

    void Archive(zCArchiver& arc) override;
    // The plain block's refusals, and a negative role number, a count the archive cannot hold
    // or a missing entry.
    void Unarchive(zCArchiver& arc) override;

    // With exactly one event manager everything plays on it; else each child on its role's.
    void Play(const zCArray<zCEventManager*>& ems, float from, float to) override;
    void Play(const zCArray<zCEventManager*>& ems) override;
    int IsFinished(const zCArray<zCEventManager*>& ems) override;
    using zCCSBlock::IsFinished;
    using zCCSBlock::Play;
    // The new child plays for role indexOrRole.
    int NewBlock(int kind, int indexOrRole) override;
    void InsertBlock(zCCSBlockBase* block, int roleNumber) override;
    void DeleteChild(int index) override;
    int GetRoleNumOfChild(int index) override;
    // Swaps the role numbers too where both indices have one.
    void BlockAsFocus(int index) override;

    // Every role number above the deleted role r moves down by one.
    void AssignerCorrection(int r);

    zCArray<int> roleAss; // the role number of each child, parallel to the children

private:
    // The manager of a role number, null for none.
    static zCEventManager* RoleEM(const zCArray<zCEventManager*>& ems, int roleNumber);
};
