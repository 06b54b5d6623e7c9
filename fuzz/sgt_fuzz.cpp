// Music segments: the music library's loader reading a segment file (the input) with a motif,
// and the same input decoded as the segment's stream.
#include "fuzz/fuzz_support.h"

#include "platform/dmusic/dmusic.h"
#include "platform/dmusic/dmusic_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("MUSIC/FUZZ.SGT", data, size);
    fuzzsupport::WriteHost("MUSIC/FUZZ.WAV", data, size);
    fuzzsupport::WriteHost("MUSIC/HEY.WAV", data, size);
    static dmusic::Loader* loader = dmusic::CreateLoader();
    loader->SetSearchDirectory(fuzzsupport::Root() + "/MUSIC");
    dmusic::Segment* segment = nullptr;
    if (loader->GetSegment("FUZZ.SGT", &segment) == dmusic::S_OK) {
        if (dmusic::Style* style = segment->GetStyle()) {
            dmusic::Segment* motif = nullptr;
            if (style->GetMotif("HEY", &motif) == dmusic::S_OK) motif->Release();
            style->Release();
        }
        segment->Length();
        segment->Release();
    }
    std::vector<std::int16_t> pcm;
    std::string problem;
    dmusic::DecodeAudioFile(fuzzsupport::Root() + "/MUSIC/FUZZ.WAV", 22050, pcm, problem);
    return 0;
}
