// Document views: pages, their layout, text and the map's position marker.
#include "game/session/oViewDocument.h"

#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameKeys.h"
#include "game/session/oWorld.h"

#include <algorithm>
#include <cmath>

// A document is a tree of views: SetPages creates the children, and the page methods reach one of
// them, or all for a negative number, through ForPages. Giving a page its texture also sizes and
// then aligns it, in that order, because the alignment reads the page's pixel size. The map
// variant hangs a marker view under page 0 and remembers that page. UpdatePosition then compares
// the current world with the stored level and converts the hero's world position into pixels on
// that page.
zCLASS_DEFINITION(oCViewDocument, zCViewDialog, 0, 0);
zCLASS_DEFINITION(oCViewDocumentMap, oCViewDocument, 0, 0);

namespace {

// Full extent of a parent view in virtual units, on both axes.
constexpr int kFull = 8192;

// Returns false with a size of 0 by 0 when there is no texture. True does not promise a usable
// size, which is why SizeToContent also tests for values above 0.
bool TexturePixelSize(zCTexture* texture, int& w, int& h) {
    w = h = 0;
    if (!texture) return false;
    // the size is known once the texture is loaded
    texture->CacheIn(-1);
    texture->GetPixelSize(w, h);
    return true;
}

} // namespace

oCViewDocument::oCViewDocument(const zSTRING& texture) {
    // Comes first because it sets the parent and the texture that SizeToContent and Center work
    // from.
    Init(&zCViewDraw::GetScreen(), 0, VIEW_FX_NONE, VIEW_FX_NONE, 0, 0, texture);
    zSTRING font = "font_default.tga";
    // The script symbol, where it exists, replaces the built-in font name.
    if (zCPar_Symbol* sym = parser.GetSymbol("TEXT_FONT_DEFAULT")) sym->GetValue(font);
    ViewFont.SetFont(font);
    PixelMargins[0] = zCPosition(10, 10);
    PixelMargins[1] = zCPosition(20, 10);
    PositionCursor.X = std::max(PositionCursor.X, 10);
    PositionCursor.Y = std::max(PositionCursor.Y, 10);
    // Sizing precedes centring, since Center subtracts the view's pixel size.
    SizeToContent();
    Center();
    OpenImmediately();
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    if (oCNpc* hero = oCNpc::player) {
        hero->SetMovLock(1);
        if (hero->inventory.IsOpen()) hero->CloseInventory();
    }
}

oCViewDocument* oCViewDocument::GetPage(int page) {
    if (page < 0) return nullptr;
    // The page number is looked up as a view ID. The cast below yields null for a missing child
    // and for one that is not a document.
    auto* child = const_cast<zCViewObject*>(GetChild(static_cast<std::uint32_t>(page)));
    return dynamic_cast<oCViewDocument*>(child);
}

template <class F> void oCViewDocument::ForPages(int page, F f) {
    if (page >= 0) {
        if (oCViewDocument* p = GetPage(page)) f(p);
        return;
    }
    // Walks the child list backwards and skips children that are not documents. A marker is not
    // visited, as it is a child of a page and not of the document.
    for (int i = ListChildren.GetNumInList() - 1; i >= 0; --i)
        if (auto* p = dynamic_cast<oCViewDocument*>(ListChildren.Get(i))) f(p);
}

void oCViewDocument::SetPages(int count) {
    // Stored before any page is laid out, because AlignPageToParent reads the count from the
    // parent.
    pageCount = count;
    RemoveAllChildren();
    for (int k = count - 1; k >= 0; --k) {
        auto* page = new oCViewDocument;
        page->ID = static_cast<std::uint32_t>(k);
        page->Init(this, 0, VIEW_FX_FADE, VIEW_FX_FADE, 500, 500, zSTRING());
        page->Open();
        page->Release(); // the document holds it
    }
}

oCViewDocument* oCViewDocument::SetPage(int page, const zSTRING& texture, int scale) {
    oCViewDocument* treated = nullptr;
    ForPages(page, [&](oCViewDocument* p) {
        // The qualified call sets just the texture. This class's own SetTexture would also size
        // and align the page, which the next steps do here.
        p->zCViewDraw::SetTexture(texture);
        if (scale)
            p->SizeToParent();
        else
            p->SizeToContent();
        p->AlignPageToParent();
        // For a negative page this ends as the page visited last, the one nearest the start of the
        // child list. With no matching page it stays null.
        treated = p;
    });
    // one page: the document's own texture is loaded at once as well
    if (page >= 0) TextureCacheIn(-1);
    return treated;
}

void oCViewDocument::SetMargins(int page, const zCPosition& topLeft, const zCPosition& bottomRight,
                                int pixel) {
    if (!pixel) return;
    ForPages(page, [&](oCViewDocument* p) {
        p->PixelMargins[0] = topLeft;
        p->PixelMargins[1] = bottomRight;
        // The print position is only moved forward to the margin, never back, so printing
        // continues after text already on the page.
        p->PositionCursor.X = std::max(p->PositionCursor.X, topLeft.X);
        p->PositionCursor.Y = std::max(p->PositionCursor.Y, topLeft.Y);
    });
}

void oCViewDocument::SetFont(int page, const zSTRING& font) {
    ForPages(page, [&](oCViewDocument* p) { p->ViewFont.SetFont(font); });
}

void oCViewDocument::PrintLine(int page, const zSTRING& text) {
    ForPages(page, [&](oCViewDocument* p) { p->zCViewPrint::PrintLine(text); });
}

void oCViewDocument::PrintLines(int page, const zSTRING& text) {
    ForPages(page, [&](oCViewDocument* p) { p->zCViewPrint::PrintLines(text); });
}

void oCViewDocument::SetTexture(const zSTRING& texture, int scale) {
    zCViewDraw::SetTexture(texture);
    if (scale)
        SizeToParent();
    else
        SizeToContent();
    AlignPageToParent();
}

void oCViewDocument::SizeToParent() {
    SetVirtualPosition(zCPosition(0, 0));
    SetVirtualSize(zCPosition(kFull, kFull));
}

void oCViewDocument::SizeToContent() {
    int w = 0, h = 0;
    // Both sides must be strictly smaller than the parent's. In an 800 by 600 parent, a 300 by 400
    // texture keeps its size, while one of 800 by 400 fills the parent.
    if (ViewParent && TexturePixelSize(Texture, w, h) && w > 0 && h > 0 && w < ViewParent->PixelSize.X &&
        h < ViewParent->PixelSize.Y) {
        SetPixelSize(zCPosition(w, h));
        return;
    }
    SizeToParent();
}

void oCViewDocument::AlignPageToParent() {
    auto* parent = dynamic_cast<oCViewDocument*>(ViewParent);
    // Leaves views alone whose parent is no document or has no pages. A map marker falls under
    // this: its parent page has a page count of 0, so SetTexture does not move it.
    if (!parent || parent->pageCount < 1) return;
    const int px = parent->PixelPosition.X, py = parent->PixelPosition.Y;
    const int pw = parent->PixelSize.X, ph = parent->PixelSize.Y;
    const int w = PixelSize.X, h = PixelSize.Y;
    const int n = parent->pageCount, k = static_cast<int>(ID);
    if (n == 1) {
        SetPixelPosition(zCPosition((px + pw - w) / 2, (py + ph - h) / 2));
        return;
    }
    // With the parent at 0,0 and 800 by 600 pixels, two pages of 300 by 400 land at x = 400 - 300
    // = 100 and x = 400, both at y = 300 - 400 + 200 = 100. The offset k * w uses this page's own
    // width, so pages meet edge to edge only when their widths are equal.
    SetPixelPosition(zCPosition((px + pw) / 2 - (n * w) / 2 + k * w, (py + ph) / 2 - (n * h) / 2 + h / 2));
}

void oCViewDocument::Center() {
    if (!ViewParent) {
        SetVirtualPosition(zCPosition(0, 0));
        return;
    }
    const zCPosition& pp = ViewParent->PixelPosition;
    const zCPosition& ps = ViewParent->PixelSize;
    SetPixelPosition(zCPosition((pp.X + ps.X - PixelSize.X) / 2, (pp.Y + ps.Y - PixelSize.Y) / 2));
}

// ---- the map --------------------------------------------------------------------------------

oCViewDocumentMap::oCViewDocumentMap() : marker(new oCViewDocument) {}

oCViewDocumentMap::~oCViewDocumentMap() {
    // the page that shows the marker may outlive the map's own members
    if (marker->ViewParent) marker->ViewParent->RemoveChild(marker);
    marker->Release();
}

// Belongs after SetPages: mapPage holds no reference and is set only here, so replaced pages need
// this call for page 0 again before UpdatePosition. A negative page number textures page 0 too but
// does not attach the marker.
oCViewDocument* oCViewDocumentMap::SetPage(int page, const zSTRING& texture, int scale) {
    oCViewDocument* p = oCViewDocument::SetPage(page, texture, scale);
    if (page == 0 && p) {
        // Detached from its former page first, so that a repeated call moves the marker instead of
        // leaving it listed under two parents.
        if (marker->ViewParent) marker->ViewParent->RemoveChild(marker);
        marker->Init(p, 1, VIEW_FX_NONE, VIEW_FX_NONE, 1, 1, zSTRING());
        mapPage = p;
    }
    return p;
}

void oCViewDocumentMap::SetLevel(const zSTRING& name) {
    levelName = name;
    // UpdatePosition converts the world's file name to upper case before comparing, so the stored
    // name must be upper case too. The whole string has to match.
    levelName.Upper();
}

// Four zeros mean that no rectangle is given; UpdatePosition then takes the extent of the world's
// BSP tree.
void oCViewDocumentMap::SetLevelCoords(int left, int top, int right, int bottom) {
    levelCoords[0] = static_cast<float>(left);
    levelCoords[1] = static_cast<float>(top);
    levelCoords[2] = static_cast<float>(right);
    levelCoords[3] = static_cast<float>(bottom);
}

zCPosition oCViewDocumentMap::MarkerPosition(const zCPosition& pagePos, const zCPosition& pageSize,
                                             float left, float top, float right, float bottom, float x,
                                             float z, const zCPosition& markerSize) {
    const float L = static_cast<float>(pagePos.X), T = static_cast<float>(pagePos.Y);
    const float W = static_cast<float>(pageSize.X), H = static_cast<float>(pageSize.Y);
    // a rectangle of no extent on an axis has no scale there: the marker stands in the middle
    const float px = right != left ? L + (x - left) * (W / (right - left)) : L + W / 2;
    // World z grows upwards and pixel y downwards, hence the subtraction from the lower edge. On a
    // 1000 by 500 page at 0,0 with world edges at -1000 and 1000, the point x = 500, z = 500 gives
    // pixel 750,125, and a 16 by 16 marker is placed at 742,117.
    const float py = top != bottom ? T + H - (z - bottom) * (H / (top - bottom)) : T + H / 2;
    return zCPosition(static_cast<int>(px) - markerSize.X / 2, static_cast<int>(py) - markerSize.Y / 2);
}

const char* oCViewDocumentMap::MarkerTexture(float a) {
    // Eight sectors of 45 degrees, each including its upper bound and excluding its lower one:
    // 22.5 gives "O", -22.5 gives "RO". Angles above 157.5 or up to -157.5 fall through to "U".
    if (a > -22.5f && a <= 22.5f) return "O";
    if (a > -67.5f && a <= -22.5f) return "RO";
    if (a > -112.5f && a <= -67.5f) return "R";
    if (a > -157.5f && a <= -112.5f) return "RU";
    if (a > 112.5f && a <= 157.5f) return "LU";
    if (a > 67.5f && a <= 112.5f) return "L";
    if (a > 22.5f && a <= 67.5f) return "LO";
    return "U";
}

void oCViewDocumentMap::UpdatePosition() {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!mapPage || !world) return;
    zSTRING file = world->GetWorldFilename();
    file.Upper();
    if (file != levelName) {
        marker->Close();
        return;
    }
    marker->Open();
    oCNpc* hero = oCNpc::player;
    if (!hero || !hero->GetHomeWorld()) return;
    float left = levelCoords[0], top = levelCoords[1], right = levelCoords[2], bottom = levelCoords[3];
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        // Without a root the four values stay 0, and MarkerPosition puts the marker in the middle
        // of the page.
        if (zCBspBase* root = world->GetBspTree().GetRoot()) {
            const zTBBox3D& box = root->bbox3D;
            left = box.mins.x, right = box.maxs.x, top = box.maxs.z, bottom = box.mins.z;
        }
    }
    const zVEC3 pos = hero->GetPositionWorld();
    float azimuth = 0, elevation = 0;
    // The target lies one unit along +z from the hero, so the azimuth is the direction of +z
    // relative to his heading and changes as he turns.
    hero->GetAngles(pos + zVEC3(0, 0, 1), azimuth, elevation);
    // the texture sizes the marker, which is centred on the hero's place by that size
    marker->SetTexture(zSTRING(MarkerTexture(azimuth)) + ".TGA", 0);
    marker->SetPixelPosition(MarkerPosition(mapPage->PixelPosition, mapPage->PixelSize, left, top, right,
                                            bottom, pos.x, pos.z, marker->PixelSize));
}
