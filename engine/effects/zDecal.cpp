/*
 * Draws flat textured quads of which all decals share two meshes, one single-sided and one
 * double-sided. A decal owns just its material, size and offset; Render lends these to the shared
 * mesh through PrepareMesh right before drawing, so the mesh content belongs to whichever decal
 * was prepared last. CreateDecalMeshes has to run first, otherwise Render finds no mesh and draws
 * nothing. CleanupDecals takes the meshes down again.
 */
#include "engine/effects/zDecal.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION(zCDecal, zCVisual, 0, 1);

zCMesh* zCDecal::decalMesh1Sided = nullptr;
zCMesh* zCDecal::decalMesh2Sided = nullptr;

namespace {

// The position of a name is the number kept in alphaFunc, so the order has to follow the
// zRND_ALPHA_FUNC constants.
const char* const kAlphaFuncs = "MAT_DEFAULT;NONE;BLEND;ADD;SUB;MUL;MUL2";

void WhiteLights(zCMesh* mesh) {
    const zCOLOR white(255, 255, 255, 255);
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->SharePoly(i);
        p->SetStaticLight(white);
        p->SetLightDyn(white);
    }
}

// Passing null takes the material off the polygons, which CleanupDecals uses before releasing a
// mesh.
void LendMaterial(zCMesh* mesh, zCMaterial* material) {
    if (!mesh) return;
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->SharePoly(i);
        if (p->GetMaterial() != material) p->SetMaterial(material);
    }
}

} // namespace

zCDecal::zCDecal() : ownMaterial(new zCMaterial) {}

zCDecal::~zCDecal() {
    // a shared mesh must not keep the last reference of a material that dies with its decal
    for (zCMesh* m : {decalMesh1Sided, decalMesh2Sided})
        if (m)
            for (int i = 0; i < m->numPoly; ++i)
                if (m->SharePoly(i)->GetMaterial() == ownMaterial) m->SharePoly(i)->SetMaterial(nullptr);
    if (ownMaterial) ownMaterial->Release();
    ownMaterial = nullptr;
}

// Makes only what is absent, so repeated calls are harmless, and it works again after
// CleanupDecals has set the pointers to null.
void zCDecal::CreateDecalMeshes() {
    if (!decalMesh1Sided) {
        decalMesh1Sided = zCMesh::CreateQuadMesh(0);
        WhiteLights(decalMesh1Sided);
    }
    if (!decalMesh2Sided) {
        decalMesh2Sided = zCMesh::CreateQuadMesh(1);
        WhiteLights(decalMesh2Sided);
    }
}

void zCDecal::CleanupDecals() {
    for (zCMesh** m : {&decalMesh1Sided, &decalMesh2Sided}) {
        if (!*m) continue;
        LendMaterial(*m, nullptr);
        (*m)->Release();
        *m = nullptr;
    }
}

void zCDecal::SetTexture(const zSTRING& name) {
    ownMaterial->SetTexture(name);
}

void zCDecal::SetTexture(zCTexture* texture) {
    ownMaterial->SetTexture(texture);
}

// The dimensions are half extents: 4000 with no offset spans -4000 to 4000, a quad 8000 wide. The
// box has no depth, as the quad lies in the plane z = 0.
zTBBox3D zCDecal::GetBBox3D() {
    zTBBox3D b;
    b.mins = zVEC3(decalOffsetX - decalDimX, decalOffsetY - decalDimY, 0);
    b.maxs = zVEC3(decalOffsetX + decalDimX, decalOffsetY + decalDimY, 0);
    return b;
}

zSTRING zCDecal::GetVisualName() {
    zCTexture* t = ownMaterial ? ownMaterial->GetTexture() : nullptr;
    return t ? t->GetObjectName() : zSTRING();
}

void zCDecal::SetVisualUsedBy(zCVob* vob) {
    if (vob) vob->traceRayIgnored = 1;
}

std::uint32_t zCDecal::GetRenderSortKey() {
    zCTexture* t = ownMaterial ? ownMaterial->GetTexture() : nullptr;
    // The texture pointer serves as the key so that decals with the same texture sort together.
    // With 64-bit pointers only the low half remains, so equal keys do not prove equal textures.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(t));
}

int zCDecal::GetAlphaTestingEnabled() const {
    if (!ownMaterial) return 0;
    const int func = ownMaterial->alphaFunc;
    // ADD to MUL2 go without alpha testing and values above MUL2 always use it. For the values
    // below ADD the texture decides, and it is cached in before it is asked for alpha.
    if (func >= zRND_ALPHA_FUNC_ADD && func <= zRND_ALPHA_FUNC_MUL2) return 0;
    if (func > zRND_ALPHA_FUNC_MUL2) return 1;
    zCTexture* t = ownMaterial->GetTexture();
    if (!t) return 0;
    t->CacheIn(-1);
    return t->HasAlpha();
}

void zCDecal::DynLightVisual(const zCArray<zCVobLight*>&, zMAT4*) {
    zCMesh* mesh = decal2Sided ? decalMesh2Sided : decalMesh1Sided;
    if (!mesh) return;
    // Writes a fixed grey into the shared mesh whatever lights are passed, so other decals drawn
    // from the same mesh get it too.
    for (int i = 0; i < mesh->numPoly; ++i)
        mesh->SharePoly(i)->SetLightDyn(zCOLOR(200, 200, 200, 255));
}

const zSTRING* zCDecal::GetFileExtension(int index) {
    static const zSTRING ext(".TGA");
    return index == 0 ? &ext : nullptr;
}

zCVisual* zCDecal::LoadVisualVirtual(const zSTRING& name) const {
    auto* d = new zCDecal;
    d->SetTexture(name);
    return d;
}

zCMesh* zCDecal::PrepareMesh() {
    zCMesh* mesh = decal2Sided ? decalMesh2Sided : decalMesh1Sided;
    if (!mesh) return nullptr;
    LendMaterial(mesh, ownMaterial);
    const float ox = decalOffsetX, oy = decalOffsetY, dx = decalDimX, dy = decalDimY;
    // Corners run clockwise from the upper left. With offset 10, 0 and dimensions 50, 20 they are
    // (-40, 20), (60, 20), (60, -20) and (-40, -20).
    const zVEC3 corners[4] = {
        {ox - dx, oy + dy, 0}, {ox + dx, oy + dy, 0}, {ox + dx, oy - dy, 0}, {ox - dx, oy - dy, 0}};
    for (int i = 0; i < 4 && i < mesh->numVert; ++i)
        mesh->ShareVert(i)->position = corners[i];
    return mesh;
}

int zCDecal::Render(zTRenderContext& ctx) {
    if (zCTexture* t = ownMaterial->GetTexture()) {
        // A texture that is not loaded yet skips the decal for this frame instead of drawing it
        // without its picture; for animated ones the frames are requested as well.
        if (t->CacheIn(0.5f) != zRES_CACHED_IN) {
            if (t->GetNumAniFrames(0) > 0) t->PrecacheTexAniFrames(0.2f);
            return 0;
        }
    }
    zCMesh* mesh = PrepareMesh();
    if (!mesh) return 0;
    // Must come before the light cases below, which do not apply to this alignment.
    if (ctx.visualCamAlign == 2) {
        mesh->RenderDecal(ctx, decalOnTop);
        return 1;
    }
    if (ignoreDayLight) {
        zCOLOR white(255, 255, 255, 255);
        return mesh->Render(ctx, &white);
    }
    const zCPolygon* ground = ctx.vob ? ctx.vob->GetGroundPoly() : nullptr;
    // Over a sector polygon the decal is drawn in a fixed darker grey; without a vob or ground
    // polygon it takes the plain path.
    if (ground && ground->flags.sectorPoly) {
        zCOLOR indoor(100, 100, 100, 255);
        return mesh->Render(ctx, &indoor);
    }
    return mesh->Render(ctx);
}

void zCDecal::Archive(zCArchiver& arc) {
    zCVisual::Archive(arc);
    arc.WriteString("name", GetVisualName());
    const float dim[2] = {decalDimX, decalDimY};
    const float offset[2] = {decalOffsetX, decalOffsetY};
    arc.WriteRawFloat("decalDim", dim, sizeof(dim));
    arc.WriteRawFloat("decalOffset", offset, sizeof(offset));
    arc.WriteBool("decal2Sided", decal2Sided);
    arc.WriteEnum("decalAlphaFunc", kAlphaFuncs, ownMaterial->alphaFunc);
    // aniFPS is held per millisecond and stored per second: 0.01 is written as 10, and Unarchive
    // multiplies by 0.001 to get back.
    arc.WriteFloat("decalTexAniFPS", ownMaterial->texAniCtrl.aniFPS * 1000.0f);
    arc.WriteByte("decalAlphaWeight", ownMaterial->color.alpha);
    arc.WriteBool("ignoreDayLight", ignoreDayLight);
}

void zCDecal::Unarchive(zCArchiver& arc) {
    zCVisual::Unarchive(arc);
    zSTRING name;
    arc.ReadString("name", name);
    float dim[2] = {decalDimX, decalDimY};
    float offset[2] = {decalOffsetX, decalOffsetY};
    arc.ReadRawFloat("decalDim", dim, sizeof(dim));
    arc.ReadRawFloat("decalOffset", offset, sizeof(offset));
    decalDimX = dim[0], decalDimY = dim[1];
    decalOffsetX = offset[0], decalOffsetY = offset[1];
    arc.ReadBool("decal2Sided", decal2Sided);
    int func = ownMaterial->alphaFunc;
    arc.ReadEnum("decalAlphaFunc", func);
    // Subtractive blending is replaced before the value reaches the material, so a decal loaded
    // with SUB is saved as BLEND afterwards.
    if (func == zRND_ALPHA_FUNC_SUB) {
        zerr.Warning("C: zCDecal::Unarchive(): decal with texname" + name +
                     "has subtractive alpha, which is not supported, setting to normal blend mode");
        func = zRND_ALPHA_FUNC_BLEND;
    }
    // Checked while still an int: after the narrowing below, -1 would have become 255 and passed
    // for a large value.
    if (func < 0 || func > zRND_ALPHA_FUNC_MUL2) func = zRND_ALPHA_FUNC_BLEND;
    ownMaterial->alphaFunc = std::uint8_t(func);
    float fps = ownMaterial->texAniCtrl.aniFPS * 1000.0f;
    arc.ReadFloat("decalTexAniFPS", fps);
    ownMaterial->texAniCtrl.aniFPS = fps * 0.001f;
    std::uint8_t weight = 255;
    arc.ReadByte("decalAlphaWeight", weight);
    ownMaterial->color.alpha = weight;
    arc.ReadBool("ignoreDayLight", ignoreDayLight);
    // An empty name, as Archive writes for a decal without a texture, leaves the material's
    // texture as it is.
    if (name.Length() > 0) SetTexture(name);
}
