/*
 * Hangs a camera-facing symbol in the world and fades it in and out. Init creates the vob and
 * makes this object its AI, so DoAI then places it and steps the alpha on each call. The three
 * symbol setters go through Show, which swaps the decal and reapplies the current alpha. Delete
 * only sets a flag; the fade in DoAI does the ending.
 */
#include "game/npc/oAskBox.h"

#include "engine/effects/zDecal.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cmath>

zCLASS_DEFINITION(oCAskBox, zCAIBase, 0, 0);

oCAskBox::~oCAskBox() {
    if (boxVob) boxVob->Release();
    boxVob = nullptr;
}

void oCAskBox::Init(oCNpc* a, oCNpc* b) {
    npcA = a;
    npcB = b;
    if (!boxVob) {
        boxVob = new zCVob;
        boxVob->SetCollDet(0);
        boxVob->SetPhysicsEnabled(0);
        boxVob->SetSleeping(0);
        boxVob->SetAI(this);
    }
    SetNeutral();
    // A vob that already has a world is not added again, so a repeated Init only updates the
    // characters, symbol and position.
    if (!boxVob->GetHomeWorld() && b && b->GetHomeWorld()) b->GetHomeWorld()->AddVob(boxVob);
    SetPosition();
}

void oCAskBox::Show(int state, const char* texture) {
    if (shown == state || !boxVob) return;
    auto* decal = new zCDecal;
    decal->SetTexture(zSTRING(texture));
    if (zCMaterial* mat = decal->GetMaterial()) {
        mat->alphaFunc = zRND_ALPHA_FUNC_ADD;
        mat->SetMatGroup(zMAT_GROUP_WATER);
    }
    decal->SetDecalDim(3, 3);
    boxVob->SetVisual(decal);
    // The box vob keeps the decal as its visual; only the local reference goes here.
    decal->Release();
    shown = state;
    // The new decal has its own material, so the running alpha must be written to it or the fade
    // would jump.
    WriteAlpha();
}

void oCAskBox::SetYes() {
    Show(STATE_YES, "Ask_Yes.tga");
}

void oCAskBox::SetNo() {
    Show(STATE_NO, "Ask_No.tga");
}

void oCAskBox::SetNeutral() {
    Show(STATE_NEUTRAL, "Ask_Neutral.tga");
}

void oCAskBox::WriteAlpha() {
    auto* decal = boxVob ? dynamic_cast<zCDecal*>(boxVob->GetVisual()) : nullptr;
    if (zCMaterial* mat = decal ? decal->GetMaterial() : nullptr)
        mat->color.alpha = static_cast<std::uint8_t>(alpha);
}

void oCAskBox::SetPosition() {
    zCCamera* cam = zCCamera::activeCam;
    zCVob* camVob = cam ? cam->connectedVob : nullptr;
    if (!boxVob || !cam || !camVob) return;
    int w = cam->vpWidth, h = cam->vpHeight;
    zTRnd_VidModeInfo mode{};
    if (zrenderer && zrenderer->Vid_GetModeInfo(mode, zrenderer->Vid_GetActiveModeNr()))
        w = mode.xdim, h = mode.ydim;
    // With 800 x 600 and the centre at 400, 300, x is 0 and y is 300 + 120 - 600 = -180 pixels,
    // scaled to depth 10.
    const float xc = std::round(cam->vpXCenter), yc = std::round(cam->vpYCenter);
    const zVEC3 local(static_cast<float>(w / 2 - xc) * cam->viewDistXInv * 10,
                      static_cast<float>(yc + h / 5 - h) * cam->viewDistYInv * 10, 10);
    boxVob->SetPositionWorld(camVob->GetTrafoObjToWorld() * local);
}

void oCAskBox::DoAI(zCVob*, int& done) {
    done = 0;
    SetPosition();
    // A full fade takes 13 calls either way: 12 steps reach 240, the 13th is clamped to 255.
    alpha = deleted ? std::max(0, alpha - 20) : std::min(255, alpha + 20);
    WriteAlpha();
    if (deleted && alpha == 0) {
        done = 1;
        if (boxVob) boxVob->SetAI(nullptr);
        // Must stay last: it can destroy this object.
        Release();
    }
}
