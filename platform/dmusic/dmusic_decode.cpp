/*
 * Turns one audio stream of a file into interleaved 16-bit stereo in a single pass: packets are
 * demuxed, decoded into frames, resampled to the requested rate and appended to the caller's
 * vector. Three lambdas share the decoder, the resampler and the remembered input description:
 * configure builds the resampler, drain empties the decoder after a packet, and flush takes the
 * resampler's tail. The tail has to be taken before a resampler is replaced and once more at the
 * end, or its last samples are lost. Owning pointers hold the FFmpeg objects, so the early returns
 * release them.
 */
#include "platform/dmusic/dmusic_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace dmusic {

namespace {

// FFmpeg's free functions take the address of a pointer and null it, so each overload hands over
// its own by-value copy.
struct Closer {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(SwrContext* s) const { swr_free(&s); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

} // namespace

bool DecodeAudioFile(const std::string& path, int rate, std::vector<std::int16_t>& pcm,
                     std::string& problem) {
    // From here on the vector only gains samples at its end; a failure midway returns false with
    // those decoded so far still in it.
    pcm.clear();
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        problem = "cannot open " + path;
        return false;
    }
    // Ownership starts after the open succeeded, because avformat_open_input frees the context
    // itself when it fails.
    std::unique_ptr<AVFormatContext, Closer> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        problem = "no stream information in " + path;
        return false;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        problem = "no audio stream in " + path;
        return false;
    }
    std::unique_ptr<AVCodecContext, Closer> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), format->streams[index]->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0) {
        problem = "cannot decode the audio of " + path;
        return false;
    }
    // The resampler is made for what the frames hold: a stream may change its layout, format or
    // rate after the header (a damaged one does), and a resampler made for fewer channels than a
    // frame has would read past its planes.
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    std::unique_ptr<SwrContext, Closer> swr;
    AVChannelLayout inLayout{};
    int inFormat = -1, inRate = 0;
    struct LayoutFree {
        AVChannelLayout* l;
        ~LayoutFree() { av_channel_layout_uninit(l); }
    } layoutFree{&inLayout};
    // A mono stream plays at its own level on both speakers (the resampler's own mix would
    // spread it at half the power, 3 dB down).
    static const double kMonoToBoth[2] = {1.0, 1.0};
    auto configure = [&](const AVChannelLayout& layout, int fmt, int fromRate) -> bool {
        // The old resampler goes before the checks, so a rejected format leaves none and a later
        // flush does nothing.
        swr.reset();
        if (layout.nb_channels <= 0 || fmt < 0 || fromRate <= 0) return false;
        SwrContext* made = nullptr;
        // (the library only reads the layout it is given)
        if (swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, rate,
                                const_cast<AVChannelLayout*>(&layout), AVSampleFormat(fmt), fromRate, 0,
                                nullptr) < 0 ||
            (layout.nb_channels == 1 && swr_set_matrix(made, kMonoToBoth, 1) < 0) || swr_init(made) < 0) {
            swr_free(&made);
            return false;
        }
        swr.reset(made);
        av_channel_layout_uninit(&inLayout);
        if (av_channel_layout_copy(&inLayout, &layout) < 0) return false;
        inFormat = fmt;
        inRate = fromRate;
        return true;
    };
    // what the resampler still holds
    auto flush = [&] {
        if (!swr) return;
        for (;;) {
            const std::size_t at = pcm.size();
            // Room for 2048 stereo frames is added and then trimmed to what came out: 3000 held
            // frames arrive as 2048, then 952, and the next call returns 0 and ends the loop.
            pcm.resize(at + 2048 * 2);
            auto* out = reinterpret_cast<std::uint8_t*>(pcm.data() + at);
            const int got = swr_convert(swr.get(), &out, 2048, nullptr, 0);
            pcm.resize(at + static_cast<std::size_t>(got > 0 ? got : 0) * 2);
            if (got <= 0) break;
        }
    };
    if (!configure(dec->ch_layout, dec->sample_fmt, dec->sample_rate)) {
        problem = "cannot convert the audio of " + path;
        return false;
    }
    std::unique_ptr<AVPacket, Closer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, Closer> frame(av_frame_alloc());

    auto drain = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_frame(dec.get(), frame.get());
            // Both results are normal ends: the decoder wants another packet, or it has given its
            // last frame.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            if (frame->format != inFormat || frame->sample_rate != inRate ||
                av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0) {
                flush();
                if (!configure(frame->ch_layout, frame->format, frame->sample_rate)) return false;
            }
            // An upper bound that includes samples still buffered from earlier frames; the vector
            // is cut back to the real count after the conversion.
            const int room = swr_get_out_samples(swr.get(), frame->nb_samples);
            if (room < 0) return false;
            const std::size_t at = pcm.size();
            pcm.resize(at + static_cast<std::size_t>(room) * 2);
            auto* out = reinterpret_cast<std::uint8_t*>(pcm.data() + at);
            const int got =
                swr_convert(swr.get(), &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            if (got < 0) return false;
            pcm.resize(at + static_cast<std::size_t>(got) * 2);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // A packet the decoder refuses is skipped; a failure while draining ends the whole decode.
        if (packet->stream_index == index && avcodec_send_packet(dec.get(), packet.get()) >= 0 && !drain()) {
            av_packet_unref(packet.get());
            problem = "broken audio in " + path;
            return false;
        }
        av_packet_unref(packet.get());
    }
    // The null packet makes the decoder hand out the frames it delayed. They must pass through the
    // resampler before its own tail is flushed.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    flush();
    if (pcm.empty()) {
        problem = "no audio samples in " + path;
        return false;
    }
    return true;
}

} // namespace dmusic
