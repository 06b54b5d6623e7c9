#pragma once
// Event messages: what one object asks a vob to do, queued on the vob's event manager and
// handed to its OnMessage. A message names its class and a 16-bit sub-type (together the
// message id), packs into a byte buffer and archives. zCEventCore carries the engine's own
// trigger, touch and damage events. Reference counted; main thread only.

#include "engine/base/zBuffer.h"
#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

#include <cstdint>

class zCEventManager;
class zCVob;

enum zTTimeBehavior : int { TBZero = 0, TBFix = 1, TBUnknown = 2, TBAssembled = 3 };

class zCEventMessage : public zCObject {
    zCLASS_DECLARATION(zCEventMessage)
public:
    zCEventMessage() = default;
    explicit zCEventMessage(std::uint16_t subType) : subType(subType) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    virtual int IsOverlay() { return 0; }
    virtual int IsNetRelevant() { return 0; }
    virtual int IsHighPriority() { return 0; }
    // A job stays at the head of the queue until it marks itself deleted.
    virtual int IsJob() { return 0; }
    virtual int GetIgnoreCutsceneMode() { return 0; }
    virtual void Delete() {}
    virtual int IsDeleteable() { return 1; }
    virtual int IsDeleted() { return 0; }
    virtual void SetCutsceneMode(int on) { inCutsceneMode = on; }
    virtual int GetCutsceneMode() { return inCutsceneMode; }
    virtual int MD_GetNumOfSubTypes() { return 0; }
    virtual zSTRING MD_GetSubTypeString(int) { return zSTRING(); }
    virtual zSTRING MD_GetVobRefName() { return zSTRING(); }
    virtual void MD_SetVobRefName(const zSTRING&) {}
    virtual void MD_SetVobParam(zCVob*) {}
    virtual zTTimeBehavior MD_GetTimeBehavior() { return TBZero; }
    virtual float MD_GetMinTime() { return 0; }
    // The class's own fields after the id; the manager's host resolves vob references.
    virtual void Pack(zCBuffer& buffer, zCEventManager* em);
    virtual void Unpack(zCBuffer& buffer, zCEventManager* em);

    std::uint16_t GetSubType() const { return subType; }
    void SetSubType(std::uint16_t t) { subType = t; }
    // Sub-type in the high 16 bits, class id in the low 16.
    std::uint32_t GetMessageID() const;
    static void AnalyzeMessageID(std::uint32_t id, std::uint16_t& classID, std::uint16_t& subType);
    // A new message (one reference for the caller) of the class and sub-type of the id, or
    // null (logged) when the class is no creatable event-message class.
    static zCEventMessage* CreateFromID(std::uint32_t id);
    // The id as 4 little-endian bytes, then Pack.
    void PackToBuffer(zCBuffer& buffer, zCEventManager* em);
    // Reads an id and unpacks the message; null (logged) for an unknown class or a short buffer.
    static zCEventMessage* CreateFromBuffer(zCBuffer& buffer, zCEventManager* em);
    // Developer check: every event-message class archives and packs symmetrically.
    static void TestClassIntegrity();

    // The number a vob reference packs to (0 for none), and its way back through the host's
    // world (null when unknown or when the host is in no world).
    static std::uint32_t PackVobRef(zCVob* vob);
    static zCVob* UnpackVobRef(std::uint32_t ref, zCEventManager* em);

    std::uint16_t subType = 0;
    int inCutsceneMode = 0;
};

enum zTEventCoreSubType : std::uint16_t {
    zEVENT_TRIGGER = 0,
    zEVENT_UNTRIGGER = 1,
    zEVENT_TOUCH = 2,
    zEVENT_UNTOUCH = 3,
    zEVENT_TOUCHLEVEL = 4,
    zEVENT_DAMAGE = 5,
    zEVENT_CORE_NUM_SUBTYPES = 6
};

// Trigger, touch and damage events. Holds no references on its vobs.
class zCEventCore : public zCEventMessage {
    zCLASS_DECLARATION(zCEventCore)
public:
    zCEventCore() = default;
    explicit zCEventCore(std::uint16_t subType) : zCEventMessage(subType) {}
    zCEventCore(std::uint16_t subType, zCVob* other, zCVob* instigator = nullptr)
        : zCEventMessage(subType), otherVob(other), vobInstigator(instigator) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsNetRelevant() override;
    int MD_GetNumOfSubTypes() override { return zEVENT_CORE_NUM_SUBTYPES; }
    zSTRING MD_GetSubTypeString(int index) override;
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;
    void Clear();

    zCVob* otherVob = nullptr;
    zCVob* vobInstigator = nullptr;
    float damage = 0;
    int damageType = 0;
    zCVob* inflictorVob = nullptr;
    zVEC3 hitLocation;
};
