// The options start-up: the options object from the command line and the options file, the
// layout migration, the crash markers, the start counter and the entries no longer used; the
// log's console commands ("ZERR").
#include "engine/startup/zEngine.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/base/zoption.h"
#include "engine/ui/zConsole.h"
#include "platform/win32/module.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The options file: the switch "ini" or "korvad.ini", always in the system directory.
zSTRING OptionsFileName() {
    zSTRING name = zoptions->ParmValue("INI");
    return name.IsEmpty() ? zSTRING("korvad.ini") : name;
}

// The file system's dump, in the parent of the program's directory. An empty text when the
// program's path leaves no such directory: the dump is never looked for relative to the
// current directory.
std::string DumpFilePath(const std::string& program) {
    const std::size_t last = program.find_last_of("\\/");
    if (last == std::string::npos || last == 0) return std::string();
    const std::size_t parent = program.find_last_of("\\/", last - 1);
    if (parent == std::string::npos) return std::string();
    return program.substr(0, parent + 1) + "VDFS.DMP";
}

void Migrate(int& version) {
    if (version < 0) version = 0;
    if (version == 0) {
        zoptions->WriteBool("GAME", "enableJoystick", 0);
        version = 1;
    }
    if (version == 1) {
        zoptions->WriteReal("GAME", "SHORTKEY1FARPLANEDIST", 0.8f);
        zoptions->WriteReal("GAME", "SHORTKEY2FARPLANEDIST", 1.2f);
        zoptions->WriteReal("GAME", "SHORTKEY3FARPLANEDIST", 2.0f);
        zoptions->WriteReal("GAME", "SHORTKEY4FARPLANEDIST", 3.0f);
        zoptions->WriteBool("RENDERER_D3D", "zSyncAmbientCol", 0);
        zoptions->WriteBool(zOPT_SEC_INTERNAL, "logStatistics", 0);
        zoptions->WriteBool(zOPT_SEC_INTERNAL, "extendedMenu", 0);
        zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);
        zoptions->WriteReal(zOPT_SEC_ENGINE, "zInventoryItemsDistanceScale", 1.3f);
        version = 2;
    }
}

int LogCommands(const zSTRING& command, zSTRING& reply) {
    const zSTRING sep(" "), skip(zSTR_SKIP);
    const zSTRING w1 = command.PickWord(1, sep, skip);
    const zSTRING w2 = command.PickWord(2, sep, skip);
    const zSTRING w3 = command.PickWord(3, sep, skip);
    if (w1 != "ZERR") return 0;
    if (w2 == "AUTHORS") {
        zerr.SearchForSpy();
        zerr.SetFilterAuthors(w3);
        reply = "logged authors are now: " + zerr.GetFilterAuthors();
    } else if (w2 == "LEVEL") {
        zerr.SearchForSpy();
        zerr.SetFilterLevel(static_cast<int>(w3.ToInt()));
        reply = "max.level is now: " + zSTRING(zerr.GetFilterLevel());
    } else if (w2 == "SEARCHSPY") {
        reply = zerr.SearchForSpy() ? "spy found" : "spy not found";
    } else if (w2 == "STATUS") {
        reply =
            "max.level: " + zSTRING(zerr.GetFilterLevel()) + "  (authors: " + zerr.GetFilterAuthors() + ")\n";
        reply += "flags: " + zerr.GetFilterFlagDescription() + "\n";
        reply += "targets: " + zerr.GetTargetDescription() + "\n";
    } else if (w2 == "REM") {
        zerr.Separator();
        // a remark asked for by hand passes whatever the author filter holds
        const zSTRING authors = zerr.GetFilterAuthors();
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        zerr.Report(zERR_TYPE_INFO, 0, "X: Remark: " + w3, 5);
        zerr.SetFilterAuthors(authors);
        zerr.Separator();
        reply = "added remark \"" + w3 + "\"";
    } else {
        return 0;
    }
    return 1;
}

} // namespace

namespace {

// A missing or empty options file starts as the shipped defaults beside it (as the build makes
// it), so a new game finds its world.
void SeedOptionsFile(const zSTRING& file) {
    zFILE_FILE target(file);
    if (target.Exists() && target.Open(false) == zFILE_OK) {
        std::string text(static_cast<std::size_t>(std::max(0L, target.Size())), '\0');
        const long got = text.empty() ? 0 : target.Read(text.data(), static_cast<long>(text.size()));
        target.Close();
        if (text.find_first_not_of(" \t\r\n", 0) != std::string::npos && got > 0) return;
    }
    zFILE_FILE defaults(file + ".default");
    if (!defaults.Exists() || defaults.Open(false) != zFILE_OK) return;
    std::string text(static_cast<std::size_t>(std::max(0L, defaults.Size())), '\0');
    const long got = text.empty() ? 0 : defaults.Read(text.data(), static_cast<long>(text.size()));
    defaults.Close();
    if (got != static_cast<long>(text.size())) return;
    if (zFILE::WriteReplacing(target.GetSpelledPath(), text.data(), text.size()))
        zerr.Warning("B: OPT: the options file " + file + " was missing or empty: made from " + file +
                     ".default");
    else
        zerr.Warning("B: OPT: the options file " + file + " could not be made from " + file + ".default (" +
                     zDiskLastWriteError() + ")");
}

} // namespace

void zInitOptions() {
    if (zoptions) return;
    zoptions = new zCOption();
    zoptions->Init(sysCommandLine);
    zoptions->ChangeDir(DIR_SYSTEM);
    const zSTRING file = OptionsFileName();
    SeedOptionsFile(file);
    zoptions->Load(file);

    // the markers of the last run, before a migration step clears one of them
    const int startFailed = zoptions->ReadBool(zOPT_SEC_INTERNAL, "gameStartFailed", 0);
    const int abnormalExit = zoptions->ReadBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);

    int version = zoptions->ReadInt("GAME", "PATCHVERSION", 0);
    Migrate(version);
    zoptions->WriteInt("GAME", "PATCHVERSION", version);

    if (startFailed) zerr.Warning("B: KORVAD: Start of korvad failed before.");
    if (abnormalExit) {
        zerr.Warning("B: KORVAD: Abnormal exit of korvad detected.");
        zerr.Warning("N: Force Initializing VDFS after Crash.");
        const std::string dump =
            DumpFilePath(zengineProgramPath.empty() ? win32::GetModuleFileName() : zengineProgramPath);
        if (!dump.empty()) {
            std::error_code ec;
            std::filesystem::remove(dump, ec); // a missing dump is fine
        }
    }
    zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 1);
    zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameStartFailed", 1);
    zoptions->WriteInt(zOPT_SEC_INTERNAL, "gameStarts",
                       zoptions->ReadInt(zOPT_SEC_INTERNAL, "gameStarts", 0) + 1);

    zoptions->RemoveEntry(zOPT_SEC_INTERNAL, "testmode");
    zoptions->RemoveEntry("GAME", "weatherEffects");
    zoptions->RemoveEntry(zOPT_SEC_INTERNAL, "zFastUnsafeSaveGames");
    zoptions->Save(file);
    zoptions->ReadBool("PERFORMANCE", "recalc", 1);
}

void zDeinitOptions() {
    if (!zoptions) return;
    zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);
    zoptions->ChangeDir(DIR_SYSTEM);
    zoptions->Save(OptionsFileName());
    delete zoptions;
    zoptions = nullptr;
}

void zPelso_StartUp() {
    if (zoptions) zoptions->ChangeDir(DIR_SYSTEM);
    // the five exceptions masked (the denormal mask stays), round to nearest, precision kept
    const std::uint32_t word = zfpuControler.GetCurrentControlWord();
    zfpuControler.SetControlWord((word | 0x003D) & ~0x0C00u);

    zcon.Register("ZERR AUTHORS", "Set the author-filter for messages (as characters A-Z)");
    zcon.Register("ZERR SEARCHSPY", "Search for existing Logwyn if started later than game.");
    zcon.Register("ZERR LEVEL", "Set the maximum priority-level for messages (from -1 to 10)");
    zcon.Register("ZERR STATUS", "Show error-status (current level, target ...)");
    zcon.Register("ZERR REM", "Include a remark into the error-log.");
    zcon.Register("ZERR ZVIEW", "just for internal tests");
    zcon.AddEvalFunc(&zPelso_EvalFunc);
}

void zPelso_ShutDown() {}

int zPelso_EvalFunc(const zSTRING& command, zSTRING& reply) {
    return LogCommands(command, reply);
}

std::string zStartupDumpFilePath(const std::string& programPath) {
    return DumpFilePath(programPath);
}
