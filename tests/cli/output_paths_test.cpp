// Where the command line writes: result folders for one picture, folders that cannot be made,
// outputs that would replace a picture or one another, and paths with spaces and UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/localize/command_line.h"
#include "cli/localize/stage_dump.h"
#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

class OutputPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        sample = (dir / "sample.png").string();
        WriteBytes(sample, picture::EncodePng(MakeSampleScene()));
    }

    TempDir dir;
    std::string sample;
};

TEST_F(OutputPaths, ResultOfOnePictureGoesIntoAFolderWhenOneIsNamed) {
    fs::create_directory(dir / "existing");
    struct Case {
        std::string path;   // --result
        fs::path expected;  // where the result image is
    };
    const Case cases[] = {
        {(dir / "existing").string(), dir / "existing" / "sample.bmp"},
        {(dir / "existing").string() + "/", dir / "existing" / "sample.bmp"},
        {(dir / "fresh" / "deeper").string() + "/", dir / "fresh" / "deeper" / "sample.bmp"},
        {(dir / "plain.bmp").string(), dir / "plain.bmp"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCli({"--result", c.path, sample});
        EXPECT_EQ(run.status, 0) << c.path << "\n" << run.err;
        ASSERT_TRUE(fs::is_regular_file(c.expected)) << c.path;
        EXPECT_EQ(fs::file_size(c.expected), 331830u) << c.path;
        fs::remove(c.expected);
    }
}

TEST_F(OutputPaths, FolderThatCannotBeCreated) {
    // A file where a folder should go; the test may run as root, for whom permissions do not
    // stop anything.
    WriteBytes(dir / "file", {1});
    const std::string below = (dir / "file" / "sub").string();

    // Several pictures share the folder: nothing can be written, so nothing is run.
    const Outcome several = RunCli({"--result", below, sample, sample});
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(several.out, "");
    EXPECT_EQ(several.err, "plate-localize: cannot create folder " + below + ": Not a directory\n");
    const Outcome dumps = RunCli({"--dump-stages", below, sample, sample});
    EXPECT_EQ(dumps.status, 1);
    EXPECT_EQ(dumps.out, "");

    // One picture: its run still takes place, and its line carries the error.
    const Outcome one = RunCli({"--dump-stages", below, sample});
    EXPECT_EQ(one.status, 1);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(Field(one.lines[0], "stopped_in"), "\"completed\"");
    EXPECT_EQ(Field(one.lines[0], "error"),
              "\"cannot create folder " + below + ": Not a directory\"");
    EXPECT_NE(Field(one.lines[0], "best"), "null");
}

TEST_F(OutputPaths, OutputsThatWouldReplaceAPictureOrOneAnotherAreRefused) {
    fs::create_directory(dir / "photos");
    const std::string png = (dir / "photos" / "eu1.png").string();
    const std::string bmp = (dir / "photos" / "eu1.bmp").string();
    WriteBytes(png, picture::EncodePng(MakeSampleScene()));
    WriteBytes(bmp, picture::EncodeBmp(MakeSampleScene()));
    const std::vector<std::uint8_t> bmpBefore = ReadBytes(bmp);
    const std::string photos = (dir / "photos").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--result", bmp, bmp}, "--result would replace the picture '" + bmp + "'"},
        // The same file reached through ".." is still the same file.
        {{"--result", photos + "/../photos/eu1.bmp", bmp},
         "--result would replace the picture '" + bmp + "'"},
        // eu1.png's result is eu1.bmp in the folder, which is the second picture.
        {{"--result", photos, png, bmp}, "--result would replace the picture '" + bmp + "'"},
        {{"--result", (dir / "d" / "result.png").string(), "--dump-stages", (dir / "d").string(),
          sample},
         "--dump-stages and --result would both write '" + (dir / "d" / "result.png").string() +
             "'"},
        // Other paths to the picture: a symbolic and a hard link.
        {{"--result", (dir / "link.bmp").string(), bmp},
         "--result would replace the picture '" + bmp + "'"},
        {{"--result", (dir / "hard.bmp").string(), bmp},
         "--result would replace the picture '" + bmp + "'"},
        {{"--dump-stages", photos, (dir / "photos" / "frame.png").string()},
         "--dump-stages would replace the picture '" + (dir / "photos" / "frame.png").string() +
             "'"},
    };
    WriteBytes(dir / "photos" / "frame.png", picture::EncodePng(MakeSampleScene()));
    fs::create_symlink(bmp, dir / "link.bmp");
    fs::create_hard_link(bmp, dir / "hard.bmp");
    for (const Case& c : cases) {
        const Outcome run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "plate-localize: " + c.message +
                               "\nTry 'plate-localize --help' for more information.\n");
    }
    EXPECT_EQ(ReadBytes(bmp), bmpBefore);
    EXPECT_FALSE(fs::exists(dir / "d"));

    // Pictures of the same name in different folders, or beside each other, still get results of
    // their own.
    const fs::path results = dir / "results";
    const Outcome distinct = RunCli({"--result", results.string(), png, bmp, sample});
    EXPECT_EQ(distinct.status, 0) << distinct.err;
    EXPECT_TRUE(fs::exists(results / "eu1.bmp"));
    EXPECT_TRUE(fs::exists(results / "eu1-2.bmp"));
    EXPECT_TRUE(fs::exists(results / "sample.bmp"));
}

TEST_F(OutputPaths, DumpFolderHoldsExactlyTheListedFiles) {
    const fs::path dump = dir / "dump";
    ASSERT_EQ(RunCli({"--dump-stages", dump.string(), sample}).status, 0);
    std::vector<std::string> found, listed(StageDumpFiles.begin(), StageDumpFiles.end());
    for (const auto& entry : fs::directory_iterator(dump))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(found, listed);
}

TEST_F(OutputPaths, SpacesAndUtf8InPathsAreKept) {
    const fs::path folder = dir / "Straße mit Leerzeichen";
    fs::create_directory(folder);
    const std::string picture = (folder / "車牌 1.png").string();
    fs::copy_file(sample, picture);
    const fs::path results = dir / "résultats";
    const fs::path dumps = dir / "階段 dumps";
    const Outcome run =
        RunCli({"--result", results.string(), "--dump-stages", dumps.string(), picture, sample});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Field(run.lines[0], "input"), "\"" + picture + "\"");
    EXPECT_EQ(fs::file_size(results / "車牌 1.bmp"), 331830u);
    EXPECT_TRUE(fs::exists(dumps / "車牌 1" / "gray.f64"));
    // The two pictures are the same scene, so their results are too.
    EXPECT_EQ(ReadBytes(results / "車牌 1.bmp"), ReadBytes(results / "sample.bmp"));

    // A name that is not UTF-8 is still read; its JSON line shows U+FFFD for the bad byte.
    const std::string latin1 = (dir / "caf\xE9.png").string();
    fs::copy_file(sample, latin1);
    const Outcome odd = RunCli({latin1});
    ASSERT_EQ(odd.status, 0) << odd.err;
    EXPECT_EQ(Field(odd.lines[0], "input"), "\"" + (dir / "caf\xEF\xBF\xBD.png").string() + "\"");
}

TEST_F(OutputPaths, StandardOutputThatCannotBeWrittenIsAFailure) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{sample}, std::vector<std::string>{"--help"}}) {
        std::ostream broken(nullptr);  // every write fails, as on a full disk
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(arguments, Console{broken, err, false, 1}), 1) << arguments[0];
        EXPECT_EQ(err.str(), "plate-localize: cannot write to standard output\n");
    }
}

}  // namespace
}  // namespace plate::cli
