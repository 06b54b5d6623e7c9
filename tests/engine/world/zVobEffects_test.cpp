#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobScreenFX.h"
#include "tests/engine/world/logic_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// An animated visual that records its calls.
class tstAniVisual : public zCVisualAnimate {
    zCLASS_DECLARATION(tstAniVisual)
public:
    tstAniVisual() {
        box.mins = zVEC3(-50, -50, -50);
        box.maxs = zVEC3(50, 50, 50);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return name; }
    // The flag set here is what IsAnimationActive reports, so a vob that asks first will not start
    // the animation a second time.
    void StartAnimation(const zSTRING& n) override {
        calls.push_back("start:" + n.ToStdString());
        active = true;
    }
    void StopAnimation(const zSTRING& n) override {
        calls.push_back("stop:" + n.ToStdString());
        active = false;
    }
    // One flag serves all names: the answer is the same whichever animation is asked about.
    int IsAnimationActive(const zSTRING&) override { return active; }
    // Points into this object, so the pointer is good only while the visual lives.
    const zSTRING* GetAnyAnimation() override { return &ani; }
    zTBBox3D box;
    // The touch animation test derives the sound name CHEST_BIG from this path.
    zSTRING name = "DATA\\MODELS\\CHEST_BIG.MDS";
    zSTRING ani = "S_SWING";
    bool active = false;
    std::vector<std::string> calls;
};
zCLASS_DEFINITION(tstAniVisual, zCVisualAnimate, 0, 0);

// A particle effect stand-in: the class name the effect vobs look for.
class zCParticleFX : public zCVisual {
    zCLASS_DECLARATION(zCParticleFX)
public:
    zCParticleFX() = default;
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return zTBBox3D{}; }
    zSTRING GetVisualName() override { return "FIRE.PFX"; }
    std::vector<zVEC3> particles;
    std::vector<std::string> calls;
};
zCLASS_DEFINITION(zCParticleFX, zCVisual, 0, 0);

zTEffectHooks PfxHooks() {
    zTEffectHooks h;
    h.pfxSetKeepAlive = [](zCVisual* v, int on) {
        static_cast<zCParticleFX*>(v)->calls.push_back("keep:" + std::to_string(on));
    };
    h.pfxRestoreEmitterOutput = [](zCVisual* v) {
        static_cast<zCParticleFX*>(v)->calls.push_back("restore");
    };
    h.pfxCreateParticles = [](zCVisual* v) { static_cast<zCParticleFX*>(v)->calls.push_back("create"); };
    h.pfxStopEmitterOutput = [](zCVisual* v) { static_cast<zCParticleFX*>(v)->calls.push_back("stop"); };
    // Appends to the array and leaves what is already in it.
    h.pfxGetParticlePositions = [](zCVisual* v, zCArray<zVEC3>& out) {
        for (const zVEC3& p : static_cast<zCParticleFX*>(v)->particles)
            out.InsertEnd(p);
    };
    return h;
}

class EffectTest : public LogicFixture {
protected:
    // The hooks and the active camera are static. A test therefore starts with no camera, whatever
    // was set before, and the old pointer is kept for TearDown.
    void SetUp() override {
        LogicFixture::SetUp();
        savedCam = zCCamera::activeCam;
        zCCamera::activeCam = nullptr;
        zCEffect::S_SetHooks(PfxHooks());
    }
    void TearDown() override {
        zCCamera::activeCam = savedCam;
        zCEffect::S_SetHooks(zTEffectHooks());
        LogicFixture::TearDown();
    }
    zCCamera* savedCam = nullptr;
};

TEST_F(EffectTest, EarthquakeShakesTheActiveCameraOnTriggerAndUntrigger) {
    auto* quake = Add(new zCEarthquake, "QUAKE");
    quake->OnTrigger(nullptr, nullptr); // no camera: nothing
    zCCamera cam;
    LogicRec* camVob = Rec("CAM");
    cam.connectedVob = camVob;
    zCCamera::activeCam = &cam;
    quake->OnTrigger(nullptr, nullptr);
    EXPECT_GT(cam.tremorScale, 0);
    // Ends the first tremor, so that the scale checked after OnUntrigger comes from a new one.
    cam.StopTremor();
    quake->OnUntrigger(nullptr, nullptr);
    EXPECT_GT(cam.tremorScale, 0);
    // cam lives on this test's stack, so the static pointer must let go of it before the test
    // returns.
    zCCamera::activeCam = nullptr;

    std::string data = Write(quake, zARC_MODE_ASCII, 0);
    // The file holds the radius and the vob its square: an entry of 300 becomes 300 * 300 = 90000
    // in memory, and writing turns it back into 300.
    SetEntry(data, "radius", "300");
    auto* back = dynamic_cast<zCEarthquake*>(Read(data));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->radiusSquare, 90000);
    // Time and amplitude were never set here, so these are the values a new earthquake starts
    // with, after a round trip.
    EXPECT_FLOAT_EQ(back->timeMSec, 5000);
    EXPECT_EQ(back->amplitude, zVEC3(2, 30, 2));
    EXPECT_NE(Write(back, zARC_MODE_ASCII, 0).find("radius=float:300"), std::string::npos);
    back->Release();
}

TEST_F(EffectTest, ParticleControllerStartsStopsAndNamesItsEffect) {
    auto* ctl = new zCPFXControler;
    ctl->pfxName = "FIRE_SMALL";
    auto* back = dynamic_cast<zCPFXControler*>(Read(Write(ctl, zARC_MODE_ASCII, 0)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pfxName, "FIRE_SMALL.PFX");
    back->Release();
    ctl->pfxName = "fire.pfx";
    back = dynamic_cast<zCPFXControler*>(Read(Write(ctl, zARC_MODE_ASCII, 0)));
    // A lower-case .pfx does not keep .PFX from being added; the name keeps its case.
    EXPECT_EQ(back->pfxName, "fire.pfx.PFX");
    back->Release();

    auto* pfx = new zCParticleFX;
    ctl->SetVisual(pfx);
    // With this flag off, the log below opens with keep:1.
    ctl->killVobWhenDone = 0;
    ctl->OnTrigger(nullptr, nullptr);
    ctl->OnUntrigger(nullptr, nullptr);
    // The order counts: the emitter output is restored before particles are created. The untrigger
    // adds nothing but the stop.
    EXPECT_EQ(pfx->calls, (std::vector<std::string>{"keep:1", "restore", "create", "stop"}));

    // From a save game the effect does not start again, and saves as not starting.
    auto* saved = dynamic_cast<zCPFXControler*>(Read(Write(ctl, zARC_MODE_ASCII, 1)));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->pfxStartOn, 0);
    EXPECT_NE(Write(saved, zARC_MODE_ASCII, 1).find("pfxStartOn=bool:0"), std::string::npos);
    saved->Release();
    // SetVisual did not take over the reference from new, so the test gives it back itself.
    pfx->Release();
    ctl->Release();
}

TEST_F(EffectTest, AnimateVobStartsOnTriggerAndUntriggerOnlyPreventsARestart) {
    auto* anim = Add(new zCVobAnimate, "ANIM");
    // Cleared before SetVisual, because a vob that may start would do so as soon as it gets its
    // visual.
    anim->startOn = 0;
    auto* vis = new tstAniVisual;
    anim->SetVisual(vis);
    EXPECT_TRUE(vis->calls.empty());
    anim->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(vis->calls, std::vector<std::string>{"start:S_SWING"});
    anim->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(vis->calls.size(), 1u) << "the visual's animation is not stopped";
    // What OnUntrigger changed shows only on a new visual: the first one plays on, the second is
    // not started.
    auto* vis2 = new tstAniVisual;
    anim->SetVisual(vis2);
    EXPECT_TRUE(vis2->calls.empty());
    vis->Release();
    vis2->Release();
}

TEST_F(EffectTest, LensFlareWithAnUnknownNameRendersLikeAPlainVob) {
    auto* flare = new zCVobLensFlare;
    // An unknown name is no error; it just leaves the effect pointer null, and the round trip
    // below has to cope with that null.
    flare->SetLensFlareFXByName("NO_SUCH_FLARE");
    EXPECT_EQ(flare->lensflareFX, nullptr);
    auto* back = dynamic_cast<zCVobLensFlare*>(Read(Write(flare, zARC_MODE_ASCII, 0)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lensflareFX, nullptr);
    EXPECT_EQ(back->GetShowVisual(), 1);
    back->Release();
    flare->Release();
}

// ---- touch damage -----------------------------------------------------------------------

class TouchDamageTest : public EffectTest {
protected:
    // Gives the vob a cube from -100 to 100 on each axis. The delay is in seconds, while Run
    // counts milliseconds. The scale shrinks the tested volume: 0.5 makes it end at 50.
    zCTouchDamage* MakeDamage(float repeat, int collType, float scale = 1) {
        auto* d = Add(new zCTouchDamage, "SPIKES");
        d->damage = 5;
        d->damageRepeatDelaySec = repeat;
        d->damageCollType = collType;
        d->damageVolDownScale = scale;
        zTBBox3D box;
        box.mins = zVEC3(-100, -100, -100);
        box.maxs = zVEC3(100, 100, 100);
        d->SetBBox3DLocal(box);
        return d;
    }
    // h is half the edge of the toucher's cube: with h = 10 a toucher at x = 80 spans 70 to 90.
    LogicRec* Toucher(const char* name, const zVEC3& at, float h = 10) {
        LogicRec* v = Rec(name, zVOB_CHAR_CLASS_NPC);
        v->SetPositionWorld(at);
        zTBBox3D box;
        box.mins = zVEC3(-h, -h, -h);
        box.maxs = zVEC3(h, h, h);
        v->SetBBox3DLocal(box);
        return v;
    }
};

TEST_F(TouchDamageTest, HitsOnContactAndRepeatsWhileTouched) {
    zCTouchDamage* d = MakeDamage(1, zCTouchDamage::CT_BOX);
    LogicRec* guard = Toucher("GUARD", zVEC3(50, 0, 0));
    // The test keeps touchList itself: the toucher goes in before OnTouch and comes out before
    // OnUntouch, so that the list and the messages agree.
    d->touchList.InsertEnd(guard);
    d->GetEM()->OnTouch(guard);
    EXPECT_EQ(Take(), std::vector<std::string>{"GUARD:damage:5:1"});
    // 990 ms is just short of the delay of 1 s; the next 20 ms bring the total to 1010, and the
    // second hit falls due.
    Run(990);
    EXPECT_TRUE(Take().empty());
    Run(20);
    EXPECT_EQ(Take(), std::vector<std::string>{"GUARD:damage:5:1"});
    // At 2010 ms one more delay has passed, so there is one more hit and not two.
    Run(1000);
    EXPECT_EQ(Take(), std::vector<std::string>{"GUARD:damage:5:1"});
    d->touchList.Remove(guard);
    d->GetEM()->OnUntouch(guard);
    // Without a toucher the vob sleeps, so three further delays pass without a hit.
    EXPECT_TRUE(d->GetSleeping());
    Run(3000);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TouchDamageTest, VolumeTestsByCollisionType) {
    zCTouchDamage* d = MakeDamage(0, zCTouchDamage::CT_BOX, 0.5f);
    // Along x the three boxes span 70 to 90 (OUTER), 45 to 65 (INNER) and -5 to 15 (CENTRE).
    LogicRec* outer = Toucher("OUTER", zVEC3(80, 0, 0));
    LogicRec* inner = Toucher("INNER", zVEC3(55, 0, 0));
    LogicRec* onOrigin = Toucher("CENTRE", zVEC3(5, 0, 0));
    // The expected hits follow from those spans. The full box ends at 100 and meets all three. The
    // point test asks whether the toucher's box holds the vob's origin, and only CENTRE contains x
    // = 0.
    const struct {
        int type;
        float scale;
        bool outerHit, innerHit, centreHit;
    } cases[] = {
        {zCTouchDamage::CT_NONE, 1, false, false, false},
        {zCTouchDamage::CT_BOX, 1, true, true, true},
        {zCTouchDamage::CT_BOX, 0.5f, false, true, true}, // inner reaches x = 45, the half box ends at 50
        {zCTouchDamage::CT_POINT, 1, false, false, true},
    };
    for (const auto& c : cases) {
        d->damageCollType = c.type;
        d->damageVolDownScale = c.scale;
        EXPECT_EQ(d->TestCollType(outer) != 0, c.outerHit) << c.type << " " << c.scale;
        EXPECT_EQ(d->TestCollType(inner) != 0, c.innerHit) << c.type << " " << c.scale;
        EXPECT_EQ(d->TestCollType(onOrigin) != 0, c.centreHit) << c.type << " " << c.scale;
    }
    // With a particle visual, only boxes holding a particle.
    auto* pfx = new zCParticleFX;
    // The particle at (80, 5, 0) lies inside OUTER (x 70 to 90, y -10 to 10) and outside CENTRE,
    // which ends at x = 15. The answers of the point test are thus the reverse of those without a
    // particle visual.
    pfx->particles = {zVEC3(80, 5, 0)};
    d->SetVisual(pfx);
    d->damageCollType = zCTouchDamage::CT_POINT;
    d->damageVolDownScale = 1;
    EXPECT_TRUE(d->TestCollType(outer));
    EXPECT_FALSE(d->TestCollType(onOrigin));
    pfx->Release();
}

TEST_F(TouchDamageTest, ArchiveRebuildsTheDamageTypeMask) {
    zCTouchDamage* d = MakeDamage(0.5f, zCTouchDamage::CT_POINT);
    std::string data = Write(d, zARC_MODE_ASCII, 0);
    auto* back = dynamic_cast<zCTouchDamage*>(Read(data));
    ASSERT_NE(back, nullptr);
    // MakeDamage never sets the mask. Reading puts it together from the single type entries, and
    // damageTypeDefault contributes the 1.
    EXPECT_EQ(back->damageType, 1);
    EXPECT_EQ(back->damageCollType, zCTouchDamage::CT_POINT);
    EXPECT_FLOAT_EQ(back->damageRepeatDelaySec, 0.5f);
    back->Release();
    // With the one entry that was on switched off, nothing is left to set a bit, so the mask comes
    // out as 0.
    SetEntry(data, "damageTypeDefault", "0");
    back = dynamic_cast<zCTouchDamage*>(Read(data));
    EXPECT_EQ(back->damageType, 0);
    back->Release();
}

// ---- touch animation --------------------------------------------------------------------

TEST_F(EffectTest, TouchAnimatePlaysWhenAMovingToucherEntersAndNamesItsSound) {
    // Only the name with .wav is known. The bare name is tried first and not found, which is why
    // the log below has two loads before the sound plays.
    sound.known = {"CHEST_BIG.wav"};
    auto* ta = Add(new zCTouchAnimate, "BUSH");
    auto* vis = new tstAniVisual;
    ta->SetVisual(vis);
    // From here on only the vob's reference keeps the visual alive, and the checks below still
    // read vis->calls.
    vis->Release();
    // Both the directory and the extension .MDS are cut from the visual's name.
    EXPECT_EQ(ta->GetSoundName(), "CHEST_BIG");

    LogicRec* runner = Rec("RUNNER", zVOB_CHAR_CLASS_NPC);
    zTBBox3D box;
    box.mins = zVEC3(-10, -10, -10);
    box.maxs = zVEC3(10, 10, 10);
    runner->SetBBox3DLocal(box);
    runner->SetPhysicsEnabled(1);
    ta->touchList.InsertEnd(runner);

    // Standing still: the animation does not start, and the bush sleeps once nothing moves.
    ta->GetEM()->OnTouch(runner);
    EXPECT_FALSE(ta->GetSleeping());
    // Without physics and asleep, the runner counts as still. OnTick then puts the bush to sleep
    // although the runner is still in touchList.
    runner->SetPhysicsEnabled(0);
    runner->SetSleeping(1);
    ta->OnTick();
    EXPECT_TRUE(vis->calls.empty());
    EXPECT_TRUE(ta->GetSleeping());

    runner->SetPhysicsEnabled(1);
    // The velocity makes the runner count as moving. OnTouch wakes the bush again, and the
    // following OnTick starts the animation and its sound.
    runner->GetRigidBody()->velocity = zVEC3(0, 0, 5);
    ta->GetEM()->OnTouch(runner);
    ta->OnTick();
    EXPECT_EQ(vis->calls, std::vector<std::string>{"start:S_SWING"});
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"load:CHEST_BIG", "load:CHEST_BIG.wav",
                                                     "playfx:CHEST_BIG.wav:1@BUSH"}));
    ta->OnTick(); // the animation still plays: nothing
    EXPECT_EQ(vis->calls.size(), 1u);
}

TEST_F(EffectTest, TouchAnimateFarFromTheCameraIsNotWoken) {
    auto* ta = Add(new zCTouchAnimate, "BUSH");
    LogicRec* camVob = Rec("CAM");
    // The bush stands at the origin, so the camera vob's x is the distance. A touch is ignored at
    // 2000 and wakes the bush at 1000; the limit lies between them.
    camVob->SetPositionWorld(zVEC3(2000, 0, 0));
    zCCamera cam;
    cam.connectedVob = camVob;
    zCCamera::activeCam = &cam;
    LogicRec* runner = Rec("RUNNER");
    ta->OnTouch(runner);
    EXPECT_TRUE(ta->GetSleeping());
    camVob->SetPositionWorld(zVEC3(1000, 0, 0));
    ta->OnTouch(runner);
    EXPECT_FALSE(ta->GetSleeping());
    // The camera is a local of this test and must not stay active after it.
    zCCamera::activeCam = nullptr;
}

TEST_F(EffectTest, TouchAnimateSoundUsesItsOwnName) {
    auto* ts = new zCTouchAnimateSound;
    ts->sfxTouch = "BELL";
    auto* back = dynamic_cast<zCTouchAnimateSound*>(Read(Write(ts, zARC_MODE_BINARY_SAFE, 0)));
    ASSERT_NE(back, nullptr);
    // sfxTouch replaces the name taken from the visual, so this vob has a sound name without any
    // visual.
    EXPECT_EQ(back->GetSoundName(), "BELL");
    EXPECT_EQ(back->GetCollDetDyn(), 1);
    back->Release();
    ts->Release();
}

// ---- screen effects ---------------------------------------------------------------------

class ScreenFXTest : public EffectTest {
protected:
    // Has to run after the base SetUp, which clears the active camera. The view of 90 by 67.5
    // degrees fixes the aspect at 0.75.
    void SetUp() override {
        EffectTest::SetUp();
        cam = std::make_unique<zCCamera>();
        cam->SetFOV(90, 67.5f);
        zCCamera::activeCam = cam.get();
        fx = Add(new zCVobScreenFX, "FX");
    }
    // The static pointer is cleared before the camera is destroyed, so that the teardown of the
    // world cannot reach a dead camera.
    void TearDown() override {
        zCCamera::activeCam = nullptr;
        cam.reset();
        EffectTest::TearDown();
    }
    // Hands a new message to the vob's event manager and keeps no reference to it. For a morph
    // message, a fov of 0 means back to the first field of view.
    void Send(std::uint16_t sub, float sec, zCOLOR color = zCOLOR(10, 20, 30, 200), float fov = 0) {
        fx->GetEM()->OnMessage(new zCEventScreenFX(sub, sec, color, fov), nullptr);
    }
    std::unique_ptr<zCCamera> cam;
    zCVobScreenFX* fx = nullptr;
};

TEST_F(ScreenFXTest, FadeOutWithoutDurationCoversAtOnceAndAFadeInUncoversThenSleeps) {
    // With a duration of 0 the weight jumps to 1 while the message is handled; no time has to run.
    Send(zCEventScreenFX::zEVENT_BLEND_FADEOUT, 0);
    EXPECT_FLOAT_EQ(fx->blend.weight, 1);
    EXPECT_EQ(cam->screenFadeColor.alpha, 200);
    EXPECT_EQ(cam->screenFadeColor.red, 10);
    Run(500);
    EXPECT_FALSE(fx->GetSleeping()) << "a completed fade-out keeps covering";

    Send(zCEventScreenFX::zEVENT_BLEND_FADEIN, 2);
    Run(1000);
    // After 1 s of 2 s the weight is about 0.5, so alpha is about 200 * 0.5 = 100. The tolerance
    // covers the frame steps.
    EXPECT_NEAR(cam->screenFadeColor.alpha, 100, 2);
    // That makes 1990 ms, just before the end, so the vob must still be awake; the next 30 ms
    // carry it past 2000.
    Run(990);
    EXPECT_FALSE(fx->GetSleeping());
    Run(30);
    EXPECT_EQ(cam->screenFadeColor.alpha, 0);
    EXPECT_FALSE(fx->blend.visible);
    EXPECT_TRUE(fx->GetSleeping());
}

TEST_F(ScreenFXTest, FovMorphKeepsTheFirstAspectAndMorphsBackToTheFirstFov) {
    Send(zCEventScreenFX::zEVENT_FOV_MORPH, 1, zCOLOR(), 60);
    Run(1100);
    float h = 0, v = 0;
    cam->GetFOV(h, v);
    EXPECT_NEAR(h, 60, 1e-3f);
    // The vertical angle follows from the first aspect: 60 * 67.5 / 90 = 45.
    EXPECT_NEAR(v, 45, 1e-3f);
    // Returns to the 90 degrees stored before the first morph, not to the 60 that are current now.
    Send(zCEventScreenFX::zEVENT_FOV_MORPH, 1, zCOLOR(), 0);
    Run(1100);
    cam->GetFOV(h, v);
    EXPECT_NEAR(h, 90, 1e-3f);
    EXPECT_NEAR(v, 67.5f, 1e-3f);
}

TEST_F(ScreenFXTest, CinemaBarsAndStartEffect) {
    fx->StartEffect(1, zCOLOR(0, 0, 0, 255), 0, fx->cinema);
    Run(500);
    // Half of the 1 s fade gives about 255 * 0.5 = 127.5, which lies within 3 of 130.
    EXPECT_NEAR(cam->cinemaScopeColor.alpha, 130, 3);
    fx->GetEM()->OnMessage(new zCEventCore(zEVENT_TRIGGER), nullptr); // other classes: ignored
    EXPECT_TRUE(fx->cinema.visible);
}

TEST_F(ScreenFXTest, SaveGameDuringAFadeRestoresProgressSpeedAndColour) {
    Send(zCEventScreenFX::zEVENT_BLEND_FADEOUT, 2, zCOLOR(255, 128, 0, 240));
    // Texture names are dropped in both kinds of file: the level data must not contain this one,
    // and the vob read from the save game has none.
    fx->blend.texName = "NOT_KEPT";
    // A quarter of the 2 s fade, so the save game catches it halfway with a weight of about 0.25.
    Run(500);
    std::string data = Write(fx, zARC_MODE_BINARY, 1);
    EXPECT_EQ(Write(fx, zARC_MODE_BINARY, 0).find("NOT_KEPT"), std::string::npos);
    auto* back = dynamic_cast<zCVobScreenFX*>(Read(data));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->blend.weight, fx->blend.weight);
    EXPECT_FLOAT_EQ(back->blend.velo, fx->blend.velo);
    EXPECT_EQ(back->blend.color.red, 255);
    EXPECT_EQ(back->blend.color.green, 128);
    EXPECT_EQ(back->blend.color.alpha, 240);
    EXPECT_EQ(back->blend.visible, 1);
    EXPECT_TRUE(back->blend.texName.IsEmpty());
    EXPECT_FALSE(back->cinema.visible);
    // A level file keeps none of it.
    auto* level = dynamic_cast<zCVobScreenFX*>(Read(Write(fx, zARC_MODE_BINARY, 0)));
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->blend.visible);
    level->Release();

    // The restored vob carries on where it was.
    world->RemoveVob(fx);
    // fx has left the world by now; otherwise two vobs would write their fades to the same camera.
    Add(back, "FX");
    // Wakes the vob so that its fade goes on while time runs.
    back->SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
    // 500 ms before the save and 1500 ms after it make up the full 2 s, so alpha ends at the
    // colour's own 240.
    Run(1500);
    EXPECT_EQ(cam->screenFadeColor.alpha, 240);
}

// Fields of view from a save game reach the camera only when a camera can take them.
TEST_F(ScreenFXTest, SavedFieldsOfViewNoCameraCanTakeAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float target, saved, first;
    } cases[] = {
        {"target not a number", nan, 90, 90},
        {"target infinite", inf, 90, 90},
        {"target 180", 180, 90, 90},
        {"saved not a number", 60, nan, 90},
        {"saved 0", 60, 0, 90},
        {"first infinite", 60, 90, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from the same view, since the round before has moved the camera.
        cam->SetFOV(90, 67.5f);
        Send(zCEventScreenFX::zEVENT_FOV_MORPH, 2, zCOLOR(), 60);
        Run(500);
        // The values are planted in the middle of a running morph and just before the save, so
        // they reach the restored vob only through the file.
        fx->fovMorph.fovDeg = c.target;
        fx->fovSaved[0] = c.saved;
        fx->fovSaved1st[0] = c.first;
        auto* back = dynamic_cast<zCVobScreenFX*>(Read(Write(fx, zARC_MODE_BINARY, 1)));
        ASSERT_NE(back, nullptr);
        world->RemoveVob(fx);
        // The restored vob takes the place of fx and is the one the next round sends to and saves.
        fx = Add(back, "FX");
        back->SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
        // At most 1.5 s of the 2 s morph are left, so it is finished by then.
        Run(2500);
        float h = 0, v = 0;
        cam->GetFOV(h, v);
        // Not a number fails this check too, as every ordered comparison with it is false.
        EXPECT_TRUE(h > 0 && h < 180) << h;
        EXPECT_TRUE(v > 0 && v < 180) << v;
        // a dropped target returns to the first field of view
        if (!(c.target < 180)) { EXPECT_NEAR(h, 90, 1e-3f); }
    }
}

TEST_F(ScreenFXTest, RawSetLayoutAndReservedBytes) {
    zCVobScreenFX::zTScreenFXSet set;
    set.weight = 0.5f;
    set.velo = -0.25f;
    set.color = zCOLOR(1, 2, 3, 4);
    set.fovDeg = 75;
    set.visible = 1;
    set.texAniFPS = 12;
    std::uint8_t raw[zCVobScreenFX::kSetRawBytes];
    zCVobScreenFX::WriteSetRaw(set, raw);
    // The colour was given as red 1, green 2, blue 3, alpha 4 but is stored blue first. It starts
    // at byte 8, behind the two floats weight and velo.
    EXPECT_EQ(raw[8], 3);  // blue
    EXPECT_EQ(raw[10], 1); // red
    EXPECT_EQ(raw[16], 1);
    // Bytes 20 to 39 are written as 0 rather than left as they were; raw itself was never
    // initialised.
    for (int i = 20; i < 40; ++i)
        EXPECT_EQ(raw[i], 0) << i;
    EXPECT_EQ(raw[44], 2);
    std::memset(raw + 20, 'x', 20); // a reader ignores whatever stands there
    zCVobScreenFX::zTScreenFXSet back;
    zCVobScreenFX::ReadSetRaw(raw, back);
    EXPECT_FLOAT_EQ(back.weight, 0.5f);
    EXPECT_FLOAT_EQ(back.velo, -0.25f);
    EXPECT_FLOAT_EQ(back.fovDeg, 75);
    EXPECT_FLOAT_EQ(back.texAniFPS, 12);
    // The filler bytes must not turn into a texture name.
    EXPECT_TRUE(back.texName.IsEmpty());
}

TEST(ScreenFXMessage, PacksTheFovOrTheColourAfterTheDuration) {
    for (std::uint16_t sub : {std::uint16_t(zCEventScreenFX::zEVENT_FOV_MORPH),
                              std::uint16_t(zCEventScreenFX::zEVENT_CINEMA_FADEIN)}) {
        auto* msg = new zCEventScreenFX(sub, 1.5f, zCOLOR(9, 8, 7, 6), 33);
        zCBuffer buf;
        msg->Pack(buf, nullptr);
        // Four bytes of duration and four of payload: the fov as a float or the colour with one
        // byte per channel.
        EXPECT_EQ(buf.GetPos(), 8u);
        buf.SetPosBegin();
        // Those eight bytes leave no room for the subtype. The receiver must be made with the same
        // one, or Unpack would take the payload for the wrong kind.
        auto* back = new zCEventScreenFX(sub, 0, zCOLOR(), 0);
        back->Unpack(buf, nullptr);
        EXPECT_FLOAT_EQ(back->duration, 1.5f);
        if (sub == zCEventScreenFX::zEVENT_FOV_MORPH) {
            EXPECT_FLOAT_EQ(back->fovDeg, 33);
        } else {
            EXPECT_EQ(back->color.red, 9);
            EXPECT_EQ(back->color.alpha, 6);
        }
        EXPECT_EQ(msg->MD_GetTimeBehavior(), TBFix);
        back->Release();
        msg->Release();
    }
    // Built through the class definition, the way an archive or a factory makes it, so the checks
    // below see the defaults.
    auto* dflt = static_cast<zCEventScreenFX*>(zCEventScreenFX::classDef.CreateNewInstance());
    EXPECT_FLOAT_EQ(dflt->duration, 2.0f);
    EXPECT_EQ(dflt->color.alpha, 255);
    EXPECT_EQ(dflt->MD_GetSubTypeString(4), "FOV_MORPH");
    // 4 is the last subtype with a name; a number past it gives an empty string.
    EXPECT_EQ(dflt->MD_GetSubTypeString(5), "");
    dflt->Release();
}

} // namespace
