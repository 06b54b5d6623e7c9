/*
 * Counts network traffic between Start and Stop and prints totals and rates to the log. The Add
 * methods for packets feed the counts while recording runs, and Print derives its figures from
 * them without clearing anything, so it can also serve as a snapshot in the middle of a recording.
 * The byte-frequency table belongs to zCBuffer and is only reset and printed from here.
 */
#include "engine/net/zNetStatistics.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"

#include <cstdio>

namespace {

// Cut towards zero; a rate over no time or no packets is 0.
long long Cut(double v) { return v == v ? static_cast<long long>(v) : 0; }
double Rate(double amount, double over) { return over != 0 ? amount / over : 0; }

// Two numbers of up to 20 characters and 17 characters of text make 57, which fits the 64 with the
// closing zero.
zSTRING Pair(long long sent, long long recv) {
    char text[64];
    std::snprintf(text, sizeof text, "%7lld sent, %7lld received.", sent, recv);
    return zSTRING(text);
}

} // namespace

void zCNetStatistics::Start() {
    bytesSent = packetsSent = bytesRecv = packetsRecv = lostRecv = lostSend = 0;
    seconds = 0;
    running = 1;
    startTime = std::time(nullptr);
    zCBuffer::ByteFreq_Reset();
    zERR_MESSAGE(3, 0, "B: ZNET: Network-Statistics: Started");
}

void zCNetStatistics::Stop() {
    seconds = std::difftime(std::time(nullptr), startTime);
    running = 0;
    zERR_MESSAGE(3, 0, "B: ZNET: Network-Statistics: Stopped");
}

// Start clears the counts, so anything worth keeping must be printed before this call.
void zCNetStatistics::Reset() {
    Stop();
    Start();
}

double zCNetStatistics::GetSeconds() {
    seconds = std::difftime(std::time(nullptr), startTime);
    return seconds;
}

void zCNetStatistics::AddPacketSend(double size) {
    if (!running) return;
    bytesSent += size;
    packetsSent += 1;
}

void zCNetStatistics::AddPacketRecv(double size) {
    if (!running) return;
    bytesRecv += size;
    packetsRecv += 1;
}

void zCNetStatistics::Print() {
    GetSeconds();
    const long long minutes = Cut(seconds * (1.0 / 60));
    // 135 seconds give 2 minutes and 15 seconds, printed as 2:15.
    const long long secs = Cut(seconds - 60.0 * double(minutes));
    char text[96];
    zERR_MESSAGE(1, zERR_BEGIN,
                 running ? "B: zNET: Network-Statistics Snapshot" : "B: zNET: Network-Statistics");
    std::snprintf(text, sizeof text, "B: zNET: Time recorded..: %lld:%02lld", minutes, secs);
    zERR_MESSAGE(1, 0, text);
    zERR_MESSAGE(1, 0, "B: zNET: Kilobytes .....: " + Pair(Cut(bytesSent / 1024), Cut(bytesRecv / 1024)));
    zERR_MESSAGE(1, 0, "B: zNET: Packets........: " + Pair(Cut(packetsSent), Cut(packetsRecv)));
    zERR_MESSAGE(1, 0, "B: zNET: Bytes/sec......: " + Pair(Cut(Rate(bytesSent, seconds)), Cut(Rate(bytesRecv, seconds))));
    // The rate is multiplied before it is cut: 5 packets in 2 seconds are 2.5 a second and print
    // as 150, where cutting first would give 120.
    zERR_MESSAGE(1, 0,
                 "B: zNET: Packets/min....: " +
                     Pair(Cut(Rate(packetsSent, seconds) * 60), Cut(Rate(packetsRecv, seconds) * 60)));
    zERR_MESSAGE(1, 0,
                 "B: zNET: Bytes/Packet...: " +
                     Pair(Cut(Rate(bytesSent, packetsSent)), Cut(Rate(bytesRecv, packetsRecv))));
    zERR_MESSAGE(1, 0, "B: zNET: Bytes lost.....: not yet implemented");
    std::snprintf(text, sizeof text, "B: zNET: Packets lost...: %7.9g recv", lostRecv);
    zERR_MESSAGE(1, 0, text);
    // Closes the block that the first line opened with zERR_BEGIN, so the two must stay paired.
    zERR_MESSAGE(1, zERR_END, "");
    ByteFreq_Print();
}

void zCNetStatistics::ByteFreq_Print() { zCBuffer::ByteFreq_Print(); }
