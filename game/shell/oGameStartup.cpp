/*
 * Starts the game layer in two modules that reach the game through oCGameLink and the console
 * through oStartupHooks. One settles the world, player and script names for the start, and the
 * other sets up effects, keys and game options and registers the crash callback. After that, the
 * per-frame function turns the camera while free look is on. In both start functions the work that
 * needs no options comes first, so it is done even when zoptions is null.
 */
#include "game/shell/oGameStartup.h"

#include "game/shell/oGameLink.h"
#include "game/shell/oPlayerStats.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "platform/win32/memstatus.h"
#include "platform/win32/user.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

oTStartupHooks oStartupHooks;
int s_bCheckRoutines = 0;
int freeLook = 0;
// These starting values equal the fallbacks used in oVardel_StartUp, so the keys behave the same
// before the options are read or without any.
int oGame_s_bUsePotionKeys = 1;
int oGame_s_bUseQuickSave = 0;

namespace {

// The processor type the crash lines name (an x86 family processor).
constexpr int kProcessorType = 586;

// Stores a malloc copy of the line that stays with the descriptor and is not freed here. With 20
// lines taken, or when no memory is left, the line is dropped silently; the count rises only after
// a successful copy.
void AddLine(EXCEPTION_DESCR* d, const std::string& line) {
    if (d->numLines < 0 || d->numLines >= 20) return;
    char* copy = static_cast<char*>(std::malloc(line.size() + 1));
    if (!copy) return;
    std::memcpy(copy, line.c_str(), line.size() + 1);
    d->lines[d->numLines++] = copy;
}

// Nine significant digits are enough to get exactly the same float back from the text.
std::string G9(float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

} // namespace

void oPelso_StartUp() {
    oStartupHooks.registerPelsoCommands();
    if (!zoptions) return;
    struct Start {
        const char* parm;
        const char* key;
        const char* def;
    };
    static const Start starts[] = {{"3D", "gamePath", "newworld\\newworld.yrv"},
                                   {"PLAYER", "playerInstanceName", "PC_HERO"},
                                   {"PARSE", "gameScript", "korvad.dat"}};
    // Order of choice: the command line, then for gamePath alone the stored option, then the
    // default. Without the PLAYER switch, for example, PC_HERO is taken without a look at the
    // stored options.
    for (const Start& s : starts) {
        zSTRING value = zoptions->Parm(s.parm) ? zoptions->ParmValue(s.parm) : zSTRING();
        // without the switch the installation's options may name its own world
        if (value.IsEmpty() && std::strcmp(s.key, "gamePath") == 0)
            value = zoptions->ReadString(zOPT_SEC_INTERNAL, s.key, "");
        if (value.IsEmpty()) value = s.def;
        // Written in each case, even for a default, so later readers of these keys find a value
        // that is not empty.
        zoptions->WriteString(zOPT_SEC_INTERNAL, s.key, value, 1);
    }
    gLogStatistics = zoptions->ReadBool(zOPT_SEC_INTERNAL, "logStatistics", 0);
}

void oPelso_ShutDown() {}

void oVardel_StartUp() {
    oCGameLink& link = oCGameLink::S_Get();
    link.InitEffectParser();
    oStartupHooks.registerEffectConsole();
    if (zinput) {
        zinput->BindKeys(1);
        zinput->BindKeys(0);
    }
    // Registered before the options are tested, so the crash report gets its game lines without
    // them too.
    zCExceptionHandler::AddUnhandledExceptionInfoCallback(&ExceptionInfoCallback);
    oStartupHooks.registerVardelCommands();
    if (!zoptions) return;
    // The switch counts by its presence alone; a value after it is not looked at.
    s_bCheckRoutines = zoptions->Parm("CHECKROUTINES") ? 1 : 0;
    const int melee = zoptions->ReadInt("GAME", "highlightMeleeFocus", 0);
    const int interact = zoptions->ReadBool("GAME", "highlightInteractFocus", 0);
    link.SetFocusHighlight(melee, interact);
    link.SetSpeechReverb(zoptions->ReadReal("GAME", "useSpeechReverbLevel", 2.0f));
    oGame_s_bUsePotionKeys = zoptions->ReadBool("GAME", "usePotionKeys", 1);
    oGame_s_bUseQuickSave = zoptions->ReadBool("GAME", "useQuickSaveKeys", 0);
    // The link gets the same two values as the statics above; whoever changes one side later must
    // update the other.
    link.SetGameKeyOptions(oGame_s_bUsePotionKeys, oGame_s_bUseQuickSave);
    link.SetItemZBiasScale(zoptions->ReadReal("ENGINE", "zInventoryItemsDistanceScale", 0.0f));
    if (zrenderer) zrenderer->SetRadialFog(zoptions->ReadBool("RENDERER_D3D", "zFogRadial", 0));
}

// freeLook is tested first, so a normal frame costs one comparison. A playing camera path keeps
// control of the camera.
void oVardel_PerFrame() {
    if (freeLook && zrenderer && zrenderer->Vid_GetScreenMode() == zRND_SCRMODE_FULLSCREEN &&
        !oCGameLink::S_Get().IsCameraPathPlaying())
        Freelook();
}

void oVardel_ShutDown() {
    oCGameLink::S_Get().ExitEffectParser();
}

void Freelook() {
    oCGameLink& link = oCGameLink::S_Get();
    float pos[3], at[3];
    // Only the result matters here; the pose itself is not used. Without an active camera the
    // mouse is still read but nothing is turned.
    const bool camera = link.GetActiveCameraPose(pos, at);
    // free look steers by the mouse device only
    if (!zinput || !zinput->GetDeviceEnabled(zINPUT_MOUSE)) return;
    float x = 0, y = 0, z = 0;
    zinput->GetMousePos(x, y, z);
    // Half a degree of argument per mouse unit: an x of 10 passes 5. Each axis has its own call
    // with 0 for the other, and an axis that did not move is skipped.
    if (camera && x != 0) link.RotateActiveCamera(x * 0.5f, 0);
    if (camera && y != 0) link.RotateActiveCamera(0, y * 0.5f);
}

void TestKeys_Vardel(int) {}

// The lines are added one at a time, from general to specific, so those already stored remain if a
// later step fails.
void ExceptionInfoCallback(EXCEPTION_DESCR* descr) {
    if (!descr) return;
    AddLine(descr, std::string(APP_NAME) + ", Parser Version: " + std::to_string(zCParser::GetVersion()));
    std::string user = win32::GetUserName();
    if (user.empty()) user = "Unknown";
    win32::MemoryStatus mem;
    win32::GlobalMemoryStatus(mem);
    // Rounds up to whole megabytes: 1048576 bytes give 1, one byte more gives 2, and 0 stays 0.
    const auto mb = [](std::uint64_t bytes) { return std::to_string((bytes + 1048575) / 1048576); };
    AddLine(descr, "User:  " + user + ",  CPUType: " + std::to_string(kProcessorType) +
                       ",  Mem: " + mb(mem.totalPhys) + " MB total, " + mb(mem.availPhys) + " MB free");
    float pos[3], at[3];
    if (oCGameLink::S_Get().GetActiveCameraPose(pos, at))
        AddLine(descr, "Camera: Pos(" + G9(pos[0]) + "/" + G9(pos[1]) + "/" + G9(pos[2]) + "), At(" +
                           G9(at[0]) + "/" + G9(at[1]) + "/" + G9(at[2]) + ")");
}
