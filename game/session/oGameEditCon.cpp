// The game's edit consoles (instance editor, AI, species and fight values) and the particle
// commands. Each console is made anew whenever its command runs, so it shows the values of
// that moment; copied values reach the live ones through the console's change function.
#include "engine/script/zParser.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"
#include "game/session/oWorld.h"

// Builds small consoles on request that edit live game values by name, and carries out the
// particle commands. An opening function replaces its console, loads copies where a value needs
// converting, and binds the rows to those copies or directly to the live members. After an edit
// the console calls its change function with the row's short name, and that function converts the
// copy and writes it to its target. The particle commands share one control, pfxc, which is made
// on demand and kept until Game_CloseParticleConsole deletes it.
zCConsole* edit_con = nullptr;
zCConsole* game_aiConsole = nullptr;
zCConsole* game_species_con = nullptr;
zCConsole* game_fight_con = nullptr;
oCParticleControl* pfxc = nullptr;

namespace {

// Degrees to radians, pi / 180: 45 degrees become about 0.785.
constexpr float kDegToRad = 0.017453292f;

// The AI console's copies.
int s_aiValues[6] = {};

// The species console's copies.
struct tSpecies {
    // Filled afresh by Game_OpenSpeciesConsole. The rows hold the addresses of these members, so
    // the struct has static storage and outlives the console.
    int jumpUp = 0, blDist = 0, blFlow = 0, blAmount = 0, disableAutoroll = 0, surfaceAlign = 0, range = 0;
    // Scaled for display: turn is the live speed times 1000, the two times are the live values
    // times 0.001.
    float turn = 0, swimTime = 0, diveTime = 0;
};
tSpecies s_species;
zSTRING& SpeciesBloodTexture() {
    static zSTRING* text = new zSTRING; // lives for the whole process, as the console points at it
    return *text;
}

// The pointer owns its console: the old one is deleted and the new one, or null, takes its place.
// Deleting null does nothing, so the first call needs no check. made must not be the console
// already held, or the pointer would be left dangling.
void Replace(zCConsole*& console, zCConsole* made) {
    delete console;
    console = made;
}

oCAniCtrl_Human* HeroAnictrl() {
    return oCNpc::player ? oCNpc::player->GetAnictrl() : nullptr;
}

} // namespace

// ---- instance editor ----

void Edit_Changed(const zSTRING& name) {
    // Only an edited ATTRIBUTE has a follow-up, a fresh check of the hero's model overlays; other
    // edits need nothing more here.
    if (name == "ATTRIBUTE" && oCNpc::player) oCNpc::player->CheckModelOverlays();
}

// The return value is 1 on every path, even when nothing could be edited; only reply tells the
// missing focus apart.
int Game_EditInstance(int mode, zSTRING& reply) {
    oCNpc* hero = oCNpc::player;
    zCVob* focus = hero ? hero->GetFocusVob() : nullptr;
    // Tested before zcon is hidden, so on a refusal zcon stays as it was.
    if (mode == 1 && !focus) {
        reply = "No focus Vob.";
        return 1;
    }
    if (mode == 0 && !hero) return 1;
    zcon.Hide();
    // The focus mode is set before oCNpcFocus::focus is read further down, so the console edits
    // the focus object in force after the switch.
    if (mode == 2) oCNpcFocus::SetFocusMode(3);
    Replace(edit_con, new zCConsole());
    edit_con->SetPos(0, 0);
    edit_con->SetParser(&parser);
    if (mode == 0) {
        // Only the hero gets the change function, because Edit_Changed works on oCNpc::player and
        // would refresh the wrong character for a focus object.
        edit_con->EditInstance(hero->GetInstance(), hero);
        edit_con->SetChangedFunc(Edit_Changed);
    } else if (mode == 1) {
        if (auto* npc = dynamic_cast<oCNpc*>(focus))
            edit_con->EditInstance(npc->GetInstance(), npc);
        else if (auto* item = dynamic_cast<oCItem*>(focus))
            edit_con->EditInstance(item->GetInstance(), item);
        // any other object leaves the console empty and hidden
    } else if (oCNpcFocus::focus) {
        edit_con->EditInstance(oCNpcFocus::GetFocusName(), oCNpcFocus::focus);
    }
    return 1;
}

// ---- AI console ----

void Game_ToggleAIConsole() {
    // The old console goes first, then the copies are reloaded. Calling this while the console is
    // open therefore gives a fresh one instead of closing it.
    Replace(game_aiConsole, nullptr);
    // the spawn settings are shared by every session
    s_aiValues[0] = static_cast<int>(oCSpawnManager::GetSpawnTime());
    s_aiValues[1] = static_cast<int>(oCSpawnManager::GetInsertRange());
    s_aiValues[2] = static_cast<int>(oCSpawnManager::GetRemoveRange());
    s_aiValues[3] = static_cast<int>(oCNpc::ai_scriptStateSkip);
    s_aiValues[4] = static_cast<int>(oCNpc::ai_messagesSkip);
    s_aiValues[5] = oCNpc::ai_baseEnabled;
    game_aiConsole = new zCConsole(0, 2500, "AI - Konsole");
    // The row number is also the index into s_aiValues, and Game_ChangeAIConsole uses the same
    // fixed indices and short names; a new or moved row must be changed in all three places. Each
    // pair is short name, then description, the reverse of InsertVar's order.
    static const char* const kVars[6][2] = {{"SPAWN", "Spawntime (ms)"},
                                            {"INSERT", "Spawn-Insert-Range (cm)"},
                                            {"REMOVE", "Spawn-Remove-Range (cm)"},
                                            {"SCRIPT", "Scriptstates skiptimer (ms)"},
                                            {"MESSAGES", "Messages skiptimer (ms)"},
                                            {"BASE", "Base AI enabled"}};
    for (int i = 0; i < 6; ++i)
        game_aiConsole->InsertVar(kVars[i][1], kVars[i][0], zCON_TYPE_INT, &s_aiValues[i], 1);
    game_aiConsole->SetChangedFunc(Game_ChangeAIConsole);
    game_aiConsole->Toggle();
}

// Writes back only the value whose short name arrives, so the other settings keep their exact
// values; an unknown name changes nothing.
void Game_ChangeAIConsole(const zSTRING& name) {
    if (name == "SPAWN") {
        oCSpawnManager::SetSpawnTime(static_cast<float>(s_aiValues[0]));
    } else if (name == "INSERT") {
        oCSpawnManager::SetInsertRange(static_cast<float>(s_aiValues[1]));
    } else if (name == "REMOVE") {
        oCSpawnManager::SetRemoveRange(static_cast<float>(s_aiValues[2]));
    } else if (name == "SCRIPT") {
        oCNpc::ai_scriptStateSkip = static_cast<float>(s_aiValues[3]);
        // The running timer restarts with the new interval, so nothing counted under the old one
        // carries over.
        oCNpc::ai_scriptStateSkipTimer = 0;
    } else if (name == "MESSAGES") {
        oCNpc::ai_messagesSkip = static_cast<float>(s_aiValues[4]);
        oCNpc::ai_messagesSkipTimer = 0;
    } else if (name == "BASE") {
        // Any positive entry becomes 1, zero and negative ones become 0.
        oCNpc::ai_baseEnabled = s_aiValues[5] > 0 ? 1 : 0;
    }
}

// ---- species console ----

void Game_OpenSpeciesConsole() {
    oCNpc* hero = oCNpc::player;
    oCAniCtrl_Human* ani = HeroAnictrl();
    if (!hero || !ani) return;
    Replace(game_species_con, nullptr);
    // Comes before the rows are bound and shown: the angle rows edit the Deg members, not the
    // radian angles that Game_SpeciesChanged writes.
    ani->InitAngleValuesForConsole();
    tSpecies& s = s_species;
    s.jumpUp = static_cast<int>(ani->GetJumpUpHeight());
    s.turn = hero->GetTurnSpeed() * 1000.0f;
    s.blDist = hero->bloodDistance;
    s.blFlow = hero->bloodFlow;
    s.blAmount = hero->bloodAmount;
    // Assigned into the existing string, so the address bound to the BL_TEX row stays the same.
    SpeciesBloodTexture() = hero->GetBloodTexture();
    float swim = 0, dive = 0, counter = 0;
    hero->GetSwimDiveTime(swim, dive, counter);
    s.swimTime = swim * 0.001f;
    s.diveTime = dive * 0.001f;
    // Shown inverted: autoRollEnabled 1 reads as DisableAutoroll 0. Game_SpeciesChanged turns it
    // round again.
    s.disableAutoroll = ani->autoRollEnabled ? 0 : 1;
    s.surfaceAlign = ani->surfaceAlign;
    s.range = hero->GetFightRange();

    zCConsole* con = new zCConsole(0, 1500, "Spezies abh\xE4ngige Konstanten");
    game_species_con = con;
    con->SetDim(6000, 6000);
    const auto var = [con](const char* name, const char* description, int type, void* address) {
        con->InsertVar(description, name, type, address, 1);
    };
    var("SLIDE1", "Slide-Winkel 1", zCON_TYPE_FLOAT, &ani->angleSlide1Deg);
    var("SLIDE2", "Slide-Winkel 2", zCON_TYPE_FLOAT, &ani->angleSlide2Deg);
    // MID, LOW, KNEE, CHEST and STEP are bound to the live members in their own unit, so an edit
    // takes effect without a branch in Game_SpeciesChanged.
    var("MID", "JumpUpMid bis", zCON_TYPE_FLOAT, &ani->jumpMidMaxHeight);
    var("LOW", "JumpUpLow bis", zCON_TYPE_FLOAT, &ani->jumpLowMaxHeight);
    var("KNEE", "Wasserh\xF6he Knie", zCON_TYPE_FLOAT, &ani->waterDepthKnee);
    var("CHEST", "Wasserh\xF6he Brust", zCON_TYPE_FLOAT, &ani->waterDepthChest);
    var("JUMPUP", "JumpUpHeight", zCON_TYPE_INT, &s.jumpUp);
    var("TURN", "TurnSpeed", zCON_TYPE_FLOAT, &s.turn);
    var("BL_DIST", "BloodDistance", zCON_TYPE_INT, &s.blDist);
    var("BL_FLOW", "BloodFlow", zCON_TYPE_INT, &s.blFlow);
    var("BL_AMOUNT", "BloodAmount", zCON_TYPE_INT, &s.blAmount);
    var("BL_TEX", "BloodTexture", zCON_TYPE_STRING, &SpeciesBloodTexture());
    var("SWIM_TIME", "SwimTime", zCON_TYPE_FLOAT, &s.swimTime);
    var("DIVE_TIME", "DiveTime", zCON_TYPE_FLOAT, &s.diveTime);
    var("DISABLE_AUTOROLL", "DisableAutoroll", zCON_TYPE_INT, &s.disableAutoroll);
    var("SURFACE_ALIGN", "SurfaceAlign", zCON_TYPE_INT, &s.surfaceAlign);
    var("STEP", "Stufenh\xF6he", zCON_TYPE_FLOAT, &ani->stepHeight);
    var("HEADING", "Climb-Wall Heading", zCON_TYPE_FLOAT, &ani->angleClimbHeadingDeg);
    var("HORIZ", "Climb-Wall Horiz.", zCON_TYPE_FLOAT, &ani->angleClimbHorizDeg);
    var("GROUND", "Climb-Ground", zCON_TYPE_FLOAT, &ani->angleClimbGroundDeg);
    var("RANGE", "Fight-Range", zCON_TYPE_INT, &s.range);
    con->SetChangedFunc(Game_SpeciesChanged);
    con->Toggle();
}

void Game_CloseSpeciesConsole() {
    Replace(game_species_con, nullptr);
}

// Takes the short names given in Game_OpenSpeciesConsole. The hero is looked up anew at each edit,
// and without one the edit is dropped.
void Game_SpeciesChanged(const zSTRING& name) {
    oCNpc* hero = oCNpc::player;
    oCAniCtrl_Human* ani = HeroAnictrl();
    if (!hero || !ani) return;
    tSpecies& s = s_species;
    if (name == "SLIDE1") {
        ani->slideAngle = ani->angleSlide1Deg * kDegToRad;
    } else if (name == "SLIDE2") {
        ani->maxGroundAngle = ani->angleSlide2Deg * kDegToRad;
    } else if (name == "JUMPUP") {
        // The entered height is not stored as such; the animation control derives its jump force
        // from it.
        ani->SetJumpUpForceByHeight(static_cast<float>(s.jumpUp));
    } else if (name == "TURN") {
        // Truncated to a whole number before scaling back: 200.7 gives 200 and a speed of 0.2. An
        // entry of 0.9 becomes 0, which stands for the default 150, so 0.15.
        const int t = static_cast<int>(s.turn);
        hero->turnSpeed = static_cast<float>(t ? t : 150) * 0.001f;
    } else if (name == "BL_DIST") {
        // Zero selects the default distance of 1000. The copy is left alone, so the default shows
        // up only when the console is opened again.
        hero->bloodDistance = s.blDist ? s.blDist : 1000;
    } else if (name == "BL_FLOW") {
        hero->bloodFlow = s.blFlow ? 1 : 0;
    } else if (name == "BL_AMOUNT") {
        hero->bloodAmount = s.blAmount ? s.blAmount : 10;
    } else if (name == "BL_TEX") {
        const zSTRING& tex = SpeciesBloodTexture();
        hero->bloodTexture = tex.IsEmpty() ? zSTRING("ZBLOODSPLAT2.TGA") : tex;
    } else if (name == "SWIM_TIME" || name == "DIVE_TIME") {
        // Both times are set in one call, so editing one passes the other's copy along with it.
        hero->SetSwimDiveTime(s.swimTime, s.diveTime);
    } else if (name == "DISABLE_AUTOROLL") {
        ani->autoRollEnabled = s.disableAutoroll ? 0 : 1;
    } else if (name == "SURFACE_ALIGN") {
        // Only the lowest two bits count, which keeps the value in 0 to 3: an entry of 5 becomes
        // 1.
        ani->surfaceAlign = s.surfaceAlign & 3;
    } else if (name == "HEADING") {
        ani->climbHeadingAngle = ani->angleClimbHeadingDeg * kDegToRad;
    } else if (name == "HORIZ") {
        ani->climbHorizAngle = ani->angleClimbHorizDeg * kDegToRad;
    } else if (name == "GROUND") {
        ani->climbGroundAngle = ani->angleClimbGroundDeg * kDegToRad;
    }
}

// ---- fight console ----

void Game_OpenFightConsole() {
    // The rows point straight at the static angles of oCNpc, so this console needs neither copies
    // nor a change function.
    Replace(game_fight_con, new zCConsole(0, 4000, "Kampfsystem"));
    game_fight_con->InsertVar("AutoAim H\xF6henwinkel", "UPANGLE", zCON_TYPE_INT, &oCNpc::angle_far_up, 1);
    game_fight_con->InsertVar("AutoAim Seitenwinkel", "SIANGLE", zCON_TYPE_INT, &oCNpc::angle_far_side, 1);
    game_fight_con->InsertVar("Nahkampf-Heading Winkel", "HEADING", zCON_TYPE_INT, &oCNpc::angle_near, 1);
    game_fight_con->Toggle();
}

// ---- particle effects ----

void Game_Particle_Changed(const zSTRING&) {
    // The name is not needed, as the control updates its internals as a whole whichever value
    // changed.
    if (pfxc) pfxc->UpdateInternals();
}

void Game_OpenParticleConsole(const zSTRING& name) {
    // Does not make the control itself; Game_ParticleCommand has it made before calling here.
    if (!pfxc) return;
    pfxc->SetPFXName(name);
    pfxc->BeginEditActive(Game_Particle_Changed);
}

void Game_CloseParticleConsole() {
    if (!pfxc) return;
    // Editing ends while the control still exists; the null afterwards lets ParticleControl make a
    // new one for the next command.
    pfxc->EndEditActive();
    delete pfxc;
    pfxc = nullptr;
}

namespace {

// The control over the session's game world, made on first use (null without one).
oCParticleControl* ParticleControl() {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!pfxc && world) pfxc = new oCParticleControl(world);
    return pfxc;
}

} // namespace

int Game_ParticleCommand(const zSTRING& word1, const zSTRING& word3, const zSTRING& word4, zSTRING& reply) {
    // Handled ahead of the world and hero checks, since it needs only an existing control and
    // makes none just to delete from it. Without one, reply stays untouched.
    if (word1 == "DELETE") {
        if (pfxc) {
            pfxc->DeleteLastPFX();
            reply = "ParticleFX deleted";
        }
        return 1;
    }
    // without a game world there is nothing to make the control over, without a hero no place
    if (!ogame || !ogame->GetGameWorld() || !oCNpc::player) return 1;
    oCParticleControl* control = ParticleControl();
    if (word1 == "EDIT") {
        if (!control) return 1;
        zcon.Hide();
        Game_OpenParticleConsole(word3);
    } else if (word1 == "START") {
        if (control) {
            control->SetPFXName(word3);
            if (word4.IsEmpty()) {
                oCNpc* hero = oCNpc::player;
                // The start position must be set before the effect starts. It lies 200 units ahead
                // of the hero: from (0, 0, 0) with the view along (0, 0, 1) that is (0, 0, 200).
                control->SetStartPos(hero->GetPositionWorld() + hero->GetAtVectorWorld() * 200.0f);
                control->StartActivePFX();
            }
        }
        reply = word3 + " started.";
    } else if (word1 == "CREATE") {
        // CreateNewPFX answers with a text: an empty one counts as success, any other becomes the
        // reply in place of the success message.
        const zSTRING refused = control ? control->CreateNewPFX(word3) : zSTRING();
        reply = refused.IsEmpty() ? word3 + " created." : refused;
    }
    return 1;
}
