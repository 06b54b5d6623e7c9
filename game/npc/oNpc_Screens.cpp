// The item screens of a character: its own inventory, the steal screen (the pockets of a living
// character in focus) and the plunder screen (the inventory of a body in focus), with the watch
// on the victim while a theft screen is open. The containers keep their own views; this file
// owns the game mode, the victim and the timing around them. Main thread only.

#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

const char* const PLAYER_PLUNDER_IS_EMPTY = "PLAYER_PLUNDER_IS_EMPTY";

// The victim holds one reference while it is set, so the watch never reads a removed character.
oCNpc* stealnpc = nullptr;
oCNpcContainer* plunderContainer = nullptr;

void SetStealNpc(oCNpc* npc) {
    if (npc == stealnpc) return;
    if (npc) npc->AddRef();
    if (stealnpc) stealnpc->Release();
    stealnpc = npc;
}

void PlayDontKnow(oCNpc* thief) {
    thief->GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("T_DONTKNOW")),
                              thief);
}

// The caught thief's movement is closed around the victim's reaction.
void CatchThief(oCNpc* mover, oCNpc* thief) {
    const bool moving = mover->IsInMovement();
    if (moving) mover->EndMovement();
    if (stealnpc) stealnpc->CatchThief_S(thief);
    if (moving) mover->BeginMovement();
}

// The thief's inventory and trade screen close, then the special screen; the victim is let go.
void CloseTheftScreens(oCNpc* thief) {
    thief->CloseInventory();
    if (oCNpc::game_mode == 2) {
        if (oCNpc::stealcontainer) {
            oCNpc::stealcontainer->Close();
            oCNpc::game_mode = 0;
        }
    } else if (plunderContainer) {
        thief->CloseInventory();
        plunderContainer->Close();
        delete plunderContainer;
        plunderContainer = nullptr;
        oCNpc::game_mode = 0;
    }
    SetStealNpc(nullptr);
}

} // namespace

oCStealContainer* oCNpc::stealcontainer = nullptr;
float oCNpc::stealcheck_timer = 0;

oCNpc* oCNpc::S_GetStealNpc() {
    return stealnpc;
}

// ---- the own inventory -------------------------------------------------------------------------

void oCNpc::OpenInventory(int mode) {
    if (ztimer.frameTimeFloat == 0 || !IsBodyStateInterruptable()) return;
    inventory.SetMode(mode);
    if (inventory.IsOpen() || IsMonster() || (anictrl && anictrl->IsInWeaponChoose())) return;
    if (GetWeaponMode() != NPC_WEAPON_NONE)
        GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0), this);
    if (anictrl) anictrl->StopTurnAnis();
    inventory.DisableManipulateItems(0);
    inventory.DisableTransferMoreThanOneItem(0);
    inventory.SetName(GetName(0));
    // the hero's screen takes the right half
    inventory.Open(IsSelfPlayer() ? 4096 : 0, 0, mode);
}

void oCNpc::CloseInventory() {
    inventory.Close();
    CloseTradeContainer();
}

// ---- the theft watch ---------------------------------------------------------------------------

int oCNpc::IsVictimAwareOfTheft() {
    oCNpc* victim = stealnpc;
    if (!victim) return 0;
    if (victim->HasVobDetected(this) && !victim->IsDead()) return 1;
    if (victim->IsUnconscious() || victim->IsDead()) return 0;
    const int bs = victim->GetBodyState();
    if (game_mode == 2 && (bs == BS_STAND || bs == BS_ITEMINTERACT)) return 0;
    // a victim that moves notices the theft
    return 1;
}

void oCNpc::CheckSpecialSituations() {
    if (!stealnpc || (game_mode != 1 && game_mode != 2)) return;
    const bool lost = GetFocusNpc() != stealnpc;
    const bool aware = IsVictimAwareOfTheft() != 0;
    if (!lost && !aware) {
        stealcheck_timer -= ztimer.frameTimeFloat;
        if (stealcheck_timer <= 0) {
            stealnpc->AssessTheft_S(this);
            stealcheck_timer += 3000;
        }
        return;
    }
    if (aware) CatchThief(this, this);
    CloseTheftScreens(this);
}

void oCNpc::StopTheft(oCNpc* thief, int caught) {
    if (!thief) return;
    if (caught) CatchThief(this, thief);
    CloseTheftScreens(thief);
}

// ---- the steal screen --------------------------------------------------------------------------

int oCNpc::OpenSteal() {
    oCNpc* victim = GetFocusNpc();
    SetStealNpc(victim);
    if (!victim || victim->IsDead() || victim->IsMonster() || victim->GetTrueGuild() == 54) {
        SetStealNpc(nullptr);
        return 0;
    }
    parser.SetInstance(zSTRING("SELF"), this);
    parser.SetInstance(zSTRING("OTHER"), victim);
    const int savedMode = game_mode;
    game_mode = 2;
    const bool aware = IsVictimAwareOfTheft() != 0;
    game_mode = savedMode;
    int canSteal = 0;
    if (parser.GetIndex(zSTRING("G_CANSTEAL")) >= 0)
        if (void* result = parser.CallFunc(zSTRING("G_CANSTEAL"))) canSteal = *static_cast<int*>(result);
    const float range2 = oCNpcFocus::focus ? oCNpcFocus::focus->GetRange2() : 0.0f;
    const float dist2 = (victim->GetPositionWorld() - GetPositionWorld()).Length2();
    if (canSteal && !aware && dist2 <= range2) {
        delete stealcontainer;
        stealcontainer = new oCStealContainer;
        stealcontainer->SetOwner(victim);
        if (stealcontainer->IsEmpty()) {
            // nothing to take: no container and no victim stay behind
            delete stealcontainer;
            stealcontainer = nullptr;
            SetStealNpc(nullptr);
            PlayDontKnow(this);
            return 0;
        }
        stealcontainer->SetName(victim->GetName(0));
        stealcontainer->Open(0, 0, 3);
        OpenInventory(0);
        stealcontainer->Activate();
        game_mode = 2;
        stealcheck_timer = 0;
        return 1;
    }
    SetStealNpc(nullptr);
    PlayDontKnow(this);
    return 0;
}

void oCNpc::CloseSteal() {
    if (!stealcontainer) return;
    stealcontainer->Close();
    game_mode = 0;
}

// ---- the plunder screen ------------------------------------------------------------------------

void oCNpc::OpenDeadNpc() {
    oCNpc* body = GetFocusNpc();
    SetStealNpc(body);
    if (body && (body->IsDead() || body->IsUnconscious())) {
        delete plunderContainer;
        plunderContainer = new oCNpcContainer;
        plunderContainer->SetOwner(body);
        if (plunderContainer->IsEmpty()) {
            delete plunderContainer;
            plunderContainer = nullptr;
        } else {
            plunderContainer->SetName(body->GetName(0));
            plunderContainer->Open(0, 0, 2);
            OpenInventory(0);
            plunderContainer->Activate();
            game_mode = 1;
            return;
        }
    }
    SetStealNpc(nullptr);
    GetEM()->OnMessage(
        new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, zSTRING(PLAYER_PLUNDER_IS_EMPTY), -1), this);
}

void oCNpc::CloseDeadNpc() {
    if (!plunderContainer) return;
    CloseInventory();
    plunderContainer->Close();
    delete plunderContainer;
    plunderContainer = nullptr;
    game_mode = 0;
}
