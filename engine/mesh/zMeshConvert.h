#pragma once
// Directory-scan handlers of the batch conversion for meshes: each loads its asset by name
// through the normal road, which writes the compiled file, and releases it again. Main thread.

#include "engine/base/zDisk.h"

// 3D Studio files become compiled progressive meshes. Sources below "\LEVEL\" or
// "\_QUELLIN\" are world meshes and are left alone.
class zCProgMeshConvertFileHandler : public zCScanDirFileHandler {
public:
    zCProgMeshConvertFileHandler();
    // 1 when the visual loaded (and so was compiled).
    int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& findData) override;
};

// Morph scripts become compiled morph meshes.
class zCMorphMeshConvertFileHandler : public zCScanDirFileHandler {
public:
    zCMorphMeshConvertFileHandler();
    // 1 when the prototype loaded (and so was compiled).
    int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& findData) override;
};
