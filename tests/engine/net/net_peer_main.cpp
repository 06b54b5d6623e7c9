// The other end of the socket layer's child-process test: connects to 127.0.0.1 at the port
// given, sends the number of bytes given and expects them back unchanged. Exit code 0 when
// they came back, 1 otherwise (with the reason on standard output).
#include "engine/window/zWin32.h"
#include "engine/net/zNet_Win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    const int port = std::atoi(argv[1]);
    const int bytes = std::atoi(argv[2]);
    if (!netStartUp(nullptr)) {
        std::printf("no network window\n");
        return 1;
    }
    zTNetAddress to;
    to.type = zNET_ADDR_IP;
    to.SetIP(0x7F000001);
    to.SetPort(static_cast<std::uint16_t>(port));
    zNET_HANDLE h = netConnect(&to);
    if (!h) {
        std::printf("connect failed: %s\n", netGetLastErrorString());
        return 1;
    }
    std::string sent(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) sent[static_cast<std::size_t>(i)] = static_cast<char>(i * 13 + i / 97);
    if (!netWrite(h, sent.data(), bytes, 1)) {
        std::printf("write failed: %s\n", netGetLastErrorString());
        return 1;
    }
    std::string got;
    const std::uint32_t deadline = sysGetTime() + 20000;
    while (got.size() < sent.size() && static_cast<std::int32_t>(sysGetTime() - deadline) < 0) {
        sysEvent();
        char buf[8192];
        int r;
        while ((r = netRead(h, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(r));
    }
    netClose(h);
    netExit();
    if (got != sent) {
        std::printf("got %zu bytes back, %s\n", got.size(), got.size() == sent.size() ? "changed" : "short");
        return 1;
    }
    std::printf("echo complete\n");
    return 0;
}
