// Parameter texts end to end: a plate width that no window row needs cannot stop a run, and the
// program's own default texts follow the chosen decimal separator while the user's stay as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool scene;             // the sample scene, else a black frame (no edge blocks at all)
    const char* error;      // the JSON error field
    const char* stoppedIn;  // the JSON stopped_in field
};

TEST(ParameterTexts, AreConvertedOnlyWhereNeededWithTheChosenSeparator) {
    TempDir dir;
    const std::string scene = (dir / "scene.png").string(), black = (dir / "black.png").string();
    WriteBytes(scene, picture::EncodePng(MakeSampleScene()));
    WriteBytes(black, picture::EncodePng(picture::RgbImage(384, 288)));
    const Case cases[] = {
        // Windows of no rows: the width is never needed.
        {"height_-2", {"--plate-height=-2", "--plate-width=abc"}, false, "null", "completed"},
        {"height_-8_empty_width",
         {"--plate-height=-8", "--plate-width="},
         false,
         "null",
         "completed"},
        // One row, or the usual twenty: the width is needed at each row's start.
        {"height_-1",
         {"--plate-height=-1", "--plate-width=abc"},
         false,
         "\"'abc' is not a valid integer value\"",
         "result_image"},
        {"height_20",
         {"--plate-height=20", "--plate-width=abc"},
         false,
         "\"'abc' is not a valid integer value\"",
         "result_image"},
        // The defaults written with a comma; the user's texts as given.
        {"comma_defaults", {"--decimal-separator=,"}, true, "null", "completed"},
        {"comma_given", {"--decimal-separator=,", "--edge-scale=1,5"}, true, "null", "completed"},
        {"point_given_with_comma",
         {"--decimal-separator=,", "--edge-scale=1.0"},
         true,
         "\"'1.0' is not a valid floating point value\"",
         "edge_map"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(c.scene ? scene : black);
        const Outcome run = RunCli(arguments);
        ASSERT_EQ(run.lines.size(), 1u) << c.name << "\n" << run.err;
        EXPECT_EQ(Field(run.lines[0], "error"), c.error) << c.name;
        EXPECT_EQ(Field(run.lines[0], "stopped_in"), std::string("\"") + c.stoppedIn + "\"")
            << c.name;
        EXPECT_EQ(run.status, std::string(c.error) == "null" ? 0 : 1) << c.name;
    }
}

TEST(ParameterTexts, CommaDefaultsGiveTheSameRunAsPointDefaults) {
    TempDir dir;
    const std::string scene = (dir / "scene.png").string();
    WriteBytes(scene, picture::EncodePng(MakeSampleScene()));
    const Outcome point = RunCli({scene});
    const Outcome comma = RunCli({"--decimal-separator=,", scene});
    ASSERT_EQ(point.status, 0) << point.err;
    EXPECT_EQ(comma.out, point.out);
}

}  // namespace
}  // namespace plate::cli
