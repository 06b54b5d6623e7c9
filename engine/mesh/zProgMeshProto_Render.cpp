// Progressive mesh: level of detail, the wind decision, the static paths through the shared
// vertex buffer and the dynamic paths (software transform, geomorphing, subdivision).
#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Functions supplied by the world code. Render() tests each pointer before the call and does
// without wind or takes a default distance when it is null.
zTProgMeshWorldLink g_world;

zMAT4 VobTrafo(const zCVob* vob) {
    return vob ? zCCameraLink::S_Get().GetVobTrafoObjToWorld(vob) : zMAT4::s_identity;
}

// Gives 0 without an object or light link. CalcLODRenderArgs() draws objects of class 1 in full
// detail.
int CharacterClass(zCVob* vob) {
    zCRenderLightVobLink* link = zCRenderLightVobLink::S_GetActive();
    return vob && link ? link->GetCharacterClass(vob) : 0;
}

// Bit 3 of the ground polygon's flag byte: the polygon belongs to an indoor sector.
int GroundPolyFlag(zCVob* vob) {
    zCRenderLightVobLink* link = zCRenderLightVobLink::S_GetActive();
    if (!vob || !link) return 0;
    const zCPolygon* poly = link->GetGroundPoly(vob);
    return poly && poly->flags.sectorPoly ? 1 : 0;
}

// Prefers the camera of the context and may return null. The dynamic paths choose the other way
// round and take the active camera first.
zCCamera* CameraOf(const zTRenderContext& ctx) {
    return ctx.cam ? ctx.cam : zCCamera::activeCam;
}

int RoundInt(float f) {
    return static_cast<int>(std::lround(f));
}

// Rows of the subdivision pattern: corners a0..a5 (a3..a5 the new vertices on edges 0..2).
struct tPattern {
    int numTri;
    std::uint8_t corner[4][3];
};
// The row number is a bit code of the split edges: 4 for edge 0 (corner 0 to 1), 2 for edge 1 (1
// to 2), 1 for edge 2 (2 to 0). Row 5 means that edges 0 and 2 are split and gives three
// triangles. Corners of unsplit edges do not occur in a row, so their entries in the corner array
// need no valid vertex.
constexpr tPattern kSubdivPattern[8] = {
    {1, {{0, 1, 2}}},
    {2, {{0, 1, 5}, {1, 2, 5}}},
    {2, {{0, 1, 4}, {4, 2, 0}}},
    {3, {{0, 1, 4}, {4, 2, 5}, {0, 4, 5}}},
    {2, {{0, 3, 2}, {1, 2, 3}}},
    {3, {{0, 3, 5}, {1, 5, 3}, {1, 2, 5}}},
    {3, {{0, 4, 2}, {0, 3, 4}, {3, 1, 4}}},
    {4, {{3, 4, 5}, {0, 3, 5}, {1, 4, 3}, {2, 5, 4}}},
};

// Writes one vertex of format 21 into a locked buffer.
void PutVertex(zCVertexBuffer* vb, std::uint32_t index, const zVEC3& pos, const zVEC3& normal,
               const zVEC2& uv) {
    // The pointers address the first vertex and count in bytes: with a stride of 32, vertex 3 lies
    // 96 bytes further on. Components the buffer does not have are left out.
    const std::uint32_t stride = vb->arrayStride;
    vb->SetXYZ(index, pos);
    if (vb->normalPtr) {
        float* n = reinterpret_cast<float*>(vb->normalPtr + index * stride);
        n[0] = normal.x, n[1] = normal.y, n[2] = normal.z;
    }
    if (vb->texUV0Ptr) {
        float* t = reinterpret_cast<float*>(vb->texUV0Ptr + index * stride);
        t[0] = uv.x, t[1] = uv.y;
    }
}

// The transform pushed for one path call and popped when it ends.
class tCamTrafoScope {
public:
    // With push false, or without a camera, the pointer stays null and the destructor does
    // nothing. Push and pop therefore stay paired on the early returns of the paths too.
    tCamTrafoScope(zCCamera* cam, bool push) : m_cam(push ? cam : nullptr) {
        if (m_cam) m_cam->PushTransform(zCAM_TRAFO_WORLDVIEW);
    }
    ~tCamTrafoScope() {
        if (m_cam) m_cam->PopTransform(zCAM_TRAFO_WORLDVIEW);
    }
    // A copy would pop the same matrix a second time.
    tCamTrafoScope(const tCamTrafoScope&) = delete;
    tCamTrafoScope& operator=(const tCamTrafoScope&) = delete;

private:
    zCCamera* m_cam;
};

// Filled on the first marked draw and kept; the index is the number of the sub-mesh.
std::vector<zCTexture*> g_markTextures;

} // namespace

void zCProgMeshProto::S_SetWorldLink(const zTProgMeshWorldLink& link) {
    g_world = link;
}

const zTProgMeshWorldLink& zCProgMeshProto::S_GetWorldLink() {
    return g_world;
}

// ---- level of detail --------------------------------------------------------------------------

float zCProgMeshProto::CalcLODRenderVertPerc(const zTRenderContext& ctx) {
    // Estimates how much detail the size on the screen deserves: 1 or more means the full mesh,
    // less is the share of the positions to draw. Values above 1 control the subdivision, where 4
    // splits the whole edge list.
    if (numSubMeshes <= 0) return 0;
    const zVEC3 ext = bbox3D.maxs - bbox3D.mins;
    const float r = 0.5f * std::max(ext.x, std::max(ext.y, ext.z));
    // A negative override means that the strength stored in the mesh is used.
    const float s = s_lodParamStrengthOverride >= 0 ? s_lodParamStrengthOverride : lodParams.strength;
    // More vertex updates or a larger strength make k larger and the result smaller, so dense
    // meshes are reduced earlier.
    const float k = static_cast<float>(subMeshList[0].vertexUpdates.GetNum()) * s_lodParamStrengthModifier *
                    s * 0.001306f;
    // Without a camera object or a drawn object there is no distance to measure, so full detail is
    // assumed.
    if (!ctx.cam || !ctx.cam->connectedVob || !ctx.vob) return 1;
    float fovH = 0, fovV = 0;
    ctx.cam->GetFOV(fovH, fovV);
    const zVEC3 camPos = VobTrafo(ctx.cam->connectedVob).GetTranslation();
    const zVEC3 vobPos = VobTrafo(ctx.vob).GetTranslation();
    const zVEC3 delta = camPos - vobPos;
    // Squared distance, less the free distance of the mesh and the square of its radius. With r =
    // 100, no offset and the camera 500 away, d is 250000 - 10000 = 240000. At 0 or below the
    // camera is close enough for the highest value, and the inverse root below is not reached.
    const float d = delta * delta - lodParams.distOffsetSq - r * r;
    if (d <= 0 || k <= 0) return 4;
    const zCCamera* active = zCCamera::activeCam ? zCCamera::activeCam : ctx.cam;
    if (fovV <= 0) return 4;
    return 0.25f * r * Alg_SqrtInvApprox(d) * active->vpHeightF / (k * fovV);
}

// Turns the share into two position counts, numPos for the level drawn and numMinPos for the next
// coarser one, and into morphFrac, the place between them. Returns 0 when there is nothing to
// draw.
int zCProgMeshProto::CalcLODRenderArgs(const zTRenderContext& ctx, zTLODRenderArgs& args) {
    args.vertPerc = CalcLODRenderVertPerc(ctx);
    const float p = std::min(args.vertPerc, 1.0f);
    // Up to one vertex update means that the mesh has no levels. It is then drawn with its full
    // position count and without morphing.
    if (numSubMeshes <= 0 || subMeshList[0].vertexUpdates.GetNum() <= 1 || CharacterClass(ctx.vob) == 1) {
        args.morphFrac = 1;
        if (numSubMeshes <= 0) {
            args.numPos = args.numMinPos = 0;
            return 0;
        }
        args.numPos = args.numMinPos = posList.GetNum();
        return 1;
    }
    const int n = subMeshList[0].vertexUpdates.GetNum();
    // the position count is an index into the vertex updates: never beyond the last one
    const int maxPos = std::min(n - 1, posList.GetNum());
    float t = static_cast<float>(n - 1) * p;
    // The lower limit is applied first and the upper one second, so the number of positions really
    // present wins over minVerts.
    if (t < static_cast<float>(lodParams.minVerts)) t = static_cast<float>(lodParams.minVerts);
    if (t > static_cast<float>(maxPos)) t = static_cast<float>(maxPos);
    // Fewer than three positions make no triangle.
    if (t < 3) {
        args.numPos = args.numMinPos = 0;
        return 0;
    }
    args.numPos = RoundInt(t);
    args.morphFrac = 1;
    if (lodParams.morphFraction > 0) {
        // The width of one morphing step in positions. Below one position there is nothing to
        // blend, and both counts become equal.
        const float m = static_cast<float>(n) * lodParams.morphFraction;
        if (m < 1) {
            args.numPos = args.numMinPos = RoundInt(t);
            return 1;
        }
        // Rounds up to the next step. With n = 101, morphFraction 0.2 and t = 50, m is 20.2; 50 *
        // 101 / (20.2 * 100) = 2.5 goes up to 3, so numPos is 61 and numMinPos is 41. morphFrac
        // becomes (50 - 41) / 20 = 0.45: the added positions stand not quite halfway between the
        // coarse and the fine shape.
        args.numPos = RoundInt(std::ceil(t * static_cast<float>(n) / (m * static_cast<float>(n - 1))) * m);
        // numPos is used as an index into the vertex updates, and rounding up can carry it past
        // the last entry.
        if (args.numPos > n - 1) args.numPos = n - 1;
        if (args.numPos > maxPos) args.numPos = maxPos;
        args.numMinPos = std::max(0, RoundInt(static_cast<float>(args.numPos) - m));
        const int span = args.numPos - args.numMinPos;
        // The limits above can let both counts coincide; the fine shape is taken then instead of
        // dividing by 0.
        float f = span > 0 ? (t - static_cast<float>(args.numMinPos)) / static_cast<float>(span) : 1.0f;
        args.morphFrac = std::clamp(f, 0.0f, 1.0f);
        return 1;
    }
    args.numMinPos = args.numPos;
    return 1;
}

// Looks up the position count, which holds for the whole mesh, in the vertex updates of one
// sub-mesh to get its triangles and wedges. The counts are zero when it has no updates, and the
// callers skip such a sub-mesh by its triangle count.
int zCProgMeshProto::CalcLODRenderArgsSubMesh(const zTRenderContext&, const zTLODRenderArgs& args,
                                              const zCSubMesh& subMesh, zTLODRenderArgsSubMesh& out) const {
    const int num = subMesh.vertexUpdates.GetNum();
    if (numSubMeshes > 0 && subMeshList[0].vertexUpdates.GetNum() > 1 && num > 1) {
        // The index is limited by this sub-mesh's own list, as the counts were computed from the
        // first sub-mesh.
        const int a = std::clamp(args.numPos, 0, num - 1);
        const int b = std::clamp(args.numMinPos, 0, num - 1);
        out.numTri = subMesh.vertexUpdates[a].numTri;
        out.numWedge = subMesh.vertexUpdates[a].numWedge;
        // Keeps the coarse wedges a leading part of the fine ones, which the blending loop of
        // RenderDynamicLOD() builds on.
        out.numMinWedge = std::min<int>(subMesh.vertexUpdates[b].numWedge, out.numWedge);
        return 1;
    }
    if (num >= 1) {
        out.numTri = subMesh.vertexUpdates[0].numTri;
        out.numWedge = out.numMinWedge = subMesh.vertexUpdates[0].numWedge;
        return 1;
    }
    out.numTri = out.numWedge = out.numMinWedge = 0;
    return 0;
}

// ---- entry ------------------------------------------------------------------------------------

int zCProgMeshProto::Render(zTRenderContext& ctx) {
    float w = 0;
    const int mode = ctx.visualAniMode;
    // Strength and mode are tested before the callback, which fills s_windVec as a side effect and
    // can itself refuse the wind.
    if ((mode == 1 || mode == 2) && ctx.visualAniModeStrength != 0 && g_world.getGlobalWindVec &&
        g_world.getGlobalWindVec(s_windVec, mode)) {
        float farZ = zCCamera::activeCam ? zCCamera::activeCam->GetFarClipZ() : lodFarDist;
        const float vobFar = g_world.getVobFarClipZ ? g_world.getVobFarClipZ(ctx.world) : 5000.0f;
        // Wind fades out well before the object is clipped. If the smallest of the three distances
        // is 5000, farZ is 3250 and nearZ is 1950.
        farZ = std::min(std::min(farZ, vobFar), lodFarDist) * 0.65f;
        const float nearZ = farZ * 0.6f;
        w = std::min(ctx.visualAniModeStrength, 5.0f);
        if (w > 0) w = std::max(w, 0.1f);
        const float dist = ctx.distVobToCam;
        if (dist < nearZ) {
            w = 1;
        } else if (dist > farZ) {
            w = 0;
        } else {
            // Half a sine wave that falls from 1 at nearZ to 0 at farZ without a kink at either
            // end; halfway, at 2600, it is 0.5. The clamp catches the small errors of the
            // approximated sine.
            float f = 1.0f - (zSinApprox(((dist - nearZ) / (farZ - nearZ)) * kPi - kPi / 2) + 1.0f) * 0.5f;
            f = std::clamp(f, 0.0f, 1.0f);
            w = f * w;
        }
    }
    if (w != 0) {
        // Static values through which SoftwareTransformVerts() gets the wind, so they have to be
        // set before the call below.
        s_windMode = mode;
        s_windFactor = w;
        // The three flags belong together: wind is applied in the software transform, and that
        // runs in the dynamic paths alone. Without wind the cheaper static path is taken.
        return RenderProgMesh(ctx,
                              zPM_RENDER_FLAG_SW_TRAFO_VERTS | zPM_RENDER_FLAG_DYNAMIC | zPM_RENDER_FLAG_WIND,
                              nullptr, nullptr, 0, 1);
    }
    return RenderProgMesh(ctx, 0, nullptr, nullptr, 0, 1);
}

// Common entry for the paths. Null for lodArgs or lights means that they are worked out here; a
// caller that passes its own lights must have set trafoObjToCam in them, since the dynamic paths
// rotate the normals with it.
int zCProgMeshProto::RenderProgMesh(zTRenderContext& ctx, int renderFlags, zTLODRenderArgs* lodArgs,
                                    zCRenderLightContainer* lights, float fatness, float scale) {
    // The transformed positions go into a shared cache with room for zPM_MAX_POS entries, so a
    // larger mesh is not drawn.
    if (posList.GetNum() >= zPM_MAX_POS) return 0;
    ++s_frameCtr;
    zTLODRenderArgs args;
    if (lodArgs)
        args = *lodArgs;
    else
        CalcLODRenderArgs(ctx, args);
    // The arguments may come from the caller, so they are brought back into the range of posList,
    // with the coarse count not above the fine one.
    args.numPos = std::min(args.numPos, posList.GetNum());
    args.numMinPos = std::min(args.numMinPos, args.numPos);
    if (args.numPos < 3) return 0;

    zCRenderLightContainer localLights;
    if (!lights) {
        localLights.Clear();
        // Prelighting is used when full lighting is switched off or less than 40 percent of the
        // detail is shown.
        localLights.doPrelight = fullLightingAllowed == 0 || args.vertPerc < 0.4f ? 1 : 0;
        // the fast path leaves the object-to-camera matrix alone; the dynamic paths need it
        if (ctx.cam) localLights.trafoObjToCam = ctx.cam->GetTransform(zCAM_TRAFO_VIEW) * VobTrafo(ctx.vob);
        localLights.CollectLights(ctx);
        if (ctx.cam) localLights.Activate(ctx.cam->GetTransform(zCAM_TRAFO_VIEW));
        // The local container lives until the function returns, so the pointer stays valid through
        // the draw.
        lights = &localLights;
    }

    // debug colouring: one plain texture per sub-mesh
    const int numMarked = s_markMeshMaterials ? std::min(numSubMeshes, 7) : 0;
    zCTexture* swapped[7] = {};
    if (numMarked > 0 && g_markTextures.empty())
        for (const char* n :
             {"RED.TGA", "BLUE.TGA", "GREEN.TGA", "YELLOW.TGA", "WHITE.TGA", "BROWN.TGA", "BLACK.TGA"})
            g_markTextures.push_back(zCTexture::Load(n));
    for (int i = 0; i < numMarked; ++i)
        if (zCMaterial* mat = subMeshList[i].material) {
            swapped[i] = mat->texture;
            mat->texture = g_markTextures[static_cast<std::size_t>(i)];
        }

    // A partly transparent object starts from direction 1 and so draws its sub-meshes from last to
    // first each time, where the order would otherwise alternate from draw to draw.
    if (static_cast<float>(zrenderMan.vobAlpha) / 255.0f < 1.0f) s_subMeshRenderDir = 1;

    int result;
    if (!(renderFlags & zPM_RENDER_FLAG_DYNAMIC)) {
        // The first sub-mesh speaks for the whole mesh: more than one vertex update means that
        // there are levels of detail.
        if (numSubMeshes > 0 && subMeshList[0].vertexUpdates.GetNum() > 1)
            result = RenderStaticLOD(ctx, renderFlags, args, *lights);
        else
            result = RenderStatic(ctx, renderFlags, *lights);
    } else if (s_autoSubdivEnabled && args.vertPerc >= 1 && numSubMeshes > 0 &&
               subMeshList[0].triEdgeList.GetNum() > 0 && posNormalList.GetNum() >= posList.GetNum()) {
        // Subdivision needs the edges of the triangles and one normal per position, because new
        // vertices are pushed out along those normals. Otherwise the dynamic level-of-detail path
        // is used.
        result = RenderDynamicSubdiv(ctx, renderFlags, args, *lights, fatness, scale);
    } else {
        result = RenderDynamicLOD(ctx, renderFlags, args, *lights, fatness, scale);
    }

    for (int i = 0; i < numMarked; ++i)
        if (zCMaterial* mat = subMeshList[i].material) mat->texture = swapped[i];
    return result;
}

// ---- shared helpers of the paths ---------------------------------------------------------------

void zCProgMeshProto::NextSubMeshOrder(int n, int& begin, int& end, int& step) {
    // Each call turns the direction, which is shared by all meshes. With three sub-meshes and
    // direction -1 the order is 0, 1, 2 and in the next call 2, 1, 0, so two draws of one mesh in
    // a row meet at the same sub-mesh.
    const int b = s_subMeshRenderDir;
    s_subMeshRenderDir = -b;
    if (b == -1) {
        begin = 0, end = n, step = 1;
    } else {
        begin = n - 1, end = -1, step = -1;
    }
}

// Fills the static remap table and work list for one sub-mesh. The next call overwrites both, so
// the sub-mesh must be drawn first. The callers make sure beforehand that the wedge count does not
// exceed zPM_MAX_WEDGES.
void zCProgMeshProto::BuildLODIndexList(const zCSubMesh& m, int numTri, int numWedge) {
    const int total = m.wedgeList.GetNum();
    const int mapped = m.wedgeMap.GetNum();
    for (int i = 0; i < numWedge && i < total; ++i)
        s_wedgeRemap[i] = static_cast<std::uint16_t>(i);
    // A wedge that is not in this level follows wedgeMap until it arrives at one that is. With
    // numWedge = 50, wedge 80 that maps to 62, which maps to 31, becomes 31.
    for (int i = numWedge; i < total; ++i) {
        int j = i;
        // a damaged chain (a loop, or no end below numWedge) gives wedge 0
        for (int steps = 0; j >= numWedge && j < mapped && steps <= total; ++steps)
            j = m.wedgeMap[j].value;
        s_wedgeRemap[i] = static_cast<std::uint16_t>(j < numWedge ? j : 0);
    }
    // The indices count from the first vertex of the sub-mesh; its place in the buffer is handed
    // to DrawSubMesh() separately.
    s_workIndexList.SetNum(3 * numTri);
    std::uint16_t* out = s_workIndexList.GetArray();
    for (int t = 0; t < numTri; ++t)
        for (int k = 0; k < 3; ++k)
            out[3 * t + k] = s_wedgeRemap[m.triList[t].wedge[k]];
}

void zCProgMeshProto::DrawSubMesh(zTRenderContext& ctx, zCSubMesh& m, zCVertexBuffer* vb, int first,
                                  int count, std::uint16_t* indices, unsigned long numIndices) {
    zCMaterial* mat = m.material;
    float savedStrength = 0;
    bool scaled = false;
    zCRenderLightVobLink* link = zCRenderLightVobLink::S_GetActive();
    // Scales the reflection by the light at the object, so a shiny surface does not glow in the
    // dark.
    if (mat && mat->environmentalMapping && mat->environmentalMappingStrength > 0 && ctx.vob && link) {
        const zCOLOR c = link->CalcLightSampleAtOrigin(ctx.vob);
        // The weights add up to 1, so the result lies between 0 and 1: white light gives 1, a grey
        // of 100 gives about 0.39.
        const float lum = (0.299f * c.red + 0.587f * c.green + 0.114f * c.blue) / 255.0f;
        savedStrength = mat->environmentalMappingStrength;
        mat->environmentalMappingStrength *= lum;
        scaled = true;
    }
    zrenderMan.DrawVertexBuffer(vb, first, count, reinterpret_cast<unsigned short*>(indices), numIndices, mat,
                                GroundPolyFlag(ctx.vob));
    // The material can be shared with other meshes, so the change may last for this draw call and
    // no longer.
    if (scaled) mat->environmentalMappingStrength = savedStrength;
}

// ---- static paths -------------------------------------------------------------------------------

bool zCProgMeshProto::BeginStaticDraw(zTRenderContext& ctx, int renderFlags, zCRenderLightContainer& lights) {
    // With zPM_RENDER_FLAG_DONT_SET_TRAFO the matrices of the caller stay in force; both static
    // paths leave out their push under the same flag.
    zCCamera* cam = CameraOf(ctx);
    if (cam && !(renderFlags & zPM_RENDER_FLAG_DONT_SET_TRAFO))
        cam->SetTransform(zCAM_TRAFO_WORLD, VobTrafo(ctx.vob));
    lights.SetupRendererLights();
    // The shared buffer is packed on first use if loading has not done it. When there is still
    // none, false makes the path return 0 without drawing.
    if (!vertexBufferStatic) PackStaticVertexBuffers();
    if (!vertexBufferStatic) return false;
    // A buffer must not be drawn from while it is locked.
    if (vertexBufferStatic->IsLocked()) zvertexBufferMan.UnlockOpenVertexBuffers();
    return true;
}

int zCProgMeshProto::RenderStatic(zTRenderContext& ctx, int renderFlags, zCRenderLightContainer& lights) {
    tCamTrafoScope scope(CameraOf(ctx), !(renderFlags & zPM_RENDER_FLAG_DONT_SET_TRAFO));
    if (!BeginStaticDraw(ctx, renderFlags, lights)) return 0;
    int begin, end, step;
    NextSubMeshOrder(numSubMeshes, begin, end, step);
    for (int i = begin; i != end; i += step) {
        zCSubMesh& m = subMeshList[i];
        if (m.triList.GetNum() <= 0) continue;
        // The triangle list itself serves as the index list. This requires that a triangle
        // consists of exactly three 16-bit wedge numbers; 10 triangles are passed as 30 indices.
        DrawSubMesh(ctx, m, vertexBufferStatic, m.vbStartIndex, m.wedgeList.GetNum(),
                    reinterpret_cast<std::uint16_t*>(m.triList.GetArray()),
                    3ul * static_cast<unsigned long>(m.triList.GetNum()));
    }
    return 1;
}

int zCProgMeshProto::RenderStaticLOD(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                                     zCRenderLightContainer& lights) {
    // Handed over before the scope below is opened, so the matrix is pushed once, by
    // RenderStatic().
    if (args.vertPerc >= 1) return RenderStatic(ctx, renderFlags, lights);
    tCamTrafoScope scope(CameraOf(ctx), !(renderFlags & zPM_RENDER_FLAG_DONT_SET_TRAFO));
    if (!BeginStaticDraw(ctx, renderFlags, lights)) return 0;
    int begin, end, step;
    NextSubMeshOrder(numSubMeshes, begin, end, step);
    for (int i = begin; i != end; i += step) {
        zCSubMesh& m = subMeshList[i];
        zTLODRenderArgsSubMesh counts;
        CalcLODRenderArgsSubMesh(ctx, args, m, counts);
        if (counts.numTri < 1) continue;
        if (m.wedgeList.GetNum() > zPM_MAX_WEDGES) {
            // too many wedges for the remap table: drawn whole
            DrawSubMesh(ctx, m, vertexBufferStatic, m.vbStartIndex, m.wedgeList.GetNum(),
                        reinterpret_cast<std::uint16_t*>(m.triList.GetArray()),
                        3ul * static_cast<unsigned long>(m.triList.GetNum()));
            continue;
        }
        // The remapped indices stay below numWedge, so a coarser level uses the front part of the
        // sub-mesh's vertices. The static buffer is left as it is and just the index list changes.
        BuildLODIndexList(m, counts.numTri, counts.numWedge);
        DrawSubMesh(ctx, m, vertexBufferStatic, m.vbStartIndex, counts.numWedge, s_workIndexList.GetArray(),
                    3ul * static_cast<unsigned long>(counts.numTri));
    }
    return 1;
}

// ---- dynamic paths ------------------------------------------------------------------------------

void zCProgMeshProto::SoftwareTransformVerts(int renderFlags, const zTLODRenderArgs& args, float fatness,
                                             float scale) {
    // This matrix must still lead from object to camera space. The dynamic paths therefore call
    // this function before they set the camera matrix to identity.
    const zMAT4& m =
        zCCamera::activeCam ? zCCamera::activeCam->GetTransform(zCAM_TRAFO_WORLDVIEW) : zMAT4::s_identity;
    const int numPos = std::min(std::min(args.numPos, posList.GetNum()), static_cast<int>(zPM_MAX_POS));
    // Fatness needs a normal for each position handled; without enough normals it is left out.
    const bool useFat = fatness != 0 && posNormalList.GetNum() >= numPos;
    const int wind = (renderFlags & zPM_RENDER_FLAG_WIND) ? s_windMode : 0;
    const zTBBox3D box = GetBBox3D();
    const zVEC3 size = box.maxs - box.mins;
    // Gives the place inside the box from 0 to 1. A box that is flat along an axis yields 0 and is
    // not divided by.
    auto norm = [](float v, float lo, float extent) { return extent > 0 ? (v - lo) / extent : 0.0f; };
    const zVEC3 windVec = s_windVec * s_windFactor;
    const zVEC3 wind2(0.5f * windVec.x, 0.4f * (windVec.x + windVec.y), 0.5f * windVec.z);
    for (int i = 0; i < numPos; ++i) {
        const zVEC3 p = posList[i];
        zVEC3 q = p;
        if (wind == 2) {
            const float hx = norm(p.x, box.mins.x, size.x);
            const float hy = norm(p.y, box.mins.y, size.y);
            const float hz = norm(p.z, box.mins.z, size.z);
            // Mode 2 multiplies three weights, so points at the lower end of x, y or z do not move
            // and the far upper corner moves in full. Fatness and scale have no effect in this
            // mode.
            q = p + wind2 * ((1.0f - zCosApprox(hy * kPi / 2)) * hx * (1.0f - zCosApprox(hz * kPi / 2)));
        } else {
            if (useFat) q += posNormalList[i] * fatness;
            if (wind == 1) {
                const float h = norm(p.y, box.mins.y, size.y);
                // The foot stays in place and the top follows the wind in full. The cosine makes
                // the lower part stiff: at half height the weight is 1 - cos(45 degrees), about
                // 0.29.
                q += windVec * (1.0f - zCosApprox(h * kPi / 2));
            }
            // Applied last, so the fattening and the wind are scaled too.
            if (scale != 1) q *= scale;
        }
        // Stored once for a position, so wedges that share it get the same point and no gap opens
        // between them.
        s_posCacheList[i] = m * q;
    }
}

// Draws one level of detail from vertices written anew in camera space. Wedges beyond the coarse
// level are blended towards the wedge they collapse into, which hides the jump between two levels.
int zCProgMeshProto::RenderDynamicLOD(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                                      zCRenderLightContainer& lights, float fatness, float scale) {
    // Without the flag the cache must already hold the positions, put there by the caller.
    if (renderFlags & zPM_RENDER_FLAG_SW_TRAFO_VERTS)
        SoftwareTransformVerts(renderFlags, args, fatness, scale);
    zCCamera* cam = zCCamera::activeCam ? zCCamera::activeCam : ctx.cam;
    zCVertexBuffer* vb = s_vertBufferNormal ? s_vertBufferNormal->GetVertexBuffer() : nullptr;
    if (!cam || !vb) {
        zerr.Warning("C: zCProgMeshProto::RenderDynamicLOD()\t- vertex buffer lock failed.");
        return 0;
    }
    tCamTrafoScope scope(cam, true);
    // The vertices are in camera space already and must not be transformed again. The scope brings
    // back the old matrix at the end.
    cam->SetTransform(zCAM_TRAFO_WORLDVIEW, zMAT4::s_identity);
    lights.SetupRendererLights();
    vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
    const zMAT4& rot = lights.trafoObjToCam;
    const float f = args.morphFrac;

    int begin, end, step;
    NextSubMeshOrder(numSubMeshes, begin, end, step);
    for (int s = begin; s != end; s += step) {
        zCSubMesh& m = subMeshList[s];
        zTLODRenderArgsSubMesh counts;
        CalcLODRenderArgsSubMesh(ctx, args, m, counts);
        if (counts.numTri <= 0) continue;
        std::uint32_t first = 0;
        // The remap table has room for zPM_MAX_WEDGES entries. A larger sub-mesh is treated like a
        // failed lock and ends the draw.
        void* data = m.wedgeList.GetNum() <= zPM_MAX_WEDGES
                         ? s_vertBufferNormal->Lock(static_cast<std::uint32_t>(counts.numWedge), first)
                         : nullptr;
        if (!data) {
            zerr.Warning("C: zCProgMeshProto::RenderDynamicLOD()\t- vertex buffer lock failed.");
            return 0;
        }
        BuildLODIndexList(m, counts.numTri, counts.numWedge);
        // These wedges belong to both levels and are written without blending.
        for (int w = 0; w < counts.numMinWedge; ++w) {
            const zTPMWedge& wedge = m.wedgeList[w];
            PutVertex(vb, first + static_cast<std::uint32_t>(w), s_posCacheList[wedge.position],
                      rot.Rotate(wedge.GetNormal()), wedge.GetTexUV());
        }
        const int mapped = m.wedgeMap.GetNum();
        for (int w = counts.numMinWedge; w < counts.numWedge; ++w) {
            // Searches along wedgeMap for the wedge that stands for this one in the coarse level.
            // The step count ends a chain that runs in a circle.
            int c = w;
            for (int steps = 0; c >= counts.numMinWedge && c < mapped && steps <= m.wedgeList.GetNum();
                 ++steps) {
                const int next = m.wedgeMap[c].value;
                // This value marks a wedge without a successor. The search stays at the last one
                // found, and if that is the wedge itself, the blend below changes nothing.
                if (next == 0xFFFF) break;
                c = next;
            }
            const zTPMWedge& own = m.wedgeList[w];
            const zTPMWedge& coarse = m.wedgeList[c];
            const zVEC3 pc = s_posCacheList[coarse.position];
            const zVEC3 pw = s_posCacheList[own.position];
            const zVEC3 nc = coarse.GetNormal();
            const zVEC2 tc = coarse.GetTexUV();
            // f = 0 gives the coarse place and f = 1 the wedge's own. With a coarse coordinate of
            // 10, an own one of 18 and f = 0.25 the vertex stands at 12. Normal and texture
            // coordinates go the same way.
            PutVertex(vb, first + static_cast<std::uint32_t>(w), pc + (pw - pc) * f,
                      rot.Rotate(nc + (own.GetNormal() - nc) * f), tc + (own.GetTexUV() - tc) * f);
        }
        // The lock ends before the draw call that reads the vertices.
        s_vertBufferNormal->Unlock();
        DrawSubMesh(ctx, m, vb, static_cast<int>(first), counts.numWedge, s_workIndexList.GetArray(),
                    3ul * static_cast<unsigned long>(counts.numTri));
    }
    return 1;
}

// The share grows from a quarter of the edges at vertPerc 1 to the whole list at 4 and above; 200
// edges at 2 give 100. The callers take them from the front of the list, so the order of edgeList
// decides which are split first.
int zCProgMeshProto::CalcNumSubdivEdges(float vertPerc, int numEdges) {
    return RoundInt(std::clamp(vertPerc * 0.25f, 0.0f, 1.0f) * static_cast<float>(numEdges));
}

// Writes one new vertex for each split edge: the middle of its two ends, moved along the mean
// normal by the stored value of the edge. Needs the position and normal caches in camera space,
// filled beforehand.
void zCProgMeshProto::CalcSubdivSubMesh(const zCSubMesh& m, zCVertexBuffer* vb, std::uint32_t first,
                                        const zTLODRenderArgs&, const zCRenderLightContainer& lights,
                                        zTLODRenderArgsSubMesh& counts) {
    const zMAT4& rot = lights.trafoObjToCam;
    for (int e = 0; e < counts.numSubdivEdges; ++e) {
        const zTPMWedge& w0 = m.wedgeList[m.edgeList[e].wedge[0]];
        const zTPMWedge& w1 = m.wedgeList[m.edgeList[e].wedge[1]];
        const zVEC3 mid = (s_posCacheList[w0.position] + s_posCacheList[w1.position]) * 0.5f;
        const zVEC3 nMid = (s_posNormalCSList[w0.position] + s_posNormalCSList[w1.position]) * 0.5f;
        // The new vertices follow the wedges, so edge e is vertex numWedge + e.
        // RenderDynamicSubdiv() builds its indices on this.
        PutVertex(vb, first + static_cast<std::uint32_t>(counts.numWedge + e),
                  mid + nMid * m.edgeScoreList[e].value, rot.Rotate((w0.GetNormal() + w1.GetNormal()) * 0.5f),
                  (w0.GetTexUV() + w1.GetTexUV()) * 0.5f);
    }
}

int zCProgMeshProto::RenderDynamicSubdiv(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                                         zCRenderLightContainer& lights, float fatness, float scale) {
    // The normals are turned into camera space with the same matrix as the positions, while it is
    // still set; further down it becomes the identity.
    if (renderFlags & zPM_RENDER_FLAG_SW_TRAFO_VERTS) {
        SoftwareTransformVerts(renderFlags, args, fatness, scale);
        const zMAT4& m =
            zCCamera::activeCam ? zCCamera::activeCam->GetTransform(zCAM_TRAFO_WORLDVIEW) : zMAT4::s_identity;
        const int numPos = std::min(args.numPos, posNormalList.GetNum());
        for (int i = 0; i < numPos; ++i)
            s_posNormalCSList[i] = m.Rotate(posNormalList[i]);
    }
    zCCamera* cam = zCCamera::activeCam ? zCCamera::activeCam : ctx.cam;
    zCVertexBuffer* vb = s_vertBufferNormal ? s_vertBufferNormal->GetVertexBuffer() : nullptr;
    if (!cam || !vb) {
        zerr.Warning("C: zCProgMeshProto::RenderDynamicSubdiv()\t- vertex buffer lock failed.");
        return 0;
    }
    tCamTrafoScope scope(cam, true);
    cam->SetTransform(zCAM_TRAFO_WORLDVIEW, zMAT4::s_identity);
    lights.SetupRendererLights();
    vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
    const zMAT4& rot = lights.trafoObjToCam;

    int begin, end, step;
    NextSubMeshOrder(numSubMeshes, begin, end, step);
    for (int s = begin; s != end; s += step) {
        zCSubMesh& m = subMeshList[s];
        zTLODRenderArgsSubMesh counts;
        CalcLODRenderArgsSubMesh(ctx, args, m, counts);
        if (counts.numTri <= 0) continue;
        counts.numSubdivEdges = CalcNumSubdivEdges(args.vertPerc, m.edgeList.GetNum());
        // One lock has to cover both the wedges and the edge vertices behind them.
        const int numVerts = counts.numWedge + counts.numSubdivEdges;
        s_vertBufferNormal->discardNext = 1;
        std::uint32_t first = 0;
        if (!s_vertBufferNormal->Lock(static_cast<std::uint32_t>(numVerts), first)) {
            zerr.Warning("C: zCProgMeshProto::RenderDynamicSubdiv()\t- vertex buffer lock failed.");
            return 0;
        }
        for (int w = 0; w < counts.numWedge; ++w) {
            const zTPMWedge& wedge = m.wedgeList[w];
            PutVertex(vb, first + static_cast<std::uint32_t>(w), s_posCacheList[wedge.position],
                      rot.Rotate(wedge.GetNormal()), wedge.GetTexUV());
        }
        CalcSubdivSubMesh(m, vb, first, args, lights, counts);

        // Room for the densest pattern, four triangles with 12 indices for each triangle. The
        // number really used is counted in numIndices.
        s_workIndexList.SetNum(12 * counts.numTri);
        std::uint16_t* out = s_workIndexList.GetArray();
        int numIndices = 0;
        const bool haveEdges = m.triEdgeList.GetNum() >= counts.numTri;
        for (int t = 0; t < counts.numTri; ++t) {
            int a[6];
            int code = 0;
            for (int k = 0; k < 3; ++k) {
                a[k] = m.triList[t].wedge[k];
                // Without edge data the number equals the limit, so no edge counts as split and
                // the triangle is drawn as it is.
                const int edge = haveEdges ? m.triEdgeList[t].edge[k] : counts.numSubdivEdges;
                a[3 + k] = counts.numWedge + edge;
                // With 40 split edges, a triangle with the edges 5, 90 and 12 gets 4 + 1 = 5. The
                // decision depends on the edge number alone, so two neighbours agree about a
                // shared edge and no crack appears.
                if (edge < counts.numSubdivEdges) code |= 4 >> k;
            }
            const tPattern& row = kSubdivPattern[code];
            for (int r = 0; r < row.numTri; ++r)
                for (int k = 0; k < 3; ++k)
                    out[numIndices++] = static_cast<std::uint16_t>(a[row.corner[r][k]]);
        }
        s_vertBufferNormal->Unlock();
        DrawSubMesh(ctx, m, vb, static_cast<int>(first), numVerts, out,
                    static_cast<unsigned long>(numIndices));
    }
    return 1;
}
