/*
 * Draws a tree of textured views as flat tiles on the screen. Render calls Draw, which paints the
 * object through BlitSaved and then walks the children with DrawChildren, so a child lands on top
 * of its parent. BlitSaved wraps the virtual Blit, whose default sets the 2D state and calls
 * BlitTexture; subclasses hook in at Blit, BlitTexture or EvaluateTexturePosition. The screen view
 * is made on demand and kept in a static pointer until CleanupScreen.
 */
#include "engine/ui/zViewDraw.h"

#include "engine/mesh/render/zCamera.h"
#include "engine/render/zTexture.h"

#include <vector>

zCLASS_DEFINITION(zCViewDraw, zCViewObject, 0, 0);

zCViewDraw* zCViewDraw::s_screen = nullptr;

zCViewDraw::~zCViewDraw() {
    if (Texture) Texture->Release();
    Texture = nullptr;
}

void zCViewDraw::SetTexture(const zSTRING& name) {
    if (name.IsEmpty()) return;
    if (Texture) Texture->Release();
    Texture = zCTexture::Load(name, 1);
}

void zCViewDraw::SetTexture(zCTexture* texture) {
    if (!texture) return;
    // The new reference is taken before the old one is released: both may be the same texture,
    // which the release could otherwise delete.
    texture->AddRef();
    if (Texture) Texture->Release();
    Texture = texture;
}

void zCViewDraw::TextureCacheIn(float priority) {
    if (Texture) Texture->CacheIn(priority);
}

float zCViewDraw::TileDepth() {
    return zCCamera::activeCam ? zCCamera::activeCam->GetNearClipZ() + 1.0f : 1.0f;
}

void zCViewDraw::BlitSaved() {
    if (!zrenderer) {
        Blit();
        return;
    }
    const int bilerp = zrenderer->GetBilerpFilterEnabled();
    const int zWrite = zrenderer->GetZBufferWriteEnabled();
    const zTRnd_ZBufferCmp zCmp = zrenderer->GetZBufferCompare();
    const zTRnd_AlphaBlendFunc func = zrenderer->GetAlphaBlendFunc();
    // Blit may scale TextureAlpha for a fade; without putting it back, the next frame would fade
    // the already faded value.
    const int alpha = TextureAlpha;
    Blit();
    zrenderer->SetAlphaBlendFunc(func);
    zrenderer->SetZBufferCompare(zCmp);
    zrenderer->SetZBufferWriteEnabled(zWrite);
    zrenderer->SetBilerpFilterEnabled(bilerp);
    TextureAlpha = alpha;
}

void zCViewDraw::DrawChildren() {
    // A snapshot: drawing may change the tree (a dialog closing itself), never the one we walk.
    std::vector<zCViewObject*> kids;
    ListChildren.ForEach([&](zCViewObject* c) { kids.push_back(c); });
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        zCViewObject* c = *it;
        // A child that is no zCViewDraw is skipped with its whole subtree, so drawing views below
        // it are not reached.
        if (!c || !zCObject::CheckInheritance(zCViewDraw::GetStaticClassDef(), c->_GetClassDef())) continue;
        auto* d = static_cast<zCViewDraw*>(c);
        d->AddRef();
        d->BlitSaved();
        d->DrawChildren();
        d->Release();
    }
}

void zCViewDraw::Draw() {
    AddRef();
    BlitSaved();
    DrawChildren();
    Release();
}

void zCViewDraw::Render() {
    Draw();
}

void zCViewDraw::Blit() {
    if (zrenderer) {
        zrenderer->SetAlphaBlendFunc(TextureAlphaBlendFunc);
        // Depth is neither tested nor written, so the order of drawing alone decides what covers
        // what.
        zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
        zrenderer->SetZBufferWriteEnabled(0);
        zrenderer->SetBilerpFilterEnabled(1);
    }
    if (Texture) BlitTexture();
}

void zCViewDraw::BlitTexture() {
    const zVEC2 uv0(0, 0), uv1(1, 1);
    EvaluateTexturePosition();
    // Clamped first because a bare cast would wrap: 300 would become 44 instead of 255. This
    // overwrites the alpha that came with TextureColor.
    TextureColor.alpha =
        static_cast<std::uint8_t>(TextureAlpha < 0 ? 0 : (TextureAlpha > 255 ? 255 : TextureAlpha));
    if (zrenderer)
        zrenderer->DrawTile(Texture, TexturePosition[0], TexturePosition[1], TileDepth(), uv0, uv1,
                            TextureColor);
}

void zCViewDraw::EvaluateTexturePosition() {
    TexturePosition[0] = zVEC2(float(PixelPosition.X), float(PixelPosition.Y));
    TexturePosition[1] = zVEC2(float(PixelPosition.X + PixelSize.X), float(PixelPosition.Y + PixelSize.Y));
}

void zCViewDraw::RemoveChild(const zSTRING& textureName) {
    std::vector<zCViewObject*> kids;
    ListChildren.ForEach([&](zCViewObject* c) { kids.push_back(c); });
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        zCViewObject* c = *it;
        if (!c || !zCObject::CheckInheritance(zCViewDraw::GetStaticClassDef(), c->_GetClassDef())) continue;
        auto* d = static_cast<zCViewDraw*>(c);
        if (!d->Texture || !(d->Texture->GetObjectName() == textureName)) continue;
        zCViewObject::RemoveChild(*c);
    }
}

zCViewDraw& zCViewDraw::GetScreen() {
    if (!s_screen) {
        s_screen = new zCViewDraw;
        s_screen->SetVirtualSize(zCPosition(8192, 8192));
    }
    // Follow the display: the first mode, and every change of mode after it.
    int w, h;
    GetDisplaySize(w, h);
    // An unknown display gives 0 x 0 and leaves the size alone. Setting the same virtual size
    // again recomputes the pixels and passes them on to the children.
    if (w > 0 && h > 0 && (s_screen->PixelSize.X != w || s_screen->PixelSize.Y != h))
        s_screen->SetVirtualSize(zCPosition(8192, 8192));
    return *s_screen;
}

void zCViewDraw::CleanupScreen() {
    if (s_screen) s_screen->Release();
    s_screen = nullptr;
}
