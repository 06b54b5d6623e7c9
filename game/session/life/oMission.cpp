// Missions over "C_MISSION", the mission manager misMan and their save entries.

#include "game/session/life/oMission.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorldTimer.h"
#include "game/story/oSaveEntries.h"

namespace {
// The script block as "C_MISSION" lays it out.
zPAR_BLOCK_OFFSET(oCMission::Tpd, description, 20)
zPAR_BLOCK_OFFSET(oCMission::Tpd, duration, 40)
zPAR_BLOCK_OFFSET(oCMission::Tpd, important, 44)
zPAR_BLOCK_OFFSET(oCMission::Tpd, offerConditions, 48)
zPAR_BLOCK_OFFSET(oCMission::Tpd, running, 80)
static_assert(sizeof(oCMission::Tpd) == oCMission::kDataSize, "C_MISSION is 84 bytes");

// The fewest bytes a saved mission and a saved status record take (a binary archive's ints).
constexpr std::int64_t kMinMissionBytes = 20;
// Three values of four bytes each, VobIDL, StatusL and startTimeL; ten records thus need at least
// 120 bytes.
constexpr std::int64_t kMinRecordBytes = 12;

// The mission the last mission item succeeded with, for its success right after.
int s_givenItemMission = -1;

// Whether the index names an instance of "C_MISSION" whose block fits the native one; a
// script instance of another class would write past the block.
bool IsMissionInstance(int index) {
    // Index 0 is refused along with the negative ones, before the parser is asked.
    zCPar_Symbol* sym = index > 0 ? parser.GetSymbol(index) : nullptr;
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) return false;
    const int cls = parser.GetIndex(zSTRING("C_MISSION"));
    if (cls < 0 || parser.GetBaseClass(index) != cls) return false;
    zCPar_Symbol* clsSym = parser.GetSymbol(cls);
    return clsSym && clsSym->GetOffset() == oCMission::kDataSize;
}

// An unknown index gives an empty name, which Unarchive reads back as instance -1.
zSTRING InstanceName(int index) {
    zCPar_Symbol* sym = index >= 0 ? parser.GetSymbol(index) : nullptr;
    return sym ? sym->name : zSTRING();
}
} // namespace

oCMissionManager misMan;

// ---- oCMission -------------------------------------------------------------------------------

oCMission::oCMission(int index) : instance(index), statusList(1) {
    // A negative index makes a mission without script data, the blank that the manager's Unarchive
    // then fills from the save game.
    if (index < 0) return;
    if (IsMissionInstance(index))
        parser.CreateInstance(index, &pd, "C_MISSION");
    else
        zERR_WARNING("U: MIS: " + zSTRING(index) + " (" + InstanceName(index) +
                     ") is no instance of C_MISSION: the mission keeps no script data");
}

// In the clock's full-time unit; without a session or timer the time is 0, not an error.
float oCMission::S_FullTime() {
    oCWorldTimer* timer = ogame ? ogame->GetWorldTimer() : nullptr;
    return timer ? timer->GetFullTime() : 0.0f;
}

// Chooses whose status record the other methods work on. Every non-null player gets the id 1, and
// a null player leaves the id as it was. When no record has that id one is appended, so curStatus
// is valid after each call, and even a mere status query can make the list grow.
void oCMission::SetCurrentUser(oCNpc* newNpc, oCNpc* newPlayer) {
    npc = newNpc;
    player = newPlayer;
    if (player) playerID = 1;
    curStatus = -1;
    for (int i = 0; i < statusList.GetNum(); ++i)
        if (statusList[i].vobID == playerID) {
            curStatus = i;
            return;
        }
    TMisStatus record;
    record.vobID = playerID;
    statusList.InsertEnd(record);
    curStatus = statusList.GetNum() - 1;
}

void oCMission::GetCurrentUser(oCNpc*& outNpc, oCNpc*& outPlayer) const {
    outNpc = npc;
    outPlayer = player;
}

const oCMission::TMisStatus* oCMission::GetCurStatus() const {
    return statusList.IsValidIndex(curStatus) ? &statusList[curStatus] : nullptr;
}

// -1 means that no record is current, which is the case until SetCurrentUser has run or a save
// game has named a record.
int oCMission::GetStatus() const {
    const TMisStatus* s = GetCurStatus();
    return s ? s->status : -1;
}

void oCMission::SetStatus(int status) {
    if (!statusList.IsValidIndex(curStatus)) {
        zERR_FAULT("U:MISSION:Used Mis_SetState without active Mission.");
        return;
    }
    statusList[curStatus].status = status;
    // Status 3 starts the clock that OnTime measures against; setting 3 again restarts it.
    if (status == 3) statusList[curStatus].startTime = S_FullTime();
}

// SELF and OTHER are shared by all scripts, so they are set again right before each condition or
// reaction, as another mission or script may have changed them since.
void oCMission::Bind() const {
    parser.SetInstance(zSTRING("SELF"), npc);
    parser.SetInstance(zSTRING("OTHER"), player);
}

// A missing function (negative index) or a call without a result counts as 0, the condition not
// holding. SELF and OTHER are bound even when there is nothing to call.
int oCMission::CallCondition(int function) {
    Bind();
    if (function < 0) return 0;
    const int* result = static_cast<const int*>(parser.CallFunc(function));
    return result ? *result : 0;
}

// Unlike a condition, a reaction's return value is ignored, and a missing function is simply
// skipped.
void oCMission::CallReaction(int function) {
    Bind();
    if (function >= 0) parser.CallFunc(function);
}

int oCMission::OfferConditions() {
    return CallCondition(pd.offerConditions);
}
int oCMission::SuccessConditions() {
    return CallCondition(pd.successConditions);
}
int oCMission::FailureConditions() {
    return CallCondition(pd.failureConditions);
}
int oCMission::ObsoleteConditions() {
    return CallCondition(pd.obsoleteConditions);
}
void oCMission::Offer() {
    CallReaction(pd.offer);
}
void oCMission::Success() {
    CallReaction(pd.success);
}
void oCMission::Failure() {
    CallReaction(pd.failure);
}
void oCMission::Obsolete() {
    CallReaction(pd.obsolete);
}
void oCMission::Running() {
    CallReaction(pd.running);
}

// The order decides when several conditions hold: success goes before failure, failure before
// obsolete, and at most one reaction runs per call. With none holding, a mission in status 3 gets
// Running and returns 1, while one in status 1 returns 0. The status itself is not set here; a
// change has to come from the script function called.
int oCMission::CheckMission() {
    if (SuccessConditions()) {
        Success();
        return 1;
    }
    if (FailureConditions()) {
        Failure();
        return 1;
    }
    if (ObsoleteConditions()) {
        Obsolete();
        return 1;
    }
    if (GetStatus() == 3) {
        Running();
        return 1;
    }
    return 0;
}

int oCMission::OnTime() const {
    // A duration of 0 or less means no time limit.
    if (pd.duration <= 0) return 1;
    // The last moment still counts: with duration 2 the mission is on time up to and including its
    // start time plus 2 * kHourMs.
    return S_FullTime() <= GetStartTime() + static_cast<float>(pd.duration) * kHourMs ? 1 : 0;
}

float oCMission::GetStartTime() const {
    const TMisStatus* s = GetCurStatus();
    return s ? s->startTime : -1.0f;
}

void oCMission::SetStartTime(float time) {
    if (statusList.IsValidIndex(curStatus)) statusList[curStatus].startTime = time;
}

// The rule goes in front of each text, the first one included, so an entry is always set off from
// the script's own description.
void oCMission::AddEntry(const zSTRING& text) {
    pd.description += "<hr>";
    pd.description += text;
}

// Unarchive reads these entries in the same order, so a change here needs the same change there.
// The instance is saved by name, and loading looks up its index in the parser again.
void oCMission::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    arc.WriteString("name", InstanceName(instance));
    arc.WriteInt("ID", playerID);
    arc.WriteBool("Av", available);
    arc.WriteInt("NumInList", statusList.GetNum());
    for (int i = 0; i < statusList.GetNum(); ++i) {
        arc.WriteInt("VobIDL", statusList[i].vobID);
        arc.WriteInt("StatusL", statusList[i].status);
        arc.WriteFloat("startTimeL", statusList[i].startTime);
    }
    arc.WriteInt("StatusIndex", curStatus);
}

// Returns false when the entries end inside this mission. Outside a save game it reads nothing and
// returns true, so the manager has to compare read positions to notice that.
bool oCMission::Unarchive(zCArchiver& arc) {
    npc = nullptr;
    player = nullptr;
    if (!arc.InSaveGame()) return true;
    oCSaveEntryReader read(arc, false);
    zSTRING name;
    if (!read.String("name", name)) return false;
    const int index = name.IsEmpty() ? -1 : parser.GetIndex(name);
    // A name that no longer fits C_MISSION does not stop the load: the mission goes on with
    // instance -1, and its remaining entries are still read so that the next mission starts at the
    // right place.
    instance = IsMissionInstance(index) ? index : -1;
    if (instance >= 0)
        parser.CreateInstance(instance, &pd, "C_MISSION");
    else
        zERR_WARNING("U: MIS: the save game's mission \"" + name + "\" is no instance of C_MISSION");
    int count = 0;
    if (!read.Int("ID", playerID) || !read.Bool("Av", available) || !read.Int("NumInList", count)) return false;
    // Only a warning: the loop below stops by itself at the first record that cannot be read.
    if (count > 0 && !read.Holds(count, kMinRecordBytes))
        zERR_WARNING("U: MIS: the save game's mission \"" + name + "\" counts " + zSTRING(count) +
                     " status records, more than it holds");
    // The records of an earlier load go first, and no record is current until the saved index has
    // been checked.
    statusList.EmptyList();
    curStatus = -1;
    for (int i = 0; i < count; ++i) {
        TMisStatus record;
        if (!read.Int("VobIDL", record.vobID) || !read.Int("StatusL", record.status) ||
            !read.Float("startTimeL", record.startTime)) {
            zERR_WARNING("U: MIS: the save game's mission \"" + name + "\" ends after " + zSTRING(i) + " of " +
                         zSTRING(count) + " status records");
            return false;
        }
        statusList.InsertEnd(record);
    }
    int index2 = -1;
    if (!read.Int("StatusIndex", index2)) return false;
    // With two records the valid indices are 0 and 1; a saved 2 is reported and becomes -1. A
    // saved -1 is legal and gives no warning.
    if (index2 >= statusList.GetNum()) {
        zERR_WARNING("U: MIS: the save game's mission \"" + name + "\" names status record " + zSTRING(index2) +
                     " of " + zSTRING(statusList.GetNum()) + ": none is current");
        index2 = -1;
    }
    curStatus = index2 < 0 ? -1 : index2;
    return true;
}

// ---- oCMissionManager ------------------------------------------------------------------------

oCMissionManager::oCMissionManager() {
    // Has to be set before the first InsertSort, since GetMission's search relies on the order it
    // gives.
    SetCompare(&SortMissions);
}

oCMissionManager::~oCMissionManager() {
    ClearMissions();
}

// Orders by rising instance index. Equal instances give 1, so the result is never 0.
int oCMissionManager::SortMissions(oCMission* const* a, oCMission* const* b) {
    return (*a)->instance >= (*b)->instance ? 1 : -1;
}

// Binary search, so the list must stay sorted and a mission's instance must not change while it is
// in the list. With instances 10, 20, 30, 40, 50 a search for 40 looks at 30 first, moves lo to 3
// and finds it there.
oCMission* oCMissionManager::GetMission(int index) const {
    int lo = 0, hi = GetNum() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        oCMission* m = (*this)[mid];
        if (m->instance == index) return m;
        if (m->instance < index)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Finds the mission or makes it on first use, so the result is never null. The list owns the new
// mission; callers must not delete it.
oCMission* oCMissionManager::Bring(int index) {
    if (oCMission* m = GetMission(index)) return m;
    auto* m = new oCMission(index);
    InsertSort(m);
    return m;
}

// The first match in the order of the character's mission slots wins. As a side effect missions
// are created on demand, and those passed over after SetCurrentUser stay bound to this npc and
// player.
oCMission* oCMissionManager::GetAvailableMission(oCNpc* npc, oCNpc* player, int important) {
    if (!npc) return nullptr;
    for (int number : npc->mission) {
        if (number <= 0) continue;
        oCMission* m = Bring(number);
        // Tested before SetCurrentUser, so a mission filtered out here keeps its users and
        // records.
        if (important && !m->pd.important) continue;
        m->SetCurrentUser(npc, player);
        const int status = m->GetStatus();
        // A mission in status 0 must still be available and pass its offer conditions, which runs
        // a script; one in status 1 or 3 is returned without either test.
        if (status == 0) {
            if (m->IsAvailable() && m->OfferConditions()) return m;
        } else if (status == 1 || status == 3) {
            return m;
        }
    }
    return nullptr;
}

// Switches the mission to the player for the query and then back, so a mission in use elsewhere
// keeps its npc and player. An index not in the list gives -1, and no mission is created for it.
int oCMissionManager::GetStatus(oCNpc* player, int index) {
    oCMission* m = GetMission(index);
    if (!m) return -1;
    oCNpc *keptNpc = nullptr, *keptPlayer = nullptr;
    m->GetCurrentUser(keptNpc, keptPlayer);
    m->SetCurrentUser(nullptr, player);
    const int status = m->GetStatus();
    m->SetCurrentUser(keptNpc, keptPlayer);
    return status;
}

void oCMissionManager::SetStatus(oCNpc* player, int index, int status) {
    oCMission* m = GetMission(index);
    if (!m) {
        zERR_WARNING("U: MIS: Mission SetStatus failed ");
        return;
    }
    oCNpc *keptNpc = nullptr, *keptPlayer = nullptr;
    m->GetCurrentUser(keptNpc, keptPlayer);
    // The mission's own SetStatus writes to the current record, so the player's record must be
    // made current first.
    m->SetCurrentUser(nullptr, player);
    m->SetStatus(status);
    m->SetCurrentUser(keptNpc, keptPlayer);
}

int oCMissionManager::CancelMission(oCNpc* player, int index) {
    const int status = GetStatus(player, index);
    // Only status 1 or 3 can be cancelled. An unknown mission gives -1 and ends here too, before
    // SetStatus could warn about it.
    if (status != 3 && status != 1) return 0;
    SetStatus(player, index, 6);
    return 1;
}

// Adds to out without emptying it, in rising instance order. The missions still belong to the
// manager, so the pointers hold only until ClearMissions.
void oCMissionManager::CreateMissionInfoList(oCNpc* player, zCArray<oCMission*>& out) {
    for (int i = 0; i < GetNum(); ++i) {
        oCMission* m = (*this)[i];
        if (GetStatus(player, m->instance) != 0) out.InsertEnd(m);
    }
}

// Works through the script functions it runs; the result is null on every path. In status 0 the
// mission is offered if its conditions allow, in 1 or 3 it is checked, and in any other status
// nothing happens.
oCMission* oCMissionManager::OfferThisMission(oCNpc* npc, oCNpc* player, int index) {
    oCMission* m = Bring(index);
    m->SetCurrentUser(npc, player);
    const int status = m->GetStatus();
    if (status == 0 && m->IsAvailable()) {
        if (m->OfferConditions()) m->Offer();
    } else if (status == 3 || status == 1) {
        m->CheckMission();
    }
    return nullptr;
}

void oCMissionManager::CreateAllMissions() {
    // the missions already in play go first; only the array was emptied before, which lost them
    ClearMissions();
    const int cls = parser.GetIndex(zSTRING("C_MISSION"));
    if (cls < 0) return;
    // Walks the instances of the class by asking from one past the last hit; a negative index ends
    // the walk.
    for (int index = parser.GetInstance(cls, 1); index >= 0; index = parser.GetInstance(cls, index + 1)) {
        auto* m = new oCMission(index);
        // Has to come before SetStatus, which reports a fault when no record is current. Status 3
        // then also stamps the start time.
        m->SetCurrentUser(nullptr, oCNpc::player);
        m->SetStatus(3);
        InsertSort(m);
    }
}

// Deletes the missions themselves, so pointers from GetMission, Bring or CreateMissionInfoList are
// dead afterwards.
void oCMissionManager::ClearMissions() {
    DeleteListDatas();
}

void oCMissionManager::Archive(zCArchiver& arc) {
    // Written outside a save game too, although the missions then write nothing; Unarchive stops
    // at the first mission that reads nothing.
    arc.WriteInt("NumOfEntries", GetNum());
    for (int i = 0; i < GetNum(); ++i)
        (*this)[i]->Archive(arc);
}

void oCMissionManager::Unarchive(zCArchiver& arc) {
    oCSaveEntryReader read(arc);
    int count = 0;
    read.Int("NumOfEntries", count);
    // Done before the count is looked at, so a save game without missions leaves the list empty.
    ClearMissions();
    if (count <= 0) return;
    if (!read.Holds(count, kMinMissionBytes))
        zERR_WARNING("U: MIS: the save game counts " + zSTRING(count) + " missions, more than it holds");
    for (int i = 0; i < count; ++i) {
        auto* m = new oCMission(-1);
        // Kept to tell a mission that read nothing from one that was cut short.
        const std::int64_t at = arc.GetReadPos();
        const bool whole = m->Unarchive(arc);
        // a mission that reads nothing (a damaged count, or an archive that is no save game)
        // ends the list: every saved mission holds entries
        if (arc.GetReadPos() == at) {
            // Not yet in the list, so nobody else would delete it.
            delete m;
            zERR_WARNING("U: MIS: the save game's missions end after " + zSTRING(i) + " of " + zSTRING(count));
            return;
        }
        // the saved order is sorted; sorting again keeps the search sound for any save
        InsertSort(m);
        // The mission cut short stays in the list with what it could read; only the ones after it
        // are given up.
        if (!whole) {
            zERR_WARNING("U: MIS: the save game's missions end inside mission " + zSTRING(i + 1) + " of " +
                         zSTRING(count));
            return;
        }
    }
}

bool oCMissionManager::S_GivenItemSucceeds(oCNpc* npc, oCNpc* giver) {
    // Cleared first, so that a failed check cannot leave an older mission for S_GivenItemSuccess
    // to complete.
    s_givenItemMission = -1;
    oCMission* m = misMan.GetAvailableMission(npc, giver, 0);
    // Only the first mission GetAvailableMission finds is tested; if its conditions fail, no later
    // one is tried.
    if (!m || !m->SuccessConditions()) return false;
    s_givenItemMission = m->instance;
    return true;
}

void oCMissionManager::S_GivenItemSuccess(oCNpc* npc, oCNpc* giver) {
    // Looked up again by index, so a mission deleted since the check gives null here instead of a
    // dead pointer.
    oCMission* m = s_givenItemMission >= 0 ? misMan.GetMission(s_givenItemMission) : nullptr;
    // Used up at once: a second call without a new check does nothing.
    s_givenItemMission = -1;
    if (!m) return;
    // Bound again because other calls may have switched the mission's users since the check, and
    // Success passes them to the script as SELF and OTHER.
    m->SetCurrentUser(npc, giver);
    m->Success();
}
