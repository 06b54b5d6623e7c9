#pragma once
// The ASCII model import: a 3ds max ASCII export (".ASC": keywords beginning with "*", blocks
// in braces) read into a model prototype: the node hierarchy, the node meshes as progressive
// meshes, soft skins with their weights, and one animation from the nodes' transform tracks.
// Positions and axes turn from the exporter's frame into the engine's by (x, y, z) ->
// (-x, z, -y). Every count and index of the file is checked; a malformed file is refused with
// its name and line number in the log. Main thread only; one import at a time.

#include "engine/base/zstring.h"

class zCMesh;
class zCModelAni;
class zCModelPrototype;

class zCModelImportASC {
public:
    enum : int {
        zASC_READ_ANI = 1,  // one animation from the transform tracks
        zASC_READ_MESH = 2, // node meshes, materials and soft skins
        zASC_READ_TREE = 4, // the node hierarchy
        zASC_MORPH = 8      // meshes stay polygon meshes (morph meshes)
    };

    // Imports fileName (searched below DIR_ANIMS when not found as given) into proto. With
    // zASC_READ_ANI, ani receives the new animation, added to proto under aniName (the
    // prototype holds its reference). lastFrame -1: the scene's last frame. maxFps -1: no
    // limit. 1 on success; 0 (logged) when the file is missing or malformed.
    static int Load3DSMAXAsc(zCModelPrototype* proto, zCModelAni*& ani, const zSTRING& fileName,
                             const zSTRING& aniName, int firstFrame, int lastFrame, int flags, float maxFps);
    // The same from text in memory; fileName only names the import (base name, messages).
    static int Import(zCModelPrototype* proto, zCModelAni*& ani, const zSTRING& text, const zSTRING& fileName,
                      const zSTRING& aniName, int firstFrame, int lastFrame, int flags, float maxFps);

    // zCModelPrototype::Load of an ".ASC" name: a bare ASCII model, mesh and tree. Its compiled form
    // (base name + ".MDL" in DIR_COMPILED_ANIMS: the hierarchy chunks, then the mesh library
    // chunks) is used when it loads; otherwise the source (below DIR_ANIMS) is imported and
    // the compiled form written anew.
    static int LoadModelASC(zCModelPrototype* proto, const zSTRING& fileName);
    // The meshes of the file (relative to DIR_ANIMS) onto proto's nodes (the mesh library's
    // conversion).
    static int LoadMeshes(zCModelPrototype* proto, const zSTRING& fileName);
    // The morph meshes' import (zCMorphMeshProto::zTAscImport; flags mesh, tree and morph): the
    // polygon mesh of the first node that has one (one reference), the meshes of further frames
    // of the range chained behind it (one reference each); fps 1. Null when the file does not
    // import or no node has a mesh.
    static zCMesh* LoadMorphAsc(const zSTRING& fileName, int firstFrame, int lastFrame, float& fps);
    // Installs LoadMorphAsc as the morph meshes' ASCII import (start-up and tests).
    static void S_InstallLoaders();

    // Bytes an ".ASC" file may have.
    static constexpr long kMaxFileSize = 64L << 20;
};
