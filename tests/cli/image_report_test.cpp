// The JSON line of one picture.
#include "cli/common/image_report.h"

#include <gtest/gtest.h>

#include "localize/edge_density_localizer.h"

namespace plate::cli {
namespace {

// The engine's windows as the edge-density localizer gives them for the report's picture.
std::vector<Box> DensityPlates(const ImageReport& report) {
    // The five optionals are dereferenced unchecked, so the caller must have set windows, best,
    // second, width and height. Only each plate's box is kept; the score read by the test below
    // travels inside the Box.
    std::vector<Box> boxes;
    for (const localize::Plate& plate : localize::WindowPlates(
             *report.windows, *report.best, *report.second, *report.width, *report.height, 2))
        boxes.push_back(plate.box);
    return boxes;
}

TEST(JsonString, EscapesWhatJsonRequires) {
    struct Case {
        std::string text;
        std::string json;
    };
    // Replacement works byte by byte, not once per broken sequence: the three surrogate bytes give
    // three U+FFFD, and the two bytes of the cut sequence give two. The NUL case passes its length
    // of 5, since a string built from the bare literal would end at "nul". DEL (0x7f) is expected
    // escaped too, although JSON itself only demands that below 0x20.
    const Case cases[] = {
        {"eu1.jpg", "\"eu1.jpg\""},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        {"line\nbreak\ttab\rret", "\"line\\nbreak\\ttab\\rret\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b[0m\x7f", "\"\\u001b[0m\\u007f\""},
        {"車牌.jpg", "\"車牌.jpg\""},                                  // valid UTF-8 passes through
        {"bad\xff\xfe.jpg", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg\""},    // invalid bytes: U+FFFD
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong encoding of '/'
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"cut\xE8\xBB", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},            // sequence cut short
    };
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

TEST(JsonLine, CompletedRunWithWindowsInFrameAndPicturePixels) {
    ImageReport report;
    report.input = "photos/eu1.jpg";
    report.width = 768;
    report.height = 576;
    report.best = PlateCandidate{7, 0, 0};
    report.second = PlateCandidate{5, 47, 35};
    // The first window hangs over the left edge, the second over the right and bottom edges.
    report.windows = CandidateWindows{{-40, 0, 40, 20}, {376, 280, 456, 300}};
    // The second score is 5.5 while the second candidate holds 5, so the expected line shows that
    // plates are printed from this field and not rebuilt from the candidates. It also covers a
    // whole and a fractional score.
    report.plates = {{0, 0, 82, 42, 7}, {752, 560, 768, 576, 5.5}};
    report.stoppedIn = "completed";
    // Printed windows have inclusive ends and are clipped to the 384 x 288 frame: -40 becomes 0,
    // and 456 and 300 become 383 and 287. The picture is twice the frame, so a last column of 40
    // covers picture columns 80 and 81 and ends at (40 + 1) * 2 - 1 = 81; likewise 383 ends at
    // 767. The plate box has an exclusive end, hence 82 for the same edge. Comparing the whole
    // line also fixes the order of the keys.
    EXPECT_EQ(JsonLine(report),
              "{\"input\":\"photos/eu1.jpg\",\"size\":[768,576],\"best\":[7,0,0],"
              "\"second\":[5,47,35],\"frame_windows\":[[0,0,40,20],[376,280,383,287]],"
              "\"image_windows\":[[0,0,81,41],[752,560,767,575]],"
              "\"plates\":[{\"box\":[0,0,82,42],\"score\":7},{\"box\":[752,560,768,576],"
              "\"score\":5.5}],\"error\":null,\"stopped_in\":\"completed\"}");
    // The engine's windows as plates: the image windows, x1/y1 exclusive, the block scores.
    report.plates = DensityPlates(report);
    // An assertion that stops the test, because the checks after it index both elements.
    ASSERT_EQ(report.plates->size(), 2u);
    EXPECT_EQ((*report.plates)[0].x1, 82);
    EXPECT_EQ((*report.plates)[0].score, 7);
    EXPECT_EQ((*report.plates)[1].x0, 752);
    EXPECT_EQ((*report.plates)[1].y1, 576);
    EXPECT_EQ((*report.plates)[1].score, 5);
}

TEST(JsonLine, WindowsOutsideTheFrameAreNull) {
    // A plate height of -8 gives windows whose last row lies before their first.
    ImageReport report;
    report.input = "a.png";
    report.width = 384;
    report.height = 288;
    report.best = PlateCandidate{};
    report.second = PlateCandidate{};
    report.windows = CandidateWindows{{-4, 0, 4, -8}, {0, 0, 8, -8}};
    report.stoppedIn = "completed";
    // Both windows are set here, so each becomes a null inside its array; windows that were never
    // set give one bare null instead, as the next test expects. Only this part of the line is
    // compared.
    const std::string line = JsonLine(report);
    EXPECT_NE(line.find("\"frame_windows\":[null,null],\"image_windows\":[null,null]"),
              std::string::npos)
        << line;
}

TEST(JsonLine, FieldsTheRunDidNotReachAreNull) {
    struct Case {
        const char* name;
        ImageReport report;
        std::string line;
    };
    // stoppedIn is left untouched, so the expected "read" is the value a fresh report starts with.
    ImageReport unreadable;
    unreadable.input = "notes.txt";
    unreadable.error = "not a PNG, JPEG or BMP image";
    ImageReport stoppedEarly;
    stoppedEarly.input = "b.bmp";
    stoppedEarly.width = 384;
    stoppedEarly.height = 288;
    stoppedEarly.error = "'' is not a valid floating point value";
    stoppedEarly.stoppedIn = "edge_map";
    // The copy keeps the input and size; error and stoppedIn are overwritten below. Windows stay
    // unset, and the line must show them as null even though the size and both candidates are
    // known.
    ImageReport stoppedInResult = stoppedEarly;
    stoppedInResult.best = PlateCandidate{3, 4, 5};
    // An all-zero candidate that is set prints as [0,0,0]: null depends on whether the field is
    // present, not on its value.
    stoppedInResult.second = PlateCandidate{0, 0, 0};
    stoppedInResult.error = "'abc' is not a valid integer value";
    stoppedInResult.stoppedIn = "result_image";
    const Case cases[] = {
        {"unreadable", unreadable,
         "{\"input\":\"notes.txt\",\"size\":null,\"best\":null,\"second\":null,"
         "\"frame_windows\":null,\"image_windows\":null,\"plates\":null,"
         "\"error\":\"not a PNG, JPEG or BMP image\",\"stopped_in\":\"read\"}"},
        {"stopped early", stoppedEarly,
         "{\"input\":\"b.bmp\",\"size\":[384,288],\"best\":null,\"second\":null,"
         "\"frame_windows\":null,\"image_windows\":null,\"plates\":null,"
         "\"error\":\"'' is not a valid floating point value\",\"stopped_in\":\"edge_map\"}"},
        {"stopped in the result image", stoppedInResult,
         "{\"input\":\"b.bmp\",\"size\":[384,288],\"best\":[3,4,5],\"second\":[0,0,0],"
         "\"frame_windows\":null,\"image_windows\":null,\"plates\":null,"
         "\"error\":\"'abc' is not a valid integer value\",\"stopped_in\":\"result_image\"}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonLine(c.report), c.line) << c.name;
        EXPECT_FALSE(c.report.succeeded()) << c.name;
    }
}

}  // namespace
}  // namespace plate::cli
