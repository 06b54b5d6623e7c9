/*
 * Plays a video file: FFmpeg demuxes and decodes the picture one frame at a time, while the first
 * sound track is decoded whole at opening and handed to OpenAL. A caller opens a video, then loops
 * over decoding the current frame, copying it out, stepping the frame number and waiting until
 * that frame is due. Stepping and seeking only change the wanted number; the decoder catches up at
 * the next decode. One start time on a steady clock ties picture, sound offset, seeking and
 * pausing together. Error text is shared by all videos.
 */
#include "platform/videolib/videolib.h"

#include "platform/dmusic/dmusic_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace videolib {

namespace {

// Used both to decode the sound and to describe it to OpenAL; the two must agree or the pitch and
// length shift.
constexpr int kSoundRate = 44100;
std::string g_error;
int g_soundSystem = 0;

// Seconds since the first call, from a steady clock, so changing the system time cannot disturb
// playback.
double Now() {
    using namespace std::chrono;
    static const auto origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

// Also sets the bytes per pixel, which the copy needs for its bounds check and x offset. In the
// 32-bit formats the fourth byte is padding, not alpha. An unknown format gives 0 bytes and
// AV_PIX_FMT_NONE.
AVPixelFormat CopyFormat(int format, int& bytes) {
    switch (format) {
    case COPY_BGR24:
        bytes = 3;
        return AV_PIX_FMT_BGR24;
    case COPY_RGB24:
        bytes = 3;
        return AV_PIX_FMT_RGB24;
    case COPY_BGRA32:
        bytes = 4;
        return AV_PIX_FMT_BGR0;
    case COPY_RGBA32:
        bytes = 4;
        return AV_PIX_FMT_RGB0;
    case COPY_555:
        bytes = 2;
        return AV_PIX_FMT_RGB555LE;
    case COPY_565:
        bytes = 2;
        return AV_PIX_FMT_RGB565LE;
    default:
        bytes = 0;
        return AV_PIX_FMT_NONE;
    }
}

// A demuxer and video decoder on one file.
struct Decoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int index = -1;
    bool eof = false;

    bool Open(const char* path) {
        if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0) {
            g_error = std::string("cannot open ") + path;
            return false;
        }
        if (avformat_find_stream_info(fmt, nullptr) < 0) {
            g_error = std::string("no stream information in ") + path;
            return false;
        }
        const AVCodec* codec = nullptr;
        index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0 || !codec) {
            g_error = std::string("no video stream in ") + path;
            return false;
        }
        dec = avcodec_alloc_context3(codec);
        if (!dec || avcodec_parameters_to_context(dec, fmt->streams[index]->codecpar) < 0 ||
            avcodec_open2(dec, codec, nullptr) < 0 || dec->width <= 0 || dec->height <= 0) {
            g_error = std::string("cannot decode the video of ") + path;
            return false;
        }
        pkt = av_packet_alloc();
        frame = av_frame_alloc();
        return pkt && frame;
    }
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }
    // The next frame into `frame`; false at the end.
    bool Next() {
        // Drains the decoder before feeding it: one packet may yield no frame or several, so
        // packets are read only when the decoder answers EAGAIN.
        for (;;) {
            const int r = avcodec_receive_frame(dec, frame);
            // a frame without a picture (a damaged stream) is passed over
            if (r == 0 && (frame->format < 0 || frame->width <= 0 || frame->height <= 0 || !frame->data[0])) {
                av_frame_unref(frame);
                continue;
            }
            if (r == 0) return true;
            if (r == AVERROR_EOF) return false;
            if (r != AVERROR(EAGAIN)) return false;
            if (eof) return false;
            if (av_read_frame(fmt, pkt) < 0) {
                eof = true;
                // A null packet starts draining, which releases the frames the decoder still holds
                // back for reordering; the loop then goes on until AVERROR_EOF.
                avcodec_send_packet(dec, nullptr);
                continue;
            }
            // Packets of other streams are dropped here, but must still be unreferenced before the
            // packet is reused.
            if (pkt->stream_index == index) avcodec_send_packet(dec, pkt);
            av_packet_unref(pkt);
        }
    }
    bool Rewind() {
        eof = false;
        if (av_seek_frame(fmt, index, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(fmt, -1, INT64_MIN, 0, INT64_MAX, 0) < 0)
            return false;
        // Discards frames from before the seek and ends draining; without it a decoder that
        // reached the end would take no more packets.
        avcodec_flush_buffers(dec);
        return true;
    }
};

} // namespace

// State of one open video. info.FrameNum is the frame wanted, decoded the one held; they differ
// after a step or seek until BinkDoFrame runs.
struct tVideo {
    Decoder d;
    BINKINFO info;
    BINKSUMMARY stats;
    // Counted by decoding from the start rather than read from timestamps, so each rewind must
    // reset it to 0.
    int decoded = 0; // frame number held in d.frame; 0 none
    SwsContext* sws = nullptr;
    int swsFormat = -1;
    double opened = 0;
    double start = -1; // clock time of frame 1
    bool paused = false;
    double pausedAt = 0;
    // the first sound track, decoded whole
    std::vector<std::int16_t> pcm;
    ALCcontext* context = nullptr;
    ALuint buffer = 0, source = 0;
    float gain = 1;
    bool soundStarted = false;

    double FrameTime() const {
        // Seconds per frame, as divisor over rate: 30000 and 1001 give about 0.0334. A zero rate
        // falls back to 25 frames a second.
        return info.FrameRate ? static_cast<double>(info.FrameRateDiv) / info.FrameRate : 1.0 / 25;
    }
    // OpenAL names belong to the context they were made in, so the source is touched only while
    // that same context is current.
    bool HasAL() const { return context && alcGetCurrentContext() == context && source; }
};

int BinkSetSoundSystem(int system, void*) {
    g_soundSystem = system;
    return 1;
}

const char* BinkGetError() {
    return g_error.c_str();
}

HBINK BinkOpen(const char* path, unsigned) {
    g_error.clear();
    auto* v = new tVideo;
    if (!path || !v->d.Open(path)) {
        delete v;
        return nullptr;
    }
    AVStream* s = v->d.fmt->streams[v->d.index];
    // Prefers the average rate, then the stream's base rate, then 25/1, so the timing never
    // divides by zero.
    AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
    v->info.Width = static_cast<std::uint32_t>(v->d.dec->width);
    v->info.Height = static_cast<std::uint32_t>(v->d.dec->height);
    v->info.FrameRate = static_cast<std::uint32_t>(rate.num);
    v->info.FrameRateDiv = static_cast<std::uint32_t>(rate.den);
    v->info.FrameNum = 1;
    struct stat st {};
    if (stat(path, &st) == 0) v->info.Size = static_cast<std::uint64_t>(st.st_size);
    for (unsigned i = 0; i < v->d.fmt->nb_streams; ++i)
        if (v->d.fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++v->info.NumTracks;
    // the frame count: the container's, or the video packets counted once
    if (s->nb_frames > 0) {
        v->info.Frames = static_cast<std::uint32_t>(s->nb_frames);
    } else {
        std::uint32_t n = 0;
        while (av_read_frame(v->d.fmt, v->d.pkt) >= 0) {
            if (v->d.pkt->stream_index == v->d.index) ++n;
            av_packet_unref(v->d.pkt);
        }
        v->info.Frames = n;
        // Counting has read the file to its end, so the demuxer must go back before the first
        // frame can be decoded.
        v->d.Rewind();
    }
    if (v->info.NumTracks > 0) {
        std::string problem;
        // A sound track that fails to decode does not fail the opening; the video then plays
        // silently.
        if (!dmusic::DecodeAudioFile(path, kSoundRate, v->pcm, problem)) v->pcm.clear();
    }
    v->context = alcGetCurrentContext();
    if (v->context && !v->pcm.empty()) {
        alGenBuffers(1, &v->buffer);
        alBufferData(v->buffer, AL_FORMAT_STEREO16, v->pcm.data(),
                     static_cast<ALsizei>(v->pcm.size() * sizeof(std::int16_t)), kSoundRate);
        alGenSources(1, &v->source);
        // Relative to the listener, so moving the listener in the game's world leaves this sound
        // unaffected.
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(v->buffer));
        alSourcef(v->source, AL_GAIN, v->gain);
        if (alGetError() != AL_NO_ERROR) v->source = 0;
    }
    // An estimate: the sound samples plus one frame at 12 bits a pixel, so 640 x 480 adds 460800
    // bytes.
    v->stats.MemoryUsed = v->pcm.size() * sizeof(std::int16_t) +
                          static_cast<std::uint64_t>(v->info.Width) * v->info.Height * 3 / 2;
    v->opened = Now();
    return v;
}

void BinkClose(HBINK v) {
    if (!v) return;
    // The source goes first, since OpenAL refuses to delete a buffer still attached to one.
    if (v->context && alcGetCurrentContext() == v->context) {
        if (v->source) {
            alSourceStop(v->source);
            alDeleteSources(1, &v->source);
        }
        if (v->buffer) alDeleteBuffers(1, &v->buffer);
    }
    sws_freeContext(v->sws);
    delete v;
}

void BinkGetInfo(HBINK v, BINKINFO& info) {
    if (v) info = v->info;
}

int BinkDoFrame(HBINK v) {
    if (!v) return 0;
    const int want = static_cast<int>(v->info.FrameNum);
    // Decoding only runs forward. Going from frame 100 to 40 rewinds and decodes 40 frames; going
    // from 100 to 150 decodes the 50 between. The second case restarts a decoder that hit the end
    // and holds nothing.
    if (want < v->decoded || (v->decoded == 0 && want > 0 && v->d.eof)) {
        if (!v->d.Rewind()) return 0;
        v->decoded = 0;
    }
    while (v->decoded < want) {
        if (!v->d.Next()) {
            // the frame buffer was given up by the failed decode: nothing is held to copy
            v->decoded = 0;
            g_error = "frame " + std::to_string(want) + " does not decode";
            return 0;
        }
        ++v->decoded;
    }
    ++v->stats.FramesPlayed;
    // Sets the clock so that the frame just decoded is due now. Starting at frame 51 with 25
    // frames a second places the start two seconds back.
    if (v->start < 0) v->start = Now() - (want - 1) * v->FrameTime();
    if (!v->soundStarted && v->HasAL()) {
        v->soundStarted = true;
        // The sound starts at the same offset as the picture, not necessarily at its beginning.
        alSourcef(v->source, AL_SEC_OFFSET, static_cast<float>((want - 1) * v->FrameTime()));
        if (!v->paused) alSourcePlay(v->source);
    }
    return 1;
}

void BinkNextFrame(HBINK v) {
    // Stays on the last frame instead of running past the end.
    if (v && v->info.FrameNum < v->info.Frames) ++v->info.FrameNum;
}

int BinkWait(HBINK v) {
    if (!v) return 0;
    if (v->paused) return 1;
    if (v->start < 0) return 0;
    // At 25 frames a second, frame 31 is due 1.2 seconds after the start. Before the first decode
    // there is no start, so nothing waits.
    const double due = v->start + (static_cast<double>(v->info.FrameNum) - 1) * v->FrameTime();
    return Now() < due ? 1 : 0;
}

int BinkCopyToBuffer(HBINK v, void* dest, int pitch, unsigned height, unsigned x, unsigned y, int format) {
    if (!v || !dest || v->decoded == 0) return 0;
    int bytes = 0;
    const AVPixelFormat dst = CopyFormat(format, bytes);
    if (dst == AV_PIX_FMT_NONE) return 0;
    const unsigned w = v->info.Width, h = v->info.Height;
    // The whole picture must fit, as nothing is clipped. Width 640 at x 10 with 4 bytes a pixel
    // needs a pitch of at least 2600. The 64-bit sums keep large offsets from wrapping.
    if (pitch <= 0 || (static_cast<std::uint64_t>(x) + w) * bytes > static_cast<std::uint64_t>(pitch) ||
        static_cast<std::uint64_t>(y) + h > height)
        return 0;
    const double t0 = Now();
    AVFrame* f = v->d.frame;
    // a frame without a picture never reaches the scaler
    if (f->format < 0 || f->width <= 0 || f->height <= 0 || !f->data[0]) return 0;
    // Reuses the scaler while sizes and formats stay the same and replaces it otherwise. The
    // output keeps the size found at opening, even if a later frame's size differs.
    v->sws = sws_getCachedContext(v->sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                  static_cast<int>(w), static_cast<int>(h), dst, SWS_POINT, nullptr, nullptr,
                                  nullptr);
    if (!v->sws) return 0;
    std::uint8_t* out[4] = {static_cast<std::uint8_t*>(dest) + static_cast<std::size_t>(y) * pitch +
                                static_cast<std::size_t>(x) * bytes,
                            nullptr, nullptr, nullptr};
    int outPitch[4] = {pitch, 0, 0, 0};
    sws_scale(v->sws, f->data, f->linesize, 0, f->height, out, outPitch);
    v->stats.TimeBlit += Now() - t0;
    return 1;
}

// Clamps to the existing frames, so 0 becomes 1. Nothing is decoded here; the held picture stays
// until the next BinkDoFrame.
void BinkGoto(HBINK v, unsigned frame, int) {
    if (!v || v->info.Frames == 0) return;
    if (frame < 1) frame = 1;
    if (frame > v->info.Frames) frame = v->info.Frames;
    v->info.FrameNum = frame;
    // the clock and the sound follow
    if (v->start >= 0) v->start = Now() - (frame - 1) * v->FrameTime();
    if (v->soundStarted && v->HasAL())
        alSourcef(v->source, AL_SEC_OFFSET, static_cast<float>((frame - 1) * v->FrameTime()));
}

int BinkPause(HBINK v, int pause) {
    if (!v) return 0;
    const bool on = pause != 0;
    if (on == v->paused) return v->paused;
    v->paused = on;
    if (on) {
        v->pausedAt = Now();
        if (v->soundStarted && v->HasAL()) alSourcePause(v->source);
    } else {
        // Moves the start later by the length of the pause, so a two-second pause does not make
        // two seconds of frames overdue.
        if (v->start >= 0) v->start += Now() - v->pausedAt;
        if (v->soundStarted && v->HasAL()) alSourcePlay(v->source);
    }
    return v->paused;
}

void BinkSetVolume(HBINK v, unsigned track, int volume) {
    if (!v || track != 0) return;
    // Maps 0 to 65536 onto a gain of 0 to 1, so 32768 gives 0.5. The gain is kept even when no
    // source can take it.
    v->gain = volume <= 0 ? 0.0f : (volume >= 65536 ? 1.0f : static_cast<float>(volume) / 65536.0f);
    if (v->HasAL()) alSourcef(v->source, AL_GAIN, v->gain);
}

void BinkGetSummary(HBINK v, BINKSUMMARY& summary) {
    if (!v) return;
    summary = v->stats;
    // Computed on each request, while the other figures build up in the video as it runs.
    summary.TimeOpen = Now() - v->opened;
}

// Uses its own Decoder, without clock or sound. One image buffer serves all frames, so the sink
// must copy whatever it wants to keep. A file that yields no frame counts as failure.
bool DecodeAllFramesBGRA(const std::string& path, void (*sink)(void*, int, const std::uint8_t*, int, int),
                         void* context, int maxFrames) {
    Decoder d;
    if (!d.Open(path.c_str())) return false;
    const int w = d.dec->width, h = d.dec->height;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w) * h * 4);
    SwsContext* sws = nullptr;
    int n = 0;
    while ((maxFrames <= 0 || n < maxFrames) && d.Next()) {
        if (d.frame->format < 0 || d.frame->width <= 0 || d.frame->height <= 0 || !d.frame->data[0]) break;
        sws = sws_getCachedContext(sws, d.frame->width, d.frame->height,
                                   static_cast<AVPixelFormat>(d.frame->format), w, h, AV_PIX_FMT_BGR0,
                                   SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws) return false;
        std::uint8_t* out[4] = {image.data(), nullptr, nullptr, nullptr};
        int pitch[4] = {w * 4, 0, 0, 0};
        sws_scale(sws, d.frame->data, d.frame->linesize, 0, d.frame->height, out, pitch);
        sink(context, ++n, image.data(), w, h);
    }
    sws_freeContext(sws);
    return n > 0;
}

} // namespace videolib
