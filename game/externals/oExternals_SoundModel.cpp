// The sound, model, time and exit built-ins, and the one that plays a cutscene with a character.

#include "game/shell/oGameManager.h"
#include "engine/base/zError.h"
#include "engine/effects/zSky.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorldTimer.h"

#include <climits>
#include <cmath>

using namespace oExtArg;

namespace {

// The running session's clock, or null when there is no session. Wld_IsTime and Wld_GetDay test
// for that null and then answer 0.
oCWorldTimer* Timer() {
    return ogame ? ogame->GetWorldTimer() : nullptr;
}

} // namespace

namespace oExt {

// ---- game ------------------------------------------------------------------------------------

int ExitGame() {
    // Without a game manager the call does nothing; the script gets no report.
    if (gameMan) gameMan->ExitGame();
    return 0;
}

int ExitSession() {
    if (gameMan) gameMan->ExitSession();
    return 0;
}

int SetPercentDone() {
    zCParser* par = Par();
    const int percent = PopIntParam(par);
    par->SetPercentDone(percent);
    return 0;
}

int IntroduceChapter() {
    zCParser* par = Par();
    // Arguments come off the parser's stack last one first. The row for this built-in reads S, S,
    // S, S, I, so the time is popped before the four strings, and the title, which the script
    // passes first, comes last. Two strings popped in the wrong order would swap without any
    // error, since both have the same type.
    const int ms = PopIntParam(par);
    const zSTRING sound = PopStringParam(par);
    const zSTRING texture = PopStringParam(par);
    const zSTRING subtitle = PopStringParam(par);
    const zSTRING title = PopStringParam(par);
    zERR_MESSAGE(1, 0, "B: Introducing chapter: " + title + " (" + zSTRING(ms) + "ms)");
    if (gameMan) gameMan->IntroduceChapter(title, subtitle, texture, sound, ms);
    zERR_MESSAGE(1, 0, zSTRING("B: Introducing chapter ended."));
    return 0;
}

// Does no work and only answers 1 to the script. The script's answer goes through SetReturn; the
// int returned to the caller is a separate value, 0 throughout these built-ins.
int Game_InitGerman() {
    Par()->SetReturn(1);
    return 0;
}

int Game_InitEnglish() {
    Par()->SetReturn(1);
    return 0;
}

// ---- sound -------------------------------------------------------------------------------------

int Snd_Play() {
    const zSTRING name = PopStringParam(Par());
    if (!zsound) return 0;
    // LoadSoundFXScript hands over a reference, which is given back once the sound has been
    // started. A name that loads nothing gives null, and the call then ends without a sound or a
    // report.
    if (zCSoundFX* sfx = zsound->LoadSoundFXScript(name)) {
        zsound->PlaySound(sfx, 0);
        sfx->Release();
    }
    return 0;
}

int Snd_Play3d() {
    zCParser* par = Par();
    const zSTRING name = PopStringParam(par);
    int index;
    zCPar_Symbol* sym;
    // Takes the next argument off the stack as an object. It also fills sym, so that the report
    // can name the symbol even when there is no object behind it.
    zCVob* vob = oPopVobParam(index, sym);
    if (!vob) {
        ReportParamError("Snd_Play(): illegal params: vob-name: " + SymbolNameOr(sym, "[UNKNOWN]") +
                             ", sndName: " + name,
                         1);
        return 0;
    }
    // Checked only after the arguments are popped and tested, so the stack is cleared and a bad
    // object is still reported when no sound system is present.
    if (!zsound) return 0;
    if (zCSoundFX* sfx = zsound->LoadSoundFXScript(name)) {
        zsound->PlaySound3D(sfx, vob, 0, nullptr);
        sfx->Release();
    }
    return 0;
}

// Plays nothing itself: it queues a message on the character. The message carries paramA 0 and no
// target here, while AI_Snd_Play3D sends the same kind with paramA 1 and the emitter as target.
int AI_Snd_Play() {
    const zSTRING name = PopStringParam(Par());
    oCNpc* self = PopNpcParam("AI_Snd_Play", 0);
    if (!self) {
        // The text starts with dots because it continues the report on the missing character.
        // Built-ins that pass 0 to PopNpcParam add such a line with their own arguments and a 1;
        // those that pass 1 add nothing for a missing character.
        ReportParamError("... sndName: " + name, 1);
        return 0;
    }
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_SNDPLAY, name);
    msg->paramA = 0;
    QueueOnNpc(self, msg);
    return 0;
}

int AI_PlayCutscene() {
    const zSTRING name = PopStringParam(Par());
    oCNpc* self = PopNpcParam("AI_PlayCutscene", 1);
    if (!self) return 0;
    // the character's message handler adds ".CS" and starts it on the world's player
    QueueOnNpc(self, new oCMsgConversation(oCMsgConversation::EV_CUTSCENE, name, self->GetObjectName()));
    return 0;
}

int AI_Snd_Play3D() {
    const zSTRING name = PopStringParam(Par());
    int index;
    zCPar_Symbol* sym;
    // The script passes the character first and the emitter second, so the emitter is popped
    // first. Both are popped before either is tested, which leaves the stack clear whichever one
    // is missing.
    zCVob* emitter = oPopVobParam(index, sym);
    oCNpc* self = PopNpcParam("AI_Snd_Play3D", 0);
    if (!self || !emitter) {
        ReportParamError(" ...emitterName: " + SymbolNameOr(sym, "[UNKNOWN]"), 1);
        return 0;
    }
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_SNDPLAY, name);
    msg->targetVob = emitter;
    msg->paramA = 1;
    QueueOnNpc(self, msg);
    return 0;
}

int Snd_GetDistToSource() {
    oCNpc* self = PopNpcParam("Snd_GetDistToSource", 1);
    // Without a character the distance is the largest int, so a script asking whether the sound is
    // nearer than some limit gets a no. Otherwise the fraction is cut off: 349.9 becomes 349.
    Par()->SetReturn(self ? static_cast<int>(self->GetDistToSound()) : INT_MAX);
    return 0;
}

int Snd_IsSourceNpc() {
    zCParser* par = Par();
    oCNpc* self = PopNpcParam("Snd_IsSourceNpc", 1);
    zCVob* source = self ? self->GetSoundSource() : nullptr;
    oCNpc* npc = oCVob::IsNpc(source) ? static_cast<oCNpc*>(source) : nullptr;
    // Set in both cases: when the source is no character, OTHER is handed null and does not go on
    // naming whoever was there before. A script should therefore read OTHER only after an answer
    // of 1.
    par->SetInstance(zSTRING("OTHER"), npc);
    par->SetReturn(npc ? 1 : 0);
    return 0;
}

int Snd_IsSourceItem() {
    zCParser* par = Par();
    oCNpc* self = PopNpcParam("Snd_IsSourceItem", 1);
    zCVob* source = self ? self->GetSoundSource() : nullptr;
    // The cast gives null for a null source as well as for one of another kind, so a missing
    // character, no sound source and a source that is no item all end in the same answer, 0.
    oCItem* item = dynamic_cast<oCItem*>(source);
    par->SetInstance(zSTRING("ITEM"), item);
    par->SetReturn(item ? 1 : 0);
    return 0;
}

int Npc_CanSeeSource() {
    oCNpc* self = PopNpcParam("Npc_CanSeeSource", 1);
    zCVob* source = self ? self->GetSoundSource() : nullptr;
    // A source can only be set when self is, so testing source covers both pointers. The next line
    // turns a nonzero result into exactly 1.
    const int sees = source ? self->CanSee(source, 0) : 0;
    Par()->SetReturn(sees ? 1 : 0);
    return 0;
}

// ---- model -------------------------------------------------------------------------------------

int Mdl_SetVisual() {
    const zSTRING visual = PopStringParam(Par());
    oCNpc* self = PopNpcParam("Mdl_SetVisual", 0);
    if (!self) {
        ReportParamError("... visual: " + visual, 1);
        return 0;
    }
    // the model is made from the name when it is needed
    self->mdsName = visual;
    return 0;
}

int Mdl_SetVisualBody() {
    zCParser* par = Par();
    // The armor arrives as a symbol index, not as an object. It is passed on as that number, and
    // looked up here only to put a name into the report.
    const int armor = PopIntParam(par);
    const int teethTex = PopIntParam(par);
    const int headTex = PopIntParam(par);
    const zSTRING head = PopStringParam(par);
    const int bodyColor = PopIntParam(par);
    const int bodyTex = PopIntParam(par);
    const zSTRING body = PopStringParam(par);
    oCNpc* self = PopNpcParam("Mdl_SetVisualBody", 0);
    if (!self) {
        zCPar_Symbol* sym = par->GetSymbol(armor);
        ReportParamError("... armor: " + SymbolNameOr(sym, "[UNKNOWN]"), 1);
        return 0;
    }
    self->SetAdditionalVisuals(body, bodyTex, bodyColor, head, headTex, teethTex, armor);
    return 0;
}

namespace {

// Called by Mdl_ApplyOverlayMds and Mdl_RemoveOverlayMds after the overlay has changed, so that
// the controller sets up its animations with the new overlays in force. A character without a
// controller is passed over.
void ReinitAnimations(oCNpc* npc) {
    if (oCAniCtrl_Human* ctrl = npc->GetAnictrl()) ctrl->InitAnimations();
}

} // namespace

int Mdl_ApplyOverlayMds() {
    const zSTRING overlay = PopStringParam(Par());
    oCNpc* self = PopNpcParam("Mdl_ApplyOverlayMds", 0);
    if (!self) {
        ReportParamError("... ani: " + overlay, 1);
        return 0;
    }
    self->ApplyOverlay(overlay);
    ReinitAnimations(self);
    return 0;
}

int Mdl_RemoveOverlayMds() {
    const zSTRING overlay = PopStringParam(Par());
    oCNpc* self = PopNpcParam("Mdl_RemoveOverlayMds", 0);
    if (!self) {
        ReportParamError("... overlay: " + overlay, 1);
        return 0;
    }
    self->RemoveOverlay(overlay);
    ReinitAnimations(self);
    return 0;
}

int Mdl_ApplyOverlayMdsTimed() {
    zCParser* par = Par();
    const int ms = PopIntParam(par);
    const zSTRING overlay = PopStringParam(par);
    oCNpc* self = PopNpcParam("Mdl_ApplyOverlayMdsTimed", 0);
    if (!self) {
        ReportParamError("... overlay: " + overlay, 1);
        return 0;
    }
    // The time stays in milliseconds and only changes type. A float holds whole numbers exactly up
    // to 16777216, which is over four and a half hours here; longer times are rounded slightly.
    self->ApplyTimedOverlayMds(overlay, static_cast<float>(ms));
    return 0;
}

int Mdl_ApplyRandomAni() {
    zCParser* par = Par();
    zSTRING random = PopStringParam(par);
    zSTRING ani = PopStringParam(par);
    // Both names are put into upper case before the lookups, so "t_stand" and "T_STAND" find the
    // same animation.
    random.Upper();
    ani.Upper();
    oCNpc* self = PopNpcParam("Mdl_ApplyRandomAni", 0);
    if (!self) {
        ReportParamError("... ani: " + ani + ", ani2: " + random, 1);
        return 0;
    }
    zCModel* model = self->GetModel();
    if (!model) return 0;
    // Searched in the first prototype only, whereas the random animation's name on the next line
    // is searched through the model. The count is tested first because an empty list has no
    // element 0; it gives -1, which leads to the warning below.
    const int aniID = model->modelProtoList.GetNum() > 0 ? model->modelProtoList[0]->SearchAniIndex(ani) : -1;
    const int randID = model->GetAniIDFromAniName(random);
    if (aniID >= 0 && randID >= 0)
        model->InsertRandAni(aniID, randID, 1);
    else
        zERR_WARNING("C: Mdl_ApplyRandomAni(): could not apply random ani with name " + ani +
                     ". name2: " + random);
    return 0;
}

int Mdl_ApplyRandomAniFreq() {
    zCParser* par = Par();
    const float freq = PopFloatParam(par);
    zSTRING ani = PopStringParam(par);
    ani.Upper();
    oCNpc* self = PopNpcParam("Mdl_ApplyRandomAniFreq", 0);
    if (!self) {
        ReportParamError("... ani: " + ani, 1);
        return 0;
    }
    zCModel* model = self->GetModel();
    // A character without a model ends quietly here, while a name the model does not know gets the
    // warning below.
    if (!model) return 0;
    const int aniID = model->modelProtoList.GetNum() > 0 ? model->modelProtoList[0]->SearchAniIndex(ani) : -1;
    if (aniID >= 0)
        model->SetRandAniFreq(aniID, freq);
    else
        zERR_WARNING("C: Mdl_ApplyRandomAniFreq(): could not apply random ani with name " + ani);
    return 0;
}

int Mdl_SetModelScale() {
    zCParser* par = Par();
    const float z = PopFloatParam(par);
    const float y = PopFloatParam(par);
    const float x = PopFloatParam(par);
    oCNpc* self = PopNpcParam("Mdl_SetModelScale", 1);
    if (!self) return 0;
    // a scale of no number or past any range would spread through the model into the world
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        ReportParamError("Mdl_SetModelScale(): illegal param: scale " + zSTRING(x) + " " + zSTRING(y) + " " +
                             zSTRING(z),
                         1);
        return 0;
    }
    self->SetModelScale(zVEC3(x, y, z));
    // Comes after the new scale is set, so that whatever the controller takes from the character
    // is taken at that scale.
    if (oCAniCtrl_Human* ctrl = self->GetAnictrl()) ctrl->SetVob(self);
    return 0;
}

int Mdl_SetModelFatness() {
    const float fatness = PopFloatParam(Par());
    oCNpc* self = PopNpcParam("Mdl_SetModelFatness", 1);
    // Tests self first because PopNpcParam has already reported a missing character; a bad number
    // on top of that adds no second report.
    if (self && !std::isfinite(fatness)) {
        ReportParamError("Mdl_SetModelFatness(): illegal param: fatness " + zSTRING(fatness), 1);
        return 0;
    }
    if (self) self->SetFatness(fatness);
    return 0;
}

int Mdl_StartFaceAni() {
    zCParser* par = Par();
    // The script passes the intensity before the hold time, so the hold time is popped first. Both
    // are floats, and swapping these two lines would go unnoticed by the compiler.
    const float hold = PopFloatParam(par);
    const float intensity = PopFloatParam(par);
    const zSTRING ani = PopStringParam(par);
    oCNpc* self = PopNpcParam("Mdl_StartFaceAni", 0);
    if (!self) {
        ReportParamError("... face Ani: " + ani, 1);
        return 0;
    }
    self->StartFaceAni(ani, intensity, hold);
    return 0;
}

int Mdl_ApplyRandomFaceAni() {
    zCParser* par = Par();
    float t[5];
    // Filled from the back, as the last argument comes off first. If a script passes 1, 2, 3, 4,
    // 5, the first pop puts 5 into t[4] and the last puts 1 into t[0], so AddRandAni below gets
    // them in the script's order.
    for (int i = 4; i >= 0; --i)
        t[i] = PopFloatParam(par);
    const zSTRING ani = PopStringParam(par);
    oCNpc* self = PopNpcParam("Mdl_ApplyRandomFaceAni", 0);
    if (!self) {
        ReportParamError("... face Ani: " + ani, 1);
        return 0;
    }
    zCModel* model = self->GetModel();
    // Each lookup runs only if the one before found something. A missing model, no head node, a
    // head whose visual is no morph mesh or an unknown animation all leave face null, and the call
    // ends without a report. When face is set, morph is too.
    zCModelNodeInst* head = model ? model->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD)) : nullptr;
    auto* morph = head ? dynamic_cast<zCMorphMesh*>(head->nodeVisual) : nullptr;
    zCMorphMeshAni* face = morph ? morph->SearchAni(ani) : nullptr;
    if (face) morph->AddRandAni(face, t[0], t[1], t[2], t[3], t[4]);
    return 0;
}

// ---- world ---------------------------------------------------------------------------------------

int Wld_IsTime() {
    zCParser* par = Par();
    // For a script call with 22, 0, 6, 30 the pops give min2 30, hour2 6, min1 0 and hour1 22.
    // They are handed to the clock in the script's order again, as 22:00 to 6:30.
    const int min2 = PopIntParam(par);
    const int hour2 = PopIntParam(par);
    const int min1 = PopIntParam(par);
    const int hour1 = PopIntParam(par);
    oCWorldTimer* timer = Timer();
    par->SetReturn(timer ? timer->IsTimeBetween(hour1, min1, hour2, min2) : 0);
    return 0;
}

int Wld_GetDay() {
    oCWorldTimer* timer = Timer();
    Par()->SetReturn(timer ? timer->GetDay() : 0);
    return 0;
}

int Wld_IsRaining() {
    // Null when there is no active sky or it is not an outdoor one; the answer is then 0. Light
    // rain does not count: the weight must be above 0.3, so 0.3 itself answers 0 and 0.31 answers
    // 1.
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
    Par()->SetReturn(sky && sky->rainWeight > 0.3f ? 1 : 0);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"ExitGame",                 &oExt::ExitGame,                 V, {0}},
    {"ExitSession",              &oExt::ExitSession,              V, {0}},
    {"SetPercentDone",           &oExt::SetPercentDone,           V, {I, 0}},
    {"IntroduceChapter",         &oExt::IntroduceChapter,         V, {S, S, S, S, I, 0}},
    {"AI_PlayCutscene",          &oExt::AI_PlayCutscene,          V, {N, S, 0}},
    {"AI_Snd_Play",              &oExt::AI_Snd_Play,              V, {N, S, 0}},
    {"AI_Snd_Play3D",            &oExt::AI_Snd_Play3D,            V, {N, N, S, 0}},
    {"Snd_Play",                 &oExt::Snd_Play,                 V, {S, 0}},
    {"Snd_Play3d",               &oExt::Snd_Play3d,               V, {N, S, 0}},
    {"Snd_GetDistToSource",      &oExt::Snd_GetDistToSource,      I, {N, 0}},
    {"Snd_IsSourceNpc",          &oExt::Snd_IsSourceNpc,          I, {N, 0}},
    {"Snd_IsSourceItem",         &oExt::Snd_IsSourceItem,         I, {N, 0}},
    {"Npc_CanSeeSource",         &oExt::Npc_CanSeeSource,         I, {N, 0}},
    {"Mdl_SetVisual",            &oExt::Mdl_SetVisual,            V, {N, S, 0}},
    {"Mdl_SetVisualBody",        &oExt::Mdl_SetVisualBody,        V, {N, S, I, I, S, I, I, I, 0}},
    {"Mdl_ApplyOverlayMds",      &oExt::Mdl_ApplyOverlayMds,      V, {N, S, 0}},
    {"Mdl_ApplyOverlayMdsTimed", &oExt::Mdl_ApplyOverlayMdsTimed, V, {N, S, I, 0}},
    {"Mdl_RemoveOverlayMds",     &oExt::Mdl_RemoveOverlayMds,     V, {N, S, 0}},
    {"Mdl_ApplyRandomAni",       &oExt::Mdl_ApplyRandomAni,       V, {N, S, S, 0}},
    {"Mdl_ApplyRandomAniFreq",   &oExt::Mdl_ApplyRandomAniFreq,   V, {N, S, F, 0}},
    {"Mdl_SetModelScale",        &oExt::Mdl_SetModelScale,        V, {N, F, F, F, 0}},
    {"Mdl_SetModelFatness",      &oExt::Mdl_SetModelFatness,      V, {N, F, 0}},
    {"Mdl_StartFaceAni",         &oExt::Mdl_StartFaceAni,         V, {N, S, F, F, 0}},
    {"Mdl_ApplyRandomFaceAni",   &oExt::Mdl_ApplyRandomFaceAni,   V, {N, S, F, F, F, F, F, 0}},
    {"Wld_IsTime",               &oExt::Wld_IsTime,               I, {I, I, I, I, 0}},
    {"Wld_GetDay",               &oExt::Wld_GetDay,               I, {0}},
    {"Wld_IsRaining",            &oExt::Wld_IsRaining,            I, {0}},
    {"Game_InitGerman",          &oExt::Game_InitGerman,          I, {0}},
    {"Game_InitEnglish",         &oExt::Game_InitEnglish,         I, {0}},
};
// clang-format on
} // namespace

// Hands out the table above, which lives as long as the program, so the span stays valid. A row
// holds the script name, the function, the return type and the argument types in the script's
// order, closed by 0; {0} alone means no arguments. The types must mirror the pops in the function
// from last to first. A new or changed argument therefore has to be edited in both places, or the
// function takes values of the wrong kind off the stack.
std::span<const oTBuiltinRow> oExtRows_SoundModel() {
    return kRows;
}
