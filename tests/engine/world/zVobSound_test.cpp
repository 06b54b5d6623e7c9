// Sound vobs on the recording sound system: where a sphere is active, the three modes with
// triggers and pending starts, obstruction fading, the ellipsoid's volume, effects that load
// late, the day-time window with its fades and second sound, and the archive entries.
#include "tests/engine/world/zone_support.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zRandom.h"
#include "engine/world/zVobSound.h"
#include "tests/engine/base/arc_memory.h"

#include <cmath>

using namespace worldtest;

namespace {

using V = std::vector<std::string>;

// Tests built on this fixture follow one pattern: place a sound vob and the camera, run a frame,
// then compare what the sound system recorded. sound.Take() hands back the calls made since the
// last Take and empties the record, so each comparison covers just the steps before it.
class SoundVobTest : public ZoneFixture {
protected:
    // The mode and the sound are set before the vob enters the world. The closing Take drops
    // whatever loading recorded, so a test's first comparison starts from an empty list. The vob
    // also goes into vobs, and the returned pointer serves for direct access to its fields.
    template <class S = zCVobSound> S* AddSound(const char* name, const zVEC3& at, int mode = 0) {
        auto* s = new S;
        s->soundMode = mode;
        s->SetSound(name);
        s->SetPositionWorld(at);
        world->AddVob(s);
        vobs.push_back(s);
        sound.Take();
        return s;
    }
    // Sets the length of the coming frame and moves the clock by the same amount, so that fades
    // and pauses see matching times. It runs no frame itself, and the frame time keeps this value
    // until the next call.
    void Advance(float ms) {
        ztimer.frameTimeFloat = ms;
        ztimer.totalTimeFloat += ms;
    }
    // The sky's day time for a clock hour (the sky counts from noon).
    void SetHour(float hour) { sky.time = std::fmod(hour + 12.0f, 24.0f) / 24.0f; }
};

TEST_F(SoundVobTest, SphereIsActiveInsideItsCube) {
    auto* s = AddSound("WIND", zVEC3(0, 0, 0));
    // No radius is set here, so the box shows the default of 1500 to each side.
    const zTBBox3D box = s->GetBBox3DWorld();
    EXPECT_EQ(box.mins, zVEC3(-1500, -1500, -1500));
    EXPECT_EQ(box.maxs, zVEC3(1500, 1500, 1500));
    EXPECT_EQ(static_cast<int>(s->GetVobType()), 2);
    EXPECT_FALSE(s->GetShowVisual());
    struct Case {
        zVEC3 cam;
        bool plays;
    };
    // The corner (1500, 1500, -1500) lies about 2598 from the centre and still plays, so the test
    // is against the box, faces included, and not against the distance. The cases alternate
    // between silent and playing, so each frame has to change the state left by the one before.
    for (const Case& c : {Case{{1501, 0, 0}, false}, Case{{1500, 1500, -1500}, true},
                          Case{{0, 1600, 0}, false}, Case{{-1499, 0, 0}, true}}) {
        CamAt(c.cam);
        Frame();
        EXPECT_EQ(s->IsSoundRunning() != 0, c.plays) << c.cam.GetString().ToChar();
    }
}

TEST_F(SoundVobTest, LoopingStartsUpdatesStopsAndRestarts) {
    auto* s = AddSound("WIND", zVEC3(0, 0, 0));
    EXPECT_EQ(sound.Take(), V{});
    CamAt(zVEC3(100, 0, 0));
    Frame();
    // The number after the sound's name is the handle that later move, update and stop calls refer
    // to. The starting frame also sends a first position update.
    EXPECT_EQ(sound.Take(), (V{"play:WIND:1 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0", "move:1"}));
    Frame();
    EXPECT_EQ(sound.Take(), (V{"move:1"}));
    CamAt(zVEC3(5000, 0, 0));
    Frame();
    EXPECT_EQ(sound.Take(), (V{"stop:1"}));
    // A second frame outside records nothing, because the stop is sent once on leaving and not
    // repeated.
    Frame();
    EXPECT_EQ(sound.Take(), V{});
    CamAt(zVEC3(0, 0, 0));
    Frame();
    // Coming back is a fresh start under a new handle, not a continuation of handle 1.
    EXPECT_EQ(sound.Take(), (V{"play:WIND:2 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0", "move:2"}));
    world->RemoveVob(s);
    EXPECT_EQ(sound.Take(), (V{"stop:2"})) << "removal stops it";
}

TEST_F(SoundVobTest, OncePlaysOnFirstEntryAndWhenTriggered) {
    auto* s = AddSound("bell.wav", zVEC3(0, 0, 0), zCVobSound::SOUND_MODE_ONCE);
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(sound.Take(), (V{"play:bell.wav:1 obs=0 vol=1 rad=1500 loop=0 cone=0 amb=0", "move:1"}));
    // Ends the first playback, so that the missing second start below cannot be put down to a
    // sound that is still running.
    sound.Finish(1);
    CamAt(zVEC3(9000, 0, 0));
    Frame();
    CamAt(zVEC3(0, 0, 0));
    Frame();
    // Only starts are counted, since leaving and entering may record other calls that do not
    // matter here.
    const V again = sound.Take();
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& c) { return c.rfind("play", 0) == 0; }),
              0)
        << "no second start on entering again";
    // The trigger starts the sound at once, with no frame in between, which is why no move call
    // follows the play. It also works after the single automatic start has been used up.
    s->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(sound.Take(), (V{"play:bell.wav:2 obs=0 vol=1 rad=1500 loop=0 cone=0 amb=0"}));
}

TEST_F(SoundVobTest, TriggeredSoundPlaysOutsideItsBoxUntilStopped) {
    auto* s = AddSound("WIND", zVEC3(0, 0, 0));
    // These three flags together make a vob that waits for its trigger. They are set before the
    // first frame, since otherwise the default start on entering the box would happen.
    s->soundStartOn = 0;
    s->soundAllowedToRun = 0;
    s->soundStartPending = 0;
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(sound.Take(), V{}) << "not allowed to run";
    CamAt(zVEC3(9000, 0, 0));
    Frame();
    s->OnTrigger(nullptr, nullptr);
    // Two frames far outside the box follow the trigger. A vob that stopped whatever plays out of
    // range would record a stop here.
    Frame();
    Frame();
    EXPECT_EQ(sound.Take(), (V{"play:WIND:1 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0"}));
    EXPECT_TRUE(s->IsSoundRunning());
    // Entering and leaving the box stops it.
    CamAt(zVEC3(0, 0, 0));
    Frame();
    CamAt(zVEC3(9000, 0, 0));
    Frame();
    // Entering finds the sound already running, so it records a move and no second play. Once the
    // vob has been active, leaving stops the sound as usual.
    EXPECT_EQ(sound.Take(), (V{"move:1", "stop:1"}));
    s->OnTrigger(nullptr, nullptr);
    // Both calls act immediately, so the start and the stop are recorded without a frame between
    // them.
    s->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(sound.Take(), (V{"play:WIND:2 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0", "stop:2"}));
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(sound.Take(), V{}) << "untriggered: no longer allowed";
}

TEST_F(SoundVobTest, RandomPausesLieBetweenThreeAndSevenSeconds) {
    // A fixed seed makes the pauses the same on each run.
    zSRand(7);
    auto* s = AddSound("BIRD", zVEC3(0, 0, 0), zCVobSound::SOUND_MODE_RANDOM);
    CamAt(zVEC3(0, 0, 0));
    std::vector<float> starts;
    // 6000 frames of 10 ms cover 60 seconds. Even with the longest pause of 7010 ms that gives
    // nine starts, so the demand for eight below does not depend on luck.
    for (int frame = 0; frame < 6000; ++frame) {
        Frame();
        for (const std::string& c : sound.Take())
            if (c.rfind("play", 0) == 0) {
                starts.push_back(ztimer.totalTimeFloat);
                EXPECT_NE(c.find("loop=0"), std::string::npos);
                // The sound is ended in the frame that started it, so the time between two starts
                // is the pause alone, without any playing time.
                sound.Finish(s->GetSoundHandle());
            }
        Advance(10);
    }
    ASSERT_GE(starts.size(), 8u);
    EXPECT_EQ(starts[0], 1000) << "the first random sound starts when the vob first becomes active";
    float shortest = 1e9f, longest = 0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const float pause = starts[i] - starts[i - 1];
        shortest = std::min(shortest, pause);
        longest = std::max(longest, pause);
    }
    EXPECT_GE(shortest, 3000);
    // The extra 10 ms is one frame: a pause that runs out between two frames is noticed in the
    // later one.
    EXPECT_LE(longest, 7010);
    EXPECT_LT(shortest, longest);
}

TEST_F(SoundVobTest, ObstructionFadesOverOneSecond) {
    auto* s = AddSound("WIND", zVEC3(0, 0, 0));
    s->soundHasObstruction = 1;
    CamAt(zVEC3(1000, 0, 0));
    Advance(100);
    Frame();
    EXPECT_EQ(sound.Take()[0], "play:WIND:1 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0");
    // A wall goes up between the sound and the camera (both faces).
    const zVEC3 a(500, -100, -100), b(500, 100, -100), c(500, 100, 100), d(500, -100, 100);
    // The same four corners are added in both windings, so the trace meets a face from either
    // side.
    AddLevelQuad(a, b, c, d);
    AddLevelQuad(d, c, b, a);
    std::vector<float> obs;
    // 25 frames of 100 ms leave room for up to one second until the next trace, one second of
    // fading and some frames at the full value.
    for (int i = 0; i < 25; ++i) {
        Advance(100);
        Frame();
        for (const std::string& call : sound.Take()) {
            const auto at = call.find("obs=");
            if (call.rfind("update", 0) == 0 && at != std::string::npos)
                obs.push_back(std::stof(call.substr(at + 4)));
        }
    }
    // The trace that sees the wall comes when the first second ends; from there the value
    // rises and reaches 1 one second later.
    ASSERT_EQ(obs.size(), 25u);
    auto firstAbove = std::find_if(obs.begin(), obs.end(), [](float v) { return v > 0; });
    ASSERT_NE(firstAbove, obs.end());
    // Index of the last value before the rise, that is, the frame of the trace. If obs[10] is the
    // first value above 0, traceAt is 9 and obs[19] has to be exactly 1.
    const std::ptrdiff_t traceAt = (firstAbove - obs.begin()) - 1;
    EXPECT_EQ(obs[static_cast<std::size_t>(traceAt)], 0);
    ASSERT_LT(traceAt + 10, static_cast<std::ptrdiff_t>(obs.size()));
    for (auto i = traceAt + 1; i <= traceAt + 10; ++i)
        EXPECT_GT(obs[static_cast<std::size_t>(i)], obs[static_cast<std::size_t>(i - 1)]);
    EXPECT_LT(obs[static_cast<std::size_t>(traceAt + 9)], 1.0f);
    EXPECT_EQ(obs[static_cast<std::size_t>(traceAt + 10)], 1.0f) << "ten frames of 100 ms after the trace";
    EXPECT_EQ(obs.back(), 1.0f);
    EXPECT_NE(s->GetDebugDescString().ToStdString().find("obs: 1"), std::string::npos)
        << s->GetDebugDescString().ToChar();
}

TEST_F(SoundVobTest, EllipsoidVolumeFollowsItsShape) {
    auto* s = new zCVobSound;
    s->soundVolType = zCVobSound::SOUND_VOLTYPE_ELLIPSOID;
    s->soundVolume = 80;
    s->SetSound("WIND");
    zTBBox3D box;
    // Half the side lengths are 500, 50 and 50, so the shape is ten times longer along x than
    // across.
    box.mins = zVEC3(-500, -50, -50);
    box.maxs = zVEC3(500, 50, 50);
    s->SetBBox3DLocal(box);
    s->SetPositionWorld(zVEC3(0, 0, 0)); // ends a movement: the radius becomes half the longest side
    world->AddVob(s);
    vobs.push_back(s);
    EXPECT_EQ(s->soundRadius, 500);
    struct Case {
        zVEC3 cam;
        float volume;
    };
    // The full volume is 80 percent, 0.8. Along x the shape reaches 500, the whole radius, and
    // keeps 0.8; along y it reaches 50, which leaves 0.8 * 50 / 500 = 0.08. At (250, 25, 0) both
    // axes are half used and weigh the same, giving 0.8 * 275 / 500 = 0.44. The centre has no
    // direction and gets the full volume.
    for (const Case& c : {Case{{250, 0, 0}, 0.8f}, Case{{0, 25, 0}, 0.08f}, Case{{0, 0, 0}, 0.8f},
                          Case{{250, 25, 0}, 0.8f * (500 * 0.5f + 50 * 0.5f) / 1.0f / 500}}) {
        CamAt(c.cam);
        EXPECT_NEAR(s->CalcVolumeScale(), c.volume, 1e-5f) << c.cam.GetString().ToChar();
    }
    sound.Take();
    CamAt(zVEC3(0, 25, 0));
    Frame();
    const V calls = sound.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("vol=0.08 rad=500"), std::string::npos) << calls[0];
    // The frame update carries volume and radius here, where a plain sphere sends a bare move,
    // because the volume changes with the camera's direction.
    EXPECT_EQ(calls[1].rfind("update:1 obs=0 vol=0.08 rad=500", 0), 0u) << calls[1];
}

TEST_F(SoundVobTest, EffectsThatLoadLateAndMissingSystems) {
    sound.unloadable.insert("FAR");
    auto* s = AddSound("FAR", zVEC3(0, 0, 0));
    // The effect object exists although its data did not load, so a pointer that is not null does
    // not mean the sound can play.
    EXPECT_NE(s->GetSoundFX(), nullptr);
    CamAt(zVEC3(0, 0, 0));
    Frame();
    Frame();
    EXPECT_EQ(sound.Take(), V{}) << "an effect whose data did not load does not play";
    // Nothing is set on the vob again. The next frame inside the box tries once more and succeeds.
    static_cast<ZoneSoundFX*>(s->GetSoundFX())->loadable = 1;
    Frame();
    EXPECT_EQ(sound.Take(), (V{"play:FAR:1 obs=0 vol=1 rad=1500 loop=1 cone=0 amb=0", "move:1"}));

    sound.missing.insert("NONE");
    auto* none = AddSound("NONE", zVEC3(0, 0, 0));
    EXPECT_EQ(none->GetSoundFX(), nullptr);
    Frame();
    EXPECT_FALSE(none->IsSoundRunning());

    // Without a sound system nothing loads or plays; the flags still change.
    zsound = nullptr;
    // This vob enters neither the world nor vobs, so the test releases it itself.
    auto* quiet = new zCVobSound;
    quiet->SetSound("WIND");
    EXPECT_EQ(quiet->GetSoundFX(), nullptr);
    quiet->OnTrigger(nullptr, nullptr);
    EXPECT_TRUE(quiet->IsAllowedToRun());
    EXPECT_FALSE(quiet->IsSoundRunning());
    quiet->OnUntrigger(nullptr, nullptr);
    EXPECT_FALSE(quiet->IsAllowedToRun());
    quiet->Release();
    // zsound is global and has to point at the recorder again before anything else uses it.
    zsound = &sound;
}

TEST(SoundDaytime, TimeFraction) {
    struct Case {
        float start, end, time;
        int inside;
        float frac;
    };
    // The fraction is the time since the start divided by the window's length, and both ends count
    // as inside. For 22 to 4 the length is 6 hours, and 1 o'clock is 3 hours in, giving 0.5.
    // Outside the window the fraction still gets a value, above 1 or below 0: 21 o'clock in 8 to
    // 20 gives 13 / 12.
    const Case cases[] = {
        {8, 20, 14, 1, 0.5f}, {8, 20, 8, 1, 0},         {8, 20, 20, 1, 1},       {8, 20, 21, 0, 13.0f / 12},
        {22, 4, 1, 1, 0.5f},  {22, 4, 23, 1, 1.0f / 6}, {22, 4, 5, 0, 7.0f / 6}, {4, 22, 1, 0, -3.0f / 18},
    };
    for (const Case& c : cases) {
        float frac = -99;
        EXPECT_EQ(zCVobSoundDaytime::CalcTimeFrac(c.start, c.end, c.time, frac), c.inside)
            << c.start << ".." << c.end << " at " << c.time;
        EXPECT_NEAR(frac, c.frac, 1e-5f);
    }
    float frac = -99;
    // Callers have to look at the result before using the fraction, since here it keeps its old
    // content.
    EXPECT_EQ(zCVobSoundDaytime::CalcTimeFrac(6, 6, 6, frac), 0);
    EXPECT_EQ(frac, -99) << "a window of length 0 leaves the fraction unset";
}

TEST_F(SoundVobTest, DaytimeWindowOverMidnightWithFadesAndSecondSound) {
    auto* s = new zCVobSoundDaytime;
    s->soundStartTime = 22;
    s->soundEndTime = 4;
    s->SetSound("NIGHT");
    world->AddVob(s);
    vobs.push_back(s);
    sound.Take();
    CamAt(zVEC3(0, 0, 0));
    // One o'clock is 3 of 6 hours into the window, well away from both fades.
    SetHour(1);
    Frame();
    V calls = sound.Take();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("play:NIGHT:1", 0), 0u) << "the window runs over midnight";

    // In the first tenth (22:00 to 22:36) the sound fades in.
    SetHour(22.3f); // frac 0.05
    Frame();
    calls = sound.Take();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].rfind("update:1 obs=0 vol=", 0), 0u) << calls[0];
    // The volume rises linearly over the first tenth, so a fraction of 0.05 gives half of it. The
    // handle is still 1: a fade updates the running sound and does not restart it.
    EXPECT_NEAR(std::stof(calls[0].substr(calls[0].find("vol=") + 4)), 0.5f, 1e-4f) << calls[0];

    // Without a second sound the vob is silent outside its window.
    SetHour(12);
    Frame();
    EXPECT_EQ(sound.Take(), (V{"stop:1"}));
    EXPECT_EQ(s->GetActiveSection(), 0);

    // With one, the second sound plays outside the window, and the first again inside.
    s->soundName2 = "DAY";
    Frame();
    calls = sound.Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "loadscript:DAY");
    EXPECT_EQ(calls[1].rfind("play:DAY:2", 0), 0u) << calls[1];
    EXPECT_EQ(s->GetActiveSection(), 1);
    SetHour(2);
    Frame();
    calls = sound.Take();
    ASSERT_GE(calls.size(), 2u);
    // The old section's sound is stopped before the new one starts. NIGHT was loaded earlier, so
    // no load call comes between them.
    EXPECT_EQ(calls[0], "stop:2");
    EXPECT_EQ(calls[1].rfind("play:NIGHT:3", 0), 0u) << calls[1];
    EXPECT_NE(s->GetDebugDescString().ToStdString().find(", seg: 0"), std::string::npos);

    // Without a sky nothing changes.
    zCSkyControler::s_activeSkyControler = nullptr;
    Frame();
    EXPECT_EQ(sound.Take(), V{});
}

// Replaces the first match and returns the text unchanged when there is none. A renamed entry
// would then leave the good value in place, and the range checks would fail.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST_F(SoundVobTest, ArchiveEntriesInPlainFilesAndSaveGames) {
    auto* s = new zCVobSoundDaytime;
    s->soundMode = zCVobSound::SOUND_MODE_RANDOM;
    s->soundRadius = 700;
    s->soundStartTime = 6;
    s->soundEndTime = 18;
    s->soundName2 = "DAY";
    s->SetSound("NIGHT");
    const std::string plain = arcfix::WriteToMemory(s, zARC_MODE_ASCII, 0);
    for (const char* e : {"sndMode=enum:2", "sndRadius=float:700", "sndName=string:NIGHT",
                          "sndStartTime=float:6", "sndName2=string:DAY", "{Sound}", "{SoundDaytime}"})
        EXPECT_NE(plain.find(e), std::string::npos) << e << "\n" << plain;
    EXPECT_EQ(plain.find("soundIsRunning"), std::string::npos);

    sound.Take();
    auto* back = static_cast<zCVobSoundDaytime*>(arcfix::ReadFromMemory(plain));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->soundMode, zCVobSound::SOUND_MODE_RANDOM);
    EXPECT_EQ(back->GetBBox3DLocal().maxs, zVEC3(700, 700, 700)) << "a sphere takes its cube";
    // Reading loads the first sound only. DAY waits until its section becomes active.
    EXPECT_EQ(sound.Take(), (V{"loadscript:NIGHT"}));
    EXPECT_TRUE(back->IsAllowedToRun());
    EXPECT_TRUE(back->traceRayIgnored);
    back->Release();

    // Out-of-range values from a file: the mode plays as LOOPING, the times stay in the day.
    std::string bad = Replace(plain, "sndMode=enum:2", "sndMode=enum:9");
    bad = Replace(bad, "sndStartTime=float:6", "sndStartTime=float:-3");
    bad = Replace(bad, "sndEndTime=float:18", "sndEndTime=float:30");
    back = static_cast<zCVobSoundDaytime*>(arcfix::ReadFromMemory(bad));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->soundMode, zCVobSound::SOUND_MODE_LOOPING);
    EXPECT_EQ(back->soundStartTime, 0);
    EXPECT_EQ(back->soundEndTime, 24);
    back->Release();

    // A save game keeps whether it ran and whether it may run.
    s->soundAllowedToRun = 0;
    const std::string saved = arcfix::WriteToMemory(s, zARC_MODE_ASCII, 1);
    EXPECT_NE(saved.find("soundIsRunning=bool:0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("soundAllowedToRun=bool:0"), std::string::npos);
    back = static_cast<zCVobSoundDaytime*>(arcfix::ReadFromMemory(saved));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsAllowedToRun());
    back->Release();
    s->Release();
}

} // namespace
