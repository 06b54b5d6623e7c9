#pragma once
// zCCSPlayer: the cutscene player of a world. Its play list holds the running contexts of
// cutscenes and of output units (the spoken lines), newest first, one reference each. The world
// runs Process every frame; a pass over the list happens once 250 ms of frame time have
// gathered, and tells the manager's history pool of starts, stops and new game hours and days.
// The world's save games hold the list (the world chunk "CutscenePlayer"). Reference counted;
// main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class zCCSBlockBase;
class zCCSCutsceneContext;
class zCCSManager;
class zCCSSyncBlock;
class zCCutscene;
class zCView;
class zCVob;
class zCWorld;

// What the cutscene tools learn of the blocks a player runs: the atomic blocks begun since the
// last synchronised block (not referenced; an ended block's entry becomes null) and that block.
// A forward debugger gets every report instead of the log. Nothing in the game reports to it.
class zCCSDebugger {
public:
    zCCSDebugger() = default;
    virtual ~zCCSDebugger();
    zCCSDebugger(const zCCSDebugger&) = delete;
    zCCSDebugger& operator=(const zCCSDebugger&) = delete;
    virtual void CSDB_BeginSyncBlock(zCCSSyncBlock* block) = 0;
    virtual void CSDB_BeginAtomBlock(zCCSBlockBase* block) = 0;
    virtual void CSDB_EndAtomBlock(zCCSBlockBase* block) = 0;
    virtual void CSDB_Error(zCCSBlockBase* block, zSTRING& text) = 0;
    virtual void CSDB_Warning(zCCSBlockBase* block, zSTRING& text) = 0;
    virtual void CSDB_StartPlaying(zCCutscene* cutscene) = 0;
    virtual void CSDB_Stop(zCCutscene* cutscene) = 0;

    zCArray<zCCSBlockBase*> atomBlocks;
    zCCSSyncBlock* syncBlock = nullptr;
    zCCSDebugger* forwardDebugger = nullptr;
};

class zCCSPlayer : public zCObject, public zCCSDebugger {
    zCLASS_DECLARATION(zCCSPlayer)
public:
    // Frame time (ms) between two passes over the play list.
    static constexpr float kProcessInterval = 250.0f;

    zCCSPlayer() = default;
    // Stops every context and lets the list go.
    ~zCCSPlayer() override;

    // ---- output units (the name of a unit's context is its library index) ----
    // A new context of the unit, not in the list (one reference), or null.
    virtual zCCSCutsceneContext* CreateNewOutputUnit(int index, zCVob* vob);
    // Starts the unit with the speaker, unless its voice module or the unit itself runs.
    virtual zCCSCutsceneContext* StartOutputUnit(int index, zCVob* speaker);
    // ---- cutscenes ----
    // A context of the cutscene object with the vob as main role (the one of that name that
    // runs already); an empty name keeps it out of the history pool.
    virtual zCCSCutsceneContext* StartCutscene(zCCutscene* cutscene, zCVob* vob, zSTRING name);
    // The cutscene file of that name (upper-cased in place, ".CS" added without an extension)
    // with the vob as main role; null when it runs, is refused or does not load.
    virtual zCCSCutsceneContext* StartCutscene(zSTRING& name, zCVob* vob);
    // A context that stopped leaves the list; the running pass ends.
    virtual void ForgetCutscene(zCCutscene* cutscene);
    // Stops everything and leaves the manager's list of players.
    virtual void ResetCutscenePlayer();
    // The contexts (output units only) whose main role is the vob, or all with null; how many.
    virtual int StopAllCutscenes(zCVob* vob);
    virtual int StopAllOutputUnits(zCVob* vob);
    // Front of the list, this player its owner; a unit's voice module runs from now on.
    virtual void InsertCutscene(zCCSCutsceneContext* context);
    virtual void RemoveCutscene(zCCSCutsceneContext* context);
    // Passes a trigger to the context of exactly that name.
    virtual void OnCSTrigger(zSTRING& name, zCVob* vob);
    virtual void OnCSUntrigger(zSTRING& name, zCVob* vob);
    virtual void SetOwnerWorld(zCWorld* world) { ownerWorld = world; }
    virtual void SetOwnerManager(zCCSManager* manager) { ownerManager = manager; }
    // The per-frame step.
    virtual void Process();

    // ---- the cutscene tools ----
    // The block reports: the bookkeeping, then the forward debugger or the log ("A: CSBD: ").
    void CSDB_BeginSyncBlock(zCCSSyncBlock* block) override;
    void CSDB_BeginAtomBlock(zCCSBlockBase* block) override;
    void CSDB_EndAtomBlock(zCCSBlockBase* block) override;
    void CSDB_Error(zCCSBlockBase* block, zSTRING& text) override;
    void CSDB_Warning(zCCSBlockBase* block, zSTRING& text) override;
    void CSDB_StartPlaying(zCCutscene* cutscene) override;
    void CSDB_Stop(zCCutscene* cutscene) override;
    // Shows or hides the debug display on the screen view (made on the first call, kept).
    void ToggleDebugInfo();
    // The play list in the log between separators; options pass to each context's listing.
    void PrintListOfCutscenes(const zSTRING& options);
    zCView* GetDebugView() const { return debugView; }

    void Interrupt();
    void Resume();
    // The first context whose main role object is the vob / whose name is the given one upper-cased.
    zCCSCutsceneContext* GetStartedCutscene(zCVob* vob);
    zCCSCutsceneContext* GetStartedCutscene(const zSTRING& name);
    // The first global cutscene that plays, or null. Virtual so that a context's tests can stand
    // in for a player.
    virtual zCCSCutsceneContext* GetPlayingGlobalCutscene();
    // 1 when a context of exactly that name is in the list.
    int IsAssigned(const zSTRING& name, const zSTRING& unused);
    int GetNumInPlayList() const { return playList.GetNumInList(); }
    // The i-th context of the list (newest first), or null.
    zCCSCutsceneContext* GetPlayListEntry(int i) const { return playList.Get(i); }
    zCCSManager* GetOwnerManager() const { return ownerManager; }
    zCWorld* GetOwnerWorld() const { return ownerWorld; }

    // The play list in save games ("lastProcessDay", "lastProcessHour", "playListCount",
    // "playContext"i).
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    int lastProcessDay = 0;
    int lastProcessHour = 0;
    zCList<zCCSCutsceneContext>* processIterator = nullptr;
    int processCount = 0;
    int debugInfoOn = 0;
    zCView* debugView = nullptr; // owned
    float timeSinceProcess = 0.0f;

protected:
    // 1 when a pass is due (the time is reset then); else the frame time is added.
    int UpdateCutscenesNow();
    // One pass: the period resets, then every context that may play.
    virtual void ProcessList(const zVEC3& position, int day, int hour, int minute);
    // Plays the context and counts its start or stop in the history pool.
    virtual void ProcessCutscene(zCCSCutsceneContext* context, const zVEC3& position);

    // "B: CS ", the name in double quotes and the text.
    static zSTRING Named(const zSTRING& name, const zSTRING& text);
    // The debug display's content; it stays empty.
    void DebugResetInfoscreen() {}
    void DebugAddCutscene(zCList<zCCSCutsceneContext>*, const zVEC3&, int) {}

    // The first context of exactly that name.
    zCCSCutsceneContext* FindByName(const zSTRING& name) const;
    // Stops the contexts (from the end of the list) that the filter takes; how many.
    int StopContexts(zCVob* vob, bool outputUnitsOnly);

    zCList<zCCSCutsceneContext> playList; // the head cell: newest first, one reference each
    zCCSManager* ownerManager = nullptr;  // not counted
    zCWorld* ownerWorld = nullptr;        // not counted
};
