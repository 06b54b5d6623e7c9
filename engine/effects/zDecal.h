#pragma once
// zCDecal: one textured rectangle in its vob's x-y plane, one- or two-sided, drawn as geometry
// or, on a vob aligned fully to the camera, as a camera-facing sprite. Every vob whose visual
// name is a Targa file (".TGA") gets one. All decals share two quad meshes and lend them their
// material while they draw. Main thread only.

#include "engine/mesh/zVisual.h"

class zCArchiver;
class zCMaterial;
class zCMesh;
class zCTexture;

class zCDecal : public zCVisual {
    zCLASS_DECLARATION(zCDecal)
public:
    // A blank own material, 50 x 50 units, centred, one-sided, lit.
    zCDecal();
    // Releases the own material.
    ~zCDecal() override;
    zCDecal(const zCDecal&) = delete;
    zCDecal& operator=(const zCDecal&) = delete;

    // The two shared meshes (one quad; two quads back to back), lights white. Engine start-up.
    static void CreateDecalMeshes();
    // Takes the lent material off the shared meshes and releases them. Engine shut-down.
    static void CleanupDecals();

    void SetTexture(const zSTRING& name);
    // Null removes the texture; the material takes its own reference.
    void SetTexture(zCTexture* texture);
    // Half-width and half-height in world units.
    void SetDecalDim(float x, float y) {
        decalDimX = x;
        decalDimY = y;
    }
    zCMaterial* GetMaterial() const { return ownMaterial; }

    // ---- visual interface ----
    // 0 while the texture is not resident (asked for) or without shared meshes.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 1; }
    // The rectangle in the vob's space (z 0).
    zTBBox3D GetBBox3D() override;
    // The texture's object name, or empty.
    zSTRING GetVisualName() override;
    void SetVisualUsedBy(zCVob* vob) override;
    // The texture's address as a key, so that decals with one texture draw together.
    std::uint32_t GetRenderSortKey() override;
    // Opaque blend modes with a texture: loads it now and answers whether it has alpha.
    int GetAlphaTestingEnabled() const override;
    // Every corner of the mesh in use at (200, 200, 200, 255); the lights are not used.
    void DynLightVisual(const zCArray<zCVobLight*>& lights, zMAT4* trafo) override;
    const zSTRING* GetFileExtension(int index) override;
    // A new decal with the named texture, one reference for the caller.
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;

    void Archive(zCArchiver& arc) override;
    // A stored subtractive alpha function becomes BLEND with a warning.
    void Unarchive(zCArchiver& arc) override;

    // ---- data ----
    zCMaterial* ownMaterial = nullptr;
    float decalDimX = 25.0f, decalDimY = 25.0f;
    float decalOffsetX = 0, decalOffsetY = 0;
    int decal2Sided = 0;
    int ignoreDayLight = 0;
    int decalOnTop = 0;

    static zCMesh* decalMesh1Sided;
    static zCMesh* decalMesh2Sided;

private:
    zCMesh* PrepareMesh();
};
