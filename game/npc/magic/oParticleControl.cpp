/*
 * Keeps one particle visual and one test vob as a pair that StartOn throws away and rebuilds for
 * each start. A preset is chosen by name through SetPFXName or SelectActivePFX, StartOn shows it
 * in the world, and OpenEditConsole edits the emitter of that visual. CopyBackEdited then writes
 * the emitter into the preset found under pfxName at that moment, so the name has to stay the same
 * between opening the console and copying back.
 */
#include "game/npc/magic/oParticleControl.h"

#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModelInstance.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zInputCallback.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oScriptText.h"

#include <cstdlib>

namespace {

const char kTestVobName[] = "Particle_Test_Vob";
const char kParticleScript[] = "SYSTEM\\PFX\\PFX.D";

zSTRING Upper(const zSTRING& s) {
    zSTRING u = s;
    u.Upper();
    return u;
}

// Gives up the caller's reference and clears the pointer, so it can be called on a member that
// SetWorld has already emptied.
template <class T> void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

} // namespace

oCParticleControl::oCParticleControl(zCWorld* w) {
    MakeTestVob();
    world = w;
    if (world) world->AddVob(pfxVob);
}

oCParticleControl::~oCParticleControl() {
    delete editConsole;
    editConsole = nullptr;
    // the world keeps the test vob when it holds it
    ReleaseRef(pfxVob);
    ReleaseRef(pfx);
    world = nullptr;
}

void oCParticleControl::MakeTestVob() {
    pfx = new zCParticleFX;
    pfxVob = new zCVob;
    pfxVob->SetVobName(kTestVobName);
    pfxVob->SetCollDetStat(0);
    pfxVob->SetCollDetDyn(0);
}

void oCParticleControl::SetWorld(zCWorld* w) {
    if (pfxVob) {
        // RemoveVob runs while the tool's own reference still keeps the vob alive. Afterwards
        // pfxVob is null until the next StartOn, and OpenEditConsole refuses to open; pfx stays.
        if (zCWorld* old = pfxVob->GetHomeWorld()) old->RemoveVob(pfxVob);
        ReleaseRef(pfxVob);
    }
    world = w;
}

void oCParticleControl::SetStartPos(const zVEC3& pos) {
    startPos = pos;
}

void oCParticleControl::SetPFXName(const zSTRING& name) {
    pfxName = name;
    // Presets are looked up by upper-case name, while pfxName keeps the spelling given here.
    if (pfx) pfx->SetEmitter(zCParticleFX::SearchParticleEmitter(Upper(name)), 0);
}

void oCParticleControl::DeleteLastPFX() {
    // A vob that is in no world is left as it is, so a second call in a row changes nothing.
    if (!pfxVob || !pfxVob->GetHomeWorld()) return;
    if (pfxVob->GetRefCtr() > 1) pfxVob->GetHomeWorld()->RemoveVob(pfxVob);
    ReleaseRef(pfxVob);
    ReleaseRef(pfx);
    MakeTestVob();
}

void oCParticleControl::StartOn(zCVob* vob, const zSTRING* nodeName) {
    if (!world) return;
    zCModel* model = nullptr;
    zCModelNodeInst* node = nullptr;
    // The node is looked up before anything is torn down, so an unknown node or a vob without a
    // model leaves the running effect untouched.
    if (nodeName) {
        model = vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
        node = model ? model->SearchNode(*nodeName) : nullptr;
        if (!node) return;
    }
    DeleteLastPFX();
    // DeleteLastPFX returns early for an unplaced or missing vob, so the pair is released here
    // whichever way that went; MakeTestVob overwrites both pointers without releasing them.
    ReleaseRef(pfxVob);
    ReleaseRef(pfx);
    MakeTestVob();
    // Only a free-standing effect uses startPos; on a node the attachment below places the vob.
    if (!node) pfxVob->Move(startPos[0], startPos[1], startPos[2]);
    world->AddVob(pfxVob);
    pfxVob->SetVisual(pfx);
    pfx->SetAndStartEmitter(pfxName, 0);
    // stays to be started again and edited when its particles are gone
    pfx->keepWhenDone = 1;
    if (node) {
        model->AttachChildVobToNode(pfxVob, node);
        model->UpdateAttachedVobs();
    }
}

void oCParticleControl::StartActivePFX() {
    StartOn(nullptr, nullptr);
}

void oCParticleControl::StartActivePFX(zCVob* vob, const zSTRING& nodeName) {
    StartOn(vob, &nodeName);
}

void oCParticleControl::SelectActivePFX() {
    const int count = zCParticleFX::s_emitterPresetList.GetNum();
    // nothing to choose from: asking would never end
    if (count == 0) return;
    for (int i = 0; i < 2 && zrenderer; ++i) {
        zCOLOR black(0, 0, 0, 255);
        zrenderer->Vid_Clear(black, 3);
        zrenderer->Vid_Blit();
    }
    if (screen) {
        int x = 0, y = 0;
        for (int i = 0; i < count; ++i) {
            screen->Print(x, y, zSTRING(i) + ":");
            screen->Print(x + kNameOffsetX, y, zCParticleFX::s_emitterPresetList[i]->name);
            y += kLineStepY;
            // Entry 35 is the last of the first column at y = 35 * 200 = 7000; entry 36 then
            // starts the second one at x = 2048, y = 0.
            if ((i + 1) % kPerColumn == 0) {
                x += kColumnStepX;
                y = 0;
            }
        }
    }
    long chosen = -1;
    // With 12 presets, "12" and "-1" ask again and "11" is taken. Text without a leading number,
    // such as "abc", counts as 0 and picks the first preset.
    while (chosen < 0 || chosen >= count) {
        zSTRING text;
        const zSTRING typed = screen ? screen->Input(0, 7900, 2000, text) : zSTRING();
        chosen = std::atol(typed.ToChar());
    }
    pfxName = zCParticleFX::s_emitterPresetList[static_cast<int>(chosen)]->name;
    // the key that confirmed the number must not reach the game
    while (zinput && (zinput->KeyPressed(0x37) || zinput->KeyPressed(0x2B) || zinput->KeyPressed(0x1C))) {
        zCInputCallback::GetInput();
        sysEvent();
    }
}

bool oCParticleControl::OpenEditConsole() {
    if (!pfxVob || !zCParticleFX::s_pfxParser) return false;
    // A console left from an earlier edit is destroyed here, so a pointer kept from GetEditConsole
    // is no longer valid.
    delete editConsole;
    editConsole = new zCConsole;
    editConsole->SetParser(zCParticleFX::s_pfxParser);
    editConsole->SetPos(0, 0);
    zCParticleEmitter* emitter = pfx ? pfx->GetEmitter() : nullptr;
    editConsole->EditInstance(Upper(pfxName), emitter);
    return true;
}

void oCParticleControl::EditActivePFX() {
    // The copy follows as soon as EditInstance returns; after BeginEditActive it waits for
    // EndEditActive.
    if (OpenEditConsole()) CopyBackEdited();
}

void oCParticleControl::BeginEditActive(zTConsoleChangedFunc changed) {
    if (OpenEditConsole()) editConsole->SetChangedFunc(changed);
}

void oCParticleControl::CopyBackEdited() {
    zCParticleEmitter* edited = pfx ? pfx->GetEmitter() : nullptr;
    zCParticleEmitter* stored = zCParticleFX::SearchParticleEmitter(Upper(pfxName));
    if (!edited || !stored) return;
    // the test visual may show the stored preset itself
    if (stored != edited) *stored = *edited;
    stored->UpdateInternals();
    if (stored != edited) edited->UpdateInternals();
}

void oCParticleControl::EndEditActive() {
    CopyBackEdited();
}

void oCParticleControl::UpdateInternals() {
    if (zCParticleEmitter* edited = pfx ? pfx->GetEmitter() : nullptr) edited->UpdateInternals();
}

zSTRING oCParticleControl::CreateNewPFX(const zSTRING& name) {
    // The name is checked before the file is touched, and the presets are parsed again only once
    // the text is written, so a refusal or a failed write leaves the loaded presets as they were.
    const zSTRING refused = oCheckNewInstanceName(name, zCParticleFX::s_pfxParser);
    if (!refused.IsEmpty()) return refused;
    const zSTRING failed = oAppendScriptText(kParticleScript, oScriptInstanceText(name, "C_PARTICLEFX"));
    if (!failed.IsEmpty()) {
        zerr.Warning("C: PFX: " + failed);
        return failed;
    }
    zCParticleFX::ParseParticleFXScript();
    return zSTRING();
}
