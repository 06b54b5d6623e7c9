/*
 * Opens a video under its plain name or a resolution variant and turns key presses into playback
 * commands, leaving the playing itself to zCBinkPlayer. OpenVideo reads the option for the
 * extended keys and PlayInit the one that blocks input. PlayHandleEvents relies on both, so it
 * belongs after them, once per frame.
 */
#include "game/shell/oBinkPlayer.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zinput.h"

#include <cstdlib>

const char* const oCBinkPlayer::kResolutions[3] = {"1024x768", "800x600", "640x480"};

namespace {

enum : int {
    KEY_ESC = 1,
    KEY_Q = 16,
    KEY_SPACE = 57,
    KEY_HOME = 199,
    KEY_UP = 200,
    KEY_RIGHT = 205,
    KEY_DOWN = 208
};

} // namespace

int oCBinkPlayer::OpenVideo(zSTRING fileName) {
    zERR_MESSAGE(3, zERR_BEGIN, "B: VP: Start opening video \"" + fileName + "\"");
    fileName.Upper();
    // The extension is dropped so that a resolution can be put before it: "intro.bik" becomes
    // INTRO, tried as INTRO.BIK and then as INTRO1024x768.BIK.
    fileName.Delete(zSTRING(".BIK"), zSTR_ONLY);
    int ok = zCBinkPlayer::OpenVideo(fileName + ".BIK");
    if (!ok && zrenderer) {
        zTRnd_VidModeInfo mode{};
        zrenderer->Vid_GetModeInfo(mode, zrenderer->Vid_GetActiveModeNr());
        for (const char* res : kResolutions) {
            zERR_MESSAGE(6, 0, zSTRING("B: VP: Checking resolution ") + res);
            const zSTRING name(res);
            const int x = name.Search("x");
            // For "1024x768" the x is at index 4: the first four characters give the width, and
            // those from index 5 the height.
            const int w = std::atoi(name.Copied(0, static_cast<unsigned long>(x)).ToChar());
            const int h = std::atoi(name.Copied(static_cast<unsigned>(x + 1)).ToChar());
            // In an 800x600 mode the first variant is skipped, then 800x600 and 640x480 are tried
            // in turn.
            if (w == 0 || h == 0 || w > mode.xdim || h > mode.ydim) continue;
            const zSTRING file = fileName + name + ".BIK";
            zERR_MESSAGE(5, 0, "B: VP: Trying videofile \"" + file + "\"");
            ok = zCBinkPlayer::OpenVideo(file);
            if (ok) break;
        }
    }
    extendedKeys = zoptions ? zoptions->ReadBool("GAME", "extendedVideoKeys", 0) : 0;
    zERR_MESSAGE(3, zERR_END, "");
    return ok;
}

int oCBinkPlayer::PlayInit(int flags) {
    inputBlocked = zoptions ? zoptions->ReadBool("GAME", "disallowVideoInput", 0) : 0;
    const int result = zCBinkPlayer::PlayInit(flags);
    // Keys pressed before the start are thrown away, so that an earlier Escape does not cancel the
    // video at once.
    if (zinput) {
        zinput->ProcessInputEvents();
        zinput->ClearKeyBuffer();
        zinput->ResetRepeatKey(1);
    }
    return result;
}

int oCBinkPlayer::PlayFrame() {
    return zCBinkPlayer::PlayFrame();
}

int oCBinkPlayer::PlayDeinit() {
    return zCBinkPlayer::PlayDeinit();
}

int oCBinkPlayer::PlayHandleEvents() {
    if (inputBlocked || !IsOpen() || !zinput) return 0;
    const int key = zinput->GetKey(0, 0);
    zinput->ProcessInputEvents();
    if (extendedKeys) {
        switch (key) {
        case KEY_Q:
            zERR_MESSAGE(3, 0, ToggleSound() ? "B: VP: Toggle Sound On" : "B: VP: Toggle Sound Off");
            break;
        case KEY_HOME:
            zERR_MESSAGE(6, 0, "B: VP: Restart video.");
            GotoFrame(1);
            break;
        case KEY_RIGHT: {
            const int frame = GetFrameNr() + 30;
            zERR_MESSAGE(6, 0, "B: VP: Set new video-frame to " + zSTRING(frame));
            // A jump to or past the frame count is ignored, and the video plays on from where it
            // is.
            if (frame < GetFrameCount()) GotoFrame(frame);
            break;
        }
        case KEY_UP:
        case KEY_DOWN: {
            float volume = GetSoundVolume() + (key == KEY_UP ? 0.05f : -0.05f);
            // Keeps the volume within 0 to 1: 0.98 plus one step is 1.03 and becomes 1.
            volume = volume > 1.0f ? 1.0f : (volume < 0.0f ? 0.0f : volume);
            zERR_MESSAGE(6, 0, "B: VP: Set sound-volume to " + zSTRING(volume));
            SetSoundVolume(volume);
            break;
        }
        default:
            break;
        }
    }
    // Escape and Space work with or without the extended keys. The key is returned in either case,
    // so the caller can react to it as well.
    if (key == KEY_ESC) {
        zERR_MESSAGE(6, 0, "B: VP: Cancel video ...");
        Stop();
    } else if (key == KEY_SPACE) {
        if (IsPaused()) {
            Unpause();
            zERR_MESSAGE(5, 0, "B: VP: Unpaused");
        } else {
            Pause();
            zERR_MESSAGE(5, 0, "B: VP: Paused");
        }
    }
    return key;
}
