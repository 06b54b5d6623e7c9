/*
 * Decides for an event message whether it runs here, goes out over the network, or both. OnMessage
 * is the sending side and chooses by who controls the two vobs; HandleNetMessage is the receiving
 * side, which unpacks what CreateMessage packed and runs the event through the base class. A
 * process that only sends a request drops its own copy, and the event can come back to it as
 * NETID_EM once the receiver passes it on. Each path that holds an event message gives up its
 * reference once, through the base OnMessage or Release.
 */
#include "engine/net/zNetEventMan.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/net/zWorldInfo.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION(zCNetEventManager, zCEventManager, 0, 0);

namespace {

// Indexed by message type, so the order must follow the NETID_ enum.
const char* const kMessageNames[zCNetEventManager::NETID_NUM] = {"NETID_EM", "NETID_EM_REQ", "NETID_EMCTRL_REQ"};

// Log text such as "NAME(1): other -> host", where 1 marks a net-relevant message.
zSTRING MessageText(zCEventMessage* msg, zCVob* other, zCVob* host) {
    return msg->MD_GetSubTypeString(msg->GetSubType()) + "(" + zSTRING(msg->IsNetRelevant() ? 1 : 0) +
           "): " + zNetVobDescription(other) + " -> " + zNetVobDescription(host);
}

zSTRING PlayerName(const zCPlayerInfo* player) {
    return player ? player->GetName() : zSTRING();
}

// The vob control of the vob's event manager when it is a network event manager, never made.
zCNetVobControl* ExistingControl(zCVob* vob) {
    // The 1 passed to GetEM and GetNetVobControl means "do not create": asking who controls a vob
    // must not give it a control as a side effect.
    auto* em = vob ? dynamic_cast<zCNetEventManager*>(vob->GetEM(1)) : nullptr;
    return em ? em->GetNetVobControl(1) : nullptr;
}

} // namespace

zSTRING zCNetEventManager::GetMessageName(std::uint16_t type) {
    // Type 1 gives "NETID_EM_REQ"; a type outside the table, say 7, gives its number "7", so a bad
    // type from the network can still be logged.
    if (type < NETID_NUM) return zSTRING(kMessageNames[type]);
    return zSTRING(int(type));
}

zCNetEventManager::~zCNetEventManager() {
    if (vobCtrl) vobCtrl->Release();
    vobCtrl = nullptr;
}

zCNetVobControl* zCNetEventManager::GetNetVobControl(int dontCreate) {
    if (vobCtrl || dontCreate) return vobCtrl;
    // Without an object factory the result stays null even when creation was asked for, so callers
    // test it. The factory's reference is the one the destructor releases.
    vobCtrl = zfactory ? zfactory->CreateNetVobControl(GetHostVob()) : nullptr;
    if (vobCtrl) zERR_MESSAGE(9, 0, "B: EM: VobController created for " + zNetVobDescription(GetHostVob()));
    return vobCtrl;
}

void zCNetEventManager::Archive(zCArchiver& arc) {
    zCEventManager::Archive(arc);
    if (arc.InSaveGame()) arc.WriteObject(vobCtrl);
}

void zCNetEventManager::Unarchive(zCArchiver& arc) {
    zCEventManager::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    // Makes a control if there is none, so that the archive normally has an object to read into.
    zCNetVobControl* present = GetNetVobControl(0);
    // read into the present control (no reference added), or a new one in its place
    zCObject* read = present ? arc.ReadObject(present) : arc.ReadObjectNextAs<zCNetVobControl>();
    // The archive may hold an object of another class; the cast is made only after the class
    // definition confirms a zCNetVobControl.
    auto* control = read && zCObject::CheckInheritance(&zCNetVobControl::classDef, read->_GetClassDef())
                        ? static_cast<zCNetVobControl*>(read)
                        : nullptr;
    // The control was filled in place and its one reference is already held, so there is nothing
    // to swap or release.
    if (read && read == present) return;
    // From here the archive gave something else: the old control goes, and a null or wrongly typed
    // object leaves the manager without one.
    if (present) present->Release();
    vobCtrl = control; // the read's reference
    if (read && !control) read->Release();
}

zCNetMessage* zCNetEventManager::CreateMessage(std::uint16_t type, zCEventMessage* msg, zCVob* other) {
    if (!znetman) return nullptr;
    zCNetMessage* message = znetman->CreateNetMessage(type, this);
    if (!message) return nullptr;
    // The order host, other, packed event is the wire format; HandleNetMessage reads it back in
    // the same sequence, so both must change together.
    zNetAddU32(*message, zNetVobID(GetHostVob()));
    zNetAddU32(*message, zNetVobID(other));
    zCBuffer packed;
    msg->PackToBuffer(packed, this);
    if (packed.GetSize() > 0) message->Add(packed.GetBuffer(), packed.GetSize());
    return message;
}

void zCNetEventManager::OnMessage(zCEventMessage* msg, zCVob* other) {
    if (!msg) return;
    zCVob* host = GetHostVob();
    zERR_MESSAGE(9, 0, "B: EM: " + MessageText(msg, other, host));
    // Events that are not net-relevant stay in this process and run at once.
    if (!msg->IsNetRelevant()) {
        zCEventManager::OnMessage(msg, other);
        return;
    }
    // The payload needs the numbers of both vobs, so an event without the other vob is run here
    // and never sent.
    if (!other) {
        zERR_WARNING("B: EM: otherVob is NULL: " + msg->MD_GetSubTypeString(msg->GetSubType()));
        zCEventManager::OnMessage(msg, nullptr);
        return;
    }
    zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    zCWorldInfo* world = active ? active->GetWorldInfo() : nullptr;
    if (!world || !znetman) {
        // no network game to keep in step: the message runs here
        zERR_WARNING("B: EM: no network game (active player in a world, network manager) for " +
                     msg->MD_GetSubTypeString(msg->GetSubType()) + ": handled here");
        zCEventManager::OnMessage(msg, other);
        return;
    }
    zCPlayerInfo* levelMaster = world->GetLevelMaster();
    zCPlayerGroup* group = world->GetPlayerGroup();
    zCNetVobControl* otherCtrl = ExistingControl(other);
    // Looked up without creating, because a missing control is itself an answer that steers the
    // choice below.
    zCNetVobControl* hostCtrl = GetNetVobControl(1);
    if (otherCtrl && !otherCtrl->GetCtrlPlayer())
        zERR_WARNING("B: EM: VobCtrl of otherVob " + zNetVobDescription(other) + " exists but no CtrlPlayer is defined");
    if (hostCtrl && !hostCtrl->GetCtrlPlayer())
        zERR_WARNING("B: EM: VobCtrl of hostVob " + zNetVobDescription(host) + " exists but no CtrlPlayer is defined");

    // The other vob has a controlling player. If that is this process, the host vob's control
    // decides between running the event here and asking for it.
    if (otherCtrl && otherCtrl->GetCtrlPlayer()) {
        if (!otherCtrl->IsLocalControlled()) {
            // the controlling process originates it
            msg->Release();
            return;
        }
        // Both vobs are controlled here, so no permission is needed: the others are told and the
        // event runs at once. The group send leaves out the active player, so it does not run
        // twice here.
        if (hostCtrl && hostCtrl->IsLocalControlled()) {
            zERR_MESSAGE(9, 0, "B: EM: ... Send EM to everybody in the same level.");
            if (zCNetMessage* message = CreateMessage(NETID_EM, msg, other)) {
                message->SetTarget(group);
                message->Send();
            }
            zCEventManager::OnMessage(msg, other);
            return;
        }
        // The host vob's controller decides about events on it; with no such player the level
        // master does.
        zCPlayerInfo* target = hostCtrl && hostCtrl->GetCtrlPlayer() ? hostCtrl->GetCtrlPlayer() : nullptr;
        if (target)
            zERR_MESSAGE(9, 0, "B: EM: ... Send EM (EM_REQ) to " + PlayerName(target));
        else
            zERR_MESSAGE(9, 0, "B: EM: ... Send EM (EM_REQ) to levelmaster " + PlayerName(levelMaster));
        if (zCNetMessage* message = CreateMessage(NETID_EM_REQ, msg, other)) {
            message->SetTarget(target ? target : levelMaster);
            message->Send();
        }
        // The event does not run here yet; only the request travels, and this copy is given up.
        msg->Release();
        return;
    }
    // Nobody controls the other vob as far as this process knows, so the level master is asked to
    // assign it and to run the event.
    zERR_MESSAGE(9, 0, "B: EM: ... Send EM (CTRL_REQ) to levelmaster " + PlayerName(levelMaster));
    if (zCNetMessage* message = CreateMessage(NETID_EMCTRL_REQ, msg, other)) {
        message->SetTarget(levelMaster);
        message->Send();
    }
    msg->Release();
}

int zCNetEventManager::HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCWorld* world) {
    if (!message || !message->GetBuffer()) return 0;
    const zSTRING name = GetMessageName(type);
    std::uint32_t hostID = 0, otherID = 0;
    if (!zNetGetU32(*message, hostID) || !zNetGetU32(*message, otherID)) {
        zERR_WARNING("B: EM: Dropped network-message " + name + ": it ends before its vobs");
        return 0;
    }
    zCVob* host = zNetSearchVob(world, hostID);
    zCVob* other = zNetSearchVob(world, otherID);
    if (!host || !other) {
        zERR_WARNING("B: EM: Dropped network-message " + name + ": no vob " +
                     zSTRING(static_cast<unsigned int>(host ? otherID : hostID)) + " in the world");
        return 0;
    }
    // The event runs on the host vob's manager, so a manager of another class ends the handling
    // here.
    auto* hostEM = dynamic_cast<zCNetEventManager*>(host->GetEM());
    if (!hostEM) {
        zERR_WARNING("B: EM: Dropped network-message " + name + ": the event manager of " +
                     zNetVobDescription(host) + " is no network event manager");
        return 0;
    }
    auto* otherEM = dynamic_cast<zCNetEventManager*>(other->GetEM(1));
    zCNetVobControl* otherCtrl = otherEM ? otherEM->GetNetVobControl(1) : nullptr;
    // Reading goes on behind the two vob numbers taken above, so this must come after them.
    zCEventMessage* msg = zCEventMessage::CreateFromBuffer(*message->GetBuffer(), hostEM);
    if (!msg) {
        zERR_WARNING("B: EM: Dropped network-message " + name + ": its event message cannot be read");
        return 0;
    }
    zERR_MESSAGE(9, 0, "B: EM: recved EM: " + MessageText(msg, other, host));
    zCPlayerInfo* sender = zCPlayerGroup::allPlayerGroup.GetPlayerByID(message->GetSenderID());
    // The two request types need the sender's world, because passOn sends to that world's player
    // group. A plain NETID_EM is not passed on and does without it.
    if (!sender || (type != NETID_EM && !sender->GetWorldInfo())) {
        zERR_WARNING("B: EM: Dropped network-message " + name + " from " +
                     (sender ? "player " + sender->GetName() + " in no world"
                             : "unknown player " + zSTRING(int(message->GetSenderID()))));
        msg->Release();
        return 0;
    }
    // Repeats the received payload as NETID_EM to the players of the sender's world. Call it only
    // for types whose sender was checked for a world, since it uses that world untested.
    auto passOn = [&] {
        zERR_MESSAGE(9, 0, "B: EM: ... Send EM");
        if (!znetman) return;
        std::uint16_t em = NETID_EM;
        if (zCNetMessage* copy = znetman->CreateNetMessage(em, hostEM)) {
            copy->CopyFrom(*message);
            copy->SetTarget(sender->GetWorldInfo()->GetPlayerGroup());
            copy->Send();
        }
    };
    switch (type) {
    case NETID_EM:
        // The qualified call goes past this class's own OnMessage, which would treat the event as
        // a new one and send it out again.
        hostEM->zCEventManager::OnMessage(msg, other);
        return 1;
    case NETID_EM_REQ:
        passOn();
        hostEM->zCEventManager::OnMessage(msg, other);
        return 1;
    case NETID_EMCTRL_REQ:
        // The first request wins: once the other vob has a control, a later one is dropped. It is
        // also dropped when that vob has no network event manager yet.
        if (otherCtrl || !otherEM) {
            msg->Release();
            return 0;
        }
        // The requester becomes the controlling player before the event is passed on and run.
        if (zCNetVobControl* control = otherEM->GetNetVobControl(0)) control->HandOverToPlayer(sender);
        passOn();
        hostEM->zCEventManager::OnMessage(msg, other);
        // The event ran here, yet the result is 0; 1 is kept for the other two types.
        return 0;
    default:
        msg->Release();
        return 0;
    }
}
