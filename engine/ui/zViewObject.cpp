/*
 * Keeps a tree of rectangles, each held in virtual units of its parent and in screen pixels, and
 * clips lines to them. The virtual setters and SetPixelSize derive the other form, and all setters
 * then pass the change down to the children. Pixel sizes come from the parent's pixel size, or
 * from the display at the root; pixel positions are sums of offsets up the ViewParent chain. The
 * child list owns one reference per entry, while ViewParent is a plain back pointer that is
 * cleared when the child is unlinked.
 */
#include "engine/ui/zViewObject.h"

#include "engine/render/zRenderer.h"
#include "engine/ui/zview.h"

#include <vector>

zCLASS_DEFINITION(zCViewObject, zCObject, 0, 0);

namespace {

constexpr std::int64_t kVirtual = 8192;

std::int32_t Scale(std::int32_t pixels, std::int32_t v) {
    // Multiplies before dividing, since 800 / 8192 alone would be 0 in integers; 64 bits hold the
    // product. With 800 pixels, 4096 units give 400. The fraction is cut off.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(pixels) * v / kVirtual);
}

// Virtual units for pixels against a divisor; the value stays when the divisor is 0.
std::int32_t Unscale(std::int32_t p, std::int32_t divisor, std::int32_t keep) {
    return divisor == 0 ? keep : static_cast<std::int32_t>(kVirtual * p / divisor);
}

} // namespace

zCViewObject::zCViewObject() {
    // Must be set before the first AddChild, which inserts through the sorted list.
    ListChildren.SetCompare(&zCViewObject::Compare);
}

zCViewObject::~zCViewObject() {
    RemoveAllChildren();
}

int zCViewObject::Compare(zCViewObject* a, zCViewObject* b) {
    return a < b ? 1 : 0;
}

void zCViewObject::GetDisplaySize(int& w, int& h) {
    w = h = 0;
    if (!zrenderer) return;
    const int mode = zrenderer->Vid_GetActiveModeNr();
    zTRnd_VidModeInfo info{};
    // A mode number out of range or a failed query leaves 0 x 0, which callers take as "no
    // display".
    if (mode >= 0 && mode < zrenderer->Vid_GetNumModes() && zrenderer->Vid_GetModeInfo(info, mode)) {
        w = info.xdim;
        h = info.ydim;
    }
}

// ---- children ----------------------------------------------------------------------------------

void zCViewObject::AddChild(zCViewObject* child) {
    if (child) AddChild(*child);
}

void zCViewObject::AddChild(zCViewObject& child) {
    // The child is not unlinked from an earlier parent here, so remove it there first. The
    // reference taken below is the tree's own; the caller keeps the one it already had.
    ListChildren.InsertSort(&child);
    child.ViewParent = this;
    child.AddRef();
}

void zCViewObject::AddChildren(zCListSort<zCViewObject>& list) {
    for (int i = list.GetNumInList() - 1; i >= 0; --i)
        if (zCViewObject* c = list.Get(i)) AddChild(*c);
}

void zCViewObject::RemoveChild(zCViewObject* child) {
    if (child) RemoveChild(*child);
}

void zCViewObject::RemoveChild(zCViewObject& child) {
    // Pass only a present child: its reference is released whether or not the list held it.
    // Release comes last because it may delete the child, after which ViewParent could not be
    // written.
    ListChildren.Remove(&child);
    child.ViewParent = nullptr;
    child.Release();
}

void zCViewObject::RemoveAllChildren() {
    std::vector<zCViewObject*> all;
    ListChildren.ForEach([&](zCViewObject* c) { all.push_back(c); });
    // The list is emptied before the first release, so code run by a child's destructor no longer
    // finds the children here.
    ListChildren.DeleteList();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!*it) continue;
        (*it)->ViewParent = nullptr;
        (*it)->Release();
    }
}

const zCViewObject* zCViewObject::GetChild(std::uint32_t id) const {
    for (int i = ListChildren.GetNumInList() - 1; i >= 0; --i) {
        const zCViewObject* c = ListChildren.Get(i);
        if (c && c->ID == id) return c;
    }
    return nullptr;
}

// ---- conversions -------------------------------------------------------------------------------

zCPosition zCViewObject::ConvertToPixelLocal(const zCPosition& p) const {
    return {Scale(PixelSize.X, p.X), Scale(PixelSize.Y, p.Y)};
}

zCPosition zCViewObject::ConvertToPixel(const zCPosition& p) const {
    zCPosition r = PixelPosition;
    // The local result is relative to this view's corner; adding PixelPosition makes it a screen
    // position. For a view at 100 and 800 wide, 4096 becomes 500.
    r += ConvertToPixelLocal(p);
    return r;
}

zCPosition zCViewObject::ConvertToVirtualLocal(const zCPosition& p) const {
    return {Unscale(p.X, PixelSize.X, p.X), Unscale(p.Y, PixelSize.Y, p.Y)};
}

int zCViewObject::nax(int v) {
    return Scale(PixelSize.X, v);
}
int zCViewObject::nay(int v) {
    return Scale(PixelSize.Y, v);
}
int zCViewObject::anx(int p) {
    // A view without width gives 0 here, whereas ConvertToVirtualLocal returns the pixel value
    // unchanged. With 800 pixels, 200 gives 2048.
    return PixelSize.X == 0 ? 0 : static_cast<int>(kVirtual * p / PixelSize.X);
}
int zCViewObject::any(int p) {
    return PixelSize.Y == 0 ? 0 : static_cast<int>(kVirtual * p / PixelSize.Y);
}

void zCViewObject::GetViewport(int& x, int& y, int& w, int& h) {
    x = PixelPosition.X;
    y = PixelPosition.Y;
    w = PixelSize.X;
    h = PixelSize.Y;
}

// ---- layout ------------------------------------------------------------------------------------

void zCViewObject::EvaluatePixelPosition(zCPosition& pos) const {
    // Stops at the root, whose own VirtualPosition is not counted. It adds to pos, so the caller
    // must have set a starting value.
    for (const zCViewObject* cur = this; cur->ViewParent; cur = cur->ViewParent) {
        pos.X += Scale(cur->ViewParent->PixelSize.X, cur->VirtualPosition.X);
        pos.Y += Scale(cur->ViewParent->PixelSize.Y, cur->VirtualPosition.Y);
    }
}

void zCViewObject::EvaluatePixelSize(zCPosition& size) const {
    if (ViewParent) {
        size = {Scale(ViewParent->PixelSize.X, VirtualSize.X), Scale(ViewParent->PixelSize.Y, VirtualSize.Y)};
        return;
    }
    int w, h;
    GetDisplaySize(w, h);
    size = {Scale(w, VirtualSize.X), Scale(h, VirtualSize.Y)};
}

void zCViewObject::RecomputePixelPosition() {
    PixelPosition = {0, 0};
    if (!ViewParent) return;
    PixelPosition.X += Scale(ViewParent->PixelSize.X, VirtualPosition.X);
    // This object's offset goes in first, then the parent adds its own and those above it. An
    // offset of 200 in a parent that lies 100 inside the root gives 300.
    PixelPosition.Y += Scale(ViewParent->PixelSize.Y, VirtualPosition.Y);
    ViewParent->EvaluatePixelPosition(PixelPosition);
}

void zCViewObject::UpdatePixelPosition() {
    RecomputePixelPosition();
    ForChildrenBackward([](zCViewObject* c) { c->UpdatePixelPosition(); });
}

void zCViewObject::UpdatePixelSize() {
    // Own size first: the children scale against it.
    EvaluatePixelSize(PixelSize);
    ForChildrenBackward([](zCViewObject* c) { c->UpdatePixelSize(); });
}

void zCViewObject::UpdatePixelPositionChildren() {
    ForChildrenBackward([](zCViewObject* c) {
        c->RecomputePixelPosition();
        c->UpdatePixelPositionChildren();
    });
}

void zCViewObject::UpdatePixelSizeChildren() {
    ForChildrenBackward([](zCViewObject* c) {
        c->EvaluatePixelSize(c->PixelSize);
        c->UpdatePixelSizeChildren();
    });
}

void zCViewObject::UpdatePixelDimensionsChildren() {
    UpdatePixelPositionChildren();
    UpdatePixelSizeChildren();
}

void zCViewObject::ChildrenFollowResize() {
    UpdatePixelPositionChildren();
    UpdatePixelSizeChildren();
}

void zCViewObject::SetVirtualPosition(const zCPosition& p) {
    VirtualPosition = p;
    RecomputePixelPosition();
    ForChildrenBackward([](zCViewObject* c) { c->UpdatePixelPosition(); });
}

void zCViewObject::SetPixelPosition(const zCPosition& p) {
    PixelPosition = p;
    UpdatePixelPositionChildren();
}

void zCViewObject::SetVirtualSize(const zCPosition& s) {
    VirtualSize = {s.X <= 0 ? 1 : s.X, s.Y <= 0 ? 1 : s.Y};
    EvaluatePixelSize(PixelSize);
    // A small share can be cut to 0, as 1 unit of 800 pixels is. At least one pixel remains, so
    // anx and any have a width and height to divide by.
    if (PixelSize.X <= 0) PixelSize.X = 1;
    if (PixelSize.Y <= 0) PixelSize.Y = 1;
    ChildrenFollowResize();
}

void zCViewObject::SetPixelSize(const zCPosition& s) {
    PixelSize = s;
    int w, h;
    if (ViewParent) {
        w = ViewParent->PixelSize.X;
        h = ViewParent->PixelSize.Y;
    } else {
        GetDisplaySize(w, h);
    }
    // Both directions cut the fraction, so a later recompute can come out a pixel smaller: 333 of
    // 1000 pixels is stored as 2727 units, which scale back to 332. A parent or display size of 0
    // keeps the old units.
    VirtualSize = {Unscale(s.X, w, VirtualSize.X), Unscale(s.Y, h, VirtualSize.Y)};
    ChildrenFollowResize();
}

// ---- clipping ----------------------------------------------------------------------------------

int zCViewObject::GetCode(int x, int y) {
    const int w = PixelSize.X, h = PixelSize.Y;
    // One bit for each edge crossed: 8 below, 4 above, 2 right, 1 left, and 0 means inside. In 800
    // x 600 the point (-5, 700) gives 8 + 1 = 9.
    int code = y > h - 1 ? 8 : (y < 0 ? 4 : 0);
    if (x > w - 1)
        code |= 2;
    else if (x < 0)
        code |= 1;
    return code;
}

int zCViewObject::ClipLine(int& x0, int& y0, int& x1, int& y1) {
    const std::int64_t w = PixelSize.X, h = PixelSize.Y;
    int c0 = GetCode(x0, y0), c1 = GetCode(x1, y1);
    // Each pass moves one end onto an edge and clears a bit; a few passes always settle.
    for (int guard = 0; guard < 16; ++guard) {
        if (c0 == 0 && c1 == 0) return 1;
        // A shared bit means both ends lie beyond the same edge, so no part can be visible. Past
        // this test the ends differ in the bit handled below, so the divisors there are never 0.
        if ((c0 & c1) != 0) return 0;
        const int c = c0 ? c0 : c1;
        const std::int64_t X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
        std::int64_t x = 0, y = 0;
        if (c & 8) {
            // In a 100 x 100 view, the line from (50, 50) to (150, 150) gets x = 50 + 100 * 49 /
            // 100 = 99 and y = 99, which is inside after one pass.
            x = X0 + (X1 - X0) * (h - 1 - Y0) / (Y1 - Y0);
            y = h - 1;
        } else if (c & 4) {
            x = X0 - (X1 - X0) * Y0 / (Y1 - Y0);
            y = 0;
        } else if (c & 2) {
            y = Y0 + (Y1 - Y0) * (w - 1 - X0) / (X1 - X0);
            x = w - 1;
        } else {
            y = Y0 - (Y1 - Y0) * X0 / (X1 - X0);
            x = 0;
        }
        // The two codes cannot be equal here, as equal nonzero codes share a bit, so this tells
        // reliably which end was moved.
        if (c == c0) {
            x0 = static_cast<int>(x);
            y0 = static_cast<int>(y);
            c0 = GetCode(x0, y0);
        } else {
            x1 = static_cast<int>(x);
            y1 = static_cast<int>(y);
            c1 = GetCode(x1, y1);
        }
    }
    return 0;
}

void zCViewObject::Line(int x0, int y0, int x1, int y1, const zCOLOR& color) {
    if (screen) {
        x0 = screen->nax(x0);
        y0 = screen->nay(y0);
        x1 = screen->nax(x1);
        y1 = screen->nay(y1);
    }
    // ClipLine shortens the four local copies in place, so DrawLine gets the clipped ends.
    if (!ClipLine(x0, y0, x1, y1) || !zrenderer) return;
    zrenderer->DrawLine(float(x0), float(y0), float(x1), float(y1), color);
}
