// Quake level import: vertices, planes, edges and faces of the first model, and light entities.
#include "engine/mesh/zFileQBSP.h"

#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMesh_Internal.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zmesh;

namespace {

// Multiplies positions, plane distances and light ranges alike, so that lights and planes stay in
// step with the geometry. Plane normals are not multiplied.
constexpr float kScale = 3.4f;
// Four leading bytes and fifteen lump entries of eight bytes each: 4 + 15 * 8 = 124.
constexpr int kHeaderBytes = 124;
constexpr int kNumLumps = 15;
constexpr int kLumpEntities = 0, kLumpPlanes = 1, kLumpVertices = 3, kLumpFaces = 7, kLumpEdges = 12,
              kLumpSurfEdges = 13, kLumpModels = 14;
// Also the size of the corner array in the face loop. A face with more edges is left out without a
// warning, though it still counts in the edge statistics.
constexpr int kMaxFaceEdges = 21;

zCFileQuakeBSP::zTAddLightFunc g_addLight = nullptr;

struct tLump {
    std::int32_t offset = 0, length = 0;
};

// Little-endian reads at any byte offset, whatever the alignment or the machine's byte order.
// Nothing is checked here, so the caller must have proved that the record lies inside the buffer.
struct tBytes {
    const std::uint8_t* p;
    std::int32_t I32(std::size_t at) const {
        std::uint32_t v = static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
                          static_cast<std::uint32_t>(p[at + 2]) << 16 |
                          static_cast<std::uint32_t>(p[at + 3]) << 24;
        return static_cast<std::int32_t>(v);
    }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8); }
    std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    float F32(std::size_t at) const {
        const std::int32_t i = I32(at);
        float f;
        // Copying the bits avoids reading an integer through a float pointer, which the language
        // does not allow.
        std::memcpy(&f, &i, 4);
        return f;
    }
};

// Swapping two axes mirrors the level, which turns the winding of its faces around. The face loop
// makes up for this by storing the corners in reverse.
zVEC3 MapPosition(float x, float y, float z) {
    return zVEC3(x * kScale, z * kScale, y * kScale);
}

bool Finite(const zVEC3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

// The pieces of a line between double quotes, empty ones dropped.
std::vector<std::string> QuoteWords(const zSTRING& line) {
    // The line "light" "200" gives three pieces: light, the blank between the quotes, and 200.
    // ValueOf relies on that blank being a piece of its own, which is why it takes index 2. It
    // therefore expects the key at the very start of the line.
    std::vector<std::string> words;
    std::string cur;
    for (char c : line.View()) {
        if (c == '"') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

zSTRING ValueOf(const zSTRING& line) {
    const std::vector<std::string> w = QuoteWords(line);
    return w.size() >= 3 ? zSTRING(w[2]) : zSTRING();
}

} // namespace

void zCFileQuakeBSP::S_SetAddLightFunc(zTAddLightFunc func) {
    g_addLight = func;
}

zCFileQuakeBSP::zTAddLightFunc zCFileQuakeBSP::S_GetAddLightFunc() {
    return g_addLight;
}

zCFileQuakeBSP::~zCFileQuakeBSP() {
    delete file;
}

// Walks the text line by line with one light in progress. A classname line starts it, an origin
// line places it, and a light line sets its range and finishes it; lines outside a light are
// passed over.
void zCFileQuakeBSP::ParseLightEntities(const zSTRING& text, zCArray<zTQuakeLight>& lights) {
    bool pending = false;
    zTQuakeLight light;
    std::size_t start = 0;
    const std::string_view all = text.View();
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const zSTRING line(all.substr(start, end - start));
        start = end + 1;
        // The first search text has no closing quote, so that names such as "light_torch" match
        // too. This test must come first: the line "classname" "light" also contains the quoted
        // word that the last branch looks for.
        if (line.Contains("\"light") && line.Contains("\"classname\"")) {
            if (pending) {
                // The previous light had no brightness line before this new one began, so it gets
                // the default range of 260 * 3.4 = 884.
                light.range = kScale * 260.0f;
                lights.InsertEnd(light);
            }
            light = zTQuakeLight();
            pending = true;
        } else if (pending && line.Contains("\"origin\"")) {
            const zSTRING value = ValueOf(line);
            float c[3] = {0, 0, 0};
            for (unsigned k = 0; k < 3; ++k)
                c[k] = value.PickWord(k + 1, " ", " ").ToFloat();
            light.position = MapPosition(c[0], c[1], c[2]);
        } else if (pending && line.Contains("\"light\"")) {
            light.range = ValueOf(line).ToFloat() * kScale;
            if (light.range < 0) light.range = 0;
            lights.InsertEnd(light);
            pending = false;
        }
    }
}

// Works in two stages: the checks on header, lumps, model, vertices and planes come first, and
// only then is the mesh touched. A new check that can refuse the file belongs before AllocVerts,
// or a refusal would leave a half-filled mesh.
int zCFileQuakeBSP::LoadQuakeBSP(const zSTRING& fileName, zCMesh* mesh, zCWorld* world) {
    if (!mesh) return 0;
    zerr.Message("D: QBSP: Loading QuakeBSP: \"" + fileName + "\"");
    ChangeDir(DIR_MESHES);
    delete file;
    file = NewFile(fileName);
    // Returns 0 so that a check can end the import in one statement. It copes with a null file,
    // which the last refusal, after the file has been deleted, depends on.
    auto refuse = [&](const zSTRING& why) {
        zerr.Fault("D: QBSP: the file was refused (" + fileName + "): " + why);
        if (file) file->Close();
        delete file;
        file = nullptr;
        return 0;
    };

    // the whole file; every record is read from it with its bounds checked
    std::vector<std::uint8_t> bytes;
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) return refuse("cannot be opened");
    const long size = file->Size();
    if (size < kHeaderBytes) return refuse("header cut off");
    bytes.resize(static_cast<std::size_t>(size));
    if (file->Read(bytes.data(), size) != size) return refuse("read error");
    // Points into the byte buffer, which therefore must not be resized from here on.
    const tBytes in{bytes.data()};
    tLump lumps[kNumLumps];
    for (int i = 0; i < kNumLumps; ++i) {
        // The entry of lump i starts at 4 + 8 * i; for the faces, lump 7, the offset is at byte 60
        // and the length at byte 64.
        lumps[i].offset = in.I32(4 + 8 * static_cast<std::size_t>(i));
        lumps[i].length = in.I32(8 + 8 * static_cast<std::size_t>(i));
    }
    const int used[] = {kLumpPlanes,    kLumpVertices, kLumpFaces,   kLumpEdges,
                        kLumpSurfEdges, kLumpModels,   kLumpEntities};
    for (int i : used) {
        // The entity text is read just for a world's lights, so without a world a bad entry there
        // does no harm.
        if (i == kLumpEntities && !world) continue;
        const tLump& l = lumps[i];
        // The sum is taken in 64 bits, because two large positive 32-bit values could overflow and
        // slip past the comparison.
        if (l.offset < 0 || l.length < 0 || static_cast<long long>(l.offset) + l.length > size)
            return refuse("lump " + zSTRING(i) + " lies outside the file");
    }
    // The divisions round down, so an incomplete record at the end of a lump is ignored and each
    // index below these counts has all its bytes inside the lump.
    const std::size_t numVerts = static_cast<std::size_t>(lumps[kLumpVertices].length / 12);
    const std::size_t numPlanes = static_cast<std::size_t>(lumps[kLumpPlanes].length / 20);
    const std::size_t numEdges = static_cast<std::size_t>(lumps[kLumpEdges].length / 4);
    const std::size_t numSurfEdges = static_cast<std::size_t>(lumps[kLumpSurfEdges].length / 4);
    const std::size_t numFaceRecs = static_cast<std::size_t>(lumps[kLumpFaces].length / 20);
    if (lumps[kLumpModels].length < 64) return refuse("no model");
    const std::size_t modelAt = static_cast<std::size_t>(lumps[kLumpModels].offset);
    const std::int32_t firstFace = in.I32(modelAt + 56);
    const std::int32_t faceCount = in.I32(modelAt + 60);
    if (firstFace < 0 || faceCount < 0 || static_cast<std::size_t>(faceCount) > numFaceRecs)
        return refuse("the model's faces (" + zSTRING(firstFace) + ", " + zSTRING(faceCount) +
                      ") lie outside the face lump of " + zSTRING(static_cast<unsigned long>(numFaceRecs)));
    for (std::size_t i = 0; i < numVerts; ++i) {
        const std::size_t at = static_cast<std::size_t>(lumps[kLumpVertices].offset) + 12 * i;
        // the level's scale can take a large value past the float range
        if (!Finite(MapPosition(in.F32(at), in.F32(at + 4), in.F32(at + 8))))
            return refuse("vertex " + zSTRING(static_cast<unsigned long>(i)) + " is no number");
    }
    for (std::size_t i = 0; i < numPlanes; ++i) {
        const std::size_t at = static_cast<std::size_t>(lumps[kLumpPlanes].offset) + 20 * i;
        // The distance is tested after scaling, since a finite value in the file can still
        // overflow when multiplied by 3.4.
        if (!Finite(zVEC3(in.F32(at), in.F32(at + 4), in.F32(at + 8))) ||
            !std::isfinite(in.F32(at + 12) * kScale))
            return refuse("plane " + zSTRING(static_cast<unsigned long>(i)) + " is no number");
    }

    // vertices
    mesh->AllocVerts(static_cast<int>(numVerts));
    // Turns the file's vertex index into the mesh's vertex, so faces that name the same index
    // share one vertex.
    std::vector<zCVertex*> verts(numVerts);
    for (std::size_t i = 0; i < numVerts; ++i) {
        const std::size_t at = static_cast<std::size_t>(lumps[kLumpVertices].offset) + 12 * i;
        verts[i] = mesh->AddVertex(MapPosition(in.F32(at), in.F32(at + 4), in.F32(at + 8)));
    }

    // lights
    if (world) {
        zerr.Message("D: QBSP: Reading light entities ..");
        const tLump& l = lumps[kLumpEntities];
        zCArray<zTQuakeLight> lights;
        std::string text(reinterpret_cast<const char*>(bytes.data()) + l.offset,
                         static_cast<std::size_t>(l.length));
        // Text after the first zero byte is cut off. The search ends even when the lump has no
        // zero, because c_str() supplies one.
        text.resize(std::strlen(text.c_str())); // the lump ends with a zero byte
        ParseLightEntities(zSTRING(text), lights);
        if (!g_addLight && lights.GetNum() > 0)
            zerr.Warning("D: QBSP: no world light inserter installed, lights dropped");
        int added = 0;
        for (int i = 0; i < lights.GetNum() && g_addLight; ++i) {
            g_addLight(world, lights[i]);
            ++added;
        }
        zerr.Message("D: QBSP: numLights: " + zSTRING(added));
    }

    // materials
    struct {
        const char* name;
        std::uint8_t r, g, b;
    } const kMats[3] = {{".BSPMat1", 200, 200, 200}, {".BSPMat2", 128, 42, 42}, {".BSPMat3", 150, 150, 170}};
    zCMaterial* mats[3];
    for (int i = 0; i < 3; ++i) {
        mats[i] = new zCMaterial(kMats[i].name);
        mats[i]->color.SetRGB(kMats[i].r, kMats[i].g, kMats[i].b);
    }

    // faces
    mesh->AllocPolys(faceCount);
    int total = 0, maxEdges = 0;
    const std::size_t facesAt = static_cast<std::size_t>(lumps[kLumpFaces].offset);
    const std::size_t edgesAt = static_cast<std::size_t>(lumps[kLumpEdges].offset);
    const std::size_t surfAt = static_cast<std::size_t>(lumps[kLumpSurfEdges].offset);
    const std::size_t planesAt = static_cast<std::size_t>(lumps[kLumpPlanes].offset);
    for (std::int32_t i = firstFace; i < faceCount; ++i) {
        const std::size_t at = facesAt + 20 * static_cast<std::size_t>(i);
        const std::size_t planeIndex = in.U16(at);
        const std::int16_t side = in.S16(at + 2);
        const std::int32_t firstEdge = in.I32(at + 4);
        const std::int16_t edgeCount = in.S16(at + 8);
        // Counted before any face is skipped, so the closing message describes the file's records
        // and not the polygons that were made.
        total += edgeCount;
        if (edgeCount > maxEdges) maxEdges = edgeCount;
        if (edgeCount > kMaxFaceEdges) continue;
        const zSTRING faceName = "D: QBSP: face " + zSTRING(i) + ": ";
        if (firstEdge < 0 ||
            static_cast<std::size_t>(firstEdge) + static_cast<std::size_t>(edgeCount < 0 ? 0 : edgeCount) >
                numSurfEdges) {
            zerr.Warning(faceName + "its surface edges lie outside their list, skipped");
            continue;
        }
        if (planeIndex >= numPlanes) {
            zerr.Warning(faceName + "illegal plane index " + zSTRING(static_cast<unsigned long>(planeIndex)) +
                         ", skipped");
            continue;
        }
        zCVertex* corners[kMaxFaceEdges];
        int numCorners = 0;
        bool bad = false;
        for (int e = 0; e < edgeCount; ++e) {
            // The sign gives the direction in which the edge is walked, and the end vertex becomes
            // the corner. If edge 5 joins vertices 10 and 11, the value 5 yields 11 and -5 yields
            // 10.
            const std::int32_t s =
                in.I32(surfAt + 4 * (static_cast<std::size_t>(firstEdge) + static_cast<std::size_t>(e)));
            // Widened before the sign is changed, because the lowest 32-bit value has no positive
            // counterpart in 32 bits.
            const long long absS = s < 0 ? -static_cast<long long>(s) : s;
            if (absS >= static_cast<long long>(numEdges)) {
                // A bad edge costs the face this one corner, whereas a bad vertex index below
                // drops the whole face.
                zerr.Warning("D: QBSP: Error: Illegal edgeList index :" + zSTRING(s));
                continue;
            }
            // Zero cannot carry a sign, so its direction is unknown. It is reported and then used
            // as a forward edge.
            if (s == 0) zerr.Warning("D: QBSP: Error: Illegal edgeList index: _0_");
            const std::size_t edgeAt = edgesAt + 4 * static_cast<std::size_t>(absS);
            const std::size_t v = s >= 0 ? in.U16(edgeAt + 2) : in.U16(edgeAt);
            if (v >= numVerts) {
                zerr.Warning(faceName + "illegal vertex index " + zSTRING(static_cast<unsigned long>(v)) +
                             ", skipped");
                bad = true;
                break;
            }
            corners[numCorners++] = verts[v];
        }
        if (bad) continue;
        if (numCorners < 3) {
            zerr.Warning(faceName + "fewer than three corners, skipped");
            continue;
        }
        zCPolygon* p = mesh->AddPoly();
        p->AllocVerts(numCorners);
        // The reversed order restores the winding that the axis swap in MapPosition mirrored.
        for (int k = 0; k < numCorners; ++k)
            p->SetVertex(k, corners[numCorners - 1 - k]);
        const std::size_t pa = planesAt + 20 * planeIndex;
        // The components are swapped as for positions: the file's upward (0, 0, 1) becomes (0, 1,
        // 0).
        zVEC3 normal(in.F32(pa), in.F32(pa + 8), in.F32(pa + 4));
        float dist = in.F32(pa + 12) * kScale;
        // The face looks to the back of its plane. Normal and distance must change sign together,
        // or the result would be a different plane.
        if (side != 0) {
            normal = -normal;
            dist = -dist;
        }
        p->polyPlane = zTPlane(dist, normal);
        // The height axis is tested first, so a slope with the normal (0, 0.6, 0.8) counts as
        // floor or ceiling and gets the second material. What leans to neither y nor z gets the
        // third.
        zCMaterial* m = std::fabs(normal.y) >= 0.5f   ? mats[1]
                        : std::fabs(normal.z) >= 0.5f ? mats[0]
                                                      : mats[2];
        p->SetMaterial(m);
    }
    const float avg = faceCount > 0 ? static_cast<float>(total) / static_cast<float>(faceCount) : 0.0f;
    zerr.Message("D: QBSP: Verts per Poly. Max: " + zSTRING(maxEdges) + ", Avg: " + zSTRING(avg));
    // the polygons hold the materials; an unused one goes
    for (zCMaterial* m : mats)
        m->Release();

    file->Close();
    // Taken before the file object is deleted, as the name comes from it.
    const zSTRING key = file->GetFilename() + "." + file->GetExt();
    delete file;
    file = nullptr;
    mesh->CalcBBox3D(0);
    // Corners that are finite one by one can still span more than a float holds: from -3e38 to
    // 3e38 is 6e38, beyond the limit of about 3.4e38.
    if (!mesh->HasFiniteBounds()) {
        mesh->DeleteAll();
        return refuse("positions too far apart for a bounding box");
    }
    mesh->meshName = key;
    zerr.Message("D: QBSP: ... Finished. Verts: " + zSTRING(mesh->numVert) +
                 " Polys: " + zSTRING(mesh->numPoly));
    return 1;
}

// Passes no world, so light entities are not read. The loader object lives for this one call.
int zCFileQuakeBSP::S_ImportMesh(const zSTRING& fileName, zCMesh* mesh) {
    zCFileQuakeBSP bsp;
    return bsp.LoadQuakeBSP(fileName, mesh, nullptr);
}
