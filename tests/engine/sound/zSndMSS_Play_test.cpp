// Playing on the recording layer: the calls of 2D, 3D and ambient plays and their updates,
// handles and slots, stopping, the choice of the sound that loses its sample, the pool of
// records, the per-frame housekeeping and the automatic obstruction.
#include "tests/engine/sound/sound_fixture.h"

#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"

namespace sndtest {
namespace {

using Play = SoundTest;

// The expected list is compared whole, so both the calls and their order are fixed: file, rate,
// volume and loop settings all precede AIL_start_sample. The volume and pan of 0.5039 are 64/127,
// the same steps the trace line prints as "volume:  64 pan: 64".
TEST_F(Play, A2DPlayInitsFillsAndStartsOneSample) {
    zCSndFX_MSS* tone = Script("TONE2");
    Record();
    const zTSoundHandle h = sys->PlaySound(tone, 0);
    ASSERT_GT(h, 0);
    const std::vector<std::string> expected = {
        "AIL_allocate_sample_handle -> S1",
        "AIL_init_sample S1",
        "AIL_set_sample_file S1 44144 0",
        "AIL_set_sample_playback_rate S1 22050",
        "AIL_set_sample_volume_pan S1 0.5039 0.5039",
        "AIL_set_sample_loop_block S1 0 -1",
        "AIL_set_sample_loop_count S1 1",
        "AIL_start_sample S1",
    };
    EXPECT_EQ(Calls("S1"), expected);
    // A play that passes no overrides reads back as markers, -1 for rate and volume and -2 for
    // pan, not as the effective 22050 and 64/127. Callers can tell "use the effect's own value"
    // from a value given at the play.
    EXPECT_EQ(sys->IsSoundActive(h), 1);
    int freq = 0;
    float vol = 0, pan = 0;
    sys->GetSoundProps(h, freq, vol, pan);
    EXPECT_EQ(freq, -1);
    EXPECT_EQ(vol, -1.0f);
    EXPECT_EQ(pan, -2.0f);
    EXPECT_EQ(tone->GetInUse(), 1);
    // One reference is the one this test got from Script and gives back with Release; the second
    // belongs to the playing sound, so the effect outlives a Release made while it plays.
    EXPECT_EQ(tone->GetRefCtr(), 2) << "the sound holds the effect";

    // handles rise by one per play and are never given again
    const zTSoundHandle h2 = sys->PlaySound(tone, 0, 11025, 0.25f, 1.0f);
    EXPECT_EQ(h2, h + 1);
    // The earlier S1 line does not show up here: Calls yields what was recorded since the last
    // reading. The volume is cut to steps of 1/127: 0.25 x 127 = 31.75 becomes 31, and 31/127 =
    // 0.2441.
    EXPECT_EQ(Calls("volume_pan"), (std::vector<std::string>{"AIL_set_sample_volume_pan S2 0.2441 1"}));
    sys->StopSound(h);
    EXPECT_EQ(sys->IsSoundActive(h), 0);
    // Although h has just been stopped, its number is not reused. A stale handle therefore cannot
    // come to mean a later sound.
    EXPECT_EQ(sys->PlaySound(tone, 0), h2 + 1);
    // The volume comes back in its cut form, 31/127, not as the 0.25 that was passed in.
    sys->GetSoundProps(h2, freq, vol, pan);
    EXPECT_EQ(freq, 11025);
    EXPECT_FLOAT_EQ(vol, 31.0f / 127.0f);
    EXPECT_EQ(pan, 1.0f);
    sys->GetSoundProps(9999, freq, vol, pan);
    EXPECT_EQ(Logged("GetSoundProps): Handle not used!"), 1);

    // "TOGGLE SOUNDINFO": a line for every start and stop
    zCSndSys_MSS::s_showSoundInfo = 1;
    const zTSoundHandle traced = sys->PlaySound(tone, 0);
    sys->StopSound(traced);
    // The flag is static and shared by the whole system, so it is cleared here before the lines
    // are counted, and later plays leave no trace lines.
    zCSndSys_MSS::s_showSoundInfo = 0;
    const std::string line = " wave: TONE.WAV channels:1 orig. rate: 22050 orig. bits: 16 samples: 22050 volume:  64 "
                             "pan: 64 radius:-1 looping: 0 freq: 22050 MONO 16 BITS  AMBIENT";
    EXPECT_EQ(Logged("C: starting" + line), 1);
    EXPECT_EQ(Logged("C: stopping" + line), 1);
    tone->Release();
}

// Slot 1 holds one sound at a time: starting b ends a. Slot 0 means no slot, so c and d play side
// by side. A slot number out of range is clamped rather than refused, which is why the play on
// slot 9 gets the next handle and ends b.
TEST_F(Play, ASlotReplacesTheEarlierSoundOfThatSlot) {
    zCSndFX_MSS* tone = Script("TONE");
    const zTSoundHandle a = sys->PlaySound(tone, 1);
    const zTSoundHandle b = sys->PlaySound(tone, 1);
    EXPECT_EQ(sys->IsSoundActive(a), 0);
    EXPECT_EQ(sys->IsSoundActive(b), 1);
    const zTSoundHandle c = sys->PlaySound(tone, 0);
    const zTSoundHandle d = sys->PlaySound(tone, 0);
    EXPECT_EQ(sys->IsSoundActive(c) + sys->IsSoundActive(d), 2);
    EXPECT_EQ(sys->PlaySound(tone, 9), d + 1) << "slot 9 is kept as 1";
    EXPECT_EQ(sys->IsSoundActive(b), 0);
    tone->Release();
}

TEST_F(Play, RoomsReachTheFilterOf2DSounds) {
    // The room has to be set before the play, since the filter preferences are written while the
    // sample is being prepared.
    sys->SetGlobalReverbPreset(8, 1.0f); // weight 0.5 on this provider
    zCSndFX_MSS* roomy = Script("ROOMY");
    Record();
    sys->PlaySound(roomy, 0);
    const std::vector<std::string> expected = {
        "AIL_set_sample_processor S1 1 Reverb3 Filter",
        "AIL_set_filter_sample_preference S1 \"Reverb EAX Environment\" 8",
        "AIL_set_filter_sample_preference S1 \"Reverb Mix\" 0.2",
    };
    std::vector<std::string> got = Calls("S1");
    // Erase-remove keeps the lines naming a processor or a preference and preserves their order.
    // The comparison thus still shows that the filter is attached to the sample before its
    // preferences are set.
    got.erase(std::remove_if(got.begin(), got.end(),
                             [](const std::string& r) {
                                 return r.find("processor") == std::string::npos &&
                                        r.find("preference") == std::string::npos;
                             }),
              got.end());
    EXPECT_EQ(got, expected);
    roomy->Release();
}

TEST_F(Play, A3DPlayPlacesTheSampleInTheListenersSpace) {
    // the listener turned to face along +x: a vob at x 300 is straight ahead of it, and its own
    // at axis (+z) points to the listener's left
    zMAT4 turn = Alg_Rotation3D(zVEC3(0, 1, 0), 90);
    // The trafo is set before the vob becomes the listener, so the play below already works with
    // the turned axes.
    listener->SetTrafoObjToWorld(turn);
    sys->SetListener(listener);
    zCVob* ahead = AddVob(zVEC3(300, 0, 0));
    zCSndFX_MSS* tone = Script("TONE");
    zCSoundSystem::zTSound3DParams p;
    p.radius = 1000;
    p.coneAngle = 90;
    p.volume = 0.5f;
    Record();
    // In the listener's space the world position (300, 0, 0) becomes (0, 0, 300) and the vob's +z
    // axis becomes (-1, 0, 0). The volume 0.5 x 127 = 63.5 is cut to 63, giving 0.4961. Position
    // and orientation are set before the start call, so the sound is in place from its first
    // moment.
    const zTSoundHandle h = sys->PlaySound3D(tone, ahead, 0, &p);
    ASSERT_GT(h, 0);
    const std::vector<std::string> calls = Calls("T1");
    // d = 300 is nearer than 0.3 x 1000: the near distance is the inner radius
    const std::vector<std::string> expected = {
        "AIL_allocate_3D_sample_handle -> T1",      "AIL_set_3D_sample_file T1 44144",
        "AIL_set_3D_sample_playback_rate T1 22050", "AIL_set_3D_sample_volume T1 0.4961",
        "AIL_set_3D_sample_distances T1 1000 300",  "AIL_set_3D_sample_effects_level T1 0",
        "AIL_set_3D_sample_obstruction T1 0",       "AIL_set_3D_sample_occlusion T1 0",
        "AIL_set_3D_sample_cone T1 90 270 0",       "AIL_set_3D_sample_loop_block T1 0 -1",
        "AIL_set_3D_sample_loop_count T1 1",        "AIL_set_3D_position T1 0 0 300",
        "AIL_set_3D_orientation T1 -1 0 0 0 1 0",   "AIL_start_3D_sample T1",
    };
    EXPECT_EQ(calls, expected);
    zCSoundSystem::zTSound3DParams back;
    // The 3D properties come back as they were passed, volume 0.5 and not 63/127, unlike the
    // volume GetSoundProps reports for a 2D play.
    ASSERT_EQ(sys->GetSound3DProps(h, back), 1);
    EXPECT_EQ(back.radius, 1000.0f);
    EXPECT_EQ(back.volume, 0.5f);
    EXPECT_EQ(back.coneAngle, 90.0f);
    EXPECT_EQ(back.ambient, 0);
    // The failing call still writes to its output: the radius of 1000 read before is replaced by
    // -1. A caller must look at the return value before using the params.
    EXPECT_EQ(sys->GetSound3DProps(9999, back), 0);
    EXPECT_EQ(back.radius, -1.0f) << "an unknown handle gives the defaults";

    // a sound at the listener itself stands just above it
    sys->PlaySound3D(tone, listener, 0, nullptr);
    EXPECT_EQ(Calls("AIL_set_3D_position"), (std::vector<std::string>{"AIL_set_3D_position T2 0 10 0"}));
    tone->Release();
}

// HUM loops, so the sound survives being unheard and can be picked up later. The test moves one
// vob through 5000, 500, 1500 and 200 against a radius of 1000: waiting, started, stopped,
// resumed.
TEST_F(Play, ASoundOutOfReachWaitsForAnUpdateThatHearsIt) {
    zCVob* far = AddVob(zVEC3(5000, 0, 0));
    zCSndFX_MSS* hum = Script("HUM");
    zCSoundSystem::zTSound3DParams p;
    p.radius = 1000;
    Record();
    const zTSoundHandle h = sys->PlaySound3D(hum, far, 0, &p);
    // A valid handle does not mean a playing sample. The play succeeds with a positive handle
    // while IsSoundActive still reports 0, so callers must keep the handle and go on updating it.
    ASSERT_GT(h, 0);
    EXPECT_EQ(sys->IsSoundActive(h), 0);
    EXPECT_TRUE(Calls("3D_").empty()) << "no sample while nothing is heard";
    far->SetPositionWorld(zVEC3(500, 0, 0));
    // Updates are limited to one per sound and frame, so each move needs a new frame before
    // UpdateSound3D will act on it.
    NextFrame();
    EXPECT_EQ(sys->UpdateSound3D(h, &p), 1);
    EXPECT_EQ(sys->IsSoundActive(h), 1);
    const std::vector<std::string> calls = Calls("T1");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "AIL_allocate_3D_sample_handle -> T1");
    EXPECT_EQ(calls.back(), "AIL_start_3D_sample T1");
    // A loop count of 0 means endless repetition in the Miles library; the one-shot TONE is given
    // 1.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AIL_set_3D_sample_loop_count T1 0"), calls.end());
    // The second update in the same frame returns 0 and makes no library call at all, which the
    // empty record below confirms.
    EXPECT_EQ(sys->UpdateSound3D(h, &p), 0) << "once per frame";
    EXPECT_TRUE(Calls("AIL_").empty());

    // out of reach again: stopped, its sample kept; back in reach: resumed
    far->SetPositionWorld(zVEC3(1500, 0, 0));
    NextFrame();
    EXPECT_EQ(sys->UpdateSound3D(h, &p), 1);
    EXPECT_EQ(Calls("AIL_stop_3D_sample"), (std::vector<std::string>{"AIL_stop_3D_sample T1"}));
    far->SetPositionWorld(zVEC3(200, 0, 0));
    NextFrame();
    // The velocity is the distance moved divided by the time passed, so the clock has to advance
    // between the two heard updates. Here (200 - 500) / 100 ms = -3 units per ms, and divided by
    // 100 that is the -0.03 expected below.
    ztimer.totalTimeFloat += 100;
    sys->UpdateSound3D(h, nullptr);
    const std::vector<std::string> back = Calls("T1");
    EXPECT_EQ(back.back(), "AIL_resume_3D_sample T1");
    // moved from 500 (its last update that was heard) to 200 in 100 ms: units per ms over 100
    EXPECT_NE(std::find(back.begin(), back.end(), "AIL_set_3D_velocity_vector T1 -0.03 0 0"), back.end());
    // Both the handle -1 of a failed play and a number that was not given out are accepted and
    // answered with 0, so callers need not check before updating.
    EXPECT_EQ(sys->UpdateSound3D(-1, nullptr), 0);
    EXPECT_EQ(sys->UpdateSound3D(9999, nullptr), 0);
    hum->Release();
}

// Ambient sounds run on 2D samples, hence AIL_stop_sample without the 3D below. The occlusion
// moves the lowpass cutoff in a straight line from 20000 at 0 to 200 at 1: for 0.5 it is 20000 -
// 0.5 x 19800 = 10100.
TEST_F(Play, AmbientSoundsAreFilteredByTheGlobalOcclusion) {
    zCVob* vob = AddVob(zVEC3(0, 0, 200));
    zCSndFX_MSS* hum = Script("HUM");
    zCSoundSystem::zTSound3DParams p;
    p.ambient = 1;
    p.radius = 1000;
    struct Case {
        float occlusion;
        const char* cutoff;
    };
    for (const Case& c : {Case{1.0f, "200"}, Case{0.0f, "20000"}, Case{0.5f, "10100"}}) {
        sys->SetGlobalOcclusion(c.occlusion);
        Record();
        const zTSoundHandle h = sys->PlaySound3D(hum, vob, 0, &p);
        ASSERT_GT(h, 0);
        const std::vector<std::string> cuts = Calls("Lowpass Cutoff");
        ASSERT_EQ(cuts.size(), 1u);
        // The value is the last word of the recorded line, so everything after the final space is
        // compared.
        EXPECT_EQ(cuts[0].substr(cuts[0].rfind(' ') + 1), c.cutoff);
        zCSoundSystem::zTSound3DParams back;
        sys->GetSound3DProps(h, back);
        EXPECT_EQ(back.ambient, 1);
        sys->StopSound(h);
    }
    // at the radius an ambient sound falls silent: its update stops it
    sys->SetGlobalOcclusion(0);
    const zTSoundHandle h = sys->PlaySound3D(hum, vob, 0, &p);
    vob->SetPositionWorld(zVEC3(0, 0, 2000));
    NextFrame();
    Record();
    // No new params are passed, and the sound is still measured against the radius of 1000 from
    // its play: at 2000 it is silent. The default radius of 3500 would have left it within reach.
    EXPECT_EQ(sys->UpdateSound3D(h, nullptr), 1);
    EXPECT_EQ(Calls("AIL_stop_sample").size(), 1u);
    EXPECT_EQ(sys->IsSoundActive(h), 1) << "it keeps its sample";
    hum->Release();
}

// StopAllSounds spares sounds whose effect is marked as fixed. The samples of the others are not
// kept for reuse either: the list of free 2D samples is empty afterwards.
TEST_F(Play, StopAllSoundsKeepsTheFixedEffectsSounds) {
    zCSndFX_MSS* tone = Script("TONE");
    zCSndFX_MSS* fixed = Script("HALF");
    fixed->SetIsFixed(1);
    const zTSoundHandle a = sys->PlaySound(tone, 0);
    const zTSoundHandle b = sys->PlaySound(fixed, 0);
    sys->StopAllSounds();
    EXPECT_EQ(sys->IsSoundActive(a), 0);
    EXPECT_EQ(sys->IsSoundActive(b), 1);
    EXPECT_EQ(zsndHandleMan.GetNumFree2D(), 0);
    tone->Release();
    fixed->Release();
}

TEST_F(Play, AStatusThatNeverComesIsLoggedNotWaitedFor) {
    // The fake stops reporting the end of a sample, which would make an unbounded wait hang. The
    // wait is shortened to 20 ms so that both timeouts pass quickly.
    fake.endNeverDone = true;
    soundlib::SetFakeDevice(&fake);
    zCActiveSnd::s_statusWaitMSec = 20;
    zCSndFX_MSS* tone = Script("TONE");
    const zTSoundHandle h3 = sys->PlaySound3D(tone, AddVob(zVEC3(100, 0, 0)), 0, nullptr);
    ASSERT_GT(h3, 0);
    // Removal goes through even though the wait ran out: the handle is inactive and a log line is
    // left. Status 2 is the library's "done", status 1 its "free".
    sys->StopSound(h3);
    EXPECT_EQ(sys->IsSoundActive(h3), 0);
    EXPECT_EQ(Logged("zCActiveSnd::RemoveSound: the sample never reported status 2"), 1);
    sys->PlaySound(tone, 0);
    sys->StopAllSounds(); // its sample is stopped and released, and is never reported free
    EXPECT_EQ(Logged("DisposeAllSamples: the sample never reported status 1"), 1);
    // The wait time is static and outlives this test, so it is put back to 500 along with the
    // fake's normal behaviour.
    zCActiveSnd::s_statusWaitMSec = 500;
    fake.endNeverDone = false;
    soundlib::SetFakeDevice(&fake);
    tone->Release();
}

TEST_F(Play, AnEffectWithoutTheChannelPlaysNothing) {
    zCSndFX_MSS* tone = Script("TONE");
    tone->SetChannelFrame(3, 0);
    // Both kinds of play return 0 when the effect has nothing to play on the chosen channel. That
    // differs from the -1 a 3D play returns when no sample can be had.
    EXPECT_EQ(sys->PlaySound(tone, 0), 0);
    EXPECT_EQ(sys->PlaySound3D(tone, listener, 0, nullptr), 0);
    tone->SetChannelFrame(0, 0);
    EXPECT_GT(sys->PlaySound(tone, 0), 0);
    // voices without a voice 0 give an effect without channels
    zCSndFX_MSS* empty = Script("ONLY_V1");
    // The script still yields an effect object, so a non-null result from loading does not promise
    // that there is a channel to play.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumChannels(), 0);
    EXPECT_EQ(sys->PlaySound(empty, 0), 0);
    EXPECT_EQ(sys->PlaySound3D(empty, listener, 0, nullptr), 0);
    empty->Release();
    tone->Release();
}

struct VictimCase {
    const char* name;
    std::vector<float> distances; // of the sounds holding the two samples, in play order
    std::vector<int> ages;
    int robbed; // index of the sound that loses its sample
};

// With two mixer channels the third play must rob one of the first two. Volume is looked at before
// age: in the first case the sound at 3400 is nearly silent under the default radius of 3500 and
// loses, although the other one is younger (0 against 5).
TEST_F(Play, TheQuietestOrYoungestSoundLosesItsSample) {
    // The number of mixer channels is a preference read when the system starts, so it is changed
    // between a stop and a new start.
    Stop();
    soundlib::AIL_set_preference(soundlib::DIG_MIXER_CHANNELS, 2);
    Start();
    const std::vector<VictimCase> cases = {
        {"a quiet one goes first", {100, 3400}, {0, 5}, 1},
        {"else the youngest", {100, 200}, {7, 3}, 1},
        {"the later one of a tie", {100, 200}, {4, 4}, 1},
        {"the youngest, first in the list", {100, 200}, {2, 9}, 0},
    };
    zCSndFX_MSS* tone = Script("TONE");
    for (const VictimCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<zTSoundHandle> handles;
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            zCVob* v = AddVob(zVEC3(c.distances[i], 0, 0));
            handles.push_back(sys->PlaySound3D(tone, v, 0, nullptr));
            // The ages are written straight into the records, after the play, so that each case
            // controls them and does not depend on elapsed frames.
            zCActiveSnd::GetHandleSound(std::uint32_t(handles.back()))->age = std::uint32_t(c.ages[i]);
        }
        // At distance 50 the new sound is nearer than any of the holders, so it has a claim on a
        // sample in all four cases.
        const zTSoundHandle last = sys->PlaySound3D(tone, AddVob(zVEC3(50, 0, 0)), 0, nullptr);
        EXPECT_EQ(sys->IsSoundActive(last), 1);
        for (std::size_t i = 0; i < handles.size(); ++i)
            EXPECT_EQ(sys->IsSoundActive(handles[i]), int(i) == c.robbed ? 0 : 1) << i;
        // This gives back the samples of the survivor and the newcomer, so the next case again
        // starts with both channels free.
        sys->StopAllSounds();
    }
    // with no sample anywhere to take the play has none
    zCSndFX_MSS* half = Script("HALF");
    // The two 2D plays hold both channels, and a 3D play takes nothing from 2D sounds, so the
    // request ends with -1 and a log line.
    sys->PlaySound(half, 0);
    sys->PlaySound(half, 0);
    EXPECT_EQ(sys->PlaySound3D(tone, AddVob(zVEC3(10, 0, 0)), 0, nullptr), -1);
    EXPECT_EQ(Logged("(zCActiveSnd::RequestChannel3D): no sample3d found"), 1);
    half->Release();
    tone->Release();
}

// Taking 101 records at once makes the list grow to 101. After 99 are released, the update cuts it
// back to 50, and the two records still taken stay in the list, so pointers to them remain good.
TEST_F(Play, ThePoolGrowsUnderLoadAndShrinksBack) {
    std::vector<zCActiveSnd*> taken;
    for (int i = 0; i < 101; ++i)
        taken.push_back(zCActiveSnd::AllocNextFreeSnd());
    EXPECT_EQ(zCActiveSnd::preAllocedSndList.GetNum(), 101);
    for (std::size_t i = 2; i < taken.size(); ++i)
        taken[i]->Release();
    sys->DoSoundUpdate();
    EXPECT_EQ(zCActiveSnd::preAllocedSndList.GetNum(), 50);
    EXPECT_TRUE(zCActiveSnd::preAllocedSndList.IsInList(taken[0]));
    EXPECT_TRUE(zCActiveSnd::preAllocedSndList.IsInList(taken[1]));
    taken[0]->Release();
    taken[1]->Release();
}

TEST_F(Play, HousekeepingRemovesFinishedAndLongSilentSounds) {
    zCSndFX_MSS* tone = Script("TONE");
    zCSndFX_MSS* hum = Script("HUM");
    zCVob* far = AddVob(zVEC3(9000, 0, 0));
    const zTSoundHandle once = sys->PlaySound3D(tone, far, 0, nullptr);
    const zTSoundHandle loop = sys->PlaySound3D(hum, far, 0, nullptr);
    const zTSoundHandle done = sys->PlaySound(tone, 0);
    // The two sounds beyond reach count as active too, although nothing of them is heard.
    ASSERT_EQ(zCActiveSnd::GetNumActive(), 3);
    soundlib::AIL_end_sample(zCActiveSnd::GetHandleSound(std::uint32_t(done))->sample);
    // Each update now stands for one second. The silent one-shot has 1000, 2000 and 3000 ms behind
    // it after three updates and is kept, since the limit must be exceeded; the fourth brings 4000
    // and removes it.
    ztimer.frameTimeFloat = 1000;
    sys->DoSoundUpdate();
    EXPECT_EQ(zCActiveSnd::GetHandleSound(std::uint32_t(done)), nullptr)
        << "a finished sample ends its sound";
    sys->DoSoundUpdate();
    sys->DoSoundUpdate();
    EXPECT_NE(zCActiveSnd::GetHandleSound(std::uint32_t(once)), nullptr);
    sys->DoSoundUpdate(); // silent for more than three seconds
    EXPECT_EQ(zCActiveSnd::GetHandleSound(std::uint32_t(once)), nullptr);
    EXPECT_NE(zCActiveSnd::GetHandleSound(std::uint32_t(loop)), nullptr) << "a looping sound waits";
    // GetInUse asks about the wave, which both effects share, so tone counts as used although no
    // sound of its own is left.
    EXPECT_EQ(tone->GetInUse(), 1) << "the looping sound still uses its wave";
    sys->StopSound(loop);
    sys->DoSoundUpdate();
    EXPECT_EQ(tone->GetInUse(), 0) << "no sound uses its wave any more";
    tone->Release();
    hum->Release();
}

struct ObstructionCase {
    int hint;
    bool vobInside;
    // Read only when vobInside is set; for a source outside, the ground polygon is null and this
    // value has no effect.
    bool sameSector;
    float obstruction, volume;
};

TEST_F(Play, TheAutomaticObstructionFollowsCameraAndSound) {
    zCSkyControler_Outdoor sky;
    // The obstruction is worked out from globals: the active sky's camera hint, the active
    // camera's vob and the ground polygons. They must all be in place before the first
    // AutoCalcObstruction.
    zCSkyControler::s_activeSkyControler = &sky;
    zCCamera cam;
    zCVob* camVob = AddVob(zVEC3(0, 0, 0));
    cam.connectedVob = camVob;
    zCCamera::activeCam = &cam;
    zCMaterial* sectorA = new zCMaterial;
    zCMaterial* sectorB = new zCMaterial;
    // The values 1 and 2 merely tell two sectors apart and point to nothing, so they must not be
    // dereferenced.
    sectorA->bspSectorFront = reinterpret_cast<zCBspSector*>(1);
    sectorB->bspSectorFront = reinterpret_cast<zCBspSector*>(2);
    zCPolygon inA, inB;
    inA.flags.sectorPoly = 1;
    inA.SetMaterial(sectorA);
    inB.flags.sectorPoly = 1;
    inB.SetMaterial(sectorB);
    zCVob* source = AddVob(zVEC3(100, 0, 0));
    camVob->groundPoly = &inA;
    // With the source outside, hint 0 leaves it unobstructed, hint 2 gives 0.3 and 0.7, hint 1
    // gives 0.5 and 0.5. With the source inside, sharing the camera's sector under hint 1 clears
    // the obstruction, while another sector gives 0.5 and 0.5.
    const ObstructionCase cases[] = {
        {0, false, true, 0.0f, 1.0f}, {2, false, true, 0.3f, 0.7f}, {1, false, true, 0.5f, 0.5f},
        {0, true, true, 0.5f, 0.6f},  {1, true, true, 0.0f, 1.0f},  {2, true, false, 0.5f, 0.5f},
        {1, true, false, 0.5f, 0.5f},
    };
    zCActiveSnd snd;
    // The added reference goes with the pointer stored in snd.sourceVob, beside the one held for
    // the vob elsewhere.
    source->AddRef();
    snd.sourceVob = source;
    for (const ObstructionCase& c : cases) {
        sky.SetCameraLocationHint(static_cast<zCSkyControler::zTCamLocationHint>(c.hint));
        source->groundPoly = c.vobInside ? (c.sameSector ? &inA : &inB) : nullptr;
        snd.AutoCalcObstruction(1);
        EXPECT_FLOAT_EQ(snd.targetObstruction, c.obstruction) << c.hint << c.vobInside << c.sameSector;
        EXPECT_FLOAT_EQ(snd.targetVolume, c.volume) << c.hint << c.vobInside << c.sameSector;
        EXPECT_NEAR(snd.volFactor, c.volume, 1e-4) << "force applies the targets at once";
        EXPECT_NEAR(snd.obstruction, c.obstruction, 1e-4);
    }
    // without force a change of targets fades in over one second
    sky.SetCameraLocationHint(zCSkyControler::zCAM_OUTSIDE_SECTOR);
    source->groundPoly = nullptr;
    // Forcing once more sets the starting point of the fade to volume 1, so what follows measures
    // the fade alone.
    snd.AutoCalcObstruction(1);
    sky.SetCameraLocationHint(zCSkyControler::zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE);
    ztimer.frameTimeFloat = 100;
    snd.AutoCalcObstruction(0);
    EXPECT_GT(snd.volFactor, 0.9f);
    EXPECT_LT(snd.volFactor, 1.0f);
    // The fade covers 0.5 in one second. One frame of 100 ms is a tenth of it and leaves the
    // factor between 0.9 and 1; ten more make 1100 ms, enough to reach the target.
    for (int i = 0; i < 10; ++i)
        snd.AutoCalcObstruction(0);
    EXPECT_NEAR(snd.volFactor, 0.5f, 1e-4);
    // The polygons and the camera are locals of this test, so the vobs and globals pointing to
    // them are cleared before they go out of scope.
    camVob->groundPoly = nullptr;
    source->groundPoly = nullptr;
    zCCamera::activeCam = nullptr;
    zCSkyControler::s_activeSkyControler = nullptr;
    inA.SetMaterial(nullptr);
    inB.SetMaterial(nullptr);
    // The made-up sector pointers are taken out before the materials are released, so that no
    // clean-up can follow them.
    sectorA->bspSectorFront = sectorB->bspSectorFront = nullptr;
    sectorA->Release();
    sectorB->Release();
}

TEST_F(Play, TheDistanceVolumeFollowsItsLaw) {
    zCSndFX_MSS* tone = Script("TONE");
    // The record is filled by hand without a play, so the effect is loaded here before its frame
    // is used.
    tone->CacheInNow();
    zCActiveSnd snd;
    snd.sourceFrm = tone->channels[0]->frames[0];
    snd.sourceFrm->SetDefaultProperties();
    snd.is3D = 1;
    snd.radius = 1000;
    zCVob* v = AddVob(zVEC3(0, 0, 0));
    v->AddRef();
    snd.sourceVob = v;
    struct Case {
        float d, volume;
    };
    for (const Case& c : {Case{300, 1.0f}, Case{150, 1.0f}, Case{1000, 0.0f}, Case{1200, 0.0f},
                          Case{650, 0.3f * (1.0f - 350.0f / 700.0f) * 1000.0f / 650.0f}}) {
        // along one axis the approximate distance is 15/16 of it
        v->SetPositionWorld(zVEC3(c.d * 16.0f / 15.0f, 0, 0));
        EXPECT_NEAR(snd.GetVolume(), c.volume, 1e-4) << c.d;
    }
    // Inside the inner radius the factor 300/150 = 2 applies. At full volume the cap hides it;
    // with 50 of 127 the result is 0.787, below the cap.
    snd.sourceFrm->actVolume = 50;
    v->SetPositionWorld(zVEC3(150.0f * 16.0f / 15.0f, 0, 0));
    EXPECT_NEAR(snd.GetVolume(), 2.0f * 50.0f / 127.0f, 1e-4) << "within the inner radius it grows";
    // No reference was added for the frame, so the pointer is cleared before snd is destroyed.
    snd.sourceFrm = nullptr;
    tone->Release();
}

} // namespace
} // namespace sndtest
