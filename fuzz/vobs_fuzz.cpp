// World objects from archives in every encoding (vobs, light vobs and presets, level
// components), and the light preset file through its own loader.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    // the classes must be linked in for the archive to find them
    static const zCClassDef* classes[] = {&zCVob::classDef, &zCVobLight::classDef,
                                          &zCVobLightPreset::classDef, &zCVobLevelCompo::classDef};
    (void)classes;
    {
        zCArchiveStreamMemory stream(data, size);
        zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0);
        if (arc) {
            std::vector<zCObject*> objects;
            for (int n = 0; n < 64 && !arc->EndOfArchive(); ++n) {
                zCObject* o = arc->ReadObject();
                if (!o) break;
                objects.push_back(o);
            }
            arc->Close();
            arc->Release();
            for (zCObject* o : objects)
                o->Release();
        }
    }
    zoptions->SetDirString(DIR_PRESETS, "\\DATA\\PRESETS\\");
    fuzzsupport::WriteHost("DATA/PRESETS/lightPresets.yrv", data, size);
    zCVobLight::LoadLightPresets();
    zCVobLight::CleanupVobLight();
    return 0;
}
