#pragma once
// The barrier sky of the game world: the outdoor sky with the barrier, an invisible dome
// ("magicfrontier_out.3ds", never drawn) whose vertices carry lightning bolts that start at its
// top in four sectors and run downwards, each with a thunder sound, a glow at its origin and,
// for loud thunder, a flickering brightening of the whole scene. Main thread only, inside the
// world's frame. Randomness from the engine generator.

#include "engine/effects/zSky.h"
#include "engine/sound/base/zSound.h"

class zCDecal;
class zCMesh;
class zCPolyStrip;
class zCSoundFX;

// 1..4; 0 none.
using zTThunderSector = int;

class oCBarrier {
public:
    static constexpr int zMAX_NEIGHBOURS = 8;
    static constexpr int zMAX_VERT_POLYS = 50;
    static constexpr int zMAX_SECTOR_STARTS = 10;
    static constexpr int zNUM_SECTORS = 4;
    static constexpr int zMAX_THUNDERS = 20;
    static constexpr int zMAX_BRANCHES = 3;

    struct TVertexLinks {
        int vertIndex = 0;
        int numNeighbours = 0;
        int neighbours[zMAX_NEIGHBOURS] = {};
        int numPolys = 0;
        int polyIndices[zMAX_VERT_POLYS] = {};
    };

    // One bolt or branch.
    struct myThunder {
        zVEC3 originPoint{0, 0, 0};    // main bolts: the start vertex moved towards the dome centre
        myThunder* branches = nullptr; // zMAX_BRANCHES records, owned; made with the first branch
        int numBranches = 0;
        float branchStart[zMAX_BRANCHES] = {}; // fraction of the main bolt from which it shows
        zCPolyStrip* polyStrip = nullptr;      // one reference
        int numSegments = 0;
        int valid = 0;
        float visibleStart = 0, visibleEnd = 0;
        int depth = 0;
        int isBranch = 0;
        zTThunderSector sector = 0;
    };

    // Makes the glow decal and seeds the engine generator from the time.
    oCBarrier();
    // Releases every slot, the glow decal, the dome, and stops and releases the sounds.
    ~oCBarrier();
    oCBarrier(const oCBarrier&) = delete;
    oCBarrier& operator=(const oCBarrier&) = delete;

    // Loads the dome by name and builds links, sectors and slots; a missing or unusable dome
    // leaves the barrier inert (with a warning).
    void Init();
    // The same for a given dome (the barrier takes over the caller's reference). 0 when refused.
    int InitFromMesh(zCMesh* mesh);
    // Frees the old slots and makes n cleared ones.
    void Initialise(int numSlots);
    // Starts bolts per sector, draws them, runs the thunder sounds and the scene flash. The two
    // integers have no effect. Always 0.
    int Render(zTRenderContext& ctx, int, int);
    // A main bolt from the dome vertex; the slot index, or -1 with no free slot.
    int AddThunder(int startVertex, int numSegments, float, zTThunderSector sector);
    // A branch of the bolt from vertex a through b downwards; numSegments, or -1 when refused.
    int AddThunderSub(myThunder* bolt, int vertA, int vertB, int numSegments, int depth);
    // 0 when the bolt is not running or has just ended, 1 when drawn.
    int RenderThunder(myThunder* bolt, zTRenderContext& ctx);
    void InitThunder(myThunder* bolt);
    // Releases the strip and the branches, recursively, and clears the record.
    void RemoveThunder(myThunder* bolt);

    int IsInert() const { return skySphereMesh == nullptr; }
    // The initial per-sector start times of a fresh process (tests).
    static void S_ResetProcessState();

    // ---- data ----
    zCMesh* skySphereMesh = nullptr; // one reference
    TVertexLinks* vertexLinks = nullptr;
    int numMeshVertices = 0;
    int numMeshPolys = 0;
    myThunder* thunderList = nullptr;
    int numMaxThunders = 0;
    int numActiveThunders = 0;
    int sectorStartVertices[zNUM_SECTORS][zMAX_SECTOR_STARTS] = {};
    int numSectorStartVertices[zNUM_SECTORS] = {};
    int flashActive = 0;
    float flashTime = 0; // ms
    zCSoundFX* thunderSound[zNUM_SECTORS] = {};
    zTSoundHandle thunderSoundHandle[zNUM_SECTORS] = {};
    zCDecal* flashDecal = nullptr; // one reference
    int sectorThunderActive[zNUM_SECTORS] = {};

    // Timer ms of each sector's last bolt start (process-wide).
    static float s_lastThunderTime[zNUM_SECTORS];
    // The dome's centre point; the bolts' segments lie 4000 units towards it.
    static const zVEC3 s_domeCentre;

private:
    zVEC3 Pos(int vertex) const;
    zVEC3 Inward(int vertex) const;
    // The vertex both walk candidates start from.
    int CandidateSeed(int current) const;
    void MakeStrip(myThunder* bolt);
    void ReleaseDome();
};

// The outdoor sky of the game world with the barrier. Reports the outdoor sky's class and
// stores only what it stores.
class oCSkyControler_Barrier : public zCSkyControler_Outdoor {
public:
    // The outdoor sky with wind, then the barrier.
    oCSkyControler_Barrier();
    ~oCSkyControler_Barrier() override;
    // The outdoor frame preparation, then (on the first call) the barrier's Init and, while it
    // rains with lightning, the barrier's frame.
    void RenderSkyPre() override;

    oCBarrier* barrier = nullptr; // owned
    int barrierInitDone = 0;
};
