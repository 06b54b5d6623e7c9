// The view base's one real operation: resetting the depth under a view.
#include "engine/ui/zViewBase.h"

#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

namespace {
// Loaded on first use and kept for the run: every view resets depth with the same tile.
zCTexture* s_zFillTexture = nullptr;
// Kept apart from the pointer so that a load that yields null counts as done and is not repeated
// on every call.
bool s_zFillTextureLoaded = false;
} // namespace

// Clearing the flag together with the pointer is what allows a later FillZBuffer to load again; a
// second call in a row finds null and does nothing.
void zCViewBase::S_ReleaseZFillTexture() {
    if (s_zFillTexture) s_zFillTexture->Release();
    s_zFillTexture = nullptr;
    s_zFillTextureLoaded = false;
}

void zCViewBase::FillZBuffer() {
    if (!s_zFillTextureLoaded) {
        s_zFillTextureLoaded = true;
        s_zFillTexture = zCTexture::Load("default.tga", 0);
    }
    if (!zrenderer) return;
    // Zeroed because the base GetViewport leaves its arguments untouched; the tile then has no
    // extent.
    int x = 0, y = 0, w = 0, h = 0;
    GetViewport(x, y, w, h);

    const zTRnd_ZBufferCmp oldCmp = zrenderer->GetZBufferCompare();
    const zTRnd_AlphaBlendSource oldSource = zrenderer->GetAlphaBlendSource();
    const zTRnd_AlphaBlendFunc oldFunc = zrenderer->GetAlphaBlendFunc();
    const float oldFactor = zrenderer->GetAlphaBlendFactor();
    const int oldWrite = zrenderer->GetZBufferWriteEnabled();

    // The compare must always pass, otherwise nearer depths already in the buffer would reject the
    // far tile and survive.
    zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
    zrenderer->SetZBufferWriteEnabled(1);
    zrenderer->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    zrenderer->SetAlphaBlendSource(zRND_ALPHA_SOURCE_CONSTANT);
    // A constant alpha of 0 leaves the colours as they are, so only depth changes.
    zrenderer->SetAlphaBlendFactor(0.0f);
    // One unit in front of the far plane: a far clip of 5000 gives 4999. The fixed depth serves
    // when no camera is active.
    const float depth = zCCamera::activeCam ? zCCamera::activeCam->GetFarClipZ() - 1.0f : 65534.0f;
    zrenderer->DrawTile(s_zFillTexture, zVEC2(float(x), float(y)), zVEC2(float(x + w), float(y + h)), depth,
                        zVEC2(0, 0), zVEC2(1, 1), zCOLOR(0, 0, 0, 0));

    zrenderer->SetZBufferCompare(oldCmp);
    zrenderer->SetZBufferWriteEnabled(oldWrite);
    zrenderer->SetAlphaBlendSource(oldSource);
    zrenderer->SetAlphaBlendFactor(oldFactor);
    zrenderer->SetAlphaBlendFunc(oldFunc);
}
