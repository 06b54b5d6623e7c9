// The human animation controller: life and binding, the animation tables composed from the
// weapon and walk words, the guild values, the start helpers and the save-game entries.

#include "game/npc/control/oAniCtrl_Human.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zVob.h"
#include "game/npc/control/oAniCtrl_Tables.h"
#include "game/npc/oNpc.h"
#include "game/services/oSessionService.h"

// Binds a controller to one character and its model, turns animation names into ids, and starts
// animations by those ids. Init drives the set-up: it stores the character, applies the guild row
// from the shared TGilValues record, fills the id tables and ends in a stand animation. The first
// SetScriptValues call loads that record, and later calls only apply it to their own character.
// Look-ups go through AniID and starts through StartAni, which refuses negative ids, so a missing
// animation is skipped without special cases. Unarchive runs Init first and then lays the saved
// state over the result.
zCLASS_DEFINITION(oCAniCtrl_Human, zCAIPlayer, 0, 0);

oTGilValues TGilValues;
int ANI_ENABLE_TURN = 1;
int INTERPOLATE_MAX_TIME = 500;
// Doubles as the "loaded" flag: while it is negative, the next SetScriptValues clears the record
// and looks for the script instance again.
int oCAniCtrl_Human::s_gilValuesIndex = -1;

// The script class lies over the record at class offset 0: every member where scripts see it.
zPAR_BLOCK_OFFSET(oTGilValues, waterDepthChest, 248) zPAR_BLOCK_OFFSET(oTGilValues, reserved, 18 * 248)
    zPAR_BLOCK_OFFSET(oTGilValues, fallDownHeight, 22 * 248)
        zPAR_BLOCK_OFFSET(oTGilValues, bloodEmitter, 28 * 248)
            zPAR_BLOCK_OFFSET(oTGilValues, bloodTexture, 28 * 248 + 62 * 20)
                zPAR_BLOCK_OFFSET(oTGilValues, turnSpeed, 28 * 248 + 2 * 62 * 20) static_assert(
                    sizeof(oTGilValues) == oTGilValues::kScriptSize, "the guild values are one plain block");

// The strings are objects, so they are emptied through their own Clear instead of being
// overwritten with zero bytes.
void oTGilValues::Clear() {
    // Holds all 29 int arrays, the four reserved ones included. The list is written by hand, so an
    // int member added to the record must be added here too, or it keeps its old values after a
    // reset.
    int* ints[] = {waterDepthKnee,   waterDepthChest, jumpUpHeight,      swimTime,        diveTime,
                   stepHeight,       jumpLowHeight,   jumpMidHeight,     slideAngle1,     slideAngle2,
                   disableAutoroll,  surfaceAlign,    climbHeadingAngle, climbHorizAngle, climbGroundAngle,
                   fightRangeBase,   fightRangeFist,  fightRangeG,       reserved[0],     reserved[1],
                   reserved[2],      reserved[3],     fallDownHeight,    fallDownDamage,  bloodDisabled,
                   bloodMaxDistance, bloodAmount,     bloodFlow,         turnSpeed};
    for (int* member : ints)
        for (int g = 0; g < kGuilds; ++g)
            member[g] = 0;
    for (int g = 0; g < kGuilds; ++g) {
        bloodEmitter[g].Clear();
        bloodTexture[g].Clear();
    }
}

namespace {

constexpr float kDegToRad = 0.017453292f;

// The script class must have the record's members, types and sizes, or its initialiser would
// write past the record or into the wrong kind of member.
bool GilClassFits(zCParser& par, int instanceIndex) {
    // Walks from the instance to its class; a missing instance or class counts as not fitting.
    zCPar_Symbol* inst = par.GetSymbol(instanceIndex);
    zCPar_Symbol* cls = inst ? inst->GetClass() : nullptr;
    // The class symbol must carry the record's size, 28*62*4 + 2*62*20 + 62*4 = 9672 bytes, and 31
    // members.
    if (!cls || cls->GetOffset() != oTGilValues::kScriptSize || cls->GetEle() != oTGilValues::kMembers)
        return false;
    const int clsIndex = par.GetIndex(cls->name);
    for (int k = 0; k < oTGilValues::kMembers; ++k) {
        // The member symbols are expected directly behind the class symbol, in declaration order:
        // member k sits at clsIndex + 1 + k.
        zCPar_Symbol* member = par.GetSymbol(clsIndex + 1 + k);
        // Members 28 and 29 are bloodEmitter and bloodTexture; the 28 before them and turnSpeed at
        // 30 are ints.
        const int want = k == 28 || k == 29 ? zPAR_TYPE_STRING : zPAR_TYPE_INT;
        if (!member || member->GetType() != want || member->GetEle() != oTGilValues::kGuilds) return false;
    }
    return true;
}

// v = member[g]; a zero value of a human guild (below 16) falls back to guild 1.
int GilValue(const int* member, int g) {
    // A guild outside 0 to 61 reads as 0 instead of indexing past the array. A negative one then
    // still takes guild 1's value, because it is below 16. Example: with member[1] = 120, a zero
    // entry gives 120 for guild 5 but stays 0 for guild 20. A human guild therefore cannot state a
    // real 0 while guild 1 has a value.
    const int v = g >= 0 && g < oTGilValues::kGuilds ? member[g] : 0;
    return v == 0 && g < 16 ? member[1] : v;
}

// Same ranges and fallback as the int version, with the empty string in the role of zero.
zSTRING GilValue(const zSTRING* member, int g) {
    const zSTRING v = g >= 0 && g < oTGilValues::kGuilds ? member[g] : zSTRING();
    return v.IsEmpty() && g < 16 ? member[1] : v;
}

} // namespace

// ---- life --------------------------------------------------------------------------------------

oCAniCtrl_Human::oCAniCtrl_Human() {
    autoRollSpeed = 0.01f;
}

// Only the look target is held by reference and released; the character and the limbs are merely
// forgotten.
oCAniCtrl_Human::~oCAniCtrl_Human() {
    aiNpc = nullptr;
    for (zCModelNodeInst*& limb : hitLimbs)
        limb = nullptr;
    if (lookTargetVob) lookTargetVob->Release();
    lookTargetVob = nullptr;
}

void oCAniCtrl_Human::Init(oCNpc* npc) {
    aiNpc = npc;
    // With null, the vob, world and animation ids of the earlier binding stay as they were.
    if (!npc) return;
    npc->AvoidShrink(1000);
    SetVob(npc);
    // Without a session world the controller keeps the world it already has.
    if (zCWorld* sessionWorld = oServices::Session().GetWorld()) world = sessionWorld;
    // Needs aiNpc set above, since the guild row is chosen by the character's true guild.
    SetScriptValues();
    detectChasm = 1;
    // Comes last because it ends by choosing and starting a stand, which reads the character's
    // weapon mode.
    InitAnimations();
}

void oCAniCtrl_Human::StartStandAni() {
    StartAni(_s_walk);
}

// ---- the names ---------------------------------------------------------------------------------

zSTRING oCAniCtrl_Human::GetWeaponString(int weaponMode) {
    // Modes 2 and 3 share "1H", so both look up the same movement animations; only the hit word
    // tells them apart.
    static const char* const kWords[] = {"", "FIST", "1H", "1H", "2H", "BOW", "CBOW", "MAG"};
    return weaponMode >= 0 && weaponMode < 8 ? zSTRING(kWords[weaponMode]) : zSTRING();
}

zSTRING oCAniCtrl_Human::GetWeaponHitString(int weaponMode) {
    static const char* const kWords[] = {"", "FIST", "DAG", "1HS", "2HS", "BOW", "CBOW", "MAG"};
    return weaponMode >= 0 && weaponMode < 8 ? zSTRING(kWords[weaponMode]) : zSTRING();
}

// The order is a contract: InitAllAnis stores name k through column k of kFamilies, so moving an
// entry here puts ids into the wrong tables. Entry 0 is the stand, 1 to 7 are the forward steps, 8
// to 11 turning and strafing, 12 to 18 the backward steps. For "1HRUN", entry 0 is "S_1HRUN",
// entry 1 "T_1HRUN_2_1HRUNL" and entry 13 "T_1HRUNBL_2_1HRUN".
void oAniCtrlTables::FamilyNames(const zSTRING& a, zSTRING (&out)[kFamilySize]) {
    const zSTRING s = "S_" + a, t = "T_" + a;
    out[0] = s;
    out[1] = t + "_2_" + a + "L";
    out[2] = t + "L_2_" + a;
    out[3] = s + "L";
    out[4] = t + "L_2_" + a + "R";
    out[5] = t + "R_2_" + a + "L";
    out[6] = s + "R";
    out[7] = t + "R_2_" + a;
    out[8] = t + "TURNL";
    out[9] = t + "TURNR";
    out[10] = t + "STRAFEL";
    out[11] = t + "STRAFER";
    out[12] = t + "_2_" + a + "BL";
    out[13] = t + "BL_2_" + a;
    out[14] = s + "BL";
    out[15] = t + "BL_2_" + a + "BR";
    out[16] = t + "BR_2_" + a + "BL";
    out[17] = s + "BR";
    out[18] = t + "BR_2_" + a;
}

// ---- looking up --------------------------------------------------------------------------------

int oCAniCtrl_Human::AniID(const zSTRING& name) const {
    return model ? model->GetAniIDFromAniName(name) : -1;
}

zCModelAni* oCAniCtrl_Human::GetAni(int aniID) const {
    return model && aniID >= 0 ? model->GetAniFromAniID(aniID) : nullptr;
}

int oCAniCtrl_Human::IsActive(int aniID) const {
    zCModelAni* ani = GetAni(aniID);
    // GetAni returns an animation only when there is a model, so model needs no test of its own
    // here.
    return ani && model->IsAniActive(ani) ? 1 : 0;
}

// A disabled animation counts as absent, which matches StartAni refusing to start one.
int oCAniCtrl_Human::IsUsable(int aniID) const {
    const zCModelAni* ani = GetAni(aniID);
    return ani && ani->GetAniType() != zMDL_ANI_TYPE_DISABLED ? 1 : 0;
}

void oCAniCtrl_Human::InitAnimations() {
    // Without a model the ids keep their previous values.
    if (!model) return;
    s_dead = AniID("S_DEAD");
    s_deadb = AniID("S_DEADB");
    s_fall = AniID("S_FALL");
    s_fallb = AniID("S_FALLB");
    s_fallen = AniID("S_FALLEN");
    s_fallenb = AniID("S_FALLENB");
    s_hang = AniID("S_HANG");
    t_hang_2_stand = AniID("T_HANG_2_STAND");
    s_falldn = AniID("S_FALLDN");
    spareIds0[1] = spareIds0[2] = spareIds0[3] = -1;
    t_stumble = AniID("T_STUMBLE");
    t_stumbleb = AniID("T_STUMBLEB");
    t_fallen_2_stand = AniID("T_FALLEN_2_STAND");
    t_fallenb_2_stand = AniID("T_FALLENB_2_STAND");
    t_stand_2_jumpstand = AniID("T_STAND_2_JUMPSTAND");
    s_jumpstand = AniID("S_JUMPSTAND");
    t_jumpstand_2_stand = AniID("T_JUMPSTAND_2_STAND");
    t_stand_2_jump = AniID("T_STAND_2_JUMP");
    s_jump = AniID("S_JUMP");
    t_jump_2_stand = AniID("T_JUMP_2_STAND");
    t_stand_2_jumpup = AniID("T_STAND_2_JUMPUP");
    s_jumpup = AniID("S_JUMPUP");
    t_jumpup_2_falldn = AniID("T_JUMPUP_2_FALLDN");
    t_jump_2_falldn = AniID("T_JUMP_2_FALLDN");

    for (int m = 0; m < 8; ++m)
        s_weapon[m] = AniID("S_" + GetWeaponString(m));
    // The current aim slots are emptied so that ids from the previous look-up are not started;
    // SetFightAnis fills them again for one mode.
    _t_walk_2_aim = _t_walkl_2_aim = _t_walkr_2_aim = _s_aim = _t_aim_2_walk = -1;

    t_stand_2_iaim = AniID("T_STAND_2_IAIM");
    s_iaim = AniID("S_IAIM");
    t_iaim_2_stand = AniID("T_IAIM_2_STAND");
    t_iaim_2_idrop = AniID("T_IAIM_2_IDROP");
    s_idrop = AniID("S_IDROP");
    t_idrop_2_stand = AniID("T_IDROP_2_STAND");
    t_iaim_2_ithrow = AniID("T_IAIM_2_ITHROW");
    s_ithrow = AniID("S_ITHROW");
    t_ithrow_2_stand = AniID("T_ITHROW_2_STAND");
    t_stand_2_iget = AniID("T_STAND_2_IGET");
    s_iget = AniID("S_IGET");
    t_iget_2_stand = AniID("T_IGET_2_STAND");
    s_oget = AniID("S_OGET");
    t_stand_2_torch = AniID("T_STAND_2_TORCH");
    s_torch = AniID("S_TORCH");
    t_torch_2_stand = AniID("T_TORCH_2_STAND");

    InitAllAnis();
    // Must follow InitAllAnis, because the stand is picked from the run, walk and sneak tables
    // filled there.
    SearchStandAni(0);
}

void oCAniCtrl_Human::InitAllAnis() {
    // No name is looked up for this slot; -1 makes StartAni refuse it.
    _t_defend = -1;
    const char* const walkWords[3] = {"RUN", "WALK", "SNEAK"};
    // Modes 0 to 7 have table entries; the tables are larger, and entries 8 and 9 keep their
    // initial 0.
    for (int m = 0; m < 8; ++m) {
        const zSTRING w = GetWeaponString(m);
        for (int f = 0; f < 3; ++f) {
            zSTRING names[oAniCtrlTables::kFamilySize];
            // The family word is weapon word plus walk word: mode 5 with "WALK" gives "BOWWALK",
            // and the empty word of mode 0 gives plain "WALK".
            oAniCtrlTables::FamilyNames(w + walkWords[f], names);
            // kFamilies holds pointers to the table members, so one loop fills the run, walk and
            // sneak tables of this mode.
            for (int k = 0; k < oAniCtrlTables::kFamilySize; ++k)
                (this->*oAniCtrlTables::kFamilies[f][k])[m] = AniID(names[k]);
            // The jump back has no walk word in its name, so one look-up per mode is enough.
            if (f == 0) t_jumpb[m] = AniID("T_" + w + "JUMPB");
        }
        // Run is the hub of the mode changes: walk and sneak each have transitions to and from
        // run, and none is looked up between walk and sneak.
        t_run_2_walk[m] = AniID("T_" + w + "RUN_2_" + w + "WALK");
        t_walk_2_run[m] = AniID("T_" + w + "WALK_2_" + w + "RUN");
        t_run_2_sneak[m] = AniID("T_" + w + "RUN_2_" + w + "SNEAK");
        t_sneak_2_run[m] = AniID("T_" + w + "SNEAK_2_" + w + "RUN");
        // Only the run side of these names carries the weapon word. Every mode leads into and out
        // of the same jump, as in "T_1HRUNL_2_JUMP".
        t_runl_2_jump[m] = AniID("T_" + w + "RUNL_2_JUMP");
        t_runr_2_jump[m] = AniID("T_" + w + "RUNR_2_JUMP");
        t_jump_2_runl[m] = AniID("T_JUMP_2_" + w + "RUNL");
        InitFightAnis(m);
    }

    t_stand_2_jumpuplow = AniID("T_STAND_2_JUMPUPLOW");
    s_jumpuplow = AniID("S_JUMPUPLOW");
    t_jumpuplow_2_stand = AniID("T_JUMPUPLOW_2_STAND");
    t_stand_2_jumpupmid = AniID("T_STAND_2_JUMPUPMID");
    s_jumpupmid = AniID("S_JUMPUPMID");
    t_jumpupmid_2_stand = AniID("T_JUMPUPMID_2_STAND");

    // The water animations carry no weapon word, so a single id serves all weapon modes.
    t_walk_2_walkwl = AniID("T_WALK_2_WALKWL");
    t_walkwl_2_walk = AniID("T_WALKWL_2_WALK");
    s_walkwl = AniID("S_WALKWL");
    t_walkwl_2_walkwr = AniID("T_WALKWL_2_WALKWR");
    t_walkwr_2_walkwl = AniID("T_WALKWR_2_WALKWL");
    s_walkwr = AniID("S_WALKWR");
    t_walkwr_2_walk = AniID("T_WALKWR_2_WALK");
    t_walk_2_walkwbl = AniID("T_WALK_2_WALKWBL");
    t_walkwbl_2_walk = AniID("T_WALKWBL_2_WALK");
    s_walkwbl = AniID("S_WALKWBL");
    t_walkwbl_2_walkwbr = AniID("T_WALKWBL_2_WALKWBR");
    t_walkwbr_2_walkwbl = AniID("T_WALKWBR_2_WALKWBL");
    s_walkwbr = AniID("S_WALKWBR");
    t_walkwbr_2_walk = AniID("T_WALKWBR_2_WALK");

    t_swimturnl = AniID("T_SWIMTURNL");
    t_swimturnr = AniID("T_SWIMTURNR");
    t_walkwl_2_swimf = AniID("T_WALKWL_2_SWIMF");
    s_swimf = AniID("S_SWIMF");
    t_swimf_2_walkwl = AniID("T_SWIMF_2_WALKWL");
    t_walkwbl_2_swimb = AniID("T_WALKWBL_2_SWIMB");
    s_swimb = AniID("S_SWIMB");
    t_swimb_2_walkwbl = AniID("T_SWIMB_2_WALKWBL");
    t_swimf_2_swim = AniID("T_SWIMF_2_SWIM");
    s_swim = AniID("S_SWIM");
    t_swim_2_swimf = AniID("T_SWIM_2_SWIMF");
    t_swim_2_swimb = AniID("T_SWIM_2_SWIMB");
    t_swimb_2_swim = AniID("T_SWIMB_2_SWIM");
    t_swim_2_dive = AniID("T_SWIM_2_DIVE");
    s_dive = AniID("S_DIVE");
    t_divef_2_swim = AniID("T_DIVEF_2_SWIM");
    t_dive_2_divef = AniID("T_DIVE_2_DIVEF");
    s_divef = AniID("S_DIVEF");
    t_divef_2_dive = AniID("T_DIVEF_2_DIVE");
    t_diveturnl = AniID("T_DIVETURNL");
    t_diveturnr = AniID("T_DIVETURNR");
    t_dive_2_drowned = AniID("T_DIVE_2_DROWNED");
    s_drowned = AniID("S_DROWNED");
    t_look = AniID("T_LOOK");
    t_point = AniID("T_POINT");
    t_warn = AniID("T_WARN");
}

void oCAniCtrl_Human::InitFightAnis(int mode) {
    if (mode < 1 || mode > 7) return;
    // The movement side of an aim name uses the weapon word and the aim side the hit word: mode 2
    // gives "T_1HWALK_2_DAGAIM", mode 3 "T_1HWALK_2_1HSAIM".
    const zSTRING w = GetWeaponString(mode), h = GetWeaponHitString(mode);
    t_walkl_2_aim[mode] = AniID("T_" + w + "WALKL_2_" + h + "AIM");
    t_walkr_2_aim[mode] = AniID("T_" + w + "WALKR_2_" + h + "AIM");
    t_walk_2_aim[mode] = AniID("T_" + w + "WALK_2_" + h + "AIM");
    s_aim[mode] = AniID("S_" + h + "AIM");
    t_aim_2_walk[mode] = AniID("T_" + h + "AIM_2_" + w + "WALK");
    // For bow and crossbow s_attack holds the transition from aiming to shooting, such as
    // "T_BOWAIM_2_BOWSHOOT", whereas for modes 1 to 4 it holds the attack state. Mode 7 gets the
    // aim entries alone.
    if (mode == 5 || mode == 6) {
        t_reload[mode] = AniID("T_" + h + "RELOAD");
        s_attack[mode] = AniID("T_" + h + "AIM_2_" + h + "SHOOT");
        s_shoot[mode] = AniID("S_" + h + "SHOOT");
    } else if (mode <= 4) {
        t_attackl[mode] = AniID("T_" + w + "ATTACKL");
        t_attackr[mode] = AniID("T_" + w + "ATTACKR");
        s_attack[mode] = AniID("S_" + w + "ATTACK");
        t_attackmove[mode] = AniID("T_" + w + "ATTACKMOVE");
        t_parades[mode] = AniID("T_" + w + "PARADES");
    }
}

void oCAniCtrl_Human::SetFightAnis(int mode) {
    // a mode outside the tables indexes nothing
    if (mode < 0 || mode >= kModes) return;
    _t_walk_2_aim = t_walk_2_aim[mode];
    _t_walkl_2_aim = t_walkl_2_aim[mode];
    _t_walkr_2_aim = t_walkr_2_aim[mode];
    _s_aim = s_aim[mode];
    _t_aim_2_walk = t_aim_2_walk[mode];
    // Slots that the new mode does not use are not cleared: after a change from mode 5 to mode 1,
    // _t_reload still holds the bow's id.
    if (mode <= 4) {
        _t_attackl = t_attackl[mode];
        _t_attackr = t_attackr[mode];
        _s_attack = s_attack[mode];
        _t_attackmove = t_attackmove[mode];
        _t_parades = t_parades[mode];
    } else if (mode == 5 || mode == 6) {
        _t_reload = t_reload[mode];
        _s_attack = s_attack[mode];
        _s_shoot = s_shoot[mode];
    }
    if (mode == 1 && aiNpc) {
        const int g = aiNpc->GetTrueGuild();
        int r = g >= 0 && g < oTGilValues::kGuilds ? TGilValues.fightRangeFist[g] : 0;
        // Unlike GilValue, this falls back to guild 1 for every guild below 62, not just for those
        // below 16.
        if (r == 0 && g < oTGilValues::kGuilds) r = TGilValues.fightRangeFist[1];
        aiNpc->SetFightRangeFist(r);
    }
}

// ---- guild values ------------------------------------------------------------------------------

void oCAniCtrl_Human::S_ResetScriptValues() {
    // Characters keep the values already applied to them until SetScriptValues runs for them
    // again.
    s_gilValuesIndex = -1;
    TGilValues.Clear();
}

void oCAniCtrl_Human::SetScriptValues() {
    // The index is kept even when the class does not fit. The fault is then reported once, and
    // later calls apply the zero record until S_ResetScriptValues.
    if (s_gilValuesIndex < 0) {
        TGilValues.Clear();
        s_gilValuesIndex = parser.GetIndex(zSTRING("GIL_VALUES"));
        if (s_gilValuesIndex >= 0) {
            if (GilClassFits(parser, s_gilValuesIndex))
                parser.CreateInstance(s_gilValuesIndex, &TGilValues, "C_GILVALUES");
            else
                zERR_FAULT("U: AI: GIL_VALUES: its class does not have the 31 members of 62 guilds the game "
                           "reads; the guild values stay 0");
        }
    }
    // The shared record is loaded before this test, so a controller without a character can still
    // fill it.
    if (!aiNpc) return;
    const oTGilValues& t = TGilValues;
    const int g = aiNpc->GetTrueGuild();
    int v = 0;
    // Zero means "not given" for most values: the field is left alone and keeps the controller's
    // default or what an earlier guild set.
    if ((v = GilValue(t.waterDepthKnee, g))) waterDepthKnee = float(v);
    if ((v = GilValue(t.waterDepthChest, g))) waterDepthChest = float(v);
    v = GilValue(t.jumpUpHeight, g);
    // Here an unset value is replaced by 200 instead of keeping the old one, so an earlier guild's
    // jump force does not linger.
    SetJumpUpForceByHeight(float(v ? v : 200));
    // Both times are passed on even when they are 0.
    aiNpc->SetSwimDiveTime(float(GilValue(t.swimTime, g)), float(GilValue(t.diveTime, g)));
    if ((v = GilValue(t.stepHeight, g))) stepHeight = float(v);
    if ((v = GilValue(t.jumpLowHeight, g))) jumpLowMaxHeight = float(v);
    if ((v = GilValue(t.jumpMidHeight, g))) jumpMidMaxHeight = float(v);
    // Script angles are whole degrees and the controller works in radians: 40 becomes about 0.698.
    if ((v = GilValue(t.slideAngle1, g))) slideAngle = float(v) * kDegToRad;
    // the second slide angle is the steepest floor that still counts as ground
    if ((v = GilValue(t.slideAngle2, g))) maxGroundAngle = float(v) * kDegToRad;
    // The script value is a "disable" switch, so an unset 0 leaves auto-roll on; bloodDisabled
    // below is inverted the same way.
    autoRollEnabled = GilValue(t.disableAutoroll, g) == 0 ? 1 : 0;
    v = GilValue(t.surfaceAlign, g);
    // surfaceAlign takes the low two bits while surfaceAlignMode keeps the full value: 5 is stored
    // as 1 and 5.
    surfaceAlign = static_cast<std::uint8_t>(v & 3);
    surfaceAlignMode = v;
    if ((v = GilValue(t.climbHeadingAngle, g))) climbHeadingAngle = float(v) * kDegToRad;
    if ((v = GilValue(t.climbHorizAngle, g))) climbHorizAngle = float(v) * kDegToRad;
    if ((v = GilValue(t.climbGroundAngle, g))) climbGroundAngle = float(v) * kDegToRad;
    if ((v = GilValue(t.fightRangeBase, g))) aiNpc->SetFightRangeBase(v);
    if ((v = GilValue(t.fightRangeG, g))) aiNpc->SetFightRangeG(v);
    if ((v = GilValue(t.fallDownHeight, g))) aiNpc->SetFallDownHeight(float(v));
    if ((v = GilValue(t.fallDownDamage, g))) aiNpc->SetFallDownDamage(v);
    aiNpc->bloodEnabled = GilValue(t.bloodDisabled, g) == 0 ? 1 : 0;
    v = GilValue(t.bloodMaxDistance, g);
    aiNpc->bloodDistance = v ? v : 1000;
    v = GilValue(t.bloodAmount, g);
    aiNpc->bloodAmount = v ? v : 10;
    aiNpc->bloodFlow = GilValue(t.bloodFlow, g) != 0 ? 1 : 0;
    const zSTRING emitter = GilValue(t.bloodEmitter, g);
    aiNpc->bloodEmitter = emitter.IsEmpty() ? zSTRING("PFX_BLOOD") : emitter;
    const zSTRING texture = GilValue(t.bloodTexture, g);
    if (texture.IsEmpty()) {
        aiNpc->bloodTexture = "ZBLOODSPLAT2.TGA";
    } else {
        aiNpc->bloodTexture = texture;
        // Called only for a texture named by the guild row; the built-in fallback above does not
        // touch the default.
        SetBloodDefaultTexture(texture);
    }
    v = GilValue(t.turnSpeed, g);
    // Thousandths become degrees per millisecond: the fallback 150 gives 0.15, or 3 degrees in a
    // 20 ms frame.
    aiNpc->turnSpeed = float(v ? v : 150) * 0.001f;
}

// ---- starting animations -----------------------------------------------------------------------

int oCAniCtrl_Human::StartAni(int aniID, int nextAniID) {
    if (aniID < 0) return 0;
    zCModelAni* ani = GetAni(aniID);
    if (!ani || ani->GetAniType() == zMDL_ANI_TYPE_DISABLED) return 0;
    // With no follow-up given, the animation's own nextAni is left in force.
    if (nextAniID == -1) {
        model->StartAni(ani, 0);
        return 1;
    }
    // An id the model lacks gives null here, which means no follow-up.
    zCModelAni* next = GetAni(nextAniID);
    if (ani->GetAniType() == zMDL_ANI_TYPE_BLEND) {
        // the model plays the blend's next animation: it carries the follow-up only this once
        zCModelAni* own = ani->nextAni;
        // This changes the animation itself, not one playback of it, so the old link must be put
        // back right after the start, or later starts would inherit this follow-up.
        ani->nextAni = next;
        model->StartAni(ani, 0);
        ani->nextAni = own;
        return 1;
    }
    model->StartAni(ani, 0);
    // The active entry exists only once the animation has been started, so the follow-up is
    // attached afterwards. It belongs to this playback and needs no restoring.
    zCModelAniActive* active = model->GetActiveAni(ani);
    if (!active) {
        zERR_WARNING("U: ANI: cannot set nextAni of " + ani->GetAniName());
        // The start has already been requested at this point; 0 reports only that the follow-up is
        // not attached.
        return 0;
    }
    active->nextAni = next;
    return 1;
}

void oCAniCtrl_Human::SetNextAni(int aniID, int nextAniID) {
    // An animation that is not playing has no active entry, so the call then changes nothing.
    zCModelAniActive* active = model && aniID >= 0 ? model->GetActiveAni(GetAni(aniID)) : nullptr;
    if (!active) return;
    active->nextAni = GetAni(nextAniID);
}

void oCAniCtrl_Human::SearchStandAni(int force) {
    if (!model) return;
    // Runs before actionMode and waterLevel are read, so that the choices below rest on the
    // current water check.
    CheckWaterLevel();
    // A swim or dive loop is started only when nothing plays, or when force asks for it, so a
    // running animation is not cut off.
    if (model->numActiveAnis == 0 || force) {
        if (actionMode == ANI_ACTION_SWIM) {
            StartAni(s_swim);
        } else if (actionMode == ANI_ACTION_DIVE) {
            StartAni(s_dive);
            if (aiNpc) aiNpc->SetPhysicsEnabled(0);
        }
    }
    // Swimmers and divers leave here in either case; the search for a dry stand would put them
    // into a land animation.
    if (actionMode == ANI_ACTION_SWIM || actionMode == ANI_ACTION_DIVE) return;
    const int m = aiNpc ? aiNpc->GetWeaponMode() : 0;
    // The order matches the walk mode numbers, so the index found is the mode itself. If only the
    // walk stand is usable, found becomes 1, ANI_WALKMODE_WALK; if several are, run wins over walk
    // and walk over sneak.
    const int* stands[3] = {&s_run[m], &s_walk[m], &s_sneak[m]};
    int found = -1;
    for (int k = 0; k < 3 && found < 0; ++k)
        if (IsUsable(*stands[k])) found = k;
    if (found >= 0) {
        walkMode = found;
        SetWalkMode(found);
    } else {
        // The walk slots are not refilled in this case, so the start below uses whatever _s_walk
        // held before.
        zERR_WARNING("U: ANI: No Stand-Ani for current Weaponmode found.");
    }
    if (waterLevel == 1 && IsInWater()) {
        SetWalkMode(ANI_WALKMODE_SWIM);
        StartAni(_s_walk);
        return;
    }
    StartAni(_s_walk);
    // A return-to-stand animation that is already playing would otherwise run on into the stand it
    // was started with.
    SetInterruptFollowAni(_s_walk);
}

void oCAniCtrl_Human::Reset() {
    InitFightAnis(aiNpc ? aiNpc->GetWeaponMode() : 0);
    // Fills _s_walk with the run stand, so it has to come before the start below.
    SetWalkMode(ANI_WALKMODE_RUN);
    StartAni(_s_walk);
}

void oCAniCtrl_Human::SetInterruptFollowAni(int aniID) {
    if (!model) return;
    zCModelAni* follow = GetAni(aniID);
    // The last two are current walk slots, so which backward-step endings are caught depends on
    // the last SetWalkMode.
    const int backToStand[] = {t_jumpstand_2_stand, t_jump_2_stand,  t_hang_2_stand,   t_jumpupmid_2_stand,
                               t_jumpuplow_2_stand, t_stumble,       t_stumbleb,       t_fallen_2_stand,
                               t_fallenb_2_stand,   t_torch_2_stand, _t_walkbr_2_walk, _t_walkbl_2_walk};
    // Ids of -1 are skipped; if aniID itself has no animation, the follow-up is set to null.
    for (int id : backToStand)
        if (zCModelAniActive* active = id >= 0 ? model->GetActiveAni(GetAni(id)) : nullptr)
            active->nextAni = follow;
}

void oCAniCtrl_Human::InitAngleValuesForConsole() {
    // The degree fields are copies made at this moment; later changes to the radian values do not
    // show until the next call.
    constexpr float kRadToDeg = 57.295776f;
    angleSlide1Deg = slideAngle * kRadToDeg;
    angleSlide2Deg = maxGroundAngle * kRadToDeg;
    angleClimbHeadingDeg = climbHeadingAngle * kRadToDeg;
    angleClimbHorizDeg = climbHorizAngle * kRadToDeg;
    angleClimbGroundDeg = climbGroundAngle * kRadToDeg;
}

// ---- save games --------------------------------------------------------------------------------

void oCAniCtrl_Human::Archive(zCArchiver& arc) {
    // Unarchive reads the entries in this same order, base class first, so a new entry must go to
    // the same place in both.
    zCAIPlayer::Archive(arc);
    if (!arc.InSaveGame()) return;
    // the character around the controller comes back as the reader's holder (a reference to
    // an enclosing object cannot be stored)
    const bool left = aiNpc == oCNpc::dontArchiveThisNpc || aiNpc == arc.GetParentObject();
    // A stored null tells Unarchive to take the object that encloses the controller as its
    // character.
    arc.WriteObject("aiNpc", left ? nullptr : aiNpc);
    arc.WriteInt("walkMode", walkMode);
    arc.WriteInt("weaponMode", weaponMode);
    arc.WriteInt("wmodeLast", wmodeLast);
    arc.WriteInt("wmodeSelect", wmodeSelect);
    arc.WriteBool("changeWeapon", changeWeapon);
    arc.WriteInt("actionMode", actionMode);
}

void oCAniCtrl_Human::Unarchive(zCArchiver& arc) {
    zCAIPlayer::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    oCNpc* read = arc.ReadObjectAs<oCNpc>("aiNpc");
    oCNpc* npc = read ? read : dynamic_cast<oCNpc*>(arc.GetParentObject());
    // Must precede the reads below: Init picks a stand and may change walkMode, which would
    // overwrite the restored state.
    Init(npc);
    // aiNpc is not counted, so the reader's reference is given back here. If it was the last one,
    // the character is gone, and both pointers to it must be dropped.
    if (read && read->Release() <= 0 && npc) {
        // the save held the only reference: nothing is left to control
        aiNpc = nullptr;
        SetVob(nullptr);
    }
    // Discards what Init has just chosen, so neither value can leak into the restored state.
    walkMode = actionMode = 0;
    arc.ReadInt("walkMode", walkMode);
    arc.ReadInt("weaponMode", weaponMode);
    arc.ReadInt("wmodeLast", wmodeLast);
    arc.ReadInt("wmodeSelect", wmodeSelect);
    arc.ReadBool("changeWeapon", changeWeapon);
    arc.ReadInt("actionMode", actionMode);
    // The movement state is not saved: a swimmer or diver asks for his again, or his first frame
    // moves him as on the ground and sets him down on the floor under the water.
    if (actionMode == ANI_ACTION_SWIM)
        nextState = zMOVE_SWIM;
    else if (actionMode == ANI_ACTION_DIVE)
        nextState = zMOVE_DIVE;
}
