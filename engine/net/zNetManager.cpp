/*
 * Drives a networked game frame by frame: it sends pings on a timer and hands received messages to
 * the class their id names. Outgoing messages start in CreateNetMessage, which packs the sender's
 * class and a type into the id. Incoming ones go from ProcessMessages to Temp_HandleNetMessage,
 * which decodes that id, calls HandleNetMessage and then deletes the message. For a ping, SendPing
 * starts the player's clock, the receiving side answers through SendPingReply, and the reply stops
 * the clock.
 */
#include "engine/net/zNetManager.h"

#include "engine/base/zError.h"
#include "engine/net/zNet.h"
#include "engine/net/zNetEventMan.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetVobControl.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION(zCNetManager, zCObject, 0, 0);

zCNetManager* znetman = nullptr;

zCNetManager::zCNetManager() {
    timer.ResetTimer();
}

// Class id 4 with type 1 gives 5 in the high half and 2 in the low half: 0x00050002. Because of
// the plus 1, an id of 0 names no class.
std::uint32_t zCNetManager::MakeMessageID(const zCClassDef& classDef, std::uint16_t type) {
    const std::uint32_t cls = static_cast<std::uint16_t>(classDef.GetClassID() + 1);
    return cls << 16 | static_cast<std::uint16_t>(type + 1);
}

bool zCNetManager::DecodeMessageID(std::uint32_t id, zCClassDef*& classDef, std::uint16_t& type) {
    // A high half of 0 wraps to 65535 here, which the range check below turns down as long as the
    // registry holds no more than 65535 classes.
    const auto cls = static_cast<std::uint16_t>((id >> 16) - 1);
    type = static_cast<std::uint16_t>((id & 0xFFFF) - 1);
    classDef = nullptr;
    if (cls >= zCClassDef::GetNum()) return false;
    classDef = zCClassDef::classDefList.GetSafe(cls);
    return classDef != nullptr;
}

void zCNetManager::Process() {
    timer.ResetTimer();
    const std::uint32_t passed = timer.GetFrameTime();
    timeSincePing += passed;
    timeSinceWorldTime += passed;
    if (timeSincePing > kPingInterval) {
        SendPing();
        // The surplus is dropped, not carried over: 4990 ms plus a 30 ms frame pings at 5020 and
        // counts again from 0.
        timeSincePing = 0;
    }
    if (timeSinceWorldTime > kWorldTimeInterval) {
        SendWorldTime();
        timeSinceWorldTime = 0;
    }
    ProcessMessages();
}

void zCNetManager::SendPing() {
    if (!zCPlayerInfo::GetActivePlayer()) return;
    zCPlayerGroup& all = zCPlayerGroup::allPlayerGroup;
    int pos = 0;
    for (zCPlayerInfo* p = all.GetFirstPlayer(pos); p; p = all.GetNextPlayer(pos)) {
        std::uint16_t type = NETID_PING;
        if (zCNetMessage* message = CreateNetMessage(type, this)) {
            message->SetTarget(p);
            message->Send();
        }
        // Only the player is touched here, since the message may already be deleted once Send
        // returns.
        p->SetPingStart();
    }
}

void zCNetManager::SendPingReply(zCPlayerInfo* player) {
    if (!player) return;
    std::uint16_t type = NETID_PING_REPLY;
    if (zCNetMessage* message = CreateNetMessage(type, this)) {
        message->SetTarget(player);
        message->Send();
    }
}

void zCNetManager::ProcessMessages() {
    if (!znet) return;
    znet->Handle();
    zCNetMessage* message = nullptr;
    // One message is taken a call, so a burst of ten needs ten calls of Process.
    znet->MsgGet(message, 0);
    if (!message) return;
    Temp_HandleNetMessage(message, GetMessageWorld(*message));
}

zCWorld* zCNetManager::GetMessageWorld(const zCNetMessage& message) {
    const zCPlayerInfo* sender = zCPlayerGroup::allPlayerGroup.GetPlayerByID(message.GetSenderID());
    if (sender && sender->GetPlayerVob() && sender->GetPlayerVob()->GetHomeWorld())
        return sender->GetPlayerVob()->GetHomeWorld();
    const zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    if (!active || !active->GetPlayerVob()) return nullptr;
    // a message from another level names vobs of a world this process does not hold
    if (sender && sender->GetWorldInfo() && active->GetWorldInfo() &&
        sender->GetWorldInfo() != active->GetWorldInfo())
        return nullptr;
    return active->GetPlayerVob()->GetHomeWorld();
}

zCNetMessage* zCNetManager::CreateNetMessage(const std::uint16_t& type, zCObject* sender) {
    if (!sender) return nullptr;
    const std::uint32_t id = MakeMessageID(*sender->_GetClassDef(), type);
    return new zCNetMessage(id, kMessageCapacity);
}

int zCNetManager::HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCClassDef* classDef,
                                   zCWorld* world) {
    if (!message || !classDef) return 0;
    // The manager's own messages need a known sender, either to answer it or to stop its ping
    // clock. They return 0 even when handled.
    if (classDef == &zCNetManager::classDef) {
        zCPlayerInfo* sender = zCPlayerGroup::allPlayerGroup.GetPlayerByID(message->GetSenderID());
        if (!sender) return 0;
        if (type == NETID_PING)
            SendPingReply(sender);
        else if (type == NETID_PING_REPLY)
            sender->SetPingEnd();
        return 0;
    }
    if (classDef == &zCNetEventManager::classDef) return zCNetEventManager::HandleNetMessage(message, type, world);
    if (classDef == &zCNetVobControl::classDef) return zCNetVobControl::HandleNetMessage(message, type, world);
    return 0;
}

int zCNetManager::Temp_HandleNetMessage(zCNetMessage*& message, zCWorld* world) {
    if (!message) return 0;
    zCClassDef* classDef = nullptr;
    std::uint16_t type = 0;
    int result = 0;
    if (DecodeMessageID(message->GetID(), classDef, type))
        result = HandleNetMessage(message, type, classDef, world);
    else
        zERR_WARNING("B: NETMAN: Dropped network-message " + zSTRING(static_cast<unsigned int>(message->GetID())) +
                     ": its class id is outside the class registry");
    // The message ends here whether or not a class took it, so a handler must neither delete it
    // nor keep the pointer.
    delete message;
    message = nullptr;
    return result;
}
