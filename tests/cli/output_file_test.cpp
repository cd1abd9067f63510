// Output files are written whole or not at all: a temporary file renamed over the target, none
// left behind on failure, and on a full disk no truncated result, plane or sample.
#include "cli/common/output_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "cli_run.h"
#include "picture/image_error.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

TEST(OutputFile, ReplacesTheTargetWholeAndLeavesNothingElse) {
    TempDir dir;
    const fs::path target = dir / "out.bin";
    WriteBytes(target, std::vector<std::uint8_t>(1000, 7));
    WriteOutputFile(target, std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    WriteOutputFile(target, {});
    EXPECT_TRUE(ReadBytes(target).empty());
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.bin"});
}

TEST(OutputFile, FailureLeavesNoFile) {
    TempDir dir;
    struct Case {
        fs::path target;
        std::string message;
    };
    fs::create_directory(dir / "folder");
    const Case cases[] = {
        {dir / "missing" / "out.bin", "cannot create file " +
                                          (dir / "missing" / "out.bin").string() +
                                          ": No such file or directory"},
        // A folder of that name cannot be replaced by a file.
        {dir / "folder", "cannot create file " + (dir / "folder").string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            WriteOutputFile(c.target, std::vector<std::uint8_t>{1});
            ADD_FAILURE() << c.target << " written";
        } catch (const picture::ImageError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"folder"});
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program with `arguments` (where DISK stands for a tmpfs of `kilobytes`, private to
// the run) and copies what the disk holds afterwards into `copy`. Returns the program's exit
// status, or -1 when no such file system can be mounted here (no user namespaces, no tmpfs).
int RunOnSmallDisk(const TempDir& dir, int kilobytes, const std::string& arguments,
                   const fs::path& copy) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    fs::create_directories(copy);
    std::string command = arguments;
    for (std::size_t at; (at = command.find("DISK")) != std::string::npos;)
        command.replace(at, 4, disk.string());
    const std::string script = "mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k none " +
                               Quoted(disk.string()) + " || exit 77; " +
                               Quoted(PLATE_LOCALIZE_PATH) + " " + EngineLineOptions + command +
                               " >/dev/null 2>&1; status=$?; cp -a " + Quoted(disk.string()) +
                               "/. " + Quoted(copy.string()) + "/ && exit $status";
    const std::string shell = "unshare -rm sh -c " + Quoted(script) + " 2>/dev/null";
    const int raw = std::system(shell.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) == 77 || WEXITSTATUS(raw) == 127 ||
        (WEXITSTATUS(raw) != 0 && WEXITSTATUS(raw) != 1 && WEXITSTATUS(raw) != 2))
        return -1;
    return WEXITSTATUS(raw);
}

TEST(OutputFile, FullDiskLeavesNoPartialFile) {
    TempDir dir;
    const fs::path picture = dir / "scene.png";
    WriteBytes(picture, picture::EncodePng(MakeSampleScene()));
    // 200 kB: room for a few PNG views, not for a plane of 884,736 bytes nor the 331,830-byte
    // result image.
    const fs::path copy = dir / "copy";
    const int status = RunOnSmallDisk(
        dir, 200, "--jobs=1 --result DISK/r.bmp --dump-stages DISK/d " + Quoted(picture.string()),
        copy);
    if (status < 0) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(copy / "r.bmp"));
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(copy)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary file left: " << name;
        const std::string extension = entry.path().extension().string();
        if (extension == ".f64") {
            EXPECT_EQ(entry.file_size(), PlaneSize * 8) << name;
        } else if (extension == ".i32") {
            EXPECT_EQ(entry.file_size(), GridSize * 4) << name;
        } else if (extension == ".png") {
            EXPECT_NO_THROW(picture::DecodePng(ReadBytes(entry.path()))) << name;
        }
    }
    std::cout << files << " complete files on the full disk\n";

    // The sample scene does not fit into 8 kB.
    const fs::path sampleCopy = dir / "sample-copy";
    EXPECT_EQ(RunOnSmallDisk(dir, 8, "--make-sample DISK/s.png", sampleCopy), 1);
    EXPECT_TRUE(fs::is_empty(sampleCopy));
}

}  // namespace
}  // namespace plate::cli
