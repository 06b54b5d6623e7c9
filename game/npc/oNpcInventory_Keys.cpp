// The keys of an open character inventory: browsing, giving items to the container on the left,
// dropping, using and equipping, binding runes to the number keys, taking a torch into the hand,
// drawing the weapon and closing.

#include "game/npc/oNpcInventory.h"

#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <algorithm>

using namespace oContainerKeys;

namespace {

// The raw keyboard codes of the main keys 4 to 9 and 0 give the rune keys 1 to 7.
int RuneKey(int key) {
    // Code 5 gives 5 - 4 = 1 and code 11 gives 7. Any other code gives 0, which HandleEvent takes
    // as no rune key.
    return key >= 5 && key <= 11 ? key - 4 : 0;
}

void Send(oCNpc* npc, zCEventMessage* msg) {
    npc->GetEM()->OnMessage(msg, npc);
}

// The item the book holds under the key leaves the owner's equipment and the book.
void FreeRuneKey(oCNpc* owner, oCMag_Book* book, int key) {
    if (!book->GetSpellByKey(key)) return;
    if (oCItem* held = book->GetSpellItemByKey(key)) {
        owner->UnequipItem(held);
        book->DeRegister(held);
    }
}

} // namespace

// Returns 1 in every case, so the key counts as handled. With an owner the closing goes through
// the character, which also ends looting or stealing according to the game mode.
int oCNpcInventory::CloseByKeys() {
    oCNpc* npc = owner;
    if (!npc) {
        Close();
        return 1;
    }
    npc->CloseInventory();
    if (oCNpc::game_mode == 1)
        npc->CloseDeadNpc();
    else if (oCNpc::game_mode == 2)
        npc->CloseSteal();
    // Asked only after the looting and stealing screens had their chance to close. A left
    // container still open now is closed here, and the character is told to leave the object.
    if (oCItemContainer* left = GetNextContainerLeft(this); left && left->IsOpen()) {
        left->Close();
        SendLeaveMobMessage(npc);
    }
    return 1;
}

// Returns 1 when the key was used up and 0 when others may have it. The order of the blocks
// decides between meanings: rune keys, dropping, the action on the selected item, closing, and
// browsing last.
int oCNpcInventory::HandleEvent(int key) {
    if (!active || !owner || !zinput) return 0;
    zCInput* in = zinput;
    // Keys are refused while the owner still has messages to work off or is in the middle of using
    // an item, so a held key cannot pile up actions.
    if (!owner->GetEM()->IsEmpty(1) || owner->interactItemCurrentState != -1) return 0;

    bool newAction = false;
    if (in->IsBindedToggled(kAction, key) || (key == kMouseLeft && in->KeyToggled(kMouseLeft))) {
        newAction = true;
        // A fresh press starts the count again, so the amount moved per step grows only while the
        // key stays down.
        transferCount = 0;
    }
    oCItem* selected = GetSelectedItem();
    int n = TransferCountToAmount(transferCount);
    const bool sMoveHeld = in->IsBinded(kSMove, key) != 0;
    if (sMoveHeld) {
        newAction = in->GetToggled(kSMove) != 0;
        transferCount = 0;
        // This key moves the whole stack at once: with 50 selected and n = 1, n becomes 50. The
        // count was reset after n was computed, so the next transfer starts small again.
        if (selected && selected->amount > n) n = selected->amount;
    }
    const bool noMob = owner->GetInteractMob() == nullptr;
    oCItemContainer* left = GetNextContainerLeft(this);
    oCItemContainer* right = GetNextContainerRight(this);

    if (!manipulationDisabled) {
        if (const int k = RuneKey(key)) {
            if (oCMag_Book* book = owner->GetSpellBook()) {
                int spellKey = 0;
                oCSpell* spell = selected ? book->GetSpell(selected, spellKey) : nullptr;
                // The rune sits under another key. The target key is freed and the rune is taken
                // out of the book before it is registered anew, so that it does not occupy two
                // keys.
                if (spell && spellKey != k) {
                    if (selected->mainflag != ITM_CAT_RUNE) return 0;
                    FreeRuneKey(owner, book, k);
                    owner->UnequipItem(selected);
                    book->DeRegister(selected);
                    // The book must know the key before the equip message is carried out, because
                    // the message itself does not name one.
                    book->NextRegisterAt(k);
                    Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_EQUIPITEM, selected));
                } else if (spell) {
                    Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_EQUIPITEM, selected));
                } else {
                    // The key is freed before the selection is checked, so pressing it over
                    // something that is not a rune still empties it.
                    FreeRuneKey(owner, book, k);
                    if (!selected || selected->mainflag != ITM_CAT_RUNE) return 0;
                    book->NextRegisterAt(k);
                    Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_EQUIPITEM, selected));
                }
            }
        }
        // Without a container on the left this key drops the selected object. It counts as handled
        // even with nothing selected.
        if (sMoveHeld && !left) {
            if (selected) Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_DROPVOB, selected));
            return 1;
        }
    }

    oCItemContainer* neighbour = left ? left : right;
    // True when the neighbour, the left one first, can take the keys over. The inventory key then
    // switches to it instead of closing, except on a split screen.
    const bool e = neighbour && neighbour->IsOpen() && !neighbour->IsPassive();
    const bool inventoryPressed = in->IsBindedToggled(kInventory, key) != 0;

    if (selected && (in->IsBinded(kAction, key) || sMoveHeld || key == kMouseLeft)) {
        if (left) {
            auto* theft = dynamic_cast<oCStealContainer*>(left);
            const bool deadOwner = theft && theft->GetOwner() && theft->GetOwner()->IsDead();
            // Equipped items cannot be given away, and nothing can be put into the container of a
            // dead owner. The key is used up all the same.
            if (!selected->HasFlag(ITM_FLAG_ACTIVE) && !deadOwner) {
                // While the stack is larger than the step, the count rises for the next repeat.
                // Otherwise the rest goes at once: with n = 10 and 4 left, n becomes 4 and the
                // count starts over.
                if (n < selected->amount) {
                    IncTransferCount(static_cast<short>(n));
                } else {
                    transferCount = 0;
                    n = selected->amount;
                }
                TransferItem(-1, n);
            }
            return 1;
        }
        if (right) {
            if (!selected->HasFlag(0x20000000) || manipulationDisabled) return 1;
            // A torch already carried only changes from the left hand to the right, and the
            // selected item is left alone. The extra reference carries it over the moment when no
            // hand holds it.
            if (owner->HasTorch()) {
                owner->SetTorchAni(0, 1);
                if (oCVob* torch = owner->GetLeftHand()) {
                    torch->AddRef();
                    owner->RemoveFromSlot(zSTRING(NPC_NODE_LEFTHAND), 1);
                    owner->SetRightHand(torch);
                    torch->Release();
                }
                return 1;
            }
            // Taking the item out of the inventory may drop its last reference, and it is still
            // used afterwards.
            selected->AddRef();
            if (selected->HasFlag(ITM_FLAG_TORCH) && selected->GetInstanceName() != "ITLSTORCHBURNING") {
                oCItem* burning = CreateGameItem(parser.GetIndex(zSTRING("ITLSTORCHBURNING")));
                // The unlit torch is taken away only once the burning one exists, so a failed
                // creation costs the character nothing.
                if (burning) {
                    if (oCAIVobMove* move = burning->GetAIVobMove())
                        move->Init(burning, owner, burning->GetPositionWorld(), 0, 0, nullptr);
                    owner->RemoveFromInv(selected->GetInstance(), 1);
                    owner->SetRightHand(burning);
                    burning->Release();
                }
            } else if (oCItem* out = owner->RemoveFromInv(selected->GetInstance(), 1)) {
                owner->SetRightHand(out);
            }
            selected->Release();
            Close();
            return 1;
        }
        // Using and equipping need a fresh press. Held down, the key is swallowed here and does
        // not repeat the action.
        if (manipulationDisabled || !noMob || !newAction) return 1;
        // When the object in focus asks for exactly this item, the item is set aside for it and
        // the inventory closes.
        if (auto* mob = dynamic_cast<oCMobInter*>(owner->GetFocusVob());
            mob && mob->GetUseWithItem() == selected->GetInstance()) {
            owner->SetInteractItem(selected);
            return CloseByKeys();
        }
        // An item with a scheme is used, one without is equipped. The current state is -1 here
        // because of the check at the top, so the state asked for is 0.
        if (!selected->GetSchemeName().IsEmpty())
            Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_USEITEMTOSTATE, selected,
                                            owner->interactItemCurrentState + 1));
        else
            Send(owner, new oCMsgManipulate(oCMsgManipulate::EV_EQUIPITEM, selected));
        return 1;
    }

    if (in->IsBindedToggled(kEnd, key) || (inventoryPressed && (!e || IsSplitScreen())) ||
        (key == kMouseRight && in->KeyToggled(kMouseRight)))
        return CloseByKeys();
    // Reached only with an active neighbour and no split screen, since the other cases have closed
    // above.
    if (inventoryPressed) {
        if (right) {
            right->Activate();
            return 1;
        }
        return ActivateNextContainer(-1);
    }
    // Browsing does not ask for a fresh press, so these keys repeat while held.
    if (in->IsBinded(kLeft, key) || in->IsBinded(kStrafeLeft, key)) {
        PrevItem();
        return 1;
    }
    if (in->IsBinded(kUp, key) || key == kWheelUp) {
        PrevItemLine();
        return 1;
    }
    if (in->IsBinded(kDown, key) || key == kWheelDown) {
        NextItemLine();
        return 1;
    }
    if (in->IsBinded(kRight, key) || in->IsBinded(kStrafeRight, key)) {
        NextItem();
        return 1;
    }
    if (in->IsBindedToggled(kWeapon, key)) {
        // Only the player's character draws the weapon, but the inventory closes for any owner.
        if (owner == oCNpc::player) Send(owner, new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 0, 0));
        return CloseByKeys();
    }
    return 0;
}
