// Emitter presets: deriving modes, vectors, key lists, the launch box, textures and meshes from
// the script block; birth positions and launch velocities.
#include <cmath>

#include "engine/base/zRandom.h"
#include "engine/effects/zParticle.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"

namespace {

// Turns the script text and numbers of a preset into the fields that births and drawing use, and
// rolls a start position and velocity for a new particle. UpdateInternals does the parsing and
// must run after the script strings change; GetPosition and GetVelocity work from what it left.
// Two states tie calls together: the spread pair, shared by all emitters and set before a batch,
// and shapeMeshPoly, which GetPosition picks and a mesh launch in GetVelocity reads. Textures and
// meshes are reference counted, but CopyFrom copies bare pointers, so a copy needs
// AddCompoundReferences before it may be destroyed.
constexpr float kDegToRad = 0.017453292f;

// The spread parameter of "UNI" and "WALK" emission: set by the emitting effect per batch.
float uniformValue = 0;
float uniformStep = 0;

const zSTRING& Blank() {
    static const zSTRING blank(" ");
    return blank;
}

zSTRING Word(const zSTRING& s, unsigned n) {
    return s.PickWord(n, Blank(), Blank());
}

// Word counts from 1, and the first empty word ends the list. "10 20 5" gives three keys; an empty
// string gives an empty list, which UpdateInternals takes into account for isOneShot.
void FillKeys(zCArray<float>& list, const zSTRING& s) {
    list.DeleteList();
    for (unsigned n = 1;; ++n) {
        const zSTRING w = Word(s, n);
        if (w.Length() == 0) break;
        list.InsertEnd(w.ToFloat());
    }
}

// Takes the pointer by reference so that the holder is nulled too; releasing the same field twice
// then does nothing the second time.
template <class T> void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Looks at the first letter alone, in either case, so "o", "Object" and "OBJECT" all match 'o'.
// The argument must be a lower-case letter for the case shift to work.
int FirstIs(const zSTRING& s, char lower) {
    if (s.Length() == 0) return 0;
    const char c = s[0];
    return c == lower || c == static_cast<char>(lower - 'a' + 'A');
}

// Angles are in radians. Heading 0 and elevation 0 give (0, 0, 1), heading 90 degrees gives (-1,
// 0, 0) and elevation 90 degrees gives (0, 1, 0).
zVEC3 UnitDir(float h, float e) {
    return {-std::cos(e) * std::sin(h), std::sin(e), std::cos(h) * std::cos(e)};
}

// A zero vector comes back unchanged, which keeps zero out of the inverse root.
zVEC3 NormaliseApprox(zVEC3 v) {
    const float l2 = v.Length2();
    if (l2 > 0) v *= Alg_SqrtInvApprox(l2);
    return v;
}

} // namespace

// The pair carries on from the last birth of whichever emitter used it, so it has to be set anew
// before each evenly spread batch.
void zPFX_SetSpread(float start, float step) {
    uniformValue = start;
    uniformStep = step;
}

zCParticleEmitter::zCParticleEmitter(const zCParticleEmitter& o) : zTParticleEmitterScript(o) {
    CopyFrom(o);
}

// Overwrites the counted pointers without releasing them, so a target that holds objects must go
// through ReleaseCompounds first.
void zCParticleEmitter::CopyFrom(const zCParticleEmitter& o) {
    name = o.name;
    rateKeyList.DeleteList();
    for (int i = 0; i < o.rateKeyList.GetNum(); ++i)
        rateKeyList.InsertEnd(o.rateKeyList[i]);
    shapeScaleKeyList.DeleteList();
    for (int i = 0; i < o.shapeScaleKeyList.GetNum(); ++i)
        shapeScaleKeyList.InsertEnd(o.shapeScaleKeyList[i]);
    // The link to the child preset is not owned or counted, and ReleaseCompounds leaves it alone.
    childEmitter = o.childEmitter;
    shapeKind = o.shapeKind;
    shapeDimScalar = o.shapeDimScalar;
    shapeDimVec = o.shapeDimVec;
    shapeMeshObj = o.shapeMeshObj;
    shapeMeshPoly = o.shapeMeshPoly;
    shapeIsObjectFrame = o.shapeIsObjectFrame;
    shapeDistribKind = o.shapeDistribKind;
    shapeOffsetVec = o.shapeOffsetVec;
    launchKind = o.launchKind;
    launchFrameKind = o.launchFrameKind;
    launchTargetIsObjectFrame = o.launchTargetIsObjectFrame;
    launchTargetVec = o.launchTargetVec;
    launchBox = o.launchBox;
    launchBoxDim = o.launchBoxDim;
    gravityVec = o.gravityVec;
    visualTexture = o.visualTexture;
    visualMesh = o.visualMesh;
    orientationKind = o.orientationKind;
    sizeStartVec = o.sizeStartVec;
    colorStartVec = o.colorStartVec;
    colorEndVec = o.colorEndVec;
    blendFunc = o.blendFunc;
    trailTextureObj = o.trailTextureObj;
    markTextureObj = o.markTextureObj;
    isOneShot = o.isOneShot;
    headingVarRad = o.headingVarRad;
    elevationVarRad = o.elevationVarRad;
    swayKind = o.swayKind;
    alphaRangeInv = o.alphaRangeInv;
    activeStartHour = o.activeStartHour;
    activeEndHour = o.activeEndHour;
}

zCParticleEmitter& zCParticleEmitter::operator=(const zCParticleEmitter& o) {
    // Assigning to itself would release the objects and empty the key lists before they were read.
    if (this == &o) return *this;
    // Release what this emitter holds, copy, and hold the copied objects once: the editor
    // runs UpdateInternals on both right after, which releases and reloads symmetrically.
    ReleaseCompounds();
    static_cast<zTParticleEmitterScript&>(*this) = o;
    CopyFrom(o);
    AddCompoundReferences();
    // AddCompoundReferences has just cleared the picked polygon, so it is copied once more.
    shapeMeshPoly = o.shapeMeshPoly;
    return *this;
}

zCParticleEmitter::~zCParticleEmitter() {
    ReleaseCompounds();
}

void zCParticleEmitter::ReleaseCompounds() {
    ReleaseRef(visualTexture);
    ReleaseRef(visualMesh);
    ReleaseRef(shapeMeshObj);
    ReleaseRef(trailTextureObj);
    ReleaseRef(markTextureObj);
}

// To be called once per copy, since ReleaseCompounds gives back one reference per object. The
// picked polygon is cleared so that a mesh launch waits for this emitter's own GetPosition.
void zCParticleEmitter::AddCompoundReferences() {
    if (visualTexture) visualTexture->AddRef();
    if (visualMesh) visualMesh->AddRef();
    if (shapeMeshObj) shapeMeshObj->AddRef();
    if (trailTextureObj) trailTextureObj->AddRef();
    if (markTextureObj) markTextureObj->AddRef();
    shapeMeshPoly = nullptr;
}

// The defaults come from freshly built objects. Releasing has to come first because CopyFrom then
// overwrites the pointers.
void zCParticleEmitter::Reset() {
    ReleaseCompounds();
    static_cast<zTParticleEmitterScript&>(*this) = zTParticleEmitterScript();
    const zCParticleEmitter fresh;
    CopyFrom(fresh);
}

// The derived fields keep their old values until UpdateInternals runs again.
void zCParticleEmitter::ResetStrings() {
    for (zSTRING* s :
         {&rateKeys_S,        &childEmitter_S,      &shapeType_S,       &shapeFrame_S,     &shapeOffset_S,
          &shapeDistrib_S,    &shapeDim_S,          &shapeMesh_S,       &shapeScaleKeys_S, &launchMode_S,
          &launchFrame_S,     &launchTargetFrame_S, &launchTargetPos_S, &motionGravity_S,  &lookVisual_S,
          &lookOrientation_S, &lookColorStart_S,    &lookColorEnd_S,    &lookSizeStart_S,  &lookBlend_S,
          &trailTexture_S,    &markTexture_S,       &swayMode_S,        &activeHours_S})
        s->Clear();
}

zVEC3 zCParticleEmitter::String2Vec3(const zSTRING& s) {
    return {Word(s, 1).ToFloat(), Word(s, 2).ToFloat(), Word(s, 3).ToFloat()};
}

zVEC2 zCParticleEmitter::String2Vec2(const zSTRING& s) {
    return {Word(s, 1).ToFloat(), Word(s, 2).ToFloat()};
}

// The box starts as the single point dir and grows by the directions at the ends of the heading
// and elevation ranges. With heading 0, variance 90 and elevation 0, the ends are (-1, 0, 0) and
// (1, 0, 0); together with dir (0, 0, 1) the box spans x -1 to 1 and z 0 to 1. Without dir the z
// range would shrink to nothing.
void zCParticleEmitter::SetOutputDir(const zVEC3& dir) {
    launchBox.mins = launchBox.maxs = dir;
    const float h = launchHeading * kDegToRad, e = launchElevation * kDegToRad;
    float hs[2] = {h, h}, es[2] = {e, e};
    int nh = 1, ne = 1;
    // The variance is a half width, applied to both sides. headingVarRad and elevationVarRad must
    // already hold the radian values.
    if (launchHeadingVar != 0) hs[0] = h - headingVarRad, hs[1] = h + headingVarRad, nh = 2;
    if (launchElevationVar != 0) es[0] = e - elevationVarRad, es[1] = e + elevationVarRad, ne = 2;
    if (nh == 2 || ne == 2)
        for (int i = 0; i < nh; ++i)
            for (int j = 0; j < ne; ++j)
                launchBox.AddPoint(UnitDir(hs[i], es[j]));
    // Kept so that GetVelocity can pick a point as mins plus a fraction of the size. With no
    // variance the size is zero and each pick gives dir.
    launchBoxDim = launchBox.maxs - launchBox.mins;
}

void zCParticleEmitter::ConvertAnglesIntoBox() {
    SetOutputDir(UnitDir(launchHeading * kDegToRad, launchElevation * kDegToRad));
}

// May run repeatedly on one preset: lists are rebuilt and held objects released before new ones
// load. The order matters, as the launch mode reads shapeKind, the launch box reads the radian
// variances and isOneShot reads the rate keys.
void zCParticleEmitter::UpdateInternals() {
    FillKeys(rateKeyList, rateKeys_S);

    childEmitter_S.Upper();
    childEmitter =
        childEmitter_S.Length() > 0 ? zCParticleFX::SearchParticleEmitter(childEmitter_S) : nullptr;
    // a preset that names itself would start itself for ever
    if (childEmitter == this) childEmitter = nullptr;

    FillKeys(shapeScaleKeyList, shapeScaleKeys_S);
    shapeIsObjectFrame = FirstIs(shapeFrame_S, 'o');

    shapeType_S.Upper();
    shapeKind = 0;
    {
        // The index becomes shapeKind, so this order must match the zPFX_SHAPE constants. The
        // first name found wins, and text without a known name stays at 0, the "POINT" entry.
        static const char* const kinds[] = {"POINT", "LINE", "BOX", "CIRCLE", "SPHERE", "MESH"};
        for (int i = 0; i < 6; ++i)
            if (shapeType_S.Contains(kinds[i])) {
                shapeKind = i;
                break;
            }
    }
    // One string is read in two ways: as the radius of a circle or sphere, and as the extents of a
    // line or box.
    shapeDimScalar = shapeDim_S.ToFloat();
    shapeDimVec = String2Vec3(shapeDim_S);

    ReleaseRef(shapeMeshObj);
    // The polygon belonged to the mesh just released.
    shapeMeshPoly = nullptr;
    if (shapeMesh_S.Length() > 0) {
        shapeMeshObj = zCMesh::Load(shapeMesh_S);
        if (shapeMeshObj) {
            shapeMeshObj->DynLightScalePrelit(zCOLOR(200, 200, 200, 255));
            // A mesh without polygons or vertices is dropped, as GetPosition picks a polygon by a
            // remainder of numPoly.
            if (shapeMeshObj->numPoly <= 0 || shapeMeshObj->numVert <= 0) ReleaseRef(shapeMeshObj);
        }
    }
    shapeOffsetVec = String2Vec3(shapeOffset_S);

    shapeDistrib_S.Upper();
    // Unknown text falls back to random. GetPosition treats "UNI" and "WALK" alike: both step
    // through uniformValue.
    shapeDistribKind = shapeDistrib_S.Contains("RAND")   ? zPFX_DISTRIB_RAND
                       : shapeDistrib_S.Contains("UNI")  ? zPFX_DISTRIB_UNI
                       : shapeDistrib_S.Contains("WALK") ? zPFX_DISTRIB_WALK
                                                         : zPFX_DISTRIB_RAND;

    launchFrameKind = FirstIs(launchFrame_S, 'o')   ? zPFX_FRAME_OBJECT
                      : FirstIs(launchFrame_S, 'f') ? zPFX_FRAME_FOLLOW
                                                    : zPFX_FRAME_WORLD;
    launchMode_S.Upper();
    // A mesh launch takes the normal of the polygon that a mesh shape picked, so with another
    // shape it falls back to a random direction.
    launchKind = launchMode_S.Contains("DIR")                                    ? zPFX_LAUNCH_DIR
                 : launchMode_S.Contains("TARGET")                               ? zPFX_LAUNCH_TARGET
                 : launchMode_S.Contains("MESH") && shapeKind == zPFX_SHAPE_MESH ? zPFX_LAUNCH_MESH
                                                                                 : zPFX_LAUNCH_RANDOM;
    launchTargetIsObjectFrame = FirstIs(launchTargetFrame_S, 'o');
    launchTargetVec = String2Vec3(launchTargetPos_S);

    headingVarRad = launchHeadingVar * kDegToRad;
    elevationVarRad = launchElevationVar * kDegToRad;
    ConvertAnglesIntoBox();
    gravityVec = String2Vec3(motionGravity_S);

    lookVisual_S.Upper();
    ReleaseRef(visualTexture);
    ReleaseRef(visualMesh);
    // A mesh visual leaves visualTexture null, and zCParticleFX::Render then returns before it
    // draws particles. A name with neither ending gets the default texture.
    if (lookVisual_S.Contains(".TGA"))
        visualTexture = zCTexture::Load(lookVisual_S);
    else if (lookVisual_S.Contains(".3DS"))
        visualMesh = zCMesh::Load(lookVisual_S);
    else
        visualTexture = zCTexture::Load(zCTexture::zTEX_DEFAULT_TEXTURE_FILE);

    sizeStartVec = String2Vec2(lookSizeStart_S);
    colorStartVec = String2Vec3(lookColorStart_S);
    colorEndVec = String2Vec3(lookColorEnd_S);

    lookBlend_S.Upper();
    blendFunc = zCRenderer::AlphaBlendFuncStringToType(lookBlend_S);

    lookOrientation_S.Upper();
    // "VELO3D" also contains "VEL", so it has to be tested first.
    orientationKind = lookOrientation_S.Contains("NONE")     ? zPFX_ORIENT_NONE
                      : lookOrientation_S.Contains("VELO3D") ? zPFX_ORIENT_VELO3D
                      : lookOrientation_S.Contains("VEL")    ? zPFX_ORIENT_VEL
                      : lookOrientation_S.Contains("VOB")    ? zPFX_ORIENT_VOB
                                                             : zPFX_ORIENT_NONE;
    // zPFX_CalcVobCorners builds four corners, so the triangle form does not apply.
    if (orientationKind == zPFX_ORIENT_VOB) lookQuad = 1;

    ReleaseRef(trailTextureObj);
    if (trailFadeSpeed > 0 && trailTexture_S.Length() > 1) trailTextureObj = zCTexture::Load(trailTexture_S);
    ReleaseRef(markTextureObj);
    if (markFadeSpeed > 0 && markTexture_S.Length() > 1) markTextureObj = zCTexture::Load(markTexture_S);

    swayMode_S.Upper();
    // These tests are not exclusive: the last match wins, and text without a match keeps the
    // earlier swayKind.
    if (swayMode_S.Contains("NONE")) swayKind = zPFX_SWAY_NONE;
    if (swayMode_S.Contains("WIND")) swayKind = zPFX_SWAY_WIND;
    if (swayMode_S.Contains("PLANTS")) swayKind = zPFX_SWAY_PLANTS;
    if (swayMode_S.Contains("RAND")) swayKind = zPFX_SWAY_RAND;

    isOneShot = rateKeysLoop == 0 && rateKeyList.GetNum() == 0 ? 1 : 0;
    const float range = lookAlphaEnd - lookAlphaStart;
    // Lets zPFX_DrawnAlpha turn an alpha into its share of the way from start to end. Equal ends
    // give 1 in place of a division by zero.
    alphaRangeInv = range != 0 ? 1.0f / range : 1.0f;

    if (activeHours_S.Length() > 0) {
        activeStartHour = Word(activeHours_S, 1).ToFloat();
        activeEndHour = Word(activeHours_S, 2).ToFloat();
    }
    // "0 0" and untouched zero hours both end up as the pair -1, -1.
    if (activeStartHour == 0 && activeEndHour == 0) activeStartHour = activeEndHour = -1;
}

// The result is relative to the shape's centre, without shapeOffsetVec. Lines and circles follow
// the distribution kind; the other shapes do not consult it.
zVEC3 zCParticleEmitter::GetPosition() {
    switch (shapeKind) {
    case zPFX_SHAPE_LINE: {
        float s;
        if (shapeDistribKind == zPFX_DISTRIB_RAND)
            s = zRandF2();
        else {
            // Maps 0 to 1 onto -1 to 1, so the first number of shapeDim is half the length. A
            // spread value of 0.25 with a size of 50 gives -25 along y.
            s = 2 * uniformValue - 1;
            uniformValue += uniformStep;
        }
        return {0, s * shapeDimVec.x, 0};
    }
    case zPFX_SHAPE_BOX: {
        const float x = zRandF2(), y = zRandF2(), z = zRandF2();
        return {x * shapeDimVec.x, y * shapeDimVec.y, z * shapeDimVec.z};
    }
    case zPFX_SHAPE_CIRCLE: {
        float a;
        if (shapeDistribKind == zPFX_DISTRIB_RAND)
            a = zRand() / 16383.5f * 3.14159265f;
        else {
            a = 2 * uniformValue * 3.14159265f;
            uniformValue += uniformStep;
        }
        // With shapeVolume the radius itself is drawn evenly, so births crowd towards the centre;
        // otherwise they lie on the rim.
        const float r = shapeVolume ? zRand() * shapeDimScalar / 32767.0f : shapeDimScalar;
        return {-std::sin(a) * r, 0, std::cos(a) * r};
    }
    case zPFX_SHAPE_SPHERE: {
        const float x = zRandF2(), y = zRandF2(), z = zRandF2();
        const zVEC3 d = NormaliseApprox({x, y, z});
        const float r = shapeVolume ? zRand() * shapeDimScalar / 32767.0f : shapeDimScalar;
        return d * r;
    }
    case zPFX_SHAPE_MESH: {
        if (!shapeMeshObj || shapeMeshObj->numPoly <= 0) return {0, 0, 0};
        zCPolygon* poly = shapeMeshObj->SharePoly(zRand() % shapeMeshObj->numPoly);
        const int n = poly->GetNumPolyVert();
        if (n < 3) return {0, 0, 0};
        // Takes a random corner and the two after it. The point starts at vj and moves by t
        // towards vi and by s towards vk; t = 1 with s = 0 is vi itself.
        const int i = zRand() % n;
        const int j = (i + 1) % n, k = (j + 1) % n;
        const float s = zRand() / 32767.0f, t = zRand() / 32767.0f;
        const zVEC3& vi = poly->vertex[i]->position;
        const zVEC3& vj = poly->vertex[j]->position;
        const zVEC3& vk = poly->vertex[k]->position;
        // Remembered for GetVelocity, which must follow for the same particle before the next
        // position is drawn.
        shapeMeshPoly = poly;
        return vj + (vi - vj) * t + (vk - vj) * s;
    }
    default:
        return {0, 0, 0};
    }
}

// For a target launch, p.localPosition must be set beforehand. A mesh launch without a picked
// polygon gives zero velocity.
zVEC3 zCParticleEmitter::GetVelocity(const zSParticle& p, const zCParticleFX& fx) {
    const float f = zRandF2() * launchSpeedVar + launchSpeed;
    zVEC3 dir{0, 0, 0};
    switch (launchKind) {
    case zPFX_LAUNCH_DIR: {
        // Picks a point anywhere inside the launch box and scales it to about unit length, so the
        // box sets the direction and not the speed.
        const float x = zRand() * launchBoxDim.x / 32767.0f + launchBox.mins.x;
        const float y = zRand() * launchBoxDim.y / 32767.0f + launchBox.mins.y;
        const float z = zRand() * launchBoxDim.z / 32767.0f + launchBox.mins.z;
        dir = NormaliseApprox({x, y, z});
        break;
    }
    case zPFX_LAUNCH_TARGET: {
        zVEC3 target = launchTargetVec;
        // Without a host vob the target is used unmoved.
        if (launchTargetIsObjectFrame && fx.hostVob) target = fx.hostVob->GetTrafoObjToWorld() * target;
        dir = NormaliseApprox(target - p.localPosition);
        break;
    }
    case zPFX_LAUNCH_MESH:
        if (shapeMeshPoly) dir = shapeMeshPoly->GetPlane().normal;
        break;
    default: {
        const float x = zRandF2(), y = zRandF2(), z = zRandF2();
        dir = NormaliseApprox({x, y, z});
        break;
    }
    }
    return dir * f;
}
