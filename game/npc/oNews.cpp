// News items and the characters' news memories.

#include "game/npc/oNews.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

// Keeps the events that characters remember, from creation through delayed spreading to saving and
// loading. A memory owns its items, and each item holds one reference on its witness, offender and
// victim. After loading, an item knows these three only by name until GetNewsData looks them up in
// the world. Both constructors enter the item in allNews and raise news_counter, and the
// destructor undoes both, so CheckRemainingNews can list what is still alive.
int oCNews::news_counter = 0;
zCArray<oCNews*> oCNews::allNews;

namespace {

void Hold(oCNpc* npc) {
    if (npc) npc->AddRef();
}

// Takes the pointer by reference and nulls it, so a second Drop on the same member releases
// nothing.
void Drop(oCNpc*& npc) {
    if (npc) npc->Release();
    npc = nullptr;
}

// The character of that name in the game world, with a reference; null when none.
oCNpc* FindByName(const zSTRING& name) {
    if (name.IsEmpty()) return nullptr;
    zCWorld* world = oServices::Session().GetWorld();
    // A vob of that name that is not a character counts as not found, as does a missing world.
    auto* npc = world ? dynamic_cast<oCNpc*>(world->SearchVobByName(name)) : nullptr;
    Hold(npc);
    return npc;
}

const char* SpreadLabel(int type) {
    static const char* const kLabels[] = {"DONT SPREAD", "FR-VICTIM", "FR-WITNESS", "FR-OFFENDER", "GUILD-VICTIM"};
    return type >= 0 && type < 5 ? kLabels[type] : "";
}

} // namespace

oCNews::oCNews() {
    allNews.InsertEnd(this);
    ++news_counter;
}

// Sets the pointers only; the three names stay empty until Archive copies them from the
// characters.
oCNews::oCNews(int id, int gos, oCNpc* wit, oCNpc* off, oCNpc* vic, int guild)
    : newsId(id), gossip(gos), witness(wit), offender(off), victim(vic), guildVictim(guild) {
    Hold(witness);
    Hold(offender);
    Hold(victim);
    allNews.InsertEnd(this);
    ++news_counter;
    zERR_MESSAGE(4, 0, "U: NEWS: News created: " + zSTRING(newsId));
}

oCNews::~oCNews() {
    Drop(witness);
    Drop(offender);
    Drop(victim);
    allNews.Remove(this);
    --news_counter;
}

void oCNews::SetGossip(int g) {
    gossip = g;
    // With the delay at 0, CheckSpreadNews passes over the item.
    if (g == 1) spreadTime = 0;
}

void oCNews::GetNewsData(int& id, int& gos, oCNpc*& wit, oCNpc*& off, oCNpc*& vic) {
    // A character found here is stored with its reference, so later calls skip the search; one not
    // found is searched for again next time. The caller gets no reference of its own.
    if (!witness) witness = FindByName(witnessName);
    if (!offender) offender = FindByName(offenderName);
    if (!victim) victim = FindByName(victimName);
    id = newsId;
    gos = gossip;
    wit = witness;
    off = offender;
    vic = victim;
}

void oCNews::Archive(zCArchiver& arc) {
    // Without a character the stored name stays, so an item loaded and never looked up is saved
    // under the names it came with. The name must be copied before Drop, which nulls the pointer.
    auto refresh = [](oCNpc*& npc, zSTRING& name) {
        if (!npc) return;
        name = npc->GetInstanceName();
        // the character that this archive leaves out is not held on to
        if (npc == oCNpc::dontArchiveThisNpc) Drop(npc);
    };
    // Unarchive reads these entries in the same order; keep the two in step.
    arc.WriteBool("told", told);
    arc.WriteFloat("spread_time", spreadTime);
    arc.WriteInt("spreadType", spreadType);
    arc.WriteInt("news_id", newsId);
    arc.WriteBool("gossip", gossip);
    arc.WriteBool("guildvictim", guildVictim);
    refresh(witness, witnessName);
    arc.WriteString("witnessName", witnessName);
    refresh(offender, offenderName);
    arc.WriteString("offenderName", offenderName);
    refresh(victim, victimName);
    arc.WriteString("victimName", victimName);
}

void oCNews::Unarchive(zCArchiver& arc) {
    told = arc.ReadBool("told") ? 1 : 0;
    spreadTime = arc.ReadFloat("spread_time");
    spreadType = arc.ReadInt("spreadType");
    newsId = arc.ReadInt("news_id");
    gossip = arc.ReadBool("gossip") ? 1 : 0;
    guildVictim = arc.ReadBool("guildvictim") ? 1 : 0;
    witnessName = arc.ReadString("witnessName");
    offenderName = arc.ReadString("offenderName");
    victimName = arc.ReadString("victimName");
    // Characters held from before would hide the names just read, because GetNewsData searches
    // only where the pointer is null.
    Drop(witness);
    Drop(offender);
    Drop(victim);
}

void oCNews::CheckRemainingNews() {
    for (int i = 0; i < allNews.GetNumInList(); ++i) {
        oCNews* n = allNews[i];
        zSTRING line = "U: NEWS: Found illegal news : ID:" + zSTRING(n->newsId) + "/Gossip:" + zSTRING(n->gossip) + "/";
        if (n->witness) line += "Witness:" + n->witness->GetInstanceName() + "/";
        if (n->offender) line += "Offender:" + n->offender->GetInstanceName() + "/";
        if (n->victim) line += "Victim:" + n->victim->GetInstanceName();
        zERR_WARNING(line);
    }
}

// ---- the memory ----

oCNewsMemory::~oCNewsMemory() {
    ClearNews();
}

void oCNewsMemory::Insert(oCNews* news) {
    if (!news) return;
    // Get counts from 0: with 200 items, number 199 is the last and oldest. It is deleted first,
    // leaving 199, and the new item makes 200 again.
    if (GetNumNews() >= kMaxNews) Remove(newsList.Get(kMaxNews - 1));
    newsList.Insert(news);
}

// The item is deleted here, so the caller's pointer must not be used afterwards.
void oCNewsMemory::Remove(oCNews* news) {
    if (!news) return;
    newsList.Remove(news);
    delete news;
}

// Compares the stored pointers without a lookup by name, and null matches only an empty pointer,
// unlike in SearchNews.
oCNews* oCNewsMemory::GetNews(int id, oCNpc* offender, oCNpc* victim) {
    for (zCList<oCNews>* c = newsList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData()->IsIdentical(id, offender, victim)) return c->GetData();
    return nullptr;
}

int oCNewsMemory::SearchNews(int id, oCNpc* offender, oCNpc* victim) {
    int n = 0;
    for (zCList<oCNews>* c = newsList.GetNextInList(); c; c = c->GetNextInList()) {
        ++n;
        int nid = 0, gossip = 0;
        oCNpc *wit = nullptr, *off = nullptr, *vic = nullptr;
        // Looks up characters known only by name before the comparison, so the search can add
        // references to the items it passes.
        c->GetData()->GetNewsData(nid, gossip, wit, off, vic);
        if (nid == id && (!offender || offender == off) && (!victim || victim == vic)) return n;
    }
    return 0;
}

oCNews* oCNewsMemory::GetNewsByNumber(int n) {
    // SearchNews counts from 1 and the list from 0: result 3 is read with Get(2). Its 0 for "none"
    // gives null here, so DeleteNewsByNumber then deletes nothing.
    return n >= 1 ? newsList.Get(n - 1) : nullptr;
}

int oCNewsMemory::DeleteNewsByNumber(int n) {
    oCNews* news = GetNewsByNumber(n);
    if (!news) return 0;
    Remove(news);
    return 1;
}

void oCNewsMemory::ClearNews() {
    while (oCNews* news = newsList.Get(0)) Remove(news);
}

void oCNewsMemory::CheckSpreadNews() {
    const float frame = ztimer.GetFrameTimeF();
    for (zCList<oCNews>* c = newsList.GetNextInList(); c;) {
        oCNews* news = c->GetData();
        c = c->GetNextInList(); // the spread's scripts may change the memory
        if (news->spreadTime <= 0) continue;
        // With a delay of 50 and frames of 20, the time goes 30, 10, then -10, which SetSpreadTime
        // raises to 0. The item is handed over in that third frame, and the check above skips it
        // from then on.
        news->SetSpreadTime(news->spreadTime - frame);
        if (news->spreadTime <= 0) oServices::Life().SpreadNews(news);
    }
}

void oCNewsMemory::ShowDebugInfos() {
    if (!screen) return;
    screen->Print(0, 0, "ID");
    screen->Print(500, 0, "Witness");
    screen->Print(2000, 0, "Offender");
    screen->Print(3500, 0, "Victim");
    screen->Print(5000, 0, "Type");
    screen->Print(7500, 0, "Time");
    const int fy = screen->FontY();
    // Leaves one empty row between the headings and the first item.
    int y = 2 * fy;
    for (zCList<oCNews>* c = newsList.GetNextInList(); c; c = c->GetNextInList(), y += fy) {
        oCNews* n = c->GetData();
        screen->Print(0, y, zSTRING(n->newsId));
        if (n->witness) screen->Print(500, y, n->witness->GetName(0));
        if (n->offender) screen->Print(2000, y, n->offender->GetName(0));
        if (n->victim) screen->Print(3500, y, n->victim->GetName(0));
        zSTRING type = SpreadLabel(n->spreadType);
        if (n->gossip) type += "  (G)";
        screen->Print(5000, y, type);
        screen->Print(7500, y, zSTRING(static_cast<int>(n->spreadTime)));
    }
}

void oCNewsMemory::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    arc.WriteInt("NumOfEntries", GetNumNews());
    for (zCList<oCNews>* c = newsList.GetNextInList(); c; c = c->GetNextInList()) c->GetData()->Archive(arc);
}

void oCNewsMemory::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    // Emptied before the count is read, so a refused or empty record leaves an empty memory.
    ClearNews();
    const int count = arc.ReadInt("NumOfEntries");
    if (count <= 0) return;
    const std::int64_t size = arc.GetStreamSize();
    // -1 stands for an unknown stream size and turns off the comparison with the bytes left.
    const std::int64_t left = size >= 0 ? size - arc.GetReadPos() : -1;
    // Checked before anything is allocated, counting at least one byte per entry: 201 entries are
    // refused outright, and so are 150 with only 40 bytes left.
    if (count > kMaxNews || (left >= 0 && static_cast<std::int64_t>(count) > left)) {
        arc.RefuseRead("U: NEWS: news memory of " + zSTRING(count) + " entries is not readable");
        return;
    }
    // appended in the order saved: the memory comes back as it was, newest first
    for (int i = 0; i < count; ++i) {
        auto* news = new oCNews;
        news->Unarchive(arc);
        // Insert would put each item at the front and reverse the order.
        newsList.InsertLast(news);
    }
}
