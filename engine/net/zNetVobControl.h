#pragma once
// zCNetVobControl: which player controls a vob in a networked game (that player's process
// originates the vob's network-relevant event messages). Control is handed over by the message
// "NETID_HANDOVER" to every player (vob number, 32 bits; new controller's id, 8 bits, 0 for
// none) and moves by itself (Process) to a player whose vob is nearer by a margin once the
// controller's vob is more than 200 units away. The vob's network event manager owns it and
// makes it through the object factory. Neither the vob nor the player is owned; a player record
// that ends leaves every control. Main thread only.
#include "engine/base/zObject.h"

#include <cstdint>

class zCNetMessage;
class zCPlayerInfo;
class zCVob;
class zCWorld;

class zCNetVobControl : public zCObject {
    zCLASS_DECLARATION(zCNetVobControl)
public:
    enum : std::uint16_t { NETID_HANDOVER = 0, NETID_NUM };
    // Squared distance beyond which the controller's vob is far, and the margin a nearer vob
    // must beat (200 units squared).
    static constexpr float kHandOverDistance2 = 40000.0f;

    zCNetVobControl();
    ~zCNetVobControl() override;

    // Stores nothing; warns without a host vob.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // The host vob; no controller, not chained.
    virtual void Init(zCVob* vob);
    virtual int IsLocalChained() { return localChained; }
    // 1 when the controller is the active player.
    virtual int IsLocalControlled();
    virtual int IsPlayerVob() { return 0; }
    virtual void SetLocalChained(int on) { localChained = on; }
    // Logged; sends nothing. Null: nobody controls the vob.
    virtual void SetCtrlPlayer(zCPlayerInfo* player);
    // The controller of that vob's control (its event manager and control made when absent).
    virtual void CopyCtrlState(zCVob* vob);
    // The automatic hand-over: 1 when the vob went to a nearer player.
    virtual int Process();
    // Sets the controller and announces it to every player. Returns 1.
    virtual int HandOverToPlayer(zCPlayerInfo* player);
    // A message of the type to "all" with the vob's number appended, unsent; null while the
    // game runs no network manager.
    virtual zCNetMessage* CreateNetMessage(const std::uint16_t& type);

    zCVob* GetHostVob() const { return hostVob; }
    zCPlayerInfo* GetCtrlPlayer() const { return ctrlPlayer; }

    // The receiving side of "NETID_HANDOVER". Returns 0.
    static int HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCWorld* world);
    // The type's name ("NETID_HANDOVER"); another type reads as its number.
    static zSTRING GetMessageName(std::uint16_t type);
    // What the object factory makes for a vob: a control initialised with it (one reference).
    static zCNetVobControl* CreateForVob(zCVob* vob);

    // A player record's end: no control keeps it as controller.
    static void ForgetPlayer(zCPlayerInfo* player);

private:
    zCVob* hostVob = nullptr;
    zCPlayerInfo* ctrlPlayer = nullptr;
    int localChained = 0;
};

// The network layer's description of a vob in its log lines: class name, "(", object name, "&",
// its number, ")"; "NULL" for none.
zSTRING zNetVobDescription(const zCVob* vob);
// A vob's number in network messages (zCVob::GetVobRefID, 0 for none) and its way back in a
// world (null when none has it).
std::uint32_t zNetVobID(const zCVob* vob);
zCVob* zNetSearchVob(zCWorld* world, std::uint32_t id);
// 32 bits little-endian appended to and read from a message's payload; the read gives false
// when fewer than 4 bytes are left.
void zNetAddU32(zCNetMessage& message, std::uint32_t value);
bool zNetGetU32(zCNetMessage& message, std::uint32_t& value);
