// The quest log, its topics and entries, and their save entries.

#include "game/story/oLogManager.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "game/story/oSaveEntries.h"

#include <vector>

namespace {
// The names follow zELogSection's numbering from 0, as ms_strSections does, so a new section goes
// into all three in the same place. The status names are tied to zELogTopicStatus and ms_strStati
// in the same way.
const char* const kSectionChoices = "zELogSection_Missions;zELogSection_Notes;zELogSection_All";
const char* const kStatusChoices = "zELogTopicStatus_Free;zELogTopicStatus_Running;zELogTopicStatus_Success;"
                                   "zELogTopicStatus_Failure;zELogTopicStatus_Obsolete";
// The fewest bytes a saved topic and a saved entry take (a binary archive's lengths and ints).
constexpr std::int64_t kMinTopicBytes = 20;
// Used only to judge a count before reading: with 100 bytes left, Holds accepts at most 25
// entries.
constexpr std::int64_t kMinEntryBytes = 4;

// Starts behind the list head, whose own data is not looked at, and skips nodes without data. The
// copy lets the owners delete the objects apart from the nodes, and lets the Archive methods walk
// backwards.
template <class T> std::vector<T*> Items(const zCList<T>& list) {
    std::vector<T*> out;
    for (const zCList<T>* c = list.next; c; c = c->next)
        if (c->data) out.push_back(c->data);
    return out;
}
} // namespace

// ---- oCLogEntry ------------------------------------------------------------------------------

void oCLogEntry::Archive(zCArchiver& arc) const {
    arc.WriteString("ENTRYDESCRIPTION", m_strDescription);
}

void oCLogEntry::Unarchive(zCArchiver& arc) {
    m_strDescription = arc.ReadString("ENTRYDESCRIPTION");
}

// ---- oCLogTopic ------------------------------------------------------------------------------

const char* const oCLogTopic::ms_strSections[3] = {"zELogSection_Missions", "zELogSection_Notes",
                                                    "zELogSection_All"};
const char* const oCLogTopic::ms_strStati[5] = {"zELogTopicStatus_Free", "zELogTopicStatus_Running",
                                                 "zELogTopicStatus_Success", "zELogTopicStatus_Failure",
                                                 "zELogTopicStatus_Obsolete"};

oCLogTopic::oCLogTopic(const zSTRING& description, int section)
    : m_strDescription(description), m_enuSection(section) {}

oCLogTopic::~oCLogTopic() {
    for (oCLogEntry* e : Items(m_lstEntries))
        delete e;
    m_lstEntries.DeleteList();
}

void oCLogTopic::AddEntry(const zSTRING& text) {
    for (const zCList<oCLogEntry>* c = m_lstEntries.next; c; c = c->next)
        if (c->data && c->data->m_strDescription == text) return;
    m_lstEntries.InsertLast(new oCLogEntry(text));
}

void oCLogTopic::Archive(zCArchiver& arc) const {
    // Counting the collected entries, not the nodes, keeps the saved count equal to the number of
    // entries written below.
    const std::vector<oCLogEntry*> entries = Items(m_lstEntries);
    const int count = static_cast<int>(entries.size());
    arc.WriteString("TOPICDESCRIPTION", m_strDescription);
    arc.WriteEnum("TOPICSECTION", kSectionChoices, m_enuSection);
    arc.WriteEnum("TOPICSTATUS", kStatusChoices, m_enuStatus);
    arc.WriteInt("LOGTOPICENTRYCOUNT", count);
    arc.WriteInt("LOGMANAGERENTRYCOUNT", count);
    // newest first: the reader puts each at the front
    for (int i = count; i-- > 0;)
        entries[static_cast<std::size_t>(i)]->Archive(arc);
}

int oCLogTopic::Unarchive(zCArchiver& arc) {
    // Not the owner: an owning reader would turn the name search on again when this topic ends,
    // while the manager still has topics to read.
    oCSaveEntryReader read(arc, false);
    int count = 0;
    // Only a missing title means that there is no topic. From here on the topic has content, so a
    // later gap answers 1 and the caller keeps it.
    if (!read.String("TOPICDESCRIPTION", m_strDescription)) return 0;
    if (!read.Enum("TOPICSECTION", m_enuSection) || !read.Enum("TOPICSTATUS", m_enuStatus) ||
        !read.Int("LOGTOPICENTRYCOUNT", count))
        return 1;
    // the second count stands between the first and the entries; its value is not used
    int again = 0;
    if (!read.Int("LOGMANAGERENTRYCOUNT", again)) return 1;
    // The warning does not stop the reading; the loop takes what is there and ends at the first
    // missing entry.
    if (count > 0 && !read.Holds(count, kMinEntryBytes))
        zERR_WARNING("U: LOG: the save game's topic \"" + m_strDescription + "\" counts " + zSTRING(count) +
                     " entries, more than it holds");
    for (int i = 0; i < count; ++i) {
        zSTRING text;
        if (!read.String("ENTRYDESCRIPTION", text)) {
            zERR_WARNING("U: LOG: the save game's topic \"" + m_strDescription + "\" ends after " + zSTRING(i) +
                         " of " + zSTRING(count) + " entries");
            return 1;
        }
        // Entries A, B, C were written as C, B, A; each goes to the front, so the list grows C,
        // then B C, then A B C, the order they were added in.
        m_lstEntries.Insert(new oCLogEntry(text));
    }
    return 2;
}

// ---- oCLogManager ----------------------------------------------------------------------------

oCLogManager& oCLogManager::GetLogManager() {
    // Built on the first call and destroyed at program exit, where the destructor frees the topics
    // still in it.
    static oCLogManager log;
    return log;
}

oCLogManager::~oCLogManager() {
    Clear();
}

void oCLogManager::Clear() {
    for (oCLogTopic* t : Items<oCLogTopic>(*this))
        delete t;
    DeleteList();
}

oCLogTopic* oCLogManager::GetTopic(const zSTRING& description) const {
    for (const zCList<oCLogTopic>* c = next; c; c = c->next)
        if (c->data && c->data->m_strDescription == description) return c->data;
    return nullptr;
}

void oCLogManager::Archive(zCArchiver& arc) const {
    // The list runs newest first, so writing it from the back puts the oldest topic first.
    // Unarchive inserts each at the front and so ends with the newest in front again.
    const std::vector<oCLogTopic*> topics = Items<oCLogTopic>(*this);
    arc.WriteInt("LOGMANAGERTOPICCOUNT", static_cast<int>(topics.size()));
    for (std::size_t i = topics.size(); i-- > 0;)
        topics[i]->Archive(arc);
}

void oCLogManager::Unarchive(zCArchiver& arc) {
    // Keeps the name search off for the whole log; its destructor turns it on again on every way
    // out, the early returns included.
    oCSaveEntryReader read(arc);
    int count = 0;
    // A save without this entry leaves count at 0, which reads as an empty log and gives no
    // warning.
    read.Int("LOGMANAGERTOPICCOUNT", count);
    if (count <= 0) return;
    if (!read.Holds(count, kMinTopicBytes))
        zERR_WARNING("U: LOG: the save game counts " + zSTRING(count) + " topics, more than it holds");
    for (int i = 0; i < count; ++i) {
        auto* topic = new oCLogTopic;
        const int got = topic->Unarchive(arc);
        if (got == 0) {
            delete topic;
            zERR_WARNING("U: LOG: the save game's quest log ends after " + zSTRING(i) + " of " + zSTRING(count) +
                         " topics");
            return;
        }
        // Inserted before the check for 1, so that a topic the save breaks off in stays in the log
        // with the entries it got.
        Insert(topic);
        if (got == 1) {
            zERR_WARNING("U: LOG: the save game's quest log ends inside topic " + zSTRING(i + 1) + " of " +
                         zSTRING(count));
            return;
        }
    }
}
