// The render pass of the spatial tree: indoor frames culled by sectors and portals, outdoor
// frames walked front to back against the frustum and the horizon, then the gathered lights
// and vobs (near ones drawn at once, fading ones through the renderer's alpha pass).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zBspTree_PolyQueue.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

// State shared by every stage of a frame: the tree being drawn, the horizon, the light lists of
// the current leaf and the counters. Render sets activeTree at its start and clears it at its end,
// so helpers that go through Tree() must run between those two points.
zTBspRenderState bspRender;

// A column stands for four pixels: a width of 800 gives 200 columns and 201 entries, while a zero
// or negative width gives 0 columns and a single entry. Both arrays are overwritten, so a horizon
// built earlier is lost and has to be filled again.
void zTBspRenderState::SizeHorizon(int viewportWidth) {
    numHorizonColumns = std::max(0, viewportWidth) / 4;
    // One more than the columns: the portal horizon fills width / 4 inclusive.
    horizonY.assign(size_t(numHorizonColumns) + 1, 0.0f);
    horizonZ.assign(size_t(numHorizonColumns) + 1, 0.0f);
}

// ---- alpha vobs ----

namespace {
zCRndFramePool<zCRndAlphaSortObject_Vob> s_alphaVobList(zCRndAlphaSortObject_Vob::zMAX_ALPHA_VOBS);
// The largest number of entries handed out since the start. It is not lowered by ClearList, which
// walks up to it and so also reaches entries that a busier earlier frame left holding a vob.
int s_alphaVobsHighWater = 0;
bool s_tooFewAlphaVobsReported = false;
} // namespace
int zCRndAlphaSortObject_Vob::s_currentAlphaVob = 0;

zCRndAlphaSortObject_Vob::~zCRndAlphaSortObject_Vob() {
    if (vob) vob->Release();
}

// Hands out the next entry of the pool and drops a vob that its last use left behind, so the
// caller can store a new one with its own reference. The depth in zvalue is not reset; the caller
// has to set it. Going past the limit is reported once and the count goes on.
zCRndAlphaSortObject_Vob* zCRndAlphaSortObject_Vob::GetFreeAlphaVob() {
    if (s_currentAlphaVob >= zMAX_ALPHA_VOBS && !s_tooFewAlphaVobsReported) {
        s_tooFewAlphaVobsReported = true;
        zERR_FAULT("D: RNDMAN: too few alphaVOBs!");
    }
    zCRndAlphaSortObject_Vob* o = s_alphaVobList.At(s_currentAlphaVob++);
    s_alphaVobsHighWater = std::max(s_alphaVobsHighWater, s_currentAlphaVob);
    if (o->vob) {
        o->vob->Release();
        o->vob = nullptr;
    }
    o->next = nullptr;
    o->alpha = 1.0f;
    return o;
}

// Gives back every reference still held, for instance by entries that were queued but not drawn,
// and starts again at the first entry. The entries themselves stay in the pool.
void zCRndAlphaSortObject_Vob::ClearList() {
    for (int i = s_alphaVobsHighWater - 1; i >= 0; --i) {
        zCRndAlphaSortObject_Vob* o = s_alphaVobList.At(i);
        if (o->vob) o->vob->Release();
        o->vob = nullptr;
    }
    s_currentAlphaVob = 0;
}

// Draws the vob with its fade and then gives up the reference that RenderVobList took for it, so a
// second call on the same entry does nothing. Without a renderer it returns early and the
// reference stays until the entry is reused or cleared.
void zCRndAlphaSortObject_Vob::Draw(int) {
    if (!vob || !zrenderer) return;
    zTRenderContext ctx;
    ctx.clipFlags = 0x3F;
    ctx.vob = vob;
    ctx.world = vob->GetHomeWorld();
    ctx.cam = zCCamera::activeCam;
    const unsigned long ref = zrenderer->GetAlphaReference();
    zrenderer->SetZBias(vob->zbias);
    // The fade goes from 0 .. 1 to 0 .. 255: 0.5 gives 127.5, which rounds to 128. It travels
    // through the render manager's global fields, which is why they are put back to 255 and no
    // blending straight after the vob is drawn; otherwise the next vob would inherit them.
    zrenderMan.vobAlpha = int(std::lround(alpha * 255));
    zrenderMan.vobAlphaBlendFunc = zRND_ALPHA_FUNC_BLEND;
    vob->Render(ctx);
    zrenderMan.vobAlpha = 255;
    zrenderMan.vobAlphaBlendFunc = zRND_ALPHA_FUNC_NONE;
    zrenderer->SetAlphaReference(ref);
    vob->Release();
    vob = nullptr;
}

// ---- helpers ----

namespace {

zCBspTree* Tree() {
    return bspRender.activeTree;
}

// The eye for distance and side tests is the vob the camera is attached to; the camera's own
// position serves as a fallback. The portal code uses activeCamPos directly instead.
zVEC3 CamVobPos() {
    zCCamera* cam = zCCamera::activeCam;
    return cam && cam->connectedVob ? cam->connectedVob->GetPositionWorld() : zCCamera::activeCamPos;
}

zVEC3 CamForward() {
    zCCamera* cam = zCCamera::activeCam;
    return cam && cam->connectedVob ? cam->connectedVob->GetAtVectorWorld() : zVEC3(0, 0, 1);
}

bool IsDecalLike(zCVisual* v) {
    const zSTRING& n = v->_GetClassDef()->GetClassName();
    return n == "zCDecal" || n == "zCParticleFX" || n == "zCQuadMark" || n == "zCPolyStrip";
}

void GatherLights(zCBspLeaf* leaf) {
    for (int i = leaf->lightList.GetNum() - 1; i >= 0; --i) {
        zCVobLight* l = leaf->lightList[i];
        // The list is read from its end and left at the first static light that has nothing to
        // show. Lights that must be gathered therefore have to stand behind such static ones;
        // whatever lies before that point is not looked at.
        if (l->lightData.lightStatic && !l->GetVisual() && !l->lightData.lensflareFX &&
            !zCVobLight::renderLightVisuals)
            break;
        // A light that reaches several leaves is in the list of each, and the frame stamp lets it
        // into renderLights once.
        if (l->lastRenderFrame == bspFrameCtr) continue;
        l->lastRenderFrame = bspFrameCtr;
        Tree()->renderLights.InsertEnd(l);
    }
}

void AddVobsToRenderList(zCBspLeaf* leaf, const zTBBox2D* box) {
    zCCamera* cam = zCCamera::activeCam;
    for (zCVob* v : leaf->vobList) {
        // A vob that spans several leaves turns up in each of them; the stamp keeps it from being
        // gathered, and later drawn, more than once. A null box means there is no portal to test
        // against, so the vob is taken as it is.
        if (v->lastRenderFrame == bspFrameCtr) continue;
        v->lastRenderFrame = bspFrameCtr;
        if (!box || cam->ScreenProjectionTouchesPortal(v->bbox3D, *box)) Tree()->renderVobs.InsertEnd(v);
    }
    GatherLights(leaf);
}

// Whether a screen rectangle (top row, columns, depth) rises above the horizon.
bool RectAboveHorizon(float minY, int left, int right, float depth) {
    const zTBspRenderState& h = bspRender;
    // Rows grow downwards, so a smaller value is higher on the screen. A rectangle whose top lies
    // above the highest point of the horizon is visible whatever columns it covers, which settles
    // many cases without a look at the columns.
    if (minY < h.horizonMinY) return true;
    const int last = h.numHorizonColumns - 1;
    // Columns off the left or right edge are cut to the valid range, and a rectangle wholly
    // outside it counts as hidden. With no columns at all, last is -1 and the second test returns
    // before either array is read.
    if (left < 0) left = 0;
    if (left > last) return false;
    if (right > last) right = last;
    if (right < 0) return false;
    // A horizon piece farther away than the rectangle cannot hide it. Three columns are sampled
    // for this, the two ends and the middle, rather than all of them.
    if (h.horizonZ[size_t(right)] > depth || h.horizonZ[size_t(left)] > depth ||
        h.horizonZ[size_t((left + right) / 2)] > depth)
        return true;
    // The right column is left out: with left 10 and right 13, columns 10, 11 and 12 are tested.
    // Touching the horizon counts as visible, and one open column is enough.
    for (int c = left; c < right; c++)
        if (minY <= h.horizonY[size_t(c)]) return true;
    return false;
}

void AddVobsToRenderListOutdoor(zCBspLeaf* leaf) {
    const zVEC3 cp = CamVobPos(), fwd = CamForward();
    for (zCVob* v : leaf->vobList) {
        if (v->lastRenderFrame == bspFrameCtr) continue;
        // A vob standing on a sector's ground is left to the sector variant of this function,
        // zCBspTree::AddVobsToRenderListOutdoor, which tests it against the portal box. It stays
        // unstamped here so that the other one can still take it.
        if (v->groundPoly && v->groundPoly->material && v->groundPoly->material->bspSectorFront) continue;
        if (!v->visual || !v->showVisual || v->visualAlpha == 0) continue;
        if (v->isAmbient && !zCWorld::s_bAmbientVobsEnabled) continue;
        zTBBox2D r;
        v->GetScreenBBox2D(r);
        const float top = std::max(r.mins.y, 1.0f);
        // Pixels become horizon columns, with the right end rounded up by half a column: a box
        // from 100 to 203 gives left 25 and right 51 (50.75 + 0.5, rounded). The depth is measured
        // along the view direction, the same measure the horizon keeps.
        const int left = int(std::lround(r.mins.x / 4)), right = int(std::lround(r.maxs.x / 4 + 0.5f));
        const float depth = (v->GetPositionWorld() - cp) * fwd;
        if (!RectAboveHorizon(top, left, right, depth)) continue;
        v->lastRenderFrame = bspFrameCtr;
        Tree()->renderVobs.InsertEnd(v);
    }
    GatherLights(leaf);
}

// Calls fn for each leaf below the node by running over its leaf array, without descending and
// without further frustum tests. It suits nodes already known to lie wholly in view; a leaf is
// passed on directly.
void ForEachLeaf(zCBspBase* node, void (*fn)(zCBspLeaf*, int), int arg) {
    if (!node) return;
    if (node->IsLeaf()) {
        fn(static_cast<zCBspLeaf*>(node), arg);
        return;
    }
    auto* n = static_cast<zCBspNode*>(node);
    for (int i = 0; i < n->numLeafs; i++)
        fn(n->leafList + i, arg);
}

void AddVobsToRenderListSubtree(zCBspBase* node, int clipFlags) {
    if (!node) return;
    const bool outdoor = Tree()->bspTreeMode == zBSP_MODE_OUTDOOR;
    if (node->IsLeaf()) {
        auto* leaf = static_cast<zCBspLeaf*>(node);
        if (outdoor)
            AddVobsToRenderListOutdoor(leaf);
        else
            AddVobsToRenderList(leaf, nullptr);
        return;
    }
    auto* n = static_cast<zCBspNode*>(node);
    // While clip planes remain, each inner node is tested and a node outside drops everything
    // below it. With flags of 0 the node is known to be in view, and its leaf array is walked
    // without more tests.
    if (clipFlags > 0) {
        int mask = clipFlags;
        if (zCCamera::activeCam->BBox3DInFrustum(n->bbox3D, mask) == zCAM_CLIP_OUTSIDE) return;
        AddVobsToRenderListSubtree(n->front, mask);
        AddVobsToRenderListSubtree(n->back, mask);
        return;
    }
    for (int i = 0; i < n->numLeafs; i++)
        AddVobsToRenderListSubtree(n->leafList + i, 0);
}

// ---- indoor ----

void RenderLeafIndoor(zCBspLeaf* leaf, int clipFlags) {
    // A leaf is drawn if it was stamped for this frame, either by the activation of a sector or by
    // the fallback in RenderIndoorFrame. Leaves of sectors not seen through any portal keep an old
    // stamp and end here.
    if (leaf->activationFrame != bspFrameCtr) return;
    const zTBBox2D* box = nullptr;
    zCBspTree* tree = Tree();
    // 0xFFFF means that no sector activated the leaf, so box stays null and no portal test is
    // made. Otherwise the sector's screen box limits both the leaf as a whole and the vobs in it.
    if (leaf->activationSector != 0xFFFF && leaf->activationSector < tree->sectorList.GetNum()) {
        box = &tree->sectorList[leaf->activationSector]->activeBox;
        if (!zCBspTree::s_showPortals &&
            !zCCamera::activeCam->ScreenProjectionTouchesPortalRough(leaf->bbox3D, *box))
            return;
    }
    AddVobsToRenderList(leaf, box);
    // The light lists in bspRender hold one leaf at a time, and this call replaces those of the
    // leaf before. It therefore has to come before the leaf's polygons are rendered.
    zCBspTree::CollectNodeLights(leaf);
    for (int i = 0; i < leaf->numPolys; i++) {
        zCPolygon* p = leaf->polyList[i];
        // The list is left at its first portal, so ordinary polygons must stand before the
        // portals; one placed behind a portal would not be drawn.
        if (p->flags.portalType != 0) break;
        zCPolyRender::RenderPoly(p, clipFlags & 0xF);
    }
    bspRender.leafsRendered++;
}

void RenderLeafIndoorCb(zCBspLeaf* leaf, int mask) {
    RenderLeafIndoor(leaf, mask);
}

// Walks down while a box cuts the frustum. A box wholly inside has all its leaves drawn with no
// clipping, and one outside is dropped. The front child goes first whichever side the camera is
// on, since no horizon is in use indoors and the culling does not depend on the order.
void RenderIndoor(zCBspBase* node, int clipFlags) {
    if (!node) return;
    int mask = clipFlags;
    const zTCam_ClipType c = zCCamera::activeCam->BBox3DInFrustum(node->bbox3D, mask);
    if (c == zCAM_CLIP_OUTSIDE) return;
    if (c == zCAM_CLIP_INSIDE) {
        ForEachLeaf(node, RenderLeafIndoorCb, 0);
        return;
    }
    if (node->IsLeaf()) {
        RenderLeafIndoor(static_cast<zCBspLeaf*>(node), mask);
        return;
    }
    auto* n = static_cast<zCBspNode*>(node);
    RenderIndoor(n->front, mask);
    RenderIndoor(n->back, mask);
}

// The sector the polygon below (or, through a portal, above) the camera belongs to.
zCBspSector* FindIndoorStartSector(zCBspTree& tree, int& hitSomething, int& index) {
    const zVEC3 cp = CamVobPos();
    zVEC3 hit;
    zCPolygon* poly = nullptr;
    hitSomething = 0;
    index = 0xFFFF;
    if (!tree.TraceRay(cp, cp + zVEC3(0, -500000, 0), 0x60, hit, poly, nullptr)) poly = nullptr;
    // A portal right below the camera does not tell which sector it is in, so a second ray goes up
    // instead. If neither ray gives a polygon, no sector is found and the caller draws without
    // sectors.
    if (poly && poly->flags.portalType != 0) {
        poly = nullptr;
        if (!tree.TraceRay(cp, cp + zVEC3(0, 500000, 0), 0x60, hit, poly, nullptr)) poly = nullptr;
    }
    if (!poly) return nullptr;
    hitSomething = 1;
    int idx = poly->flags.sectorIndex;
    if (idx == 0xFFFF) return nullptr;
    // On an ordinary polygon an index from 0x8000 up names a pair of portal polygons rather than a
    // sector: 0x8003 gives k = 3, the polygons 6 and 7. The side of the first one's plane that the
    // camera is on then decides whose sector counts. A pair beyond the end of the list gives no
    // sector.
    if (poly->flags.portalType == 0 && idx >= 0x8000) {
        const int k = idx & 0x7FFF;
        if (2 * k + 1 >= tree.portalPolys.GetNum()) return nullptr;
        zCPolygon* a = tree.portalPolys[2 * k];
        zCPolygon* b = tree.portalPolys[2 * k + 1];
        idx = (a->polyPlane.normal * cp - a->polyPlane.distance < 0) ? a->flags.sectorIndex
                                                                     : b->flags.sectorIndex;
    }
    index = idx;
    return idx < tree.sectorList.GetNum() ? tree.sectorList[idx] : nullptr;
}

zTBBox2D ViewportBox() {
    const zCCamera* cam = zCCamera::activeCam;
    zTBBox2D b;
    b.mins = zVEC2(cam->vpXMin, cam->vpYMin);
    b.maxs = zVEC2(cam->vpXMax, cam->vpYMax);
    return b;
}

// Has to run before the start sector is activated: RenderOutdoorFrame looks at the outdoor portals
// right after the activation, and entries of the frame before would make it draw the outdoors
// without a view of them.
void ResetSectorCounters() {
    zCBspSector::s_startPointOutdoor = 0;
    zCBspSector::s_sectorsRendered = 0;
    zCBspSector::s_activeOutdoorPortals.EmptyList();
    zCBspSector::s_activeSectorList.EmptyList();
}

void RenderIndoorFrame(zCBspTree& tree) {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (sky) sky->RenderSkyPre();
    bspRender.horizonActive = 0;
    int hitSomething = 0, index = 0xFFFF;
    zCBspSector* start = FindIndoorStartSector(tree, hitSomething, index);
    ResetSectorCounters();
    if (start) {
        start->ActivateSectorRecIndoor(ViewportBox(), nullptr, 0);
    } else {
        // Without a start sector every leaf is stamped and marked as belonging to none, so the
        // whole tree is drawn with the frustum as its only limit.
        for (int i = 0; i < tree.numLeafs; i++) {
            tree.leafs[i].activationFrame = bspFrameCtr;
            tree.leafs[i].activationSector = 0xFFFF;
        }
        // A tree made of a single leaf may have no leaf array; its root is then stamped by hand,
        // or the loop above would leave it out and nothing would be drawn.
        if (!tree.leafs && tree.root && tree.root->IsLeaf()) {
            auto* leaf = static_cast<zCBspLeaf*>(tree.root);
            leaf->activationFrame = bspFrameCtr;
            leaf->activationSector = 0xFFFF;
        }
    }
    if (zrenderer) {
        const bool vertexMode =
            (zrenderer->HasCapability(zRND_CAP_VERTEX_BUFFERS) && zCRenderManager::s_useRendererTNL) ||
            !tree.lightmapped;
        zrenderer->SetRenderMode(vertexMode ? zRND_RENDER_MODE_VERTLIGHT : zRND_RENDER_MODE_TWOPASS_TEXTURE);
    }
    zCBspBase* root = tree.GetRoot();
    if (!root) return;
    int mask = 0x3F;
    const zTCam_ClipType c = zCCamera::activeCam->BBox3DInFrustum(root->bbox3D, mask);
    if (c == zCAM_CLIP_OUTSIDE) return;
    if (c == zCAM_CLIP_INSIDE) {
        ForEachLeaf(root, RenderLeafIndoorCb, 0);
    } else if (root->IsLeaf()) {
        RenderLeafIndoor(static_cast<zCBspLeaf*>(root), mask);
    } else {
        // The root's box has just been tested, so the walk starts at its children and takes over
        // the mask from that test.
        RenderIndoor(static_cast<zCBspNode*>(root)->front, mask);
        RenderIndoor(static_cast<zCBspNode*>(root)->back, mask);
    }
}

// ---- outdoor ----

void InitHorizonOutdoor() {
    const zCCamera* cam = zCCamera::activeCam;
    // The horizon starts at the bottom row of the viewport and infinitely near in effect, so
    // nothing is hidden yet: with the bottom at 599, a box whose top is at row 300 passes the
    // first test in RectAboveHorizon. The arrays must be sized before they are filled.
    bspRender.SizeHorizon(cam->vpWidth);
    const float bottom = std::round(cam->vpYMax);
    std::fill(bspRender.horizonY.begin(), bspRender.horizonY.end(), bottom);
    std::fill(bspRender.horizonZ.begin(), bspRender.horizonZ.end(), -99999.0f);
    bspRender.horizonMinY = bottom;
}

void RenderNodeOutdoor(zCBspLeaf* leaf, int clipFlags);

// Walks the tree front to back, which the horizon relies on: near occluders must have raised it
// before farther nodes are tested against it. The nearer child is handled by recursion and the
// farther one by the loop, which keeps the stack shallow on that side.
void RenderOutdoor(zCBspBase* node, int clipFlags, int gatherVobs) {
    zCCamera* cam = zCCamera::activeCam;
    zCBspTree* tree = Tree();
    const zVEC3 cp = CamVobPos();
    while (node) {
        if (clipFlags > 0) {
            zTBBox3D b = node->bbox3D;
            const float rootTop = tree->GetRoot()->bbox3D.maxs.y;
            // The box is stretched up to the eye's height, though not above the top of the tree,
            // before the frustum test. With a node top of 200, an eye at 1000 and a tree top of
            // 5000 it is tested up to 1000; with a tree top of 600, up to 600. A node below the
            // view thus stays in the walk while the space above it is seen.
            b.maxs.y = std::max(b.maxs.y, std::min(cp.y, rootTop));
            if (cam->BBox3DInFrustum(b, clipFlags) == zCAM_CLIP_OUTSIDE) return;
        }
        // The plane faces the camera, so behind it means beyond the vob distance. From there down
        // no vobs are gathered, but the polygons are still drawn.
        if (gatherVobs &&
            node->bbox3D.ClassifyToPlane(tree->vobFarPlane, tree->vobFarPlaneSignbits) == zPLANE_BEHIND)
            gatherVobs = 0;
        // Nodes with fewer than four polygons skip the horizon test. A node that fails it loses
        // its vobs and lights along with its polygons, because gathering comes later.
        if (node->numPolys >= 4 && !zCPolyRender::BBox3DVisibleAboveHorizon(node->bbox3D, clipFlags > 0))
            return;
        if (node->IsLeaf()) {
            auto* leaf = static_cast<zCBspLeaf*>(node);
            // Vobs are gathered before the leaf's own, unstretched box is tested. A leaf just
            // below the view therefore still delivers its vobs, although its polygons are skipped.
            if (gatherVobs) AddVobsToRenderListSubtree(leaf, clipFlags);
            if (clipFlags > 0 && cam->BBox3DInFrustum(leaf->bbox3D, clipFlags) == zCAM_CLIP_OUTSIDE) return;
            RenderNodeOutdoor(leaf, clipFlags);
            return;
        }
        auto* n = static_cast<zCBspNode*>(node);
        // The eye's side of the plane decides which child is nearer; an eye exactly on the plane
        // counts as behind. NextLeafInWalk makes the same comparison and should be changed along
        // with this one.
        const bool front = n->plane.normal * cp > n->plane.distance;
        RenderOutdoor(front ? n->front : n->back, clipFlags, gatherVobs);
        node = front ? n->back : n->front;
    }
}

} // namespace

// The portal fade rule; 1 when the sector behind is to be activated. alpha receives 0 .. 255.
int zCBspTree::PortalFade(const zCPolygon* portal, std::uint8_t& alpha) {
    const zVEC3 cp = zCCamera::activeCamPos;
    const int type = portal->flags.portalType;
    zVEC3 ref = portal->vertex[0]->position;
    // Type 2 is measured from the middle between corners 0 and 2, the centre of a rectangular
    // portal; the other types use their first corner.
    if (type == 2 && portal->polyNumVert > 2)
        ref = (portal->vertex[0]->position + portal->vertex[2]->position) * 0.5f;
    const float d2 = (ref - cp).Length2();
    // Type 3 does not fade: it stays opaque, and the sector behind it is opened up to a distance
    // of 4000.
    if (type == 3) {
        alpha = 255;
        return d2 <= 4000.0f * 4000.0f ? 1 : 0;
    }
    // Up to the near distance the portal is fully clear, beyond the far one it is opaque and the
    // sector stays closed. The blend in between runs over squared distances: type 1 at 1500 gives
    // (2250000 - 1440000) * 255 / 1800000 = 114.75, so alpha is 115, where a linear blend would
    // give about 128.
    const float nearD = type == 1 ? 1200.0f : 4000.0f, farD = type == 1 ? 1800.0f : 5500.0f;
    const float n2 = nearD * nearD, f2 = farD * farD;
    if (d2 > f2) {
        alpha = 255;
        return 0;
    }
    if (d2 < n2) {
        alpha = 0;
        return 1;
    }
    alpha = std::uint8_t(std::lround((d2 - n2) * 255.0f / (f2 - n2)));
    return 1;
}

namespace {

// The leaf's polygons lie anywhere in memory, and each one's corners further away again: the
// polygon a few places ahead is fetched, then its corner arrays, then its corners, so that they
// are in the cache when the pipeline reaches them (only loads, nothing changes). A polygon whose
// place in the tree's corner cache was queued in the frame before likely needs no corner read.
// The corners are fetched only where the engine clips and projects: where the device does, the
// tree's cache holds them and fetching them cost more than it saved. (The helpers are forced
// inline: one that only loads and prefetches counts as free of effects, and its calls go.)
constexpr int kPolyAhead = 32, kArraysAhead = 4, kCornersAhead = 2;

// What the walk reads of every polygon lies in its first line.
[[gnu::always_inline]] inline void PrefetchPoly(const zCPolygon* p) {
    __builtin_prefetch(p);
}

// Whether the place's corners are likely to come from the tree's cache.
bool CachedLikely(const zCBspTree::zTQueuedCornerCache& c, std::ptrdiff_t place) {
    // A place of -1 means that the polygon has none. The stamp has to be that of the frame
    // directly before; an older one does not count.
    return place >= 0 && c.places[std::size_t(place)].stamp == bspFrameCtr - 1;
}

[[gnu::always_inline]] inline void
PrefetchCornerArrays(const zCPolygon* p, const zCBspTree::zTQueuedCornerCache& c, std::ptrdiff_t place) {
    if (CachedLikely(c, place)) return;
    __builtin_prefetch(p->vertex);
    __builtin_prefetch(p->feature);
    if (const zCVertFeature* own = p->GetOwnFeatureBlock()) {
        __builtin_prefetch(own);
        if (p->polyNumVert > 2) __builtin_prefetch(reinterpret_cast<const char*>(own) + 64);
    }
}

[[gnu::always_inline]] inline void
PrefetchCorners(const zCPolygon* p, const zCBspTree::zTQueuedCornerCache& c, std::ptrdiff_t place) {
    if (!p->vertex || CachedLikely(c, place)) return;
    for (int i = 0; i < p->polyNumVert && i < 4; i++)
        __builtin_prefetch(p->vertex[i]);
}

// The leaf the walk reaches after this one when nothing on the way is culled (front to back
// from the eye, as RenderOutdoor goes), or null after the last.
const zCBspLeaf* NextLeafInWalk(const zCBspLeaf* leaf, const zVEC3& cp) {
    const zCBspBase* at = leaf;
    // Climbs until it leaves a near side whose far side is still to come, then goes down to the
    // nearest leaf there, taking the other child where one is missing. The result is used for
    // fetching ahead and nothing else, so a guess that culling proves wrong costs time but does
    // not change the picture.
    for (const zCBspNode* up = at->parent; up; at = up, up = up->parent) {
        const bool front = up->plane.normal * cp > up->plane.distance;
        if (at != (front ? up->front : up->back)) continue; // came back from the far side
        const zCBspBase* d = front ? up->back : up->front;
        if (!d) continue;
        while (!d->IsLeaf()) {
            const auto* n = static_cast<const zCBspNode*>(d);
            const bool f = n->plane.normal * cp > n->plane.distance;
            const zCBspBase* nearer = f ? n->front : n->back;
            d = nearer ? nearer : (f ? n->back : n->front);
            if (!d) return nullptr;
        }
        return static_cast<const zCBspLeaf*>(d);
    }
    return nullptr;
}

// Works through the leaf's list: ordinary polygons are drawn or queued, ghost occluders raise the
// horizon without being drawn, and portals seen from outside fade and open the sector behind them.
// Everything about the next leaf and the places ahead serves the cache alone.
void RenderNodeOutdoor(zCBspLeaf* leaf, int clipFlags) {
    bspRender.leafsRendered++;
    zCBspTree::CollectNodeLights(leaf);
    const int mask = clipFlags & 0xF;
    const zVEC3 cp = zCCamera::activeCamPos;
    const int num = leaf->numPolys;
    zCPolygon* const* list = leaf->polyList;
    // the leaf's run in the tree's polygon list gives each polygon its place in the corner cache
    const zCBspTree* tree = Tree();
    const zCBspTree::zTQueuedCornerCache& cache = tree->queuedCorners;
    // The place of a polygon is its position in the tree's whole list. For a leaf whose list
    // starts 40 entries in, polygon 3 has place 43. If the list is not part of a cache that covers
    // the full run, every place becomes -1 and the corners are not looked up.
    const std::ptrdiff_t base = tree->treePolys && list ? list - tree->treePolys : -1;
    const bool placed = base >= 0 && base + num <= std::ptrdiff_t(cache.NumPlaces());
    auto place = [&](int i) { return placed ? base + i : std::ptrdiff_t(-1); };
    // Fetching a leaf's polygons only once it is reached leaves its first ones to wait (a leaf
    // holds from a few to about a hundred). The next leaf's list and places are asked for now,
    // its polygons halfway through this leaf.
    const zCBspLeaf* next = NextLeafInWalk(leaf, zCCamera::activeCamPos);
    const int nextNum = next && next->polyList ? std::min(next->numPolys, kPolyAhead) : 0;
    if (nextNum > 0) {
        // every line of them (eight to a line)
        for (int k = 0; k < nextNum; k += 8)
            __builtin_prefetch(next->polyList + k);
        __builtin_prefetch(next->polyList + nextNum - 1);
        const std::ptrdiff_t at = tree->treePolys ? next->polyList - tree->treePolys : -1;
        // The comparison is strict because the entry after the run is fetched too: the list of
        // places has one more entry than there are polygons, and the start of the next place marks
        // the end of the last one.
        if (at >= 0 && at + nextNum < std::ptrdiff_t(cache.places.size())) {
            for (int k = 0; k < nextNum; k += 8)
                __builtin_prefetch(&cache.places[std::size_t(at + k)]);
            __builtin_prefetch(&cache.places[std::size_t(at + nextNum)]);
        }
    }
    const int nextAt = num / 2;
    const bool corners = !bspRender.rendererTNL;
    // where the device transforms, a polygon queued as in the frame before takes no call
    const bool queued = bspRender.rendererTNL && tree;
    const bool keepable = zPolyQueue::LightKeepable();
    for (int i = 0; i < num && i < kPolyAhead; i++)
        PrefetchPoly(list[i]);
    for (int i = 0; corners && i < num && i < kArraysAhead; i++)
        PrefetchCornerArrays(list[i], cache, place(i));
    // An empty leaf does not enter the loop below and so would not reach the halfway point where
    // the next leaf's polygons are fetched; it is done here instead.
    if (num == 0)
        for (int k = 0; k < nextNum; k++)
            PrefetchPoly(next->polyList[k]);
    for (int i = 0; i < num; i++) {
        if (i == nextAt)
            for (int k = 0; k < nextNum; k++)
                PrefetchPoly(next->polyList[k]);
        if (i + kPolyAhead < num) {
            PrefetchPoly(list[i + kPolyAhead]);
            // the place is read where the corners are looked up in the tree's cache
            if (queued && placed) __builtin_prefetch(&cache.places[std::size_t(base + i + kPolyAhead)]);
        }
        if (corners && i + kArraysAhead < num)
            PrefetchCornerArrays(list[i + kArraysAhead], cache, place(i + kArraysAhead));
        if (corners && i + kCornersAhead < num)
            PrefetchCorners(list[i + kCornersAhead], cache, place(i + kCornersAhead));
        zCPolygon* p = list[i];
        // A polygon cut by several leaves appears in each of their lists; this keeps it from being
        // handled twice in a frame.
        if (p->lastTimeDrawn == bspFrameCtr) continue;
        // The first sector polygon that is not a portal ends the leaf, so outdoor polygons and
        // portals have to stand before it. The sector polygons are drawn when their sector is
        // active.
        if (p->flags.sectorPoly && p->flags.portalType == 0) break;
        if (p->flags.portalType == 0) {
            if (queued && !p->flags.occluder)
                zPolyQueue::RenderPolyQueued(p, int(place(i)), keepable);
            else
                zCPolyRender::RenderPoly(p, mask, int(place(i)));
            continue;
        }
        p->lastTimeDrawn = bspFrameCtr;
        // A ghost occluder is clipped and projected just to raise the horizon. Both steps must
        // succeed first, since UpdateHorizonByPoly reads the projected corners.
        if (p->flags.ghostOccluder) {
            if (p->ClipToFrustum_Occluder(mask) && zCPolyRender::TransformProject(p))
                zCPolyRender::UpdateHorizonByPoly(p);
            continue;
        }
        zCMaterial* m = p->material;
        // What remains are portals that lead from the outdoors into a sector: no sector in front,
        // one behind, and the eye strictly on the front side of the plane.
        if (!m || m->bspSectorFront || !m->bspSectorBack) continue;
        if (!(p->polyPlane.normal * cp > p->polyPlane.distance)) continue;
        std::uint8_t alpha = 0;
        const int visible = zCBspTree::PortalFade(p, alpha);
        // The fade is written into the material, so it must be set afresh for each portal before
        // that portal is drawn.
        m->color.alpha = alpha;
        if (!visible) {
            // Beyond its far distance the portal is an ordinary wall.
            p->lastTimeDrawn--;
            m->alphaFunc = zRND_ALPHA_FUNC_NONE;
            const std::uint8_t type = p->flags.portalType;
            // The type is cleared just for the call, so that the portal is drawn like a wall. It
            // must be restored: with a type of 0 the next frame would take the polygon for an
            // ordinary one and the sector would no longer open.
            p->flags.portalType = 0;
            zCPolyRender::RenderPoly(p, mask);
            p->flags.portalType = type;
            continue;
        }
        // A portal wholly outside the frustum shows nothing of its sector, so the sector is not
        // activated.
        if (!p->ClipToFrustum(mask)) continue;
        // With an alpha of 0 or 1 the portal itself is not drawn, but its corners are still
        // projected, because the screen box below is made from them.
        if (alpha > 1) {
            zCPolyRender::TransformProjectLight(p);
            m->alphaFunc = zRND_ALPHA_FUNC_BLEND;
            if (zrenderer) zrenderer->DrawPoly(p);
        } else {
            zCPolyRender::TransformProject(p);
        }
        const zTBBox2D r = zCBspTree::GetPolyScreenBBox2D(p);
        // The portal's box on the screen is the window through which the sector is seen. The
        // sector is drawn at once, before the rest of the leaf.
        m->bspSectorBack->ActivateSectorRec(r, nullptr, 0);
        zCBspSector::RenderActiveSectorList();
    }
}

int s_alternateOrderFrames = 2;

void RenderOutdoorFrame(zCBspTree& tree, int& outdoorDrawn) {
    zCCamera* cam = zCCamera::activeCam;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (zrenderer) zrenderer->SetRenderMode(zRND_RENDER_MODE_TWOPASS_TEXTURE);
    const zVEC3 cp = CamVobPos();
    const zVEC3 fwd = CamForward();
    // The far plane for vobs lies vobFarClipZ ahead of the eye and faces back. Looking along +z
    // from z = 100 with a range of 5000, the normal is (0, 0, -1) and the distance -5100; a point
    // at z = 6000 gives -6000, which is behind. The sign bits hold one bit per axis for a
    // component of zero or more, here 3.
    const zVEC3 p = cp + fwd * tree.vobFarClipZ;
    const zVEC3 n = -fwd;
    tree.vobFarPlane.normal = n;
    tree.vobFarPlane.distance = n * p;
    tree.vobFarPlaneSignbits = (n.x >= 0 ? 1 : 0) | (n.y >= 0 ? 2 : 0) | (n.z >= 0 ? 4 : 0);

    zVEC3 hit;
    zCPolygon* poly = nullptr;
    zCBspSector* start = nullptr;
    // The camera starts in a sector if the ground below it is a sector polygon whose material
    // names a front sector. Anything else, including no hit at all, counts as outdoors.
    if (tree.TraceRay(cp, cp + zVEC3(0, -50000, 0), 0x60, hit, poly, nullptr) && poly &&
        poly->flags.sectorPoly && poly->material && poly->material->bspSectorFront)
        start = poly->material->bspSectorFront;
    ResetSectorCounters();
    zCBspSector::s_startPointOutdoor = start ? 0 : 1;
    if (!start) {
        InitHorizonOutdoor();
        if (sky) sky->RenderSkyPre();
        // The flag is raised just for the outdoor walk and lowered after it, so that the horizon
        // does not affect what is drawn later. The horizon must have been filled before.
        bspRender.horizonActive = 1;
        RenderOutdoor(tree.GetRoot(), 0x3F, 1);
        bspRender.horizonActive = 0;
        if (zsound) zsound->SetGlobalReverbPreset(0, 0.0f);
        if (sky) sky->SetCameraLocationHint(zCSkyControler::zTCamLocationHint(0));
        outdoorDrawn = 1;
        return;
    }
    start->ActivateSectorRec(ViewportBox(), nullptr, 0);
    // Some way out is in view from inside. The horizon is then built from those outdoor portals,
    // the sectors are drawn first and the outdoors after them. The portal list is filled by the
    // activation above, so the order matters.
    if (zCBspSector::s_activeOutdoorPortals.GetNum() > 0) {
        zCBspSector::InitHorizonByOutdoorPortals();
        if (sky) sky->RenderSkyPre();
        zCBspSector::RenderActiveSectorList();
        bspRender.horizonActive = 1;
        RenderOutdoor(tree.GetRoot(), 0x3F, 1);
        bspRender.horizonActive = 0;
        if (sky) sky->SetCameraLocationHint(zCSkyControler::zTCamLocationHint(2));
        outdoorDrawn = 1;
    } else {
        // Nothing of the outdoors is seen, so no sky is drawn to cover the old picture. The screen
        // is cleared instead, with the sky's background colour or, without a sky, black.
        if (zrenderer) {
            zCOLOR bg = sky ? sky->GetBackgroundColor() : zCOLOR(0, 0, 0, 255);
            int mode = 2;
            if (zrenderer->GetPolyDrawMode() == zTRnd_PolyDrawMode(3)) {
                bg = zCOLOR(0, 0, 0, 255);
                mode = 3;
            }
            zrenderer->Vid_Clear(bg, mode);
        }
        zCBspSector::RenderActiveSectorList();
        if (sky) sky->SetCameraLocationHint(zCSkyControler::zTCamLocationHint(1));
    }
    (void)cam;
    if (zsound) zsound->SetGlobalReverbPreset(2, 0.6f);
}

} // namespace

// ---- shared pieces ----

void zCBspTree::CollectNodeLights(zCBspBase* node) {
    // Both lists are emptied before any early return, so that an inner node or a leaf without
    // polygons does not keep the lights of the leaf before.
    bspRender.nodeLightsStationary.EmptyList();
    bspRender.nodeLightsMoving.EmptyList();
    if (!node || !node->IsLeaf()) return;
    auto* leaf = static_cast<zCBspLeaf*>(node);
    if (leaf->numPolys == 0) return;
    for (int i = leaf->lightList.GetNum() - 1; i >= 0; --i) {
        zCVobLight* l = leaf->lightList[i];
        // Static lights have to stand at the front of the list: the walk comes from the end and
        // stops at the first one.
        if (l->lightData.lightStatic) break;
        (l->lightData.canMove ? bspRender.nodeLightsMoving : bspRender.nodeLightsStationary).InsertEnd(l);
    }
}

// Bounds the node by a sphere around its centre instead of projecting eight corners. The radius is
// half the approximate diagonal, and the shift on the screen of a point moved by it gives half the
// width and height.
zTBBox2D zCBspTree::GetScreenBBox2D(const zCBspBase* node) {
    zTBBox2D r;
    const zCCamera* cam = zCCamera::activeCam;
    const zVEC3 m = (node->bbox3D.mins + node->bbox3D.maxs) * 0.5f;
    const float rad = (node->bbox3D.maxs - node->bbox3D.mins).LengthApprox() * 0.5f;
    const zVEC3 c = cam->trafoView * m;
    // With the centre behind the camera or almost at it the projection means nothing, so the box
    // is made to cover everything to the right of and below the origin.
    if (c.z <= 2) {
        r.mins = zVEC2(0, 0);
        r.maxs = zVEC2(FLT_MAX, FLT_MAX);
        return r;
    }
    float x, y, x2, y2;
    cam->Project(c, x, y);
    cam->Project(c + zVEC3(-rad, rad, 0), x2, y2);
    const float dx = std::fabs(x - x2), dy = std::fabs(y - y2);
    r.mins = zVEC2(x - dx, y - dy);
    r.maxs = zVEC2(x + dx, y + dy);
    return r;
}

// Needs corners that have been clipped and projected before. With none, the result is an inverted
// box (mins at FLT_MAX, maxs at -FLT_MAX) that contains no point.
zTBBox2D zCBspTree::GetPolyScreenBBox2D(const zCPolygon* poly) {
    zTBBox2D r;
    r.mins = zVEC2(FLT_MAX, FLT_MAX);
    r.maxs = zVEC2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < poly->numClipVert; i++) {
        const zCVertexTransform* t = zCVertexTransform::Of(*poly->clipVert[i]);
        if (!t) continue;
        r.mins.x = std::min(r.mins.x, t->vertScrX);
        r.mins.y = std::min(r.mins.y, t->vertScrY);
        r.maxs.x = std::max(r.maxs.x, t->vertScrX);
        r.maxs.y = std::max(r.maxs.y, t->vertScrY);
    }
    return r;
}

void zCBspTree::AddVobsToRenderListOutdoor(zCBspLeaf* leaf, zCBspSector* sector, const zTBBox2D& box) {
    zCCamera* cam = zCCamera::activeCam;
    for (zCVob* v : leaf->vobList) {
        if (v->lastRenderFrame == bspFrameCtr) continue;
        const bool onSector =
            v->groundPoly && v->groundPoly->material && v->groundPoly->material->bspSectorFront == sector;
        if (!onSector) continue;
        // The stamp is set after this test, so a vob that one portal box misses can still be taken
        // when the sector is seen through another box in the same frame.
        if (!cam->ScreenProjectionTouchesPortal(v->bbox3D, box)) continue;
        v->lastRenderFrame = bspFrameCtr;
        Tree()->renderVobs.InsertEnd(v);
    }
    GatherLights(leaf);
}

// ---- the frame ----

void zCBspTree::Render() {
    zCCamera* cam = zCCamera::activeCam;
    // Without an attached vob nothing is drawn and the frame number does not advance. The code
    // below reads that vob's position without another check.
    if (!cam || !cam->connectedVob) return;
    RebuildIfDirty();
    bspRender.activeTree = this;
    bspRender.rendererTNL =
        zrenderer && zrenderer->HasCapability(zRND_CAP_VERTEX_BUFFERS) && zCRenderManager::s_useRendererTNL
            ? 1
            : 0;
    bspRender.cameraLight = playerLightInt > 50 ? 1 : 0;
    bspRender.cameraLightPos = cam->connectedVob->GetPositionWorld();
    bspRender.leafsRendered = 0;
    bspRender.vobsRendered = 0;
    // This number is the stamp against which leaves, vobs, lights and polygons are compared. It is
    // raised at the end of each drawn frame, so all old stamps lapse without being reset.
    bspFrameCtr = renderFrameNumber;
    renderVobs.EmptyList();
    renderLights.EmptyList();
    if (zrenderer) zrenderer->SetZBias(0);
    int outdoorDrawn = 0;
    // Has to follow the setting of bspFrameCtr, which it compares with the frame it last ran in,
    // and to precede the walk, which looks up the places.
    if (bspTreeMode == zBSP_MODE_OUTDOOR) PrepareQueuedCorners(); // only outdoor leafs give places
    if (bspTreeMode == zBSP_MODE_INDOOR)
        RenderIndoorFrame(*this);
    else
        RenderOutdoorFrame(*this, outdoorDrawn);
    // Vertices that moved in this frame make the stored corners unfit for the next one. The flag
    // is noted here, after the walk, and PrepareQueuedCorners acts on it in the next frame.
    queuedCorners.lastMoved = queuedCorners.lastMoved || zCPolygon::morphedVerticesList_Height.GetNum() > 0 ||
                              zCPolygon::morphedVerticesList_Wall.GetNum() > 0 ||
                              zCPolygon::morphedFeatureList.GetNum() > 0;
    zrenderMan.Flush();
    if (zrenderer) zrenderer->SetRenderMode(zRND_RENDER_MODE_VERTLIGHT_2);
    // Lights come before vobs because this call may append lights to renderVobs, which the next
    // one draws.
    RenderLightList();
    RenderVobList();
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (bspTreeMode == zBSP_MODE_OUTDOOR && zCWorld::s_bAlternateRenderOrder &&
        zCBspSector::s_startPointOutdoor && s_alternateOrderFrames > 0 && sky) {
        s_alternateOrderFrames--;
        sky->daylightChanged = 1;
        sky->SetGlobalSkyScale(0.9f);
        sky->SetGlobalSkyScale(1.0f);
    }
    if (sky) sky->RenderSkyPost(outdoorDrawn);
    numLeafsRendered = bspRender.leafsRendered;
    numVobsRendered = bspRender.vobsRendered;
    renderFrameNumber++;
    bspRender.activeTree = nullptr;
}

void zCBspTree::PrepareQueuedCorners() {
    zTQueuedCornerCache& c = queuedCorners;
    // A different polygon list, length or change count makes the layout useless, so places and
    // corners are built anew. In the other case the layout stays and at most the stamps are
    // dropped.
    if (c.polys != treePolys || c.numPolys != numPolys || c.levelChanges != s_levelChanges) {
        c.polys = treePolys;
        c.numPolys = numPolys;
        c.levelChanges = s_levelChanges;
        const std::size_t n = treePolys ? std::size_t(std::max(numPolys, 0)) : 0;
        c.places.assign(n + 1, {0, INT_MIN});
        for (std::size_t i = 0; i < n; i++) {
            const zCPolygon* p = treePolys[i];
            // A polygon is stored as a fan of triangles with three corners each: a quad takes (4 -
            // 2) * 3 = 6. A quad, a triangle and a null entry give the starts 0, 6, 9 and 9; the
            // last is also the total size.
            const int corners = p && p->polyNumVert >= 3 ? (p->polyNumVert - 2) * 3 : 0;
            c.places[i + 1].first = c.places[i].first + std::uint32_t(corners);
        }
        c.corners.assign(c.places[n].first, zTQueuedCorner{});
    } else if (bspFrameCtr != c.lastFrame + 1 || c.lastMoved) {
        // a frame between (or moved vertices) leaves no place as it was in the frame before
        for (auto& place : c.places)
            place.stamp = INT_MIN;
    }
    c.lastFrame = bspFrameCtr;
    c.lastMoved = false;
}

void zCBspTree::RenderLightList() {
    auto renderFlares = zCEffect::S_GetHooks().renderLensFlares;
    for (int i = 0; i < renderLights.GetNum(); i++) {
        zCVobLight* l = renderLights[i];
        l->DoAnimation();
        if (l->lightData.lensflareFX && renderFlares) renderFlares(l->lightData.lensflareFX, l);
        if (zCVobLight::renderLightVisuals) renderVobs.InsertEnd(l);
    }
}

namespace {

// The developer's view of a gathered vob: its box coloured by kind, its axes and, near the
// camera, a label that says more the nearer it is.
void DrawVobDebugInfo(zCVob* v, zCCamera& cam) {
    cam.Activate();
    const bool awake = v->GetSleepingMode() != zVOB_SLEEPING;
    zCOLOR color = awake ? GFX_ORANGE : GFX_RED;
    if (auto* light = dynamic_cast<zCVobLight*>(v)) color = light->GetIsStatic() ? GFX_GREEN : GFX_BLUE;
    v->bbox3D.Draw(color);
    // The axes of an awake vob pulse between 27 and 33 units, while those of a sleeping one stay
    // at 33.
    const float len = 3 * (awake ? std::sin(ztimer.GetTotalTimeF() * 0.005f) : 1.0f) + 30;
    const zVEC3 pos = v->GetPositionWorld();
    if (zCDebugLineSink* lines = zCDebugLineSink::S_GetActive()) {
        lines->Line3D(pos, pos + v->GetUpVectorWorld() * len, GFX_WHITE, 1);
        lines->Line3D(pos, pos + v->GetAtVectorWorld() * len, GFX_YELLOW, 1);
        lines->Line3D(pos, pos + v->GetRightVectorWorld() * len, GFX_ORANGE, 1);
    }
    const zVEC3 p = cam.GetTransform(zCAM_TRAFO_VIEW) * pos;
    if (!screen || p.z <= 0 || p.z >= 700) return;
    zSTRING label = v->_GetClassDef()->GetClassName();
    if (p.z < 500) label += ":" + v->GetObjectName();
    if (p.z < 200) label += ":" + (v->visual ? v->visual->GetVisualName() : zSTRING("%"));
    float x, y;
    cam.Project(p, x, y);
    screen->Print(screen->anx(int(x)), screen->any(int(y)), label);
}

} // namespace

void zCBspTree::RenderVobList() {
    zCCamera* cam = zCCamera::activeCam;
    zCRndAlphaSortObject_Vob::ResetFreeList();
    const zVEC3 c = CamVobPos();
    // The first pass takes out the vobs that fade with distance: partly visible ones go to the
    // alpha pass and invisible ones are dropped. Decals and particles stay in the list, since
    // their fade is handled in the second pass.
    for (int i = 0; i < renderVobs.GetNum(); i++) {
        zCVob* v = renderVobs[i];
        if ((v->drawBBox3D || showVobBoxes) && cam && v != cam->connectedVob) DrawVobDebugInfo(v, *cam);
        if (!v->visual || !v->showVisual || IsDecalLike(v->visual)) continue;
        const float d = (v->GetPositionWorld() - c).LengthApprox();
        zCVisual* vis = v->visual;
        float alpha = 1;
        v->CalcRenderAlpha(d, vis, alpha);
        if (alpha >= 1) continue;
        renderVobs.RemoveIndex(i);
        // The element after the removed one has moved to this index; without the step back it
        // would be skipped.
        --i;
        if (alpha <= 0) continue;
        zCRndAlphaSortObject_Vob* o = zCRndAlphaSortObject_Vob::GetFreeAlphaVob();
        // The alpha object is drawn later and holds its own reference until then. Its Draw gives
        // it back.
        v->AddRef();
        o->vob = v;
        o->zvalue = d;
        o->alpha = alpha;
        if (zrenderer) zrenderer->AddAlphaSortObject(o);
    }
    // Vobs with equal sort keys end up side by side, those without a visual first under key 0. The
    // stable sort keeps the order of gathering among equals.
    std::stable_sort(renderVobs.begin(), renderVobs.end(), [](zCVob* a, zCVob* b) {
        const std::uint32_t ka = a->visual ? a->visual->GetRenderSortKey() : 0;
        const std::uint32_t kb = b->visual ? b->visual->GetRenderSortKey() : 0;
        return ka < kb;
    });
    // The loop runs over a copy, as drawing a vob or removing it from the world may change
    // renderVobs. The reference taken for each vob keeps it valid until the end of its turn, even
    // if it is removed below.
    const zCArray<zCVob*> list(renderVobs);
    for (zCVob* v : list) {
        v->AddRef();
        if (zrenderer && zrenderer->GetSurfaceLost()) {
            v->Release();
            break;
        }
        int drawn = 0;
        if (zCVob::s_renderVobs && (v->showVisual || (!v->visual && zCVob::s_showHelperVisuals))) {
            float alpha = 1;
            if (v->visual && IsDecalLike(v->visual)) {
                zCVisual* vis = v->visual;
                v->CalcRenderAlpha((v->GetPositionWorld() - c).LengthApprox(), vis, alpha);
                if (alpha <= 0) {
                    v->Release();
                    continue;
                }
                if (alpha < 1 && zrenderer) {
                    zrenderer->SetAlphaBlendSource(zRND_ALPHA_SOURCE_CONSTANT);
                    zrenderer->SetAlphaBlendFactor(alpha);
                }
            }
            zTRenderContext ctx;
            ctx.clipFlags = 0x3F;
            ctx.vob = v;
            ctx.world = v->GetHomeWorld();
            ctx.cam = cam;
            drawn = v->Render(ctx);
            // The blend state belongs to the renderer rather than to the vob, so it is reset
            // before the next vob is drawn.
            if (alpha < 1 && zrenderer) {
                zrenderer->SetAlphaBlendFunc(zTRnd_AlphaBlendFunc(0));
                zrenderer->SetAlphaBlendSource(zTRnd_AlphaBlendSource(0));
            }
            if (drawn) bspRender.vobsRendered++;
        } else {
            drawn = 1; // not drawn at all: a died visual still goes
        }
        if (drawn && v->visual && v->visual->GetVisualDied() && v->GetHomeWorld())
            v->GetHomeWorld()->RemoveVob(v);
        v->Release();
    }
}

// ---- the horizon ----

void zCPolyRender::UpdateHorizonByPoly(zCPolygon* poly) {
    if (!poly->flags.occluder || poly->numClipVert < 2) return;
    zTBspRenderState& h = bspRender;
    const int n = poly->numClipVert;
    auto rec = [&](int i) { return zCVertexTransform::Of(*poly->clipVert[i]); };
    int left = 0, right = 0;
    float minX = FLT_MAX, maxX = -FLT_MAX, zMax = -FLT_MAX;
    for (int i = 0; i < n; i++) {
        const zCVertexTransform* t = rec(i);
        if (!t) return;
        // The farthest corner gives the depth for the whole polygon. That errs towards showing too
        // much: something between its near and far corners is not taken as hidden.
        zMax = std::max(zMax, t->vertCamSpace.z);
        if (t->vertScrX < minX) {
            minX = t->vertScrX;
            left = i;
        } else if (t->vertScrX > maxX) {
            maxX = t->vertScrX;
            right = i;
        }
    }
    // Follows one side of the outline from the leftmost corner to the rightmost by counting the
    // index down and wrapping from 0 to n - 1. The corner order decides which side that is. The
    // guard ends the walk after n steps at the latest.
    for (int i = left, guard = 0; i != right && guard < n; guard++) {
        const int j = i == 0 ? n - 1 : i - 1;
        const zCVertexTransform* a = rec(i);
        const zCVertexTransform* b = rec(j);
        h.horizonMinY = std::min(h.horizonMinY, a->vertScrY);
        // The edge is stepped column by column. From (100, 200) to (140, 180) there are 10 steps
        // of -2, filling columns 25 to 34 with 200 down to 182. An edge that runs left or straight
        // up has no positive step count and is left out.
        const float steps = (b->vertScrX - a->vertScrX) / 4;
        if (steps > 0) {
            const int end = int(std::lround(b->vertScrX)) >> 2;
            float y = a->vertScrY;
            const float dy = (b->vertScrY - a->vertScrY) / steps;
            for (int c = int(std::lround(a->vertScrX)) >> 2; c < h.numHorizonColumns; c++) {
                // Columns left of the screen are not written, but y still moves on, so the edge
                // has the right height when it enters. A column is changed just where the edge is
                // higher than what is there.
                if (c >= 0 && y < h.horizonY[size_t(c)]) {
                    h.horizonY[size_t(c)] = y;
                    h.horizonZ[size_t(c)] = zMax;
                }
                y += dy;
                if (c + 1 >= end) break;
            }
        }
        i = j;
    }
}

int zCPolyRender::BBox3DVisibleAboveHorizon(const zTBBox3D& box, int precise) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || bspRender.numHorizonColumns <= 0) return 1;
    float minX = 999999, maxX = -999999, minY = 999999;
    // The precise test projects all eight corners, the quick one the four upper ones. The bits of
    // i choose the sides: i = 3 takes the larger x and the larger z.
    const int count = precise ? 8 : 4;
    for (int i = 0; i < count; i++) {
        const zVEC3 p(i & 1 ? box.maxs.x : box.mins.x,
                      precise ? (i & 4 ? box.maxs.y : box.mins.y) : box.maxs.y,
                      i & 2 ? box.maxs.z : box.mins.z);
        const zVEC3 c = cam->trafoView * p;
        // A corner behind the camera cannot be projected meaningfully, so the box counts as
        // visible.
        if (c.z <= 0) return 1;
        float x, y;
        cam->Project(c, x, y);
        x -= float(cam->vpX);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
    }
    minY = std::max(minY, 1.0f);
    const int left = int(std::lround(minX * 0.25f)), right = int(std::lround(maxX * 0.25f + 0.5f));
    const zVEC3 cp = zCCamera::activeCamPos;
    const zVEC3 centre = (box.mins + box.maxs) * 0.5f;
    // Takes the top corner nearest to the eye in x and z: for a box from 100 to 200 and an eye at
    // 0, x is 100. Its depth along the view is compared with the horizon, so an occluder farther
    // away than this corner does not hide the box.
    const zVEC3 corner(centre.x > cp.x ? box.mins.x : box.maxs.x, box.maxs.y,
                       centre.z > cp.z ? box.mins.z : box.maxs.z);
    const float depth = (corner - cp) * CamForward();
    return RectAboveHorizon(minY, left, right, depth) ? 1 : 0;
}
