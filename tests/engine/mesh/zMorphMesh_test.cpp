/*
 * Runs zCMorphMeshProto::Load in a scratch directory, with a fake link that supplies vertex frames
 * from memory in place of real ASC imports. The fixture writes a script and its source files; a
 * first Load parses them and leaves a compiled file, which later loads read, or reject when a test
 * has altered it. ExpectScriptAnimations holds the expected result for both routes, so script and
 * compiled file must give equal animations. The import counter link.ascLoads tells the routes
 * apart, since it grows when the script is used. Prototypes live in a global list, so a test has
 * to release what it loads before it can force a fresh load, and TearDown checks that none remain.
 */
#include "tests/engine/mesh/mesh_support.h"

#include "engine/mesh/zMorphMesh.h"
#include "tests/engine/mesh/morph_link_fake.h"

#include <cfloat>
#include <map>

namespace {

using morphfake::tMorphLink;

// The four corners differ, so a wrong vertex mapping shows up. The reference mesh holds them in
// reverse: its position 0 is vertex 3 of this list.
const std::vector<zVEC3> kRef = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// Takes the list by value, so kRef stays unchanged and calls can be nested to move several
// vertices.
std::vector<zVEC3> Moved(std::vector<zVEC3> v, int i, zVEC3 d) {
    v[static_cast<std::size_t>(i)] += d;
    return v;
}

// After the name come layer, blend-in time, hold time, blend-out time, flags, source, first and
// last frame, with times in seconds. T_BLINK therefore has blend-in 0.1, hold -1 and blend-out
// 0.2. Keyword case, the line ending after T_TALK and the commented first line vary on purpose for
// the parser.
const char* kScript = "// MORPHANI (\"NOPE\" 1 0 0 0 \"\" \"FACE.ASC\" 0 0) is a comment\n"
                      "morphMesh (\"FACE\")\n"
                      "{\n"
                      "\tmorphRef (\"face.asc\")\n"
                      "\tmorphAni (\"t_Blink\" 1 0.1 -1 0.2 \"\" \"BLINK.ASC\" 0 2)\n"
                      "\tmorphAni (\"T_TALK\" 2 0 0 0 \"L\" \"TALK.ASC\" 0 1 SPD:25)\r\n"
                      "\tmorphAni (\"T_SHAPE\" 3 0 0 0 \"SR\" \"SHAPE.ASC\" 0 1)\n"
                      "\tmorphAni (\"T_SAME\" 1 0 0 0 \"D\" \"FACE.ASC\" 0 0)\n"
                      "\tmorphAni (\"T_STILL\" 1 0 0 0 \"\" \"STILL.ASC\" 0 2)\n"
                      "}\n";

struct MorphMeshTest : MeshTest {
    tMorphLink link;
    void SetUp() override {
        MeshTest::SetUp();
        options.SetDirString(DIR_ANIMS, "\\ANIMS\\");
        options.SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
        std::filesystem::create_directories(Host("ANIMS/_COMPILED"));
        tMorphLink::Install(&link);
        // This switch is static and would carry over between tests, so it is cleared both here and
        // in TearDown.
        zCMorphMeshProto::autoConvertBinaryFile = 0;
        link.asc["FACE.ASC"].frames = {kRef};
        // Vertex 2 moves in frames 1 and 2, vertex 3 in frame 2 alone; this gives two animated
        // vertices with different starting frames.
        link.asc["BLINK.ASC"].frames = {kRef, Moved(kRef, 2, {0, 0, 1}),
                                        Moved(Moved(kRef, 2, {0, 0, 2}), 3, {0, 0, 1})};
        // The first frame is the one that differs, so offsets must be taken against the reference
        // shape and not against the animation's own first frame.
        link.asc["TALK.ASC"].frames = {Moved(kRef, 0, {1, 0, 0}), kRef};
        link.asc["SHAPE.ASC"].frames = {kRef, Moved(kRef, 1, {0, 5, 0})};
        link.asc["STILL.ASC"].frames = {kRef, kRef, kRef};
        // The vertex data comes from link.asc, so the file contents do not matter. The files
        // themselves are needed for their write times, which are compared when automatic
        // conversion is on.
        for (const char* f : {"FACE.ASC", "BLINK.ASC", "TALK.ASC", "SHAPE.ASC", "STILL.ASC"})
            Write(std::string("ANIMS/") + f, "source");
        // The script lies in a subdirectory that no Load call names, so it has to be found by its
        // file name.
        Write("ANIMS/SUB/FACE.MMS", kScript);
    }
    void TearDown() override {
        // The global prototype list must be empty here; a missing Release in a test shows up as a
        // non-null root.
        EXPECT_EQ(zCMorphMeshProto::morphRoot, nullptr) << "every prototype is released";
        EXPECT_EQ(link.live, 0);
        tMorphLink::Install(nullptr);
        zCMorphMeshProto::autoConvertBinaryFile = 0;
        MeshTest::TearDown();
    }
    std::string Compiled() const { return Read("ANIMS/_COMPILED/FACE.mmb"); }
    void WriteCompiled(const std::string& b) { Write("ANIMS/_COMPILED/FACE.mmb", b); }
    // Offset of the version field of the 0xE020 chunk.
    static std::size_t VersionAt() { return 6 /* 0xE000 */ + 6; }
};

// Checks the four animations that kScript must yield, whichever file they came from. A failed
// ASSERT leaves this helper but not the calling test, which goes on to its Release.
void ExpectScriptAnimations(const zCMorphMeshProto* p) {
    ASSERT_EQ(p->aniList.GetNum(), 4) << "the comment defines nothing, the still animation is dropped";
    const zCMorphMeshAni* blink = p->aniList[0];
    EXPECT_EQ(blink->aniName, "T_BLINK");
    EXPECT_EQ(blink->layer, 1);
    // 1 / (0.1 s * 1000) = 0.01 per ms; blending out uses the same formula with a minus sign, -1 /
    // (0.2 * 1000) = -0.005.
    EXPECT_FLOAT_EQ(blink->blendInSpeed, 0.01f);
    EXPECT_FLOAT_EQ(blink->blendOutSpeed, -0.005f);
    EXPECT_FLOAT_EQ(blink->holdTime, -1000.0f);
    EXPECT_EQ(blink->flags, zCMorphMeshAni::zMORPH_FLAG_L) << "a negative hold time sets L";
    // The rate is in frames per millisecond, so 0.01 means ten frames a second.
    EXPECT_FLOAT_EQ(blink->fpsRate, 0.01f);
    // reference position f is source vertex 3 - f: vertex 2 moves first (f = 1), then vertex 3 (f = 0)
    ASSERT_EQ(blink->numVert, 2);
    ASSERT_EQ(blink->numFrames, 3);
    EXPECT_EQ(blink->vertIndexList[0], 1);
    EXPECT_EQ(blink->vertIndexList[1], 0);
    // Offsets are stored frame after frame with numVert entries each. With two vertices, index 4
    // is frame 2, entry 0 (source vertex 2), and index 5 is frame 2, entry 1 (source vertex 3).
    EXPECT_TRUE(blink->vertPosList[0].IsEqualEps(zVEC3(0, 0, 0)));
    EXPECT_TRUE(blink->vertPosList[2].IsEqualEps(zVEC3(0, 0, 1)));
    EXPECT_TRUE(blink->vertPosList[4].IsEqualEps(zVEC3(0, 0, 2)));
    EXPECT_TRUE(blink->vertPosList[5].IsEqualEps(zVEC3(0, 0, 1)));

    const zCMorphMeshAni* talk = p->aniList[1];
    // A blend time of 0 gives a huge finite speed instead of a division by zero, so the weight
    // reaches its end within one frame.
    EXPECT_EQ(talk->blendInSpeed, FLT_MAX * 0.001f);
    EXPECT_EQ(talk->blendOutSpeed, -FLT_MAX * 0.001f);
    EXPECT_EQ(talk->flags, 0) << "L with a hold time of 0 stays clear";
    EXPECT_FLOAT_EQ(talk->fpsRate, 0.025f) << "SPD: replaces the frame rate";
    EXPECT_EQ(talk->numVert, 1);
    // Source vertex 0 is the one that moves, and 3 - 0 = 3.
    EXPECT_EQ(talk->vertIndexList[0], 3);

    const zCMorphMeshAni* shape = p->aniList[2];
    // The script asks for layer 3, which the S flag overrides.
    EXPECT_EQ(shape->layer, 999) << "S forces the layer";
    EXPECT_EQ(shape->flags, zCMorphMeshAni::zMORPH_FLAG_S | zCMorphMeshAni::zMORPH_FLAG_R);
    ASSERT_EQ(shape->numVert, 8) << "a reference-shape animation lists every position per frame";
    // The eight entries are the four positions listed once for each of the two frames, so entry 4
    // starts again at position 0.
    EXPECT_EQ(shape->vertIndexList[4], 0);
    // A frame takes numVert = 8 entries, so 8 + 2 is frame 1, position 2. That is source vertex 3
    // - 2 = 1, at (10, 0, 0) plus the move of (0, 5, 0).
    EXPECT_TRUE(shape->vertPosList[8 + 2].IsEqualEps(zVEC3(10, 5, 0))) << "absolute positions";

    // One frame equal to the reference is kept, while the three equal frames of T_STILL led to
    // that animation being dropped.
    const zCMorphMeshAni* same = p->aniList[3];
    EXPECT_EQ(same->flags, zCMorphMeshAni::zMORPH_FLAG_D);
    ASSERT_EQ(same->numVert, 4) << "a single frame equal to the reference still lists every vertex";
    EXPECT_TRUE(same->vertPosList[3].IsEqualEps(zVEC3(0, 0, 0)));
    EXPECT_EQ(p->SearchAni("T_TALK"), talk);
    // Names are stored in upper case and SearchAni does not convert its argument.
    EXPECT_EQ(p->SearchAni("t_talk"), nullptr);
}

TEST_F(MorphMeshTest, TheScriptBuildsTheReferenceAndItsAnimations) {
    // Directory, extension and letter case of the argument do not matter; the prototype is named
    // FACE.
    zCMorphMeshProto* p = zCMorphMeshProto::Load("\\some\\dir\\face.mms");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->morphProtoName, "FACE");
    EXPECT_EQ(link.buildFlags, 0x3A);
    ASSERT_EQ(p->numRefPos, 4);
    // Position 0 is the last source vertex, kRef[3], because of the reversed order.
    EXPECT_TRUE(p->morphRefPosList[0].IsEqualEps(zVEC3(0, 10, 0)));
    EXPECT_FLOAT_EQ(tMorphLink::P(p->morphRefMesh)->lod[0], 0.35f);
    EXPECT_FLOAT_EQ(tMorphLink::P(p->morphRefMesh)->lod[2], 0.03f);
    ExpectScriptAnimations(p);
    EXPECT_FALSE(Compiled().empty()) << "the compiled file is written";
    EXPECT_EQ(p->Release(), 0);
}

TEST_F(MorphMeshTest, PrototypesAreSharedByNameAndComeBackFromTheCompiledFile) {
    zCMorphMeshProto* a = zCMorphMeshProto::Load("FACE.MMS");
    zCMorphMeshProto* b = zCMorphMeshProto::Load("face");
    EXPECT_EQ(a, b);
    // A second Load returns the existing prototype and raises its count, so every Load needs its
    // own Release. The last one takes it off the list.
    EXPECT_EQ(a->refCtr, 2);
    EXPECT_EQ(zCMorphMeshProto::SearchName("FACE"), a);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(zCMorphMeshProto::SearchName("FACE"), nullptr);

    const int loads = link.ascLoads;
    // The script is now unusable, so a prototype can come from nowhere but the compiled file.
    // Automatic conversion is off, so the script's newer write time does not count.
    Write("ANIMS/SUB/FACE.MMS", "not read again");
    zCMorphMeshProto* c = zCMorphMeshProto::Load("FACE.MMS");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(link.ascLoads, loads) << "nothing imported: the compiled file was read";
    EXPECT_EQ(c->alphaTestingEnabled, 1);
    ExpectScriptAnimations(c);
    EXPECT_EQ(c->Release(), 0);
}

TEST_F(MorphMeshTest, OtherVersionsStaleSourcesAndDamageRebuildFromTheScript) {
    // Load writes the compiled file, and the immediate Release empties the list. Without it the
    // next Load would return the shared prototype and never look at the disk.
    zCMorphMeshProto::Load("FACE")->Release();
    const std::string good = Compiled();
    ASSERT_FALSE(good.empty());

    std::string v2 = good;
    // The version sits at byte 12: six header bytes of chunk 0xE000, then six of chunk 0xE020.
    v2[VersionAt()] = 2;
    std::string badIndex = good;
    // the last animation's first position index points beyond the four positions
    const std::size_t idx = good.rfind(std::string("T_SAME\n")) + 7 + 4 * 5 + 1 + 8;
    // idx skips the seven bytes of the name line, five four-byte values, one single byte and the
    // two four-byte counts. Valid positions are 0 to 3, so 9 is out of range.
    badIndex[idx] = 9;
    // counts whose product overflows a 64-bit size: 2^30 positions in 2^30 frames
    std::string huge = good;
    // The two counts lie directly before the index. Each becomes 0x40000000 in little-endian
    // order; the explicit length of 8 is needed because the text contains zero bytes.
    huge.replace(idx - 8, 8, std::string("\0\0\0\x40\0\0\0\x40", 8));
    // a second mesh after the animations, which were checked against the first one
    const std::size_t sources = good.find("\x10\xe0", VersionAt());
    ASSERT_NE(sources, std::string::npos);
    const std::string twoMeshes = good + good.substr(6, sources - 6);
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"version 2", v2, "another version"},
        {"cut in the middle", good.substr(0, good.size() / 2), "not used"},
        {"a position index out of range", badIndex, "damaged animation"},
        {"counts too large for the chunk", huge, "damaged animation"},
        {"a second mesh", twoMeshes, "a second mesh"},
        {"empty", std::string(), "no mesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
        log.clear();
        WriteCompiled(c.bytes);
        const int loads = link.ascLoads;
        zCMorphMeshProto* p = zCMorphMeshProto::Load("FACE");
        ASSERT_NE(p, nullptr);
        EXPECT_GT(link.ascLoads, loads) << "rebuilt from the script";
        EXPECT_TRUE(Logged(c.logged));
        ExpectScriptAnimations(p);
        p->Release();
        // The rebuilt file must match byte for byte, which also shows that compiling the same
        // script twice gives the same output.
        EXPECT_EQ(Compiled(), good) << "and written again";
    }

    // a newer source counts only with automatic conversion
    const auto later =
        std::filesystem::last_write_time(Host("ANIMS/_COMPILED/FACE.mmb")) + std::chrono::hours(2);
    // Two hours after the compiled file is far enough that coarse file times cannot hide the
    // difference.
    std::filesystem::last_write_time(Host("ANIMS/TALK.ASC"), later);
    int loads = link.ascLoads;
    zCMorphMeshProto::Load("FACE")->Release();
    EXPECT_EQ(link.ascLoads, loads);
    zCMorphMeshProto::autoConvertBinaryFile = 1;
    zCMorphMeshProto::Load("FACE")->Release();
    EXPECT_GT(link.ascLoads, loads);
    EXPECT_TRUE(Logged("a source is newer"));
}

TEST_F(MorphMeshTest, BadScriptsAndMismatchingMeshesGiveNoPrototype) {
    // Replaces the script and removes any compiled file, which would otherwise be read in place of
    // the script.
    auto script = [&](const std::string& body) {
        Write("ANIMS/SUB/FACE.MMS", body);
        std::filesystem::remove(Host("ANIMS/_COMPILED/FACE.mmb"));
    };
    // The reference has four vertices: BIG has one too many and FEWER one too few. FEWER fails in
    // two ways: with flag R the counts differ, and without it reference position 0 asks for source
    // vertex 3, which a three-vertex frame lacks.
    link.asc["BIG.ASC"].frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}};
    link.asc["FEWER.ASC"].frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const struct {
        const char* what;
        std::string body;
        const char* logged;
    } cases[] = {
        {"an animation before the reference", "morphAni (\"A\" 1 0 0 0 \"\" \"TALK.ASC\" 0 1)\n",
         "an animation before the reference shape"},
        {"no reference", "// nothing\n", "has no reference shape"},
        {"a reference that cannot be read", "morphRef (\"NOWHERE.ASC\")\n",
         "the reference shape could not be read"},
        {"more vertices than the reference",
         "morphRef (\"FACE.ASC\")\nmorphAni (\"A\" 1 0 0 0 \"\" \"BIG.ASC\" 0 0)\n",
         "animated mesh has more verts/polys than morphRef-mesh"},
        {"a reference-shape animation of other size",
         "morphRef (\"FACE.ASC\")\nmorphAni (\"A\" 1 0 0 0 \"R\" \"FEWER.ASC\" 0 1)\n",
         "verts/polys of refShapeAni differ from morphRef-mesh"},
        {"vertices that the map does not reach",
         "morphRef (\"FACE.ASC\")\nmorphAni (\"A\" 1 0 0 0 \"\" \"FEWER.ASC\" 0 1)\n",
         "animated mesh and morphRef-mesh do not match"},
        {"too few values", "morphRef (\"FACE.ASC\")\nmorphAni (\"A\" 1 0)\n", "needs nine values"},
        {"a second reference after an animation",
         "morphRef (\"FACE.ASC\")\nmorphAni (\"A\" 1 0 0 0 \"\" \"BLINK.ASC\" 0 2)\nmorphRef "
         "(\"FEWER.ASC\")\n",
         "a second reference shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        script(c.body);
        EXPECT_EQ(zCMorphMeshProto::Load("FACE"), nullptr);
        EXPECT_TRUE(Logged(c.logged));
        // A failed load must leave no compiled file, or a later Load could pick it up and skip the
        // faulty script.
        EXPECT_TRUE(Compiled().empty()) << "nothing compiled";
    }
    log.clear();
    EXPECT_EQ(zCMorphMeshProto::Load("NOSUCH"), nullptr);
    EXPECT_TRUE(Logged("MMS not found: NOSUCH.MMS"));
    // without the models' import no reference shape is read
    const zCMorphMeshProto::zTAscImport import = zCMorphMeshProto::S_GetAscImport();
    // The script of the last case is still on disk and starts with a valid morphRef to FACE.ASC,
    // so the missing import is what stops this load.
    zCMorphMeshProto::S_SetAscImport(nullptr);
    log.clear();
    EXPECT_EQ(zCMorphMeshProto::Load("FACE"), nullptr);
    EXPECT_TRUE(Logged("the reference shape could not be read: FACE.ASC"));
    // The import hook is static, so it is put back for whatever runs next.
    zCMorphMeshProto::S_SetAscImport(import);
}

// Compiled files the loader's fuzz target found faults with (data/fuzz/*.mmb, in the fuzz target's
// stand-in mesh chunk, which this link reads too): each is refused without harm, and the
// prototype comes from the script.
TEST_F(MorphMeshTest, FuzzFindingsInCompiledFilesRebuildFromTheScript) {
    // Gives the good file to compare against and leaves no shared prototype behind, so each Load
    // below goes to the disk.
    zCMorphMeshProto::Load("FACE")->Release();
    const std::string good = Compiled();
    int found = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(testsupport::Source("tests/engine/mesh/data/fuzz"))) {
        if (e.path().extension() != ".mmb") continue;
        ++found;
        SCOPED_TRACE(e.path().filename().string());
        log.clear();
        WriteCompiled(testsupport::ReadFileBytes(e.path().string()));
        zCMorphMeshProto* p = zCMorphMeshProto::Load("FACE");
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Logged("the compiled morph mesh is not used"));
        ExpectScriptAnimations(p);
        p->Release();
        EXPECT_EQ(Compiled(), good) << "and written again";
    }
    // An empty data directory would skip the loop and pass without checking anything.
    EXPECT_GT(found, 0);
}

TEST(MorphMeshAniTest, BlendingAndFlagLetters) {
    zCMorphMeshAni a;
    a.SetBlending(0.5f, 0.25f);
    // 1 / (0.5 * 1000) = 0.002, and -1 / (0.25 * 1000) = -0.004.
    EXPECT_FLOAT_EQ(a.blendInSpeed, 0.002f);
    EXPECT_FLOAT_EQ(a.blendOutSpeed, -0.004f);
    a.layer = 3;
    a.SetFlagsByString("DL");
    EXPECT_EQ(a.flags, zCMorphMeshAni::zMORPH_FLAG_D | zCMorphMeshAni::zMORPH_FLAG_L);
    // D and L leave the layer alone, unlike S.
    EXPECT_EQ(a.layer, 3);
    // The call replaces the flags and does not add to them: D and L from the call before are gone.
    a.SetFlagsByString("s");
    EXPECT_EQ(a.flags, 0) << "letters are case-sensitive";
}

} // namespace
