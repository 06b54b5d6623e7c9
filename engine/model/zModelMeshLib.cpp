// Mesh libraries and the compiled mesh-library file .MDM.
#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModel_Internal.h"

#include <cassert>
#include <vector>

using namespace zmodel_detail;

// Collects the meshes of a model, visuals by node index and soft skins, and moves them between
// prototypes, model instances and compiled .MDM files. BuildFromModel fills a library, and
// ApplyToModel and RemoveFromModel put its meshes into a target and take them out, with counted
// references throughout. Loading by name tries a registered library first, then the compiled file;
// if that is refused, the .ASC source is converted and the file read once more. The reader wants
// the version chunk before any mesh and accepts a file only at its end chunk.
zCLASS_DEFINITION(zCModelMeshLib, zCObject, zCLASS_FLAG_SHARED, 0);

namespace {
// SaveMDM writes these ids and LoadMDM switches on them. Changing a value turns that chunk of
// existing files into an unknown one, which is skipped; for the version or the end chunk this
// means the file is refused.
constexpr std::uint16_t kChunkVersion = 0xD000;
constexpr std::uint16_t kChunkSource = 0xD010;
constexpr std::uint16_t kChunkNodeMeshes = 0xD020;
constexpr std::uint16_t kChunkSoftSkins = 0xD030;
constexpr std::uint16_t kChunkEnd = 0xD040;
} // namespace

zCModelMeshLib::~zCModelMeshLib() {
    ReleaseData();
}

void zCModelMeshLib::ReleaseData() {
    for (zTNodeMesh& e : meshNodeList)
        if (e.visual) e.visual->Release();
    meshNodeList.EmptyList();
    for (zCMeshSoftSkin* s : meshSoftSkinList)
        if (s) s->Release();
    meshSoftSkinList.EmptyList();
}

// A negative index is stored as 0, which is why applying to a model instance tests only the upper
// bound. A null visual is dropped.
void zCModelMeshLib::AddNodeVisual(int nodeIndex, zCVisual* visual) {
    if (!visual) return;
    visual->AddRef();
    meshNodeList.InsertEnd(zTNodeMesh{visual, nodeIndex < 0 ? 0 : nodeIndex});
}

void zCModelMeshLib::AddMeshSoftSkin(zCMeshSoftSkin* skin) {
    if (!skin) return;
    skin->AddRef();
    meshSoftSkinList.InsertEnd(skin);
}

void zCModelMeshLib::BuildFromModel(zCModelPrototype* proto) {
    ReleaseData();
    if (!proto) return;
    SetObjectName(proto->modelProtoName);
    // The stored index is the position in nodeList, not a running number: with visuals on nodes 0,
    // 1 and 2 and node 1 a slot node, the entries are 0 and 2.
    for (int i = 0; i < proto->nodeList.GetNum(); ++i) {
        zCModelNode* n = proto->nodeList[i];
        if (!zMdl_IsSlotNodeName(n->nodeName) && n->visual) AddNodeVisual(i, n->visual);
    }
    for (zCMeshSoftSkin* s : proto->meshSoftSkinList)
        AddMeshSoftSkin(s);
}

void zCModelMeshLib::BuildFromModel(zCModelMeshHost* model) {
    ReleaseData();
    if (!model) return;
    if (zCModelPrototype* base = model->GetBaseModelProto()) SetObjectName(base->modelProtoName);
    for (int i = 0; i < model->GetNumNodeInst(); ++i) {
        zCModelNode* n = model->GetNodeInstProtoNode(i);
        if (n && zMdl_IsSlotNodeName(n->nodeName)) continue;
        AddNodeVisual(i, model->GetNodeInstVisual(i));
    }
    for (zCMeshSoftSkin* s : model->GetMeshSoftSkinList())
        AddMeshSoftSkin(s);
}

// Skins are appended to those the model already has, so applying a library twice lists its skins
// twice. Entries whose index lies beyond the model's nodes are passed over.
void zCModelMeshLib::ApplyToModel(zCModelMeshHost* model) {
    if (!model) return;
    for (const zTNodeMesh& e : meshNodeList)
        if (e.nodeIndex < model->GetNumNodeInst()) model->SetNodeInstVisualS(e.nodeIndex, e.visual, 0);
    for (zCMeshSoftSkin* s : meshSoftSkinList) {
        s->AddRef();
        model->GetMeshSoftSkinList().InsertEnd(s);
    }
}

void zCModelMeshLib::ApplyToModel(zCModelPrototype* proto) {
    if (!proto) return;
    for (const zTNodeMesh& e : meshNodeList)
        if (proto->nodeList.IsValidIndex(e.nodeIndex)) proto->nodeList[e.nodeIndex]->SetNodeVisualS(e.visual);
    for (zCMeshSoftSkin* s : meshSoftSkinList) {
        s->AddRef();
        proto->meshSoftSkinList.InsertEnd(s);
    }
}

// A node is cleared only while it still shows this library's visual; one given another visual
// since then keeps it. For each library skin one list entry goes, together with the reference
// ApplyToModel added for it.
void zCModelMeshLib::RemoveFromModel(zCModelMeshHost* model) {
    if (!model) return;
    for (const zTNodeMesh& e : meshNodeList)
        if (e.nodeIndex < model->GetNumNodeInst() && model->GetNodeInstVisual(e.nodeIndex) == e.visual)
            model->SetNodeInstVisualS(e.nodeIndex, nullptr, 0);
    zCArray<zCMeshSoftSkin*>& list = model->GetMeshSoftSkinList();
    for (zCMeshSoftSkin* s : meshSoftSkinList) {
        const int i = list.Search(s);
        if (i < 0) continue;
        list.RemoveIndex(i);
        s->Release();
    }
}

// ---- the file --------------------------------------------------------------------------------

int zCModelMeshLib::SaveMDM(zCModelPrototype* proto) {
    const zSTRING name = GetObjectName() + ".mdm";
    if (zerr.GetFilterLevel() >= 5) zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Saving Model-Mesh: " + name, 5);
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file;
    if (!file.BinCreate(name)) return 0;
    if (!SaveMDM(file, proto)) file.BinDiscard();
    return file.BinClose();
}

// Names and meshes are taken from the nodes of proto, while the library entries supply just the
// index. So proto has to be the prototype whose node order those indices follow.
int zCModelMeshLib::SaveMDM(zCFileBIN& file, zCModelPrototype* proto) {
    if (!proto) return 0;
    file.BinStartChunk(kChunkVersion);
    file.BinWriteInt(static_cast<std::int32_t>(GetMDMFileVersion()));
    file.BinStartChunk(kChunkSource);
    WriteSourceStamp(file, DirString(DIR_ANIMS) + GetObjectName() + ".ASC");
    int ok = 1;
    if (!meshNodeList.IsEmpty()) {
        // The count is stored in 16 bits: 65536 entries would be written as 0.
        if (meshNodeList.GetNum() > 0xFFFF) return 0;
        // a node mesh that cannot be written would shift every later one
        for (const zTNodeMesh& e : meshNodeList)
            if (!proto->nodeList.IsValidIndex(e.nodeIndex) ||
                !dynamic_cast<zCProgMeshProto*>(proto->nodeList[e.nodeIndex]->visual)) {
                zerr.Fault("D: MDL: mesh library " + GetObjectName() + ": node mesh is no progressive mesh");
                return 0;
            }
        file.BinStartChunk(kChunkNodeMeshes);
        file.BinWriteWord(static_cast<std::uint16_t>(meshNodeList.GetNum()));
        // All names come before the first mesh and in the same order, so the reader can map the
        // names to its own node indices and then pair mesh i with name i.
        for (const zTNodeMesh& e : meshNodeList)
            file.BinWriteString(proto->nodeList[e.nodeIndex]->nodeName);
        // The static_cast rests on the dynamic_cast test above. A failed save is remembered in ok
        // while writing goes on, and SaveMDM by name then discards the file.
        for (const zTNodeMesh& e : meshNodeList)
            if (!static_cast<zCProgMeshProto*>(proto->nodeList[e.nodeIndex]->visual)->Save(file)) ok = 0;
    }
    if (!meshSoftSkinList.IsEmpty()) {
        if (meshSoftSkinList.GetNum() > 0xFFFF) return 0;
        file.BinStartChunk(kChunkSoftSkins);
        file.BinWriteInt(static_cast<std::int32_t>(proto->nodeListChecksum));
        file.BinWriteWord(static_cast<std::uint16_t>(meshSoftSkinList.GetNum()));
        for (zCMeshSoftSkin* s : meshSoftSkinList)
            if (!s->Save(file)) ok = 0;
    }
    file.BinStartChunk(kChunkEnd);
    return ok;
}

int zCModelMeshLib::LoadMDM_Try(const zSTRING& fileName, zCModelPrototype* proto, zCModelMeshHost* model,
                                zCModelMeshLib** out) {
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file(fileName);
    if (!file.BinExists() || !file.BinOpen()) return 0;
    const int ok = LoadMDM(file, proto, model, out);
    file.BinClose();
    return ok;
}

// Exactly one of proto and model names the target. With out set nothing is applied to it: the
// caller gets the library with a reference of its own, and the target serves only to look up nodes
// and the checksum.
int zCModelMeshLib::LoadMDM(const zSTRING& fileName, zCModelPrototype* proto, zCModelMeshHost* model,
                            zCModelMeshLib** out) {
    assert(!((proto) && (model)) && "!((destProto) && (destModel))");
    if ((proto && model) || (!proto && !model)) return 0;
    const zSTRING libName = Upper(BaseName(fileName));
    if (zCObject* found = classDef.SearchHashTable(libName)) {
        auto* lib = static_cast<zCModelMeshLib*>(found);
        if (out) {
            lib->AddRef();
            *out = lib;
        } else if (model) {
            // the model and the prototype hold the meshes themselves, not the library
            lib->ApplyToModel(model);
        } else {
            lib->ApplyToModel(proto);
        }
        return 1;
    }
    zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Loading Model-Mesh: " + fileName, 3);
    zCModelPrototype* source = proto ? proto : model->GetBaseModelProto();
    int ok = LoadMDM_Try(fileName, proto, model, out);
    // the conversion leaves the prototype as it was: the file it wrote is applied once, as on
    // every later load
    if (!ok && ConvertMDM(fileName, source)) ok = LoadMDM_Try(fileName, proto, model, out);
    zerr.Report(zERR_TYPE_INFO, 0, "", 3);
    return ok;
}

int zCModelMeshLib::LoadMDM(zCFileBIN& file, zCModelPrototype* proto, zCModelMeshHost* model,
                            zCModelMeshLib** out) {
    if ((proto && model) || (!proto && !model)) return 0;
    const zSTRING fileName = file.BinGetFile() ? file.BinGetFile()->GetFilename() : zSTRING();
    // There are three ways to collect. With out the library goes to the caller, for a prototype it
    // is the staging library below, and for a model without out lib stays null and the meshes go
    // straight into the model.
    zCModelMeshLib* lib = nullptr;
    if (out) {
        lib = new zCModelMeshLib;
        lib->SetObjectName(fileName);
        *out = lib;
    }
    // Into a prototype the meshes go once the whole file has been read (through a library of
    // no name): a refused file leaves nothing of itself in the prototype.
    zCModelMeshLib* staged = nullptr;
    if (proto && !out) lib = staged = new zCModelMeshLib;
    // Releasing lib drops the meshes read so far, in the staging case too, since staged is the
    // same object. The caller's pointer is reset because it was set before the first chunk was
    // read.
    auto fail = [&](const zSTRING& what) {
        if (!what.IsEmpty()) zerr.Warning("D: MDL: mesh library " + fileName + " not loaded: " + what);
        if (lib) lib->Release();
        if (out) *out = nullptr;
        return 0;
    };
    bool haveVersion = false;
    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        if (!file.BinOpenChunk(id, length)) break;
        switch (id) {
        case kChunkVersion: {
            std::int32_t version = 0;
            if (!file.BinReadInt(version)) return fail("cut version");
            if (static_cast<std::uint32_t>(version) != GetMDMFileVersion()) return fail("wrong version");
            haveVersion = true;
            file.BinSkipChunk();
            break;
        }
        case kChunkSource:
            // With the switch off, a file older than its source is still accepted. With it on, the
            // refusal makes loading by name go on to ConvertMDM.
            if (zCModelPrototype::s_autoConvertAnis) {
                zDATE date;
                zSTRING source;
                if (!file.BinReadSrcFileStats(date, source)) return fail("cut source stamp");
                if (!SourceIsNotNewer(date, source)) return fail(zSTRING());
            }
            file.BinSkipChunk();
            break;
        case kChunkNodeMeshes: {
            if (!haveVersion) return fail("no version");
            std::uint16_t count = 0;
            if (!file.BinReadWord(count)) return fail("cut count");
            // Tested before the index table is allocated: a count of 500 with 80 bytes left in the
            // chunk is refused.
            if (static_cast<long>(count) > file.BinChunkRemaining())
                return fail("node count beyond the chunk");
            // A name the target lacks leaves a negative index and is reported, but is not fatal.
            // Its mesh is still read below, because the next one starts where it ends, and is then
            // dropped.
            std::vector<int> index(count, -1);
            for (int i = 0; i < count; ++i) {
                zSTRING name;
                if (!file.BinReadString(name)) return fail("cut node names");
                index[static_cast<std::size_t>(i)] =
                    model ? model->SearchNodeInstIndex(name) : proto->FindNodeListIndex(name);
                if (index[static_cast<std::size_t>(i)] < 0)
                    zerr.Fault(
                        "D: MDL: zModelProto(zCModelProto::LoadMDM): Mesh-ASC applied to wrong model: " +
                        fileName + ", node in mesh but not in model: " + name);
            }
            if (lib) lib->AllocNumNodeVisuals(count);
            for (int i = 0; i < count; ++i) {
                auto* mesh = new zCProgMeshProto;
                if (!mesh->Load(file)) {
                    mesh->Release();
                    return fail("node mesh does not load");
                }
                mesh->PackStaticVertexBuffers();
                const int k = index[static_cast<std::size_t>(i)];
                if (k >= 0) {
                    if (lib)
                        lib->AddNodeVisual(k, mesh);
                    else if (model)
                        model->SetNodeInstVisualS(k, mesh, 1);
                    else
                        proto->nodeList[k]->SetNodeVisualS(mesh);
                }
                // Drops the reference that came with new. A library or prototype node has added
                // its own by now.
                mesh->Release();
            }
            break; // the meshes' chunks followed this one
        }
        case kChunkSoftSkins: {
            if (!haveVersion) return fail("no version");
            std::int32_t crc = 0;
            if (!file.BinReadInt(crc)) return fail("cut checksum");
            zCModelPrototype* base = model ? model->GetBaseModelProto() : nullptr;
            // A mismatch costs the model its skins but does not fail the load: reading goes on,
            // and node meshes already read stay.
            if (model && (!base || static_cast<std::uint32_t>(crc) != base->nodeListChecksum)) {
                zerr.Fault(
                    "D: zModel(zCModelAni::LoadMDM): the file's node-hierarchy is incompatible to "
                    "'meshAndTree';applied mesh and mds-'meshAndTree' entry need to have exactly the same "
                    "hierachy => adjust them");
                file.BinSkipChunk(); // the skins' own chunks are skipped as unknown ones
                break;
            }
            std::uint16_t count = 0;
            if (!file.BinReadWord(count)) return fail("cut count");
            for (int i = 0; i < count; ++i) {
                auto* skin = new zCMeshSoftSkin;
                if (!skin->Load(file)) {
                    skin->Release();
                    return fail("soft skin does not load");
                }
                skin->SetObjectName(fileName);
                if (lib) {
                    lib->AddMeshSoftSkin(skin);
                    skin->Release();
                } else if (model) {
                    // The list takes over the reference that came with new, so there is no Release
                    // as in the library branch, where AddMeshSoftSkin added one of its own.
                    model->GetMeshSoftSkinList().InsertEnd(skin);
                } else {
                    proto->meshSoftSkinList.InsertEnd(skin);
                }
            }
            break;
        }
        case kChunkEnd:
            if (!haveVersion) return fail("no version");
            // ApplyToModel adds its own references, so the meshes outlive the staging library.
            if (staged) {
                staged->ApplyToModel(proto);
                staged->Release();
            }
            return 1;
        default:
            file.BinSkipChunk();
            break;
        }
    }
    return fail("no end chunk");
}

int zCModelMeshLib::ConvertMDM(const zSTRING& fileName, zCModelPrototype* proto) {
    if (!proto) return 0;
    const zSTRING base = Upper(BaseName(fileName));
    zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Converting Mesh-ASC into .MDM: \"" + base + "\"", 5);
    // The import only feeds the file: the prototype's own meshes are set aside and given back,
    // so converting for a model leaves its base prototype as a load of the written file does.
    std::vector<zCVisual*> visuals;
    for (zCModelNode* n : proto->nodeList) {
        visuals.push_back(n->visual);
        // The extra reference carries the visual through the import: a count of 1 becomes 2, drops
        // to 1 when the node lets go, returns to 2 when the node gets it back, and ends at 1 after
        // the Release below.
        if (n->visual) n->visual->AddRef();
        n->SetNodeVisualS(nullptr);
    }
    zCArray<zCMeshSoftSkin*> skins = proto->meshSoftSkinList; // the list's references move along
    proto->meshSoftSkinList.EmptyList();
    const int ok = zCModelImportASC::LoadMeshes(proto, base + ".asc");
    if (ok) {
        auto* lib = new zCModelMeshLib;
        lib->BuildFromModel(proto);
        // Replaces the prototype's name that BuildFromModel set. SaveMDM derives both the file
        // name and the source path from the object name, and here both must follow the mesh.
        lib->SetObjectName(base);
        lib->SaveMDM(proto);
        lib->Release();
    }
    // Has to run before the old meshes return, or it would release those instead of the imported
    // ones. It also runs after a failed import, to clear whatever that left on the nodes.
    proto->ReleaseMeshes();
    for (std::size_t i = 0; i < visuals.size(); ++i) {
        if (i < static_cast<std::size_t>(proto->nodeList.GetNum()))
            proto->nodeList[static_cast<int>(i)]->SetNodeVisualS(visuals[i]);
        if (visuals[i]) visuals[i]->Release();
    }
    proto->meshSoftSkinList = skins;
    return ok ? 1 : 0;
}
