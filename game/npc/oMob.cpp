/*
 * Implements the base of world objects that can be focused, owned and destroyed, and the message
 * that drives their use. Names are stored as text and resolved through the script parser:
 * Unarchive turns the stored texts into symbol indices and a guild value, and GetName and the
 * ownership tests later work on those. The resolved numbers belong to the scripts loaded at that
 * moment. Destroy acts once and leaves either a broken visual or no object in the world. Pack and
 * Unpack carry the message as four values in a fixed order.
 */
#include "game/npc/oMob.h"

#include <algorithm>
#include <cctype>

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"

zCLASS_DEFINITION(oCMOB, oCVob, 0, 2);
zCLASS_DEFINITION(oCMobMsg, zCEventMessage, 0, 0);

int oCMOB::mobNameConv = 1;
int oCMOB::mobSaveConv = 0;
zCArray<zSTRING> oCMOB::mobList;

oCMOB::oCMOB() {
    SetShowVisual(1);
    type = zVOB_TYPE_MOB;
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
}

oCMOB::~oCMOB() = default;

void oCMOB::SetName(const zSTRING& name) {
    focusNameIndex = parser.GetIndex(name);
}

// Reads the text from the symbol on each call, and gives an empty string when the name is unbound
// or its symbol is no string.
zSTRING oCMOB::GetName() {
    zSTRING text;
    if (focusNameIndex < 0) return text;
    if (zCPar_Symbol* sym = parser.GetSymbol(focusNameIndex); sym && sym->GetType() == zPAR_TYPE_STRING)
        sym->GetValue(text, 0);
    return text;
}

zCModel* oCMOB::GetModel() {
    zCVisual* v = GetVisual();
    if (!v || !zCObject::CheckInheritance(&zCModel::classDef, v->_GetClassDef())) return nullptr;
    return static_cast<zCModel*>(v);
}

// Cuts the visual's name at the first underscore: BENCH_1_OC.ASC gives BENCH. Callers build
// animation names from the result.
zSTRING oCMOB::GetScemeName() {
    zCVisual* v = GetVisual();
    if (!v) return zSTRING();
    const zSTRING& name = v->GetObjectName();
    const int cut = name.Search("_");
    if (cut < 0) return zSTRING();
    return name.Copied(0, cut);
}

void oCMOB::SetVisual(zCVisual* visual) {
    zCVob::SetVisual(visual);
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
}

int oCMOB::CanThisCollideWith(zCVob* vob) {
    return ignoreVobList.IsInList(vob) ? 0 : 1;
}

void oCMOB::InsertInIgnoreList(zCVob* vob) {
    if (!ignoreVobList.IsInList(vob)) ignoreVobList.Insert(vob);
}

void oCMOB::RemoveFromIgnoreList(zCVob* vob) {
    ignoreVobList.Remove(vob);
}

void oCMOB::GetSoundMaterial_AM(int& medium, int& material, int) {
    medium = 2;
    material = GetSoundMaterial();
}

// The guild value falls back to -1 first, so an empty, unknown or non-integer guild matches nobody
// in IsOwnedByGuild.
void oCMOB::SetOwner(const zSTRING& ownerName, const zSTRING& guildName) {
    owner = ownerName;
    ownerGuild = guildName;
    ownerIndex = parser.GetIndex(ownerName);
    ownerGuildValue = -1;
    if (zCPar_Symbol* sym = guildName.IsEmpty() ? nullptr : parser.GetSymbol(guildName);
        sym && (sym->GetType() == zPAR_TYPE_INT))
        sym->GetValue(ownerGuildValue, 0);
}

// An unresolved owner is negative; without the range test it would match a caller that passes -1.
int oCMOB::IsOwnedByNpc(int instance) {
    return ownerIndex >= 0 && ownerIndex == instance ? 1 : 0;
}

int oCMOB::IsOwnedByGuild(int guild) {
    return ownerGuildValue >= 0 && ownerGuildValue == guild ? 1 : 0;
}

int oCMOB::IsOwner(oCNpc* npc) {
    if (!npc) return 0;
    if (IsOwnedByNpc(npc->GetInstance())) return 1;
    return IsOwnedByGuild(npc->GetTrueGuild());
}

void oCMOB::Destroy() {
    if (isDestroyed) return;
    if (zsndMan) zsndMan->StartDestructionSound(this, GetSoundMaterial());
    auto* fx = new zCParticleFX;
    auto* fxVob = new zCVob;
    fxVob->SetCollDetStat(0);
    fxVob->SetCollDetDyn(0);
    fxVob->SetPositionWorld(GetPositionWorld());
    fxVob->SetVisual(fx);
    fxVob->dontWriteIntoArchive = 1;
    // A private copy: the shape mesh must not leak into the shared preset.
    if (fx->SetEmitter(zSTRING("PFX_MOBDESTROY"), 1)) {
        if (zCParticleEmitter* em = fx->GetEmitter()) {
            em->shapeMesh_S = "OC_MOB_CHEST_LARGE.3DS";
            em->UpdateInternals();
        }
        fx->CreateParticles();
    }
    // The creator's references are dropped once the vob has been added; without a world nothing
    // else keeps the effect, and it ends here.
    if (zCWorld* world = GetHomeWorld()) world->AddVob(fxVob);
    fx->Release();
    fxVob->Release();
    isDestroyed = -1;
    if (!visualDestroyed.IsEmpty()) {
        zCVob::SetVisual(visualDestroyed);
        UpdateVisualDependencies();
    } else if (zCWorld* world = GetHomeWorld()) {
        // The removal comes last because the world may hold the last reference to this object;
        // nothing here touches a member after it.
        world->RemoveVob(this);
    }
}

// ---- archive -------------------------------------------------------------------------------------

void oCMOB::Archive(zCArchiver& arc) {
    oCVob::Archive(arc);
    arc.WriteGroupBegin("MOB");
    arc.WriteString("focusName", focusName);
    arc.WriteInt("hitpoints", hitpoints);
    arc.WriteInt("damage", damage);
    arc.WriteBool("moveable", moveable);
    arc.WriteBool("takeable", takeable);
    arc.WriteBool("focusOverride", focusOverride);
    arc.WriteEnum("soundMaterial", "WOOD;STONE;METAL;LEATHER;CLAY;GLAS", GetSoundMaterial());
    arc.WriteString("visualDestroyed", visualDestroyed);
    arc.WriteString("owner", owner);
    arc.WriteString("ownerGuild", ownerGuild);
    arc.WriteGroupEnd("MOB");
    if (!arc.InProperties()) arc.WriteBool("isDestroyed", isDestroyed);
}

void oCMOB::Unarchive(zCArchiver& arc) {
    oCVob::Unarchive(arc);
    arc.ReadString("focusName", focusName);
    // each field keeps the low bits of what was stored
    int v = hitpoints;
    arc.ReadInt("hitpoints", v);
    // Shifts out all but 12 bits and extends the sign, which limits the field to -2048 to 2047:
    // 5000 comes back as 904 and 3000 as -1096.
    hitpoints = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 20) >> 20;
    v = damage;
    arc.ReadInt("damage", v);
    damage = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 20) >> 20;
    v = moveable;
    arc.ReadBool("moveable", v);
    // Looks at the lowest bit, so 1 and -1 both read as set and 2 reads as clear.
    moveable = (v & 1) ? -1 : 0;
    v = takeable;
    arc.ReadBool("takeable", v);
    takeable = (v & 1) ? -1 : 0;
    v = focusOverride;
    arc.ReadBool("focusOverride", v);
    focusOverride = (v & 1) ? -1 : 0;
    v = static_cast<int>(soundMaterial);
    arc.ReadEnum("soundMaterial", v);
    soundMaterial = static_cast<std::uint32_t>(v) & 7;
    arc.ReadString("visualDestroyed", visualDestroyed);
    arc.ReadString("owner", owner);
    arc.ReadString("ownerGuild", ownerGuild);
    if (!arc.InProperties()) {
        v = isDestroyed;
        arc.ReadBool("isDestroyed", v);
        isDestroyed = (v & 1) ? -1 : 0;
        // Resolves the two texts just read, so it has to come after them.
        SetOwner(owner, ownerGuild);
    }
    if (!mobNameConv) {
        SetName(focusName);
        return;
    }
    if (focusName.IsEmpty()) return;
    const zSTRING constant = MakeNameConstant(focusName);
    SetName(constant);
    if (mobSaveConv) WriteNameConstant(constant, focusName);
}

zSTRING oCMOB::MakeNameConstant(const zSTRING& focusName) {
    zSTRING name = focusName;
    if (name.Search("MOBNAME_") < 0) name = zSTRING("MOBNAME_") + name;
    name.Upper();
    std::string s = name.ToStdString();
    // The signed cast makes bytes from 128 up negative on every platform, so an accented letter in
    // a one-byte code page becomes an underscore just like a blank or a hyphen.
    for (char& c : s)
        if (static_cast<signed char>(c) <= 32 || c == '-') c = '_';
    return zSTRING(s);
}

// The constant is entered in mobList before the file is touched, so a second object of the same
// name writes nothing, and a failed write is not tried again in this run.
void oCMOB::WriteNameConstant(const zSTRING& constant, const zSTRING& focusName) {
    // a name the script compiler would not take as one word is not written
    for (char c : constant.ToStdString())
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return;
    for (int i = 0; i < mobList.GetNum(); i++)
        if (mobList[i] == constant) return;
    mobList.InsertEnd(constant);
    const zSTRING dir = zoptions ? zoptions->GetDirString(DIR_SCRIPTS) : zSTRING();
    const zSTRING path = dir + "MOBSI.D";
    // what the file held, then one more line; script strings know no escapes, so a quote
    // becomes an apostrophe and a line break a blank
    std::string content;
    // A missing or unreadable file leaves content empty, and the new line then becomes the whole
    // file.
    if (zFILE* in = zfactory ? zfactory->CreateZFile(path) : nullptr) {
        if (in->Exists() && in->Open(false) == 0) {
            const long size = in->Size();
            if (size > 0) {
                content.resize(static_cast<std::size_t>(size));
                // Cuts the buffer to what was really read; a negative result counts as 0 bytes.
                content.resize(static_cast<std::size_t>(std::max(0L, in->Read(content.data(), size))));
            }
            in->Close();
        }
        delete in;
    }
    std::string text;
    for (char c : focusName.ToStdString()) {
        if (c == '"') c = '\'';
        if (c == '\n' || c == '\r') c = ' ';
        text += c;
    }
    content += "CONST STRING " + constant.ToStdString() + " = \"" + text + "\"\n";
    zFILE::WriteReplacing(path, content.data(), content.size());
}

// ---- message -------------------------------------------------------------------------------------

zSTRING oCMobMsg::MD_GetSubTypeString(int index) {
    // Indexed by subtype, so the order must follow TMobMsgSubType: index 2 gives
    // EV_ENDINTERACTION, and an index outside 0 to 5 an empty string.
    static const char* const names[] = {"EV_STARTINTERACTION", "EV_STARTSTATECHANGE", "EV_ENDINTERACTION",
                                        "EV_UNLOCK",           "EV_LOCK",             "EV_CALLSCRIPT"};
    return index >= 0 && index < 6 ? zSTRING(names[index]) : zSTRING();
}

// Unpack reads four 32-bit values in this order; a change here needs the same change there. A
// missing character is written as 0.
void oCMobMsg::Pack(zCBuffer& buffer, zCEventManager*) {
    // 1 is the id the engine gives every vob
    buffer.WriteBool(npc ? 1 : 0, 32);
    buffer.WriteBool(from, 32);
    buffer.WriteBool(to, 32);
    buffer.WriteBool(flag ? -1 : 0, 32);
}

// The character comes back through the host's world by the engine's vob id.
void oCMobMsg::Unpack(zCBuffer& buffer, zCEventManager* em) {
    const int ref = buffer.ReadBool(32);
    // The cast leaves npc null when the id does not lead to a character, so whoever handles the
    // message has to allow for null.
    npc = dynamic_cast<oCNpc*>(UnpackVobRef(static_cast<std::uint32_t>(ref), em));
    from = buffer.ReadBool(32);
    const int t = buffer.ReadBool(32);
    // Keeps the low 31 bits and extends their sign, so the -1 that stands for leaving survives the
    // trip through the narrower field.
    to = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) << 1) >> 1;
    flag = static_cast<std::uint32_t>(buffer.ReadBool(32)) & 1;
}
