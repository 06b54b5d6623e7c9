// The AIs of thrown, dropped and shot objects.

#include "game/items/oAIVobMove.h"

#include <cmath>

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/items/oVob.h"
#include "game/services/oCharacterService.h"

// Moves vobs that have left a character's hand and reacts to what they hit. A setup call (Init or
// SetupAIVob) places the vob, sets its velocity and puts the character on an ignore list. From
// then on CanThisCollideWith filters contacts, ReportCollisionToAI plays sounds, deals damage or
// marks the hit, and DoAI acts on those marks in the next frame. The back pointer to the host vob
// is not counted, while owner, target, trail and ignore list entries hold one reference each.
// Saves store only part of this state, so DoAI fills in a missing host itself.
zCLASS_DEFINITION_ABSTRACT(oCAISound, zCAIBase, 0, 0);
zCLASS_DEFINITION(oCAIVobMove, oCAISound, 0, 0);
zCLASS_DEFINITION(oCAIVobMoveTorch, oCAIVobMove, 0, 0);
zCLASS_DEFINITION(oCAIArrowBase, oCAISound, 0, 0);
zCLASS_DEFINITION(oCAIArrow, oCAIArrowBase, 0, 0);
zCLASS_DEFINITION(oCAIDrop, oCAISound, 0, 0);

const char* const oCAIVobMoveTorch::kBurnedTorch = "ITLSTORCHBURNED";

namespace {

// Returned when a vob gives no sound material, for instance when it is null or its visual is not a
// progressive mesh.
constexpr int kNoMaterial = 99;
// Set on an arrow when it is shot and cleared again when an item is dropped from a hand.
constexpr std::uint32_t kNoFocusFlag = 0x800000;

// Level material group to sound material (undefined and unknown groups sound like stone).
int SoundMaterialOfGroup(int group) {
    switch (group) {
    case zMAT_GROUP_METAL:
        return SND_MAT_METAL;
    case zMAT_GROUP_STONE:
        return SND_MAT_STONE;
    case zMAT_GROUP_WOOD:
        return SND_MAT_WOOD;
    case zMAT_GROUP_EARTH:
        return 4;
    case zMAT_GROUP_WATER:
        return 5;
    case zMAT_GROUP_SNOW:
        return 3;
    default:
        return SND_MAT_STONE;
    }
}

// A null polygon or one without a material counts as the undefined group, so callers can pass a
// ground or hit polygon unchecked.
int GroupOf(const zCPolygon* poly) {
    return poly && poly->GetMaterial() ? poly->GetMaterial()->GetMatGroup() : zMAT_GROUP_UNDEF;
}

bool IsCharacter(const zCVob* vob) {
    return vob && vob->GetVobType() == zVOB_TYPE_NSC;
}
bool IsItem(const zCVob* vob) {
    return vob && vob->GetVobType() == zVOB_TYPE_ITEM;
}

// Switches static and dynamic collision together. Setup code turns both off while it moves a vob
// and on again afterwards, so the placement itself is not tested as movement.
void Coll(zCVob* v, int on) {
    v->SetCollDetStat(on);
    v->SetCollDetDyn(on);
}

void Gravity(zCVob* v, int on) {
    v->GetRigidBody()->SetGravityEnabled(on);
}

// Holds value in field: one reference taken, the old one given back.
template <class T> void Hold(T*& field, T* value) {
    // Holding the same object again must not change its count. Below, the new value is counted
    // before the old one is released, because that release could otherwise destroy a value kept
    // alive only through the old object.
    if (field == value) return;
    if (value) value->AddRef();
    if (field) field->Release();
    field = value;
}

void AddIgnore(zCArray<zCVob*>& list, zCVob* vob) {
    // Each vob is listed at most once, so a single removal and a single Release undo an entry. The
    // reference keeps the pointer valid for later searches even if the vob leaves its world.
    if (!vob || list.Search(vob) >= 0) return;
    vob->AddRef();
    list.InsertEnd(vob);
}

void ClearIgnore(zCArray<zCVob*>& list) {
    for (zCVob* v : list)
        v->Release();
    // The entries have just given up their references, so the list must be emptied before anyone
    // searches it again.
    list.EmptyList();
}

// Whether any sub-mesh material of a progressive mesh visual is wood.
bool MeshHasWood(zCVob* vob) {
    auto* mesh = dynamic_cast<zCProgMeshProto*>(vob ? vob->GetVisual() : nullptr);
    if (!mesh) return false;
    for (int i = 0; i < mesh->numSubMeshes; ++i)
        if (const zCMaterial* m = mesh->subMeshList[i].material; m && m->GetMatGroup() == zMAT_GROUP_WOOD)
            return true;
    return false;
}

// One wooden polygon among those in the contact is enough, whatever its place in the list.
// StartCollisionSound differs: it looks at the first polygon only.
bool LevelHasWood(const zCCollObjectLevelPolys* level) {
    for (const zCPolygon* p : level->m_aoPolyList)
        if (GroupOf(p) == zMAT_GROUP_WOOD) return true;
    return false;
}

// Compares for exactly the level polygon class. Callers rely on this before they static_cast the
// object to zCCollObjectLevelPolys.
bool IsLevel(const zCCollisionObject* obj) {
    return obj && obj->GetCollObjClass() == &zCCollObjectLevelPolys::s_oCollObjClass;
}

// An object field of a save game: the character left out of the save is written as null.
void WriteHeld(zCArchiver& arc, const char* key, zCObject* obj) {
    zCVob* excluded = oServices::Characters().ExcludedFromSave();
    arc.WriteObject(key, excluded && obj == excluded ? nullptr : obj);
}

// The host vob's field: the AI's chunk lies inside its host's, where a reference back to the host
// could only be read as a cycle, so the host is written as null (the loaded AI learns it in its
// first frame).
void WriteHost(zCArchiver& arc, const char* key, zCVob* host) {
    WriteHeld(arc, key, host == arc.GetParentObject() ? nullptr : host);
}

// Reads the host vob's field: the host holds the AI, so the AI keeps no count of it.
void ReadHost(zCArchiver& arc, const char* key, zCVob*& field) {
    field = arc.ReadObjectAs<zCVob>(key);
    // The read hands over one reference, which is given back at once. Keeping it would make host
    // and AI hold each other, and neither would ever be freed.
    if (field) field->Release();
}

// Reads an object field into a held pointer of class T (anything else is dropped).
template <class T> void ReadHeld(zCArchiver& arc, const char* key, T*& field) {
    T* typed = arc.template ReadObjectAs<T>(key);
    Hold(field, typed);
    // Hold has taken its own reference, so the one that came with the read is returned and exactly
    // one remains.
    if (typed) typed->Release();
}

// Negative means not read yet. Both values are filled together by S_MinDist and forgotten together
// by S_ResetDistances.
float s_minDist = -1, s_maxDist = -1;

float ReadDistance(const char* name, float fallback) {
    float v = fallback;
    // The script value counts only if the symbol exists and is a float; a symbol of another type
    // leaves the fallback in place.
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name)); sym && sym->GetType() == zPAR_TYPE_FLOAT)
        sym->GetValue(v);
    return v;
}

} // namespace

// ---- sounds ----------------------------------------------------------------------------------

oCAISound::~oCAISound() {
    RemoveSlideSound();
}

void oCAISound::RemoveSlideSound() {
    // The flag, not the handle, tells whether a sound is running, since the handle may be 0. That
    // makes repeated calls harmless, including the one from the destructor.
    if (!slideSoundOn) return;
    slideSoundOn = 0;
    if (zsound) zsound->StopSound(slideSound);
}

void oCAISound::CheckSlideSound(zCVob* v) {
    if (v && v->GetPhysicsEnabled() && v->GetRigidBody()->GetIsSliding()) {
        if (!slideSoundOn) {
            // The sound is chosen from the ground polygon at the moment sliding starts. Later
            // calls only update its 3D position, so sliding on to another material keeps the first
            // sound until the slide ends.
            slideSound = zsndMan ? zsndMan->StartSlideSound(v, GroupOf(v->GetGroundPoly())) : 0;
            slideSoundOn = 1;
        } else if (zsound) {
            zsound->UpdateSound3D(slideSound);
        }
        return;
    }
    RemoveSlideSound();
}

int oCAISound::GetSoundMaterial(zCVob* v, int& medium) {
    if (!v) return kNoMaterial;
    medium = 1;
    // The order matters: items and mobs carry their own sound material, characters sound like
    // their armour, and only then is the visual examined. A character without armour sounds like
    // wood.
    if (IsItem(v) || oCVob::IsMob(v))
        if (auto* game = dynamic_cast<oCVob*>(v)) return game->GetSoundMaterial();
    if (IsCharacter(v)) {
        oCItem* armour = oServices::Characters().EquippedArmor(v);
        return armour ? armour->GetSoundMaterial() : SND_MAT_WOOD;
    }
    // The first sub-mesh material that takes part in collision decides; materials marked noCollDet
    // are passed over.
    if (auto* mesh = dynamic_cast<zCProgMeshProto*>(v->GetVisual()))
        for (int i = 0; i < mesh->numSubMeshes; ++i)
            if (const zCMaterial* m = mesh->subMeshList[i].material; m && !m->noCollDet)
                return SoundMaterialOfGroup(m->GetMatGroup());
    return kNoMaterial;
}

void oCAISound::StartCollisionSound(zCVob* v, const zCCollisionReport& report) {
    if (!zsndMan) return;
    // GetSoundMaterial leaves the medium untouched for a null vob, so it has to start at 0 here.
    // The same holds for d2 below.
    int d1 = 0;
    const int m1 = GetSoundMaterial(v, d1);
    if (IsLevel(report.object1)) {
        const auto* level = static_cast<const zCCollObjectLevelPolys*>(report.object1);
        // Only the first polygon of the contact speaks for the level, and an empty list gives the
        // undefined group.
        const zCPolygon* first = level->m_aoPolyList.IsEmpty() ? nullptr : level->m_aoPolyList[0];
        // the sound manager reads the level's side by material group, as its level list names them
        zsndMan->StartHitSound(v, d1, zCSoundManager::zSND_MAN_MEDIUM_LEVEL, m1, GroupOf(first), &report);
        return;
    }
    int d2 = 0;
    const int m2 = GetSoundMaterial(report.object1 ? report.object1->GetClientVob() : nullptr, d2);
    zsndMan->StartHitSound(v, d1, d2, m1, m2, &report);
}

// ---- thrown and dropped objects --------------------------------------------------------------

oCAIVobMove::~oCAIVobMove() {
    ClearIgnoreCDVob();
    Hold(owner, static_cast<zCVob*>(nullptr));
}

void oCAIVobMove::SetHeld(zCVob*& field, zCVob* value) {
    Hold(field, value);
}
void oCAIVobMove::AddIgnoreCDVob(zCVob* v) {
    AddIgnore(ignoreVobList, v);
}
void oCAIVobMove::ClearIgnoreCDVob() {
    ClearIgnore(ignoreVobList);
}

void oCAIVobMove::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    WriteHost(arc, "vob", vob);
    WriteHeld(arc, "owner", owner);
}

void oCAIVobMove::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    // The ignore list is not saved. It is rebuilt with the owner alone, which is why the owner has
    // to be read before it is added.
    ClearIgnoreCDVob();
    ReadHost(arc, "vob", vob);
    ReadHeld(arc, "owner", owner);
    AddIgnoreCDVob(owner);
}

void oCAIVobMove::Init(zCVob* v, zCVob* who, const zVEC3& start, float angle, float, const zMAT4* trafo) {
    // An AI that is used again must not carry over the vobs ignored in its previous throw. With a
    // null vob the call ends after storing the owner and clearing the host.
    ClearIgnoreCDVob();
    Hold(owner, who);
    vob = v;
    if (!v) return;
    // a vob hanging under a character (in a hand) leaves it for the world's root
    if (zCWorld* world = v->GetHomeWorld(); world && v->vobTreeNode && v->vobTreeNode->GetParent())
        if (IsCharacter(v->vobTreeNode->GetParent()->GetData())) world->MoveVobSubtreeToWorldSpace(v);
    v->SetAI(this);
    AddIgnoreCDVob(owner);
    // A vob without a world enters the owner's. If the owner has none either, the launch stops
    // here: the AI is already attached, but position and physics stay as they were.
    if (!v->GetHomeWorld()) {
        if (!owner || !owner->GetHomeWorld()) {
            zERR_WARNING("U:VOBAI:No homeworld found.");
            return;
        }
        owner->GetHomeWorld()->AddVob(v);
    }
    zVEC3 pos = start;
    // The search may shift pos to a free spot. If it fails there is only a warning, and the vob is
    // still placed at pos.
    if (auto* game = dynamic_cast<oCVob*>(v); game && !game->SearchFreePosition(pos, owner))
        zERR_WARNING("U:VOBAI:Not enough space");
    Coll(v, 0);
    v->ResetRotationsWorld();
    v->SetPositionWorld(pos);
    Coll(v, 1);
    v->SetSleeping(0);
    if (trafo) {
        const zMAT4 turned = *trafo * Alg_Rotation3DN(zVEC3(1, 0, 0), -angle);
        v->SetPhysicsEnabled(1);
        Gravity(v, 1);
        v->GetRigidBody()->SetVelocity(turned.GetAtVector());
    } else {
        // With physics off, the next DoAI puts the vob to sleep, so it stays where it was placed.
        v->SetPhysicsEnabled(0);
    }
}

void oCAIVobMove::DoAI(zCVob* v, int& vobDeleted) {
    vobDeleted = 0;
    if (!v) return;
    // a loaded AI learns its host here (the save holds it only as a reference to itself)
    if (!vob) vob = v;
    // Runs backwards because removing an entry moves the later ones down. The owner stays ignored
    // for the whole flight; other vobs are ignored only while they still touch the thrown one,
    // after which they can be hit.
    for (int i = ignoreVobList.GetNum() - 1; i >= 0; --i) {
        zCVob* entry = ignoreVobList[i];
        if (entry == owner || v->GetTouchList().Search(entry) >= 0) continue;
        ignoreVobList.RemoveOrderIndex(i);
        if (zerr.GetFilterLevel() >= 5)
            zERR_MESSAGE(5, 0, "U:VOBMOVE:No longer touching Vob:" + entry->GetObjectName());
        // Released last, since the message above still reads the entry's name and this may be its
        // final reference.
        entry->Release();
    }
    if (!v->GetPhysicsEnabled()) v->SetSleeping(1);
}

int oCAIVobMove::CanThisCollideWith(zCVob* v) {
    return ignoreVobList.Search(v) >= 0 ? 0 : 1;
}

void oCAIVobMove::ReportCollisionToAI(const zCCollisionReport& report) {
    StartCollisionSound(vob, report);
    if (vob) oServices::Characters().AssessQuietSound(vob, vob->GetPositionWorld());
}

// ---- torches ---------------------------------------------------------------------------------

void oCAIVobMoveTorch::Init(zCVob* v, zCVob* who, const zVEC3& start, float angle, float f,
                            const zMAT4* trafo) {
    oCAIVobMove::Init(v, who, start, angle, f, trafo);
}

void oCAIVobMoveTorch::DoAI(zCVob* v, int& vobDeleted) {
    // Checked before the base class runs, because the base resets vobDeleted to 0; the result is
    // added afterwards. In a loaded AI's first frame the host may still be null, so the water test
    // then begins one frame later.
    const int drowned = CheckWater();
    oCAIVobMove::DoAI(v, vobDeleted);
    if (!vobDeleted) vobDeleted = drowned;
}

int oCAIVobMoveTorch::CheckWater() {
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!world) return 0;
    const zVEC3 at = vob->GetPositionWorld();
    // The ray starts at the top of the bounding box, so the torch goes out only when it is wholly
    // below the surface. With its top at y = 50, the ray covers heights 50 to 1050.
    const zVEC3 start(at.x, vob->GetBBox3DWorld().maxs.y, at.z);
    // the nearest polygon above, water included (traces pass water unless asked for it)
    if (!world->TraceRayNearestHit(start, zVEC3(0, 1000, 0), vob,
                                   zRAYFLAG_NEAREST_POLY | zRAYFLAG_TEST_WATER))
        return 0;
    // Only the nearest polygon counts. If a ceiling or other solid polygon lies between torch and
    // water surface, the torch keeps burning.
    if (GroupOf(world->traceRayReport.hitPoly) != zMAT_GROUP_WATER) return 0;
    BurnedOut();
    return 1;
}

void oCAIVobMoveTorch::BurnedOut() {
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!world) return;
    // Transform, velocity and world are taken before the torch is removed, so that the burned one
    // continues the same movement from the same place.
    const zMAT4 trafo = vob->GetTrafoObjToWorld();
    const zVEC3 velocity = vob->GetRigidBody()->GetVelocity();
    if (IsCharacter(owner) && owner->GetHomeWorld()) {
        // Leaving the world and the owner's slot may drop the other references. This one keeps the
        // torch alive until both calls are done.
        vob->AddRef();
        owner->GetHomeWorld()->RemoveVobSubtree(vob);
        oServices::Characters().RemoveFromSlot(owner, vob);
        vob->Release();
    }
    auto* burned = new oCItem(zSTRING(kBurnedTorch), 1);
    Coll(burned, 0);
    burned->SetTrafoObjToWorld(trafo);
    world->AddVob(burned);
    burned->SetPhysicsEnabled(1);
    burned->SetSleeping(0);
    burned->GetRigidBody()->SetVelocity(velocity);
    Coll(burned, 1);
    // Gives back the reference from new; the world keeps the burned torch from here on.
    burned->Release();
}

// ---- missiles --------------------------------------------------------------------------------

oCAIArrowBase::~oCAIArrowBase() {
    RemoveTrail();
    ClearIgnoreCDVob();
}

void oCAIArrowBase::SetHeldVob(zCVob* value) {
    vob = value;
}
void oCAIArrowBase::AddIgnoreCDVob(zCVob* v) {
    AddIgnore(ignoreList, v);
}
void oCAIArrowBase::ClearIgnoreCDVob() {
    ClearIgnore(ignoreList);
}

void oCAIArrowBase::RemoveTrail() {
    // The carrier must leave its world before the reference is dropped, as the world would
    // otherwise go on showing the trail. A carrier that was never placed in a world is simply
    // released.
    if (trailVob && trailVob->GetHomeWorld()) trailVob->GetHomeWorld()->RemoveVob(trailVob);
    Hold(trailVob, static_cast<zCVob*>(nullptr));
    Hold(trailStrip, static_cast<zCPolyStrip*>(nullptr));
}

void oCAIArrowBase::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame() || arc.InProperties()) return;
    WriteHost(arc, "vob", vob);
    arc.WriteBool("collision", collision);
    arc.WriteFloat("timeLeft", timeLeft);
    arc.WriteBool("startDustFX", startDustFX);
}

void oCAIArrowBase::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame() || arc.InProperties()) return;
    ReadHost(arc, "vob", vob);
    arc.ReadBool("collision", collision);
    arc.ReadFloat("timeLeft", timeLeft);
    arc.ReadBool("startDustFX", startDustFX);
    // a stored life beyond the fresh one (or not a number) starts the fade from the top
    if (!(timeLeft <= 1.0f) && timeLeft != -1) timeLeft = 1.0f;
}

void oCAIArrowBase::CreateTrail(zCVob* missile) {
    // Allows a second call on the same AI: the former trail leaves its world before its pointers
    // are overwritten.
    RemoveTrail();
    auto* strip = new zCPolyStrip;
    strip->alignMode = zCPolyStrip::zALIGN_STRIP;
    strip->alphaFadeSpeed = 0.3f;
    strip->AllocateResources(64);
    strip->fixedBBox = 1;
    if (zCMaterial* mat = strip->GetMaterial()) {
        mat->SetTexture(zSTRING("ARROWSTRIP.TGA"));
        mat->alphaFunc = zRND_ALPHA_FUNC_BLEND;
        mat->texAniCtrl.aniFPS = 0.01f;
        mat->texAniCtrl.oneShotAni = 1;
        mat->color.alpha = 255;
    }
    // The reference from new passes straight to the field, without an AddRef, and RemoveTrail
    // gives it back. The carrier below is handled the same way.
    trailStrip = strip;
    trailTimer = TRAIL_STRIP_SEGMENT_TIME;
    auto* carrier = new zCVob;
    // The carrier is left out of saves, so a loaded missile has no trailStrip and DoAI skips the
    // trail.
    carrier->dontWriteIntoArchive = 1;
    carrier->SetVisual(strip);
    trailVob = carrier;
    // Without a world the strip and its carrier exist but are attached to nothing.
    if (!missile || !missile->GetHomeWorld()) return;
    carrier->BeginMovement();
    carrier->SetTrafoObjToWorld(missile->GetTrafoObjToWorld());
    // Moves the carrier forward to the front of the missile's box. As a child vob it then travels
    // with the missile.
    carrier->MoveLocal(0, 0, missile->GetBBox3DLocal().maxs.z);
    carrier->EndMovement();
    missile->GetHomeWorld()->AddVobAsChild(carrier, missile);
}

void oCAIArrowBase::StickIn(zCVob* missile) {
    Coll(missile, 0);
    missile->SetPhysicsEnabled(0);
    const zVEC3 back = missile->GetRightVectorWorld() * -15.0f;
    missile->Move(back.x, back.y, back.z);
}

void oCAIArrowBase::DoAI(zCVob* v, int& vobDeleted) {
    vobDeleted = 0;
    if (!vob) vob = v;
    const float frame = ztimer.GetFrameTimeF();
    if (trailStrip) {
        trailTimer -= frame;
        // At most one segment is added per frame, and the timer restarts at the full 100 ms
        // without carrying over any excess.
        if (trailTimer <= 0) {
            trailTimer = TRAIL_STRIP_SEGMENT_TIME;
            if (v) trailStrip->AddSegment(v->GetPositionWorld());
        }
    }
    if (collision) {
        // The mark lasts for one frame only. Collision reports set it, and the dust is created
        // here rather than inside the report.
        collision = 0;
        if (startDustFX && v) {
            startDustFX = 0;
            v->EndMovement();
            auto* fx = new zCParticleFX;
            fx->SetEmitter(zSTRING("PFX_DUST"), 1);
            if (zCParticleEmitter* e = fx->GetEmitter()) {
                e->sizeStartVec.x *= 0.5f;
                e->sizeStartVec.y *= 0.5f;
            }
            auto* puff = new zCVob;
            puff->SetCollDet(0);
            puff->dontWriteIntoArchive = 1;
            puff->SetPositionWorld(v->GetPositionWorld());
            puff->SetVisual(fx);
            fx->CreateParticles();
            if (zCWorld* world = v->GetHomeWorld()) world->AddVob(puff);
            // The world now holds the puff and the puff its visual, so both references from new
            // are returned. If the missile is in no world, the puff is freed here.
            puff->Release();
            fx->Release();
        }
    }
    // -1 means nothing has been hit yet, so the missile does not age in flight.
    if (timeLeft != -1) {
        // The frame time is in milliseconds: a 20 ms frame takes 0.001, so a full life of 1.0
        // lasts 20000 ms.
        timeLeft -= frame * 0.00005f;
        if (timeLeft <= 0) vobDeleted = 1;
        if (v) {
            // A smooth fade along half a sine wave: timeLeft 1 gives alpha 1, 0.5 gives 0.5 and 0
            // gives 0. It changes slowly at both ends and fastest in the middle.
            v->visualAlpha = (std::sin(timeLeft * 3.14159265f - 3.14159265f / 2) + 1) / 2;
            v->useVisualAlpha = 1;
        }
    }
    // The trail is a separate vob, so it has to be taken out of the world together with the faded
    // missile.
    if (vobDeleted) RemoveTrail();
}

void oCAIArrowBase::ReportCollisionToAI(const zCCollisionReport& report) {
    startDustFX = 1;
    if (!vob) return;
    vob->SetSleeping(0);
    // Only the first hit starts the fade; later contacts do not renew the life.
    if (timeLeft == -1) timeLeft = 1.0f;
    const zCCollisionObject* other = report.object1;
    if (!other) return;
    if (IsLevel(other)) {
        // The collision mark stops a second report in the same frame from pushing the missile back
        // another 15 units. oCAIArrow clears the mark before it calls this method, so the guard
        // does not hold back its reports.
        if (!collision && LevelHasWood(static_cast<const zCCollObjectLevelPolys*>(other))) StickIn(vob);
        Gravity(vob, 1);
        // Each report from the level takes a fifth of the speed: 2000 becomes 1600, then 1280.
        vob->GetRigidBody()->SetVelocity(vob->GetRigidBody()->GetVelocity() * 0.8f);
        collision = 1;
        return;
    }
    if (zCVob* hit = other->GetClientVob()) {
        if (IsCharacter(hit)) {
            oCItem* armour = oServices::Characters().EquippedArmor(hit);
            // A missile bounces only when both hold: the armour is metal and the hit roll failed.
            // In all other cases it stops at the character.
            const bool bounces = armour && armour->GetSoundMaterial() == SND_MAT_METAL && !hitGranted;
            if (!bounces) {
                vob->SetPhysicsEnabled(0);
                // Cuts the remaining life to 0.05, which is one second, and alpha falls to under
                // 0.01 at once. A life of 0.1 or less is left alone, so a nearly faded missile is
                // not prolonged.
                if (timeLeft > 0.1f) timeLeft = 0.05f;
            }
        } else if (!collision && MeshHasWood(hit)) {
            StickIn(vob);
        }
    }
    // Arrows are launched without gravity, so this is what makes them drop after the first
    // contact.
    Gravity(vob, 1);
    collision = 1;
}

// ---- arrows ----------------------------------------------------------------------------------

oCAIArrow::~oCAIArrow() {
    ClearUsedVobs();
}

void oCAIArrow::Archive(zCArchiver& arc) {
    oCAIArrowBase::Archive(arc);
    if (!arc.InSaveGame() || arc.InProperties()) return;
    WriteHeld(arc, "arrow", arrow);
    WriteHeld(arc, "ownerNpc", ownerNpc);
}

void oCAIArrow::Unarchive(zCArchiver& arc) {
    oCAIArrowBase::Unarchive(arc);
    if (!arc.InSaveGame() || arc.InProperties()) return;
    ClearIgnoreCDVob();
    // The target is not saved. With none set, a loaded arrow filters contacts by the ignore list
    // in CanThisCollideWith.
    SetTarget(nullptr);
    ReadHeld(arc, "arrow", arrow);
    ReadHeld(arc, "ownerNpc", ownerNpc);
}

void oCAIArrow::SetTarget(zCVob* v) {
    Hold(target, v);
}

void oCAIArrow::ClearUsedVobs() {
    ClearIgnoreCDVob();
    Hold(arrow, static_cast<oCItem*>(nullptr));
    Hold(ownerNpc, static_cast<zCVob*>(nullptr));
    Hold(target, static_cast<zCVob*>(nullptr));
}

void oCAIArrow::SetupAIVob(zCVob* missile, zCVob* shooter, zCVob* aimAt) {
    // Drops everything held from an earlier shot, ignore list included, before the new vobs are
    // stored.
    ClearUsedVobs();
    SetTarget(aimAt);
    collision = 0;
    SetHeldVob(missile);
    // A shooter that is not a character is not kept as ownerNpc, so its arrow later hits without a
    // roll. It still goes on the ignore list below.
    Hold(ownerNpc, IsCharacter(shooter) ? shooter : nullptr);
    Hold(arrow, dynamic_cast<oCItem*>(missile));
    if (!missile) return;
    const zMAT4 start =
        shooter ? shooter->GetTrafoModelNodeToWorld(zSTRING("ZS_RIGHTHAND")) : missile->GetTrafoObjToWorld();
    AddIgnoreCDVob(shooter);
    missile->SetSleeping(0);
    missile->SetPhysicsEnabled(1);
    missile->SetTrafoObjToWorld(start);
    zMAT4 turned = start;
    // The missile flies along the forward axis of its transform turned by -90 degrees about y, not
    // along its own forward axis. The target branch below relies on the same relation.
    turned.PostRotateY(-90);
    missile->GetRigidBody()->SetVelocity(turned.GetAtVector() * kSpeed);
    Gravity(missile, 0);
    Coll(missile, 1);
    if (target) {
        zVEC3 dir = target->GetPositionWorld() - missile->GetPositionWorld();
        // A target at the missile's own position gives no direction to normalize; the launch along
        // the hand's direction then stands.
        if (dir.Length2() > 0) {
            dir.NormalizeApprox();
            missile->SetHeadingAtWorld(dir);
            zMAT4 m = missile->GetTrafoObjToWorld();
            // The heading was set to the flight direction, so turning by +90 restores the relation
            // used above: turned back by -90, the forward axis is dir again.
            m.PostRotateY(90);
            missile->SetTrafoObjToWorld(m);
            missile->GetRigidBody()->SetVelocity(dir * kSpeed);
        }
    }
    missile->SetCollisionClass(&zCCollObjectProjectile::s_oCollObjClass);
    if (arrow) arrow->SetFlag(kNoFocusFlag);
    CreateTrail(missile);
}

void oCAIArrow::DoAI(zCVob* v, int& vobDeleted) {
    oCAIArrowBase::DoAI(v, vobDeleted);
    // the last reference may be the vob's: nothing of this object is touched afterwards
    if (vobDeleted && v) v->SetAI(nullptr);
}

int oCAIArrow::CanThisCollideWith(zCVob* v) {
    // For the player's arrows, and for those without a target, only the ignore list decides. An
    // arrow someone else aims at a target passes through other characters unless they are
    // monsters, and the ignore list is not consulted.
    const bool byPlayer = ownerNpc && oServices::Characters().IsPlayer(ownerNpc);
    if (byPlayer || !target) return ignoreList.Search(v) >= 0 ? 0 : 1;
    if (IsCharacter(v) && v != target && !oServices::Characters().IsMonster(v)) return 0;
    return 1;
}

float oCAIArrow::S_MinDist() {
    if (s_minDist < 0) {
        s_minDist = ReadDistance("RANGED_CHANCE_MINDIST", 1000);
        s_maxDist = ReadDistance("RANGED_CHANCE_MAXDIST", 10000);
    }
    return s_minDist;
}

float oCAIArrow::S_MaxDist() {
    // Called for its side effect: it reads both distances if they are still unset.
    S_MinDist();
    return s_maxDist;
}

void oCAIArrow::S_ResetDistances() {
    s_minDist = s_maxDist = -1;
}

int oCAIArrow::S_HitChanceByDistance(int c, float d) {
    const float minDist = S_MinDist(), maxDist = S_MaxDist();
    // a script distance of 0 or less would divide by it: the range it opens is empty
    if (d <= minDist) return minDist > 0 ? static_cast<int>((c - 100) * d / minDist + 100) : c;
    return maxDist > 0 ? static_cast<int>(c - c * d / maxDist) : 0;
}

void oCAIArrow::ReportCollisionToAI(const zCCollisionReport& report) {
    collision = 0;
    if (!report.object0 || !report.object0->GetCollObjClass()->IsA(&zCCollObjectProjectile::s_oCollObjClass))
        return;
    StartCollisionSound(arrow, report);
    zCVob* hitVob = nullptr;
    if (report.object1 && report.object1->GetCollObjClass()->IsA(&zCCollObjectCharacter::s_oCollObjClass)) {
        hitVob = report.object1->GetClientVob();
        // Once listed, the character is not hit again by an arrow whose contacts go through the
        // ignore list.
        AddIgnoreCDVob(hitVob);
    }
    // Starts as granted for each report and is withdrawn only by a failed roll. The base class
    // reads it to decide on bouncing, so it must be settled before the call at the end.
    hitGranted = 1;
    if (arrow && hitVob) {
        // Touching the shooter only made the sound: no damage, no fade, no gravity, and the arrow
        // flies on.
        if (hitVob == ownerNpc) return;
        if (IsCharacter(hitVob)) {
            if (!ownerNpc) {
                // no shooter to roll for: the arrow hits, and its damage has no attacker
                oServices::Characters().SendArrowDamage(hitVob, nullptr, arrow, report.contactPoint);
            } else {
                const float d = ownerNpc->GetDistanceToVob(*hitVob);
                const int base = oServices::Characters().RangedHitChance(ownerNpc);
                const int c = S_HitChanceByDistance(base, d);
                if (zerr.GetFilterLevel() >= 9)
                    zERR_MESSAGE(9, 0,
                                 "C: Arrow could hit " + hitVob->GetObjectName() +
                                     " calculated a final damagechance of " + zSTRING(c) + " percent");
                // The remainder is below 100, so a chance of 100 always hits; with c = 80,
                // remainders under 80 do.
                if (zRand() % 100 < c) {
                    oServices::Characters().SendArrowDamage(hitVob, ownerNpc, arrow, report.contactPoint);
                } else {
                    hitGranted = 0;
                }
                if (vob && hitGranted)
                    oServices::Characters().AssessFightSound(ownerNpc, vob->GetPositionWorld(), hitVob);
            }
        } else {
            // The collision object is of the character class but the vob is not a character, so
            // damage goes through its event manager without a roll.
            hitVob->GetEM()->OnDamage(arrow, ownerNpc, static_cast<float>(arrow->GetFullDamage()),
                                      arrow->GetDamageTypes(), arrow->GetPositionWorld());
        }
    }
    AddIgnoreCDVob(arrow);
    oCAIArrowBase::ReportCollisionToAI(report);
}

// ---- dropped items ---------------------------------------------------------------------------

oCAIDrop::~oCAIDrop() {
    ClearIgnoreCDVob();
    Hold(owner, static_cast<zCVob*>(nullptr));
}

void oCAIDrop::AddIgnoreCDVob(zCVob* v) {
    AddIgnore(ignoreList, v);
}
void oCAIDrop::ClearIgnoreCDVob() {
    ClearIgnore(ignoreList);
}

void oCAIDrop::SetupAIVob(zCVob* v, zCVob* who) {
    ClearIgnoreCDVob();
    vob = v;
    Hold(owner, who);
    // DoAI measures the settling time from here, so an AI that is used again starts over.
    frameCount = 0;
    if (!v || !who) return;
    // Only the position of the hand is used; the item's rotation is reset below.
    zVEC3 start = who->GetTrafoModelNodeToWorld(zSTRING("ZS_RIGHTHAND")).GetTranslation();
    Coll(v, 0);
    if (!v->GetHomeWorld() && who->GetHomeWorld()) who->GetHomeWorld()->AddVob(v);
    v->ResetRotationsWorld();
    SetStartPosition(start);
    // A gentle push forward out of the hand. SetVelocity replaces it, and has to be called after
    // this method because it needs the vob and owner stored here.
    v->GetRigidBody()->SetVelocity(who->GetAtVectorWorld() * 50.0f);
    Gravity(v, 1);
    v->SetSleeping(0);
    v->SetPhysicsEnabled(1);
    AddIgnoreCDVob(owner);
    if (auto* item = dynamic_cast<oCItem*>(v)) item->ClearFlag(kNoFocusFlag);
    Coll(v, 0);
}

void oCAIDrop::SetStartPosition(zVEC3& pos) {
    if (!vob) return;
    Coll(vob, 0);
    // The vob is put at the requested spot first, so if the search fails it stays there even if
    // the search has altered pos.
    vob->SetPositionWorld(pos);
    vob->ResetRotationsWorld();
    if (auto* game = dynamic_cast<oCVob*>(vob)) {
        if (game->SearchFreePosition(pos, owner))
            vob->SetPositionWorld(pos);
        else
            zERR_WARNING("U:DROP:Not enough space for object.");
    }
    Coll(vob, 1);
}

void oCAIDrop::SetVelocity(float speed, float angle) {
    if (!vob || !owner) return;
    const zMAT4 turned = owner->GetTrafoObjToWorld() * Alg_Rotation3DN(zVEC3(1, 0, 0), -angle);
    vob->GetRigidBody()->SetVelocity(turned.GetAtVector() * speed);
}

void oCAIDrop::DoAI(zCVob* v, int&) {
    frameCount += 1;
    if (!vob) vob = v;
    // While physics runs there is nothing to do; the rest of the method handles an item whose
    // physics has been switched off.
    if (!v || v->GetPhysicsEnabled()) return;
    // Physics that stops within the first 10 frames is switched on again, so the item does not
    // come to rest right after the drop. From frame 11 on, the stop is final: collision on, vob
    // asleep, AI detached.
    if (frameCount > 10) {
        Coll(v, 1);
        v->SetSleeping(1);
        // the vob may hold the last reference: nothing of this object is touched afterwards
        v->SetAI(nullptr);
        return;
    }
    v->SetPhysicsEnabled(1);
}

int oCAIDrop::CanThisCollideWith(zCVob* v) {
    return ignoreList.Search(v) >= 0 ? 0 : 1;
}

void oCAIDrop::ReportCollisionToAI(const zCCollisionReport& report) {
    StartCollisionSound(vob, report);
    if (vob) oServices::Characters().AssessQuietSound(vob, vob->GetPositionWorld());
}
