#pragma once
// zCNet: the network core. Moves network messages between the players of a networked game:
// datagrams to a player or to each member of a group (never to the active player), stream
// messages on the players' stream connections, and files that follow a message on the stream.
// Received datagrams wait in receive queue 0 until MsgGet hands them on. Every datagram carries
// a per-destination stamp. The queues, sockets, stamps and the transfer buffer are shared by all
// cores; one core at a time is the global znet (the game creates none).
//
// Stream framing: the 11-byte header, the payload; for a file message then the 264-byte file
// block (size, 32-bit little-endian; the file's full path, zero-terminated, in 260 bytes), the
// file's bytes and their CRC-32 (32-bit little-endian). Payload and file bytes move in pieces of
// at most 20480 bytes with a window-message pump between pieces. A received file lands in
// "temp.dat" of the data directory, replaced only when its CRC-32 matches.
//
// Main thread only. lockQueues is a plain flag: MsgPut and MsgGet must not be called while it is
// set.
#include "engine/base/zContainer.h"
#include "engine/net/zNetStatistics.h"
#include "engine/net/zNet_Win32.h"

#include <cstdint>

class zCNetHost;
class zCNetMessage;
class zCNetSession;
class zCPlayerGroup;
class zCPlayerInfo;

// Results of the send and receive steps.
enum : int {
    zNET_RESULT_OK = 0,          // a message was moved
    zNET_RESULT_NOTHING = 6004,  // nothing to move
    zNET_RESULT_RECV_FAILED = 6005,
    zNET_RESULT_SEND_FAILED = 6006,
    zNET_RESULT_NO_STREAM = 6009 // no stream connection was opened
};

// How StreamReadFromPlayer reads: once, or until the length is complete.
enum zTNetStreamReadMode : int { zNET_STREAM_READ_FULL = 0, zNET_STREAM_READ_ONCE = 1 };

constexpr int zNET_QUEUES = 4;
constexpr int zNET_TRANSFER_SIZE = 20480;
constexpr int zNET_FILE_BLOCK_SIZE = 264;
constexpr int zNET_FILE_NAME_SIZE = 260;
// Stamps run 0..100 per destination.
constexpr int zNET_MAX_TIMESTAMP = 100;
// A stream payload or a received file above this is refused (the message dropped).
constexpr std::uint32_t zNET_MAX_STREAM_DATA = 16u * 1024u * 1024u;
constexpr std::uint32_t zNET_MAX_FILE_SIZE = 256u * 1024u * 1024u;
// How long a stream read waits for bytes still missing (ms).
constexpr std::uint32_t zNET_STREAM_TIMEOUT = 10000;

// A first-in first-out ring of messages, grown by 11 slots when full; never shrinks.
class zCNetMessageQueue : public zQUEUE<zCNetMessage> {};

class zCNet {
public:
    // Creates the session of the type (0 IPX, 1 IP) and becomes znetSession's owner; off until
    // EnableNetwork.
    explicit zCNet(std::uint16_t addressType);
    // The same on a given session (taken over), e.g. one bound to chosen local addresses.
    explicit zCNet(zCNetSession* ownedSession);
    // Closes its sockets and deletes the messages still queued.
    virtual ~zCNet();
    zCNet(const zCNet&) = delete;
    zCNet& operator=(const zCNet&) = delete;

    // Closes the stream listener, reopens the datagram socket, clears all stamps. Returns 0.
    int NetReset();
    // Clears the stamps of one player id (0..255); others change nothing. Returns 0.
    int NetReset(int playerID);
    void EnableNetwork(bool on) { networkEnabled = on; }
    bool IsNetworkEnabled() const { return networkEnabled; }

    // The address of the local host name (the socket layer's static record), or null.
    zTNetAddress* GetLocalAddress();
    // Stores the callback and (re)opens the stream listener on the session's stream address
    // with it (null: the listener stays closed). Returns 0.
    int StreamListen(zTNetAcceptCallback callback);
    // 0 with the host's streamHandle set, or 6009 with it null.
    int StreamConnect(zCNetHost& host);
    int StreamDisconnect(zCNetHost& host);

    // Sends at once and deletes the message; 0, or 6006 when it could not go (to every target).
    // A disabled core leaves it alone and returns 0.
    int MsgPut(zCNetMessage* message);
    // Send queue 0: one message / all of them.
    int MsgSendFromQueue();
    int HandleSending();

    // The next message of receive queue index (0..3), or null; the caller owns it. Returns 0.
    int MsgGet(zCNetMessage*& message, std::uint8_t queue);
    // Waiting datagrams into receive queue 0: one / all (6004 when all were queued) / all under
    // the queue lock, with a fault unless that ended in 6004.
    int MsgRecvToQueue();
    int HandleReceiving();
    int Handle();
    // The player's next stream message (and its file), or null: a player without a host gets a
    // fault. Returns the bytes read.
    int MsgGetFromStream(zCPlayerInfo* player, zCNetMessage*& message);
    // Receives until a stream message of the player came, the connection closed or the stream
    // time-out passed: 1 with a message, else 0.
    int WaitForStreamMessage(zCPlayerInfo* player, zCNetMessage*& message);
    void LockQueues(int on) { lockQueues = on; }

    zCNetSession* GetSession() const { return session; }
    zCNetStatistics& GetStatistics() { return statistics; }
    int GetLastResult() const { return lastResult; }
    int GetSendCount() const { return sendCount; }
    int GetRecvCount() const { return recvCount; }
    // The time-out of the stream reads (ms).
    void SetStreamTimeout(std::uint32_t ms) { streamTimeout = ms; }
    std::uint32_t GetStreamTimeout() const { return streamTimeout; }

    // Shared state (tests and the manager's diagnostics).
    static zCNetMessageQueue& GetSendQueue(int index) { return sendQueue[index & 3]; }
    static zCNetMessageQueue& GetRecvQueue(int index) { return recvQueue[index & 3]; }
    static zNET_HANDLE GetDgramHandle() { return handle_dgram_listen; }
    static zNET_HANDLE GetStreamListenHandle() { return handle_stream_listen; }
    static int GetSendStamp(std::uint8_t id) { return sendStamps[id]; }
    static int GetRecvStamp(std::uint8_t id) { return recvStamps[id]; }
    static int IsQueuesLocked() { return lockQueues; }

protected:
    // A stream message through StreamWriteMessage, a datagram through DGramWriteMessage, then the
    // file. 0, or 6006 when something could not be sent (a file that cannot travel: nothing is).
    int Send(zCNetMessage* message);
    int DGramWriteMessage(zCNetMessage* message);
    // The message's size (a failure is counted in sendFailures); the active player gets nothing.
    int DGramWriteToPlayer(zCNetMessage* message, zCPlayerInfo* player);
    int DGramWriteToGroup(zCNetMessage* message, zCPlayerGroup* group);
    // Deletes what message holds, then the next datagram or null. 0, or 6005 on a malformed one.
    int DGramRead(zCNetMessage*& message);
    int StreamWriteMessage(zCNetMessage* message);
    // The length (a failure is counted in sendFailures).
    int StreamWriteToPlayer(const void* data, int length, zCPlayerInfo* player);
    int StreamWriteToGroup(const void* data, int length, zCPlayerGroup* group);
    // The message's size, 0 when nothing came or the header was refused.
    int StreamRead(zCNetMessage*& message, zCPlayerInfo* player);
    // The bytes read (full mode: up to the length, less on a closed peer, an error or time-out).
    int StreamReadFromPlayer(void* buffer, int length, zCPlayerInfo* player, zTNetStreamReadMode mode);
    // The file bytes written, or -1 when the file cannot be opened.
    int StreamWriteFile(zCNetMessage* message);
    // The bytes to the target player and each member of the target group but the active player.
    void StreamWriteToTargets(const zCNetMessage* message, const void* data, int length);
    // The message's file opens, its path fits the file block and its size the limit (warned).
    static bool FileFitsBlock(zCNetMessage* message);
    // 0 when the file arrived whole with its CRC-32 matching, else -1.
    int StreamReadFile(zCNetMessage* message, zCPlayerInfo* player);
    int ApplyTimestamp(zCNetMessage* message, int playerID);
    // Accepts every message.
    int CheckTimestamp(zCNetMessage* message, int senderID);

    // The receive and send steps behind MsgRecvToQueue / HandleReceiving / Handle and
    // MsgSendFromQueue / HandleSending.
    int ReceiveStep();
    int SendStep();
    // Waits (up to the stream time-out) while lockQueues is set; false when it stayed set.
    bool WaitForUnlock();
    void CloseSockets();

    zCNetSession* session = nullptr;
    bool networkEnabled = false;
    zCNetStatistics statistics;
    int lastResult = 0;
    int sendCount = 0;
    int recvCount = 0;
    std::uint32_t streamTimeout = zNET_STREAM_TIMEOUT;
    int sendFailures = 0; // targets a message could not reach, counted up

    static zCNetMessageQueue sendQueue[zNET_QUEUES];
    static zCNetMessageQueue recvQueue[zNET_QUEUES];
    static zCNetMessage* msgPtr;
    static int lockQueues;
    static zTNetAcceptCallback connectCallback;
    static zNET_HANDLE handle_stream_listen;
    static zNET_HANDLE handle_dgram_listen;
    // Every 8-bit player id.
    static int sendStamps[256];
    static int recvStamps[256];
    static std::uint8_t transferBuffer[zNET_TRANSFER_SIZE];
};

// The network core of a networked game (null in the single-player game).
extern zCNet* znet;
