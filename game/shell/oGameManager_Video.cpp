// The game manager's videos (sound, music and the session around a video) and the chapter
// introductions.
#include "game/shell/oBinkPlayer.h"
#include "game/shell/oGameLink.h"
#include "game/shell/oGameManager.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"

namespace {

// The first two are codes for KeyPressed, the last is a logical key for GetState. The two number
// ranges are separate and must not be mixed.
enum : int { KEY_ESC = 1, MOUSE_RIGHT = 525 };
enum : unsigned short { LOGICAL_END = 14 };

// One chapter introduction waiting to be shown. There is a single slot, so a second request made
// before the first is shown replaces it.
struct Chapter {
    bool pending = false;
    zSTRING title, text, picture, sound;
    int timeMs = 0;
};
Chapter g_chapter;

// Music and sound off for a video; the returned value gives the music back.
int StopSoundForVideo() {
    oCGameLink& link = oCGameLink::S_Get();
    // The returned value is the player's option, not the momentary state of the music system, so
    // RestoreMusic brings music back according to that option.
    const int musicEnabled = zoptions->ReadBool(zOPT_SEC_SOUND, "musicEnabled", 1);
    link.StopAllSounds();
    link.SetMusicZoneAutochange(0);
    link.DisableMusicSystem(1);
    return musicEnabled;
}

// The two calls take opposite senses: with music enabled, autochange gets 1 and disable gets 0.
void RestoreMusic(int musicEnabled) {
    oCGameLink& link = oCGameLink::S_Get();
    link.SetMusicZoneAutochange(musicEnabled ? 1 : 0);
    link.DisableMusicSystem(musicEnabled ? 0 : 1);
}

// Takes the font name from the script constant. A missing symbol and an empty string both lead to
// the fallback.
zSTRING ChapterFont(const char* constant, const char* fallback) {
    if (zCPar_Symbol* sym = parser.GetSymbol(constant)) {
        zSTRING name;
        sym->GetValue(name, 0);
        if (!name.IsEmpty()) return name;
    }
    return zSTRING(fallback);
}

} // namespace

// Only looks at the request; IntroduceChapter() without arguments is what consumes it.
bool oChapterPending() {
    return g_chapter.pending;
}

// Returns 1 only if the video could be opened. Without a player it leaves before sound and session
// are touched; after that point, each step taken before the video has its counterpart after it,
// even when opening fails.
int CGameManager::PlayVideo(zSTRING fileName) {
    if (!videoPlayer) return 0;
    oCGameLink& link = oCGameLink::S_Get();
    const int music = StopSoundForVideo();
    if (gameSession) link.PauseSession(exitSession);
    const int opened = videoPlayer->OpenVideo(zoptions->GetDirString(DIR_VIDEO) + fileName);
    if (opened) {
        videoPlayer->SetFullscreen(1, "videoback.tga");
        videoPlayer->Play(0);
    }
    videoPlayer->CloseVideo();
    // exitSession is read again here, since it may have changed while the video ran. A session
    // about to end stays paused.
    if (gameSession && !exitSession) link.UnpauseSession();
    RestoreMusic(music);
    return opened ? 1 : 0;
}

// Like PlayVideo, but can end the session afterwards. The session is ended even when there is no
// player or the video does not open, so the game flow never depends on the video file. Without a
// player the result is then 1; otherwise it tells whether the video opened.
int CGameManager::PlayVideoEx(zSTRING fileName, short blackScreen, int endSession) {
    if (!videoPlayer) {
        if (endSession) {
            ExitSession();
            return 1;
        }
        return 0;
    }
    oCGameLink& link = oCGameLink::S_Get();
    const int music = StopSoundForVideo();
    if (gameSession) link.PauseSession(endSession);
    const int opened = videoPlayer->OpenVideo(zoptions->GetDirString(DIR_VIDEO) + fileName);
    if (opened) {
        videoPlayer->SetFullscreen(1, "videoback.tga");
        videoPlayer->Play(0);
        // Needs a video that really played, a session that goes on and a hero to put the effect
        // on.
        if (blackScreen && !endSession && link.HasHero()) link.PlayBlackScreenOnHero();
    }
    videoPlayer->CloseVideo();
    if (endSession)
        ExitSession();
    else if (gameSession)
        link.UnpauseSession();
    RestoreMusic(music);
    return opened ? 1 : 0;
}

// Only stores the request. The overload without arguments shows it later, so a script call returns
// at once.
int CGameManager::IntroduceChapter(zSTRING title, zSTRING text, zSTRING picture, zSTRING sound, int timeMs) {
    g_chapter.pending = true;
    g_chapter.title = title;
    g_chapter.text = text;
    g_chapter.picture = picture;
    g_chapter.sound = sound;
    g_chapter.timeMs = timeMs;
    return 1;
}

// Shows the stored chapter and blocks until its time is over or the player skips it. The request
// is cleared first, so it is shown once; without one the result is 0.
int CGameManager::IntroduceChapter() {
    if (!g_chapter.pending) return 0;
    g_chapter.pending = false;
    if (!g_chapter.sound.IsEmpty()) oCGameLink::S_Get().PlaySound2D(g_chapter.sound);

    // These views live on the stack while the screen and the back view refer to them, so they must
    // be removed again before the function returns.
    zCView back(0, 0, 8192, 8192, VIEW_ITEM);
    zCView title(0, 0, 8192, 8192, VIEW_ITEM);
    zCView text(0, 0, 8192, 8192, VIEW_ITEM);
    if (screen) {
        screen->InsertItem(&back);
        back.InsertBack(g_chapter.picture);
        // Converts 800 by 600 pixels into the 0..8192 units of the views. On a screen 1600 pixels
        // wide, w is 4096 and the picture starts at 2048.
        const int w = screen->anx(800);
        const int h = screen->any(600);
        back.SetSize(w, h);
        back.SetPos((8192 - w) / 2, (8192 - h) / 2);
        back.InsertItem(&title);
        title.SetPos(0, 700);
        title.SetSize(8192, 600);
        back.InsertItem(&text);
        text.SetPos(0, 7100);
        text.SetSize(8192, 600);
        title.SetFont(ChapterFont("TEXT_FONT_20", "font_old_20_white.tga"));
        text.SetFont(ChapterFont("TEXT_FONT_10", "font_old_10_white.tga"));
        title.PrintCXY(g_chapter.title);
        text.PrintCXY(g_chapter.text);
        // The page is drawn and shown once. The waiting loop below draws nothing, so this frame
        // stays up until the end.
        if (zrenderer) {
            zrenderer->BeginFrame();
            back.Blit();
            title.Blit();
            text.Blit();
            zrenderer->EndFrame();
            zrenderer->Vid_Blit(1, nullptr, nullptr);
        }
    }
    zCTimer timer(s_chapterClock);
    long long elapsed = 0;
    for (;;) {
        if (zinput) zinput->ProcessInputEvents();
        // Adds up the time since the last reset, then resets the timer, so no interval is counted
        // twice. The comparison is strict: with a time of 0 the loop ends as soon as some time has
        // been measured.
        elapsed += timer.GetFrameTime();
        timer.ResetTimer();
        if (elapsed > g_chapter.timeMs) break;
        if (zinput && (zinput->KeyPressed(KEY_ESC) || zinput->KeyPressed(MOUSE_RIGHT) ||
                       zinput->GetState(LOGICAL_END) > 0))
            break;
    }
    if (screen) {
        back.RemoveItem(&title);
        back.RemoveItem(&text);
        screen->RemoveItem(&back);
    }
    // Drops the key press that ended the page, so that it does not also act in the game or a menu.
    if (zinput) {
        zinput->ClearKeyBuffer();
        zinput->ResetRepeatKey(1);
    }
    return 1;
}
