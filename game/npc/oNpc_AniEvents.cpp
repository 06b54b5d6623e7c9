// Characters: the "DEF_" tag events of the model's animations, carried out when an animation
// passes their frame, and the physical handling of objects: taking, dropping, throwing and
// shooting, munition in the hands, swapping slot contents and the torch exchange.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Torch.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oSessionService.h"

#include <cstdint>

namespace {

// Turns the tag events of the model's current frame into changes of the character's hands,
// inventory and weapon mode, and moves objects between slots, inventory and world. DoDoAniEvents
// handles some tags at once and turns those for the interaction item into messages to the
// character's own event manager. The hands are addressed by the two slot names below, and the
// weapon mode decides which one holds the weapon. Objects on the move are mostly held by an extra
// reference until they have their new place. Pack and Unpack carry a small part of the state as
// 32-bit words in one fixed order.
const zSTRING kRight(NPC_NODE_RIGHTHAND);
const zSTRING kLeft(NPC_NODE_LEFTHAND);

// The change itself is left to whoever handles the message; this only fills it in and hands it
// over at high priority, with the character as its sender.
void SendManipulate(oCNpc* npc, oCMsgManipulate::TManipulateSubType sub, const zSTRING& scheme,
                    const zSTRING& slot) {
    auto* msg = new oCMsgManipulate(sub, scheme, slot);
    msg->SetHighPriority(1);
    npc->GetEM()->OnMessage(msg, npc);
}

// The weapon's draw or sheathe sound by its sound material, at the character.
void PlayWeaponSound(oCNpc* npc, const char* base, const char* tag) {
    oCItem* weapon = nullptr;
    // The first filled slot wins: what is in the right hand goes before a sheathed weapon, and the
    // left hand is asked last.
    for (const char* slot : {NPC_NODE_RIGHTHAND, NPC_NODE_SWORD, NPC_NODE_LONGSWORD, NPC_NODE_LEFTHAND})
        if ((weapon = npc->GetSlotItem(zSTRING(slot)))) break;
    if (!weapon) {
        zERR_WARNING(zSTRING("U: NPC: ") + tag + " : No weapon found.");
        return;
    }
    const char* material = nullptr;
    switch (weapon->GetSoundMaterial()) {
    case SND_MAT_WOOD:
        material = "_WO";
        break;
    case SND_MAT_METAL:
        material = "_ME";
        break;
    default:
        zERR_WARNING(zSTRING("U: NPC: ") + tag + " : No soundmaterial found.");
        return;
    }
    if (!zsound) return;
    // A metal weapon being drawn gives "DrawSound" + "_ME" + ".wav", so DrawSound_ME.wav.
    // Materials other than wood and metal have left above with a warning and no sound.
    zCSoundFX* sfx = zsound->LoadSoundFX(zSTRING(base) + material + ".wav");
    if (!sfx) return;
    zCSoundSystem::zTSound3DParams params;
    params.pitchOffset = static_cast<float>(npc->voicePitch);
    zsound->PlaySound3D(sfx, npc, 2, &params);
    sfx->Release();
}

// The item in the left hand whose instance name begins with "ITLSTORCH".
oCItem* LeftTorch(oCNpc* npc) {
    oCItem* left = npc->GetSlotItem(kLeft);
    if (!left) return nullptr;
    const zSTRING name = left->GetInstanceName();
    // Only a match at position 0 counts; a name with the text further on, or without it, gives
    // null.
    return name.Search(0, "ITLSTORCH") == 0 ? left : nullptr;
}

// The weapon of the current mode (right hand, or the left for bow and magic).
oCItem* ModeWeapon(oCNpc* npc) {
    const int mode = npc->GetWeaponMode();
    // Bare hands and no fight mode have no weapon item, so callers have to reckon with null.
    if (mode <= NPC_WEAPON_FIST) return nullptr;
    // A bow is held in the left hand and its arrow in the right; a crossbow is in the right and
    // its bolt in the left. DoShootArrow relies on the same split.
    return npc->GetSlotItem(mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_MAG ? kLeft : kRight);
}

// An item of the weapon's munition instance in that hand.
oCItem* MunitionIn(oCNpc* npc, const zSTRING& hand, const oCItem* weapon) {
    oCItem* item = npc->GetSlotItem(hand);
    // A null weapon gives null too, so a result of ModeWeapon can be passed on unchecked.
    return item && weapon && item->GetInstance() == weapon->munition ? item : nullptr;
}

} // namespace

// Does not ask what the left hand holds: whatever hangs there leaves the world, and the unlit
// torch goes into the inventory even if the hand is empty. DEF_INV_TORCH therefore asks LeftTorch
// first.
void oPutBurningTorchAway(oCNpc* npc) {
    oCItem* unlit = nullptr;
    unlit = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITLSTORCH")));
    oCVob* burning = npc->GetSlotVob(kLeft);
    if (burning) {
        // Keeps the torch alive between leaving the slot and leaving the world.
        burning->AddRef();
        npc->RemoveFromSlot(kLeft, 0);
        // the burning torch leaves the world with the hand
        if (zCWorld* world = burning->GetHomeWorld()) world->RemoveVob(burning);
        burning->Release();
    }
    if (unlit) {
        npc->PutInInv(unlit);
        unlit->Release();
    }
}

// Events are carried out in list order, so a later tag of the same frame sees what an earlier one
// did. Tags without a branch here are passed over, and the result is 1 in every case.
int oCNpc::DoDoAniEvents() {
    zCModel* model = GetModel();
    if (!model) return 1;
    // the events may start animations that change the model's list
    zCArray<zCModelAniEvent*> events = model->aniEventsThisFrame;
    for (zCModelAniEvent* ev : events) {
        if (!ev || ev->aniEventType != zMDL_EVENT_TAG) continue;
        const zSTRING& tag = ev->tagString;
        const zSTRING& a = ev->string[0];
        const zSTRING& b = ev->string[1];
        if (tag == "DEF_FIGHTMODE") {
            SetWeaponMode2(a);
        } else if (tag == "DEF_SWAPMESH") {
            DoModelSwapMesh(a, b);
        } else if (tag == "DEF_PLACE_MUNITION") {
            DoInsertMunition(a);
        } else if (tag == "DEF_REMOVE_MUNITION") {
            DoRemoveMunition();
        } else if (tag == "DEF_INSERT_ITEM") {
            SendManipulate(this, oCMsgManipulate::EV_INSERTINTERACTITEM, zSTRING(), a);
        } else if (tag == "DEF_REMOVE_ITEM") {
            SendManipulate(this, oCMsgManipulate::EV_REMOVEINTERACTITEM, zSTRING(), a);
        } else if (tag == "DEF_CREATE_ITEM") {
            // The event's first string is the slot and its second the scheme, the reverse of the
            // order SendManipulate takes them in.
            SendManipulate(this, oCMsgManipulate::EV_CREATEINTERACTITEM, b, a);
        } else if (tag == "DEF_DESTROY_ITEM") {
            SendManipulate(this, oCMsgManipulate::EV_DESTROYINTERACTITEM, zSTRING(), a);
        } else if (tag == "DEF_PLACE_ITEM") {
            SendManipulate(this, oCMsgManipulate::EV_PLACEINTERACTITEM, zSTRING(), zSTRING());
        } else if (tag == "DEF_EXCHANGE_ITEM") {
            SendManipulate(this, oCMsgManipulate::EV_EXCHANGEINTERACTITEM, b, a);
        } else if (tag == "DEF_DROP_TORCH") {
            // The hand may hold something else when the frame is reached; then neither the slot
            // nor the torch animation is touched.
            if (LeftTorch(this)) {
                RemoveFromSlot(kLeft, 1);
                SetTorchAni(0, 0);
            }
        } else if (tag == "DEF_INV_TORCH") {
            if (LeftTorch(this)) {
                oPutBurningTorchAway(this);
                SetTorchAni(0, 0);
                // Marks that the torch went into the inventory; dropping it sets no such mark.
                GetActiveInfoWritable()->flags |= TActiveInfo::PUTBACK_TORCH;
            }
        } else if (tag == "DEF_DRAWSOUND") {
            PlayWeaponSound(this, "DrawSound", "DEF_DRAWSOUND");
        } else if (tag == "DEF_UNDRAWSOUND") {
            PlayWeaponSound(this, "UnDrawSound", "DEF_UNDRAWSOUND");
        }
    }
    return 1;
}

int oCNpc::DoModelSwapMesh(const zSTRING& slotA, const zSTRING& slotB) {
    if (slotA.IsEmpty() || slotB.IsEmpty()) return 0;
    const auto isHand = [](const zSTRING& s) { return s == kRight || s == kLeft; };
    // When a hand takes part and the controller is already in another weapon mode, the character
    // takes over that mode, with its fight animations, before the contents change places. A swap
    // between two slots that are not hands leaves the mode alone.
    if ((isHand(slotA) || isHand(slotB)) && anictrl && anictrl->weaponMode != GetWeaponMode()) {
        SetWeaponMode(anictrl->weaponMode);
        anictrl->SetFightAnis(anictrl->weaponMode);
        anictrl->SetWalkMode(anictrl->walkMode);
    }
    TNpcSlot* a = GetInvSlot(slotA);
    TNpcSlot* b = GetInvSlot(slotB);
    // a name the character has no slot for changes nothing
    if (!a || !b) return 0;
    SwapSlotContents(a, b);
    return 1;
}

// Looks in both hands whatever the mode; a null weapon gives 0.
int oCNpc::HasMunitionInHand(oCItem* weapon) {
    return MunitionIn(this, kRight, weapon) || MunitionIn(this, kLeft, weapon) ? 1 : 0;
}

// Puts one piece of munition into the named hand. Null means nothing was placed. The pointer
// returned carries no reference for the caller.
oCItem* oCNpc::DoInsertMunition(const zSTRING& slotName) {
    oCItem* weapon = ModeWeapon(this);
    // Munition in either hand is enough to refuse, so a repeated event does not take a second
    // piece from the inventory.
    if (!weapon || HasMunitionInHand(weapon)) return nullptr;
    if (slotName != kLeft && slotName != kRight) return nullptr;
    TNpcSlot* slot = GetInvSlot(slotName);
    if (!slot || slot->vob) return nullptr;
    const bool moving = IsInMovement();
    // From here on there must be no early return: the movement is begun again at the end, whether
    // munition was found or not.
    if (moving) EndMovement();
    oCItem* munition = nullptr;
    // With this flag on the weapon the munition is created instead of taken from the inventory.
    // DoRemoveMunition tests the same flag and then does not store the piece; if the two tests
    // differed, munition would multiply or get lost.
    if (weapon->HasFlag(0x2000000)) {
        munition = oServices::Session().CreateItem(weapon->munition);
    } else if ((munition = inventory.Remove(weapon->munition, 1))) {
        // the world holds what the inventory gave out; this step keeps one of its own
        munition->AddRef();
        if (munition->HasFlag(ITM_FLAG_ACTIVE)) Equip(munition);
    }
    if (munition) {
        weapon->CopyDamage(munition);
        PutInSlot(slot, munition, 0);
        // Either branch leaves exactly one reference to give back here: the one that came with
        // CreateItem or the one added after the inventory's Remove.
        munition->Release();
    }
    if (moving) BeginMovement();
    // the slot holds it now
    return munition && slot->vob == munition ? munition : nullptr;
}

// Returns 0 only when the mode has no weapon; empty hands still give 1.
int oCNpc::DoRemoveMunition() {
    oCItem* weapon = ModeWeapon(this);
    if (!weapon) return 0;
    for (const zSTRING* hand : {&kRight, &kLeft}) {
        oCItem* munition = MunitionIn(this, *hand, weapon);
        if (!munition) continue;
        // The slot lets go of the piece in the next step, and it is still needed for the inventory
        // or the world after that.
        munition->AddRef();
        RemoveFromSlot(*hand, 1);
        if (!weapon->HasFlag(0x2000000)) PutInInv(munition);
        if (zCWorld* world = munition->GetHomeWorld(); world && weapon->HasFlag(0x2000000))
            world->RemoveVob(munition);
        munition->Release();
    }
    return 1;
}

int oCNpc::DoSetToFightMode(oCItem* item) {
    if (!item) return 0;
    SetToFightMode(item, 0);
    return 1;
}

// Sends off what the munition hand holds and leaves the flight to the arrow's AI. All refusals
// come before the slot is emptied, so 0 means nothing has changed.
int oCNpc::DoShootArrow(int autoAim) {
    const int mode = GetWeaponMode();
    oCItem* weapon = ModeWeapon(this);
    if ((mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW) && !HasMunitionInHand(weapon)) return 0;
    if (mode != NPC_WEAPON_BOW && mode != NPC_WEAPON_CBOW) return 0;
    TNpcSlot* slot = GetInvSlot(mode == NPC_WEAPON_BOW ? kRight : kLeft);
    if (!slot || !slot->vob) return 0;
    oCVob* projectile = slot->vob;
    projectile->AddRef();
    RemoveFromSlot(slot, 0);
    projectile->SetSleeping(1);
    // The projectile has to be in a world before its AI is set up; one that was only in the hand
    // is added to the character's.
    if (!projectile->GetHomeWorld() && GetHomeWorld()) GetHomeWorld()->AddVob(projectile);
    projectile->SetObjectName(zSTRING("Pfeil von NSC") + GetName(0));
    // The enemy goes before the focus, and both may be null; without autoAim the arrow gets no
    // target.
    zCVob* target = autoAim ? (enemy ? static_cast<zCVob*>(enemy) : focusVob) : nullptr;
    auto* arrowAI = new oCAIArrow;
    projectile->SetAI(arrowAI);
    arrowAI->SetupAIVob(projectile, this, target);
    arrowAI->Release();
    projectile->Release();
    return 1;
}

// Items go to the hand or the inventory, characters of two guilds are held or carried, mobs are
// carried. Any other vob gives 0.
int oCNpc::DoTakeVob(zCVob* vob) {
    if (!vob) return 0;
    if (auto* item = dynamic_cast<oCItem*>(vob)) {
        // Only an item in a world can be taken, which also makes the home world valid for the
        // removal below.
        if (!item->GetHomeWorld()) return 0;
        // DoDropVob sets this flag on what the player drops. It goes when another character takes
        // the item and stays when the player does.
        if (!IsSelfPlayer()) item->ClearFlag(0x800);
        // The focus holds a reference, which is given up before the item leaves the world.
        if (focusVob == item) {
            focusVob->Release();
            focusVob = nullptr;
        }
        item->AddRef();
        // The world's own removal is the fallback for when the session does not take the vob out.
        if (!oServices::Session().DisableVob(item)) item->GetHomeWorld()->RemoveVobSubtree(item);
        // A burning torch goes straight into a free left hand; if that is full, it is stored like
        // any other item.
        if (item->GetObjectName() == NPC_BURNTORCH_INSTANCE && !GetLeftHand()) {
            PutInSlot(kLeft, item, inventory.IsIn(item, 1) ? 1 : 0);
            SetTorchAni(1, 1);
        } else if (oCItem* kept = PutInInv(item)) {
            // Set before the perception is sent, so that scripts reacting to it find the taken
            // item in ITEM.
            parser.SetInstance(zSTRING("ITEM"), kept);
            CreatePassivePerception(17, this, nullptr);
        }
        item->Release();
        return 1;
    }
    if (auto* npc = dynamic_cast<oCNpc*>(vob)) {
        if (npc->GetTrueGuild() == 17 || npc->GetTrueGuild() == 19) {
            // Put to sleep without physics or collision, so that it does not move on its own while
            // held. The carried kind is woken again below, but only after its AI is gone.
            npc->SetSleeping(1);
            npc->SetPhysicsEnabled(0);
            npc->SetCollDetDyn(0);
            if (npc->GetTrueGuild() == 17) {
                PutInSlot(kRight, npc, 0);
            } else {
                SetCarryVob(npc);
                npc->SetAI(nullptr);
                npc->SetSleeping(0);
                if (zCModel* m = npc->GetModel()) m->StartAni(zSTRING("S_GOBGOT"), 0);
            }
        }
        return 1;
    }
    if (dynamic_cast<oCMOB*>(vob)) {
        SetCarryVob(vob);
        if (anictrl) anictrl->StopLookAtTarget();
        return 1;
    }
    return 0;
}

namespace {
// Where a dropped or thrown vob starts: its place in the world, else the right hand.
zVEC3 StartPoint(oCNpc* npc, zCVob* vob) {
    if (vob->GetHomeWorld()) return vob->GetPositionWorld();
    // Without a visual there is no hand node to ask, so the character's own position serves.
    return npc->GetVisual() ? npc->GetTrafoModelNodeToWorld(kRight).GetTranslation()
                            : npc->GetPositionWorld();
}
} // namespace

int oCNpc::DoDropVob(zCVob* vob) {
    if (!vob) return 0;
    // Taken before anything else: once the vob has been added to the world below, its own position
    // would be used instead of the hand's.
    const zVEC3 start = StartPoint(this, vob);
    vob->AddRef();
    if (auto* item = dynamic_cast<oCItem*>(vob)) {
        // The whole amount goes: a stack of 5 is dropped as 5. The hands are cleared separately,
        // since an item can be in a slot and in the inventory at once.
        if (oCItem* removed = inventory.Remove(item, item->amount))
            if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
        if (GetLeftHand() == item) RemoveFromSlot(kLeft, 0);
        if (GetRightHand() == item) RemoveFromSlot(kRight, 0);
        // An item still marked active loses its effects on the character here, and the mark with
        // them.
        if (item->HasFlag(ITM_FLAG_ACTIVE)) {
            RemoveItemEffects(item);
            item->ClearFlag(ITM_FLAG_ACTIVE);
        }
        if (IsSelfPlayer()) item->SetFlag(0x800);
    }
    if (vob == carryVob) SetCarryVob(nullptr);
    if (!vob->GetHomeWorld() && GetHomeWorld()) GetHomeWorld()->AddVob(vob);
    auto* move = dynamic_cast<oCAIVobMove*>(vob->GetAI());
    const zMAT4 trafo = GetTrafoObjToWorld();
    // A move AI the vob already has is started afresh; only otherwise is a new one made, and its
    // first reference given back after Init.
    if (move) {
        move->Init(vob, this, start, 0, 100, &trafo);
    } else {
        move = new oCAIVobMove;
        move->Init(vob, this, start, 0, 100, &trafo);
        move->Release();
    }
    vob->Release();
    return 1;
}

int oCNpc::DoThrowVob(zCVob* vob, float speed) {
    auto* game = dynamic_cast<oCVob*>(vob);
    if (!game) return 0;
    const zVEC3 start = StartPoint(this, vob);
    vob->AddRef();
    if (auto* item = dynamic_cast<oCItem*>(vob)) {
        if (GetLeftHand() == item) RemoveFromSlot(kLeft, 0);
        // From the right hand only the slot is emptied; the inventory is asked only when the item
        // is not there, and then for the whole amount.
        if (GetRightHand() == item) {
            RemoveFromSlot(kRight, 0);
        } else if (oCItem* removed = inventory.Remove(item, item->amount)) {
            if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
        }
    }
    if (vob == carryVob) SetCarryVob(nullptr);
    // The vob's own move AI goes before one that is merely set as its current AI.
    if (oCAIVobMove* move =
            game->GetAIVobMove() ? game->GetAIVobMove() : dynamic_cast<oCAIVobMove*>(vob->GetAI())) {
        if (!vob->GetHomeWorld() && GetHomeWorld()) GetHomeWorld()->AddVob(vob);
        const zMAT4 trafo = GetTrafoObjToWorld();
        // Mobs get 20 and everything else 35, with the caller's speed; a drop passes 0 and a fixed
        // 100 in the same places.
        move->Init(vob, this, start, dynamic_cast<oCMOB*>(vob) ? 20.0f : 35.0f, speed, &trafo);
    }
    vob->Release();
    return 1;
}

// Takes a single piece, unlike a drop; 1 says only that an item was given.
int oCNpc::DoRemoveFromInventory(oCItem* item) {
    if (!item) return 0;
    if (oCItem* removed = inventory.Remove(item, 1))
        if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
    return 1;
}

int oCNpc::DoPutInInventory(oCItem* item) {
    if (!item) return 0;
    PutInInv(item);
    return 1;
}

// Swaps whatever the hands hold. Both slots are emptied before either is filled, and the
// references keep the two vobs alive in between. With a torch on the left and nothing on the
// right, the torch ends up on the right and the left stays empty.
int oCNpc::DoExchangeTorch() {
    oCVob* right = GetRightHand();
    oCVob* left = GetLeftHand();
    if (right) right->AddRef();
    if (left) left->AddRef();
    RemoveFromSlot(kRight, 0);
    RemoveFromSlot(kLeft, 0);
    // Tells PutInSlot whether the inventory holds the item as well; a vob that is no item counts
    // as 0.
    auto inInv = [this](oCVob* v) {
        auto* item = dynamic_cast<oCItem*>(v);
        return item && inventory.IsIn(item, 1) ? 1 : 0;
    };
    if (left) PutInSlot(kRight, left, inInv(left));
    if (right) PutInSlot(kLeft, right, inInv(right));
    if (right) right->Release();
    if (left) left->Release();
    return 1;
}

// The argument names a class of modes: 2 covers the whole range from NPC_WEAPON_DAG to
// NPC_WEAPON_2HS, and 5 both bow and crossbow. Numbers without a case, such as 3, give 0 in every
// mode.
int oCNpc::IsInFightMode_S(int mode) {
    const int m = GetWeaponMode();
    switch (mode) {
    case 0:
        return m == NPC_WEAPON_NONE;
    case 1:
        return m == NPC_WEAPON_FIST;
    case 2:
        return m >= NPC_WEAPON_DAG && m <= NPC_WEAPON_2HS;
    case 5:
        return m == NPC_WEAPON_BOW || m == NPC_WEAPON_CBOW;
    case 7:
        return m == NPC_WEAPON_MAG;
    default:
        return 0;
    }
}

int oCNpc::IsAiming_S(oCNpc* target) {
    oCNpc* focus = dynamic_cast<oCNpc*>(focusVob);
    // A focus that is no character counts as null, so a null target gets past this test when no
    // character is in focus.
    if (target != focus) return 0;
    // In magic mode a selected spell of category 2 counts as aiming by itself, without asking the
    // animation.
    if (GetWeaponMode() == NPC_WEAPON_MAG && spellBook)
        if (oCSpell* spell = spellBook->GetSelectedSpell(); spell && spell->GetCategory() == 2) return 1;
    return anictrl ? anictrl->IsAiming() : 0;
}

namespace {
// Lowest byte first whatever the machine's own order: 0x12345678 is written as 78 56 34 12.
void Put32(zCBuffer& buffer, std::int32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    buffer.Write(b, 4);
}
// All or nothing: with fewer than four bytes left it returns false and v keeps its value.
bool Get32(zCBuffer& buffer, std::int32_t& v) {
    std::uint8_t b[4] = {};
    if (buffer.Read(b, 4) != 4) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                  static_cast<std::uint32_t>(b[2]) << 16 |
                                  static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}
} // namespace

// Unpack reads the same order: weapon mode, the attributes, reserveValue, walk mode, and whether
// there is an enemy. That is four bytes for each attribute and 16 for the rest, with no count or
// version, so both sides must change together.
void oCNpc::Pack(zCBuffer& buffer) {
    Put32(buffer, GetWeaponMode());
    for (int a : attribute)
        Put32(buffer, a);
    Put32(buffer, reserveValue);
    Put32(buffer, anictrl ? anictrl->walkMode : 0);
    Put32(buffer, enemy ? 1 : 0);
}

// A buffer that ends early stops the reading; values read up to then are already applied and the
// later ones stay as they were.
void oCNpc::Unpack(zCBuffer& buffer) {
    std::int32_t v = 0;
    if (!Get32(buffer, v)) return;
    SetWeaponMode(v);
    for (int& a : attribute) {
        if (!Get32(buffer, v)) return;
        a = v;
    }
    if (!Get32(buffer, v)) return;
    reserveValue = v;
    if (!Get32(buffer, v)) return;
    // A walk mode outside the known range is ignored, and one already set is not set again.
    if (anictrl && anictrl->walkMode != v && v >= 0 && v <= oCAniCtrl_Human::ANI_WALKMODE_DIVE)
        anictrl->SetWalkMode(v);
    // only whether there was an enemy travels: there is no vob to make the enemy
    Get32(buffer, v);
}
