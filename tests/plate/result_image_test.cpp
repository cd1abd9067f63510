/*
 * Tests the stage of a run that turns two candidate blocks into a picture of the plate. WindowsFor
 * converts the size texts and places two pixel windows, FillWhite blanks the work plane,
 * CopyWindow copies the frame's colour values into it, and DrawResultImage shows them as grays.
 * The earlier tests call these steps directly, with pattern frames where pixels are needed. The
 * later ones run a LocalizationEngine on a frame built to yield no candidate, and check both a
 * completed run and one stopped by a size text that does not convert.
 */
#include "plate/result_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "plane_builders.h"
#include "plate/errors.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"

namespace plate {
namespace {

using namespace test_planes;

// (x0, y0, x1, y1), printable by the test framework.
std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t> Bounds(const PixelWindow& w) {
    return {w.x0, w.y0, w.x1, w.y1};
}

// The last column and row lie before the first, which is what makes a window with inclusive bounds
// empty; {0, 0, 0, 0} would be one pixel.
const PixelWindow None{0, 0, -1, -1};

bool Inside(const PixelWindow& w, int x, int y) {
    return !w.empty() && x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1;
}

// A frame whose every colour is distinct from white and whose colour value is never 255.
ColorValue PatternColor(int x, int y) {
    // Blue is at least 1, which puts the value at 65536 or more, far from the 255.0 that stands
    // for white in the work plane. Red runs from 0 to 250, so the gray drawn from it is never
    // white either.
    return MakeColor(unsigned(x + 3 * y) % 251u, unsigned(x) % 256u, 1u + unsigned(x + y) % 200u);
}

// Reads a pattern frame and reports any read outside the frame.
class CheckedFrame : public FrameReader {
  public:
    // A read outside the frame is recorded as a failure but still answered, so the copy goes on
    // and the test can list wrong pixels as well.
    ColorValue pixel(int x, int y) const override {
        if (x < 0 || x >= FrameWidth || y < 0 || y >= FrameHeight)
            ADD_FAILURE() << "pixel read outside the frame at " << Pixel{x, y};
        return PatternColor(x, y);
    }
};

// ---------------------------------------------------------------------------------------------
// The two windows: the first centred on the left edge of BestCandidate's block, the second
// starting there; both from the top edge of the block, 2 x (size / 2) + 1 pixels across.

struct WindowCase {
    const char* name;
    PlateCandidate best, second;
    const char* widthText;
    const char* heightText;
    PixelWindow first, secondWindow;        // as placed, bounds included
    PixelWindow firstInside, secondInside;  // the part inside the frame
};

// The test framework finds this by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class CandidateWindowTest : public testing::TestWithParam<WindowCase> {
  protected:
    // The parameters keep a pointer to the log, so the log is declared first and outlives them.
    // The texts are converted inside WindowsFor, not when the parameters are made.
    CandidateWindows Windows() {
        const WindowCase& c = GetParam();
        ConversionLog log;
        LazyInt PlateWidth = log.parameter(ParameterField::Edit4, c.widthText);
        LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
        return WindowsFor(c.best, c.second, PlateWidth, PlateHeight);
    }
};

TEST_P(CandidateWindowTest, PlacesBothWindows) {
    const WindowCase& c = GetParam();
    const CandidateWindows windows = Windows();
    EXPECT_EQ(Bounds(windows.first), Bounds(c.first));
    EXPECT_EQ(Bounds(windows.second), Bounds(c.secondWindow));
    for (const auto& [window, inside] :
         {std::pair{windows.first, c.firstInside}, std::pair{windows.second, c.secondInside}}) {
        const PixelWindow clipped = window.clippedToFrame();
        // Emptiness is compared first because an empty result may carry other bounds than None;
        // the corners matter when something is left inside the frame.
        EXPECT_EQ(clipped.empty(), inside.empty());
        if (!inside.empty()) {
            EXPECT_EQ(Bounds(clipped), Bounds(inside));
        }
    }
}

TEST_P(CandidateWindowTest, CopiesTheFramePixelsInsideTheWindowsOntoWhite) {
    const WindowCase& c = GetParam();
    const CandidateWindows windows = Windows();
    DoublePlane work(PlaneSize, 7.0);  // whatever the edge map left
    const CheckedFrame frame;
    // White has to come first or it would wipe the copied pixels. The order of the two copies does
    // not matter: where the windows overlap, as in NoCandidate for columns 0 to 40, both write the
    // same frame value.
    FillWhite(work.data());
    CopyWindow(frame, windows.first, work.data());
    CopyWindow(frame, windows.second, work.data());
    int mismatches = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const bool copied = Inside(c.firstInside, x, y) || Inside(c.secondInside, x, y);
            // The plane holds the packed colour value as a double, not a gray level; the reduction
            // to gray belongs to DisplayColor.
            const double expected = copied ? double(PatternColor(x, y)) : 255.0;
            // Wrong pixels are all counted while messages stop after five, so a misplaced window
            // does not flood the output.
            if (work[PixelIndex(x, y)] != expected && ++mismatches <= 5)
                ADD_FAILURE() << "at " << Pixel{x, y} << ": " << work[PixelIndex(x, y)]
                              << " instead of " << expected;
        }
    EXPECT_EQ(mismatches, 0);
}

// The fields are score, column and row. Blocks are 8 pixels wide and high, so column 6, row 9
// starts at pixel (48, 72) and column 36, row 29 at (288, 232).
const PlateCandidate Best6x9{2, 6, 9};
const PlateCandidate Second36x29{2, 36, 29};
// For 80 x 20 the halves are 40 and 10: the first window spans columns 48 - 40 = 8 to 48 + 40 = 88
// and rows 72 to 72 + 2 x 10 = 92, both ends included. The second starts at its own block's edge
// and ends at column 288 + 80 = 368.
const PixelWindow DefaultFirst{8, 72, 88, 92};
const PixelWindow DefaultSecond{288, 232, 368, 252};

// Halving truncates toward zero, which decides many of these cases: 81 gives 40 like 80, -1 and 1
// give 0 and thus one column, and -2 gives -1, so the first window runs from 49 to 47 and is
// empty. For Largest the second window ends at 288 + 2147483646, which does not fit 32 bits, so
// the bounds need 64-bit arithmetic. In LastBlock the second window starts at (376, 280) and keeps
// 8 columns and 8 rows inside the frame.
INSTANTIATE_TEST_SUITE_P(
    Windows, CandidateWindowTest,
    testing::Values(WindowCase{"Default80x20", Best6x9, Second36x29, "80", "20", DefaultFirst,
                               DefaultSecond, DefaultFirst, DefaultSecond},
                    WindowCase{"OddSizeAsEvenBelow", Best6x9, Second36x29, "81", "21", DefaultFirst,
                               DefaultSecond, DefaultFirst, DefaultSecond},
                    // No candidate: both windows at block (0, 0); the first half outside the frame.
                    WindowCase{"NoCandidate",
                               {},
                               {},
                               "80",
                               "20",
                               {-40, 0, 40, 20},
                               {0, 0, 80, 20},
                               {0, 0, 40, 20},
                               {0, 0, 80, 20}},
                    WindowCase{"LastBlock",
                               {1, 47, 35},
                               {1, 47, 35},
                               "80",
                               "20",
                               {336, 280, 416, 300},
                               {376, 280, 456, 300},
                               {336, 280, 383, 287},
                               {376, 280, 383, 287}},
                    WindowCase{"Small7x3",
                               {1, 20, 10},
                               {1, 40, 30},
                               "7",
                               "3",
                               {157, 80, 163, 82},
                               {320, 240, 326, 242},
                               {157, 80, 163, 82},
                               {320, 240, 326, 242}},
                    // Half sizes of 0: one column or one row.
                    WindowCase{"WidthMinus1",
                               Best6x9,
                               Second36x29,
                               "-1",
                               "20",
                               {48, 72, 48, 92},
                               {288, 232, 288, 252},
                               {48, 72, 48, 92},
                               {288, 232, 288, 252}},
                    WindowCase{"Width0",
                               Best6x9,
                               Second36x29,
                               "0",
                               "20",
                               {48, 72, 48, 92},
                               {288, 232, 288, 252},
                               {48, 72, 48, 92},
                               {288, 232, 288, 252}},
                    WindowCase{"Width1",
                               Best6x9,
                               Second36x29,
                               "1",
                               "20",
                               {48, 72, 48, 92},
                               {288, 232, 288, 252},
                               {48, 72, 48, 92},
                               {288, 232, 288, 252}},
                    WindowCase{"HeightMinus1",
                               Best6x9,
                               Second36x29,
                               "80",
                               "-1",
                               {8, 72, 88, 72},
                               {288, 232, 368, 232},
                               {8, 72, 88, 72},
                               {288, 232, 368, 232}},
                    WindowCase{"Height1",
                               Best6x9,
                               Second36x29,
                               "80",
                               "1",
                               {8, 72, 88, 72},
                               {288, 232, 368, 232},
                               {8, 72, 88, 72},
                               {288, 232, 368, 232}},
                    // Negative half sizes: the last column or row lies before the first.
                    WindowCase{"WidthMinus2",
                               Best6x9,
                               Second36x29,
                               "-2",
                               "20",
                               {49, 72, 47, 92},
                               {288, 232, 286, 252},
                               None,
                               None},
                    WindowCase{"WidthMinus8",
                               Best6x9,
                               Second36x29,
                               "-8",
                               "20",
                               {52, 72, 44, 92},
                               {288, 232, 280, 252},
                               None,
                               None},
                    WindowCase{"HeightMinus8",
                               Best6x9,
                               Second36x29,
                               "80",
                               "-8",
                               {8, 72, 88, 64},
                               {288, 232, 368, 224},
                               None,
                               None},
                    // The extremes of the integer range neither overflow nor wrap.
                    WindowCase{"Largest",
                               Best6x9,
                               Second36x29,
                               "2147483647",
                               "2147483647",
                               {48LL - 1073741823, 72, 48LL + 1073741823, 72LL + 2147483646},
                               {288, 232, 288LL + 2147483646, 232LL + 2147483646},
                               {0, 72, 383, 287},
                               {288, 232, 383, 287}},
                    WindowCase{"Smallest",
                               Best6x9,
                               Second36x29,
                               "-2147483648",
                               "-2147483648",
                               {48LL + 1073741824, 72, 48LL - 1073741824, 72LL - 2147483648LL},
                               {288, 232, 288LL - 2147483648LL, 232LL - 2147483648LL},
                               None,
                               None}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The window bounds convert PlateHeight first, then PlateWidth, unless the candidate search has
// converted them already.

struct OrderCase {
    const char* name;
    const char* widthText;
    const char* heightText;
    std::vector<ParameterField> convertedBefore;  // by the candidate search
    std::optional<std::string> message;
    std::vector<std::string> converted;  // all conversions, those made before included
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class WindowConversionTest : public testing::TestWithParam<OrderCase> {};

TEST_P(WindowConversionTest, HeightBeforeWidth) {
    const OrderCase& c = GetParam();
    ConversionLog log;
    LazyInt PlateWidth = log.parameter(ParameterField::Edit4, c.widthText);
    LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
    // The conditional yields the parameter itself, not a copy, so its converted value is kept and
    // WindowsFor does not convert it again. That is why WidthConvertedBySearch expects Edit4 once,
    // ahead of Edit5.
    for (ParameterField field : c.convertedBefore)
        (field == ParameterField::Edit4 ? PlateWidth : PlateHeight).get();
    // Stays empty when nothing is thrown, so one comparison covers both the message and its
    // absence.
    std::optional<std::string> message;
    try {
        const CandidateWindows windows = WindowsFor(Best6x9, Second36x29, PlateWidth, PlateHeight);
        EXPECT_EQ(Bounds(windows.first), Bounds(DefaultFirst));
    } catch (const ConversionError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.message);
    // The log notes a field before its text is parsed, so a conversion that fails is listed too:
    // BadWidthAfterHeight shows Edit5 and Edit4, while BadHeightStopsBeforeWidth ends at Edit5.
    EXPECT_EQ(log.converted(), c.converted);
}

using enum ParameterField;
// The message quotes the text that failed, so when w and h are both bad, naming h proves that the
// height was converted first.
INSTANTIATE_TEST_SUITE_P(
    Order, WindowConversionTest,
    testing::Values(
        OrderCase{"NeitherConvertedYet", "80", "20", {}, std::nullopt, {"Edit5", "Edit4"}},
        OrderCase{"BadWidthAfterHeight",
                  "abc",
                  "20",
                  {},
                  "'abc' is not a valid integer value",
                  {"Edit5", "Edit4"}},
        OrderCase{"BadHeightStopsBeforeWidth",
                  "80",
                  "abc",
                  {},
                  "'abc' is not a valid integer value",
                  {"Edit5"}},
        OrderCase{
            "BothBadReportsHeight", "w", "h", {}, "'h' is not a valid integer value", {"Edit5"}},
        OrderCase{"WidthConvertedBySearch", "80", "20", {Edit4}, std::nullopt, {"Edit4", "Edit5"}},
        OrderCase{"WidthConvertedBySearchBadHeight",
                  "80",
                  "abc",
                  {Edit4},
                  "'abc' is not a valid integer value",
                  {"Edit4", "Edit5"}},
        OrderCase{
            "BothConvertedBySearch", "80", "20", {Edit4, Edit5}, std::nullopt, {"Edit4", "Edit5"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The width is needed at the start of a window's row: with a height of -2 or less the windows
// have none, so a width that does not convert cannot stop them; with -1 they have one row.
TEST(WindowConversion, WidthThatDoesNotConvertStopsOnlyWindowsWithRows) {
    // A height of -2 halves to -1 and puts the last row before the first, so the bad width is not
    // needed; -1 halves to 0, leaves one row and needs it.
    const struct {
        const char* heightText;
        bool stops;
    } cases[] = {{"-2", false}, {"-3", false}, {"-2147483648", false},
                 {"-1", true},  {"0", true},   {"20", true}};
    for (const auto& c : cases) {
        ConversionLog log;
        LazyInt PlateWidth = log.parameter(ParameterField::Edit4, "abc");
        LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
        try {
            const CandidateWindows windows =
                WindowsFor(Best6x9, Second36x29, PlateWidth, PlateHeight);
            // Reached when nothing was thrown, so a case that should have stopped fails here; the
            // check in the handler covers the opposite mistake.
            EXPECT_FALSE(c.stops) << c.heightText;
            EXPECT_TRUE(windows.first.clippedToFrame().empty()) << c.heightText;
            EXPECT_TRUE(windows.second.clippedToFrame().empty()) << c.heightText;
        } catch (const ConversionError& e) {
            EXPECT_TRUE(c.stops) << c.heightText;
            EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Display colours: the gray of the low byte of the truncated value, which for a colour value is
// its red channel.

struct DisplayCase {
    const char* name;
    double value;
    ColorValue color;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayColorTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayColorTest, GrayOfTheLowByte) {
    EXPECT_EQ(DisplayColor(GetParam().value), GetParam().color);
}

// MakeColor(18, 52, 86) keeps red in the low byte, so the result is gray 18 whatever green and
// blue hold. The 255.0 of the background and a colour with red 255 both come out white, so the
// picture cannot tell them apart, though the work plane can.
INSTANTIATE_TEST_SUITE_P(
    Colors, DisplayColorTest,
    testing::Values(DisplayCase{"Background", 255.0, White}, DisplayCase{"BlackPixel", 0.0, Black},
                    DisplayCase{"RedChannelOnly", double(MakeColor(18, 52, 86)), Gray(18)},
                    DisplayCase{"RedFullIsWhite", double(MakeColor(255, 10, 20)), White},
                    DisplayCase{"RedZeroIsBlack", double(MakeColor(0, 200, 100)), Black},
                    DisplayCase{"LargestColorValue", 16777215.0, White},
                    DisplayCase{"MidGray", 128.0, Gray(128)},
                    DisplayCase{"TruncatesAFraction", 127.75, Gray(127)}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(ResultImage, DrawsEveryPixelInItsDisplayColor) {
    DoublePlane work(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) work[PixelIndex(x, y)] = PatternColor(x, y);
    MemoryHost image;  // a pixel never drawn would stay white, which no pattern pixel shows
    DrawResultImage(work.data(), image);
    // Fatal, because the loop below indexes the picture up to PlaneSize.
    ASSERT_EQ(image.resultImage.size(), PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            ASSERT_EQ(image.resultImage[PixelIndex(x, y)], Gray(RedOf(PatternColor(x, y))))
                << Pixel{x, y};
}

// ---------------------------------------------------------------------------------------------
// In a run. A black frame with a few coloured specks inside and just outside the top-left
// window, and a narrow white bar further down. The specks give only short edge fragments, which
// the chain filter removes; the bar's top and bottom edges survive it but are too few for any
// block's smoothed count to reach 1. So no block becomes a candidate, both windows sit at block
// (0, 0), and the edge map that the white fill must overwrite still holds edge pixels.

struct QuietFrame {
    ColorFrame frame = ColorFrame(PlaneSize, Black);
    QuietFrame() {
        // (80, 20) is the last pixel inside the 80 x 20 window, while (81, 20) and (80, 21) lie
        // one column and one row beyond it, so a bound that is off by one shows up. (3, 2) lies in
        // the last row of the 7 x 3 window. The reds of 255 and 0 check that the display follows
        // red alone: (0, 255, 255) is drawn black.
        const std::pair<Pixel, ColorValue> specks[] = {
            {{0, 0}, MakeColor(77, 1, 2)},       {{10, 5}, MakeColor(18, 52, 86)},
            {{20, 6}, MakeColor(255, 0, 0)},     {{30, 7}, MakeColor(0, 255, 255)},
            {{80, 20}, MakeColor(200, 100, 50)}, {{81, 20}, MakeColor(200, 100, 50)},
            {{80, 21}, MakeColor(200, 100, 50)}, {{3, 2}, MakeColor(140, 90, 40)}};
        for (const auto& [p, color] : specks) frame[PixelIndex(p.x, p.y)] = color;
        // The bar lies far outside the smaller windows of the run tests, so none of it may appear
        // in their results; LargestWholeFrame is the case that shows it.
        for (int y = 150; y < 190; ++y)
            for (int x = 200; x < 206; ++x) frame[PixelIndex(x, y)] = White;
    }
};

struct QuietRunRecorder : StageObserver {
    // Starting at -1, with the candidates empty, makes expectQuiet fail as well if the run never
    // reached those stages.
    int filteredEdges = -1;
    std::optional<PlateCandidate> best, second;
    void chainFilterDone(const double* work) override {
        // Counted during the callback, because the white fill later overwrites the edge map and
        // the number could not be recovered after the run.
        filteredEdges = static_cast<int>(std::count(work, work + PlaneSize, EdgeValue));
    }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const PlateCandidate& b,
                        const PlateCandidate& s) override {
        best = b;
        second = s;
    }
    // The frame does what the tests rely on.
    void expectQuiet() const {
        EXPECT_GT(filteredEdges, 0) << "no edge left for the white fill to overwrite";
        // Fatal, since the next lines dereference both values. It leaves just this function, which
        // is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(best && second);
        EXPECT_EQ(Fields(*best), Fields(PlateCandidate{})) << "a block became a candidate";
        EXPECT_EQ(Fields(*second), Fields(PlateCandidate{}));
    }
};

struct RunWindowCase {
    const char* name;
    const char* widthText;
    const char* heightText;
    PixelWindow shown;  // the part of the frame that the result shows
};

void PrintTo(const RunWindowCase& c, std::ostream* os) { *os << c.name; }

class ResultImageRunTest : public testing::TestWithParam<RunWindowCase> {};

TEST_P(ResultImageRunTest, EdgeFreeRunShowsTheTopLeftOfTheFrameOnWhite) {
    const RunWindowCase& c = GetParam();
    MemoryHost host;
    host.source = QuietFrame().frame;
    host.setText(ParameterField::Edit4, c.widthText);
    host.setText(ParameterField::Edit5, c.heightText);
    LocalizationEngine engine;
    QuietRunRecorder recorder;
    engine.run(host, &recorder);
    ASSERT_EQ(engine.stage(), RunStage::Completed);
    // Checks the premise before the pixels: with a candidate the windows would sit elsewhere and
    // the expected area would not apply.
    ASSERT_NO_FATAL_FAILURE(recorder.expectQuiet());

    int mismatches = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const ColorValue color = host.source[PixelIndex(x, y)];
            const bool shown = Inside(c.shown, x, y);
            // Plane and picture are checked side by side. For the speck at (10, 5) the plane holds
            // 18 + 52 x 256 + 86 x 65536 = 5649426, while the picture shows gray 18.
            const double value = shown ? double(color) : 255.0;
            const ColorValue display = shown ? Gray(RedOf(color)) : White;
            if ((engine.WorkPlane()[PixelIndex(x, y)] != value ||
                 host.resultImage[PixelIndex(x, y)] != display) &&
                ++mismatches <= 5)
                ADD_FAILURE() << "at " << Pixel{x, y} << ": WorkPlane "
                              << engine.WorkPlane()[PixelIndex(x, y)] << ", shown "
                              << host.resultImage[PixelIndex(x, y)];
        }
    EXPECT_EQ(mismatches, 0);
    // The captured frame is shown in its own colours; the reduction to gray applies to the result
    // picture.
    EXPECT_EQ(host.shownFrame(), host.source);
}

// Both windows sit at block (0, 0), so for width 80 the first keeps columns 0 to 40 of its -40 to
// 40 and the second covers 0 to 80; the shown area is therefore the second window cut to the
// frame. In OnePixel both halves are 0, which leaves (0, 0) alone.
INSTANTIATE_TEST_SUITE_P(
    PlateSizes, ResultImageRunTest,
    testing::Values(RunWindowCase{"Default", "80", "20", {0, 0, 80, 20}},
                    RunWindowCase{"Odd", "81", "21", {0, 0, 80, 20}},
                    RunWindowCase{"Small7x3", "7", "3", {0, 0, 6, 2}},
                    RunWindowCase{"OnePixel", "1", "-1", {0, 0, 0, 0}},
                    RunWindowCase{"OneColumn", "0", "20", {0, 0, 0, 20}},
                    RunWindowCase{"NegativeWidthAllWhite", "-8", "20", None},
                    RunWindowCase{"NegativeHeightAllWhite", "80", "-2", None},
                    RunWindowCase{
                        "LargestWholeFrame", "2147483647", "2147483647", {0, 0, 383, 287}}),
    [](const testing::TestParamInfo<RunWindowCase>& info) { return std::string(info.param.name); });

// A plate size that does not convert stops the run after the white fill and before any drawing:
// Image2 and Image1 keep the previous run's pictures, and the grids are released.

struct StopCase {
    const char* name;
    const char* widthText;
    const char* heightText;
    const char* message;
    std::vector<std::string> asked;  // the plate-size texts the run asked for, in order
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ResultImageStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(ResultImageStopTest, StopsAfterTheWhiteFillWithBothImagesUnchanged) {
    const StopCase& c = GetParam();
    MemoryHost host;
    LocalizationEngine engine;
    host.source = ColorFrame(PlaneSize, Black);
    // A complete first run gives both images known contents, so that unchanged can be told from
    // never drawn. The copies below are needed because the second run works on the same host.
    engine.run(host);
    const ColorFrame oldResult = host.resultImage, oldShown = host.shownFrame();
    ASSERT_EQ(oldResult.size(), PlaneSize);

    host.source = QuietFrame().frame;
    host.setText(ParameterField::Edit4, c.widthText);
    host.setText(ParameterField::Edit5, c.heightText);
    // Leaves the list to the second run, so the texts asked and the show calls counted below are
    // not mixed with those of the first.
    host.calls.clear();
    QuietRunRecorder recorder;
    try {
        engine.run(host, &recorder);
        // FAIL returns from the test without throwing, so the handler below does not see it.
        FAIL() << "the run completed";
    } catch (const PlateError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Confirms that the filtered map held edges in this run, so an all-white plane afterwards must
    // come from the fill.
    ASSERT_NO_FATAL_FAILURE(recorder.expectQuiet());
    EXPECT_EQ(engine.stage(), RunStage::ResultImage);
    // White everywhere, with no frame pixel copied: the fill ran and the stop came before the
    // first window was written.
    EXPECT_TRUE(std::all_of(engine.WorkPlane().begin(), engine.WorkPlane().end(),
                            [](double v) { return v == 255.0; }));
    EXPECT_EQ(host.resultImage, oldResult);
    EXPECT_EQ(host.shownFrame(), oldShown);
    // The new frame had already been captured when the run stopped, so the pictures lag behind the
    // bitmap.
    EXPECT_EQ(host.captureBitmap, host.source);
    EXPECT_FALSE(engine.buffers().any());
    EXPECT_FALSE(host.held());
    std::vector<std::string> asked;
    // The host lists other calls too; the filter keeps the order in which the two size texts were
    // asked for.
    for (const std::string& call : host.calls)
        if (call == "text Edit4" || call == "text Edit5") asked.push_back(call);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "show"), 0);
}

// An empty text and one with trailing letters fail like abc, and the message quotes the text
// untouched, leading space included. In the two bad-height cases Edit4 is missing because the run
// stops before it asks for the width. In BadWidth Edit5 comes first, so the candidate search had
// not asked for the width either.
INSTANTIATE_TEST_SUITE_P(
    PlateSizeTexts, ResultImageStopTest,
    testing::Values(StopCase{"BadWidth",
                             "abc",
                             "20",
                             "'abc' is not a valid integer value",
                             {"text Edit5", "text Edit4"}},
                    StopCase{
                        "BadHeight", "80", "", "'' is not a valid integer value", {"text Edit5"}},
                    StopCase{"BothBadReportsHeight",
                             "abc",
                             " 2x",
                             "' 2x' is not a valid integer value",
                             {"text Edit5"}}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plate
