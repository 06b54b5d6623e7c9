// Archives in every encoding through the archiver factory's reader from a memory stream: the
// objects are read into classes with every entry type and child objects, then released.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"

#include <vector>

namespace {

// The classes the test archives hold (same names, same entries), so their seeds read deeply.
class tArcNode : public zCObject {
    zCLASS_DECLARATION(tArcNode) public : tArcNode() = default;
    ~tArcNode() override {
        for (zCObject* k : kids)
            if (k) k->Release();
    }
    void Unarchive(zCArchiver& arc) override {
        arc.ReadInt("i", i);
        arc.ReadByte("by", by);
        arc.ReadWord("w", w);
        arc.ReadFloat("f", f);
        arc.ReadBool("flag", flag);
        arc.ReadString("s", s);
        float v[3];
        arc.ReadVec3Floats("v", v);
        std::uint8_t c[4];
        arc.ReadColorBytes("c", c);
        arc.ReadRaw("raw", raw, sizeof(raw));
        arc.ReadRawFloat("rf", rf, sizeof(rf));
        arc.ReadEnum("e", e);
        const int n = arc.ReadInt("numKids");
        for (int k = 0; k < n && k < 1000; ++k)
            kids.push_back(arc.ReadObject("kid" + zSTRING(k), nullptr));
    }
    int i = 0;
    std::uint8_t by = 0;
    std::uint16_t w = 0;
    float f = 0;
    int flag = 0;
    zSTRING s;
    unsigned char raw[5] = {};
    float rf[3] = {};
    int e = 0;
    std::vector<zCObject*> kids;
};

class tArcShared : public tArcNode {
    zCLASS_DECLARATION(tArcShared) public : void Unarchive(zCArchiver& arc) override {
        SetObjectName(arc.ReadString("name"));
        tArcNode::Unarchive(arc);
    }
};

class tArcTransient : public zCObject {
    zCLASS_DECLARATION(tArcTransient)
};

class tArcAbstract : public tArcNode {
    zCLASS_DECLARATION(tArcAbstract)
};

class tArcLeaf : public tArcAbstract {
    zCLASS_DECLARATION(tArcLeaf) public : void Unarchive(zCArchiver& arc) override {
        tArcNode::Unarchive(arc);
        arc.ReadInt("leafOnly", leafOnly);
    }
    int leafOnly = 0;
};

zCLASS_DEFINITION(tArcNode, zCObject, 0, 1);
zCLASS_DEFINITION(tArcShared, tArcNode, zCLASS_FLAG_SHARED, 2);
zCLASS_DEFINITION(tArcTransient, zCObject, zCLASS_FLAG_TRANSIENT, 0);
zCLASS_DEFINITION_ABSTRACT(tArcAbstract, tArcNode, 0, 3);
// an abstract class's maker is never called: named once so that nothing reads it as forgotten
[[maybe_unused]] zCObject* (*const kAbstractMaker)() = &tArcAbstract::_CreateNewInstance;
zCLASS_DEFINITION(tArcLeaf, tArcAbstract, 0, 4);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zCArchiveStreamMemory stream(data, size);
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0);
    if (!arc) return 0;
    // Every top-level object, then the rest of the archive chunk by chunk.
    std::vector<zCObject*> objects;
    for (int n = 0; n < 64 && !arc->EndOfArchive(); ++n) {
        zCObject* o = arc->ReadObject();
        if (!o) break;
        objects.push_back(o);
    }
    zSTRING name;
    std::uint16_t version = 0;
    for (int n = 0; n < 64 && arc->ReadChunkStart(name, version); ++n)
        arc->SkipOpenChunk();
    arc->Close();
    arc->Release();
    for (zCObject* o : objects)
        o->Release();
    return 0;
}
