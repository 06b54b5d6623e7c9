#pragma once
// zCNetStatistics: bytes and datagrams the network core sends and receives over a recorded span,
// printed to the log with their rates. Counts only while running (lost packets always). Main
// thread only.
#include <ctime>

class zCNetStatistics {
public:
    zCNetStatistics() = default;
    virtual ~zCNetStatistics() = default;

    // Clears the counts, starts the clock and the buffers' byte-frequency table.
    void Start();
    void Stop();
    void Reset();
    // The span so far, in seconds.
    double GetSeconds();
    int IsRunning() const { return running; }

    void AddPacketSend(double size);
    void AddPacketRecv(double size);
    void AddLostRecv(unsigned int count) { lostRecv += count; }
    void AddLostSend(unsigned int count) { lostSend += count; }

    // The summary (Info level 1) and the byte-frequency table.
    void Print();
    void ByteFreq_Print();

    double bytesSent = 0;
    double packetsSent = 0;
    double bytesRecv = 0;
    double packetsRecv = 0;
    double lostRecv = 0;
    double lostSend = 0;

protected:
    double seconds = 0;
    int running = 0;
    std::time_t startTime = 0;
};
