/*
 * Drives the archive layer end to end: a writer from the factory stores objects or plain entries,
 * its bytes are taken after Close, and a reader made from them must give back equal values, the
 * same object identities and exact reference counts. Most tests loop over the encodings, since the
 * four share one interface but differ in what they store and how they search. Small probe classes
 * record what they see inside Archive and Unarchive, such as the parent object, chunk versions or
 * living counts. The later tests damage archives byte by byte or by hand-written text and expect a
 * refusal or a null object, with the cause in the log. Living counts of zero at the end show that
 * no reference was leaked on the way.
 */
#include "engine/base/zArchiver.h"

#include "tests/engine/base/arc_fixture.h"
#include "tests/engine/base/zipfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace arcfix;

namespace {

// The order here is merely the order in which tests run. It differs from the numeric values of the
// modes, so code that needs a table by mode has to index with the mode itself, as ModeName does.
const zTArchiveMode kAllModes[] = {zARC_MODE_ASCII, zARC_MODE_ASCII_PROPS, zARC_MODE_BINARY,
                                   zARC_MODE_BINARY_SAFE};

// Sums the living objects of the fixture classes, so that zero proves every writer, reader and
// caller gave its references back. The probe classes defined further down are not in the sum; a
// test that uses those has to ask their own classDef.
int Living() {
    return tArcNode::classDef.GetNumLivingObjects() + tArcShared::classDef.GetNumLivingObjects() +
           tArcLeaf::classDef.GetNumLivingObjects() + tArcTransient::classDef.GetNumLivingObjects();
}

// Checks a graph read back from MakeGraph's archive.
void ExpectGraph(zCObject* o) {
    // A fatal assertion in a helper leaves just the helper, not the test that called it. That is
    // why callers still test the pointer for null before they release it.
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->_GetClassDef(), &tArcNode::classDef);
    auto* root = static_cast<tArcNode*>(o);
    EXPECT_EQ(root->i, -123456);
    EXPECT_EQ(root->by, 200);
    EXPECT_EQ(root->w, 65000);
    // The float comparisons are exact, and 0.1f has no finite decimal or binary equivalent of the
    // literal 0.1. A text encoding must therefore write enough digits to bring back the same bits;
    // 1e-7f and 1e20f below ask the same of very small and large values.
    EXPECT_EQ(root->f, 0.1f);
    EXPECT_EQ(root->flag, -1);
    // Line end, tab, percent sign, backslashes and a trailing blank are the characters a
    // line-based text format could lose or misread, so the string packs them together.
    EXPECT_EQ(root->s, zSTRING("line one\nline two\t100% \\path\\file.yrv "));
    EXPECT_EQ(root->v.x, 1.5f);
    EXPECT_EQ(root->v.y, -2.25f);
    EXPECT_EQ(root->v.z, 1e-7f);
    EXPECT_EQ(root->c.b, 10);
    EXPECT_EQ(root->c.g, 20);
    EXPECT_EQ(root->c.r, 30);
    EXPECT_EQ(root->c.a, 255);
    // The bytes include zero, the largest value and both sides of the sign bit, which would show a
    // raw block treated as a C string or as signed characters.
    const unsigned char raw[5] = {0, 1, 0x7F, 0x80, 0xFF};
    EXPECT_EQ(std::memcmp(root->raw, raw, 5), 0);
    EXPECT_EQ(root->rf[0], 3.25f);
    EXPECT_EQ(root->rf[1], -0.5f);
    EXPECT_EQ(root->rf[2], 1e20f);
    EXPECT_EQ(root->e, 2);
    ASSERT_EQ(root->kids.size(), 6u);
    zCObject* a = root->kids[0];
    zCObject* b = root->kids[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->_GetClassDef(), &tArcLeaf::classDef);
    EXPECT_EQ(static_cast<tArcLeaf*>(a)->leafOnly, 77);
    EXPECT_EQ(static_cast<tArcLeaf*>(a)->s, zSTRING("leaf"));
    EXPECT_EQ(b->_GetClassDef(), &tArcShared::classDef);
    EXPECT_EQ(b->GetObjectName(), zSTRING("STONE"));
    EXPECT_EQ(root->kids[2], a) << "a repeated object reads as the same object";
    EXPECT_EQ(root->kids[3], nullptr) << "a transient object is stored as null";
    EXPECT_EQ(root->kids[4], nullptr);
    auto* c = static_cast<tArcNode*>(root->kids[5]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->i, 3);
    ASSERT_EQ(c->kids.size(), 1u);
    EXPECT_EQ(c->kids[0], b) << "a reference from deeper down";
    // each holder has its own reference; the archive's were dropped at Close
    EXPECT_EQ(root->GetRefCtr(), 1);
    // The leaf sits in kids[0] and kids[2], and STONE in kids[1] and in the inner node's list,
    // which makes two holders for either. A three here would mean that the archive still held its
    // own reference after Close; a one, that a stored reference was returned without adding a
    // count.
    EXPECT_EQ(a->GetRefCtr(), 2);
    EXPECT_EQ(b->GetRefCtr(), 2);
    EXPECT_EQ(c->GetRefCtr(), 1);
}

// Builds a brief header by hand so that a test can append its own body. The class line has to
// agree with the mode: the default goes with the text modes, while BIN_SAFE under
// zCArchiverGeneric is one of the refused headers below.
std::string Header(const char* mode, const char* cls = "zCArchiverGeneric") {
    return std::string("Yorvan Archive\r\nver 1\r\n") + cls + "\r\n" + mode + "\r\nsaveGame 0\r\nEND\r\n";
}

// Reader over bytes that owns its memory stream.
struct Reader {
    // The archiver works on the address of this stream, so the stream is declared first: it is
    // built before arc and destroyed after the destructor body has closed and released arc.
    zCArchiveStreamMemory mem;
    zCArchiver* arc;
    // Several tests pass a temporary string that is gone after the declaration, so the stream has
    // to keep the bytes itself instead of pointing at the argument. When the header is refused arc
    // stays null, and tests check it before they use the arrow.
    explicit Reader(const std::string& bytes) : mem(bytes.data(), bytes.size()) {
        arc = zarcFactory.CreateArchiverRead(&mem, 0);
    }
    // Closes before releasing, also when a test leaves early through a failed assertion. Tests
    // that already called Close get a second call here, so closing twice has to be harmless.
    ~Reader() {
        if (arc) {
            arc->Close();
            arc->Release();
        }
    }
    zCArchiver* operator->() { return arc; }
};

// One object under the names "first", "again" and "other": the object, then two references to it.
zSTRING ThreeTimes(zCObject* obj, zTArchiveMode mode) {
    // The first write stores the object's chunk and the two later ones store references to it,
    // because the writer recognises an object it has already written. The caller keeps its own
    // reference to obj.
    zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
    for (const char* name : {"first", "again", "other"})
        w->WriteObject(name, obj);
    // The bytes are fetched between Close and Release: Close finishes the archive, with the binary
    // modes patching their header at that point, and after Release the archiver may be gone.
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();
    return bytes;
}

// Gives the offset of the first body byte: the search finds the start of the END line and 5 steps
// over its letters, CR and LF. The bytes must hold a header with CR LF line ends, as the writer
// makes it; if nothing were found, npos + 5 would wrap round to 4.
std::size_t BodyStart(const std::string& bytes) {
    return bytes.find("END\r\n") + 5;
}

} // namespace

// ---- round trips and golden files -------------------------------------------------------

class ArchiveModes : public ::testing::TestWithParam<zTArchiveMode> {};

TEST_P(ArchiveModes, FixtureGraphRoundTrips) {
    // The capture stays alive for the whole test, so that the fault count at the end covers
    // writing as well as reading.
    LogCapture log;
    tArcNode* g = MakeGraph();
    const std::string bytes = WriteToMemory(g, GetParam());
    g->Release();
    // The count is checked between writing and reading. From here on a living fixture object can
    // only come from the reader, and the zero at the end then speaks for the reader alone.
    ASSERT_EQ(Living(), 0) << "the writer dropped its references at Close";

    int ok = 0;
    zCObject* o = ReadFromMemory(bytes, &ok);
    EXPECT_EQ(ok, 1);
    // ReadFromMemory has closed and released its archiver by now, so the reference counts that
    // ExpectGraph checks are those of the graph's holders alone.
    ExpectGraph(o);
    if (o) o->Release();
    EXPECT_EQ(Living(), 0);
    EXPECT_EQ(log.Count("Fault"), 0);
}

TEST_P(ArchiveModes, GoldenFilePinsTheBytesAndStillReads) {
    LogCapture log;
    tArcNode* g = MakeGraph();
    const std::string bytes = WriteToMemory(g, GetParam());
    g->Release();
    // the test only reads the golden file: scripts/update-golden writes it
    const std::string golden = testsupport::ReadFileBytes(testsupport::Source(GoldenName(GetParam())));
    // The round trip would still pass if writer and reader changed together, whereas comparing
    // with stored bytes notices it. A deliberate change of the encoding needs the golden file
    // written anew.
    EXPECT_EQ(bytes, golden) << "the encoding changed; docs/formats/archive.md and " << GoldenName(GetParam())
                             << " (scripts/update-golden)";

    FileRoot root("arc_golden");
    // The file is stored as Golden.Yrv and opened in capitals with a backslash, so this read also
    // goes through the file layer's lookup that ignores case. What is parsed is the stored file,
    // not the bytes just written.
    testsupport::WriteFileBytes(root.Host("Golden.Yrv"), golden);
    zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING("\\GOLDEN.YRV"), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMode(), GetParam());
    zCObject* o = r->ReadObject();
    EXPECT_EQ(r->Close(), 1);
    r->Release();
    ExpectGraph(o);
    if (o) o->Release();
}

// A viewed block is read where it lies (the caller's bytes, not a copy) and gives the same
// objects; writing to the stream afterwards copies it and leaves the caller's bytes alone.
TEST_P(ArchiveModes, AViewedBlockIsReadInPlaceAndCopiedOnWrite) {
    LogCapture log;
    tArcNode* g = MakeGraph();
    std::string bytes = WriteToMemory(g, GetParam());
    g->Release();
    // The test later claims that the caller's buffer was not written to, which can only be checked
    // against a separate copy taken beforehand.
    const std::string before = bytes;
    zCArchiveStreamMemory mem = zCArchiveStreamMemory::View(bytes.data(), bytes.size());
    // Equal addresses show that the stream uses the caller's memory. The string must therefore
    // outlive the stream and must not be resized while it is viewed.
    EXPECT_EQ(mem.Bytes(), bytes.data());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    ASSERT_NE(r, nullptr);
    zCObject* o = r->ReadObject();
    EXPECT_EQ(r->Close(), 1);
    r->Release();
    ExpectGraph(o);
    if (o) o->Release();
    EXPECT_EQ(Living(), 0);
    EXPECT_EQ(log.Count("Fault"), 0);

    ASSERT_EQ(mem.Seek(0), 0);
    // Writing two bytes at position 0 replaces the first two and keeps the length, hence the
    // expected content of \"zz\" followed by the old bytes from index 2. The address differs
    // afterwards because the stream moved to a block of its own before writing.
    EXPECT_EQ(mem.Write("zz", 2), 2);
    EXPECT_EQ(bytes, before);
    EXPECT_NE(mem.Bytes(), bytes.data());
    EXPECT_EQ(mem.GetData(), "zz" + before.substr(2));
}

TEST_P(ArchiveModes, ModeQueriesFollowTheHeader) {
    // Both values of the save flag are written, so a reader that answered with a fixed value
    // instead of the header's saveGame line would fail on one of them.
    for (int save : {0, 1}) {
        tArcNode n;
        n.refCtr = 100; // a stack object must never be deleted by a Release
        const std::string bytes = WriteToMemory(&n, GetParam(), save);
        Reader r(bytes);
        ASSERT_NE(r.arc, nullptr);
        EXPECT_EQ(r->InSaveGame(), save);
        EXPECT_EQ(r->InProperties(), GetParam() == zARC_MODE_ASCII_PROPS ? 1 : 0);
        EXPECT_EQ(r->InBinaryMode(),
                  (GetParam() == zARC_MODE_BINARY || GetParam() == zARC_MODE_BINARY_SAFE) ? 1 : 0);
        EXPECT_EQ(r->IsWriting(), 0);
    }
}

// The test's name comes from a table indexed by the mode's numeric value: BINARY is 0, ASCII 1,
// ASCII_PROPS 2 and BIN_SAFE 3. A new mode needs its entry at its own value, or this reads the
// wrong name or past the end.
static std::string ModeName(const ::testing::TestParamInfo<zTArchiveMode>& i) {
    static const char* const names[] = {"BINARY", "ASCII", "ASCII_PROPS", "BIN_SAFE"};
    return names[i.param];
}
INSTANTIATE_TEST_SUITE_P(All, ArchiveModes, ::testing::ValuesIn(kAllModes), ModeName);

TEST(ArchiveHeader, FullHeaderCarriesDateAndUserAndReadsBack) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, 0);
    w->WriteInt("x", 5);
    w->Close();
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    const std::string s = b.ToStdString();
    // Searching backwards from position 0 can match there alone, which makes it a test for a
    // prefix. The prefix stops at the word date, as what follows changes with the time and the
    // user.
    EXPECT_EQ(s.rfind("Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame 1\r\ndate ", 0), 0u)
        << s;
    Reader r(s);
    ASSERT_NE(r.arc, nullptr);
    EXPECT_EQ(r->ReadInt("x"), 5);
    EXPECT_EQ(r->InSaveGame(), 1);
}

// Refusal has two parts: the factory returns null, and the stream is left where it stood, so the
// caller can try to read the same bytes as something else.
TEST(ArchiveHeader, AnythingButAValidHeaderIsRefusedAndThePositionKept) {
    LogCapture log;
    const std::string good = Header("ASCII");
    const std::vector<std::string> bad = {
        "",
        "Yorvan Archiv\r\n",
        "Yorvan Archive\r\nver 2\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame 0\r\nEND\r\n",
        Header("ASCII", "zCArchiverBinSafe"),
        Header("BIN_SAFE", "zCArchiverGeneric"),
        Header("TEXT"),
        "Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame 2\r\nEND\r\n",
        "Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame 0\r\nowner me\r\nEND\r\n",
        "Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame 0\r\n",
        std::string(10000, 'Y'),
        "PK\x03\x04 not an archive at all",
    };
    for (const std::string& b : bad) {
        // Six bytes lie before the would-be archive and the stream starts at 6. A reader that
        // rewound to 0 after a refusal, instead of to where it began, would fail the position
        // check.
        std::string bytes = "prefix" + b;
        zCArchiveStreamMemory mem(bytes.data(), bytes.size());
        mem.Seek(6);
        EXPECT_EQ(zarcFactory.CreateArchiverRead(&mem, 0), nullptr) << b.substr(0, 80);
        EXPECT_EQ(mem.Pos(), 6);
    }
    // LF line ends and a byte-order mark (hand-written) are fine
    std::string lf = "\xEF\xBB\xBFYorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nuser "
                     "someone\nEND\nx=int:9\n";
    Reader r(lf);
    ASSERT_NE(r.arc, nullptr);
    EXPECT_EQ(r->ReadInt("x"), 9);
    EXPECT_TRUE(log.Has("not an archive"));
}

// A header line holds at most 256 bytes before its line end (a CR counts among them).
TEST(ArchiveHeader, TheLongestLineIsReadAndALongerOneRefused) {
    LogCapture log;
    struct Case {
        std::string userLine;
        bool read;
    };
    // The limit counted out: \"user \" is 5 bytes, so 251 letters make 256 and pass, as do 250
    // letters plus the CR. One letter more makes 257 in either form and the header is refused. The
    // 4000 letters check a line far beyond the limit.
    const Case cases[] = {
        {"user " + std::string(251, 'u') + "\n", true},   {"user " + std::string(250, 'u') + "\r\n", true},
        {"user " + std::string(252, 'u') + "\n", false},  {"user " + std::string(251, 'u') + "\r\n", false},
        {"user " + std::string(4000, 'u') + "\n", false},
    };
    for (const Case& c : cases) {
        // The END line carries blanks, a tab and a CR LF although the other lines end in LF, so
        // trailing white space and mixed line ends must be accepted in the cases that read.
        const std::string bytes = "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\n" +
                                  c.userLine + "END  \t\r\nx=int:4\n";
        Reader r(bytes);
        SCOPED_TRACE(c.userLine.size());
        ASSERT_EQ(r.arc != nullptr, c.read);
        if (r.arc) {
            EXPECT_EQ(r->ReadInt("x"), 4);
        }
    }
}

// ---- archivers -------------------------------------------------------------------------

TEST(ArchiveLifetime, ArchiversOpenTogetherAreCountedAndKeepTheirOwnState) {
    // The factory picks one of two archiver classes by mode, so both counts are added to see the
    // archivers that are alive.
    auto living = [] {
        return zCArchiverGeneric::classDef.GetNumLivingObjects() +
               zCArchiverBinSafe::classDef.GetNumLivingObjects();
    };
    // Yields forty equal letters, a different letter for each mode. If two archivers shared a
    // buffer, one would return the other's letter.
    auto text = [](zTArchiveMode mode) { return zSTRING(std::string(40, static_cast<char>('a' + mode))); };
    const int before = living();
    std::vector<std::string> bytes;
    for (zTArchiveMode mode : kAllModes) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        ASSERT_NE(w, nullptr);
        w->WriteInt("x", 10 + mode);
        w->WriteString("s", text(mode));
        w->Close();
        zSTRING b;
        w->GetBufferString(b);
        w->Release();
        bytes.push_back(b.ToStdString());
    }
    EXPECT_EQ(living(), before);
    // Readers are held by pointer because the archiver inside keeps the address of the stream next
    // to it; a Reader moved by a growing vector would leave that address stale.
    std::vector<std::unique_ptr<Reader>> readers;
    for (const std::string& b : bytes) {
        readers.push_back(std::make_unique<Reader>(b));
        ASSERT_NE(readers.back()->arc, nullptr);
    }
    EXPECT_EQ(living(), before + static_cast<int>(readers.size()));
    // The integers of all readers are read before the first string. Each reader must then keep its
    // own place while the others move on, which reading one archive after another would not show.
    for (std::size_t i = 0; i < readers.size(); ++i)
        EXPECT_EQ(readers[i]->arc->ReadInt("x"), 10 + kAllModes[i]) << kAllModes[i];
    for (std::size_t i = 0; i < readers.size(); ++i)
        EXPECT_EQ(readers[i]->arc->ReadString("s"), text(kAllModes[i])) << kAllModes[i];
    readers.clear();
    EXPECT_EQ(living(), before);
}

// ---- reference counts ------------------------------------------------------------------

TEST(ArchiveRefs, ReadObjectsHoldTheArchivesReferenceUntilClose) {
    tArcNode* n = new tArcNode;
    auto* shared = new tArcNode;
    n->AddKid(shared);
    // AddKid takes over a reference instead of adding one. The creation reference went to the
    // first slot, so a second has to be made before the same object goes into another slot.
    shared->AddRef();
    n->AddKid(shared);

    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 0, 1);
    w->WriteObject("first", n);
    // Gives up the test's own reference while the writer is still open. The writer has to hold the
    // object, since the next write of the same pointer must find it alive to recognise it as
    // already written.
    n->Release();
    EXPECT_EQ(n->GetRefCtr(), 1) << "the writer keeps written objects alive until Close";
    w->WriteObject("again", n);
    w->Close();
    EXPECT_EQ(Living(), 0);
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();

    Reader r(bytes.ToStdString());
    ASSERT_NE(r.arc, nullptr);
    zCObject* first = r->ReadObject("first", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCtr(), 2) << "the caller's and the archive's";
    // The second entry is a stored reference, so the same pointer comes back and the count rises
    // from 2 to 3: two for the caller's two reads and one for the archive.
    zCObject* again = r->ReadObject("again", nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetRefCtr(), 3) << "a reference adds one for the caller";
    // Close takes away the archive's reference, 3 to 2, and leaves the caller's. The Reader's
    // destructor closes once more at the end of the test, which must not take another.
    r->Close();
    EXPECT_EQ(first->GetRefCtr(), 2);
    again->Release();
    EXPECT_EQ(first->GetRefCtr(), 1);
    first->Release();
    EXPECT_EQ(Living(), 0);
}

// The archive's reference outlives the caller's: an object let go before Close comes back
// through a later reference, and dies with its last reference after Close.
TEST(ArchiveRefs, AnObjectLetGoBeforeCloseComesBackThroughAReference) {
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(mode);
        auto* n = new tArcNode;
        n->i = 9;
        const zSTRING bytes = ThreeTimes(n, mode);
        n->Release();
        ASSERT_EQ(Living(), 0);

        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        zCObject* first = r->ReadObject("first", nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetRefCtr(), 2) << "the caller's and the archive's";
        // Release returns the count that remains. The caller's reference goes and the archive's is
        // left, so the object survives although nobody outside holds it.
        EXPECT_EQ(first->Release(), 1);
        EXPECT_EQ(first->GetRefCtr(), 1);
        EXPECT_EQ(Living(), 1) << "the archive keeps it";
        zCObject* again = r->ReadObject("again", nullptr);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->GetRefCtr(), 2);
        EXPECT_EQ(static_cast<tArcNode*>(again)->i, 9);
        // let go a second time, and again before Close
        EXPECT_EQ(again->Release(), 1);
        zCObject* other = r->ReadObject("other", nullptr);
        EXPECT_EQ(other, first);
        // The counts from here: one held by the archive, plus the read of \"other\" makes 2, and
        // AddRef makes 3. Close takes one, leaving 2, and the two releases return 1 and then 0,
        // with the object alive after the first and gone after the second.
        EXPECT_EQ(other->AddRef(), 3);
        r->Close();
        EXPECT_EQ(other->GetRefCtr(), 2);
        EXPECT_EQ(other->Release(), 1);
        EXPECT_EQ(Living(), 1);
        EXPECT_EQ(other->Release(), 0);
        EXPECT_EQ(Living(), 0);
    }
}

// Objects read on one thread and let go on another while the read goes on and while it
// closes: each dies once, with its last reference (references in the archive bring some
// back after their caller let them go).
TEST(ArchiveRefs, ObjectsLetGoOnAnotherThreadDieOnce) {
    // Three thousand objects with a reference back after each third one give 4000 successful
    // reads: at i = 2 object 0 is written again, at i = 5 object 3, and so on. By then the other
    // thread may have let the caller's reference to that object go.
    constexpr int kCount = 3000;
    std::vector<tArcNode*> src;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    for (int i = 0; i < kCount; ++i) {
        src.push_back(new tArcNode);
        src.back()->i = i;
        w->WriteObject(src.back());
        if (i % 3 == 2) w->WriteObject(src[static_cast<std::size_t>(i - 2)]); // a reference back
    }
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();
    for (tArcNode* o : src)
        o->Release();
    ASSERT_EQ(Living(), 0);

    for (int round = 0; round < 20; ++round) {
        std::vector<zCObject*> handed;
        std::mutex lock;
        std::atomic<bool> done{false};
        // The releasing thread swaps the shared list for an empty one under the lock and releases
        // outside it. The reader is thus held up only for the swap, and releases really overlap
        // with its reading.
        std::thread releaser([&] {
            for (;;) {
                // done before the take: then nothing more comes after it
                const bool last = done.load();
                std::vector<zCObject*> take;
                {
                    std::lock_guard<std::mutex> g(lock);
                    take.swap(handed);
                }
                for (zCObject* o : take)
                    o->Release();
                if (last) return;
            }
        });
        int read = 0;
        {
            // The Reader has its own block so that its destructor, and with it Close, runs before
            // done is set. Closing and releasing then compete for the last references, the case
            // this test is after.
            Reader r(bytes.ToStdString());
            ASSERT_NE(r.arc, nullptr);
            while (zCObject* o = r->ReadObject()) {
                ++read;
                std::lock_guard<std::mutex> g(lock);
                handed.push_back(o);
            }
            // Close while the other thread may still be letting go
        }
        // Set after the last object was handed over, so a thread that loads true and then swaps
        // has everything. The count of living objects can be checked only after the join.
        done.store(true);
        releaser.join();
        EXPECT_EQ(read, kCount + kCount / 3);
        EXPECT_EQ(Living(), 0);
    }
}

// A text search that wraps round reads a record a second time: the object read the first
// time comes back (nothing leaks), or a given object is filled and the first one let go.
TEST(ArchiveRefs, AnObjectReadTwiceByNameIsTheSameObject) {
    // BINARY is left out because it stores no names, so there is nothing to search for and no way
    // to wrap round to an earlier record.
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_ASCII_PROPS, zARC_MODE_BINARY_SAFE}) {
        tArcNode src;
        src.refCtr = 100;
        src.i = 7;
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        w->WriteObject("a", &src);
        w->WriteInt("b", 1);
        w->Close();
        zSTRING bytes;
        w->GetBufferString(bytes);
        w->Release();

        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        zCObject* first = r->ReadObject("a", nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(r->ReadInt("b"), 1);
        // The read position is behind \"b\", so finding \"a\" means going round to the start and
        // meeting the same record again. Making a second object from it would leave two objects
        // under one index.
        zCObject* again = r->ReadObject("a", nullptr);
        EXPECT_EQ(again, first);
        EXPECT_EQ(Living(), 1);
        auto* into = new tArcNode;
        EXPECT_EQ(r->ReadObject("a", into), into);
        EXPECT_EQ(into->i, 7);
        r->Close();
        // The given object ends with just the reference from its creation, since reading into it
        // adds none that lasts. The first object has two because the caller got it from two reads;
        // the archive's hold on it has ended.
        EXPECT_EQ(into->GetRefCtr(), 1);
        EXPECT_EQ(first->GetRefCtr(), 2);
        into->Release();
        again->Release();
        first->Release();
        EXPECT_EQ(Living(), 0);
    }
}

// The object passed in already belongs to the caller, so ReadObject returns the same pointer
// without a further count. Releasing the return value as well would be one release too many.
TEST(ArchiveRefs, ReadingIntoAGivenObjectAddsNoReference) {
    for (zTArchiveMode mode : kAllModes) {
        tArcNode src;
        src.refCtr = 100;
        src.i = 42;
        const std::string bytes = WriteToMemory(&src, mode);
        auto* into = new tArcNode;
        Reader r(bytes);
        EXPECT_EQ(r->ReadObject(into), into);
        r->Close();
        EXPECT_EQ(into->i, 42);
        EXPECT_EQ(into->GetRefCtr(), 1);
        into->Release();
        // a subclass reads its base's chunk (a level file of the engine read by the game), but an
        // unrelated class is refused
        auto* leaf = new tArcLeaf;
        // The value is set beforehand to show that an entry missing from the stored base-class
        // chunk leaves the member as it was instead of clearing it.
        leaf->leafOnly = 5;
        Reader r2(bytes);
        EXPECT_EQ(r2->ReadObject(leaf), leaf);
        EXPECT_EQ(leaf->i, 42);
        EXPECT_EQ(leaf->leafOnly, 5);
        leaf->Release();
        LogCapture log;
        auto* other = new tArcTransient;
        Reader r3(bytes);
        // tArcTransient does not derive from the stored tArcNode, so nothing may be read into it.
        // Null is returned, and other remains the caller's to release.
        EXPECT_EQ(r3->ReadObject(other), nullptr);
        EXPECT_TRUE(log.Has("cannot be read into an object of class 'tArcTransient'"));
        other->Release();
    }
}

// A reference stored where an object is read into a given one: the given object itself comes
// back without a reference, another object not at all (its reference would be held by nobody).
TEST(ArchiveRefs, AReferenceReadIntoAGivenObjectAddsNoReference) {
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(mode);
        auto* shared = new tArcNode;
        shared->i = 7;
        const zSTRING bytes = ThreeTimes(shared, mode);
        shared->Release();

        LogCapture log;
        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        zCObject* first = r->ReadObject("first");
        ASSERT_NE(first, nullptr);
        // The count is remembered instead of written as a number, since what matters is that
        // neither the refused read nor the read into the object itself changes it.
        const int refs = first->GetRefCtr();
        auto* other = new tArcNode;
        EXPECT_EQ(r->ReadObject("again", other), nullptr);
        EXPECT_TRUE(log.Has("a reference to an object of class 'tArcNode' where one is read into"));
        // Passing the very object the reference points to succeeds, as there is nothing left to
        // fill. The caller holds a reference already, so none is added.
        EXPECT_EQ(r->ReadObject("other", first), first);
        EXPECT_EQ(first->GetRefCtr(), refs);
        EXPECT_EQ(other->GetRefCtr(), 1);
        other->Release();
        r->Close();
        EXPECT_EQ(first->GetRefCtr(), 1) << "the caller's reference alone";
        first->Release();
    }
}

// ---- entries, search rules ---------------------------------------------------------------

TEST(ArchiveEntries, TextSearchFindsEntriesInAnyOrderAndLeavesMissingOnesAlone) {
    LogCapture log;
    const std::string text = Header("ASCII") + "; a comment\r\n"
                                               "b=int:2\r\n"
                                               "a=int:1\r\n"
                                               "dup=int:10\r\n"
                                               "dup=int:11\r\n"
                                               "c=int:3\r\n";
    Reader r(text);
    ASSERT_NE(r.arc, nullptr);
    // The entry \"a\" lies behind \"b\", so this read passes \"b\" by. The next one has to reach
    // the end and go on from the start, after which the two \"dup\" entries follow in written
    // order.
    EXPECT_EQ(r->ReadInt("a"), 1);
    EXPECT_EQ(r->ReadInt("b"), 2) << "found by searching on from the start";
    EXPECT_EQ(r->ReadInt("dup"), 10);
    EXPECT_EQ(r->ReadInt("dup"), 11) << "equal names read in the order written";
    int keep = 99;
    // The form with a variable leaves it unchanged when the name is missing, while the form that
    // returns a value gives 0. Callers with a default of their own need the first form.
    r->ReadInt("missing", keep);
    EXPECT_EQ(keep, 99);
    EXPECT_EQ(r->ReadInt("missing"), 0);
    // With searching off, the reader compares the name with the next entry alone. The failed read
    // of \"a\" must not use that entry up, or \"c\" would no longer be found; the earlier searches
    // for \"missing\" must have kept the place too.
    r->SetNoReadSearchCycles(1);
    EXPECT_EQ(r->ReadInt("a"), 0) << "no search: only the next entry counts";
    EXPECT_EQ(r->ReadInt("c"), 3);
    EXPECT_EQ(log.Count("Warn"), 0) << "the text modes are silent about missing entries";
}

TEST(ArchiveEntries, BinSafeSearchesByNameAndLogsMissingEntries) {
    LogCapture log;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 0, 1);
    w->WriteInt("x", 1);
    w->WriteString("y", "why");
    w->WriteFloat("z", 2.5f);
    w->Close();
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    Reader r(b.ToStdString());
    // Reading z, x, y after writing x, y, z forces a search by name, including one back to the
    // start. Unlike the text modes, this encoding logs a name that it cannot find.
    EXPECT_EQ(r->ReadFloat("z"), 2.5f);
    EXPECT_EQ(r->ReadInt("x"), 1);
    EXPECT_EQ(r->ReadString("y"), zSTRING("why"));
    float keep = 7;
    r->ReadFloat("nothere", keep);
    EXPECT_EQ(keep, 7);
    EXPECT_TRUE(log.Has("entry 'nothere' not found"));
}

TEST(ArchiveEntries, BinaryReadsInWrittenOrderAndStopsAtTheChunkEnd) {
    LogCapture log;
    // a node whose chunk is followed by a second object: reading more entries than the first
    // chunk holds leaves the variables unchanged and does not eat into the next object
    tArcNode a, b;
    a.refCtr = b.refCtr = 100;
    a.i = 11;
    b.i = 22;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, 1);
    w->WriteInt("ignored name", 5);
    w->WriteObject(&a);
    w->WriteObject(&b);
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();

    Reader r(bytes.ToStdString());
    // BINARY hands out the next value whatever name is asked for, so writer and reader must agree
    // on the order of entries by themselves.
    EXPECT_EQ(r->ReadInt("whatever"), 5) << "names are not stored";
    auto* leaf = new tArcLeaf;
    leaf->leafOnly = -9;
    // The leaf class reads a chunk that a plain node wrote: the base entries fit, and then
    // leafOnly is asked for with nothing left. The chunk's end has to stop that read, or it would
    // take the first bytes of the second object.
    EXPECT_EQ(r->ReadObject(leaf), leaf);
    EXPECT_EQ(leaf->i, 11);
    EXPECT_EQ(leaf->leafOnly, -9) << "past the chunk end: unchanged";
    zCObject* second = r->ReadObject();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<tArcNode*>(second)->i, 22);
    EXPECT_TRUE(log.Has("read past the end of its chunk"));
    EXPECT_EQ(r->Close(), 1);
    second->Release();
    leaf->Release();
}

TEST(ArchiveEntries, HandWrittenAsciiIsForgiving) {
    LogCapture log;
    // minimal chunk lines, LF ends, indentation by blanks, blank lines, backslashes and a lone %
    const std::string text = "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
                             "\n"
                             "[% tArcNode]\n"
                             "    i=int:  7  \n"
                             "    f=float:3\n"
                             "    flag=bool:-1\n"
                             "    s=string:trees\\new\\oak.3ds 100%\n"
                             "    v=vec3:1 2 3\n"
                             "    c=color:255 128 0 64\n"
                             "    raw=raw:0A0b0C0d0E\n"
                             "    numKids=int:2\n"
                             "    [kid0 tArcLeaf 4 17]\n"
                             "        leafOnly=int:5\n"
                             "    []\n"
                             "    [kid1 -> 17]\n"
                             "[]\n";
    // The opening line has neither version nor index, so both may be missing. The first kid
    // carries index 17, and the second finds it by that number, which shows that indices are
    // labels and not positions.
    Reader r(text);
    ASSERT_NE(r.arc, nullptr);
    auto* n = static_cast<tArcNode*>(r->ReadObject());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->i, 7);
    EXPECT_EQ(n->f, 3.0f) << "an integer text reads as a float";
    EXPECT_EQ(n->flag, -1);
    EXPECT_EQ(n->s, zSTRING("trees\\new\\oak.3ds 100%"));
    EXPECT_EQ(n->v.z, 3.0f);
    // The text gives red first, whereas Col lies in memory as b, g, r, a. From 255 128 0 64 the
    // 255 must land in r and the 0 in b, and a copy in plain order would swap them.
    EXPECT_EQ(n->c.r, 255);
    EXPECT_EQ(n->c.g, 128);
    EXPECT_EQ(n->c.b, 0);
    EXPECT_EQ(n->c.a, 64);
    EXPECT_EQ(n->raw[4], 0x0E);
    ASSERT_EQ(n->kids.size(), 2u);
    EXPECT_EQ(static_cast<tArcLeaf*>(n->kids[0])->leafOnly, 5);
    EXPECT_EQ(n->kids[1], n->kids[0]) << "labels need not count from 0";
    EXPECT_EQ(r->Close(), 1);
    n->Release();
    EXPECT_EQ(log.Count("Fault"), 0);
}

TEST(ArchiveEntries, TextValuesThatDoNotFitAreWarnedAndLeftAlone) {
    LogCapture log;
    // One reason for failure per line: 300 exceeds a byte, abc is no number, an int stands where a
    // string is asked for, a vector has two parts instead of three, a colour part of 256 exceeds a
    // byte, and abc is an odd number of hex digits.
    const std::string text = Header("ASCII") + "b=int:300\r\n"
                                               "f=float:abc\r\n"
                                               "s=int:5\r\n"
                                               "v=vec3:1 2\r\n"
                                               "c=color:1 2 3 256\r\n"
                                               "r=raw:abc\r\n";
    Reader r(text);
    std::uint8_t b = 1;
    float f = 1;
    zSTRING s("keep");
    float v[3] = {9, 9, 9};
    std::uint8_t c[4] = {1, 1, 1, 1};
    unsigned char raw[2] = {7, 7};
    r->ReadByte("b", b);
    r->ReadFloat("f", f);
    r->ReadString("s", s);
    EXPECT_EQ(r->ReadVec3Floats("v", v), 0);
    EXPECT_EQ(r->ReadColorBytes("c", c), 0);
    r->ReadRaw("r", raw, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(s, zSTRING("keep"));
    // Two of the three numbers could be parsed, yet the first element is still 9. The values must
    // be complete and valid before one of them is stored; the same holds for the colour, whose bad
    // part comes last.
    EXPECT_EQ(v[0], 9.0f);
    EXPECT_EQ(c[3], 1);
    EXPECT_EQ(raw[0], 7);
    // Six reads, six warnings: each mismatch is reported once and none is passed over in silence.
    EXPECT_EQ(log.Count("Warn"), 6);
}

TEST(ArchiveEntries, RawBlocksOfAnotherSizeFillOnlyWhatFits) {
    LogCapture log;
    for (zTArchiveMode mode : kAllModes) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        const unsigned char data[4] = {1, 2, 3, 4};
        w->WriteRaw("r", data, 4);
        w->WriteRaw("r2", data, 4);
        w->WriteInt("after", 8);
        w->Close();
        zSTRING b;
        w->GetBufferString(b);
        w->Release();
        Reader r(b.ToStdString());
        unsigned char small[2] = {0, 0};
        unsigned char big[6] = {9, 9, 9, 9, 9, 9};
        // The stored block has 4 bytes. The smaller target takes the first 2, and the larger one
        // gets 4 and keeps its last two bytes at 9. In both cases the rest is passed over, so that
        // \"after\" is still found.
        r->ReadRaw("r", small, 2);
        r->ReadRaw("r2", big, 6);
        EXPECT_EQ(small[1], 2);
        EXPECT_EQ(big[3], 4);
        EXPECT_EQ(big[4], 9);
        EXPECT_EQ(r->ReadInt("after"), 8);
    }
    // Two reads of the wrong size in four modes make eight messages.
    EXPECT_GE(log.Count("holds 4 bytes"), 8);
}

// ---- chunks ------------------------------------------------------------------------------

namespace {

// A world-like object: named plain chunks, read in a loop until "EndMarker".
class tArcWorld : public zCObject {
    zCLASS_DECLARATION(tArcWorld)
public:
    bool withUnknown = false;
    // Collects name and version of the chunks in the order met, such as \"VobTree/0\", so one
    // comparison covers order, names and versions.
    std::vector<std::string> seen;
    int vobs = 0;
    std::uint16_t ownVersion = 0;
    void Archive(zCArchiver& arc) override {
        arc.WriteChunkStart("VobTree", 0);
        arc.WriteInt("childs0", 3);
        arc.WriteChunkEnd();
        if (withUnknown) {
            arc.WriteChunkStart("FromTheFuture", 9);
            arc.WriteInt("strange", 1);
            arc.WriteChunkEnd();
        }
        arc.WriteChunkStart("EndMarker", 0);
        arc.WriteChunkEnd();
    }
    void Unarchive(zCArchiver& arc) override {
        // The version has to be fetched before the loop opens a nested chunk, because the call
        // refers to the innermost open chunk, which at this point is the object's own.
        ownVersion = arc.GetCurrentChunkVersion();
        zSTRING name;
        std::uint16_t version = 0;
        // A name the loop does not know falls through both branches and its chunk stays open with
        // its entry unread. The next ReadChunkStart has to get past that content to the following
        // chunk instead of looking inside it.
        while (arc.ReadChunkStart(name, version)) {
            seen.push_back(name.ToStdString() + "/" + std::to_string(version));
            if (name == "VobTree") {
                vobs = arc.ReadInt("childs0");
                arc.SkipOpenChunk();
            } else if (name == "EndMarker") {
                arc.SkipOpenChunk();
                // Leaves at the marker instead of asking for another chunk, so whatever follows in
                // the object is not touched by this loop.
                break;
            }
        }
    }
};
// The last argument is the class's archive version; the test below expects the 5 back from
// GetCurrentChunkVersion inside Unarchive.
zCLASS_DEFINITION(tArcWorld, zCObject, 0, 5);

} // namespace

TEST(ArchiveChunks, AWorldLoopPassesOverChunksItDoesNotKnow) {
    for (zTArchiveMode mode : kAllModes) {
        tArcWorld w;
        w.refCtr = 100;
        // BINARY stores no entry types, so an unknown chunk can only be passed over when empty
        w.withUnknown = mode != zARC_MODE_BINARY;
        const std::string bytes = WriteToMemory(&w, mode);
        auto* r = static_cast<tArcWorld*>(ReadFromMemory(bytes));
        ASSERT_NE(r, nullptr) << mode;
        EXPECT_EQ(r->ownVersion, 5) << "an object chunk has its class's archive version";
        EXPECT_EQ(r->vobs, 3);
        std::vector<std::string> expect = {"VobTree/0", "FromTheFuture/9", "EndMarker/0"};
        if (mode == zARC_MODE_BINARY) expect = {"VobTree/0", "EndMarker/0"};
        EXPECT_EQ(r->seen, expect) << mode;
        r->Release();
    }
}

TEST(ArchiveChunks, ObjectsReadUntilNoneFollowsInTheChunk) {
    // a preset file: one chunk whose name and version are ignored, then objects
    for (zTArchiveMode mode : kAllModes) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        w->WriteChunkStart("Presets", 3);
        for (int k = 0; k < 3; ++k) {
            auto* n = new tArcNode;
            n->i = k;
            w->WriteObject(n);
            // The writer holds the object until Close, so letting it go straight after the write
            // is allowed and keeps the object's address from being used again for the next one.
            n->Release();
        }
        w->WriteChunkEnd();
        w->WriteInt("outside", 1);
        w->Close();
        zSTRING b;
        w->GetBufferString(b);
        w->Release();

        Reader r(b.ToStdString());
        zSTRING name;
        std::uint16_t version = 0;
        ASSERT_EQ(r->ReadChunkStart(name, version), 1);
        EXPECT_EQ(name, zSTRING("Presets"));
        EXPECT_EQ(version, 3);
        EXPECT_EQ(r->GetCurrentChunkVersion(), 3);
        // With searching off ReadObject takes the next object of the open chunk or returns null,
        // which lets the loop end where the chunk ends.
        r->SetNoReadSearchCycles(1);
        int count = 0;
        while (zCObject* o = r->ReadObject()) {
            EXPECT_EQ(static_cast<tArcNode*>(o)->i, count);
            ++count;
            o->Release();
        }
        EXPECT_EQ(count, 3) << mode;
        // The loop stopped at the end of the chunk, not of the archive: \"outside\" is still to
        // come. SkipOpenChunk has to leave the chunk first, and after that entry there is nothing
        // more and no chunk can be opened.
        EXPECT_EQ(r->EndOfArchive(), 0);
        r->SkipOpenChunk();
        EXPECT_EQ(r->ReadInt("outside"), 1);
        EXPECT_EQ(r->EndOfArchive(), 1);
        EXPECT_EQ(r->ReadChunkStart(name, version), 0);
    }
}

TEST(ArchiveChunks, AnObjectChunkCanBeSkippedUnread) {
    LogCapture log;
    for (zTArchiveMode mode : kAllModes) {
        tArcNode* g = MakeGraph();
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        // The leaf is written in full here and as a mere reference in the third entry, so skipping
        // the first chunk leaves that reference without an object. The second entry holds STONE
        // inside itself and does not depend on what was skipped.
        w->WriteObject("skipMe", g->kids[0]);
        w->WriteObject("readMe", g->kids[5]);
        w->WriteObject("refToSkipped", g->kids[0]);
        w->Close();
        zSTRING b;
        w->GetBufferString(b);
        w->Release();
        g->Release();

        Reader r(b.ToStdString());
        zSTRING name;
        std::uint16_t version = 0;
        ASSERT_EQ(r->ReadChunkStart(name, version), 1);
        EXPECT_EQ(name, zSTRING("skipMe"));
        EXPECT_EQ(version, 4) << "the stored class's archive version";
        // Passes over the object's content without creating the object. Close must still succeed
        // later, since a caller may choose not to read an object.
        r->SkipOpenChunk();
        auto* c = static_cast<tArcNode*>(r->ReadObject("readMe", nullptr));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->i, 3);
        EXPECT_EQ(c->kids[0]->GetObjectName(), zSTRING("STONE"));
        EXPECT_EQ(r->ReadObject("refToSkipped", nullptr), nullptr) << "a reference to a skipped object";
        EXPECT_EQ(r->Close(), 1);
        c->Release();
    }
    EXPECT_EQ(log.Count("Fault"), 0);
    EXPECT_EQ(Living(), 0);
}

// ---- raw blocks through the file ---------------------------------------------------------

namespace {

// Writes a raw block like the compiled level inside "MeshAndBsp": straight into the file,
// patching a length of its own by seeking back.
class tArcLevel : public zCObject {
    // The block starts with room for a 4-byte length, followed by 1000 pattern bytes and 5 that
    // look like the text format's own chunk end. A reader that searched the block for structure
    // would stop there, so the encodings need to know its extent.
    zCLASS_DECLARATION(tArcLevel)
public:
    std::string rawRead;
    int before = 0, after = 0;
    int readHowMuch = -1; // -1: everything
    bool noFile = false;
    void Archive(zCArchiver& arc) override {
        arc.WriteInt("before", 1);
        arc.WriteChunkStart("MeshAndBsp", 0);
        // There is a file only when the archive goes to one; for an archive in memory this is null
        // and the object notes it instead of writing. The position read here is where the length
        // goes later.
        zFILE* f = arc.GetFile();
        if (f) {
            const long start = f->Pos();
            std::string block(4, '\0');
            for (int k = 0; k < 1000; ++k)
                block.push_back(static_cast<char>(k * 7));
            block += "[]\r\n\n"; // bytes that look like text structure
            f->Write(block.data(), static_cast<long>(block.size()));
            const long end = f->Pos();
            // The length leaves out its own 4 bytes: 1009 bytes in the block give 1005.
            const std::uint32_t len = static_cast<std::uint32_t>(block.size() - 4);
            f->Seek(start);
            f->Write(&len, 4);
            // Returns to the end of the block after patching. The archiver goes on writing at the
            // file's position, so without this the end of the chunk would land on top of the
            // pattern bytes.
            f->Seek(end);
        } else
            noFile = true;
        arc.WriteChunkEnd();
        arc.WriteInt("after", 2);
    }
    void Unarchive(zCArchiver& arc) override {
        before = arc.ReadInt("before");
        zSTRING name;
        std::uint16_t v;
        if (arc.ReadChunkStart(name, v) && name == "MeshAndBsp") {
            if (zFILE* f = arc.GetFile()) {
                std::uint32_t len = 0;
                f->Read(&len, 4);
                // Replaces the stored length so that a test can take just part of the block, for
                // example 10 of 1005 bytes.
                if (readHowMuch >= 0) len = static_cast<std::uint32_t>(readHowMuch);
                rawRead.resize(len);
                f->Read(rawRead.data(), len);
            }
            // Leaves the chunk wherever the direct reads stopped. This brings the archiver to the
            // end of the block, so that \"after\" is found also when most of the bytes were not
            // taken.
            arc.SkipOpenChunk();
        }
        after = arc.ReadInt("after");
    }
};
zCLASS_DEFINITION(tArcLevel, zCObject, 0, 0);

} // namespace

TEST(ArchiveRaw, ARawBlockGoesStraightIntoTheFileInEveryEncoding) {
    LogCapture log;
    FileRoot root("arc_raw");
    for (zTArchiveMode mode : kAllModes) {
        const std::string path = "\\level" + std::to_string(mode) + ".yrv";
        tArcLevel lvl;
        lvl.refCtr = 100;
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zSTRING(path.c_str()), mode, 0, 1);
        ASSERT_NE(w, nullptr);
        w->WriteObject(&lvl);
        EXPECT_EQ(w->Close(), 1);
        w->Release();
        EXPECT_FALSE(lvl.noFile);

        // The same file is read twice, once whole and once with 10 bytes, to show that what
        // follows the block does not depend on how much of it the object took.
        for (int partial : {-1, 10}) {
            zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING(path.c_str()), 0);
            ASSERT_NE(r, nullptr) << mode;
            auto* in = new tArcLevel;
            in->readHowMuch = partial;
            EXPECT_EQ(r->ReadObject(in), in);
            EXPECT_EQ(r->Close(), 1) << mode;
            r->Release();
            EXPECT_EQ(in->before, 1);
            EXPECT_EQ(in->after, 2) << "entries after the block read on, however much of it was taken";
            if (partial < 0) {
                ASSERT_EQ(in->rawRead.size(), 1005u) << mode;
                // The byte at 999 was made from 999 * 7 = 6993, of which the low eight bits, 81,
                // remain. Both sides are cast to unsigned, as plain char may be signed.
                EXPECT_EQ(static_cast<unsigned char>(in->rawRead[999]), static_cast<unsigned char>(999 * 7));
            } else
                EXPECT_EQ(in->rawRead.size(), 10u);
            in->Release();
        }
    }
    // an archive in memory has no file
    tArcLevel lvl;
    lvl.refCtr = 100;
    WriteToMemory(&lvl, zARC_MODE_BINARY);
    EXPECT_TRUE(lvl.noFile);
    EXPECT_EQ(log.Count("Fault"), 0);
}

TEST(ArchiveRaw, AnArchiveInsideAnOpenFileEndsExactlyWhereItWasWritten) {
    FileRoot root("arc_embed");
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        const zSTRING path(("\\mesh" + std::to_string(mode) + ".bin").c_str());
        {
            // The file is opened by the caller and lent to the archiver, which neither closes nor
            // deletes it. HEAD and TAIL are written around the archive through the same file
            // object, so Close has to leave the position right behind the archive.
            zFILE* f = zfactory->CreateZFile(path);
            ASSERT_EQ(f->Create(), zFILE_OK);
            f->Write("HEAD", 4);
            zCArchiver* w = zarcFactory.CreateArchiverWrite(f, mode, 0, 3);
            tArcNode n;
            n.refCtr = 100;
            n.i = 31;
            w->WriteObject(&n);
            w->WriteBool("alpha", 1);
            w->Close();
            EXPECT_EQ(w->GetFile(), nullptr) << "closed";
            w->Release();
            f->Write("TAIL", 4);
            EXPECT_EQ(f->Close(), zFILE_OK) << "the file stays the caller's";
            delete f;
        }
        zFILE* f = zfactory->CreateZFile(path);
        ASSERT_EQ(f->Open(false), zFILE_OK);
        char head[4];
        f->Read(head, 4);
        zCArchiver* r = zarcFactory.CreateArchiverRead(f, 2);
        ASSERT_NE(r, nullptr);
        zCObject* o = r->ReadObject();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<tArcNode*>(o)->i, 31);
        // The entry \"alpha\" has not been read at this point. Close must nevertheless move the
        // file to the end of the archive, or the following four bytes would be archive data
        // instead of TAIL.
        r->Close();
        r->Release();
        o->Release();
        // One byte more than is read, set to zero, so that the comparison as a C string finds an
        // end.
        char tail[5] = {0};
        EXPECT_EQ(f->Read(tail, 4), 4);
        EXPECT_STREQ(tail, "TAIL") << mode;
        delete f;
    }
}

TEST(ArchiveRaw, ArchivesInABufferAreReadFromItsCursor) {
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        zCBuffer both;
        for (int k = 0; k < 2; ++k) {
            zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
            w->WriteInt("k", k + 40);
            w->Close();
            zCBuffer* b = w->GetBuffer();
            ASSERT_NE(b, nullptr);
            // Appends the second archive straight behind the first without a separator, so the
            // reader has to work out for itself where one ends.
            both.Write(b->GetBuffer(), b->GetSize());
            w->Release();
        }
        // Writing left the cursor at the end; reading starts from the front. From then on nobody
        // moves it but the archivers: the first leaves it at the second archive's header, and the
        // second at the size of the buffer.
        both.SetPos(0);
        for (int k = 0; k < 2; ++k) {
            zCArchiver* r = zarcFactory.CreateArchiverRead(&both, 0);
            ASSERT_NE(r, nullptr) << k;
            EXPECT_EQ(r->ReadInt("k"), k + 40);
            EXPECT_EQ(r->GetFile(), nullptr) << "a buffer is no file";
            r->Close();
            r->Release();
        }
        EXPECT_EQ(both.GetPos(), both.GetSize());
    }
    FileRoot root("arc_nobuf");
    zCArchiver* f = zarcFactory.CreateArchiverWrite(zSTRING("\\f.yrv"), zARC_MODE_ASCII, 0, 1);
    // A buffer exists only for a writer that writes to memory. With a file behind it the call
    // gives null, just as GetFile gives null for an archive in a buffer.
    EXPECT_EQ(f->GetBuffer(), nullptr);
    f->Close();
    f->Release();
}

// ---- writing -----------------------------------------------------------------------------

namespace {

class tArcParentProbe : public zCObject {
    // Records which object the archiver names as its parent, on writing and on reading alike. The
    // probe owns child and releases it in the destructor, but self is a plain pointer without a
    // reference; otherwise an object pointing to itself would not be freed.
    zCLASS_DECLARATION(tArcParentProbe)
public:
    zCObject* child = nullptr;
    zCObject* parentSeen = nullptr;
    zCObject* self = nullptr; // written inside its own chunk
    ~tArcParentProbe() override {
        if (child) child->Release();
    }
    void Archive(zCArchiver& arc) override {
        parentSeen = arc.GetParentObject();
        arc.WriteObject("child", child);
        arc.WriteObject("self", self);
    }
    void Unarchive(zCArchiver& arc) override {
        parentSeen = arc.GetParentObject();
        child = arc.ReadObject("child", nullptr);
        // There is no member that would own what comes back here, so a non-null result is released
        // at once.
        if (zCObject* s = arc.ReadObject("self", nullptr)) s->Release();
    }
};
zCLASS_DEFINITION(tArcParentProbe, zCObject, 0, 0);

} // namespace

TEST(ArchiveWrite, ParentObjectAndCyclesAndTransientObjects) {
    LogCapture log;
    auto* outer = new tArcParentProbe;
    auto* inner = new tArcParentProbe;
    outer->child = inner;
    outer->self = outer; // would make a cycle: refused
    const std::string bytes = WriteToMemory(outer, zARC_MODE_ASCII);
    EXPECT_EQ(outer->parentSeen, nullptr);
    // The inner object is written while the outer one's Archive is still running, which is what
    // makes the outer its parent. At the top level there is none.
    EXPECT_EQ(inner->parentSeen, outer);
    EXPECT_TRUE(log.Has("refers to an object that contains it"));
    EXPECT_NE(bytes.find("[self null]"), std::string::npos);
    outer->Release();

    auto* in = static_cast<tArcParentProbe*>(ReadFromMemory(bytes));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->parentSeen, nullptr);
    auto* inChild = static_cast<tArcParentProbe*>(in->child);
    ASSERT_NE(inChild, nullptr);
    EXPECT_EQ(inChild->parentSeen, in);
    // The one release is enough for both objects, as the destructor of the outer lets its child
    // go.
    in->Release();

    // a transient object (or a transient subclass) at the top is a null object
    tArcTransient t;
    t.refCtr = 100;
    const std::string tb = WriteToMemory(&t, zARC_MODE_ASCII);
    EXPECT_NE(tb.find("[% null]"), std::string::npos);
}

namespace {

// Wraps its child in a plain chunk: a chunk level that is no object lies between the two.
class tArcWrapProbe : public zCObject {
    zCLASS_DECLARATION(tArcWrapProbe)
public:
    zCObject* child = nullptr;
    zCObject* parentSeen = nullptr;
    ~tArcWrapProbe() override {
        if (child) child->Release();
    }
    // The child is written inside a plain chunk that belongs to no object. GetParentObject must
    // look past such a level to the object around it.
    void Archive(zCArchiver& arc) override {
        arc.WriteChunkStart("wrap", 3);
        arc.WriteObject("child", child);
        arc.WriteChunkEnd();
    }
    void Unarchive(zCArchiver& arc) override {
        parentSeen = arc.GetParentObject();
        zSTRING name;
        std::uint16_t version = 0;
        // The wrapping chunk is not skipped or closed after the child was read, so the end of the
        // object's own chunk has to take care of it.
        if (arc.ReadChunkStart(name, version)) child = arc.ReadObject("child", nullptr);
    }
};
zCLASS_DEFINITION(tArcWrapProbe, zCObject, 0, 0);

// Notes the living count of its class as its Unarchive sees it.
class tArcCountProbe : public zCObject {
    zCLASS_DECLARATION(tArcCountProbe)
public:
    int i = 0;
    int livingSeen = -1;
    void Archive(zCArchiver& arc) override { arc.WriteInt("i", i); }
    void Unarchive(zCArchiver& arc) override {
        // Takes the count from inside Unarchive, when the object exists and the read is still
        // going on. The number therefore includes this object and the ones made before it, but
        // none that follow.
        arc.ReadInt("i", i);
        livingSeen = classDef.GetNumLivingObjects();
    }
};
zCLASS_DEFINITION(tArcCountProbe, zCObject, 0, 0);

// The same for a second class, read between objects of the first.
class tArcCountProbeB : public zCObject {
    zCLASS_DECLARATION(tArcCountProbeB)
public:
    int i = 0;
    int livingSeen = -1;
    void Archive(zCArchiver& arc) override { arc.WriteInt("i", i); }
    void Unarchive(zCArchiver& arc) override {
        arc.ReadInt("i", i);
        livingSeen = classDef.GetNumLivingObjects();
    }
};
zCLASS_DEFINITION(tArcCountProbeB, zCObject, 0, 0);

// Counts its objects as they are made.
class tArcMadeCount : public zCObject {
    zCLASS_DECLARATION(tArcMadeCount)
public:
    // Goes up with every construction and not down again, so a test has to set it back to 0 once
    // its own objects are made. Unlike the living count it also reveals an object that was made
    // and destroyed at once.
    static inline int made = 0;
    tArcMadeCount() { ++made; }
};
zCLASS_DEFINITION(tArcMadeCount, zCObject, 0, 0);

} // namespace

TEST(ArchiveRead, TheParentObjectIsTheEnclosingObjectInEveryEncoding) {
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto* outer = new tArcParentProbe;
        auto* wrap = new tArcWrapProbe;
        auto* inner = new tArcParentProbe;
        outer->child = wrap;
        // The chain is probe, wrapper, probe, and each holds the creation reference of the next,
        // so releasing the outermost frees the three of them.
        wrap->child = inner;
        const std::string bytes = WriteToMemory(outer, mode);
        outer->Release();

        auto* in = static_cast<tArcParentProbe*>(ReadFromMemory(bytes));
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->parentSeen, nullptr);
        ASSERT_NE(in->child, nullptr);
        ASSERT_EQ(in->child->_GetClassDef(), &tArcWrapProbe::classDef);
        auto* inWrap = static_cast<tArcWrapProbe*>(in->child);
        EXPECT_EQ(inWrap->parentSeen, in);
        ASSERT_NE(inWrap->child, nullptr);
        EXPECT_EQ(static_cast<tArcParentProbe*>(inWrap->child)->parentSeen, inWrap)
            << "the plain chunk between the two is not a parent";
        in->Release();
    }
}

// A read counts the objects it makes in batches: the count is exact on the reading thread all
// along and on every thread once the archive is closed.
TEST(ArchiveRead, LivingCountsStayExactAcrossABulkRead) {
    constexpr int kCount = 700; // a few batches
    const int before = tArcCountProbe::classDef.GetNumLivingObjects();
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    for (int i = 0; i < kCount; ++i) {
        auto* o = new tArcCountProbe;
        o->i = i;
        w->WriteObject(o);
        o->Release(); // the writer keeps it until Close
    }
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();
    ASSERT_EQ(tArcCountProbe::classDef.GetNumLivingObjects(), before);

    // Asks for the count on a fresh thread, which has nothing to do with the read. The reading
    // thread may know of objects that are not yet published to the others, so the two answers are
    // compared only after Close.
    auto elsewhere = [] {
        int n = -1;
        std::thread t([&] { n = tArcCountProbe::classDef.GetNumLivingObjects(); });
        t.join();
        return n;
    };
    std::vector<zCObject*> read;
    {
        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        while (zCObject* o = r->ReadObject())
            read.push_back(o);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(kCount));
        // Object i was the (i + 1)th made, so it must have seen before + i + 1. A count brought up
        // to date only when a batch ends would be wrong for the objects in between.
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(static_cast<tArcCountProbe*>(read[static_cast<std::size_t>(i)])->livingSeen,
                      before + i + 1);
        // let go of a hundred before Close: the archive still holds them
        for (int i = 0; i < 100; ++i)
            read[static_cast<std::size_t>(i)]->Release();
        // The first hundred no longer belong to this list. Left in it, they would be released a
        // second time by the loop at the end.
        read.erase(read.begin(), read.begin() + 100);
        EXPECT_EQ(tArcCountProbe::classDef.GetNumLivingObjects(), before + kCount);
        r->Close();
        // Close drops the archive's references, which ends the hundred objects nobody else holds:
        // 700 become 600. The others live on through the list, and now the number has to agree on
        // another thread too.
        EXPECT_EQ(tArcCountProbe::classDef.GetNumLivingObjects(), before + kCount - 100);
        EXPECT_EQ(elsewhere(), before + kCount - 100);
    }
    for (zCObject* o : read)
        o->Release();
    EXPECT_EQ(tArcCountProbe::classDef.GetNumLivingObjects(), before);
    EXPECT_EQ(elsewhere(), before);
}

// Objects of two classes in runs of every length (one alone, a few, more than a batch): each
// new object counts for its own class, never for the class of the batch before it.
TEST(ArchiveRead, LivingCountsOfInterleavedClassesStayApart) {
    // Runs at even positions are of the first class and those at odd positions of the second: 1 +
    // 3 + 1 + 257 + 5 = 267 and 1 + 300 + 2 + 1 + 1 = 305 objects. Single objects between long
    // runs make the reader change class when a batch has just begun or has just been used up.
    const int runs[] = {1, 1, 3, 300, 1, 2, 257, 1, 5, 1};
    const int beforeA = tArcCountProbe::classDef.GetNumLivingObjects();
    const int beforeB = tArcCountProbeB::classDef.GetNumLivingObjects();
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    int total = 0;
    for (std::size_t r = 0; r < std::size(runs); ++r)
        for (int k = 0; k < runs[r]; ++k, ++total) {
            zCObject* o;
            if (r % 2 == 0)
                o = new tArcCountProbe;
            else
                o = new tArcCountProbeB;
            w->WriteObject(o);
            o->Release();
        }
    w->Close();
    zSTRING bytes;
    w->GetBufferString(bytes);
    w->Release();

    auto elsewhere = [](const zCClassDef& cd) {
        int n = -1;
        std::thread t([&] { n = cd.GetNumLivingObjects(); });
        t.join();
        return n;
    };
    std::vector<zCObject*> read;
    {
        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        while (zCObject* o = r->ReadObject())
            read.push_back(o);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(total));
        int seenA = 0, seenB = 0;
        std::size_t at = 0;
        // Walks the same runs again beside the objects read. The counters move separately for the
        // two classes, so an object booked to the class before it shows up at once in the number
        // it saw.
        for (std::size_t run = 0; run < std::size(runs); ++run)
            for (int k = 0; k < runs[run]; ++k, ++at) {
                SCOPED_TRACE(at);
                if (run % 2 == 0) {
                    ASSERT_EQ(read[at]->_GetClassDef(), &tArcCountProbe::classDef);
                    EXPECT_EQ(static_cast<tArcCountProbe*>(read[at])->livingSeen, beforeA + ++seenA);
                } else {
                    ASSERT_EQ(read[at]->_GetClassDef(), &tArcCountProbeB::classDef);
                    EXPECT_EQ(static_cast<tArcCountProbeB*>(read[at])->livingSeen, beforeB + ++seenB);
                }
            }
        r->Close();
        // The list still holds the objects, so after Close another thread must see the full number
        // for either class, 267 and 305 above the starting counts.
        EXPECT_EQ(elsewhere(tArcCountProbe::classDef), beforeA + seenA);
        EXPECT_EQ(elsewhere(tArcCountProbeB::classDef), beforeB + seenB);
    }
    for (zCObject* o : read)
        o->Release();
    EXPECT_EQ(tArcCountProbe::classDef.GetNumLivingObjects(), beforeA);
    EXPECT_EQ(tArcCountProbeB::classDef.GetNumLivingObjects(), beforeB);
    EXPECT_EQ(elsewhere(tArcCountProbe::classDef), beforeA);
    EXPECT_EQ(elsewhere(tArcCountProbeB::classDef), beforeB);
}

TEST(ArchiveRead, AReadOfAClassMakesNothingOfAnotherAndGoesOn) {
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(mode);
        auto* other = new tArcMadeCount;
        auto probe = [](int i) {
            auto* p = new tArcCountProbe;
            p->i = i;
            return p;
        };
        tArcCountProbe* kept = probe(5);
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        // the next objects of a chunk
        w->WriteChunkStart("List", 0);
        // The casts are needed because the three pointers have different types and the list in the
        // loop needs one common type. The object of the other class stands in the middle, so the
        // read must show that it continues after a refusal.
        for (zCObject* o : {static_cast<zCObject*>(probe(1)), static_cast<zCObject*>(other),
                            static_cast<zCObject*>(probe(2))}) {
            w->WriteObject(o);
            if (o != other) o->Release();
        }
        w->WriteChunkEnd();
        // objects by name, and a reference to one read before
        w->WriteObject("first", kept);
        w->WriteObject("again", kept);
        w->Close();
        zSTRING bytes;
        w->GetBufferString(bytes);
        w->Release();
        other->Release();
        kept->Release();
        // The object made for writing has already raised the counter. Set to 0 here, it will tell
        // whether the reader makes one.
        tArcMadeCount::made = 0;

        Reader r(bytes.ToStdString());
        ASSERT_NE(r.arc, nullptr);
        zSTRING name;
        std::uint16_t version = 0;
        ASSERT_EQ(r->ReadChunkStart(name, version), 1);
        r->SetNoReadSearchCycles(1);
        std::vector<int> got;
        std::vector<zCClassDef*> refused;
        // The archive goes on after this chunk, so its end does not stop the loop; the break does.
        // Null alone is ambiguous here: with RefusedClass set there was an object of another
        // class, which has been passed over, and without it nothing more follows in the chunk.
        while (!r->EndOfArchive()) {
            tArcCountProbe* p = r->ReadObjectNextAs<tArcCountProbe>();
            if (p) {
                got.push_back(p->i);
                p->Release();
            } else if (zCClassDef* cd = r->RefusedClass()) {
                refused.push_back(cd);
            } else {
                break;
            }
        }
        EXPECT_EQ(got, (std::vector<int>{1, 2})) << "the read goes on past the refused object";
        EXPECT_EQ(refused, (std::vector<zCClassDef*>{&tArcMadeCount::classDef}));
        r->SkipOpenChunk();

        tArcCountProbe* first = r->ReadObjectAs<tArcCountProbe>("first");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->i, 5);
        // A successful read clears the refused class, so the value refers to the last read and not
        // to an earlier refusal.
        EXPECT_EQ(r->RefusedClass(), nullptr);
        const int refs = first->GetRefCtr();
        // The stored reference leads to an object that is already read but has the wrong class. It
        // is refused like a new object, and its count must stay the same, as the caller gets
        // nothing to release.
        EXPECT_EQ(r->ReadObjectAs<tArcMadeCount>("again"), nullptr) << "a reference to another class";
        EXPECT_EQ(r->RefusedClass(), &tArcCountProbe::classDef);
        EXPECT_EQ(first->GetRefCtr(), refs);
        first->Release();
        EXPECT_EQ(tArcMadeCount::made, 0) << "no object of the refused class was made";
    }
}

TEST(ArchiveWrite, WritesOnAReaderAndReadsOnAWriterAreIgnored) {
    LogCapture log;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, 1);
    // A call in the wrong direction has no effect on the archive and returns 0. The two closing
    // calls after it come with nothing open, and at least the first of them is logged.
    EXPECT_EQ(w->ReadInt("x"), 0);
    w->WriteChunkEnd(); // nothing open
    w->WriteGroupEnd("none");
    w->WriteChunkStart("open", 1); // left open: Close ends it
    w->Close();
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    // The chunk left open was ended by Close, so the bytes still form an archive that can be
    // opened.
    Reader r(b.ToStdString());
    ASSERT_NE(r.arc, nullptr);
    r->WriteInt("x", 1);
    EXPECT_TRUE(log.Has("WriteChunkEnd without an open chunk"));
    EXPECT_TRUE(log.Has("chunk left open at Close"));
}

TEST(ArchiveFiles, NamesGoThroughTheFileLayer) {
    LogCapture log;
    FileRoot root("arc_files");
    std::filesystem::create_directories(root.Host("Saves/Slot1"));
    std::filesystem::create_directories(root.Host("Data"));
    // The name given next is relative and resolves against this directory, whose own spelling
    // differs from the host's Saves. Changing the directory before Close must not send the file
    // elsewhere.
    zFILE::SetCurrentDirectory("\\saves\\");
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zSTRING("slot1/SaveInfo.Sav"), zARC_MODE_ASCII, 0, 0);
    ASSERT_NE(w, nullptr);
    zFILE::SetCurrentDirectory("\\"); // the name was resolved when the writer was made
    w->WriteString("hello", "world");
    EXPECT_EQ(w->Close(), 1);
    w->Release();
    EXPECT_TRUE(std::filesystem::exists(root.Host("Saves/Slot1/SaveInfo.Sav")));

    // any case and either separator find it again, as plain file and in a volume
    testsupport::WriteFileBytes(
        root.Host("Data/Vol.zip"),
        zipfixture::Zip(
            {{"Worlds/Packed.yrv", testsupport::ReadFileBytes(root.Host("Saves/Slot1/SaveInfo.Sav"))}}));
    // The volume file is in place before the file system is started. Worlds/Packed.yrv exists in
    // the zip alone, so the third name in the loop can be found nowhere but there.
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());
    for (const char* name :
         {"\\SAVES\\SLOT1\\SAVEINFO.SAV", "/saves/slot1/saveinfo.sav", "\\worlds\\packed.YRV"}) {
        zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING(name), 0);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->ReadString("hello"), zSTRING("world")) << name;
        EXPECT_EQ(r->Close(), 1);
        r->Release();
    }
    // Names that lead nowhere give a null archiver instead of one that fails later: a missing file
    // on reading, and a missing directory or a directory's own name on writing.
    EXPECT_EQ(zarcFactory.CreateArchiverRead(zSTRING("\\none.yrv"), 0), nullptr);
    EXPECT_EQ(zarcFactory.CreateArchiverWrite(zSTRING("\\no\\such\\dir\\x.yrv"), zARC_MODE_ASCII, 0, 0),
              nullptr);
    EXPECT_EQ(zarcFactory.CreateArchiverWrite(zSTRING("\\saves\\"), zARC_MODE_ASCII, 0, 0), nullptr)
        << "a directory is no archive";
    // The refused writers must not have left a file or directory behind in the root.
    EXPECT_EQ(root.List(), (std::vector<std::string>{"Data", "Saves"}));
    EXPECT_EQ(log.Count("Fault"), 0);
}

TEST(ArchiveFiles, ARawBlockReadsFromAVolumeToo) {
    LogCapture log;
    FileRoot root("arc_volraw");
    tArcLevel lvl;
    lvl.refCtr = 100;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zSTRING("\\level.yrv"), zARC_MODE_BINARY_SAFE, 0, 1);
    ASSERT_NE(w, nullptr);
    w->WriteObject(&lvl);
    EXPECT_EQ(w->Close(), 1);
    w->Release();
    std::filesystem::create_directories(root.Host("Data"));
    testsupport::WriteFileBytes(
        root.Host("Data/Worlds.zip"),
        zipfixture::Zip({{"Worlds/Level.yrv", testsupport::ReadFileBytes(root.Host("level.yrv"))}}));
    // On the host the level lies directly in the root, and there is no Worlds directory. The name
    // opened next is therefore served from the zip, and the object's direct reads through GetFile
    // must work on that file as well.
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());
    zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING("\\WORLDS\\LEVEL.YRV"), 0);
    ASSERT_NE(r, nullptr);
    auto* in = new tArcLevel;
    EXPECT_EQ(r->ReadObject(in), in);
    EXPECT_EQ(r->Close(), 1);
    r->Release();
    EXPECT_EQ(in->rawRead.size(), 1005u);
    EXPECT_EQ(in->after, 2);
    in->Release();
    EXPECT_EQ(log.Count("Fault"), 0);
}

namespace {

// Writes an entry, then spoils its raw block by moving the file before it: a structural error
// that makes Close fail.
class tArcSpoiler : public zCObject {
    zCLASS_DECLARATION(tArcSpoiler)
public:
    zSTRING text;
    bool spoil = false;
    void Archive(zCArchiver& arc) override {
        arc.WriteString("text", text);
        if (!spoil) return;
        // Moves the file under the archiver, so that the entry written next meets a position the
        // archiver does not expect. The change needs a real file; in memory GetFile is null and
        // nothing is spoilt.
        if (zFILE* f = arc.GetFile()) f->Seek(0);
        arc.WriteInt("after", 1);
    }
    void Unarchive(zCArchiver& arc) override { text = arc.ReadString("text"); }
};
zCLASS_DEFINITION(tArcSpoiler, zCObject, 0, 0);

zSTRING ReadText(const char* name) {
    zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING(name), 0);
    if (!r) return "<none>";
    tArcSpoiler s;
    s.refCtr = 100;
    r->ReadObject(&s);
    r->Close();
    r->Release();
    return s.text;
}

} // namespace

// mended: writing by name used to truncate the old file at once, so a failed or interrupted
// save destroyed it.
TEST(ArchiveFiles, AnExistingFileIsReplacedOnlyByACompleteArchive) {
    FileRoot root("arc_replace");
    for (zTArchiveMode mode : kAllModes) {
        tArcSpoiler s;
        s.refCtr = 100;
        s.text = "old";
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zSTRING("\\world.yrv"), mode, 1, 0);
        ASSERT_NE(w, nullptr);
        w->WriteObject(&s);
        EXPECT_EQ(w->Close(), 1);
        w->Release();
        ASSERT_EQ(ReadText("\\WORLD.YRV"), zSTRING("old"));

        // while a save runs (and when it never ends) the old file is untouched
        s.text = "new";
        w = zarcFactory.CreateArchiverWrite(zSTRING("\\WORLD.YRV"), mode, 1, 0);
        ASSERT_NE(w, nullptr);
        w->WriteObject(&s);
        // The new object has been written but the writer is still open. Whoever reads the name now
        // must get the whole old archive, so the new bytes have to be kept elsewhere until Close
        // succeeds.
        EXPECT_EQ(ReadText("\\world.yrv"), zSTRING("old")) << mode;
        EXPECT_EQ(w->Close(), 1);
        w->Release();
        EXPECT_EQ(ReadText("\\world.yrv"), zSTRING("new")) << mode;
        // The writer was opened as WORLD.YRV, yet the listing shows one file with its old
        // spelling. That rules out a second file beside it as well as a leftover of the writing.
        EXPECT_EQ(root.List(), std::vector<std::string>{"world.yrv"}) << "replaced under its own spelling";

        // a failed save keeps the old file and leaves nothing behind
        LogCapture log;
        s.text = "spoilt";
        s.spoil = true;
        w = zarcFactory.CreateArchiverWrite(zSTRING("\\world.yrv"), mode, 1, 0);
        ASSERT_NE(w, nullptr);
        w->WriteObject(&s);
        EXPECT_EQ(w->Close(), 0) << mode;
        // The result of the first Close is kept: asking again must not report success for a save
        // that failed.
        EXPECT_EQ(w->Close(), 0) << "asked again";
        w->Release();
        EXPECT_TRUE(log.Has("world.yrv left as it was"));
        EXPECT_EQ(ReadText("\\world.yrv"), zSTRING("new")) << mode;
        EXPECT_EQ(root.List(), std::vector<std::string>{"world.yrv"});

        // so does a writer released without Close after the failure
        w = zarcFactory.CreateArchiverWrite(zSTRING("\\world.yrv"), mode, 1, 0);
        w->WriteObject(&s);
        // Releasing without Close must come to the same as a failed Close: the old file stays and
        // the unfinished one disappears.
        w->Release();
        EXPECT_EQ(ReadText("\\world.yrv"), zSTRING("new")) << mode;
        EXPECT_EQ(root.List(), std::vector<std::string>{"world.yrv"});
        // The next mode starts without a file, so its first save again covers creating one and not
        // replacing one.
        std::filesystem::remove(root.Host("world.yrv"));
    }
}

// ---- malformed archives ------------------------------------------------------------------

TEST(ArchiveMalformed, EveryTruncationIsRefusedOrReadWithoutCrashing) {
    LogCapture log;
    for (zTArchiveMode mode : kAllModes) {
        tArcNode* g = MakeGraph();
        const std::string bytes = WriteToMemory(g, mode);
        g->Release();
        const std::size_t body = BodyStart(bytes);
        // Cuts the archive at each length from nothing to one byte short of the whole, so that an
        // end in the middle of a header line, a length or a value is met.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            int ok = 1;
            zCObject* o = ReadFromMemory(bytes.substr(0, cut), &ok);
            if (o) o->Release();
            // the binary bodies know their length: any cut is refused
            if (mode == zARC_MODE_BINARY || mode == zARC_MODE_BINARY_SAFE || cut < body) {
                EXPECT_EQ(o, nullptr) << mode << " cut " << cut;
            }
        }
        EXPECT_EQ(Living(), 0) << mode;
    }
}

TEST(ArchiveMalformed, FlippedBytesNeverCrash) {
    LogCapture log;
    for (zTArchiveMode mode : kAllModes) {
        tArcNode* g = MakeGraph();
        const std::string bytes = WriteToMemory(g, mode);
        g->Release();
        // The fixed start value makes the sequence, and with it the damage, the same on each run,
        // so a failure can be repeated. Unsigned arithmetic wraps round by definition, which the
        // generator relies on.
        unsigned seed = 12345;
        for (int round = 0; round < 400; ++round) {
            std::string b = bytes;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The place is taken from the body alone. A damaged header would mostly be refused
                // at once and the parsing of records would hardly be reached. The shift drops the
                // lowest bits, which are the least random ones in this kind of generator.
                const std::size_t at = BodyStart(b) + (seed >> 8) % (b.size() - BodyStart(b));
                seed = seed * 1103515245u + 12345u;
                b[at] = static_cast<char>(seed >> 16);
            }
            zCObject* o = ReadFromMemory(b);
            if (o) o->Release();
        }
        EXPECT_EQ(Living(), 0) << mode;
    }
}

TEST(ArchiveMalformed, BrokenTextStructureIsRefusedWithTheLine) {
    LogCapture log;
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"[% tArcNode 1 0]\r\n", "chunk not closed"},
        {"[]\r\n", "'[]' without an open chunk"},
        {"[% tArcNode 1 0\r\n[]\r\n", "chunk line without ']'"},
        {"[% -> 3]\r\n", "reference to an object not defined before it"},
        {"[% tArcNode 1 0]\r\n[]\r\n[% tArcNode 1 0]\r\n[]\r\n", "object index used twice"},
        {"just some words\r\n", "neither an entry nor a chunk"},
        {"x=huge:5\r\n", "unknown entry type"},
        {"x=5\r\n", "entry without a type"},
        {"[% tArcNode x]\r\n[]\r\n", "bad class version"},
        {"[% tArcNode 1 0 ZZZZ]\r\n[]\r\n", "bad class checksum"},
        {"#raw 99999\r\nshort", "raw block with a bad length"},
    };
    // A text archive is checked as a whole when it is opened, so each of these is refused by the
    // factory before an object is read. The capture spans the cases, and every message looked for
    // is a different one.
    for (const Case& c : cases) {
        const std::string text = Header("ASCII") + c.body;
        zCArchiveStreamMemory mem(text.data(), text.size());
        EXPECT_EQ(zarcFactory.CreateArchiverRead(&mem, 0), nullptr) << c.body;
        EXPECT_TRUE(log.Has(c.message)) << c.message;
    }
    EXPECT_TRUE(log.Has("in line 1"));
    // nesting deeper than the reader allows
    std::string deep = Header("ASCII");
    // Opens 600 chunks and closes the same number, so the text is balanced and its depth is the
    // one thing to refuse.
    for (int k = 0; k < 600; ++k)
        deep += "[% % 0]\r\n";
    for (int k = 0; k < 600; ++k)
        deep += "[]\r\n";
    zCArchiveStreamMemory mem(deep.data(), deep.size());
    EXPECT_EQ(zarcFactory.CreateArchiverRead(&mem, 0), nullptr);
    EXPECT_TRUE(log.Has("nested too deep"));
}

TEST(ArchiveMalformed, UnknownAbstractAndCyclicObjectsAreRefusedTheRestReads) {
    LogCapture log;
    // The last number of an object line is its index: the root has 0, the unknown class 1, the
    // abstract one 2 and the third kid 3. That third kid refers to 0, the root still being read,
    // and the fourth entry to 1, which was refused.
    const std::string text = Header("ASCII") + "[% tArcNode 1 0]\r\n"
                                               "\tnumKids=int:4\r\n"
                                               "\t[kid0 zCNoSuchClass 0 1]\r\n"
                                               "\t\tx=int:1\r\n"
                                               "\t[]\r\n"
                                               "\t[kid1 tArcAbstract 3 2]\r\n"
                                               "\t[]\r\n"
                                               "\t[kid2 tArcNode 1 3]\r\n"
                                               "\t\tnumKids=int:1\r\n"
                                               "\t\t[kid0 -> 0]\r\n"
                                               "\t[]\r\n"
                                               "\t[kid3 -> 1]\r\n"
                                               "[]\r\n";
    Reader r(text);
    ASSERT_NE(r.arc, nullptr);
    auto* n = static_cast<tArcNode*>(r->ReadObject());
    ASSERT_NE(n, nullptr);
    // Refused kids still take their places as null, so the number of kids agrees with the stored
    // count and the good one stays at position 2.
    ASSERT_EQ(n->kids.size(), 4u);
    EXPECT_EQ(n->kids[0], nullptr);
    EXPECT_EQ(n->kids[1], nullptr);
    ASSERT_NE(n->kids[2], nullptr);
    EXPECT_EQ(static_cast<tArcNode*>(n->kids[2])->kids[0], nullptr) << "a reference to its own container";
    EXPECT_EQ(n->kids[3], nullptr) << "a reference to a refused object";
    EXPECT_TRUE(log.Has("unknown class 'zCNoSuchClass'"));
    EXPECT_TRUE(log.Has("class 'tArcAbstract' cannot be created"));
    EXPECT_TRUE(log.Has("(cycle)"));
    // Lines are counted from the start of the body: the root's line is 1, numKids 2 and the
    // unknown kid 3. With the six header lines included it would be 9.
    EXPECT_TRUE(log.Has("line 3"));
    r->Close();
    n->Release();
    EXPECT_EQ(Living(), 0);
}

TEST(ArchiveMalformed, BinaryCountsLengthsAndIndicesAreChecked) {
    LogCapture log;
    // a node with kids [x, x, y]: objects 0 root, 1 x, 2 y; the second kid is a reference to 1
    auto* root = new tArcNode;
    auto* x = new tArcNode;
    root->AddKid(x);
    x->AddRef();
    root->AddKid(x);
    auto* y = new tArcNode;
    y->s = "MARKER";
    root->AddKid(y);
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        const std::string good = WriteToMemory(root, mode);
        // The body opens with two 32-bit numbers, the object count and then the position of the
        // name table, and the records follow 8 bytes in. The cases below overwrite the first at
        // sub and the second at sub + 4.
        const std::size_t sub = BodyStart(good);
        // Takes the string by value and returns the changed copy, so each case starts from the
        // undamaged archive.
        auto patch32 = [](std::string b, std::size_t at, std::uint32_t v) {
            std::memcpy(&b[at], &v, 4);
            return b;
        };
        // The text makes the string entry easy to find; the four bytes in front of it are its
        // length, which one case replaces with a huge number.
        const std::size_t marker = good.find("MARKER");
        ASSERT_NE(marker, std::string::npos);
        // the reference: tag 0x21, a name index, the index 1
        std::size_t ref = std::string::npos;
        // Looks for a reference record by its shape: the tag, two bytes of name index, then the
        // number 1 in four bytes, which is 7 bytes in all and sets the loop's bound. The object
        // index thus lies at ref + 3.
        for (std::size_t k = sub + 8; k + 7 <= good.size(); ++k)
            if (static_cast<unsigned char>(good[k]) == 0x21 &&
                good.compare(k + 3, 4, std::string("\x01\0\0\0", 4)) == 0)
                ref = k;
        ASSERT_NE(ref, std::string::npos);
        struct Case {
            std::string bytes;
            const char* what;
            // BIN_SAFE checks its records while opening and refuses the archive there. BINARY
            // finds most of these errors when the read arrives at the record, so its archive opens
            // and the message comes later.
            bool refusedAtOpen;
        };
        const Case cases[] = {
            {patch32(good, sub, 0x7FFFFFFF), "object count larger than the body can hold", true},
            {patch32(good, sub + 4, 0x7FFFFFF0), "truncated: the body ends before its name table", true},
            {patch32(good, sub, 1), "outside the object count", mode == zARC_MODE_BINARY_SAFE},
            {patch32(good, marker - 4, 0xFFFFFFF0),
             mode == zARC_MODE_BINARY ? "longer than 16777216 bytes" : "entry longer than its chunk",
             mode == zARC_MODE_BINARY_SAFE},
            {patch32(good, ref + 3, 1000), "reference outside the object count",
             mode == zARC_MODE_BINARY_SAFE},
            {patch32(good, ref + 3, 2),
             mode == zARC_MODE_BINARY ? "not read (skipped, refused or not yet written)"
                                      : "not written before it",
             mode == zARC_MODE_BINARY_SAFE},
        };
        for (const Case& c : cases) {
            zCArchiveStreamMemory mem(c.bytes.data(), c.bytes.size());
            zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
            if (c.refusedAtOpen) {
                EXPECT_EQ(r, nullptr) << c.what;
            } else {
                ASSERT_NE(r, nullptr) << c.what;
                // The result may be null or a partly filled object, depending on the case. What
                // counts is the message and that nothing stays alive.
                zCObject* o = r->ReadObject();
                if (o) o->Release();
                r->Close();
                r->Release();
            }
            EXPECT_TRUE(log.Has(c.what)) << mode << ": " << c.what;
        }
    }
    root->Release();
    EXPECT_EQ(Living(), 0);
}

// One damaged byte that still leaves records to parse, but not the ones written, is refused as
// the text and BINARY encodings refuse what they cannot read whole.
TEST(ArchiveMalformed, BinSafeRefusesADamagedByteThatChangesItsRecords) {
    LogCapture log;
    const std::string good = SlotGlobals();
    const std::string path = testsupport::Source(kSlotGlobalsGolden);
    // The offsets patched below are worked out from this layout, so the test first makes sure that
    // the stored file and the writer still agree on it.
    ASSERT_EQ(testsupport::ReadFileBytes(path), good) << "the fixture is what the writer writes";
    {
        Reader r(good);
        ASSERT_NE(r.arc, nullptr);
        int day = -1, hour = -1, told = 0;
        r->ReadInt("day", day);
        r->ReadInt("hour", hour);
        EXPECT_EQ(day, 3);
        EXPECT_EQ(hour, 8);
        EXPECT_EQ(r->ReadString("InstName"), zSTRING("DIA_SMITH_HELLO"));
        r->ReadBool("Told", told);
        EXPECT_EQ(told, 1);
        auto* leaf = dynamic_cast<tArcLeaf*>(r->ReadObject(""));
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->leafOnly, 7);
        leaf->Release();
    }
    const std::size_t body = BodyStart(good);
    const std::size_t hello = good.find("DIA_SMITH_HELLO");
    // behind the second told info: the object's tag, its name and then its class index
    const std::size_t object = good.find("DIA_SMITH_TRADE") + 15 + 7;
    ASSERT_EQ(static_cast<unsigned char>(good[object]), 0x20);
    struct Case {
        const char* what;
        std::size_t at;
        unsigned char now;
        const char* why;
    } cases[] = {
        {"the object count claims one more", body, 2, "the body holds 1 objects, its header counts 2"},
        {"a string's length swallows the told infos behind it", hello - 4, 15 + 7 + 22 + 7,
         "name used before the names listed ahead of it"},
        {"the first entry takes the second entry's name", body + 9, 1,
         "name used before the names listed ahead of it"},
        {"the object takes an entry's name for its class", object + 3, 0,
         "name used before the names listed ahead of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        bad[c.at] = static_cast<char>(c.now);
        // Makes sure that the new value differs from the stored one; otherwise the case would test
        // an undamaged archive.
        ASSERT_NE(bad, good);
        zCArchiveStreamMemory mem(bad.data(), bad.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
        EXPECT_EQ(r, nullptr);
        // If the archive is opened against expectation, it is still closed and released, so the
        // failure stays with this case.
        if (r) {
            r->Close();
            r->Release();
        }
        EXPECT_TRUE(log.Has(c.why));
    }
    EXPECT_EQ(Living(), 0);
}

TEST(ArchiveMalformed, BinaryReferencesGiveOnlyObjectsReadAndFinished) {
    LogCapture log;
    // objects 0 root, 1 a, 2 x; root's kids [a, x], x's one kid a reference to 1
    auto* root = new tArcNode;
    auto* a = new tArcNode;
    auto* x = new tArcNode;
    root->AddKid(a);
    a->AddRef();
    x->AddKid(a);
    root->AddKid(x);
    const std::string good = WriteToMemory(root, zARC_MODE_BINARY);
    root->Release();
    ASSERT_EQ(Living(), 0);
    const std::size_t sub = BodyStart(good);
    auto patch32 = [](std::string b, std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    auto at32 = [&](std::size_t k) {
        std::uint32_t v;
        std::memcpy(&v, &good[k], 4);
        return v;
    };
    std::size_t ref = std::string::npos, xIndex = std::string::npos;
    // Finds two records by tag and number: the reference to object 1, with its index 3 bytes in,
    // and the object with index 2, whose index comes 9 bytes in after tag, name, class, version
    // and checksum. The bound keeps the four bytes read at k + 9 inside the archive.
    for (std::size_t k = sub + 8; k + 17 <= good.size(); ++k) {
        if (static_cast<unsigned char>(good[k]) == 0x21 && at32(k + 3) == 1) ref = k + 3;
        if (static_cast<unsigned char>(good[k]) == 0x20 && at32(k + 9) == 2) xIndex = k + 9;
    }
    ASSERT_NE(ref, std::string::npos);
    ASSERT_NE(xIndex, std::string::npos);
    // x at index 3 passes over 2 (four objects counted)
    const std::string passedOver = patch32(patch32(good, sub, 4), xIndex, 3);
    struct Case {
        std::string bytes;
        bool kidIsA; // else null
        const char* what;
    } cases[] = {
        {good, true, nullptr},
        {patch32(good, ref, 2), false, "(cycle)"},
        {patch32(good, ref, 0), false, "(cycle)"},
        {patch32(passedOver, ref, 2), false, "not read (skipped, refused or not yet written)"},
        {patch32(passedOver, ref, 3), false, "(cycle)"},
        {patch32(passedOver, ref, 1), true, nullptr},
    };
    // In the original numbering x is 2, so a reference to 2 inside x points to the object being
    // read, and 0 to the root around it; both are cycles. After renumbering x is 3, so 3 is the
    // cycle, 2 was not read at all, and 1 still leads to the finished a.
    for (const Case& c : cases) {
        // Empties the capture so that a message must come from this case; several cases expect the
        // same words.
        log.lines.clear();
        Reader r(c.bytes);
        ASSERT_NE(r.arc, nullptr);
        auto* n = static_cast<tArcNode*>(r->ReadObject());
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->kids.size(), 2u);
        auto* readX = static_cast<tArcNode*>(n->kids[1]);
        ASSERT_NE(readX, nullptr) << "a bad reference leaves its container read";
        ASSERT_EQ(readX->kids.size(), 1u);
        EXPECT_EQ(readX->kids[0], c.kidIsA ? n->kids[0] : nullptr);
        if (c.what) {
            EXPECT_TRUE(log.Has(c.what)) << c.what;
        }
        r->Close();
        n->Release();
        EXPECT_EQ(Living(), 0);
    }
}

TEST(ArchiveMalformed, BinaryRefusesAClassWhoseLayoutChanged) {
    LogCapture log;
    tArcNode n;
    n.refCtr = 100;
    std::string bytes = WriteToMemory(&n, zARC_MODE_BINARY);
    // the object chunk: tag, name, class, version, checksum ...
    const std::size_t chunk = BodyStart(bytes) + 8;
    ASSERT_EQ(static_cast<unsigned char>(bytes[chunk]), 0x20);
    // One byte of tag and two each for name, class and version put the checksum at 7. Flipping
    // bits there makes the stored class look like one with another layout, which BINARY cannot
    // read around as it stores no names or types.
    bytes[chunk + 7] ^= 0x55;
    EXPECT_EQ(ReadFromMemory(bytes), nullptr);
    // Null would also be returned if the archive had been refused as a whole. The two messages
    // show that it was opened and that the object was turned down for its checksum.
    EXPECT_TRUE(log.Has("was written with other archive versions"));
    EXPECT_TRUE(log.Has("object skipped"));
}

// ---- class test --------------------------------------------------------------------------

namespace {

class tArcForgetful : public zCObject {
    zCLASS_DECLARATION(tArcForgetful)
public:
    int a = 1, b = 2;
    void Archive(zCArchiver& arc) override {
        arc.WriteInt("a", a);
        arc.WriteInt("b", b);
    }
    // Leaves b out on purpose: this is the fault the class test has to find, and the 4 bytes in
    // the expected message are that one integer.
    void Unarchive(zCArchiver& arc) override { arc.ReadInt("a", a); }
};
zCLASS_DEFINITION(tArcForgetful, zCObject, 0, 0);

int g_passesSeen = 0;
// Called before a class is tested, once for each object and pass. It lets other classes through
// unchanged; for tArcNode it asks for three passes and sets a different value in each, so that a
// pass does not merely repeat the one before.
void Prepare(zCObject* o, int pass, zCClassDef* cd, int& passes) {
    if (cd != &tArcNode::classDef) return;
    passes = 3;
    static_cast<tArcNode*>(o)->i = 100 + pass;
    ++g_passesSeen;
}

} // namespace

TEST(ArchiveClassTest, FindsTheClassWhoseUnarchiveForgetsAnEntry) {
    LogCapture log;
    // The counter is global and would otherwise carry over when the test is repeated in the same
    // process.
    g_passesSeen = 0;
    EXPECT_EQ(zCArchiverGeneric::TestClassIntegrity(&Prepare), 1);
    EXPECT_TRUE(
        log.Has("class 'tArcForgetful' (BINARY, pass 0): Unarchive leaves 4 bytes of Archive unread"));
    EXPECT_FALSE(log.Has("class 'tArcNode'"));
    EXPECT_EQ(g_passesSeen, 3 * 3 * 2) << "three passes, three modes, original and copy";
}

// On a full disk the buffered bytes fail when the writer seeks back to patch a length: that is a
// write error with its cause, not a stream that cannot seek.
TEST(ArchiveWrite, AFullDiskIsReportedAsAWriteErrorWithItsCause) {
    // The device accepts being opened and fails on writing with the error for a full disk, which
    // gives the real error without filling one. Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device here";
    const std::string dir = testsupport::ScratchDir("archive-full-disk");
    const zSTRING savedRoot = zFILE::GetRootDirectory();
    std::filesystem::create_directories(dir);
    // A link left by an interrupted run would make create_symlink fail, so it is removed first.
    // Here and in the removal at the end the link itself goes, not the device it points to.
    std::filesystem::remove(dir + "/full.bin");
    std::filesystem::create_symlink("/dev/full", dir + "/full.bin");
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    // the binary modes patch the object count into the header at the close
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(static_cast<int>(mode));
        LogCapture log;
        zFILE_FILE file("\\full.bin");
        ASSERT_EQ(file.Create(), zFILE_OK);
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&file, mode, 0, 0);
        // The writer may already fail while it writes the header, in which case there is no
        // archiver and the message must have been logged by then. If it is made, Close has to
        // report the failure at the latest.
        if (arc) {
            tArcNode* g = MakeGraph();
            arc->WriteObject(g);
            g->Release();
            EXPECT_EQ(arc->Close(), 0);
            arc->Release();
        }
        file.Close();
        EXPECT_GE(log.Count("write error: the disk is full"), 1);
        // The patch of the header begins with a seek, which first empties the buffer to the disk
        // and fails there. The log must name that write error and not blame the patching.
        EXPECT_EQ(log.Count("cannot patch"), 0);
    }
    zFILE::SetRootDirectory(savedRoot);
    std::filesystem::remove_all(dir);
}
