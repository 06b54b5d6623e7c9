// The AI built-ins that queue spoken lines, animations, waits, walks, free-point moves and weapon
// moves on a character, and the free-point queries that answer at once.

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <cmath>

using namespace oExtArg;

namespace {

// The last message of the character's queue that is not an overlay; null when none.
zCEventMessage* LastNonOverlay(oCNpc* npc) {
    // A null character gives null here, and so does one without an event manager, so callers need
    // not check first.
    zCEventManager* em = npc ? npc->GetEM(1) : nullptr;
    if (!em) return nullptr;
    // Runs from the newest message back, so overlays at the tail are passed over: with a walk at
    // index 0 and an overlay at index 1, the walk is returned.
    for (int i = em->GetNumMessages() - 1; i >= 0; --i) {
        zCEventMessage* msg = em->GetEventMessage(i);
        if (msg && !msg->IsOverlay()) return msg;
    }
    return nullptr;
}

// Builds a wait aimed at target and tied to the watched message. The watched message may be null,
// as when AI_WaitTillEnd finds none. Nothing here keeps the wait, so the caller has to queue it.
oCMsgConversation* NewWait(zCVob* target, zCEventMessage* watched) {
    auto* wait = new oCMsgConversation(oCMsgConversation::EV_WAITTILLEND, target);
    wait->SetWatchedMessage(watched);
    return wait;
}

// The characters and messages of one spoken line.
struct TLine {
    // A character stays null when its argument was not one. The line stays null exactly when there
    // is no speaker, so callers can test the line alone.
    oCNpc* speaker = nullptr;
    oCNpc* listener = nullptr;
    zCEventMessage* waitFor = nullptr; // the listener's message the speaker waits for
    oCMsgConversation* line = nullptr;
};

// Steps 1 to 5 of a spoken line; nothing without a speaker.
TLine QueueLine(const char* name, oCMsgConversation::TConversationSubType sub) {
    zCParser* par = Par();
    // Arguments come off last first: a script call with speaker, listener and unit yields the
    // unit, then the listener, then the speaker. All three are taken before the early return, so
    // none is left on the parser.
    const zSTRING unit = Pop(par);
    TLine t;
    t.listener = PopNpcParam(name, 1);
    t.speaker = PopNpcParam(name, 1);
    oCNpc* speaker = t.speaker;
    oCNpc* listener = t.listener;
    // Only a missing speaker ends the work. Without a listener the line is still queued, with a
    // null target and no wait before it.
    if (!speaker) return t;
    zCEventMessage*& waitFor = t.waitFor;
    if (listener) waitFor = listener->GetTalkingWithMessage(speaker);
    // The wait has to go in before the line, so that the speaker's queue reads wait, then line.
    // The other way round the speaker would reach the line without having waited for the listener.
    if (waitFor) QueueOnNpc(speaker, NewWait(listener, waitFor));
    t.line = new oCMsgConversation(sub, unit);
    t.line->targetVob = listener;
    QueueOnNpc(speaker, t.line);
    return t;
}

// For built-ins whose one argument is the character. The maker runs only when there is a
// character, so it may use the pointer unchecked and no message is made for a bad argument.
void QueueSimple(const char* name, oCNpcMessage* (*make)(oCNpc*)) {
    oCNpc* npc = PopNpcParam(name, 1);
    if (npc) QueueOnNpc(npc, make(npc));
}

// The free-point queries: the name as the built-in holds it, the character, the point found.
zCVobSpot* FindSpotOf(const char* name, bool upper, int nearest, float range, oCNpc*& npc, int& found) {
    // The name is the last argument and must come off before the character. The caller gets npc
    // back as well, because Npc_IsOnFP compares it with the occupant of the spot.
    zSTRING fp = Pop(Par());
    if (upper) fp.Upper();
    // The caller is not reported with this warning, because the one below adds the free point's
    // name and reports the script function then, once for both.
    npc = PopNpcParam(name, 0);
    found = 0;
    if (!npc) {
        ReportParamError("... fpName: " + fp, 1);
        return nullptr;
    }
    zCVobSpot* spot = npc->FindSpot(fp, nearest, range);
    found = spot ? 1 : 0;
    return spot;
}

// No free point is searched for here: the name and the mode travel in the message. A script that
// wants to know beforehand whether a point exists has to ask with one of the Wld_ queries.
int QueueGotoFP(const char* name, int nearest) {
    zSTRING fp = Pop(Par());
    fp.Upper();
    oCNpc* npc = PopNpcParam(name, 0);
    if (!npc) {
        ReportParamError("... fpName: " + fp, 1);
        return 0;
    }
    auto* msg = new oCMsgMovement(oCMsgMovement::EV_GOTOFP, fp);
    msg->targetMode = nearest;
    QueueOnNpc(npc, msg);
    return 0;
}

} // namespace

namespace oExt {

// ---- spoken lines ------------------------------------------------------------------------------

int AI_Output() {
    const TLine t = QueueLine("AI_Output", oCMsgConversation::EV_OUTPUT);
    // A found waitFor implies a listener, so the listener needs no check of its own below. If the
    // listener had message A, the speaker now holds a wait for A and then line L, and the listener
    // gets a wait for L behind A.
    if (!t.line || !t.waitFor) return 0;
    // the listener waits for this line: its source is the speaker
    if (zCEventManager* em = t.listener->GetEM()) em->OnMessage(NewWait(t.speaker, t.line), t.speaker);
    return 0;
}

// Queues on the speaker alone: unlike in AI_Output, the listener gets no wait for the new line.
int AI_OutputSVM() {
    QueueLine("AI_OutputSVM", oCMsgConversation::EV_OUTPUTSVM);
    return 0;
}

int AI_OutputSVM_Overlay() {
    QueueLine("AI_OutputSVM_Overlay", oCMsgConversation::EV_OUTPUTSVM_OVERLAY);
    return 0;
}

// ---- animations and waits ----------------------------------------------------------------------

int AI_PlayAni() {
    const zSTRING ani = Pop(Par());
    oCNpc* npc = PopNpcParam("AI_PlayAni", 1);
    if (!npc) return 0;
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY, ani);
    // This is the field in which AI_PlayAniBS sends its body state; a plain animation sends 0.
    msg->number = 0;
    QueueOnNpc(npc, msg);
    return 0;
}

int AI_PlayAniBS() {
    zCParser* par = Par();
    const int bodyState = PopInt(par);
    const zSTRING ani = Pop(par);
    oCNpc* npc = PopNpcParam("AI_PlayAniBS", 1);
    if (!npc) return 0;
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY, ani);
    msg->number = bodyState;
    QueueOnNpc(npc, msg);
    return 0;
}

int AI_Wait() {
    // Scripts give seconds and the message takes milliseconds, so 2.5 becomes 2500.
    const float seconds = PopFloat(Par());
    oCNpc* npc = PopNpcParam("AI_Wait", 1);
    // a wait of no number or without end would hold the character's queue for good
    if (npc && !std::isfinite(seconds)) {
        ReportParamError("AI_Wait(): illegal param: wait time " + zSTRING(seconds), 1);
        return 0;
    }
    if (npc) QueueOnNpc(npc, new oCMsgState(oCMsgState::EV_WAIT, seconds * 1000.0f));
    return 0;
}

int AI_Waitms() {
    // The value is already in milliseconds and goes in unscaled. An int is always finite, so the
    // check that AI_Wait makes is not needed.
    const int ms = PopInt(Par());
    oCNpc* npc = PopNpcParam("AI_WaitMS", 1);
    if (npc) QueueOnNpc(npc, new oCMsgState(oCMsgState::EV_WAIT, static_cast<float>(ms)));
    return 0;
}

int AI_WaitTillEnd() {
    oCNpc* other = PopNpcParam("AI_WaitTillEnd", 1);
    oCNpc* self = PopNpcParam("AI_WaitTillEnd", 1);
    if (!self || !other) return 0;
    // The message to watch is chosen now, so what is queued on the other character later is not
    // waited for. If its queue is empty or holds only overlays, the wait goes in with no watched
    // message.
    QueueOnNpc(self, NewWait(other, LastNonOverlay(other)));
    return 0;
}

// ---- walking -----------------------------------------------------------------------------------

int AI_GotoWP() {
    const zSTRING wp = Pop(Par());
    oCNpc* npc = PopNpcParam("AI_GotoWP", 1);
    if (!npc) return 0;
    // Checked after the character is known, because the warning names it. No route is queued for
    // an empty name.
    if (wp.IsEmpty()) {
        zERR_WARNING("U:NPC:AI_GotoWP Waypoint is empty ! Ignored.message : " + npc->GetInstanceName());
        return 0;
    }
    QueueOnNpc(npc, new oCMsgMovement(oCMsgMovement::EV_GOROUTE, wp));
    return 0;
}

int AI_GotoNpc() {
    oCNpc* other = PopNpcParam("AI_GotoNpc", 1);
    oCNpc* self = PopNpcParam("AI_GotoNpc", 1);
    if (self && other) QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_GOTOVOB, other));
    return 0;
}

int AI_GotoItem() {
    oCItem* item = PopItemParam("AI_GotoItem", 1);
    oCNpc* self = PopNpcParam("AI_GotoItem", 1);
    if (self && item) QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_GOTOVOB, item));
    return 0;
}

int AI_GotoSound() {
    QueueSimple("AI_GotoSound",
                [](oCNpc* npc) -> oCNpcMessage* { return new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, npc->soundPosition); });
    return 0;
}

int AI_SetWalkMode() {
    const int mode = PopInt(Par());
    oCNpc* npc = PopNpcParam("AI_SetWalkMode", 1);
    if (npc) QueueOnNpc(npc, new oCMsgMovement(oCMsgMovement::EV_SETWALKMODE, mode));
    return 0;
}

// ---- free points -------------------------------------------------------------------------------

int Wld_IsFPAvailable() {
    oCNpc* npc = nullptr;
    int found = 0;
    // Differs from Wld_IsNextFPAvailable only in the nearest argument, 1 here and 0 there.
    // AI_GotoFP and AI_GotoNextFP send the same two values, so each query matches its move.
    FindSpotOf("Wld_IsFPAvailable", true, 1, 700.0f, npc, found);
    Par()->SetReturn(found);
    return 0;
}

int Wld_IsNextFPAvailable() {
    oCNpc* npc = nullptr;
    int found = 0;
    FindSpotOf("Wld_IsNextFPAvailable", true, 0, 700.0f, npc, found);
    Par()->SetReturn(found);
    return 0;
}

int Npc_IsOnFP() {
    oCNpc* npc = nullptr;
    int found = 0;
    zCVobSpot* spot = FindSpotOf("Npc_IsOnFP", false, 1, 100.0f, npc, found);
    // Finding a spot in the shorter range is not enough, the character must also occupy it.
    // Without a character the spot is null, so an empty spot can never match a null character.
    Par()->SetReturn(spot && spot->occupant == npc ? 1 : 0);
    return 0;
}

int AI_GotoFP() {
    return QueueGotoFP("AI_GotoFP", 1);
}

int AI_GotoNextFP() {
    return QueueGotoFP("AI_GotoNextFP", 0);
}

int AI_AlignToFP() {
    QueueSimple("AI_AlignToFP",
                [](oCNpc*) -> oCNpcMessage* { return new oCMsgMovement(oCMsgMovement::EV_ALIGNTOFP, zSTRING()); });
    return 0;
}

// ---- weapons -----------------------------------------------------------------------------------

int AI_DrawWeapon() {
    QueueSimple("AI_DrawWeapon",
                [](oCNpc*) -> oCNpcMessage* { return new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 0, 0); });
    return 0;
}

int AI_RemoveWeapon() {
    oCNpc* npc = PopNpcParam("AI_RemoveWeapon", 1);
    if (!npc) return 0;
    oCItem* weapon = npc->GetWeapon();
    // The weapon is looked at when the built-in runs. For one with this flag the aim is stopped
    // first, so the queue reads stop aim, then remove; with no weapon the removal is queued all
    // the same.
    if (weapon && weapon->HasFlag(4)) QueueOnNpc(npc, new oCMsgAttack(oCMsgAttack::EV_STOPAIM, 0, 1));
    QueueOnNpc(npc, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Wld_IsFPAvailable",     &oExt::Wld_IsFPAvailable,     I, {N, S, 0}},
    {"Wld_IsNextFPAvailable", &oExt::Wld_IsNextFPAvailable, I, {N, S, 0}},
    {"AI_Output",             &oExt::AI_Output,             V, {N, N, S, 0}},
    {"AI_OutputSVM",          &oExt::AI_OutputSVM,          V, {N, N, S, 0}},
    {"AI_OutputSVM_Overlay",  &oExt::AI_OutputSVM_Overlay,  V, {N, N, S, 0}},
    {"AI_Wait",               &oExt::AI_Wait,               V, {N, F, 0}},
    {"AI_Waitms",             &oExt::AI_Waitms,             V, {N, I, 0}},
    {"AI_WaitTillEnd",        &oExt::AI_WaitTillEnd,        V, {N, N, 0}},
    {"AI_SetWalkMode",        &oExt::AI_SetWalkMode,        V, {N, I, 0}},
    {"AI_PlayAni",            &oExt::AI_PlayAni,            V, {N, S, 0}},
    {"AI_PlayAniBS",          &oExt::AI_PlayAniBS,          V, {N, S, I, 0}},
    {"AI_GotoWP",             &oExt::AI_GotoWP,             V, {N, S, 0}},
    {"AI_GotoItem",           &oExt::AI_GotoItem,           V, {N, N, 0}},
    {"AI_GotoNpc",            &oExt::AI_GotoNpc,            V, {N, N, 0}},
    {"AI_AlignToFP",          &oExt::AI_AlignToFP,          V, {N, 0}},
    {"AI_GotoFP",             &oExt::AI_GotoFP,             V, {N, S, 0}},
    {"Npc_IsOnFP",            &oExt::Npc_IsOnFP,            I, {N, S, 0}},
    {"AI_GotoNextFP",         &oExt::AI_GotoNextFP,         V, {N, S, 0}},
    {"AI_GotoSound",          &oExt::AI_GotoSound,          V, {N, 0}},
    {"AI_DrawWeapon",         &oExt::AI_DrawWeapon,         V, {N, 0}},
    {"AI_RemoveWeapon",       &oExt::AI_RemoveWeapon,       V, {N, 0}},
};
// clang-format on
} // namespace

std::span<const oTBuiltinRow> oExtRows_AI() {
    return kRows;
}
