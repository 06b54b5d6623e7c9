// Light vobs: the text forms of the animation lists, the archive entries, range and colour
// animations, switching, summed light, and the light presets with their file.

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/world/zVobLight.h"
#include "tests/engine/world/world_support.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// Returns the whole archive, binary modes included. The buffer is fetched after Close, when the
// archive is complete, and before Release lets go of the archiver.
std::string Write(zCObject* obj, zTArchiveMode mode, int saveGame = 0) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
    EXPECT_NE(arc, nullptr);
    arc->WriteObject(obj);
    EXPECT_EQ(arc->Close(), 1);
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    return out.ToStdString();
}

// Returns the first object with a reference the caller must release, or null if it is not a T; an
// object of another class is released here so that it does not leak. The stream reads from data,
// which has to stay alive until the archiver is released.
template <class T> T* Read(const std::string& data) {
    zCArchiveStreamMemory stream(data.data(), data.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    EXPECT_NE(arc, nullptr);
    if (!arc) return nullptr;
    zCObject* obj = arc->ReadObject();
    EXPECT_EQ(arc->Close(), 1);
    arc->Release();
    T* t = dynamic_cast<T*>(obj);
    if (!t && obj) obj->Release();
    return t;
}

zCArray<float> Floats(std::initializer_list<float> v) {
    zCArray<float> a;
    for (float f : v)
        a.InsertEnd(f);
    return a;
}

// The caller releases the light. The odd values, such as a range of 750.5 or 0.0021 frames per
// millisecond, show any loss of digits in a round trip.
zCVobLight* MakeDynamicLight() {
    auto* light = new zCVobLight;
    light->SetVobName("TORCH_LIGHT");
    light->SetPositionWorld(zVEC3(10, 200, -30));
    light->SetIsStatic(0);
    light->SetRange(750.5f);
    light->SetColor(zCOLOR(255, 180, 90, 255));
    zCVobLightData& d = light->lightData;
    d.lightType = zVOBLIGHT_TYPE_SPOT;
    d.spotConeAngle = 35;
    d.lightQuality = zVOBLIGHT_QUAL_FASTEST;
    d.rangeAniScale = Floats({1, 0.5f, 0.75f});
    d.rangeAniFPS = 0.0021f; // 2.1 frames per second
    d.rangeAniSmooth = 0;
    d.colorAniList.InsertEnd(zCOLOR(255, 255, 255, 255));
    d.colorAniList.InsertEnd(zCOLOR(255, 0, 0, 255));
    // Rates are per millisecond in memory, so this is 13.7 frames per second.
    d.colorAniFPS = 0.0137f;
    d.canMove = 1;
    // Only a name is stored here; no preset called TORCH has to exist.
    light->lightPresetInUse = "TORCH";
    return light;
}

class VobLightTest : public ::testing::Test {
protected:
    // Class definitions have to be completed before archives can create objects by class. The call
    // is repeated for each test. The frame time is global, so its value is kept for TearDown.
    void SetUp() override {
        zCClassDef::EndStartup();
        savedFrame = ztimer.frameTimeFloat;
    }
    // The preset list is static too; without the cleanup, presets of one test would be counted in
    // the next.
    void TearDown() override {
        ztimer.frameTimeFloat = savedFrame;
        zCVobLight::CleanupVobLight();
    }
    float savedFrame = 0;
};

// ---- text forms ----

TEST_F(VobLightTest, RangeScaleTextHasTwoDigitsWhereThatKeepsTheValue) {
    struct Case {
        std::vector<float> list;
        const char* text;
    };
    // Two significant digits turn 100 into 1e+02, which still reads back as 100. 1.25 would become
    // a different number and therefore gets more digits. A space follows each number, the last one
    // included, and an empty list gives an empty text.
    const Case cases[] = {
        {{0.75f}, "0.75 "}, {{100}, "1e+02 "}, {{0.5f, 1, 2}, "0.5 1 2 "},
        {{1.25f}, "1.25 "}, // two digits would lose it
        {{}, ""},
    };
    for (const Case& c : cases) {
        zCArray<float> list;
        for (float f : c.list)
            list.InsertEnd(f);
        const zSTRING text = zCVobLightData::RangeAniScaleToString(list);
        EXPECT_EQ(text, c.text);
        zCArray<float> back;
        // The 9 shows that reading replaces the list: if it stayed, the count below would be one
        // too high.
        back.InsertEnd(9);
        zCVobLightData::RangeAniScaleFromString(text, back);
        ASSERT_EQ(back.GetNum(), static_cast<int>(c.list.size())) << c.text;
        for (int i = 0; i < back.GetNum(); ++i)
            EXPECT_EQ(back[i], c.list[i]) << c.text;
    }
    // Files written with two digits read as they stand.
    zCArray<float> read;
    zCVobLightData::RangeAniScaleFromString("1.2  0.3 bad -2 ", read);
    // The double space adds no entry, while the word that is no number keeps its place as a 0,
    // which makes four.
    ASSERT_EQ(read.GetNum(), 4);
    EXPECT_FLOAT_EQ(read[0], 1.2f);
    EXPECT_FLOAT_EQ(read[1], 0.3f);
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(read[3], -2);
}

TEST_F(VobLightTest, ColorListTextBothWays) {
    zCArray<zCOLOR> list;
    list.InsertEnd(zCOLOR(255, 255, 255, 255));
    list.InsertEnd(zCOLOR(255, 0, 0, 17)); // alpha is not written
    // Equal channels shrink to a single number; other colours are written as three numbers in
    // brackets.
    EXPECT_EQ(zCVobLightData::ColorAniListToString(list), "255 (255 0 0) ");

    zCArray<zCOLOR> read;
    zCVobLightData::ColorAniListFromString("128 (255 0 0) .5 x (0 0 255)", read);
    ASSERT_EQ(read.GetNum(), 4);
    // Alpha is 255 for each colour read. A lone 128 sets all three channels (0x80), and the .5 and
    // the x together yield one black entry, so five words give four colours.
    const std::uint32_t expect[] = {0xFF808080u, 0xFFFF0000u, 0xFF000000u, 0xFF0000FFu};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i].GetDWord(), expect[i]) << i;
    // A colour cut short reads its missing channels as 0; numbers above 255 saturate.
    zCVobLightData::ColorAniListFromString("(12 999", read);
    // The four colours from before are gone: the parser starts with an empty list.
    ASSERT_EQ(read.GetNum(), 1);
    // Red 12 is 0x0C, green 999 is capped at 0xFF, and blue, which the text never reaches, is
    // 0x00.
    EXPECT_EQ(read[0].GetDWord(), 0xFF0CFF00u);
}

// ---- archive ----

TEST_F(VobLightTest, StaticLightWritesNoDynamicGroupAndKeepsItsDefaults) {
    auto* light = new zCVobLight;
    light->SetRange(300);
    light->lightData.turnedOn = 0; // not stored for a static light
    light->lightData.rangeAniScale = Floats({2});
    const std::string level = Write(light, zARC_MODE_ASCII);
    EXPECT_EQ(level.find("Dynamic"), std::string::npos);
    EXPECT_NE(level.find("{VobLight}"), std::string::npos);
    // The property form writes the group for a static light as well. The space in its name is
    // stored as %20.
    EXPECT_NE(Write(light, zARC_MODE_ASCII_PROPS).find("{Dynamic%20Light}"), std::string::npos);
    zCVobLight* back = Read<zCVobLight>(level);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetVobType(), zVOB_TYPE_LIGHT);
    EXPECT_EQ(back->GetRange(), 300);
    // The file has one range; reading it fills the backup too, which switching and animation start
    // from.
    EXPECT_EQ(back->lightData.rangeBackup, 300);
    // The 0 set above was not in the file, so the light has the value of a new one, and the scale
    // list is empty for the same reason.
    EXPECT_EQ(back->lightData.turnedOn, 1);
    EXPECT_EQ(back->lightData.rangeAniScale.GetNum(), 0);
    EXPECT_EQ(back->lightData.rangeAniSmooth, 1);
    EXPECT_EQ(back->lightData.colorAniSmooth, 1);
    back->Release();
    light->Release();
}

TEST_F(VobLightTest, DynamicLightRoundTripsInEveryEncoding) {
    zCVobLight* light = MakeDynamicLight();
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_ASCII_PROPS, zARC_MODE_BINARY,
                                   zARC_MODE_BINARY_SAFE};
    for (zTArchiveMode mode : modes)
        for (int saveGame = 0; saveGame < 2; ++saveGame) {
            // Shows mode and save flag as one number: mode 2 in a save game prints as 21.
            SCOPED_TRACE(static_cast<int>(mode) * 10 + saveGame);
            light->lightData.rangeAniActFrame = 1.5f; // restarts at 0
            zCVobLight* back = Read<zCVobLight>(Write(light, mode, saveGame));
            ASSERT_NE(back, nullptr);
            const zCVobLightData& a = light->lightData;
            const zCVobLightData& b = back->lightData;
            EXPECT_EQ(back->GetVobName(), "TORCH_LIGHT");
            EXPECT_EQ(back->GetPositionWorld().y, 200);
            EXPECT_EQ(back->lightPresetInUse, "TORCH");
            EXPECT_EQ(b.lightType, a.lightType);
            EXPECT_EQ(b.range, a.range);
            // Compared without tolerance: the reciprocal must match the range exactly after
            // reading.
            EXPECT_EQ(b.rangeInv, a.rangeInv);
            EXPECT_EQ(b.color.GetDWord(), a.color.GetDWord());
            EXPECT_EQ(b.spotConeAngle, 35);
            EXPECT_EQ(b.lightStatic, 0);
            EXPECT_EQ(b.lightQuality, zVOBLIGHT_QUAL_FASTEST);
            ASSERT_EQ(b.rangeAniScale.GetNum(), 3);
            EXPECT_EQ(b.rangeAniScale[2], 0.75f);
            // The rate is multiplied by 1000 for the file and divided again on reading, and must
            // still come back to the same float.
            EXPECT_EQ(b.rangeAniFPS, a.rangeAniFPS); // per second in the file, exact in memory
            EXPECT_EQ(b.rangeAniActFrame, 0);
            EXPECT_EQ(b.rangeAniSmooth, 0);
            ASSERT_EQ(b.colorAniList.GetNum(), 2);
            EXPECT_EQ(b.colorAniList[1].GetDWord(), 0xFFFF0000u);
            EXPECT_EQ(b.colorAniFPS, a.colorAniFPS);
            EXPECT_EQ(b.canMove, 1);
            back->Release();
        }
    // The file holds frames per second.
    EXPECT_NE(Write(light, zARC_MODE_ASCII).find("rangeAniFPS=float:2."), std::string::npos);
    light->Release();
}

TEST_F(VobLightTest, NegativeRangesAreClamped) {
    auto* light = new zCVobLight;
    light->SetRange(-50);
    EXPECT_EQ(light->GetRange(), 0);
    // A range of 0 has no reciprocal, so FLT_MAX stands in and no infinity gets into later sums.
    EXPECT_EQ(light->lightData.rangeInv, FLT_MAX);
    light->SetRange(200);
    // 1 / 200 = 0.005.
    EXPECT_FLOAT_EQ(light->lightData.rangeInv, 0.005f);
    // SetRange also resizes the box, so no extra call is needed to keep it in step with the range.
    EXPECT_FLOAT_EQ(light->GetBBox3DWorld().maxs.x - light->GetPositionWorld().x, 200);
    light->Release();
}

// ---- switching and animation ----

TEST_F(VobLightTest, TriggersSwitchDynamicLightsOnly) {
    auto* light = new zCVobLight;
    light->SetRange(400);
    light->OnUntrigger(nullptr, nullptr); // static: nothing
    EXPECT_EQ(light->GetRange(), 400);
    light->SetIsStatic(0);
    // Switching off sets the range to 0, while the full range survives in the backup; that is how
    // OnTrigger can bring back the 400.
    light->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(light->GetRange(), 0);
    EXPECT_EQ(light->GetIsTurnedOn(), 0);
    // With range 0 the box shrinks to the light's own position.
    EXPECT_EQ(light->GetBBox3DWorld().maxs.x, light->GetPositionWorld().x);
    light->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(light->GetRange(), 400);
    EXPECT_EQ(light->GetIsTurnedOn(), 1);
    // The light stands at the origin, so the top of its box equals its range.
    EXPECT_FLOAT_EQ(light->GetBBox3DWorld().maxs.y, 400);
    light->Release();
}

TEST_F(VobLightTest, SmoothRangeAnimationFallsThenRestartsTheLoop) {
    auto* light = new zCVobLight;
    light->SetIsStatic(0);
    light->SetRange(1000);
    light->lightData.rangeAniScale = Floats({1, 0.5f});
    light->lightData.rangeAniFPS = 0.002f; // 2 frames per second
    // The global frame time sets the step: 0.002 * 50 = 0.1 frame for each DoAnimation.
    ztimer.frameTimeFloat = 50;
    // Frame 0 .. 2 over one second: full, falling to half at frame 1, rising back to full.
    const float expect[] = {1000, 950, 900, 850, 800, 750, 700, 650, 600, 550, 500, 550};
    // A call applies the current frame before it moves on, so the first one still gives 1000. The
    // second, at frame 0.1, gives 1000 * (1 - 0.1 * 0.5) = 950. At frame 1.1 the blend already
    // runs from the last entry back to the first, hence 550.
    for (float e : expect) {
        light->DoAnimation();
        EXPECT_NEAR(light->GetRange(), e, 0.05f);
    }
    // Each step scales the backup and leaves it alone. Scaling the current range instead would
    // shrink the light further with every loop.
    EXPECT_EQ(light->lightData.rangeBackup, 1000);
    light->Release();
}

TEST_F(VobLightTest, ColorAnimationStepsAndBlends) {
    auto* light = new zCVobLight;
    zCVobLightData& d = light->lightData;
    d.colorAniList.InsertEnd(zCOLOR(0, 0, 0, 200));
    d.colorAniList.InsertEnd(zCOLOR(255, 100, 10, 255));
    d.colorAniFPS = 0.005f;      // 5 frames per second
    ztimer.frameTimeFloat = 100; // half a frame per step
    // smooth blends red, green and blue between two entries, while alpha is taken from the current
    // entry: it stays 0xC8 (200) at frame 0.5 and 0xFF at 1.5. hard uses the whole part of the
    // frame, so an entry holds for two steps.
    struct Step {
        std::uint32_t smooth, hard;
    };
    // t = 128 at half a frame: 255 * 128 >> 8 = 127, 100 * 128 >> 8 = 50, 10 * 128 >> 8 = 5.
    // On the way back the negative steps shift arithmetically: 255 + (-32640 >> 8) = 127.
    const Step steps[] = {{0xC8000000u, 0xC8000000u},
                          {0xC87F3205u, 0xC8000000u},
                          {0xFFFF640Au, 0xFFFF640Au},
                          {0xFF7F3205u, 0xFFFF640Au},
                          {0xC8000000u, 0xC8000000u}};
    for (int smooth = 1; smooth >= 0; --smooth) {
        d.colorAniSmooth = smooth;
        // Five half steps leave the frame in the middle of the loop, so the second pass has to
        // begin at 0 again.
        d.colorAniActFrame = 0;
        for (const Step& s : steps) {
            light->DoAnimation();
            EXPECT_EQ(d.color.GetDWord(), smooth ? s.smooth : s.hard) << std::hex << d.color.GetDWord();
        }
    }
    light->Release();
}

// ---- summed light ----

class VobLightSumTest : public WorldFixture {};

TEST_F(VobLightSumTest, SumsByApproximateDistanceWithSaturationAndShadowRays) {
    zCArray<zCVobLight*> lights;
    // Without lights the sum is opaque black, also when visibility is to be tested.
    EXPECT_EQ(zCVobLight::SumLightsAtPositionWS(lights, zVEC3(0, 0, 0), 1).GetDWord(), 0xFF000000u);

    auto* a = new zCVobLight;
    a->SetRange(100);
    a->SetColor(zCOLOR(200, 100, 0, 255));
    world->AddVob(a);
    lights.InsertEnd(a);
    // At the light itself t is at its peak of 255, yet the shift divides by 256: 200 * 255 >> 8 =
    // 199 (0xC7) and 100 * 255 >> 8 = 99 (0x63).
    struct Case {
        zVEC3 pos;
        std::uint32_t color;
    };
    // (30, 40, 0): 40 - 2.5 + 7.5 + 3.75 = 48.75, t = round(0.5125 * 255) = 131:
    // 200 * 131 >> 8 = 102, 100 * 131 >> 8 = 51.
    const Case cases[] = {{zVEC3(0, 0, 0), 0xFFC76300u},
                          {zVEC3(30, 40, 0), 0xFF663300u},
                          {zVEC3(0, 100, 0), 0xFF0C0600u},  // 93.75 away, t = 16
                          {zVEC3(0, 0, 107), 0xFF000000u}}; // 100.3 away
    for (const Case& c : cases)
        EXPECT_EQ(zCVobLight::SumLightsAtPositionWS(lights, c.pos, 0).GetDWord(), c.color) << c.pos.y;
    // Exactly at the range: intensity 0.
    a->SetRange(93.75f);
    EXPECT_EQ(zCVobLight::SumLightsAtPositionWS(lights, zVEC3(0, 100, 0), 0).GetDWord(), 0xFF000000u);
    // The cases below count on the full range again.
    a->SetRange(100);

    // A second light saturates red.
    auto* b = new zCVobLight;
    b->SetRange(100);
    b->SetColor(zCOLOR(200, 0, 0, 255));
    world->AddVob(b);
    lights.InsertEnd(b);
    // Red adds up to 199 + 199 = 398 and is capped at 255. Green stays at 99, as the second light
    // has none.
    EXPECT_EQ(zCVobLight::SumLightsAtPositionWS(lights, zVEC3(0, 0, 0), 0).GetDWord(), 0xFFFF6300u);

    // A wall between light and point hides both lights when visibility is tested.
    AddLevelQuad(zVEC3(-50, -50, 20), zVEC3(50, -50, 20), zVEC3(50, 50, 20), zVEC3(-50, 50, 20));
    // The same square with its corners in reverse order, so the wall has a face on each side and
    // blocks a ray from either direction.
    AddLevelQuad(zVEC3(-50, 50, 20), zVEC3(50, 50, 20), zVEC3(50, -50, 20), zVEC3(-50, -50, 20));
    // The wall at z = 20 stands between the lights at z = 0 and the point at z = 60. The point is
    // within range, as the call without the visibility test shows.
    EXPECT_EQ(zCVobLight::SumLightsAtPositionWS(lights, zVEC3(0, 0, 60), 1).GetDWord(), 0xFF000000u);
    EXPECT_NE(zCVobLight::SumLightsAtPositionWS(lights, zVEC3(0, 0, 60), 0).GetDWord(), 0xFF000000u);
    a->Release();
    b->Release();
}

// ---- presets ----

TEST_F(VobLightTest, PresetNamesAreUpperCaseAndLookedUpExactly) {
    zCVobLight* light = MakeDynamicLight();
    // An empty name adds no preset.
    light->AddThisToPresetList("");
    EXPECT_EQ(zCVobLight::lightPresetList.GetNum(), 0);
    // The name is stored in upper case, and the light's data is copied as it is now.
    light->AddThisToPresetList("torch");
    light->SetRange(5);
    // A name already in the list overwrites that preset: the count stays 1 and the range becomes
    // 5.
    light->AddThisToPresetList("TORCH");
    ASSERT_EQ(zCVobLight::lightPresetList.GetNum(), 1);
    EXPECT_EQ(zCVobLight::lightPresetList[0]->presetName, "TORCH");
    EXPECT_EQ(zCVobLight::lightPresetList[0]->lightData.range, 5);

    auto* other = new zCVobLight;
    // A light with no preset name set reports 0.
    EXPECT_EQ(other->SetByPresetInUse(), 0);
    // The lookup does not convert the case as adding does, so torch finds nothing and the light
    // stays unchanged.
    EXPECT_EQ(other->SetByPreset("torch"), 0);
    EXPECT_EQ(other->GetRange(), 0);
    EXPECT_EQ(other->SetByPreset("TORCH"), 1);
    // A successful lookup also records the name, and SetByPresetInUse relies on that further down.
    EXPECT_EQ(other->lightPresetInUse, "TORCH");
    EXPECT_EQ(other->GetRange(), 5);
    EXPECT_EQ(other->lightData.lightType, zVOBLIGHT_TYPE_SPOT);
    EXPECT_EQ(other->lightData.colorAniList.GetNum(), 2);
    EXPECT_EQ(other->lightData.canMove, 1);
    // The box is left for the caller.
    EXPECT_EQ(other->GetBBox3DWorld().maxs.x, other->GetBBox3DWorld().mins.x);
    other->SetRange(0);
    // Copies the preset again through the recorded name, which undoes the range of 0.
    EXPECT_EQ(other->SetByPresetInUse(), 1);
    EXPECT_EQ(other->GetRange(), 5);
    other->Release();
    light->Release();
}

class LightPresetFileTest : public VobLightTest, public testsupport::ScratchTree {
protected:
    // Points the engine's file root at a scratch directory and swaps the global options for a set
    // whose preset directory lies inside it, so that saving and loading never touch the real
    // presets. The directory must exist before a file is written to it.
    void SetUp() override {
        VobLightTest::SetUp();
        root = testsupport::ScratchDir("presets");
        std::filesystem::create_directories(root + "/PRESETS");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_PRESETS, "\\PRESETS\\");
        zoptions = &options;
    }
    // options is a member, so the global pointer has to be put back before this fixture is
    // destroyed.
    void TearDown() override {
        zoptions = savedOptions;
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string().c_str()));
        VobLightTest::TearDown();
    }
    zCOption options;
    zCOption* savedOptions = nullptr;
};

TEST_F(LightPresetFileTest, SavedPresetsLoadBackInOrder) {
    zCVobLight* light = MakeDynamicLight();
    // Adding copies the data, so one light can be changed between the calls and yield three
    // different presets.
    light->AddThisToPresetList("FIRE");
    light->SetIsStatic(1);
    light->SetRange(333);
    light->AddThisToPresetList("LAMP");
    light->SetIsStatic(0);
    light->lightData.colorAniList.DeleteList();
    light->AddThisToPresetList("GLOW");
    zCVobLight::SaveLightPresets();
    // This Read comes with the fixture and returns the content of a file; it hides the template
    // above, which would need a type argument.
    const std::string file = Read("PRESETS/lightPresets.yrv");
    ASSERT_FALSE(file.empty());
    EXPECT_NE(file.find("numVobLightPresets=word:3"), std::string::npos);
    // Only the two dynamic presets carry the group.
    int groups = 0;
    for (std::size_t at = file.find("{Dynamic%20Light}"); at != std::string::npos;
         at = file.find("{Dynamic%20Light}", at + 1))
        ++groups;
    EXPECT_EQ(groups, 2);

    // Emptied first, so that what is checked next can only come from the file.
    zCVobLight::CleanupVobLight();
    zCVobLight::LoadLightPresets();
    ASSERT_EQ(zCVobLight::lightPresetList.GetNum(), 3);
    const char* names[] = {"FIRE", "LAMP", "GLOW"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zCVobLight::lightPresetList[i]->presetName, names[i]);
    // The order of the file is kept, and with it the static LAMP between the two dynamic presets.
    EXPECT_EQ(zCVobLight::lightPresetList[1]->lightData.range, 333);
    EXPECT_EQ(zCVobLight::lightPresetList[1]->lightData.lightStatic, 1);
    EXPECT_EQ(zCVobLight::lightPresetList[0]->lightData.colorAniList.GetNum(), 2);
    // The rate survives the way through frames per second without a rounding error here too.
    EXPECT_EQ(zCVobLight::lightPresetList[0]->lightData.rangeAniFPS, light->lightData.rangeAniFPS);
    EXPECT_EQ(zCVobLight::lightPresetList[2]->lightData.colorAniList.GetNum(), 0);
    light->Release();
}

TEST_F(LightPresetFileTest, EmptyMissingAndForeignEntries) {
    // No file: the list stays as it was.
    auto* light = new zCVobLight;
    // The entry shows whether loading without a file touches the list.
    light->AddThisToPresetList("KEEP");
    zCVobLight::LoadLightPresets();
    EXPECT_EQ(zCVobLight::lightPresetList.GetNum(), 1);

    // A count of 0 gives an empty list.
    zCVobLight::CleanupVobLight();
    zCVobLight::SaveLightPresets();
    // Added after the save, so it is not in the file; its absence after loading shows that the
    // list is replaced and not extended.
    light->AddThisToPresetList("KEEP");
    zCVobLight::LoadLightPresets();
    EXPECT_EQ(zCVobLight::lightPresetList.GetNum(), 0);

    // An object of another class is left out; a count beyond the objects stops at the end.
    {
        zCArchiver* arc =
            zarcFactory.CreateArchiverWrite(zSTRING("\\PRESETS\\lightPresets.yrv"), zARC_MODE_ASCII, 0);
        ASSERT_NE(arc, nullptr);
        // The count promises 60000 objects while three follow. Loading has to end with the data
        // and not trust the count.
        arc->WriteWord("numVobLightPresets", 60000);
        auto* first = new zCVobLightPreset;
        first->presetName = "first";
        auto* third = new zCVobLightPreset;
        third->presetName = "third";
        arc->WriteObject(first);
        // A plain light between two presets: the one behind it must still be read.
        arc->WriteObject(light);
        arc->WriteObject(third);
        // The file has to be closed before LoadLightPresets opens it.
        EXPECT_EQ(arc->Close(), 1);
        arc->Release();
        first->Release();
        third->Release();
    }
    // Has to exist before the load, since it counts the messages logged from then on.
    LogCapture log;
    zCVobLight::LoadLightPresets();
    // Two of the three objects are presets; the light leaves no gap in the list.
    ASSERT_EQ(zCVobLight::lightPresetList.GetNum(), 2);
    EXPECT_EQ(zCVobLight::lightPresetList[0]->presetName, "first"); // as stored
    EXPECT_EQ(log.Count("is no zCVobLightPreset; object skipped"), 1);
    light->Release();
}

// The demo's preset file reads and its presets are usable.
TEST_F(VobLightTest, DemoPresetFileLoads) {
    const std::string bytes =
        testsupport::ReadFileBytes(testsupport::Source("demo/data/presets/lightPresets.yrv"));
    ASSERT_FALSE(bytes.empty());
    // The stream works on bytes, which therefore has to outlive the archiver.
    zCArchiveStreamMemory stream(bytes.data(), bytes.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(arc, nullptr);
    // The count comes before the objects in the file and must be read first.
    const int num = arc->ReadWord("numVobLightPresets");
    EXPECT_GT(num, 0);
    for (int i = 0; i < num; ++i) {
        zCObject* obj = arc->ReadObject();
        auto* preset = dynamic_cast<zCVobLightPreset*>(obj);
        // Stops at the first wrong or missing object, since the checks below use the pointer.
        ASSERT_NE(preset, nullptr) << i;
        EXPECT_FALSE(preset->presetName.IsEmpty());
        EXPECT_GT(preset->lightData.range, 0);
        obj->Release();
    }
    EXPECT_EQ(arc->Close(), 1);
    arc->Release();
}

} // namespace
