// The network core over loopback against the same bytes through the socket layer alone:
// 100,000 datagram messages of 64 payload bytes (75 on the wire) in batches of 64, each batch
// received before the next goes. Ours builds each message, sends it through the core to a player
// reached at the core's own datagram socket (stamp, statistics), queues what arrives with Handle
// and takes it back with MsgGet; the reference sends the same 75 bytes with netSend and takes
// them with netRecv. Processor time, median of three interleaved rounds; the program prints ours
// over the reference.
#include "engine/window/zWin32.h"
#include "engine/net/zNet.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/net/zNet_Win32.h"

#include "bench/net/net_datagrams.h"
#include "bench/support/side_by_side.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr int kPayload = 64;
constexpr int kWire = kPayload + zNET_MSG_HEADER_SIZE;
constexpr int kBatch = 64;
constexpr std::uint32_t kID = 0x00050002;

using netbench::Loopback;

class Host : public zCNetHost {
public:
    explicit Host(const zTNetAddress& a) {
        dgramAddr = streamAddr = a;
        valid = 1;
    }
};

class Player : public zCPlayerInfo {
public:
    explicit Player(zCNetHost* host) { netHost = host; }
};

long long Ours() {
    const zTNetAddress any = Loopback();
    auto* core = new zCNet(new zCNetSession(zNET_ADDR_IP, any, any));
    core->EnableNetwork(true);
    znet = core;
    Player peer(new Host(*netGetLocalAddr(zCNet::GetDgramHandle())));
    peer.CreateDistinctPlayer();
    std::vector<char> payload(kPayload, 'm');
    long long received = 0;
    for (int sent = 0; sent < kMessages;) {
        const int n = sent + kBatch > kMessages ? kMessages - sent : kBatch;
        for (int i = 0; i < n; ++i) {
            auto* m = new zCNetMessage(kID, kPayload);
            m->Add(payload.data(), kPayload);
            m->SetTarget(&peer);
            m->Send();
        }
        sent += n;
        for (int got = 0; got < n;) {
            core->Handle();
            zCNetMessage* m = nullptr;
            core->MsgGet(m, 0);
            if (m) {
                received += m->GetSize();
                ++got;
                delete m;
            } else {
                sysEvent();
            }
        }
    }
    znet = nullptr;
    delete core;
    return received;
}

long long Reference() { return netbench::LayerDatagrams(nullptr, kMessages, kWire, kBatch); }

template <class F> double Seconds(F&& run) {
    long long got = 0;
    const double s = korvad_bench::TimeProcess([&] { got = run(); });
    return got == 1LL * kMessages * kWire ? s : -1;
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const zTNetAddress any = Loopback();
    if (!netStartUp(&any)) {
        std::printf("net_core_bench: no network window\n");
        return 1;
    }
    korvad_bench::PrintMedianRatio(
        "100,000 datagram messages of 64 bytes", 3, [] { return Seconds(Ours); }, [] { return Seconds(Reference); });
    netExit();
    return 0;
}
