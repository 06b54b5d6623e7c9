// Videos: the video library opening the input, counting its frames, decoding and copying them
// into a buffer in every copy format, seeking back and pausing.
#include "fuzz/fuzz_support.h"

#include "platform/videolib/videolib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("VIDEO/FUZZ.BIK", data, size);
    const std::string path = fuzzsupport::Root() + "/VIDEO/FUZZ.BIK";
    videolib::HBINK video = videolib::BinkOpen(path.c_str(), 0);
    if (!video) return 0;
    videolib::BINKINFO info;
    videolib::BinkGetInfo(video, info);
    // a buffer that holds the frame when it is small, else a refusal
    std::vector<std::uint8_t> buffer(256 * 256 * 4);
    const int formats[] = {1, 2, 3, 4, 9, 10, 7};
    for (unsigned f = 0; f < 8 && f < info.Frames; ++f) {
        if (!videolib::BinkDoFrame(video)) break;
        videolib::BinkCopyToBuffer(video, buffer.data(), 256 * 4, 256, 0, 0, formats[f % 7]);
        videolib::BinkNextFrame(video);
        videolib::BinkWait(video);
    }
    videolib::BinkGoto(video, 1, 0);
    videolib::BinkDoFrame(video);
    videolib::BinkPause(video, 1);
    videolib::BinkSetVolume(video, 0, 32768);
    videolib::BinkPause(video, 0);
    videolib::BINKSUMMARY summary;
    videolib::BinkGetSummary(video, summary);
    videolib::BinkClose(video);
    return 0;
}
