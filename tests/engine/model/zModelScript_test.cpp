// The model script: every statement and event line, the compiled script written while the
// text is read and read back into an equal prototype, when the compiled form is used, and the
// refusal of bad scripts.
#include "tests/engine/model/model_support.h"

#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelScript.h"
#include "engine/mesh/zMorphMesh.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace mdltest;

// The fixture script FIXTURE.MDS beside the tests holds every statement kind and every event
// kind. S_WALK takes frames 10..20 of a 25 fps export at its own 25 fps (event scale 1);
// S_IDLE is resampled to 12.5 fps (scale 0.5).
std::string Fixture() {
    // Binary mode keeps the script's bytes, line ends included, exactly as stored. A file that
    // cannot be opened yields an empty string, not an error.
    std::ifstream in(testsupport::Source("tests/engine/model/data/FIXTURE.MDS"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the ASC loaders and the walker's three exports in place, so a test only has to write its
// script. Load keeps a record in protos of what it returns, and Drop takes a prototype out of that
// record before freeing it; a test that bypasses Load has to add its prototype itself.
struct ModelScriptTest : ModelTest {
    void SetUp() override {
        ModelTest::SetUp();
        zCModelImportASC::S_InstallLoaders();
        for (const char* f : {"WLK_BODY.ASC", "WLK_WALK.ASC", "WLK_IDLE.ASC"})
            std::filesystem::copy_file(testsupport::Source(std::string("demo/data/anims/") + f),
                                       root + "/ANIMS/" + f);
    }
    void TearDown() override {
        // The imported material stays registered after the prototypes that use it are gone, so it
        // is released by name here. The search covers tests that never imported the body or have
        // released the material already.
        if (zCMaterial* m = zCMaterial::SearchName("WLK_BODY-SKIN")) m->Release();
        ModelTest::TearDown();
    }
    zCModelPrototype* Load(const char* name) {
        // Clearing first means that Logged, asked after a Load, answers for that load alone and
        // not for earlier ones.
        log.clear();
        zCModelPrototype* p = zCModelPrototype::Load(name);
        // A refused script gives null, which must not enter the list of prototypes to release.
        if (p) protos.push_back(p);
        return p;
    }
    // Drops one prototype (so the next Load reads the files again).
    void Drop(zCModelPrototype* p) {
        // The entry goes before the object does, so protos never holds a freed pointer. The
        // parameter is a copy, which lets callers write Drop(protos.back()) although erase removes
        // that very element.
        std::erase(protos, p);
        // Releases until no reference is left, whoever held them. The caller's pointer dangles
        // afterwards.
        while (p->Release() > 0) {
        }
    }
};

// Does not check the index; callers first assert numAniEvents.
const zCModelAniEvent& Event(zCModelAni* a, int i) {
    return a->aniEvents[i];
}

// Compares animations by position, so both prototypes must also hold them in the same order. The
// animation samples are not compared here. An ASSERT that fails ends this helper only; the calling
// test goes on.
void ExpectEqualPrototypes(zCModelPrototype* a, zCModelPrototype* b) {
    // Has to stop on a mismatch, because the loop below indexes both lists with the count of the
    // first.
    ASSERT_EQ(a->protoAnis.GetNum(), b->protoAnis.GetNum());
    EXPECT_EQ(a->nodeList.GetNum(), b->nodeList.GetNum());
    EXPECT_EQ(a->hierarchySourceASC, b->hierarchySourceASC);
    EXPECT_EQ(a->meshSoftSkinList.GetNum(), b->meshSoftSkinList.GetNum());
    for (int i = 0; i < a->protoAnis.GetNum(); ++i) {
        zCModelAni* x = a->protoAnis[i];
        zCModelAni* y = b->protoAnis[i];
        SCOPED_TRACE(x->aniName.ToChar());
        EXPECT_EQ(x->aniName, y->aniName);
        EXPECT_EQ(x->aniType, y->aniType);
        EXPECT_EQ(x->layer, y->layer);
        EXPECT_EQ(x->nextAniName, y->nextAniName);
        EXPECT_EQ(x->aliasName, y->aliasName);
        // The blend speeds must be exactly equal, while the frame rate below may differ by the few
        // rounding steps EXPECT_FLOAT_EQ allows.
        EXPECT_EQ(x->blendInSpeed, y->blendInSpeed);
        EXPECT_EQ(x->blendOutSpeed, y->blendOutSpeed);
        EXPECT_EQ(x->flags, y->flags);
        EXPECT_EQ(x->aniDir, y->aniDir);
        EXPECT_EQ(x->collisionVolumeScale, y->collisionVolumeScale);
        EXPECT_FLOAT_EQ(x->fpsRate, y->fpsRate);
        EXPECT_EQ(x->numFrames, y->numFrames);
        // Again an ASSERT, since the events of both animations are read with one index up to the
        // first one's count.
        ASSERT_EQ(x->numAniEvents, y->numAniEvents);
        for (int e = 0; e < x->numAniEvents; ++e) {
            const zCModelAniEvent &p = Event(x, e), &q = Event(y, e);
            EXPECT_EQ(p.aniEventType, q.aniEventType) << e;
            EXPECT_EQ(p.frameNr, q.frameNr) << e;
            EXPECT_EQ(p.tagString, q.tagString) << e;
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(p.string[s], q.string[s]) << e;
            EXPECT_EQ(p.resourceName, q.resourceName) << e;
            EXPECT_EQ(p.value1, q.value1) << e;
            EXPECT_EQ(p.value2, q.value2) << e;
            EXPECT_EQ(p.value3, q.value3) << e;
            EXPECT_EQ(p.value4, q.value4) << e;
        }
    }
    ASSERT_EQ(a->modelEvents.GetNum(), b->modelEvents.GetNum());
    for (int i = 0; i < a->modelEvents.GetNum(); ++i) {
        EXPECT_EQ(a->modelEvents[i]->tagString, b->modelEvents[i]->tagString);
        // For model events only the tag and the first string are compared.
        EXPECT_EQ(a->modelEvents[i]->string[0], b->modelEvents[i]->string[0]);
    }
}

// Parses the fixture from its text and checks the stored result field by field. The expected
// values belong to FIXTURE.MDS, so a change to that script has to be matched here.
TEST_F(ModelScriptTest, EveryLineKindBuildsThePrototype) {
    Write("ANIMS/FIXTURE.MDS", Fixture());
    zCModelPrototype* p = Load("FIXTURE.MDS");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Logged("Fault")) << "no fault in the fixture";
    EXPECT_EQ(p->GetModelProtoName(), zSTRING("FIXTURE"));
    EXPECT_EQ(p->GetModelProtoFileName(), zSTRING("FIXTURE.MDS"));
    EXPECT_EQ(p->nodeList.GetNum(), 8);
    EXPECT_EQ(p->meshSoftSkinList.GetNum(), 1);
    EXPECT_EQ(p->hierarchySourceASC, zSTRING("WLK_BODY.ASC"));
    EXPECT_EQ(p->SearchAni("S_NOT"), nullptr) << "a line with // defines nothing";

    zCModelAni* walk = p->SearchAni("S_WALK");
    ASSERT_NE(walk, nullptr) << "names are upper-cased";
    EXPECT_EQ(walk->layer, 1);
    EXPECT_EQ(walk->nextAniName, zSTRING("S_WALK"));
    EXPECT_FLOAT_EQ(walk->blendInSpeed, 10);
    // Blend-out speeds are held as negative numbers: -10 here, -2.5 for T_BLEND and -FLT_MAX for
    // S_IDLE.
    EXPECT_FLOAT_EQ(walk->blendOutSpeed, -10);
    // Tests the one bit, so other flags may be set as well.
    EXPECT_TRUE(walk->flags & zMDL_ANIFLAG_MOVE);
    EXPECT_EQ(walk->aniDir, 0);
    EXPECT_EQ(walk->collisionVolumeScale, 10) << "CVS is limited to 10";
    // Both ends count: frames 10 to 20 give 20 - 10 + 1 = 11 samples.
    EXPECT_EQ(walk->numFrames, 11);
    EXPECT_FLOAT_EQ(walk->fpsRate, 25);
    // nextAniName is only text; this pointer shows that the name was resolved to an object. S_WALK
    // names itself, so it is its own successor.
    EXPECT_EQ(walk->nextAni, walk) << "the animations are linked";

    struct Ev {
        int type, frame;
        float v1, v2;
        const char* s0;
        const char* resource;
    };
    // Rows follow the index in aniEvents, which is not sorted by frame: the frames run 2, 5, 1, 10
    // and so on. A frame counts within the animation's own samples, so 10 is the last of the 11.
    const Ev expected[] = {
        {zMDL_EVENT_SOUND, 2, 3500, 0, "", "STEP"},
        {zMDL_EVENT_SOUND_GRND, 5, 1000, 1, "", "STEP"},
        {zMDL_EVENT_TAG, 1, 0, 0, "A", ""},
        {zMDL_EVENT_SWAPMESH, 10, 0, 0, "ZS_A", ""},
        {zMDL_EVENT_PFX, 10, 1, 1, "BIP01", "FX_DUST"},
        {zMDL_EVENT_PFX_STOP, 10, 1, 0, "", ""},
        {zMDL_EVENT_PFX_GRND, 4, 0, 0, "", ""},
        {zMDL_EVENT_SETMESH, 3, 0, 0, "HEAD2", ""},
        {zMDL_EVENT_MM_STARTANI, 6, 0.5f, 3, "BLINK", ""},
        {zMDL_EVENT_CAM_TREMOR, 8, 9, 1000, "", ""},
    };
    ASSERT_EQ(walk->numAniEvents, 10);
    for (int i = 0; i < 10; ++i) {
        const zCModelAniEvent& e = Event(walk, i);
        SCOPED_TRACE(i);
        EXPECT_EQ(e.aniEventType, expected[i].type);
        EXPECT_EQ(e.frameNr, expected[i].frame);
        EXPECT_FLOAT_EQ(e.value1, expected[i].v1);
        EXPECT_FLOAT_EQ(e.value2, expected[i].v2);
        EXPECT_EQ(e.string[0], zSTRING(expected[i].s0));
        EXPECT_EQ(e.resourceName, zSTRING(expected[i].resource));
    }
    // The fields that only some event kinds fill are checked apart from the table: the tag, the
    // second string and the third and fourth values.
    EXPECT_EQ(Event(walk, 2).tagString, zSTRING("DEF_HIT"));
    EXPECT_EQ(Event(walk, 2).string[1], zSTRING("B"));
    EXPECT_EQ(Event(walk, 3).string[1], zSTRING("ZS_B"));
    EXPECT_EQ(Event(walk, 8).string[1], zSTRING("ZS_HEAD"));
    EXPECT_FLOAT_EQ(Event(walk, 9).value3, 2);
    EXPECT_FLOAT_EQ(Event(walk, 9).value4, 4);

    zCModelAni* idle = p->SearchAni("S_IDLE");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->aniDir, 1);
    EXPECT_EQ(idle->collisionVolumeScale, 0) << "CVS below 0 stores 0";
    EXPECT_EQ(idle->blendInSpeed, FLT_MAX);
    EXPECT_EQ(idle->blendOutSpeed, -FLT_MAX);
    EXPECT_FLOAT_EQ(idle->fpsRate, 12.5f) << "limited by aniMaxFps";
    ASSERT_EQ(idle->numAniEvents, 2);
    // The scale is 12.5 / 25 = 0.5, so an event at source frame 10, for instance, lands on frame
    // 5.
    EXPECT_EQ(Event(idle, 0).frameNr, 5) << "a 25 fps source resampled to 12.5 halves the frames";
    EXPECT_EQ(Event(idle, 1).frameNr, 0);
    EXPECT_FLOAT_EQ(Event(idle, 1).value1, 2500);

    struct Derived {
        const char* name;
        zTMdl_AniType type;
        const char* next;
        const char* alias;
    };
    // The animations that are built from others, or switched off, differ mainly in how they use
    // the next and alias names: T_ALIAS takes its samples from S_WALK and goes on to S_IDLE, while
    // C_TURN is its own successor and keeps S_TURN_2 in the alias field.
    for (const Derived d : {Derived{"T_ALIAS", zMDL_ANI_TYPE_ALIAS, "S_IDLE", "S_WALK"},
                            Derived{"T_BLEND", zMDL_ANI_TYPE_BLEND, "S_WALK", ""},
                            Derived{"T_SYNC", zMDL_ANI_TYPE_SYNC, "S_IDLE", ""},
                            Derived{"C_TURN", zMDL_ANI_TYPE_COMB, "C_TURN", "S_TURN_2"},
                            Derived{"S_OLD", zMDL_ANI_TYPE_DISABLED, "", ""},
                            Derived{"T_BATCH", zMDL_ANI_TYPE_BATCH, "", ""}}) {
        zCModelAni* a = p->SearchAni(d.name);
        ASSERT_NE(a, nullptr) << d.name;
        EXPECT_EQ(a->aniType, d.type) << d.name;
        EXPECT_EQ(a->nextAniName, zSTRING(d.next)) << d.name;
        EXPECT_EQ(a->aliasName, zSTRING(d.alias)) << d.name;
    }
    zCModelAni* alias = p->SearchAni("T_ALIAS");
    EXPECT_FLOAT_EQ(alias->blendInSpeed, 2);
    EXPECT_EQ(alias->blendOutSpeed, -FLT_MAX);
    EXPECT_EQ(alias->aniDir, 1);
    EXPECT_FLOAT_EQ(p->SearchAni("T_BLEND")->blendOutSpeed, -2.5f);
    EXPECT_EQ(p->SearchAni("C_TURN")->combAniList.GetNumInList(), 2);
    // A batch keeps the animations it starts as events: the frame is in frameNr and the
    // animation's name in the second string.
    zCModelAni* batch = p->SearchAni("T_BATCH");
    ASSERT_EQ(batch->numAniEvents, 1);
    EXPECT_EQ(Event(batch, 0).frameNr, 2);
    EXPECT_EQ(Event(batch, 0).string[1], zSTRING("S_IDLE"));
    // Model events belong to the prototype as a whole and not to one animation, hence the separate
    // list.
    ASSERT_EQ(p->modelEvents.GetNum(), 1);
    EXPECT_EQ(p->modelEvents[0]->tagString, zSTRING("DEF_HIT_LIMB"));
    EXPECT_EQ(p->modelEvents[0]->string[0], zSTRING("ZS_RIGHTHAND"));
}

// A round trip in three steps: the text load writes the compiled script, the text is moved away so
// that only compiled files can serve, then the text comes back and is parsed into a second
// prototype for comparison.
TEST_F(ModelScriptTest, TheCompiledScriptReloadsAnEqualPrototype) {
    Write("ANIMS/FIXTURE.MDS", Fixture());
    zCModelPrototype* text = Load("FIXTURE.MDS");
    ASSERT_NE(text, nullptr);
    // The quote at the end of the search text matters: it tells the message of the text parser
    // from the one that continues with "(binary)".
    EXPECT_TRUE(Logged("Loading Model-Script '"));
    const std::string msb = Compiled("FIXTURE.MSB");
    // Guards the subtraction below: with fewer than 6 bytes the unsigned result would wrap round
    // and substr would throw.
    ASSERT_GT(msb.size(), 6u);
    // The end chunk is a two-byte id of 0xFFFF and a four-byte length of 0. The count of 6 given
    // to std::string is needed, as the literal would otherwise end at its first zero byte.
    EXPECT_EQ(msb.substr(msb.size() - 6), std::string("\xFF\xFF\0\0\0\0", 6)) << "the file ends with 0xFFFF";
    Drop(text);
    // Drop has freed the object, so the pointer is cleared before anything can use it.
    text = nullptr;

    // remove the text: only the compiled files can build the prototype now
    std::filesystem::rename(root + "/ANIMS/FIXTURE.MDS", root + "/FIXTURE.MDS");
    zCModelPrototype* compiled = Load("FIXTURE.MDS");
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(Logged("Loading Model-Script (binary)"));
    EXPECT_FALSE(Logged("Parsing Ani"));
    EXPECT_FALSE(Logged("Converting")) << "the compiled hierarchy, meshes and animations are used";
    EXPECT_FALSE(Logged("Fault"));

    // and the text parsed again gives the same prototype
    std::filesystem::rename(root + "/FIXTURE.MDS", root + "/ANIMS/FIXTURE.MDS");
    WriteCompiled("FIXTURE.MSB", "");
    // The compiled prototype is still alive under this name, and Load could hand that one back.
    // Parsing straight into a new object makes sure that two separate prototypes are compared.
    auto* reparsed = new zCModelPrototype;
    protos.push_back(reparsed);
    ASSERT_EQ(zCModelScript::LoadModelScript(reparsed, "FIXTURE.MDS"), 1);
    ExpectEqualPrototypes(reparsed, compiled);
}

// Takes one good compiled script, alters it in a different way for each case, and checks whether
// the load still uses it or turns to the text. Either way the prototype must come out whole.
TEST_F(ModelScriptTest, ADamagedOrStaleCompiledScriptMakesTheTextParsed) {
    Write("ANIMS/FIXTURE.MDS", Fixture());
    ASSERT_NE(Load("FIXTURE.MDS"), nullptr);
    Drop(protos.back());
    const std::string good = Compiled("FIXTURE.MSB");
    std::string version2 = good;
    // A chunk starts with a two-byte id and a four-byte length, so offset 6 is the first byte of
    // the first chunk's content.
    version2[6] = 2;
    // the frame-rate chunk with four bytes more than its field
    std::string longer = good;
    // Looks for the id 0xF510, low byte first, followed by a length of 4.
    const std::size_t fps = longer.find(std::string("\x10\xF5\x04\0\0\0", 6));
    ASSERT_NE(fps, std::string::npos);
    // The length goes from 4 to 8 and four bytes are added at offset 10, behind the 6-byte header
    // and the 4-byte field. The file stays consistent, so the reader only has to skip what it does
    // not know.
    longer[fps + 2] = 8;
    longer.insert(fps + 10, std::string("\x7F\x7F\x7F\x7F", 4));
    // S_WALK's line with a field put out of reach of any animation; the line ends with first,
    // last, fps, speed and the volume scale
    const auto walkLine = [&](int fromEnd, const void* value) {
        std::string bytes = good;
        // Takes the first chunk with the id 0xF520 as S_WALK's line, so S_WALK has to stay the
        // first such animation in the fixture.
        const std::size_t at = bytes.find(std::string("\x20\xF5", 2));
        EXPECT_NE(at, std::string::npos);
        // An ASSERT cannot be used in a lambda that returns a value. The explicit return keeps the
        // code below from computing offsets out of npos.
        if (at == std::string::npos) return bytes;
        std::uint32_t len = 0;
        // Copied byte by byte because the length can lie at any offset in the string, aligned or
        // not.
        std::memcpy(&len, bytes.data() + at + 2, 4);
        // The content starts at at + 6 and ends len bytes later. Its last five fields take four
        // bytes each, so counted from the end the first frame is at 20, the last frame at 16, the
        // rate at 12, the speed at 8 and the volume scale at 4.
        std::memcpy(bytes.data() + at + 6 + len - fromEnd, value, 4);
        return bytes;
    };
    const float huge = 1e25f, inf = INFINITY;
    // Needs exactly 32 bits, as walkLine copies four bytes from the address it is given.
    const std::int32_t farFrame = 100000;
    struct Case {
        const char* what;
        std::string bytes;
        bool parsed;
    };
    const Case cases[] = {
        {"intact", good, false},
        {"a chunk longer than its fields", longer, false},
        {"version 2", version2, true},
        {"cut before the end chunk", good.substr(0, good.size() - 6), true},
        {"cut in the middle", good.substr(0, good.size() / 2), true},
        {"a chunk longer than the file",
         good.substr(0, 6) + std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(10), true},
        {"a frame rate of 1e25", walkLine(12, &huge), true},
        {"an endless speed", walkLine(8, &inf), true},
        {"a last frame beyond any animation", walkLine(16, &farFrame), true},
    };
    for (const Case& c : cases) {
        WriteCompiled("FIXTURE.MSB", c.bytes);
        zCModelPrototype* p = Load("FIXTURE.MDS");
        ASSERT_NE(p, nullptr) << c.what;
        // When parsed is false the compiled file must have been accepted, so the text parser's
        // message must be absent.
        EXPECT_EQ(Logged("Loading Model-Script '"), c.parsed) << c.what;
        EXPECT_NE(p->SearchAni("S_WALK"), nullptr) << c.what;
        EXPECT_EQ(p->SearchAni("S_WALK")->numAniEvents, 10) << c.what;
        // Also proves for the longer frame-rate chunk that the four added bytes did not end up in
        // the rate.
        EXPECT_FLOAT_EQ(p->SearchAni("S_IDLE")->fpsRate, 12.5f) << c.what;
        Drop(p);
        if (c.parsed) {
            // The rewritten file must match the first one byte for byte, so writing the same
            // script twice has to give the same output.
            EXPECT_EQ(Compiled("FIXTURE.MSB"), good) << c.what << ": the text parse writes it anew";
        }
    }

    // a newer source counts only while the switch is on
    const auto src = std::filesystem::path(root + "/ANIMS/FIXTURE.MDS");
    // The source is moved two hours ahead of its own time, far more than the coarseness of any
    // file system's time stamps.
    std::filesystem::last_write_time(src, std::filesystem::last_write_time(src) + std::chrono::hours(2));
    for (int convert : {0, 1}) {
        zCModelPrototype::s_autoConvertAnis = convert;
        zCModelPrototype* p = Load("FIXTURE.MDS");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Logged("Loading Model-Script '"), convert == 1) << convert;
        Drop(p);
    }
}

// Each refused script must give null, log its reason and leave no prototype in the list. Scripts
// with lesser mistakes follow, which load with a warning.
TEST_F(ModelScriptTest, BadScriptsAreRefusedWithTheirMessage) {
    // Opens the model block and the animation block; tail closes both. A case body is placed
    // between them and has to leave the nesting as it found it.
    const std::string head = "Model (\"Bad\")\n{\n\tmeshAndTree (\"WLK_BODY.ASC\")\n\taniEnum\n\t{\n";
    const std::string tail = "\t}\n}\n";
    // The last frame of -1 is accepted, while the pair 5 3 further down is refused, so -1 does not
    // count as a frame before the first.
    const std::string idle = "\t\tani (\"S_IDLE\" 1 \"\" 0 0 . \"WLK_IDLE.ASC\" F 0 -1)\n";
    std::string manyEvents = idle + "\t\t{\n";
    // 64 events are already too many for one animation.
    for (int i = 0; i < 64; ++i)
        manyEvents += "\t\t\t*eventTag (0 \"T\")\n";
    manyEvents += "\t\t}\n";
    struct Case {
        const char* what;
        std::string body;
        const char* message;
    };
    // The second case closes the first animation block and opens another, which tail then closes.
    // It shows that names must be unique in the whole script and not just within a block.
    const Case cases[] = {
        {"a name twice", idle + idle, "ani already defined: S_IDLE"},
        {"a name twice across blocks", idle + "\t}\n\taniEnum\n\t{\n\t\taniDisable (\"S_IDLE\")\n",
         "ani already defined: S_IDLE"},
        {"last frame before the first", "\t\tani (\"S_A\" 1 \"\" 0 0 . \"WLK_IDLE.ASC\" F 5 3)\n",
         "lastFrame is less than firstFrame"},
        {"a batch of five",
         "\t\taniBatch (\"T_B\")\n\t\t{\n" + std::string(5 * 3, ' ') +
             "*aniBatch (\"A\")\n*aniBatch (\"B\")\n*aniBatch (\"C\")\n*aniBatch (\"D\")\n*aniBatch "
             "(\"E\")\n}\n",
         "more than 4 anis in aniBatch !"},
        {"an empty batch", "\t\taniBatch (\"T_B\")\n\t\t{\n\t\t}\n", "aniBatch without anis !"},
        {"more events than an animation holds", manyEvents, "more events in animation than it can hold"},
    };
    for (const Case& c : cases) {
        Write("ANIMS/BAD.MDS", head + c.body + tail);
        // Replaces the compiled script before each load, so that the outcome depends on the text
        // just written.
        WriteCompiled("BAD.MSB", "");
        EXPECT_EQ(Load("BAD.MDS"), nullptr) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what;
        // A refused prototype must not stay registered, or a later load of the name could find the
        // half-built object.
        EXPECT_EQ(zCModelPrototype::NumInList(), 0) << c.what;
    }
    // whole files that hold no script or only the start of one (a damaged install, a file cut
    // short while copied): refused, the file named, no compiled script left behind
    const std::string whole = head + idle + tail;
    // Here the body is the complete file, without head and tail added by the loop.
    const Case files[] = {
        {"an empty file", "", "no model block in the model script"},
        {"bytes that are no script", "\x8f\x13 q%\xe1\n{ ani }\n\x02\x7f\n", "no model block in the model script"},
        {"cut inside the animation block", head + idle, "ends inside a block"},
        {"cut inside a quoted name", whole.substr(0, whole.find("WLK_IDLE")), "ends inside a block"},
        {"cut inside an event block", head + idle + "\t\t{\n\t\t\t*eventTag (0 \"T\")\n",
         "ends inside a block"},
        {"the model block left open", head + "\t}\n", "ends inside a block"},
    };
    for (const Case& c : files) {
        Write("ANIMS/BAD.MDS", c.body);
        WriteCompiled("BAD.MSB", "");
        EXPECT_EQ(Load("BAD.MDS"), nullptr) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what;
        EXPECT_TRUE(Logged("BAD.MDS")) << c.what;
        EXPECT_EQ(zCModelPrototype::NumInList(), 0) << c.what;
        // A compiled script left by a broken text could be picked up by the next load and hide the
        // refusal.
        EXPECT_TRUE(Compiled("BAD.MSB").empty()) << c.what;
    }
    // The counterpart to the cut files: the same text with its blocks closed loads, so the
    // refusals above come from the cut alone.
    Write("ANIMS/BAD.MDS", whole);
    WriteCompiled("BAD.MSB", "");
    zCModelPrototype* closed = Load("BAD.MDS");
    ASSERT_NE(closed, nullptr) << "the same script closed loads";
    Drop(closed);
    // a frame out of range is clamped with a warning; an alias with events only draws a fault
    Write("ANIMS/BAD.MDS",
          head + idle + "\t\t{\n\t\t\t*eventTag (90 \"LATE\")\n\t\t}\n" +
              "\t\taniAlias (\"T_A\" 1 \"\" 0 0 . \"S_IDLE\" F)\n\t\t{\n\t\t\t*eventTag (1 \"X\")\n\t\t}\n" +
              tail);
    WriteCompiled("BAD.MSB", "");
    zCModelPrototype* p = Load("BAD.MDS");
    ASSERT_NE(p, nullptr);
    // The event asks for frame 90, beyond the end of S_IDLE. The load goes on and the event is
    // moved to the last sample, numFrames - 1.
    EXPECT_TRUE(Logged("Frame-Number is out of bounds, ani: S_IDLE"));
    EXPECT_TRUE(Logged("aniAlias are not allowed to have *aniEvents: T_A"));
    zCModelAni* idleAni = p->SearchAni("S_IDLE");
    ASSERT_EQ(idleAni->numAniEvents, 1);
    EXPECT_EQ(Event(idleAni, 0).frameNr, idleAni->numFrames - 1);
    zCModelAni* alias = p->SearchAni("T_A");
    ASSERT_EQ(alias->numAniEvents, 1) << "an alias shares its animation's events";
    // The alias shows LATE, the event of S_IDLE; its own event X was dropped with the logged
    // message.
    EXPECT_EQ(Event(alias, 0).tagString, zSTRING("LATE"));

    EXPECT_EQ(Load("MISSING.MDS"), nullptr);
    EXPECT_TRUE(Logged("MDS not found: MISSING.MDS"));
}

// Lowers the stated number of events while all ten still follow in the file. The reader has to
// notice the surplus one and leave the whole compiled script for the text.
TEST_F(ModelScriptTest, TheCompiledReaderRefusesMoreEventsThanItsHeaderStates) {
    Write("ANIMS/FIXTURE.MDS", Fixture());
    ASSERT_NE(Load("FIXTURE.MDS"), nullptr);
    Drop(protos.back());
    std::string msb = Compiled("FIXTURE.MSB");
    // the first event block says 10 events: make it 9
    const std::string head("\xA0\xF5\x04\0\0\0\x0A\0\0\0", 10);
    // The pattern is the id 0xF5A0, a length of 4 and a count of 10; its first match is taken.
    const std::size_t at = msb.find(head);
    ASSERT_NE(at, std::string::npos);
    // Offset 6 is the low byte of the count, just behind the id and the length.
    msb[at + 6] = 9;
    WriteCompiled("FIXTURE.MSB", msb);
    zCModelPrototype* p = Load("FIXTURE.MDS");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Logged("more effects in animation than specified in header!"));
    EXPECT_TRUE(Logged("Loading Model-Script '")) << "the text is parsed instead";
    // Ten again, neither nine nor nineteen: the events read before the refusal are not kept beside
    // those from the text.
    EXPECT_EQ(p->SearchAni("S_WALK")->numAniEvents, 10);
}

// The script with the odd lines beside the tests.
std::string OddScript() {
    std::ifstream in(testsupport::Source("tests/engine/model/data/ODD.MDS"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each model loads to the same prototype from its sources, from its compiled files, on the
// third run, and from its text beside compiled animations and meshes, whether compiled files
// are checked against their sources or not.
TEST_F(ModelScriptTest, EveryLoadOfAModelGivesTheSamePrototype) {
    std::filesystem::copy_file(testsupport::Source("demo/data/anims/WALKER.MDS"), root + "/ANIMS/WALKER.MDS");
    Write("ANIMS/FIXTURE.MDS", Fixture());
    Write("ANIMS/ODD.MDS", OddScript());
    // the idle with the skeleton standing 4 units lower
    std::string crouch = Read("ANIMS/WLK_IDLE.ASC");
    // The search text and its replacement are both 8 characters long, a tab and seven more, so the
    // file keeps its layout and the step of 8 lands just behind the replaced number. The value
    // drops from 90 to 86.
    for (std::size_t at = 0; (at = crouch.find("\t90.0000", at)) != std::string::npos; at += 8)
        crouch.replace(at, 8, "\t86.0000");
    Write("ANIMS/WLK_CROUCH.ASC", crouch);
    for (int check : {1, 0}) {
        zCModelPrototype::s_autoConvertAnis = check;
        for (const char* name : {"WALKER.MDS", "FIXTURE.MDS", "ODD.MDS"}) {
            SCOPED_TRACE(std::string(name) + (check ? " checked" : " unchecked"));
            // Emptied for each script, so that run 0 has nothing compiled to fall back on and must
            // work from the sources.
            std::filesystem::remove_all(root + "/ANIMS/_COMPILED");
            std::filesystem::create_directories(root + "/ANIMS/_COMPILED");
            // The folder was changed through std::filesystem, behind the back of zFILE, so the
            // cached directory contents must be dropped before the next load.
            zFILE::FlushDirectoryCache();
            std::vector<std::string> runs;
            // Run 0 reads the sources and writes the compiled files, run 1 reads them, and run 2
            // would show if run 1 had changed them.
            for (int run = 0; run < 3; ++run) {
                zCModelPrototype* p = Load(name);
                ASSERT_NE(p, nullptr) << run;
                EXPECT_EQ(Logged("Loading Model-Script (binary)"), run > 0) << run;
                // The description is text and outlives the prototype, which is dropped so that the
                // next run loads again.
                runs.push_back(DescribeProto(p));
                Drop(p);
            }
            EXPECT_EQ(runs[1], runs[0]) << "the compiled files give another prototype than the sources";
            EXPECT_EQ(runs[2], runs[0]) << "the third run";
            // Cuts the four characters of ".MDS", so WALKER.MDS gives WALKER.MSB. Only the
            // compiled script is replaced; the compiled animations and meshes stay and are
            // combined with the parsed text.
            WriteCompiled(std::string(name).substr(0, std::strlen(name) - 4) + ".MSB", "");
            zCModelPrototype* text = Load(name);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(DescribeProto(text), runs[0]) << "the text beside compiled animations";
            Drop(text);
        }
    }
    // the odd lines as the sources give them
    zCModelPrototype* p = Load("ODD.MDS");
    ASSERT_NE(p, nullptr);
    zCModelAni* idle = p->SearchAni("S_IDLE");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->ascName, zSTRING("WLK_IDLE.ASC")) << "the second line's animation";
    ASSERT_EQ(idle->numAniEvents, 1);
    zCModelAni* fast = p->SearchAni("S_FAST");
    EXPECT_FLOAT_EQ(fast->fpsRate, 50);
    ASSERT_EQ(fast->numAniEvents, 2);
    EXPECT_EQ(Event(fast, 0).frameNr, 10) << "events keep the frames of the rate before the speed";
    EXPECT_EQ(Event(fast, 1).frameNr, 20);
    // The lowered export has 86 in place of 90, so a value of 86 here would mean that an animation
    // had overwritten the root position.
    EXPECT_FLOAT_EQ(p->rootNodeTrans.y, 90) << "an animation leaves the skeleton where the hierarchy puts it";
    EXPECT_EQ(p->meshSoftSkinList.GetNum(), 1);
}

// Every model script of the demo loads to the same prototype from its sources, from its
// compiled files and on the third run (meshes registered by a script converted as well).
TEST_F(ModelScriptTest, EveryDemoModelGivesTheSamePrototypeOnEveryRun) {
    std::vector<std::string> scripts;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::Source("demo/data/anims"))) {
        const std::string name = e.path().filename().string();
        // a run of the program leaves its compiled twins in a folder there
        if (!e.is_regular_file() || name.ends_with(".py")) continue;
        // SetUp has already copied three of these exports, and without overwrite_existing
        // copy_file would throw on them.
        std::filesystem::copy_file(e.path(), root + "/ANIMS/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        if (name.ends_with(".MDS")) scripts.push_back(name);
    }
    // A directory is listed in no fixed order; sorting makes the sequence of loads the same on
    // every machine.
    std::sort(scripts.begin(), scripts.end());
    // Keeps the test from passing with nothing checked when the demo folder holds too few scripts.
    ASSERT_GE(scripts.size(), 2u);
    zCModelPrototype::s_autoConvertMeshes = 1;
    for (const std::string& name : scripts) {
        SCOPED_TRACE(name);
        std::vector<std::string> runs;
        for (int run = 0; run < 3; ++run) {
            zCModelPrototype* p = Load(name.c_str());
            ASSERT_NE(p, nullptr) << run;
            EXPECT_EQ(Logged("Loading Model-Script (binary)"), run > 0) << run;
            EXPECT_FALSE(Logged("Fault")) << run;
            runs.push_back(DescribeProto(p));
            Drop(p);
        }
        EXPECT_EQ(runs[1], runs[0]) << "the compiled files give another prototype than the sources";
        EXPECT_EQ(runs[2], runs[0]) << "the third run";
    }
    zCModelPrototype::s_autoConvertMeshes = 0;

    // the morph meshes (the head) from their script, their compiled file and on the third run
    auto describe = [](zCMorphMeshProto* m) {
        // Turns a morph mesh into text, so that runs can be compared after the mesh itself has
        // been released.
        std::string s = m->morphProtoName.ToStdString() + " " + std::to_string(m->numRefPos) + " " +
                        std::to_string(m->alphaTestingEnabled) + "\n";
        // Writes the bit pattern of a float, 1065353216 for 1.0, because to_string on the value
        // keeps only six decimals and would hide small differences.
        auto f = [&](float v) { s += std::to_string(std::bit_cast<std::uint32_t>(v)) + " "; };
        for (int i = 0; i < m->numRefPos; ++i)
            f(m->morphRefPosList[i].x), f(m->morphRefPosList[i].y), f(m->morphRefPosList[i].z);
        for (zCMorphMeshAni* a : m->aniList) {
            s += "\n" + a->aniName.ToStdString() + " " + std::to_string(a->layer) + " " +
                 std::to_string(a->flags) + " " + std::to_string(a->numVert) + "x" +
                 std::to_string(a->numFrames) + " ";
            f(a->blendInSpeed), f(a->blendOutSpeed), f(a->holdTime), f(a->fpsRate);
            for (int i = 0; i < a->numVert; ++i)
                s += std::to_string(a->vertIndexList[i]) + ",";
            // The list holds one position per vertex and frame: 3 vertices over 2 frames make 6
            // entries.
            for (int i = 0; i < a->numVert * a->numFrames; ++i)
                f(a->vertPosList[i].x), f(a->vertPosList[i].y), f(a->vertPosList[i].z);
        }
        return s;
    };
    int morphs = 0;
    for (const auto& e : std::filesystem::directory_iterator(root + "/ANIMS")) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".MMS")) continue;
        SCOPED_TRACE(name);
        ++morphs;
        std::vector<std::string> runs;
        for (int run = 0; run < 3; ++run) {
            zCMorphMeshProto* m = zCMorphMeshProto::Load(zSTRING(name.c_str()));
            ASSERT_NE(m, nullptr) << run;
            runs.push_back(describe(m));
            // Zero means that nobody else holds the mesh, so the next run cannot be given the same
            // object. The call is also what frees it.
            EXPECT_EQ(m->Release(), 0);
        }
        EXPECT_EQ(runs[1], runs[0]) << "the compiled file gives another morph mesh than the script";
        EXPECT_EQ(runs[2], runs[0]) << "the third run";
    }
    // Without this the loop above could find no .MMS file and prove nothing.
    EXPECT_GE(morphs, 1);

    // the materials the imports made stay registered by name ("<export>-<material>")
    for (const auto& e : std::filesystem::directory_iterator(root + "/ANIMS")) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".ASC")) continue;
        const std::string text = Read("ANIMS/" + name), key = "*MATERIAL_NAME \"";
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const std::size_t from = at + key.size();
            // Builds the registered name from the export's file name without ".ASC" and the quoted
            // text: WLK_BODY.ASC with the material SKIN gives WLK_BODY-SKIN.
            const std::string material =
                name.substr(0, name.size() - 4) + "-" + text.substr(from, text.find('"', from) - from);
            // A material may never have been imported, or may occur twice in the text and be
            // released already, so a name that is not found is passed over.
            if (zCMaterial* m = zCMaterial::SearchName(zSTRING(material.c_str()))) m->Release();
        }
    }
}

// A compiled mesh library that is refused is made anew from the source and applied once.
TEST_F(ModelScriptTest, ARefusedMeshLibraryIsAppliedOnce) {
    std::filesystem::copy_file(testsupport::Source("demo/data/anims/WALKER.MDS"), root + "/ANIMS/WALKER.MDS");
    zCModelPrototype* first = Load("WALKER.MDS");
    ASSERT_NE(first, nullptr);
    const std::string expected = DescribeProto(first);
    Drop(first);
    const std::string good = Compiled("WLK_BODY.mdm");
    // Makes sure that the byte at offset 6 exists and that half of the file is still a real
    // beginning.
    ASSERT_GT(good.size(), 16u);
    std::string version = good;
    // Flipping a bit changes the byte whatever its value was, so this keeps working when the
    // version number moves on.
    version[6] ^= 0x01;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"cut", good.substr(0, good.size() / 2)}, {"another version", version}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCompiled("WLK_BODY.mdm", c.bytes);
        zCModelPrototype* p = Load("WALKER.MDS");
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Logged("Converting Mesh-ASC into .MDM"));
        // A second entry here would mean that meshes from the refused library were kept and those
        // from the source added to them.
        EXPECT_EQ(p->meshSoftSkinList.GetNum(), 1);
        EXPECT_EQ(DescribeProto(p), expected);
        Drop(p);
        EXPECT_EQ(Compiled("WLK_BODY.mdm"), good) << "written anew";
    }
}

// The meshes a script registers are converted through a model of the prototype being loaded;
// the model's end leaves the prototype to the loader.
TEST_F(ModelScriptTest, ConvertingTheRegisteredMeshesKeepsThePrototype) {
    Write("ANIMS/FIXTURE.MDS", Fixture());
    zCModelPrototype::s_autoConvertMeshes = 1;
    zCModelPrototype* p = Load("FIXTURE.MDS");
    // Switched back right after the load and before the ASSERT can leave the test, so that later
    // tests do not inherit it.
    zCModelPrototype::s_autoConvertMeshes = 0;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zCModelPrototype::NumInList(), 1);
    // The one reference left is the test's own; the model used for converting must have given back
    // exactly what it took.
    EXPECT_EQ(p->GetRefCtr(), 1);
    EXPECT_NE(p->SearchAni("S_WALK"), nullptr);
}

TEST_F(ModelScriptTest, TheDemoWalkerLoadsThroughItsScript) {
    std::filesystem::copy_file(testsupport::Source("demo/data/anims/WALKER.MDS"), root + "/ANIMS/WALKER.MDS");
    // The first pass parses the text and writes the compiled files, the second reads those, and
    // both must give the same counts.
    for (int pass = 0; pass < 2; ++pass) {
        zCModelPrototype* p = Load("WALKER.MDS");
        ASSERT_NE(p, nullptr) << pass;
        EXPECT_EQ(Logged("Loading Model-Script (binary)"), pass == 1);
        EXPECT_EQ(p->protoAnis.GetNum(), 3);
        zCModelAni* alias = p->SearchAni("T_IDLE_2_WALK");
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->numFrames, 11) << "the alias shares the idle's samples";
        EXPECT_EQ(p->SearchAni("S_WALKL")->numFrames, 21);
        EXPECT_FALSE(Logged("Fault")) << pass;
        Drop(p);
    }
}

TEST_F(ModelScriptTest, RegisteredMeshesAreConvertedWhileTheLoadKeepsItsPrototype) {
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before Load opens it.
    std::ofstream(root + "/ANIMS/TWOMESH.MDS") << "Model (\"TwoMesh\")\n{\n"
                                                  "\tmeshAndTree (\"WLK_BODY.ASC\" DONT_USE_MESH)\n"
                                                  "\tregisterMesh (\"WLK_BODY.ASC\")\n"
                                                  "\tregisterMesh (\"WLK_BODY.ASC\")\n}\n";
    zCModelPrototype::s_autoConvertMeshes = 1;
    zCModelPrototype* p = Load("TWOMESH.MDS");
    zCModelPrototype::s_autoConvertMeshes = 0;
    ASSERT_NE(p, nullptr);
    // each converting model held a reference of its own
    EXPECT_EQ(p->refCtr, 1);
    EXPECT_EQ(zCModelPrototype::NumInList(), 1);
    // The hierarchy line says DONT_USE_MESH, so the compiled mesh comes from the registerMesh
    // lines.
    EXPECT_FALSE(Compiled("WLK_BODY.mdm").empty());
}

} // namespace
