// The compiled model files: hierarchy .MDH, animation .MAN and mesh library .MDM, byte for byte,
// with their version checks and damaged copies.
#include "tests/engine/model/model_support.h"

namespace {

using namespace mdltest;

// Every shortened copy and a copy with each byte flipped in turn; load must never crash and
// shortened copies must never load.
template <class Load>
void EveryDamage(const std::string& bytes, const std::function<void(const std::string&)>& write, Load load,
                 std::size_t keepAtLeast) {
    // With keepAtLeast 1 a file of 100 bytes is cut to lengths 0 to 98, so the copy that lacks
    // only its last byte is not tried.
    for (std::size_t n = 0; n + keepAtLeast < bytes.size(); ++n) {
        write(bytes.substr(0, n));
        EXPECT_EQ(load(), 0) << "cut at " << n;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A fresh copy each round, so exactly one byte differs from the good file. The mask is not
        // zero, so the byte always changes.
        std::string b = bytes;
        b[i] = char(b[i] ^ 0xA5);
        write(b);
        (void)load(); // either result, but no crash, overrun or hang
    }
}

struct ModelFileTest : ModelTest {};

// ---- .MDH ------------------------------------------------------------------------------------

TEST_F(ModelFileTest, HierarchyRoundTripsByteForByte) {
    zCModelPrototype* p = Skeleton("HUM");
    ASSERT_EQ(p->SaveMDH(), 1);
    const std::string a = Compiled("HUM.mdh");
    ASSERT_GT(a.size(), 20u);
    // A chunk is two id bytes, four length bytes and its data, low byte first. The version 3
    // therefore stands at offset 6 and the node count 3 at offset 10, followed by the first node's
    // name, a newline and its parent index, FF FF for none. The lengths are given to std::string
    // because the literals contain zero bytes.
    EXPECT_EQ(a.substr(0, 2), std::string("\x00\xD1", 2));
    EXPECT_EQ(a.substr(6, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(a.substr(10, 2), std::string("\x03\0", 2));
    EXPECT_EQ(a.substr(12, 5), "N1\n\xFF\xFF");
    EXPECT_EQ(a.substr(a.size() - 6), std::string("\x20\xD1\0\0\0\0", 6));

    zCModelPrototype* q = Proto("OTHER");
    ASSERT_EQ(q->LoadMDH("HUM.MDH"), 1);
    // Loading renames the prototype: it was made as OTHER and takes its name from the file.
    EXPECT_EQ(q->GetModelProtoName(), "HUM");
    EXPECT_EQ(q->GetModelProtoFileName(), "HUM.MDS");
    ASSERT_EQ(q->nodeList.GetNum(), 3);
    EXPECT_EQ(q->nodeList[2]->nodeName, "N3");
    EXPECT_EQ(q->nodeList[2]->parentNode, q->nodeList[0]);
    EXPECT_EQ(q->nodeList[2]->trafo.GetTranslation().z, 2.0f);
    EXPECT_EQ(q->meshTree.firstChild->data, q->nodeList[0]);
    // A later sibling goes in front: the list order is N1, N2, N3, yet N3 is the first child of N1
    // and N2 follows it.
    EXPECT_EQ(q->meshTree.firstChild->firstChild->data->nodeName, "N3");
    EXPECT_EQ(q->meshTree.firstChild->firstChild->next->data->nodeName, "N2");
    EXPECT_EQ(q->nodeListChecksum, p->nodeListChecksum);
    EXPECT_EQ(q->bbox3DCollDet.mins.z, -9.0f);
    EXPECT_EQ(q->rootNodeTrans.z, 0.125f);
    // The source name is set by hand because the whole files are compared, source chunk included.
    // The new prototype name only selects the file written and must not show in its bytes.
    q->hierarchySourceASC = "HUM_BODY.ASC";
    q->SetModelProtoName("HUM2");
    ASSERT_EQ(q->SaveMDH(), 1);
    EXPECT_EQ(Compiled("HUM2.mdh"), a);
}

TEST_F(ModelFileTest, HierarchyVersionParentsAndTrailingChunks) {
    zCModelPrototype* p = Skeleton("HUM");
    ASSERT_EQ(p->SaveMDH(), 1);
    std::string a = Compiled("HUM.mdh");

    std::string v4 = a;
    v4[6] = 4;
    WriteCompiled("V4.MDH", v4);
    EXPECT_EQ(Proto("X")->LoadMDH("V4.MDH"), 0);
    EXPECT_EQ(Proto("X")->LoadMDH("NONE.MDH"), 0);

    // N3's parent index 2 is not below the count read so far: N3 becomes a top node
    std::string bad = a;
    // Steps over the name and its newline to the low byte of N3's parent index.
    const std::size_t n3 = bad.find("N3\n") + 3;
    bad[n3] = 2;
    // Appends a complete further chunk behind the end chunk: two id bytes, a length of 2 and two
    // data bytes, eight in all.
    WriteCompiled("P.MDH", bad + std::string("\x00\xB1\x02\0\0\0xx", 8));
    zCModelPrototype* q = Proto("Q");
    ASSERT_EQ(q->LoadMDH("P.MDH"), 1) << "chunks after the end chunk stay unread";
    EXPECT_EQ(q->nodeList[2]->parentNode, nullptr);
    EXPECT_EQ(q->meshTree.firstChild->data->nodeName, "N3") << "the later top node comes first";
    EXPECT_EQ(q->meshTree.firstChild->next->data->nodeName, "N1");

    // a node count beyond the chunk
    std::string count = a;
    // Raises the count from 3 to 65535 while the chunk still holds three nodes.
    count[10] = char(0xFF), count[11] = char(0xFF);
    WriteCompiled("C.MDH", count);
    EXPECT_EQ(Proto("C")->LoadMDH("C.MDH"), 0);
    EXPECT_TRUE(Logged("node count beyond the chunk"));
}

TEST_F(ModelFileTest, DamagedHierarchiesAreRejected) {
    zCModelPrototype* p = Skeleton("HUM");
    ASSERT_EQ(p->SaveMDH(), 1);
    const std::string a = Compiled("HUM.mdh");
    // the source chunk and the end chunk may be lost: the hierarchy itself is complete
    const std::size_t src = a.find(std::string("\x10\xD1", 2));
    EveryDamage(
        a.substr(0, src), [&](const std::string& b) { WriteCompiled("D.MDH", b); },
        [&] {
            // A new prototype for each damaged copy, so nothing half read carries over into the
            // next load.
            zCModelPrototype* q = new zCModelPrototype;
            const int r = q->LoadMDH("D.MDH");
            q->Release();
            return r;
        },
        1);
}

// ---- .MAN ------------------------------------------------------------------------------------

struct ManTest : ModelFileTest {
    zCModelPrototype* p = nullptr;
    zCModelAni* a = nullptr;
    void SetUp() override {
        ModelFileTest::SetUp();
        // The skeleton comes first because FillSamples lays out the samples for its nodes: four
        // frames of three nodes here.
        p = Skeleton("HUM");
        a = Ani("S_RUN");
        FillSamples(a, 4, p);
        a->layer = 2;
        a->nextAniName = "S_RUN";
        a->ascName = "HUM_RUN.ASC";
        a->aniBBox3DObjSpace.mins = zVEC3(-1, 0, -1), a->aniBBox3DObjSpace.maxs = zVEC3(1, 2, 1);
        p->AddAni(a);
    }
    void Events(int n) {
        delete[] a->aniEvents;
        a->aniEvents = new zCModelAniEvent[std::size_t(n)];
        a->numAniEvents = n;
        for (int i = 0; i < n; ++i) {
            zCModelAniEvent& e = a->aniEvents[i];
            e.aniEventType = zMDL_EVENT_SOUND;
            // Frame number and strings differ from one another, so a record or string read from
            // the wrong place shows up.
            e.frameNr = i;
            e.tagString = "DEF_HIT";
            for (int k = 0; k < 4; ++k)
                e.string[k] = zSTRING("S") + zSTRING(k);
            e.value1 = 1, e.value2 = 2, e.value3 = 3, e.value4 = 4.5f;
        }
    }
    // The file on disk is HUM-S_RUN.man: the prototype's name is put in front of the one asked
    // for. With an empty definition the loader does not compare the stored one, so tests of other
    // refusals are not stopped by it.
    int Load(zCModelAni& into, const char* def = "") { return into.LoadMAN("S_RUN.MAN", p, def); }
};

TEST_F(ManTest, RoundTripsByteForByteWithEvents) {
    Events(2);
    ASSERT_EQ(a->SaveMAN(p, "ani (\"S_RUN\" 1 \"S_RUN\" 0.1 0.1 M. \"HUM_RUN.ASC\" F 0 3)"), 1);
    const std::string bytes = Compiled("HUM-S_RUN.man");
    // The opening chunk has no data, so the next one starts at offset 6 and its data at 12, where
    // the version, 12, is stored.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\xA0\0\0\0\0\x20\xA0", 8));
    EXPECT_EQ(bytes.substr(12, 2), std::string("\x0C\0", 2));
    // the reserved last word of the second event record is 0, then the data chunk
    const std::size_t data = bytes.find(std::string("\x90\xA0", 2));
    ASSERT_NE(data, std::string::npos);
    // 4.5f is 00 00 90 40 with the low byte first, the value4 that Events gave to the last record.
    EXPECT_EQ(bytes.substr(data - 8, 8), std::string("\0\0\x90\x40\0\0\0\0", 8));

    tRef<zCModelAni> back(new zCModelAni);
    ASSERT_EQ(Load(*back), 1);
    EXPECT_EQ(back->aniName, "S_RUN");
    EXPECT_EQ(back->layer, 2);
    EXPECT_EQ(back->numFrames, 4);
    EXPECT_EQ(back->numNodes, 3);
    EXPECT_EQ(back->rootNodeIndex, 0);
    // The file holds node indices; the loader turns them into pointers to the nodes of the
    // prototype passed in.
    EXPECT_EQ(back->nodeList[2], p->nodeList[2]);
    ASSERT_EQ(back->numAniEvents, 2);
    EXPECT_EQ(back->aniEvents[1].string[3], "S3");
    EXPECT_EQ(back->aniEvents[1].frameNr, 1);
    EXPECT_EQ(back->aniEvents[1].value4, 4.5f);
    EXPECT_EQ(back->flags & zMDL_ANIFLAG_ROOTRETURNS, 0) << "flags are the script's, not the file's";
    // Source name and definition text must equal those of the first save, since the two files are
    // compared whole.
    back->ascName = a->ascName;
    ASSERT_EQ(back->SaveMAN(p, "ani (\"S_RUN\" 1 \"S_RUN\" 0.1 0.1 M. \"HUM_RUN.ASC\" F 0 3)"), 1);
    EXPECT_EQ(Compiled("HUM-S_RUN.man"), bytes);
}

TEST_F(ManTest, WithoutEventsNoEventChunkAndOwnEventsStay) {
    ASSERT_EQ(a->SaveMAN(p, ""), 1);
    EXPECT_EQ(Compiled("HUM-S_RUN.man").find(std::string("\x30\xA0", 2)), std::string::npos);
    tRef<zCModelAni> back(new zCModelAni);
    // An event already present before the load shows that a file without an event chunk leaves the
    // animation's own events alone.
    back->aniEvents = new zCModelAniEvent[1];
    back->numAniEvents = 1;
    ASSERT_EQ(Load(*back), 1);
    EXPECT_EQ(back->numAniEvents, 1);
}

TEST_F(ManTest, RejectsWhatDoesNotFit) {
    Events(1);
    ASSERT_EQ(a->SaveMAN(p, "DEF A"), 1);
    const std::string bytes = Compiled("HUM-S_RUN.man");
    tRef<zCModelAni> back(new zCModelAni);
    // A marker: if a refused load had written into the animation, this name would be gone.
    back->aniName = "UNTOUCHED";

    EXPECT_EQ(Load(*back, "DEF B"), 0) << "changed definition";
    EXPECT_EQ(Load(*back, "DEF A"), 1);
    // The successful load has replaced the name, so the marker is set again before the next
    // refusal.
    back->aniName = "UNTOUCHED";
    std::string v11 = bytes;
    // Offset 12 is the low byte of the version. The definition passed below is empty, so the
    // version alone causes the refusal.
    v11[12] = 11;
    WriteCompiled("HUM-S_RUN.man", v11);
    EXPECT_EQ(Load(*back), 0) << "version 11";
    EXPECT_EQ(back->aniName, "UNTOUCHED");

    // another hierarchy
    p->nodeListChecksum ^= 1;
    // The good bytes return, so the prototype's changed checksum is the only thing that does not
    // fit.
    WriteCompiled("HUM-S_RUN.man", bytes);
    EXPECT_EQ(Load(*back), 0);
    EXPECT_TRUE(Logged("incompatible to 'meshAndTree', converting ASC"));
    // Flipping the same bit twice restores the checksum, which the cases below need to get as far
    // as the node indices.
    p->nodeListChecksum ^= 1;

    // a later node index out of range repeats the previous node; the first has none to repeat
    const std::size_t data = bytes.find(std::string("\x90\xA0", 2)) + 6 + 4;
    std::string later = bytes;
    later[data + 8] = 9;
    WriteCompiled("HUM-S_RUN.man", later);
    ASSERT_EQ(Load(*back), 1);
    EXPECT_EQ(back->nodeList[2], p->nodeList[1]);
    EXPECT_TRUE(Logged("Node not found in Mesh/Tree"));
    std::string first = bytes;
    first[data + 3] = char(0x80); // negative
    WriteCompiled("HUM-S_RUN.man", first);
    EXPECT_EQ(Load(*back), 0);

    // too many events for the 6-bit count
    std::string events = bytes;
    const std::size_t ev = events.find(std::string("\x30\xA0", 2)) + 6;
    // The low byte of the event count: six bits hold at most 63, so 64 is the first count that
    // does not fit.
    events[ev] = 64;
    WriteCompiled("HUM-S_RUN.man", events);
    EXPECT_EQ(Load(*back), 0);

    EXPECT_EQ(back->LoadMAN("NONE.MAN", p, ""), 0);
}

TEST_F(ManTest, DamagedAnimationFilesAreRejected) {
    Events(2);
    ASSERT_EQ(a->SaveMAN(p, ""), 1);
    const std::string bytes = Compiled("HUM-S_RUN.man");
    EveryDamage(
        bytes, [&](const std::string& b) { WriteCompiled("HUM-S_RUN.man", b); },
        [&] {
            // A new animation each time, so events or nodes from one damaged copy cannot help the
            // next one load.
            tRef<zCModelAni> back(new zCModelAni);
            return Load(*back);
        },
        1);
}

// ---- .MDM ------------------------------------------------------------------------------------

struct MdmTest : ModelFileTest {
    zCModelPrototype* p = nullptr;
    void SetUp() override {
        ModelFileTest::SetUp();
        p = Skeleton("HUM_BODY");
        // A slot node that carries a mesh as well, so the tests can show that BuildFromModel
        // leaves it out while it takes N2.
        Node(p, "ZS_HEAD", "N1");
        zCProgMeshProto* cube = Cube();
        p->nodeList[1]->SetNodeVisualS(cube);
        p->SearchNode("ZS_HEAD")->SetNodeVisualS(cube);
        cube->Release();
        p->meshSoftSkinList.InsertEnd(Skin());
    }
    tRef<zCModelMeshLib> Library() {
        tRef<zCModelMeshLib> lib(new zCModelMeshLib);
        lib->BuildFromModel(p);
        return lib;
    }
};

TEST_F(MdmTest, RoundTripsByteForByte) {
    std::string bytes;
    {
        // The inner block ends the built library's life. LoadMDM returns a living library of the
        // same name without reading the file, so the load below would otherwise not test the
        // reader.
        auto lib = Library();
        EXPECT_EQ(lib->GetObjectName(), "HUM_BODY");
        ASSERT_EQ(lib->meshNodeList.GetNum(), 1) << "slot nodes never enter a library";
        EXPECT_EQ(lib->meshNodeList[0].nodeIndex, 1);
        ASSERT_EQ(lib->SaveMDM(p), 1);
        bytes = Compiled("HUM_BODY.mdm");
    }
    // After the id and the length of 4 come the four version bytes at offsets 6 to 9; a changed
    // byte 6 makes the load fail with "wrong version".
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x00\xD0\x04\0\0\0\x06\x05\x09\x04", 10));
    EXPECT_NE(bytes.find(std::string("\x20\xD0", 2)), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x40\xD0\0\0\0\0", 6));

    zCModelMeshLib* back = nullptr;
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", p, nullptr, &back), 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meshNodeList.GetNum(), 1);
    EXPECT_EQ(back->meshNodeList[0].nodeIndex, 1);
    ASSERT_EQ(back->meshSoftSkinList.GetNum(), 1);
    EXPECT_EQ(back->meshSoftSkinList[0]->GetObjectName(), "HUM_BODY");
    // saving what was read gives the same file
    zCModelPrototype* q = Skeleton("HUM_BODY2");
    back->ApplyToModel(q);
    // The same pointer on both sides: applying a library shares its meshes instead of copying
    // them.
    EXPECT_EQ(q->nodeList[1]->visual, back->meshNodeList[0].visual);
    EXPECT_EQ(q->meshSoftSkinList.GetNum(), 1);
    ASSERT_EQ(back->SaveMDM(q), 1);
    EXPECT_EQ(Compiled("HUM_BODY.mdm"), bytes);

    // a second load by name finds the living library without reading the file
    WriteCompiled("HUM_BODY.mdm", "");
    zCModelMeshLib* again = nullptr;
    // Taken before the repeated loads: a load that hands out the library adds one reference, which
    // the caller must release, and a load without an out pointer adds none.
    const int refs = back->GetRefCtr();
    // The folder and the lower case do not matter for finding the living library.
    ASSERT_EQ(zCModelMeshLib::LoadMDM("anims\\hum_body.mdm", p, nullptr, &again), 1);
    EXPECT_EQ(again, back);
    EXPECT_EQ(back->GetRefCtr(), refs + 1);
    again->Release();
    // applied to a prototype without taking the library: its count stays
    zCModelPrototype* r = Skeleton("HUM_BODY3");
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", r, nullptr, nullptr), 1);
    EXPECT_EQ(r->nodeList[1]->visual, back->meshNodeList[0].visual);
    EXPECT_EQ(back->GetRefCtr(), refs);
    back->Release();
}

TEST_F(MdmTest, EmptyPartsWriteNoChunks) {
    tRef<zCModelMeshLib> lib(new zCModelMeshLib);
    lib->SetObjectName("EMPTY");
    ASSERT_EQ(lib->SaveMDM(p), 1);
    const std::string bytes = Compiled("EMPTY.mdm");
    EXPECT_EQ(bytes.find(std::string("\x20\xD0", 2)), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("\x30\xD0", 2)), std::string::npos);
}

TEST_F(MdmTest, ChecksumMismatchDropsOnlyTheSoftSkins) {
    {
        auto lib = Library();
        ASSERT_EQ(lib->SaveMDM(p), 1);
    }
    // into a prototype of another hierarchy: no checksum test
    zCModelPrototype* q = Skeleton("OTHER");
    // Only the checksum differs from the saved hierarchy; the node names still match, so meshes
    // find their nodes.
    q->nodeListChecksum ^= 1;
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", q, nullptr, nullptr), 1);
    EXPECT_NE(q->nodeList[1]->visual, nullptr);
    EXPECT_EQ(q->meshSoftSkinList.GetNum(), 1);

    // into a model: node meshes kept, soft skins dropped
    FakeModel model(q);
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", nullptr, &model, nullptr), 1);
    EXPECT_NE(model.visuals[1], nullptr);
    EXPECT_EQ(model.rebuilds, 1);
    EXPECT_EQ(model.skins.GetNum(), 0);
    EXPECT_TRUE(Logged("need to have exactly the same hierachy => adjust them"));

    // a matching model gets both
    FakeModel same(p);
    zCModelMeshLib* lib = nullptr;
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", nullptr, &same, &lib), 1);
    lib->ApplyToModel(&same);
    EXPECT_EQ(same.skins.GetNum(), 1);
    EXPECT_EQ(same.visuals[1], lib->meshNodeList[0].visual);
    // Undoes both parts of the library: the soft skin leaves the list and node 1 loses its mesh.
    lib->RemoveFromModel(&same);
    EXPECT_EQ(same.skins.GetNum(), 0);
    EXPECT_EQ(same.visuals[1], nullptr);
    lib->Release();

    // neither or both targets
    EXPECT_EQ(zCModelMeshLib::LoadMDM(zSTRING("HUM_BODY.MDM"), nullptr, nullptr, nullptr), 0);
}

TEST_F(MdmTest, WrongVersionUnknownNodesAndDamage) {
    {
        auto lib = Library();
        ASSERT_EQ(lib->SaveMDM(p), 1);
    }
    const std::string bytes = Compiled("HUM_BODY.mdm");
    std::string v = bytes;
    // Byte 6 is the first version byte, 6 in a good file.
    v[6] = 7;
    WriteCompiled("HUM_BODY.mdm", v);
    zCModelPrototype* q = Skeleton("Q");
    EXPECT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", q, nullptr, nullptr), 0)
        << "no converter: stays failed";
    EXPECT_TRUE(Logged("wrong version"));

    // a node the model lacks: reported, its mesh read and dropped
    std::string renamed = bytes;
    // The new name is as long as the old one, so the chunk length stays right and only the node
    // lookup fails.
    renamed.replace(renamed.find("N2\n"), 3, "NX\n");
    WriteCompiled("HUM_BODY.mdm", renamed);
    ASSERT_EQ(zCModelMeshLib::LoadMDM("HUM_BODY.MDM", q, nullptr, nullptr), 1);
    EXPECT_TRUE(Logged("node in mesh but not in model: NX"));
    EXPECT_EQ(q->nodeList[1]->visual, nullptr);
    // The skin comes through although the mesh before it was dropped, so the reader kept its place
    // in the file.
    EXPECT_EQ(q->meshSoftSkinList.GetNum(), 1);

    EveryDamage(
        bytes, [&](const std::string& b) { WriteCompiled("HUM_BODY.mdm", b); },
        [&] {
            zCModelMeshLib* lib = nullptr;
            const int r = zCModelMeshLib::LoadMDM_Try("HUM_BODY.MDM", q, nullptr, &lib);
            // Released in the same round, so no library from one damaged copy is alive when the
            // next is loaded.
            if (lib) lib->Release();
            // A library is handed out exactly when the load reports success, so a refusal leaves
            // the caller nothing to release.
            EXPECT_EQ(r != 0, lib != nullptr);
            return r;
        },
        1);
}

} // namespace

namespace {

using namespace mdltest;

struct SourceStampTest : ModelTest {};

// Compiled files made while their source did not exist carry a zero date: a source that appears
// later is newer. The check runs only with the conversion switch on.
TEST_F(SourceStampTest, NewerSourceIsNoticedOnlyWithTheSwitch) {
    zCModelPrototype* p = Skeleton("HUM");
    ASSERT_EQ(p->SaveMDH(), 1);
    zCModelAni* a = Ani("S_RUN");
    FillSamples(a, 2, p);
    a->ascName = "HUM_RUN.ASC";
    p->AddAni(a);
    ASSERT_EQ(a->SaveMAN(p, ""), 1);
    // Written only after both compiled files were saved; the other order would give those files a
    // real source date.
    Write("ANIMS/HUM_BODY.ASC", "source");
    Write("ANIMS/HUM_RUN.ASC", "source");

    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        // The switch is static. The last round leaves it at 0, so later tests run without the date
        // check.
        zCModelPrototype::s_autoConvertAnis = on;
        zCModelPrototype* q = new zCModelPrototype;
        EXPECT_EQ(q->LoadMDH("HUM.MDH"), on ? 0 : 1);
        q->Release();
        tRef<zCModelAni> back(new zCModelAni);
        EXPECT_EQ(back->LoadMAN("S_RUN.MAN", p, ""), on ? 0 : 1);
    }
}

} // namespace
