// Lens flare definitions: the presets file "lensflare.yrv", the three shared quad meshes, and
// drawing for a light vob (with the occlusion ray and the fades) or at a screen position.
#include "engine/effects/zLensflare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

zCLASS_DEFINITION(zCLensFlareFX, zCObject, zCLASS_FLAG_SHARED, 2);

// Created together and released together, so the drawing methods test only s_lensFlareMesh before
// they use the others.
zCMesh* zCLensFlareFX::s_coronaMesh = nullptr;
zCMesh* zCLensFlareFX::s_lensFlareMesh = nullptr;
zCMesh* zCLensFlareFX::s_glowMesh = nullptr;

namespace {

constexpr const char* kScriptFile = "lensflare.yrv";
// The order has to match zTFlareType, because the type is written as an index into this list.
constexpr const char* kTypeChoices = "FT_CORONA;FT_GLOW;FT_FLARE";
// The trace option the lens flares and the sun pass.
constexpr int kTraceFlags = 0x800;

// The definitions the loader read, each holding the one reference it was created with.
zCArray<zCLensFlareFX*> g_loaded;

// The texture is in: touched; otherwise touched locally and asked for (not drawn this frame).
bool Resident(zCMaterial* m) {
    // A record without a texture is never drawn, since this answers false for it.
    zCTexture* t = m ? m->GetTexture() : nullptr;
    if (!t) return false;
    if (t->GetCacheState() == zRES_CACHED_IN) {
        t->TouchTimeStamp();
        return true;
    }
    t->TouchTimeStampLocal();
    t->CacheIn(0.5f);
    return false;
}

zCMesh* CreateWhiteQuad() {
    zCMesh* m = zCMesh::CreateQuadMesh(0);
    m->SetStaticLight(zCOLOR(255, 255, 255, 255));
    m->ResetLightDynToLightStat();
    return m;
}

void DrawSprite(zCMesh* mesh, zCMaterial* material, float sx, float sy, float depth, int nearDepth) {
    if (!mesh || mesh->numPoly <= 0) return;
    // The mesh is shared, so each draw first puts its own material on the one polygon; it stays
    // there until the next draw.
    mesh->SharePoly(0)->SetMaterial(material);
    mesh->RenderDecal(sx, sy, depth, nearDepth);
}

std::uint8_t AlphaByte(float a) {
    // Written so that NaN gives 0 as well; fractions are cut off, 70.5 becoming 70.
    if (!(a > 0)) return 0;
    return a >= 255 ? 255 : static_cast<std::uint8_t>(a);
}

} // namespace

float zLensFlare_StepFade(float fade, int visible, float frameMs) {
    // A full fade takes 200 ms: a 20 ms frame moves it by 0.1.
    const float step = frameMs * 0.005f;
    if (visible) return std::min(1.0f, fade + step);
    return std::max(0.0f, fade - step);
}

// ---- records ----

void zCLensFlareFX::zTVobLightLensFlare::ReleaseMaterial() {
    if (material) material->Release();
    material = nullptr;
}

void zCLensFlareFX::zTVobLightLensFlare::Archive(zCArchiver& arc) const {
    zCTexture* tex = material ? material->GetTexture() : nullptr;
    arc.WriteString("texName", tex ? tex->GetObjectName() : zSTRING());
    arc.WriteEnum("type", kTypeChoices, type);
    // The file holds a size factor, not the value used for drawing: a corona at depth 500 is
    // stored as 0.5, a glow of half-side 50 also as 0.5. Unarchive has to stay the exact inverse.
    arc.WriteFloat("size", type == FT_GLOW ? size / 100.0f : 250.0f / size);
    arc.WriteFloat("alpha", alpha);
    arc.WriteFloat("rangeMin", rangeMin);
    arc.WriteFloat("rangeMax", rangeMax);
    arc.WriteFloat("posScale", posScale);
    arc.WriteFloat("fadeScale", fadeScale);
}

void zCLensFlareFX::zTVobLightLensFlare::Unarchive(zCArchiver& arc) {
    zSTRING texName;
    arc.ReadString("texName", texName);
    arc.ReadEnum("type", type);
    float stored = 0;
    arc.ReadFloat("size", stored);
    arc.ReadFloat("alpha", alpha);
    arc.ReadFloat("rangeMin", rangeMin);
    arc.ReadFloat("rangeMax", rangeMax);
    arc.ReadFloat("posScale", posScale);
    arc.ReadFloat("fadeScale", fadeScale);
    // Needs the type read above. A stored 0 for a corona or flare becomes infinite here, and the
    // definition's Unarchive then drops the record.
    size = type == FT_GLOW ? stored * 100.0f : 250.0f / stored;
    ReleaseMaterial();
    material = new zCMaterial;
    material->alphaFunc = zRND_ALPHA_FUNC_ADD;
    if (!texName.IsEmpty()) material->SetTexture(texName);
    // Flare sprites use this alpha as their base opacity; coronas and glows get a new one each
    // time they are drawn for a vob.
    material->color = zCOLOR(255, 255, 255, AlphaByte(alpha));
}

// ---- definition ----

zCLensFlareFX::~zCLensFlareFX() {
    // Records have no destructor that releases the material, so the owning list has to do it by
    // hand before it is emptied.
    for (int i = 0; i < flareList.GetNum(); ++i)
        flareList[i].ReleaseMaterial();
    flareList.EmptyList();
}

void zCLensFlareFX::UpdateFlareMix() {
    int glows = 0;
    for (int i = 0; i < flareList.GetNum(); ++i)
        if (flareList[i].type == FT_GLOW) ++glows;
    // The value steers RenderLensFlares: 0 saves the visibility test, 2 allows an early return
    // when the light is hidden. An empty list counts as 2; one glow among three records gives 1.
    flareMix = glows == 0 ? 2 : (glows == flareList.GetNum() ? 0 : 1);
}

void zCLensFlareFX::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    arc.WriteString("name", GetObjectName());
    arc.WriteInt("numFlares", flareList.GetNum());
    for (int i = 0; i < flareList.GetNum(); ++i) {
        // One chunk per record lets the reader skip whatever it did not take from a record and
        // start cleanly at the next.
        arc.WriteChunkStart("", 0);
        flareList[i].Archive(arc);
        arc.WriteChunkEnd();
    }
    arc.WriteFloat("fadeScale", fadeScale);
}

void zCLensFlareFX::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    // The object may already hold records; their materials go before the new ones are read.
    for (int i = 0; i < flareList.GetNum(); ++i)
        flareList[i].ReleaseMaterial();
    flareList.EmptyList();
    zSTRING name;
    arc.ReadString("name", name);
    const zSTRING where = "D: (zCLensFlareFX::Unarchive): '" + name + "': ";
    // When the name is refused the object is still read to its end, which keeps the archive
    // position right; the loader sorts it out afterwards.
    if (!name.IsEmpty() && !SetObjectName(name))
        zERR_WARNING(where + "a definition of that name exists already");
    int num = 0;
    arc.ReadInt("numFlares", num);
    // The count only bounds the reads: the list grows with the records actually found.
    for (int i = 0; i < num; ++i) {
        zSTRING chunk;
        std::uint16_t version = 0;
        if (!arc.ReadChunkStart(chunk, version)) {
            zERR_WARNING(where + "the archive ends after " + zSTRING(i) + " of " + zSTRING(num) + " records");
            break;
        }
        zTVobLightLensFlare rec;
        rec.Unarchive(arc);
        // Moves past any entries the record did not read, so that the next chunk start is found.
        arc.SkipOpenChunk();
        const bool typeOk = rec.type >= FT_CORONA && rec.type <= FT_FLARE;
        const bool numbersOk = std::isfinite(rec.size) && std::isfinite(rec.alpha) &&
                               std::isfinite(rec.rangeMin) && std::isfinite(rec.rangeMax) &&
                               std::isfinite(rec.posScale) && std::isfinite(rec.fadeScale);
        // A glow of size 0 is merely a point, but for the other types the size is a camera depth
        // and has to lie in front of the camera.
        const bool sizeOk = rec.type == FT_GLOW ? rec.size >= 0 : rec.size > 0;
        if (!typeOk || !numbersOk || !sizeOk) {
            zERR_WARNING(where + "record " + zSTRING(i) + " has a bad type or size, left out");
            // The record was not inserted, so nothing else would release the material it has just
            // made.
            rec.ReleaseMaterial();
            continue;
        }
        rec.fadeScale = std::clamp(rec.fadeScale, 0.0f, 1.0f);
        // The copy in the list takes over the material reference; rec must not release it.
        flareList.InsertEnd(rec);
    }
    arc.ReadFloat("fadeScale", fadeScale);
    // Tested before the clamp, because NaN would pass through the clamp unchanged.
    if (!std::isfinite(fadeScale)) fadeScale = 0;
    fadeScale = std::clamp(fadeScale, 0.0f, 1.0f);
    // Has to come after the last insertion, since it counts the types in the finished list.
    UpdateFlareMix();
}

void zCLensFlareFX::SetAlpha(int alpha) {
    // Changes only the materials, not the records' own alpha, so the value is not archived and a
    // vob draw replaces it for coronas and glows.
    const std::uint8_t a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    for (int i = 0; i < flareList.GetNum(); ++i)
        if (flareList[i].material) flareList[i].material->color.alpha = a;
}

zCLensFlareFX* zCLensFlareFX::S_Search(const zSTRING& name) {
    zSTRING upper(name);
    upper.Upper();
    return static_cast<zCLensFlareFX*>(classDef.SearchHashTable(upper));
}

// ---- the presets file ----

void zCLensFlareFX::ReleaseMeshes() {
    for (zCMesh** m : {&s_lensFlareMesh, &s_coronaMesh, &s_glowMesh}) {
        if (*m) (*m)->Release();
        *m = nullptr;
    }
}

void zCLensFlareFX::ReleaseDefinitions() {
    // The global list is emptied before the first Release, so nothing that runs during a release
    // can find a half-released list. A definition someone else still references lives on.
    zCArray<zCLensFlareFX*> list = g_loaded;
    g_loaded.DeleteList();
    for (int i = 0; i < list.GetNum(); ++i)
        list[i]->Release();
}

void zCLensFlareFX::ReleaseLensFlareScript() {
    // The meshes go first: their polygons may still carry the material of the definition drawn
    // last.
    ReleaseMeshes();
    ReleaseDefinitions();
}

void zCLensFlareFX::LoadLensFlareScript() {
    // Earlier definitions give up their names here, so that a reload can register the same names
    // again.
    ReleaseLensFlareScript();
    s_lensFlareMesh = CreateWhiteQuad();
    s_coronaMesh = CreateWhiteQuad();
    s_glowMesh = CreateWhiteQuad();
    // Done before the file is opened, so a missing file still leaves the meshes and the drawing
    // link in place, only without definitions.
    S_InstallVobHooks();
    if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
    zCArchiver* arc = zarcFactory.CreateArchiverRead(zSTRING(kScriptFile));
    if (!arc) return;
    zSTRING chunk;
    std::uint16_t version = 0;
    // Enters the outer chunk that SaveLensFlareScript puts around the objects.
    arc->ReadChunkStart(chunk, version);
    arc->SetNoReadSearchCycles(1);
    // an object of another class is never made: the archive says so and skips it
    while (!arc->EndOfArchive()) {
        auto* fx = arc->ReadObjectNextAs<zCLensFlareFX>();
        if (!fx) {
            const zCClassDef* other = arc->RefusedClass();
            // Null without a refused class means nothing more can be read; leaving here keeps the
            // loop from running forever on a broken archive.
            if (!other) break;
            zERR_WARNING("D: (zCLensFlareFX::LoadLensFlareScript): an object of class '" + other->GetClassName() +
                         "' is no lens flare, left out");
            continue;
        }
        bool known = false;
        for (int i = 0; i < g_loaded.GetNum() && !known; ++i)
            known = g_loaded[i] == fx;
        // The object has to be the one its name leads to. A second definition of a taken name
        // fails this test, because SetObjectName refused it.
        if (known || fx->GetObjectName().IsEmpty() || S_Search(fx->GetObjectName()) != fx) {
            // a reference to a definition read before, or one without a name of its own
            if (!known)
                zERR_WARNING(
                    "D: (zCLensFlareFX::LoadLensFlareScript): a definition without a name of its own, "
                    "left out");
            // Each read hands over a reference, even for an object already in the list, so it is
            // given back here.
            fx->Release();
            continue;
        }
        // The list keeps the reference from the read until ReleaseDefinitions.
        g_loaded.InsertEnd(fx);
    }
    // The number counts all living objects of the class, which can be more than the list holds.
    zERR_MESSAGE(3, 0,
                 "D: Loading lensflare-script '" + zSTRING(kScriptFile) + "' (" +
                     zSTRING(classDef.GetNumLivingObjects()) + " fx).");
    // Definitions read before the damage are kept.
    if (!arc->Close())
        zERR_WARNING(zSTRING("D: (zCLensFlareFX::LoadLensFlareScript): ") + kScriptFile + " is damaged");
    arc->Release();
}

int zCLensFlareFX::SaveLensFlareScript(int binary) {
    if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
    zCArchiver* arc =
        zarcFactory.CreateArchiverWrite(zSTRING(kScriptFile), binary ? zARC_MODE_BINARY : zARC_MODE_ASCII, 0);
    if (!arc) {
        zERR_WARNING(zSTRING("D: (zCLensFlareFX::SaveLensFlareScript): cannot write ") + kScriptFile);
        return 0;
    }
    arc->WriteChunkStart("LensFlareScript", 0);
    for (int i = 0; i < g_loaded.GetNum(); ++i)
        arc->WriteObject(g_loaded[i]);
    arc->WriteChunkEnd();
    // Only Close tells whether the writing succeeded, so its result is the method's answer.
    const int ok = arc->Close();
    if (!ok)
        zERR_WARNING(zSTRING("D: (zCLensFlareFX::SaveLensFlareScript): writing ") + kScriptFile + " failed");
    arc->Release();
    return ok;
}

// ---- drawing ----

int zCLensFlareFX::TestVisibility(zCVob* vob, float sx, float sy) const {
    const zCCamera* cam = zCCamera::activeCam;
    // A light outside the viewport counts as hidden and costs no ray. The right and bottom edges
    // are excluded: with vpX 0 and width 800, 799.5 is inside and 800 is not.
    if (sx < float(cam->vpX) || sx >= float(cam->vpX + cam->vpWidth) || sy < float(cam->vpY) ||
        sy >= float(cam->vpY + cam->vpHeight))
        return 0;
    zCVob* camVob = cam->connectedVob;
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    if (!world) world = vob->GetHomeWorld();
    // Without a world there is nothing to trace against, so the light counts as seen.
    if (!world) return 1;
    const zVEC3 start = camVob ? camVob->GetPositionWorld() : zCCamera::activeCamPos;
    // The ray ends at 98 percent of the way, 980 of 1000 units, so that geometry directly at the
    // light does not hide it.
    const zVEC3 ray = (vob->GetPositionWorld() - start) * 0.98f;
    zCArray<zCVob*> ignore;
    // The light itself, the camera's vob and the light's parent, such as the object it is mounted
    // on, must not block the ray.
    ignore.InsertEnd(vob);
    if (camVob) ignore.InsertEnd(camVob);
    if (zCVob* parent = vob->GetParentVob()) ignore.InsertEnd(parent);
    return world->TraceRayFirstHit(start, ray, &ignore, kTraceFlags) ? 0 : 1;
}

void zCLensFlareFX::RenderLensFlares(zCVob* vob) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !vob || !zrenderer || !s_lensFlareMesh) return;
    cam->Activate();
    float maxDist = 10000;
    // The limit is 10000 units or the world's scaled far clip distance, whichever is nearer.
    if (zCVob* camVob = cam->connectedVob)
        if (zCWorld* w = camVob->GetHomeWorld())
            maxDist = std::min(maxDist, w->vobFarClipZ * w->vobFarClipZScalability);
    const zVEC3 p = cam->GetTransform(zCAM_TRAFO_VIEW) * vob->GetPositionWorld();
    // Keeps zero and negative depths away from the divisions below; the negated form also rejects
    // NaN.
    if (!(p.z > 0) || !(p.z < maxDist)) return;
    // Perspective projection: x 100 at depth 1000 with viewDistX 400 and centre 400 gives 440. The
    // y term is subtracted because screen y grows downwards.
    const float sx = p.x * cam->viewDistX / p.z + cam->vpXCenter;
    const float sy = cam->vpYCenter - p.y * cam->viewDistY / p.z;
    const int visible = flareMix == 0 ? 1 : TestVisibility(vob, sx, sy);
    // Without glows a hidden light disappears at once and the fades keep their values; with glows
    // in the set the loop runs on, so that glows and flares can fade out.
    if (!visible && flareMix == 2) return;

    const int fog = zrenderer->GetFog();
    // No path returns between here and the end of the loop, so fog that was on is always switched
    // on again.
    if (fog) zrenderer->SetFog(0);
    zCOLOR color(255, 255, 255, 255);
    if (auto* light = dynamic_cast<zCVobLight*>(vob)) color = light->lightData.color;
    const float frameMs = ztimer.GetFrameTimeF();
    for (int i = 0; i < flareList.GetNum(); ++i) {
        zTVobLightLensFlare& r = flareList[i];
        if (!Resident(r.material)) continue;
        if (r.type == FT_CORONA || r.type == FT_GLOW) {
            // Passing this test means rangeMax is greater than rangeMin, so the division below
            // cannot be by zero and t stays from 0 up to, but not including, 1.
            if (!(r.rangeMin <= p.z && p.z < r.rangeMax)) continue;
            if (r.type == FT_CORONA && !visible) continue;
            const float t = (p.z - r.rangeMin) / (r.rangeMax - r.rangeMin);
            // Strongest in the middle of the range and 0 at its ends. With alpha 100 and a range
            // of 0 to 1000, depth 500 gives 200 and depth 250 gives 141; a doubled alpha above 255
            // is cut off.
            const float intensity =
                std::min(255.0f, std::round(std::sin(t * std::numbers::pi_v<float>) * 2.0f * r.alpha));
            if (!visible && r.fadeScale == 0) continue;
            // Hidden coronas were skipped above, so only glows fade down here; a corona vanishes
            // at once.
            r.fadeScale = zLensFlare_StepFade(r.fadeScale, visible, frameMs);
            r.material->color.alpha = AlphaByte(intensity * r.fadeScale);
            if (r.type == FT_CORONA) {
                s_coronaMesh->SetLightDyn(color);
                // The depth is the record's size, not the light's distance, so a corona keeps the
                // same size on screen however far away the light is.
                DrawSprite(s_coronaMesh, r.material, sx, sy, r.size, 1);
            } else {
                const float s = r.size;
                const zVEC3 corners[4] = {zVEC3(-s, s, 0), zVEC3(s, s, 0), zVEC3(s, -s, 0), zVEC3(-s, -s, 0)};
                // The glow mesh is shared by glows of all sizes, so corners and box are rewritten
                // before each draw.
                for (int c = 0; c < 4 && c < s_glowMesh->numVert; ++c)
                    s_glowMesh->ShareVert(c)->position = corners[c];
                s_glowMesh->bbox3D.mins = zVEC3(-s, -s, -s);
                s_glowMesh->bbox3D.maxs = zVEC3(s, s, s);
                s_glowMesh->SetLightDyn(color);
                // Drawn 40 units in front of the light's depth, so unlike a corona a glow shrinks
                // with distance.
                DrawSprite(s_glowMesh, r.material, sx, sy, p.z - 40, 0);
            }
        } else {
            if (!visible && fadeScale == 0) continue;
            fadeScale = zLensFlare_StepFade(fadeScale, visible, frameMs);
            // The material's alpha is the flare's base opacity. It is scaled for this draw and put
            // back afterwards, otherwise the factors would multiply up from frame to frame: 128 at
            // fade 0.5 draws with 64.
            const std::uint8_t saved = r.material->color.alpha;
            r.material->color.alpha = static_cast<std::uint8_t>(float(saved) * fadeScale);
            // With the light at x 600, the centre at 400 and posScale 0.5 the sprite lands at 500;
            // posScale 2 puts it at 200, beyond the centre. This mesh is never relit, so flares do
            // not take the light's colour.
            DrawSprite(s_lensFlareMesh, r.material, (cam->vpXCenter - sx) * r.posScale + sx,
                       (cam->vpYCenter - sy) * r.posScale + sy, r.size, 1);
            r.material->color.alpha = saved;
        }
    }
    if (fog) zrenderer->SetFog(1);
    cam->Activate();
}

void zCLensFlareFX::RenderLensFlares(const zVEC2& pos) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer || !s_lensFlareMesh) return;
    if (pos.x < float(cam->vpX) || pos.x >= float(cam->vpX + cam->vpWidth) || pos.y < float(cam->vpY) ||
        pos.y >= float(cam->vpY + cam->vpHeight))
        return;
    bool drawn = false;
    for (int i = 0; i < flareList.GetNum(); ++i) {
        zTVobLightLensFlare& r = flareList[i];
        if (!Resident(r.material)) continue;
        // Every type goes through the flare mesh here, with its size taken as the depth and the
        // material's alpha used as it stands.
        DrawSprite(s_lensFlareMesh, r.material, (cam->vpXCenter - pos.x) * r.posScale + pos.x,
                   (cam->vpYCenter - pos.y) * r.posScale + pos.y, r.size, 1);
        drawn = true;
    }
    if (drawn) cam->Activate();
}

void zCLensFlareFX::S_InstallVobHooks() {
    // Starts from the hooks already installed and replaces one, so that the others survive.
    zTEffectHooks h = zCEffect::S_GetHooks();
    h.renderLensFlares = [](zCObject* fx, zCVob* vob) {
        // An effect object of another class is ignored.
        if (auto* lf = dynamic_cast<zCLensFlareFX*>(fx)) lf->RenderLensFlares(vob);
    };
    zCEffect::S_SetHooks(h);
}
