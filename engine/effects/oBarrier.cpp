/*
 * Turns the vertices of an undrawn dome mesh into a graph and lets lightning walk down it.
 * RenderSkyPre loads the dome once through Init and InitFromMesh, which record each vertex's
 * neighbours and the high start vertices per sector, and then calls Render while the weather
 * allows. Render picks sectors that may fire and has AddThunder build a complete bolt with its
 * branches at once; RenderThunder then only reveals it frame by frame and frees it at the end. The
 * sector number links the two: a sector stays blocked until its bolt has ended. Bolt timing
 * therefore advances only in frames that reach Render.
 */
#include "engine/effects/oBarrier.h"

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zVob.h"

#include <ctime>
#include <unordered_map>

float oCBarrier::s_lastThunderTime[oCBarrier::zNUM_SECTORS] = {4000, 200, 6000, 10000};
const zVEC3 oCBarrier::s_domeCentre(-5008.4f, -10500.0f, -5597.02f);

namespace {

constexpr float kTopHeight = 35000.0f;
constexpr float kInward = 4000.0f;
// Minimum ms between two bolts of a sector, added to its last start. With the initial times, the
// sectors can first fire after timer values of 20000, 12200, 34000 and 14000.
constexpr float kSectorInterval[oCBarrier::zNUM_SECTORS] = {16000, 12000, 28000, 4000};

float Frac() {
    return float(zRand()) / float(zRAND_MAX);
}

// The sector 1..4 of a top vertex, 0 for none.
int SectorOf(const zVEC3& p) {
    // The four quadrants around the dome centre, seen from above. The comparisons are uneven on
    // the axes: x equal to the centre with a smaller z gives 1, but the centre itself gives 0, and
    // InitFromMesh skips such vertices.
    const float cx = oCBarrier::s_domeCentre.x, cz = oCBarrier::s_domeCentre.z;
    if (p.x <= cx && p.z < cz) return 1;
    if (p.x > cx && p.z <= cz) return 2;
    if (p.x > cx && p.z > cz) return 3;
    if (p.x < cx && p.z > cz) return 4;
    return 0;
}

// Adds v to the list unless present; false when the list is full.
bool AddUnique(int* list, int& count, int max, int v) {
    // The duplicate search comes before the capacity test, so a value already stored succeeds even
    // in a full list. Neighbouring triangles name the same edge twice, and a vertex with exactly 8
    // neighbours must not be refused for that.
    for (int i = 0; i < count; ++i)
        if (list[i] == v) return true;
    if (count >= max) return false;
    list[count++] = v;
    return true;
}

} // namespace

void oCBarrier::S_ResetProcessState() {
    // Repeats the initialiser of s_lastThunderTime; the two lists have to be changed together, or
    // a reset no longer equals a fresh start.
    const float initial[zNUM_SECTORS] = {4000, 200, 6000, 10000};
    for (int k = 0; k < zNUM_SECTORS; ++k)
        s_lastThunderTime[k] = initial[k];
}

oCBarrier::oCBarrier() {
    flashDecal = new zCDecal;
    flashDecal->SetTexture("unsun5.tga");
    flashDecal->SetDecalDim(4000, 4000);
    flashDecal->decalOffsetX = 0;
    flashDecal->decalOffsetY = 0;
    flashDecal->GetMaterial()->color.alpha = 100;
    flashDecal->GetMaterial()->alphaFunc = zRND_ALPHA_FUNC_ADD;
    zSRand(static_cast<std::uint32_t>(std::time(nullptr)));
}

oCBarrier::~oCBarrier() {
    // The records have no destructor of their own, so strips and branch arrays must be released
    // through RemoveThunder before the array goes.
    for (int i = 0; i < numMaxThunders; ++i)
        RemoveThunder(&thunderList[i]);
    delete[] thunderList;
    thunderList = nullptr;
    if (flashDecal) flashDecal->Release();
    flashDecal = nullptr;
    for (int k = 0; k < zNUM_SECTORS; ++k) {
        // Stops the playing sound before its sound object is released below.
        if (zsound && thunderSoundHandle[k]) zsound->StopSound(thunderSoundHandle[k]);
        if (thunderSound[k]) thunderSound[k]->Release();
        thunderSound[k] = nullptr;
    }
    ReleaseDome();
}

void oCBarrier::ReleaseDome() {
    if (skySphereMesh) skySphereMesh->Release();
    skySphereMesh = nullptr;
    delete[] vertexLinks;
    vertexLinks = nullptr;
    numMeshVertices = numMeshPolys = 0;
    for (int k = 0; k < zNUM_SECTORS; ++k)
        numSectorStartVertices[k] = 0;
}

void oCBarrier::Init() {
    zCMesh* mesh = zCMesh::Load("magicfrontier_out.3ds", 1);
    if (!mesh) {
        zerr.Warning("zBarriere - NO SKYSPHERE MESH DETECTED");
        return;
    }
    // The reference from Load passes to InitFromMesh, which keeps it or releases it on refusal, so
    // nothing is released here.
    InitFromMesh(mesh);
}

int oCBarrier::InitFromMesh(zCMesh* mesh) {
    ReleaseDome();
    if (!mesh) {
        zerr.Warning("zBarriere - NO SKYSPHERE MESH DETECTED");
        return 0;
    }
    const int nv = mesh->numVert, np = mesh->numPoly;
    // Common exit for an unusable dome: undoes the partly built tables and gives up the mesh
    // reference. skySphereMesh is still null from ReleaseDome, so Render and AddThunder turn back
    // at their first test.
    auto refuse = [&](const zSTRING& why) {
        zerr.Warning("zBarriere - " + why + ", the barrier stays inert");
        delete[] vertexLinks;
        vertexLinks = nullptr;
        for (int k = 0; k < zNUM_SECTORS; ++k)
            numSectorStartVertices[k] = 0;
        mesh->Release();
        return 0;
    };
    // Polygons refer to their corners by pointer while the link tables use indices; this map
    // translates, without searching all vertices for each corner.
    std::unordered_map<const zCVertex*, int> index;
    index.reserve(std::size_t(nv > 0 ? nv : 0));
    for (int i = 0; i < nv; ++i)
        index.emplace(mesh->ShareVert(i), i);

    vertexLinks = new TVertexLinks[std::size_t(nv > 0 ? nv : 0)];
    for (int i = 0; i < nv; ++i)
        vertexLinks[i].vertIndex = i;
    // Polygons in order, then each corner's other corners in order: the order a walk over
    // every vertex's polygons would give.
    for (int p = 0; p < np; ++p) {
        const zCPolygon* poly = mesh->SharePoly(p);
        if (poly->polyNumVert != 3)
            return refuse("dome polygon " + zSTRING(p) + " is not a triangle (poly->polyNumVert==3)");
        int corner[3];
        for (int c = 0; c < 3; ++c) {
            const auto it = index.find(poly->vertex[c]);
            if (it == index.end())
                return refuse("dome polygon " + zSTRING(p) + " has a corner outside the mesh");
            corner[c] = it->second;
        }
        for (int c = 0; c < 3; ++c) {
            TVertexLinks& l = vertexLinks[corner[c]];
            for (int o = 0; o < 3; ++o) {
                // A triangle that names the same vertex twice must not make that vertex its own
                // neighbour, or a walk could stand still on it.
                if (corner[o] == corner[c]) continue;
                if (!AddUnique(l.neighbours, l.numNeighbours, zMAX_NEIGHBOURS, corner[o]))
                    return refuse("dome vertex " + zSTRING(corner[c]) + " has more than 8 neighbours");
            }
            if (!AddUnique(l.polyIndices, l.numPolys, zMAX_VERT_POLYS, p))
                return refuse("dome vertex " + zSTRING(corner[c]) + " lies in more than 50 polygons");
        }
    }
    for (int i = 0; i < nv; ++i) {
        const zVEC3& v = mesh->ShareVert(i)->position;
        // Strictly above 35000; a vertex at exactly that height is no start point.
        if (!(v.y > kTopHeight)) continue;
        const int s = SectorOf(v);
        if (s == 0) continue;
        int& n = numSectorStartVertices[s - 1];
        if (n >= zMAX_SECTOR_STARTS) return refuse("sector " + zSTRING(s) + " has more than 10 top vertices");
        sectorStartVertices[s - 1][n++] = i;
    }
    // The mesh is published only after every check has passed, because a non-null skySphereMesh is
    // what tells the other methods that the links and sector lists are complete.
    skySphereMesh = mesh;
    numMeshVertices = nv;
    numMeshPolys = np;
    Initialise(zMAX_THUNDERS);
    return 1;
}

void oCBarrier::Initialise(int numSlots) {
    if (thunderList)
        for (int i = 0; i < numMaxThunders; ++i)
            RemoveThunder(&thunderList[i]);
    delete[] thunderList;
    numMaxThunders = numSlots > 0 ? numSlots : 0;
    thunderList = numMaxThunders > 0 ? new myThunder[std::size_t(numMaxThunders)] : nullptr;
    numActiveThunders = 0;
}

zVEC3 oCBarrier::Pos(int vertex) const {
    return skySphereMesh->ShareVert(vertex)->position;
}

// Pulls a dome point 4000 units towards the centre. A vertex straight above the centre at y 36000
// gives y 32000.
zVEC3 oCBarrier::Inward(int vertex) const {
    const zVEC3 p = Pos(vertex);
    zVEC3 d = s_domeCentre - p;
    d.NormalizeSafe();
    return p + d * kInward;
}

int oCBarrier::CandidateSeed(int current) const {
    // The walk's candidates start at sector 1's first top vertex; without one they start where
    // the walk stands, so that an empty list is never read.
    return numSectorStartVertices[0] > 0 ? sectorStartVertices[0][0] : current;
}

// Overwrites the pointers without freeing them; RemoveThunder is the call for a record that may
// own something.
void oCBarrier::InitThunder(myThunder* bolt) {
    *bolt = myThunder();
}

void oCBarrier::RemoveThunder(myThunder* bolt) {
    if (!bolt) return;
    if (bolt->polyStrip) bolt->polyStrip->Release();
    if (bolt->branches) {
        // Runs over the whole array, not just numBranches: unused records hold null pointers and a
        // zero state, so clearing them again does nothing.
        for (int i = 0; i < zMAX_BRANCHES; ++i)
            RemoveThunder(&bolt->branches[i]);
        delete[] bolt->branches;
    }
    InitThunder(bolt);
}

// Needs numSegments set first, as it sizes the strip, and an empty polyStrip, as the old pointer
// is overwritten. Both callers run RemoveThunder beforehand and add exactly numSegments points: 1
// + 10 for a main bolt of 11, 2 + 9 for a branch of 11.
void oCBarrier::MakeStrip(myThunder* bolt) {
    auto* strip = new zCPolyStrip;
    strip->AllocateResources(bolt->numSegments);
    strip->GetMaterial()->SetTexture(zSTRING("thunder_a0.tga"));
    strip->alignMode = zCPolyStrip::zALIGN_SEGMENT;
    strip->alphaFadeSpeed = 0.25f;
    strip->halfWidth = 1000;
    bolt->polyStrip = strip;
}

int oCBarrier::AddThunder(int startVertex, int numSegments, float, zTThunderSector sector) {
    if (!skySphereMesh || startVertex < 0 || startVertex >= numMeshVertices || numSegments < 1) return -1;
    int slot = -1;
    for (int i = 0; i < numMaxThunders; ++i)
        if (!thunderList[i].valid) {
            slot = i;
            break;
        }
    if (slot < 0) return -1;
    myThunder* bolt = &thunderList[slot];
    RemoveThunder(bolt);
    bolt->numSegments = numSegments;
    bolt->isBranch = 0;
    bolt->sector = sector;
    MakeStrip(bolt);
    zCPolyStrip* strip = bolt->polyStrip;
    strip->AddSegment(Pos(startVertex));
    bolt->originPoint = Inward(startVertex);

    int current = startVertex, previous = startVertex;
    for (int step = 0; step < numSegments - 1; ++step) {
        // c1 becomes the lowest and c2 the second lowest candidate. With a seed at 36000 and
        // neighbours at 30000, 28000 and 29000, the pair goes 30000/36000, 28000/30000,
        // 28000/29000. If no neighbour lies below the seed, the seed itself is the next point.
        int c1 = CandidateSeed(current), c2 = c1;
        const TVertexLinks& links = vertexLinks[current];
        for (int k = 0; k < links.numNeighbours; ++k) {
            const int n = links.neighbours[k];
            const float y = Pos(n).y;
            if (step == 0) {
                // The first step keeps both candidates equal, so the coin toss below has no effect
                // and no branch can start at the top.
                if (y < Pos(c1).y) c1 = c2 = n;
            } else if (y < Pos(c1).y) {
                c2 = c1;
                c1 = n;
            } else if (y < Pos(c2).y) {
                c2 = n;
            }
        }
        const int next = (zRand() & 1) ? c2 : c1;
        // Where the candidates differ, one step in four on average forks: the bolt takes next, the
        // branch the candidate left over. The branch begins at the vertex before the current one.
        if (c1 != c2 && (zRand() & 3) == 0 && bolt->numBranches < zMAX_BRANCHES) {
            if (!bolt->branches) bolt->branches = new myThunder[zMAX_BRANCHES];
            const int other = next == c1 ? c2 : c1;
            if (AddThunderSub(bolt, previous, other, 11, bolt->depth + 1) >= 0) {
                // The fork's place along the bolt, compared with visibleEnd when drawing. For 11
                // segments the last step gives 9/11, about 0.82. It must not exceed 0.9, where
                // growth stops: a branch that is never drawn stays valid and would keep its bolt
                // from ending.
                bolt->branchStart[bolt->numBranches] = float(step) / float(numSegments);
                // AddThunderSub fills the record at index numBranches but leaves the count alone;
                // the increment here claims it. After a refusal the same record is used by the
                // next fork.
                ++bolt->numBranches;
            }
        }
        strip->AddSegment(Inward(next));
        previous = current;
        current = next;
    }
    bolt->valid = 1;
    ++numActiveThunders;
    return slot;
}

int oCBarrier::AddThunderSub(myThunder* bolt, int vertA, int vertB, int numSegments, int depth) {
    if (!bolt || !bolt->branches || bolt->numBranches >= zMAX_BRANCHES) return -1;
    // Main bolts have depth 0 and pass 1, so a branch cannot carry branches. Two segments are the
    // minimum because vertA and vertB are always added.
    if (depth > 1 || numSegments < 2) return -1;
    myThunder* branch = &bolt->branches[bolt->numBranches];
    RemoveThunder(branch);
    branch->isBranch = 1;
    branch->depth = depth;
    branch->numSegments = numSegments;
    MakeStrip(branch);
    zCPolyStrip* strip = branch->polyStrip;
    strip->AddSegment(Pos(vertA));
    strip->AddSegment(Pos(vertB));
    int current = vertB;
    for (int step = 0; step < numSegments - 2; ++step) {
        int c1 = CandidateSeed(current), c2 = c1;
        const TVertexLinks& links = vertexLinks[current];
        for (int k = 0; k < links.numNeighbours; ++k) {
            const int n = links.neighbours[k];
            const float y = Pos(n).y;
            if (y < Pos(c1).y) {
                c2 = c1;
                c1 = n;
            } else if (y < Pos(c2).y) {
                c2 = n;
            }
        }
        const int next = (zRand() & 1) ? c2 : c1;
        strip->AddSegment(Inward(next));
        current = next;
    }
    branch->valid = 1;
    return numSegments;
}

int oCBarrier::RenderThunder(myThunder* bolt, zTRenderContext& ctx) {
    if (!bolt || !bolt->valid) return 0;
    zCPolyStrip* strip = bolt->polyStrip;
    // The visible end grows by 0.005 per ms, so a bolt reaches the 0.9 limit after about 180 ms. A
    // branch is first drawn when its fork becomes visible and starts growing from 0 then.
    bolt->visibleEnd += ztimer.GetFrameTimeF() * 0.005f;
    if (bolt->visibleStart >= 0.9f) bolt->visibleStart = 0.9f;
    if (bolt->visibleEnd >= 0.9f) bolt->visibleEnd = 0.9f;
    // The fade has eaten the bolt down to its tip. Only counted once the bolt is fully grown:
    // early on, a short visible part also leaves two segments (at short frame times).
    if (!strip || (bolt->visibleEnd >= 0.9f && strip->numUsed <= 2)) bolt->visibleStart = 0.9f;

    int branchRunning = 0;
    if (bolt->branches)
        for (int i = 0; i < bolt->numBranches; ++i)
            if (bolt->branches[i].valid) branchRunning = 1;
    // A bolt that has faded itself still waits for its branches, since RemoveThunder would free
    // them in the middle of their run. Only a main bolt unblocks its sector and lowers the count;
    // branches were never counted.
    if (bolt->visibleStart >= 0.9f && bolt->visibleEnd >= 0.9f && !branchRunning) {
        if (!bolt->isBranch) {
            if (bolt->sector >= 1 && bolt->sector <= zNUM_SECTORS) sectorThunderActive[bolt->sector - 1] = 0;
            --numActiveThunders;
        }
        RemoveThunder(bolt);
        return 0;
    }
    if (strip && bolt->visibleStart != bolt->visibleEnd) {
        strip->SetVisibleSegments(bolt->visibleStart, bolt->visibleEnd);
        strip->clipBelowHeight = 1;
        strip->minHeight = -2000;
        strip->Render(ctx);
    }
    if (bolt->branches)
        for (int i = 0; i < bolt->numBranches; ++i)
            if (bolt->branches[i].valid && bolt->branchStart[i] <= bolt->visibleEnd)
                RenderThunder(&bolt->branches[i], ctx);

    zCCamera* cam = zCCamera::activeCam;
    if (!bolt->isBranch && cam && flashDecal) {
        // The glow faces the camera: the camera's own rotation, placed at the origin point.
        const zMAT4 was = cam->GetTransform(zCAM_TRAFO_WORLD);
        zMAT4 m = cam->GetTransform(zCAM_TRAFO_VIEW_INV);
        m.SetTranslation(bolt->originPoint);
        cam->SetTransform(zCAM_TRAFO_WORLD, m);
        flashDecal->Render(ctx);
        cam->SetTransform(zCAM_TRAFO_WORLD, was);
    }
    return 1;
}

int oCBarrier::Render(zTRenderContext& ctx, int, int) {
    if (!skySphereMesh || !thunderList) return 0;
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer) return 0;
    // Z writing and the far clip distance are changed for the bolts and put back at the end, so no
    // return may be added between here and there without restoring them.
    const int zWriteWas = zrenderer->GetZBufferWriteEnabled();
    const float farWas = cam->GetFarClipZ();
    zrenderer->SetZBufferWriteEnabled(0);
    cam->SetFarClipZ(2000000);

    auto* outdoor = dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
    const float volumeScale = outdoor ? outdoor->rainSndVol : 1.0f;
    const float now = ztimer.GetTotalTimeF();
    int flashRequested = 0;
    for (int k = 0; k < zNUM_SECTORS; ++k) {
        if (sectorThunderActive[k]) continue;
        if (zsound && zsound->IsSoundActive(thunderSoundHandle[k])) continue;
        if (!(now - s_lastThunderTime[k] > kSectorInterval[k])) continue;
        // Even a sector that is due fires in only about one frame in a thousand, so the pause
        // after the interval is random and depends on the frame rate.
        if (!(Frac() > 0.999f)) continue;
        const int n = numSectorStartVertices[k];
        if (n <= 0) continue;
        const int start = sectorStartVertices[k][zRand() & (n - 1)];
        if (AddThunder(start, 11, 0, k + 1) < 0) continue;
        // Block and start time are set only after AddThunder succeeded; with all slots taken the
        // sector stays due and can try again in a later frame.
        sectorThunderActive[k] = 1;
        s_lastThunderTime[k] = now;
        if (zsound && !thunderSound[k]) thunderSound[k] = zsound->LoadSoundFXScript("MFX_Barriere_Shoot");
        zCSoundSystem::zTSound3DParams params;
        params.SetDefaults();
        // About one bolt in five is silent, the others draw a volume up to 0.4. The flash is
        // decided before the rain volume is applied: a draw of 0.75 gives 0.3 and a flash, even if
        // a scale of 0.5 then plays it at 0.15.
        params.volume = Frac() < 0.2f ? 0.0f : Frac() * 0.4f;
        params.obstruction = Frac() * 0.8f;
        if (params.volume > 0.2f) flashRequested = 1;
        params.volume *= volumeScale;
        if (zsound && thunderSound[k] && cam->connectedVob)
            thunderSoundHandle[k] = zsound->PlaySound3D(thunderSound[k], cam->connectedVob, 0, &params);
    }
    for (int i = 0; i < numMaxThunders; ++i)
        RenderThunder(&thunderList[i], ctx);
    // Comes before the render settings are restored, so that polygons still queued are not left
    // for the normal settings.
    zrenderer->FlushPolys();

    if (flashRequested && !flashActive) {
        flashActive = 1;
        flashTime = 250;
    }
    if (zsound)
        for (int k = 0; k < zNUM_SECTORS; ++k)
            if (thunderSoundHandle[k]) zsound->UpdateSound3D(thunderSoundHandle[k]);

    int flashOn = 0;
    if (flashActive) {
        flashOn = 1;
        flashTime -= float(int(ztimer.GetFrameTimeF()));
        // Steady light for the first 150 ms, then flicker: below 100 ms each frame has a one in
        // five chance of being dark. At 20 ms per frame, the eighth frame reaches 90 and the flash
        // ends in the thirteenth.
        if (flashTime < 100 && Frac() < 0.2f) flashOn = 0;
        if (flashTime <= 0) flashActive = 0;
    }
    // Reads flashActive after the countdown, so the frame in which the time runs out already
    // switches the brightening off.
    zrenderMan.colorOpAddSmooth = flashActive ? flashOn : 0;

    zrenderer->SetZBufferWriteEnabled(zWriteWas);
    cam->SetFarClipZ(farWas);
    return 0;
}

// ---- the barrier sky ----

oCSkyControler_Barrier::oCSkyControler_Barrier() : zCSkyControler_Outdoor(1), barrier(new oCBarrier) {}

oCSkyControler_Barrier::~oCSkyControler_Barrier() {
    delete barrier;
    barrier = nullptr;
}

void oCSkyControler_Barrier::RenderSkyPre() {
    zCSkyControler_Outdoor::RenderSkyPre();
    if (!barrierInitDone) {
        // Set before Init, so a dome that fails to load is tried once and not again in every
        // frame.
        barrierInitDone = 1;
        barrier->Init();
    }
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(s_activeSkyControler);
    if (!sky) return;
    if (!s_skyEffectsEnabled || !(sky->rainWeight > 0.5f) || !sky->GetRenderLightning() ||
        sky->GetWeatherType() == zTWEATHER_SNOW) {
        // Render, which otherwise ends the flash, is skipped here; without this reset, rain
        // stopping during a flash would leave the scene brightened.
        zrenderMan.colorOpAddSmooth = 0;
        return;
    }
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    zTRenderContext ctx;
    ctx.cam = cam;
    ctx.vob = cam->connectedVob;
    ctx.world = ctx.vob ? ctx.vob->GetHomeWorld() : nullptr;
    ctx.clipFlags = 63;
    barrier->Render(ctx, 0, 0);
}
