// World files (".yrv"): the world object's chunks "MeshAndBsp", "VobTree", "SkyCtrl",
// "WayNet" and "EndMarker" (docs/formats/world-file.md), the load, save and merge modes, the
// pre-order vob tree with its "childs" counts, and the progress bar they drive.

#include "engine/world/zWorld.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zZoneWorld.h"

#include <algorithm>
#include <memory>
#include <vector>

zCLASS_DEFINITION(zCWorld, zCObject, 0, 1);

zCWorld::zTWorldLoadMode zCWorld::s_worldLoadMode = zCWorld::zWLD_LOAD_GAME_NEWLEVEL;
zCWorld::zTWorldSaveMode zCWorld::s_worldSaveMode = zCWorld::zWLD_SAVE_LEVEL_WITH_TREE;
zCWorld::zTWorldLoadMergeMode zCWorld::s_worldMergeMode = zCWorld::zWLD_MERGE_AS_CHILD;

namespace {
// The state of the one load or save that runs (they do not nest).
struct tFileState {
    zCTree<zCVob>* saveSubtree = nullptr; // null: the whole world
    bool writeWaynet = true;
    int childsCtr = 0;
    std::vector<zCVob*> postLoad; // no references: every entry is in the world
    zCVob* mergeResult = nullptr;
    zCTree<zCVob>* mergeParent = nullptr;
    bool compiledThisRun = false;
    bool disposeOnRead = false;   // LoadWorld: Unarchive empties the world before it reads
    bool levelComposOnly = false; // the vob tree is read for its level components alone
    bool treeShort = false;       // the vob tree's counts named vobs that were not there
};
tFileState s_file;

} // namespace

void zCWorld::NoteCompiledThisRun() {
    s_file.compiledThisRun = true;
}

namespace {

void ChangeToWorldDir() {
    if (zoptions) zoptions->ChangeDir(DIR_WORLD);
}

zSTRING BareName(const zSTRING& fileName) {
    std::string_view s = fileName.View();
    const auto slash = s.find_last_of("\\/");
    if (slash != std::string_view::npos) s = s.substr(slash + 1);
    const auto dot = s.find_last_of('.');
    if (dot != std::string_view::npos) s = s.substr(0, dot);
    return zSTRING(s);
}

// A level component's mesh as a 3D Studio file in DIR_MESHES under the mesh's own name, its
// directories dropped: a name read from a file never leads the write out of DIR_MESHES.
void ExportLevelMesh(zCMesh* mesh) {
    const zSTRING full = mesh->GetVisualName();
    std::string_view name = full.View();
    const auto slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return;
    if (zoptions) zoptions->ChangeDir(DIR_MESHES);
    if (!zCFile3DS().Save3DS(zSTRING(name), mesh))
        zERR_WARNING("D: WORLD: the level mesh was not exported: " + zSTRING(name));
}

bool Archivable(const zCVob* vob) {
    return vob && !vob->dontWriteIntoArchive;
}

zSTRING ChildsKey(int n) {
    return zSTRING("childs") + zSTRING(n);
}
} // namespace

// ---- load and save ------------------------------------------------------------------------

namespace {

// An object's state in memory (a binary archive), put back into it by Restore.
struct tSnapshot {
    zCObject* object = nullptr;
    std::unique_ptr<zCBuffer> bytes;

    void Take(zCObject* o) {
        object = o;
        bytes.reset();
        if (!o) return;
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 1);
        if (!w) return;
        w->WriteObject("", o);
        if (w->Close() && w->GetBuffer()) {
            bytes = std::make_unique<zCBuffer>();
            bytes->Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
        }
        w->Release();
    }
    void Restore() {
        if (!object || !bytes) return;
        bytes->SetPos(0);
        if (zCArchiver* r = zarcFactory.CreateArchiverRead(bytes.get())) {
            r->ReadObject("", object);
            r->Close();
            r->Release();
        }
    }
};

} // namespace

bool zCWorld::HoldsWhatALoadReplaces(zTWorldLoadMode mode) {
    const bool keepsStatic = mode == zWLD_LOAD_GAME_SAVED_VOBTREE || mode == zWLD_LOAD_TOOL_NO_TREE ||
                             mode == zWLD_LOAD_SUBTREE_MERGE;
    if (globalVobTree.GetFirstChild()) return true;
    return !keepsStatic && (compiled || bspTree.GetMesh());
}

int zCWorld::ReadsWhole(const zSTRING& fileName, zTWorldLoadMode mode) {
    s_withoutSky = true;
    zCObject* made = _GetClassDef()->CreateNewInstance();
    s_withoutSky = false;
    auto* scratch = made && zCObject::CheckInheritance(&zCWorld::classDef, made->_GetClassDef())
                        ? static_cast<zCWorld*>(made)
                        : nullptr;
    if (!scratch) {
        if (made) made->Release();
        return 0;
    }
    const std::uint32_t nextVobID = zCVob::GetNextFreeVobID();
    const zTWorldLoadMode loadMode = s_worldLoadMode;
    const int ok = scratch->ReadOnTrial(fileName, mode);
    scratch->Release();
    zCVob::SetNextFreeVobID(nextVobID);
    s_worldLoadMode = loadMode;
    return ok;
}

int zCWorld::ReadOnTrial(const zSTRING& fileName, zTWorldLoadMode mode) {
    readsOnTrial = true;
    const int ok = ReadWorldFile(fileName, mode);
    readsOnTrial = false;
    return ok;
}

int zCWorld::LoadWorld(const zSTRING& fileName, zTWorldLoadMode mode) {
    zERR_MESSAGE(1, zERR_BEGIN, "D: WORLD: Loading WorldFile.. " + fileName);
    loadProblem.Clear();
    // The world as it was stays until the file has been read whole, in every encoding: a world
    // holding vobs or a static part the load would dispose reads the file into a world of its
    // own first; an empty one is emptied again when the read stops short.
    if (HoldsWhatALoadReplaces(mode) && !ReadsWhole(fileName, mode)) {
        loadProblem = "the world file could not be read whole; the world stays as it was: " + fileName;
        zERR_WARNING("D: WORLD: " + loadProblem);
        zERR_MESSAGE(1, zERR_END, "");
        return 0;
    }
    const int ok = ReadWorldFile(fileName, mode);
    zERR_MESSAGE(1, zERR_END, "");
    if (ok) levelName = BareName(fileName);
    return ok;
}

int zCWorld::ReadWorldFile(const zSTRING& fileName, zTWorldLoadMode mode) {
    // The file is opened (and a text or BIN_SAFE body checked whole) before anything is
    // disposed, so a file that cannot be read leaves the current world as it was.
    ChangeToWorldDir();
    zCArchiver* arc = zarcFactory.CreateArchiverRead(fileName, 0);
    if (!arc) {
        zERR_WARNING("D: WORLD: the world file could not be opened: " + fileName);
        // a file that is there but holds no archive is damaged, not missing
        if (!zarcFactory.GetReadRefusal().IsEmpty())
            loadProblem = "the world file " + fileName + " is damaged: " + zarcFactory.GetReadRefusal();
        return 0;
    }
    const bool hadStatic = compiled || bspTree.GetMesh();
    const int wasCompiled = compiled;
    // what an emptied world still holds, put back when the read stops short
    tSnapshot net, sky;
    if (wayNet && (wayNet->GetNumWaypoints() > 0)) net.Take(wayNet);
    sky.Take(GetActiveSkyControler());
    s_worldLoadMode = mode;
    s_file.treeShort = false;
    // The world is emptied once the file's object has been taken as a world (Unarchive): an
    // object the archive refuses leaves the current world as it was.
    s_file.disposeOnRead = true;
    // shared vertex buffers made while the level comes in get room to spare
    zvertexBufferMan.StartChangeWorld();
    zCObject* read = arc->ReadObject("", this);
    const bool refused = s_file.disposeOnRead;
    s_file.disposeOnRead = false;
    const int closed = arc->Close();
    const zSTRING failure = arc->GetReadFailure();
    arc->Release();
    zvertexBufferMan.EndChangeWorld();
    if (refused) {
        loadProblem = "the world file holds no world; the world stays as it was: " + fileName;
        zERR_WARNING("D: WORLD: " + loadProblem);
        return 0;
    }
    s_bFadeOutFarVerts = zoptions ? zoptions->ReadBool(zOPT_SEC_ENGINE, "zFarClipAlphaFade", 0) : 0;
    if (compiled && bspTree.bspTreeMode == zBSP_MODE_INDOOR) s_bFadeOutFarVerts = 0;
    if (read == this && closed && !s_file.treeShort) return 1;
    // what was read goes again: the world held no vobs, and its static part only when kept
    loadProblem = "the world file is damaged; the world stays as it was: " + fileName;
    if (!failure.IsEmpty()) loadProblem += " (" + failure + ")";
    zERR_WARNING("D: WORLD: " + loadProblem);
    DisposeVobs(nullptr);
    if (!hadStatic) DisposeStaticWorld();
    compiled = hadStatic ? wasCompiled : 0;
    wayNet->ClearWaynet();
    net.Restore();
    sky.Restore();
    s_worldLoadMode = mode;
    return 0;
}

int zCWorld::SaveWorld(const zSTRING& fileName, zTWorldSaveMode mode, int binary, int exportLevelMeshes) {
    zCPolygon::S_ResetMorphedVerts();
    zERR_MESSAGE(5, 0, "D: WORLD: Saving World: \"" + fileName + "\"");
    zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    if (camVob && camVob->GetHomeWorld() == this) {
        camVob->AddRef();
        RemoveVob(camVob);
    } else {
        camVob = nullptr;
    }
    exportMeshes = exportLevelMeshes;
    s_worldSaveMode = mode;
    s_file.saveSubtree = nullptr;
    s_file.writeWaynet = mode != zWLD_SAVE_TREE_ONLY;
    zTArchiveMode arcMode = binary ? zARC_MODE_BINARY_SAFE : zARC_MODE_ASCII;
    if (mode == zWLD_SAVE_GAME_STATE && binary &&
        (!zoptions || zoptions->ReadBool(zOPT_SEC_INTERNAL, "zFastSaveGames", 1)))
        arcMode = zARC_MODE_BINARY;
    ChangeToWorldDir();
    int ok = 0;
    if (zCArchiver* arc =
            zarcFactory.CreateArchiverWrite(fileName, arcMode, mode == zWLD_SAVE_GAME_STATE ? 1 : 0)) {
        arc->WriteObject("", this);
        ok = arc->Close();
        arc->Release();
    }
    if (camVob) {
        AddVobAsChild(camVob, &globalVobTree);
        camVob->Release();
    }
    s_file.saveSubtree = nullptr;
    s_file.writeWaynet = true;
    exportMeshes = 0;
    if (!ok) zERR_WARNING("D: WORLD: the world file could not be written: " + fileName);
    return ok;
}

zCVob* zCWorld::MergeVobSubtree(const zSTRING& fileName, zCVob* vob, zTWorldLoadMergeMode mode) {
    s_worldMergeMode = mode;
    if (mode == zWLD_MERGE_AS_CHILD) {
        s_file.mergeParent =
            vob && vob->vobTreeNode && vob->GetHomeWorld() == this ? vob->vobTreeNode : &globalVobTree;
        s_file.mergeResult = nullptr;
    } else {
        if (!vob || vob->GetHomeWorld() != this) return nullptr;
        s_file.mergeResult = vob;
        s_file.mergeParent = nullptr;
    }
    const zTWorldLoadMode oldMode = s_worldLoadMode;
    s_worldLoadMode = zWLD_LOAD_SUBTREE_MERGE;
    ChangeToWorldDir();
    zCVob* result = nullptr;
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(fileName, 0)) {
        arc->ReadObject("", this);
        arc->Close();
        arc->Release();
        result = s_file.mergeResult;
    } else {
        zERR_WARNING("D: WORLD: the vob file could not be opened: " + fileName);
    }
    // A merge that took no vob into the given one stands for nothing.
    if (mode == zWLD_MERGE_INTO_VOB && s_worldMergeMode == zWLD_MERGE_INTO_VOB) result = nullptr;
    s_worldLoadMode = oldMode;
    s_worldMergeMode = zWLD_MERGE_AS_CHILD;
    s_file.mergeResult = nullptr;
    s_file.mergeParent = nullptr;
    return result;
}

int zCWorld::SaveVobSubtree(const zSTRING& fileName, zCVob* vob, int binary, int exportLevelMeshes) {
    if (!vob || vob->GetHomeWorld() != this || !vob->vobTreeNode) return 0;
    // The root would be left out and the counts would name a vob that is not there.
    if (!Archivable(vob)) {
        zERR_WARNING("D: WORLD: a vob kept out of archives cannot be saved as a subtree");
        return 0;
    }
    s_worldSaveMode = zWLD_SAVE_LEVEL_NO_TREE;
    exportMeshes = exportLevelMeshes;
    s_file.saveSubtree = vob->vobTreeNode;
    s_file.writeWaynet = false;
    ChangeToWorldDir();
    int ok = 0;
    if (zCArchiver* arc =
            zarcFactory.CreateArchiverWrite(fileName, binary ? zARC_MODE_BINARY_SAFE : zARC_MODE_ASCII, 0)) {
        arc->WriteObject("", this);
        ok = arc->Close();
        arc->Release();
    }
    s_file.saveSubtree = nullptr;
    s_file.writeWaynet = true;
    exportMeshes = 0;
    return ok;
}

// ---- the compiled level alone --------------------------------------------------------------

void zCWorld::SaveBspTree(zFILE& file) {
    zERR_MESSAGE(5, 0, "D: WORLD: Saving BSP: " + file.GetFilename());
    zCFileBIN bin;
    bin.BinSetFile(&file);
    bspTree.SaveBIN(bin);
}

int zCWorld::LoadBspTree(zFILE& file, int keep) {
    zCFileBIN bin;
    bin.BinSetFile(&file);
    const int ok = bspTree.LoadBIN(bin, keep);
    if (!keep) AfterBspLoaded(ok);
    return ok;
}

void zCWorld::AfterBspLoaded(int ok) {
    if (zCMesh* m = bspTree.GetMesh()) {
        levelLightmapped = m->hasLightmaps ? 1 : 0;
        bspTree.lightmapped = levelLightmapped;
    }
    compiled = ok;
    // Vobs that stayed in the world (merges, keep modes) are entered in the new leafs.
    UpdateVobTreeBspDependencies(&globalVobTree);
}

// ---- the world object ------------------------------------------------------------------

void zCWorld::Archive(zCArchiver& arc) {
    zFILE* file = nullptr;
    const bool whole = s_file.saveSubtree == nullptr;
    const bool toFile = arc.GetBuffer() == nullptr;
    if (toFile) ProgressPercent(0);
    const bool treeMode =
        s_worldSaveMode == zWLD_SAVE_LEVEL_WITH_TREE || s_worldSaveMode == zWLD_SAVE_TREE_ONLY;
    if (whole && treeMode && compiled && arc.GetBuffer() == nullptr) {
        arc.WriteChunkStart("MeshAndBsp", 0);
        file = arc.GetFile();
        if (file) {
            if (!s_file.compiledThisRun && bspTree.GetMesh()) bspTree.GetMesh()->ShareFeatures();
            zERR_MESSAGE(5, 0, "D: WORLD: Saving BSP: " + file->GetFilename());
            zCFileBIN bin;
            bin.BinSetFile(file);
            if (!bspTree.SaveBIN(bin))
                zERR_WARNING("D: WORLD: the compiled level was not written completely");
        }
        arc.WriteChunkEnd();
    }
    zCTree<zCVob>* subtree = whole ? &globalVobTree : s_file.saveSubtree;
    const bool hasContent =
        subtree->GetData() || subtree->GetFirstChild() || zCWorldZones::GetZoneList(this).GetNum() > 0;
    if (s_worldSaveMode != zWLD_SAVE_TREE_ONLY && hasContent) {
        ProgressRange(10, 80);
        arc.WriteChunkStart("VobTree", 0);
        const int saved = s_file.childsCtr;
        s_file.childsCtr = 0;
        ArcTraverseVobs(arc, subtree, 1);
        s_file.childsCtr = saved;
        arc.WriteChunkEnd();
        ProgressResetRange();
    }
    // The running cutscenes and the weather and the time of day belong to the game's state,
    // not to the level.
    if (arc.InSaveGame() && csPlayer) {
        arc.WriteChunkStart("CutscenePlayer", 0);
        arc.WriteObject("", csPlayer);
        arc.WriteChunkEnd();
    }
    if (arc.InSaveGame()) {
        arc.WriteChunkStart("SkyCtrl", 0);
        arc.WriteObject("", GetActiveSkyControler());
        arc.WriteChunkEnd();
    }
    if (whole && s_file.writeWaynet && s_worldSaveMode != zWLD_SAVE_TREE_ONLY) {
        arc.WriteChunkStart("WayNet", 0);
        arc.WriteObject("", wayNet);
        arc.WriteChunkEnd();
    }
    arc.WriteChunkStart("EndMarker", 0);
    arc.WriteChunkEnd();
    if (toFile) ProgressPercent(100);
}

void zCWorld::ArcTraverseVobs(zCArchiver& arc, zCTree<zCVob>* node, int root) {
    if (!node) return;
    if (progressBar && s_file.childsCtr % 8 == 0)
        ProgressPercent(static_cast<int>(100.0 * s_file.childsCtr / (vobCount + 0.1)));
    int count = 0;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        if (Archivable(c->GetData())) ++count;
    if (root) arc.WriteInt(ChildsKey(s_file.childsCtr++), node->GetData() ? 1 : count);
    if (zCVob* vob = node->GetData()) {
        if (!Archivable(vob)) return;
        arc.WriteObject("", vob);
        if (exportMeshes && vob->GetVobType() == zVOB_TYPE_LEVEL_COMPONENT && vob->GetVisual() &&
            vob->GetVisual()->_GetClassDef() == &zCMesh::classDef)
            ExportLevelMesh(static_cast<zCMesh*>(vob->GetVisual()));
        arc.WriteInt(ChildsKey(s_file.childsCtr++), count);
    }
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        if (Archivable(c->GetData())) ArcTraverseVobs(arc, c, 0);
}

void zCWorld::Unarchive(zCArchiver& arc) {
    s_file.compiledThisRun = false;
    const zTWorldLoadMode mode = s_worldLoadMode;
    if (s_file.disposeOnRead) {
        s_file.disposeOnRead = false;
        DisposeVobs(nullptr);
        // The file brings its own network; reading adds to what the network holds.
        wayNet->ClearWaynet();
        zCVob::ResetIDCtr();
        if (mode == zWLD_LOAD_GAME_NEWLEVEL || mode == zWLD_LOAD_GAME_SAVED_STAT ||
            mode == zWLD_LOAD_TOOL_WITH_TREE || mode == zWLD_LOAD_TOOL_NO_TREE)
            DisposeStaticWorld();
    }
    const bool keep = mode == zWLD_LOAD_GAME_SAVED_VOBTREE || mode == zWLD_LOAD_TOOL_NO_TREE ||
                      mode == zWLD_LOAD_SUBTREE_MERGE;
    const bool staticOnly = mode == zWLD_LOAD_GAME_SAVED_STAT;
    bool compiledRead = false;
    if (progressBar) {
        progressBytes = static_cast<int>(std::max<std::int64_t>(arc.GetStreamSize(), 0));
        progressBytesStart = 0;
        ProgressPercent(0);
    }
    zSTRING name;
    std::uint16_t version = 0;
    bool ended = false;
    while (!ended && arc.ReadChunkStart(name, version)) {
        if (name == "MeshAndBsp") {
            if (zFILE* file = arc.GetFile()) {
                if (!keep) DisposeStaticWorld();
                zCFileBIN bin;
                bin.BinSetFile(file);
                const int ok = bspTree.LoadBIN(bin, keep ? 1 : 0);
                if (!keep) {
                    AfterBspLoaded(ok);
                    compiledRead = ok != 0;
                }
                if (staticOnly && !ok)
                    zERR_WARNING("D: loadMode==zWLD_LOAD_GAME_SAVED_STAT, but could not load static World");
            }
            arc.SkipOpenChunk();
        } else if (name == "VobTree") {
            if (!staticOnly) {
                if (!keep && !compiledRead) {
                    DisposeStaticWorld();
                    s_worldLoadMode = zWLD_LOAD_TOOL_NO_TREE;
                }
                if (progressBar) {
                    progressBytesStart = static_cast<int>(std::max<std::int64_t>(arc.GetReadPos(), 0));
                    progressBytes = std::max(progressBytes - progressBytesStart, 0);
                    ProgressRange(10, 80);
                }
                zERR_MESSAGE(5, 0, "D: WORLD: Loading VobTree ..");
                const int saved = s_file.childsCtr;
                s_file.childsCtr = 0;
                s_file.postLoad.clear();
                UnarcTraverseVobs(arc, nullptr, 0);
                s_file.childsCtr = saved;
                arc.SkipOpenChunk();
                ProgressResetRange();
                std::vector<zCVob*> list;
                list.swap(s_file.postLoad);
                for (zCVob* v : list)
                    v->PostLoad();
            } else if (!compiledRead) {
                // An uncompiled level has its static part in its level components: they are
                // read (nothing else of the tree), so that the game compiles them as it
                // compiles a new game's level. Reading the saved state disposes of them.
                zERR_MESSAGE(5, 0, "D: WORLD: the level is not compiled: reading its level components ..");
                const int saved = s_file.childsCtr;
                s_file.childsCtr = 0;
                s_file.levelComposOnly = true;
                UnarcTraverseVobs(arc, nullptr, 0);
                s_file.levelComposOnly = false;
                s_file.childsCtr = saved;
                arc.SkipOpenChunk();
            } else {
                arc.SkipOpenChunk();
            }
        } else if (name == "CutscenePlayer") {
            // into the player the world has; one of another class is refused by the read
            if (csPlayer && !staticOnly) arc.ReadObject("", csPlayer);
            arc.SkipOpenChunk();
        } else if (name == "SkyCtrl") {
            // into the sky of the level's tree mode; a world without sky passes it over. A read on
            // trial (in a world made without sky) reads it into a sky of the stored class made for
            // the read, so that damage inside it is found before the real read meets it.
            if (readsOnTrial && !GetActiveSkyControler()) {
                if (zCSkyControler* probe = arc.ReadObjectAs<zCSkyControler>("")) probe->Release();
            } else if (zCSkyControler* sky = GetActiveSkyControler()) {
                arc.ReadObject("", sky);
            }
            arc.SkipOpenChunk();
        } else if (name == "WayNet") {
            if (!staticOnly) arc.ReadObject("", wayNet);
            arc.SkipOpenChunk();
        } else if (name == "EndMarker") {
            arc.SkipOpenChunk();
            ended = true;
        }
        // Chunks of other names are passed over by the next ReadChunkStart.
    }
    // Files of the older layout carry the waypoint network behind the end marker. The version is
    // the engine world's: a game world's chunk has its own version (0) and the newer layout.
    if (ended && _GetClassDef() == &zCWorld::classDef && arc.GetCurrentChunkVersion() < 1) {
        if (staticOnly) {
            if (arc.ReadChunkStart(name, version)) arc.SkipOpenChunk();
        } else {
            arc.ReadObject("", wayNet);
        }
    }
    ProgressPercent(100);
}

bool zCWorld::UnarcTraverseVobs(zCArchiver& arc, zCTree<zCVob>* parent, int depth) {
    const zTWorldLoadMode mode = s_worldLoadMode;
    zCTree<zCVob>* node = nullptr;
    bool gotObject = false;
    if (progressBar && s_file.childsCtr % 8 == 0) {
        const std::int64_t at = arc.GetReadPos() - progressBytesStart;
        ProgressPercent(static_cast<int>(100.0 * static_cast<double>(std::max<std::int64_t>(at, 0)) /
                                         (progressBytes + 0.1)));
    }
    if (!parent) {
        node = s_file.mergeParent ? s_file.mergeParent : &globalVobTree;
    } else {
        zCVobLevelCompo::unarcIgnoreVisuals =
            mode == zWLD_LOAD_GAME_NEWLEVEL || mode == zWLD_LOAD_GAME_SAVED_VOBTREE ? 1 : 0;
        zCVob* vob = arc.ReadObjectNextAs<zCVob>();
        const zCClassDef* other = arc.RefusedClass();
        gotObject = vob || other;
        if (other) zERR_WARNING("D: WORLD: an object in the vob tree is not a vob: " + other->GetClassName());
        node = parent;
        if (vob) {
            bool kept = false;
            if (s_worldMergeMode == zWLD_MERGE_INTO_VOB && s_file.mergeResult) {
                s_worldMergeMode = zWLD_MERGE_AS_CHILD;
                s_file.mergeResult->SetVisual(vob->GetVisual());
                vob->Release();
                vob = s_file.mergeResult;
                node = vob->vobTreeNode ? vob->vobTreeNode : parent;
            } else {
                if (s_worldMergeMode == zWLD_MERGE_AS_CHILD && mode == zWLD_LOAD_SUBTREE_MERGE &&
                    !s_file.mergeResult)
                    s_file.mergeResult = vob;
                const bool levelCompo = vob->GetVobType() == zVOB_TYPE_LEVEL_COMPONENT;
                if ((levelCompo &&
                     (mode == zWLD_LOAD_GAME_NEWLEVEL || mode == zWLD_LOAD_GAME_SAVED_VOBTREE)) ||
                    (!levelCompo && s_file.levelComposOnly)) {
                    vob->Release();
                    vob = nullptr;
                } else {
                    if (levelCompo && (mode == zWLD_LOAD_TOOL_WITH_TREE || mode == zWLD_LOAD_TOOL_NO_TREE))
                        vob->SetShowVisual(0);
                    zCTree<zCVob>* added = AddVobAsChild(vob, parent);
                    if (added) {
                        node = added;
                        kept = true;
                    }
                    vob->Release(); // the tree's reference remains (or the vob goes)
                }
            }
            if (kept) {
                if (vob->GetVobType() == zVOB_TYPE_LIGHT) {
                    auto* light = static_cast<zCVobLight*>(vob);
                    light->SetRange(light->lightData.range, 1);
                }
                s_file.postLoad.push_back(vob);
            }
        }
        zCVobLevelCompo::unarcIgnoreVisuals = 0;
    }
    int count = -1;
    arc.ReadInt(ChildsKey(s_file.childsCtr++), count);
    if (count == -1 && !gotObject) return false; // nothing was there: the counts ran past the entries
    // Deeper than any authored tree; a damaged count cannot recurse without end.
    if (depth > 10000 || count < 0) {
        zERR_WARNING("D: WORLD: the vob tree is damaged (childs " + zSTRING(count) + ")");
        s_file.treeShort = true;
        return true;
    }
    for (int i = 0; i < count; ++i)
        if (arc.EndOfArchive() || !UnarcTraverseVobs(arc, node, depth + 1)) {
            zERR_WARNING("D: WORLD: the vob tree holds fewer vobs than its counts say");
            s_file.treeShort = true;
            break;
        }
    return true;
}

// ---- progress bar --------------------------------------------------------------------------

void zCWorld::ProgressPercent(int percent, const zSTRING& text) {
    if (progressBar) progressBar->SetPercent(percent, text);
}

void zCWorld::ProgressRange(int min, int max) {
    if (progressBar) progressBar->SetRange(min, max);
}

void zCWorld::ProgressResetRange() {
    if (progressBar) progressBar->ResetRange();
}
