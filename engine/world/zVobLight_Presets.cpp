// The global list of light presets and its file "lightPresets.yrv" in DIR_PRESETS.

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/world/zVobLight.h"

void zCVobLight::LoadLightPresets() {
    if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
    zCArchiver* arc = zarcFactory.CreateArchiverRead(zSTRING(s_presetFileName));
    if (!arc) return;
    CleanupVobLight();
    std::uint16_t num = 0;
    arc->ReadWord("numVobLightPresets", num);
    // The count only bounds the reads: the list grows with the presets actually found. An
    // object of another class is never made (the archive says so and skips it): one made and let
    // go again might keep itself alive (a camera path through its own keys).
    for (int i = 0; i < num; ++i) {
        zCVobLightPreset* preset = arc->ReadObjectNextAs<zCVobLightPreset>();
        if (!preset) {
            if (arc->EndOfArchive()) break;
            continue;
        }
        lightPresetList.InsertEnd(preset);
    }
    if (!arc->Close())
        zERR_WARNING(zSTRING("D: (zCVobLight::LoadLightPresets): ") + s_presetFileName + " is damaged");
    arc->Release();
}

void zCVobLight::SaveLightPresets() {
    if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zSTRING(s_presetFileName), zARC_MODE_ASCII, 0);
    if (!arc) {
        zERR_WARNING(zSTRING("D: (zCVobLight::SaveLightPresets): cannot write ") + s_presetFileName);
        return;
    }
    const int num = lightPresetList.GetNum() > 0xFFFF ? 0xFFFF : lightPresetList.GetNum();
    arc->WriteWord("numVobLightPresets", static_cast<std::uint16_t>(num));
    for (int i = 0; i < num; ++i)
        arc->WriteObject(lightPresetList[i]);
    if (!arc->Close())
        zERR_WARNING(zSTRING("D: (zCVobLight::SaveLightPresets): writing ") + s_presetFileName + " failed");
    arc->Release();
}

void zCVobLight::AddThisToPresetList(const zSTRING& name) const {
    if (name.IsEmpty()) return;
    auto* preset = new zCVobLightPreset;
    preset->presetName = name;
    preset->presetName.Upper();
    preset->lightData.CopyFrom(lightData);
    for (int i = 0; i < lightPresetList.GetNum(); ++i)
        if (lightPresetList[i]->presetName == preset->presetName) {
            lightPresetList[i]->Release();
            lightPresetList[i] = preset;
            return;
        }
    lightPresetList.InsertEnd(preset);
}

int zCVobLight::SetByPreset(const zSTRING& name) {
    if (name.IsEmpty()) return 0;
    for (int i = 0; i < lightPresetList.GetNum(); ++i) {
        zCVobLightPreset* preset = lightPresetList[i];
        if (preset->presetName != name) continue;
        lightData.CopyFrom(preset->lightData);
        lightPresetInUse = preset->presetName;
        return 1;
    }
    return 0;
}

void zCVobLight::CleanupVobLight() {
    for (int i = 0; i < lightPresetList.GetNum(); ++i)
        lightPresetList[i]->Release();
    lightPresetList.DeleteList();
}
