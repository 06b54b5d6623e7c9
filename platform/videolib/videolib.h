#pragma once
// The video library stand-in over FFmpeg: opens any container and codec FFmpeg's libraries read
// under the name the game asks for, decodes frame by frame, converts each frame with libswscale
// into a locked buffer in the asked copy format at the given offsets, plays the first sound
// track through OpenAL (on the sound library's context when one is current, else not at all),
// keeps the frame timing against the wall clock, seeks, pauses, sets the volume and counts its
// statistics.
// Copy formats (the player's numbers): 1 24-bit with blue in the lowest byte, 2 24-bit with red
// in the lowest byte, 3 32-bit blue lowest, 4 32-bit red lowest, 9 16-bit 5-5-5, 10 16-bit
// 5-6-5. Frame numbers count from 1. Volumes: 65536 full, 0 silent.
// Main thread only (the sound plays on OpenAL's mixer). No FFmpeg or OpenAL type appears here.
#include <cstdint>
#include <string>

namespace videolib {

struct tVideo;
using HBINK = tVideo*;

enum : int { COPY_BGR24 = 1, COPY_RGB24 = 2, COPY_BGRA32 = 3, COPY_RGBA32 = 4, COPY_555 = 9, COPY_565 = 10 };

// What the player reads from an open video.
struct BINKINFO {
    std::uint32_t Width = 0, Height = 0;
    std::uint32_t Frames = 0;   // frame count
    std::uint32_t FrameNum = 0; // the current frame, from 1
    std::uint64_t Size = 0;     // file bytes
    std::uint32_t FrameRate = 0, FrameRateDiv = 1;
    std::uint32_t NumTracks = 0; // sound tracks
};
struct BINKSUMMARY {
    std::uint32_t FramesPlayed = 0;
    std::uint32_t SkippedBlits = 0;
    std::uint64_t MemoryUsed = 0; // bytes
    double TimeOpen = 0;          // seconds
    double TimeBlit = 0;          // seconds spent copying frames
};

// Where the video's sound plays; 0: the library's own (OpenAL on the current context).
int BinkSetSoundSystem(int system, void* driver);
// Null when the file cannot be opened or holds no video stream (BinkGetError tells why).
HBINK BinkOpen(const char* path, unsigned flags);
const char* BinkGetError();
void BinkClose(HBINK video);
void BinkGetInfo(HBINK video, BINKINFO& info);
// Decodes the current frame (and, for the first one, starts the sound). 0 when it cannot.
int BinkDoFrame(HBINK video);
void BinkNextFrame(HBINK video);
// 1 while the next frame is not yet due (always 0 while paused is off and the clock is behind).
int BinkWait(HBINK video);
// The decoded frame into dest (pitch bytes a row, height rows) at x, y in the copy format; 0 for
// an unknown format.
int BinkCopyToBuffer(HBINK video, void* dest, int pitch, unsigned height, unsigned x, unsigned y, int format);
void BinkGoto(HBINK video, unsigned frame, int flags);
int BinkPause(HBINK video, int pause);
void BinkSetVolume(HBINK video, unsigned track, int volume);
void BinkGetSummary(HBINK video, BINKSUMMARY& summary);

// For tests and benchmarks: decodes every frame of a file with FFmpeg alone into 32-bit
// BGRA images (width x height x 4 bytes each), calling sink per frame, at most maxFrames of
// them (0: all); false when it cannot.
bool DecodeAllFramesBGRA(const std::string& path,
                         void (*sink)(void* context, int frame, const std::uint8_t* bgra, int width,
                                      int height),
                         void* context, int maxFrames = 0);

} // namespace videolib
