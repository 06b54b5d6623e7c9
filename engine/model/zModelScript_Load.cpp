// Loading a model prototype by its script: the compiled script first, else the text (which
// writes the compiled script anew); then the animations are linked and, for the model
// converter, the registered meshes converted.

#include "engine/model/zModelScript.h"
#include "engine/model/zModelScript_Internal.h"

#include "engine/model/zModelInstance.h"

#include <memory>
#include <string>

using namespace zmodel_detail;

namespace {

// The whole file as text; false (logged) when it cannot be read.
bool ReadText(const zSTRING& path, zSTRING& text) {
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(path) : new zFILE_VDFS(path));
    if (!file || file->Open(false) != zFILE_OK) {
        zerr.Fault("D: MDS: cannot open the model script " + path);
        return false;
    }
    const long size = file->Size();
    if (size < 0 || size > zCModelScript::kMaxFileSize) {
        file->Close();
        zerr.Fault("D: MDS: model script too big: " + path);
        return false;
    }
    std::string bytes(std::size_t(size), '\0');
    const long got = size > 0 ? file->Read(bytes.data(), size) : 0;
    file->Close();
    if (got != size) {
        zerr.Fault("D: MDS: model script cannot be read: " + path);
        return false;
    }
    for (char& ch : bytes)
        if (ch == 0) ch = ' ';
    text = zSTRING(bytes.c_str());
    return true;
}

} // namespace

int zCModelScript::LoadModelScript(zCModelPrototype* proto, const zSTRING& fileName) {
    if (!proto) return 0;
    if (!LoadModelScriptMSB(proto, fileName)) {
        proto->SetFileSourceType(zCModelPrototype::zFROM_MDS);
        const zSTRING name = Upper(FilePart(fileName));
        zPATH path;
        if (path.SearchFile(name, DirString(DIR_ANIMS), true) != 0) {
            zerr.Fault("D: zModel(zCModelProto::LoadModelScript): MDS not found: " + Upper(fileName));
            return 0;
        }
        const zSTRING scriptPath = path.GetPath();
        const zSTRING scriptDir = path.GetDirectoryPath();
        zSTRING text;
        if (!ReadText(scriptPath, text)) return 0;
        zERR_MESSAGE(2, zERR_BEGIN, "D: MDS: Loading Model-Script '" + scriptPath + "' ...");
        proto->SetModelProtoName(BaseName(fileName));
        ChangeDir(DIR_ANIMS);
        const int ok =
            ParseModelScript(proto, text, scriptDir, Upper(BaseName(fileName)) + ".MSB", scriptPath);
        zERR_MESSAGE(2, zERR_END, "");
        zmds::State().scriptDir.Clear();
        if (!ok) {
            zmds::State().registeredMeshes.EmptyList();
            return 0;
        }
    }
    if (!proto->ResolveReferences())
        zerr.Warning("D: MDS: some animations of the model could not be linked: " +
                     proto->GetModelProtoName());
    zCArray<zSTRING>& meshes = zmds::State().registeredMeshes;
    if (zCModelPrototype::s_autoConvertMeshes)
        for (const zSTRING& mesh : meshes) {
            // the model takes a reference of its own; the caller keeps the load's
            proto->AddRef();
            auto* model = new zCModel(proto);
            model->ApplyMeshLib(mesh);
            model->RemoveMeshLib(mesh);
            model->Release();
        }
    meshes.EmptyList();
    return 1;
}
