/*
 * Supplies archiver tests with object classes that save and load themselves, a sample graph of
 * them, golden file paths, a scratch file root, a log recorder and a ready-made save buffer.
 * MakeGraph builds the objects; an archiver then calls Archive, and Unarchive takes the entries
 * back under the same names and in the same order. The two sides must therefore be changed
 * together, along with the golden files. FileRoot and LogCapture alter global state for as long as
 * they live and set it again in their destructors.
 */
#include "tests/engine/base/arc_fixture.h"

#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace arcfix {

zCLASS_DEFINITION(tArcNode, zCObject, 0, 1);
zCLASS_DEFINITION(tArcShared, tArcNode, zCLASS_FLAG_SHARED, 2);
zCLASS_DEFINITION(tArcTransient, zCObject, zCLASS_FLAG_TRANSIENT, 0);
zCLASS_DEFINITION_ABSTRACT(tArcAbstract, tArcNode, 0, 3);
zCLASS_DEFINITION(tArcLeaf, tArcAbstract, 0, 4);

// The node owns one reference per entry in kids, so an object listed twice is released twice. Null
// entries are allowed.
tArcNode::~tArcNode() {
    for (zCObject* k : kids)
        if (k) k->Release();
}

void tArcNode::Archive(zCArchiver& arc) {
    arc.WriteInt("i", i);
    arc.WriteByte("by", by);
    arc.WriteWord("w", w);
    arc.WriteFloat("f", f);
    arc.WriteBool("flag", flag);
    arc.WriteString("s", s);
    arc.WriteVec3("v", v);
    arc.WriteColor("c", c);
    arc.WriteRaw("raw", raw, sizeof(raw));
    arc.WriteRawFloat("rf", rf, sizeof(rf));
    arc.WriteEnum("e", "E_ZERO;E_ONE;E_TWO", e);
    arc.WriteGroupBegin("Kids");
    // The count goes first because the reader needs it to know how many kid names to ask for:
    // kid0, kid1 and so on. Null kids are written too, which keeps the numbering in step with the
    // count.
    arc.WriteInt("numKids", static_cast<int>(kids.size()));
    for (std::size_t k = 0; k < kids.size(); ++k)
        arc.WriteObject("kid" + zSTRING(static_cast<int>(k)), kids[k]);
    arc.WriteGroupEnd("Kids");
}

void tArcNode::Unarchive(zCArchiver& arc) {
    arc.ReadInt("i", i);
    arc.ReadByte("by", by);
    arc.ReadWord("w", w);
    arc.ReadFloat("f", f);
    arc.ReadBool("flag", flag);
    arc.ReadString("s", s);
    arc.ReadVec3("v", v);
    arc.ReadColor("c", c);
    arc.ReadRaw("raw", raw, sizeof(raw));
    arc.ReadRawFloat("rf", rf, sizeof(rf));
    arc.ReadEnum("e", e);
    int n = arc.ReadInt("numKids");
    // Loading replaces the present children, so their references are given up before the list is
    // cleared.
    for (zCObject* k : kids)
        if (k) k->Release();
    kids.clear();
    // The bound of 1000 limits the work a damaged count can cause: 5000 reads 1000 entries, and a
    // negative count reads none.
    for (int k = 0; k < n && k < 1000; ++k)
        kids.push_back(arc.ReadObject("kid" + zSTRING(k), nullptr));
}

void tArcShared::Archive(zCArchiver& arc) {
    // The name precedes the node's fields, so Unarchive must fetch it before calling the base.
    arc.WriteString("name", GetObjectName());
    tArcNode::Archive(arc);
}

void tArcShared::Unarchive(zCArchiver& arc) {
    SetObjectName(arc.ReadString("name"));
    tArcNode::Unarchive(arc);
}

void tArcLeaf::Archive(zCArchiver& arc) {
    tArcNode::Archive(arc);
    arc.WriteInt("leafOnly", leafOnly);
}

void tArcLeaf::Unarchive(zCArchiver& arc) {
    tArcNode::Unarchive(arc);
    arc.ReadInt("leafOnly", leafOnly);
}

// The caller receives the root with the reference from new. AddKid takes over the reference it is
// handed, so an object placed in two spots needs an extra AddRef first.
tArcNode* MakeGraph() {
    auto* root = new tArcNode;
    root->i = -123456;
    // 200 and 65000 only fit unsigned types, so a signed conversion on the way would show up.
    root->by = 200;
    root->w = 65000;
    root->f = 0.1f;
    root->flag = -1;
    // Newline, tab, percent sign, backslashes and a trailing blank are what a line-based text
    // format could easily lose.
    root->s = zSTRING("line one\nline two\t100% \\path\\file.yrv ");
    root->v = {1.5f, -2.25f, 1e-7f};
    root->c = {10, 20, 30, 255};
    // Includes a zero byte and values above 0x7F, so handling the block as a C string or as signed
    // characters would be noticed.
    const unsigned char raw[5] = {0, 1, 0x7F, 0x80, 0xFF};
    std::memcpy(root->raw, raw, 5);
    root->rf[0] = 3.25f;
    root->rf[1] = -0.5f;
    root->rf[2] = 1e20f;
    root->e = 2;

    auto* a = new tArcLeaf;
    a->i = 1;
    a->s = "leaf";
    a->leafOnly = 77;
    auto* b = new tArcShared;
    b->i = 2;
    b->SetObjectName("stone");
    auto* c = new tArcNode;
    c->i = 3;
    // b hangs under both c and the root, which tests that a shared object is still one object
    // after loading.
    b->AddRef();
    c->AddKid(b);

    root->AddKid(a);
    root->AddKid(b);
    // The root gets six entries: a, b, a again, the transient object, null and c.
    a->AddRef();
    root->AddKid(a);
    root->AddKid(new tArcTransient);
    root->AddKid(nullptr);
    root->AddKid(c);
    return root;
}

const char* GoldenName(zTArchiveMode mode) {
    switch (mode) {
    case zARC_MODE_ASCII:
        return "tests/engine/base/data/arc_fixture.ascii.yrv";
    case zARC_MODE_ASCII_PROPS:
        return "tests/engine/base/data/arc_fixture.props.yrv";
    case zARC_MODE_BINARY:
        return "tests/engine/base/data/arc_fixture.binary.yrv";
    // Any mode not listed above also ends up with the binsafe file.
    default:
        return "tests/engine/base/data/arc_fixture.binsafe.yrv";
    }
}

FileRoot::FileRoot(const std::string& name) : host(testsupport::ScratchDir(name)) {
    zFILE::SetRootDirectory(zSTRING(host));
}

FileRoot::~FileRoot() {
    // The file system is shut down before the root moves to the current directory; the root set
    // before construction is not remembered.
    zFILE_VDFS::DeinitFileSystem();
    zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
}

std::vector<std::string> FileRoot::List() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(host, ec))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

LogCapture::LogCapture() {
    zerr.SetTarget(0);
    zerr.SetFilterLevel(10);
    // The listener holds this object's address, so it must be removed before the object dies; the
    // destructor does so first.
    zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
}

LogCapture::~LogCapture() {
    zerr.SetLineListener(nullptr);
    zerr.SetMessageBoxHandler([](const zSTRING& title, const zSTRING& text) {
        std::fprintf(stderr, "%s: %s\n", title.ToChar(), text.ToChar());
    });
    zerr.SetFilterLevel(-1);
}

bool LogCapture::Has(const std::string& part) const {
    return Count(part) > 0;
}

int LogCapture::Count(const std::string& part) const {
    return testsupport::CountContaining(lines, part);
}

// A slot's global data as the game writes it (BIN_SAFE, a save game): the game time, a list of
// told infos under repeated names, an object. The file a slot without header is listed from.
std::string SlotGlobals() {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    w->WriteInt("day", 3);
    w->WriteInt("hour", 8);
    w->WriteInt("min", 5);
    // Must equal the number of InstName and Told pairs below. As the names repeat, a reader can
    // tell the pairs apart only by their order.
    w->WriteInt("NumOfEntries", 2);
    w->WriteString("InstName", "DIA_SMITH_HELLO");
    w->WriteBool("Told", 1);
    w->WriteString("InstName", "DIA_SMITH_TRADE");
    w->WriteBool("Told", 0);
    auto* leaf = new tArcLeaf;
    leaf->leafOnly = 7;
    w->WriteObject("", leaf);
    // Drops the creator's reference once the object is written.
    leaf->Release();
    w->WriteInt("guilds", 4);
    w->Close();
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    return b.ToStdString();
}

} // namespace arcfix
