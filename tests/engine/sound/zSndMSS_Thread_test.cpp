// Effects cached in on the resource manager's loader thread and out on the main thread while
// the main thread plays and updates sounds of the same waves (run under ThreadSanitizer too).
#include "tests/engine/sound/sound_fixture.h"

#include "engine/base/zResource.h"

#include <chrono>
#include <thread>

namespace sndtest {
namespace {

using Threads = SoundTest;

TEST_F(Threads, EffectsLoadOnTheLoaderThreadWhileSoundsPlay) {
    for (int i = 0; i < 6; ++i)
        WriteWave("W" + std::to_string(i) + ".WAV",
                  wavetest::Tone(22050, 2205 + 500 * i, 300.0f + 50.0f * float(i)));
    zresMan = new zCResourceManager;
    ASSERT_EQ(zresMan->GetThreadingEnabled(), 1);
    // effects of their own waves, and effects sharing one wave with another
    std::vector<zCSoundFX*> fx;
    for (int i = 0; i < 6; ++i)
        fx.push_back(sys->LoadSoundFX("w" + zSTRING(i) + ".wav"));
    fx.push_back(sys->LoadSoundFXScript("TONE"));
    fx.push_back(sys->LoadSoundFXScript("TONE2"));
    zCVob* vob = AddVob(zVEC3(200, 0, 0));
    std::vector<zTSoundHandle> handles;
    for (int round = 0; round < 120; ++round) {
        for (std::size_t i = round % 2; i < fx.size(); i += 2)
            fx[i]->CacheIn(0.5f); // queued for the loader thread
        zCSoundFX* a = fx[std::size_t(round) % fx.size()];
        zCSoundFX* b = fx[std::size_t(round * 5 + 3) % fx.size()];
        handles.push_back(sys->PlaySound(a, 0));
        handles.push_back(sys->PlaySound3D(b, vob, 0, nullptr));
        NextFrame();
        for (zTSoundHandle h : handles)
            sys->UpdateSound3D(h, nullptr);
        sys->DoSoundUpdate();
        zresMan->DoFrameActivity();
        if (round % 10 == 9) {
            // the sounds go, their effects may be evicted while the loader holds others
            sys->StopAllSounds();
            handles.clear();
            sys->DoSoundUpdate();
            zresMan->PurgeCaches(&zCSoundFX::classDef);
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (zresMan->GetNumQueued() > 0 && std::chrono::steady_clock::now() < until) {
        zresMan->DoFrameActivity();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sys->StopAllSounds();
    sys->DoSoundUpdate();
    zresMan->PurgeCaches(nullptr);
    // every wave is out of memory again, and counted so
    for (zCSoundFX* f : fx) {
        EXPECT_NE(f->GetCacheState(), zRES_CACHED_IN);
        for (zCSndChannel* ch : static_cast<zCSndFX_MSS*>(f)->channels)
            for (zCSndFrame* frame : ch->frames)
                if (frame->wave) {
                    EXPECT_EQ(frame->wave->data, nullptr) << frame->wave->GetName().ToChar();
                }
    }
    EXPECT_EQ(sys->GetUsedSoundMem(), 0);
    for (zCSoundFX* f : fx)
        f->Release();
    delete zresMan;
    zresMan = nullptr;
}

} // namespace
} // namespace sndtest
