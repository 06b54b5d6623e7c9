// Morph scripts (".mms") through the prototype's script reader, over the stand-in importer's
// exports (FACE.ASC, BLINK.ASC, TALK.ASC, STILL.ASC, TRI.ASC).
#include "fuzz/fuzz_morph_link.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static fuzzsupport::tMorphLink link;
    fuzzsupport::tMorphLink::Install(&link);
    zCMorphMeshProto::autoConvertBinaryFile = 0;
    fuzzsupport::WriteHost("ANIMS/FUZZ.MMS", data, size);
    zCMorphMeshProto* proto = new zCMorphMeshProto;
    proto->LoadMorphScript("FUZZ.MMS");
    proto->Release();
    return 0;
}
