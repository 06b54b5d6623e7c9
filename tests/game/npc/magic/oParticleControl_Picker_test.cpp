// The particle control's preset picker on the screen view of a recording renderer: the numbers
// and names in columns of 36, the number typed until it is valid, the chosen preset.
#include "tests/engine/ui/zview_fixture.h"

#include "engine/effects/zParticle.h"
#include "game/npc/magic/oParticleControl.h"

#include <algorithm>
#include <cmath>

namespace {

class PickerTest : public uitest::ViewTest {
protected:
    zCArraySort<zCParticleEmitter*> kept;
    void SetUp() override {
        ViewTest::SetUp();
        MakeScreen(800, 600);
        std::swap(kept, zCParticleFX::s_emitterPresetList);
        zCParticleFX::s_emitterPresetList.SetCompare(&zCParticleFX::CompareEmitterNames);
        for (int i = 0; i < 40; ++i) {
            auto* e = new zCParticleEmitter;
            char name[16];
            std::snprintf(name, sizeof name, "PFX_%02d", i);
            e->name = name;
            zCParticleFX::s_emitterPresetList.InsertEnd(e);
        }
        zCParticleFX::s_emitterPresetList.QuickSort();
    }
    void TearDown() override {
        for (zCParticleEmitter* e : zCParticleFX::s_emitterPresetList)
            delete e;
        zCParticleFX::s_emitterPresetList.DeleteList();
        std::swap(kept, zCParticleFX::s_emitterPresetList);
        ViewTest::TearDown();
    }
    // Whether a glyph tile starts within a pixel of the virtual point (x, y) of the screen.
    bool GlyphAt(int x, int y) const {
        const float px = x * 800.0f / 8192.0f, py = y * 600.0f / 8192.0f;
        return std::any_of(rec.tiles.begin(), rec.tiles.end(), [&](const uitest::RecordingRenderer::Tile& t) {
            return std::fabs(t.p0.x - px) <= 1.0f && std::fabs(t.p0.y - py) <= 1.0f;
        });
    }
};

// What the developer types: an index past the list, then a valid one.
const char* s_typed = "";
unsigned char NextChar() {
    return *s_typed ? static_cast<unsigned char>(*s_typed++) : 13;
}

TEST_F(PickerTest, ThePresetsStandInColumnsOf36AndTheNumberIsAskedUntilValid) {
    s_typed = "40\r37\r";
    zCView::s_inputHooks.getChar = &NextChar;
    oCParticleControl control;
    rec.Clear();
    control.SelectActivePFX();
    const struct {
        int index, x, y;
    } rows[] = {{0, 0, 0}, {1, 0, 200}, {35, 0, 7000}, {36, 2048, 0}, {39, 2048, 600}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_TRUE(GlyphAt(r.x, r.y)) << "the number";
        EXPECT_TRUE(GlyphAt(r.x + 220, r.y)) << "the name";
    }
    EXPECT_FALSE(GlyphAt(0, 7200)) << "no 37th line in the first column";
    EXPECT_TRUE(GlyphAt(0, 7900)) << "the input field";
    EXPECT_EQ(control.GetPFXName(), "PFX_37");
    EXPECT_EQ(*s_typed, '\0') << "the number past the list was asked again";
}

} // namespace
