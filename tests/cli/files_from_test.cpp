// --files-from: inputs named one a line in a file or on standard input, after the arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sample/sample_scene.h"
#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

class FilesFrom : public ::testing::Test {
  protected:
    void SetUp() override {
        const picture::RgbImage scene = MakeSampleScene();
        for (int i = 0; i < 9; ++i) {
            const auto path = dir / ("p" + std::to_string(i) + (i % 2 ? ".png" : ".bmp"));
            const picture::RgbImage image = i % 3 ? NoiseImage(384 + 16 * i, 288, i) : scene;
            WriteBytes(path, i % 2 ? picture::EncodePng(image) : picture::EncodeBmp(image));
            pictures.push_back(path.string());
        }
        pictures.push_back((dir / "missing.png").string());  // a line of its own, with an error
        std::vector<std::string> arguments = {"--jobs=2"};
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        expected = RunCli(arguments);
        ASSERT_EQ(expected.lines.size(), pictures.size());
    }

    std::string Listed(const std::string& separator, std::size_t from = 0) const {
        std::string list;
        for (std::size_t i = from; i < pictures.size(); ++i) list += pictures[i] + separator;
        return list;
    }

    TempDir dir;
    std::vector<std::string> pictures;
    Outcome expected;
};

TEST_F(FilesFrom, ListedInputsGiveTheLinesOfTheSameArguments) {
    struct Case {
        const char* what;
        std::string list;
        bool fromStandardInput;
        std::size_t asArguments;  // the first pictures given as arguments, the rest listed
    };
    const Case cases[] = {
        {"a file", Listed("\n"), false, 0},
        {"standard input", Listed("\n"), true, 0},
        {"CRLF lines, blank lines, no final newline", "\n" + Listed("\r\n\n"), true, 0},
        {"arguments first", Listed("\n", 4), false, 4},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
            std::vector<std::string> arguments = {jobs};
            arguments.insert(arguments.end(), pictures.begin(),
                             pictures.begin() + std::ptrdiff_t(c.asArguments));
            std::string input;
            if (c.fromStandardInput) {
                arguments.push_back("--files-from=-");
                input = c.list;
            } else {
                std::ofstream(dir / "list.txt") << c.list;
                arguments.push_back("--files-from=" + (dir / "list.txt").string());
            }
            const Outcome run = RunCli(arguments, 2, input);
            EXPECT_EQ(run.status, expected.status) << c.what;
            EXPECT_EQ(run.lines, expected.lines) << c.what << ", " << jobs;
        }
    }
}

TEST_F(FilesFrom, ResultFolderNamesAreThoseOfTheSameArguments) {
    std::ofstream(dir / "list.txt") << Listed("\n");
    const Outcome run = RunCli({"--result=" + (dir / "out").string(),
                                "--files-from=" + (dir / "list.txt").string()});
    EXPECT_EQ(run.lines, expected.lines);
    for (std::size_t i = 0; i + 1 < pictures.size(); ++i)
        EXPECT_TRUE(fs::exists(dir / "out" / (fs::path(pictures[i]).stem().string() + ".bmp")));
}

TEST_F(FilesFrom, AListThatCannotBeOpenedIsAUsageError) {
    const Outcome run = RunCli({"--files-from=" + (dir / "none.txt").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.err.find("--files-from: cannot open"), std::string::npos) << run.err;
    EXPECT_EQ(RunCli({"--files-from="}).status, 2);
}

// The recipe of the README that spreads a batch over machines, on this machine: GNU parallel
// cuts the list into blocks and runs one plate-localize per block on two local workers (":" is
// the local machine for --sshlogin); the merged lines must be those of one run.
TEST_F(FilesFrom, ParallelRecipeMergesToTheLinesOfOneRun) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    std::ofstream(dir / "list.txt") << Listed("\n");
    const std::string command = "parallel --will-cite --pipe -N 3 --keep-order --sshlogin 2/: '" +
                                std::string(PLATE_LOCALIZE_PATH) + "' --jobs 1 --files-from=- < '" +
                                (dir / "list.txt").string() + "' > '" +
                                (dir / "merged.jsonl").string() + "' 2>/dev/null";
    // The missing picture makes one worker exit with 1, which parallel passes on.
    EXPECT_NE(std::system(command.c_str()), 0);
    std::vector<std::string> merged;
    std::ifstream in(dir / "merged.jsonl");
    for (std::string line; std::getline(in, line);) merged.push_back(line);
    EXPECT_EQ(merged, expected.lines);
}

}  // namespace
}  // namespace plate::cli
