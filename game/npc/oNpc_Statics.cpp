// The character class's registry entries, name tables and statics, and its set-up after the game
// scripts are loaded.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Messages.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"

// Ties the character class to the game scripts: the tables hold script symbol names, and
// InitStatics turns what it finds under such names into the numbers the class's statics keep. It
// reads the global parser, so the scripts must already be loaded when it runs; names without a
// symbol leave a default or the earlier value in place. ReleaseStatics is the counterpart for the
// fight AI part alone. AddScriptClassOffset works apart from this and tells a given parser where
// the script-visible members lie inside a character object.
zCLASS_DEFINITION_SCRIPT(oCNpc, oCVob, 0, 7, "C_NPC");
zCLASS_DEFINITION(oCNpcTalent, zCObject, 0, 1);

const char* const NPC_NODE_RIGHTHAND = "ZS_RIGHTHAND";
const char* const NPC_NODE_LEFTHAND = "ZS_LEFTHAND";
const char* const NPC_NODE_SWORD = "ZS_SWORD";
const char* const NPC_NODE_LONGSWORD = "ZS_LONGSWORD";
const char* const NPC_NODE_BOW = "ZS_BOW";
const char* const NPC_NODE_CROSSBOW = "ZS_CROSSBOW";
const char* const NPC_NODE_SHIELD = "ZS_SHIELD";
const char* const NPC_NODE_HELMET = "ZS_HELMET";
const char* const NPC_NODE_JAWS = "ZS_JAWS";
const char* const NPC_NODE_TORSO = "ZS_TORSO";
const char* const NPC_TALK_ANI = "VISEME";
const char* const zMDL_NODE_NAME_HEAD = "BIP01 HEAD";

// The position is the key: InitBodyStates looks up entry i and stores its value in
// bodyStateList[i], so entry 3, "BS_RUN", fills slot 3. A new name has to go in at the place of
// its index, together with a change of BS_MAX; a gap would shift every later body state.
const zSTRING BS_NAMES[BS_MAX] = {"BS_STAND",
                                  "BS_WALK",
                                  "BS_SNEAK",
                                  "BS_RUN",
                                  "BS_SPRINT",
                                  "BS_SWIM",
                                  "BS_CRAWL",
                                  "BS_DIVE",
                                  "BS_JUMP",
                                  "BS_CLIMB",
                                  "BS_FALL",
                                  "BS_SIT",
                                  "BS_LIE",
                                  "BS_INVENTORY",
                                  "BS_ITEMINTERACT",
                                  "BS_MOBINTERACT",
                                  "BS_MOBINTERACT_INTERRUPT",
                                  "BS_TAKEITEM",
                                  "BS_DROPITEM",
                                  "BS_THROWITEM",
                                  "BS_PICKPOCKET",
                                  "BS_STUMBLE",
                                  "BS_UNCONSCIOUS",
                                  "BS_DEAD",
                                  "BS_AIMNEAR",
                                  "BS_AIMFAR",
                                  "BS_HIT",
                                  "BS_PARADE",
                                  "BS_CASTING",
                                  "BS_PETRIFIED",
                                  "BS_CONTROLLING"};

const zSTRING BS_MOD_NAMES[6] = {"BS_MOD_HIDDEN",  "BS_MOD_DRUNK",      "BS_MOD_NUTS",
                                 "BS_MOD_BURNING", "BS_MOD_CONTROLLED", "BS_MOD_TRANSFORMED"};

// Indexed by perception number and of the same length as percRange, so slot 0 is taken by "NONE"
// and the first real name sits at 1.
const zSTRING NPC_PERC_NAMES[NPC_PERC_MAX] = {"NONE",
                                              "ASSESSPLAYER",
                                              "ASSESSENEMY",
                                              "ASSESSFIGHTER",
                                              "ASSESSBODY",
                                              "ASSESSITEM\t",
                                              "ASSESSMURDER",
                                              "ASSESSDEFEAT",
                                              "ASSESSDAMAGE",
                                              "ASSESSOTHERSDAMAGE",
                                              "ASSESSTHREAT",
                                              "ASSESSREMOVEWEAPON",
                                              "OBSERVEINTRUDER",
                                              "ASSESSFIGHTSOUND",
                                              "ASSESSQUIETSOUND",
                                              "ASSESSWARN",
                                              "CATCHTHIEF",
                                              "ASSESSTHEFT",
                                              "ASSESSCALL",
                                              "ASSESSTALK",
                                              "ASSESSGIVENITEM",
                                              "ASSESSFAKEGUILD",
                                              "MOVEMOB",
                                              "MOVENPC",
                                              "DRAWWEAPON",
                                              "OBSERVESUSPECT",
                                              "NPCCOMMAND",
                                              "ASSESSMAGIC",
                                              "ASSESSSTOPMAGIC",
                                              "ASSESSCASTER",
                                              "ASSESSSURPRISE",
                                              "ASSESSENTERROOM",
                                              "ASSESSUSEMOB"};

// Indexed by the negated program state number: -2 gives entry 2, "ZS_ANSWER", and -6 gives entry
// 6, "ZS_FOLLOW". Entries 0 and 1 are fillers that keep this offset, since 0 marks a script state
// and -1 a cleared record.
const zSTRING npcStatesPrg[7] = {"ZS_NONE",        "ZS_NONE",     "ZS_ANSWER", "ZS_DEAD",
                                 "ZS_UNCONSCIOUS", "ZS_FADEAWAY", "ZS_FOLLOW"};

const zSTRING NPC_SCRIPT_FUNC_NAMES[10] = {
    "PLAYER_MOB_MISSING_KEY",  "PLAYER_MOB_MISSING_LOCKPICK", "PLAYER_MOB_MISSING_KEY_OR_LOCKPICK",
    "PLAYER_MOB_NEVER_OPEN",   "PLAYER_MOB_TOO_FAR_AWAY",     "PLAYER_MOB_WRONG_SIDE",
    "PLAYER_MOB_MISSING_ITEM", "PLAYER_MOB_ANOTHER_IS_USING", "PLAYER_PLUNDER_IS_EMPTY",
    "PLAYER_RANGED_NO_AMMO"};
const zSTRING NPC_BURNTORCH_INSTANCE = "ITLSTORCHBURNING";

oCNpc* oCNpc::player = nullptr;
oCNpc* oCNpc::dontArchiveThisNpc = nullptr;
int oCNpc::godmode = 0;
int oCNpc::game_mode = 0;
int oCNpc::ai_disabled = 0;
int oCNpc::ai_baseEnabled = 1;
float oCNpc::ai_messagesSkip = 0;
float oCNpc::ai_messagesSkipTimer = 0;
float oCNpc::ai_scriptStateSkip = 0;
float oCNpc::ai_scriptStateSkipTimer = 0;
int oCNpc::isEnabledTalkBox = 1;
int oCNpc::isEnabledTalkBoxPlayer = 1;
int oCNpc::isEnabledTalkBoxAmbient = 0;
int oCNpc::isEnabledTalkBoxNoise = 0;
int oCNpc::s_bUseOldControls = 1;
float oCNpc::s_fUseSpeechReverb = 1.0f;
int oCNpc::s_bTargetLocked = 0;
int oCNpc::s_bEnabledDialogCamStop = 0;
int oCNpc::modeBlood = 2;
int oCNpc::isEnabledDamageDebug = 0;
int oCNpc::bodyStateList[BS_MAX] = {};
// All zero until InitStatics gives each perception its default range.
float oCNpc::percRange[NPC_PERC_MAX] = {};
// In milliseconds; these 30 seconds stay in force when the scripts define no NPC_ANGRY_TIME.
float oCNpc::NPC_ANGRY_TIME = 30000.0f;
float oCNpc::threatThrottleTimer = 1000.0f;
oCNpc* oCNpc::threatThrottleNpc = nullptr;
zCArray<int> oCNpc::s_varReferenceList;
int oCNpc::angle_far_up = 45;
int oCNpc::angle_far_side = 30;
int oCNpc::angle_near = 40;
// A replaceable hook: the lambda captures nothing and so converts to a plain function pointer.
// Another function put here must also return an oCAIHuman or a class derived from it.
oCAIHuman* (*oCNpc::s_createHumanAI)() = [] { return new oCAIHuman; };

// May be called again after a reload of the scripts: the steps overwrite their earlier results,
// except for the reference list at the end, which is built once.
void oCNpc::InitStatics() {
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("NPC_ANGRY_TIME"))) {
        int seconds = 0;
        sym->GetValue(seconds, 0);
        // The script gives whole seconds, the static holds milliseconds: a value of 20 becomes
        // 20000.
        NPC_ANGRY_TIME = static_cast<float>(seconds) * 1000.0f;
    }
    // Has to come before INITPERCEPTIONS is called, as a reset after it would wipe out any range
    // that function sets.
    for (float& r : percRange)
        r = 500.0f;
    // the state machine's script indices belong to the scripts just loaded
    oCNpc_States::S_InitScriptIndices();
    const int initPerceptions = parser.GetIndex(zSTRING("INITPERCEPTIONS"));
    // A negative index means the scripts have no such function. That is only worth a warning, and
    // set-up goes on with the default ranges.
    if (initPerceptions < 0)
        zERR_WARNING("U: AI: Script-func InitPerceptions not found.");
    else
        parser.CallFunc(initPerceptions);
    InitFightAI();
    InitBodyStates();
    struct PlayerPerception {
        const char* symbol;
        // A reference, so reading the symbol below writes straight into the class's static, even
        // though the loop sees the record as const.
        int& value;
        const char* found;
    };
    for (const PlayerPerception& p :
         {PlayerPerception{"PLAYER_PERC_ASSESSMAGIC", playerPercAssessMagic,
                           "U: NPC: Found player-perception AssessMagic."},
          PlayerPerception{"PLAYER_PERC_ASSESSSTOPMAGIC", playerPercAssessStopMagic,
                           "U: NPC: Found player-perception AssessStopMagic."}}) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(p.symbol));
        // Without the symbol the static keeps the value it had before.
        if (!sym) continue;
        sym->GetValue(p.value, 0);
        // Only a value from 0 up is reported as found; a negative one, such as -1, is still
        // stored, but silently.
        if (p.value >= 0) zERR_MESSAGE(5, 0, p.found);
    }
    // Lives as long as the program, so a second call neither allocates the list again nor adds the
    // same references twice.
    static bool listBuilt = false;
    if (!listBuilt) {
        s_varReferenceList.AllocAbs(1200);
        parser.CreateVarReferenceList(zSTRING("C_NPC"), s_varReferenceList);
        listBuilt = true;
    }
}

// Undoes only InitFightAI; the other statics keep their values until InitStatics runs again.
void oCNpc::ReleaseStatics() {
    ExitFightAI();
}

void oCNpc::InitBodyStates() {
    for (int i = 0; i < BS_MAX; ++i) {
        // Cleared before the lookup, so that a body state missing from newly loaded scripts reads
        // 0 and not the value of the previous ones.
        bodyStateList[i] = 0;
        zCPar_Symbol* sym = parser.GetSymbol(BS_NAMES[i]);
        // The type check keeps a symbol of the same name that is no integer, a function for
        // instance, from being read as a number.
        if (sym && sym->GetType() == zPAR_TYPE_INT) sym->GetValue(bodyStateList[i], 0);
    }
}

// Derived from the member id, where the script-visible block begins, so the position follows when
// members are added ahead of it.
int oCNpc::GetScriptBlockPos() {
    return zPAR_BLOCK_POS(oCNpc, id);
}

// Works on the parser passed in, unlike the set-up above, which uses the global one.
void oCNpc::AddScriptClassOffset(zCParser& par) {
    par.AddClassOffset(zSTRING("C_NPC"), kScriptClassOffset, GetScriptBlockPos());
}
