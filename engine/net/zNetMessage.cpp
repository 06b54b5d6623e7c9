/*
 * Builds, reads and sends messages whose header and payload lie in one buffer. The header is not
 * kept in fields: getters parse it from the first 11 bytes and setters patch bytes in place, so
 * the offsets used in ToBytes, FromBytes, SetTimestamp, SetFlags and Send must agree. A sender
 * constructs a message, fills it with Add, sets a target and ends with Send, which gives the
 * message away. A receiver constructs it from a packet or a stream header and reads with Get. The
 * message owns its buffer and files; targets are only pointed at.
 */
#include "engine/net/zNetMessage.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/net/zNet.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zNet_Win32.h"
#include "engine/net/zPlayerInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Low byte first, whatever the machine's own byte order: 0x00050002 is stored as 02 00 05 00.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

// Bytes 0 to 3 hold the id, 4 the sender, 5 to 8 the payload size, 9 the stamp and 10 the flags.
// Writing field by field keeps the struct's padding off the wire.
void zTNetMessageHeader::ToBytes(std::uint8_t out[zNET_MSG_HEADER_SIZE]) const {
    PutU32(out, id);
    out[4] = senderID;
    PutU32(out + 5, dataSize);
    out[9] = timestamp;
    out[10] = flags;
}

zTNetMessageHeader zTNetMessageHeader::FromBytes(const std::uint8_t in[zNET_MSG_HEADER_SIZE]) {
    zTNetMessageHeader h;
    h.id = GetU32(in);
    h.senderID = in[4];
    h.dataSize = GetU32(in + 5);
    h.timestamp = in[9];
    h.flags = in[10];
    return h;
}

// For constructors only, because it sets buffer without freeing an earlier one.
void zCNetMessage::WriteHeader(const zTNetMessageHeader& header, std::uint32_t bufferSize) {
    buffer = new zCBuffer(bufferSize);
    buffer->SetMode(zBUFFER_MODE_READWRITE);
    std::uint8_t bytes[zNET_MSG_HEADER_SIZE];
    header.ToBytes(bytes);
    buffer->Write(bytes, zNET_MSG_HEADER_SIZE);
}

// A capacity of 512 makes a buffer of 543 bytes, which leaves 532 after the header. The payload
// size in the header stays 0 until Send fills it in, and the sender id stays 0 without an active
// player.
zCNetMessage::zCNetMessage(const std::uint32_t& id, std::uint32_t capacity) {
    zTNetMessageHeader header;
    header.id = id;
    if (zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer()) header.senderID = active->GetID();
    // no wrap for a capacity near the top of the range
    WriteHeader(header, capacity > UINT32_MAX - zNET_MSG_EXTRA ? UINT32_MAX : capacity + zNET_MSG_EXTRA);
}

zCNetMessage::zCNetMessage(const zTNetMessageHeader& header) {
    WriteHeader(header, header.dataSize > UINT32_MAX - zNET_MSG_EXTRA ? UINT32_MAX : header.dataSize + zNET_MSG_EXTRA);
}

zCNetMessage::zCNetMessage(const zTNetPacket& packet) {
    if (!znetSession) {
        zERR_FAULT("B: (zCNetMessage) No session-data available!");
        return;
    }
    // A negative length counts as 0, and one above zNET_MAX_PACKET is cut to it. No header is
    // written in this constructor, since the packet's first bytes are the header.
    const std::uint32_t length =
        static_cast<std::uint32_t>(std::clamp(packet.length, 0, static_cast<int>(zNET_MAX_PACKET)));
    buffer = new zCBuffer(length);
    buffer->SetMode(zBUFFER_MODE_READWRITE);
    if (length > 0) buffer->Write(packet.data, length);
    // Writing left the cursor behind the last byte, where Get would find nothing left to read.
    buffer->SetPos(zNET_MSG_HEADER_SIZE);
}

zCNetMessage::~zCNetMessage() {
    delete buffer;
    DropFile(file);
    DropFile(destFile);
}

void zCNetMessage::DropFile(zFILE*& f) {
    if (!f) return;
    if (f->IsOpened()) f->Close();
    delete f;
    f = nullptr;
}

// Only the payload and the stream setting are taken, so 31 bytes there add 20 here. The files stay
// with the other message.
void zCNetMessage::CopyFrom(const zCNetMessage& other) {
    if (buffer && other.buffer && other.buffer->GetSize() > zNET_MSG_HEADER_SIZE)
        buffer->Write(other.buffer->GetBuffer() + zNET_MSG_HEADER_SIZE, other.buffer->GetSize() - zNET_MSG_HEADER_SIZE);
    SetMode(zBUFFER_MODE_READWRITE);
    stream = other.stream;
    targetPlayer = nullptr;
    targetGroup = nullptr;
}

void zCNetMessage::Add(const void* data, std::uint32_t size) {
    if (!buffer || !data || size == 0) return;
    const std::uint32_t room = buffer->GetRestSize();
    if (size > room) {
        zERR_WARNING("B: (zCNetMessage::Add) Data is too long for message");
        // With 8 bytes of room a 20-byte block is cut to its first 8, and the caller learns of it
        // only from the warning.
        size = room;
    }
    if (size > 0) buffer->Write(data, size);
}

void zCNetMessage::Add(const zSTRING& text) {
    if (buffer) buffer->WriteString(text);
}

std::uint32_t zCNetMessage::Get(void* data, const std::uint32_t& size) {
    // Only bytes that were written or received count: the spare room of a buffer holds none.
    const std::uint32_t pos = buffer ? buffer->GetPos() : 0;
    // With 40 bytes in the buffer and the cursor at 11, 29 are left, so a request for 32 gets 29.
    // Comparing first keeps the unsigned difference from wrapping when the cursor is past the end.
    const std::uint32_t left = buffer && buffer->GetSize() > pos ? buffer->GetSize() - pos : 0;
    std::uint32_t n = size;
    if (n > left) {
        zERR_WARNING("B: (zCNetMessage::Get) Requested data is bigger than message");
        n = left;
    }
    // Null data reads nothing, leaves the cursor where it is and returns 0.
    if (n > 0 && data) buffer->Read(data, n);
    return data ? n : 0;
}

void zCNetMessage::Get(zSTRING& text) {
    text = buffer ? buffer->ReadString() : zSTRING();
}

void zCNetMessage::AddCursorPtr(std::uint32_t n) {
    // SetPosRel takes a signed step; without the cap, a value above INT32_MAX would turn negative
    // and move the cursor back.
    if (buffer) buffer->SetPosRel(static_cast<int>(std::min<std::uint32_t>(n, INT32_MAX)));
}

void zCNetMessage::ResetCursorPtr() {
    if (buffer) buffer->SetPos(zNET_MSG_HEADER_SIZE);
}

std::uint8_t* zCNetMessage::GetCursorPtr() { return buffer ? buffer->GetCursor() : nullptr; }
std::uint8_t* zCNetMessage::GetPtr() { return buffer ? buffer->GetBuffer() : nullptr; }
std::uint8_t* zCNetMessage::GetDataPtr() {
    return buffer && buffer->GetBuffer() ? buffer->GetBuffer() + zNET_MSG_HEADER_SIZE : nullptr;
}

zTNetMessageHeader zCNetMessage::GetHeader() const {
    // Bytes that a short message lacks read as 0, so a message without a buffer has id 0, sender 0
    // and no flags.
    std::uint8_t bytes[zNET_MSG_HEADER_SIZE] = {};
    if (buffer && buffer->GetBuffer())
        std::memcpy(bytes, buffer->GetBuffer(), std::min<std::uint32_t>(buffer->GetSize(), zNET_MSG_HEADER_SIZE));
    return zTNetMessageHeader::FromBytes(bytes);
}

void zCNetMessage::SetMode(zTBufferMode mode) {
    if (buffer) buffer->SetMode(mode);
}

std::uint32_t zCNetMessage::GetSize() const { return buffer ? buffer->GetSize() : 0; }
std::uint32_t zCNetMessage::GetDataSize() const {
    return GetSize() > zNET_MSG_HEADER_SIZE ? GetSize() - zNET_MSG_HEADER_SIZE : 0;
}
std::uint32_t zCNetMessage::GetRestSize() const { return buffer ? buffer->GetRestSize() : 0; }
bool zCNetMessage::HasError() const { return !buffer || buffer->HasError(); }

std::uint32_t zCNetMessage::GetID() const { return GetHeader().id; }
std::uint8_t zCNetMessage::GetSenderID() const { return GetHeader().senderID; }
std::uint8_t zCNetMessage::GetFlags() const { return GetHeader().flags; }
std::uint8_t zCNetMessage::GetTimestamp() const { return GetHeader().timestamp; }

void zCNetMessage::SetTimestamp(std::uint8_t stamp) {
    if (buffer && buffer->GetSize() >= zNET_MSG_HEADER_SIZE) buffer->GetBuffer()[9] = stamp;
}

void zCNetMessage::SetFlags(std::uint8_t flags) {
    if (buffer && buffer->GetSize() >= zNET_MSG_HEADER_SIZE) buffer->GetBuffer()[10] = flags;
}

// The group pointer stays as it was, so both targets can be set at once; the multi bit tells which
// one was set last.
void zCNetMessage::SetTarget(zCPlayerInfo* player) {
    targetPlayer = player;
    SetFlags(GetFlags() & ~zNET_MSGFLAG_MULTI);
}

void zCNetMessage::SetTarget(zCPlayerGroup* group) {
    targetGroup = group;
    SetFlags(GetFlags() | zNET_MSGFLAG_MULTI);
}

void zCNetMessage::GetTarget(zCPlayerInfo*& player, zCPlayerGroup*& group) const {
    player = targetPlayer;
    group = targetGroup;
}

void zCNetMessage::SetFileMessage(zFILE* sendFile, zFILE* destinationFile) {
    // Held files are released before the new ones are stored, so the caller must not pass a file
    // this message already holds.
    DropFile(file);
    delete destFile;
    destFile = nullptr;
    if (!sendFile) {
        delete destinationFile; // taken over, as the file would have been
        SetFlags(GetFlags() & ~zNET_MSGFLAG_FILE);
        return;
    }
    file = sendFile;
    destFile = destinationFile;
    SetFlags(GetFlags() | zNET_MSGFLAG_FILE);
}

// Both files still belong to the message, which deletes them in its destructor.
zFILE* zCNetMessage::GetFile(zFILE*& destination) const {
    if (!IsFileMessage()) {
        destination = nullptr;
        return nullptr;
    }
    destination = destFile;
    return file;
}

void zCNetMessage::Send() {
    if (buffer) zCBuffer::ByteFreq_Analyse(*buffer);
    // HasError is also true without a buffer, so the code below can rely on having one.
    if (HasError()) {
        zERR_WARNING("B: (zCNetMessage::Send) Message is illegal. Did not sent it!");
        return;
    }
    // A held file overrides an earlier SetStream(0).
    if (file) stream = 1;
    std::uint8_t* bytes = buffer->GetBuffer();
    // The payload size is final only now: with 31 bytes in the buffer, 20 is written at offset 5.
    PutU32(bytes + 5, GetDataSize());
    // The caller may not touch it again: a disabled core leaves it alone, so it ends here.
    if (znet && znet->IsNetworkEnabled())
        znet->MsgPut(this);
    else
        delete this;
}

void zCNetMessage::LogMessage(zFILE& out, const zSTRING& prefix) const {
    if (!(GetFlags() & zNET_MSGFLAG_LOG)) return;
    char line[96];
    // The size shown includes the header, so 20 payload bytes print as 00031.
    std::snprintf(line, sizeof line, "%s %6u from %3u (%05u bytes)\n", stream ? "<STREAM> " : "<DGRAM>  ", GetID(),
                  unsigned(GetSenderID()), GetSize());
    out.Write(prefix + zSTRING(line));
}
