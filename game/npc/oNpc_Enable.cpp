// Characters leaving and entering the running world (disabled far from the hero, enabled again
// near him), the clearing of their message queue, becoming the hero, and the table of the
// player-class instances.

#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"

#include "engine/base/zError.h"
#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/services/oSessionService.h"

namespace {

// The position in the table is the player ID, used in both directions by GetInstanceByID and
// GetIDByInstance. Reordering changes the meaning of IDs, and a new name needs kNumPlayerInstances
// raised with it.
const char* const kPlayerInstances[] = {"", "PC_HERO", "PC_FIGHTER", "PC_THIEF", "PC_MAGE", "PC_PSIONIC"};
constexpr int kNumPlayerInstances = 6;

// Gives back the one reference held per entry, then empties the list, so a second call finds
// nothing to release.
void ReleaseVobList(oCNpc* npc) {
    for (zCVob* v : npc->vobList)
        v->Release();
    npc->vobList.EmptyList();
}

void ReleaseFocus(oCNpc* npc) {
    if (npc->focusVob) npc->focusVob->Release();
    npc->focusVob = nullptr;
}

// The arguments mean that the use of a mob is broken off whatever the body state, and that spells
// are stopped for the hero too.
void InterruptNpc(oCNpc* npc) {
    npc->Interrupt(0, 1);
}

int ValidWeaponMode(oCNpc* npc) {
    return npc->fightMode >= NPC_WEAPON_NONE && npc->fightMode < NPC_WEAPON_MAX ? npc->fightMode
                                                                                : NPC_WEAPON_NONE;
}

} // namespace

// Shared by all characters: while one Disable is inside AvoidShrink, a Disable started from there
// skips that step and so cannot recurse through it.
int oCNpc::s_inDisableUnshrink = 0;

zSTRING oCNpc::GetInstanceByID(int id) {
    // An ID out of range falls back to entry 0: 2 gives PC_FIGHTER, while -1 and 6 give the same
    // as 0.
    if (id < 0 || id >= kNumPlayerInstances) id = 0;
    return zSTRING(kPlayerInstances[id]);
}

int oCNpc::GetIDByInstance(const zSTRING& name) {
    for (int id = 0; id < kNumPlayerInstances; ++id)
        if (name == kPlayerInstances[id]) return id;
    // An unknown name gives 0, the same answer as for entry 0, so callers cannot tell the two
    // apart.
    return 0;
}

void oCNpc::Disable() {
    // Stands before the early return, so the hero and characters with disabled AI also give up
    // their perceived vobs.
    ReleaseVobList(this);
    if (GetHomeWorld() && !s_inDisableUnshrink) {
        s_inDisableUnshrink = 1;
        AvoidShrink();
        s_inDisableUnshrink = 0;
    }
    if (ai_disabled || IsAPlayer()) return;
    for (oCVisualFX* fx : effectList)
        if (fx) fx->Release();
    effectList.EmptyList();
    // Done while the character is still in its world, before it is taken out below.
    InterruptNpc(this);
    if (GetHomeWorld()) {
        // The session gets the first say; when it declines, the vob and its children are removed
        // from the world directly.
        if (!oServices::Session().DisableVob(this)) GetHomeWorld()->RemoveVobSubtree(this);
    }
    ReleaseFocus(this);
    ClearVobList();
    SetSleeping(1);
    state.CloseCutscenes();
    if (zerr.GetFilterLevel() >= 2)
        zERR_MESSAGE(2, 0, "U: NPC: AI:Removed NPC " + GetName(0) + " / " + GetInstanceName());
}

void oCNpc::Enable(zVEC3& pos) {
    if (!GetHomeWorld()) {
        if (!oServices::Session().EnableVob(this, nullptr, nullptr))
            if (zCWorld* world = oServices::Session().GetWorld()) world->AddVob(this);
    }
    GetModel();
    if (!ai_disabled) InterruptNpc(this);
    // Collision is off while the character is moved, so that it does not get in the way of the
    // placing, and comes back on once the final position is set.
    SetCollDetStat(0);
    SetCollDetDyn(0);
    // the nearest free spot on the floor, else on the floor below the position
    SetPositionWorld(pos);
    if (SearchNpcPosition(pos))
        SetPositionWorld(pos);
    else
        SetOnFloor(pos);
    SetCollDetStat(1);
    SetCollDetDyn(1);
    SetSleeping(0);
    if (auto* coll = dynamic_cast<zCCollObjectCharacter*>(GetCollisionObject()))
        coll->MarkSpatialStateAsUninited(1);
    if (ai_disabled) return;

    if (!anictrl) InitHumanAI();
    if (!IsAPlayer() && attribute[NPC_ATR_HITPOINTS] > 0 && !carryVob && !IsMonster()) {
        SetWeaponMode(NPC_WEAPON_NONE);
        for (const char* hand : {NPC_NODE_RIGHTHAND, NPC_NODE_LEFTHAND}) {
            auto* item = dynamic_cast<oCItem*>(RemoveFromSlot(zSTRING(hand), 0));
            if (!item) continue;
            // RemoveFromSlot has emptied the hand, but the item still carries its active flag.
            // Equip toggles: given an active weapon it would take it off. Unequipping first clears
            // the flag and the effects, so Equip then hangs it in its proper slot with the effects
            // counted once.
            if (item->HasFlag(ITM_FLAG_ACTIVE)) {
                UnequipItem(item);
                Equip(item);
            } else {
                PutInInv(item);
            }
        }
    }
    // Unlike the step above this includes monsters. Anything still held in a hand prevents it.
    if (!IsAPlayer() && attribute[NPC_ATR_HITPOINTS] > 0 && !carryVob && !GetRightHand() && !GetLeftHand()) {
        EquipBestWeapon(ITM_CAT_NF);
        EquipBestWeapon(ITM_CAT_FF);
    }
    if (zCModel* model = GetModel()) {
        model->StopAnisLayerRange(1, 256);
        if (attribute[NPC_ATR_HITPOINTS] > 0) {
            if (anictrl) {
                fightMode = ValidWeaponMode(this);
                if (fightMode != NPC_WEAPON_NONE) anictrl->SetFightAnis(fightMode);
                anictrl->SetWalkMode(0);
                anictrl->SearchStandAni(1);
            }
        } else {
            model->StartAni(zSTRING("S_DEAD"));
        }
    }
    // Repeated because Interrupt returns at once without anictrl: for a character whose control
    // was first made by InitHumanAI above, the earlier call did nothing.
    InterruptNpc(this);
    ClearEM();
    state.StartRtnState(1);
    if (zerr.GetFilterLevel() >= 2)
        zERR_MESSAGE(2, 0, "U: AI: Inserted NPC : " + GetName(0) + " / " + GetInstanceName());
    const int func = parser.GetIndex(zSTRING("B_REFRESHATINSERT"));
    // An index of 0 or below is taken as no such function, so scripts without it are accepted.
    if (func > 0) {
        parser.SetInstance(zSTRING("SELF"), this);
        parser.CallFunc(func);
    }
}

void oCNpc::ClearEM() {
    if (zCEventManager* em = GetEM(1)) em->Clear();
    if (anictrl) {
        const int mode = anictrl->GetActionMode();
        if (anictrl->IsWalking() || mode == 5 || mode == 6) anictrl->_Stand();
        anictrl->StopTurnAnis();
    }
    // Both pointers refer to queued messages and must not outlive the clearing of the queue.
    lookAtMessage = nullptr;
    pointAtMessage = nullptr;
}

void oCNpc::SetAsPlayer() {
    // The focus modes have to exist before SetFocusMode below; they are set up on first use.
    if (!oCNpcFocus::focus) oCNpcFocus::InitFocusModes();
    if (player) {
        // The former hero gives up his list and focus first. If this character already is the
        // hero, the second release finds both empty.
        ReleaseVobList(player);
        ReleaseFocus(player);
    }
    ReleaseVobList(this);
    ReleaseFocus(this);
    player = this;
    // the active player steers the new player character (the session made the record)
    if (zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer()) active->SetPlayerVob(this);
    parser.SetInstance(zSTRING("HERO"), this);
    const int mode = ValidWeaponMode(this);
    // Mode 0 gives focus mode 0, modes 1 to 4 give 1, and higher ones give 2. ValidWeaponMode has
    // already turned values out of range into the unarmed mode.
    oCNpcFocus::SetFocusMode(mode == 0 ? 0 : mode <= 4 ? 1 : 2);
    if (!anictrl) InitHumanAI();
    // the hero's camera modes come with the player's control
    if (zCAICamera* cam = zCAICamera::GetCurrent()) {
        zCVob* camVob = cam->camVob;
        if (camVob && camVob->GetHomeWorld()) {
            // placed behind the hero first, so that the reset's own placement is the one kept
            const zVEC3 at = GetAtVectorWorld();
            camVob->SetPositionWorld(GetPositionWorld() - at * 200.0f);
            camVob->SetHeadingAtWorld(at);
            cam->ClearTargetList();
            cam->SetTarget(this);
            cam->SetMode(CamModNormal, zCArray<zCVob*>());
            cam->ReceiveMsg(zCAMMSG_RESET);
        }
    }
    SetWalkStopChasm(0);
}
