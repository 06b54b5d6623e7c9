#pragma once
// The music library stand-in: the loader, the performance, the composer, the synthesizer port,
// segments, styles, motifs and bands, with the calls and results the music system relies on.
// - A segment "NAME.sgt" is a text file (docs/formats/music-segment.md): tempo, beats per
//   measure, the band, and the motifs of its style, each naming a stream. Its music plays from
//   "NAME.ogg" or "NAME.wav" beside it (any format FFmpeg's libraries read), decoded once per
//   loader and played through OpenAL: on the sound library's context when one is current, else
//   on a device of its own.
// - The primary segment loops. A transition is a timed change at the boundary asked for (grid:
//   a quarter beat, beat, measure; the default boundary is the measure): none cuts, an end fades
//   the old music out over one measure before the new one starts, every other command
//   cross-fades over one beat. A secondary segment (a motif) plays once over the primary.
// - The master volume is in hundredths of a decibel (0 full, -10000 silent); the port's reverb
//   is recorded (mix in dB, time in ms), not applied. Bands hold no instruments (the streams
//   do): downloads and unloads are recorded calls.
// - Recording: while on, each call appends one text record ("PlaySegment CAMP primary measure
//   at 2.000"). The clock can be replaced, so that boundaries are reproducible in tests.
// A worker thread runs the fades and the scheduled starts; every call may come from any
// thread. No OpenAL or FFmpeg type appears here.
#include <functional>
#include <string>
#include <vector>

namespace dmusic {

using HRESULT = long;
enum : long {
    S_OK = 0,
    E_FAIL = -2147467259,
    DMUS_E_LOADER_FAILEDOPEN = -2005397247, // no such file, or it is not a segment
    DMUS_E_NOT_FOUND = -2005397246,         // no such motif
    DMUS_E_BADSTREAM = -2005397245          // the segment's stream cannot be decoded
};
// The text of a result ("S_OK", "DMUS_E_LOADER_FAILEDOPEN" ...).
const char* ErrorText(HRESULT hr);

enum tBoundary : int {
    BOUNDARY_IMMEDIATE = 0,
    BOUNDARY_GRID,
    BOUNDARY_BEAT,
    BOUNDARY_MEASURE,
    BOUNDARY_DEFAULT
};
enum tCommand : int {
    COMMAND_NONE = 0,
    COMMAND_GROOVE,
    COMMAND_FILL,
    COMMAND_BREAK,
    COMMAND_INTRO,
    COMMAND_END,
    COMMAND_ENDANDINTRO
};

class Performance;

// Reference counted: one reference for whoever got the object; Release frees it at zero.
class Object {
public:
    virtual ~Object() = default;
    void AddRef() { ++refs; }
    int Release();

private:
    int refs = 1;
};

class Band : public Object {
public:
    std::string name;
    HRESULT Download(Performance* performance);
    HRESULT Unload(Performance* performance);
};

struct tStream; // decoded PCM, shared by the segments of one loader

class Segment : public Object {
public:
    ~Segment() override;
    std::string name;  // the file's base name, upper case
    float tempo = 120; // beats per minute
    int beatsPerMeasure = 4;
    // Length of the music in seconds.
    double Length() const;
    // The segment's style (one reference), or null without motifs.
    class Style* GetStyle();
    // The default band (one reference), or null.
    Band* GetDefaultBand();

    tStream* stream = nullptr;
    Band* band = nullptr;
    Style* style = nullptr;
};

class Style : public Object {
public:
    ~Style() override;
    // A motif's segment (one reference): S_OK, or DMUS_E_NOT_FOUND. Names compare without case.
    HRESULT GetMotif(const std::string& name, Segment** motif);
    std::vector<std::pair<std::string, Segment*>> motifs; // one reference each
};

class Loader : public Object {
public:
    ~Loader() override;
    void EnableCache(bool on) { cache = on; }
    void SetSearchDirectory(const std::string& dir);
    // Reads the segment file of that name (found without regard to case) in the search
    // directory with its stream and its motifs' streams: S_OK with one reference, or an error.
    HRESULT GetSegment(const std::string& fileName, Segment** segment);
    // Why the last GetSegment failed.
    const std::string& LastProblem() const { return problem; }

private:
    tStream* Stream(const std::string& dir, const std::string& base);
    bool cache = false;
    std::string searchDir;
    std::string problem;
    std::vector<std::pair<std::string, tStream*>> streams;
};

// The synthesizer port's parameters and reverb.
struct PortParams {
    int voices = 0;
    int channelGroups = 0;
    bool reverb = false;
};
class Port : public Object {
public:
    PortParams params;
    bool active = false;
    HRESULT Activate(bool on);
    // In-gain and mix in dB, time in ms.
    HRESULT SetReverb(float inGain, float mix, float timeMs, float hfRatio);
    float reverbMix = -96, reverbTime = 0;
};

class Performance : public Object {
public:
    Performance();
    ~Performance() override;
    HRESULT Init();
    void SetAutoDownload(bool on) { autoDownload = on; }
    HRESULT CreatePort(const PortParams& params, Port** port);
    HRESULT AddPort(Port* port);
    HRESULT AssignPChannelBlock(int block, Port* port, int group);
    // Hundredths of a decibel.
    HRESULT SetMasterVolume(long volume);
    long GetMasterVolume() const { return masterVolume; }
    // A primary segment replaces the running one at the boundary (a cut); a secondary one plays
    // once over it.
    HRESULT PlaySegment(Segment* segment, bool secondary, tBoundary boundary);
    // Every segment at once.
    HRESULT Stop();
    HRESULT CloseDown();

    // The primary segment playing now (or scheduled to), null for none; not a reference.
    Segment* GetPrimary();
    int GetNumVoices();
    // Seconds on the performance's clock at which the next such boundary of the primary falls.
    double NextBoundary(tBoundary boundary);

    struct Impl;
    Impl* impl = nullptr;

private:
    friend class Composer;
    bool autoDownload = true;
    long masterVolume = 0;
    std::vector<std::pair<int, int>> channelBlocks;
};

class Composer : public Object {
public:
    // The transition from the running primary to the segment at the boundary.
    HRESULT AutoTransition(Performance* performance, Segment* to, tCommand command, tBoundary boundary);
};

// COM's start and end: counted, always S_OK.
HRESULT CoInitialize();
void CoUninitialize();
Loader* CreateLoader();
Performance* CreatePerformance();
Composer* CreateComposer();

// ---- recording and the clock (tests) ----
void SetRecording(bool on);
std::vector<std::string> Records();
void ClearRecords();
// Seconds; null returns to the steady clock.
void SetClock(std::function<double()> clock);
// Runs the worker's step at once (with a replaced clock, after moving it).
void Pump();

} // namespace dmusic
