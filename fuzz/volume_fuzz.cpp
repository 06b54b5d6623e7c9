// Zip volumes: the file system opens the input as the only volume of the data directory, then
// every entry below the root is found, opened through the file layer and read whole.
#include "fuzz/fuzz_support.h"

#include "engine/base/zDisk.h"
#include "platform/vdfs/vdfs.h"

#include <string>
#include <vector>

namespace {

void ReadTree(const std::string& dir, int depth, int& budget) {
    long find = vdf_findopen((dir + "*.*").c_str());
    if (find <= 0) return;
    vdf_finddata fd{};
    std::vector<std::string> subdirs;
    while (budget > 0 && vdf_findnext(find, &fd) == 1) {
        --budget;
        const std::string name = dir + fd.name;
        if (fd.isDir) {
            subdirs.push_back(name + "\\");
            continue;
        }
        zFILE_VDFS file{zSTRING(name.c_str())};
        if (file.Open(false) != zFILE_OK) continue;
        char buf[4096];
        while (file.Read(buf, sizeof(buf)) > 0) {
        }
        file.Close();
    }
    vdf_findclose(find);
    if (depth < 8)
        for (const std::string& d : subdirs)
            ReadTree(d, depth + 1, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("DATA/FUZZ.ZIP", data, size);
    zFILE_VDFS::s_volumeDirString = "\\DATA\\";
    zFILE_VDFS::InitFileSystem();
    int budget = 256;
    ReadTree("\\", 0, budget);
    zFILE_VDFS::DeinitFileSystem();
    return 0;
}
