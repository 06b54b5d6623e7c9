#pragma once
// Test support for the game session: a scratch installation with a world and a mesh directory,
// the log captured, the game's object factory with its makers installed, and a session that
// holds the world under test.

#include "game/shell/oObjectFactory.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/mesh/render/zCamera.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sessiontest {

struct SessionTest : ::testing::Test {
    std::string root;
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCObjectFactory* savedFactory = nullptr;
    zCCamera* savedCam = nullptr;
    std::vector<std::string> lines;

    void SetUp() override {
        root = testsupport::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* d : {"WORLDS", "MESHES", "MESHES/_COMPILED", "TEXTURES/_COMPILED"})
            std::filesystem::create_directories(root + "/" + d);
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        options.SetDirString(DIR_COMPILED_MESHES, "\\MESHES\\_COMPILED\\");
        options.SetDirString(DIR_TEX, "\\TEXTURES\\");
        options.SetDirString(DIR_COMPILED_TEXTURES, "\\TEXTURES\\_COMPILED\\");
        zoptions = &options;
        savedCam = zCCamera::activeCam;
        zCCamera::activeCam = nullptr;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        oInstallObjectFactoryMakers();
        savedFactory = zfactory;
        zfactory = new oCObjectFactory;
        oCNpc::player = nullptr;
    }
    void TearDown() override {
        zfactory->Release();
        zfactory = savedFactory;
        oCNpc::player = nullptr;
        zCCamera::activeCam = savedCam;
        zoptions = savedOptions;
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
};

// A new game world through the factory, as the engine asks for one.
inline oCWorld* NewGameWorld() {
    zCWorld* w = zfactory->CreateWorld();
    return zCObject::CheckInheritance(&oCWorld::classDef, w->_GetClassDef()) ? static_cast<oCWorld*>(w)
                                                                             : nullptr;
}

// Whether the list holds the object.
template <class L, class T> bool Listed(const L& list, T* obj) {
    return list.IsInList(obj);
}

} // namespace sessiontest
