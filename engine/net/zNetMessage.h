#pragma once
// zCNetMessage: the unit the network layer sends and receives: an 11-byte header (id, sender,
// payload size, stamp, flags; little-endian, back to back) and the payload, in one byte buffer
// whose cursor is the read or write position. A message may carry a file, which goes on the
// stream after it. Main thread only; once sent, the network core owns the message.
#include "engine/base/zBuffer.h"
#include "engine/base/zstring.h"

#include <cstdint>

class zCPlayerGroup;
class zCPlayerInfo;
class zFILE;
struct zTNetPacket;

constexpr std::uint8_t zNET_MSG_HEADER_SIZE = 11;
// Room a message gets beyond its payload capacity (header and 20 spare bytes).
constexpr std::uint32_t zNET_MSG_EXTRA = 31;

enum : std::uint8_t {
    zNET_MSGFLAG_FILE = 1,
    zNET_MSGFLAG_LOG = 2,
    zNET_MSGFLAG_MULTI = 4
};

struct zTNetMessageHeader {
    std::uint32_t id = 0; // class id + 1 in the high half, type + 1 in the low half
    std::uint8_t senderID = 0;
    std::uint32_t dataSize = 0;
    std::uint8_t timestamp = 0;
    std::uint8_t flags = zNET_MSGFLAG_LOG;

    // The 11 wire bytes.
    void ToBytes(std::uint8_t out[zNET_MSG_HEADER_SIZE]) const;
    static zTNetMessageHeader FromBytes(const std::uint8_t in[zNET_MSG_HEADER_SIZE]);
};

class zCNetMessage {
public:
    // A new message for sending: buffer of capacity + 31 bytes, header written, cursor after it.
    zCNetMessage(const std::uint32_t& id, std::uint32_t capacity);
    // A received stream header: buffer of dataSize + 31 bytes, the header as given.
    explicit zCNetMessage(const zTNetMessageHeader& header);
    // A received datagram as it came, cursor on the first payload byte. Needs the core's
    // session; without it the message has no buffer.
    explicit zCNetMessage(const zTNetPacket& packet);
    virtual ~zCNetMessage();
    zCNetMessage(const zCNetMessage&) = delete;
    zCNetMessage& operator=(const zCNetMessage&) = delete;

    // The other message's payload at this cursor; this header stays, targets are cleared.
    void CopyFrom(const zCNetMessage& other);

    // Only what fits is written (warned).
    void Add(const void* data, std::uint32_t size);
    void Add(const zSTRING& text);
    // At most the payload bytes left (warned); returns the bytes read, size cut to them.
    std::uint32_t Get(void* data, const std::uint32_t& size);
    void Get(zSTRING& text);
    void AddCursorPtr(std::uint32_t n);
    void ResetCursorPtr();

    std::uint8_t* GetCursorPtr();
    std::uint8_t* GetPtr();
    std::uint8_t* GetDataPtr();
    zTNetMessageHeader GetHeader() const;
    std::uint8_t GetHeaderSize() const { return zNET_MSG_HEADER_SIZE; }
    zCBuffer* GetBuffer() const { return buffer; }
    void SetMode(zTBufferMode mode);
    std::uint32_t GetSize() const;
    std::uint32_t GetDataSize() const;
    std::uint32_t GetRestSize() const;
    bool HasError() const;

    std::uint32_t GetID() const;
    std::uint8_t GetSenderID() const;
    std::uint8_t GetFlags() const;
    std::uint8_t GetTimestamp() const;
    void SetTimestamp(std::uint8_t stamp);

    void SetTarget(zCPlayerInfo* player);
    void SetTarget(zCPlayerGroup* group);
    void GetTarget(zCPlayerInfo*& player, zCPlayerGroup*& group) const;
    int IsMultiMessage() const { return (GetFlags() & zNET_MSGFLAG_MULTI) ? 1 : 0; }

    int IsStream() const { return stream; }
    void SetStream(int on) { stream = on; }
    // Takes both files over (previous ones closed and deleted); a null file clears the file bit.
    void SetFileMessage(zFILE* sendFile, zFILE* destinationFile);
    zFILE* GetFile(zFILE*& destination) const;
    int IsFileMessage() const { return (GetFlags() & zNET_MSGFLAG_FILE) ? 1 : 0; }

    // Hands the message on; the caller must not touch it afterwards. A message in error stays
    // with the caller.
    void Send();
    // One line when the log bit is set.
    void LogMessage(zFILE& file, const zSTRING& prefix) const;
    void SetLog(int) {}

private:
    void SetFlags(std::uint8_t flags);
    void WriteHeader(const zTNetMessageHeader& header, std::uint32_t bufferSize);
    static void DropFile(zFILE*& file);

    zCBuffer* buffer = nullptr;
    int stream = 0;
    zFILE* file = nullptr;
    zFILE* destFile = nullptr;
    zCPlayerInfo* targetPlayer = nullptr;
    zCPlayerGroup* targetGroup = nullptr;
};
