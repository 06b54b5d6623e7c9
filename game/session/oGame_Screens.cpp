// The load and save screens with the progress bar that the session, the world's loading and
// the start-up scripts advance.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/session/oGame.h"
#include "game/session/oViewKorvadProgressBar.h"

namespace {

// The screen drawn and presented at once: the main loop is not running while a screen is open.
void ShowNow() {
    if (screen) screen->DrawItems();
    if (zrenderer) zrenderer->Vid_Blit(0, nullptr, nullptr);
}

// The bar redraws only when its value moved by more than this (percent).
constexpr int kBarMinStep = 3;

} // namespace

void oCGame::OpenLoadscreen(int gameStart, zSTRING worldName) {
    if (loadScreen) CloseLoadscreen();
    zERR_MESSAGE(5, 0, "B: GAME: OpenLoadscreen");
    RemoveStatusBars();
    loadScreen = new zCView(0, 0, 8192, 8192);
    if (screen) screen->InsertItem(loadScreen);
    zSTRING picture = zoptions ? zoptions->GetDirString(DIR_TEX_DESKTOP) : zSTRING();
    if (gameStart)
        picture += "loading.tga";
    else
        picture += "loading_" + zFILE_FILE(worldName).GetFilename() + ".tga";
    picture.Upper();
    loadScreen->InsertBack(picture);

    delete progressBar;
    progressBar = new oCViewKorvadProgressBar(4692, 1000, 7692, 1500);
    loadScreen->InsertItem(progressBar);
    progressBar->Init();
    // after Init, which sets the engine bar's least step back to 1
    progressBar->MinStep = kBarMinStep;
    ShowNow();
    if (world) world->SetProgressBar(progressBar);
    zERR_MESSAGE(5, 0, "B: GAME: OpenLoadscreen finished");
}

void oCGame::CloseLoadscreen() {
    delete progressBar;
    progressBar = nullptr;
    delete loadScreen;
    loadScreen = nullptr;
    if (world) world->SetProgressBar(nullptr);
}

void oCGame::OpenSavescreen(int withPicture) {
    if (saveScreen) CloseSavescreen();
    zERR_MESSAGE(5, 0, "B: GAM: OpenSavescreen ");
    RemoveStatusBars();
    if (withPicture && screen) {
        const int halfW = screen->anx(320) / 2, halfH = screen->any(200) / 2;
        saveScreen = new zCView(4096 - halfW, 4096 - halfH, 4096 + halfW, 4096 + halfH);
        screen->InsertItem(saveScreen);
        if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
        saveScreen->InsertBack(zSTRING("saving.tga"));
        delete progressBar;
        progressBar = new oCViewKorvadProgressBar(2000, 5700, 6192, 6900);
    }
    if (progressBar && saveScreen) {
        saveScreen->InsertItem(progressBar);
        progressBar->Init();
        progressBar->MinStep = kBarMinStep;
    }
    ShowNow();
    if (world) world->SetProgressBar(progressBar);
    zERR_MESSAGE(5, 0, "B: GAM: OpenSavescreen finished");
}

void oCGame::CloseSavescreen() {
    delete progressBar;
    progressBar = nullptr;
    delete saveScreen;
    saveScreen = nullptr;
    if (world) world->SetProgressBar(nullptr);
}
