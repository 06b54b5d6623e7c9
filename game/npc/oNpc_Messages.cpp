// The character's message handler: every message its event manager dispatches is routed by
// class and sub-type to its handler, and marked deleted when the handler has finished it; the
// cutscene messages move an actor into its cutscene and out again. Also the touch of a thrown
// mob.

#include "game/npc/oNpc_Messages.h"
#include "game/npc/combat/oRangedCombat.h"

#include "engine/base/zError.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "game/services/oRoutineService.h"
#include "game/services/oSessionService.h"

// Takes one event message at a time, finds its class by walking up the class chain, and runs what
// belongs to its sub-type: some cases are carried out right here, the rest through the function
// tables of oNpcMessageHandlers. Beside those stand rule tables of Done values, indexed by the
// same sub-type, which decide whether the message is deleted once its entry has run. OnMessage is
// the way in: it sees to the animation controller first and holds a reference to the message while
// the handlers work. The function tables are filled by constant initialisation, so the installers
// that run during start-up find them ready.
constinit oTNpcMessageHandlers oNpcMessageHandlers;

namespace {

// The characters' handlers, the fight's among them, are in the table before anything runs.
const bool s_ownHandlers = [] {
    // These run in the order written; if two of them set the same entry, the later one wins.
    oCNpc::InstallMovementHandlers();
    oCNpc::InstallItemHandlers();
    oCNpc::InstallAIMessageHandlers();
    oCNpc::InstallDamageHandlers();
    oCNpc::InstallWeaponHandlers();
    oCNpc::InstallAttackHandlers();
    oInstallRangedCombat();
    return true;
}();

// What the dispatcher does with a message after its entry ran.
enum class Done : std::uint8_t {
    IfFinished, // Delete when the handler reported it finished
    Finished,   // Delete in any case
    Left        // no Delete (the handler or the event manager takes care of it)
};

constexpr Done I = Done::IfFinished;
constexpr Done F = Done::Finished;
constexpr Done L = Done::Left;

// The place in the braces is the number of the sub-type, here and in the rule tables below. A
// sub-type added in the middle of an enum needs its rule at the same place, or the later rules
// shift. A rule left out at the end is zero, which is IfFinished; too many rules do not compile.
constexpr Done kDamageDone[oCMsgDamage::EV_DAMAGE_MAX] = {I, I};
// Sub-type 16 is deleted whatever its handler answers; for the others an answer of 0 keeps the
// message.
constexpr Done kMovementDone[oCMsgMovement::EV_MOVE_MAX] = {I, I, I, I, I, I, I, I, I,
                                                            I, I, I, I, I, I, I, F, I};
// Sub-type 8 is the one that ends after a single run.
constexpr Done kAttackDone[oCMsgAttack::EV_ATTACK_MAX] = {I, I, I, I, I, I, I, I, F, I, I, I};
// Sub-types 6, 11, 15, 17, 22 and 23 end in any case. The IfFinished ones also decide about the
// log line in RunEntry.
constexpr Done kConversationDone[oCMsgConversation::EV_CONV_MAX] = {I, I, I, I, I, I, F, I, I, I, I, F,
                                                                    I, I, I, F, I, F, I, I, I, I, F, F};
// 0 to 7 last until their handler reports the end; 8 to 13 are over after one run.
constexpr Done kWeaponDone[oCMsgWeapon::EV_WEAPON_MAX] = {I, I, I, I, I, I, I, I, F, F, F, F, F, F};
// Over after one run are 7, 12 to 14, 16 and 17.
constexpr Done kManipulateDone[oCMsgManipulate::EV_MANIP_MAX] = {I, I, I, I, I, I, I, F, I,
                                                                 I, I, I, F, F, F, I, F, F};
constexpr Done kUseItemDone[oCMsgUseItem::EV_USEITEM_MAX] = {I};
// OnStateMessage sends just EV_STARTSTATE and EV_WAIT through this table; it deletes the other
// sub-types itself, without reading a rule.
constexpr Done kStateDone[oCMsgState::EV_STATE_MAX] = {L, I, F, F, F};
// 8 and 10 wait for their handler, 9 ends after one run.
constexpr Done kMagicDone[oCMsgMagic::EV_MAGIC_MAX] = {L, L, L, L, L, L, L, L, I, F, I};

// Runs the table entry of the message's sub-type. An entry that answers unhandled finishes the
// message; a sub-type beyond the table is finished without effect (or left, where beyond says so).
template <class M, int N>
void RunEntry(oCNpc* npc, M* msg, int (*const (&table)[N])(oCNpc*, M*), const Done (&rules)[N],
              Done beyond = Done::Finished, bool conversationLog = false) {
    // The starting values are those of a sub-type beyond the table: nothing runs, it counts as
    // finished, and beyond alone decides about the deletion.
    const int sub = msg->GetSubType();
    Done rule = beyond;
    int finished = 1;
    if (sub < N) {
        // With the rule IfFinished an answer of 0 keeps the message and 1 deletes it. An answer of
        // -1 replaces the rule, so that even a sub-type marked Left is deleted.
        finished = table[sub](npc, msg);
        rule = finished == oNPC_MSG_UNHANDLED ? Done::Finished : rules[sub];
    }
    if (rule == Done::Left) return;
    if (rule == Done::IfFinished && !finished) return;
    // the conversation's "if finished" entries and the sub-types beyond its table say so
    if (conversationLog && (sub >= N || rules[sub] == Done::IfFinished) && zerr.GetFilterLevel() >= 9)
        zERR_MESSAGE(9, 0, "U: Mark Conversationmessage for deletion");
    msg->Delete();
}

// Each case leaves by break and not by return, because the Delete at the bottom belongs to all of
// them, sub-types without a case included.
void OnCutsceneMessage(oCNpc* npc, zCEvMsgCutscene* msg) {
    const zSTRING csName = msg->GetCutsceneName();
    if (zerr.GetFilterLevel() >= 8)
        zERR_MESSAGE(8, 0,
                     "U: NPC: \"" + npc->GetName(0) + "\" received message " +
                         msg->MD_GetSubTypeString(msg->GetSubType()) + " from Cutscene \"" + csName + "\"");
    switch (msg->GetSubType()) {
    case zCEvMsgCutscene::EV_CS_STARTPLAY:
    case zCEvMsgCutscene::EV_CS_RESUME: {
        oCNpc* hero = oCNpc::player;
        // The hero is taken out of his inventory and made to stand when the message goes to the
        // main role of a global cutscene. The character playing that role need not be the hero
        // himself.
        if (msg->isMainRole && msg->isGlobalCutscene && hero && npc->IsConditionValid()) {
            hero->CloseInventory();
            if (hero->GetAnictrl()) hero->GetAnictrl()->StopTurnAnis();
            hero->StandUp(0, 1);
        }
        // A character outside the world is inserted first. Its place is the position of its AI
        // state, unless it has a daily routine and the service finds a position for that.
        if (!npc->GetHomeWorld()) {
            zVEC3 pos = npc->state.GetAIStatePosition();
            if (npc->dailyRoutine != 0) {
                zVEC3 routine;
                if (oServices::Routines().RoutinePos(npc, routine)) pos = routine;
            }
            npc->Enable(pos);
            if (zerr.GetFilterLevel() >= 7)
                zERR_MESSAGE(7, 0,
                             "U: NPC: " + npc->GetName(0) + " inserted into world for cutscene \"" + csName +
                                 "\"");
        }
        // An output unit needs the character in the world and nothing more; its reactions, focus
        // and vob list stay as they are.
        if (msg->isOutputUnit) break;
        // The script state is noted before the character is stripped of its reactions, its focus
        // and its vob list. The focus and the list hold references, which are given back here.
        npc->oldScriptState = npc->state.GetState();
        npc->ClearPerception();
        if (npc->focusVob) npc->focusVob->Release();
        npc->focusVob = nullptr;
        npc->ClearVobList();
        // The script function gets no argument, so SELF has to be bound before the call. In a
        // global cutscene it is not called and the reaction table stays empty.
        if (!msg->isGlobalCutscene) {
            parser.SetInstance(zSTRING("SELF"), npc);
            parser.CallFunc(zSTRING("B_SETCUTSCENEPERCEPTIONS"));
        }
        break;
    }
    case zCEvMsgCutscene::EV_CS_STOP:
    case zCEvMsgCutscene::EV_CS_INTERRUPT:
        // An output unit is ended by stopping the unit. Otherwise the character stands up, except
        // when its condition is not valid.
        if (msg->isOutputUnit) {
            npc->StopRunningOU();
        } else if (npc->IsConditionValid()) {
            npc->StandUp(0, 1);
        }
        break;
    default:
        break;
    }
    msg->Delete();
}

void OnStateMessage(oCNpc* npc, oCMsgState* msg) {
    switch (msg->GetSubType()) {
    case oCMsgState::EV_SETNPCSTOSTATE:
        npc->SetNpcsToState(msg->function, msg->minute);
        msg->Delete();
        return;
    case oCMsgState::EV_SETTIME: {
        int day = 0, hour = 0, minute = 0;
        // The message carries the hour in function, and the minute; the day is read first and
        // written back unchanged. If the time cannot be read, nothing is set and the message is
        // deleted all the same.
        if (oServices::Session().GetTime(day, hour, minute))
            oServices::Session().SetTime(day, msg->function, msg->minute);
        msg->Delete();
        return;
    }
    case oCMsgState::EV_STARTSTATE:
    case oCMsgState::EV_WAIT:
        RunEntry(npc, msg, oNpcMessageHandlers.state, kStateDone);
        return;
    default:
        // EV_APPLYTIMEDOVERLAY and anything beyond: finished without effect
        msg->Delete();
        return;
    }
}

// The sub-types carried out here return without a Delete, whether the character has a spell book
// or not. The others go through the table, and one beyond its end is left undeleted too.
void OnMagicMessage(oCNpc* npc, oCMsgMagic* msg) {
    oCMag_Book* book = npc->GetSpellBook();
    switch (msg->GetSubType()) {
    case oCMsgMagic::EV_OPEN:
        if (book) {
            // the book's circle must not open inside the character's movement frame
            const bool inMovement = npc->IsInMovement();
            // The frame is closed only if one was open, and the same flag reopens it after the
            // book has been opened.
            if (inMovement) npc->EndMovement();
            book->SetOwner(npc);
            book->Open(msg->removeSymbol);
            if (inMovement) npc->BeginMovement();
        }
        return;
    case oCMsgMagic::EV_CLOSE:
        if (book) book->Close(msg->removeSymbol);
        return;
    case oCMsgMagic::EV_MOVE:
        if (book) {
            // The front spell is set before the book turns. The sign of level gives the direction:
            // -1 turns left, 0 and 1 turn right.
            book->SetFrontSpell(msg->activeSpell);
            if (msg->level < 0)
                book->Left();
            else
                book->Right();
        }
        return;
    case oCMsgMagic::EV_INVEST:
        if (book) book->StartInvestEffect(msg->target, msg->level, msg->manaInvested, msg->investParam);
        return;
    case oCMsgMagic::EV_CAST:
        if (book) book->StartCastEffect(msg->target, msg->targetPos);
        return;
    case oCMsgMagic::EV_SETLEVEL:
    case oCMsgMagic::EV_SHOWSYMBOL:
        return;
    case oCMsgMagic::EV_SETFRONTSPELL:
        if (book) book->SetFrontSpell(msg->activeSpell);
        return;
    default:
        RunEntry(npc, msg, oNpcMessageHandlers.magic, kMagicDone, Done::Left);
        return;
    }
}

// The classes the dispatcher knows, in the order it recognises them.
enum Kind {
    // The values up to kMagic are positions in the array of KindOf, so both lists must keep the
    // same sequence. kNumKinds sizes that array and doubles as the answer for no match.
    kCutscene,
    kDamage,
    kMovement,
    kAttack,
    kConversation,
    kWeapon,
    kManipulate,
    kUseItem,
    kState,
    kMagic,
    kNumKinds,
    kUnknown = kNumKinds
};

// A message of a class derived from oCMsgAttack matches nothing at its own definition; one step up
// oCMsgAttack is found and the answer is kAttack.
Kind KindOf(const zCEventMessage* msg) {
    static const zCClassDef* const order[kNumKinds] = {&zCEvMsgCutscene::classDef,   &oCMsgDamage::classDef,
                                                       &oCMsgMovement::classDef,     &oCMsgAttack::classDef,
                                                       &oCMsgConversation::classDef, &oCMsgWeapon::classDef,
                                                       &oCMsgManipulate::classDef,   &oCMsgUseItem::classDef,
                                                       &oCMsgState::classDef,        &oCMsgMagic::classDef};
    // none of them derives from another, so the nearest one up the chain is the first match
    for (const zCClassDef* def = msg->_GetClassDef(); def; def = def->GetBaseClassDef())
        for (int k = 0; k < kNumKinds; ++k)
            if (def == order[k]) return static_cast<Kind>(k);
    return kUnknown;
}

} // namespace

void oCNpc::OnMessage(zCEventMessage* msg, zCVob*) {
    if (!msg) return;
    // While message AI is off nothing is handled, so the message is deleted at once.
    if (!IsMessageAIEnabled()) {
        msg->Delete();
        return;
    }
    // A shrunk character has lost its visual and its controller. AvoidShrink goes to the shrink
    // cache for them, and InitHumanAI steps in when the controller is still missing.
    if (!GetVisual() || !anictrl) {
        AvoidShrink();
        if (!anictrl) InitHumanAI();
    }
    // From here on the handlers can rely on anictrl; a controller whose reference count has run
    // out counts as none.
    if (!anictrl || anictrl->GetRefCtr() <= 0) {
        zERR_FATAL("U: NPC: a character without an animation controller received a message");
        return;
    }
    // humanAI is the same object as anictrl, seen as an oCAIHuman. When the two differ it is
    // derived again: the controller if its class is oCAIHuman or below, otherwise null.
    if (static_cast<oCAniCtrl_Human*>(humanAI) != anictrl)
        humanAI = zCObject::CheckInheritance(&oCAIHuman::classDef, anictrl->_GetClassDef())
                      ? static_cast<oCAIHuman*>(anictrl)
                      : nullptr;

    // A handler may let go of the message, yet RunEntry still deletes it afterwards. This
    // reference keeps the object alive until the Release at the end, so the cases must leave by
    // break; a return would skip that Release.
    msg->AddRef();
    oTNpcMessageHandlers& h = oNpcMessageHandlers;
    switch (KindOf(msg)) {
    case kCutscene:
        OnCutsceneMessage(this, static_cast<zCEvMsgCutscene*>(msg));
        break;
    case kDamage:
        RunEntry(this, static_cast<oCMsgDamage*>(msg), h.damage, kDamageDone);
        break;
    case kMovement: {
        auto* m = static_cast<oCMsgMovement*>(msg);
        // Carried out here and never looked up, so a handler installed for this sub-type is not
        // called.
        if (m->GetSubType() == oCMsgMovement::EV_BEAMTO) {
            BeamTo(m->targetName);
            m->Delete();
        } else {
            RunEntry(this, m, h.movement, kMovementDone);
        }
        break;
    }
    case kAttack:
        RunEntry(this, static_cast<oCMsgAttack*>(msg), h.attack, kAttackDone);
        break;
    case kConversation: {
        auto* m = static_cast<oCMsgConversation*>(msg);
        // The face animation bypasses the table in the same way, and is finished as soon as it has
        // been started.
        if (m->GetSubType() == oCMsgConversation::EV_PLAYANI_FACE) {
            StartFaceAni(m->name, 1.0f, -2.0f);
            m->Delete();
        } else {
            RunEntry(this, m, h.conversation, kConversationDone, Done::Finished, true);
        }
        break;
    }
    case kWeapon:
        RunEntry(this, static_cast<oCMsgWeapon*>(msg), h.weapon, kWeaponDone);
        break;
    case kManipulate:
        RunEntry(this, static_cast<oCMsgManipulate*>(msg), h.manipulate, kManipulateDone);
        break;
    case kUseItem:
        RunEntry(this, static_cast<oCMsgUseItem*>(msg), h.useItem, kUseItemDone);
        break;
    case kState:
        OnStateMessage(this, static_cast<oCMsgState*>(msg));
        break;
    case kMagic:
        OnMagicMessage(this, static_cast<oCMsgMagic*>(msg));
        break;
    case kUnknown:
        break;
    }
    msg->Release();
}

// A mob does damage by touch while an oCAIVobMove moves it; a mob with another AI, or none, is
// ignored. The damage is reported with the owner of that movement as its author.
void oCNpc::OnTouch(zCVob* other) {
    auto* mob = dynamic_cast<oCMOB*>(other);
    if (!mob) return;
    zCAIBase* ai = mob->GetAI();
    if (!ai || !zCObject::CheckInheritance(&oCAIVobMove::classDef, ai->_GetClassDef())) return;
    // Squared speed is compared with a squared limit of 100, which saves the root: at 100 (10000)
    // nothing happens, at 101 (10201) the mob hurts.
    if (mob->GetRigidBody()->GetVelocity().Length2() <= 10000.0f) return;
    auto* move = static_cast<oCAIVobMove*>(ai);
    OnDamage(mob, move->owner, static_cast<float>(mob->damage), oEDamageType_Edge, GetPositionWorld());
    // Comes after the damage, so the touch that hurts is still counted. The checks above have no
    // memory of their own that this throw has already hit.
    move->AddIgnoreCDVob(this);
}
