// The mesh class: storage forms, the table of meshes and the load road, construction and
// editing, the vertex merge cache, boxes and transforms.
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"

#include "engine/base/zError.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh_Internal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zmesh;

zCLASS_DEFINITION(zCMesh, zCVisual, 0, 1);

// Head of the doubly linked list of living meshes. The constructor links a mesh in and the
// destructor takes it out; the list holds no reference, so a lookup that hands a mesh on must add
// one.
zCMesh* zCMesh::s_meshRoot = nullptr;
int zCMesh::s_numMeshes = 0;
// One sorted cache shared by all meshes, holding plain pointers it does not own. While
// s_usesVertexCache is set, AddVertex of whichever mesh inserts here and VertexInMesh searches
// here instead of in its own list, so build one mesh at a time between switching it on and
// S_DeleteVertexMergeCache.
zCSortedBlockArray<zCVertex*> zCMesh::s_vertexCache;
int zCMesh::s_usesVertexCache = 0;
int zCMesh::s_autoConvertMeshes = 0;

namespace {

struct tImporter {
    zSTRING part;
    zTMeshImportFunc func = nullptr;
};

// The list is a function-local static, created on first use, so an importer can register during
// static initialisation of another source file without depending on the order of construction.
zCArray<tImporter>& Importers() {
    static zCArray<tImporter> list;
    return list;
}

// Same vertex when every coordinate differs by less than 0.01; else ordered by x, y, z.
int CompareVertsMerge(zCVertex* const* pa, zCVertex* const* pb) {
    // The tolerance applies only when all three axes are near. With dx = 0.005 and dy = 2 the
    // vertices differ, and x alone then decides: the result is 1, although x is within 0.01.
    const zVEC3& a = (*pa)->position;
    const zVEC3& b = (*pb)->position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f && std::fabs(dz) < 0.01f) return 0;
    if (dx < 0) return -1;
    if (dx > 0) return 1;
    if (dy < 0) return -1;
    if (dy > 0) return 1;
    if (dz < 0) return -1;
    if (dz > 0) return 1;
    // Reached only with a NaN among the differences: every comparison with NaN is false, while
    // three differences of zero have already returned 0 above.
    zerr.Fault("C: Compare_Verts_Merge: Bug!!! should be never here!");
    return 0;
}

bool Near(const zVEC3& a, const zVEC3& b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// The caller owns the returned file object. Without a factory the file is opened through the
// virtual file system class directly.
zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

bool FileExists(const zSTRING& name) {
    std::unique_ptr<zFILE> f(NewFile(name));
    return f && f->Exists();
}

} // namespace

// ---- lifetime ----------------------------------------------------------------------------------

zCMesh::zCMesh() {
    ++s_numMeshes;
    // New meshes go to the front, so SearchName meets the youngest first when several carry the
    // same name.
    next = s_meshRoot;
    if (s_meshRoot) s_meshRoot->prev = this;
    s_meshRoot = this;
    // A placeholder name built from the count of living meshes, this one included: the first mesh
    // is "#1".
    meshName = zSTRING("#") + zSTRING(s_numMeshes);
}

zCMesh::~zCMesh() {
    --s_numMeshes;
    DeleteAll();
    // Both neighbours are joined before the root is moved on; the root changes only when this mesh
    // was the first, where prev is null.
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (s_meshRoot == this) s_meshRoot = next;
    next = prev = nullptr;
}

const zSTRING* zCMesh::GetFileExtension(int index) {
    // Static, because callers receive a pointer to it. Every index but 0 gives null.
    static const zSTRING ext(".BSP");
    return index == 0 ? &ext : nullptr;
}

zCVisual* zCMesh::LoadVisualVirtual(const zSTRING& name) const {
    return Load(name, 0);
}

// ---- storage forms -----------------------------------------------------------------------------

void zCMesh::CreateListsFromArrays() {
    // Builds pointer lists that are mere views into the contiguous blocks: the array still owns
    // the elements, and the list is only a second way to reach them. An existing list is kept, so
    // repeated calls cost nothing. The allocation counts equal the element counts, which means the
    // next append has to grow the list.
    if (vertArray && !vertList) {
        vertList = new zCVertex*[static_cast<std::size_t>(numVert)];
        for (int i = 0; i < numVert; ++i)
            vertList[i] = vertArray + i;
        numVertAlloc = numVert;
    }
    if (polyArray && !polyList) {
        polyList = new zCPolygon*[static_cast<std::size_t>(numPoly)];
        for (int i = 0; i < numPoly; ++i)
            polyList[i] = polyArray + i;
        numPolyAlloc = numPoly;
    }
    if (featArray && !featList) {
        featList = new zCVertFeature*[static_cast<std::size_t>(numFeat)];
        for (int i = 0; i < numFeat; ++i)
            featList[i] = featArray + i;
    }
}

void zCMesh::ClearLists() {
    // Only a list that stands beside its array is a view and may be dropped. After ArraysToLists
    // the array pointer is null and the list is the sole road to the elements, so it is left
    // alone.
    if (vertArray && vertList) {
        delete[] vertList;
        vertList = nullptr;
        numVertAlloc = 0;
    }
    if (polyArray && polyList) {
        delete[] polyList;
        polyList = nullptr;
        numPolyAlloc = 0;
    }
    if (featArray && featList) {
        delete[] featList;
        featList = nullptr;
    }
}

void zCMesh::ArraysToLists() {
    // Moves the mesh from block storage to lists of individually deletable elements, which every
    // edit that adds or removes elements needs. A mesh already in list form returns at once, so
    // the editing methods call this freely. Pointers to elements stay valid, since nothing is
    // copied, but vertArray, polyArray and featArray are null afterwards.
    if (!vertArray && !polyArray && !featArray) return;
    // The lists must exist before the array pointers are cleared below; otherwise the elements
    // could no longer be reached.
    CreateListsFromArrays();
    if (vertArray) {
        // The block is handed to the class's memory pool, so that a later delete of a single
        // vertex returns its slot there. The mesh must not free the block itself any more, hence
        // the null.
        zCVertex::GetMemPool().PoolAdd(vertArray, static_cast<std::size_t>(numVert), 1);
        vertArray = nullptr;
    }
    if (polyArray) {
        zCPolygon::GetMemPool().PoolAdd(polyArray, static_cast<std::size_t>(numPoly), 1);
        polyArray = nullptr;
    }
    if (featArray) {
        zCVertFeature::GetMemPool().PoolAdd(featArray, static_cast<std::size_t>(numFeat), 1);
        featArray = nullptr;
    }
}

void zCMesh::FreeSharedFeatures() {
    // Features are stored either as one block, freed whole, or as single objects behind featList,
    // deleted one by one. The two must not be mixed, and with neither present nothing happens. The
    // caller resets numFeat.
    if (featArray) {
        delete[] featList; // a view, if any
        FreeBlock(featArray, numFeat);
    } else if (featList) {
        for (int i = 0; i < numFeat; ++i)
            delete featList[i];
        delete[] featList;
    }
    featArray = nullptr;
    featList = nullptr;
}

void zCMesh::DeleteAll() {
    // Empties the mesh in whichever storage form it is, and leaves it ready to be filled again, as
    // Load does after a failed compiled file. Dropping the views first means that a list still
    // present below owns its elements.
    ClearLists();
    if (featList || featArray) {
        // no polygon may free a shared feature
        for (int i = 0; i < numPoly; ++i) {
            // The form is chosen for each polygon, since the views are already gone: from the
            // block when there is one, else from the owning list.
            zCPolygon* p = polyArray ? polyArray + i : (polyList ? polyList[i] : nullptr);
            if (!p) continue;
            // Frees only the polygon's table of feature pointers. The features themselves belong
            // to the mesh and go in FreeSharedFeatures; clearing the member keeps the polygon's
            // destructor away from them.
            zCPolygon::S_DeletePointers(p->feature);
            p->feature = nullptr;
        }
    }
    if (vertList) {
        for (int i = 0; i < numVert; ++i) {
            zCVertexTransform::Reset(*vertList[i]);
            delete vertList[i];
        }
        delete[] vertList;
        vertList = nullptr;
    }
    if (polyList) {
        for (int i = 0; i < numPoly; ++i)
            delete polyList[i];
        delete[] polyList;
        polyList = nullptr;
    }
    // Comes before the counts are zeroed, because numFeat tells how many features to free.
    FreeSharedFeatures();
    if (polyArray) FreeBlock(polyArray, numPoly);
    if (vertArray) {
        for (int i = 0; i < numVert; ++i)
            zCVertexTransform::Reset(vertArray[i]);
        FreeBlock(vertArray, numVert);
    }
    polyArray = nullptr;
    vertArray = nullptr;
    numFeat = numVert = numPoly = 0;
    numVertAlloc = numPolyAlloc = 0;
}

// ---- by name -----------------------------------------------------------------------------------

zCMesh* zCMesh::SearchName(const zSTRING& name) {
    // Exact comparison, so callers pass the name in upper case as Load does. The result carries no
    // added reference.
    for (zCMesh* m = s_meshRoot; m; m = m->next)
        if (m->meshName == name) return m;
    return nullptr;
}

void zCMesh::S_RegisterImporter(const zSTRING& part, zTMeshImportFunc importer) {
    // Keys are upper case because Load raises the whole file name before it looks for the key in
    // the extension.
    zSTRING key(part);
    key.Upper();
    zCArray<tImporter>& list = Importers();
    for (int i = 0; i < list.GetNum(); ++i)
        if (list[i].part == key) {
            // Registering a known key replaces its function in place and so keeps its rank in the
            // search order; a null function removes the entry. A null for an unknown key does
            // nothing.
            if (importer)
                list[i].func = importer;
            else
                list.RemoveOrderIndex(i);
            return;
        }
    if (importer) list.InsertEnd(tImporter{key, importer});
}

zCMesh* zCMesh::Load(const zSTRING& fileName, int keepTriangles, zTLoadSource* source) {
    // Stands in when the caller passes no source, so the code below can write through the
    // reference unconditionally. On failure nothing is written, and the caller's variable keeps
    // its value.
    zTLoadSource ignored;
    zTLoadSource& from = source ? *source : ignored;
    zSTRING name(fileName);
    name.Upper();
    // the key is the file name and extension; the directory does not count
    const zmesh::tFileNameParts parts = zmesh::SplitFileName(name);
    const zSTRING& file = parts.file;
    const zSTRING& base = parts.base;
    const zSTRING& ext = parts.ext;
    // For example "Props\tree.3ds" gives the key "TREE.3DS" and the compiled name "TREE.MSH".
    const zSTRING key = base + "." + ext;

    if (zCMesh* found = SearchName(key)) {
        // Each successful return hands the caller one reference: added here for a living mesh,
        // brought along by construction for a new one.
        found->AddRef();
        from = zMESH_FROM_LIVING;
        return found;
    }

    // the compiled twin (never for level components, which load with matUsage 0)
    const zSTRING compiledName = base + ".MSH";
    zCMesh* mesh = nullptr;
    if (zCMaterial::s_matUsageDefault) {
        ChangeDir(DIR_COMPILED_MESHES);
        if (FileExists(compiledName)) {
            // When LoadMSH fails, this object stays in mesh and is emptied and reused for the
            // source below; the error exits release it.
            mesh = new zCMesh;
            if (mesh->LoadMSH(compiledName, 0)) {
                mesh->ArraysToLists();
                mesh->SortPolysByMaterial();
                from = zMESH_FROM_TWIN;
                return mesh;
            }
        }
    }

    // the source
    ChangeDir(DIR_MESHES);
    zSTRING sourceName = name;
    if (!FileExists(sourceName)) {
        // The name as given was not found, so the bare file name is searched for under the virtual
        // path. The hit is then renamed relative to the mesh directory, which is the form the
        // importer receives.
        zPATH path;
        if (path.SearchFile(file, zFILE::s_virtPathString, true) != 0) {
            // a compiled twin that failed to read is no mesh either
            if (mesh) mesh->Release();
            zerr.Warning("D: z3d(zCMesh::Load): Could not load Mesh: " + fileName);
            return nullptr;
        }
        zSTRING dir = path.GetDir();
        dir.Upper();
        zSTRING meshDir = zoptions ? zoptions->GetDirString(DIR_MESHES) : zSTRING();
        meshDir.Upper();
        if (!meshDir.IsEmpty()) dir.Delete(meshDir, zSTR_TO);
        sourceName = dir + path.GetFile();
        sourceName.Upper();
        // A second look among the living meshes, since the name resolved by the search can differ
        // from the key tried first.
        if (zCMesh* listed = SearchName(sourceName)) {
            if (mesh) mesh->Release();
            listed->AddRef();
            from = zMESH_FROM_LIVING;
            return listed;
        }
    }

    if (mesh)
        mesh->DeleteAll();
    else
        mesh = new zCMesh;
    zTMeshImportFunc importer = nullptr;
    const zCArray<tImporter>& importers = Importers();
    for (int i = 0; i < importers.GetNum() && !importer; ++i)
        if (ext.Search(importers[i].part) >= 0) importer = importers[i].func;
    if (!importer || !importer(sourceName, mesh)) {
        // nothing imported: no empty mesh is handed out, no compiled twin written
        mesh->Release();
        zerr.Warning("D: z3d(zCMesh::Load): Could not load Mesh: " + fileName);
        return nullptr;
    }

    // Assumes the twin is not written; raised to zMESH_FROM_SOURCE only once SaveMSH succeeds.
    // With s_matUsageDefault at 0 no twin is tried and this value stands.
    from = zMESH_FROM_SOURCE_UNSAVED;
    if (zCMaterial::s_matUsageDefault) {
        if (!keepTriangles) {
            // An importer may leave the mesh in block form, where polyList can be null, and the
            // conversion below works on that list.
            mesh->ArraysToLists();
            ConvertTrisToNPolys(mesh->polyList, mesh->numPoly, mesh, 0);
        }
        if (mesh->SaveMSH(compiledName)) from = zMESH_FROM_SOURCE;
    }
    return mesh;
}

// ---- vertices ----------------------------------------------------------------------------------

void zCMesh::GrowVertList(int n) {
    // n is the number of slots to add, not the new total: with 10 allocated and n = 5 the list
    // gets room for 15. numVert is unchanged.
    vertList = GrowList(vertList, numVert, numVertAlloc + n);
    numVertAlloc += n;
}

void zCMesh::GrowPolyList(int n) {
    polyList = GrowList(polyList, numPoly, numPolyAlloc + n);
    numPolyAlloc += n;
}

void zCMesh::AllocVerts(int n) {
    // Reserves room for n further vertices, both in the pool and in the list, so that a loader
    // that knows its count avoids repeated growing. Values below 1 count as 1.
    ArraysToLists();
    if (n < 1) n = 1;
    zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(n));
    GrowVertList(n);
}

zCVertex* zCMesh::AddVertex(zCVertex* vertex) {
    ArraysToLists();
    if (numVert + 1 > numVertAlloc) {
        // Grows by half the present count, at least one slot: a full list of 10 gains 5, an empty
        // one gains 1. Appending thus stays cheap on average without reserving twice the memory.
        const int d = numVert / 2 > 0 ? numVert / 2 : 1;
        zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(d));
        GrowVertList(d);
    }
    // The mesh takes the vertex over, and DeleteAll will delete it. No search for an equal
    // position is made here; AddVertexSmart does that.
    vertList[numVert++] = vertex;
    if (s_usesVertexCache) s_vertexCache.InsertSort(vertex);
    return vertex;
}

zCVertex* zCMesh::AddVertex(const zVEC3& position) {
    ArraysToLists();
    if (numVert + 1 > numVertAlloc) {
        const int d = numVert / 2 > 0 ? numVert / 2 : 1;
        zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(d));
        GrowVertList(d);
    }
    zCVertex* v = new zCVertex;
    v->transformIndex = 0;
    v->position = position;
    vertList[numVert++] = v;
    if (s_usesVertexCache) s_vertexCache.InsertSort(v);
    return v;
}

zCVertex* zCMesh::VertexInMesh(const zVEC3& position) {
    ArraysToLists();
    // Without the cache this walks all vertices and returns the first near one. With it, the
    // search runs over the shared cache and not over this mesh's list.
    if (!s_usesVertexCache) {
        for (int i = 0; i < numVert; ++i)
            if (Near(vertList[i]->position, position)) return vertList[i];
        return nullptr;
    }
    // The cache compares vertices, not positions, so the position is wrapped in a reusable vertex.
    // It serves only the search and is never inserted.
    static zCVertex scratch;
    scratch.position = position;
    const int i = s_vertexCache.Search(&scratch);
    return i >= 0 ? s_vertexCache[i] : nullptr;
}

zCVertex* zCMesh::AddVertexSmart(const zVEC3& position) {
    // A near vertex is returned with its own position unchanged: asking for x = 1.004 where one
    // exists at x = 1 gives back the one at 1.
    if (zCVertex* v = VertexInMesh(position)) return v;
    return AddVertex(position);
}

void zCMesh::S_InitVertexMergeCache(zCMesh* mesh) {
    zERR_MESSAGE(6, 0, "C: Meshmagic: Initializing cache for vertex merging");
    s_vertexCache.EmptyList();
    // The comparison must be set before the first InsertSort, which orders by it. Later searches
    // depend on the same order, so positions of cached vertices must not change while the cache is
    // in use.
    s_vertexCache.SetCompare(CompareVertsMerge);
    if (mesh) {
        mesh->CreateListsFromArrays();
        for (int i = 0; i < mesh->numVert; ++i)
            s_vertexCache.InsertSort(mesh->vertList[i]);
    }
    s_usesVertexCache = 1;
}

void zCMesh::S_InitVertexMergeCacheOfDistinct(zCMesh* mesh) {
    // Faster filling for a mesh whose vertices are known to be pairwise distinct under
    // CompareVertsMerge: one sort instead of an insertion for each vertex. The caller guarantees
    // the distinctness; it is not checked.
    S_InitVertexMergeCache(nullptr); // empty and switched on
    if (!mesh) return;
    mesh->CreateListsFromArrays();
    // the positions beside the pointers, so that sorting reads no vertex
    struct tEntry {
        zVEC3 p;
        zCVertex* v;
    };
    std::vector<tEntry> entries(static_cast<std::size_t>(mesh->numVert));
    for (int i = 0; i < mesh->numVert; ++i)
        entries[static_cast<std::size_t>(i)] = tEntry{mesh->vertList[i]->position, mesh->vertList[i]};
    // CompareVertsMerge's order of entries that are never near each other
    std::sort(entries.begin(), entries.end(), [](const tEntry& a, const tEntry& b) {
        const float dx = a.p.x - b.p.x;
        if (dx != 0) return dx < 0;
        const float dy = a.p.y - b.p.y;
        if (dy != 0) return dy < 0;
        return a.p.z - b.p.z < 0;
    });
    std::vector<zCVertex*> sorted(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        sorted[i] = entries[i].v;
    s_vertexCache.AssignSorted(sorted);
}

void zCMesh::S_DeleteVertexMergeCache() {
    // Drops the pointers only; the vertices stay with their meshes. Switching the flag off sends
    // VertexInMesh back to its linear search.
    s_vertexCache.DeleteList();
    s_usesVertexCache = 0;
}

// ---- polygons ----------------------------------------------------------------------------------

void zCMesh::AllocPolys(int n) {
    ArraysToLists();
    if (n < 1) n = 1;
    zCPolygon::GetMemPool().PreAlloc(static_cast<std::size_t>(n));
    GrowPolyList(n);
}

zCPolygon* zCMesh::AppendPoly(zCPolygon* poly) {
    ArraysToLists();
    // The list of polygons is about to change, so features held in common by the mesh are first
    // given up; DeletePoly does the same before it deletes a polygon.
    UnshareFeatures();
    // AllocPolys raises a request of 0 to 1, so this also works for the first polygon.
    if (numPoly >= numPolyAlloc) AllocPolys(numPoly / 2);
    polyList[numPoly++] = poly;
    return poly;
}

zCPolygon* zCMesh::AddPoly() {
    return AppendPoly(new zCPolygon);
}

zCPolygon* zCMesh::AddPoly(zCPolygon* poly) {
    return AppendPoly(poly);
}

zCPolygon* zCMesh::AddPoly(zCVertex* a, zCVertex* b, zCVertex* c) {
    zCPolygon* p = AppendPoly(new zCPolygon);
    p->SetVertices(a, b, c, 1);
    return p;
}

zCPolygon* zCMesh::AddPoly(zCVertex* a, zCVertex* b, zCVertex* c, zCVertex* d) {
    zCPolygon* p = AppendPoly(new zCPolygon);
    p->SetVertices(a, b, c, d, 1);
    return p;
}

zCPolygon* zCMesh::AddPoly(const zVEC3& p0, const zVEC3& p1, const zVEC3& p2, const zVEC2& uv0,
                           const zVEC2& uv1, const zVEC2& uv2) {
    // Corners are merged with vertices already present, so neighbouring triangles share them.
    // Corners closer than 0.01 on every axis also merge with one another: (0,0,0) and (0.005,0,0)
    // yield the same vertex twice. Each corner costs a linear search unless the merge cache is on,
    // which matters for large imports.
    zCPolygon* p = AppendPoly(new zCPolygon);
    zCVertex* a = AddVertexSmart(p0);
    zCVertex* b = AddVertexSmart(p1);
    zCVertex* c = AddVertexSmart(p2);
    p->SetVertices(a, b, c, 1);
    p->SetMapping(0, uv0);
    p->SetMapping(1, uv1);
    p->SetMapping(2, uv2);
    return p;
}

void zCMesh::DeletePoly(zCPolygon* poly) {
    ArraysToLists();
    UnshareFeatures();
    // The polygon is found by address; one that is not in this mesh is neither deleted nor
    // touched. The rest moves down one place, so the order survives and the cost grows with the
    // polygon count.
    for (int i = 0; i < numPoly; ++i) {
        if (polyList[i] != poly) continue;
        delete poly;
        for (int k = i; k < numPoly - 1; ++k)
            polyList[k] = polyList[k + 1];
        --numPoly;
        return;
    }
}

// ---- whole-mesh edits --------------------------------------------------------------------------

void zCMesh::SetMaterial(zCMaterial* material) {
    // Works through SharePoly and so needs no conversion to lists; an empty mesh is left as it is.
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->SetMaterial(material);
}

void zCMesh::CalcNormals() {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->CalcNormal();
}

void zCMesh::CalcBBox3D(int fromVertices) {
    // A non-zero argument takes the plain box of all vertices and leaves obbox3D alone. Zero
    // rebuilds the tree of oriented boxes from the polygons and derives bbox3D from it, so
    // vertices used by no polygon do not count.
    ArraysToLists();
    UnshareFeatures();
    if (fromVertices) {
        // Starts inverted at the float limits, so that the first point added sets both corners.
        bbox3D.mins = zVEC3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
        bbox3D.maxs = zVEC3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
        for (int i = 0; i < numVert; ++i)
            bbox3D.AddPoint(vertList[i]->position);
    } else {
        obbox3D.BuildOBBTree(polyList, numPoly, 3);
        bbox3D = obbox3D.GetBBox3D();
    }
    // Without vertices or without polygons there is no usable extent, and the inverted start
    // values must not remain. A small box around the origin replaces whatever was computed.
    if (numVert == 0 || numPoly == 0) {
        bbox3D.mins = zVEC3(-0.1f, -0.1f, -0.1f);
        bbox3D.maxs = zVEC3(0.1f, 0.1f, 0.1f);
    }
}

namespace {

bool FiniteVec(const zVEC3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool FiniteTree(const zCOBBox3D& box, int depth) {
    // Checks a box before its children, so one infinite or NaN value anywhere in the tree makes
    // the whole result false.
    if (!FiniteVec(box.center) || !FiniteVec(box.extent)) return false;
    for (const zVEC3& a : box.axis)
        if (!FiniteVec(a)) return false;
    // Bounds the recursion: the root has depth 0, and a tree reaching more than 64 levels below it
    // is refused.
    if (depth > 64) return false;
    for (int i = 0; i < box.childs.GetNum(); ++i)
        if (!FiniteTree(*box.childs[i], depth + 1)) return false;
    return true;
}

} // namespace

bool zCMesh::HasFiniteBounds() const {
    // a box of finite corners can still be too wide for a float
    return FiniteVec(bbox3D.mins) && FiniteVec(bbox3D.maxs) && FiniteVec(bbox3D.maxs - bbox3D.mins) &&
           FiniteTree(obbox3D, 0);
}

void zCMesh::Center() {
    // Guards the division by numVert below.
    if (numVert <= 0) return;
    zVEC3 c;
    for (int i = 0; i < numVert; ++i)
        c += ShareVert(i)->position;
    // This is the average of the vertices, not the middle of the box: x values 0, 0 and 9 give 3,
    // and the vertices move to -3, -3 and 6.
    c = c / static_cast<float>(numVert);
    const zMAT4 move = Alg_Translation3D(-c);
    for (int i = 0; i < numVert; ++i)
        ShareVert(i)->position = move * ShareVert(i)->position;
    // Normals come first, then the boxes, both from the moved vertices.
    CalcNormals();
    CalcBBox3D(0);
}

void zCMesh::TransformAllVerts(const zMAT4& trafo, int recalc) {
    for (int i = 0; i < numVert; ++i)
        ShareVert(i)->position = trafo * ShareVert(i)->position;
    // With recalc 0 the normals and boxes still describe the old positions; a caller chaining
    // several transforms can pass 0 until the last one.
    if (recalc) {
        CalcNormals();
        CalcBBox3D(0);
    }
}

void zCMesh::Scale(float x, float y, float z) {
    for (int i = 0; i < numVert; ++i) {
        zVEC3& p = ShareVert(i)->position;
        p = zVEC3(p.x * x, p.y * y, p.z * z);
    }
    // The box is scaled corner by corner along with the vertices, which avoids another pass over
    // them: maxs.x = 50 with x = 2 becomes 100.
    bbox3D.mins = zVEC3(bbox3D.mins.x * x, bbox3D.mins.y * y, bbox3D.mins.z * z);
    bbox3D.maxs = zVEC3(bbox3D.maxs.x * x, bbox3D.maxs.y * y, bbox3D.maxs.z * z);
}

void zCMesh::ScaleXZ(float x, float z) {
    for (int i = 0; i < numVert; ++i) {
        zVEC3& p = ShareVert(i)->position;
        p.x *= x;
        p.z *= z;
    }
    bbox3D.mins.x *= x;
    bbox3D.mins.z *= z;
    bbox3D.maxs.x *= x;
    bbox3D.maxs.z *= z;
}

void zCMesh::SetDefaultPlanarMapping(float uScale, float vScale) {
    ArraysToLists();
    UnshareFeatures();
    for (int i = 0; i < numPoly; ++i)
        polyList[i]->TexApplyPlanarMapping(uScale, vScale, 1);
}

void zCMesh::CheckForMaterials() {
    for (int i = 0; i < numPoly; ++i) {
        const zCPolygon* p = SharePoly(i);
        // Portal polygons may lack a material; every other one must have it. The check ends at the
        // first polygon that fails.
        if (p->flags.portalType == 0 && !p->material) {
            zerr.Fatal("D: z3d(zCMesh::CheckForMaterials): poly without material ! (" + meshName + ")");
            return;
        }
    }
}

// ---- light colours -----------------------------------------------------------------------------

void zCMesh::ResetStaticLight() {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->ResetStaticLight();
}
void zCMesh::SetStaticLight(const zCOLOR& c) {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->SetStaticLight(c);
}
void zCMesh::SetLightDyn(const zCOLOR& c) {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->SetLightDyn(c);
}
void zCMesh::SetLightStatAlpha(std::uint8_t alpha) {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->SetLightStatAlpha(alpha);
}
void zCMesh::ResetLightDynToLightStat() {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->ResetLightDynToLightStat();
}
void zCMesh::AddToLightDyn(const zCOLOR& c) {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->AddToLightDyn(c);
}

// ---- small meshes ------------------------------------------------------------------------------

zCMesh* zCMesh::CreateQuadMesh(int twoSided) {
    // Builds a 100 by 100 square in the xy plane, centred on the origin. The caller receives the
    // mesh with its construction reference.
    zCMesh* mesh = new zCMesh;
    mesh->AllocVerts(4);
    zCVertex* ul = mesh->AddVertex(zVEC3(-50, 50, 0));
    zCVertex* ur = mesh->AddVertex(zVEC3(50, 50, 0));
    zCVertex* lr = mesh->AddVertex(zVEC3(50, -50, 0));
    zCVertex* ll = mesh->AddVertex(zVEC3(-50, -50, 0));
    mesh->AllocPolys(twoSided ? 2 : 1);
    const zVEC2 uvUL(0, 0), uvUR(1, 0), uvLR(1, 0.99f), uvLL(0, 0.99f);
    zCPolygon* p = mesh->AddPoly(ll, lr, ur, ul);
    p->SetMapping(0, uvLL);
    p->SetMapping(1, uvLR);
    p->SetMapping(2, uvUR);
    p->SetMapping(3, uvUL);
    if (twoSided) {
        // The back uses the same four vertices in the opposite winding, so it faces the other way.
        // Each corner keeps the texture coordinate it has on the front, which makes the picture
        // appear mirrored from behind.
        zCPolygon* q = mesh->AddPoly(lr, ll, ul, ur);
        q->SetMapping(0, uvLR);
        q->SetMapping(1, uvLL);
        q->SetMapping(2, uvUL);
        q->SetMapping(3, uvUR);
    }
    // Runs after the last polygon is added, because the box is built from the polygons.
    mesh->CalcBBox3D(0);
    mesh->CalcVertexNormals(zVERTNORMAL_FLAT, nullptr);
    return mesh;
}

zCMesh* zCMesh::CreateTriMesh() {
    zCMesh* mesh = new zCMesh;
    zCVertex* a = mesh->AddVertex(zVEC3(-50, 50, 0));
    zCVertex* b = mesh->AddVertex(zVEC3(50, 50, 0));
    zCVertex* c = mesh->AddVertex(zVEC3(-50, -50, 0));
    // Lower left, upper right, upper left: the same winding sense as the front of the quad mesh.
    // The mappings below follow this corner order, not the order in which the vertices were added.
    zCPolygon* p = mesh->AddPoly(c, b, a);
    p->SetMapping(0, zVEC2(0, 1));
    p->SetMapping(1, zVEC2(1, 0));
    p->SetMapping(2, zVEC2(0, 0));
    mesh->CalcBBox3D(0);
    mesh->CalcVertexNormals(zVERTNORMAL_FLAT, nullptr);
    return mesh;
}
