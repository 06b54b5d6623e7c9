// Items as small pictures in the inventory: the pose by category, the slow turn of the selected
// item, the camera that frames it, the render into a view through a private world; and the
// item's own render with the light pulse and the temporary shine of metal and glass.

#include "game/items/oItem.h"

#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zSkyControler.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"

#include <cfloat>
#include <cmath>

// Draws an item as an inventory picture and adjusts its lighting and shine when it is rendered.
// RenderItem drives the picture: it poses or turns the item, moves it with a temporary camera vob
// into the render world, lets RenderItemPlaceCamera set the distance, renders, and then takes both
// out again. The camera vob must be connected before the camera is placed, since the placement
// acts on that vob. Render is the item's own draw step and works on the materials of its mesh.
int oCItem::lightingSwell = 1;
// 0 switches this extra distance factor off instead of scaling the distance to nothing.
float oCItem::s_fGlobalItemZBiasScale = 0;

namespace {

// The saved environment-mapping settings of one render.
struct SavedShine {
    zCMaterial* material;
    int envMapping;
    float strength;
};
// Shared by all items and filled only during one Render call, which empties it before returning.
zCArray<SavedShine> s_savedShine;

} // namespace

// The pose is built from a reset rotation each time, so repeated calls do not add up. The turns
// are about world axes and do not commute, so their order is part of the pose.
void oCItem::RotateForInventory(int factor) {
    const float f = static_cast<float>(factor);
    ResetRotationsLocal();
    // One angle other than 0 is enough to replace the whole category pose, and the other two then
    // count as 0.
    if (invRotX || invRotY || invRotZ) {
        RotateWorldX(invRotX * f);
        RotateWorldY(invRotY * f);
        RotateWorldZ(invRotZ * f);
        return;
    }
    // Compares the whole value, so a mainflag with more than one bit set gets no turn.
    switch (mainflag) {
    case ITM_CAT_NONE:
        RotateWorldX(-25 * f);
        RotateWorldZ(-45 * f);
        break;
    case ITM_CAT_NF:
        RotateWorldX(-90 * f);
        if (HasFlag(0x40000))
            RotateWorldZ(-90 * f);
        else if (HasFlag(0x2000))
            RotateWorldZ(-45 * f);
        else
            RotateWorldZ(-135 * f);
        break;
    case ITM_CAT_FF:
        RotateWorldX(90 * f);
        RotateWorldZ(45 * f);
        break;
    case ITM_CAT_MUN:
        RotateWorldZ(-135 * f);
        break;
    case ITM_CAT_ARMOR:
        RotateWorldX(360 * f);
        break;
    case ITM_CAT_FOOD:
    case ITM_CAT_MAGIC:
        RotateWorldY(-90 * f);
        RotateWorldX(-35 * f);
        break;
    case ITM_CAT_DOCS:
        RotateWorldX(90 * f);
        break;
    case ITM_CAT_POTION:
        RotateWorldY(90 * f);
        break;
    case ITM_CAT_RUNE:
        RotateWorldX(-90 * f);
        break;
    default:
        break;
    }
}

// Without an oriented box the longest edge of the world box decides, and ties go to x, then y:
// edges of 10, 40 and 5 give the y axis.
zVEC3 oCItem::GetInventoryTurnAxis() const {
    if (visual)
        if (zCOBBox3D* obb = visual->GetOBBox3D()) return obb->axis[0];
    const zTBBox3D& box = GetBBox3DWorld();
    const zVEC3 e = box.maxs - box.mins;
    if (e.x >= e.y && e.x >= e.z) return zVEC3(1, 0, 0);
    if (e.y >= e.z) return zVEC3(0, 1, 0);
    return zVEC3(0, 0, 1);
}

void oCItem::RotateInInventory() {
    // An item that is not animated keeps the rotation it has; it is not put back into its pose
    // here.
    if (!invAnimate) return;
    // a steady turn: degrees per frame from the frame's own duration
    RotateLocal(GetInventoryTurnAxis(), ztimer.GetFrameTimeF() * kInventoryTurnDegreesPerMs);
}

void oCItem::RenderItemPlaceCamera(zCCamera* camera, float turning) {
    zCVob* framed = this;
    // An item with a merged subtree has no visual of its own, so its size is taken from the first
    // child.
    if (!visual && vobTreeNode && vobTreeNode->firstChild && vobTreeNode->firstChild->data)
        framed = vobTreeNode->firstChild->data;
    camera->SetFOV(45.0f);
    const zTBBox3D local = framed->GetBBox3DLocal();
    // Half the box edges, so the length used for the distance is half the box diagonal.
    zVEC3 e = (local.maxs - local.mins) * 0.5f;
    const zTBBox3D& world = GetBBox3DWorld();
    zVEC3 c = (world.mins + world.maxs) * 0.5f;
    if (mainflag == ITM_CAT_MAGIC) {
        if (HasFlag(0x400000))
            e.y -= 4, c.y -= 4;
        else if (HasFlag(0x800))
            e.y -= 0.5f, c.y -= 0.5f;
    }
    const float h = camera->GetFOV() * 0.5f;
    float d = e.Length() * std::sin(90.0f - h) / std::sin(h);
    // The script's value is a percentage and replaces the category factor: 150 multiplies the
    // distance by 1.5.
    if (invZBias) {
        d *= invZBias * 0.01f;
    } else {
        switch (mainflag) {
        case ITM_CAT_NONE:
        case ITM_CAT_POTION:
            d *= 1.45f;
            break;
        case ITM_CAT_NF:
        case ITM_CAT_FF:
        case ITM_CAT_MUN:
        case ITM_CAT_DOCS:
            d *= 1.35f;
            break;
        case ITM_CAT_FOOD:
        case ITM_CAT_RUNE:
            d *= 1.5f;
            break;
        case ITM_CAT_MAGIC:
            if (HasFlag(0x800)) d *= 2.0f;
            break;
        default:
            break;
        }
    }
    // The remaining factors add to the one chosen above: a turning melee weapon ends at 1.35 * 0.8
    // = 1.08 times the base distance.
    if (turning != 0) d *= 0.8f;
    if (framed != this) d *= 2.0f;
    if (s_fGlobalItemZBiasScale != 0) d *= s_fGlobalItemZBiasScale;
    // The absolute value keeps the camera on the negative z side even when a factor is negative.
    // Without a connected vob the distance goes unused.
    if (zCVob* camVob = camera->connectedVob) {
        camVob->ResetRotationsWorld();
        camVob->SetPositionWorld(zVEC3(c.x, c.y, -std::fabs(d)));
    }
}

void oCItem::RenderItem(zCWorld* renderWorld, zCViewBase* view, float turning) {
    if (!renderWorld || !view) return;
    zCCamera* savedCam = zCCamera::activeCam;
    const int savedLight = playerLightInt;
    auto* camera = new zCCamera;
    auto* camVob = new zCVob;

    SetPositionWorld(zVEC3(0, 0, 0));
    if (turning == 0)
        RotateForInventory(1);
    else
        RotateInInventory();

    // the item leaves its own world for the picture and goes back afterwards
    zCWorld* home = GetHomeWorld();
    // Held across the move between worlds, so that leaving one cannot destroy the item.
    AddRef();
    if (home) home->RemoveVobSubtree(this);
    renderWorld->AddVob(this);
    renderWorld->AddVob(camVob);
    camera->connectedVob = camVob;
    playerLightInt = 5000;

    RenderItemPlaceCamera(camera, turning);
    camera->SetRenderTarget(view);
    camera->SetFarClipZ(FLT_MAX);

    zCSkyControler* sky = renderWorld->GetActiveSkyControler();
    if (sky) sky->SetFillBackground(0);
    const int savedDisable = zCEventManager::disableEventManagers;
    zCEventManager::disableEventManagers = 1;
    if (zrenderer) zrenderer->SetAlphaBlendFunc(static_cast<zTRnd_AlphaBlendFunc>(1));

    renderWorld->Render(*camera);

    zCEventManager::disableEventManagers = savedDisable;
    // The camera lets go of the vob before the vob is removed and released.
    camera->connectedVob = nullptr;
    renderWorld->RemoveVob(camVob);
    renderWorld->RemoveVobSubtree(this);
    if (home) home->AddVob(this);
    // Only after the item is back in its home world, if it had one, is the extra reference given
    // up.
    Release();
    camVob->Release();
    delete camera;
    if (savedCam) savedCam->Activate();
    playerLightInt = savedLight;
}

int oCItem::Render(zTRenderContext& ctx) {
    // This flag wins over the global light pulse switch.
    if (HasFlag(ITM_FLAG_NFOCUS))
        ctx.lightFlags &= ~2;
    else if (lightingSwell)
        ctx.lightFlags |= 2;
    else
        ctx.lightFlags &= ~2;
    // Copied because the loop below declares a local of the same name that hides the member.
    const int mat = material;
    auto* pm = dynamic_cast<zCProgMeshProto*>(visual);
    // Melee weapons are left out even when they are of metal, and so is a visual that is not a
    // progressive mesh.
    if ((mat == SND_MAT_METAL || mat == SND_MAT_GLAS) && pm && mainflag != ITM_CAT_NF) {
        const float m = mat == SND_MAT_GLAS ? 0.4f : 0.8f;
        for (int i = 0; i < pm->numSubMeshes; ++i) {
            zCMaterial* material = pm->subMeshList[i].material;
            if (!material) continue;
            s_savedShine.InsertEnd(
                {material, material->environmentalMapping, material->environmentalMappingStrength});
            float g = 1.0f;
            switch (material->GetMatGroup()) {
            case zMAT_GROUP_WOOD:
                g = 0.2f;
                break;
            case zMAT_GROUP_EARTH:
                g = 0.5f;
                break;
            case zMAT_GROUP_STONE:
                g = 0.6f;
                break;
            default:
                break;
            }
            material->environmentalMapping = 1;
            // The item's sound material and the mesh material's group multiply: metal on a stone
            // group gives 0.6 * 0.8 = 0.48, and glass on a wood group 0.2 * 0.4 = 0.08.
            material->environmentalMappingStrength = g * m;
        }
        const int drawn = oCVob::Render(ctx);
        for (const SavedShine& s : s_savedShine) {
            s.material->environmentalMapping = s.envMapping ? 1 : 0;
            s.material->environmentalMappingStrength = s.strength;
        }
        s_savedShine.EmptyList();
        return drawn;
    }
    return oCVob::Render(ctx);
}
