/*
 * Each handler registers one extension in its constructor. HandleFile then faults on a name of
 * another type, loads the asset by bare file name and drops the reference at once, so nothing is
 * held between files. It returns 0 for a file rejected, skipped or not loaded.
 */
#include "engine/mesh/zMeshConvert.h"

#include "engine/base/zError.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zVisual.h"

zCProgMeshConvertFileHandler::zCProgMeshConvertFileHandler() {
    RegisterFileType("3ds");
}

int zCProgMeshConvertFileHandler::HandleFile(const zSTRING& fileName, const zSTRING& dir,
                                             const zTFileFindData&) {
    // The directory serves only the filter below. The added separator closes its last component,
    // so "X\Level" with "A.3DS" gives "X\LEVEL\A.3DS" and matches "\LEVEL\".
    zSTRING path = dir + "\\" + fileName;
    path.Upper();
    if (!fileName.Contains(".3DS")) {
        zerr.Fault("D: PMESH: Convert: Unknown filetype: " + fileName);
        return 0;
    }
    if (path.Contains("\\LEVEL\\") || path.Contains("\\_QUELLIN\\")) return 0;
    zCVisual* visual = zCVisual::LoadVisual(fileName);
    if (!visual) return 0;
    visual->Release();
    return 1;
}

zCMorphMeshConvertFileHandler::zCMorphMeshConvertFileHandler() {
    RegisterFileType("mms");
}

int zCMorphMeshConvertFileHandler::HandleFile(const zSTRING& fileName, const zSTRING&,
                                              const zTFileFindData&) {
    if (!fileName.Contains(".MMS")) {
        zerr.Fault("D: MORPH: Convert: Unknown filetype: " + fileName);
        return 0;
    }
    // Loading the prototype writes its compiled file; the visual instance adds nothing to it.
    zCMorphMeshProto* proto = zCMorphMeshProto::Load(fileName);
    if (!proto) return 0;
    proto->Release();
    return 1;
}
