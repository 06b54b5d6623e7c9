// The open container's picture: the 2D art each frame lays on the screen.
#include "engine/render/zTexture.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "tests/engine/ui/zview_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace {

struct ContainerDraw : uitest::ViewTest {
    void SetUp() override {
        ViewTest::SetUp();
        MakeScreen(800, 600);
        for (const char* name : {"INV_BACK.TGA", "INV_TITLE.TGA", "INV_SLOT.TGA", "INV_SLOT_EQUIPPED.TGA",
                                 "INV_SLOT_HIGHLIGHTED.TGA", "INV_SLOT_EQUIPPED_HIGHLIGHTED.TGA", "INV_DESC.TGA"})
            Write(std::string("TEXTURES/") + name,
                  Tga32(8, 8, [](int, int) { return std::array<int, 4>{90, 70, 50, 190}; }));
    }
};

// Every piece of art is laid once a frame: a translucent background laid twice would darken what
// it covers, as the selected item in the info panel below the grid.
TEST_F(ContainerDraw, EachBackgroundIsLaidOnceAFrame) {
    oCItemContainer inventory;
    auto* torch = new oCItem;
    torch->name = "Torch";
    torch->description = "A torch";
    inventory.Insert(torch);
    torch->Release(); // the inventory holds it
    inventory.Open(4096, 0, 0);
    ASSERT_TRUE(inventory.IsOpen());
    rec.Clear();
    inventory.Draw();
    std::map<std::tuple<std::string, int, int, int, int>, int> laid;
    for (const auto& t : rec.tiles) {
        if (!t.texture) continue;
        const std::string name = t.texture->GetObjectName().ToChar();
        if (name.rfind("INV_BACK", 0) != 0) continue;
        ++laid[{name, int(t.p0[0]), int(t.p0[1]), int(t.p1[0]), int(t.p1[1])}];
    }
    // the grid's background and the info panel's
    EXPECT_EQ(laid.size(), 2u);
    for (const auto& [where, times] : laid)
        EXPECT_EQ(times, 1) << std::get<0>(where) << " at (" << std::get<1>(where) << ", " << std::get<2>(where)
                            << ") to (" << std::get<3>(where) << ", " << std::get<4>(where) << ")";
    inventory.Close();
}

// The title plate is made once: it stays loaded while the mode's background is laid under it, so a
// frame neither reads it again nor converts and uploads it. A plate made again would come after a
// texture made between the frames.
TEST_F(ContainerDraw, TheTitlePlateIsNotMadeAgainEachFrame) {
    oCItemContainer inventory;
    inventory.title = "Inventory";
    inventory.Open(4096, 0, 0);
    ASSERT_TRUE(inventory.IsOpen());
    auto plate = [&]() -> zCTexture* {
        rec.Clear();
        inventory.Draw();
        for (const auto& t : rec.tiles)
            if (t.texture && std::string(t.texture->GetObjectName().ToChar()).rfind("INV_TITLE", 0) == 0)
                return t.texture;
        return nullptr;
    };
    ASSERT_NE(plate(), nullptr) << "no title plate laid";
    Write("TEXTURES/LATER.TGA", Tga32(8, 8, [](int, int) { return std::array<int, 4>{250, 10, 10, 255}; }));
    zCTexture* later = zCTexture::Load(zSTRING("LATER.TGA"), 1);
    ASSERT_NE(later, nullptr);
    const zCClassDef& made = zCTexture::classDef;
    for (int frame = 0; frame < 3; ++frame) {
        zCTexture* p = plate();
        ASSERT_NE(p, nullptr);
        EXPECT_LT(made.SearchObject(p), made.SearchObject(later)) << "frame " << frame;
    }
    later->Release();
    inventory.Close();
}

} // namespace
