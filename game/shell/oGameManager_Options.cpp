/*
 * Carries the values of the options file into the running engine and game, and rates the machine
 * to reset those options. ApplySomeSettings first reads most of its values into locals, then hands
 * them to sound, input, camera, world and renderer. What belongs to a loaded world or to the game
 * session is applied only while a session exists, while input, sound device and gamma are set
 * without one too. The reads happen with temporary values switched off, and that mode is put back
 * before the options are saved.
 */
#include "game/shell/oGameLink.h"
#include "game/shell/oGameManager.h"
#include "game/shell/oSysInfo.h"
#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zParticle.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zinput.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

namespace {

// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The flags carry zERR_BEGIN and zERR_END, which bracket a block of messages, so a method that
// logs a begin must also reach its end.
void Log(const zSTRING& text, unsigned flags = 0) {
    zERR_MESSAGE(3, flags, text);
}

} // namespace

// Limits the index itself, so callers may pass any value. Rounding to float decides at the
// thresholds: a stored 0.55 lies just above 0.55 and gives 256, while a stored 0.35 lies just
// below 0.35 and drops to 64. The last step uses > instead of >=, but a stored 0.15 lies just
// above the double and still gives 64.
int oTexDetailToSize(float index) {
    // the stored single-precision value against the double thresholds: a stored 0.95 lies
    // just below 0.95 and gives 512
    const double v = Clamp(index, 0.0f, 1.0f);
    if (v >= 0.95) return 16384;
    if (v >= 0.75) return 512;
    if (v >= 0.55) return 256;
    if (v >= 0.35) return 128;
    if (v > 0.15) return 64;
    return 32;
}

// Does nothing without options. That return comes before the message block is opened and the read
// mode is changed, so there is nothing to undo on that path.
void CGameManager::ApplySomeSettings() {
    if (!zoptions) return;
    Log("B: OPT: Applying settings ...", zERR_BEGIN);
    // what the options file holds counts, not what this run changed for itself only
    const bool readLive = zoptions->SetReadTemp(false);
    oCGameLink& game = oCGameLink::S_Get();

    const int extendedMenu = zoptions->ReadBool(zOPT_SEC_INTERNAL, "extendedMenu", 0);
    const float texDetail = zoptions->ReadReal(zOPT_SEC_INTERNAL, "texDetailIndex", 1.0f);
    const int sightValue = zoptions->ReadInt("PERFORMANCE", "sightValue", 4);
    const float modelDetail = zoptions->ReadReal("PERFORMANCE", "modelDetail", 1.0f);
    const int skyEffects = zoptions->ReadInt("GAME", "skyEffects", 1);
    // The fallback depends on extendedMenu, read above: 3 with it, 0 without. It counts only when
    // the key is missing; a stored value wins and is limited to 0..3 further down.
    const int bloodDetail = zoptions->ReadInt("GAME", "bloodDetail", extendedMenu ? 3 : 0);
    const float brightness = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidBrightness", 0.5f);
    const float contrast = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidContrast", 0.5f);
    const float gamma = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidGamma", 0.5f);
    const float soundVolume = zoptions->ReadReal(zOPT_SEC_SOUND, ZOPT_SND_SFX_VOL, 0.5f);
    const float musicVolume = zoptions->ReadReal(zOPT_SEC_SOUND, ZOPT_SND_MUSIC_VOL, 0.5f);
    const int lookInverse = zoptions->ReadBool("GAME", "camLookaroundInverse", 0);
    const int enableMouse = zoptions->ReadBool("GAME", "enableMouse", 0);
    const float mouseSensitivity = zoptions->ReadReal("GAME", "mouseSensitivity", 0.5f);
    const float vobFarClip = zoptions->ReadReal(zOPT_SEC_ENGINE, "zVobFarClipZScale", 4.0f);
    const int waterAni = zoptions->ReadBool(zOPT_SEC_ENGINE, "zWaterAniEnabled", 1);
    const int envMapping = zoptions->ReadBool(zOPT_SEC_ENGINE, "zEnvMappingEnabled", 1);
    const int farAlphaFade = zoptions->ReadBool(zOPT_SEC_ENGINE, "zFarClipAlphaFade", 1);
    const int wind = zoptions->ReadBool(zOPT_SEC_ENGINE, "zWindEnabled", 1);
    const int ambientVobs = zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientVobsEnabled", 1);
    const int ambientPFX = zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientPFXEnabled", 1);
    const int oldControls = zoptions->ReadBool("GAME", "useKorvad1Controls", 1);
    const int fogRadial = zoptions->ReadBool("RENDERER_D3D", "zFogRadial", 0);
    const float cloudShadow = zoptions->ReadReal(zOPT_SEC_ENGINE, "zCloudShadowScale", 0.0f);
    const float speechReverb = zoptions->ReadReal("GAME", "useSpeechReverbLevel", 0.0f);
    const int meleeFocus = zoptions->ReadInt("GAME", "highlightMeleeFocus", 0);
    const int interactFocus = zoptions->ReadBool("GAME", "highlightInteractFocus", 0);

    // The camera code takes a sign, not a switch: 1 for normal, -1 for inverted look-around.
    const int lookSign = lookInverse ? -1 : 1;
    zCAICamera::s_iLookAroundSgn = static_cast<std::int16_t>(lookSign);
    Log("B: OPT: Lookaround inverse = " + zSTRING(lookInverse));

    // These are read later than the block above but still before the read mode is restored, so
    // they too come from the stored options.
    const int provider = zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundProviderIndex", 0);
    const int speaker = zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundSpeakerIndex", 0);
    if (zsound) {
        zsound->SetProvider(provider);
        zsound->SetSpeakerType(static_cast<zCSoundSystem::zTSpeakerType>(speaker));
    }

    // the volumes take effect through their change handlers
    Log("B: OPT: Music-Volume: Value=" + zSTRING(musicVolume));
    Log("B: OPT: Sound-Volume: Value=" + zSTRING(soundVolume));

    // Maps the slider range 0..1 to 0.3..0.8, so the mouse still moves at the lowest setting. The
    // default 0.5 gives 0.55, used for both axes.
    const float sensitivity = mouseSensitivity * 0.5f + 0.3f;
    if (zinput) {
        zinput->SetDeviceEnabled(zINPUT_MOUSE, enableMouse);
        zinput->SetMouseSensitivity(sensitivity, sensitivity);
    }
    Log("B: OPT: Mouse-Enabled = " + zSTRING(enableMouse));
    Log("B: OPT: Mouse-Sensitivity = " + zSTRING(sensitivity));

    // Without a session this whole block is skipped, so the method has to run again once one
    // exists for these options to take effect.
    if (game.HasSession()) {
        zCWorld* world = game.GetSessionWorld();
        // A session may have no world and a world no sky controller. Both pointers are tested at
        // each use, while the static switches below are set regardless.
        zCSkyControler* sky = world ? world->GetActiveSkyControler() : nullptr;
        // Turns the menu step into percent. The default 4 gives 20 * 4 + 20 = 100 and a factor of
        // 1.0; 0 gives 20 and 0.2; from 14 upward the range stays at 300 and the factor at 3.0.
        int range = 20 * sightValue + 20;
        range = range < 20 ? 20 : (range > 300 ? 300 : range);
        const float factor = static_cast<float>(range * 0.01);
        if (sky) sky->SetFarZScalability(factor);
        Log("B: OPT: Level-Sight: Value=" + zSTRING(range) + ", resulting factor=" + zSTRING(factor));

        // A linear map from the option's scale to the world's: the default 4.0 becomes about
        // 1.286, and 0 becomes 0.4. The log line shows the option value, not the mapped one.
        if (world) world->SetVobFarClipZScalability(vobFarClip * 0.22142857f + 0.4f);
        Log("B: OPT: Vob-Sight: Value=" + zSTRING(vobFarClip));

        zCWorld::s_bAmbientVobsEnabled = ambientVobs;
        zCParticleFX::s_bAmbientPFXEnabled = ambientPFX;
        zCWorld::s_bEnvMappingEnabled = envMapping;
        zCWorld::s_bWaveAnisEnabled = waterAni;
        zCVob::SetAnimationsEnabled(wind);
        zCWorld::s_bFadeOutFarVerts = farAlphaFade;
        game.SetUseOldControls(oldControls);
        if (zrenderer) zrenderer->SetRadialFog(fogRadial);
        // The option works as a switch here: any value other than 0, for example 0.3, sets the
        // full scale of 1.0.
        if (sky) sky->SetCloudShadowScale(cloudShadow != 0.0f ? 1.0f : 0.0f);
        game.SetSpeechReverb(speechReverb);
        game.SetFocusHighlight(meleeFocus, interactFocus);
        // Only exactly 1 turns the effects on; 0, 2 or a negative value turns them off.
        zCSkyControler::s_skyEffectsEnabled = skyEffects == 1 ? 1 : 0;
        Log("B: OPT: Sky: Value=" + zSTRING(skyEffects));

        // Limited here as well, although oTexDetailToSize does it again, so that the log shows the
        // value that was really used.
        const float texIndex = Clamp(texDetail, 0.0f, 1.0f);
        const int size = oTexDetailToSize(texIndex);
        // A missing key reads as -1, which equals none of the possible sizes, so the refresh then
        // runs. When the stored size already matches, the costly refresh and cache purge are
        // skipped.
        const int maxSize = zoptions->ReadInt(zOPT_SEC_VIDEO, "zTexMaxSize", -1);
        if (maxSize != size) {
            // The new limit is set before the cached textures are purged, so textures loaded again
            // afterwards come in under the new size.
            zCTexture::RefreshTexMaxSize(size);
            if (zresMan) zresMan->PurgeCaches(zCTexture::GetStaticClassDef());
            Log("B: OPT: TextureDetails: Value=" + zSTRING(texIndex) + ", resulting size = " + zSTRING(size));
        }

        const float model = Clamp(modelDetail, 0.0f, 1.0f);
        zCProgMeshProto::SetLODParamStrengthModifier(model);
        Log("B: OPT: Model-Details: Value=" + zSTRING(model));

        const int blood = bloodDetail < 0 ? 0 : (bloodDetail > 3 ? 3 : bloodDetail);
        game.SetBloodMode(blood);
        Log("B: OPT: Blood-Details: Value=" + zSTRING(blood));

        game.SetTalkBoxes(zoptions->ReadBool("GAME", "subTitles", 1),
                          zoptions->ReadBool("GAME", "subTitlesPlayer", 1),
                          zoptions->ReadBool("GAME", "subTitlesAmbient", 1),
                          zoptions->ReadBool("GAME", "subTitlesNoise", 1));
        game.UpdateInfoManagerViews();
        game.UpdateSessionViewSettings();
    }

    // Stands outside the session block so that the picture settings also work in the menu. The
    // argument order is gamma, contrast, brightness, which differs from the order of the reads
    // above.
    if (zrenderer) zrenderer->Vid_SetGammaCorrection(gamma, contrast, brightness);

    // Gives back the mode the caller had, not a fixed one, and does so before saving. A return
    // added between the switch and this line would leave later readers in the wrong mode.
    zoptions->SetReadTemp(readLive);
    oSaveOptions();
    Log("", zERR_END);
}

// The steps build on one another in the same oCSystemInfo object: analyse the machine, set the
// lower and upper bounds, score, then reset the settings. The object is local, so its results are
// gone when the method returns.
void CGameManager::InitSettings() {
    zerr.Separator();
    oCSystemInfo info;
    info.AnalyseNow();
    zerr.Separator();
    info.SetCpuRange(700.0f, 1200.0f);
    info.SetMemRange(256.0f, 512.0f);
    info.SetTexMemRange(16.0f, 64.0f);
    info.ScoreNow();
    zerr.Separator();
    info.ResetSettings(-1.0f);
    zerr.Separator();
}
