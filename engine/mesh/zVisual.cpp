/*
 * Resolves file names to visuals through a list of prototypes and links visuals into a doubly
 * linked detail chain. InitVisualSystem fills the shared list that LoadVisual walks; while it is
 * empty, any name ends in the warning and null. The chain functions only rewire pointers, and
 * GetLODVisualAndAlpha reads that wiring from the visual it is called on.
 */
#include "engine/mesh/zVisual.h"

#include "engine/base/zError.h"

zCLASS_DEFINITION_ABSTRACT(zCVisual, zCObject, 0, 0);
zCLASS_DEFINITION_ABSTRACT(zCVisualAnimate, zCVisual, 0, 0);

zCArray<zCVisual*> zCVisual::s_visualClassList;

void zCVisual::InitVisualSystem() {
    CleanupVisualSystem();
    for (int i = 0; i < zCClassDef::GetNum(); ++i) {
        zCClassDef* def = zCClassDef::classDefList.GetSafe(i);
        if (!def || def->IsAbstract() || !zCObject::CheckInheritance(&zCVisual::classDef, def)) continue;
        auto* proto = static_cast<zCVisual*>(def->CreateNewInstance());
        if (!proto) continue;
        // A class without an extension at index 0 could never match in LoadVisual, so its
        // prototype is released at once; the others keep their creation reference until
        // CleanupVisualSystem.
        if (proto->GetFileExtension(0))
            s_visualClassList.InsertEnd(proto);
        else
            proto->Release();
    }
}

void zCVisual::CleanupVisualSystem() {
    for (zCVisual*& v : s_visualClassList) {
        if (v) v->Release();
        v = nullptr;
    }
    s_visualClassList.DeleteList();
}

zCVisual* zCVisual::LoadVisual(const zSTRING& name) {
    for (zCVisual* proto : s_visualClassList) {
        if (!proto) continue;
        for (int i = 0;; ++i) {
            const zSTRING* ext = proto->GetFileExtension(i);
            if (!ext) break;
            // The extension may occur anywhere in the name, so list order decides when several
            // match. A null from the matching prototype is returned as it is, without asking later
            // ones.
            if (!ext->IsEmpty() && name.Search(0, *ext) >= 0) return proto->LoadVisualVirtual(name);
        }
    }
    zERR_WARNING("D: unknown visual class, unknown extension: " + name);
    return nullptr;
}

zCVisual::zCVisual() = default;

zCVisual::~zCVisual() {
    nextLODVisual = nullptr;
    prevLODVisual = nullptr;
}

int zCVisual::TraceRay(const zVEC3&, const zVEC3&, int, zTTraceRayReport&) {
    return 1;
}

const zSTRING* zCVisual::GetFileExtension(int) {
    return nullptr;
}

zCVisual* zCVisual::LoadVisualVirtual(const zSTRING&) const {
    return nullptr;
}

void zCVisual::GetLODVisualAndAlpha(float distance, zCVisual*& visual, float& alpha) {
    zCVisual* v = this;
    while (v && distance > v->lodFarDist)
        v = v->nextLODVisual;
    if (!v) {
        visual = nullptr;
        alpha = 0;
        return;
    }
    visual = v;
    alpha = 1;
    // The division is reached only with lodFadeStartDist < distance <= lodFarDist, so the divisor
    // is positive. With the defaults, 49500 gives 500 / 1000 = 0.5.
    if (distance > v->lodFadeStartDist)
        alpha = (v->lodFarDist - distance) / (v->lodFarDist - v->lodFadeStartDist);
}

zCVisual* zCVisual::AddNextLODVisual(zCVisual* v) {
    if (!v) return nullptr;
    v->nextLODVisual = nextLODVisual;
    if (nextLODVisual) nextLODVisual->prevLODVisual = v;
    v->prevLODVisual = this;
    nextLODVisual = v;
    return v;
}

zCVisual* zCVisual::AddEndLODVisual(zCVisual* v) {
    zCVisual* last = this;
    while (last->nextLODVisual)
        last = last->nextLODVisual;
    if (!v) return this;
    v->nextLODVisual = nullptr;
    v->prevLODVisual = last;
    last->nextLODVisual = v;
    return last;
}
