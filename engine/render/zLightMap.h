#pragma once
// A lightmap: a small texture laid over polygons with its mapping from world space onto the
// texture. Polygons of a mesh refer to it (reference counted); its texture is an ordinary
// zCTexture named without extension, filled from the mesh file (zCTexture::
// LoadAndConvertInternal) and never loaded by name. Main thread.

#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

class zCTexture;

class zCLightMap : public zCObject {
    zCLASS_DECLARATION(zCLightMap)
public:
    // Texture null; the first lightmap installs the polygons' lightmap link.
    zCLightMap();
    // Releases the texture.
    ~zCLightMap() override;

    // Holds the new texture with one reference (releasing the old one); null clears it.
    void SetTexture(zCTexture* texture);
    zCTexture* Texture() const { return texture; }
    // origin, up / (up . up), right / (right . right): a world point p maps to
    // ((p - origin) . right', (p - origin) . up'), 0..1 across the two axes.
    void CalcLightmapOriginUpRight(const zVEC3& origin, const zVEC3& up, const zVEC3& right);

    zVEC3 lightmapOrigin;
    zVEC3 lightmapUVUp;
    zVEC3 lightmapUVRight;

private:
    zCTexture* texture = nullptr;
};
