// The character message classes: registry entries, sub-type names, construction and the traits
// the event manager asks for.

#include "game/npc/oNpcMessage.h"
#include "game/services/oDialogueService.h"

#include "engine/base/zError.h"
#include "engine/world/zVob.h"
#include "engine/world/zWaynet.h"

#include <iterator>

// Links the character message classes to the engine's class registry and answers what an event
// manager or editor asks of a message. A sub-type number is the key throughout: it indexes the
// name tables, chooses whether a conversation message is an overlay, and decides whether its
// refObject is a counted reference. Names go through one bounds-checked lookup, so the per-class
// methods differ only in the table they pass. Ownership is settled here too: a movement message
// deletes its route, a wait releases the message it watches, and the base releases the vob left by
// an archive read.
zCLASS_DEFINITION(oCNpcMessage, zCEventMessage, 0, 0);
zCLASS_DEFINITION(oCMsgMovement, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgWeapon, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgAttack, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgUseItem, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgState, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgManipulate, oCNpcMessage, 0, 1);
zCLASS_DEFINITION(oCMsgConversation, oCNpcMessage, 0, 0);
zCLASS_DEFINITION(oCMsgMagic, oCNpcMessage, 0, 1);
zCLASS_DEFINITION(oCMsgDamage, oCNpcMessage, 0, 0);

namespace {

// The name of a sub-type; unnamed and unknown sub-types have the empty name.
template <int N> zSTRING NameOf(const char* const (&names)[N], int index) {
    // The range test has to come before the table access. With the 12 attack entries, index 12
    // fails the range test and index 10 finds a null entry; both give an empty string, so a caller
    // can't tell an unnamed sub-type from an invalid one.
    if (index < 0 || index >= N || !names[index]) return zSTRING();
    return zSTRING(names[index]);
}

// The position in this table is the enumerator's value: EV_TURN is 4 and its name is the fifth
// entry. A sub-type inserted into the enum needs its name at the same place here.
const char* const kMovementNames[] = {
    "EV_ROBUSTTRACE", "EV_GOTOPOS",  "EV_GOTOVOB", "EV_GOROUTE",     "EV_TURN",        "EV_TURNTOPOS",
    "EV_TURNTOVOB",   "EV_TURNAWAY", "EV_JUMP",    "EV_SETWALKMODE", "EV_WHIRLAROUND", "EV_STANDUP",
    "EV_CANSEENPC",   "EV_STRAFE",   "EV_GOTOFP",  "EV_DODGE",       "EV_BEAMTO",      "EV_ALIGNTOFP"};
const char* const kWeaponNames[] = {
    "EV_DRAWWEAPON",     "EV_DRAWWEAPON1",    "EV_DRAWWEAPON2",       "EV_REMOVEWEAPON", "EV_REMOVEWEAPON1",
    "EV_REMOVEWEAPON2",  "EV_CHOOSEWEAPON",   "EV_FORCEREMOVEWEAPON", "EV_ATTACK",       "EV_EQUIPBESTWEAPON",
    "EV_EQUIPBESTARMOR", "EV_UNEQUIPWEAPONS", "EV_UNEQUIPARMOR",      "EV_EQUIPARMOR"};
// The two null entries stand for EV_ATTACKBOW and EV_ATTACKMAGIC. They keep the table as long as
// the enum and make NameOf return an empty string for both.
const char* const kAttackNames[] = {"EV_ATTACKFORWARD", "EV_ATTACKLEFT", "EV_ATTACKRIGHT", "EV_ATTACKRUN",
                                    "EV_ATTACKFINISH",  "EV_PARADE",     "EV_AIMAT",       "EV_SHOOTAT",
                                    "EV_STOPAIM",       "EV_DEFEND",     nullptr,          nullptr};
const char* const kStateNames[] = {"EV_STARTSTATE", "EV_WAIT", "EV_SETNPCSTOSTATE", "EV_SETTIME",
                                   "EV_APPLYTIMEDOVERLAY"};
const char* const kManipulateNames[] = {"EV_TAKEVOB",
                                        "EV_DROPVOB",
                                        "EV_THROWVOB",
                                        "EV_EXCHANGE",
                                        "EV_USEMOB",
                                        "EV_USEITEM",
                                        "EV_INSERTINTERACTITEM",
                                        "EV_REMOVEINTERACTITEM",
                                        "EV_CREATEINTERACTITEM",
                                        "EV_DESTROYINTERACTITEM",
                                        "EV_PLACEINTERACTITEM",
                                        "EV_EXCHANGEINTERACTITEM",
                                        "EV_USEMOBWITHITEM",
                                        "EV_CALLSCRIPT",
                                        "EV_EQUIPITEM",
                                        "EV_USEITEMTOSTATE",
                                        "EV_TAKEMOB",
                                        "EV_DROPMOB"};
// The four nulls at the end cover EV_SNDPLAY3D (20) to EV_STOPFX (23), which are real sub-types
// without a name.
const char* const kConversationNames[] = {"EV_PLAYANISOUND",
                                          "EV_PLAYANI",
                                          "EV_PLAYSOUND",
                                          "EV_LOOKAT",
                                          "EV_OUTPUT",
                                          "EV_OUTPUTSVM",
                                          "EV_CUTSCENE",
                                          "EV_WAITTILLEND",
                                          "EV_ASK",
                                          "EV_WAITFORQUESTION",
                                          "EV_STOPLOOKAT",
                                          "EV_STOPPOINTAT",
                                          "EV_POINTAT",
                                          "EV_QUICKLOOK",
                                          "EV_PLAYANI_NOOVERLAY",
                                          "EV_PLAYANI_FACE",
                                          "EV_PROCESSINFOS",
                                          "EV_STOPPROCESSINFOS",
                                          "EV_OUTPUTSVM_OVERLAY",
                                          "EV_SNDPLAY",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};
const char* const kMagicNames[] = {"EV_OPEN",      "EV_CLOSE",    "EV_MOVE",       "EV_INVEST",
                                   "EV_CAST",      "EV_SETLEVEL", "EV_SHOWSYMBOL", "EV_SETFRONTSPELL",
                                   "EV_CASTSPELL", "EV_READY",    "EV_UNREADY"};
const char* const kDamageNames[] = {"EV_DAMAGE_ONCE", "EV_DAMAGE_PER_FRAME"};

// These checks stop the build when an enum grows and its table doesn't, or the other way round.
// They compare lengths only, so two names swapped within a table would still compile. oCMsgUseItem
// has no table because it reports no sub-types.
static_assert(std::size(kMovementNames) == oCMsgMovement::EV_MOVE_MAX);
static_assert(std::size(kWeaponNames) == oCMsgWeapon::EV_WEAPON_MAX);
static_assert(std::size(kAttackNames) == oCMsgAttack::EV_ATTACK_MAX);
static_assert(std::size(kStateNames) == oCMsgState::EV_STATE_MAX);
static_assert(std::size(kManipulateNames) == oCMsgManipulate::EV_MANIP_MAX);
static_assert(std::size(kConversationNames) == oCMsgConversation::EV_CONV_MAX);
static_assert(std::size(kMagicNames) == oCMsgMagic::EV_MAGIC_MAX);
static_assert(std::size(kDamageNames) == oCMsgDamage::EV_DAMAGE_MAX);

} // namespace

// ---- the base ------------------------------------------------------------------------------

oCNpcMessage::~oCNpcMessage() {
    // Runs after the destructors of the derived classes. Their plain vob pointers may point to
    // this same object, so they must not release it themselves; this is the one reference the
    // message holds for a vob read from an archive.
    if (m_readReference) m_readReference->Release();
}

// ---- movement ------------------------------------------------------------------------------

oCMsgMovement::oCMsgMovement(TMovementSubType sub, zCVob* vob) : oCNpcMessage(sub), targetVob(vob) {
    // The position is a snapshot: if the vob moves later, targetPos stays where it was. With a
    // null vob, targetPos isn't set here.
    if (vob) targetPos = vob->GetPositionWorld();
}

oCMsgMovement::~oCMsgMovement() {
    // The header only forward-declares zCRoute, so this delete has to stay in a source file that
    // sees the whole class. A null route is fine.
    delete route;
}

void oCMsgMovement::SetRoute(zCRoute* newRoute) {
    // Setting the route the message already has must not delete it, or the next line would store a
    // dangling pointer. Passing null deletes the old route and leaves none, which is how Unarchive
    // clears it. The message owns the new route from here on, so the caller must not delete it.
    if (route != newRoute) delete route;
    route = newRoute;
}

zSTRING oCMsgMovement::MD_GetSubTypeString(int index) {
    return NameOf(kMovementNames, index);
}

zSTRING oCMsgWeapon::MD_GetSubTypeString(int index) {
    return NameOf(kWeaponNames, index);
}

zSTRING oCMsgAttack::MD_GetSubTypeString(int index) {
    return NameOf(kAttackNames, index);
}

zSTRING oCMsgState::MD_GetSubTypeString(int index) {
    return NameOf(kStateNames, index);
}

zSTRING oCMsgManipulate::MD_GetSubTypeString(int index) {
    return NameOf(kManipulateNames, index);
}

zSTRING oCMsgConversation::MD_GetSubTypeString(int index) {
    return NameOf(kConversationNames, index);
}

zSTRING oCMsgMagic::MD_GetSubTypeString(int index) {
    return NameOf(kMagicNames, index);
}

zSTRING oCMsgDamage::MD_GetSubTypeString(int index) {
    return NameOf(kDamageNames, index);
}

// ---- conversation traits -------------------------------------------------------------------

oCMsgConversation::~oCMsgConversation() {
    // refObject is a counted reference only in a wait. In EV_PLAYANI, for example, it may be an
    // animation the message merely points to, and releasing that would take away a reference it
    // never took. The sub-type therefore has to stay the same while a message is being watched.
    if (subType == EV_WAITTILLEND && refObject) refObject->Release();
}

void oCMsgConversation::SetWatchedMessage(zCEventMessage* msg) {
    // The new reference is taken before the old one is given up. If the same message is set again
    // and this wait holds its last reference, the opposite order would free it before it is
    // stored. Passing null just ends the watching.
    if (msg) msg->AddRef();
    if (subType == EV_WAITTILLEND && refObject) refObject->Release();
    refObject = msg;
}

int oCMsgConversation::IsOverlay() {
    switch (subType) {
    case EV_OUTPUT:
    case EV_OUTPUTSVM:
    case EV_CUTSCENE:
    case EV_WAITTILLEND:
    case EV_ASK:
    case EV_WAITFORQUESTION:
    case EV_STOPLOOKAT:
    case EV_STOPPOINTAT:
    case EV_PLAYANI_NOOVERLAY:
    case EV_STOPPROCESSINFOS:
    case EV_SNDPLAY:
    case EV_PRINTSCREEN:
    case EV_STARTFX:
    case EV_STOPFX:
        return 0;
    default:
        // EV_SNDPLAY3D ends up here although EV_SNDPLAY is listed above, so the two sound
        // sub-types differ in this trait. A new sub-type counts as an overlay until it is added to
        // the list.
        return 1; // the rest, and any sub-type beyond the table
    }
}

void oCMsgConversation::Delete() {
    // Other sub-types are marked at once, as in the base class. Only the flag is set; the object
    // itself isn't freed here.
    if (subType != EV_PROCESSINFOS) {
        deleted = 1;
        return;
    }
    // While the info manager is still running, the request is dropped and not remembered: deleted
    // stays as it was, so the caller has to ask again once the dialogue is over.
    if (!oServices::Dialogue().InfoManagerHasFinished()) {
        zERR_MESSAGE(0, 0, "R: Deleting EV_PROCESSINFOS message [FAILED]");
        return;
    }
    zERR_MESSAGE(0, 0, "R: Deleting EV_PROCESSINFOS message [OK]");
    deleted = 1;
}
