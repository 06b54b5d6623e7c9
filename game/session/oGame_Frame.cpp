// The game frame: the simulation-only frames after entering a world and the full frame, the
// pause, the developer displays of the frame and the hero's threat state.
#include "game/shell/oGameStartup.h"
#include "game/shell/oPlayerStats.h"
#include "engine/window/zVideo_Win32.h"
#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/world/zSkyControler.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zViewDraw.h"
#include "engine/ui/zview.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Stats.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oInformationManager.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

namespace {

// The player statistics read the session's clock.
class oCGameClockStats : public oCStatsGameClock {
public:
    explicit oCGameClockStats(oCWorldTimer* timer) : m_timer(timer) {}
    void GetTime(int& day, int& hour, int& minute) const override {
        day = m_timer->GetDay();
        m_timer->GetTime(hour, minute);
    }

private:
    oCWorldTimer* m_timer;
};

// Length of the simulation-only period after entering a world (ms of frame time).
constexpr float kEnterWorldSimulationMs = 2500.0f;

} // namespace

void oCGame::Render() {
    if (!testMode && enterWorldSimulation) {
        // the world settles (characters fall onto the floor, resources come in) before it shows
        if (world) world->AdvanceClock(timeStep);
        ztimer.FrameUpdate();
        if (camera) camera->Activate();
        if (world) world->MoveVobs();
        if (zresMan) zresMan->DoFrameActivity();
        if (spawnManager) spawnManager->CheckInsertNpcs();
        enterWorldSimulationTime += ztimer.GetFrameTimeF();
        if (enterWorldSimulationTime >= kEnterWorldSimulationMs) {
            enterWorldSimulation = 0;
            enterWorldSimulationTime = 0;
        }
        return;
    }

    if (zrenderer) zrenderer->BeginFrame();
    if (gLogStatistics && oCNpc::player && worldTimer) {
        const oCNpcStats hero(oCNpc::player);
        const oCGameClockStats clock(worldTimer);
        LogStatistics(&hero, &clock);
    }
    if (!game_holdtime && worldTimer) worldTimer->Timer();
    if (world && worldTimer)
        if (zCSkyControler* sky = world->GetActiveSkyControler()) sky->SetTime(worldTimer->GetSkyTime());
    if (world && camera) world->Render(*camera);
    ztimer.FrameUpdate();
    if (spawnManager) spawnManager->CheckInsertNpcs();
    oCNpc::ProcessAITimer();

    // after a level change this frame's picture is the loading screen's last: the desktop drawn
    // over it would stay on that screen through the settling frames, which present it unchanged
    bool levelChanged = false;
    if (changeLevelPending) {
        zERR_MESSAGE(5, 0, "B: GAM: Start changing level");
        ChangeLevel(changeLevelWorld, changeLevelStartVob);
        zERR_MESSAGE(5, 0, "B: GAM: Level changed suucessfully");
        levelChanged = true;
    }

    if (showDesktop && !levelChanged) {
        // a dialogue whose message is no longer dispatched still ends
        oCInformationManager* dialogue = oCInformationManager::S_GetIfMade();
        if (dialogue && dialogue->WaitingForEnd()) dialogue->Update();
        RenderWaynet();
        ShowDebugInfos();
        UpdatePlayerStatus();
        if (screen) screen->DrawItems();
        oCItemContainer::Container_PrepareDraw();
        oCItemContainer::Container_Draw();
        if (showWayBoxes) rtnMan.DrawWayBoxes();
        if (showFreePoints) ShowFreePoints();
        zCViewDraw::GetScreen().Render();
    }
    if (zrenderer) zrenderer->Vid_Unlock();
    oVardel_PerFrame();
    CheckObjectRoutines();
    if (world) world->AdvanceClock(timeStep);
    if (zrenderer) zrenderer->EndFrame();
    // a single step of a paused game lasts one frame
    if (paused) timeStep = 0.0f;
}

void oCGame::RenderBlit() {
    if (zrenderer) zrenderer->Vid_Blit(1, nullptr, nullptr);
}

void oCGame::Pause(int noPauseSign) {
    if (paused) return;
    zERR_MESSAGE(5, 0, "B: GAM: Game paused");
    if (!noPauseSign && screen) {
        if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
        delete pauseScreen;
        // sized to its text and kept at the bottom middle, clear of the titles of the screens that
        // pause the game (journal, status, save)
        const zSTRING sign("PAUSED");
        const int w = screen->FontSize(sign) + 2 * screen->anx(8), h = screen->FontY() + 2 * screen->any(4);
        pauseScreen = new zCView(4096 - w / 2, 8192 - 100 - h, 4096 + w / 2, 8192 - 100);
        screen->InsertItem(pauseScreen);
        pauseScreen->PrintCXY(sign);
        if (zrenderer) zrenderer->BeginFrame();
        screen->DrawItems();
        if (zrenderer) zrenderer->EndFrame();
    }
    paused = 1;
    timeStep = 0.0f;
}

void oCGame::Unpause() {
    if (!paused) return;
    zERR_MESSAGE(5, 0, "B: GAM: Game unpaused");
    if (pauseScreen) {
        if (screen) screen->RemoveItem(pauseScreen);
        delete pauseScreen;
        pauseScreen = nullptr;
    }
    if (screen) screen->DrawItems();
    paused = 0;
    timeStep = -1.0f;
}

void oCGame::TriggerChangeLevel(const zSTRING& worldFile, const zSTRING& startVob) {
    changeLevelPending = 1;
    changeLevelWorld = worldFile;
    changeLevelStartVob = startVob;
}

void oCGame::ChangeLevel(const zSTRING& worldFile, const zSTRING& startVob) {
    PerformChangeLevel(worldFile, startVob);
}

void oCGame::RenderWaynet() {
    if (!drawWaynet || !world || !camera) return;
    if (zCWayNet* net = world->GetWayNet()) net->Draw(camera);
}

void oCGame::ShowDebugInfos() {
    // a character picked by J that has left the game world since is forgotten, never read
    if (debugNpc && !IsInGameWorld(debugNpc)) debugNpc = nullptr;
    auto* view = dynamic_cast<zCView*>(viewport);
    if (!view) return;
    const int f = view->FontY();
    auto number = [](int v) { return zSTRING(v); };
    if (showFrameInfo) {
        zTRnd_Stats stats{};
        if (zrenderer) zrenderer->GetStatistics(stats);
        view->Print(0, 0, number(vidGetFPSRate()) + " fps");
        view->Print(0, f, number(stats.numTrisRendered) + " tris");
    }
    if (showRanges) {
        zTRnd_Stats stats{};
        if (zrenderer) zrenderer->GetStatistics(stats);
        if (zCCamera::activeCam)
            view->Print(0, 2 * f + 1200, "farclipz: " + zSTRING(zCCamera::activeCam->GetFarClipZ()));
        zCWorld* heroWorld = oCNpc::player ? oCNpc::player->GetHomeWorld() : nullptr;
        if (zCSkyControler* sky = heroWorld ? heroWorld->GetActiveSkyControler() : nullptr) {
            view->Print(0, 3 * f + 1200, "userFogFar: " + zSTRING(sky->GetFarZ()));
            view->Print(0, 4 * f + 1200, "userFogFarScale: " + zSTRING(sky->GetFarZScalability()));
        }
        view->Print(0, 0, number(stats.numTrisRendered) + " tris");
    }
    if (showTime && worldTimer && screen) {
        const zSTRING time = worldTimer->GetTimeString();
        screen->Print(8191 - screen->FontSize(time), 0, time);
    }
    if (showAniInfo && oCNpc::player)
        if (zCModel* model = oCNpc::player->GetModel()) {
            model->PrintStatus(0, 6000);
            model->ShowAniList(6200);
        }
    if (game_species_con && game_species_con->IsVisible()) game_species_con->Update();
    if (debugNpc) rtnMan.ShowRoutine(0, 1500, debugNpc);
}

int oCGame::GetHeroStatus() {
    auto* ai = oCNpc::player ? dynamic_cast<oCAIHuman*>(oCNpc::player->GetAI()) : nullptr;
    return ai ? ai->GetEnemyThreat() : 0;
}

void oCGame::SetShowNews(oCNpc* npc) {
    oCWorld* w = GetGameWorld();
    if (!w) return;
    w->GetNpcList().ForEach([npc](oCNpc* other) { other->SetShowNews(other == npc ? 1 : 0); });
}
