#pragma once
// zCWorld: one loaded level. It owns the vob tree (one reference per vob; children are listed
// newest first), the spatial tree of the level, the name hash (2048 buckets by CRC-32), the list
// of awake vobs, and answers ray traces and picks through the spatial tree and the vobs' own
// traces. Main thread only.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zTSessionHooks (zSession.h): the session to the camera AI and the cutscene manager.
// - zTWorldCutsceneLink: to the cutscene manager's player of each world.
// - zCWorld::s_createSkyControlers, s_numParticlePresets: to the skies and the particle effects.
// - zTVobModelHooks, zTMoverModelHooks (zVob.h, zVobMover.h): vobs and movers to their models.
// - zTEffectHooks (zVobEffects.h): the effect vobs to the particle effects and lens flares.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zBspTree.h"

#include <cstddef>
#include <cstdint>

class zCCamera;
class zCCBspTree;
class zCClassDef;
class zCPolygon;
class zCRayCache;
class zCVob;
class zCSession;
class zCArchiver;
class zCWayNet;
class zFILE;
class zCPatch;
class zCPatchMap;
class zCVobLight;
class zCViewProgressBar; // engine/ui

// A visitor of TraverseVobTree.
class zCVobCallback {
public:
    virtual ~zCVobCallback() = default;
    virtual void HandleVob(zCVob* vob, void* userData) = 0;
};

// What the world asks of its cutscene player. The cutscene library is above the world, so the
// program installs it with zCWorld::S_SetCutsceneLink; a null entry leaves the world without
// player (or its step undone).
struct zTWorldCutsceneLink {
    // A new player for the world from the session's cutscene manager (one reference), or null.
    zCObject* (*createPlayer)(zCObject* manager, zCWorld* world) = nullptr;
    // Stops everything the player runs and takes it out of its manager's list of players.
    void (*resetPlayer)(zCObject* player) = nullptr;
    // The player's per-frame step.
    void (*process)(zCObject* player) = nullptr;
};

class zCSkyControler;
class zCPlayerGroup;

// Called once per frame of the main world, after its vobs and event managers.
class zCWorldPerFrameCallback {
public:
    virtual ~zCWorldPerFrameCallback() = default;
    virtual void DoWorldPerFrameCallback(class zCWorld* world, zCCamera* camera) = 0;
};

class zCWorld : public zCObject {
    zCLASS_DECLARATION(zCWorld)
public:
    static constexpr int VOB_HASH_SIZE = 2048;

    // How LoadWorld treats the file (docs/formats/world-file.md).
    enum zTWorldLoadMode : int {
        zWLD_LOAD_GAME_NEWLEVEL = 0,      // a level entered without saved state
        zWLD_LOAD_GAME_SAVED_VOBTREE = 1, // the dynamic part of a saved level over its static part
        zWLD_LOAD_GAME_SAVED_STAT = 2,    // the static part of a saved level only
        zWLD_LOAD_TOOL_WITH_TREE = 3,     // level tools: the whole file
        zWLD_LOAD_TOOL_NO_TREE = 4,       // level tools: an uncompiled level
        zWLD_LOAD_SUBTREE_MERGE = 5       // MergeVobSubtree only
    };
    enum zTWorldSaveMode : int {
        zWLD_SAVE_GAME_STATE = 0,
        zWLD_SAVE_LEVEL_WITH_TREE = 1,
        zWLD_SAVE_LEVEL_NO_TREE = 2,
        zWLD_SAVE_TREE_ONLY = 3
    };
    enum zTWorldLoadMergeMode : int { zWLD_MERGE_AS_CHILD = 0, zWLD_MERGE_INTO_VOB = 1 };

    // The first world constructed while options exist takes [ENGINE] zVobFarClipZScale into
    // vobFarClipZScalability (later worlds keep 1.0) and the two render switches. The indoor
    // and the outdoor sky come from s_createSkyControlers.
    zCWorld();
    // Disposes the world (every vob loses the tree's reference) and releases its skies.
    virtual ~zCWorld();
    zCWorld(const zCWorld&) = delete;
    zCWorld& operator=(const zCWorld&) = delete;

    // ---- world files (zWorld_File.cpp); names relative to DIR_WORLD ----
    // 1 when the file was opened and read whole. A file that cannot be opened (or whose text
    // or BIN_SAFE body is damaged) gives 0 and leaves the world untouched; levelName is set on
    // success only.
    virtual int LoadWorld(const zSTRING& fileName, zTWorldLoadMode mode);
    // Why the last LoadWorld gave 0 although the file was there, as its warning told it (a
    // damaged file); empty after a load that worked and for a file missing or without bytes.
    const zSTRING& GetLoadProblem() const { return loadProblem; }
    // 1 when the file reads whole in that mode into a world of this class of its own (made
    // without sky); this world and the vob ID counter are not touched. A game world also keeps
    // what reading characters binds in the running game.
    virtual int ReadsWhole(const zSTRING& fileName, zTWorldLoadMode mode);
    // This world's read of a file only to learn whether it reads whole; the sky's chunk is read
    // into a sky made for it when this world has none.
    int ReadOnTrial(const zSTRING& fileName, zTWorldLoadMode mode);
    // Worlds made while set have no sky (the worlds a file is read into on trial).
    static inline bool s_withoutSky = false;
    // binary: BIN_SAFE (BINARY for a game state with [INTERNAL] zFastSaveGames). The file is
    // replaced only by a complete new one; 1 when it was. The camera vob is never saved.
    virtual int SaveWorld(const zSTRING& fileName, zTWorldSaveMode mode, int binary, int exportLevelMeshes);
    // The vob that stands for the merged subtree (the first vob read, or the given vob in
    // zWLD_MERGE_INTO_VOB); null when nothing was read or MERGE_INTO_VOB has no vob.
    virtual zCVob* MergeVobSubtree(const zSTRING& fileName, zCVob* vob, zTWorldLoadMergeMode mode);
    // 0 for a null vob, one of another world or one kept out of archives.
    virtual int SaveVobSubtree(const zSTRING& fileName, zCVob* vob, int binary, int exportLevelMeshes);
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // The compiled level alone, at the open file's position (the file stays open).
    void SaveBspTree(zFILE& file);
    int LoadBspTree(zFILE& file, int keep);
    zCWayNet* GetWayNet() const { return wayNet; }
    // Saving skips sharing the level mesh's features once this run compiled a level.
    static void NoteCompiledThisRun();

    // ---- compilation and printouts (zWorld_Compile.cpp); main thread ----
    // Builds the spatial tree from the level-component meshes (indoor: with portals and sectors;
    // outdoor: sectors from portal materials, "MERGEVOBSWITHLEVEL" melts small static props in).
    // 1 when the world is compiled afterwards (also when it was before, with a warning); 0 when
    // the builder refused the level (logged): the world then stays uncompiled and unchanged.
    int CompileWorld(const zTBspTreeMode& mode, float optimize, int removeLevelCompos, int quick,
                     zCArray<zCPolygon*>* leakPolyList);
    // Every occluder polygon of the compiled level gets a red debug material.
    void DebugMarkOccluderPolys();
    // The console printouts (Info lines of level 5).
    void PrintStatus();
    // Null node: the zone list, then the whole vob tree.
    void PrintGlobalVobTree(zCTree<zCVob>* node = nullptr, int indent = 0);
    void PrintActiveVobs();
    // The number of particle emitter presets PrintStatus reports; installed by the effects
    // library (null: 0).
    static int (*s_numParticlePresets)();
    zCCBspTree* buildTree = nullptr; // alive only during CompileWorld
    const zSTRING& GetLevelName() const { return levelName; }

    static zTWorldLoadMode s_worldLoadMode;
    static zTWorldSaveMode s_worldSaveMode;
    static zTWorldLoadMergeMode s_worldMergeMode;

    // ---- vob tree membership ----
    // Under the tree root; null when refused.
    zCTree<zCVob>* AddVob(zCVob* vob);
    // The vob's tree node, or null (nothing happens) for a null vob or node or a vob that is
    // in a world already. A vob that carries a detached subtree brings all of it back.
    virtual zCTree<zCVob>* AddVobAsChild(zCVob* vob, zCTree<zCVob>* parentNode);
    // Null when the parent vob is null or not in this world.
    zCTree<zCVob>* AddVobAsChild(zCVob* vob, zCVob* parent);
    // That one vob; its children move up to its parent and stay in the world.
    virtual void RemoveVob(zCVob* vob);
    void RemoveVob(zCTree<zCVob>* node);
    // The vob and its descendants lose the tree's reference; what others still hold stays
    // linked as a detached subtree that can be added again as a whole.
    virtual void RemoveVobSubtree(zCVob* vob);
    void RemoveVobSubtree(zCTree<zCVob>* node);
    // Relinks the subtree as first child of newParent (detached with null), keeping world
    // transforms.
    virtual void MoveVobSubtreeTo(zCVob* vob, zCTree<zCVob>* newParent);
    // Null parent: the tree root (as MoveVobSubtreeToWorldSpace).
    void MoveVobSubtreeTo(zCVob* vob, zCVob* newParent);
    void MoveVobSubtreeTo(zCVob* vob, std::nullptr_t) { MoveVobSubtreeToWorldSpace(vob); }
    void MoveVobSubtreeToWorldSpace(zCVob* vob);
    // Whether the vob belongs in the spatial tree (a null vob gives 1).
    virtual int ShouldAddThisVobToBsp(zCVob* vob) const;
    // The bookkeeping hooks: name bucket, the vob's own hook, the vob count.
    virtual void VobAddedToWorld(zCVob* vob);
    virtual void VobRemovedFromWorld(zCVob* vob);
    // The list removals of VobRemovedFromWorld without the vob's hook and the count.
    void RemoveVobFromLists(zCVob* vob);

    // ---- disposal ----
    virtual void DisposeWorld();
    // 1 when the node's own vob was removed (null: the whole world).
    virtual int DisposeVobs(zCTree<zCVob>* node = nullptr);
    // Empties the spatial tree and re-sorts the vobs into it.
    virtual void DisposeStaticWorld();

    // ---- searches (no references; lists are appended to) ----
    void InsertVobHashTable(zCVob* vob);
    void RemoveVobHashTable(zCVob* vob);
    // First vob of the bucket with exactly that (upper-case) name; null for "".
    zCVob* SearchVobHashTable(const zSTRING& name) const;
    virtual zCVob* SearchVobByName(const zSTRING& name) const { return SearchVobHashTable(name); }
    virtual void SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const;
    // The vob when it lies below start (the whole tree with null), depth first.
    virtual zCVob* SearchVob(zCVob* vob, zCTree<zCVob>* start = nullptr) const;
    // Vobs keep no identifier: 1 gives the first vob depth first from start, any other null.
    virtual zCVob* SearchVobByID(std::uint32_t id, zCTree<zCVob>* start = nullptr) const;
    // The players in this world for the network layer; the engine's world has none (a networked
    // world provides its group).
    virtual zCPlayerGroup* GetPlayerGroup() { return nullptr; }
    // Exactly of that class / of it or derived, depth first, parent before children.
    virtual void SearchVobListByClass(const zCClassDef* cls, zCArray<zCVob*>& out,
                                      zCTree<zCVob>* start = nullptr) const;
    virtual void SearchVobListByBaseClass(const zCClassDef* cls, zCArray<zCVob*>& out,
                                          zCTree<zCVob>* start = nullptr) const;
    // Post-order: every child's subtree, then the node's own vob.
    void TraverseVobTree(zCVobCallback& callback, void* userData, zCTree<zCVob>* start = nullptr);

    // ---- ray traces (zWorld_Trace.cpp); 1 on a hit, details in traceRayReport ----
    // The segment runs from start to start + ray; flags are the zRAYFLAG_ bits. The level is
    // decided before any vob.
    int TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList, int flags);
    int TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags);
    int TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, std::nullptr_t, int flags) {
        return TraceRayFirstHit(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags);
    }
    // The nearest of the level hit and the vob hits.
    int TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                           int flags);
    int TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags);
    int TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, std::nullptr_t, int flags) {
        return TraceRayNearestHit(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags);
    }
    // The same through a ray cache (used for that one trace).
    int TraceRayFirstHitCache(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                              int flags, zCRayCache* cache);
    int TraceRayFirstHitCache(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags,
                              zCRayCache* cache);
    int TraceRayNearestHitCache(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                                int flags, zCRayCache* cache);
    int TraceRayNearestHitCache(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags,
                                zCRayCache* cache);
    int TraceRayFirstHitCache(const zVEC3& start, const zVEC3& ray, std::nullptr_t, int flags,
                              zCRayCache* cache) {
        return TraceRayFirstHitCache(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags, cache);
    }
    int TraceRayNearestHitCache(const zVEC3& start, const zVEC3& ray, std::nullptr_t, int flags,
                                zCRayCache* cache) {
        return TraceRayNearestHitCache(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags,
                                       cache);
    }
    // Nearest hit through the screen pixel (x, y) of the camera's viewport; range <= 0 is the
    // full depth of 600000. Also finds vobs excluded from traces; a level hit names its nearest
    // vertex.
    int PickScene(zCCamera& camera, int x, int y, float range);

    // ---- static lighting (zWorld_StaticLight*.cpp, engine/world/spatial/zLightmapGen*.cpp); main
    // thread, shadow rays spread over zStaticLightJobs' threads ----
    // 0: vertex light only; 1, 2, 3 (and above): lightmaps of patch size 62.5, 50, 25 first.
    enum zTStaticWorldLightMode : int {
        zWLD_LIGHT_VERTLIGHT_ONLY = 0,
        zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_LOW_QUAL = 1,
        zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_MID_QUAL = 2,
        zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL = 3
    };
    // The whole static light of a compiled level: normals, lightmaps (mode above 0), vertex
    // light, leaf light data, vob light colours dirty. region null: the whole level (lightmaps).
    void GenerateStaticWorldLighting(const zTStaticWorldLightMode& mode, zTBBox3D* region);
    // Lightmaps of the level mesh's surfaces (nothing for an uncompiled world).
    void GenerateLightmaps(const zTStaticWorldLightMode& mode, zTBBox3D* region);
    // Lightmaps with light passed on between patches (seven passes); sets up its own light list
    // and counters and keeps the patch size of the last GenerateLightmaps (25 at start-up).
    void GenerateLightmapsRadiosity(zTBBox3D* region);
    // Both light-colour dirty bits of every vob.
    void MakeVobLightingDirty();
    // lightStat of the level mesh (compiled) or of the level-component meshes from the static
    // lights (an outdoor compiled level: the built-in sun only).
    void GenerateStaticVertexLighting();
    // direct: every surface gets its lightmap at once; else its lit patch map joins the radiosity
    // list. region null: every polygon, else those whose box overlaps it.
    void GenerateSurfaces(int direct, zTBBox3D* region);
    // The surface's lightmap rectangle in plane coordinates and its patch counts; 0 when a side
    // would need more than 256 texels.
    int GetSurfaceLightmapBBox2D(zCArray<zCPolygon*>& surface, zTBBox2D& box, int dims[2]);
    // A new patch map (owned by the caller).
    zCPatchMap* GeneratePatchMapFromSurface(zCArray<zCPolygon*>& surface);
    // The corner normals interpolated at the patch's position, normalised.
    zVEC3 GetPhongNormal(zCPolygon* poly, zCPatch* patch);
    // Adds the direct light of the static lights to every patch.
    void LightPatchMap(zCPatchMap* map);
    // The same for many maps; the shadow rays run on every thread, the sums in map order.
    void LightPatchMaps(zCPatchMap* const* maps, int count);
    // The texture and zCLightMap of a lit map, handed to its polygons (nothing when unlit).
    void GenerateLightmapFromPatchMap(zCPatchMap* map);
    // The form factors between the patches of the radiosity list.
    void MakeTransfers();
    // One light's share of a polygon's lightStat (lightPosition in the polygon's space; world
    // null: no shadows). Polygons with features of their own may be lit on several threads at
    // once while the tree stands still, as long as every vertex the light reaches has its shadow
    // cached (else it traces through the world: one thread).
    static void LightPolyStatic(zCPolygon* poly, zCVobLight* light, const zVEC3& lightPosition,
                                const zMAT4& objectToWorld, zCWorld* world);
    // A sector polygon's border vertices take the colour of the outdoor polygon they touch (reads
    // only polygons outside sectors: sector polygons with features of their own may be done on
    // several threads at once while the tree stands still).
    static void SmoothSectorBorder(zCPolygon* poly, zCWorld* world);
    // The shadow cache (bit 1 set, bit 0 shadowed) of every vertex of the polygons in the light's
    // reach (lightPosition in their space); level rays on every thread, vob rays on this one.
    void PrecomputeVertexShadows(zCVobLight* light, const zVEC3& lightPosition, const zMAT4& objectToWorld,
                                 zCPolygon* const* polys, int count);

    // Runs DoFrameActivity on a copy of the awake list (entries of vobs removed meanwhile are
    // skipped), then every active event manager's queue.
    void DoFrameActivity();

    // ---- the frame (zWorld_Render.cpp); main thread ----
    // One rendered frame with the camera: nothing unless its camera vob lives in this world.
    // Only the main world drives the sound listener, zones, event managers, the resource
    // manager and the per-frame callbacks; every world runs its awake vobs.
    void Render(zCCamera& camera);
    // The awake vobs' frame activity without rendering.
    void MoveVobs();
    // Negative: resets the frame timer; else sets the next frame time to seconds * 1000 ms.
    void AdvanceClock(float seconds);
    // A world loaded from a file (the game world class also counts its own file name).
    virtual int IsMainWorld() const { return !levelName.IsEmpty(); }
    // Not owned; called in registration order, each once.
    void RegisterPerFrameCallback(zCWorldPerFrameCallback* cb);
    void UnregisterPerFrameCallback(zCWorldPerFrameCallback* cb);
    // Replace the sky the frame chooses for indoor or outdoor trees: the caller's reference is
    // taken over, the old controller released (null: none).
    void SetSkyControlerIndoor(zCSkyControler* sky);
    void SetSkyControlerOutdoor(zCSkyControler* sky);
    zCSkyControler* GetSkyControlerIndoor() const { return skyControlerIndoor; }
    zCSkyControler* GetSkyControlerOutdoor() const { return skyControlerOutdoor; }
    // The outdoor controller for an outdoor tree, else the indoor one.
    zCSkyControler* GetActiveSkyControler();
    // Makes a new world's indoor and outdoor sky (one reference each, either may stay null).
    // The sky library is above the world: the program installs it; null makes worlds without
    // sky.
    static void (*s_createSkyControlers)(zCSkyControler*& indoor, zCSkyControler*& outdoor);
    int renderFrameCtr = 0;

    // ---- debug displays, drawn by the main world's frame ----
    // The waypoint network (zCWayNet::Draw) when showWaynet is set.
    virtual void RenderWaynet(zCCamera& camera);
    int showWaynet = 0;
    int showZones = 0;        // the zones near the camera, listed with their boxes
    int showTextureStats = 0; // the renderer's texture statistics, each frame
    int GetShowTextureStats() const { return showTextureStats; }
    void SetShowTextureStats(int on) { showTextureStats = on; }

    // ---- owner, progress bar, view link ----
    // The session showing this world (not owned; null: none). With a session the world gets a
    // cutscene player from the session's cutscene manager; without, it lets its player go.
    void SetOwnerSession(zCSession* session);
    zCSession* GetOwnerSession() const { return ownerSession; }
    // The cutscene player (a zCCSPlayer; one reference), null before the world has a session.
    zCObject* GetCutscenePlayer() const { return csPlayer; }
    // Stops and lets go of the player and, with a session, takes a new one.
    void ResetCutscenePlayer();
    static void S_SetCutsceneLink(const zTWorldCutsceneLink& link) { s_cutsceneLink = link; }
    static const zTWorldCutsceneLink& S_GetCutsceneLink() { return s_cutsceneLink; }
    // Driven while loading and saving (not owned; null: none).
    zCViewProgressBar* GetProgressBar() const { return progressBar; }
    void SetProgressBar(zCViewProgressBar* bar) { progressBar = bar; }
    // The world's answers to the meshes, progressive meshes and the render manager (switches,
    // daylight, wind, far clipping); 0 takes them back. Done by the vob system's start and end.
    static void S_InstallRenderLinks(int on);

    zCBspTree& GetBspTree() { return bspTree; }
    zCTree<zCVob>& GetGlobalVobTree() { return globalVobTree; }
    zCArray<zCVob*>& GetActiveVobList() { return activeVobList; }
    int GetNumVobs() const { return vobCount; }
    void SetVobFarClipZScalability(float f) { vobFarClipZScalability = f; }

    static int GetWaveAnisEnabled() { return s_bWaveAnisEnabled; }
    static void SetWaveAnisEnabled(int on) { s_bWaveAnisEnabled = on; }

    // 0 hides ambient vobs.
    static int s_bAmbientVobsEnabled;
    // Materials draw their environment maps.
    static int s_bEnvMappingEnabled;
    // Far vertices fade out by alpha; from [ENGINE] zFarClipAlphaFade.
    static int s_bFadeOutFarVerts;
    // Water wave animation; from [ENGINE] zWaterAniEnabled.
    static int s_bWaveAnisEnabled;
    // The sky is drawn after the scene.
    static int s_bAlternateRenderOrder;

    zTTraceRayReport traceRayReport;
    float vobFarClipZ = 5000.0f;
    float vobFarClipZScalability = 1.0f;
    int compiled = 0;
    int compiledQuick = 0;
    int freshWorld = 1;
    int rayHitsIgnoredVobs = 0;
    int showTraceRay = 0;
    int vobCount = 0;
    std::uint32_t masterFrameCtr = 0;
    zCArray<zCVob*> rayVobList;    // vobs of the leafs the last trace crossed
    zCArray<zCVob*> rayIgnoreList; // the single-vob trace variants' list; empty between traces
    zSTRING levelName;             // bare name of the last world file loaded successfully
    int levelLightmapped = 1;
    int exportMeshes = 0; // while saving: level meshes are exported
    // Bit of value 2: the rain's cloud shadows do not relight the level.
    int worldFlags = 0;

protected:
    // Re-sorts the vobs of a subtree into the spatial tree.
    void UpdateVobTreeBspDependencies(zCTree<zCVob>* node);
    // The vob tree chunk's writer and reader (pre-order with "childs" counts). The reader gives
    // false when an entry it was told to expect is missing.
    void ArcTraverseVobs(zCArchiver& arc, zCTree<zCVob>* node, int root);
    bool UnarcTraverseVobs(zCArchiver& arc, zCTree<zCVob>* parent, int depth);
    // Whether the world holds vobs, or a static part the mode disposes.
    bool HoldsWhatALoadReplaces(zTWorldLoadMode mode);
    bool readsOnTrial = false; // in ReadOnTrial
    zSTRING loadProblem;       // GetLoadProblem
    // LoadWorld's read of the file into this world; a read that stops short leaves the world
    // emptied of what it read (so an empty world stays empty) with its network and sky back.
    int ReadWorldFile(const zSTRING& fileName, zTWorldLoadMode mode);

    // The static lighting's two paths and its cached shadow ray (engine/world/zWorld_StaticLight*.cpp).
    void LightWorldStaticCompiled();
    void LightWorldStaticUncompiled(zCTree<zCVob>* node);
    // 1 with the hit when a level polygon blocks start .. end (the last blocker tried first).
    int LightingTestRay(const zVEC3& start, const zVEC3& end, zVEC3& hit, zCPolygon*& hitPoly);

    // The debug displays of the main world's frame (zWorld_Render.cpp): the zones near the
    // active camera with the sky's hour, the renderer's texture statistics.
    void ShowZonesDebugInfo();
    void ShowTextureStats();

private:
    // Feeds the level-component meshes below node into the builder.
    void TraverseBsp(zCCBspTree* builder, zCTree<zCVob>* node);
    // After a successful compile: removes the level components (or hides their visuals).
    int TraverseBspRemoveLevelCompos(zCTree<zCVob>* node, int remove);
    // Merges the small static props below node into the builder mesh; the merged vobs are
    // appended to merged (removed once the compile succeeded).
    void TraverseBspAddVobsToMesh(zCCBspTree* builder, zCTree<zCVob>* node, zCArray<zCVob*>& merged);
    void RemoveVobSubtreeRec(zCTree<zCVob>* node, bool top);
    static std::uint32_t HashIndex(const zSTRING& name);
    // Whether a collected vob is tested by a trace with these flags.
    bool IsTraceCandidate(zCVob* vob, const zCArray<zCVob*>* ignoreList, int flags) const;

    zCTree<zCVob> globalVobTree; // the root holds no vob
    zCBspTree bspTree;
    zCArray<zCVob*> activeVobList;   // awake vobs; no references
    zCArray<zCVob*> activeVobsFrame; // the copy the running frame pass walks
    zCArray<zCVob*> vobHashTable[VOB_HASH_SIZE];
    zCWayNet* wayNet = nullptr;                    // owned; never null after construction
    zCSkyControler* skyControlerIndoor = nullptr;  // one reference
    zCSkyControler* skyControlerOutdoor = nullptr; // one reference
    zCArray<zCWorldPerFrameCallback*> perFrameCallbacks;

    void AfterBspLoaded(int ok);
    // The progress bar's steps; nothing without a bar or a link.
    void ProgressPercent(int percent, const zSTRING& text = zSTRING());
    void ProgressRange(int min, int max);
    void ProgressResetRange();

    // Stops the player and lets it go (its contexts hold it, so it is stopped first).
    void DropCutscenePlayer();

    zCSession* ownerSession = nullptr;
    zCObject* csPlayer = nullptr; // one reference
    zCViewProgressBar* progressBar = nullptr;
    int progressBytes = 0;      // load: bytes the percentages count (the file, then the vob tree)
    int progressBytesStart = 0; // load: where the vob tree began in the file
    static zTWorldCutsceneLink s_cutsceneLink;
};
