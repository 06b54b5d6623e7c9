// The particle script: its own parser compiles "system\ParticleFX.src" and every instance of
// "C_PARTICLEFX" becomes a preset, kept sorted by name.
#include <cstring>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/script/zParser.h"

namespace {
const char* const kPfxClass = "C_PARTICLEFX";
const char* const kPfxSource = "system\\ParticleFX.src";
} // namespace

// The list owns its presets: ParseParticleFXScript deletes them before filling it again, so a
// pointer taken from here does not outlive the next parse.
zCArraySort<zCParticleEmitter*> zCParticleFX::s_emitterPresetList(16);
zCParticleEmitter zCParticleFX::s_emitterDummyDefault;
zCParser* zCParticleFX::s_pfxParser = nullptr;

// Byte order over the shared length decides, then the shorter name comes first: "FIRE" against
// "FIRE_SMOKE" ties on four bytes and gives -1. Sorting and searching both depend on this order.
int zCParticleFX::CompareEmitterNames(zCParticleEmitter* const* a, zCParticleEmitter* const* b) {
    const zSTRING& x = (*a)->name;
    const zSTRING& y = (*b)->name;
    const int n = x.Length() < y.Length() ? x.Length() : y.Length();
    const int c = std::memcmp(x.ToChar(), y.ToChar(), static_cast<std::size_t>(n));
    if (c != 0) return c < 0 ? -1 : 1;
    return x.Length() < y.Length() ? -1 : x.Length() > y.Length() ? 1 : 0;
}

zCParticleEmitter* zCParticleFX::SearchParticleEmitter(const zSTRING& name) {
    if (!s_emitterPresetList.GetCompare()) s_emitterPresetList.SetCompare(&CompareEmitterNames);
    zCParticleEmitter probe;
    // The comparison reads nothing but the name, so a temporary preset carrying it serves as the
    // search key. Bytes are compared as they are and parsed names are upper case, so a name with
    // lower-case letters does not match them.
    probe.name = name;
    const int i = s_emitterPresetList.Search(&probe);
    return i >= 0 ? s_emitterPresetList[i] : nullptr;
}

// Live effects that share a preset about to be deleted fall back to the dummy preset.
void zPFX_DetachPresets();

void zCParticleFX::ParseParticleFXScript() {
    if (zoptions && zoptions->Parm("ZNOPFX")) return;
    zERR_MESSAGE(3, 0, "D: PFX: Loading pfx-script 'particleFX.src'..");
    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
    if (!s_pfxParser)
        s_pfxParser = new zCParser(100);
    else
        s_pfxParser->Reset();

    const zSTRING source(kPfxSource);
    const bool usable = s_pfxParser->LoadSystemScript(source);
    // After a failed load the class is not checked and fits stays false. If execution continues
    // past the fault message, the old presets are still dropped and the list ends up empty.
    const bool fits = usable && s_pfxParser->CheckClassSize(zSTRING(kPfxClass), 612) != 0;
    if (!usable) zERR_FAULT(zSTRING("D: PFX: the particle script ") + source + " could not be loaded");

    // Has to run before the deletes, while the presets that live effects point to still exist.
    zPFX_DetachPresets();
    for (int i = 0; i < s_emitterPresetList.GetNum(); ++i)
        delete s_emitterPresetList[i];
    s_emitterPresetList.DeleteList();
    s_emitterPresetList.SetCompare(&CompareEmitterNames);

    // A class of another size would write past the preset: no instance is created then.
    if (fits) {
        const int classIndex = s_pfxParser->GetIndex(zSTRING(kPfxClass));
        int start = 1;
        for (;;) {
            const int index = s_pfxParser->GetInstance(classIndex, start);
            if (index < 0) break;
            // The next search starts one past this hit, so no instance is taken twice.
            start = index + 1;
            zCPar_Symbol* sym = s_pfxParser->GetSymbol(index);
            auto* emitter = new zCParticleEmitter();
            s_pfxParser->CreateInstance(index, emitter, kPfxClass);
            emitter->name = sym ? sym->name : zSTRING();
            emitter->name.Upper();
            s_emitterPresetList.InsertEnd(emitter);
        }
    }
    // The presets were appended in script order; the lookup by name needs them sorted, which can
    // happen only once the names are set.
    s_emitterPresetList.QuickSort();
    for (int i = 0; i < s_emitterPresetList.GetNum(); ++i)
        s_emitterPresetList[i]->UpdateInternals();
    zERR_MESSAGE(3, 0, zSTRING("D: PFX: Num ParticleFX: ") + zSTRING(s_emitterPresetList.GetNum()));
}
