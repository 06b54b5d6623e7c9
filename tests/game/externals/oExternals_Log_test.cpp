// The quest-log and mission-entry built-ins through the interpreter: topics by their exact title,
// created once with their first section, entries once each, statuses as given; entries appended
// to a mission in play, its removal mark, and the warning for one that is not.

#include "tests/game/story/quest_fixture.h"

using questtest::QuestTest;

namespace {

// The script functions return nothing, so the tests judge them by what they leave behind: the log
// manager's list, the mission's fields and the logged lines.
struct LogBuiltins : QuestTest {
    std::string Extra() const override {
        return R"(
func void L_Create() {
    Log_CreateTopic("Wolves", LOG_MISSION);
    Log_CreateTopic("Herbs", LOG_NOTE);
    Log_CreateTopic("Wolves", LOG_NOTE);
    Log_SetTopicStatus("Wolves", LOG_RUNNING);
    Log_SetTopicStatus("Nowhere", LOG_SUCCESS);
    Log_SetTopicStatus("Herbs", 77);
};
func void L_Entries() {
    Log_AddEntry("Wolves", "Kill them.");
    Log_AddEntry("wolves", "lower case: no such topic");
    Log_AddEntry("Wolves", "Kill them.");
    Log_AddEntry("Wolves", "They ran.");
    Log_AddEntry("Nowhere", "lost");
};
func void M_Entry() { Mis_AddMissionEntry(MIS_PLAIN, "Found it."); };
func void M_Remove() { Mis_RemoveMission(MIS_PLAIN); };
func void M_Unknown() { Mis_AddMissionEntry(MIS_FULL, "x"); Mis_RemoveMission(NOT_A_MISSION); };
)";
    }
    // The name goes to the parser unchanged, so callers spell it in upper case, as in L_CREATE for
    // L_Create.
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
};

TEST_F(LogBuiltins, TopicsAreFoundByTheirExactTitleAndKeepTheirFirstSection) {
    Call("L_CREATE");
    Call("L_ENTRIES");
    oCLogManager& log = oCLogManager::GetLogManager();
    // Three creations leave two topics, because the second Wolves finds the first. Neither the
    // status nor the entry given to Nowhere creates a topic.
    ASSERT_EQ(log.GetNumInList(), 2);
    EXPECT_EQ(log.Get(0)->m_strDescription.ToStdString(), "Herbs") << "the newest first";
    oCLogTopic* wolves = log.GetTopic("Wolves");
    ASSERT_NE(wolves, nullptr);
    EXPECT_EQ(wolves->m_enuSection, zELogSection_Missions) << "the second creation changed nothing";
    EXPECT_EQ(wolves->m_enuStatus, zELogTopicStatus_Running);
    EXPECT_EQ(log.GetTopic("Herbs")->m_enuStatus, 77) << "numbers are stored as given";
    std::vector<std::string> entries;
    // The list member is a head without data, so the walk starts at its next.
    for (const zCList<oCLogEntry>* c = wolves->m_lstEntries.next; c; c = c->next)
        entries.push_back(c->data->m_strDescription.ToStdString());
    // Four calls aim at some spelling of Wolves and two entries remain: the lower-case title
    // matches no topic and the repeated text is dropped.
    EXPECT_EQ(entries, (std::vector<std::string>{"Kill them.", "They ran."}));
    EXPECT_EQ(log.GetTopic("Herbs")->m_lstEntries.GetNumInList(), 0);
    EXPECT_EQ(Count("Warn"), 0) << "a missing topic is no fault";
}

TEST_F(LogBuiltins, MissionEntriesGoToTheMissionInPlayAndAMissingOneIsReported) {
    // The giver must hold the mission in slot 0 before GetAvailableMission asks for slot 0, which
    // brings it into play.
    giver->mission[0] = Index("MIS_PLAIN");
    misMan.GetAvailableMission(giver, hero, 0);
    Call("M_ENTRY");
    oCMission* m = misMan.GetMission(Index("MIS_PLAIN"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pd.description.ToStdString(), "Bring the axe.<hr>Found it.") << "once per call";
    EXPECT_EQ(m->removed, 0);
    Call("M_REMOVE");
    // Removal sets a mark and the mission object stays, so m can still be read.
    EXPECT_EQ(m->removed, 1);
    Call("M_UNKNOWN");
    EXPECT_EQ(Count("C: SCRIPT: S: Mission MIS_FULL not found !"), 1);
    EXPECT_EQ(Count("C: SCRIPT: S: Mission NOT_A_MISSION not found !"), 1);
    // M_Unknown names two missions that are not in play, and each warning is followed by the
    // calling function's name, hence 2.
    EXPECT_EQ(Count("last parser func-name: M_UNKNOWN"), 2);
    EXPECT_EQ(misMan.GetMission(Index("MIS_FULL")), nullptr) << "nothing brought into play";
}

} // namespace
