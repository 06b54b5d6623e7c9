// The border guard of the sea worlds, and the barrier's warning effect and strike.
#include "game/npc/magic/oMagFrontier.h"

#include "engine/effects/zFlash.h"
#include "engine/effects/zQuadMark.h"
#include "engine/math/zAlgebra.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"

#include <cmath>

oTMagFrontierHooks oCMagFrontier::s_hooks;
// Holds the zone of the last check: 0 far from the border, 1 warned, 2 at the border. It is
// static, so all instances share it, and DoCheck compares with it to act on changes.
int oCMagFrontier::oceanZone = 0;
zCSoundFX* oCMagFrontier::oceanWarnSound = nullptr;
int oCMagFrontier::oceanWarnHandle = 0;
zVEC3 oCMagFrontier::barrierCentre(0, 0, 0);

// The points are x and z pairs of an open line: 15 points make 14 segments, and the last is not
// joined to the first.
const zVEC2 oCMagFrontier::newWorldBorder[15] = {
    {2239.8f, -26038.05f},   {-2414.9f, -29257.15f},  {-9273.81f, -42421.26f}, {-17719.9f, -35231.39f},
    {-22401.22f, -20667.81f}, {-28248.86f, -11513.19f}, {-33772.49f, -6360.24f}, {-34328.64f, 6643.39f},
    {-29140.41f, 10423.14f}, {-25256.57f, 17571.1f},   {-18392.18f, 35872.64f}, {-8837.53f, 45658.92f},
    {2936.05f, 49561.97f},   {14839.61f, 56497.82f},   {23767.39f, 38923.98f}};

const zVEC2 oCMagFrontier::dragonIslandBorder[6] = {{-27690.03f, -24083.83f}, {-27581.32f, -34736.61f},
                                                    {-20461.35f, -40660.86f}, {-6982.32f, -41965.29f},
                                                    {1550.78f, -39247.74f},   {4322.67f, -31095.1f}};

namespace {

// Stands for no border nearby. It lies above the 3000 limit in DoCheck and so leads to zone 0.
constexpr float kFar = 10000000.0f;

// Takes the pointer by reference and sets it to null, so a second call, for instance from the
// destructor after a dispose, does nothing.
void DropEffect(oCVisualFX*& fx) {
    if (!fx) return;
    fx->Stop(1);
    fx->Release();
    fx = nullptr;
}

} // namespace

void oCMagFrontier::S_SetHooks(const oTMagFrontierHooks& h) {
    // DoCheck and Measure call the hooks without testing them, so each one passes through
    // zHookOrAbsent instead of being stored as given.
    s_hooks.gameWorld = zHookOrAbsent(h.gameWorld);
    s_hooks.worldName = zHookOrAbsent(h.worldName);
    s_hooks.globalCutscenePlaying = zHookOrAbsent(h.globalCutscenePlaying);
    s_hooks.testMode = zHookOrAbsent(h.testMode);
    s_hooks.print = zHookOrAbsent(h.print);
    s_hooks.playVideoEx = zHookOrAbsent(h.playVideoEx);
}

oCMagFrontier::~oCMagFrontier() {
    DropEffect(shotEffect);
    DropEffect(warningEffect);
    npc = nullptr;
}

// Works for the living player in the two named worlds and outside cutscenes. It measures the
// distance to the border and maps it to a zone: above 3000 is 0, above 1500 is 1, and the rest is
// 2.
void oCMagFrontier::DoCheck() {
    if (!npc || npc != oCNpc::player) return;
    zCWorld* world = s_hooks.gameWorld();
    if (!world) return;
    const auto cutscene = [] { return s_hooks.globalCutscenePlaying() != 0; };
    if (cutscene()) return;
    const zSTRING name = s_hooks.worldName(world);
    const bool newWorld = name == "NEWWORLD";
    if (!newWorld && !(name == "DRAGONISLAND")) return;
    if (npc->GetAttribute(0) <= 0) return;

    float distance = 60000.0f;
    zVEC3 nearest;
    const zVEC3 pos = npc->GetPositionWorld();
    if (newWorld)
        GetDistanceNewWorld(pos, distance, nearest);
    else
        GetDistanceDragonIsland(pos, distance, nearest);
    if (cutscene()) return;

    const bool messages = s_hooks.testMode() != 0;
    const auto print = [](const char* text) { s_hooks.print(text); };
    if (distance > 3000.0f || distance < 0.0f) {
        if (oceanZone != 0) {
            if (oceanWarnSound && zsound && zsound->IsSoundActive(oceanWarnHandle)) {
                zsound->StopSound(oceanWarnHandle);
                oceanWarnHandle = 0;
            }
            if (messages) print("Well, swim home to mommy.");
        }
        oceanZone = 0;
    } else if (distance > 1500.0f) {
        // Staying in the zone ends here, so the warning sound starts once per entry, including an
        // entry on the way back from zone 2.
        if (oceanZone == 1) return;
        if (oceanZone == 0 && !oceanWarnSound && zsound) oceanWarnSound = zsound->LoadSoundFXScript("OCEAN_WARN");
        if (oceanWarnSound && zsound) oceanWarnHandle = zsound->PlaySound(oceanWarnSound, 0);
        if (messages) print("Snapfins are watching you.");
        oceanZone = 1;
    } else {
        if (messages) {
            if (oceanZone != 2) print("Snapfins crunching your boots.");
        } else {
            // With attribute 0 at 0 the next DoCheck returns early, so the death and the video are
            // not repeated. In test mode the player just gets a message.
            npc->SetAttribute(0, 0);
            npc->DoDie(nullptr);
            s_hooks.playVideoEx("FishFood.bik", 0, 1);
        }
        oceanZone = 2;
    }
}

// Uses t1 + t2 = |b - a| squared. For a (0,0), b (10,0) and p (3,4), t1 is 30 and t2 is 70, which
// gives the point (3,0). Both are positive by the division, so the sum cannot be 0; a segment of
// zero length has already returned a.
zVEC2 oCMagFrontier::ClosestPointOnSegment(const zVEC2& a, const zVEC2& b, const zVEC2& p) {
    // The dot products go through int on purpose: the border was measured that way.
    const int t1 = static_cast<int>((b - a) * (p - a));
    if (t1 <= 0) return a;
    const int t2 = static_cast<int>((a - b) * (p - b));
    if (t2 <= 0) return b;
    // t1 + t2 in 64 bits: two large products must not wrap.
    const double sum = static_cast<double>(static_cast<long long>(t1) + t2);
    return a + (b - a) * static_cast<float>(static_cast<double>(t1) / sum);
}

void oCMagFrontier::DrawBorderSegment(const zVEC2& a, const zVEC2& b, float height, zCOLOR color) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer) return;
    const zMAT4& view = cam->GetTransform(zCAM_TRAFO_VIEW);
    zVEC3 p0 = view * zVEC3(a.x, height, a.y);
    zVEC3 p1 = view * zVEC3(b.x, height, b.y);
    Alg_ClipAtZ0(p0, p1);
    // Whatever is still at or behind the camera plane after clipping is dropped, since the
    // projection and the 1/z depths below need a positive z.
    if (p0.z <= 0.0f || p1.z <= 0.0f) return;
    float sx0, sy0, sx1, sy1;
    cam->Project(p0, sx0, sy0);
    cam->Project(p1, sx1, sy1);
    int x0 = static_cast<int>(sx0), y0 = static_cast<int>(sy0);
    int x1 = static_cast<int>(sx1), y1 = static_cast<int>(sy1);
    if (screen && !screen->ClipLine(x0, y0, x1, y1)) return;
    zrenderer->DrawLineZ(static_cast<float>(x0), static_cast<float>(y0), 1.0f / p0.z, static_cast<float>(x1),
                         static_cast<float>(y1), 1.0f / p1.z, color);
}

// Returns the shortest distance to the border line in the x-z plane and also stores it in
// distance. With godmode on and a game world present it draws the segments as well.
float oCMagFrontier::Measure(const zVEC3& pos, float& distance, const zVEC2* border, int points, bool newWorld) {
    distance = kFar;
    // A position of exactly 0 in x and z gets no measurement and counts as far away.
    if (pos.x == 0.0f && pos.z == 0.0f) return kFar;
    const bool debug = s_hooks.gameWorld() && oCNpc::godmode;
    const bool high = pos.y > 200.0f;
    if (newWorld && !debug && high) return kFar;
    const zVEC2 p(pos.x, pos.z);
    for (int i = 0; i + 1 < points; ++i) {
        const zVEC2 c = ClosestPointOnSegment(border[i], border[i + 1], p);
        if (debug) DrawBorderSegment(border[i], border[i + 1], -800.0f, (i & 1) ? GFX_BLUE : GFX_LBLUE);
        // Above y 200 in the new world the border does not apply. The debug view still draws the
        // segments but leaves the distance at kFar.
        if (newWorld && debug && high) continue;
        const zVEC2 d = c - p;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < distance) distance = len;
    }
    return distance;
}

float oCMagFrontier::GetDistanceNewWorld(const zVEC3& pos, float& distance, zVEC3&) {
    return Measure(pos, distance, newWorldBorder, 15, true);
}

float oCMagFrontier::GetDistanceDragonIsland(const zVEC3& pos, float& distance, zVEC3&) {
    return Measure(pos, distance, dragonIslandBorder, 6, false);
}

// Keeps at most one warning effect: the first call creates it at level 1 and later calls only
// change its level. During a strike nothing is done.
void oCMagFrontier::DoWarningFX(int level) {
    if (isShooting) return;
    if (isWarning) {
        if (warningEffect) warningEffect->SetLevel(level);
        return;
    }
    if (!npc) return;
    isWarning = 1;
    warningEffect = new oCVisualFX;
    warningEffect->SetByScript("BARRIERE_PC_WARNING");
    warningEffect->SetPositionWorld(npc->GetPositionWorld());
    if (zCWorld* w = npc->GetHomeWorld()) w->AddVob(warningEffect);
    warningEffect->Init(npc, nullptr, nullptr);
    warningEffect->SetLevel(1);
}

void oCMagFrontier::DisposeWarningFX() {
    DropEffect(warningEffect);
    isWarning = 0;
}

// Strikes once; isShooting then blocks further strikes and warnings until DisposeShootFX clears
// it.
void oCMagFrontier::DoShootFX(const zVEC3&) {
    if (isShooting || !npc) return;
    isShooting = 1;
    shotEffect = new oCVisualFX;
    shotEffect->SetByScript("BARRIERE_PC_SHOOT");
    const zVEC3 p = npc->GetPositionWorld();
    shotEffect->SetPositionWorld(p);
    if (zCWorld* w = npc->GetHomeWorld()) w->AddVob(shotEffect);
    shotEffect->Init(npc, nullptr, nullptr);
    shotEffect->Cast(1);
    if (zCEventManager* em = npc->GetEM(0)) {
        // The damage direction points to a spot at height 10000 over the barrier's centre, so it
        // leads inwards and, from lower positions, upwards.
        zVEC3 dir = zVEC3(barrierCentre.x, 10000.0f, barrierCentre.z) - p;
        dir.NormalizeSafe();
        em->OnDamage(npc, shotEffect, 5.0f, 0x21, dir);
    }
    zVEC3 out = p - barrierCentre;
    out.NormalizeSafe();
    // The bolt starts above and outside the character: with the centre at the origin and the
    // character at (3000,0,0), it runs from (4000,1000,0) to the character.
    zVEC3 from = p + zVEC3(0, 1000.0f, 0) + out * 1000.0f;
    zVEC3 to = p;
    StartLightningAtPos(from, to);
}

void oCMagFrontier::DisposeShootFX() {
    DropEffect(shotEffect);
    isShooting = 0;
}

// Creates two vobs, one for the bolt and one for its mark on the surface hit. The world is that of
// the camera's vob; without one the vobs are not added to any world.
void oCMagFrontier::StartLightningAtPos(zVEC3& from, zVEC3& to) {
    zCCamera* cam = zCCamera::activeCam;
    zCWorld* world = cam && cam->connectedVob ? cam->connectedVob->GetHomeWorld() : nullptr;
    const auto place = [&](zCVob* vob, zCVisual* visual, const char* name) {
        vob->SetVisual(visual);
        vob->SetShowVisual(1);
        vob->SetVobName(name);
        vob->SetDrawBBox3D(0);
        vob->SetPositionWorld(from);
        // Keeps the short-lived vob out of saved worlds.
        vob->dontWriteIntoArchive = 1;
        if (world) world->AddVob(vob);
        vob->SetSleeping(0);
        vob->SetCollDetStat(0);
        vob->SetCollDetDyn(0);
    };
    auto* flashVob = new zCVob;
    auto* flash = new zCFlash;
    flash->Create(from, to, 0.65f);
    flash->SetTexture("lightningNEU_big_a0.tga");
    place(flashVob, flash, "Lightning-Vob");
    // The local references are dropped at once, as nothing here needs the objects later; the same
    // is done for the mark below.
    flash->Release();
    flashVob->Release();

    auto* markVob = new zCVob;
    auto* mark = new zCQuadMark;
    // The vob is placed before the mark is created, so the mark already has its vob when
    // CreateQuadMark runs.
    place(markVob, mark, "Blitz-Einschlag-Vob");
    auto* material = new zCMaterial;
    material->SetTexture(zSTRING("fireballquadmark.tga"));
    material->alphaFunc = zRND_ALPHA_FUNC_MUL;
    zVEC3 dir = to - from;
    dir.NormalizeSafe();
    // The vector is stretched to 10000 so that it reaches past to and can still meet a surface
    // behind the target point.
    mark->CreateQuadMark(from, dir * 10000.0f, zVEC2(100.0f, 100.0f), material, nullptr);
    material->Release();
    mark->Release();
    markVob->Release();
}
