#pragma once
// zCViewObject: the root of the view-object family. A reference-counted object that is also a view
// base: a rectangle in virtual units of its parent (8192 across) and in screen pixels, and a tree of
// children, each holding one reference. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/ui/zViewBase.h"

#include <cstdint>

// A position or a size; virtual units or pixels, depending on who holds it.
struct zCPosition {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    zCPosition() = default;
    zCPosition(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
    zCPosition& operator+=(const zCPosition& p) {
        X += p.X;
        Y += p.Y;
        return *this;
    }
    zCPosition& operator-=(const zCPosition& p) {
        X -= p.X;
        Y -= p.Y;
        return *this;
    }
    bool operator==(const zCPosition& p) const { return X == p.X && Y == p.Y; }
};

class zCViewObject : public zCObject, public zCViewBase {
    zCLASS_DECLARATION(zCViewObject)
public:
    // Reference count 1, all geometry zero, no parent, no children.
    zCViewObject();
    // Releases every child, last to first.
    ~zCViewObject() override;

    // Appends the child and takes one reference; its pixel fields are not recomputed.
    void AddChild(zCViewObject* child);
    void AddChild(zCViewObject& child);
    // Adds the non-null elements, last to first.
    void AddChildren(zCListSort<zCViewObject>& list);
    // Unlinks one of this object's children and releases its reference (it may be deleted).
    void RemoveChild(zCViewObject* child);
    void RemoveChild(zCViewObject& child);
    void RemoveAllChildren();
    // The most recently added child with that id, or null.
    const zCViewObject* GetChild(std::uint32_t id) const;
    // Never negative: every insertion appends.
    static int Compare(zCViewObject* a, zCViewObject* b);

    void SetVirtualPosition(const zCPosition& p);
    void SetPixelPosition(const zCPosition& p);
    void SetVirtualSize(const zCPosition& s);
    void SetPixelSize(const zCPosition& s);

    void GetViewport(int& x, int& y, int& w, int& h) override;
    int nax(int v) override;
    int nay(int v) override;
    int anx(int p) override;
    int any(int p) override;
    int ClipLine(int& x0, int& y0, int& x1, int& y1) override;
    // Coordinates in virtual units of the global screen view, clipped to this object's extent.
    void Line(int x0, int y0, int x1, int y1, const zCOLOR& color) override;

    // The display size in pixels (renderer's current mode); 0, 0 without a renderer.
    static void GetDisplaySize(int& w, int& h);

    zCPosition VirtualPosition;
    zCPosition VirtualSize;
    zCPosition PixelPosition;
    zCPosition PixelSize;
    std::uint32_t ID = 0;
    zCViewObject* ViewParent = nullptr; // no reference
    zCListSort<zCViewObject> ListChildren;

protected:
    int GetCode(int x, int y) override;

    zCPosition ConvertPositionVirtualToPixel(const zCPosition& p) const { return ConvertToPixelLocal(p); }
    zCPosition ConvertSizeVirtualToPixel(const zCPosition& p) const { return ConvertToPixelLocal(p); }
    zCPosition ConvertToPixelLocal(const zCPosition& p) const;
    zCPosition ConvertToPixel(const zCPosition& p) const;
    zCPosition ConvertPositionPixelToVirtual(const zCPosition& p) const { return ConvertToVirtualLocal(p); }
    zCPosition ConvertSizePixelToVirtual(const zCPosition& p) const { return ConvertToVirtualLocal(p); }
    zCPosition ConvertToVirtualLocal(const zCPosition& p) const;

    // Adds the offsets of this object and its ancestors within their parents to pos.
    void EvaluatePixelPosition(zCPosition& pos) const;
    // The pixel size from VirtualSize and the parent (or the display).
    void EvaluatePixelSize(zCPosition& size) const;
    void UpdatePixelPosition();
    void UpdatePixelSize();
    void UpdatePixelPositionChildren();
    void UpdatePixelSizeChildren();
    void UpdatePixelDimensionsChildren();

    // The children, first added first.
    template <class F> void ForChildrenBackward(F f) const {
        const int n = ListChildren.GetNumInList();
        for (int i = n - 1; i >= 0; --i)
            if (zCViewObject* c = ListChildren.Get(i)) f(c);
    }

private:
    void RecomputePixelPosition();
    void ChildrenFollowResize();
};
