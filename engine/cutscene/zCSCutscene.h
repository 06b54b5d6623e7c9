#pragma once
// zCCutscene: a cutscene. A plain block whose children are its steps (synchronised blocks),
// with its roles and, parallel to them, the objects bound to the roles and their event
// managers (the stage's objects follow the bound ones), the main role object, the properties
// and the state of play. Cutscene files and the output-unit library store it; the running
// cutscene derives from it. The event manager holds a counted reference to the cutscene that
// owns its host. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/cutscene/zCSBlock.h"

class zCBuffer;
class zCCSManager;
class zCCSPlayer;
class zCCSProps;
class zCCSRole;
class zCEventManager;
class zCEventMessage;
class zCVob;

// A read position over a cutscene flattened into its blocks, a block before its children.
struct zTCSBlockPosition {
    zCArray<zCCSBlockBase*> blockList; // not counted
    int nextIndex = 0;
    int numBlocks = 0;
};

class zCCutscene : public zCCSBlock {
    zCLASS_DECLARATION(zCCutscene)
public:
    // The result of the last role check.
    enum zTCSCheckResult : int {
        CS_CHECK_NONE = 0,
        CS_CHECK_OK = 1,
        CS_CHECK_ROLE_ERR = 2,
        CS_CHECK_ROLE_MISS = 3,
        CS_CHECK_PLAYER_MISS = 4,
        CS_CHECK_PLAYER_ERR = 5,
        CS_CHECK_ROLE_CHECK = 6,
        CS_CHECK_NO_STAGE = 7,
        CS_CHECK_NO_WORLD = 8
    };

    // Empty, with new zCCSProps.
    zCCutscene();
    // Stops, clears and lets its player go.
    ~zCCutscene() override;

    void Archive(zCArchiver& arc) override;
    // Clears the cutscene first. A count the archive cannot hold, an object of the wrong class,
    // a missing role or a step whose role number names no role refuses the archive.
    void Unarchive(zCArchiver& arc) override;

    // kind zCS_BLOCK_SYNC: a new empty synchronised step, inserted at index (appended for an
    // index that names no step); any other kind appends an empty child. Returns its index.
    int NewBlock(int kind, int index) override;
    using zCCSBlock::IsFinished;

    // ---- binding, run control and the role check (filled by their own work; until then
    // they bind nothing, start nothing and report 0) ----
    virtual int AddMainRole(zCVob* vob);
    virtual void AddRoleOU(zCVob* vob);
    virtual void RemoveRole(zCVob* vob);
    // Counted: releases the player held before.
    virtual void SetOwnerPlayer(zCCSPlayer* player);
    virtual void Reset();
    // Releases every role and role object and the main role object and the properties; the
    // three lists are emptied.
    virtual void ClearCutscene();
    virtual int StartPlaying();
    virtual void Stop();
    virtual void StopRole(zCVob* vob);
    virtual void Interrupt();
    virtual int ResumeActBlock();
    virtual int PlaySub(float from, float to);
    // For editing: a "_MAINROLE" role, one empty step and the manager's properties.
    virtual void NewCS(zCCSManager* manager);
    virtual int IsCutscene() { return 1; }
    // The current step is past the last.
    virtual int IsFinished();
    virtual void PrintDebugInfo(const zSTRING& selector);
    virtual int CheckRoles(int& reason);
    virtual int CSCheck(int& reason);
    // The stage object (none for a cutscene that does not run).
    virtual zCVob* GetStage() { return nullptr; }
    // Merges "VOBTREES\" + the properties' stage name + ".yrv" into the stage's world and adds
    // the merged objects to the role objects, their visuals off. The merged root, or null.
    virtual zCVob* LoadStage();
    virtual zCVob* CatchPlayer(zCVob* vob);
    virtual void PrepareBlock();

    // ---- roles and role objects ----
    int IsMember(zCVob* vob) const { return roleVobList.Search(vob) >= 0; }
    int GetActualBlockNum() const { return actualBlockNum; }
    // The role object's existing event manager (none is made), kept for the role; null for a
    // role number without an object.
    zCEventManager* SolveEventManager(int roleNumber);
    // A new role of that name (required).
    void NewRole(const zSTRING& name);
    // Removes role r with every child of a step that plays for it; the later roles move down.
    void DeleteRole(int r);
    // For a new running cutscene with empty lists: a copy of each role (its integrated object
    // copied too) and an unbound object and event manager for it.
    void SetRoleListForDebugging(const zCArray<zCCSRole*>& roles);
    // The objects of the roles without an integrated object, through an archive in the buffer.
    void SaveRolesVobs(zCBuffer& buffer);
    void RestoreRoleVobs(zCBuffer& buffer);
    // The object of the first role whose event manager is in cutscene mode, or null.
    zCVob* FirstRoleUsed();

    // ---- the cutscene as a sequence of blocks ----
    zTCSBlockPosition GetFirstBlockPosition();
    // Appends the cutscene's blocks to the position and starts it over.
    void SerializeCutscene(zCCutscene* cutscene, zTCSBlockPosition& position);
    // The next command, or null at the end.
    zCEventMessage* GetNextMessage(zTCSBlockPosition& position);
    // The next block, or null at the end.
    zCCSBlockBase* GetNextBlock(zTCSBlockPosition& position);

    // ---- what a camera path asks of the cutscenes ----
    // Whether the cutscene's properties mark it global (0 without a cutscene or properties).
    static int IsGlobalCutscene(zCCutscene* cutscene);

    int checkResult = CS_CHECK_NONE;
    zCArray<zCCSRole*> roleList;         // one reference each
    zCArray<zCEventManager*> roleEMList; // parallel to the bound objects; not counted
    zCArray<zCVob*> roleVobList;         // one reference each (null while unbound)
    zCVob* mainRoleVob = nullptr;        // one reference
    zCCSProps* properties = nullptr;     // one reference
    zCCSPlayer* ownerPlayer = nullptr;   // one reference
    int actualBlockNum = 0;
    zCCSBlockBase* actualBlock = nullptr; // not counted

protected:
    void ResumeAtBlock(int n) { actualBlockNum = n; }
    // Adds the block and, depth first, its children.
    void SerializeBlock(zCCSBlockBase* block, zTCSBlockPosition& position);
    // A stage object among the role objects (one reference).
    void RegisterAdditionalVob(zCVob* vob);
};
