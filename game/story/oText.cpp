// The game texts' symbol indices.

#include "game/story/oText.h"

#include "engine/script/zParser.h"

// Not a text index: it has no row in the table, and InitText leaves it alone.
zCView* oCText::output = nullptr;
// The 0 here is only the state before InitText. A constant that the script lacks shows as -1
// afterwards, so a test against 0 does not find it.
int oCText::TXT_DAYTIME = 0;
int oCText::TXT_GUILD = 0;
int oCText::TXT_ATTRIBUTE = 0;
int oCText::TXT_FIGHT_TALENT = 0;
int oCText::TXT_TALENT = 0;

// Six separate script constants, one to an element: the table rows from "TXT_ATR_ST" to
// "TXT_ATR_WI" fill elements 0 to 5 in that order. Moving a row's element number changes which
// text native code gets for that position.
int oCText::TXT_ATR[6] = {};
// Its constant shares the prefix of the six above, but it stands outside the array, so a loop over
// TXT_ATR does not reach it.
int oCText::TXT_ATR_HP = 0;
int oCText::TXT_ATTITUDE = 0;
int oCText::TXT_SPELL = 0;
int oCText::TXT_NEWS_INTRO = 0;
int oCText::TXT_NEWS_STOLE = 0;
int oCText::TXT_NEWS_STOLE_10 = 0;
int oCText::TXT_NEWS_STOLE_30 = 0;
int oCText::TXT_NEWS_STOLE_50 = 0;
int oCText::TXT_NEWS_STOLE_70 = 0;
int oCText::TXT_NEWS_STOLE_90 = 0;
int oCText::TXT_NEWS_STOLE_100 = 0;
int oCText::TXT_NEWS_ATTACKED = 0;
int oCText::TXT_NEWS_KILLED = 0;
// The ten TXT_YNEWS_ indices mirror the ten TXT_NEWS_ ones name for name, each with its own
// constant; a new step in one set needs its partner here to keep them parallel.
int oCText::TXT_YNEWS_INTRO = 0;
int oCText::TXT_YNEWS_STOLE = 0;
int oCText::TXT_YNEWS_STOLE_10 = 0;
int oCText::TXT_YNEWS_STOLE_30 = 0;
int oCText::TXT_YNEWS_STOLE_50 = 0;
int oCText::TXT_YNEWS_STOLE_70 = 0;
int oCText::TXT_YNEWS_STOLE_90 = 0;
int oCText::TXT_YNEWS_STOLE_100 = 0;
int oCText::TXT_YNEWS_ATTACKED = 0;
int oCText::TXT_YNEWS_KILLED = 0;
// Bound to "TXT_PC_GREETING_PHRASE". The member's name and the script's differ here, as they do
// for TXT_DAYTIME ("TXT_DAYTIMES") or TXT_SPELL ("TXT_SPELLS"), so look a constant up in the table
// and not by the member's name.
int oCText::TXT_PC_GREETING = 0;
int oCText::TXT_PC_FIRST_PHRASE = 0;
int oCText::TXT_PC_SECOND_PHRASE = 0;
int oCText::TXT_PC_TRADE_PHRASE = 0;
int oCText::TXT_NPC_LAST_PHRASE = 0;
int oCText::TXT_PC_TRADE_THREAT = 0;
int oCText::TXT_NPC_TRADE_THREAT = 0;
int oCText::TXT_PC_INFO_THREAT = 0;
int oCText::TXT_NPC_INFO_THREAT = 0;
int oCText::TXT_INTIMIDATION = 0;
int oCText::TXT_INVCAT = 0;
int oCText::TXT_HELP = 0;

namespace {

// clang-format off
const oCText::TEntry kTable[] = {
    {&oCText::TXT_DAYTIME, "TXT_DAYTIMES"},
    {&oCText::TXT_GUILD, "TXT_GUILDS"},
    {&oCText::TXT_ATTRIBUTE, "TXT_ATTRIBUTES"},
    {&oCText::TXT_FIGHT_TALENT, "TXT_FIGHT_TALENTS"},
    {&oCText::TXT_TALENT, "TXT_TALENTS"},
    {&oCText::TXT_ATR[0], "TXT_ATR_ST"},
    {&oCText::TXT_ATR[1], "TXT_ATR_KO"},
    {&oCText::TXT_ATR[2], "TXT_ATR_DK"},
    {&oCText::TXT_ATR[3], "TXT_ATR_WK"},
    {&oCText::TXT_ATR[4], "TXT_ATR_AG"},
    {&oCText::TXT_ATR[5], "TXT_ATR_WI"},
    {&oCText::TXT_ATR_HP, "TXT_ATR_HP"},
    {&oCText::TXT_ATTITUDE, "TXT_ATTITUDE"},
    {&oCText::TXT_SPELL, "TXT_SPELLS"},
    {&oCText::TXT_NEWS_INTRO, "TXT_NEWS_INTRO"},
    {&oCText::TXT_NEWS_STOLE, "TXT_NEWS_STOLE"},
    {&oCText::TXT_NEWS_STOLE_10, "TXT_NEWS_STOLE_10"},
    {&oCText::TXT_NEWS_STOLE_30, "TXT_NEWS_STOLE_30"},
    {&oCText::TXT_NEWS_STOLE_50, "TXT_NEWS_STOLE_50"},
    {&oCText::TXT_NEWS_STOLE_70, "TXT_NEWS_STOLE_70"},
    {&oCText::TXT_NEWS_STOLE_90, "TXT_NEWS_STOLE_90"},
    {&oCText::TXT_NEWS_STOLE_100, "TXT_NEWS_STOLE_100"},
    {&oCText::TXT_NEWS_ATTACKED, "TXT_NEWS_ATTACKED"},
    {&oCText::TXT_NEWS_KILLED, "TXT_NEWS_KILLED"},
    {&oCText::TXT_YNEWS_INTRO, "TXT_YNEWS_INTRO"},
    {&oCText::TXT_YNEWS_STOLE, "TXT_YNEWS_STOLE"},
    {&oCText::TXT_YNEWS_STOLE_10, "TXT_YNEWS_STOLE_10"},
    {&oCText::TXT_YNEWS_STOLE_30, "TXT_YNEWS_STOLE_30"},
    {&oCText::TXT_YNEWS_STOLE_50, "TXT_YNEWS_STOLE_50"},
    {&oCText::TXT_YNEWS_STOLE_70, "TXT_YNEWS_STOLE_70"},
    {&oCText::TXT_YNEWS_STOLE_90, "TXT_YNEWS_STOLE_90"},
    {&oCText::TXT_YNEWS_STOLE_100, "TXT_YNEWS_STOLE_100"},
    {&oCText::TXT_YNEWS_ATTACKED, "TXT_YNEWS_ATTACKED"},
    {&oCText::TXT_YNEWS_KILLED, "TXT_YNEWS_KILLED"},
    {&oCText::TXT_PC_GREETING, "TXT_PC_GREETING_PHRASE"},
    {&oCText::TXT_PC_FIRST_PHRASE, "TXT_PC_FIRST_PHRASE"},
    {&oCText::TXT_PC_SECOND_PHRASE, "TXT_PC_SECOND_PHRASE"},
    {&oCText::TXT_PC_TRADE_PHRASE, "TXT_PC_TRADE_PHRASE"},
    {&oCText::TXT_NPC_LAST_PHRASE, "TXT_NPC_LAST_PHRASE"},
    {&oCText::TXT_PC_TRADE_THREAT, "TXT_PC_TRADE_THREAT"},
    {&oCText::TXT_NPC_TRADE_THREAT, "TXT_NPC_TRADE_THREAT"},
    {&oCText::TXT_PC_INFO_THREAT, "TXT_PC_INFO_THREAT"},
    {&oCText::TXT_NPC_INFO_THREAT, "TXT_NPC_INFO_THREAT"},
    {&oCText::TXT_INTIMIDATION, "TXT_INTIMIDATION"},
    {&oCText::TXT_INVCAT, "TXT_INVCAT"},
    {&oCText::TXT_HELP, "TXT_HELP"},
};
// clang-format on

} // namespace

// The count comes from the array's size and follows when a row is added. The 46 rows serve 41
// members, because TXT_ATR takes six. The table is constant, but its index pointers lead to the
// live variables, so a caller sees the values of the last InitText.
const oCText::TEntry* oCText::GetTable(int& count) {
    count = static_cast<int>(sizeof(kTable) / sizeof(kTable[0]));
    return kTable;
}

// Each run overwrites every index in the table, so the values belong to the parser given last and
// are of no use with another parser's symbols.
void oCText::InitText(zCParser& par) {
    // If "TXT_GUILDS" is symbol 120 in par, TXT_GUILD becomes 120. A new text needs a declaration,
    // a definition and a row; without the row its index stays 0.
    for (const TEntry& e : kTable)
        *e.index = par.GetIndex(zSTRING(e.constant));
}

void oCText::InitText() {
    InitText(parser);
}
