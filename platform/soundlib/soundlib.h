#pragma once
// The sound library stand-in over OpenAL Soft with EFX: start-up and preferences, the digital
// driver, 3D providers, the reverb filter, 2D and 3D samples and the wave helpers, with the
// calls, results and status values the sound system relies on.
// - The driver is an OpenAL device and context opened with the PCM format's rate as its mixing
//   rate; the master volume is the listener's gain.
// - Thirteen 3D providers are offered under the library names the sound system looks for;
//   they share one mixer and differ only in their distance factor and speaker type. A room type
//   is an EFX reverb loaded with one of the 26 environment presets; a 3D sample's effects level
//   is its send to that reverb.
// - One filter, "Reverb3 Filter", processes 2D samples: its preferences "Reverb EAX Environment"
//   (a preset index), "Reverb Mix" (the send to its own reverb) and "Lowpass Cutoff" (Hz, an EFX
//   low-pass on the direct path).
// - Positions, orientations and velocities are in the listener's space with x right, y up and
//   z ahead (the listener stays at the origin). A 3D sample is heard at gain volume x min / d
//   for a distance d between its min and max distance (full within min) and not beyond max.
//   Obstruction muffles the direct path, occlusion the direct path and the reverb send.
// - Wave data is a whole RIFF wave file image in memory; PCM of 8 to 32 bits, float, A-law,
//   mu-law, IMA and MS ADPCM are decoded by SDL2.
// - Sample status: 1 free, 2 done, 4 playing, 8 stopped.
// Everything but the wave helpers runs on the main thread; the wave helpers and the recording
// may be used from any thread. No OpenAL or SDL type appears here.
#include <cstddef>
#include <cstdint>

namespace soundlib {

struct tDriver;
struct tSample;
using HDIGDRIVER = tDriver*;
using HSAMPLE = tSample*;         // a 2D sample
using H3DPOBJECT = tSample*;      // a 3D sample (never the same object as a 2D one)
using HPROVIDER = std::uintptr_t; // a 3D provider or a filter; 0 none
using HPROENUM = std::uintptr_t;  // enumeration cursor; starts at HPROENUM_FIRST

constexpr HPROENUM HPROENUM_FIRST = 0;

// Sample status.
enum : int { SMP_FREE = 1, SMP_DONE = 2, SMP_PLAYING = 4, SMP_STOPPED = 8 };

// Preference numbers.
enum : unsigned {
    DIG_MIXER_CHANNELS = 1, // samples that may be allocated at once (2D and 3D together); default 64
    DIG_DEFAULT_VOLUME = 5, // default master volume on the 0..127 scale; default 127
    DIG_USE_WAVEOUT = 15,   // 1: open the plain wave-out driver; default 0
    AIL_NUM_PREFERENCES = 32
};

// File types of AIL_file_type.
enum : int { AILFILETYPE_UNKNOWN = 0, AILFILETYPE_PCM_WAV = 1, AILFILETYPE_ADPCM_WAV = 2 };

// Format codes of the information record.
enum : int {
    DIG_F_MONO_8 = 0,
    DIG_F_MONO_16 = 1,
    DIG_F_STEREO_8 = 2,
    DIG_F_STEREO_16 = 3,
    DIG_F_ADPCM_MONO_16 = 5,
    DIG_F_ADPCM_STEREO_16 = 7,
    DIG_F_UNKNOWN = 99
};

// The PCM format of the driver (a wave-format record).
struct AILPCMFORMAT {
    std::uint16_t formatTag = 1; // 1 PCM
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 22050;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 16;
};

// What AIL_WAV_info reads from a wave file image: the format code first, the channel count
// sixth. The pointers point into the image.
struct AILSOUNDINFO {
    int format = DIG_F_UNKNOWN;
    const void* data_ptr = nullptr; // the sample data (the "data" chunk)
    std::uint32_t data_len = 0;     // its bytes
    std::uint32_t rate = 0;         // Hz
    int bits = 0;                   // per sample (4 for IMA ADPCM)
    int channels = 0;
    std::uint32_t samples = 0;         // sample frames
    std::uint32_t block_size = 0;      // bytes per block (ADPCM) or per frame (PCM)
    const void* initial_ptr = nullptr; // the whole image
    std::uint32_t file_len = 0;        // its bytes
};

// ---- start-up, preferences, errors ----
int AIL_startup();   // 1
void AIL_shutdown(); // closes every driver, frees every sample
int AIL_get_preference(unsigned number);
// Returns the previous value; unknown numbers are ignored (0).
int AIL_set_preference(unsigned number, int value);
// Text of the last failure on this thread ("" when none).
const char* AIL_last_error();
// The library's version text (nul-terminated, at most size bytes written).
void AIL_MSS_version(char* text, int size);

// ---- the digital driver ----
// 0 with *driver set on success, else non-zero (AIL_last_error tells why). The format's rate
// becomes the mixing rate.
int AIL_waveOutOpen(HDIGDRIVER* driver, void** waveOut, int deviceId, const AILPCMFORMAT* format);
void AIL_waveOutClose(HDIGDRIVER driver);
// The mixing rate, the format code and the device's description.
void AIL_digital_configuration(HDIGDRIVER driver, int* rate, int* format, char* description, int size);
// Volume 0..1.
void AIL_set_digital_master_volume_level(HDIGDRIVER driver, float volume);
int AIL_digital_CPU_percent(HDIGDRIVER driver);

// ---- 3D providers ----
// Each call gives the next provider and its name (nul-terminated, at most 128 bytes written):
// 1, or 0 after the last.
int AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* provider, char* name, int size);
// 0 on success.
int AIL_open_3D_provider(HPROVIDER provider);
void AIL_close_3D_provider(HPROVIDER provider);
// Metres per unit of the distances given (speed of sound and reverb scale with it).
void AIL_set_3D_distance_factor(HPROVIDER provider, float factor);
// 0..25: the environment preset of the provider's reverb.
void AIL_set_3D_room_type(HPROVIDER provider, int roomType);
void AIL_set_3D_speaker_type(HPROVIDER provider, int speakerType);

// ---- filters ----
int AIL_enumerate_filters(HPROENUM* next, HPROVIDER* filter, char* name, int size);
// 0 on success; the filter then serves the driver's 2D samples.
int AIL_open_filter(HPROVIDER filter, HDIGDRIVER driver);
// Puts the filter (0: none) on the sample's pipeline stage.
void AIL_set_sample_processor(HSAMPLE sample, int stage, HPROVIDER filter);
void AIL_set_filter_sample_preference(HSAMPLE sample, const char* name, float value);

// ---- 2D samples ----
// Null when the mixer channels are used up.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
// Back to the start values: full volume, centre, no file, no filter, status done.
void AIL_init_sample(HSAMPLE sample);
// The whole wave file image (copied; the data may go afterwards). 1 when it could be read.
int AIL_set_sample_file(HSAMPLE sample, const void* image, std::size_t bytes, int block);
void AIL_set_sample_playback_rate(HSAMPLE sample, int hz);
// Volume 0..1, pan 0 (left) .. 1 (right).
void AIL_set_sample_volume_pan(HSAMPLE sample, float volume, float pan);
// Bytes of sample data; end -1: the end of the data.
void AIL_set_sample_loop_block(HSAMPLE sample, int start, int end);
// 0 loops for ever; any other count plays once.
void AIL_set_sample_loop_count(HSAMPLE sample, int count);
void AIL_start_sample(HSAMPLE sample);
void AIL_stop_sample(HSAMPLE sample);   // pauses
void AIL_resume_sample(HSAMPLE sample); // after a stop
void AIL_end_sample(HSAMPLE sample);    // done at once
int AIL_sample_status(HSAMPLE sample);
// Milliseconds of the whole file at the playback rate, and played so far.
void AIL_sample_ms_position(HSAMPLE sample, int* total, int* current);

// ---- 3D samples ----
H3DPOBJECT AIL_allocate_3D_sample_handle(HPROVIDER provider);
void AIL_release_3D_sample_handle(H3DPOBJECT sample);
int AIL_set_3D_sample_file(H3DPOBJECT sample, const void* image, std::size_t bytes);
void AIL_set_3D_sample_playback_rate(H3DPOBJECT sample, int hz);
void AIL_set_3D_sample_volume(H3DPOBJECT sample, float volume);
// Silent beyond max; full within min.
void AIL_set_3D_sample_distances(H3DPOBJECT sample, float max, float min);
// The send to the provider's reverb, 0..1; -1 the full send.
void AIL_set_3D_sample_effects_level(H3DPOBJECT sample, float level);
void AIL_set_3D_sample_obstruction(H3DPOBJECT sample, float obstruction);
void AIL_set_3D_sample_occlusion(H3DPOBJECT sample, float occlusion);
// Degrees; outside the outer angle the volume is outerVolume (0..127).
void AIL_set_3D_sample_cone(H3DPOBJECT sample, float inner, float outer, int outerVolume);
void AIL_3D_sample_cone(H3DPOBJECT sample, float* inner, float* outer, int* outerVolume);
void AIL_set_3D_sample_loop_block(H3DPOBJECT sample, int start, int end);
void AIL_set_3D_sample_loop_count(H3DPOBJECT sample, int count);
void AIL_set_3D_position(H3DPOBJECT sample, float x, float y, float z);
void AIL_set_3D_orientation(H3DPOBJECT sample, float atX, float atY, float atZ, float upX, float upY,
                            float upZ);
// Distance units per millisecond.
void AIL_set_3D_velocity_vector(H3DPOBJECT sample, float x, float y, float z);
void AIL_start_3D_sample(H3DPOBJECT sample);
void AIL_stop_3D_sample(H3DPOBJECT sample);
void AIL_resume_3D_sample(H3DPOBJECT sample);
void AIL_end_3D_sample(H3DPOBJECT sample);
int AIL_3D_sample_status(H3DPOBJECT sample);

// ---- wave helpers (any thread) ----
// Reads the image's format and data chunks: 1, or 0 for an image that is no readable wave.
int AIL_WAV_info(const void* image, std::size_t bytes, AILSOUNDINFO* info);
// AILFILETYPE_PCM_WAV, AILFILETYPE_ADPCM_WAV (IMA or MS ADPCM) or AILFILETYPE_UNKNOWN.
int AIL_file_type(const void* image, std::size_t bytes);
// Decodes the ADPCM image of info into a new 16-bit PCM wave image, freed with
// AIL_mem_free_lock: 1, or 0 (nothing allocated) when it cannot be decoded.
int AIL_decompress_ADPCM(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes);
// The same for any wave a sample plays (the samples a mixer does not take as they are, such as
// A-law, float or 24 bits, become 16-bit PCM): 1, or 0 (nothing allocated, the reason in
// AIL_last_error) when a sample would not play it.
int AIL_decode_WAV(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes);
void AIL_mem_free_lock(void* p);
// The total AIL_sample_ms_position reports once the image is set on a sample, from the data
// decoded as a sample decodes it: 0 for an image that cannot play, its reason in
// AIL_last_error. Needs no driver and no sample handle.
int AIL_WAV_play_ms(const void* image, std::size_t bytes);

} // namespace soundlib
