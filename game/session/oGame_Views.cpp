// The game's 2D desktop: the text view, the six dialogue views and the four status bars, their
// layout for the screen's resolution, and the per-frame player status with the focus name.
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zBVolume.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zview.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oServices.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGame.h"
#include "game/session/oViewStatusBar.h"
#include "game/session/oWorld.h"

#include <algorithm>

namespace {

// The dialogue views: background picture, the last argument of Create, whether the open and
// close effects follow [GAME] animatedWindows.
struct tDialogView {
    // A bare file name; DesktopInit makes the desktop texture folder current before any of these
    // names is used.
    const char* picture;
    int fitText;
    // Only a permission: UpdateViewSettings gives the view its zoom effect when this is set and
    // the animatedWindows option is on as well.
    bool animated;
};
// The row number is the view's number, the same index as in dialogViews, dialogViewOpen,
// dialogViewEnabled and the rectangles of UpdateScreenResolution. A new view needs a row in both
// tables and an entry in kDialogViewOrder, or it is never made.
const tDialogView kDialogViews[oCGame::GAME_VIEW_MAX] = {
    {"", 0, false}, {"dlg_conversation.tga", 0, true}, {"dlg_ambient.tga", 0, false},
    {"", 0, false}, {"dlg_choice.tga", 1, true},       {"dlg_noise.tga", 1, true},
};
// Made, given their pictures and placed in this order.
const int kDialogViewOrder[oCGame::GAME_VIEW_MAX] = {0, 1, 2, 3, 5, 4};

// Diving without a limit.
constexpr float kUnlimitedDive = -1000000.0f;

// The font, w, x0 and m of the layout, from the screen with its default font.
struct tLayout {
    // All four are in the screen's 8192 units, not pixels, and stay 0 when there is no screen.
    int f = 0, w = 0, x0 = 0, m = 0;
};
// Works out a centred column 600 pixels wide. On a screen 800 pixels wide, anx(600) is 6144, so x0
// is (8192 - 6144) / 2 = 1024.
tLayout ScreenLayout() {
    tLayout l;
    if (!screen) return l;
    // The default font has to be set before FontY is read, or the line height would be that of
    // whatever font was used last. The screen keeps this font afterwards.
    screen->SetFont(static_cast<zCFont*>(nullptr));
    l.f = screen->FontY();
    l.w = screen->anx(600);
    l.x0 = (8192 - l.w) / 2;
    l.m = screen->any(20);
    return l;
}

// A missing view is skipped, so the layout can run while some views do not exist yet.
void Place(zCView* view, int x, int y, int w, int h) {
    if (!view) return;
    view->SetPos(x, y);
    view->SetSize(w, h);
}

// Horizontally centred on the screen at height y.
void CentreBar(oCViewStatusBar* bar, int y) {
    int w = 0, h = 0;
    bar->GetSize(w, h);
    // A bar 2000 units wide lands at x = (8192 - 2000) / 2 = 3096. The size is read from the bar,
    // so its Init with the scale has to come before.
    bar->SetPos((8192 - w) / 2, y);
}

} // namespace

// ---- the desktop ----

void oCGame::DesktopInit() {
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    if (screen) screen->SetFont(static_cast<zCFont*>(nullptr));
    zCSession::DesktopInit();

    // A repeated call replaces the text view and the dialogue views instead of leaking the earlier
    // ones.
    delete textView;
    textView = new zCView(0, 0, 100, 100, VIEW_ITEM);
    if (screen) screen->InsertItem(textView);
    // The same 1000 applies when the option is not set and when there are no options at all.
    textView->SetAutoScroll(
        static_cast<float>(zoptions ? zoptions->ReadInt("GAME", "gametextAutoScroll", 1000) : 1000));
    textView->SetFont(static_cast<zCFont*>(nullptr));

    for (int i : kDialogViewOrder) {
        delete dialogViews[i];
        dialogViews[i] = new zCView(0, 0, 100, 100, VIEW_ITEM);
        // The new view has not been opened, so the flag of its predecessor must not survive;
        // OpenView would otherwise take it for open and do nothing.
        dialogViewOpen[i] = 0;
    }
    // Both effects start as none here; the call to UpdateViewSettings below puts in the ones the
    // options ask for.
    for (int i : kDialogViewOrder)
        dialogViews[i]->Create(zSTRING(kDialogViews[i].picture), zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE,
                               -2.0f, kDialogViews[i].fitText);
    // Has to follow the creation, because it skips views that do not exist, and precede the first
    // OpenView, so that the opening already uses the right effect.
    UpdateViewSettings();
    // Takes effect only if dialogViewEnabled is already set for this view; nothing in this method
    // sets it.
    OpenView(GAME_VIEW_SCREEN);
    for (zCView* view : dialogViews)
        view->SetFont(static_cast<zCFont*>(nullptr));
    // The close comes before the flag is cleared, since CloseView ignores a disabled view and
    // would leave an open one open.
    CloseView(GAME_VIEW_AMBIENT);
    dialogViewEnabled[GAME_VIEW_AMBIENT] = 0;
    zCView::PrintDebug("<Textfenster>\n");
    // Debug output goes to the text view from here on. It has to be set again on each call,
    // because the view it pointed to before was deleted above.
    zCView::stdoutput = textView;
}

void oCGame::UpdateViewSettings() {
    // Without options the windows are animated.
    const int animated = zoptions ? zoptions->ReadBool("GAME", "animatedWindows", 1) : 1;
    for (int i = 0; i < GAME_VIEW_MAX; ++i) {
        if (!dialogViews[i]) continue;
        // Both conditions must hold: with the option on, the conversation view zooms and the
        // ambient view still does not; with it off, none does.
        const zCView::zEViewFX fx =
            kDialogViews[i].animated && animated ? zCView::VIEW_FX_ZOOM : zCView::VIEW_FX_NONE;
        dialogViews[i]->openFX = fx;
        dialogViews[i]->closeFX = fx;
    }
}

// Returns 1 in every case, also for a bad number or a disabled view, so the result does not tell
// whether the view opened. The open flag makes a second call do nothing, so Open runs once per
// opening.
int oCGame::OpenView(int view) {
    if (view < 0 || view >= GAME_VIEW_MAX || !dialogViews[view]) return 1;
    if (!dialogViewOpen[view] && dialogViewEnabled[view]) {
        dialogViewOpen[view] = 1;
        dialogViews[view]->Open();
    }
    return 1;
}

// The counterpart of OpenView, with the same constant result. A view that was disabled while open
// stays open until it is enabled again and closed.
int oCGame::CloseView(int view) {
    if (view < 0 || view >= GAME_VIEW_MAX || !dialogViews[view]) return 1;
    if (dialogViewOpen[view] && dialogViewEnabled[view]) {
        dialogViewOpen[view] = 0;
        dialogViews[view]->Close();
    }
    return 1;
}

void oCGame::UpdateScreenResolution() {
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    const tLayout l = ScreenLayout();
    const int f = l.f, w = l.w, x0 = l.x0, m = l.m;
    // With a line height of 200 the text view starts at y 400 and is 1250 high, which is six lines
    // and a quarter.
    Place(textView, x0, 2 * f, w, 6 * f + f / 4);

    struct tRect {
        int x, y, w, h;
    };
    // The rows go by view number, not by kDialogViewOrder. With f and m both 200, the second view
    // covers y 200 to 1400 and the fifth 1600 to 2400; the last covers 5992 to 6792 and ends one
    // line above the third, which starts at 6992.
    const tRect rects[GAME_VIEW_MAX] = {
        {0, 0, 8192, 8192},
        {x0, m, w, 6 * f},
        {x0, 8192 - 5 * f - m, w, 5 * f},
        {x0, 8192 - 4 * f - m + f / 2, w, 4 * f},
        {x0, m + 7 * f, w, 4 * f},
        {x0, 8192 - 10 * f - m, w, 4 * f},
    };
    for (int i : kDialogViewOrder)
        Place(dialogViews[i], rects[i].x, rects[i].y, rects[i].w, rects[i].h);

    // The dialogue views are placed by now, so a call before CreateStatusBars still lays them out
    // and only leaves out the bars.
    if (!screen || !hpBar || !swimBar || !manaBar || !focusBar) return;
    const int b = 8192 - screen->any(30);
    // The bars are in the screen only while they are laid out. They are taken out again at the
    // end, and UpdatePlayerStatus inserts those that apply.
    for (oCViewStatusBar* bar : {hpBar, swimBar, manaBar, focusBar})
        screen->InsertItem(bar);
    hpBar->Init(screen->anx(10), b, 1.0f);
    // The 190 pixels are counted from the right edge to the bar's left side, so a bar 180 pixels
    // wide leaves a margin of 10, like the one left of the health bar.
    manaBar->Init(8192 - screen->anx(190), b, 1.0f);
    // The position 0, 0 is a placeholder: CentreBar needs the size the bar has after Init and then
    // sets the real position.
    swimBar->Init(0, 0, 1.0f);
    CentreBar(swimBar, b);
    focusBar->Init(0, 0, 0.75f);
    CentreBar(focusBar, screen->any(10));
    for (oCViewStatusBar* bar : {hpBar, swimBar, manaBar, focusBar})
        screen->RemoveItem(bar);
}

void oCGame::CreateStatusBars() {
    // On a repeated call the old bars leave the screen before they are deleted, so that it does
    // not keep pointers to them. On the first call null bars pass through both steps.
    for (oCViewStatusBar* bar : {hpBar, swimBar, manaBar, focusBar}) {
        if (bar && screen) screen->RemoveItem(bar);
        delete bar;
    }
    hpBar = new oCViewStatusBar;
    swimBar = new oCViewStatusBar;
    manaBar = new oCViewStatusBar;
    focusBar = new oCViewStatusBar(0, 0, 1000, 1000, VIEW_ITEM);
    struct tBar {
        oCViewStatusBar* bar;
        const char* value;
        int x, y;
        float scale;
        bool range;
    };
    // These positions hold until UpdateScreenResolution computes its own from the screen's size.
    // The range flag gives a bar the range 0 to 30 until UpdatePlayerStatus sets the attribute's
    // maximum.
    const tBar bars[] = {
        {hpBar, "BAR_health.tga", 100, 7800, 1.0f, true},
        {swimBar, "BAR_misc.tga", 2900, 7800, 1.0f, false},
        {manaBar, "BAR_mana.tga", 5700, 7800, 1.0f, true},
        {focusBar, "BAR_health.tga", 500, 500, 0.75f, false},
    };
    for (const tBar& b : bars) {
        if (screen) screen->InsertItem(b.bar);
        b.bar->Init(b.x, b.y, b.scale);
        b.bar->SetTextures("BAR_back.tga", "BAR_tempmax.tga", b.value, "");
        if (b.range) b.bar->SetMaxRange(0, 30);
        if (screen) screen->RemoveItem(b.bar);
    }
    CentreBar(focusBar, screen ? screen->FontY() : 0);
}

// ---- the status display ----

void oCGame::SetShowPlayerStatus(int on) {
    // The bars have to go here, because UpdatePlayerStatus returns before its own removal once the
    // flag is 0; they would stay on the screen.
    if (!on) RemoveStatusBars();
    showPlayerStatus = on;
}

// Takes the bars out of the screen without deleting them, so that they can be inserted again at
// any time.
void oCGame::RemoveStatusBars() {
    if (!screen) return;
    for (oCViewStatusBar* bar : {hpBar, swimBar, manaBar, focusBar})
        if (bar) screen->RemoveItem(bar);
}

// The result is in pixels, which callers convert with anx and any. When it returns false, px and
// py are left as they were.
bool oCGame::ProjectToScreen(const zVEC3& worldPos, float& px, float& py) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return false;
    cam->Activate();
    const zVEC3 p = cam->GetTransform(zCAM_TRAFO_VIEW) * worldPos;
    // A point in or behind the camera's plane has no usable perspective projection: the division
    // by z would fail or mirror it into view.
    if (p.z <= 0) return false;
    cam->Project(p, px, py);
    return true;
}

bool oCGame::ScreenOpen() {
    const zCConsole* console = zCConsole::cur_console;
    // The list's head is a static object that exists with no container open, so its successor is
    // what shows whether one is.
    return oCItemContainer::s_openContainers.GetNextInList() != nullptr ||
           oCDocumentManager::GetDocumentManager().IsShowing() || zCMenu::GetActive() != nullptr ||
           (console && console->IsVisible());
}

void oCGame::UpdatePlayerStatus() {
    oCNpc* hero = oCNpc::player;
    if (!hero || !showPlayerStatus || !screen) return;
    // The display is rebuilt from nothing on each call: all bars go out and those that apply come
    // back in. A return further down therefore leaves off whatever has not been inserted yet.
    RemoveStatusBars();
    if (!hpBar || !swimBar || !manaBar || !focusBar) return;
    // a global cutscene hides the display
    if (world && oServices::Cutscenes().PlayingGlobalCutscene(world)) return;

    // the previews of the item selected in the open inventory: what eating or drinking it gives
    float healthPreview = 0, manaPreview = 0;
    const bool inventoryOpen = hero->inventory.IsOpen() != 0;
    if (oCItem* item = inventoryOpen ? hero->inventory.GetSelectedItem() : nullptr) {
        // healAmount takes precedence over the attribute changes: an item with healAmount 20 and a
        // hit point change of 50 previews 20, and with healAmount 0 it previews 50. Mana changes
        // are added up in either case.
        healthPreview = static_cast<float>(item->healAmount);
        for (int i = 0; i < 3; ++i) {
            if (!item->healAmount && item->changeAtr[i] == NPC_ATR_HITPOINTS)
                healthPreview += item->changeValue[i];
            if (item->changeAtr[i] == NPC_ATR_MANA) manaPreview += static_cast<float>(item->changeValue[i]);
        }
    }
    const auto attr = [](oCNpc* npc, int index) { return static_cast<float>(npc->GetAttribute(index)); };

    screen->InsertItem(hpBar);
    hpBar->SetMaxRange(0, attr(hero, NPC_ATR_HITPOINTSMAX));
    hpBar->SetRange(0, attr(hero, NPC_ATR_HITPOINTSMAX));
    // The preview is the value after use: 40 hit points and an item that heals 20 give 60. Nothing
    // here caps it at the maximum.
    hpBar->SetPreview(attr(hero, NPC_ATR_HITPOINTS) + healthPreview);
    hpBar->SetValue(attr(hero, NPC_ATR_HITPOINTS));

    if (oCAniCtrl_Human* anictrl = hero->GetAnictrl(); anictrl && anictrl->walkMode == 5) {
        int limit = static_cast<int>(hero->diveTime);
        float remaining = hero->diveCounter;
        // With unlimited diving the value is set equal to the end of the range, whatever
        // diveCounter holds.
        if (hero->diveTime == kUnlimitedDive) remaining = static_cast<float>(limit);
        screen->InsertItem(swimBar);
        swimBar->SetMaxRange(0, static_cast<float>(limit));
        swimBar->SetRange(0, static_cast<float>(limit));
        swimBar->SetValue(remaining);
    }

    // A fightMode outside the known range counts as 0.
    const int weaponMode =
        hero->fightMode >= NPC_WEAPON_NONE && hero->fightMode < NPC_WEAPON_MAX ? hero->fightMode : 0;
    // The maximum is checked too, so a hero without mana gets no bar with an empty range.
    if ((inventoryOpen || weaponMode == NPC_WEAPON_MAG) && hero->GetAttribute(NPC_ATR_MANAMAX) > 0) {
        screen->InsertItem(manaBar);
        manaBar->SetMaxRange(0, attr(hero, NPC_ATR_MANAMAX));
        manaBar->SetRange(0, attr(hero, NPC_ATR_MANAMAX));
        manaBar->SetPreview(attr(hero, NPC_ATR_MANA) + manaPreview);
        manaBar->SetValue(attr(hero, NPC_ATR_MANA));
    }

    // the focus object's name above it, unless a screen that covers the level is open: its name
    // would be drawn over the screen's grid or text
    if (ScreenOpen()) return;
    zSTRING name;
    bool focusBarShown = false;
    zCVob* focus = hero->GetFocusVob();
    if (focus) {
        if (auto* mob = dynamic_cast<oCMOB*>(focus)) {
            name = mob->GetName();
        } else if (auto* npc = dynamic_cast<oCNpc*>(focus)) {
            name = npc->GetName(0);
            // Leaves the whole method, so such an npc gets neither a bar nor a name.
            if (npc->noHealthBar) return;
            // A dead npc keeps its name but has no bar.
            if (npc->GetAttribute(NPC_ATR_HITPOINTS) > 0) {
                screen->InsertItem(focusBar);
                focusBar->SetMaxRange(0, attr(npc, NPC_ATR_HITPOINTSMAX));
                focusBar->SetRange(0, attr(npc, NPC_ATR_HITPOINTSMAX));
                focusBar->SetValue(attr(npc, NPC_ATR_HITPOINTS));
                focusBarShown = true;
            }
        } else if (auto* item = dynamic_cast<oCItem*>(focus)) {
            name = item->GetName();
        }
    }
    // A focus bar inserted above stays; only the name is left out.
    if (!focus || !focus->GetVisual()) return;

    zVEC3 anchor;
    const zTBBox3D box = focus->GetBBox3DWorld();
    if (auto* model = dynamic_cast<zCModel*>(focus->GetVisual())) {
        anchor = focus->GetPositionWorld();
        const float top = model->protoBBox3D.maxs.y * model->modelScale.y;
        // The name floats at 1.6 times the scaled model height, but at most 100 above the world
        // box. With the position at y 0, a top of 100 and a box ending at 50, 160 is cut to 150.
        anchor.y = std::min(anchor.y + 1.6f * top, box.maxs.y + 100.0f);
    } else {
        anchor = (box.mins + box.maxs) * 0.5f;
        // Starting from the centre, this ends 0.32 of the height above the box: for a box from 0
        // to 100 it is 50 + 82 = 132.
        anchor.y += 0.82f * (box.maxs.y - box.mins.y);
    }
    float px = 0, py = 0;
    if (!ProjectToScreen(anchor, px, py)) return;
    const zSTRING line = name + "\n";
    // px is in pixels and the text width in screen units, hence nax. The width is taken before the
    // lock's mark is added, so the name does not shift when the target is locked.
    px -= static_cast<float>(screen->nax(screen->FontSize(line) / 2));
    int x = screen->anx(static_cast<int>(px));
    int y = screen->any(static_cast<int>(py));
    const int fy = screen->FontY();
    y = std::clamp(y, fy, 8192 - fy);
    // centred on the name, kept inside the screen with the lock's mark after it
    if (oCNpc::s_bTargetLocked) name += " (locked)";
    // Measured again with the mark, so that the limit on x leaves room for the whole text: a width
    // of 1500 allows x up to 6691. The inner max keeps the upper bound from falling below 0 for a
    // very wide text, which std::clamp does not allow.
    const int width = screen->FontSize(name);
    x = std::clamp(x, 0, std::max(0, 8191 - width));
    // a focus high in the view would put its name onto its own bar at the top: below the bar the
    // name stays readable
    if (focusBarShown) {
        int bx = 0, by = 0, bw = 0, bh = 0;
        focusBar->GetPos(bx, by);
        focusBar->GetSize(bw, bh);
        // Moves the name only if the two rectangles overlap. With a bar from y 100 to 400 and a
        // 200 high name at 350, y becomes 400.
        if (x < bx + bw && bx < x + width && y < by + bh && by < y + fy) y = by + bh;
    }
    screen->Print(x, y, name + "\n");
}

void oCGame::ShowFreePoints() {
    if (!showFreePoints || !cameraVob || !world || !camera || !screen) return;
    const zVEC3 c = cameraVob->GetPositionWorld();
    const zTBBox3D box = zTBBox3D::Around(c, zVEC3(3000, 3000, 3000));
    zCArray<zCVob*> found;
    // The tree query limits the work to the camera's surroundings; it returns vobs of other kinds
    // too, which the cast below sorts out.
    world->GetBspTree().CollectVobsInBBox3D(found, box);
    for (zCVob* vob : found) {
        auto* spot = dynamic_cast<zCVobSpot*>(vob);
        if (!spot) continue;
        const zVEC3 p = spot->GetPositionWorld();
        const zTBBox3D mark = zTBBox3D::Around(p, zVEC3(50, 100, 50));
        mark.Draw(spot->IsAvailable(oCNpc::player) ? GFX_YELLOW : GFX_RED);
        const zVEC3 cs = camera->GetTransform(zCAM_TRAFO_VIEW) * p;
        // The box is drawn for each spot found, the name only for those in front of the camera and
        // nearer than 1000.
        if (cs.z > 0 && cs.z < 1000) {
            float px = 0, py = 0;
            camera->Project(cs, px, py);
            screen->Print(screen->anx(static_cast<int>(px)), screen->any(static_cast<int>(py)),
                          spot->GetObjectName());
        }
    }
}

int oCGame::ToggleShowFreePoints() {
    showFreePoints = showFreePoints ? 0 : 1;
    return showFreePoints;
}

void oCGame::DeleteNpcs(oCNpc* keep, oCNpc* centre, float distance) {
    oCWorld* w = GetGameWorld();
    if (!w || !centre) return;
    // The npcs are collected first and removed afterwards, since a removal can change the list
    // that ForEach is walking. A null keep spares only the centre.
    zCArray<oCNpc*> far;
    const zVEC3 c = centre->GetPositionWorld();
    w->GetNpcList().ForEach([&](oCNpc* npc) {
        if (npc == keep || npc == centre) return;
        const zVEC3 p = npc->GetPositionWorld();
        float d[3] = {std::abs(p.x - c.x), std::abs(p.y - c.y), std::abs(p.z - c.z)};
        std::sort(d, d + 3);
        const float big = d[2], ab = d[0] + d[1];
        // An estimate of the distance without a square root: 15/16 of the largest axis plus 3/8 of
        // the other two. Offsets of 400, 300 and 0 give 375 + 112.5 = 487.5 instead of 500. Along
        // a single axis it falls short by 1/16, so an npc 1000 away counts as 937.5.
        if (big - big / 16 + ab / 4 + ab / 8 > distance) far.InsertEnd(npc);
    });
    // the routine flag of the state machine comes with the daily routines
    for (oCNpc* npc : far)
        w->RemoveVob(npc);
}
