#pragma once
// The sky controllers: the middle class with the underwater look and the screen blend, the
// indoor sky (fixed colour and range), the outdoor sky with its eight day states, layers,
// fog, weather, wind and rain. The sky plays its weather and muffles every sound through
// zsound; what it needs of the world it reaches through the small link below. Main thread
// only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/sound/base/zSound.h"

class zCMesh;
class zCPolygon;
class zCMaterial;
class zCVob;
class zCWorld;
class zCArchiver;
struct zTRenderContext;

// What the sky asks of the world beyond its traces and spatial tree. The base answers from
// the world itself; tests put other levels in front of the sky.
class zCSkyWorldLink {
public:
    virtual ~zCSkyWorldLink() = default;
    // The file name the world took from its level file ("" without, and for null).
    virtual zSTRING GetLevelName(zCWorld* world);
    // The world's flags (bit of value 2: no cloud shadow relighting); 0 for null.
    virtual int GetWorldFlags(zCWorld* world);
    // zCWorld::s_bAlternateRenderOrder: the sky is drawn after the scene.
    virtual int GetAlternateRenderOrder();

    // Never null. Not owned; null returns to the base behaviour.
    static zCSkyWorldLink& S_Get();
    static void S_SetActive(zCSkyWorldLink* link);
};

// One floating particle around the underwater camera, as the particle effect keeps it.
struct zTSkyUnderwaterParticle {
    zVEC3 pos; // world position
    float sizeX = 1, sizeY = 1;
    float alpha = 255; // 0 .. 255
};

// The particle effect of preset "ZUNDERWATER" that floats around the underwater camera
// (zParticle_Underwater.cpp). While the particle system is down there are no particles.
class zCSkyUnderwaterPFX {
public:
    // A vob carrying the effect (one reference), or null.
    static zCVob* CreateUnderwaterVob();
    static int HasLivingParticles(zCVob* vob);
    static void CreateParticles(zCVob* vob);
    static void FreeParticles(zCVob* vob);
    // The emitter's shape radius.
    static float GetShapeRadius(zCVob* vob);
    static void Render(zCVob* vob, zTRenderContext& ctx);

    // Keeps the particles inside the sphere of radius r around the camera: they drift, fade
    // with distance and are put back on the sphere ahead of the camera's movement. totalMs is
    // the frame timer's total time; lastCamPos becomes camPos.
    static void ProcessParticles(zTSkyUnderwaterParticle* parts, int num, float r, const zVEC3& camPos,
                                 zVEC3& lastCamPos, float totalMs);
};

// ---- controllers with the underwater effect and the screen blend ----

class zCSkyControler_Mid : public zCSkyControler {
    zCLASS_DECLARATION(zCSkyControler_Mid)
public:
    // Builds the screen blend polygon.
    zCSkyControler_Mid();
    ~zCSkyControler_Mid() override;

    void SetUnderwaterFX(int on) override;
    int GetUnderwaterFX() override { return underwaterFX; }
    // The underwater wobble of the field of view.
    void RenderSkyPre() override;
    // The underwater particles and the screen blend.
    void RenderSkyPost(int flag) override;

    void InitScreenBlend();
    void RenderScreenBlend();
    // Scaled by sunMaxScreenBlendScale.
    void SetScreenBlendAlpha(int a) { screenBlendAlpha = int(float(a) * sunMaxScreenBlendScale); }
    void SetScreenBlendColor(const zCOLOR& c) { screenBlendColor = c; }
    void SetScreenBlendAlphaFunc(zTRnd_AlphaBlendFunc f) { screenBlendAlphaFunc = f; }

    int underwaterFX = 0;
    zCOLOR underwaterColor{0, 50, 50, 255};
    float underwaterFarZ = 3500;
    float underwaterStartTime = 0; // ms
    float savedFovH = 0, savedFovV = 0;
    zCVob* underwaterPFXVob = nullptr; // one reference
    zCPolygon* screenBlendPoly = nullptr;
    zCMesh* screenBlendMesh = nullptr; // one reference
    int screenBlendAlpha = 0;
    zCOLOR screenBlendColor{200, 200, 200, 255};
    zTRnd_AlphaBlendFunc screenBlendAlphaFunc = zRND_ALPHA_FUNC_ADD;

private:
    void InitUnderwaterPFX();
};

class zCSkyControler_Indoor : public zCSkyControler_Mid {
    zCLASS_DECLARATION(zCSkyControler_Indoor)
public:
    zCSkyControler_Indoor();

    // Kept within 0 .. 1 by whole days.
    void SetTime(float t) override;
    float GetTime() override { return time; }
    void ResetTime() override { SetTime(0); }
    void SetFarZ(float z) override { farZ = z; }
    float GetFarZ() override { return farZ; }
    void SetFarZScalability(float s) override;
    float GetFarZScalability() override { return farZScalability; }
    void SetBackgroundColor(zCOLOR c) override { backgroundColor = c; }
    zCOLOR GetBackgroundColor() override { return backgroundColor; }
    zCOLOR GetBackgroundColorDef() override { return backgroundColor; }
    void SetOverrideColor(const zVEC3&) override {}
    void SetOverrideColorFlag(int) override {}
    void SetGlobalSkyScale(float) override {}
    void UpdateWorldDependencies() override {}
    void RenderSkyPre() override;
    void RenderSkyPost(int flag) override { zCSkyControler_Mid::RenderSkyPost(flag); }

    float farZ = 5000;
    float farZScalability = 1;
    float time = 0;
};

// ---- states of the day ----

class zCSkyLayerData {
public:
    // Dome or polygon from [SKY_OUTDOOR] zSkyDome.
    zCSkyLayerData();
    ~zCSkyLayerData();
    zCSkyLayerData(const zCSkyLayerData&) = delete;
    zCSkyLayerData& operator=(const zCSkyLayerData&) = delete;
    void ReleaseTexture();

    int skyMode = 1;          // 0 polygon, 1 dome
    zCTexture* tex = nullptr; // one reference, loaded lazily
    zSTRING texName;          // empty: no texture in this state
    float texAlpha = 0;       // 0 .. 255
    float texScale = 1;
    zVEC2 texSpeed{1, 0};
};

class zCSkyState {
public:
    zCSkyState() = default;
    void PresetDay0();
    void PresetDay1();
    void PresetDay2();
    void PresetEvening();
    void PresetNight0();
    void PresetNight1();
    void PresetNight2();
    void PresetDawn();

    float time = 0;
    zVEC3 polyColor;
    zVEC3 fogColor;
    zVEC3 domeColor1;
    zVEC3 domeColor0;
    float fogDist = 0;
    int sunOn = 1;
    zCSkyLayerData layer[2];
};

// ---- sky layers ----

class zCSkyLayer {
public:
    zCSkyLayer();
    ~zCSkyLayer();
    zCSkyLayer(const zCSkyLayer&) = delete;
    zCSkyLayer& operator=(const zCSkyLayer&) = delete;

    // A square of 100000 units at height 1000, seen from below, with its own material.
    static zCMesh* CreateSkyPoly();
    // "skyDome_layer" + counter + ".3ds" scaled to radius 10 with its horizon fade; null when
    // the file is missing. Builds the shared colour layer once.
    static zCMesh* CreateSkyDomeMesh();

    void SetDomeMeshEnabled(int on);
    void SetSkyDomeTexture(zCTexture* tex);
    void SetSkyPolyTexture(zCTexture* tex);
    // Dome or polygon as enabled; nothing while the layer's alpha is 0.
    void RenderSkyLayer(zCSkyState* state);
    void RenderSkyPoly(zCSkyState* state);
    // Without a dome mesh the flat polygon is drawn.
    void RenderSkyDome(zCSkyState* state);
    void RenderRainCloudLayer(zCOLOR col);
    // The material carrying this layer's texture and alpha (dome or polygon).
    zCMaterial* GetLayerMaterial() const;

    zCMesh* skyPolyMesh = nullptr; // one reference
    zCPolygon* skyPoly = nullptr;
    zCMesh* skyDomeMesh = nullptr; // one reference or null
    int domeMeshEnabled = 0;

    static inline int s_domeMeshCounter = 1;
    static inline zCMesh* s_colorLayerMesh = nullptr; // lives to the end of the process

private:
    // 0 or 1 for the controller's layers, -1 for the rain clouds.
    int GetLayerIndex() const;
    zCOLOR CalcLayerColor() const;
    void ColorizeSkyDome();
};

// ---- rain and snow ----

class zCOutdoorRainFX {
public:
    static constexpr int zMAX_DROPS = 1024;
    static constexpr int zMAX_SPLASHES = 1024;
    static constexpr int zBEAM_CACHE_SIZE = 512;

    struct zSParticle {
        float state = 99; // drop: fall time left 1 .. 0, 99 idle, 100 free; splash: life 1 .. 0
        zVEC3 pos;
        zVEC3 normal;
    };
    struct zSBeam {
        zVEC3 pos{9999999, 9999999, 9999999};
        zVEC3 normal{0, -1, 0};
    };

    zCOutdoorRainFX();
    ~zCOutdoorRainFX();
    zCOutdoorRainFX(const zCOutdoorRainFX&) = delete;
    zCOutdoorRainFX& operator=(const zCOutdoorRainFX&) = delete;

    void SetWeatherType(zTWeather type);
    zTWeather GetWeatherType() const { return weatherType; }
    // 0 .. 1: the drop slots in use and the sound's volume.
    void SetEffectWeight(float weight, float volume);
    void UpdateSound(float volume);
    void UpdateParticles();
    void CreateParticles(zTRenderContext& ctx);
    void RenderParticles(zTRenderContext& ctx, zCOLOR color);
    // 1 after freeing the falling drops when the camera jumped more than 3750 units.
    int CheckCameraBeam(const zVEC3& camMove);

    zSParticle drops[zMAX_DROPS];
    zSParticle splashes[zMAX_SPLASHES];
    int numDrops = 0;
    int numSplashes = 0;
    zCArray<zSParticle*> freeDrops;
    float effectWeight = 0;
    int numDropsTarget = 0;
    zVEC3 lastCamPos;
    zTWeather weatherType = zTWEATHER_RAIN;
    zSBeam beamCache[zBEAM_CACHE_SIZE];
    int beamCacheIndex = 0;
    zCShader shader;
    zCShaderStage shaderStage;
    zCTexture* splashTexture = nullptr; // one reference each or null
    zCTexture* dropTexture = nullptr;
    zCMaterial* snowMaterial = nullptr;
    zCSoundFX* sound = nullptr;
    zTSoundHandle soundHandle = 0;
    int soundStarted = 0;
    zVEC3 fallDir{0, -1, 0};
    float fallSpeed = 2.0f; // units per ms
    float fallTime = 1000;  // ms

private:
    void ReleaseResources();
    void LoadTextures();
    void FreeFallingDrops();
};

// ---- sun and moon ----

// One planet of the outdoor sky (0 the sun, 1 the moon): a screen-facing quad whose direction
// turns with the time of day, coloured between the horizon and the high sky.
class zCSkyPlanet {
public:
    zCSkyPlanet() = default;
    ~zCSkyPlanet();
    zCSkyPlanet(const zCSkyPlanet&) = delete;
    zCSkyPlanet& operator=(const zCSkyPlanet&) = delete;

    // The unit direction at the time of day (index 0 sun, 1 moon): pos turned about rotAxis.
    zVEC3 CalcDirection(float masterTime, int index) const;
    // Red, green, blue and alpha at the height dirY of the direction (from -0.3 upwards).
    zVEC4 CalcColor(float dirY) const;
    // The quad's material, or null before Init.
    zCMaterial* GetMaterial() const;

    zCMesh* mesh = nullptr; // one reference
    zVEC4 color0;           // near the horizon
    zVEC4 color1;           // high in the sky
    float size = 0;
    zVEC3 pos;
    zVEC3 rotAxis{1, 0, 0};
    // The last frame: direction, whether it was drawn, its colour and alpha.
    zVEC3 dir;
    int drawn = 0;
    zVEC4 color;
    float alpha = 0;
};

// ---- the outdoor sky ----

class zCSkyControler_Outdoor : public zCSkyControler_Mid {
    zCLASS_DECLARATION(zCSkyControler_Outdoor)
public:
    // windEnabled 1 builds the dome meshes and runs the wind.
    explicit zCSkyControler_Outdoor(int windEnabled = 0);
    ~zCSkyControler_Outdoor() override;

    // Save games only: the eleven weather and time entries.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    void SetTime(float t) override;
    float GetTime() override { return masterTime; }
    void ResetTime() override;
    void SetFarZ(float z) override { farZ = z; }
    float GetFarZ() override { return farZ; }
    void SetFarZScalability(float s) override { farZScalability = s < 0 ? 0 : (s > 4 ? 4 : s); }
    float GetFarZScalability() override { return farZScalability; }
    void SetBackgroundColor(zCOLOR) override {}
    zCOLOR GetBackgroundColor() override { return overrideColorFlag ? overrideColorOut : backgroundColorOut; }
    zCOLOR GetBackgroundColorDef() override { return backgroundColorOut; }
    void SetOverrideColor(const zVEC3& c) override { overrideColor = c; }
    void SetOverrideColorFlag(int on) override { overrideColorFlag = on; }
    float GetCloudShadowScale() override;
    void SetCloudShadowScale(float s) override;
    void UpdateWorldDependencies() override;
    void SetLevelChanged() override { levelChanged = 1; }
    zCOLOR GetDaylightColorFromIntensity(int i) override { return polyLightCLUT[i & 255]; }
    void RenderSkyPre() override;
    void RenderSkyPost(int flag) override;
    int GetGlobalWindVec(zVEC3& out, zTAnimationMode mode) override;
    void SetGlobalSkyScale(float s) override;
    float GetGlobalSkyScale() override { return globalSkyScale; }
    int GetGlobalSkyScaleChanged() override { return globalSkyScaleChanged; }
    void SetCameraLocationHint(zTCamLocationHint h) override { camLocationHint = h; }
    zTCamLocationHint GetCameraLocationHint() const { return camLocationHint; }
    void SetWeatherType(zTWeather type) override;
    virtual int GetRenderLightning() { return renderLightning; }

    // A rain (or snow) period of duration (fraction of a day) with now at fraction weight.
    void SetRainFXWeight(float weight, float duration);
    // Background colour, fog and clear only (callers that need no sky).
    void RenderSetup();

    // ---- day cycle (zSky_States.cpp) ----
    void CreateDefault();
    void Interpolate();
    int GetStateTextureSearch(int state, int layer, int forward);
    void ApplyStateTexToLayer(int state, int layer);
    void ReadFogColorsFromINI();
    void ApplyFogColorsFromINI(int index);
    void CalcPolyLightCLUT(const zVEC3& c0, const zVEC3& c1);
    // "_" + the upper-cased level name of the world holding the camera.
    zSTRING GetLevelTag() const;

    // ---- per frame ----
    void Init();
    void CalcFog();
    void RenderSky();
    void CalcGlobalWind();
    void ProcessRainFX();
    // The new-day roll (time wrapped past midnight into the first 0.02 of a day).
    void CheckNewDay();

    // ---- sun, moon and night sky (zSky_Planets.cpp) ----
    // Meshes, colours, sizes and textures of the two planets.
    void InitPlanets();
    // Draws sun and moon and updates the sun's screen position, flare alpha and glare.
    void RenderPlanets();
    // The sun's lens flare "ZSUN_FLARE" at its screen position, faded by sunVisible.
    void RenderSunFlare();
    void InitSkyPFX();
    // The night-sky bursts "ZSKYNIGHT1" between 0.3 and 0.65 while it hardly rains.
    void RenderSkyPFX();

    int initDone = 0;
    float masterTime = 0;
    float lastMasterTime = 0;
    zCSkyState masterState;
    zCSkyState* state0 = nullptr;
    zCSkyState* state1 = nullptr;
    zCArray<zCSkyState*> stateList; // owned
    zCOLOR polyLightCLUT[256];
    float dayCtr = 0;
    zCArray<zVEC3> fogColorsDay;
    zCArray<zVEC3> fogColorsDayOW;
    float globalSkyScale = 1;
    int globalSkyScaleChanged = 0;
    zVEC3 overrideColor;
    int overrideColorFlag = 0;
    int isDragonIsland = 0;
    int isOldWorld = 0;
    int levelChanged = 1;
    float fogHeight = 0;
    float layerLowY = 0, layerHighY = 0;
    float farZ = 60000;
    float fogNear = 0, fogFar = 0;
    float skyFogNear = 0, skyFogFar = 0;
    zCOLOR backgroundColorOut{0, 0, 0, 255};
    zCOLOR overrideColorOut{0, 0, 0, 255};
    float farZScalability = 1;
    zCSkyState* texState0 = nullptr;
    zCSkyState* texState1 = nullptr;
    zCSkyLayer skyLayer[2];
    zCSkyLayer skyLayerRainClouds;
    zCTexture* rainCloudsTexture = nullptr; // one reference
    zCSkyPlanet planets[2];                 // 0 sun, 1 moon
    int sunVisible = 1;
    float fadeScale = 0;        // the sun's flare and glare, 0 .. 1
    zCVob* skyPFXVob = nullptr; // the night-sky effect's host; one reference
    float skyPFXTimer = 0;      // ms until the next burst
    int windEnabled = 0;
    zVEC3 windVec;
    zCOutdoorRainFX* rainFX = nullptr; // owned
    zTCamLocationHint camLocationHint = zCAM_OUTSIDE_SECTOR;
    float rainWeight = 0;
    float rainSndVol = 0;
    float rainSctTimer = 0; // ms
    float rainStart = 0.187f, rainStop = 0.25f;
    int renderLightning = 0;
    int isRaining = 0;
    int rainCtr = 0;

    // Read from [SKY_OUTDOOR] once per process by Init.
    static inline zSTRING zSunName = "unSun5.tga";
    static inline int zSunSize = 100, zSunAlpha = 255;
    static inline zSTRING zMoonName = "moon.tga";
    static inline int zMoonSize = 400, zMoonAlpha = 255;
    static inline float zRainWindScale = -1.0f;
    static inline float zNearFogScale = 0.3f, zFarFogScale = 1.0f;
    static inline int s_optionsRead = 0;
    // The nearest fog distance while it rains.
    static inline float s_rainNearestFog = -2500;
    // The fog colour of the last relight (process-wide).
    static inline zCOLOR s_lastRelightFogColor{0, 0, 0, 0};
    // The process-wide cloud shadow value.
    static inline float s_cloudShadowValue = 0;
    static inline int s_cloudShadowSet = 0;
    // The sun of the last RenderPlanets: screen position (x -1: none), flare alpha, glare fade.
    static inline zVEC2 s_sunScreenPos{-1, 0};
    static inline int s_sunFlareAlpha = 0;
    static inline float s_sunGlareFade = 0;
    // Restores the process-wide sky and wind state of a fresh process (tests).
    static void S_ResetProcessState();
};
