// A player's stream as it arrives: message headers, payloads and, behind a file message, the
// file block, the file and its checksum.
#include "fuzz/fuzz_netstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzznet::Feed(std::string(), data, size);
    return 0;
}
