// The model prototype: sharing by file name, reference counts, the animation table and
// overlays, node searches.
#include "engine/base/zChecksum.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelScript.h"
#include "engine/model/zModel_Internal.h"

#include <cstdio>
#include <cstring>

using namespace zmodel_detail;

// Keeps model prototypes in a global linked list, so that loading a file name a second time hands
// back the same object with one more reference. The constructor links a prototype in and the
// destructor takes it out. The skeleton is held twice, as nodeList for index order and ownership
// and as meshTree for the hierarchy, and AddNode fills both. Animations stay sorted by name for
// the binary search, and an overlay's table is reshaped to match its base slot by slot.
zCModelPrototype* zCModelPrototype::s_modelRoot = nullptr;
// While nonzero, LoadMDM compares a mesh library's stamp with its source and refuses a stale file.
int zCModelPrototype::s_autoConvertAnis = 1;
int zCModelPrototype::s_autoConvertMeshes = 0;
zCModelPrototype::zTLoader zCModelPrototype::s_scriptLoader = &zCModelScript::LoadModelScript;

// Null puts the default loader back, so Load can call the pointer untested.
void zCModelPrototype::S_SetScriptLoader(zTLoader loader) {
    s_scriptLoader = loader ? loader : &zCModelScript::LoadModelScript;
}

int zCModelPrototype::CompareAniNames(zCModelAni* const* a, zCModelAni* const* b) {
    // null slots of an overlay sort first; they are never searched for
    if (!*a || !*b) return (*a ? 1 : 0) - (*b ? 1 : 0);
    // Bytes decide first, then length: "WALK" and "WALK2" agree in 4 bytes, and 4 < 5 gives -1.
    // Sorting and SearchAniIndex have to share this order, or the search misses entries.
    const zSTRING& x = (*a)->aniName;
    const zSTRING& y = (*b)->aniName;
    const int n = x.Length() < y.Length() ? x.Length() : y.Length();
    const int c = std::memcmp(x.ToChar(), y.ToChar(), static_cast<std::size_t>(n));
    if (c != 0) return c < 0 ? -1 : 1;
    return x.Length() < y.Length() ? -1 : (x.Length() > y.Length() ? 1 : 0);
}

zCModelPrototype::zCModelPrototype() {
    protoAnis.SetCompare(&CompareAniNames);
    Init();
    next = s_modelRoot;
    if (s_modelRoot) s_modelRoot->prev = this;
    s_modelRoot = this;
}

// Releases none of the objects in the lists, so Clear gives them back before calling this.
void zCModelPrototype::Init() {
    protoAnis.DeleteList();
    modelEvents.DeleteList();
    nodeList.DeleteList();
    meshSoftSkinList.DeleteList();
    sourceMeshSoftAniList.DeleteList();
    bbox3D = zTBBox3D{};
    bbox3DCollDet = zTBBox3D{};
    rootNodeTrans = zVEC3(0, 0, 0);
    nodeListChecksum = 0;
    baseModelProto = nullptr;
    fileSourceType = zFROM_MDS;
    refCtr = 1;
    // The object's address serves as a name until a real one is set, which keeps unnamed
    // prototypes apart in SearchName. An object at address 4096 is listed as 4096.MDS.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    modelProtoName = buf;
    modelProtoFileName = modelProtoName + ".MDS";
}

zCModelPrototype::~zCModelPrototype() {
    // A holder that kept a reference would now hold a dangling pointer.
    if (refCtr-- != 1) zerr.Fault("D:zModel(zCModelProto::Destructor): Reference-Ctr not zero !");
    Clear();
    if (s_modelRoot == this)
        s_modelRoot = next;
    else if (prev)
        prev->next = next;
    if (next) next->prev = prev;
    next = prev = nullptr;
}

int zCModelPrototype::Release() {
    // The local copy is needed because the object is gone after the delete. The count is put back
    // to 1 first, since the destructor reports any other value as a reference still held.
    const int n = --refCtr;
    if (n <= 0) {
        refCtr = 1;
        delete this;
    }
    return n;
}

// A prototype found by name is returned as it is, and base is not looked at. A new one starts with
// a count of 1, which passes to the caller; on failure releasing it also unlinks it.
zCModelPrototype* zCModelPrototype::Load(const zSTRING& fileName, zCModelPrototype* base) {
    const zSTRING key = Upper(FilePart(fileName));
    if (zCModelPrototype* found = SearchName(key)) {
        found->AddRef();
        return found;
    }
    auto* proto = new zCModelPrototype;
    int ok = 0;
    if (fileName.Search(".ASC") >= 0)
        ok = zCModelImportASC::LoadModelASC(proto, fileName);
    else
        ok = s_scriptLoader(proto, fileName);
    if (!ok) {
        proto->Release();
        return nullptr;
    }
    if (base) proto->PrepareAsModelProtoOverlay(base);
    return proto;
}

int zCModelPrototype::NumInList() {
    int n = 0;
    for (zCModelPrototype* p = s_modelRoot; p; p = p->next)
        ++n;
    return n;
}

zCModelPrototype* zCModelPrototype::SearchName(const zSTRING& fileName) {
    const zSTRING key = Upper(fileName);
    for (zCModelPrototype* p = s_modelRoot; p; p = p->next)
        if (p->modelProtoFileName == key) return p;
    return nullptr;
}

// SearchName compares modelProtoFileName, so this and SetFileSourceType both rebuild it and may be
// called in either order. "wolf" gives WOLF.MDS, and after a switch to zFROM_ASC it is WOLF.ASC.
void zCModelPrototype::SetModelProtoName(const zSTRING& name) {
    modelProtoName = Upper(name);
    modelProtoFileName = modelProtoName + (fileSourceType == zFROM_ASC ? ".ASC" : ".MDS");
}

void zCModelPrototype::SetFileSourceType(zTFileSourceType type) {
    fileSourceType = type;
    modelProtoFileName = modelProtoName + (fileSourceType == zFROM_ASC ? ".ASC" : ".MDS");
}

zCModelNode* zCModelPrototype::SearchNode(const zSTRING& name) const {
    const int i = FindNodeListIndex(name);
    return i >= 0 ? nodeList[i] : nullptr;
}

int zCModelPrototype::FindNodeListIndex(const zSTRING& name) const {
    for (int i = 0; i < nodeList.GetNum(); ++i)
        if (nodeList[i]->nodeName == name) return i;
    return -1;
}

// Depth first, a node before its children, and the first match wins. A null start means the whole
// tree.
zCTree<zCModelNode>* zCModelPrototype::FindMeshTreeNode(const zSTRING& name, zCTree<zCModelNode>* start) {
    if (!start) start = &meshTree;
    if (start->data && start->data->nodeName == name) return start;
    for (zCTree<zCModelNode>* c = start->firstChild; c; c = c->next)
        if (zCTree<zCModelNode>* hit = FindMeshTreeNode(name, c)) return hit;
    return nullptr;
}

zCTree<zCModelNode>* zCModelPrototype::TreeNodeOf(const zCModelNode* node) {
    zCTree<zCModelNode>* hit = nullptr;
    meshTree.ForEachNode([&](zCTree<zCModelNode>* t) {
        if (!hit && t->data == node) hit = t;
    });
    return hit;
}

// The parent has to be in the tree already; if it is not found, the node becomes a root with no
// parentNode. The position in nodeList is the index mesh libraries store, so the order of calls
// matters. The prototype owns the node from here on, and Clear deletes it.
void zCModelPrototype::AddNode(zCModelNode* node, zCModelNode* parent) {
    zCTree<zCModelNode>* at = parent ? TreeNodeOf(parent) : nullptr;
    node->parentNode = at ? parent : nullptr;
    (at ? at : &meshTree)->AddChild(node);
    nodeList.InsertEnd(node);
}

int zCModelPrototype::SearchAniIndex(const zSTRING& name) const {
    const int count = protoAnis.GetNum();
    if (count <= 0) return -1;
    // CompareAniNames works on animation pointers, so the name is wrapped in a temporary one.
    zCModelAni probe;
    probe.aniName = name;
    zCModelAni* key = &probe;
    int low = 0, high = count - 1;
    int mid = (low + high) / 2;
    for (;;) {
        const int c = CompareAniNames(&key, &protoAnis[mid]);
        // One candidate is left, and it decides. With 5 entries and a key equal to the last, mid
        // runs 2, 3, 4, and at 4 low and high meet.
        if (high <= low) return c == 0 ? mid : -1;
        if (c > 0)
            low = mid + 1;
        else if (c == 0)
            return mid;
        else
            high = mid - 1;
        if (high < low) return -1;
        mid = (low + high) / 2;
    }
}

zCModelAni* zCModelPrototype::SearchAni(const zSTRING& name) const {
    const int i = SearchAniIndex(name);
    return i >= 0 ? protoAnis[i] : nullptr;
}

// Takes over the caller's reference even on failure: a duplicate is released here, so the caller
// must not use it after a 0.
int zCModelPrototype::AddAni(zCModelAni* ani) {
    if (!ani) return 0;
    for (zCModelAni* a : protoAnis)
        if (a && a->aniName == ani->aniName) {
            // a script that defines an animation twice fails that model only
            zerr.Fault("D: zModel(zCModelPrototype::AddAni): ani already defined: " + ani->aniName);
            ani->Release();
            return 0;
        }
    protoAnis.InsertSort(ani);
    return 1;
}

// Gives the overlay a table as long as the base's, with null where it has no animation of its own.
// For a base of A, B, C and an overlay with only C, the result is null, null, C, and C gets aniID
// 2.
int zCModelPrototype::PrepareAsModelProtoOverlay(zCModelPrototype* base) {
    if (!base) return 0;
    const zSTRING prefix = "D: ME: Loading overlay mds " + modelProtoName + " for base-mds " +
                           base->modelProtoName + " failed: ";
    if (protoAnis.GetNum() > base->protoAnis.GetNum()) {
        zerr.Fault(prefix + "overlay has more anis than base!");
        return 0;
    }
    zCArraySort<zCModelAni*> table;
    table.SetCompare(&CompareAniNames);
    table.SetNum(base->protoAnis.GetNum());
    for (zCModelAni*& slot : table)
        slot = nullptr;
    // The loop goes on after a miss, so that one load reports all the names the base lacks; the
    // old table then stays in place.
    bool missing = false;
    for (zCModelAni* ani : protoAnis) {
        if (!ani) continue;
        const int i = base->SearchAniIndex(ani->aniName);
        if (i < 0) {
            zerr.Fault(prefix + "ani in overlay not present in base: " + ani->aniName);
            missing = true;
            continue;
        }
        table[i] = ani;
        ani->aniID = i;
    }
    if (missing) return 0;
    protoAnis = std::move(table);
    protoAnis.SetCompare(&CompareAniNames);
    baseModelProto = base;
    return 1;
}

// Covers the node names in list order, so renaming or reordering nodes changes it and makes
// LoadMDM reject soft skins saved before. It has to run again once the node list changes.
void zCModelPrototype::CalcNodeListChecksum() {
    zCChecksum crc;
    crc.BeginChecksum();
    for (zCModelNode* n : nodeList)
        crc.CalcBufferChecksum(n->nodeName.ToChar(), static_cast<std::size_t>(n->nodeName.Length()));
    nodeListChecksum = crc.EndChecksum();
}

void zCModelPrototype::CollectNodeMeshes(zCArray<zCModelNode*>& out) const {
    for (zCModelNode* n : nodeList)
        if (n->visual && !zMdl_IsSlotNodeName(n->nodeName)) out.InsertEnd(n);
}

void zCModelPrototype::ReleaseMeshSoftSkinList() {
    for (zCMeshSoftSkin* s : meshSoftSkinList)
        if (s) s->Release();
    meshSoftSkinList.EmptyList();
}

void zCModelPrototype::ReleaseMeshes() {
    ReleaseMeshSoftSkinList();
    for (zCModelNode* n : nodeList)
        n->SetNodeVisualS(nullptr);
}

// The nodes are deleted through nodeList, and the tree then frees only its own links, whose data
// pointers are already stale. Init at the end also resets the name, so the prototype stays in the
// global list but is no longer found under its old one.
void zCModelPrototype::Clear() {
    ReleaseMeshSoftSkinList();
    for (zCModelNode* n : nodeList)
        n->SetNodeVisualS(nullptr);
    for (zCModelNode* n : nodeList)
        delete n;
    while (meshTree.firstChild)
        delete meshTree.firstChild; // unlinks itself, frees its subtree's tree nodes
    meshTree.data = nullptr;
    for (zCModelAni* a : protoAnis)
        if (a) a->Release();
    protoAnis.EmptyList();
    for (zCModelAniEvent* e : modelEvents)
        delete e;
    modelEvents.EmptyList();
    nodeList.EmptyList();
    for (zCMesh* m : sourceMeshSoftAniList)
        if (m) m->Release();
    sourceMeshSoftAniList.EmptyList();
    hierarchySourceASC = zSTRING();
    baseModelProto = nullptr;
    Init();
}

// Indents by two spaces per level. The top of meshTree carries no node and prints as %, and the
// nodes directly below it, having no parentNode, are marked as roots.
void zCModelPrototype::DescribeTree(zCTree<zCModelNode>* start, int depth) {
    if (!start) start = &meshTree;
    zSTRING line = "D: "; // the log's author tag
    for (int i = 0; i < 2 * depth; ++i)
        line += " ";
    line += "- ";
    if (start->data) {
        line += start->data->nodeName;
        if (!start->data->parentNode) line += " (root)";
    } else {
        line += "%";
    }
    zerr.Report(zERR_TYPE_INFO, 0, line + ".", 5);
    for (zCTree<zCModelNode>* c = start->firstChild; c; c = c->next)
        DescribeTree(c, depth + 1);
}
