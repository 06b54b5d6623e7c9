/*
 * Plays looping primary music and one-shot secondary segments through OpenAL on a timeline in
 * seconds, and can log what happens as text. The loader turns a segment description and its audio
 * into reference-counted objects; the performance or the composer picks a musical boundary from
 * the current primary and queues a voice there. Step then starts, fades and frees voices as time
 * passes, driven by a worker thread, by the scheduling calls themselves and by Pump. They share
 * one global lock, clock and record list. A context must be current before segments are loaded,
 * because a stream decoded without one has no buffer and runs silently.
 */
#include "platform/dmusic/dmusic.h"

#include "platform/dmusic/dmusic_decode.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <thread>

namespace dmusic {

namespace {

// Everything is decoded to this rate, so stream lengths and the buffers handed to OpenAL agree.
constexpr int kRate = 44100;

// Recursive because locked calls nest: CreatePerformance holds it while the Performance
// constructor takes it again.
std::recursive_mutex g_lock; // every call, the worker and the recording
bool g_recording = false;
std::vector<std::string> g_records;
std::function<double()> g_clock;
int g_comCount = 0;

// Seconds from the installed clock, or else since the first call that used the steady clock.
// Voices store absolute readings of it, so swapping clocks while voices are queued moves their
// starts and fades relative to the new time.
double Now() {
    if (g_clock) return g_clock();
    using namespace std::chrono;
    static const auto origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

// Three fixed decimals keep record texts comparable: 2 becomes "2.000".
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Expects the caller to hold g_lock, since it touches the shared list.
void Record(const std::string& text) {
    if (g_recording) g_records.push_back(text);
}

// Indexed directly by tBoundary, and the next table by tCommand, so the order here must follow
// those enums.
const char* const kBoundaryNames[] = {"immediate", "grid", "beat", "measure", "default"};
const char* const kCommandNames[] = {"none", "groove", "fill", "break", "intro", "end", "endandintro"};

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The cast to unsigned char above matters for non-ASCII bytes: toupper is undefined for
    // negative values other than EOF.
    return s;
}

// The entry of dir whose name equals name without regard to case; "" when none.
std::string FindInDir(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            // Keeps the spelling found on disk, which a case-sensitive file system needs to open
            // the file. The copy is made before closedir ends the life of the entry.
            found = e->d_name;
            break;
        }
    closedir(d);
    return found.empty() ? std::string() : (dir.empty() ? found : dir + "/" + found);
}

} // namespace

// Decoded music and its OpenAL buffer (0 without a context).
struct tStream {
    std::vector<std::int16_t> pcm; // stereo
    unsigned buffer = 0;
    // The creator's reference. Each segment using the stream holds one, and the loader's cache
    // holds one more.
    int refs = 1;
    // Two samples make one stereo frame: 264600 samples are 132300 frames, or 3 seconds at 44100.
    double Seconds() const { return static_cast<double>(pcm.size() / 2) / kRate; }
};

namespace {

// Drops one reference; null is accepted. The last one deletes the OpenAL buffer, which fails while
// a source still uses it, so Free deletes the source before it releases the segment.
void ReleaseStream(tStream* s) {
    if (!s || --s->refs > 0) return;
    if (s->buffer && alcGetCurrentContext()) alDeleteBuffers(1, &s->buffer);
    delete s;
}

} // namespace

const char* ErrorText(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "S_OK";
    case DMUS_E_LOADER_FAILEDOPEN:
        return "DMUS_E_LOADER_FAILEDOPEN";
    case DMUS_E_NOT_FOUND:
        return "DMUS_E_NOT_FOUND";
    case DMUS_E_BADSTREAM:
        return "DMUS_E_BADSTREAM";
    default:
        return "E_FAIL";
    }
}

int Object::Release() {
    // Kept in a local because the count can't be read once the object has deleted itself.
    const int left = --refs;
    if (left <= 0) delete this;
    return left < 0 ? 0 : left;
}

// ---- bands, segments, styles -------------------------------------------------------------------

HRESULT Band::Download(Performance*) {
    std::lock_guard lock(g_lock);
    Record("Band::Download " + name);
    return S_OK;
}

HRESULT Band::Unload(Performance*) {
    std::lock_guard lock(g_lock);
    Record("Band::Unload " + name);
    return S_OK;
}

// A segment owns one reference to each of its stream, band and style, and gives them all back
// here. The loader's error paths rely on this to clean up half-built segments.
Segment::~Segment() {
    ReleaseStream(stream);
    if (band) band->Release();
    if (style) style->Release();
}

double Segment::Length() const {
    return stream ? stream->Seconds() : 0;
}

// The caller receives its own reference and must release it; null when the file listed no motifs.
// GetDefaultBand follows the same rule.
Style* Segment::GetStyle() {
    if (style) style->AddRef();
    return style;
}

Band* Segment::GetDefaultBand() {
    if (band) band->AddRef();
    return band;
}

Style::~Style() {
    for (auto& [name, seg] : motifs)
        seg->Release();
}

// Matches without regard to case and takes the first hit. On success the caller owns a reference;
// otherwise *motif is null.
HRESULT Style::GetMotif(const std::string& name, Segment** motif) {
    *motif = nullptr;
    for (auto& [n, seg] : motifs)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            seg->AddRef();
            *motif = seg;
            return S_OK;
        }
    return DMUS_E_NOT_FOUND;
}

// ---- the loader -----------------------------------------------------------------------------

Loader::~Loader() {
    // Gives back only the cache's references, so segments that outlive the loader keep their
    // streams.
    for (auto& [path, s] : streams)
        ReleaseStream(s);
}

void Loader::SetSearchDirectory(const std::string& dir) {
    std::lock_guard lock(g_lock);
    searchDir = dir;
    // Strips trailing separators, so "music//" becomes "music", but stops at one character so that
    // the root "/" survives.
    while (searchDir.size() > 1 && (searchDir.back() == '/' || searchDir.back() == '\\'))
        searchDir.pop_back();
    Record("Loader::SetSearchDirectory " + searchDir);
}

tStream* Loader::Stream(const std::string& dir, const std::string& base) {
    std::string path = FindInDir(dir, base + ".ogg");
    if (path.empty()) path = FindInDir(dir, base + ".wav");
    if (path.empty()) {
        problem = "no stream " + base + ".ogg or " + base + ".wav";
        return nullptr;
    }
    if (cache)
        for (auto& [p, s] : streams)
            if (p == path) {
                // A cache hit shares the decoded samples and buffer; the extra reference is the
                // caller's.
                ++s->refs;
                return s;
            }
    auto* s = new tStream;
    if (!DecodeAudioFile(path, kRate, s->pcm, problem)) {
        delete s;
        return nullptr;
    }
    // Without a current context the buffer stays 0. The stream still has its length, so voices
    // using it keep correct time without sound.
    if (alcGetCurrentContext()) {
        alGenBuffers(1, &s->buffer);
        alBufferData(s->buffer, AL_FORMAT_STEREO16, s->pcm.data(),
                     static_cast<ALsizei>(s->pcm.size() * sizeof(std::int16_t)), kRate);
        if (alGetError() != AL_NO_ERROR) s->buffer = 0;
    }
    if (cache) {
        // The second reference belongs to the cache and is released in the loader's destructor.
        ++s->refs;
        streams.emplace_back(path, s);
    }
    return s;
}

// Reads a line-based description, then loads the audio with the same base name: "Battle.sgt" leads
// to Battle.ogg or Battle.wav. Any failure releases the partial segment, leaves *out null and puts
// the reason in problem. On success the caller owns the segment.
HRESULT Loader::GetSegment(const std::string& fileName, Segment** out) {
    std::lock_guard lock(g_lock);
    *out = nullptr;
    problem.clear();
    Record("Loader::GetSegment " + fileName);
    const std::string path = FindInDir(searchDir, fileName);
    std::ifstream in(path.empty() ? std::string() : path);
    if (path.empty() || !in) {
        problem = "no segment file " + fileName;
        return DMUS_E_LOADER_FAILEDOPEN;
    }
    std::string base = fileName;
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    auto* seg = new Segment;
    seg->name = Upper(base);
    // Motif lines are collected first and built after the loop, so they take the final tempo and
    // beats even when those lines come later in the file.
    std::vector<std::pair<std::string, std::string>> motifs;
    std::string line;
    int lineNr = 0;
    while (std::getline(in, line)) {
        ++lineNr;
        // Everything from # on is a comment; lines left without a word are skipped below.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        key = Upper(key);
        std::string a, b;
        bool ok = true;
        if (key == "TEMPO") {
            // The lower bound of 1 also keeps the division 60 / tempo in the boundary computation
            // finite.
            ok = static_cast<bool>(words >> seg->tempo) && seg->tempo >= 1 && seg->tempo <= 1000;
        } else if (key == "BEATS") {
            ok = static_cast<bool>(words >> seg->beatsPerMeasure) && seg->beatsPerMeasure >= 1 &&
                 seg->beatsPerMeasure <= 64;
        } else if (key == "BAND") {
            ok = static_cast<bool>(words >> a);
            if (ok) {
                // A repeated BAND line replaces the earlier band, so its reference is dropped
                // first.
                if (seg->band) seg->band->Release();
                seg->band = new Band;
                seg->band->name = a;
            }
        } else if (key == "MOTIF") {
            ok = static_cast<bool>(words >> a >> b);
            if (ok) motifs.emplace_back(a, b);
        } else {
            ok = false;
        }
        if (!ok) {
            problem = fileName + " line " + std::to_string(lineNr) + ": not understood";
            seg->Release();
            return DMUS_E_LOADER_FAILEDOPEN;
        }
    }
    seg->stream = Stream(searchDir, base);
    if (!seg->stream) {
        seg->Release();
        return DMUS_E_BADSTREAM;
    }
    if (!motifs.empty()) {
        seg->style = new Style;
        for (auto& [name, stream] : motifs) {
            auto* motif = new Segment;
            motif->name = Upper(name);
            motif->tempo = seg->tempo;
            motif->beatsPerMeasure = seg->beatsPerMeasure;
            motif->stream = Stream(searchDir, stream);
            if (!motif->stream) {
                // The motif isn't in the style's list yet, so it needs its own release; releasing
                // the segment frees the style and the motifs already added.
                motif->Release();
                seg->Release();
                return DMUS_E_BADSTREAM;
            }
            seg->style->motifs.emplace_back(name, motif);
        }
    }
    *out = seg;
    return S_OK;
}

// ---- ports ---------------------------------------------------------------------------------

HRESULT Port::Activate(bool on) {
    std::lock_guard lock(g_lock);
    active = on;
    Record(std::string("Port::Activate ") + (on ? "1" : "0"));
    return S_OK;
}

// Keeps the mix and time in the port; the input gain and high-frequency ratio go into the record
// alone.
HRESULT Port::SetReverb(float inGain, float mix, float timeMs, float hfRatio) {
    std::lock_guard lock(g_lock);
    reverbMix = mix;
    reverbTime = timeMs;
    Record("Port::SetReverb " + Num(inGain) + " " + Num(mix) + " " + Num(timeMs) + " " + Num(hfRatio));
    return S_OK;
}

// ---- the performance ---------------------------------------------------------------------------

namespace {

// One scheduled or sounding use of a segment. It is waiting until started is set, and is removed
// once done is set. All times are absolute readings of Now().
struct Voice {
    Segment* segment = nullptr; // one reference
    bool primary = true;
    double start = 0;                                // clock seconds
    double fadeInEnd = 0;                            // full gain from here (= start: no fade)
    // The huge default means no end is planned; Current relies on it to recognise a primary that
    // is staying.
    double fadeOutStart = 1e300, fadeOutEnd = 1e300; // silent and gone at fadeOutEnd
    unsigned source = 0;
    bool started = false;
    bool done = false;
};

} // namespace

struct Performance::Impl {
    std::vector<Voice> voices;
    ALCdevice* ownDevice = nullptr;
    ALCcontext* ownContext = nullptr;
    ALCcontext* context = nullptr;
    std::thread worker;
    std::condition_variable_any wake;
    bool quit = false;
    float gain = 1; // the master volume as a gain

    // Source names belong to a context, so OpenAL is used only while the context noted in Init is
    // the current one.
    bool HasAL() const { return context && alcGetCurrentContext() == context; }

    // Master gain times the fade-in and fade-out ramps. With a fade-out from 14 to 16, time 15
    // gives a factor of 0.5. A zero-length fade-out gives 0 at once instead of dividing by zero.
    float Gain(const Voice& v, double t) const {
        float g = gain;
        if (v.fadeInEnd > v.start && t < v.fadeInEnd)
            g *= static_cast<float>((t - v.start) / (v.fadeInEnd - v.start));
        if (t >= v.fadeOutStart)
            g *= v.fadeOutEnd > v.fadeOutStart
                     ? static_cast<float>(std::max(0.0, (v.fadeOutEnd - t) / (v.fadeOutEnd - v.fadeOutStart)))
                     : 0.0f;
        return std::clamp(g, 0.0f, 1.0f);
    }

    void Free(Voice& v) {
        if (v.source && HasAL()) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        v.source = 0;
        if (v.segment) v.segment->Release();
        v.segment = nullptr;
    }

    // One step of the scheduled starts, the fades and the ends.
    void Step() {
        const double t = Now();
        for (Voice& v : voices) {
            // A voice whose end has already come is not started. This is how a queued primary
            // replaced before its start disappears without sounding or leaving a start record.
            if (!v.started && t >= v.start && t < v.fadeOutEnd) {
                v.started = true;
                Record("start " + v.segment->name + (v.primary ? " primary" : " secondary") + " at " +
                       Num(v.start));
                if (HasAL() && v.segment->stream && v.segment->stream->buffer) {
                    alGenSources(1, &v.source);
                    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
                    alSource3f(v.source, AL_POSITION, 0, 0, 0);
                    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.segment->stream->buffer));
                    // Primaries loop until something fades them out; secondaries play once and end
                    // by their length below.
                    alSourcei(v.source, AL_LOOPING, v.primary ? AL_TRUE : AL_FALSE);
                    alSourcef(v.source, AL_GAIN, Gain(v, t));
                    alSourcePlay(v.source);
                    if (alGetError() != AL_NO_ERROR) v.source = 0;
                }
            }
            // Set again on every step, so fades and master volume changes reach voices that are
            // already playing.
            if (v.started && v.source && HasAL()) alSourcef(v.source, AL_GAIN, Gain(v, t));
            const bool ended =
                t >= v.fadeOutEnd || (!v.primary && v.started && t >= v.start + v.segment->Length());
            if (ended && !v.done) {
                v.done = true;
                if (v.started) Record("end " + v.segment->name + " at " + Num(std::min(t, v.fadeOutEnd)));
                Free(v);
            }
        }
        // Erased after the loop, because removing elements inside it would invalidate the
        // iteration.
        std::erase_if(voices, [](const Voice& v) { return v.done; });
    }

    // The running or coming primary that is not on its way out.
    Voice* Current() {
        Voice* best = nullptr;
        // The last match wins, so a newly added primary hides older ones. Callers must therefore
        // mark the old one as ending before adding the next.
        for (Voice& v : voices)
            if (v.primary && v.fadeOutStart >= 1e299) best = &v;
        return best;
    }

    // The next time that falls on the requested unit, counted from the current primary's start. At
    // tempo 120 with 4 beats, a grid is 0.125 s, a beat 0.5 s and a measure 2 s. A primary started
    // at 10 and asked at 13.1 for a measure gives 14. Without a primary the answer is now; before
    // its start, the answer is that start.
    double Boundary(tBoundary b) {
        const double t = Now();
        Voice* cur = Current();
        if (!cur || b == BOUNDARY_IMMEDIATE) return cur ? std::max(t, cur->start) : t;
        if (t <= cur->start) return cur->start;
        const double beat = 60.0 / cur->segment->tempo;
        const double unit = b == BOUNDARY_GRID   ? beat / 4
                            : b == BOUNDARY_BEAT ? beat
                                                 : beat * cur->segment->beatsPerMeasure;
        const double since = t - cur->start;
        // The small tolerance keeps a time exactly on a boundary there when rounding puts the
        // quotient slightly above a whole number; otherwise the start would slip by a full unit.
        const double n = std::ceil(since / unit - 1e-9);
        return cur->start + n * unit;
    }

    // Takes a reference that Free returns. The push may reallocate the list, so a Voice pointer
    // from Current must not be used after this call.
    void Add(Segment* seg, bool primary, double start, double fadeIn) {
        seg->AddRef();
        Voice v;
        v.segment = seg;
        v.primary = primary;
        v.start = start;
        v.fadeInEnd = start + fadeIn;
        voices.push_back(v);
    }
};

namespace {
std::vector<Performance::Impl*> g_live; // what Pump steps
}

Performance::Performance() : impl(new Impl) {
    std::lock_guard lock(g_lock);
    g_live.push_back(impl);
}

Performance::~Performance() {
    // Runs before the lock is taken, because it joins a worker that needs the same lock to finish.
    CloseDown();
    std::lock_guard lock(g_lock);
    std::erase(g_live, impl);
    delete impl;
}

HRESULT Performance::Init() {
    std::lock_guard lock(g_lock);
    Record("Performance::Init");
    // A running worker means Init has already been done, so a repeated call changes nothing.
    if (impl->worker.joinable()) return S_OK;
    // A context that is already current is borrowed and never destroyed here; CloseDown destroys
    // just the one created below. If none can be made, the worker still runs and keeps time
    // silently.
    impl->context = alcGetCurrentContext();
    if (!impl->context) {
        // no sound library running: a device of the music's own
        impl->ownDevice = alcOpenDevice(nullptr);
        if (impl->ownDevice) impl->ownContext = alcCreateContext(impl->ownDevice, nullptr);
        if (impl->ownContext && alcMakeContextCurrent(impl->ownContext)) impl->context = impl->ownContext;
    }
    impl->quit = false;
    impl->worker = std::thread([this] {
        std::unique_lock l(g_lock);
        while (!impl->quit) {
            // With an installed clock the worker stays idle, so time advances in steps through
            // Pump and the scheduling calls.
            if (!g_clock) impl->Step();
            // Waiting releases g_lock, which lets other calls in between steps; the timeout gives
            // a step about every 5 ms.
            impl->wake.wait_for(l, std::chrono::milliseconds(5));
        }
    });
    return S_OK;
}

HRESULT Performance::CreatePort(const PortParams& params, Port** port) {
    std::lock_guard lock(g_lock);
    Record("Performance::CreatePort voices " + std::to_string(params.voices) + " groups " +
           std::to_string(params.channelGroups) + (params.reverb ? " reverb" : ""));
    *port = new Port;
    (*port)->params = params;
    return S_OK;
}

HRESULT Performance::AddPort(Port* port) {
    std::lock_guard lock(g_lock);
    Record("Performance::AddPort");
    return port ? S_OK : E_FAIL;
}

HRESULT Performance::AssignPChannelBlock(int block, Port*, int group) {
    std::lock_guard lock(g_lock);
    channelBlocks.emplace_back(block, group);
    Record("Performance::AssignPChannelBlock " + std::to_string(block) + " " + std::to_string(group));
    return S_OK;
}

HRESULT Performance::SetMasterVolume(long volume) {
    std::lock_guard lock(g_lock);
    masterVolume = std::clamp(volume, -10000L, 0L);
    // The volume is in hundredths of a decibel: 0 gives gain 1, -2000 gives 0.1, and the floor of
    // -10000 is made fully silent. Playing voices pick it up at their next step.
    impl->gain = masterVolume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, masterVolume / 2000.0));
    Record("Performance::SetMasterVolume " + std::to_string(volume));
    return S_OK;
}

HRESULT Performance::PlaySegment(Segment* segment, bool secondary, tBoundary boundary) {
    std::lock_guard lock(g_lock);
    if (!segment) return E_FAIL;
    const double at = impl->Boundary(boundary);
    Record("Performance::PlaySegment " + segment->name + (secondary ? " secondary " : " primary ") +
           kBoundaryNames[boundary] + " at " + Num(at));
    // Cuts the old primary at the very moment the new one starts. This precedes Add, after which
    // Current would return the new voice.
    if (!secondary)
        if (Voice* cur = impl->Current()) cur->fadeOutStart = cur->fadeOutEnd = at;
    impl->Add(segment, !secondary, at, 0);
    // Steps at once so that an immediate start happens inside this call instead of waiting for the
    // worker.
    impl->Step();
    return S_OK;
}

HRESULT Performance::Stop() {
    std::lock_guard lock(g_lock);
    Record("Performance::Stop");
    for (Voice& v : impl->voices) {
        if (v.started) Record("end " + v.segment->name + " at " + Num(Now()));
        impl->Free(v);
    }
    impl->voices.clear();
    return S_OK;
}

HRESULT Performance::CloseDown() {
    {
        std::lock_guard lock(g_lock);
        // Nothing to close when Init hasn't run or CloseDown already has, so the destructor can
        // call it freely and no record is written.
        if (!impl->worker.joinable() && !impl->ownContext) return S_OK;
        Record("Performance::CloseDown");
        impl->quit = true;
    }
    impl->wake.notify_all();
    // Joined with g_lock released, since the worker must reacquire it to see quit. A caller that
    // holds the lock would deadlock here.
    if (impl->worker.joinable()) impl->worker.join();
    std::lock_guard lock(g_lock);
    // Sources are freed while the context still exists; destroying it first would leave Free
    // unable to delete them.
    for (Voice& v : impl->voices)
        impl->Free(v);
    impl->voices.clear();
    if (impl->ownContext) {
        if (alcGetCurrentContext() == impl->ownContext) alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl->ownContext);
        alcCloseDevice(impl->ownDevice);
    }
    impl->ownContext = nullptr;
    impl->ownDevice = nullptr;
    impl->context = nullptr;
    return S_OK;
}

// Returns a borrowed pointer without adding a reference. The segment may still be waiting for its
// start.
Segment* Performance::GetPrimary() {
    std::lock_guard lock(g_lock);
    Voice* v = impl->Current();
    return v ? v->segment : nullptr;
}

int Performance::GetNumVoices() {
    std::lock_guard lock(g_lock);
    // Counts queued and fading voices as well as those sounding.
    return static_cast<int>(impl->voices.size());
}

double Performance::NextBoundary(tBoundary boundary) {
    std::lock_guard lock(g_lock);
    return impl->Boundary(boundary);
}

// ---- the composer ----------------------------------------------------------------------------

HRESULT Composer::AutoTransition(Performance* p, Segment* to, tCommand command, tBoundary boundary) {
    std::lock_guard lock(g_lock);
    if (!p || !to) return E_FAIL;
    Performance::Impl& im = *p->impl;
    const double at = im.Boundary(boundary);
    Record("Composer::AutoTransition " + to->name + " " + kCommandNames[command] + " " +
           kBoundaryNames[boundary] + " at " + Num(at));
    Voice* cur = im.Current();
    double beat = 60.0 / (cur ? cur->segment->tempo : to->tempo);
    double measure = beat * (cur ? cur->segment->beatsPerMeasure : to->beatsPerMeasure);
    if (!cur) {
        im.Add(to, true, at, 0);
    } else if (command == COMMAND_NONE) {
        cur->fadeOutStart = cur->fadeOutEnd = at;
        im.Add(to, true, at, 0);
    } else if (command == COMMAND_END || command == COMMAND_ENDANDINTRO) {
        cur->fadeOutStart = at;
        cur->fadeOutEnd = at + measure;
        im.Add(to, true, at + measure, command == COMMAND_ENDANDINTRO ? beat : 0);
    } else {
        cur->fadeOutStart = at;
        cur->fadeOutEnd = at + beat;
        im.Add(to, true, at, beat);
    }
    im.Step();
    return S_OK;
}

// ---- creation, recording, clock ------------------------------------------------------------------

HRESULT CoInitialize() {
    std::lock_guard lock(g_lock);
    ++g_comCount;
    Record("CoInitialize");
    return S_OK;
}

void CoUninitialize() {
    std::lock_guard lock(g_lock);
    // The count stops at zero, so surplus calls don't make it negative.
    if (g_comCount > 0) --g_comCount;
    Record("CoUninitialize");
}

Loader* CreateLoader() {
    std::lock_guard lock(g_lock);
    Record("CreateLoader");
    return new Loader;
}

Performance* CreatePerformance() {
    std::lock_guard lock(g_lock);
    Record("CreatePerformance");
    return new Performance;
}

Composer* CreateComposer() {
    std::lock_guard lock(g_lock);
    Record("CreateComposer");
    return new Composer;
}

void SetRecording(bool on) {
    std::lock_guard lock(g_lock);
    g_recording = on;
}

std::vector<std::string> Records() {
    std::lock_guard lock(g_lock);
    return g_records;
}

void ClearRecords() {
    std::lock_guard lock(g_lock);
    g_records.clear();
}

// An empty function restores the steady clock and hands stepping back to the workers.
void SetClock(std::function<double()> clock) {
    std::lock_guard lock(g_lock);
    g_clock = std::move(clock);
}

// Steps every existing performance once at the present clock reading, including those without a
// worker.
void Pump() {
    std::lock_guard lock(g_lock);
    for (Performance::Impl* im : g_live)
        im->Step();
}

} // namespace dmusic
