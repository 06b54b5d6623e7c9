// The fight AI's tables: for every fight tactic one list of moves per situation, read from the
// instances "FA_<situation>_<tactic>" of the fight script, and the debug names of situations and
// moves.

#include "game/npc/combat/oFightAI.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"

namespace {

// The row number is the situation number, so rows may not be reordered. InitBlock builds the
// script instance name from part, while debug is only handed out as text by
// GetSituationStringFromConstant.
struct SituationName {
    const char* part;
    const char* debug;
};

// Situation 14 reuses situation 12's instances.
constexpr SituationName kSituations[oCNpc::oSFightAI::kSituations] = {
    {"ENEMY_PREHIT", "[ENEMY_PREHIT]"},
    {"ENEMY_STORMPREHIT", "[ENEMY_STORMPREHIT]"},
    {"ENEMY_TURNTOHIT_FOCUS", "[Enemy_TurnToHit_focus]"},
    {"MY_W_COMBO", "[My_W_Combo]"},
    {"MY_W_RUNTO", "[My_W_RunTo] "},
    {"MY_W_STRAFE", "[My_W_Strafe]"},
    {"MY_W_FOCUS", "[My_W_Focus]"},
    {"MY_W_NOFOCUS", "[My_W_noFocus]"},
    {"MY_G_COMBO", "[My_G_Combo]"},
    {"MY_G_RUNTO", "[My_G_Runto]"},
    {"MY_G_STRAFE", "[My_G_Strafe]"},
    {"MY_G_FOCUS", "[My_G_Focus]"},
    {"MY_G_FK_NOFOCUS", "[My_G_FK_noFocus]"},
    {"MY_FK_FOCUS", "[My_FK_Focus]"},
    {"MY_G_FK_NOFOCUS", "[My_G_FK_noFocus] (2)"},
    {"MY_FK_FOCUS_FAR", "[MY_FK_FOCUS_FAR]"},
    {"MY_FK_NOFOCUS_FAR", "[MY_FK_NOFOCUS_FAR]"},
    {"MY_FK_FOCUS_MAG", "[MY_MAG_NOFOCUS_FAR]"},
    {"MY_FK_NOFOCUS_MAG", "[MY_MAG_NOFOCUS_FAR]"},
};

// Indexed by the move number. Entry 0 stands for the same value that InitBlock writes into empty
// places and treats as the end of a list.
constexpr const char* kMoves[] = {"NOT INITIALISED", "RUN",          "RUNBACK",     "JUMPBACK", "TURN",
                                  "STRAFE",          "ATTACK",       "SIDEATTACK",  "FRONTATTACK",
                                  "TRIPLEATTACK",    "WHIRLATTACK",  "MASTERATTACK", "PREHIT",
                                  "COMBO",           "POSTHIT",      "TURNTOHIT",   "STORMPREHIT",
                                  "PARADE",          "STANDUP",      "WAIT",        "ONGROUND",
                                  "STUMBLE"};
// GetFightMoveStringFromConstant accepts moves up to oFA_MOVE_STUMBLE, so the names must reach
// exactly that far. If the constant shifts and no name is added, the build stops here instead of
// the lookup reading past the array.
static_assert(sizeof(kMoves) / sizeof(kMoves[0]) == oFA_MOVE_STUMBLE + 1);

// Used both for the size test in FitsBlock and for counting in InitBlock, so it has to agree with
// the length of the block's moves array that the script writes into.
constexpr int kMoveInts = 6;
// More tactics than any script could mean are refused rather than allocated.
constexpr int kMaxTactics = 1000;

// Only a class of at most six ints may be laid over a block: anything larger, or a string
// member, would be written past or into the ints.
bool FitsBlock(zCParser& p, int instance) {
    // The layout is measured on the class behind the instance. If no class symbol is found there,
    // the instance is refused, because its size can't be known.
    const int cls = p.GetBaseClass(instance);
    zCPar_Symbol* clsSym = p.GetSymbol(cls);
    if (!clsSym || clsSym->GetType() != zPAR_TYPE_CLASS) return false;
    int ints = 0;
    // Class members are numbered from 1 here. An array member counts with its length: an int array
    // of four plus two single ints makes 4 + 1 + 1 = 6 and fits, one more int makes 7 and does
    // not.
    for (int m = 1; m <= clsSym->GetEle(); ++m) {
        int type = 0, ele = 0;
        p.GetClassVarInfo(cls, m, type, ele);
        if (type != zPAR_TYPE_INT || ele < 1) return false;
        ints += ele;
    }
    // The limit is tested twice, once as the sum of the members and once as the size the class
    // symbol itself gives, at most 6 * 4 = 24 bytes.
    return ints <= kMoveInts && clsSym->GetOffset() <= kMoveInts * 4;
}

} // namespace

zCArray<oCNpc::oSFightAI*> oCNpc::fightAITable;

// A number outside the table still gives a readable text: -1 becomes "[UNKNOWN]-1".
zSTRING GetSituationStringFromConstant(int situation) {
    if (situation >= 0 && situation < oCNpc::oSFightAI::kSituations) return zSTRING(kSituations[situation].debug);
    return zSTRING("[UNKNOWN]") + zSTRING(situation);
}

// The last named move is 21, STUMBLE; 22 gives "UNKNOWN 22".
zSTRING GetFightMoveStringFromConstant(int move) {
    if (move >= 0 && move <= oFA_MOVE_STUMBLE) return zSTRING(kMoves[move]);
    return zSTRING("UNKNOWN ") + zSTRING(move);
}

// Fills one block from the script. The moves are zeroed first, so a bad situation, a missing
// instance or a refused class leaves an empty list with count 0 rather than old values.
void oCNpc::oSActionBlock::InitBlock(zCParser& fightParser, int situation, int tactic) {
    for (int& m : moves)
        m = 0;
    count = 0;
    if (situation < 0 || situation >= oSFightAI::kSituations) return;
    // Situation 3 with tactic 2 reads the instance "FA_MY_W_COMBO_2".
    const zSTRING name = zSTRING("FA_") + kSituations[situation].part + "_" + zSTRING(tactic);
    const int index = fightParser.GetIndex(name);
    zCPar_Symbol* sym = index >= 0 ? fightParser.GetSymbol(index) : nullptr;
    // A missing instance is no error and gives no warning, so a script may leave out situations.
    // Only an instance of an unsuitable class is reported.
    if (sym && sym->GetType() == zPAR_TYPE_INSTANCE) {
        if (FitsBlock(fightParser, index))
            fightParser.CreateInstance(index, moves, "C_FIGHTAI");
        else
            zERR_WARNING("U:AI: fight-ai instance " + name + " is not of a class of six ints; ignored");
    }
    // The count starts at the full six, for a list without a closing zero. Otherwise the first
    // zero ends it: 6, 6, 2, 0, 0, 0 gives count 3, and a move placed behind a zero is never
    // picked.
    count = kMoveInts;
    for (int i = 0; i < kMoveInts; ++i)
        if (moves[i] == 0) {
            count = i;
            break;
        }
}

// Picks evenly among the filled places, so a script weights a move by repeating it: from 6, 6, 2
// the move 6 comes up about two times in three. With an empty list moves[0] is 0, and the test
// also avoids a division by zero.
int oCNpc::oSActionBlock::GetOwnAction(int) {
    if (count > 0) return moves[zRand() % count];
    return moves[0];
}

void oCNpc::oSFightAI::Init(zCParser& fightParser, int tactic) {
    for (int s = 0; s < kSituations; ++s)
        blocks[s].InitBlock(fightParser, s, tactic);
}

int oCNpc::oSFightAI::GetOwnAction(int situation) {
    if (situation < 0 || situation >= kSituations) return oFA_MOVE_NONE;
    return blocks[situation].GetOwnAction(0);
}

// Two failures stay apart for the caller: a tactic without a table gives oFA_MOVE_NOTFOUND and a
// warning, while a situation out of range gives oFA_MOVE_NONE from the table itself. After
// ExitFightAI the list is empty, so any tactic ends in the first case.
int oCNpc::GetFightActionFromTable(int situation) {
    if (fightTactic < 0 || fightTactic >= fightAITable.GetNum()) {
        zERR_WARNING("U:AI: " + GetName() + ": fight tactic " + zSTRING(fightTactic) + " has no fight-ai table");
        return oFA_MOVE_NOTFOUND;
    }
    return fightAITable[fightTactic]->GetOwnAction(situation);
}

void oCNpc::InitFightAI() {
    // the statics are set up again with every script load: the new tables replace the old
    ExitFightAI();
    zERR_MESSAGE(5, 0, "U:AI: Reading Script-fight-ai");
    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
    auto* fightParser = new zCParser(100);
    // a broken fight script costs the fight AI, not the game
    fightParser->SetStopOnError(0);
    fightParser->EnableTreeLoad(0);
    fightParser->EnableTreeSave(0);
    const zSTRING source("content//fight.src");
    // without the parse switch the compiled twin is read; a missing twin is compiled from source
    const int parsing = zCParser::enableParsing;
    // The parse switch is static and shared between parsers. It is only borrowed for this one
    // parse, which is why its old value is kept in parsing and put back straight after.
    if (zoptions && !parsing) {
        const zSTRING compiled = zoptions->GetDirString(DIR_COMPILED_SCRIPTS) + "FIGHT.DAT";
        if (!zFILE_VDFS(compiled).Exists() && zFILE_VDFS(zoptions->GetDirString(DIR_SCRIPTS) + source).Exists())
            zCParser::enableParsing = 1;
    }
    const int parsed = fightParser->Parse(source);
    // Code is generated only after a parse that returned 0 and left no error. The error state is
    // asked again below before a symbol is looked up.
    if (parsed == 0 && !fightParser->Error()) fightParser->CreatePCode();
    zCParser::enableParsing = parsing;

    zCPar_Symbol* max = fightParser->Error() ? nullptr : fightParser->GetSymbol(zSTRING("MAX_FIGHTAI"));
    if (!max || max->GetType() != zPAR_TYPE_INT) {
        zERR_WARNING("U:AI: " + source + " gives no MAX_FIGHTAI: no fight-ai is loaded");
        delete fightParser;
        return;
    }
    int tactics = 0;
    max->GetValue(tactics, 0);
    // The bounds themselves are allowed: 0 loads no table and 1000 is still accepted, 1001 is not.
    if (tactics < 0 || tactics > kMaxTactics) {
        zERR_WARNING("U:AI: MAX_FIGHTAI " + zSTRING(tactics) + " lies outside 0 to " + zSTRING(kMaxTactics) +
                     ": no fight-ai is loaded");
        delete fightParser;
        return;
    }
    // The position in fightAITable is the tactic number, so the tables must be appended in rising
    // order without gaps. A MAX_FIGHTAI of 3 gives the tactics 0, 1 and 2.
    for (int tactic = 0; tactic < tactics; ++tactic) {
        auto* ai = new oSFightAI;
        fightAITable.InsertEnd(ai);
        ai->Init(*fightParser, tactic);
    }
    // The parser can go now, since the moves were written into the blocks and later lookups read
    // only those.
    delete fightParser;
    zERR_MESSAGE(5, 0, "U:AI: Reading Script-fight-ai finished");
}

// The list owns its tables, so they are deleted before the pointers are dropped. Calling it with
// an empty list does nothing harmful, which InitFightAI relies on at its first run.
void oCNpc::ExitFightAI() {
    for (int i = fightAITable.GetNum() - 1; i >= 0; --i)
        delete fightAITable[i];
    fightAITable.DeleteList();
}
