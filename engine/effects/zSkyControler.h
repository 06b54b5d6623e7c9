#pragma once
// The sky controller as the world's zones and sound vobs use it: the time of day, the far
// distance of fog and sky, the fog colour and how much of the sky shows. The sky library
// derives the real controllers and sets the one in use. Main thread only.

#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

class zCSkyControler {
public:
    virtual ~zCSkyControler() = default;
    // Fraction of a day, 0 .. 1, 0 at noon.
    virtual float GetTime() = 0;
    // Far distance of fog and sky (cm).
    virtual void SetFarZ(float z) = 0;
    virtual float GetFarZ() = 0;
    // The current background and fog colour, and the default one at the current time.
    virtual zCOLOR GetBackgroundColor() = 0;
    virtual zCOLOR GetBackgroundColorDef() = 0;
    // Red, green and blue 0 .. 255; used instead of the default while the flag is set.
    virtual void SetOverrideColor(const zVEC3& rgb) = 0;
    virtual void SetOverrideColorFlag(int on) = 0;
    // 1 shows the sky fully, 0 hides it.
    virtual void SetGlobalSkyScale(float scale) = 0;

    // The controller in use, or null; not owned.
    static inline zCSkyControler* s_activeSkyControler = nullptr;
};
