#pragma once
// zCNetManager: the per-frame driver of a networked game: every 5 s (of its own timer, at most
// 100 ms counted a call) a ping to each player, one received message a call handed to its
// class's handler, and the messages a class sends, their id made of the class's registry id and
// the message type (each plus 1, high and low half). The game creates none (znetman stays null).
// Main thread only.
#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"

#include <cstdint>

class zCNetMessage;
class zCPlayerInfo;
class zCWorld;

class zCNetManager : public zCObject {
    zCLASS_DECLARATION(zCNetManager)
public:
    enum : std::uint16_t { NETID_PING = 0, NETID_PING_REPLY = 1 };
    static constexpr std::uint32_t kMessageCapacity = 512;
    static constexpr std::uint32_t kPingInterval = 5000;
    static constexpr std::uint32_t kWorldTimeInterval = 6000;

    zCNetManager();
    ~zCNetManager() override = default;

    // The per-frame step: time, pings, one received message.
    virtual void Process();
    // A new message of the sender's class and the type with room for 512 payload bytes; null
    // without a sender.
    virtual zCNetMessage* CreateNetMessage(const std::uint16_t& type, zCObject* sender);
    // Hands a received message to its class's handler: the handler's result, 0 when none took it.
    virtual int HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCClassDef* classDef,
                                 zCWorld* world);
    // Decodes class and type, handles the message, deletes it and clears the pointer.
    int Temp_HandleNetMessage(zCNetMessage*& message, zCWorld* world);
    // The world a received message is about: the one its sender's vob is in here; else, when
    // the sender is not known to be in another world than the active player, the active
    // player's. Null when neither is known.
    static zCWorld* GetMessageWorld(const zCNetMessage& message);

    // The message id of a class's message type, and the way back (false: the class id is
    // outside the registry).
    static std::uint32_t MakeMessageID(const zCClassDef& classDef, std::uint16_t type);
    static bool DecodeMessageID(std::uint32_t id, zCClassDef*& classDef, std::uint16_t& type);

    zCTimer& GetTimer() { return timer; }
    std::uint32_t GetTimeSincePing() const { return timeSincePing; }
    std::uint32_t GetTimeSinceWorldTime() const { return timeSinceWorldTime; }

protected:
    // Lets the network core take in what arrived, then handles one message of receive queue 0
    // in the world it is about.
    virtual void ProcessMessages();
    // A ping to every member of "all" (the active player too) when there is an active player.
    void SendPing();
    void SendPingReply(zCPlayerInfo* player);
    // The world-time tick carries nothing yet.
    void SendWorldTime() {}

private:
    zCTimer timer;
    std::uint32_t timeSincePing = 0;
    std::uint32_t timeSinceWorldTime = 0;
};

// The network manager of a networked game (null in the single-player game).
extern zCNetManager* znetman;
