// The engine's developer console commands: render modes and debug switches, listings in the
// log, vob properties, triggering and animating vobs, weather, far-clip scaling, the timer and
// test fog zones, with their evaluation function. They act on the world registered with zcon.
#include "engine/startup/zEngine_Console.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zMemory.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZone.h"

#include <cstdio>
#include <string>

namespace {

// Name and help text as registered with the console. Running a command is the business of
// kDispatch, so a new command needs an entry in both tables; one found only in kDispatch still
// runs when its line reaches zEngine_EvalFunc, but has no help text registered here.
struct tCommand {
    const char* name;
    const char* help;
};

// In the order of registration, which is the order HELP lists them in.
const tCommand kCommands[] = {
    {"ZMARK", "marks outdoor occluder polys"},
    {"ZWORLD STATUS", "prints some engine-world data"},
    {"ZWORLD ACTIVEVOBS", "prints engine-world activeVobList"},
    {"ZWORLD VOBTREE", "prints engine-world globalVobTree"},
    {"ZWORLD VOBPROPS", "prints props of vob with specified name [VOB_NAME | VOB_ID]"},
    {"ZRMODE MAT", "rendermode material/normal"},
    {"ZRMODE WMAT", "rendermode material with overlaid wireframe"},
    {"ZRMODE FLAT", "rendermode flat"},
    {"ZRMODE WIRE", "rendermode wireframe"},
    {"ZTOGGLE LIGHTSTAT", "toggles lightmaps/vertLight"},
    {"ZTOGGLE VOBBOX", "toggles bbox3D drawing of vobs"},
    {"ZTOGGLE RENDERVOB", "toggles drawing of vobs"},
    {"ZTOGGLE MODELSKELETON", "toggles drawing of all models node-hierarchies"},
    {"ZTOGGLE SMOOTHROOTNODE", "toggles smooothing of model root nodes translation"},
    {"ZTOGGLE TEXSTATS", "toggles display of scene texture statistics"},
    {"ZRNDSTAT", "renderer statistics"},
    {"ZRNDMODELIST", "enumerates the renderers available modes and devices"},
    {"ZVIDEORES", "sets video resolution"},
    {"ZLIST MAT", "enumerating materials"},
    {"ZLIST TEX", "enumerating textures"},
    {"ZLIST MESH", "enumerating meshes"},
    {"ZLIST CLASSTREE", "enumerating class hierarchy"},
    {"ZMODEL PRINTTREE", "prints a model's node hierarchy [MODEL_NAME]"},
    {"ZMOVECAMTOVOB", "[VOB_NAME | VOB_ID]"},
    {"ZSOUNDMAN DEBUG", "toggles SoundManager debug info"},
    {"ZTRIGGER", "sends trigger-message to vob [VOB_NAME | VOB_ID]"},
    {"ZUNTRIGGER", "sends untrigger-message to vob [VOB_NAME | VOB_ID]"},
    {"ZARCTEST", "tests integrity of each classes' arc/unarc funcs"},
    {"ZOVERLAYMDS APPLY", "applies overlay-.MDS to vob's model [VOB_NAME | VOB_ID] [MDS_NAME]"},
    {"ZOVERLAYMDS REMOVE", "removes overlay-.MDS from vob's model [VOB_NAME | VOB_ID] [MDS_NAME]"},
    {"ZLIST", "list every living object of class [CLASS_NAME], if the class has SHARED_OBJECTS flag"},
    {"ZTOGGLE SHOWZONES", "lists all zones the camera is currently located in (sound,reverb,fog,..)"},
    {"ZTOGGLE SHOWTRACERAY", "displays all rays traced in the world as lines"},
    {"ZTOGGLE SHOWPORTALS", "displays portals processed during occlusion during"},
    {"ZTOGGLE SHOWHELPVERVISUALS",
     "displays helper visuals for vobs that don't have a natural visualization (eg zCTriggers)"},
    {"ZTOGGLE PFXINFOS", ""},
    {"ZSTARTANI", "starts ani on specified vob if it has a animatable visual [VOB_NAME] [ANI_NAME]"},
    {"ZLIST VOBSWITHBIGBBOX", "lists suspicious vobs with very large bboxes"},
    {"ZLIST MESHESWITHLOTSOFMATERIALS", "lists suspicious meshes with large material counts [NUM_MIN]"},
    {"ZTOGGLE RESMANSTATS", "displays resource manager statistics (textures,sounds,..)"},
    {"ZPROGMESHLOD", "apply global strength value to all pm LOD rendering, -1(default), 0..1..x"},
    {"ZTOGGLE MARKPMESHMATERIALS",
     "marks vob/pmesh materials with color-code: red=1st mat, blue=2nd mat, green=3rd, "
     "yellow..white..brown..black=7th"},
    {"ZTOGGLE PMESHSUBDIV", "debug"},
    {"ZTOGGLE SHOWMEM", "displays information on heap allocations realtime onscreen"},
    {"ZTOGGLE VOBMORPH", "toggles morphing of vobs"},
    {"ZTOGGLE MATMORPH", "toggles morphing of materials"},
    {"ZTOGGLE TNL", "toggles using of hardware transform and lightning"},
    {"ZMEM DUMPHEAP BYTESPERLINE", "dumps current heap allocations sorted by bytes per line"},
    {"ZMEM DUMPHEAP BLOCKSPERLINE", "dumps current heap allocations sorted by block per line"},
    {"ZMEM CHECKHEAP", "checks consistency of current heap allocations"},
    {"ZSTARTRAIN", "starts outdoor rain effect [STRENGTH]"},
    {"ZSTARTSNOW", "starts outdoor snow effect [STRENGTH]"},
    {"ZSET VOBFARCLIPZSCALER", "adjusts far clipping plane for objects, 1 being default"},
    {"ZSET LEVELFARCLIPZSCALER", "adjusts far clipping plane for static level mesh, 1 being default"},
    {"ZHIGHQUALITYRENDER", "batch activation of high-quality render options: vob/level farClip, "
                           "LevelLOD-Strength, Object-LOD, TexMaxSize"},
    {"ZTIMER MULTIPLIER", "sets factor for slow/quick-motion timing"},
    {"ZTIMER REALTIME", "resets factor for slow/quick-motion timing to realtime"},
    {"ZFOGZONE", "inserts test fog-zones"},
};

// What one command line gives the command that matched it.
struct tLine {
    // The line and the reply are references to the caller's strings, so a tLine must not outlive
    // the call, and writing to reply changes the caller's answer directly.
    const zSTRING& line;
    zSTRING& reply;
    zCWorld* world;
    // Words count from 1 and the command's own words are included: in "ZVIDEORES 800 600 16" word
    // 2 is 800, while in "ZWORLD VOBPROPS NAME" the name is word 3.
    zSTRING Word(int n) const { return line.PickWord(static_cast<unsigned>(n), " ", zSTR_SKIP); }
    float Real(int n) const { return Word(n).ToFloat(); }
};

// Nine significant digits are enough to tell any two floats apart, and the longest such text fits
// the buffer with room to spare.
zSTRING G9(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

void Log(const zSTRING& text, int level = 5) {
    zerr.Report(zERR_TYPE_INFO, 0, text, static_cast<signed char>(level));
}

const char kStars[] = "D: ****************************";

// The vob named by word n: a number that is not 0 is an ID, anything else a name.
zCVob* FindVob(const tLine& c, int n) {
    const zSTRING word = c.Word(n);
    const long id = word.ToInt();
    // The word "0" therefore ends up as a name search, since 0 cannot be used as an ID here.
    if (id != 0) return c.world->SearchVobByID(static_cast<std::uint32_t>(id));
    return c.world->SearchVobByName(word);
}

// Gives for example "D: 3: NAME (ref: 2)". The count is read without taking a reference, so it is
// the object's count as it stands.
zSTRING Described(const zCObject* object, int i) {
    return "D: " + zSTRING(i) + ": " + object->GetObjectName() + " (ref: " + zSTRING(object->GetRefCtr()) + ")";
}

// Any value other than 0 becomes 0, and 0 becomes 1. The new value is returned, which lets ShowMem
// and the root node command act on the state just entered.
int Flip(int& value) {
    value = value ? 0 : 1;
    return value;
}

// Null when the world has no active controller or has one of another kind, so callers must test
// the result.
zCSkyControler_Outdoor* OutdoorSky(zCWorld* world) {
    return dynamic_cast<zCSkyControler_Outdoor*>(world->GetActiveSkyControler());
}

// ---- the show-memory display ----

zTMallocStats Stats() {
    // Zeroed first, so that without a memory manager the display shows zeros instead of stray
    // values.
    zTMallocStats s{};
    if (zmalloc) zmalloc->GetStats(s);
    return s;
}

// Prints the allocation figures on the screen each frame, with the change since the callback's
// previous run beside them. ShowMem registers and unregisters it with the world.
class zCShowMemCallback : public zCWorldPerFrameCallback {
public:
    void DoWorldPerFrameCallback(zCWorld*, zCCamera*) override {
        const zTMallocStats now = Stats();
        // The old figures are copied out before they are replaced. This happens ahead of the
        // screen test, so the next difference spans one call even if this one could draw nothing.
        const zTMallocStats before = last;
        last = now;
        int numObjects = 0, numBytes = 0;
        zCObject::GetMemStats(numObjects, numBytes, nullptr);
        if (!screen) return;
        // The font's height is the row distance. With a height of 200, row 3 is printed at 5000 +
        // 3 * 200 = 5600.
        const int h = screen->FontY();
        const struct {
            const char* label;
            zSTRING value;
            zSTRING change;
        } rows[] = {
            {"numBlocks", zSTRING(now.numBlocks), zSTRING(now.numBlocks - before.numBlocks)},
            {"numBlocksPeak", zSTRING(now.numBlocksPeak), zSTRING(now.numBlocksPeak - before.numBlocksPeak)},
            {"numBytesAllocated", zSTRING(now.numBytesAllocated),
             zSTRING(now.numBytesAllocated - before.numBytesAllocated)},
            {"numBytesAllocatedPeak", zSTRING(now.numBytesAllocatedPeak),
             zSTRING(now.numBytesAllocatedPeak - before.numBytesAllocatedPeak)},
            {"numAllocs", zSTRING(now.numAllocs), zSTRING(now.numAllocs - before.numAllocs)},
            {"numFrees", zSTRING(now.numFrees), zSTRING(now.numFrees - before.numFrees)},
            {"numBytesAllocatedTotal", G9(static_cast<float>(now.numBytesAllocatedTotal)),
             G9(static_cast<float>(now.numBytesAllocatedTotal - before.numBytesAllocatedTotal))},
            {"numBytesFreedTotal", G9(static_cast<float>(now.numBytesFreedTotal)),
             G9(static_cast<float>(now.numBytesFreedTotal - before.numBytesFreedTotal))},
            {"numzCObject", zSTRING(numObjects), zSTRING()},
            {"numzCObjectBytes", zSTRING(numBytes), zSTRING()},
        };
        int k = 0;
        for (const auto& r : rows) {
            const int y = 5000 + k * h;
            screen->Print(2600, y, zSTRING(r.label));
            screen->Print(5600, y, r.value);
            // Only the first eight rows, the memory manager's figures, have a change; the two
            // object rows carry an empty one. A row added in front of those two must raise this
            // limit.
            if (k < 8) screen->Print(7200, y, r.change);
            ++k;
        }
        // Placed in row 10, straight below the ten table rows 0 to 9. The figure is allocations
        // minus frees, so it counts blocks still held, not bytes: 1200 allocations and 900 frees
        // give 300.
        screen->Print(2600, 5000 + 10 * h, zSTRING("assigned mem"));
        screen->Print(5600, 5000 + 10 * h, zSTRING(now.numAllocs - now.numFrees));
    }
    // All zero before the first run, so the first frame shows the full figures as their own
    // change.
    zTMallocStats last{};
    // 1 while the callback is registered with a world; ShowMem flips it and acts on the result.
    int registered = 0;
};

// Created by the first ZTOGGLE SHOWMEM and kept when the display is switched off, so its last
// figures survive. After a pause the first change shown covers the whole pause.
zCShowMemCallback* s_showMem = nullptr;
// Set by the first ZFOGZONE. It belongs to the program run and not to a world, so a world loaded
// later gets no test zones from the command.
int s_fogZonesInserted = 0;

// ---- the big-box listing ----

class zCVobCallback_PrintBigBBox : public zCVobCallback {
public:
    void HandleVob(zCVob* vob, void*) override {
        // Zones are left out of the listing, whatever the size of their boxes.
        if (!vob || dynamic_cast<zCZone*>(vob)) return;
        auto* light = dynamic_cast<zCVobLight*>(vob);
        // Static lights are left out too, while other lights are listed with their own details
        // further down.
        if (light && light->GetIsStatic()) return;
        const zTBBox3D& box = vob->GetBBox3DWorld();
        bool big = false;
        // One long axis is enough. A box from -2600 to 2600 on x measures 5200 and is listed even
        // if it is flat on y and z; a side of exactly 5000 is not.
        for (int i = 0; i < 3; ++i)
            big = big || box.maxs[i] - box.mins[i] > 5000.0f;
        if (!big) return;
        const zSTRING name = vob->GetObjectName();
        Log("D: Name: " + name + ", class: " + vob->_GetClassDef()->GetClassName(), 1);
        Log("D: objname: " + name, 1);
        zCVisual* visual = vob->GetVisual();
        // The visual is optional, so a vob without one prints "-none-" instead of a class and a
        // name.
        Log("D:   visual: " + (visual ? visual->_GetClassDef()->GetClassName() + ":" + visual->GetVisualName()
                                      : zSTRING("-none-")),
            1);
        Log("D:   bbox  : " + box.GetDescription(), 1);
        const zVEC3 p = vob->GetPositionWorld();
        Log("D:   pos: X: " + G9(p.x) + " Y: " + G9(p.y) + " Z: " + G9(p.z), 1);
        // Uses the cast made at the top of the function, so these lines appear only for lights.
        if (light) {
            Log("D:   lightRange : " + G9(light->GetRange()), 1);
            Log("D:   preset: " + zSTRING(light->lightPresetInUse), 1);
            Log("D:   canMove:" + zSTRING(light->lightData.canMove ? 1 : 0), 1);
        }
    }
};

// ---- the commands ----

int FogZone(tLine& c) {
    // A repeated call inserts nothing and returns 0, although the reply still holds the "ok" that
    // zEngine_EvalFunc put there.
    if (s_fogZonesInserted) return 0;
    s_fogZonesInserted = 1;
    const zVEC3 offset(50327, -2527, -11829);
    auto* first = new zCZoneZFog;
    first->Move(offset.x, offset.y, offset.z);
    zTBBox3D box{};
    for (int i = 0; i < 3; ++i) {
        // The box is a cube of 60000 per side around the zone's position: on x it runs from -30000
        // + 50327 = 20327 to 30000 + 50327 = 80327.
        box.mins[i] = -30000.0f + offset[i];
        box.maxs[i] = 30000.0f + offset[i];
    }
    first->SetBBox3DWorld(box);
    first->fogRangeCenter = 5000;
    first->innerRangePerc = 0.5f;
    auto* second = new zCZoneZFog;
    second->SetPositionWorld(zVEC3(-51787, 8000, -50000));
    zTBBox3D box2{};
    box2.mins = zVEC3(-61574, 0, -130000);
    box2.maxs = zVEC3(-42000, 16000, 30000);
    second->SetBBox3DWorld(box2);
    second->fogRangeCenter = 4500;
    second->innerRangePerc = 0.5f;
    // The fallback gets neither a position nor a box here, only its fog range.
    auto* fallback = new zCZoneZFogDefault;
    fallback->fogRangeCenter = 50000;
    for (zCVob* zone : {static_cast<zCVob*>(first), static_cast<zCVob*>(second), static_cast<zCVob*>(fallback)}) {
        c.world->AddVob(zone);
        // Each zone was created here with new, and this gives up the function's own reference. It
        // has to follow AddVob, because the zone must still be alive when it is handed to the
        // world.
        zone->Release();
    }
    return 1;
}

int Mark(tLine& c) {
    c.world->DebugMarkOccluderPolys();
    c.reply = "marking occluder polys (outdoor)";
    return 1;
}

int RenderMode(zTRnd_PolyDrawMode mode) {
    // Without a renderer the command does nothing, yet it still counts as handled.
    if (zrenderer) zrenderer->SetPolyDrawMode(mode);
    return 1;
}

int LightStat(tLine& c) {
    // Unlike Flip, this tests for exactly 1: a level mode of 1 becomes 0, and every other value
    // becomes 1.
    const int mode = c.world->levelLightmapped == 1 ? 0 : 1;
    c.world->levelLightmapped = mode;
    // The BSP tree keeps its own copy of the mode, so both are set to the same value.
    c.world->GetBspTree().lightmapped = mode;
    return 1;
}

int RndStat(tLine&) {
    // The figures stay 0 when there is no renderer to fill them in.
    zTRnd_Stats s{};
    if (zrenderer) zrenderer->GetStatistics(s);
    Log("D: *** zCRenderer Statistics ***");
    Log("D: texture memory fetched   : " + zSTRING(s.texMemFetched));
    Log("D: texture memory used      : " + zSTRING(s.texMemUsed));
    return 1;
}

int VideoRes(tLine& c) {
    // The three numbers after the command are passed on in the order typed, without a range check
    // here.
    zCView::SetMode(static_cast<int>(c.Word(2).ToInt()), static_cast<int>(c.Word(3).ToInt()),
                    static_cast<int>(c.Word(4).ToInt()), nullptr);
    return 1;
}

int ListMeshesWithLotsOfMaterials(tLine& c) {
    int minimum = static_cast<int>(c.Word(3).ToInt());
    // The lower bound keeps the listing to meshes with at least 4 sub-meshes: an argument of 2 is
    // raised to 4, while 10 stays 10.
    if (minimum < 4) minimum = 4;
    const zCArray<zCObject*>& list = zCProgMeshProto::classDef.objectList;
    for (int i = 0; i < list.GetNum(); ++i) {
        // The cast is unchecked and relies on the class's object list holding zCProgMeshProto
        // objects.
        auto* pm = static_cast<zCProgMeshProto*>(list[i]);
        if (pm->numSubMeshes >= minimum)
            Log("D: " + zSTRING(i) + ", " + pm->GetObjectName() + ": " + zSTRING(pm->numSubMeshes));
    }
    int perCount[8] = {};
    int more = 0; // meshes beyond the seven colours of the table
    double mats = 0, tris = 0, verts = 0;
    // The second pass takes in every mesh, so the averages and the table do not depend on the
    // minimum given on the line.
    for (int i = 0; i < list.GetNum(); ++i) {
        auto* pm = static_cast<zCProgMeshProto*>(list[i]);
        // The test guards the array index. Counts 0 to 7 have a slot each, and a mesh with 8
        // sub-meshes goes to the rest.
        if (pm->numSubMeshes >= 0 && pm->numSubMeshes < 8)
            ++perCount[pm->numSubMeshes];
        else
            ++more;
        mats += pm->numSubMeshes;
        tris += pm->GetNumTri();
        verts += pm->GetNumPos();
    }
    const int n = list.GetNum();
    // An empty list gives 0 instead of a division by zero. Ten materials over three meshes print
    // as 3.33333325, the nearest float at nine digits.
    const auto avg = [n](double sum) { return G9(n ? static_cast<float>(sum / n) : 0.0f); };
    Log("D: avgMatsPerMesh: " + avg(mats), 0);
    Log("D: avgTrisPerMesh: " + avg(tris), 0);
    Log("D: avgVertsPerMesh: " + avg(verts), 0);
    for (int k = 0; k < 8; ++k)
        Log("D: numMat: " + zSTRING(k) + ", numMeshes: " + zSTRING(perCount[k]), 0);
    if (more) Log("D: numMat: >7, numMeshes: " + zSTRING(more), 0);
    return 1;
}

int ListMesh(tLine&) {
    Log("D: *** enumerating zCMesh ***");
    int i = 0;
    // Meshes are walked through their own linked list instead of a class object list; the number
    // printed is the position in that chain, from 0.
    for (zCMesh* m = zCMesh::s_meshRoot; m; m = m->next)
        Log(Described(m, i++));
    Log(kStars);
    return 1;
}

int ListTex(tLine& c) {
    Log("D: *** enumerating zCTexture ***");
    const zCArray<zCObject*>& list = zCTexture::classDef.objectList;
    int cachedIn = 0, locked = 0;
    // Cached-in and locked are counted independently, so one texture can add to both.
    for (zCObject* o : list) {
        auto* t = static_cast<zCTexture*>(o);
        if (t->GetCacheState() == zRES_CACHED_IN) ++cachedIn;
        if (t->GetCacheOutLock()) ++locked;
    }
    // The class's living count and the length of its object list are printed separately, since
    // they come from two different sources.
    Log("D: numLiving objects: " + zSTRING(zCTexture::classDef.GetNumLivingObjects()), 0);
    Log("D: numObjectList    : " + zSTRING(list.GetNum()), 0);
    Log("D: numCachedIn      : " + zSTRING(cachedIn), 0);
    Log("D: numLocked        : " + zSTRING(locked), 0);
    // The dispatch entry "ZLIST TEX" also matches the longer line, so the extra word is looked for
    // here. It adds a line per texture and the memory total to the summary.
    if (c.line.Contains("ZLIST TEX FULL")) {
        // A 64-bit sum, because the sizes can pass what an int holds: 30 textures of 100 million
        // bytes already make 3000 million.
        long long total = 0;
        for (int i = 0; i < list.GetNum(); ++i) {
            auto* t = static_cast<zCTexture*>(list[i]);
            int x = 0, y = 0;
            t->GetPixelSize(x, y);
            Log("D: " + zSTRING(i) + ": " + t->GetObjectName() + ", " + zSTRING(x) + "x" + zSTRING(y) +
                " (ref: " + zSTRING(t->GetRefCtr()) + ")");
            total += t->GetMemSizeBytes();
        }
        Log("D: mem total: " + zSTRING(std::to_string(total).c_str()));
    }
    Log(kStars);
    return 1;
}

int ListMat(tLine&) {
    Log("D: *** enumerating zCMaterial ***");
    const zCArray<zCObject*>& list = zCMaterial::classDef.objectList;
    for (int i = 0; i < list.GetNum(); ++i)
        Log(Described(list[i], i));
    Log(kStars);
    return 1;
}

int ListClassTree(tLine&) {
    zCObject::PrintClassHierarchy();
    return 1;
}

int ListBigBoxes(tLine& c) {
    Log("D: ***********", 1);
    zCVobCallback_PrintBigBBox print;
    // The callback does the filtering and the printing, one vob at a time; the null is the data
    // pointer, which HandleVob ignores.
    c.world->TraverseVobTree(print, nullptr);
    Log("D: ***********", 1);
    return 1;
}

int ListClass(tLine& c) {
    const zSTRING name = c.Word(2);
    // An unknown class name ends the command with nothing logged, and the reply stays "ok".
    zCClassDef* cls = zCClassDef::GetClassDefTypeInsensitive(name);
    if (!cls) return 1;
    Log("D: *** Enumerating " + name + " ***");
    // The loop shows what the class's object list holds; a class that does not keep its objects
    // there gets only the heading and the closing line.
    for (int i = 0; i < cls->objectList.GetNum(); ++i)
        Log(Described(cls->objectList[i], i));
    Log(kStars);
    return 1;
}

int MoveCamToVob(tLine& c) {
    zCVob* vob = FindVob(c, 2);
    if (!vob) {
        c.reply = "no vob found";
        return 1;
    }
    zCCamera* cam = zCCamera::activeCam;
    // The vob that carries the camera is moved, not the camera itself. With no active camera or no
    // connected vob nothing happens, and the reply remains "ok".
    if (cam && cam->connectedVob) cam->connectedVob->SetPositionWorld(vob->GetPositionWorld());
    return 1;
}

int VobProps(tLine& c) {
    zCVob* vob = FindVob(c, 3);
    if (!vob) {
        c.reply = "no vob found";
        return 1;
    }
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII_PROPS, 0, 0);
    if (!arc) ASSERT_FAIL("arc", __FILE__, __LINE__);
    // The vob is written as text into the archiver's buffer, and the archive is closed before the
    // buffer is fetched. The text is then in a local string, so the archiver can be released ahead
    // of the printing.
    arc->WriteObject(vob);
    arc->Close();
    zSTRING text;
    arc->GetBufferString(text);
    arc->Release();
    // Only a view into text, which therefore has to stay unchanged until the loop is done.
    const std::string_view s = text.View();
    std::size_t at = 0;
    // Logs at most 99 lines and stops earlier at the first empty one. For "a\r\nb" the first round
    // finds the break at 2, drops the carriage return and logs "a"; the second starts at 3, finds
    // no break, takes the end of the text and logs "b".
    for (int n = 0; n < 99 && at < s.size(); ++n) {
        std::size_t end = s.find('\n', at);
        if (end == std::string_view::npos) end = s.size();
        std::string_view one = s.substr(at, end - at);
        if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
        if (one.empty()) break;
        // The copy supplies the terminating zero, which a piece of a string view does not have.
        Log("D: " + zSTRING(std::string(one).c_str()));
        // Steps over the line break. After a last line without one this lies past the end, which
        // ends the loop.
        at = end + 1;
    }
    return 1;
}

int PrintTree(tLine& c) {
    // A prototype that is not found is passed over without a message.
    if (zCModelPrototype* proto = zCModelPrototype::SearchName(c.Word(3))) proto->DescribeTree();
    return 1;
}

int SoundManDebug(tLine&) {
    zSoundMan_ToggleDebug();
    return 1;
}

// The trigger commands reach every vob of the name, from the active camera.
int SendTrigger(tLine& c, bool on) {
    const zSTRING name = c.Word(2);
    // Vobs whose name contains TIMEDEMO cannot be triggered from the console: the command stops
    // here with the reply "ok". Untriggering them is not held back.
    if (on && name.Contains("TIMEDEMO")) return 1;
    // The camera's vob serves as both vob arguments of the message, so the command needs an active
    // camera that is connected to one.
    zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    if (!camVob) {
        c.reply = "no active camera";
        return 1;
    }
    zCArray<zCVob*> vobs;
    // The whole list is gathered before the first message goes out, so the search is over by the
    // time any vob reacts.
    c.world->SearchVobListByName(name, vobs);
    for (zCVob* v : vobs) {
        if (on)
            v->GetEM()->OnTrigger(camVob, camVob);
        else
            v->GetEM()->OnUntrigger(camVob, camVob);
    }
    return 1;
}

int StartAni(tLine& c) {
    zCVob* vob = FindVob(c, 2);
    if (!vob) return 1;
    // A vob without a visual also gives null here, so it gets the same reply as one whose visual
    // cannot be animated.
    auto* visual = dynamic_cast<zCVisualAnimate*>(vob->GetVisual());
    if (!visual) {
        c.reply = "no animatable visual";
        return 1;
    }
    // The vob is taken out of sleep before its animation is started.
    vob->SetSleeping(0);
    visual->StartAnimation(c.Word(3));
    return 1;
}

int ArcTest(tLine&) {
    zCArchiverGeneric::TestClassIntegrity(nullptr);
    zCEventMessage::TestClassIntegrity();
    return 1;
}

int RndModeList(tLine&) {
    if (!zrenderer) return 1;
    Log("D: Enumerating renderer modes/devices...");
    // Read once before the loop, to mark the matching device in the list.
    const int active = zrenderer->Vid_GetActiveDeviceNr();
    for (int i = 0; i < zrenderer->Vid_GetNumDevices(); ++i) {
        zTRnd_DeviceInfo info;
        zrenderer->Vid_GetDeviceInfo(info, i);
        Log("D: device " + zSTRING(i) + ": " + info.deviceName + (i == active ? " (active)" : ""));
    }
    for (int i = 0; i < zrenderer->Vid_GetNumModes(); ++i) {
        zTRnd_VidModeInfo m{};
        zrenderer->Vid_GetModeInfo(m, i);
        // A mode line reads for example "D: mode 0: 800x600x16 f/w"; a mode that works in full
        // screen only ends in " f".
        Log("D: mode " + zSTRING(i) + ": " + zSTRING(m.xdim) + "x" + zSTRING(m.ydim) + "x" + zSTRING(m.bpp) +
            (m.fullscreenOnly ? " f" : " f/w"));
    }
    return 1;
}

int OverlayMds(tLine& c, bool apply) {
    zCVob* vob = FindVob(c, 3);
    // Both a missing vob and a visual that is no zCModel end as null, and share the reply "not
    // found". Word 3 names the vob and word 4 the overlay.
    auto* model = vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
    if (!model) {
        c.reply = "not found";
        return 1;
    }
    if (apply)
        model->ApplyModelProtoOverlay(c.Word(4));
    else
        model->RemoveModelProtoOverlay(c.Word(4));
    return 1;
}

int ShowMem(tLine& c) {
    if (!s_showMem) s_showMem = new zCShowMemCallback;
    // The flag is flipped first and its new value picks the branch: the first call registers the
    // callback, the second takes it out again.
    if (Flip(s_showMem->registered))
        c.world->RegisterPerFrameCallback(s_showMem);
    else
        c.world->UnregisterPerFrameCallback(s_showMem);
    return 1;
}

int DumpHeap(int mode) {
    if (zmalloc) zmalloc->DumpHeap(mode);
    return 1;
}

int CheckHeap(tLine& c) {
    // The reply changes only when a check ran and failed; without a memory manager it stays "ok".
    if (zmalloc && !zmalloc->CheckHeap()) c.reply = "CheckHeap() failed";
    return 1;
}

int StartWeather(tLine& c, zTWeather weather) {
    zCSkyControler_Outdoor* sky = OutdoorSky(c.world);
    // Only the outdoor controller has these rain and snow settings; with any other sky the command
    // ends quietly.
    if (!sky) return 1;
    sky->SetWeatherType(weather);
    // The strength is word 2 of the line and is handed on as typed.
    sky->SetRainFXWeight(c.Real(2), 0.1f);
    c.reply = "started rain";
    return 1;
}

int LevelFarClip(tLine& c) {
    if (zCSkyControler* sky = c.world->GetActiveSkyControler()) sky->SetFarZScalability(c.Real(3));
    return 1;
}

int RelightTime(tLine& c) {
    // Takes the controller from the static pointer, whereas LevelFarClip asks the console's world
    // for its own.
    if (zCSkyControler* sky = zCSkyControler::s_activeSkyControler) sky->SetRelightTime(c.Real(3));
    return 1;
}

int HighQualityRender(tLine& c) {
    // This and the sky's setting below match what ZSET VOBFARCLIPZSCALER 30 and ZSET
    // LEVELFARCLIPZSCALER 30 do, so a later ZSET replaces either of them.
    c.world->SetVobFarClipZScalability(30.0f);
    if (zCSkyControler* sky = c.world->GetActiveSkyControler()) sky->SetFarZScalability(30.0f);
    zCProgMeshProto::SetLODParamStrengthModifier(1.0f);
    zCTexture::RefreshTexMaxSize(16384);
    return 1;
}

using tRun = int (*)(tLine&);

// Searched in this order anywhere in the line: a longer command comes before one it contains.
const struct {
    // Because the text may stand anywhere in the line, order matters: "ZLIST
    // MESHESWITHLOTSOFMATERIALS" must precede "ZLIST MESH", and the bare "ZLIST" must follow all
    // its longer forms, or it would take their lines and look for a class called "TEX".
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get all
    // they need through tLine. Many use the comma operator to call something and then return 1.
    tRun run;
} kDispatch[] = {
    {"ZFOGZONE", &FogZone},
    {"ZMARK", &Mark},
    {"ZWORLD STATUS", [](tLine& c) { return c.world->PrintStatus(), 1; }},
    {"ZWORLD VOBTREE", [](tLine& c) { return c.world->PrintGlobalVobTree(), 1; }},
    {"ZWORLD ACTIVEVOBS", [](tLine& c) { return c.world->PrintActiveVobs(), 1; }},
    {"ZTOGGLE PFXINFOS", [](tLine&) { return Flip(zCParticleFX::s_showDebugInfo), 1; }},
    {"ZSET RELIGHTTIME", &RelightTime},
    {"ZTOGGLE LIGHTSTAT", &LightStat},
    {"ZTOGGLE SHOWZONES", [](tLine& c) { return Flip(c.world->showZones), 1; }},
    {"ZTOGGLE SHOWTRACERAY", [](tLine& c) { return Flip(c.world->showTraceRay), 1; }},
    {"ZRMODE MAT", [](tLine&) { return RenderMode(zRND_DRAW_MATERIAL); }},
    {"ZRMODE WMAT", [](tLine&) { return RenderMode(zRND_DRAW_MATERIAL_WIRE); }},
    {"ZRMODE FLAT", [](tLine&) { return RenderMode(zRND_DRAW_FLAT); }},
    {"ZRMODE WIRE", [](tLine&) { return RenderMode(zRND_DRAW_WIRE); }},
    {"ZTOGGLE VOBBOX", [](tLine& c) { return Flip(c.world->GetBspTree().showVobBoxes), 1; }},
    {"ZTOGGLE RENDERVOB", [](tLine&) { return Flip(zCVob::s_renderVobs), 1; }},
    {"ZRNDSTAT", &RndStat},
    {"ZVIDEORES", &VideoRes},
    {"ZTOGGLE MARKPMESHMATERIALS", [](tLine&) { return Flip(zCProgMeshProto::s_markMeshMaterials), 1; }},
    {"ZTOGGLE PMESHSUBDIV", [](tLine&) { return Flip(zCProgMeshProto::s_autoSubdivEnabled), 1; }},
    {"ZTOGGLE TNL",
     [](tLine& c) {
         // The text returned by the toggle becomes the reply.
         c.reply = zCRenderManager::ToggleTNL();
         return 1;
     }},
    {"ZLIST MESHESWITHLOTSOFMATERIALS", &ListMeshesWithLotsOfMaterials},
    {"ZLIST MESH", &ListMesh},
    {"ZTOGGLE FARFADE", [](tLine&) { return Flip(zCWorld::s_bFadeOutFarVerts), 1; }},
    {"ZLIST TEX", &ListTex},
    {"ZLIST MAT", &ListMat},
    {"ZLIST CLASSTREE", &ListClassTree},
    {"ZLIST VOBSWITHBIGBBOX", &ListBigBoxes},
    {"ZLIST", &ListClass},
    {"ZMOVECAMTOVOB", &MoveCamToVob},
    {"ZWORLD VOBPROPS", &VobProps},
    {"ZMODEL PRINTTREE", &PrintTree},
    {"ZSOUNDMAN DEBUG", &SoundManDebug},
    {"ZTRIGGER", [](tLine& c) { return SendTrigger(c, true); }},
    {"ZUNTRIGGER", [](tLine& c) { return SendTrigger(c, false); }},
    {"ZTOGGLE MODELSKELETON", [](tLine&) { return Flip(zCModel::s_drawSkeleton), 1; }},
    {"ZTOGGLE SMOOTHROOTNODE",
     [](tLine& c) {
         // Flip returns the state after the change, so the reply names the setting now in force.
         c.reply = Flip(zCModel::s_bSmoothRootNode) ? "smoothing on" : "smoothing off";
         return 1;
     }},
    {"ZSTARTANI", &StartAni},
    {"ZARCTEST", &ArcTest},
    {"ZRNDMODELIST", &RndModeList},
    {"ZOVERLAYMDS APPLY", [](tLine& c) { return OverlayMds(c, true); }},
    {"ZTOGGLE TEXSTATS",
     [](tLine& c) {
         c.world->SetShowTextureStats(c.world->GetShowTextureStats() ? 0 : 1);
         return 1;
     }},
    {"ZTOGGLE RESMANSTATS",
     [](tLine&) {
         // The resource manager may be absent, in which case the toggle has no effect but still
         // reports "ok".
         if (zresMan) zresMan->SetShowDebugInfo(zresMan->GetShowDebugInfo() ? 0 : 1);
         return 1;
     }},
    {"ZPROGMESHLOD", [](tLine& c) { return zCProgMeshProto::SetLODParamStrength(c.Real(2)), 1; }},
    {"ZTOGGLE SHOWMEM", &ShowMem},
    {"ZTOGGLE VOBMORPH",
     [](tLine&) {
         zCVob::SetAnimationsEnabled(zCVob::GetAnimationsEnabled() ? 0 : 1);
         return 1;
     }},
    {"ZTOGGLE MATMORPH",
     [](tLine&) {
         // A class-wide switch, so it is not tied to the world registered with the console.
         zCWorld::SetWaveAnisEnabled(zCWorld::GetWaveAnisEnabled() ? 0 : 1);
         return 1;
     }},
    {"ZMEM DUMPHEAP BYTESPERLINE", [](tLine&) { return DumpHeap(0); }},
    {"ZMEM DUMPHEAP BLOCKSPERLINE", [](tLine&) { return DumpHeap(1); }},
    {"ZMEM DUMPHEAP SORTBYTIME", [](tLine&) { return DumpHeap(5); }},
    {"ZMEM CHECKHEAP", &CheckHeap},
    {"ZTOGGLE SHOWPORTALS",
     [](tLine&) {
         zCBspTree::SetShowPortals(zCBspTree::GetShowPortals() ? 0 : 1);
         return 1;
     }},
    {"ZTOGGLE SHOWHELPVERVISUALS",
     [](tLine&) {
         zCVob::SetShowHelperVisuals(zCVob::GetShowHelperVisuals() ? 0 : 1);
         return 1;
     }},
    {"ZSTARTRAIN", [](tLine& c) { return StartWeather(c, zTWEATHER_RAIN); }},
    {"ZSTARTSNOW", [](tLine& c) { return StartWeather(c, zTWEATHER_SNOW); }},
    {"ZSET VOBFARCLIPZSCALER", [](tLine& c) { return c.world->SetVobFarClipZScalability(c.Real(3)), 1; }},
    {"ZSET LEVELFARCLIPZSCALER", &LevelFarClip},
    {"ZHIGHQUALITYRENDER", &HighQualityRender},
    {"ZOVERLAYMDS REMOVE", [](tLine& c) { return OverlayMds(c, false); }},
    {"ZTIMER MULTIPLIER", [](tLine& c) { return ztimer.SetMotionFactor(c.Real(3)), 1; }},
    {"ZTIMER REALTIME", [](tLine&) { return ztimer.SetMotionFactor(1.0f), 1; }},
};

} // namespace

int zEngine_EvalFunc(const zSTRING& line, zSTRING& reply) {
    // The world is required for every command, even for those that never touch it, such as ZTIMER
    // REALTIME. In exchange the handlers can use c.world without a test.
    zCWorld* world = zcon.GetWorld();
    if (!world) {
        reply = "ERROR: no zCWorld registered to zcon !";
        return 0;
    }
    // Set before the handler runs, so a handler writes a reply only when it has something else to
    // say.
    reply = "ok";
    tLine c{line, reply, world};
    // The first entry found in the line wins and its result is returned at once; later entries are
    // not tried.
    for (const auto& d : kDispatch)
        if (line.Contains(d.text)) return d.run(c);
    // Nothing matched, so the "ok" from above is taken back and 0 tells the caller that the line
    // was not handled.
    reply.Clear();
    return 0;
}

void zEngine_RegisterConsoleCommands() {
    // Registers the names with their help texts one by one; the single evaluation function added
    // afterwards serves all of them.
    for (const tCommand& c : kCommands)
        zcon.Register(c.name, c.help);
    zcon.AddEvalFunc(&zEngine_EvalFunc);
}
