// Particle drawing: every particle one small camera-facing, flight-stretched or vob-plane
// polygon, written straight into the render manager's dynamic vertex buffers; each drawing
// also simulates the effect for the frame.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDynTriangleWriter.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/zVob.h"

// Draws an effect and moves it on in the same walk along its particle chain. Render prepares the
// texture and shader, has the free functions compute each particle's corners, writes them as
// world-space triangles and then calls UpdateParticle. A second Render in one frame would
// therefore move the particles again, and an early return can leave them where they were. Dead
// particles are unlinked on the way and go back to the shared pool. New ones are created after the
// walk, so they are first drawn in a later call.
float zPFX_RiseAndFall(float phase);

// Works in camera space and returns the number of corners, 3 or 4. The size counts from the
// centre, so a width of 10 spans 20. Direction d must have unit length or be zero. For a triangle,
// out[3] is left unset.
int zPFX_CalcCamCorners(int orientation, int quad, const zVEC3& q, const zVEC2& size, const zVEC3& d,
                        zVEC3 out[4]) {
    const float sx = size.x, sy = size.y;
    if (orientation == zPFX_ORIENT_VEL || orientation == zPFX_ORIENT_VELO3D) {
        zVEC3 w, l = d * sy;
        if (orientation == zPFX_ORIENT_VEL) {
            // The flight direction turned by 90 degrees on the screen: d = (1, 0, 0) gives length
            // along x and width along y.
            w = zVEC3(-d.y * sx, d.x * sx, d.z * sx);
        } else {
            // The sideways vector is brought to unit length, so the width stays sx even when the
            // flight is mostly in depth. Flight straight along the view axis leaves it zero, and
            // the particle has no width.
            zVEC3 s(-d.y, d.x, 0);
            const float l2 = s.Length2();
            if (l2 > 0) s *= Alg_SqrtInvApprox(l2);
            w = s * sx;
        }
        out[0] = q - w + l;
        out[1] = q + w + l;
        out[2] = quad ? q + w - l : q - w - l;
        if (quad) out[3] = q - w - l;
        // All corners get the centre's depth, which keeps the shape flat to the camera. Flight
        // straight towards the viewer shrinks it to a point.
        if (orientation == zPFX_ORIENT_VEL)
            for (int i = 0; i < (quad ? 4 : 3); ++i)
                out[i].z = q.z;
        return quad ? 4 : 3;
    }
    out[0] = zVEC3(q.x - sx, q.y + sy, q.z);
    out[1] = zVEC3(q.x + sx, q.y + sy, q.z);
    if (quad) {
        out[2] = zVEC3(q.x + sx, q.y - sy, q.z);
        out[3] = zVEC3(q.x - sx, q.y - sy, q.z);
        return 4;
    }
    out[2] = zVEC3(q.x - sx, q.y - sy, q.z);
    // The triangle's texture coordinates run from 0 to 2, so one full image fills the square from
    // (-sx, sy) to (0, 0) around the centre. The middle of that square is (-sx/2, sy/2), and this
    // shift brings it onto the particle's position.
    for (int i = 0; i < 3; ++i)
        out[i] += zVEC3(sx * 0.5f, -sy * 0.5f, 0);
    return 3;
}

// The corners lie in the plane of the host's right and at vectors, in world space and whatever the
// camera does. Their order matches the quad of zPFX_CalcCamCorners, so the same texture
// coordinates fit.
void zPFX_CalcVobCorners(const zMAT4& hostTrafo, const zVEC3& p, const zVEC2& size, zVEC3 out[4]) {
    const zVEC3 r = hostTrafo.GetRightVector() * size.x;
    const zVEC3 a = hostTrafo.GetAtVector() * size.y;
    out[0] = p - r + a, out[1] = p + r + a, out[2] = p + r - a, out[3] = p - r - a;
}

float zPFX_DrawnAlpha(const zCParticleEmitter& e, float alpha) {
    if (e.lookTexLoop != 2) return alpha;
    // With start 0 and end 200, alphaRangeInv is 0.005 and an alpha of 50 gives t = 0.25.
    float t = (alpha - e.lookAlphaStart) * e.alphaRangeInv;
    if (t < 0) t = -t;
    return zPFX_RiseAndFall(t) * alpha;
}

// Depends on the slot alone, so a particle gets the same answer in each frame and does not
// flicker. Slots 0 and 1 are drawn, 2 and 3 skipped; the shifted terms vary the pattern further
// on, so slot 16 is drawn and slot 17 skipped.
bool zPFX_SkipUnderPressure(int poolIndex) {
    const std::int32_t a = poolIndex;
    const std::int32_t h = a + (a >> 4) + (a >> 8) + (a >> 12);
    return (h & 2) != 0;
}

namespace {

// A texture already in memory gets its time stamp renewed. Otherwise loading is requested, and the
// answer is true only if the texture is there at once.
bool Resident(zCTexture* t) {
    if (!t) return false;
    if (t->GetCacheState() == zRES_CACHED_IN) {
        t->TouchTimeStamp();
        return true;
    }
    return t->CacheIn(0.2f) == zRES_CACHED_IN;
}

} // namespace

int zCParticleFX::Render(zTRenderContext& ctx) {
    zCParticleEmitter& e = *activeEmitter;
    if (e.ambient && !s_bAmbientPFXEnabled) return 0;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (underwaterOnly && !(sky && sky->GetUnderwaterFX())) return 0;
    // the transient vertex transforms and the player light are given back on every way out
    struct Restore {
        int mark;
        int light;
        ~Restore() {
            zCVertexTransform::s_MemMan.Restore(mark);
            playerLightInt = light;
        }
    } restore{zCVertexTransform::s_MemMan.Mark(), playerLightInt};
    if (e.shapeKind == zPFX_SHAPE_MESH) {
        if (!e.shapeMeshObj) return 1;
        if (e.shapeMeshRender) {
            if (e.shapeMeshObj->numPoly > 0 && e.shapeMeshObj->SharePoly(0)->GetMaterial())
                e.shapeMeshObj->SharePoly(0)->GetMaterial()->alphaFunc = zRND_ALPHA_FUNC_ADD;
            e.shapeMeshObj->Render(ctx);
        }
    }
    // the marks lie in the host's object space: drawn while the camera still holds its transform
    if (marks) marks->Render(ctx);
    // Set to zero after the shape mesh and marks are drawn, so those still see the player light.
    playerLightInt = 0;
    timeStep = ztimer.GetFrameTimeF() * speedFactor;
    CheckDependentEmitter();
    // With no particle alive there is nothing to draw, so births go ahead without waiting for a
    // camera or a resident texture.
    if (!firstParticle) {
        CreateParticlesUpdateDependencies();
        s_pfxList.TouchPfx(this);
        return 1;
    }
    if (e.swayKind == zPFX_SWAY_PLANTS) {
        // Uses the box left by earlier updates, so it must be read before the box is reset below.
        // A zero height gives 0 in place of a division.
        const float hgt = bbox.maxs.y - bbox.mins.y;
        plantsInvHeight = hgt != 0 ? 1.0f / (hgt < 0 ? -hgt : hgt) : 0;
    }
    zCCamera* cam = ctx.cam ? ctx.cam : zCCamera::activeCam;
    if (!cam) return 0;
    // camera to world and back
    const zMAT4 camToWorld = cam->connectedVob ? cam->connectedVob->GetTrafoObjToWorld()
                                               : cam->GetTransform(zCAM_TRAFO_VIEW).InverseLinTrafo();
    const zMAT4 worldToCam = camToWorld.InverseLinTrafo();

    zCTexture* tex = e.visualTexture;
    if (!tex) return 0;
    texAniCtrl.aniChannel = 0;
    texAniCtrl.aniFPS = e.lookTexFPS * 0.001f;
    texAniCtrl.oneShotAni = e.lookTexLoop == 0 ? 1 : 0;
    texAniCtrl.AdvanceAni(tex);
    // Falls back to the base texture when the animation yields none.
    zCTexture* drawTex = tex->GetAniTexture();
    if (!drawTex) drawTex = tex;
    if (!Resident(drawTex)) return 0;

    zCShaderStage stage;
    stage.stageKind = zSHADER_STAGE_TEXTURE;
    stage.texture = drawTex;
    // The shader is built here without a material that could supply a default, so plain blending
    // is used.
    stage.alphaFunc = e.blendFunc == zRND_ALPHA_FUNC_MAT_DEFAULT ? zRND_ALPHA_FUNC_BLEND : e.blendFunc;
    stage.alphaSource = zSHADER_ALPHA_VERTEX;
    stage.colorMode = zSHADER_COLOR_TEXTURE_VERTEX;
    stage.texCoordSource = zSHADER_TEXCOORD_SET0;
    stage.factorColor = zCOLOR(255, 255, 255, 255);
    stage.materialColor = zCOLOR(255, 255, 255, 255);
    zCShader shader;
    shader.Clear();
    shader.numStages = 1;
    // The shader refers to the local stage, which must therefore live as long as the drawing does.
    shader.stages[0] = &stage;
    shader.textureReady = 1;
    // The corners are written in world space, so the host's transform must not be applied to them
    // again.
    cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);

    const bool vobPlane = e.orientationKind == zPFX_ORIENT_VOB;
    if (vobPlane || bboxCountdown == 0) {
        // Inverted extremes let the first added point set both ends. If no point follows, the
        // check near the end puts the box around the host.
        bbox.mins = zVEC3(FLT_MAX, FLT_MAX, FLT_MAX);
        bbox.maxs = zVEC3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    }
    const bool pressure = zrenderer && zrenderer->GetAlphaLimitReached();
    const int quad = e.lookQuad;
    const zMAT4 hostTrafo = hostVob ? hostVob->GetTrafoObjToWorld() : zMAT4::s_identity;

    // Clears the dead from the head, so the walk below starts on a living particle. One whose
    // deathTime equals localTime still counts as alive.
    while (firstParticle && firstParticle->deathTime < localTime) {
        zSParticle* p = firstParticle;
        firstParticle = p->next;
        FreeParticle(p);
    }
    {
        int alive = 0;
        for (zSParticle* p = firstParticle; p; p = p->next)
            ++alive;
        // Room for two triangles per particle, or four when both sides are drawn. The count may
        // include dead particles further down the chain, so it is an upper bound.
        zCDynTriangleWriter out(&shader, static_cast<uint32_t>(alive) * (vobPlane ? 12u : 6u),
                                "C: zCParticleFX::Render(): could not lock vertex buffer");
        for (zSParticle* p = firstParticle; p; p = p->next) {
            // Unlinking needs the predecessor, so dead followers are removed while p is still at
            // hand.
            while (p->next && p->next->deathTime < localTime) {
                zSParticle* dead = p->next;
                p->next = dead->next;
                FreeParticle(dead);
            }
            bool draw = !(pressure && zPFX_SkipUnderPressure(static_cast<int>(p - s_globPartList)));
            zVEC3 c[4];
            int n = 0;
            if (draw) {
                if (vobPlane) {
                    zPFX_CalcVobCorners(hostTrafo, p->worldPosition, p->size, c);
                    n = 4;
                    for (int i = 0; i < 4; ++i)
                        bbox.AddPoint(c[i]);
                } else {
                    const zVEC3 q = worldToCam * p->worldPosition;
                    // Particles behind the camera or within 35 units of depth are not drawn, but
                    // are still updated.
                    if (q.z > 35.0f) {
                        // A velocity is a direction, so it is rotated and not translated. Zero
                        // velocity stays zero.
                        zVEC3 d = worldToCam.Rotate(p->velocity);
                        const float l2 = d.Length2();
                        if (l2 > 0) d *= Alg_SqrtInvApprox(l2);
                        n = zPFX_CalcCamCorners(e.orientationKind, quad, q, p->size, d, c);
                        for (int i = 0; i < n; ++i)
                            c[i] = camToWorld * c[i];
                    }
                }
            }
            // without a vertex buffer nothing is drawn, but every particle still moves
            if (n > 0 && !out.failed) {
                // Clamped first because converting a float outside the byte range is undefined.
                auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
                const zCOLOR col(ch(p->color.x), ch(p->color.y), ch(p->color.z),
                                 ch(zPFX_DrawnAlpha(e, p->alpha)));
                const int sides = vobPlane ? 2 : 1;
                // Space is requested once for all sides of a particle, so it is written whole or
                // not at all.
                const bool room = out.Need(static_cast<uint32_t>(n == 4 ? 6 * sides : 3 * sides));
                for (int s = 0; room && s < sides; ++s) {
                    // wound to face the camera (the renderer culls back faces); a vob-plane
                    // particle is seen from both sides
                    const bool flip = s == 1;
                    if (n == 4) {
                        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                        const int idx[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
                        for (int k = 0; k < 6; ++k) {
                            const int v = idx[flip][k];
                            out.Put(c[v], uv[v][0], uv[v][1], col);
                        }
                    } else {
                        const float uv[3][2] = {{0, 0}, {2, 0}, {0, 2}};
                        const int idx[2][3] = {{0, 2, 1}, {0, 1, 2}};
                        for (int k = 0; k < 3; ++k) {
                            const int v = idx[flip][k];
                            out.Put(c[v], uv[v][0], uv[v][1], col);
                        }
                    }
                }
            }
            // Runs after the corners are written, so the picture shows the state before this step.
            UpdateParticle(p);
        }
    }
    // The first particle decides for the chain: if it has no trail, none is looked for.
    if (firstParticle && firstParticle->trail)
        for (zSParticle* p = firstParticle; p; p = p->next)
            if (p->trail) p->trail->Render(ctx);
    if (bbox.mins.x > bbox.maxs.x) BoxAroundHost();
    CreateParticlesUpdateDependencies();
    s_pfxList.TouchPfx(this);
    return 1;
}
