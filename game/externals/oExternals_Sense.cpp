// The character sense, distance, body-state and news built-ins, and the two that send a
// perception.

#include "engine/script/zParser.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"

#include <climits>
#include <cmath>

using namespace oExtArg;

namespace {

// The largest int serves as the answer when a distance cannot be measured, so a script's test for
// "closer than" fails instead of taking 0 for very near.
constexpr int kNoDistance = INT_MAX;

// The two characters (the second taken first); both null unless both are valid.
bool PopTwoNpcs(const char* name, oCNpc*& first, oCNpc*& second) {
    // Both pops run before the test, so the stack is emptied even when the second character is
    // bad. Callers must go by the result, since one pointer can be set while the other is null.
    second = PopNpcParam(name, 1);
    first = PopNpcParam(name, 1);
    return first && second;
}

// The news of that number the character remembers, when it is valid (else the warning).
oCNews* PopNews(const char* name) {
    zCParser* par = Par();
    const int number = PopInt(par);
    oCNpc* npc = PopNpcParam(name, 0);
    if (!npc) {
        ReportParamError("... newsnumber: " + zSTRING(number), 1);
        return nullptr;
    }
    // Null comes back both for a bad character and, through the same path, for news that is not
    // found; NewsData copes with either.
    return npc->knownNews.GetNewsByNumber(number);
}

// The defaults are what a script gets when there is no such news: 0 for the numbers and null for
// the characters.
struct TNewsData {
    int id = 0, gossip = 0;
    oCNpc* witness = nullptr;
    oCNpc* offender = nullptr;
    oCNpc* victim = nullptr;
};

TNewsData NewsData(oCNews* news) {
    TNewsData d;
    // Fills all five fields by reference, and each news built-in then picks the one it needs.
    if (news) news->GetNewsData(d.id, d.gossip, d.witness, d.offender, d.victim);
    return d;
}

} // namespace

namespace oExt {

// ---- senses ---------------------------------------------------------------------------------------

int Npc_IsNear() {
    oCNpc *a, *b;
    // The two pointers have no value before this call, and they are used only when it returns
    // true.
    const bool both = PopTwoNpcs("Npc_IsNear", a, b);
    Par()->SetReturn(both ? a->IsNear(b) : 0);
    return 0;
}

int Npc_IsPlayer() {
    oCNpc* npc = PopNpcParam("Npc_IsPlayer", 1);
    Par()->SetReturn(npc ? npc->IsAPlayer() : 0);
    return 0;
}

int Npc_CanSeeNpc() {
    oCNpc *a, *b;
    const bool both = PopTwoNpcs("Npc_CanSeeNpc", a, b);
    Par()->SetReturn(both ? a->CanSee(b, 0) : 0);
    return 0;
}

int Npc_CanSeeNpcFreeLOS() {
    oCNpc *a, *b;
    const bool both = PopTwoNpcs("Npc_CanSeeNpcFreeLOS", a, b);
    // The 1 is the only difference from Npc_CanSeeNpc, which passes 0.
    Par()->SetReturn(both ? a->CanSee(b, 1) : 0);
    return 0;
}

int Npc_CanSeeItem() {
    // The item is the script's second argument and is popped first. Both are taken before either
    // is tested.
    oCItem* item = PopItemParam("Npc_CanSeeItem", 1);
    oCNpc* npc = PopNpcParam("Npc_CanSeeItem", 1);
    Par()->SetReturn(npc && item ? npc->CanSee(item, 0) : 0);
    return 0;
}

// ---- distances ------------------------------------------------------------------------------------

int Npc_GetDistToNpc() {
    oCNpc *a, *b;
    const bool both = PopTwoNpcs("Npc_GetDistToNpc", a, b);
    // The cast drops the fraction, so 249.9 becomes 249.
    Par()->SetReturn(both ? static_cast<int>(a->GetDistanceToVob(*b)) : kNoDistance);
    return 0;
}

int Npc_GetHeightToNpc() {
    oCNpc *a, *b;
    const bool both = PopTwoNpcs("Npc_GetHeightToNpc", a, b);
    // Compares only the vertical component and drops the sign, so heights of 100 and 350 give 250
    // whichever character stands higher.
    const float dy = both ? std::fabs(a->GetPositionWorld()[1] - b->GetPositionWorld()[1]) : 0;
    Par()->SetReturn(both ? static_cast<int>(dy) : kNoDistance);
    return 0;
}

int Npc_GetDistToItem() {
    oCItem* item = PopItemParam("Npc_GetDistToItem", 1);
    oCNpc* npc = PopNpcParam("Npc_GetDistToItem", 1);
    Par()->SetReturn(npc && item ? static_cast<int>(npc->GetDistanceToVob(*item)) : kNoDistance);
    return 0;
}

int Npc_GetDistToPlayer() {
    oCNpc* npc = PopNpcParam("Npc_GetDistToPlayer", 1);
    oCNpc* hero = Hero();
    // Uses the approximate distance, so the number can differ from what Npc_GetDistToNpc gives for
    // the same two characters.
    Par()->SetReturn(npc && hero ? static_cast<int>(npc->GetDistanceToVobApprox(*hero)) : kNoDistance);
    return 0;
}

// Each failure returns kNoDistance. A bad character and an unknown waypoint are also reported,
// while a character that is in no world is passed over silently.
int Npc_GetDistToWP() {
    zCParser* par = Par();
    const zSTRING name = Pop(par);
    oCNpc* npc = PopNpcParam("Npc_GetDistToWP", 0);
    if (!npc) {
        ReportParamError("... wp-name: " + name, 1);
        par->SetReturn(kNoDistance);
        return 0;
    }
    if (!npc->GetHomeWorld()) {
        par->SetReturn(kNoDistance);
        return 0;
    }
    // The session's world comes first; the character's own is used only when there is no game or
    // the game has no world.
    zCWorld* world = ogame && ogame->GetWorld() ? ogame->GetWorld() : npc->GetHomeWorld();
    zCWaypoint* wp = world->GetWayNet() ? world->GetWayNet()->GetWaypoint(name) : nullptr;
    if (!wp) {
        ReportParamError("Npc_GetDistToWP(): Waypoint " + name + " not found.", 1);
        par->SetReturn(kNoDistance);
        return 0;
    }
    const zVEC3 d = npc->GetPositionWorld() - wp->GetPositionWorld();
    // Estimates the length of the offset without a square root, from the largest component m and
    // the sum s of the other two.
    float a = std::fabs(d[0]), b = std::fabs(d[1]), c = std::fabs(d[2]);
    float m = a, s = b + c;
    // The comma keeps m and s in one step, so that s always holds the two components that are not
    // the largest.
    if (b > m) m = b, s = a + c;
    if (c > m) m = c, s = a + b;
    // Comes to 15/16 of m plus 3/8 of s. An offset of (300, 0, 400) gives m = 400 and s = 300, so
    // 375 + 112.5, returned as 487 where the true length is 500; along one axis alone 100 gives
    // 93.
    par->SetReturn(static_cast<int>(m - m * 0.0625f + s * 0.25f + s * 0.125f));
    return 0;
}

// ---- body state and comrades ------------------------------------------------------------------------

int Npc_GetBodyState() {
    oCNpc* npc = PopNpcParam("Npc_GetBodyState", 1);
    Par()->SetReturn(npc ? npc->GetFullBodyState() : 0);
    return 0;
}

int Npc_HasBodyFlag() {
    zCParser* par = Par();
    const int bits = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_HasBodyFlag", 1);
    // One shared bit is enough: a state of 6 asked for bits 3 shares the 2 and gives 1. To ask for
    // several flags at once a script needs several calls.
    par->SetReturn(npc && (npc->GetFullBodyState() & bits) > 0 ? 1 : 0);
    return 0;
}

int Npc_GetComrades() {
    oCNpc* npc = PopNpcParam("Npc_GetComrades", 1);
    Par()->SetReturn(npc ? npc->GetComrades() : 0);
    return 0;
}

// ---- perceptions ------------------------------------------------------------------------------------

int Npc_SendPassivePerc() {
    zCParser* par = Par();
    oCNpc* other = PopNpcParam("Npc_SendPassivePerc", 1);
    oCNpc* victim = PopNpcParam("Npc_SendPassivePerc", 1);
    const int type = PopInt(par);
    oCNpc* sender = PopNpcParam("Npc_SendPassivePerc", 1);
    // Must stay ahead of the save, so that no path saves the instances without restoring them.
    if (!sender) return 0;
    SaveScriptInstances();
    sender->CreatePassivePerception(type, other, victim);
    RestoreScriptInstances();
    return 0;
}

int Npc_SendSinglePerc() {
    zCParser* par = Par();
    const int type = PopInt(par);
    oCNpc* receiver = PopNpcParam("Npc_SendSinglePerc", 1);
    oCNpc* sender = PopNpcParam("Npc_SendSinglePerc", 1);
    if (!receiver || !sender) return 0;
    SaveScriptInstances();
    // The reaction runs from the receiver's point of view, so the receiver becomes SELF and the
    // sender OTHER before it starts. VICTIM is left as it was, and the script's own bindings
    // return afterwards.
    par->SetInstance(zSTRING("SELF"), receiver);
    par->SetInstance(zSTRING("OTHER"), sender);
    const int function = receiver->GetPerceptionFunc(type);
    // A negative value means that the receiver has no function for this perception, and then
    // nothing happens. Otherwise the state is started directly, without a queued message.
    if (function >= 0) receiver->state.StartAIState(function, 0, 0, 0, 0);
    RestoreScriptInstances();
    return 0;
}

// ---- news ---------------------------------------------------------------------------------------------

int Npc_HasNews() {
    zCParser* par = Par();
    oCNpc* victim = PopNpcParam("Npc_HasNews", 0);
    oCNpc* offender = PopNpcParam("Npc_HasNews", 0);
    const int id = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_HasNews", 0);
    // One warning covers whichever of the three characters is bad.
    if (!victim || !offender || !npc) ReportParamError("... newsID: " + zSTRING(id), 1);
    // Only the character whose memory is searched is required; a bad offender or victim goes into
    // the search as null.
    par->SetReturn(npc ? npc->knownNews.SearchNews(id, offender, victim) : 0);
    return 0;
}

// The number is popped and looked up by PopNews, and a bad character or unknown news ends as a
// null instance.
int Npc_GetNewsWitness() {
    Par()->SetReturn(static_cast<void*>(NewsData(PopNews("Npc_GetNewsWitness")).witness));
    return 0;
}

int Npc_GetNewsOffender() {
    Par()->SetReturn(static_cast<void*>(NewsData(PopNews("Npc_GetNewsOffender")).offender));
    return 0;
}

int Npc_GetNewsVictim() {
    Par()->SetReturn(static_cast<void*>(NewsData(PopNews("Npc_GetNewsVictim")).victim));
    return 0;
}

// Returns 0 for unknown news as well as for news that is not gossip.
int Npc_IsNewsGossip() {
    Par()->SetReturn(NewsData(PopNews("Npc_IsNewsGossip")).gossip);
    return 0;
}

int Npc_DeleteNews() {
    zCParser* par = Par();
    const int number = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_DeleteNews", 1);
    // Passes on what the deletion reports, and 0 for a character that is not valid.
    par->SetReturn(npc ? npc->knownNews.DeleteNewsByNumber(number) : 0);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Npc_IsNear",           &oExt::Npc_IsNear,           I, {N, N, 0}},
    {"Npc_IsPlayer",         &oExt::Npc_IsPlayer,         I, {N, 0}},
    {"Npc_CanSeeNpc",        &oExt::Npc_CanSeeNpc,        I, {N, N, 0}},
    {"Npc_CanSeeNpcFreeLOS", &oExt::Npc_CanSeeNpcFreeLOS, I, {N, N, 0}},
    {"Npc_CanSeeItem",       &oExt::Npc_CanSeeItem,       I, {N, N, 0}},
    {"Npc_GetDistToNpc",     &oExt::Npc_GetDistToNpc,     I, {N, N, 0}},
    {"Npc_GetHeightToNpc",   &oExt::Npc_GetHeightToNpc,   I, {N, N, 0}},
    {"Npc_GetDistToItem",    &oExt::Npc_GetDistToItem,    I, {N, N, 0}},
    {"Npc_GetDistToPlayer",  &oExt::Npc_GetDistToPlayer,  I, {N, 0}},
    {"Npc_GetDistToWP",      &oExt::Npc_GetDistToWP,      I, {N, S, 0}},
    {"Npc_GetBodyState",     &oExt::Npc_GetBodyState,     I, {N, 0}},
    {"Npc_HasBodyFlag",      &oExt::Npc_HasBodyFlag,      I, {N, I, 0}},
    {"Npc_GetComrades",      &oExt::Npc_GetComrades,      I, {N, 0}},
    {"Npc_SendPassivePerc",  &oExt::Npc_SendPassivePerc,  V, {N, I, N, N, 0}},
    {"Npc_SendSinglePerc",   &oExt::Npc_SendSinglePerc,   V, {N, N, I, 0}},
    {"Npc_HasNews",          &oExt::Npc_HasNews,          I, {N, I, N, N, 0}},
    {"Npc_GetNewsWitness",   &oExt::Npc_GetNewsWitness,   N, {N, I, 0}},
    {"Npc_GetNewsOffender",  &oExt::Npc_GetNewsOffender,  N, {N, I, 0}},
    {"Npc_GetNewsVictim",    &oExt::Npc_GetNewsVictim,    N, {N, I, 0}},
    {"Npc_IsNewsGossip",     &oExt::Npc_IsNewsGossip,     I, {N, I, 0}},
    {"Npc_DeleteNews",       &oExt::Npc_DeleteNews,       I, {N, I, 0}},
};
// clang-format on
} // namespace

// The handlers with two objects list both in script order, while their pops take the second first.
std::span<const oTBuiltinRow> oExtRows_Sense() {
    return kRows;
}
