// Starting effects by name (at a vob or a position, the level's variant of the instance), the
// effects that an effect casts, the hierarchy of child effects and the destruction of an effect.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zError.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobScreenFX.h"
#include "engine/world/zWorld.h"

#include <cstdint>

using namespace oVisFXInternal;

// The caller owns the reference made by new and releases it once an effect has been started with
// the vob as its origin.
zCVob* oVisFXInternal::MakePlaceVob(const zMAT4& pose) {
    auto* vob = new zCVob;
    // The destructor of the effect looks for this very name to decide whether its origin has to
    // leave the world with it, so the two must stay equal.
    vob->SetVobName("_VFX");
    vob->SetTrafoObjToWorld(pose);
    vob->SetSleeping(1);
    vob->dontWriteIntoArchive = 1;
    return vob;
}

zSTRING oVisFXInternal::Address(const void* p) {
    return zSTRING(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
}

bool oVisFXInternal::LogsPhases() {
    return zerr.GetFilterLevel() >= 10;
}

namespace {

// Drops one reference per entry and empties the list, so no pointer to a released vob stays
// behind. Null entries are skipped.
void ReleaseAll(zCArray<zCVob*>& vobs) {
    for (zCVob* vob : vobs)
        if (vob) vob->Release();
    vobs.DeleteList();
}

} // namespace

// ---- by name ------------------------------------------------------------------------------------

zSTRING oCVisualFX::LevelVariant(const zSTRING& upperId, int level) {
    // Only the suffix is added here, so the id must already be in upper case: "FOO" at level 3
    // gives "FOO_L3" if the scripts have that symbol, else "FOO" itself.
    const zSTRING variant = upperId + "_L" + zSTRING(level);
    return HasSymbol(variant) ? variant : upperId;
}

// An empty id returns null silently, an unknown one with a warning. The base name itself must
// exist: if the scripts have only "FOO_L2", the id "FOO" is refused before a variant is looked
// for. The new effect has no script values yet; callers load them with SetByScript.
oCVisualFX* oCVisualFX::CreateFromId(const zSTRING& id, const char* caller, zSTRING& upperId) {
    upperId = Upper(id);
    if (upperId.IsEmpty()) return nullptr;
    if (!HasSymbol(upperId)) {
        zERR_WARNING(zSTRING("C: oCVisualFX::") + caller + "(): VisualFX ID " + upperId +
                     " not found in visualfxinst.d");
        return nullptr;
    }
    return new oCVisualFX;
}

oCVisualFX* oCVisualFX::CreateAndPlay(const zSTRING& id, zCVob* org, zCVob* trg, int level, float dam,
                                      int damType, int projectile) {
    return Start(id, nullptr, org, trg, level, dam, damType, projectile);
}

oCVisualFX* oCVisualFX::CreateAndPlay(const zSTRING& id, const zVEC3& pos, zCVob* trg, int level, float dam,
                                      int damType, int projectile) {
    return Start(id, &pos, nullptr, trg, level, dam, damType, projectile);
}

// Both CreateAndPlay overloads end here. With a position, org is replaced by a new vob at that
// place, so the rest of the method needs no second path.
oCVisualFX* oCVisualFX::Start(const zSTRING& id, const zVEC3* pos, zCVob* org, zCVob* trg, int level,
                              float dam, int damType, int projectile) {
    // The scope has to be a named object: it lives until the return and so spans Init and Cast,
    // and a CreateAndCastFX reached from them opens its own scope inside this one.
    const CreationScope scope;
    if (!scope.Allowed(Upper(id))) return nullptr;
    zSTRING upper;
    oCVisualFX* fx = CreateFromId(id, "CreateAndPlay", upper);
    if (!fx) return nullptr;
    fx->SetIsProjectile(projectile);
    // Makes the effect the top of its own hierarchy. DisposeHierachy releases children with their
    // own trajectory only from the effect that is its own root.
    fx->root = fx->parent = fx;
    zCVob* place = nullptr;
    if (pos) {
        zMAT4 pose = zMAT4::s_identity;
        pose.SetTranslation(*pos);
        place = MakePlaceVob(pose);
        zCCamera* cam = zCCamera::activeCam;
        // A bare position names no world, so the one of the active camera's vob is used. Without
        // it the place vob stays outside any world but still serves as origin.
        if (cam && cam->connectedVob && cam->connectedVob->GetHomeWorld())
            cam->connectedVob->GetHomeWorld()->AddVob(place);
        org = place;
    }
    fx->SetByScript(LevelVariant(upper, level));
    fx->SetDamage(dam);
    fx->SetDamageType(damType);
    fx->SetLevel(level);
    fx->Init(org, trg, nullptr);
    fx->Cast(1);
    // The creating reference goes only after Init and Cast, which both run with the place vob as
    // origin.
    if (place) place->Release();
    return fx;
}

// Unlike Start, this passes the name to SetByScript as it is, without upper case or a level
// variant, and stops after Init: casting is left to the caller. The victim becomes the origin, and
// there is no target.
oCVisualFX* oCVisualFX::CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictorVob, int level,
                                       float dam, int damType, int spell) {
    auto* fx = new oCVisualFX;
    if (victim) {
        fx->SetPositionWorld(victim->GetPositionWorld());
        if (zCWorld* world = victim->GetHomeWorld()) world->AddVob(fx);
    }
    fx->SetLevel(level);
    fx->SetDamage(dam);
    fx->SetDamageType(damType);
    fx->SetSpellType(spell);
    fx->SetByScript(name);
    fx->Init(victim, nullptr, inflictorVob);
    return fx;
}

// The new effect takes spell type, damage and level from this one, and that level also picks the
// script variant. It is entered in neither child list, so DisposeHierachy of this effect does not
// release it.
oCVisualFX* oCVisualFX::NewCastEffect(const zSTRING& id) {
    zSTRING upper;
    oCVisualFX* fx = CreateFromId(id, "CreateAndCastFX", upper);
    if (!fx) return nullptr;
    fx->SetSpellType(spellType);
    fx->SetDamage(damage);
    fx->SetDamageType(damageType);
    fx->SetLevel(GetLevel());
    fx->SetByScript(LevelVariant(upper, GetLevel()));
    return fx;
}

oCVisualFX* oCVisualFX::CreateAndCastFX(const zSTRING& id, zCVob* org, zCVob* second) {
    const CreationScope scope;
    if (!scope.Allowed(Upper(id))) return nullptr;
    oCVisualFX* fx = NewCastEffect(id);
    if (!fx) return nullptr;
    fx->Init(org, target, second);
    fx->Cast(1);
    return fx;
}

// Here the origin is a place vob in this effect's own world instead of the camera's. The new
// effect gets no target, but it does get this effect's inflictor.
oCVisualFX* oCVisualFX::CreateAndCastFX(const zSTRING& id, const zMAT4& pose) {
    const CreationScope scope;
    if (!scope.Allowed(Upper(id))) return nullptr;
    oCVisualFX* fx = NewCastEffect(id);
    if (!fx) return nullptr;
    zCVob* place = MakePlaceVob(pose);
    if (zCWorld* world = GetHomeWorld()) world->AddVob(place);
    fx->Init(place, nullptr, inflictor);
    fx->Cast(1);
    place->Release();
    return fx;
}

// ---- the hierarchy ------------------------------------------------------------------------------

void oCVisualFX::CreateHierachy() {
    if (EMFXSPAWN_S.IsEmpty()) return;
    const zSTRING name = Upper(EMFXSPAWN_S);
    if (InstanceOf(name, kEffectClass) < 0) return;
    auto* child = new oCVisualFX;
    // A CreateHierachy run on the child copies these values from it in turn, so a whole chain of
    // spawns shares one root, spell type, damage, level and inflictor.
    child->root = root;
    child->SetSpellType(spellType);
    child->SetDamage(damage);
    child->SetDamageType(damageType);
    child->SetLevel(GetLevel());
    child->SetInflictor(inflictor);
    // A child on the shared trajectory joins the list of this effect's parent, not of this effect.
    // If A is its own parent and spawns B, and B spawns C, then both B and C end up in A's list.
    // The flag later tells DisposeHierachy which list to leave.
    if (!EMFXSPAWNOWNTRJ) {
        child->fxFlags |= kFlagSharedTrj;
        child->parent = parent;
        child->SetByScript(name);
        parent->sharedTrjChildren.InsertEnd(child);
    } else {
        // While the script loads, the child is its own parent, so shared children created during
        // that time land in the child's own list. Afterwards its parent is the root, whose list
        // holds it.
        child->parent = child;
        child->SetByScript(name);
        child->parent = root;
        root->ownTrjChildren.InsertEnd(child);
    }
}

void oCVisualFX::DisposeHierachy() {
    for (int i = sharedTrjChildren.GetNum() - 1; i >= 0; --i) {
        oCVisualFX* child = sharedTrjChildren[i];
        if (!child) continue;
        // Without a parent, the child's own DisposeHierachy does not reach back into the list
        // being walked here.
        child->parent = nullptr;
        if (child->root == this) child->root = nullptr;
        child->Release();
    }
    sharedTrjChildren.DeleteList();
    if (root == this) {
        for (int i = ownTrjChildren.GetNum() - 1; i >= 0; --i) {
            oCVisualFX* child = ownTrjChildren[i];
            if (!child) continue;
            child->root = child->parent = nullptr;
            // a grandchild's release takes it out of the live list
            const zCArray<oCVisualFX*> grandchildren = child->sharedTrjChildren;
            for (int k = grandchildren.GetNum() - 1; k >= 0; --k) {
                if (!grandchildren[k]) continue;
                grandchildren[k]->root = nullptr;
                grandchildren[k]->Release();
            }
            child->sharedTrjChildren.DeleteList();
            child->Release();
        }
        ownTrjChildren.DeleteList();
    }
    // An effect that goes before its holder takes itself out of the holder's list, which would
    // otherwise keep a dangling pointer.
    if (parent && parent != this) {
        zCArray<oCVisualFX*>& list =
            (fxFlags & kFlagSharedTrj) ? parent->sharedTrjChildren : parent->ownTrjChildren;
        list.RemoveIndex(list.Search(this));
    }
}

// ---- destruction --------------------------------------------------------------------------------

oCVisualFX::~oCVisualFX() {
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell delete: " + VISNAME + " ,ptr: " + Address(this));
    for (oCEmitterKey* key : emitterKeys)
        delete key;
    emitterKeys.DeleteList();
    // Both pointed into the list of keys just deleted.
    actKey = lastSetKey = nullptr;
    if (showTarget && target) target->SetDrawBBox3D(0);
    DisposeHierachy();
    ReleaseAll(collisionCandidates);
    ReleaseAll(collidedCandidates);
    for (zSVisualFXColl& coll : queuedCollisions)
        if (coll.vob) coll.vob->Release();
    queuedCollisions.DeleteList();
    ReleaseAll(onceHitVobs);
    ReleaseAll(trjVobs);
    if (light) {
        light->RemoveVobFromWorld();
        light->Release();
        light = nullptr;
    }
    for (oCVisualFX** charge : {&chargeFXOrigin, &chargeFXTarget}) {
        if (!*charge) continue;
        (*charge)->Stop(1);
        (*charge)->Release();
        *charge = nullptr;
    }
    // Takes the place vob made for this effect out of the world. This must come before
    // SetOrigin(nullptr), after which the origin can no longer be reached.
    if (origin && origin != this && origin->GetObjectName() == "_VFX" && origin->GetHomeWorld())
        origin->RemoveVobFromWorld();
    SetTarget(static_cast<zCVob*>(nullptr));
    SetInflictor(nullptr);
    SetOrigin(nullptr);
    if (earthquakeVob) {
        if (zCCamera::activeCam) earthquakeVob->OnUntrigger(nullptr, nullptr);
        earthquakeVob->RemoveVobFromWorld();
        earthquakeVob->Release();
        earthquakeVob = nullptr;
    }
    if (screenFXVob) {
        zERR_MESSAGE(10, 0, "C: VIS: deleting blend effect");
        screenFXVob->StartEffect(0, zCOLOR(0, 0, 0, 0), 1, screenFXVob->blend);
        screenFXVob->RemoveVobFromWorld();
        screenFXVob->Release();
        screenFXVob = nullptr;
    }
    // The editor's functions test actFX for null before they use it, so it must not keep pointing
    // at a destroyed effect.
    if (actFX == this) actFX = nullptr;
    if (fxAI) {
        // Other references may keep the AI alive longer than the effect, so its way back is cut
        // before the release.
        fxAI->host = nullptr;
        fxAI->Release();
        fxAI = nullptr;
    }
    if (sound) {
        if (soundHandle && zsound) zsound->StopSound(soundHandle);
        sound->Release();
        sound = nullptr;
    }
}

void oCVisualFX::RemoveInstancesOfClass(zCClassDef* classDef, int) {
    if (!classDef) return;
    // removal may delete objects, which leave the list
    zCArray<zCVob*> held;
    for (zCObject* object : classDef->objectList) {
        auto* vob = dynamic_cast<zCVob*>(object);
        if (!vob || !vob->GetHomeWorld()) continue;
        // The extra reference keeps each collected pointer valid even if removing an earlier vob
        // takes this one out of the world too. Objects that are no vobs or have no world are left
        // alone.
        vob->AddRef();
        held.InsertEnd(vob);
    }
    for (zCVob* vob : held) {
        vob->RemoveVobFromWorld();
        vob->Release();
    }
}
