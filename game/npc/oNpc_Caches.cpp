// The character caches: active info, shrink helpers and the overlay index.

#include "game/npc/oNpc_Caches.h"
#include "game/npc/oNpc.h"

#include "engine/model/zModelInstance.h"
#include "game/services/oSessionService.h"

// Horner's scheme over the bytes: the name "AB" gives 65 * 29 + 66 = 1951, and an empty name gives
// 0.
std::size_t std::hash<zTOverlayIndex>::operator()(const zTOverlayIndex& key) const noexcept {
    std::size_t h = 0;
    const char* s = key.name.ToChar();
    // The cast to unsigned char keeps bytes above 127 from entering the sum as negative numbers
    // where char is signed.
    for (int i = 0; i < key.name.Length(); ++i)
        h = h * 29 + static_cast<unsigned char>(s[i]);
    return h;
}

namespace {

bool GameExists() {
    return oServices::Session().GameExists();
}

// Null for a character without a visual as well as for one whose visual is not a zCModel, so
// callers need a single test.
zCModel* ModelOf(oCNpc* npc) {
    zCVisual* v = npc->GetVisual();
    return v && zCObject::CheckInheritance(zCModel::GetStaticClassDef(), v->_GetClassDef())
               ? static_cast<zCModel*>(v)
               : nullptr;
}

// Kept: characters in a world, and those whose model prototype another model shares.
bool MayShrink(const oCNpc* const& key, oCShrinkHelper&) {
    auto* npc = const_cast<oCNpc*>(key);
    // A null key may go at once; a character with a home world stays.
    if (!npc || npc->GetHomeWorld()) return !npc ? true : false;
    zCModel* model = ModelOf(npc);
    if (!model) {
        npc->AvoidShrink();
        // The model is asked for again because AvoidShrink may have given the character one.
        model = ModelOf(npc);
    }
    if (model && !model->modelProtoList.IsEmpty() && model->modelProtoList[0]->GetRefCtr() > 1) return false;
    return true;
}

bool MayDropActiveInfo(const oCNpc* const&, oCNpc::TActiveInfo& info) {
    // An entry handed out by GetActiveInfoWritable carries CHANGED and so outlives the purge.
    return (info.flags & oCNpc::TActiveInfo::CHANGED) == 0;
}

zCCacheAsk<const oCNpc*, oCShrinkHelper> s_shrinkCache(101, 2000, &MayShrink);
zCCacheAsk<const oCNpc*, oCNpc::TActiveInfo> s_activeInfoCache(13, 100, &MayDropActiveInfo);
zCSparseArray<zTOverlayIndex, zCModelPrototype*> s_overlayIndex(13);

} // namespace

oCShrinkHelper::oCShrinkHelper(const oCNpc* n) : npc(const_cast<oCNpc*>(n)) {
    if (!npc) return;
    npc->SetVisual(static_cast<zCVisual*>(nullptr));
    npc->UnShrink();
}

oCShrinkHelper::~oCShrinkHelper() {
    // Forget sets npc to null beforehand, which makes this destructor leave the character alone.
    if (npc && GameExists()) npc->Shrink();
}

namespace oNpcCaches {

zCCache<const oCNpc*, oCShrinkHelper>& ShrinkCache() {
    return s_shrinkCache;
}

zCCache<const oCNpc*, oCNpc::TActiveInfo>& ActiveInfoCache() {
    return s_activeInfoCache;
}

zCSparseArray<zTOverlayIndex, zCModelPrototype*>& OverlayIndex() {
    return s_overlayIndex;
}

void Forget(const oCNpc* npc) {
    s_activeInfoCache.Remove(npc);
    if (oCShrinkHelper* helper = s_shrinkCache.Peek(npc)) {
        // This must come before Remove, or the entry's destructor would shrink the character.
        helper->npc = nullptr;
        s_shrinkCache.Remove(npc);
    }
}

void ReleaseKeptPrototypes() {
    // Each slot's reference is given back before Clear drops the pointers; null slots are skipped.
    for (zCSparseArrayIterator<zTOverlayIndex, zCModelPrototype*> it(s_overlayIndex); it.IsValid(); it.Next())
        if (zCModelPrototype* proto = it.GetData()) proto->Release();
    s_overlayIndex.Clear();
}

} // namespace oNpcCaches

const oCNpc::TActiveInfo* oCNpc::GetActiveInfo() const {
    return &s_activeInfoCache[this];
}

oCNpc::TActiveInfo* oCNpc::GetActiveInfoWritable() const {
    TActiveInfo* info = &s_activeInfoCache[this];
    // The flag is set on handing out, whether or not the caller then writes anything.
    info->flags |= TActiveInfo::CHANGED;
    return info;
}
