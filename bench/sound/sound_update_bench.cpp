// 200 active 3D sounds updated per frame: every vob moves on its circle, the world's frame
// advances and zCSndSys_MSS::UpdateSound3D runs for each sound (listener space, distance
// volume, automatic obstruction, distances, velocity and the library calls), against the
// reference: the same vobs moved, the values their motion changes worked out directly (position,
// velocity, near distance) and set on the same OpenAL sources with plain OpenAL calls. OpenAL's null
// output; its mixer is paused while the sides are timed, so both count only what they do.
// Processor time of the whole process; the figure is the median of the per-round ratios of
// interleaved rounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "platform/soundlib/soundlib_bench.h"

namespace {

// Times two ways of updating the same playing sounds, on one scene that is built at the first
// request and then shared. The set-up writes a small game data tree into a temporary directory,
// starts the sound system on it and plays one looping effect on each vob. Both frame functions
// first advance the same angle and clock, so they do equal motion work and each picks up where the
// other stopped. The scene has to exist and report ok before a frame runs, and mixing is paused
// around the timed loops. The effect and the sound system are torn down last, since nothing
// rebuilds them.
constexpr int kSounds = 200;
constexpr int kFramesPerRound = 200;
constexpr int kRounds = 7;
constexpr float kRadius = 5000.0f;

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One second of a looping 440 Hz tone, mono 16-bit at 22050 Hz.
std::string ToneWave() {
    std::string data;
    for (int i = 0; i < 22050; ++i) {
        const int v = static_cast<int>(8000.0 * std::sin(6.2831853 * 440.0 * i / 22050.0));
        // Low byte first, as WAV stores samples: v = -2 becomes 254, 255. The tone makes exactly
        // 440 whole turns in the 22050 samples, so the loop joins without a step.
        data += static_cast<char>(v & 255);
        data += static_cast<char>((v >> 8) & 255);
    }
    auto u32 = [](std::uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 255);
        return s;
    };
    // The explicit length 4 is needed because these literals contain zero bytes, at which a plain
    // C string would end. The block comes to 16 bytes.
    const std::string fmt =
        std::string("\x01\x00\x01\x00", 4) + u32(22050) + u32(44100) + std::string("\x02\x00\x10\x00", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 16 for the format chunk
    // and 8 + 44100 for the data give 44136.
    return "RIFF" + u32(static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size())) + "WAVEfmt " +
           u32(static_cast<std::uint32_t>(fmt.size())) + fmt + "data" +
           u32(static_cast<std::uint32_t>(data.size())) + data;
}

struct Scene {
    std::unique_ptr<zCWorld> world;
    zCSndSys_MSS* sys = nullptr;
    zCSoundFX* hum = nullptr;
    zCVob* listener = nullptr;
    std::vector<zCVob*> vobs;
    // Index i means the same sound in these vectors and in vobs, handles, values and lastPos.
    std::vector<float> radius, speed, height;
    std::vector<zTSoundHandle> handles;
    std::vector<soundlib::BenchSourceValues> values;
    std::vector<zVEC3> lastPos;
    // Clock and positions of the last reference frame; engine frames leave both untouched.
    float lastTime = 0;
    float angle = 0;
    // Stays false if the effect does not load or any sound lacks a sample, so callers test it
    // before using the rest.
    bool ok = false;
};

Scene* GetScene() {
    // The static initialiser runs once, and a failed set-up is kept too, not tried again. The
    // Scene is never deleted, so its world is not destroyed at exit.
    static Scene* scene = [] {
        auto* s = new Scene;
        soundlib::BenchUseNullOutput();
        zerr.SetFilterLevel(-1);
        // The random suffix keeps runs at the same time out of each other's directory.
        const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                           ("korvad-sound-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(root);
        // The class script is listed before the script whose instance is built on C_SFX_DEF.
        WriteFile(root / "SCRIPTS/SYSTEM/SFX.SRC", "SFX\\SFXCLASS.D\nSFX\\SFX.D\n");
        WriteFile(
            root / "SCRIPTS/SYSTEM/SFX/SFXCLASS.D",
            ReadFile(std::filesystem::path(KORVAD_SOURCE_DIR) / "demo/data/scripts/system/sfx/sfxclass.d"));
        WriteFile(root / "SCRIPTS/SYSTEM/SFX/SFX.D",
                  "instance HUM (C_SFX_DEF) { file = \"hum.wav\"; loop = 1; };\n");
        WriteFile(root / "SOUND/HUM.WAV", ToneWave());
        WriteFile(root / "SOUND/DEFAULT.WAV", ToneWave());
        std::filesystem::create_directories(root / "SCRIPTS/_COMPILED");
        zFILE::SetRootDirectory(zSTRING(root.string().c_str()));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        zoptions->SetDirString(DIR_SOUND, "\\SOUND\\");
        // Set before the sound system is created; 256 channels leave room for all 200 sounds at
        // once.
        soundlib::AIL_set_preference(soundlib::DIG_MIXER_CHANNELS, 256);
        s->world = std::make_unique<zCWorld>();
        s->listener = new zCVob;
        s->listener->SetCollDet(0);
        s->world->AddVob(s->listener);
        s->sys = new zCSndSys_MSS;
        zsound = s->sys;
        s->sys->SetListener(s->listener);
        s->hum = s->sys->LoadSoundFXScript("HUM");
        if (!s->hum) return s;
        // The fixed seed gives every run the same circles: radius 400 to 3399, height -200 to 199,
        // speed factor 0.20 to 1.19.
        std::mt19937 rnd(5);
        zCSoundSystem::zTSound3DParams p;
        p.radius = kRadius;
        for (int i = 0; i < kSounds; ++i) {
            auto* v = new zCVob;
            v->SetCollDet(0);
            s->radius.push_back(400.0f + float(rnd() % 3000));
            s->speed.push_back(0.2f + float(rnd() % 100) / 100.0f);
            s->height.push_back(float(rnd() % 400) - 200.0f);
            // This is the point for angle 0, where the scene's angle starts, so the first move is
            // an ordinary small step.
            v->SetPositionWorld(zVEC3(s->radius.back(), s->height.back(), 0));
            s->world->AddVob(v);
            s->vobs.push_back(v);
            s->lastPos.push_back(v->GetPositionWorld());
            s->handles.push_back(s->sys->PlaySound3D(s->hum, v, 0, &p));
        }
        int withSample = 0;
        for (zTSoundHandle h : s->handles) {
            zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(h));
            if (snd && snd->sample3D) ++withSample;
            soundlib::BenchSourceValues v;
            // A missing sound still gets an entry, which keeps the indices aligned; ok then comes
            // out false.
            v.sample = snd ? snd->sample3D : nullptr;
            s->values.push_back(v);
        }
        s->ok = withSample == kSounds;
        if (!s->ok) std::printf("sound: only %d of %d sounds have a sample\n", withSample, kSounds);
        return s;
    }();
    return scene;
}

// Every vob one step further on its circle, and the frame's clock.
void MoveVobs(Scene& s) {
    s.angle += 0.01f;
    for (int i = 0; i < kSounds; ++i) {
        const float a = s.angle * s.speed[std::size_t(i)];
        const float r = s.radius[std::size_t(i)];
        s.vobs[std::size_t(i)]->SetPositionWorld(
            zVEC3(r * std::cos(a), s.height[std::size_t(i)], r * std::sin(a)));
    }
    ++s.world->masterFrameCtr;
    ztimer.totalTimeFloat += 16.0f;
    ztimer.frameTimeFloat = 16.0f;
}

void OurFrame(Scene& s) {
    MoveVobs(s);
    for (zTSoundHandle h : s.handles)
        s.sys->UpdateSound3D(h, nullptr);
}

// The same values by hand: position (the listener stands at the origin unturned), velocity, and
// the near distance of the distance law: what the motion changes (volume, rate and the maximum
// distance stay as the play set them).
void ReferenceFrame(Scene& s) {
    MoveVobs(s);
    const float now = ztimer.totalTimeFloat, t = now - s.lastTime;
    for (int i = 0; i < kSounds; ++i) {
        soundlib::BenchSourceValues& v = s.values[std::size_t(i)];
        const zVEC3 p = s.vobs[std::size_t(i)]->GetPositionWorld();
        zVEC3& last = s.lastPos[std::size_t(i)];
        v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
        // The guard avoids a division by zero when the clock has not moved. After a round of 200
        // engine frames t is 201 * 16 = 3216, and the last position is equally old, so the result
        // is the mean velocity over that gap.
        const float k = t > 0 ? 1.0f / (t * 100.0f) : 0.0f;
        v.vel[0] = (p.x - last.x) * k, v.vel[1] = (p.y - last.y) * k, v.vel[2] = (p.z - last.z) * k;
        last = p;
        float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
        // m is the largest component and sum the other two together, used to estimate the length
        // without a square root.
        const float m = std::max(ax, std::max(ay, az)), sum = ax + ay + az - m;
        const float d = m - m / 16.0f + sum / 4.0f + sum / 8.0f, inner = 0.3f * kRadius;
        // Full inside 0.3 of the radius, then falling linearly. For p = (3000, 0, 0), d is 2812.5
        // and inner 1500, giving 1500 * (1 - 1312.5 / 3500) = 937.5.
        v.refDistance = d > inner ? inner * (1.0f - (d - inner) / (kRadius - inner)) : inner;
    }
    s.lastTime = now;
    soundlib::BenchSetDirect(s.values.data(), kSounds);
}

void BM_UpdateSound3D(benchmark::State& state) {
    // Fetched before the loop so that building the scene is not timed.
    Scene* s = GetScene();
    if (!s->ok) return state.SkipWithError("no scene");
    soundlib::BenchPauseMixing(true);
    for (auto _ : state)
        OurFrame(*s);
    soundlib::BenchPauseMixing(false);
}
BENCHMARK(BM_UpdateSound3D)->Unit(benchmark::kMicrosecond);

void BM_DirectOpenAL(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s->ok) return state.SkipWithError("no scene");
    soundlib::BenchPauseMixing(true);
    for (auto _ : state)
        ReferenceFrame(*s);
    soundlib::BenchPauseMixing(false);
}
BENCHMARK(BM_DirectOpenAL)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Builds the scene here if a filter kept both benchmarks from running.
    Scene* s = GetScene();
    if (!s->ok) {
        std::printf("sound: no scene\n");
        return 1;
    }
    soundlib::BenchPauseMixing(true);
    // Untimed warm-up, alternating the sides, which also brings the reference's last position and
    // time up to date.
    for (int i = 0; i < 20; i++)
        OurFrame(*s), ReferenceFrame(*s);
    korvad_bench::PrintMedianRatio(
        "200 active 3D sounds updated (UpdateSound3D) vs the same OpenAL source values set directly", kRounds,
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    OurFrame(*s);
            });
        },
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    ReferenceFrame(*s);
            });
        });
    soundlib::BenchPauseMixing(false);
    // The effect is released while the system that loaded it still exists, and the global pointer
    // is cleared before that system is deleted.
    s->hum->Release();
    zsound = nullptr;
    delete s->sys;
    benchmark::Shutdown();
    return 0;
}
