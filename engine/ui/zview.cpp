// zCView: construction, coordinates, the tree of child views, the blit and line drawing, the
// screen view.
#include "engine/ui/zview.h"

#include <algorithm>

#include "engine/mesh/render/zCamera.h"
#include "engine/render/zTexture.h"
#include "engine/ui/zFonts.h"

zCView* screen = nullptr;
// InsertItem sets this for a child with the modal flag; Unlink and the destructor clear it. No
// stack is kept, so an earlier modal view does not return.
zCView* zCView::modal = nullptr;
zCView* zCView::stdoutput = nullptr;
int zCView::showDebug = 0;
float zCView::s_fViewTimePerChar = 100.0f;
const char* const zCView::defaultFontName = "font_default.tga";
zTViewInputHooks zCView::s_inputHooks;

namespace {

// Floor for widths and heights, which serve as divisors in anx and any.
int AtLeast1(int v) {
    return v > 0 ? v : 1;
}

zCFont* DefaultFont() {
    return zfontman ? zfontman->GetFont(0) : nullptr;
}

// The renderer's current display size; the screen's pixel size while no mode is known.
void DisplaySize(int& w, int& h) {
    // Both stay 0 when neither a display mode nor the screen is known, so a caller needing a real
    // size has to guard against that.
    w = h = 0;
    if (zrenderer) {
        const int mode = zrenderer->Vid_GetActiveModeNr();
        zTRnd_VidModeInfo info{};
        if (mode >= 0 && mode < zrenderer->Vid_GetNumModes() && zrenderer->Vid_GetModeInfo(info, mode)) {
            w = info.xdim;
            h = info.ydim;
            return;
        }
    }
    if (screen) {
        w = screen->pixelWidth;
        h = screen->pixelHeight;
    }
}

// The pixel position of a view placed at (vx, vy) in parent: the parent's conversions summed up
// the chain (0 without a parent).
void ChainPixelPos(const zCView* view, zCView* parentView, int& px, int& py) {
    // Example: a child at x 2048 in a parent 400 pixels wide, itself at 4096 on an 800 pixel
    // screen, lands at 100 + 400 = 500. Each level is rounded on its own.
    px = py = 0;
    int vx = view->virtualX, vy = view->virtualY;
    for (zCView* p = parentView; p; p = p->parent) {
        px += p->nax(vx);
        py += p->nay(vy);
        vx = p->virtualX;
        vy = p->virtualY;
    }
}

} // namespace

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int rnd2(float x) {
    return x > 0 ? int(x + 0.5f) : int(x - 0.5f);
}

// ---- text lines ----------------------------------------------------------------------------

zCViewText::zCViewText(int x, int y, const zSTRING& t) : posX(x), posY(y), text(t) {}

zCViewText::zCViewText(int x, int y, const zSTRING& t, float time, const zCOLOR& color, int isTimed,
                       int isColored) {
    Create(x, y, t, time, color, isTimed, isColored);
}

zCViewText::~zCViewText() {
    textFont = nullptr;
}

void zCViewText::Create(int x, int y, const zSTRING& t, float time, const zCOLOR& color, int isTimed,
                        int isColored) {
    posX = x;
    posY = y;
    text = t;
    textFont = nullptr;
    timer = time;
    inPrintWin = 0;
    textColor = color;
    timed = isTimed;
    colored = isColored;
}

// ---- construction --------------------------------------------------------------------------

zCView::zCView() = default;

zCView::zCView(int x0, int y0, int x1, int y1, zTviewID id) {
    InitRect(x0, y0, x1, y1, id);
}

zCView::~zCView() {
    if (parent) {
        // Unlink clears parent itself when it succeeds; the assignment covers a parent whose child
        // list does not hold this view.
        if (!parent->Unlink(this)) parent = nullptr;
    }
    // Children outlive a deleted parent only parentless, never pointing at freed memory.
    for (zCView* c = children.GetFirst(); c; c = c->next) {
        c->parent = nullptr;
        c->onDesk = 0;
    }
    // Empties the list without deleting the children; they remain their owner's to free.
    children.Clear();
    // The static pointers must not outlive the view they name.
    if (modal == this) modal = nullptr;
    if (stdoutput == this) stdoutput = nullptr;
    if (screen == this) screen = nullptr;
    font = nullptr;
    next = nullptr;
    if (backTex) backTex->Release();
    backTex = nullptr;
    DeleteTexts();
    longestText.Clear();
    // Also covers a view without a parent, for which Unlink, which does the same, never ran.
    SetEnableHandleEvent(0);
}

void zCView::Init() {
    // The tree links stay: a view in a tree keeps its place (and its children).
    DeleteTexts();
    if (backTex) backTex->Release();
    backTex = nullptr;
    zBufferFill = 0;
    viewID = VIEW_ITEM;
    flags = 0;
    textsCleared = 0;
    alphaFunc = zRND_ALPHA_FUNC_NONE;
    backColor = GFX_WHITE;
    alpha = 255;
    virtualX = virtualY = virtualWidth = virtualHeight = 0;
    pixelX = pixelY = pixelWidth = pixelHeight = 0;
    font = nullptr;
    fontColor = GFX_WHITE;
    printWinX0 = printWinY0 = printWinX1 = printWinY1 = 0;
    cursorX = cursorY = 0;
    autoScrollInterval = autoScrollTime = 0;
    openFX = closeFX = VIEW_FX_ZOOM;
    closeTimeout = 0;
    openProgress = closeProgress = 0;
    openSpeed = closeSpeed = 0.003f;
    isOpen = 1;
    isClosed = isOpening = isClosing = 0;
    fitToText = 0;
    longestTextLength = 0;
    longestText.Clear();
    fullRect0 = fullRect1 = zoomRect0 = zoomRect1 = zVEC2(0, 0);
}

void zCView::Init(int x0, int y0, int x1, int y1, zTviewID id) {
    InitRect(x0, y0, x1, y1, id);
}

void zCView::Init(int x, int y, const zSTRING& text, zTviewID id) {
    Init();
    viewID = id;
    // The size stays 0 for now: InsertItem measures the text and sets the rectangle once a parent
    // is known.
    flags = zVIEWFLAG_SIZE_FROM_TEXT;
    if (id == VIEW_SCREEN) {
        virtualX = virtualY = 0;
        pixelX = pixelY = 0;
    } else {
        virtualX = x;
        virtualY = y;
        ChainPixelPos(this, parent ? parent : screen, pixelX, pixelY);
    }
    CreateText(x, y, text);
}

// Both corners belong to the view, hence the + 1: 0..8191 is 8192 units wide. Existing flags are
// kept and centred lines are added.
void zCView::InitRect(int x0, int y0, int x1, int y1, zTviewID id) {
    viewID = id;
    printWinX0 = printWinY0 = 0;
    printWinX1 = printWinY1 = 8191;
    if (id == VIEW_SCREEN) {
        virtualWidth = AtLeast1(x1 - x0 + 1);
        virtualHeight = AtLeast1(y1 - y0 + 1);
        virtualX = virtualY = 0;
        pixelX = pixelY = 0;
        int w = 0, h = 0;
        // The screen is the root, so its pixel size comes from the display instead of from a
        // parent.
        DisplaySize(w, h);
        pixelWidth = AtLeast1(w);
        pixelHeight = AtLeast1(h);
    } else {
        // Without a parent the screen serves for this computation only.
        zCView* p = parent ? parent : screen;
        virtualX = x0;
        virtualY = y0;
        ChainPixelPos(this, p, pixelX, pixelY);
        RecalcChildsPos();
        virtualWidth = AtLeast1(x1 - x0 + 1);
        virtualHeight = AtLeast1(y1 - y0 + 1);
        pixelWidth = AtLeast1(p ? p->nax(virtualWidth) : 0);
        pixelHeight = AtLeast1(p ? p->nay(virtualHeight) : 0);
    }
    // Overwrites a font chosen earlier; InsertItem saves and restores the child's font around this
    // call for that reason.
    font = DefaultFont();
    flags |= zVIEWFLAG_CENTERED_LINES;
}

// ---- coordinates ---------------------------------------------------------------------------

int zCView::nax(int v) {
    // Each view is 8192 virtual units wide whatever its pixels: at 800 pixels, 4096 gives 400. anx
    // is the inverse.
    return rnd2(float(double(v) * double(pixelWidth) * (1.0 / 8192.0)));
}
int zCView::nay(int v) {
    return rnd2(float(double(v) * double(pixelHeight) * (1.0 / 8192.0)));
}
int zCView::anx(int p) {
    // A view reset by Init() has a pixel width of 0, so the floor keeps this from dividing by
    // zero.
    return rnd2(float(double(p) * 8192.0 / double(AtLeast1(pixelWidth))));
}
int zCView::any(int p) {
    return rnd2(float(double(p) * 8192.0 / double(AtLeast1(pixelHeight))));
}

void zCView::CalcPixelPos() {
    ChainPixelPos(this, parent, pixelX, pixelY);
}

// Depends on the direct parent alone; without one the size falls to 1 pixel.
void zCView::CalcPixelSize() {
    pixelWidth = AtLeast1(parent ? parent->nax(virtualWidth) : 0);
    pixelHeight = AtLeast1(parent ? parent->nay(virtualHeight) : 0);
}

void zCView::SetPos(int x, int y) {
    virtualX = x;
    virtualY = y;
    CalcPixelPos();
    // Pixel positions are stored absolutely, so the whole subtree has to move along.
    RecalcChildsPos();
}

void zCView::GetPos(int& x, int& y) const {
    x = virtualX;
    y = virtualY;
}

void zCView::Move(int dx, int dy) {
    SetPos(virtualX + dx, virtualY + dy);
}

// Updates this view alone; the pixel sizes of its children follow when RecalcChildsSize is called.
void zCView::SetSize(int w, int h) {
    virtualWidth = AtLeast1(w);
    virtualHeight = AtLeast1(h);
    CalcPixelSize();
}

void zCView::GetSize(int& w, int& h) const {
    w = virtualWidth;
    h = virtualHeight;
}

void zCView::GetPixelPos(int& x, int& y) const {
    x = pixelX;
    y = pixelY;
}

void zCView::GetPixelSize(int& w, int& h) {
    // Without a parent the arguments are left untouched, so the caller should initialise them.
    if (!parent) return;
    w = parent->nax(virtualWidth);
    h = parent->nay(virtualHeight);
}

void zCView::GetExtends(int& x0, int& y0, int& x1, int& y1) const {
    x0 = virtualX;
    y0 = virtualY;
    x1 = virtualX + virtualWidth - 1;
    y1 = virtualY + virtualHeight - 1;
}

// Gives the rectangle in the screen's virtual units, both corners included. Without a screen the
// arguments stay as they were.
void zCView::GetScreenExtends(int& x0, int& y0, int& x1, int& y1) {
    if (!screen) return;
    x0 = screen->anx(pixelX);
    y0 = screen->any(pixelY);
    x1 = x0 + screen->anx(pixelWidth - 1);
    y1 = y0 + screen->any(pixelHeight - 1);
}

void zCView::GetPixelExtends(float& x0, float& y0, float& x1, float& y1) const {
    x0 = float(pixelX);
    y0 = float(pixelY);
    x1 = float(pixelX + pixelWidth - 1);
    y1 = float(pixelY + pixelHeight - 1);
}

void zCView::GetViewport(int& x, int& y, int& w, int& h) {
    x = pixelX;
    y = pixelY;
    w = pixelWidth;
    h = pixelHeight;
}

int zCView::IsIn(int x, int y) {
    if (!screen) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GetScreenExtends(x0, y0, x1, y1);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 1 : 0;
}

// Searches depth first: a descendant under the point wins over its ancestors, and among siblings
// the first in list order. Children are tested even when the point lies outside this view.
zCView* zCView::GetItem(int x, int y) {
    for (zCView* c = children.GetFirst(); c; c = c->next)
        if (zCView* found = c->GetItem(x, y)) return found;
    return IsIn(x, y) ? this : nullptr;
}

void zCView::RecalcChildsPos() {
    for (zCView* c = children.GetFirst(); c; c = c->next) {
        c->CalcPixelPos();
        c->RecalcChildsPos();
    }
}

void zCView::RecalcChildsSize() {
    for (zCView* c = children.GetFirst(); c; c = c->next) {
        c->virtualWidth = AtLeast1(c->virtualWidth);
        c->virtualHeight = AtLeast1(c->virtualHeight);
        // Must precede the descent, since the grandchildren derive their sizes from this child's
        // pixel width and height.
        c->CalcPixelSize();
        c->RecalcChildsSize();
    }
}

// ---- tree ----------------------------------------------------------------------------------

void zCView::InsertItem(zCView* child, int stayOnTop) {
    // A view already in a tree is ignored, so moving it to another parent takes a RemoveItem
    // first.
    if (!child || child->onDesk) return;
    // A view never goes into itself or into one of its own descendants.
    for (const zCView* v = this; v; v = v->parent)
        if (v == child) return;
    if (child->HasFlag(zVIEWFLAG_MODAL)) stayOnTop = 1;
    child->onDesk = 1;
    child->parent = this;
    child->CalcPixelPos();
    child->RecalcChildsPos();
    child->virtualWidth = AtLeast1(child->virtualWidth);
    child->virtualHeight = AtLeast1(child->virtualHeight);
    child->CalcPixelSize();
    // The flag outlives removal: a view once inserted on top goes back on top even when stayOnTop
    // is 0 the next time.
    if (stayOnTop) child->Setflags(zVIEWFLAG_ON_TOP);

    // Sizes the child to its first text in this view's units. In a parent of 800 by 600, text 100
    // pixels wide in a font 20 high gives w = 1024 and h = 273 - 1 = 272. The flag stays set, so
    // each new insertion measures again.
    if (child->HasFlag(zVIEWFLAG_SIZE_FROM_TEXT)) {
        zCFont* const childFont = child->font;
        zCFont* const ownFont = font;
        zCFont* measure = childFont ? childFont : DefaultFont();
        font = measure;
        const zSTRING text = child->GetFirstText();
        const int w = measure ? anx(measure->GetFontX(text)) : 0;
        const int h = measure ? any(measure->GetFontY()) - 1 : 0;
        child->InitRect(child->virtualX, child->virtualY, child->virtualX + w, child->virtualY + h,
                        child->viewID);
        // Happens before the tests below, so modal and on-top flags inherited from this view count
        // there too.
        child->flags |= flags;
        child->font = childFont ? childFont : DefaultFont();
        font = ownFont ? ownFont : DefaultFont();
    }
    if (child->HasFlag(zVIEWFLAG_MODAL)) modal = child;

    if (child->HasFlag(zVIEWFLAG_ON_TOP)) {
        children.InsertLast(child);
        return;
    }
    // After the last ordinary child, so that on-top children stay above.
    zCView* lastOrdinary = nullptr;
    // With ordinary children a, b and an on-top child t, a new ordinary c ends up as a, b, c, t.
    for (zCView* c = children.GetFirst(); c; c = c->next)
        if (!c->HasFlag(zVIEWFLAG_ON_TOP)) lastOrdinary = c;
    if (!lastOrdinary) {
        children.InsertLast(child);
        return;
    }
    if (children.IsInList(child)) return;
    // Spliced in by hand, so the list's last pointer and count have to be kept right here as well.
    child->next = lastOrdinary->next;
    lastOrdinary->next = child;
    if (children.last == lastOrdinary) children.last = child;
    ++children.count;
}

// Returns false and changes nothing when the child is not in the list; the destructor and
// RemoveItem then clear a stale parent pointer themselves.
bool zCView::Unlink(zCView* child) {
    if (!children.IsInList(child)) return false;
    children.Remove(child);
    child->parent = nullptr;
    child->onDesk = 0;
    child->SetEnableHandleEvent(0); // a view taken off leaves the key receivers
    if (child->HasFlag(zVIEWFLAG_MODAL)) modal = nullptr;
    return true;
}

void zCView::RemoveItem(zCView* child) {
    if (!child) return;
    if (!Unlink(child) && child->parent == this) child->parent = nullptr;
}

// Raises the view among its siblings, then its parent among its own, up to the root, a fixed view
// or a viewport. The parent is kept in p because RemoveItem clears it. Removal also takes each
// raised view off the key receivers, and InsertItem does not put it back.
void zCView::Top() {
    zCView* v = this;
    while (v->parent && !v->HasFlag(zVIEWFLAG_FIXED) && v->viewID != VIEW_VIEWPORT) {
        zCView* p = v->parent;
        p->RemoveItem(v);
        p->InsertItem(v, 0);
        if (!p->parent) break;
        v = p;
    }
}

// ---- background ----------------------------------------------------------------------------

void zCView::InsertBack(zCTexture* texture) {
    // Taken before the old texture is released, so passing in the texture already set does not
    // free it.
    if (texture) texture->AddRef();
    if (backTex) backTex->Release();
    backTex = texture;
}

void zCView::InsertBack(const zSTRING& textureName) {
    // The reference from Load becomes the view's own, so there is no extra AddRef here.
    zCTexture* texture = zCTexture::Load(textureName, 1);
    if (backTex) backTex->Release();
    backTex = texture;
}

// ---- drawing -------------------------------------------------------------------------------

void zCView::Blit() {
    // The screen and viewports are pure containers: their children are drawn, they themselves are
    // not.
    if (this == screen || viewID == VIEW_VIEWPORT || !zrenderer) return;
    zCRenderer& r = *zrenderer;
    const int oldZWrite = r.GetZBufferWriteEnabled();
    const zTRnd_ZBufferCmp oldZCmp = r.GetZBufferCompare();
    r.SetZBufferWriteEnabled(zBufferFill);
    r.SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);

    zVEC2 p0{float(pixelX), float(pixelY)};
    zVEC2 p1(float(pixelX + pixelWidth - 1), float(pixelY + pixelHeight - 1));
    ApplyOpenClose(p0, p1);

    int dw = 0, dh = 0;
    DisplaySize(dw, dh);
    const float W = float(dw), H = float(dh);
    // Clipping uses the corners as they stand after ApplyOpenClose. Views wholly off the display
    // are dropped first.
    bool draw = !(p0.x > W - 1 || p0.y > H - 1 || p1.x < 0 || p1.y < 0);
    zVEC2 c0, c1;
    if (draw) {
        c0 = zVEC2(std::max(p0.x, 0.0f), std::max(p0.y, 0.0f));
        c1 = zVEC2(std::min(p1.x, W - 1), std::min(p1.y, H - 1));
        // The corners are inclusive, so a view one pixel wide has a difference of 0 and is not
        // drawn.
        draw = c1.x - c0.x > 0 && c1.y - c0.y > 0;
    }
    if (draw) {
        // Just the viewport is clipped. DrawTile still gets the full corners and the full texture
        // range, so a picture half off the display is cut, not squeezed.
        r.SetViewport(int(c0.x), int(c0.y), int(c1.x - c0.x), int(c1.y - c0.y));
        const zTRnd_AlphaBlendFunc oldFunc = r.GetAlphaBlendFunc();
        r.SetAlphaBlendFunc(alphaFunc);
        backColor.alpha = static_cast<std::uint8_t>(alpha);
        if (backTex) {
            const int oldBilerp = r.GetBilerpFilterEnabled();
            r.SetBilerpFilterEnabled(1);
            zCCamera* cam = zCCamera::activeCam;
            // The depth compare lets each pixel through, so depth matters for what is written: a
            // filling view lies just before the far plane, others just behind the near plane. The
            // constants serve when no camera is active.
            const float depth = zBufferFill ? (cam ? cam->GetFarClipZ() - 1.0f : 65534.0f)
                                            : (cam ? cam->GetNearClipZ() + 1.0f : 1.0f);
            r.DrawTile(backTex, p0, p1, depth, zVEC2(0, 0), zVEC2(1, 1), backColor);
            r.SetBilerpFilterEnabled(oldBilerp);
        }
        r.SetAlphaBlendFunc(alphaFunc);
        BlitText();
        r.SetAlphaBlendFunc(oldFunc);
    }
    // The renderer's depth state is shared, so it is put back even when nothing was drawn.
    r.SetZBufferWriteEnabled(oldZWrite);
    r.SetZBufferCompare(oldZCmp);
}

// Parents come before their children and siblings in list order, so a later sibling covers an
// earlier one.
void zCView::DrawItems() {
    Blit();
    // A child may take itself off (the end of its closing) while it is drawn.
    for (zCView* c = children.GetFirst(); c;) {
        zCView* following = c->next;
        c->DrawItems();
        c = following;
    }
    if (zrenderer) {
        int w = 0, h = 0;
        DisplaySize(w, h);
        // Blit narrows the viewport to one view; this opens it to the whole display again.
        zrenderer->SetViewport(0, 0, w, h);
    }
}

// One bit for each side a point lies beyond: 8 below, 4 above, 2 right, 1 left. In a view of 800
// by 600, the point (900, -5) gives 4 + 2 = 6.
int zCView::GetCode(int x, int y) {
    int code = 0;
    if (y > pixelHeight - 1)
        code = 8;
    else if (y < 0)
        code = 4;
    if (x > pixelWidth - 1)
        code += 2;
    else if (x < 0)
        code += 1;
    return code;
}

// Moves an outside end onto an edge on each pass until both are inside. At 800 pixels wide,
// (700,100)-(900,200) has its right end moved to x 799 and y 100 + 100 * 99 / 200 = 149.
int zCView::ClipLine(int& x0, int& y0, int& x1, int& y1) {
    int c0 = GetCode(x0, y0), c1 = GetCode(x1, y1);
    while (c0 || c1) {
        // A shared bit means both ends lie beyond the same side, so nothing is visible. This also
        // rules out a zero divisor below: a level line beyond the top or bottom has the same bit
        // at both ends.
        if (c0 & c1) return 0;
        const int c = c0 ? c0 : c1;
        // 64-bit products: long lines must not overflow before the division.
        const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
        long long x = 0, y = 0;
        if (c & 8) {
            y = pixelHeight - 1;
            x = x0 + dx * (y - y0) / dy;
        } else if (c & 4) {
            y = 0;
            x = x0 - dx * y0 / dy;
        } else if (c & 2) {
            x = pixelWidth - 1;
            y = y0 + dy * (x - x0) / dx;
        } else {
            x = 0;
            y = y0 - dy * x0 / dx;
        }
        // Equal codes would have shared a bit and returned above, so this comparison tells
        // reliably which end was chosen.
        if (c == c0) {
            x0 = int(x);
            y0 = int(y);
            c0 = GetCode(x0, y0);
        } else {
            x1 = int(x);
            y1 = int(y);
            c1 = GetCode(x1, y1);
        }
    }
    return 1;
}

void zCView::Line(int x0, int y0, int x1, int y1, const zCOLOR& color) {
    if (!screen || !zrenderer) return;
    // The coordinates are in the screen's virtual units, not in this view's.
    x0 = screen->nax(x0);
    y0 = screen->nay(y0);
    x1 = screen->nax(x1);
    y1 = screen->nay(y1);
    if (ClipLine(x0, y0, x1, y1)) zrenderer->DrawLine(float(x0), float(y0), float(x1), float(y1), color);
}

// ---- screen --------------------------------------------------------------------------------

void zCView::SetMode(int x, int y, int bpp, HWND* window) {
    // Switched before the screen view is built, because InitRect asks the renderer for the display
    // size.
    if (zrenderer) zrenderer->Vid_SetMode(x, y, bpp, window);
    if (!screen) {
        screen = new zCView(0, 0, 8191, 8191, VIEW_SCREEN);
        if (zfontman) screen->SetFont(zSTRING(defaultFontName));
        // Marked by hand, since the root is never inserted anywhere; it also makes InsertItem
        // refuse the screen as a child.
        screen->onDesk = 1;
        S_InstallRenderLinks();
    }
    screen->pixelWidth = AtLeast1(x);
    screen->pixelHeight = AtLeast1(y);
    // Sizes come before positions, because a position is computed from the pixel sizes of the
    // ancestors.
    screen->RecalcChildsSize();
    screen->RecalcChildsPos();
}
