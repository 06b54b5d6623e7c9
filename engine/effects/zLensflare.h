#pragma once
// Lens flares: named sets of screen-facing sprites drawn around a bright light. Coronas and
// glows sit at the light's screen position, flare sprites along the line from the light
// through the screen centre. Every definition comes from the presets file "lensflare.yrv"
// (DIR_PRESETS), loaded once at engine start-up; light vobs, lens-flare vobs and the sun find
// them by name through the class's name table. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

class zCArchiver;
class zCMaterial;
class zCMesh;
class zCVob;

class zCLensFlareFX : public zCObject {
    zCLASS_DECLARATION(zCLensFlareFX)
public:
    // Sprite types as "lensflare.yrv" numbers them.
    enum zTFlareType : int {
        FT_CORONA = 0,
        FT_GLOW = 1,
        FT_FLARE = 2,
    };

    // One sprite. Copies share the material without a reference: only the definition's list
    // owns records.
    struct zTVobLightLensFlare {
        zCMaterial* material = nullptr; // one reference, or null
        int type = FT_CORONA;
        // glow: half the side of the square in world units; corona and flare: the camera depth
        // at which the 100-unit quad is drawn
        float size = 0;
        float alpha = 0; // 0 .. 255
        float rangeMin = 0, rangeMax = 0;
        float posScale = 0;  // flare: 0 at the light, 1 at the screen centre
        float fadeScale = 0; // corona and glow: 0 .. 1

        // The record's entries (inside the caller's chunk), sizes in their stored form.
        void Archive(zCArchiver& arc) const;
        // Takes the entries over and makes the record's own material (the old one released).
        void Unarchive(zCArchiver& arc);
        void ReleaseMaterial();
    };

    zCLensFlareFX() = default;
    ~zCLensFlareFX() override;

    void Archive(zCArchiver& arc) override;
    // Reads at most as many records as the archive can still hold; a record whose chunk does not
    // open is left out.
    void Unarchive(zCArchiver& arc) override;

    // Rebuilds the three quad meshes and reads every definition of "lensflare.yrv" (a missing
    // file leaves none). Earlier definitions are released first.
    static void LoadLensFlareScript();
    // The meshes and the loaded definitions go.
    static void ReleaseLensFlareScript();
    // Writes the loaded definitions as "lensflare.yrv" in DIR_PRESETS (through the archiver's
    // write-aside); 0 when it could not be written.
    static int SaveLensFlareScript(int binary);

    // The definition of that (upper-cased) name among the living ones, no reference; or null.
    static zCLensFlareFX* S_Search(const zSTRING& name);

    // Draws the definition for a light source at the vob (for a light vob in its colour), with
    // the visibility test and the fading; the active camera is activated again afterwards.
    void RenderLensFlares(zCVob* vob);
    // Draws every resident record as a flare for a light at the screen position (pixels):
    // no range, fade or occlusion; the caller sets the alpha first.
    void RenderLensFlares(const zVEC2& screenPos);
    // Every record's material colour alpha (0 .. 255).
    void SetAlpha(int alpha);

    // 0 only glows, 1 glows and others, 2 no glow; from the types read.
    void UpdateFlareMix();

    // The three shared meshes: one-polygon 100 x 100 squares lit white; null until loaded.
    static zCMesh* s_coronaMesh;
    static zCMesh* s_lensFlareMesh;
    static zCMesh* s_glowMesh;
    // Installs the lens-flare vob's drawing link (the world's effect vobs).
    static void S_InstallVobHooks();

    zCArray<zTVobLightLensFlare> flareList;
    int flareMix = 0;
    float fadeScale = 0; // the flare sprites' fade, 0 .. 1

private:
    static void ReleaseMeshes();
    static void ReleaseDefinitions();
    // Whether the light at camera position camPos, projected to (sx, sy), is seen.
    int TestVisibility(zCVob* vob, float sx, float sy) const;
};

// Moves a fade towards 1 while visible, else towards 0, by the frame time in ms x 0.005.
float zLensFlare_StepFade(float fade, int visible, float frameMs);
