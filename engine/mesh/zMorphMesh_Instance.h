#pragma once
// The morph-mesh visual zCMorphMesh: one instance of a shared morph-mesh prototype (faces that
// talk and blink). It keeps its running morph animations sorted by layer, blends their vertex
// offsets into the prototype's progressive mesh right before drawing it, starts random
// animations (blinking) on its own and keeps its own texture variants. The mesh's positions
// are scratch shared by every instance of the prototype. Main thread only.

#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zVisual.h"

class zCProgMeshProto;
class zCRenderLightContainer;
class zCTexture;

class zCMorphMesh : public zCVisualAnimate {
    zCLASS_DECLARATION(zCMorphMesh)
public:
    // One running animation, owned by the instance.
    struct zTMorphAniEntry {
        zCMorphMeshAni* ani = nullptr;
        float weight = 0;
        float weightDest = 1;
        float actFrame = 0;
        int frame = 0;
        int nextFrame = 1;
        float frameFrac = 0;
        float blendInSpeed = 0;  // weight per millisecond
        float blendOutSpeed = 0; // weight per millisecond (negative)
        float holdTime = 0;      // milliseconds
        int phase = 0;           // 0 blending in, 1 holding, 2 blending out
    };
    struct zTRandAni {
        float timer = 0; // milliseconds until the next start
        zCMorphMeshAni* ani = nullptr;
        float firstTime = 0, firstTimeVar = 0, secondTime = 0, secondTimeVar = 0; // seconds
        float probFirst = 0;
    };
    static constexpr float kDefaultHoldTime = -2; // StartAni: the animation's own hold time

    // No prototype (what the class registry creates).
    zCMorphMesh() = default;
    // Holds one more reference on proto and its mesh.
    explicit zCMorphMesh(zCMorphMeshProto* proto);
    ~zCMorphMesh() override;

    // A new instance on the prototype of that name (one reference for the caller), or null.
    static zCMorphMesh* Load(const zSTRING& name);

    // ---- visual interface ----
    int Render(zTRenderContext& ctx) override;
    // With the caller's lights, fatness and scale (a model's head).
    int Render(zTRenderContext& ctx, zCRenderLightContainer* lights, float fatness, float scale);
    int IsBBox3DLocal() override { return 1; }
    zTBBox3D GetBBox3D() override;
    zSTRING GetVisualName() override;
    std::uint32_t GetRenderSortKey() override;
    int CanTraceRay() override { return 1; }
    int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) override;
    const zSTRING* GetFileExtension(int index) override;
    int GetAlphaTestingEnabled() const override { return alphaTestingEnabled; }
    void SetAlphaTestingEnabled(int on) override { alphaTestingEnabled = on; }
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;
    void StartAnimation(const zSTRING& name) override { StartAni(name, 1, kDefaultHoldTime); }
    void StopAnimation(const zSTRING& name) override { StopAni(SearchAni(name)); }
    int IsAnimationActive(const zSTRING& name) override { return IsAniActive(SearchAni(name)); }
    const zSTRING* GetAnyAnimation() override;

    // ---- animations (unknown names and null animations do nothing) ----
    zCMorphMeshAni* SearchAni(const zSTRING& name) const;
    void StartAni(const zSTRING& name, float weight, float holdTime) {
        StartAni(SearchAni(name), weight, holdTime);
    }
    void StartAni(zCMorphMeshAni* ani, float weight, float holdTime);
    void StopAni(zCMorphMeshAni* ani);
    void FadeOutAni(zCMorphMeshAni* ani);
    int IsAniActive(zCMorphMeshAni* ani) const;
    // The first start comes after secondTime * 2000 ms.
    void AddRandAni(zCMorphMeshAni* ani, float firstTime, float firstTimeVar, float secondTime,
                    float secondTimeVar, float probFirst);
    void RemoveRandAni(zCMorphMeshAni* ani);
    // Frame time from ztimer.
    void AdvanceAnis();
    void ProcessRandAnis(float ms);
    // The blended positions into the mesh.
    void CalcVertPositions();
    // Channel 0 or 1: the frame of every texture whose name contains the part (all when null).
    void SetTextureVar(int channel, int frame, const zSTRING* texNamePart = nullptr);

    zCMorphMeshProto* morphProto = nullptr; // one reference
    zCProgMeshProto* morphMesh = nullptr;   // one reference
    zCMorphMeshAni* refAni = nullptr;
    zCArray<zCTexture*> texList; // distinct textures of the mesh (at most 4 vary)
    int texFrames[2][4] = {};
    int alphaTestingEnabled = 0;
    zCArray<zTMorphAniEntry*> aniChannels; // by ascending layer
    zCArray<zTRandAni> randAniList;
};
