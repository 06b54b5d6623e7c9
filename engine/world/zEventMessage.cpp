/*
 * Gives event messages a binary form for buffers and a named form for archives. PackToBuffer
 * writes a 32-bit id made of class and subtype, then the virtual Pack adds the fields.
 * CreateFromBuffer reads the id, creates an object of that class, sets its subtype and calls
 * Unpack, which has to read the same fields in the same order. Vobs travel as reference numbers
 * and are searched for in the world of the receiving manager's host. TestClassIntegrity runs this
 * round trip for the message classes that can be created and warns when the byte counts differ.
 */
#include "engine/world/zEventMessage.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cstring>

zCLASS_DEFINITION(zCEventMessage, zCObject, 0, 1);
zCLASS_DEFINITION(zCEventCore, zCEventMessage, 0, 0);

namespace {
// Lowest byte first, whatever the machine's own order: 0x00050025 is written as 25 00 05 00.
void WriteU32(zCBuffer& b, std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    b.Write(bytes, 4);
}

std::uint32_t ReadU32(zCBuffer& b) {
    std::uint8_t bytes[4] = {};
    b.Read(bytes, 4);
    // The top byte is widened to unsigned before the shift, because a value such as 0x80 would
    // otherwise reach the sign bit of an int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Indexed by subtype, so the order must follow the zEVENT_ constants.
const char* const kCoreNames[zEVENT_CORE_NUM_SUBTYPES] = {"TRIGGER", "UNTRIGGER",  "TOUCH",
                                                          "UNTOUCH", "TOUCHLEVEL", "DAMAGE"};
} // namespace

// ---- zCEventMessage ---------------------------------------------------------------------

void zCEventMessage::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    zSTRING choices;
    // The choice text is built only for property display, as names joined by semicolons:
    // "TRIGGER;UNTRIGGER;TOUCH" and so on. The value itself is the subtype number, so renumbering
    // subtypes changes the meaning of stored messages.
    if (arc.InProperties())
        for (int i = 0; i < MD_GetNumOfSubTypes(); ++i) {
            if (i > 0) choices += ";";
            choices += MD_GetSubTypeString(i);
        }
    arc.WriteEnum("subType", choices, subType);
}

void zCEventMessage::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    subType = static_cast<std::uint16_t>(arc.ReadEnum("subType"));
}

void zCEventMessage::Pack(zCBuffer&, zCEventManager*) {}
void zCEventMessage::Unpack(zCBuffer&, zCEventManager*) {}

// Subtype in the upper 16 bits, class id in the lower: subtype 5 of class 37 gives 5 * 65536 + 37
// = 327717. The class id has to fit into 16 bits, or it would spill into the subtype.
std::uint32_t zCEventMessage::GetMessageID() const {
    return (static_cast<std::uint32_t>(subType) << 16) + _GetClassDef()->GetClassID();
}

void zCEventMessage::AnalyzeMessageID(std::uint32_t id, std::uint16_t& classID, std::uint16_t& sub) {
    classID = static_cast<std::uint16_t>(id & 0xFFFF);
    sub = static_cast<std::uint16_t>(id >> 16);
}

zCEventMessage* zCEventMessage::CreateFromID(std::uint32_t id) {
    std::uint16_t classID = 0, sub = 0;
    AnalyzeMessageID(id, classID, sub);
    // An id from a damaged buffer must not create an object of some other class.
    zCClassDef* def = classID < zCClassDef::GetNum() ? zCClassDef::classDefList.GetSafe(classID) : nullptr;
    if (!def || def->IsAbstract() || !zCObject::CheckInheritance(&zCEventMessage::classDef, def)) {
        zERR_FAULT("D: EM: message id " + zSTRING(static_cast<unsigned int>(id)) +
                   " names no event message class that can be created");
        return nullptr;
    }
    // The cast checks nothing at run time; it relies on the inheritance test above.
    auto* msg = static_cast<zCEventMessage*>(def->CreateNewInstance());
    // Must be set before Unpack runs, since zCEventCore::Unpack picks the fields to read by
    // subtype.
    if (msg) msg->subType = sub;
    return msg;
}

void zCEventMessage::PackToBuffer(zCBuffer& buffer, zCEventManager* em) {
    WriteU32(buffer, GetMessageID());
    Pack(buffer, em);
}

// Returns null when the id cannot be read, names no usable class, or the fields end early.
// Otherwise the caller gets a message to release.
zCEventMessage* zCEventMessage::CreateFromBuffer(zCBuffer& buffer, zCEventManager* em) {
    const std::uint32_t id = ReadU32(buffer);
    if (buffer.HasError()) {
        zERR_FAULT("D: EM: message buffer too short for a message id");
        return nullptr;
    }
    zCEventMessage* msg = CreateFromID(id);
    if (!msg) return nullptr;
    msg->Unpack(buffer, em);
    // Unpack reports nothing itself, so the buffer's error state is tested afterwards and a
    // half-filled message is released, not returned.
    if (buffer.HasError()) {
        zERR_FAULT("D: EM: message buffer ends inside a message of class " +
                   msg->_GetClassDef()->GetClassName());
        msg->Release();
        return nullptr;
    }
    return msg;
}

// 0 stands for no vob, and UnpackVobRef turns it back into null.
std::uint32_t zCEventMessage::PackVobRef(zCVob* vob) {
    return vob ? vob->GetVobRefID() : 0;
}

zCVob* zCEventMessage::UnpackVobRef(std::uint32_t ref, zCEventManager* em) {
    if (!ref || !em) return nullptr;
    zCVob* host = em->GetHostVob();
    if (!host || !host->GetHomeWorld()) return nullptr;
    // the vob of that reference number in the receiver's world (the world's identifier search
    // knows no numbers of vobs)
    zCVob* found = nullptr;
    // Goes through the whole vob tree for each reference; the test on found keeps the first match
    // but does not end the traversal. Without a match the result is null.
    host->GetHomeWorld()->GetGlobalVobTree().ForEachNode([&](zCTree<zCVob>* n) {
        if (!found && n->GetData() && n->GetData()->GetVobRefID() == ref) found = n->GetData();
    });
    return found;
}

namespace {
// Uses the pass number as the subtype and raises numPasses, never lowering it, to the class's
// subtype count, which asks for one pass per subtype.
void PrepareMessageForTest(zCObject* object, int pass, zCClassDef* classDef, int& numPasses) {
    if (!zCObject::CheckInheritance(&zCEventMessage::classDef, classDef)) return;
    auto* msg = static_cast<zCEventMessage*>(object);
    if (msg->MD_GetNumOfSubTypes() > numPasses) numPasses = msg->MD_GetNumOfSubTypes();
    msg->SetSubType(static_cast<std::uint16_t>(pass));
}
} // namespace

void zCEventMessage::TestClassIntegrity() {
    zERR_WARNING("D: Testing zCEventMessage derived classes...");
    zCArchiverGeneric::TestClassIntegrity(&PrepareMessageForTest);
    // Serves as host for the test managers and is not added to a world here. The test compares
    // byte counts, not field values.
    zCVob* vob = new zCVob;
    for (int i = 0; i < zCClassDef::GetNum(); ++i) {
        zCClassDef* def = zCClassDef::classDefList.GetSafe(i);
        if (!def || def->IsAbstract() || !zCObject::CheckInheritance(&zCEventMessage::classDef, def))
            continue;
        // The subtype count comes from a virtual method, so an instance is needed just to ask for
        // it.
        auto* probe = static_cast<zCEventMessage*>(def->CreateNewInstance());
        if (!probe) continue;
        const int numSubTypes = probe->MD_GetNumOfSubTypes();
        probe->Release();
        if (numSubTypes > 0)
            zERR_WARNING("D: EM: >>> Testing Pack()/Unpack() zCEventMessage: " + def->GetClassName() +
                         " (numSubTypes:" + zSTRING(numSubTypes) + ")");
        // A class without subtypes still gets one round, with subtype 0.
        for (int s = 0; s < (numSubTypes > 0 ? numSubTypes : 1); ++s) {
            auto* msg = static_cast<zCEventMessage*>(def->CreateNewInstance());
            msg->SetSubType(static_cast<std::uint16_t>(s));
            zCEventManager* em = zfactory->CreateEventManager(vob);
            if (!em) em = zCEventManager::CreateDefault(vob);
            zCBuffer buffer(65536);
            msg->PackToBuffer(buffer, em);
            // The position after packing is the number of bytes written; rewinding lets the same
            // buffer be read from its start.
            const std::uint32_t written = buffer.GetPos();
            buffer.SetPosBegin();
            zCEventMessage* back = CreateFromBuffer(buffer, em);
            const std::uint32_t read = buffer.GetPos();
            if (written != read)
                zERR_WARNING("D: EM: pack/unpack size mismatch, written: " +
                             zSTRING(static_cast<unsigned int>(written)) +
                             ", read: " + zSTRING(static_cast<unsigned int>(read)));
            // The id alone takes 4 bytes, so a total of 4 means Pack added nothing.
            if (written <= 4)
                zERR_WARNING(
                    "D: EM: suspicious: message has 0 databytes, causes: a) intentionally, b) pack/unpack "
                    "missing ?");
            if (back) back->Release();
            em->Release();
            msg->Release();
        }
    }
    vob->Release();
}

// ---- zCEventCore ------------------------------------------------------------------------

zSTRING zCEventCore::MD_GetSubTypeString(int index) {
    if (index < 0 || index >= zEVENT_CORE_NUM_SUBTYPES) return zSTRING();
    return kCoreNames[index];
}

// Touch, untouch and touch level give 0; triggers, untriggers and damage give 1.
int zCEventCore::IsNetRelevant() {
    return (subType >= zEVENT_TOUCH && subType <= zEVENT_TOUCHLEVEL) ? 0 : 1;
}

void zCEventCore::Clear() {
    otherVob = vobInstigator = inflictorVob = nullptr;
    damage = 0;
    damageType = 0;
    hitLocation = zVEC3();
}

// The subtype decides the layout, and Unpack must mirror each branch. A touch takes 8 bytes, the
// id and one vob reference; a trigger takes 12, with the instigator added.
void zCEventCore::Pack(zCBuffer& buffer, zCEventManager* em) {
    zCEventMessage::Pack(buffer, em);
    WriteU32(buffer, PackVobRef(otherVob));
    if (subType == zEVENT_TRIGGER || subType == zEVENT_UNTRIGGER) WriteU32(buffer, PackVobRef(vobInstigator));
    if (subType == zEVENT_DAMAGE) {
        WriteU32(buffer, PackVobRef(inflictorVob));
        buffer.WriteFloat(damage);
        // Only the low byte travels: a damageType of 0x102 arrives as 2.
        buffer.WriteByte(static_cast<std::uint8_t>(damageType & 0xFF));
        buffer.WriteFloat(hitLocation.x);
        buffer.WriteFloat(hitLocation.y);
        buffer.WriteFloat(hitLocation.z);
    }
}

void zCEventCore::Unpack(zCBuffer& buffer, zCEventManager* em) {
    zCEventMessage::Unpack(buffer, em);
    // Fields that the subtype does not carry end up null or zero instead of keeping old values.
    Clear();
    otherVob = UnpackVobRef(ReadU32(buffer), em);
    if (subType == zEVENT_TRIGGER || subType == zEVENT_UNTRIGGER)
        vobInstigator = UnpackVobRef(ReadU32(buffer), em);
    if (subType == zEVENT_DAMAGE) {
        inflictorVob = UnpackVobRef(ReadU32(buffer), em);
        damage = buffer.ReadFloat();
        damageType = buffer.ReadByte();
        hitLocation.x = buffer.ReadFloat();
        hitLocation.y = buffer.ReadFloat();
        hitLocation.z = buffer.ReadFloat();
    }
}

// The vob pointers are not archived; after Unarchive they are null because of its Clear.
void zCEventCore::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    arc.WriteGroupBegin("DAMAGE");
    arc.WriteFloat("damage", damage);
    arc.WriteByte("damageType", static_cast<std::uint8_t>(damageType & 0xFF));
    if (!arc.InProperties()) arc.WriteVec3("hitLocation", hitLocation.x, hitLocation.y, hitLocation.z);
    arc.WriteGroupEnd("DAMAGE");
}

void zCEventCore::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    Clear();
    damage = arc.ReadFloat("damage");
    damageType = arc.ReadByte("damageType");
    // Mirrors Archive, which leaves the hit location out for property display. If the vector
    // cannot be read, the value set by Clear stays.
    if (!arc.InProperties()) {
        float xyz[3] = {0, 0, 0};
        if (arc.ReadVec3Floats("hitLocation", xyz)) hitLocation = zVEC3(xyz[0], xyz[1], xyz[2]);
    }
}
