// The hierarchy file .MDH.
#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <vector>

using namespace zmodel_detail;

namespace {
// Stores a prototype's skeleton in a chunked binary file and rebuilds it from there. The overloads
// taking a name open and close the file, those taking a zCFileBIN handle its content. The first
// chunk holds version, nodes, boxes, root translation and checksum, the second a stamp of the
// ASCII source, the last marks the end. Reader and writer must keep the same field order. A load
// that returns 0 may leave nodes behind, which the caller has to clear before it imports the
// source.
constexpr std::uint16_t kChunkHierarchy = 0xD100;
constexpr std::uint16_t kChunkSource = 0xD110;
constexpr std::uint16_t kChunkEnd = 0xD120;
// Parent word of a node at the top of the tree. It cannot clash with an index: at most 0xFFFF
// nodes are written, so the highest index is 0xFFFE.
constexpr std::uint16_t kNoParent = 0xFFFF;
// name line (at least the line feed), parent index, transform
constexpr long kMinNodeBytes = 1 + 2 + 64;
} // namespace

int zCModelPrototype::SaveMDH() {
    const zSTRING name = modelProtoName + ".mdh";
    if (zerr.GetFilterLevel() >= 5)
        zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Saving Model-Hierarchy: " + name, 5);
    // The name carries no directory, so the compiled directory must be current before the file is
    // created.
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file;
    if (!file.BinCreate(name)) return 0;
    SaveMDH(file);
    return file.BinClose();
}

void zCModelPrototype::SaveMDH(zCFileBIN& file) {
    file.BinStartChunk(kChunkHierarchy);
    file.BinWriteInt(static_cast<std::int32_t>(GetMDHFileVersion()));
    if (nodeList.GetNum() > 0xFFFF) {
        // the count is a word: such a skeleton cannot be stored
        zerr.Fault("D: MDL: too many nodes for a hierarchy file: " + modelProtoName);
        file.BinDiscard();
        return;
    }
    file.BinWriteWord(static_cast<std::uint16_t>(nodeList.GetNum()));
    // Order matters: the loader accepts a parent only if it was read earlier, so a parent has to
    // stand before its children in nodeList.
    for (zCModelNode* n : nodeList) {
        file.BinWriteString(n->nodeName);
        std::uint16_t parent = kNoParent;
        if (n->parentNode) {
            const int i = FindNodeListIndex(n->parentNode->nodeName);
            if (i >= 0) parent = static_cast<std::uint16_t>(i);
        }
        file.BinWriteWord(parent);
        WriteMat(file, n->trafo);
    }
    WriteBox(file, bbox3D);
    WriteBox(file, bbox3DCollDet);
    file.BinWriteFloat(rootNodeTrans.x), file.BinWriteFloat(rootNodeTrans.y),
        file.BinWriteFloat(rootNodeTrans.z);
    file.BinWriteInt(static_cast<std::int32_t>(nodeListChecksum));
    file.BinStartChunk(kChunkSource);
    WriteSourceStamp(file, DirString(DIR_ANIMS) + hierarchySourceASC);
    file.BinStartChunk(kChunkEnd);
}

int zCModelPrototype::LoadMDH(const zSTRING& fileName) {
    zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Loading Model-Hierarchy: " + fileName, 5);
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file(fileName);
    if (!file.BinExists() || !file.BinOpen()) return 0;
    const int ok = LoadMDH(file);
    file.BinClose();
    return ok;
}

int zCModelPrototype::LoadMDH(zCFileBIN& file) {
    zSTRING fileName = file.BinGetFile() ? file.BinGetFile()->GetFilename() : zSTRING();
    SetModelProtoName(fileName);
    auto damaged = [&](const char* what) {
        zerr.Warning("D: MDL: damaged hierarchy file " + modelProtoName + ": " + what);
        return 0;
    };
    bool haveHierarchy = false;
    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        if (!file.BinOpenChunk(id, length)) break;
        switch (id) {
        case kChunkHierarchy: {
            std::int32_t version = 0;
            if (!file.BinReadInt(version)) return damaged("cut header");
            // Another version is no damage: the load gives up without a warning and leaves the old
            // nodes untouched.
            if (static_cast<std::uint32_t>(version) != GetMDHFileVersion()) return 0;
            std::uint16_t count = 0;
            if (!file.BinReadWord(count)) return damaged("cut header");
            // A node takes at least 67 bytes, so a count of 1000 needs 67000 left in the chunk.
            // Checked before the old nodes go and before memory is reserved by the count.
            if (static_cast<long>(count) * kMinNodeBytes > file.BinChunkRemaining())
                return damaged("node count beyond the chunk");
            // a second hierarchy chunk replaces the first
            for (zCModelNode* n : nodeList)
                delete n;
            nodeList.EmptyList();
            while (meshTree.firstChild)
                delete meshTree.firstChild;
            nodeList.AllocAbs(count);
            // trees[i] is the tree entry of nodeList[i]. Both grow by one per node, so one parent
            // index serves both.
            std::vector<zCTree<zCModelNode>*> trees;
            trees.reserve(count);
            for (int i = 0; i < count; ++i) {
                auto* node = new zCModelNode;
                std::uint16_t parent = kNoParent;
                if (!file.BinReadString(node->nodeName) || !file.BinReadWord(parent) ||
                    !ReadMat(file, node->trafo)) {
                    // This node is in no list yet, so it is freed here; those read before it stay
                    // in nodeList.
                    delete node;
                    return damaged("cut node");
                }
                // the parent is found by position: two nodes of one name stay apart
                if (parent != kNoParent && parent < trees.size()) {
                    node->parentNode = nodeList[parent];
                    trees.push_back(trees[parent]->AddChild(node));
                } else {
                    trees.push_back(meshTree.AddChild(node));
                }
                nodeList.InsertEnd(node);
            }
            std::int32_t crc = 0;
            if (!ReadBox(file, bbox3D) || !ReadBox(file, bbox3DCollDet) || !ReadVec(file, rootNodeTrans) ||
                !file.BinReadInt(crc))
                return damaged("cut boxes");
            nodeListChecksum = static_cast<std::uint32_t>(crc);
            haveHierarchy = true;
            file.BinSkipChunk();
            break;
        }
        case kChunkSource:
            if (s_autoConvertAnis) {
                zDATE date;
                zSTRING source;
                if (!file.BinReadSrcFileStats(date, source)) return damaged("cut source stamp");
                // The hierarchy chunk is written before the stamp, so a stale file is refused here
                // with its nodes already in the prototype.
                if (!SourceIsNotNewer(date, source)) return 0;
            }
            file.BinSkipChunk();
            break;
        case kChunkEnd:
            return haveHierarchy ? 1 : damaged("no hierarchy");
        default:
            file.BinSkipChunk();
            break;
        }
    }
    // A file without an end chunk still counts as loaded once its hierarchy was read in full.
    return haveHierarchy ? 1 : damaged("no hierarchy");
}
