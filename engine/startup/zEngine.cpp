// zCEngine: the base services and the start-up modules in their order; the fonts and console
// geometry module.
#include "engine/startup/zEngine.h"

#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/base/zMemory.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zFonts.h"

std::string zengineProgramPath;

namespace {

const char* const kEngineName = "Korvad II engine";
const char* const kEngineVersion = "1.30";
const char* const kEngineYears = "2001-2003";

} // namespace

int zCEngine::Init(HWND* window) {
    zerr.SetExitHandler([] { sysExit(); });
    zCClassDef::EndStartup();
    if (!zfactory) zfactory = new zCObjectFactory();
    sysEvent();

    // The options come before the memory manager, the resource manager and the modules, because
    // these steps read their switches from zoptions.
    zInitOptions();
    if (zmalloc) zmalloc->Init(zoptions->Parm("ZMEMPROFILER"));
    zFILE_VDFS::InitFileSystem();
    sysEvent();

    zresMan = new zCResourceManager();
    // Threading is on by default; the ZNORESTHREAD option turns it off.
    zresMan->SetThreadingEnabled(zoptions->Parm("ZNORESTHREAD") ? 0 : 1);

    zerr.Separator();
    zerr.Report(zERR_TYPE_INFO, 0,
                zSTRING("D: *** ") + kEngineName + " v" + kEngineVersion + " (c) " + kEngineYears + " ***", 0,
                zERR_BEGIN);
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING("D: *** compiled: ") + __DATE__ + ", release-build", 0);
    zerr.Report(zERR_TYPE_INFO, 0, "D: *** initializing engine ...", 0);

    // The modules start in this order and Shutdown stops them in exactly the reverse one, so a new
    // module needs its place in both.
    zPelso_StartUp();
    zMoxi_StartUp();
    sysEvent();
    zQuellin_StartUp(window);
    zVardel_StartUp(window);

    zerr.Report(zERR_TYPE_INFO, 0, "D: *** engine initialization done", 0, zERR_END);
    zerr.Separator();
    sysEvent();

    if (zoptions->Parm("ZTEXCONVERT")) zCTexture::ScanConvertTextures(zoptions->ParmValue("ZTEXCONVERT"));
    // Restoring first makes the saved word the default one, whatever the steps above left in the
    // control register.
    zfpuControler.RestoreDefaultControlWord();
    zfpuControler.SaveCurrentControlWord();
    return 1;
}

int zCEngine::Shutdown() {
    zerr.Separator();
    zerr.Report(zERR_TYPE_INFO, 0, "D: *** shutting down engine ...", 0, zERR_BEGIN);
    zVardel_ShutDown();
    zQuellin_ShutDown();
    zMoxi_ShutDown();
    zPelso_ShutDown();
    zerr.Separator();

    if (zresMan) {
        // The manager's thread has to end before the object it works on is deleted.
        zresMan->EndThread();
        delete zresMan;
        zresMan = nullptr;
    }
    // The options go only after the modules and the resource manager are down, mirroring Init.
    zDeinitOptions();
    if (zfactory) {
        // The factory is given up through its reference count, not deleted directly.
        zfactory->Release();
        zfactory = nullptr;
    }
    zFILE_VDFS::DeinitFileSystem();
    if (zmalloc) zmalloc->Shutdown();
    zerr.Report(zERR_TYPE_INFO, 0, "D: *** engine shut down", 0, zERR_END);
    return 1;
}

void zMoxi_StartUp() {
    // A font manager that is already set is kept.
    if (!zfontman) zfontman = new zCFontMan();
    zcon.SetPos(0, 0);
    zcon.SetDim(8191, 1500);
    zcon.SetAutoCompletion(1);
    // Parsing is enabled only when the options exist and ZREPARSE is given; without zoptions it is
    // 0.
    zCParser::enableParsing = zoptions && zoptions->Parm("ZREPARSE") ? 1 : 0;
}

void zMoxi_ShutDown() {
    // the console's window holds a texture and uses the fonts
    zcon.DeleteView();
    // Clearing the pointer lets a later zMoxi_StartUp create a new manager.
    delete zfontman;
    zfontman = nullptr;
}
