#pragma once
// oCViewDocument: a readable document on the view objects, a view whose children are its pages
// (each page an oCViewDocument whose view ID is its page number) with background textures,
// fonts, margins and printed text. oCViewDocumentMap adds the level it shows and a marker for
// the hero's place and heading. Reference counted like every view object. Main thread only.
#include "engine/base/zstring.h"
#include "engine/ui/zViewDialog.h"

class oCViewDocument : public zCViewDialog {
    zCLASS_DECLARATION(oCViewDocument)
public:
    // An empty view for the document manager to initialise.
    oCViewDocument() = default;
    // A stand-alone document on the screen, shown at once, taking the keys and locking the
    // hero's movement (nothing in the game makes one).
    explicit oCViewDocument(const zSTRING& texture);
    ~oCViewDocument() override = default;

    // Replaces every page with count new pages, numbered count-1 first and 0 last.
    void SetPages(int count);
    // The page's texture, sized to its content (scale 0) or to the document; a negative page
    // applies to every page. The page treated, or null.
    virtual oCViewDocument* SetPage(int page, const zSTRING& texture, int scale);
    // Only with pixel nonzero: the page's text margins (pixels), the print position inside them.
    void SetMargins(int page, const zCPosition& topLeft, const zCPosition& bottomRight, int pixel);
    void SetFont(int page, const zSTRING& font);
    void PrintLine(int page, const zSTRING& text);
    void PrintLines(int page, const zSTRING& text);
    // This view's own texture, then sized and aligned like a page.
    void SetTexture(const zSTRING& texture, int scale);

    int GetPageCount() const { return pageCount; }
    // The child page of that number, or null.
    oCViewDocument* GetPage(int page);

    int pageCount = 0;

protected:
    // Pages side by side in the middle of the document (integer pixel arithmetic).
    void AlignPageToParent();
    void Center();
    // The texture's pixel size when it is smaller than the parent, else the parent's extent.
    void SizeToContent();
    void SizeToParent();
    void ScaleToParent() { SizeToParent(); }

private:
    // Each page, from the last child to the first (page < 0), or the one page.
    template <class F> void ForPages(int page, F f);
};

class oCViewDocumentMap : public oCViewDocument {
    zCLASS_DECLARATION(oCViewDocumentMap)
public:
    oCViewDocumentMap();
    ~oCViewDocumentMap() override;

    // Page 0 also gets the marker as its child and becomes the map page.
    oCViewDocument* SetPage(int page, const zSTRING& texture, int scale) override;
    void SetLevel(const zSTRING& name);
    void SetLevelCoords(int left, int top, int right, int bottom);
    // The marker hidden outside the map's level; there, placed at the hero with the picture of
    // his heading.
    void UpdatePosition();

    // The marker's pixel position for a world point on a page rectangle (pixels) and world
    // rectangle; an axis of zero extent puts it in the middle of that axis.
    static zCPosition MarkerPosition(const zCPosition& pagePos, const zCPosition& pageSize, float left,
                                     float top, float right, float bottom, float x, float z,
                                     const zCPosition& markerSize);
    // The picture of a heading: the azimuth (degrees) of north as the hero sees it.
    static const char* MarkerTexture(float azimuth);

    oCViewDocument* marker = nullptr;  // one reference
    oCViewDocument* mapPage = nullptr; // no reference: a child of this map
    zSTRING levelName = "INVALID.YRV";
    float levelCoords[4] = {}; // left, top, right, bottom
};
