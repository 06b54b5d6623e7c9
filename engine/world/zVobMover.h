#pragma once
// zCMover: doors, lifts and other moving level parts. A trigger that, when triggered, touched
// or damaged, moves its vob through the designer's key frames (index 0 closed, the last open)
// or, with an animated model visual, plays the model's state animations. It plays its start,
// end and moving sounds, can be locked and opened by a key vob, damages blockers, carries vobs
// standing on it and fires its target when it has opened (an untrigger when closed).
// zCEventMover steps a mover from key frame to key frame. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobMisc.h"

// Goes to a key frame: a fixed one (0, 1), the next (2) or the previous (3).
class zCEventMover : public zCEventMessage {
    zCLASS_DECLARATION(zCEventMover)
public:
    enum zTEventMoverSubType : std::uint16_t {
        zEVENT_GOTO_KEY_FIXED_DIRECTLY = 0,
        zEVENT_DISABLED = 1,
        zEVENT_GOTO_KEY_NEXT = 2,
        zEVENT_GOTO_KEY_PREV = 3,
        zEVENT_MOVER_NUM_SUBTYPES = 4
    };
    zCEventMover() = default;
    explicit zCEventMover(std::uint16_t subType) : zCEventMessage(subType) {}
    int IsNetRelevant() override { return 1; }
    int MD_GetNumOfSubTypes() override { return zEVENT_MOVER_NUM_SUBTYPES; }
    zSTRING MD_GetSubTypeString(int index) override;

    // Not archived: only messages built in code carry a chosen index.
    int gotoFixedKeyframe = 0;
};

// What a mover asks of an animated model visual; installed by the model library, until then
// no visual is a model.
struct zTMoverModelHooks {
    bool (*isModel)(zCVisual* visual) = nullptr;
    void (*startAni)(zCVisual* model, const zSTRING& name) = nullptr;
    void (*startAniID)(zCVisual* model, int id) = nullptr;
    int (*numAnis)(zCVisual* model) = nullptr;
    bool (*isAniActive)(zCVisual* model, const zSTRING& name) = nullptr;
    // Every playing animation runs the other way.
    void (*reverseActiveAnis)(zCVisual* model) = nullptr;
};

class zCMover : public zCTrigger {
    zCLASS_DECLARATION(zCMover)
public:
    zCMover();
    ~zCMover() override;

    enum zTMoverState : int {
        MOVER_STATE_OPEN = 0,
        MOVER_STATE_OPENING = 1,
        MOVER_STATE_CLOSED = 2,
        MOVER_STATE_CLOSING = 3
    };
    enum zTMoverBehavior : int {
        MB_2STATE_TOGGLE = 0,
        MB_2STATE_TRIGGER_CTRL = 1,
        MB_2STATE_OPEN_TIME = 2,
        MB_NSTATE_LOOP = 3,
        MB_NSTATE_SINGLE_KEYS = 4
    };
    enum zTPosLerpType : int { PL_LINEAR = 0, PL_CURVE = 1 };
    enum zTSpeedType : int {
        ST_CONST = 0,
        ST_SLOW_START_END = 1,
        ST_SLOW_START = 2,
        ST_SLOW_END = 3,
        ST_SEG_SLOW_START_END = 4,
        ST_SEG_SLOW_START = 5,
        ST_SEG_SLOW_END = 6
    };

    struct zTMov_Keyframe {
        zVEC3 pos;
        zCQuat quat;
    };

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnTouch(zCVob* other) override;
    void OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                  const zVEC3& hitLocation) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    void OnTick() override;
    void PostLoad() override {}
    int CanThisCollideWith(zCVob* vob) override;
    void SetVisual(zCVisual* visual) override;
    using zCVob::SetVisual;

    // Sets the direction, then the position along the key frames (placed at once when the
    // direction is 0), or starts the matching model animation.
    void SetToKeyframe(float keyframe, float direction);
    // The vob's world pose; the origin and identity for null.
    static zTMov_Keyframe GetKeyframe(zCVob* vob);
    // Whether the vob may unlock this mover (any vob when respondToVobName is empty).
    int IsKeyToThisMover(zCVob* vob) const;
    zTMoverState GetMoverState() const { return static_cast<zTMoverState>(moverState); }

    static void S_SetModelHooks(const zTMoverModelHooks& hooks) { s_modelHooks = hooks; }
    static const zTMoverModelHooks& S_GetModelHooks() { return s_modelHooks; }

    zCArray<zTMov_Keyframe> keyframeList;
    zVEC3 actKeyPosDelta;
    float actKeyframeF = 0;
    int actKeyframe = 0;
    int nextKeyframe = 0;
    float moveSpeedUnit = 0;
    float advanceDir = 0;
    int moverState = MOVER_STATE_CLOSED;
    int numTriggerEvents = 0;
    float stayOpenTimeDest = 0;
    zCVisual* model = nullptr; // no reference of its own
    int usesModelAnimation = 0;
    zTSoundHandle soundMovingHandle = 0;
    zCSoundFX* soundMovingFX = nullptr; // one reference
    float moveSpeed = 0.3f;
    float stayOpenTimeSec = 2.0f;
    float touchBlockerDamage = 0;
    int moverLocked = 0;
    int autoLinkEnabled = 0;
    int autoRotate = 0;
    int moverBehavior = MB_2STATE_TOGGLE;
    int posLerpType = PL_CURVE;
    int speedType = ST_SLOW_START_END;
    zSTRING sfxOpenStart, sfxOpenEnd, sfxMoving, sfxCloseStart, sfxCloseEnd, sfxLock, sfxUnlock, sfxUseLocked;

protected:
    void DoOpen();
    void FinishedOpening();
    void DoClose();
    void FinishedClosing();
    void InvertMovement();
    void MoveToKeyframe(int key);
    void Lock(zCVob* vob);
    void Unlock(zCVob* vob);
    void TriggerMover(zCVob* vob);
    void AdvanceMover();

    // ---- key-frame motion ----
    void SetToKeyframe_KF(float keyframe);
    void InterpolateKeyframes_KF();
    void AdvanceKeyframe_KF();

private:
    void ClearStateInternals();
    void UpdateInternals();
    void StartMovingSound();
    void StopMovingSound();
    void PlaySound(const zSTRING& name);
    void StartModelAni(const zSTRING& name);
    int Wrap(int index) const;
    bool IsTwoState() const { return moverBehavior <= MB_2STATE_OPEN_TIME; }

    static zTMoverModelHooks s_modelHooks;
};
