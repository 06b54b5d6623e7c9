// World objects from archives in every encoding (vobs, light vobs and presets, level
// components, triggers and logic vobs, movers, effect and screen-effect vobs, zones, sound vobs,
// event managers and their messages, camera paths with their key frames and messages), and the
// light preset file through its own loader.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/camera/zCSCamera.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobMisc.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zVobScreenFX.h"
#include "engine/world/zVobSound.h"
#include "engine/world/zZone.h"
#include "engine/world/zVobEffects.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    // the classes must be linked in for the archive to find them
    static const zCClassDef* classes[] = {&zCVob::classDef,
                                          &zCVobLight::classDef,
                                          &zCVobLightPreset::classDef,
                                          &zCVobLevelCompo::classDef,
                                          &zCTrigger::classDef,
                                          &zCTriggerList::classDef,
                                          &zCTriggerTeleport::classDef,
                                          &zCTriggerUntouch::classDef,
                                          &zCTriggerWorldStart::classDef,
                                          &zCMessageFilter::classDef,
                                          &zCCodeMaster::classDef,
                                          &zCMoverControler::classDef,
                                          &zCMover::classDef,
                                          &zCEventMover::classDef,
                                          &zCEarthquake::classDef,
                                          &zCPFXControler::classDef,
                                          &zCVobAnimate::classDef,
                                          &zCVobLensFlare::classDef,
                                          &zCVobStair::classDef,
                                          &zCTouchDamage::classDef,
                                          &zCTouchAnimate::classDef,
                                          &zCTouchAnimateSound::classDef,
                                          &zCVobScreenFX::classDef,
                                          &zCEventScreenFX::classDef,
                                          &zCVobSound::classDef,
                                          &zCVobSoundDaytime::classDef,
                                          &zCZoneZFog::classDef,
                                          &zCZoneZFogDefault::classDef,
                                          &zCZoneVobFarPlane::classDef,
                                          &zCZoneVobFarPlaneDefault::classDef,
                                          &zCZoneReverb::classDef,
                                          &zCZoneReverbDefault::classDef,
                                          &zCZoneMusic::classDef,
                                          &zCEventManager::classDef,
                                          &zCEventCore::classDef,
                                          &zCCSCamera::classDef,
                                          &zCCamTrj_KeyFrame::classDef,
                                          &zCCSCamera_EventMsg::classDef,
                                          &zCCSCamera_EventMsgActivate::classDef};
    (void)classes;
    for (zCObject* o : fuzzsupport::ReadArchiveObjects(data, size)) {
        // a screen effect hands its fields of view to the camera: none the camera cannot take
        if (auto* fx = dynamic_cast<zCVobScreenFX*>(o))
            for (float fov : {fx->fovMorph.fovDeg, fx->fovSaved[0], fx->fovSaved[1], fx->fovSaved1st[0],
                              fx->fovSaved1st[1]})
                if (!(fov < 180.0f)) __builtin_trap();
        // A path and its keys hold each other until the keys are released.
        if (zCObject::CheckInheritance(&zCCSCamera::classDef, o->_GetClassDef()))
            static_cast<zCCSCamera*>(o)->ReleaseKeys();
        o->Release();
    }
    zoptions->SetDirString(DIR_PRESETS, "\\DATA\\PRESETS\\");
    fuzzsupport::WriteHost("DATA/PRESETS/lightPresets.yrv", data, size);
    zCVobLight::LoadLightPresets();
    zCVobLight::CleanupVobLight();
    return 0;
}
