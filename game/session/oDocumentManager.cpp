// The document manager: documents and maps by ID, shown over the game with the keys taken.
#include "game/session/oDocumentManager.h"

#include "engine/ui/zViewDialog.h"
#include "engine/ui/zinput.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameKeys.h"
#include "game/session/oViewDocument.h"
#include "game/services/oDialogueService.h"

using namespace dinput7;

namespace {

// No dialogue runs (the dialogue's information manager has finished, or there is none yet).
bool DialogueFinished() {
    return oServices::Dialogue().InfoManagerHasFinished();
}

// A view spans 8192 virtual units in both directions, so this fills the parent at any resolution.
void FullSize(zCViewObject* view) {
    view->SetVirtualPosition(zCPosition(0, 0));
    view->SetVirtualSize(zCPosition(8192, 8192));
}

} // namespace

oCDocumentManager& oCDocumentManager::GetDocumentManager() {
    // kept to the end of the program: the screen it draws into goes first
    static oCDocumentManager* manager = new oCDocumentManager;
    return *manager;
}

oCDocumentManager::oCDocumentManager() : dialog(new zCViewDialog) {
    dialog->Init(&zCViewDraw::GetScreen(), 1, zCViewFX::VIEW_FX_NONE, zCViewFX::VIEW_FX_NONE, 1, 1,
                 zSTRING());
    FullSize(dialog);
}

oCDocumentManager::~oCDocumentManager() {
    SetEnableHandleEvent(0);
    ReleaseDocuments();
    dialog->RemoveAllChildren();
    // The screen has to let go of the dialog before this object gives up its own reference.
    if (dialog->ViewParent) dialog->ViewParent->RemoveChild(dialog);
    dialog->Release();
}

void oCDocumentManager::ReleaseDocuments() {
    documentList.DeleteListDatas();
}

// Takes over the caller's reference: the list keeps it, or it is released here when a dialogue
// runs. The earlier document is gone even if the new one is refused.
int oCDocumentManager::Create(oCViewDocument* document) {
    ReleaseDocuments();
    dialog->RemoveAllChildren();
    if (!DialogueFinished()) {
        if (document) document->Release();
        return -1;
    }
    // Taken before the insertion: the list has just been emptied, so the ID is 0, the index under
    // which GetDocumentView then finds the document.
    const int id = GetNextAvailableID();
    if (!document) return -1;
    document->Init(dialog, 1, zCViewFX::VIEW_FX_FADE, zCViewFX::VIEW_FX_FADE, 500, 500, zSTRING());
    FullSize(document);
    documentList.Insert(document);
    return id;
}

int oCDocumentManager::CreateDocument() {
    return Create(new oCViewDocument);
}

int oCDocumentManager::CreateMap() {
    return Create(new oCViewDocumentMap);
}

oCViewDocument* oCDocumentManager::GetDocumentView(int id) const {
    // Scripts may pass on the -1 of a refused Create; it ends here as null, and the setters below
    // then do nothing.
    return id >= 0 ? documentList.Get(id) : nullptr;
}

void oCDocumentManager::SetPages(int id, int count) {
    if (oCViewDocument* d = GetDocumentView(id)) d->SetPages(count);
}

void oCDocumentManager::SetPage(int id, int page, const zSTRING& texture, int scale) {
    if (oCViewDocument* d = GetDocumentView(id)) d->SetPage(page, texture, scale);
}

void oCDocumentManager::SetMargins(int id, int page, const zCPosition& topLeft, const zCPosition& bottomRight,
                                   int pixel) {
    if (oCViewDocument* d = GetDocumentView(id)) d->SetMargins(page, topLeft, bottomRight, pixel);
}

void oCDocumentManager::SetFont(int id, int page, const zSTRING& font) {
    if (oCViewDocument* d = GetDocumentView(id)) d->SetFont(page, font);
}

void oCDocumentManager::PrintLine(int id, int page, const zSTRING& text) {
    if (oCViewDocument* d = GetDocumentView(id)) d->PrintLine(page, text);
}

void oCDocumentManager::PrintLines(int id, int page, const zSTRING& text) {
    if (oCViewDocument* d = GetDocumentView(id)) d->PrintLines(page, text);
}

void oCDocumentManager::SetLevel(int id, const zSTRING& level) {
    // The cast gives null for an unknown ID as well as for a paged document, so one test covers
    // both.
    if (auto* map = dynamic_cast<oCViewDocumentMap*>(GetDocumentView(id))) map->SetLevel(level);
}

void oCDocumentManager::SetLevelCoords(int id, int left, int top, int right, int bottom) {
    if (auto* map = dynamic_cast<oCViewDocumentMap*>(GetDocumentView(id)))
        map->SetLevelCoords(left, top, right, bottom);
}

void oCDocumentManager::UpdateMap(int id) {
    if (auto* map = dynamic_cast<oCViewDocumentMap*>(GetDocumentView(id))) map->UpdatePosition();
}

// Close undoes what this sets up: the keys, the movement lock and the hidden bars. A change to one
// needs its counterpart in the other.
void oCDocumentManager::Show(int id) {
    oCViewDocument* d = GetDocumentView(id);
    if (!d) return;
    if (auto* map = dynamic_cast<oCViewDocumentMap*>(d)) map->UpdatePosition();
    // A dialogue may have begun since the document was made. Leaving here keeps the keys, the hero
    // and the bars untouched.
    if (!DialogueFinished()) return;
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    if (oCNpc* hero = ogame ? ogame->GetSelfPlayerVob() : oCNpc::player) {
        if (hero->inventory.IsOpen()) hero->CloseInventory();
        hero->SetMovLock(1);
    }
    // the game runs on behind the document: its frames would draw the bars over the parchment
    if (ogame && barsWere < 0) {
        // Saved on the first Show only. With the bars at 1, a second Show while the document is
        // open would otherwise store the 0 set below, and Close would leave the bars off.
        barsWere = ogame->GetShowPlayerStatus();
        ogame->SetShowPlayerStatus(0);
    }
    d->Open();
}

int oCDocumentManager::HandleEvent(int key) {
    // While no document is shown the key is left to other handlers.
    if (!GetEnableHandleEvent()) return 0;
    const auto value = static_cast<unsigned short>(key);
    // Return and the right mouse button close without asking zinput; the bound keys count only
    // when it exists.
    const bool closing =
        key == DIK_RETURN || key == MOUSE_BUTTONRIGHT ||
        (zinput && (zinput->IsBinded(GAME_END, value) || zinput->IsBindedToggled(GAME_SCREEN_MAP, value) ||
                    zinput->IsBinded(GAME_INVENTORY, value)));
    if (closing) Close();
    // Keys that close nothing are consumed too, so the game behind the document does not react to
    // them.
    return 1;
}

// Restores what Show changed. It also runs cleanly with no bars saved, since barsWere is then
// negative and the display is left alone.
void oCDocumentManager::Close() {
    dialog->RemoveAllChildren();
    // the list's references go too: nothing shows a closed document again
    ReleaseDocuments();
    if (oCNpc* hero = ogame ? ogame->GetSelfPlayerVob() : oCNpc::player) hero->SetMovLock(0);
    if (ogame && barsWere >= 0) ogame->SetShowPlayerStatus(barsWere);
    // Marks the saved value as used, so that the next Show reads the bars afresh.
    barsWere = -1;
    SetEnableHandleEvent(0);
}
