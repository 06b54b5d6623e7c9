// The sky underlay: the alpha polygons of a sky drawn first are held and drawn behind what covers
// the far plane before them, and each frame comes out as it does when they are drawn at once.
#include "tests/engine/render/d3d/zRndD3D_Render_fixture.h"

#include <string>

namespace rndtest {
namespace {

const zCOLOR kWhite(255, 255, 255, 255);

class SkyUnderlayTest : public DrawTest {
protected:
    // One frame: the sky (two blended layers over the top of the view and a moon), then the scene of
    // the case; the back buffer as read afterwards.
    std::vector<Rgb> Frame(bool underlay, const std::function<void()>& scene) {
        BeginBlackFrame();
        rnd->SetZBufferWriteEnabled(0);
        if (underlay) rnd->SetSkyUnderlay(1);
        tMat blue, white;
        blue.alphaFunc = white.alphaFunc = zRND_ALPHA_FUNC_BLEND;
        blue.color = zCOLOR(40, 60, 255, 160);
        white.color = zCOLOR(255, 255, 255, 70);
        auto dome = Quad(0, 0, 300, 200, 400, kWhite, &blue);
        auto clouds = Quad(50, 30, 250, 170, 300, kWhite, &white);
        rnd->DrawPoly(dome->Get());
        rnd->DrawPoly(clouds->Get());
        rnd->FlushPolys();
        rnd->SetSkyUnderlay(0);
        // a moon after the layers, held with them while nothing has been drawn since
        if (underlay) rnd->SetSkyUnderlay(1);
        tMat moon;
        moon.alphaFunc = zRND_ALPHA_FUNC_ADD;
        moon.color = zCOLOR(200, 200, 150, 200);
        auto disc = Quad(120, 90, 170, 140, 350, kWhite, &moon);
        rnd->DrawPoly(disc->Get());
        rnd->FlushPolys();
        if (underlay) {
            EXPECT_EQ(rnd->heldSky.size(), 3u);
        }
        rnd->SetSkyUnderlay(0);
        rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
        rnd->SetZBufferWriteEnabled(1);
        scene();
        rnd->FlushPolys();
        return Snapshot();
    }
    // The first device draw of the frame's records that contains `part`, as its index among them.
    static int DrawIndex(const std::string& part) {
        int index = 0;
        for (const std::string& r : d3d7::Records()) {
            if (r.rfind("Draw", 0) != 0) continue;
            if (r.find(part) != std::string::npos) return index;
            index++;
        }
        return -1;
    }
};

TEST_F(SkyUnderlayTest, HeldSkyGivesTheFrameOfTheSkyDrawnFirst) {
    tMat red, green, yellow, grey;
    red.color = zCOLOR(200, 30, 30, 255);
    yellow.color = zCOLOR(220, 220, 0, 255);
    grey.color = zCOLOR(90, 90, 90, 255);
    green.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    green.color = zCOLOR(0, 255, 0, 128);
    // each scene starts where the sky ends; what it draws reaches into the sky's pixels
    const struct {
        const char* what;
        std::function<void()> scene;
    } cases[] = {
        {"opaque ground, glass over ground and sky, opaque after it",
         [&] {
             auto ground = Quad(0, 120, 300, 200, 50, kWhite, &red);
             auto glass = Quad(40, 60, 160, 160, 20, kWhite, &green);
             auto post = Quad(200, 0, 280, 60, 30, kWhite, &yellow);
             rnd->DrawPoly(ground->Get());
             rnd->DrawPoly(glass->Get());
             rnd->FlushPolys();
             rnd->DrawPoly(post->Get());
         }},
        {"opaque drawn without depth writes over the sky",
         [&] {
             rnd->SetZBufferWriteEnabled(0);
             auto decal = Quad(10, 10, 90, 90, 50, kWhite, &grey);
             rnd->DrawPoly(decal->Get());
             rnd->SetZBufferWriteEnabled(1);
             auto ground = Quad(0, 120, 300, 200, 50, kWhite, &red);
             rnd->DrawPoly(ground->Get());
         }},
        {"only opaque polygons, the sky drawn when the frame is read",
         [&] {
             auto ground = Quad(0, 120, 300, 200, 50, kWhite, &red);
             rnd->DrawPoly(ground->Get());
         }},
        {"a screen line over the sky",
         [&] {
             auto ground = Quad(0, 120, 300, 200, 50, kWhite, &red);
             rnd->DrawPoly(ground->Get());
             rnd->DrawLine(0, 40, 300, 40, zCOLOR(255, 0, 255, 255));
         }},
    };
    for (const auto& c : cases) {
        const std::vector<Rgb> drawnFirst = Frame(false, c.scene);
        const std::vector<Rgb> held = Frame(true, c.scene);
        ASSERT_EQ(held.size(), drawnFirst.size());
        int off = 0, sky = 0;
        for (size_t i = 0; i < held.size(); i++) {
            off +=
                held[i].r != drawnFirst[i].r || held[i].g != drawnFirst[i].g || held[i].b != drawnFirst[i].b;
            sky += drawnFirst[i].b > 100;
        }
        EXPECT_EQ(off, 0) << c.what;
        EXPECT_GT(sky, 10000) << c.what << ": the sky shows";
    }
}

TEST_F(SkyUnderlayTest, SkyIsDrawnAfterTheOpaqueGroundAndBeforeWhatBlends) {
    tMat red, green;
    red.color = zCOLOR(200, 30, 30, 255);
    green.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    green.color = zCOLOR(0, 255, 0, 128);
    auto scene = [&] {
        auto ground = Quad(0, 120, 300, 200, 50, kWhite, &red);
        auto glass = Quad(40, 60, 160, 160, 20, kWhite, &green);
        rnd->DrawPoly(ground->Get());
        rnd->DrawPoly(glass->Get());
    };
    d3d7::SetRecording(true);
    Frame(false, scene);
    // drawn at once: the layers' batch, the moon's, the ground, the glass's batch
    EXPECT_EQ(DrawIndex("DrawPrimitiveVB"), 0);
    EXPECT_EQ(DrawIndex("DrawPrimitive TRIANGLEFAN"), 2);
    d3d7::ClearRecords();
    Frame(true, scene);
    EXPECT_EQ(DrawIndex("DrawPrimitive TRIANGLEFAN"), 0) << "the ground first";
    EXPECT_EQ(DrawIndex("DrawPrimitiveVB"), 1) << "then the sky, before the glass";
    d3d7::SetRecording(false);
}

TEST_F(SkyUnderlayTest, NothingIsHeldWithoutAFreshDepthClear) {
    tMat blue, red;
    blue.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    blue.color = zCOLOR(40, 60, 255, 160);
    red.color = zCOLOR(200, 30, 30, 255);
    BeginBlackFrame();
    auto early = Quad(0, 0, 20, 20, 50, kWhite, &red);
    rnd->DrawPoly(early->Get()); // drawn after the clear: the depth is no longer all far
    rnd->SetSkyUnderlay(1);
    auto dome = Quad(0, 0, 300, 200, 400, kWhite, &blue);
    rnd->DrawPoly(dome->Get());
    rnd->FlushPolys();
    rnd->SetSkyUnderlay(0);
    EXPECT_TRUE(rnd->heldSky.empty());
    Rgb p = Pixel(100, 100);
    EXPECT_GT(p.b, 100) << "drawn at once";
}

} // namespace
} // namespace rndtest
