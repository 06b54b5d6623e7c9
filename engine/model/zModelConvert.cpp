/*
 * Converts a file by loading it once: HandleFile releases the loaded object straight away and
 * reports only whether the load worked.
 */
#include "engine/model/zModelConvert.h"

#include "engine/base/zError.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"

zCModelConvertFileHandler::zCModelConvertFileHandler() {
    RegisterFileType("mds");
    RegisterFileType("asc");
}

int zCModelConvertFileHandler::HandleFile(const zSTRING& fileName, const zSTRING& dir,
                                          const zTFileFindData&) {
    // The folder matters only for ASCII files; upper case lets the test below match any spelling.
    zSTRING path = dir + "\\" + fileName;
    path.Upper();
    if (fileName.Contains(".MDS")) {
        zCModelPrototype::s_autoConvertMeshes = 1;
        zCModelPrototype* proto = zCModelPrototype::Load(fileName);
        // Cleared before the null test, so a failed load does not leave the switch on.
        zCModelPrototype::s_autoConvertMeshes = 0;
        if (!proto) return 0;
        proto->Release();
        return 1;
    }
    if (fileName.Contains(".ASC")) {
        // other ASCII files are converted through the model scripts that name them
        if (!path.Contains("ANIMS\\ASC_MOBSI\\MESHES")) return 0;
        zCVisual* visual = zCVisual::LoadVisual(fileName);
        if (!visual) return 0;
        visual->Release();
        return 1;
    }
    zerr.Warning("D: MDL: Convert: Unknown filetype: " + fileName);
    return 0;
}
