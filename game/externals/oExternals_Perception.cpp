// The perception, detection and AI-state built-ins: a character's perceptions and their ranges,
// the nearest detected item, player or character bound to ITEM or OTHER, script states and the
// way back to the routine through queued messages, the state's time, teleporting, stopping an
// animation, and whether the character is in a cutscene or speaking.

#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <cmath>

using namespace oExtArg;

namespace {

// Arguments come off the parser's stack last first, so flags is popped before the character, the
// reverse of the list in the kRows row. Both are taken before anything is tested, which keeps the
// stack in step when the character is not valid.
int Wld_DetectItem() {
    zCParser* par = Par();
    const int flags = PopInt(par);
    oCNpc* npc = PopNpcParam("Wld_DetectItem", 1);
    if (!npc) {
        // The row declares a result, so the way out on a bad character has to hand one back as
        // well.
        par->SetReturn(0);
        return 0;
    }
    oCItem* item = npc->DetectItem(flags, 0);
    // Bind is called even when nothing was detected and then gets null, unlike DetectNpc, which
    // leaves its instance alone on a miss.
    Bind("ITEM", item);
    par->SetReturn(item ? 1 : 0);
    return 0;
}

int Wld_DetectPlayer() {
    zCParser* par = Par();
    oCNpc* npc = PopNpcParam("Wld_DetectPlayer", 1);
    if (!npc) {
        par->SetReturn(0);
        return 0;
    }
    oCNpc* found = npc->DetectPlayer();
    Bind("OTHER", found);
    par->SetReturn(found ? 1 : 0);
    return 0;
}

// The three searches share their filters and their warning; the search itself differs.
enum class TSearch { Plain, Ex, ExAtt };

// Serves all three Wld_DetectNpc built-ins. The plain form takes character, instance, state and
// guild; Ex adds detectPlayer behind them, and ExAtt adds the attitude behind that. A miss and a
// bad character both return 0, but only the bad character is reported.
void DetectNpc(const char* name, TSearch search) {
    zCParser* par = Par();
    // The two optional arguments lie on top of the stack and may be popped only in the variants
    // that have them. One pop too many in the plain search would take the guild for detectPlayer
    // and shift every argument after it.
    const int attitude = search == TSearch::ExAtt ? PopInt(par) : 0;
    const int detectPlayer = search != TSearch::Plain ? PopInt(par) : 0;
    const int guild = PopInt(par);
    const int aiState = PopInt(par);
    const int instance = PopInt(par);
    // The 0 goes with a warning of its own further down, which adds the remaining arguments to the
    // message. The built-ins that pass 1 write no such continuation.
    oCNpc* npc = PopNpcParam(name, 0);
    if (!npc) {
        // State and instance arrive as symbol indices, so their names are looked up to make the
        // warning readable in terms of the script.
        ReportParamError("... aiState: " + SymbolNameOr(parser.GetSymbol(aiState), "[UNKNOWN]") + ", npc-name: " +
                             SymbolNameOr(parser.GetSymbol(instance), "[UNKNOWN]"),
                         1);
        par->SetReturn(0);
        return;
    }
    // The script says whether to detect the player, the search asks whether to ignore him, so the
    // sense is turned round: 0 becomes 1, and 1 or any other value becomes 0. The plain search
    // uses neither.
    const int ignorePlayer = detectPlayer == 0 ? 1 : 0;
    oCNpc* found = nullptr;
    switch (search) {
    case TSearch::Plain:
        found = npc->FindNpc(instance, guild, aiState, 1);
        break;
    case TSearch::Ex:
        found = npc->FindNpcEx(instance, guild, aiState, 1, ignorePlayer, 1);
        break;
    case TSearch::ExAtt:
        found = npc->FindNpcExAtt(instance, guild, aiState, 1, ignorePlayer, 1, attitude);
        break;
    }
    // On a miss OTHER keeps whatever the script had bound before, so a script must test the result
    // before it uses OTHER.
    if (found) Bind("OTHER", found);
    par->SetReturn(found ? 1 : 0);
}

int Wld_DetectNpc() {
    DetectNpc("Wld_DetectNpc", TSearch::Plain);
    return 0;
}

int Wld_DetectNpcEx() {
    DetectNpc("Wld_DetectNpcEx", TSearch::Ex);
    return 0;
}

int Wld_DetectNpcExAtt() {
    DetectNpc("Wld_DetectNpcExAtt", TSearch::ExAtt);
    return 0;
}

// Nothing starts here: the state change is queued on the character as a message. The message is
// created only once the character is known to be valid.
int AI_StartState() {
    zCParser* par = Par();
    const zSTRING waypoint = Pop(par);
    const int endOldState = PopInt(par);
    const int state = PopInt(par);
    oCNpc* npc = PopNpcParam("AI_StartState", 0);
    if (!npc) {
        ReportParamError("... aiState: " + SymbolNameOr(parser.GetSymbol(state), "[UNKNOWN]") +
                             ", wp-name: " + waypoint,
                         1);
        return 0;
    }
    auto* msg = new oCMsgState(oCMsgState::EV_STARTSTATE, state, endOldState, waypoint);
    // the handler binds these again when the state starts, whatever was bound meanwhile
    msg->other = NpcBoundTo("OTHER");
    msg->victim = NpcBoundTo("VICTIM");
    // Records whether the character is in its routine now, at the time of queueing, which may no
    // longer hold when the message is handled.
    msg->inRoutine = npc->state.IsInRoutine() ? 1 : 0;
    QueueOnNpc(npc, msg);
    return 0;
}

// Queues the clean-up first and the state change last: stand up, stop looking, stop pointing, put
// the weapon away, then start the routine. A new clean-up step belongs before the last message, or
// it would come after the routine's state in the queue.
int AI_ContinueRoutine() {
    oCNpc* npc = PopNpcParam("AI_ContinueRoutine", 1);
    if (!npc) return 0;
    QueueOnNpc(npc, new oCMsgMovement(oCMsgMovement::EV_STANDUP, 0));
    QueueOnNpc(npc, new oCMsgConversation(oCMsgConversation::EV_STOPLOOKAT));
    QueueOnNpc(npc, new oCMsgConversation(oCMsgConversation::EV_STOPPOINTAT));
    QueueOnNpc(npc, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));
    // state function 0: the daily routine's state
    QueueOnNpc(npc, new oCMsgState(oCMsgState::EV_STARTSTATE, 0));
    return 0;
}

// A character that is not valid gives 0, which a script cannot tell from a state time of 0.
int Npc_GetStateTime() {
    oCNpc* npc = PopNpcParam("Npc_GetStateTime", 1);
    Par()->SetReturn(npc ? npc->GetAIStateTime() : 0);
    return 0;
}

// Takes effect at once, without a message, so it acts on the state that is current during the call
// and not on one still waiting in the queue.
int Npc_SetStateTime() {
    const int seconds = PopInt(Par());
    if (oCNpc* npc = PopNpcParam("Npc_SetStateTime", 1)) npc->state.SetStateTime(seconds);
    return 0;
}

// The move waits its turn among the character's other messages. The waypoint name is passed on as
// it is, without a look at the waynet here.
int AI_Teleport() {
    const zSTRING waypoint = Pop(Par());
    if (oCNpc* npc = PopNpcParam("AI_Teleport", 1))
        QueueOnNpc(npc, new oCMsgMovement(oCMsgMovement::EV_BEAMTO, waypoint));
    return 0;
}

int Npc_IsInCutscene() {
    oCNpc* npc = PopNpcParam("Npc_IsInCutscene", 1);
    // The conditional binds more loosely than the and, so this reads as (npc && in cutscene) ? 1 :
    // 0, and a null character is never dereferenced.
    Par()->SetReturn(npc && npc->state.IsInCutscene() ? 1 : 0);
    return 0;
}

// A character in a cutscene counts as speaking even while no voice of its own is active.
int Npc_IsVoiceActive() {
    oCNpc* npc = PopNpcParam("Npc_IsVoiceActive", 1);
    Par()->SetReturn(npc && (npc->state.IsInCutscene() || npc->IsVoiceActive()) ? 1 : 0);
    return 0;
}

// Works in two steps: it stops the animation on the model, then deletes the queued messages that
// would play it. A character without a model skips the first step but still has its queue cleared.
int Npc_StopAni() {
    const zSTRING ani = Pop(Par());
    oCNpc* npc = PopNpcParam("Npc_StopAni", 1);
    if (!npc) return 0;
    if (zCModel* model = npc->GetModel()) {
        // A negative id means that the model does not know the name, so there is nothing to stop.
        const int id = model->GetAniIDFromAniName(ani);
        if (id >= 0) model->StopAni(id);
    }
    // the plays still queued would start it again
    zCEventManager* em = npc->GetEM(1);
    // The null test of the event manager sits in the loop condition, so without a manager the loop
    // does not run at all.
    for (int i = 0; em && i < em->GetNumMessages(); ++i) {
        auto* conv = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(i));
        // Only plays of this one subtype and this very name go. Messages of other classes give
        // null in the cast and stay queued, as do conversation messages of other kinds.
        if (conv && conv->GetSubType() == oCMsgConversation::EV_PLAYANI_NOOVERLAY && conv->name == ani) conv->Delete();
    }
    return 0;
}

// The range belongs to the perception type and is shared by all characters, which is why no
// character is among the arguments. A type outside 0 to NPC_PERC_MAX - 1 is dropped without a
// warning.
int Perc_SetRange() {
    zCParser* par = Par();
    const int range = PopInt(par);
    const int type = PopInt(par);
    // an unknown type has no slot in the table
    if (type >= 0 && type < NPC_PERC_MAX) oCNpc::SetPerceptionRange(type, static_cast<float>(range));
    return 0;
}

int Npc_SetPercTime() {
    const float seconds = PopFloat(Par());
    // Popped before the interval is tested, so that the stack is emptied on the failing path too.
    oCNpc* npc = PopNpcParam("Npc_SetPercTime", 1);
    // an interval of no number would never be reached: the character would perceive nothing
    if (npc && !std::isfinite(seconds)) {
        // The character keeps the interval it had before.
        ReportParamError("Npc_SetPercTime(): illegal param: interval " + zSTRING(seconds), 1);
        return 0;
    }
    // Scripts give seconds, the character counts milliseconds: 0.5 becomes 500.
    if (npc) npc->SetPerceptionTime(seconds * 1000.0f);
    return 0;
}

int Npc_PercEnable() {
    zCParser* par = Par();
    const int reaction = PopInt(par);
    const int type = PopInt(par);
    if (oCNpc* npc = PopNpcParam("Npc_PercEnable", 1)) npc->EnablePerception(type, reaction);
    return 0;
}

int Npc_PercDisable() {
    const int type = PopInt(Par());
    if (oCNpc* npc = PopNpcParam("Npc_PercDisable", 1)) npc->DisablePerception(type);
    return 0;
}

} // namespace

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Wld_DetectItem",     &Wld_DetectItem,     I, {N, I, 0}},
    {"Wld_DetectPlayer",   &Wld_DetectPlayer,   I, {N, 0}},
    {"Wld_DetectNpc",      &Wld_DetectNpc,      I, {N, I, C, I, 0}},
    {"Wld_DetectNpcEx",    &Wld_DetectNpcEx,    I, {N, I, C, I, I, 0}},
    {"Wld_DetectNpcExAtt", &Wld_DetectNpcExAtt, I, {N, I, C, I, I, I, 0}},
    {"AI_StartState",      &AI_StartState,      V, {N, C, I, S, 0}},
    {"AI_ContinueRoutine", &AI_ContinueRoutine, V, {N, 0}},
    {"Npc_GetStateTime",   &Npc_GetStateTime,   I, {N, 0}},
    {"Npc_SetStateTime",   &Npc_SetStateTime,   V, {N, I, 0}},
    {"AI_Teleport",        &AI_Teleport,        V, {N, S, 0}},
    {"Npc_IsInCutscene",   &Npc_IsInCutscene,   I, {N, 0}},
    {"Npc_IsVoiceActive",  &Npc_IsVoiceActive,  I, {N, 0}},
    {"Npc_StopAni",        &Npc_StopAni,        V, {N, S, 0}},
    {"Perc_SetRange",      &Perc_SetRange,      V, {I, I, 0}},
    {"Npc_SetPercTime",    &Npc_SetPercTime,    V, {N, F, 0}},
    {"Npc_PercEnable",     &Npc_PercEnable,     V, {N, I, C, 0}},
    {"Npc_PercDisable",    &Npc_PercDisable,    V, {N, I, 0}},
};
// clang-format on
} // namespace

// The table has static storage, so the span stays valid after the return, and its length comes
// from the array, so a new row needs no count. The argument types of a row stand in script order,
// end with 0, and must match the pops of the handler read backwards.
std::span<const oTBuiltinRow> oExtRows_Perception() {
    return kRows;
}
