/*
 * Lets mesh code call the renderer link even when none is installed. S_Get returns the link last
 * given to S_SetActive, else the base object g_none, whose methods do nothing or answer with
 * nulls, zeros and failure. Exceptions are an opaque black average colour, GetAniTexture and
 * ResetVertexTransform.
 */
#include "engine/mesh/zMeshRendererLink.h"

#include "engine/math/zPolygon.h"

namespace {
zCMeshRendererLink g_none;
zCMeshRendererLink* g_active = nullptr;
} // namespace

zCMeshRendererLink& zCMeshRendererLink::S_Get() {
    return g_active ? *g_active : g_none;
}

// Only the pointer is kept, so the link must outlive its use here; null brings back g_none.
void zCMeshRendererLink::S_SetActive(zCMeshRendererLink* link) {
    g_active = link;
}

zCTexture* zCMeshRendererLink::LoadTexture(const zSTRING&) {
    return nullptr;
}
zCResource* zCMeshRendererLink::GetResource(zCTexture*) {
    return nullptr;
}
void zCMeshRendererLink::GetPixelSize(zCTexture*, int& x, int& y) {
    x = y = 0;
}
zCOLOR zCMeshRendererLink::GetAverageColor(zCTexture*) {
    return zCOLOR(0, 0, 0, 255);
}
int zCMeshRendererLink::HasAlpha(zCTexture*) {
    return 0;
}
int zCMeshRendererLink::IsAnimated(zCTexture*) {
    return 0;
}
// With no animation the texture is its own current frame, so a valid argument never turns into
// null.
zCTexture* zCMeshRendererLink::GetAniTexture(zCTexture* texture) {
    return texture;
}
void zCMeshRendererLink::PrecacheTexAniFrames(zCTexture*, float) {}
int zCMeshRendererLink::GetNumAniFrames(zCTexture*, int) {
    return 0;
}
void zCMeshRendererLink::SetActAniFrame(zCTexture*, int, int) {}
bool zCMeshRendererLink::GetDetailTextureInfo(const zSTRING&, zSTRING&, float&) {
    return false;
}
zCTexture* zCMeshRendererLink::CreateTexture() {
    return nullptr;
}
int zCMeshRendererLink::LoadAndConvertInternal(zCTexture*, zFILE&) {
    return 0;
}
int zCMeshRendererLink::SaveAndConvertInternal(zCTexture*, zFILE&) {
    return 0;
}
zCLightMap* zCMeshRendererLink::CreateLightMap() {
    return nullptr;
}
void zCMeshRendererLink::AddRefLightMap(zCLightMap*) {}
void zCMeshRendererLink::ReleaseLightMap(zCLightMap*) {}
zCTexture* zCMeshRendererLink::GetLightMapTexture(zCLightMap*) {
    return nullptr;
}
void zCMeshRendererLink::SetLightMapTexture(zCLightMap*, zCTexture*) {}
void zCMeshRendererLink::GetLightMapMapping(zCLightMap*, zVEC3& origin, zVEC3& up, zVEC3& right) {
    origin = up = right = zVEC3();
}
void zCMeshRendererLink::SetLightMapMapping(zCLightMap*, const zVEC3&, const zVEC3&, const zVEC3&) {}
void zCMeshRendererLink::ResetVertexTransforms() {}
// The index lies in the vertex itself, so it can be cleared without a renderer; null is ignored.
// ResetVertexTransforms above has no vertices to walk and leaves their indices unchanged.
void zCMeshRendererLink::ResetVertexTransform(zCVertex* vertex) {
    if (vertex) vertex->transformIndex = 0;
}
