// Shaders: the pools, building a shader from a material, drawing vertex buffers with it.
#include "engine/mesh/render/zRenderManager.h"

#include <cmath>

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"

// Turns a material into a list of texture passes and draws vertex buffers with it. BuildShader
// fills either the one static shader or a pooled one with lightmap, base, detail and environment
// stages in drawing order. DrawVertexBuffer then walks these stages, sets texture, coordinates,
// alpha and colour on the renderer for each, and issues one draw per stage or per combined pair.
// The two halves share the vob alpha and the flag for a changed device material, both members of
// the manager. The environment textures and the dynamic vertex buffers are made on first use and
// freed in CleanupRenderManager.
zCRenderManager zrenderMan;

zCRndFramePool<zCShader> zCRenderManager::s_shaderList(zCRenderManager::zMAX_SHADERS);
int zCRenderManager::s_currentShader = 0;
zCRndFramePool<zCShaderStage> zCRenderManager::s_shaderStageList(zCRenderManager::zMAX_SHADER_STAGES);
int zCRenderManager::s_currentShaderStage = 0;
int zCRenderManager::s_useRendererTNL = 1;
int zCRenderManager::s_detailTexturesEnabled = 1;
zCVertexBufferDyn2* zCRenderManager::s_vertBufferDynTex1 = nullptr;
zCVertexBufferDyn2* zCRenderManager::s_vertBufferDynTex2 = nullptr;
zCVertexBufferDyn2* zCRenderManager::s_vertBufferDynTex2Normal = nullptr;

namespace {
zCRenderWorldLink g_baseWorldLink;
zCRenderWorldLink* g_worldLink = nullptr;

// The builder's immediate shader and its stages (stage i of the shader is static stage i).
zCShader s_staticShader;
// Eight slots are ample: BuildShader takes at most four stages, for lightmap, base, detail and
// environment.
zCShaderStage s_staticStages[8];

// Made on the first environment-mapped shader, kept for the run.
zCTexture* s_envTexture = nullptr;
zCTexture* s_waterEnvTexture = nullptr;
zCMaterial* s_waterEnvMaterial = nullptr;
bool s_envMapInitDone = false;
zCOLOR s_envColor;

// These two flags limit each overflow message to one per run, since a full pool would otherwise
// report on every further request.
bool s_shaderOverflowReported = false;
bool s_stageOverflowReported = false;

constexpr zCOLOR kWhite(255, 255, 255, 255);
} // namespace

// Falls back to the plain base object while no link is installed, so callers use the result
// without a null check. S_GetInstalled is the one to ask whether a link was set, as it returns
// null in that case.
zCRenderWorldLink& zCRenderWorldLink::S_Get() {
    return g_worldLink ? *g_worldLink : g_baseWorldLink;
}
// Only the pointer is kept and the link is never deleted here, so it has to outlive its
// installation. Null brings the base object back.
void zCRenderWorldLink::S_SetActive(zCRenderWorldLink* link) {
    g_worldLink = link;
}
zCRenderWorldLink* zCRenderWorldLink::S_GetInstalled() {
    return g_worldLink;
}

// A stage for a full shader is dropped silently, and a position outside the list is moved to its
// nearest end. The stage is not owned: its memory belongs to the pool or to the static array.
void zCShader::InsertStage(int pos, zCShaderStage* stage) {
    if (numStages >= zMAX_STAGES) return;
    if (pos < 0) pos = 0;
    if (pos > numStages) pos = numStages;
    // Runs from the end downwards so that no entry is overwritten before it has moved. Inserting C
    // at 1 into A, B first copies B to slot 2, then puts C into slot 1, giving A, C, B.
    for (int i = numStages; i > pos; i--)
        stages[i] = stages[i - 1];
    stages[pos] = stage;
    numStages++;
}

// ---- life cycle ----

zCRenderManager::~zCRenderManager() {
    // Cleaning up twice does no harm, because the pointers freed there are set to null.
    CleanupRenderManager();
}

void zCRenderManager::InitRenderManager() {
    frameCtr = 0;
    materialColorSet = 0;
    vobAlpha = 255;
    vobAlphaBlendFunc = zRND_ALPHA_FUNC_NONE;
    // BuildShader may clear this switch later when the device cannot blend detail textures.
    // Calling this method again reads the option anew; without options the detail textures are on.
    s_detailTexturesEnabled = zoptions ? zoptions->ReadBool(zOPT_SEC_ENGINE, "zDetailTexturesEnabled", 1) : 1;
}

void zCRenderManager::CleanupRenderManager() {
    // The environment resources live from their first use to shut-down.
    if (s_waterEnvMaterial) s_waterEnvMaterial->Release();
    if (s_envTexture) s_envTexture->Release();
    if (s_waterEnvTexture) s_waterEnvTexture->Release();
    s_waterEnvMaterial = nullptr;
    s_envTexture = s_waterEnvTexture = nullptr;
    // With the flag cleared, the next environment-mapped material loads the textures again instead
    // of using the pointers just set to null.
    s_envMapInitDone = false;
    ReleaseKeptCorners();
    delete s_vertBufferDynTex1;
    delete s_vertBufferDynTex2;
    delete s_vertBufferDynTex2Normal;
    s_vertBufferDynTex1 = s_vertBufferDynTex2 = s_vertBufferDynTex2Normal = nullptr;
}

zSTRING zCRenderManager::ToggleTNL() {
    s_useRendererTNL = !s_useRendererTNL;
    return s_useRendererTNL ? "tnl on" : "tnl off";
}

// ---- pools ----

zCShader* zCRenderManager::GetFreeShader() {
    // The message comes once, but the counter keeps rising and the index is still handed to the
    // pool, so how a request beyond the limit is served is decided by the pool's At.
    if (s_currentShader >= zMAX_SHADERS && !s_shaderOverflowReported) {
        s_shaderOverflowReported = true;
        zERR_FAULT("D: RNDMAN: too many shaders!");
    }
    zCShader* shader = s_shaderList.At(s_currentShader++);
    // Pool elements are reused, so the stage list of an earlier user has to go before the shader
    // is handed out. GetFreeShaderStage resets its element for the same reason.
    shader->Clear();
    return shader;
}

zCShaderStage* zCRenderManager::GetFreeShaderStage() {
    if (s_currentShaderStage >= zMAX_SHADER_STAGES && !s_stageOverflowReported) {
        s_stageOverflowReported = true;
        zERR_FAULT("D: RNDMAN: too many shaderStages!");
    }
    zCShaderStage* stage = s_shaderStageList.At(s_currentShaderStage++);
    *stage = zCShaderStage();
    return stage;
}

zCVertexBufferDyn2* zCRenderManager::GetFreeDynVertexBuffer(const zCShader* shader) {
    // The three buffers are made together, so testing the first one covers them all.
    if (!s_vertBufferDynTex1) {
        const uint32_t xyzColor = zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_COLOR;
        s_vertBufferDynTex1 = new zCVertexBufferDyn2(xyzColor | zVBUFFER_VERTFORMAT_TEXUV1, zDYN_VB_SIZE);
        s_vertBufferDynTex2 = new zCVertexBufferDyn2(xyzColor | zVBUFFER_VERTFORMAT_TEXUV2, zDYN_VB_SIZE);
        s_vertBufferDynTex2Normal = new zCVertexBufferDyn2(
            xyzColor | zVBUFFER_VERTFORMAT_NORMAL | zVBUFFER_VERTFORMAT_TEXUV2, zDYN_VB_SIZE);
    }
    // The environment map is tested before the lightmap because its buffer has normals as well as
    // two texture coordinate sets, and so also suits a shader that has both.
    if (shader && shader->hasEnvMap) return s_vertBufferDynTex2Normal;
    if (shader && shader->hasLightmap) return s_vertBufferDynTex2;
    return s_vertBufferDynTex1;
}

// ---- building ----

namespace {
// Touches a loaded texture, requests one that is not; whether it is loaded now.
bool TouchOrRequest(zCTexture* t) {
    // A null texture counts as not loaded, which lets callers pass a material's texture unchecked.
    return t && t->CacheIn(0.5f) == zRES_CACHED_IN;
}

// The weights add up to 1, so the result stays in 0..255: white gives about 255, and a grey of 100
// gives about 100.
float Luminance(const zCOLOR& c) {
    return 0.587f * float(c.green) + 0.299f * float(c.red) + 0.114f * float(c.blue);
}
} // namespace

// An immediate shader lives in static storage and is overwritten by the next immediate build, so
// it must be drawn before then. The material has to be non-null. The current vob alpha goes into
// the result, so it must be set before the call.
void zCRenderManager::BuildShader(zCMaterial* material, zCTexture* lightmap, unsigned long /*unused*/,
                                  int immediate, int indoor, zCShader*& out) {
    zCShader* shader = immediate ? &s_staticShader : GetFreeShader();
    shader->Clear();
    out = shader;
    int stagePos = 0;
    auto nextStage = [&]() -> zCShaderStage* {
        if (!immediate) return GetFreeShaderStage();
        zCShaderStage* s = &s_staticStages[stagePos++];
        *s = zCShaderStage();
        return s;
    };
    auto append = [&](zCShaderStage* s) { shader->InsertStage(shader->numStages, s); };
    // Without a renderer one texture unit is assumed, which selects the two-pass form of the
    // lightmap.
    const int units = zrenderer ? zrenderer->HasCapability(zRND_CAP_MAX_SIMUL_TEXTURES) : 1;

    zCTexture* tex = material->texture;
    if (tex && tex->IsAnimated()) {
        // Only the local pointer moves on to the current frame of the animation. The material
        // keeps pointing at the animated texture itself, so the next build finds the animation
        // again.
        material->texAniCtrl.AdvanceAni(tex);
        tex = tex->GetAniTexture();
    }
    // Describes the base texture alone. When it is 0, SetTextureStage0 binds no texture for any
    // stage except a lightmap.
    shader->textureReady = TouchOrRequest(tex) ? 1 : 0;
    shader->hasLightmap = lightmap ? 1 : 0;
    shader->indoor = indoor;

    const zTRnd_AlphaBlendFunc matAlpha = zTRnd_AlphaBlendFunc(material->alphaFunc);
    const bool water = material->matGroup == zMAT_GROUP_WATER;
    zCShaderStage* base = nullptr;
    // Every path below calls this exactly once, which is why the scroll and vob alpha steps
    // further down can use base without a null check.
    auto makeBase = [&](zTRnd_AlphaBlendFunc func, int colorMode) {
        base = nextStage();
        base->stageKind = zSHADER_STAGE_TEXTURE;
        base->texture = tex;
        base->alphaFunc = func;
        base->factorColor = material->color;
        base->materialColor = material->color;
        base->texCoordSource = zSHADER_TEXCOORD_SET0;
        base->colorMode = colorMode;
        return base;
    };
    auto makeLightmap = [&](zTRnd_AlphaBlendFunc func, int combineNext) {
        zCShaderStage* s = nextStage();
        s->stageKind = zSHADER_STAGE_LIGHTMAP;
        s->texture = lightmap;
        s->alphaFunc = func;
        s->texCoordSource = zSHADER_TEXCOORD_SET1;
        s->colorMode = zSHADER_COLOR_TEXTURE_VERTEX;
        s->combineNext = combineNext;
        return s;
    };
    // Both lightmap forms give base colour times light. With two units the lightmap comes first
    // and is combined with the base in one draw; with one unit the base is drawn opaque and the
    // lightmap is multiplied over it in a second draw. The material's own alpha function takes
    // effect only without a lightmap.
    if (lightmap && units >= 2) {
        append(makeLightmap(zRND_ALPHA_FUNC_NONE, 1));
        append(makeBase(zRND_ALPHA_FUNC_MUL, zSHADER_COLOR_TEXTURE));
    } else if (lightmap) {
        append(makeBase(zRND_ALPHA_FUNC_NONE, zSHADER_COLOR_TEXTURE_VERTEX));
        append(makeLightmap(zRND_ALPHA_FUNC_MUL, 0));
    } else {
        append(makeBase(matAlpha, zSHADER_COLOR_TEXTURE_VERTEX));
        // Water is tested first, so it keeps its own alpha source whatever its alpha function is.
        // Other blended materials take the constant alpha of their colour, and opaque ones the
        // alpha of the texture, which SetAlphaFunc turns into an alpha test.
        base->alphaSource = water                              ? zSHADER_ALPHA_WATER
                            : matAlpha != zRND_ALPHA_FUNC_NONE ? zSHADER_ALPHA_CONSTANT
                                                               : zSHADER_ALPHA_TEXTURE;
    }

    if (material->texAniMapMode) {
        base->texTransform = zSHADER_TEXTRAFO_SCROLL;
        base->texTransformU = material->texAniMapDir.x;
        base->texTransformV = material->texAniMapDir.y;
    }

    // A translucent vob overrides the alpha function and source chosen above, so this has to come
    // after the base stage is made. Only the alpha of the factor is replaced; a negative value
    // becomes 0, since the cast to a byte would turn -1 into 255.
    if (vobAlpha < 255) {
        base->alphaFunc = vobAlphaBlendFunc;
        base->factorColor.alpha = uint8_t(vobAlpha < 0 ? 0 : vobAlpha);
        base->alphaSource = zSHADER_ALPHA_CONSTANT;
    }

    if (s_detailTexturesEnabled && material->detailTexture) {
        if (!zrenderer || !zrenderer->HasCapability(zRND_CAP_BLEND_DIFFUSE_ALPHA)) {
            // Switches detail textures off for all materials until InitRenderManager runs again,
            // so the device is not asked for each material.
            s_detailTexturesEnabled = 0;
        } else if (TouchOrRequest(material->detailTexture)) {
            zCShaderStage* s = nextStage();
            s->stageKind = zSHADER_STAGE_DETAIL;
            s->texture = material->detailTexture;
            s->alphaFunc = zRND_ALPHA_FUNC_MUL2;
            s->alphaSource = zSHADER_ALPHA_CONSTANT;
            s->colorMode = zSHADER_COLOR_TEXTURE_VERTEX_F;
            s->texCoordSource = zSHADER_TEXCOORD_SET0;
            s->texTransform = zSHADER_TEXTRAFO_SCALE;
            s->factorColor = kWhite;
            s->texTransformU = s->texTransformV = material->detailObjectScale;
            append(s);
        }
    }

    zCRenderWorldLink& world = zCRenderWorldLink::S_Get();
    if (material->environmentalMapping && world.GetEnvMappingEnabled()) {
        // Taken anew on each such build, because the sky colour can change between builds. Its
        // brightness sets the strength of the reflection, so a dark sky reflects weakly.
        s_envColor = indoor ? zCOLOR(100, 100, 100, 255) : world.GetSkyBackgroundColor();
        if (!s_envMapInitDone) {
            // Set before loading, so a texture that cannot be had is not asked for again by every
            // later build.
            s_envMapInitDone = true;
            const zSTRING envName =
                zoptions ? zoptions->ReadString(zOPT_SEC_ENGINE, "zEnvMapTextureName", "zFlare1.tga")
                         : "zFlare1.tga";
            const zSTRING waterName =
                zoptions
                    ? zoptions->ReadString(zOPT_SEC_ENGINE, "zWaterEnvMapTextureName", "skyday_layer0_a0.tga")
                    : "skyday_layer0_a0.tga";
            const float fps = zoptions ? zoptions->ReadReal(zOPT_SEC_ENGINE, "zWaterEnvMapAniFPS", 0) : 0;
            s_envTexture = zCTexture::Load(envName);
            s_waterEnvTexture = zCTexture::Load(waterName);
            s_waterEnvMaterial = new zCMaterial();
            s_waterEnvMaterial->SetTexture(s_waterEnvTexture);
            // Converts frames per second to frames per millisecond: an option value of 5 becomes
            // 0.005.
            s_waterEnvMaterial->texAniCtrl.aniFPS = fps * 0.001f;
        }
        zCTexture* envTex = s_envTexture;
        if (water) {
            // The water texture goes through its own material because that holds the animation
            // state. All water surfaces share this state and therefore show the same frame.
            envTex = s_waterEnvMaterial->texture;
            if (envTex && envTex->IsAnimated()) {
                s_waterEnvMaterial->texAniCtrl.AdvanceAni(envTex);
                envTex = envTex->GetAniTexture();
            }
        }
        // A pass without its texture would only brighten: it waits until the texture is in.
        if (TouchOrRequest(envTex)) {
            zCShaderStage* s = nextStage();
            s->stageKind = zSHADER_STAGE_TEXTURE;
            s->texture = envTex;
            s->alphaFunc = zRND_ALPHA_FUNC_BLEND;
            s->alphaSource = zSHADER_ALPHA_CONSTANT;
            s->texCoordSource = zSHADER_TEXCOORD_CAMSPACE_REFLECTION;
            // Strengths above 1 saturate at an opaque factor.
            const float a = Luminance(s_envColor) * material->environmentalMappingStrength;
            // With a sky grey of 100 and a strength of 0.5 the alpha is about 50. A strength of 3
            // gives about 300, which is held at 255, as the cast to a byte would otherwise wrap it
            // to a small value.
            s->factorColor = zCOLOR(255, 255, 255, uint8_t(a >= 255 ? 255 : (a > 0 ? int(a) : 0)));
            if (water) {
                s->texTransform = zSHADER_TEXTRAFO_CAMERA;
                s->alphaFunc = zRND_ALPHA_FUNC_ADD;
                s->alphaSource = zSHADER_ALPHA_WATER;
            } else {
                s->texTransform = zSHADER_TEXTRAFO_ENVMAP;
            }
            append(s);
            // Set only when the stage was really added, so GetFreeDynVertexBuffer picks the larger
            // format with normals only for shaders that use it.
            shader->hasEnvMap = 1;
        }
    }
}

// ---- drawing ----

void zCRenderManager::SetTextureStage0(zCShader* shader, int i, zCVertexBuffer* vb) {
    zCShaderStage* stage = shader->stages[i];
    // A lightmap is in memory from its making: it is bound even while the material's own texture
    // is missing or still loading, which would otherwise draw the polygon white.
    zCTexture* tex =
        shader->textureReady || stage->stageKind == zSHADER_STAGE_LIGHTMAP ? stage->texture : nullptr;
    // Unlit vertices leave their colour to the device material, so the missing texture is replaced
    // by the material's colour. A red of 128 gives a diffuse red of about 0.5 and an ambient red
    // of about 0.05. The alpha values are read back first and kept.
    if (!shader->textureReady && vb && vb->GetVertexType() == zVBUFFER_VERTTYPE_UNLIT) {
        zCRenderer::zTMaterial m;
        zrenderer->GetMaterial(m);
        const zCOLOR& c = stage->materialColor;
        const zVEC4 d(float(c.red) / 255.0f, float(c.green) / 255.0f, float(c.blue) / 255.0f,
                      m.diffuseRGBA.w);
        m.diffuseRGBA = d;
        m.ambientRGBA = zVEC4(d.x * 0.1f, d.y * 0.1f, d.z * 0.1f, m.ambientRGBA.w);
        zrenderer->SetMaterial(m);
        materialColorSet = 1;
    } else if (materialColorSet) {
        zCRenderer::zTMaterial m;
        zrenderer->GetMaterial(m);
        m.diffuseRGBA = zVEC4(1, 1, 1, m.diffuseRGBA.w);
        m.ambientRGBA = zVEC4(1, 1, 1, m.ambientRGBA.w);
        zrenderer->SetMaterial(m);
        materialColorSet = 0;
    }
    zrenderer->SetTexture(0, tex);
}

void zCRenderManager::SetTextureTransform(zCShader* shader, int i, int unit) {
    const zCShaderStage* s = shader->stages[i];
    static const unsigned long kCoordIndex[4] = {0, 1, 0x10000, 0x30000};
    // A source outside the table falls back to the first coordinate set instead of reading past
    // the array.
    const int src = s->texCoordSource >= 0 && s->texCoordSource < 4 ? s->texCoordSource : 0;
    zrenderer->SetTextureStageState(unit, zRND_TSS_TEXCOORDINDEX, kCoordIndex[src]);
    if (s->texTransform == zSHADER_TEXTRAFO_NONE) {
        // The state of a unit outlasts the draw, so a stage without a transform has to switch off
        // the one an earlier stage may have left on.
        zrenderer->SetTextureStageState(unit, zRND_TSS_TEXTURETRANSFORMFLAGS, 0);
        return;
    }
    zMAT4 m = zMAT4::s_identity;
    switch (s->texTransform) {
    case zSHADER_TEXTRAFO_SCROLL: {
        const double t = ztimer.GetTotalTimeF();
        const double u = t * s->texTransformU, v = t * s->texTransformV;
        // Only the fraction is passed on, as whole repeats look the same on a tiled texture and a
        // growing offset would lose precision as a float. An offset of 12.75 gives 0.75, and -0.25
        // also gives 0.75 because floor rounds down to -1. The product is formed in double for the
        // same reason.
        m[2] = zVEC4(float(u - std::floor(u)), float(v - std::floor(v)), 1, 0);
        break;
    }
    case zSHADER_TEXTRAFO_ENVMAP:
        m = zMAT4(zVEC4(0.5f, 0, 0, 0), zVEC4(0, 0.5f, 0, 0), zVEC4(0.5f, 0.5f, 1, 0), zVEC4(0, 0, 0, 0));
        break;
    case zSHADER_TEXTRAFO_SCALE:
        m[0][0] = s->texTransformU;
        m[1][1] = s->texTransformV;
        break;
    case zSHADER_TEXTRAFO_CAMERA:
        if (zCCamera::activeCam) m = zCCamera::activeCam->trafoWorldView;
        break;
    default:
        break;
    }
    zrenderer->SetTextureStageState(unit, zRND_TSS_TEXTURETRANSFORMFLAGS, 2);
    // Every unit other than 0 uses the transform of the second one, so this works for two units at
    // most.
    zrenderer->SetTransform(unit == 0 ? zRND_TRAFO_TEXTURE0 : zRND_TRAFO_TEXTURE1, m);
}

void zCRenderManager::SetAlphaFunc(zCShader* shader, int i, int unit) {
    zCShaderStage* s = shader->stages[i];
    // A texture with alpha is used either alone, as an alpha test, or multiplied by the second
    // argument chosen in the switch below. Without texture alpha the second argument counts alone,
    // except for water, where the constant factor is multiplied by the vertex alpha.
    if (s->texture && s->texture->HasAlpha()) {
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAARG1, zRND_TA_TEXTURE);
        if (s->alphaSource == zSHADER_ALPHA_TEXTURE) {
            zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAOP, zRND_TOP_SELECTARG1);
            // Changes the stage itself. DrawVertexBuffer has made its choice about depth writes
            // before calling this, so a first stage built with no blending and switched to the
            // alpha test here still writes depth in that draw.
            s->alphaFunc = zRND_ALPHA_FUNC_TEST;
        } else {
            zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAOP, zRND_TOP_MODULATE);
        }
    } else if (s->alphaSource != zSHADER_ALPHA_WATER) {
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAOP, zRND_TOP_SELECTARG2);
    } else {
        if (zCRenderWorldLink::S_Get().GetFadeOutFarVerts() && s->alphaFunc == zRND_ALPHA_FUNC_BLEND) {
            // Raises the opacity of blended water while far vertices fade out: 100 becomes 150,
            // and 230 is held at 255 where a byte would wrap to 24.
            const int a = s->factorColor.alpha + 50;
            s->factorColor.alpha = uint8_t(a > 255 ? 255 : a);
        }
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAOP, zRND_TOP_MODULATE);
        zrenderer->SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, s->factorColor.GetDWord());
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAARG1, zRND_TA_TFACTOR);
    }
    switch (s->alphaSource) {
    case zSHADER_ALPHA_VERTEX:
    case zSHADER_ALPHA_WATER:
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAARG2, zRND_TA_DIFFUSE);
        break;
    case zSHADER_ALPHA_CONSTANT:
        zrenderer->SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, s->factorColor.GetDWord());
        zrenderer->SetTextureStageState(unit, zRND_TSS_ALPHAARG2, zRND_TA_TFACTOR);
        break;
    default:
        break;
    }
    // Has to come last, since the branches above may have replaced the stage's alpha function.
    zrenderer->SetAlphaBlendFuncImmed(s->alphaFunc);
}

void zCRenderManager::SetRGBA(zCShaderStage* s) {
    zrenderer->SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    zrenderer->SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
    unsigned long op;
    // The order of these tests is their priority. Smooth adding wins over everything, and a stage
    // on the second coordinate set adds its texture to the vertex colour whatever its colour mode
    // says.
    if (colorOpAddSmooth)
        op = zRND_TOP_ADDSMOOTH;
    else if (s->texCoordSource == zSHADER_TEXCOORD_SET1)
        op = zRND_TOP_ADD;
    else if (s->alphaSource == zSHADER_ALPHA_VERTEX_BLEND)
        op = zRND_TOP_BLENDDIFFUSEALPHA;
    else if (s->colorMode == zSHADER_COLOR_TEXTURE)
        op = zRND_TOP_SELECTARG1;
    else {
        op = zRND_TOP_MODULATE;
        if (s->colorMode == zSHADER_COLOR_TEXTURE_VERTEX_F)
            zrenderer->SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, s->factorColor.GetDWord());
    }
    zrenderer->SetTextureStageState(0, zRND_TSS_COLOROP, op);
}

// Expresses the blend function of a second stage as a colour operation between the two units,
// since both are drawn in one pass and no frame buffer blending takes place between them. A
// function without a case leaves the unit's operation as it was.
void zCRenderManager::SetStageColorOp(int unit, zTRnd_AlphaBlendFunc func) {
    unsigned long op;
    switch (func) {
    case zRND_ALPHA_FUNC_BLEND:
        op = zRND_TOP_BLENDDIFFUSEALPHA;
        break;
    case zRND_ALPHA_FUNC_ADD:
        op = zRND_TOP_ADD;
        break;
    case zRND_ALPHA_FUNC_MUL:
        op = zRND_TOP_MODULATE;
        break;
    case zRND_ALPHA_FUNC_MUL2:
        op = zRND_TOP_MODULATE2X;
        break;
    default:
        return;
    }
    zrenderer->SetTextureStageState(unit, zRND_TSS_COLOROP, op);
}

void zCRenderManager::DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices,
                                       unsigned long numIndices, zCShader* shader) {
    if (!zrenderer || !shader) return;
    const int fogWas = zrenderer->GetFog();
    // Fog has to fade to what lies behind the scene: black indoors, the sky's background colour
    // outdoors.
    zrenderer->SetFogColor(shader->indoor ? zCOLOR(0, 0, 0, 255)
                                          : zCRenderWorldLink::S_Get().GetSkyBackgroundColor());
    // Smooth adding is suspended for an indoor shader only, so the old value is kept and put back
    // at the end.
    const int addSmoothWas = colorOpAddSmooth;
    if (shader->indoor) colorOpAddSmooth = 0;
    bool depthChanged = false;
    for (int i = 0; i < shader->numStages; i++) {
        zCShaderStage* stage = shader->stages[i];
        // The first opaque pass fills the depth buffer. Later passes draw the same geometry at the
        // same depth, which a strict less test would reject, so equal depth is let through and
        // writing stops. A first stage that blends gets the same treatment, so it does not hide
        // what is drawn behind it later.
        if (!depthChanged && (i > 0 || stage->alphaFunc != zRND_ALPHA_FUNC_NONE)) {
            depthChanged = true;
            zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS_EQUAL);
            zrenderer->SetZBufferWriteEnabled(0);
        }
        SetTextureStage0(shader, i, vb);
        SetTextureTransform(shader, i, 0);
        SetAlphaFunc(shader, i, 0);
        SetRGBA(stage);
        if (stage->combineNext && i + 1 < shader->numStages) {
            // The pair uses up two stages: lightmap, base and detail make two draws, not three.
            i++;
            zCShaderStage* second = shader->stages[i];
            zrenderer->SetTexture(1, second->texture);
            SetTextureTransform(shader, i, 1);
            SetStageColorOp(1, second->alphaFunc);
            zrenderer->DrawVertexBuffer(vb, first, count, indices, numIndices);
            // Without this the second texture would stay active in the following single-texture
            // passes.
            zrenderer->SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
        } else if (stage->stageKind == zSHADER_STAGE_DETAIL) {
            // Fog applied to this pass would be multiplied into the picture as well. It stays off
            // for the stages after it and is restored behind the loop.
            zrenderer->SetFog(0);
            // The vertex alpha blends between the detail texture and this grey, and the frame
            // buffer is then multiplied by twice the result. As 2 * 127 / 255 is about 1, the grey
            // leaves the picture unchanged, so the detail fades out as the alpha goes to 0. These
            // settings must follow SetAlphaFunc and SetRGBA, which write the same states.
            zrenderer->SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, zCOLOR(127, 127, 127, 255).GetDWord());
            zrenderer->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_BLENDDIFFUSEALPHA);
            zrenderer->SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
            zrenderer->SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_TFACTOR);
            zrenderer->SetTextureStageState(0, zRND_TSS_ALPHAOP, zRND_TOP_DISABLE);
            zrenderer->DrawVertexBuffer(vb, first, count, indices, numIndices);
        } else {
            zrenderer->DrawVertexBuffer(vb, first, count, indices, numIndices);
        }
    }
    if (depthChanged) {
        zrenderer->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
        zrenderer->SetZBufferWriteEnabled(1);
    }
    if (zrenderer->GetFog() != fogWas) zrenderer->SetFog(fogWas);
    colorOpAddSmooth = addSmoothWas;
}

// Builds the immediate shader afresh for each call, so changes to the material or the vob alpha
// show at once and no pool element is used. It passes no lightmap; a null material draws nothing.
void zCRenderManager::DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices,
                                       unsigned long numIndices, zCMaterial* material, int indoor) {
    if (!material) return;
    zCShader* shader = nullptr;
    BuildShader(material, nullptr, 0, 1, indoor, shader);
    DrawVertexBuffer(vb, first, count, indices, numIndices, shader);
}
