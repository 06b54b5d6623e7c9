#pragma once
// 3D Studio mesh files (".3DS"): the importer that turns their objects into the triangles of one
// zCMesh with shared materials, and the exporter that welds a mesh's vertices and cuts it into as
// many 3D Studio objects as the format's 16-bit counts allow.
//
// Axes: (x, y, z) of the file is (x, z, y) of the mesh (the second axis points up); texture
// coordinates are (u, 1 - v) in both directions. Chunks are u16 id, u32 length counting the
// 6-byte header too, and nest.
//
// Main thread only: the materials' name table and the mesh merge cache are unguarded globals.

#include "engine/base/zstring.h"

class zCMesh;

class zCFile3DS {
public:
    // Adds the file's triangles to the mesh, then computes its box and flat normals, prelights it
    // and names it "NAME.EXT". Materials are found by name or made (a new one keeps one reference
    // of its own, so that later files find it). A file that is missing, is no 3D Studio file, or is
    // damaged (cut chunks, lengths that do not fit, lists longer than their chunk, a face material
    // that names no material, faces without material) is refused with a logged fault: 0, and the
    // mesh is left as it was. Face indices beyond the vertex list and texture-coordinate lists
    // longer than it are repaired as faults of their own and the import goes on.
    // The switch "ZLOAD3DSOLDMETHOD" leaves the merge cache off for the last object too.
    int Load3DS(const zSTRING& fileName, zCMesh* mesh);

    // Writes the mesh (either storage form) as a 3D Studio file. Untextured polygons get the
    // texture coordinates (0, 0) in the mesh itself; materials' colours are refreshed from their
    // textures. The file is written under a temporary name and put in place only when complete,
    // so an older file of the name survives a failure. 0 (logged) when the file cannot be written
    // or an object would exceed 65535 vertices or faces.
    int Save3DS(const zSTRING& fileName, zCMesh* mesh);

    // The mesh loader's importer (zCMesh::S_RegisterImporter "3DS").
    static int S_ImportMesh(const zSTRING& fileName, zCMesh* mesh);
    // Drops the references that imports keep on the materials they made (so later files find
    // them by name); at shut-down, before the engine goes down. What is still kept when the
    // process ends is dropped then. Main thread.
    static void S_ReleaseKeptMaterials();
};
