// The vob record of world files and save games: the packed 83-byte "dataRaw" form (save games
// and binary archives) and the verbose form of ASCII level files. Every vob subclass opens its
// own record with this one.

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Layout by byte offset: box mins 0, maxs 12, position 24, rotation 36, flag bytes 72, 73 and 74,
// visualAniModeStrength 75, vobFarClipZScale 79, which ends at 83. Writer and reader use these
// offsets as plain numbers, so a change has to be made in both.
constexpr int kPackedSize = 83;

// Little-endian field writers and readers over the raw record, independent of the host.
void PutFloat(std::uint8_t* at, float f) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(f);
    at[0] = static_cast<std::uint8_t>(u);
    at[1] = static_cast<std::uint8_t>(u >> 8);
    at[2] = static_cast<std::uint8_t>(u >> 16);
    at[3] = static_cast<std::uint8_t>(u >> 24);
}
float GetFloat(const std::uint8_t* at) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more shifted by
    // 24 would reach the sign bit.
    const std::uint32_t u = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    return std::bit_cast<float>(u);
}

void PutBox(std::uint8_t* at, const zTBBox3D& box) {
    for (int i = 0; i < 3; ++i) {
        PutFloat(at + 4 * i, box.mins[i]);
        PutFloat(at + 12 + 4 * i, box.maxs[i]);
    }
}
void GetBox(const std::uint8_t* at, zTBBox3D& box) {
    for (int i = 0; i < 3; ++i) {
        box.mins[i] = GetFloat(at + 4 * i);
        box.maxs[i] = GetFloat(at + 12 + 4 * i);
    }
}
// The upper 3x3 of the transform, row by row.
void PutRotation(std::uint8_t* at, const zMAT4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            PutFloat(at + 4 * (r * 3 + c), m[r][c]);
}
void GetRotation(const std::uint8_t* at, zMAT4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = GetFloat(at + 4 * (r * 3 + c));
}

// How far a stored rotation may be from orthonormal: what float rounding over a game leaves.
constexpr float kRotationTolerance = 1e-3f;

// The vob's own axes are the columns: 0 right, 1 up, 2 facing. The translation is column 3.
zVEC3 Column(const zMAT4& m, int c) {
    return zVEC3(m[0][c], m[1][c], m[2][c]);
}
void SetColumn(zMAT4& m, int c, const zVEC3& v) {
    for (int r = 0; r < 3; ++r)
        m[r][c] = v[r];
}
zVEC3 Cross(const zVEC3& a, const zVEC3& b) {
    return zVEC3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const zVEC3& a, const zVEC3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// v made of length 1, and its length (as large as a float holds): scaled by its largest
// component first, so that no square overflows. Length 0 below 1e-6.
zVEC3 UnitOf(const zVEC3& v, float& length) {
    // For (3e30, 4e30, 0) big is 4e30, s is (0.75, 1, 0) and l is 1.25, so the length is 5e30; the
    // square of 4e30 itself would not fit a float.
    const float big = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(big > 1e-6f)) {
        length = 0;
        return zVEC3(0, 0, 0);
    }
    const zVEC3 s = v * (1.0f / big);
    const float l = std::sqrt(Dot(s, s));
    length = l * big;
    return s * (1.0f / l);
}

// A vob's stored placement must be a rotation: one that is not finite or has no direction left
// is refused with the read (a vob placed by it would leave the world); one a little off
// orthonormal, or mirrored, is made a rotation again around its facing and up directions, with
// a warning.
void CheckPlacement(zCArchiver& arc, zMAT4& m, const zSTRING& vobName) {
    // Four columns, so the position is checked along with the rotation. This comes first because
    // the products below mean nothing with infinite or NaN values.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m[r][c])) {
                arc.RefuseRead("D: VOB: the placement of vob \"" + vobName + "\" is not finite");
                return;
            }
    const zVEC3 axes[3] = {Column(m, 0), Column(m, 1), Column(m, 2)};
    // The triple product is 1 for a proper rotation and -1 for a mirrored one. The negated
    // comparisons here and below also catch NaN, which a direct <= 0 would let through.
    bool off = !(Dot(Cross(axes[0], axes[1]), axes[2]) > 0); // mirrored (or overflowing)
    // j starts at i, so three squared lengths are held against 1 and three angles against 0. An
    // axis of length 1.001 gives about 1.002 and counts as off.
    for (int i = 0; i < 3 && !off; ++i)
        for (int j = i; j < 3 && !off; ++j)
            off = !(std::fabs(Dot(axes[i], axes[j]) - (i == j ? 1.0f : 0.0f)) <= kRotationTolerance);
    if (!off) return;
    // the facing (third column) first, the up direction made square to it, the right from both
    float atLen = 0, upLen = 0;
    const zVEC3 at = UnitOf(axes[2], atLen);
    // Taking away the part of up that lies along the facing leaves the part square to it: up (0,
    // 1, 0.1) with facing (0, 0, 1) becomes (0, 1, 0). Parallel axes leave nothing, and the check
    // below refuses them.
    const zVEC3 up = UnitOf(axes[1] - at * Dot(axes[1], at), upLen);
    if (!(atLen > 1e-3f) || !(upLen > 1e-3f)) {
        arc.RefuseRead("D: VOB: the rotation of vob \"" + vobName + "\" is singular");
        return;
    }
    // The stored right axis is not used, which is how a mirrored matrix loses its mirroring; up
    // (0, 1, 0) x facing (0, 0, 1) gives right (1, 0, 0).
    SetColumn(m, 0, Cross(up, at));
    SetColumn(m, 1, up);
    SetColumn(m, 2, at);
    zERR_WARNING("D: VOB: the rotation of vob \"" + vobName +
                 "\" was not orthonormal; made a rotation again");
}

bool IsParticleEffect(zCVisual* visual) {
    if (!visual) return false;
    const zCClassDef* pfx = zCClassDef::GetClassDef("zCParticleFX");
    return pfx && zCObject::CheckInheritance(pfx, visual->_GetClassDef());
}

} // namespace

// ---- writing ----------------------------------------------------------------------------

void zCVob::Archive(zCArchiver& arc) {
    const int saveGame = arc.InSaveGame();
    if (saveGame || arc.InBinaryMode())
        ArchivePacked(arc, saveGame);
    else
        ArchiveVerbose(arc, saveGame);
    if (!saveGame) return;
    arc.WriteByte("sleepMode", sleepingMode);
    // Game time differs between saving and loading, so the time left is stored: due at 90000 and
    // saved at 60000 writes 30000, which loaded at 5000 gives 35000. FLT_MAX stands for no timer
    // and is kept as it is.
    const float left = nextOnTimer < FLT_MAX ? nextOnTimer - ztimer.GetTotalTimeF() : FLT_MAX;
    arc.WriteFloat("nextOnTimer", left);
    // Unarchive reads the body under the same condition, so physicsEnabled has to be known from
    // the vob record by then.
    if (physicsEnabled) GetRigidBody()->Archive(arc);
}

void zCVob::ArchivePacked(zCArchiver& arc, int saveGame) {
    const zSTRING& presetName = GetVobPresetName();
    const zSTRING visualName = visual ? visual->GetVisualName() : zSTRING();

    std::uint8_t raw[kPackedSize] = {};
    PutBox(raw, bbox3D);
    const zVEC3 pos = trafoObjToWorld.GetTranslation();
    PutFloat(raw + 24, pos.x);
    PutFloat(raw + 28, pos.y);
    PutFloat(raw + 32, pos.z);
    PutRotation(raw + 36, trafoObjToWorld);
    // Bit 0 showVisual, 1-2 visualCamAlign, 3 collDetStat, 4 collDetDyn, 5 staticVob, 6-7
    // dynShadow. A visible static vob with both collision flags and nothing else is 1 + 8 + 16 +
    // 32 = 57.
    raw[72] = static_cast<std::uint8_t>(showVisual | visualCamAlign << 1 | collDetStat << 3 |
                                        collDetDyn << 4 | staticVob << 5 | dynShadow << 6);
    // This byte tells the reader which entries follow the raw block. The writes below test the
    // same bits, so bits, writes and the reads in UnarchivePacked have to stay in step and in
    // order.
    raw[73] = static_cast<std::uint8_t>((presetName.Length() > 0) | (GetVobName().Length() > 0) << 1 |
                                        (visualName.Length() > 0) << 2 | (visual != nullptr) << 3 |
                                        (ai != nullptr) << 4 | (eventManager != nullptr) << 5 |
                                        physicsEnabled << 6);
    // zbias has five bits, so 33 would come back as 1. Mode 1, zbias 3 and ambient give 1 + 12 +
    // 128 = 141.
    raw[74] = static_cast<std::uint8_t>((visualAniMode & 3) | (zbias & 31) << 2 | isAmbient << 7);
    PutFloat(raw + 75, visualAniModeStrength);
    PutFloat(raw + 79, vobFarClipZScale);

    arc.WriteInt("pack", 1);
    arc.WriteRaw("dataRaw", raw, kPackedSize);
    if (raw[73] & 0x01) arc.WriteString("presetName", presetName);
    if (raw[73] & 0x02) arc.WriteString("vobName", GetVobName());
    if (raw[73] & 0x04) arc.WriteString("visual", visualName);
    if (raw[73] & 0x08) arc.WriteObject("visual", visual);
    if (raw[73] & 0x10) arc.WriteObject("ai", ai);
    // Bit 5 is set outside save games too, but the manager itself goes only into save games; the
    // reader tests both conditions.
    if (saveGame && (raw[73] & 0x20)) arc.WriteObject(eventManager);
}

void zCVob::ArchiveVerbose(zCArchiver& arc, int saveGame) {
    arc.WriteGroupBegin("Internals");
    arc.WriteInt("pack", 0);
    arc.WriteString("presetName", GetVobPresetName());
    std::uint8_t box[24];
    PutBox(box, bbox3D);
    arc.WriteRawFloat("bbox3DWS", box, sizeof(box));
    std::uint8_t rot[36];
    PutRotation(rot, trafoObjToWorld);
    arc.WriteRaw("trafoOSToWSRot", rot, sizeof(rot));
    arc.WriteVec3("trafoOSToWSPos", trafoObjToWorld.GetTranslation());
    arc.WriteGroupEnd("Internals");

    arc.WriteGroupBegin("Vob");
    arc.WriteString("vobName", GetVobName());
    arc.WriteString("visual", visual ? visual->GetVisualName() : zSTRING());
    arc.WriteBool("showVisual", showVisual);
    arc.WriteEnum("visualCamAlign", "NONE;YAW;FULL", visualCamAlign);
    arc.WriteEnum("visualAniMode", "NONE;WIND;WIND2", visualAniMode);
    arc.WriteFloat("visualAniModeStrength", visualAniModeStrength);
    arc.WriteFloat("vobFarClipZScale", vobFarClipZScale);
    arc.WriteBool("cdStatic", collDetStat);
    arc.WriteBool("cdDyn", collDetDyn);
    arc.WriteBool("staticVob", staticVob);
    arc.WriteEnum("dynShadow", "DS_NONE;DS_BLOB", dynShadow);
    arc.WriteInt("zbias", zbias);
    arc.WriteBool("isAmbient", isAmbient);
    arc.WriteGroupEnd("Vob");

    // Written even when null: this form has no presence bits, and the reader asks for both entries
    // every time.
    arc.WriteObject("visual", visual);
    arc.WriteObject("ai", ai);
    if (saveGame) {
        arc.WriteObject(eventManager);
        arc.WriteBool("physicsEnabled", physicsEnabled);
    }
}

// ---- reading ----------------------------------------------------------------------------

void zCVob::Unarchive(zCArchiver& arc) {
    nextOnTimer = FLT_MAX;
    const int saveGame = arc.InSaveGame();
    int pack = 0;
    arc.ReadInt("pack", pack);
    if (pack)
        UnarchivePacked(arc, saveGame, pack);
    else
        UnarchiveVerbose(arc, saveGame);

    if (saveGame) {
        std::uint8_t mode = sleepingMode;
        arc.ReadByte("sleepMode", mode);
        SetSleepingMode(static_cast<zTVobSleepingMode>(mode > 2 ? 0 : mode));
        float left = FLT_MAX;
        arc.ReadFloat("nextOnTimer", left);
        nextOnTimer = left < FLT_MAX ? left + ztimer.GetTotalTimeF() : FLT_MAX;
        if (physicsEnabled) GetRigidBody()->Unarchive(arc);
    }

    // Done last, when placement, box and flags of the vob have been read.
    if (visual) UpdateVisualDependencies();
}

void zCVob::UnarchiveVisualName(const zSTRING& name) {
    if (name.IsEmpty()) return;
    if (type == zVOB_TYPE_LEVEL_COMPONENT) {
        // s_matUsageDefault is static and shared, so it is 0 just while the level's visual is set
        // and is put back for whatever loads afterwards.
        const std::uint8_t usage = zCMaterial::s_matUsageDefault;
        zCMaterial::s_matUsageDefault = 0;
        SetVisual(name);
        zCMaterial::s_matUsageDefault = usage;
    } else {
        SetVisual(name);
    }
    if (IsParticleEffect(visual)) {
        // The stored box is replaced by a point at the vob's position, so the transform has to be
        // read before the visual's name. The BSP leaves are told because the box changed.
        bbox3D.mins = bbox3D.maxs = trafoObjToWorld.GetTranslation();
        zCBspBase::UpdateVobBoxInLeafs(this);
    }
}

void zCVob::UnarchiveVisualAndAI(zCArchiver& arc, bool readVisualObject, bool readAI) {
    if (readVisualObject) {
        // A visual already set from its name takes the entry's data in place. Otherwise the entry
        // creates one: SetVisual keeps its own reference and the one from the reader is released.
        // The AI below follows the same pattern.
        zCVisual* const had = visual;
        if (had) {
            arc.ReadObject("visual", visual);
        } else if (zCVisual* v = arc.ReadObjectAs<zCVisual>("visual")) {
            SetVisual(v);
            v->Release();
        } else if (arc.RefusedClass()) {
            zERR_WARNING("D: (zCVob::Unarchive): the visual entry of '" + GetVobName() + "' holds no visual");
        }
    }
    if (readAI) {
        zCAIBase* const had = ai;
        if (had) {
            arc.ReadObject("ai", ai);
        } else if (zCAIBase* a = arc.ReadObjectAs<zCAIBase>("ai")) {
            SetAI(a);
            a->Release();
        } else if (arc.RefusedClass()) {
            zERR_WARNING("D: (zCVob::Unarchive): the ai entry of '" + GetVobName() + "' holds no AI");
        }
    }
}

void zCVob::UnarchiveEventManager(zCArchiver& arc, bool packed) {
    if (packed && eventManager) {
        arc.ReadObject(eventManager);
        return;
    }
    // Reading needs a manager to read into, so GetEM supplies one when the vob has none. If
    // nothing was stored, that new one is taken away again; a manager the vob already had is kept.
    zCEventManager* const had = eventManager;
    zCEventManager* em = had ? had : GetEM();
    zCObject* read = em ? arc.ReadObject(em) : nullptr;
    if (!read && em && !had) {
        // Nothing stored: the vob stays without a manager.
        eventManager = nullptr;
        em->SetHostVob(nullptr);
        em->Release();
    }
}

void zCVob::UnarchivePacked(zCArchiver& arc, int saveGame, int) {
    // raw[73] stays 0, so without a record no name, visual or AI entry is read, and in a save game
    // physics is turned off.
    std::uint8_t raw[kPackedSize] = {};
    // A missing record leaves the vob's own values.
    PutFloat(raw + 24, trafoObjToWorld[0][3]);
    PutFloat(raw + 28, trafoObjToWorld[1][3]);
    PutFloat(raw + 32, trafoObjToWorld[2][3]);
    PutRotation(raw + 36, trafoObjToWorld);
    PutBox(raw, bbox3D);
    raw[72] = static_cast<std::uint8_t>(showVisual | visualCamAlign << 1 | collDetStat << 3 |
                                        collDetDyn << 4 | staticVob << 5 | dynShadow << 6);
    raw[74] = static_cast<std::uint8_t>((visualAniMode & 3) | (zbias & 31) << 2 | isAmbient << 7);
    PutFloat(raw + 75, visualAniModeStrength);
    PutFloat(raw + 79, vobFarClipZScale);
    arc.ReadRaw("dataRaw", raw, kPackedSize);

    GetBox(raw, bbox3D);
    zCBspBase::UpdateVobBoxInLeafs(this);
    trafoObjToWorld.SetTranslation(zVEC3(GetFloat(raw + 24), GetFloat(raw + 28), GetFloat(raw + 32)));
    GetRotation(raw + 36, trafoObjToWorld);

    const std::uint8_t b0 = raw[72], b1 = raw[73], b2 = raw[74];
    if (b1 & 0x01) SetVobPresetName(arc.ReadString("presetName"));
    if (b1 & 0x02) SetVobName(arc.ReadString("vobName"));
    // Comes after the name, which the messages quote, and before the local copy and the visual,
    // which use the placement.
    CheckPlacement(arc, trafoObjToWorld, GetVobName());
    if (!homeWorld && trafoLocal) *trafoLocal = trafoObjToWorld;
    if (b1 & 0x04) UnarchiveVisualName(arc.ReadString("visual"));

    showVisual = b0 & 1;
    visualCamAlign = (b0 >> 1) & 3;
    SetCollDetStat((b0 >> 3) & 1);
    SetCollDetDyn((b0 >> 4) & 1);
    staticVob = (b0 >> 5) & 1;
    dynShadow = (b0 >> 6) & 3;
    visualAniMode = static_cast<zTAnimationMode>(b2 & 3);
    zbias = (b2 >> 2) & 31;
    isAmbient = (b2 >> 7) & 1;
    visualAniModeStrength = GetFloat(raw + 75);
    vobFarClipZScale = GetFloat(raw + 79);

    UnarchiveVisualAndAI(arc, (b1 & 0x08) != 0, (b1 & 0x10) != 0);
    if (saveGame) {
        if (b1 & 0x20) UnarchiveEventManager(arc, true);
        // Has to run before Unarchive looks at physicsEnabled to decide whether a rigid body
        // follows.
        SetPhysicsEnabled((b1 >> 6) & 1);
    }
}

void zCVob::UnarchiveVerbose(zCArchiver& arc, int saveGame) {
    SetVobPresetName(arc.ReadString("presetName"));
    std::uint8_t box[24];
    // The buffer starts with the present box, so a missing entry puts the same values back;
    // rotation, position and name below work alike.
    PutBox(box, bbox3D);
    arc.ReadRawFloat("bbox3DWS", box, sizeof(box));
    GetBox(box, bbox3D);
    zCBspBase::UpdateVobBoxInLeafs(this);
    std::uint8_t rot[36];
    PutRotation(rot, trafoObjToWorld);
    arc.ReadRaw("trafoOSToWSRot", rot, sizeof(rot));
    GetRotation(rot, trafoObjToWorld);
    zVEC3 pos = trafoObjToWorld.GetTranslation();
    arc.ReadVec3("trafoOSToWSPos", pos);
    trafoObjToWorld.SetTranslation(pos);

    zSTRING name = GetVobName();
    arc.ReadString("vobName", name);
    SetVobName(name);
    CheckPlacement(arc, trafoObjToWorld, name);
    if (!homeWorld && trafoLocal) *trafoLocal = trafoObjToWorld;
    UnarchiveVisualName(arc.ReadString("visual"));

    // value is loaded with the present setting before each read, so a missing entry changes
    // nothing. The masks keep two bits: a stored 5 becomes 1.
    int value = showVisual;
    arc.ReadBool("showVisual", value);
    showVisual = value ? 1 : 0;
    value = visualCamAlign;
    arc.ReadEnum("visualCamAlign", value);
    visualCamAlign = value & 3;
    value = visualAniMode;
    arc.ReadEnum("visualAniMode", value);
    visualAniMode = static_cast<zTAnimationMode>(value & 3);
    arc.ReadFloat("visualAniModeStrength", visualAniModeStrength);
    arc.ReadFloat("vobFarClipZScale", vobFarClipZScale);
    value = collDetStat;
    arc.ReadBool("cdStatic", value);
    SetCollDetStat(value);
    value = collDetDyn;
    arc.ReadBool("cdDyn", value);
    SetCollDetDyn(value);
    value = staticVob;
    arc.ReadBool("staticVob", value);
    staticVob = value ? 1 : 0;
    value = dynShadow;
    arc.ReadEnum("dynShadow", value);
    dynShadow = value & 3;
    // Unlike its neighbours, zbias falls back to 1 and not to the vob's present value.
    zbias = 1;
    arc.ReadInt("zbias", zbias);
    value = isAmbient;
    arc.ReadBool("isAmbient", value);
    isAmbient = value ? 1 : 0;

    UnarchiveVisualAndAI(arc, true, true);
    if (saveGame) {
        UnarchiveEventManager(arc, false);
        value = physicsEnabled;
        arc.ReadBool("physicsEnabled", value);
        SetPhysicsEnabled(value);
    }
}

// ---- compact state ----------------------------------------------------------------------

void zCVob::PackStateBinary(zCBuffer& buffer) const {
    // Six floats, position then Euler angles, with no header; UnpackStateBinary has to read them
    // in the same order.
    buffer.SetMode(zBUFFER_MODE_WRITE);
    const zVEC3 pos = GetPositionWorld();
    const zVEC3 angles = trafoObjToWorld.GetEulerAngles();
    for (float f : {pos.x, pos.y, pos.z, angles.x, angles.y, angles.z})
        buffer.WriteFloat(f);
}

void zCVob::UnpackStateBinary(zCBuffer& buffer) {
    buffer.SetMode(zBUFFER_MODE_READ);
    float f[6];
    for (float& v : f)
        v = buffer.ReadFloat();
    // The move is bracketed so that position and rotation belong to one movement. The new
    // transform is fetched after SetPositionWorld, so that it starts from the new position when
    // the angles are put in.
    BeginMovement();
    SetPositionWorld(zVEC3(f[0], f[1], f[2]));
    zMAT4 trafo = GetNewTrafoObjToWorld();
    trafo.SetByEulerAngles(zVEC3(f[3], f[4], f[5]));
    SetTrafoObjToWorld(trafo);
    EndMovement();
}
