#pragma once
// zCCSCutsceneContext: one running cutscene or spoken line. It is a cutscene (its blocks,
// roles, role objects, main role and properties) with what a run adds: where it came from (a
// cutscene file, a unit of the output-unit library, a copy of a cutscene object), whether it
// may play, its stage, its trigger state, its history entry, the time base of the current step
// and the result of the last processing step. Its player runs Play at a fixed interval. Times
// are seconds of the frame timer. Reference counted; main thread only.

#include "engine/cutscene/zCSCutscene.h"
#include "engine/math/zAlgebra.h"

class zCCSPoolItem;

class zCCSCutsceneContext : public zCCutscene {
    zCLASS_DECLARATION(zCCSCutsceneContext)
public:
    // What the last processing step or state change did.
    enum zTCSPlayResult : int {
        CS_PLAY_STARTPLAY = 0,
        CS_PLAY_STOP = 1,
        CS_PLAY_INTERRUPT = 2,
        CS_PLAY_RESUMED = 3,
        CS_PLAY_CONT = 4,
        CS_PLAY_XXX = 5,
        CS_PLAY_STARTFAIL = 6,
        CS_PLAY_RESUMEFAIL = 7,
        CS_PLAY_TOOFAR = 8,
        CS_PLAY_MAX = 9,
        CS_PLAY_NOTRIGGER = 10,
        CS_PLAY_CHECKFAIL = 11
    };
    // The time stamp's states below 0.
    static constexpr float kNotStarted = -1.0f;
    static constexpr float kInterrupted = -2.0f;
    static constexpr float kForcedInterrupt = -3.0f;

    // Nonzero: the player starts no cutscenes.
    static int playDisabled;

    // For an archive to fill.
    zCCSCutsceneContext();
    // The cutscene file of that name in the cutscene directory; not loaded when it is missing
    // or damaged.
    explicit zCCSCutsceneContext(const zSTRING& name);
    // outputUnit: the library's unit (not owned) with its index as reference; else the steps of
    // a cutscene object (not owned) without properties. Named after the reference.
    zCCSCutsceneContext(zCCSBlock* block, int reference, int outputUnit);
    ~zCCSCutsceneContext() override;

    // The cutscene's entries, then in save games the run's.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // ---- overrides of the cutscene ----
    // A vob that cannot take the main role deactivates the history entry.
    int AddMainRole(zCVob* vob) override;
    // Waits while the player plays another global cutscene.
    int StartPlaying() override;
    // Stops the cutscene, lets the player forget it and calls the properties' onStop function.
    void Stop() override;
    void Interrupt() override;
    int IsCutscene() override { return isCutscene; }
    int IsFinished() override;
    // "PROPS" and "STATES" add the run state, "PROPS" the properties.
    void PrintDebugInfo(const zSTRING& selector) override;
    // The stage, else the alternative stage.
    zCVob* GetStage() override { return stage ? stage : altStage; }
    // The player as the alternative stage sees it.
    zCVob* CatchPlayer(zCVob* vob) override;
    // A new time base for the step that is about to play.
    void PrepareBlock() override;

    // ---- the context's own ----
    // Counted; a context that is not loaded deactivates the item.
    virtual void SetPoolItem(zCCSPoolItem* item);
    // The alternative stage (counted); the stage becomes what LoadStage merges for it.
    virtual void SetStage(zCVob* vob);
    // One processing step at the camera's position; 1 while the cutscene may play.
    virtual int Play(const zVEC3& position);
    using zCCutscene::Play; // the blocks' play calls
    // Interrupted until ForcedResume.
    virtual void ForcedInterrupt();
    // The role check while playing: a failure interrupts (reason 2) or stops the run.
    virtual int CheckRoleReactions();
    virtual int IsPlaying();
    virtual int IsOutputUnit() { return isCutscene ? 0 : 1; }

    // For an output unit: that unit's block in place of the present one (reused for another line).
    void UseThisSubBlock(zCCSBlock* block);
    // The properties' name (empty without properties).
    zSTRING GetCSName() const;
    // The properties' name, byte for byte / the reference.
    int AreU(const zSTRING& name) const;
    int AreU(int ref) const { return ref == reference ? 1 : 0; }
    int IsForcedInterrupted() const { return timeStamp == kForcedInterrupt ? 1 : 0; }
    // The properties' loop.
    int ReplayCutscene() const;
    zTCSPlayResult GetLastPlayResult(zSTRING& text) const;
    float GetLastTimePoint() const { return timePoint; }
    float GetLastTimeStamp() const { return timeStamp; }
    void ForcedResume();
    void HandleTrigger();
    void HandleUntrigger() {}
    int IsLoaded() const { return loaded; }
    int GetReference() const { return reference; }
    zCCSPoolItem* GetPoolItem() const { return poolItem; }
    // Stores the switch; returns the one before.
    static int DisablePlayCutscenes(int disabled);

    zTCSPlayResult lastPlayResult = CS_PLAY_CONT;
    int allowedToPlay = 1;
    zCVob* altStage = nullptr; // one reference
    int wasTriggered = 0;
    int isCutscene = 1;
    int loaded = 1;
    int reference = -1;
    zCVob* stage = nullptr; // among the role objects, which hold it
    zCCSPoolItem* poolItem = nullptr; // one reference
    float timeStamp = kNotStarted;
    float timePoint = 0.0f;

private:
    // The frame timer's total time in seconds.
    static float Now();
    // A playing context whose role check failed: interrupted for reason 2, else stopped.
    void EndAfterFailedCheck(int reason);
    // "B: CS ", the properties' name in double quotes and the text.
    zSTRING Named(const zSTRING& text) const;
    // The steps are the library's or a cutscene object's, not this context's.
    bool borrowedBlocks = false;
};
