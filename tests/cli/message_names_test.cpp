// File names in the messages on standard error are escaped as in the JSON lines, so that a name
// cannot forge a message line or send escape sequences to the terminal; a list line holding a
// NUL byte names no file and gets an error line of its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/evaluate/evaluate_command.h"
#include "cli_run.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

TEST(MessageNames, ControlCharactersInNamesAreEscaped) {
    TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        std::string name;   // a missing picture's file name
        std::string shown;  // how the message shows it
    };
    const Case cases[] = {
        {"two\nplate-localize: forged.png", "two\\nplate-localize: forged.png"},
        {"clear\x1b[2J.png", "clear\\u001b[2J.png"},
        {"tab\tand\rreturn.png", "tab\\tand\\rreturn.png"},
        {"bell\a.png", "bell\\u0007.png"},
        {"back\\slash.png", "back\\\\slash.png"},
        {"plain name.png", "plain name.png"},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        const Outcome run = RunCli({"--jobs=1", path});
        EXPECT_EQ(run.status, 1) << c.shown;
        EXPECT_EQ(run.err, "plate-localize: " + folder + "/" + c.shown +
                               ": cannot open: No such file or directory\n");
        ASSERT_EQ(run.lines.size(), 1u) << c.shown;
        EXPECT_EQ(Field(run.lines[0], "input"), "\"" + folder + "/" + c.shown + "\"");
    }
}

TEST(MessageNames, EvaluatorEscapesNamesToo) {
    TempDir dir;
    const std::string folder = dir.path().string();
    WriteBytes(dir / "new\nline.png", picture::EncodePng(MakeSampleScene()));  // no annotation
    std::ostringstream out, err;
    EXPECT_EQ(RunEvaluateCommand({folder}, Console{out, err, false, 1}), 1);
    // The message, then the summary, which goes to standard error as well.
    const std::string message = "plate-evaluate: " + folder + "/new\\nline.png: no annotation " +
                                folder + "/new\\nline.txt\n";
    EXPECT_EQ(err.str().substr(0, message.size()), message);
    EXPECT_EQ(err.str().substr(message.size()).rfind("localizer: characters\n", 0), 0u)
        << err.str();
}

TEST(MessageNames, AListLineHoldingANulByteIsAnErrorLine) {
    TempDir dir;
    const std::string good = (dir / "good.png").string();
    WriteBytes(good, picture::EncodePng(MakeSampleScene()));
    // Up to the NUL the line names a picture that exists; the line as a whole names none.
    const std::string list = good + std::string(1, '\0') + "x.png\n" + good + "\n";
    const Outcome run = RunCli({"--jobs=2", "--files-from=-"}, 2, list);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(Field(run.lines[0], "input"), "\"" + good + "\\u0000x.png\"");
    EXPECT_EQ(Field(run.lines[0], "error"), "\"the file name holds a NUL byte\"");
    EXPECT_EQ(Field(run.lines[0], "stopped_in"), "\"read\"");
    EXPECT_EQ(Field(run.lines[1], "stopped_in"), "\"completed\"");
    EXPECT_EQ(run.err,
              "plate-localize: " + good + "\\u0000x.png: the file name holds a NUL byte\n");
}

}  // namespace
}  // namespace plate::cli
