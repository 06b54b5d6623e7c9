// Event message ids, packing round trips with vob references and archiving (delivery: the
// event manager's tests).
#include "tests/engine/world/world_support.h"

#include "engine/base/zArchiver.h"
#include "tests/engine/base/arc_memory.h"

#include <cstring>

using namespace worldtest;

namespace {

using EventTest = WorldFixture;

// The id holds the sub type in the upper 16 bits and the class id in the lower 16: 0x00050056
// splits into sub type 5 and class 0x56. CreateFromID goes the other way and hands the caller the
// one reference.
TEST_F(EventTest, MessageIdsAndCreation) {
    zCEventCore core(zEVENT_DAMAGE);
    const std::uint32_t id = core.GetMessageID();
    EXPECT_EQ(id, (5u << 16) | zCEventCore::classDef.GetClassID());
    std::uint16_t cls = 0, sub = 0;
    zCEventMessage::AnalyzeMessageID(0x00050056, cls, sub);
    EXPECT_EQ(cls, 0x56);
    EXPECT_EQ(sub, 5);
    zCEventMessage* made = zCEventMessage::CreateFromID(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->_GetClassDef(), &zCEventCore::classDef);
    EXPECT_EQ(made->GetSubType(), 5);
    EXPECT_EQ(made->GetCutsceneMode(), 0);
    EXPECT_EQ(made->GetRefCtr(), 1);
    made->Release();
}

TEST_F(EventTest, IdsOfOtherClassesAreRefused) {
    LogCapture log;
    // All three ids have sub type 0, so only the class part decides. The first and the last are
    // refused with one log line each, which gives the count of 2 below.
    const std::uint32_t bad[] = {
        zCVob::classDef.GetClassID(),               // no event message
        zCEventMessage::classDef.GetClassID() | 0u, // fine: the base class can be created
        0xFFFFu,                                    // outside the registry
    };
    EXPECT_EQ(zCEventMessage::CreateFromID(bad[0]), nullptr);
    zCEventMessage* base = zCEventMessage::CreateFromID(bad[1]);
    EXPECT_NE(base, nullptr);
    if (base) base->Release();
    EXPECT_EQ(zCEventMessage::CreateFromID(bad[2]), nullptr);
    EXPECT_EQ(log.Count("names no event message class"), 2);
}

// The sizes add up from a 4-byte id and 4 bytes per vob reference. Touch messages carry one
// reference, 4 + 4 = 8, and triggers two, 12. Damage has two references, a 4-byte amount, one byte
// of type and a 12-byte position: 4 + 8 + 4 + 1 + 12 = 29.
TEST_F(EventTest, CorePackSizesAndRoundTrips) {
    // Stands in the world ahead of the vob that is referenced, so an unpacking that simply took
    // the first vob would be noticed.
    RecVob* first = AddBox("FIRST", zVEC3());
    RecVob* host = AddBox("HOST", zVEC3(100, 0, 0));
    RecVob* other = AddBox("OTHER", zVEC3(200, 0, 0));
    RecVob* instigator = AddBox("INST", zVEC3(300, 0, 0));
    struct Case {
        std::uint16_t sub;
        std::uint32_t size;
        bool netRelevant;
    } cases[] = {
        {zEVENT_TRIGGER, 12, true}, {zEVENT_UNTRIGGER, 12, true},  {zEVENT_TOUCH, 8, false},
        {zEVENT_UNTOUCH, 8, false}, {zEVENT_TOUCHLEVEL, 8, false}, {zEVENT_DAMAGE, 29, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        zCEventCore msg(c.sub, other, instigator);
        msg.inflictorVob = instigator;
        msg.damage = 12.5f;
        // 0x1FF needs nine bits; the byte in the buffer keeps the lower eight, and 0xFF comes
        // back.
        msg.damageType = 0x1FF; // eight bits travel
        msg.hitLocation = zVEC3(1, 2, 3);
        EXPECT_EQ(msg.IsNetRelevant() != 0, c.netRelevant);
        zCBuffer buffer(256);
        msg.PackToBuffer(buffer, host->GetEM());
        EXPECT_EQ(buffer.GetPos(), c.size);
        // Reading starts where writing stopped unless the position is set back. The same position
        // after unpacking shows that as many bytes were read as written.
        buffer.SetPosBegin();
        auto* back = static_cast<zCEventCore*>(zCEventMessage::CreateFromBuffer(buffer, host->GetEM()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(buffer.GetPos(), c.size);
        EXPECT_EQ(back->GetSubType(), c.sub);
        EXPECT_EQ(back->otherVob, other) << "the reference names its vob, not the first of the world";
        const bool trigger = c.sub == zEVENT_TRIGGER || c.sub == zEVENT_UNTRIGGER;
        // The instigator is set on every message but packed only for the two trigger kinds; the
        // others come back with none.
        EXPECT_EQ(back->vobInstigator, trigger ? instigator : nullptr);
        if (c.sub == zEVENT_DAMAGE) {
            EXPECT_EQ(back->inflictorVob, instigator);
            EXPECT_EQ(back->damage, 12.5f);
            EXPECT_EQ(back->damageType, 0xFF);
            EXPECT_EQ(back->hitLocation, zVEC3(1, 2, 3));
        }
        back->Release();
    }
    (void)first;
}

// A reference travels as a number and is looked up in the world of the receiving manager's host.
// LONELY is in no world, so the message itself is created but its vob stays null.
TEST_F(EventTest, UnpackingOutsideAWorldGivesNoVobs) {
    RecVob* other = AddBox("OTHER", zVEC3());
    RecVob* lonely = AddBox("LONELY", zVEC3(), 10, false);
    zCEventCore msg(zEVENT_TOUCH, other);
    zCBuffer buffer(64);
    msg.PackToBuffer(buffer, other->GetEM());
    // Bytes 0 to 3 are the message id and 4 to 7 the vob reference. Putting it together byte by
    // byte gives the same value on any platform.
    const std::uint8_t* ref = buffer.GetBuffer() + 4; // little-endian
    const std::uint32_t packed =
        ref[0] | ref[1] << 8 | ref[2] << 16 | static_cast<std::uint32_t>(ref[3]) << 24;
    EXPECT_EQ(packed, other->GetVobRefID());
    EXPECT_NE(other->GetVobRefID(), lonely->GetVobRefID()) << "every vob packs to its own number";
    buffer.SetPosBegin();
    auto* back = static_cast<zCEventCore*>(zCEventMessage::CreateFromBuffer(buffer, lonely->GetEM()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->otherVob, nullptr);
    back->Release();

    zCEventCore none(zEVENT_TOUCH);
    zCBuffer b2(64);
    none.PackToBuffer(b2, other->GetEM());
    EXPECT_EQ(std::memcmp(b2.GetBuffer() + 4, "\0\0\0\0", 4), 0) << "no vob packs as 0";
}

// The whole damage message has 29 bytes. Three are fewer than the id needs; twenty hold the id but
// not all the fields; the last case is long enough for an id but names an unknown class.
TEST_F(EventTest, DamagedBuffersAreRefused) {
    LogCapture log;
    RecVob* host = AddBox("HOST", zVEC3());
    zCEventCore msg(zEVENT_DAMAGE, host);
    zCBuffer full(64);
    msg.PackToBuffer(full, host->GetEM());
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"short id", std::string(reinterpret_cast<const char*>(full.GetBuffer()), 3),
         "too short for a message id"},
        {"cut damage", std::string(reinterpret_cast<const char*>(full.GetBuffer()), 20),
         "ends inside a message"},
        {"foreign class", std::string("\xFF\xFF\x00\x00", 4), "names no event message class"},
    };
    // One capture serves all three cases. Each has its own fault text, so a count of 1 also shows
    // that no case reports another's fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCBuffer b(static_cast<std::uint32_t>(c.bytes.size()));
        b.Write(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        b.SetPosBegin();
        EXPECT_EQ(zCEventMessage::CreateFromBuffer(b, host->GetEM()), nullptr);
        EXPECT_EQ(log.Count(c.fault), 1);
    }
}

// The property mode differs from the other three in two ways: it lists the names of the sub types
// as choices, and it leaves out hitLocation, which therefore reads back as the zero vector.
TEST_F(EventTest, CoreEventArchives) {
    auto* msg = new zCEventCore(zEVENT_DAMAGE);
    msg->damage = 7;
    msg->damageType = 3;
    msg->hitLocation = zVEC3(4, 5, 6);
    const std::string props = arcfix::WriteToMemory(msg, zARC_MODE_ASCII_PROPS);
    EXPECT_NE(props.find("TRIGGER;UNTRIGGER;TOUCH;UNTOUCH;TOUCHLEVEL;DAMAGE"), std::string::npos) << props;
    EXPECT_EQ(props.find("hitLocation"), std::string::npos);
    for (zTArchiveMode mode :
         {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE, zARC_MODE_ASCII_PROPS}) {
        SCOPED_TRACE(mode);
        // Every pass writes the same message afresh and reads a new object, which the loop
        // releases.
        auto* back = static_cast<zCEventCore*>(arcfix::ReadFromMemory(arcfix::WriteToMemory(msg, mode)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetSubType(), zEVENT_DAMAGE);
        EXPECT_EQ(back->damage, 7);
        EXPECT_EQ(back->damageType, 3);
        EXPECT_EQ(back->hitLocation, mode == zARC_MODE_ASCII_PROPS ? zVEC3() : zVEC3(4, 5, 6));
        back->Release();
    }
    const std::string plain = arcfix::WriteToMemory(msg, zARC_MODE_ASCII);
    EXPECT_EQ(plain.find("TOUCHLEVEL"), std::string::npos) << "choices only in properties";
    msg->Release();
}

// The check reports through the log, so the log is what gets examined: it must name zCEventCore
// with its six sub types, the same six as in the pack table above, and contain no mismatch.
TEST(EventIntegrity, PackUnpackCheckFindsNoMismatch) {
    LogCapture log;
    zCEventMessage::TestClassIntegrity();
    EXPECT_EQ(log.Count("D: Testing zCEventMessage derived classes..."), 1);
    EXPECT_GE(log.Count("D: EM: >>> Testing Pack()/Unpack() zCEventMessage: zCEventCore (numSubTypes:6)"), 1);
    EXPECT_EQ(log.Count("pack/unpack size mismatch"), 0);
}

} // namespace
