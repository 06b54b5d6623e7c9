#pragma once
// The batch conversion's handler for models: every model script is loaded, which writes its
// compiled script, hierarchy, animations and mesh libraries; ASCII meshes of interactive
// objects (below "ANIMS\ASC_MOBSI\MESHES") are loaded as visuals. Main thread.

#include "engine/base/zDisk.h"

class zCModelConvertFileHandler : public zCScanDirFileHandler {
public:
    // Takes "mds" and "asc".
    zCModelConvertFileHandler();
    // 1 when the file was loaded (and so converted); zCModelPrototype::s_autoConvertMeshes is
    // set only while a model script loads.
    int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& findData) override;
};
