#pragma once
// The render manager `zrenderMan`: shaders of up to four texture passes built from materials,
// drawing vertex-buffer ranges with them, the per-frame batching of world polygons into
// dynamic vertex buffers and the alpha-sorted world polygons; and the detail-texture presets
// through which materials find their detail texture. Main thread only: all statics are
// unguarded.
//
// The world's render switches and the sky's colour belong to later subsystems and are reached
// through zCRenderWorldLink.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCRenderWorldLink: the render manager to the world's switches and sky.
// - zCRenderLightVobLink (zRenderLightContainer.h): the light container to the light vobs.
// - zCLineCacheLink (z3d.h): the debug lines to the views.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zRenderer.h"

class zCMaterial;
class zCPolygon;
class zCTexture;
class zCVertexBuffer;
class zCVertexBufferDyn2;

// ---- Links to later subsystems ----

// What the render manager reads of the world and the sky. The world installs an
// implementation with S_SetActive; the base class gives the switches' start values (both on)
// and black for the sky (no sky controller).
class zCRenderWorldLink {
public:
    virtual ~zCRenderWorldLink() = default;
    // zCWorld::s_bEnvMappingEnabled.
    virtual int GetEnvMappingEnabled() { return 1; }
    // zCWorld::s_bFadeOutFarVerts.
    virtual int GetFadeOutFarVerts() { return 1; }
    // The active sky controller's GetBackgroundColor.
    virtual zCOLOR GetSkyBackgroundColor() { return zCOLOR(0, 0, 0, 255); }

    // The installed link; never null.
    static zCRenderWorldLink& S_Get();
    // Not owned; null returns to the base behaviour.
    static void S_SetActive(zCRenderWorldLink* link);
    // The installed link, or null.
    static zCRenderWorldLink* S_GetInstalled();
};

// ---- Shaders ----

enum : int {
    zSHADER_STAGE_TEXTURE = 1, // base texture or environment map
    zSHADER_STAGE_LIGHTMAP = 2,
    zSHADER_STAGE_DETAIL = 4,
};

// alphaSource values.
enum : int {
    zSHADER_ALPHA_TEXTURE = 0,      // texture alpha only
    zSHADER_ALPHA_VERTEX = 1,       // vertex alpha
    zSHADER_ALPHA_CONSTANT = 2,     // factorColor's alpha
    zSHADER_ALPHA_VERTEX_BLEND = 3, // vertex alpha also blends the colour
    zSHADER_ALPHA_WATER = 5,        // constant times vertex alpha
};

// colorMode values.
enum : int {
    zSHADER_COLOR_TEXTURE = 0,          // texture colour alone
    zSHADER_COLOR_TEXTURE_VERTEX = 1,   // texture times vertex colour
    zSHADER_COLOR_TEXTURE_VERTEX_F = 2, // the same with factorColor as texture factor
};

// texCoordSource values.
enum : int {
    zSHADER_TEXCOORD_SET0 = 0,
    zSHADER_TEXCOORD_SET1 = 1,
    zSHADER_TEXCOORD_CAMSPACE_NORMAL = 2,
    zSHADER_TEXCOORD_CAMSPACE_REFLECTION = 3,
};

// texTransform values.
enum : int {
    zSHADER_TEXTRAFO_NONE = 0,
    zSHADER_TEXTRAFO_SCROLL = 1, // texTransformU/V: texture units per millisecond
    zSHADER_TEXTRAFO_ENVMAP = 2,
    zSHADER_TEXTRAFO_SCALE = 4, // texTransformU/V: scale factors
    zSHADER_TEXTRAFO_CAMERA = 7,
};

// One texture pass.
class zCShaderStage {
public:
    int stageKind = 0;
    zCTexture* texture = nullptr; // not owned; may be null
    zTRnd_AlphaBlendFunc alphaFunc = zRND_ALPHA_FUNC_NONE;
    zCOLOR factorColor;   // texture factor; its alpha is the pass's constant alpha
    zCOLOR materialColor; // drawn as the device material's colour without a usable texture
    int alphaSource = 0;
    int colorMode = 0;
    int texCoordSource = 0;
    int texTransform = 0;
    float texTransformU = 0, texTransformV = 0;
    int combineNext = 0; // drawn together with the next stage on two texture units
};

// A built shader: up to four passes in drawing order.
class zCShader {
public:
    static constexpr int zMAX_STAGES = 4;

    // numStages, textureReady, hasEnvMap and hasLightmap become 0.
    void Clear() {
        numStages = 0;
        textureReady = 0;
        hasEnvMap = 0;
        hasLightmap = 0;
    }
    // Inserts at pos (0-based, at most numStages), moving the later stages up; nothing when full.
    void InsertStage(int pos, zCShaderStage* stage);

    int numStages = 0;
    zCShaderStage* stages[zMAX_STAGES] = {}; // not owned
    int hasLightmap = 0;
    int hasEnvMap = 0;
    int indoor = 0;       // polygons inside a sector: black fog, fixed environment colour
    int textureReady = 0; // the base texture was loaded when the shader was built
};

// A per-frame pool: entries are handed out by index and stay where they are. An index beyond
// the storage adds a block of the first size, so an entry handed out earlier in the frame is
// never handed out again before the index is reset.
template <class T> class zCRndFramePool {
public:
    explicit zCRndFramePool(int blockSize) : m_blockSize(blockSize) { AddBlock(); }
    T* At(int i) {
        while (i >= GetSize())
            AddBlock();
        return &m_blocks[i / m_blockSize][i % m_blockSize];
    }
    int GetSize() const { return int(m_blocks.size()) * m_blockSize; }

private:
    void AddBlock() { m_blocks.push_back(std::make_unique<T[]>(m_blockSize)); }
    int m_blockSize;
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

// ---- Alpha world polygons ----

// A blended world polygon in the renderer's depth-sorted alpha pass; consecutive ones with one
// shader are drawn as one batch.
class zCRndAlphaSortObject_WorldPoly : public zCRndAlphaSortObject {
public:
    ~zCRndAlphaSortObject_WorldPoly() override = default;
    // Called by the alpha pass far to near with a running index over all its objects.
    void Draw(int index) override;
    // zvalue := mean signed distance of the corners to the plane + 4000.
    void SetZValueByPoly(const zCPolygon* poly, const zTPlane& plane);

    zCPolygon* poly = nullptr;  // not owned
    zCShader* shader = nullptr; // not owned; a pool shader of this frame

    static constexpr int zMAX_ALPHA_WORLD_POLYS = 4096;
    // The next pool object; beyond 4096 in a frame the fault is logged once per run and the
    // pool grows (objects already queued are never handed out twice in a frame).
    static zCRndAlphaSortObject_WorldPoly* GetFreeAlphaWorldPoly();
    // Start of a frame: no objects handed out, no batch open.
    static void ResetFreeList();

    static zCRndFramePool<zCRndAlphaSortObject_WorldPoly> s_alphaWorldPolyList;
    static int s_currentAlphaWorldPoly; // handed out this frame
    static zCArray<zCPolygon*> s_polyList;
    static zCShader* s_lastShader;
    static int s_lastPolyIndex;
    static int s_polysRendered;
};

// ---- The render manager ----

class zCRenderManager {
public:
    static constexpr int zMAX_SHADERS = 64;
    static constexpr int zMAX_SHADER_STAGES = 256;
    static constexpr int zDYN_VB_SIZE = 2048;
    static constexpr int zDYN_VB_BATCH_MAX = 1984;

    zCRenderManager() = default;
    // As CleanupRenderManager.
    ~zCRenderManager();
    zCRenderManager(const zCRenderManager&) = delete;
    zCRenderManager& operator=(const zCRenderManager&) = delete;

    // Start-up, after the renderer: counters, vob alpha and [ENGINE] "zDetailTexturesEnabled".
    void InitRenderManager();
    // Deletes the dynamic vertex buffers; releases the environment textures and the water material.
    void CleanupRenderManager();

    // The next pool shader (cleared) / stage (zeroed); valid until the next Flush. Beyond 64
    // shaders or 256 stages in a frame the fault is logged once per run and the pool grows.
    static zCShader* GetFreeShader();
    static zCShaderStage* GetFreeShaderStage();
    // The dynamic buffer for the shader's vertex layout (made on first use): with environment
    // map XYZ+NORMAL+COLOR+TEX2, with lightmap XYZ+COLOR+TEX2, else XYZ+COLOR+TEX1.
    zCVertexBufferDyn2* GetFreeDynVertexBuffer(const zCShader* shader);

    // Draws the range with every pass of the shader (16-bit indices may be null).
    void DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices,
                          unsigned long numIndices, zCShader* shader);
    // The same with an immediate shader built for the material (no lightmap).
    void DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices,
                          unsigned long numIndices, zCMaterial* material, int indoor);

    // ---- per-frame batching of world polygons ----
    // Draws and empties the frame's queue, resets the pools, hands blended polygons to the
    // renderer's alpha pass.
    void Flush();
    // Packs the polygons into the dynamic buffers by lightmap run and draws them (with the given
    // shader, or one built per lightmap run when null).
    void DrawVertexBufferSingleMaterial(const zCArray<zCPolygon*>& polys, zCShader* shader) {
        PackVB(polys, shader, nullptr);
    }
    void AddPolyAlphaSimple(zCPolygon* poly) { simpleAlphaPolyList.InsertEnd(poly); }
    // Draws the simple list with plain alpha blending and empties it.
    void FlushSimpleAlphaPolys();

    // The "ZTOGGLE TNL" console command: toggles s_useRendererTNL; "tnl on" or "tnl off".
    static zSTRING ToggleTNL();

    // ---- data ----
    int frameCtr = 0;
    zCArray<zCMaterial*> materialList;
    zCArray<zCPolygon*> simpleAlphaPolyList;
    int vobAlpha = 255; // 255 opaque
    zTRnd_AlphaBlendFunc vobAlphaBlendFunc = zRND_ALPHA_FUNC_NONE;
    int colorOpAddSmooth = 0;
    int materialColorSet = 0;

    static zCRndFramePool<zCShader> s_shaderList;
    static int s_currentShader;
    static zCRndFramePool<zCShaderStage> s_shaderStageList;
    static int s_currentShaderStage;
    static int s_useRendererTNL;
    static int s_detailTexturesEnabled;
    static zCVertexBufferDyn2* s_vertBufferDynTex1;
    static zCVertexBufferDyn2* s_vertBufferDynTex2;
    static zCVertexBufferDyn2* s_vertBufferDynTex2Normal;

    // Builds the shader of a material (with the lightmap texture when given) into shader: the
    // static shader when immediate (valid until the next immediate build), else a pool shader.
    // Requests textures that are not loaded; their passes wait (the base draws the material colour).
    void BuildShader(zCMaterial* material, zCTexture* lightmap, unsigned long unused, int immediate,
                     int indoor, zCShader*& shader);

private:
    // queued, when given, is the material whose polyList polys is, with the corners and corner
    // counts packed as its polygons were queued: the common record layout copies them instead.
    void PackVB(const zCArray<zCPolygon*>& polys, zCShader* shader, const zCMaterial* queued);
    // Draws the material's queued corners from what was kept of them, made again where they
    // changed; false when the shader's passes need other vertices than the queued ones.
    bool DrawKeptCorners(const zCMaterial& m, zCShader* shader);
    // Lets go of every material's kept corners.
    static void ReleaseKeptCorners();
    void SortMaterialPolys(zCMaterial* material);

    void SetTextureStage0(zCShader* shader, int i, zCVertexBuffer* vb);
    void SetTextureTransform(zCShader* shader, int i, int unit);
    void SetAlphaFunc(zCShader* shader, int i, int unit);
    void SetRGBA(zCShaderStage* stage);
    void SetStageColorOp(int unit, zTRnd_AlphaBlendFunc func);
};

extern zCRenderManager zrenderMan;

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
    // Materials then take their detail textures from here.
    static void S_Init();
    // The entry of an upper-case texture name, or null. The entry lives until program exit.
    static const zTMapDetailTextureEntry* S_GetDetailTextureInfo(const zSTRING& textureName);
    // Nothing: the table lives until program exit.
    static void S_Cleanup() {}

private:
    static std::map<std::string, zTMapDetailTextureEntry>& Map();
};
