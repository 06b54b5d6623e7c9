/*
 * Gives the menu script the native functions behind its options pages. DefineMenuScriptFunctions
 * registers them; the script then calls them to fill choice boxes, apply a page or play a video,
 * and they take parameters from the parser and settings from zoptions. The resolution box and
 * Apply_Options_Video share the filter VidIsResolutionValid, because the stored choice is a
 * position in the filtered list. Separate change handlers react when the music or keyboard option
 * is changed.
 */
#include "game/shell/oMenu_Options.h"

#include "game/shell/oGameLink.h"
#include "game/shell/oGameManager.h"
#include "game/shell/oMenu_ChgKeys.h"
#include "game/shell/oSysInfo.h"
#include "engine/startup/zEngine.h"
#include "engine/startup/zEngine_Sound.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zViewDraw.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item.h"
#include "engine/ui/zview.h"

namespace {

void Log(const zSTRING& text, unsigned flags = 0) {
    zERR_MESSAGE(3, flags, text);
}

// The renderer's mode of the offered index (counted among the offered modes only).
bool FindOfferedMode(int index, zTRnd_VidModeInfo& found) {
    if (!zrenderer || index < 0) return false;
    int offered = 0;
    const int count = zrenderer->Vid_GetNumModes();
    for (int i = 0; i < count; ++i) {
        zTRnd_VidModeInfo info{};
        zrenderer->Vid_GetModeInfo(info, i);
        // Refused modes do not count, just as in the list built by oMenuChoiceBoxText; the two
        // loops must keep the same filter and order. With 640x480x16, 800x600x16 and 1024x768x32,
        // index 1 means the third mode.
        if (!VidIsResolutionValid(info.xdim, info.ydim, info.bpp)) continue;
        if (offered == index) {
            found = info;
            return true;
        }
        ++offered;
    }
    return false;
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

int VidIsResolutionValid(int width, int height, int bpp) {
    // The minimum height also rules out a division by zero in the ratio below.
    if ((bpp != 16 && bpp != 32) || width < 800 || height < 600) return 0;
    // The option is read on every call, so a change takes effect the next time a list is built.
    if (zoptions && zoptions->ReadBool(zOPT_SEC_INTERNAL, "extendedMenu", 0)) return 1;
    if (width > 1600 || height > 1200) return 0;
    const long double ratio = static_cast<long double>(width) / static_cast<long double>(height);
    // the single-precision bounds: 1.29999995 and 1.39999998
    return ratio >= static_cast<long double>(1.3f) && ratio <= static_cast<long double>(1.4f) ? 1 : 0;
}

// Builds the text from what the sound system or renderer reports at the moment of the call. With
// no renderer, the device and resolution boxes still count as filled and get an empty text.
zSTRING oMenuChoiceBoxText(const zSTRING& name, bool& filled) {
    zCArray<zSTRING> entries;
    filled = true;
    if (name == "MENUITEM_AUDIO_PROVIDER_CHOICE") {
        // a system without named providers offers no choice
        const int n = zsound ? zsound->GetNumProvider() : 0;
        for (int i = 0; i < n; ++i)
            if (const zSTRING* provider = zsound->GetProviderName(i)) entries.InsertEnd(*provider);
        if (entries.IsEmpty()) {
            filled = false;
            return zSTRING();
        }
    } else if (name == "MENUITEM_VID_DEVICE_CHOICE") {
        const int n = zrenderer ? zrenderer->Vid_GetNumDevices() : 0;
        for (int i = 0; i < n; ++i) {
            zTRnd_DeviceInfo info;
            zrenderer->Vid_GetDeviceInfo(info, i);
            entries.InsertEnd(info.deviceName);
        }
    } else if (name == "MENUITEM_VID_RESOLUTION_CHOICE") {
        const int n = zrenderer ? zrenderer->Vid_GetNumModes() : 0;
        for (int i = 0; i < n; ++i) {
            zTRnd_VidModeInfo info{};
            zrenderer->Vid_GetModeInfo(info, i);
            // The position of an entry among the accepted modes is the index that FindOfferedMode
            // later resolves.
            if (!VidIsResolutionValid(info.xdim, info.ydim, info.bpp)) continue;
            entries.InsertEnd(zSTRING(info.xdim) + "x" + zSTRING(info.ydim) + "x" + zSTRING(info.bpp));
        }
    } else {
        filled = false;
        return zSTRING();
    }
    zSTRING text;
    // The separator goes between entries only: two modes give "800x600x16|1024x768x16", one mode
    // has no "|".
    for (int i = 0; i < entries.GetNum(); ++i) {
        if (i > 0) text += "|";
        text += entries[i];
    }
    return text;
}

int Update_ChoiceBox() {
    Log("B: Update ChoiceBox", zERR_BEGIN);
    zSTRING name;
    // The box name is the script call's string argument. Without a parser it stays empty and is
    // looked up as such.
    if (zCParser* p = zCParser::GetParser()) p->GetParameter(name);
    zCMenuItem* item = zCMenuItem::GetByName(name);
    if (!item) {
        zERR_FAULT("C: Update_CB_Resolution: Box " + name + " unknown");
    } else {
        bool filled = false;
        const zSTRING text = oMenuChoiceBoxText(name, filled);
        // A box this code does not fill keeps the text it already has.
        if (filled) item->SetText(text, 0, 0);
        item->Release();
    }
    Log("", zERR_END);
    return 0;
}

void oMenuPlayApplySound() {
    if (!zsound) return;
    zCSoundFX* sfx = zsound->LoadSoundFXScript("MENU_APPLY");
    // The second sound is tried only when the first cannot be loaded.
    if (!sfx) sfx = zsound->LoadSoundFXScript("TORCH_ENLIGHT");
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    sfx->Release();
}

int Apply_Options_Video() {
    Log("B: MENUE_APPLY_VIDEO", zERR_BEGIN);
    // The stored number is a position in the resolution box, not a renderer mode number; a missing
    // entry counts as 0.
    const int index = zoptions ? zoptions->ReadInt(zOPT_SEC_INTERNAL, ZOPT_VID_RES, 0) : 0;
    zTRnd_VidModeInfo mode{};
    if (!FindOfferedMode(index, mode)) {
        Log("B: Forbidden Resolution: -1 x -1 x -1");
        // An index that matches no offered mode, or a missing renderer, falls back to 800x600 at
        // 16 bits.
        mode.xdim = 800, mode.ydim = 600, mode.bpp = 16;
    }
    Log("B: New Resolution: " + zSTRING(mode.xdim) + " x " + zSTRING(mode.ydim) + " x " + zSTRING(mode.bpp));
    if (zrenderer) {
        zTRnd_VidModeInfo active{};
        zrenderer->Vid_GetModeInfo(active, zrenderer->Vid_GetActiveModeNr());
        // The mode is switched only when width, height or depth differs, so applying an unchanged
        // page causes no switch.
        if (active.xdim != mode.xdim || active.ydim != mode.ydim || active.bpp != mode.bpp) {
            zCView::SetMode(mode.xdim, mode.ydim, mode.bpp, nullptr);
            // The virtual size is set again after a switch, so that the screen keeps 8192 by 8192
            // virtual units whatever the resolution.
            zCViewDraw::GetScreen().SetVirtualSize(zCPosition(8192, 8192));
        }
    }
    if (zoptions) {
        // The mode is stored even when no switch took place, so the fallback also replaces an
        // earlier stored mode.
        zoptions->WriteInt(zOPT_SEC_VIDEO, "zVidResFullscreenX", mode.xdim);
        zoptions->WriteInt(zOPT_SEC_VIDEO, "zVidResFullscreenY", mode.ydim);
        zoptions->WriteInt(zOPT_SEC_VIDEO, "zVidResFullscreenBPP", mode.bpp);
    }
    oMenuPlayApplySound();
    Log("", zERR_END);
    return 0;
}

int Apply_Options_Performance() {
    const int index = zoptions ? zoptions->ReadInt(zOPT_SEC_INTERNAL, "perfQualityIndex", 0) : 0;
    oCSystemInfo info;
    info.AnalyseNow();
    info.ScoreNow();
    // Choices 1, 2 and 3 become 0.0, 0.5 and 1.0. Any other index, including the default 0, leaves
    // the settings as they are, though the sound still plays.
    if (index == 1)
        info.ResetSettings(0.0f);
    else if (index == 2)
        info.ResetSettings(0.5f);
    else if (index == 3)
        info.ResetSettings(1.0f);
    oMenuPlayApplySound();
    return 0;
}

namespace {

// Shared by the audio, game and controls pages, whose apply step here is just a log entry and the
// confirming sound.
int ApplyPage(const char* title) {
    Log(title, zERR_BEGIN);
    oMenuPlayApplySound();
    Log("", zERR_END);
    return 0;
}

} // namespace

int Apply_Options_Audio() {
    return ApplyPage("B: MENUE_APPLY_AUDIO");
}
int Apply_Options_Game() {
    return ApplyPage("B: MENUE_APPLY_GAME");
}
int Apply_Options_Controls() {
    return ApplyPage("B: MENUE_APPLY_CONTROLS");
}

int Menu_PlayVideo() {
    zCParser* p = zCParser::GetParser();
    zSTRING name;
    if (p) p->GetParameter(name);
    // The game manager plays the video when there is one, otherwise the game link does.
    const int result = gameMan ? gameMan->PlayVideo(name) : oCGameLink::S_Get().PlayVideo(name);
    // The script gets its result through the parser; the 0 returned below is not the video's
    // result.
    if (p) p->SetReturn(result);
    return 0;
}

int DefineMenuScriptFunctions() {
    zCParser* p = zCMenu::GetParser();
    if (!p) return 0;
    // The return type comes first, then the parameter types. These must match what the function
    // does: one that calls GetParameter for a string needs zPAR_TYPE_STRING here.
    p->DefineExternal("Update_ChoiceBox", &Update_ChoiceBox, zPAR_TYPE_VOID, zPAR_TYPE_STRING);
    p->DefineExternal("Apply_Options_Performance", &Apply_Options_Performance, zPAR_TYPE_VOID);
    p->DefineExternal("Apply_Options_Video", &Apply_Options_Video, zPAR_TYPE_VOID);
    p->DefineExternal("Apply_Options_Audio", &Apply_Options_Audio, zPAR_TYPE_VOID);
    p->DefineExternal("Apply_Options_Game", &Apply_Options_Game, zPAR_TYPE_VOID);
    p->DefineExternal("Apply_Options_Controls", &Apply_Options_Controls, zPAR_TYPE_VOID);
    p->DefineExternal("PlayVideo", &Menu_PlayVideo, zPAR_TYPE_INT, zPAR_TYPE_STRING);
    return 1;
}

int ChangeMusicEnabled(zCOptionEntry&) {
    if (!zoptions) return 1;
    oCGameLink& game = oCGameLink::S_Get();
    // Switching on enables the music system before zone changes and the menu theme use it;
    // switching off stops zone changes first and then the system. A missing option counts as on.
    if (zoptions->ReadBool(zOPT_SEC_SOUND, "musicEnabled", 1)) {
        game.DisableMusicSystem(0);
        game.SetMusicZoneAutochange(1);
        if (zCMenu* menu = zCMenu::GetActive()) menu->RestartMusicTheme();
        Log("B: MUSIC: Turned ON");
    } else {
        game.SetMusicZoneAutochange(0);
        game.DisableMusicSystem(1);
        Log("B: MUSIC: Turned OFF");
    }
    // Both volumes are applied again on either path, with 1.0 as default; a stored 1.5 is used as
    // 1.0 and the option itself is not changed.
    const float sound = Clamp01(zoptions->ReadReal(zOPT_SEC_SOUND, ZOPT_SND_SFX_VOL, 1.0f));
    zSound_SetVolume(sound);
    const float music = Clamp01(zoptions->ReadReal(zOPT_SEC_SOUND, ZOPT_SND_MUSIC_VOL, 1.0f));
    if (game.HasMusicSystem()) zMusic_SetVolume(music);
    return 1;
}

void oMenuOfferKeyboardLayout() {
    if (!zoptions) return;
    const int english = zInputKeyboardLayout() == zKEYBOARD_LAYOUT_ENGLISH ? 1 : 0;
    // The current layout is written before the handler is installed, so on the first call this
    // write does not run ChangeKeyboardLayout.
    zoptions->WriteInt(zOPT_SEC_INTERNAL, "keyboardLayoutIndex", english, 1);
    zoptions->InsertChangeHandler(zOPT_SEC_INTERNAL, "keyboardLayoutIndex", &ChangeKeyboardLayout);
}

int ChangeKeyboardLayout(zCOptionEntry&) {
    if (!zoptions) return 1;
    static const unsigned char kGerman[4] = {0x00, 0x00, 0x04, 0x07};
    static const unsigned char kEnglish[4] = {0x00, 0x02, 0x04, 0x09};
    // Only 1 selects English; any other value gives German.
    const bool english = zoptions->ReadInt(zOPT_SEC_INTERNAL, "keyboardLayoutIndex", 0) == 1;
    zoptions->WriteRaw("GAME", "keyboardLayout", english ? kEnglish : kGerman, 4);
    // Without an input object there is nothing to reload, so the remembered layout is dropped
    // instead.
    if (zinput)
        zinput->ReloadKeyboardLayout();
    else
        zInputForgetKeyboardLayout();
    Log(english ? "B: INPUT: the English keyboard" : "B: INPUT: the German keyboard");
    // This comes after the reload because InitText asks for the key names anew. The cast gives
    // null when no menu is active or the active one is not a key-binding page.
    if (auto* keys = dynamic_cast<oCMenu_ChgKeys*>(zCMenu::GetActive())) keys->InitText();
    return 1;
}
