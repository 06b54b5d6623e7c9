// The older document view and its map marker.
#include "game/session/oDoc.h"

#include "engine/base/zError.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/ui/zinput.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameKeys.h"
#include "game/session/oWorld.h"

#include <cmath>

oCDoc* document = nullptr;
zCView* oCDoc::posView = nullptr;

namespace {

// A null texture gives 0 x 0, the case the oCDoc constructor reports as a fault.
void TexturePixelSize(zCTexture* tex, int& w, int& h) {
    w = h = 0;
    if (!tex) return;
    // the size is known once the texture is loaded
    tex->CacheIn(-1);
    tex->GetPixelSize(w, h);
}

} // namespace

oCDoc::oCDoc(const zSTRING& texture) {
    SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    InsertBack(texture);
    int w = 0, h = 0;
    TexturePixelSize(backTex, w, h);
    if (w == 0 || h == 0) zerr.Fault("U:DOC: Texture Error. Dimension is 0. " + texture);
    // Without a screen the texture's own size stands in for it, so both scales stay 1.
    int sw = screen ? screen->pixelWidth : w, sh = screen ? screen->pixelHeight : h;
    // a texture larger than the screen is shown at screen size
    texScaleX = sw < w ? float(sw) / float(w) : 1.0f;
    // Kept for MapDrawCoordinates, whose map pixels refer to the unshrunk texture: 1200 rows on a
    // 600-row screen give 0.5.
    texScaleY = sh < h ? float(sh) / float(h) : 1.0f;
    if (sw < w) w = sw;
    if (sh < h) h = sh;
    const int vw = screen ? screen->anx(w) : 8192, vh = screen ? screen->any(h) : 8192;
    // Half of the unused virtual space goes to either side: a width of 4096 starts at 2048.
    SetPos((8192 - vw) / 2, (8192 - vh) / 2);
    SetSize(vw, vh);
    DefPrintwin(100, 100, 8092, 8092);
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    if (oCNpc* hero = oCNpc::player) {
        if (hero->inventory.IsOpen()) hero->CloseInventory();
        hero->SetMovLock(1);
    }
    worldPerPixelX = worldPerPixelY = worldX1 = worldY1 = mapX1 = mapY1 = 0;
    if (screen) screen->InsertItem(this);
}

oCDoc::~oCDoc() {
    if (document == this) document = nullptr;
    // An inventory that is open by now keeps the hero locked.
    if (oCNpc* hero = oCNpc::player; hero && !hero->inventory.IsOpen()) hero->SetMovLock(0);
    delete posView;
    posView = nullptr;
    if (screen && onDesk) screen->RemoveItem(this);
}

void oCDoc::Show() {
    if (screen) screen->InsertItem(this);
}

int oCDoc::HandleEvent(int key) {
    // The object is gone after this; nothing but the constant may be returned, and no member
    // touched.
    if (zinput && zinput->KeyToggled(key)) delete this;
    return 1;
}

void oCDoc::SetLevelName(const zSTRING& name) {
    levelName = name;
    levelName.Upper();
    // "WORLD.ZEN" becomes "WORLD", the form MapDrawCoordinates compares with the world's name.
    const int dot = levelName.Search(".");
    if (dot >= 0) levelName.Delete(static_cast<unsigned>(dot));
}

void oCDoc::MapInitCoordinates(float wx1, float wy1, float mx1, float my1, float wx2, float wy2, float mx2,
                               float my2) {
    // The first reference point is the origin of the later conversion. World x 0 to 10000 over map
    // pixels 0 to 500 gives 20 world units per pixel.
    worldX1 = wx1, worldY1 = wy1, mapX1 = mx1, mapY1 = my1;
    // equal map coordinates give no scale (0): the marker is not placed then
    worldPerPixelX = mx2 != mx1 ? (wx2 - wx1) / (mx2 - mx1) : 0.0f;
    worldPerPixelY = my2 != my1 ? (wy2 - wy1) / (my2 - my1) : 0.0f;
}

void oCDoc::MapDrawCoordinates(float x, float y) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!world || world->GetWorldName() != levelName || !onDesk) return;
    if (worldPerPixelX == 0 || worldPerPixelY == 0) return;
    // World to map pixel, then to the shrunk picture: with 20 units per pixel, both origins 0 and
    // a scale of 0.5, x = 3000 gives 150 and then 75.
    const float fx = ((x - worldX1) / worldPerPixelX + mapX1) * texScaleX;
    const float fy = ((y - worldY1) / worldPerPixelY + mapY1) * texScaleY;
    // Converting a float that does not fit into an int is undefined in C++, so such results end
    // here, before the casts below.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e6f || std::fabs(fy) > 1e6f) return;
    if (!posView) {
        // The full size is provisional; the marker takes its texture's size further down.
        posView = new zCView(0, 0, 8192, 8192);
        posView->InsertBack("MAPPOS.TGA");
    }
    const int vx = anx(static_cast<int>(fx)), vy = any(static_cast<int>(fy));
    int tw = 0, th = 0;
    TexturePixelSize(posView->backTex, tw, th);
    tw = anx(tw), th = any(th);
    posView->SetPos(vx, vy);
    posView->SetSize(tw, th);
    InsertItem(posView);
    // Moves the marker back by half its size, so that its centre and not its corner marks the
    // point.
    posView->SetPos(vx - tw / 2, vy - th / 2);
}
