// Sky layers: the flat polygon high above the camera, the dome meshes with their horizon
// fade, the shared horizon colour layer and the rain clouds.
#include <algorithm>
#include <cmath>

#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

namespace {

// Null when no controller is active or the active one is not an outdoor controller; dynamic_cast
// passes a null pointer through. Callers have to test the result.
zCSkyControler_Outdoor* ActiveOutdoor() {
    return dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
}

// Without an outdoor controller the time is 0, which lies outside the time spans tested below.
float SkyTime() {
    zCSkyControler_Outdoor* sky = ActiveOutdoor();
    return sky ? sky->masterTime : 0.0f;
}

// Clamped before narrowing: 300 gives 255 where a bare cast would wrap to 44, and -3 gives 0.
std::uint8_t RoundByte(float v) {
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Every corner feature of the mesh with its vertex.
template <class F> void ForEachCorner(zCMesh* mesh, F f) {
    // A vertex shared by several polygons comes up once for each of them, so f must give the same
    // result when repeated. The callers here set values and don't accumulate.
    for (int p = 0; p < mesh->numPoly; p++) {
        zCPolygon* poly = mesh->SharePoly(p);
        for (int i = 0; i < poly->polyNumVert; i++)
            f(*poly->vertex[i], *poly->feature[i]);
    }
}

// Scales the mesh about its origin so that its bounding sphere has radius 10.
void ScaleToRadius10(zCMesh* mesh) {
    // A radius of 25 gives the factor 0.4; radius 0 skips the scaling and its division. The box is
    // computed again because the fades below read its lowest and highest points.
    mesh->CalcBBox3D(1);
    const float r = mesh->bbox3D.GetSphere3D().radius;
    if (r > 0) mesh->Scale(10 / r, 10 / r, 10 / r);
    mesh->CalcBBox3D(1);
}

// The camera's rotation only: the sky is drawn around the origin.
void SetCameraViewWithoutTranslation(zCCamera* cam) {
    // Clearing the translation in the camera's pose and inverting it gives a view that only turns.
    // The camera position and frustum are changed to match it. All of this stays in force after
    // the call.
    zMAT4 pose = cam->GetTransform(zCAM_TRAFO_VIEW_INV);
    pose.SetTranslation(zVEC3(0, 0, 0));
    cam->SetTransform(zCAM_TRAFO_VIEW, pose.InverseLinTrafo());
    cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);
    zCCamera::activeCamPos = zVEC3(0, 0, 0);
    cam->SetUpFrustum();
}

void CacheInNow(zCMaterial* mat) {
    if (mat && mat->texture && mat->texture->GetCacheState() != zRES_CACHED_IN) mat->texture->CacheIn(-1);
}

} // namespace

// The flat polygon exists for the layer's whole life, dome or not, so the other methods use
// skyPolyMesh without a null test. skyPoly only points into the mesh in use.
zCSkyLayer::zCSkyLayer() {
    skyPolyMesh = CreateSkyPoly();
    skyPoly = skyPolyMesh->SharePoly(0);
}

// s_colorLayerMesh is shared between layers and therefore not released here.
zCSkyLayer::~zCSkyLayer() {
    if (skyDomeMesh) skyDomeMesh->Release();
    if (skyPolyMesh) skyPolyMesh->Release();
}

// The caller owns the returned mesh and must release it; the local material reference is dropped
// once the mesh has the material. The corners lie 1000 up and 50000 out along each axis, so the
// middle of an edge appears only about 1.1 degrees above the horizon.
zCMesh* zCSkyLayer::CreateSkyPoly() {
    zCMesh* mesh = zCMesh::CreateQuadMesh(0);
    zCMaterial* mat = new zCMaterial();
    mesh->SetMaterial(mat);
    mat->Release();
    // Corners in polygon order; the normal faces down to the camera.
    zCPolygon* poly = mesh->SharePoly(0);
    const zVEC3 corners[4] = {
        {-50000, 1000, 50000}, {50000, 1000, 50000}, {50000, 1000, -50000}, {-50000, 1000, -50000}};
    for (int i = 0; i < poly->polyNumVert && i < 4; i++)
        poly->vertex[i]->position = corners[i];
    mesh->CalcNormals();
    mesh->CalcBBox3D(1);
    return mesh;
}

// The counter picks the file, so the order of calls decides which layer gets which dome: value 1
// loads skyDome_layer1.3ds. It moves on even when the load fails and null is returned. A
// successful call also tries to load the shared colour layer if that is still absent and the
// option allows it.
zCMesh* zCSkyLayer::CreateSkyDomeMesh() {
    const zSTRING name = zSTRING("skyDome_layer") + zSTRING(s_domeMeshCounter) + ".3ds";
    s_domeMeshCounter++;
    zCMesh* dome = zCMesh::Load(name, 1);
    if (!dome) return nullptr;
    ScaleToRadius10(dome);

    const int colorize = zoptions ? zoptions->ReadBool("SKY_OUTDOOR", "zColorizeSky", 1) : 1;
    if (colorize && !s_colorLayerMesh) {
        if (zCMesh* cl = zCMesh::Load("skyDome_colorlayer.3ds", 1)) {
            ScaleToRadius10(cl);
            zCMaterial* m = new zCMaterial();
            m->alphaFunc = zRND_ALPHA_FUNC_ADD;
            m->color.alpha = 255;
            cl->SetMaterial(m);
            m->Release();
            cl->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH, nullptr);
            // Lowered by half the radius of 10. The box must be computed after this, since the
            // height fades here and in ColorizeSkyDome use it.
            for (int i = 0; i < cl->numVert; i++)
                cl->ShareVert(i)->position.y -= 5;
            cl->CalcBBox3D(1);
            s_colorLayerMesh = cl;
        }
    }

    zCMaterial* mat = new zCMaterial();
    dome->SetMaterial(mat);
    mat->Release();
    dome->SetStaticLight(zCOLOR(150, 150, 150, 255));
    dome->ResetLightDynToLightStat();
    dome->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH, nullptr);

    // Full above the horizon, fading to nothing at the lowest point.
    const float minY = dome->bbox3D.mins.y;
    ForEachCorner(dome, [&](zCVertex& v, zCVertFeature& f) {
        std::uint8_t a = 255;
        if (v.position.y <= 0) {
            const float A = minY < 0 ? std::clamp(1 - (v.position.y - minY) / (-minY), 0.0f, 1.0f) : 0.0f;
            a = RoundByte((1 - zSinApprox(A * float(M_PI) / 2)) * 255);
        }
        f.lightStat.alpha = f.lightDyn.alpha = a;
    });

    if (s_colorLayerMesh) {
        zCMesh* cl = s_colorLayerMesh;
        cl->SetStaticLight(zCOLOR(150, 150, 150, 150));
        cl->ResetLightDynToLightStat();
        const float lo = cl->bbox3D.mins.y, hi = cl->bbox3D.maxs.y;
        // E is the height within the mesh, 0 at the bottom and 1 at the top. Alpha climbs from 0
        // towards 204 within the lowest ten-thousandth, then falls along a cosine: E 0.5 gives 144
        // and E 1 gives 0.
        ForEachCorner(cl, [&](zCVertex& v, zCVertFeature& f) {
            float E = hi > lo ? (v.position.y - lo) / (hi - lo) : 0.0f;
            std::uint8_t a;
            if (E < 0)
                a = 0;
            else if (E < 0.0001f)
                a = RoundByte(204 * (1 - zCosApprox(E * 10000 * float(M_PI) / 2)));
            else
                a = RoundByte(204 * (zCosApprox(std::min(E, 1.0f) * float(M_PI) / 2) + 0.0001f));
            f.lightStat.alpha = f.lightDyn.alpha = a;
        });
    }
    return dome;
}

// Both branches redirect skyPoly, as it may point into the dome just released. Enabling without a
// dome file still sets domeMeshEnabled, and the flat polygon stands in. Enabling again loads a new
// dome and so moves the file counter on.
void zCSkyLayer::SetDomeMeshEnabled(int on) {
    if (on) {
        if (skyDomeMesh) skyDomeMesh->Release();
        skyDomeMesh = CreateSkyDomeMesh();
        domeMeshEnabled = 1;
        skyPoly = skyDomeMesh ? skyDomeMesh->SharePoly(0) : skyPolyMesh->SharePoly(0);
    } else {
        if (skyDomeMesh) skyDomeMesh->Release();
        skyDomeMesh = nullptr;
        domeMeshEnabled = 0;
        skyPoly = skyPolyMesh->SharePoly(0);
    }
}

// The first polygon speaks for the whole mesh, because the create functions set one material for
// all of it.
zCMaterial* zCSkyLayer::GetLayerMaterial() const {
    if (domeMeshEnabled && skyDomeMesh) return skyDomeMesh->SharePoly(0)->GetMaterial();
    return skyPolyMesh->SharePoly(0)->GetMaterial();
}

void zCSkyLayer::SetSkyDomeTexture(zCTexture* tex) {
    if (!skyDomeMesh) return;
    for (int p = 0; p < skyDomeMesh->numPoly; p++)
        if (zCMaterial* m = skyDomeMesh->SharePoly(p)->GetMaterial()) m->SetTexture(tex);
}

void zCSkyLayer::SetSkyPolyTexture(zCTexture* tex) {
    if (zCMaterial* m = skyPolyMesh->SharePoly(0)->GetMaterial()) m->SetTexture(tex);
}

// A layer is recognised by its address inside the active outdoor controller, so one held
// elsewhere, or whose controller is not active, gets -1. The render methods then read entry 0 of
// the state.
int zCSkyLayer::GetLayerIndex() const {
    zCSkyControler_Outdoor* sky = ActiveOutdoor();
    if (!sky) return -1;
    if (this == &sky->skyLayer[0]) return 0;
    if (this == &sky->skyLayer[1]) return 1;
    return -1;
}

// Layer 0 is white from 0.25 to 0.75, leaving its texture untinted; outside that span it takes
// domeColor1. Layer 1 takes domeColor1 too, moved halfway to white from 0.35 to 0.65: 100 becomes
// 177.5, rounded to 178.
zCOLOR zCSkyLayer::CalcLayerColor() const {
    const float t = SkyTime();
    const int layer = GetLayerIndex();
    zVEC3 c(255, 255, 255);
    zCSkyControler_Outdoor* sky = ActiveOutdoor();
    if (!(layer == 0 && t >= 0.25f && t <= 0.75f) && sky) c = sky->masterState.domeColor1;
    if (layer == 1 && t >= 0.35f && t <= 0.65f) c = (c + zVEC3(255, 255, 255)) * 0.5f;
    return zCOLOR(RoundByte(c.x), RoundByte(c.y), RoundByte(c.z), 255);
}

// Alpha 0 in the layer's material switches the whole layer off before any view or vertex is
// touched.
void zCSkyLayer::RenderSkyLayer(zCSkyState* state) {
    zCMaterial* mat = GetLayerMaterial();
    if (!mat || mat->color.alpha == 0) return;
    if (domeMeshEnabled)
        RenderSkyDome(state);
    else
        RenderSkyPoly(state);
}

void zCSkyLayer::RenderSkyPoly(zCSkyState* state) {
    zCCamera* cam = zCCamera::activeCam;
    zCPolygon* poly = skyPolyMesh->SharePoly(0);
    zCMaterial* mat = poly->GetMaterial();
    if (!cam || !mat) return;
    const int layer = GetLayerIndex();
    const float t = SkyTime();
    zCOLOR c = CalcLayerColor();
    for (int i = 0; i < poly->polyNumVert; i++)
        poly->feature[i]->lightStat = poly->feature[i]->lightDyn = c;
    mat->alphaFunc = mat->color.alpha < 255 ? zRND_ALPHA_FUNC_BLEND : zRND_ALPHA_FUNC_NONE;
    const int li = layer < 0 ? 0 : layer;
    const zVEC2 speed = state ? state->layer[li].texSpeed : zVEC2(0, 0);
    const float scale = state ? state->layer[li].texScale : 1.0f;
    const float T = ztimer.GetTotalTimeF();
    float U = 0, V = 0;
    if (!(layer == 0 && t >= 0.25f && t <= 0.75f)) {
        // Only the fraction of the scroll is kept: at 250000 ms a speed of 1 gives 2.5 and so U
        // 0.5. On a repeating texture this looks the same, and the coordinates stay small as time
        // grows.
        const float u = T * speed.x * 0.00001f, v = T * speed.y * 0.00001f;
        U = u - std::floor(u), V = v - std::floor(v);
    }
    const float S = 20 * scale;
    const float uv[4][2] = {{U, V}, {U + S, V}, {U + S, V + S}, {U, V + S}};
    for (int i = 0; i < poly->polyNumVert && i < 4; i++) {
        poly->feature[i]->texu = uv[i][0];
        poly->feature[i]->texv = uv[i][1];
    }
    SetCameraViewWithoutTranslation(cam);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = cam;
    skyPolyMesh->Render(ctx, nullptr); // keeps the layer colour in the vertices
}

// Recolours the corners only when daylight or the sky scale changed. SetRGB leaves their alpha
// alone, so the horizon fade from CreateSkyDomeMesh survives. Layer 0 alone updates the shared
// colour layer, so layer 1 doesn't repeat the work.
void zCSkyLayer::ColorizeSkyDome() {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (!sky || !skyDomeMesh) return;
    const zCOLOR c = CalcLayerColor();
    const float scale = sky->GetGlobalSkyScale();
    const int changed = sky->GetGlobalSkyScaleChanged();
    const int layer = GetLayerIndex();
    if (changed && layer == 0 && s_colorLayerMesh)
        if (zCMaterial* m = s_colorLayerMesh->SharePoly(0)->GetMaterial())
            m->color.alpha = RoundByte(scale * 255);
    if (!((sky->daylightChanged || changed) && scale != 0)) return;
    ForEachCorner(skyDomeMesh, [&](zCVertex&, zCVertFeature& f) {
        f.lightStat.SetRGB(c.red, c.green, c.blue);
        f.lightDyn.SetRGB(c.red, c.green, c.blue);
    });
    if (layer != 0 || !s_colorLayerMesh || !zrenderer) return;
    // The renderer must already hold the fog colour wanted for this sky. Fog (100, 100, 100) gives
    // top (15, 45, 65) and bottom (255, 255, 255), or (255, 255, 200) while t is 0.25 .. 0.3.
    const zCOLOR fog = zrenderer->GetFogColor();
    const float R = fog.red, G = fog.green, B = fog.blue;
    const float t = SkyTime();
    auto clampv = [](zVEC3 v) {
        return zVEC3(std::clamp(v.x, 0.0f, 255.0f), std::clamp(v.y, 0.0f, 255.0f),
                     std::clamp(v.z, 0.0f, 255.0f));
    };
    const zVEC3 top = clampv(zVEC3(0.4f * R - 25, 0.7f * G - 25, 0.9f * B - 25));
    const zVEC3 bottom =
        clampv(t >= 0.25f && t <= 0.3f ? zVEC3(20 * R, 20 * G, 2 * B) : zVEC3(10 * R, 10 * G, 8 * B));
    const float lo = s_colorLayerMesh->bbox3D.mins.y, hi = s_colorLayerMesh->bbox3D.maxs.y;
    ForEachCorner(s_colorLayerMesh, [&](zCVertex& v, zCVertFeature& f) {
        const float e = hi > lo ? 1 - (hi - v.position.y) / (hi - lo) : 0.0f;
        // Halfway up, k is only about 0.29, so the bottom colour reaches well up the mesh. Both
        // end colours were clamped to 0 .. 255 because the casts below don't clamp.
        const float k = 1 - zCosApprox(e * float(M_PI) / 2);
        const zVEC3 col = bottom + (top - bottom) * k;
        f.lightStat.SetRGB(std::uint8_t(col.x), std::uint8_t(col.y), std::uint8_t(col.z));
        f.lightDyn.SetRGB(std::uint8_t(col.x), std::uint8_t(col.y), std::uint8_t(col.z));
    });
}

void zCSkyLayer::RenderSkyDome(zCSkyState* state) {
    // A layer asked for its dome without one (no dome file, or a controller built without
    // domes): the flat polygon stands in.
    if (!skyDomeMesh) {
        RenderSkyPoly(state);
        return;
    }
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    zCCamera* cam = zCCamera::activeCam;
    if (!sky || !cam || sky->GetGlobalSkyScale() == 0 || sky->GetUnderwaterFX()) return;
    zCMaterial* mat = skyDomeMesh->SharePoly(0)->GetMaterial();
    if (!mat) return;
    mat->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    mat->color.alpha = RoundByte(sky->GetGlobalSkyScale() * 255);
    const int layer = GetLayerIndex();
    const float t = SkyTime();
    const int li = layer < 0 ? 0 : layer;
    const zVEC2 sp = state ? state->layer[li].texSpeed : zVEC2(0, 0);
    // Layer 0 moves at a tenth of its speed; otherwise 0.1 is added, so the texture drifts even at
    // speed 0. Speed 1 gives 0.000001 for layer 0 and 0.000011 for layer 1.
    zVEC2 d = layer == 0 ? zVEC2(sp.x * 0.00001f * 0.1f, sp.y * 0.00001f * 0.1f)
                         : zVEC2((0.1f + sp.x) * 0.00001f, (0.1f + sp.y) * 0.00001f);
    if (layer == 0 && t >= 0.25f && t <= 0.75f) {
        d = zVEC2(0, 0);
        mat->texAniMapMode = 0;
    } else {
        mat->texAniMapMode = 1;
    }
    mat->SetTexAniMappingDir(d);
    ColorizeSkyDome();
    SetCameraViewWithoutTranslation(cam);
    zTRenderContext ctx;
    ctx.clipFlags = 15;
    ctx.cam = cam;
    CacheInNow(mat);
    const int withColorLayer = layer == 0 && s_colorLayerMesh && sky->GetFarZScalability() > 0.75f;
    if (!zCSkyWorldLink::S_Get().GetAlternateRenderOrder()) {
        skyDomeMesh->Render(ctx, nullptr);
        if (withColorLayer) s_colorLayerMesh->Render(ctx, nullptr);
        if (zrenderer) zrenderer->FlushPolys();
    } else if (zrenderer) {
        // This order tests against the depth already stored and writes none, so nearer things hide
        // the sky. With far clip 5000, layer 0 is given 4998, layer 1 4999, the colour layer 4997
        // and the rain clouds 4996. The previous depth settings are put back afterwards.
        const zTRnd_ZBufferCmp cmp = zrenderer->GetZBufferCompare();
        const int zw = zrenderer->GetZBufferWriteEnabled();
        zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
        zrenderer->SetZBufferWriteEnabled(0);
        skyDomeMesh->RenderHorizon(ctx, cam->GetFarClipZ() - 2 + float(li));
        if (withColorLayer) s_colorLayerMesh->RenderHorizon(ctx, cam->GetFarClipZ() - 3);
        zrenderer->SetZBufferCompare(cmp);
        zrenderer->SetZBufferWriteEnabled(zw);
    }
}

// On the dome the cloud's opacity goes into the material alone, so the horizon fade in the corner
// alpha is kept; the flat polygon gets it in material and corners. Drift and tiling are fixed here
// and don't depend on a sky state.
void zCSkyLayer::RenderRainCloudLayer(zCOLOR col) {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    zCCamera* cam = zCCamera::activeCam;
    if (!sky || !cam) return;
    if (domeMeshEnabled && skyDomeMesh) {
        zCMaterial* mat = skyDomeMesh->SharePoly(0)->GetMaterial();
        if (!mat) return;
        mat->color.alpha = col.alpha;
        mat->alphaFunc = zRND_ALPHA_FUNC_BLEND;
        if (sky->GetGlobalSkyScaleChanged())
            mat->color.alpha = RoundByte(sky->GetGlobalSkyScale() * col.alpha);
        if (sky->GetGlobalSkyScale() == 0 || sky->GetUnderwaterFX()) return;
        mat->texAniMapMode = 1;
        mat->SetTexAniMappingDir(zVEC2(0.000013f, 0.000003f));
        ForEachCorner(skyDomeMesh, [&](zCVertex&, zCVertFeature& f) {
            f.lightStat.SetRGB(col.red, col.green, col.blue);
            f.lightDyn.SetRGB(col.red, col.green, col.blue);
        });
        SetCameraViewWithoutTranslation(cam);
        zTRenderContext ctx;
        ctx.clipFlags = 15;
        ctx.cam = cam;
        CacheInNow(mat);
        if (!zCSkyWorldLink::S_Get().GetAlternateRenderOrder()) {
            skyDomeMesh->Render(ctx, nullptr);
        } else if (zrenderer) {
            const zTRnd_ZBufferCmp cmp = zrenderer->GetZBufferCompare();
            const int zw = zrenderer->GetZBufferWriteEnabled();
            zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
            zrenderer->SetZBufferWriteEnabled(0);
            skyDomeMesh->RenderHorizon(ctx, cam->GetFarClipZ() - 4);
            zrenderer->SetZBufferCompare(cmp);
            zrenderer->SetZBufferWriteEnabled(zw);
        }
        return;
    }
    zCPolygon* poly = skyPolyMesh->SharePoly(0);
    zCMaterial* mat = poly->GetMaterial();
    if (!mat) return;
    mat->color.alpha = col.alpha;
    mat->alphaFunc = col.alpha < 255 ? zRND_ALPHA_FUNC_BLEND : zRND_ALPHA_FUNC_NONE;
    const float T = ztimer.GetTotalTimeF();
    // The same drift as on the dome, worked out by hand: at 100000 ms u is 1.3, so U is 0.3. The
    // texture repeats 30 times across the polygon.
    const float u = T * 1.3f * 0.00001f, v = T * 0.3f * 0.00001f;
    const float U = u - std::floor(u), V = v - std::floor(v);
    const float uv[4][2] = {{U, V}, {U + 30, V}, {U + 30, V + 30}, {U, V + 30}};
    for (int i = 0; i < poly->polyNumVert && i < 4; i++) {
        poly->feature[i]->texu = uv[i][0];
        poly->feature[i]->texv = uv[i][1];
        poly->feature[i]->lightStat = poly->feature[i]->lightDyn = col;
    }
    SetCameraViewWithoutTranslation(cam);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = cam;
    skyPolyMesh->Render(ctx, nullptr); // keeps the layer colour in the vertices
}
