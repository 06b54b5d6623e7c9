// The character target, waypoint and helper built-ins: enemies, the detected interactive object,
// the nearest waypoints, equipment as instances, inventory items bound to ITEM, true guild and
// acquaintance, and the small helpers (text comparison, cutscene counts, instance tests).

#include "engine/base/zError.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

using namespace oExtArg;

namespace {

// The results of the waypoint and detected-object queries, each overwritten by its next call.
zSTRING s_nearestWP;
// Separate from s_nearestWP so that asking for one waypoint does not overwrite the name given for
// the other.
zSTRING s_nextWP;
zSTRING s_detectedMob;

// The object the character uses, else the interactive object its tracer last ran into.
oCMobInter* DetectedMob(oCNpc* npc) {
    // Null is accepted so that callers can pass on the popped character without testing it first.
    if (!npc) return nullptr;
    if (oCMobInter* mob = npc->GetInteractMob()) return mob;
    // The cast gives null for an obstacle that is not an interactive object, and also when there
    // is no obstacle.
    return dynamic_cast<oCMobInter*>(npc->GetRbtObstacleVob());
}

// Character, home world and waynet may each be missing, and any gap gives null. A non-null net
// therefore proves that npc is valid where its position is read.
zCWaypoint* NearestWaypoint(oCNpc* npc, bool second) {
    zCWorld* world = npc ? npc->GetHomeWorld() : nullptr;
    zCWayNet* net = world ? world->GetWayNet() : nullptr;
    if (!net) return nullptr;
    const zVEC3 pos = npc->GetPositionWorld();
    return second ? net->GetSecNearestWaypoint(pos) : net->GetNearestWaypoint(pos);
}

int ReturnWaypointName(const char* name, zSTRING& result, bool second) {
    oCNpc* npc = PopNpcParam(name, 1);
    // Cleared before the lookup, so a failed one gives an empty string and not the name left by
    // the previous call.
    result.Clear();
    if (zCWaypoint* wp = NearestWaypoint(npc, second)) result = wp->GetName();
    Par()->SetReturn(result);
    return 0;
}

// The getter comes in as a member pointer, so one body serves the four equipment queries. An empty
// slot and an invalid character both push null and look the same to the script.
int ReturnItem(const char* name, oCItem* (oCNpc::*get)()) {
    oCNpc* npc = PopNpcParam(name, 1);
    Par()->SetReturn(npc ? static_cast<void*>((npc->*get)()) : nullptr);
    return 0;
}

} // namespace

namespace oExt {

// ---- enemies and targets -------------------------------------------------------------------------

int Npc_GetTarget() {
    oCNpc* npc = PopNpcParam("Npc_GetTarget", 1);
    int found = 0;
    if (npc) {
        // A valid character without an enemy sets OTHER to null, while an invalid one leaves OTHER
        // as it was. Npc_GetNextTarget differs: it rebinds OTHER in both cases.
        Bind("OTHER", npc->enemy);
        found = npc->enemy ? 1 : 0;
    }
    Par()->SetReturn(found);
    return 0;
}

int Npc_GetNextTarget() {
    oCNpc* npc = PopNpcParam("Npc_GetNextTarget", 1);
    oCNpc* next = npc ? npc->GetNextEnemy() : nullptr;
    Bind("OTHER", next);
    Par()->SetReturn(next ? 1 : 0);
    return 0;
}

int Npc_IsNextTargetAvailable() {
    oCNpc* npc = PopNpcParam("Npc_IsNextTargetAvailable", 1);
    // Makes the same search as Npc_GetNextTarget but leaves OTHER alone, so a script can look
    // ahead without losing its current binding.
    Par()->SetReturn(npc && npc->GetNextEnemy() ? 1 : 0);
    return 0;
}

int Npc_SetTarget() {
    oCNpc* target = PopNpcParam("Npc_SetTarget", 1);
    oCNpc* npc = PopNpcParam("Npc_SetTarget", 1);
    if (!npc) return 0;
    if (!target) zERR_WARNING("C: skript: Npc_SetTarget(): target is not valid. self is:" + npc->GetInstanceName());
    // An invalid target is warned about but still passed on, so the call then sets the enemy to
    // null. Only an invalid npc leaves everything unchanged.
    npc->SetEnemy(target);
    return 0;
}

int Npc_GetLookAtTarget() {
    oCNpc* npc = PopNpcParam("Npc_GetLookAtTarget", 1);
    oCAniCtrl_Human* ctrl = npc ? npc->GetAnictrl() : nullptr;
    // The look target need not be a character; the cast turns anything else into null, the same
    // answer as for a missing animation controller.
    Par()->SetReturn(static_cast<void*>(ctrl ? dynamic_cast<oCNpc*>(ctrl->GetLookTarget()) : nullptr));
    return 0;
}

int Npc_AreWeStronger() {
    oCNpc* second = PopNpcParam("Npc_AreWeStronger", 1);
    oCNpc* first = PopNpcParam("Npc_AreWeStronger", 1);
    Par()->SetReturn(first && second ? second->AreWeStronger(first) : 0);
    return 0;
}

// ---- guild and acquaintance ----------------------------------------------------------------------

int Npc_GetTrueGuild() {
    oCNpc* npc = PopNpcParam("Npc_GetTrueGuild", 1);
    Par()->SetReturn(npc ? npc->GetTrueGuild() : 0);
    return 0;
}

// Gives 1 when the guild was set, 0 for an invalid character.
int Npc_SetTrueGuild() {
    const int guild = PopInt(Par());
    oCNpc* npc = PopNpcParam("Npc_SetTrueGuild", 1);
    if (!npc) {
        zERR_WARNING("U:NPC: SetTrueGuild failed.");
        Par()->SetReturn(0);
        return 0;
    }
    npc->SetTrueGuild(guild);
    // A new guild for the player calls for the attitudes to be set up again. The session pointer
    // is tested because the guild can be changed without a running game.
    if (npc->IsAPlayer() && ogame) ogame->InitNpcAttitudes();
    Par()->SetReturn(1);
    return 0;
}

int Npc_KnowsPlayer() {
    oCNpc* hero = PopNpcParam("Npc_KnowsPlayer", 1);
    oCNpc* npc = PopNpcParam("Npc_KnowsPlayer", 1);
    // Acquaintance is keyed by the hero's player number, not by the object. Npc_SetKnowsPlayer
    // uses the same key, so what it stores is what this query asks for.
    Par()->SetReturn(npc && hero ? npc->KnowsPlayer(hero->GetPlayerNumber()) : 0);
    return 0;
}

int Npc_SetKnowsPlayer() {
    oCNpc* hero = PopNpcParam("Npc_SetKnowsPlayer", 1);
    oCNpc* npc = PopNpcParam("Npc_SetKnowsPlayer", 1);
    if (npc && hero) npc->SetKnowsPlayer(hero->GetPlayerNumber());
    return 0;
}

// ---- the detected interactive object -------------------------------------------------------------

int Npc_GetDetectedMob() {
    oCNpc* npc = PopNpcParam("Npc_GetDetectedMob", 1);
    s_detectedMob.Clear();
    // Only one word of the scheme name, split at underscores, goes to the script. Without an
    // object the string stays empty from the clearing above.
    if (oCMobInter* mob = DetectedMob(npc)) s_detectedMob = mob->GetScemeName().PickWord(1, "_", "_");
    Par()->SetReturn(s_detectedMob);
    return 0;
}

int Npc_IsDetectedMobOwnedByNpc() {
    oCNpc* owner = PopNpcParam("Npc_IsDetectedMobOwnedByNpc", 1);
    oCNpc* npc = PopNpcParam("Npc_IsDetectedMobOwnedByNpc", 1);
    // The object is looked up only for a valid owner, so a non-null mob below also proves that
    // owner may be used.
    oCMobInter* mob = owner ? DetectedMob(npc) : nullptr;
    Par()->SetReturn(mob && mob->IsOwnedByNpc(owner->GetInstance()) ? 1 : 0);
    return 0;
}

int Npc_IsDetectedMobOwnedByGuild() {
    const int guild = PopInt(Par());
    oCNpc* npc = PopNpcParam("Npc_IsDetectedMobOwnedByGuild", 1);
    oCMobInter* mob = DetectedMob(npc);
    Par()->SetReturn(mob && mob->IsOwnedByGuild(guild) ? 1 : 0);
    return 0;
}

int Wld_GetMobState() {
    zSTRING scheme = Pop(Par());
    oCNpc* npc = PopNpcParam("Wld_GetMobState", 1);
    oCMobInter* mob = nullptr;
    // An object already in use wins whatever its scheme is; the scheme name serves only for the
    // search made when the character uses nothing.
    if (npc) mob = npc->GetInteractMob() ? npc->GetInteractMob() : npc->FindMobInter(scheme);
    // Missing objects give -1, so that they stay distinct from an object in state 0.
    Par()->SetReturn(mob ? mob->GetState() : -1);
    return 0;
}

int Npc_ClearAIQueue() {
    if (oCNpc* npc = PopNpcParam("Npc_ClearAIQueue", 1)) npc->ClearEM();
    return 0;
}

// ---- waypoints -----------------------------------------------------------------------------------

int AI_AlignToWP() {
    oCNpc* npc = PopNpcParam("AI_AlignToWP", 1);
    zCWaypoint* wp = NearestWaypoint(npc, false);
    if (!wp) return 0;
    // The point lies ahead of the character itself, not of the waypoint, so the turn ends parallel
    // to the waypoint's direction. At (100, 0, 50) with direction (0, 0, 1) the target is (100, 0,
    // 250).
    const zVEC3 target = npc->GetPositionWorld() + wp->direction * 200.0f;
    QueueOnNpc(npc, new oCMsgMovement(oCMsgMovement::EV_TURNTOPOS, target));
    return 0;
}

int Npc_GetNearestWP() {
    return ReturnWaypointName("Npc_GetNearestWP", s_nearestWP, false);
}

int Npc_GetNextWP() {
    // Next means second nearest by position here; no route is consulted.
    return ReturnWaypointName("Npc_GetNextWP", s_nextWP, true);
}

// ---- equipment as instances ----------------------------------------------------------------------

int Npc_GetReadiedWeapon() {
    return ReturnItem("Npc_GetReadiedWeapon", &oCNpc::GetWeapon);
}

int Npc_GetEquippedMeleeWeapon() {
    return ReturnItem("Npc_GetEquippedMeleeWeapon", &oCNpc::GetEquippedMeleeWeapon);
}

int Npc_GetEquippedRangedWeapon() {
    return ReturnItem("Npc_GetEquippedRangedWeapon", &oCNpc::GetEquippedRangedWeapon);
}

int Npc_GetEquippedArmor() {
    return ReturnItem("Npc_GetEquippedArmor", &oCNpc::GetEquippedArmor);
}

// ---- inventory items bound to ITEM ---------------------------------------------------------------

int Npc_GetInvItem() {
    const int instance = PopInt(Par());
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    // Pops any object and lets the cast reject those that are not characters; index and sym only
    // receive what the call fills in and are not read afterwards.
    auto* npc = dynamic_cast<oCNpc*>(oPopVobParam(index, sym));
    oCItem* item = npc ? npc->IsInInv(instance, 1) : nullptr;
    // Bound even when nothing was found, so ITEM cannot keep pointing at the result of an earlier
    // search.
    Bind("ITEM", item);
    Par()->SetReturn(item ? 1 : 0);
    return 0;
}

int Npc_GetInvItemBySlot() {
    zCParser* par = Par();
    const int position = PopInt(par);
    const int category = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_GetInvItemBySlot", 1);
    oCItem* item = npc ? npc->GetItem(category, position) : nullptr;
    Bind("ITEM", item);
    // Gives the size of the stack at that position, not a yes or no: 25 pieces give 25, an empty
    // position 0.
    par->SetReturn(item ? item->amount : 0);
    return 0;
}

// ---- helpers -------------------------------------------------------------------------------------

int Hlp_StrCmp() {
    zCParser* par = Par();
    zSTRING second = Pop(par);
    zSTRING first = Pop(par);
    // Both local strings are raised to upper case, which makes the comparison ignore case: "Sword"
    // and "SWORD" give 1.
    first.Upper();
    second.Upper();
    par->SetReturn(first == second ? 1 : 0);
    return 0;
}

int Hlp_CutscenePlayed() {
    zSTRING name = Pop(Par());
    auto* cs = ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
    // A count of plays, not a flag; without a session or a manager of the expected type it is 0.
    Par()->SetReturn(cs ? cs->PoolNumPlayed(name) : 0);
    return 0;
}

// Turns a symbol index, declared as a plain integer, into a character. The object bound to the
// symbol is tried first, then a search of the world.
int Hlp_GetNpc() {
    zCParser* par = Par();
    const int index = PopInt(par);
    zCPar_Symbol* sym = par->GetSymbol(index);
    oCNpc* npc = nullptr;
    if (sym) {
        if (sym->GetType() == zPAR_TYPE_INSTANCE) npc = dynamic_cast<oCNpc*>(VobOf(sym));
        zCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
        // Reached when the symbol is unbound, bound to something else or not an instance. The
        // world is then searched by the symbol's name, and a match that is not a character still
        // gives null.
        if (!npc && world) npc = dynamic_cast<oCNpc*>(world->SearchVobByName(sym->name));
    }
    par->SetReturn(static_cast<void*>(npc));
    return 0;
}

int Hlp_IsValidNpc() {
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    zCVob* vob = oPopVobParam(index, sym);
    // Null is an expected input here and answers 0; it is tested first so that the type check sees
    // only real objects.
    Par()->SetReturn(vob && oCVob::IsNpc(vob) ? 1 : 0);
    return 0;
}

int Hlp_IsValidItem() {
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    zCVob* vob = oPopVobParam(index, sym);
    Par()->SetReturn(vob && oCVob::IsItem(vob) ? 1 : 0);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Npc_GetTarget",                 &oExt::Npc_GetTarget,                 I, {N, 0}},
    {"Npc_GetNextTarget",             &oExt::Npc_GetNextTarget,             I, {N, 0}},
    {"Npc_IsNextTargetAvailable",     &oExt::Npc_IsNextTargetAvailable,     I, {N, 0}},
    {"Npc_SetTarget",                 &oExt::Npc_SetTarget,                 V, {N, N, 0}},
    {"Npc_GetLookAtTarget",           &oExt::Npc_GetLookAtTarget,           N, {N, 0}},
    {"Npc_AreWeStronger",             &oExt::Npc_AreWeStronger,             I, {N, N, 0}},
    {"Npc_GetTrueGuild",              &oExt::Npc_GetTrueGuild,              I, {N, 0}},
    {"Npc_SetTrueGuild",              &oExt::Npc_SetTrueGuild,              I, {N, I, 0}},
    {"Npc_KnowsPlayer",               &oExt::Npc_KnowsPlayer,               I, {N, N, 0}},
    {"Npc_SetKnowsPlayer",            &oExt::Npc_SetKnowsPlayer,            V, {N, N, 0}},
    {"Npc_GetDetectedMob",            &oExt::Npc_GetDetectedMob,            S, {N, 0}},
    {"Npc_IsDetectedMobOwnedByNpc",   &oExt::Npc_IsDetectedMobOwnedByNpc,   I, {N, N, 0}},
    {"Npc_IsDetectedMobOwnedByGuild", &oExt::Npc_IsDetectedMobOwnedByGuild, I, {N, I, 0}},
    {"Wld_GetMobState",               &oExt::Wld_GetMobState,               I, {N, S, 0}},
    {"Npc_ClearAIQueue",              &oExt::Npc_ClearAIQueue,              V, {N, 0}},
    {"AI_AlignToWP",                  &oExt::AI_AlignToWP,                  V, {N, 0}},
    {"Npc_GetNearestWP",              &oExt::Npc_GetNearestWP,              S, {N, 0}},
    {"Npc_GetNextWP",                 &oExt::Npc_GetNextWP,                 S, {N, 0}},
    {"Npc_GetReadiedWeapon",          &oExt::Npc_GetReadiedWeapon,          N, {N, 0}},
    {"Npc_GetEquippedMeleeWeapon",    &oExt::Npc_GetEquippedMeleeWeapon,    N, {N, 0}},
    {"Npc_GetEquippedRangedWeapon",   &oExt::Npc_GetEquippedRangedWeapon,   N, {N, 0}},
    {"Npc_GetEquippedArmor",          &oExt::Npc_GetEquippedArmor,          N, {N, 0}},
    {"Npc_GetInvItem",                &oExt::Npc_GetInvItem,                I, {N, I, 0}},
    {"Npc_GetInvItemBySlot",          &oExt::Npc_GetInvItemBySlot,          I, {N, I, I, 0}},
    {"Hlp_StrCmp",                    &oExt::Hlp_StrCmp,                    I, {S, S, 0}},
    {"Hlp_CutscenePlayed",            &oExt::Hlp_CutscenePlayed,            I, {S, 0}},
    {"Hlp_GetNpc",                    &oExt::Hlp_GetNpc,                    N, {I, 0}},
    {"Hlp_IsValidNpc",                &oExt::Hlp_IsValidNpc,                I, {N, 0}},
    {"Hlp_IsValidItem",               &oExt::Hlp_IsValidItem,               I, {N, 0}},
};
// clang-format on
} // namespace

// Same arrangement as the other row functions: a view of a static table, in which each parameter
// list must mirror the pops of its function.
std::span<const oTBuiltinRow> oExtRows_NpcTarget() {
    return kRows;
}
