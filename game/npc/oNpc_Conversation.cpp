// The conversation messages' handlers: spoken lines with their subtitles, talking face, gesture
// and dialogue camera; output units and standard voice lines; body and face animations; looking
// and pointing; plain sounds, printed texts, named effects, cutscenes, waiting for another
// character and the dialogue information manager.

#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oDialogueService.h"
#include "game/services/oEffectService.h"

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/services/oSessionService.h"

#include <algorithm>

namespace {

// A subtitle's display time without a sound long enough to tell, ms.
constexpr float kMinLineTime = 1000.0f;
constexpr float kMaxLineTime = 8000.0f;
// How long a subtitle box outlasts its line, ms: the next line of a conversation, which starts a
// few frames later, finds it still open.
constexpr float kSubtitleLinger = 500.0f;

// A line in its subtitle box. A box still on screen takes the next line at its full size:
// zooming it shut and open again would show it empty between the two lines.
void ShowSubtitle(zCView* view, const zSTRING& title, const zSTRING& text, float time, zCOLOR& color) {
    // The state is read before the new line goes in, because the question is how the previous line
    // left the box.
    const bool shown = view->isOpen || view->isOpening || view->isClosing;
    // A line of 3000 ms keeps its box for 3500 ms.
    view->DialogMessageCXY(title, text, time + kSubtitleLinger, color);
    if (shown) view->OpenAtOnce();
}

// Whether a dialogue camera was switched on and is still to be switched back.
bool s_dialogCamOn = false;
float s_dialogCamStopTime = 0; // ms without a dialogue

using oNpcCast::AsNpc;

// False for a null character and when the scripts have no ZS_TALK. The index test matters because
// negative numbers name built-in states, such as the -3 that DoDie starts.
bool InTalk(oCNpc* npc) {
    const int talk = parser.GetIndex(zSTRING("ZS_TALK"));
    return npc && talk >= 0 && npc->state.IsInState(talk);
}

void StartTalking(oCNpc* npc, oCNpc* other) {
    npc->StartTalkingWith(other);
}

void StopTalking(oCNpc* npc) {
    npc->StopTalkingWith();
}

// Only index 0 falls back to the screen; for other indices the result can be null, and callers
// test it.
zCView* TextView(int index) {
    zCView* view = oServices::Dialogue().GetTextView(index);
    // the screen stands in for the session's screen view
    return view || index != 0 ? view : screen;
}

bool PlayingGlobalCutscene(oCNpc* npc) {
    zCWorld* world = npc->GetHomeWorld();
    return world && oServices::Cutscenes().PlayingGlobalCutscene(world);
}

int AniId(zCModel* model, const char* name) {
    return model ? model->GetAniIDFromAniName(zSTRING(name)) : -1;
}

// The line is not started when the listener talks with someone else while this speaker's own
// conversation is in "ZS_TALK".
bool ListenerBusy(oCNpc* self, oCMsgConversation* msg) {
    // Example: this speaker talks with D in ZS_TALK and addresses B, who is talking with C. The
    // result is true, and the calling handlers then end their message without a line. A message
    // without a listener character is never held back.
    oCNpc* target = AsNpc(msg->targetVob);
    if (!target) return false;
    oCNpc* targetPartner = target->GetTalkingWith();
    if (!targetPartner || targetPartner == self) return false;
    oCNpc* partner = self->GetTalkingWith();
    if (!partner || (!InTalk(self) && !InTalk(partner))) return false;
    if (zerr.GetFilterLevel() >= 5)
        zERR_MESSAGE(5, 0,
                     "U: NPC: Output-Unit " + msg->name +
                         " not started. Another NSC is having a conversation with targetNpc :" +
                         target->GetInstanceName());
    return true;
}

// A waypoint of the name (its position) or else a vob of the name.
void FindTarget(oCNpc* npc, oCMsgConversation* msg) {
    zCWorld* world = npc->GetHomeWorld();
    if (!world) return;
    // Only one target field is written. A waypoint sets targetPos and leaves targetVob as it was,
    // so handlers that find targetVob null use the position.
    if (zCWaypoint* wp = world->GetWayNet() ? world->GetWayNet()->GetWaypoint(msg->name) : nullptr)
        msg->targetPos = wp->GetPositionWorld();
    else
        msg->targetVob = world->SearchVobByName(msg->name);
}

void DeleteQueued(zCEventManager* em, int subType, zCEventMessage* after) {
    if (!em) return;
    // With after null the whole queue is searched. Otherwise only messages behind after count, and
    // after itself is passed over, so a handler can name its own message and survive the call.
    bool seen = after == nullptr;
    for (int i = 0; i < em->GetNumMessages(); ++i) {
        zCEventMessage* m = em->GetEventMessage(i);
        if (m == after) {
            seen = true;
            continue;
        }
        // The class is checked first, since the same subtype number can mean something else in
        // another message class.
        if (!seen || !zCObject::CheckInheritance(&oCMsgConversation::classDef, m->_GetClassDef())) continue;
        if (m->GetSubType() == subType) m->Delete();
    }
}

// The output unit of the character's standard voice line; -1 (with the warning) when none.
int ValidSvmUnit(oCNpc* npc, oCMsgConversation* msg) {
    // The unit stays in msg->number, where EV_OutputSVM_Overlay reads it for its module calls. The
    // same line name can lead to different units for different voices.
    msg->number = oServices::Dialogue().SvmGetOU(msg->name, npc->voice);
    if (msg->number < 0) {
        zERR_WARNING("U: AI: No Output-unit number found:" + npc->name[0]);
        return -1;
    }
    if (!oServices::Cutscenes().LibHasOU(msg->number)) {
        zERR_WARNING("U: AI: Output-unit-number " + msg->name + "/" + zSTRING(msg->number) + " not found !");
        return -1;
    }
    return msg->number;
}

} // namespace

// ---- spoken lines --------------------------------------------------------------------------------

int oCNpc::EV_PlaySound(oCMsgConversation* msg) {
    msg->paramA = 2;
    // The calls after the first only count paramB down by the frame time. A line of 2000 ms at 40
    // ms a frame ends on the 50th of them: the face animation stops, the conversation partner is
    // let go, and 1 tells the caller that the message is finished.
    if (msg->IsInUse()) {
        msg->paramB -= static_cast<int>(ztimer.GetFrameTime());
        if (msg->paramB > 0) return 0;
        StopFaceAni(zSTRING(NPC_TALK_ANI));
        StopTalking(this);
        return 1;
    }

    msg->handle = 0;
    zCSoundFX* sound = zsound ? zsound->LoadSoundFX(msg->name) : nullptr;
    if (sound) {
        zCSoundSystem::zTSound3DParams params;
        params.obstruction = 0;
        params.volume = 1.0f;
        params.radius = -1;
        params.loopMode = 0;
        params.coneAngle = 0;
        const float reverb = s_fUseSpeechReverb;
        // Three steps: a setting of 0 gives no reverb, 1 gives half, and any other value gives
        // full.
        params.reverbLevel = reverb == 0 ? 0.0f : (reverb == 1 ? 0.5f : 1.0f);
        params.ambient = 0;
        params.pitchOffset = static_cast<float>(voicePitch);
        msg->handle = zsound->PlaySound3D(sound, this, 2, &params);
        msg->paramB = 0;
        voiceHandles.InsertEnd(msg->handle);
    }
    // The mouth moves even when no sound could be loaded, since the subtitle still has its display
    // time.
    StartFaceAni(zSTRING(NPC_TALK_ANI), 1.0f, -2.0f);

    // A sound longer than 50 ms sets the length of the line. Without one the text does: its length
    // times the time per character, held between 1000 and 8000 ms. A product of 400 becomes 1000,
    // one of 12000 becomes 8000, and an empty text also gets 1000.
    const float soundTime = sound ? sound->GetPlayingTimeMSEC() : 0;
    if (sound && soundTime > 50)
        msg->paramB = static_cast<int>(soundTime);
    else
        msg->paramB = static_cast<int>(
            std::clamp(static_cast<float>(static_cast<int>(static_cast<float>(msg->text.Length()) *
                                                           zCView::s_fViewTimePerChar)),
                       kMinLineTime, kMaxLineTime));
    // The reference from LoadSoundFX is returned only here, because the playing time is still read
    // from the sound above.
    if (sound) sound->Release();

    zCEventManager* em = GetEM(1);
    zCCutscene* cs = em ? em->GetCutscene() : nullptr;
    const bool globalScene = cs && oServices::Cutscenes().IsGlobal(cs);
    // The distance limits only the log entry and the subtitle; sound, duration and camera take
    // effect regardless. It does not count when there is no player or when the speaker is in a
    // global cutscene.
    if (!player || GetDistanceToVob2(*player) <= 1e6f || globalScene) {
        oCNpc* partner = GetTalkingWith();
        if (zerr.GetFilterLevel() >= 6) {
            zSTRING line = "U: NPC \"" + GetName(1) + "\": PlaySound";
            if (partner) line += " to \"" + partner->GetName(1) + "\"";
            zERR_MESSAGE(6, 0, line + ": " + msg->text);
        }
        if (!msg->text.IsEmpty()) {
            const bool playerTakesPart = partner && (IsSelfPlayer() || partner->IsSelfPlayer());
            // The channel picks the text view and its style. The player talking with someone in
            // ZS_TALK gives 1, and the same pair outside ZS_TALK gives 5. Without the player, a
            // running global cutscene gives 3, two characters talking give 2, and a character
            // alone gives 5.
            int channel;
            if (playerTakesPart)
                channel = InTalk(this) || InTalk(partner) ? 1 : 5;
            else if (PlayingGlobalCutscene(this))
                channel = 3;
            else
                channel = partner ? 2 : 5;
            msg->paramA = channel;
            zCView* view = TextView(channel);
            const float time = static_cast<float>(msg->paramB);
            const zSTRING text = msg->text + "\n";
            zCOLOR white(255, 255, 255, 255);
            // isEnabledTalkBox switches off every subtitle here; the player, noise and ambient
            // switches below narrow it further. Channel 3 has no switch of its own.
            if (view && isEnabledTalkBox) {
                if (channel == 1) {
                    const bool own = IsSelfPlayer() != 0;
                    zCOLOR yellow(255, 255, 0, 255);
                    // The other speaker's line carries a name in yellow. The player's own line has
                    // no name, is white, and appears only with isEnabledTalkBoxPlayer.
                    if (!own)
                        ShowSubtitle(view, GetName(0), text, time, yellow);
                    else if (isEnabledTalkBoxPlayer)
                        ShowSubtitle(view, zSTRING(), text, time, white);
                } else if (channel == 5) {
                    zCOLOR noise(255, 63, 0, 255);
                    if (isEnabledTalkBoxNoise) ShowSubtitle(view, GetName(0), text, time, noise);
                } else if (channel == 3) {
                    ShowSubtitle(view, GetName(0), text, time, white);
                } else if (isEnabledTalkBoxAmbient) {
                    // This is channel 2. The text goes through PrintMessageCXY with a time of -1,
                    // so neither the line's duration nor the subtitle linger applies.
                    view->PrintMessageCXY(GetName(0), text, -1.0f, white);
                }
            }
        }
    }
    // The camera follows even when no subtitle was shown; ActivateDialogCam itself refuses outside
    // a ZS_TALK conversation.
    ActivateDialogCam(static_cast<float>(msg->paramB));
    // Set last on the first call: from now on the handler takes the countdown branch instead of
    // starting the sound again.
    msg->SetInUse(1);
    return 0;
}

int oCNpc::EV_PlayAniSound(oCMsgConversation* msg) {
    // The gesture must be chosen before EV_PlaySound, which marks the message as in use; after
    // that the test would fail and no gesture would start.
    if (!msg->IsInUse()) msg->ani = StartDialogAni();
    if (EV_PlaySound(msg)) {
        // The gesture ends with the line, however long its own animation is.
        if (zCModel* model = GetModel()) model->FadeOutAni(msg->ani);
        return 1;
    }
    msg->SetInUse(1);
    return 0;
}

int oCNpc::StartDialogAni() {
    // No gesture with occupied hands, with a weapon mode set, or while any of the body state bits
    // 1, 2 and 8 is set. A body state of 4 passes, one of 3 does not.
    if (!HasBodyStateFreeHands() || GetWeaponMode() != NPC_WEAPON_NONE || (bodyState & 0xB)) return -1;
    zCModel* model = GetModel();
    if (!model) return -1;
    // r runs from 1 to 20 and is padded to two digits: 7 gives T_DIALOGGESTURE_07, 14 gives
    // T_DIALOGGESTURE_14. When the model has no such animation, the negative id is returned and
    // nothing starts.
    const int r = zRand() % 20 + 1;
    const zSTRING name = zSTRING("T_DIALOGGESTURE_") + (r < 10 ? "0" : "") + zSTRING(r);
    const int id = model->GetAniIDFromAniName(name);
    if (id >= 0) model->StartAni(id, 0);
    return id;
}

int oCNpc::ActivateDialogCam(float duration) {
    oCNpc* partner = GetTalkingWith();
    // It is enough that one of the two is in ZS_TALK, so the camera also switches for the
    // partner's lines.
    if (!partner || (!InTalk(this) && !InTalk(partner))) return 0;
    zCAICamera* cam = zCAICamera::GetCurrent();
    if (!cam) return 0;
    zCArray<zCVob*> roles;
    // The speaker goes in first and the partner second, so the roles change places when the other
    // one speaks.
    roles.InsertEnd(this);
    roles.InsertEnd(partner);
    // A duration of 0 or less leaves the camera's current duration alone.
    if (duration > 0) cam->SetDialogCamDuration(duration);
    cam->SetMode(CamModDialog, roles);
    s_dialogCamOn = true;
    return 1;
}

int oCNpc::DeactivateDialogCam() {
    if (!s_bEnabledDialogCamStop) return 0;
    oCNpc* partner = GetTalkingWith();
    // As long as the partner is in ZS_TALK the count starts over, so pauses between lines do not
    // end the dialogue view.
    if (partner && InTalk(partner)) {
        s_dialogCamStopTime = 0;
        return 0;
    }
    s_dialogCamStopTime += ztimer.GetFrameTimeF();
    // More than 1000 ms without a dialogue must add up. At 40 ms a frame, 25 calls reach exactly
    // 1000 and change nothing; the 26th switches back to the normal mode.
    if (s_dialogCamStopTime > 1000.0f) {
        if (zCAICamera* cam = zCAICamera::GetCurrent()) cam->SetMode(CamModNormal, zCArray<zCVob*>());
        s_dialogCamStopTime = 0;
        // The flag is cleared even when there is no current camera, so S_DialogCamPending does not
        // stay set.
        s_dialogCamOn = false;
    }
    return 1;
}

int oCNpc::S_DialogCamPending() {
    return s_dialogCamOn ? 1 : 0;
}

// ---- output units and standard voice lines -------------------------------------------------------

int oCNpc::EV_Output(oCMsgConversation* msg) {
    if (ListenerBusy(this, msg)) return 1;
    const int unit = oServices::Cutscenes().LibValidateOU(msg->name);
    if (unit < 0) {
        zERR_WARNING("U: AI: Output-unit " + msg->name + " not found !");
        return 1;
    }
    // The partner is set before the unit starts. The message ends in this same call, and the unit
    // runs on through the character's state. A target that is no character counts as no partner.
    StartTalking(this, AsNpc(msg->targetVob));
    state.StartOutputUnit(unit);
    return 1;
}

int oCNpc::EV_OutputSVM(oCMsgConversation* msg) {
    if (ListenerBusy(this, msg)) return 1;
    // This differs from EV_Output in where the unit comes from: the line name and the character's
    // voice choose it together.
    const int unit = ValidSvmUnit(this, msg);
    if (unit < 0) return 1;
    StartTalking(this, AsNpc(msg->targetVob));
    state.StartOutputUnit(unit);
    return 1;
}

int oCNpc::EV_OutputSVM_Overlay(oCMsgConversation* msg) {
    oCCutsceneService& cutscenes = oServices::Cutscenes();
    // A number of -1 marks a message that has not started. ValidSvmUnit replaces it with the unit,
    // so later calls skip this block and go straight to EV_PlaySound.
    if (msg->number == -1) {
        if (ListenerBusy(this, msg)) return 1;
        if (ValidSvmUnit(this, msg) < 0) return 1;
        // A unit whose module is still running is dropped rather than queued, so the same line
        // does not overlap itself.
        if (cutscenes.LibIsSvmModuleRunning(msg->number)) {
            zERR_MESSAGE(4, 0, "B: AI: SVM-Module is still running. Ignoring ...");
            return 1;
        }
        zCWorld* world = oServices::Session().GetWorld();
        // Copies are filled first, and the message takes them over only on success. They have to
        // be in place before EV_PlaySound, which loads the sound by msg->name and shows msg->text.
        zSTRING name = msg->name, text = msg->text;
        if (!cutscenes.OutputUnitLine(world, msg->number, this, name, text)) {
            msg->number = -1;
            return 1;
        }
        msg->name = name;
        msg->text = text;
        StartTalking(this, AsNpc(msg->targetVob));
        // Started once here and stopped below when EV_PlaySound reports the end. Without the stop
        // the module would still count as running, and later uses of the line would be ignored.
        cutscenes.LibSvmModuleStart(msg->number);
    }
    const int finished = EV_PlaySound(msg);
    if (finished) cutscenes.LibSvmModuleStop(msg->number);
    return finished;
}

// ---- animations ----------------------------------------------------------------------------------

int oCNpc::EV_PlayAni(oCMsgConversation* msg) {
    zCModel* model = GetModel();
    if (!model) return 1;
    if (!msg->IsInUse()) {
        // A walking character asked for a transition into standing gets its walk animation started
        // instead, and the message is done. The match must lie past the start of the name, as in
        // "T_WALK_2_STAND".
        if (anictrl && anictrl->IsActive(anictrl->_s_walk) && msg->name.Search("_2_STAND") > 0) {
            model->StartAni(anictrl->_s_walk, 0);
            return 1;
        }
        // Names that begin with "R_" turn the smoothing of the root node off, and other names turn
        // it on. An empty name keeps the last setting.
        if (!msg->name.IsEmpty()) model->smoothRootNode = msg->name.Search("R_") == 0 ? 0 : 1;
        msg->ani = model->GetAniIDFromAniName(msg->name);
        zCModelAni* ani = model->GetAniFromAniID(msg->ani);
        msg->refObject = ani;
        // A name without an id is still passed to the model as text. With ani at -1 the test
        // further down fails, so such a message ends in the same call and waits for nothing.
        if (msg->ani != -1)
            model->StartAni(msg->ani, 0);
        else
            model->StartAni(msg->name, 0);
        // At a mob, the mob decides the body state. Otherwise the low seven bits of msg->number
        // do: 130 gives 2.
        if (interactMob)
            interactMob->SetMobBodyState(this);
        else
            SetBodyState(msg->number & 0x7F);
        msg->SetInUse(1);
    }
    // Only whether the animation is active counts, so one that something else breaks off ends the
    // message too. The running flag in bodyState is set on each waiting call and cleared on the
    // last.
    if (msg->ani != -1 && model->IsAniActive(model->GetAniFromAniID(msg->ani))) {
        bodyState |= BS_FLAG_ANIMSG_RUNNING;
        return 0;
    }
    bodyState &= ~BS_FLAG_ANIMSG_RUNNING;
    return 1;
}

int oCNpc::EV_PlayAniFace(oCMsgConversation* msg) {
    // The message ends at once; nothing here waits for the face animation.
    StartFaceAni(msg->name, 1.0f, -2.0f);
    return 1;
}

// ---- looking and pointing ------------------------------------------------------------------------

int oCNpc::EV_LookAt(oCMsgConversation* msg) {
    zCModel* model = GetModel();
    if (!anictrl) return 1;
    if (!msg->IsInUse()) {
        // a newer look replaces the ones queued behind it
        DeleteQueued(GetEM(1), oCMsgConversation::EV_LOOKAT, msg);
        // The name is searched for only when the message brings no vob, and only on the first
        // call.
        if (!msg->targetVob) FindTarget(this, msg);
        // The old look is stopped only for a different vob. Looking at the same one again goes on
        // without a break.
        if (msg->targetVob && msg->targetVob != anictrl->GetLookTarget()) {
            anictrl->StopLookAtTarget();
            anictrl->StopCombineAni(AniId(model, "T_QLOOK"));
            anictrl->StopCombineAni(AniId(model, "S_TLOOK"));
        }
        msg->SetInUse(1);
    }
    // Remembered so that EV_StopLookAt can end this message, which returns 0 on every call once it
    // has a controller.
    lookAtMessage = msg;
    // With free hands the controller's own look target is used; with occupied hands the S_TLOOK
    // combine animation does the work. The choice is made anew on each call, so it follows the
    // hands.
    if (HasBodyStateFreeHands()) {
        if (msg->targetVob)
            anictrl->SetLookAtTarget(msg->targetVob);
        else
            anictrl->SetLookAtTarget(msg->targetPos);
        return 0;
    }
    if (msg->ani == -1) msg->ani = AniId(model, "S_TLOOK");
    if (msg->targetVob)
        anictrl->StartCombineAni(msg->targetVob, msg->ani, 60, 45);
    else
        anictrl->StartCombineAni(msg->targetPos, msg->ani, 60, 45);
    return 0;
}

int oCNpc::EV_StopLookAt(oCMsgConversation*) {
    zCEventManager* em = GetEM(1);
    // The remembered message is touched only while the event manager reports it as running;
    // otherwise the pointer may be out of date.
    if (lookAtMessage && em && em->IsRunning(lookAtMessage)) {
        lookAtMessage->Delete();
        lookAtMessage = nullptr;
    }
    // Null means the whole queue, so looks that have not begun are dropped too.
    DeleteQueued(em, oCMsgConversation::EV_LOOKAT, nullptr);
    if (anictrl) anictrl->StopLookAtTarget();
    return 1;
}

int oCNpc::EV_PointAt(oCMsgConversation* msg) {
    if (!HasBodyStateFreeHands() || !anictrl) return 1;
    // For a message without a vob the search runs once. A waypoint leaves targetVob null, and the
    // in-use mark then prevents a new search on every call.
    if (!msg->IsInUse() && !msg->targetVob) {
        FindTarget(this, msg);
        msg->SetInUse(1);
    }
    // The position is read again on each call, so the arm follows a moving vob.
    if (msg->targetVob) msg->targetPos = msg->targetVob->GetPositionWorld();
    pointAtMessage = msg;
    float azimuth = 0, elevation = 0;
    GetAngles(msg->targetPos, azimuth, elevation);
    // The angles are cut to whole degrees: -90.7 becomes -90 and still counts, 91 does not. Out of
    // range only the animation stops. The message stays active, and pointing resumes when the
    // target comes back into range.
    if (std::abs(static_cast<int>(azimuth)) <= 90 && std::abs(static_cast<int>(elevation)) <= 45) {
        if (msg->targetVob)
            anictrl->StartCombineAni(msg->targetVob, anictrl->t_point, 45, 90);
        else
            anictrl->StartCombineAni(msg->targetPos, anictrl->t_point, 45, 90);
    } else {
        anictrl->StopCombineAni(anictrl->t_point);
    }
    return 0;
}

int oCNpc::EV_StopPointAt(oCMsgConversation*) {
    zCEventManager* em = GetEM(1);
    if (pointAtMessage && em && em->IsRunning(pointAtMessage)) {
        pointAtMessage->Delete();
        pointAtMessage = nullptr;
    }
    if (anictrl) anictrl->StopCombineAni(anictrl->t_point);
    return 1;
}

int oCNpc::EV_QuickLook(oCMsgConversation* msg) {
    if (!anictrl) return 1;
    if (!msg->IsInUse()) {
        // The glance lasts 2000 ms, whatever number the message brought along; the handler uses
        // the field as its countdown.
        msg->number = 2000;
        msg->ani = AniId(GetModel(), "T_QLOOK");
        msg->SetInUse(1);
    }
    if (msg->targetVob) {
        // The angles become blend positions with 0.5 as the centre. An azimuth of 30 gives 30 /
        // 120 + 0.5 = 0.75, and an elevation of 30 gives 1 - 0.75 = 0.25. An azimuth of -90 gives
        // -0.25, which is clamped to 0. Beyond 90 degrees an axis stays centred.
        float x = 0.5f, y = 0.5f, azimuth = 0, elevation = 0;
        GetAngles(msg->targetVob->GetPositionWorld(), azimuth, elevation);
        if (std::abs(static_cast<int>(azimuth)) <= 90) x = azimuth / 120 + 0.5f;
        if (std::abs(static_cast<int>(elevation)) <= 90) y = 1 - (elevation / 120 + 0.5f);
        anictrl->InterpolateCombineAni(std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f), msg->ani);
    }
    msg->number -= static_cast<int>(ztimer.GetFrameTime());
    if (msg->number > 0) return 0;
    anictrl->StopCombineAni(msg->ani);
    return 1;
}

// ---- sounds, texts, effects ----------------------------------------------------------------------

int oCNpc::EV_SndPlay(oCMsgConversation* msg) {
    if (msg->IsInUse()) return 1;
    msg->SetInUse(1);
    zCSoundFX* sound = zsound ? zsound->LoadSoundFX(msg->name) : nullptr;
    if (!sound) return 1;
    // The playing time is left in the message although the handler finishes in its first call and
    // does not wait for the sound.
    msg->timer = sound->GetPlayingTimeMSEC();
    msg->paramB = 0;
    // Only a sound placed at a vob gets a handle and an entry in voiceHandles. Without paramA or a
    // target it plays without a position.
    if (msg->paramA != 0 && msg->targetVob) {
        msg->handle = zsound->PlaySound3D(sound, msg->targetVob, 0, nullptr);
        msg->paramB = static_cast<int>(msg->timer);
        voiceHandles.InsertEnd(msg->handle);
    } else {
        zsound->PlaySound(sound, 0);
    }
    sound->Release();
    return 1;
}

int oCNpc::EV_PrintScreen(oCMsgConversation* msg) {
    zCView* view = TextView(0);
    if (!view) return 1;
    // Fractions of a second are cut off: a timer of 2.7 shows the text for 2000 ms.
    const float time = static_cast<float>(static_cast<int>(msg->timer) * 1000);
    if (!msg->name.IsEmpty()) {
        view->SetFont(msg->name);
        // the font manager keeps names in upper case: a name in lower case is not accepted
        if (view->GetFontName() != msg->name) {
            zERR_FAULT("C: oCNpc::EV_PrintScreen: could not load font:" + msg->name);
            return 1;
        }
    }
    // Positions are percentages of a view 8192 units wide and high: 10 gives 819. A coordinate of
    // -1 centres the text on that axis, and its converted value is not used.
    const int x = msg->paramB, y = msg->paramA;
    const int vx = static_cast<int>(static_cast<float>(x) * 81.92f);
    const int vy = static_cast<int>(static_cast<float>(y) * 81.92f);
    if (x == -1 && y == -1)
        view->PrintTimedCXY(msg->text, time);
    else if (x == -1)
        view->PrintTimedCX(vy, msg->text, time);
    else if (y == -1)
        view->PrintTimedCY(vx, msg->text, time);
    else
        view->PrintTimed(vx, vy, msg->text, time);
    return 1;
}

void oCNpc::AddEffect(const zSTRING& name, zCVob* target) {
    for (int i = 0; i < effectList.GetNum(); ++i) {
        oCVisualFX* fx = effectList[i];
        if (fx->GetName() != name) continue;
        // An effect of this name that is still playing is left alone, so a repeated start does
        // nothing. A finished one is removed and replaced by a new one below.
        if (!fx->IsFinished()) return;
        // The entry leaves the list before Release, so the list does not hold a pointer whose
        // reference is gone.
        effectList.RemoveIndex(i);
        fx->Stop(1);
        fx->Release();
        break;
    }
    oCVisualFX* fx = oServices::Effects().CreateAndPlay(name, this, target, 1, 0, 0, 0);
    // the list keeps the creation's reference
    if (fx) effectList.InsertEnd(fx);
}

void oCNpc::RemoveEffect(const zSTRING& name) {
    for (int i = 0; i < effectList.GetNum(); ++i) {
        oCVisualFX* fx = effectList[i];
        if (fx->GetName() != name) continue;
        // Only the first effect of the name is ended; an unknown name changes nothing.
        effectList.RemoveIndex(i);
        fx->Stop(1);
        fx->Release();
        return;
    }
}

int oCNpc::EV_StartFX(oCMsgConversation* msg) {
    AddEffect(msg->name, msg->targetVob);
    return 1;
}

int oCNpc::EV_StopFX(oCMsgConversation* msg) {
    RemoveEffect(msg->name);
    return 1;
}

// ---- cutscenes, waiting, the dialogue ------------------------------------------------------------

int oCNpc::EV_Cutscene(oCMsgConversation* msg) {
    if (msg->name.IsEmpty()) {
        zERR_WARNING("U: NPC: Tried to play Cutscene (or Output-Unit) with no name. That is evil !");
        return 1;
    }
    // A name without a dot gets the extension: "INTRO" becomes "INTRO.CS", while "INTRO.XYZ" stays
    // as it is.
    if (msg->name.Search(0, ".", 1) <= 0) msg->name += ".CS";
    state.StartCutscene(msg->name, msg->text);
    return 1;
}

int oCNpc::EV_WaitTillEnd(oCMsgConversation* msg) {
    oCNpc* other = AsNpc(msg->targetVob);
    if (!other) return 1;
    if (anictrl) {
        // Repeated on each waiting call, so the character does not turn on the spot meanwhile; the
        // player is also made to stand up.
        anictrl->StopTurnAnis();
        if (IsSelfPlayer()) StandUp(0, 1);
    }
    zCEventManager* em = other->GetEM(1);
    // the waited-for message is only compared, never touched
    if (em && (em->IsRunning(static_cast<zCEventMessage*>(msg->refObject)) || em->GetCutsceneMode()))
        return 0;
    return 1;
}

int oCNpc::EV_ProcessInfos(oCMsgConversation* msg) {
    if (!msg->IsInUse()) {
        oCNpc* partner = AsNpc(msg->targetVob);
        zCEventManager* own = GetEM(1);
        zCEventManager* theirs = partner ? partner->GetEM(1) : nullptr;
        // When either side is in cutscene mode, the dialogue does not begin and the message ends.
        if ((own && own->GetCutsceneMode()) || (theirs && theirs->GetCutsceneMode())) return 1;
        oServices::Dialogue().InfoSetNpc(partner);
        msg->SetInUse(1);
        // The first call only sets the manager up; updates begin with the next one.
        return 0;
    }
    oServices::Dialogue().InfoUpdate();
    // Asked after the update, so a dialogue that ends in this frame ends the message in the same
    // call.
    return oServices::Dialogue().InfoManagerHasFinished() ? 1 : 0;
}

int oCNpc::EV_StopProcessInfos(oCMsgConversation*) {
    // Leaving the dialogue does not release the partner by itself here, so the conversation is
    // closed right after it.
    oServices::Dialogue().InfoExit();
    StopTalking(this);
    return 1;
}
