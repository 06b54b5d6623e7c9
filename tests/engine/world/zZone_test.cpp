// Zones: the camera weight and the fade, fog, far-plane and reverb blending by their formulas,
// default zones taking effect on add and read, the world's zone pass by kind (present,
// departed, default alone), moving and removing zones, and the archive entries.
#include "tests/engine/world/zone_support.h"

#include "engine/base/zArchiver.h"
#include "engine/ui/zview.h"
#include "tests/engine/render/zRenderer_stub.h"

#include <cmath>

using namespace worldtest;

namespace {

using ZoneTest = ZoneFixture;

// The offset from the box centre is divided by the half extents on each axis, and the length of
// that vector is approximated as 0.9375 times the largest component plus 0.375 times the next. The
// result runs from 0 at the centre to at most 1. zZoneFade then turns such a weight into how far a
// zone has given way to what lies outside it: 0 is full effect, 1 is none.
TEST_F(ZoneTest, CameraWeightAndFade) {
    auto* z = AddZone<zCZoneVobFarPlane>(zVEC3(100, 100, 100), zVEC3(100, 100, 100));
    struct Case {
        zVEC3 cam;
        float weight;
    };
    const Case cases[] = {
        {{100, 100, 100}, 0},              // centre
        {{150, 100, 100}, 0.9375f * 0.5f}, // half way to a face
        {{100, 150, 150}, 0.9375f * 0.5f + 0.375f * 0.5f},
        {{200, 100, 100}, 0.9375f}, // on a face (the length is approximate)
        {{200, 200, 200}, 1},       // towards a corner: limited to 1
        {{900, 100, 100}, 1},       // outside
    };
    // For the camera at (100, 150, 150) the scaled offset is (0, 0.5, 0.5), so the weight is
    // 0.46875 + 0.1875 = 0.65625. With two or more axes at a face the sum passes 1 and is cut off
    // there.
    for (const Case& c : cases) {
        CamAt(c.cam);
        EXPECT_FLOAT_EQ(z->GetCamPosWeight(), c.weight) << c.cam.GetString().ToChar();
    }
    // The box has no height, so dividing by its half extent in y would be a division by zero. The
    // expected answer is weight 0, even near the corner at 90 of 100.
    auto* flat = AddZone<zCZoneVobFarPlane>(zVEC3(0, 0, 0), zVEC3(100, 0, 100));
    CamAt(zVEC3(90, 0, 90));
    EXPECT_EQ(flat->GetCamPosWeight(), 0) << "a flat box acts fully wherever the camera is in it";
    // Without an active camera the weight is 0 rather than a crash. The fixture sets the pointer
    // anew for the next test.
    zCCamera::activeCam = nullptr;
    EXPECT_EQ(z->GetCamPosWeight(), 0);

    struct FadeCase {
        float w, inner, fade;
    };
    const FadeCase fades[] = {
        {0.5f, 0.7f, 0},      {0.7f, 0.7f, 0},  {0.85f, 0.7f, 0.5f}, {1.0f, 0.7f, 1}, {0.0f, 0.0f, 0},
        {0.25f, 0.0f, 0.25f}, {0.99f, 1.0f, 0}, {1.0f, 1.0f, 0}, // a zone that is inner range throughout acts
                                                                 // fully
    };
    // Below the inner range the fade is 0; above it the rest is stretched to 0..1: weight 0.85
    // with inner range 0.7 gives 0.15 / 0.3 = 0.5. An inner range of 1 leaves a divisor of zero,
    // which is why the result is also checked to be finite.
    for (const FadeCase& f : fades) {
        const float got = zZoneFade(f.w, f.inner);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, f.fade, 1e-6f) << f.w << " " << f.inner;
    }
}

TEST_F(ZoneTest, FogBlendsRangeColourAndSky) {
    sky.bgDef = zCOLOR(200, 100, 50, 255);
    auto* def = AddZone<zCZoneZFogDefault>(zVEC3(), zVEC3());
    EXPECT_FLOAT_EQ(sky.farZ, 3000) << "the default zone sets the far distance when added";
    // The value is changed after adding, so it does not reach the sky until a frame blends with
    // it.
    def->fogRangeCenter = 10000;
    // The camera sits at the centre of a and at q = (0.9, 0, 0) in b.
    auto* a = AddZone<zCZoneZFog>(zVEC3(0, 0, 0), zVEC3(1000, 1000, 1000), "A");
    auto* b = AddZone<zCZoneZFog>(zVEC3(-900, 0, 0), zVEC3(1000, 1000, 1000), "B");
    a->fogRangeCenter = 2000;
    b->fogRangeCenter = 4000;
    a->overrideColor = 1;
    a->fogColor = zCOLOR(255, 0, 0, 255);
    b->overrideColor = 1;
    b->fogColor = zCOLOR(0, 0, 255, 255);
    // Only b asks for the sky to fade, so the sky scale expected below depends on fadeB alone and
    // not on a.
    b->fadeOutSky = 1;
    CamAt(zVEC3(0, 0, 0));
    Frame();

    // The weight of b is 0.9 * 0.9375 = 0.84375. With the inner range of 0.7 the fade is 0.14375 /
    // 0.3, about 0.479. The camera is at the centre of a, so the fade of a is 0.
    const float fadeB = (0.9f * 0.9375f - 0.7f) / 0.3f;
    EXPECT_NEAR(b->GetSkyFadeWeight(), fadeB, 1e-5f);
    // Each zone first blends its own range towards the default by its fade, then the results are
    // averaged: a gives 2000, b gives 4000 + 6000 * 0.479 = 6875, and the mean is 4437.5.
    EXPECT_NEAR(sky.farZ, (2000 + (4000 + (10000 - 4000) * fadeB)) / 2, 1e-2f);
    // The brightness of the sky's background scales the zone colours: 59.8 + 58.7 + 5.7 = 124.2,
    // and three times that over 255 is about 1.46, so it is limited to 1 here.
    const float intensity = std::min(1.0f, 3.0f * (0.299f * 200 + 0.587f * 100 + 0.114f * 50) / 255.0f);
    // Zone colours count by one minus their fade and are divided by the number of zones: red comes
    // to 127.5 from a, blue to about 66.4 from b.
    const zVEC3 mean = zVEC3(255 * 1.0f, 0, 255 * (1 - fadeB)) * (intensity / 2);
    // The share of the override colour is the mean of one minus the fades, (1 + 0.521) / 2 = 0.76,
    // passed through the easing curve. The final colour moves from the background d towards the
    // mean by that share.
    const float e = zSinusEase((1.0f + (1 - fadeB)) / 2);
    const zVEC3 d(200, 100, 50);
    const zVEC3 want = d + (mean - d) * e;
    EXPECT_EQ(sky.overrideFlag, 1);
    EXPECT_NEAR(sky.overrideColor.x, want.x, 1e-2f);
    EXPECT_NEAR(sky.overrideColor.y, want.y, 1e-2f);
    EXPECT_NEAR(sky.overrideColor.z, want.z, 1e-2f);
    EXPECT_NEAR(sky.skyScale, zSinusEase(fadeB), 1e-5f);

    // Leaving the last fog zone: once more with an empty list, then nothing of this kind.
    CamAt(zVEC3(5000, 0, 0));
    // No blend here yields -1, so the value shows whether the pass wrote the far distance at all.
    // The first frame outside does, the second does not.
    sky.farZ = -1;
    Frame();
    EXPECT_FLOAT_EQ(sky.farZ, 10000);
    EXPECT_EQ(sky.overrideFlag, 0);
    EXPECT_FLOAT_EQ(sky.skyScale, 1);
    sky.farZ = -1;
    Frame();
    EXPECT_FLOAT_EQ(sky.farZ, -1) << "the default zone alone gets two empty lists and does nothing";

    // Without a default zone the range blends towards the sky's own far distance.
    world->RemoveVob(def);
    sky.farZ = 6000;
    CamAt(zVEC3(-900, 0, 0)); // centre of b, inside a at q = (0.9, 0, 0)
    Frame();
    // The two zones have swapped roles: b is now at fade 0 and gives 4000, while a gives 2000 +
    // 4000 * 0.479, about 3917. The mean is about 3958.
    const float fadeA = fadeB;
    EXPECT_NEAR(sky.farZ, (4000 + (2000 + (6000 - 2000) * fadeA)) / 2, 1e-2f);
}

TEST_F(ZoneTest, FarPlaneBlendsAndNeverGoesNegative) {
    auto* def = AddZone<zCZoneVobFarPlaneDefault>(zVEC3(), zVEC3());
    EXPECT_FLOAT_EQ(world->vobFarClipZ, 3000) << "the default zone sets the world's far clip when added";
    def->vobFarPlaneZ = 9000;
    auto* z = AddZone<zCZoneVobFarPlane>(zVEC3(0, 0, 0), zVEC3(1000, 1000, 1000));
    z->vobFarPlaneZ = 1000;
    CamAt(zVEC3(900, 0, 0));
    Frame();
    const float fade = (0.9f * 0.9375f - 0.7f) / 0.3f;
    // With a fade of about 0.479 the far clip is 1000 + 8000 * 0.479, about 4833.
    EXPECT_NEAR(world->vobFarClipZ, 1000 + (9000 - 1000) * fade, 1e-2f);
    // Both ends of the blend are negative now, so the raw result would be negative too. The world
    // must get 0 instead.
    z->vobFarPlaneZ = -5000;
    def->vobFarPlaneZ = -100;
    Frame();
    EXPECT_EQ(world->vobFarClipZ, 0);
}

TEST_F(ZoneTest, ReverbTakesTheSmallestBlend) {
    auto* def = AddZone<zCZoneReverbDefault>(zVEC3(), zVEC3());
    // The zone applies its initial values, preset 0 and weight 1, because the fields are changed
    // only after AddZone has put it in the world. Take also empties the log for the next check.
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"reverb:0,1"})) << "the default applies when added";
    def->reverbPreset = 3;
    def->reverbWeight = 0.5f;
    auto* a = AddZone<zCZoneReverb>(zVEC3(0, 0, 0), zVEC3(100, 100, 100));
    auto* b = AddZone<zCZoneReverb>(zVEC3(0, 0, 0), zVEC3(1000, 1000, 1000));
    a->reverbPreset = 5;
    a->reverbWeight = 0.8f;
    b->reverbPreset = 7;
    b->reverbWeight = 0.4f;
    CamAt(zVEC3(50, 0, 0)); // a: weight 0.46875, b: 0.046875; inner 0
    Frame();
    // The blend of a zone is (1 - fade * weight) * weight: a gives (1 - 0.375) * 0.8 = 0.5 and b
    // gives (1 - 0.01875) * 0.4 = 0.3925. The smaller one wins, so preset 7 is set although the
    // camera is deeper in b than in a.
    const float va = (1 - 0.46875f * 0.8f) * 0.8f, vb = (1 - 0.046875f * 0.4f) * 0.4f;
    ASSERT_LT(vb, va);
    std::ostringstream want;
    // The expected number goes through the same stream formatting as in ZoneSound, so both texts
    // are rounded to the same digits.
    want << "reverb:7," << vb;
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{want.str()}));

    // Equal blends: the first zone of the list (ordered by address) wins.
    a->reverbWeight = b->reverbWeight = 1;
    CamAt(zVEC3(0, 0, 0));
    Frame();
    // Both blends are (1 - 0) * 1 = 1 at the shared centre. The addresses depend on the allocator,
    // so the expected preset is worked out at run time.
    const int first = a < b ? 5 : 7;
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"reverb:" + std::to_string(first) + ",1"}));

    // Outside both: the default once (departed list), then nothing.
    CamAt(zVEC3(5000, 0, 0));
    Frame();
    Frame();
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"reverb:3,0.5"}));
}

// Zones that record what the zone pass hands them.
std::vector<std::string> g_calls;

// Joins the names with commas in list order. An empty list gives an empty string, so "far[|F]"
// reads as nothing present and F departed.
std::string Names(const zCZoneList& l) {
    std::string s;
    for (zCZone* z : l)
        s += (s.empty() ? "" : ",") + z->GetVobName().ToStdString();
    return s;
}

// The base method is not called, so these classes only log and blend nothing. The text is
// kind[present|departed]. The default class logs under its own tag, which shows which class the
// pass chose to call.
class RecFar : public zCZoneVobFarPlane {
public:
    void ProcessZoneList(const zCZoneList& near, const zCZoneList& gone, zCWorld*) override {
        g_calls.push_back("far[" + Names(near) + "|" + Names(gone) + "]");
    }
};
class RecFarDefault : public zCZoneVobFarPlaneDefault {
public:
    void ProcessZoneList(const zCZoneList& near, const zCZoneList& gone, zCWorld*) override {
        g_calls.push_back("fardef[" + Names(near) + "|" + Names(gone) + "]");
    }
};
class RecFog : public zCZoneZFog {
public:
    void ProcessZoneList(const zCZoneList& near, const zCZoneList& gone, zCWorld*) override {
        g_calls.push_back("fog[" + Names(near) + "|" + Names(gone) + "]");
    }
};

TEST_F(ZoneTest, ZonePassProcessesEachKindOncePerFrame) {
    g_calls.clear();
    AddZone<RecFarDefault>(zVEC3(), zVEC3(), "D");
    AddZone<RecFar>(zVEC3(0, 0, 0), zVEC3(100, 100, 100), "F1");
    AddZone<RecFar>(zVEC3(150, 0, 0), zVEC3(100, 100, 100), "F2");
    AddZone<RecFog>(zVEC3(0, 0, 0), zVEC3(100, 100, 100), "G");
    const zCArray<zCZone*>& list = zCWorldZones::GetZoneList(world.get());
    ASSERT_EQ(list.GetNum(), 4);
    EXPECT_EQ(list[0]->GetVobName(), zSTRING("D")) << "default zones stand in front";

    // Each step builds on the one before, because the pass reports a zone as departed only if it
    // was present in the previous frame. The steps cannot be reordered or run alone.
    struct Step {
        zVEC3 cam;
        std::vector<std::string> calls; // in any order of kinds
    };
    // In x, F1 and G reach from -100 to 100 and F2 from 50 to 250. At 60 both far-plane zones hold
    // the camera but are handed over in one call. At 200 F1 and G have just been left. Fog has no
    // default zone here, so it makes no call once G is gone, whereas the far plane falls back to
    // its default.
    const Step steps[] = {
        {{1000, 0, 0}, {"fardef[|]"}},
        {{0, 0, 0}, {"far[F1|]", "fog[G|]"}},
        {{60, 0, 0}, {"far[F1,F2|]", "fog[G|]"}},
        {{200, 0, 0}, {"far[F2|F1]", "fog[|G]"}},
        {{1000, 0, 0}, {"far[|F2]"}},
        {{1000, 0, 0}, {"fardef[|]"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cam.GetString().ToChar());
        g_calls.clear();
        CamAt(s.cam);
        Frame();
        std::vector<std::string> got = g_calls, want = s.calls;
        // Within a list the zones come by address: compare names as sets.
        for (auto* v : {&got, &want})
            for (std::string& c : *v)
                if (c.find("F1,F2") != std::string::npos || c.find("F2,F1") != std::string::npos)
                    c = "far[F1,F2|]";
        // The kinds may run in any order within a frame, so both sides are sorted before they are
        // compared.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    // The sky is reset every frame before the kinds run.
    sky.overrideFlag = 1;
    sky.skyScale = 0.25f;
    // The camera is still at 1000, away from every fog zone, and RecFog does not touch the sky, so
    // these values can only come from the reset.
    Frame();
    EXPECT_EQ(sky.overrideFlag, 0);
    EXPECT_EQ(sky.skyScale, 1);
}

TEST_F(ZoneTest, MovedAndRemovedZonesFollowInTheSorter) {
    g_calls.clear();
    auto* f = AddZone<RecFar>(zVEC3(0, 0, 0), zVEC3(100, 100, 100), "F");
    EXPECT_EQ(f->GetZoneWorld(), world.get());
    EXPECT_FALSE(f->GetCollDetStat());
    EXPECT_FALSE(f->GetCollDetDyn());
    EXPECT_TRUE(f->traceRayIgnored);
    CamAt(zVEC3(0, 0, 0));
    // This frame makes F present, which the next one needs in order to report it as departed. Its
    // own call is thrown away by the clear below.
    Frame();
    f->SetPositionWorld(zVEC3(500, 0, 0)); // ends a movement: the sorter re-sorts the box
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"far[|F]"}));
    // The box now reaches from -50 to 150 in x and holds the camera at 0 again, though not at its
    // centre.
    f->SetPositionWorld(zVEC3(50, 0, 0));
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"far[F|]"}));

    // The fixture's list still holds a reference, so f stays valid outside the world and can be
    // added again below.
    world->RemoveVob(f);
    EXPECT_EQ(f->GetZoneWorld(), nullptr);
    EXPECT_EQ(zCWorldZones::Of(world.get()), nullptr) << "the world's zone state goes with its last zone";
    g_calls.clear();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    world->AddVob(f);
    // The zone state was dropped with the last zone, so this frame starts from a new one and
    // reports F as freshly present.
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"far[F|]"}));
}

TEST_F(ZoneTest, SearchesByClass) {
    auto* fog = AddZone<zCZoneZFog>(zVEC3(), zVEC3(10, 10, 10));
    auto* def = AddZone<zCZoneZFogDefault>(zVEC3(), zVEC3());
    auto* rev = AddZone<zCZoneReverbDefault>(zVEC3(), zVEC3());
    EXPECT_EQ(zCWorldZones::SearchZoneDefaultByClass(world.get(), &zCZoneZFogDefault::classDef), def);
    EXPECT_EQ(zCWorldZones::SearchZoneDefaultByClass(world.get(), &zCZoneReverbDefault::classDef), rev);
    // An ordinary fog zone is in the world, yet the default search answers null for its class.
    EXPECT_EQ(zCWorldZones::SearchZoneDefaultByClass(world.get(), &zCZoneZFog::classDef), nullptr)
        << "only the leading default zones are searched";
    zCArray<zCZone*> found;
    zCWorldZones::SearchZoneListByClass(world.get(), &zCZoneZFog::classDef, found);
    // Only the ordinary zone is found; the fog default in the same world does not count as one of
    // this class.
    ASSERT_EQ(found.GetNum(), 1);
    EXPECT_EQ(found[0], fog);
    EXPECT_TRUE(def->IsDefaultZone());
    EXPECT_FALSE(fog->IsDefaultZone());
    EXPECT_EQ(fog->GetDefaultZoneClass(), &zCZoneZFogDefault::classDef);
}

// Writes one object into a memory archive and returns its text. ASCII is the default mode so that
// tests can search and edit the entries. The buffer is fetched after Close, when writing is
// complete, and before Release gives up the archiver.
std::string WriteArc(zCObject* o, zTArchiveMode mode = zARC_MODE_ASCII) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    w->WriteObject(o);
    w->Close();
    zSTRING s;
    w->GetBufferString(s);
    w->Release();
    return s.ToStdString();
}

// Reads one object back, into a given object or a new one. The caller releases a new object. Null
// means no archiver could be made for the bytes, so callers check before use.
zCObject* ReadArc(const std::string& bytes, zCObject* into = nullptr) {
    zCArchiveStreamMemory mem(bytes.data(), bytes.size());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    if (!r) return nullptr;
    zCObject* o = r->ReadObject(into);
    r->Close();
    r->Release();
    return o;
}

// Changes only the first match and returns the text as it was if there is none.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST_F(ZoneTest, ArchiveEntriesAndLimitsOnRead) {
    auto* fog = new zCZoneZFog;
    fog->fogRangeCenter = 1234;
    fog->fogColor = zCOLOR(1, 2, 3, 4);
    fog->fadeOutSky = 1;
    fog->innerRangePerc = 0.5f;
    const std::string text = WriteArc(fog);
    for (const char* entry : {"fogRangeCenter=float:1234", "innerRangePerc=float:0.5", "fadeOutSky=bool:1",
                              "overrideColor=bool:0", "{ZoneZFog}"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
    struct Case {
        const char* written;
        float read;
    };
    // Each case rewrites the one entry in the archive text, so values the writer would not produce
    // reach the reader: -0.5 is raised to 0 and 3 is lowered to 1.
    for (const Case& c : {Case{"-0.5", 0}, Case{"-0", 0}, Case{"3", 1}, Case{"0.25", 0.25f}}) {
        auto* back = static_cast<zCZoneZFog*>(ReadArc(
            Replace(text, "innerRangePerc=float:0.5", std::string("innerRangePerc=float:") + c.written)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->innerRangePerc, c.read) << c.written;
        // Negative zero compares equal to 0, so only the sign bit shows that "-0" came back as
        // plain zero.
        EXPECT_FALSE(std::signbit(back->innerRangePerc));
        EXPECT_EQ(back->fogRangeCenter, 1234);
        EXPECT_EQ(back->fogColor.blue, 3);
        EXPECT_TRUE(back->traceRayIgnored);
        back->Release();
    }
    fog->Release();

    auto* far = new zCZoneVobFarPlane;
    far->vobFarPlaneZ = 50000;
    auto* farBack = static_cast<zCZoneVobFarPlane*>(ReadArc(WriteArc(far)));
    ASSERT_NE(farBack, nullptr);
    // The far plane was set to 50000 and comes back at the upper limit of 20000.
    EXPECT_EQ(farBack->vobFarPlaneZ, 20000);
    farBack->Release();
    far->Release();

    // The reverb preset's choices are the sound system's presets in property archives only.
    auto* rev = new zCZoneReverbDefault;
    rev->reverbPreset = 1;
    rev->reverbWeight = 0.5f;
    EXPECT_NE(WriteArc(rev, zARC_MODE_ASCII_PROPS).find("GENERIC;PADDEDCELL;ROOM;"), std::string::npos);
    const std::string plain = WriteArc(rev);
    EXPECT_EQ(plain.find("PADDEDCELL"), std::string::npos);
    // Empties the log, so the check after reading sees only what the read itself caused. The zone
    // read back is in no world, and its reverb is applied all the same.
    sound.Take();
    auto* revBack = static_cast<zCZoneReverbDefault*>(ReadArc(plain));
    ASSERT_NE(revBack, nullptr);
    EXPECT_EQ(revBack->reverbPreset, 1);
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"reverb:1,0.5"}))
        << "a default reverb applies on every read";
    revBack->Release();
    rev->Release();

    // A default fog zone read while in a world applies its range again.
    auto* def = AddZone<zCZoneZFogDefault>(zVEC3(), zVEC3());
    def->fogRangeCenter = 777;
    const std::string defText = WriteArc(def);
    // The field and the sky are both moved off 777 first, so the expected value can come only from
    // the archive being read into def.
    def->fogRangeCenter = 1;
    sky.farZ = 0;
    ReadArc(defText, def);
    EXPECT_EQ(sky.farZ, 777);
}

// The return value is the permission flag, not the new setting: SetAutochange(0) still answers 1.
// The setting itself is read through GetAutochange, with out starting at -1 to show that it was
// written.
TEST(ZoneMusic, AutochangeAnswersWhetherMusicZonesMayRule) {
    const int saved = zCZoneMusic::s_canruleautochange;
    zCZoneMusic::s_canruleautochange = 0;
    EXPECT_EQ(zCZoneMusic::SetAutochange(1), 0);
    zCZoneMusic::s_canruleautochange = 1;
    EXPECT_EQ(zCZoneMusic::SetAutochange(1), 1);
    EXPECT_EQ(zCZoneMusic::SetAutochange(0), 1);
    int out = -1;
    zCZoneMusic::GetAutochange(&out);
    EXPECT_EQ(out, 0);
    // These are statics shared with other tests, so autochange is switched on again while the flag
    // still permits it, and then the flag gets its saved value back.
    zCZoneMusic::SetAutochange(1);
    zCZoneMusic::s_canruleautochange = saved;
}

} // namespace

namespace {

// The world's debug displays, reachable.
struct ShownWorld : zCWorld {
    using zCWorld::ShowTextureStats;
    using zCWorld::ShowZonesDebugInfo;
};

std::vector<std::string> g_printed;

// The screen view, noting what the world's debug displays print as "x,y text" lines.
class PrintScreen : public zCView {
public:
    void Print(int x, int y, const zSTRING& text) override {
        g_printed.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text.ToStdString());
    }
};
PrintScreen g_printScreen;

// Installs the recording view as the global screen and empties the log. A test that calls this
// sets screen back to null at its end.
void CapturePrints() {
    g_printed.clear();
    screen = &g_printScreen;
}

TEST_F(ZoneTest, TheZoneDisplayListsTheZonesAroundTheCameraWithTheSkysHour) {
    CapturePrints();
    ShownWorld w;
    auto* sky = new RecSky;
    // A quarter of a day is 6 hours, counted from noon, which gives the 18 in the heading.
    sky->time = 0.25f; // 18:00
    w.SetSkyControlerIndoor(sky);
    auto* zone = new RecFar;
    zone->SetVobName("F1");
    zTBBox3D box;
    box.mins = zVEC3(-100, -100, -100);
    box.maxs = zVEC3(100, 100, 100);
    zone->SetBBox3DLocal(box);
    w.AddVob(zone);
    CamAt(zVEC3(0, 0, 0));
    // Frame would run the pass for the fixture's world, so it is run directly for w.
    zCWorldZones::ProcessZones(&w);

    g_printed.clear();
    w.ShowZonesDebugInfo();
    EXPECT_TRUE(g_printed.empty()) << "the display is off";
    w.showZones = 1;
    w.ShowZonesDebugInfo();
    ASSERT_EQ(g_printed.size(), 2u);
    EXPECT_EQ(g_printed[0], "0,1000 ** Active Zones **     (time: 18)");
    // Searching backwards from position 0 and expecting 0 tests for a prefix; the rest of the line
    // is left open. The class name is that of the base, because RecFar declares no class
    // definition of its own.
    EXPECT_EQ(g_printed[1].rfind(
                  "0,1250 zCZoneVobFarPlane, \"F1\", " + zone->GetDebugDescString().ToStdString(), 0),
              0u)
        << g_printed[1];
    zone->Release();
    screen = nullptr;
}

struct StatsRenderer : rndstub::StubRenderer {
    int resets = 0;
    int GetTotalTextureMem() override { return 64000000; }
    // All counters start at zero and only the four printed ones are set, so a mixed-up field would
    // show in the text.
    void GetStatistics(zTRnd_Stats& s) override {
        s = zTRnd_Stats{};
        s.texMemUsed = 123456;
        s.texMemFetched = 7890;
        s.numTexturesFetched = 3;
        s.numTexturesUsed = 42;
    }
    void ResetStatistics() override { ++resets; }
};

TEST_F(ZoneTest, TheTextureDisplayPrintsAndResetsTheRenderersStatistics) {
    CapturePrints();
    StatsRenderer rnd;
    zrenderer = &rnd;
    ShownWorld w;
    g_printed.clear();
    w.ShowTextureStats();
    EXPECT_TRUE(g_printed.empty());
    w.SetShowTextureStats(1);
    w.ShowTextureStats();
    // A k is 1000 bytes and the division cuts off: 123456 prints as 123k and 7890 as 7k, not 8k.
    EXPECT_EQ(g_printed, (std::vector<std::string>{"0,500 mem: 123k num: 42 (used), cardMem: 64000k",
                                                   "0,700 mem: 7k num: 3 (fetched)"}));
    // The count covers both calls, the one with the display off and the one with it on.
    EXPECT_EQ(rnd.resets, 1);
    // The renderer is a local object, so the global pointer has to be cleared before it goes out
    // of scope.
    zrenderer = nullptr;
    screen = nullptr;
}

} // namespace
