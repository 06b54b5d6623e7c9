/*
 * Moves a vob along a list of key frames, or plays the transitions of a model visual, in answer to
 * triggers, touches, damage and messages. A request ends in SetToKeyframe, which sets advanceDir;
 * OnTick then advances the position until SetToKeyframe_KF or the end of the animation sets
 * advanceDir back to 0 and FinishedOpening or FinishedClosing puts the mover to rest.
 * SetToKeyframe_KF has to run before InterpolateKeyframes_KF, which reads the indices and the
 * delta it leaves behind. Archive and Unarchive handle the same fields in the same order.
 */
#include "engine/world/zVobMover.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

zCLASS_DEFINITION(zCEventMover, zCEventMessage, 0, 0);
zCLASS_DEFINITION(zCMover, zCTrigger, 0, 1);

// The hooks are function pointers that are tested before use. Without isModel no visual counts as
// a model, and the mover works from its key frames.
zTMoverModelHooks zCMover::s_modelHooks;

namespace {

// The place of a name in the list stands for the enum value, so names and constants must keep the
// same order.
const char kBehaviors[] = "2STATE_TOGGLE;2STATE_TRIGGER_CTRL;2STATE_OPEN_TIME;NSTATE_LOOP;NSTATE_SINGLE_KEYS";
const char kSpeedTypes[] =
    "CONST;SLOW_START_END;SLOW_START;SLOW_END;SEG_SLOW_START_END;SEG_SLOW_START;SEG_SLOW_END";
// Seven floats of 4 bytes: position x, y, z and rotation x, y, z, w.
constexpr int kKeyframeBytes = 28;
constexpr float kPi = 3.14159274f;
constexpr float kHalfPi = 1.57079637f;

// Writes the lowest byte first whatever the byte order of the machine: 1.0f has the bits
// 0x3F800000 and is stored as 00 00 80 3F.
void PutFloat(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

float GetFloat(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The additive approximation of a vector's length shared by the level logic.
float LengthApprox(const zVEC3& d) {
    // The swaps bring the largest component into a. A difference of (3, 4, 0) gives 4 - 0.25 +
    // 0.75 + 0.375 = 4.875, where the exact length is 5.
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    const float s = b + c;
    return a - a * 0.0625f + s * 0.25f + s * 0.125f;
}

// Slow at both ends: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with the sine running from -90 to 90
// degrees.
float CurveSE(float f) {
    return (zSinApprox(f * kPi - kHalfPi) + 1.0f) * 0.5f;
}
// Slow at the start: halfway through the time, about 0.29 of the way is done.
float CurveS(float f) {
    return 1.0f - zCosApprox(f * kHalfPi);
}
// Slow at the end: halfway through the time, about 0.71 of the way is done.
float CurveE(float f) {
    return zSinApprox(f * kHalfPi);
}

} // namespace

// ---- zCEventMover -----------------------------------------------------------------------

zSTRING zCEventMover::MD_GetSubTypeString(int index) {
    switch (index) {
    case zEVENT_GOTO_KEY_FIXED_DIRECTLY:
        return "GOTO_KEY_FIXED_DIRECTLY";
    case zEVENT_DISABLED:
        return "_DISABLED_";
    case zEVENT_GOTO_KEY_NEXT:
        return "GOTO_KEY_NEXT";
    case zEVENT_GOTO_KEY_PREV:
        return "GOTO_KEY_PREV";
    default:
        return zSTRING();
    }
}

// ---- construction -----------------------------------------------------------------------

zCMover::zCMover() {
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
    SetCollDetStat(0);
    SetStaticVob(1);
    traceRayIgnored = 0;
    // A new mover reacts to triggers alone; touch and damage have to be switched on.
    SetFilter(REACT_TO_ON_TOUCH, false);
    SetFilter(REACT_TO_ON_DAMAGE, false);
    SetFilter(REACT_TO_ON_TRIGGER, true);
}

zCMover::~zCMover() {
    ClearStateInternals();
}

void zCMover::ClearStateInternals() {
    actKeyPosDelta = zVEC3(0, 0, 0);
    actKeyframeF = 0;
    actKeyframe = nextKeyframe = 0;
    moveSpeedUnit = 0;
    advanceDir = 0;
    numTriggerEvents = 0;
    stayOpenTimeDest = 0;
    moverState = MOVER_STATE_CLOSED;
    // The model pointer is borrowed from the visual and is dropped here without a release, unlike
    // the sound effect below, which the mover holds a reference to.
    model = nullptr;
    // This one is a stored setting and not running state, so Unarchive has to call this method
    // before it reads the field.
    autoRotate = 0;
    if (soundMovingFX) {
        // The loop is stopped before the effect it plays is released.
        if (zsound) zsound->StopSound(soundMovingHandle);
        soundMovingFX->Release();
        soundMovingFX = nullptr;
    }
}

void zCMover::UpdateInternals() {
    // The old effect is released before the pointer is overwritten, so the method can be called
    // again after sfxMoving has changed.
    if (soundMovingFX) soundMovingFX->Release();
    soundMovingFX = zsound && !sfxMoving.IsEmpty() ? zsound->LoadSoundFX(sfxMoving) : nullptr;
    zCVisual* v = GetVisual();
    model = v && s_modelHooks.isModel && s_modelHooks.isModel(v) ? v : nullptr;
    usesModelAnimation = model != nullptr;
}

void zCMover::SetVisual(zCVisual* v) {
    zCVob::SetVisual(v);
    model = v && s_modelHooks.isModel && s_modelHooks.isModel(v) ? v : nullptr;
    usesModelAnimation = model != nullptr;
    // A new model starts in the pose that fits the present lock state.
    if (model) StartModelAni(moverLocked ? "S_LOCKED" : "S_UNLOCKED");
}

// ---- sounds and model -------------------------------------------------------------------

void zCMover::PlaySound(const zSTRING& name) {
    if (zsound && !name.IsEmpty()) zsound->PlaySound3D(name, this, 1, nullptr);
}

void zCMover::StartMovingSound() {
    if (!zsound || !soundMovingFX) return;
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    // The sound loops and does not end by itself; FinishedOpening and FinishedClosing stop it.
    params.loopMode = 1;
    soundMovingHandle = zsound->PlaySound3D(soundMovingFX, this, 2, &params);
}

void zCMover::StopMovingSound() {
    if (zsound) zsound->StopSound(soundMovingHandle);
}

void zCMover::StartModelAni(const zSTRING& name) {
    if (model && s_modelHooks.startAni) s_modelHooks.startAni(model, name);
}

// ---- movement steps ---------------------------------------------------------------------

void zCMover::DoOpen() {
    // A resting mover sleeps, so it is woken first to be advanced by OnTick again.
    SetSleeping(0);
    moverState = MOVER_STATE_OPENING;
    SetToKeyframe(0, 1);
    PlaySound(sfxOpenStart);
    StartMovingSound();
}

void zCMover::DoClose() {
    SetSleeping(0);
    moverState = MOVER_STATE_CLOSING;
    // Starts at the last key frame: with 4 of them the position runs from 3 down to 0. A model
    // mover without key frames passes -1, which SetToKeyframe takes as closing because it is not
    // 0.
    SetToKeyframe(static_cast<float>(keyframeList.GetNum() - 1), -1);
    PlaySound(sfxCloseStart);
    StartMovingSound();
}

void zCMover::FinishedOpening() {
    SetSleeping(1);
    moverState = MOVER_STATE_OPEN;
    StopMovingSound();
    PlaySound(sfxOpenEnd);
    if (moverBehavior == MB_2STATE_OPEN_TIME) {
        // The timer counts in milliseconds, so a stay of 5 seconds adds 5000 to the present time.
        stayOpenTimeDest = ztimer.GetTotalTimeF() + stayOpenTimeSec * 1000.0f;
        // The mover was put to sleep above but must stay awake here, since OnTick watches the
        // closing time.
        SetSleeping(0);
    }
    // The target is triggered last, so anything it triggers in turn finds the mover already in its
    // open state.
    TriggerTarget(this);
}

void zCMover::FinishedClosing() {
    SetSleeping(1);
    moverState = MOVER_STATE_CLOSED;
    PlaySound(sfxCloseEnd);
    StopMovingSound();
    UntriggerTarget(this);
}

void zCMover::InvertMovement() {
    // N-state movers run with the opening state in both directions, so there is no state to swap
    // for them.
    if (IsTwoState()) {
        if (moverState == MOVER_STATE_OPENING)
            moverState = MOVER_STATE_CLOSING;
        else if (moverState == MOVER_STATE_CLOSING)
            moverState = MOVER_STATE_OPENING;
    }
    // The position is kept and only the direction turns round. For a mover at rest the direction
    // stays 0, and this call merely sets the pose again.
    SetToKeyframe(actKeyframeF, -advanceDir);
    if (usesModelAnimation && model && s_modelHooks.reverseActiveAnis) s_modelHooks.reverseActiveAnis(model);
}

void zCMover::MoveToKeyframe(int key) {
    if (advanceDir != 0 || moverBehavior != MB_NSTATE_SINGLE_KEYS) return;
    SetSleeping(0);
    moverState = MOVER_STATE_OPENING;
    const int n = keyframeList.GetNum();
    // The target must be set before SetToKeyframe, which computes the segment from it and, in this
    // behaviour, does not choose a next key frame by itself.
    nextKeyframe = n > 0 ? std::clamp(key, 0, n - 1) : 0;
    // The direction is 1 even for a lower target. Going from key 3 to key 1, the position runs
    // from 3 to 4 while the vob is interpolated between keys 3 and 1; on reaching 4 it is set to
    // 1.
    SetToKeyframe(actKeyframeF, 1);
}

int zCMover::IsKeyToThisMover(zCVob* vob) const {
    // An empty name makes every vob a fitting key.
    return respondToVobName.IsEmpty() || zVobNameMatches(respondToVobName, vob);
}

void zCMover::Unlock(zCVob* vob) {
    // The lock can be changed in the closed state alone; in any other state the call does nothing.
    if (!moverLocked || moverState != MOVER_STATE_CLOSED || !IsKeyToThisMover(vob)) return;
    StartModelAni("T_LOCKED_2_UNLOCKED");
    PlaySound(sfxUnlock);
    moverLocked = 0;
}

void zCMover::Lock(zCVob* vob) {
    if (moverLocked || moverState != MOVER_STATE_CLOSED || !IsKeyToThisMover(vob)) return;
    StartModelAni("T_UNLOCKED_2_LOCKED");
    PlaySound(sfxLock);
    moverLocked = 1;
}

void zCMover::TriggerMover(zCVob* vob) {
    // A locked mover that wants a certain key answers a vob without it by the sound and nothing
    // else.
    if (moverLocked && !respondToVobName.IsEmpty() && !zVobNameMatches(respondToVobName, vob)) {
        PlaySound(sfxUseLocked);
        return;
    }
    if (!CanBeActivatedNow(vob)) return;
    if (moverLocked) {
        Unlock(vob);
        // Unlock declines when the mover is not closed, and the trigger then ends here. When it
        // succeeds, the same trigger goes on to move the mover.
        if (moverLocked) return;
    }
    switch (moverBehavior) {
    case MB_NSTATE_SINGLE_KEYS:
        return;
    case MB_NSTATE_LOOP:
        // The first trigger starts the loop, and each later one reverses it.
        if (advanceDir == 0) {
            SetSleeping(0);
            moverState = MOVER_STATE_OPENING;
            SetToKeyframe(0, 1);
            PlaySound(sfxOpenStart);
            StartMovingSound();
        } else {
            InvertMovement();
        }
        return;
    case MB_2STATE_TRIGGER_CTRL:
        // Counts the triggers that are still held: with two of them the count is 2, and after one
        // untrigger it is 1, so the mover stays open until OnUntrigger brings it to 0.
        ++numTriggerEvents;
        if (moverState == MOVER_STATE_CLOSED) DoOpen();
        return;
    case MB_2STATE_OPEN_TIME:
        // While the mover is open, another trigger starts the stay again from now. With no closing
        // time set it gets 1 ms, which the running timer has normally passed, so the next OnTick
        // closes it.
        if (moverState == MOVER_STATE_CLOSED)
            DoOpen();
        else if (moverState == MOVER_STATE_OPEN)
            stayOpenTimeDest =
                stayOpenTimeDest != 0 ? ztimer.GetTotalTimeF() + stayOpenTimeSec * 1000.0f : 1.0f;
        else
            InvertMovement();
        return;
    default:
        if (moverState == MOVER_STATE_CLOSED)
            DoOpen();
        else if (moverState == MOVER_STATE_OPEN)
            DoClose();
        else
            InvertMovement();
        return;
    }
}

// ---- events -----------------------------------------------------------------------------

void zCMover::OnTrigger(zCVob*, zCVob* instigator) {
    if (!IsEnabled()) return;
    if (zerr.GetFilterLevel() >= 8) zERR_MESSAGE(8, 0, "D: zMOV: Trigger Mover " + GetObjectName());
    // The instigator is passed on rather than the vob that relayed the trigger, since the lock
    // compares its key name with the one who set things off.
    if (Filter(REACT_TO_ON_TRIGGER)) TriggerMover(instigator);
}

void zCMover::OnUntrigger(zCVob*, zCVob*) {
    if (!IsEnabled()) return;
    if (zerr.GetFilterLevel() >= 8) zERR_MESSAGE(8, 0, "D: zMOV: Untrigger Mover " + GetObjectName());
    if (moverBehavior != MB_2STATE_TRIGGER_CTRL) return;
    --numTriggerEvents;
    if (numTriggerEvents > 0) return;
    // A mover that is still opening turns round where it stands; one that is closing or closed
    // needs nothing more.
    if (moverState == MOVER_STATE_OPENING)
        InvertMovement();
    else if (moverState == MOVER_STATE_OPEN)
        DoClose();
}

void zCMover::OnTouch(zCVob* other) {
    // Linking comes before the enabled test, so a disabled mover still takes vobs along.
    if (autoLinkEnabled) zCVob::CheckAutoLink(other, this);
    if (!IsEnabled() || !other) return;
    // While it moves, the mover can hurt what touches it but does not react to the touch as a
    // trigger.
    if (sleepingMode != zVOB_SLEEPING && advanceDir != 0) {
        if (touchBlockerDamage > 0)
            if (zCEventManager* em = other->GetEM())
                em->OnDamage(this, this, touchBlockerDamage, 1, zVEC3(0, 0, 0));
        return;
    }
    if (Filter(REACT_TO_ON_TOUCH)) TriggerMover(other);
}

void zCMover::OnDamage(zCVob*, zCVob* instigator, float damage, int, const zVEC3&) {
    // Both comparisons are needed: with a negative threshold, damage of 0 would pass the second
    // one.
    if (IsEnabled() && Filter(REACT_TO_ON_DAMAGE) && damage > 0 && damage > damageThreshold)
        TriggerMover(instigator);
}

void zCMover::OnMessage(zCEventMessage* msg, zCVob*) {
    if (!msg) return;
    // Done for every message, before its type is looked at.
    HandleEnableMessage(msg);
    const int n = keyframeList.GetNum();
    if (zCObject::CheckInheritance(&zCEventMover::classDef, msg->_GetClassDef())) {
        auto* mm = static_cast<zCEventMover*>(msg);
        int target = -1;
        const int at = static_cast<int>(std::floor(actKeyframeF));
        switch (mm->GetSubType()) {
        case zCEventMover::zEVENT_GOTO_KEY_FIXED_DIRECTLY:
        case zCEventMover::zEVENT_DISABLED:
            target = mm->gotoFixedKeyframe;
            break;
        case zCEventMover::zEVENT_GOTO_KEY_NEXT:
            // Wraps past the end: with 4 key frames, key 3 is followed by key 0.
            if (n > 0) target = (at + 1) % n;
            break;
        case zCEventMover::zEVENT_GOTO_KEY_PREV:
            target = at - 1;
            // From key 0 this goes to the last key; with an empty list the result is still -1 and
            // the next line makes it 0.
            if (target < 0) target = n - 1;
            if (target < 0) target = 0;
            break;
        default:
            return;
        }
        // A request during a move is dropped and not queued.
        if (target >= 0 && advanceDir == 0 && moverBehavior == MB_NSTATE_SINGLE_KEYS) MoveToKeyframe(target);
        return;
    }
    if (zCObject::CheckInheritance(&zCEventCommon::classDef, msg->_GetClassDef()) &&
        msg->GetSubType() == zCEventCommon::zEVENT_RESET) {
        if (moverBehavior == MB_2STATE_TOGGLE) {
            if (moverState == MOVER_STATE_OPEN)
                DoClose();
            else
                InvertMovement();
        } else if (moverBehavior == MB_NSTATE_SINGLE_KEYS && advanceDir == 0) {
            SetSleeping(0);
            moverState = MOVER_STATE_OPENING;
            // A reset sends a resting mover back to the first key frame, by way of the same
            // forward segment that MoveToKeyframe uses.
            nextKeyframe = 0;
            SetToKeyframe(actKeyframeF, 1);
        }
    }
}

void zCMover::OnTick() {
    // A closing time of 0 means that no timer is running, which is why it is set to 0 before
    // closing.
    if (moverState == MOVER_STATE_OPEN && stayOpenTimeDest != 0 &&
        ztimer.GetTotalTimeF() >= stayOpenTimeDest) {
        stayOpenTimeDest = 0;
        DoClose();
    }
    AdvanceMover();
}

void zCMover::AdvanceMover() {
    if (advanceDir == 0) return;
    if (usesModelAnimation) {
        // The model gives no signal when it is done, so the move counts as finished as soon as
        // neither of the two transitions is active.
        const bool playing = s_modelHooks.isAniActive && model &&
                             (s_modelHooks.isAniActive(model, "T_OPEN_2_CLOSED") ||
                              s_modelHooks.isAniActive(model, "T_CLOSED_2_OPEN"));
        if (!playing) {
            advanceDir = 0;
            if (moverState == MOVER_STATE_OPENING)
                FinishedOpening();
            else if (moverState == MOVER_STATE_CLOSING)
                FinishedClosing();
        }
        return;
    }
    if (keyframeList.GetNum() > 0) AdvanceKeyframe_KF();
}

int zCMover::CanThisCollideWith(zCVob* vob) {
    // Returns 1 for what can block the mover, and a null vob counts as blocking. Triggers, static
    // vobs and vobs with a parent are passed through, as are vobs that cannot be linked when
    // linking is on.
    if (!vob) return 1;
    if (zCObject::CheckInheritance(&zCTriggerBase::classDef, vob->_GetClassDef())) return 0;
    if (vob->GetStaticVob() || vob->HasParentVob()) return 0;
    if (autoLinkEnabled && !zCVob::CanAutoLinkWith(vob, this)) return 0;
    return 1;
}

// ---- key frames -------------------------------------------------------------------------

zCMover::zTMov_Keyframe zCMover::GetKeyframe(zCVob* vob) {
    zTMov_Keyframe k;
    // A null vob gives a default key frame, not an error.
    if (!vob) return k;
    k.pos = vob->GetPositionWorld();
    k.quat.Matrix4ToQuat(vob->GetTrafoObjToWorld());
    return k;
}

int zCMover::Wrap(int index) const {
    const int n = keyframeList.GetNum();
    if (n <= 0) return 0;
    // Corrects a single step over either end and is no modulo: with 4 key frames, 4 becomes 0 but
    // so does 6, and any negative index becomes 3.
    if (index < 0) return n - 1;
    if (index >= n) return 0;
    return index;
}

void zCMover::SetToKeyframe(float keyframe, float direction) {
    // Must be set before SetToKeyframe_KF runs, as that method chooses its end test and rounding
    // by the sign.
    advanceDir = direction;
    if (usesModelAnimation) {
        if (!model) return;
        const int k = static_cast<int>(keyframe);
        if (IsTwoState()) {
            // For a two-state model the key frame only tells the side: 0 is the closed end,
            // anything else the open one.
            if (k == 0)
                StartModelAni(direction == 0 ? "S_CLOSED" : "T_CLOSED_2_OPEN");
            else
                StartModelAni(direction == 0 ? "S_OPEN" : "T_OPEN_2_CLOSED");
        } else if (s_modelHooks.startAniID && s_modelHooks.numAnis && k >= 0 &&
                   k < s_modelHooks.numAnis(model)) {
            s_modelHooks.startAniID(model, k);
        }
        return;
    }
    if (keyframeList.GetNum() == 0) return;
    SetToKeyframe_KF(keyframe);
    // At rest no tick will move the vob, so it is placed at once; advanceDir is 0 and the added
    // step is 0. For a moving start the placing is left to AdvanceMover.
    if (direction == 0) {
        SetToKeyframe_KF(actKeyframeF + ztimer.GetFrameTimeF() * moveSpeedUnit * advanceDir);
        InterpolateKeyframes_KF();
    }
}

void zCMover::AdvanceKeyframe_KF() {
    // moveSpeedUnit is in segments per unit of time: a speed of 0.1 on a segment of length 200
    // gives 0.0005, so a frame time of 40 advances the position by 0.02 of a segment.
    SetToKeyframe_KF(actKeyframeF + advanceDir * moveSpeedUnit * ztimer.GetFrameTimeF());
    InterpolateKeyframes_KF();
}

void zCMover::SetToKeyframe_KF(float f) {
    const int n = keyframeList.GetNum();
    // One key frame makes no segment, so indices and speed stay unchanged.
    if (n < 2) return;
    actKeyframeF = f;
    const float last = static_cast<float>(n - 1);
    if (advanceDir > 0) {
        if (IsTwoState()) {
            if (f >= last) {
                actKeyframeF = last;
                advanceDir = 0;
            }
        } else if (moverBehavior == MB_NSTATE_LOOP) {
            // A loop also runs the segment from the last key back to the first. With 4 keys, 3.5
            // lies between keys 3 and 0, and the position starts over at 4.
            if (f >= static_cast<float>(n)) actKeyframeF = 0;
        } else if (static_cast<int>(std::floor(f)) != actKeyframe) {
            // Crossing into the next whole number ends the single segment, and the position jumps
            // from the running count to the index of the target key.
            actKeyframeF = static_cast<float>(nextKeyframe);
            advanceDir = 0;
        }
    } else {
        if (IsTwoState()) {
            if (f < 0) {
                actKeyframeF = 0;
                advanceDir = 0;
            }
        } else if (moverBehavior == MB_NSTATE_LOOP) {
            // The position goes just under n and not to n - 1. With 4 keys, 3.99999 rounds up to 4
            // and wraps to key 0, so the segment from key 0 back to key 3 begins.
            if (f < 0) actKeyframeF = static_cast<float>(n) - 0.00001f;
        } else if (f <= static_cast<float>(nextKeyframe)) {
            actKeyframeF = static_cast<float>(nextKeyframe);
            advanceDir = 0;
        }
    }
    // Picks the key being left: at 1.3 that is key 1 going forward, with key 2 next, and key 2
    // going backward, with key 1 next.
    actKeyframe = Wrap(static_cast<int>(advanceDir > 0 ? std::floor(actKeyframeF) : std::ceil(actKeyframeF)));
    // With single keys the next key is the requested target and must not be replaced by the
    // neighbour.
    if (moverBehavior != MB_NSTATE_SINGLE_KEYS)
        nextKeyframe = Wrap(actKeyframe + static_cast<int>(std::lround(advanceDir)));
    nextKeyframe = Wrap(nextKeyframe);

    // Saved for InterpolateKeyframes_KF, which adds a share of it to the position of the key being
    // left.
    actKeyPosDelta = keyframeList[nextKeyframe].pos - keyframeList[actKeyframe].pos;
    float len = LengthApprox(actKeyPosDelta);
    if (len <= 0.01f) {
        // A segment that only turns: its length comes from the angle between the two rotation
        // axes. The axes are normalised exactly: with an approximate inverse root two equal
        // axes would give a length of about 1.7 instead of none, and every such turn would be
        // over in a few milliseconds.
        zVEC3 a1, a2;
        float ang1 = 0, ang2 = 0;
        keyframeList[actKeyframe].quat.QuatToAxisAngle(a1, ang1);
        keyframeList[nextKeyframe].quat.QuatToAxisAngle(a2, ang2);
        a1.NormalizeSafe();
        a2.NormalizeSafe();
        // Perpendicular axes give a length of 500, opposite ones 1000, equal ones 0.
        len = (1.0f - (a1.x * a2.x + a1.y * a2.y + a1.z * a2.z)) * 500.0f;
        // The speed cancels out in the division below, leaving 1/10000 per unit of time: a turn
        // about an unchanged axis takes 10000 time units at any speed above 0.
        if (len <= 0.01f) len = moveSpeed * 10000.0f;
    }
    // A speed of 0 gives a zero length: the mover then stands instead of dividing by zero.
    moveSpeedUnit = len > 0 ? moveSpeed / len : 0;

    // Handled last, because the finishing methods trigger other vobs and by then the indices and
    // the speed have to describe the resting place.
    if (advanceDir == 0) {
        nextKeyframe = actKeyframe;
        if (moverState == MOVER_STATE_OPENING)
            FinishedOpening();
        else if (moverState == MOVER_STATE_CLOSING)
            FinishedClosing();
    }
}

void zCMover::InterpolateKeyframes_KF() {
    const int n = keyframeList.GetNum();
    if (n < 2) return;
    const float frac = actKeyframeF - std::floor(actKeyframeF);
    // With 5 key frames the first segment covers positions below 1 and the last one begins at 3.
    // With 2 key frames the one segment is both, which is why the case below can ask for both at
    // once.
    const bool first = actKeyframeF < 1.0f;
    const bool last = actKeyframeF >= static_cast<float>(n - 2);
    const bool loop = moverBehavior == MB_NSTATE_LOOP;
    float t = frac;
    switch (speedType) {
    case ST_SEG_SLOW_START_END:
        t = CurveSE(frac);
        break;
    case ST_SEG_SLOW_START:
        t = CurveS(frac);
        break;
    case ST_SEG_SLOW_END:
        t = CurveE(frac);
        break;
    case ST_SLOW_START_END:
        // A loop has no first or last segment to slow down in, so it keeps the even speed.
        if (!loop) {
            if (first && last)
                t = CurveSE(frac);
            else if (first)
                t = CurveS(frac);
            else if (last)
                t = CurveE(frac);
        }
        break;
    case ST_SLOW_START:
        if (!loop && first) t = CurveS(frac);
        break;
    case ST_SLOW_END:
        if (!loop && last) t = CurveE(frac);
        break;
    default:
        break;
    }
    // Going backward the fraction falls while the way done grows: at 1.3 between keys 2 and 1, an
    // even speed gives t = 0.7.
    if (advanceDir < 0) t = 1.0f - t;

    // Read before the vob is moved; the heading below needs the difference.
    const zVEC3 oldPos = GetPositionWorld();
    const zVEC3& p1 = keyframeList[actKeyframe].pos;
    const zVEC3& p2 = keyframeList[nextKeyframe].pos;
    zVEC3 pos;
    if (posLerpType == PL_CURVE && n > 2) {
        const int d = static_cast<int>(std::lround(advanceDir));
        // The curve also uses the keys on either side of the segment, taken in the direction of
        // travel. Wrap takes them from the other end of the list when the segment lies at an end,
        // even for a mover that does not loop.
        const zVEC3& p0 = keyframeList[Wrap(actKeyframe - d)].pos;
        const zVEC3& p3 = keyframeList[Wrap(nextKeyframe + d)].pos;
        const float t2 = t * t, t3 = t2 * t;
        // The curve passes through the keys: t = 0 gives p1, and at t = 1 the other terms cancel
        // and leave p2.
        pos = p1 + (p2 - p0) * t + ((p0 - p1) * 2.0f - (p3 - p2)) * t2 + ((p3 - p2) - (p0 - p1)) * t3;
    } else {
        pos = p1 + actKeyPosDelta * t;
    }
    if (autoRotate) {
        const zVEC3 d = pos - oldPos;
        // The heading runs from the present position to the new one, so it is set before
        // SetPositionWorld; afterwards the distance would be 0. The rotations of the key frames
        // are not used in this mode.
        if (d.x * d.x + d.y * d.y + d.z * d.z > 0) SetHeadingWorld(pos);
        SetPositionWorld(pos);
        return;
    }
    SetPositionWorld(pos);
    zCQuat q;
    // Uses the same eased t as the position, so turning and moving slow down together.
    q.Slerp(t, keyframeList[actKeyframe].quat, keyframeList[nextKeyframe].quat);
    SetRotationWorld(q);
}

// ---- archive ----------------------------------------------------------------------------

void zCMover::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
    const int props = arc.InProperties();
    // The count is written as a 16-bit word, so key frames beyond 65535 are left out of count and
    // block alike.
    const int n = std::min(keyframeList.GetNum(), 0xffff);
    arc.WriteGroupBegin("Mover");
    arc.WriteEnum("moverBehavior", kBehaviors, moverBehavior);
    arc.WriteFloat("touchBlockerDamage", touchBlockerDamage);
    arc.WriteFloat("stayOpenTimeSec", stayOpenTimeSec);
    arc.WriteBool("moverLocked", moverLocked);
    arc.WriteBool("autoLinkEnabled", autoLinkEnabled);
    arc.WriteBool("autoRotate", autoRotate);
    arc.WriteGroupBegin("Keyframe");
    arc.WriteWord("numKeyframes", static_cast<std::uint16_t>(n));
    if (n > 0) {
        arc.WriteFloat("moveSpeed", moveSpeed);
        arc.WriteEnum("posLerpType", "LINEAR;CURVE", posLerpType);
        arc.WriteEnum("speedType", kSpeedTypes, speedType);
        // A properties archive gets the count but not the key frames themselves; Unarchive then
        // keeps the list the mover already has.
        if (!props) {
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * kKeyframeBytes);
            for (int i = 0; i < n; ++i) {
                std::uint8_t* p = raw.data() + static_cast<std::size_t>(i) * kKeyframeBytes;
                const zTMov_Keyframe& k = keyframeList[i];
                const float f[7] = {k.pos.x, k.pos.y, k.pos.z, k.quat.x, k.quat.y, k.quat.z, k.quat.w};
                for (int j = 0; j < 7; ++j)
                    PutFloat(p + 4 * j, f[j]);
            }
            arc.WriteRaw("keyframes", raw.data(), static_cast<int>(raw.size()));
        }
    }
    arc.WriteGroupEnd("Keyframe");
    // The running state is written for save games alone; without it Unarchive places the mover at
    // its first key frame.
    if (arc.InSaveGame()) {
        arc.WriteVec3("actKeyPosDelta", actKeyPosDelta);
        arc.WriteFloat("actKeyframeF", actKeyframeF);
        arc.WriteInt("actKeyframe", actKeyframe);
        arc.WriteInt("nextKeyframe", nextKeyframe);
        arc.WriteFloat("moveSpeedUnit", moveSpeedUnit);
        arc.WriteFloat("advanceDir", advanceDir);
        arc.WriteEnum("moverState", "", moverState);
        arc.WriteInt("numTriggerEvents", numTriggerEvents);
        arc.WriteFloat("stayOpenTimeDest", stayOpenTimeDest);
    }
    arc.WriteGroupBegin("Sound");
    arc.WriteString("sfxOpenStart", sfxOpenStart);
    arc.WriteString("sfxOpenEnd", sfxOpenEnd);
    arc.WriteString("sfxMoving", sfxMoving);
    arc.WriteString("sfxCloseStart", sfxCloseStart);
    arc.WriteString("sfxCloseEnd", sfxCloseEnd);
    arc.WriteString("sfxLock", sfxLock);
    arc.WriteString("sfxUnlock", sfxUnlock);
    arc.WriteString("sfxUseLocked", sfxUseLocked);
    arc.WriteGroupEnd("Sound");
    arc.WriteGroupEnd("Mover");
}

void zCMover::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
    // Has to come before the reads below, or it would wipe the values just loaded.
    ClearStateInternals();
    const int props = arc.InProperties();
    arc.ReadEnum("moverBehavior", moverBehavior);
    // A number outside the known behaviours is moved to the nearest valid one, so the later
    // switches meet no unknown value.
    moverBehavior = std::clamp(moverBehavior, 0, static_cast<int>(MB_NSTATE_SINGLE_KEYS));
    arc.ReadFloat("touchBlockerDamage", touchBlockerDamage);
    arc.ReadFloat("stayOpenTimeSec", stayOpenTimeSec);
    arc.ReadBool("moverLocked", moverLocked);
    arc.ReadBool("autoLinkEnabled", autoLinkEnabled);
    arc.ReadBool("autoRotate", autoRotate);
    const int n = arc.ReadWord("numKeyframes");
    if (n > 0) {
        arc.ReadFloat("moveSpeed", moveSpeed);
        arc.ReadEnum("posLerpType", posLerpType);
        posLerpType = std::clamp(posLerpType, 0, 1);
        arc.ReadEnum("speedType", speedType);
        speedType = std::clamp(speedType, 0, static_cast<int>(ST_SEG_SLOW_END));
        if (!props) {
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * kKeyframeBytes, 0);
            // only the key frames the block holds: a missing one would be a zero rotation
            const int have =
                arc.ReadRaw("keyframes", raw.data(), static_cast<int>(raw.size())) / kKeyframeBytes;
            if (have < n)
                zERR_WARNING("D: MOVER: " + GetVobName() + ": the key-frame block holds " + zSTRING(have) +
                             " of " + zSTRING(n) + " key frames");
            // The old list is replaced, not extended, so reading twice does not double the key
            // frames.
            keyframeList.EmptyList();
            for (int i = 0; i < have; ++i) {
                const std::uint8_t* p = raw.data() + static_cast<std::size_t>(i) * kKeyframeBytes;
                zTMov_Keyframe k;
                k.pos = zVEC3(GetFloat(p), GetFloat(p + 4), GetFloat(p + 8));
                k.quat = zCQuat(GetFloat(p + 12), GetFloat(p + 16), GetFloat(p + 20), GetFloat(p + 24));
                keyframeList.InsertEnd(k);
            }
        }
    } else if (!props) {
        // An archive without key frames empties the list, except for a properties archive, which
        // leaves it alone.
        keyframeList.EmptyList();
    }
    const int saveGame = arc.InSaveGame();
    if (saveGame) {
        arc.ReadVec3("actKeyPosDelta", actKeyPosDelta);
        arc.ReadFloat("actKeyframeF", actKeyframeF);
        arc.ReadInt("actKeyframe", actKeyframe);
        arc.ReadInt("nextKeyframe", nextKeyframe);
        arc.ReadFloat("moveSpeedUnit", moveSpeedUnit);
        arc.ReadFloat("advanceDir", advanceDir);
        arc.ReadEnum("moverState", moverState);
        arc.ReadInt("numTriggerEvents", numTriggerEvents);
        arc.ReadFloat("stayOpenTimeDest", stayOpenTimeDest);
        // Indices and state stay inside the key frames and states the mover has.
        const int last = std::max(0, keyframeList.GetNum() - 1);
        actKeyframe = std::clamp(actKeyframe, 0, last);
        nextKeyframe = std::clamp(nextKeyframe, 0, last);
        // The negated test also catches a value that is not a number. The limit is the count and
        // not the last index, because a loop runs up to it: 3.5 is valid with 4 key frames.
        if (!(actKeyframeF >= 0) || actKeyframeF > static_cast<float>(keyframeList.GetNum()))
            actKeyframeF = static_cast<float>(actKeyframe);
        moverState = std::clamp(moverState, 0, static_cast<int>(MOVER_STATE_CLOSING));
    }
    arc.ReadString("sfxOpenStart", sfxOpenStart);
    arc.ReadString("sfxOpenEnd", sfxOpenEnd);
    arc.ReadString("sfxMoving", sfxMoving);
    arc.ReadString("sfxCloseStart", sfxCloseStart);
    arc.ReadString("sfxCloseEnd", sfxCloseEnd);
    arc.ReadString("sfxLock", sfxLock);
    arc.ReadString("sfxUnlock", sfxUnlock);
    arc.ReadString("sfxUseLocked", sfxUseLocked);
    // Comes after the sound names, since it loads the effect named by sfxMoving, and before
    // SetToKeyframe, which needs to know whether a model is in use.
    UpdateInternals();
    // A save game keeps the position it has just read; otherwise the mover is placed at its first
    // key frame, at rest.
    if (!saveGame) SetToKeyframe(0, 0);
}
