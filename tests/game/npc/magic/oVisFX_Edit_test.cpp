// The effect editor: its consoles' command tables, the "EDIT FX" roads with their replies, the
// switches, the key commands with the keys they make, the instances it appends (byte-exact, known
// at the next reparse, refused for names that are no script identifier, the old file kept when
// the write fails), the members that change the running effect and the keys filled from it.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "game/npc/magic/oScriptText.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace vfxtest;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct EditTest : VisualVfxTest {
    std::string Effects() const override {
        return R"(
instance FX_EDITED (CFx_Base) { emTrjMode_S = "FIXED"; emTrjNumKeys = 3; emGravity = 2; emSpin_S = "1 2 3"; emTrjEaseSpeed = 4; };
instance FX_EDITED_KEY_OPEN (C_ParticleFXEmitKey) { };
instance FX_EDITED_KEY_INIT (C_ParticleFXEmitKey) { };
instance FX_EDITED_KEY_INVEST_1 (C_ParticleFXEmitKey) { };
instance FX_OTHER (CFx_Base) { emTrjMode_S = "FIXED"; };
)";
    }
    void SetUp() override {
        VisualVfxTest::SetUp();
        Write("SCRIPTS/CONFIG/VISUALFXINST.D", "");
        Write("SCRIPTS/SYSTEM/VISUALFX.SRC",
              "VISUALFX\\VFXCLASS.D\nVISUALFX\\VISUALFXINST.D\n..\\CONFIG\\VISUALFXINST.D\n");
        zCParser::enableParsing = 1;
        oCVisualFX::InitParser();
        zCParser::enableParsing = parsingBefore;
        // the edit vob is made before the camera
        world->AddVob(camVob);
        oCVisualFX::drawBBox = oCVisualFX::drawTrj = oCVisualFX::showTarget = 0;
    }
    void TearDown() override {
        oCVisualFX::ResetEditor();
        camVob->RemoveVobFromWorld();
        VisualVfxTest::TearDown();
    }

    // The reply and whether the evaluator handled it.
    std::pair<int, std::string> Fx(const char* line) {
        zSTRING reply;
        const int handled = oCVisualFX::FxConsole_EvalFunc(line, reply);
        return {handled, reply.ToStdString()};
    }
    std::pair<int, std::string> Em(const char* line) {
        zSTRING reply;
        const int handled = oCVisualFX::EmConsole_EvalFunc(line, reply);
        return {handled, reply.ToStdString()};
    }
    std::string Instances(const char* rel) const { return Slurp(root + "/SCRIPTS/" + rel); }
    static std::vector<std::string> KeyNames() {
        std::vector<std::string> out;
        for (oCEmitterKey* k : oCVisualFX::actFX->emitterKeys)
            out.push_back(k->keyName.ToStdString());
        return out;
    }
    // The commands after the two every console has.
    static std::vector<std::string> Commands(zCConsole* con) {
        std::vector<std::string> out;
        for (zCConDat* e = con ? con->GetEntries().GetFirst() : nullptr; e; e = e->next)
            if (!e->isVar && e->name != "SAVE INFOFILE" && e->name != "HELP")
                out.push_back(e->name.ToStdString() + " | " + e->hint.ToStdString());
        return out;
    }
};

TEST_F(EditTest, TheConsolesRegisterTheirCommandsInOrderWithTheRepeats) {
    ASSERT_EQ(Fx("EDIT FX FX_EDITED").first, 1);
    const std::string reset = "VFX_RESETKEY | resets act emitter key to the given base fx in magic editor";
    const std::string all = "VFX_RESETALL | resets all emitter keys to the given base fx in magic editor";
    const std::string bbox = "VFX_SETDRAWBBOX | shows all bboxes of all oCVisualFX objects";
    const std::string trj = "VFX_SETDRAWTRJ | shows the trajectorys of all oCVisualFX objects";
    const std::string target = "VFX_SHOWTARGET | shows the targets of the oCVisualFX objects";
    const std::string edit = "EDIT FX | edits a special effect";
    EXPECT_EQ(Commands(oCVisualFX::GetFxConsole()),
              (std::vector<std::string>{"VFX_REPARSE | reparses the vfx scripts", edit, reset, all,
                                        "VFX_REPARSE | reparses magic scripts", reset, bbox, trj, target}));
    EXPECT_EQ(Commands(oCVisualFX::GetEmConsole()),
              (std::vector<std::string>{edit, reset, all, bbox, trj, target, "VFX_REPARSE | reparses the vfx scripts"}));
    EXPECT_EQ(zCConsole::cur_console, oCVisualFX::GetFxConsole()) << "the effect console takes the focus";
    EXPECT_FALSE(zcon.IsVisible());
}

TEST_F(EditTest, EditFxTakesItsThreeRoadsWithTheirReplies) {
    EXPECT_EQ(Fx("EDIT FX"), std::make_pair(1, std::string("fx id invalid")));
    EXPECT_EQ(oCVisualFX::actFX, nullptr);
    EXPECT_EQ(Fx("EDIT FOO"), std::make_pair(0, std::string()));

    // nothing edited: started at the edit vob, the first key opened
    EXPECT_EQ(Fx("edit fx fx_edited").first, 1);
    oCVisualFX* first = oCVisualFX::actFX;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "FX_EDITED");
    ASSERT_NE(oCVisualFX::GetEditVob(), nullptr);
    EXPECT_EQ(oCVisualFX::GetEditVob()->GetObjectName(), "HELP FX EDIT VOB");
    EXPECT_EQ(first->GetOrigin(), oCVisualFX::GetEditVob());
    const zVEC3 expectAt = camVob->GetPositionWorld() + camVob->GetAtVectorWorld() * 150.0f;
    EXPECT_NEAR((oCVisualFX::GetEditVob()->GetPositionWorld() - expectAt).Length(), 0, 0.01);
    EXPECT_EQ(first->lastSetKey, first->emitterKeys[0]);
    zCConsole* keyConsole = oCVisualFX::GetEmConsole();
    ASSERT_NE(keyConsole, nullptr);
    EXPECT_NE(keyConsole->id.ToStdString().find("FX_EDITED_KEY_OPEN"), std::string::npos);

    // the same name: the consoles reopen on the same effect
    EXPECT_EQ(Fx("EDIT FX FX_EDITED"), std::make_pair(1, std::string()));
    EXPECT_EQ(oCVisualFX::actFX, first);

    // an empty id and a name that is no identifier leave it as it is
    EXPECT_EQ(Fx("EDIT FX"), std::make_pair(1, std::string("fx id invalid")));
    EXPECT_EQ(Fx("EDIT FX 9LIVES").first, 1);
    EXPECT_EQ(oCVisualFX::actFX, first);
    EXPECT_EQ(Instances("CONFIG/VISUALFXINST.D"), "");

    // another known effect replaces it
    EXPECT_EQ(Fx("EDIT FX FX_OTHER"), std::make_pair(1, std::string("deleted old fx")));
    ASSERT_NE(oCVisualFX::actFX, nullptr);
    EXPECT_EQ(oCVisualFX::actFX->GetName(), "FX_OTHER");

    // an unknown one is appended, and the next reparse knows it
    EXPECT_EQ(Fx("EDIT FX spark"), std::make_pair(1, std::string("unknown fx identifier: SPARK creating new")));
    EXPECT_EQ(Instances("CONFIG/VISUALFXINST.D"), "\nINSTANCE SPARK(CFx_Base)\n{\n};\n");
    ASSERT_NE(oCVisualFX::actFX, nullptr);
    EXPECT_EQ(oCVisualFX::actFX->GetName(), "SPARK");
    EXPECT_EQ(Fx("VFX_REPARSE").first, 1);
    EXPECT_GE(oCVisualFX::fxParser->GetIndex(zSTRING("SPARK")), 0);

    EXPECT_EQ(Fx("VFX_STOP"), std::make_pair(1, std::string("deleted")));
    EXPECT_EQ(oCVisualFX::actFX, nullptr);
}

TEST_F(EditTest, TheSwitchesToggleWithTheirReplies) {
    const struct {
        const char* command;
        int* flag;
        const char* on;
        const char* off;
    } rows[] = {
        {"VFX_SETDRAWBBOX", &oCVisualFX::drawBBox, "enabled drawing fx bounding boxes", "disabled drawing fx bounding boxes"},
        {"VFX_DRAWTRJ", &oCVisualFX::drawTrj, "enabled drawing fx trajectory", "disabled drawing fx trajectory"},
        {"vfx_setdrawtrj", &oCVisualFX::drawTrj, "enabled drawing fx trajectory", "disabled drawing fx trajectory"},
        {"VFX_SHOWTARGET", &oCVisualFX::showTarget, "bbox for vfx target activated", "bbox for vfx target deactivated"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(Fx(r.command), std::make_pair(1, std::string(r.on)));
        EXPECT_EQ(*r.flag, 1);
        EXPECT_EQ(Em(r.command), std::make_pair(1, std::string(r.off)));
        EXPECT_EQ(*r.flag, 0);
    }
    // without an edited effect the resets answer and change nothing
    EXPECT_EQ(Fx("VFX_RESETKEY"), std::make_pair(1, std::string("act key reseted")));
    EXPECT_EQ(Em("VFX_RESETALL"), std::make_pair(1, std::string("all keys reseted")));
    EXPECT_EQ(Em("VFX_STOP").first, 0);
    EXPECT_EQ(Fx("KEY OPEN").first, 0);
}

TEST_F(EditTest, KeyCommandsOpenTheKeyOfTheirPhaseAndMakeTheMissingOnes) {
    EXPECT_EQ(Em("KEY OPEN"), std::make_pair(1, std::string("no act fx!")));
    ASSERT_EQ(Fx("EDIT FX FX_EDITED").first, 1);
    oCVisualFX* fx = oCVisualFX::actFX;
    ASSERT_NE(fx, nullptr);
    const std::string keysBefore = Instances("SYSTEM/VISUALFX/VISUALFXINST.D");

    const struct {
        const char* line;
        const char* reply;
        const char* keyName;
        const char* appended; // to the key instances, "" none
    } rows[] = {
        {"KEY INIT", "", "FX_EDITED_KEY_INIT", ""},
        {"key invest 1", "", "FX_EDITED_KEY_INVEST_1", ""},
        {"KEY CAST", "key not found... creating", "FX_EDITED_KEY_CAST", "FX_EDITED_KEY_CAST"},
        {"KEY INVEST 2", "key not found... creating", "FX_EDITED_KEY_INVEST_2", "FX_EDITED_KEY_INVEST_2"},
        {"KEY 0", "", "FX_EDITED_KEY_OPEN", ""},
    };
    std::string expected = keysBefore;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(Em(r.line), std::make_pair(1, std::string(r.reply)));
        ASSERT_NE(fx->lastSetKey, nullptr);
        EXPECT_EQ(fx->lastSetKey->keyName, r.keyName);
        EXPECT_NE(oCVisualFX::GetEmConsole()->id.ToStdString().find(r.keyName), std::string::npos);
        if (*r.appended) expected += std::string("\nINSTANCE ") + r.appended + "(C_ParticleFXEmitKey)\n{\n};\n";
        EXPECT_EQ(Instances("SYSTEM/VISUALFX/VISUALFXINST.D"), expected);
    }
    EXPECT_EQ(KeyNames(), (std::vector<std::string>{"FX_EDITED_KEY_OPEN", "FX_EDITED_KEY_INIT", "FX_EDITED_KEY_INVEST_1",
                                                    "FX_EDITED_KEY_CAST", "FX_EDITED_KEY_INVEST_2"}));
    // a new key is filled from the effect
    EXPECT_EQ(fx->emitterKeys[3]->KEYGRAVITY, 2.0f);
    EXPECT_EQ(fx->emitterKeys[3]->KEYEASESPEED, 4.0f);
    EXPECT_EQ(Em("KEY 9"), std::make_pair(0, std::string()));
    // the key console's sound: loaded anew for the key shown
    fx->lastSetKey->SFXID = "MFX_KEYSOUND";
    oCVisualFX::EmConsole_ParameterChanged("sfxid");
    ASSERT_NE(fx->lastSetKey->keySound, nullptr);
    EXPECT_EQ(soundSys.loads.back(), "MFX_KEYSOUND");

    EXPECT_EQ(Em("PLAY").first, 1);
    EXPECT_EQ(Em("STOP"), std::make_pair(1, std::string("stopped")));
    EXPECT_EQ(oCVisualFX::actFX, nullptr);
    for (int i = 0; i < 40; ++i)
        Frame();
}

TEST_F(EditTest, TheKeyCountFollowsEmTrjNumKeys) {
    ASSERT_EQ(Fx("EDIT FX FX_EDITED").first, 1);
    oCVisualFX* fx = oCVisualFX::actFX;
    ASSERT_EQ(fx->emitterKeys.GetNum(), 3);
    fx->EMTRJNUMKEYS = 1;
    oCVisualFX::FxConsole_ParameterChanged("emTrjNumKeys");
    EXPECT_EQ(KeyNames(), (std::vector<std::string>{"FX_EDITED_KEY_OPEN"}));
    fx->EMTRJNUMKEYS = 3;
    oCVisualFX::FxConsole_ParameterChanged("EMTRJNUMKEYS");
    EXPECT_EQ(KeyNames(), (std::vector<std::string>{"FX_EDITED_KEY_OPEN", "FX_EDITED_KEY1", "FX_EDITED_KEY2"}));
    // the key console showed a key that went: it is closed, not left on freed memory
    fx->lastSetKey = fx->emitterKeys[2];
    fx->EMTRJNUMKEYS = 0;
    oCVisualFX::FxConsole_ParameterChanged("EMTRJNUMKEYS");
    EXPECT_TRUE(KeyNames().empty());
    EXPECT_EQ(fx->lastSetKey, nullptr);
    EXPECT_EQ(oCVisualFX::GetEmConsole(), nullptr);
}

TEST_F(EditTest, EditedMembersChangeTheRunningEffect) {
    ASSERT_EQ(Fx("EDIT FX FX_OTHER").first, 1);
    oCVisualFX* fx = oCVisualFX::actFX;
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetVisual(), nullptr);

    // through the console's own assignment, which tells the change handler
    zCConsole* con = oCVisualFX::GetFxConsole();
    con->Evaluate("VISNAME = test_pfx");
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    ASSERT_NE(pfx, nullptr);
    EXPECT_EQ(fx->VISNAME, "TEST_PFX");

    fx->LIGHTPRESETNAME = "test_light";
    oCVisualFX::FxConsole_ParameterChanged("LIGHTPRESETNAME");
    ASSERT_NE(fx->light, nullptr);
    EXPECT_EQ(fx->light->GetRange(), 333.0f);
    EXPECT_EQ(fx->light->GetHomeWorld(), world);
    fx->LIGHTPRESETNAME = "";
    oCVisualFX::FxConsole_ParameterChanged("LIGHTPRESETNAME");
    EXPECT_EQ(fx->light, nullptr);

    fx->SFXID = "MFX_SPARK";
    oCVisualFX::FxConsole_ParameterChanged("SFXID");
    ASSERT_FALSE(soundSys.plays.empty());
    EXPECT_EQ(soundSys.plays.back().name, "MFX_SPARK");
    EXPECT_EQ(soundSys.plays.back().vob, fx);
    EXPECT_EQ(soundSys.plays.back().slot, 0);

    // the target: the point 400 before the edit vob, or a character within 2000
    const zVEC3 before = oCVisualFX::GetEditVob()->GetPositionWorld() + oCVisualFX::GetEditVob()->GetAtVectorWorld() * 400.0f;
    EXPECT_NEAR((fx->targetPos - before).Length(), 0, 0.01);
    zCVob* npc = NewVobAt(oCVisualFX::GetEditVob()->GetPositionWorld() + zVEC3(0, 0, 500), "SOMEONE");
    npc->type = zVOB_TYPE_NSC;
    oCVisualFX::FxConsole_ParameterChanged("EMTRJMODE_S");
    EXPECT_EQ(fx->GetTarget(), npc);
    npc->RemoveVobFromWorld();
    npc->Release();
}

TEST_F(EditTest, KeysAreFilledFromTheEffectAndItsParticleEmitter) {
    TestFX* fx = InWorld("FX_EDITED");
    fx->SetVisualByString(zSTRING("TEST_PFX"));
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    ASSERT_TRUE(pfx && pfx->GetEmitter());
    zCParticleEmitter& e = *pfx->GetEmitter();
    e.shapeWalkSpeed = 1.5f;
    e.lookSizeEndScale = 2.5f;
    e.lookAlphaStart = 7;
    e.shapeVolume = 1;
    e.motionGravity_S = "0 -1 0";
    e.launchTargetPos_S = "1 2 3";
    oCEmitterKey key;
    key.KEYTOGGLELOOP = 1;
    key.SetDefaultByFX(fx);
    EXPECT_EQ(key.KEYPFXSCALE, 1.0f);
    EXPECT_EQ(key.KEYVISUAL, fx->VISNAME);
    EXPECT_EQ(key.KEYGRAVITY, 2.0f);
    EXPECT_EQ(key.KEYSPIN_S, "1 2 3");
    EXPECT_EQ(key.KEYEMITRATE, e.rateValue);
    EXPECT_EQ(key.KEYEMITFLOAT140, 1.5f);
    EXPECT_EQ(key.KEYVISSIZESCALE, 2.5f);
    EXPECT_EQ(key.KEYEMITFLOAT496, 7.0f);
    EXPECT_EQ(key.KEYTOGGLE144, 1);
    EXPECT_EQ(key.KEYTOGGLELOOP, 0);
    EXPECT_EQ(key.KEYGRAVITY_S, "0 -1 0");
    EXPECT_EQ(key.gravityVec.y, -1.0f) << "the strings are parsed";
    EXPECT_EQ(key.KEYDIRTARGET_S, "1 2 3");
    EXPECT_EQ(key.KEYLIGHTRANGE, 0.0f);

    // every key of the effect, the children's from theirs
    for (oCEmitterKey* k : fx->emitterKeys)
        k->KEYGRAVITY = 0;
    fx->SetupEmitterKeysByVisual();
    for (oCEmitterKey* k : fx->emitterKeys)
        EXPECT_EQ(k->KEYGRAVITY, 2.0f);
    // without a visual it runs all the same
    TestFX* bare = New("FX_OTHER");
    bare->SetupEmitterKeysByVisual();
    bare->Release();
    fx->RemoveVobFromWorld();
    fx->Release();
}

TEST_F(EditTest, NewInstanceNamesAreCheckedAndAFailedWriteKeepsTheOldFile) {
    const struct {
        const char* name;
        bool valid;
    } names[] = {{"SPARK", true}, {"_a1", true}, {"", false}, {"9A", false}, {"A B", false},
                 {"A(", false},   {"INSTANCE", false}, {"x}y", false}};
    for (const auto& n : names)
        EXPECT_EQ(oIsScriptIdentifier(n.name), n.valid) << n.name;

    EXPECT_EQ(oCVisualFX::CreateNewScriptFX("FX_EDITED"), "the script knows FX_EDITED already");
    EXPECT_EQ(oCVisualFX::CreateNewScriptFX("a;b"), "not a script name: a;b");
    EXPECT_EQ(oCVisualFX::CreateNewScriptFX("first"), "");
    EXPECT_EQ(oCEmitterKey::CreateNewScriptKey("first_key"), "");
    EXPECT_GE(oCVisualFX::fxParser->GetIndex(zSTRING("FIRST")), 0);
    EXPECT_GE(oCVisualFX::fxParser->GetIndex(zSTRING("FIRST_KEY")), 0);
    const std::string kept = Instances("CONFIG/VISUALFXINST.D");
    EXPECT_EQ(kept, "\nINSTANCE FIRST(CFx_Base)\n{\n};\n");

    // the aside file cannot be made: the write fails and the file stays
    std::filesystem::create_directories(root + "/SCRIPTS/CONFIG/VISUALFXINST.D.tmp~/x");
    EXPECT_EQ(oCVisualFX::CreateNewScriptFX("second"), "could not write CONFIG\\VISUALFXINST.D");
    EXPECT_EQ(Instances("CONFIG/VISUALFXINST.D"), kept);
    EXPECT_EQ(Fx("EDIT FX SECOND"), std::make_pair(1, std::string("could not write CONFIG\\VISUALFXINST.D")));
    EXPECT_EQ(oCVisualFX::actFX, nullptr);
}

} // namespace
