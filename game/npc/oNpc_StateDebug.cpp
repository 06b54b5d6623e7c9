// The character's AI state queries, the state-call log line, the on-screen state block and the
// sound materials with which a character strikes and is struck.
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/ui/zview.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"

namespace {

// Indexed by anictrl->walkMode. GetStateLines lets only 0 to 5 through, so a mode added here needs
// that range check widened too.
const char* const kWalkModes[] = {"Run", "Walk", "Sneak", "Water", "Swim", "Dive"};

// A value outside 0 to 3 is shown as its number, so an unexpected attitude stays visible on the
// screen.
zSTRING AttitudeText(int att) {
    switch (att) {
    case 3:
        return "friendly";
    case 2:
        return "neutral";
    case 1:
        return "angry";
    case 0:
        return "hostile";
    default:
        return zSTRING(att);
    }
}

// "I" and "F" only without any of the modifiers 0x3F80; then one letter per modifier bit.
zSTRING ModifierLetters(std::uint32_t bs) {
    zSTRING out;
    // For example, 0x18000 gives "IF", while 0x8300 gives only "DN", because the modifiers 0x100
    // and 0x200 hold back the "I".
    if (!(bs & 0x3F80u)) {
        if (bs & 0x8000u) out += "I";
        if (bs & 0x10000u) out += "F";
    }
    const struct {
        std::uint32_t bit;
        const char* letter;
    } mods[] = {{0x80, "H"}, {0x100, "D"}, {0x200, "N"}, {0x400, "B"}, {0x800, "C"}, {0x1000, "T"}};
    for (const auto& m : mods)
        if (bs & m.bit) out += m.letter;
    return out;
}

} // namespace

int oCNpc::GetAIState() const {
    return state.GetState();
}

int oCNpc::GetAIStateTime() const {
    return state.GetStateTime();
}

void oCNpc::PrintStateCallDebug(const zSTRING& funcName, int funcIndex, int) {
    if (!showStateDebug) return;
    // -99 counts as found without a look-up. 0 and the other negative numbers count as not found,
    // and the parser is not asked about them.
    const bool found = funcIndex == -99 || (funcIndex > 0 && parser.GetSymbol(funcIndex));
    zERR_MESSAGE(3, 0,
                 "U: NPC: " + GetName(1) + ":Call " + funcName + "..." +
                     (found ? "success." : "failure : Script function not found."));
}

void oCNpc::GetStateLines(zSTRING& walkLine, zSTRING& detectLine, zSTRING (&right)[5]) {
    // Without an animation controller the mode is -1, which fails the range test below and leaves
    // the walk name empty.
    const int mode = anictrl ? anictrl->walkMode : -1;
    walkLine = zSTRING("Walk : ") + (mode >= 0 && mode <= 5 ? kWalkModes[mode] : "") +
               "   State : " + state.GetStateInfo();

    oCNpc* hero = player;
    bool detected = false;
    // Detected means that the hero stands in this character's vobList at this moment; the list is
    // read here, not refreshed.
    if (hero && hero != this)
        for (zCVob* v : vobList)
            if (v == hero) detected = true;
    const int distance = hero ? static_cast<int>(GetDistanceToVob(*hero)) : 0;
    detectLine = zSTRING("P.detect : ") + (detected ? "yes" : "no") + "    BS:" + GetBodyStateName() + "(" +
                 ModifierLetters(bodyState) + ")" + "   D:" + zSTRING(distance) + " cm";

    right[0] = "NpcName : " + GetName(0);
    right[1] = "TempAttitude : " + AttitudeText(hero ? GetAttitude(hero) : NPC_ATT_NEUTRAL);
    // without a hero the guild table's neutral answer
    right[2] = "PermAttitude : " + AttitudeText(hero ? GetPermAttitude(hero) : NPC_ATT_NEUTRAL);
    right[3] = "Guild : " + GetGuildName();
    // This text stays when the scripts have no TXT_GUILDS symbol; otherwise GetValue is asked for
    // the entry numbered by the true guild.
    zSTRING trueGuildName = "Error : Missing guild-names !";
    if (zCPar_Symbol* names = parser.GetSymbol("TXT_GUILDS")) names->GetValue(trueGuildName, GetTrueGuild());
    right[4] = "TrueGuild : " + trueGuildName;
}

void oCNpc::ShowState(int x, int y) {
    if (!screen) return;
    zSTRING walk, detect, right[5];
    GetStateLines(walk, detect, right);
    const int fy = screen->FontY();
    screen->Print(x, y, walk);
    screen->Print(x, y + fy, detect);
    // The right column starts level with the walk line: with y = 0 and a font height of 150 its
    // rows lie at 0, 150, 300, 450 and 600.
    for (int i = 0; i < 5; ++i)
        screen->Print(5800, y + i * fy, right[i]);
}

void oCNpc::GetSoundMaterial_MA(int& medium, int& material, zSTRING& aniName) {
    const int mode = GetWeaponMode();
    oCItem* weapon = nullptr;
    // Bow and magic modes look in the left hand, the other modes above fist in the right.
    if (mode > NPC_WEAPON_FIST)
        weapon = GetSlotItem(zSTRING(mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_MAG ? NPC_NODE_LEFTHAND
                                                                                      : NPC_NODE_RIGHTHAND));
    if (weapon) {
        medium = 1;
        material = weapon->GetSoundMaterial();
        return;
    }
    // Reached with bare hands, and also when a weapon mode is set but the hand slot is empty. A
    // monster gives 1 whatever the animation is called. For others the first match wins, so a name
    // holding both FIST and TAIL gives 0.
    medium = 0;
    if (IsMonster())
        material = 1;
    else if (aniName.Search("FIST") >= 0)
        material = 0;
    else if (aniName.Search("JAW") >= 0)
        material = 1;
    else if (aniName.Search("TAIL") >= 0)
        material = 2;
    else
        material = 0;
}

void oCNpc::GetSoundMaterial_AM(int& medium, int& material, int) {
    medium = 0;
    oCItem* armour = GetSlotItem(zSTRING(NPC_NODE_TORSO));
    // 3 is the answer for an empty torso slot.
    material = armour ? armour->GetSoundMaterial() : 3;
}

void oCNpc::GetSoundMaterial_MH_HM(int& medium, int& material) {
    GetSoundMaterial_AM(medium, material, 0);
}
