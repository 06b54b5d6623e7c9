// The outdoor sky controller: construction, save-game entries, the frame's preparation and
// finish, the fog from the state, the camera height and the rain, drawing the layers.
#include <algorithm>
#include <cmath>

#include "engine/base/zArchiver.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Drives an outdoor sky from the time of day held in masterTime. RenderSkyPre does most of a
// frame: it interpolates the sky state when the time has moved, derives the fog from that state,
// the camera height and the rain, draws the sky, then sets fog range and far clip for the scene.
// RenderSkyPost closes the frame with the rain effect. The cloud layers are drawn in one of these
// two, depending on the alternate render order of zCSkyWorldLink. Init must have run first, which
// RenderSkyPre ensures through initDone.
zCLASS_DEFINITION(zCSkyControler_Outdoor, zCSkyControler_Mid, 0, 1);

zCSkyControler_Outdoor::zCSkyControler_Outdoor(int wind) {
    polyLightCLUTPtr = polyLightCLUT;
    windEnabled = wind;
    rainFX = new zCOutdoorRainFX;
    CreateDefault();
    ReadFogColorsFromINI();
    // Dome meshes need both the wind argument and the zSkyDome option. Without an options object
    // the option counts as on.
    if (windEnabled && (zoptions ? zoptions->ReadBool("SKY_OUTDOOR", "zSkyDome", 1) : 1)) {
        zCSkyLayer::s_domeMeshCounter = 1;
        skyLayer[0].SetDomeMeshEnabled(1);
        skyLayer[1].SetDomeMeshEnabled(1);
        skyLayerRainClouds.SetDomeMeshEnabled(1);
    }
    rainCloudsTexture = zCTexture::Load("SKYRAINCLOUDS.TGA");
    skyLayerRainClouds.SetSkyPolyTexture(rainCloudsTexture);
    skyLayerRainClouds.SetSkyDomeTexture(rainCloudsTexture);
    // Fills an identity grey ramp, so a light value indexes its own grey: entry 100 is (100, 100,
    // 100, 255).
    for (int i = 0; i < 256; i++)
        polyLightCLUT[i] = zCOLOR(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255);
}

zCSkyControler_Outdoor::~zCSkyControler_Outdoor() {
    // The list holds plain pointers to states the controller owns, so they are deleted before the
    // list is emptied.
    for (int i = 0; i < stateList.GetNum(); i++)
        delete stateList[i];
    stateList.EmptyList();
    polyLightCLUTPtr = nullptr;
    delete rainFX;
    rainFX = nullptr;
    if (rainCloudsTexture) rainCloudsTexture->Release();
    if (skyPFXVob) skyPFXVob->Release();
    skyPFXVob = nullptr;
}

// ---- save games ----

namespace {
// The last two keys carry their tabs and blank in every archive mode.
constexpr const char* kIsRainingKey = "isRaining\t\t ";
constexpr const char* kRainCtrKey = "rainCtr\t\t ";
} // namespace

// Outside a save game only the base class part is written, so a stored world carries no running
// weather or time. Names and order match Unarchive; change both together.
void zCSkyControler_Outdoor::Archive(zCArchiver& arc) {
    zCSkyControler_Mid::Archive(arc);
    if (!arc.InSaveGame()) return;
    arc.WriteFloat("masterTime", masterTime);
    arc.WriteFloat("rainWeight", rainWeight);
    arc.WriteFloat("rainStart", rainStart);
    arc.WriteFloat("rainStop", rainStop);
    arc.WriteFloat("rainSctTimer", rainSctTimer);
    arc.WriteFloat("rainSndVol", rainSndVol);
    arc.WriteFloat("dayCtr", dayCtr);
    arc.WriteFloat("fadeScale", fadeScale);
    arc.WriteBool("renderLightning", renderLightning);
    arc.WriteBool(kIsRainingKey, isRaining);
    arc.WriteInt(kRainCtrKey, rainCtr);
}

void zCSkyControler_Outdoor::Unarchive(zCArchiver& arc) {
    zCSkyControler_Mid::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    // The time is restored straight into the field, not through SetTime, so loading does not call
    // CountRelightStep.
    arc.ReadFloat("masterTime", masterTime);
    arc.ReadFloat("rainWeight", rainWeight);
    arc.ReadFloat("rainStart", rainStart);
    arc.ReadFloat("rainStop", rainStop);
    arc.ReadFloat("rainSctTimer", rainSctTimer);
    arc.ReadFloat("rainSndVol", rainSndVol);
    arc.ReadFloat("dayCtr", dayCtr);
    arc.ReadFloat("fadeScale", fadeScale);
    arc.ReadBool("renderLightning", renderLightning);
    arc.ReadBool(kIsRainingKey, isRaining);
    arc.ReadInt(kRainCtrKey, rainCtr);
}

// ---- simple operations ----

void zCSkyControler_Outdoor::SetTime(float t) {
    masterTime = t;
    CountRelightStep(t);
}

// Goes through SetTime so that the relight step sees the jump to 0 as well.
void zCSkyControler_Outdoor::ResetTime() {
    SetTime(0);
    dayCtr = 0;
}

// An equal scale returns early, so the changed flag marks real changes only. It stays set until
// the end of RenderSkyPost.
void zCSkyControler_Outdoor::SetGlobalSkyScale(float s) {
    if (s == globalSkyScale) return;
    globalSkyScale = s;
    globalSkyScaleChanged = 1;
}

// Derives the height band over which CalcFog thickens the fog. When the camera, its vob, the world
// or the BSP root is not there yet, the previous band stays in force.
void zCSkyControler_Outdoor::UpdateWorldDependencies() {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob || !cam->connectedVob->GetHomeWorld()) return;
    zCBspBase* root = cam->connectedVob->GetHomeWorld()->GetBspTree().GetRoot();
    if (!root) return;
    const float y0 = root->bbox3D.mins.y, y1 = root->bbox3D.maxs.y;
    // The band runs from 50% to 70% of the world's height: bounds of -1000 and 9000 give 4000 and
    // 6000.
    layerLowY = y0 + (y1 - y0) * 0.5f;
    layerHighY = y0 + (y1 - y0) * 0.7f;
}

void zSkyResetWindState(); // zSky_Weather.cpp

void zCSkyControler_Outdoor::S_ResetProcessState() {
    zSkyResetWindState();
    // Lets the next Init read the sky options again, over the defaults set below.
    s_optionsRead = 0;
    s_rainNearestFog = -2500;
    s_lastRelightFogColor = zCOLOR(0, 0, 0, 0);
    s_cloudShadowValue = 0;
    s_cloudShadowSet = 0;
    // An x of -1 means that there is no sun on the screen; RenderSunFlare tests for exactly this
    // value.
    s_sunScreenPos = zVEC2(-1, 0);
    s_sunFlareAlpha = 0;
    s_sunGlareFade = 0;
    zSunName = "unSun5.tga";
    zSunSize = 100, zSunAlpha = 255;
    zMoonName = "moon.tga";
    zMoonSize = 400, zMoonAlpha = 255;
    // CreateParticles of the rain applies the wind only for a scale above 0, so this default keeps
    // the wind out of the fall direction.
    zRainWindScale = -1.0f;
    zNearFogScale = 0.3f, zFarFogScale = 1.0f;
}

// ---- frame ----

void zCSkyControler_Outdoor::Init() {
    initDone = 1;
    // The options fill static values shared by all outdoor controllers, so one read serves them
    // all. Each current value is passed as the default. Without an options object the flag stays 0
    // and a later Init tries again.
    if (!s_optionsRead && zoptions) {
        s_optionsRead = 1;
        zSunName = zoptions->ReadString("SKY_OUTDOOR", "zSunName", zSunName);
        zSunSize = zoptions->ReadInt("SKY_OUTDOOR", "zSunSize", zSunSize);
        zSunAlpha = zoptions->ReadInt("SKY_OUTDOOR", "zSunAlpha", zSunAlpha);
        zMoonName = zoptions->ReadString("SKY_OUTDOOR", "zMoonName", zMoonName);
        zMoonSize = zoptions->ReadInt("SKY_OUTDOOR", "zMoonSize", zMoonSize);
        zMoonAlpha = zoptions->ReadInt("SKY_OUTDOOR", "zMoonAlpha", zMoonAlpha);
        zRainWindScale = zoptions->ReadReal("SKY_OUTDOOR", "zRainWindScale", zRainWindScale);
        zNearFogScale = zoptions->ReadReal("SKY_OUTDOOR", "zNearFogScale", zNearFogScale);
        zFarFogScale = zoptions->ReadReal("SKY_OUTDOOR", "zFarFogScale", zFarFogScale);
    }
    // Must follow the option block, because the planets copy their texture names, sizes and alphas
    // from those statics.
    InitPlanets();
    Interpolate();
    InitSkyPFX();
    UpdateWorldDependencies();
}

// Works out the scene and sky fog ranges and the two output colours from masterState, which must
// already be interpolated. The result h is 0 for the widest view and 1 for the closest fog.
void zCSkyControler_Outdoor::CalcFog() {
    // Under water the fixed colour and distance replace everything below; fogHeight keeps its last
    // value, which RenderPlanets still reads.
    if (underwaterFX) {
        backgroundColorOut = overrideColorOut = underwaterColor;
        fogFar = underwaterFarZ;
        skyFogFar = 1000;
        skyFogNear = 0;
        fogNear = 0;
        return;
    }
    float h = 0;
    // An empty band would divide by zero; h then stays 0, as if the camera were below it.
    if (layerHighY != layerLowY) {
        const float camY = zCCamera::activeCam && zCCamera::activeCam->connectedVob
                               ? zCCamera::activeCam->connectedVob->GetPositionWorld().y
                               : 0.0f;
        // With a band of 4000 to 6000, a camera at 5000 gives 0.5.
        h = (camY - layerLowY) / (layerHighY - layerLowY);
    }
    h = std::clamp(h, 0.0f, 1.0f);
    // The state's fogDist is a lower limit, so a foggy state closes the view even for a camera on
    // low ground.
    h = std::max(h, masterState.fogDist);
    fogHeight = h;
    // The distance shrinks from the full farZ at h 0 to 40% at h 1. With farZ 10000, scalability 1
    // and h 0.5 it is 3000 + 4000 = 7000, and fogNear becomes 2100.
    fogFar = ((1 - h) * 0.6f * farZ + 0.4f * farZ) * farZScalability;
    fogNear = 0.3f * fogFar;
    // Rain pulls the start of the fog towards s_rainNearestFog. A start of 2100 at weight 0.5 and
    // a limit of -2500 gives -200: a negative start means there is already some fog right at the
    // camera.
    if (rainWeight > 0) fogNear += (s_rainNearestFog - fogNear) * rainWeight;
    const float A = std::min(fogFar * 1.5f, 40000.0f);
    const float B = std::max(fogNear * 1.5f, 10000.0f);
    // Blends from A/2 at h 0 to B/2 at h 1. For fogFar 7000, fogNear 2100 and h 0.5, A is 10500, B
    // is raised to 10000, and the result is 5125.
    skyFogFar = B / 2 + (A / 2 - B / 2) * (1 - h);
    skyFogNear = 0.25f * skyFogFar;
    if (rainWeight > 0) {
        // Taken before the far distance shrinks on the next line; swapping the two would move the
        // near value. Both steps apply in full at any rain weight above 0.
        skyFogNear = 0.1f * skyFogFar;
        skyFogFar *= 0.8f;
    }
    auto toByte = [](float v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    // Height alone greys the colours by at most half when h is 1; the rain term can take them all
    // the way.
    const float f = h * 0.5f;
    {
        // The grey comes from the red channel, capped at 120 so that thick fog does not glare. A
        // fog colour of (200, 160, 100) at h 1 becomes (160, 140, 110), and full rain makes it
        // (120, 120, 120).
        const float g = std::min(masterState.fogColor.x, 120.0f);
        const zVEC3 grey(g, g, g);
        zVEC3 c = masterState.fogColor * (1 - f) + grey * f;
        if (rainWeight > 0) c += (grey - c) * rainWeight;
        backgroundColorOut.SetRGB(toByte(c.x), toByte(c.y), toByte(c.z));
    }
    {
        // Here the grey is the weighted brightness of all three channels, under the same cap.
        const float l =
            std::min(0.299f * overrideColor.x + 0.587f * overrideColor.y + 0.114f * overrideColor.z, 120.0f);
        const zVEC3 grey(l, l, l);
        zVEC3 c = overrideColor * (1 - f) + grey * f;
        if (rainWeight > 0) c += (grey - c) * rainWeight;
        overrideColorOut.SetRGB(toByte(c.x), toByte(c.y), toByte(c.z));
    }
}

// Draws the two cloud layers and, over them, the rain clouds, with the renderer's fog switched off
// and put back at the end. The view without translation stays set on return; RenderSkyPre
// activates the camera again later.
void zCSkyControler_Outdoor::RenderSky() {
    zCCamera* cam = zCCamera::activeCam;
    if (!zrenderer || !cam) return;
    const int skyFirst = !zCSkyWorldLink::S_Get().GetAlternateRenderOrder();
    const int fog = zrenderer->GetFog();
    zrenderer->SetFog(0);
    cam->Activate();
    {
        // The inverse view is the camera's pose. Clearing its position and inverting it back
        // leaves a view that only turns, so the sky never comes nearer as the camera moves.
        zMAT4 pose = cam->GetTransform(zCAM_TRAFO_VIEW_INV);
        pose.SetTranslation(zVEC3(0, 0, 0));
        cam->SetTransform(zCAM_TRAFO_VIEW, pose.InverseLinTrafo());
    }
    if (skyFirst) zrenderer->FlushPolys();
    // drawn first, the layers only show where the scene leaves the far plane: the renderer may hold
    // them until the scene's opaque part has covered the rest
    if (skyFirst) zrenderer->SetSkyUnderlay(1);
    // The rain clouds reach full alpha at half the rain weight: 0.25 gives 2 * 64 = 128, and from
    // 0.5 on the value is capped at 255.
    const int a = std::min(255, 2 * int(std::lround(rainWeight * 255)));
    for (int l = 0; l < 2; l++) {
        zCMaterial* m = skyLayer[l].GetLayerMaterial();
        // A layer without a material or with alpha 0 would show nothing, so its draw is skipped.
        if (!m || m->color.alpha == 0) continue;
        zCSkyState* st = l == 0 ? texState0 : texState1;
        if (skyLayer[l].domeMeshEnabled)
            skyLayer[l].RenderSkyDome(st);
        else
            skyLayer[l].RenderSkyPoly(st);
    }
    if (a > 0) {
        if (skyFirst) zrenderer->FlushPolys();
        const zVEC3& d = masterState.domeColor1;
        auto ch = [](float v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
        skyLayerRainClouds.RenderRainCloudLayer(zCOLOR(ch(d.x), ch(d.y), ch(d.z), std::uint8_t(a)));
    }
    // The queued sky polygons go out while the underlay is still on; only then is it switched off.
    if (skyFirst) zrenderer->FlushPolys();
    zrenderer->SetSkyUnderlay(0);
    zrenderer->SetFog(fog);
}

// Prepares the renderer for drawing a background: fog colour, clear, no sorting, no depth writes.
// It does not restore the sort mode or depth writes, so the caller must set them for what follows.
void zCSkyControler_Outdoor::RenderSetup() {
    zCOLOR c = GetBackgroundColor();
    if (zrenderer) zrenderer->SetFogColor(c);
    ClearBackground(c);
    if (zrenderer) {
        zrenderer->SetPolySortMode(zRND_SORT_NONE);
        zrenderer->SetZBufferWriteEnabled(0);
    }
}

void zCSkyControler_Outdoor::RenderSkyPre() {
    if (!initDone) Init();
    zCSkyControler_Mid::RenderSkyPre();
    CalcGlobalWind();
    CheckNewDay();
    // Has to come before CalcFog, which reads the interpolated state, and CalcFog before the
    // background colour is fetched. lastMasterTime is only updated at the end of this method.
    if (masterTime != lastMasterTime) Interpolate();
    CalcFog();
    zCOLOR c = GetBackgroundColor();
    zCCamera* cam = zCCamera::activeCam;
    if (zrenderer) zrenderer->SetFogColor(c);
    ClearBackground(c);
    if (zrenderer) {
        zrenderer->SetPolySortMode(zRND_SORT_NONE);
        zrenderer->SetZBufferWriteEnabled(0);
        // Alpha polygons are drawn uncached while the sky is built; the caller's setting is put
        // back at the end.
        const int cache = zrenderer->GetCacheAlphaPolys();
        zrenderer->SetCacheAlphaPolys(0);
        float n = 0, f = 0;
        zTRnd_FogMode mode = zRND_FOG_MODE_LINEAR;
        // Only the mode is used again below. The scene's distances are computed fresh from
        // CalcFog's results.
        zrenderer->GetFogRange(n, f, mode);
        zrenderer->SetFogRange(skyFogNear, skyFogFar, zRND_FOG_MODE_LINEAR);
        const int skyFirst = !zCSkyWorldLink::S_Get().GetAlternateRenderOrder();
        if (skyFirst) RenderSky();
        // the planets lie on the sky: held with it while nothing else has been drawn
        if (skyFirst) zrenderer->SetSkyUnderlay(1);
        RenderSkyPFX();
        RenderPlanets();
        zrenderer->FlushPolys();
        zrenderer->SetSkyUnderlay(0);
        // With the default scales of 0.3 and 1, a fogNear of 2100 and a fogFar of 7000 give a
        // scene range of 630 to 7000.
        zrenderer->SetFogRange(zNearFogScale * fogNear, zFarFogScale * fogFar, mode);
        // The clip plane lies 500 units behind fogFar, so at a far scale of 1 geometry is cut off
        // only where the fog already covers it.
        if (cam) cam->SetFarClipZ(fogFar + 500);
        zrenderer->SetPolySortMode(zRND_SORT_ZBUFFER);
        zrenderer->SetZBufferWriteEnabled(1);
        zrenderer->SetCacheAlphaPolys(cache);
    }
    // Runs after RenderPlanets, which supplies this frame's sun position, visibility and flare
    // alpha.
    RenderSunFlare();
    if (cam) cam->Activate();
    lastMasterTime = masterTime;
}

void zCSkyControler_Outdoor::RenderSkyPost(int flag) {
    ProcessRainFX();
    zCCamera* cam = zCCamera::activeCam;
    if (zCSkyWorldLink::S_Get().GetAlternateRenderOrder() && flag && cam && zrenderer) {
        const float farClip = cam->GetFarClipZ();
        float n = 0, f = 0;
        zTRnd_FogMode mode = zRND_FOG_MODE_LINEAR;
        zrenderer->GetFogRange(n, f, mode);
        zrenderer->SetFogRange(skyFogNear, skyFogFar, zRND_FOG_MODE_LINEAR);
        // The scene's far clip follows the fog and could cut into the sky geometry, so it is
        // widened for the layers and restored afterwards.
        cam->SetFarClipZ(131072);
        RenderSky();
        zrenderer->SetFogRange(n, f, zRND_FOG_MODE_LINEAR);
        cam->SetFarClipZ(farClip);
        zrenderer->FlushPolys();
    }
    zCSkyControler_Mid::RenderSkyPost(flag);
    // Cleared last, so that everything drawn during the frame can still see the change.
    globalSkyScaleChanged = 0;
}
