#pragma once
// zCViewDraw: a view object with a background texture drawn as one screen-aligned tile over its
// pixel rectangle; draws its tree with the renderer's 2D state set and restored around each object.
// GetScreen is the root of every drawn tree. Main thread only.
#include "engine/math/zAlgebra.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zViewObject.h"

class zCTexture;

class zCViewDraw : public zCViewObject {
    zCLASS_DECLARATION(zCViewDraw)
public:
    zCViewDraw() = default;
    // Releases the texture.
    ~zCViewDraw() override;

    // Empty name: nothing. Else the texture of that name (screen texture), or none.
    void SetTexture(const zSTRING& name);
    // Null: nothing. Else holds one reference to it.
    void SetTexture(zCTexture* texture);
    void SetTextureColor(const zCOLOR& color) { TextureColor = color; }
    void SetTextureAlpha(int alpha) { TextureAlpha = alpha; }
    void SetTextureAlphaBlendFunc(const zTRnd_AlphaBlendFunc& func) { TextureAlphaBlendFunc = func; }
    zCTexture* GetTexture() const { return Texture; }
    // Asks the resource manager for the texture (nothing without one).
    void TextureCacheIn(float priority);

    // Draws this object, then its drawing descendants (children last to first).
    void Render();
    // Removes every drawing child whose texture has exactly that object name.
    void RemoveChild(const zSTRING& textureName);
    using zCViewObject::RemoveChild;

    // The screen view, spanning the display; made on first use. Its size follows the renderer's
    // display: before a renderer exists it is 1 x 1 and takes the display size once one is there.
    static zCViewDraw& GetScreen();
    // Releases the screen view; the next GetScreen makes a new one.
    static void CleanupScreen();

    zTRnd_AlphaBlendFunc TextureAlphaBlendFunc = zRND_ALPHA_FUNC_NONE;
    zCTexture* Texture = nullptr; // one reference
    zCOLOR TextureColor{255, 255, 255, 255};
    int TextureAlpha = 255;
    zVEC2 TexturePosition[2];

protected:
    virtual void EvaluateTexturePosition();
    virtual void BlitTexture();
    virtual void Blit();

    void Draw();
    void DrawChildren();

    // Depth of 2D tiles: in front of the active camera's near plane.
    static float TileDepth();

private:
    // Saves the renderer state, blits, restores.
    void BlitSaved();
    static zCViewDraw* s_screen;
};
