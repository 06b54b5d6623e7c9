/*
 * Plays a Bink video by decoding each frame, copying it into the renderer's locked buffer and
 * blitting that to the screen. OpenVideo obtains the handle that the other methods share, PlayInit
 * derives the pixel format, offsets and rectangles from the screen and the video, and PlayFrame
 * uses them once per call until IsPlaying turns 0. PlayDeinit logs the statistics and removes the
 * background view, and CloseVideo gives the handle back. Event handling runs in the middle of a
 * frame, so the playing state and the handle are tested again after it.
 */
#include "game/shell/zBinkPlayer.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/zSndMSS.h"
#include "engine/ui/zview.h"
#include "platform/videolib/videolib.h"

zCBinkPlayer::zCBinkPlayer() {
    zERR_MESSAGE(3, 0, "B: VP: Initialize zBinkPlayer");
}

zCBinkPlayer::~zCBinkPlayer() {
    if (video) CloseVideo();
    zERR_MESSAGE(3, 0, "B: VP: zBinkPlayer deinitialized");
    // The view leaves the screen's list before it is deleted, so that the screen keeps no pointer
    // to freed memory.
    if (backView && screen) screen->RemoveItem(backView);
    delete backView;
    backView = nullptr;
}

// Needs an open video, as does GetFrameNr: the handle is passed on untested. IsPlaying checks it
// before calling either.
int zCBinkPlayer::GetFrameCount() const {
    videolib::BINKINFO info;
    videolib::BinkGetInfo(video, info);
    return static_cast<int>(info.Frames);
}

int zCBinkPlayer::GetFrameNr() const {
    videolib::BINKINFO info;
    videolib::BinkGetInfo(video, info);
    return static_cast<int>(info.FrameNum);
}

void zCBinkPlayer::GotoFrame(int frame) {
    // Bink counts frames from 1, so 0 and negative numbers go to the first frame.
    if (video) videolib::BinkGoto(video, static_cast<unsigned>(frame < 1 ? 1 : frame), 0);
}

int zCBinkPlayer::FileExists(const zSTRING& name) {
    return zFILE_FILE(name).Exists() ? 1 : 0;
}

videolib::tVideo* zCBinkPlayer::OpenFile(const zSTRING& hostPath) {
    return videolib::BinkOpen(hostPath.ToChar(), 0);
}

int zCBinkPlayer::OpenVideo(zSTRING name) {
    zFILE_FILE file(name);
    // Both the file object and the name get the extension, because the existence test uses the
    // name and the open uses the file object: "intro" becomes "intro.BIK".
    if (file.GetExt().IsEmpty()) {
        file.SetExt("BIK");
        name += ".BIK";
    }
    if (!FileExists(name)) {
        zERR_WARNING("B: VP: File \"" + file.GetFile() + "\" does not exist.");
        return 0;
    }
    zERR_MESSAGE(4, zERR_BEGIN, "B: VP: Open Videofile: \"" + file.GetFile() + "\"");
    // Done before BinkOpen, because Bink sets up a video's sound when it opens the file. With
    // another sound system, none, or no driver handle, this is skipped and the video is opened all
    // the same.
    if (dynamic_cast<zCSndSys_MSS*>(zsound) && zCSndSys_MSS::GetDigitalDriverHandle())
        videolib::BinkSetSoundSystem(1, zCSndSys_MSS::GetDigitalDriverHandle());
    const zSTRING fullPath = file.GetFullPath();
    video = OpenFile(zFILE::ToHostPath(fullPath));
    if (!video) {
        zERR_WARNING("B: VP: Could not open videofile \"" + fullPath + "\" (" + videolib::BinkGetError() +
                     ")");
    } else {
        // The base class learns of the video only after a successful open. On failure the handle
        // stays null and the result is 0.
        zCVideoPlayer::OpenVideo(fullPath);
        videolib::BINKINFO info;
        videolib::BinkGetInfo(video, info);
        // The rate is stored as a fraction, for example 30000 / 1001 for 29.97 fps. A zero divisor
        // is logged as 0 fps.
        const double fps = info.FrameRateDiv ? static_cast<double>(info.FrameRate) / info.FrameRateDiv : 0.0;
        zERR_MESSAGE(4, 0, "B: VP: Filesize: " + zSTRING(static_cast<double>(info.Size) / 1024.0, 2) + " kb");
        zERR_MESSAGE(4, 0,
                     "B: VP: Resolution: " + zSTRING(static_cast<int>(info.Width)) + "x" +
                         zSTRING(static_cast<int>(info.Height)));
        zERR_MESSAGE(4, 0, "B: VP: Framecount: " + zSTRING(static_cast<int>(info.Frames)));
        zERR_MESSAGE(4, 0, "B: VP: Framerate: " + zSTRING(fps) + " fps");
        zERR_MESSAGE(4, 0, "B: VP: Trackcount (Sound): " + zSTRING(static_cast<int>(info.NumTracks)));
    }
    zERR_MESSAGE(4, zERR_END, "B: VP: Open Videofile finished");
    return video ? 1 : 0;
}

int zCBinkPlayer::CloseVideo() {
    // Makes a repeated call harmless, for instance the one after PlayInit has failed and already
    // closed the video.
    if (!video) return 0;
    zERR_MESSAGE(4, zERR_BEGIN, "B: VP: Closing Videofile: \"" + GetVideoFilename() + "\"");
    videolib::BinkClose(video);
    video = nullptr;
    const int result = zCVideoPlayer::CloseVideo();
    zERR_MESSAGE(4, zERR_END, "B: VP: Closing Videofile finished");
    return result;
}

long zCBinkPlayer::GetPixelFormat(const zTRndSurfaceDesc& desc) {
    switch (desc.bitsPerPixel) {
    case 16:
        // Bit 0x400 tells the two 16-bit layouts apart: a 565 green mask is 0x07E0 and contains
        // it, a 555 one is 0x03E0 and does not.
        return (desc.greenMask & 0x400) ? 10 : 9;
    case 24:
    case 32: {
        const long base = desc.bitsPerPixel == 24 ? 1 : 3;
        // The colour in the lowest bit gives the channel order. With 32 bits, a blue mask of 0xFF
        // returns 3 and a red mask of 0xFF returns 4. If neither colour is there the result is -1,
        // which PlayInit refuses.
        if (desc.redMask & 1) return base + 1;
        if (desc.blueMask & 1) return base;
        return -1;
    }
    default:
        zERR_WARNING("B: VP: Unknown rgb-count!");
        return -1;
    }
}

// Returns 0 when playback cannot start. A failure after the first test also closes the video, so
// the caller has to open it again before another try.
int zCBinkPlayer::PlayInit(int startFrame) {
    if (!video) return 0;
    bool ok = true;
    zERR_MESSAGE(3, zERR_BEGIN, "B: VP: Initialize Videoplay: \"" + GetVideoFilename() + "\"");
    zCVideoPlayer::PlayInit(startFrame);
    if (startFrame > 0) videolib::BinkGoto(video, static_cast<unsigned>(startFrame), 0);
    copyFormat = -1;
    xOffset = yOffset = -1;

    zTRndSurfaceDesc desc{};
    // Locked just to read the surface's size and colour masks. It is unlocked at once, as
    // PlayFrame takes its own lock for each frame.
    if (!zrenderer || !zrenderer->Vid_Lock(desc)) {
        zERR_FAULT("B: VP: Renderer is locked.");
        ok = false;
    } else {
        zrenderer->Vid_Unlock();
        copyFormat = GetPixelFormat(desc);
        if (copyFormat < 0) {
            zERR_FAULT("B: VP: Unknown pixelformat.");
            ok = false;
        } else {
            zERR_MESSAGE(4, 0, "B: VP: Pixelformat: " + zSTRING(static_cast<int>(copyFormat)));
        }
    }
    videolib::BINKINFO info;
    videolib::BinkGetInfo(video, info);
    const int W = static_cast<int>(desc.pixelWidth), H = static_cast<int>(desc.pixelHeight);
    const int w = static_cast<int>(info.Width), h = static_cast<int>(info.Height);
    // A video larger than the screen is refused rather than shrunk, so the scale below is never
    // less than 1.
    if (ok && (W < w || H < h)) {
        zERR_WARNING("B: VP: Video won't play because of low resolution: " + zSTRING(W) + "x" + zSTRING(H));
        ok = false;
    }
    const int scaleVideos = zoptions ? zoptions->ReadBool("GAME", "scaleVideos", 1) : 1;
    if (ok) {
        float scale = 1.0f;
        if (scaleVideos) {
            const float sx = static_cast<float>(W) / static_cast<float>(w);
            const float sy = static_cast<float>(H) / static_cast<float>(h);
            // The smaller ratio is taken so that the scaled video fits in both directions.
            scale = sx < sy ? sx : sy;
        }
        xOffset = static_cast<short>((static_cast<float>(W) - static_cast<float>(w) * scale) * 0.5f);
        yOffset = static_cast<short>((static_cast<float>(H) - static_cast<float>(h) * scale) * 0.5f);
        if (xOffset < 0 || yOffset < 0) ok = false;
        // A 640 x 480 video on an 800 x 600 screen: without scaling the offsets are 80 and 60, and
        // the source becomes 800 x 600, the same size as the target. With scaling the factor is
        // 1.25, the offsets are 0 and the 640 x 480 source is stretched over the screen.
        srcRect = RECT{0, 0, w + 2 * xOffset, h + 2 * yOffset};
        dstRect = RECT{0, 0, W, H};
        zERR_MESSAGE(4, 0, "B: VP: Scale-Factor: " + zSTRING(static_cast<double>(scale), 2));
        zERR_MESSAGE(4, 0,
                     "B: VP: Video-Offset: " + zSTRING(static_cast<int>(xOffset)) + "/" +
                         zSTRING(static_cast<int>(yOffset)));
        if (ok && background) {
            // the background is the default texture whatever SetFullscreen named
            backTexture = "default.tga";
            // Replaces a view left by an earlier PlayInit that had no PlayDeinit after it.
            if (backView && screen) screen->RemoveItem(backView);
            delete backView;
            backView = new zCView(0, 0, 8192, 8192, VIEW_ITEM);
            backView->SetColor(zCOLOR(0, 0, 0, 255));
            backView->InsertBack(backTexture);
            if (screen) {
                screen->InsertItem(backView, 0);
                for (int i = 0; i < 2; ++i) {
                    screen->Render();
                    // The renderer cannot be null here, since ok would then be false.
                    zrenderer->Vid_Blit(1, &srcRect, &dstRect);
                }
            }
        }
    }
    if (!ok) CloseVideo();
    zERR_MESSAGE(3, zERR_END, "B: VP: Initialize Videoplay finished");
    return ok ? 1 : 0;
}

int zCBinkPlayer::PlayFrame() {
    if (!IsPlaying()) return 0;
    PlayHandleEvents();
    // The events just handled may have ended playback, so this is tested before decoding. The
    // result is still 1, and the next call returns 0.
    if (!IsPlaying()) return 1;
    if (!videolib::BinkDoFrame(video)) {
        // a damaged video ends at the frame that does not decode, rather than show nothing
        zERR_WARNING("B: VP: \"" + GetVideoFilename() + "\": " + videolib::BinkGetError() + ", the video ends");
        Stop();
        return 1;
    }
    // Advancing does not decode, so the picture copied below is still the one from BinkDoFrame. It
    // is shown once the wait is over.
    PlayGotoNextFrame();
    PlayWaitNextFrame();
    zTRndSurfaceDesc desc{};
    // Without a lock this frame is not drawn, but playback goes on.
    if (!zrenderer || !zrenderer->Vid_Lock(desc)) return 1;
    if (copyFormat < 0)
        zERR_WARNING("B: VP: Unknown pixel-format");
    else if (video)
        videolib::BinkCopyToBuffer(video, desc.bufferPtr, static_cast<int>(desc.bytePitch), desc.pixelHeight,
                                   static_cast<unsigned>(xOffset), static_cast<unsigned>(yOffset),
                                   static_cast<int>(copyFormat));
    zrenderer->Vid_Unlock();
    zrenderer->Vid_Blit(0, &srcRect, &dstRect);
    return 1;
}

int zCBinkPlayer::PlayDeinit() {
    zERR_MESSAGE(3, zERR_BEGIN, "B: VP: Deinitialize Videoplay: \"" + GetVideoFilename() + "\"");
    // The statistics need the open handle. The rest runs without it, so the background view goes
    // even if the video has been closed already.
    if (video) {
        videolib::BINKSUMMARY s;
        videolib::BinkGetSummary(video, s);
        zERR_MESSAGE(4, 0, "B: VP: Frames played: " + zSTRING(static_cast<int>(s.FramesPlayed)));
        zERR_MESSAGE(4, 0, "B: VP: Skipped blits: " + zSTRING(static_cast<int>(s.SkippedBlits)));
        zERR_MESSAGE(4, 0,
                     "B: VP: Memory used: " + zSTRING(static_cast<double>(s.MemoryUsed) / 1024.0, 1) + " kb");
        zERR_MESSAGE(4, 0, "B: VP: Time open: " + zSTRING(s.TimeOpen) + "sec.");
        zERR_MESSAGE(4, 0, "B: VP: Time blit: " + zSTRING(s.TimeBlit) + "sec.");
    }
    const int result = zCVideoPlayer::PlayDeinit();
    if (backView) {
        if (screen) screen->RemoveItem(backView);
        delete backView;
        backView = nullptr;
    }
    zERR_MESSAGE(3, zERR_END, "B: VP: Deinitialize Videoplay finished");
    return result;
}

int zCBinkPlayer::PlayGotoNextFrame() {
    videolib::BinkNextFrame(video);
    return 1;
}

int zCBinkPlayer::PlayWaitNextFrame() {
    if (!IsPlaying()) return 1;
    // Polls until the next frame is due and handles events meanwhile, so that input can still end
    // the video during the wait.
    while (video && videolib::BinkWait(video)) {
        PlayHandleEvents();
        if (!IsPlaying()) break;
    }
    return 1;
}

int zCBinkPlayer::Pause() {
    if (video) videolib::BinkPause(video, 1);
    return zCVideoPlayer::Pause();
}

int zCBinkPlayer::Unpause() {
    if (video) videolib::BinkPause(video, 0);
    return zCVideoPlayer::Unpause();
}

int zCBinkPlayer::IsPlaying() {
    // The handle test comes first because the frame queries need it. A 100-frame video stops
    // counting as playing once its frame number reaches 100.
    return video && playing && GetFrameNr() < GetFrameCount() ? 1 : 0;
}

int zCBinkPlayer::ToggleSound() {
    soundOn = !soundOn;
    // Muting sends volume 0 to the library but keeps the member, so switching the sound on again
    // restores the old level: 0.5 is sent as 32768.
    if (video) videolib::BinkSetVolume(video, 0, soundOn ? static_cast<int>(volume * 65536.0f) : 0);
    return soundOn;
}

float zCBinkPlayer::SetSoundVolume(float v) {
    volume = v;
    if (video) videolib::BinkSetVolume(video, 0, static_cast<int>(v * 65536.0f));
    return v;
}

// Stores the values without touching the screen. They are read by PlayInit, so a call during
// playback has no effect until the next start.
void zCBinkPlayer::SetFullscreen(int on, const zSTRING& texture) {
    background = on;
    backTexture = texture;
}
