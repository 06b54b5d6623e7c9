// The file that follows a file message on a player's stream: the file block, the file's bytes
// and their checksum, behind a well-formed header announcing no payload.
#include "fuzz/fuzz_netstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zTNetMessageHeader h;
    h.flags = zNET_MSGFLAG_FILE;
    std::uint8_t header[zNET_MSG_HEADER_SIZE];
    h.ToBytes(header);
    fuzznet::Feed(std::string(reinterpret_cast<const char*>(header), sizeof header), data, size);
    return 0;
}
