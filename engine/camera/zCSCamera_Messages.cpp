// Camera path messages and triggers: the two message classes with their archive entries and
// traits, the path's dispatch and handlers, the start and stop with the saved camera state, and
// the triggered automatic camera around a focus vob.
#include "engine/camera/zCSCamera.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"

#include <cmath>

zCLASS_DEFINITION(zCCSCamera_EventMsg, zCEventMessage, 0, 6);
zCLASS_DEFINITION(zCCSCamera_EventMsgActivate, zCEventMessage, 0, 6);

namespace {

// WriteEnum gets this list together with kfType, so the order of the names has to follow the KF_
// values.
const char kKeyTypes[] = "UNDEF;TARGET;CAM";

// Gives null for a null message or one of another class, so OnMessage can try the two message
// classes in turn.
zCCSCamera_EventMsg* AsCamMsg(zCEventMessage* msg) {
    return msg && zCObject::CheckInheritance(&zCCSCamera_EventMsg::classDef, msg->_GetClassDef())
               ? static_cast<zCCSCamera_EventMsg*>(msg)
               : nullptr;
}

zCCSCamera_EventMsgActivate* AsActivateMsg(zCEventMessage* msg) {
    return msg && zCObject::CheckInheritance(&zCCSCamera_EventMsgActivate::classDef, msg->_GetClassDef())
               ? static_cast<zCCSCamera_EventMsgActivate*>(msg)
               : nullptr;
}

} // namespace

// ---- zCCSCamera_EventMsg ------------------------------------------------------------------

zCCSCamera_EventMsg::zCCSCamera_EventMsg(std::uint16_t subType) : zCEventMessage(subType) {
    // Only play and goto-key messages start with a real duration. EV_Play reads -1 as "not given"
    // and falls back to 10 as well.
    time = subType == EV_CAM_PLAY || subType == EV_CAM_GOTO_KEY ? 10.0f : -1.0f;
}

zSTRING zCCSCamera_EventMsg::MD_GetSubTypeString(int index) {
    // The position in the table is the subtype number, so a new subtype needs its name at the
    // matching place and a higher bound in the check below.
    static const char* const names[] = {"EV_CAM_NOTHING",      "EV_CAM_PLAY",       "EV_CAM_PAUSE",
                                        "EV_CAM_RESUME",       "EV_CAM_STOP",       "EV_CAM_GOTO_KEY",
                                        "EV_CAM_SET_DURATION", "EV_CAM_SET_TO_TIME"};
    return index >= 0 && index < 8 ? zSTRING(names[index]) : zSTRING();
}

void zCCSCamera_EventMsg::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    // Writes just the fields the subtype uses. Unarchive has to read the same fields in the same
    // order, so both switches must change together.
    switch (subType) {
    case EV_CAM_PLAY:
    case EV_CAM_SET_DURATION:
    case EV_CAM_SET_TO_TIME:
        arc.WriteFloat("time", time);
        break;
    case EV_CAM_GOTO_KEY:
        arc.WriteFloat("time", time);
        arc.WriteInt("key", key);
        arc.WriteEnum("kfType", kKeyTypes, kfType);
        break;
    default:
        break;
    }
}

void zCCSCamera_EventMsg::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    switch (subType) {
    case EV_CAM_PLAY:
    case EV_CAM_SET_DURATION:
    case EV_CAM_SET_TO_TIME:
        arc.ReadFloat("time", time);
        break;
    case EV_CAM_GOTO_KEY:
        arc.ReadFloat("time", time);
        arc.ReadInt("key", key);
        arc.ReadEnum("kfType", kfType);
        // The value comes from the archive and may lie outside the enum.
        if (kfType < KF_UNDEF || kfType > KF_CAM) kfType = KF_UNDEF; // the handler reports it
        break;
    default:
        break;
    }
}

// ---- zCCSCamera_EventMsgActivate ----------------------------------------------------------

zSTRING zCCSCamera_EventMsgActivate::MD_GetSubTypeString(int index) {
    static const char* const names[] = {"EV_CAM_DEACTIVATE", "EV_CAM_SETPOSREFERENCE",
                                        "EV_CAM_SETTARGETREFERENCE"};
    return index >= 0 && index < 3 ? zSTRING(names[index]) : zSTRING();
}

void zCCSCamera_EventMsgActivate::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    arc.WriteString("refVobName", refVobName);
}

void zCCSCamera_EventMsgActivate::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    arc.ReadString("refVobName", refVobName);
}

// ---- the path's side ----------------------------------------------------------------------

void zCCSCamera::DeleteEvMsgOfSubType(int subType) {
    for (int i = 0; i < evMsgList.GetNum(); ++i) {
        zCEventMessage* msg = evMsgList[i];
        if (msg->GetSubType() != subType) continue;
        msg->Delete();
        evMsgList.RemoveIndex(i);
        msg->Release();
        return;
    }
}

void zCCSCamera::HoldMessage(zCEventMessage* msg) {
    // A message is held once at most, so the single Release in DeleteEvMsgOfSubType balances the
    // AddRef here.
    if (!msg || evMsgList.Search(msg) >= 0) return;
    msg->AddRef();
    evMsgList.InsertEnd(msg);
}

void zCCSCamera::BecomeActive() {
    // The global pointer owns one reference on the active path. Without this return, a second call
    // would add a reference and then release it again for nothing.
    if (activeCSCamera == this) return;
    AddRef();
    if (activeCSCamera) activeCSCamera->Release();
    activeCSCamera = this;
}

void zCCSCamera::SaveCamState() {
    zCCamera* cam = zCCamera::activeCam;
    // The first save wins until EV_Stop clears camStateSaved; a later call during the same run
    // would otherwise store the path's own view as the one to return to.
    if (camStateSaved || !cam) return;
    if (cam->connectedVob) savedCamTrafo = cam->connectedVob->GetTrafoObjToWorld();
    savedCamFOV = cam->GetFOV();
    savedMotionFactor = ztimer.factorMotion;
    camStateSaved = 1;
}

void zCCSCamera::RestoreCamState() {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    if (cam->connectedVob) cam->connectedVob->SetTrafo(savedCamTrafo);
    cam->SetFOV(savedCamFOV);
    ztimer.factorMotion = savedMotionFactor;
}

void zCCSCamera::ClearRefVob(zCVob*& slot) {
    zCVob* old = slot;
    // The slot is emptied before the release, so it never points to a vob that the release has
    // just freed.
    slot = nullptr;
    // The path as its own reference holds no reference on itself (it could never be freed).
    if (old && old != this) old->Release();
}

void zCCSCamera::SetRefVob(zCVob*& slot, zCPose& pose, zCVob* vob, bool poseInOneStep) {
    // No vob given means that the path serves as its own reference.
    if (!vob) vob = this;
    // The new reference is taken before the old one is dropped: if the same vob is set again, the
    // release in ClearRefVob cannot free it.
    if (vob != this) vob->AddRef();
    ClearRefVob(slot);
    slot = vob;
    if (poseInOneStep) {
        pose.SetPose(vob->GetTrafoObjToWorld());
    } else {
        pose.SetRot(vob->GetTrafoObjToWorld());
        pose.SetPos(vob->GetPositionWorld());
    }
}

// The handlers return 1 when their message is finished, and it is then deleted. A return of 0
// leaves it undeleted, as with a play message that stays in evMsgList while the path runs.
void zCCSCamera::OnMessage(zCEventMessage* msg, zCVob*) {
    if (zCCSCamera_EventMsg* m = AsCamMsg(msg)) {
        switch (m->GetSubType()) {
        case EV_CAM_PLAY:
            if (EV_Play(m)) m->Delete();
            break;
        case EV_CAM_PAUSE:
            if (EV_Pause(m)) m->Delete();
            break;
        case EV_CAM_STOP:
            if (EV_Stop(m)) m->Delete();
            break;
        case EV_CAM_GOTO_KEY:
            if (EV_GotoKey(m)) m->Delete();
            break;
        case EV_CAM_RESUME:
            if (EV_Resume(m)) m->Delete();
            break;
        case EV_CAM_SET_DURATION:
            if (EV_SetDuration(m)) m->Delete();
            break;
        case EV_CAM_SET_TO_TIME:
            if (EV_SetTime(m)) m->Delete();
            break;
        default:
            break;
        }
        return;
    }
    if (zCCSCamera_EventMsgActivate* a = AsActivateMsg(msg)) {
        switch (a->GetSubType()) {
        case EV_CAM_DEACTIVATE:
            started = 0;
            paused = 0;
            csTime = 0;
            easedCamTime = 0;
            splinesValid = 0;
            ClearRefVob(camRefVob);
            ClearRefVob(targetRefVob);
            camRefStartPose = zMAT4::s_identity;
            targetRefStartPose = zMAT4::s_identity;
            break;
        case EV_CAM_SETPOSREFERENCE:
            SetRefVob(camRefVob, camRefPose, a->refVob, false);
            break;
        case EV_CAM_SETTARGETREFERENCE:
            SetRefVob(targetRefVob, targetRefPose, a->refVob, false);
            break;
        default:
            break;
        }
        // Activation messages take effect at once, so they are deleted here whatever their
        // subtype.
        a->Delete();
        return;
    }
    // Messages of other classes are ignored unless the hook recognises one as the end of a
    // cutscene.
    if (s_hooks.isCutsceneStopMessage(msg)) EV_Stop(nullptr);
}

int zCCSCamera::EV_Play(zCCSCamera_EventMsg* msg) {
    zERR_MESSAGE(9, 0, "C: zCCSCamera :: EV_Play()");
    // The other path stops before this one becomes active and saves the camera, so its EV_Stop
    // still sees itself as active, and SaveCamState below does not store a view the other path was
    // about to put back.
    if (activeCSCamera && activeCSCamera != this) activeCSCamera->EV_Stop(nullptr);
    if (started) {
        // The same message arriving again while held must not rewind the path; a different one
        // replaces it and restarts at time 0.
        if (msg && evMsgList.Search(msg) >= 0) return 0;
        // Clearing comes before holding: if no older play message were in the list, the call would
        // otherwise remove the new one.
        DeleteEvMsgOfSubType(EV_CAM_PLAY);
        HoldMessage(msg);
        csTime = 0;
        BecomeActive();
        return 0;
    }
    BecomeActive();
    const float oldTotal = totalTime;
    csTime = 0;
    const float t = msg ? msg->time : -1.0f;
    // Without a message, or with time -1, the path runs for 10; any other value is taken as it is.
    totalTime = t == -1.0f ? 10.0f : t;
    // Playing ends a running move to a key, and its held message goes with it.
    if (gotoTimeMode) {
        DeleteEvMsgOfSubType(EV_CAM_GOTO_KEY);
        gotoTimeMode = 0;
    }
    started = 1;
    // A new duration re-times the keys before the ease keys go in, so the ease keys keep the
    // times they are given (one second before the first key, two after the last).
    if (totalTime != oldTotal) {
        PostKFProcessing();
        PreKFProcessing();
    }
    Initialize();
    PreKFProcessing();
    // The view is saved before the OnTick call at the end runs the path for the first time.
    SaveCamState();
    playing = 1;
    // The start poses record where the reference vobs stood when the run began.
    if (camRefVob) camRefStartPose = camRefVob->GetTrafoObjToWorld();
    if (targetRefVob) targetRefStartPose = targetRefVob->GetTrafoObjToWorld();
    HoldMessage(msg);
    if (evaluateAvgFPS) {
        avgFPSSum = 0;
        avgFPSFrames = 0;
    }
    if ((camTrjFOR == zCAMTRJ_KEY_FOR_OBJECT && !camRefVob) ||
        (targetTrjFOR == zCAMTRJ_KEY_FOR_OBJECT && !targetRefVob)) {
        zERR_WARNING("C: (zCCSCamera :: EV_Play) : Tried to start object frame of reference camera with no "
                     "reference Vob!");
        return 0;
    }
    ShowVisuals(0);
    // Ticks once right away, so the start does not wait for the next frame.
    OnTick();
    return 0;
}

int zCCSCamera::EV_Pause(zCCSCamera_EventMsg*) {
    if (!started) zERR_WARNING("C: zCCSCamera(zCCSCamera :: EV_Pause): called although not started!");
    paused = 1;
    return 1;
}

int zCCSCamera::EV_Resume(zCCSCamera_EventMsg*) {
    if (!paused) return 0;
    paused = 0;
    return 1;
}

int zCCSCamera::EV_Stop(zCCSCamera_EventMsg*) {
    zERR_MESSAGE(9, 0, "C: zCCSCamera :: EV_Stop()");
    // A path that has already been replaced as the active one leaves its playing flag alone.
    if (activeCSCamera == this) playing = 0;
    if (started) {
        // The times and the total are put back before the rebuild, so the rebuild sees the path
        // as it was before the start (a first key would otherwise land on the unset time -1).
        if (easeFromLastKey && !lastKeyEaseBlocked) {
            totalTime -= 1.0f;
            if (!camKeys.IsEmpty()) {
                zCCamTrj_KeyFrame* k = camKeys[camKeys.GetNum() - 1];
                camKeys.RemoveOrderIndex(camKeys.GetNum() - 1);
                k->Release();
                Changed();
            }
        }
        if (easeToFirstKey && !firstKeyEaseBlocked) {
            totalTime -= 1.0f;
            if (!camKeys.IsEmpty()) {
                zCCamTrj_KeyFrame* k = camKeys[0];
                camKeys.RemoveOrderIndex(0);
                k->Release();
                // The remaining keys move back by the second that the ease key at the start had
                // taken: a key at 3 returns to 2.
                for (zCCamTrj_KeyFrame* rest : camKeys)
                    rest->time -= 1.0f;
                Changed();
            }
        }
        zCEventManager* em = GetEM();
        zCObject* cs = em ? em->GetCutsceneObject() : nullptr;
        const bool globalCS = cs && s_hooks.isGlobalCutscene(cs);
        // The saved view returns for a global cutscene, when the player could not move, or when
        // the path eased out of its last key. In other cases the camera AI takes over from the
        // player's present place, as the old view may no longer fit.
        if (globalCS || !autoCamPlayerMovable || easeFromLastKey) {
            if (zCCamera::activeCam) RestoreCamState();
        } else if (zCAICamera* ai = zCAICamera::GetCurrent()) {
            // placed anew behind its target
            ai->ReceiveMsg(zCAMMSG_RESET);
        }
        // Lets the next start save a fresh view.
        camStateSaved = 0;
        if (evaluateAvgFPS) ReportAvgFPS();
    }
    // Runs even if the path was not started, so no held play or goto message outlives a stop.
    DeleteEvMsgOfSubType(EV_CAM_PLAY);
    DeleteEvMsgOfSubType(EV_CAM_GOTO_KEY);
    if (zCAICamera* ai = zCAICamera::GetCurrent()) ai->playerMovable = savedPlayerMovable;
    started = 0;
    return 1;
}

int zCCSCamera::EV_GotoKey(zCCSCamera_EventMsg* msg) {
    if (!msg) return 1;
    // A goto on an idle path starts it first, much like EV_Play, but keeps csTime and totalTime,
    // so the move begins at the present time.
    if (!started) {
        started = 1;
        Initialize();
        PreKFProcessing();
        SaveCamState();
        if (!GetVisual()) playing = 1;
        if (camRefVob) camRefStartPose = camRefVob->GetTrafoObjToWorld();
        if (targetRefVob) targetRefStartPose = targetRefVob->GetTrafoObjToWorld();
        // Drops wall corrections left from an earlier run; the move starts from the designed
        // poses.
        for (zCCamTrj_KeyFrame* k : camKeys)
            k->actPose = k->originalPose;
        BecomeActive();
    }
    if (msg->kfType != KF_CAM && msg->kfType != KF_TARGET) {
        zERR_WARNING("C: zCSCamera(zCCSCamera :: EV_GotoKey): Illegal key type for EV_GOTO_KEY Message");
        msg->kfType = KF_CAM;
    }
    const zCArray<zCCamTrj_KeyFrame*>& list = msg->kfType == KF_TARGET ? targetKeys : camKeys;
    // An empty list has no key to go to: the message is done at once and the time stays.
    if (list.IsEmpty()) {
        zERR_WARNING("C: zCSCamera(zCCSCamera :: EV_GotoKey): Illegal key number for EV_GOTO_KEY Message");
        return 1;
    }
    if (msg->key < 0 || msg->key > list.GetNum() - 1) {
        zERR_WARNING("C: zCSCamera(zCCSCamera :: EV_GotoKey): Illegal key number for EV_GOTO_KEY Message");
        // Key 0 exists here because the empty list has already been turned away.
        msg->key = 0;
    }
    const float goal = list[msg->key]->time;
    // The same goal arriving again keeps the speed. Working it out anew from the shorter remaining
    // distance would slow the move with each repeat.
    if (gotoTimeMode && goal == gotoTargetTime) return 0;
    gotoTimeMode = 1;
    // A key time of -1 means unset and is taken as the start of the path.
    gotoTargetTime = goal == -1.0f ? 0.0f : goal;
    // With csTime 8, a goal at 2 and a message time of 3, the direction is -1, the distance 6 and
    // the speed 2.
    timeDirection = gotoTargetTime < csTime ? -1.0f : 1.0f;
    const float dist = std::fabs(gotoTargetTime - csTime);
    // A duration of 0 or less arrives in the next frame instead of dividing by it.
    if (msg->time > 0)
        timeSpeed = dist / msg->time;
    else
        timeSpeed = 1.0e6f;
    // The message stays held until the goto mode ends; EV_Play and EV_Stop both remove it.
    HoldMessage(msg);
    return 0;
}

// A new total affects the path itself and so calls Changed(), whereas EV_SetTime only moves the
// position on it.
int zCCSCamera::EV_SetDuration(zCCSCamera_EventMsg* msg) {
    if (msg) totalTime = msg->time;
    Changed();
    return 1;
}

int zCCSCamera::EV_SetTime(zCCSCamera_EventMsg* msg) {
    if (msg) csTime = msg->time;
    return 1;
}

void zCCSCamera::OnTrigger(zCVob*, zCVob* instigator) {
    zERR_MESSAGE(8, 0, "C: zCCSCamera :: OnTrigger()");
    zCCamera* cam = zCCamera::activeCam;
    // Without a camera there is nothing to take over, so the trigger and its instigator are kept
    // for a repeat.
    if (!cam || !cam->connectedVob) {
        triggerPending = 1;
        pendingInstigator = instigator;
        // Awake, so that OnTick can repeat the trigger once a camera exists.
        SetSleeping(0);
        return;
    }
    // Further triggers have no effect until OnUntrigger clears the flag.
    if (triggered) return;
    zCVob* focus = instigator;
    if (!autoCamFocusVobName.IsEmpty() && GetHomeWorld()) {
        zSTRING name = autoCamFocusVobName;
        // The name is put in upper case first, so "_player" also selects the player. If nothing is
        // found, the instigator becomes the focus.
        name.Upper();
        focus = name == "_PLAYER" ? GetPlayerVob() : GetHomeWorld()->SearchVobByName(name);
        if (!focus) focus = instigator;
    }
    if (zCAICamera* ai = zCAICamera::GetCurrent()) {
        // The old setting is kept before it is overwritten; EV_Stop puts it back.
        savedPlayerMovable = ai->playerMovable;
        ai->playerMovable = autoCamPlayerMovable;
    }
    if (camTrjFOR == zCAMTRJ_KEY_FOR_OBJECT) {
        SetRefVob(camRefVob, camRefPose, focus, true);
    } else if (camKeys.IsEmpty()) {
        auto* k = new zCCamTrj_KeyFrame;
        k->SetTrafoObjToWorld(zMAT4::s_identity);
        InsertCamKey(k);
        // Gives up the reference from new; the key lives on through the one held by the list.
        k->Release();
    }
    if (targetTrjFOR == zCAMTRJ_KEY_FOR_OBJECT) {
        SetRefVob(targetRefVob, targetRefPose, focus, false);
    } else if (targetKeys.IsEmpty()) {
        auto* k = new zCCamTrj_KeyFrame;
        // A single target key at the focus vob's pose at trigger time; it does not follow the vob
        // afterwards. Without a focus the path's own pose is used.
        k->SetTrafoObjToWorld(focus ? focus->GetTrafoObjToWorld() : GetTrafoObjToWorld());
        InsertTargetKey(k);
        k->Release();
    }
    auto* play = new zCCSCamera_EventMsg(EV_CAM_PLAY);
    // Replaces the default of 10 from the constructor. A path set to 25 keeps 25, and EV_Play then
    // skips re-timing the keys because the total has not changed.
    play->time = totalTime;
    EV_Play(play);
    // EV_Play has put the message in evMsgList. This call drops that reference and the Release
    // below drops the one from new, so both are needed to free it.
    DeleteEvMsgOfSubType(EV_CAM_PLAY);
    play->Release();
    SetSleeping(0);
    if (!autoCamPlayerMovable && !autoCamUntriggerOnLastKey)
        zERR_WARNING(
            "C: (zCCSCamera :: EV_Play): \tautoCamPlayerMovable and autoCamUntriggerOnLastKey are both "
            "FALSE => player can't untrigger camera");
    triggered = 1;
    untriggered = 0;
    if (evaluateAvgFPS) {
        avgFPSSum = 0;
        avgFPSFrames = 0;
    }
}

void zCCSCamera::OnUntrigger(zCVob*, zCVob*) {
    zERR_MESSAGE(8, 0, "C: zCCSCamera :: OnUntrigger()");
    untriggered = 1;
    if (evaluateAvgFPS) ReportAvgFPS();
    EV_Stop(nullptr);
    // Cleared after the stop, so the path can be triggered again.
    triggered = 0;
}
