// The vob record: packed and verbose forms in every archive encoding, the save-game entries,
// the golden ASCII form, and the level component vob.

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/world/zVobLevelCompo.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/engine/world/world_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// A visual loaded by the ".VTS" extension, with a box of 20 cm.
class tstArcVisual : public zCVisual {
    zCLASS_DECLARATION(tstArcVisual)
public:
    // Index 0 gives the one extension, and null for any other index ends the list. The string is
    // static because its address is returned.
    const zSTRING* GetFileExtension(int i) override {
        static const zSTRING ext = ".VTS";
        return i == 0 ? &ext : nullptr;
    }
    // A name containing MISSING acts as a file that cannot be loaded. A successful load is
    // counted, and the default material usage in force at that moment is noted, so tests can look
    // at a setting that is changed back right after loading.
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override {
        if (name.Search("MISSING") >= 0) return nullptr;
        auto* v = new tstArcVisual;
        v->name = name;
        ++s_loads;
        s_lastUsage = zCMaterial::s_matUsageDefault;
        return v;
    }
    zTBBox3D GetBBox3D() override {
        zTBBox3D b;
        b.mins = zVEC3(-10, -10, -10);
        b.maxs = zVEC3(10, 10, 10);
        return b;
    }
    zSTRING GetVisualName() override { return name; }
    int Render(zTRenderContext&) override { return 1; }
    zSTRING name;
    static int s_loads;
    static int s_lastUsage;
};
zCLASS_DEFINITION(tstArcVisual, zCVisual, 0, 0);
int tstArcVisual::s_loads = 0;
int tstArcVisual::s_lastUsage = -1;

// Carries no data and does nothing. It is there so that an AI object of a known class can be
// written and recognised again by its class name.
class tstArcAI : public zCAIBase {
    zCLASS_DECLARATION(tstArcAI)
public:
    void DoAI(zCVob*, int&) override {}
};
zCLASS_DEFINITION(tstArcAI, zCAIBase, 0, 0);

// Archives one object into memory and returns the bytes. The archive is closed before its buffer
// is fetched, and the string keeps its length, so binary data with zero bytes survives.
std::string Write(zCObject* obj, zTArchiveMode mode, int saveGame) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
    EXPECT_NE(arc, nullptr);
    arc->WriteObject(obj);
    EXPECT_EQ(arc->Close(), 1);
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    return out.ToStdString();
}

// Reads the top object into useThis (or a new object when null); the caller owns the result.
zCObject* Read(const std::string& data, zCObject* useThis = nullptr) {
    zCArchiveStreamMemory stream(data.data(), data.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    EXPECT_NE(arc, nullptr);
    if (!arc) return nullptr;
    zCObject* obj = arc->ReadObject(useThis);
    // Gives the caller a reference of its own to an object it passed in, so that the result is
    // released the same way in both cases.
    if (useThis && obj) obj->AddRef();
    EXPECT_EQ(arc->Close(), 1);
    arc->Release();
    return obj;
}

// The fixture prepares class and visual systems around each test. It also puts the global clock
// back, because the save-game test moves it.
class VobArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        zCClassDef::EndStartup();
        zCVisual::InitVisualSystem();
        tstArcVisual::s_loads = 0;
        savedTotal = ztimer.totalTimeFloat;
    }
    void TearDown() override {
        ztimer.totalTimeFloat = savedTotal;
        zCVisual::CleanupVisualSystem();
    }
    float savedTotal = 0;

    // A vob with every field off its default.
    static zCVob* MakeFull() {
        auto* vob = new zCVob;
        zMAT4 m = zMAT4::s_identity;
        m.SetByEulerAngles(zVEC3(0.1f, 0.7f, -0.3f));
        m.SetTranslation(zVEC3(100.5f, -20.25f, 3000));
        vob->SetTrafoObjToWorld(m);
        vob->SetVobName("CHEST_01");
        // Loading by name goes through tstArcVisual and raises s_loads, so a test that counts
        // loads has to reset the counter after calling MakeFull.
        vob->SetVisual(zSTRING("CHEST.VTS"));
        vob->showVisual = 0;
        vob->visualCamAlign = 1;
        vob->visualAniMode = zVISUAL_ANIMODE_WIND2;
        vob->visualAniModeStrength = 0.25f;
        vob->vobFarClipZScale = 2.5f;
        vob->SetCollDetStat(1);
        vob->SetCollDetDyn(1);
        vob->staticVob = 1;
        vob->dynShadow = 1;
        // Below 32, so it fits the five bits of the packed record and comes back equal from both
        // forms.
        vob->zbias = 7;
        vob->isAmbient = 1;
        auto* ai = new tstArcAI;
        vob->SetAI(ai);
        // Drops the reference from new; the vob holds the AI from here on.
        ai->Release();
        return vob;
    }

    // Numbers are compared exactly, without a tolerance: storing and reading must not change a
    // single bit, in the text encodings either.
    static void ExpectSame(zCVob* a, zCVob* b) {
        // Three rows of four columns cover the rotation and the position. The matrix's last row is
        // not compared.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(a->trafoObjToWorld[r][c], b->trafoObjToWorld[r][c]) << r << "," << c;
            }
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a->bbox3D.mins[i], b->bbox3D.mins[i]);
            EXPECT_EQ(a->bbox3D.maxs[i], b->bbox3D.maxs[i]);
        }
        EXPECT_EQ(a->GetVobName(), b->GetVobName());
        // Has to be an ASSERT: it ends the comparison when just one side has a visual, before the
        // other side's null pointer is used below.
        ASSERT_EQ(a->GetVisual() != nullptr, b->GetVisual() != nullptr);
        if (a->GetVisual()) {
            EXPECT_EQ(a->GetVisual()->GetVisualName(), b->GetVisual()->GetVisualName());
        }
        EXPECT_EQ(a->showVisual, b->showVisual);
        EXPECT_EQ(a->visualCamAlign, b->visualCamAlign);
        EXPECT_EQ(a->visualAniMode, b->visualAniMode);
        EXPECT_EQ(a->visualAniModeStrength, b->visualAniModeStrength);
        EXPECT_EQ(a->vobFarClipZScale, b->vobFarClipZScale);
        EXPECT_EQ(a->collDetStat, b->collDetStat);
        EXPECT_EQ(a->collDetDyn, b->collDetDyn);
        EXPECT_EQ(a->staticVob, b->staticVob);
        EXPECT_EQ(a->dynShadow, b->dynShadow);
        EXPECT_EQ(a->zbias, b->zbias);
        EXPECT_EQ(a->isAmbient, b->isAmbient);
        ASSERT_EQ(a->GetAI() != nullptr, b->GetAI() != nullptr);
        if (a->GetAI()) {
            EXPECT_STREQ(b->GetAI()->_GetClassDef()->GetClassName().ToChar(), "tstArcAI");
        }
    }
};

TEST_F(VobArchiveTest, RoundTripsInEveryEncodingLevelAndSaveGame) {
    zCVob* vob = MakeFull();
    for (const arcfix::tArcEncoding& e : arcfix::kArcEncodings)
        for (int saveGame = 0; saveGame < 2; ++saveGame) {
            SCOPED_TRACE(std::string(e.name) + (saveGame ? " save game" : " level"));
            const std::string data = Write(vob, e.mode, saveGame);
            // ASCII level archives carry the verbose form, all others the packed one.
            const bool packed = saveGame || e.mode == zARC_MODE_BINARY || e.mode == zARC_MODE_BINARY_SAFE;
            if (e.mode != zARC_MODE_BINARY) {
                // dataRaw marks the packed form and cdStatic the verbose one, so exactly one of
                // the two names must turn up.
                EXPECT_EQ(data.find("dataRaw") != std::string::npos, packed);
                EXPECT_EQ(data.find("cdStatic") != std::string::npos, !packed);
            }
            zCObject* obj = Read(data);
            auto* back = dynamic_cast<zCVob*>(obj);
            ASSERT_NE(back, nullptr);
            ExpectSame(vob, back);
            back->Release();
        }
    vob->Release();
}

// The size adds up as 24 bytes of box, 12 of position, 36 of rotation, 3 of bits and 8 for two
// floats, 83 in all. A field that moves or changes its width breaks the byte comparison.
TEST_F(VobArchiveTest, PackedRecordIsEightyThreeBytesFieldByField) {
    auto* vob = new zCVob;
    vob->SetPositionWorld(zVEC3(1, 2, 3));
    // The box is set after the position, directly in the fields, so the record holds these numbers
    // whatever the move did to it.
    vob->bbox3D.mins = zVEC3(-1, -2, -3);
    vob->bbox3D.maxs = zVEC3(4, 5, 6);
    vob->zbias = 33; // five bits survive
    vob->dynShadow = 1;
    vob->visualAniModeStrength = 0.5f;
    const std::string data = Write(vob, zARC_MODE_BINARY_SAFE, 0);
    // Nothing but "pack" and the record: no name, preset or visual.
    EXPECT_EQ(data.find("vobName"), std::string::npos);
    EXPECT_EQ(data.find("presetName"), std::string::npos);
    EXPECT_EQ(data.find("visual"), std::string::npos);

    // The record as the file holds it: box, position, rotation rows, three bit bytes, floats.
    std::uint8_t expect[83] = {};
    auto put = [&](int at, float f) { std::memcpy(expect + at, &f, 4); };
    const float box[6] = {-1, -2, -3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        put(4 * i, box[i]);
    put(24, 1), put(28, 2), put(32, 3);
    // The ones on the diagonal of the identity: the nine floats start at 36, and elements 0, 4 and
    // 8 lie at 36, 52 and 68.
    put(36, 1), put(52, 1), put(68, 1);
    expect[72] = 0x01 | 0x40; // showVisual, blob shadow
    expect[73] = 0;
    // 33 is 100001 in binary. Its low five bits leave 1, which goes in at bit 2, so the byte is 4.
    expect[74] = static_cast<std::uint8_t>((33 & 31) << 2);
    put(75, 0.5f), put(79, 1);
    // Built with an explicit length, since the record is full of zero bytes that would end a C
    // string early.
    const std::string want(reinterpret_cast<const char*>(expect), sizeof(expect));
    EXPECT_NE(data.find(want), std::string::npos);

    auto* back = dynamic_cast<zCVob*>(Read(data));
    ASSERT_NE(back, nullptr);
    // The sixth bit was lost in the record, so 33 comes back as 1.
    EXPECT_EQ(back->zbias, 1);
    back->Release();
    // The verbose form keeps the whole value.
    back = dynamic_cast<zCVob*>(Read(Write(vob, zARC_MODE_ASCII, 0)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->zbias, 33);
    back->Release();
    vob->Release();
}

// The text form of a level vob, pinned.
// A placement a flipped byte made: not finite, or no rotation. One without a direction left is
// refused with the read (a vob placed by it leaves the world); one off orthonormal, or mirrored,
// is made a rotation again around its facing and up directions, with a warning naming the vob.
TEST_F(VobArchiveTest, APlacementThatIsNoRotationIsRefusedOrMadeARotationAgain) {
    zMAT4 good = zMAT4::s_identity;
    good.SetByEulerAngles(zVEC3(0.1f, 0.7f, -0.3f));
    good.SetTranslation(zVEC3(100.5f, -20.25f, 3000));
    // The third column of the matrix, the facing direction, which the repair has to leave pointing
    // the same way.
    const auto at = [](const zMAT4& m) { return zVEC3(m[0][2], m[1][2], m[2][2]); };
    struct Case {
        const char* what;
        void (*damage)(zMAT4& m);
        bool loads;
    };
    // The cases that load keep usable facing and up directions: damage to column 0 does not
    // matter, as that axis can be rebuilt from the other two, and a wrong length still leaves a
    // direction. Those that fail have a value that is not finite, axes of length 0, or facing and
    // up on one line, which leaves no way to tell the third axis.
    const Case cases[] = {
        {"a whole rotation", [](zMAT4&) {}, true},
        {"an exponent byte flipped", [](zMAT4& m) { m[0][0] *= 256.0f; }, true},
        {"slightly scaled", [](zMAT4& m) { m[1][1] *= 1.01f; }, true},
        {"mirrored",
         [](zMAT4& m) {
             for (int r = 0; r < 3; ++r)
                 m[r][0] = -m[r][0];
         },
         true},
        // the squares of their lengths overflow a float
        {"a facing far too long",
         [](zMAT4& m) {
             for (int r = 0; r < 3; ++r)
                 m[r][2] *= 1e30f;
         },
         true},
        {"an up direction far too long",
         [](zMAT4& m) {
             for (int r = 0; r < 3; ++r)
                 m[r][1] *= 1e30f;
         },
         true},
        {"not a number", [](zMAT4& m) { m[2][1] = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"an infinite position", [](zMAT4& m) { m[1][3] = std::numeric_limits<float>::infinity(); }, false},
        {"no rotation at all",
         [](zMAT4& m) {
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     m[r][c] = 0;
         },
         false},
        {"facing and up the same",
         [](zMAT4& m) {
             for (int r = 0; r < 3; ++r)
                 m[r][1] = m[r][2];
         },
         false},
    };
    std::vector<std::string> lines;
    zerr.SetFilterLevel(10);
    // The listener writes into the local list, so it must be taken off again before the list goes
    // out of scope.
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    for (const Case& c : cases)
        for (const bool verbose : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (verbose ? ", verbose" : ", packed"));
            auto* vob = new zCVob;
            vob->SetVobName("HERO");
            zMAT4 m = good;
            c.damage(m);
            // Written straight into the field, so that no setter gets to correct the matrix before
            // it is stored.
            vob->trafoObjToWorld = m; // as the file holds it
            const std::string data = Write(vob, verbose ? zARC_MODE_ASCII : zARC_MODE_BINARY_SAFE, 0);
            vob->Release();
            lines.clear();
            zCArchiveStreamMemory stream(data.data(), data.size());
            zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
            ASSERT_NE(arc, nullptr);
            auto* back = dynamic_cast<zCVob*>(arc->ReadObject(nullptr));
            // Read expects Close to return 1. Here some objects are meant to be refused, so the
            // result is not looked at.
            arc->Close();
            arc->Release();
            EXPECT_EQ(back != nullptr, c.loads);
            if (!back) continue;
            const zMAT4& r = back->trafoObjToWorld;
            const zVEC3 axes[3] = {zVEC3(r[0][0], r[1][0], r[2][0]), zVEC3(r[0][1], r[1][1], r[2][1]), at(r)};
            // The dot products of all pairs of axes: 1 for an axis with itself and 0 for two
            // different ones means orthonormal.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(axes[i].x * axes[j].x + axes[i].y * axes[j].y + axes[i].z * axes[j].z,
                                i == j ? 1.0f : 0.0f, 1e-5f)
                        << i << "," << j;
            const zVEC3 x = axes[0], y = axes[1];
            // The check above also holds for a mirrored matrix. The cross product of the first two
            // axes tells them apart: its dot product with the third is 1 for a rotation and -1 for
            // a mirror.
            const zVEC3 cross(x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x);
            EXPECT_NEAR(cross.x * axes[2].x + cross.y * axes[2].y + cross.z * axes[2].z, 1.0f, 1e-5f)
                << "a rotation, not a mirror";
            // the facing is kept, and so is the position
            const zVEC3 facing = at(good);
            EXPECT_NEAR(at(r).x, facing.x, 1e-5f);
            EXPECT_NEAR(at(r).y, facing.y, 1e-5f);
            EXPECT_NEAR(at(r).z, facing.z, 1e-5f);
            EXPECT_EQ(r.GetTranslation().z, 3000.0f);
            const bool warned = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find("rotation of vob \"HERO\" was not orthonormal") != std::string::npos;
            });
            // An undamaged rotation must pass without the warning, and each repaired one must name
            // its vob.
            EXPECT_EQ(warned, std::string(c.what) != "a whole rotation");
            back->Release();
        }
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(-1);
}

TEST_F(VobArchiveTest, GoldenAsciiVob) {
    auto* vob = new zCVob;
    vob->SetPositionWorld(zVEC3(100, 50, -25));
    vob->bbox3D.mins = zVEC3(90, 40, -35);
    vob->bbox3D.maxs = zVEC3(110, 60, -15);
    vob->SetVobName("TORCH_HOLDER");
    vob->SetCollDetStat(1);
    vob->dynShadow = 1;
    const std::string data = Write(vob, zARC_MODE_ASCII, 0);
    // The comparison starts at the object itself and leaves out the archive header, which is not
    // pinned here.
    const std::string body = data.substr(data.find("[% zCVob"));
    // Rotation rows as little-endian floats: the identity.
    const char* golden = "[% zCVob 5 0 5003]\r\n"
                         "\t{Internals}\r\n"
                         "\t\tpack=int:0\r\n"
                         "\t\tpresetName=string:\r\n"
                         "\t\tbbox3DWS=rawFloat:90 40 -35 110 60 -15\r\n"
                         "\t\ttrafoOSToWSRot=raw:0000803f000000000000000000000000"
                         "0000803f0000000000000000000000000000803f\r\n"
                         "\t\ttrafoOSToWSPos=vec3:100 50 -25\r\n"
                         "\t{}\r\n"
                         "\t{Vob}\r\n"
                         "\t\tvobName=string:TORCH_HOLDER\r\n"
                         "\t\tvisual=string:\r\n"
                         "\t\tshowVisual=bool:1\r\n"
                         "\t\tvisualCamAlign=enum:0\r\n"
                         "\t\tvisualAniMode=enum:0\r\n"
                         "\t\tvisualAniModeStrength=float:0\r\n"
                         "\t\tvobFarClipZScale=float:1\r\n"
                         "\t\tcdStatic=bool:1\r\n"
                         "\t\tcdDyn=bool:0\r\n"
                         "\t\tstaticVob=bool:0\r\n"
                         "\t\tdynShadow=enum:1\r\n"
                         "\t\tzbias=int:1\r\n"
                         "\t\tisAmbient=bool:0\r\n"
                         "\t{}\r\n"
                         "\t[visual null]\r\n"
                         "\t[ai null]\r\n"
                         "[]\r\n";
    // Compared as a whole, so a renamed entry, a new order, another type or a different number
    // format fails here. Fields the test did not set, such as zbias=int:1 and showVisual=bool:1,
    // pin the defaults too.
    EXPECT_EQ(body, golden);
    vob->Release();
}

TEST_F(VobArchiveTest, SaveGameKeepsSleepTimerEventManagerAndPhysics) {
    ztimer.totalTimeFloat = 1000;
    auto* vob = new zCVob;
    vob->SetSleepingMode(zVOB_AWAKE);
    vob->SetOnTimer(250);
    // Called for its effect: it creates the event manager. GetEM(1), used further down, just looks
    // and returns null when there is none.
    vob->GetEM();
    vob->SetPhysicsEnabled(1);
    vob->GetRigidBody()->SetVelocity(zVEC3(0, -100, 5));
    for (const arcfix::tArcEncoding& e : arcfix::kArcEncodings) {
        SCOPED_TRACE(e.name);
        // The previous pass left the clock at 7000. Without the reset the timer set for 1250 would
        // lie in the past when the next encoding is written.
        ztimer.totalTimeFloat = 1000;
        const std::string data = Write(vob, e.mode, 1);
        ztimer.totalTimeFloat = 7000; // later at load: the timer stays 250 ms ahead
        auto* back = dynamic_cast<zCVob*>(Read(data));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetSleepingMode(), zVOB_AWAKE);
        // The archive has to store the time left and not the time due: 1250 - 1000 = 250 on
        // writing, then 7000 + 250 = 7250 after loading.
        EXPECT_FLOAT_EQ(back->nextOnTimer, ztimer.GetTotalTimeF() + 250);
        EXPECT_NE(back->GetEM(1), nullptr);
        EXPECT_EQ(back->GetPhysicsEnabled(), 1);
        EXPECT_EQ(back->GetRigidBody()->GetVelocity().y, -100);
        back->Release();
    }
    vob->Release();

    // A sleeping vob comes back asleep from a save game; a level file stores no mode.
    auto* sleeper = new zCVob;
    auto* back = dynamic_cast<zCVob*>(Read(Write(sleeper, zARC_MODE_BINARY, 1)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_FALSE(back->IsOnTimer());
    EXPECT_EQ(back->GetEM(1), nullptr);
    back->Release();
    // The same vob is now awake with a running timer, and the level file must drop both, since
    // these states belong to save games.
    sleeper->SetSleepingMode(zVOB_AWAKE);
    sleeper->SetOnTimer(100);
    back = dynamic_cast<zCVob*>(Read(Write(sleeper, zARC_MODE_ASCII, 0)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_FALSE(back->IsOnTimer());
    back->Release();
    sleeper->Release();
}

TEST_F(VobArchiveTest, VisualObjectFillsTheVisualLoadedByName) {
    zCVob* vob = MakeFull();
    const std::string data = Write(vob, zARC_MODE_BINARY_SAFE, 0);
    // MakeFull has already loaded the visual once, so the count starts again just before the read.
    tstArcVisual::s_loads = 0;
    auto* back = dynamic_cast<zCVob*>(Read(data));
    ASSERT_NE(back, nullptr);
    // Loaded once by name; the object entry filled it rather than replacing it.
    EXPECT_EQ(tstArcVisual::s_loads, 1);
    ASSERT_NE(back->GetVisual(), nullptr);
    // The vob is the sole owner; a reference left over from reading the object entry would show as
    // 2.
    EXPECT_EQ(back->GetVisual()->GetRefCtr(), 1);
    // The box comes from the visual around the stored position.
    EXPECT_FLOAT_EQ(back->bbox3D.maxs.z, vob->bbox3D.maxs.z);
    back->Release();
    vob->Release();
}

TEST_F(VobArchiveTest, MissingVisualLeavesTheVobWithoutAndReadsTheRest) {
    LogCapture log;
    auto* vob = new zCVob;
    vob->SetVobName("LOST");
    auto* visual = new tstArcVisual;
    // The visual is made by hand, because loading it by this name would return null. The failure
    // thus comes when the archive is read, not while it is written.
    visual->name = "MISSING.VTS";
    vob->SetVisual(visual);
    visual->Release();
    vob->zbias = 4;
    const std::string data = Write(vob, zARC_MODE_ASCII, 0);
    vob->Release();
    auto* back = dynamic_cast<zCVob*>(Read(data));
    ASSERT_NE(back, nullptr);
    EXPECT_GE(log.Count("could not load visual"), 1);
    EXPECT_EQ(back->GetVobName(), "LOST");
    // In the record zbias comes after the visual's name, so its value shows that the reader went
    // on in step after the failed load.
    EXPECT_EQ(back->zbias, 4);
    back->Release();
}

TEST_F(VobArchiveTest, PackStateBinaryRestoresPoseInABracket) {
    auto* vob = new zCVob;
    zMAT4 m = zMAT4::s_identity;
    m.SetByEulerAngles(zVEC3(0.2f, -1.1f, 0.4f));
    m.SetTranslation(zVEC3(5, 6, 7));
    vob->SetTrafoObjToWorld(m);
    zCBuffer buffer(64);
    vob->PackStateBinary(buffer);
    // 24 bytes are half of what twelve matrix floats would take, so the rotation is stored in a
    // shorter form. That is why the matrix is compared with a tolerance below.
    EXPECT_EQ(buffer.GetSize(), 24u);
    auto* other = new zCVob;
    // Writing left the position at the end of the buffer, and reading has to start at the front.
    buffer.SetPosBegin();
    other->UnpackStateBinary(buffer);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(other->trafoObjToWorld[r][c], m[r][c], 1e-5f);
        }
    }
    // Setting the pose opens a movement, and unpacking has to end it as well. A vob left in
    // movement would not be finished for its next use.
    EXPECT_FALSE(other->IsInMovement());
    other->Release();
    vob->Release();
}

// ---- level component ----

TEST_F(VobArchiveTest, LevelComponentStaysAtTheOriginWithoutCollision) {
    auto* compo = new zCVobLevelCompo;
    EXPECT_EQ(compo->GetVobType(), zVOB_TYPE_LEVEL_COMPONENT);
    compo->SetCollDetStat(1);
    compo->SetVisual(zSTRING("LEVEL_PART.VTS"));
    EXPECT_EQ(tstArcVisual::s_lastUsage, 0); // level usage while loading
    // The level usage applies during the load alone. If it stayed set, visuals loaded afterwards
    // for ordinary vobs would get it too.
    EXPECT_NE(zCMaterial::s_matUsageDefault, 0);
    // The request for static collision two steps earlier has no lasting effect on a level
    // component.
    EXPECT_EQ(compo->GetCollDetStat(), 0);
    EXPECT_EQ(compo->GetCollDetDyn(), 0);

    struct Case {
        const char* name;
        zMAT4 trafo;
        bool keeps;
    };
    zMAT4 moved = zMAT4::s_identity;
    moved.SetTranslation(zVEC3(100, 0, 0));
    zMAT4 turned = zMAT4::s_identity;
    turned.SetByEulerAngles(zVEC3(0, 1.0f, 0));
    zMAT4 scaled = zMAT4::s_identity;
    scaled[0][0] = 2;
    // keeps tells whether the transform survives. The turned one is expected to come through
    // writing and reading, while the moved and the scaled one end as the identity.
    const Case cases[] = {{"moved", moved, false}, {"turned", turned, true}, {"scaled", scaled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read side: a stored transform away from the identity is dropped.
        auto* plain = new zCVobLevelCompo;
        // Set in the field directly, so the transform is in place when the writer looks at it.
        plain->trafoObjToWorld = c.trafo;
        const std::string data = Write(plain, zARC_MODE_ASCII, 0);
        // The writer reset its own transform first.
        EXPECT_EQ(plain->trafoObjToWorld[0][0] == c.trafo[0][0] &&
                      plain->trafoObjToWorld[0][3] == c.trafo[0][3],
                  c.keeps);
        plain->Release();
        // A level file that holds the transform anyway.
        std::string stored = data;
        const std::string pos = "trafoOSToWSPos=vec3:0 0 0";
        ASSERT_NE(stored.find(pos), std::string::npos);
        // The writer has already stored a zero position, so the text is edited to hold 100. This
        // tests the reader's own reset without relying on the writer's.
        if (!c.keeps) stored.replace(stored.find(pos), pos.size(), "trafoOSToWSPos=vec3:100 0 0");
        auto* back = dynamic_cast<zCVobLevelCompo*>(Read(stored));
        ASSERT_NE(back, nullptr);
        // For the turned case this is cos(1), about 0.54, and for the other two the identity's 1.
        EXPECT_NEAR(back->trafoObjToWorld[0][0], c.keeps ? c.trafo[0][0] : 1.0f, 1e-6f);
        EXPECT_EQ(back->GetPositionWorld().x, 0);
        back->Release();
    }
    compo->Release();
}

TEST_F(VobArchiveTest, LevelComponentIgnoresVisualsOnRequest) {
    auto* compo = new zCVobLevelCompo;
    compo->SetVisual(zSTRING("LEVEL_PART.VTS"));
    const std::string data = Write(compo, zARC_MODE_BINARY, 0);
    compo->Release();
    zCVobLevelCompo::unarcIgnoreVisuals = 1;
    auto* back = dynamic_cast<zCVobLevelCompo*>(Read(data));
    // The switch is static and would affect each later read, so it is cleared before the first
    // ASSERT could leave the test.
    zCVobLevelCompo::unarcIgnoreVisuals = 0;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetVisual(), nullptr);
    // The flag shared by all vobs must be off again after the read, or ordinary vobs would lose
    // their visuals as well.
    EXPECT_EQ(zCVob::s_ignoreVisuals, 0);
    back->Release();
}

} // namespace
