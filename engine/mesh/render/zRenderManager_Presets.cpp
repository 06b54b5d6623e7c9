// Detail-texture presets.
#include <cmath>
#include <memory>

#include "engine/base/zDisk.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zRenderManager.h"

// The map is built on the first call, so callers don't depend on the order in which static objects
// are made. S_GetDetailTextureInfo hands out addresses of its entries, which std::map keeps in
// place while more names are added.
std::map<std::string, zCMapDetailTexture::zTMapDetailTextureEntry>& zCMapDetailTexture::Map() {
    static std::map<std::string, zTMapDetailTextureEntry> map;
    return map;
}

namespace {
// How materials ask for their detail texture.
bool MaterialPreset(const zSTRING& textureName, zSTRING& detailName, float& scale) {
    const auto* e = zCMapDetailTexture::S_GetDetailTextureInfo(textureName);
    if (!e) return false;
    detailName = e->detailTextureName;
    scale = e->scale;
    return true;
}
} // namespace

void zCMapDetailTexture::S_Init() {
    // Registered before the early returns below, so without a preset file the materials still have
    // a callback, which then finds no entry and answers false.
    zCMaterial::S_SetDetailTexturePresets(MaterialPreset);
    if (!zfactory) return;
    const zSTRING dir = zoptions ? zoptions->GetDirString(DIR_PRESETS) : zSTRING();
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(dir + "detailTexturePresets.txt"));
    if (!file || !file->Exists() || file->Open(false) != 0) return;
    const zSTRING skip(zSTR_SKIP);
    while (!file->Eof()) {
        zSTRING line;
        if (file->Read(line) == zFILE_ERR_EOF) break;
        zSTRING name = line.PickWord(1, skip, skip);
        name.Upper();
        zTMapDetailTextureEntry entry;
        entry.detailTextureName = line.PickWord(2, skip, skip);
        entry.detailTextureName.Upper();
        entry.scale = line.PickWord(3, skip, skip).ToFloat();
        // "inf" or "nan" are no decimal numbers either.
        if (!std::isfinite(entry.scale)) entry.scale = 0;
        // emplace keeps the entry already there, so when a name occurs twice in the file the first
        // line counts.
        Map().emplace(name.ToStdString(), entry);
    }
    file->Close();
}

const zCMapDetailTexture::zTMapDetailTextureEntry*
zCMapDetailTexture::S_GetDetailTextureInfo(const zSTRING& textureName) {
    auto& map = Map();
    // The name is looked up as passed, while S_Init stores its keys in upper case, so the caller
    // has to pass upper case too.
    auto it = map.find(textureName.ToStdString());
    return it == map.end() ? nullptr : &it->second;
}
