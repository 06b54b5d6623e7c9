// The trade screen: sides, keys, buying against the hero's currency and selling at the trader's
// value factor.

#include "game/session/oViewDialogTrade.h"

#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcInventory.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oStealContainer.h"
#include "game/session/oGame.h"
#include "game/session/oViewDialogItems.h"

#include <cmath>

// Control enters through StartSelection, which opens both sides and makes the left one active, and
// then through HandleEvent, which turns each key into a transfer, a change of side or the exit.
// The field section names the side that acts, and SwitchSides brings the two panels in line with
// it. OnTransferRight buys and OnTransferLeft sells, moving a stack piece by piece so that each
// piece is paid for or handed back on its own. The number of pieces comes from transferCount,
// which grows while the key is held. SetNpcLeft and SetNpcRight create the trade containers that
// OnExit deletes, so both sides are set before the selection starts.
zCLASS_DEFINITION(oCViewDialogTrade, zCViewDialog, 0, 0);

namespace {
namespace K = oContainerKeys;

// The largest amount one currency item holds.
constexpr int kMaxCurrencyAmount = 32767;

// Each side is an eighth of the 8192-unit virtual width and takes the full height. The right panel
// starts at 7168, and 7168 + 1024 = 8192 puts it flush with the edge.
void InitSide(zCViewFX* side, zCViewObject* parent, int x) {
    side->Init(parent, 0, 0, 0, 0, 0, zSTRING("DEFAULT.TGA"));
    side->SetVirtualPosition(zCPosition(x, 0));
    side->SetVirtualSize(zCPosition(1024, 8192));
}

// The npc owns its trade container. Deleting the old one first lets a side be set repeatedly, and
// a null pointer is fine for delete.
void NewTradeContainer(oCNpc* npc) {
    delete npc->tradeContainer;
    npc->tradeContainer = new oCItemContainer;
}
} // namespace

oCViewDialogTrade::oCViewDialogTrade() {
    IsActivated = 0;
    stealContainerDialog = new oCViewDialogStealContainer;
    InitSide(stealContainerDialog, this, 0);
    stealContainerDialog->SetAlignment(oCViewDialogStealContainer::oEStealContainerAlignment_Left);
    inventoryDialog = new oCViewDialogInventory;
    InitSide(inventoryDialog, this, 7168);
    inventoryDialog->SetAlignment(oCViewDialogInventory::oEInventoryAlignment_Right);
    // The factor is copied here, once. OnTransferLeft prices with this copy, so a later change of
    // the general factor does not reach a dialog that already exists.
    stealContainerDialog->valueMultiplier = oCItemContainer::GetValueMultiplier();
    // Needs both sides to exist, because it writes to their fields without a null check.
    UpdateViewSettings();
}

oCViewDialogTrade::~oCViewDialogTrade() {
    for (zCViewDialog* side :
         {static_cast<zCViewDialog*>(stealContainerDialog), static_cast<zCViewDialog*>(inventoryDialog)}) {
        // The side leaves its parent before the dialog's own reference is released, so the
        // parent's child list keeps no pointer to it.
        if (side->ViewParent) side->ViewParent->RemoveChild(side);
        side->Release();
    }
    stealContainerDialog = nullptr;
    inventoryDialog = nullptr;
    npcLeft = npcRight = nullptr;
}

void oCViewDialogTrade::UpdateViewSettings() {
    // Without an options object the windows count as animated. Otherwise the setting picks mode 2
    // over 500, or mode 0 with no duration.
    const int animated = zoptions ? zoptions->ReadBool("GAME", "animatedWindows", 1) : 1;
    for (zCViewFX* side : {static_cast<zCViewFX*>(stealContainerDialog), static_cast<zCViewFX*>(inventoryDialog)}) {
        side->ModeOpen = side->ModeClose = animated ? 2 : 0;
        side->DurationOpen = side->DurationClose = animated ? 500.0f : 0.0f;
    }
}

void oCViewDialogTrade::SetNpcLeft(oCNpc* npc) {
    npcLeft = npc;
    // A null npc only clears npcLeft; the steal container and the panel keep what they had.
    if (!npc) return;
    NewTradeContainer(npc);
    // The steal container is static and shared by all npcs, so the previous one is deleted here.
    // The panel is given the new one straight afterwards, as its old pointer is no longer valid.
    delete oCNpc::stealcontainer;
    oCNpc::stealcontainer = new oCStealContainer;
    oCNpc::stealcontainer->SetOwner(npc);
    stealContainerDialog->SetStealContainer(oCNpc::stealcontainer);
}

void oCViewDialogTrade::SetNpcRight(oCNpc* npc) {
    npcRight = npc;
    if (!npc) return;
    NewTradeContainer(npc);
    inventoryDialog->SetInventory(&npc->inventory);
}

void oCViewDialogTrade::SwitchSides() {
    // Both sides go off before one goes on, so the two are not left active together. The dialog
    // then claims the top of event handling again, after the sides have been activated.
    stealContainerDialog->Activate(0);
    inventoryDialog->Activate(0);
    if (section == TRADE_SECTION_LEFT_INVENTORY) stealContainerDialog->Activate(1);
    if (section == TRADE_SECTION_RIGHT_INVENTORY) inventoryDialog->Activate(1);
    SetHandleEventTop();
}

void oCViewDialogTrade::StartSelection() {
    Activate(1);
    IsDone = 0;
    stealContainerDialog->StartSelection();
    inventoryDialog->StartSelection();
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    // Set before SwitchSides, which reads section to decide which panel to activate. Every new
    // selection thus begins on the left.
    section = TRADE_SECTION_LEFT_INVENTORY;
    SwitchSides();
}

void oCViewDialogTrade::Update() {
    SetHandleEventTop();
    if (npcRight) npcRight->SetMovLock(1);
}

int oCViewDialogTrade::HandleEvent(int key) {
    if (!IsActive()) return 0;
    const auto held = [key](unsigned short id) {
        return zinput && zinput->IsBinded(id, static_cast<unsigned short>(key));
    };
    const auto pressed = [key](unsigned short id) {
        return zinput && zinput->IsBindedToggled(id, static_cast<unsigned short>(key));
    };
    // A container may have become active without going through OnSection. These two checks let
    // section follow it, since the transfers below depend on section and not on the panels.
    if (inventoryDialog->inventory && inventoryDialog->inventory->IsActive() &&
        section != TRADE_SECTION_RIGHT_INVENTORY) {
        section = TRADE_SECTION_RIGHT_INVENTORY;
        SwitchSides();
    }
    if (stealContainerDialog->stealContainer && stealContainerDialog->stealContainer->IsActive() &&
        section != TRADE_SECTION_LEFT_INVENTORY) {
        section = TRADE_SECTION_LEFT_INVENTORY;
        SwitchSides();
    }
    // A fresh press starts the count again. While the key stays down, the count kept from earlier
    // events feeds TransferCountToAmount, and the transfer methods add to it.
    if (pressed(K::kAction) || (key == K::kMouseLeft && zinput && zinput->KeyToggled(K::kMouseLeft)))
        transferCount = 0;
    int amount = oCItemContainer::TransferCountToAmount(transferCount);
    if (held(K::kSMove)) {
        transferCount = 0;
        // This key moves the whole stack: the amount is raised to the selected count. The transfer
        // method then finds that the stack is no larger than the amount and resets transferCount.
        const int selected = section == TRADE_SECTION_LEFT_INVENTORY ? stealContainerDialog->GetSelectedItemCount()
                                                                     : inventoryDialog->GetSelectedItemCount();
        if (selected > amount) amount = selected;
    }
    int result = 1;
    if (pressed(K::kEnd) || key == K::kMouseRight) {
        OnExit();
    } else if (held(K::kAction) || held(K::kSMove) || key == K::kMouseLeft) {
        result = section == TRADE_SECTION_LEFT_INVENTORY ? OnTransferRight(amount) : OnTransferLeft(amount);
    } else if (pressed(K::kInventory)) {
        // In split-screen mode the inventory key closes the screen; otherwise it changes sides.
        if (oCItemContainer::GetInvSplitScreen()) {
            OnExit();
        } else {
            section = section == TRADE_SECTION_LEFT_INVENTORY ? TRADE_SECTION_RIGHT_INVENTORY
                                                              : TRADE_SECTION_LEFT_INVENTORY;
            SwitchSides();
        }
    } else if (held(K::kUp) || key == K::kWheelUp || held(K::kDown) || key == K::kWheelDown || held(K::kLeft) ||
               held(K::kStrafeLeft) || held(K::kRight) || held(K::kStrafeRight)) {
        // Direction keys and the wheel are reported as not handled. A key that matches no branch
        // still returns 1.
        result = 0;
    }
    SetHandleEventTop();
    if (npcRight) npcRight->SetMovLock(1);
    return result;
}

void oCViewDialogTrade::NotEnoughGold() {
    // A script function of this name takes precedence and is run through a message to the hero.
    // With the function present but no hero, nothing is shown; the built-in text appears only when
    // the symbol is missing.
    const int index = parser.GetIndex(zSTRING("PLAYER_TRADE_NOT_ENOUGH_GOLD"));
    if (index != -1) {
        if (oCNpc* hero = oCNpc::player) {
            auto* msg = new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, index);
            hero->GetEM()->OnMessage(msg, hero);
        }
        return;
    }
    if (ogame && ogame->GetTextView())
        ogame->GetTextView()->Printwin(zSTRING("Nicht genug Gold um den Gegenstand zu kaufen."));
}

// Buys up to amount pieces of the selected stack for the right side. It returns 1 in every case,
// so the result does not tell whether anything was bought.
int oCViewDialogTrade::OnTransferRight(int amount) {
    if (section != TRADE_SECTION_LEFT_INVENTORY) return 1;
    IncTransferCount(static_cast<std::int16_t>(amount));
    if (stealContainerDialog->GetSelectedItem()) {
        const int have = stealContainerDialog->GetSelectedItemCount();
        // The stack runs out with this transfer, so the amount is cut to what is there and the
        // count restarts for the next stack. With 3 pieces and an amount of 10, three are moved.
        if (have <= amount) {
            transferCount = 0;
            amount = have;
        }
    }
    if (amount <= 0) return 1;
    oCNpcInventory* heroInv = inventoryDialog->inventory;
    const zSTRING currency = oCItemContainer::GetCurrencyInstanceName();
    for (int i = 0; i < amount; ++i) {
        // The piece is taken out before it is paid for, so each path below must insert it on one
        // side or the other, or it would be lost.
        oCItem* piece = stealContainerDialog->RemoveSelectedItem();
        if (!piece) continue;
        const int price = piece->GetValue();
        // The hero must hold the full price of this one piece. A stack he can only partly afford
        // is therefore bought in part.
        if (price > 0 && heroInv && heroInv->IsIn(currency, price)) {
            if (oCItem* paid = heroInv->Remove(currency, price)) {
                oCItemContainer::RemoveCurrencyItem(paid);
                inventoryDialog->InsertItem(piece);
                continue;
            }
        } else if (price == 0) {
            inventoryDialog->InsertItem(piece);
            continue;
        }
        // Reached when the hero cannot pay, when taking the currency yields nothing, or when the
        // value is negative. The piece goes back to the trader.
        stealContainerDialog->InsertItem(piece);
        NotEnoughGold();
    }
    return 1;
}

int oCViewDialogTrade::SalePrice(float valueMultiplier, int value) {
    const float product = valueMultiplier * static_cast<float>(value);
    // nearbyint follows the current rounding mode, by default half to even. With a factor of 0.5,
    // a value of 5 gives 2.5 and so 2, a value of 7 gives 3.5 and so 4, and a value of 1 gives 0,
    // which is raised to 1.
    const int price = static_cast<int>(std::nearbyint(product));
    return price < 1 ? 1 : price;
}

int oCViewDialogTrade::OnTransferLeft(int amount) {
    if (section != TRADE_SECTION_RIGHT_INVENTORY) return 1;
    IncTransferCount(static_cast<std::int16_t>(amount));
    if (oCItem* selected = inventoryDialog->GetSelectedItem()) {
        const int have = inventoryDialog->GetSelectedItemCount();
        if (have <= amount) {
            transferCount = 0;
            amount = have;
        }
        // Currency itself cannot be sold, as it would only be exchanged for currency.
        if (selected->GetInstanceName() == oCItemContainer::GetCurrencyInstanceName()) return 1;
    }
    if (amount <= 0) return 1;
    for (int i = 0; i < amount; ++i) {
        oCItem* piece = inventoryDialog->RemoveSelectedItem();
        if (!piece) continue;
        const int value = piece->GetValue();
        // A piece without value passes to the trader unpaid. This test comes before SalePrice,
        // whose minimum of 1 would otherwise pay for it.
        if (value <= 0) {
            stealContainerDialog->InsertItem(piece);
            continue;
        }
        // a price beyond one currency item's amount is paid in several, never wrapped
        int price = SalePrice(stealContainerDialog->valueMultiplier, value);
        // The first currency item is made before the piece changes hands, so if that fails the
        // hero gets his piece back.
        oCItem* first = oCItemContainer::CreateCurrencyItem(
            static_cast<short>(price > kMaxCurrencyAmount ? kMaxCurrencyAmount : price));
        if (!first) {
            inventoryDialog->InsertItem(piece);
            continue;
        }
        stealContainerDialog->InsertItem(piece);
        for (oCItem* coins = first; coins;) {
            // Reads the amount while the item is still held, before it is inserted and this loop's
            // reference released. A price of 70000 is paid as 32767, 32767 and 4466.
            price -= coins->amount;
            inventoryDialog->InsertItem(coins);
            coins->Release();
            coins = price > 0 ? oCItemContainer::CreateCurrencyItem(static_cast<short>(
                                    price > kMaxCurrencyAmount ? kMaxCurrencyAmount : price))
                              : nullptr;
        }
    }
    return 1;
}

// The shared way out for the end key, the right mouse button, escape and the split-screen
// inventory key. The lock on npcRight is renewed, not lifted, so closing the screen does not by
// itself give movement back.
void oCViewDialogTrade::OnExit() {
    Activate(0);
    AllDialogsDisable();
    AllDialogsStop();
    if (npcRight) npcRight->SetMovLock(1);
    for (oCNpc* npc : {npcLeft, npcRight}) {
        if (!npc) continue;
        delete npc->tradeContainer;
        // Cleared because the npc outlives the screen and the next NewTradeContainer deletes
        // whatever this pointer holds.
        npc->tradeContainer = nullptr;
    }
    SetEnableHandleEvent(0);
    // Marks the dialog as finished; StartSelection sets it back to 0.
    IsDone = 1;
}

int oCViewDialogTrade::OnKeyEsc() {
    OnExit();
    return 1;
}

int oCViewDialogTrade::OnMoveLeft() {
    if (section != TRADE_SECTION_LEFT_INVENTORY && section != TRADE_SECTION_RIGHT_INVENTORY) return 1;
    const int handles = section == TRADE_SECTION_LEFT_INVENTORY ? stealContainerDialog->CanHandleLeft()
                                                                : inventoryDialog->CanHandleLeft();
    // The active panel can still move its own selection to the left, so 0 leaves the key to it.
    // Only at its edge does the move change sides.
    if (handles) return 0;
    return OnSectionNext();
}

int oCViewDialogTrade::OnMoveRight() {
    if (section != TRADE_SECTION_LEFT_INVENTORY && section != TRADE_SECTION_RIGHT_INVENTORY) return 1;
    const int handles = section == TRADE_SECTION_LEFT_INVENTORY ? stealContainerDialog->CanHandleRight()
                                                                : inventoryDialog->CanHandleRight();
    if (handles) return 0;
    return OnSectionNext();
}

int oCViewDialogTrade::OnSectionPrevious() {
    // With two sections, previous and next are the same step.
    return OnSectionNext();
}

int oCViewDialogTrade::OnSectionNext() {
    if (section == TRADE_SECTION_LEFT_INVENTORY || section == TRADE_SECTION_RIGHT_INVENTORY)
        OnSection(section == TRADE_SECTION_LEFT_INVENTORY ? TRADE_SECTION_RIGHT_INVENTORY
                                                          : TRADE_SECTION_LEFT_INVENTORY);
    return 1;
}

void oCViewDialogTrade::OnSection(int s) {
    section = s;
    SwitchSides();
}

void oCViewDialogTrade::AllDialogsStop() {
    stealContainerDialog->StopSelection();
    inventoryDialog->StopSelection();
}

void oCViewDialogTrade::AllDialogsDisable() {
    stealContainerDialog->Activate(0);
    inventoryDialog->Activate(0);
}
