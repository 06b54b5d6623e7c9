/*
 * Code under test reaches its surroundings through globals, and SetUp points those at the fakes
 * held as members of the fixture. A test fills plain fields of a fake first, runs the shell code,
 * then reads back what the fake recorded. Many recorded numbers start at -1, which stands for a
 * call that never came. TearDown takes the globals away again, and Restart chains both around a
 * rebuilt options object so that one test can run many cases. Helpers on the fixture write and
 * read saved options and count log lines.
 */
#pragma once
// The game shell's options code against fakes: a renderer with a mode and device list and
// capabilities, a sound system with script effects and 3D providers, an input device that
// records the mouse settings, and a game link that records what the game would receive. The
// fixture installs them over a fresh options object in a scratch directory and captures the log.
#include <gtest/gtest.h>

#include "game/shell/oGameLink.h"
#include "engine/startup/zEngine.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zMusic.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/ui/zViewDraw.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/support/logcapture.h"
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <new>
#include <map>
#include <string>
#include <cstdint>
#include <vector>

namespace shelltest {

struct FakeRenderer : rndstub::StubRenderer {
    int tnl = 1;
    int blendStages = 3;
    // 64 MB, the amount that scores exactly 1.0 for texture memory.
    int texMem = 64 << 20;
    std::vector<zTRnd_VidModeInfo> modes;
    std::vector<std::string> devices;
    int activeMode = 0;
    std::vector<int> radialFog; // every SetRadialFog
    std::vector<int> setModes;  // every Vid_SetMode by index
    float gamma = -1, contrast = -1, brightness = -1;

    // Capabilities other than these two are reported as 0. The fields are read on each query, so a
    // test can change them at any time.
    int HasCapability(const zTRnd_Capability cap) const override {
        return cap == zRND_CAP_TNL ? tnl : (cap == zRND_CAP_MAX_BLEND_STAGES ? blendStages : 0);
    }
    int GetTotalTextureMem() override { return texMem; }
    void SetRadialFog(int on) override { radialFog.push_back(on); }
    int Vid_GetNumDevices() override { return static_cast<int>(devices.size()); }
    int Vid_GetDeviceInfo(zTRnd_DeviceInfo& info, int d) override {
        // at() throws std::out_of_range for an index outside the list, so a wrong device number
        // fails the test instead of reading past the end.
        info.deviceName = devices.at(static_cast<size_t>(d)).c_str();
        return 1;
    }
    int Vid_GetNumModes() override { return static_cast<int>(modes.size()); }
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int m) override {
        // Unlike the device query, a bad index is an ordinary answer here: 0, with info left as it
        // was.
        if (m < 0 || m >= static_cast<int>(modes.size())) return 0;
        info = modes[static_cast<size_t>(m)];
        return 1;
    }
    int Vid_GetActiveModeNr() override { return activeMode; }
    // A back buffer in memory that the video players lock (32 bits, blue in the lowest byte,
    // unless a test says otherwise); blits are counted.
    std::uint32_t lockW = 640, lockH = 480, lockBits = 32;
    std::uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    bool lockFails = false;
    std::vector<std::uint8_t> backBuffer;
    int blits = 0;
    // A failed lock returns 0 and leaves the descriptor untouched. After a good one the pixels
    // stay in backBuffer, where a test can read them; the pointer handed out holds until a later
    // lock with a larger size reallocates the buffer.
    int Vid_Lock(zTRndSurfaceDesc& d) override {
        if (lockFails) return 0;
        // Bits are rounded up to whole bytes and rows have no padding: 640 pixels at 32 bits give
        // 2560 bytes, and 15 bits would count as 2 bytes per pixel.
        const std::uint32_t pitch = lockW * ((lockBits + 7) / 8);
        backBuffer.resize(static_cast<std::size_t>(pitch) * lockH);
        d.bufferPtr = backBuffer.data();
        d.bytePitch = pitch;
        d.pixelWidth = lockW;
        d.pixelHeight = lockH;
        d.bitsPerPixel = lockBits;
        d.redMask = redMask, d.greenMask = greenMask, d.blueMask = blueMask;
        return 1;
    }
    void Vid_Blit(int, RECT*, RECT*) override { ++blits; }
    int Vid_Unlock() override { return 1; }
    using zCRenderer::Vid_SetMode;
    // Any index is accepted without a look at modes, and Vid_GetActiveModeNr reports it from then
    // on. The using line keeps the base's other overloads visible, which this override would
    // otherwise hide.
    int Vid_SetMode(int mode, HWND*) override {
        setModes.push_back(mode);
        activeMode = mode;
        return 1;
    }
    // The order is gamma, contrast, brightness; just the last call is kept.
    void Vid_SetGammaCorrection(float g, float c, float b) override {
        gamma = g, contrast = c, brightness = b;
    }
};

struct FakeSound : zCSoundSystemDummy {
    // Null until SetUp attaches the fixture's list; SetMasterVolume records nothing before that.
    std::vector<float>* volumes = nullptr; // the master volumes set, in order
    std::vector<std::string> scriptEffects; // what LoadSoundFXScript finds
    // Holds one reference to each effect handed out, so the pointers used as keys stay valid until
    // the destructor releases them.
    std::map<zCSoundFX*, std::string> loaded;
    std::vector<std::string> played;
    int providerChoice = 0; // 0: no provider has a name (no choice)
    std::vector<std::string> providers;
    int provider = -1, speaker = -1;

    ~FakeSound() override {
        for (auto& l : loaded)
            l.first->Release();
    }
    zCSoundFX* LoadSoundFX(const zSTRING&) override { return nullptr; }
    // Names must match exactly, and an unknown one gives null. Each successful load makes a new
    // effect, so loading one name twice adds two entries.
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        for (const std::string& e : scriptEffects) {
            if (e != name.ToStdString()) continue;
            auto* sfx = new zCSoundFX;
            sfx->AddRef(); // the fake keeps one for the record
            loaded[sfx] = e;
            return sfx;
        }
        return nullptr;
    }
    zTSoundHandle PlaySound(zCSoundFX* sfx, int slot) override {
        // Recorded as name@slot: effect "A" in slot 2 becomes "A@2". An effect this fake did not
        // create, or null, is recorded as "?".
        played.push_back(loaded.count(sfx) ? loaded[sfx] + "@" + std::to_string(slot) : "?");
        return 1;
    }
    int GetNumProvider() override { return static_cast<int>(providers.size()); }
    const zSTRING* GetProviderName(int p) override {
        // GetNumProvider still reports the full count in this case; it is the missing names that
        // mean no choice.
        if (!providerChoice) return nullptr;
        // The caller gets a pointer to the string, so it must live in a member. It stays good as
        // long as the number of providers does not change.
        names.resize(providers.size());
        names.at(static_cast<size_t>(p)) = providers.at(static_cast<size_t>(p)).c_str();
        return &names.at(static_cast<size_t>(p));
    }
    int SetProvider(int p) override {
        provider = p;
        return 1;
    }
    void SetSpeakerType(zTSpeakerType t) override { speaker = t; }
    void SetMasterVolume(float v) override {
        if (volumes) volumes->push_back(v);
    }
    std::vector<zSTRING> names;
};

// The music volumes set, in order.
struct FakeMusic : zCMusicSys_Dummy {
    std::vector<float>* volumes = nullptr;
    void SetVolume(float v) override {
        // The base still sees the volume, so the dummy's own handling of it is kept besides the
        // record.
        zCMusicSys_Dummy::SetVolume(v);
        if (volumes) volumes->push_back(v);
    }
};

struct FakeInput : zCInput {
    int mouse = -1;
    float sensX = -1, sensY = -1;
    void ProcessInputEvents() override {}
    void SetDeviceEnabled(zTInputDevice device, int on) override {
        // Switching other devices is ignored, so mouse holds the last mouse call alone.
        if (device == zINPUT_MOUSE) mouse = on;
    }
    void SetMouseSensitivity(float x, float y) override { sensX = x, sensY = y; }
};

// By default there is a session and a music system but no world. Single numbers keep the last
// call, while the vectors keep every call in order.
struct FakeGame : oCGameLink {
    bool session = true;
    zCWorld* world = nullptr;
    bool music = true;
    int sessionViews = 0, infoViews = 0;
    int oldControls = -1, blood = -1;
    float reverb = -1;
    int talk[4] = {-1, -1, -1, -1};
    int melee = -1, interact = -1;
    std::vector<int> disableMusic, autochange;
    std::vector<std::string> videos;

    bool HasSession() override { return session; }
    zCWorld* GetSessionWorld() override { return world; }
    void UpdateSessionViewSettings() override { ++sessionViews; }
    void SetUseOldControls(int on) override { oldControls = on; }
    void SetSpeechReverb(float l) override { reverb = l; }
    void SetBloodMode(int m) override { blood = m; }
    void SetTalkBoxes(int a, int p, int am, int n) override {
        talk[0] = a, talk[1] = p, talk[2] = am, talk[3] = n;
    }
    void SetFocusHighlight(int m, int i) override { melee = m, interact = i; }
    void UpdateInfoManagerViews() override { ++infoViews; }
    bool HasMusicSystem() override { return music; }
    void DisableMusicSystem(int d) override { disableMusic.push_back(d); }
    void SetMusicZoneAutochange(int on) override { autochange.push_back(on); }
    int PlayVideo(const zSTRING& name) override {
        videos.push_back(name.ToStdString());
        return 1;
    }
};

class ShellTest : public ::testing::Test {
public:
    testsupport::ScratchTree tree;
    zCOption* savedOptions = nullptr;
    zCOption options;
    FakeRenderer rnd;
    FakeSound snd;
    FakeMusic music;
    FakeInput input;
    FakeGame game;
    testsupport::LogCapture log;
    // Static, so the lists are shared by all tests of the fixture and outlive the fakes that point
    // to them; SetUp empties them.
    static inline std::vector<float> soundVolumes, musicVolumes;

    void SetUp() override {
        // the shell logs at level 3
        zerr.SetFilterLevel(10);
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        tree.root = testsupport::ScratchDir("gameshell");
        zFILE::SetRootDirectory(zSTRING(tree.root.c_str()));
        // The previous options object is remembered here and put back by TearDown, so SetUp must
        // not run twice without a TearDown between, or the pointer would be lost.
        savedOptions = zoptions;
        zoptions = &options;
        zrenderer = &rnd;
        zsound = &snd;
        zinput = &input;
        oCGameLink::S_SetActive(&game);
        soundVolumes.clear();
        musicVolumes.clear();
        snd.volumes = &soundVolumes;
        music.volumes = &musicVolumes;
        zmusic = &music;
    }
    void TearDown() override {
        zmusic = nullptr;
        oCGameLink::S_SetActive(nullptr);
        // The screen goes while renderer, sound and input are still installed. Deleting null does
        // nothing, so tests that never made a screen pass through here too.
        delete screen;
        screen = nullptr;
        zCViewDraw::CleanupScreen();
        zinput = nullptr;
        zsound = nullptr;
        zrenderer = nullptr;
        zoptions = savedOptions;
        // Directory listings cached from this scratch tree must not be found by the next test
        // under its own root.
        zFILE::FlushDirectoryCache();
    }

    // Everything back to a fresh start within one test (table cases).
    void Restart() {
        // TearDown comes first so that zoptions no longer points at the options object when it is
        // destroyed.
        TearDown();
        // Destroying and rebuilding in place keeps the address, and the fixture's own destructor
        // later finds a live object. Nothing may use options between these two lines.
        options.~zCOption();
        new (&options) zCOption();
        // Records and the active mode are put back, but what describes the machine stays: modes,
        // devices, tnl, blendStages, texMem, script effects and providers. Table cases that vary
        // those must set them each time.
        rnd.radialFog.clear();
        rnd.setModes.clear();
        rnd.activeMode = 0;
        rnd.gamma = rnd.contrast = rnd.brightness = -1;
        // Assigning keeps the object's address; it also returns session, world and music to their
        // defaults.
        game = FakeGame();
        input.mouse = -1, input.sensX = input.sensY = -1;
        snd.provider = snd.speaker = -1;
        snd.played.clear();
        SetUp();
        // Last, so that lines logged by TearDown and SetUp are not counted for the next case.
        log.lines.clear();
    }
    // Log lines holding the text; a leading author tag ("B: ") may stand apart from the rest
    // by the indentation of a log block.
    int Logged(const std::string& text) const {
        // "B: SYS: x" splits into the tag "B: " and the rest "SYS: x"; the length check makes sure
        // the rest is not empty.
        const bool tagged = text.size() > 3 && text[1] == ':' && text[2] == ' ';
        const std::string tag = tagged ? text.substr(0, 3) : std::string();
        const std::string rest = tagged ? text.substr(3) : text;
        int n = 0;
        for (const std::string& l : log.lines) {
            const size_t at = l.find(rest);
            if (at == std::string::npos) continue;
            // The tag must stand before the rest: in "B:   SYS: x" they are at 0 and 5, which
            // counts. A missing tag gives npos, the largest size_t, and so fails the comparison. A
            // line counts once however often it holds the text.
            if (!tagged || l.find(tag) < at) ++n;
        }
        return n;
    }
    // Stores a value as the options file would hold it (saved and live).
    void Set(const char* sec, const char* key, const std::string& value) {
        options.WriteString(sec, key, value.c_str(), 0);
    }
    std::string Saved(const char* sec, const char* key) {
        zCOptionEntry* e = options.GetEntry(sec, key);
        return e ? e->GetSavedValue().ToStdString() : std::string("<missing>");
    }
    float SavedReal(const char* sec, const char* key) {
        // A missing entry reads as 0, since strtof finds no number in "<missing>"; use Saved to
        // tell it from a stored 0.
        return std::strtof(Saved(sec, key).c_str(), nullptr);
    }
    static zTRnd_VidModeInfo Mode(int w, int h, int bpp) { return zTRnd_VidModeInfo{w, h, bpp, 0}; }
};

} // namespace shelltest
