// The fight script through its own loader: compiled, its MAX_FIGHTAI and FA_ instances laid over
// the fight tables, then one move drawn from every block of every tactic.
#include "fuzz/fuzz_support.h"

#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SCRIPTS/CONTENT/FIGHT.SRC", std::string("FIGHT\\FIGHTAI.D\r\n"));
    fuzzsupport::WriteHost("SCRIPTS/CONTENT/FIGHT/FIGHTAI.D", data, size);
    zCParser::enableParsing = 1;
    oCNpc::InitFightAI();
    for (int t = 0; t < oCNpc::fightAITable.GetNum(); ++t)
        for (int s = 0; s < oCNpc::oSFightAI::kSituations; ++s)
            oCNpc::fightAITable[t]->GetOwnAction(s);
    oCNpc::ExitFightAI();
    return 0;
}
