#pragma once
// oCDocumentManager: the one object behind the "Doc_" operations of the item scripts. It makes a
// paged document or a map (one at a time), fills its pages by ID and shows it in its full-screen
// root view; while a document is shown it takes every key and the hero cannot move, until a
// closing key (end, map toggle, inventory, return, right mouse button). Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/ui/zInputCallback.h"
#include "engine/ui/zViewObject.h"

class oCViewDocument;
class zCViewDialog;

class oCDocumentManager : public zCInputCallback {
public:
    // The one manager, made on first use and kept to the program's end.
    static oCDocumentManager& GetDocumentManager();

    oCDocumentManager();
    virtual ~oCDocumentManager();
    oCDocumentManager(const oCDocumentManager&) = delete;
    oCDocumentManager& operator=(const oCDocumentManager&) = delete;

    // A new document (the earlier one released); its ID, or -1 during a dialogue.
    int CreateDocument();
    int CreateMap();
    // Unknown IDs do nothing; a negative page means every page.
    void SetPages(int id, int count);
    void SetPage(int id, int page, const zSTRING& texture, int scale);
    void SetMargins(int id, int page, const zCPosition& topLeft, const zCPosition& bottomRight, int pixel);
    void SetFont(int id, int page, const zSTRING& font);
    void PrintLine(int id, int page, const zSTRING& text);
    void PrintLines(int id, int page, const zSTRING& text);
    // Map documents only.
    void SetLevel(int id, const zSTRING& level);
    void SetLevelCoords(int id, int left, int top, int right, int bottom);
    void UpdateMap(int id);
    // Outside a dialogue: takes the keys, closes the hero's inventory, locks his movement, switches
    // the player's bars off until it closes and opens the document.
    void Show(int id);
    int GetNextAvailableID() const { return documentList.GetNumInList(); }
    oCViewDocument* GetDocumentView(int id) const;
    // While shown: 1 for every key; the closing keys close the document.
    int HandleEvent(int key) override;
    // Whether a document is shown (the manager takes the keys).
    int IsShowing() const { return GetEnableHandleEvent(); }
    zCViewDialog* GetDialog() const { return dialog; }

private:
    int Create(oCViewDocument* document);
    void ReleaseDocuments();
    void Close();

    zCListSort<oCViewDocument> documentList; // one reference each
    zCViewDialog* dialog = nullptr;          // one reference; a child of the screen
    int barsWere = -1;                       // the player's bars before the shown document; -1: none shown
};
