#pragma once
// The archive encodings by name, and objects written to and read from memory.

#include "engine/base/zArchiver.h"

#include <string>

namespace arcfix {

struct tArcEncoding {
    const char* name;
    zTArchiveMode mode;
};
inline constexpr tArcEncoding kArcEncodings[] = {{"ASCII", zARC_MODE_ASCII},
                                                 {"ASCII_PROPS", zARC_MODE_ASCII_PROPS},
                                                 {"BINARY", zARC_MODE_BINARY},
                                                 {"BIN_SAFE", zARC_MODE_BINARY_SAFE}};

// Writes the object into memory with the mode (brief header); the archive's bytes. closed gets
// Close's result.
inline std::string WriteToMemory(zCObject* obj, zTArchiveMode mode, int saveGame = 0, int* closed = nullptr) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
    w->WriteObject(obj);
    const int c = w->Close();
    if (closed) *closed = c;
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    return b.ToStdString();
}

// Reads the first object of the bytes; null when the archive is refused. ok gets Close's result.
inline zCObject* ReadFromMemory(const std::string& bytes, int* ok = nullptr) {
    zCArchiveStreamMemory mem(bytes.data(), bytes.size());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    if (!r) {
        if (ok) *ok = 0;
        return nullptr;
    }
    zCObject* o = r->ReadObject();
    const int closed = r->Close();
    if (ok) *ok = closed;
    r->Release();
    return o;
}

} // namespace arcfix
