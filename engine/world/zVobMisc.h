#pragma once
// The logic vobs of a level: triggers pass triggers and untriggers on to every vob named by
// their target (through each target's event manager), filtered, counted, delayed and
// switched on and off by zCEventCommon messages. Trigger lists, teleports, untouch and
// world-start triggers, message filters, code masters and mover controllers build on them.
// Targets are looked up by upper-case object name in the home world; a trigger in no world
// has none. Reference counted; main thread only.

#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

#include <cstdint>

class zCSoundFX;

// Enables (0), disables (1) or toggles (2) a trigger; 3 resets movers and code masters.
class zCEventCommon : public zCEventMessage {
    zCLASS_DECLARATION(zCEventCommon)
public:
    enum zTEventCommonSubType : std::uint16_t {
        zEVENT_ENABLE = 0,
        zEVENT_DISABLE = 1,
        zEVENT_TOGGLE_ENABLED = 2,
        zEVENT_RESET = 3,
        zEVENT_COMMON_NUM_SUBTYPES = 4
    };
    zCEventCommon() = default;
    explicit zCEventCommon(std::uint16_t subType) : zCEventMessage(subType) {}
    int IsNetRelevant() override { return 1; }
    int MD_GetNumOfSubTypes() override { return zEVENT_COMMON_NUM_SUBTYPES; }
    zSTRING MD_GetSubTypeString(int index) override;
};

// Object names are upper case; a name typed in another case still matches them.
bool zVobNameMatches(const zSTRING& wanted, const zCVob* vob);

// A pass-through volume with a target name; forwards what it receives to the targets.
class zCTriggerBase : public zCVob {
    zCLASS_DECLARATION(zCTriggerBase)
public:
    zCTriggerBase();

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Every target gets OnTrigger / OnUntrigger (this, instigator).
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    // Every target gets OnTrigger / OnUntrigger (other, other).
    void OnTouch(zCVob* other) override;
    void OnUntouch(zCVob* other) override;
    const zSTRING* GetTriggerTarget(int index) override { return index == 0 ? &triggerTarget : nullptr; }

    // Stored upper case.
    void SetTriggerTarget(const zSTRING& name);

    // The vobs of this vob's world named `name` (any case), in the world's bucket order, each
    // with one reference for the caller (release them with ReleaseTargets).
    void CollectTargets(const zSTRING& name, zCArray<zCVob*>& out) const;
    static void ReleaseTargets(zCArray<zCVob*>& list);
    // OnTrigger (untrigger = 0) or OnUntrigger to every vob named `name`, through its event
    // manager.
    void SendTriggerTo(const zSTRING& name, zCVob* other, zCVob* instigator, bool untrigger) const;
    // A message of its own (made by make) to every vob named `name`; the sender is this vob.
    void SendMessageTo(const zSTRING& name, zCEventMessage* (*make)(void* ctx), void* ctx) const;

    zSTRING triggerTarget;
};

// The general-purpose trigger: filters, counts, retrigger wait, damage threshold, delay.
class zCTrigger : public zCTriggerBase {
    zCLASS_DECLARATION(zCTrigger)
public:
    zCTrigger();
    ~zCTrigger() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnTouch(zCVob* other) override;
    void OnUntouch(zCVob* other) override;
    void OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                  const zVEC3& hitLocation) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    // The delayed firing.
    void OnTimer() override;

    virtual void TriggerTarget(zCVob* instigator);
    virtual void UntriggerTarget(zCVob* instigator);
    virtual int CanBeActivatedNow(zCVob* other);

    zSTRING GetTriggerTargetName() const { return triggerTarget; }

    // ---- filter bits ----
    enum : std::uint8_t {
        REACT_TO_ON_TRIGGER = 1 << 0,
        REACT_TO_ON_TOUCH = 1 << 1,
        REACT_TO_ON_DAMAGE = 1 << 2,
        RESPOND_TO_OBJECT = 1 << 3,
        RESPOND_TO_PC = 1 << 4,
        RESPOND_TO_NPC = 1 << 5
    };
    // ---- flag bits ----
    enum : std::uint8_t { START_ENABLED = 1 << 0, IS_ENABLED = 1 << 1, SEND_UNTRIGGER = 1 << 2 };
    bool Filter(std::uint8_t bit) const { return (filterFlags & bit) != 0; }
    void SetFilter(std::uint8_t bit, bool on) {
        filterFlags = on ? (filterFlags | bit) : (filterFlags & ~bit);
    }
    bool Flag(std::uint8_t bit) const { return (flags & bit) != 0; }
    void SetFlag(std::uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    bool IsEnabled() const { return Flag(IS_ENABLED); }
    // Sets numCanBeActivated and the firings left.
    void SetNumCanBeActivated(int n);

    std::uint8_t filterFlags = 0x3f;
    std::uint8_t flags = START_ENABLED | IS_ENABLED | SEND_UNTRIGGER;
    zSTRING respondToVobName;
    std::int16_t numCanBeActivated = -1;
    float retriggerWaitSec = 0;
    float damageThreshold = 0;
    float fireDelaySec = 0;
    float nextTimeTriggerable = 0;  // total time, ms
    zCVob* savedOtherVob = nullptr; // one reference
    std::int16_t countCanBeActivated = -1;

protected:
    void ActivateTrigger(zCVob* vob);
    void DeactivateTrigger(zCVob* vob);
    // Counts the firing and starts the retrigger wait.
    virtual void TriggerTargetPost();
    // Holds vob (new reference first) as the vob of a pending firing.
    void SetSavedOtherVob(zCVob* vob);
    void ClearStateInternals();
    // zCEventCommon 0..2; 1 when the message was one of them.
    int HandleEnableMessage(zCEventMessage* msg);
};

// Up to six targets, each with its own delay, fired all in turn, one per activation, or one at
// random.
class zCTriggerList : public zCTrigger {
    zCLASS_DECLARATION(zCTriggerList)
public:
    zCTriggerList();

    enum zTListProcess : int { LP_ALL = 0, LP_NEXT_ONE = 1, LP_RAND_ONE = 2 };
    static constexpr int MAX_TARGETS = 6;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTimer() override;
    const zSTRING* GetTriggerTarget(int index) override;
    void TriggerTarget(zCVob* instigator) override;
    void UntriggerTarget(zCVob* instigator) override;

    zSTRING triggerTargetList[MAX_TARGETS];
    float fireDelayList[MAX_TARGETS] = {};
    int listProcess = LP_ALL;
    int actTarget = 0;
    int sendOnTrigger = 1;

protected:
    // A list activation is counted once, when it finishes.
    void TriggerTargetPost() override {}

private:
    void Init();
    void TriggerActTarget(zCVob* vob);
    void DelayActTarget(zCVob* vob);
    void FinishActivation();
    void DoTriggering(zCVob* vob);
};

// Moves the vob that activates it to the pose of the vob its target names.
class zCTriggerTeleport : public zCTrigger {
    zCLASS_DECLARATION(zCTriggerTeleport)
public:
    zCTriggerTeleport() = default;
    ~zCTriggerTeleport() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // The sender (or the toucher) is teleported.
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnTouch(zCVob* other) override;

    zSTRING sfxTeleport;
    zCSoundFX* teleportSound = nullptr; // one reference

protected:
    void DoTeleport(zCVob* vob);
};

// Fires its target when the volume is left by the last non-character vob in it.
class zCTriggerUntouch : public zCTriggerBase {
    zCLASS_DECLARATION(zCTriggerUntouch)
public:
    zCTriggerUntouch() = default;
    void OnTouch(zCVob*) override {}
    void OnTrigger(zCVob*, zCVob*) override {}
    void OnUntrigger(zCVob*, zCVob*) override {}
    void OnUntouch(zCVob* other) override;
};

// Fires its target after the world has been loaded: every time, or only the first time.
class zCTriggerWorldStart : public zCTriggerBase {
    zCLASS_DECLARATION(zCTriggerWorldStart)
public:
    zCTriggerWorldStart() = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void PostLoad() override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnTouch(zCVob*) override {}
    void OnUntouch(zCVob*) override {}
    void OnUntrigger(zCVob*, zCVob*) override {}

    int fireOnlyFirstTime = 0;
    int hasFired = 0;
};

// Turns a trigger or untrigger into the event the designer chose.
class zCMessageFilter : public zCTriggerBase {
    zCLASS_DECLARATION(zCMessageFilter)
public:
    zCMessageFilter() = default;

    enum zTMessageType : int {
        MT_NONE = 0,
        MT_TRIGGER = 1,
        MT_UNTRIGGER = 2,
        MT_ENABLE = 3,
        MT_DISABLE = 4,
        MT_TOGGLE_ENABLED = 5,
        MT_RESET = 6
    };

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnTouch(zCVob*) override {}
    void OnUntouch(zCVob*) override {}

    std::uint8_t onTrigger = MT_TRIGGER;     // 4 bits
    std::uint8_t onUntrigger = MT_UNTRIGGER; // 4 bits

private:
    void ProcessMessage(int type, zCVob* instigator);
};

// Fires its success target once all its slaves have triggered it (optionally in list
// order); a wrong order may fire the failure target.
class zCCodeMaster : public zCTriggerBase {
    zCLASS_DECLARATION(zCCodeMaster)
public:
    zCCodeMaster();
    ~zCCodeMaster() override;

    static constexpr int MAX_SLAVES = 6;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* slave, zCVob* instigator) override;
    void OnUntrigger(zCVob* slave, zCVob* instigator) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    const zSTRING* GetTriggerTarget(int index) override;
    void OnTouch(zCVob*) override {}
    void OnUntouch(zCVob*) override {}

    zSTRING slaveVobNameList[MAX_SLAVES];
    zSTRING triggerTargetFailure;
    int orderRelevant = 0;
    int untriggerCancels = 0;
    int firstFalseIsFailure = 0;
    zCVob* slaveTriggeredList[MAX_SLAVES] = {}; // one reference each
    int numSlavesTriggered = 0;

private:
    void Init();
    void Reset();
    void FireTriggerSuccess(zCVob* instigator);
    void FireTriggerFailure(zCVob* instigator);
    int GetSlaveNr(zCVob* vob) const;
    void SetSlave(int index, zCVob* vob);
};

// Turns a trigger into a key-frame command (zCEventMover) for single-key movers.
class zCMoverControler : public zCTriggerBase {
    zCLASS_DECLARATION(zCMoverControler)
public:
    zCMoverControler() = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob*, zCVob*) override {}
    void OnTouch(zCVob*) override {}
    void OnUntouch(zCVob*) override {}

    int moverMessage = 0;
    int gotoFixedKey = 0;
};
