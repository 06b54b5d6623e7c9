// The game's bars: the loading bar's inner view width per percent and its presented frames, the
// status bar's range and value views against their ranges, the session's dialogue views and
// bars laid out at two resolutions, and no bar while a document shows.
#include "game/npc/oNpc.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGame.h"
#include "game/session/oViewKorvadProgressBar.h"
#include "game/session/oViewStatusBar.h"
#include "engine/window/zVideo_Win32.h"
#include "engine/effects/zDecal.h"
#include "engine/mesh/render/zCamera.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zGfx.h"
#include "engine/ui/zinput.h"
#include "tests/engine/ui/zview_fixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using uitest::ViewTest;

struct Presenting : uitest::RecordingRenderer {
    int presented = 0;
    void Vid_Blit(int, RECT*, RECT*) override { ++presented; }
};

struct BarsTest : ViewTest {
    Presenting prec;
    void SetUp() override {
        ViewTest::SetUp();
        zrenderer = &prec;
        MakeScreen(800, 600);
        zrenderer = &prec;
    }
    // The game's desktop and bars laid out on the screen, and a hero of 40 of 40 hit points as
    // the player.
    static oCNpc* StartWithHero(oCGame& game) {
        game.DesktopInit();
        game.CreateStatusBars();
        game.UpdateScreenResolution();
        auto* hero = new oCNpc;
        hero->attribute[NPC_ATR_HITPOINTS] = hero->attribute[NPC_ATR_HITPOINTSMAX] = 40;
        oCNpc::player = hero;
        return hero;
    }
    static std::pair<int, int> Size(zCView* v) {
        int w = -1, h = -1;
        if (v) v->GetSize(w, h);
        return {w, h};
    }
    static std::pair<int, int> Pos(zCView* v) {
        int x = -1, y = -1;
        if (v) v->GetPos(x, y);
        return {x, y};
    }
};

TEST_F(BarsTest, ProgressBarWidthFollowsPercent) {
    oCViewKorvadProgressBar bar(1000, 7000, 7000, 7600);
    screen->InsertItem(&bar);
    bar.Init();
    EXPECT_EQ(bar.alphaFunc, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(bar.alpha, 255);
    EXPECT_NE(bar.backTex, nullptr);
    EXPECT_EQ(bar.backTex->GetObjectName(), "PROGRESS.TGA");
    struct Step {
        int percent, width;
    };
    const Step steps[] = {
        {50, 2896}, {51, 2953}, {100, 5792}, {0, 1}, {33, 1911}}; // a view is never below 1 unit
    int frames = 0;
    for (const Step& s : steps) {
        bar.SetPercent(s.percent);
        ASSERT_NE(bar.ViewBar, nullptr);
        EXPECT_EQ(Size(bar.ViewBar), std::make_pair(s.width, 5792)) << s.percent;
        EXPECT_EQ(prec.presented, ++frames);
    }
    zCView* inner = bar.ViewBar;
    EXPECT_EQ(Pos(inner), std::make_pair(1200, 1200));
    EXPECT_EQ(inner->backTex->GetObjectName(), "PROGRESS_BAR.TGA");
    EXPECT_EQ(inner->parent, &bar);
    bar.Init(); // the inner view goes; the next change makes a new one
    EXPECT_EQ(bar.ViewBar, nullptr);
    bar.SetPercent(10);
    ASSERT_NE(bar.ViewBar, nullptr);
    EXPECT_EQ(Size(bar.ViewBar), std::make_pair(579, 5792));
    screen->RemoveItem(&bar);
}

TEST_F(BarsTest, StatusBarLayoutAndWidths) {
    oCViewStatusBar bar;
    screen->InsertItem(&bar);
    bar.Init(100, 200, 1.5f);
    EXPECT_EQ(bar.scale, 1.5f);
    EXPECT_EQ(Pos(&bar), std::make_pair(100, 200));
    EXPECT_EQ(Size(&bar), std::make_pair(screen->anx(180), screen->any(20)));
    EXPECT_EQ(Pos(bar.GetRangeView()), std::make_pair(350, 1100));
    EXPECT_EQ(Size(bar.GetRangeView()), std::make_pair(3746, 8192 - 2200));
    EXPECT_EQ(Size(bar.GetValueView()), std::make_pair(4096, 8192));
    EXPECT_EQ(bar.GetValueView()->parent, bar.GetRangeView());

    bar.SetValue(150); // clamped to the maximal range
    EXPECT_EQ(bar.CurrentValue, 100);
    EXPECT_EQ(Size(bar.GetValueView()).first, 16384); // 100 of a range of 50
    bar.SetRange(0, 100);
    EXPECT_EQ(Size(bar.GetRangeView()).first, 7492);
    EXPECT_EQ(Size(bar.GetValueView()).first, 8192);

    lines.clear();
    bar.SetMaxRange(10, 10);
    EXPECT_EQ(CountLogged("B: SB: Wrong maximum range for statusbar"), 1);
    // zero width, kept at the classic view's least size of one unit
    EXPECT_EQ(Size(bar.GetRangeView()).first, 1);
    EXPECT_EQ(Size(bar.GetValueView()).first, 1);

    zCView* range = bar.GetRangeView();
    bar.Init(0, 0, 1); // again after a change of resolution: the same views
    EXPECT_EQ(bar.GetRangeView(), range);
    bar.SetTextures("BAR_BACK.TGA", "BAR_RANGE.TGA", "BAR_VALUE.TGA", "BAR_PREVIEW.TGA");
    EXPECT_EQ(bar.backTex->GetObjectName(), "BAR_BACK.TGA");
    EXPECT_EQ(bar.GetRangeView()->backTex->GetObjectName(), "BAR_RANGE.TGA");
    EXPECT_EQ(bar.GetValueView()->backTex->GetObjectName(), "BAR_VALUE.TGA");
    EXPECT_EQ(bar.alphaFunc, zRND_ALPHA_FUNC_BLEND);
    screen->RemoveItem(&bar);
}

// The shipped textures are well-formed 32-bit Targa files of the sizes drawn.
TEST_F(BarsTest, DemoBarTexturesLoad) {
    const int saved[4] = {VideoRSize, VideoGSize, VideoBSize, VideoRPos};
    VideoRSize = VideoGSize = VideoBSize = 8;
    VideoRPos = 16;
    const std::string dir = std::string(KORVAD_SOURCE_DIR) + "/demo/data/textures/";
    const std::pair<const char*, std::pair<int, int>> files[] = {{"PROGRESS.TGA", {256, 32}},
                                                                 {"PROGRESS_BAR.TGA", {64, 16}}};
    for (const auto& [name, size] : files) {
        Write(name, testsupport::ReadFileBytes(dir + name));
        zCGfx g(name);
        EXPECT_EQ(std::make_pair(g.GetSizex(), g.GetSizey()), size) << name;
    }
    VideoRSize = saved[0];
    VideoGSize = saved[1];
    VideoBSize = saved[2];
    VideoRPos = saved[3];
}

// The session's desktop laid out for the screen: the dialogue views in their places from the
// font height and 600 x 20 pixels, the bars along the bottom and the focus bar at the top.
TEST_F(BarsTest, TheSessionsViewsAndBarsLandWhereTheScreenPlacesThem) {
    struct Res {
        int w, h, x0;
    } resolutions[] = {{800, 600, 1024}, {640, 480, 256}};
    for (const Res& r : resolutions) {
        SCOPED_TRACE(r.w);
        MakeScreen(r.w, r.h);
        zrenderer = &prec;
        oCGame game;
        game.DesktopInit();
        EXPECT_EQ(zCView::stdoutput, game.GetTextView());
        // until the first layout every dialogue view keeps its creation rectangle (0, 0) .. (100, 100)
        EXPECT_EQ(Size(game.GetDialogView(oCGame::GAME_VIEW_CHOICE)), std::make_pair(101, 101));
        EXPECT_TRUE(game.IsDialogViewOpen(oCGame::GAME_VIEW_SCREEN));
        EXPECT_FALSE(game.IsDialogViewOpen(oCGame::GAME_VIEW_AMBIENT));
        game.CreateStatusBars();
        game.UpdateScreenResolution();

        const int f = screen->FontY(), w = screen->anx(600), x0 = (8192 - w) / 2, m = screen->any(20);
        EXPECT_EQ(x0, r.x0);
        struct Place {
            int view, x, y, w, h;
        } places[] = {
            {0, 0, 0, 8192, 8192},
            {1, x0, m, w, 6 * f},
            {2, x0, 8192 - 5 * f - m, w, 5 * f},
            {3, x0, 8192 - 4 * f - m + f / 2, w, 4 * f},
            {4, x0, m + 7 * f, w, 4 * f},
            {5, x0, 8192 - 10 * f - m, w, 4 * f},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.view);
            zCView* v = game.GetDialogView(p.view);
            EXPECT_EQ(Pos(v), std::make_pair(p.x, p.y));
            EXPECT_EQ(Size(v), std::make_pair(p.w, p.h));
        }
        EXPECT_EQ(Pos(game.GetTextView()), std::make_pair(x0, 2 * f));
        const int b = 8192 - screen->any(30);
        EXPECT_EQ(Pos(game.hpBar), std::make_pair(screen->anx(10), b));
        EXPECT_EQ(Pos(game.manaBar), std::make_pair(8192 - screen->anx(190), b));
        const auto swim = Size(game.swimBar);
        EXPECT_EQ(Pos(game.swimBar), std::make_pair((8192 - swim.first) / 2, b));
        const auto focus = Size(game.focusBar);
        EXPECT_EQ(Pos(game.focusBar), std::make_pair((8192 - focus.first) / 2, screen->any(10)));
        // outside the frame's status display no bar is on the screen
        for (oCViewStatusBar* bar : {game.hpBar, game.swimBar, game.manaBar, game.focusBar})
            for (zCView* child : Children(*screen))
                EXPECT_NE(child, bar);
        game.Done();
        delete screen;
        screen = nullptr;
    }
}

// The frame's desktop switch: without it the frame draws no 2D and leaves the status display
// alone; with it the hero's health shows in its bar.
TEST_F(BarsTest, TheDesktopSwitchDecidesWhetherTheFrameDrawsTheStatusDisplay) {
    oCGame game;
    game.DesktopInit();
    game.CreateStatusBars();
    game.UpdateScreenResolution();
    game.enterWorldSimulation = 0;
    auto* hero = new oCNpc;
    hero->attribute[NPC_ATR_HITPOINTS] = 12;
    hero->attribute[NPC_ATR_HITPOINTSMAX] = 40;
    oCNpc::player = hero;
    auto onScreen = [&](zCView* v) {
        for (zCView* child : Children(*screen))
            if (child == v) return true;
        return false;
    };
    struct Case {
        int desktop;
        bool drawn;
    } cases[] = {{0, false}, {1, true}, {0, true}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        game.showDesktop = c.desktop;
        prec.tiles.clear();
        game.Render();
        // the display of the last frame with the desktop stays until the next one
        EXPECT_EQ(onScreen(game.hpBar), c.drawn);
        EXPECT_EQ(!prec.tiles.empty(), c.desktop == 1) << "the 2D is drawn only with the desktop";
        if (c.desktop) {
            EXPECT_FLOAT_EQ(game.hpBar->CurrentValue, 12);
            EXPECT_FLOAT_EQ(game.hpBar->MaxHigh, 40);
        }
    }
    oCNpc::player = nullptr;
    hero->Release();
    game.Done();
}

// The focused object's name is printed above it: a character's and an item's alike, and none
// while a screen is open.
TEST_F(BarsTest, TheFocusNameAboveACharacterOrAnItem) {
    zCDecal::CreateDecalMeshes();
    zCCamera* savedCam = zCCamera::activeCam;
    zCCamera cam;
    auto* camVob = new zCVob; // at the origin, looking along +z
    cam.connectedVob = camVob;
    cam.vpWidth = 800, cam.vpHeight = 600;
    cam.vpXCenter = 400, cam.vpYCenter = 300;
    cam.viewDistXInv = 1.0f / 400, cam.viewDistYInv = 1.0f / 400;
    zCCamera::activeCam = &cam;
    oCGame game;
    oCNpc* hero = StartWithHero(game);
    auto* item = new oCItem;
    item->name = "Torch";
    auto* npc = new oCNpc;
    npc->name[0] = "Aldo";
    npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 40;
    for (zCVob* focus : {static_cast<zCVob*>(item), static_cast<zCVob*>(npc)}) {
        auto* decal = new zCDecal;
        focus->SetVisual(decal);
        decal->Release();
        focus->SetPositionWorld(zVEC3(0, 0, 300));
    }
    const struct {
        zCVob* focus;
        const char* name;
    } cases[] = {{item, "Torch"}, {npc, "Aldo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->SetFocusVob(c.focus);
        prec.tiles.clear();
        game.UpdatePlayerStatus();
        // the screen prints at once: a glyph tile per letter
        EXPECT_EQ(prec.tiles.size(), std::strlen(c.name));
    }

    // a screen open over the level hides the name: it would garble the grid, the menu or the console
    hero->SetFocusVob(npc);
    zCMenu* menu = reinterpret_cast<zCMenu*>(&game); // only its address is kept
    oCItemContainer chest;
    zCConsole console;
    const struct {
        const char* screen;
        std::function<void()> open, close;
    } screens[] = {
        {"container", [&] { oCItemContainer::s_openContainers.Insert(&chest); },
         [&] { oCItemContainer::s_openContainers.Remove(&chest); }},
        {"document", [&] { oCDocumentManager::GetDocumentManager().SetEnableHandleEvent(1); },
         [&] { oCDocumentManager::GetDocumentManager().SetEnableHandleEvent(0); }},
        {"menu", [&] { zCMenu::activeList.InsertEnd(menu); }, [&] { zCMenu::activeList.RemoveIndex(0); }},
        {"console",
         [&] {
             console.Show();
             console.SetFocus();
         },
         [&] {
             console.RemoveFocus();
             console.Hide();
         }},
    };
    for (const auto& sc : screens) {
        SCOPED_TRACE(sc.screen);
        sc.open();
        prec.tiles.clear();
        game.UpdatePlayerStatus();
        EXPECT_TRUE(prec.tiles.empty());
        sc.close();
        prec.tiles.clear();
        game.UpdatePlayerStatus();
        EXPECT_EQ(prec.tiles.size(), std::strlen("Aldo"));
    }
    hero->SetFocusVob(nullptr);
    oCNpc::player = nullptr;
    for (zCVob* v : {static_cast<zCVob*>(hero), static_cast<zCVob*>(item), static_cast<zCVob*>(npc), camVob})
        v->Release();
    zCCamera::activeCam = savedCam;
    game.Done();
    zCDecal::CleanupDecals();
}

// The game runs on behind a shown map or letter: none of its frames draws a bar over the
// parchment, and once the document closes the display is as it was before.
TEST_F(BarsTest, NoBarShowsWhileADocumentIsOpen) {
    oCGame game;
    oCNpc* hero = StartWithHero(game);
    auto healthShown = [&] {
        for (zCView* child : Children(*screen))
            if (child == game.hpBar) return true;
        return false;
    };
    oCDocumentManager& documents = oCDocumentManager::GetDocumentManager();
    const struct {
        const char* what;
        int (oCDocumentManager::*create)();
    } kinds[] = {{"map", &oCDocumentManager::CreateMap}, {"letter", &oCDocumentManager::CreateDocument}};
    for (const auto& k : kinds)
        for (int display : {1, 0}) {
            SCOPED_TRACE(testing::Message() << k.what << ", display " << display);
            game.SetShowPlayerStatus(display);
            game.UpdatePlayerStatus();
            EXPECT_EQ(healthShown(), display == 1);
            const int id = (documents.*k.create)();
            documents.SetPages(id, 1);
            documents.Show(id);
            ASSERT_TRUE(documents.IsShowing());
            EXPECT_FALSE(healthShown()) << "the last frame's bar is taken off at once";
            for (int frame = 0; frame < 3; ++frame) {
                game.UpdatePlayerStatus();
                EXPECT_FALSE(healthShown()) << "frame " << frame;
            }
            documents.HandleEvent(dinput7::DIK_RETURN);
            ASSERT_FALSE(documents.IsShowing());
            EXPECT_EQ(game.GetShowPlayerStatus(), display);
            game.UpdatePlayerStatus();
            EXPECT_EQ(healthShown(), display == 1);
        }
    oCNpc::player = nullptr;
    hero->Release();
    game.Done();
}

// A focus at the side or the top of the view keeps its whole name inside the screen, every
// letter drawn at its full width and none on the focus bar at the top, the mark of a locked
// target as well.
TEST_F(BarsTest, TheFocusNameStaysWholeAtTheScreensEdges) {
    zCDecal::CreateDecalMeshes();
    zCCamera* savedCam = zCCamera::activeCam;
    zCCamera cam;
    auto* camVob = new zCVob;
    cam.connectedVob = camVob;
    cam.vpWidth = 800, cam.vpHeight = 600;
    cam.vpXCenter = 400, cam.vpYCenter = 300;
    cam.viewDistXInv = 1.0f / 400, cam.viewDistYInv = 1.0f / 400;
    zCCamera::activeCam = &cam;
    oCGame game;
    oCNpc* hero = StartWithHero(game);
    auto* crawler = new oCNpc;
    crawler->name[0] = "Crawler";
    crawler->attribute[NPC_ATR_HITPOINTS] = crawler->attribute[NPC_ATR_HITPOINTSMAX] = 40;
    auto* decal = new zCDecal;
    crawler->SetVisual(decal);
    decal->Release();
    crawler->SetPositionWorld(zVEC3(0, 0, 300));
    hero->SetFocusVob(crawler);

    // the crawler seen that many pixels off the middle of the view
    const auto printed = [&](float dx, float dy) {
        cam.vpXCenter = 400 + dx, cam.vpYCenter = 300 + dy;
        prec.tiles.clear();
        game.UpdatePlayerStatus();
        std::vector<uitest::RecordingRenderer::Tile> glyphs;
        for (const auto& t : prec.tiles)
            if (t.p1.y - t.p0.y < 40) glyphs.push_back(t); // the letters, not the focus bar
        return glyphs;
    };
    const auto middle = printed(0, 0);
    ASSERT_EQ(middle.size(), std::strlen("Crawler"));
    const struct {
        const char* where;
        float dx, dy;
    } cases[] = {
        {"just inside the right edge", 385, 0},
        {"at the right edge", 400, 0},
        {"beyond the right edge", 900, 0},
        {"just inside the left edge", -385, 0},
        {"beyond the left edge", -900, 0},
        {"at the top", 0, -300},
        {"at the bottom", 0, 300},
        {"far above the top", 0, -900},
        {"above the top at the left", -380, -600},
        {"level with the bar", 0, -280},
    };
    // the focus bar's place in pixels: no letter may lie on it
    int bx = 0, by = 0, bw = 0, bh = 0;
    game.focusBar->GetPos(bx, by);
    game.focusBar->GetSize(bw, bh);
    const float barLeft = float(screen->nax(bx)), barRight = float(screen->nax(bx + bw));
    const float barTop = float(screen->nay(by)), barBottom = float(screen->nay(by + bh));
    oCNpc::s_bTargetLocked = 1;
    const auto lockedMiddle = printed(0, 0);
    ASSERT_EQ(lockedMiddle.size(), std::strlen("Crawler(locked)")) << "the letters, the space draws none";
    for (int locked : {0, 1}) {
        oCNpc::s_bTargetLocked = locked;
        const auto& whole = locked ? lockedMiddle : middle;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (locked ? ", locked" : ""));
            const auto glyphs = printed(c.dx, c.dy);
            ASSERT_EQ(glyphs.size(), whole.size()) << "a letter was dropped";
            for (size_t i = 0; i < glyphs.size(); ++i) {
                EXPECT_GE(glyphs[i].p0.x, 0.0f);
                EXPECT_LE(glyphs[i].p1.x, 799.0f);
                EXPECT_GE(glyphs[i].p0.y, 0.0f);
                EXPECT_LE(glyphs[i].p1.y, 599.0f);
                EXPECT_FLOAT_EQ(glyphs[i].p1.x - glyphs[i].p0.x, whole[i].p1.x - whole[i].p0.x)
                    << "letter " << i << " cut";
                const bool onBar = glyphs[i].p0.x < barRight && glyphs[i].p1.x > barLeft &&
                                   glyphs[i].p0.y < barBottom && glyphs[i].p1.y > barTop;
                EXPECT_FALSE(onBar) << "letter " << i << " at " << glyphs[i].p0.x << ", " << glyphs[i].p0.y
                                    << " on the focus bar";
            }
        }
    }
    oCNpc::s_bTargetLocked = 0;
    // with no bar shown (a focus without hit points) the name keeps the top line
    crawler->attribute[NPC_ATR_HITPOINTS] = 0;
    const auto unbarred = printed(0, -300);
    ASSERT_EQ(unbarred.size(), middle.size());
    EXPECT_NEAR(unbarred[0].p0.y, float(screen->nay(screen->FontY())), 1.0f);
    hero->SetFocusVob(nullptr);
    oCNpc::player = nullptr;
    for (zCVob* v : {static_cast<zCVob*>(hero), static_cast<zCVob*>(crawler), camVob})
        v->Release();
    zCCamera::activeCam = savedCam;
    game.Done();
    zCDecal::CleanupDecals();
}

} // namespace
