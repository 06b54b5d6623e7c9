#pragma once
// Materials: the shared surface description every polygon points to (texture, colour,
// material group, smoothing, texture animation and scrolling, detail texture, blending,
// waving, environment mapping, lightmap and collision flags), archived in world and compiled
// mesh files. At most one named material lives per upper-case name. Main thread only.

#include "engine/base/zArchiver.h"
#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>
#include <vector>

class zCPolygon;
class zCTexture;
class zCBspSector; // engine/spatial

// The detail-texture presets of the render manager (zCMapDetailTexture::S_GetDetailTextureInfo):
// for a texture name, true with the preset's detail texture name and scale.
using zTDetailTexturePresetFunc = bool (*)(const zSTRING& textureName, zSTRING& detailName, float& scale);

// What a surface is made of (sounds, effects).
enum zTMat_Group : std::int32_t {
    zMAT_GROUP_UNDEF = 0,
    zMAT_GROUP_METAL = 1,
    zMAT_GROUP_STONE = 2,
    zMAT_GROUP_WOOD = 3,
    zMAT_GROUP_EARTH = 4,
    zMAT_GROUP_WATER = 5,
    zMAT_GROUP_SNOW = 6,
    zMAT_NUM_MAT_GROUP = 7
};

// A triangle corner of a queued world polygon as the render manager's batches hold it: world
// position, light colour, texture corner (24 bytes, the batch's own record layout).
struct zTQueuedCorner {
    zVEC3 position;
    zCOLOR light;
    float u, v;
};
static_assert(sizeof(zTQueuedCorner) == 24);

// A run of queued corners lying one after the other: at count corners kept elsewhere (the tree's
// corner cache, alive until the flush), or with at null the next count corners of the
// material's own polyCorners.
struct zTQueuedCornerRun {
    const zTQueuedCorner* at;
    std::uint32_t count;
};

// Steps the frame of an animated texture at most once per rendered frame.
class zCTexAniCtrl {
public:
    zCTexAniCtrl() = default;

    // Moves on by aniFPS times the frame time of ztimer and shows the frame on the texture's
    // channel; a texture without data loaded is requested and starts at frame 0.
    void AdvanceAni(zCTexture* texture);

    std::int32_t aniChannel = 0;
    float actFrame = 0;
    float aniFPS = 0; // frames per millisecond; 0 or less: no animation
    std::uint32_t frameCtr = 0xFFFFFFFFu;
    std::int32_t oneShotAni = 0; // stop at the last frame instead of wrapping

    // Raised by one at the start of every world render.
    static std::uint32_t masterFrameCtr;
};

class zCMaterial : public zCObject {
    zCLASS_DECLARATION(zCMaterial)
public:
    // Default values (smooth, grey 150, blend NONE, matUsage from s_matUsageDefault).
    zCMaterial();
    // The same, named (upper case; refused with a warning when another living material has it).
    explicit zCMaterial(const zSTRING& name);
    // Takes over the other's surface values; the copy has no name.
    zCMaterial(const zCMaterial& other);
    // Takes over the other's surface values and keeps its own name.
    zCMaterial& operator=(const zCMaterial& other);
    // Releases the textures; frees the detail name and the polygon list.
    ~zCMaterial() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // The living material of that name (compared upper case), no reference added; or null.
    static zCMaterial* SearchName(const zSTRING& name);
    const zSTRING& GetName() const { return GetObjectName(); }

    // ---- textures (the material holds one reference of each) ----
    // Loads the named texture unless the current one has that name; the detail texture
    // follows (presets, else the detail object name).
    void SetTexture(const zSTRING& name);
    // Takes a reference of the texture (null removes it); the detail texture follows.
    void SetTexture(zCTexture* texture);
    void RemoveTexture();
    zCTexture* GetTexture() const { return texture; }
    // Loads the named detail texture unless the current one has that name (empty: none).
    void SetDetailTexture(const zSTRING& name);
    void SetDetailTexture(zCTexture* texture);
    zCTexture* GetDetailTexture() const { return detailTexture; }
    // A non-empty name is kept; an empty one removes it and the detail texture.
    void SetDetailObjectVisual(const zSTRING& name);
    zSTRING GetDetailObjectVisual() const;
    // The texture to draw now (the current frame of an animated texture, stepped once per
    // rendered frame); null without texture.
    zCTexture* GetAniTexture();
    // The colour becomes the texture's average colour (alpha kept); a texture whose data were
    // not loaded is cached out again.
    void RefreshAvgColorFromTexture();

    // World size of one texture repetition; an x of exactly 1 first becomes the texture's
    // pixel size.
    zVEC2 GetTexScale();
    void SetTexScale(const zVEC2& s) { texScale = s; }
    void SetTexAniMappingDir(const zVEC2& dir) { texAniMapDir = dir; }
    // Texture scrolling: adds the fractional offset of now (ztimer's total time) to the
    // texture coordinates of the polygon's corners (callers restore them after drawing).
    void ApplyTexAniMapping(zCPolygon* poly) const;
    // World-space velocity of the scrolling texture on the polygon (units per millisecond).
    zVEC3 GetTexAniVector(const zCPolygon* poly) const;

    // Names "P:...", "PN:..." and "PI:..." (upper case).
    int IsPortalMaterial() const;
    static const zSTRING& GetMatGroupString(zTMat_Group group);
    const zSTRING& GetMatGroupString() const { return GetMatGroupString(matGroup); }
    // Exact upper-case group names give 1..6, anything else 0.
    void SetMatGroupByString(const zSTRING& name);
    zTMat_Group GetMatGroup() const { return matGroup; }
    void SetMatGroup(zTMat_Group g) { matGroup = g; }

    // ---- data (read and written directly by the renderer, importers and the world) ----
    zCArray<zCPolygon*> polyList; // the render manager's polygons of this frame
    std::int32_t polyListTimeStamp = -1;
    // Set when a queued polygon has a lightmap: the render manager sorts polyList by lightmap.
    std::uint8_t lightmapSortMark : 1 = 0;
    // Set while polyCornerRuns gives the triangle corners of every polygon of polyList in its
    // order (no runs: polyCorners holds them all) and polyCornerCounts each one's corner count,
    // packed as each was queued (its light just made and its corners still in the cache).
    std::uint8_t polyCornersComplete : 1 = 0;
    // Set when a polygon's corners were written this frame (not found as the frame before left
    // them): what the render manager kept of the material's corners may differ.
    std::uint8_t polyCornersRemade : 1 = 0;
    std::vector<zTQueuedCorner> polyCorners;
    std::vector<zTQueuedCornerRun> polyCornerRuns;
    std::vector<std::uint8_t> polyCornerCounts;
    zCTexture* texture = nullptr;
    zCOLOR color{150, 150, 150, 255};
    float smoothAngle = 60.0f; // degrees
    zTMat_Group matGroup = zMAT_GROUP_UNDEF;
    zCBspSector* bspSectorFront = nullptr;
    zCBspSector* bspSectorBack = nullptr;
    zCTexAniCtrl texAniCtrl;
    zSTRING* detailObjectVisualName = nullptr; // owned; null or non-empty
    float environmentalMappingStrength = 1.0f;
    std::uint8_t smooth : 1 = 1;
    std::uint8_t noLightmap : 1 = 0;
    std::uint8_t texAniMapMode : 1 = 0; // 0 NONE, 1 LINEAR
    std::uint8_t lodDontCollapse : 1 = 0;
    std::uint8_t noCollDet : 1 = 0;
    std::uint8_t forceOccluder : 1 = 0;
    std::uint8_t environmentalMapping : 1 = 0;
    std::uint8_t matUsage = 1;
    std::uint8_t alphaFunc = 1; // zTRnd_AlphaBlendFunc
    std::uint8_t ignoreSunLight : 1 = 0;
    std::int32_t waveMode = 0;  // NONE, AMBIENT_GROUND, GROUND, AMBIENT_WALL, WALL, ENV, AMBIENT_WIND, WIND
    std::int32_t waveSpeed = 2; // NONE, SLOW, NORMAL, FAST
    float waveMaxAmplitude = 30.0f;
    float waveGridSize = 100.0f;
    zCTexture* detailTexture = nullptr;
    float detailObjectScale = 1.0f;
    zVEC2 texAniMapDir{0, 0}; // texture units per millisecond
    zVEC2 defaultMapping{2.34375f, 2.34375f};
    zVEC2 texScale{1, 1};
    // Static lighting of the polygons (not archived): added to every shading value / factor of
    // the diffuse term.
    float lightOffset = 0.0f;
    float diffuseFactor = 0.9f;

    // Copied into matUsage of every material initialised while it holds; loaders of level
    // components set it to 0 for their load.
    static std::uint8_t s_matUsageDefault;
    // Installed by the owner of the presets; null: no presets.
    static void S_SetDetailTexturePresets(zTDetailTexturePresetFunc presets);

private:
    void InitValues();
    void InitThisByMaterial(const zCMaterial& other);
    void AutoAssignDetailTexture();
    void RefreshFromTexture(bool scaleToo);
};
