// Loading visuals by file extension in class-registry order, the vob's visual assignment, and
// the level-of-detail chain.
#include "tests/engine/world/world_support.h"

using namespace worldtest;

namespace {

// Two stub visual classes stand in for real loaders: each reports its extensions and builds an
// instance on request, counting every load call in these globals. The fixture brings the visual
// system up around each test and zeroes the counters, so a test can tell a real load from a
// skipped one. The tests then go from the prototype list to the choice by extension, to the vob
// that holds the visual, and last to the level-of-detail chain, which needs no world.
int g_loadsA = 0, g_loadsB = 0;

// Two loadable classes; the registry sorts them by name (tstVisA first).
class tstVisA : public tstBoxVisual {
    zCLASS_DECLARATION(tstVisA)
public:
    const zSTRING* GetFileExtension(int i) override {
        static const zSTRING ext[] = {".3DS"};
        // A null return ends the list of extensions; the static array keeps the returned pointer
        // valid after the call.
        return i == 0 ? &ext[0] : nullptr;
    }
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override {
        // Counted before the name check, so a failed load of a MISSING name counts as well.
        ++g_loadsA;
        if (name.Search("MISSING") >= 0) return nullptr;
        auto* v = new tstVisA;
        v->name = name;
        return v;
    }
};

class tstVisB : public tstBoxVisual {
    zCLASS_DECLARATION(tstVisB)
public:
    const zSTRING* GetFileExtension(int i) override {
        static const zSTRING ext[] = {".PFX", ".MMS"};
        return i < 2 ? &ext[i] : nullptr;
    }
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override {
        ++g_loadsB;
        auto* v = new tstVisB;
        v->name = name;
        return v;
    }
};

zCLASS_DEFINITION(tstVisA, tstBoxVisual, 0, 0);
zCLASS_DEFINITION(tstVisB, tstBoxVisual, 0, 0);

// The visual system starts after the world fixture and is cleaned up before it, in reverse order.
class VisualTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        zCVisual::InitVisualSystem();
        g_loadsA = g_loadsB = 0;
    }
    void TearDown() override {
        zCVisual::CleanupVisualSystem();
        WorldFixture::TearDown();
    }
};

TEST_F(VisualTest, RegistryListsLoadableClassesInRegistryOrder) {
    int a = -1, b = -1, box = -1;
    // The indices start at -1, so a class that is not in the list keeps that value.
    for (int i = 0; i < zCVisual::s_visualClassList.GetNum(); ++i) {
        const zCClassDef* def = zCVisual::s_visualClassList[i]->_GetClassDef();
        if (def == &tstVisA::classDef) a = i;
        if (def == &tstVisB::classDef) b = i;
        if (def == &tstBoxVisual::classDef) box = i;
    }
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(box, -1) << "a class without extension keeps no prototype";
}

TEST_F(VisualTest, ChoiceByExtension) {
    struct Case {
        const char* name;
        const zCClassDef* cls; // null: no visual
        int warnings;
    } cases[] = {
        {"CHAIR.3DS", &tstVisA::classDef, 0},
        {"FIRE.PFX", &tstVisB::classDef, 0},
        {"FACE.MMS", &tstVisB::classDef, 0},
        // Both extensions: the first class of the list whose extension occurs wins.
        {"FIRE.PFX.3DS", &tstVisA::classDef, 0},
        {"NOTHING.XYZ", nullptr, 1},
        {"chair.3ds", nullptr, 1}, // extensions are matched case-sensitively
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the warnings of earlier names out of its count.
        LogCapture log;
        zCVisual* v = zCVisual::LoadVisual(c.name);
        EXPECT_EQ(v ? v->_GetClassDef() : nullptr, c.cls);
        EXPECT_EQ(log.Count(std::string("D: unknown visual class, unknown extension: ") + c.name),
                  c.warnings);
        if (v) {
            // The caller owns the one reference of a loaded visual and must release it.
            EXPECT_EQ(v->GetRefCtr(), 1);
            v->Release();
        }
    }
}

TEST_F(VisualTest, VobSetVisualByName) {
    RecVob* v = AddBox("V", zVEC3());
    v->SetVisual(zSTRING("chair.3ds"));
    ASSERT_NE(v->GetVisual(), nullptr);
    EXPECT_EQ(v->GetVisual()->GetVisualName(), zSTRING("CHAIR.3DS"));
    EXPECT_EQ(v->GetVisual()->GetRefCtr(), 1) << "the vob holds the only reference";
    EXPECT_EQ(g_loadsA, 1);
    zCVisual* first = v->GetVisual();

    v->SetVisual(zSTRING("Chair.3DS"));
    EXPECT_EQ(g_loadsA, 1) << "the current visual's name in any case does not reload";
    v->SetVisual(zSTRING(""));
    EXPECT_EQ(v->GetVisual(), first) << "an empty name keeps the visual";

    // From here on nothing may replace the visual: a failed load and a suppressed one both leave
    // the first in place.
    LogCapture log;
    v->SetVisual(zSTRING("MISSING.3DS"));
    EXPECT_EQ(v->GetVisual(), first);
    EXPECT_EQ(
        log.Count(
            "D: (zCVob::SetVisual): could not load visual 'MISSING.3DS' for vobName 'V' of class 'zCVob'"),
        1);

    // This flag is static and shared by all vobs, so it is reset before the checks. The zero count
    // for the second class shows that the name never got as far as a load.
    zCVob::s_ignoreVisuals = 1;
    v->SetVisual(zSTRING("OTHER.PFX"));
    zCVob::s_ignoreVisuals = 0;
    EXPECT_EQ(v->GetVisual(), first);
    EXPECT_EQ(g_loadsB, 0);
}

TEST_F(VisualTest, VobSetVisualPointerShowsAndBoxes) {
    RecVob* v = AddBox("V", zVEC3(100, 0, 0));
    auto* vis = new tstBoxVisual;
    v->SetVisual(vis);
    EXPECT_TRUE(v->GetShowVisual());
    // One reference from new, held by the test, and one held by the vob. The test's own keeps the
    // visual alive when the vob drops it below, so it can be set again.
    EXPECT_EQ(vis->GetRefCtr(), 2);
    // The box of 10 to each side is carried to the vob's place: 100 - 10 = 90 and 100 + 10 = 110
    // on x.
    EXPECT_EQ(v->GetBBox3DWorld().mins, zVEC3(90, -10, -10));
    EXPECT_EQ(v->GetBBox3DWorld().maxs, zVEC3(110, 10, 10));
    EXPECT_TRUE(v->GetCollDetStat());
    EXPECT_TRUE(v->GetCollDetDyn());
    EXPECT_EQ(v->GetCollisionClass(), &zCCollObjectUndef::s_oCollObjClass) << "no mesh class: undefined";
    v->SetVisual(static_cast<zCVisual*>(nullptr));
    EXPECT_FALSE(v->GetShowVisual());
    EXPECT_EQ(vis->GetRefCtr(), 1);
    v->SetVisual(vis);
    EXPECT_TRUE(v->GetShowVisual());
    vis->Release();
}

// Alpha falls from 1 at the fade start to 0 at the far distance of the visual in charge: at 900 it
// is (1000 - 900) / (1000 - 800) = 0.5, at 2750 it is (3000 - 2750) / (3000 - 2500) = 0.5. Past
// the last far distance, as at 3500, there is no visual.
TEST(VisualLod, ChainChoiceAndAlpha) {
    auto* near = new tstBoxVisual;
    auto* far = new tstBoxVisual;
    near->lodFarDist = 1000;
    near->lodFadeStartDist = 800;
    far->lodFarDist = 3000;
    far->lodFadeStartDist = 2500;
    EXPECT_EQ(near->AddEndLODVisual(far), near);
    EXPECT_EQ(near->AddEndLODVisual(nullptr), near);
    EXPECT_EQ(far->nextLODVisual, nullptr);
    struct Case {
        float distance;
        zCVisual* visual;
        float alpha;
    } cases[] = {{500, near, 1}, {900, near, 0.5f}, {2750, far, 0.5f}, {3500, nullptr, 0}};
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so a call that fails to write them shows
        // up, even where null is the right answer.
        zCVisual* v = reinterpret_cast<zCVisual*>(1);
        float alpha = -1;
        near->GetLODVisualAndAlpha(c.distance, v, alpha);
        EXPECT_EQ(v, c.visual) << c.distance;
        EXPECT_FLOAT_EQ(alpha, c.alpha) << c.distance;
    }
    near->Release();
    far->Release();
}

} // namespace
