// The quest log: topics newest first, entries in their order without duplicates, the save form
// with its counts and reversed walks coming back in the same order, and saves that end early or
// count more than they hold.

#include "tests/game/story/quest_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;

struct QuestLog : ::testing::Test {
    oCLogManager log;
    std::vector<std::string> lines;
    void SetUp() override {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener holds a pointer to this fixture, so TearDown must remove it before the
        // fixture is destroyed.
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
    // Entries are added before the topic goes into the log. The log keeps the pointer itself: an
    // AddEntry on the returned topic changes what the log later saves.
    oCLogTopic* Topic(const char* name, int section = zELogSection_Missions, int status = zELogTopicStatus_Free,
                      std::initializer_list<const char*> entries = {}) {
        auto* t = new oCLogTopic(name, section);
        t->m_enuStatus = status;
        for (const char* e : entries)
            t->AddEntry(e);
        log.Insert(t);
        return t;
    }
    static V Titles(const oCLogManager& l) {
        V out;
        // The manager is itself the head of the list and carries no topic, so the walk starts at
        // next. The entry list is built the same way.
        for (const zCList<oCLogTopic>* c = l.next; c; c = c->next)
            out.push_back(c->data->m_strDescription.ToStdString());
        return out;
    }
    static V Entries(const oCLogTopic* t) {
        V out;
        for (const zCList<oCLogEntry>* c = t->m_lstEntries.next; c; c = c->next)
            out.push_back(c->data->m_strDescription.ToStdString());
        return out;
    }
    static void Read(zCBuffer& buffer, oCLogManager& into) {
        questtest::ReadSave(buffer, [&into](zCArchiver& a) { into.Unarchive(a); });
    }
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
};

TEST_F(QuestLog, TopicsAndEntriesComeBackFromTheSaveInTheirOrder) {
    Topic("first", zELogSection_Notes, zELogTopicStatus_Running, {"one", "two", "three"});
    Topic("second");
    oCLogTopic* third = Topic("third", zELogSection_Missions, zELogTopicStatus_Obsolete, {"x"});
    third->AddEntry("two");
    third->AddEntry("x"); // already there
    EXPECT_EQ(Titles(log), (V{"third", "second", "first"})) << "newest first";
    EXPECT_EQ(Entries(third), (V{"x", "two"}));
    // Get counts from 0 at the newest topic: "third" is 0 and "second" is 1.
    EXPECT_EQ(log.GetTopic("second"), log.Get(1));
    EXPECT_EQ(log.GetTopic("Second"), nullptr) << "titles compare exactly";

    zCBuffer buffer;
    // in the game's save a chunk follows the log (the cutscene manager), an entry without bytes
    // of its own in the archive's body
    questtest::WriteSave(buffer, [this](zCArchiver& a) {
        log.Archive(a);
        a.WriteChunkStart("after");
        a.WriteChunkEnd();
    });
    oCLogManager back;
    Read(buffer, back);
    EXPECT_EQ(Titles(back), (V{"third", "second", "first"}));
    EXPECT_EQ(Entries(back.GetTopic("first")), (V{"one", "two", "three"}));
    EXPECT_EQ(Entries(back.GetTopic("second")), V{});
    EXPECT_EQ(Entries(back.GetTopic("third")), (V{"x", "two"})) << "the last entry before the chunk too";
    const oCLogTopic* first = back.GetTopic("first");
    EXPECT_EQ(first->m_enuSection, zELogSection_Notes);
    EXPECT_EQ(first->m_enuStatus, zELogTopicStatus_Running);
    EXPECT_EQ(back.GetTopic("third")->m_enuStatus, zELogTopicStatus_Obsolete) << "status 4 stays";
    EXPECT_EQ(Count("Warn"), 0);

    // reading does not empty the log: what was there stays behind the loaded topics
    oCLogManager kept;
    kept.Insert(new oCLogTopic("older", 0));
    // The first read moved the position to the end of what it read; the same bytes are read again
    // from the start.
    buffer.SetPos(0);
    Read(buffer, kept);
    // The save holds the oldest topic first and each one read goes to the front: "first", "second"
    // and "third" each push "older" back, which leaves it last.
    EXPECT_EQ(Titles(kept), (V{"third", "second", "first", "older"}));
    kept.Clear();
    EXPECT_EQ(kept.GetNumInList(), 0);
}

TEST_F(QuestLog, TheSaveWritesTheCountsAndWalksBothListsBackwards) {
    Topic("a", zELogSection_Missions, zELogTopicStatus_Success, {"1", "2"});
    Topic("b", zELogSection_Notes);
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1);
    log.Archive(*w);
    zSTRING text;
    w->GetBufferString(text);
    w->Close();
    w->Release();
    const std::string s = text.ToStdString();
    // The log holds b, a, yet a is written first, and its entries 1, 2 are written as 2, 1.
    // Putting each item read at the front restores both orders. The entry count of a topic is
    // written under two names.
    const V expected = {"LOGMANAGERTOPICCOUNT=int:2", "TOPICDESCRIPTION=string:a", "TOPICSECTION=enum:0",
                        "TOPICSTATUS=enum:2",         "LOGTOPICENTRYCOUNT=int:2", "LOGMANAGERENTRYCOUNT=int:2",
                        "ENTRYDESCRIPTION=string:2",  "ENTRYDESCRIPTION=string:1", "TOPICDESCRIPTION=string:b",
                        "TOPICSECTION=enum:1",        "TOPICSTATUS=enum:0",       "LOGTOPICENTRYCOUNT=int:0"};
    std::size_t at = 0;
    for (const std::string& e : expected) {
        const std::size_t found = s.find(e, at);
        ASSERT_NE(found, std::string::npos) << e << " after byte " << at << " of\n" << s;
        // The next search starts behind this match, so the list proves the order and repeated
        // names need a place of their own. Other text between two matches is allowed.
        at = found + e.size();
    }

    oCLogManager empty;
    w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1);
    empty.Archive(*w);
    w->GetBufferString(text);
    w->Close();
    w->Release();
    EXPECT_NE(text.ToStdString().find("LOGMANAGERTOPICCOUNT=int:0"), std::string::npos);
    EXPECT_EQ(text.ToStdString().find("TOPICDESCRIPTION"), std::string::npos) << "nothing else";
}

// Saves made by hand: what each holds, what the log keeps of it and the warning it gives.
TEST_F(QuestLog, ASaveThatEndsEarlyOrCountsTooMuchKeepsWhatItHolds) {
    // The titles are expected newest first, and entriesOfFirst belongs to the topic at index 0. A
    // null warning means that no message is checked for that case.
    struct Case {
        const char* what;
        std::function<void(zCArchiver&)> write;
        V titles;
        V entriesOfFirst;
        const char* warning;
    };
    // Writes a topic's fields in the order Archive does. The entries themselves are left to the
    // caller, so the count given here can be made larger than what follows.
    auto topic = [](zCArchiver& a, const char* name, int entries) {
        a.WriteString("TOPICDESCRIPTION", name);
        a.WriteEnum("TOPICSECTION", "", 0);
        a.WriteEnum("TOPICSTATUS", "", 1);
        a.WriteInt("LOGTOPICENTRYCOUNT", entries);
        a.WriteInt("LOGMANAGERENTRYCOUNT", entries);
    };
    const Case cases[] = {
        {"a negative count reads nothing",
         [&](zCArchiver& a) {
             // A complete topic follows, to show that the negative count stops the reading and not
             // a lack of data.
             a.WriteInt("LOGMANAGERTOPICCOUNT", -3);
             topic(a, "never", 0);
         },
         {}, {}, nullptr},
        {"more topics counted than written",
         [&](zCArchiver& a) {
             a.WriteInt("LOGMANAGERTOPICCOUNT", 3);
             topic(a, "only", 1);
             a.WriteString("ENTRYDESCRIPTION", "e");
             a.WriteInt("day", 4); // what follows in the save is not read as a topic
         },
         {"only"}, {"e"}, "quest log ends after 1 of 3 topics"},
        {"a count far beyond the archive",
         [&](zCArchiver& a) {
             // The number fits a 32-bit int, whose largest value is 2147483647, so it arrives as a
             // plain positive count. Only the content can end the reading, and the topic that is
             // there is kept.
             a.WriteInt("LOGMANAGERTOPICCOUNT", 2000000000);
             topic(a, "only", 0);
         },
         {"only"}, {}, "counts 2000000000 topics, more than it holds"},
        {"more entries counted than written",
         [&](zCArchiver& a) {
             // The third entry is looked for where the topic "lost" begins. That ends the whole
             // read: "lost" is not kept although the log counts two topics. The two entries found
             // come back reversed, since the save holds the last entry first.
             a.WriteInt("LOGMANAGERTOPICCOUNT", 2);
             topic(a, "short", 4);
             a.WriteString("ENTRYDESCRIPTION", "newest");
             a.WriteString("ENTRYDESCRIPTION", "oldest");
             topic(a, "lost", 0);
         },
         {"short"}, {"oldest", "newest"}, "topic \"short\" ends after 2 of 4 entries"},
        {"a topic cut after its title",
         [&](zCArchiver& a) {
             // The title alone is enough for the topic to be kept, with no entries, although its
             // section, status and counts are absent.
             a.WriteInt("LOGMANAGERTOPICCOUNT", 1);
             a.WriteString("TOPICDESCRIPTION", "cut");
         },
         {"cut"}, {}, "ends inside topic 1 of 1"},
        {"no quest log in the save", [](zCArchiver& a) { a.WriteInt("day", 1); }, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each warning is expected once per case, so the lines of the case before must go.
        lines.clear();
        zCBuffer buffer;
        questtest::WriteSave(buffer, c.write);
        // A new log for each case, because reading adds to the topics already there.
        oCLogManager back;
        Read(buffer, back);
        EXPECT_EQ(Titles(back), c.titles);
        // Get(0) is asked for only when a topic is expected; the cases without topics have no
        // first one to look at.
        if (!c.titles.empty()) { EXPECT_EQ(Entries(back.Get(0)), c.entriesOfFirst); }
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
    }
}

} // namespace
