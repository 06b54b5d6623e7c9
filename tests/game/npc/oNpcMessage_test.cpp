// Character messages: registry entries, the traits, names and editor answers of every class and
// sub-type, the constructors' defaults, and the rule that keeps a running dialogue's message.
#include "game/npc/oNpcMessage.h"

#include "engine/base/zError.h"
#include "engine/model/zModel.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVob.h"
#include "tests/support/logcapture.h"
#include "tests/support/oDialogueServiceDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::LogCapture;

// Deleter for reference-counted engine objects: it gives back one reference through Release where
// the default deleter would call delete. A std::unique_ptr does not call its deleter for a null
// pointer, so the null test matters only for a direct call.
struct MessageRef {
    void operator()(zCObject* o) const {
        if (o) o->Release();
    }
};
// Stands for exactly one reference, the one a new object starts with. The tests use it for vobs as
// well as messages, and reset() or the end of the scope drops that reference.
template <class T> using Owned = std::unique_ptr<T, MessageRef>;

// A message as scripts, cutscenes and archives make them: by class name, then the sub-type.
Owned<oCNpcMessage> Make(const char* cls, int sub) {
    // An unknown class name records a test failure and gives back a null pointer, so a caller can
    // stop with ASSERT_TRUE before it touches the message.
    zCClassDef* def = zCClassDef::GetClassDef(cls);
    EXPECT_NE(def, nullptr) << cls;
    if (!def) return nullptr;
    // The cast is unchecked, so cls has to name oCNpcMessage or a class derived from it; any other
    // registered class would be treated as a message it is not.
    auto* msg = static_cast<oCNpcMessage*>(def->CreateNewInstance());
    // The sub-type is set after construction, so the other fields still hold what the class's
    // default creation gave them. The table's expectations rest on that: its EV_WAIT row expects a
    // minimum time of 0 because no waiting time was passed. The argument is narrowed to 16 bits,
    // so -1 would arrive as 65535.
    msg->SetSubType(static_cast<std::uint16_t>(sub));
    return Owned<oCNpcMessage>(msg);
}

// Looks each class up by name, then creates and releases one object of it while watching the
// class's count of living objects. A changed base class, archive version or class flag fails here
// under the name of the class.
TEST(NpcMessageClasses, AreRegisteredUnderTheirNamesWithBaseAndVersion) {
    struct Entry {
        const char* name;
        const char* base;
        int version;
    } entries[] = {
        {"oCNpcMessage", "zCEventMessage", 0},  {"oCMsgMovement", "oCNpcMessage", 0},
        {"oCMsgWeapon", "oCNpcMessage", 0},     {"oCMsgAttack", "oCNpcMessage", 0},
        {"oCMsgUseItem", "oCNpcMessage", 0},    {"oCMsgState", "oCNpcMessage", 0},
        {"oCMsgManipulate", "oCNpcMessage", 1}, {"oCMsgConversation", "oCNpcMessage", 0},
        {"oCMsgMagic", "oCNpcMessage", 1},      {"oCMsgDamage", "oCNpcMessage", 0},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        zCClassDef* def = zCClassDef::GetClassDef(e.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), e.base);
        EXPECT_EQ(def->GetArchiveVersion(), e.version);
        EXPECT_EQ(def->GetClassFlags(), 0u);
        // The count is taken before the message is made and later compared as a difference, so
        // objects of the class that are already alive do not disturb the check.
        const int living = def->GetNumLivingObjects();
        Owned<oCNpcMessage> msg = Make(e.name, 0);
        ASSERT_TRUE(msg);
        // The object has to report the very definition it was created from, compared by address
        // and not by name.
        EXPECT_EQ(msg->_GetClassDef(), def);
        EXPECT_EQ(def->GetNumLivingObjects(), living + 1) << "allocation is counted for the class";
        // Dropping the only reference must destroy the message at once; a reference kept anywhere
        // else would leave the count one too high in the next check.
        msg.reset();
        EXPECT_EQ(def->GetNumLivingObjects(), living) << "and so is the release";
    }
}

// One row per class and sub-type: name, traits, time behaviour and minimum time as a fresh
// message answers them, and whether MD_GetVobRefName gives the name set by MD_SetVobRefName.
struct Row {
    const char* cls;
    // For several classes the rows run one past the last valid sub-type, to pin what an unknown
    // one answers. oCMsgMovement has 18 sub-types, 0 to 17, and row 18 expects an empty name but
    // still a job with a minimum time of 3.
    int sub;
    const char* name;
    // Expected results of IsJob, IsOverlay, IsHighPriority and IsNetRelevant, in this order. They
    // are adjacent plain ints, so swapped columns in a row would still compile.
    int job, overlay, high, net;
    // The numeric value of the enum that MD_GetTimeBehavior returns. Reordering that enum breaks
    // the rows even if the behaviour stays the same.
    int timeBehavior;
    // In seconds, for a message without text, animation or waiting time. Filled-in messages can
    // answer differently, which the test of minimum times covers.
    float minTime;
    // False means that the name set is not given back and the getter answers with an empty string,
    // as for EV_GOROUTE.
    bool vobRef;
};

// clang-format off
const Row kRows[] = {
    {"oCMsgMovement", 0, "EV_ROBUSTTRACE", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 1, "EV_GOTOPOS", 1, 0, 0, 0, 2, 3, true},
    {"oCMsgMovement", 2, "EV_GOTOVOB", 1, 0, 0, 0, 2, 3, true},
    {"oCMsgMovement", 3, "EV_GOROUTE", 1, 0, 0, 0, 2, 3, false},
    {"oCMsgMovement", 4, "EV_TURN", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 5, "EV_TURNTOPOS", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 6, "EV_TURNTOVOB", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 7, "EV_TURNAWAY", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 8, "EV_JUMP", 1, 0, 0, 0, 2, 3, true},
    {"oCMsgMovement", 9, "EV_SETWALKMODE", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 10, "EV_WHIRLAROUND", 1, 0, 0, 0, 2, 3, true},
    {"oCMsgMovement", 11, "EV_STANDUP", 1, 0, 0, 0, 2, 3, true},
    {"oCMsgMovement", 12, "EV_CANSEENPC", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 13, "EV_STRAFE", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 14, "EV_GOTOFP", 1, 0, 0, 0, 2, 3, false},
    {"oCMsgMovement", 15, "EV_DODGE", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 16, "EV_BEAMTO", 1, 0, 0, 0, 0, 3, false},
    {"oCMsgMovement", 17, "EV_ALIGNTOFP", 1, 0, 0, 0, 0, 3, true},
    {"oCMsgMovement", 18, "", 1, 0, 0, 0, 0, 3, true},

    {"oCMsgWeapon", 0, "EV_DRAWWEAPON", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 1, "EV_DRAWWEAPON1", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 2, "EV_DRAWWEAPON2", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 3, "EV_REMOVEWEAPON", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 4, "EV_REMOVEWEAPON1", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 5, "EV_REMOVEWEAPON2", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 6, "EV_CHOOSEWEAPON", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 7, "EV_FORCEREMOVEWEAPON", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 8, "EV_ATTACK", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 9, "EV_EQUIPBESTWEAPON", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 10, "EV_EQUIPBESTARMOR", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 11, "EV_UNEQUIPWEAPONS", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 12, "EV_UNEQUIPARMOR", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgWeapon", 13, "EV_EQUIPARMOR", 1, 0, 0, 0, 0, 0, false},

    {"oCMsgAttack", 0, "EV_ATTACKFORWARD", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 1, "EV_ATTACKLEFT", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 2, "EV_ATTACKRIGHT", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 3, "EV_ATTACKRUN", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 4, "EV_ATTACKFINISH", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 5, "EV_PARADE", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 6, "EV_AIMAT", 1, 1, 0, 1, 0, 0, false},
    {"oCMsgAttack", 7, "EV_SHOOTAT", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 8, "EV_STOPAIM", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 9, "EV_DEFEND", 1, 1, 0, 1, 0, 0, false},
    {"oCMsgAttack", 10, "", 1, 0, 0, 1, 0, 0, false},
    {"oCMsgAttack", 11, "", 1, 0, 0, 1, 0, 0, false},

    {"oCMsgUseItem", 0, "", 1, 0, 0, 1, 0, 0, false},

    {"oCMsgState", 0, "EV_STARTSTATE", 1, 0, 0, 0, 1, 0, false},
    {"oCMsgState", 1, "EV_WAIT", 1, 0, 0, 0, 1, 0, false},
    {"oCMsgState", 2, "EV_SETNPCSTOSTATE", 1, 0, 0, 0, 1, 0, false},
    {"oCMsgState", 3, "EV_SETTIME", 1, 0, 0, 0, 1, 0, false},
    {"oCMsgState", 4, "EV_APPLYTIMEDOVERLAY", 1, 1, 0, 0, 1, 3, false},
    {"oCMsgState", 5, "", 1, 0, 0, 0, 1, 3, false},

    {"oCMsgManipulate", 0, "EV_TAKEVOB", 1, 0, 0, 0, 2, 6, true},
    {"oCMsgManipulate", 1, "EV_DROPVOB", 1, 0, 0, 0, 2, 6, false},
    {"oCMsgManipulate", 2, "EV_THROWVOB", 1, 0, 0, 0, 2, 6, true},
    {"oCMsgManipulate", 3, "EV_EXCHANGE", 1, 0, 0, 0, 0, 6, true},
    {"oCMsgManipulate", 4, "EV_USEMOB", 1, 0, 0, 0, 2, 6, false},
    {"oCMsgManipulate", 5, "EV_USEITEM", 1, 0, 0, 0, 2, 6, false},
    {"oCMsgManipulate", 6, "EV_INSERTINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 7, "EV_REMOVEINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 8, "EV_CREATEINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 9, "EV_DESTROYINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 10, "EV_PLACEINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 11, "EV_EXCHANGEINTERACTITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 12, "EV_USEMOBWITHITEM", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 13, "EV_CALLSCRIPT", 1, 0, 0, 1, 0, 6, true},
    {"oCMsgManipulate", 14, "EV_EQUIPITEM", 1, 0, 0, 1, 0, 6, false},
    {"oCMsgManipulate", 15, "EV_USEITEMTOSTATE", 1, 0, 0, 0, 2, 6, false},
    {"oCMsgManipulate", 16, "EV_TAKEMOB", 1, 0, 0, 0, 2, 6, false},
    {"oCMsgManipulate", 17, "EV_DROPMOB", 1, 0, 0, 0, 2, 6, false},

    {"oCMsgConversation", 0, "EV_PLAYANISOUND", 1, 1, 0, 0, 1, 1, true},
    {"oCMsgConversation", 1, "EV_PLAYANI", 1, 1, 0, 0, 1, 3, true},
    {"oCMsgConversation", 2, "EV_PLAYSOUND", 1, 1, 0, 0, 1, 1, true},
    {"oCMsgConversation", 3, "EV_LOOKAT", 1, 1, 0, 0, 3, 1, true},
    {"oCMsgConversation", 4, "EV_OUTPUT", 1, 0, 0, 0, 2, 2, true},
    {"oCMsgConversation", 5, "EV_OUTPUTSVM", 1, 0, 0, 0, 2, 2, true},
    {"oCMsgConversation", 6, "EV_CUTSCENE", 1, 0, 0, 0, 2, 1, true},
    {"oCMsgConversation", 7, "EV_WAITTILLEND", 1, 0, 0, 0, 2, 0, true},
    {"oCMsgConversation", 8, "EV_ASK", 1, 0, 0, 0, 2, 0, true},
    {"oCMsgConversation", 9, "EV_WAITFORQUESTION", 1, 0, 0, 0, 2, 0, true},
    {"oCMsgConversation", 10, "EV_STOPLOOKAT", 1, 0, 0, 0, 3, 0, true},
    {"oCMsgConversation", 11, "EV_STOPPOINTAT", 1, 0, 0, 0, 3, 0, true},
    {"oCMsgConversation", 12, "EV_POINTAT", 1, 1, 0, 0, 3, 1, true},
    {"oCMsgConversation", 13, "EV_QUICKLOOK", 1, 1, 0, 0, 1, 0, true},
    {"oCMsgConversation", 14, "EV_PLAYANI_NOOVERLAY", 1, 0, 0, 0, 0, 0, true},
    {"oCMsgConversation", 15, "EV_PLAYANI_FACE", 1, 1, 0, 0, 0, 0, true},
    {"oCMsgConversation", 16, "EV_PROCESSINFOS", 1, 1, 0, 0, 0, 0, true},
    {"oCMsgConversation", 17, "EV_STOPPROCESSINFOS", 1, 0, 0, 0, 0, 0, true},
    {"oCMsgConversation", 18, "EV_OUTPUTSVM_OVERLAY", 1, 1, 0, 0, 0, 0, true},
    {"oCMsgConversation", 19, "EV_SNDPLAY", 1, 0, 0, 0, 0, 1, true},
    {"oCMsgConversation", 20, "", 1, 1, 0, 0, 0, 0, true},
    {"oCMsgConversation", 21, "", 1, 0, 0, 0, 0, 0, true},
    {"oCMsgConversation", 22, "", 1, 0, 0, 0, 0, 0, true},
    {"oCMsgConversation", 23, "", 1, 0, 0, 0, 0, 0, true},
    {"oCMsgConversation", 24, "", 1, 1, 0, 0, 0, 0, true},

    {"oCMsgMagic", 0, "EV_OPEN", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 1, "EV_CLOSE", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 2, "EV_MOVE", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 3, "EV_INVEST", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 4, "EV_CAST", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 5, "EV_SETLEVEL", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 6, "EV_SHOWSYMBOL", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 7, "EV_SETFRONTSPELL", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 8, "EV_CASTSPELL", 1, 0, 0, 0, 0, 0, false},
    {"oCMsgMagic", 9, "EV_READY", 0, 0, 1, 0, 0, 0, false},
    {"oCMsgMagic", 10, "EV_UNREADY", 0, 0, 1, 0, 0, 0, false},

    {"oCMsgDamage", 0, "EV_DAMAGE_ONCE", 1, 0, 1, 1, 0, 0, false},
    {"oCMsgDamage", 1, "EV_DAMAGE_PER_FRAME", 1, 1, 1, 1, 0, 0, false},
    {"oCMsgDamage", 2, "", 1, 0, 1, 1, 0, 0, false},

    {"oCNpcMessage", 0, "", 1, 0, 0, 0, 0, 0, false},
};
// clang-format on

TEST(NpcMessageClasses, TraitsNamesAndEditorAnswersOfEverySubType) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(r.cls) + " " + std::to_string(r.sub));
        // Each row needs its own message, because the steps below set a name, mark it deleted and
        // put it in use.
        Owned<oCNpcMessage> msg = Make(r.cls, r.sub);
        ASSERT_TRUE(msg);
        EXPECT_EQ(msg->MD_GetSubTypeString(r.sub), r.name);
        EXPECT_EQ(msg->IsJob(), r.job);
        EXPECT_EQ(msg->IsOverlay(), r.overlay);
        EXPECT_EQ(msg->IsHighPriority(), r.high);
        EXPECT_EQ(msg->IsNetRelevant(), r.net);
        // Of the classes in the table only oCMsgDamage answers that it is not deleteable. That
        // answer does not block Delete(), which further down is expected to mark damage messages
        // as well.
        EXPECT_EQ(msg->IsDeleteable(), std::string(r.cls) == "oCMsgDamage" ? 0 : 1);
        EXPECT_EQ(msg->GetIgnoreCutsceneMode(), 0);
        EXPECT_EQ(msg->IsDeleted(), 0);
        EXPECT_EQ(msg->IsInUse(), 0);
        EXPECT_EQ(static_cast<int>(msg->MD_GetTimeBehavior()), r.timeBehavior);
        EXPECT_FLOAT_EQ(msg->MD_GetMinTime(), r.minTime);
        msg->MD_SetVobRefName("BENCH_01");
        EXPECT_EQ(msg->MD_GetVobRefName(), r.vobRef ? "BENCH_01" : "");
        // This holds for the EV_PROCESSINFOS row too, as this test sets up no running dialogue.
        // The case where the deletion is refused has its own test at the end.
        msg->Delete();
        EXPECT_EQ(msg->IsDeleted(), 1);
        // 3 is 11 in binary, so a flag of one bit keeps 1; a field that stored the whole number
        // would answer 3.
        msg->SetInUse(3);
        EXPECT_EQ(msg->IsInUse(), 1) << "the lowest bit";
    }
    // The number of sub-types each class reports, which can be larger than the number of named
    // ones. oCMsgAttack reports 12 although 10 and 11 have no name, and oCMsgConversation reports
    // 24 although its names end at 19.
    struct Count {
        const char* cls;
        int n;
    } counts[] = {{"oCMsgMovement", 18},     {"oCMsgWeapon", 14}, {"oCMsgAttack", 12},
                  {"oCMsgUseItem", 0},       {"oCMsgState", 5},   {"oCMsgManipulate", 18},
                  {"oCMsgConversation", 24}, {"oCMsgMagic", 11},  {"oCMsgDamage", 2},
                  {"oCNpcMessage", 0}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(Make(c.cls, 0)->MD_GetNumOfSubTypes(), c.n);
        // A negative index must give an empty string and not read in front of a name table. The
        // temporary message lives until the end of the whole expression, so it still exists during
        // the call.
        EXPECT_EQ(Make(c.cls, 0)->MD_GetSubTypeString(-1), "");
    }
}

TEST(NpcMessageClasses, HighPriorityAndTheVobParameter) {
    // the flag decides for the ordinary classes, never for magic; asking a damage message sets it
    Owned<oCNpcMessage> move = Make("oCMsgMovement", 1);
    // Row 1 of oCMsgMovement expects normal priority on a fresh message, so the 1 read back can
    // only come from this call.
    move->SetHighPriority(1);
    EXPECT_EQ(move->IsHighPriority(), 1);
    // Magic derives its priority from the sub-type. EV_CASTSPELL stays at 0 with the flag set, and
    // EV_OPEN below stays at 1 with the flag cleared.
    Owned<oCNpcMessage> cast = Make("oCMsgMagic", oCMsgMagic::EV_CASTSPELL);
    cast->SetHighPriority(1);
    EXPECT_EQ(cast->IsHighPriority(), 0);
    Owned<oCNpcMessage> open = Make("oCMsgMagic", oCMsgMagic::EV_OPEN);
    open->SetHighPriority(0);
    EXPECT_EQ(open->IsHighPriority(), 1);
    Owned<oCNpcMessage> dmg = Make("oCMsgDamage", 0);
    // The field has to be read before IsHighPriority is called, because the call itself changes it
    // from 0 to 1.
    EXPECT_EQ(dmg->highPriority, 0u);
    EXPECT_EQ(dmg->IsHighPriority(), 1);
    EXPECT_EQ(dmg->highPriority, 1u) << "asking made it so";

    // MD_SetVobParam reaches targetVob of the three classes that refer to a vob
    Owned<zCVob> vob(new zCVob);
    // The messages are declared after the vob, so they are destroyed before it and their plain
    // pointers stay valid for as long as they exist.
    oCMsgMovement m;
    m.MD_SetVobParam(vob.get());
    EXPECT_EQ(m.targetVob, vob.get());
    oCMsgManipulate p;
    p.MD_SetVobParam(vob.get());
    EXPECT_EQ(p.targetVob, vob.get());
    oCMsgConversation c;
    c.MD_SetVobParam(vob.get());
    EXPECT_EQ(c.targetVob, vob.get());
    oCMsgAttack a;
    a.MD_SetVobParam(vob.get());
    EXPECT_EQ(a.target, nullptr) << "the others ignore it";
    // The single reference is the one held by the local owner, counted while all the messages
    // above still exist. Whoever gives a vob to a message must therefore keep it alive for as long
    // as the message may use it.
    EXPECT_EQ(vob->GetRefCtr(), 1) << "messages hold no reference on the vobs they name";
}

// Builds messages through their different constructors and checks where each argument lands, along
// with the defaults of fields no argument reaches. Several constructors differ only in argument
// types, so a changed overload shows up here as a value in the wrong field.
TEST(NpcMessageClasses, ConstructorsSetTheirFieldsAndLeaveTheRestAtDefaults) {
    oCMsgWeapon w;
    EXPECT_EQ(w.targetMode, 0);
    EXPECT_EQ(w.firstTime, 1u);
    EXPECT_EQ(w.showMagicCircle, 1u);
    EXPECT_EQ(w.useFist, 0u);
    EXPECT_EQ(w.duringRun, 0u);
    EXPECT_EQ(w.initDone, 0u);
    EXPECT_EQ(w.ani, -1);
    // The arguments are sub-type, target mode and fist flag. The flag is passed as 3 to show that
    // only one bit of it is kept, while the target mode keeps its -1 unchanged.
    oCMsgWeapon w2(oCMsgWeapon::EV_CHOOSEWEAPON, -1, 3);
    EXPECT_EQ(w2.GetSubType(), oCMsgWeapon::EV_CHOOSEWEAPON);
    EXPECT_EQ(w2.targetMode, -1);
    EXPECT_EQ(w2.useFist, 1u) << "the lowest bit of the third argument";
    EXPECT_EQ(w2.firstTime, 1u);
    EXPECT_EQ(w2.showMagicCircle, 1u);

    // a movement built from a vob keeps where the vob stood at that moment
    Owned<zCVob> vob(new zCVob);
    zCVob* target = vob.get();
    target->SetPositionWorld(zVEC3(100, 20, -5));
    oCMsgMovement goVob(oCMsgMovement::EV_GOTOVOB, target);
    // Moving the vob to the origin after construction tells a copied position from one read later:
    // targetPos must still be (100, 20, -5), not (0, 0, 0).
    target->SetPositionWorld(zVEC3(0, 0, 0));
    EXPECT_EQ(goVob.targetVob, target);
    EXPECT_EQ(goVob.targetPos, zVEC3(100, 20, -5));
    EXPECT_EQ(goVob.ani, -1);
    EXPECT_EQ(goVob.route, nullptr);
    EXPECT_EQ(goVob.timer, 0);
    EXPECT_EQ(oCMsgMovement(oCMsgMovement::EV_GOROUTE, zSTRING("WP_A")).targetName, "WP_A");
    // The type of the second argument picks the constructor. 45.0f is a float and becomes the
    // angle, while the int 2 in the next check becomes targetMode; writing 45 without the suffix
    // would select the int form.
    EXPECT_EQ(oCMsgMovement(oCMsgMovement::EV_TURN, 45.0f).angle, 45.0f);
    EXPECT_EQ(oCMsgMovement(oCMsgMovement::EV_SETWALKMODE, 2).targetMode, 2);
    EXPECT_EQ(oCMsgMovement(oCMsgMovement::EV_GOTOPOS, zVEC3(1, 2, 3)).targetPos, zVEC3(1, 2, 3));

    // only the (name, slot) form of a manipulation starts at target state 0
    struct Manip {
        const char* what;
        oCMsgManipulate msg;
        // Expected targetState. Forms with an int take it from there (77, 1 and 2 in the rows
        // below), and forms without one leave it at -1, apart from the pair of strings.
        int state;
    } manips[] = {
        {"default", oCMsgManipulate(), -1},
        {"sub-type", oCMsgManipulate(oCMsgManipulate::EV_USEMOB), -1},
        {"vob", oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, target), -1},
        {"int", oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, 77), 77},
        {"name, int", oCMsgManipulate(oCMsgManipulate::EV_USEMOB, zSTRING("BENCH"), 1), 1},
        {"vob, int", oCMsgManipulate(oCMsgManipulate::EV_USEITEMTOSTATE, target, 2), 2},
        {"name, slot",
         oCMsgManipulate(oCMsgManipulate::EV_CREATEINTERACTITEM, zSTRING("ITFO_BEER"),
                         zSTRING("ZS_RIGHTHAND")),
         0},
    };
    for (Manip& m : manips) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(m.msg.targetState, m.state);
        EXPECT_FLOAT_EQ(m.msg.aniCombY, 0.5f);
        EXPECT_EQ(m.msg.stateEffectCalled, 0);
    }
    // Index 6 is the "name, slot" row, so a row inserted before it shifts this index. In that form
    // the first string goes to schemeName and the second to slot.
    EXPECT_EQ(manips[6].msg.schemeName, "ITFO_BEER");
    EXPECT_EQ(manips[6].msg.slot, "ZS_RIGHTHAND");

    // The two ints fill paramA and paramB and the float fills timer; number and ani are not among
    // the arguments and keep their -1, meaning nothing set.
    oCMsgConversation ask(oCMsgConversation::EV_ASK, 3, 4, 2500.0f);
    EXPECT_EQ(ask.paramA, 3);
    EXPECT_EQ(ask.paramB, 4);
    EXPECT_EQ(ask.timer, 2500.0f);
    EXPECT_EQ(ask.number, -1);
    EXPECT_EQ(ask.ani, -1);
    // With two strings the first is the name and the second the text. Both are strings, so the
    // compiler would not notice if they were swapped.
    oCMsgConversation anim(oCMsgConversation::EV_PLAYANISOUND, zSTRING("T_TALK"), zSTRING("Hello"));
    EXPECT_EQ(anim.name, "T_TALK");
    EXPECT_EQ(anim.text, "Hello");
    oCMsgConversation plain;
    EXPECT_EQ(plain.paramA, 0) << "left open by the design: zero";
    EXPECT_EQ(plain.targetPos, zVEC3());

    // The third argument is passed as 3 and read back as 1, so endOldState keeps a yes or no and
    // not the number.
    oCMsgState start(oCMsgState::EV_STARTSTATE, 12, 3, zSTRING("WP_X"));
    EXPECT_EQ(start.function, 12);
    EXPECT_EQ(start.endOldState, 1u);
    EXPECT_EQ(start.wp, "WP_X");
    EXPECT_EQ(start.inRoutine, 0u);
    EXPECT_EQ(start.minute, 0);
    EXPECT_EQ(start.time, 0);
    EXPECT_EQ(oCMsgState().function, -1);
    EXPECT_EQ(oCMsgState(oCMsgState::EV_WAIT, 800.0f).time, 800.0f);

    // The default constructor and the one taking a vob start ani differently, at -1 and 0, so code
    // that tests ani cannot treat the two forms alike.
    EXPECT_EQ(oCMsgUseItem().ani, -1);
    EXPECT_EQ(oCMsgUseItem(oCMsgUseItem::EV_DRINK, target).ani, 0);
    // The ints after the sub-type are the hit animation, then the combo. Without arguments hitAni
    // is -1, which keeps "none" apart from animation 0.
    oCMsgAttack hit(oCMsgAttack::EV_ATTACKFORWARD, 7, 2);
    EXPECT_EQ(hit.hitAni, 7);
    EXPECT_EQ(hit.combo, 2);
    EXPECT_EQ(oCMsgAttack().hitAni, -1);
    oCMsgMagic open(oCMsgMagic::EV_OPEN, 4, 1);
    EXPECT_EQ(open.what, 4);
    EXPECT_EQ(open.removeSymbol, 1);
    EXPECT_EQ(open.activeSpell, 0);
    oCMsgDamage dmg;
    // The multiplier starts at the neutral 1 and not at 0, so clearing the whole descriptor to
    // zero would not give the same default.
    EXPECT_EQ(dmg.damage_descriptor.damageMultiplier, 1.0f);
    EXPECT_EQ(dmg.damage_descriptor.totalDamage, 0);
}

// Minimum times are answered in seconds, while waiting times and sound lengths come in as
// milliseconds, so 2500 becomes 2.5.
TEST(NpcMessageClasses, MinimumTimesOfWaitsSoundsAndAnimations) {
    oCMsgState wait(oCMsgState::EV_WAIT, 2500.0f);
    EXPECT_FLOAT_EQ(wait.MD_GetMinTime(), 2.5f);

    // an unknown sound plays as long as its text takes to read
    oCMsgConversation sound(oCMsgConversation::EV_PLAYSOUND, zSTRING("SVM_1_HELLO.WAV"),
                            zSTRING("Good morning"));
    // This needs the sound system in place at this point not to know the file; the estimate from
    // the text is used only then.
    EXPECT_FLOAT_EQ(sound.MD_GetMinTime(), 3.0f);
    // a loaded one as long as it plays
    struct tTimedSounds : zCSoundSystemDummy {
        // Knows a single file, 1800 ms long, and answers 0 for any other name.
        float GetPlayingTimeMSEC(const zSTRING& name) override {
            return name == "SVM_1_HELLO.WAV" ? 1800.0f : 0.0f;
        }
    } sounds;
    // zsound is global and is about to point at a local object, so it has to be put back before
    // this function ends. The check in between is an EXPECT, which carries on after a failure; an
    // ASSERT would return early and leave a dangling pointer for later tests.
    zCSoundSystem* const savedSound = zsound;
    zsound = &sounds;
    // Same message as before, yet the answer drops from 3.0 to 1.8: the real playing time replaces
    // the estimate even when it is shorter.
    EXPECT_FLOAT_EQ(sound.MD_GetMinTime(), 1.8f);
    zsound = savedSound;

    oCMsgConversation ani(oCMsgConversation::EV_PLAYANI, zSTRING("T_BOW"));
    auto* model = new zCModelAni;
    // 50 frames at 25 frames per second give 50 / 25 = 2 seconds.
    model->numFrames = 50;
    model->fpsRate = 25;
    // The pointer is stored directly, without taking a reference. The test keeps its own reference
    // on the model and gives it back at the end, when refObject no longer points there.
    ani.refObject = model;
    EXPECT_FLOAT_EQ(ani.MD_GetMinTime(), 2.0f);
    // With a rate of 0 the division has no usable result, so the answer must be the same 3 seconds
    // that an EV_PLAYANI message without an animation gives.
    model->fpsRate = 0;
    EXPECT_FLOAT_EQ(ani.MD_GetMinTime(), 3.0f) << "an animation without a rate counts as unknown";
    // refObject can point to an object of another class, here a message, so its class has to be
    // checked before frames and rate are read from it.
    ani.refObject = &sound;
    EXPECT_FLOAT_EQ(ani.MD_GetMinTime(), 3.0f) << "a reference that is no animation";
    model->Release();
}

// Delete() can be refused for EV_PROCESSINFOS: as long as the info manager has not finished, the
// message stays and the attempt is logged. The same message is then deleted successfully once the
// dialogue is over.
TEST(NpcMessageClasses, AProcessInfosMessageStaysWhileTheDialogueRuns) {
    LogCapture log;
    // Static so that the lambda below can read it without a capture. It keeps its value if the
    // test runs again in the same process, which is why it is set explicitly before the first
    // Delete().
    static bool finished = false;
    testsupport::oCDialogueServiceDouble dialogue;
    // The flag is read at each call, so assigning to finished switches the dialogue between
    // running and over without touching the double again.
    dialogue.infoManagerHasFinished = [] { return finished; };

    oCMsgConversation infos(oCMsgConversation::EV_PROCESSINFOS);
    finished = false;
    infos.Delete();
    EXPECT_EQ(infos.IsDeleted(), 0);
    EXPECT_EQ(log.Count("R: Deleting EV_PROCESSINFOS message [FAILED]"), 1);
    finished = true;
    // The refused attempt left the message usable, and a second call is what finally deletes it.
    // The log now holds one line for each outcome.
    infos.Delete();
    EXPECT_EQ(infos.IsDeleted(), 1);
    EXPECT_EQ(log.Count("R: Deleting EV_PROCESSINFOS message [OK]"), 1);

    // Back to a running dialogue; with finished still true, the check below would pass even if the
    // rule wrongly covered this sub-type.
    finished = false;
    oCMsgConversation other(oCMsgConversation::EV_STOPPROCESSINFOS);
    other.Delete();
    EXPECT_EQ(other.IsDeleted(), 1) << "every other sub-type goes at once";
    // The count matches part of a line, so it covers both the [FAILED] and the [OK] entry from
    // above. It must stay at 2, which shows that deleting the other message added no such line.
    EXPECT_EQ(log.Count("EV_PROCESSINFOS message"), 2);
}

} // namespace
