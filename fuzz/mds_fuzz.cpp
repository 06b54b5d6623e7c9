// Model scripts (".MDS") through the text parser, on the demo walker's exports so the
// hierarchy and animation statements find their files (their compiled forms are then reused).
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
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == 0) c = ' ';
    auto* proto = new zCModelPrototype;
    proto->SetModelProtoName("FUZZ");
    zCModelScript::ParseModelScript(proto, zSTRING(text.c_str()), "\\ANIMS\\", zSTRING(), zSTRING());
    proto->ResolveReferences();
    proto->Release();
    return 0;
}
