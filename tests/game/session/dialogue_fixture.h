#pragma once
// Test support for the dialogue: the view fixture (recording renderer, the grid font as
// "FONT_DEFAULT.TGA", frame timer) with the demo's constants and classes and a fixture script
// compiled into the game parser with the game's built-ins, two characters in a world, the log
// captured, and a step that plays what the characters queued: spoken lines go into a transcript,
// waits are dropped, a stop of the dialogue reaches the information manager.

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/externals/oExternals.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oInfo.h"
#include "game/session/oInformationManager.h"
#include "platform/dinput7/dinput7_keys.h"
#include "tests/engine/ui/zViewObject_fixture.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dialoguetest {

// Two characters and the hero for the fixture infos.
inline const char* const kCharacters = R"(
instance FIX_TALKER (C_NPC) { name[0] = "Talker"; voice = 1; };
instance FIX_SILENT (C_NPC) { name[0] = "Silent"; voice = 0; };
instance FIX_HERO (C_NPC) { name[0] = "Hero"; voice = 0; };
)";

struct DialogueTest : votest::ViewObjectTest {
    std::vector<std::string> lines;
    std::vector<std::string> transcript; // "speaker: unit" in the order played
    std::vector<oCNpc*> npcs;
    zCWorld* world = nullptr;
    oCNpc* savedPlayer = nullptr;
    oCNpc* talker = nullptr;
    oCNpc* silent = nullptr;
    oCNpc* hero = nullptr;
    oCInfoManager* infos = nullptr; // made by Cast with an info manager

    void SetUp() override {
        ViewObjectTest::SetUp();
        MakeScreen(640, 480);
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\COMPILED\\");
        zoptions->WriteBool("GAME", "animatedWindows", 0);
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        world = new zCWorld;
        savedPlayer = oCNpc::player;
    }
    void TearDown() override {
        oCInformationManager::S_Destroy();
        oCInformationManager::S_SetInfoManager(nullptr);
        delete infos;
        infos = nullptr;
        // the trade screen's steal container stays until the next trade
        delete oCNpc::stealcontainer;
        oCNpc::stealcontainer = nullptr;
        for (oCNpc* n : npcs) {
            if (zCEventManager* em = n->GetEM(1)) em->KillMessages();
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->Release();
        }
        world->Release();
        oCNpc::player = savedPlayer;
        for (const char* name : {"SELF", "OTHER", "VICTIM", "ITEM"})
            parser.SetInstance(zSTRING(name), nullptr);
        parser.Reset();
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        ViewObjectTest::TearDown();
    }

    // The demo's constants and classes, the characters and the script, with the game's built-ins.
    void Compile(const std::string& script) {
        namespace fs = std::filesystem;
        fs::create_directories(root + "/SCRIPTS/CONTENT");
        fs::create_directories(root + "/COMPILED");
        const std::string demo = testsupport::Source("demo/data/scripts/content/");
        for (const char* f : {"constants.d", "classes.d"})
            fs::copy_file(demo + f, root + "/SCRIPTS/CONTENT/" + f, fs::copy_options::overwrite_existing);
        Write("SCRIPTS/FIXTURE.D", std::string(kCharacters) + script);
        Write("SCRIPTS/DIALOGUE.SRC", "CONTENT\\CONSTANTS.D\r\nCONTENT\\CLASSES.D\r\nFIXTURE.D\r\n");
        zFILE::FlushDirectoryCache();
        parser.Reset();
        oDefineExternals_Moxi(&parser);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("DIALOGUE.SRC"), 0);
        oCNpc::AddScriptClassOffset(parser);
        oCItem::AddScriptClassOffset(parser);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
    }
    // The script compiled, its three characters placed and, if asked, an info manager of its infos
    // for the information manager.
    void Cast(const std::string& script, bool withInfos) {
        Compile(script);
        talker = Placed("FIX_TALKER");
        silent = Placed("FIX_SILENT");
        hero = Placed("FIX_HERO");
        if (!withInfos) return;
        infos = new oCInfoManager(&parser);
        oCInformationManager::S_SetInfoManager(infos);
    }
    // A character of the instance in the world; the hero becomes oCNpc::player.
    oCNpc* Placed(const char* instance) {
        auto* npc = new oCNpc;
        npcs.push_back(npc);
        npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        world->AddVob(npc);
        if (zSTRING(instance) == "FIX_HERO") oCNpc::player = npc;
        return npc;
    }
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
    int Index(const char* name) const { return parser.GetIndex(zSTRING(name)); }

    // The names of the character's queued messages: "line UNIT", "wait", or the sub-type.
    static std::vector<std::string> Queue(oCNpc* npc) {
        std::vector<std::string> out;
        zCEventManager* em = npc->GetEM(1);
        for (int i = 0; em && i < em->GetNumMessages(); ++i) {
            auto* conv = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(i));
            if (conv && conv->GetSubType() == oCMsgConversation::EV_OUTPUT)
                out.push_back("line " + conv->name.ToStdString());
            else if (conv && conv->GetSubType() == oCMsgConversation::EV_WAITTILLEND)
                out.push_back("wait");
            else if (conv)
                out.push_back(conv->MD_GetSubTypeString(conv->GetSubType()).ToStdString());
            else
                out.push_back("other");
        }
        return out;
    }
    // Plays and empties both characters' queues.
    void PlayQueues() {
        for (oCNpc* npc : npcs) {
            zCEventManager* em = npc->GetEM(1);
            if (!em) continue;
            bool stop = false;
            for (int i = 0; i < em->GetNumMessages(); ++i) {
                auto* conv = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(i));
                if (!conv) continue;
                if (conv->GetSubType() == oCMsgConversation::EV_OUTPUT)
                    transcript.push_back(npc->GetName(0).ToStdString() + ": " + conv->name.ToStdString());
                stop = stop || conv->GetSubType() == oCMsgConversation::EV_STOPPROCESSINFOS;
            }
            em->KillMessages();
            if (stop) oCInformationManager::GetInformationManager().Exit();
        }
    }
    // One frame: the queues played, the manager's step, the screen drawn.
    void Step(oCInformationManager& m) {
        PlayQueues();
        Tick(50);
        m.Update();
        zCViewDraw::GetScreen().Render();
    }
    // Steps until the choice view waits for a pick (or the dialogue ended); false after n steps.
    bool StepUntilSelecting(oCInformationManager& m, int n = 40) {
        for (int i = 0; i < n; ++i) {
            if (m.HasFinished()) return true;
            const bool choosing = m.Mode == oCInformationManager::INFO_MGR_MODE_INFO ||
                                  m.Mode == oCInformationManager::INFO_MGR_MODE_CHOICE;
            if (choosing && m.IsWaitingForSelection && m.DlgChoice->IsActive()) return true;
            Step(m);
        }
        return false;
    }
    // The entries the choice view shows, in order.
    static std::vector<std::string> Entries(oCInformationManager& m) {
        std::vector<std::string> out;
        for (int i = 0; i < m.DlgChoice->Choices; ++i)
            out.push_back(m.DlgChoice->ListTextLines[i]->Text.ToStdString());
        return out;
    }
    // Highlights the entry and confirms it as the player does.
    static void Pick(oCInformationManager& m, int index) {
        m.DlgChoice->ChoiceSelected = index;
        m.DlgChoice->HandleEvent(dinput7::DIK_RETURN);
    }
};

} // namespace dialoguetest
