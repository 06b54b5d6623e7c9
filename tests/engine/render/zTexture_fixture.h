/*
 * Feeds the engine's real texture code with made-up input and catches what it puts out. SetUp
 * points zFILE and the directory options at a scratch root, makes the member renderer the active
 * one and resets the static zCTexture settings. Images built by the Targa helpers go to disk
 * through Write, the engine compiles and loads them into tTexMem objects, and Read, LevelBytes and
 * the captured log lines show the result. TearDown compares fatal errors and living textures with
 * what the test expected.
 */
#pragma once
// Shared parts of the texture tests: a fake renderer making system-memory textures, a scratch file
// system with texture directories, a Targa writer, and log capture.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"
#include "engine/render/zTexture.h"
#include "tests/engine/render/zTexture_mem.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The fixture registers it by pointer, so a test changes the simulated device by assigning these
// fields, even between two engine calls.
class tFakeRenderer : public zCTextureRendererLink {
public:
    std::set<int> supported{zRND_TEX_FORMAT_ARGB_4444, zRND_TEX_FORMAT_ARGB_1555, zRND_TEX_FORMAT_RGB_565,
                            zRND_TEX_FORMAT_DXT1, zRND_TEX_FORMAT_DXT3};
    int maxTex = 2048;
    // In bytes: 32 << 20 is 32 MB.
    int totalMem = 32 << 20;
    bool hwDXT1 = true;
    int created = 0;

    zCTexture* CreateTexture() override {
        ++created;
        return new tTexMem;
    }
    zCTextureConvert* CreateTextureConvert() override { return new zCTexConGeneric; }
    int GetTotalTextureMem() override { return totalMem; }
    int SupportsTextureFormat(zTRnd_TextureFormat f) override { return supported.count(f) ? 1 : 0; }
    // Does not look at the supported set: DXT1 follows hwDXT1, other formats count when they lie
    // in the enumerator range from ARGB_4444 to RGB_565, so DXT3 gives 0.
    int SupportsTextureFormatHardware(zTRnd_TextureFormat f) override {
        if (f == zRND_TEX_FORMAT_DXT1) return hwDXT1;
        return f >= zRND_TEX_FORMAT_ARGB_4444 && f <= zRND_TEX_FORMAT_RGB_565;
    }
    int GetMaxTextureSize() override { return maxTex; }
};

// Targa image of the given header fields, colour map bytes and pixel bytes.
struct tTga {
    int idLength = 0;
    int cmType = 0;
    int type = 2;
    int cmFirst = 0;
    int cmCount = 0;
    int cmBits = 0;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0;
    std::string colorMap;
    std::string pixels;

    // Builds the 18-byte header, then idLength filler bytes, the colour map and the pixels. No
    // field is checked against another, so a test can describe an inconsistent file.
    std::string Bytes() const {
        std::string s;
        auto b = [&](int v) { s += static_cast<char>(v & 255); };
        // Targa words are stored low byte first: 300 becomes the bytes 44 and 1.
        auto w = [&](int v) {
            b(v);
            b(v >> 8);
        };
        b(idLength);
        b(cmType);
        b(type);
        w(cmFirst);
        w(cmCount);
        b(cmBits);
        w(0);
        w(0);
        w(width);
        w(height);
        b(depth);
        b(descriptor);
        s += std::string(std::size_t(idLength), 'i');
        return s + colorMap + pixels;
    }
};

// Keeps the low 8 bits of each value, so 255 stays 255 and 256 wraps to 0.
inline std::string Px(std::initializer_list<int> bytes) {
    std::string s;
    for (int v : bytes)
        s += static_cast<char>(v & 255);
    return s;
}

struct TexTest : ::testing::Test {
    std::string root;
    tFakeRenderer renderer;
    std::vector<std::string> lines;
    int fatals = 0;
    int expectedFatals = 0;
    int livingTextures = 0;

    // GoogleTest builds a new fixture object for each test, but the zCTexture settings are static
    // and would carry over, so they are set again here. The living-texture count is taken last, as
    // the baseline for TearDown.
    void SetUp() override {
        root = testsupport::ScratchDir("root");
        zFILE::SetRootDirectory(zSTRING(root));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_TEX, "\\TEXTURES\\");
        zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\TEXTURES\\_COMPILED\\");
        std::filesystem::create_directories(root + "/TEXTURES/_COMPILED");
        zCTextureRendererLink::S_SetActive(&renderer);
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        // Counts fatal errors instead of acting on them, so a test can go on and check what the
        // engine returns after one.
        zerr.SetExitHandler([this] { ++fatals; });
        zerr.SetMessageBoxHandler(nullptr);
        zCTexture::s_globalLoadTextures = true;
        zCTexture::s_useDefaultTex = true;
        zCTexture::s_autoConvertData = false;
        zCTexture::s_texRefBPP = zCTexture::zTEX_FILE_DESIRED_BPP_8;
        zCTexture::s_texScaleSize = zCTexture::zTEX_SCALE_SIZE_2;
        zCTexture::s_texScaleBPP = zCTexture::zTEX_SCALE_BPP_COMPRESSED;
        zCTexture::s_texMaxPixelSize = 16384;
        zCTexture::s_texScaleCounter = 0;
        zCTexture::s_lightmapScaleCounter = 0;
        livingTextures = zCTexture::classDef.GetNumLivingObjects();
    }
    void TearDown() override {
        // A test that provokes a fatal error sets expectedFatals; one too many or one too few
        // fails here.
        EXPECT_EQ(fatals, expectedFatals);
        EXPECT_EQ(zCTexture::classDef.GetNumLivingObjects(), livingTextures) << "textures left alive";
        zCTextureRendererLink::S_SetActive(nullptr);
        // The listener and the exit handler capture this fixture, so they must be gone before it
        // is destroyed.
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler(nullptr);
        zerr.SetFilterLevel(-1);
        delete zoptions;
        zoptions = nullptr;
        zFILE::FlushDirectoryCache();
    }

    // A file below the scratch root (host path, "/" separators).
    void Write(const std::string& rel, const std::string& bytes) {
        // Keep rel relative: with operator/, an absolute path would replace root and the file
        // would land outside the scratch directory.
        std::filesystem::path p = std::filesystem::path(root) / rel;
        std::filesystem::create_directories(p.parent_path());
        testsupport::WriteFileBytes(p.string(), bytes);
        // The file was made through the host, not through zFILE, so a cached directory listing
        // could miss it.
        zFILE::FlushDirectoryCache();
    }
    std::string Read(const std::string& rel) { return testsupport::ReadFileBytes(root + "/" + rel); }
    bool HostExists(const std::string& rel) {
        return std::filesystem::exists(std::filesystem::path(root) / rel);
    }

    bool Logged(const std::string& text) const { return CountLogged(text) > 0; }
    int CountLogged(const std::string& text) const { return testsupport::CountContaining(lines, text); }

    // A w x h true-colour Targa (24 bits, top-down) whose pixels come from fn(x, y) -> {r, g, b}.
    template <class Fn> static std::string Tga24(int w, int h, Fn fn) {
        return TgaTrueColour<false>(w, h, fn);
    }
    // The same with alpha (32 bits, 8 alpha bits); fn gives {r, g, b, a}.
    template <class Fn> static std::string Tga32(int w, int h, Fn fn) {
        return TgaTrueColour<true>(w, h, fn);
    }
    template <bool alpha, class Fn> static std::string TgaTrueColour(int w, int h, Fn fn) {
        tTga t;
        t.width = w;
        t.height = h;
        t.depth = alpha ? 32 : 24;
        // Bit 0x20 marks rows stored from the top down; the low four bits give the number of alpha
        // bits, 8 in 0x28.
        t.descriptor = alpha ? 0x28 : 0x20;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto c = fn(x, y);
                t.pixels += Px({c[2], c[1], c[0]});
                // Compiled for the alpha case alone, so fn may return three values when it is used
                // with Tga24.
                if constexpr (alpha) t.pixels += Px({c[3]});
            }
        return t.Bytes();
    }

    // A converter holding one BGRA_8888 level filled by fn(x, y) -> {r, g, b, a}.
    template <class Fn> static zCTexConGeneric* MakeBGRA(int w, int h, Fn fn, int levels = 1) {
        // The caller owns the converter and deletes it. Only level 0 is filled, so with levels
        // above 1 the smaller ones are left unwritten here.
        zCTexConGeneric* c = new zCTexConGeneric;
        zCTextureInfo info = TexInfoOf(zRND_TEX_FORMAT_BGRA_8888, w, h, levels);
        c->Lock(zTEX_LOCK_WRITE);
        c->SetTextureInfo(info);
        void* buf = nullptr;
        int pitch = 0;
        c->GetTextureBuffer(0, buf, pitch);
        unsigned char* p = static_cast<unsigned char*>(buf);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto v = fn(x, y);
                // Rows are pitch bytes apart, which need not equal 4 * w.
                unsigned char* q = p + y * pitch + 4 * x;
                q[0] = static_cast<unsigned char>(v[2]);
                q[1] = static_cast<unsigned char>(v[1]);
                q[2] = static_cast<unsigned char>(v[0]);
                q[3] = static_cast<unsigned char>(v[3]);
            }
        c->Unlock();
        return c;
    }

    // The bytes of one level of an exchange.
    static std::string LevelBytes(zCTextureExchange* t, int level) {
        const zCTextureInfo info = t->GetTextureInfo();
        // A side never drops below 1: for 16x8, level 4 is 1x1, although 8 >> 4 is 0.
        const int w = std::max(1, info.sizeX >> level), h = std::max(1, info.sizeY >> level);
        std::string out(static_cast<std::size_t>(zTexLevelBytes(info.texFormat, w, h)), '\0');
        t->Lock(zTEX_LOCK_READ);
        // Passing the bare row size as pitch packs the rows without gaps, matching the size of
        // out.
        t->CopyTextureDataTo(level, out.data(), zTexRowBytes(info.texFormat, w));
        t->Unlock();
        return out;
    }
};
