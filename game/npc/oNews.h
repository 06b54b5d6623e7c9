#pragma once
// News: oCNews is an event a character remembers (an id chosen by the scripts, a witness, an
// offender and a victim, gossip when heard from someone else); oCNewsMemory is each character's
// memory of at most 200 of them, newest first, which counts down the spread delay of each item
// every frame and hands the item to the news manager when it is due. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class oCNpc;
class zCArchiver;

class oCNews {
public:
    // For loading: id -1, everything else empty.
    oCNews();
    // Takes a reference on each character given.
    oCNews(int newsId, int gossip, oCNpc* witness, oCNpc* offender, oCNpc* victim, int guildVictim);
    virtual ~oCNews();
    oCNews(const oCNews&) = delete;
    oCNews& operator=(const oCNews&) = delete;

    // The entries in place (no object chunk); the names are refreshed from the characters.
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);

    int GetID() const { return newsId; }
    int IsIdentical(int id, oCNpc* off, oCNpc* vic) const { return id == newsId && off == offender && vic == victim; }
    void SetSpreadTime(float t) { spreadTime = t < 0 ? 0 : t; }
    float GetSpreadTime() const { return spreadTime; }
    // Gossip is never spread: setting it stops a pending spread.
    void SetGossip(int g);
    int IsGossip() const { return gossip; }
    int IsGuildVictim() const { return guildVictim; }
    // The five values; a character known only by name is first found again in the game world.
    void GetNewsData(int& id, int& gos, oCNpc*& wit, oCNpc*& off, oCNpc*& vic);

    static int GetRemainingNews() { return news_counter; }
    // A warning for every live item ("U: NEWS: Found illegal news : ...").
    static void CheckRemainingNews();

    int told = 0;
    float spreadTime = 0;
    int spreadType = 0;
    int newsId = -1;
    int gossip = 0;
    oCNpc* witness = nullptr;  // one reference
    oCNpc* offender = nullptr; // one reference
    oCNpc* victim = nullptr;   // one reference
    zSTRING witnessName, offenderName, victimName;
    int guildVictim = 0;

    static int news_counter;
    static zCArray<oCNews*> allNews;
};

class oCNewsMemory {
public:
    static constexpr int kMaxNews = 200;

    oCNewsMemory() = default;
    virtual ~oCNewsMemory();
    oCNewsMemory(const oCNewsMemory&) = delete;
    oCNewsMemory& operator=(const oCNewsMemory&) = delete;

    // Save games only: "NumOfEntries" and each item from the front; loading keeps that order.
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);

    // At the front; with 200 items the one at position 199 (from 0) goes first.
    void Insert(oCNews* news);
    void Remove(oCNews* news);
    oCNews* GetNews(int id, oCNpc* offender, oCNpc* victim);
    // The 1-based position of the newest item of the id whose offender and victim match (null
    // matches anything); 0 when none.
    int SearchNews(int id, oCNpc* offender, oCNpc* victim);
    oCNews* GetNewsByNumber(int n);
    int DeleteNewsByNumber(int n);
    void ClearNews();
    // Every frame: the spread delays count down by the frame time; a due item goes to the news
    // manager (the life service).
    void CheckSpreadNews();
    void ShowDebugInfos();
    int GetNumNews() const { return static_cast<int>(newsList.GetNumInList()); }

    zCList<oCNews> newsList; // owned, newest first
};
