// The engine's sound start-up and the sound link of the models.
#include "engine/startup/zEngine_Sound.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zMusic.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/zSndMSS.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/zVob.h"

#include <map>
#include <string>

namespace {

// The effects of the models' sound events by name, loaded once (null when the script has none);
// one reference each, released with the sound system.
std::map<std::string, zCSoundFX*>& EventSounds() {
    static std::map<std::string, zCSoundFX*> sounds;
    return sounds;
}

zCSoundFX* EventSound(const zSTRING& name, bool quiet) {
    auto& sounds = EventSounds();
    const std::string key = name.ToStdString();
    auto it = sounds.find(key);
    if (it != sounds.end()) return it->second;
    // the ground variants that a script leaves out are not reported
    const int level = zerr.GetFilterLevel();
    if (quiet) zerr.SetFilterLevel(-1);
    zCSoundFX* sfx = zsound ? zsound->LoadSoundFXScript(name) : nullptr;
    if (quiet) zerr.SetFilterLevel(level);
    sounds[key] = sfx;
    return sfx;
}

void ReleaseEventSounds() {
    for (auto& [name, sfx] : EventSounds())
        if (sfx) sfx->Release();
    EventSounds().clear();
}

} // namespace

zTSoundHandle zSound_PlayModelEvent(const zCModelAniEvent& event, int index, zCVob* vob, int slot,
                                    float radius) {
    if (!zsound || !vob || event.resourceName.IsEmpty()) return -1;
    const bool ground = event.aniEventType == zMDL_EVENT_SOUND_GRND;
    zCSoundFX* sfx = ground ? EventSound(event.resourceName + "_" +
                                             zCMaterial::GetMatGroupString(static_cast<zTMat_Group>(
                                                 index < 0 || index > 6 ? 0 : index)),
                                         true)
                            : EventSound(event.resourceName, false);
    if (!sfx) return -1;
    // the player's sounds stay in the cache
    if (vob->GetCharacterClass() == zVOB_CHAR_CLASS_PC) sfx->SetCanBeCachedOut(0);
    if (ground && sfx->GetCacheState() != zRES_CACHED_IN) {
        sfx->CacheIn(0.5f); // plays the next time the event fires
        return -1;
    }
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    params.radius = radius;
    return zsound->PlaySound3D(sfx, vob, slot, &params);
}

void zSound_StartUp(int musicOn, int soundOn) {
    if (!zsound) {
        if (soundOn)
            zsound = new zCSndSys_MSS;
        else
            zsound = new zCSoundSystemDummy;
    }
    // after the sound system: the music plays on its device; [SOUND] musicEnabled 0 keeps it quiet
    zMusic_StartUp();
    zCMusicSystem::DisableMusicSystem(musicOn ? 0 : 1);
    // the sound manager reads its names from the sound system's script
    if (!zsndMan) {
        auto* man = new zCSoundManager;
        zsndMan = man;
        man->Init();
    }
}

void zSound_ShutDown() {
    ReleaseEventSounds();
    delete zsndMan;
    zsndMan = nullptr;
    // the music's sources live on the sound system's device
    delete zmusic;
    zmusic = nullptr;
    delete zsound;
    zsound = nullptr;
}

void zSound_SetVolume(float volume) {
    if (zsound) zsound->SetMasterVolume(volume);
}

