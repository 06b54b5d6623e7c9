// The game's key receiver: the keys that are no movement (screens, target lock, weapons, magic,
// spells, far plane, emergency reset), and the camera and AI debug switches of the characters.
#include "game/session/oGameKeys.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zSky.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oDialogueService.h"
#include "game/services/oServices.h"

// The character SwitchCamToNextNpc last moved the camera to; the F11 test key makes him the hero
// and clears this. It is a bare pointer with no reference held, so both places test it with
// IsInGameWorld before they read from it.
oCNpc* oCGame::s_switchCamNpc = nullptr;
int oCGame::s_switchCamIndex = 0;

using namespace dinput7;

namespace {

// Far-plane scale of F1 to F4 when the options have none.
constexpr float kFarPlaneDefaults[4] = {0.8f, 1.2f, 2.0f, 3.0f};

// What a weapon key queues: put away first, then draw a mode (0: nothing to draw).
struct tWeaponAction {
    // With both defaults left in place Apply queues nothing, which is how a weapon key ends that
    // finds nothing fitting to draw.
    bool remove = false;
    int draw = 0;
};

void Queue(oCNpc* hero, oCMsgWeapon::TWeaponSubType sub, int mode) {
    hero->GetEM()->OnMessage(new oCMsgWeapon(sub, mode, 0), hero);
}

// The removal must be queued ahead of the draw: key 3 with a bow in hand yields EV_REMOVEWEAPON,
// then EV_DRAWWEAPON with NPC_WEAPON_MAG.
void Apply(oCNpc* hero, const tWeaponAction& a) {
    if (a.remove) Queue(hero, oCMsgWeapon::EV_REMOVEWEAPON, 0);
    if (a.draw) Queue(hero, oCMsgWeapon::EV_DRAWWEAPON, a.draw);
}

int CanDrawWeapon(oCNpc* hero) {
    return hero->CanDrawWeapon();
}

void CloseInventory(oCNpc* hero) {
    if (hero->inventory.IsOpen()) hero->CloseInventory();
}

int IsInventoryOpen(oCNpc* hero) {
    return hero->inventory.IsOpen() ? 1 : 0;
}

// The chest the hero uses shuts and resets.
void CloseContainer(oCNpc* hero) {
    if (auto* chest = dynamic_cast<oCMobContainer*>(hero->GetInteractMob())) {
        chest->Close(hero);
        chest->Reset();
    }
}

// The event manager holds nothing but overlays (or nothing at all).
bool EventManagerIdle(oCNpc* hero) {
    zCEventManager* em = hero->GetEM(1);
    return !em || em->IsEmpty(1);
}

// A conversation (its trade included), a document or a container other than his own inventory
// holds the hero: his status, journal and map wait for its end. A menu opened over a dialogue
// would take its keys from the choice box and be drawn beneath it.
bool HeroHeldByScreen(oCNpc* hero) {
    if (!oServices::Dialogue().InfoManagerHasFinished()) return true;
    if (oCDocumentManager::GetDocumentManager().IsShowing()) return true;
    // The walk starts behind s_openContainers itself, the list's head, whose own data is not
    // looked at. His own inventory may be open here, so the status, log and map keys close it
    // themselves afterwards.
    for (auto* open = oCItemContainer::s_openContainers.GetNextInList(); open; open = open->GetNextInList())
        if (open->GetData() != &hero->inventory) return true;
    return false;
}

bool HasRangedWithMunition(oCNpc* hero) {
    oCItem* weapon = hero->GetEquippedRangedWeapon();
    return weapon && hero->IsMunitionAvailable(weapon);
}

} // namespace

// Offers the key in up to three steps: as a bound logical key, as a raw key, and in test mode as a
// test key. 1 means consumed, 0 means left to others. SwitchCamToNextNpc and the F11 test key also
// call it with DIK_F4 to replay that key.
int oCGame::HandleEvent(int key) {
    // the keys wait while a global cutscene plays
    if (GetWorld() && oServices::Cutscenes().PlayingGlobalCutscene(GetWorld())) return 0;
    oCNpc* hero = oCNpc::player;
    if (!hero) return 0;
    // 0 stands for a key without a binding. A bound key whose action is refused with 0, such as
    // the map while swimming, still goes on to HandleRawKey.
    const int logical = zinput ? zinput->GetFirstBindedLogicalKey(static_cast<unsigned short>(key)) : 0;
    if (logical && HandleLogicalKey(hero, logical)) return 1;
    int passOn = 0;
    const int result = HandleRawKey(hero, key, passOn);
    if (!passOn) return result;
    return testMode ? S_TestKeys(key) : 0;
}

int oCGame::HandleLogicalKey(oCNpc* hero, int logicalKey) {
    switch (logicalKey) {
    case GAME_INVENTORY:
        if (ztimer.GetFrameTime() != 0 && hero->IsUnconscious()) return 0;
        if (EventManagerIdle(hero) && !hero->GetInteractMob()) {
            hero->OpenInventory(0);
            if (oCAniCtrl_Human* ani = hero->GetAnictrl()) ani->StopLookAtTarget();
        }
        return 1;
    case GAME_SCREEN_STATUS:
        // The key counts as consumed although nothing opens, so a raw meaning of the same key does
        // not fire instead.
        if (HeroHeldByScreen(hero)) return 1;
        CloseInventory(hero);
        hero->OpenScreen_Status();
        return 1;
    case GAME_SCREEN_LOG:
        if (HeroHeldByScreen(hero)) return 1;
        CloseInventory(hero);
        hero->OpenScreen_Log();
        return 1;
    case GAME_SCREEN_MAP: {
        oCAniCtrl_Human* ani = hero->GetAnictrl();
        const int bs = hero->GetBodyState();
        // Unlike status and log, a refused map returns 0. ani is tested for null before IsStanding
        // is called on it, so the order of the conditions matters.
        if (HeroHeldByScreen(hero) || hero->IsUnconscious() || hero->GetInteractMob() ||
            !EventManagerIdle(hero) || !ani || !ani->IsStanding() || bs == BS_SWIM || bs == BS_DIVE)
            return 0;
        // EventManagerIdle lets overlay messages through; they are dropped here before the map
        // opens.
        hero->ClearEM();
        CloseInventory(hero);
        hero->OpenScreen_Map();
        return 1;
    }
    case GAME_LOCK_TARGET:
        if (!oCNpc::s_bUseOldControls) oCNpc::s_bTargetLocked = oCNpc::s_bTargetLocked ? 0 : 1;
        return 1;
    default:
        return 0;
    }
}

// passOn becomes 1 only on the way out through a break, which means the key is unused here or, for
// F1 to F4 and F8, belongs to test mode. The returns inside the cases leave it 0, so their result
// is final.
int oCGame::HandleRawKey(oCNpc* hero, int key, int& passOn) {
    passOn = 0;
    const int mode = hero->GetWeaponMode();
    switch (key) {
    case DIK_1: {
        if (!CanDrawWeapon(hero)) return 1;
        if (oCMag_Book* book = hero->GetSpellBook()) book->Close(1);
        if (!zinput || !zinput->KeyToggled(DIK_1)) return 1;
        CloseInventory(hero);
        CloseContainer(hero);
        tWeaponAction a;
        // The comparison relies on the order of the NPC_WEAPON values: NPC_WEAPON_BOW and whatever
        // ranks above it are swapped for NPC_WEAPON_FIST, while the modes left to the last branch
        // are just put away.
        if (mode == NPC_WEAPON_NONE)
            a.draw = NPC_WEAPON_FIST;
        else if (mode == NPC_WEAPON_FIST || mode >= NPC_WEAPON_BOW)
            a.remove = true, a.draw = NPC_WEAPON_FIST;
        else
            a.remove = true;
        Apply(hero, a);
        return 1;
    }
    case DIK_2: {
        if (!CanDrawWeapon(hero)) return 1;
        if (!zinput || !zinput->KeyToggled(DIK_2)) return 1;
        if (oCMag_Book* book = hero->GetSpellBook()) book->Close(1);
        CloseInventory(hero);
        CloseContainer(hero);
        tWeaponAction a;
        // The draw asks for NPC_WEAPON_BOW whichever ranged weapon is equipped. With another
        // weapon in hand and no munition the action stays empty, so that weapon is not put away
        // for nothing.
        if (mode == NPC_WEAPON_NONE) {
            if (HasRangedWithMunition(hero)) a.draw = NPC_WEAPON_BOW;
        } else if (mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW) {
            a.remove = true;
        } else if (HasRangedWithMunition(hero)) {
            a.remove = true, a.draw = NPC_WEAPON_BOW;
        }
        Apply(hero, a);
        return 1;
    }
    case DIK_3: {
        if (!CanDrawWeapon(hero) || !hero->HasMagic()) return 1;
        if (!zinput || !zinput->KeyToggled(DIK_3)) return 1;
        CloseInventory(hero);
        CloseContainer(hero);
        tWeaponAction a;
        if (mode == NPC_WEAPON_NONE)
            a.draw = NPC_WEAPON_MAG;
        else if (mode == NPC_WEAPON_MAG)
            a.remove = true;
        else
            a.remove = true, a.draw = NPC_WEAPON_MAG;
        Apply(hero, a);
        return 1;
    }
    case DIK_F8:
        if (testMode) break;
        if (!zinput || !zinput->KeyPressed(DIK_LMENU) || !zinput->KeyPressed(DIK_LCONTROL)) return 0;
        {
            zVEC3 pos = hero->GetPositionWorld();
            hero->EmergencyResetPos(pos);
        }
        return 1;
    default:
        // The DirectInput codes for 4 to 9 and 0 follow one another in this order, so one range
        // test covers the seven spell keys.
        if (key >= DIK_4 && key <= DIK_0) {
            if (CanDrawWeapon(hero)) SpellKey(hero, key);
            return 1;
        }
        if (key >= DIK_F1 && key <= DIK_F4) {
            if (testMode) break;
            FarPlaneKey(key - DIK_F1 + 1);
            return 1;
        }
        break;
    }
    passOn = 1;
    return 0;
}

void oCGame::SpellKey(oCNpc* hero, int key) {
    int c = GetCharFromDIK(key, 0, 0);
    if (c == '0') c = '9' + 1;
    // The character counts on from '3': '4' gives 1, '9' gives 6, and '0', moved behind '9' first,
    // gives 7.
    const int number = c - '3';
    if (IsInventoryOpen(hero)) return;
    CloseContainer(hero);
    oCMag_Book* book = hero->GetSpellBook();
    const int magic = book && hero->HasMagic();
    const int mode = hero->GetWeaponMode();
    // the key of the spell in hand puts the magic away
    if (magic && mode == NPC_WEAPON_MAG && book->GetSelectedSpell() &&
        book->GetNoOfSpellByKey(number) == book->GetSelectedSpellNr() + 1) {
        Queue(hero, oCMsgWeapon::EV_REMOVEWEAPON, 0);
        return;
    }
    if (!magic) return;
    if (oCAniCtrl_Human* ani = hero->GetAnictrl();
        ani && ani->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM)
        return;
    // Positions count from 1 and front spells from 0, so position 3 selects front spell 2; 0 or
    // less means that no spell sits on this key.
    const int position = book->GetNoOfSpellByKey(number);
    if (position <= 0) return;
    book->SetFrontSpell(position - 1);
    if (oCSpell* spell = book->GetSelectedSpell(); spell && zCView::stdoutput) {
        zCView::stdoutput->PrintCXY(spell->GetName());
        zCView::stdoutput->PrintTimedCXY(spell->GetName(), 1000, nullptr);
    }
    // With the book open, choosing the spell is enough and no weapon message is queued.
    if (book->isOpen) return;
    if (mode == NPC_WEAPON_NONE)
        Queue(hero, oCMsgWeapon::EV_DRAWWEAPON, NPC_WEAPON_MAG);
    else if (mode != NPC_WEAPON_MAG)
        Apply(hero, tWeaponAction{true, NPC_WEAPON_MAG});
}

// number must be 1 to 4, since it also picks the default: 1 reads SHORTKEY1FARPLANEDIST and falls
// back to 0.8.
void oCGame::FarPlaneKey(int number) {
    zCWorld* w = GetWorld();
    zCSkyControler* sky = w ? w->GetActiveSkyControler() : nullptr;
    if (!sky || !zoptions) return;
    const zSTRING entry = zSTRING("SHORTKEY") + zSTRING(number) + "FARPLANEDIST";
    sky->SetFarZScalability(zoptions->ReadReal("GAME", entry, kFarPlaneDefaults[number - 1]));
}

void oCGame::SwitchCamToNextNpc() {
    oCWorld* w = GetGameWorld();
    if (!w) return;
    const zCListSort<oCNpc>& list = w->GetNpcList();
    // a selected character that left the game world is forgotten, never read
    if (s_switchCamNpc && !IsInGameWorld(s_switchCamNpc)) s_switchCamNpc = nullptr;
    // The AI debug display moves with the camera: it is read and switched off on the old character
    // and set on the new one.
    int showAI = 0;
    if (s_switchCamNpc && s_switchCamNpc->humanAI) {
        showAI = s_switchCamNpc->humanAI->GetShowAI();
        s_switchCamNpc->humanAI->SetShowAI(0);
    }
    // one pass over the list at most: without a character in a world nothing is chosen
    const int count = list.GetNumInList();
    oCNpc* found = nullptr;
    // A null from the list marks its end and sends the index back to 0, which costs one try; hence
    // count + 1 tries. With three characters and the index at 3, the first try resets and the next
    // three look at 0, 1 and 2.
    for (int tried = 0; tried <= count && !found; ++tried) {
        oCNpc* npc = list.Get(s_switchCamIndex);
        if (!npc) {
            s_switchCamIndex = 0;
            continue;
        }
        ++s_switchCamIndex;
        if (npc->GetHomeWorld()) found = npc;
    }
    if (!found) return;
    s_switchCamNpc = found;
    if (found->humanAI) found->humanAI->SetShowAI(showAI);
    if (zCAICamera* cam = zCAICamera::GetCurrent()) {
        cam->SetTarget(found);
        cam->ReceiveMsg(zCAMMSG_RESET);
    }
    // In test mode F4 gives the camera vob back to the game camera's AI, but it also wakes the
    // hero. A hero put to sleep by F6 is therefore left asleep, and the free camera stays.
    if (oCNpc::player && oCNpc::player->GetSleepingMode() != zVOB_SLEEPING) HandleEvent(DIK_F4);
}

void ToggleShowStateDebug(oCNpc* npc) {
    if (!npc) return;
    npc->showStateDebug = npc->showStateDebug ? 0 : 1;
    zERR_MESSAGE(1, 0,
                 zSTRING("U:NPC:") + npc->GetName(1) +
                     (npc->showStateDebug ? " Log actions on." : " Log actions off."));
}

// The loop leaves npc out, so that its old state survives to be flipped at the end: a second call
// for the same character flips his display back. With null, no one is left out.
void ToggleShowAI(oCNpc* npc) {
    oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr;
    if (w) {
        const zCListSort<oCNpc>& list = w->GetNpcList();
        for (int i = 0; i < list.GetNumInList(); ++i) {
            oCNpc* other = list.Get(i);
            if (other && other != npc && other->humanAI) other->humanAI->SetShowAI(0);
        }
    }
    if (npc && npc->humanAI) npc->humanAI->SetShowAI(npc->humanAI->GetShowAI() ? 0 : 1);
}
