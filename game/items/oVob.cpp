// The game vob base: placement helpers, the focus highlight, the debug list and display, and the
// game's touch damage.

#include "game/items/oVob.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/items/oAIVobMove.h"
#include "game/services/oCharacterService.h"

#include <algorithm>
#include <cmath>

// Carries out the placement searches, the focus highlight and the on-screen debug text for game
// objects. SearchNpcPosition and SearchFreePosition produce candidate places and leave the verdict
// to the space tests, and for characters the floor search first corrects the height. World rays
// leave their result in the world's shared traceRayReport, which has to be read before the next
// ray. The debug list and the highlight's focus are plain pointers shared by all objects, so the
// destructor must clear both.
zCLASS_DEFINITION_ABSTRACT(oCVob, zCVob, 0, 0);
zCLASS_DEFINITION(oCTouchDamage, zCTouchDamage, 0, 0);

// Indexed by oTSndMaterial, so the order here and in the enum must stay the same.
const zSTRING SndMaterialName[oSND_MAT_COUNT] = {"WOOD", "STONE", "METAL", "LEATHER", "CLAY", "GLAS"};

zCVob* oCVob::s_lastFocus = nullptr;
float oCVob::s_highlightIntensity = 0;

namespace {

// Plain pointers; an object leaves the list when it is destroyed.
zCList<oCVob> s_debugList;

// The ray tests' flag words: vobs only with dynamic collision (plus the box bit), the same with
// the nearest polygon, level geometry only with the nearest polygon.
constexpr int kTraceVobs = zRAYFLAG_DYNCOLL_VOBS_ONLY | zRAYFLAG_VOB_BBOX;      // 5
constexpr int kTraceFloor = zRAYFLAG_DYNCOLL_VOBS_ONLY | zRAYFLAG_NEAREST_POLY; // 0x21
constexpr int kTraceLevelOnly = zRAYFLAG_NO_VOBS | zRAYFLAG_NEAREST_POLY;       // 0x22
constexpr int kVobOwnRayFlags = zRAYFLAG_POLY_NORMAL;                           // 0x80

// Finds the class by name, so the derived classes need not be included here. The caller keeps the
// definition in its own static; while the lookup yields null the answer is false and the next call
// tries again.
bool Derives(const zCVob* vob, const char* className, zCClassDef*& cache) {
    if (!vob) return false;
    if (!cache) cache = zCClassDef::GetClassDef(className);
    return cache && zCObject::CheckInheritance(cache, vob->_GetClassDef());
}

} // namespace

oCVob::~oCVob() {
    s_debugList.Remove(this);
    // Focus is compared by address only. A later vob at the same address would otherwise take over
    // the old highlight strength.
    if (s_lastFocus == this) s_lastFocus = nullptr;
}

bool oCVob::IsNpc(const zCVob* vob) {
    static zCClassDef* def = nullptr;
    return Derives(vob, "oCNpc", def);
}

bool oCVob::IsItem(const zCVob* vob) {
    static zCClassDef* def = nullptr;
    return Derives(vob, "oCItem", def);
}

bool oCVob::IsMob(const zCVob* vob) {
    static zCClassDef* def = nullptr;
    return Derives(vob, "oCMOB", def);
}

oCAIVobMove* oCVob::GetAIVobMove() {
    // An AI of another class does not pass the cast and is replaced by the new one below.
    if (auto* move = dynamic_cast<oCAIVobMove*>(GetAI())) return move;
    auto* move = new oCAIVobMove;
    SetAI(move);
    move->Release(); // the object holds the only reference
    return move;
}

// ---- focus highlight --------------------------------------------------------------------------

int oCVob::Render(zTRenderContext& ctx) {
    // Bit 4 goes with hintLightColor. It is cleared for each object, so that only the highlighted
    // focus carries it into the engine's render.
    ctx.lightFlags &= ~4;
    oCCharacterService& characters = oServices::Characters();
    zCVob* focus = characters.HeroFocus();
    // The first object rendered after a focus change resets the fade. Line order matters:
    // s_lastFocus is updated only at the end, after this comparison.
    if (focus != s_lastFocus) s_highlightIntensity = 0;
    if (focus == this) {
        if (characters.IsFocusHighlighted(this)) {
            ctx.lightFlags &= ~2;
            // The strength grows by 0.003 per unit of frame time and stops at 1. With 20 units a
            // frame it gains 0.06, so it is full after 17 frames; at 0.5 the alpha becomes 128.
            s_highlightIntensity =
                std::clamp(s_highlightIntensity + ztimer.GetFrameTimeF() * 0.003f, 0.0f, 1.0f);
            ctx.lightFlags |= 4;
            ctx.hintLightColor =
                zCOLOR(255, 255, 255, static_cast<std::uint8_t>(std::lround(s_highlightIntensity * 255)));
        }
    } else if (!focus) {
        s_highlightIntensity = 0;
    }
    s_lastFocus = focus;
    return zCVob::Render(ctx);
}

// ---- placement ----------------------------------------------------------------------------------

int oCVob::HasEnoughSpace(zVEC3 pos) {
    if (!GetHomeWorld()) {
        zERR_WARNING("U: OVOB: Space-Test failed : Vob not in World.");
        return 0;
    }
    zCCollisionObjectDef* oldClass = GetCollisionClass();
    const zMAT4 oldTrafo = GetTrafoObjToWorld();
    // The test runs with the complex collision class whatever the object normally uses; the old
    // class and transform are put back afterwards.
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
    SetCollDetStat(0);
    SetCollDetDyn(0);
    zMAT4 test = oldTrafo;
    test.SetTranslation(pos);
    const int free = DetectCollision(&test) ? 0 : 1;
    // Both flags stay off on return. A caller that wants the object to collide has to switch them
    // on again, also after a failed test.
    SetCollDetStat(0);
    SetCollDetDyn(0);
    SetTrafoObjToWorld(oldTrafo);
    SetCollisionClass(oldClass);
    return free;
}

// Sends one ray along each axis through the object's present box, as if moved to pos. A last ray
// runs from 200 above pos to 800 below it and refuses the place if it meets a character first.
int oCVob::HasNpcEnoughSpace(zVEC3 pos) {
    zCWorld* world = GetHomeWorld();
    if (!world) return 0;
    const zVEC3 p = GetPositionWorld();
    const zTBBox3D& box = GetBBox3DWorld();
    for (int axis = 0; axis < 3; ++axis) {
        zVEC3 start = pos;
        // Starts at the low side of the moved box. With position 100, box 70 to 130 and pos 500,
        // the ray starts at 500 - 30 = 470 and is 60 long, ending at 530.
        start[axis] = pos[axis] - (p[axis] - box.mins[axis]);
        zVEC3 ray(0, 0, 0);
        ray[axis] = box.maxs[axis] - box.mins[axis];
        zCArray<zCVob*> ignore;
        ignore.InsertEnd(this);
        // Each round either ends the loop or adds one more vob to the ignore list, so the same vob
        // is not met twice.
        for (;;) {
            if (!world->TraceRayNearestHit(start, ray, &ignore, kTraceVobs)) break;
            zCVob* hit = world->traceRayReport.hitVob;
            // A character blocks by its box alone, and a hit without a vob blocks as well.
            if (!hit || IsNpc(hit)) return 0;
            zTTraceRayReport own;
            // For other vobs a box hit is not enough: only a hit by the vob's own ray test blocks.
            // Otherwise it is ignored and the ray goes on to what lies behind.
            if (hit->TraceRay(start, ray, kVobOwnRayFlags, own)) return 0;
            ignore.InsertEnd(hit);
        }
    }
    // no standing on characters
    if (world->TraceRayNearestHit(pos + zVEC3(0, 200, 0), zVEC3(0, -1000, 0), this, kTraceVobs) &&
        IsNpc(world->traceRayReport.hitVob))
        return 0;
    return 1;
}

int oCVob::SearchNpcPosition(zVEC3& pos) {
    if (!GetHomeWorld()) {
        zERR_WARNING("U: OVOB: SearchNpcPos failed : HomeWorld == NULL.");
        return 0;
    }
    const zTBBox3D& box = GetBBox3DWorld();
    // A box 60 wide and 40 deep gives a step of 90, so the six rings lie at 100, 190, 280, 370,
    // 460 and 550.
    const float step = 1.5f * std::max(box.maxs.x - box.mins.x, box.maxs.z - box.mins.z);
    const bool npc = IsNpc(this);
    // The centre comes first in every ring, then the four sides and the corners; the corners lie
    // about 1.41 times farther out.
    static constexpr int kRing[9][2] = {{0, 0}, {0, 1},  {1, 0},   {0, -1}, {-1, 0},
                                        {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 6; ++k) {
        const float d = 100 + k * step;
        for (const auto& c : kRing) {
            // Built anew from the untouched pos each time, because the floor search changes the
            // candidate's height.
            zVEC3 cand(pos.x + c[0] * d, pos.y, pos.z + c[1] * d);
            bool ok;
            // The floor search must come first: it sets the height at which the space test then
            // looks.
            if (npc)
                ok = GetFloorPosition(cand) && HasNpcEnoughSpace(cand);
            else
                ok = HasEnoughSpace(cand) != 0;
            if (ok) {
                pos = cand;
                return 1;
            }
        }
    }
    zERR_WARNING("U: OVOB: SearchNpcPos failed : Not enough space." + GetInstanceName());
    return 0;
}

// This object must be in a world as well as origin, since HasEnoughSpace refuses every place
// without one. On success its collision detection is left off.
int oCVob::SearchFreePosition(zVEC3& pos, zCVob* origin) {
    if (!origin || !origin->GetHomeWorld()) {
        zERR_WARNING("U: OVOB: SearchPos failed : Origin or HomeWorld = NULL.");
        return 0;
    }
    zCWorld* world = origin->GetHomeWorld();
    const zVEC3 at = origin->GetAtVectorWorld();
    const zTBBox3D& box = GetBBox3DWorld();
    zVEC3 e = (box.maxs - box.mins) * 0.5f;
    // A minimum of 10 keeps very thin objects from trying nearly the same spot again and again.
    e.x = std::max(e.x, 10.0f);
    e.z = std::max(e.z, 10.0f);
    const zVEC3 from = origin->GetPositionWorld();
    static constexpr float kShift1[9] = {0, -1, 1, -2, 2, -3, 3, -4, 4};
    static constexpr float kShift2[9] = {0, -1, 1, -2, 2, -3, 3, 0, 0};
    // The first pass steps along origin's facing and takes any ray hit as an obstacle. The second
    // steps the opposite way and lets only level geometry block the view, so vobs in between no
    // longer matter.
    for (int phase = 0; phase < 2; ++phase) {
        const float* shifts = phase == 0 ? kShift1 : kShift2;
        const int flags = phase == 0 ? 0 : kTraceLevelOnly;
        const float dir = phase == 0 ? 1.0f : -1.0f;
        for (int r = 0; r < 9; ++r) {
            zVEC3 cand = pos;
            // The sideways shift follows the world's x axis, not origin's side. With e.x = 20 the
            // first columns lie at 0, -20, 20, -40 and 40.
            cand.x += shifts[r] * e.x;
            for (int s = 0; s < 7; ++s) {
                // The ray from origin keeps the spot in reach of its view, so nothing lands behind
                // a wall. The collision test runs only when that ray is free.
                if (!world->TraceRayNearestHit(from, cand - from, origin, flags) && HasEnoughSpace(cand)) {
                    pos = cand;
                    return 1;
                }
                // Half a box depth per step: with e.z = 30 the seven tries lie 0 to 180 from the
                // column's start.
                cand += at * (e.z * dir);
            }
        }
    }
    return 0;
}

int oCVob::GetFloorPositionWithVob(zVEC3& pos, zCVob*& floorVob) {
    floorVob = nullptr;
    zCWorld* world = GetHomeWorld();
    if (!world) return 0;
    // Distance from the object's origin down to its box bottom, taken where it stands now. With
    // origin at 100 and bottom at 20 it is 80; a floor hit at 0 gives a new height of 84, leaving
    // the bottom at 4.
    const float height = GetPositionWorld().y - GetBBox3DWorld().mins.y;
    if (!world->TraceRayNearestHit(pos, zVEC3(0, -1000, 0), this, kTraceFloor)) return 0;
    const zTTraceRayReport& report = world->traceRayReport;
    if (!report.hitPoly && !report.hitVob) return 0;
    pos = zVEC3(report.hitPoint.x, report.hitPoint.y + height + 4, report.hitPoint.z);
    floorVob = report.hitVob;
    return 1;
}

int oCVob::GetFloorPosition(zVEC3& pos) {
    zCVob* floorVob;
    return GetFloorPositionWithVob(pos, floorVob);
}

void oCVob::SetOnFloor(const zVEC3& pos) {
    // Works on a copy, as the search overwrites its argument.
    zVEC3 floor = pos;
    if (GetFloorPosition(floor)) SetPositionWorld(floor);
}

// ---- debug list and display ----------------------------------------------------------------------

int oCVob::GetShowDebug() const {
    return s_debugList.IsInList(this) ? 1 : 0;
}

void oCVob::ToggleShowDebug() {
    if (GetShowDebug())
        s_debugList.Remove(this);
    else
        s_debugList.Insert(this);
}

void oCVob::SetShowDebug(int on) {
    // Inserting only when absent keeps an object from being listed, and drawn, twice.
    if (on && !GetShowDebug())
        s_debugList.Insert(this);
    else if (!on && GetShowDebug())
        s_debugList.Remove(this);
}

void oCVob::ClearDebugList() {
    s_debugList.DeleteList();
}

const zCList<oCVob>& oCVob::GetDebugList() {
    return s_debugList;
}

void oCVob::ShowVobDebugInfo(zCCamera* camera) {
    // The walk goes by index until Get returns null, so a ShowDebugInfo override must not change
    // the list: entries would shift and be skipped.
    for (int i = 0; oCVob* vob = s_debugList.Get(i); ++i)
        vob->ShowDebugInfo(camera);
}

zCArray<zSTRING> oCVob::GetDebugLines() {
    zCArray<zSTRING> lines;
    if (auto* model = dynamic_cast<zCModel*>(GetVisual())) {
        for (int i = 0; i < model->numActiveAnis; ++i) {
            zCModelAniActive* act = model->aniChannels[i];
            // Only the first active animation on layer 1 is shown, with its frame cut to a whole
            // number.
            if (act && act->protoAni && act->protoAni->layer == 1) {
                lines.InsertEnd(act->protoAni->GetAniName() + " (" +
                                zSTRING(static_cast<int>(act->actFrame)) + ")");
                break;
            }
        }
    }
    lines.InsertEnd("CDS:" + zSTRING(GetCollDetStat()) + "  CDD:" + zSTRING(GetCollDetDyn()));
    zCRigidBody* body = GetRigidBody();
    // Without a rigid body, gravity is shown as 0.
    lines.InsertEnd("PH:" + zSTRING(GetPhysicsEnabled()) +
                    "  GR:" + zSTRING(body ? body->GetGravityEnabled() : 0));
    zCAIBase* ai = GetAI();
    lines.InsertEnd("SL:" + zSTRING(GetSleepingMode() == zVOB_SLEEPING ? 1 : 0) +
                    "  AI:" + (ai ? ai->_GetClassDef()->GetClassName() : zSTRING("-None-")));
    lines.InsertEnd("REF:" + zSTRING(GetRefCtr()));
    zSTRING mob = oServices::Characters().MobDebugLine(this);
    if (!mob.IsEmpty()) lines.InsertEnd(mob);
    return lines;
}

void oCVob::ShowDebugInfo(zCCamera* camera) {
    if (!camera || !screen) return;
    const zTBBox3D& box = GetBBox3DWorld();
    // Half the box height above the object's position: 90 for a box 180 high.
    const zVEC3 anchor = GetPositionWorld() + zVEC3(0, (box.maxs.y - box.mins.y) * 0.5f, 0);
    const zVEC3 cam = camera->GetTransform(zCAM_TRAFO_VIEW) * anchor;
    // Objects behind the camera or 1000 and more in front of it get no text.
    if (cam.z < 0 || cam.z >= 1000) return;
    float px, py;
    camera->Project(cam, px, py);
    // The projection gives pixels, which anx and any convert to the view's own units; the text
    // starts 30 pixels to the left of the anchor.
    const int x = screen->anx(static_cast<int>(px) - 30);
    int y = screen->any(static_cast<int>(py));
    const int lineHeight = screen->FontY();
    zCArray<zSTRING> lines = GetDebugLines();
    for (int i = 0; i < lines.GetNum(); ++i) {
        if (y < 0) break;
        screen->Print(x, y, lines[i]);
        // The lines stack upwards, the first one lowest. From y = 500 with height 200 they land at
        // 500, 300 and 100; the next would be at -100 and ends the loop.
        y -= lineHeight;
    }
}

// ---- touch damage -----------------------------------------------------------------------------

const char* oCTouchDamage::GetDamageTypeArcEnum(unsigned long index) {
    static const char* const kNames[8] = {"Barrier", "Blunt", "Edge",  "Fire",
                                          "Fly",     "Magic", "Point", "Fall"};
    // The index is unsigned, so one comparison covers the range: 3 gives "Fire", while a negative
    // number converted by the caller becomes huge and gives null.
    return index < 8 ? kNames[index] : nullptr;
}
