// The effect editor: "EDIT FX" starts an effect before the hero (or an auxiliary vob) and opens
// the effect console on its script instance and the key console on one of its emitter keys;
// changed members apply to the running effect at once, console commands reset keys, switch the
// debug drawing, reparse and append new instances to the script's instance files.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zConsole.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oScriptText.h"
#include "game/npc/oNpc.h"

#include <cstdlib>
#include <vector>

using oVisFXInternal::InstanceOf;
using oVisFXInternal::kEffectClass;
using oVisFXInternal::kKeyClass;
using oVisFXInternal::Upper;

namespace {

// CreateNewScriptFX appends new effects to the first file, CreateNewScriptKey new emitter keys to
// the second.
const char kEffectInstances[] = "CONFIG\\VISUALFXINST.D";
const char kKeyInstances[] = "SYSTEM\\VISUALFX\\VISUALFXINST.D";
const char kEditVobName[] = "help fx edit vob";
const char kEditVobVisual[] = "invisible_zCVob.3ds";

// These tables only register names and help texts with a console. What a command does is decided
// in the two evaluators, which also answer commands not listed here: KEY, PLAY, STOP and VFX_STOP.
struct tCommand {
    const char* name;
    const char* help;
};

// In this order, the repeats included.
const tCommand kEffectCommands[] = {
    {"VFX_REPARSE", "reparses the vfx scripts"},
    {"EDIT FX", "edits a special effect"},
    {"VFX_RESETKEY", "resets act emitter key to the given base fx in magic editor"},
    {"VFX_RESETALL", "resets all emitter keys to the given base fx in magic editor"},
    {"VFX_REPARSE", "reparses magic scripts"},
    {"VFX_RESETKEY", "resets act emitter key to the given base fx in magic editor"},
    {"VFX_SETDRAWBBOX", "shows all bboxes of all oCVisualFX objects"},
    {"VFX_SETDRAWTRJ", "shows the trajectorys of all oCVisualFX objects"},
    {"VFX_SHOWTARGET", "shows the targets of the oCVisualFX objects"},
};
const tCommand kKeyCommands[] = {
    {"EDIT FX", "edits a special effect"},
    {"VFX_RESETKEY", "resets act emitter key to the given base fx in magic editor"},
    {"VFX_RESETALL", "resets all emitter keys to the given base fx in magic editor"},
    {"VFX_SETDRAWBBOX", "shows all bboxes of all oCVisualFX objects"},
    {"VFX_SETDRAWTRJ", "shows the trajectorys of all oCVisualFX objects"},
    {"VFX_SHOWTARGET", "shows the targets of the oCVisualFX objects"},
    {"VFX_REPARSE", "reparses the vfx scripts"},
};

// Null while closed. A console leaves these pointers through Retire, never by a direct delete.
zCConsole* s_fxConsole = nullptr;
zCConsole* s_emConsole = nullptr;
// Consoles replaced while one of them may still be evaluating the line that replaced it; they go
// when the next console opens.
std::vector<zCConsole*> s_retired;
zCVob* s_editVob = nullptr; // one reference
// True only for a vob that SetupEditVob made itself, which DropEditVob then has to take out of the
// world.
bool s_editVobIsAux = false;

// Words count from 1: in "EDIT FX FOO" word 1 is "EDIT" and word 3 is "FOO".
zSTRING Word(const zSTRING& line, unsigned n) {
    return line.PickWord(n, " ", zSTR_SKIP);
}

// Hides the console and clears the caller's pointer at once, but leaves the deletion to NewConsole
// or ResetEditor. A null pointer is accepted.
void Retire(zCConsole*& con) {
    if (!con) return;
    con->Hide();
    s_retired.push_back(con);
    con = nullptr;
}

zCConsole* NewConsole(int x, const tCommand* commands, std::size_t count, zTConsoleChangedFunc changed) {
    for (zCConsole* old : s_retired)
        delete old;
    s_retired.clear();
    auto* con = new zCConsole;
    con->SetPos(x, 0);
    con->SetParser(oCVisualFX::fxParser);
    con->SetChangedFunc(changed);
    // Both evaluators go to each console, so the key commands can also be typed in the effect
    // console and the other way round. An evaluator returns 0 for a command that is not its own.
    con->AddEvalFunc(&oCVisualFX::FxConsole_EvalFunc);
    con->AddEvalFunc(&oCVisualFX::EmConsole_EvalFunc);
    for (std::size_t i = 0; i < count; ++i)
        con->Register(commands[i].name, commands[i].help);
    return con;
}

// The editor's reparse compiles the source where there is one, so that appended instances are
// known; an installation of compiled scripts only keeps reading those.
void Reparse() {
    // The flag is static and shared by all parsers, so its old value is put back right after
    // InitParser.
    const int parsing = zCParser::enableParsing;
    if (zoptions && zFILE_VDFS(zoptions->GetDirString(DIR_SCRIPTS) + "SYSTEM\\VISUALFX.SRC").Exists())
        zCParser::enableParsing = 1;
    oCVisualFX::InitParser();
    zCParser::enableParsing = parsing;
    // The open consoles hold a parser pointer of their own, so they are given fxParser again after
    // InitParser has run.
    if (s_fxConsole) s_fxConsole->SetParser(oCVisualFX::fxParser);
    if (s_emConsole) s_emConsole->SetParser(oCVisualFX::fxParser);
}

void DropEditVob() {
    if (!s_editVob) return;
    // the hero stays where he is
    if (s_editVobIsAux) s_editVob->RemoveVobFromWorld();
    s_editVob->Release();
    s_editVob = nullptr;
    s_editVobIsAux = false;
}

// The hero, else a new invisible vob 150 before the active camera in its world.
void SetupEditVob() {
    // Each call chooses afresh, so an auxiliary vob is made again at the camera's present place.
    // If there is neither a hero nor a camera in a world, s_editVob stays null, which the callers
    // test for.
    DropEditVob();
    if (oCNpc::player) {
        s_editVob = oCNpc::player;
        s_editVob->AddRef();
        return;
    }
    zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    if (!world) return;
    auto* vob = new zCVob;
    vob->SetVobName(kEditVobName);
    vob->SetVisual(zSTRING(kEditVobVisual));
    vob->SetShowVisual(1);
    vob->SetCollDetStat(1);
    vob->SetCollDetDyn(1);
    vob->SetSleeping(0);
    vob->SetPhysicsEnabled(0);
    world->AddVob(vob);
    vob->SetPositionWorld(camVob->GetPositionWorld() + camVob->GetAtVectorWorld() * 150.0f);
    // The reference from new is kept as the one that DropEditVob releases; for the hero, AddRef
    // supplied it.
    s_editVob = vob;
    s_editVobIsAux = true;
}

// The first character but the hero within 2000 of the edit vob on every axis, or null.
zCVob* FindTarget() {
    // No reference is added to the vob returned, so it is meant to be handed on at once.
    zCWorld* world = s_editVob ? s_editVob->GetHomeWorld() : nullptr;
    if (!world) return nullptr;
    const zVEC3 c = s_editVob->GetPositionWorld();
    const zTBBox3D box = zTBBox3D::Around(c, zVEC3(2000, 2000, 2000));
    zCArray<zCVob*> found;
    world->GetBspTree().CollectVobsInBBox3D(found, box);
    for (int i = 0; i < found.GetNum(); ++i)
        if (found[i] && found[i]->GetVobType() == zVOB_TYPE_NSC && found[i] != oCNpc::player) return found[i];
    return nullptr;
}

// Gives the zero vector without an edit vob; both callers make sure there is one before they use
// the point.
zVEC3 PointBeforeEditVob() {
    return s_editVob ? s_editVob->GetPositionWorld() + s_editVob->GetAtVectorWorld() * 400.0f : zVEC3();
}

// Origin and target of the edited effect: the target found, else the point 400 before the
// edit vob.
void InitOnEditVob(oCVisualFX* fx) {
    if (!s_editVob) return;
    if (zCVob* target = FindTarget())
        fx->Init(s_editVob, target, nullptr);
    else
        fx->Init(s_editVob, PointBeforeEditVob());
}

// Serves the sounds of effects and of keys. The sound is stopped before its release, and both
// variables are reset, so a second call does nothing.
void ReleaseSound(zCSoundFX*& sfx, int& handle) {
    if (sfx && zsound && handle) zsound->StopSound(handle);
    if (sfx) sfx->Release();
    sfx = nullptr;
    handle = 0;
}

// Callers pass actFX, which must not be null. It is cleared first, so code that runs during the
// removal finds no edited effect instead of one that is just going.
void Remove(oCVisualFX*& fx) {
    oCVisualFX* gone = fx;
    fx = nullptr;
    gone->RemoveVobFromWorld();
    gone->Release();
}

int Toggle(int& flag, zSTRING& reply, const char* on, const char* off) {
    flag = flag ? 0 : 1;
    reply = flag ? on : off;
    return 1;
}

// The switches and resets both consoles answer; -1 when the command is none of them.
int CommonCommand(const zSTRING& w1, zSTRING& reply) {
    if (w1 == "VFX_SETDRAWBBOX")
        return Toggle(oCVisualFX::drawBBox, reply, "enabled drawing fx bounding boxes",
                      "disabled drawing fx bounding boxes");
    if (w1 == "VFX_DRAWTRJ" || w1 == "VFX_SETDRAWTRJ")
        return Toggle(oCVisualFX::drawTrj, reply, "enabled drawing fx trajectory", "disabled drawing fx trajectory");
    if (w1 == "VFX_SHOWTARGET")
        return Toggle(oCVisualFX::showTarget, reply, "bbox for vfx target activated",
                      "bbox for vfx target deactivated");
    // The reply is the same whether or not there was an effect with a selected key to reset.
    if (w1 == "VFX_RESETKEY") {
        if (oCVisualFX* fx = oCVisualFX::actFX)
            if (fx->lastSetKey) fx->lastSetKey->SetDefaultByFX(fx);
        reply = "act key reseted";
        return 1;
    }
    if (w1 == "VFX_RESETALL") {
        reply = "all keys reseted";
        if (oCVisualFX::actFX) oCVisualFX::actFX->SetupEmitterKeysByVisual();
        return 1;
    }
    return -1;
}

// A new effect of the id loaded as the edited one; an unknown id is appended to the script
// first. False (with the reply) when the id cannot become a script instance.
bool LoadEdited(const zSTRING& id, zSTRING& reply, bool& known) {
    // Tells EditFX whether the instance existed before this call, as a newly created one keeps the
    // reply set below instead of "deleted old fx".
    known = InstanceOf(id, kEffectClass) >= 0;
    if (!known) {
        const zSTRING refused = oCheckNewInstanceName(id, oCVisualFX::fxParser);
        if (!refused.IsEmpty()) {
            reply = refused;
            return false;
        }
        reply = "unknown fx identifier: " + id + " creating new";
        const zSTRING failed = oCVisualFX::CreateNewScriptFX(id);
        if (!failed.IsEmpty()) {
            reply = failed;
            return false;
        }
    }
    // The old pointer is overwritten without a release, so a previous effect must be removed
    // first, as EditFX does. By now a new id has been appended and reparsed, so SetByScript can
    // find it.
    oCVisualFX::actFX = new oCVisualFX;
    oCVisualFX::actFX->SetByScript(id);
    return true;
}

int EditFX(const zSTRING& id, zSTRING& reply) {
    // Comes before any lookup, so instances written into the script files since the last parse are
    // known.
    Reparse();
    if (id.IsEmpty()) {
        reply = "fx id invalid";
        return 1;
    }
    oCVisualFX*& act = oCVisualFX::actFX;
    // Asking for the effect already being edited just reopens its consoles and leaves the effect
    // running.
    if (act && act->GetName() == id) {
        act->Edit();
        return 1;
    }
    // Remembered now because Remove sets act, a reference to actFX, to null.
    const bool replacing = act != nullptr;
    bool known = false;
    // a name that cannot be an instance leaves the edited effect as it is
    if (InstanceOf(id, kEffectClass) < 0 && !oCheckNewInstanceName(id, oCVisualFX::fxParser).IsEmpty()) {
        reply = oCheckNewInstanceName(id, oCVisualFX::fxParser);
        return 1;
    }
    if (replacing) Remove(act);
    if (!LoadEdited(id, reply, known)) return 1;
    if (replacing && known) reply = "deleted old fx";
    SetupEditVob();
    if (!replacing) act->Open();
    InitOnEditVob(act);
    // the effect may have ended at once (no world to go into)
    if (oCVisualFX::actFX) oCVisualFX::actFX->Edit();
    return 1;
}

// The key for the console's "KEY" words, made and appended when the phase has none; null when
// the words name no key.
oCEmitterKey* KeyFor(oCVisualFX* fx, const zSTRING& w2, const zSTRING& w3, zSTRING& scriptName) {
    zSTRING phase;
    for (const char* p : {"OPEN", "INIT", "CAST", "STOP", "COLLIDE"})
        if (w2 == p) phase = w2;
    // "KEY INVEST 2" gives the phase "INVEST_2"; without a number atoi yields 0, so "KEY INVEST"
    // means "INVEST_0".
    if (w2 == "INVEST") phase = "INVEST_" + zSTRING(std::atoi(w3.ToChar()));
    if (phase.IsEmpty()) {
        // Any other word is taken as an index into the existing keys. With 3 keys, 0 to 2 are
        // valid and 3 gives null; text that is no number counts as 0. No key is added on this
        // path.
        const int n = std::atoi(w2.ToChar());
        if (n < 0 || n >= fx->emitterKeys.GetNum()) return nullptr;
        scriptName = fx->GetName() + "_KEY" + zSTRING(n);
        return fx->emitterKeys[n];
    }
    scriptName = fx->GetName() + "_KEY_" + phase;
    const int index = fx->FindKey(phase);
    if (index >= 0) return fx->emitterKeys[index];
    // From InsertEnd on the key belongs to the effect, whose destructor deletes it.
    auto* key = new oCEmitterKey;
    key->keyName = scriptName;
    fx->emitterKeys.InsertEnd(key);
    return key;
}

int KeyCommand(const zSTRING& w2, const zSTRING& w3, zSTRING& reply) {
    oCVisualFX* fx = oCVisualFX::actFX;
    if (!fx) {
        reply = "no act fx!";
        return 1;
    }
    zSTRING scriptName;
    oCEmitterKey* key = KeyFor(fx, w2, w3, scriptName);
    // Returning 0 reports the command as not handled, whereas failures further down return 1 with
    // a reply.
    if (!key) return 0;
    // The lookup uses the key's present name, but a new instance is made under scriptName, for
    // instance "FOO_KEY2" for key 2 of effect "FOO". The key takes that name only once the
    // instance has been written.
    if (InstanceOf(Upper(key->keyName), kKeyClass) < 0) {
        const zSTRING failed = oCEmitterKey::CreateNewScriptKey(scriptName);
        if (!failed.IsEmpty()) {
            reply = failed;
            return 1;
        }
        reply = "key not found... creating";
        key->keyName = Upper(scriptName);
        key->SetDefaultByFX(fx);
        Reparse();
    }
    // VFX_RESETKEY and changes made in the key console act on lastSetKey, so it has to name this
    // key before its console opens.
    fx->lastSetKey = key;
    fx->UpdateFXByEmitterKey(key);
    key->Edit();
    return 1;
}

} // namespace

zCConsole* oCVisualFX::GetFxConsole() {
    return s_fxConsole;
}

zCConsole* oCVisualFX::GetEmConsole() {
    return s_emConsole;
}

// May be null, and carries no added reference: the next SetupEditVob can replace the vob.
zCVob* oCVisualFX::GetEditVob() {
    return s_editVob;
}

void oCVisualFX::RegisterEditCommand() {
    // Further calls do nothing, so the main console gets the command and the evaluator just once.
    static bool done = false;
    if (done) return;
    done = true;
    zcon.Register("EDIT FX", "edits a special effect");
    zcon.AddEvalFunc(&oCVisualFX::FxConsole_EvalFunc);
}

// Retired consoles are deleted right here, so this must not be called while one of them is
// evaluating a line. The consoles go before the effect because they are bound to members of the
// effect and its key.
void oCVisualFX::ResetEditor() {
    Retire(s_fxConsole);
    Retire(s_emConsole);
    for (zCConsole* old : s_retired)
        delete old;
    s_retired.clear();
    if (actFX) Remove(actFX);
    DropEditVob();
}

// ---- opening the consoles ----------------------------------------------------------------------

void oCVisualFX::Edit() {
    zcon.Hide();
    Retire(s_fxConsole);
    s_fxConsole = NewConsole(0, kEffectCommands, std::size(kEffectCommands), &FxConsole_ParameterChanged);
    // Binds the console to this very object, so an edited value lands in the running effect and
    // FxConsole_ParameterChanged then brings the rest into line.
    s_fxConsole->EditInstance(fxName, this);
    if (emitterKeys.GetNum() > 0 && emitterKeys[0]) {
        lastSetKey = emitterKeys[0];
        lastSetKey->Edit();
    }
    // Opening the key console has taken the focus, so it is fetched back for the effect console.
    s_fxConsole->SetFocus();
}

// The caller must already have made this key the effect's lastSetKey, because the function that
// reacts to changed members finds the key through it and not through the console.
void oCEmitterKey::Edit() {
    Retire(s_emConsole);
    s_emConsole = NewConsole(4096, kKeyCommands, std::size(kKeyCommands), &oCVisualFX::EmConsole_ParameterChanged);
    s_emConsole->EditInstance(keyName, this);
    s_emConsole->SetFocus();
}

// ---- the evaluators ----------------------------------------------------------------------------

int oCVisualFX::FxConsole_EvalFunc(const zSTRING& command, zSTRING& reply) {
    // Upper case lets commands and ids be typed in any case. The result is 1 for a handled command
    // and 0 for one that is not answered here.
    const zSTRING line = Upper(command);
    const zSTRING w1 = Word(line, 1), w2 = Word(line, 2);
    if (w1 == "EDIT") return w2 == "FX" ? EditFX(Word(line, 3), reply) : 0;
    if (const int common = CommonCommand(w1, reply); common >= 0) return common;
    if (w1 == "VFX_STOP") {
        if (actFX) Remove(actFX);
        reply = "deleted";
        return 1;
    }
    if (w1 == "VFX_REPARSE") {
        Reparse();
        return 1;
    }
    return 0;
}

int oCVisualFX::EmConsole_EvalFunc(const zSTRING& command, zSTRING& reply) {
    const zSTRING line = Upper(command);
    const zSTRING w1 = Word(line, 1), w2 = Word(line, 2);
    if (w1 == "KEY") return KeyCommand(w2, Word(line, 3), reply);
    if (const int common = CommonCommand(w1, reply); common >= 0) return common;
    if (w1 == "PLAY") {
        if (actFX) actFX->Play(playTime, nullptr, nullptr);
        return 1;
    }
    // Taken only without a second word; "STOP" followed by anything else stays unhandled.
    if (w1 == "STOP" && w2.IsEmpty()) {
        if (actFX) {
            oCVisualFX* stopped = actFX;
            // Cleared before Stop so that nothing running during it sees a current effect; the
            // local pointer keeps the object at hand for the release. VFX_STOP differs in removing
            // the effect from the world itself.
            actFX = nullptr;
            stopped->Stop(1);
            // the world ends it; the editor's reference goes
            stopped->Release();
        }
        reply = "stopped";
        return 1;
    }
    return 0;
}

// ---- changed members ---------------------------------------------------------------------------

void oCVisualFX::FxConsole_ParameterChanged(const zSTRING& member) {
    oCVisualFX* fx = actFX;
    if (!fx) return;
    const zSTRING name = Upper(member);
    if (name == "EMTRJNUMKEYS") {
        // a key count beyond what a trajectory takes is not made
        const int n = fx->EMTRJNUMKEYS < 0 ? 0 : (fx->EMTRJNUMKEYS > 100 ? 100 : fx->EMTRJNUMKEYS);
        // With 5 keys and a count of 2, keys 4, 3 and 2 are deleted; with 2 keys and a count of 4,
        // "FOO_KEY2" and "FOO_KEY3" are added to effect "FOO", filled with its values.
        const int k = fx->emitterKeys.GetNum();
        if (n < k) {
            // Going backwards, RemoveIndex does not shift the keys still to be visited.
            for (int i = k - 1; i >= n; --i) {
                oCEmitterKey* key = fx->emitterKeys[i];
                if (key == fx->actKey) fx->actKey = nullptr;
                if (key == fx->lastSetKey) {
                    fx->lastSetKey = nullptr;
                    Retire(s_emConsole); // it shows the key's values
                }
                fx->emitterKeys.RemoveIndex(i);
                delete key;
            }
        } else if (n > k) {
            for (int i = k; i < n; ++i) {
                auto* key = new oCEmitterKey;
                key->keyName = fx->fxName + "_KEY" + zSTRING(i);
                key->SetDefaultByFX(fx);
                fx->emitterKeys.InsertEnd(key);
            }
            Reparse();
        }
    } else if (name == "VISNAME") {
        if (!fx->GetVisual()) fx->SetupEmitterKeysByVisual();
        fx->VISNAME.Upper();
        fx->SetVisualByString(fx->VISNAME);
    } else if (name == "LIGHTPRESETNAME") {
        // The old light goes in every case, so clearing the preset name leaves the effect without
        // one.
        if (fx->light) {
            fx->light->RemoveVobFromWorld();
            fx->light->Release();
            fx->light = nullptr;
        }
        if (!fx->LIGHTPRESETNAME.IsEmpty()) {
            fx->light = new zCVobLight;
            fx->light->dontWriteIntoArchive = 1;
            fx->LIGHTPRESETNAME.Upper();
            fx->light->SetByPreset(fx->LIGHTPRESETNAME);
            fx->light->SetIsStatic(0);
            fx->light->SetPositionWorld(fx->GetPositionWorld());
            // As a child of the effect the light moves along with it. It is placed at the effect's
            // position beforehand.
            if (zCWorld* world = fx->GetHomeWorld()) world->AddVobAsChild(fx->light, fx);
            fx->lightRange = fx->light->GetRange();
        }
    } else if (name == "SFXID") {
        // The old sound is stopped while its handle is still known, before the new one overwrites
        // it. An empty id just ends the sound.
        ReleaseSound(fx->sound, fx->soundHandle);
        if (!fx->SFXID.IsEmpty() && zsound) {
            fx->sound = zsound->LoadSoundFXScript(fx->SFXID);
            if (fx->sound) fx->soundHandle = zsound->PlaySound3D(fx->sound, fx, 0, nullptr);
        }
    } else if (name == "EMCHECKCOLLISION") {
        fx->SetCollisionEnabled(fx->EMCHECKCOLLISION);
    } else if (name == "EMTRJMODE_S") {
        SetupEditVob();
    } else if (name == "VFX_REPARSE") {
        Reparse();
    }
    // the common tail
    if (actFX != fx) return;
    // Runs for every member, including those without a branch above, which take effect through
    // this part alone.
    fx->ParseStrings();
    SetupEditVob();
    if (zCVob* target = FindTarget())
        fx->SetTarget(target);
    else if (s_editVob)
        fx->SetTarget(PointBeforeEditVob());
    // Comes last because it needs the parsed values and the new target. With neither a character
    // in range nor an edit vob, the effect keeps its former target.
    fx->CalcTrajectory(0);
}

void oCVisualFX::EmConsole_ParameterChanged(const zSTRING& member) {
    oCEmitterKey* key = actFX ? actFX->lastSetKey : nullptr;
    // Of the key's members only the sound needs work here. It is loaded but not started, unlike
    // the effect's own sound, which plays at once.
    if (key && Upper(member) == "SFXID") {
        ReleaseSound(key->keySound, key->keySoundHandle);
        if (!key->SFXID.IsEmpty() && zsound) key->keySound = zsound->LoadSoundFXScript(key->SFXID);
    }
    SetupEditVob();
}

// ---- keys from the effect ----------------------------------------------------------------------

void oCEmitterKey::SetDefaultByFX(oCVisualFX* fx) {
    // Overwrites the key with the effect's current values. If the visual is not a particle effect
    // or has no emitter, the members taken from the emitter keep what they held.
    if (!fx) return;
    KEYPFXSCALE = 1.0f;
    KEYVISUAL = fx->VISNAME;
    KEYLIGHTPRESET = fx->LIGHTPRESETNAME;
    KEYLIGHTRANGE = fx->light ? fx->light->GetRange() : 0.0f;
    KEYGRAVITY = fx->EMGRAVITY;
    KEYSPIN_S = fx->EMSPIN_S;
    KEYEASESPEED = fx->EMTRJEASESPEED;
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    if (const zCParticleEmitter* e = pfx ? pfx->GetEmitter() : nullptr) {
        // the "C_PARTICLEFX" members at the key's byte offsets
        KEYEMITRATE = e->rateValue;
        KEYVISSIZESCALE = e->lookSizeEndScale; // 472
        KEYEMITFLOAT140 = e->shapeWalkSpeed;
        KEYEMITFLOAT220 = e->shapeScaleFPS;
        KEYEMITFLOAT320 = e->launchSpeed;
        KEYEMITFLOAT328 = e->lifeTime;
        KEYEMITFLOAT496 = e->lookAlphaStart;
        KEYTOGGLE28 = 0;
        KEYTOGGLELOOP = 0;
        KEYTOGGLE144 = e->shapeVolume;
        KEYGRAVITY_S = e->motionGravity_S; // 336
        KEYSHAPEDIM_S = e->shapeDim_S;     // 148
        KEYSHAPEOFFSET_S = e->shapeOffset_S;
        KEYEMITSTRING120 = e->shapeDistrib_S;
        KEYDIRMODE_S = e->launchMode_S;          // 224
        KEYEMITSTRING244 = e->launchFrame_S;     // 244
        KEYDIRFLAG_S = e->launchTargetFrame_S;   // 264
        KEYDIRTARGET_S = e->launchTargetPos_S;   // 284
    }
    // Has to follow the copying, as it works on the string members set above.
    ParseStrings();
}

void oCVisualFX::SetupEmitterKeysByVisual() {
    // a visual that died has nothing to copy; without one the effect's own values fill the keys
    if (zCVisual* v = GetVisual(); v && v->GetVisualDied()) return;
    for (oCEmitterKey* key : emitterKeys)
        if (key) key->SetDefaultByFX(this);
    // Resets the keys of the child effects as well, each from its own visual. A child whose visual
    // has died returns early and so leaves out its own children too.
    for (oCVisualFX* child : ownTrjChildren)
        if (child && child != this) child->SetupEmitterKeysByVisual();
    for (oCVisualFX* child : sharedTrjChildren)
        if (child && child != this) child->SetupEmitterKeysByVisual();
}

// ---- new script instances ----------------------------------------------------------------------

zSTRING oCVisualFX::CreateNewScriptFX(const zSTRING& name) {
    // An empty result means success; otherwise it is the reason for the refusal. The name is
    // checked before anything is written, so a bad one never reaches the script file.
    const zSTRING refused = oCheckNewInstanceName(name, fxParser);
    if (!refused.IsEmpty()) return refused;
    const zSTRING failed = oAppendScriptText(kEffectInstances, oScriptInstanceText(name, "CFx_Base"));
    if (!failed.IsEmpty()) {
        zERR_WARNING("C: VIS: " + failed);
        return failed;
    }
    // Only after this does the parser know the appended instance, which LoadEdited loads straight
    // afterwards.
    Reparse();
    return zSTRING();
}

// Works like CreateNewScriptFX, with the same meaning of the result, but derives the instance from
// the key class. It fills in no values: KeyCommand copies those into the key object afterwards.
zSTRING oCEmitterKey::CreateNewScriptKey(const zSTRING& name) {
    const zSTRING refused = oCheckNewInstanceName(name, oCVisualFX::fxParser);
    if (!refused.IsEmpty()) return refused;
    const zSTRING failed = oAppendScriptText(kKeyInstances, oScriptInstanceText(name, "C_ParticleFXEmitKey"));
    if (!failed.IsEmpty()) {
        zERR_WARNING("C: VIS: " + failed);
        return failed;
    }
    Reparse();
    return zSTRING();
}
