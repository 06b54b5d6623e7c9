// What the render manager's debug lines and counters reach of the views: installed by the first
// zCView::SetMode, so debug lines land in their view and the counters print on the screen.
#include "engine/mesh/render/z3d.h"
#include "engine/ui/zview.h"

namespace {

class zCViewLineCacheLink : public zCLineCacheLink {
public:
    int anx(zCViewBase* view, int x) override { return view ? view->anx(x) : 0; }
    int any(zCViewBase* view, int y) override { return view ? view->any(y) : 0; }
    void Line(zCViewBase* view, int x1, int y1, int x2, int y2, const zCOLOR& color) override {
        if (view) view->Line(x1, y1, x2, y2, color);
    }
    int ClipLineToScreen(int& x1, int& y1, int& x2, int& y2) override {
        return screen ? screen->ClipLine(x1, y1, x2, y2) : 1;
    }
    void PrintScreen(int x, int y, const zSTRING& text) override {
        if (screen) screen->Print(x, y, text);
    }
};

zCViewLineCacheLink s_lineCacheLink;

} // namespace

void zCView::S_InstallRenderLinks() {
    zCLineCacheLink::S_SetActive(&s_lineCacheLink);
}
