#pragma once
// Textures for tests without a device: a renderer texture in system memory, descriptions.

#include "engine/render/zTexConvert.h"
#include "engine/render/zTexture.h"

#include <thread>

// A renderer texture that keeps its data in a converter (as the real one keeps system memory).
class tTexMem : public zCTexture {
public:
    zCTexConGeneric data;
    int releases = 0;
    std::thread::id filledOn;
    int Lock(int mode) override { return data.Lock(mode); }
    int Unlock() override {
        data.Unlock();
        SetCacheState(zRES_CACHED_IN);
        return 1;
    }
    int SetTextureInfo(const zCTextureInfo& info) override {
        filledOn = std::this_thread::get_id();
        return data.SetTextureInfo(info);
    }
    void* GetPaletteBuffer() override { return data.GetPaletteBuffer(); }
    int GetTextureBuffer(int level, void*& buf, int& pitch) override {
        return data.GetTextureBuffer(level, buf, pitch);
    }
    zCTextureInfo GetTextureInfo() override { return data.GetTextureInfo(); }
    int CopyPaletteDataTo(void* dest) override { return data.CopyPaletteDataTo(dest); }
    int CopyTextureDataTo(int level, void* dest, int pitch) override {
        return data.CopyTextureDataTo(level, dest, pitch);
    }
    void ReleaseData() override { ++releases; }
    using zCResource::SetCacheState;
};

// w x h texels of the format with that many levels; the reference size is the same.
inline zCTextureInfo TexInfoOf(zTRnd_TextureFormat format, int w, int h, int levels) {
    zCTextureInfo info;
    info.texFormat = format;
    info.sizeX = info.refSizeX = w;
    info.sizeY = info.refSizeY = h;
    info.numMipMap = levels;
    return info;
}
