// The program's own start-up (what MainProg runs) on a copy of the demo with the switch
// "ZNOSOUND": the silent sound system, and the menus without script sounds. A binary of its
// own: the program starts once per process.
#include <gtest/gtest.h>

#include "game/shell/oGameManager.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zMenu.h"
#include "tests/support/installation_copy.h"
#include "tests/support/testsupport.h"

#include <string>
#include <typeinfo>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

TEST(ProgramNoSound, TheSwitchGivesTheSilentSystem) {
    const std::string root = testsupport::ScratchDir("program-nosound");
    testsupport::CopyInstallation(testsupport::Source("demo"), root);
    zFILE::SetRootDirectory(zSTRING(root.c_str()));
    const zSTRING saved = sysCommandLine;
    sysCommandLine = "-zres:320,240,32 -ZNOFASTEXIT -ZNOSOUND";
    CGameManager* manager = zProgram_StartUp();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSoundSystemDummy));
    EXPECT_EQ(zCMenu::browseSnd, nullptr) << "the silent system has no script sounds";
    EXPECT_EQ(zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1), 0) << "for this run";
    zProgram_ShutDown(manager);
    EXPECT_EQ(zsound, nullptr);
    sysCommandLine = saved;
}

} // namespace
