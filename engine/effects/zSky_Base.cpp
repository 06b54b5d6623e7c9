// The sky controller base's background clear, its links to the world, the sound and the
// particle effects, the middle class with the underwater look and the screen blend.
#include <cmath>
#include <limits>

#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Clears the picture before the sky is drawn and lays the underwater look and a screen-wide colour
// over it afterwards. SetUnderwaterFX sets the flag the other steps read: while it is on,
// RenderSkyPre sways the camera's field of view, RenderSkyPost keeps particles floating around the
// camera's vob, and RenderScreenBlend shows the underwater tint instead of the ordinary blend. The
// indoor controller runs that RenderSkyPre first, then sets far clip, fog and background. World
// queries go through a replaceable link with a built-in fallback.
zCLASS_DEFINITION_ABSTRACT(zCSkyControler_Mid, zCSkyControler, 0, 0);

// ---- links ----

namespace {
zCSkyWorldLink s_baseWorldLink;
zCSkyWorldLink* s_worldLink = nullptr;
} // namespace

zSTRING zCSkyWorldLink::GetLevelName(zCWorld* world) {
    return world ? world->GetLevelName() : zSTRING();
}
int zCSkyWorldLink::GetWorldFlags(zCWorld* world) {
    return world ? world->worldFlags : 0;
}
int zCSkyWorldLink::GetAlternateRenderOrder() {
    return zCWorld::s_bAlternateRenderOrder;
}
zCSkyWorldLink& zCSkyWorldLink::S_Get() {
    return s_worldLink ? *s_worldLink : s_baseWorldLink;
}
// Only the pointer is kept, so the link must stay alive until another one or null replaces it;
// null brings back the built-in link.
void zCSkyWorldLink::S_SetActive(zCSkyWorldLink* link) {
    s_worldLink = link;
}

namespace {
// Distance estimate of the floating particles: 15/16 of the largest axis plus 3/8 of the others.
float EstimateDist(const zVEC3& o) {
    // A length without a square root: (100, 40, 0) gives 93.75 + 15 = 108.75, where the true
    // length is about 107.7. Doubling the vector doubles the estimate, which ProcessParticles
    // relies on when it scales an offset back to the radius.
    const float ax = std::fabs(o.x), ay = std::fabs(o.y), az = std::fabs(o.z);
    const float m = std::max(ax, std::max(ay, az));
    return 0.9375f * m + 0.375f * (ax + ay + az - m);
}
} // namespace

// Each call adds one drift step however much time has passed; totalMs only turns the drift
// directions. lastCamPos gives the direction of movement and is replaced at the end, so the caller
// must keep it between calls.
void zCSkyUnderwaterPFX::ProcessParticles(zTSkyUnderwaterParticle* parts, int num, float r,
                                          const zVEC3& camPos, zVEC3& lastCamPos, float totalMs) {
    const float k = r != 0 ? 1.0f / r : 1.0f;
    zVEC3 dir = camPos - lastCamPos;
    if (dir.Length2() > 0) dir.NormalizeApprox();
    const float t = totalMs * 0.00014285714f;
    zVEC3 drift[4];
    for (int i = 0; i < 4; i++)
        drift[i] = zVEC3(0.1f * std::sin(t + i), 0.1f * std::sin(t + 1 + i), 0.1f * std::sin(t + 2 + i));
    for (int n = 0; n < num; n++) {
        zTSkyUnderwaterParticle& p = parts[n];
        p.pos += drift[int(std::lround(p.sizeX)) & 3];
        zVEC3 off = p.pos - camPos;
        // Fades from 255 at the camera to 0 at the edge: r 500 and an estimate of 250 give 127.5.
        // A negative value means outside.
        const float a = (1.0f - EstimateDist(off) * k) * 255.0f;
        if (a >= 0) {
            p.alpha = a;
            continue;
        }
        // Left the sphere: jump ahead along the camera's movement, back onto the sphere.
        p.alpha = 10;
        // With r 500 and the camera moving along +x, a particle at x -600 moves by 1.94 * 600 to
        // +564. Its estimate is 528.75, so it is scaled back to about +533, where the estimate
        // equals r.
        off += dir * (1.94f * std::fabs(dir * off));
        const float l2 = EstimateDist(off);
        p.pos = (l2 > r && l2 > 0) ? camPos + off * (r / l2) : camPos + off;
    }
    lastCamPos = camPos;
}

// ---- base ----

void zCSkyControler::ClearBackground(zCOLOR color) {
    zCCamera* cam = zCCamera::activeCam;
    if (!zrenderer) return;
    int sw = 0, sh = 0;
    zTRnd_VidModeInfo mode{};
    if (zrenderer->Vid_GetModeInfo(mode, zrenderer->Vid_GetActiveModeNr())) sw = mode.xdim, sh = mode.ydim;
    // If the mode query fails, sw and sh stay 0, so any viewport counts as covering the screen and
    // the full clear is used.
    if (!cam || (cam->vpWidth >= sw && cam->vpHeight >= sh)) {
        zrenderer->Vid_Clear(color, GetFillBackground() ? 3 : 2);
        return;
    }
    // A viewport smaller than the screen: one tile over it (depth only without fill).
    const zTRnd_ZBufferCmp cmp = zrenderer->GetZBufferCompare();
    const zTRnd_AlphaBlendSource src = zrenderer->GetAlphaBlendSource();
    const float factor = zrenderer->GetAlphaBlendFactor();
    const zTRnd_AlphaBlendFunc func = zrenderer->GetAlphaBlendFunc();
    if (!GetFillBackground()) {
        // Blending with factor 0 keeps the tile's colour out of the picture, leaving only its
        // depth to take effect.
        zrenderer->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
        zrenderer->SetAlphaBlendSource(zTRnd_AlphaBlendSource(1));
        zrenderer->SetAlphaBlendFactor(0.0f);
    }
    // An ordinary compare would reject the tile wherever nearer depth is stored. It is drawn at
    // the far clip distance, so that must be set before this call.
    zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
    if (!backgroundTexture) backgroundTexture = zCTexture::Load("DEFAULT.TGA");
    zrenderer->DrawTile(backgroundTexture, zVEC2(float(cam->vpX), float(cam->vpY)),
                        zVEC2(float(cam->vpX + cam->vpWidth - 1), float(cam->vpY + cam->vpHeight - 1)),
                        cam->GetFarClipZ(), zVEC2(0, 0), zVEC2(0, 0), zCOLOR(0, 0, 0, 0));
    zrenderer->SetZBufferCompare(cmp);
    zrenderer->SetAlphaBlendSource(src);
    zrenderer->SetAlphaBlendFactor(factor);
    zrenderer->SetAlphaBlendFunc(func);
}

// ---- middle class ----

zCSkyControler_Mid::zCSkyControler_Mid() {
    InitScreenBlend();
}

zCSkyControler_Mid::~zCSkyControler_Mid() {
    if (underwaterPFXVob) underwaterPFXVob->Release();
    underwaterPFXVob = nullptr;
    if (screenBlendMesh) screenBlendMesh->Release();
    screenBlendMesh = nullptr;
    screenBlendPoly = nullptr;
}

// Can be called again to reset the blend, as the old mesh is released first. Alpha 0 keeps it off;
// RenderScreenBlend needs at least 10.
void zCSkyControler_Mid::InitScreenBlend() {
    screenBlendAlpha = 0;
    screenBlendColor = zCOLOR(200, 200, 200, 255);
    screenBlendAlphaFunc = zRND_ALPHA_FUNC_ADD;
    if (screenBlendMesh) screenBlendMesh->Release();
    screenBlendMesh = zCSkyLayer::CreateSkyPoly();
    screenBlendMesh->SetStaticLight(zCOLOR(255, 255, 255, 255));
    screenBlendMesh->ResetLightDynToLightStat();
    screenBlendPoly = screenBlendMesh->SharePoly(0);
}

void zCSkyControler_Mid::RenderScreenBlend() {
    zCCamera* cam = zCCamera::activeCam;
    if (!zrenderer || !cam || !screenBlendPoly) return;
    zCOLOR col;
    int alpha;
    zTRnd_AlphaBlendFunc func;
    if (underwaterFX) {
        col = underwaterColor, alpha = 170, func = zRND_ALPHA_FUNC_BLEND;
    } else {
        if (screenBlendAlpha < 10) return;
        col = screenBlendColor, alpha = screenBlendAlpha & 255, func = screenBlendAlphaFunc;
    }
    zCMaterial* mat = screenBlendPoly->GetMaterial();
    if (!mat) return;
    mat->color = col;
    mat->color.alpha = std::uint8_t(alpha);
    mat->alphaFunc = std::uint8_t(func);
    zrenderer->FlushPolys();
    const float xs[4] = {cam->vpXMin, cam->vpXMax, cam->vpXMax, cam->vpXMin};
    const float ys[4] = {cam->vpYMin, cam->vpYMin, cam->vpYMax, cam->vpYMax};
    // The corners bypass projection: screen positions come straight from the viewport, all at
    // depth 10000 with the matching inverse.
    for (int i = 0; i < 4 && i < screenBlendPoly->polyNumVert; i++) {
        zCVertexTransform* rec = zCVertexTransform::Get(*screenBlendPoly->vertex[i]);
        rec->vertScrX = xs[i];
        rec->vertScrY = ys[i];
        rec->vertCamSpaceZInv = 1.0f / 10000.0f;
        rec->vertCamSpace = zVEC3(0, 0, 10000);
    }
    screenBlendPoly->Unclip();
    // The flush before this empties the queue under the old settings; the one after draws the
    // polygon while sorting and depth writing are off. Both are then set to fixed values, not to
    // those found on entry.
    zrenderer->SetPolySortMode(zRND_SORT_NONE);
    zrenderer->SetZBufferWriteEnabled(0);
    zrenderer->DrawPoly(screenBlendPoly);
    zrenderer->FlushPolys();
    zrenderer->SetPolySortMode(zRND_SORT_ZBUFFER);
    zrenderer->SetZBufferWriteEnabled(1);
}

void zCSkyControler_Mid::SetUnderwaterFX(int on) {
    // A repeated switch-on must stop here, or it would save the field of view already swayed by
    // RenderSkyPre and restore that one later.
    if (on == underwaterFX) return;
    underwaterFX = on;
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    if (on) {
        underwaterStartTime = ztimer.GetTotalTimeF();
        cam->GetFOV(savedFovH, savedFovV);
        if (zsound) zsound->SetGlobalOcclusion(0.9f);
    } else {
        cam->SetFOV(savedFovH, savedFovV);
        if (zsound) zsound->SetGlobalOcclusion(0.0f);
    }
}

// The sway calms over two seconds. At 0 ms w is 1, giving amplitude 53 and rate 2.05; at 1000 ms w
// is about 0.29 and the amplitude about 19; from 2000 ms on they stay at 5 and 1.05. Each frame
// starts from the saved angles, so swings don't add up.
void zCSkyControler_Mid::RenderSkyPre() {
    zCCamera* cam = zCCamera::activeCam;
    if (!underwaterFX || !cam) return;
    const float dt = ztimer.GetTotalTimeF() - underwaterStartTime;
    const float d = std::max(0.0f, 1.0f - dt * 0.0005f);
    const float w = 1.0f - zCosApprox(d * float(M_PI) / 2);
    const float a = 48 * w + 5;
    const float f = w + 1.05f;
    const float h = savedFovH + a * float(std::sin(double(f) * (double(dt) * 0.001 + M_PI)));
    const float v = savedFovV + 0.75f * a * float(std::sin(double(f) * (double(dt) * 0.0006 + 1.5 * M_PI)));
    cam->SetFOV(h, v);
    cam->Activate();
}

void zCSkyControler_Mid::InitUnderwaterPFX() {
    underwaterPFXVob = zCSkyUnderwaterPFX::CreateUnderwaterVob();
}

void zCSkyControler_Mid::RenderSkyPost(int) {
    using pfx = zCSkyUnderwaterPFX;
    zCCamera* cam = zCCamera::activeCam;
    if (underwaterFX && cam) {
        if (!underwaterPFXVob) InitUnderwaterPFX();
        if (underwaterPFXVob) {
            const zVEC3 p = cam->connectedVob ? cam->connectedVob->GetPositionWorld() : zVEC3(0, 0, 0);
            underwaterPFXVob->SetPositionWorld(p);
            const float s = pfx::GetShapeRadius(underwaterPFXVob) * 1.4142f;
            zTBBox3D box;
            box.mins = zVEC3(-s, -s, -s);
            box.maxs = zVEC3(s, s, s);
            underwaterPFXVob->SetBBox3DLocal(box);
            if (!pfx::HasLivingParticles(underwaterPFXVob)) pfx::CreateParticles(underwaterPFXVob);
            cam->Activate();
            zTRenderContext ctx;
            ctx.clipFlags = -1;
            pfx::Render(underwaterPFXVob, ctx);
            if (zrenderer) zrenderer->FlushPolys();
        }
    } else if (underwaterPFXVob && pfx::HasLivingParticles(underwaterPFXVob)) {
        // Out of the water only the particles are freed; the vob is kept for the next dive and
        // released in the destructor.
        pfx::FreeParticles(underwaterPFXVob);
    }
    RenderScreenBlend();
}

// ---- indoor ----

zCLASS_DEFINITION(zCSkyControler_Indoor, zCSkyControler_Mid, 0, 0);

zCSkyControler_Indoor::zCSkyControler_Indoor() {
    backgroundColor = zCOLOR(0, 0, 0, 255);
}

// Wraps into 0 .. 1: 1.25 becomes 0.25 and -0.25 becomes 0.75, while exactly 1 stays 1.
void zCSkyControler_Indoor::SetTime(float t) {
    time = t;
    while (time > 1)
        time -= 1;
    while (time < 0)
        time += 1;
    CountRelightStep(time);
}

void zCSkyControler_Indoor::SetFarZScalability(float s) {
    farZScalability = s;
    if (farZScalability < 0) farZScalability = 0;
    if (farZScalability > 4) farZScalability = 4;
}

// With farZ 10000 and scalability 0.5 the far clip is 5000 and fog runs from 1250 to 4500, ending
// 500 before geometry is cut off. Under water underwaterFarZ applies without the scalability and
// fog begins at 0.
void zCSkyControler_Indoor::RenderSkyPre() {
    zCSkyControler_Mid::RenderSkyPre();
    float far = farZ * farZScalability;
    float fogStart = far * 0.25f;
    zCOLOR fog = backgroundColor;
    if (underwaterFX) fog = underwaterColor, far = underwaterFarZ, fogStart = 0;
    if (zCCamera::activeCam) zCCamera::activeCam->SetFarClipZ(far);
    if (zrenderer) {
        zrenderer->SetFogRange(fogStart, far - 500, zTRnd_FogMode(0));
        zrenderer->SetFogColor(fog);
    }
    ClearBackground(fog);
}
