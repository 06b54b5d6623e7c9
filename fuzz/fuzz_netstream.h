#pragma once
// Bytes arriving on a player's stream connection over loopback, read by a network core as it
// reads its stream messages (header, payload, file block, file, checksum) until none is left.
// The connection is set up once per process; every input is drained before the next.
#include "engine/window/zWin32.h"
#include "engine/net/zNet.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerInfo.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace fuzznet {

class Reader : public zCPlayerInfo {
public:
    void SetHost(zCNetHost* host) { netHost = host; }
};

class Host : public zCNetHost {
public:
    explicit Host(const zTNetAddress& a) {
        dgramAddr = streamAddr = a;
        valid = 1;
    }
};

inline zNET_HANDLE g_accepted = nullptr;

struct Link {
    zCNet* core = nullptr;
    zNET_HANDLE writer = nullptr;
    Reader reader;
    bool ok = false;

    Link() {
        zTNetAddress any;
        any.type = zNET_ADDR_IP;
        any.SetIP(0x7F000001);
        if (!netStartUp(&any)) return;
        core = new zCNet(new zCNetSession(zNET_ADDR_IP, any, any));
        core->EnableNetwork(true);
        // every byte is queued before reading: a cut message ends at once
        core->SetStreamTimeout(0);
        core->StreamListen([](zNET_HANDLE h) {
            g_accepted = h;
            return 0;
        });
        if (!zCNet::GetStreamListenHandle()) return;
        writer = netConnect(netGetLocalAddr(zCNet::GetStreamListenHandle()));
        for (int i = 0; writer && !g_accepted && i < 1000; ++i) {
            sysEvent();
            netAcceptPendingConnections();
        }
        if (!g_accepted) return;
        auto* host = new Host(*netGetLocalAddr(g_accepted));
        host->SetStreamHandle(g_accepted);
        reader.SetHost(host);
        ok = true;
    }
};

inline void Feed(const std::string& prefix, const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static Link link;
    if (!link.ok) return;
    std::string bytes = prefix;
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (bytes.empty() || !netWrite(link.writer, bytes.data(), static_cast<int>(bytes.size()), 1)) return;
    const std::uint32_t deadline = sysGetTime() + 2000;
    while (netGetBufferInfo(g_accepted)->bytes < static_cast<int>(bytes.size()) &&
           static_cast<std::int32_t>(sysGetTime() - deadline) < 0)
        sysEvent();
    for (int n = 0; n < 64 && netGetBufferInfo(g_accepted)->bytes > 0; ++n) {
        zCNetMessage* m = nullptr;
        link.core->MsgGetFromStream(&link.reader, m);
        if (m && m->GetDataSize() != m->GetHeader().dataSize) __builtin_trap();
        delete m;
    }
    // what a cut message left
    std::uint8_t rest[4096];
    while (netRead(g_accepted, rest, sizeof rest) > 0) {}
}

} // namespace fuzznet
