// The told infos of a save game from outside: the bytes as the info manager's entries, over a
// parser that knows two infos and a character, so that found, missing and wrong-class names come up.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/script/zParser.h"
#include "game/session/oInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static bool compiled = [] {
        parser.Reset();
        const char* source =
            "class C_INFO { var int npc; var int nr; var int important; var func condition;"
            " var func information; var string description; var int trade; var int permanent; };"
            "func int Yes() { return 1; };"
            "instance I_ONE (C_INFO) { npc = 1; nr = 2; condition = Yes; };"
            "instance I_TWO (C_INFO) { npc = 1; nr = 1; condition = Yes; };"
            // a character's instance, larger than an info: a save naming it is refused
            "class C_NPC { var int id; var string name; var int attribute[64]; };"
            "instance PC_HERO (C_NPC) { id = 1; attribute[63] = 5; };";
        fuzzsupport::WriteHost("SCRIPTS/INFOS.D", std::string(source));
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        parser.EnableDatSave(0);
        parser.Parse("INFOS.D");
        parser.CreatePCode();
        return parser.Error() == 0;
    }();
    (void)compiled;
    oCInfoManager man(&parser);
    zCArchiveStreamMemory stream(reinterpret_cast<const char*>(data), size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        man.Unarchive(*arc);
        arc->Close();
        arc->Release();
    }
    for (int i = 0; i < man.GetNumInfos(); ++i)
        man.InformationTold(man.GetInfoByListIndex(i)->GetInstance());
    return 0;
}
