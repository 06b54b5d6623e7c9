#pragma once
// What materials and meshes need of the texture, lightmap and vertex-transform modules of the
// renderer subsystem, reached through one installed link so that this library builds and
// runs before (and without) them. The renderer subsystem installs its implementation at
// start-up with S_SetActive; the base class itself is the behaviour without renderer: no
// texture loads by name (as with "ZNOTEX"), no lightmap can be made, and vertices carry no
// per-frame transforms. Main thread only.

#include "engine/base/zDisk.h"
#include "engine/base/zResource.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

class zCTexture;  // engine/render: a zCResource
class zCLightMap; // engine/render: a zCObject with a texture and three mapping vectors
class zCVertex;

class zCMeshRendererLink {
public:
    virtual ~zCMeshRendererLink() = default;

    // ---- textures ----------------------------------------------------------------------------
    // zCTexture::Load (name, 0): the shared texture with one reference for the caller, or null.
    virtual zCTexture* LoadTexture(const zSTRING& name);
    // The texture as the resource it is (name, references, cache state); null for null.
    virtual zCResource* GetResource(zCTexture* texture);
    // Pixel size of mip level 0.
    virtual void GetPixelSize(zCTexture* texture, int& x, int& y);
    // The average colour of its texture description.
    virtual zCOLOR GetAverageColor(zCTexture* texture);
    virtual int HasAlpha(zCTexture* texture);
    virtual int IsAnimated(zCTexture* texture);
    // The frame to draw now.
    virtual zCTexture* GetAniTexture(zCTexture* texture);
    virtual void PrecacheTexAniFrames(zCTexture* texture, float priority);
    virtual int GetNumAniFrames(zCTexture* texture, int channel);
    virtual void SetActAniFrame(zCTexture* texture, int channel, int frame);

    // ---- detail-texture presets --------------------------------------------------------------
    // The preset of a texture name: true with the detail texture's name and scale.
    virtual bool GetDetailTextureInfo(const zSTRING& textureName, zSTRING& detailName, float& scale);

    // ---- lightmaps of compiled meshes --------------------------------------------------------
    // A new empty texture of the renderer (one reference), or null without renderer.
    virtual zCTexture* CreateTexture();
    // Fills the texture from a compiled texture record at the file's position (the file then
    // stands behind it) and locks it against caching out. 1 on success.
    virtual int LoadAndConvertInternal(zCTexture* texture, zFILE& file);
    // Writes the texture as a compiled texture record. 1 on success.
    virtual int SaveAndConvertInternal(zCTexture* texture, zFILE& file);
    // A new lightmap with one reference, or null without renderer.
    virtual zCLightMap* CreateLightMap();
    virtual void AddRefLightMap(zCLightMap* lightmap);
    virtual void ReleaseLightMap(zCLightMap* lightmap);
    // The lightmap's texture (no reference added), null when none.
    virtual zCTexture* GetLightMapTexture(zCLightMap* lightmap);
    // The lightmap takes a reference of the texture and gives up its old one.
    virtual void SetLightMapTexture(zCLightMap* lightmap, zCTexture* texture);
    virtual void GetLightMapMapping(zCLightMap* lightmap, zVEC3& origin, zVEC3& up, zVEC3& right);
    virtual void SetLightMapMapping(zCLightMap* lightmap, const zVEC3& origin, const zVEC3& up,
                                    const zVEC3& right);

    // ---- per-frame vertex transforms ---------------------------------------------------------
    // zCVertex::ResetVertexTransforms: every vertex's transformIndex is 0 afterwards.
    virtual void ResetVertexTransforms();
    // zCVertex::ResetVertexTransform: the vertex's record loses it; transformIndex becomes 0.
    virtual void ResetVertexTransform(zCVertex* vertex);

    // The installed link; never null (the base behaviour when none is installed).
    static zCMeshRendererLink& S_Get();
    // Not owned; null returns to the base behaviour.
    static void S_SetActive(zCMeshRendererLink* link);
};
