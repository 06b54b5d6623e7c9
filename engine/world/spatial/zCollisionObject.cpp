/*
 * Keeps the list of collision class descriptors, defines the engine's own descriptors and gives
 * collision objects their shared base behaviour. Each descriptor enters itself in the list during
 * static initialisation and takes its index from its place there; S_RegisterCollisionTestFuncs
 * later hands the detector its tests by pairs of descriptors. Collision objects draw their memory
 * from free lists, and during a move CalcIntermediateTrafo supplies the transform between trafoOld
 * and trafoNew.
 */
#include "engine/world/spatial/zCollisionObject.h"

#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zVob.h"

// The null is a constant initialiser, in place before any descriptor's constructor runs, so the
// first one can tell that it must create the list.
zCArray<zCCollisionObjectDef*>* zCCollisionObjectDef::s_aoCollObjClassList = nullptr;

zCCollisionObjectDef::zCCollisionObjectDef(int discardable_, zTCreateFunc createFunc_,
                                           const zCCollisionObjectDef* base)
    : createFunc(createFunc_), discardable(discardable_), baseClass(base) {
    if (!s_aoCollObjClassList) s_aoCollObjClassList = new zCArray<zCCollisionObjectDef*>();
    index = s_aoCollObjClassList->GetNum();
    s_aoCollObjClassList->InsertEnd(this);
}

zCCollisionObjectDef::~zCCollisionObjectDef() {
    if (!s_aoCollObjClassList) return;
    s_aoCollObjClassList->Remove(this);
    // The last descriptor to go frees the list and nulls the pointer, so no dangling list is left
    // behind.
    if (s_aoCollObjClassList->IsEmpty()) {
        delete s_aoCollObjClassList;
        s_aoCollObjClassList = nullptr;
    }
}

// Registration order decides the indices; all engine classes register here so that every
// descriptor exists before a detector is built.
zCCollisionObjectDef zCCollisionObject::s_oCollObjClass(1, &zCCollisionObject::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectUndef::s_oCollObjClass(1, &zCCollObjectUndef::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectLevelPolys::s_oCollObjClass(1, &zCCollObjectLevelPolys::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectCharacter::s_oCollObjClass(0, &zCCollObjectCharacter::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectPoint::s_oCollObjClass(1, &zCCollObjectPoint::_CreateNewInstance);
// No base class is named, so IsA says that a projectile is not a point although the C++ class
// derives from it; its tests are registered separately.
zCCollisionObjectDef zCCollObjectProjectile::s_oCollObjClass(1, &zCCollObjectProjectile::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectComplex::s_oCollObjClass(1, &zCCollObjectComplex::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectBoxBlocker::s_oCollObjClass(1, &zCCollObjectBoxBlocker::_CreateNewInstance);
zCCollisionObjectDef
    zCCollObjectBoxPassThrough::s_oCollObjClass(1, &zCCollObjectBoxPassThrough::_CreateNewInstance);

zCCollisionObject* zCCollisionObject::_CreateNewInstance() {
    return new zCCollisionObject;
}

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBlocks = false; // the sanitizer sees each object's own block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolBlocks = false;
#else
constexpr bool kPoolBlocks = true;
#endif
#else
constexpr bool kPoolBlocks = true;
#endif

// Free blocks by size in steps of 16 bytes, linked through their first word; a few per size
// are kept, the rest go back to the heap. Plain data, so nothing is torn down at exit.
constexpr std::size_t kPoolStep = 16, kPoolSizes = 64, kPoolKeep = 64;
struct zTFreeBlock {
    zTFreeBlock* next;
};
struct zTBlockPool {
    zTFreeBlock* head[kPoolSizes];
    unsigned count[kPoolSizes];
};
// One set of lists per thread, so no lock is needed; a block joins the list of the thread that
// frees it.
thread_local zTBlockPool s_blockPool{};

// Rounds up to whole steps: 200 bytes give slot 13 (208 bytes). Slot 63 holds up to 1008 bytes;
// from 1009 on the slot is 64 or more and the block bypasses the pool.
std::size_t PoolSlot(std::size_t size) {
    return (size + kPoolStep - 1) / kPoolStep;
}
} // namespace

void* zCCollisionObject::operator new(std::size_t size) {
    const std::size_t slot = PoolSlot(size);
    if (kPoolBlocks && slot < kPoolSizes)
        if (zTFreeBlock* b = s_blockPool.head[slot]) {
            s_blockPool.head[slot] = b->next;
            --s_blockPool.count[slot];
            return b;
        }
    // The block gets the slot's full size, because it may later serve another class of the same
    // slot: one freed by a 200 byte object can be handed to a 208 byte one.
    return ::operator new(slot < kPoolSizes ? slot * kPoolStep : size);
}

// The virtual destructor makes size that of the object's own class, so the block returns to the
// slot it was drawn from. Once 64 blocks wait in a slot, the next goes to the heap.
void zCCollisionObject::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t slot = PoolSlot(size);
    if (kPoolBlocks && slot < kPoolSizes && s_blockPool.count[slot] < kPoolKeep) {
        auto* b = static_cast<zTFreeBlock*>(block);
        b->next = s_blockPool.head[slot];
        s_blockPool.head[slot] = b;
        ++s_blockPool.count[slot];
        return;
    }
    ::operator delete(block);
}

zCCollisionObject::zCCollisionObject() = default;
zCCollisionObject::~zCCollisionObject() = default;

void zCCollisionObject::DetectCollisionsSelf(const zCArray<zCCollisionObject*>&,
                                             zCArray<zCCollisionReport*>&) {}

void zCCollisionObject::CollisionResponse(const zCArray<zCCollisionReport*>&, int&) {}

void zCCollisionObject::GetLargestBBox3DLocal(zTBBox3D& box) {
    box.mins = zVEC3(-0.1f, -0.1f, -0.1f);
    box.maxs = zVEC3(0.1f, 0.1f, 0.1f);
}

void zCCollisionObject::CalcIntermediateTrafo(float t, zMAT4& out) const {
    // The ends are copied instead of computed, so that rounding cannot shift them.
    if (t == 0) {
        out = trafoOld;
        return;
    }
    if (t == 1) {
        out = trafoNew;
        return;
    }
    const zVEC3 start = trafoOld.GetTranslation();
    out.SetTranslation(start + (trafoNew.GetTranslation() - start) * t);
    zCQuat a, b, q;
    a.Matrix4ToQuat(trafoOld);
    b.Matrix4ToQuat(trafoNew);
    q.Lerp(t, a, b);
    q.Unit(); // the blend of two unit quaternions is shorter: keep the rotation rigid
    q.QuatToMatrix4(out);
}

void zCCollObjectBase::GetLargestBBox3DLocal(zTBBox3D& box) {
    zCVob* vob = GetClientVob();
    if (!vob) {
        zCCollisionObject::GetLargestBBox3DLocal(box);
        return;
    }
    zCVisual* visual = vob->GetVisual();
    if (visual) {
        box = visual->GetBBox3D();
        // A box that is already local is done; any other is in world space and still needs the
        // inverse transform below.
        if (visual->IsBBox3DLocal()) return;
    } else {
        box = vob->GetBBox3DWorld();
    }
    box = box.Transform(vob->trafoObjToWorld.InverseLinTrafo());
}

// Pairs are ordered, moving class first: projectile against character is registered, character
// against projectile is not. Characters get no test against level or complex objects here, since
// they trace the world themselves in DetectCollisionsSelf.
void zCCollObjectBase::S_RegisterCollisionTestFuncs(zCCollisionDetector* detector) {
    if (!detector) return;
    zCCollisionObjectDef* complex = &zCCollObjectComplex::s_oCollObjClass;
    zCCollisionObjectDef* level = &zCCollObjectLevelPolys::s_oCollObjClass;
    zCCollisionObjectDef* chr = &zCCollObjectCharacter::s_oCollObjClass;
    zCCollisionObjectDef* point = &zCCollObjectPoint::s_oCollObjClass;
    zCCollisionObjectDef* projectile = &zCCollObjectProjectile::s_oCollObjClass;
    zCCollisionObjectDef* pass = &zCCollObjectBoxPassThrough::s_oCollObjClass;
    detector->RegisterStaticIntersectionTest(complex, level, &TestStatic_Complex_LevelPolys);
    detector->RegisterStaticIntersectionTest(complex, complex, &TestStatic_Complex_Complex);
    detector->RegisterStaticIntersectionTest(chr, chr, &TestStatic_Char_Char);
    detector->RegisterDynamicIntersectionTest(point, level, &TestDynamic_Point_LevelPolys);
    detector->RegisterDynamicIntersectionTest(point, complex, &TestDynamic_Point_Complex);
    detector->RegisterDynamicIntersectionTest(chr, pass, &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterDynamicIntersectionTest(point, pass, &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterDynamicIntersectionTest(projectile, pass, &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterDynamicIntersectionTest(projectile, complex, &TestDynamic_Point_Complex);
    detector->RegisterDynamicIntersectionTest(projectile, level, &TestDynamic_Point_LevelPolys);
    detector->RegisterDynamicIntersectionTest(projectile, chr, &TestDynamic_Projectile_Char);
}
