// Animation events: firing the events an animation has reached, and carrying out sounds,
// particle effects, mesh swaps, morph-mesh animations and camera tremors.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Fires the events a playing animation has reached and carries out the kinds the engine knows,
// with sounds and effects made through the functions in s_eventLink. The index actAniEvent moves
// in the playing direction and stops at the first event not yet due, so events must be sorted by
// frame: with events at 2, 5 and 9 and a position of 5.4, the first two fire and the index waits
// at 2. Effects with a handle are kept in startedVobFXList until a stop event or RemoveAllVobFX
// ends them.
void zCModel::DoAniEvents(zCModelAniActive* rec) {
    if (!homeVob || !homeVob->GetHomeWorld() || !rec || !rec->protoAni) return;
    zCModelAni* ani = rec->protoAni;
    if (ani->numAniEvents <= 0 || !ani->aniEvents) return;
    const int frame = static_cast<int>(rec->actFrame);
    while (rec->advanceDir != 0 && rec->actAniEvent >= 0 && rec->actAniEvent < ani->numAniEvents) {
        zCModelAniEvent& ev = ani->aniEvents[rec->actAniEvent];
        const bool due = rec->advanceDir > 0 ? ev.frameNr <= frame : ev.frameNr >= frame;
        if (!due) break;
        aniEventsThisFrame.InsertEnd(&ev);
        DoEvent(ev);
        rec->actAniEvent += rec->advanceDir;
    }
}

void zCModel::DoEvent(zCModelAniEvent& ev) {
    const zTModelEventLink& link = s_eventLink;
    switch (ev.aniEventType) {
    case zMDL_EVENT_SOUND: {
        if (!link.playSound) return;
        const zTSoundHandle h = link.playSound(ev, 0, homeVob, ev.value2 != 0, ev.value1);
        // The handle is kept so that AdvanceAnis can move the sound along with the model.
        if (h >= 0) aniSoundHandles.InsertEnd(h);
        return;
    }
    case zMDL_EVENT_SOUND_GRND: {
        zCPolygon* ground = homeVob->GetGroundPoly();
        if (!link.playSound || !ground || !ground->GetMaterial()) return;
        // The material group of the ground picks the sound. Its handle is not kept, so the sound
        // is not updated later by AdvanceAnis.
        link.playSound(ev, static_cast<int>(ground->GetMaterial()->GetMatGroup()), homeVob, ev.value2 != 0,
                       ev.value1);
        return;
    }
    case zMDL_EVENT_SWAPMESH: {
        zCModelNodeInst* a = SearchNode(ev.string[0]);
        zCModelNodeInst* b = SearchNode(ev.string[1]);
        // Only the visuals change places, the nodes stay as they are. If either node is missing,
        // nothing happens.
        if (a && b) std::swap(a->nodeVisual, b->nodeVisual);
        return;
    }
    case zMDL_EVENT_PFX:
        DoPFXEvent(ev);
        return;
    case zMDL_EVENT_PFX_STOP:
        DoPFXStopEvent(ev);
        return;
    case zMDL_EVENT_MM_STARTANI: {
        const zSTRING nodeName = ev.string[1].IsEmpty() ? zSTRING("BIP01 HEAD") : ev.string[1];
        zCModelNodeInst* node = SearchNode(nodeName);
        // a node visual that is no morph mesh ignores the event
        if (auto* morph = node ? dynamic_cast<zCMorphMesh*>(node->nodeVisual) : nullptr)
            morph->StartAni(ev.string[0], ev.value1, ev.value2);
        return;
    }
    case zMDL_EVENT_CAM_TREMOR:
        if (zCCamera::activeCam)
            zCCamera::activeCam->AddTremor(homeVob->GetPositionWorld(), ev.value1, ev.value2,
                                           zVEC3(ev.value3, ev.value4, ev.value3));
        return;
    default:
        return; // tags and the game's types are only collected
    }
}

void zCModel::DoPFXEvent(zCModelAniEvent& ev) {
    const zTModelEventLink& link = s_eventLink;
    zSTRING emitter;
    int looping = 0, oneShot = 0;
    if (!link.getEmitter || !link.createEffect || !link.getEmitter(ev, emitter, looping, oneShot)) return;
    const float handle = ev.value1;
    // A looping effect is ended by its handle, so one without a handle is refused before anything
    // is created.
    if (looping && handle == 0) {
        zerr.Fault("D: (zCModel::DoAniEvents): no handle specified for looping pfx, pfx: " + emitter);
        return;
    }
    zCVisual* effect = link.createEffect(ev);
    if (!effect) return;
    zCWorld* world = homeVob->GetHomeWorld();
    auto* vob = new zCVob;
    vob->dontWriteIntoArchive = 1;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(zVEC3());

    bool attached = false;
    if (zCModelNodeInst* node = SearchNode(ev.string[0])) {
        // A set value2 ties the effect to the model as a child of homeVob, placed relative to it.
        // Otherwise it is set down once at the node's place in the world and stays there.
        if (ev.value2 != 0) {
            if (world->AddVobAsChild(vob, homeVob)) {
                attached = true;
                // The attachment list holds its own reference, which RemoveStartedVobFX gives back
                // when it drops the entry.
                vob->AddRef();
                attachedVobList.InsertEnd(zTMdl_NodeVobAttachment{vob, node});
                vob->SetTrafo(GetTrafoNodeToModel(node));
            }
        } else {
            vob->SetTrafoObjToWorld(homeVob->GetTrafoObjToWorld() * GetTrafoNodeToModel(node));
        }
    } else {
        vob->SetPositionWorld(homeVob->GetPositionWorld());
    }
    vob->SetVisual(effect);
    if (link.startEffect) link.startEffect(effect, ev);
    // An attached vob entered the world as a child already and must not be added a second time.
    if (!attached) world->AddVob(vob);

    if (handle > 0) {
        if (oneShot) {
            zerr.Fault("D: (zCModel::DoAniEvents): tried to give a handle to a oneShot PFX, pfx: " + emitter);
        } else {
            bool known = false;
            for (const zTMdl_StartedVobFX& e : startedVobFXList)
                known = known || e.vobFXHandle == handle;
            // If the handle is taken, the new effect still plays but is not recorded, so a stop
            // event with that handle reaches the earlier one.
            if (!known) {
                vob->AddRef();
                startedVobFXList.InsertEnd(zTMdl_StartedVobFX{vob, handle});
            }
        }
    }
    // Gives up the references held by this function since creation; those taken for the lists
    // remain.
    vob->Release();
    effect->Release();
}

void zCModel::DoPFXStopEvent(zCModelAniEvent& ev) {
    for (int i = 0; i < startedVobFXList.GetNum(); ++i)
        if (startedVobFXList[i].vobFXHandle == ev.value1) {
            RemoveStartedVobFX(startedVobFXList[i].vob);
            return;
        }
}

void zCModel::RemoveStartedVobFX(zCVob* vob) {
    for (int i = 0; i < startedVobFXList.GetNum(); ++i) {
        if (startedVobFXList[i].vob != vob) continue;
        // Has to come before the releases below, since the visual is reached through the vob.
        if (s_eventLink.stopEffect && vob->GetVisual()) s_eventLink.stopEffect(vob->GetVisual());
        for (int k = 0; k < attachedVobList.GetNum(); ++k)
            if (attachedVobList[k].vob == vob) {
                attachedVobList.RemoveIndex(k);
                vob->Release();
                break;
            }
        startedVobFXList.RemoveIndex(i);
        vob->Release();
        return;
    }
}

void zCModel::RemoveAllVobFX() {
    // Goes from the end, as each call takes an entry out of the list.
    for (int i = startedVobFXList.GetNum() - 1; i >= 0; --i)
        RemoveStartedVobFX(startedVobFXList[i].vob);
}
