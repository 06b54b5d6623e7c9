#pragma once
// The quest log: one oCLogManager, a list of topics (newest first), each with a title, a section,
// a status and its entries in the order they were added. The scripts fill it through the
// "Log_" built-ins, the log screen reads it, the session clears it for a new game and before a
// load and keeps it in "savedat.sav". Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class zCArchiver;

enum zELogSection { zELogSection_Missions = 0, zELogSection_Notes = 1, zELogSection_All = 2 };

enum zELogTopicStatus {
    zELogTopicStatus_Free = 0,
    zELogTopicStatus_Running = 1,
    zELogTopicStatus_Success = 2,
    zELogTopicStatus_Failure = 3,
    zELogTopicStatus_Obsolete = 4
};

class oCLogEntry {
public:
    oCLogEntry() = default;
    explicit oCLogEntry(const zSTRING& text) : m_strDescription(text) {}

    void Archive(zCArchiver& arc) const;
    void Unarchive(zCArchiver& arc);

    zSTRING m_strDescription;
};

class oCLogTopic {
public:
    // A topic read from a save game starts empty, section and status 0.
    oCLogTopic() = default;
    // A topic of the scripts: free, without entries.
    oCLogTopic(const zSTRING& description, int section);
    ~oCLogTopic();
    oCLogTopic(const oCLogTopic&) = delete;
    oCLogTopic& operator=(const oCLogTopic&) = delete;

    // Behind the last entry, unless one of exactly that text is there.
    void AddEntry(const zSTRING& text);

    // The title, section, status and entries (newest first).
    void Archive(zCArchiver& arc) const;
    // The same back, each entry put at the front (the log manager's reading turns the archive's
    // name search off around it). 2: whole; 1: the save ends inside the topic (what was read
    // stays); 0: no topic there.
    int Unarchive(zCArchiver& arc);

    static const char* const ms_strSections[3];
    static const char* const ms_strStati[5];

    zSTRING m_strDescription;
    int m_enuSection = zELogSection_Missions; // a zELogSection; the scripts' number as given
    int m_enuStatus = zELogTopicStatus_Free;  // a zELogTopicStatus; likewise
    zCList<oCLogEntry> m_lstEntries;          // owned, oldest first
};

class oCLogManager : public zCList<oCLogTopic> {
public:
    // The one quest log, empty at first use.
    static oCLogManager& GetLogManager();

    oCLogManager() = default;
    // The log is not copied: a copy starts empty, an assignment changes nothing.
    oCLogManager(const oCLogManager&) : zCList<oCLogTopic>() {}
    oCLogManager& operator=(const oCLogManager&) { return *this; }
    ~oCLogManager();

    // Deletes every topic with its entries.
    void Clear();
    // The first topic (from the front) of exactly that title, or null.
    oCLogTopic* GetTopic(const zSTRING& description) const;

    // "LOGMANAGERTOPICCOUNT", then the topics oldest first.
    void Archive(zCArchiver& arc) const;
    // Reads the topics behind those there (the session clears first), each put at the front. A
    // count the save does not hold gives a warning; what was read stays.
    void Unarchive(zCArchiver& arc);
};
