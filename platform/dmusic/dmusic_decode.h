#pragma once
// Decodes a whole audio stream of any container and codec FFmpeg's libraries read into
// interleaved 16-bit stereo at the given rate. Any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace dmusic {

// False with the reason in problem when the file cannot be opened or has no audio stream.
bool DecodeAudioFile(const std::string& path, int rate, std::vector<std::int16_t>& pcm, std::string& problem);

} // namespace dmusic
