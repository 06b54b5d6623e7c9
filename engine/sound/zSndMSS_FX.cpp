// Sound effects: frames and channels, the effect resource with its variance, pitch and cache
// road, and the loading of effects by wave file name or script instance with alternatives and
// voices.
#include "engine/sound/zSndMSS.h"

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/script/zParser.h"

#include <cmath>

namespace {

// One semitone is a factor of the twelfth root of 2, so a pitch of 12 about doubles a rate and one
// of -12 about halves it.
constexpr float kSemitoneDown = 0.9438743f;
constexpr float kSemitoneUp = 1.0594631f;
// An offset with this exact value leaves the frame at the rate of its wave.
constexpr float kNoPitch = -999999.0f;

// The rate of the frame's wave; 0 without a known one. Under the pool's lock.
int WaveRate(const zCSndFrame& f) {
    return f.wave && f.wave->info ? static_cast<int>(f.wave->info->rate) : 0;
}

// Visits the frames of every channel, whether or not the channel is marked loaded.
template <class F> void ForEachFrame(zCSndFX_MSS& fx, F&& f) {
    for (zCSndChannel* ch : fx.channels)
        for (zCSndFrame* fr : ch->frames)
            f(*fr);
}

// Gives the effect without adding a reference; a caller that hands it on must call AddRef itself.
zCSndFX_MSS* FindEffect(const zSTRING& name) {
    zCObject* o = zCSoundFX::classDef.SearchHashTable(name);
    // The name table can return another class of object, so the class is checked before the cast.
    if (!o || !zCObject::CheckInheritance(&zCSndFX_MSS::classDef, o->_GetClassDef())) return nullptr;
    return static_cast<zCSndFX_MSS*>(o);
}

} // namespace

zCLASS_DEFINITION(zCSndFX_MSS, zCSoundFX, 0, 0);

// ---- zCSndFrame -----------------------------------------------------------------------------

zCSndFrame::zCSndFrame() = default;

zCSndFrame::~zCSndFrame() {
    // Active sounds keep a pointer to their frame, so they go first, while the frame and its wave
    // still exist.
    zCActiveSnd::RemoveSoundsByFrame(this);
    if (wave) zCWavePool::GetPool().ReleaseWave(wave);
    wave = nullptr;
}

// Starts from the rate of the wave, not from the current frequency, so repeated calls do not add
// up. With a rate of 22050, an offset of -12 gives about 11025.
void zCSndFrame::CalcPitchOffset(float p) {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    // The offset stays in the script data, where SetDefaultProperties reads it again for the next
    // play.
    script.pitchOffset = p;
    const int rate = WaveRate(*this);
    frequency = rate;
    if (p == kNoPitch) return;
    if (p < 0)
        frequency = static_cast<int>(float(rate) * std::pow(kSemitoneDown, std::fabs(p)));
    else if (p > 0)
        frequency = static_cast<int>(float(rate) * std::pow(kSemitoneUp, p));
}

// Picks a rate between v semitones below and v above the current frequency and returns it without
// storing it. With 44100 and a variance of 1 the range is about 41625 to 46722. It builds on the
// frequency that CalcPitchOffset left, so that must run first.
int zCSndFrame::CalcPitchVariance() {
    const float v = script.pitchVariance;
    if (v == 0) return frequency;
    const float lo = float(frequency) * std::pow(kSemitoneDown, v);
    const float hi = float(frequency) * std::pow(kSemitoneUp, v);
    // The factor is 1/32767, so a random value of 0 gives lo and 32767 gives hi; the 0.5 rounds to
    // the nearest whole rate.
    return static_cast<int>(lo + float(zRand()) * 0.000030518509f * (hi - lo) + 0.5f);
}

// Puts volume, pan and frequency back to the script's values. BeginPlay calls it before a play
// reads them, so values set earlier by SetVolume, SetPan or SetFrequency are replaced there.
void zCSndFrame::SetDefaultProperties() {
    actVolume = script.volume;
    pan = 64;
    float offset;
    {
        zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
        // The rate comes from the wave's info, so a wave without data is loaded before it is read.
        if (wave && wave->size == 0) wave->CacheIn();
        if (!wave || wave->size == 0) {
            // Without wave data there is no rate to shift, so the frequency is 0 and the pitch
            // step is left out.
            frequency = 0;
            return;
        }
        frequency = WaveRate(*this);
        // Copied under the lock, which ends with this block; CalcPitchOffset then takes the lock
        // itself.
        offset = script.pitchOffset;
    }
    CalcPitchOffset(offset);
}

// The first call looks the wave up by file name and keeps the pointer; later calls use that
// pointer.
void zCSndFrame::CacheIn() {
    zCWavePool& pool = zCWavePool::GetPool();
    zCCriticalSectionLock guard(pool.GetLock());
    if (wave)
        pool.CacheIn(wave);
    else
        wave = pool.CacheIn(script.file);
}

// The wave pointer is kept, so the next CacheIn needs no search by name.
void zCSndFrame::CacheOut() {
    zCWavePool& pool = zCWavePool::GetPool();
    zCCriticalSectionLock guard(pool.GetLock());
    pool.CacheOut(wave);
}

// ---- zCSndChannel ---------------------------------------------------------------------------

zCSndChannel::~zCSndChannel() {
    for (zCSndFrame* f : frames)
        delete f; // removes its sounds and lets its wave go
    frames.DeleteList();
}

// ---- zCSndFX_MSS ----------------------------------------------------------------------------

zCSndFX_MSS::~zCSndFX_MSS() {
    // A play and a load each hold a reference, so a count left here means that something still
    // points to the effect.
    if (refCtr != 0) zERR_FATAL("C: zSndMSS.cpp(zCSndFX_MSS:Destructor): Reference Counter not zero !");
    for (zCSndChannel* ch : channels)
        delete ch;
    channels.DeleteList();
}

int zCSndFX_MSS::LoadResourceData() {
    if (zerr.filter_level >= 8)
        zERR_MESSAGE(8, 0, "C: zCSndFX_MSS :: LoadResourceData() for " + GetObjectName());
    // Loads the waves of all voices and alternatives, since a later play may choose any of them.
    ForEachFrame(*this, [](zCSndFrame& f) { f.CacheIn(); });
    return 1;
}

int zCSndFX_MSS::ReleaseResourceData() {
    if (zerr.filter_level >= 9)
        zERR_MESSAGE(9, 0, "C: zCSndFX_MSS :: ReleaseResourceData() for " + GetObjectName());
    ForEachFrame(*this, [](zCSndFrame& f) { f.CacheOut(); });
    return 1;
}

// Adds up the wave sizes frame by frame; a wave that two frames share is counted twice.
int zCSndFX_MSS::GetResSizeBytes() {
    // asked by the resource manager while it loads the effect: it is being cached in already
    if (GetCacheState() != zRES_LOADING) CacheInNow();
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    int bytes = 0;
    ForEachFrame(*this, [&](zCSndFrame& f) {
        if (f.wave) bytes += f.wave->GetSize();
    });
    return bytes;
}

void zCSndFX_MSS::CacheInNow() {
    CacheIn(-1.0f);
}

int zCSndFX_MSS::GetNumChannelFrames(int channel) {
    if (channel < 0 || channel >= channels.GetNum()) return 0;
    return channels[channel]->frames.GetNum();
}

// A frame of -1 asks for a random alternative, and ChooseVariance then draws a new one at each
// play.
void zCSndFX_MSS::SetChannelFrame(int channel, int frame) {
    // Stored before the range check: a channel out of range stays set, and GetActFrame then
    // returns null, so nothing plays.
    actChannel = channel;
    reqFrame = frame;
    if (channel < 0 || channel >= channels.GetNum()) return;
    zCSndChannel* ch = channels[channel];
    const int n = ch->frames.GetNum();
    // With three frames the random value is scaled to 0 to 2 and rounded: 0 gives frame 0, 16384
    // gives 1 and 32767 gives 2. A given frame is not checked here but in GetActFrame.
    if (n >= 2)
        actFrame = frame == -1 ? static_cast<int>(float(zRand()) * float(n - 1) / 32767.0f + 0.5f) : frame;
    else
        actFrame = 0;
    ch->actFrame = actFrame;
}

void zCSndFX_MSS::ChooseVariance() {
    if (actChannel < 0 || actChannel >= channels.GetNum()) {
        actFrame = 0;
        return;
    }
    const int n = channels[actChannel]->frames.GetNum();
    // With fewer than two frames there is nothing to choose, and a requested frame is ignored.
    if (n < 2)
        actFrame = 0;
    else if (reqFrame != -1)
        actFrame = reqFrame;
    else
        actFrame = static_cast<int>(float(zRand()) * float(n - 1) / 32767.0f + 0.5f);
}

// The one place that checks both channel and frame numbers against the lists; callers must expect
// null.
zCSndFrame* zCSndFX_MSS::GetActFrame() {
    if (actChannel < 0 || actChannel >= channels.GetNum()) return nullptr;
    zCSndChannel* ch = channels[actChannel];
    if (actFrame < 0 || actFrame >= ch->frames.GetNum()) return nullptr;
    return ch->frames[actFrame];
}

float zCSndFX_MSS::GetPlayingTimeMSEC() {
    // The duration is read from the wave, which may not be there before the effect is cached in.
    CacheInNow();
    zCSndFrame* f = GetActFrame();
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    return f && f->wave ? f->wave->duration : 0.0f;
}

void zCSndFX_MSS::SetPan(float p) {
    // Maps -1 to 1 onto 0 to 127, and the special value -2 to the middle, 64. A plain 0 gives
    // 63.5, cut to 63.
    const int v = p == -2.0f ? 64 : static_cast<int>((p + 1.0f) / 2.0f * 127.0f);
    ForEachFrame(*this, [v](zCSndFrame& f) { f.pan = v; });
    pan = p;
}

void zCSndFX_MSS::SetVolume(float v) {
    if (v == -1.0f) v = 1.0f;
    // Scaled from the script's volume, not from the last result, so repeated calls do not
    // compound: a script volume of 100 at 0.5 gives 50.
    ForEachFrame(*this, [v](zCSndFrame& f) { f.actVolume = static_cast<int>(float(f.script.volume) * v); });
    volume = v;
}

void zCSndFX_MSS::SetFrequency(int f) {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    // With -1 each frame returns to the rate of its own wave, which is why the pool's lock is
    // held.
    ForEachFrame(*this, [f](zCSndFrame& fr) { fr.frequency = f == -1 ? WaveRate(fr) : f; });
    frequency = f;
}

void zCSndFX_MSS::SetLooping(int b) {
    // Changes the script data itself, so the setting holds for later plays too.
    ForEachFrame(*this, [b](zCSndFrame& f) { f.script.loop = b; });
}

int zCSndFX_MSS::IsLooping() {
    if (channels.IsEmpty() || channels[0]->frames.IsEmpty()) return 0;
    // The first frame speaks for the whole effect; SetLooping gives all frames the same value.
    return channels[0]->frames[0]->script.loop;
}

void zCSndFX_MSS::SetDefaultProperties() {
    ForEachFrame(*this, [](zCSndFrame& f) { f.SetDefaultProperties(); });
}

int zCSndFX_MSS::IsActive() {
    int active = 0;
    ForEachFrame(*this, [&](zCSndFrame& f) { active |= zCActiveSnd::GetFrameActive(&f); });
    return active;
}

// Takes back the in-use mark that BeginPlay sets, once none of the effect's waves is in the pool's
// list. Until then the mark stays.
void zCSndFX_MSS::CheckCanBeCachedOut() {
    if (!GetInUse()) return;
    zCWavePool& pool = zCWavePool::GetPool();
    zCCriticalSectionLock guard(pool.GetLock());
    bool playing = false;
    ForEachFrame(*this, [&](zCSndFrame& f) { playing = playing || (f.wave && pool.IsInList(f.wave)); });
    if (!playing) SetInUse(0);
}

void zCSndFX_MSS::NewFrame() {
    const zCArray<zCObject*>& living = zCSoundFX::classDef.objectList;
    for (int i = 0; i < living.GetNum(); ++i) {
        zCObject* o = living[i];
        // Compares the exact class, so effects of a derived class are passed over, unlike in
        // FindEffect.
        if (o->_GetClassDef() == &zCSndFX_MSS::classDef) static_cast<zCSndFX_MSS*>(o)->CheckCanBeCachedOut();
    }
}

void zCSndFX_MSS::CacheInActFrame() {
    if (zCSndFrame* f = GetActFrame()) f->CacheIn();
}

void zCSndFX_MSS::CacheOutActFrame() {
    if (zCSndFrame* f = GetActFrame()) f->CacheOut();
}

void zCSndFX_MSS::CacheInActChannel() {
    if (actChannel < 0 || actChannel >= channels.GetNum()) return;
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    // Works on waves that the frames already have; a frame that has not yet looked up its wave is
    // skipped.
    for (zCSndFrame* f : channels[actChannel]->frames)
        if (f->wave) f->wave->CacheIn();
}

void zCSndFX_MSS::CacheOutActChannel() {
    if (actChannel < 0 || actChannel >= channels.GetNum()) return;
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    for (zCSndFrame* f : channels[actChannel]->frames)
        if (f->wave) f->wave->CacheOut();
}

// LoadMulti has already built the frames of every voice, so this marks the channel as loaded, logs
// its alternatives and counts the use. A voice without a channel or script instance gives 0.
int zCSndFX_MSS::LoadChannel(int voice) {
    const zSTRING voiceName = GetObjectName() + "_V" + zSTRING(voice);
    if (voice < 0 || voice >= channels.GetNum()) {
        zerr.Fault("C: zSndMSS.cpp(zCSndFX_MSS::LoadChannel) channel not known. INSTANCE " + voiceName);
        return 0;
    }
    zCSndChannel* ch = channels[voice];
    if (!ch->loaded) {
        zCParser* p = zsound ? zsound->GetSFXParser() : nullptr;
        if (!p || !zCSndSys_MSS::IsSoundInstance(voiceName)) {
            zerr.Fault("C: zSndMSS.cpp(zCSndFX_MSS::LoadChannel) channel not known. INSTANCE " + voiceName);
            return 0;
        }
        for (int k = 1; zCSndSys_MSS::IsSoundInstance(voiceName + "_A" + zSTRING(k)); ++k)
            if (zerr.filter_level >= 5)
                zERR_MESSAGE(5, 0,
                             "C: Loading Sound Instance " + GetObjectName() + "   (voice: " + zSTRING(voice) +
                                 " alternative:" + zSTRING(k - 1) + ")");
        ch->loaded = 1;
    }
    ++ch->useCount;
    return 1;
}

// ---- loading --------------------------------------------------------------------------------

// Only an instance of the effect class is a sound: another class's instance (the sound
// system's own configuration) read into a frame would write over it.
bool zCSndSys_MSS::IsSoundInstance(const zSTRING& name) {
    // False without a parser too, so a true result also tells CreateFrame that the parser can be
    // used.
    zCPar_Symbol* sym = s_sfxParser ? s_sfxParser->GetSymbol(name) : nullptr;
    zCPar_Symbol* cls = sym && sym->GetType() == zPAR_TYPE_INSTANCE ? sym->GetClass() : nullptr;
    return cls && cls->name == "C_SFX";
}

zCSndFrame* zCSndSys_MSS::CreateFrame(const zSTRING& instance) {
    if (!IsSoundInstance(instance)) return nullptr;
    auto* frame = new zCSndFrame;
    // The parser writes the instance's values straight into the frame, so the frame's layout must
    // match the script class.
    if (!s_sfxParser->CreateInstance(instance, frame, "C_SFX")) {
        delete frame;
        return nullptr;
    }
    frame->script.file.Upper();
    if (frame->script.file.IsEmpty()) frame->script.file = "NOWAVE";
    frame->instance = instance;
    return frame;
}

zCSoundFX* zCSndSys_MSS::LoadSoundFX(const zSTRING& fileName) {
    zSTRING name(fileName);
    name.Upper();
    if (name.IsEmpty()) name = "NOWAVE";
    // A name such as SONG.MP3.WAV passes, since it holds both endings; SONG.MP3 is refused.
    if (name.Search(".MP3") >= 0 && name.Search(".WAV") < 0) {
        zerr.Fault(
            "C: SND: MP3 Files are not supported directly. You have to use a Mpeg Layer-3 file which is "
            "encapsulated into a WAV file (RIFF Format!)");
        return nullptr;
    }
    if (name.Search(".WAV") < 0) return LoadSoundFXScript(name);
    // The % keeps wave effects apart from script instances of the same name in the shared table.
    if (zCSndFX_MSS* fx = FindEffect("%" + name)) {
        fx->AddRef();
        return fx;
    }
    auto* fx = new zCSndFX_MSS;
    auto* ch = new zCSndChannel;
    auto* frame = new zCSndFrame;
    frame->instance = "Internal";
    frame->script.file = name;
    ch->frames.InsertEnd(frame);
    ch->loaded = 1;
    fx->channels.InsertEnd(ch);
    if (zerr.filter_level >= 5) zERR_MESSAGE(5, 0, "C: SND: Creating Sound " + fileName + "   (single) ");
    // Later loads find the effect by this name and share it instead of building another.
    fx->SetObjectName("%" + name);
    return fx;
}

// Splits the name at underscores and looks for a word of V and a digit. WIND_V2_A1 collects WIND_,
// stops at V2 and loads voice 2 of WIND; what follows the voice is ignored.
zCSoundFX* zCSndSys_MSS::LoadSoundFXScript(const zSTRING& identifier) {
    zSTRING name(identifier);
    name.Upper();
    if (name.IsEmpty() || !IsSoundInstance(name)) {
        zerr.Warning("C: zSndMSS(zCSndSys_MSS::LoadSoundFXByIdentifier): Sound Identifier \"" + name +
                     "\" unknown !");
        return nullptr;
    }
    const std::string s = name.ToStdString();
    std::string base;
    int voice = -1;
    std::size_t at = 0;
    // The last word sets at to one past the size, which ends the loop; a name ending in an
    // underscore adds one empty word first.
    while (at <= s.size()) {
        std::size_t end = s.find('_', at);
        if (end == std::string::npos) end = s.size();
        const std::string word = s.substr(at, end - at);
        if (word.size() >= 2 && word[0] == 'V' && word[1] >= '0' && word[1] <= '9') {
            voice = word[1] - '0';
            break;
        }
        base += word;
        if (end < s.size()) base += '_';
        at = end + 1;
    }
    if (voice < 0) {
        const std::size_t dot = s.find('.');
        return LoadSingle(zSTRING(s.substr(0, dot).c_str()));
    }
    // Drops the underscore that was added before the voice word; base is empty when the name
    // starts with that word, so back() needs the check.
    if (!base.empty() && base.back() == '_') base.pop_back();
    return LoadMulti(zSTRING(base.c_str()), voice);
}

zCSoundFX* zCSndSys_MSS::LoadSingle(const zSTRING& name) {
    if (zCSndFX_MSS* fx = FindEffect(name)) {
        fx->AddRef();
        return fx;
    }
    auto* fx = new zCSndFX_MSS;
    auto* ch = new zCSndChannel;
    zSTRING instance = name;
    // The first pass takes the name itself, then _A1, _A2 and so on up to the first missing
    // number, so alternatives must be numbered without gaps.
    for (int k = 0; IsSoundInstance(instance); instance = name + "_A" + zSTRING(++k)) {
        zCSndFrame* frame = CreateFrame(instance);
        if (!frame) break;
        if (zerr.filter_level >= 5)
            zERR_MESSAGE(5, 0,
                         "C: SND: Creating Sound Instance " + name + "   (alternative: " + zSTRING(k) + ")");
        ch->frames.InsertEnd(frame);
    }
    ch->loaded = 1;
    fx->channels.InsertEnd(ch);
    fx->SetObjectName(name);
    return fx;
}

zCSoundFX* zCSndSys_MSS::LoadMulti(const zSTRING& base, int voice) {
    if (zCSndFX_MSS* fx = FindEffect(base)) {
        // Checked before AddRef, so a failed load leaves the reference count as it was.
        if (!fx->LoadChannel(voice)) return nullptr;
        // every load holds its own reference
        fx->AddRef();
        return fx;
    }
    auto* fx = new zCSndFX_MSS;
    // Builds one channel for each voice from _V0 up to the first gap, so a channel's index is its
    // voice number.
    for (int i = 0;; ++i) {
        const zSTRING voiceName = base + "_V" + zSTRING(i);
        if (!IsSoundInstance(voiceName)) break;
        auto* ch = new zCSndChannel;
        // The other voices get their frames as well, but stay unmarked until LoadChannel is called
        // for them.
        if (i == voice) ch->loaded = 1;
        zSTRING instance = voiceName;
        for (int k = 0; IsSoundInstance(instance); instance = voiceName + "_A" + zSTRING(++k)) {
            zCSndFrame* frame = CreateFrame(instance);
            if (!frame) break;
            if (i == voice && zerr.filter_level >= 5)
                zERR_MESSAGE(5, 0,
                             "C: SND: Creating Sound Instance " + base + "   (voice: " + zSTRING(i) +
                                 " alternative:" + zSTRING(k) + ")");
            ch->frames.InsertEnd(frame);
        }
        fx->channels.InsertEnd(ch);
    }
    fx->SetObjectName(base);
    return fx;
}

float zCSndSys_MSS::GetPlayingTimeMSEC(const zSTRING& fileName) {
    zSTRING name(fileName);
    name.Upper();
    // Searches among existing effects and loads nothing; an unknown name gives 0. Effects with
    // voices are stored under their base name, without the _V part.
    zCSndFX_MSS* fx = FindEffect(name.Search(".WAV") >= 0 ? "%" + name : name);
    return fx ? fx->GetPlayingTimeMSEC() : 0.0f;
}
