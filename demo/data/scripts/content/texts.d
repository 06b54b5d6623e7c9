// The texts the game shows: the program looks them up by name once the scripts are loaded.

const string TXT_DAYTIMES[4]        = { "Night", "Morning", "Day", "Evening" };
const string TXT_ATTRIBUTES[8]      = { "Hit points", "Maximum hit points", "Mana", "Maximum mana",
                                        "Strength", "Dexterity", "Regeneration", "Mana regeneration" };
const string TXT_FIGHT_TALENTS[2]   = { "One-handed", "Bow" };
const string TXT_ATR_ST             = "Strength";
const string TXT_ATR_KO             = "Constitution";
const string TXT_ATR_DK             = "Dexterity";
const string TXT_ATR_WK             = "Willpower";
const string TXT_ATR_AG             = "Agility";
const string TXT_ATR_WI             = "Wisdom";
// An item's condition, from worn out to like new.
const string TXT_ATR_HP[10]         = { "broken", "worn out", "badly damaged", "damaged", "scratched",
                                        "used", "well kept", "good", "very good", "like new" };
const string TXT_ATTITUDE[4]        = { "hostile", "angry", "neutral", "friendly" };
const string TXT_NEWS_INTRO         = "Have you heard? ";
const string TXT_NEWS_STOLE         = " stole something.";
const string TXT_NEWS_STOLE_10      = " stole a trifle.";
const string TXT_NEWS_STOLE_30      = " stole a little.";
const string TXT_NEWS_STOLE_50      = " stole something of worth.";
const string TXT_NEWS_STOLE_70      = " stole a lot.";
const string TXT_NEWS_STOLE_90      = " stole a fortune.";
const string TXT_NEWS_STOLE_100     = " stole everything.";
const string TXT_NEWS_ATTACKED      = " attacked someone.";
const string TXT_NEWS_KILLED        = " killed someone.";
const string TXT_YNEWS_INTRO        = "I know what you did: ";
const string TXT_YNEWS_STOLE        = "you stole something.";
const string TXT_YNEWS_STOLE_10     = "you stole a trifle.";
const string TXT_YNEWS_STOLE_30     = "you stole a little.";
const string TXT_YNEWS_STOLE_50     = "you stole something of worth.";
const string TXT_YNEWS_STOLE_70     = "you stole a lot.";
const string TXT_YNEWS_STOLE_90     = "you stole a fortune.";
const string TXT_YNEWS_STOLE_100    = "you stole everything.";
const string TXT_YNEWS_ATTACKED     = "you attacked someone.";
const string TXT_YNEWS_KILLED       = "you killed someone.";
const string TXT_PC_GREETING_PHRASE = "Hello.";
const string TXT_PC_FIRST_PHRASE    = "Who are you?";
const string TXT_PC_SECOND_PHRASE   = "What do you do here?";
const string TXT_PC_TRADE_PHRASE    = "Let us trade.";
const string TXT_NPC_LAST_PHRASE    = "Farewell.";
const string TXT_PC_TRADE_THREAT    = "Trade with me, or else.";
const string TXT_NPC_TRADE_THREAT   = "Not at that price.";
const string TXT_PC_INFO_THREAT     = "Talk, or else.";
const string TXT_NPC_INFO_THREAT    = "I have nothing to say.";
const string TXT_INTIMIDATION       = "You do not scare me.";
const string TXT_INVCAT[9]          = { "All", "Weapons", "Armour", "Runes", "Magic", "Food", "Potions",
                                        "Documents", "Other" };
const string TXT_HELP[4]            = { "Move: arrow keys", "Action: Ctrl", "Inventory: Tab", "Menu: Escape" };
