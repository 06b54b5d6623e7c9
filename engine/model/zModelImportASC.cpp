/*
 * Turns 3ds Max ASCII exports into the nodes, meshes, soft skins and animation of a model
 * prototype. Load3DSMAXAsc reads the file and gives its text to Import, which splits it into
 * lines, lets Importer::Run walk the blocks and then lets Importer::Finish build the result. The
 * readers share one line cursor and one ok flag: after the first Fail no more lines come, so the
 * nested loops run out by themselves. Blocks build on earlier ones: the scene sizes the tracks,
 * materials and parents come before the objects that name them, and weights follow their mesh.
 */
#include "engine/model/zModelImportASC.h"

#include "engine/base/zChecksum.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zFile3d.h"
#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace zmodel_detail;

namespace {

// Checked before a record is added, so 256 tracks pass and the 257th fails the import.
constexpr int kMaxTrackNodes = 256;
// Serves twice: as the limit on the prototype's node list after each added node, and as the bound
// on the recursion depth in LocalizeTrafos.
constexpr int kMaxNodes = 1024;
// Bounds the recursion of ReadMaterial: a top material has depth 0, so sub-materials may go down
// to depth 7.
constexpr int kMaxMaterialDepth = 8;
// Matrices of all transform tracks of one import together (64 bytes each).
constexpr long long kMaxTrackMatrices = 1LL << 20;
// Marks a request for everything up to the end of the scene. Import puts it in for a last frame of
// -1, and ReadScene replaces it with the scene's own last frame.
constexpr int kLastFrameOfScene = 999999;

// Maps file axes to engine axes by swapping y and z and changing signs, so lengths stay the same:
// (1, 2, 3) becomes (-1, 3, -2). Positions, rotation axes and scale signs all have to go through
// it, or the parts of one transform would no longer agree.
zVEC3 ConvertVec3(const zVEC3& v) {
    return zVEC3(-v.x, v.z, -v.y);
}

// One node that has a transform track. The tree entry belongs to the prototype; the matrix list
// belongs to the record and is deleted by the Importer's destructor.
struct NodeRecord {
    zCTree<zCModelNode>* entry = nullptr;
    std::vector<zMAT4>* trafos = nullptr;
};

// Remembers the material id of a face until the whole object has been read, when
// AssignMeshNodeMaterials turns it into a material.
struct MatIDEntry {
    zCPolygon* poly = nullptr;
    int matID = 0;
};

// The state of a single import. Import fills in the name, the frame range and the lines, then
// calls Run once and Finish once; Finish is needed after a failed Run too, because it releases the
// materials and clears pointers into the track lists.
class Importer {
public:
    Importer(zCModelPrototype* p, const zSTRING& fileName) : proto(p), name(fileName) {}
    // The nodes' nodeTrafoList pointers lead into these lists, so they must be cleared before this
    // runs. Finish does that, through LocalizeTrafos on success and directly on failure.
    ~Importer() {
        for (NodeRecord& r : records)
            delete r.trafos;
    }

    zCModelPrototype* proto;
    zSTRING name;
    std::vector<std::string> lines;
    // Index of the next line to hand out. It equals the number of lines already read, so LineNr
    // gives the number of the current line counted from 1.
    std::size_t cursor = 0;
    // Goes to false with the first error and is not set back. Next checks it, which is how an
    // error deep in a block ends the loops around it.
    bool ok = true;

    zSTRING baseName;
    bool readAni = false, readMesh = false, readTree = false, morph = false, noLOD = false;
    // The frames asked for by the caller. ReadScene shifts both limits so that they count from the
    // scene's first frame, and sets frameCount, the length of each track.
    int firstFrame = 0, lastFrame = 0, frameCount = 1;
    float maxFps = -1, frameRate = 0;
    bool haveScene = false;
    // Signs of the scale in the last *NODE_TM block read. ReadTMAnimation uses them for the same
    // object, so the transform block has to stand before the track in the file.
    zVEC3 scaleSigns{1, 1, 1};
    // One inner list for each *MATERIAL block, indexed by *MATERIAL_REF. A plain material gives a
    // list of one, a material with parts gives the list of its parts, indexed by the material id
    // of a face.
    std::vector<std::vector<zCMaterial*>> materialList;
    // Used in two ways: ReadMaterial collects a material and its parts here, and ReadGeomobject
    // puts the material made from a wireframe colour here. It is emptied between the uses so that
    // neither sees the other's entries.
    std::vector<zCMaterial*> currentMaterials;
    std::vector<NodeRecord> records;
    // Running total over the tracks of this import, compared with kMaxTrackMatrices before a list
    // is allocated.
    long long trackMatrices = 0;

    // ---- reading -------------------------------------------------------------------------------
    int LineNr() const { return int(cursor); }
    // Hands out each line in upper case. Keywords can therefore be compared directly, and the
    // node, material and texture names taken from the text come out in upper case as well. It
    // yields nothing at the end of the text or after an error.
    bool Next(zSTRING& line) {
        if (!ok || cursor >= lines.size()) return false;
        line = zSTRING(lines[cursor++].c_str());
        line.Upper();
        return true;
    }
    int RemainingLines() const { return int(lines.size() - cursor); }
    // Reports the first error only, since those that follow are mostly its consequences. The false
    // result lets a reader report and leave in one return statement.
    bool Fail(const zSTRING& what) {
        if (ok) zerr.Fault("D: MDL: ASC import: " + name + ", line " + zSTRING(LineNr()) + ": " + what);
        ok = false;
        return false;
    }

    static zSTRING WhiteWord(const zSTRING& l, int n) { return l.PickWord(unsigned(n), " \t\r", " \t\r"); }
    static zSTRING BlankTabWord(const zSTRING& l, int n) { return l.PickWord(unsigned(n), " \t", " \t"); }
    static zSTRING TabWord(const zSTRING& l, int n) { return l.PickWord(unsigned(n), " \t", " "); }
    static zSTRING BlankWord(const zSTRING& l, int n) { return l.PickWord(unsigned(n), " ", " "); }
    static zSTRING ColonWord(const zSTRING& l, int n) { return l.PickWord(unsigned(n), ":", " "); }

    // Converts a whole word or fails: 1.5 passes, while an empty word, 1.5X, an infinity or a
    // value beyond 1.0e9 in size does not. On failure out keeps its old value.
    bool Float(const zSTRING& word, float& out, const char* what) {
        std::string s = word.ToStdString();
        while (!s.empty() && (s.back() == '\t' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        std::size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos) return Fail(zSTRING("missing number: ") + what);
        // strtod sets errno on an error but does not clear it on success, so a value left by an
        // earlier call would look like a range error here.
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(s.c_str() + start, &end);
        if (*end != 0 || errno == ERANGE || !std::isfinite(v)) return Fail(zSTRING("not a number: ") + what);
        // far beyond any scene: products and inverses of such values are no longer numbers
        if (std::fabs(v) > 1.0e9) return Fail(zSTRING("number out of range: ") + what);
        out = float(v);
        return true;
    }
    // Takes decimal whole numbers from -2147483647 to 2147483647. For 1.5 strtol stops at the
    // point, the rest of the word is not empty, and the import fails.
    bool Int(const zSTRING& word, int& out, const char* what) {
        std::string s = word.ToStdString();
        while (!s.empty() && (s.back() == '\t' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        std::size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos) return Fail(zSTRING("missing number: ") + what);
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(s.c_str() + start, &end, 10);
        if (*end != 0 || errno == ERANGE || v < -2147483647L || v > 2147483647L)
            return Fail(zSTRING("not a whole number: ") + what);
        out = int(v);
        return true;
    }
    // A count of rows that must still follow.
    bool Count(const zSTRING& word, int& out, const char* what) {
        // Each row takes a line of its own, so a count may not exceed the lines left: with 100
        // lines to go, 101 fails. This bounds the memory reserved for a list by the size of the
        // text.
        if (!Int(word, out, what)) return false;
        if (out < 0 || out > RemainingLines()) return Fail(zSTRING("count out of range: ") + what);
        return true;
    }
    bool Triple(const zSTRING& line, zVEC3& v) {
        // Word 1 is the keyword, so the three numbers are words 2 to 4. The first bad number stops
        // the chain, and the components after it are left alone.
        return Float(BlankTabWord(line, 2), v.x, "x") && Float(BlankTabWord(line, 3), v.y, "y") &&
               Float(BlankTabWord(line, 4), v.z, "z");
    }

    // After the line that opened the block.
    void SkipBlock() {
        // Starts at 1 because the line with the opening brace has already been read. Each line
        // counts once, with an opening brace looked for first. A nested block takes the depth to 2
        // and its closing line back to 1; the next closing line ends the loop, as does the end of
        // the text.
        int depth = 1;
        zSTRING line;
        while (depth > 0 && Next(line)) {
            if (line.Contains("{"))
                ++depth;
            else if (line.Contains("}"))
                --depth;
        }
    }
    // Past the next line that holds "}".
    void SeekClose() {
        // Does not count nesting, unlike SkipBlock: the first closing brace ends the search.
        zSTRING line;
        while (Next(line))
            if (line.Contains("}")) return;
    }

    static zSTRING Quoted(const zSTRING& line) {
        // Returns the text between the first two quotation marks. Without any mark the result is
        // empty; without a second one it runs to the end of the line.
        const std::string s = line.ToStdString();
        const std::size_t a = s.find('"');
        if (a == std::string::npos) return zSTRING();
        const std::size_t b = s.find('"', a + 1);
        return zSTRING(s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1).c_str());
    }
    // The quoted name cut at its first apostrophe, trailing blanks removed; apostrophe part
    // the text after the first apostrophe up to the second.
    static zSTRING NodeName(const zSTRING& line, zSTRING* aposPart = nullptr) {
        // For a quoted text of ZM_BODY '1 X' the name is ZM_BODY and the apostrophe part is 1 X.
        // Without an apostrophe the part is the whole quoted text.
        std::string s = Quoted(line).ToStdString();
        const std::size_t a = s.find('\'');
        if (aposPart) {
            if (a == std::string::npos) {
                *aposPart = zSTRING(s.c_str());
            } else {
                const std::size_t b = s.find('\'', a + 1);
                *aposPart =
                    zSTRING(s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1).c_str());
            }
            aposPart->Upper();
        }
        if (a != std::string::npos) s.resize(a);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return zSTRING(s.c_str());
    }

    zCTree<zCModelNode>* FindEntry(const zSTRING& nodeName) {
        // The root is compared here, and the search of the lower levels starts at each of its
        // children. The root's data is tested first because an empty tree has no node there.
        zCTree<zCModelNode>& root = proto->meshTree;
        if (root.data && root.data->nodeName == nodeName) return &root;
        for (zCTree<zCModelNode>* c = root.firstChild; c; c = c->next)
            if (zCTree<zCModelNode>* hit = proto->FindMeshTreeNode(nodeName, c)) return hit;
        return nullptr;
    }

    // ---- top level -------------------------------------------------------------------------------
    void Run(int flags) {
        // The three read flags decide what is kept: meshes, the node tree, a transform animation.
        // Blocks that are not wanted are still walked through, so that the cursor stays in step
        // with the braces.
        readAni = flags & zCModelImportASC::zASC_READ_ANI;
        readMesh = flags & zCModelImportASC::zASC_READ_MESH;
        readTree = flags & zCModelImportASC::zASC_READ_TREE;
        morph = flags & zCModelImportASC::zASC_MORPH;
        // Reading meshes starts from an empty soft-skin list and a fresh box, since
        // ProcessMeshNode only enlarges the box and ReadSoftSkinVertList only appends.
        if (readMesh) {
            proto->ReleaseMeshSoftSkinList();
            proto->bbox3D.Init();
        }
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("*3DSMAX_ASCIIEXPORT")) {
                int version = 0;
                if (!Int(WhiteWord(line, 2), version, "exporter version")) break;
                // Version 200 is counted as 0 and so gets the same warning as versions below 104.
                // The import goes on in either case.
                if (version == 200) version = 0;
                if (version < 104)
                    zerr.Warning(
                        "D: zModel(zCModelPrototype::Load3DSMAXAsc): .asc file exported with old exporter "
                        "version, file: " +
                        zSTRING(version) + ", engine: " + "104");
            } else if (line.Contains("*COMMENT")) {
            } else if (line.Contains("*SCENE")) {
                // the transform tracks are sized by the first scene's frame range
                if (haveScene) {
                    Fail("a second *SCENE block");
                    break;
                }
                ReadScene();
            } else if (line.Contains("*MATERIAL_LIST")) {
                ReadMaterialList();
            } else if (line.Contains("*MESH_SOFTSKINVERTS")) {
                ReadSoftSkinVertList();
            } else if (line.Contains("*GEOMOBJECT") || line.Contains("*HELPEROBJECT")) {
                // ReadTMAnimation sizes its lists by frameCount and ReadTrack picks rows by the
                // shifted limits; both are settled only once ReadScene has run.
                if (readAni && !haveScene) {
                    Fail("a geometry object before the *SCENE block");
                    break;
                }
                // ReadGeomobject hands over ownership of the track list. From here it either goes
                // into records or is deleted on each way out.
                std::vector<zMAT4>* trafos = nullptr;
                zCTree<zCModelNode>* entry = nullptr;
                ReadGeomobject(trafos, entry);
                if (!ok) {
                    delete trafos;
                    break;
                }
                // A record needs both a tree entry and a track. A dropped node comes back without
                // an entry, and a node without usable tracks comes back without a list.
                if (entry && trafos) {
                    // Two tracks for one node name would make two rows for the same node in the
                    // animation, so the second fails the import.
                    for (const NodeRecord& r : records)
                        if (r.entry->data->nodeName == entry->data->nodeName) {
                            delete trafos;
                            Fail("D: zModelProto(zModelProto::Load3DSMAXAsc): Same node-name used several "
                                 "times: " +
                                 entry->data->nodeName);
                            return;
                        }
                    if (int(records.size()) >= kMaxTrackNodes) {
                        delete trafos;
                        Fail("more than 256 nodes with transform tracks");
                        return;
                    }
                    // Points straight into the vector's storage. ReadTMAnimation creates the list
                    // at its full size, and nothing may resize it while the node holds this
                    // pointer.
                    entry->data->nodeTrafoList = trafos->data();
                    records.push_back({entry, trafos});
                } else {
                    delete trafos;
                }
            }
        }
        // ReadSoftSkinVertList takes a mesh off this list when its weights arrive, so whatever
        // remains has had no weights in the file.
        if (ok && readMesh) {
            for (zCMesh* m : proto->sourceMeshSoftAniList)
                if (m) zerr.Warning("D: MDL: soft skin without weights: " + m->meshName);
        }
    }

    void ReadScene() {
        // The frame range is worked out only after the whole block has been read, so the order of
        // its keywords does not matter.
        int sceneFirst = 0, sceneLast = 0;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("*SCENE_FIRSTFRAME")) {
                if (!Int(TabWord(line, 3), sceneFirst, "first frame")) return;
            } else if (line.Contains("*SCENE_LASTFRAME")) {
                if (!Int(TabWord(line, 3), sceneLast, "last frame")) return;
            } else if (line.Contains("*SCENE_FRAMESPEED")) {
                if (!Float(TabWord(line, 3), frameRate, "frame speed")) return;
            } else if (line.Contains("*SCENE_TICKSPERFRAME")) {
            } else if (line.Contains("*SCENE_ENVMAP")) {
                // The block is skipped as a whole, because its closing brace would otherwise end
                // the scene.
                SkipBlock();
            } else if (line.Contains("}")) {
                break;
            } else if (line.Contains("{")) {
                SkipBlock();
            }
        }
        if (!ok) return;
        haveScene = true;
        // The marker gives way to the scene's last frame, before the length of the range is
        // computed.
        if (lastFrame == kLastFrameOfScene) lastFrame = sceneLast;
        const long long count = (long long)lastFrame - firstFrame + 1;
        // From here on the limits count from the scene's first frame. In a scene from 100 to 200,
        // a request for 110 to 120 becomes 10 to 20 with a count of 11, and ReadTrack keeps the
        // rows 10 to 20.
        firstFrame -= sceneFirst;
        lastFrame -= sceneFirst;
        if ((firstFrame < 0 || lastFrame < 0) && !readAni && !morph) {
            // meshes and trees only read frame 0 of a scene that starts later
            firstFrame = lastFrame = 0;
            frameCount = 1;
            return;
        }
        if (firstFrame < 0 || lastFrame < 0 || count < 1) {
            Fail("D: zModel(zCModelPrototype::ReadScene): illegal frame-range in MDS");
            return;
        }
        // CreateAni casts the count to a 16-bit signed integer, whose largest value is 32767.
        if (count > 32767) {
            Fail("frame range too long");
            return;
        }
        frameCount = int(count);
        // Written as a negated comparison so that zero and negative speeds both take the default.
        if (!(frameRate > 0)) frameRate = 25; // a scene without a speed plays at the default rate
    }

    // ---- nodes -----------------------------------------------------------------------------------
    zMAT4 ReadNodeTM(zCModelNode* node) {
        // Defaults for keywords the block lacks: no translation, no mirroring, no rotation. Rows 0
        // to 2 of the matrix are parsed but not used, since the orientation is rebuilt from axis
        // and angle and only row 3, the position, is taken.
        zVEC3 row3(0, 0, 0), scale(1, 1, 1), axis(0, 0, 0), unused;
        float angle = 0;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("}")) break;
            if (line.Contains("*TM_ROW0") || line.Contains("*TM_ROW1") || line.Contains("*TM_ROW2")) {
                if (!Triple(line, unused)) break;
            } else if (line.Contains("*TM_ROW3")) {
                if (!Triple(line, row3)) break;
            } else if (line.Contains("*TM_SCALEAXIS")) {
            } else if (line.Contains("*TM_SCALE")) {
                // This test has to follow the one for *TM_SCALEAXIS, which contains the same text;
                // in the other order the axis would be read as the scale.
                if (!Triple(line, scale)) break;
            } else if (line.Contains("*TM_ROTAXIS")) {
                if (!Triple(line, axis)) break;
            } else if (line.Contains("*TM_ROTANGLE")) {
                if (!Float(BlankWord(line, 2), angle, "rotation angle")) break;
            }
        }
        // Only the signs of the scale survive. A plain scale of (1, 1, 1) turns into (-1, 1, -1)
        // by the change of axes, and a scale of (2, 2, 2) gives the same result.
        scale = ConvertVec3(scale);
        // a zero scale has no sign: it keeps the axis as it is
        for (float* c : {&scale.x, &scale.y, &scale.z})
            *c = *c < 0 ? -1.0f : 1.0f;
        scaleSigns = scale;
        // A zero vector has no direction to turn about. The x axis with angle 0 stands for no
        // rotation.
        if (axis.x == 0 && axis.y == 0 && axis.z == 0) axis = zVEC3(1, 0, 0), angle = 0;
        axis = ConvertVec3(axis);
        // The matrix applies to a point from right to left: signs first, then the rotation, then
        // the position set below. ReadTMAnimation builds its frames in the same order, so a still
        // pose and an animated one agree.
        zMAT4 m = Alg_Rotation3DRad(axis, angle) * Alg_Scaling3D(scale);
        m.SetTranslation(ConvertVec3(row3));
        node->trafoObjToWorld = m;
        // Kept beside the matrix because ReadTMAnimation needs the rotation alone for a node whose
        // track has positions but no rotations.
        node->nodeRotAxis = axis;
        node->nodeRotAngle = angle;
        return m;
    }

    // Reads one object up to its closing brace and then lets EndGeomobject decide what becomes of
    // the node. The name must come first, since it finds or creates the node that the later blocks
    // fill. outEntry stays null for an object that is not kept.
    void ReadGeomobject(std::vector<zMAT4>*& trafos, zCTree<zCModelNode>*& outEntry) {
        trafos = nullptr;
        outEntry = nullptr;
        bool skip = false, noMesh = !readMesh, noAni = !readAni, softSkin = false, found = false;
        bool parentNamed = false;
        int materialRef = -1;
        zCModelNode* node = nullptr;
        zCTree<zCModelNode>* entry = nullptr;
        zCTree<zCModelNode>* parentEntry = nullptr;
        zSTRING line;
        while (!skip && Next(line)) {
            if (line.Contains("*NODE_NAME")) {
                if (node) continue; // the transform block repeats the name
                zSTRING apos;
                const zSTRING nodeName = NodeName(line, &apos);
                // Looks for the node in the tree the prototype already has. When the tree itself
                // is being read, a hit means that the file uses the name twice.
                entry = FindEntry(nodeName);
                found = entry != nullptr;
                if (found && readTree) {
                    Fail("D: zModelProto(zModelProto::ReadGeom): Same node-name used several times: " +
                         nodeName);
                    return;
                }
                // A known node starts with the parent it has in the prototype; a *NODE_PARENT line
                // further on replaces it.
                if (found && entry->parent && entry->parent->data) parentEntry = entry->parent;
                // A new node belongs to this import until AddNode takes it over or EndGeomobject
                // deletes it.
                node = found ? entry->data : new zCModelNode;
                node->nodeName = nodeName;
                // The name decides what a node may carry: BIP01 a track but no mesh, ZM_ a mesh
                // but no track, ZS_ a track but no mesh. Other names are skipped with a warning.
                // The first match counts, so a name that holds both ZM_ and ZS_ is treated as ZM_.
                if (nodeName.Contains("BIP01")) {
                    if (nodeName.Contains(" FOOTSTEPS") || nodeName.Contains("SCHRITTE")) skip = true;
                    noMesh = true;
                } else if (nodeName.Contains("ZM_")) {
                    // An apostrophe part that begins with 1 drops the object. Other parts do not
                    // matter, and a name without an apostrophe returns its full text here, which
                    // begins with its own letters.
                    if (apos.ToStdString().rfind('1', 0) == 0) skip = true;
                    noAni = true;
                    if (noMesh) skip = true;
                } else if (nodeName.Contains("ZS_")) {
                    noMesh = true;
                } else {
                    zerr.Warning(
                        "D: zModelProto(zModelProto::ReadGeom): skipping node, illegal node-name prefix: " +
                        nodeName);
                    skip = true;
                }
                // In a pure animation import a node that is missing from the prototype has nothing
                // to move.
                if (!found && !skip && !readTree && !readMesh) {
                    zerr.Warning(
                        "D: zModelProto(zModelProto::ReadGeom): skipping node, node is contained here, but "
                        "not in file 'meshAndTree': " +
                        nodeName);
                    skip = true;
                }
                // The object's opening line was read by Run, so this runs to the object's own
                // closing brace, and the loop ends through skip.
                if (skip) SkipBlock();
            } else if (line.Contains("*NODE_PARENT")) {
                parentNamed = true;
                // May be null when the parent is not in the tree. parentNamed then lets
                // EndGeomobject tell such a node from a true root.
                parentEntry = FindEntry(NodeName(line));
            } else if (line.Contains("*NODE_TM")) {
                if (!node) {
                    Fail("D: MDL: no mnode !!!");
                    return;
                }
                ReadNodeTM(node);
                if (!ok) break;
                if (parentEntry && parentEntry->data) {
                    // The pose relative to the parent: with pure translations, a parent at (0,
                    // 100, 0) and a node at (0, 130, 0) give (0, 30, 0). The parent's world matrix
                    // must already have been read, so parents come before children in the file.
                    node->trafo = parentEntry->data->trafoObjToWorld.Inverse() * node->trafoObjToWorld;
                } else {
                    node->trafo = node->trafoObjToWorld;
                    // A node without a parent gives its position to the prototype and keeps only
                    // the rotation in its local matrix. Its world matrix still holds the full
                    // position.
                    proto->rootNodeTrans = node->trafo.GetTranslation();
                    node->trafo.SetTranslation(zVEC3(0, 0, 0));
                }
                node->translation = node->trafo.GetTranslation();
            } else if (line.Contains("*MESH_ANIMATION")) {
                // The keywords *MESH_ANIMATION and *MESH_SOFTSKIN both contain *MESH, so the three
                // tests must run from the longer to the shorter text.
                if (noMesh || !node)
                    SkipBlock();
                else
                    ReadMeshAnimation(node);
            } else if (line.Contains("*MESH_SOFTSKIN")) {
                if (noMesh || !node) {
                    SkipBlock();
                } else {
                    // Tells ProcessMeshNode to put the mesh on the waiting list for its weights
                    // instead of building it now.
                    softSkin = true;
                    SetVisual(node, ReadMesh(node));
                }
            } else if (line.Contains("*MESH")) {
                if (noMesh || !node)
                    SkipBlock();
                else
                    SetVisual(node, ReadMesh(node));
            } else if (line.Contains("*WIREFRAME_COLOR")) {
                // Only the first colour line of an object makes a material. With this list filled,
                // AssignMeshNodeMaterials uses it in place of the material reference.
                if (currentMaterials.empty()) {
                    auto* m = new zCMaterial;
                    float r = 0, g = 0, b = 0;
                    if (!Float(TabWord(line, 3), r, "red") || !Float(TabWord(line, 5), g, "green") ||
                        !Float(TabWord(line, 7), b, "blue")) {
                        m->Release();
                        break;
                    }
                    m->color = zCOLOR(Byte(r), Byte(g), Byte(b), 255);
                    currentMaterials.push_back(m);
                    ownedWireframes.push_back(m);
                }
            } else if (line.Contains("*TM_ANIMATION")) {
                if (noAni) {
                    SkipBlock();
                } else {
                    // If an object has a second animation block, the second list replaces the
                    // first.
                    delete trafos;
                    trafos = ReadTMAnimation(node);
                }
            } else if (line.Contains("*MATERIAL_REF")) {
                if (!Int(WhiteWord(line, 2), materialRef, "material reference")) break;
                // -1 means no reference. Any other value must fit the material list, so that list
                // has to stand before the objects that refer to it.
                if (materialRef < -1 || materialRef >= int(materialList.size())) {
                    Fail("material reference outside the material list");
                    break;
                }
            } else if (line.Contains("*IK_JOINT")) {
                SkipBlock();
            } else if (line.Contains("{")) {
                SkipBlock();
            } else if (line.Contains("}")) {
                break;
            }
        }
        // The faces need their materials before EndGeomobject, because ProcessMeshNode may build
        // the final mesh from these polygons and then release them.
        if (ok) AssignPendingMaterials(materialRef);
        // After an error the face lists would otherwise outlive the meshes they point into.
        pending.clear();
        EndGeomobject(node, found, entry, parentEntry, parentNamed, skip, noMesh, softSkin, trafos, outEntry);
        currentMaterials.clear();
    }

    void EndGeomobject(zCModelNode* node, bool found, zCTree<zCModelNode>* entry,
                       zCTree<zCModelNode>* parentEntry, bool parentNamed, bool skip, bool noMesh,
                       bool softSkin, std::vector<zMAT4>*& trafos, zCTree<zCModelNode>*& outEntry) {
        // An object without a name has no node and therefore no mesh or track to dispose of.
        if (!node) return;
        // A mesh that moved to its parent bone or to the waiting list leaves nothing for the node
        // to show, so the node itself is skipped.
        if (ok && !skip && !noMesh) skip = ProcessMeshNode(node, parentEntry, softSkin, trafos);
        // Deletes only a node created by this object. One that was found in the tree belongs to
        // the prototype and stays.
        const auto drop = [&]() {
            delete trafos;
            trafos = nullptr;
            if (!found) delete node;
        };
        if (!ok) {
            drop();
            return;
        }
        // Without the tree flag the hierarchy is left as it is: a known node returns its entry so
        // that its track can be recorded, and a new one is dropped.
        if (!readTree) {
            if (!found || skip) {
                drop();
                return;
            }
            outEntry = entry;
            return;
        }
        if (skip) {
            drop();
            return;
        }
        if (noMesh) node->SetNodeVisualS(nullptr);
        if (parentEntry && parentEntry->data) {
            // From here the prototype holds the node, so the later ways out must not call drop.
            proto->AddNode(node, parentEntry->data);
        } else if (parentNamed) {
            // The parent was named but is not in the tree, perhaps because it was skipped itself.
            // This node is left out as well and the import goes on.
            zerr.Warning("D: zModel(zCModelProto::ReadGeomobj): skipping node, no parent found: " +
                         node->nodeName);
            drop();
            return;
        } else {
            // Only the first node added may lack a parent; a second root fails the import.
            if (proto->nodeList.GetNum() > 0) {
                Fail("D: zModel(zCModelProto::ReadGeomobj): more than 1 'BIP01' rootNode in hierarchy: " +
                     node->nodeName);
                drop();
                return;
            }
            proto->AddNode(node, nullptr);
        }
        // The node is already in the prototype at this point, so it is not deleted here. The track
        // list goes back to Run, which deletes it on an error.
        if (proto->nodeList.GetNum() > kMaxNodes) {
            Fail("more nodes than a model may have");
            return;
        }
        // AddNode has just put the node into the tree, so its entry is looked up by name.
        outEntry = proto->FindMeshTreeNode(node->nodeName);
    }

    static std::uint8_t Byte(float unit) {
        // Clamps and then cuts off the fraction: 0.5 gives 127.5 and so 127, 1.2 gives 255, and a
        // negative value gives 0.
        const float v = unit * 255.0f;
        return std::uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v));
    }

    // The node takes the mesh's reference; a chain behind an old visual goes with it.
    void ReleaseChain(zCVisual* v) {
        // Takes each visual out of the chain before releasing it, with the successor read
        // beforehand, so no neighbour keeps a link to a freed object. ForgetPending goes first
        // because the pending face lists point to polygons of these meshes.
        while (v) {
            ForgetPending(v);
            zCVisual* next = v->nextLODVisual;
            v->nextLODVisual = nullptr;
            if (next) next->prevLODVisual = nullptr;
            v->Release();
            v = next;
        }
    }
    void SetVisual(zCModelNode* node, zCVisual* v) {
        // Takes over the caller's reference without adding one. The old visual goes with
        // everything linked behind it, and a null v simply empties the node.
        if (node->visual) {
            zCVisual* old = node->visual;
            node->visual = nullptr;
            ReleaseChain(old);
        }
        node->visual = v;
    }

    // ---- materials -------------------------------------------------------------------------------
    std::vector<zCMaterial*> ownedWireframes; // unnamed materials: their creation reference

    void ReadMaterialList() {
        // A second material list replaces the first one, so the references that follow count in
        // the new list.
        for (auto& entry : materialList)
            entry.clear();
        materialList.clear();
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("*MATERIAL_COUNT")) {
                int n = 0;
                if (!Count(WhiteWord(line, 2), n, "material count")) return;
                // The stated count only reserves room. The list grows by the *MATERIAL blocks
                // actually found, and ReadGeomobject checks a reference against that size.
                materialList.reserve(std::size_t(n));
            } else if (line.Contains("*MATERIAL")) {
                // ReadMaterial appends to currentMaterials, directly or through its parts. The
                // result is stored as one entry, so entry i belongs to block i.
                currentMaterials.clear();
                ReadMaterial(0);
                materialList.push_back(currentMaterials);
                currentMaterials.clear();
            } else if (line.Contains("}")) {
                return;
            }
        }
    }

    void ReadMaterial(int depth) {
        if (depth >= kMaxMaterialDepth) {
            Fail("materials nested too deep");
            return;
        }
        zCMaterial* mat = nullptr;
        // The colour of a material whose block has no diffuse line: 150 of 255 in each channel.
        zVEC3 diffuse(150 / 255.0f, 150 / 255.0f, 150 / 255.0f);
        bool existing = false, named = false;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("*MATERIAL_NAME")) {
                // The file's base name goes in front, so materials with the same name in two files
                // stay apart: SKIN in the file BODY is BODY-SKIN.
                const zSTRING matName = baseName + "-" + Quoted(line);
                named = true;
                // Another name line in the same block gives up the material made for the earlier
                // one.
                if (mat && !existing) mat->Release();
                mat = nullptr;
                // A material already registered under this name is used as it stands. The rest of
                // the block is skipped, so its colour and texture are not changed from this file.
                if (zCMaterial* old = zCMaterial::SearchName(matName)) {
                    mat = old;
                    existing = true;
                    SkipBlock();
                    break;
                }
                mat = new zCMaterial(matName); // its creation reference keeps it registered
            } else if (line.Contains("*MATERIAL_DIFFUSE")) {
                if (!Triple(line, diffuse)) break;
            } else if (line.Contains("*MAP_DIFFUSE")) {
                ReadMapDiffuse(mat);
            } else if (line.Contains("*MAP_")) {
                SkipBlock();
            } else if (line.Contains("*NUMSUBMTLS")) {
                // A material with parts does not appear in the list itself; only its parts do.
                // With three parts the list has three entries, and a face with material id 2 gets
                // the last of them.
                if (mat && !existing) mat->Release();
                mat = nullptr;
                int n = 0;
                if (!Count(WhiteWord(line, 2), n, "sub-material count")) break;
                currentMaterials.reserve(std::size_t(n));
            } else if (line.Contains("*SUBMATERIAL")) {
                // The parts append to the same currentMaterials list, so deeper levels end up in
                // one flat list in file order.
                ReadMaterial(depth + 1);
            } else if (line.Contains("{")) {
                SkipBlock();
            } else if (line.Contains("}")) {
                // The colour is set at the closing brace, once the diffuse line has been seen. The
                // alpha value of the new material is kept.
                if (mat && !existing)
                    mat->color = zCOLOR(Byte(diffuse.x), Byte(diffuse.y), Byte(diffuse.z), mat->color.alpha);
                break;
            }
        }
        if (!ok) {
            // Gives back only a material created here; a registered one was not referenced by this
            // call.
            if (mat && !existing) mat->Release();
            return;
        }
        // Null after a block with parts, which has already added its entries through the nested
        // calls.
        if (!mat) return;
        if (!named || mat->GetName().IsEmpty()) {
            Fail("D: zModel(): material without name !");
            if (!existing) mat->Release();
            return;
        }
        mat->smooth = 1;
        currentMaterials.push_back(mat);
    }

    void ReadMapDiffuse(zCMaterial* mat) {
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("*BITMAP_FILTER")) {
            } else if (line.Contains("*BITMAP")) {
                // The test for *BITMAP_FILTER has to come before this one because it contains
                // *BITMAP. FilePart strips the folder, so the texture is named by its file alone
                // and not by a path on the exporting machine.
                const zSTRING texture = FilePart(Quoted(line));
                if (mat && !texture.IsEmpty()) mat->SetTexture(texture);
            } else if (line.Contains("*MAP_REFLECT")) {
                float strength = 0;
                if (!Float(WhiteWord(line, 2), strength, "reflection")) return;
                // A strength of 0 leaves the reflection settings of the material as they are.
                if (mat && strength != 0) {
                    mat->environmentalMapping = 1;
                    mat->environmentalMappingStrength = strength;
                }
            } else if (line.Contains("}")) {
                return;
            } else if (line.Contains("{")) {
                SkipBlock();
            }
        }
    }

    // ---- meshes ----------------------------------------------------------------------------------
    zCMesh* ReadMesh(zCModelNode* node) {
        // The caller gets the creation reference, or null after an error, when the half-read mesh
        // has been released here.
        auto* mesh = new zCMesh;
        // Base name and node name without a separator. ReadSoftSkinVertList puts together the same
        // text to find the mesh again, so the two must stay alike.
        mesh->meshName = baseName + node->nodeName;
        // -1 means that the count has not been read yet; the list readers refuse to start in that
        // case. A count of 0 is valid.
        int numVert = -1, numFaces = -1, numTVert = -1, numTFaces = -1;
        std::vector<MatIDEntry> faces;
        std::vector<zVEC2> tverts;
        zSTRING line;
        while (Next(line)) {
            const zSTRING value = BlankWord(line, 2);
            if (line.Contains("*MESH_NUMVERTEX")) {
                if (!Count(value, numVert, "vertex count")) break;
            } else if (line.Contains("*MESH_NUMFACES")) {
                if (!Count(value, numFaces, "face count")) break;
            } else if (line.Contains("*MESH_VERTEX_LIST")) {
                if (!ReadVertexList(mesh, numVert)) break;
            } else if (line.Contains("*MESH_FACE_LIST")) {
                if (!ReadFaceList(mesh, numFaces, faces)) break;
            } else if (line.Contains("*MESH_NUMTVERTEX")) {
                if (!Count(value, numTVert, "texture vertex count")) break;
            } else if (line.Contains("*MESH_NUMTVFACES")) {
                if (!Count(value, numTFaces, "texture face count")) break;
            } else if (line.Contains("*MESH_TVERTLIST")) {
                if (!ReadTVertexList(numTVert, tverts)) break;
            } else if (line.Contains("*MESH_TFACELIST")) {
                // Texture faces refer to faces and texture vertices, so both of those lists have
                // to come first in the mesh block.
                if (!ReadTFaceList(faces, tverts, numTFaces)) break;
            } else if (line.Contains("}")) {
                break;
            } else if (line.Contains("{")) {
                SkipBlock(); // normals and the like: not read, and their braces do not end the mesh
            }
        }
        if (!ok) {
            mesh->Release();
            return nullptr;
        }
        // the material reference and the wireframe colour follow the mesh in the file: the
        // faces get their materials when the whole object has been read
        pending.push_back({mesh, std::move(faces)});
        mesh->ResetStaticLight();
        return mesh;
    }

    bool ReadVertexList(zCMesh* mesh, int count) {
        if (count < 0) return Fail("vertex list before its count");
        // The face corners are indexes into a single list, so a second one would shift their
        // meaning.
        if (mesh->numVert > 0) return Fail("a second vertex list");
        // The limit is 0xFFFE, or 65534 vertices.
        if (count > 0xFFFE) return Fail("more vertices than a mesh may have");
        // An empty list still reserves one slot, so AllocVerts is not called with 0.
        mesh->AllocVerts(count > 0 ? count : 1);
        zSTRING line;
        for (int i = 0; i < count; ++i) {
            if (!Next(line)) return Fail("vertex list ends early");
            zVEC3 p;
            if (!line.Contains("*MESH_VERTEX")) return Fail("vertex count mismatch");
            if (!Float(TabWord(line, 7), p.x, "vertex x") || !Float(TabWord(line, 9), p.y, "vertex y") ||
                !Float(TabWord(line, 11), p.z, "vertex z"))
                return false;
            mesh->AddVertex(ConvertVec3(p));
        }
        // After the stated number of rows the next line must close the list. A further row means
        // that the count was too small; the end of the text is accepted.
        if (Next(line) && !line.Contains("}")) return Fail("vertex count mismatch");
        return ok;
    }

    static zSTRING CutBefore(const zSTRING& word, char letter) {
        // Cuts the number off before the letter of the next label: 12B with the letter B gives 12.
        // Without the letter the word stays as it is, and Int trims the blanks that are left.
        std::string s = word.ToStdString();
        const std::size_t at = s.find(letter);
        if (at != std::string::npos) s.resize(at);
        return zSTRING(s.c_str());
    }

    bool ReadFaceList(zCMesh* mesh, int count, std::vector<MatIDEntry>& faces) {
        if (count < 0) return Fail("face list before its count");
        // The position in faces ties the texture faces to the faces, which works only with a
        // single list.
        if (!faces.empty()) return Fail("a second face list");
        mesh->AllocPolys(count > 0 ? count : 1);
        zSTRING line;
        for (int i = 0; i < count; ++i) {
            if (!Next(line)) return Fail("face list ends early");
            if (!line.Contains("*MESH_FACE")) return Fail("face count mismatch");
            int a = 0, b = 0, c = 0;
            if (!Int(CutBefore(ColonWord(line, 6), 'B'), a, "corner A") ||
                !Int(CutBefore(ColonWord(line, 9), 'C'), b, "corner B") ||
                !Int(CutBefore(ColonWord(line, 12), 'A'), c, "corner C"))
                return false;
            // Corners are checked against the vertices read so far, so a face list that comes
            // before the vertex list fails on its first face.
            if (a < 0 || b < 0 || c < 0 || a >= mesh->numVert || b >= mesh->numVert || c >= mesh->numVert)
                return Fail("face corner outside the vertex list");
            // A face line without a material id belongs to material 0.
            int matID = 0;
            const std::string s = line.ToStdString();
            // The id is picked from the part of the line that begins at its keyword, so it does
            // not depend on how many words stand before it.
            const std::size_t at = s.find("*MESH_MTLID");
            if (at != std::string::npos) {
                if (!Int(WhiteWord(zSTRING(s.c_str() + at), 2), matID, "material id")) return false;
                if (matID < 0) return Fail("negative material id");
            }
            zCPolygon* poly = mesh->AddPoly(mesh->ShareVert(a), mesh->ShareVert(b), mesh->ShareVert(c));
            faces.push_back({poly, matID});
        }
        if (Next(line) && !line.Contains("}")) return Fail("face count mismatch");
        return ok;
    }

    bool ReadTVertexList(int count, std::vector<zVEC2>& tverts) {
        if (count < 0) return Fail("texture vertex list before its count");
        tverts.clear();
        tverts.reserve(std::size_t(count));
        zSTRING line;
        for (int i = 0; i < count; ++i) {
            if (!Next(line)) return Fail("texture vertex list ends early");
            if (!line.Contains("*MESH_TVERT")) return Fail("texture vertex count mismatch");
            float u = 0, v = 0;
            if (!Float(TabWord(line, 7), u, "u") || !Float(TabWord(line, 9), v, "v")) return false;
            // The v axis is turned over: a v of 0.25 in the file becomes 0.75.
            tverts.emplace_back(u, 1 - v);
        }
        if (Next(line) && !line.Contains("}")) return Fail("texture vertex count mismatch");
        return ok;
    }

    bool ReadTFaceList(const std::vector<MatIDEntry>& faces, const std::vector<zVEC2>& tverts, int count) {
        if (count < 0) return Fail("texture face list before its count");
        // Row i of the texture faces belongs to face i. Fewer rows than faces are allowed, and the
        // faces beyond them get no mapping from this list.
        if (count > int(faces.size())) return Fail("more texture faces than faces");
        zSTRING line;
        for (int i = 0; i < count; ++i) {
            if (!Next(line)) return Fail("texture face list ends early");
            if (!line.Contains("*MESH_TFACE")) return Fail("texture face count mismatch");
            int t[3] = {};
            if (!Int(TabWord(line, 7), t[0], "texture corner") ||
                !Int(TabWord(line, 9), t[1], "texture corner") ||
                !Int(TabWord(line, 11), t[2], "texture corner"))
                return false;
            // The corners index the texture vertices, which have their own numbering apart from
            // the mesh vertices.
            for (int k : t)
                if (k < 0 || k >= int(tverts.size()))
                    return Fail("texture corner outside the texture vertex list");
            faces[std::size_t(i)].poly->SetMapping(tverts[std::size_t(t[0])], tverts[std::size_t(t[1])],
                                                   tverts[std::size_t(t[2])]);
        }
        if (Next(line) && !line.Contains("}")) return Fail("texture face count mismatch");
        return ok;
    }

    struct PendingMesh {
        // Serves only as the key by which ForgetPending finds the entry; the materials are
        // assigned through the polygons in faces.
        zCMesh* mesh = nullptr;
        std::vector<MatIDEntry> faces;
    };
    std::vector<PendingMesh> pending; // meshes of the current object awaiting their materials
    void ForgetPending(const zCVisual* v) {
        // Runs from the back so that erasing an entry does not move those still to be visited. The
        // test before the decrement keeps the unsigned index from wrapping.
        for (std::size_t i = pending.size(); i-- > 0;)
            if (pending[i].mesh == v) pending.erase(pending.begin() + std::ptrdiff_t(i));
    }
    void AssignPendingMaterials(int materialRef) {
        for (PendingMesh& m : pending)
            AssignMeshNodeMaterials(m.faces, materialRef);
        pending.clear();
    }
    void AssignMeshNodeMaterials(const std::vector<MatIDEntry>& faces, int materialRefOfNode) {
        for (const MatIDEntry& f : faces) {
            zCMaterial* m = nullptr;
            // The wireframe material comes first, then the list named by the material reference.
            // An id beyond the list takes its first entry: with two materials, id 5 gets material
            // 0. ReadFaceList has already refused negative ids.
            if (!currentMaterials.empty()) {
                m = currentMaterials[std::size_t(f.matID) < currentMaterials.size() ? std::size_t(f.matID)
                                                                                    : 0];
            } else if (materialRefOfNode >= 0 && materialRefOfNode < int(materialList.size()) &&
                       !materialList[std::size_t(materialRefOfNode)].empty()) {
                const auto& list = materialList[std::size_t(materialRefOfNode)];
                m = list[std::size_t(f.matID) < list.size() ? std::size_t(f.matID) : 0];
            }
            if (!m) {
                // a face without any material still needs one to be drawn and built
                if (!fallback) fallback = new zCMaterial;
                m = fallback;
            }
            f.poly->SetMaterial(m);
        }
    }
    // Created by the first face that finds no material and then shared by all such faces of the
    // import. Finish gives its creation reference back.
    zCMaterial* fallback = nullptr;

    void ReadMeshAnimation(zCModelNode* node) {
        // The frames replace any single mesh the object had before this block.
        SetVisual(node, nullptr);
        int frame = 0;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("}")) break;
            if (!line.Contains("*MESH")) {
                if (line.Contains("{")) SkipBlock();
                continue;
            }
            // Counts the mesh blocks from 0 and compares them with the limits that ReadScene
            // shifted. With the limits 2 and 4, blocks 0 and 1 are skipped, blocks 2 to 4 are
            // read, and the rest is skipped.
            if (frame < firstFrame || frame > lastFrame) {
                SkipBlock();
            } else {
                zCMesh* mesh = ReadMesh(node);
                if (!mesh) return;
                // The first frame becomes the node's visual, and the later ones are linked behind
                // it as a chain in frame order. LoadMorphAsc hands this chain to its caller.
                if (!node->visual)
                    node->visual = mesh;
                else
                    node->visual->AddEndLODVisual(mesh);
            }
            ++frame;
        }
    }

    static void TransformChain(zCVisual* v, const zMAT4& m) {
        for (; v; v = v->nextLODVisual)
            if (auto* mesh = dynamic_cast<zCMesh*>(v)) {
                // The normals are computed again after the vertices have moved, for each mesh of
                // the chain.
                mesh->TransformAllVerts(m, 1);
                mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH);
            }
    }

    // 1 when the node's mesh went to its parent bone or to the soft-skin waiting list.
    bool ProcessMeshNode(zCModelNode* node, zCTree<zCModelNode>* parentEntry, bool softSkin,
                         const std::vector<zMAT4>* trafos) {
        bool merged = false;
        if (!node || !node->visual) return false;
        auto* mesh = dynamic_cast<zCMesh*>(node->visual);
        if (!mesh) return false;
        // Taken while the vertices still have their positions from the file, so that the boxes of
        // all meshes are joined in one common space. A mesh without faces or vertices does not
        // enlarge the box.
        if (mesh->numPoly > 0 && mesh->numVert > 0) {
            mesh->CalcBBox3D(1);
            proto->bbox3D.CalcGreaterBBox3D(mesh->bbox3D);
        }
        zCModelNode* parent = parentEntry ? parentEntry->data : nullptr;
        if (!softSkin) {
            // The file gives vertices in world space; the inverse world matrix moves them into the
            // space of the node.
            TransformChain(mesh, node->trafoObjToWorld.Inverse());
            // A still ZM_ mesh right below a BIP01 bone can go into the bone, provided that the
            // bone has no visual yet. A second such mesh below the same bone finds it taken and
            // keeps its own node.
            if (parent && !parent->visual && !trafos && node->nodeName.Contains("ZM_") &&
                !node->nodeName.Contains("ZS_") && parent->nodeName.Contains("BIP01")) {
                // Moves the vertices on from the node's space into the parent's, since the bone's
                // matrix will place them from now on.
                TransformChain(mesh, node->trafo);
                merged = true;
            }
            if (!morph) {
                auto* pm = new zCProgMeshProto;
                if (!zCProgMeshProto::BuildProgMeshProto(mesh, pm, nullptr, noLOD ? 5 : 4)) {
                    pm->Release();
                    Fail("the mesh of " + node->nodeName + " could not be built");
                    return false;
                }
                // Released only after the build, which reads from it. The chain behind it goes
                // too.
                SetVisual(node, nullptr); // the polygon mesh is not kept
                if (merged) {
                    // The bone takes the mesh through SetNodeVisualS, after which the creation
                    // reference is given back. In the other branch the node keeps that reference
                    // itself.
                    parent->SetNodeVisualS(pm);
                    pm->Release();
                } else {
                    node->visual = pm;
                }
            } else if (merged) {
                parent->visual = mesh; // the reference passes with the chain
                node->visual = nullptr;
            }
        } else if (!trafos) {
            merged = true;
            // The mesh reference moves from the node to the waiting list, where
            // ReadSoftSkinVertList picks it up by name. A soft skin with a track of its own does
            // not come here and stays on its node.
            proto->sourceMeshSoftAniList.InsertEnd(mesh);
            // Only the first mesh of a chain waits for weights; the meshes behind it are released.
            ReleaseChain(mesh->nextLODVisual);
            mesh->nextLODVisual = nullptr;
            node->visual = nullptr;
        }
        // Its reference has moved elsewhere by now, so deleting the skipped node must not touch
        // the mesh.
        if (merged) node->visual = nullptr;
        return merged;
    }

    // ---- soft skins ------------------------------------------------------------------------------
    struct Weights {
        // Room for the links of one vertex as read from a row, at most 16. After the cut in
        // ReadSoftSkinVertList at most three are used.
        zCMeshSoftSkin::zTWeightEntry entry[16];
        int count = 0;
    };

    void ReadSoftSkinVertList() {
        zSTRING line;
        // The block begins with the bare node name on a line of its own, without a keyword or
        // quotation marks.
        if (!Next(line)) {
            Fail("soft-skin block ends early");
            return;
        }
        std::string nodeName = line.ToStdString();
        nodeName.erase(0, nodeName.find_first_not_of(" \t"));
        while (!nodeName.empty() &&
               (nodeName.back() == ' ' || nodeName.back() == '\t' || nodeName.back() == '\r'))
            nodeName.pop_back();
        const zSTRING meshName = baseName + zSTRING(nodeName.c_str());
        zCMesh* mesh = nullptr;
        for (int i = 0; i < proto->sourceMeshSoftAniList.GetNum(); ++i)
            if (proto->sourceMeshSoftAniList[i] && proto->sourceMeshSoftAniList[i]->meshName == meshName) {
                // The last entry fills the gap and the last place is removed. That changes the
                // order of the list, which does not matter because it is searched by name.
                mesh = proto->sourceMeshSoftAniList[i];
                const int last = proto->sourceMeshSoftAniList.GetNum() - 1;
                proto->sourceMeshSoftAniList[i] = proto->sourceMeshSoftAniList[last];
                proto->sourceMeshSoftAniList.RemoveIndex(last);
                break;
            }
        if (!mesh) {
            zerr.Warning("D: MDL: soft-skin weights of a mesh that is not waiting for them: " + meshName);
            // Weights that no mesh is waiting for are passed over and the import continues, for
            // instance when the object was skipped.
            SeekClose();
            return;
        }
        // The reference taken from the list is now held here, so each of the many ways out
        // releases the mesh.
        std::unique_ptr<zCMesh, void (*)(zCMesh*)> hold(mesh, [](zCMesh* m) { m->Release(); });
        int n = 0;
        if (!Next(line) || !Count(line, n, "soft-skin vertex count")) {
            Fail("soft-skin vertex count missing");
            return;
        }
        // Row i holds the weights of vertex i, so the two counts have to be equal.
        if (n != mesh->numVert) {
            Fail("soft-skin vertex count differs from the mesh's");
            return;
        }
        std::vector<Weights> weights(static_cast<std::size_t>(n));
        std::vector<zCVertex*> sourceVerts(static_cast<std::size_t>(n), nullptr);
        int totalLinks = 0, maxLinks = 0;
        for (int i = 0; i < n; ++i) {
            if (!Next(line)) return;
            if (line.Contains("}")) {
                Fail("soft-skin vertex count mismatch");
                return;
            }
            // A row holds the link count, a tab, and then for each link a quoted node name, tabs
            // and a weight. An example with two links is 2, "BIP01", 0.7, "BIP01 HEAD", 0.3.
            std::string s = line.ToStdString();
            const std::size_t tab = s.find('\t');
            int links = 0;
            if (!Int(zSTRING(s.substr(0, tab).c_str()), links, "link count")) return;
            if (links < 0) {
                Fail("negative link count");
                return;
            }
            // Counts up to 16 links per vertex before the cut. The sum later serves as a lower
            // bound for the size of the weight stream.
            totalLinks += std::min(links, 16);
            maxLinks = std::max(maxLinks, links);
            sourceVerts[std::size_t(i)] = mesh->ShareVert(i);
            const zVEC3 pos = mesh->ShareVert(i)->position;
            const int k0 = std::min(links, 16);
            std::size_t q = s.find('"');
            if (q == std::string::npos && k0 > 0) {
                Fail("link without node name");
                return;
            }
            // Leaves the text starting right after the first opening quotation mark. In a row
            // without links there may be no mark; q + 1 then wraps to 0 and nothing is erased.
            s.erase(0, q + 1);
            Weights& r = weights[std::size_t(i)];
            for (int l = 0; l < k0; ++l) {
                const std::size_t close = s.find('"');
                if (close == std::string::npos) {
                    Fail("link without node name");
                    return;
                }
                const zSTRING linkNode(s.substr(0, close).c_str());
                // The weight runs from the first character after the tabs to the next tab or the
                // end of the row. If nothing follows the name, Float gets an empty word and fails.
                std::size_t w0 = s.find_first_not_of('\t', close + 1);
                std::size_t w1 = w0 == std::string::npos ? std::string::npos : s.find('\t', w0);
                float weight = 0;
                if (!Float(zSTRING(w0 == std::string::npos ? "" : s.substr(w0, w1 - w0).c_str()), weight,
                           "weight"))
                    return;
                int index = proto->FindNodeListIndex(linkNode);
                // The node index is stored in a byte, so 255 is the highest index that fits.
                if (index > 255) {
                    Fail("D: zModelProto(zCModelPrototype::ReadSoftSkinVertList): model has more than 256 "
                         "nodes");
                    return;
                }
                // An unknown bone is reported and its weight goes to node 0, so the vertex keeps
                // its number of links.
                if (index < 0) {
                    zerr.Warning(
                        "D: zModelProto(zCModelPrototype::ReadSoftSkinVertList): vertex is linked to "
                        "non-existant node: " +
                        linkNode);
                    index = 0;
                }
                zCMeshSoftSkin::zTWeightEntry& e = r.entry[l];
                e.weight = weight;
                e.nodeIndex = std::uint8_t(index);
                // Each link stores the vertex as seen from its own bone, by the bone's inverse
                // world matrix. The size test covers a prototype without nodes, which fails after
                // this loop.
                e.SetPos(index < proto->nodeList.GetNum()
                             ? proto->nodeList[index]->trafoObjToWorld.Inverse() * pos
                             : pos);
                // on to the next link's name
                const std::size_t open = s.find('"', close + 1);
                if (open == std::string::npos)
                    s.clear();
                else
                    s.erase(0, open + 1);
            }
            int k = k0;
            bool cut = false;
            // Looks for the first weight of at most 0.01, starting at the second link so that the
            // first one stays. That small entry is kept and everything behind it is dropped.
            for (int j = 1; j < k; ++j)
                if (r.entry[j].weight <= 0.01f) {
                    k = j + 1;
                    cut = true;
                    break;
                }
            const bool over = k > 3;
            // At most three links remain. The weight of the dropped ones is spread evenly: 0.5,
            // 0.2, 0.15, 0.15 keeps three with a sum of 0.85, and 0.05 is added to each, which
            // gives 0.55, 0.25 and 0.2.
            if (over) k = 3;
            if (cut || over) {
                float sum = 0;
                for (int j = 0; j < k; ++j)
                    sum += r.entry[j].weight;
                const float rest = 1 - sum;
                // Weights are only raised to reach a sum of 1 and not lowered. A row that lost no
                // links keeps the weights from the file.
                if (rest > 0)
                    for (int j = 0; j < k; ++j)
                        r.entry[j].weight += rest / float(k);
            }
            r.count = k;
        }
        if (proto->nodeList.GetNum() == 0) {
            Fail("soft skin without nodes");
            return;
        }
        // Leads from a vertex to its row of weights. The key is the pointer and not the index, so
        // the row is still found if the build puts the mesh's vertices in another order.
        std::unordered_map<const zCVertex*, int> sourceIndex;
        for (int i = 0; i < n; ++i)
            sourceIndex[sourceVerts[std::size_t(i)]] = i;

        auto* skin = new zCMeshSoftSkin;
        zCArray<int> remap;
        if (!zCProgMeshProto::BuildProgMeshProto(mesh, skin, &remap, noLOD ? 43 : 42)) {
            skin->Release();
            Fail("the soft skin could not be built");
            return;
        }
        const int numPos = skin->posList.GetNum();
        std::vector<int> recordOf(std::size_t(numPos), 0);
        int numWeights = 0;
        for (int i = 0; i < numPos; ++i) {
            // Position i of the skin comes from mesh vertex remap[i], and that vertex leads to its
            // row. One vertex may serve several positions. A position without a source vertex
            // fails the import.
            const int v = i < remap.GetNum() ? remap[i] : -1;
            auto it = v >= 0 && v < mesh->numVert ? sourceIndex.find(mesh->ShareVert(v)) : sourceIndex.end();
            if (it == sourceIndex.end()) {
                skin->Release();
                Fail("soft-skin positions do not match the mesh");
                return;
            }
            recordOf[std::size_t(i)] = it->second;
            numWeights += weights[std::size_t(it->second)].count;
        }
        // From here the prototype holds the skin, so the code after this point must not release
        // it.
        proto->meshSoftSkinList.InsertEnd(skin);
        skin->lodParams.morphFraction = 0.03f;
        skin->AllocVertWeightStream(numPos, std::max(numWeights, totalLinks));
        // The stream has no index: for each position in order it holds the number of links and
        // then the links. The order therefore has to match posList exactly.
        for (int i = 0; i < numPos; ++i) {
            const Weights& r = weights[std::size_t(recordOf[std::size_t(i)])];
            skin->AddNumWeightEntry(r.count);
            for (int j = 0; j < r.count; ++j)
                skin->AddWeightEntry(r.entry[j]);
        }
        // Comes after the stream is complete, and before the loop below that needs both lists.
        skin->BuildNodeIndexList();
        skin->BuildNodeOBBList();
        // The normals go into the space of the first link's bone, while the positions were stored
        // for each link. Positions without links keep their normal.
        for (int i = 0; i < numPos && i < skin->posNormalList.GetNum(); ++i) {
            const Weights& r = weights[std::size_t(recordOf[std::size_t(i)])];
            if (r.count < 1) continue;
            const int nodeIndex = r.entry[0].nodeIndex;
            if (nodeIndex >= proto->nodeList.GetNum()) continue;
            const zMAT4 inv = proto->nodeList[nodeIndex]->trafoObjToWorld.Inverse();
            skin->posNormalList[i] = inv.Rotate(skin->posNormalList[i]);
        }
        // Entry k of both lists belongs to the same node. The box moves into that node's space, as
        // the positions did.
        for (int k = 0; k < skin->nodeIndexList.GetNum() && k < skin->nodeOBBList.GetNum(); ++k) {
            const int nodeIndex = skin->nodeIndexList[k];
            if (nodeIndex >= 0 && nodeIndex < proto->nodeList.GetNum() && skin->nodeOBBList[k])
                skin->nodeOBBList[k]->Transform(proto->nodeList[nodeIndex]->trafoObjToWorld.Inverse());
        }
        if (zerr.GetFilterLevel() >= 5)
            zERR_MESSAGE(5, 0, "D: MDL: Parsed SoftSkin, maxLinks: " + zSTRING(maxLinks) + "(" + "3" + ")");
        // All rows have been read, so the next closing brace is the one that ends the block.
        SeekClose();
    }

    // ---- transform animation ---------------------------------------------------------------------
    std::vector<zMAT4>* ReadTMAnimation(zCModelNode* node) {
        // Counted before the list is allocated. With 10000 frames, 104 tracks need 1040000
        // matrices and pass the limit of 1048576; the 105th does not.
        trackMatrices += frameCount;
        if (trackMatrices > kMaxTrackMatrices) {
            Fail("transform tracks too long");
            return nullptr;
        }
        // Starts as identity because each kind of track fills only its own half: ReadTrack sets
        // the translation or the rotation and leaves the other alone. The two tracks may therefore
        // come in either order.
        auto* list = new std::vector<zMAT4>(std::size_t(frameCount), Alg_Identity3D());
        bool pos = false, rot = false;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("}")) break;
            if (line.Contains("*CONTROL_POS_TRACK")) {
                ReadTrack(*list, false);
                pos = true;
            } else if (line.Contains("*CONTROL_ROT_TRACK")) {
                ReadTrack(*list, true);
                rot = true;
            } else if (line.Contains("*CONTROL_")) {
                std::string s = line.ToStdString();
                const std::size_t star = s.find('*');
                // Other controller types give no samples. The node then uses its still pose for
                // that part, or has no track at all if neither kind was found.
                zerr.Warning("D: MDL: Skipped unsupported Controller: " +
                             zSTRING(s.substr(star + 1).c_str()));
                if (line.Contains("{")) SkipBlock();
            } else if (line.Contains("{")) {
                SkipBlock();
            }
        }
        if (!ok || !(pos || rot) || !node) {
            delete list;
            return nullptr;
        }
        // Signs, axis and angle come from the *NODE_TM block of this object, read just before.
        const zMAT4 s = Alg_Scaling3D(scaleSigns);
        const zMAT4 r0 = Alg_Rotation3DRad(node->nodeRotAxis, node->nodeRotAngle);
        for (zMAT4& m : *list) {
            // Each frame is put together like the still pose: signs, rotation, position. Whatever
            // half has no track is filled from the still pose, so a node with only rotations stays
            // where its matrix puts it.
            const zMAT4 t =
                Alg_Translation3D(pos ? m.GetTranslation() : node->trafoObjToWorld.GetTranslation());
            zMAT4 r = r0;
            if (rot) {
                r = m;
                r.SetTranslation(zVEC3(0, 0, 0));
            }
            m = t * r * s;
        }
        return list;
    }

    void ReadTrack(std::vector<zMAT4>& list, bool rotation) {
        // Rows are numbered by their order in the block. The time in the row is checked to be a
        // number but does not place the sample.
        int sample = -1;
        std::size_t next = 0;
        zSTRING line;
        while (Next(line)) {
            if (line.Contains("}")) return;
            ++sample;
            // Rows outside the range are passed over without parsing. The size test stops writing
            // when the list is full, while the loop still runs on to the closing brace.
            if (sample < firstFrame || sample > lastFrame || next >= list.size()) continue;
            zMAT4& m = list[next++];
            zVEC3 v;
            float time = 0;
            if (!Float(TabWord(line, 5), time, "sample time") || !Float(TabWord(line, 7), v.x, "sample x") ||
                !Float(TabWord(line, 9), v.y, "sample y") || !Float(TabWord(line, 11), v.z, "sample z"))
                return;
            if (!rotation) {
                m.SetTranslation(ConvertVec3(v));
                continue;
            }
            float angle = 0;
            if (!Float(TabWord(line, 13), angle, "sample angle")) return;
            // The same rule as in ReadNodeTM: a zero axis means no rotation.
            if (v.x == 0 && v.y == 0 && v.z == 0) v = zVEC3(1, 0, 0), angle = 0;
            const zVEC3 keep = m.GetTranslation();
            // Each row replaces the rotation and does not add to the row before. The new matrix
            // has no position of its own, so the one already stored is put back.
            m = Alg_Rotation3DRad(ConvertVec3(v), angle);
            m.SetTranslation(keep);
        }
    }

    void LocalizeTrafos(zCTree<zCModelNode>* entry, zCTree<zCModelNode>* parent, int depth) {
        if (!entry || depth > kMaxNodes) return;
        // Children go first. They need the parent's matrices in world space, and the parent's list
        // is rewritten further down in the parent's own call.
        for (zCTree<zCModelNode>* c = entry->firstChild; c; c = c->next)
            LocalizeTrafos(c, entry, depth + 1);
        zCModelNode* node = entry->data;
        if (!node || !node->nodeTrafoList) return;
        std::vector<zMAT4>* own = TrafosOf(node);
        // Turns world poses into poses relative to the parent, frame by frame: a parent at x 10
        // and a child at x 15 give 5. A parent without a track supplies its still world matrix for
        // every frame. The root keeps its world poses.
        if (own && parent && parent->data) {
            zCModelNode* p = parent->data;
            std::vector<zMAT4>* theirs = p->nodeTrafoList ? TrafosOf(p) : nullptr;
            const zMAT4 fixed = p->trafoObjToWorld.Inverse();
            for (std::size_t k = 0; k < own->size(); ++k)
                (*own)[k] = (theirs ? (*theirs)[k].Inverse() : fixed) * (*own)[k];
        }
        // Removes the pointer into the track list, which is deleted with the importer.
        node->nodeTrafoList = nullptr;
    }
    // Finds the list through the records, because the node itself holds only a pointer to the
    // matrices and not their number.
    std::vector<zMAT4>* TrafosOf(const zCModelNode* node) {
        for (NodeRecord& r : records)
            if (r.entry->data == node) return r.trafos;
        return nullptr;
    }

    zCModelAni* CreateAni(const zSTRING& aniName, const zSTRING& fileName) {
        auto* ani = new zCModelAni;
        ani->numFrames = std::int16_t(frameCount);
        // Both rates start out as the scene's speed, before AddTrafoMatrix is given the highest
        // rate the caller wants.
        ani->fpsRate = ani->fpsRateSource = frameRate;
        ani->numNodes = std::int16_t(records.size());
        std::vector<zMAT4*> rows;
        std::vector<zCTree<zCModelNode>*> entries;
        // Both lists are filled from the same records in the same order, so row i holds the
        // matrices of node i.
        for (NodeRecord& r : records) {
            rows.push_back(r.trafos->data());
            entries.push_back(r.entry);
        }
        ani->AddTrafoMatrix(rows.empty() ? nullptr : rows.data(), maxFps);
        ani->AddNodeList(entries.empty() ? nullptr : entries.data());
        zPATH path(fileName);
        // The file name without its folder, such as WALK.ASC. SaveMAN builds the path of the
        // source stamp from it.
        ani->ascName = baseName + "." + Upper(path.GetExt());
        ani->aniName = aniName;
        // Tested before AddAni so that a name already in use gets a message of its own.
        if (proto->SearchAni(aniName)) {
            ani->Release();
            Fail("D: zModel(zCModelPrototype::AddAni): ani already defined: " + aniName);
            return nullptr;
        }
        ani->AddRef(); // AddAni gives the table's reference back on refusal
        if (!proto->AddAni(ani)) {
            ani->Release();
            Fail("the animation could not be added");
            return nullptr;
        }
        // Gives back the extra reference. From here the prototype keeps the animation alive, and
        // the returned pointer carries no reference of its own.
        ani->Release();
        // The first node without a parent is the root of the animation.
        for (int i = 0; i < ani->numNodes; ++i)
            if (ani->nodeList[i] && !ani->nodeList[i]->parentNode) {
                ani->rootNodeIndex = i;
                break;
            }
        for (int i = 0; i < ani->numNodes; ++i) {
            const zSTRING& nodeName = ani->nodeList[i] ? ani->nodeList[i]->nodeName : zSTRING();
            const int index = proto->FindNodeListIndex(nodeName);
            // An unknown node is stored as -1 with a warning, so that nodeIndexList stays parallel
            // to nodeList.
            ani->nodeIndexList.InsertEnd(index);
            if (index < 0) zerr.Warning(zSTRING("D: shit: ") + "-1" + ", " + nodeName);
        }
        return ani;
    }

    int Finish(zCModelAni*& ani, const zSTRING& aniName, const zSTRING& fileName) {
        // The materials are released on success and on failure alike, which is why this stands
        // before the test of ok.
        for (auto& entry : materialList)
            entry.clear();
        materialList.clear();
        for (zCMaterial* m : ownedWireframes)
            m->Release(); // the polygons hold their own references
        ownedWireframes.clear();
        if (fallback) fallback->Release();
        fallback = nullptr;
        // The track lists are about to be deleted with the importer, so the nodes must not keep
        // pointers into them.
        if (!ok) {
            for (NodeRecord& r : records)
                if (r.entry && r.entry->data) r.entry->data->nodeTrafoList = nullptr;
            return 0;
        }
        // Must come before CreateAni, because the animation is built from the same lists and
        // expects them relative to the parent.
        LocalizeTrafos(&proto->meshTree, nullptr, 0);
        if (readAni) ani = CreateAni(aniName, fileName);
        if (!ok) return 0;
        // The lower corner still has the largest float value, so no mesh has enlarged the box. It
        // becomes an empty box at the origin, before the root position is subtracted below.
        if (readMesh && proto->bbox3D.mins.x >= 3.4028235e38f) {
            proto->bbox3D.mins = zVEC3(0, 0, 0);
            proto->bbox3D.maxs = zVEC3(0, 0, 0);
        }
        if (readTree) {
            // Computed once all nodes are in place. SaveMAN stores this number, and LoadMAN
            // compares it to see whether an animation fits the hierarchy.
            proto->CalcNodeListChecksum();
            // The root's position was taken out of its matrix, so the boxes move by the same
            // amount.
            proto->bbox3D.mins -= proto->rootNodeTrans;
            proto->bbox3D.maxs -= proto->rootNodeTrans;
            zTBBox3D& c = proto->bbox3DCollDet;
            // The collision box is a slimmer copy: half in x and z, 0.7 of the lower and 0.8 of
            // the upper y. A height range of -100 to 80 becomes -70 to 64.
            c = proto->bbox3D;
            c.mins.x *= 0.5f, c.maxs.x *= 0.5f;
            c.mins.z *= 0.5f, c.maxs.z *= 0.5f;
            c.mins.y *= 0.7f, c.maxs.y *= 0.8f;
        }
        return 1;
    }
};

void SplitLines(const std::string& text, std::vector<std::string>& lines) {
    // Takes line ends with or without a carriage return. Empty lines are kept so that the line
    // numbers in messages stay right; a final line end adds no extra line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // a NUL would cut the line short in the string class
        for (char& ch : l)
            if (ch == 0) ch = ' ';
        lines.push_back(std::move(l));
        start = end + 1;
    }
}

} // namespace

int zCModelImportASC::Import(zCModelPrototype* proto, zCModelAni*& ani, const zSTRING& text,
                             const zSTRING& fileName, const zSTRING& aniName, int firstFrame, int lastFrame,
                             int flags, float maxFps) {
    ani = nullptr;
    if (!proto) return 0;
    Importer imp(proto, fileName);
    SplitLines(text.ToStdString(), imp.lines);
    zPATH path(fileName);
    imp.baseName = Upper(path.GetFilename());
    imp.noLOD = Upper(path.GetDir()).Contains("NOLOD");
    imp.firstFrame = firstFrame;
    // With -1 the range runs to the end of the scene, whose number is known only after ReadScene.
    imp.lastFrame = lastFrame == -1 ? kLastFrameOfScene : lastFrame;
    imp.frameCount = imp.lastFrame - imp.firstFrame + 1;
    // A provisional length until the scene has been read. With the marker the sum is 1000000 for a
    // first frame of 0, which is out of range and becomes 1.
    if (imp.frameCount < 1 || imp.frameCount > 32767) imp.frameCount = 1;
    imp.maxFps = maxFps;
    // Without the node tree the file only lends its poses to this import (the tracks and the
    // meshes are made in its frames): the skeleton and the boxes stay the prototype's, as they
    // are when its compiled animations and meshes are read instead.
    struct NodePose {
        // These are the node fields that ReadGeomobject writes on a node it finds in the tree. A
        // new field written there for a known node needs a place here as well.
        zCModelNode* node;
        zMAT4 trafo, trafoObjToWorld;
        zVEC3 rotAxis, translation;
        float rotAngle;
    };
    std::vector<NodePose> poses;
    // When the tree is read, the new poses are the result and must stay; with an empty node list
    // there is nothing to keep.
    const bool keepSkeleton = !(flags & zASC_READ_TREE) && proto->nodeList.GetNum() > 0;
    const zVEC3 rootTrans = proto->rootNodeTrans;
    const zTBBox3D box = proto->bbox3D, collBox = proto->bbox3DCollDet;
    if (keepSkeleton)
        for (zCModelNode* n : proto->nodeList)
            poses.push_back(
                {n, n->trafo, n->trafoObjToWorld, n->nodeRotAxis, n->translation, n->nodeRotAngle});
    imp.Run(flags);
    // Called whether Run succeeded or not. The poses are put back only afterwards, because
    // LocalizeTrafos still works with the world matrices from this file.
    const int ok = imp.Finish(ani, aniName, fileName);
    if (keepSkeleton) {
        // Put back on failure too, so a broken animation file does not leave the skeleton in a
        // foreign pose.
        for (const NodePose& p : poses) {
            p.node->trafo = p.trafo;
            p.node->trafoObjToWorld = p.trafoObjToWorld;
            p.node->nodeRotAxis = p.rotAxis;
            p.node->translation = p.translation;
            p.node->nodeRotAngle = p.rotAngle;
        }
        proto->rootNodeTrans = rootTrans;
        proto->bbox3D = box;
        proto->bbox3DCollDet = collBox;
    }
    if (!ok) ani = nullptr;
    return ok;
}

int zCModelImportASC::Load3DSMAXAsc(zCModelPrototype* proto, zCModelAni*& ani, const zSTRING& fileName,
                                    const zSTRING& aniName, int firstFrame, int lastFrame, int flags,
                                    float maxFps) {
    ani = nullptr;
    // Uses the installed file factory if there is one and otherwise a file of the virtual file
    // system.
    auto make = [](const zSTRING& p) -> zFILE* {
        return zfactory ? zfactory->CreateZFile(p) : new zFILE_VDFS(p);
    };
    std::unique_ptr<zFILE> file(make(fileName));
    zSTRING used = fileName;
    if (!file || !file->Exists()) {
        zPATH path;
        const zSTRING dir = DirString(DIR_ANIMS);
        // If the path as given leads nowhere, the bare file name is looked up in the animation
        // folder. A result other than 0 means not found.
        if (path.SearchFile(Upper(FilePart(fileName)), dir, true) != 0) {
            zerr.Fault("D: MDL: zModel(zCModelProto::Load3DSMAXAsc): ASC not found: " + Upper(fileName));
            return 0;
        }
        used = path.GetPath();
        // The path that was found also goes to Import, which takes the base name and the NOLOD
        // test from it.
        file.reset(make(used));
    }
    if (!file || file->Open(false) != zFILE_OK) {
        zerr.Fault("C: could not open file " + used);
        return 0;
    }
    const long size = file->Size();
    // A negative size is an error result. Both cases are refused before memory for the content is
    // allocated.
    if (size < 0 || size > kMaxFileSize) {
        file->Close();
        zerr.Fault("D: MDL: ASC import: file too big: " + used);
        return 0;
    }
    std::string bytes(std::size_t(size), '\0');
    const long got = size > 0 ? file->Read(bytes.data(), size) : 0;
    file->Close();
    // A short read would look like a file that ends in the middle of a block, so it is refused
    // here.
    if (got != size) {
        zerr.Fault("D: MDL: ASC import: file cannot be read: " + used);
        return 0;
    }
    // The text is passed on as a C string, which would end at the first zero byte.
    for (char& ch : bytes)
        if (ch == 0) ch = ' ';
    return Import(proto, ani, zSTRING(bytes.c_str()), used, aniName, firstFrame, lastFrame, flags, maxFps);
}

int zCModelImportASC::LoadModelASC(zCModelPrototype* proto, const zSTRING& fileName) {
    if (!proto) return 0;
    // Prefers the compiled model and falls back on the ASCII source, after which the compiled file
    // is written for the next load.
    proto->SetFileSourceType(zCModelPrototype::zFROM_ASC);
    const zSTRING base = Upper(BaseName(fileName));
    const zSTRING compiled = base + ".MDL";
    {
        ChangeDir(DIR_COMPILED_ANIMS);
        zCFileBIN file(compiled);
        if (file.BinExists()) {
            zERR_MESSAGE(5, 0, "D: MDL: Loading Model-MDL '" + fileName + "'");
            int ok = file.BinOpen();
            // Hierarchy first, then meshes, in the order in which they are written further down. A
            // failed step skips the rest, and the file is closed in either case.
            ok = ok && proto->LoadMDH(file);
            ok = ok && zCModelMeshLib::LoadMDM(file, proto, nullptr, nullptr);
            file.BinClose();
            if (ok) {
                proto->SetModelProtoName(base);
                return 1;
            }
        }
    }
    // no valid compiled model: import the source and write it anew
    proto->Clear();
    // Set again after Clear, which also removes whatever a partly read compiled file left in the
    // prototype.
    proto->SetFileSourceType(zCModelPrototype::zFROM_ASC);
    proto->SetModelProtoName(base);
    zPATH path;
    if (path.SearchFile(Upper(FilePart(fileName)), DirString(DIR_ANIMS), true) != 0) {
        zerr.Fault("D: zModel(zCModelProto::LoadModelASC): ASC not found: " + Upper(fileName));
        return 0;
    }
    zERR_MESSAGE(2, zERR_BEGIN, "D: MDL: Loading Model-ASC '" + fileName + "' ...");
    zCModelAni* ani = nullptr;
    // Only frame 0 is read, for meshes and tree. Without the animation flag no animation is
    // created and ani stays null.
    const int ok =
        Load3DSMAXAsc(proto, ani, path.GetPath(), zSTRING(), 0, 0, zASC_READ_MESH | zASC_READ_TREE, -1);
    if (ok) {
        proto->hierarchySourceASC = Upper(FilePart(fileName));
        ChangeDir(DIR_COMPILED_ANIMS);
        zCFileBIN file;
        // The compiled file is only a by-product: if it cannot be created or closed, the imported
        // model is still returned as loaded.
        if (file.BinCreate(compiled)) {
            proto->SaveMDH(file);
            // A temporary library collects the prototype's meshes for saving and is released right
            // after.
            auto* lib = new zCModelMeshLib;
            lib->SetObjectName(base);
            lib->BuildFromModel(proto);
            lib->SaveMDM(file, proto);
            lib->Release();
            if (!file.BinClose())
                zerr.Warning("D: MDL: the compiled model could not be written: " + compiled);
        }
        proto->SetModelProtoName(base);
    }
    // Closes the message opened with zERR_BEGIN, on success and on failure.
    zERR_MESSAGE(2, zERR_END, "");
    return ok;
}

int zCModelImportASC::LoadMeshes(zCModelPrototype* proto, const zSTRING& fileName) {
    // Without the tree flag the meshes go to nodes the prototype already has, and objects with
    // unknown names are dropped. Import puts the poses and boxes back afterwards.
    zCModelAni* ani = nullptr;
    return Load3DSMAXAsc(proto, ani, fileName, zSTRING(), 0, 0, zASC_READ_MESH, -1);
}

zCMesh* zCModelImportASC::LoadMorphAsc(const zSTRING& fileName, int firstFrame, int lastFrame, float& fps) {
    // Set before anything can fail, and not replaced by the scene's frame speed.
    fps = 1;
    // A throwaway prototype holds the nodes during the import. With the morph flag the meshes stay
    // polygon meshes, linked frame by frame, instead of being built into their final form.
    auto* proto = new zCModelPrototype;
    zCModelAni* ani = nullptr;
    zCMesh* mesh = nullptr;
    if (zCModelImportASC::Load3DSMAXAsc(proto, ani, fileName, "0", firstFrame, lastFrame,
                                        zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE |
                                            zCModelImportASC::zASC_MORPH,
                                        -1))
        for (zCModelNode* n : proto->nodeList) {
            // Takes the first node that has a polygon mesh; the result is null if there is none or
            // the import failed.
            mesh = dynamic_cast<zCMesh*>(n->visual);
            if (mesh) {
                n->visual = nullptr; // the node's reference, and the chain behind it, pass to the caller
                break;
            }
        }
    // Releases the nodes and any other meshes. The chosen mesh has been taken off its node before,
    // so it is not released along with them.
    proto->Release();
    return mesh;
}

void zCModelImportASC::S_InstallLoaders() {
    // Registers the importer as a callback, so the morph mesh code can load ASCII files without
    // calling this class directly. It has to run before the first such load.
    zCMorphMeshProto::S_SetAscImport(&LoadMorphAsc);
}
