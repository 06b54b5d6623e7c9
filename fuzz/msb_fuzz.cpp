// Compiled model scripts (".MSB") through the compiled reader, on the demo walker's exports
// so the hierarchy and animation chunks find their files.
#include "fuzz/fuzz_support.h"

#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelScript.h"

#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static const bool ready = [] {
        zCModelImportASC::S_InstallLoaders();
        for (const char* f : {"WLK_BODY.ASC", "WLK_WALK.ASC", "WLK_IDLE.ASC"}) {
            std::ifstream in(std::string(KORVAD_SOURCE_DIR) + "/demo/data/anims/" + f, std::ios::binary);
            fuzzsupport::WriteHost(std::string("ANIMS/") + f,
                                   std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return true;
    }();
    (void)ready;
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MSB", data, size);
    auto* proto = new zCModelPrototype;
    if (zCModelScript::LoadModelScriptMSB(proto, "FUZZ.MDS")) proto->ResolveReferences();
    proto->Release();
    return 0;
}
