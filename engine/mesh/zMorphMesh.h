#pragma once
// Morph-mesh prototypes: the shared definition of a mesh whose vertices move by per-frame
// offsets (faces that talk and blink, some effects). A prototype holds a progressive mesh as
// reference shape, the unmorphed positions of its vertices and named animations. It is built
// from a morph script (".mms" in DIR_ANIMS) naming 3ds max ASCII exports for the reference shape
// and each animation, and cached as a compiled morph mesh (".mmb" in DIR_COMPILED_ANIMS).
//
// The progressive mesh is reached through zCMorphMeshLink, the real one unless a test put a
// stand-in there; the ASCII model import belongs to the models above and is reached through the
// hook zCMorphMeshProto::S_SetAscImport. Main thread only: the list of living prototypes is an
// unguarded global.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

#include <cstdint>

class zCFileBIN;
class zCMesh;
class zCProgMeshProto; // the progressive mesh

// What the prototypes need of the progressive mesh.
class zCMorphMeshLink {
public:
    virtual ~zCMorphMeshLink() = default;
    // A new, empty progressive mesh with one reference; ReleaseProgMesh gives it back.
    virtual zCProgMeshProto* CreateProgMesh() = 0;
    virtual void ReleaseProgMesh(zCProgMeshProto* mesh) = 0;
    // zCProgMeshProto::BuildProgMeshProto: builds target from source; posMap gets, for each
    // position of target, the index of the source vertex it came from. 1 on success.
    virtual int BuildProgMesh(zCMesh* source, zCProgMeshProto* target, zCArray<int>& posMap,
                              int buildFlags) = 0;
    // zCProgMeshProto::Save: its chunks from 0xB100 on, ending with an empty 0xB1FF chunk.
    virtual int SaveProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) = 0;
    // zCProgMeshProto::Load: its chunks up to and including the header of 0xB1FF; 0 on failure.
    virtual int LoadProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) = 0;
    virtual int GetNumPositions(zCProgMeshProto* mesh) = 0;
    // GetNumPositions entries, valid until the mesh changes.
    virtual const zVEC3* GetPositions(zCProgMeshProto* mesh) = 0;
    // Triangles over all sub-meshes.
    virtual int GetNumTri(zCProgMeshProto* mesh) = 0;
    virtual int GetAlphaTestingEnabled(zCProgMeshProto* mesh) = 0;
    // One of the four level-of-detail parameters (0..3).
    virtual void SetLODParam(zCProgMeshProto* mesh, int index, float value) = 0;

    // A test seam: a stand-in for the progressive mesh (not owned); null puts the real one
    // (zCProgMeshMorphLink) back.
    static void S_SetActive(zCMorphMeshLink* link);
    // The real link unless a test put a stand-in there; never null.
    static zCMorphMeshLink* S_GetActive();
};

// One morph animation of a prototype.
class zCMorphMeshAni {
public:
    enum : std::uint8_t {
        zMORPH_FLAG_D = 1, // letters of the script's flag word; what D, L and S do is the visual's
        zMORPH_FLAG_L = 2, // also set whenever the hold time is negative
        zMORPH_FLAG_S = 4, // forces layer 999
        zMORPH_FLAG_R = 8  // reference-shape animation: frames hold absolute positions
    };

    zCMorphMeshAni() = default;
    ~zCMorphMeshAni();
    zCMorphMeshAni(const zCMorphMeshAni&) = delete;
    zCMorphMeshAni& operator=(const zCMorphMeshAni&) = delete;

    // Seconds: weight per millisecond in (1 / in) and out (-1 / out); 0 gives the largest finite
    // float (negated for out); both times 0.001.
    void SetBlending(float blendInSeconds, float blendOutSeconds);
    // Bits by the letters D, L, S, R contained in the text (case-sensitive); S sets layer 999.
    void SetFlagsByString(const zSTRING& text);
    void Save(zCFileBIN& file) const;
    // false when the record is cut off, its counts do not fit the open chunk, or a position index
    // is not below numPositions (the reference mesh's positions) or a value is no number.
    bool Load(zCFileBIN& file, int numPositions);
    bool IsRefShape() const { return (flags & zMORPH_FLAG_R) != 0; }

    zSTRING aniName;
    zSTRING ascName;         // the ASCII export it came from; not stored in the compiled file
    float blendInSpeed = 0;  // weight per millisecond
    float blendOutSpeed = 0; // weight per millisecond (negative)
    float holdTime = 0;      // milliseconds
    std::int32_t layer = 0;
    float fpsRate = 0; // frames per millisecond
    std::uint8_t flags = 0;
    std::int32_t numVert = 0;
    std::int32_t* vertIndexList = nullptr; // numVert entries, owned
    std::int32_t numFrames = 0;
    zVEC3* vertPosList = nullptr; // numFrames x numVert, frame-major, owned
};

class zCMorphMeshProto {
public:
    // zCModelPrototype::Load3DSMAXAsc of the file with the second name "0", the frame range,
    // flags 14 and -1: the mesh of the first node that has one (one reference), with one mesh per
    // further frame of the range chained behind it as level-of-detail visuals (one reference
    // each); fps the created animation's frame rate, 1 when none was created. Null when the file
    // cannot be read or no node has a mesh.
    using zTAscImport = zCMesh* (*)(const zSTRING& fileName, int firstFrame, int lastFrame, float& fps);
    // The models' ASCII import, filled by zCModelImportASC::S_InstallLoaders; null (nobody
    // installed it): no script builds a prototype.
    static void S_SetAscImport(zTAscImport import);
    static zTAscImport S_GetAscImport();

    // One reference, a placeholder name (a number no living prototype has), at the list's head.
    zCMorphMeshProto();

    // The prototype of a visual name, shared by the name's file name without directory and
    // extension, upper case: a living one with one more reference, else the compiled file
    // (base + ".mmb"), else the script (base + ".mms"), whose compiled file is then written.
    // Null (logged) when neither can be read: a missing script or reference shape, meshes that do
    // not match, or an animation before the reference shape.
    static zCMorphMeshProto* Load(const zSTRING& name);
    // The living prototype with exactly that name, no reference added; or null.
    static zCMorphMeshProto* SearchName(const zSTRING& name);
    void AddRef() { ++refCtr; }
    // One reference less; at 0 the prototype is destroyed. Returns the new count.
    int Release();
    // The first animation of exactly that name, or null.
    zCMorphMeshAni* SearchAni(const zSTRING& name) const;

    // The compiled file in DIR_COMPILED_ANIMS: 1 when read; 0 when missing, of another version,
    // damaged, its mesh does not load, or (with autoConvertBinaryFile) a source is newer.
    int LoadMMB(const zSTRING& fileName);
    // Writes the compiled file (replacing an older one only when complete). 1 on success.
    int SaveMMB(const zSTRING& fileName);
    // Builds the prototype from the script found below DIR_ANIMS. 1 on success; 0 (logged) on
    // any error, the prototype then being unusable.
    int LoadMorphScript(const zSTRING& fileName);

    zCMorphMeshProto* next = nullptr;
    zCMorphMeshProto* prev = nullptr;
    int refCtr = 1;
    zSTRING morphProtoName;
    zCProgMeshProto* morphRefMesh = nullptr; // one reference held
    zVEC3* morphRefPosList = nullptr;        // one per position of morphRefMesh, owned
    int numRefPos = 0;
    zCArray<zCMorphMeshAni*> aniList; // owned, in script order
    int alphaTestingEnabled = 0;

    static zCMorphMeshProto* morphRoot;
    // Compiled files are checked against their sources ("ZAUTOCONVERTDATA", set at start-up).
    static int autoConvertBinaryFile;

private:
    ~zCMorphMeshProto();
    zCMorphMeshProto(const zCMorphMeshProto&) = delete;
    zCMorphMeshProto& operator=(const zCMorphMeshProto&) = delete;

    void Clear();
    int ReadMorphRef(const zSTRING& line, zCArray<int>& posMap);
    int ReadMorphAni(const zSTRING& line, const zCArray<int>& posMap);
    zCMesh* Load3DSMAXAsc(const zSTRING& fileName, float& fps, int firstFrame, int lastFrame);
    // The animation of the mesh chain, null when it moves nothing over several frames; error
    // set (logged) when the chain does not match the reference shape.
    zCMorphMeshAni* GenerateMorphAni(zCMesh* chain, const zCArray<int>& posMap, int refShape, bool& error);
};
