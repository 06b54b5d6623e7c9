#pragma once
// Helpers for the compiler tests: an installation in a scratch directory (scripts and
// compiled scripts directories), the fixture script set, captured compiler messages and the
// built-ins the fixture scripts call.

#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "tests/engine/script/script_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scripttest {

// The messages the parser hands to its message function.
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> m;
    return m;
}
inline void CollectMessage(zSTRING text) {
    Messages().push_back(text.ToStdString());
}

// The script data of C_ITEM and C_NPC of the fixture set, as a native object lays it out.
#pragma pack(push, 4)
struct TItem {
    int value;
    int flags[3];
    float weight;
    zSTRING name;
    zSTRING text[2];
    int on_use;
};
struct TNpc {
    int id;
    int hp;
    zSTRING name;
};
#pragma pack(pop)

inline TItem& WorldItem() {
    static TItem item{};
    return item;
}

inline int Ext_ConcatStrings() {
    static zSTRING result;
    zSTRING a, b;
    zCParser* p = zCParser::GetParser();
    p->GetParameter(b);
    p->GetParameter(a);
    result = a + b;
    p->SetReturn(result);
    return 0;
}
inline int Ext_IntToString() {
    static zSTRING result;
    int v = 0;
    zCParser::GetParser()->GetParameter(v);
    result = zSTRING(v);
    zCParser::GetParser()->SetReturn(result);
    return 0;
}
inline int Ext_Twice() {
    int v = 0;
    zCParser::GetParser()->GetParameter(v);
    zCParser::GetParser()->SetReturn(2 * v);
    return 0;
}
inline int Ext_GetItem() {
    zCParser::GetParser()->SetReturn(static_cast<void*>(&WorldItem()));
    return 0;
}

inline void DefineFixtureExternals(zCParser& p) {
    p.DefineExternal("ConcatStrings", &Ext_ConcatStrings, zPAR_TYPE_STRING, zPAR_TYPE_STRING, zPAR_TYPE_STRING, 0);
    p.DefineExternal("IntToString", &Ext_IntToString, zPAR_TYPE_STRING, zPAR_TYPE_INT, 0);
    p.DefineExternal("Ext_Twice", &Ext_Twice, zPAR_TYPE_INT, zPAR_TYPE_INT, 0);
    p.DefineExternal("Wld_GetItem", &Ext_GetItem, zPAR_TYPE_INSTANCE, 0);
}

// A scratch installation: "\scripts\" and "\compiled\" under a fresh root.
struct CompileFixture : LogFixture {
    std::string root;
    zCOption* savedOptions = nullptr;

    void SetUp() override {
        LogFixture::SetUp();
        root = testsupport::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root + "/scripts");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SCRIPTS, "\\scripts\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\compiled\\");
        Messages().clear();
        zCParser::enableParsing = 1;
    }
    void TearDown() override {
        zCParser::enableParsing = 0;
        delete zoptions;
        zoptions = savedOptions;
        LogFixture::TearDown();
    }

    // A file below the scripts directory.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = root + "/scripts/" + name;
        std::filesystem::create_directories(p.parent_path());
        testsupport::WriteFileBytes(p.string(), text);
        zFILE::FlushDirectoryCache();
    }
    std::string Read(const std::string& name) { return testsupport::ReadFileBytes(root + "/" + name); }

    // Copies the fixture script set into the scripts directory.
    void CopyFixtureSet() {
        std::filesystem::copy(testsupport::Source("tests/engine/script/data/compiler"), root + "/scripts",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        zFILE::FlushDirectoryCache();
    }

    // Compiles one script text (as "T.D") into p; stop-on-error off, messages collected.
    void CompileText(zCParser& p, const std::string& text) {
        Write("T.D", text);
        p.SetStopOnError(0);
        p.SetMessageFunc(&CollectMessage);
        zoptions->ChangeDir(DIR_SCRIPTS);
        p.Parse("T.D");
        p.CreatePCode();
    }
    // The first message that is no progress report.
    std::string FirstError() const {
        for (const std::string& m : Messages()) {
            if (m.find(" : Parse...") != std::string::npos || m.rfind("Linking", 0) == 0 ||
                m.rfind("Symbols", 0) == 0 || m.rfind("Code Size", 0) == 0 || m.rfind("Saving", 0) == 0)
                continue;
            return m;
        }
        return std::string();
    }
};

} // namespace scripttest
