// Character messages in archives (each encoding; save-game, property and plain archives, with
// their keys in order), the damage descriptor's stored block, and the packed form.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zArchiver.h"
#include "tests/engine/base/arc_memory.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "tests/support/logcapture.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::LogCapture;
using Keys = std::vector<std::string>;

// Deleter that gives up one reference instead of calling delete, because engine objects are
// reference counted and others may still hold them. A null pointer is skipped.
struct Released {
    void operator()(zCObject* o) const {
        if (o) o->Release();
    }
};
// Holds exactly one reference. A freshly created object starts with a count of 1, so wrapping the
// result of new needs no AddRef.
template <class T> using Owned = std::unique_ptr<T, Released>;

// A nonzero saveGame makes a save-game archive. The bytes come back as a string for text and
// binary modes alike, so they can be searched, edited or compared whole.
std::string Write(zCObject* o, zTArchiveMode mode, int saveGame) {
    return arcfix::WriteToMemory(o, mode, saveGame);
}

// Reads the first object and takes over its reference. The type check accepts subclasses of T, so
// a caller that reads as oCNpcMessage compares the exact class itself. A failed read is recorded
// as a test failure and gives an empty pointer.
template <class T> Owned<T> Read(const std::string& bytes) {
    zCObject* o = arcfix::ReadFromMemory(bytes);
    EXPECT_TRUE(o && zCObject::CheckInheritance(&T::classDef, o->_GetClassDef()));
    return Owned<T>(static_cast<T*>(o));
}

// The names of the top object's own entries and objects in a text archive, in order.
Keys KeysOf(const std::string& text) {
    Keys keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline stops at the line feed only, so the carriage return of a CRLF ending is removed
        // here. Otherwise "[]\r" would not be recognised as a closing line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Entries of the top object are indented by exactly one tab. No tab means the header or
        // the object's own bracket line, and two tabs mean an entry of a nested object such as the
        // vob inside a message. The size test comes first so that line[1] exists.
        if (line.size() < 2 || line[0] != '\t' || line[1] == '\t') continue;
        const std::string body = line.substr(1);
        if (body[0] == '[') {
            // An opening line yields the name between the bracket and the first space: in
            // "[targetVob ..." the space is at index 10, so 9 characters from index 1 are taken.
            // "[]" closes a nested object and is no key.
            if (body != "[]") keys.push_back(body.substr(1, body.find(' ') - 1));
        } else if (body.find('=') != std::string::npos) {
            // Everything before the first equals sign: "subType=enum:1" gives "subType". A later
            // equals sign inside the value does no harm.
            keys.push_back(body.substr(0, body.find('=')));
        }
    }
    return keys;
}

// Takes the first list by value, so the caller's list stays unchanged and can be used again for
// the next archive kind.
Keys Join(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A message, filled so that every field differs from its default, with the entries its class
// writes after the flags in plain and in property archives, and a check of the copy read back.
struct Case {
    // Label shown in the trace when a check of this case fails.
    std::string what;
    // Builds a new message around the vob it is given. The caller takes over the one reference of
    // the result, while the vob stays the caller's.
    std::function<oCNpcMessage*(zCVob* vob)> make;
    Keys plain;
    Keys props;
    // Looks at the copy without taking a reference. The flag is true for a property archive, where
    // some classes write fewer entries.
    std::function<void(oCNpcMessage* back, bool props)> check;
};

// Which entries a class writes depends on its sub-type, so the classes with several layouts appear
// once per layout. Each factory fills more fields than the sub-type stores. The checks then expect
// constructor defaults in the fields left out, which shows that nothing extra was written or read.
std::vector<Case> Cases() {
    using M = oCMsgMovement;
    using Mp = oCMsgManipulate;
    using C = oCMsgConversation;
    std::vector<Case> cases;
    // Returns a factory bound to one sub-type. All movement cases thus start from the same filled
    // fields, and only the sub-type decides what reaches the archive.
    auto movement = [](M::TMovementSubType sub) {
        return [sub](zCVob* vob) {
            auto* m = new M(sub, zSTRING("WP_MARKET"));
            m->targetVob = vob;
            m->targetVobName = "BENCH";
            m->targetPos = zVEC3(1, 2, 3);
            m->angle = 90;
            m->targetMode = 2;
            m->timer = 5;
            m->ani = 4;
            return m;
        };
    };
    // The checks capture this helper by value. They are stored in the returned cases and run after
    // this function has ended, when a captured reference would be dangling.
    auto asMove = [](oCNpcMessage* m) { return static_cast<M*>(m); };
    cases.push_back({"movement EV_GOROUTE",
                     movement(M::EV_GOROUTE),
                     {"targetName"},
                     {"targetName"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asMove(b)->targetName, "WP_MARKET");
                         EXPECT_EQ(asMove(b)->targetVobName, "");
                         EXPECT_EQ(asMove(b)->targetPos, zVEC3());
                     }});
    cases.push_back({"movement EV_GOTOVOB",
                     movement(M::EV_GOTOVOB),
                     {"targetVob", "targetVobName"},
                     {"targetVobName"},
                     [=](oCNpcMessage* b, bool props) {
                         EXPECT_EQ(asMove(b)->targetVobName, "BENCH");
                         if (props) {
                             // A property archive holds only the vob's name, so no pointer can
                             // come back from it.
                             EXPECT_EQ(asMove(b)->targetVob, nullptr);
                         } else {
                             // An ASSERT leaves only this lambda, not the test that calls it. It
                             // keeps the next line from using a null pointer.
                             ASSERT_NE(asMove(b)->targetVob, nullptr);
                             // The vob was archived as a nested object, so reading creates a new
                             // one. It is recognised by the name the test gave the original, not
                             // by its address.
                             EXPECT_EQ(asMove(b)->targetVob->GetObjectName(), "TARGET");
                         }
                         EXPECT_EQ(asMove(b)->targetName, "");
                     }});
    cases.push_back(
        {"movement EV_JUMP", movement(M::EV_JUMP), {"targetPos"}, {"targetPos"}, [=](oCNpcMessage* b, bool) {
             EXPECT_EQ(asMove(b)->targetPos, zVEC3(1, 2, 3));
         }});
    cases.push_back(
        {"movement EV_TURN", movement(M::EV_TURN), {"angle"}, {"angle"}, [=](oCNpcMessage* b, bool) {
             EXPECT_EQ(asMove(b)->angle, 90);
         }});
    cases.push_back({"movement EV_SETWALKMODE",
                     movement(M::EV_SETWALKMODE),
                     {"targetMode"},
                     {"targetMode"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asMove(b)->targetMode, 2);
                         // The factory set ani to 4 and timer to 5. Getting -1 and 0 back shows
                         // that both are constructor defaults and not stored values.
                         EXPECT_EQ(asMove(b)->ani, -1) << "not archived";
                         EXPECT_EQ(asMove(b)->timer, 0);
                     }});
    // This sub-type stores nothing beyond the common entries, although the factory filled all the
    // target fields.
    cases.push_back({"movement EV_STANDUP", movement(M::EV_STANDUP), {}, {}, [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asMove(b)->targetMode, 0);
                         EXPECT_EQ(asMove(b)->targetName, "");
                     }});

    cases.push_back({"weapon",
                     [](zCVob*) {
                         auto* w = new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 3, 1);
                         w->duringRun = 1;
                         w->initDone = 1;
                         // firstTime and showMagicCircle start at 1 in a new message, so here 0 is
                         // the value that can tell a stored field from a default.
                         w->firstTime = 0;
                         w->showMagicCircle = 0;
                         w->ani = 9;
                         return w;
                     },
                     {"targetMode", "duringRun", "initDone", "firstTime"},
                     {"targetMode"},
                     [](oCNpcMessage* b, bool props) {
                         auto* w = static_cast<oCMsgWeapon*>(b);
                         EXPECT_EQ(w->targetMode, 3);
                         // A property archive leaves out the three progress flags, so the copy
                         // shows the constructor's 0, 0 and 1 in place of the stored 1, 1 and 0.
                         EXPECT_EQ(w->duringRun, props ? 0u : 1u);
                         EXPECT_EQ(w->initDone, props ? 0u : 1u);
                         EXPECT_EQ(w->firstTime, props ? 1u : 0u);
                         EXPECT_EQ(w->useFist, 0u) << "not archived";
                         EXPECT_EQ(w->showMagicCircle, 1u);
                     }});
    cases.push_back({"attack",
                     [](zCVob* vob) {
                         // The 5 is the hit animation and the 2 the combo step. Only the combo
                         // step is archived, and the animation comes back as -1. The packed form
                         // does carry the animation, by name.
                         auto* a = new oCMsgAttack(oCMsgAttack::EV_ATTACKLEFT, 5, 2);
                         a->enableNextHit = 1;
                         a->target = vob;
                         a->aimTime = 300;
                         return a;
                     },
                     {"combo", "enableNextHit"},
                     {"combo"},
                     [](oCNpcMessage* b, bool props) {
                         auto* a = static_cast<oCMsgAttack*>(b);
                         EXPECT_EQ(a->combo, 2);
                         EXPECT_EQ(a->enableNextHit, props ? 0u : 1u);
                         EXPECT_EQ(a->hitAni, -1);
                         // The target is set in the original but has no entry in either archive
                         // kind, so the copy has none.
                         EXPECT_EQ(a->target, nullptr);
                     }});
    cases.push_back({"use item",
                     [](zCVob* vob) {
                         auto* u = new oCMsgUseItem(oCMsgUseItem::EV_DRINK, vob);
                         u->state = 2;
                         return u;
                     },
                     {"item"},
                     {"item"},
                     [](oCNpcMessage* b, bool) {
                         auto* u = static_cast<oCMsgUseItem*>(b);
                         // Unlike the movement target, the item is written as a whole object even
                         // in a property archive, so this check needs no distinction between the
                         // kinds.
                         ASSERT_NE(u->item, nullptr);
                         EXPECT_EQ(u->item->GetObjectName(), "TARGET");
                         EXPECT_EQ(u->state, 0);
                     }});
    auto state = [](oCMsgState::TStateSubType sub) {
        return [sub](zCVob*) {
            // The 14 lands in the field named function. For EV_SETTIME that same field holds the
            // hour, which is why one factory can serve every state case.
            auto* s = new oCMsgState(sub, 14, 1, zSTRING("WP_X"));
            s->minute = 30;
            s->time = 1500;
            return s;
        };
    };
    auto asState = [](oCNpcMessage* m) { return static_cast<oCMsgState*>(m); };
    cases.push_back(
        {"state EV_WAIT", state(oCMsgState::EV_WAIT), {"time"}, {"time"}, [=](oCNpcMessage* b, bool) {
             EXPECT_EQ(asState(b)->time, 1500);
             EXPECT_EQ(asState(b)->function, -1);
             EXPECT_EQ(asState(b)->wp, "");
         }});
    cases.push_back({"state EV_APPLYTIMEDOVERLAY",
                     state(oCMsgState::EV_APPLYTIMEDOVERLAY),
                     {"time"},
                     {"time"},
                     [=](oCNpcMessage* b, bool) { EXPECT_EQ(asState(b)->time, 1500); }});
    cases.push_back({"state EV_SETTIME",
                     state(oCMsgState::EV_SETTIME),
                     {"hour", "minute"},
                     {"hour", "minute"},
                     [=](oCNpcMessage* b, bool) {
                         // The entry called "hour" is read back into function: 14 goes out under
                         // that key and returns in that field.
                         EXPECT_EQ(asState(b)->function, 14);
                         EXPECT_EQ(asState(b)->minute, 30);
                         EXPECT_EQ(asState(b)->time, 0);
                     }});
    cases.push_back(
        {"state EV_STARTSTATE", state(oCMsgState::EV_STARTSTATE), {}, {}, [=](oCNpcMessage* b, bool) {
             // Neither the function nor the waypoint of a start-state message is archived. The 14
             // set by the factory comes back as the default -1.
             EXPECT_EQ(asState(b)->function, -1);
             EXPECT_EQ(asState(b)->endOldState, 0u);
         }});
    auto manip = [](Mp::TManipulateSubType sub) {
        return [sub](zCVob* vob) {
            // The first name becomes schemeName. For some sub-types it holds an item or function
            // name, so the same field is checked under several meanings.
            auto* m = new Mp(sub, zSTRING("ITFO_BEER"), zSTRING("ZS_RIGHTHAND"));
            m->targetVobName = "BARREL";
            m->targetVob = vob;
            m->targetState = 1;
            return m;
        };
    };
    auto asManip = [](oCNpcMessage* m) { return static_cast<Mp*>(m); };
    cases.push_back({"manipulate EV_TAKEVOB",
                     manip(Mp::EV_TAKEVOB),
                     {"targetVobName"},
                     {"targetVobName"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asManip(b)->targetVobName, "BARREL");
                         EXPECT_EQ(asManip(b)->schemeName, "") << "nothing more";
                         EXPECT_EQ(asManip(b)->targetState, -1);
                     }});
    cases.push_back({"manipulate EV_USEMOB",
                     manip(Mp::EV_USEMOB),
                     {"schemeName", "targetState"},
                     {"schemeName", "targetState"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asManip(b)->schemeName, "ITFO_BEER");
                         EXPECT_EQ(asManip(b)->targetState, 1);
                         // The factory also filled targetVobName with "BARREL". The empty string
                         // here shows that the entries of EV_TAKEVOB are not written for this
                         // sub-type.
                         EXPECT_EQ(asManip(b)->targetVobName, "");
                         EXPECT_EQ(asManip(b)->slot, "");
                     }});
    cases.push_back({"manipulate EV_CALLSCRIPT",
                     manip(Mp::EV_CALLSCRIPT),
                     {"schemeName"},
                     {"schemeName"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asManip(b)->schemeName, "ITFO_BEER");
                         EXPECT_EQ(asManip(b)->targetState, -1);
                     }});
    cases.push_back({"manipulate EV_THROWVOB", manip(Mp::EV_THROWVOB), {}, {}, [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asManip(b)->schemeName, "");
                         EXPECT_EQ(asManip(b)->targetVob, nullptr);
                     }});
    auto conv = [](C::TConversationSubType sub) {
        return [sub](zCVob* vob) {
            // The first string goes to name and the second to text, while the archive writes text
            // before name.
            auto* c = new C(sub, zSTRING("T_TALK"), zSTRING("Good day"));
            c->targetVobName = "Aldo";
            c->targetVob = vob;
            c->number = 12;
            c->timer = 4;
            return c;
        };
    };
    auto asConv = [](oCNpcMessage* m) { return static_cast<C*>(m); };
    cases.push_back({"conversation EV_PLAYANISOUND",
                     conv(C::EV_PLAYANISOUND),
                     {"text", "name"},
                     {"text", "name"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asConv(b)->text, "Good day");
                         EXPECT_EQ(asConv(b)->name, "T_TALK");
                         EXPECT_EQ(asConv(b)->number, -1);
                     }});
    cases.push_back({"conversation EV_PLAYANI_FACE",
                     conv(C::EV_PLAYANI_FACE),
                     {"name"},
                     {"name"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asConv(b)->name, "T_TALK");
                         EXPECT_EQ(asConv(b)->text, "");
                     }});
    cases.push_back({"conversation EV_LOOKAT",
                     conv(C::EV_LOOKAT),
                     {"targetVobName"},
                     {"targetVobName"},
                     [=](oCNpcMessage* b, bool) {
                         EXPECT_EQ(asConv(b)->targetVobName, "Aldo");
                         // The original's name was "T_TALK", but only targetVobName is stored, and
                         // reading copies it into name as well. It keeps its mixed case here,
                         // unlike an animation name.
                         EXPECT_EQ(asConv(b)->name, "Aldo") << "the vob name doubles as name";
                     }});
    cases.push_back(
        {"conversation EV_OUTPUT", conv(C::EV_OUTPUT), {"number"}, {"number"}, [=](oCNpcMessage* b, bool) {
             EXPECT_EQ(asConv(b)->number, 12);
             EXPECT_EQ(asConv(b)->name, "");
         }});
    cases.push_back({"magic",
                     [](zCVob* vob) {
                         auto* m = new oCMsgMagic(oCMsgMagic::EV_MOVE, 3, 1);
                         // A negative level shows that the sign survives each encoding.
                         m->level = -1;
                         m->manaInvested = 5;
                         m->target = vob;
                         return m;
                     },
                     {"what", "level", "removeSymbol"},
                     {"what", "level", "removeSymbol"},
                     [](oCNpcMessage* b, bool) {
                         auto* m = static_cast<oCMsgMagic*>(b);
                         EXPECT_EQ(m->what, 3);
                         EXPECT_EQ(m->level, -1);
                         EXPECT_EQ(m->removeSymbol, 1);
                         // Mana already invested is not archived, so the 5 comes back as 0. The
                         // packed form does carry it.
                         EXPECT_EQ(m->manaInvested, 0);
                     }});
    cases.push_back({"damage",
                     [](zCVob*) {
                         auto* d = new oCMsgDamage(oCMsgDamage::EV_DAMAGE_PER_FRAME);
                         // Only two numbers are set, and the multiplier is left at its default of
                         // 1 to show that an untouched field also passes through the block
                         // unchanged.
                         d->damage_descriptor.totalDamage = 40;
                         d->damage_descriptor.damage[oEDamageIndex_Fire] = 40;
                         return d;
                     },
                     {"damage_descriptor"},
                     {"damage_descriptor"},
                     [](oCNpcMessage* b, bool) {
                         auto* d = static_cast<oCMsgDamage*>(b);
                         EXPECT_EQ(d->damage_descriptor.totalDamage, 40);
                         EXPECT_EQ(d->damage_descriptor.damage[oEDamageIndex_Fire], 40u);
                         EXPECT_EQ(d->damage_descriptor.damageMultiplier, 1.0f);
                     }});
    // The base class adds no entries of its own, so both key lists are empty and there is nothing
    // further to check.
    cases.push_back({"base", [](zCVob*) { return new oCNpcMessage(0); }, {}, {}, [](oCNpcMessage*, bool) {}});
    return cases;
}

TEST(NpcMessageArchive, EveryClassRoundTripsInEachEncodingAndKind) {
    LogCapture log;
    const zCClassDef* vobClass = &zCVob::classDef;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Counted before the test vob exists. The comparison at the end of the pass therefore
        // covers this vob and every vob created while reading the copies.
        const int vobsBefore = vobClass->GetNumLivingObjects();
        // Declared before the message, so if an ASSERT ends the test early the message is
        // destroyed first and the vob it points to is still there.
        Owned<zCVob> vob(new zCVob);
        vob->SetVobName("TARGET");
        Owned<oCNpcMessage> msg(c.make(vob.get()));
        // Both flags start at 0, so setting them separates archives that store them from those
        // that don't. deleted stays 0, and only its key is checked.
        msg->highPriority = 1;
        msg->inUse = 1;

        // keys in order: the sub-type, the flags in save games only, the class's entries
        const Keys flags = {"highPriority", "inUse", "deleted"};
        EXPECT_EQ(KeysOf(Write(msg.get(), zARC_MODE_ASCII, 0)), Join({"subType"}, c.plain));
        // For the weapon case the full order is subType, highPriority, inUse, deleted, targetMode,
        // duringRun, initDone, firstTime.
        EXPECT_EQ(KeysOf(Write(msg.get(), zARC_MODE_ASCII, 1)), Join(Join({"subType"}, flags), c.plain));
        EXPECT_EQ(KeysOf(Write(msg.get(), zARC_MODE_ASCII_PROPS, 0)), Join({"subType"}, c.props));

        // Text, binary and safe binary are each run as plain and as save game. The property
        // encoding is run only without the save-game flag, which makes seven kinds.
        struct Kind {
            zTArchiveMode mode;
            int saveGame;
        } kinds[] = {{zARC_MODE_ASCII, 0},      {zARC_MODE_ASCII, 1},       {zARC_MODE_BINARY, 0},
                     {zARC_MODE_BINARY, 1},     {zARC_MODE_BINARY_SAFE, 0}, {zARC_MODE_BINARY_SAFE, 1},
                     {zARC_MODE_ASCII_PROPS, 0}};
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::to_string(k.mode) + (k.saveGame ? " save game" : ""));
            const std::string bytes = Write(msg.get(), k.mode, k.saveGame);
            Owned<oCNpcMessage> back = Read<oCNpcMessage>(bytes);
            ASSERT_TRUE(back);
            // Read was asked for the base class and accepts any subclass, so the exact class has
            // to be compared here.
            EXPECT_EQ(back->_GetClassDef(), msg->_GetClassDef());
            EXPECT_EQ(back->GetSubType(), msg->GetSubType());
            // Archives other than save games have no flag entries, and the copy keeps the 0 of a
            // new message.
            EXPECT_EQ(back->highPriority, k.saveGame ? 1u : 0u);
            EXPECT_EQ(back->inUse, k.saveGame ? 1u : 0u);
            EXPECT_EQ(back->deleted, 0u);
            c.check(back.get(), k.mode == zARC_MODE_ASCII_PROPS);
            // the copy writes what the original wrote
            EXPECT_EQ(Write(back.get(), k.mode, k.saveGame), bytes);
        }
        // Released by hand before counting, since the owners would otherwise still hold their
        // objects. The copies are already gone, as each ended with its pass of the inner loop.
        msg.reset();
        vob.reset();
        EXPECT_EQ(vobClass->GetNumLivingObjects(), vobsBefore) << "a vob read for a message goes with it";
    }
    // Reading can report a problem and still return an object, so the log is checked as well as
    // the values.
    EXPECT_EQ(log.Count("Fault"), 0);
}

TEST(NpcMessageArchive, AConversationNameReadsUpperCase) {
    // The other cases use animation names already in capitals and could not show the change of
    // case.
    Owned<oCMsgConversation> msg(new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("t_Bow")));
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_ASCII_PROPS})
        EXPECT_EQ(Read<oCMsgConversation>(Write(msg.get(), mode, 0))->name, "T_BOW") << mode;
}

TEST(NpcMessageArchive, ThePropertyViewListsTheSubTypeNames) {
    Owned<oCMsgState> msg(new oCMsgState(oCMsgState::EV_WAIT, 10.0f));
    const std::string props = Write(msg.get(), zARC_MODE_ASCII_PROPS, 0);
    // The number after the colon is the chosen position in the list, counted from 0: EV_STARTSTATE
    // is 0, so EV_WAIT is 1.
    EXPECT_NE(
        props.find("subType=enum;EV_STARTSTATE;EV_WAIT;EV_SETNPCSTOSTATE;EV_SETTIME;EV_APPLYTIMEDOVERLAY:1"),
        std::string::npos)
        << props;
    Owned<oCMsgAttack> attack(new oCMsgAttack);
    const std::string attackProps = Write(attack.get(), zARC_MODE_ASCII_PROPS, 0);
    // Two sub-types after EV_DEFEND have no name, so the list ends in two empty items. They must
    // keep their places, because the stored number is a position in this list. A default message
    // has sub-type 0.
    EXPECT_NE(attackProps.find("EV_STOPAIM;EV_DEFEND;;:0"), std::string::npos)
        << "unnamed sub-types stay empty";
}

// 32-bit little-endian value at a byte offset of the block.
std::uint32_t At(const std::vector<std::uint8_t>& b, int offset) {
    // The top byte is widened to unsigned before the shift. As a plain int, a byte of 0x80 or more
    // shifted by 24 would not fit.
    return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
           (static_cast<std::uint32_t>(b[offset + 3]) << 24);
}
float FloatAt(const std::vector<std::uint8_t>& b, int offset) {
    const std::uint32_t u = At(b, offset);
    // The bits are copied rather than converted: the pattern 0x3F800000 becomes 1.0, not the
    // number 1065353216. memcpy does this without breaking the aliasing rules.
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Each field gets a value of its own, so a field stored at the wrong offset shows up. The pointers
// are set to real objects to prove that the block holds zeros in their places.
TEST(NpcMessageArchive, TheDamageBlockKeepsItsLayoutAndNoAddress) {
    Owned<zCVob> attacker(new zCVob);
    Owned<oCVisualFX> fx(new oCVisualFX);
    Owned<oCMsgDamage> msg(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE));
    // Refers into the message and must not be used after msg.reset() further down.
    oCNpc::oSDamageDescriptor& d = msg->damage_descriptor;
    d.validFields = 0x38F;
    d.attackerVob = attacker.get();
    d.hitVob = attacker.get();
    // The two setters each take a reference to the effect. With the one held by fx that makes the
    // 3 expected below.
    d.SetFXHit(fx.get());
    d.SetVisualFX(fx.get());
    d.visualObject = attacker.get();
    d.spellId = 7;
    d.spellLevel = -1;
    d.damageTypes = oEDamageType_Edge | oEDamageType_Fire;
    d.weaponModes = 2;
    // Counting up from 10 gives each damage type its own number, so the first and last slots (10
    // and 17) prove both the start and the length of the array.
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        d.damage[i] = 10u + static_cast<std::uint32_t>(i);
    d.totalDamage = 25.5f;
    d.damageMultiplier = 2.0f;
    d.hitLocation = zVEC3(1, 2, 3);
    d.auxLocation = zVEC3(4, 5, 6);
    d.fxName = "VOB_BURN";
    d.duration = 3000;
    d.interval = 500;
    d.damagePerInterval = 4;
    d.allowUnconscious = 1;
    d.stateFlags = 0x5;
    d.azimuth = -30;
    d.elevation = 12;
    d.tickCountdown = 250;
    d.realDamage = 11;
    d.effectiveDamage = 9;
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        d.effectiveDamageByType[i] = 100u + static_cast<std::uint32_t>(i);
    EXPECT_EQ(fx->GetRefCtr(), 3);

    // the block in the text archive, decoded
    const std::string text = Write(msg.get(), zARC_MODE_ASCII, 1);
    const std::string key = "damage_descriptor=raw:";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    // Cuts from the end of the key to the end of the line, whichever line ending is used, so only
    // the hex digits are left.
    const std::string hex = text.substr(at + key.size(), text.find_first_of("\r\n", at) - at - key.size());
    // Two hex digits stand for one byte, so 208 bytes take 416 characters. Checking this first
    // keeps the decoding loop inside the string.
    ASSERT_EQ(hex.size(), 2u * 208) << "the stored size";
    std::vector<std::uint8_t> b(208);
    // Digits 2i and 2i+1 form byte i. The value 0x38F is stored low byte first, as 8F 03 00 00,
    // which the helper above turns back into 0x38F.
    for (int i = 0; i < 208; ++i)
        b[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    // True if all the given bytes, counted from the start offset, are zero.
    auto zero = [&](int from, int bytes) {
        for (int i = from; i < from + bytes; ++i)
            if (b[i] != 0) return false;
        return true;
    };
    EXPECT_EQ(At(b, 0x00), 0x38Fu);
    // Five pointers of four bytes each. Attacker, hit vob and hit effect are set in the message,
    // so zeros here mean that they were blanked for storage.
    EXPECT_TRUE(zero(0x04, 20)) << "attacker, character, hit vob, hit effect, weapon";
    EXPECT_EQ(At(b, 0x18), 7u);
    // The spell level of -1 as a 32-bit two's complement number.
    EXPECT_EQ(At(b, 0x1C), 0xFFFFFFFFu);
    // The edge and fire bits together: 4 + 8 = 12.
    EXPECT_EQ(At(b, 0x20), 0x0Cu);
    EXPECT_EQ(At(b, 0x24), 2u);
    EXPECT_EQ(At(b, 0x28), 10u);
    // Damage slot i lies at 0x28 + 4i, so slot 7 is at 0x44 and the total follows directly at
    // 0x48.
    EXPECT_EQ(At(b, 0x44), 17u);
    EXPECT_EQ(FloatAt(b, 0x48), 25.5f);
    EXPECT_EQ(FloatAt(b, 0x4C), 2.0f);
    EXPECT_EQ(FloatAt(b, 0x50), 1.0f);
    // The two positions follow each other, three floats each: the hit location starts at 0x50 and
    // the second at 0x5C, so the z of the second is at 0x64.
    EXPECT_EQ(FloatAt(b, 0x64), 6.0f);
    EXPECT_TRUE(zero(0x68, 20)) << "the effect name's place";
    // The block stores the times, angles and damage results as floats, so 3000 is compared as
    // 3000.0 and not as an integer.
    EXPECT_EQ(FloatAt(b, 0x7C), 3000.0f);
    EXPECT_EQ(FloatAt(b, 0x80), 500.0f);
    EXPECT_EQ(FloatAt(b, 0x84), 4.0f);
    EXPECT_EQ(At(b, 0x88), 1u);
    EXPECT_EQ(At(b, 0x8C), 5u);
    EXPECT_EQ(FloatAt(b, 0x90), -30.0f);
    EXPECT_EQ(FloatAt(b, 0x94), 12.0f);
    EXPECT_EQ(FloatAt(b, 0x98), 250.0f);
    EXPECT_EQ(FloatAt(b, 0x9C), 11.0f);
    EXPECT_EQ(FloatAt(b, 0xA0), 9.0f);
    EXPECT_EQ(At(b, 0xA4), 100u);
    // The effective damage per type starts at 0xA4, and slot 7 is 28 bytes further on.
    EXPECT_EQ(At(b, 0xC0), 107u);
    // The last three pointers end at 0xC4 + 12 = 208, exactly the end of the block.
    EXPECT_TRUE(zero(0xC4, 12)) << "visual object, emitter, effect";

    // read back: every number, no address and no name
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(mode);
        Owned<oCMsgDamage> back = Read<oCMsgDamage>(Write(msg.get(), mode, 1));
        ASSERT_TRUE(back);
        // Pointers and name must be empty in the copy even though the original has them set. The
        // numbers are sampled, taking the last slot of each array.
        const oCNpc::oSDamageDescriptor& r = back->damage_descriptor;
        EXPECT_EQ(r.attackerVob, nullptr);
        EXPECT_EQ(r.attackerNpc, nullptr);
        EXPECT_EQ(r.hitVob, nullptr);
        EXPECT_EQ(r.fxHit, nullptr);
        EXPECT_EQ(r.weapon, nullptr);
        EXPECT_EQ(r.visualObject, nullptr);
        EXPECT_EQ(r.particleEmitter, nullptr);
        EXPECT_EQ(r.visualFX, nullptr);
        EXPECT_EQ(r.fxName, "");
        EXPECT_EQ(r.validFields, 0x38Fu);
        EXPECT_EQ(r.spellLevel, -1);
        EXPECT_EQ(r.damage[7], 17u);
        EXPECT_EQ(r.hitLocation, zVEC3(1, 2, 3));
        EXPECT_EQ(r.auxLocation, zVEC3(4, 5, 6));
        EXPECT_EQ(r.duration, 3000);
        EXPECT_EQ(r.stateFlags, 5u);
        EXPECT_EQ(r.azimuth, -30);
        EXPECT_EQ(r.effectiveDamageByType[7], 107u);
        // The copy is still alive at this point, so an extra reference taken while reading would
        // show as a count above 3.
        EXPECT_EQ(fx->GetRefCtr(), 3) << "reading takes no effect's reference";
    }
    msg.reset();
    EXPECT_EQ(fx->GetRefCtr(), 1) << "the message gave both references back";
}

TEST(NpcMessageArchive, AShortDamageBlockIsReportedAndLeavesTheRestAsItWas) {
    LogCapture log;
    Owned<oCMsgDamage> msg(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE));
    // The multiplier lies at byte 76 and the effective damage at byte 160, so cutting the block to
    // 100 bytes keeps the first and loses the second.
    msg->damage_descriptor.damageMultiplier = 3;
    msg->damage_descriptor.effectiveDamage = 12;
    std::string text = Write(msg.get(), zARC_MODE_ASCII, 0);
    const std::string key = "damage_descriptor=raw:";
    const std::size_t at = text.find(key) + key.size();
    // Two digits per byte: the first 200 are kept and the next 216 removed. The line ending stays,
    // so the rest of the archive can still be parsed.
    text.erase(at + 2 * 100, 2 * 108); // 100 bytes left: up to the effect name
    Owned<oCMsgDamage> back = Read<oCMsgDamage>(text);
    ASSERT_TRUE(back);
    // The short entry is reported once, and reading goes on with the bytes that are there.
    EXPECT_EQ(log.Count("raw entry 'damage_descriptor' holds 100 bytes, 208 asked for"), 1);
    EXPECT_EQ(back->damage_descriptor.damageMultiplier, 3.0f) << "read";
    EXPECT_EQ(back->damage_descriptor.effectiveDamage, 0.0f) << "not in the block: the new message's value";
    EXPECT_EQ(back->damage_descriptor.fxHit, nullptr);
    EXPECT_EQ(back->damage_descriptor.visualFX, nullptr);
}

// ---- packing ---------------------------------------------------------------------------------

using namespace npctest;

// Adds a world to the character fixture. Packed messages carry vobs as reference ids, so the vobs
// a test refers to are placed in this world.
struct NpcMessagePack : NpcTest {
    zCWorld* world = nullptr;
    void SetUp() override {
        // The base set-up runs first and its tear-down last, so the world lives entirely inside
        // the base fixture's lifetime.
        NpcTest::SetUp();
        CompileScripts();
        world = new zCWorld;
    }
    void TearDown() override {
        world->Release();
        NpcTest::TearDown();
    }
    // Packs the message for the host's manager and reads it back.
    template <class T> Owned<T> RoundTrip(T& msg, zCVob* host, std::uint32_t* size = nullptr) {
        // A new buffer for each call, so the position after packing equals the size of this one
        // message.
        zCBuffer buffer(256);
        msg.PackToBuffer(buffer, host->GetEM());
        if (size) *size = buffer.GetPos();
        // Kept before rewinding, because reading moves the same position. Comparing the two
        // afterwards shows whether packing and unpacking agree on the length.
        const std::uint32_t written = buffer.GetPos();
        buffer.SetPosBegin();
        // The new message comes back with a reference that passes to the returned owner. Its class
        // is chosen from the packed data, so it is compared exactly with T.
        zCEventMessage* back = zCEventMessage::CreateFromBuffer(buffer, host->GetEM());
        EXPECT_EQ(buffer.GetPos(), written) << "read as far as written";
        EXPECT_TRUE(back && back->_GetClassDef() == &T::classDef);
        return Owned<T>(static_cast<T*>(back));
    }
};

TEST_F(NpcMessagePack, VobReferencesAndFieldsComeBackThroughTheHostsWorld) {
    oCNpc* npc = New("NPC_PLAIN");
    world->AddVob(npc);
    Owned<zCVob> item(new zCVob);
    world->AddVob(item.get());

    // Messages made only for packing can live on the stack, since RoundTrip borrows them and hands
    // out a separate copy.
    oCMsgUseItem drink(oCMsgUseItem::EV_DRINK, item.get());
    drink.state = 3;
    std::uint32_t size = 0;
    Owned<oCMsgUseItem> d = RoundTrip(drink, npc, &size);
    // Four bytes of leading id, then four for the item reference and four for the state.
    EXPECT_EQ(size, 4u + 8u);
    // The same vob comes back, not a copy as in an archive, because only its id travels and is
    // looked up again.
    EXPECT_EQ(d->item, item.get());
    EXPECT_EQ(d->state, 3);

    oCMsgManipulate use(oCMsgManipulate::EV_USEMOB, zSTRING("BENCH"), 2);
    use.slot = "ZS_LEFTHAND";
    use.targetVob = item.get();
    use.stateEffectCalled = 1;
    Owned<oCMsgManipulate> u = RoundTrip(use, npc, &size);
    // The id takes 4 bytes, the sub-type 2, "BENCH" 5 + 1 for its end mark, "ZS_LEFTHAND" 11 + 1,
    // and the vob reference and two integers 4 each: 36 in all.
    EXPECT_EQ(size, 4u + 2u + 6u + 12u + 4u + 4u + 4u);
    EXPECT_EQ(u->GetSubType(), oCMsgManipulate::EV_USEMOB);
    EXPECT_EQ(u->schemeName, "BENCH");
    EXPECT_EQ(u->slot, "ZS_LEFTHAND");
    EXPECT_EQ(u->targetVob, item.get());
    EXPECT_EQ(u->targetState, 2);
    EXPECT_EQ(u->stateEffectCalled, 1);

    oCMsgMagic invest(oCMsgMagic::EV_INVEST, 5, 1);
    invest.level = 2;
    invest.manaInvested = 10;
    invest.investParam = 4;
    invest.activeSpell = 6;
    invest.target = npc;
    invest.targetPos = zVEC3(7, 8, 9);
    // Packed separately here so that the raw bytes can be examined. A round trip alone would not
    // notice two fields swapped on both the writing and the reading side.
    zCBuffer raw(128);
    invest.PackToBuffer(raw, npc->GetEM());
    // 4 for the id, 2 for the sub-type, 6 × 4 for the integers, 4 for the target reference and 12
    // for the position make 46.
    ASSERT_EQ(raw.GetPos(), 46u);
    const std::uint8_t* p = raw.GetBuffer();
    auto le = [p](int o) {
        return p[o] | p[o + 1] << 8 | p[o + 2] << 16 | static_cast<std::uint32_t>(p[o + 3]) << 24;
    };
    EXPECT_EQ(p[4] | p[5] << 8, oCMsgMagic::EV_INVEST) << "the sub-type again, in two bytes";
    EXPECT_EQ(le(6), 5u) << "what";
    // The archive writes level before removeSymbol, so the two formats differ in order and need
    // separate checks.
    EXPECT_EQ(le(10), 1u) << "removeSymbol before level";
    EXPECT_EQ(le(14), 2u);
    EXPECT_EQ(le(18), 10u);
    EXPECT_EQ(le(22), 4u);
    EXPECT_EQ(le(26), 6u);
    // The target is written as its reference id, not as an address.
    EXPECT_EQ(le(30), npc->GetVobRefID());
    Owned<oCMsgMagic> m = RoundTrip(invest, npc);
    EXPECT_EQ(m->what, 5);
    EXPECT_EQ(m->removeSymbol, 1);
    EXPECT_EQ(m->level, 2);
    EXPECT_EQ(m->manaInvested, 10);
    EXPECT_EQ(m->investParam, 4);
    EXPECT_EQ(m->activeSpell, 6);
    EXPECT_EQ(m->target, npc);
    EXPECT_EQ(m->targetPos, zVEC3(7, 8, 9));

    // the classes without a packed form carry only their id; an empty reference packs as 0
    for (zCEventMessage* plain : std::initializer_list<zCEventMessage*>{
             new oCMsgMovement(oCMsgMovement::EV_GOTOVOB, item.get()), new oCMsgWeapon, new oCMsgState,
             new oCMsgConversation, new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE), new oCNpcMessage}) {
        // Several of these messages have fields or a target set, yet four bytes are all they
        // write, so a receiver gets their class and sub-type but not those fields.
        zCBuffer b(16);
        plain->PackToBuffer(b, npc->GetEM());
        EXPECT_EQ(b.GetPos(), 4u) << plain->_GetClassDef()->GetClassName().ToChar();
        plain->Release();
    }
    oCMsgUseItem empty;
    Owned<oCMsgUseItem> e = RoundTrip(empty, npc);
    EXPECT_EQ(e->item, nullptr);
    // Both vobs leave the world before the test body ends. The item's owner gives up its reference
    // there, while the world itself is released only later, in TearDown.
    world->RemoveVob(item.get());
    world->RemoveVob(npc);
}

// An animation id is valid only for one model, so the packed form carries the name, and the
// receiving host's own model turns it back into an id.
TEST_F(NpcMessagePack, TheHitAnimationTravelsByNameAndComesBackAsTheHostsId) {
    CopyModels();
    oCNpc* hero = NewHuman("NPC_PLAIN");
    world->AddVob(hero);
    zCModel* model = hero->GetModel();
    ASSERT_NE(model, nullptr);
    const int attackId = model->GetAniIDFromAniName(zSTRING("S_1HATTACK"));
    // An id of -1 would make the round trip below look like the case without an animation, so the
    // test stops here if the model lacks it.
    ASSERT_GE(attackId, 0);

    oCMsgAttack attack(oCMsgAttack::EV_ATTACKFORWARD, attackId, 2);
    attack.enableNextHit = 1;
    attack.aimTime = 250;
    zCBuffer raw(128);
    attack.PackToBuffer(raw, hero->GetEM());
    const std::uint8_t* p = raw.GetBuffer();
    // 4 bytes of id, three values of 4 bytes, and the name with its end mark (sizeof counts it, 11
    // here) make 27. The name therefore starts at byte 16.
    EXPECT_EQ(raw.GetPos(), 4u + 12u + sizeof("S_1HATTACK"));
    EXPECT_EQ(std::memcmp(p + 8, "\xFF\xFF\xFF\xFF", 4), 0) << "the next-hit flag as -1";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 16), "S_1HATTACK");
    Owned<oCMsgAttack> back = RoundTrip(attack, hero);
    EXPECT_EQ(back->hitAni, attackId);
    EXPECT_EQ(back->combo, 2);
    // The flag is packed as -1, with all bits set, and reads back as 1 in the message.
    EXPECT_EQ(back->enableNextHit, 1u);
    EXPECT_EQ(back->aimTime, 250);

    // unknown to the host's model, or a host that is no character: no animation
    oCMsgAttack none(oCMsgAttack::EV_ATTACKFORWARD, -1, 0);
    // Without an animation there is no name to look up, and -1 comes back unchanged.
    EXPECT_EQ(RoundTrip(none, hero)->hitAni, -1);
    Owned<zCVob> box(new zCVob);
    world->AddVob(box.get());
    // The same message that worked for the character now loses its animation, because the host is
    // a plain vob.
    EXPECT_EQ(RoundTrip(attack, box.get())->hitAni, -1) << "the name needs a character's model";
    world->RemoveVob(box.get());
    world->RemoveVob(hero);
}

TEST(NpcMessageIntegrity, EveryMessageClassPacksAndArchivesSymmetrically) {
    LogCapture log;
    // Writes its findings to the log and returns nothing used here, so the capture has to exist
    // before the call.
    zCEventMessage::TestClassIntegrity();
    // Each line must appear exactly once and with the expected number of sub-types. A class that
    // was skipped, tested twice or given another sub-type fails here.
    for (const char* cls : {"oCMsgMovement (numSubTypes:18)", "oCMsgConversation (numSubTypes:24)",
                            "oCMsgMagic (numSubTypes:11)", "zCEvMsgCutscene (numSubTypes:4)"})
        EXPECT_EQ(log.Count(std::string("Testing Pack()/Unpack() zCEventMessage: ") + cls), 1) << cls;
    // A mismatch is only logged, so this count is what turns it into a test failure.
    EXPECT_EQ(log.Count("pack/unpack size mismatch"), 0);
}

} // namespace
