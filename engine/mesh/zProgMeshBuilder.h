#pragma once
// zCProgMeshBuilder: turns a polygon mesh into the data of a progressive mesh. Vertices are
// collapsed one at a time onto a neighbour (always the cheapest collapse: edge length times a
// curvature term of the face normals); per-corner normals and texture coordinates live in
// wedges that are merged or re-made at each collapse. The collapse record orders positions,
// wedges and triangles so that any prefix of the positions, with the counts its vertex update
// names, is a valid coarser mesh. Main thread only; one build at a time.

#include "engine/base/zContainer.h"
#include "engine/mesh/zProgMesh.h"

class zCMesh;

class zCProgMeshBuilder {
public:
    // Builds target (emptied first) from source with the zPM_BUILD_FLAG_* flags. source gets
    // its degenerate polygons removed (unless KEEP_DEGENERATE) and its vertex normals computed.
    // posRemap (may be null) receives for each final position the source vertex it came from.
    // 1 on success; 0 (logged, target empty) when the mesh does not fit the 16-bit indices.
    // Each distinct material gains one reference, which passes to its sub-mesh.
    int BuildProgMeshProto(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap, int buildFlags);

    // The zTProgMeshBuildFunc form of BuildProgMeshProto: what zCProgMeshProto builds with.
    static int S_Build(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap, int buildFlags);
};
