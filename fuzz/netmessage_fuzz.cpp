// A network message from a received datagram and from a received stream header, read back as a
// receiver would: header fields, strings and byte runs until the payload ends.
#include "fuzz/fuzz_support.h"

#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zNet_Win32.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    zTNetPacket packet{};
    packet.length = static_cast<int>(std::min<std::size_t>(size, zNET_MAX_PACKET));
    if (packet.length > 0) std::memcpy(packet.data, data, static_cast<std::size_t>(packet.length));
    zCNetMessage m(packet);
    (void)m.GetID();
    (void)m.GetSenderID();
    (void)m.GetFlags();
    std::uint8_t bytes[64];
    for (int turn = 0; turn < 64 && !m.HasError(); ++turn) {
        const std::uint32_t before = m.GetBuffer()->GetPos();
        if (turn & 1) {
            zSTRING text;
            m.Get(text);
        } else {
            const std::uint32_t want = (before * 7u + 5u) % sizeof bytes;
            if (m.Get(bytes, want) > want) __builtin_trap();
        }
        if (m.GetBuffer()->GetPos() > m.GetSize() && m.GetSize() >= zNET_MSG_HEADER_SIZE) __builtin_trap();
        if (m.GetBuffer()->GetPos() == before) break;
    }
    // a stream header: its payload room follows the size it names, held small here
    if (size >= zNET_MSG_HEADER_SIZE) {
        zTNetMessageHeader h = zTNetMessageHeader::FromBytes(data);
        h.dataSize %= 4096;
        zCNetMessage s(h);
        s.Add(data + zNET_MSG_HEADER_SIZE, static_cast<std::uint32_t>(size - zNET_MSG_HEADER_SIZE));
        if (s.GetDataSize() > h.dataSize + 20) __builtin_trap();
        s.CopyFrom(m);
    }
    return 0;
}
