// Characters: the record of model overlays, scale and fatness, and shrinking: characters far from
// the hero drop model, controller and collision object and get them back through the model
// getters.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Caches.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zoption.h"
#include "engine/model/zModelInstance.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

#include <memory>

namespace {

// Around the model getters' cache access, and around UnShrink.
bool s_modelGuard = false;
// One flag for all characters: while one is being rebuilt, a nested UnShrink is refused. Each way
// out after it has been set must clear it.
bool s_unshrinking = false;

// Null stands both for no visual and for a visual that is not a model, so callers need a single
// test.
zCModel* AsModel(zCVisual* v) {
    return v && zCObject::CheckInheritance(zCModel::GetStaticClassDef(), v->_GetClassDef())
               ? static_cast<zCModel*>(v)
               : nullptr;
}

// Compares exactly. Callers pass the name in upper case, the form in which ApplyOverlay records
// it.
int FindOverlay(const zCArray<zSTRING>& list, const zSTRING& name) {
    for (int i = 0; i < list.GetNum(); ++i)
        if (list[i] == name) return i;
    return -1;
}

} // namespace

// ---- the model getters -------------------------------------------------------------------------

void oCNpc::AvoidShrink(int) {
    // Nothing is done when the model is there, when a cache access is already running for some
    // character, or when no model name is known.
    if (AsModel(GetVisual()) || s_modelGuard || mdsName.IsEmpty()) return;
    s_modelGuard = true;
    // The lookup is made for its effect; its result is not used, and GetModel reads the visual
    // again afterwards.
    oNpcCaches::ShrinkCache()[this];
    s_modelGuard = false;
}

// May still be null, for instance inside a running cache access, so callers test the result.
zCModel* oCNpc::GetModel() {
    AvoidShrink();
    return AsModel(GetVisual());
}

// ---- overlays ----------------------------------------------------------------------------------

int oCNpc::ApplyOverlay(const zSTRING& overlay) {
    zSTRING upper(overlay);
    upper.Upper();
    // Applying an overlay twice succeeds and leaves one record; "Test.mds" and "TEST.MDS" are the
    // same overlay.
    if (FindOverlay(activeOverlays, upper) >= 0) return 1;
    if (!GetVisual()) {
        // a shrunk character gets it when its model is rebuilt
        activeOverlays.InsertEnd(upper);
        return 1;
    }
    zCModel* model = GetModel();
    if (!model || model->modelProtoList.IsEmpty()) return 0;
    // A prototype is loaded once per name and found in the index from then on. Loading needs the
    // model's first prototype as its base, which is why an empty list was turned away above. If
    // loading fails, nothing is stored and the model is asked to apply the overlay by name.
    const zTOverlayIndex key(upper);
    zCModelPrototype** kept = oNpcCaches::OverlayIndex().Search(key);
    if (!kept) {
        if (zCModelPrototype* proto = zCModelPrototype::Load(upper, model->modelProtoList[0]))
            kept = oNpcCaches::OverlayIndex().Insert(key), *kept = proto;
    }
    const int applied = kept ? model->ApplyModelProtoOverlay(*kept) : model->ApplyModelProtoOverlay(upper);
    if (!applied) return 0;
    // Recorded only after success, as UnShrink applies whatever stands in this list.
    activeOverlays.InsertEnd(upper);
    return 1;
}

void oCNpc::RemoveOverlay(const zSTRING& overlay) {
    zSTRING upper(overlay);
    upper.Upper();
    const int i = FindOverlay(activeOverlays, upper);
    if (i < 0) return;
    activeOverlays.RemoveIndex(i); // the last entry takes its place
    // The record is gone by now, so a shrunk character comes back without the overlay.
    if (!GetVisual()) return;
    if (zCModel* model = GetModel()) model->RemoveModelProtoOverlay(upper);
}

int oCNpc::GetOverlay(zSTRING& overlay) {
    // The argument goes in as a suffix and comes out as a file name, even if that file does not
    // exist: with the model "HUMANS.MDS", "_wounded" becomes "HUMANS_wounded.mds".
    overlay = mdsName.PickWord(1, ".", " ") + overlay + ".mds";
    const zSTRING path = (zoptions ? zoptions->GetDirString(DIR_ANIMS) : zSTRING()) + overlay;
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(path) : new zFILE_VDFS(path));
    return file && file->Exists() ? 1 : 0;
}

void oCNpc::CheckModelOverlays() {
    // Below 1 hit point nothing changes, so an overlay already on stays on.
    if (attribute[NPC_ATR_HITPOINTS] < 1) return;
    const int waterLevel = anictrl ? anictrl->GetWaterLevel() : 0;
    // Holds for the hero at 1 or 2 hit points and water level 0 or 1. At 3 points, or at water
    // level 2, the overlay comes off again.
    const bool wants = IsAPlayer() && attribute[NPC_ATR_HITPOINTS] <= 2 && waterLevel <= 1;
    zSTRING overlay("_wounded");
    if (wants) {
        // kept while the hero stays wounded
        if (wounded || !GetOverlay(overlay)) return;
        ApplyOverlay(overlay);
        if (anictrl) anictrl->InitAnimations();
        wounded = 1;
    } else if (wounded && GetOverlay(overlay)) {
        RemoveOverlay(overlay);
        if (anictrl) anictrl->InitAnimations();
        wounded = 0;
    }
}

// ---- scale and fatness -------------------------------------------------------------------------

void oCNpc::SetModelScale(const zVEC3& scale) {
    // Stored before the test, because UnShrink takes the scale from this field. Returning ahead of
    // GetModel keeps a mere setting from asking for a shrunk character's model.
    modelScale = scale;
    if (!GetVisual()) return;
    if (zCModel* model = GetModel()) model->SetModelScale(scale);
}

void oCNpc::SetFatness(float fatness) {
    // Kept for the rebuild in the same way as the scale.
    modelFatness = fatness;
    if (!GetVisual()) return;
    if (zCModel* model = GetModel()) model->fatness = fatness;
}

// ---- shrinking ---------------------------------------------------------------------------------

void oCNpc::Shrink() {
    // Overlay names, scale, fatness and slots stay with the character; UnShrink builds the new
    // model from them.
    SetVisual(static_cast<zCVisual*>(nullptr));
    activeOverlays = zCArray<zSTRING>(activeOverlays); // storage cut to its size
    // Detached before the Release below, since humanAI and anictrl can be one object that may be
    // gone afterwards.
    if (humanAI) humanAI->SetVob(nullptr);
    if (anictrl) anictrl->Release();
    anictrl = nullptr;
    SetAI(nullptr);
    humanAI = nullptr;
    SetCollisionObject(nullptr);
}

void oCNpc::UnShrink() {
    // Runs when either of the two is missing, so a controller may still be there further down.
    if (GetVisual() && anictrl) return;
    if (s_unshrinking) {
        ASSERT_FAIL("!recursion", __FILE__, __LINE__);
        return;
    }
    s_unshrinking = true;

    SetVisual(mdsName);
    if (GetVisual()) {
        InitModel();
        SetHead();
    } else {
        zERR_FAULT("NPC " + GetVobName() + " [ " + GetName() + " ] has invalid visual name [ " + mdsName +
                   " ].");
        SetVisual(zSTRING("Crawlbug.mds"));
        // The substitute is shown at its own size. The stored scale is overwritten, so later
        // rebuilds use 1 as well.
        modelScale = zVEC3(1, 1, 1);
        if (!GetVisual()) {
            zERR_FATAL("Whoops. Default Visual not found.");
            s_unshrinking = false;
            return;
        }
    }
    zCModel* model = AsModel(GetVisual());
    if (model) {
        float range = 0;
        if (oServices::Life().SpawnInsertRange(range)) {
            model->lodFarDist = range;
            // Fading begins 500 before the far limit: with a range of 4500 it starts at 4000.
            model->lodFadeStartDist = range - 500;
        }
        // Walks backwards because RemoveIndex puts the last entry into the gap: if entry 1 of four
        // fails, entry 3 moves there, and that one has been applied already.
        for (int i = activeOverlays.GetNum() - 1; i >= 0; --i)
            if (!model->ApplyModelProtoOverlay(activeOverlays[i])) activeOverlays.RemoveIndex(i);
        model->SetModelScale(modelScale);
        model->fatness = modelFatness;

        if (fightMode < NPC_WEAPON_NONE || fightMode >= NPC_WEAPON_MAX) fightMode = NPC_WEAPON_NONE;
        if (fightMode == NPC_WEAPON_FIST)
            model->SetNodeVisual(model->SearchNode(zSTRING(NPC_NODE_RIGHTHAND)), nullptr, 0);
        for (TNpcSlot* slot : invSlots) {
            // Empty slots and the torso are passed over, and so is a slot the model has no node
            // for.
            if (!slot->vob || slot->name == NPC_NODE_TORSO) continue;
            zCModelNodeInst* node = model->SearchNode(slot->name);
            if (!node) continue;
            // An item's visual has to exist before it is read for the node in the next step.
            if (auto* item = dynamic_cast<oCItem*>(slot->vob)) item->CreateVisual();
            model->SetNodeVisual(node, slot->vob->GetVisual(), 0);
        }
    }

    // A controller that outlived the visual is tied to the character again and gets its animations
    // for the new model; otherwise a new one is made.
    if (anictrl) {
        anictrl->SetVob(this);
        if (zCWorld* world = oServices::Session().GetWorld()) anictrl->world = world;
        anictrl->InitAnimations();
    } else {
        InitHumanAI();
    }
    if (anictrl) anictrl->SearchStandAni(0);

    // Inside a movement frame the collision object is not exchanged.
    if (!IsInMovement()) {
        SetCollisionObject(nullptr);
        CreateCollisionObject();
    }
    s_unshrinking = false;
}
