// Render states of the Direct3D renderer: the value caches, fog, depth, filtering, render mode,
// capabilities, statistics and the frame begin.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/window/zVideo_Win32.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"
#include "engine/mesh/render/zCamera.h"

namespace {
// Float render states travel to the device as a DWORD holding the raw bits, so the value is copied
// and not converted: 1.0f goes out as 0x3F800000, where a cast would send 1.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}
} // namespace

// Returns 1 when the device holds the value, also when the cache already says so and no call is
// made, and 0 for a state out of range, a null device or a refused call. The cache is written only
// after the device accepts, so a refused value is tried again next time.
int zCRnd_D3D::XD3D_SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    if (uint32_t(state) >= uint32_t(zD3D_NUM_RENDERSTATES)) return 0;
    if (renderStateCache[state] == value) return 1;
    if (!xd3d_pd3dDevice7) return 0;
    if (!DXTryWarning(xd3d_pd3dDevice7->SetRenderState(state, value),
                      "X: [RND3D]XD3D_SetRenderState: Set render state failed!"))
        return 0;
    renderStateCache[state] = value;
    // Reached only when the ambient colour really changes, since a repeated value has already
    // returned at the cache test.
    if (state == D3DRENDERSTATE_AMBIENT && syncOnAmbientCol) {
        xd3d_pd3dDevice7->EndScene();
        xd3d_pd3dDevice7->BeginScene();
    } else if (state == D3DRENDERSTATE_ALPHATESTENABLE && value == 1) {
        // Sent past the cache: the reference may have changed since the test was last on.
        xd3d_pd3dDevice7->SetRenderState(D3DRENDERSTATE_ALPHAREF, alphaReference);
        // GREATEREQUAL keeps a pixel whose alpha equals the reference: with a reference of 128,
        // alpha 128 is drawn and 127 is dropped.
        xd3d_pd3dDevice7->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    } else if (state == D3DRENDERSTATE_FOGENABLE && value == 0) {
        // The next fog enable sends these again.
        renderStateCache[D3DRENDERSTATE_FOGCOLOR] = zD3D_CACHE_FOG_RESEND;
        renderStateCache[D3DRENDERSTATE_FOGSTART] = zD3D_CACHE_FOG_RESEND;
        renderStateCache[D3DRENDERSTATE_FOGEND] = zD3D_CACHE_FOG_RESEND;
        // Radial fog runs on vertex fog with the range flag, the other kind on table fog, so only
        // the mode states of the kind in use are marked.
        if (radialFog) {
            renderStateCache[D3DRENDERSTATE_FOGVERTEXMODE] = zD3D_CACHE_FOG_RESEND;
            renderStateCache[D3DRENDERSTATE_RANGEFOGENABLE] = zD3D_CACHE_FOG_RESEND;
        } else {
            renderStateCache[D3DRENDERSTATE_FOGTABLEMODE] = zD3D_CACHE_FOG_RESEND;
        }
    }
    return 1;
}

// ---- Fog ----

void zCRnd_D3D::SetFog(int on) {
    // A call with the current value does nothing. Code that needs the fog states sent again has to
    // switch off and on, as SetRadialFog does.
    if (fogEnabled == on) return;
    fogEnabled = on;
    // The request is still recorded in fogEnabled, but the device only ever gets fog off here.
    if (fogDisabledOption) {
        XD3D_SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        return;
    }
    if (on) {
        XD3D_SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        XD3D_SetRenderState(radialFog ? D3DRENDERSTATE_FOGVERTEXMODE : D3DRENDERSTATE_FOGTABLEMODE,
                            D3DFOG_LINEAR);
        // Only the RGB part is sent: 0xFF204060 becomes 0x00204060.
        XD3D_SetRenderState(D3DRENDERSTATE_FOGCOLOR, fogColor.GetDWord() & 0x00FFFFFF);
        XD3D_SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(fogNear));
        XD3D_SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(fogFar));
        XD3D_SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, radialFog ? 1 : 0);
    } else {
        if (radialFog) {
            XD3D_SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 0);
            XD3D_SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_NONE);
        } else {
            XD3D_SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
        }
        // Goes last: when this state changes to 0, XD3D_SetRenderState marks the fog entries of
        // the cache, and the next SetFog(1) then sends mode, colour and range even if they are the
        // same as before.
        XD3D_SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    }
}

void zCRnd_D3D::SetRadialFog(int on) {
    radialFog = on;
    // Uses the numbers of SetFogType: 1 is range-based vertex fog, 2 is table fog. With
    // fogDisabledOption set it is 2 whatever was asked for.
    fogType = (fogDisabledOption || !on) ? 2 : 1;
    // The off and on pair gets past the early return in SetFog, so the states of the new kind are
    // sent. Fog is on afterwards, unless fogDisabledOption is set.
    SetFog(0);
    if (!fogDisabledOption) SetFog(1);
}

void zCRnd_D3D::SetFogColor(const zCOLOR& color) {
    // Kept because SetFog(1) sends the colour again from here after fog has been off.
    fogColor = color;
    XD3D_SetRenderState(D3DRENDERSTATE_FOGCOLOR, color.GetDWord() & 0x00FFFFFF);
}

// Keeps the range for a later SetFog(1) and sends it at once. The device always gets linear fog;
// mode is only stored for GetFogRange. With near 1000 and far 3000, a point at 2000 is half
// fogged: (3000 - 2000) / (3000 - 1000) = 0.5.
void zCRnd_D3D::SetFogRange(float nearZ, float farZ, zTRnd_FogMode mode) {
    fogNear = nearZ;
    fogFar = farZ;
    fogMode = mode;
    XD3D_SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(nearZ));
    XD3D_SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(farZ));
    if (radialFog) {
        XD3D_SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
        XD3D_SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 1);
    } else {
        XD3D_SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    }
}

// Hands back what SetFogRange last stored, without asking the device.
void zCRnd_D3D::GetFogRange(float& nearZ, float& farZ, zTRnd_FogMode& mode) {
    nearZ = fogNear;
    farZ = fogFar;
    mode = fogMode;
}

// Changes the device states alone; radialFog and fogType keep their values, and any type other
// than 1 or 2 is ignored. The mode being left goes to NONE before the other becomes linear, so the
// two are not active together.
void zCRnd_D3D::SetFogType(int type) {
    if (type == 1) {
        XD3D_SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
        XD3D_SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
        XD3D_SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 1);
    } else if (type == 2) {
        XD3D_SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_NONE);
        XD3D_SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    }
}

// ---- Depth ----

uint32_t zD3D_ZFuncOf(int cmp, bool& known) {
    known = true;
    switch (cmp) {
    case zRND_ZBUFFER_CMP_ALWAYS:
        return D3DCMP_ALWAYS;
    case zRND_ZBUFFER_CMP_NEVER:
        return D3DCMP_NEVER;
    case zRND_ZBUFFER_CMP_LESS:
        return D3DCMP_LESS;
    case zRND_ZBUFFER_CMP_LESS_EQUAL:
        return D3DCMP_LESSEQUAL;
    }
    known = false;
    return D3DCMP_LESSEQUAL;
}

// Depth testing is on only for zRND_SORT_ZBUFFER; every other mode turns it off. With wBuffer the
// state is D3DZB_USEW, which CheckHeldSky does not accept as D3DZB_TRUE.
void zCRnd_D3D::SetPolySortMode(const zTRnd_PolySortMode& mode) {
    uint32_t value = D3DZB_FALSE;
    if (mode == zRND_SORT_ZBUFFER) value = wBuffer ? D3DZB_USEW : D3DZB_TRUE;
    XD3D_SetRenderState(D3DRENDERSTATE_ZENABLE, value);
    polySortMode = mode;
}

void zCRnd_D3D::SetZBufferWriteEnabled(int on) {
    // Remembered because RenderAlphaSortList puts this value back after the alpha polygons. Pass 0
    // or 1: the number goes to the device unchanged, and CheckHeldSky compares the cached state
    // with exactly 1.
    zWriteEnabled = on;
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(on));
}

void zCRnd_D3D::SetZBufferCompare(const zTRnd_ZBufferCmp& cmp) {
    // Both forms are kept: zBufferCmp is what RenderAlphaSortList converts again when it restores
    // the state, d3dZFunc is its fallback.
    zBufferCmp = cmp;
    bool known;
    d3dZFunc = zD3D_ZFuncOf(int(cmp), known); // unknown compares draw as LESSEQUAL
    XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, d3dZFunc);
}

void zCRnd_D3D::SetZBias(int bias) {
    if (bias == zBias) return;
    XD3D_SetRenderState(D3DRENDERSTATE_ZBIAS, uint32_t(bias));
    zBias = bias;
}

// ---- Filtering and render mode ----

void zCRnd_D3D::SetBilerpFilterEnabled(int on) {
    bilerpFilterEnabled = on;
    if (on) {
        // Anisotropic filtering replaces linear only for magnification and minification; between
        // mip levels the filter stays linear. Only stage 0 is touched.
        SetTextureStageState(0, zRND_TSS_MAGFILTER, anisotropic ? D3DTFG_ANISOTROPIC : D3DTFG_LINEAR);
        SetTextureStageState(0, zRND_TSS_MINFILTER, anisotropic ? D3DTFN_ANISOTROPIC : D3DTFN_LINEAR);
        SetTextureStageState(0, zRND_TSS_MIPFILTER, D3DTFP_LINEAR);
    } else {
        SetTextureStageState(0, zRND_TSS_MAGFILTER, D3DTFG_POINT);
        SetTextureStageState(0, zRND_TSS_MINFILTER, D3DTFN_POINT);
        SetTextureStageState(0, zRND_TSS_MIPFILTER, D3DTFP_POINT);
    }
}

// There are two set-ups: one for zRND_RENDER_MODE_TWOPASS_LIGHTMAP and a common opaque one for all
// other modes. The opaque one runs through on every call and relies on the render state cache to
// drop repeats; the lightmap one is skipped while lastAppliedMode says it is in place.
void zCRnd_D3D::SetRenderMode(const zTRnd_RenderMode mode) {
    renderMode = mode;
    if (mode != zRND_RENDER_MODE_TWOPASS_LIGHTMAP) {
        SetTextureStageState(0, zRND_TSS_ADDRESSU, D3DTADDRESS_WRAP);
        SetTextureStageState(0, zRND_TSS_ADDRESSV, D3DTADDRESS_WRAP);
        zWriteEnabled = 1;
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
        SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
        SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
        lastAppliedMode = 0;
        return;
    }
    if (lastAppliedMode == zRND_RENDER_MODE_TWOPASS_LIGHTMAP) return;
    SetTextureStageState(0, zRND_TSS_ADDRESSU, D3DTADDRESS_CLAMP);
    SetTextureStageState(0, zRND_TSS_ADDRESSV, D3DTADDRESS_CLAMP);
    zWriteEnabled = 0;
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // The lightmap pass draws over surfaces already in the depth buffer. At equal depth LESS would
    // reject the pixels, LESS_EQUAL lets them through.
    SetZBufferCompare(zRND_ZBUFFER_CMP_LESS_EQUAL);
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Source times destination plus nothing, so the pass multiplies what is on screen: a pixel of
    // 0.8 under a lightmap value of 0.5 ends as 0.4.
    XD3D_SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    XD3D_SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    // The diffuse colour is added to the texture before the blend, so a black diffuse leaves the
    // lightmap as it is.
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_ADD);
    SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
    lastAppliedMode = zRND_RENDER_MODE_TWOPASS_LIGHTMAP;
}

// ---- Capabilities and statistics ----

int zCRnd_D3D::HasCapability(const zTRnd_Capability cap) const {
    const uint32_t vendor = deviceIdentifier.dwVendorId, device = deviceIdentifier.dwDeviceId;
    switch (cap) {
    case zRND_CAP_GUARD_BAND:
        return caps.guardBandUsable;
    case zRND_CAP_RESERVED_1:
        return 1;
    case zRND_CAP_MAX_BLEND_STAGES:
        return caps.maxBlendStages;
    case zRND_CAP_MAX_SIMUL_TEXTURES:
        // These two adapters report one texture, whatever caps.numTextureStages holds.
        if ((vendor == 0x1002 && device == 0x4742) || (vendor == 0x102B && device == 0x0521)) return 1;
        return caps.numTextureStages;
    case zRND_CAP_ADAPTER_QUIRK:
        return vendor == 0x121A && device == 5 ? 1 : 0;
    case zRND_CAP_VERTEX_BUFFERS:
        return 1;
    case zRND_CAP_TNL:
        return caps.hardwareTnL;
    case zRND_CAP_MAX_ACTIVE_LIGHTS:
        // A device that gives no positive limit is treated as having 8 lights.
        return caps.maxActiveLights <= 0 ? 8 : caps.maxActiveLights;
    case zRND_CAP_DEPTH_BUFFER_PREC:
        // The sign tells the kind of buffer and the size its bits: -24 is a 24-bit w-buffer, 24 a
        // 24-bit z-buffer. Formats not listed count as 16-bit z.
        switch (depthFormat) {
        case zD3D_DEPTH_W32:
            return -32;
        case zD3D_DEPTH_W24:
            return -24;
        case zD3D_DEPTH_W16:
            return -16;
        case zD3D_DEPTH_Z32:
            return 32;
        case zD3D_DEPTH_Z24:
            return 24;
        default:
            return 16;
        }
    case zRND_CAP_BLEND_DIFFUSE_ALPHA:
        return caps.blendDiffuseAlpha;
    }
    return 0;
}

void zCRnd_D3D::GetGuardBandBorders(float& left, float& top, float& right, float& bottom) {
    if (caps.guardBandUsable) {
        left = caps.guardLeft;
        top = caps.guardTop;
        right = caps.guardRight;
        bottom = caps.guardBottom;
    } else {
        left = top = right = bottom = 0;
    }
}

// Fills in the fields that are not counted in renderStats before copying it out: -1 for the three
// texture figures set here, and the texture count from texturesThisFrame, which BeginFrame clears
// separately from ResetStatistics.
void zCRnd_D3D::GetStatistics(zTRnd_Stats& stats) {
    renderStats.texMemUsed = -1;
    renderStats.texMemFetched = -1;
    renderStats.numTexturesFetched = -1;
    renderStats.numTexturesUsed = texturesThisFrame;
    renderStats.reserved = 0;
    stats = renderStats;
}

void zCRnd_D3D::ResetStatistics() {
    renderStats = zTRnd_Stats{};
}

// ---- Frames ----

void zCRnd_D3D::XD3D_SetDepthMapping(float nearZ, float farZ) {
    // Chosen so that zMapOffset + zMapScale / z is 0 at nearZ and 1 at farZ. For 10 and 1000 the
    // pair is about 1.0101 and -10.101: z = 10 gives 1.0101 - 1.0101 = 0, z = 1000 gives 1.0101 -
    // 0.0101 = 1. The two distances must differ, as both terms divide by their difference.
    zMapOffset = farZ / (farZ - nearZ);
    zMapScale = -(nearZ * farZ) / (farZ - nearZ);
}

void zCRnd_D3D::BeginFrame() {
    vidSetFrameReady(); // the window layer's frame-rate counter
    xd3d_actFrameNumber++;
    texturesThisFrame = 0;
    ResetStatistics();
    // Only the links are dropped; the objects themselves are not deleted here.
    for (auto& b : alphaSortBuckets)
        b = nullptr;
    // Sky polygons still held from the last frame are discarded without being drawn.
    heldSky.clear();
    heldSkyListEnd.clear();
    holdingSky = 0;
    xd3d_zMAX = zCCamera::S_GetActiveFarClipZ();
    if (xd3d_zMAX < 500.0f) xd3d_zMAX = 500.0f;
    // Spreads depths up to the far plane over 256 steps. With xd3d_zMAX at 1000 the scale is
    // 0.256, so a depth of 500 gives 128. It must be set before AddAlphaSortObject is called in
    // this frame, and the minimum of 500 keeps it at or below 0.512.
    alphaSortScale = 256.0f / xd3d_zMAX;
    // With projectionSet the depth mapping already in place is left alone.
    if (!projectionSet) {
        if (xd3d_zMIN >= xd3d_zMAX) zD3D_Warn("X: BeginFrame: xd3d_zMIN>=xd3d_zMAX ");
        XD3D_SetDepthMapping(xd3d_zMIN, xd3d_zMAX);
    }
    if (fogEnabled) SetFog(1);
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    // At stage 0 there is no earlier stage, so CURRENT means the diffuse colour. Disabling stage 1
    // below ends the chain after this one.
    SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_CURRENT);
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    SetZBias(0);
}

// ---- Alpha sort list ----

void zCRnd_D3D::SetSkyUnderlay(int on) {
    // Switching off only stops the collecting. What is already held stays until ReleaseHeldSky
    // draws it or BeginFrame drops it.
    if (!on) {
        holdingSky = 0;
        return;
    }
    // only over a depth cleared to the far plane, which the held polygons compare with; a hold
    // goes on while nothing has been drawn since
    if (!depthClean || wBuffer || !xd3d_pd3dDevice7 || holdingSky) return;
    // The viewport is taken with the first hold, because the polygons may be drawn after another
    // has been set. While some are held the stored one is kept. If it cannot be read, no hold
    // starts.
    if (heldSky.empty() && xd3d_pd3dDevice7->GetViewport(&heldSkyViewport) != D3D_OK) return;
    holdingSky = 1;
}

void zCRnd_D3D::CheckHeldSky() {
    const uint32_t* c = renderStateCache;
    // ONE and ZERO give source * 1 + destination * 0, the same picture as no blending.
    const bool replaces =
        c[D3DRENDERSTATE_ALPHABLENDENABLE] == 0 ||
        (c[D3DRENDERSTATE_ALPHABLENDENABLE] == 1 && c[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ONE &&
         c[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ZERO);
    // such a draw hides the sky where it draws and keeps it out there by the depth it writes
    if (replaces && c[D3DRENDERSTATE_ZENABLE] == D3DZB_TRUE && c[D3DRENDERSTATE_ZWRITEENABLE] == 1) return;
    ReleaseHeldSky();
}

// Draws the held sky in the middle of another draw's set-up. It saves the cached states, textures,
// batch counters and viewport, draws the polygons with their own states, then puts everything back
// so the interrupted draw can go on.
void zCRnd_D3D::ReleaseHeldSky() {
    // If drawing a held polygon leads back here, releasingSky ends the nested call. Its clear does
    // no harm, as the polygons have been swapped into a local vector by then.
    if (heldSky.empty() || releasingSky || !xd3d_pd3dDevice7) {
        heldSky.clear();
        heldSkyListEnd.clear();
        return;
    }
    releasingSky = 1;
    holdingSky = 0;
    // what the interrupted draw has set up, put back afterwards
    uint32_t rs[zD3D_NUM_RENDERSTATES];
    uint32_t tss[zD3D_MAX_STAGES][zRND_TSS_COUNT];
    std::memcpy(rs, renderStateCache, sizeof(rs));
    std::memcpy(tss, texStageStateCache, sizeof(tss));
    zCTexture* textures[zD3D_MAX_STAGES];
    IDirectDrawSurface7* surfaces[zD3D_MAX_STAGES];
    std::copy(std::begin(stageTexture), std::end(stageTexture), textures);
    std::copy(std::begin(stageSurface), std::end(stageSurface), surfaces);
    const int fog = fogEnabled, radial = radialFog, bias = zBias, mode = lastAppliedMode;
    const zTRnd_ZBufferCmp cmp = zBufferCmp;
    const uint32_t zFunc = d3dZFunc;
    zCMaterial* const material = lastMaterial;
    // a batch the interrupted draw has filled stays as it is: the held one comes after it in the buffer
    const int batchLocked = zD3D_alphaPoly::locked;
    const uint32_t batch[4] = {zD3D_alphaPoly::startvertex, zD3D_alphaPoly::actvertex,
                               zD3D_alphaPoly::numberofvertices, zD3D_alphaPoly::actnov};
    // The held polygons start a batch of their own; these counters are static and shared by all
    // alpha polygons.
    zD3D_alphaPoly::locked = 0;
    zD3D_alphaPoly::startvertex = zD3D_alphaPoly::actvertex = zD3D_alphaPoly::numberofvertices =
        zD3D_alphaPoly::actnov = 0;
    const zTRnd_PolyDrawMode drawMode = global_PolyDrawMode;
    D3DVIEWPORT7 viewport{};
    const bool ownViewport = xd3d_pd3dDevice7->GetViewport(&viewport) == D3D_OK;
    // A viewport that could not be read cannot be restored either, so in that case it is not
    // changed.
    const bool otherViewport = ownViewport && std::memcmp(&viewport, &heldSkyViewport, sizeof(viewport)) != 0;
    if (otherViewport) xd3d_pd3dDevice7->SetViewport(&heldSkyViewport);

    // as the sky is drawn: without fog, through the alpha polygons' own state
    global_PolyDrawMode = zRND_DRAW_MATERIAL;
    zBufferCmp = zRND_ZBUFFER_CMP_LESS_EQUAL; // what the blending set-up compares with
    SetFog(0);
    XD3D_SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    std::vector<zD3D_alphaPoly> held;
    std::vector<char> ends;
    // The polygons move into a local vector that does not grow while they draw, so the next
    // pointers set below stay valid.
    held.swap(heldSky);
    ends.swap(heldSkyListEnd);
    // The links are rebuilt because pushing to the vector may have moved its elements. A set end
    // flag cuts the chain, so polygons of separate lists are not joined: with flags 0, 1, 1 the
    // first links to the second, and the other two stand alone.
    for (size_t i = 0; i + 1 < held.size(); ++i)
        held[i].next = ends[i] ? nullptr : &held[i + 1];
    for (size_t i = 0; i < held.size(); ++i)
        held[i].Draw(int(i));
    // the storage stays for the next frame's sky
    held.clear();
    ends.clear();
    heldSky.swap(held);
    heldSkyListEnd.swap(ends);

    if (otherViewport) xd3d_pd3dDevice7->SetViewport(&viewport);
    global_PolyDrawMode = drawMode;
    zBufferCmp = cmp;
    d3dZFunc = zFunc;
    zD3D_alphaPoly::locked = batchLocked;
    zD3D_alphaPoly::startvertex = batch[0];
    zD3D_alphaPoly::actvertex = batch[1];
    zD3D_alphaPoly::numberofvertices = batch[2];
    zD3D_alphaPoly::actnov = batch[3];
    // Sends only what the sky changed. The two marker values are no real states and must not reach
    // the device.
    for (int s = 0; s < zD3D_NUM_RENDERSTATES; ++s)
        if (renderStateCache[s] != rs[s] && rs[s] != zD3D_CACHE_UNKNOWN && rs[s] != zD3D_CACHE_FOG_RESEND)
            XD3D_SetRenderState(D3DRENDERSTATETYPE(s), rs[s]);
    // Puts back the markers as well, so states that were due to be sent again still are. It also
    // undoes the fog marks that SetFog(0) made.
    std::memcpy(renderStateCache, rs, sizeof(rs));
    for (int st = 0; st < zD3D_MAX_STAGES; ++st)
        for (int t = 0; t < zRND_TSS_COUNT; ++t)
            if (texStageStateCache[st][t] != tss[st][t] && tss[st][t] != zD3D_CACHE_UNKNOWN)
                SetTextureStageState(unsigned(st), zTRnd_TextureStageState(t), tss[st][t]);
    std::memcpy(texStageStateCache, tss, sizeof(tss));
    for (int st = 0; st < zD3D_MAX_STAGES; ++st) {
        if (stageSurface[st] != surfaces[st]) XD3D_SetTexture(unsigned(st), surfaces[st]);
        stageSurface[st] = surfaces[st];
        stageTexture[st] = textures[st];
    }
    // Set directly and not through SetFog, since the loop above has already restored the device
    // states.
    fogEnabled = fog;
    radialFog = radial;
    zBias = bias;
    lastAppliedMode = mode;
    lastMaterial = material;
    releasingSky = 0;
}

// Objects are bucketed by depth, and each bucket is kept sorted from far to near. A null object or
// a depth of exactly 0 is ignored. The list stores the pointer and uses the object's own next
// field, so an object must stay alive until drawn and can be in one bucket only.
void zCRnd_D3D::AddAlphaSortObject(zCRndAlphaSortObject* object) {
    if (!object || object->zvalue == 0) return;
    // With a scale of 0.256, a depth of 500 goes to bucket 128. Negative depths end up in bucket
    // 0, indices past the end in the last bucket.
    int bucket = int(std::floor(object->zvalue * alphaSortScale));
    if (bucket < 0) bucket = 0;
    if (bucket > zD3D_NUM_SORT_BUCKETS - 1) bucket = zD3D_NUM_SORT_BUCKETS - 1;
    zCRndAlphaSortObject** link = &alphaSortBuckets[bucket];
    // The strict compare puts a new object ahead of those with equal depth: 200 added to 300, 200,
    // 100 lands right after 300 and is drawn before the older 200.
    while (*link && (*link)->zvalue > object->zvalue)
        link = &(*link)->next;
    object->next = *link;
    *link = object;
}

// Draws from the last bucket to the first, so far objects come before near ones as blending needs.
// While holdingSky is set, alpha polygons are copied to heldSky instead. Afterwards the states the
// alpha polygons may have changed are set back for opaque drawing.
void zCRnd_D3D::RenderAlphaSortList() {
    global_PolyDrawMode = polyDrawMode;
    SetTexture(0, nullptr);
    const size_t heldBefore = heldSky.size();
    int index = 0;
    for (int b = zD3D_NUM_SORT_BUCKETS - 1; b >= 0; b--) {
        while (alphaSortBuckets[b]) {
            zCRndAlphaSortObject* obj = alphaSortBuckets[b];
            alphaSortBuckets[b] = obj->next;
            if (holdingSky && obj->IsAlphaPoly() && global_PolyDrawMode == zRND_DRAW_MATERIAL) {
                // at the far plane, behind whatever writes depth before it is drawn
                zD3D_alphaPoly held = *static_cast<zD3D_alphaPoly*>(obj);
                held.next = nullptr;
                // Depth 1.0 passes LESS_EQUAL where the buffer still has its cleared 1.0, and
                // fails where something nearer, say 0.9, was written.
                held.zFunc = zRND_ZBUFFER_CMP_LESS_EQUAL;
                for (int i = 0; i < held.numVert; i++)
                    held.vert[i].z = 1.0f;
                heldSky.push_back(held);
                heldSkyListEnd.push_back(0);
                obj->next = nullptr;
                continue;
            }
            if (holdingSky) {
                // what cannot be held is drawn in its place, after what is held
                holdingSky = 0;
                ReleaseHeldSky();
            }
            // The link stays while the object draws: an alpha polygon batches with those behind it.
            obj->Draw(index++);
            obj->next = nullptr;
        }
    }
    // Marks the last polygon held by this call as the end of its list, for the linking in
    // ReleaseHeldSky. If the sky was released on the way, heldSky is empty and the test fails, so
    // back() is not called on an empty vector.
    if (heldSky.size() > heldBefore) heldSkyListEnd.back() = 1;
    xd3d_numAlphaPolys = 0;
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
    bool known;
    const uint32_t zf = zD3D_ZFuncOf(int(zBufferCmp), known);
    if (known)
        d3dZFunc = zf;
    else
        zD3D_Warn("X: FlushPolys: Not supported z function !");
    XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, d3dZFunc);
    XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_CURRENT);
    const uint32_t address = texWrapEnabled ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    SetTextureStageState(0, zRND_TSS_ADDRESSU, address);
    SetTextureStageState(0, zRND_TSS_ADDRESSV, address);
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    SetTexture(0, nullptr);
    // The states set above replace what the last material had set up, so it no longer counts as
    // current.
    lastMaterial = nullptr;
}
