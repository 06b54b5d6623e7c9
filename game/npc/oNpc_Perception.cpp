// Perception: the character's table of reactions by perception type, the active check at its
// interval, the passive perceptions a character sends to those around it, sound perceptions
// from a place, the perceptions the engine gives one character, and the character's vob list.
// Every reaction is a script function started as the character's AI state.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Perception.h"
#include "game/services/oCutsceneService.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/services/oSessionService.h"

#include <cmath>

// Decides what a character notices and starts the script function it has registered for that as
// its AI state. PerceptionCheck drives the active side: at each interval it gathers the
// surroundings in vobList, picks the nearest of each kind and calls the matching reaction. The
// passive and sound side works the other way round, from a sender or a place to the characters
// near it. Both sides look up the function in percList and bind script globals such as OTHER right
// before the state starts. vobList and focusVob hold references, which the code here takes and
// releases in pairs.
int g_bDontKillOUSound = 0;

namespace {

// Guards the arrays indexed by type: -1 and NPC_PERC_MAX are refused with a warning, 0 passes.
bool ValidType(int type) {
    if (type >= 0 && type < NPC_PERC_MAX) return true;
    zERR_WARNING("U: NPC: Perception type out of range: " + zSTRING(type));
    return false;
}

using oNpcCast::AsItem;
using oNpcCast::AsNpc;

void Bind(const char* global, void* object) {
    parser.SetInstance(zSTRING(global), object);
}

int SensesVob(oCNpc* npc, zCVob* vob) {
    return npc->CanSense(vob);
}

// A cube and not a sphere: with a range of 1000 its corners lie about 1732 from the centre. The
// passive and sound perceptions make no further distance test.
zTBBox3D BoxAround(const zVEC3& at, float range) {
    zTBBox3D box;
    box.mins = zVEC3(at.x - range, at.y - range, at.z - range);
    box.maxs = zVEC3(at.x + range, at.y + range, at.z + range);
    return box;
}

bool LogsAt(int level) {
    return zerr.GetFilterLevel() >= level;
}

} // namespace

// ---- the table -------------------------------------------------------------------------------

void oCNpc::EnablePerception(int type, int function) {
    if (!ValidType(type)) return;
    // percActive counts the slots in use from the front, freed ones among them; a freed slot has
    // type 0 and is taken again before the table grows.
    for (int i = 0; i < percActive; ++i) {
        oTPercEntry& e = percList[i];
        if (e.percType == type || e.percType == 0) {
            e.percType = type;
            e.percFunc = function;
            return;
        }
    }
    // Reached when no slot could be reused, so a full table refuses the new type and keeps the old
    // ones.
    if (percActive >= NPC_PERC_MAX) {
        zERR_WARNING("U: NPC: Tried to enable too many perceptions :" + GetInstanceName());
        return;
    }
    percList[percActive++] = oTPercEntry{type, function};
}

void oCNpc::DisablePerception(int type) {
    if (!ValidType(type)) return;
    bool lastFreed = false;
    for (int i = 0; i < percActive; ++i) {
        if (percList[i].percType != type) continue;
        // A slot freed in the middle stays as a gap, so the others keep their places. Disabling 2
        // in the table 1, 2, 3 leaves 1, 0, 3 with a count of 3; disabling 3 then lowers the count
        // to 2.
        percList[i] = oTPercEntry{0, -1};
        if (i == percActive - 1) lastFreed = true;
    }
    if (lastFreed) --percActive;
}

int oCNpc::HasPerception(int type) const {
    for (int i = 0; i < percActive; ++i)
        if (percList[i].percType == type) return 1;
    return 0;
}

// The first matching slot decides. -1 means no reaction, and callers treat any negative function
// that way.
int oCNpc::GetPerceptionFunc(int type) const {
    for (int i = 0; i < percActive; ++i)
        if (percList[i].percType == type) return percList[i].percFunc;
    return -1;
}

// Empties the table but leaves the ranges, the interval and the time passed.
void oCNpc::ClearPerception() {
    for (oTPercEntry& e : percList)
        e = oTPercEntry{0, 0};
    percActive = 0;
}

void oCNpc::SetPerceptionRange(int type, float range) {
    if (ValidType(type)) percRange[type] = range;
}

int oCNpc::IsInPerceptionRange(int type, float distance) {
    if (!ValidType(type)) return 0;
    // The limit itself still counts as in range.
    return distance <= percRange[type] ? 1 : 0;
}

// Measures between the two vobs; this character contributes only its range for the type.
int oCNpc::IsInPerceptionRange(int type, zCVob* a, zCVob* b) {
    if (!a || !b) return 0;
    return IsInPerceptionRange(type, a->GetDistanceToVob(*b));
}

void oCNpc::SetPerceptionTime(float interval) {
    percActiveDelta = interval;
    // a zero or negative interval checks every frame; it must not spin here
    if (interval <= 0) return;
    // what the interval goes into the time passed leaves, in (0, interval]: a tiny interval
    // taken off one at a time would change nothing and never end
    if (percActiveTime > interval) {
        // With 2500 passed and an interval of 1000, 500 remains. With 2000 the remainder is 0 and
        // becomes 1000, so the check that was due still comes in the next frame.
        const float rest = std::fmod(percActiveTime, interval);
        percActiveTime = rest > 0 ? rest : interval;
    }
}

// Nearer is more important. Squared distances give the same order without a root, and at equal
// distance the one already chosen stays.
int oCNpc::IsMoreImportant(zCVob* a, zCVob* b) {
    if (!a) return 0;
    if (!b) return 1;
    return GetDistanceToVob2(*a) < GetDistanceToVob2(*b) ? 1 : 0;
}

// ---- vob lists -------------------------------------------------------------------------------

void oCNpc::ClearVobList() {
    for (zCVob* vob : vobList)
        vob->Release();
    vobList.DeleteList();
}

// Adds the vobs without taking references; the overload that fills vobList takes them itself.
void oCNpc::CreateVobList(zCArray<zCVob*>& list, float range) {
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    world->GetBspTree().CollectVobsInBBox3D(list, BoxAround(GetPositionWorld(), range));
}

void oCNpc::CreateVobList(float range) {
    // Without a world the old list is kept, as there is nothing to replace it with.
    if (!GetHomeWorld()) return;
    for (zCVob* vob : vobList)
        vob->Release();
    vobList.EmptyList();
    CreateVobList(vobList, range);
    for (zCVob* vob : vobList)
        vob->AddRef();
    // The search box contains the character itself. Its entry goes, and with it the reference just
    // taken on itself.
    const int self = vobList.Search(this);
    if (self >= 0) {
        vobList.RemoveIndex(self);
        Release();
    }
}

void oCNpc::InsertInVobList(zCVob* vob) {
    // A vob stands in the list once, with one reference, so that a single RemoveFromVobList undoes
    // the insertion.
    if (!vob || vobList.IsInList(vob)) return;
    vob->AddRef();
    vobList.InsertEnd(vob);
}

void oCNpc::RemoveFromVobList(zCVob* vob) {
    const int i = vob ? vobList.Search(vob) : -1;
    if (i < 0) return;
    vobList.RemoveIndex(i);
    vob->Release();
}

// Lets go of everything the character has in view; the reaction table is not touched.
void oCNpc::ClearPerceptionLists() {
    if (focusVob) focusVob->Release();
    focusVob = nullptr;
    ClearVobList();
}

// Fills the list for use outside the interval check. The hero gets none, and his list stays as it
// is.
void oCNpc::PerceiveAll() {
    if (IsSelfPlayer()) return;
    CreateVobList(static_cast<float>(sensesRange));
    const bool global = GetHomeWorld() && oServices::Cutscenes().PlayingGlobalCutscene(GetHomeWorld());
    for (int i = vobList.GetNum() - 1; i >= 0; --i) {
        zCVob* vob = vobList[i];
        oCItem* item = AsItem(vob);
        // Kept are items without ITM_FLAG_NFOCUS, and characters as long as no global cutscene
        // plays in this world.
        const bool keep = (item && !item->HasFlag(ITM_FLAG_NFOCUS)) || (AsNpc(vob) && !global);
        if (keep) continue;
        vobList.RemoveIndex(i);
        vob->Release();
    }
}

// Refuses an item that carries ITM_FLAG_NFOCUS; a null pointer passes.
int oCNpc::PercFilterItem(oCItem* item) {
    return item && item->HasFlag(ITM_FLAG_NFOCUS) ? 0 : 1;
}

// ---- the active check ------------------------------------------------------------------------

void oCNpc::PerceptionCheck() {
    percActiveTime += ztimer.GetFrameTimeF();
    // One interval is taken off per check and the rest is carried over: with an interval of 1000,
    // 990 passed and a frame of 20, the check runs and 10 remains. After a frame spanning several
    // intervals the missed checks follow in the next frames, one each.
    if (percActiveTime < percActiveDelta) return;
    percActiveTime -= percActiveDelta;

    // Emptied ahead of the returns below, so in a cutscene, or without an active type in the
    // table, the character holds nothing from the previous check.
    for (zCVob* vob : vobList)
        vob->Release();
    vobList.EmptyList();

    if (zCEventManager* em = GetEM(1); em && em->GetCutsceneMode()) return;
    bool needCharacters = false, needItems = false;
    // Types 1 to 4 look for characters and 5 for items; other types ask for no search, nor do
    // freed slots with type 0.
    for (int i = 0; i < percActive; ++i) {
        const int t = percList[i].percType;
        needCharacters = needCharacters || (t >= 1 && t <= 4);
        needItems = needItems || t == 5;
    }
    if (!needCharacters && !needItems) return;

    CreateVobList(static_cast<float>(sensesRange));
    oCNpc *seenPlayer = nullptr, *seenEnemy = nullptr, *seenFighter = nullptr, *seenBody = nullptr;
    oCItem* seenItem = nullptr;
    // Removes an entry and gives its reference back. Since RemoveIndex fills the gap from the end,
    // the loop must run backwards to miss no entry.
    auto drop = [this](int i) {
        zCVob* vob = vobList[i];
        vobList.RemoveIndex(i);
        vob->Release();
    };
    for (int i = vobList.GetNum() - 1; i >= 0; --i) {
        zCVob* vob = vobList[i];
        oCNpc* npc = needCharacters ? AsNpc(vob) : nullptr;
        if (npc) {
            // Someone down can only be a body, whatever the attitude towards him, and the branch
            // never falls through to the tests for the living.
            const bool down = npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0 || npc->state.IsInState(-4);
            if (down) {
                // Distance is tested before the senses, so CanSense is asked just for a candidate
                // nearer than the one found so far. One passed over later stays in the list: from
                // distances 800, 500, 600, read from the end, 600 and 500 stay and 500 is chosen.
                if (IsMoreImportant(npc, seenBody) && SensesVob(this, npc))
                    seenBody = npc;
                else
                    drop(i);
                continue;
            }
            bool keep = false;
            // Independent of the tests below: the hero can be the player seen and the nearest
            // enemy at once.
            if (npc == player && SensesVob(this, npc)) {
                seenPlayer = npc;
                keep = true;
            }
            // A hostile character counts as an enemy and not as a fighter, even with his weapon
            // drawn.
            if (GetAttitude(npc) == NPC_ATT_HOSTILE) {
                if (IsMoreImportant(npc, seenEnemy) && SensesVob(this, npc)) {
                    seenEnemy = npc;
                    keep = true;
                }
            } else if (npc->GetWeaponMode() != NPC_WEAPON_NONE && IsMoreImportant(npc, seenFighter) &&
                       SensesVob(this, npc)) {
                seenFighter = npc;
                keep = true;
            }
            if (!keep) drop(i);
            continue;
        }
        oCItem* item = needItems ? AsItem(vob) : nullptr;
        // With items not wanted, item is null and the entry is dropped.
        if (item && !item->HasFlag(ITM_FLAG_NFOCUS) && IsMoreImportant(item, seenItem) &&
            SensesVob(this, item)) {
            seenItem = item;
            continue;
        }
        drop(i);
    }

    // the reactions may change the table; walk a copy of what it held
    oTPercEntry table[NPC_PERC_MAX];
    const int count = percActive;
    for (int i = 0; i < count; ++i)
        table[i] = percList[i];
    // The reactions come in table order, not by distance or type. A type whose search found nobody
    // is skipped.
    for (int i = 0; i < count; ++i) {
        switch (table[i].percType) {
        case 1:
            if (seenPlayer) AssessPlayer_S(seenPlayer);
            break;
        case 2:
            if (seenEnemy) AssessEnemy_S(seenEnemy);
            break;
        case 3:
            if (seenFighter) AssessFighter_S(seenFighter);
            break;
        case 4:
            if (seenBody) AssessBody_S(seenBody);
            break;
        case 5:
            if (seenItem) AssessItem_S(seenItem);
            break;
        default:
            break;
        }
    }
}

// ---- reactions to one character ----------------------------------------------------------------

namespace {

// The shared reaction: the type's function as the character's state, with the globals bound.
struct Bindings {
    bool self = false;
    void* other = nullptr;
    // The flag is separate from the pointer, so that null can be bound on purpose and an unset
    // global is left as it stands.
    bool bindOther = false;
    void* item = nullptr;
    bool bindItem = false;
};

// Returns 0 when the character has no function for the type, and changes nothing then. The globals
// are bound last, directly before the state that reads them. A 1 says the start was asked for; the
// result of StartAIState is not passed on.
int React(oCNpc* npc, int type, const Bindings& b) {
    const int function = npc->GetPerceptionFunc(type);
    if (function < 0) return 0;
    npc->StopCutscenes();
    if (b.self) Bind("SELF", npc);
    if (b.bindOther) Bind("OTHER", b.other);
    if (b.bindItem) Bind("ITEM", b.item);
    npc->state.StartAIState(function, 0, 0, 0.0f, 0);
    return 1;
}

// For the reactions of the active check, where SELF has to be this character.
Bindings SelfOther(oCNpc* other) {
    Bindings b;
    b.self = true;
    b.other = other;
    b.bindOther = true;
    return b;
}

// Leaves SELF unbound; used for reactions another character sets off.
Bindings Other(oCNpc* other) {
    Bindings b;
    b.other = other;
    b.bindOther = true;
    return b;
}

} // namespace

int oCNpc::AssessPlayer_S(oCNpc* npc) {
    return React(this, 1, SelfOther(npc));
}

int oCNpc::AssessEnemy_S(oCNpc* npc) {
    return React(this, 2, SelfOther(npc));
}

int oCNpc::AssessFighter_S(oCNpc* npc) {
    return React(this, 3, SelfOther(npc));
}

int oCNpc::AssessBody_S(oCNpc* npc) {
    return React(this, 4, SelfOther(npc));
}

int oCNpc::AssessItem_S(oCItem* item) {
    Bindings b;
    b.self = true;
    b.item = item;
    b.bindItem = true;
    return React(this, 5, b);
}

// The victim's own reaction comes first, then type 9 goes out to those around him. The answer is 1
// even if he has no reaction of his own.
int oCNpc::AssessDamage_S(oCNpc* attacker, int) {
    React(this, 8, Other(attacker));
    CreatePassivePerception(9, attacker, this);
    return 1;
}

int oCNpc::AssessThreat_S(oCNpc* threatener) {
    // the threatening character is remembered: one reaction per second to the same threat
    if (threatener != threatThrottleNpc) {
        // Starting full lets the first threat through at once; the subtraction below then brings
        // the timer to 0. At frames of 16 it takes 63 calls to reach 1008, which reacts and
        // carries 8 over. Time grows only through calls with the same character, and another one
        // starts afresh.
        threatThrottleTimer = 1000.0f;
        threatThrottleNpc = threatener;
    } else {
        threatThrottleTimer += ztimer.GetFrameTimeF();
    }
    // A threat held back still answers 1; 0 means that no reaction is registered.
    if (threatThrottleTimer < 1000.0f) return 1;
    threatThrottleTimer -= 1000.0f;
    return React(this, 10, Other(threatener));
}

int oCNpc::CatchThief_S(oCNpc* thief) {
    return React(this, 16, Other(thief));
}

int oCNpc::AssessCall_S(oCNpc* caller) {
    return React(this, 18, Other(caller));
}

int oCNpc::AssessTalk_S(oCNpc* talker) {
    return React(this, 19, Other(talker));
}

// The one reaction here that binds both a character and an item.
int oCNpc::AssessGivenItem_S(oCNpc* giver, oCItem* item) {
    Bindings b = Other(giver);
    b.item = item;
    b.bindItem = true;
    return React(this, 20, b);
}

// The mob is not handed to the script; the reaction starts with the globals as they are.
int oCNpc::MoveMob_S(oCMOB*) {
    return React(this, 22, Bindings{});
}

int oCNpc::MoveNpc_S(oCNpc* npc) {
    return React(this, 23, Other(npc));
}

// The hero, while no script state is active, answers with the function kept for him in
// playerPercAssessMagic; otherwise the table's entry for 27 applies.
int oCNpc::AssessMagic_S(oCNpc* caster, int) {
    const int function =
        IsSelfPlayer() && !state.IsScriptStateActive() ? playerPercAssessMagic : GetPerceptionFunc(27);
    if (function < 0) {
        zERR_WARNING("U:NPC: Could not send PERC AssessMagic to npc " + GetName(0) + ". Current State is " +
                     state.curState.name +
                     " (ignore warning if npc is in a magic state (e.g. ZS_MagicSleep)");
        return 0;
    }
    zERR_MESSAGE(9, 0, "U:NPC: oCNpc :: AssessMagic_S() activated.");
    StopCutscenes();
    Bind("OTHER", caster);
    state.StartAIState(function, 0, 0, 0.0f, 0);
    return 1;
}

// Chooses its function as AssessMagic_S does, from the hero's own field or the entry for 28.
int oCNpc::AssessStopMagic_S(oCNpc* caster, int) {
    const int function =
        IsSelfPlayer() && !state.IsScriptStateActive() ? playerPercAssessStopMagic : GetPerceptionFunc(28);
    if (function < 0) {
        zERR_WARNING("U:NPC: Could not send PERC AssessStopMagic to npc " + GetName(0) +
                     ". Current State is " + state.curState.name);
        return 0;
    }
    zERR_WARNING("U:NPC:       AssessStopMagic activated.");
    StopCutscenes();
    Bind("OTHER", caster);
    state.StartAIState(function, 0, 0, 0.0f, 0);
    return 1;
}

// ---- passive and sound perceptions -----------------------------------------------------------

int oCNpc::AssessMurder_S(oCNpc* killer) {
    // The area is the one around the dying character, who is both sender and victim; the killer
    // goes out as OTHER. The result does not tell whether anybody reacted.
    CreatePassivePerception(6, killer, this);
    return 1;
}

int oCNpc::AssessDefeat_S(oCNpc* attacker) {
    CreatePassivePerception(7, attacker, this);
    return 1;
}

int oCNpc::AssessOthersDamage_S(oCNpc* attacker, oCNpc* victim, int) {
    // Sent from this character's place, who may be neither attacker nor victim; being the sender,
    // he does not react himself.
    CreatePassivePerception(9, attacker, victim);
    return 1;
}

int oCNpc::AssessRemoveWeapon_S(oCNpc*) {
    // The one putting the weapon away is bound as OTHER, and VICTIM is bound to null.
    CreatePassivePerception(11, this, nullptr);
    return 1;
}

int oCNpc::ObserveIntruder_S() {
    const bool moving = IsInMovement();
    // Closing the frame here means CreatePassivePerception finds none open, so its switching of
    // the collision detection is not used on this path.
    if (moving) EndMovement();
    CreatePassivePerception(12, this, nullptr);
    if (moving) BeginMovement();
    return 1;
}

int oCNpc::AssessWarn_S(oCNpc* other) {
    CreatePassivePerception(15, other, nullptr);
    return 1;
}

int oCNpc::AssessTheft_S(oCNpc* thief) {
    CreatePassivePerception(17, thief, this);
    return 1;
}

int oCNpc::AssessCaster_S(oCSpell*) {
    // The caster stands as OTHER and as VICTIM.
    CreatePassivePerception(29, this, this);
    return 1;
}

int oCNpc::AssessFakeGuild_S() {
    // Only the hero causes this one; for the rest nothing is sent.
    if (!IsSelfPlayer()) return 0;
    CreatePassivePerception(21, this, nullptr);
    return 1;
}

int oCNpc::AssessUseMob_S(oCMobInter* mob) {
    if (!IsSelfPlayer() || !mob) return 0;
    // Noted before the perception goes out, so that reactions started by it find the mob there.
    rbt.obstacleVob = mob;
    CreatePassivePerception(32, this, nullptr);
    return 1;
}

int oCNpc::AssessEnterRoom_S() {
    CreatePassivePerception(31, this, nullptr);
    return 1;
}

int oCNpc::AssessFightSound_S(zCVob* source, const zVEC3& position, zCVob* victim) {
    // The last argument asks for VICTIM to be bound, to null if there is no victim.
    CreateSoundPerception(13, source, position, victim, 1);
    return 1;
}

int oCNpc::AssessQuietSound_S(zCVob* source, const zVEC3& position) {
    // The flag is up exactly while the reactions are started. VICTIM is not bound here and keeps
    // its earlier value.
    g_bDontKillOUSound = 1;
    CreateSoundPerception(14, source, position, nullptr, 0);
    g_bDontKillOUSound = 0;
    return 1;
}

void oCNpc::CreatePassivePerception(int type, zCVob* other, zCVob* victim) {
    if (!ValidType(type)) return;
    zCArray<zCVob*> around;
    // Collected before the movement frame is closed, so the search uses the position the character
    // has at that moment.
    CreateVobList(around, percRange[type]);
    // Type 9 leaves an open frame open. For the others it is closed before any script state
    // starts, and opened again after the last receiver.
    const bool moving = type != 9 && IsInMovement();
    if (moving) {
        // Both collision checks are off while the frame is closed, so that ending it early does
        // not set off a collision response.
        SetCollDetStat(0);
        SetCollDetDyn(0);
        EndMovement();
        SetCollDetStat(1);
        SetCollDetDyn(1);
    }
    const bool logs = LogsAt(7);
    if (logs) zERR_MESSAGE(7, 0, "U: NPC: Npc " + GetInstanceName() + " creates " + NPC_PERC_NAMES[type]);
    // the globals are bound to characters only: the scripts read them as characters
    oCNpc* const otherNpc = AsNpc(other);
    oCNpc* const victimNpc = AsNpc(victim);
    for (zCVob* vob : around) {
        oCNpc* npc = AsNpc(vob);
        if (!npc) continue;
        const int function = npc->GetPerceptionFunc(type);
        const char* reason = nullptr;
        // The first reason that applies is the one logged, so a dead character without the
        // perception is reported as not activated.
        if (function < 0)
            reason = "failed. Perception is not activated.";
        else if (npc == this)
            reason = "failed. Npc is sender.";
        else if (npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0)
            reason = "failed. Npc is dead.";
        else if (npc->IsSelfPlayer())
            reason = "failed.\tNpc is player.";
        if (!reason) {
            npc->StopCutscenes();
            // The receiver gets the sender into its vob list, which need not be the character
            // bound as OTHER.
            if (!npc->IsSelfPlayer()) npc->InsertInVobList(this);
            // Bound again for each receiver, so nothing the previous receiver's state did to the
            // globals carries over.
            Bind("VICTIM", victimNpc);
            Bind("OTHER", otherNpc);
            if (!npc->state.StartAIState(function, 0, 0, 0.0f, 0))
                reason = "failed. StartAIState failed. Why the heck does this happen ?";
        }
        // Receivers are handled the same at any log level; only the report is skipped.
        if (!logs) continue;
        zSTRING line = "Try to send perc to " + npc->GetInstanceName() + " :";
        if (reason)
            line += zSTRING(reason) + "/ Current State : " + npc->state.GetStateInfo();
        else
            line += "success.";
        zERR_MESSAGE(7, 0, "U: _PERC: " + line);
    }
    if (moving) BeginMovement();
    if (logs) zERR_MESSAGE(7, 0, "U: NPC: Npc " + GetInstanceName() + " passive perc creation stops.");
}

void oCNpc::CreateSoundPerception(int type, zCVob* source, const zVEC3& position, zCVob* victim,
                                  int bindVictim) {
    // Unlike a passive perception this one spreads from a place: the range applies around
    // position, and the world is the session's, as there may be no source at all.
    if (!ValidType(type)) return;
    zCWorld* world = oServices::Session().GetWorld();
    if (!world) return;
    zCArray<zCVob*> around;
    world->GetBspTree().CollectVobsInBBox3D(around, BoxAround(position, percRange[type]));
    oCNpc* const sourceNpc = AsNpc(source);
    // Here it is the source whose open movement frame is closed for the time of the reactions.
    const bool moving = sourceNpc && sourceNpc->IsInMovement();
    if (moving) sourceNpc->EndMovement();
    for (zCVob* vob : around) {
        oCNpc* npc = AsNpc(vob);
        // The source, the hero and the dead do not react.
        if (!npc || npc == source || npc->IsSelfPlayer() || npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0)
            continue;
        const int function = npc->GetPerceptionFunc(type);
        if (function < 0) continue;
        if (bindVictim) Bind("VICTIM", AsNpc(victim));
        // A source is a character, an item or something else, so at least one of OTHER and ITEM is
        // bound to null.
        Bind("OTHER", sourceNpc);
        Bind("ITEM", AsItem(source));
        if (source) npc->InsertInVobList(source);
        npc->soundType = 0;
        npc->soundVob = source;
        // The source's own position wins over the given one, which was used for the search.
        npc->soundPosition = source ? source->GetPositionWorld() : position;
        npc->state.StartAIState(function, 0, 0, 0.0f, 0);
    }
    if (moving) sourceNpc->BeginMovement();
}

// ---- sounds ------------------------------------------------------------------------------------

void oCNpc::SetSoundSource(int type, zCVob* source, const zVEC3& position) {
    // The given position counts only when there is no source; otherwise it is the source's
    // position at this moment, not followed later.
    soundType = type;
    soundVob = source;
    soundPosition = source ? source->GetPositionWorld() : position;
}

// Estimates the length without a root: 15/16 of the largest component plus 3/8 of the other two.
// For 300, 400, 0 that is 375 + 112.5 = 487.5 instead of 500; straight along one axis 1000 gives
// 937.5. Too rough for comparison with an exact distance near a limit.
float oCNpc::GetDistToSound() {
    const zVEC3 d = soundPosition - GetPositionWorld();
    float a = d.x < 0 ? -d.x : d.x;
    float b = d.y < 0 ? -d.y : d.y;
    float c = d.z < 0 ? -d.z : d.z;
    // the largest first
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    const float rest = b + c;
    return a - a / 16 + rest / 4 + rest / 8;
}
