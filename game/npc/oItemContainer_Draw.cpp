// The drawing of an open container: the reused views and the screen metrics of OpenPassive,
// the grid of cells with the rendered items, amounts and key markers, the title plate and the
// information panel of the selected item.

#include "game/npc/oItemContainer.h"

#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by the container's mode, so the order must follow the INV_MODE values.
const char* const kBackTextures[INV_MODE_MAX] = {"INV_BACK.TGA",         "INV_BACK_CONTAINER.TGA",
                                                 "INV_BACK_PLUNDER.TGA", "INV_BACK_STEAL.TGA",
                                                 "INV_BACK_BUY.TGA",     "INV_BACK_SELL.TGA"};

const zCOLOR kWhite(255, 255, 255, 255);
const zCOLOR kGrey(144, 144, 144, 255);
const zCOLOR kLightGrey(208, 208, 208, 255);
const zCOLOR kRed(255, 0, 0, 255);

// Converts each name to a zSTRING on first use and keeps it in static storage, so the per-frame
// callers get a reference that stays valid and build no string. A mode outside the table, such as
// -1 or INV_MODE_MAX, gets entry 0.
const zSTRING& BackTexture(int mode) {
    static zSTRING names[INV_MODE_MAX];
    const int m = mode >= 0 && mode < INV_MODE_MAX ? mode : 0;
    if (names[m].IsEmpty()) names[m] = kBackTextures[m];
    return names[m];
}

int Round(float v) {
    return static_cast<int>(std::lround(v));
}

// Builds a view while it hangs under the screen, then takes it out again: the result has no parent
// and belongs to the caller. A null texture adds no back, and a negative alpha leaves the
// transparency as constructed.
zCView* MakeView(int w, int h, const char* texture, int alpha) {
    auto* v = new zCView(0, 0, w, h);
    screen->InsertItem(v);
    if (texture) v->InsertBack(zSTRING(texture));
    if (alpha >= 0) v->SetTransparency(alpha);
    v->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    v->SetSize(w, h);
    screen->RemoveItem(v);
    return v;
}

zSTRING InventoryFont() {
    zSTRING name("FONT_DEFAULT.TGA");
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TEXT_FONT_INVENTORY"))) {
        zSTRING v;
        sym->GetValue(v);
        if (!v.IsEmpty()) name = v;
    }
    return name;
}

} // namespace

// Drops the old set before it builds a new one, so it can be called again after a change of
// resolution without leaking views.
void oCItemContainer::CreateViews() {
    if (!screen) return;
    DeleteViews();
    // Below 800 by 600 pixels the cells shrink with the screen, above it they keep their pixel
    // size. At 640 pixels across, sx is 0.8 and 70 pixels are 896 of the 8192 units, which makes a
    // cell 717 units or about 56 pixels wide.
    const float sx = std::min(1.0f, screen->pixelWidth * 0.00125f);
    const float sy = std::min(1.0f, screen->pixelHeight * 0.0016666667f);
    infoWidth = Round(screen->anx(300) * sx), infoHeight = Round(screen->any(32) * sy);
    slotWidth = Round(screen->anx(70) * sx), slotHeight = Round(screen->any(70) * sy);
    cellWidth = Round(screen->anx(70) * sx), cellHeight = Round(screen->any(70) * sy);
    marginValue = Round(screen->anx(10) * sx);
    titleView = MakeView(10, 10, "INV_TITLE.TGA", -1);
    backView = MakeView(10, 10, "INV_BACK.TGA", -1);
    slotView = MakeView(slotWidth, slotHeight, "INV_SLOT.TGA", 255);
    slotEquippedView = MakeView(slotWidth, slotHeight, "INV_SLOT_EQUIPPED.TGA", 255);
    slotHighlightView = MakeView(slotWidth, slotHeight, "INV_SLOT_HIGHLIGHTED.TGA", 255);
    slotEquippedHighlightView = MakeView(slotWidth, slotHeight, "INV_SLOT_EQUIPPED_HIGHLIGHTED.TGA", 255);
    textView = MakeView(slotWidth, slotHeight, nullptr, 255);
    infoView = MakeView(infoWidth, infoHeight, "INV_DESC.tga", -1);
    infoItemView = MakeView(infoWidth, infoHeight, nullptr, 255);
    if (renderWorld) renderWorld->Release();
    renderWorld = new zCWorld;
}

// Leaves null pointers behind, which Draw, DrawCategory and DrawItemInfo test before they draw. It
// may run before CreateViews, since deleting a null pointer does nothing. The render world is
// reference counted and is released instead of deleted.
void oCItemContainer::DeleteViews() {
    for (zCView** v : {&titleView, &backView, &slotView, &slotEquippedView, &slotHighlightView,
                       &slotEquippedHighlightView, &infoView, &infoItemView, &textView}) {
        delete *v;
        *v = nullptr;
    }
    if (renderWorld) {
        renderWorld->Release();
        renderWorld = nullptr;
    }
}

void oCItemContainer::Draw() {
    if (!IsOpen() || !screen || !backView) return;
    const zSTRING fontName = InventoryFont();
    CheckSelectedItem();
    if (oCItemContainer* left = GetNextContainerLeft(this);
        left && (left->mode == INV_MODE_PLUNDER || left->mode == INV_MODE_STEAL))
        return;

    const int d = infoView && infoView->GetFont() ? 9 * screen->any(infoView->GetFont()->GetFontY()) : 0;
    // One cell's width is kept back for the margins: a cell of 717 gives 7475 / 717 = 10 columns,
    // and the margin is (8192 - 7170) / 2 = 511. The margin is taken before the split halves the
    // columns; afterwards it would grow to centre half a row.
    screenColumns = (8192 - cellWidth) / std::max(cellWidth, 1);
    marginX = marginY = (8192 - screenColumns * cellWidth) / 2;
    const int g = screen->any(30);
    const int h = 8192 - marginY - cellHeight - d - g;
    const bool split = IsSplitScreen() != 0;
    if (split) screenColumns /= 2;
    screenColumns = std::max(screenColumns, 2);
    columns = std::min<int>(screenColumns, GetInvMaxColumns());
    screenRows = std::max(h / std::max(cellHeight, 1), 2);
    rows = std::min<int>(screenRows, GetInvMaxRows());
    slotCount = rows * columns;

    DrawCategory();

    const int focus = GetEnableHandleEvent();
    // Without the focus and without a split screen, a container appears if it takes at most half
    // the columns: of 10, 5 are drawn and 6 are not.
    if (split || columns <= screenColumns / 2 || focus) {
        screen->InsertItem(backView);
        backView->InsertBack(BackTexture(mode));
        backView->SetTransparency(focus ? 255 : 64);
        // Centres screenRows and not rows, so containers of different length start at the same
        // height.
        const int y = (h - screenRows * cellHeight) / 2 + marginY + cellHeight;
        const int x =
            rightSide ? screen->anx(10) + 8192 - columns * cellWidth - marginX : marginX - screen->anx(10);
        backView->SetPos(x, y);
        backView->SetSize(columns * cellWidth, rows * cellHeight);
        backView->Blit();

        int atTop = 0;
        oTItemList::Cell* node = JumpOffset(atTop);
        oCItem* selected = GetSelectedItem();
        const int isActive = active;
        // Cell positions are in backView's own 0 to 8192 units. With 5 columns stepX is 1638, and
        // slot 7 lies in column 2 of row 1 at cx 3276.
        const int stepX = 8192 / std::max(columns, 1), stepY = 8192 / std::max(rows, 1);
        oCNpc* hero = oCNpc::player;
        for (int k = 0; k < slotCount; ++k) {
            const int cx = (k % columns) * stepX, cy = (k / columns) * stepY;
            if (node) {
                oCItem* item = node->data;
                const bool isSelected = item == selected;
                const bool equipped = item->HasFlag(ITM_FLAG_ACTIVE);
                zCView* cell = isSelected && isActive
                                   ? (equipped ? slotEquippedHighlightView : slotHighlightView)
                                   : (equipped ? slotEquippedView : slotView);
                if (isActive && isSelected) DrawItemInfo(item, renderWorld);
                // The slot views and textView are shared by the slots of the grid. Blit paints at
                // once, so a view can move on to the next slot, but it has to leave backView
                // first.
                backView->InsertItem(cell);
                cell->SetTransparency(focus ? 255 : 64);
                cell->SetPos(cx, cy);
                cell->SetSize(stepX, stepY);
                cell->Blit();
                backView->InsertItem(textView);
                textView->SetPos(cx, cy);
                textView->SetSize(stepX, stepY);
                textView->ClrPrintwin();
                textView->SetFont(fontName);
                // Measured after the size and font are set. With a stepY of 2048 and a fontH of
                // 1200, a counted item gets 2048 * 6192 / 8192 = 1548 units of height.
                const int fontH = textView->FontY();
                // a counted item renders above its amount, which would otherwise cover it
                if (item->amount > 1) cell->SetSize(stepX, stepY * std::max(0, 8192 - 800 - fontH) / 8192);
                // A switch shared by all items, so it is put back to 1 right after the render;
                // otherwise this item's setting would carry over to the next render.
                oCItem::SetLightingSwell(isSelected ? 1 : 0);
                item->RenderItem(renderWorld, cell, isSelected && isActive ? 1.0f : 0.0f);
                oCItem::SetLightingSwell(1);
                backView->RemoveItem(cell);

                if (item->amount > 1) {
                    const zSTRING amount(item->amount);
                    zCOLOR c = focus ? kWhite : kGrey;
                    textView->PrintTimed(8192 - 1000 - textView->FontSize(amount), 8192 - 800 - fontH, amount,
                                         -2.0f, &c);
                }
                zSTRING marker;
                if (item->mainflag == ITM_CAT_RUNE && hero && hero->HasMagic()) {
                    // Key 0 is shown as 3 and key 4 as 7, since equipped ITM_CAT_NF and ITM_CAT_FF
                    // items take the markers 1 and 2. A key of 10 or more gets no marker.
                    const int key = hero->GetSpellBook() ? hero->GetSpellBook()->GetKeyByItem(item) : 0;
                    if (key < 10) marker = zSTRING(key + 3);
                } else if (equipped && item->mainflag == ITM_CAT_NF) {
                    marker = "1";
                } else if (equipped && item->mainflag == ITM_CAT_FF) {
                    marker = "2";
                }
                if (!marker.IsEmpty()) {
                    zCOLOR c = kRed;
                    textView->PrintTimed(100 + textView->FontSize(marker), 4100 - fontH / 2, marker, -2.0f,
                                         &c);
                }
                textView->Blit();
                backView->RemoveItem(textView);
                node = node->next;
            } else {
                // With no item to show and nothing scrolled, the first slot is highlighted so that
                // the focused container still has a visible cursor.
                zCView* cell =
                    focus && k == 0 && selectedIndex <= 0 && firstShown <= 0 ? slotHighlightView : slotView;
                backView->InsertItem(cell);
                cell->SetTransparency(255);
                cell->SetPos(cx, cy);
                cell->SetSize(stepX, stepY);
                cell->Blit();
                backView->RemoveItem(cell);
            }
        }
        screen->RemoveItem(backView);
    }
    if (zrenderer) {
        int x = 0, y = 0, w = 0, hgt = 0;
        screen->GetViewport(x, y, w, hgt);
        zrenderer->SetViewport(x, y, w, hgt);
    }
}

// Uses the marginX that Draw has just computed, so it has to be called after that.
void oCItemContainer::DrawCategory() {
    if (passive || title.IsEmpty() || !screen || !titleView) return;
    if (oCItemContainer* left = GetNextContainerLeft(this);
        left && (left->mode == INV_MODE_PLUNDER || left->mode == INV_MODE_STEAL))
        return;
    const zSTRING text = title + "\n";
    const int w = std::max(2 * cellWidth, screen->FontSize(text) + 2 * screen->anx(10));
    const int h = cellHeight / 2;
    const int x0 = marginX - screen->anx(10);
    const int x = rightSide ? 8192 - w - x0 : x0;
    const int y = x0 + cellHeight / 2;
    // the plate stays referenced while the mode's background is laid under it: released there, it
    // would be read, converted and uploaded again every frame
    zCTexture* plate = zCTexture::Load(zSTRING("INV_TITLE.TGA"), 1);
    screen->InsertItem(titleView);
    // Two passes through one view: the mode's background is painted first, then the plate takes
    // its place as the back and is painted over it with the title.
    titleView->InsertBack(BackTexture(mode));
    titleView->SetFontColor(kWhite);
    titleView->SetTransparency(255);
    titleView->SetPos(x, y);
    titleView->SetSize(w, h);
    titleView->ClrPrintwin();
    titleView->Blit();
    titleView->InsertBack(plate);
    if (plate) plate->Release();
    titleView->PrintCXY(title);
    titleView->Blit();
    screen->RemoveItem(titleView);
}

// Rounds to the nearest whole number, halves to the even one in the default rounding mode: at a
// multiplier of 0.5, 5 shows 2 and 7 shows 4. An item worth something shows at least 1.
int oCItemContainer::SaleValue(int value) {
    const float sold = GetValueMultiplier() * static_cast<float>(value);
    const int shown = static_cast<int>(std::nearbyint(sold));
    return value > 0 && shown < 1 ? 1 : shown;
}

void oCItemContainer::DrawItemInfo(oCItem* item, zCWorld* world) {
    if (!GetEnableHandleEvent() || !screen || !infoView) return;
    screen->InsertItem(infoView);
    infoView->InsertBack(BackTexture(mode));
    // The panel is already a child of the screen here, so this exit has to take it out again.
    if (!infoView->GetFont() || !screen->GetFont()) {
        screen->RemoveItem(infoView);
        return;
    }
    const int ls = screen->any(screen->GetFont()->GetFontY());
    const int lp = infoView->any(infoView->GetFont()->GetFontY());
    const int half = lp / 2;
    const int width = screen->anx(20) + 10 * slotWidth;
    const int height = 9 * ls;
    infoView->SetSize(width, height);
    infoView->SetPos((8192 - width) / 2, 8192 - 9 * ls - screen->any(30));
    infoView->ClrPrintwin();
    if (world && item) {
        int pw = 0, ph = 0;
        infoView->GetPixelSize(pw, ph);
        // Turns the panel's pixel height into horizontal units, which makes the item's view
        // square. In a panel of 800 by 200 pixels o is 2048, and the view starts at 6666 - 1024 =
        // 5642.
        const int o = infoView->anx(ph);
        infoView->InsertItem(infoItemView);
        infoItemView->SetSize(o, 8192);
        infoItemView->SetPos(6666 - o / 2, 0);
        oCItem::SetLightingSwell(0);
        item->RenderItem(world, infoItemView, 0.0f);
        oCItem::SetLightingSwell(1);
    }
    if (item) {
        zCOLOR white = kWhite, grey = kLightGrey;
        const zSTRING& desc = item->GetDescription();
        infoView->PrintTimedCX(lp - half, desc.IsEmpty() ? item->GetName(0) : desc, -2.0f, &white);
        for (int i = 0; i < 6; ++i) {
            const int y = 3 * lp - half + i * lp;
            infoView->PrintTimed(250, y, item->GetText(i), -2.0f, &grey);
            // A count of 0 suppresses the number but keeps the text. In row 5 the count acts just
            // as this switch, since the item's value is printed in its place.
            if (!item->GetCount(i)) continue;
            int value = item->GetCount(i);
            if (i == 5) {
                value = item->GetValue();
                if (mode == INV_MODE_SELL) value = SaleValue(value);
            }
            const zSTRING number(value);
            infoView->PrintTimed(7942 - infoView->FontSize(number), y, number, -2.0f, &grey);
        }
    }
    infoView->Blit();
    // The item view was inserted only if there was a world and an item to render, hence the test.
    if (infoItemView->parent) infoView->RemoveItem(infoItemView);
    screen->RemoveItem(infoView);
}
