#pragma once
// Test support for the game console and the test keys: the keys fixture's session and hero on
// a screen of 800 x 600 with the grid font, so that consoles show and printed lines are kept.
#include "engine/ui/zConsole.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "tests/engine/ui/zview_fixture.h"
#include "tests/game/session/keys_fixture.h"

#include <string>

namespace consoletest {

// Keeps gamma, fog range and screen mode besides what the view renderer records.
struct GammaRenderer : uitest::RecordingRenderer {
    float gamma = 0.5f;
    float fogNear = 0;
    zTRnd_ScreenMode mode = zRND_SCRMODE_WINDOWED;
    void Vid_SetGammaCorrection(float g, float, float) override { gamma = g; }
    float Vid_GetGammaCorrection() override { return gamma; }
    void SetFogRange(float nearZ, float, zTRnd_FogMode) override { fogNear = nearZ; }
    void GetFogRange(float& nearZ, float& farZ, zTRnd_FogMode&) override { nearZ = fogNear, farZ = 0; }
    void Vid_SetScreenMode(zTRnd_ScreenMode m) override { mode = m; }
    zTRnd_ScreenMode Vid_GetScreenMode() override { return mode; }
};

struct ScreenTest : keystest::KeysTest {
    GammaRenderer rnd;
    tFakeRenderer textures;
    zCRenderer* savedRenderer = nullptr;

    void SetUp() override {
        keystest::KeysTest::SetUp();
        savedRenderer = zrenderer;
        zrenderer = &rnd;
        zCTextureRendererLink::S_SetActive(&textures);
        zfontman = new zCFontMan;
        testsupport::WriteFileBytes(root + "/TEXTURES/FONT_DEFAULT.TGA", uitest::GridFont().Tga());
        zFILE::FlushDirectoryCache();
        zfontman->Load(zSTRING("FONT_DEFAULT.TGA"));
        zCView::SetMode(800, 600, 32);
        zCView::stdoutput = nullptr;
        zCView::SetShowDebug(0);
        zCView::s_inputHooks = zTViewInputHooks();
    }
    void TearDown() override {
        zcon.Hide();
        zcon.DeleteView();
        zCView::stdoutput = nullptr;
        zCView::SetShowDebug(0);
        zCView::s_inputHooks = zTViewInputHooks();
        delete screen;
        screen = nullptr;
        delete zfontman;
        zfontman = nullptr;
        zCViewBase::S_ReleaseZFillTexture();
        zCLineCacheLink::S_SetActive(nullptr);
        zCTextureRendererLink::S_SetActive(nullptr);
        zrenderer = savedRenderer;
        keystest::KeysTest::TearDown();
    }
    // The lines of the view, oldest first, joined by "|".
    static std::string Lines(zCView& v) {
        std::string out;
        for (const zCList<zCViewText>* c = v.textList.next; c; c = c->next)
            out = c->data->text.ToStdString() + (out.empty() ? "" : "|") + out;
        return out;
    }
};

} // namespace consoletest
