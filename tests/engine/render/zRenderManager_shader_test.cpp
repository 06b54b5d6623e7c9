// Shaders: composition for each kind of material, the pools, and the states each pass sets when
// a vertex buffer is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/base/zTimer.h"
#include "tests/engine/render/zRenderManager_fixture.h"

namespace {

using rmtest::RenderManagerTest;
using rmtest::TestTexture;

// Builds shaders from materials and checks their stages, then draws them and checks the device
// states recorded for the passes. Build hands material, lightmap and indoor flag to the render
// manager, which fills a shader from its pools; Draw sends that shader through DrawVertexBuffer,
// and the recording renderer keeps the results in renderer.draws. Device capabilities, world link
// settings and vob alpha must be set before Build, because they shape the result. The render
// manager is global, so tests put back changed values that SetUp does not reset.
struct StageWant {
    int kind;
    zCTexture* tex;
    zTRnd_AlphaBlendFunc func;
    // Plain numbers as the stage stores them. combine is 1 where the next stage is drawn in the
    // same pass on the next texture unit.
    int alphaSource, colorMode, coord, trafo, combine;
};

// Compares the stages in pass order. Factor colours and the u and v of a transform are not part of
// the comparison, so tests check those separately.
void ExpectStages(const zCShader* s, const std::vector<StageWant>& want, const char* what) {
    // A wrong count returns from this helper before the loop can index a missing stage; the
    // calling test itself goes on.
    ASSERT_EQ(s->numStages, int(want.size())) << what;
    for (size_t i = 0; i < want.size(); i++) {
        const zCShaderStage* st = s->stages[i];
        const StageWant& w = want[i];
        EXPECT_EQ(st->stageKind, w.kind) << what << " stage " << i;
        EXPECT_EQ(st->texture, w.tex) << what << " stage " << i;
        EXPECT_EQ(st->alphaFunc, w.func) << what << " stage " << i;
        EXPECT_EQ(st->alphaSource, w.alphaSource) << what << " stage " << i;
        EXPECT_EQ(st->colorMode, w.colorMode) << what << " stage " << i;
        EXPECT_EQ(st->texCoordSource, w.coord) << what << " stage " << i;
        EXPECT_EQ(st->texTransform, w.trafo) << what << " stage " << i;
        EXPECT_EQ(st->combineNext, w.combine) << what << " stage " << i;
    }
}

constexpr zTRnd_AlphaBlendFunc NONE = zRND_ALPHA_FUNC_NONE, BLEND = zRND_ALPHA_FUNC_BLEND,
                               ADD = zRND_ALPHA_FUNC_ADD, MUL = zRND_ALPHA_FUNC_MUL,
                               MUL2 = zRND_ALPHA_FUNC_MUL2;

class ShaderTest : public RenderManagerTest {
protected:
    // Declared before the material, so the material is destroyed first.
    TestTexture tex, lightmap, detail;
    zCMaterial mat;
    void SetUp() override {
        RenderManagerTest::SetUp();
        mat.SetTexture(&tex);
        // Four different channel values make a swapped channel visible. Later tests count on the
        // alpha of 40.
        mat.color = zCOLOR(10, 20, 30, 40);
    }
    void TearDown() override {
        // The material must let go of the fixture's textures before the base class cleans up the
        // render manager.
        mat.SetTexture(static_cast<zCTexture*>(nullptr));
        mat.SetDetailTexture(static_cast<zCTexture*>(nullptr));
        RenderManagerTest::TearDown();
    }
};

TEST_F(ShaderTest, CompositionByMaterialKind) {
    // With two units the lightmap comes first and the texture multiplies it in the same pass. With
    // one unit the order turns round and the lightmap becomes a second, multiplying pass.
    renderer.caps[zRND_CAP_MAX_SIMUL_TEXTURES] = 2;
    zCShader* s = Build(mat, &lightmap);
    ExpectStages(s,
                 {{zSHADER_STAGE_LIGHTMAP, &lightmap, NONE, 0, 1, 1, 0, 1},
                  {zSHADER_STAGE_TEXTURE, &tex, MUL, 0, 0, 0, 0, 0}},
                 "lightmap, two units");
    EXPECT_EQ(s->hasLightmap, 1);
    EXPECT_EQ(s->textureReady, 1);
    EXPECT_EQ(s->stages[1]->factorColor, mat.color);
    EXPECT_EQ(s->stages[1]->materialColor, mat.color);

    renderer.caps[zRND_CAP_MAX_SIMUL_TEXTURES] = 1;
    s = Build(mat, &lightmap);
    ExpectStages(s,
                 {{zSHADER_STAGE_TEXTURE, &tex, NONE, 0, 1, 0, 0, 0},
                  {zSHADER_STAGE_LIGHTMAP, &lightmap, MUL, 0, 1, 1, 0, 0}},
                 "lightmap, one unit");

    // Water takes its own alpha source whatever the blend function is. For the other groups the
    // blend function decides: NONE uses texture alpha, BLEND and ADD use the constant.
    const struct {
        const char* what;
        int alphaFunc;
        zTMat_Group group;
        int alphaSource;
    } plain[] = {
        {"opaque", NONE, zMAT_GROUP_STONE, zSHADER_ALPHA_TEXTURE},
        {"blended", BLEND, zMAT_GROUP_UNDEF, zSHADER_ALPHA_CONSTANT},
        {"added", ADD, zMAT_GROUP_WOOD, zSHADER_ALPHA_CONSTANT},
        {"water", BLEND, zMAT_GROUP_WATER, zSHADER_ALPHA_WATER},
        {"opaque water", NONE, zMAT_GROUP_WATER, zSHADER_ALPHA_WATER},
    };
    for (const auto& c : plain) {
        mat.alphaFunc = uint8_t(c.alphaFunc);
        mat.matGroup = c.group;
        s = Build(mat);
        ExpectStages(
            s, {{zSHADER_STAGE_TEXTURE, &tex, zTRnd_AlphaBlendFunc(c.alphaFunc), c.alphaSource, 1, 0, 0, 0}},
            c.what);
        EXPECT_EQ(s->hasLightmap, 0);
        EXPECT_EQ(s->hasEnvMap, 0);
    }

    // Scrolling.
    mat.alphaFunc = NONE;
    // The loop ended on water, whose alpha source would carry over into the checks below.
    mat.matGroup = zMAT_GROUP_UNDEF;
    mat.texAniMapMode = 1;
    mat.texAniMapDir = zVEC2(0.25f, -0.5f);
    s = Build(mat);
    EXPECT_EQ(s->stages[0]->texTransform, zSHADER_TEXTRAFO_SCROLL);
    // The stage stores the direction as given; time comes in only when the shader is drawn.
    EXPECT_EQ(s->stages[0]->texTransformU, 0.25f);
    EXPECT_EQ(s->stages[0]->texTransformV, -0.5f);
    mat.texAniMapMode = 0;

    // Vob alpha.
    zrenderMan.vobAlpha = 128;
    // A vob alpha below 255 makes even this opaque material blend, with the vob's function and
    // alpha 128 in place of the material's 40.
    zrenderMan.vobAlphaBlendFunc = ADD;
    s = Build(mat);
    EXPECT_EQ(s->stages[0]->alphaFunc, ADD);
    EXPECT_EQ(s->stages[0]->factorColor.alpha, 128);
    EXPECT_EQ(s->stages[0]->alphaSource, zSHADER_ALPHA_CONSTANT);
    // 255 switches vob alpha off again. The blend function stays at ADD until InitRenderManager
    // resets it in the next SetUp.
    zrenderMan.vobAlpha = 255;

    // The indoor flag is kept.
    EXPECT_EQ(Build(mat, nullptr, 1)->indoor, 1);
}

TEST_F(ShaderTest, TexturesNotLoadedAreRequestedAndLeftOut) {
    // Not loadable at first; loads counts the requests made for it.
    TestTexture later(0);
    mat.SetTexture(&later);
    zCShader* s = Build(mat);
    EXPECT_EQ(s->textureReady, 0);
    EXPECT_EQ(later.loads, 1); // requested
    // A base texture that is not ready keeps its stage, and only textureReady tells the drawing
    // code about it.
    EXPECT_EQ(s->stages[0]->texture, &later);
    mat.SetTexture(static_cast<zCTexture*>(nullptr));
    EXPECT_EQ(Build(mat)->textureReady, 0);

    mat.SetTexture(&tex);
    mat.SetDetailTexture(&later);
    mat.detailObjectScale = 4;
    s = Build(mat);
    // Unlike the base texture, a detail texture that is not ready gets no stage, but building
    // still requests it, which brings the count to 2.
    EXPECT_EQ(s->numStages, 1);
    EXPECT_EQ(later.loads, 2);
    later.loadable = 1;
    s = Build(mat);
    ExpectStages(
        s,
        {{zSHADER_STAGE_TEXTURE, &tex, NONE, 0, 1, 0, 0, 0},
         {zSHADER_STAGE_DETAIL, &later, MUL2, zSHADER_ALPHA_CONSTANT, 2, 0, zSHADER_TEXTRAFO_SCALE, 0}},
        "detail");
    // The detail stage takes white, not the material colour, and the single scale goes to both u
    // and v.
    EXPECT_EQ(s->stages[1]->factorColor, zCOLOR(255, 255, 255, 255));
    EXPECT_EQ(s->stages[1]->texTransformU, 4.0f);
    EXPECT_EQ(s->stages[1]->texTransformV, 4.0f);

    // Detail passes are switched off for good by a device that cannot blend by diffuse alpha.
    renderer.caps[zRND_CAP_BLEND_DIFFUSE_ALPHA] = 0;
    // Building the shader has a side effect here: it clears the static flag, which the next line
    // checks.
    EXPECT_EQ(Build(mat)->numStages, 1);
    EXPECT_EQ(zCRenderManager::s_detailTexturesEnabled, 0);
    renderer.caps[zRND_CAP_BLEND_DIFFUSE_ALPHA] = 1;
    // Neither the restored capability nor the option brings detail passes back, because building
    // looks at the static flag; InitRenderManager is what reads the option.
    zoptions->WriteBool("ENGINE", "zDetailTexturesEnabled", 1);
    EXPECT_EQ(Build(mat)->numStages, 1);
    // Set by hand because the flag is static and would otherwise stay off beyond this point.
    zCRenderManager::s_detailTexturesEnabled = 1;
    mat.SetDetailTexture(static_cast<zCTexture*>(nullptr)); // before `later` goes
}

TEST_F(ShaderTest, EnvironmentMapPasses) {
    // Must come before the searches below, which find only textures that already exist by name.
    EnsureEnvTextures();
    zSTRING envName("ZFLARE1.TGA"), waterName("SKYDAY_LAYER0_A0.TGA");
    zCTexture* env = zCTexture::SearchName(envName);
    zCTexture* waterEnv = zCTexture::SearchName(waterName);

    renderer.caps[zRND_CAP_MAX_SIMUL_TEXTURES] = 2;
    mat.environmentalMapping = 1;
    mat.environmentalMappingStrength = 0.5f;
    mat.SetDetailTexture(&detail);
    world.sky = zCOLOR(200, 100, 50, 255);
    zCShader* s = Build(mat, &lightmap);
    // The largest shader: lightmap, base, detail, environment.
    ExpectStages(
        s,
        {{zSHADER_STAGE_LIGHTMAP, &lightmap, NONE, 0, 1, 1, 0, 1},
         {zSHADER_STAGE_TEXTURE, &tex, MUL, 0, 0, 0, 0, 0},
         {zSHADER_STAGE_DETAIL, &detail, MUL2, 2, 2, 0, 4, 0},
         {zSHADER_STAGE_TEXTURE, env, BLEND, zSHADER_ALPHA_CONSTANT, 0, 3, zSHADER_TEXTRAFO_ENVMAP, 0}},
        "all passes");
    EXPECT_EQ(s->hasEnvMap, 1);
    // (0.587 * 100 + 0.299 * 200 + 0.114 * 50) * 0.5 = 62.1
    EXPECT_EQ(s->stages[3]->factorColor, zCOLOR(255, 255, 255, 62));
    // Indoors the environment colour is grey 100.
    mat.environmentalMappingStrength = 2;
    // The environment stage comes last, hence the index. The sky's luminance of 124.2 would give
    // 248 at strength 2, so 200 shows that the sky colour is not used indoors.
    s = Build(mat, nullptr, 1);
    EXPECT_EQ(s->stages[s->numStages - 1]->factorColor.alpha, 200); // grey 100 has luminance 100
    // Strengths that pass a byte saturate.
    mat.environmentalMappingStrength = 5;
    // 124.2 * 5 = 621 is cut to 255. Without a lightmap the stages are base, detail, environment,
    // so the environment has index 2.
    EXPECT_EQ(Build(mat)->stages[2]->factorColor.alpha, 255);
    mat.environmentalMappingStrength = 1;

    mat.SetDetailTexture(static_cast<zCTexture*>(nullptr));
    mat.matGroup = zMAT_GROUP_WATER;
    s = Build(mat);
    // Water uses a different environment texture, adds it instead of blending, and takes its
    // coordinates through the camera transform.
    ExpectStages(
        s,
        {{zSHADER_STAGE_TEXTURE, &tex, NONE, zSHADER_ALPHA_WATER, 1, 0, 0, 0},
         {zSHADER_STAGE_TEXTURE, waterEnv, ADD, zSHADER_ALPHA_WATER, 0, 3, zSHADER_TEXTRAFO_CAMERA, 0}},
        "water");

    // The world link's switch overrules the material, which still asks for environment mapping.
    world.envMapping = 0;
    EXPECT_EQ(Build(mat)->numStages, 1);
    EXPECT_EQ(Build(mat)->hasEnvMap, 0);
    mat.environmentalMapping = 0;
}

TEST_F(ShaderTest, PoolsGrowPastTheirSizeAndLogTheFirstOverflowOnce) {
    std::set<zCShader*> shaders;
    // SetUp reset the counters, so these 64 come from the start of the pool and log nothing; the
    // 65th is the first to overflow.
    for (int i = 0; i < 64; i++)
        shaders.insert(zCRenderManager::GetFreeShader());
    EXPECT_EQ(CountLines("too many shaders"), 0);
    zCShader* s65 = zCRenderManager::GetFreeShader();
    zCShader* s66 = zCRenderManager::GetFreeShader();
    EXPECT_EQ(CountLines("D: RNDMAN: too many shaders!"), 1);
    // Shaders handed out earlier this frame are never handed out again.
    EXPECT_EQ(shaders.count(s65), 0u);
    EXPECT_EQ(shaders.count(s66), 0u);
    EXPECT_NE(s65, s66);

    std::set<zCShaderStage*> stages;
    for (int i = 0; i < 300; i++)
        stages.insert(zCRenderManager::GetFreeShaderStage());
    // 300 different pointers show that growing the pool neither moves nor reuses stages already
    // handed out.
    EXPECT_EQ(stages.size(), 300u);
    EXPECT_EQ(CountLines("D: RNDMAN: too many shaderStages!"), 1);

    // The next frame starts at the first entries again, without a message.
    zrenderMan.Flush();
    EXPECT_EQ(zCRenderManager::GetFreeShader(), zCRenderManager::s_shaderList.At(0));
    // The first entry is still one of the first 64 shaders, so growth left it in place.
    EXPECT_EQ(shaders.count(zCRenderManager::s_shaderList.At(0)), 1u);
    // With the one taken above this makes 71 shaders in the frame, past 64 again, yet the count of
    // messages stays at 1.
    for (int i = 0; i < 70; i++)
        zCRenderManager::GetFreeShader();
    EXPECT_EQ(CountLines("too many shaders"), 1);

    // Pool entries come cleared.
    zCShaderStage* st = zCRenderManager::GetFreeShaderStage();
    EXPECT_EQ(st->alphaFunc, NONE);
    EXPECT_EQ(st->texture, nullptr);
    zCShader sh;
    zCShaderStage a, b, c;
    // Inserting shifts later stages back: a, then b a, then b c a. The insert at index 3 appends
    // and gives b c a a, which fills the shader.
    sh.InsertStage(0, &a);
    sh.InsertStage(0, &b);
    sh.InsertStage(1, &c);
    EXPECT_EQ(sh.stages[0], &b);
    EXPECT_EQ(sh.stages[1], &c);
    EXPECT_EQ(sh.stages[2], &a);
    sh.InsertStage(3, &a);
    // A full shader ignores the insert, so b stays in front and nothing is pushed off the end.
    sh.InsertStage(0, &c); // full
    EXPECT_EQ(sh.numStages, 4);
    EXPECT_EQ(sh.stages[0], &b);
}

// ---- drawing ----

class DrawTest : public ShaderTest {
protected:
    camtest::MemVB vb;
    void SetUp() override {
        ShaderTest::SetUp();
        // The vertices carry their own colour, which supplies the diffuse colour and alpha, and
        // two sets of texture coordinates, the second for the lightmap.
        vb.Create(zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_COLOR | zVBUFFER_VERTFORMAT_TEXUV2, 16, 0);
    }
    // Runs a finished shader over the buffer; the renderer adds one record to renderer.draws for
    // each pass.
    void Draw(zCShader* s) { zrenderMan.DrawVertexBuffer(&vb, 0, 6, nullptr, 0, s); }
};

TEST_F(DrawTest, LightmapOnTwoUnitsIsOnePassOnOneUnitTwo) {
    renderer.caps[zRND_CAP_MAX_SIMUL_TEXTURES] = 2;
    Draw(Build(mat, &lightmap));
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& d = renderer.draws[0];
    EXPECT_EQ(d.tex[0], &lightmap);
    EXPECT_EQ(d.tex[1], &tex);
    EXPECT_EQ(d.tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_ADD));
    EXPECT_EQ(d.tss[1][zRND_TSS_COLOROP], unsigned(zRND_TOP_MODULATE));
    // The lightmap on unit 0 reads the second coordinate set and the texture on unit 1 the first,
    // so set and unit numbers are crossed.
    EXPECT_EQ(d.tss[0][zRND_TSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(d.tss[1][zRND_TSS_TEXCOORDINDEX], 0u);
    EXPECT_EQ(d.zCmp, zRND_ZBUFFER_CMP_LESS); // an opaque single pass keeps the depth state
    EXPECT_EQ(d.zWrite, 1);
    // This reads the live state after the call, not the record: unit 1 is off again and cannot
    // leak into a later draw with a single texture.
    EXPECT_EQ(renderer.tss[1][zRND_TSS_COLOROP], unsigned(zRND_TOP_DISABLE));

    // Ends the life of the record d refers to, so the checks below index renderer.draws afresh.
    renderer.draws.clear();
    renderer.caps[zRND_CAP_MAX_SIMUL_TEXTURES] = 1;
    Draw(Build(mat, &lightmap));
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].tex[0], &tex);
    EXPECT_EQ(renderer.draws[0].tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_MODULATE));
    EXPECT_EQ(renderer.draws[0].blend, NONE);
    EXPECT_EQ(renderer.draws[0].zCmp, zRND_ZBUFFER_CMP_LESS);
    EXPECT_EQ(renderer.draws[1].tex[0], &lightmap);
    EXPECT_EQ(renderer.draws[1].blend, MUL);
    // The second pass covers the same surface at equal depth, which LESS would reject. Depth is
    // already written by the first pass, so writing is off.
    EXPECT_EQ(renderer.draws[1].zCmp, zRND_ZBUFFER_CMP_LESS_EQUAL);
    EXPECT_EQ(renderer.draws[1].zWrite, 0);
    EXPECT_EQ(renderer.draws[1].tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_ADD));
    // Depth state back after the call.
    EXPECT_EQ(renderer.zCmp, zRND_ZBUFFER_CMP_LESS);
    EXPECT_EQ(renderer.zWrite, 1);
}

TEST_F(DrawTest, AlphaStates) {
    // A texture with alpha and texture-only alpha: alpha-tested, opaque.
    TestTexture cutout(1, true);
    mat.SetTexture(&cutout);
    zCShader* s = Build(mat);
    Draw(s);
    EXPECT_EQ(renderer.draws.back().blend, zRND_ALPHA_FUNC_TEST);
    EXPECT_EQ(s->stages[0]->alphaFunc, zRND_ALPHA_FUNC_TEST);
    // Only the texture's alpha counts here; the material's alpha of 40 plays no part.
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_ALPHAOP], unsigned(zRND_TOP_SELECTARG1));
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_ALPHAARG1], unsigned(zRND_TA_TEXTURE));
    EXPECT_EQ(renderer.draws.back().zCmp, zRND_ZBUFFER_CMP_LESS); // tested, not blended: depth writes on

    // Blended: texture alpha times the constant.
    mat.alphaFunc = BLEND;
    Draw(Build(mat));
    EXPECT_EQ(renderer.draws.back().blend, BLEND);
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_ALPHAOP], unsigned(zRND_TOP_MODULATE));
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_ALPHAARG2], unsigned(zRND_TA_TFACTOR));
    // The constant is the whole material colour in the texture factor, so its alpha of 40 scales
    // the texture's alpha.
    EXPECT_EQ(renderer.draws.back().texFactor, mat.color.GetDWord());

    // Without texture alpha: the constant alone.
    mat.SetTexture(&tex);
    Draw(Build(mat));
    // Argument 2 is the texture factor, as in the case before.
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_ALPHAOP], unsigned(zRND_TOP_SELECTARG2));

    // Water: constant times vertex alpha; with far fading a blended pass is 50 more opaque.
    mat.matGroup = zMAT_GROUP_WATER;
    // With fading off the factor keeps the material's alpha of 40; with it on, 40 + 50 = 90.
    for (int fade : {0, 1}) {
        world.fadeOut = fade;
        s = Build(mat);
        Draw(s);
        const auto& d = renderer.draws.back();
        EXPECT_EQ(d.tss[0][zRND_TSS_ALPHAOP], unsigned(zRND_TOP_MODULATE));
        EXPECT_EQ(d.tss[0][zRND_TSS_ALPHAARG1], unsigned(zRND_TA_TFACTOR));
        EXPECT_EQ(d.tss[0][zRND_TSS_ALPHAARG2], unsigned(zRND_TA_DIFFUSE));
        EXPECT_EQ(zCOLOR(uint32_t(d.texFactor)).alpha, fade ? 90 : 40);
    }
    // Fading is still on from the loop's last turn, so 230 + 50 = 280 must stop at 255 and not
    // wrap round to 24.
    mat.color.alpha = 230;
    Draw(Build(mat));
    EXPECT_EQ(zCOLOR(uint32_t(renderer.draws.back().texFactor)).alpha, 255);
}

TEST_F(DrawTest, DetailPassAndFogAndIndoorStates) {
    mat.SetDetailTexture(&detail);
    mat.detailObjectScale = 3;
    // Fog starts switched on, so that both its absence in the detail pass and its return
    // afterwards can be seen.
    renderer.fog = 1;
    zrenderMan.colorOpAddSmooth = 1;
    Draw(Build(mat));
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].fogColor, world.sky);
    // With colorOpAddSmooth at 0 the same base stage is drawn with MODULATE.
    EXPECT_EQ(renderer.draws[0].tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_ADDSMOOTH));
    const auto& d = renderer.draws[1];
    EXPECT_EQ(d.tex[0], &detail);
    EXPECT_EQ(d.fog, 0);
    // Middle grey is neutral under MUL2: 2 * 127 / 255 is almost 1. Blending by diffuse alpha goes
    // from the detail texture at alpha 1 to this grey at alpha 0, where the base pass shows
    // unchanged.
    EXPECT_EQ(d.texFactor, 0xFF7F7F7Fu);
    EXPECT_EQ(d.tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_BLENDDIFFUSEALPHA));
    EXPECT_EQ(d.tss[0][zRND_TSS_COLORARG1], unsigned(zRND_TA_TEXTURE));
    EXPECT_EQ(d.tss[0][zRND_TSS_COLORARG2], unsigned(zRND_TA_TFACTOR));
    EXPECT_EQ(d.tss[0][zRND_TSS_ALPHAOP], unsigned(zRND_TOP_DISABLE));
    EXPECT_EQ(d.blend, MUL2);
    // Two coordinates go through the texture matrix, whose diagonal holds the detail scale.
    EXPECT_EQ(d.tss[0][zRND_TSS_TEXTURETRANSFORMFLAGS], 2u);
    EXPECT_EQ(d.texTrafo[0][0][0], mat.detailObjectScale);
    EXPECT_EQ(renderer.fog, 1); // restored

    // Indoors: black fog and no add-smooth during the call.
    renderer.draws.clear();
    mat.SetDetailTexture(static_cast<zCTexture*>(nullptr));
    Draw(Build(mat, nullptr, 1));
    EXPECT_EQ(renderer.draws[0].fogColor, zCOLOR(0, 0, 0, 255));
    EXPECT_EQ(renderer.draws[0].tss[0][zRND_TSS_COLOROP], unsigned(zRND_TOP_MODULATE));
    // The indoor draw suspends add-smooth only for its own duration; the member has its value back
    // afterwards.
    EXPECT_EQ(zrenderMan.colorOpAddSmooth, 1);
    zrenderMan.colorOpAddSmooth = 0;
}

TEST_F(DrawTest, MaterialColourWithoutTextureOnUnlitBuffers) {
    camtest::MemVB unlit;
    // This format has normals but no vertex colour, so colour has to come from the device
    // material.
    unlit.Create(zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_NORMAL | zVBUFFER_VERTFORMAT_TEXUV1, 8, 0);
    TestTexture later(0);
    mat.SetTexture(&later);
    mat.color = zCOLOR(255, 51, 0, 255);
    // Takes the material itself instead of a finished shader. Its texture is not loaded, so the
    // colour goes to the device: 255 / 255 = 1 and 51 / 255 = 0.2, with an ambient red of 0.1.
    zrenderMan.DrawVertexBuffer(&unlit, 0, 3, nullptr, 0, &mat, 0);
    const auto& d = renderer.draws.back();
    EXPECT_EQ(d.tex[0], nullptr);
    EXPECT_FLOAT_EQ(d.material.diffuseRGBA.x, 1.0f);
    EXPECT_FLOAT_EQ(d.material.diffuseRGBA.y, 0.2f);
    EXPECT_FLOAT_EQ(d.material.ambientRGBA.x, 0.1f);
    // Records that the device material is no longer white, the state the textured draw below has
    // to undo.
    EXPECT_EQ(zrenderMan.materialColorSet, 1);
    // A loaded texture puts the device material back to white.
    mat.SetTexture(&tex);
    zrenderMan.DrawVertexBuffer(&unlit, 0, 3, nullptr, 0, &mat, 0);
    EXPECT_EQ(renderer.draws.back().tex[0], &tex);
    EXPECT_EQ(renderer.draws.back().material.diffuseRGBA.y, 1.0f);
    EXPECT_EQ(zrenderMan.materialColorSet, 0);
}

TEST_F(DrawTest, TextureTransforms) {
    zCShader sh;
    zCShaderStage st;
    st.stageKind = zSHADER_STAGE_TEXTURE;
    st.texture = &tex;
    sh.InsertStage(0, &st);
    // The shader is put together by hand without Build, so the ready flag has to be set here too.
    sh.textureReady = 1;

    ztimer.SetFrameTime(77);
    ztimer.FrameUpdate();
    const float t = ztimer.GetTotalTimeF();
    // At time zero the scroll offsets would be 0 and the check would prove nothing.
    ASSERT_GT(t, 0);
    // Coordinate sources 0 and 1 pass through as set numbers, while 2 and 3 turn into the flag
    // values 0x10000 and 0x30000. Scroll speeds are per unit of total time, one positive and one
    // negative.
    const struct {
        int trafo, coord;
        float u, v;
        unsigned long coordIndex;
    } cases[] = {
        {zSHADER_TEXTRAFO_SCROLL, 0, 0.0015f, -0.0025f, 0},
        {zSHADER_TEXTRAFO_ENVMAP, 3, 0, 0, 0x30000},
        {zSHADER_TEXTRAFO_SCALE, 1, 3, 5, 1},
        {zSHADER_TEXTRAFO_CAMERA, 2, 0, 0, 0x10000},
    };
    for (const auto& c : cases) {
        st.texTransform = c.trafo;
        st.texCoordSource = c.coord;
        st.texTransformU = c.u;
        st.texTransformV = c.v;
        Draw(&sh);
        const auto& d = renderer.draws.back();
        EXPECT_EQ(d.tss[0][zRND_TSS_TEXCOORDINDEX], c.coordIndex) << c.trafo;
        EXPECT_EQ(d.tss[0][zRND_TSS_TEXTURETRANSFORMFLAGS], 2u) << c.trafo;
        const zMAT4& m = d.texTrafo[0];
        switch (c.trafo) {
        case zSHADER_TEXTRAFO_SCROLL: {
            // The offset wraps into 0 to 1, also for negative speeds: at t = 77, u is 0.1155, and
            // v = -0.1925 becomes 0.8075.
            const double u = double(t) * c.u, v = double(t) * c.v;
            // The offset sits in the third row because a two-part coordinate is extended with a 1
            // in third place. The tolerance allows for float rounding.
            EXPECT_NEAR(m[2][0], u - std::floor(u), 1e-5);
            EXPECT_NEAR(m[2][1], v - std::floor(v), 1e-5);
            EXPECT_EQ(m[2][2], 1.0f);
            EXPECT_EQ(m[0][0], 1.0f);
            break;
        }
        case zSHADER_TEXTRAFO_ENVMAP:
            EXPECT_EQ(m, zMAT4(zVEC4(0.5f, 0, 0, 0), zVEC4(0, 0.5f, 0, 0), zVEC4(0.5f, 0.5f, 1, 0),
                               zVEC4(0, 0, 0, 0)));
            break;
        case zSHADER_TEXTRAFO_SCALE:
            // Different factors for u and v would show up if the two were swapped.
            EXPECT_EQ(m[0][0], 3.0f);
            EXPECT_EQ(m[1][1], 5.0f);
            EXPECT_EQ(m[3][3], 1.0f);
            break;
        default:
            // The camera case ignores u and v and takes the active camera's world-to-view matrix
            // whole.
            EXPECT_EQ(m, cam->trafoWorldView);
        }
    }
    // Without a transform the flag must return to 0, or the matrix of the last case would still
    // apply.
    st.texTransform = 0;
    Draw(&sh);
    EXPECT_EQ(renderer.draws.back().tss[0][zRND_TSS_TEXTURETRANSFORMFLAGS], 0u);
}

TEST_F(RenderManagerTest, InitAndToggle) {
    // Written before InitRenderManager, which reads the option into the static flag. The odd
    // values below must be gone after the call.
    zoptions->WriteBool("ENGINE", "zDetailTexturesEnabled", 0);
    zrenderMan.vobAlpha = 3;
    zrenderMan.frameCtr = 9;
    zrenderMan.InitRenderManager();
    EXPECT_EQ(zCRenderManager::s_detailTexturesEnabled, 0);
    EXPECT_EQ(zrenderMan.vobAlpha, 255);
    EXPECT_EQ(zrenderMan.vobAlphaBlendFunc, NONE);
    EXPECT_EQ(zrenderMan.frameCtr, 0);
    zCRenderManager::s_detailTexturesEnabled = 1;

    // SetUp switched the flag on, so the first toggle turns it off and the second restores it.
    EXPECT_EQ(zCRenderManager::ToggleTNL(), zSTRING("tnl off"));
    EXPECT_EQ(zCRenderManager::s_useRendererTNL, 0);
    EXPECT_EQ(zCRenderManager::ToggleTNL(), zSTRING("tnl on"));

    zCShader s;
    EXPECT_EQ(zrenderMan.GetFreeDynVertexBuffer(&s), zCRenderManager::s_vertBufferDynTex1);
    EXPECT_EQ(zCRenderManager::s_vertBufferDynTex1->vertexFormat, 0x19u);
    // The shader's flags accumulate: a lightmap selects the second buffer, and an environment map
    // then selects the buffer with normals although the lightmap flag is still set.
    s.hasLightmap = 1;
    EXPECT_EQ(zrenderMan.GetFreeDynVertexBuffer(&s), zCRenderManager::s_vertBufferDynTex2);
    EXPECT_EQ(zCRenderManager::s_vertBufferDynTex2->vertexFormat, 0x29u);
    s.hasEnvMap = 1;
    EXPECT_EQ(zrenderMan.GetFreeDynVertexBuffer(&s), zCRenderManager::s_vertBufferDynTex2Normal);
    EXPECT_EQ(zCRenderManager::s_vertBufferDynTex2Normal->vertexFormat, 0x2Du);
    EXPECT_EQ(zCRenderManager::s_vertBufferDynTex2Normal->numVertex, 2048u);
    // TearDown calls this again, so a second cleanup has to work on pointers that are already
    // null.
    zrenderMan.CleanupRenderManager();
    EXPECT_EQ(zCRenderManager::s_vertBufferDynTex1, nullptr);
}

} // namespace
