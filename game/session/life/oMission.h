#pragma once
// Missions: oCMission binds one script instance of "C_MISSION" (its name, text, time limit and
// the nine functions that decide and react) and keeps the hero's status of it; the global
// manager misMan keeps the missions in play sorted by instance index. A mission comes into play
// the first time a character's mission number is looked at. Saved in "savedat.sav" after the
// infos. Main thread only: the conditions and reactions rebind SELF and OTHER.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class zCArchiver;
class oCNpc;

class oCMission {
public:
    // The script block of "C_MISSION" (84 bytes; strings are 20-byte zSTRINGs).
    struct Tpd {
        zSTRING name;
        zSTRING description;
        int duration = 0; // game hours; 0 or less: none
        int important = 0;
        int offerConditions = -1;
        int offer = -1;
        int successConditions = -1;
        int success = -1;
        int failureConditions = -1;
        int failure = -1;
        int obsoleteConditions = -1;
        int obsolete = -1;
        int running = -1;
    };
    // The status of one hero (key vobID).
    struct TMisStatus {
        int vobID = 0;
        int status = 0;
        float startTime = 0; // full game time (ms) at which the status last became 3
    };
    static constexpr int kDataSize = 84;
    static constexpr float kHourMs = 250000.0f;

    // The script instance is made over the block when the index names an instance of
    // "C_MISSION" of that size (a warning otherwise: the block keeps its defaults).
    explicit oCMission(int instance);
    virtual ~oCMission() = default;
    oCMission(const oCMission&) = delete;
    oCMission& operator=(const oCMission&) = delete;

    virtual void Archive(zCArchiver& arc);
    // False when the save ends inside the mission (what was read stays).
    virtual bool Unarchive(zCArchiver& arc);

    // A set hero makes the key 1; the record of the key becomes current (made when missing).
    void SetCurrentUser(oCNpc* npc, oCNpc* player);
    void GetCurrentUser(oCNpc*& outNpc, oCNpc*& outPlayer) const;
    // The current record's status; -1 without one.
    int GetStatus() const;
    // Status 3 records the world clock's full time as the start.
    void SetStatus(int status);
    int IsAvailable() const { return available; }
    // Each binds SELF to the character and OTHER to the hero and runs the function; the
    // conditions give its result (0 without a function).
    int OfferConditions();
    int SuccessConditions();
    int FailureConditions();
    int ObsoleteConditions();
    void Offer();
    void Success();
    void Failure();
    void Obsolete();
    void Running();
    // Success, failure, obsolete (each only when the earlier ones did not hold), else running
    // while the status is 3: 1 when one of them ran.
    int CheckMission();
    // Whether the time limit has not passed (always without one).
    int OnTime() const;
    float GetStartTime() const;
    void SetStartTime(float time);
    // Appends "<hr>" and the text to the description.
    void AddEntry(const zSTRING& text);

    const TMisStatus* GetCurStatus() const;
    int GetNumStatus() const { return statusList.GetNum(); }
    const TMisStatus& GetStatusRecord(int i) const { return statusList[i]; }
    static float S_FullTime();

    Tpd pd;
    int instance = -1;
    oCNpc* npc = nullptr;    // not held: the caller sets the user before each use
    oCNpc* player = nullptr; // likewise
    int playerID = 0;
    int available = 1;
    int removed = 0; // set by the scripts, not saved

private:
    int CallCondition(int function);
    void CallReaction(int function);
    void Bind() const;
    zCArray<TMisStatus> statusList;
    int curStatus = -1; // index into statusList (the array grows, so no pointer is kept)
};

class oCMissionManager : public zCArraySort<oCMission*> {
public:
    oCMissionManager();
    virtual ~oCMissionManager();
    oCMissionManager(const oCMissionManager&) = delete;
    oCMissionManager& operator=(const oCMissionManager&) = delete;

    // 1 when the first instance is at least the second's, else -1 (never 0).
    static int SortMissions(oCMission* const* a, oCMission* const* b);

    // The mission of that instance in play, or null.
    oCMission* GetMission(int instance) const;
    // The first of the character's five missions it can give the hero now (bringing each into
    // play); with important, only important ones. Each looked-at mission keeps them as user.
    oCMission* GetAvailableMission(oCNpc* npc, oCNpc* player, int important);
    // The hero's status of a mission in play; -1 when it is not in play.
    int GetStatus(oCNpc* player, int instance);
    // Not in play: the warning "U: MIS: Mission SetStatus failed ".
    void SetStatus(oCNpc* player, int instance, int status);
    // Status 1 or 3 becomes 6: 1; else 0.
    int CancelMission(oCNpc* player, int instance);
    // Every mission in play whose hero's status is not 0, in list order.
    void CreateMissionInfoList(oCNpc* player, zCArray<oCMission*>& out);
    // Brings the mission into play for the character and hero, offers it (status 0, available,
    // offer conditions) or checks it (status 1 or 3). Always null.
    oCMission* OfferThisMission(oCNpc* npc, oCNpc* player, int instance);
    // Every "C_MISSION" instance in play, running for the hero since now.
    void CreateAllMissions();
    int TestNextMission() { return 1; }
    void ClearMissions();

    // "NumOfEntries", then each mission in list order.
    virtual void Archive(zCArchiver& arc);
    // Replaces the missions in play by those saved; a bad count or mission gives a warning and
    // keeps what was read.
    virtual void Unarchive(zCArchiver& arc);

    // What a character does with a given mission item (the characters' life hooks): whether a
    // mission between the two has succeeded, and its success.
    static bool S_GivenItemSucceeds(oCNpc* npc, oCNpc* giver);
    static void S_GivenItemSuccess(oCNpc* npc, oCNpc* giver);

private:
    // In play, created and inserted when missing.
    oCMission* Bring(int instance);
};

extern oCMissionManager misMan;
