// A cutscene file as the game writes one: the example of docs/formats/cutscene.md is the text the
// writer gives for the cutscene built here (a changed writer shows up here first; the written
// text lands in the test's scratch directory), it reads back into the same cutscene, and the
// cutscene survives the binary encodings.
#include "engine/base/zArchiver.h"
#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSRole.h"
#include "game/npc/oNpcMessage.h"
#include "game/story/oCSProps.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kDoc[] = "docs/formats/cutscene.md";

// The first fenced block of the document that holds an archive, with LF line ends.
std::string DocExample() {
    const std::string doc = testsupport::ReadFileBytes(testsupport::Source(kDoc));
    const std::size_t start = doc.find("```\nYorvan Archive\n");
    if (start == std::string::npos) return std::string();
    const std::size_t body = start + 4;
    const std::size_t end = doc.find("\n```", body);
    return end == std::string::npos ? std::string() : doc.substr(body, end - body + 1);
}

std::string WithoutCR(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

zCCSAtomicBlock* Command(zCEventMessage* msg) {
    auto* a = new zCCSAtomicBlock;
    a->SetCommand(msg);
    return a;
}

// The opening of the demo: the camera flies its path while Aldo turns to the hero and greets him.
zCCutscene* BuildExample() {
    auto* cs = new zCCutscene;
    cs->properties->Release();
    auto* props = new oCCSProps;
    props->globalCutscene = 1;
    props->numLockedBlocks = 1;
    props->runBehaviour = zCCSProps::RUN_TIMES;
    props->runBehaviourValue = 1;
    props->scriptFuncOnStop = "DEMO_INTRO_DONE";
    cs->properties = props;
    for (const char* role : {"DEMO_CAMPATH", "ALDO", "_PLAYER"})
        cs->NewRole(role);
    cs->NewBlock(zCS_BLOCK_SYNC, 0);
    zCCSBlockBase* step = cs->GetChild(0);
    auto* play = new zCCSCamera_EventMsg(EV_CAM_PLAY);
    play->time = 8;
    step->InsertBlock(Command(play), 0);
    auto* look = new oCMsgConversation(oCMsgConversation::EV_LOOKAT);
    look->targetVobName = "_PLAYER";
    step->InsertBlock(Command(look), 1);
    step->InsertBlock(Command(new oCMsgConversation(oCMsgConversation::EV_PLAYANI, "T_GREET")), 1);
    step->GetChildPos(1)->position = 0.25f; // 2 s into the 8 s of the camera path
    step->GetChildPos(2)->position = 0.5f;
    return cs;
}

std::string Write(zCObject* obj, zTArchiveMode mode) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    arc->WriteObject(obj);
    arc->Close();
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    return out.ToStdString();
}

zCCutscene* Read(const std::string& bytes, int& ok) {
    zCArchiveStreamMemory stream(bytes.data(), bytes.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ok = -1;
    if (!arc) return nullptr;
    zCObject* obj = arc->ReadObject(nullptr);
    ok = arc->Close();
    arc->Release();
    auto* cs = dynamic_cast<zCCutscene*>(obj);
    if (obj && !cs) obj->Release();
    return cs;
}

// What the example holds, whichever way it was read.
void ExpectTheExample(zCCutscene* cs) {
    ASSERT_NE(cs, nullptr);
    auto* props = dynamic_cast<oCCSProps*>(cs->properties);
    ASSERT_NE(props, nullptr) << "the game's properties";
    EXPECT_EQ(props->globalCutscene, 1);
    EXPECT_EQ(props->numLockedBlocks, 1);
    EXPECT_EQ(props->runBehaviour, zCCSProps::RUN_TIMES);
    EXPECT_EQ(props->runBehaviourValue, 1);
    EXPECT_EQ(props->scriptFuncOnStop, "DEMO_INTRO_DONE");
    EXPECT_EQ(props->name, "") << "a cutscene file carries no name";
    ASSERT_EQ(cs->roleList.GetNum(), 3);
    EXPECT_EQ(cs->roleList[0]->GetRoleName(), "DEMO_CAMPATH");
    EXPECT_EQ(cs->roleList[2]->GetRoleName(), "_PLAYER");
    EXPECT_TRUE(cs->roleVobList.IsEmpty());
    EXPECT_EQ(cs->mainRoleVob, nullptr);
    ASSERT_EQ(cs->GetNumOfChilds(), 1);
    auto* step = dynamic_cast<zCCSSyncBlock*>(cs->GetChild(0));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->GetNumOfChilds(), 3);
    EXPECT_EQ(step->GetRoleNumOfChild(0), 0);
    EXPECT_EQ(step->GetRoleNumOfChild(1), 1);
    EXPECT_EQ(step->GetRoleNumOfChild(2), 1);
    EXPECT_FLOAT_EQ(step->GetTimeUnit(), 8.0f) << "the camera path's time";
    auto* play = dynamic_cast<zCCSCamera_EventMsg*>(step->GetChild(0)->GetCommand());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetSubType(), EV_CAM_PLAY);
    EXPECT_FLOAT_EQ(play->time, 8.0f);
    auto* look = dynamic_cast<oCMsgConversation*>(step->GetChild(1)->GetCommand());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetSubType(), oCMsgConversation::EV_LOOKAT);
    EXPECT_EQ(look->MD_GetVobRefName(), "_PLAYER");
    auto* greet = dynamic_cast<oCMsgConversation*>(step->GetChild(2)->GetCommand());
    ASSERT_NE(greet, nullptr);
    EXPECT_EQ(greet->name, "T_GREET");
    // the commands in the order the flattening gives them
    zTCSBlockPosition pos = cs->GetFirstBlockPosition();
    EXPECT_EQ(cs->GetNextMessage(pos), play);
    EXPECT_EQ(cs->GetNextMessage(pos), look);
    EXPECT_EQ(cs->GetNextMessage(pos), greet);
    EXPECT_EQ(cs->GetNextMessage(pos), nullptr);
}

TEST(CutsceneFile, TheFormatDocumentsExampleIsWhatTheWriterGives) {
    zCCutscene* cs = BuildExample();
    const std::string built = WithoutCR(Write(cs, zARC_MODE_ASCII));
    cs->Release();
    const std::string doc = DocExample();
    ASSERT_FALSE(doc.empty()) << kDoc << " holds no example";
    EXPECT_EQ(doc, built);
    if (doc != built)
        testsupport::WriteFileBytes(testsupport::ScratchDir("cutscenefile") + "/example.txt", built);
}

TEST(CutsceneFile, TheExampleReadsBackAndSurvivesEveryEncoding) {
    int ok = 0;
    zCCutscene* fromDoc = Read(DocExample(), ok);
    EXPECT_EQ(ok, 1);
    ExpectTheExample(fromDoc);
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(mode == zARC_MODE_BINARY ? "BINARY" : "BIN_SAFE");
        zCCutscene* back = Read(Write(fromDoc, mode), ok);
        EXPECT_EQ(ok, 1);
        ExpectTheExample(back);
        if (back) back->Release();
    }
    if (fromDoc) fromDoc->Release();
}

} // namespace
