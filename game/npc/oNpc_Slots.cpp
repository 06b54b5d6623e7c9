// Characters: the inventory glue (putting in with the character's rules, taking out, splitting,
// the room check, mushrooms, mission items) and the inventory slots at which vobs hang, in the
// world or as part of the model; the interactive object and item the character uses.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zWorld.h"
#include "game/services/oSessionService.h"

#include <cstdlib>

namespace {

// Moves items and other vobs between a character's inventory, its slots and the world. A slot vob
// with inInv set is shown through the character's model, while one without it hangs in the world
// as a vob of its own and is moved along by UpdateSlots. Emptying a slot can release the last
// reference, so code that still needs the vob takes its own reference first. Entering and leaving
// the world is offered to the session first, with the world itself as the fallback. Both ways of
// emptying a slot end in CheckPutbackTorch.
const zSTRING kTorch("ITLSTORCH");

// A negative index gives null. The caller owns one reference to the new item and has to release
// it.
oCItem* CreateItem(int instance) {
    return instance >= 0 ? oServices::Session().CreateItem(instance) : nullptr;
}

void DisableVob(zCVob* vob) {
    if (oServices::Session().DisableVob(vob)) return;
    if (zCWorld* world = vob->GetHomeWorld())
        world->RemoveVobSubtree(vob);
}

void EnableVob(zCVob* vob, zCVob* parent, zCWorld* world) {
    if (oServices::Session().EnableVob(vob, parent, world)) return;
    // The vob becomes a child only if the parent is in the same world; otherwise it is added at
    // the top level.
    if (world)
        parent && parent->GetHomeWorld() == world ? world->AddVobAsChild(vob, parent) : world->AddVob(vob);
}

// The slot's reference rule, for the steps that take a vob out inline.
void LetSlotVobGo(TNpcSlot* slot) {
    slot->ClearVob();
}

} // namespace

// Raised while PutInSlot clears an occupied slot, because the CheckPutbackTorch call inside that
// removal then comes in the middle of a change.
bool oCNpc::s_putbackTorchGuard = false;

// ---- inventory glue -----------------------------------------------------------------------

oCItem* oCNpc::PutInInv(oCItem* item) {
    if (!item) return nullptr;
    oCItem* in = item;
    if (item->GetObjectName() == NPC_BURNTORCH_INSTANCE) {
        // the burning torch stays as it is; an unlit one goes in
        in = CreateItem(parser.GetIndex(kTorch));
        if (!in) return nullptr;
    } else {
        // Matches the reference that a newly created torch brings along, so the single Release
        // below fits both branches.
        in->AddRef();
    }
    // An item lying in the world has to leave it before the inventory takes it.
    if (in->GetHomeWorld()) DisableVob(in);
    oCItem* kept = inventory.Insert(in);
    in->Release();
    return kept;
}

oCItem* oCNpc::PutInInv(int instance, int amount) {
    if (instance < 0) return nullptr;
    oCItem* item = CreateItem(instance);
    if (!item) return nullptr;
    // A MultiSlot item carries the whole amount in one object. Others become one object per piece,
    // so an amount of 3 makes three items of amount 1, and the last one is returned.
    if (item->MultiSlot()) {
        item->amount = amount;
        oCItem* kept = PutInInv(item);
        item->Release();
        return kept;
    }
    item->amount = 1;
    oCItem* last = PutInInv(item);
    item->Release();
    for (int i = 1; i < amount; ++i) {
        oCItem* more = CreateItem(instance);
        // If creation fails part way, the pieces already put in stay there.
        if (!more) break;
        more->amount = 1;
        last = PutInInv(more);
        more->Release();
    }
    return last;
}

oCItem* oCNpc::PutInInv(const zSTRING& instanceName, int amount) {
    return PutInInv(parser.GetIndex(instanceName), amount);
}

namespace {
oCItem* TakeOffRemoved(oCNpc* npc, oCItem* removed) {
    // Equip works as a switch: called on an item with ITM_FLAG_ACTIVE, it takes the item off.
    if (removed && removed->HasFlag(ITM_FLAG_ACTIVE)) npc->Equip(removed);
    return removed;
}
} // namespace

oCItem* oCNpc::RemoveFromInv(oCItem* item, int amount) {
    if (!item) return nullptr;
    // a worn item leaving whole is put off first, while the inventory still holds it: putting it
    // off afterwards may let its last holder go under the caller
    if (item->HasFlag(ITM_FLAG_ACTIVE) && inventory.IsIn(item, 1) && amount >= item->amount) Equip(item);
    // Covers what the step above leaves out, such as one piece split from a larger stack that
    // still carries the active flag.
    return TakeOffRemoved(this, inventory.Remove(item, amount));
}

oCItem* oCNpc::RemoveFromInv(int instance, int amount) {
    return TakeOffRemoved(this, inventory.Remove(instance, amount));
}

oCItem* oCNpc::RemoveFromInv(const zSTRING& instanceName, int amount) {
    return RemoveFromInv(parser.GetIndex(instanceName), amount);
}

oCItem* oCNpc::IsInInv(oCItem* item, int amount) {
    return inventory.IsIn(item, amount);
}

oCItem* oCNpc::IsInInv(int instance, int amount) {
    return inventory.IsIn(instance, amount);
}

oCItem* oCNpc::IsInInv(const zSTRING& instanceName, int amount) {
    return inventory.IsIn(parser.GetIndex(instanceName), amount);
}

oCItem* oCNpc::GetFromInv(int instance, int amount) {
    oCItem* item = inventory.IsIn(instance, amount);
    if (!item) return nullptr;
    // On an exact match the item itself is returned and stays in the inventory. From a stack of
    // 10, a request for 3 leaves 7 there and returns a separate copy of 3, which is not put into
    // the inventory.
    if (item->amount == amount) return item;
    oCItem* copy = item->CopyItem();
    copy->amount = amount;
    item->amount -= amount;
    return copy;
}

int oCNpc::CanCarry(oCItem* item) {
    if (!item) return 0;
    if (inventory.CanCarry(item)) return 1;
    // More of a stackable item already held is accepted even when the inventory refuses, since it
    // needs no new entry.
    if (inventory.IsIn(item->GetInstance(), 1) && item->HasFlag(ITM_FLAG_MULTI)) return 1;
    // A refusal plays an animation, so this is not a silent query.
    if (anictrl && anictrl->GetModel()) anictrl->GetModel()->StartAni(zSTRING("T_CANNOTTAKE"), 0);
    return 0;
}

// Uses up one reference of the mushroom passed in and returns a new item that the caller must
// release. The kind is drawn at random, and a null argument still yields one.
oCItem* oCNpc::IdentifyMushroom(oCItem* mushroom) {
    if (mushroom) mushroom->Release();
    const zSTRING name = (std::rand() % 2 == 0) ? zSTRING("ITFOHONEYMUSHROOM") : zSTRING("ITFOSTINKMUSHROOM");
    return CreateItem(parser.GetIndex(name));
}

void oCNpc::IdentifyAllMushrooms() {
    const int index = parser.GetIndex(zSTRING("ITFOMUSHROOM"));
    if (index < 0) return;
    // Pieces are taken singly so that each gets its own draw; a stack of five can turn into a mix.
    // The results are of other instances, so the loop runs out.
    while (oCItem* piece = inventory.Remove(index, 1)) {
        if (piece->HasFlag(ITM_FLAG_ACTIVE)) Equip(piece);
        // the world holds the piece; identifying lets one reference go
        piece->AddRef();
        oCItemContainer::TakeFromGameWorld(piece);
        if (oCItem* known = IdentifyMushroom(piece)) {
            PutInInv(known);
            known->Release();
        }
    }
}

int oCNpc::HasMissionItem() {
    inventory.UnpackCategory();
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i)
        if (oCItem* item = inventory.GetItem(i); item && item->HasFlag(ITM_FLAG_MI)) return 1;
    return 0;
}

// ---- slots --------------------------------------------------------------------------------

void oCNpc::DeleteInvSlot(const zSTRING& slotName) {
    for (int i = 0; i < invSlots.GetNum(); ++i) {
        if (invSlots[i]->name != slotName) continue;
        TNpcSlot* slot = invSlots[i];
        // The last slot fills the gap, so the order of slots changes and an index held across this
        // call may point to another slot.
        invSlots[i] = invSlots[invSlots.GetNum() - 1];
        invSlots.RemoveIndex(invSlots.GetNum() - 1);
        delete slot;
        return;
    }
}

int oCNpc::IsInvSlotAvailable(const zSTRING& slotName) {
    return GetInvSlot(slotName) ? 1 : 0;
}

int oCNpc::IsSlotFree(const zSTRING& slotName) {
    return IsSlotFree(GetInvSlot(slotName));
}

int oCNpc::IsSlotFree(TNpcSlot* slot) {
    // A slot that does not exist is reported as not free, so 0 does not prove that something hangs
    // there.
    return slot && !slot->vob ? 1 : 0;
}

void oCNpc::PutInSlot(const zSTRING& slotName, oCVob* vob, int inInv) {
    if (TNpcSlot* slot = GetInvSlot(slotName)) PutInSlot(slot, vob, inInv);
}

void oCNpc::PutInSlot(TNpcSlot* slot, oCVob* vob, int inInv) {
    if (!slot || !vob) return;
    // Putting in the vob that is already there skips the removal but repeats the set-up below.
    if (slot->vob && slot->vob != vob) {
        TNpcSlot* right = GetInvSlot(zSTRING(NPC_NODE_RIGHTHAND));
        if (slot->vob->GetObjectName() == NPC_BURNTORCH_INSTANCE &&
            slot == GetInvSlot(zSTRING(NPC_NODE_LEFTHAND)) && IsSlotFree(right)) {
            // the torch changes hands, to come back once the weapon is out
            oCVob* torch = slot->vob;
            // Leaving the left hand may drop the torch and release the slot's hold on it, so the
            // torch and its subtree are held until the right hand has it.
            torch->AddRefVobSubtree(nullptr, 1);
            torch->AddRef();
            RemoveFromSlot(slot, 1);
            PutInSlot(right, torch, 0);
            torch->ReleaseVobSubtree();
            torch->Release();
            GetActiveInfoWritable()->flags |= TActiveInfo::PUTBACK_TORCH;
        } else {
            const bool guard = s_putbackTorchGuard;
            s_putbackTorchGuard = true;
            RemoveFromSlot(slot, 1);
            // The former value is restored instead of false, so a nested call cannot lower the
            // guard of an outer one.
            s_putbackTorchGuard = guard;
        }
    }
    if (slot->vob != vob) slot->SetVob(vob);
    slot->inInv = inInv;

    // The torch animation depends on the left hand alone, so it is worked out anew whichever slot
    // was filled.
    TNpcSlot* left = GetInvSlot(zSTRING(NPC_NODE_LEFTHAND));
    oCItem* leftItem = left ? dynamic_cast<oCItem*>(left->vob) : nullptr;
    SetTorchAni(leftItem && leftItem->GetObjectName() == NPC_BURNTORCH_INSTANCE ? 1 : 0, 0);

    auto* item = dynamic_cast<oCItem*>(vob);
    // Stays set while the item is in a slot; RemoveFromSlot and DropFromSlot clear it.
    if (item) item->SetFlag(ITM_FLAG_NFOCUS);

    if (inInv) {
        if (item) item->CreateVisual();
        // Armour is not hung on a node. It changes the body, so the model is rebuilt, and only if
        // the item names a visual change and the character is in a world.
        if (slot->name == NPC_NODE_TORSO) {
            if (!item) return;
            if (!item->GetVisualChange().IsEmpty()) {
                item->SetFlag(ITM_FLAG_ACTIVE);
                if (GetHomeWorld()) InitModel();
            }
            return;
        }
        zCModel* model = GetVisual() ? GetModel() : nullptr;
        if (!model) return;
        zCModelNodeInst* node = model->SearchNode(slot->name);
        if (!node) return;
        if (item) item->CreateVisual();
        model->SetNodeVisual(node, vob->GetVisual(), 0);
        return;
    }
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    if (!vob->GetHomeWorld()) {
        vob->SetPositionWorld(zVEC3(0, 0, 0));
        EnableVob(vob, this, GetHomeWorld());
        // Entering a world may switch collision on again, as ThisVobAddedToWorld does for
        // characters, so it is cleared a second time.
        vob->SetCollDetStat(0);
        vob->SetCollDetDyn(0);
        if (GetVisual()) vob->SetTrafoObjToWorld(GetTrafoModelNodeToWorld(slot->name));
    }
    // The vob now follows its node: rays pass it by, and physics and gravity must not pull it
    // away.
    vob->traceRayIgnored = 1;
    vob->SetPhysicsEnabled(0);
    if (zCRigidBody* body = vob->GetRigidBody()) body->SetGravityEnabled(0);
}

oCVob* oCNpc::RemoveFromSlot(const zSTRING& slotName, int dropIt) {
    return RemoveFromSlot(GetInvSlot(slotName), dropIt);
}

// The returned pointer carries no reference. If the slot held the last one, the vob is gone on
// return, so callers that go on using it add their own first, as SwapSlotContents does.
oCVob* oCNpc::RemoveFromSlot(TNpcSlot* slot, int dropIt) {
    if (!slot) return nullptr;
    oCVob* vob = slot->vob;
    if (auto* item = dynamic_cast<oCItem*>(vob)) item->ClearFlag(ITM_FLAG_NFOCUS);
    // dropIt matters only for a vob that hangs in the world; one shown through the model is just
    // taken off.
    if (!slot->inInv && dropIt) return DropFromSlot(slot);
    if (vob && slot->inInv) {
        if (slot->name == NPC_NODE_TORSO) {
            if (auto* armor = dynamic_cast<oCItem*>(vob)) {
                // the body is built without the armour, then the slot holds it once more
                armor->AddRef();
                LetSlotVobGo(slot);
                armor->ClearFlag(ITM_FLAG_ACTIVE);
                if (GetVisual()) InitModel();
                // Refilling the slot lets armour leave through the same steps below as any other
                // vob.
                slot->SetVob(armor);
                armor->Release();
            }
        } else if (zCModel* model = GetVisual() ? GetModel() : nullptr) {
            if (zCModelNodeInst* node = model->SearchNode(slot->name)) model->SetNodeVisual(node, nullptr, 0);
        }
    }
    if (vob) {
        // the caller gets the vob; the slot's reference goes
        vob->AddRef();
        if (vob->GetHomeWorld()) DisableVob(vob);
        vob->traceRayIgnored = 0;
        LetSlotVobGo(slot);
        vob->Release();
    }
    CheckPutbackTorch();
    return vob;
}

oCVob* oCNpc::DropFromSlot(const zSTRING& slotName) {
    return DropFromSlot(GetInvSlot(slotName));
}

oCVob* oCNpc::DropFromSlot(TNpcSlot* slot) {
    if (!slot || !slot->vob) return nullptr;
    oCVob* vob = slot->vob;
    // Keeps the vob alive until it is known whether a world has taken it.
    vob->AddRef();
    const bool moving = IsInMovement();
    if (moving) EndMovement();
    auto* item = dynamic_cast<oCItem*>(vob);
    if (slot->inInv) {
        if (zCModel* model = GetVisual() ? GetModel() : nullptr)
            if (zCModelNodeInst* node = model->SearchNode(slot->name)) model->SetNodeVisual(node, nullptr, 0);
        // A vob shown through the model may also be an inventory item, so its whole amount leaves
        // the inventory, and a worn one is taken off.
        if (oCItem* removed = item ? inventory.Remove(item, item->amount) : nullptr)
            if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
    }
    // The drop starts at the slot's node, or at the character's own place when it has no visual.
    const zMAT4 node = GetVisual() ? GetTrafoModelNodeToWorld(slot->name) : GetTrafoObjToWorld();
    oCAIVobMove* move = dynamic_cast<oCAIVobMove*>(vob->GetAI());
    if (!vob->GetHomeWorld()) EnableVob(vob, nullptr, GetHomeWorld());
    const zMAT4 trafo = GetTrafoObjToWorld();
    if (!move) {
        move = new oCAIVobMove;
        move->Init(vob, this, node.GetTranslation(), 0.0f, 100.0f, &trafo);
        // Gives up the reference from creation; from here on the AI lives by what Init has set up.
        move->Release();
    } else {
        move->Init(vob, this, node.GetTranslation(), 0.0f, 100.0f, &trafo);
    }
    if (item) {
        item->ClearFlag(ITM_FLAG_ACTIVE);
        item->ClearFlag(ITM_FLAG_NFOCUS);
        if (IsSelfPlayer()) item->SetFlag(0x800);
    }
    vob->traceRayIgnored = 0;
    LetSlotVobGo(slot);
    if (moving) BeginMovement();
    CheckPutbackTorch();
    // the world holds the dropped vob now
    const bool alive = vob->GetHomeWorld() != nullptr;
    vob->Release();
    // Null means that no world holds the vob, so the pointer must not be used any more.
    return alive ? vob : nullptr;
}

void oCNpc::RemoveFromAllSlots(int dropIt) {
    for (int i = 0; i < invSlots.GetNum(); ++i)
        RemoveFromSlot(invSlots[i], dropIt);
}

void oCNpc::SwapSlotContents(TNpcSlot* a, TNpcSlot* b) {
    if (!a || !b) return;
    const int inA = a->inInv, inB = b->inInv;
    oCVob* va = a->vob;
    oCVob* vb = b->vob;
    if (va) va->AddRef();
    if (vb) vb->AddRef();
    // Both slots are emptied before either is filled, otherwise PutInSlot would find the other vob
    // in its way and remove it. Each vob takes its own inInv value along, which is why they were
    // read beforehand.
    RemoveFromSlot(a, 1);
    RemoveFromSlot(b, 1);
    if (va) PutInSlot(b, va, inA);
    if (vb) PutInSlot(a, vb, inB);
    if (va) va->Release();
    if (vb) vb->Release();
}

void oCNpc::UpdateSlots() {
    // Vobs shown through the model move with it and need no update.
    for (TNpcSlot* slot : invSlots)
        if (slot->vob && !slot->inInv) SetToSlotPosition(slot->vob, slot->name);
}

void oCNpc::SetToSlotPosition(zCVob* vob, const zSTRING& nodeName) {
    if (!vob) return;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    if (GetVisual()) vob->SetTrafoObjToWorld(GetTrafoModelNodeToWorld(nodeName));
}

void oCNpc::SetInteractMob(oCMobInter* mob) {
    if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI())) {
        // The old object leaves the ignore list before the new one enters, so the character
        // collides with it again. No reference is taken on the object, unlike for the interactive
        // item.
        if (interactMob) ai->SubIgnoreCD(interactMob);
        if (mob) ai->AddIgnoreCD(mob);
    }
    interactMob = mob;
}

void oCNpc::SetInteractItem(oCItem* item) {
    if (interactItem && interactItem != item) {
        const int oldInstance = interactItem->GetInstance();
        // a deleted slot's place is taken by the last one, which is then looked at again
        for (int i = 0; i < invSlots.GetNum();) {
            TNpcSlot* slot = invSlots[i];
            auto* held = dynamic_cast<oCItem*>(slot->vob);
            // Slots with a negative tempState are left alone, and so are those that hold no item.
            if (!held || slot->tempState < 0) {
                ++i;
                continue;
            }
            if (slot->tempState == 0) {
                // In a lasting slot, only an item of the old instance goes back into the
                // inventory; anything else held there stays.
                if (held->GetInstance() == oldInstance) {
                    held->AddRef();
                    RemoveFromSlot(slot, 0);
                    PutInInv(held);
                    held->Release();
                }
                ++i;
                continue;
            }
            // In a temporary slot the item is taken out whatever its instance and does not return
            // to the inventory. State 2 deletes the slot as well, while another positive state
            // resets it to 0 and keeps it.
            held->AddRef();
            RemoveFromSlot(slot, 0);
            // The item may still belong to the world after leaving the slot, so it is removed
            // there too.
            if (zCWorld* world = GetHomeWorld(); world && held->GetHomeWorld() == world)
                world->RemoveVob(held);
            if (slot->tempState == 2) {
                invSlots[i] = invSlots[invSlots.GetNum() - 1];
                invSlots.RemoveIndex(invSlots.GetNum() - 1);
                delete slot;
            } else {
                slot->tempState = 0;
                ++i;
            }
            held->Release();
        }
    }
    // Setting the same item again changes nothing. Otherwise the old reference goes and the new
    // item gets one; null only clears.
    if (interactItem != item) {
        if (interactItem) interactItem->Release();
        interactItem = item;
        if (item) item->AddRef();
    }
}
