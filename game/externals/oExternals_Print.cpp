// The conversion, printing and effect-stopping built-ins.

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/script/zParser.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"

#include <climits>
#include <cmath>
#include <cstdio>

using namespace oExtArg;

namespace {

// Screen percentages become virtual units by this single-precision factor (slightly below
// 81.92); the product is taken in double so that 50 gives 4095 and 100 gives 8191.
constexpr float kPercentToVirtual = 81.92f;

// Cuts towards zero and saturates: 3.9 gives 3, -3.9 gives -3, 1e12 gives INT_MAX. NaN has to be
// caught first, because every comparison with it is false and it would fall through to the cast,
// which is undefined for it.
int Truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// 10 percent gives 819.2 and so 819. The -1 that scripts pass for an axis without a position must
// be sorted out by the caller first, since here it would simply become -81.
int VirtualOf(int percent) {
    return Truncated(static_cast<double>(percent) * static_cast<double>(kPercentToVirtual));
}

// Whole seconds as the float milliseconds the views count down.
float MillisecondsOf(int seconds) {
    // Multiplying in double avoids the int overflow that 3000000 seconds would cause, as
    // 3000000000 does not fit an int. Rounding to float happens once, at the end.
    return static_cast<float>(static_cast<double>(seconds) * 1000.0);
}

// Null without a running game, so a caller that got a view also knows that ogame is set.
zCView* DialogView(int number) {
    return ogame ? ogame->GetDialogView(number) : nullptr;
}

// Sets a non-empty font; accepted when the view's font then carries exactly that name (the font
// manager keeps names in upper case, so a name in lower case is set but not accepted).
bool ApplyFont(zCView* view, const zSTRING& font) {
    // An empty name means that the view keeps its present font, and that counts as accepted.
    if (font.IsEmpty()) return true;
    view->SetFont(font);
    return view->GetFontName() == font;
}

// A -1 leaves that axis to the view, and the call then takes only the other coordinate: (-1, 50)
// becomes PrintTimedCX with 4095. The combined case must be tested first, or (-1, -1) would end in
// the x branch with a y of -81.
void PrintTimedAt(zCView* view, int x, int y, const zSTRING& text, float ms) {
    if (x == -1 && y == -1)
        view->PrintTimedCXY(text, ms);
    else if (x == -1)
        view->PrintTimedCX(VirtualOf(y), text, ms);
    else if (y == -1)
        view->PrintTimedCY(VirtualOf(x), text, ms);
    else
        view->PrintTimed(VirtualOf(x), VirtualOf(y), text, ms);
}

// Has three cases where PrintTimedAt has four: an x of -1 drops y as well, so (-1, 20) and (-1,
// -1) end in the same call.
void DialogAt(zCView* view, int x, int y, const zSTRING& text, float ms, zCOLOR* color) {
    if (x == -1)
        view->DialogCXY(text, ms, color);
    else if (y == -1)
        view->DialogCY(VirtualOf(x), text, ms, color);
    else
        view->Dialog(VirtualOf(x), VirtualOf(y), text, ms, color);
}

// The text, place, font and time the screen printers take, last first.
struct TPrint {
    int seconds;
    zSTRING font;
    int y, x;
    zSTRING text;
};

// One statement for each pop fixes the order, from seconds down to text; y comes before x because
// the script passes x first. Arguments below the text stay on the stack, which PrintDialog relies
// on for its view number.
TPrint PopPrint(zCParser* par) {
    TPrint p;
    p.seconds = PopIntParam(par);
    p.font = PopStringParam(par);
    p.y = PopIntParam(par);
    p.x = PopIntParam(par);
    p.text = PopStringParam(par);
    return p;
}

// The object bound to SELF when it is a world object.
zCVob* BoundSelf() {
    // SELF may be unbound or bound to something that is not a world object; both give null. The
    // stored address is untyped and dynamic_cast cannot start from a void pointer, so it goes
    // through zCObject first, which holds only if the address was stored as one.
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING("SELF"));
    if (!sym || !sym->GetInstanceAdr()) return nullptr;
    return dynamic_cast<zCVob*>(static_cast<zCObject*>(sym->GetInstanceAdr()));
}

// Debugging all instances wins over the single one. Otherwise the decision rests on the object
// bound to SELF at the time of the call, which may be null.
bool SelfDebugged() {
    if (!ogame) return false;
    return ogame->IsDebuggingAllInstances() || ogame->IsDebuggingInstance(BoundSelf());
}

// Without a running game every channel is off.
bool ChannelOn(int channel) {
    return ogame && ogame->IsDebuggingChannel(channel);
}

// The four debug printers share this line and so its prefix and level. It tests no switch itself;
// each caller has to do so before.
void DebugLine(const zSTRING& text) {
    zERR_MESSAGE(5, 0, "U:Skript: " + text);
}

// ---- conversions ---------------------------------------------------------------------------------

int IntToString() {
    zCParser* par = Par();
    const int v = PopIntParam(par);
    ReturnString(par, zSTRING(v));
    return 0;
}

int FloatToString() {
    zCParser* par = Par();
    const float v = PopFloatParam(par);
    char buf[512];
    // "%f" writes six decimals, so 1.5 becomes "1.500000". The largest float needs 39 digits
    // before the point, which fits the buffer easily.
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    ReturnString(par, zSTRING(buf));
    return 0;
}

int IntToFloat() {
    zCParser* par = Par();
    // A float holds whole numbers exactly only up to 16777216; beyond that the result is rounded,
    // so 16777217 comes back as 16777216.
    par->SetReturn(static_cast<float>(PopIntParam(par)));
    return 0;
}

int FloatToInt() {
    zCParser* par = Par();
    // out of range saturates and NaN gives 0: a plain conversion would be undefined
    par->SetReturn(Truncated(static_cast<double>(PopFloatParam(par))));
    return 0;
}

// The second text lies on top of the stack. Appending it to the first keeps the script's order:
// "a" and "b" give "ab".
int ConcatStrings() {
    zCParser* par = Par();
    const zSTRING second = PopStringParam(par);
    zSTRING first = PopStringParam(par);
    first += second;
    ReturnString(par, first);
    return 0;
}

// ---- printing --------------------------------------------------------------------------------------

int Print() {
    const zSTRING text = PopStringParam(Par());
    // The line break is added here, while PrintMulti prints its text as it stands. Without a game
    // or a text view the text is dropped silently.
    if (zCView* view = ogame ? ogame->GetTextView() : nullptr) view->Printwin(text + "\n");
    return 0;
}

// Prints one text picked at random from up to five. All five are popped whatever they hold, from
// the last index down, so that texts[0] is the script's first.
int PrintMulti() {
    zCParser* par = Par();
    zSTRING texts[5];
    for (int i = 4; i >= 0; --i) texts[i] = PopStringParam(par);
    // Counts the filled texts up to the first gap: "a", "b", "", "d", "" gives 2, and "d" can
    // never be chosen.
    int count = 0;
    while (count < 5 && !texts[count].IsEmpty()) ++count;
    // an empty first text leaves nothing to choose from
    if (count == 0) return 0;
    // The count is at least 1 here, as the remainder needs, and the index runs below it.
    const int chosen = zRand() % count;
    if (zCView* view = ogame ? ogame->GetTextView() : nullptr) view->Printwin(texts[chosen]);
    return 0;
}

// Prints at once on the screen view. The result tells only whether the font was accepted: with a
// refused font the text is still printed and the script gets 0.
int PrintScreen() {
    zCParser* par = Par();
    const TPrint p = PopPrint(par);
    zCView* view = DialogView(oCGame::GAME_VIEW_SCREEN);
    if (!view) {
        par->SetReturn(0);
        return 0;
    }
    const bool accepted = ApplyFont(view, p.font);
    PrintTimedAt(view, p.x, p.y, p.text, MillisecondsOf(p.seconds));
    par->SetReturn(accepted ? 1 : 0);
    return 0;
}

// Puts the text into the hero's message queue, so it appears in turn with his other actions. The
// view is looked up only to see that there is one. The result is 1 even without a hero, and says
// nothing about the font.
int AI_PrintScreen() {
    zCParser* par = Par();
    const TPrint p = PopPrint(par);
    if (!DialogView(oCGame::GAME_VIEW_SCREEN)) {
        par->SetReturn(0);
        return 0;
    }
    if (oCNpc* hero = oCNpc::player) {
        auto* msg = new oCMsgConversation(oCMsgConversation::EV_PRINTSCREEN, p.font, p.text);
        // The coordinates go in crosswise, x in paramB and y in paramA, and still as the script's
        // percentages. Whatever handles the message must read them the same way.
        msg->paramB = p.x;
        msg->paramA = p.y;
        // Stays in seconds, unlike the time PrintScreen hands to the view in milliseconds.
        msg->timer = static_cast<float>(p.seconds);
        QueueOnNpc(hero, msg);
    }
    par->SetReturn(1);
    return 0;
}

int PrintDialog() {
    zCParser* par = Par();
    const TPrint p = PopPrint(par);
    // The view number is the script's first argument, so it comes off last, after everything
    // PopPrint takes.
    const int number = PopIntParam(par);
    zCView* view = DialogView(number);
    if (!view) {
        par->SetReturn(0);
        return 0;
    }
    // Opened only after the null test, which also proves that ogame is set.
    ogame->OpenView(number);
    const bool accepted = ApplyFont(view, p.font);
    zCOLOR white(255, 255, 255, 255);
    DialogAt(view, p.x, p.y, p.text, MillisecondsOf(p.seconds), &white);
    par->SetReturn(accepted ? 1 : 0);
    return 0;
}

// Writes only while the view's debug switch is on. The text is popped before the test, so the
// stack is right with the switch off too.
int PrintDebug() {
    const zSTRING text = PopStringParam(Par());
    if (zCView::GetShowDebug()) DebugLine(text);
    return 0;
}

int PrintDebugCh() {
    zCParser* par = Par();
    const zSTRING text = PopStringParam(par);
    const int channel = PopIntParam(par);
    if (ChannelOn(channel) && zCView::GetShowDebug()) DebugLine(text);
    return 0;
}

int PrintDebugInst() {
    const zSTRING text = PopStringParam(Par());
    if (SelfDebugged() && zCView::GetShowDebug()) DebugLine(text);
    return 0;
}

// All three conditions must hold: SELF is being debugged, the channel is on, and debug output is
// shown.
int PrintDebugInstCh() {
    zCParser* par = Par();
    const zSTRING text = PopStringParam(par);
    const int channel = PopIntParam(par);
    if (SelfDebugged() && ChannelOn(channel) && zCView::GetShowDebug()) DebugLine(text);
    return 0;
}

// ---- effects ---------------------------------------------------------------------------------------

int Wld_StopEffect() {
    const zSTRING name = PopStringParam(Par());
    oCNpc* hero = oCNpc::player;
    // Only the hero's own world is searched; without a hero, or with one that is in no world,
    // nothing is stopped.
    zCWorld* world = hero ? hero->GetHomeWorld() : nullptr;
    if (!world) return 0;
    // exactly this class: the multi-target effects are not stopped by name
    zCArray<zCVob*> effects;
    world->SearchVobListByClass(oCVisualFX::GetStaticClassDef(), effects);
    for (zCVob* vob : effects) {
        // The search by class is what makes this unchecked cast valid, so a wider search would
        // need a checked one.
        auto* fx = static_cast<oCVisualFX*>(vob);
        if (fx->GetName() != name) continue;
        fx->Stop(1);
        // The first match ends the search; further effects of that name are left running.
        break;
    }
    return 0;
}

using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"IntToString",      &IntToString,      S, {I, 0}},
    {"FloatToString",    &FloatToString,    S, {F, 0}},
    {"FloatToInt",       &FloatToInt,       I, {F, 0}},
    {"IntToFloat",       &IntToFloat,       F, {I, 0}},
    {"ConcatStrings",    &ConcatStrings,    S, {S, S, 0}},
    {"Print",            &Print,            V, {S, 0}},
    {"PrintDebug",       &PrintDebug,       V, {S, 0}},
    {"PrintScreen",      &PrintScreen,      I, {S, I, I, S, I, 0}},
    {"AI_PrintScreen",   &AI_PrintScreen,   I, {S, I, I, S, I, 0}},
    {"PrintDialog",      &PrintDialog,      I, {I, S, I, I, S, I, 0}},
    {"PrintDebugInst",   &PrintDebugInst,   V, {S, 0}},
    {"PrintDebugInstCh", &PrintDebugInstCh, V, {I, S, 0}},
    {"PrintDebugCh",     &PrintDebugCh,     V, {I, S, 0}},
    {"PrintMulti",       &PrintMulti,       V, {S, S, S, S, S, 0}},
    {"Wld_StopEffect",   &Wld_StopEffect,   V, {S, 0}},
};
// clang-format on

} // namespace

// A row that declares a result needs a handler that returns a value on every path, as the printers
// do with 0 when their view is missing.
std::span<const oTBuiltinRow> oExtRows_Print() {
    return kRows;
}
