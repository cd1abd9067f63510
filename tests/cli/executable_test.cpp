// The installed program itself: exit statuses, JSON on standard output only, messages on
// standard error only.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "cli_run.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

// Runs the built program through the shell and checks what a caller sees of it: exit status,
// standard output and standard error. A table of cases supplies argument strings; each run sends
// both streams to files in a shared temporary folder and reads them back before the next run
// overwrites them. Paths must be quoted before they join an argument string, because the shell
// splits it. Quoting closes the string around an apostrophe, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Process {
    int status;
    std::string out, err;
};

// The arguments go to the shell as they stand, directly after the engine options with no space
// added between. Input comes from /dev/null, so the program cannot wait on a terminal.
Process RunProgram(const TempDir& dir, const std::string& arguments) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string command = Quoted(PLATE_LOCALIZE_PATH) + " " + EngineLineOptions + arguments +
                                " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) +
                                " </dev/null";
    const int raw = std::system(command.c_str());
    // WEXITSTATUS below has a meaning only after a normal exit, not after a signal.
    EXPECT_TRUE(WIFEXITED(raw)) << command;
    return {WEXITSTATUS(raw), ReadText(out), ReadText(err)};
}

TEST(Executable, ExitStatusesAndStreams) {
    TempDir dir;
    const std::string sample = (dir / "sample.png").string();
    WriteBytes(sample, picture::EncodePng(MakeSampleScene()));
    // Just the opening markers of a JPEG: enough to be taken for one, with no picture to decode.
    WriteBytes(dir / "bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
    // A path with spaces, UTF-8 and a minus sign reaches the program as one argument.
    fs::create_directory(dir / "a folder");
    const std::string spaced = (dir / "a folder" / "車牌 -1.png").string();
    fs::copy_file(sample, spaced);

    struct Case {
        std::string arguments;
        int status;
        // A picture that fails still gets its line, so the good and the damaged file together give
        // status 1 and two lines. The status 2 cases print none.
        std::size_t jsonLines;
        std::string errStart;  // what standard error begins with; empty: nothing
    };
    const Case cases[] = {
        {Quoted(sample), 0, 1, ""},
        {"--jobs 2 " + Quoted(sample) + " " + Quoted(sample), 0, 2, ""},
        {"--result " + Quoted((dir / "out dir").string() + "/") + " " + Quoted(spaced), 0, 1, ""},
        {Quoted(sample) + " " + Quoted((dir / "bad.jpg").string()), 1, 2,
         "plate-localize: " + (dir / "bad.jpg").string() + ": damaged JPEG file: "},
        {"--edge-scale= " + Quoted(sample), 1, 1,
         "plate-localize: " + sample +
             ": --edge-scale: '' is not a valid floating point value (run stopped in edge_map)\n"},
        {"--jobs=0 " + Quoted(sample), 2, 0, "plate-localize: --jobs needs a whole number"},
        {"", 2, 0, "plate-localize: no image given\n"},
        {"--help", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const Process p = RunProgram(dir, c.arguments);
        EXPECT_EQ(p.status, c.status) << c.arguments << "\n" << p.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(p.err, "") << c.arguments;
        } else {
            EXPECT_EQ(p.err.rfind(c.errStart, 0), 0u) << c.arguments << "\n" << p.err;
        }
        // Standard error is no terminal here, so no progress bar may appear.
        EXPECT_EQ(p.err.find('\r'), std::string::npos) << c.arguments;
        if (c.arguments == "--help") {
            EXPECT_NE(p.out.find("Exit status"), std::string::npos);
            continue;
        }
        std::size_t lines = 0;
        // Counts line ends, stepping past each one found; a last line without its newline would
        // not count.
        for (std::size_t at = 0; (at = p.out.find('\n', at)) != std::string::npos; ++at) ++lines;
        EXPECT_EQ(lines, c.jsonLines) << c.arguments;
        if (lines) {
            EXPECT_EQ(p.out.rfind("{\"input\":", 0), 0u) << p.out;
        }
        if (c.arguments.find(Quoted(spaced)) != std::string::npos) {
            EXPECT_EQ(p.out.rfind("{\"input\":\"" + spaced + "\"", 0), 0u) << p.out;
            // The test never creates this folder, so the run must have.
            EXPECT_EQ(fs::file_size(dir / "out dir" / "車牌 -1.bmp"), 331830u);
        }
    }
}

}  // namespace
}  // namespace plate::cli
