// The state messages' handlers (starting a state, waiting, being knocked out) and the model
// overlays that switch themselves off after a time; the character's condition test.

#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"

namespace {

// A walking, swimming or diving character stands; its turns stop.
void StopMoving(oCNpc* npc) {
    // EV_Wait calls this on each of its steps, EV_DoState once before the new state starts. A
    // character without a human AI is left as it is.
    oCAIHuman* ai = npc->humanAI;
    if (!ai) return;
    if (ai->IsWalking() || ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM ||
        ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_DIVE)
        ai->_Stand();
    ai->StopTurnAnis();
}

// The class check has to come before the cast: a controller that is not an oCAIHuman gives null,
// as does a missing one.
oCAIHuman* HumanAIOf(oCNpc* npc) {
    oCAniCtrl_Human* ctrl = npc->GetAnictrl();
    return ctrl && zCObject::CheckInheritance(&oCAIHuman::classDef, ctrl->_GetClassDef())
               ? static_cast<oCAIHuman*>(ctrl)
               : nullptr;
}

} // namespace

// ActivateRtnState refuses to start a routine state while this is 0, and its callers then keep
// startNewRoutine set, so the start is tried again later.
int oCNpc::IsConditionValid() {
    if (GetAttribute(NPC_ATR_HITPOINTS) <= 0) return 0;
    if (state.IsInState(-4) || state.IsInState(-5)) return 0;
    // The list's head cell carries no entry, so the walk begins at the next one. A cell without a
    // spell gets the id -1, which matches none of the numbers below.
    for (zCList<oCSpell>* c = activeSpells.GetNextInList(); c; c = c->GetNextInList()) {
        const int id = c->GetData() ? c->GetData()->GetSpellID() : -1;
        if (id == 33 || id == 37 || id == 39) return 0;
    }
    return 1;
}

int oCNpc::EV_DoState(oCMsgState* msg) {
    // The fields are copied first because Clear below drops the message from the queue.
    const int function = msg->function;
    const int endOld = msg->endOldState ? 1 : 0;
    const int inRoutine = msg->inRoutine ? 1 : 0;
    if (!msg->wp.IsEmpty()) scriptWp = msg->wp;
    // Both globals must be bound before StartAIState runs, since it reads them back and keeps the
    // two characters for the new state.
    parser.SetInstance(zSTRING("OTHER"), msg->other);
    parser.SetInstance(zSTRING("VICTIM"), msg->victim);
    // drops every queued message, this one too (the dispatcher holds it until it returns)
    if (zCEventManager* em = GetEM(1)) em->Clear();
    StopMoving(this);
    // These point to messages that Clear may just have dropped, so they must not outlive the
    // queue.
    lookAtMessage = nullptr;
    pointAtMessage = nullptr;
    if (function == 0) {
        // Function 0 asks for the daily routine. With either record still valid, ActivateRtnState
        // could refuse because a state outside the routine is running.
        state.curState.valid = 0;
        state.nextState.valid = 0;
        state.StartRtnState(0);
    } else {
        state.StartAIState(function, endOld, 0, 0.0f, inRoutine);
    }
    // The result is 1 whatever StartAIState returned, so a refused state is not reported here.
    return 1;
}

int oCNpc::EV_Wait(oCMsgState* msg) {
    StopMoving(this);
    // The message itself holds the remaining time. With 100 left and frames of 40 it goes to 60,
    // 20 and -20, and the third call returns 1.
    msg->time -= ztimer.GetFrameTimeF();
    return msg->time < 0 ? 1 : 0;
}

// Works as a small sequence over several calls, told apart by the running animation. The first
// call starts the fall and returns 0, later calls return 0 while the fall plays, and once
// S_KNOCKEDOUT is active the time runs down. When it is used up the character is sent back to
// standing and the result is 1. Without a model the result stays 0.
int oCNpc::EV_Unconscious(oCMsgState* msg) {
    zCModel* model = GetModel();
    if (!model) return 0;
    if (model->IsAniActive(model->GetAniFromAniName(zSTRING("S_KNOCKEDOUT")))) {
        msg->time -= ztimer.GetFrameTimeF();
        if (msg->time > 0) return 0;
        model->StartAni(zSTRING("T_KNOCKEDOUT_2_STAND"));
        return 1;
    }
    if (model->IsAniActive(model->GetAniFromAniName(zSTRING("T_KNOCKEDOUT")))) return 0;
    model->StartAni(zSTRING("T_KNOCKEDOUT"));
    // One hit point keeps the character above the 0 at which IsConditionValid rejects it.
    SetAttribute(NPC_ATR_HITPOINTS, 1);
    CheckModelOverlays();
    return 0;
}

// ---- timed overlays ----------------------------------------------------------------------------

int oCNpc::oCNpcTimedOverlay::Process() {
    timer -= ztimer.GetFrameTimeF();
    // A time of 0 or less has run out at the first step, so such an overlay lasts until the next
    // processing.
    return timer <= 0 ? 1 : 0;
}

// Returns 1 only when the overlay is on the model and an entry is queued that will take it off
// again. The list owns the entry until ProcessTimedOverlays deletes it.
int oCNpc::ApplyTimedOverlayMds(const zSTRING& overlay, float time) {
    oCAIHuman* ai = HumanAIOf(this);
    if (!GetVisual() || !ai) return 0;
    zCModel* model = GetModel();
    if (!model) return 0;
    // an overlay the model cannot load is not applied, and nothing waits to remove it
    if (!model->ApplyModelProtoOverlay(overlay)) return 0;
    // The controller sets up its animations again after the overlay changes the model;
    // ProcessTimedOverlays does the same after taking it off.
    ai->InitAnimations();
    auto* entry = new oCNpcTimedOverlay;
    entry->mdsOverlayName = overlay;
    entry->timer = time;
    timedOverlays.Insert(entry);
    return 1;
}

void oCNpc::ProcessTimedOverlays() {
    // prev trails one cell behind, starting at the head cell, which holds no entry. Cells without
    // an entry are passed over.
    zCList<oCNpcTimedOverlay>* prev = &timedOverlays;
    while (zCList<oCNpcTimedOverlay>* cell = prev->GetNextInList()) {
        oCNpcTimedOverlay* entry = cell->GetData();
        if (!entry || !entry->Process()) {
            prev = cell;
            continue;
        }
        if (zCModel* model = GetModel()) model->RemoveModelProtoOverlay(entry->mdsOverlayName);
        if (oCAniCtrl_Human* ctrl = GetAnictrl()) ctrl->InitAnimations();
        // The entry leaves the list before it is deleted, and its overlay name is used above while
        // it still exists.
        timedOverlays.Remove(entry);
        delete entry;
        // one per frame: those behind keep their time until the next
        return;
    }
}

// ---- the handler tables ------------------------------------------------------------------------

void oCNpc::InstallAIMessageHandlers() {
    // Each table is indexed by the message's subtype, and each lambda only forwards to the
    // character's own method. A new subtype handled by oCNpc needs its slot filled here.
    oTNpcMessageHandlers& h = oNpcMessageHandlers;
    h.state[oCMsgState::EV_STARTSTATE] = [](oCNpc* npc, oCMsgState* m) { return npc->EV_DoState(m); };
    h.state[oCMsgState::EV_WAIT] = [](oCNpc* npc, oCMsgState* m) { return npc->EV_Wait(m); };

    using C = oCMsgConversation;
    auto& c = h.conversation;
    c[C::EV_PLAYANISOUND] = [](oCNpc* npc, C* m) { return npc->EV_PlayAniSound(m); };
    c[C::EV_PLAYANI] = [](oCNpc* npc, C* m) { return npc->EV_PlayAni(m); };
    c[C::EV_PLAYSOUND] = [](oCNpc* npc, C* m) { return npc->EV_PlaySound(m); };
    c[C::EV_LOOKAT] = [](oCNpc* npc, C* m) { return npc->EV_LookAt(m); };
    c[C::EV_OUTPUT] = [](oCNpc* npc, C* m) { return npc->EV_Output(m); };
    c[C::EV_OUTPUTSVM] = [](oCNpc* npc, C* m) { return npc->EV_OutputSVM(m); };
    c[C::EV_CUTSCENE] = [](oCNpc* npc, C* m) { return npc->EV_Cutscene(m); };
    c[C::EV_WAITTILLEND] = [](oCNpc* npc, C* m) { return npc->EV_WaitTillEnd(m); };
    c[C::EV_STOPLOOKAT] = [](oCNpc* npc, C* m) { return npc->EV_StopLookAt(m); };
    c[C::EV_STOPPOINTAT] = [](oCNpc* npc, C* m) { return npc->EV_StopPointAt(m); };
    c[C::EV_POINTAT] = [](oCNpc* npc, C* m) { return npc->EV_PointAt(m); };
    c[C::EV_QUICKLOOK] = [](oCNpc* npc, C* m) { return npc->EV_QuickLook(m); };
    // Shares the handler of EV_PLAYANI; any difference between the two has to be read from the
    // message.
    c[C::EV_PLAYANI_NOOVERLAY] = [](oCNpc* npc, C* m) { return npc->EV_PlayAni(m); };
    c[C::EV_PROCESSINFOS] = [](oCNpc* npc, C* m) { return npc->EV_ProcessInfos(m); };
    c[C::EV_STOPPROCESSINFOS] = [](oCNpc* npc, C* m) { return npc->EV_StopProcessInfos(m); };
    c[C::EV_OUTPUTSVM_OVERLAY] = [](oCNpc* npc, C* m) { return npc->EV_OutputSVM_Overlay(m); };
    c[C::EV_SNDPLAY] = [](oCNpc* npc, C* m) { return npc->EV_SndPlay(m); };
    // Flat and 3D sounds share one handler, too.
    c[C::EV_SNDPLAY3D] = [](oCNpc* npc, C* m) { return npc->EV_SndPlay(m); };
    c[C::EV_PRINTSCREEN] = [](oCNpc* npc, C* m) { return npc->EV_PrintScreen(m); };
    c[C::EV_STARTFX] = [](oCNpc* npc, C* m) { return npc->EV_StartFX(m); };
    c[C::EV_STOPFX] = [](oCNpc* npc, C* m) { return npc->EV_StopFX(m); };
    // the question to the hero
    c[C::EV_ASK] = [](oCNpc* npc, C* m) { return npc->EV_Ask(m); };
    c[C::EV_WAITFORQUESTION] = [](oCNpc* npc, C* m) { return npc->EV_WaitForQuestion(m); };
}
