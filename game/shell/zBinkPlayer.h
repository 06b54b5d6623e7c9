#pragma once
// zCBinkPlayer: the video player over the video library (platform/videolib). Opens a file of the
// file layer (".BIK" added to a name without extension), decodes each frame into the renderer's
// locked back buffer in the screen's copy format at the offsets that centre it, and blits the
// source rectangle over the screen, scaled up by [GAME] scaleVideos. A full-screen background
// view lies under a playing video. The video's sound plays on the sound system's device.
// Main thread only.
#include "game/shell/zVideoPlayer.h"
#include "platform/win32/window.h"

class zCView;
struct zTRndSurfaceDesc;
namespace videolib {
struct tVideo;
}

class zCBinkPlayer : public zCVideoPlayer {
public:
    // Logs "B: VP: Initialize zBinkPlayer".
    zCBinkPlayer();
    // Closes an open video.
    ~zCBinkPlayer() override;

    // 1 when the library opened the file.
    int OpenVideo(zSTRING fileName) override;
    // 0 without an open video; drops the video before the base closes, so it succeeds while
    // a video plays.
    int CloseVideo() override;
    // Copy format, offsets, rectangles and the background; a refusal closes the video.
    int PlayInit(int startFrame) override;
    // One frame: the events, decode, wait, copy and blit. 0 when not playing.
    int PlayFrame() override;
    int PlayDeinit() override;
    int Pause() override;
    int Unpause() override;
    // A video is open, the playing flag set and its frame below its frame count.
    int IsPlaying() override;
    int ToggleSound() override;
    float SetSoundVolume(float volume) override;
    // Input while a video plays: once per frame and on every check of the frame wait.
    virtual int PlayHandleEvents() { return 0; }

    // The background flag and texture (PlayInit shows "default.tga" whatever is given here).
    void SetFullscreen(int on, const zSTRING& texture);

    // The library's copy format for a back buffer: 9/10 at 16 bits, 1/2 at 24, 3/4 at 32
    // (by which mask holds bit 0); -1 with "B: VP: Unknown rgb-count!" for other depths.
    static long GetPixelFormat(const zTRndSurfaceDesc& desc);

    int IsOpen() const { return video != nullptr; }
    int GetFrameCount() const;
    int GetFrameNr() const;
    // Moves the open video to the frame (from 1).
    void GotoFrame(int frame);
    const zSTRING& GetBackground() const { return backTexture; }
    int GetFullscreen() const { return background; }
    int GetCopyFormat() const { return copyFormat; }
    short GetXOffset() const { return xOffset; }
    short GetYOffset() const { return yOffset; }
    const RECT& GetSourceRect() const { return srcRect; }
    const RECT& GetDestRect() const { return dstRect; }
    zCView* GetBackgroundView() const { return backView; }
    videolib::tVideo* GetVideo() const { return video; }

protected:
    // Whether the file of that name (its extension given) exists; a seam for tests.
    virtual int FileExists(const zSTRING& name);
    // The library's video of a host path, or null; a seam for tests.
    virtual videolib::tVideo* OpenFile(const zSTRING& hostPath);
    int PlayGotoNextFrame() override;
    int PlayWaitNextFrame() override;

    videolib::tVideo* video = nullptr;
    long copyFormat = -1;
    short xOffset = 0, yOffset = 0;
    int background = 1;
    zSTRING backTexture;
    zCView* backView = nullptr;
    RECT srcRect{0, 0, 0, 0};
    RECT dstRect{0, 0, 0, 0};
};
