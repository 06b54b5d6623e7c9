/*
 * Specialises the general usable object for six kinds, mostly by changing how state is chosen and
 * what follows from it. Bed and ladder hook into the search for a place, the one to learn the
 * side, the other to learn at which end the climb begins. Wheel and fire also react to triggers,
 * and the fire ties a reference-counted vob tree to its lit state. The ladder replaces the input
 * handling with its own, where state is the rung and -1 means leaving. The item slot holds one
 * counted item, taken by PlaceItem and passed on by RemoveItem.
 */
#include "game/npc/oMobKinds.h"

#include <cstdlib>
#include <string>

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc.h"

zCLASS_DEFINITION(oCMobBed, oCMobInter, 0, 0);
zCLASS_DEFINITION(oCMobSwitch, oCMobInter, 0, 0);
zCLASS_DEFINITION(oCMobWheel, oCMobInter, 0, 0);
zCLASS_DEFINITION(oCMobLadder, oCMobInter, 0, 0);
zCLASS_DEFINITION(oCMobFire, oCMobInter, 0, 2);
zCLASS_DEFINITION(oCMobItemSlot, oCMobInter, 0, 0);

// ---- bed -------------------------------------------------------------------------------------

oCMobBed::oCMobBed() {
    sceme = "BED";
    // States run from 0 to stateNum, so this gives two: 0 and 1.
    stateNum = 1;
}

TMobOptPos* oCMobBed::SearchFreePosition(oCNpc* npc, float maxDist) {
    TMobOptPos* pos = oCMobInter::SearchFreePosition(npc, maxDist);
    // The side becomes part of the scheme name, for example "BED_FRONT", so the place found
    // selects the animations. When no place is found the last side stays.
    if (pos) addName = oMob_SideOfPlace(pos);
    return pos;
}

// ---- switch ----------------------------------------------------------------------------------

oCMobSwitch::oCMobSwitch() {
    sceme = "LEVER";
    stateNum = 1;
}

void oCMobSwitch::Archive(zCArchiver& arc) {
    oCMobInter::Archive(arc);
}

void oCMobSwitch::Unarchive(zCArchiver& arc) {
    oCMobInter::Unarchive(arc);
}

// ---- wheel -----------------------------------------------------------------------------------

oCMobWheel::oCMobWheel() {
    sceme = "WHEEL";
    stateNum = 16;
    repositionOnLeave = 0;
}

void oCMobWheel::OnTrigger(zCVob* other, zCVob* instigator) {
    oCMobInter::OnTrigger(other, instigator);
    // While someone turns the wheel, the state belongs to that user and a trigger must not
    // overwrite it.
    if (userCount > 0) return;
    // The state jumps straight to its value without a transition; a model that lacks the animation
    // still changes state.
    state = stateTarget = 1;
    if (zCModel* model = GetModel()) {
        const int id = AniID(model, "S_S1");
        if (id >= 0) model->StartAni(id);
    }
}

void oCMobWheel::OnUntrigger(zCVob* other, zCVob* instigator) {
    oCMobInter::OnUntrigger(other, instigator);
    if (userCount > 0) return;
    state = stateTarget = 0;
    if (zCModel* model = GetModel()) {
        const int id = AniID(model, "S_S0");
        if (id >= 0) model->StartAni(id);
    }
}

// ---- ladder ----------------------------------------------------------------------------------

oCMobLadder::oCMobLadder() {
    sceme = "LADDER";
    // The real number is counted in StartInteraction.
    stateNum = 0;
    repositionOnLeave = 0;
}

// Reads the number after the first underscore of the visual's name and takes one off. A name with
// no digits there, or with "_1", leaves nothing above zero and falls back to the height: a box 450
// high gives 4 - 1 = 3.
int oCMobLadder::CountRungs() {
    zSTRING name;
    if (zCVisual* v = GetVisual()) name = v->GetVisualName();
    const std::string s = name.ToStdString();
    int n = 0;
    if (const auto cut = s.find('_'); cut != std::string::npos) {
        // leading digits only, bounded so that a long number cannot overflow
        for (std::size_t i = cut + 1; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            if (n < 100000) n = n * 10 + (s[i] - '0');
    }
    n -= 1;
    if (n <= 0) {
        const zTBBox3D box = GetBBox3DLocal();
        n = static_cast<int>((box.maxs.y - box.mins.y) / 100.0f) - 1;
    }
    return n;
}

void oCMobLadder::StartInteraction(oCNpc* npc) {
    // Counted before the base class starts the use, because stateNum is the top rung for every
    // later test of state.
    stateNum = CountRungs();
    oCMobInter::StartInteraction(npc);
    if (!ladderActive) {
        ladderActive = 1;
        // The action key that began the use counts as already pressed, so holding it does not make
        // the character leave at once.
        lastAction = 1;
        direction = MOBINTER_DIRECTION_NONE;
    }
}

TMobOptPos* oCMobLadder::SearchFreePosition(oCNpc* npc, float maxDist) {
    TMobOptPos* pos = oCMobInter::SearchFreePosition(npc, maxDist);
    // Only the first user sets the starting rung; a later search must not move the state under
    // someone climbing. With a box from 0 to 700 the middle is 350: a place at 20 starts at rung
    // 0, one at 690 at stateNum.
    if (pos && userCount <= 0) {
        const zTBBox3D& box = GetBBox3DWorld();
        const float middle = (box.mins.y + box.maxs.y) * 0.5f;
        state = stateTarget = pos->trafo.GetTranslation().y < middle ? 0 : stateNum;
    }
    return pos;
}

int oCMobLadder::CanChangeState(oCNpc* npc, int from, int to) {
    if (!oCMobInter::CanChangeState(npc, from, to)) return 0;
    // Leaving is possible only at the ends. On a ladder with stateNum 6, a change from 3 to -1 is
    // refused, and Interact relies on this to tell stepping off from falling.
    if (to == -1 && from != 0 && from != stateNum) return 0;
    return 1;
}

void oCMobLadder::EndInteraction(oCNpc* npc, int playAni) {
    ladderActive = 0;
    lastAction = 0;
    oCMobInter::EndInteraction(npc, playAni);
}

// A fresh action press is handled first and ends the use either way. Otherwise pending state
// changes are worked off, then up, then down, then leaving by left, right or arrival at an end.
void oCMobLadder::Interact(oCNpc* npc, int action, int up, int down, int left, int right) {
    const int s = state;
    const int n = stateNum;
    bool fresh = false;
    if (action != lastAction) {
        lastAction = action;
        // Going from 0 to pressed is a fresh press; letting go is not. A key held on counts as
        // fresh only while the ladder is inactive.
        fresh = action != 0;
    } else {
        fresh = action != 0 && !ladderActive;
        lastAction = action;
    }
    if (ladderActive && fresh && s >= 0 && s <= n && npc && IsInteractingWith(npc)) {
        if (CanChangeState(npc, s, -1)) {
            SendStateChange(s, -1);
            EndInteraction(npc, 1);
        } else {
            // jumping off between the ends: the character falls
            npc->Interrupt(0, 1);
            npc->SetPhysicsEnabled(1);
            if (zCRigidBody* body = npc->GetRigidBody()) {
                // The push is the reverse of the character's facing direction, so it falls away
                // from the ladder.
                body->SetGravityEnabled(1);
                body->SetVelocity(zVEC3() - npc->GetAtVectorWorld());
            }
            if (zCModel* model = NpcModel(npc)) {
                const int id = AniID(model, "S_FALLDN");
                if (id >= 0) model->StartAni(id);
            }
            EndInteraction(npc, 0);
        }
        return;
    }
    CheckStateChange(npc);
    if (!npc || !IsInteractingWith(npc)) return;
    if (npc->IsMovLock()) return;
    npc->DoDoAniEvents();
    if (s < 0) return;
    if (fresh && userCount >= npcsNeeded) ladderActive = 1;
    if (!ladderActive) return;
    // State is read again because CheckStateChange may have moved it since s was taken.
    const int cur = state;
    if (up) {
        if (cur < n) {
            if (CanChangeState(npc, cur, cur + 1)) {
                direction = MOBINTER_DIRECTION_UP;
                SendStateChange(cur, cur + 1);
            }
        } else if (CanChangeState(npc, cur, -1)) {
            SendStateChange(cur, -1);
            EndInteraction(npc, 1);
        }
        return;
    }
    if (down) {
        if (cur > 0) {
            if (CanChangeState(npc, cur, cur - 1)) {
                direction = MOBINTER_DIRECTION_DOWN;
                SendStateChange(cur, cur - 1);
            }
        } else if (CanChangeState(npc, cur, -1) && !action) {
            SendStateChange(cur, -1);
            EndInteraction(npc, 1);
        }
        return;
    }
    const bool canLeave = CanChangeState(npc, cur, -1) != 0;
    // With no direction key held, a climb that has reached its end steps off by itself: after
    // going from 5 to 6 on a ladder with stateNum 6, direction is still up and cur equals n.
    if (((left || right) && canLeave) || (direction == MOBINTER_DIRECTION_UP && cur == n && canLeave) ||
        (direction == MOBINTER_DIRECTION_DOWN && cur == 0 && canLeave && !action)) {
        SendStateChange(cur, -1);
        EndInteraction(npc, 1);
    }
}

// ---- fire ------------------------------------------------------------------------------------

oCMobFire::oCMobFire() = default;

oCMobFire::~oCMobFire() {
    DeleteEffects();
}

// The field is cleared before the tree leaves the world, and our reference is dropped last, so the
// vob stays valid through the removal. Calling it with no tree does nothing.
void oCMobFire::DeleteEffects() {
    if (!fireVobtree) return;
    zCVob* fire = fireVobtree;
    fireVobtree = nullptr;
    if (zCWorld* world = fire->GetHomeWorld()) world->RemoveVobSubtree(fire);
    fire->Release();
}

void oCMobFire::OnTrigger(zCVob* other, zCVob*) {
    // Only an unlit fire reacts, so repeated triggers do not merge a second tree.
    if (state != 0) return;
    state = stateTarget = 1;
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    const bool moving = other && other->IsInMovement();
    if (moving) other->EndMovement();
    if (!fireVobtree) {
        if (zoptions) zoptions->ChangeDir(DIR_WORLD);
        if (fireVobtreeName.IsEmpty()) fireVobtreeName = "FIRETREE_SMALL.YRV";
        // When the merge gives nothing the fire still counts as lit, just without a tree.
        if (zCVob* root = world->MergeVobSubtree(fireVobtreeName, this, zCWorld::zWLD_MERGE_AS_CHILD)) {
            // This is the reference that DeleteEffects releases.
            root->AddRef();
            fireVobtree = root;
            root->SetPositionWorld(GetTrafoModelNodeToWorld(fireSlot).GetTranslation());
        }
    } else {
        if (!fireVobtree->GetHomeWorld()) world->AddVobAsChild(fireVobtree, static_cast<zCVob*>(this));
        fireVobtree->SetPositionWorld(GetTrafoModelNodeToWorld(fireSlot).GetTranslation());
    }
    if (moving) other->BeginMovement();
}

void oCMobFire::OnUntrigger(zCVob*, zCVob*) {
    // The mirror of OnTrigger: only a lit fire goes out.
    if (state != 1) return;
    DeleteEffects();
    state = stateTarget = 0;
}

void oCMobFire::OnDamage(zCVob* other, zCVob* inflictor, float damage, int damageType, const zVEC3&) {
    // The hit is turned into a trigger message instead of a direct call; on a fire already lit,
    // OnTrigger then has no effect.
    if (damage > 0 && (damageType & 8)) GetEM()->OnMessage(new zCEventCore(zEVENT_TRIGGER, other, inflictor), other);
}

void oCMobFire::OnEndStateChange(oCNpc* npc, int from, int to) {
    // A finished use goes through the same two handlers as a trigger, so their tests of state
    // apply here too.
    oCMobInter::OnEndStateChange(npc, from, to);
    if (to == 1)
        OnTrigger(npc, npc);
    else if (to == 0)
        OnUntrigger(npc, npc);
}

void oCMobFire::PreSave() {
    // State stays 1, which is how PostSave knows that the fire has to be lit again.
    if (state == 1) DeleteEffects();
}

void oCMobFire::PostSave() {
    if (state != 1) return;
    // OnTrigger acts only from state 0, so the state is set back before the call.
    state = 0;
    OnTrigger(this, this);
}

void oCMobFire::ForEachFire(zCWorld* world, void (*f)(oCMobFire*)) {
    if (!world) return;
    // collected first: lighting adds vobs to the tree being walked
    zCArray<oCMobFire*> fires;
    struct Walk {
        // Goes along the siblings in a loop and down to the children by recursion; a node without
        // data fails the cast and is passed over.
        static void Run(zCTree<zCVob>* node, zCArray<oCMobFire*>& out) {
            for (; node; node = node->GetNextChild()) {
                if (auto* fire = dynamic_cast<oCMobFire*>(node->GetData())) out.InsertEnd(fire);
                Run(node->GetFirstChild(), out);
            }
        }
    };
    Walk::Run(world->GetGlobalVobTree().GetFirstChild(), fires);
    for (int i = 0; i < fires.GetNum(); ++i) f(fires[i]);
}

void oCMobFire::Archive(zCArchiver& arc) {
    oCMobInter::Archive(arc);
    arc.WriteGroupBegin("Fire");
    arc.WriteString("fireSlot", fireSlot);
    arc.WriteString("fireVobtreeName", fireVobtreeName);
    arc.WriteGroupEnd("Fire");
}

void oCMobFire::Unarchive(zCArchiver& arc) {
    oCMobInter::Unarchive(arc);
    arc.ReadString("fireSlot", fireSlot);
    arc.ReadString("fireVobtreeName", fireVobtreeName);
}

// ---- item slot -------------------------------------------------------------------------------

oCMobItemSlot::oCMobItemSlot() = default;

oCMobItemSlot::~oCMobItemSlot() {
    // Gives up the reference taken by PlaceItem or by reading the object.
    if (insertedItem) insertedItem->Release();
    insertedItem = nullptr;
}

int oCMobItemSlot::GetUseWithItem() {
    // An occupied slot answers -1 and so asks for no further item.
    return insertedItem ? -1 : oCMobInter::GetUseWithItem();
}

int oCMobItemSlot::IsIn(int instance) {
    return insertedItem && insertedItem->GetInstance() == instance ? 1 : 0;
}

// The slot node is looked up before the item is touched, so a refusal leaves the item in its old
// world with its settings unchanged. The first node whose name contains "ZS_SLOT" is used.
int oCMobItemSlot::PlaceItem(oCItem* item) {
    if (!item || insertedItem || item->GetInstance() != GetUseWithItem()) return 0;
    zCModel* model = GetModel();
    zSTRING slot;
    if (model && model->modelProtoList.GetNum() > 0) {
        zCModelPrototype* proto = model->modelProtoList[0];
        for (int i = 0; i < proto->nodeList.GetNum() && slot.IsEmpty(); ++i)
            if (proto->nodeList[i] && proto->nodeList[i]->GetName().Search("ZS_SLOT") >= 0)
                slot = proto->nodeList[i]->GetName();
    }
    if (slot.IsEmpty()) {
        zERR_WARNING("U:MOBSI:No Slot ZS_SLOT found." + GetInstanceName());
        return 0;
    }
    // The slot's own reference comes before the item leaves its world, since that world may hold
    // the last one.
    item->AddRef();
    item->SetCollDetStat(0);
    item->SetCollDetDyn(0);
    if (zCWorld* from = item->GetHomeWorld()) from->RemoveVob(item);
    item->SetPositionWorld(zVEC3());
    if (zCWorld* world = GetHomeWorld()) world->AddVob(item);
    item->SetCollDetStat(0);
    item->SetCollDetDyn(0);
    item->SetTrafoObjToWorld(GetTrafoModelNodeToWorld(slot));
    // Without physics and asleep, the item stays exactly on the node.
    item->SetPhysicsEnabled(0);
    item->traceRayIgnored = 1;
    item->SetSleeping(1);
    insertedItem = item;
    return 1;
}

oCItem* oCMobItemSlot::RemoveItem() {
    // The slot's reference is handed over, not released, so the caller has to release it. An empty
    // slot gives null.
    oCItem* item = insertedItem;
    insertedItem = nullptr;
    if (item)
        if (zCWorld* world = item->GetHomeWorld()) world->RemoveVob(item);
    return item;
}

void oCMobItemSlot::Archive(zCArchiver& arc) {
    oCMobInter::Archive(arc);
    arc.WriteBool("itemRemoveable", itemRemoveable ? -1 : 0);
    if (!arc.InProperties()) arc.WriteObject("insertedItem", insertedItem);
}

void oCMobItemSlot::Unarchive(zCArchiver& arc) {
    oCMobInter::Unarchive(arc);
    int r = itemRemoveable;
    arc.ReadBool("itemRemoveable", r);
    // The flag is written as -1 or 0, and masking the lowest bit turns -1 back into 1.
    itemRemoveable = r & 1;
    // The properties form carries no item, so the one in the slot is left alone.
    if (arc.InProperties()) return;
    if (insertedItem) insertedItem->Release();
    // anything else under that name is no item: never made
    insertedItem = arc.ReadObjectAs<oCItem>("insertedItem");
}
