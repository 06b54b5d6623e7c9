// The movement controller's life, binding, per-frame state and save-game entries.
#include "engine/model/zAIPlayer.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cfloat>
#include <cmath>

zCLASS_DEFINITION(zCAIPlayer, zCAIBase, 0, 1);

zCModelAni* zCAIPlayer::s_stateAniStand = nullptr;
zTAIPlayerEffectLink zCAIPlayer::s_effectLink;

namespace {
const zSTRING kNodeHead("BIP01 HEAD");
} // namespace

// The cache is built on the first call, so it doesn't depend on the order in which static objects
// of different source files are constructed.
zCCache<const zCAIPlayer*, zCAIPlayer::zTLedgeInfo>& zCAIPlayer::S_GetLedgeCache() {
    static zCCache<const zCAIPlayer*, zTLedgeInfo> cache(13, 100);
    return cache;
}

zCAIPlayer::zCAIPlayer() : bloodDefaultTexture("ZBLOODSPLAT2.TGA") {}

zCAIPlayer::~zCAIPlayer() {
    RemoveEffects();
    // Entries are keyed by address: one left behind could be found by a later controller allocated
    // at the same place.
    S_GetLedgeCache().Remove(this);
}

void zCAIPlayer::HostVobRemovedFromWorld(zCVob*, zCWorld*) {
    RemoveEffects();
}

void zCAIPlayer::StartStandAni() {
    if (model) model->StartAni(s_stateAniStand, 0);
}

void zCAIPlayer::StartFallDownAni() {
    if (model) model->StartAni(zSTRING("S_FALLDN"), 0);
}

// Null covers three cases alike: no vob, no collision object, or one of another class. Callers
// need only this one test.
zCCollObjectCharacter* zCAIPlayer::GetCollObj() const {
    return vob ? dynamic_cast<zCCollObjectCharacter*>(vob->GetCollisionObject()) : nullptr;
}

int zCAIPlayer::IsModelFlying() const {
    return model && model->isFlying ? 1 : 0;
}

zTBBox3D zCAIPlayer::GetModelBBoxLocal() const {
    if (!model) return zTBBox3D{};
    return model->GetBBox3D();
}

float zCAIPlayer::GetSizeFactor() const {
    if (!model) return 1000.0f / 280.0f;
    const zTBBox3D b = GetModelBBoxLocal();
    const float dx = b.maxs.x - b.mins.x, dy = b.maxs.y - b.mins.y, dz = b.maxs.z - b.mins.z;
    // Width and depth count 0.8 each, height counts fully, and a sum of 280 means factor 1. A box
    // 60 wide, 60 deep and 184 high gives 96 + 184 = 280. Without a model the factor is about
    // 3.57.
    return ((dx + dz) * 0.8f + dy) / 280.0f;
}

// Binds the controller to a vob, or unbinds it for null, and resets the tuning values. The model
// has to be set before GetSizeFactor, which measures its box. Values changed through other
// methods, such as jumpUpForce, are overwritten here.
void zCAIPlayer::SetVob(zCVob* v) {
    // Remembers whether the vob had static collision detection when it was bound; SetCDStat can't
    // switch it on later if it had not.
    cdStatAllowed = v && v->GetCollDetStat() ? 1 : 0;
    vob = v;
    world = v ? v->GetHomeWorld() : nullptr;
    model = nullptr;
    if (v && v->GetVisual() &&
        zCObject::CheckInheritance(zCModel::GetStaticClassDef(), v->GetVisual()->_GetClassDef()))
        model = static_cast<zCModel*>(v->GetVisual());
    headNode = model ? model->SearchNode(kNodeHead) : nullptr;
    if (v) {
        zCRigidBody* body = v->GetRigidBody();
        body->mass = 80;
        // The inverse of the mass, 1 / 80; the two have to change together.
        body->invMass = 0.0125f;
    }
    const float s = GetSizeFactor();
    minSpaceMoveForward = 50 * s;
    chasmScanDistance = 50 * s;
    stepHeight = 75 * s;
    jumpUpMinCeiling = 50 * s;
    waterDepthKnee = 50 * s;
    waterDepthChest = 151 * s;
    swimClimbOutMaxHeight = 100 * s;
    jumpUpForce = 60000 * s;
    jumpLowMaxHeight = 105 * s;
    jumpMidMaxHeight = 205 * s;
    // Angles are in radians and don't scale with size: 50, 60 and 70 degrees here, then 45 for the
    // three climbing limits.
    slideAngle = 0.87266463f;
    slideAngle2 = 1.0471976f;
    maxGroundAngle = 1.2217305f;
    climbHeadingAngle = 0.7853982f;
    climbHorizAngle = 0.7853982f;
    climbGroundAngle = 0.7853982f;
    surfaceAlign = 0;
    detectChasm = wallSliding = floorCorrection = 1;
}

// ---- queries and commands ----

float zCAIPlayer::GetJumpUpHeight() {
    const float m = vob ? vob->GetRigidBody()->mass : 80.0f;
    // A launch speed v = force / mass rises v² / 2g, with 1962 as 2 * 981. Force 60000 at mass 80
    // gives v = 750 and a height of about 287.
    return jumpUpForce * jumpUpForce / (m * m * 1962.0f);
}

void zCAIPlayer::SetJumpUpForceByHeight(float h) {
    const float m = vob ? vob->GetRigidBody()->mass : 80.0f;
    // Solves GetJumpUpHeight for the force, so both must use the same mass and constant. The
    // height must not be negative because of the square root. Height 100 at mass 80 gives about
    // 35400.
    jumpUpForce = m * std::sqrt(h * 1962.0f);
}

int zCAIPlayer::IsSliding() const {
    return vob && vob->GetPhysicsEnabled() && vob->rigidBody && vob->rigidBody->GetIsSliding() ? 1 : 0;
}

float zCAIPlayer::GetModelFloorWorld() const {
    if (!vob) return 0;
    // The model's root sits rootPosLocal.y above its floor, so that much is subtracted; without a
    // model the vob's own origin counts as the floor.
    return vob->GetPositionWorld().y - (model ? model->rootPosLocal.y : 0);
}

float zCAIPlayer::GetProtoYHeight() const {
    const zTBBox3D b = GetModelBBoxLocal();
    return b.maxs.y - b.mins.y;
}

void zCAIPlayer::AlignToFloor(float floorY) {
    if (!vob) return;
    // Shifts the vob by the gap between feet and floor: with feetY 105 and floorY 100 it sinks by
    // 5. Both position and feetY are the values cached by CalcStateVars and stay unchanged here,
    // so a second call in the same frame starts from the old height.
    vob->SetPositionWorld(zVEC3(position.x, position.y - (feetY - floorY), position.z));
}

void zCAIPlayer::SetCDStat(int on) {
    cdStat = cdStatAllowed ? (on ? 1 : 0) : 0;
    if (vob) vob->SetCollDetStat(cdStat);
}

void zCAIPlayer::SetPhysicsEnabled(int on) {
    if (vob) vob->SetPhysicsEnabled(on);
}

void zCAIPlayer::StartPhysicsWithVel() {
    if (!vob) return;
    vob->SetPhysicsEnabled(1);
    // Passes on the velocity cached by CalcStateVars, so the body continues the motion the vob had
    // at the start of the frame.
    vob->GetRigidBody()->SetVelocity(velocity);
}

// Consumes the halt request: the first call after CalcForceModelHalt raised it starts the
// animation and returns 1, and further calls return 0. The request is also used up when there is
// no model.
int zCAIPlayer::CheckForceModelHalt(zCModelAni* ani) {
    if (!forceModelHalt) return 0;
    if (model) model->StartAni(ani, 0);
    forceModelHalt = 0;
    return 1;
}

int zCAIPlayer::CheckForceModelHalt(const zSTRING& aniName) {
    if (!forceModelHalt) return 0;
    if (model) model->StartAni(aniName, 0);
    forceModelHalt = 0;
    return 1;
}

void zCAIPlayer::CalcModelAnisInPlace() {
    if (vob && vob->GetPhysicsEnabled()) {
        modelAnisInPlace = 0;
        return;
    }
    // A single running animation without the in-place flag, or an empty channel, is enough to
    // clear the result. With no model or no active animation it stays 1.
    int inPlace = 1;
    if (model)
        for (int i = 0; i < model->numActiveAnis; ++i) {
            const zCModelAniActive* a = model->aniChannels[i];
            if (!a || !a->protoAni || !(a->protoAni->flags & zMDL_ANIFLAG_INPLACE)) inPlace = 0;
        }
    modelAnisInPlace = inPlace;
}

// ---- per frame ----

void zCAIPlayer::Begin(zCVob* v) {
    // Compares the exact class, so a visual of a class derived from zCModel is turned away here,
    // although SetVob accepts one.
    if (!v || !v->GetVisual() || v->GetVisual()->_GetClassDef() != zCModel::GetStaticClassDef()) return;
    // Rebinding only on a change of vob preserves tuning values set since the last SetVob, which
    // would reset them.
    if (v != vob) SetVob(v);
    // the state logic needs the character collision object; without one nothing is computed
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll) return;
    world = vob->GetHomeWorld();
    // Has to come first: the two steps after it read the state, water level and position it
    // computes.
    CalcStateVars();
    DoProceduralMovement();
    BeginStateSwitch();
    // Written again because DoProceduralMovement may have cleared modelAnisInPlace after
    // PropagateCollObjectStates copied it.
    coll->modelMovesRoot = modelAnisInPlace ? 0 : 1;
}

void zCAIPlayer::CalcStateVars() {
    zCCollObjectCharacter* coll = GetCollObj();
    if (coll->GetSpatialState().uninited) coll->MarkSpatialStateAsUninited(1);
    const zCCollObjectCharacter::zTSpatialState& ss = coll->GetSpatialState();
    velocity = vob->GetVelocity();
    speedSquared = velocity.Length2();
    position = coll->trafoNew.GetTranslation();
    // The state chosen last frame becomes current, and ground is the default for the next one
    // until BeginStateSwitch or later logic picks another. prevCollState must be saved before
    // PropagateCollObjectStates overwrites collState.
    state = nextState;
    nextState = zMOVE_GROUND;
    prevCollState = collState;

    // A diver's head height comes from the head node instead of the top of the whole box. A set
    // headNode implies a model, since SetVob looks it up there.
    if (state == zMOVE_DIVE && headNode)
        headY = model->GetBBox3DNodeWorld(headNode).maxs.y;
    else
        headY = vob->GetBBox3DWorld().maxs.y;
    // waterLevel still holds last frame's value at this point; it is recomputed a few lines below.
    if (IsModelFlying() || waterLevel == 2)
        feetY = vob->GetBBox3DWorld().mins.y;
    else
        feetY = GetModelFloorWorld();
    aboveFloor = feetY - ss.floorY;

    const float depth = ss.waterY - ss.floorY;
    // Depth is measured from floor to water surface, regardless of the feet. At size factor 1,
    // depth 40 gives 0, depth 100 gives 1 and depth 151 gives 2.
    waterLevel = depth < waterDepthKnee ? 0 : depth < waterDepthChest ? 1 : 2;

    // The order matters: PropagateCollObjectStates copies modelAnisInPlace, and CalcForceModelHalt
    // reads the collState that it sets.
    CalcModelAnisInPlace();
    PropagateCollObjectStates(static_cast<zTMovementState>(state));
    CalcForceModelHalt();
    CheckPhysics();
    CheckFloorSliding();
}

void zCAIPlayer::DoProceduralMovement() {
    DoAutoRoll();
    zCCollObjectCharacter* coll = GetCollObj();
    const zCPolygon* water = coll ? coll->GetSpatialState().waterPoly : nullptr;
    if (waterLevel == 2 && (state == zMOVE_SWIM || state == zMOVE_DIVE) && water && water->GetMaterial()) {
        // Carries a swimmer or diver along with the water's texture movement, scaled by frame time
        // so that the drift doesn't depend on the frame rate.
        const zVEC3 d = water->GetMaterial()->GetTexAniVector(water) * ztimer.frameTimeFloat;
        vob->Move(d.x, d.y, d.z);
        modelAnisInPlace = 0;
    }
    DoSurfaceAlignment();
}

void zCAIPlayer::BeginStateSwitch() {
    if (vob->GetPhysicsEnabled() || IsModelFlying()) nextState = zMOVE_AIR;
    // Outside the air state the start height follows the body, so on entering the air it holds the
    // last height before it. A fall from 500 to 300 gives 200; rising above the start gives a
    // negative distance. While sliding, the distance isn't updated.
    if (state != zMOVE_AIR) {
        fallStartY = position.y;
        fallDistY = 0;
    }
    if (vob->GetPhysicsEnabled() && !vob->GetRigidBody()->GetIsSliding()) fallDistY = fallStartY - position.y;
}

void zCAIPlayer::PropagateCollObjectStates(zTMovementState ms) {
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll) return;
    // Feet and head are passed relative to the position: feetY 100 at position 190 becomes -90.
    coll->feetOffsetY = feetY - position.y;
    coll->headOffsetY = headY - position.y;
    coll->slopeAngle = slideAngle;
    coll->stepHeight = stepHeight;
    // A knee depth of 999999 or more doubles as the switch for ignoring water altogether.
    coll->ignoreWater = waterDepthKnee >= 999999.0f ? 1 : 0;
    coll->wallSliding = wallSliding;
    coll->floorCorrection = floorCorrection && !IsModelFlying() ? 1 : 0;
    coll->isPlayer = vob->GetCharacterClass() == zVOB_CHAR_CLASS_PC ? 1 : 0;
    // Sliding is tested first because it overrides whatever movement state was passed in; states
    // not listed below fall back to ground.
    if (vob->GetPhysicsEnabled() && vob->GetRigidBody()->GetIsSliding())
        collState = zCCollObjectCharacter::zCONFIG_MOVE_SLIDE;
    else if (ms == zMOVE_AIR)
        collState = zCCollObjectCharacter::zCONFIG_MOVE_AIR;
    else if (ms == zMOVE_SWIM)
        collState = zCCollObjectCharacter::zCONFIG_MOVE_SWIM;
    else if (ms == zMOVE_DIVE)
        collState = zCCollObjectCharacter::zCONFIG_MOVE_DIVE;
    else
        collState = zCCollObjectCharacter::zCONFIG_MOVE_GROUND;
    coll->movementState = collState;
    coll->modelMovesRoot = modelAnisInPlace ? 0 : 1;
    coll->raisedAlign = surfaceAlign == 2 ? 1 : 0;
    coll->detectChasm = detectChasm && ms == zMOVE_GROUND && waterLevel == 0 ? 1 : 0;
}

void zCAIPlayer::CalcForceModelHalt() {
    forceModelHalt = 0;
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll || collState != zCCollObjectCharacter::zCONFIG_MOVE_GROUND) return;
    // A wall slide or single-wall contact rules out a halt even when blocking flags are set too,
    // so the character keeps moving along the wall.
    if ((coll->hardFlags & zCCollObjectCharacter::zHARD_WALL_SLID) ||
        (coll->softFlags & zCCollObjectCharacter::zSOFT_SINGLE_WALL))
        return;
    const std::uint8_t soft = zCCollObjectCharacter::zSOFT_FRONT | zCCollObjectCharacter::zSOFT_BACK |
                              zCCollObjectCharacter::zSOFT_LEFT | zCCollObjectCharacter::zSOFT_RIGHT;
    const std::uint8_t hard =
        zCCollObjectCharacter::zHARD_CEILING_TOO_LOW | zCCollObjectCharacter::zHARD_SLOPE_TOO_STEEP_UP |
        zCCollObjectCharacter::zHARD_SLOPE_TOO_STEEP_DOWN | zCCollObjectCharacter::zHARD_STEP_TOO_HIGH |
        zCCollObjectCharacter::zHARD_CHASM_AHEAD;
    if ((coll->softFlags & soft) || (coll->hardFlags & hard)) forceModelHalt = 1;
}

void zCAIPlayer::End() {
    // A request that nobody consumed since Begin is dropped here and can't stop an animation
    // later.
    forceModelHalt = 0;
    if (!vob || !GetCollObj()) return;
    // In deep water, the ground default means that no other state was chosen, so the current one
    // is kept: a swimmer goes on swimming.
    if (waterLevel == 2 && nextState == zMOVE_GROUND) nextState = state;
    // CalcStateVars passed on the current state; this second pass leaves the collision object
    // configured for the coming one. It also sets collState, which the next frame saves as
    // prevCollState.
    PropagateCollObjectStates(static_cast<zTMovementState>(nextState));
    // Covers both entering and leaving the water. The argument is 0 only if the pass above has
    // just set the swim configuration, so a slide gives 1 even when nextState is swim.
    if ((nextState == zMOVE_SWIM || state == zMOVE_SWIM) && model)
        model->RecalcRootPosLocal(
            GetCollObj()->movementState != zCCollObjectCharacter::zCONFIG_MOVE_SWIM ? 1 : 0);
    UpdateEffects();
}

// ---- save games ----

void zCAIPlayer::Archive(zCArchiver& arc) {
    zCAIBase::Archive(arc);
    if (!arc.InSaveGame()) return;
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll) return;
    // Unarchive reads these entries in the same order; a change here needs the same change there.
    arc.WriteInt("waterLevel", waterLevel);
    arc.WriteFloat("floorY", coll->spatialState.floorY);
    arc.WriteFloat("waterY", coll->spatialState.waterY);
    arc.WriteFloat("ceilY", coll->spatialState.ceilY);
    arc.WriteFloat("feetY", feetY);
    arc.WriteFloat("headY", headY);
    arc.WriteFloat("fallDistY", fallDistY);
    arc.WriteFloat("fallStartY", fallStartY);
}

void zCAIPlayer::Unarchive(zCArchiver& arc) {
    zCAIBase::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    zCObject* parent = arc.GetParentObject();
    if (!parent || !zCObject::CheckInheritance(zCVob::GetStaticClassDef(), parent->_GetClassDef())) return;
    // GetCollObj works through vob, so the parent is put in only for the reading. Restoring the
    // old pointer at the end lets Begin still notice the new vob and run the full SetVob.
    zCVob* const bound = vob;
    vob = static_cast<zCVob*>(parent);
    // The collision object has to exist before GetCollObj is asked, or the loaded heights would
    // have nowhere to go.
    if (!vob->GetCollisionObject()) vob->CreateCollisionObject();
    zCCollObjectCharacter* coll = GetCollObj();
    // A vob whose collision class is not the character's keeps no heights: the entries are
    // read past so that the archive stays in step.
    zCCollObjectCharacter::zTSpatialState scratch;
    zCCollObjectCharacter::zTSpatialState& ss = coll ? coll->spatialState : scratch;
    arc.ReadInt("waterLevel", waterLevel);
    arc.ReadFloat("floorY", ss.floorY);
    arc.ReadFloat("waterY", ss.waterY);
    arc.ReadFloat("ceilY", ss.ceilY);
    arc.ReadFloat("feetY", feetY);
    arc.ReadFloat("headY", headY);
    arc.ReadFloat("fallDistY", fallDistY);
    arc.ReadFloat("fallStartY", fallStartY);
    vob = bound;
}
