#include "engine/mesh/zVisual.h"

zCLASS_DEFINITION_ABSTRACT(zCVisual, zCObject, 0, 0);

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
