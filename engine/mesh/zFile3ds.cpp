// 3D Studio files: import through a table of known chunk ids, export through a welding tree
// along x whose levels give the 3D Studio objects.
#include "engine/mesh/zFile3ds.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/base/zObject.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMesh_Internal.h"
#include "engine/mesh/zMesh_PointGrid.h"
#include "engine/render/zTexture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zmesh;

namespace {

// ---- shared records --------------------------------------------------------------------------

struct TVertex3ds {
    zVEC3 position;
    zVEC2 uv;
    // Stamps in use start at 1, so 0 means that no object has numbered this vertex yet.
    std::uint16_t objectStamp = 0;
    std::uint16_t index = 0; // within the export object being built
};

// One triangle, with indices into the vertex list it belongs to. The export stores the material
// without taking a reference, so the mesh must keep its materials while the file is put together.
// edgeFlags is filled by the export only; the import reads past the flags in the file.
struct TPoly3ds {
    std::int32_t index[3] = {0, 0, 0};
    zCMaterial* material = nullptr; // import: one reference held
    std::int32_t edgeFlags = 0;
};

zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

// The references the imports keep on the materials they made, until the program ends. An
// orderly shut-down drops them early (S_ReleaseKeptMaterials, before the engine goes down); a
// process that never gets there drops them as the list itself goes, so no material outlives
// the last pointer to it. Made on first import, so it goes before the class registries.
class tKeptMaterials {
public:
    tKeptMaterials() = default;
    tKeptMaterials(const tKeptMaterials&) = delete;
    tKeptMaterials& operator=(const tKeptMaterials&) = delete;
    ~tKeptMaterials() { ReleaseAll(); }

    // Takes over the reference the caller holds; none is added here, so the caller must not
    // release it afterwards.
    void Keep(zCMaterial* m) { list.push_back(m); }
    void ReleaseAll() {
        // a release may run code that imports again: work on a list of our own
        std::vector<zCMaterial*> drop;
        drop.swap(list);
        for (zCMaterial* m : drop)
            m->Release();
    }

private:
    std::vector<zCMaterial*> list;
};

tKeptMaterials& KeptMaterials() {
    static tKeptMaterials kept;
    return kept;
}

bool Finite(float f) {
    return std::isfinite(f);
}

// ---- import ----------------------------------------------------------------------------------

enum tChunkKind { kRecurse, kSkip, kHandler };

enum tHandler {
    hNone,
    hRGBByte,
    hObject,
    hVertexList,
    hFaceList,
    hFaceMaterial,
    hMappingList,
    hMaterialName,
    hAmbient,
    hDiffuse,
    hSpecular,
    hMapFilename
};

// One row of the table that steers the walk: kRecurse descends into the chunk's data, kHandler
// passes the data to Handle, and kSkip steps over it.
struct tChunkName {
    std::uint16_t id;
    const char* name;
    tChunkKind kind;
    tHandler handler;
};

// Handlers that only read their data and discard it are skips here: the walk moves to the
// chunk's end after every handler anyway.
const tChunkName kChunkNames[] = {
    {0x0010, "RGB float", kSkip, hNone},
    {0x0011, "RGB byte", kHandler, hRGBByte},
    {0x0012, "RGB intern", kSkip, hNone},
    {0xC23D, "Project", kRecurse, hNone},
    {0x3DAA, "Material Library", kRecurse, hNone},
    {0x4D4D, "Main", kRecurse, hNone},
    {0x0002, "3DS Version", kSkip, hNone},
    {0x3D3D, "Object Mesh", kRecurse, hNone},
    {0x3D3E, "Mesh Version", kSkip, hNone},
    {0x0100, "Master Scale", kSkip, hNone},
    {0x1200, "Background color", kRecurse, hNone},
    {0x2100, "Ambient color", kRecurse, hNone},
    {0x4000, "Object Block", kHandler, hObject},
    {0x4100, "Tri-Mesh", kRecurse, hNone},
    {0x4110, "Vertex list", kHandler, hVertexList},
    {0x4120, "Face list", kHandler, hFaceList},
    {0x4130, "Face material", kHandler, hFaceMaterial},
    {0x4140, "Mappings list", kHandler, hMappingList},
    {0x4170, "Mapping Icon", kSkip, hNone},
    {0x4150, "Smoothings", kSkip, hNone},
    {0x4160, "Matrix", kSkip, hNone},
    {0x4600, "Light", kSkip, hNone},
    {0x4610, "Spotlight", kSkip, hNone},
    {0x4700, "Camera", kSkip, hNone},
    {0x4F00, "Hierarchy", kSkip, hNone},
    {0x7001, "Viewport info", kSkip, hNone},
    {0xAFFF, "Material", kRecurse, hNone},
    {0xA000, "Material name", kHandler, hMaterialName},
    {0xA010, "Ambient color", kHandler, hAmbient},
    {0xA020, "Diffuse color", kHandler, hDiffuse},
    {0xA030, "Specular color", kHandler, hSpecular},
    {0xA040, "Shininess", kSkip, hNone},
    {0xA041, "Shiny2 Perc", kSkip, hNone},
    {0xA050, "Transparency", kSkip, hNone},
    {0xA100, "Shading", kSkip, hNone},
    {0xA200, "Texture map", kRecurse, hNone},
    {0xA300, "Map filename", kHandler, hMapFilename},
    {0xA351, "Map tiling", kSkip, hNone},
    {0xA353, "Map textureblur", kSkip, hNone},
    {0xA230, "Bump map", kRecurse, hNone},
    {0xB000, "Keyframer data", kSkip, hNone},
    {0xB001, "Ambient key", kRecurse, hNone},
    {0xB002, "Track info", kRecurse, hNone},
    {0xB008, "Frames", kSkip, hNone},
    {0xB010, "Track Obj. Name", kSkip, hNone},
    {0xB013, "Pivot point", kSkip, hNone},
    {0xB020, "Position keys", kSkip, hNone},
    {0xB021, "Rotation keys", kSkip, hNone},
    {0xB022, "Scale keys", kSkip, hNone},
    {0xB030, "Object number", kSkip, hNone},
    {0xB003, "Camera track", kRecurse, hNone},
    {0xB004, "Camera target track", kRecurse, hNone},
    {0xB005, "Pointlight track", kRecurse, hNone},
    {0xB006, "Pointlight target track", kRecurse, hNone},
    {0xB007, "Spotlight track", kRecurse, hNone},
    {0xB023, "FOV track", kRecurse, hNone},
    {0xB024, "Roll track", kRecurse, hNone},
};

// Null for an id that is not in the table. Walk then steps over the chunk by its length, as it
// does for kSkip.
const tChunkName* FindChunk(std::uint16_t id) {
    for (const tChunkName& c : kChunkNames)
        if (c.id == id) return &c;
    return nullptr;
}

// Nesting deeper than this is no 3D Studio file (and would exhaust the stack).
constexpr int kMaxDepth = 64;

// Prints the low 16 bits as four digits, highest first: the shifts are 12, 8, 4 and 0, so 0x3DAA
// gives "0x3DAA". The two bytes left at zero in the buffer's tail end the string.
zSTRING Hex(std::uint32_t v) {
    static const char digits[] = "0123456789ABCDEF";
    char buf[7] = {'0', 'x', 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        buf[2 + i] = digits[(v >> (12 - 4 * i)) & 15];
    return zSTRING(buf);
}

// One object of the file as read: vertices and faces, flushed into the mesh once the whole
// file has been read.
struct tObject3ds {
    std::vector<TVertex3ds> verts;
    std::vector<TPoly3ds> faces;
};

// Gives back the one reference each face holds. The pointer is cleared at once, so no face can
// release its material twice.
void ReleaseFaces(std::vector<TPoly3ds>& faces) {
    for (TPoly3ds& f : faces)
        if (f.material) {
            f.material->Release();
            f.material = nullptr;
        }
    faces.clear();
}

// Import in two steps. Read walks the chunks and collects checked objects without touching the
// mesh; Build then moves them into it. A file refused by Read therefore leaves the mesh as it was,
// and the destructor releases the materials of faces that never became polygons.
class tImporter3ds {
public:
    explicit tImporter3ds(const zSTRING& name) : fileName(name) {}
    ~tImporter3ds() {
        ReleaseFaces(current.faces);
        for (tObject3ds& o : objects)
            ReleaseFaces(o.faces);
    }

    bool Read(const std::vector<std::uint8_t>& bytes);
    void Build(zCMesh* mesh);
    // Failure: the materials this import made go again (unless polygons hold them).
    // The new materials keep their reference: later files find them by name.
    void KeepCreatedMaterials() {
        // The references move to the kept list and are not counted again, so the own list must be
        // emptied without a release.
        for (zCMaterial* m : createdMaterials)
            KeptMaterials().Keep(m);
        createdMaterials.clear();
    }
    void DropCreatedMaterials() {
        for (zCMaterial* m : createdMaterials)
            m->Release();
        createdMaterials.clear();
    }

private:
    using tReader = zmesh::ByteReader;

    // Covers the bytes from start up to, but not including, end. Handlers whose data hold further
    // chunks call it again for the rest of their chunk.
    bool Walk(std::size_t start, std::size_t end, int depth);
    bool Handle(tHandler h, tReader& r, int depth);
    bool Corrupt(const zSTRING& what) {
        zerr.Fault("D: zFile3DS: FILE CORRUPT (" + fileName + "): " + what);
        return false;
    }
    bool EndObject();
    bool ReadVertexList(tReader& r);
    bool ReadFaceList(tReader& r, int depth);
    bool ReadFaceMaterial(tReader& r);
    bool ReadMappingList(tReader& r);
    // grid: the mesh's vertices, searched as AddVertexSmart's linear search would (null: through
    // AddVertexSmart and the merge cache)
    void FlushObject(zCMesh* mesh, tObject3ds& obj, PointGrid* grid);

    zSTRING fileName;
    // Points into the vector given to Read, so it may be used only while that call runs.
    const std::uint8_t* data = nullptr;
    zCMaterial* currentMaterial = nullptr; // no reference of its own
    zCOLOR scratchColor;
    // Where the next byte colour goes. The ambient, diffuse and specular handlers aim it before
    // they walk into their sub-chunks. The scratch colour takes values nobody wants, so the colour
    // handler needs no test for null.
    zCOLOR* colorTarget = &scratchColor;
    tObject3ds current;
    std::vector<tObject3ds> objects;
    // Materials made by this import, each with the reference from its creation. They end in
    // KeepCreatedMaterials or DropCreatedMaterials.
    std::vector<zCMaterial*> createdMaterials;
};

bool tImporter3ds::Read(const std::vector<std::uint8_t>& bytes) {
    data = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 6) return Corrupt("no 3D Studio file (shorter than a chunk header)");
    const std::uint16_t first = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    // Only these three outermost ids are accepted, so some other kind of file is refused before
    // its bytes are taken for chunk lengths.
    if (first != 0x4D4D && first != 0xC23D && first != 0x3DAA)
        return Corrupt("no 3D Studio file (first chunk " + Hex(first) + ")");
    if (!Walk(0, size, 0)) return false;
    // An object is closed when the next one begins; the last has no successor and is closed here.
    return EndObject();
}

bool tImporter3ds::Walk(std::size_t start, std::size_t end, int depth) {
    // Each nesting step adds 2 to depth, whether it goes through Walk directly or through Handle.
    // Halved it gives the level: 128 is level 64 and passes, 130 is level 65 and is refused.
    if (depth / 2 > kMaxDepth) return Corrupt("chunks nested too deep");
    std::size_t pos = start;
    while (pos < end) {
        if (end - pos < 6)
            return Corrupt("chunk header cut off at " + zSTRING(static_cast<unsigned long>(pos)));
        const std::uint16_t id = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
        const std::uint32_t length =
            static_cast<std::uint32_t>(data[pos + 2]) | static_cast<std::uint32_t>(data[pos + 3]) << 8 |
            static_cast<std::uint32_t>(data[pos + 4]) << 16 | static_cast<std::uint32_t>(data[pos + 5]) << 24;
        // A length of 0 would never move pos forward. The walk of this level stops with success,
        // and the caller goes on behind the containing chunk.
        if (length == 0) {
            zerr.Warning("D: zFile3DS: chunk " + Hex(id) + " of length 0 ends its level (" + fileName + ")");
            return true;
        }
        if (length < 6)
            return Corrupt("chunk " + Hex(id) + " at " + zSTRING(static_cast<unsigned long>(pos)) +
                           " is shorter than its header (" + zSTRING(static_cast<unsigned long>(length)) +
                           ")");
        // Compared with the bytes left rather than by adding to pos, so a huge length cannot wrap
        // around. Since every child must fit in its parent, the readers below stay inside the
        // buffer.
        if (length > end - pos)
            return Corrupt("chunk " + Hex(id) + " at " + zSTRING(static_cast<unsigned long>(pos)) +
                           " of length " + zSTRING(static_cast<unsigned long>(length)) +
                           " reaches past its container (cut off)");
        const std::size_t chunkEnd = pos + length;
        const tChunkName* c = FindChunk(id);
        if (c && c->kind == kRecurse) {
            if (!Walk(pos + 6, chunkEnd, depth + 2)) return false;
        } else if (c && c->kind == kHandler) {
            tReader r(data, pos + 6, chunkEnd);
            if (!Handle(c->handler, r, depth + 2)) return false;
        }
        // Goes by the chunk's own length, not by what the handler consumed, so trailing bytes that
        // a handler leaves unread do no harm.
        pos = chunkEnd;
    }
    return true;
}

bool tImporter3ds::Handle(tHandler h, tReader& r, int depth) {
    switch (h) {
    case hRGBByte:
        if (!r.Has(3)) return Corrupt("colour cut off");
        colorTarget->red = r.p[r.pos];
        colorTarget->green = r.p[r.pos + 1];
        colorTarget->blue = r.p[r.pos + 2];
        return true;
    case hObject: {
        // A new object block ends the one before it. This must happen before the walk below, whose
        // vertex and face lists write into current.
        if (!EndObject()) return false;
        zSTRING name;
        if (!r.String(name)) return Corrupt("object name without end");
        return Walk(r.pos, r.end, depth);
    }
    case hVertexList:
        return ReadVertexList(r);
    case hFaceList:
        return ReadFaceList(r, depth);
    case hFaceMaterial:
        return ReadFaceMaterial(r);
    case hMappingList:
        return ReadMappingList(r);
    case hMaterialName: {
        zSTRING name;
        if (!r.String(name)) return Corrupt("material name without end");
        name.Upper();
        // A material already known by this name is used again, and the colour and texture chunks
        // that follow then change that shared material. Upper case matches the search in
        // ReadFaceMaterial.
        currentMaterial = zCMaterial::SearchName(name);
        if (!currentMaterial) {
            currentMaterial = new zCMaterial(name);
            createdMaterials.push_back(currentMaterial);
        }
        return true;
    }
    // Both colours are read into the scratch colour, so they cannot overwrite the diffuse colour,
    // the one that is stored in the material.
    case hAmbient:
    case hSpecular:
        colorTarget = &scratchColor;
        return Walk(r.pos, r.end, depth);
    case hDiffuse:
        colorTarget = currentMaterial ? &currentMaterial->color : &scratchColor;
        return Walk(r.pos, r.end, depth);
    case hMapFilename: {
        zSTRING name;
        if (!r.String(name)) return Corrupt("texture name without end");
        if (currentMaterial) currentMaterial->SetTexture(name);
        return true;
    }
    case hNone:
        break;
    }
    return true;
}

// The object read so far is done: it joins the objects to flush when it has faces and vertices.
bool tImporter3ds::EndObject() {
    // Blocks without both lists give no mesh data and are dropped without an error. The references
    // of their faces are released first.
    if (current.faces.empty() || current.verts.empty()) {
        ReleaseFaces(current.faces);
        current.verts.clear();
        return true;
    }
    // a later vertex list may have been shorter than the one the faces were checked against
    for (const TPoly3ds& f : current.faces)
        for (int k = 0; k < 3; ++k)
            if (f.index[k] < 0 || static_cast<std::size_t>(f.index[k]) >= current.verts.size())
                return Corrupt("face index " + zSTRING(f.index[k]) + " beyond the object's " +
                               zSTRING(static_cast<unsigned long>(current.verts.size())) + " vertices");
    // FlushObject uses each face's material without a test for null, so an object with a face that
    // got none refuses the whole file here.
    for (const TPoly3ds& f : current.faces)
        if (!f.material) {
            zerr.Fault("D: zFile3d(): Mesh has polys without material ! (" + fileName + ")");
            return false;
        }
    // The object leaves with its references. Assigning a fresh one puts current into a known empty
    // state after the move.
    objects.push_back(std::move(current));
    current = tObject3ds();
    return true;
}

bool tImporter3ds::ReadVertexList(tReader& r) {
    if (!r.Has(2)) return Corrupt("vertex list without count");
    const std::size_t n = r.U16();
    // The count has 16 bits and is checked against the chunk before memory is taken; 10 vertices
    // need 120 bytes, three floats each.
    if (!r.Has(n * 12))
        return Corrupt("vertex list of " + zSTRING(static_cast<unsigned long>(n)) + " cut off");
    current.verts.assign(n, TVertex3ds());
    for (std::size_t i = 0; i < n; ++i) {
        const float x = r.F32(), y = r.F32(), z = r.F32();
        if (!Finite(x) || !Finite(y) || !Finite(z))
            return Corrupt("vertex " + zSTRING(static_cast<unsigned long>(i)) + " is no number");
        // The file's second and third coordinates change places: (1, 2, 3) becomes (1, 3, 2).
        // WriteObjects swaps them back.
        current.verts[i].position = zVEC3(x, z, y);
    }
    return true;
}

bool tImporter3ds::ReadFaceList(tReader& r, int depth) {
    if (!r.Has(2)) return Corrupt("face list without count");
    const std::size_t n = r.U16();
    if (!r.Has(n * 8)) return Corrupt("face list of " + zSTRING(static_cast<unsigned long>(n)) + " cut off");
    // A second face list in the same object replaces the first, so the references held by the old
    // faces are given back before they are overwritten.
    ReleaseFaces(current.faces);
    current.faces.assign(n, TPoly3ds());
    // Indices are checked against the vertices read so far, so the vertex list has to come before
    // the face list.
    const int numVert = static_cast<int>(current.verts.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            int index = r.U16();
            if (index >= numVert) {
                zerr.Fault("D: zFile3DS(FaceListReader): FILE CORRUPT, face has index to non-existant vertex "
                           "index: " +
                           zSTRING(index) + ", numVert: " + zSTRING(numVert));
                // A bad index is logged and replaced by the first vertex, and the import goes on.
                // EndObject checks the indices again once the object is complete.
                index = 0;
            }
            current.faces[i].index[k] = index;
        }
        r.U16(); // edge flags
    }
    // The face materials are sub-chunks that follow the face records inside the same chunk, so the
    // rest is walked from here.
    return Walk(r.pos, r.end, depth);
}

bool tImporter3ds::ReadFaceMaterial(tReader& r) {
    zSTRING name;
    if (!r.String(name)) return Corrupt("face material name without end");
    name.Upper();
    // The material must already be known by this name, either from earlier in the program or from
    // a material chunk that comes before the objects in the file.
    zCMaterial* mat = zCMaterial::SearchName(name);
    if (!mat) {
        zerr.Fault("D: File3d.FaceMatReader: ! noper ! (no material '" + name + "' in " + fileName + ")");
        return false;
    }
    if (!r.Has(2)) return Corrupt("face material list without count");
    const std::size_t n = r.U16();
    if (!r.Has(n * 2))
        return Corrupt("face material list of " + zSTRING(static_cast<unsigned long>(n)) + " cut off");
    for (std::size_t i = 0; i < n; ++i) {
        const int index = r.U16();
        if (static_cast<std::size_t>(index) >= current.faces.size()) {
            zerr.Fault("D: zFile3DS(FaceMatReader): FILE CORRUPT, material '" + name +
                       "' is assigned to non-existant poly, index: " + zSTRING(index));
            continue;
        }
        TPoly3ds& f = current.faces[static_cast<std::size_t>(index)];
        // The new reference is taken before the old one is dropped. If a face is given the same
        // material twice, the count therefore never reaches zero in between.
        mat->AddRef();
        if (f.material) f.material->Release();
        f.material = mat;
    }
    return true;
}

bool tImporter3ds::ReadMappingList(tReader& r) {
    if (!r.Has(2)) return Corrupt("texture coordinates without count");
    std::size_t n = r.U16();
    if (n > current.verts.size()) {
        zerr.Fault("D: zFile3DS(MapListReader): FILE CORRUPT, texture-coords assign to non-existant vertex");
        // Surplus coordinates are cut off, and the length test below asks only for the bytes
        // really used. Walk steps over the remainder.
        n = current.verts.size();
    }
    if (!r.Has(n * 8))
        return Corrupt("texture coordinates of " + zSTRING(static_cast<unsigned long>(n)) + " cut off");
    for (std::size_t i = 0; i < n; ++i) {
        const float u = r.F32(), v = r.F32();
        if (!Finite(u) || !Finite(v))
            return Corrupt("texture coordinate " + zSTRING(static_cast<unsigned long>(i)) + " is no number");
        // The vertical coordinate is turned over, so 0.25 in the file becomes 0.75 in the mesh.
        // The export applies the same formula, which is its own inverse.
        current.verts[i].uv = zVEC2(u, 1.0f - v);
    }
    return true;
}

// AddVertexSmart's test of equal positions.
bool NearPosition(const zVEC3& a, const zVEC3& b) {
    // Each axis is compared on its own and the difference has to be below 0.01, so positions
    // exactly that far apart are not merged.
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// Grid spacing for NearPosition's tolerance.
constexpr double kMergeCell = 0.1, kMergeTolerance = 0.01;

// The first vertex of the mesh near the position, else a new one (AddVertexSmart without the
// merge cache, found through the grid of the mesh's vertices).
zCVertex* AddVertexThroughGrid(zCMesh* mesh, PointGrid& grid, const zVEC3& position) {
    const int found =
        grid.FindFirst(position, [&](int i) { return NearPosition(mesh->vertList[i]->position, position); });
    if (found >= 0) return mesh->vertList[found];
    zCVertex* v = mesh->AddVertex(position);
    // AddVertex has just appended the vertex, so its index is the last one. Each new vertex must
    // be entered, or later positions would not find it and would make duplicates.
    grid.Insert(position, mesh->numVert - 1);
    return v;
}

// How many vertices ahead the grid is asked for their cells.
constexpr int kPrefetchAhead = 8;

// Moves one object into the mesh. verts translates the object's vertex numbers into mesh vertices,
// and several numbers may lead to the same one after merging. The object is empty afterwards, with
// its material references released.
void tImporter3ds::FlushObject(zCMesh* mesh, tObject3ds& obj, PointGrid* grid) {
    const int numVert = static_cast<int>(obj.verts.size());
    zERR_MESSAGE(3, 0, "D: FlushMeshBuffer (" + zSTRING(numVert) + " verts)");
    mesh->AllocVerts(numVert);
    std::vector<zCVertex*> verts(obj.verts.size());
    for (int i = 0; i < numVert; ++i) {
        if (i > 0 && i % 4096 == 0) zERR_MESSAGE(3, 0, "D: ... still working (" + zSTRING(i) + " verts)");
        const zVEC3& position = obj.verts[static_cast<std::size_t>(i)].position;
        if (grid && i + kPrefetchAhead < numVert)
            grid->Prefetch(obj.verts[static_cast<std::size_t>(i + kPrefetchAhead)].position);
        verts[static_cast<std::size_t>(i)] =
            grid ? AddVertexThroughGrid(mesh, *grid, position) : mesh->AddVertexSmart(position);
    }
    mesh->AllocPolys(static_cast<int>(obj.faces.size()));
    for (TPoly3ds& f : obj.faces) {
        zCPolygon* p = mesh->AddPoly(verts[static_cast<std::size_t>(f.index[0])],
                                     verts[static_cast<std::size_t>(f.index[1])],
                                     verts[static_cast<std::size_t>(f.index[2])]);
        // The mapping comes from the object's own vertex and not from the merged one, so vertices
        // that share a position along a texture seam keep their separate coordinates at each
        // corner.
        for (int k = 0; k < 3; ++k)
            p->SetMapping(k, obj.verts[static_cast<std::size_t>(f.index[k])].uv);
        p->SetMaterial(f.material);
        f.material->matUsage = zCMaterial::s_matUsageDefault;
        f.material->Release(); // the polygon holds it now
        f.material = nullptr;
    }
    obj.faces.clear();
    obj.verts.clear();
}

void tImporter3ds::Build(zCMesh* mesh) {
    // With this parameter set, no merge cache is made here, and the last object is merged in the
    // same way as the others.
    const bool oldMethod = Parm("ZLOAD3DSOLDMETHOD");
    // every object but the last merges its vertices by the mesh's linear search, the last one
    // through the merge cache
    // through the cache, when a caller has switched it on, else through a grid that finds what
    // the linear search finds
    std::unique_ptr<PointGrid> grid;
    // merged through the grid into an empty mesh, the vertices are finite and none is near another
    bool distinct = false;
    if (!zCMesh::s_usesVertexCache && !objects.empty()) {
        grid = std::make_unique<PointGrid>(kMergeCell, kMergeTolerance);
        mesh->ArraysToLists();
        distinct = mesh->numVert == 0;
        // room for what goes through the grid: the last object goes through the cache
        std::size_t total = static_cast<std::size_t>(mesh->numVert);
        // For objects of 100, 200 and 300 vertices this makes room for 300 besides those already
        // in the mesh, or for 600 with the old method, where the last object goes through the grid
        // too.
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (oldMethod || i + 1 < objects.size()) total += objects[i].verts.size();
        grid->Reserve(total);
        // Vertices already in the mesh are entered under their own indices, so an imported
        // position close to one of them is merged with it.
        for (int i = 0; i < mesh->numVert; ++i)
            grid->Insert(mesh->vertList[i]->position, i);
    }
    for (std::size_t i = 0; i + 1 < objects.size(); ++i)
        FlushObject(mesh, objects[i], grid.get());
    // The cache is set up only after the earlier objects are in the mesh, since it is built from
    // the mesh as it stands; the last object can then merge with their vertices.
    if (!oldMethod) {
        if (distinct)
            zCMesh::S_InitVertexMergeCacheOfDistinct(mesh);
        else
            zCMesh::S_InitVertexMergeCache(mesh);
        grid.reset();
    }
    // With a cache in use, or after the grid was dropped above, null sends the vertices through
    // AddVertexSmart. The grid is still passed with the old method when no cache is switched on.
    if (!objects.empty()) FlushObject(mesh, objects.back(), zCMesh::s_usesVertexCache ? nullptr : grid.get());
    if (!oldMethod) zCMesh::S_DeleteVertexMergeCache();
    objects.clear();
}

bool ReadWholeFile(const zSTRING& name, std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<zFILE> file(NewFile(name));
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) return false;
    const long size = file->Size();
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    // An empty file counts as read, with no bytes; the importer then refuses it as shorter than a
    // chunk header. A short read is a failure, so no partly filled buffer is parsed.
    const bool ok = size >= 0 && (size == 0 || file->Read(bytes.data(), size) == size);
    file->Close();
    return ok;
}

zSTRING FileKey(const zSTRING& name) {
    // The file object is made only to split the name. The result is the file name with its
    // extension and without a directory.
    zFILE_VDFS f(name);
    return f.GetFilename() + "." + f.GetExt();
}

} // namespace

int zCFile3DS::Load3DS(const zSTRING& fileName, zCMesh* mesh) {
    if (!mesh) return 0;
    zERR_MESSAGE(3, zERR_BEGIN, "D: Loading 3DS-File: \"" + fileName + "\" ... ");
    // Saved after the test for a null mesh and restored at the one exit below. A new early return
    // in between would leave the changed precision set for the caller.
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();

    int ok = 0;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        zerr.Fault("D: zFile3d(::Load3dsFile): Can't open " + fileName);
    } else {
        tImporter3ds importer(fileName);
        if (importer.Read(bytes)) {
            importer.Build(mesh);
            // The bounding box has to be computed first, because the test for finite bounds
            // depends on it. Finite positions alone are not enough, as the distance between two of
            // them can still overflow.
            mesh->CalcBBox3D(0);
            if (!mesh->HasFiniteBounds()) {
                // the compiled twin would be refused on every later load
                mesh->DeleteAll();
                importer.DropCreatedMaterials();
                zerr.Fault("D: zFile3DS: FILE CORRUPT (" + fileName +
                           "): positions too far apart for a bounding box");
                zerr.Fault("D: zFile3d(::Load3dsFile): the file was refused: " + fileName);
            } else {
                mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr);
                mesh->PrelightMesh(nullptr);
                mesh->meshName = FileKey(fileName);
                importer.KeepCreatedMaterials();
                ok = 1;
            }
        } else {
            // Read has not touched the mesh at this point, so only the materials need undoing.
            // Faces still in the importer give back their own references when it is destroyed.
            importer.DropCreatedMaterials();
            zerr.Fault("D: zFile3d(::Load3dsFile): the file was refused: " + fileName);
        }
    }

    zERR_MESSAGE(3, zERR_END, "");
    zfpuControler.RestoreSavedControlWord();
    return ok;
}

void zCFile3DS::S_ReleaseKeptMaterials() {
    KeptMaterials().ReleaseAll();
}

int zCFile3DS::S_ImportMesh(const zSTRING& fileName, zCMesh* mesh) {
    zCFile3DS file;
    return file.Load3DS(fileName, mesh);
}

// ---- export ----------------------------------------------------------------------------------

namespace {

// Grid spacing for the export's welding tolerance.
constexpr double kWeldCell = 1.0, kWeldTolerance = 0.1;

// A node of the binary tree over x, stored by position: the root is 1 and the children of k are 2k
// and 2k + 1. Only leaves receive entries; the lists of inner nodes stay empty.
struct zTBinTreeNode {
    std::vector<std::int32_t> vertIndexList;
    std::vector<std::int32_t> faceIndexList;
};

// One 3D Studio object being written.
struct zCMesh3DS {
    // All faces of the object that share one material. A face without a material gets an entry as
    // well, which WriteObjects leaves out.
    struct zTMatEntry {
        zCMaterial* material = nullptr;
        std::vector<std::int32_t> faceList; // positions within the object's face list
    };
    zSTRING name;
    std::vector<std::int32_t> vertList; // global vertex indices in object order
    std::vector<std::int32_t> faceList; // global triangle indices
    std::vector<zTMatEntry> matList;
    void Clear() {
        name.Clear();
        vertList.clear();
        faceList.clear();
        matList.clear();
    }
};

// Welds a mesh's corners into a vertex list, sorts vertices and triangles into leaves along x and
// cuts the result into objects. DropMesh must run first, as it fills the lists the other methods
// read. BuildMesh3DS then makes one object at a time and leaves the numbering for that object in
// the shared vertices, so each object has to be written before the next is built.
class zCBinTree3DS {
public:
    void DropMesh(zCMesh* mesh);
    void CreateNodeList(int numVerts, int /*unused*/);
    int GetLeafIndex(const zVEC3& position) const;
    int GetVert3DSIndex(const zVEC3& position, const zVEC2& uv);
    // First node of the level that holds the 3D Studio objects (also their number).
    int CalcNum3DSObject() const;
    void CalcNumPolyVertSubtree(int node, int& numVert, int& numFace) const;
    void GetPolyListFor3DSObj(int node, std::vector<std::int32_t>& faces,
                              std::vector<std::int32_t>& verts) const;
    void BuildMesh3DS(int objectIndex, int level, zCMesh3DS* object);
    void GetMatListComplete(std::vector<zCMaterial*>& mats) const;

    int numVerts = 0;
    int numFaces = 0;
    std::vector<TVertex3ds> vertList;
    std::vector<TPoly3ds> faceList;
    int hasTextures = 0;
    std::uint16_t objectStamp = 0;
    // Entry 0 is unused and the leaves fill the upper half, from numLeaves to 2 * numLeaves - 1.
    std::vector<zTBinTreeNode> nodeList;
    int numLeaves = 0;
    zTBBox3D bbox;
    // every vertex of vertList, for GetVert3DSIndex's search of its leaf, and the leaf of each
    PointGrid grid{kWeldCell, kWeldTolerance};
    // Runs parallel to vertList. The grid finds neighbours by position alone, so the leaf of a
    // candidate has to be looked up here.
    std::vector<std::int32_t> vertLeaf;

private:
    // The descent's split values in leaf order, for finding a leaf without the descent; empty
    // when the box gives no finite, ordered splits (the descent is used then).
    void MakeSplits();
    void FillSplits(int node, float lower, float upper);
    std::vector<float> splits;
    float splitScale = 0;

    // Answers of GetVert3DSIndex by corner vertex: the same position and mapping again give the
    // same answer, since welding finds the first earlier match and vertices never change.
    struct tWeldMemo {
        const zCVertex* vertex = nullptr;
        zVEC3 position;
        zVEC2 uv;
        int index = -1;
    };
    // Each key has one slot, and a new corner simply overwrites what was there. A collision costs
    // a repeated search but cannot give a wrong index.
    static constexpr std::size_t kMemoSize = 4096;
    std::vector<tWeldMemo> memo;

public:
    int WeldCorner(const zCVertex* vertex, const zVEC2& uv);
};

void zCBinTree3DS::CreateNodeList(int numVertsOfMesh, int) {
    // About one leaf for 15 vertices, rounded up to a power of two and kept between 512 and 8192.
    // 30000 vertices ask for 2000 leaves and get 2048; 3000 ask for 200, which becomes 256 and is
    // raised to 512.
    const int e = static_cast<int>(static_cast<float>(numVertsOfMesh) * 0.06666667f);
    int leaves = 1;
    while (leaves < e)
        leaves *= 2;
    if (leaves < 512) leaves = 512;
    if (leaves > 8192) leaves = 8192;
    numLeaves = leaves;
    nodeList.assign(static_cast<std::size_t>(2 * leaves), zTBinTreeNode());
}

// In-order split values of the subtree at node (the mids the descent compares with).
void zCBinTree3DS::FillSplits(int node, float lower, float upper) {
    if (node >= numLeaves) return;
    const float mid = (lower + upper) * 0.5f;
    // The left half, the middle and then the right half are appended, which puts the splits in
    // leaf order. For n leaves there are n - 1 of them.
    FillSplits(2 * node, lower, mid);
    splits.push_back(mid);
    FillSplits(2 * node + 1, mid, upper);
}

// Descending goes left exactly when position.x < mid; with the mids in leaf order ascending, the
// leaf reached is the one after the last mid <= x, which a guess from the box finds in a step or
// two.
void zCBinTree3DS::MakeSplits() {
    splits.clear();
    splits.reserve(static_cast<std::size_t>(numLeaves));
    FillSplits(1, bbox.mins.x, bbox.maxs.x);
    const float width = bbox.maxs.x - bbox.mins.x;
    // A box without width, or one with values that are not finite, fails this test. The splits are
    // then cleared and GetLeafIndex descends the tree instead.
    bool ordered = Finite(width) && width > 0;
    for (std::size_t i = 0; ordered && i < splits.size(); ++i)
        ordered = Finite(splits[i]) && (i == 0 || splits[i - 1] <= splits[i]);
    splitScale = ordered ? static_cast<float>(numLeaves) / width : 0.0f;
    // A very small width can make the scale overflow even though the splits are in order, so the
    // scale is tested on its own.
    if (!ordered || !Finite(splitScale)) splits.clear();
}

int zCBinTree3DS::GetLeafIndex(const zVEC3& position) const {
    if (!splits.empty() && !std::isnan(position.x)) {
        const float x = position.x;
        const float guess = (x - bbox.mins.x) * splitScale;
        const int last = numLeaves - 1;
        // The guess is brought into range before the conversion, because converting a float beyond
        // the range of int is undefined. With 512 leaves over x from 0 to 1024 the scale is 0.5,
        // so x = 100 gives the guess 50.
        int g = guess >= 0 ? (guess < static_cast<float>(last) ? static_cast<int>(guess) : last) : 0;
        // The loops correct the rounding of the guess until the leaf agrees with the splits. For x
        // = 100 in the example above, split 49 is 100 and split 50 is 102, so 50 stays and the
        // node is 562.
        while (g > 0 && x < splits[static_cast<std::size_t>(g - 1)])
            --g;
        while (g < last && !(x < splits[static_cast<std::size_t>(g)]))
            ++g;
        return numLeaves + g;
    }
    float lower = bbox.mins.x, upper = bbox.maxs.x;
    int k = 1;
    const int numNodes = static_cast<int>(nodeList.size());
    while (2 * k < numNodes) {
        const float mid = (lower + upper) * 0.5f;
        // A position that is no number fails this comparison at every level and so ends in the
        // last leaf.
        if (position.x < mid) {
            k = 2 * k;
            upper = mid;
        } else {
            k = 2 * k + 1;
            lower = mid;
        }
    }
    return k;
}

// Returns the index of an equal vertex or appends a new one. Only vertices of the same leaf are
// welded, so two points closer than 0.1 stay separate when a split lies between them. The mapping
// has to agree within 0.001 too, which keeps the sides of a texture seam apart.
int zCBinTree3DS::GetVert3DSIndex(const zVEC3& position, const zVEC2& uv) {
    const int leafIndex = GetLeafIndex(position);
    // the first vertex of the leaf that matches: the leaf's list is in index order
    const int found = grid.FindFirst(position, [&](int i) {
        const TVertex3ds& v = vertList[static_cast<std::size_t>(i)];
        return vertLeaf[static_cast<std::size_t>(i)] == leafIndex &&
               std::fabs(v.position.x - position.x) < 0.1f && std::fabs(v.position.y - position.y) < 0.1f &&
               std::fabs(v.position.z - position.z) < 0.1f && std::fabs(v.uv.x - uv.x) < 0.001f &&
               std::fabs(v.uv.y - uv.y) < 0.001f;
    });
    if (found >= 0) return found;
    TVertex3ds v;
    v.position = position;
    v.uv = uv;
    // vertList, vertLeaf, the grid, the leaf's list and numVerts grow together under the same
    // index. Leaving one out would make the searches read the wrong entry or miss the vertex.
    vertList.push_back(v);
    vertLeaf.push_back(leafIndex);
    const int index = numVerts++;
    grid.Insert(position, index);
    nodeList[static_cast<std::size_t>(leafIndex)].vertIndexList.push_back(index);
    return index;
}

int zCBinTree3DS::WeldCorner(const zCVertex* vertex, const zVEC2& uv) {
    const zVEC3& position = vertex->position;
    // a point that is no finite number matches nothing, not even itself: never remembered
    if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z) || !Finite(uv.x) || !Finite(uv.y))
        return GetVert3DSIndex(position, uv);
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(vertex);
    tWeldMemo& m = memo[(key ^ (key >> 12)) / alignof(zCVertex) % kMemoSize];
    // Position and mapping are compared bit by bit. Values that are equal but stored differently,
    // such as 0 and -0, only miss the memo and go through the search again.
    if (m.vertex == vertex && std::memcmp(&m.position, &position, sizeof position) == 0 &&
        std::memcmp(&m.uv, &uv, sizeof uv) == 0)
        return m.index;
    m.vertex = vertex;
    m.position = position;
    m.uv = uv;
    m.index = GetVert3DSIndex(position, uv);
    return m.index;
}

void zCBinTree3DS::DropMesh(zCMesh* mesh) {
    numVerts = numFaces = 0;
    hasTextures = 0;
    int sumVerts = 0, sumFaces = 0;
    for (int i = 0; i < mesh->numPoly; ++i) {
        const int n = mesh->SharePoly(i)->polyNumVert;
        sumVerts += n;
        // A polygon is split into a fan, so five corners give three triangles. The loop that fills
        // faceList skips the same small polygons, so the size fixed here matches what is written.
        if (n >= 3) sumFaces += n - 2;
    }
    vertList.clear();
    vertList.reserve(static_cast<std::size_t>(sumVerts));
    vertLeaf.clear();
    vertLeaf.reserve(static_cast<std::size_t>(sumVerts));
    grid = PointGrid(kWeldCell, kWeldTolerance);
    grid.Reserve(static_cast<std::size_t>(mesh->numVert));
    faceList.assign(static_cast<std::size_t>(sumFaces), TPoly3ds());
    bbox = mesh->bbox3D;
    // The order matters: CreateNodeList sets numLeaves, and MakeSplits needs it together with the
    // box. Both must be done before the first corner is welded.
    CreateNodeList(mesh->numVert, 0);
    MakeSplits();
    memo.assign(kMemoSize, tWeldMemo());

    zERR_MESSAGE(3, zERR_BEGIN,
                 "D: 3DS-EXP: Drop mesh \"" + mesh->meshName + "\" (" + zSTRING(mesh->numPoly) +
                     " polys) ...");
    std::vector<int> index;
    for (int i = 0; i < mesh->numPoly; ++i) {
        if (i > 0 && i % 1024 == 0)
            zERR_MESSAGE(4, 0, "D: 3DS-EXP: ... still working (" + zSTRING(i) + " polys)");
        zCPolygon* poly = mesh->SharePoly(i);
        const int n = poly->polyNumVert;
        if (n < 3) continue;
        zCMaterial* mat = poly->GetMaterial();
        const bool textured = mat && mat->GetTexture();
        // Without a texture the mapping is set to zero, so such corners weld by position alone.
        // This writes into the mesh that is being exported, not into a copy.
        if (!textured)
            for (int c = 0; c < n; ++c) {
                poly->feature[c]->texu = 0;
                poly->feature[c]->texv = 0;
            }
        if (textured) hasTextures = 1;
        index.resize(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c)
            index[static_cast<std::size_t>(c)] =
                WeldCorner(poly->vertex[c], zVEC2(poly->feature[c]->texu, poly->feature[c]->texv));
        // A triangle goes to the leaf of its polygon's centre, while each corner lies in the leaf
        // of its own position. An object can therefore use vertices that belong to leaves outside
        // its subtree.
        const int leaf = GetLeafIndex(poly->GetCenter());
        for (int c = 2; c < n; ++c) {
            TPoly3ds& f = faceList[static_cast<std::size_t>(numFaces)];
            // Every triangle of the fan starts at corner 0: a quad gives 0, 1, 2 and 0, 2, 3.
            f.index[0] = index[0];
            f.index[1] = index[static_cast<std::size_t>(c - 1)];
            f.index[2] = index[static_cast<std::size_t>(c)];
            f.material = mat;
            // The first triangle of a fan adds 0x01 and the last adds 0x04. A single triangle gets
            // 0x07, and the two halves of a quad get 0x03 and 0x06.
            f.edgeFlags = 0x02 | (c == 2 ? 0x01 : 0) | (c == n - 1 ? 0x04 : 0);
            nodeList[static_cast<std::size_t>(leaf)].faceIndexList.push_back(numFaces);
            ++numFaces;
        }
    }
    zERR_MESSAGE(3, zERR_END, "");
}

void zCBinTree3DS::CalcNumPolyVertSubtree(int node, int& numVert, int& numFace) const {
    numVert = numFace = 0;
    // the leaves below node form one run of the leaf level
    int first = node, last = node;
    // Follows the left and right edges of the subtree down to the leaves. With 512 leaves, node 2
    // covers 512 to 767 and node 3 covers 768 to 1023.
    while (first < numLeaves) {
        first = 2 * first;
        last = 2 * last + 1;
    }
    for (int k = first; k <= last; ++k) {
        numVert += static_cast<int>(nodeList[static_cast<std::size_t>(k)].vertIndexList.size());
        numFace += static_cast<int>(nodeList[static_cast<std::size_t>(k)].faceIndexList.size());
    }
}

// Tries one object first, then 2, 4 and so on, and takes the first level on which each subtree
// stays within 65535 vertices and faces. If none fits, the leaves themselves become the objects,
// without a test here. The vertices are counted by leaf, so WriteObjects checks the real numbers
// again.
int zCBinTree3DS::CalcNum3DSObject() const {
    for (int level = 1; level < numLeaves; level *= 2) {
        bool fits = true;
        for (int k = level; k < 2 * level && fits; ++k) {
            int nv = 0, nf = 0;
            CalcNumPolyVertSubtree(k, nv, nf);
            fits = nv <= 65535 && nf <= 65535;
        }
        if (fits) return level;
    }
    return numLeaves;
}

void zCBinTree3DS::GetPolyListFor3DSObj(int node, std::vector<std::int32_t>& faces,
                                        std::vector<std::int32_t>& verts) const {
    int first = node, last = node;
    while (first < numLeaves) {
        first = 2 * first;
        last = 2 * last + 1;
    }
    for (int k = first; k <= last; ++k) {
        const zTBinTreeNode& leaf = nodeList[static_cast<std::size_t>(k)];
        faces.insert(faces.end(), leaf.faceIndexList.begin(), leaf.faceIndexList.end());
        verts.insert(verts.end(), leaf.vertIndexList.begin(), leaf.vertIndexList.end());
    }
}

void zCBinTree3DS::BuildMesh3DS(int objectIndex, int level, zCMesh3DS* object) {
    object->Clear();
    object->name = zSTRING("Yorvan") + zSTRING(objectIndex);
    // One more than the index, so the stamp is never the 0 of an untouched vertex. A new stamp
    // makes the numbering of the previous object invalid without clearing it in all vertices.
    objectStamp = static_cast<std::uint16_t>(objectIndex + 1);
    std::vector<std::int32_t> leafVerts;
    GetPolyListFor3DSObj(objectIndex + level, object->faceList, leafVerts);
    // the faces' vertices in order of first use, numbered within the object
    for (std::int32_t fi : object->faceList) {
        TPoly3ds& f = faceList[static_cast<std::size_t>(fi)];
        for (int k = 0; k < 3; ++k) {
            TVertex3ds& v = vertList[static_cast<std::size_t>(f.index[k])];
            // Only the first use in this object gives the vertex a number, namely its place in the
            // object's list. A vertex that an earlier object also used is numbered anew.
            if (v.objectStamp != objectStamp) {
                v.objectStamp = objectStamp;
                v.index = static_cast<std::uint16_t>(object->vertList.size());
                object->vertList.push_back(f.index[k]);
            }
        }
    }
    for (std::size_t pos = 0; pos < object->faceList.size(); ++pos) {
        zCMaterial* m = faceList[static_cast<std::size_t>(object->faceList[pos])].material;
        zCMesh3DS::zTMatEntry* entry = nullptr;
        for (auto& e : object->matList)
            if (e.material == m) entry = &e;
        if (!entry) {
            object->matList.push_back(zCMesh3DS::zTMatEntry{m, {}});
            entry = &object->matList.back();
        }
        // Stores the place within this object's face list, since that is how the file's material
        // lists name faces, not the global triangle index.
        entry->faceList.push_back(static_cast<std::int32_t>(pos));
    }
}

void zCBinTree3DS::GetMatListComplete(std::vector<zCMaterial*>& mats) const {
    mats.clear();
    for (int i = 0; i < numFaces; ++i) {
        zCMaterial* m = faceList[static_cast<std::size_t>(i)].material;
        if (!m) continue;
        bool known = false;
        for (zCMaterial* k : mats)
            known = known || k == m;
        // Each material is listed once, in the order of first use, so its definition is written
        // once however many objects use it.
        if (!known) mats.push_back(m);
    }
}

// Little-endian chunk writer into memory; lengths are patched when a chunk closes.
class tChunkWriter : public zmesh::ByteWriter {
public:
    void Begin(std::uint16_t id) {
        // Open chunks form a stack of start offsets, so Begin and End have to be paired, and End
        // closes the one opened last.
        open.push_back(bytes.size());
        U16(id);
        U32(0);
    }
    void End() {
        const std::size_t start = open.back();
        open.pop_back();
        // Here the length includes the six header bytes, which is what Walk expects. A chunk
        // holding one 32-bit value gets the length 10.
        const std::uint32_t len = static_cast<std::uint32_t>(bytes.size() - start);
        for (int i = 0; i < 4; ++i)
            bytes[start + 2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(len >> (8 * i));
    }
    void RGB(const zCOLOR& c) {
        Begin(0x0011);
        U8(c.red);
        U8(c.green);
        U8(c.blue);
        End();
    }
    // The value sits in a chunk of its own inside the named one: the inner length is 8 and the
    // outer 14.
    void Percent(std::uint16_t id, std::uint16_t value) {
        Begin(id);
        Begin(0x0030);
        U16(value);
        End();
        End();
    }

private:
    std::vector<std::size_t> open;
};

void WriteMaterial(tChunkWriter& w, zCMaterial* m) {
    w.Begin(0xAFFF);
    w.Begin(0xA000);
    w.String(m->GetName());
    w.End();
    w.Begin(0xA010);
    w.RGB(m->color);
    w.End();
    // Called after the ambient colour is written, so a colour that it changes reaches only the
    // diffuse and specular chunks.
    m->RefreshAvgColorFromTexture();
    w.Begin(0xA020);
    w.RGB(m->color);
    w.End();
    w.Begin(0xA030);
    w.RGB(m->color);
    w.End();
    w.Percent(0xA040, 50);
    w.Percent(0xA041, 50);
    w.Percent(0xA050, 0);
    w.Begin(0xA100);
    w.U16(2);
    w.End();
    if (zCTexture* t = m->GetTexture()) {
        w.Begin(0xA200);
        w.Begin(0x0030);
        w.U16(100);
        w.End();
        w.Begin(0xA300);
        w.String(t->GetObjectName());
        w.End();
        w.Begin(0xA351);
        w.U16(0);
        w.End();
        w.Begin(0xA353);
        w.F32(0);
        w.End();
        w.End();
    }
    w.End();
}

// Writes the objects; false when one would not fit the format's 16-bit counts.
bool WriteObjects(tChunkWriter& w, zCBinTree3DS& tree, int& numWritten) {
    const int level = tree.CalcNum3DSObject();
    numWritten = 0;
    zCMesh3DS obj;
    for (int i = 0; i < level; ++i) {
        tree.BuildMesh3DS(i, level, &obj);
        w.Begin(0x4000);
        if (!obj.vertList.empty() && !obj.faceList.empty()) {
            if (obj.vertList.size() > 65535 || obj.faceList.size() > 65535) {
                zerr.Fault("D: 3DS-EXP: an object would hold " +
                           zSTRING(static_cast<unsigned long>(obj.vertList.size())) + " vertices and " +
                           zSTRING(static_cast<unsigned long>(obj.faceList.size())) +
                           " faces, more than a 3D Studio object can");
                // Leaves with chunks still open. That is harmless only because Save3DS writes no
                // file after a false result.
                return false;
            }
            ++numWritten;
            w.String(obj.name);
            w.Begin(0x4100);
            w.Begin(0x4110);
            w.U16(static_cast<std::uint16_t>(obj.vertList.size()));
            for (std::int32_t vi : obj.vertList) {
                const zVEC3& p = tree.vertList[static_cast<std::size_t>(vi)].position;
                // The second and third coordinates are swapped back into the file's order, the
                // reverse of what ReadVertexList does.
                w.F32(p.x);
                w.F32(p.z);
                w.F32(p.y);
            }
            w.End();
            // The flag holds for the whole mesh. Once one polygon has a texture, objects without
            // any get a mapping list too, with the values stored for their vertices.
            if (tree.hasTextures) {
                w.Begin(0x4140);
                w.U16(static_cast<std::uint16_t>(obj.vertList.size()));
                for (std::int32_t vi : obj.vertList) {
                    const zVEC2& uv = tree.vertList[static_cast<std::size_t>(vi)].uv;
                    w.F32(uv.x);
                    w.F32(1.0f - uv.y);
                }
                w.End();
            }
            w.Begin(0x4160);
            // Nine values of an identity matrix followed by an origin of zero, as the vertices are
            // written in the mesh's own coordinates.
            const float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            for (float f : matrix)
                w.F32(f);
            w.End();
            w.Begin(0x4120);
            w.U16(static_cast<std::uint16_t>(obj.faceList.size()));
            for (std::int32_t fi : obj.faceList) {
                // The triangle holds global vertex indices, while the file needs the numbers
                // within the object. They come from the vertex's index, which BuildMesh3DS has
                // just set for this object.
                const TPoly3ds& f = tree.faceList[static_cast<std::size_t>(fi)];
                for (int k = 0; k < 3; ++k)
                    w.U16(tree.vertList[static_cast<std::size_t>(f.index[k])].index);
                w.U16(static_cast<std::uint16_t>(f.edgeFlags));
            }
            // The material lists are written before the face list is closed, because they are its
            // sub-chunks; ReadFaceList looks for them there.
            for (const auto& e : obj.matList) {
                if (!e.material) continue;
                w.Begin(0x4130);
                w.String(e.material->GetName());
                w.U16(static_cast<std::uint16_t>(e.faceList.size()));
                for (std::int32_t pos : e.faceList)
                    w.U16(static_cast<std::uint16_t>(pos));
                w.End();
            }
            w.End(); // 0x4120
            w.End(); // 0x4100
        }
        w.End(); // 0x4000
    }
    return true;
}

} // namespace

int zCFile3DS::Save3DS(const zSTRING& fileName, zCMesh* mesh) {
    if (!mesh) return 0;
    zERR_MESSAGE(3, zERR_BEGIN, "D: 3DS-EXP: Saving 3DS-File: \"" + fileName + "\" ... ");
    zCPolygon::S_ResetMorphedVerts();
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();

    auto tree = std::make_unique<zCBinTree3DS>();
    tree->DropMesh(mesh);

    zERR_MESSAGE(3, 0, "D: 3DS-EXP: Writing to file: \"" + fileName + "\" ... ");
    tChunkWriter w;
    w.Begin(0x4D4D);
    w.Begin(0x0002);
    w.U32(3);
    w.End();
    w.Begin(0x3D3D);
    w.Begin(0x3D3E);
    w.U32(3);
    w.End();
    std::vector<zCMaterial*> mats;
    tree->GetMatListComplete(mats);
    // The materials go ahead of the objects, because an import looks up the names in the face
    // material lists while it reads.
    for (zCMaterial* m : mats)
        WriteMaterial(w, m);
    w.Begin(0x0100);
    w.F32(1.0f);
    w.End();
    int numObjects = 0;
    bool ok = WriteObjects(w, *tree, numObjects);
    w.End(); // 0x3D3D
    w.End(); // 0x4D4D
    if (ok) {
        zERR_MESSAGE(3, 0, "D: 3DS-EXP: num Objects: " + zSTRING(numObjects));
        // The whole file is built in memory first, so a failed export gets here with ok false and
        // leaves the file of that name untouched.
        ok = zFILE::WriteReplacing(fileName, w.bytes.data(), w.bytes.size());
        if (!ok) zerr.Fault("D: 3DS-EXP: the file could not be written: " + fileName);
    }

    tree.reset();
    zfpuControler.RestoreSavedControlWord();
    zERR_MESSAGE(3, zERR_END, "D: 3DS-EXP: finished");
    return ok ? 1 : 0;
}
