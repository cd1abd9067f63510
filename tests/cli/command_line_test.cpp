// The command line end to end, inside the test process: JSON lines, result files, dumps, exit
// statuses, and bad pictures among good ones. Expected values come from running the engine on
// the same frame directly.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>

#include "cli/localize/plane_views.h"
#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/byte_order.h"
#include "picture/frame_scaler.h"
#include "picture/png_codec.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

// Everything a direct run of the engine on a frame shows.
struct DirectRun : StageObserver {
    PlateCandidate best, second;
    CandidateWindows windows;
    BlockGrid count, density;
    DoublePlane gray, normalized, edges, filtered, result;
    ColorFrame resultImage;

    // The engine runs once, here, with the host's parameters left as they are, so the values fit
    // command lines that do not change the parameters. The overrides below copy each stage while
    // the run is under way; the drawn image is taken from the host afterwards.
    explicit DirectRun(const ColorFrame& frame) {
        MemoryHost host;
        host.source = frame;
        LocalizationEngine engine;
        engine.run(host, this);
        resultImage = host.resultImage;
    }
    // Of the two planes handed over, only the second, the gray one, is kept.
    void luminanceDone(const double*, const double* g) override { gray.assign(g, g + PlaneSize); }
    void normalizationDone(const double* n) override { normalized.assign(n, n + PlaneSize); }
    void edgeMapDone(const double* w) override { edges.assign(w, w + PlaneSize); }
    void chainFilterDone(const double* w) override { filtered.assign(w, w + PlaneSize); }
    // The grids hold GridSize integers, one per block, unlike the planes of PlaneSize doubles.
    void candidatesDone(const std::int32_t* c, const std::int32_t* d, const PlateCandidate& b,
                        const PlateCandidate& s) override {
        count.assign(c, c + GridSize);
        density.assign(d, d + GridSize);
        best = b;
        second = s;
    }
    void resultImageDone(const double* w, const CandidateWindows& ws) override {
        result.assign(w, w + PlaneSize);
        windows = ws;
    }
};

// A JSON array of integers, written as the command line writes it.
template <typename... Numbers>
std::string Array(Numbers... numbers) {
    // Each number brings a comma, and the last comma becomes the closing bracket: 1 and 2 give
    // "[1,2," and then "[1,2]". At least one number is needed, or the opening bracket itself would
    // be overwritten.
    std::string text = "[";
    ((text += std::to_string(numbers), text += ','), ...);
    text.back() = ']';
    return text;
}

// The order of the numbers must be that of the JSON fields best and second: score, column, row.
std::string Triple(const PlateCandidate& c) { return Array(c.score, c.column, c.row); }

// Callers pass windows already clipped to the frame, as the JSON gives them.
std::string Box(const PixelWindow& w) { return Array(w.x0, w.y0, w.x1, w.y1); }

// Each test gets its own fixture object, and with it newly written input files: the sample scene
// as PNG and as BMP, and a black picture. All are 384 x 288, so their own pixels are also the
// frame's pixels.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = MakeSampleScene();
        samplePng = (dir / "sample.png").string();
        sampleBmp = (dir / "sample.bmp").string();
        blackPng = (dir / "black.png").string();
        WriteBytes(samplePng, picture::EncodePng(scene));
        WriteBytes(sampleBmp, picture::EncodeBmp(scene));
        WriteBytes(blackPng, picture::EncodePng(picture::RgbImage(384, 288)));
    }

    TempDir dir;
    picture::RgbImage scene;
    std::string samplePng, sampleBmp, blackPng;
};

TEST_F(CommandLine, OneLinePerPictureWithTheEnginesFindings) {
    // The scene goes through the same fitting to the frame as a picture given on the command line;
    // without that the findings could not be compared.
    const DirectRun direct(picture::ScaleToFrame(scene));
    const Outcome run = RunCli({samplePng, sampleBmp});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& line = run.lines[i];
        // The PNG comes first, then the BMP. Both formats keep the pixels exactly, so one direct
        // run serves for both lines.
        EXPECT_EQ(Field(line, "input"), "\"" + std::string(i ? sampleBmp : samplePng) + "\"");
        EXPECT_EQ(Field(line, "size"), "[384,288]");
        EXPECT_EQ(Field(line, "best"), Triple(direct.best));
        EXPECT_EQ(Field(line, "second"), Triple(direct.second));
        const std::string windows = "[" + Box(direct.windows.first.clippedToFrame()) + "," +
                                    Box(direct.windows.second.clippedToFrame()) + "]";
        EXPECT_EQ(Field(line, "frame_windows"), windows);
        EXPECT_EQ(Field(line, "image_windows"), windows);  // frame-sized: the same pixels
        EXPECT_EQ(Field(line, "error"), "null");
        EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"");
    }
}

TEST_F(CommandLine, LargerPicturesReportWindowsInTheirOwnPixels) {
    // Each pixel doubled: the box average gives back the very same frame, so the same windows,
    // and in the picture they cover twice the coordinates.
    const std::string big = (dir / "big.png").string();
    WriteBytes(big, picture::EncodePng(Enlarged(scene, 2, 2)));
    const DirectRun direct(picture::ScaleToFrame(scene));
    const Outcome run = RunCli({big});
    ASSERT_EQ(run.status, 0) << run.err;
    const PixelWindow first = direct.windows.first.clippedToFrame();
    const PixelWindow second = direct.windows.second.clippedToFrame();
    // The right and bottom edges belong to the window, hence the + 1: frame pixel 10 covers
    // picture pixels 20 and 21, so a left edge at 10 becomes 20 and a right edge at 10 becomes 21.
    const auto doubled = [](const PixelWindow& w) {
        return PixelWindow{2 * w.x0, 2 * w.y0, 2 * w.x1 + 1, 2 * w.y1 + 1};
    };
    EXPECT_EQ(Field(run.lines[0], "size"), "[768,576]");
    EXPECT_EQ(Field(run.lines[0], "frame_windows"), "[" + Box(first) + "," + Box(second) + "]");
    EXPECT_EQ(Field(run.lines[0], "image_windows"),
              "[" + Box(doubled(first)) + "," + Box(doubled(second)) + "]");
}

TEST_F(CommandLine, ResultBmpHoldsTheDrawnResultImage) {
    const DirectRun direct(picture::ScaleToFrame(scene));
    const fs::path result = dir / "result.bmp";
    const Outcome run = RunCli({"--result", result.string(), samplePng});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::uint8_t> bytes = ReadBytes(result);
    // 54 bytes of headers and 288 rows of 384 x 3 = 1152 bytes make 331830. A row's length is a
    // multiple of four, so the rows carry no padding. The check has to stop the test, as the reads
    // below rely on this length.
    ASSERT_EQ(bytes.size(), 331830u);
    // The header fields read here are the offset of the pixels, the height and the bits per pixel.
    EXPECT_EQ(picture::ReadLe32(&bytes[10]), 54u);
    EXPECT_EQ(picture::ReadLe32(&bytes[22]), 288u);  // positive: bottom-up
    EXPECT_EQ(picture::ReadLe16(&bytes[28]), 24u);
    // Counts the pixels that are not white. If the direct run drew nothing either, two blank
    // images would match, and only this count would show it.
    std::size_t windowPixels = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x) {
            // The rows lie bottom-up, so y = 0 is stored as row 287. Each pixel is blue, green,
            // red, which is why the colour is put together from p[2], p[1] and p[0].
            const std::uint8_t* p = &bytes[54 + std::size_t(287 - y) * 1152 + std::size_t(x) * 3];
            const ColorValue expected = direct.resultImage[PixelIndex(x, y)];
            ASSERT_EQ(MakeColor(p[2], p[1], p[0]), expected) << x << "," << y;
            windowPixels += expected != MakeColor(255, 255, 255);
        }
    EXPECT_GT(windowPixels, 1000u) << "the result shows no window at all";
}

TEST_F(CommandLine, ResultPngHoldsTheSameImage) {
    const DirectRun direct(picture::ScaleToFrame(scene));
    // The capital extension must choose PNG just as the small one does. The option is joined to
    // its value with an equals sign here, while the BMP test passes the two as separate arguments.
    const fs::path result = dir / "result.PNG";
    ASSERT_EQ(RunCli({"--result=" + result.string(), samplePng}).status, 0);
    const std::vector<std::uint8_t> bytes = ReadBytes(result);
    // The length comes first, so that the signature bytes can be read at all.
    ASSERT_TRUE(bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G');
    const picture::RgbImage image = picture::DecodePng(bytes);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x)
            ASSERT_EQ(FrameColor(image, x, y), direct.resultImage[PixelIndex(x, y)]);
}

// Four inputs that cannot be decoded stand among three good ones. Each gets its line at its own
// place, the good ones after it are still run, and the exit status is 1 for the whole call.
TEST_F(CommandLine, BadFilesAmongGoodOnesGetTheirOwnLines) {
    WriteBytes(dir / "notes.txt", {'h', 'e', 'l', 'l', 'o'});
    WriteBytes(dir / "empty.png", {});
    std::vector<std::uint8_t> cut = picture::EncodePng(scene);
    // Half the file ends inside the IDAT chunk. The byte counts in the expected message follow
    // from the encoded length of this scene, so a change to the scene or to the PNG encoder
    // changes them too.
    cut.resize(cut.size() / 2);
    WriteBytes(dir / "cut.png", cut);
    const struct {
        std::string input;
        std::string error;  // empty: completes
    } cases[] = {
        {samplePng, ""},
        {(dir / "notes.txt").string(), "not a PNG, JPEG or BMP image"},
        {(dir / "missing.jpg").string(), "cannot open: No such file or directory"},
        {sampleBmp, ""},
        {(dir / "empty.png").string(), "empty file, not an image"},
        {(dir / "cut.png").string(),
         "damaged PNG file: file is truncated (chunk IDAT claims 8192 bytes, 5205 are left)"},
        {blackPng, ""},
    };
    std::vector<std::string> arguments;
    for (const auto& c : cases) arguments.push_back(c.input);
    const Outcome run = RunCli(arguments, 3);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), std::size(cases));
    std::size_t failures = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& line = run.lines[i];
        EXPECT_EQ(Field(line, "input"), "\"" + cases[i].input + "\"");
        if (cases[i].error.empty()) {
            EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"") << line;
            EXPECT_EQ(Field(line, "error"), "null");
        } else {
            ++failures;
            EXPECT_EQ(Field(line, "error"), "\"" + cases[i].error + "\"");
            EXPECT_EQ(Field(line, "stopped_in"), "\"read\"");
            // A picture that was not decoded has neither a size nor findings, so these fields are
            // there but null.
            EXPECT_EQ(Field(line, "size"), "null");
            EXPECT_EQ(Field(line, "best"), "null");
            EXPECT_NE(
                run.err.find("plate-localize: " + cases[i].input + ": " + cases[i].error + "\n"),
                std::string::npos)
                << run.err;
        }
    }
    // One message per failure on standard error, nothing else.
    EXPECT_EQ(std::size_t(std::count(run.err.begin(), run.err.end(), '\n')), failures);
}

// The command line does not reject a bad parameter text up front; the text fails in the stage that
// converts it. So a bad standard reference stops the run before there are candidates, while a bad
// plate width stops it in the result image, with best and second already found.
TEST_F(CommandLine, ParameterTextsReachTheEngineAsTyped) {
    struct Case {
        std::vector<std::string> options;
        bool black;         // the black frame, which has no edge pixel
        std::string error;  // "null" or the JSON string
        std::string stoppedIn;
        bool candidates;  // best and second present
        int status;
    };
    // Some neighbours differ only in a detail. "1,5" fails until the comma is made the decimal
    // separator. Blanks around a floating point number are accepted, but a blank after an integer
    // is not. The same bad chain limits that stop the sample scene let the black frame complete,
    // because no edge pixel asks for them.
    const Case cases[] = {
        {{"--std-reference=abc"},
         false,
         "\"'abc' is not a valid floating point value\"",
         "parameters",
         false,
         1},
        {{"--gain-peak="},
         false,
         "\"'' is not a valid floating point value\"",
         "parameters",
         false,
         1},
        {{"--std-reference=1E400"}, false, "\"Floating point overflow\"", "parameters", false, 1},
        {{"--edge-scale="},
         false,
         "\"'' is not a valid floating point value\"",
         "edge_map",
         false,
         1},
        {{"--edge-scale=1,5"},
         false,
         "\"'1,5' is not a valid floating point value\"",
         "edge_map",
         false,
         1},
        {{"--edge-scale=1,5", "--decimal-separator=,"}, false, "null", "completed", true, 0},
        {{"--edge-scale", " 1.0 "}, false, "null", "completed", true, 0},
        {{"--chain-max=abc"},
         false,
         "\"'abc' is not a valid integer value\"",
         "chain_filter",
         false,
         1},
        {{"--chain-min=10 "},
         false,
         "\"'10 ' is not a valid integer value\"",
         "chain_filter",
         false,
         1},
        {{"--chain-min=$A"}, false, "null", "completed", true, 0},
        {{"--chain-min=abc", "--chain-max=abc"}, true, "null", "completed", true, 0},
        {{"--plate-width=abc"},
         true,
         "\"'abc' is not a valid integer value\"",
         "result_image",
         true,
         1},
        {{"--plate-height=-8"}, false, "null", "completed", true, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(c.black ? blackPng : samplePng);
        const Outcome run = RunCli(arguments);
        const std::string label = c.options[0];
        ASSERT_EQ(run.lines.size(), 1u) << label;
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(Field(run.lines[0], "error"), c.error) << label;
        EXPECT_EQ(Field(run.lines[0], "stopped_in"), "\"" + c.stoppedIn + "\"") << label;
        EXPECT_EQ(Field(run.lines[0], "best") != "null", c.candidates) << label;
        // Windows need a completed run, whereas the candidates are already there when a run stops
        // in the result image.
        const bool windows = c.stoppedIn == "completed";
        EXPECT_EQ(Field(run.lines[0], "frame_windows") != "null", windows) << label;
        // The overflow of 1E400 is the one failure here without these words, so it takes the
        // second branch, where the message starts with the stage and names no option.
        if (c.status != 0 && c.error.find("is not a valid") != std::string::npos) {
            // A text that does not convert: its option comes first.
            EXPECT_NE(run.err.find(": --"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("(run stopped in " + c.stoppedIn + ")\n"), std::string::npos)
                << run.err;
        } else if (c.status != 0) {
            EXPECT_NE(run.err.find("run stopped in " + c.stoppedIn + ": "), std::string::npos)
                << run.err;
        }
    }
}

// A negative size is not an error: the run completes with status 0. Both windows are then empty,
// which the JSON shows as null in each one's place, and the result image stays white.
TEST_F(CommandLine, NegativePlateSizeGivesNullWindowsAndAWhiteResult) {
    const fs::path result = dir / "white.bmp";
    const Outcome run = RunCli({"--plate-width=-8", "--result", result.string(), samplePng});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Field(run.lines[0], "frame_windows"), "[null,null]");
    EXPECT_EQ(Field(run.lines[0], "image_windows"), "[null,null]");
    const std::vector<std::uint8_t> bytes = ReadBytes(result);
    ASSERT_EQ(bytes.size(), 331830u);
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 54, bytes.end(), [](std::uint8_t b) { return b == 255; }));
}

// The text "x" fails in the edge map, before there is an image to draw, so not even an empty file
// may appear.
TEST_F(CommandLine, StoppedRunWritesNoResultImage) {
    const fs::path result = dir / "none.bmp";
    const Outcome run = RunCli({"--edge-scale=x", "--result", result.string(), samplePng});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(result));
}

// The engine's run completes, so stopped_in still says so; the failed write shows in error, on
// standard error and in the exit status. For a single picture the missing parent folder is not
// created, unlike the nested result folder for several pictures.
TEST_F(CommandLine, UnwritableResultIsAnErrorOfThatPicture) {
    const fs::path result = dir / "no-such-folder" / "r.bmp";
    const Outcome run = RunCli({"--result", result.string(), samplePng});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Field(run.lines[0], "stopped_in"), "\"completed\"");
    EXPECT_EQ(Field(run.lines[0], "error"),
              "\"cannot create file " + result.string() + ": No such file or directory\"");
    EXPECT_NE(run.err.find("cannot create file"), std::string::npos);
}

TEST_F(CommandLine, SeveralPicturesFillResultAndDumpFolders) {
    fs::create_directory(dir / "other");
    // The same file name in a second folder. Outputs are named after the input's base name, so
    // this one would overwrite the first; it gets its place among the inputs added instead, and as
    // third input becomes "sample-3".
    const std::string again = (dir / "other" / "sample.png").string();
    fs::copy_file(samplePng, again);
    const fs::path results = dir / "results" / "nested";
    const fs::path dumps = dir / "dumps";
    // The edge scale stands after the pictures and still applies to all three.
    const Outcome run = RunCli({"--result", results.string(), "--dump-stages", dumps.string(),
                                samplePng, blackPng, again, "--edge-scale=bad"});
    EXPECT_EQ(run.status, 1);  // the bad edge scale stops every run
    ASSERT_EQ(run.lines.size(), 3u);
    // Stopped runs write no result image, but the stages they finished are dumped.
    EXPECT_TRUE(fs::is_directory(results));
    EXPECT_TRUE(fs::is_empty(results));
    for (const char* name : {"sample", "black", "sample-3"}) {
        // Gray and normalized planes are finished before the edge map, where the bad scale stops
        // the run, so these two exist and the edges do not.
        EXPECT_TRUE(fs::exists(dumps / name / "gray.f64")) << name;
        EXPECT_TRUE(fs::exists(dumps / name / "normalized.png")) << name;
        EXPECT_FALSE(fs::exists(dumps / name / "edges.f64")) << name;
    }

    // The result folder is left from the first run, so this also shows that an existing folder is
    // accepted.
    const Outcome good = RunCli({"--result", results.string(), samplePng, blackPng, again});
    ASSERT_EQ(good.status, 0) << good.err;
    for (const char* name : {"sample.bmp", "black.bmp", "sample-3.bmp"})
        EXPECT_EQ(fs::file_size(results / name), 331830u) << name;
    // The two inputs are copies of one file, so their results must be equal byte for byte.
    EXPECT_EQ(ReadBytes(results / "sample.bmp"), ReadBytes(results / "sample-3.bmp"));
}

// With several pictures the result path has to be a folder, and an existing file cannot become
// one. This ends the call with status 2 and without a single JSON line, not as an error of each
// picture.
TEST_F(CommandLine, ResultFolderThatIsAFileIsAUsageError) {
    WriteBytes(dir / "taken", {1});
    const Outcome run = RunCli({"--result", (dir / "taken").string(), samplePng, blackPng});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("is a file, but several pictures need a folder"), std::string::npos);
}

// Little-endian raw planes: the exact bits of the engine's doubles and integers.
template <typename T>
std::vector<T> ReadRaw(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    // Bytes after the last whole value are dropped without notice, so callers check the file's
    // size first.
    std::vector<T> values(bytes.size() / sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if constexpr (sizeof(T) == 8) {
            std::uint64_t bits = 0;
            // Goes from the last byte, the most significant one, down to the first. The result
            // therefore does not depend on the byte order of the machine that runs the test.
            for (int b = 7; b >= 0; --b) bits = (bits << 8) | bytes[i * 8 + std::size_t(b)];
            values[i] = std::bit_cast<T>(bits);
        } else {
            values[i] = static_cast<T>(picture::ReadLe32(&bytes[i * 4]));
        }
    }
    return values;
}

TEST_F(CommandLine, DumpHoldsEveryIntermediateBitForBit) {
    const DirectRun direct(picture::ScaleToFrame(scene));
    const fs::path dumps = dir / "dump";
    ASSERT_EQ(RunCli({"--dump-stages", dumps.string(), samplePng}).status, 0);
    const struct {
        const char* name;
        const DoublePlane& plane;
    } planes[] = {{"gray", direct.gray},
                  {"normalized", direct.normalized},
                  {"edges", direct.edges},
                  {"filtered", direct.filtered},
                  {"result", direct.result}};
    for (const auto& p : planes) {
        const fs::path raw = dumps / (std::string(p.name) + ".f64");
        // This must stop the test: the comparison below reads PlaneSize * 8 bytes from the values,
        // and a shorter file would take it past their end.
        ASSERT_EQ(fs::file_size(raw), PlaneSize * 8) << p.name;
        const std::vector<double> values = ReadRaw<double>(raw);
        // Compares bits, not numbers: 0.0 and -0.0 are equal as doubles but differ here, while a
        // NaN with the same bits passes.
        EXPECT_EQ(std::memcmp(values.data(), p.plane.data(), PlaneSize * 8), 0) << p.name;
        const picture::RgbImage view =
            picture::DecodePng(ReadBytes(dumps / (std::string(p.name) + ".png")));
        EXPECT_EQ(view.width, 384);
        EXPECT_EQ(view.height, 288);
    }
    for (const auto& [name, grid] :
         {std::pair{"count", &direct.count}, std::pair{"density", &direct.density}}) {
        const fs::path raw = dumps / (std::string(name) + ".i32");
        ASSERT_EQ(fs::file_size(raw), GridSize * 4) << name;
        EXPECT_EQ(ReadRaw<std::int32_t>(raw), *grid) << name;
        EXPECT_TRUE(fs::exists(dumps / (std::string(name) + ".png")));
    }
    // The views show what a person tuning the parameters expects to see.
    const picture::RgbImage gray = picture::DecodePng(ReadBytes(dumps / "gray.png"));
    const picture::RgbImage edges = picture::DecodePng(ReadBytes(dumps / "filtered.png"));
    const picture::RgbImage frame = picture::DecodePng(ReadBytes(dumps / "frame.png"));
    const picture::RgbImage result = picture::DecodePng(ReadBytes(dumps / "result.png"));
    // Every seventh row and every fifth column give 42 x 77 points, enough to tell a wrong or
    // shifted view.
    for (int y = 0; y < 288; y += 7)
        for (int x = 0; x < 384; x += 5) {
            const std::size_t i = PixelIndex(x, y);
            ASSERT_EQ(gray.at(x, y)[0], GrayView(direct.gray.data())[i]);
            // This view has two levels only: black where the filter left zero, white for anything
            // else.
            ASSERT_EQ(edges.at(x, y)[0], direct.filtered[i] == 0.0 ? 0 : 255);
            // The scene already has the frame's size, so fitting it leaves its pixels as they are.
            ASSERT_EQ(FrameColor(frame, x, y), FrameColor(scene, x, y));
            ASSERT_EQ(FrameColor(result, x, y), direct.resultImage[i]);
        }
}

TEST_F(CommandLine, OutputDoesNotDependOnTheNumberOfJobs) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 6; ++i) {
        // The scene shifted sideways by a few pixels each time, so every run finds its own windows.
        picture::RgbImage shifted(384, 288);
        // Column x comes from column x + 9 * i, so picture 1 shows the scene 9 pixels further left
        // and picture 5 shows it 45 further left. The columns pushed out on the left come back in
        // on the right.
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x)
                std::copy_n(scene.at((x + 9 * i) % 384, y), 3, shifted.at(x, y));
        inputs.push_back((dir / ("shift" + std::to_string(i) + ".png")).string());
        WriteBytes(inputs.back(), picture::EncodePng(shifted));
    }
    // The missing file goes in third, between good pictures, so the order of error lines and
    // messages is compared as well. It is added before the two argument lists are copied, so both
    // runs get the same seven inputs.
    inputs.insert(inputs.begin() + 2, (dir / "missing.png").string());
    std::vector<std::string> one = inputs, four = inputs;
    one.insert(one.begin(), "--jobs=1");
    four.insert(four.begin(), "--jobs=4");
    const Outcome serial = RunCli(one), parallel = RunCli(four);
    EXPECT_EQ(serial.status, 1);
    EXPECT_EQ(parallel.status, 1);
    // The texts are compared as a whole, order included. This works because EngineLines turns the
    // timing off; measured times would differ from run to run.
    EXPECT_EQ(serial.out, parallel.out);
    EXPECT_EQ(serial.err, parallel.err);
    ASSERT_EQ(serial.lines.size(), inputs.size());
    std::set<std::string> distinct;
    for (const std::string& line : serial.lines) distinct.insert(Field(line, "frame_windows"));
    // The missing file adds at most one value of its own, so more than three means that at least
    // three of the scenes gave different windows.
    EXPECT_GT(distinct.size(), 3u) << "the shifted scenes should not all give the same windows";
}

TEST_F(CommandLine, HelpUsageErrorsAndSample) {
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: plate-localize [options] INPUT...", 0), 0u);
    EXPECT_EQ(help.err, "");

    // The picture is a good one, yet no line is printed for it: an unknown option ends the call
    // before any report.
    const Outcome wrong = RunCli({"--frobnicate", samplePng});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err,
              "plate-localize: unknown option '--frobnicate'\n"
              "Try 'plate-localize --help' for more information.\n");

    // Without an input the call writes the sample, prints nothing and succeeds. The extension
    // chooses the format, and the file must equal what the encoder makes of the same scene.
    for (const char* name : {"made.png", "made.bmp"}) {
        const fs::path made = dir / name;
        const Outcome sample = RunCli({"--make-sample", made.string()});
        EXPECT_EQ(sample.status, 0) << name;
        EXPECT_EQ(sample.out, "") << name;
        const std::vector<std::uint8_t> bytes = ReadBytes(made);
        EXPECT_EQ(bytes, std::string(name).ends_with(".png") ? picture::EncodePng(scene)
                                                             : picture::EncodeBmp(scene));
    }
    // The sample is written before the pictures are read, so it can be one of them.
    const fs::path fresh = dir / "fresh.png";
    const Outcome both = RunCli({"--make-sample=" + fresh.string(), fresh.string()});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.lines.size(), 1u);
}

}  // namespace
}  // namespace plate::cli
