/*
 * Packs small zip volumes into a scratch directory, mounts that directory with vdf_initall and
 * checks what the vdf_ calls then answer. MakeVolume writes deflated volumes through libzip, while
 * zipfixture gives the raw bytes, which a test can change before saving them. Volumes must be on
 * disk before Init() scans the directory; refusals come back through Report into reports, and
 * TearDown unmounts. Lookups ignore case and accept both separators, yet the names handed back
 * keep the spelling stored in the volume.
 */
#include "platform/vdfs/vdfs.h"
#include "platform/vdfs/wildcard.h"

#include "tests/engine/base/zipfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

namespace {

// A deflated volume made by the library itself.
void MakeVolume(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, name.c_str(), 0);
            continue;
        }
        char* copy = nullptr; // the library frees it (an empty buffer it does not take)
        if (!data.empty()) {
            copy = static_cast<char*>(malloc(data.size()));
            memcpy(copy, data.data(), data.size());
        }
        // libzip reads the buffer only in zip_close, so it must live until then. With the last
        // argument 1 the library releases it with free(), hence malloc above and not new.
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), copy ? 1 : 0);
        zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(idx, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
    }
    ASSERT_EQ(zip_close(z), 0);
}

struct Vdfs : ::testing::Test {
    std::string dir;
    std::vector<std::string> reports;
    // The callback is a plain function pointer, so Init() passes this as user and it is cast back
    // here.
    static void Report(const char* m, void* user) { static_cast<Vdfs*>(user)->reports.push_back(m); }
    void SetUp() override { dir = testsupport::ScratchDir("vol"); }
    void TearDown() override { vdf_exitall(); }
    long Init() { return vdf_initall(dir.c_str(), Report, this); }
    std::string ReadAll(const char* name) {
        long h = vdf_fopen(name);
        if (h <= 0) return "<none>";
        std::string s(static_cast<std::size_t>(vdf_ffilesize(h)), '\0');
        EXPECT_EQ(vdf_fread(h, s.data(), static_cast<long>(s.size())), static_cast<long>(s.size()));
        vdf_fclose(h);
        return s;
    }
};

TEST_F(Vdfs, DeflatedEntriesReadBackWhateverTheCaseAndSeparator) {
    std::string big(200000, 'x');
    // A letter at each seventh byte (a, h, o, v, c and so on) makes a misplaced block show in the
    // comparison, which a run of x alone would not.
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    MakeVolume(dir + "/Textures.ZIP",
               {{"Data/Textures/Big.tga", big}, {"data/empty.txt", ""}, {"Data/Sub/", ""}});
    testsupport::WriteFileBytes(dir + "/readme.txt", "not a volume");
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(ReadAll("\\DATA\\TEXTURES\\big.TGA"), big);
    EXPECT_EQ(ReadAll("data/./textures/../textures/big.tga"), big);
    EXPECT_EQ(ReadAll("\\data\\empty.txt"), "");
    EXPECT_EQ(vdf_fexists("data\\textures\\BIG.tga"), 1);
    EXPECT_EQ(vdf_fexists("\\DATA\\SUB"), 2);
    EXPECT_EQ(vdf_fexists("\\DATA\\TEXTURES"), 2); // implied by its entries
    EXPECT_EQ(vdf_fexists("\\nothing"), 0);
    char buf[512];
    EXPECT_EQ(vdf_getdir(buf, sizeof buf), static_cast<long>(dir.size()));
    EXPECT_EQ(std::string(buf), dir);

    // reads stay inside the entry
    long h = vdf_fopen("\\data\\textures\\big.tga");
    ASSERT_GT(h, 0);
    // 200000 - 199995 leaves 5 bytes, so a read of 100 gives 5 and the next one, at the end, gives
    // 0 and no error. Seeking outside the entry also succeeds and stops at the nearer end: 5000000
    // becomes 200000, -4 becomes 0.
    EXPECT_EQ(vdf_fseek(h, 199995), 0);
    EXPECT_EQ(vdf_fread(h, buf, 100), 5);
    EXPECT_EQ(vdf_fread(h, buf, 100), 0);
    EXPECT_EQ(vdf_fseek(h, 5000000), 0);
    EXPECT_EQ(vdf_ftell(h), 200000);
    EXPECT_EQ(vdf_fseek(h, -4), 0);
    EXPECT_EQ(vdf_ftell(h), 0);
    vdf_fclose(h);
    EXPECT_EQ(vdf_fread(h, buf, 1), -1);
    EXPECT_EQ(vdf_fclose(h), -1);
    EXPECT_EQ(vdf_fopen("\\data\\missing.tga"), -1);
    EXPECT_EQ(vdf_getlasterror(buf, sizeof buf), 2);
    EXPECT_NE(std::string(buf).find("not in any volume"), std::string::npos);
}

TEST_F(Vdfs, FindAndSearch) {
    MakeVolume(dir + "/a.zip", {{"Data/Meshes/Hut.3DS", "1"},
                                {"Data/Meshes/Tower.3ds", "22"},
                                {"Data/Meshes/Old/Hut.3ds", "333"},
                                {"Data/Anims/hum.mds", "4"}});
    EXPECT_EQ(Init(), 1);
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"\\data\\meshes\\*.3ds", {"Hut.3DS", "Tower.3ds"}},
        {"\\data\\meshes\\*.*", {"Old", "Hut.3DS", "Tower.3ds"}},
        {"\\data\\meshes\\t?wer.*", {"Tower.3ds"}},
        {"\\data\\meshes\\hut.3ds", {"Hut.3DS"}},
        {"\\data\\*", {"Anims", "Meshes"}},
        {"\\nothing\\*", {}},
    };
    // Directories come before files, so Old precedes Hut.3DS, and names are sorted: Anims precedes
    // Meshes although the archive was given Meshes first. *.* also takes Old, which has no dot.
    for (const auto& c : cases) {
        long f = vdf_findopen(c.pattern);
        // Opening succeeds even for a directory that does not exist; that nothing matches shows
        // only at the first vdf_findnext.
        ASSERT_GT(f, 0);
        std::vector<std::string> names;
        vdf_finddata d;
        while (vdf_findnext(f, &d) == 1)
            names.push_back(d.name);
        EXPECT_EQ(names, c.names) << c.pattern;
        vdf_findclose(f);
    }
    long f = vdf_findopen("\\data\\meshes\\tower.3ds");
    vdf_finddata d;
    ASSERT_EQ(vdf_findnext(f, &d), 1);
    EXPECT_EQ(d.size, 2);
    EXPECT_EQ(d.isDir, 0);
    EXPECT_GT(d.time, 0);
    vdf_findclose(f);

    char path[256];
    ASSERT_EQ(vdf_searchfile("HUT.3DS", "\\", 1, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), "\\Data\\Meshes\\Hut.3DS"); // name order: "Hut" before "Old"
    // The name may carry directories of its own, and the result is the full path from the root.
    // The third argument 1 lets the search go below the start directory; 0 keeps it there.
    ASSERT_EQ(vdf_searchfile("old\\hut.3ds", "\\data", 1, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), "\\Data\\Meshes\\Old\\Hut.3ds");
    EXPECT_EQ(vdf_searchfile("hum.mds", "\\data", 0, path, sizeof path), 0); // not directly in it
    EXPECT_EQ(vdf_searchfile("hum.mds", "\\data\\anims\\", 0, path, sizeof path), 1);
    EXPECT_EQ(vdf_searchfile("ld\\hut.3ds", "\\", 1, path, sizeof path), 0); // whole parts only
}

TEST_F(Vdfs, LaterVolumesWinAndDamagedOnesAreRefused) {
    testsupport::WriteFileBytes(dir + "/a.zip", zipfixture::Zip({{"x.txt", "from a"}, {"only_a.txt", "a"}}));
    // In plain byte order B.zip would come before a.zip and x.txt would read "from a"; expecting
    // "from b" pins an order that ignores case.
    testsupport::WriteFileBytes(dir + "/B.zip", zipfixture::Zip({{"X.TXT", "from b"}}));
    std::string c = zipfixture::Zip({{"c.txt", "c"}});
    c[c.size() - 10] = 0x7F; // the central directory's offset now points elsewhere
    testsupport::WriteFileBytes(dir + "/c.zip", c);
    EXPECT_EQ(Init(), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("c.zip: volume refused: "), std::string::npos) << reports[0];
    EXPECT_EQ(ReadAll("x.txt"), "from b");
    EXPECT_EQ(ReadAll("only_a.txt"), "a");
    EXPECT_EQ(ReadAll("c.txt"), "<none>");

    // a volume whose entry claims more than it holds
    std::string lying = zipfixture::Zip({{"lie.txt", "short"}});
    std::size_t cd = lying.find("PK\x01\x02");
    // The field is four bytes, low byte first, so this one write turns the 5 of "short" into 100;
    // the stored data stay as they are.
    lying[cd + 24] = 100; // the uncompressed size in the central directory
    testsupport::WriteFileBytes(dir + "/a.zip", lying);
    reports.clear();
    long n = Init();
    if (n == 1) {
        EXPECT_EQ(ReadAll("lie.txt"), "<none>");
        char why[256];
        vdf_getlasterror(why, sizeof why);
        EXPECT_NE(std::string(why).find("lie.txt"), std::string::npos) << why;
    } else {
        EXPECT_FALSE(reports.empty()); // refused already when opened
    }
    // A missing directory is an error, told from a count of volumes by its sign.
    EXPECT_EQ(vdf_initall((dir + "/nowhere").c_str(), Report, this), -1);
}

// The matcher the volumes and the engine's file layer share: stars give characters back.
TEST(Wildcard, StarsQuestionMarksAndWholeNames) {
    // The whole name must match, so A.TGA.BAK fails for what is left after .TGA, and ? takes
    // exactly one character, so TWER fails. For *AB on AAAB the star has to end up with the first
    // two letters: if it took none, AB would meet AA.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "NODOT", true},
        {"*", "", true},
        {"*.TGA", "A.TGA", true},
        {"*.TGA", "A.TGA.BAK", false},
        {"T?WER.*", "TOWER.3DS", true},
        {"T?WER.*", "TWER.3DS", false},
        {"A*B*C", "AXBYBZC", true},
        {"A*B*C", "AXBYBZ", false},
        {"*AB", "AAAB", true},
        {"HUT.3DS", "HUT.3DS", true},
        {"HUT.3DS", "HUT.3D", false},
        {"HUT**", "HUT", true},
        {"", "", true},
        {"", "A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vdfs::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

} // namespace
