#pragma once
// The render manager `zrenderMan`: shaders of up to four texture passes built from materials,
// drawing vertex-buffer ranges with them, the per-frame batching of world polygons into
// dynamic vertex buffers and the alpha-sorted world polygons; and the detail-texture presets
// through which materials find their detail texture. Main thread only: all statics are
// unguarded.
#include <map>
#include <string>

#include "engine/base/zstring.h"

// ---- Detail-texture presets ----

// Which detail texture, at which texture-coordinate scale, goes with a base texture; read once
// at start-up from "detailTexturePresets.txt" in the presets directory.
class zCMapDetailTexture {
public:
    struct zTMapDetailTextureEntry {
        zSTRING detailTextureName; // upper case
        float scale = 0;
    };

    // Reads the presets file when there is one: per line the texture name, the detail texture
    // name (both upper-cased) and the scale (0 when not a number); the first line of a name wins.
    static void S_Init();
    // The entry of an upper-case texture name, or null. The entry lives until program exit.
    static const zTMapDetailTextureEntry* S_GetDetailTextureInfo(const zSTRING& textureName);
    // Nothing: the table lives until program exit.
    static void S_Cleanup() {}

private:
    static std::map<std::string, zTMapDetailTextureEntry>& Map();
};
