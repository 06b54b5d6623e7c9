// The compiled mesh file (".MSH", also the level mesh inside world files).
#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/zMesh_Internal.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

using namespace zmesh;

namespace {

// Chunk ids of the compiled mesh, listed in the order SaveMSH writes them. Saving first normalises
// the mesh (texture coordinates, shared features, vertex numbers) and then writes chunks whose
// polygon records refer to materials, lightmaps, vertices and features by index. Loading goes
// through LoadMSH to LoadMSHChunks, which walks the chunks in file order and resolves those
// indices against what it has read so far, so the tables must come before the polygons. Both sides
// share the record sizes below, and a failed read ends in DeleteAll.
constexpr std::uint16_t kChunkHeader = 0xB000;
constexpr std::uint16_t kChunkBoxes = 0xB010;
constexpr std::uint16_t kChunkMaterials = 0xB020;
constexpr std::uint16_t kChunkLightmaps = 0xB025;
constexpr std::uint16_t kChunkLightmapsShared = 0xB026;
constexpr std::uint16_t kChunkVertices = 0xB030;
constexpr std::uint16_t kChunkFeatures = 0xB040;
constexpr std::uint16_t kChunkPolys = 0xB050;
constexpr std::uint16_t kChunkEnd = 0xB060;

// The engine-wide build number that goes into the high byte of every file version.
constexpr int kBuildNumber = 0;

// Two floats for the texture coordinates, four colour bytes and a three-float normal: 8 + 4 + 12 =
// 24. Writer and reader must change together with this number, as the reader bounds its counts
// with it.
constexpr int kFeatureBytes = 24;
// Two 16-bit indices, plane distance, plane normal, three flag bytes and the corner count: 4 + 4 +
// 12 + 3 + 1 = 24. A triangle adds three corners of 8 bytes each and so takes 48.
constexpr int kPolyHeadBytes = 24;
constexpr int kCornerBytes = 8;
constexpr int kMaxIndex16 = 32767; // material and lightmap indices are signed 16-bit

using tOut = zmesh::ByteWriter;

using tIn = zmesh::ByteReader;

// Rejects NaN and infinity, so that damaged floats stop the load before they get into plane or box
// arithmetic.
bool Finite(const zVEC3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Each table is built in memory and goes to the file in one write. A write error is not reported
// here; SaveMSH asks BinWriteFailed once at its end.
void WriteBytes(zCFileBIN& file, const tOut& out) {
    file.BinWrite(out.bytes.data(), static_cast<long>(out.bytes.size()));
}

// Reads the rest of the open chunk; false when the file ends before it.
bool ReadChunkRest(zCFileBIN& file, std::vector<std::uint8_t>& buf) {
    // The size comes from the open chunk, not from a count in the file, so callers check their
    // count against BinChunkRemaining before this call uses up the rest.
    const long rest = file.BinChunkRemaining();
    buf.resize(static_cast<std::size_t>(rest));
    return file.BinRead(buf.data(), rest);
}

// Counts are stored signed but compared unsigned. A stored -1 becomes 4294967295 and fails the
// callers' check against the bytes left in the chunk.
bool ReadCount(zCFileBIN& file, std::uint32_t& count) {
    std::int32_t v = 0;
    if (!file.BinReadInt(v)) return false;
    count = static_cast<std::uint32_t>(v);
    return true;
}

void Damaged(const zSTRING& what) {
    zerr.Warning("D: z3d(zCMesh::LoadMSH): damaged mesh file: " + what);
}

// What one read holds beyond the mesh: references it took, the feature block until it is
// handed on, and which chunks it has seen.
struct tMshRead {
    // Owns whatever the read has gathered, so that LoadMSHChunks can return from any point without
    // its own cleanup. A new early return needs no extra release as long as the objects are
    // registered here first.
    zCMesh* mesh;
    int packed;
    std::vector<zCMaterial*> materials;
    std::vector<zCLightMap*> lightmaps;
    // Set when no texture can be created. Polygon records may then still carry lightmap indices,
    // which are accepted and ignored.
    bool lightmapsSkipped = false;
    zCVertFeature* featBlock = nullptr;
    int numFeatRead = 0;
    bool haveHeader = false, haveBoxes = false, haveVerts = false, haveFeats = false, havePolys = false;

    // Runs on success as well as on failure. It drops one reference per list entry, so each entry
    // must have been added with a reference of its own. The feature block is freed here unless the
    // packed path has taken it and set featBlock to null.
    ~tMshRead() {
        for (zCMaterial* m : materials)
            m->Release();
        for (zCLightMap* lm : lightmaps)
            lm->Release();
        FreeBlock(featBlock, numFeatRead);
    }
};

} // namespace

// With build number 0 this gives (0 << 8) + 9 = 9. The loader accepts an exact match only, so
// raising either part makes every existing compiled mesh unreadable until it is made again.
std::uint16_t zCMesh::GetFileVersion() {
    return static_cast<std::uint16_t>((kBuildNumber << 8) + 9);
}

// ---- writing ---------------------------------------------------------------------------------------

int zCMesh::SaveMSH(zCFileBIN& file) {
    // The list must exist before polyList is passed on, because a mesh held in arrays may have no
    // pointer list at this moment.
    CreateListsFromArrays();
    return SaveMSH(file, polyList, numPoly, this);
}

int zCMesh::SaveMSH(const zSTRING& fileName) {
    zerr.Message("D: MSH: Saving Mesh: " + fileName);
    ChangeDir(DIR_COMPILED_MESHES);
    zCFileBIN file;
    if (!file.BinCreate(fileName)) return 0;
    const int written = SaveMSH(file);
    // The discard must come before the close, while the file is still open. The close result
    // counts too, so a save that fails only at closing is also reported as not written.
    if (!written) file.BinDiscard();
    const int closed = file.BinClose();
    if (!(written && closed)) zerr.Warning("D: MSH: the compiled mesh was not written: " + fileName);
    return written && closed ? 1 : 0;
}

// Writes the given polygons, with or without a mesh behind them. With a mesh its whole vertex list
// is stored, even vertices that no polygon uses; without one, only what the polygons reach. It
// changes its input: texture coordinates are corrected in place, and the mesh's features are
// shared for the file and unshared again at the end. Errors clear ok but writing goes on, so the
// caller has to drop the file when the result is 0.
int zCMesh::SaveMSH(zCFileBIN& file, zCPolygon** polys, int numPolys, zCMesh* mesh) {
    int ok = 1;
    if (numPolys < 0 || (numPolys > 0 && !polys)) numPolys = 0;

    // 1: vertex transforms and scratch state must not leak into the file
    zCPolygon::S_ResetMorphedVerts();
    zCVertexTransform::ResetAll();
    // Several mesh calls below can rebuild polyList. If the caller passed that very list, polys
    // would point to the old one, so refreshList fetches it again after each such call. A foreign
    // list is left as it is.
    const bool ownList = mesh && polys == mesh->polyList;
    auto refreshList = [&] {
        if (ownList) polys = mesh->polyList;
    };
    if (mesh) {
        mesh->CreateListsFromArrays();
        refreshList();
    }

    // 2: header
    file.BinStartChunk(kChunkHeader);
    // The version is the first field of the first chunk, so a reader can refuse the file before it
    // interprets anything else.
    file.BinWriteWord(GetFileVersion());
    zSTRING stampName;
    // Names that are empty or start with '#' are not looked up as source files. For them, and for
    // a source that is not found, the stamp name stays empty, and the loader then skips its date
    // check.
    if (mesh && !mesh->meshName.IsEmpty() && mesh->meshName[0] != '#') {
        ChangeDir(DIR_MESHES);
        zPATH src;
        if (src.SearchFile(mesh->meshName, zSTRING(), true) == 0)
            stampName = mesh->meshName;
        else
            zerr.Warning("D: MSH: z3d(zCMesh::SaveMSH): source-file not found: " + mesh->meshName);
    }
    file.BinWriteSrcFileStats(stampName);

    // 3: small texture coordinates. A shared feature would be shifted once by every polygon
    // that uses it, each by its own amount, so each polygon gets its own features first.
    if (mesh && (mesh->featArray || mesh->featList)) {
        mesh->UnshareFeatures();
        refreshList();
    }
    // This has to come before features are collected and merged, since it changes the coordinates
    // that decide which features are equal. Polygons without a material, or with a wave mode other
    // than 0, keep their coordinates.
    for (int i = 0; i < numPolys; ++i)
        if (polys[i]->material && polys[i]->material->waveMode == 0) polys[i]->TexCorrectUV();

    // 4: the vertices and features to write
    if (zerr.GetFilterLevel() >= 5 && mesh) {
        zERR_MESSAGE(5, 0, "C: mesh given, counting vertex & features...");
        zERR_MESSAGE(5, 0, "C: number of verts before merging them: " + zSTRING(mesh->numVert));
        zERR_MESSAGE(5, 0, "C: number of feats before merging them: " + zSTRING(mesh->numFeat));
    }
    std::vector<zCVertex*> verts;
    std::vector<zCVertFeature*> feats;
    std::unordered_map<const zCVertFeature*, std::uint32_t> featIndex;
    // emplace succeeds only for a feature not seen before, so the index stored for it is its
    // position in feats, and a second corner with the same feature adds nothing.
    auto addFeature = [&](zCVertFeature* f) {
        if (featIndex.emplace(f, static_cast<std::uint32_t>(feats.size())).second) feats.push_back(f);
    };
    auto collectCornerFeatures = [&] {
        for (int i = 0; i < numPolys; ++i) {
            for (int c = 0; c < polys[i]->GetNumPolyVert(); ++c)
                addFeature(polys[i]->feature[c]);
            if ((i + 1) % 4096 == 0)
                zERR_MESSAGE(3, 0, "D: ... still working (" + zSTRING(i + 1) + " polys)");
        }
    };
    // With this parameter, or without a mesh, features are gathered corner by corner in first-use
    // order and no sharing is done.
    const bool oldMethod = Parm("YRVSAVEOLDMETHOD");
    if (mesh && !oldMethod) {
        mesh->ArraysToLists();
        // No feature list means that the features still hang on the single polygons. They are then
        // merged into a shared set, and the pointer lists are built again over the result.
        if (mesh->numFeat == 0 || !mesh->featList) {
            mesh->ClearLists();
            mesh->ShareFeatures();
            mesh->CreateListsFromArrays();
        }
        refreshList();
        if (mesh->featList) {
            // The order of featList becomes the order in the file, so a feature's position here is
            // the index its corners will store.
            feats.assign(mesh->featList, mesh->featList + mesh->numFeat);
            // a block of shared features is indexed by position; anything else by the table
            if (!mesh->featArray)
                for (std::size_t i = 0; i < feats.size(); ++i)
                    featIndex.emplace(feats[i], static_cast<std::uint32_t>(i));
        } else {
            collectCornerFeatures();
        }
    } else {
        collectCornerFeatures();
    }
    // For features in one block the index is plain pointer arithmetic and needs no table entry.
    // The block end is exclusive: with 100 features, the element at offset 99 is inside and offset
    // 100 is not.
    const zCVertFeature* blockBegin = mesh && mesh->featArray && mesh->featList ? mesh->featArray : nullptr;
    const std::uintptr_t blockLo = reinterpret_cast<std::uintptr_t>(blockBegin);
    const std::uintptr_t blockHi =
        blockLo + static_cast<std::uintptr_t>(blockBegin ? mesh->numFeat : 0) * sizeof(zCVertFeature);
    // Tries the block first, then the table, and at last appends the feature. With 100 listed
    // features the first unlisted one gets index 100. As it can grow feats, it must not be called
    // once the feature chunk has been written.
    auto featureIndexOf = [&](zCVertFeature* f) -> std::uint32_t {
        const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(f);
        if (a >= blockLo && a < blockHi) return static_cast<std::uint32_t>(f - blockBegin);
        auto it = featIndex.find(f);
        if (it != featIndex.end()) return it->second;
        // a corner whose feature is in no list still gets written
        featIndex.emplace(f, static_cast<std::uint32_t>(feats.size()));
        feats.push_back(f);
        return static_cast<std::uint32_t>(feats.size() - 1);
    };

    // vertex index + 1 in transformIndex while writing (0: not listed yet)
    if (mesh) verts.assign(mesh->vertList, mesh->vertList + mesh->numVert);
    // The loop after this one takes 0 as "not in verts", so a listed vertex must carry its
    // position plus one: the first gets 1, and the polygon record later stores 1 - 1 = 0. Vertices
    // outside the mesh's list have to come in with 0, or they would be taken as already listed.
    for (std::size_t i = 0; i < verts.size(); ++i)
        verts[i]->transformIndex = static_cast<std::uint32_t>(i + 1);
    for (int i = 0; i < numPolys; ++i)
        for (int c = 0; c < polys[i]->GetNumPolyVert(); ++c) {
            zCVertex* v = polys[i]->vertex[c];
            // After push_back the size equals index plus one, the same numbering as above. A
            // vertex shared by several polygons is appended once, because it is no longer 0 at the
            // second visit.
            if (v->transformIndex == 0) {
                verts.push_back(v);
                v->transformIndex = static_cast<std::uint32_t>(verts.size());
            }
        }
    // corner feature indices now, so that features outside the lists join before 0xB040
    std::vector<std::uint32_t> cornerFeat;
    // One flat list in polygon order, then corner order. The polygon chunk reads it back with a
    // running counter, so both loops must visit the same corners in the same order.
    for (int i = 0; i < numPolys; ++i)
        for (int c = 0; c < polys[i]->GetNumPolyVert(); ++c)
            cornerFeat.push_back(featureIndexOf(polys[i]->feature[c]));
    if (zerr.GetFilterLevel() >= 5) {
        zERR_MESSAGE(5, 0,
                     "C: number of verts after merging them: " + zSTRING(static_cast<int>(verts.size())));
        zERR_MESSAGE(5, 0,
                     "C: number of feats after merging them: " + zSTRING(static_cast<int>(feats.size())));
    }

    // 5: boxes
    file.BinStartChunk(kChunkBoxes);
    {
        zCFileBINSink sink(file);
        // Without a mesh, default boxes are written so that the chunk keeps its layout and the
        // reader finds both boxes.
        const zTBBox3D box = mesh ? mesh->bbox3D : zTBBox3D{};
        box.SaveBIN(sink);
        if (mesh)
            mesh->obbox3D.SaveBIN(sink);
        else
            zCOBBox3D().SaveBIN(sink);
    }

    // 6: materials in first-use order
    std::vector<zCMaterial*> mats;
    std::unordered_map<const zCMaterial*, int> matIndex;
    int alphaTest = 0;
    // The size is taken before the insertion, so materials A, B, A give A index 0 and B index 1,
    // and the second A is passed over. Polygons without a material add nothing and later store -1.
    for (int i = 0; i < numPolys; ++i) {
        zCMaterial* m = polys[i]->material;
        if (!m || !matIndex.emplace(m, static_cast<int>(mats.size())).second) continue;
        mats.push_back(m);
        if (m->texture) {
            m->texture->CacheIn(-1.0f); // resident while the archive reads its description
            if (m->texture->HasAlpha()) alphaTest = 1;
        }
        if (m->alphaFunc == zRND_ALPHA_FUNC_TEST) alphaTest = 1;
    }
    // Indices run from 0 to 32767, so 32768 materials still fit. One more makes the save fail.
    if (mats.size() > static_cast<std::size_t>(kMaxIndex16) + 1) {
        zerr.Fault("D: MSH: z3d(zCMesh::SaveMSH): too many materials for the file: " +
                   zSTRING(static_cast<int>(mats.size())));
        ok = 0;
    } else if (!mats.empty()) {
        file.BinStartChunk(kChunkMaterials);
        // The archive writes into the same underlying file, inside the open chunk. Its contents
        // are the count, then a name and an object per material, then one flag for alpha testing.
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(file.BinGetFile(), zARC_MODE_BINARY, 0,
                                                          zARC_FLAG_WRITE_BRIEF_HEADER);
        if (!arc) {
            zerr.Fault("D: MSH: z3d(zCMesh::SaveMSH): the material archive could not be made");
            ok = 0;
        } else {
            arc->WriteInt("", static_cast<int>(mats.size()));
            for (zCMaterial* m : mats) {
                // The name stands before the object so that the loader can look for a living
                // material first and skip the object without building it.
                arc->WriteString("", m->GetName());
                arc->WriteObject("", m);
            }
            arc->WriteBool("", alphaTest);
            if (!arc->Close()) ok = 0;
            arc->Release();
        }
    }

    // 7: lightmaps and their textures, each by object identity
    std::vector<zCLightMap*> lms;
    for (int i = 0; i < numPolys; ++i)
        if (polys[i]->lightmap) lms.push_back(polys[i]->lightmap);
    // Sorting brings equal pointers together for unique and allows the binary searches below.
    // std::less gives a total order even for pointers to unrelated objects. The order in the file
    // thus follows addresses, not first use as with materials.
    std::sort(lms.begin(), lms.end(), std::less<zCLightMap*>());
    lms.erase(std::unique(lms.begin(), lms.end()), lms.end());
    std::vector<zCTexture*> lmTex;
    for (zCLightMap* lm : lms) {
        zCTexture* t = lm->Texture();
        if (!t) {
            zerr.Fault("D: MSH: z3d(zCMesh::SaveMSH): lightmap without texture (lmTex)");
            ok = 0;
        } else {
            lmTex.push_back(t);
        }
    }
    // Several lightmaps may lie on one texture. Each texture is stored once, and the lightmaps
    // refer to it by its position in this sorted list.
    std::sort(lmTex.begin(), lmTex.end(), std::less<zCTexture*>());
    lmTex.erase(std::unique(lmTex.begin(), lmTex.end()), lmTex.end());
    if (lms.size() > static_cast<std::size_t>(kMaxIndex16) + 1) {
        zerr.Fault("D: MSH: z3d(zCMesh::SaveMSH): too many lightmaps for the file: " +
                   zSTRING(static_cast<int>(lms.size())));
        ok = 0;
    } else if (!lms.empty()) {
        // Only this shared form is written; the loader also reads the form in which every lightmap
        // carries its own texture. Layout: texture count, textures, lightmap count, then 40 bytes
        // per lightmap, made of three vectors (36) and a texture index (4).
        file.BinStartChunk(kChunkLightmapsShared);
        file.BinWriteInt(static_cast<std::int32_t>(lmTex.size()));
        for (zCTexture* t : lmTex)
            if (!t->SaveAndConvertInternal(*file.BinGetFile())) ok = 0;
        file.BinWriteInt(static_cast<std::int32_t>(lms.size()));
        tOut out;
        for (zCLightMap* lm : lms) {
            out.Vec3(lm->lightmapOrigin);
            out.Vec3(lm->lightmapUVUp);
            out.Vec3(lm->lightmapUVRight);
            zCTexture* t = lm->Texture();
            auto it = std::lower_bound(lmTex.begin(), lmTex.end(), t, std::less<zCTexture*>());
            // A lightmap without a texture gets index 0 to keep the record length. The save has
            // already been marked as failed in that case.
            out.U32(t && it != lmTex.end() && *it == t ? static_cast<std::uint32_t>(it - lmTex.begin()) : 0u);
        }
        WriteBytes(file, out);
    }

    // 8: vertices
    {
        file.BinStartChunk(kChunkVertices);
        tOut out;
        // Four bytes for the count and three floats per vertex; the loader divides the remaining
        // chunk by the same 12.
        out.bytes.reserve(4 + verts.size() * 12);
        out.U32(static_cast<std::uint32_t>(verts.size()));
        for (const zCVertex* v : verts)
            out.Vec3(v->position);
        WriteBytes(file, out);
    }

    // 9: features (the dynamic light is not stored)
    {
        file.BinStartChunk(kChunkFeatures);
        tOut out;
        out.bytes.reserve(4 + feats.size() * kFeatureBytes);
        out.U32(static_cast<std::uint32_t>(feats.size()));
        for (const zCVertFeature* f : feats) {
            out.F32(f->texu);
            out.F32(f->texv);
            // Colours go out byte by byte as blue, green, red, alpha, so the file does not depend
            // on how the colour is laid out in memory. The loader must read them in this order.
            out.U8(f->lightStat.blue);
            out.U8(f->lightStat.green);
            out.U8(f->lightStat.red);
            out.U8(f->lightStat.alpha);
            out.Vec3(f->normal);
        }
        WriteBytes(file, out);
    }

    // 10: polygons, end
    {
        // This chunk comes after all the tables it points into. The loader refuses it when
        // vertices or features are still missing.
        file.BinStartChunk(kChunkPolys);
        tOut out;
        out.U32(static_cast<std::uint32_t>(numPolys));
        std::size_t corner = 0;
        for (int i = 0; i < numPolys; ++i) {
            const zCPolygon* p = polys[i];
            // -1 stands for "no material" and is also used for an index that does not fit into 16
            // bits.
            int mi = -1;
            if (p->material) {
                auto it = matIndex.find(p->material);
                mi = it != matIndex.end() && it->second <= kMaxIndex16 ? it->second : -1;
            }
            int li = -1;
            if (p->lightmap) {
                // The lightmap is sure to be found, as lms was collected from these same polygons.
                // The position is therefore used without comparing the pointer.
                auto it = std::lower_bound(lms.begin(), lms.end(), p->lightmap, std::less<zCLightMap*>());
                const int at = static_cast<int>(it - lms.begin());
                li = at <= kMaxIndex16 ? at : -1;
            }
            // -1 is stored as 0xFFFF, and the loader turns it back through the same signed 16-bit
            // cast.
            out.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(mi)));
            out.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(li)));
            out.F32(p->polyPlane.distance);
            out.Vec3(p->polyPlane.normal);
            const std::uint32_t fl = p->GetFlagBlock();
            // The low 24 bits of the flags go out lowest byte first: 0x030201 becomes 01, 02, 03.
            // Bits above these are not stored.
            out.U8(static_cast<std::uint8_t>(fl));
            out.U8(static_cast<std::uint8_t>(fl >> 8));
            out.U8(static_cast<std::uint8_t>(fl >> 16));
            out.U8(p->polyNumVert);
            for (int c = 0; c < p->polyNumVert; ++c) {
                // Undoes the plus-one numbering: transformIndex 8 is vertex 7 in the file.
                out.U32(p->vertex[c]->transformIndex - 1);
                out.U32(cornerFeat[corner++]);
            }
        }
        WriteBytes(file, out);
    }
    // An empty chunk that tells the loader to stop, so data after it, for example in a world file,
    // is not taken for mesh chunks.
    file.BinStartChunk(kChunkEnd);
    file.BinEndChunk();

    // 11: back to the mesh's own state
    for (zCVertex* v : verts)
        v->transformIndex = 0;
    // Undoes the sharing done for the file. The pointer lists go as well, so a caller must not
    // rely on a polyList it fetched before the save.
    if (mesh) {
        mesh->UnshareFeatures();
        mesh->ClearLists();
    }
    return ok && !file.BinWriteFailed() ? 1 : 0;
}

// ---- reading ---------------------------------------------------------------------------------------

int zCMesh::LoadMSH(const zSTRING& fileName, int packed) {
    // The begin and end messages form a pair, so the function runs through to the end and does not
    // return early when the file can't be opened.
    zERR_MESSAGE(3, zERR_BEGIN, "D: MSH: Loading Mesh: " + fileName);
    ChangeDir(DIR_COMPILED_MESHES);
    zCFileBIN file(fileName);
    int ok = 0;
    if (file.BinOpen())
        ok = LoadMSH(file, packed);
    else
        zerr.Warning("D: z3d(zCMesh::LoadMSH): cannot open " + fileName);
    file.BinClose();
    zERR_MESSAGE(3, zERR_END, "");
    return ok;
}

// The parameter can switch off the packed form, in which vertices, polygons and features each lie
// in one block. Chunk reading is kept apart so that DeleteAll runs at one place, after the read
// state has released its own references.
int zCMesh::LoadMSH(zCFileBIN& file, int packed) {
    if (packed && Parm("ZNOSHAREDFEATURES")) packed = 0;
    const int ok = LoadMSHChunks(file, packed);
    // a failed read leaves no half mesh behind
    if (!ok) DeleteAll();
    return ok;
}

// Reads chunk by chunk until the end chunk or the end of the file. Unknown chunks are skipped. Any
// 0 returned from here leaves a partly filled mesh, which LoadMSH clears.
int zCMesh::LoadMSHChunks(zCFileBIN& file, int packed) {
    DeleteAll();
    tMshRead rd;
    rd.mesh = this;
    rd.packed = packed;
    std::vector<std::uint8_t> buf;
    int totalCorners = 0;

    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        if (!file.BinOpenChunk(id, length)) {
            // Bytes left over that do not form a chunk header mean a cut file. If none are left,
            // the file just ended without an end chunk, which is accepted when the needed chunks
            // were seen.
            if (file.BinGetFile()->Pos() < file.BinSize()) {
                Damaged("cut chunk header");
                return 0;
            }
            break;
        }
        // Kept for the whole chunk, because archives and textures read through the underlying file
        // and may move past the chunk. Their positions are compared with this value afterwards.
        const long chunkEnd = file.GetNextChunkPos();
        if (chunkEnd > file.BinSize()) {
            Damaged("chunk " + zSTRING(static_cast<int>(id)) + " runs past the end of the file");
            return 0;
        }
        switch (id) {
        case kChunkHeader: {
            std::uint16_t version = 0;
            zDATE date;
            zSTRING name;
            if (!file.BinReadWord(version) || !file.BinReadSrcFileStats(date, name)) {
                Damaged("cut header");
                return 0;
            }
            meshName = name;
            rd.haveHeader = true;
            if (version != GetFileVersion()) {
                zerr.Warning("D: z3d(zCMesh::LoadMSH): wrong mesh-file version, engine: " +
                             zSTRING(static_cast<int>(GetFileVersion())) +
                             ", file: " + zSTRING(static_cast<int>(version)));
                return 0;
            }
            // The date check needs a source name and the auto-convert setting. A source that can't
            // be found only gives a warning, and the compiled mesh is used as it is.
            if (!name.IsEmpty() && s_autoConvertMeshes) {
                ChangeDir(DIR_MESHES);
                zPATH src;
                if (src.SearchFile(name, zSTRING(), true) != 0) {
                    zerr.Warning("D: MSH: z3d(zCMesh::LoadMSH): ASC not found: " + name);
                } else if (!zCFileBIN::S_SourceIsNotNewer(date, name)) {
                    return 0; // the source is newer: it is imported again
                }
            }
            break;
        }
        case kChunkBoxes: {
            zCFileBINSource src(file);
            if (!bbox3D.LoadBIN(src) || !obbox3D.LoadBIN(src)) {
                Damaged("boxes");
                return 0;
            }
            rd.haveBoxes = true;
            break;
        }
        case kChunkMaterials: {
            zCArchiver* arc = zarcFactory.CreateArchiverRead(file.BinGetFile());
            if (!arc) {
                Damaged("material archive");
                return 0;
            }
            const int count = arc->ReadInt("");
            // the archive has read its body already; every material must come out of it
            bool good = count >= 0;
            // Each entry put into rd.materials takes the next file index, so a material must be
            // added even when it was already living. Otherwise all later polygon indices would be
            // off by one.
            for (int i = 0; good && i < count; ++i) {
                const zSTRING name = arc->ReadString("");
                zCMaterial* mat = zCMaterial::SearchName(name);
                if (mat) {
                    // a living material is used as it is; the stored one is passed over
                    mat->AddRef();
                    rd.materials.push_back(mat);
                    // The stored object must still be consumed: its chunk is opened and skipped,
                    // which puts the archive at the next name.
                    zSTRING chunkName;
                    std::uint16_t version = 0;
                    if (!arc->ReadChunkStart(chunkName, version))
                        good = false;
                    else
                        arc->SkipOpenChunk();
                } else {
                    mat = arc->ReadObjectAs<zCMaterial>("");
                    if (mat) rd.materials.push_back(mat);
                }
                if (!mat) {
                    zerr.Warning("D: z3d(zCMesh::LoadMSH): material could not be read: " + name);
                    good = false;
                    break;
                }
            }
            // The flag lies behind the last material, so it can be read only when the loop has
            // passed through all of them.
            if (good) SetAlphaTestingEnabled(arc->ReadBool(""));
            if (!arc->Close()) good = false;
            arc->Release();
            if (!good || file.BinGetFile()->Pos() > chunkEnd) {
                Damaged("materials");
                return 0;
            }
            break;
        }
        case kChunkLightmaps:
        case kChunkLightmapsShared: {
            // Polygon indices count from the first lightmap of a single chunk, so a further chunk
            // of either form is refused.
            if (!rd.lightmaps.empty() || rd.lightmapsSkipped) {
                Damaged("second lightmap chunk");
                return 0;
            }
            zCTextureRendererLink* renderer = zCTextureRendererLink::S_GetActive();
            // A texture is created and released at once just to learn whether the renderer can
            // make them. A renderer that returns null is treated like no renderer at all.
            zCTexture* probe = renderer ? renderer->CreateTexture() : nullptr;
            if (!probe) {
                // without renderer the polygons go without lightmaps
                zerr.Warning("D: MSH: z3d(zCMesh::LoadMSH): no renderer, lightmaps skipped");
                rd.lightmapsSkipped = true;
                break;
            }
            probe->Release();
            auto loadTexture = [&]() -> zCTexture* {
                zCTexture* t = renderer->CreateTexture();
                if (!t) return nullptr;
                // The texture reads from the underlying file without regard to the chunk, so its
                // end position is checked before the texture is accepted.
                if (!t->LoadAndConvertInternal(*file.BinGetFile()) || file.BinGetFile()->Pos() > chunkEnd) {
                    t->Release();
                    return nullptr;
                }
                t->SetCacheOutLock(1); // made from file data: never loaded by name
                return t;
            };
            auto newLightmap = [&](tIn& in) -> zCLightMap* {
                auto* lm = new zCLightMap;
                // Entered in the list before its values are checked, so that a lightmap with bad
                // vectors is still released by the read state.
                rd.lightmaps.push_back(lm);
                lm->lightmapOrigin = in.Vec3();
                lm->lightmapUVUp = in.Vec3();
                lm->lightmapUVRight = in.Vec3();
                if (!Finite(lm->lightmapOrigin) || !Finite(lm->lightmapUVUp) || !Finite(lm->lightmapUVRight))
                    return nullptr;
                return lm;
            };
            std::uint32_t count = 0;
            bool good = ReadCount(file, count);
            if (id == kChunkLightmaps) {
                // Each record has at least its 36 bytes of vectors, so 360 remaining bytes allow
                // at most 10 lightmaps. This stops absurd counts before the loop.
                good = good && count <= static_cast<std::uint32_t>(file.BinChunkRemaining() / 36);
                for (std::uint32_t i = 0; good && i < count; ++i) {
                    std::uint8_t rec[36];
                    if (!file.BinRead(rec, 36)) {
                        good = false;
                        break;
                    }
                    tIn in(rec, 36);
                    zCLightMap* lm = newLightmap(in);
                    zCTexture* t = lm ? loadTexture() : nullptr;
                    if (!t) {
                        good = false;
                        break;
                    }
                    lm->SetTexture(t);
                    t->Release(); // the lightmap holds it
                }
            } else {
                std::vector<zCTexture*> textures;
                // The size of a stored texture is not known in advance. One byte each is the
                // loosest limit that still rejects a nonsense count.
                good = good && count <= static_cast<std::uint32_t>(file.BinChunkRemaining());
                for (std::uint32_t i = 0; good && i < count; ++i) {
                    zCTexture* t = loadTexture();
                    if (!t)
                        good = false;
                    else
                        textures.push_back(t);
                }
                std::uint32_t numLm = 0;
                // The order of these conditions matters: the count is checked against the
                // remaining bytes, 40 per record, before ReadChunkRest uses them up.
                good = good && ReadCount(file, numLm) &&
                       numLm <= static_cast<std::uint32_t>(file.BinChunkRemaining() / 40) &&
                       ReadChunkRest(file, buf);
                tIn in(buf.data(), buf.size());
                // If an earlier step failed, buf may hold nothing or the data of a previous chunk.
                // The test of good keeps the loop from reading it.
                for (std::uint32_t i = 0; good && i < numLm; ++i) {
                    zCLightMap* lm = newLightmap(in);
                    const std::uint32_t ti = in.U32();
                    if (!lm || ti >= textures.size()) {
                        good = false;
                        break;
                    }
                    lm->SetTexture(textures[ti]);
                }
                // Runs on failure too, so the textures loaded so far lose the loader's reference
                // in either case.
                for (zCTexture* t : textures)
                    t->Release(); // the lightmaps hold them
            }
            if (!good) {
                Damaged("lightmaps");
                return 0;
            }
            hasLightmaps = 1;
            break;
        }
        case kChunkVertices: {
            std::uint32_t count = 0;
            // A count of 100 needs 1200 bytes after it. The check comes before any allocation, so
            // a damaged count can't ask for more vertices than the chunk has data for.
            if (rd.haveVerts || !ReadCount(file, count) ||
                count > static_cast<std::uint32_t>(file.BinChunkRemaining() / 12) || count > 0x7FFFFFFFu ||
                !ReadChunkRest(file, buf)) {
                Damaged("vertices");
                return 0;
            }
            const int n = static_cast<int>(count);
            tIn in(buf.data(), buf.size());
            // Packed vertices lie in one block with pointer lists built over it. Otherwise every
            // vertex is an object of its own, with the pool and the list sized beforehand, for at
            // least one entry even when the count is 0.
            if (packed) {
                vertArray = AllocBlock<zCVertex>(n);
                numVert = n;
                CreateListsFromArrays();
            } else {
                zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(n > 0 ? n : 1));
                GrowVertList(n > 0 ? n : 1);
            }
            for (int i = 0; i < n; ++i) {
                const zVEC3 p = in.Vec3();
                if (!Finite(p)) {
                    Damaged("vertex position");
                    return 0;
                }
                if (packed) {
                    vertArray[i].position = p;
                } else {
                    zCVertex* v = new zCVertex;
                    v->transformIndex = 0;
                    v->position = p;
                    // numVert grows with each vertex stored, so after a bad position the list
                    // holds just the vertices that exist, and DeleteAll meets no empty entries.
                    vertList[numVert++] = v;
                    if (s_usesVertexCache) s_vertexCache.InsertSort(v);
                }
            }
            rd.haveVerts = true;
            break;
        }
        case kChunkFeatures: {
            std::uint32_t count = 0;
            if (rd.haveFeats || !ReadCount(file, count) ||
                count > static_cast<std::uint32_t>(file.BinChunkRemaining() / kFeatureBytes) ||
                !ReadChunkRest(file, buf)) {
                Damaged("features");
                return 0;
            }
            // Count and block are both kept in rd, since its destructor needs the two together if
            // the read fails before the mesh takes the block.
            rd.numFeatRead = static_cast<int>(count);
            rd.featBlock = AllocBlock<zCVertFeature>(rd.numFeatRead);
            tIn in(buf.data(), buf.size());
            for (int i = 0; i < rd.numFeatRead; ++i) {
                zCVertFeature& f = rd.featBlock[i];
                f.texu = in.F32();
                f.texv = in.F32();
                f.lightStat.blue = in.U8();
                f.lightStat.green = in.U8();
                f.lightStat.red = in.U8();
                f.lightStat.alpha = in.U8();
                f.normal = in.Vec3();
                if (!std::isfinite(f.texu) || !std::isfinite(f.texv) || !Finite(f.normal)) {
                    Damaged("feature values");
                    return 0;
                }
            }
            rd.haveFeats = true;
            break;
        }
        case kChunkPolys: {
            std::uint32_t count = 0;
            // Corner indices are resolved as they are read, so both tables must be there already.
            // Materials and lightmaps are not demanded here, but a polygon that names one not yet
            // read fails the index check below.
            if (!rd.haveVerts || !rd.haveFeats) {
                Damaged("polygons before their vertices and features");
                return 0;
            }
            // The count is limited by the head size alone, as corner numbers are not known yet.
            // Each record is therefore measured again in the loop.
            if (rd.havePolys || !ReadCount(file, count) ||
                count > static_cast<std::uint32_t>(file.BinChunkRemaining() / kPolyHeadBytes) ||
                !ReadChunkRest(file, buf)) {
                Damaged("polygons");
                return 0;
            }
            const int n = static_cast<int>(count);
            const int numFeatFile = rd.numFeatRead;
            if (packed) {
                polyArray = AllocBlock<zCPolygon>(n);
                numPoly = n; // every element is constructed, so a failure below frees them all
            } else {
                AllocPolys(n);
            }
            tIn in(buf.data(), buf.size());
            for (int i = 0; i < n; ++i) {
                // The fixed part must fit before the corner count can be read from it; then the
                // corners are checked by themselves. A quad needs 24 bytes and then 32 more.
                if (!in.Has(kPolyHeadBytes)) {
                    Damaged("cut polygon record");
                    return 0;
                }
                const int mi = static_cast<std::int16_t>(in.U16());
                const int li = static_cast<std::int16_t>(in.U16());
                const float dist = in.F32();
                const zVEC3 normal = in.Vec3();
                std::uint32_t fl = in.U8();
                fl |= static_cast<std::uint32_t>(in.U8()) << 8;
                fl |= static_cast<std::uint32_t>(in.U8()) << 16;
                const int corners = in.U8();
                if (!in.Has(static_cast<std::size_t>(corners) * kCornerBytes)) {
                    Damaged("cut polygon record");
                    return 0;
                }
                // -1 means none and anything lower is damage. The upper limit for lightmaps is
                // dropped when they were skipped, since the list is empty then although the file's
                // indices are good.
                if (mi < -1 || mi >= static_cast<int>(rd.materials.size()) || li < -1 ||
                    (!rd.lightmapsSkipped && li >= static_cast<int>(rd.lightmaps.size())) ||
                    !std::isfinite(dist) || !Finite(normal)) {
                    Damaged("polygon " + zSTRING(i));
                    return 0;
                }
                zCPolygon* p;
                if (packed) {
                    p = polyArray + i;
                } else {
                    p = new zCPolygon;
                    polyList[numPoly++] = p;
                }
                p->SetFlagBlock(fl);
                // Must follow SetFlagBlock, which puts in the stored flags and could overwrite it.
                p->flags.mustRelight = 1;
                p->polyPlane = zTPlane(dist, normal);
                // A packed polygon gets its two pointer arrays directly, because its features will
                // point into the common block. The other form lets AllocVerts set up the corners
                // for SetFeature to fill.
                if (packed) {
                    p->vertex = zCPolygon::S_AllocPointers<zCVertex>(corners);
                    p->feature = zCPolygon::S_AllocPointers<zCVertFeature>(corners);
                    p->polyNumVert = static_cast<std::uint8_t>(corners);
                } else {
                    p->AllocVerts(corners);
                }
                for (int c = 0; c < corners; ++c) {
                    const std::uint32_t vi = in.U32();
                    // With 1000 features, a stored 0x00050000 (327680) is out of range and becomes
                    // 5 after the shift. A value below 1000 is taken as it stands.
                    std::uint32_t fi = in.U32();
                    // an older file kept the feature index in the upper half
                    if (fi >= static_cast<std::uint32_t>(numFeatFile)) fi >>= 16;
                    if (vi >= static_cast<std::uint32_t>(numVert) ||
                        fi >= static_cast<std::uint32_t>(numFeatFile)) {
                        Damaged("corner index of polygon " + zSTRING(i));
                        return 0;
                    }
                    p->vertex[c] = ShareVert(static_cast<int>(vi));
                    // Packed corners point straight into the feature block, so the block must live
                    // as long as the mesh and is handed over at the end. In the other form it
                    // stays with rd and is freed when the read returns.
                    if (packed)
                        p->feature[c] = rd.featBlock + fi;
                    else
                        p->SetFeature(c, rd.featBlock[fi]);
                }
                // Compared with the feature count after the loop, to see whether the file's
                // features were shared.
                totalCorners += corners;
                if (mi >= 0) p->SetMaterial(rd.materials[static_cast<std::size_t>(mi)]);
                if (li >= 0 && !rd.lightmapsSkipped)
                    p->SetLightmap(rd.lightmaps[static_cast<std::size_t>(li)]);
            }
            rd.havePolys = true;
            break;
        }
        default:
            break;
        }
        // Catches a reader that went beyond its chunk, for example the boxes, before the next
        // header would be read from the wrong place.
        if (file.BinGetFile()->Pos() > chunkEnd) {
            Damaged("chunk " + zSTRING(static_cast<int>(id)) + " read past its end");
            return 0;
        }
        if (id == kChunkEnd) break;
        // Moves on to the next chunk whatever part of this one was read, which is also how unknown
        // and skipped chunks are passed.
        file.BinSkipChunk();
    }

    // Boxes, materials and lightmaps may be absent: boxes are worked out below, and the polygons
    // simply go without the others.
    if (!rd.haveHeader || !rd.haveVerts || !rd.haveFeats || !rd.havePolys) {
        Damaged(!rd.haveHeader ? "no header" : "vertices, features or polygons missing");
        return 0;
    }

    // 10: the end
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->ResetLightDynToLightStat();
    // The mesh takes over the feature block. Setting rd.featBlock to null keeps the destructor
    // from freeing features that the polygons point to.
    if (packed) {
        featArray = rd.featBlock;
        numFeat = rd.numFeatRead;
        rd.featBlock = nullptr;
        // The tree is built from the polygon list, so the list must be created first, and the
        // bounding box is then taken from the tree.
        if (!rd.haveBoxes) {
            CreateListsFromArrays();
            obbox3D.BuildOBBTree(polyList, numPoly, 3);
            bbox3D = obbox3D.GetBBox3D();
            // Without vertices or polygons there is nothing to measure, so the mesh gets a small
            // box of 0.2 per side around the origin.
            if (numVert == 0 || numPoly == 0) {
                bbox3D.mins = zVEC3(-0.1f, -0.1f, -0.1f);
                bbox3D.maxs = zVEC3(0.1f, 0.1f, 0.1f);
            }
        }
        ClearLists();
        // one feature per corner in the file: share them now
        if (numFeat == totalCorners) ShareFeatures();
    } else {
        // The features belong to the single polygons here, so the mesh itself has no feature array
        // to count.
        numFeat = 0;
        if (!rd.haveBoxes) CalcBBox3D(0);
    }
    return 1;
}
