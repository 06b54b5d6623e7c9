// Morph-mesh prototypes: morph scripts, animation generation and the compiled morph mesh.
#include "engine/mesh/zMorphMesh.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMesh_Internal.h"
#include "engine/mesh/zProgMeshMorphLink.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

using namespace zmesh;

// Loads, builds and stores named morph-mesh prototypes: a reference shape plus animations that
// move some of its positions. Load returns a prototype already in the global list, else reads the
// compiled .mmb file, else parses the .mms script and writes a new .mmb. In a script, the
// reference line builds a progressive mesh and a map from its positions to the source vertices,
// and each animation line turns a chain of imported frames into position data through that map, so
// the reference must come first. All work on the progressive mesh goes through the active link,
// and prototypes are reference counted.
zCMorphMeshProto* zCMorphMeshProto::morphRoot = nullptr;
// When nonzero, LoadMMB compares the recorded source file stats and refuses the compiled file on a
// mismatch. When 0 it skips that chunk.
int zCMorphMeshProto::autoConvertBinaryFile = 0;

namespace {

// These ids are stored in the compiled files. LoadMMB skips ids it does not handle, so changing
// the mesh or animation id makes existing files fail as incomplete.
constexpr std::uint16_t kChunkMain = 0xE000;
constexpr std::uint16_t kChunkSources = 0xE010;
constexpr std::uint16_t kChunkMesh = 0xE020;
constexpr std::uint16_t kChunkAnis = 0xE030;
// Raise this when the layout written by SaveMMB changes. LoadMMB refuses other versions, and Load
// then rebuilds from the script.
constexpr std::int32_t kVersion = 3;

zCProgMeshMorphLink g_progMeshLink;
// Never null, since S_SetActive puts the built-in link back when given null, so the code below
// calls it unchecked.
zCMorphMeshLink* g_link = &g_progMeshLink;
// Null until an importer is installed. Scripts then fail at their reference shape, while compiled
// files still load.
zCMorphMeshProto::zTAscImport g_ascImport = nullptr;

// The caller owns the returned file object.
zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

// Keeps NaN and infinite values read from a file out of the position lists.
bool Finite(const zVEC3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Releases every mesh of a level-of-detail chain.
void ReleaseChain(zCMesh* first) {
    // The chain is collected before anything is released, because Release may destroy a mesh and
    // with it the link to the next one. Each mesh is unlinked before its own release.
    std::vector<zCVisual*> chain;
    for (zCVisual* v = first; v; v = v->nextLODVisual)
        chain.push_back(v);
    for (zCVisual* v : chain) {
        v->nextLODVisual = v->prevLODVisual = nullptr;
        v->Release();
    }
}

zSTRING WithoutQuotes(zSTRING s) {
    zSTRING out;
    for (char c : s.View())
        if (c != '"') out += c;
    return out;
}

// The text between the line's first two double quotes.
zSTRING Quoted(const zSTRING& line) {
    // Gives an empty string when the line has fewer than two quotes.
    const int a = line.Search(0, "\"");
    if (a < 0) return zSTRING();
    const int b = line.Search(a + 1, "\"");
    if (b < 0) return zSTRING();
    return line.Copied(static_cast<unsigned>(a + 1), static_cast<unsigned long>(b - a - 1));
}

// Words split at blanks, tabs and carriage returns.
std::vector<zSTRING> Words(const zSTRING& text) {
    // A run of separators yields no empty words. Quotes have no meaning here, so a quoted name
    // containing a blank becomes two words.
    std::vector<zSTRING> words;
    zSTRING cur;
    for (char c : text.View()) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!cur.IsEmpty()) words.push_back(cur);
            cur.Clear();
        } else {
            cur += c;
        }
    }
    if (!cur.IsEmpty()) words.push_back(cur);
    return words;
}

// The file name without directory and extension, upper case.
zSTRING BaseName(const zSTRING& name) {
    zSTRING base = zmesh::SplitFileName(name).base;
    return base.Upper();
}

} // namespace

// Meshes are released through whichever link is active at that moment, so switching while
// prototypes hold meshes hands those meshes to the new link.
void zCMorphMeshLink::S_SetActive(zCMorphMeshLink* link) {
    g_link = link ? link : &g_progMeshLink;
}

zCMorphMeshLink* zCMorphMeshLink::S_GetActive() {
    return g_link;
}

void zCMorphMeshProto::S_SetAscImport(zTAscImport import) {
    g_ascImport = import;
}

zCMorphMeshProto::zTAscImport zCMorphMeshProto::S_GetAscImport() {
    return g_ascImport;
}

// ---- zCMorphMeshAni ------------------------------------------------------------------------------

zCMorphMeshAni::~zCMorphMeshAni() {
    delete[] vertIndexList;
    delete[] vertPosList;
}

// Turns durations into signed rates per thousandth of the given unit: 0.5 gives 0.002 for blending
// in and -0.002 for blending out. A duration of 0 takes a huge rate instead of a division by zero.
void zCMorphMeshAni::SetBlending(float blendIn, float blendOut) {
    blendInSpeed = (blendIn == 0 ? FLT_MAX : 1.0f / blendIn) * 0.001f;
    blendOutSpeed = (blendOut == 0 ? -FLT_MAX : -1.0f / blendOut) * 0.001f;
}

// Replaces all flags. Each letter is looked for anywhere in the text, in upper case, which the
// script reader guarantees by upper-casing its lines.
void zCMorphMeshAni::SetFlagsByString(const zSTRING& text) {
    flags = 0;
    if (text.Contains("D")) flags |= zMORPH_FLAG_D;
    if (text.Contains("L")) flags |= zMORPH_FLAG_L;
    if (text.Contains("S")) {
        flags |= zMORPH_FLAG_S;
        // Overrides the layer, so a caller that sets one itself must do so before this call if S
        // is to win.
        layer = 999;
    }
    if (text.Contains("R")) flags |= zMORPH_FLAG_R;
}

// The order and types of the fields must match Load exactly. The source name is not written here;
// SaveMMB records the source files in a chunk of their own.
void zCMorphMeshAni::Save(zCFileBIN& file) const {
    file.BinWriteString(aniName);
    file.BinWriteFloat(blendInSpeed);
    file.BinWriteFloat(blendOutSpeed);
    file.BinWriteFloat(holdTime);
    file.BinWriteInt(layer);
    file.BinWriteFloat(fpsRate);
    file.BinWriteByte(flags);
    file.BinWriteInt(numVert);
    file.BinWriteInt(numFrames);
    for (int i = 0; i < numVert; ++i)
        file.BinWriteInt(vertIndexList[i]);
    // Positions are stored frame after frame, so vertex i of frame k is at k * numVert + i.
    for (long i = 0; i < static_cast<long>(numFrames) * numVert; ++i) {
        file.BinWriteFloat(vertPosList[i].x);
        file.BinWriteFloat(vertPosList[i].y);
        file.BinWriteFloat(vertPosList[i].z);
    }
}

// Returns false as soon as a value is missing or out of range. The object may then be half filled
// but can still be deleted, which is how callers discard it.
bool zCMorphMeshAni::Load(zCFileBIN& file, int numPositions) {
    if (!file.BinReadString(aniName)) return false;
    if (!file.BinReadFloat(blendInSpeed) || !file.BinReadFloat(blendOutSpeed) ||
        !file.BinReadFloat(holdTime) || !file.BinReadInt(layer) || !file.BinReadFloat(fpsRate) ||
        !file.BinReadByte(flags))
        return false;
    std::int32_t verts = 0, frames = 0;
    if (!file.BinReadInt(verts) || !file.BinReadInt(frames) || verts < 0 || frames < 0) return false;
    // both counts must fit the bytes left in the chunk before they size anything (12 bytes a
    // position per vertex and frame; no product that could overflow)
    const long long remaining = file.BinChunkRemaining();
    if (4LL * verts > remaining) return false;
    // With 1000 bytes left and 10 vertices, the indices take 40 bytes and each frame 120, so 8
    // frames are accepted and 9 refused.
    if (verts > 0 && frames > (remaining - 4LL * verts) / (12LL * verts)) return false;
    delete[] vertIndexList;
    delete[] vertPosList;
    vertIndexList = nullptr;
    vertPosList = nullptr;
    // The counts are zero while the arrays are replaced, so they never claim entries that are not
    // allocated.
    numVert = numFrames = 0;
    vertIndexList = new std::int32_t[static_cast<std::size_t>(verts)];
    vertPosList = new zVEC3[static_cast<std::size_t>(verts) * static_cast<std::size_t>(frames)];
    numVert = verts;
    numFrames = frames;
    // Each index must name a position of the reference shape, whose count the caller passes in.
    for (int i = 0; i < numVert; ++i)
        if (!file.BinReadInt(vertIndexList[i]) || vertIndexList[i] < 0 || vertIndexList[i] >= numPositions)
            return false;
    for (long long i = 0; i < static_cast<long long>(numFrames) * numVert; ++i) {
        zVEC3& p = vertPosList[i];
        if (!file.BinReadFloat(p.x) || !file.BinReadFloat(p.y) || !file.BinReadFloat(p.z) || !Finite(p))
            return false;
    }
    return true;
}

// ---- zCMorphMeshProto: life --------------------------------------------------------------------

zCMorphMeshProto::zCMorphMeshProto() {
    // Puts the new prototype at the head of the global list, where SearchName finds it.
    next = morphRoot;
    if (morphRoot) morphRoot->prev = this;
    morphRoot = this;
    static int counter = 0;
    // Starts at next because this object is already the head of the list and would otherwise be
    // compared with itself.
    auto taken = [this](const zSTRING& name) {
        for (zCMorphMeshProto* p = next; p; p = p->next)
            if (p->morphProtoName == name) return true;
        return false;
    };
    // Gives a provisional unique number as the name, which loading replaces. The counter runs on
    // across objects, and numbers already used as names are passed over.
    do {
        morphProtoName = zSTRING(++counter);
    } while (taken(morphProtoName));
}

zCMorphMeshProto::~zCMorphMeshProto() {
    // The destructor gives up the last reference itself, so the count must be exactly 1 on entry.
    // Any other value means someone still holds the prototype or has released it too often.
    --refCtr;
    if (refCtr != 0) zerr.Fatal("D:zCMorphMeshProto(zCMorphMeshProto::Destructor): Reference-Ctr not zero !");
    zERR_MESSAGE(7, 0, "D: MORPH: Deleting MorphMeshProto..");
    Clear();
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (morphRoot == this) morphRoot = next;
}

// Empties the prototype but keeps its name, its count and its place in the list, so Load can reuse
// the object for the script after a failed compiled file.
void zCMorphMeshProto::Clear() {
    for (int i = 0; i < aniList.GetNum(); ++i)
        delete aniList[i];
    aniList.DeleteList();
    if (morphRefMesh) g_link->ReleaseProgMesh(morphRefMesh);
    morphRefMesh = nullptr;
    delete[] morphRefPosList;
    morphRefPosList = nullptr;
    numRefPos = 0;
}

// Returns the remaining count. At 0 or below the object is gone and the pointer must not be used.
int zCMorphMeshProto::Release() {
    const int count = --refCtr;
    if (count <= 0) {
        // Restores the reference that the destructor takes away again: 1 drops to 0, goes back to
        // 1 here and reaches 0 in the destructor.
        ++refCtr;
        delete this;
    }
    return count;
}

// Compares the name exactly and does not add a reference. Load passes an upper-case base name and
// adds the reference itself.
zCMorphMeshProto* zCMorphMeshProto::SearchName(const zSTRING& name) {
    for (zCMorphMeshProto* p = morphRoot; p; p = p->next)
        if (p->morphProtoName == name) return p;
    return nullptr;
}

// Returns the first match, so with duplicate names the animation added earlier wins. The prototype
// keeps ownership.
zCMorphMeshAni* zCMorphMeshProto::SearchAni(const zSTRING& name) const {
    for (int i = 0; i < aniList.GetNum(); ++i)
        if (aniList[i]->aniName == name) return aniList[i];
    return nullptr;
}

// The caller receives one reference to release, or null when neither the compiled file nor the
// script can be loaded.
zCMorphMeshProto* zCMorphMeshProto::Load(const zSTRING& name) {
    const zSTRING base = BaseName(name);
    if (zCMorphMeshProto* found = SearchName(base)) {
        found->AddRef();
        return found;
    }
    auto* proto = new zCMorphMeshProto;
    if (proto->LoadMMB(base + ".mmb")) return proto;
    // A refused compiled file may have left a mesh or some animations behind, which must not mix
    // with what the script builds.
    proto->Clear();
    if (!proto->LoadMorphScript(base + ".mms")) {
        zerr.Warning("D: MORPH: could not load morph mesh: " + name);
        // Gives up the only reference, which also takes the failed prototype out of the global
        // list.
        proto->Release();
        return nullptr;
    }
    // The result is ignored on purpose of control flow: the prototype is already complete in
    // memory, and without the compiled file the next load simply parses the script again.
    proto->SaveMMB(base + ".mmb");
    return proto;
}

// ---- the script ----------------------------------------------------------------------------------

int zCMorphMeshProto::LoadMorphScript(const zSTRING& fileName) {
    zSTRING name(fileName);
    name.Upper();
    ChangeDir(DIR_ANIMS);
    zPATH path;
    if (path.SearchFile(name, zSTRING(), true) != 0) {
        zerr.Fault("D: zMorphMesh(zCMorphMeshProto::LoadmorphScript): MMS not found: " + name);
        return 0;
    }
    zERR_MESSAGE(3, zERR_BEGIN, "D: MORPH: Loading Morph-Script '" + name + "' ...");
    std::unique_ptr<zFILE> file(NewFile(path.GetPath()));
    int ok = file && file->Open(false) == zFILE_OK;
    if (!ok) zerr.Fault("D: MORPH: the morph script cannot be opened: " + name);
    morphProtoName = path.GetFilename();
    morphProtoName.Upper();
    // Filled by the reference line and read by every animation line. It lives only as long as this
    // parse and is not saved.
    zCArray<int> posMap;
    zSTRING line;
    bool haveRef = false;
    while (ok && file->Read(line) == zFILE_OK) {
        // Upper-casing the whole line makes keywords, flags and names independent of case, and
        // animation names are therefore stored in upper case.
        line.Upper();
        // A line containing this mark anywhere is skipped entirely, not just from the mark on.
        if (line.Contains("//")) continue;
        if (line.Contains("MORPHMESH")) continue;
        if (line.Contains("MORPHREF")) {
            // the animations index the positions of the one reference shape
            if (haveRef) {
                zerr.Fault("D: MORPH: a second reference shape in " + name);
                ok = 0;
            } else {
                ok = ReadMorphRef(line, posMap);
                haveRef = ok;
            }
        } else if (line.Contains("MORPHANI")) {
            // The animation code needs the position map and the reference positions, so an earlier
            // animation line ends the parse.
            if (!haveRef) {
                zerr.Fault("D: MORPH: an animation before the reference shape in " + name);
                ok = 0;
            } else {
                ok = ReadMorphAni(line, posMap);
            }
        }
    }
    if (ok && !haveRef) {
        zerr.Fault("D: MORPH: the morph script has no reference shape: " + name);
        ok = 0;
    }
    if (file) file->Close();
    zERR_MESSAGE(3, zERR_END, "");
    return ok ? 1 : 0;
}

zCMesh* zCMorphMeshProto::Load3DSMAXAsc(const zSTRING& fileName, float& fps, int firstFrame, int lastFrame) {
    zERR_MESSAGE(5, 0, "D: MORPH: Parsing ASC \"" + fileName + "\"");
    // Default rate for an importer that does not set one.
    fps = 1.0f;
    return g_ascImport ? g_ascImport(fileName, firstFrame, lastFrame, fps) : nullptr;
}

// Imports frame 0 as the reference shape, has the link build a progressive mesh from it and copies
// that mesh's positions. Returns 0 on failure, which ends the script.
int zCMorphMeshProto::ReadMorphRef(const zSTRING& line, zCArray<int>& posMap) {
    const zSTRING ascName = Quoted(line);
    float fps = 0;
    zCMesh* mesh = Load3DSMAXAsc(ascName, fps, 0, 0);
    if (!mesh) {
        zerr.Fault("D: MORPH: the reference shape could not be read: " + ascName);
        return 0;
    }
    if (morphRefMesh) g_link->ReleaseProgMesh(morphRefMesh);
    morphRefMesh = g_link->CreateProgMesh();
    posMap.DeleteList();
    // Building fills posMap: entry f is the source vertex that position f came from. Animation
    // frames are read through the same map, so they must keep the vertex order of this source.
    const int built = morphRefMesh && g_link->BuildProgMesh(mesh, morphRefMesh, posMap, 0x3A);
    // The imported mesh is no longer needed whether or not building worked, so it is released
    // before the result is checked.
    ReleaseChain(mesh);
    if (!built) {
        zerr.Fault("D: MORPH: no progressive mesh could be built from " + ascName);
        return 0;
    }
    g_link->SetLODParam(morphRefMesh, 0, 0.35f);
    g_link->SetLODParam(morphRefMesh, 2, 0.03f);
    delete[] morphRefPosList;
    numRefPos = g_link->GetNumPositions(morphRefMesh);
    morphRefPosList = new zVEC3[static_cast<std::size_t>(numRefPos > 0 ? numRefPos : 0)];
    const zVEC3* pos = g_link->GetPositions(morphRefMesh);
    // The prototype keeps its own copy as the fixed shape that animation offsets are measured
    // from.
    for (int i = 0; i < numRefPos; ++i)
        morphRefPosList[i] = pos[i];
    // GenerateMorphAni reads posMap for indices up to numRefPos - 1, so a shorter map cannot be
    // accepted.
    if (posMap.GetNum() < numRefPos) {
        zerr.Fault("D: MORPH: the progressive mesh of " + ascName + " has no map to its source");
        return 0;
    }
    return 1;
}

// Returns 0 only for errors that should end the script. An animation that cannot be read or moves
// nothing is left out and still returns 1.
int zCMorphMeshProto::ReadMorphAni(const zSTRING& line, const zCArray<int>& posMap) {
    const int open = line.Search(0, "(");
    const int close = open >= 0 ? line.Search(open + 1, ")") : -1;
    // Without a closing bracket the arguments run to the end of the line.
    const zSTRING args = open >= 0 ? line.Copied(static_cast<unsigned>(open + 1),
                                                 close >= 0 ? static_cast<unsigned long>(close - open - 1)
                                                            : static_cast<unsigned long>(-1))
                                   : zSTRING();
    const std::vector<zSTRING> w = Words(args);
    // The values in order: name, layer, blend in, hold time, blend out, flags, source file, first
    // frame, last frame. Further words are optional.
    if (w.size() < 9) {
        zerr.Fault("D: MORPH: an animation line needs nine values: " + line);
        return 0;
    }
    const zSTRING ascName = WithoutQuotes(w[6]);
    float fps = 1;
    zCMesh* chain =
        Load3DSMAXAsc(ascName, fps, static_cast<int>(w[7].ToInt()), static_cast<int>(w[8].ToInt()));
    if (!chain) {
        zerr.Warning("D: MORPH: animation " + WithoutQuotes(w[0]) + ": nothing could be read from " +
                     ascName);
        return 1;
    }
    bool error = false;
    zCMorphMeshAni* ani = GenerateMorphAni(chain, posMap, w[5].Contains("R") ? 1 : 0, error);
    ReleaseChain(chain);
    if (error) return 0;
    if (!ani) return 1; // moves nothing
    ani->aniName = WithoutQuotes(w[0]);
    ani->layer = static_cast<std::int32_t>(w[1].ToInt());
    // Scaled by 1000 while rates are scaled by 0.001, so times and rates stay in matching units: a
    // hold of 2 becomes 2000 and 25 frames become 0.025. A negative hold stays negative and is
    // tested below.
    ani->holdTime = w[3].ToFloat() * 1000.0f;
    ani->fpsRate = fps * 0.001f;
    ani->SetBlending(w[2].ToFloat(), w[4].ToFloat());
    // Comes after the layer is set, because the S flag replaces it with 999.
    ani->SetFlagsByString(w[5]);
    // The L flag follows from the sign of the hold time alone, so an L in the flag text has no
    // effect here.
    ani->flags = static_cast<std::uint8_t>((ani->flags & ~zCMorphMeshAni::zMORPH_FLAG_L) |
                                           (ani->holdTime < 0 ? zCMorphMeshAni::zMORPH_FLAG_L : 0));
    ani->ascName = ascName;
    // An optional speed after the nine values overrides the rate that came from the source file:
    // SPD:10 gives 0.01.
    const int spd = args.Search(0, "SPD:");
    if (spd >= 0) ani->fpsRate = args.Copied(static_cast<unsigned>(spd + 4)).ToFloat() * 0.001f;
    aniList.InsertEnd(ani);
    zERR_MESSAGE(8, 0, "D: MORPH: ani...");
    return 1;
}

// Builds one animation from a chain of frames without taking ownership of the chain. A null result
// with error false means there is nothing to animate, and with error true that the frames do not
// fit the reference.
zCMorphMeshAni* zCMorphMeshProto::GenerateMorphAni(zCMesh* chain, const zCArray<int>& posMap, int refShape,
                                                   bool& error) {
    error = false;
    if (!chain || !morphRefMesh) return nullptr;
    const int numPos = numRefPos;
    const int numTri = g_link->GetNumTri(morphRefMesh);
    std::vector<zCMesh*> frames;
    for (zCVisual* v = chain; v; v = v->nextLODVisual) {
        auto* m = dynamic_cast<zCMesh*>(v);
        if (!m) break;
        frames.push_back(m);
    }
    std::vector<int> list;
    // Marks positions already in the list, so one that moves in several frames is listed once.
    std::vector<char> listed(static_cast<std::size_t>(numPos), 0);
    for (zCMesh* m : frames) {
        if (refShape) {
            // A reference-shape animation stores whole positions for the full mesh, so the counts
            // must match exactly. Other animations may have fewer vertices or polygons, but not
            // more.
            if (m->numVert != numPos || m->numPoly != numTri) {
                zerr.Fault("D: (zCMorphMeshProto::GenerateMorphAni): verts/polys of refShapeAni differ from "
                           "morphRef-mesh");
                error = true;
                return nullptr;
            }
        } else if (m->numVert > numPos || m->numPoly > numTri) {
            zerr.Fault("D: (zCMorphMeshProto::GenerateMorphAni): animated mesh has more verts/polys than "
                       "morphRef-mesh");
            error = true;
            return nullptr;
        }
        for (int f = 0; f < m->numVert; ++f) {
            const int src = posMap[f];
            // The map was made for the reference source. An entry outside this frame's vertices
            // shows that the two meshes do not correspond.
            if (src < 0 || src >= m->numVert) {
                zerr.Fault(
                    "D: (zCMorphMeshProto::GenerateMorphAni): animated mesh and morphRef-mesh do not match");
                error = true;
                return nullptr;
            }
            if (refShape) {
                list.push_back(f);
                continue;
            }
            const zVEC3 d = m->ShareVert(src)->position - morphRefPosList[f];
            // A position counts as moved when any single axis differs by at least 0.001: an offset
            // of (0.0005, 0.002, 0) is listed because of y.
            if ((std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f) &&
                !listed[static_cast<std::size_t>(f)]) {
                listed[static_cast<std::size_t>(f)] = 1;
                list.push_back(f);
            }
        }
    }
    // Nothing moved. Several frames without movement give no animation, while a single frame is
    // kept as a pose with all its vertices listed.
    if (list.empty()) {
        if (frames.size() != 1) return nullptr;
        for (int f = 0; f < frames[0]->numVert; ++f)
            list.push_back(f);
    }
    auto* ani = new zCMorphMeshAni;
    ani->numVert = static_cast<std::int32_t>(list.size());
    ani->numFrames = static_cast<std::int32_t>(frames.size());
    ani->vertIndexList = new std::int32_t[list.size()];
    for (std::size_t j = 0; j < list.size(); ++j)
        ani->vertIndexList[j] = list[j];
    ani->vertPosList = new zVEC3[list.size() * frames.size()];
    for (std::size_t k = 0; k < frames.size(); ++k)
        for (std::size_t j = 0; j < list.size(); ++j) {
            const int f = list[j];
            // an entry beyond a shorter frame's vertices stays where the reference has it
            const zVEC3 p =
                f < frames[k]->numVert ? frames[k]->ShareVert(posMap[f])->position : morphRefPosList[f];
            // Frame k occupies one run of the list: with 3 listed vertices, entry 1 of frame 2 is
            // at index 7. Reference-shape animations hold absolute positions, the others offsets
            // from the reference.
            ani->vertPosList[k * list.size() + j] = refShape ? p : p - morphRefPosList[f];
        }
    return ani;
}

// ---- the compiled file -------------------------------------------------------------------------

int zCMorphMeshProto::SaveMMB(const zSTRING& fileName) {
    zerr.Message("D: MORPH: Saving MorphMesh: " + fileName);
    if (!morphRefMesh) return 0;
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file;
    if (!file.BinCreate(fileName)) return 0;
    file.BinStartChunk(kChunkMain);
    file.BinStartChunk(kChunkMesh);
    file.BinWriteInt(kVersion);
    file.BinWriteString(morphProtoName);
    if (!g_link->SaveProgMesh(morphRefMesh, file)) file.BinDiscard();
    // The count is not written. LoadMMB takes it from the loaded mesh, so these positions must
    // follow the mesh directly and match its number.
    for (int i = 0; i < numRefPos; ++i) {
        file.BinWriteFloat(morphRefPosList[i].x);
        file.BinWriteFloat(morphRefPosList[i].y);
        file.BinWriteFloat(morphRefPosList[i].z);
    }
    file.BinStartChunk(kChunkSources);
    file.BinWriteWord(static_cast<std::uint16_t>(aniList.GetNum()));
    // Source names are relative to the animation directory, so their stats must be taken from
    // there.
    ChangeDir(DIR_ANIMS);
    for (int i = 0; i < aniList.GetNum(); ++i)
        file.BinWriteSrcFileStats(aniList[i]->ascName);
    file.BinStartChunk(kChunkAnis);
    file.BinWriteWord(static_cast<std::uint16_t>(aniList.GetNum()));
    for (int i = 0; i < aniList.GetNum(); ++i)
        aniList[i]->Save(file);
    ChangeDir(DIR_COMPILED_ANIMS); // the temporary file is put in place by its full name
    return file.BinClose();
}

// Returns 1 only when both the mesh and the animations were read. A missing file returns 0 without
// a warning, since Load then turns to the script.
int zCMorphMeshProto::LoadMMB(const zSTRING& fileName) {
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file(fileName);
    if (!file.BinExists()) return 0;
    zERR_MESSAGE(3, zERR_BEGIN, "D: MORPH: Loading MorphMesh: " + fileName);
    // Closes the open log section and returns 0. It does not undo what was read so far; Load
    // clears that.
    auto fail = [&](const char* why) {
        zerr.Warning("D: MORPH: the compiled morph mesh is not used (" + zSTRING(why) + "): " + fileName);
        zERR_MESSAGE(3, zERR_END, "");
        return 0;
    };
    if (!file.BinOpen()) return fail("cannot be opened");
    bool haveMesh = false, haveAnis = false;
    std::uint16_t id = 0;
    std::int32_t len = 0;
    while (!file.BinEof() && file.BinOpenChunk(id, len)) {
        switch (id) {
        case kChunkMesh: {
            std::int32_t version = 0;
            if (!file.BinReadInt(version)) return fail("cut off");
            if (version != kVersion) return fail("another version");
            if (!file.BinReadString(morphProtoName)) return fail("cut off");
            // the animations are checked against the one reference shape
            if (haveMesh) return fail("a second mesh");
            if (morphRefMesh) g_link->ReleaseProgMesh(morphRefMesh);
            morphRefMesh = g_link->CreateProgMesh();
            if (!morphRefMesh || !g_link->LoadProgMesh(morphRefMesh, file))
                return fail("its mesh does not load");
            alphaTestingEnabled = g_link->GetAlphaTestingEnabled(morphRefMesh);
            // a second mesh chunk replaces the first; a refused one leaves no stale list behind
            delete[] morphRefPosList;
            morphRefPosList = nullptr;
            numRefPos = g_link->GetNumPositions(morphRefMesh);
            // Each position takes 12 bytes, so 100 of them need 1200 left in the chunk. Checking
            // first keeps a damaged count from sizing the allocation.
            if (numRefPos < 0 || 12LL * numRefPos > file.BinChunkRemaining())
                return fail("positions cut off");
            morphRefPosList = new zVEC3[static_cast<std::size_t>(numRefPos)];
            for (int i = 0; i < numRefPos; ++i) {
                zVEC3& p = morphRefPosList[i];
                if (!file.BinReadFloat(p.x) || !file.BinReadFloat(p.y) || !file.BinReadFloat(p.z) ||
                    !Finite(p))
                    return fail("damaged positions");
            }
            haveMesh = true;
            break;
        }
        case kChunkAnis: {
            // Animation indices are checked against numRefPos, which is known only once the mesh
            // chunk has been read.
            if (!haveMesh) return fail("animations before the mesh");
            std::uint16_t n = 0;
            if (!file.BinReadWord(n)) return fail("cut off");
            for (int i = 0; i < aniList.GetNum(); ++i)
                delete aniList[i];
            aniList.DeleteList();
            for (int i = 0; i < n; ++i) {
                auto* ani = new zCMorphMeshAni;
                // Listed before it is loaded, so that Clear frees it if loading fails halfway.
                aniList.InsertEnd(ani);
                if (!ani->Load(file, numRefPos)) return fail("damaged animation");
            }
            haveAnis = true;
            break;
        }
        case kChunkSources: {
            if (!autoConvertBinaryFile) break;
            std::uint16_t n = 0;
            if (!file.BinReadWord(n)) return fail("cut off");
            ChangeDir(DIR_ANIMS);
            for (int i = 0; i < n; ++i)
                if (!file.BinReadCompareSrcFileStats()) return fail("a source is newer");
            ChangeDir(DIR_COMPILED_ANIMS);
            break;
        }
        default:
            break;
        }
        // Moves past whatever the case left unread, including chunks with unknown ids, so the next
        // read starts at a chunk header.
        file.BinSkipChunk();
    }
    file.BinClose();
    // A file can end cleanly and still lack a chunk, so both parts are checked once more after the
    // loop.
    if (!haveMesh) return fail("no mesh");
    if (!haveAnis) return fail("no animations");
    zERR_MESSAGE(3, zERR_END, "");
    return 1;
}
