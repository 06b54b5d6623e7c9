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
class zCWorld;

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

    // ---- binding (1 when the object took the main role) ----
    virtual int AddMainRole(zCVob* vob);
    // The one role of an output unit, its speaker, who is also the main role object.
    virtual void AddRoleOU(zCVob* vob);
    // The main role object stops the cutscene; any other role object is let go.
    virtual void RemoveRole(zCVob* vob);
    // Counted: releases the player held before.
    virtual void SetOwnerPlayer(zCCSPlayer* player);
    // ---- run control ----
    // Back to the first step.
    virtual void Reset();
    // Releases every role and role object and the main role object and the properties; the
    // three lists are emptied.
    virtual void ClearCutscene();
    // Starts the first step on the role objects' managers, bound to this cutscene; 0 when a role
    // object plays another cutscene (a global cutscene stops an ambient one on the way).
    virtual int StartPlaying();
    // Ends the cutscene: the role objects' managers unbound and cleared, the role objects and
    // the main role object released.
    virtual void Stop();
    // A camera path among the role objects is told to stop.
    virtual void StopRole(zCVob* vob);
    // The managers unbound and cleared; the role objects and the step kept.
    virtual void Interrupt();
    // Binds the managers again and replays the current step from its start; 1 when it plays.
    virtual int ResumeActBlock();
    // Plays the current step for the window (seconds since it was prepared): 0 it goes on, 1
    // the next step started (or the cutscene looped), 2 the cutscene stopped at its end.
    virtual int PlaySub(float from, float to);
    // For editing: a "_MAINROLE" role, one empty step and the manager's properties.
    virtual void NewCS(zCCSManager* manager);
    virtual int IsCutscene() { return 1; }
    // The current step is past the last.
    virtual int IsFinished();
    virtual void PrintDebugInfo(const zSTRING& selector);
    // The properties' last word on every bound object; reason gets their reason on a refusal.
    virtual int CheckRoles(int& reason);
    // Binds what is unbound and checks what is bound; 1 when the cutscene may start or go on.
    virtual int CSCheck(int& reason);
    // The stage object (none for a cutscene that does not run).
    virtual zCVob* GetStage() { return nullptr; }
    // Merges "VOBTREES\" + the properties' stage name + ".yrv" into the stage's world and adds
    // the merged objects to the role objects, their visuals off. The merged root, or null.
    virtual zCVob* LoadStage();
    // The player's vob (through the active player), or null for no vob.
    virtual zCVob* CatchPlayer(zCVob* vob);
    // Makes the current step the actual one, binds the managers and the step's atomic blocks.
    virtual void PrepareBlock();

    // A global cutscene past its locked steps stops; 1 when it did.
    int TryToCancel();
    // The result of the last role check and its text.
    zTCSCheckResult GetLastCheckResult(zSTRING& text) const;
    // The reason a failed check gives for a result.
    static zSTRING GetCheckResultReason(int result);
    // "B: CS " and the properties' name in double quotes ("??" without properties).
    zSTRING LogPrefix() const;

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
    // Keeps an object alive for a scope (nothing for one that is being destroyed).
    struct zTKeepAlive {
        explicit zTKeepAlive(zCObject* obj);
        ~zTKeepAlive();
        zTKeepAlive(const zTKeepAlive&) = delete;
        zTKeepAlive& operator=(const zTKeepAlive&) = delete;
        zCObject* object;
    };

    // The role number the object plays as main role, or -1 (the conflicts are faults).
    int CheckMainRole(zCVob* vob);
    // 0 the step goes on, 1 the next step (or the loop) started, 2 stopped at the end.
    int CheckPlayState();
    void ResumeAtBlock(int n) { actualBlockNum = n; }
    // Adds the block and, depth first, its children.
    void SerializeBlock(zCCSBlockBase* block, zTCSBlockPosition& position);
    // A stage object among the role objects (one reference).
    void RegisterAdditionalVob(zCVob* vob);

private:
    // Role object i's existing manager becomes entry i (for an object only).
    void RefreshEM(int i);
    // A cutscene message of the sub-type to role object i, which must be there.
    void SendCutsceneMessage(int i, int subType);
    // The actual step on the managers: the one there is, or each role's.
    void PlayActualBlock();
    // The main role object's manager plays this cutscene.
    bool OwnsMainRole();
    // Refreshes every manager entry and, when owned, sends the cutscene message of the sub-type
    // to each role object whose manager plays this cutscene in cutscene mode.
    void TellBoundRoles(bool owned, int subType);
    // A role object and a manager entry for each of the first count roles, before the stage's.
    void ReserveRoleSlots(int count);
    // The object (counted) with its manager, made when missing, as role object i.
    void BindRoleVob(int i, zCVob* vob);
    void SetMainRoleVob(zCVob* vob);
    // One role of the check; false when it fails the check.
    bool CheckOneRole(int i, zCVob* stage, zCWorld* world);
};
