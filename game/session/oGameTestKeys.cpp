// The developer keys of test mode and the waynet editor that Ctrl+U starts.
#include "game/shell/oGameStartup.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/world/zSkyControler.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_States.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oGameKeys.h"
#include "game/session/oWorld.h"
#include "game/session/oInformationManager.h"

using namespace dinput7;

namespace {

// The waynet editor's name for the next new waypoint and its two chosen waypoints.
zSTRING& WaypointName() {
    // Built on first use and never deleted, so its life does not depend on the order in which
    // static objects are set up and torn down.
    static zSTRING* name = new zSTRING("A");
    return *name;
}
// The two choices hold no reference. IA_TestWay checks both against the network before it handles
// a key, and S_ResetWaynetEditor clears them.
zCWaypoint* s_wp1 = nullptr;
zCWaypoint* s_wp2 = nullptr;

bool Pressed(int key) {
    return zinput && zinput->KeyPressed(key);
}
bool Shift() {
    return Pressed(DIK_LSHIFT) || Pressed(DIK_RSHIFT);
}

void Print(const zSTRING& text) {
    zCView::PrintDebug(text);
}

void LightDirty(zCWorld* world) {
    if (zCSkyControler* sky = world ? world->GetActiveSkyControler() : nullptr) sky->SetLightDirty();
}

void CameraReset() {
    if (zCAICamera* cam = zCAICamera::GetCurrent()) cam->ReceiveMsg(zCAMMSG_RESET);
}

void SetFreeLook(int on) {
    freeLook = on;
}

void ExitInfoManager() {
    oCInformationManager::GetInformationManager().Exit();
}

// The vob leaves the world and comes back at the top of its tree.
void ReAdd(zCWorld* world, zCVob* vob) {
    // The extra reference keeps the vob alive while no world holds it; without it the removal
    // could destroy the vob before AddVob.
    vob->AddRef();
    world->RemoveVob(vob);
    world->AddVob(vob);
    vob->Release();
}

// Both collision tests go off so that they do not hinder placing the vob. DIK_K switches them on
// again after its jump, the other callers leave them off.
void CollisionOff(zCVob* vob) {
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
}

// A new waypoint at the hero with the editor's name; the name moves on by one letter.
zCWaypoint* NewWaypoint(zCWorld* world, oCNpc* hero) {
    zCWayNet* net = world->GetWayNet();
    if (!net) return nullptr;
    zSTRING& name = WaypointName();
    auto* vob = new zCVobWaypoint();
    vob->SetVobName(name);
    world->AddVob(vob);
    CollisionOff(vob);
    vob->SetPositionWorld(hero->GetPositionWorld());
    vob->SetHeadingAtWorld(hero->GetAtVectorWorld());
    zCWaypoint* wp = zfactory ? zfactory->CreateWaypoint() : nullptr;
    if (!wp) wp = new zCWaypoint;
    wp->Init(vob);
    wp->SetName(name);
    // Gives up the reference from new; the world the vob was added to keeps it from here on.
    vob->Release();
    // The step comes after SetName, so the first waypoint is still called A and B waits for the
    // next; an empty name has no character to raise.
    if (!name.IsEmpty()) name[0] = static_cast<char>(static_cast<const zSTRING&>(name)[0] + 1);
    net->InsertWaypoint(wp);
    return wp;
}

// A one-line input view over the screen; the typed text.
zSTRING AskLine(const zSTRING& start, int maxLength) {
    auto* view = new zCView(0, 3500, 8191, 4100);
    if (screen) screen->InsertItem(view);
    zSTRING text = start;
    zSTRING typed = view->Input(maxLength, text);
    // The view must leave the screen before the delete, or the screen would hold a pointer to a
    // dead view.
    if (screen) screen->RemoveItem(view);
    delete view;
    return typed;
}

} // namespace

int oCGame::S_TestKeys(int key) {
    return ogame ? ogame->TestKeys(key) : 0;
}

// Answers 1 for a consumed key and 0 for one left over. Every key counts as consumed when there is
// no hero, and while editWaynet is set all of them go to IA_TestWay, so a letter such as C or E
// has another meaning there. The world, the camera vob and the focus may be null, so a case that
// uses them has to test them.
int oCGame::TestKeys(int key) {
    oCNpc* hero = oCNpc::player;
    if (!hero) return 1;
    if (editWaynet) return IA_TestWay(key);
    zCWorld* world = GetWorld();
    zCVob* focus = hero->GetFocusVob();
    oCNpc* focusNpc = hero->GetFocusNpc();
    const bool alt = Pressed(DIK_LMENU), ctrl = Pressed(DIK_LCONTROL), lshift = Pressed(DIK_LSHIFT);
    zCVob* camVob = GetCameraVob();

    switch (key) {
    case DIK_5:
    case DIK_6: {
        if (!camera) return 1;
        // Starts from the camera's present far clip and not from the old clipRange, so a change
        // made elsewhere is built upon.
        clipRange = camera->GetFarClipZ() + (key == DIK_5 ? -100.0f : 100.0f);
        SetRanges();
        Print("< FarClip " + zSTRING(static_cast<int>(camera->GetFarClipZ())) + " >\n");
        return 1;
    }
    case DIK_7:
    case DIK_8: {
        if (zrenderer) {
            // The renderer's current fog start replaces the stored value first; without a renderer
            // the stored one is stepped. The lower limit is 0: 50 less 100 ends at 0.
            float nearZ = fogRange, farZ = 0;
            zTRnd_FogMode mode{};
            zrenderer->GetFogRange(nearZ, farZ, mode);
            fogRange = nearZ;
        }
        fogRange += key == DIK_7 ? -100.0f : 100.0f;
        if (fogRange < 0) fogRange = 0;
        SetRanges();
        Print("< Fog " + zSTRING(fogRange) + ">\n");
        return 1;
    }
    case DIK_9:
    case DIK_0: {
        const int step = key == DIK_9 ? -100 : 100;
        if (Shift()) {
            playerLightInt += step;
            if (playerLightInt < 0) playerLightInt = 0;
            LightDirty(world);
            Print("< CamLight: " + zSTRING(playerLightInt) + ">\n");
        } else if (playerLight && (key == DIK_9 || textView)) {
            playerLightRange += static_cast<float>(step);
            if (playerLightRange < 0) playerLightRange = 0;
            playerLight->SetRange(playerLightRange, 1);
            LightDirty(world);
            Print("< PlayerLight: " + zSTRING(playerLightRange) + ">\n");
        }
        return 1;
    }
    case DIK_BACK: {
        oCAIHuman* ai = hero->humanAI;
        // The key alternates: in sprint mode it just ends the sprint, otherwise it puts the weapon
        // away and starts one.
        if (ai && ai->sprintMode) {
            ai->SetSprintMode(0);
            return 1;
        }
        if (hero->GetWeaponMode() >= NPC_WEAPON_FIST)
            hero->GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0), hero);
        oCNpcFocus::SetFocusMode(0);
        if (ai) {
            ai->SetCamMode("CAMMODNORMAL", 0);
            ai->SetSprintMode(1);
        }
        return 1;
    }
    case DIK_E:
        if (alt) {
            Game_OpenSpeciesConsole();
        } else if (zCModel* model = hero->GetModel(); model && !model->modelProtoList.IsEmpty()) {
            model->modelProtoList[0]->DescribeTree(nullptr, 0);
        }
        return 1;
    case DIK_T:
        if (alt) {
            if (world) world->PrintStatus();
        } else if (lshift) {
            hero->ToggleShowDebug();
        } else if (auto* v = dynamic_cast<oCVob*>(focus)) {
            v->ToggleShowDebug();
        }
        return 1;
    case DIK_Y:
        hero->GetEM()->OnMessage(
            new oCMsgMovement(oCMsgMovement::EV_ROBUSTTRACE,
                              hero->GetPositionWorld() + hero->GetAtVectorWorld() * 1000.0f),
            nullptr);
        return 1;
    case DIK_U:
        if (alt) {
            drawWaynet = drawWaynet ? 0 : 1;
        } else if (ctrl) {
            zCView::SetShowDebug(1);
            Print("< Waynet - Mode an >\n");
            drawWaynet = 1;
            // From the next key on TestKeys hands over to IA_TestWay until Ctrl+W clears the flag.
            // drawWaynet stays on after that; Alt+U turns it off.
            editWaynet = 1;
        } else if (lshift) {
            if (zCWayNet* net = world ? world->GetWayNet() : nullptr) net->CorrectHeight();
            Print("< Waynet - Correction.>\n");
        }
        return 1;
    case DIK_O:
        if (alt) {
            zCView::SetShowDebug(zCView::GetShowDebug() ? 0 : 1);
            if (textView)
                textView->Printwin(zCView::GetShowDebug() ? "Debug Infos an.\n" : "Debug Infos aus.\n");
        } else if (focusNpc) {
            focusNpc->SetAsPlayer();
        }
        return 1;
    case DIK_P:
        if (alt && textView) {
            const zVEC3 p = hero->GetPositionWorld();
            textView->Printwin("Position :" + zSTRING(p.x) + "/" + zSTRING(p.y) + "/" + zSTRING(p.z) + "\n");
        }
        return 1;
    case DIK_LBRACKET:
        zCAICamera::bCamChanges = zCAICamera::bCamChanges ? 0 : 1;
        Print(zCAICamera::bCamChanges ? "< Camera-Changes an. >\n" : "< Camera-Changes aus. >\n");
        return 1;
    case DIK_G:
        // With Shift and no character in focus, ToggleShowAI gets null and switches all displays
        // off.
        if (ctrl)
            ToggleShowStateDebug(focusNpc);
        else if (lshift)
            ToggleShowAI(focusNpc);
        else
            ToggleShowAI(hero);
        return 1;
    case DIK_H:
        if (lshift) {
            if (focus) {
                focus->OnDamage(hero, hero, 5.0f, 8, focus->GetPositionWorld());
                hero->SetFocusVob(nullptr);
            }
        } else if (ctrl) {
            hero->GetEM()->OnDamage(nullptr, nullptr, 10.0f, 40, hero->GetAtVectorWorld());
        } else {
            hero->GetEM()->OnDamage(hero, hero, 10.0f, 4, hero->GetPositionWorld());
        }
        return 1;
    case DIK_J:
        debugNpc = focusNpc;
        return 1;
    case DIK_K:
        if (alt) {
            Game_OpenFightConsole();
        } else {
            // With collision off the jump of 300 units is not stopped by what lies between.
            // Collision comes back on at the new place, and the camera is reset because the hero
            // did not walk there.
            CollisionOff(hero);
            hero->SetPositionWorld(hero->GetPositionWorld() + hero->GetAtVectorWorld() * 300.0f);
            hero->SetCollDetStat(1);
            hero->SetCollDetDyn(1);
            CameraReset();
        }
        return 1;
    case DIK_C:
        if (focusNpc) {
            if (lshift) {
                // SELF and OTHER have to be set before the state starts, since its script
                // functions refer to the characters by these names.
                parser.SetInstance("SELF", focusNpc);
                parser.SetInstance("OTHER", hero);
                focusNpc->state.StartAIState("ZS_FOLLOW_PC", 0, 0, 0.0f, 0);
            } else {
                focusNpc->SetEnemy(hero);
                focusNpc->state.StartAIState("ZS_ATTACK", 0, 0, 0.0f, 0);
            }
        }
        return 1;
    case DIK_V:
        return 1;
    case DIK_MULTIPLY:
    case DIK_DIVIDE: {
        if (!zrenderer) return 1;
        float gamma = zrenderer->Vid_GetGammaCorrection() + (key == DIK_MULTIPLY ? 0.1f : -0.1f);
        // Limited to 0 to 2 before it is stored, so the option and the renderer get the same
        // value: 1.95 plus 0.1 becomes 2.0, not 2.05.
        if (gamma > 2.0f) gamma = 2.0f;
        if (gamma < 0.0f) gamma = 0.0f;
        if (zoptions) zoptions->WriteReal("VIDEO", "zVidGamma", gamma, 0);
        zrenderer->Vid_SetGammaCorrection(gamma, 0.5f, 0.5f);
        Print("< Gamma " + zSTRING(gamma) + ">\n");
        return 1;
    }
    case DIK_F2:
        Game_OpenConsole();
        return 1;
    case DIK_F3:
        Game_ToggleScreenMode();
        return 1;
    case DIK_F4: {
        // Shift keeps the camera vob where it hangs in the world tree. Without it ReAdd moves the
        // vob to the top, which ends the attachment to the hero made by F7.
        const bool keepPlace = lshift;
        if (keepPlace) {
            sysIdle(100);
            oCInformationManager::GetInformationManager().ToggleStatus();
        }
        if (camVob) {
            CollisionOff(camVob);
            if (world && !keepPlace) ReAdd(world, camVob);
            Print("< Game Camera.>\n");
            // Takes the place of the free camera AI that F6 may have set; the steps below undo
            // F6's free look and the hero's sleep as well.
            camVob->SetAI(GetCameraAI());
            camVob->SetSleeping(0);
        }
        SetFreeLook(0);
        hero->SetSleeping(0);
        return 1;
    }
    case DIK_F5:
        if (ctrl) return 0;
        hero->SetShowVisual(!hero->GetShowVisual());
        hero->SetSleeping(0);
        Print("< Move Player - Model.>\n");
        if (camVob) camVob->SetSleeping(1);
        return 1;
    case DIK_F6:
        if (camVob && world) {
            CollisionOff(camVob);
            ReAdd(world, camVob);
            camVob->SetHeadingYWorld(hero);
            auto* ai = new oCAICamera();
            camVob->SetAI(ai);
            // The vob holds the AI after SetAI, so the reference from new is given up.
            ai->Release();
            camVob->SetSleeping(0);
        }
        hero->SetShowVisual(!hero->GetShowVisual());
        hero->SetSleeping(1);
        SetFreeLook(1);
        return 1;
    case DIK_F7:
        if (camVob && world) {
            CollisionOff(camVob);
            hero->SetShowVisual(!hero->GetShowVisual());
            // As in ReAdd, the reference carries the vob over the time outside the world. Its
            // rotation is cleared before it becomes the hero's child, so the old view direction is
            // not carried along.
            camVob->AddRef();
            world->RemoveVob(camVob);
            camVob->ResetRotationsWorld();
            world->AddVobAsChild(camVob, hero);
            camVob->Release();
            Print("< Third Person.>\n");
            camVob->SetSleeping(1);
            hero->SetSleeping(0);
        }
        return 1;
    case DIK_F8: {
        if (lshift) {
            // A copy is passed, so startPos stays as it is whatever ResetPos does with its
            // argument. Without Shift the hero is reset 150 units above his own place.
            zVEC3 pos = startPos;
            hero->ResetPos(pos);
            CameraReset();
        } else {
            zVEC3 pos = hero->GetPositionWorld() + zVEC3(0, 150, 0);
            hero->ResetPos(pos);
        }
        ExitInfoManager();
        return 1;
    }
    case DIK_F9:
        if (alt) {
            if (zresMan) zresMan->PurgeCaches(nullptr);
            return 1;
        }
        if (ctrl) return 0;
        paused = paused ? 0 : 1;
        // timeStep is 0 while paused, F10 sets it to 0.04 for a step, and leaving the mode sets
        // -1.
        timeStep = paused ? 0.0f : -1.0f;
        Print(paused ? "< Single-step an >\n" : "< Single-step aus >\n");
        return 1;
    case DIK_F10:
        if (paused) {
            timeStep = 0.04f;
            zerr.Message("step");
        }
        return 1;
    case DIK_NUMPAD4:
        if (hero->GetTalentSkill(8) == 1) {
            hero->SetTalentSkill(8, 0);
            Print("< Schleichen aus. >\n");
        } else {
            hero->SetTalentSkill(8, 1);
            Print("< Schleichen an. >\n");
        }
        return 1;
    case DIK_SUBTRACT:
    case DIK_ADD: {
        const int step = key == DIK_SUBTRACT ? -100 : 100;
        playerLightInt += step;
        fogRange += static_cast<float>(step);
        clipRange += static_cast<float>(step);
        SetRanges();
        Print("< Light: " + zSTRING(playerLightInt) + " Fog: " + zSTRING(static_cast<int>(fogRange)) + ">\n");
        return 1;
    }
    case DIK_F11:
        if (s_switchCamNpc && !IsInGameWorld(s_switchCamNpc)) s_switchCamNpc = nullptr;
        if (oCNpc* npc = s_switchCamNpc) {
            // Read before the switch because the replayed F4 wakes the character, who is the hero
            // by then; his sleeping mode is put back afterwards. The pointer is cleared last, so
            // the next Home key starts without an old choice.
            const zTVobSleepingMode sleeping = npc->GetSleepingMode();
            npc->SetAsPlayer();
            npc->SetVobName("ABCD");
            if (npc->humanAI) npc->humanAI->SetShowAI(0);
            HandleEvent(DIK_F4);
            npc->SetSleepingMode(sleeping);
            s_switchCamNpc = nullptr;
        }
        return 1;
    case DIK_F12:
        if (alt && focusNpc)
            hero->GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PROCESSINFOS, focusNpc),
                                     hero);
        return 1;
    case DIK_HOME:
        SwitchCamToNextNpc();
        return 1;
    default:
        return 0;
    }
}

// Needs a hero and a waynet; otherwise the key is not consumed. In a fresh editor, N makes
// waypoint A, C makes B and joins it to A, and another C makes C and joins it to B, because s_wp1
// moves on to the newest waypoint.
int oCGame::IA_TestWay(int key) {
    oCNpc* hero = oCNpc::player;
    zCWorld* world = GetWorld();
    zCWayNet* net = world ? world->GetWayNet() : nullptr;
    if (!hero || !net) return 0;
    // a chosen waypoint that left the network (deleted, another level) is forgotten, never read
    if (s_wp1 && !net->HasWaypoint(s_wp1)) s_wp1 = nullptr;
    if (s_wp2 && !net->HasWaypoint(s_wp2)) s_wp2 = nullptr;
    const bool ctrl = Pressed(DIK_LCONTROL), lshift = Pressed(DIK_LSHIFT);
    switch (key) {
    case DIK_N:
        if (zCWaypoint* wp = NewWaypoint(world, hero)) s_wp1 = wp;
        return 1;
    case DIK_C:
        if (s_wp1) {
            if (zCWaypoint* wp = NewWaypoint(world, hero)) {
                s_wp2 = wp;
                net->CreateWay(s_wp1, s_wp2);
                // Both choices now name the new waypoint, a case that deleting has to allow for.
                s_wp1 = wp;
            }
        }
        return 1;
    case DIK_1:
    case DIK_2: {
        // A reference to the pointer, so the assignment below changes the choice itself. A null
        // result clears it.
        zCWaypoint*& chosen = key == DIK_1 ? s_wp1 : s_wp2;
        chosen = net->GetNearestWaypoint(hero->GetPositionWorld());
        if (chosen)
            Print(zSTRING(key == DIK_1 ? "< Select WP1 " : "< Select WP2 ") + chosen->GetName() + ">\n");
        return 1;
    }
    case DIK_W:
        if (ctrl) {
            Print("< Waynet - Mode aus >\n");
            editWaynet = 0;
        } else if (s_wp1 && s_wp2) {
            net->CreateWay(s_wp1, s_wp2);
        }
        return 1;
    case DIK_D:
        if (ctrl) {
            if (s_wp1) {
                // After C both choices name one waypoint; the second is cleared first so that it
                // does not outlive the deleted object.
                if (s_wp2 == s_wp1) s_wp2 = nullptr;
                net->DeleteWaypoint(s_wp1);
                s_wp1 = nullptr;
            }
        } else if (lshift && s_wp1 && s_wp2) {
            net->DeleteWay(s_wp1, s_wp2);
        }
        return 1;
    case DIK_A:
        net->CorrectHeight();
        return 1;
    case DIK_E:
        if (s_wp1) {
            // The current name is the starting text. What comes back is taken as it is, even when
            // empty, and goes to the waypoint and its vob so that the two names agree.
            const zSTRING name = AskLine(s_wp1->GetName(), 30);
            s_wp1->SetName(name);
            if (zCVobWaypoint* vob = s_wp1->GetVob()) vob->SetVobName(name);
        }
        return 1;
    case DIK_B:
        // the eight characters are asked for and change nothing
        if (s_wp1) AskLine(zSTRING(), 8);
        return 1;
    default:
        return 0;
    }
}

// Puts name and choices back to their first state without touching editWaynet or drawWaynet, so a
// running edit mode goes on.
void oCGame::S_ResetWaynetEditor() {
    WaypointName() = "A";
    s_wp1 = s_wp2 = nullptr;
}
