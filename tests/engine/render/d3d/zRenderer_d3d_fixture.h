#pragma once
// A Direct3D renderer on a small window with options in a scratch directory, the log lines it wrote,
// and helpers to read the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/d3d/zRndD3D.h"
#include "platform/d3d7/d3d7_record.h"
#include "tests/support/testsupport.h"

namespace rndtest {

struct Rgb {
    int r, g, b;
};

class RendererTest : public ::testing::Test {
protected:
    zCRnd_D3D* rnd = nullptr;
    std::vector<std::string> lines;
    int fatals = 0;

    // Options written before the renderer reads them.
    virtual void SetOptions() {}

    void SetUp() override {
        zFILE::SetRootDirectory(zSTRING(testsupport::ScratchDir("render_d3d")));
        zoptions = new zCOption();
        SetOptions();
        zerr.SetFilterLevel(10);
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        zerr.SetLineListener([this](const zSTRING& line) { lines.push_back(line.ToStdString()); });
        zerr.SetExitHandler([this] { fatals++; });
        d3d7::SetRecording(false);
        d3d7::ClearRecords();
        d3d7::ClearInjectedFailures();
        rnd = new zCRnd_D3D();
        zrenderer = rnd;
    }

    void TearDown() override {
        d3d7::SetRecording(false);
        d3d7::ClearInjectedFailures();
        zCRnd_D3D::SetTextureLayer(nullptr);
        zCRnd_D3D::projectionSet = 0;
        zrenderer = nullptr;
        delete rnd;
        delete zoptions;
        zoptions = nullptr;
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler([] { std::exit(1); });
    }

    // A windowed mode of 1024 x 768 at 32 bits, the offscreen display's own size.
    void OpenWindowed() {
        rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
        ASSERT_GT(rnd->Vid_GetNumModes(), 0);
        ASSERT_EQ(rnd->zCRenderer::Vid_SetMode(1024, 768, 32, nullptr), 1);
        ASSERT_EQ(rnd->modeSet, 1);
        ASSERT_EQ(fatals, 0);
    }

    // A line containing the text; the indentation of log blocks after an author tag is ignored.
    bool Logged(std::string part) const {
        if (part.size() > 3 && part[1] == ':' && part[2] == ' ') part = part.substr(3);
        return testsupport::CountContaining(lines, part) > 0;
    }

    static int CountRecords(const std::string& part) {
        return testsupport::CountContaining(d3d7::Records(), part);
    }

    // The back buffer's pixel at (x, y).
    Rgb Pixel(int x, int y) {
        zTRndSurfaceDesc d{};
        EXPECT_EQ(rnd->Vid_Lock(d), 1);
        if (!d.bufferPtr) return {-1, -1, -1};
        EXPECT_EQ(d.bitsPerPixel, 32u);
        const uint32_t p = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.bufferPtr) +
                                                              size_t(y) * d.bytePitch + size_t(x) * 4);
        rnd->Vid_Unlock();
        auto channel = [&](uint32_t mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                shift++;
            }
            return int((p >> shift) & 0xFF);
        };
        return {channel(d.redMask), channel(d.greenMask), channel(d.blueMask)};
    }

    // The whole back buffer read once, row by row (black when it cannot be locked).
    std::vector<Rgb> Snapshot() {
        const int w = rnd->screenWidth, h = rnd->screenHeight;
        std::vector<Rgb> out(size_t(w) * size_t(h));
        zTRndSurfaceDesc d{};
        if (rnd->Vid_Lock(d) != 1 || !d.bufferPtr) return out;
        auto shiftOf = [](uint32_t m) {
            int s = 0;
            while (m && !(m & 1))
                m >>= 1, s++;
            return s;
        };
        const int rs = shiftOf(d.redMask), gs = shiftOf(d.greenMask), bs = shiftOf(d.blueMask);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint32_t p = *reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(d.bufferPtr) + size_t(y) * d.bytePitch + size_t(x) * 4);
                out[size_t(y) * w + x] = {int((p >> rs) & 255), int((p >> gs) & 255), int((p >> bs) & 255)};
            }
        rnd->Vid_Unlock();
        return out;
    }
};

inline void ExpectRgb(Rgb got, int r, int g, int b, const char* where) {
    EXPECT_NEAR(got.r, r, 2) << where;
    EXPECT_NEAR(got.g, g, 2) << where;
    EXPECT_NEAR(got.b, b, 2) << where;
}

} // namespace rndtest
