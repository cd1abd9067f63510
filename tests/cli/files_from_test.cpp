// --files-from: inputs named one a line in a file or on standard input, after the arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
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
    const Outcome run = RunCli(
        {"--result=" + (dir / "out").string(), "--files-from=" + (dir / "list.txt").string()});
    EXPECT_EQ(run.lines, expected.lines);
    for (std::size_t i = 0; i + 1 < pictures.size(); ++i)
        EXPECT_TRUE(fs::exists(dir / "out" / (fs::path(pictures[i]).stem().string() + ".bmp")));
}

// The program itself, through the shell; its standard output's lines, and its exit status.
struct ProgramRun {
    int status = -1;
    std::vector<std::string> lines;
};

ProgramRun RunShell(const std::string& command, const fs::path& out) {
    ProgramRun run;
    const int raw = std::system((command + " > '" + out.string() + "' 2>/dev/null").c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// Each worker takes its next path from the list while another thread writes lines: from
// standard input (here a pipe, as from find or GNU parallel) a list of 20,000 paths on 8 jobs
// gives exactly the lines of the same list read from a file: one whole line per path, in order.
TEST(FilesFromStandardInput, TwentyThousandPathsOnEightJobsGiveOneWholeLineEach) {
    TempDir dir;
    // Mostly missing files, whose error lines come quickly, so that reading the list and writing
    // lines interleave closely; every 50th a small picture.
    const std::vector<std::uint8_t> bmp = picture::EncodeBmp(NoiseImage(40, 30, 1));
    std::vector<std::string> paths;
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        const fs::path path = dir / ("p" + std::to_string(i) + ".bmp");
        if (i % 50 == 0) WriteBytes(path, bmp);
        paths.push_back(path.string());
        list += path.string() + "\n";
    }
    std::ofstream(dir / "list.txt") << list;
    const std::string program =
        "'" + std::string(PLATE_LOCALIZE_PATH) + "' " + EngineLineOptions + "--jobs=8";
    const ProgramRun fromFile = RunShell(
        program + " --files-from='" + (dir / "list.txt").string() + "'", dir / "file.jsonl");
    const ProgramRun fromInput =
        RunShell("cat '" + (dir / "list.txt").string() + "' | " + program + " --files-from=-",
                 dir / "input.jsonl");
    EXPECT_EQ(fromFile.status, 1);  // the missing files
    EXPECT_EQ(fromInput.status, 1);
    ASSERT_EQ(fromFile.lines.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& line = fromFile.lines[i];
        ASSERT_TRUE(line.starts_with("{\"input\":\"" + paths[i] + "\",") && line.ends_with("}"))
            << i << ": " << line;
        ASSERT_EQ(Field(line, "error") == "null", i % 50 == 0) << line;
    }
    EXPECT_EQ(fromInput.lines.size(), paths.size());
    for (std::size_t i = 0; i < std::min(fromInput.lines.size(), paths.size()); ++i)
        ASSERT_EQ(fromInput.lines[i], fromFile.lines[i]) << "line " << i;
}

TEST_F(FilesFrom, AListThatCannotBeOpenedIsAUsageError) {
    const Outcome run = RunCli({"--files-from=" + (dir / "none.txt").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.err.find("--files-from: cannot open"), std::string::npos) << run.err;
    EXPECT_EQ(RunCli({"--files-from="}).status, 2);
}

// The recipe of the README that spreads a batch over machines, on this machine: GNU parallel
// cuts the list into blocks and feeds each to the standard input of one plate-localize, two at a
// time (":" is the local machine for --sshlogin); the merged lines must be those of one run,
// with one job a block and with two. The pictures, then many missing files, whose error lines
// come quickly, so that reading the list and writing lines interleave closely.
TEST_F(FilesFrom, ParallelRecipeMergesToTheLinesOfOneRun) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    std::string list = Listed("\n");
    for (int i = 0; i < 2990; ++i)
        list += (dir / ("absent" + std::to_string(i) + ".png")).string() + "\n";
    std::ofstream(dir / "list.txt") << list;
    const Outcome one = RunCli({"--jobs=2", "--files-from=" + (dir / "list.txt").string()});
    ASSERT_EQ(one.lines.size(), pictures.size() + 2990);
    for (const char* jobs : {"1", "2"}) {
        const std::string command =
            "parallel --will-cite --pipe -N 500 --keep-order --sshlogin 2/: '" +
            std::string(PLATE_LOCALIZE_PATH) + "' " + EngineLineOptions + "--jobs " + jobs +
            " --files-from=- < '" + (dir / "list.txt").string() + "'";
        const ProgramRun merged = RunShell(command, dir / "merged.jsonl");
        // The missing pictures make every worker exit with 1; parallel gives the number of failed
        // blocks.
        EXPECT_EQ(merged.status, 6) << jobs;
        EXPECT_EQ(merged.lines.size(), one.lines.size()) << jobs;
        for (std::size_t i = 0; i < std::min(merged.lines.size(), one.lines.size()); ++i)
            ASSERT_EQ(merged.lines[i], one.lines[i]) << "--jobs " << jobs << ", line " << i;
    }
}

}  // namespace
}  // namespace plate::cli
