#pragma once
// zCNetEventManager: a vob's event manager in a networked game. A network-relevant message runs
// only at the process that controls the vobs involved, which passes it on to the players of its
// world ("NETID_EM"); a process that does not control them asks the host vob's controller or
// the level master ("NETID_EM_REQ"), or asks the level master to take the other vob under its
// control first ("NETID_EMCTRL_REQ"). Payload of all three: host vob number, other vob number
// (32 bits little-endian each), the packed event message. Owns the host vob's control (counted),
// made on demand; save games store it with the manager. Made only by class name (archives).
// Main thread only.
#include "engine/net/zNetVobControl.h"
#include "engine/world/zEventMan.h"

#include <cstdint>

class zCNetMessage;
class zCWorld;

class zCNetEventManager : public zCEventManager {
    zCLASS_DECLARATION(zCNetEventManager)
public:
    enum : std::uint16_t { NETID_EM = 0, NETID_EM_REQ = 1, NETID_EMCTRL_REQ = 2, NETID_NUM };

    zCNetEventManager() = default;
    explicit zCNetEventManager(zCVob* host) : zCEventManager(host) {}
    // Releases the vob control.
    ~zCNetEventManager() override;

    // The base entries; in a save game then the vob control as an unnamed object.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // The sending side; takes the sender's reference over like the base.
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    // Made through the object factory when absent, unless dontCreate is set.
    zCNetVobControl* GetNetVobControl(int dontCreate) override;

    // The receiving side: 1 when the message ran here as type 0 or 1, else 0.
    static int HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCWorld* world);
    static zSTRING GetMessageName(std::uint16_t type);

private:
    // A message of the type with this manager's payload, targeted by the caller; null without
    // a network manager.
    zCNetMessage* CreateMessage(std::uint16_t type, zCEventMessage* msg, zCVob* other);

    zCNetVobControl* vobCtrl = nullptr; // one reference
};
