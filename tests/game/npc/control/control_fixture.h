#pragma once
// Test support for character control: a fixture model built by hand (the three-node skeleton
// with animations by name, loops playing into themselves, transitions into their states), a
// character wearing it with its human AI, the water under it, frames of the model, and game
// scripts compiled into the global parser.

#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/oNpc.h"
#include "tests/engine/model/model_instance_support.h"
#include "tests/support/testsupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ctltest {

// The names of the animations a model plays on layer 1 (its state layer), in channel order.
inline std::vector<std::string> StateLayerOf(const zCModel* model) {
    std::vector<std::string> names;
    for (int i = 0; i < model->numActiveAnis; ++i)
        if (model->aniChannels[i]->protoAni->layer == 1)
            names.push_back(model->aniChannels[i]->protoAni->GetAniName().ToStdString());
    return names;
}

struct ControlTest : mdltest::InstanceTest {
    oCNpc* npc = nullptr;
    oCAniCtrl_Human* ai = nullptr;
    float savedMotion = 1;

    void SetUp() override {
        InstanceTest::SetUp();
        std::filesystem::create_directories(root + "/SCRIPTS");
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        savedMotion = ztimer.GetMotionFactor();
        parser.Reset();
        oCAniCtrl_Human::S_ResetScriptValues();
        oCAniCtrl_Human::S_ResetFightPositionScaler();
        oCNpc::player = nullptr;
        SetFrameTime(0);
    }
    void TearDown() override {
        if (npc) {
            npc->DeleteHumanAI();
            npc->SetVisual(static_cast<zCVisual*>(nullptr));
            npc->Release();
        }
        npc = nullptr, ai = nullptr;
        oCNpc::player = nullptr;
        oCAniCtrl_Human::S_ResetScriptValues();
        ztimer.SetMotionFactor(savedMotion);
        parser.Reset();
        zCParser::enableParsing = 0;
        zCPar_Symbol::SetUseInstance(nullptr);
        InstanceTest::TearDown();
    }

    // Loops of the fixture model (each plays into itself), on layer 1 unless given.
    void Loops(std::initializer_list<const char*> names, int layer = 1, const char* flags = "") {
        for (const char* n : names)
            AddAni(n, 10, layer, flags, n);
    }
    // A transition of some frames into its next animation.
    void Transition(const char* name, const char* next, int frames = 5, int layer = 1,
                    const char* flags = "") {
        AddAni(name, frames, layer, flags, next);
    }
    // A derived animation (blend into next, or disabled) in prototype p.
    static zCModelAni* Derived(zCModelPrototype* p, const char* name, zTMdl_AniType type,
                               const char* next = "") {
        zCModelAni* a = Ani(name, type);
        a->nextAniName = next;
        p->AddAni(a);
        return a;
    }

    // The model on the fixture prototype, worn by a living character with its human AI.
    // made: a character of the test's own kind (taken over), else a plain one.
    void MakeCharacter(oCNpc* made = nullptr) {
        Make();
        npc = made ? made : new oCNpc;
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 10;
        npc->SetVisual(model);
        npc->CreateCollisionObject();
        npc->InitHumanAI();
        ai = npc->GetAnictrl();
    }
    oCCollObjectCharacter* Coll() const {
        return dynamic_cast<oCCollObjectCharacter*>(npc->GetCollisionObject());
    }
    // The controller's water level and the water surface above (or below) its feet.
    void Water(int level, float surfaceAboveFeet) {
        ai->waterLevel = level;
        ai->feetY = 0;
        Coll()->spatialState.waterY = surfaceAboveFeet;
    }
    static void SetFrameTime(float ms) {
        ztimer.frameTimeFloat = ms;
        ztimer.frameTime = static_cast<std::uint32_t>(ms);
    }

    int Count(const std::string& part) const { return CountLogged(part); }
    int Id(const char* name) const { return model->GetAniIDFromAniName(name); }
    bool Plays(const char* name) const { return model->IsAniActive(model->GetAniFromAniName(name)); }
    std::vector<std::string> Layer1() const { return StateLayerOf(model); }
    // Until nothing but a name on layer 1 plays (bounded).
    void Settle(const char* state, float ms = 40, int frames = 100) {
        for (int i = 0; i < frames && Layer1() != std::vector<std::string>{state}; ++i)
            Frame(ms);
    }

    // Compiles script text into the global parser as the game loads its scripts.
    void Compile(const std::string& text) {
        testsupport::WriteFileBytes(root + "/SCRIPTS/CONTROL.D", text);
        testsupport::WriteFileBytes(root + "/SCRIPTS/CONTROL.SRC", "CONTROL.D\r\n");
        zFILE::FlushDirectoryCache();
        parser.Reset();
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("CONTROL.SRC"), 0);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
    }
};

} // namespace ctltest
