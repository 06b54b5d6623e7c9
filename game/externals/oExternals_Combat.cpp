// The combat, magic, mob, question and mission built-ins: fight moves queued on a character or run
// at once, spells, interactive objects and their containers, refusing to talk, yes-or-no
// questions, the help queries and the hero's missions.

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oMission.h"

using namespace oExtArg;

namespace {

// A question and a wait for one last 20 s unless the hero answers.
constexpr float kQuestionTime = 20000.0f;
// The most items Mob_CreateItems makes one at a time. Stacking items never come near it, since
// their loop ends after the first.
constexpr int kMaxItemsOneByOne = 1000;

// Sets the int result the script sees. The 0 that the native functions themselves return is not
// that result, so a built-in declared with an int has to come through here on every path.
void Return(int v) {
    Par()->SetReturn(v);
}

// Takes the character and queues the message the maker builds for it.
void QueueOnSelf(const char* name, oCNpcMessage* (*make)()) {
    // The maker is called only once there is a character, so a bad argument leaves no message
    // behind to be released.
    if (oCNpc* npc = PopNpcParam(name, 1)) QueueOnNpc(npc, make());
}

// Mob messages come from no object.
void QueueSourceless(oCNpc* npc, oCNpcMessage* msg) {
    // The callers pass a freshly made message that nobody else holds. Without an event manager to
    // take it, it has to be released here or it would leak.
    if (zCEventManager* em = npc->GetEM())
        em->OnMessage(msg, nullptr);
    else
        msg->Release();
}

// The fight and flight steps run only once everything queued before them is done.
bool QueueIdle(oCNpc* npc) {
    // A character without an event manager counts as idle, since nothing can be queued before the
    // step.
    zCEventManager* em = npc->GetEM();
    return !em || em->IsEmpty(1);
}

void QueueAttackAt(const char* name, oCMsgAttack::TAttackSubType sub) {
    // The target is declared last and so comes off first. Only self is required: when the other
    // argument is not a character, the message is queued with a null target.
    oCNpc* other = PopNpcParam(name, 1);
    oCNpc* self = PopNpcParam(name, 1);
    if (self) QueueOnNpc(self, new oCMsgAttack(sub, other, 0.0f));
}

// The constructor takes the two script functions and the time but no texts, so the answers travel
// in two string fields: text holds the yes answer and name the no answer.
void QueueQuestion(oCNpc* npc, int yes, int no, const zSTRING& yesText, const zSTRING& noText) {
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_ASK, yes, no, kQuestionTime);
    msg->text = yesText;
    msg->name = noText;
    QueueOnNpc(npc, msg);
}

// The session's world holds the objects the scripts name; items are made by its game world.
zCWorld* SessionWorld() {
    // Null while no game exists; the callers turn that into the same warning as a name that is not
    // found.
    return ogame ? ogame->GetWorld() : nullptr;
}

// One item of the instance from the game world; null when the index names no item instance (the
// factory would make an unbound item of anything).
oCItem* CreateItemOf(int instance) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    // The symbol is checked first, so that the class is only asked of an index that exists.
    // Without a game world nothing is made either.
    if (!world || !parser.GetSymbol(instance) || !parser.MatchClass(instance, zSTRING("C_ITEM"))) return nullptr;
    oCVob* vob = world->CreateVob(zVOB_TYPE_ITEM, instance);
    auto* item = dynamic_cast<oCItem*>(vob);
    // An object that is no item is not passed on, so its reference is given up here. For a real
    // item that reference goes to the caller, who must release it.
    if (!item && vob) vob->Release();
    return item;
}

// The hero's missions are asked for by the game's own hero.
oCNpc* Player() {
    return oCNpc::player;
}

// A null npc means the argument failed, and the mission is then null too. An npc with a null
// mission means that none was available, which has already been reported. Callers therefore need
// to test only the mission.
struct TMission {
    oCNpc* npc = nullptr;
    oCMission* mission = nullptr;
};

// Takes the character and finds its mission available to the hero; a character without one is
// reported with the caller's name.
TMission AvailableMission(const char* checksAs, int flag, const char* name) {
    TMission m;
    // The two names serve two warnings: checksAs goes with a bad argument, name with a missing
    // mission. They can differ, as in Npc_CheckAvailableMission, which passes a plural form for
    // the first.
    m.npc = PopNpcParam(checksAs, 1);
    if (!m.npc) return m;
    m.mission = misMan.GetAvailableMission(m.npc, Player(), flag);
    if (!m.mission)
        ReportParamError(zSTRING(name) + "(): illegal mission: nsc-name: " + m.npc->GetName(0), 1);
    return m;
}

} // namespace

namespace oExtCombat {

// ---- fighting ----------------------------------------------------------------------------------

int AI_Standup() {
    QueueOnSelf("AI_StandUp", []() -> oCNpcMessage* {
        auto* msg = new oCMsgMovement(oCMsgMovement::EV_STANDUP, 0);
        // The mode is all that sets this apart from AI_StandupQuick, which sends the same message
        // with 0.
        msg->targetMode = 1;
        return msg;
    });
    return 0;
}

int AI_StandupQuick() {
    QueueOnSelf("AI_StandUpQuick", []() -> oCNpcMessage* {
        auto* msg = new oCMsgMovement(oCMsgMovement::EV_STANDUP, 0);
        msg->targetMode = 0;
        return msg;
    });
    return 0;
}

int AI_Dodge() {
    QueueOnSelf("AI_Dodge", []() -> oCNpcMessage* {
        auto* msg = new oCMsgMovement(oCMsgMovement::EV_DODGE, 0);
        msg->targetMode = 0;
        return msg;
    });
    return 0;
}

int AI_Defend() {
    oCNpc* npc = PopNpcParam("AI_Defenc", 1);
    if (!npc) return 0;
    if (zCEventManager* em = npc->GetEM())
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            // Messages of other classes give null from the cast and are passed over. One defend
            // message anywhere in the queue makes the call do nothing, so a script that calls this
            // repeatedly does not pile them up.
            auto* attack = dynamic_cast<oCMsgAttack*>(em->GetEventMessage(i));
            if (attack && attack->GetSubType() == oCMsgAttack::EV_DEFEND) return 0;
        }
    QueueOnNpc(npc, new oCMsgAttack(oCMsgAttack::EV_DEFEND, 0, 1));
    return 0;
}

int AI_Attack() {
    oCNpc* npc = PopNpcParam("AI_Attack", 1);
    // Fighting runs at once and is not queued. If messages are still waiting the call is dropped,
    // not put off, so the script has to call again later.
    if (npc && QueueIdle(npc)) npc->Fighting();
    return 0;
}

int AI_Flee() {
    oCNpc* npc = PopNpcParam("AI_Flee", 1);
    // The same rule as in AI_Attack: it runs now or not at all.
    if (npc && QueueIdle(npc)) npc->Fleeing();
    return 0;
}

int AI_AimAt() {
    QueueAttackAt("AI_AimAt", oCMsgAttack::EV_AIMAT);
    return 0;
}

int AI_ShootAt() {
    QueueAttackAt("AI_ShootAt", oCMsgAttack::EV_SHOOTAT);
    return 0;
}

int AI_StopAim() {
    QueueOnSelf("AI_StopAim", []() -> oCNpcMessage* { return new oCMsgAttack(oCMsgAttack::EV_STOPAIM, 0, 1); });
    return 0;
}

int AI_FinishingMove() {
    oCNpc* other = PopNpcParam("AI_FinishingMove", 1);
    oCNpc* self = PopNpcParam("AI_FinishingMove", 1);
    if (!self || !other || !self->GetAnictrl()) return 0;
    zCModel* model = self->GetModel();
    if (!model) return 0;
    // The name is put together from the weapon mode: if the hit string were 1H, the animation
    // looked for would be T_1HFINISH.
    const zSTRING ani = "T_" + oCAniCtrl_Human::GetWeaponHitString(self->GetWeaponMode()) + "FINISH";
    zCModelPrototype* proto = model->GetBaseModelProto();
    zCModelAni* found = proto ? proto->SearchAni(ani) : nullptr;
    // The animation goes by its number, and a model without one sends -1; the message is queued
    // either way. The constructor has no place for the victim, so the target is set afterwards.
    auto* msg = new oCMsgAttack(oCMsgAttack::EV_ATTACKFINISH, found ? found->GetAniID() : -1, 1);
    msg->target = other;
    QueueOnNpc(self, msg);
    return 0;
}

int AI_CombatReactToDamage() {
    // Nothing is done with the character, but its argument still has to be taken off the parser,
    // because the row declares one.
    Par()->GetInstance();
    return 0;
}

// ---- magic -------------------------------------------------------------------------------------

int AI_ReadySpell() {
    zCParser* par = Par();
    // Mana is declared last and comes off first: a call with self, 5, 20 readies spell 5 with 20
    // mana.
    const int mana = PopInt(par);
    const int spell = PopInt(par);
    oCNpc* npc = PopNpcParam("AI_ReadySpell", 1);
    if (!npc) return 0;
    auto* msg = new oCMsgMagic(oCMsgMagic::EV_READY);
    msg->activeSpell = spell;
    msg->manaInvested = mana;
    QueueOnNpc(npc, msg);
    return 0;
}

int AI_UnreadySpell() {
    QueueOnSelf("AI_UnreadySpell", []() -> oCNpcMessage* { return new oCMsgMagic(oCMsgMagic::EV_UNREADY); });
    return 0;
}

int Npc_HasSpell() {
    const int spell = PopInt(Par());
    oCNpc* npc = PopNpcParam("Npc_HasSpell", 1);
    oCItem* item = npc ? npc->GetSpellItem(spell) : nullptr;
    Return(item ? 1 : 0);
    // GetSpellItem hands over a reference, which is given back here. This comes after the result
    // is set, so the item is not touched once it is released.
    if (item) item->Release();
    return 0;
}

int Npc_CreateSpell() {
    const int spell = PopInt(Par());
    if (oCNpc* npc = PopNpcParam("Npc_CreateSpell", 1)) npc->CreateSpell(spell);
    return 0;
}

// ---- interactive objects -----------------------------------------------------------------------

int Wld_IsMobAvailable() {
    zSTRING scheme = Pop(Par());
    scheme.Upper();
    // The warning for a bad character comes in two parts: this one without the caller, then the
    // mob name with it. That keeps the script function from being reported twice.
    oCNpc* npc = PopNpcParam("Wld_IsMobAvailable", 0);
    if (!npc) {
        ReportParamError("... mobName: " + scheme, 1);
        // The row promises an int, so the failing path has to give one as well; 0 reads as not
        // available.
        Return(0);
        return 0;
    }
    oCMobInter* mob = npc->FindMobInter(scheme);
    // Finding an object of the scheme is not enough, it must also be available to this very
    // character.
    Return(mob && mob->IsAvailable(npc) ? 1 : 0);
    return 0;
}

int AI_UseMob() {
    zCParser* par = Par();
    const int state = PopInt(par);
    const zSTRING scheme = Pop(par);
    oCNpc* npc = PopNpcParam("AI_MobInteract", 0);
    if (npc)
        QueueSourceless(npc, new oCMsgManipulate(oCMsgManipulate::EV_USEMOB, scheme, state));
    else
        ReportParamError("... mobSchemeName: " + scheme, 1);
    // Declared with an int result, so one is set on both paths. It is 0 whether or not the message
    // was queued and tells the script nothing about success.
    Return(0);
    return 0;
}

// Takes the same path as AI_UseMob, but there is no state argument, so 0 is sent, and as the row
// is void no result is set.
int AI_TakeMob() {
    const zSTRING scheme = Pop(Par());
    oCNpc* npc = PopNpcParam("AI_TakeMob", 0);
    if (npc)
        QueueSourceless(npc, new oCMsgManipulate(oCMsgManipulate::EV_TAKEMOB, scheme, 0));
    else
        ReportParamError("... mobSchemeName: " + scheme, 1);
    return 0;
}

int AI_DropMob() {
    if (oCNpc* npc = PopNpcParam("AI_DropMob", 1))
        QueueSourceless(npc, new oCMsgManipulate(oCMsgManipulate::EV_DROPMOB, zSTRING(), 0));
    return 0;
}

int Mob_CreateItems() {
    zCParser* par = Par();
    const int amount = PopInt(par);
    const int instance = PopInt(par);
    const zSTRING name = Pop(par);
    zCWorld* world = SessionWorld();
    // The cast of a null pointer is null, so a missing world, an unknown name and an object that
    // is no container all end in the one warning below.
    auto* chest = dynamic_cast<oCMobContainer*>(world ? world->SearchVobByName(name) : nullptr);
    if (!chest) {
        ReportParamError("Mob_CreateItems() : No Mob found with specified Vobname : " + name, 1);
        return 0;
    }
    // items that do not stack are made one at a time, and a failed one is warned about per count:
    // a mod's amount by the million would make the game hang in the loop
    for (int count = 0; count < amount; ++count) {
        // With an amount of 1500 this is reached at count 1000, after 1000 passes, and warns once.
        // An amount of exactly 1000 ends by the loop condition and gives no warning.
        if (count == kMaxItemsOneByOne) {
            ReportParamError("Mob_CreateItems(): illegal param: amount " + zSTRING(amount) +
                                 " made one by one is cut to " + zSTRING(kMaxItemsOneByOne),
                             1);
            break;
        }
        oCItem* item = CreateItemOf(instance);
        if (!item) {
            // The symbol is null when the index names nothing, and then there is no instance name
            // to print, only the fixed text.
            zCPar_Symbol* sym = parser.GetSymbol(instance);
            ReportParamError("Mob_CreateItems() : No instance found, mobName: " + name +
                                 (sym ? ", instance-name:" + sym->name : zSTRING(", illegal instance")),
                             1);
            continue;
        }
        chest->Insert(item);
        // Kept in a variable because it is needed again after the release, when the item may no
        // longer be touched through this pointer.
        const bool stacks = item->MultiSlot();
        // A stacking item carries the whole amount in one object: 50 arrows are one item with
        // amount 50 and the loop ends, while 50 swords that do not stack take 50 passes.
        if (stacks) item->amount = amount;
        // Gives up the reference that came from CreateItemOf; from here on the item lives by
        // whatever the chest holds.
        item->Release();
        if (stacks) break;
    }
    return 0;
}

int Mob_HasItems() {
    zCParser* par = Par();
    const int instance = PopInt(par);
    const zSTRING name = Pop(par);
    zCWorld* world = SessionWorld();
    // Any interactive object will do here, whereas Mob_CreateItems insists on a container.
    auto* mob = dynamic_cast<oCMobInter*>(world ? world->SearchVobByName(name) : nullptr);
    if (!mob) {
        ReportParamError("Mob_HasItems() : No Mob found with specified Vobname : " + name, 1);
        Return(0);
        return 0;
    }
    Return(mob->IsIn(instance));
    return 0;
}

// ---- talking and questions ---------------------------------------------------------------------

int Npc_RefuseTalk() {
    oCNpc* npc = PopNpcParam("Npc_CanTalk", 1);
    // The question is turned round: 1 means the character refuses. A bad argument gives 0, the
    // same answer as a character willing to talk.
    Return(npc && !npc->CanTalk() ? 1 : 0);
    return 0;
}

int Npc_SetRefuseTalk() {
    const int seconds = PopInt(Par());
    if (oCNpc* npc = PopNpcParam("Npc_SetCanTalk", 1)) npc->SetCanTalk(seconds);
    return 0;
}

int AI_Ask() {
    zCParser* par = Par();
    // The functions are declared yes before no, so no comes off first. Swapping these two lines
    // would swap the answers' effects.
    const int no = PopInt(par);
    const int yes = PopInt(par);
    // The answer texts are fixed here; AI_AskText is the variant that takes them from the script.
    if (oCNpc* npc = PopNpcParam("AI_Ask", 1)) QueueQuestion(npc, yes, no, zSTRING("Ja"), zSTRING("Nein"));
    return 0;
}

int AI_AskText() {
    zCParser* par = Par();
    // All four values come off in reverse of self, yes, no, yesText, noText, and before the
    // character, so that a bad character still leaves the parser with nothing of this call.
    const zSTRING noText = Pop(par);
    const zSTRING yesText = Pop(par);
    const int no = PopInt(par);
    const int yes = PopInt(par);
    if (oCNpc* npc = PopNpcParam("AI_AskText", 1)) QueueQuestion(npc, yes, no, yesText, noText);
    return 0;
}

int AI_WaitForQuestion() {
    const int function = PopInt(Par());
    // The one function fills both places where QueueQuestion puts yes and no, and the wait has the
    // same time limit as the question.
    if (oCNpc* npc = PopNpcParam("AI_WaitForQuestion", 1))
        QueueOnNpc(npc, new oCMsgConversation(oCMsgConversation::EV_WAITFORQUESTION, function, function,
                                              kQuestionTime));
    return 0;
}

// ---- help queries ------------------------------------------------------------------------------

int Hlp_IsItem() {
    const int instance = PopInt(Par());
    oCItem* item = PopItemParam("Hlp_IsItem", 1);
    // Compares instance indices, so two separate items of one instance both match. An argument
    // that is no item gives 0.
    Return(item && item->GetInstance() == instance ? 1 : 0);
    return 0;
}

int Hlp_GetInstanceID() {
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    zCVob* vob = oPopVobParam(index, sym);
    zSTRING* name = nullptr;
    int id = -1;
    // Set back to -1 on failure, whatever the call may have left in id. Scripts thus get -1 both
    // for no object and for an object without a script instance.
    if (!vob || !vob->GetScriptInstance(name, id)) id = -1;
    Return(id);
    return 0;
}

int Hlp_Random() {
    const int n = PopInt(Par());
    // Drawn before the bound is looked at, so a call with 0 uses up a random number too. For a
    // bound of 100 a draw of 1234 gives 34, so 100 itself is never returned.
    const int r = zRand();
    // a bound of 0 has no range: 0, not a division fault
    Return(n == 0 ? 0 : r % n);
    return 0;
}

// ---- missions ----------------------------------------------------------------------------------

int Npc_CheckAvailableMission() {
    zCParser* par = Par();
    const int flag = PopInt(par);
    const int status = PopInt(par);
    TMission m = AvailableMission("Npc_CheckAvailableMissions", flag, "Npc_CheckAvailableMission");
    // A missing mission gives 0, the same as one whose status differs, but only the missing one is
    // reported.
    Return(m.mission && m.mission->GetStatus() == status ? 1 : 0);
    return 0;
}

int Npc_CheckRunningMission() {
    const int flag = PopInt(Par());
    TMission m = AvailableMission("Npc_CheckRunningMission", flag, "Npc_CheckRunningMission");
    // Status 0 is the one that Npc_CheckOfferMission offers, so such a mission does not count as
    // running and gives 0 without being checked.
    Return(m.mission && m.mission->GetStatus() != 0 ? m.mission->CheckMission() : 0);
    return 0;
}

int Npc_CheckOfferMission() {
    const int flag = PopInt(Par());
    TMission m = AvailableMission("Npc_CheckOfferMission", flag, "Npc_CheckOfferMission");
    // The status is read before the offer and kept, because Offer may change it. Asking again
    // afterwards could give the script the wrong answer.
    const bool offer = m.mission && m.mission->GetStatus() == 0;
    if (offer) m.mission->Offer();
    Return(offer ? 1 : 0);
    return 0;
}

int Mis_GetStatus() {
    const int instance = PopInt(Par());
    const int status = misMan.GetStatus(Player(), instance);
    // The -1 is reported and then still returned, so scripts have to be ready for it.
    if (status == -1) ReportParamError("Mis_GetStatus() failed for nr: " + zSTRING(instance), 1);
    Return(status);
    return 0;
}

int Mis_SetStatus() {
    zCParser* par = Par();
    // Status is declared last and comes off first. Both are ints, so a mix-up here would go
    // unnoticed by the types.
    const int status = PopInt(par);
    const int instance = PopInt(par);
    misMan.SetStatus(Player(), instance, status);
    return 0;
}

// Nothing binds it to a mission operation: it tells whether the mission of that instance is in
// play and within its time limit (1), else 0.
int Mis_OnTime() {
    const int instance = PopInt(Par());
    const oCMission* mission = misMan.GetMission(instance);
    Return(mission && mission->OnTime() ? 1 : 0);
    return 0;
}

} // namespace oExtCombat

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
using namespace oExtCombat;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Wld_IsMobAvailable",     &Wld_IsMobAvailable,     I, {N, S, 0}},
    {"Npc_CreateSpell",        &Npc_CreateSpell,        V, {N, I, 0}},
    {"AI_Standup",             &AI_Standup,             V, {N, 0}},
    {"AI_StandupQuick",        &AI_StandupQuick,        V, {N, 0}},
    {"AI_Flee",                &AI_Flee,                V, {N, 0}},
    {"AI_AimAt",               &AI_AimAt,               V, {N, N, 0}},
    {"AI_StopAim",             &AI_StopAim,             V, {N, 0}},
    {"AI_ShootAt",             &AI_ShootAt,             V, {N, N, 0}},
    {"AI_Defend",              &AI_Defend,              V, {N, 0}},
    {"AI_CombatReactToDamage", &AI_CombatReactToDamage, V, {N, 0}},
    {"AI_ReadySpell",          &AI_ReadySpell,          V, {N, I, I, 0}},
    {"AI_UnreadySpell",        &AI_UnreadySpell,        V, {N, 0}},
    {"Npc_HasSpell",           &Npc_HasSpell,           I, {N, I, 0}},
    {"AI_Attack",              &AI_Attack,              V, {N, 0}},
    {"AI_FinishingMove",       &AI_FinishingMove,       V, {N, N, 0}},
    {"AI_Dodge",               &AI_Dodge,               V, {N, 0}},
    {"Npc_RefuseTalk",         &Npc_RefuseTalk,         I, {N, 0}},
    {"Npc_SetRefuseTalk",      &Npc_SetRefuseTalk,      V, {N, I, 0}},
    {"AI_Ask",                 &AI_Ask,                 V, {N, C, C, 0}},
    {"AI_AskText",             &AI_AskText,             V, {N, C, C, S, S, 0}},
    {"AI_WaitForQuestion",     &AI_WaitForQuestion,     V, {N, C, 0}},
    {"Hlp_IsItem",             &Hlp_IsItem,             I, {N, I, 0}},
    {"Hlp_GetInstanceID",      &Hlp_GetInstanceID,      I, {N, 0}},
    {"Hlp_Random",             &Hlp_Random,             I, {I, 0}},
    {"AI_TakeMob",             &AI_TakeMob,             V, {N, S, 0}},
    {"AI_DropMob",             &AI_DropMob,             V, {N, 0}},
    {"AI_UseMob",              &AI_UseMob,              I, {N, S, I, 0}},
    {"Mob_CreateItems",        &Mob_CreateItems,        V, {S, I, I, 0}},
    {"Mob_HasItems",           &Mob_HasItems,           I, {S, I, 0}},
    {"Mis_GetStatus",          &Mis_GetStatus,          I, {I, 0}},
    {"Mis_SetStatus",          &Mis_SetStatus,          V, {I, I, 0}},
    {"Mis_OnTime",             &Mis_OnTime,             I, {I, 0}},
    {"Npc_CheckAvailableMission", &Npc_CheckAvailableMission, I, {N, I, I, 0}},
    {"Npc_CheckRunningMission",   &Npc_CheckRunningMission,   I, {N, I, 0}},
    {"Npc_CheckOfferMission",     &Npc_CheckOfferMission,     I, {N, I, 0}},
};
// clang-format on
} // namespace

// The span points at static rows and stays valid. Beside changing a function's pops, its row must
// change too: AI_AskText is declared N, C, C, S, S and takes two strings, two functions, then the
// character.
std::span<const oTBuiltinRow> oExtRows_Combat() {
    return kRows;
}
