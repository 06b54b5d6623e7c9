// Detail-texture presets: the file's words, case, scales, repeated names and the demo's file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zRenderManager.h"
#include "tests/engine/render/zRenderManager_fixture.h"
#include "tests/support/testsupport.h"

namespace {

// Runs detail-texture preset files through zCMapDetailTexture and checks what lookups and
// materials get from them. S_Init reads the file from the presets directory below the root
// directory, S_GetDetailTextureInfo finds entries by texture name, and zCMaterial::SetTexture uses
// the same entries. The root directory and the options must therefore be in place before S_Init.
// The fixture swaps a fresh zCOption into the global zoptions and puts the saved one back
// afterwards.
class PresetsTest : public ::testing::Test {
protected:
    zCOption* saved = nullptr;
    void SetUp() override {
        saved = zoptions;
        zoptions = new zCOption();
    }
    void TearDown() override {
        delete zoptions;
        zoptions = saved;
    }
};

TEST_F(PresetsTest, ReadsWordsUpperCasedAndKeepsTheFirstLineOfAName) {
    const std::string root = testsupport::ScratchDir("presets");
    zFILE::SetRootDirectory(zSTRING(root));
    // The options are new and hold no directories, so the presets path is set by hand; it must
    // name the folder created on disk below.
    zoptions->SetDirString(DIR_PRESETS, "\\Presets\\");
    std::filesystem::create_directories(root + "/Presets");

    // Without the file nothing is known.
    zCMapDetailTexture::S_Init();
    EXPECT_EQ(zCMapDetailTexture::S_GetDetailTextureInfo("ROCK.TGA"), nullptr);

    // Tabs, runs of spaces, leading spaces and both line endings separate words and lines here,
    // and the last line ends without a line feed.
    testsupport::WriteFileBytes(root + "/Presets/detailTexturePresets.txt",
                                "rock.tga\tdetail_rock.tga   2.5\r\n"
                                "  Moss.TGA DETAIL_MOSS.TGA\n"
                                "\n"
                                "rock.tga other.tga 9\n"
                                "SAND.TGA DETAIL_SAND.TGA fine\n"
                                "ODD.TGA DETAIL_ODD.TGA nan\n"
                                "LAST.TGA DETAIL_LAST.TGA 7 extra words");
    zCMapDetailTexture::S_Init();
    const struct {
        const char* name;
        bool present;
        const char* detail;
        float scale;
    } cases[] = {
        {"ROCK.TGA", true, "DETAIL_ROCK.TGA", 2.5f}, // the first line of the name wins
        {"MOSS.TGA", true, "DETAIL_MOSS.TGA", 0},    // two words: scale 0
        {"", true, "", 0},                           // a blank line
        {"SAND.TGA", true, "DETAIL_SAND.TGA", 0},    // not a number
        {"ODD.TGA", true, "DETAIL_ODD.TGA", 0},
        {"LAST.TGA", true, "DETAIL_LAST.TGA", 7}, // last line without line feed
        {"rock.tga", false, "", 0},               // lookups are exact
        {"DETAIL_ROCK.TGA", false, "", 0},
    };
    for (const auto& c : cases) {
        const auto* e = zCMapDetailTexture::S_GetDetailTextureInfo(c.name);
        // Ends the test on a mismatch, so the loop body never reads through a null entry.
        ASSERT_EQ(e != nullptr, c.present) << c.name;
        if (!e) continue;
        EXPECT_EQ(e->detailTextureName, zSTRING(c.detail)) << c.name;
        // Exact comparison works because 2.5 and 7 have exact float values. A NaN scale would fail
        // against 0, so the ODD.TGA row shows that the word nan is not taken as a number.
        EXPECT_EQ(e->scale, c.scale) << c.name;
    }
    zCMapDetailTexture::S_Cleanup();
    // Entries stay available after S_Cleanup, and the material check below relies on that.
    EXPECT_NE(zCMapDetailTexture::S_GetDetailTextureInfo("ROCK.TGA"), nullptr);

    // A material receiving a texture of a preset's name takes the preset's detail texture.
    rmtest::TestTexture rock, detail;
    rock.SetObjectName("ROCK.TGA");
    detail.SetObjectName("DETAIL_ROCK.TGA");
    {
        // The inner scope destroys the material before the two textures it points to.
        zCMaterial mat;
        mat.SetTexture(&rock);
        EXPECT_EQ(mat.detailTexture, &detail);
        EXPECT_EQ(mat.detailObjectScale, 2.5f);
        mat.SetTexture(static_cast<zCTexture*>(nullptr));
    }
}

TEST_F(PresetsTest, DemoFileLiesInThePresetsDirectory) {
    zFILE::SetRootDirectory(zSTRING(testsupport::Source("demo")));
    // Here the presets directory comes from the demo's own path table instead of SetDirString.
    ASSERT_TRUE(zoptions->ReadDirectoryTable("\\paths.d"));
    zCMapDetailTexture::S_Init();
    const auto* e = zCMapDetailTexture::S_GetDetailTextureInfo("WALL_STONE.TGA");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->detailTextureName, zSTRING("DETAIL_STONE.TGA"));
    EXPECT_GT(e->scale, 0);
}

} // namespace
