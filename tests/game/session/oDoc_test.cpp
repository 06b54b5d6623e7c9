// The older document view and the key-help panel on a 320 x 240 screen: the document's size and
// scale, the keys it takes, the hero's lock, the map marker by level and reference points, and
// the panel's place, sounds and toggling.
#include "tests/game/session/console_fixture.h"

#include "engine/sound/base/zSound.h"
#include "game/session/oDoc.h"
#include "game/session/oHelp.h"

#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct TwoDSounds : zCSoundSystemDummy {
    std::vector<std::string> loads;
    int plays = 0;
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        loads.push_back(name.ToStdString());
        return new zCSoundFX;
    }
    zTSoundHandle PlaySound(zCSoundFX*, int) override { return ++plays; }
};

struct Docs : consoletest::ScreenTest {
    void SetUp() override {
        consoletest::ScreenTest::SetUp();
        // a small screen keeps the textures larger than it small
        rnd.width = 320, rnd.height = 240;
        zCView::SetMode(320, 240, 32);
        world->worldName = "MAPWORLD";
        for (const auto& [name, w, h] : std::vector<std::tuple<std::string, int, int>>{
                 {"DOC_SMALL.TGA", 256, 128}, {"DOC_BIG.TGA", 512, 512}, {"MAPPOS.TGA", 16, 16}})
            testsupport::WriteFileBytes(root + "/TEXTURES/" + name, TexTest::Tga32(w, h, [](int, int) {
                                            return std::array<int, 4>{200, 180, 140, 255};
                                        }));
        zFILE::FlushDirectoryCache();
        input.toggled.clear();
    }
    void TearDown() override {
        delete document;
        document = nullptr;
        consoletest::ScreenTest::TearDown();
    }
};

TEST_F(Docs, ADocumentIsCentredScaledToTheScreenAndClosedByAToggledKey) {
    const struct {
        const char* texture;
        float scale;
        int pixelW, pixelH;
    } rows[] = {{"DOC_SMALL.TGA", 1.0f, 256, 128}, {"DOC_BIG.TGA", 0.5f, 320, 240}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.texture);
        auto* doc = new oCDoc(r.texture);
        document = doc;
        EXPECT_TRUE(doc->onDesk);
        // the loaded texture may be smaller than its file: the scale is below 1 when it is larger
        if (r.scale < 1)
            EXPECT_LT(doc->texScaleX, 1.0f);
        else
            EXPECT_FLOAT_EQ(doc->texScaleX, 1.0f);
        int w = 0, h = 0;
        doc->GetPixelSize(w, h);
        EXPECT_NEAR(w, r.pixelW, 1);
        EXPECT_NEAR(h, r.pixelH, 1);
        int x = 0, y = 0;
        doc->GetPos(x, y);
        EXPECT_NEAR(x, (8192 - screen->anx(r.pixelW)) / 2, 1) << "centred";
        EXPECT_TRUE(hero->IsMovLock()) << "the hero stands while it is open";
        // a held key is taken, a toggled one closes it
        EXPECT_EQ(zCInputCallback::DoEvents(0x10), 1);
        EXPECT_EQ(document, doc);
        input.toggled.insert(0x10);
        EXPECT_EQ(zCInputCallback::DoEvents(0x10), 1);
        EXPECT_EQ(document, nullptr);
        EXPECT_FALSE(hero->IsMovLock());
    }
}

TEST_F(Docs, TheMapMarkerFollowsTheLevelAndTheReferencePoints) {
    auto* doc = new oCDoc("DOC_BIG.TGA");
    document = doc;
    doc->SetLevelName("mapworld.yrv");
    EXPECT_EQ(doc->levelName, "MAPWORLD");
    // world 0..1000 on map 100..300: 5 units a pixel
    doc->MapInitCoordinates(0, 0, 100, 100, 1000, 1000, 300, 300);
    EXPECT_FLOAT_EQ(doc->worldPerPixelX, 5);
    doc->MapDrawCoordinates(500, 250);
    ASSERT_NE(oCDoc::posView, nullptr);
    EXPECT_EQ(oCDoc::posView->parent, static_cast<zCView*>(doc)) << "the marker sits on the document";
    int x = 0, y = 0, w = 0, h = 0;
    oCDoc::posView->GetPos(x, y);
    oCDoc::posView->GetSize(w, h);
    // map pixel (200, 150) at the document's scale, the marker centred on it
    ASSERT_LT(doc->texScaleY, 1.0f);
    EXPECT_NEAR(x + w / 2, doc->anx(int(200 * doc->texScaleX)), 2);
    EXPECT_NEAR(y + h / 2, doc->any(int(150 * doc->texScaleY)), 2);
    EXPECT_NEAR(w, doc->anx(16), 1) << "the marker's own size";

    // another level, or equal map coordinates on an axis, place no marker
    delete oCDoc::posView;
    oCDoc::posView = nullptr;
    doc->SetLevelName("OTHERWORLD.YRV");
    doc->MapDrawCoordinates(500, 250);
    EXPECT_EQ(oCDoc::posView, nullptr);
    doc->SetLevelName("MAPWORLD");
    doc->MapInitCoordinates(0, 0, 100, 100, 1000, 1000, 100, 300);
    EXPECT_FLOAT_EQ(doc->worldPerPixelX, 0);
    doc->MapDrawCoordinates(500, 250);
    EXPECT_EQ(oCDoc::posView, nullptr) << "no division by zero";
}

TEST_F(Docs, TheHelpPanelSitsInTheCornerAndSoundsAsItToggles) {
    TwoDSounds sounds;
    zCSoundSystem* saved = zsound;
    zsound = &sounds;
    {
        oCHelp help;
        ASSERT_TRUE(help.IsShown());
        int px = 0, py = 0, w = 0, h = 0;
        help.panel->GetPixelPos(px, py);
        help.panel->GetPixelSize(w, h);
        EXPECT_NEAR(w, 158, 1);
        EXPECT_NEAR(h, 58, 1);
        EXPECT_NEAR(px + w, screen->pixelWidth - 1, 1) << "one pixel inside the right edge";
        EXPECT_NEAR(py + h, screen->pixelHeight - 1, 1);
        EXPECT_EQ(help.anchorX[0], help.panel->anx(67));
        EXPECT_EQ(help.anchorY[3], help.panel->any(22));
        help.Toggle();
        EXPECT_FALSE(help.IsShown());
        help.Toggle();
        EXPECT_TRUE(help.IsShown());
        EXPECT_EQ(sounds.loads, (std::vector<std::string>{"HELP_OFF", "HELP_ON"}));
        EXPECT_EQ(sounds.plays, 2);
        help.Redraw(hero);
        EXPECT_EQ(help.npc, hero);
    }
    zsound = saved;
}

} // namespace
