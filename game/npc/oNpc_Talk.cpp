// Talking and trade glue: who talks with whom, whether a character can be talked to, the yes/no
// question a character puts to the hero and the hero's answer, the reaction to a given item, and
// the trade containers through which two characters offer and exchange items.

#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Perception.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oDialogueService.h"

#include "engine/base/zTimer.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

// Conversations run through the message queue of a character's event manager: the code searches it
// to tell who speaks, who waits for an answer and which script function the hero's answer starts.
// Trade uses a container per character, and an exchange swaps the two container pointers, so that
// closing them puts the goods into the other side's inventory. The trade offer, the last answer
// and its key state are static and shared by all characters, so one question and one trade are
// tracked at a time. Closing a trade or committing an answer resets them for the next.
oCItem* oCNpc::s_tradeOffer = nullptr;
// -2 differs from the answers 1, 0 and -1, so the first answer given to a new question counts as a
// change and the selection is drawn.
int oCNpc::s_lastAnswer = -2;
// Key state handed to the previous SetCurrentAnswer call, kept to notice the moment the key is let
// go.
int oCNpc::s_lastAnswerKey = 0;

namespace {

constexpr unsigned short kKeyAction = 5;
constexpr int kDialogView = 4;

zCOLOR ColorYes() {
    return zCOLOR(255, 255, 0, 255);
}
zCOLOR ColorNo() {
    return zCOLOR(192, 192, 192, 255);
}

zCView* DialogView(int index) {
    return oServices::Dialogue().GetTextView(index);
}

oCMsgConversation* AsConversation(zCEventMessage* msg) {
    // The class test has to come before the static_cast, which checks nothing itself; null and
    // messages of another class both give null.
    return msg && zCObject::CheckInheritance(&oCMsgConversation::classDef, msg->_GetClassDef())
               ? static_cast<oCMsgConversation*>(msg)
               : nullptr;
}

oCMsgConversation* ActiveConversation(oCNpc* npc) {
    zCEventManager* em = npc->GetEM(1);
    // Looks at the active message alone: a question still queued behind another message is not
    // found.
    return em ? AsConversation(em->GetActiveMessage()) : nullptr;
}

// The selection of the two answer texts, the chosen one highlighted.
void ShowSelection(zCView* view, oCMsgConversation* msg, int answer) {
    if (!view) return;
    zCOLOR yes = ColorYes(), no = ColorNo();
    // The sign picks the text: 1 highlights the first, -1 the second, and 0 leaves both grey.
    zCOLOR first = answer > 0 ? yes : no, second = answer < 0 ? yes : no;
    view->DialogSelection(msg->text, msg->name, first, second, -2.0f);
}

bool KeyHeld() {
    return zinput && zinput->GetState(kKeyAction) != 0;
}

} // namespace

// ---- who talks with whom -----------------------------------------------------------------------------

void oCNpc::SetTalkingWith(oCNpc* other, int talking) {
    // Clearing needs the current partner or null. If this character talks with B, a late call to
    // clear C leaves B in place.
    if (talking)
        talkOther = other;
    else if (!other || other == talkOther)
        talkOther = nullptr;
}

void oCNpc::StartTalkingWith(oCNpc* other) {
    if (!other) return;
    // Both sides are linked, since StopTalkingWith reaches the other character through this
    // pointer.
    talkOther = other;
    other->talkOther = this;
}

void oCNpc::StopTalkingWith() {
    // The partner's pointer goes first, because it can no longer be reached once the own one is
    // null.
    if (talkOther) talkOther->talkOther = nullptr;
    talkOther = nullptr;
}

int oCNpc::IsWaitingForAnswer() {
    oCMsgConversation* msg = ActiveConversation(this);
    return msg && (msg->GetSubType() == oCMsgConversation::EV_ASK ||
                   msg->GetSubType() == oCMsgConversation::EV_WAITFORQUESTION)
               ? 1
               : 0;
}

zCEventMessage* oCNpc::GetTalkingWithMessage(zCVob* other) {
    zCEventManager* em = GetEM(1);
    if (!em) return nullptr;
    // The first pass only settles whether a spoken line aimed at this target is queued, and stops
    // at the first one found.
    bool talking = false;
    for (int i = 0; i < em->GetNumMessages() && !talking; ++i) {
        oCMsgConversation* conv = AsConversation(em->GetEventMessage(i));
        talking = conv &&
                  (conv->GetSubType() == oCMsgConversation::EV_OUTPUT ||
                   conv->GetSubType() == oCMsgConversation::EV_OUTPUTSVM) &&
                  conv->targetVob == other;
    }
    if (!talking) return nullptr;
    // whatever was queued last, not only the line: the speaker waits for all of it
    for (int i = em->GetNumMessages() - 1; i >= 0; --i) {
        zCEventMessage* msg = em->GetEventMessage(i);
        // Going from the end gives the last message that is not an overlay: with a line, a turn
        // and an overlay queued, the turn is returned.
        if (msg && !msg->IsOverlay()) return msg;
    }
    return nullptr;
}

int oCNpc::CanBeTalkedTo() {
    // An active question wins over the tests below, even in the talk state or in a cutscene.
    if (IsWaitingForAnswer()) return 1;
    zCEventManager* em = GetEM(1);
    const int talk = parser.GetIndex(zSTRING("ZS_TALK"));
    // In the talk state the character is free once its queue reports empty and cutscene mode is
    // off; a missing event manager counts as busy. The test on talk skips this when the scripts
    // have no such state.
    if (talk >= 0 && state.IsInState(talk)) return em && em->IsEmpty(1) && !em->GetCutsceneMode() ? 1 : 0;
    zCCutscene* cs = em ? em->GetCutscene() : nullptr;
    oCCutsceneService& cutscenes = oServices::Cutscenes();
    if (!cs || !cutscenes.IsContext(cs)) return 1;
    // cs was fetched before this call because StopRunningOU may set the event manager's cutscene
    // to null.
    StopRunningOU();
    const bool outputUnit = cutscenes.IsOutputUnit(cs);
    const bool global = cutscenes.IsGlobal(cs);
    // Output units and global cutscenes keep running; the character can be talked to in either
    // case.
    if (!outputUnit && !global) cutscenes.Stop(cs);
    return 1;
}

void oCNpc::StopRunningOU() {
    zCEventManager* em = GetEM(1);
    // The flag spares the queued sound, the dialogue views and the cutscene link; gestures and the
    // talking face below are stopped regardless.
    if (!g_bDontKillOUSound && em) {
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            oCMsgConversation* conv = AsConversation(em->GetEventMessage(i));
            // Sounds queued outside cutscene mode do not belong to the running line and are left
            // alone.
            if (!conv || conv->GetSubType() != oCMsgConversation::EV_PLAYANISOUND || !conv->GetCutsceneMode())
                continue;
            if (zsound) zsound->StopSound(conv->handle);
            conv->Delete();
            for (int view : {5, 1, 3})
                if (zCView* v = DialogView(view)) v->Close();
            em->SetCutscene(nullptr);
        }
    }
    if (zCModel* model = GetModel())
        for (int i = model->numActiveAnis - 1; i >= 0; --i) {
            // Counting down keeps the indices still to come valid if fading takes an animation out
            // of its channel.
            zCModelAniActive* active = model->aniChannels[i];
            zCModelAni* ani = active ? active->protoAni : nullptr;
            if (ani && ani->GetAniName().Contains("DIALOGGESTURE_")) model->FadeOutAni(active);
        }
    StopFaceAni(zSTRING(NPC_TALK_ANI));
}

// ---- the question and its answer -------------------------------------------------------------------

int oCNpc::EV_Ask(oCMsgConversation* msg) {
    oCNpc* hero = player;
    // The in-use mark records that the hero has faced this character within range at least once.
    // Until then the question keeps waiting, and SetCurrentAnswer accepts no answer to it.
    if (hero && hero->GetFocusNpc() == this && IsInPerceptionRange(19, hero, this)) {
        msg->SetInUse(1);
        return 0;
    }
    // Once the hero has turned away, a held key still keeps the question open; letting go closes
    // the view and ends the message.
    if (msg->IsInUse() && !KeyHeld()) {
        if (zCView* view = DialogView(kDialogView)) view->Close();
        return 1;
    }
    return 0;
}

int oCNpc::EV_WaitForQuestion(oCMsgConversation* msg) {
    // Counts down by the frame time: a timer of 100 with frames of 40 goes to 60, 20 and -20, so
    // the third call says goodbye and returns 1.
    msg->timer -= ztimer.GetFrameTimeF();
    if (msg->timer > 0) return 0;
    // SELF has to name this character before the script function runs.
    parser.SetInstance(zSTRING("SELF"), this);
    parser.CallFunc(zSTRING("B_NPCBYE"));
    return 1;
}

int oCNpc::SetCurrentAnswer(int answer, int keyFlag, oCNpc* talker) {
    zCView* view = DialogView(kDialogView);
    // True just for the call in which the key goes from held to free, so it must be worked out
    // before s_lastAnswerKey is overwritten.
    const bool released = s_lastAnswerKey && !keyFlag;
    s_lastAnswerKey = keyFlag;
    oCMsgConversation* msg = ActiveConversation(this);
    if (!msg) return 0;

    // yes: the yes function (paramA), no: the no function (paramB), once
    auto commit = [&](int which, bool touchView) {
        oCAniCtrl_Human* ctrl = talker ? talker->GetAnictrl() : nullptr;
        // A walking talker is stopped for the script call and set walking again at the end, so the
        // state is remembered here.
        const bool moving = ctrl && ctrl->IsWalking();
        if (moving) ctrl->_Stand();
        // The extra reference keeps the message alive through the script call and Delete(), until
        // Release() below.
        msg->AddRef();
        parser.SetInstance(zSTRING("SELF"), this);
        parser.SetInstance(zSTRING("OTHER"), talker);
        state.CloseCutscenes();
        // Answer 1 picks paramA and -1 picks paramB. A value of 0 or less calls nothing, yet the
        // message is removed all the same.
        const int function = which > 0 ? msg->paramA : msg->paramB;
        if (function > 0) parser.CallFunc(function);
        state.SetStateTime(0);
        if (touchView && view) view->Close();
        msg->Delete();
        msg->Release();
        // Back to the start values, or the next question would compare its first answer with this
        // one.
        s_lastAnswer = -2;
        s_lastAnswerKey = 0;
        if (moving) ctrl->_Forward();
    };

    switch (msg->GetSubType()) {
    case oCMsgConversation::EV_ASK:
        // On the call that sees the release the key is already up; without this test the branch
        // below would close the view and return before the answer was taken.
        if (!released) {
            if (zinput && zinput->GetToggled(kKeyAction)) {
                if (view) view->Open();
                ShowSelection(view, msg, answer);
            } else if (!KeyHeld()) {
                if (view) view->Close();
                return 0;
            }
        }
        // Redraws when the choice changes, not on every call.
        if (answer != s_lastAnswer) {
            ShowSelection(view, msg, answer);
            s_lastAnswer = answer;
        }
        // 0 leaves the question open; 1 or -1 is taken once EV_Ask has marked the message as in
        // use.
        if (msg->IsInUse() && (answer == 1 || answer == -1)) commit(answer, true);
        return 1;
    case oCMsgConversation::EV_WAITFORQUESTION:
        // There is no "no" here: a positive answer runs paramA and leaves the view alone, anything
        // else keeps waiting.
        if (answer <= 0) return 0;
        commit(1, false);
        return 1;
    default:
        return 0;
    }
}

int oCNpc::AssessGivenItem(oCItem* item, oCNpc* giver) {
    // A character without a function for this perception ignores the gift, and the containers stay
    // untouched.
    if (GetPerceptionFunc(20) < 0) return 0;
    if (!item) return 0;
    // Held until the end, because the exchange and the scripts may move the item or give up other
    // references to it.
    item->AddRef();
    int result = 1;
    if (item->HasFlag(ITM_FLAG_MI) && oServices::Life().MissionSucceeds(this, giver)) {
        // The goods change hands before the success is reported, so the item is out of the trade
        // container by then.
        ExchangeTradeModules(giver);
        parser.SetInstance(zSTRING("ITEM"), item);
        oServices::Life().MissionSuccess(this, giver);
    } else {
        AssessGivenItem_S(giver, item);
    }
    item->Release();
    return result;
}

// ---- trade containers ---------------------------------------------------------------------------------

oCItem* oCNpc::GetTradeItem() {
    // The first node stands for the whole offer. No container, no list and an empty list all give
    // null.
    oTItemList* list = tradeContainer ? tradeContainer->GetContents() : nullptr;
    return list && list->GetFirstNode() ? list->GetFirstNode()->data : nullptr;
}

void oCNpc::OpenTradeContainer(oCItem* item, oCNpc* other, int amount) {
    if (!item) return;
    if (!tradeContainer) tradeContainer = new oCItemContainer;
    // Name and opening are skipped for an open container, so changing the offer does not reopen
    // it.
    if (!tradeContainer->IsOpen()) {
        if (other) tradeContainer->SetName(other->GetName(0));
        if (IsSelfPlayer())
            tradeContainer->OpenPassive(4096, 0, 4);
        else
            tradeContainer->OpenPassive(0, 0, 5);
    }
    tradeNpc = other;
    oCItem* piece = RemoveFromInv(item->GetInstance(), amount);
    // With nothing to take from the inventory, the container stays open with what it held before.
    if (!piece) return;
    if (oCItem* held = GetTradeItem()) {
        // A matching stack is merged: 3 held and a piece of 1 become 4 and 0, and the emptied
        // piece leaves the world.
        if (held->GetInstance() == piece->GetInstance() && held->MultiSlot()) {
            // one more of the stack already offered
            held->amount += 1;
            piece->amount -= 1;
            if (piece->amount <= 0) {
                oCItemContainer::TakeFromGameWorld(piece);
                return;
            }
        } else {
            // Another item makes room by going back to the inventory; the reference bridges the
            // gap between Remove and PutInInv.
            held->AddRef();
            tradeContainer->Remove(held);
            PutInInv(held);
            held->Release();
        }
    }
    tradeContainer->Insert(piece);
}

namespace {

// The container's item back into its owner's inventory, and the container closed.
void EmptyTradeContainer(oCNpc* npc, bool close = true) {
    oCItemContainer* c = npc->tradeContainer;
    if (!c) return;
    // Fetches the first item anew after each removal until none is left, so a container with
    // several items is emptied too.
    while (oCItem* item = npc->GetTradeItem()) {
        item->AddRef();
        c->Remove(item);
        npc->PutInInv(item);
        item->Release();
    }
    if (close) c->Close();
}

bool InCharacterList(oCNpc* npc) {
    return oServices::Session().InCharacterList(npc, npc->GetHomeWorld() != nullptr);
}

} // namespace

void oCNpc::CloseTradeContainer() {
    EmptyTradeContainer(this);
    if (tradeNpc && InCharacterList(tradeNpc)) {
        oCNpc* partner = tradeNpc;
        // The partner's link back is cut and its container emptied directly, so the two closings
        // do not call each other.
        partner->tradeNpc = nullptr;
        EmptyTradeContainer(partner);
    }
    tradeNpc = nullptr;
    s_tradeOffer = nullptr;
}

void oCNpc::OpenTradeOffer(oCNpc* other) {
    oCItem* theirs = other ? other->GetTradeItem() : nullptr;
    if (!theirs) return;
    // The earlier offer returns to the inventory first, where the search below can find it again;
    // the container stays open for the new one.
    EmptyTradeContainer(this, false);
    oCItemReactModule* module = oServices::Life().GetTradeModule(other, this, theirs);
    if (!module) return;
    int instance = -1, amount = 0;
    module->GetOfferedInstance(instance, amount);
    if (!s_tradeOffer) {
        s_tradeOffer = inventory.IsIn(instance, amount);
        if (!s_tradeOffer) {
            // What the inventory lacks is created. The pointer returned by PutInInv is kept as the
            // offer, and the creation reference is then given up.
            if (oCItem* made = oServices::Session().CreateItem(instance)) {
                made->amount = amount;
                s_tradeOffer = PutInInv(made);
                made->Release();
            }
        }
    }
    // For a requested amount of 5, a player as partner is offered one piece, another character all
    // 5.
    if (s_tradeOffer) OpenTradeContainer(s_tradeOffer, other, other->IsAPlayer() ? 1 : amount);
}

int oCNpc::CheckItemReactModule(oCNpc* other, oCItem* item) {
    oCItemReactModule* module = item ? oServices::Life().GetTradeModule(this, other, item) : nullptr;
    // If the module refuses the amount, nothing is swapped and the closing below returns both
    // goods to their owners. After an exchange the containers are already empty and closing again
    // moves nothing.
    if (module && module->StartReaction(item->amount)) ExchangeTradeModules(other);
    if (other) other->CloseTradeContainer();
    CloseTradeContainer();
    // Tells whether a module was found, not whether it accepted.
    return module ? 1 : 0;
}

void oCNpc::ExchangeTradeModules(oCNpc* other) {
    if (!other) return;
    // Pointers are swapped, not items: if this side offers ore and the other a sword, the closing
    // below puts the sword in this inventory and the ore in the other. A one-sided gift works too,
    // as a null container may be swapped.
    std::swap(tradeContainer, other->tradeContainer);
    for (oCNpc* npc : {this, other})
        if (npc->GetBodyState() == BS_STAND)
            if (zCModel* model = npc->GetModel())
                model->StartAni(model->GetAniFromAniName(zSTRING("T_TRADEITEM")));
    other->CloseTradeContainer();
    CloseTradeContainer();
}
