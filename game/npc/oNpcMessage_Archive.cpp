// The character messages in archives (cutscene blocks, property views, save games), in their
// packed form, and as an editor or the cutscene player sees them (the MD_ descriptions).

#include "game/npc/oNpcMessage.h"

#include "engine/base/zArchiver.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"

namespace {

// The character the manager serves, or null.
oCNpc* HostCharacter(zCEventManager* em) {
    // Both a missing manager and a manager without a host give null, as does a host that isn't a
    // character. The class check must come before the static_cast, which checks nothing itself.
    zCVob* host = em ? em->GetHostVob() : nullptr;
    if (!host || !zCObject::CheckInheritance(&oCNpc::classDef, host->_GetClassDef())) return nullptr;
    return static_cast<oCNpc*>(host);
}

// The character's model as its visual (a shrunk character has none: nothing is restored for a
// packed name).
zCModel* ModelOf(oCNpc* npc) {
    // Accepts a null character, so the result of HostCharacter can be passed straight in. Callers
    // have to handle null, since a visual of another class is no model.
    zCVisual* visual = npc ? npc->GetVisual() : nullptr;
    if (!visual || !zCObject::CheckInheritance(&zCModel::classDef, visual->_GetClassDef())) return nullptr;
    return static_cast<zCModel*>(visual);
}

void PackInt(zCBuffer& b, int v) {
    // Despite its name, WriteBool is given a width of 32 bits here, so the whole integer is
    // written and not just a truth value. UnpackInt must read the same width, or every later field
    // in the buffer would shift.
    b.WriteBool(v, 32);
}
int UnpackInt(zCBuffer& b) {
    return b.ReadBool(32);
}
void PackVob(zCBuffer& b, zCVob* vob) {
    // A vob travels as a reference number and not as a pointer. The casts between signed and
    // unsigned only let it share the integer helpers, and reading it back needs the event manager
    // to resolve the number.
    PackInt(b, static_cast<int>(zCEventMessage::PackVobRef(vob)));
}
zCVob* UnpackVob(zCBuffer& b, zCEventManager* em) {
    return zCEventMessage::UnpackVobRef(static_cast<std::uint32_t>(UnpackInt(b)), em);
}

void ReadFlagBit(zCArchiver& arc, const char* name, int current, int& out) {
    // Starting from the current value means that a read which leaves out untouched keeps the flag.
    // The flags are bit-fields and can't be bound to an int reference, so callers pass a plain int
    // and copy it back.
    out = current;
    arc.ReadBool(name, out);
    // The value is brought to 0 or 1 before it goes into a one-bit field. A stored 2 would
    // otherwise keep only its lowest bit and turn into 0.
    out = out ? 1 : 0;
}

} // namespace

// ---- the base ------------------------------------------------------------------------------

void oCNpcMessage::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    // Outside save games, the flags aren't written. Unarchive makes the same test, so a message
    // read from any other archive keeps the flags it already had.
    if (!arc.InSaveGame()) return;
    arc.WriteBool("highPriority", highPriority);
    arc.WriteBool("inUse", inUse);
    arc.WriteBool("deleted", deleted);
}

void oCNpcMessage::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    int v = 0;
    ReadFlagBit(arc, "highPriority", highPriority, v);
    highPriority = static_cast<std::uint32_t>(v);
    ReadFlagBit(arc, "inUse", inUse, v);
    inUse = static_cast<std::uint32_t>(v);
    ReadFlagBit(arc, "deleted", deleted, v);
    deleted = static_cast<std::uint32_t>(v);
}

zCVob* oCNpcMessage::ReadVobReference(zCArchiver& arc, const char* name) {
    zCVob* vob = arc.ReadObjectAs<zCVob>(name);
    if (!vob) return nullptr;
    // There is one slot for a held vob, so a second successful read releases the first and a
    // message can keep just one vob this way. Reading the same vob twice is fine, because the new
    // reference is already held when the old one goes. When nothing is read, the earlier reference
    // stays.
    if (m_readReference) m_readReference->Release();
    m_readReference = vob;
    return vob;
}

// ---- movement ------------------------------------------------------------------------------

void oCMsgMovement::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    switch (subType) {
    case EV_GOROUTE:
    case EV_GOTOFP:
    case EV_BEAMTO:
        arc.WriteString("targetName", targetName);
        break;
    case EV_GOTOVOB:
    case EV_TURNTOVOB:
    case EV_TURNAWAY:
    case EV_WHIRLAROUND:
        // A property view gets only the vob's name; other archives get the object and then the
        // name. Unarchive repeats this test so that both sides agree on the entries.
        if (!arc.InProperties()) arc.WriteObject("targetVob", targetVob);
        arc.WriteString("targetVobName", targetVobName);
        break;
    case EV_GOTOPOS:
    case EV_TURNTOPOS:
    case EV_JUMP:
        arc.WriteVec3("targetPos", targetPos.x, targetPos.y, targetPos.z);
        break;
    case EV_TURN:
        arc.WriteFloat("angle", angle);
        break;
    case EV_SETWALKMODE:
        arc.WriteInt("targetMode", targetMode);
        break;
    default:
        break;
    }
}

void oCMsgMovement::Unarchive(zCArchiver& arc) {
    // The base part must be read first because it brings the sub-type, and the switch below
    // depends on it to choose the entries.
    oCNpcMessage::Unarchive(arc);
    // The route isn't archived, so one left from earlier use is deleted. targetVob is cleared
    // before the read because ReadVobReference may release the vob it pointed to, and because
    // sub-types without a vob entry must not keep an old target.
    SetRoute(nullptr);
    targetVob = nullptr;
    switch (subType) {
    case EV_GOROUTE:
    case EV_GOTOFP:
    case EV_BEAMTO:
        arc.ReadString("targetName", targetName);
        break;
    case EV_GOTOVOB:
    case EV_TURNTOVOB:
    case EV_TURNAWAY:
    case EV_WHIRLAROUND:
        if (!arc.InProperties()) targetVob = ReadVobReference(arc, "targetVob");
        arc.ReadString("targetVobName", targetVobName);
        break;
    case EV_GOTOPOS:
    case EV_TURNTOPOS:
    case EV_JUMP:
        arc.ReadVec3("targetPos", targetPos);
        break;
    case EV_TURN:
        arc.ReadFloat("angle", angle);
        break;
    case EV_SETWALKMODE:
        arc.ReadInt("targetMode", targetMode);
        break;
    default:
        break;
    }
}

zSTRING oCMsgMovement::MD_GetVobRefName() {
    // These three keep their target in targetName, which is also what Archive stores for them, so
    // there is no vob name to report.
    if (subType == EV_GOROUTE || subType == EV_GOTOFP || subType == EV_BEAMTO) return zSTRING();
    return targetVobName;
}

zTTimeBehavior oCMsgMovement::MD_GetTimeBehavior() {
    switch (subType) {
    case EV_GOTOPOS:
    case EV_GOTOVOB:
    case EV_GOROUTE:
    case EV_JUMP:
    case EV_WHIRLAROUND:
    case EV_STANDUP:
    case EV_GOTOFP:
        return TBUnknown;
    default:
        return TBZero;
    }
}

// ---- weapons and attacks -------------------------------------------------------------------

void oCMsgWeapon::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    arc.WriteInt("targetMode", targetMode);
    // Property views get targetMode alone, and the three progress flags are left out. The reading
    // side must return at the same point. useFist, showMagicCircle and ani are in neither form, so
    // a message keeps its own values for them.
    if (arc.InProperties()) return;
    arc.WriteBool("duringRun", duringRun);
    arc.WriteBool("initDone", initDone);
    arc.WriteBool("firstTime", firstTime);
}

void oCMsgWeapon::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    arc.ReadInt("targetMode", targetMode);
    if (arc.InProperties()) return;
    int v = 0;
    ReadFlagBit(arc, "duringRun", duringRun, v);
    duringRun = static_cast<std::uint32_t>(v);
    ReadFlagBit(arc, "initDone", initDone, v);
    initDone = static_cast<std::uint32_t>(v);
    ReadFlagBit(arc, "firstTime", firstTime, v);
    firstTime = static_cast<std::uint32_t>(v);
}

void oCMsgAttack::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    arc.WriteInt("combo", combo);
    if (!arc.InProperties()) arc.WriteBool("enableNextHit", enableNextHit);
}

void oCMsgAttack::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    arc.ReadInt("combo", combo);
    if (arc.InProperties()) return;
    int v = 0;
    ReadFlagBit(arc, "enableNextHit", enableNextHit, v);
    enableNextHit = static_cast<std::uint32_t>(v);
}

void oCMsgAttack::Pack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Pack(buffer, em);
    PackInt(buffer, combo);
    // The flag goes out as a full integer, -1 when set. Unpack accepts any non-zero value as set.
    PackInt(buffer, enableNextHit ? -1 : 0);
    buffer.WriteFloat(aimTime);
    zSTRING aniName;
    // The animation number is replaced by its name, looked up in the host's model, so that the
    // reading side can find the number in its own host's model. The name stays empty when hitAni
    // is -1, the host has no model or the model doesn't know the number. An empty name is still
    // written, because the reader expects a string here.
    if (hitAni != -1)
        if (zCModel* model = ModelOf(HostCharacter(em)))
            if (zCModelAni* ani = model->GetAniFromAniID(hitAni)) aniName = ani->GetAniName();
    buffer.WriteString(aniName);
}

void oCMsgAttack::Unpack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Unpack(buffer, em);
    combo = UnpackInt(buffer);
    enableNextHit = UnpackInt(buffer) != 0 ? 1 : 0;
    aimTime = buffer.ReadFloat();
    // The name is taken from the buffer even if there is no host, so that the read position ends
    // up behind this message.
    const zSTRING aniName = buffer.ReadString();
    if (oCNpc* npc = HostCharacter(em)) {
        zCModel* model = ModelOf(npc);
        // With a character as host, a missing model or an empty name resets hitAni to -1. Without
        // one, hitAni keeps the value it had.
        hitAni = model && !aniName.IsEmpty() ? model->GetAniIDFromAniName(aniName) : -1;
    }
}

// ---- drinking ------------------------------------------------------------------------------

void oCMsgUseItem::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    arc.WriteObject("item", item);
}

void oCMsgUseItem::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    // The item is a plain pointer that the base keeps alive through the read's reference. If the
    // archive yields no vob, item becomes null.
    item = ReadVobReference(arc, "item");
}

void oCMsgUseItem::Pack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Pack(buffer, em);
    // The item goes first and state second, and Unpack must follow this order. ani isn't packed.
    PackVob(buffer, item);
    PackInt(buffer, state);
}

void oCMsgUseItem::Unpack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Unpack(buffer, em);
    item = UnpackVob(buffer, em);
    state = UnpackInt(buffer);
}

// ---- states --------------------------------------------------------------------------------

void oCMsgState::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    if (subType == EV_WAIT || subType == EV_APPLYTIMEDOVERLAY) {
        arc.WriteFloat("time", time);
    } else if (subType == EV_SETTIME) {
        // EV_SETTIME keeps its hour in the field that otherwise holds the script function. For
        // 8:30, function is 8 and minute is 30, stored as "hour" 8 and "minute" 30. Sub-types
        // outside these two branches add nothing to the base entries.
        arc.WriteInt("hour", function);
        arc.WriteInt("minute", minute);
    }
}

void oCMsgState::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    if (subType == EV_WAIT || subType == EV_APPLYTIMEDOVERLAY) {
        arc.ReadFloat("time", time);
    } else if (subType == EV_SETTIME) {
        arc.ReadInt("hour", function);
        arc.ReadInt("minute", minute);
    }
}

float oCMsgState::MD_GetMinTime() {
    switch (subType) {
    case EV_WAIT:
        // The time is held in milliseconds and reported in seconds, so a wait of 1500 gives 1.5.
        return time * 0.001f;
    case EV_STARTSTATE:
    case EV_SETNPCSTOSTATE:
    case EV_SETTIME:
        return 0.0f;
    default:
        return 3.0f;
    }
}

// ---- manipulation --------------------------------------------------------------------------

namespace {
// Archive and Unarchive both ask this function, so a sub-type added here is written and read
// alike. EV_TAKEVOB isn't listed because both return before they ask.
bool ManipulateHasScheme(std::uint16_t sub) {
    switch (sub) {
    case oCMsgManipulate::EV_DROPVOB:
    case oCMsgManipulate::EV_USEMOB:
    case oCMsgManipulate::EV_USEITEM:
    case oCMsgManipulate::EV_CALLSCRIPT:
    case oCMsgManipulate::EV_EQUIPITEM:
    case oCMsgManipulate::EV_USEITEMTOSTATE:
    case oCMsgManipulate::EV_TAKEMOB:
    case oCMsgManipulate::EV_DROPMOB:
        return true;
    default:
        return false;
    }
}
bool ManipulateHasState(std::uint16_t sub) {
    return sub == oCMsgManipulate::EV_USEMOB || sub == oCMsgManipulate::EV_USEITEMTOSTATE;
}
} // namespace

void oCMsgManipulate::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    if (subType == EV_TAKEVOB) {
        arc.WriteString("targetVobName", targetVobName);
        return;
    }
    // EV_USEMOB and EV_USEITEMTOSTATE pass both tests and store the scheme name and then the
    // state. The reading side keeps the same order. slot and targetVob are only carried by the
    // packed form.
    if (ManipulateHasScheme(subType)) arc.WriteString("schemeName", schemeName);
    if (ManipulateHasState(subType)) arc.WriteInt("targetState", targetState);
}

void oCMsgManipulate::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    if (subType == EV_TAKEVOB) {
        arc.ReadString("targetVobName", targetVobName);
        return;
    }
    if (ManipulateHasScheme(subType)) arc.ReadString("schemeName", schemeName);
    if (ManipulateHasState(subType)) arc.ReadInt("targetState", targetState);
}

zSTRING oCMsgManipulate::MD_GetVobRefName() {
    // This is the list of sub-types with a scheme name except for EV_CALLSCRIPT, which falls to
    // the default and reports targetVobName.
    switch (subType) {
    case EV_DROPVOB:
    case EV_USEMOB:
    case EV_USEITEM:
    case EV_EQUIPITEM:
    case EV_USEITEMTOSTATE:
    case EV_TAKEMOB:
    case EV_DROPMOB:
        return zSTRING();
    default:
        return targetVobName;
    }
}

zTTimeBehavior oCMsgManipulate::MD_GetTimeBehavior() {
    switch (subType) {
    case EV_TAKEVOB:
    case EV_DROPVOB:
    case EV_THROWVOB:
    case EV_USEMOB:
    case EV_USEITEM:
    case EV_USEITEMTOSTATE:
    case EV_TAKEMOB:
    case EV_DROPMOB:
        // How long these take is reported as unknown, even though MD_GetMinTime gives 6 seconds
        // for every sub-type.
        return TBUnknown;
    default:
        return TBZero;
    }
}

void oCMsgManipulate::Pack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Pack(buffer, em);
    // The sub-type is part of this class's own data, and Unpack overwrites the one the message was
    // built with. IsNetRelevant depends on it, so its answer can change after unpacking.
    buffer.WriteWord(subType);
    buffer.WriteString(schemeName);
    buffer.WriteString(slot);
    PackVob(buffer, targetVob);
    PackInt(buffer, targetState);
    buffer.WriteBool(stateEffectCalled, 32);
}

void oCMsgManipulate::Unpack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Unpack(buffer, em);
    subType = buffer.ReadWord();
    schemeName = buffer.ReadString();
    slot = buffer.ReadString();
    targetVob = UnpackVob(buffer, em);
    targetState = UnpackInt(buffer);
    stateEffectCalled = buffer.ReadBool(32);
}

// ---- conversation --------------------------------------------------------------------------

namespace {
bool ConversationHasText(std::uint16_t sub) {
    return sub == oCMsgConversation::EV_PLAYANISOUND || sub == oCMsgConversation::EV_PLAYSOUND ||
           sub == oCMsgConversation::EV_CUTSCENE;
}
bool ConversationHasName(std::uint16_t sub) {
    // Every sub-type with a text also has a name, so EV_CUTSCENE, for instance, stores "text" and
    // then "name", while EV_PLAYANI stores only "name".
    return ConversationHasText(sub) || sub == oCMsgConversation::EV_PLAYANI ||
           sub == oCMsgConversation::EV_OUTPUTSVM || sub == oCMsgConversation::EV_PLAYANI_FACE;
}
bool ConversationHasVobName(std::uint16_t sub) {
    // None of these four is in the name list above. That matters in Unarchive, where the vob's
    // name is copied into name and would otherwise replace one just read.
    return sub == oCMsgConversation::EV_LOOKAT || sub == oCMsgConversation::EV_WAITTILLEND ||
           sub == oCMsgConversation::EV_POINTAT || sub == oCMsgConversation::EV_QUICKLOOK;
}
} // namespace

void oCMsgConversation::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    if (ConversationHasText(subType)) arc.WriteString("text", text);
    if (ConversationHasName(subType)) arc.WriteString("name", name);
    // For a wait, this name is all that is stored here; the watched message in refObject isn't
    // archived.
    if (ConversationHasVobName(subType)) arc.WriteString("targetVobName", targetVobName);
    if (subType == EV_OUTPUT) arc.WriteInt("number", number);
}

void oCMsgConversation::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    if (ConversationHasText(subType)) arc.ReadString("text", text);
    if (ConversationHasName(subType)) {
        arc.ReadString("name", name);
        // Names are upper case after a read, so a message written again may differ in case from
        // the archive it came from.
        name.Upper();
    }
    if (ConversationHasVobName(subType)) {
        arc.ReadString("targetVobName", targetVobName);
        // After a read, name and targetVobName hold the same text, without the upper-casing the
        // other names get. A later MD_SetVobRefName changes only targetVobName.
        name = targetVobName;
    }
    if (subType == EV_OUTPUT) arc.ReadInt("number", number);
}

zTTimeBehavior oCMsgConversation::MD_GetTimeBehavior() {
    switch (subType) {
    case EV_PLAYANISOUND:
    case EV_PLAYANI:
    case EV_PLAYSOUND:
    case EV_QUICKLOOK:
        return TBFix;
    case EV_LOOKAT:
    case EV_STOPLOOKAT:
    case EV_STOPPOINTAT:
    case EV_POINTAT:
        return TBAssembled;
    case EV_OUTPUT:
    case EV_OUTPUTSVM:
    case EV_CUTSCENE:
    case EV_WAITTILLEND:
    case EV_ASK:
    case EV_WAITFORQUESTION:
        return TBUnknown;
    default:
        return TBZero;
    }
}

float oCMsgConversation::MD_GetMinTime() {
    switch (subType) {
    case EV_PLAYANISOUND:
    case EV_PLAYSOUND:
    case EV_SNDPLAY: {
        // Without a sound system, the length counts as 0, which leads to the estimate from the
        // text just as a sound without a known length does. A sound of 2500 ms gives 2.5 seconds.
        const float ms = zsound ? zsound->GetPlayingTimeMSEC(name) : 0.0f;
        if (ms > 0) return ms * 0.001f;
        // The estimate is one second plus a sixth of a second for each character: 30 characters
        // give 6 seconds, and an empty text gives 1.
        return static_cast<float>(text.Length()) * 0.16666667f + 1.0f;
    }
    case EV_PLAYANI:
        // refObject can also hold a watched message, so its class is checked before the cast.
        // Without an animation the result is the fixed 3 seconds.
        if (refObject && zCObject::CheckInheritance(&zCModelAni::classDef, refObject->_GetClassDef())) {
            const auto* ani = static_cast<const zCModelAni*>(refObject);
            // an animation without a rate cannot say how long it plays
            if (ani->fpsRate > 0) return static_cast<float>(ani->numFrames) / ani->fpsRate;
        }
        return 3.0f;
    case EV_LOOKAT:
    case EV_CUTSCENE:
    case EV_POINTAT:
        return 1.0f;
    case EV_OUTPUT:
    case EV_OUTPUTSVM:
        return 2.0f;
    default:
        return 0.0f;
    }
}

// ---- magic ---------------------------------------------------------------------------------

void oCMsgMagic::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    // An archive holds only these three values. The mana, the invest parameter, the active spell
    // and the target are left to the packed form, so reading an archive doesn't change them.
    arc.WriteInt("what", what);
    arc.WriteInt("level", level);
    arc.WriteBool("removeSymbol", removeSymbol);
}

void oCMsgMagic::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    arc.ReadInt("what", what);
    arc.ReadInt("level", level);
    arc.ReadBool("removeSymbol", removeSymbol);
}

void oCMsgMagic::Pack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Pack(buffer, em);
    buffer.WriteWord(subType);
    // The order in this list is the buffer's layout and must match the pointer list in Unpack. All
    // six are 32-bit integers, so swapping two on one side would go unnoticed and just exchange
    // their values.
    for (int v : {what, removeSymbol, level, manaInvested, investParam, activeSpell})
        PackInt(buffer, v);
    PackVob(buffer, target);
    buffer.WriteFloat(targetPos.x);
    buffer.WriteFloat(targetPos.y);
    buffer.WriteFloat(targetPos.z);
}

void oCMsgMagic::Unpack(zCBuffer& buffer, zCEventManager* em) {
    oCNpcMessage::Unpack(buffer, em);
    subType = buffer.ReadWord();
    // Writes through pointers to the members, in the order in which Pack sent them. The target and
    // its position follow, and the target needs the event manager to be resolved.
    for (int* v : {&what, &removeSymbol, &level, &manaInvested, &investParam, &activeSpell})
        *v = UnpackInt(buffer);
    target = UnpackVob(buffer, em);
    targetPos.x = buffer.ReadFloat();
    targetPos.y = buffer.ReadFloat();
    targetPos.z = buffer.ReadFloat();
}

// ---- damage --------------------------------------------------------------------------------

void oCMsgDamage::Archive(zCArchiver& arc) {
    oCNpcMessage::Archive(arc);
    std::uint8_t block[oCNpc::oSDamageDescriptor::kStoredSize];
    // The descriptor is first turned into a block of fixed size, so the archive entry doesn't
    // depend on how the compiler lays out the class in memory.
    damage_descriptor.Store(block);
    arc.WriteRaw("damage_descriptor", block, sizeof(block));
}

void oCMsgDamage::Unarchive(zCArchiver& arc) {
    oCNpcMessage::Unarchive(arc);
    // a missing or short block leaves the numbers the message had
    std::uint8_t block[oCNpc::oSDamageDescriptor::kStoredSize];
    // Filling the block first also gives Load defined bytes to work on. Without it, a read that
    // delivers nothing would leave Load with uninitialised stack memory.
    damage_descriptor.Store(block);
    arc.ReadRaw("damage_descriptor", block, sizeof(block));
    damage_descriptor.Load(block);
}
