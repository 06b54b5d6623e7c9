#pragma once
// zCFlash: a short-lived lightning visual between two points: a main bolt forking into
// branches and a secondary bolt from near the main bolt's end to the end point, both made anew
// every 70 ms of timer time; the flash reports itself died after one second of rendered frame
// time. Bolts are poly strips. Randomness from the engine generator. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/effects/zPolyStrip.h"

class zCFlash : public zCVisual {
public:
    // A poly strip that owns its branches (one reference each).
    class zCBolt : public zCPolyStrip {
    public:
        // An empty root bolt.
        explicit zCBolt(int root = 1);
        // Frees the arrays and releases the branches.
        ~zCBolt() override;

        // Draws the strip, then every branch. Always 1.
        int Render(zTRenderContext& ctx) override;
        // The strip's arrays, then every branch's resources; the branches are released.
        void FreeResources() override;
        // On this bolt's material and every branch, recursively.
        void SetTexture(const zSTRING& name);

        // A bolt from a towards b (its end jittered): slots from the length, the lightning
        // points, and its branches one level deeper.
        void Generate_R(const zVEC3& a, const zVEC3& b, int level);

        zCArray<zCBolt*> branchList;
        int isRoot = 1;
        int depthLeft = 2;
        float spread = 0.65f;
        int branchCursor = 0;
    };

    // Both bolts empty; spread 0.65, texture "flash_a0.TGA".
    zCFlash();
    // Releases both bolts.
    ~zCFlash() override;
    zCFlash(const zCFlash&) = delete;
    zCFlash& operator=(const zCFlash&) = delete;

    // Generates the bolts between the two points (world units) and gives them the texture.
    void Create(const zVEC3& start, const zVEC3& end, float spread);
    // Stored, and set on both bolts.
    void SetTexture(const zSTRING& name);

    // Ages by the frame time, regenerates after more than 70 ms of timer time, draws the
    // secondary and the main bolt. Always 1.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 1; }
    // A fixed cube of +-999 in the vob's space.
    zTBBox3D GetBBox3D() override;
    zSTRING GetVisualName() override { return zSTRING(); }
    // Once more than one second old.
    int GetVisualDied() override { return age > 1.0f; }
    // Excludes the vob from ray tests and switches its collision detection off.
    void SetVisualUsedBy(zCVob* vob) override;
    // Flashes take no dynamic light.
    void DynLightVisual(const zCArray<zCVobLight*>&, zMAT4*) override {}

    // Both bolts anew from start to end. A main bolt of fewer than 7 segments (a length
    // estimate under 1000) leaves the secondary bolt empty.
    void Generate(zCBolt* bolt, const zVEC3& start, const zVEC3& end, float spread);

    float age = 0; // seconds
    zCBolt* mainBolt = nullptr;
    zCBolt* secondBolt = nullptr;
    zVEC3 startPoint{0, 0, 0}, endPoint{0, 0, 0};
    float spread = 0.65f;
    zSTRING textureName{"flash_a0.TGA"};
    float lastGenerateTime = 0; // timer ms
};
