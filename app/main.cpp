// The program's entry. The main loop does not exist yet: the entry starts the services that
// are built (log, crash handler, options and directory table, file system, resource manager),
// reports them and shuts them down in order.
#include "engine/base/zCmdLine.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/base/zstring.h"

#include <cstdio>

namespace {

// The options file: "korvad.ini" or the file the switch "ini" names, in the system directory.
zSTRING OptionsFileName() {
    zSTRING name = zoptions->ParmValue("INI");
    return name.IsEmpty() ? zSTRING("korvad.ini") : name;
}

} // namespace

int main(int argc, char** argv) {
    // The installation is the current directory: paths.d lives there.
    zSTRING raw = zJoinCommandLine(argc, argv);
    zerr.Init(raw);
    if (!zRawCommandLineHas(raw, "ZNOEXHND")) zCExceptionHandler::SetIsActive(1);

    zSTRING cmdLine = zRemoveWindowSwitches(raw);
    zoptions = new zCOption();
    if (!zoptions->Init(cmdLine)) {
        std::fprintf(stderr, "korvad: no directory table (paths.d) in the current directory\n");
        return 1;
    }
    zCClassDef::EndStartup();
    zoptions->ChangeDir(DIR_SYSTEM);
    zSTRING ini = OptionsFileName();
    bool loaded = zoptions->Load(ini);
    zerr.Message("B: KORVAD: Options " + ini + (loaded ? " loaded" : " not found, using defaults"));
    int starts = zoptions->ReadInt("INTERNAL", "gameStarts", 0) + 1;
    zoptions->WriteInt("INTERNAL", "gameStarts", starts);

    zFILE_VDFS::InitFileSystem();
    zresMan = new zCResourceManager(); // reads "ZNORESTHREAD"

    std::printf("korvad: installation %s\n", zoptions->GetDirString(DIR_SYSTEM).ToChar());
    std::printf("korvad: options %s (%s), start %d\n", ini.ToChar(), loaded ? "loaded" : "new", starts);
    std::printf("korvad: log %s (%s)\n", zerr.GetTargetDescription().ToChar(),
                zerr.GetFilterFlagDescription().ToChar());
    std::printf("korvad: %d persistent classes registered\n", zCClassDef::GetNum());
    std::printf("korvad: built so far: base runtime, math, platform stand-ins; no main loop yet\n");

    // Shut-down in order: resources, options, file system.
    zresMan->EndThread();
    delete zresMan;
    zresMan = nullptr;
    zoptions->ChangeDir(DIR_SYSTEM);
    if (!zoptions->Save(ini)) std::fprintf(stderr, "korvad: could not save %s\n", ini.ToChar());
    delete zoptions;
    zoptions = nullptr;
    zFILE_VDFS::DeinitFileSystem();
    zerr.Shutdown();
    return 0;
}
