// The video players: the base player's refusals, the copy formats, centring and scaling by
// [GAME] scaleVideos, the refusals of PlayInit with their messages, the background texture, and
// the demo video played into a back buffer in memory, frame for frame as FFmpeg decodes it.
#include "game/shell/zBinkPlayer.h"
#include "engine/render/zRenderer.h"
#include "platform/videolib/videolib.h"
#include "tests/game/shell/options_fixture.h"

#include <cstdlib>
#include <set>

namespace {

using namespace shelltest;

// Read straight from the source tree; VideoTest writes copies under VIDEO/ in its scratch tree, so
// the players open them by game path.
const std::string kClip = std::string(KORVAD_SOURCE_DIR) + "/tests/app/data/CLIP.BIK"; // 64 x 48, 100 frames
const std::string kDemo = std::string(KORVAD_SOURCE_DIR) + "/demo/data/video/LOGO1.BIK"; // 320 x 240, 25

struct VideoTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        tree.Write("VIDEO/CLIP.BIK", testsupport::ReadFileBytes(kClip));
        tree.Write("VIDEO/LOGO1.BIK", testsupport::ReadFileBytes(kDemo));
        // The files were just written directly into the tree, so the directory cache is flushed
        // before a player looks them up by name.
        zFILE::FlushDirectoryCache();
    }
};

// Notes the back buffer at each frame's events: it then holds the frame shown before.
struct WatchingPlayer : zCBinkPlayer {
    // Must be set before Play: PlayHandleEvents reads it without a null check.
    FakeRenderer* rnd = nullptr;
    // Hashes of whole back buffers. A picture that stays unchanged over several events counts
    // once, so the size is the number of distinct pictures.
    std::set<std::size_t> seen;
    int events = 0;
    int PlayHandleEvents() override {
        ++events;
        // Nothing has been shown while the buffer is still empty, so that state is not counted as
        // a picture.
        if (!rnd->backBuffer.empty())
            seen.insert(
                std::hash<std::string>()(std::string(rnd->backBuffer.begin(), rnd->backBuffer.end())));
        return 0;
    }
};

TEST(VideoPlayer, TheBasePlayerRefusesWhileItPlays) {
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    zCVideoPlayer p;
    // The test writes no such file: the base player takes the name without looking for the file.
    EXPECT_EQ(p.OpenVideo("first.bik"), 1);
    EXPECT_EQ(p.Pause(), 0) << "not playing";
    EXPECT_EQ(p.PlayInit(0), 1);
    EXPECT_EQ(p.OpenVideo("second.bik"), 0);
    EXPECT_EQ(p.GetVideoFilename(), "first.bik");
    // Closing is refused between PlayInit and Stop, and the name stays. The same call succeeds at
    // the end, once Stop has returned 1.
    EXPECT_EQ(p.CloseVideo(), 0);
    EXPECT_EQ(p.Pause(), 1);
    EXPECT_EQ(p.Pause(), 0) << "already paused";
    EXPECT_EQ(p.Unpause(), 1);
    EXPECT_EQ(p.ToggleSound(), 0);
    EXPECT_FLOAT_EQ(p.SetSoundVolume(0.25f), 0.25f);
    // Stop reports 1 just for the call that ends the playing; with nothing left to stop the next
    // one gives 0.
    EXPECT_EQ(p.Stop(), 1);
    EXPECT_EQ(p.Stop(), 0);
    EXPECT_EQ(p.CloseVideo(), 1);
    EXPECT_EQ(log.Count("B: VP: Can't open a video: Another video is still playing!"), 1);
    EXPECT_EQ(log.Count("B: VP: Can't close video: It's still playing!"), 1);
}

TEST_F(VideoTest, CopyFormatsFollowTheBackBuffersMasks) {
    struct Case {
        std::uint32_t bits, red, green, blue;
        long format;
    };
    // The depth and the masks choose the format together. At 16 bits a red mask of 0x7C00 (5-5-5)
    // gives 9 and 0xF800 (5-6-5) gives 10; at 24 and 32 bits the format depends on whether red is
    // the third or the lowest byte. 32 bits with red at 0xFF00 fits neither order and gives -1.
    const std::vector<Case> cases = {{16, 0x7C00, 0x03E0, 0x001F, 9},        {16, 0xF800, 0x07E0, 0x001F, 10},
                                     {24, 0xFF0000, 0xFF00, 0xFF, 1},        {24, 0xFF, 0xFF00, 0xFF0000, 2},
                                     {32, 0xFF0000, 0xFF00, 0xFF, 3},        {32, 0xFF, 0xFF00, 0xFF0000, 4},
                                     {32, 0xFF00, 0xFF0000, 0xFF000000, -1}, {8, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        zTRndSurfaceDesc d{};
        d.bitsPerPixel = c.bits, d.redMask = c.red, d.greenMask = c.green, d.blueMask = c.blue;
        EXPECT_EQ(zCBinkPlayer::GetPixelFormat(d), c.format) << c.bits << " " << c.red;
    }
    // Two of the cases return -1 but the message is expected once, so just one of these two
    // refusals logs it.
    EXPECT_EQ(Logged("B: VP: Unknown rgb-count!"), 1);
    // an 8-bit screen does not play
    rnd.lockBits = 8;
    zCBinkPlayer p;
    ASSERT_EQ(p.OpenVideo("\\VIDEO\\CLIP"), 1);
    // OpenVideo accepts the clip on an 8-bit screen; the format is judged in PlayInit, which
    // returns 0 and also closes the video.
    EXPECT_EQ(p.PlayInit(0), 0);
    EXPECT_EQ(Logged("B: VP: Unknown pixelformat."), 1);
    EXPECT_FALSE(p.IsOpen());
}

TEST_F(VideoTest, VideosAreCentredAndScaledUpToTheScreen) {
    struct Case {
        std::uint32_t w, h;
        int scaleVideos;
        short x, y;
        RECT src;
        const char* scale;
    };
    // With scaling on, the factor is the smaller of width / 64 and height / 48. For 160 x 240 that
    // is min(2.5, 5) = 2.5: the picture is 160 x 120 and y = (240 - 120) / 2 = 60. For 100 x 48 it
    // is min(1.56, 1) = 1 and x = (100 - 64) / 2 = 18. The source rectangle is the clip plus twice
    // the offset in screen pixels, so the 160 x 240 case has a bottom of 48 + 2 * 60 = 168.
    const std::vector<Case> cases = {
        {640, 480, 1, 0, 0, {0, 0, 64, 48}, "B: VP: Scale-Factor: 10"},      // 10 times, filling the screen
        {640, 480, 0, 288, 216, {0, 0, 640, 480}, "B: VP: Scale-Factor: 1"}, // centred, unscaled
        {100, 48, 1, 18, 0, {0, 0, 100, 48}, "B: VP: Scale-Factor: 1"},      // the height rules
        {160, 240, 1, 0, 60, {0, 0, 64, 168}, "B: VP: Scale-Factor: 2.5"},   // the width rules
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        rnd.lockW = c.w, rnd.lockH = c.h;
        options.WriteBool("GAME", "scaleVideos", c.scaleVideos);
        // Two cases expect the same scale line, so without clearing the second would count it
        // twice.
        log.lines.clear();
        zCBinkPlayer p;
        ASSERT_EQ(p.OpenVideo("\\VIDEO\\CLIP.BIK"), 1);
        ASSERT_EQ(p.PlayInit(0), 1);
        // The screen is 32 bits deep with red in the third byte, the case that gives 3 in the
        // format test above.
        EXPECT_EQ(p.GetCopyFormat(), 3);
        EXPECT_EQ(p.GetXOffset(), c.x);
        EXPECT_EQ(p.GetYOffset(), c.y);
        EXPECT_EQ(p.GetSourceRect().right, c.src.right);
        EXPECT_EQ(p.GetSourceRect().bottom, c.src.bottom);
        // The destination is the whole screen in every case, whatever the offsets; the centring
        // shows in the offsets and the source rectangle.
        EXPECT_EQ(p.GetDestRect().right, static_cast<int>(c.w));
        EXPECT_EQ(p.GetDestRect().bottom, static_cast<int>(c.h));
        EXPECT_EQ(Logged(c.scale), 1);
        EXPECT_EQ(Logged("B: VP: Video-Offset: " + std::to_string(c.x) + "/" + std::to_string(c.y)), 1);
        p.PlayDeinit();
        p.CloseVideo();
    }
}

TEST_F(VideoTest, PlayInitRefusesSmallScreensAndALockedRenderer) {
    zCBinkPlayer p;
    rnd.lockW = 32, rnd.lockH = 24;
    ASSERT_EQ(p.OpenVideo("\\VIDEO\\CLIP"), 1);
    const int blitsBefore = rnd.blits;
    // Play returns 1 although no frame is shown, so its result does not tell a refusal from a
    // finished video; the log, IsOpen and the blit count do.
    EXPECT_EQ(p.Play(0), 1);
    EXPECT_EQ(Logged("B: VP: Video won't play because of low resolution: 32x24"), 1);
    EXPECT_FALSE(p.IsOpen()) << "the refusal closes the video";
    EXPECT_EQ(rnd.blits, blitsBefore) << "no frame shown";

    // The screen is large enough again, so the refusal that follows can come from the failing lock
    // alone.
    rnd.lockW = 640, rnd.lockH = 480;
    rnd.lockFails = true;
    ASSERT_EQ(p.OpenVideo("\\VIDEO\\CLIP"), 1);
    EXPECT_EQ(p.PlayInit(0), 0);
    EXPECT_EQ(Logged("B: VP: Renderer is locked."), 1);
    EXPECT_FALSE(p.IsOpen());

    // names: a missing file, the extension added to a bare name, another extension kept
    EXPECT_EQ(p.OpenVideo("\\VIDEO\\NOWHERE"), 0);
    EXPECT_EQ(Logged("B: VP: File \"NOWHERE.BIK\" does not exist."), 1);
    // The clip's bytes under another extension. The player must open this very name, and it still
    // reads 64x48 and 100 frames from the content.
    tree.Write("VIDEO/OTHER.WEBM", testsupport::ReadFileBytes(kClip));
    zFILE::FlushDirectoryCache();
    // The clip was opened twice before in this test, so older lines must not add to the counts
    // below.
    log.lines.clear();
    EXPECT_EQ(p.OpenVideo("\\VIDEO\\OTHER.WEBM"), 1);
    EXPECT_EQ(Logged("B: VP: Resolution: 64x48"), 1);
    EXPECT_EQ(Logged("B: VP: Framecount: 100"), 1);
    p.CloseVideo();
}

TEST_F(VideoTest, ADamagedVideoEndsAtTheFrameThatDoesNotDecode) {
    // the clip's first six frames, damaged: its first key frame (nothing decodes), or two of
    // the frames after it (the player asks for a fifth that is not there)
    const std::string clip = testsupport::ReadFileBytes(kClip).substr(0, 2500);
    // The offsets are bytes of the shortened clip, and endsAt is the number of the frame named in
    // the log. With two of the six frames spoilt four still decode, so the request for the fifth
    // fails; with the first key frame spoilt the request for the first does.
    struct Case {
        std::vector<std::size_t> flipped;
        int endsAt;
    };
    for (const Case& c : {Case{{418}, 1}, Case{{2150, 2205}, 5}}) {
        SCOPED_TRACE(c.endsAt);
        std::string bytes = clip;
        for (std::size_t at : c.flipped)
            bytes[at] = static_cast<char>(~bytes[at]);
        tree.Write("VIDEO/DAMAGED.BIK", bytes);
        zFILE::FlushDirectoryCache();
        log.lines.clear();
        const auto play = [&] {
            WatchingPlayer p;
            p.rnd = &rnd;
            // The shortened file must report six frames, not the 100 of the full clip. The -1
            // makes a failed open or a wrong count differ from the 1 that Play returns.
            if (p.OpenVideo("\\VIDEO\\DAMAGED") != 1 || p.GetFrameCount() != 6) return -1;
            const int played = p.Play(0);
            p.CloseVideo();
            return played;
        };
        // the player's process ends normally, never inside the scaler
        EXPECT_EXIT(std::exit(play() == 1 ? 0 : 3), ::testing::ExitedWithCode(0), "");
        // The exit check above plays in a child process, whose log lines do not reach this one.
        // The video is played again here so that the message can be counted.
        EXPECT_EQ(play(), 1);
        EXPECT_EQ(Logged("frame " + std::to_string(c.endsAt) + " does not decode, the video ends"), 1);
    }
}

TEST_F(VideoTest, TheDemoVideoPlaysIntoTheBackBufferFrameForFrame) {
    options.WriteBool("GAME", "scaleVideos", 0); // centred: at 160, 120
    WatchingPlayer p;
    p.rnd = &rnd;
    p.SetFullscreen(1, "videoback.tga");
    ASSERT_EQ(p.OpenVideo("\\VIDEO\\LOGO1"), 1);
    ASSERT_EQ(p.GetFrameCount(), 25);
    EXPECT_EQ(p.Play(0), 1);
    EXPECT_EQ(p.GetBackground(), "default.tga") << "the background is the default texture";
    EXPECT_EQ(p.GetBackgroundView(), nullptr) << "and its view is gone after playing";
    // A buffer is noted before the next frame is drawn, so the last frame is not among them, and
    // equal pictures fall together. The bound therefore stays below the 24 frames played.
    EXPECT_GE(static_cast<int>(p.seen.size()), 20) << "the frames change";
    EXPECT_EQ(Logged("B: VP: Frames played: 24"), 1);

    // the last frame shown (24) against FFmpeg's own decode, at the offsets (160, 120)
    struct Ref {
        int want = 24;
        std::vector<std::uint8_t> bgra;
    } ref;
    // The callback captures nothing; the wanted frame number and the copied picture travel through
    // the context pointer.
    ASSERT_TRUE(videolib::DecodeAllFramesBGRA(
        kDemo,
        [](void* ctx, int frame, const std::uint8_t* bgra, int w, int h) {
            auto* r = static_cast<Ref*>(ctx);
            if (frame == r->want) r->bgra.assign(bgra, bgra + static_cast<std::size_t>(w) * h * 4);
        },
        &ref));
    // Also fails when the wanted frame never came, which keeps the loops below from indexing an
    // empty vector.
    ASSERT_EQ(ref.bgra.size(), 320u * 240u * 4u);
    int worst = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c) {
                // The screen is 640 pixels wide with four bytes each. The video's top left pixel
                // is at (120 * 640 + 160) * 4 = 307840; the fourth byte of a pixel is not
                // compared.
                const int got = rnd.backBuffer[static_cast<std::size_t>((y + 120) * 640 + x + 160) * 4 + c];
                const int want = ref.bgra[static_cast<std::size_t>(y * 320 + x) * 4 + c];
                worst = std::max(worst, std::abs(got - want));
            }
    // The two decodes may differ by up to 8 of 255 in a colour channel, so small rounding
    // differences in the colour conversion pass while a shifted or wrong frame should not.
    EXPECT_LE(worst, 8);
    p.CloseVideo();
}

} // namespace
