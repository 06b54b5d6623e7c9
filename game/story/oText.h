#pragma once
// oCText: the script symbol indices of the user-interface texts that the game script defines as
// "TXT_" constants, so that native code looks a text up by index and element. Every index is 0
// until InitText runs. Main thread only.

class zCView;
class zCParser;

class oCText {
public:
    // Fills every index from the game parser (-1 for a constant the script lacks); run right
    // after the game script is loaded.
    static void InitText();
    static void InitText(zCParser& par);

    static zCView* output;
    static int TXT_DAYTIME;
    static int TXT_GUILD;
    static int TXT_ATTRIBUTE;
    static int TXT_FIGHT_TALENT;
    static int TXT_TALENT;
    static int TXT_ATR[6];
    static int TXT_ATR_HP;
    static int TXT_ATTITUDE;
    static int TXT_SPELL;
    static int TXT_NEWS_INTRO;
    static int TXT_NEWS_STOLE;
    static int TXT_NEWS_STOLE_10;
    static int TXT_NEWS_STOLE_30;
    static int TXT_NEWS_STOLE_50;
    static int TXT_NEWS_STOLE_70;
    static int TXT_NEWS_STOLE_90;
    static int TXT_NEWS_STOLE_100;
    static int TXT_NEWS_ATTACKED;
    static int TXT_NEWS_KILLED;
    static int TXT_YNEWS_INTRO;
    static int TXT_YNEWS_STOLE;
    static int TXT_YNEWS_STOLE_10;
    static int TXT_YNEWS_STOLE_30;
    static int TXT_YNEWS_STOLE_50;
    static int TXT_YNEWS_STOLE_70;
    static int TXT_YNEWS_STOLE_90;
    static int TXT_YNEWS_STOLE_100;
    static int TXT_YNEWS_ATTACKED;
    static int TXT_YNEWS_KILLED;
    static int TXT_PC_GREETING;
    static int TXT_PC_FIRST_PHRASE;
    static int TXT_PC_SECOND_PHRASE;
    static int TXT_PC_TRADE_PHRASE;
    static int TXT_NPC_LAST_PHRASE;
    static int TXT_PC_TRADE_THREAT;
    static int TXT_NPC_TRADE_THREAT;
    static int TXT_PC_INFO_THREAT;
    static int TXT_NPC_INFO_THREAT;
    static int TXT_INTIMIDATION;
    static int TXT_INVCAT;
    static int TXT_HELP;

    struct TEntry {
        int* index;
        const char* constant;
    };
    // The 46 constants in the order InitText fills them.
    static const TEntry* GetTable(int& count);
};
