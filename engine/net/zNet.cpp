/*
 * Carries messages between this process and the hosts of players, as datagrams or over stream
 * connections, which also carry files. MsgPut sends at once, while SendStep works off
 * sendQueue[0]. Incoming datagrams pass through ReceiveStep into recvQueue[0], where MsgGet
 * fetches them; stream messages skip the queues and are read straight from one player's stream.
 * Queues, listening sockets, stamps and the transfer buffer are static, so all zCNet objects share
 * them. MsgPut and MsgGet do nothing while networkEnabled is false, as the constructor leaves it.
 */
#include "engine/net/zNet.h"

#include "engine/window/zWin32.h"
#include "engine/base/zChecksum.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"

#include <algorithm>
#include <cstring>

zCNet* znet = nullptr;

zCNetMessageQueue zCNet::sendQueue[zNET_QUEUES];
zCNetMessageQueue zCNet::recvQueue[zNET_QUEUES];
// The message a send or receive step is working on; null again when the step returns.
zCNetMessage* zCNet::msgPtr = nullptr;
int zCNet::lockQueues = 0;
zTNetAcceptCallback zCNet::connectCallback = nullptr;
zNET_HANDLE zCNet::handle_stream_listen = nullptr;
zNET_HANDLE zCNet::handle_dgram_listen = nullptr;
// The stamp the next datagram to each player id will carry; ids run from 0 to 255.
int zCNet::sendStamps[256] = {};
int zCNet::recvStamps[256] = {};
// Scratch space for file pieces being sent and for stream data being received. The next such call
// overwrites it, so its contents must be used up before that.
std::uint8_t zCNet::transferBuffer[zNET_TRANSFER_SIZE] = {};

namespace {

// Low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The signed difference keeps working when the clock wraps. With the time at 0xFFFFFFF0 and the
// deadline at 0x10 it is -32, so the deadline is still ahead, where a plain comparison would call
// it passed. This holds for spans below 2^31 ticks.
bool Passed(std::uint32_t deadline) { return static_cast<std::int32_t>(sysGetTime() - deadline) >= 0; }

zNET_HANDLE StreamOf(const zCPlayerInfo* player) {
    const zCNetHost* host = player ? player->GetNetHost() : nullptr;
    return host ? host->GetStreamHandle() : nullptr;
}

// A port 0 asked the system for a free one: the session keeps the one it chose.
bool WantsFreePort(const zTNetAddress& a) { return a.type == zNET_ADDR_IP && a.GetPort() == 0; }

// The last part of a path, "" for one that names no file.
zSTRING PlainFileName(const char* name) {
    // start moves behind each separator, so "a\b/c.txt" and "c:c.txt" both leave "c.txt", and a
    // path that ends in a separator leaves an empty name.
    const char* start = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const zSTRING plain(start);
    if (plain == "." || plain == "..") return zSTRING();
    return plain;
}

} // namespace

zCNet::zCNet(std::uint16_t addressType) : zCNet(new zCNetSession(addressType)) {}

// Takes ownership of the session, which the destructor deletes. The session has to be in place
// before NetReset, which reads its address and opens the datagram socket.
zCNet::zCNet(zCNetSession* ownedSession) : session(ownedSession) {
    statistics.bytesSent = statistics.packetsSent = statistics.bytesRecv = statistics.packetsRecv = 0;
    statistics.lostRecv = statistics.lostSend = 0;
    znetSession = session;
    if (!session || !session->IsProtocolSupported()) zERR_FAULT("B: (zCNet::construct) Session could not be initialized");
    NetReset();
    sendCount = 0;
    recvCount = 0;
    networkEnabled = false;
}

zCNet::~zCNet() {
    NetReset();
    // NetReset reopens the datagram socket; with the core gone nothing may hold it.
    CloseSockets();
    // what was received or queued for a network that is gone goes with it
    for (int q = 0; q < zNET_QUEUES; ++q) {
        while (zCNetMessage* m = recvQueue[q].Pop()) delete m;
        while (zCNetMessage* m = sendQueue[q].Pop()) delete m;
    }
    // The globals are cleared only if they still point here, so destroying an older core leaves a
    // newer one registered.
    if (znetSession == session) znetSession = nullptr;
    if (znet == this) znet = nullptr;
    delete session;
}

void zCNet::CloseSockets() {
    if (handle_stream_listen) netClose(handle_stream_listen);
    handle_stream_listen = nullptr;
    if (handle_dgram_listen) netClose(handle_dgram_listen);
    handle_dgram_listen = nullptr;
    connectCallback = nullptr;
}

// Closes both listening sockets but reopens only the datagram one; stream listening stays off
// until StreamListen is called again. The session is reset first because the new socket takes its
// address from it. The result is 0 on failure too.
int zCNet::NetReset() {
    if (!session) {
        zERR_FAULT("B: (zCNet::NetReset) \"session\" is not defined.");
        return 0;
    }
    session->Reset();
    connectCallback = nullptr;
    if (handle_stream_listen) netClose(handle_stream_listen);
    handle_stream_listen = nullptr;
    if (handle_dgram_listen) netClose(handle_dgram_listen);
    handle_dgram_listen = nullptr;
    if (session->IsProtocolSupported()) {
        handle_dgram_listen = netListenPacket(&session->GetDgramAddr());
        if (handle_dgram_listen && WantsFreePort(session->GetDgramAddr()))
            session->SetBoundAddrs(netGetLocalAddr(handle_dgram_listen), nullptr);
    }
    std::fill(std::begin(sendStamps), std::end(sendStamps), 0);
    std::fill(std::begin(recvStamps), std::end(recvStamps), 0);
    return 0;
}

int zCNet::NetReset(int playerID) {
    if (playerID >= 0 && playerID <= 255) {
        sendStamps[playerID] = 0;
        recvStamps[playerID] = 0;
    }
    return 0;
}

zTNetAddress* zCNet::GetLocalAddress() { return netGetHostAddr(netGetLocalHost()); }

// A null callback, or a missing session, just stops listening. The old listener is closed before a
// new one opens, since both would ask for the session's stream address.
int zCNet::StreamListen(zTNetAcceptCallback callback) {
    connectCallback = session ? callback : nullptr;
    if (handle_stream_listen) netClose(handle_stream_listen);
    handle_stream_listen = nullptr;
    if (connectCallback) {
        handle_stream_listen = netListenStream(&session->GetStreamAddr(), connectCallback);
        if (handle_stream_listen && WantsFreePort(session->GetStreamAddr()))
            session->SetBoundAddrs(nullptr, netGetLocalAddr(handle_stream_listen));
    }
    return 0;
}

// The handle is stored even when it is null, so after a failed connect StreamOf reports no stream.
int zCNet::StreamConnect(zCNetHost& host) {
    zNET_HANDLE handle = netConnect(&host.GetStreamAddr());
    host.SetStreamHandle(handle);
    return handle ? zNET_RESULT_OK : zNET_RESULT_NO_STREAM;
}

int zCNet::StreamDisconnect(zCNetHost& host) {
    if (host.GetStreamHandle()) netClose(host.GetStreamHandle());
    host.SetStreamHandle(nullptr);
    return 0;
}

bool zCNet::WaitForUnlock() {
    // Nothing on this thread clears the flag while we wait, so the wait is bounded.
    const std::uint32_t deadline = sysGetTime() + streamTimeout;
    while (lockQueues) {
        if (Passed(deadline)) {
            zERR_WARNING("B: (zCNet) The queues stayed locked");
            return false;
        }
        sysEvent();
    }
    return true;
}

// ---- sending -----------------------------------------------------------------------------------

int zCNet::ApplyTimestamp(zCNetMessage* message, int playerID) {
    if (!message || playerID < 0 || playerID > 255) return 0;
    // The message gets the current stamp before the counter moves. A datagram stamped
    // zNET_MAX_TIMESTAMP is followed by one stamped 0. The counter of player 0 does not advance.
    message->SetTimestamp(static_cast<std::uint8_t>(sendStamps[playerID]));
    if (playerID > 0 && ++sendStamps[playerID] > zNET_MAX_TIMESTAMP) sendStamps[playerID] = 0;
    return 0;
}

int zCNet::CheckTimestamp(zCNetMessage*, int) { return 0; }

// The return value is the message size even when netSend fails; a failure shows only in
// sendFailures, which Send compares before and after.
int zCNet::DGramWriteToPlayer(zCNetMessage* message, zCPlayerInfo* player) {
    const zCNetHost* host = player ? player->GetNetHost() : nullptr;
    if (!message || !host) {
        zERR_WARNING("B: (zCNet::DGramWriteToPlayer) Could not send message: the player has no network host");
        ++sendFailures;
        return 0;
    }
    // The local player is never sent its own datagrams.
    if (player->IsActive()) return static_cast<int>(message->GetSize());
    // The stamp is written into the message itself, so it must be set for this player just before
    // sending: in a group send the same message goes out once per member with a different stamp.
    ApplyTimestamp(message, player->GetID());
    const int size = static_cast<int>(message->GetSize());
    if (netSend(&host->GetDgramAddr(), message->GetPtr(), size, nullptr)) {
        statistics.AddPacketSend(size);
    } else {
        zERR_WARNING(zSTRING("B: (zCNet::DGramWriteToPlayer) Could not send message: ") + zSTRING(netGetLastErrorString()));
        zERR_WARNING(zSTRING("B: (zCNet::DGramWriteToPlayer) ... ") + host->GetReadableAddr() + ":" +
                     zSTRING(static_cast<int>(host->GetDgramAddr().GetPort())) + "(" +
                     zSTRING(static_cast<int>(host->GetDgramAddr().type)) + ")");
        ++sendFailures;
    }
    return size;
}

// Returns the size of one message, not the sum over the members, and 0 for an empty group.
int zCNet::DGramWriteToGroup(zCNetMessage* message, zCPlayerGroup* group) {
    if (!message || !group) return 0;
    int pos = 0;
    for (zCPlayerInfo* p = group->GetFirstPlayer(pos); p; p = group->GetNextPlayer(pos))
        DGramWriteToPlayer(message, p);
    return group->GetNumPlayers() > 0 ? static_cast<int>(message->GetSize()) : 0;
}

int zCNet::DGramWriteMessage(zCNetMessage* message) {
    zCPlayerInfo* player = nullptr;
    zCPlayerGroup* group = nullptr;
    message->GetTarget(player, group);
    int size = 0;
    if (player) size = DGramWriteToPlayer(message, player);
    if (group) size = DGramWriteToGroup(message, group);
    return size;
}

int zCNet::StreamWriteToPlayer(const void* data, int length, zCPlayerInfo* player) {
    zNET_HANDLE stream = StreamOf(player);
    if (!stream) {
        zERR_WARNING("B: (zCNet::StreamWriteToPlayer) The player has no stream connection");
        ++sendFailures;
        return length;
    }
    if (length > 0 && !netWrite(stream, data, length, 1)) {
        zERR_WARNING(zSTRING("B: (zCNet::StreamWriteToPlayer) Could not write: ") + zSTRING(netGetLastErrorString()));
        ++sendFailures;
    }
    return length;
}

// Skips the active player here because StreamWriteToPlayer makes no such test of its own.
int zCNet::StreamWriteToGroup(const void* data, int length, zCPlayerGroup* group) {
    if (!group) return length;
    int pos = 0;
    for (zCPlayerInfo* p = group->GetFirstPlayer(pos); p; p = group->GetNextPlayer(pos))
        if (!p->IsActive()) StreamWriteToPlayer(data, length, p);
    return length;
}

// Header, payload pieces, file block, file bytes and checksum all pass through here, so each
// target gets them in the same order.
void zCNet::StreamWriteToTargets(const zCNetMessage* message, const void* data, int length) {
    zCPlayerInfo* player = nullptr;
    zCPlayerGroup* group = nullptr;
    message->GetTarget(player, group);
    if (player) StreamWriteToPlayer(data, length, player);
    if (group) StreamWriteToGroup(data, length, group);
}

int zCNet::StreamWriteMessage(zCNetMessage* message) {
    zCPlayerInfo* player = nullptr;
    zCPlayerGroup* group = nullptr;
    message->GetTarget(player, group);
    if (!player && !group) return 0;
    // The header must announce the payload that follows it.
    PutU32(message->GetPtr() + 5, message->GetDataSize());
    StreamWriteToTargets(message, message->GetPtr(), zNET_MSG_HEADER_SIZE);
    message->ResetCursorPtr();
    // The payload follows in pieces of at most zNET_TRANSFER_SIZE, with sysEvent getting a turn
    // after each: two and a half buffers of data make three pieces. An empty payload sends the
    // header alone.
    std::uint32_t left = message->GetDataSize();
    while (left > 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(left, zNET_TRANSFER_SIZE);
        StreamWriteToTargets(message, message->GetCursorPtr(), static_cast<int>(piece));
        sysEvent();
        message->AddCursorPtr(piece);
        left -= piece;
    }
    return static_cast<int>(message->GetDataSize());
}

bool zCNet::FileFitsBlock(zCNetMessage* message) {
    zFILE* destination = nullptr;
    zFILE* file = message->GetFile(destination);
    if (!file) {
        zERR_WARNING("B: (zCNet::Send) The file message has no file");
        return false;
    }
    const zSTRING path = file->GetFullPath();
    // The name field must also hold the closing zero, so a path of exactly zNET_FILE_NAME_SIZE
    // characters is already too long.
    if (path.Length() >= zNET_FILE_NAME_SIZE) {
        zERR_WARNING("B: (zCNet::Send) The file's path is too long for the file block: " + path);
        return false;
    }
    if (file->Open(false) != zFILE_OK) {
        zERR_WARNING("B: (zCNet::Send) Could not open the file " + path);
        return false;
    }
    const long size = file->Size();
    // This open was only a probe; StreamWriteFile opens the file again for itself.
    file->Close();
    if (size < 0 || static_cast<unsigned long>(size) > zNET_MAX_FILE_SIZE) {
        zERR_WARNING("B: (zCNet::Send) The file is too big to be sent: " + path);
        return false;
    }
    return true;
}

// Sends a block with the 4-byte size and the zero-padded path, then the file's bytes, then a
// 4-byte checksum. StreamReadFile expects exactly this sequence, so the two must change together.
int zCNet::StreamWriteFile(zCNetMessage* message) {
    zERR_MESSAGE(5, 0, "B: zNET: StreamWriteFile");
    zFILE* destination = nullptr;
    zFILE* file = message->GetFile(destination);
    if (!file || file->Open(false) != zFILE_OK) {
        ++sendFailures;
        return -1;
    }
    const long size = file->Size();
    const zSTRING path = file->GetFullPath();
    // Zeroed so that the path ends in a zero and the unused rest of the field has a fixed value.
    std::uint8_t block[zNET_FILE_BLOCK_SIZE] = {};
    PutU32(block, static_cast<std::uint32_t>(size));
    std::memcpy(block + 4, path.ToChar(), std::min<std::size_t>(path.Length(), zNET_FILE_NAME_SIZE - 1));
    StreamWriteToTargets(message, block, zNET_FILE_BLOCK_SIZE);

    zCChecksum crc;
    crc.BeginChecksum();
    long written = 0;
    while (written < size) {
        sysEvent();
        const long want = std::min<long>(size - written, zNET_TRANSFER_SIZE);
        const long got = file->Read(transferBuffer, want);
        if (got <= 0) break;
        crc.CalcBufferChecksum(transferBuffer, static_cast<std::size_t>(got));
        StreamWriteToTargets(message, transferBuffer, static_cast<int>(got));
        written += got;
        if (got < want) break;
    }
    if (written < size) {
        // The block promised more: the receiver's checksum or time-out refuses the file.
        zERR_WARNING("B: (zCNet::StreamWriteFile) The file ended early: " + path);
        ++sendFailures;
    }
    zERR_MESSAGE(5, 0, zSTRING("B: zNET: StreamWriteFile: Sent ") + zSTRING(static_cast<long long>(size)) + " bytes");
    std::uint8_t sum[4];
    PutU32(sum, crc.EndChecksum());
    StreamWriteToTargets(message, sum, 4);
    file->Close();
    return static_cast<int>(written);
}

// Success is judged by the failure counter. If it was 7 and one of three group members cannot be
// reached, it becomes 8 and the whole send counts as failed, though the other two got the message.
int zCNet::Send(zCNetMessage* message) {
    const int failuresBefore = sendFailures;
    // A file that cannot travel must not leave a header on the stream that promises it.
    if (message->IsFileMessage() && !FileFitsBlock(message)) return zNET_RESULT_SEND_FAILED;
    if (message->IsStream() && message->GetDataSize() > zNET_MAX_STREAM_DATA) {
        zERR_WARNING("B: (zCNet::Send) The message is too big for a receiver to take: not sent");
        return zNET_RESULT_SEND_FAILED;
    }
    if (message->IsStream())
        StreamWriteMessage(message);
    else
        DGramWriteMessage(message);
    // The message goes ahead of its file because the receiver learns from it that a file block
    // follows.
    if (message->IsFileMessage()) {
        zERR_MESSAGE(5, 0, "B: zNET: Sending file ...");
        StreamWriteFile(message);
    }
    return sendFailures == failuresBefore ? zNET_RESULT_OK : zNET_RESULT_SEND_FAILED;
}

// Once sending is tried, the message is deleted whatever the result, so the caller must not touch
// it afterwards. The early returns do not delete it.
int zCNet::MsgPut(zCNetMessage* message) {
    if (!networkEnabled) return 0;
    if (!message) {
        zERR_WARNING("B: (zCNet::MsgPut) There is no message to \"put\"");
        return 0;
    }
    WaitForUnlock();
    lastResult = Send(message);
    delete message;
    return lastResult;
}

int zCNet::SendStep() {
    if (sendCount == 0) return zNET_RESULT_NOTHING;
    lastResult = 0;
    msgPtr = sendQueue[0].Pop();
    if (!msgPtr) return zNET_RESULT_NOTHING;
    // The message has already left the queue and is deleted below even if this fails, so a failed
    // send is not repeated.
    const int result = Send(msgPtr);
    --sendCount;
    delete msgPtr;
    msgPtr = nullptr;
    lastResult = result;
    return result;
}

int zCNet::MsgSendFromQueue() { return SendStep(); }

// Stops at the first failure; messages behind the failed one stay queued for the next call.
int zCNet::HandleSending() {
    int result;
    while ((result = SendStep()) == zNET_RESULT_OK) {}
    if (result != zNET_RESULT_NOTHING) zERR_FAULT("B: (zCNetHandle) sending messages causes an error");
    return result;
}

// ---- receiving ---------------------------------------------------------------------------------

int zCNet::DGramRead(zCNetMessage*& message) {
    // Whatever comes in is deleted, so the argument must be null or a message that may be given
    // up.
    delete message;
    message = nullptr;
    if (!handle_dgram_listen) return 0;
    // Malformed datagrams are dropped one by one; the next good one is taken.
    while (zTNetPacket* packet = netRecv(handle_dgram_listen)) {
        // Tested before the size field at byte 5 is read, and it also keeps the subtraction below
        // from going negative.
        if (packet->length < zNET_MSG_HEADER_SIZE) {
            zERR_FAULT("B: (zCNet::DGramRead) A datagram shorter than a message header was dropped");
            continue;
        }
        const std::uint32_t dataSize = GetU32(packet->data + 5);
        // A packet 10 bytes longer than the header may announce up to 10 bytes of data. Announcing
        // fewer is accepted, announcing 11 is not.
        if (dataSize > static_cast<std::uint32_t>(packet->length - zNET_MSG_HEADER_SIZE)) {
            zERR_FAULT("B: (zCNet::DGramRead) A datagram announcing more data than it holds was dropped");
            continue;
        }
        message = new zCNetMessage(*packet);
        if (message->HasError()) {
            delete message;
            message = nullptr;
            return zNET_RESULT_RECV_FAILED;
        }
        statistics.AddPacketRecv(packet->length);
        CheckTimestamp(message, message->GetSenderID());
        return 0;
    }
    return 0;
}

int zCNet::ReceiveStep() {
    // Must be null here, since DGramRead deletes what it is handed.
    msgPtr = nullptr;
    lastResult = DGramRead(msgPtr);
    if (lastResult != 0) {
        delete msgPtr;
        msgPtr = nullptr;
        return zNET_RESULT_RECV_FAILED;
    }
    // A result of 0 without a message means that nothing was waiting, which ends the receive loops
    // normally.
    if (!msgPtr) return zNET_RESULT_NOTHING;
    // The queue owns the message from here on, until MsgGet hands it out or the destructor deletes
    // it.
    recvQueue[0].Push(msgPtr);
    msgPtr = nullptr;
    ++recvCount;
    return lastResult;
}

int zCNet::MsgRecvToQueue() { return ReceiveStep(); }

int zCNet::HandleReceiving() {
    int result;
    while ((result = ReceiveStep()) == zNET_RESULT_OK) {}
    return result;
}

// Takes in datagrams until none is left, with the queues marked locked meanwhile. Running dry is
// the normal end; only another result raises the fault.
int zCNet::Handle() {
    lockQueues = 1;
    int result;
    while ((result = ReceiveStep()) == zNET_RESULT_OK) {}
    lockQueues = 0;
    if (result != zNET_RESULT_NOTHING) zERR_FAULT("B: (zCNetHandle) receiving message causes an error");
    return result;
}

// The result is 0 in all cases, so the caller has to look at message, which is null when nothing
// was waiting. A message handed out belongs to the caller.
int zCNet::MsgGet(zCNetMessage*& message, std::uint8_t queue) {
    message = nullptr;
    if (!networkEnabled) return 0;
    WaitForUnlock();
    if (queue >= zNET_QUEUES) return 0;
    message = recvQueue[queue].Pop();
    if (message) --recvCount;
    return 0;
}

// In the ONCE mode this passes on what a single netRead gives: a negative error, 0 for nothing
// yet, or possibly fewer bytes than asked. The other mode collects until length is reached and
// returns what it has on an error, a closed stream or a time-out, so callers must compare the
// result with length.
int zCNet::StreamReadFromPlayer(void* buffer, int length, zCPlayerInfo* player, zTNetStreamReadMode mode) {
    zNET_HANDLE stream = StreamOf(player);
    if (!stream || !buffer || length <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (mode == zNET_STREAM_READ_ONCE) return netRead(stream, out, length);
    const std::uint32_t deadline = sysGetTime() + streamTimeout;
    int got = 0;
    for (;;) {
        const int r = netRead(stream, out + got, length - got);
        if (r < 0) break;
        got += r;
        if (got >= length) break;
        // Closing and time-out count only when a read brought nothing, so bytes that arrived
        // before the stream closed are still taken.
        if (r == 0 && (netIsHandleClosed(stream) || Passed(deadline))) break;
        sysEvent();
    }
    return got;
}

int zCNet::StreamRead(zCNetMessage*& message, zCPlayerInfo* player) {
    message = nullptr;
    std::uint8_t header[zNET_MSG_HEADER_SIZE];
    // Nothing waiting is no message; once a byte came, the rest of the header must follow.
    int got = StreamReadFromPlayer(header, zNET_MSG_HEADER_SIZE, player, zNET_STREAM_READ_ONCE);
    // The single read lets callers poll: without data the call returns at once with a null
    // message.
    if (got <= 0) return 0;
    // If 3 bytes came, the rest is read to header + 3, this time waiting for it.
    if (got < zNET_MSG_HEADER_SIZE)
        got += StreamReadFromPlayer(header + got, zNET_MSG_HEADER_SIZE - got, player, zNET_STREAM_READ_FULL);
    if (got < zNET_MSG_HEADER_SIZE) {
        zERR_WARNING("B: (zCNet::StreamRead) expected a header, but read more or less data");
        zERR_FAULT("B: (zCNet::StreamRead) A stream header was cut short: the message was dropped");
        return 0;
    }
    const zTNetMessageHeader fields = zTNetMessageHeader::FromBytes(header);
    // The announced size decides how long the loop below runs and how far the message grows, so it
    // is bounded before the message is created.
    if (fields.dataSize > zNET_MAX_STREAM_DATA) {
        zERR_FAULT("B: (zCNet::StreamRead) A stream message announcing " + zSTRING(fields.dataSize) +
                   " bytes was dropped");
        return 0;
    }
    auto* received = new zCNetMessage(fields);
    received->SetStream(1);
    zNET_HANDLE stream = StreamOf(player);
    const std::uint32_t deadline = sysGetTime() + streamTimeout;
    std::uint32_t missing = fields.dataSize;
    // One deadline covers the whole payload, not each piece. With a size of 0 the loop is skipped
    // and the message consists of its header.
    while (missing > 0) {
        const int want = static_cast<int>(std::min<std::uint32_t>(missing, zNET_TRANSFER_SIZE));
        const int r = StreamReadFromPlayer(transferBuffer, want, player, zNET_STREAM_READ_ONCE);
        if (r < 0) break;
        if (r > 0) {
            received->Add(transferBuffer, static_cast<std::uint32_t>(r));
            missing -= static_cast<std::uint32_t>(r);
            continue;
        }
        if (netIsHandleClosed(stream) || Passed(deadline)) break;
        sysEvent();
    }
    if (missing > 0) {
        zERR_FAULT("B: (zCNet::StreamRead) The stream ended inside a message: it was dropped");
        delete received;
        return 0;
    }
    received->ResetCursorPtr();
    message = received;
    return static_cast<int>(received->GetSize());
}

// Returns 0 only when the file has arrived whole, matched its checksum, been written and been
// attached to the message. On any other result MsgGetFromStream throws the message away.
int zCNet::StreamReadFile(zCNetMessage* message, zCPlayerInfo* player) {
    zERR_MESSAGE(5, 0, "B: zNET: StreamReadFile");
    std::uint8_t block[zNET_FILE_BLOCK_SIZE];
    const int got = StreamReadFromPlayer(block, zNET_FILE_BLOCK_SIZE, player, zNET_STREAM_READ_FULL);
    if (got <= 0) return -1;
    if (got < zNET_FILE_BLOCK_SIZE) {
        zERR_FAULT("B: (zCNet::StreamReadFile) The file block was cut short");
        return -1;
    }
    const std::uint32_t size = GetU32(block);
    // One byte longer than the field, so a name that fills it without a closing zero still ends.
    char name[zNET_FILE_NAME_SIZE + 1];
    std::memcpy(name, block + 4, zNET_FILE_NAME_SIZE);
    name[zNET_FILE_NAME_SIZE] = 0;
    zERR_MESSAGE(9, 0, zSTRING("B: zNET: Read file-header: ") + zSTRING(name) + " ( " + zSTRING(size) + " byte)");
    // Only the plain name is kept: the sender may not choose where anything lands.
    const zSTRING plain = PlainFileName(name);
    if (plain.Length() == 0) {
        zERR_FAULT("B: (zCNet::StreamReadFile) The file block names no file");
        return -1;
    }
    if (size > zNET_MAX_FILE_SIZE) {
        zERR_FAULT("B: (zCNet::StreamReadFile) The file is too big: " + zSTRING(size) + " bytes");
        return -1;
    }
    if (!zoptions) {
        zERR_FAULT("B: (zCNet::StreamReadFile) No data directory to receive the file in");
        return -1;
    }
    const zSTRING dataDir = zoptions->GetDirString(DIR_DATA);
    zNET_HANDLE stream = StreamOf(player);
    // Both flags live outside the lambda so that the checks after it can tell which stage failed,
    // where WriteReplacing returns a single bool.
    bool complete = false;
    bool matches = false;
    const bool written = zFILE::WriteReplacing(dataDir + "temp.dat", [&](zFILE& aside) {
        zCChecksum crc;
        crc.BeginChecksum();
        const std::uint32_t deadline = sysGetTime() + streamTimeout;
        std::uint32_t received = 0;
        bool writeFailed = false;
        while (received < size) {
            const int want = static_cast<int>(std::min<std::uint32_t>(size - received, zNET_TRANSFER_SIZE));
            const int r = StreamReadFromPlayer(transferBuffer, want, player, zNET_STREAM_READ_ONCE);
            if (r < 0) break;
            if (r == 0) {
                if (netIsHandleClosed(stream) || Passed(deadline)) break;
                sysEvent();
                continue;
            }
            crc.CalcBufferChecksum(transferBuffer, static_cast<std::size_t>(r));
            // A failed write is only noted. Reading goes on so that the rest of the file and its
            // checksum still leave the stream, and the next message starts where it should.
            if (aside.Write(transferBuffer, r) != r) writeFailed = true;
            received += static_cast<std::uint32_t>(r);
            zERR_MESSAGE(9, 0, zSTRING("B: zNET: StreamReadFile: Read ") + zSTRING(received) + " bytes (-" +
                                   zSTRING(size - received) + ")");
        }
        // An empty file is complete without a single read, but its checksum is still expected.
        complete = received == size;
        if (!complete) return false;
        std::uint8_t sum[4];
        if (StreamReadFromPlayer(sum, 4, player, zNET_STREAM_READ_FULL) != 4) return false;
        matches = GetU32(sum) == crc.EndChecksum();
        return matches && !writeFailed;
    });
    // The order matters: an incomplete file also leaves matches false, and a wrong checksum makes
    // the lambda return false. Testing from the earliest stage on reports the actual cause.
    if (!complete) {
        zERR_FAULT("B: (zCNet::StreamReadFile) The stream ended inside the file " + plain);
        return -1;
    }
    if (!matches) {
        zERR_FAULT("B: (zCNet::StreamReadFile) The checksum of the file " + plain + " does not match: rejected");
        return -1;
    }
    if (!written) {
        zERR_FAULT("B: (zCNet::StreamReadFile) Could not write " + dataDir + "temp.dat");
        return -1;
    }
    // The contents are in temp.dat, and the second file only names where they are meant to go;
    // nothing here moves them. The next file received uses the same temp.dat.
    message->SetFileMessage(new zFILE_FILE(dataDir + "temp.dat"), new zFILE_FILE(dataDir + plain));
    zERR_MESSAGE(9, 0, "B: zNET: StreamReadFile finished");
    return 0;
}

int zCNet::MsgGetFromStream(zCPlayerInfo* player, zCNetMessage*& message) {
    message = nullptr;
    if (!player || !player->GetNetHost()) {
        // Not the end of the program: one bad caller must not end a game.
        zERR_FAULT("B: (zCNet::MsgGetFromStream) Player has not network-host-data");
        return 0;
    }
    const int read = StreamRead(message, player);
    // A file message is handed over only together with its file.
    if (message && message->IsFileMessage() && StreamReadFile(message, player) != 0) {
        delete message;
        message = nullptr;
        return 0;
    }
    return read;
}

// Polls until a stream message from this player is there, returning 1, or gives up with 0. Handle
// runs in each round, so datagrams keep reaching the receive queue meanwhile. The registered core
// does the work if there is one, otherwise this object.
int zCNet::WaitForStreamMessage(zCPlayerInfo* player, zCNetMessage*& message) {
    zERR_MESSAGE(9, 0, "B: zNET: Wait for Stream-Message");
    message = nullptr;
    zCNet* core = znet ? znet : this;
    const std::uint32_t deadline = sysGetTime() + streamTimeout;
    while (!message) {
        sysEvent();
        core->Handle();
        core->MsgGetFromStream(player, message);
        if (message) break;
        zNET_HANDLE stream = StreamOf(player);
        // Reached only after an attempt without a message, so one that arrived just before the
        // stream closed is still delivered. The deadline is tested between attempts, so the wait
        // can outlast streamTimeout while StreamRead is inside a message.
        if (!stream || netIsHandleClosed(stream) || Passed(deadline)) break;
    }
    return message ? 1 : 0;
}
