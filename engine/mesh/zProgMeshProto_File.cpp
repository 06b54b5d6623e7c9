// Progressive mesh: the compiled ".MRM" file (chunks 0xB100 .. 0xB1FF) and loading by name.
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMesh_Internal.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zRenderManager.h"

#include <cstdint>
#include <memory>

using namespace zmesh;

namespace {

// This chunk holds the whole mesh: version, data block, list table, materials, boxes and
// level-of-detail parameters, in the order in which Save() writes them and LoadMeshChunk() reads
// them.
constexpr std::uint16_t kChunkMesh = 0xB100;
// The chunk carries no data. The reading loop stops at it, so bytes behind it are not looked at.
constexpr std::uint16_t kChunkEnd = 0xB1FF;

// Reports and nothing more: the caller still has to return 0, and Load(zCFileBIN&) then empties
// the half-filled object.
void Damaged(const zSTRING& what) {
    zerr.Warning("D: zCProgMeshProto::Load(): damaged mesh data: " + what);
}

// A list is stored as its byte offset from the start of the data block and its number of elements,
// because a pointer would mean nothing in the next run. A list of 10 elements that begins 64 bytes
// into the block gives the pair 64, 10. The list must therefore point into the block; an empty one
// gets offset 0.
template <class T> void WritePair(zCFileBIN& file, const zCArrayAdapt<T>& list, const std::uint8_t* pool) {
    const std::int32_t offset =
        list.GetNum() > 0
            ? static_cast<std::int32_t>(reinterpret_cast<const std::uint8_t*>(list.GetArray()) - pool)
            : 0;
    file.BinWriteInt(offset);
    file.BinWriteInt(list.GetNum());
}

// Puts the value together byte by byte, lowest first, so the result depends neither on the
// alignment of p nor on the byte order of the machine. The bytes 10 01 00 00 (hex) give 0x110,
// which is 272.
std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Binds a list to (offset, count) of the data block; false when it does not lie inside the block
// or is not aligned for its element type.
template <class T>
bool BindPair(zCArrayAdapt<T>& list, const std::uint8_t* pair, std::uint8_t* pool, int poolSize) {
    // Both values are held in 64 bits so that count * sizeof(T) below cannot wrap around and pass
    // the range test with a small product.
    const std::uint64_t offset = U32At(pair);
    const std::uint64_t count = U32At(pair + 4);
    // The offset of an empty list is not looked at, which fits the 0 that WritePair() stores for
    // it.
    if (count == 0) {
        list.Clear();
        return true;
    }
    // The offset is compared with the block size before it is subtracted from it, as the unsigned
    // difference would otherwise wrap. With a block of 100 bytes and 4-byte elements, offset 96
    // with count 1 fits exactly, while count 2 needs 8 bytes where 4 are left and is refused. The
    // alignment test looks at the offset, so it relies on the block itself starting at an aligned
    // address.
    if (count > 0x7FFFFFFF || offset > static_cast<std::uint64_t>(poolSize) ||
        count * sizeof(T) > static_cast<std::uint64_t>(poolSize) - offset || offset % alignof(T) != 0)
        return false;
    // The list refers to memory inside the block, so the block has to live as long as the list.
    // This is also what lets Save() turn the list back into an offset.
    list.SetArray(reinterpret_cast<T*>(pool + offset), static_cast<int>(count));
    return true;
}

// The caller owns the returned object. Without a factory the file is made directly as a
// zFILE_VDFS.
zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

bool FileExists(const zSTRING& name) {
    std::unique_ptr<zFILE> f(NewFile(name));
    return f && f->Exists();
}

} // namespace

// The high part is the archive version of the materials, the low byte the layout of the mesh data.
// Because the materials are stored inside the file, a new material version makes compiled files
// out of date too. Material version 3 gives 3 * 256 + 5 = 773. Raise the 5 when the layout written
// by Save() changes.
std::uint16_t zCProgMeshProto::GetFileVersion() {
    return static_cast<std::uint16_t>((zCMaterial::classDef.GetArchiveVersion() << 8) + 5);
}

// ---- writing ----------------------------------------------------------------------------------

int zCProgMeshProto::Save(zCFileBIN& file) {
    // Tested before the chunk is begun, so nothing has been written when it fails. The count is
    // stored in one byte and the reader applies the same limit.
    if (numSubMeshes >= zPM_MAX_SUBMESHES) {
        zerr.Fault("D: zCProgMeshProto::Save(): too many sub-meshes for the file: " + zSTRING(numSubMeshes));
        return 0;
    }
    int ok = 1;
    file.BinStartChunk(kChunkMesh);
    file.BinWriteWord(GetFileVersion());
    file.BinWriteInt(dataSize);
    // The block goes out as it lies in memory, element layouts included, so a changed element
    // struct needs a new file version.
    if (dataSize > 0) file.BinWrite(dataPool, dataSize);
    file.BinWriteByte(static_cast<std::uint8_t>(numSubMeshes));
    WritePair(file, posList, dataPool);
    WritePair(file, posNormalList, dataPool);
    for (int i = 0; i < numSubMeshes; ++i) {
        // Ten pairs of two 32-bit values make 80 bytes for a sub-mesh. LoadMeshChunk() finds the
        // lists by fixed steps of 8 bytes in this order, so a new or moved list must be changed
        // there as well, together with the 80.
        const zCSubMesh& m = subMeshList[i];
        WritePair(file, m.triList, dataPool);
        WritePair(file, m.wedgeList, dataPool);
        WritePair(file, m.colorList, dataPool);
        WritePair(file, m.triPlaneIndexList, dataPool);
        WritePair(file, m.triPlaneList, dataPool);
        WritePair(file, m.wedgeMap, dataPool);
        WritePair(file, m.vertexUpdates, dataPool);
        WritePair(file, m.triEdgeList, dataPool);
        WritePair(file, m.edgeList, dataPool);
        WritePair(file, m.edgeScoreList, dataPool);
    }

    // The archive writes into the same file, right behind the pairs, and so becomes a part of the
    // mesh chunk.
    zCArchiver* arc =
        zarcFactory.CreateArchiverWrite(file.BinGetFile(), zARC_MODE_BINARY, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    if (!arc) {
        zerr.Fault("D: zCProgMeshProto::Save(): the material archive could not be made");
        return 0;
    }
    for (int i = 0; i < numSubMeshes; ++i) {
        zCMaterial* mat = subMeshList[i].material;
        // The name stands in front of the object so that the reader can look for a material that
        // is already loaded before it decides to read the object.
        arc->WriteString("", mat ? mat->GetName() : zSTRING());
        arc->WriteObject("", mat);
    }
    arc->WriteBool("", alphaTestingEnabled);
    // A failed close is remembered instead of ending the function at once: the archive still has
    // to be released, and the result is given at the end together with the write state of the
    // file.
    if (!arc->Close()) ok = 0;
    arc->Release();

    file.BinWriteFloat(bbox3D.mins.x);
    file.BinWriteFloat(bbox3D.mins.y);
    file.BinWriteFloat(bbox3D.mins.z);
    file.BinWriteFloat(bbox3D.maxs.x);
    file.BinWriteFloat(bbox3D.maxs.y);
    file.BinWriteFloat(bbox3D.maxs.z);
    zCFileBINSink sink(file);
    obbox3D.SaveBIN(sink);
    file.BinWriteFloat(lodParams.strength);
    file.BinWriteFloat(lodParams.distOffsetSq);
    file.BinWriteFloat(lodParams.morphFraction);
    file.BinWriteInt(lodParams.minVerts);
    file.BinStartChunk(kChunkEnd);
    file.BinEndChunk();
    return ok && !file.BinWriteFailed() ? 1 : 0;
}

// ---- reading ----------------------------------------------------------------------------------

int zCProgMeshProto::Load(zCFileBIN& file) {
    // Lists and sub-meshes of an earlier load are dropped first, so a failure cannot leave a
    // mixture of old and new data.
    ClearData();
    bool haveMesh = false;
    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        // A chunk header that cannot be read ends the loop like the end chunk does. Whether this
        // counts as success then depends on haveMesh alone.
        if (!file.BinOpenChunk(id, length)) break;
        if (id == kChunkEnd) break;
        if (id != kChunkMesh) {
            file.BinSkipChunk();
            continue;
        }
        // The chunk length comes from the file, so it is compared with the real file size before
        // the length is used to judge the sizes inside the chunk.
        if (file.GetNextChunkPos() > file.BinSize()) {
            Damaged("the mesh chunk runs past the end of the file");
            ClearData();
            return 0;
        }
        // LoadMeshChunk() returns from the middle of its work and leaves what it has bound so far;
        // the cleaning up for its failures is done here.
        if (!LoadMeshChunk(file)) {
            ClearData();
            return 0;
        }
        haveMesh = true;
        // The material archive moves the file position by itself, so the position is compared with
        // the chunk end afterwards. If the chunk ends at 5000, a position of 5004 means that
        // foreign bytes were read and the mesh is refused, while at 4980 the remaining 20 bytes
        // are skipped.
        const long pos = file.BinGetFile()->Pos();
        if (pos > file.GetNextChunkPos()) {
            Damaged("the mesh chunk is shorter than its data");
            ClearData();
            return 0;
        }
        if (pos < file.GetNextChunkPos()) file.BinGetFile()->Seek(file.GetNextChunkPos());
    }
    if (!haveMesh) {
        Damaged("no mesh chunk");
        return 0;
    }
    return 1;
}

// Reads in the order of Save() and tests each size against the rest of the chunk before memory is
// taken or read with it. On 0 the object is partly filled and must be cleared by the caller.
int zCProgMeshProto::LoadMeshChunk(zCFileBIN& file) {
    std::uint16_t version = 0;
    if (!file.BinReadWord(version)) {
        Damaged("cut version");
        return 0;
    }
    // The versions must be equal; a newer file is refused like an older one. When loading by name,
    // the source is then imported and the compiled file written anew.
    if (version != GetFileVersion()) {
        zerr.Warning("D: (zCProgMeshProto::Load): wrong mesh-file version, engine: " +
                     zSTRING(static_cast<int>(GetFileVersion())) +
                     ", file: " + zSTRING(static_cast<int>(version)));
        return 0;
    }
    std::int32_t size = 0;
    // A negative size, or one larger than the rest of the chunk, is refused here, so a damaged
    // number cannot ask for a huge block.
    if (!file.BinReadInt(size) || size < 0 || size > file.BinChunkRemaining()) {
        Damaged("data size");
        return 0;
    }
    AllocDataPool(size);
    if (size > 0 && !file.BinRead(dataPool, size)) {
        Damaged("cut data block");
        return 0;
    }
    std::uint8_t numSub = 0;
    std::uint8_t pairs[16];
    if (!file.BinReadByte(numSub) || !file.BinRead(pairs, 16)) {
        Damaged("cut lists");
        return 0;
    }
    if (numSub >= zPM_MAX_SUBMESHES) {
        zerr.Warning("D: zCProgMeshProto::Load(): too many sub-meshes in the file: " + zSTRING(int(numSub)));
        return 0;
    }
    if (!BindPair(posList, pairs, dataPool, dataSize) ||
        !BindPair(posNormalList, pairs + 8, dataPool, dataSize)) {
        Damaged("position lists");
        return 0;
    }
    AllocSubMeshes(numSub);
    if (numSub > 0) {
        // 80 bytes are the ten pairs of one sub-mesh, so three sub-meshes need 240. The rest of
        // the chunk is tested before the buffer is made.
        const long bytes = 80L * numSub;
        if (bytes > file.BinChunkRemaining()) {
            Damaged("cut sub-mesh lists");
            return 0;
        }
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[static_cast<std::size_t>(bytes)]);
        if (!file.BinRead(buf.get(), bytes)) {
            Damaged("cut sub-mesh lists");
            return 0;
        }
        for (int i = 0; i < numSub; ++i) {
            zCSubMesh& m = subMeshList[i];
            // The table is read in one piece and taken apart here. Sub-mesh 2 begins at byte 160,
            // and its wedgeMap pair, the sixth, at 160 + 40 = 200.
            const std::uint8_t* p = buf.get() + 80 * i;
            if (!BindPair(m.triList, p, dataPool, dataSize) ||
                !BindPair(m.wedgeList, p + 8, dataPool, dataSize) ||
                !BindPair(m.colorList, p + 16, dataPool, dataSize) ||
                !BindPair(m.triPlaneIndexList, p + 24, dataPool, dataSize) ||
                !BindPair(m.triPlaneList, p + 32, dataPool, dataSize) ||
                !BindPair(m.wedgeMap, p + 40, dataPool, dataSize) ||
                !BindPair(m.vertexUpdates, p + 48, dataPool, dataSize) ||
                !BindPair(m.triEdgeList, p + 56, dataPool, dataSize) ||
                !BindPair(m.edgeList, p + 64, dataPool, dataSize) ||
                !BindPair(m.edgeScoreList, p + 72, dataPool, dataSize)) {
                Damaged("lists of sub-mesh " + zSTRING(i));
                return 0;
            }
        }
    }
    // BindPair() has shown that the lists lie inside the block, but says nothing about the values
    // in them. CheckData() runs on the bound lists and names what it objects to in the text.
    zSTRING fault;
    if (!CheckData(fault)) {
        Damaged(fault);
        return 0;
    }

    // the materials
    const long chunkEnd = file.GetNextChunkPos();
    zCArchiver* arc = zarcFactory.CreateArchiverRead(file.BinGetFile());
    if (!arc) {
        Damaged("material archive");
        return 0;
    }
    // Looked up by the object name, so the name has to be set before the file is loaded, as
    // Load(const zSTRING&) does. Without a name no detail texture is assigned.
    const zCMapDetailTexture::zTMapDetailTextureEntry* detail =
        GetObjectName().IsEmpty() ? nullptr : zCMapDetailTexture::S_GetDetailTextureInfo(GetObjectName());
    bool good = true;
    for (int i = 0; i < numSubMeshes && good; ++i) {
        const zSTRING name = arc->ReadString("");
        zCMaterial* mat = name.IsEmpty() ? nullptr : zCMaterial::SearchName(name);
        if (mat) {
            // The material is shared with its other users, so the sub-mesh takes a reference of
            // its own.
            mat->AddRef();
            zSTRING chunkName;
            std::uint16_t chunkVersion = 0;
            // The stored copy of the material is not needed, but it has to be stepped over;
            // otherwise the next ReadString() would start inside it instead of at the next name.
            if (arc->ReadChunkStart(chunkName, chunkVersion))
                arc->SkipOpenChunk();
            else
                good = false;
        } else {
            mat = arc->ReadObjectAs<zCMaterial>("");
            // Detail settings go to a freshly read material alone. One found by name keeps the
            // settings it already has.
            if (mat && mat->texture && detail) {
                mat->SetDetailTexture(detail->detailTextureName);
                mat->detailObjectScale = detail->scale;
            }
        }
        // A sub-mesh without a material makes the whole load fail, and the loop ends because the
        // place in the archive can no longer be relied on.
        if (!mat) {
            zerr.Warning("D: zCProgMeshProto::Load(): material could not be read: " + name);
            good = false;
        }
        // Stored even when the load has just failed, so that the reference belongs to the sub-mesh
        // and is not lost with the local pointer.
        subMeshList[i].material = mat;
    }
    if (good) SetAlphaTestingEnabled(arc->ReadBool(""));
    // Close and release happen on the failing path as well; the result is judged after both.
    if (!arc->Close()) good = false;
    arc->Release();
    if (!good || file.BinGetFile()->Pos() > chunkEnd) {
        if (good) Damaged("materials");
        return 0;
    }

    // boxes and parameters
    float f[6];
    // Six floats in the order of Save(): the lower corner first, then the upper one. They follow
    // the archive directly, so they can be read correctly only if the archive stopped exactly at
    // its end.
    for (float& v : f)
        if (!file.BinReadFloat(v)) {
            Damaged("cut box");
            return 0;
        }
    bbox3D.mins = zVEC3(f[0], f[1], f[2]);
    bbox3D.maxs = zVEC3(f[3], f[4], f[5]);
    zCFileBINSource src(file);
    if (!obbox3D.LoadBIN(src)) {
        Damaged("oriented box");
        return 0;
    }
    if (!file.BinReadFloat(lodParams.strength) || !file.BinReadFloat(lodParams.distOffsetSq) ||
        !file.BinReadFloat(lodParams.morphFraction) || !file.BinReadInt(lodParams.minVerts)) {
        Damaged("cut level-of-detail parameters");
        return 0;
    }
    return 1;
}

// ---- loading by name --------------------------------------------------------------------------

zCVisual* zCProgMeshProto::Load(const zSTRING& visualName) {
    zSTRING name(visualName);
    name.Upper();
    const zmesh::tFileNameParts parts = zmesh::SplitFileName(name);
    const zSTRING& objectName = parts.file;
    const zSTRING& base = parts.base;
    const zSTRING& ext = parts.ext;
    const zSTRING compiledName = base + ".MRM";

    // Meshes made below receive the same objectName, so a second request for the name finds the
    // first mesh. The caller gets a reference in this case too and has to release it as it would a
    // new mesh.
    if (zCObject* found = classDef.SearchHashTable(objectName)) {
        found->AddRef();
        return static_cast<zCVisual*>(found);
    }

    // the compiled file
    if (zCMaterial::s_matUsageDefault) {
        ChangeDir(DIR_COMPILED_MESHES);
        zCFileBIN file(compiledName);
        if (file.BinExists() && file.BinOpen()) {
            auto* mesh = new zCProgMeshProto;
            mesh->SetObjectName(objectName);
            if (mesh->Load(file)) {
                mesh->PackStaticVertexBuffers();
                file.BinClose();
                return mesh;
            }
            // A file that is damaged or of another version is no final failure: the object is
            // dropped and the source is tried next.
            mesh->Release();
        }
        file.BinClose();
    }

    // the source
    ChangeDir(DIR_MESHES);
    zSTRING sourceName = name;
    bool found = FileExists(sourceName);
    if (!found) {
        zPATH path;
        // The name was not found as given, so the bare file name is searched for; 0 is the success
        // value here.
        if (path.SearchFile(objectName, zSTRING(), true) == 0) {
            zSTRING dir = path.GetDir();
            dir.Upper();
            zSTRING meshDir = zoptions ? zoptions->GetDirString(DIR_MESHES) : zSTRING();
            meshDir.Upper();
            // The mesh directory is cut out of the path that was found, since the name is used
            // relative to the directory set above. Both texts are in upper case so that they
            // match.
            if (!meshDir.IsEmpty()) dir.Delete(meshDir, zSTR_TO);
            sourceName = dir + path.GetFile();
            sourceName.Upper();
            found = true;
        }
    }
    if (found) {
        auto* polyMesh = new zCMesh;
        int imported = 0;
        // The extension selects the importer. Another extension leaves imported at 0 and ends in
        // the warning at the bottom.
        if (ext.Search("3DS") >= 0)
            imported = zCFile3DS::S_ImportMesh(sourceName, polyMesh);
        else if (ext.Search("BSP") >= 0)
            imported = zCFileQuakeBSP::S_ImportMesh(sourceName, polyMesh);
        if (!imported) {
            // an empty mesh is no visual
            polyMesh->Release();
        } else if (!zCMaterial::s_matUsageDefault) {
            polyMesh->meshName = objectName;
            return polyMesh;
        } else {
            auto* mesh = new zCProgMeshProto;
            mesh->SetObjectName(objectName);
            // The switch is a part of the name: WALL_NOLOD.3DS is built without levels of detail.
            // The text counts wherever it stands, in the directory part as well.
            const int flags = name.Search("NOLOD") >= 0 ? zPM_BUILD_FLAG_NO_LOD | zPM_BUILD_FLAG_NO_POSNORMALS
                                                        : zPM_BUILD_FLAG_NO_POSNORMALS;
            const int built = BuildProgMeshProto(polyMesh, mesh, nullptr, flags);
            // The polygon mesh has served as input and is released whether or not the build
            // succeeded.
            polyMesh->Release();
            if (built) {
                mesh->PackStaticVertexBuffers();
                ChangeDir(DIR_COMPILED_MESHES);
                zCFileBIN file;
                int saved = file.BinCreate(compiledName);
                if (saved) {
                    if (!mesh->Save(file)) {
                        // Discarded before the close, so that a half-written file does not stay
                        // behind as the compiled mesh.
                        file.BinDiscard();
                        saved = 0;
                    }
                    if (!file.BinClose()) saved = 0;
                }
                // the mesh is used all the same; the next start builds it again
                if (!saved)
                    zerr.Warning("D: zProgMeshProto(::Load): compiled mesh could not be written: " +
                                 compiledName);
                return mesh;
            }
            mesh->Release();
        }
    }
    zerr.Warning("D: zProgMeshProto(::Load): Could not load Mesh: " + visualName);
    return nullptr;
}
