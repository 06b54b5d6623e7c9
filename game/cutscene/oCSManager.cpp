/*
 * Builds the list of command names for cutscene messages and makes the message that belongs to a
 * list position. The constructor and CreateMessage describe the same order twice, once as
 * AddCommand calls and once as case numbers, and nothing but that agreement ties a name to its
 * message. A name added in the middle therefore shifts each later case number, and also the fixed
 * index in CreateOuMessage. The remaining methods make the game's own player and properties for
 * the base manager.
 */
#include "game/cutscene/oCSManager.h"

#include "engine/camera/zCSCamera.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVobScreenFX.h"
#include "game/npc/oNpcMessage.h"
#include "game/cutscene/oCSPlayer.h"
#include "game/story/oCSProps.h"

zCLASS_DEFINITION(oCCSManager, zCCSManager, 0, 0);

const char* const zMENU_SEPARATOR = "SEPARATOR";

namespace {

// Appends the names of the message's sub-types, in that order; the message is released.
void AddNames(oCCSManager& man, void (*add)(oCCSManager&, const zSTRING&), zCEventMessage* msg,
              std::initializer_list<int> subTypes) {
    // One message serves its whole group: the name is asked for by sub-type, so it does not matter
    // with which sub-type the message was constructed.
    for (int sub : subTypes)
        add(man, msg->MD_GetSubTypeString(sub));
    // This gives up the reference that came with new, so the caller passes a fresh message and
    // must not use it afterwards.
    msg->Release();
}

} // namespace

oCCSManager::oCCSManager() {
    // AddNames is a free function; a lambda written inside the constructor has the class's own
    // access to AddCommand and, capturing nothing, converts to the plain function pointer AddNames
    // takes.
    auto add = [](oCCSManager& man, const zSTRING& name) { man.AddCommand(name); };
    const zSTRING separator(zMENU_SEPARATOR);
    AddNames(*this, add, new zCEventCore(zEVENT_TRIGGER), {zEVENT_TRIGGER});
    // A separator uses up a position: the trigger is 0, this entry 1, and the movement names start
    // at 2.
    AddCommand(separator);
    AddNames(*this, add, new oCMsgMovement,
             {oCMsgMovement::EV_GOTOVOB, oCMsgMovement::EV_GOROUTE, oCMsgMovement::EV_GOTOFP,
              oCMsgMovement::EV_TURNTOVOB, oCMsgMovement::EV_SETWALKMODE});
    AddCommand(separator);
    AddNames(*this, add, new oCMsgConversation(oCMsgConversation::EV_PLAYANISOUND, zSTRING(), zSTRING()),
             {oCMsgConversation::EV_PLAYANISOUND, oCMsgConversation::EV_PLAYANI, oCMsgConversation::EV_PLAYSOUND,
              oCMsgConversation::EV_LOOKAT});
    AddCommand(separator);
    AddNames(*this, add, new oCMsgManipulate(oCMsgManipulate::EV_USEMOB),
             {oCMsgManipulate::EV_USEMOB, oCMsgManipulate::EV_USEITEM});
    AddCommand(separator);
    AddNames(*this, add, new zCEventScreenFX(zCEventScreenFX::zEVENT_BLEND_FADEIN, 0.0f, zCOLOR(0u), 0.0f),
             {zCEventScreenFX::zEVENT_BLEND_FADEIN, zCEventScreenFX::zEVENT_BLEND_FADEOUT});
    AddCommand(separator);
    AddNames(*this, add, new zCCSCamera_EventMsgActivate, {EV_CAM_SETPOSREFERENCE, EV_CAM_SETTARGETREFERENCE});
    AddCommand(separator);
    AddNames(*this, add, new zCCSCamera_EventMsg, {EV_CAM_PLAY, EV_CAM_STOP});
}

zCEventMessage* oCCSManager::CreateMessage(int index) {
    using M = oCMsgMovement;
    using C = oCMsgConversation;
    using P = oCMsgManipulate;
    // The numbers left out, 1, 7, 12, 15, 18 and 21, are the separators' positions and fall to the
    // default with whatever lies outside 0 to 23.
    switch (index) {
    case 0: return new zCEventCore(zEVENT_TRIGGER);
    case 2: return new M(M::EV_GOTOVOB, 0);
    case 3: return new M(M::EV_GOROUTE, 0);
    case 4: return new M(M::EV_GOTOFP, 0);
    case 5: return new M(M::EV_TURNTOVOB, 0);
    case 6: return new M(M::EV_SETWALKMODE, 0);
    case 8: return new C(C::EV_PLAYANISOUND);
    case 9: return new C(C::EV_PLAYANI);
    case 10: return new C(C::EV_PLAYSOUND);
    case 11: return new C(C::EV_LOOKAT);
    case 13: return new P(P::EV_USEMOB);
    case 14: return new P(P::EV_USEITEM);
    case 16: return new zCEventScreenFX(zCEventScreenFX::zEVENT_BLEND_FADEIN, 0.0f, zCOLOR(0u), 0.0f);
    case 17: return new zCEventScreenFX(zCEventScreenFX::zEVENT_BLEND_FADEOUT, 0.0f, zCOLOR(0u), 0.0f);
    // The two camera reference messages also get an empty reference name and a null vob before
    // they are handed out.
    case 19: {
        auto* msg = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
        msg->MD_SetVobRefName(zSTRING());
        msg->MD_SetVobParam(nullptr);
        return msg;
    }
    case 20: {
        auto* msg = new zCCSCamera_EventMsgActivate(EV_CAM_SETTARGETREFERENCE);
        msg->MD_SetVobRefName(zSTRING());
        msg->MD_SetVobParam(nullptr);
        return msg;
    }
    case 22: return new zCCSCamera_EventMsg(EV_CAM_PLAY);
    case 23: return new zCCSCamera_EventMsg(EV_CAM_STOP);
    default: return nullptr;
    }
}

zCEventMessage* oCCSManager::CreateOuMessage() {
    // Position 8 follows from the list: trigger 0, separator 1, five movements 2 to 6, separator
    // 7, then EV_PLAYANISOUND.
    return CreateMessage(8);
}

zCCSPlayer* oCCSManager::CreateCutscenePlayer(zCWorld* world) {
    auto* player = new oCCSPlayer;
    player->SetOwnerWorld(world);
    // The player has its world before it enters the manager's list.
    InsertPlayerInList(player);
    return player;
}

zCCSProps* oCCSManager::CreateProperties() {
    return new oCCSProps;
}
