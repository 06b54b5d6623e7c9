#pragma once
// zCNetVersion: a version number with a checksum that two machines exchange and compare; packed
// as 8 bytes (number, then checksum, little-endian). A plain value; the game creates none.
#include "engine/base/zstring.h"

#include <cstdint>

class zCBuffer;

class zCNetVersion {
public:
    zCNetVersion() = default;
    virtual ~zCNetVersion() = default;
    virtual zSTRING GetVersionString() const { return zSTRING(versionNumber); }
    virtual int GetVersionNumber() const { return versionNumber; }
    virtual int GetChecksum() const { return checksum; }
    // The checksum becomes the (virtual) version number.
    virtual int CreateChecksum();
    virtual void Pack(zCBuffer& buffer) const;
    // 0 (the version unchanged) when fewer than 8 bytes remain.
    virtual int Unpack(zCBuffer& buffer);

protected:
    friend int operator==(const zCNetVersion& left, const zCNetVersion& right);
    int checksum = 0;
    int versionNumber = 1;
};

// Logs both checksums and both numbers at Info level 4 when the log shows that level.
int operator==(const zCNetVersion& left, const zCNetVersion& right);
