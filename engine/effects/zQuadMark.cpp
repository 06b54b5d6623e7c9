// Quad marks: the square laid onto a level polygon, clipped to it and carried across the
// neighbours of the same surface, lifted off it, and its growth and fading while drawn.
#include "engine/effects/zQuadMark.h"

#include <cmath>

#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Builds textured squares on level polygons, keeps them in one mesh in the host vob's object
// space, and animates them after drawing. The ray forms choose a material, trace to a level
// polygon and hand over to the polygon form. That form gathers nearby polygons, places the host,
// then spreads the square recursively from the hit polygon across cut edges, clipping it afresh on
// each polygon reached. The member lists, start polygon, normal sum and world-to-host matrix are
// scratch state for one mark, so they must be set before the recursion begins. A mark that grows
// or fades also gets an animation entry holding its range of mesh polygon indices, which Render
// advances each frame.
zCLASS_DEFINITION(zCQuadMark, zCVisual, zCLASS_FLAG_TRANSIENT, 0);

namespace {
// World units, applied along the averaged normal of the whole mark.
constexpr float kLift = 3.0f;

// A null polygon or one without a material counts as not water.
bool IsWater(const zCPolygon* p) {
    return p && p->GetMaterial() && p->GetMaterial()->GetMatGroup() == zMAT_GROUP_WATER;
}

// Touches a resident texture, else asks for it; true when it can be drawn now.
bool TextureResident(zCTexture* t, float priority) {
    if (t->GetCacheState() == zRES_CACHED_IN) {
        t->TouchTimeStamp();
        return true;
    }
    t->TouchTimeStampLocal();
    return t->CacheIn(priority) == zRES_CACHED_IN;
}
} // namespace

zCQuadMark::zCQuadMark() {
    quadMesh = new zCMesh();
    defaultMaterial = new zCMaterial();
    currentMaterial = defaultMaterial;
    // The default material now carries two references, one from its creation and one for being
    // current; the destructor gives back both.
    currentMaterial->AddRef();
}

zCQuadMark::~zCQuadMark() {
    if (quadMesh) quadMesh->Release();
    if (currentMaterial) currentMaterial->Release();
    if (defaultMaterial) defaultMaterial->Release();
}

void zCQuadMark::SetVisualUsedBy(zCVob* vob) {
    // Kept as a plain pointer; no reference is taken here.
    hostVob = vob;
    if (!vob) return;
    vob->traceRayIgnored = 1;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
}

zTBBox3D zCQuadMark::GetBBox3D() {
    return quadMesh->GetBBox3D();
}

int zCQuadMark::GetNumActive() const {
    // The unit changes with the setting: a mark spread over three level polygons counts 3 without
    // fading but 1 with it.
    return alphaFadeSpeed <= 0 ? quadMesh->numPoly : aniStates.GetNum();
}

void zCQuadMark::SetCurrentMaterial(zCMaterial* m) {
    if (m == currentMaterial) return;
    // The new reference is taken before the old one is dropped. Null is accepted and leaves no
    // current material.
    if (m) m->AddRef();
    if (currentMaterial) currentMaterial->Release();
    currentMaterial = m;
}

// ---- the ray forms ----

void zCQuadMark::CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                                const zSTRING& textureName, zTEffectParams* params) {
    zCTexture* tex = currentMaterial ? currentMaterial->GetTexture() : nullptr;
    if (!tex || !(tex->GetObjectName() == textureName)) {
        auto* m = new zCMaterial();
        m->SetTexture(textureName);
        SetCurrentMaterial(m);
        // Drops the creation reference, so the material lives on through being current and through
        // whatever the mesh polygons hold. A ray that misses leaves it current, and the next call
        // with the same name reuses it.
        m->Release();
    }
    RayStep(position, direction, size, params);
}

void zCQuadMark::CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                                zCMaterial* material, zTEffectParams* params) {
    if (material && (!currentMaterial || !currentMaterial->GetTexture() || currentMaterial == material))
        SetCurrentMaterial(material);
    RayStep(position, direction, size, params);
}

void zCQuadMark::CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                                zTEffectParams* params) {
    RayStep(position, direction, size, params);
}

void zCQuadMark::RayStep(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                         zTEffectParams* params) {
    zCWorld* world = hostVob ? hostVob->GetHomeWorld() : nullptr;
    if (!world) return;
    if (!world->TraceRayNearestHit(position, direction, static_cast<zCVob*>(nullptr), 0x22)) return;
    // a copy: moving the host vob traces again and overwrites the world's report
    const zTTraceRayReport r = world->traceRayReport;
    if (!r.hitPoly || r.hitVob) return;
    CreateQuadMark(r.hitPoly, r.hitPoint, size, params);
}

// ---- the polygon form ----

void zCQuadMark::CalcQuadAxis(const zVEC3& n, zVEC3& axis1, zVEC3& axis2) {
    zVEC3 r;
    // The helper direction must not be nearly parallel to the normal, or the projection below
    // would shrink towards zero and could not be normalised. On a wall with normal (1,0,0) world
    // up is taken and axis2 becomes (0,1,0); on a floor with normal (0,1,0) world x is taken and
    // axis2 becomes (1,0,0).
    if (std::fabs(n.y) < 0.99f)
        r = zVEC3(0, 1, 0);
    else if (std::fabs(n.x) < 0.99f)
        r = zVEC3(1, 0, 0);
    else
        r = zVEC3(0, 0, 1);
    zVEC3 rp = r - n * (n * r);
    rp.Normalize();
    axis1 = rp ^ n;
    axis2 = rp;
}

void zCQuadMark::CreateQuadMark(zCPolygon* poly, const zVEC3& pointIn, const zVEC2& size,
                                zTEffectParams* params) {
    const zVEC3 point = pointIn; // the caller's may live in a report that the steps below overwrite
    // Polygons from this index on belong to the new mark; the lift and the animation entry rely on
    // that.
    const int firstNew = quadMesh->numPoly;
    zCWorld* world = hostVob ? hostVob->GetHomeWorld() : nullptr;
    if (world && poly && !IsWater(poly)) {
        if (zCTexture* tex = currentMaterial ? currentMaterial->GetTexture() : nullptr)
            TextureResident(tex, 0.2f);
        const zVEC3 n = poly->GetPlane().normal;
        zVEC3 axis1, axis2;
        CalcQuadAxis(n, axis1, axis2);
        axis1 *= size.x;
        axis2 *= size.y;
        // Adding the normal gives the box some thickness: on a level floor both axes have y 0, and
        // the box still reaches one unit above and below the point.
        const zVEC3 a = point + axis1 + axis2 + n, b = point - axis1 - axis2 - n;
        zTBBox3D box;
        box.mins = zVEC3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
        box.maxs = zVEC3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
        candidatePolys.EmptyList();
        if (zCBspBase* root = world->GetBspTree().GetRoot()) {
            zCPolygon** found = nullptr;
            int num = 0;
            root->CollectPolysInBBox3D(box, found, num);
            // a copy: the tree's list is shared with every other query
            for (int i = 0; i < num; ++i)
                if (!IsWater(found[i])) candidatePolys.InsertEnd(found[i]);
        }
        if (candidatePolys.GetNum() > 0) {
            processedPolys.EmptyList();
            processedPolys.InsertEnd(poly);
            // The host moves only while the mesh is empty. Stored vertices are relative to the
            // host, so moving it later would drag the existing marks along.
            if (!dontMoveHostVob && quadMesh->numPoly == 0) {
                hostVob->SetCollDetStat(0);
                hostVob->SetCollDetDyn(0);
                hostVob->BeginMovement();
                hostVob->TouchMovement();
                hostVob->SetPositionWorld(point);
                hostVob->ResetRotationsWorld();
                hostVob->EndMovement();
            }
            // Must follow the move above, since all new vertices are converted with this matrix.
            worldToHost = hostVob->GetTrafoObjToWorld().InverseLinTrafo();
            accumNormal = zVEC3(0, 0, 0);
            // Set before InitFirstQuadPoly, which reads its normal to resolve growth type 3.
            startPoly = poly;
            InitFirstQuadPoly(point, axis1, axis2, params);
            ProcessWorldPoly(poly);
            candidatePolys.EmptyList();

            // One common offset for all pieces keeps them together where they meet. For a floor
            // (0,1,0) and a slope (0.6,0.8,0) the sum is (0.6,1.8,0), which gives a lift of about
            // (0.95,2.85,0).
            zVEC3 lift = accumNormal;
            lift.NormalizeApprox();
            const zVEC3 offset = worldToHost.Rotate(lift * kLift);
            for (int i = firstNew; i < quadMesh->numPoly; ++i) {
                zCPolygon* p = quadMesh->SharePoly(i);
                for (int k = 0; k < p->polyNumVert; ++k)
                    p->vertex[k]->position += offset;
                // The vertices have moved, so the plane distance is taken again from one of them.
                p->polyPlane.distance = p->polyPlane.normal * p->vertex[0]->position;
            }
            if (quadMesh->numPoly > firstNew) quadMesh->CalcBBox3D(1);

            if (hostVob->GetVisual() == this) {
                hostVob->BeginMovement();
                hostVob->TouchMovement();
                hostVob->UpdateVisualDependencies();
                hostVob->EndMovement();
            }
            // The same condition under which InitFirstQuadPoly appended an entry, so the last
            // entry is this mark's. Resolving type 3 to 1 or 2 keeps it non-zero. If no polygon
            // was added, the range ends before it starts and the animation loops skip it.
            if ((params && params->texAniType != 0) || alphaFadeSpeed > 0) {
                zTQuadMarkAniState& s = aniStates[aniStates.GetNum() - 1];
                s.firstPoly = firstNew;
                s.lastPoly = quadMesh->numPoly - 1;
            }
        }
    }
    SetCurrentMaterial(defaultMaterial);
}

void zCQuadMark::InitFirstQuadPoly(const zVEC3& p, const zVEC3& axis1, const zVEC3& axis2,
                                   zTEffectParams* params) {
    firstQuadPoly.vert.EmptyList();
    // The corners run around the square, as the clipping needs neighbouring entries to form edges.
    // u grows along axis1, while v is 0 on the axis2 side and 1 opposite.
    const zTQuadMarkVert corners[4] = {{p + axis1 + axis2, zVEC2(1, 0)},
                                       {p - axis1 + axis2, zVEC2(0, 0)},
                                       {p - axis1 - axis2, zVEC2(0, 1)},
                                       {p + axis1 - axis2, zVEC2(1, 1)}};
    for (const zTQuadMarkVert& c : corners)
        firstQuadPoly.vert.InsertEnd(c);
    const bool grows = params && params->texAniType != 0;
    if (!(alphaFadeSpeed > 0) && !grows) return;
    zTQuadMarkAniState s;
    s.aniType = 0;
    s.alpha = 255;
    if (grows) {
        // Near-vertical polygons, such as a wall with normal y 0, get growth along v; floors,
        // slopes and ceilings grow about the centre.
        if (params->texAniType == 3)
            params->texAniType = std::fabs(startPoly->GetPlane().normal.y) < 0.05f ? 2 : 1;
        const float sc = params->texAniScale;
        if (params->texAniType == 1) {
            // Spreads the coordinates so that the picture first covers just the middle of the
            // square. With scale 0.25, the corner values 0 and 1 become -1.5 and 2.5; the
            // animation later pulls them back towards 0 and 1. The scale has to lie between 0 and
            // 1 for a mark to grow.
            for (zTQuadMarkVert& c : firstQuadPoly.vert) {
                c.texCoord.x = (c.texCoord.x - 0.5f) / sc + 0.5f;
                c.texCoord.y = (c.texCoord.y - 0.5f) / sc + 0.5f;
            }
            s.texCentre = zVEC2(0.5f, 0.5f);
            s.scaleU = s.scaleV = sc;
        } else {
            // v 0 stays fixed and v 1 becomes 4 at scale 0.25, so the picture lengthens away from
            // the axis2 side. The zero scaleU below tells the animation to leave u alone.
            for (zTQuadMarkVert& c : firstQuadPoly.vert)
                c.texCoord.y = c.texCoord.y / sc;
            s.texCentre = zVEC2(0, 0);
            s.scaleU = 0;
            s.scaleV = sc;
        }
        s.startScale = s.curScale = 1.0f / sc;
        s.aniSpeed = s.aniRate = params->texAniSpeed;
        s.aniType = params->texAniType;
    }
    aniStates.InsertEnd(s);
}

// Walks the edges once, keeping inside corners and inserting a new corner wherever an edge changes
// sides. A polygon wholly outside ends up empty and returns false, so callers must check the
// corner count as well as the result.
bool zCQuadMark::ClipQuadPolyToPlane(zTQuadMarkPoly& poly, const zVEC3& normal, float distance) {
    const int n = poly.vert.GetNum();
    if (n == 0) return false;
    zCArray<zTQuadMarkVert> out;
    // Cutting a convex polygon with one plane adds at most one corner.
    out.AllocAbs(n + 1);
    bool crossed = false;
    for (int i = 0; i < n; ++i) {
        const zTQuadMarkVert& s = poly.vert[i];
        const zTQuadMarkVert& e = poly.vert[(i + 1) % n];
        const float ds = normal * s.position, de = normal * e.position;
        const bool sIn = ds >= distance, eIn = de >= distance;
        if (sIn) out.InsertEnd(s);
        if (sIn != eIn) {
            // The ends lie on different sides, so the divisor is not zero. With distance 0, ds -1
            // and de 3, t is 0.25; position and texture coordinates are blended by the same t,
            // which keeps the picture in place.
            const float t = (distance - ds) / (de - ds);
            zTQuadMarkVert c;
            c.position = s.position + (e.position - s.position) * t;
            c.texCoord = s.texCoord + (e.texCoord - s.texCoord) * t;
            out.InsertEnd(c);
            crossed = true;
        }
    }
    poly.vert = std::move(out);
    return crossed;
}

void zCQuadMark::ClipQuadPolyToWorldPoly(zTQuadMarkPoly& poly, zCPolygon* wp, zCArray<int>& cutEdges) const {
    cutEdges.EmptyList();
    const int n = wp->polyNumVert;
    const zVEC3 pn = wp->GetPlane().normal;
    const zVEC3 centre = wp->GetCenter();
    for (int i = 0; i < n; ++i) {
        const zVEC3& a = wp->vertex[i]->position;
        const zVEC3& b = wp->vertex[(i + 1) % n]->position;
        zVEC3 en = (b - a) ^ pn;
        if (en.Length2() <= 0) continue; // a degenerate edge cuts nothing
        en.Normalize();
        // the level's winding makes this point inwards; keep the inside for any other winding
        if (en * (centre - a) < 0) en = -en;
        const bool cut = ClipQuadPolyToPlane(poly, en, en * a);
        // Nothing with an area is left; clearing the edges too keeps the mark from spreading on
        // from here.
        if (poly.vert.GetNum() < 3) {
            poly.vert.EmptyList();
            cutEdges.EmptyList();
            return;
        }
        // The square reached past this edge, so the neighbour there may carry more of it.
        if (cut) cutEdges.InsertEnd(i);
    }
}

zCPolygon* zCQuadMark::GetNextWorldPoly(zCVertex* a, zCVertex* b) {
    const zVEC3 startNormal = startPoly->GetPlane().normal;
    for (int i = 0; i < candidatePolys.GetNum();) {
        zCPolygon* c = candidatePolys[i];
        // The corners are passed swapped because a neighbour with the same winding runs along the
        // shared edge the other way.
        if (c->EdgePartOfPoly(b, a)) {
            // Removed whether accepted or not, so each candidate is matched at most once per mark.
            // Against a floor, a slope with normal (0.6,0.8,0) gives 0.8 and is taken; an upright
            // wall gives 0 and is turned down.
            candidatePolys.RemoveIndex(i);
            if (c->GetPlane().normal * startNormal > 0) return c;
            continue; // the candidate moved into this place is looked at next
        }
        ++i;
    }
    return nullptr;
}

void zCQuadMark::ProcessWorldPoly(zCPolygon* wp) {
    zTQuadMarkPoly piece;
    if (wp == startPoly) {
        piece = firstQuadPoly;
    } else {
        const zTPlane& pl = wp->GetPlane();
        // Starts from the whole square, not from what the previous polygon left over, and drops
        // each corner perpendicularly onto this plane. A corner 2 units above the plane moves 2
        // units back along the normal and keeps its texture coordinates.
        piece = firstQuadPoly;
        for (zTQuadMarkVert& c : piece.vert)
            c.position -= pl.normal * (pl.normal * c.position - pl.distance);
    }
    zCArray<int> cutEdges;
    ClipQuadPolyToWorldPoly(piece, wp, cutEdges);
    if (piece.vert.GetNum() < 3) return;
    AddQuadPolyToQuadMesh(piece, wp);
    // Reached only by polygons that kept a piece, so the others do not tilt the lift.
    accumNormal += wp->GetPlane().normal;
    const int n = wp->polyNumVert;
    for (int k = 0; k < cutEdges.GetNum(); ++k) {
        const int i = cutEdges[k];
        zCPolygon* next = GetNextWorldPoly(wp->vertex[i], wp->vertex[(i + 1) % n]);
        if (next && !processedPolys.IsInList(next)) {
            // Entered before the recursion, so a neighbour cannot lead back to a polygon already
            // covered. This matters for the start polygon, which can itself be among the
            // candidates.
            processedPolys.InsertEnd(next);
            ProcessWorldPoly(next);
        }
    }
}

void zCQuadMark::AddQuadPolyToQuadMesh(const zTQuadMarkPoly& piece, zCPolygon* wp) {
    const int n = piece.vert.GetNum();
    if (n > 255) return;
    zCPolygon* p = quadMesh->AddPoly();
    p->AllocVerts(n);
    p->SetMaterial(currentMaterial);
    const zVEC3 normal = worldToHost.Rotate(wp->GetPlane().normal);
    for (int i = 0; i < n; ++i) {
        // Clipping worked in world space; from here on the data is in the host's space. The normal
        // above is only rotated, as a direction has no position to shift.
        p->SetVertex(i, quadMesh->AddVertex(worldToHost * piece.vert[i].position));
        p->SetMapping(i, piece.vert[i].texCoord);
        zCVertFeature* f = p->feature[i];
        f->normal = normal;
        // the marks keep their own corner colours: their alpha is the fading
        f->lightStat = zCOLOR(255, 255, 255, 255);
        f->lightDyn = f->lightStat;
    }
    p->polyPlane.normal = normal;
    p->polyPlane.distance = normal * p->vertex[0]->position;
    quadMesh->CalcBBox3D(1);
}

// ---- drawing ----

int zCQuadMark::Render(zTRenderContext& ctx) {
    int result = 0;
    bool draw = true;
    if (quadMesh->numPoly > 0) {
        // The first polygon's texture decides for the whole mesh.
        zCMaterial* m = quadMesh->SharePoly(0)->GetMaterial();
        if (zCTexture* tex = m ? m->GetTexture() : nullptr) draw = TextureResident(tex, 0.5f);
    }
    if (draw && quadMesh->numPoly > 0) {
        // Growing marks have texture coordinates outside 0 to 1, which would repeat the picture if
        // wrapping stayed on. It is switched back on after drawing.
        const bool noWrap = aniStates.GetNum() > 0 && zrenderer;
        if (noWrap) zrenderer->SetTextureWrapEnabled(0);
        for (int i = 0; i < quadMesh->numPoly; ++i) {
            zCPolygon* p = quadMesh->SharePoly(i);
            for (int k = 0; k < p->polyNumVert; ++k)
                p->feature[k]->lightDyn = p->feature[k]->lightStat;
        }
        result = quadMesh->Render(ctx, nullptr);
        if (noWrap) zrenderer->SetTextureWrapEnabled(1);
    }
    // Runs even when nothing was drawn, so marks age while their texture loads. Coming after the
    // draw, it lets a new mark appear once in its starting state.
    ProcessAniTracker();
    return result;
}

void zCQuadMark::ProcessAniTracker() {
    const float dt = ztimer.GetFrameTimeF();
    const float fade = dt * alphaFadeSpeed;
    for (int i = 0; i < aniStates.GetNum();) {
        zTQuadMarkAniState& s = aniStates[i];
        bool remove = false;
        if (s.aniType != 0) {
            const float range = s.startScale - 0.9f;
            // Growth slows as it nears full size. From a start scale of 4 the rate is the full
            // speed at 4, about 0.35 of it at 2 and 0.03 at 1; subtracting 0.9 rather than 1 keeps
            // it above zero, so the scale does pass below 1.
            s.aniRate = range != 0 ? (s.curScale - 0.9f) / range * s.aniSpeed : 0.0f;
            // With rate 2 and a 20 ms frame the factor is 0.96: the scale goes from 4 to 3.84 and
            // a coordinate of 2.5 about centre 0.5 becomes 2.42.
            const float g = 1 - s.aniRate * dt * 0.001f;
            s.curScale *= g;
            if (s.curScale < 1) {
                if (fade > 0)
                    s.aniType = 0;
                else
                    remove = true; // growth done, nothing fades: this frame's scaling is dropped
            }
            if (!remove)
                for (int pi = s.firstPoly; pi <= s.lastPoly && pi < quadMesh->numPoly; ++pi) {
                    zCPolygon* p = quadMesh->SharePoly(pi);
                    for (int k = 0; k < p->polyNumVert; ++k) {
                        zCVertFeature* f = p->feature[k];
                        if (s.scaleU != 0) f->texu = (f->texu - s.texCentre.x) * g + s.texCentre.x;
                        if (s.scaleV != 0) f->texv = (f->texv - s.texCentre.y) * g + s.texCentre.y;
                    }
                }
        }
        if (!remove) {
            // Kept as a float so that small steps add up: at 0.05 per ms a 20 ms frame takes off
            // 1, and a mark lasts about 5.1 seconds.
            s.alpha -= fade;
            const int a = s.alpha > 0 ? static_cast<int>(s.alpha) : 0;
            for (int pi = s.firstPoly; pi <= s.lastPoly && pi < quadMesh->numPoly; ++pi) {
                zCPolygon* p = quadMesh->SharePoly(pi);
                for (int k = 0; k < p->polyNumVert; ++k) {
                    p->feature[k]->lightStat.alpha = static_cast<std::uint8_t>(a);
                    p->feature[k]->lightDyn.alpha = static_cast<std::uint8_t>(a);
                }
            }
            // Only the entry goes. The faded polygons stay in the mesh at alpha 0, because taking
            // them out would shift the indices stored for other marks.
            remove = s.alpha <= 0;
        }
        if (remove)
            aniStates.RemoveIndex(i); // the last entry moves here and is handled next
        else
            ++i;
    }
    // Once the last mark has faded, all polygons are dropped together. The empty mesh also allows
    // the next mark to move the host again.
    if (alphaFadeSpeed > 0 && aniStates.GetNum() == 0 && quadMesh->numPoly > 0) {
        quadMesh->DeleteAll();
        quadMesh->CalcBBox3D(1);
    }
}
