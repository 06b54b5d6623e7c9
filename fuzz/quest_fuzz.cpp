// The missions and the quest log of a save game from outside: the bytes as their entries of
// "savedat.sav", in the order the game reads them, over a parser that knows one mission and an
// instance of another class, so that good, missing and wrong names all come up.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/script/zParser.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static bool compiled = [] {
        parser.Reset();
        const char* source = "class C_MISSION { var string name; var string description; var int duration;"
                             " var int important; var func offerConditions; var func offer;"
                             " var func successConditions; var func success; var func failureConditions;"
                             " var func failure; var func obsoleteConditions; var func obsolete; var func running; };"
                             "class C_OTHER { var int a; var string b; };"
                             "func int Yes() { return 1; };"
                             "instance MIS_ONE (C_MISSION) { name = \"One\"; description = \"d\"; duration = 2;"
                             " offerConditions = Yes; };"
                             "instance NOT_A_MISSION (C_OTHER) { a = 1; b = \"x\"; };";
        fuzzsupport::WriteHost("SCRIPTS/QUEST.D", std::string(source));
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        parser.EnableDatSave(0);
        parser.Parse("QUEST.D");
        parser.CreatePCode();
        return parser.Error() == 0;
    }();
    (void)compiled;
    oCLogManager& log = oCLogManager::GetLogManager();
    log.Clear();
    zCArchiveStreamMemory stream(reinterpret_cast<const char*>(data), size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        misMan.Unarchive(*arc);
        log.Unarchive(*arc);
        arc->Close();
        arc->Release();
    }
    // what was kept answers and is written again
    for (int i = 0; i < misMan.GetNum(); ++i) {
        oCMission* m = misMan[i];
        m->GetStatus();
        m->OnTime();
        m->SetStatus(3);
        if (misMan.GetMission(m->instance) == nullptr && m->instance >= 0) __builtin_trap();
    }
    if (zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1, 0)) {
        misMan.Archive(*out);
        log.Archive(*out);
        out->Close();
        out->Release();
    }
    misMan.ClearMissions();
    log.Clear();
    return 0;
}
