#pragma once
// Recording, a fake device and the wave-file output of the sound library stand-in, for tests
// and benchmarks.
// Recording: while on, every call that reaches the layer appends one text record in call order:
// the call's name and its arguments, samples as "S<n>" (2D) or "T<n>" (3D), numbers with up to
// four decimals, e.g. "AIL_set_3D_sample_volume T2 0.5", "AIL_start_sample S1". Off, it costs
// one flag test per call.
// Fake device: while set, the driver opens only with an accepted format and reports the given
// description and load; providers can be made to fail; playback can be held so that a started
// sample stays playing until it is ended (the mix still runs on OpenAL's null or wave output).
// All functions may be called from any thread.
#include <string>
#include <vector>

namespace soundlib {

void SetRecording(bool on);
bool IsRecording();
std::vector<std::string> Records();
void ClearRecords();

struct FakeDevice {
    std::vector<int> rates{22050, 44100}; // Hz the device opens with
    std::vector<int> bits{8, 16};
    std::vector<int> wavOutRates; // the same for the plain wave-out driver; empty: as above
    bool directFails = false;     // only the plain wave-out driver opens
    std::string description = "Fake Device";
    std::string wavOutDescription = "Fake Wave Out";
    int cpuPercent = 0;
    std::vector<std::string> failingProviders; // names whose open fails
    bool holdPlayback = true;                  // started samples stay playing until ended
    bool endNeverDone = false;                 // an ended sample never reports done (nor free)
};
// Applies to drivers opened afterwards; null returns to the real device.
void SetFakeDevice(const FakeDevice* device);
// Every preference back to its default.
void ResetPreferences();

// The mix goes to a wave file of that path (OpenAL's wave-file output at the given rate and
// stereo) instead of the null output. Only before the first driver of the process opens: false
// afterwards.
bool WriteMixToWaveFile(const std::string& path);

} // namespace soundlib
