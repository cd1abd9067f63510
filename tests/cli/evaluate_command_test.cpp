// plate-evaluate end to end on a folder the test makes: two annotated sample scenes, one with
// the annotation on the plate and one with it on the sky, then faulty annotations and the report.
#include "cli/evaluate/evaluate_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <regex>
#include <sstream>

#include "cli_run.h"
#include "confidence/box_confidence.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"
#include "tiny_model.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

struct Evaluated {
    int status;
    std::vector<std::string> lines;
    std::string out, err;
};

// Runs the command inside the test process with string streams as its console, so both streams can
// be read back once it returns.
Evaluated Evaluate(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    Evaluated e;
    e.status = RunEvaluateCommand(arguments, Console{out, err, false, 1});
    e.out = out.str();
    e.err = err.str();
    std::istringstream lines(e.out);
    // Picture lines and the summary share standard output. A summary line starts with the folder's
    // path, so the opening brace is enough to tell the two apart.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{")) e.lines.push_back(line);
    return e;
}

// The summary line of a folder (on standard error), split at blanks.
std::vector<std::string> SummaryOf(const std::string& err, const std::string& folder) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(folder + " ")) continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        return fields;
    }
    return {};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

class EvaluateCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both pictures are the same bytes, so only the annotation decides between hit and miss.
        const auto png = picture::EncodePng(MakeSampleScene());
        WriteBytes(dir / "a.png", png);
        WriteBytes(dir / "b.png", png);
        // a: the sample's plate, bounds included from 148,186 to 235,207: 88 x 22 pixels.
        WriteText(dir / "a.txt", "a.png\t148\t186\t88\t22\tZE7421\n");
        // b: a "plate" in the sky, far from anything with characters.
        WriteText(dir / "b.txt", "b.png\t10\t5\t30\t10\tSKY\n");
    }
    TempDir dir;
};

TEST_F(EvaluateCommand, FiguresOfTwoPictures) {
    const Evaluated run = Evaluate({"--localizer=characters", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(Field(run.lines[0], "truth"), "[148,186,236,208]");
    EXPECT_EQ(Field(run.lines[0], "centre_hit"), "true");
    EXPECT_GE(std::stod(Field(run.lines[0], "iou")), 0.9);  // the sample's plate is crisp
    EXPECT_EQ(Field(run.lines[1], "truth"), "[10,5,40,15]");
    EXPECT_EQ(Field(run.lines[1], "centre_hit"), "false");
    EXPECT_EQ(Field(run.lines[1], "centre_hit_any"), "false");
    EXPECT_EQ(Field(run.lines[1], "iou"), "0.000");
    EXPECT_EQ(Field(run.lines[1], "error"), "null");
    // folder pictures errors centre-best centre-any2 IoU>=0.5 ...: one of two each.
    const auto summary = SummaryOf(run.err, dir.path().string());
    ASSERT_GE(summary.size(), 6u) << run.err;
    EXPECT_EQ(summary[1], "2");
    EXPECT_EQ(summary[2], "0");
    EXPECT_EQ(summary[3], "50.0%");
    EXPECT_EQ(summary[4], "50.0%");
    EXPECT_EQ(summary[5], "50.0%");
}

TEST_F(EvaluateCommand, FaultyAnnotationsAreReportedAndTheRestGoesOn) {
    WriteBytes(dir / "c.png", picture::EncodePng(MakeSampleScene()));
    WriteText(dir / "c.txt", "c.png\t148\tone\t88\t22\tZE7421\n");
    WriteBytes(dir / "d.png", picture::EncodePng(MakeSampleScene()));  // no d.txt
    const Evaluated run = Evaluate({"--localizer=characters", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(Field(run.lines[0], "centre_hit"), "true");
    EXPECT_EQ(Field(run.lines[2], "centre_hit"), "null");
    EXPECT_NE(Field(run.lines[2], "error").find("y is not a whole number"), std::string::npos);
    EXPECT_NE(Field(run.lines[3], "error").find("no annotation"), std::string::npos);
    EXPECT_NE(run.err.find("c.png"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("d.png"), std::string::npos) << run.err;
    const auto summary = SummaryOf(run.err, dir.path().string());
    ASSERT_GE(summary.size(), 4u) << run.err;
    EXPECT_EQ(summary[1], "2");  // judged
    EXPECT_EQ(summary[2], "2");  // errors
    EXPECT_EQ(summary[3], "50.0%");
}

// Annotations and picture entries that are no ordinary files or hold numbers no box has: each
// its own error line, in name order with the others, never a wait, an endless read or a hit.
TEST_F(EvaluateCommand, EntriesAndAnnotationsOutOfTheOrdinaryAreErrorLines) {
    namespace fs = std::filesystem;
    const auto png = picture::EncodePng(MakeSampleScene());  // 384 x 288
    struct Case {
        const char* name;  // of the picture, NAME.png, and its annotation, NAME.txt
        std::function<void(const fs::path& picture, const fs::path& annotation)> make;
        std::string error;  // how the error line's message starts
    };
    const std::string huge = "\t2147483647\t2147483647\t2147483647\t2147483647\tX\n";
    const std::vector<Case> cases = {
        {"c_annotation_fifo",
         [&](const fs::path& p, const fs::path& a) {
             WriteBytes(p, png);
             ASSERT_EQ(mkfifo(a.c_str(), 0600), 0);
         },
         "annotation " + (dir / "c_annotation_fifo.txt").string() + ": not a regular file"},
        {"d_annotation_device_link",
         [&](const fs::path& p, const fs::path& a) {
             WriteBytes(p, png);
             fs::create_symlink("/dev/zero", a);
         },
         "annotation " + (dir / "d_annotation_device_link.txt").string() + ": not a regular file"},
        {"e_annotation_huge_numbers",
         [&](const fs::path& p, const fs::path& a) {
             WriteBytes(p, png);
             WriteText(a, "e.png" + huge);
         },
         "annotation: the plate box reaches beyond 65535 pixels"},
        {"f_annotation_outside",
         [&](const fs::path& p, const fs::path& a) {
             WriteBytes(p, png);
             WriteText(a, "f.png\t380\t186\t5\t22\tX\n");
         },
         "annotation: the plate box 380,186 5 x 22 reaches beyond the 384 x 288 picture"},
        {"g_annotation_too_long",
         [&](const fs::path& p, const fs::path& a) {
             WriteBytes(p, png);
             WriteText(a, "g.png\t148\t186\t88\t22\t" + std::string(70000, 'Z') + "\n");
         },
         "annotation " + (dir / "g_annotation_too_long.txt").string() +
             ": larger than 65536 bytes"},
        {"h_picture_fifo",
         [&](const fs::path& p, const fs::path& a) {
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
             WriteText(a, "h.png\t148\t186\t88\t22\tX\n");
         },
         "not a regular file"},
        {"i_picture_device_link",
         [&](const fs::path& p, const fs::path& a) {
             fs::create_symlink("/dev/zero", p);
             WriteText(a, "i.png\t148\t186\t88\t22\tX\n");
         },
         "not a regular file"},
        {"j_picture_folder", [&](const fs::path& p, const fs::path&) { fs::create_directory(p); },
         "is a directory"},
    };
    for (const Case& c : cases)
        c.make(dir / (std::string(c.name) + ".png"), dir / (std::string(c.name) + ".txt"));
    const Evaluated run = Evaluate({"--localizer=characters", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    // a and b first, as before, then the cases in name order.
    ASSERT_EQ(run.lines.size(), 2 + cases.size()) << run.out;
    EXPECT_EQ(Field(run.lines[0], "centre_hit"), "true");
    EXPECT_EQ(Field(run.lines[0], "error"), "null");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& line = run.lines[2 + i];
        EXPECT_NE(line.find(std::string(cases[i].name) + ".png"), std::string::npos) << line;
        EXPECT_EQ(Field(line, "error").rfind("\"" + cases[i].error, 0), 0u)
            << cases[i].name << ": " << line;
        EXPECT_EQ(Field(line, "centre_hit"), "null") << line;
    }
    const auto summary = SummaryOf(run.err, dir.path().string());
    ASSERT_GE(summary.size(), 4u) << run.err;
    EXPECT_EQ(summary[2], std::to_string(cases.size()));  // errors
}

TEST_F(EvaluateCommand, ReportPageWithThumbnailsMissesFirst) {
    TempDir out;
    const Evaluated run = Evaluate(
        {"--localizer=characters", "--report", (out / "report").string(), dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadText(out / "report" / "index.html");
    EXPECT_NE(page.find("50.0 %"), std::string::npos);  // the summary
    EXPECT_NE(page.find("Legend"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing from the network
    // Inline plots: hits against the box confidence, the calibration, exact readings.
    for (const char* plot :
         {"<title>Plate in the best box: characters, ",
          "<title>Box confidence calibration: characters, ", "<title>Read exactly: characters, "})
        EXPECT_NE(page.find(plot), std::string::npos) << plot;
    // The plate's best box with its confidence, the module's for its score.
    const std::string best = Field(run.lines[0], "plates");
    const double score = std::stod(best.substr(best.find("\"score\":") + 8));
    char figure[48];
    std::snprintf(figure, sizeof figure, "\"confidence\">box %.2f<", CharacterRowConfidence(score));
    EXPECT_NE(page.find(figure), std::string::npos) << figure;
    const std::size_t a = page.find("a.png"), b = page.find("b.png");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(b, a);  // the miss first
    for (const char* thumb : {"thumbs/0-characters.jpg", "thumbs/1-characters.jpg"}) {
        EXPECT_NE(page.find(thumb), std::string::npos) << thumb;
        EXPECT_FALSE(ReadBytes(out / "report" / thumb).empty()) << thumb;
    }
}

// Standard output holds the JSON lines and nothing else, so that `| jq` works; the summary
// goes to standard error, and with --summary to a JSON file.
TEST_F(EvaluateCommand, JsonLinesOnStandardOutputSummaryOnStandardError) {
    TempDir out;
    const Evaluated run = Evaluate(
        {"--localizer=characters", "--summary", (out / "s.json").string(), dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(line.starts_with("{\"input\":") && line.ends_with("}")) << line;
    EXPECT_EQ(count, 2);
    EXPECT_NE(run.err.find("localizer: characters\n"), std::string::npos) << run.err;
    EXPECT_FALSE(SummaryOf(run.err, dir.path().string()).empty()) << run.err;
    const std::string summary = ReadText(out / "s.json");
    EXPECT_EQ(
        summary.rfind("{\"subset\":\"all\",\"plates\":2,\"read\":true,\"as_plate\":false,", 0), 0u)
        << summary;
    EXPECT_NE(summary.find(",\"region\":null,\"folders\":[{\"folder\":"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\"localizer\":\"characters\",\"pictures\":2,\"errors\":0,"
                           "\"centre_hit\":1,\"centre_hit_percent\":50.0,"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find(",\"calibration\":[{\"from\":0.0,\"to\":0.1,\"boxes\":"),
              std::string::npos)
        << summary;
    EXPECT_TRUE(summary.ends_with("}]}\n")) << summary;
}

// Two localizers on the same pictures: each picture's lines one after the other, each naming its
// localizer, a summary per localizer, and the report's panels side by side.
TEST_F(EvaluateCommand, TwoLocalizersCompared) {
    TempDir out;
    const Evaluated run = Evaluate(
        {"--localizer=density,characters", "--report", (out / "r").string(), dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 4u);
    const char* order[] = {"density", "characters", "density", "characters"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Field(run.lines[i], "localizer"), "\"" + std::string(order[i]) + "\"");
        EXPECT_NE(run.lines[i].find(i < 2 ? "a.png" : "b.png"), std::string::npos);
    }
    EXPECT_EQ(Field(run.lines[1], "centre_hit"), "true");
    // Every box's confidence right after its score, the confidence module's for that localizer.
    const std::regex plate("\"box\":\\[[-0-9,]+\\],\"score\":([^,}]+),\"confidence\":([^,}]+)[,}]");
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& line = run.lines[i];
        const auto ofLocalizer = i % 2 ? CharacterRowConfidence : EdgeDensityConfidence;
        int boxes = 0;
        for (auto m = std::sregex_iterator(line.begin(), line.end(), plate);
             m != std::sregex_iterator(); ++m, ++boxes)
            EXPECT_NEAR(std::stod((*m)[2]), ofLocalizer(std::stod((*m)[1])), 1e-5) << line;
        const std::string plates = Field(line, "plates");
        EXPECT_EQ(boxes, std::count(plates.begin(), plates.end(), '{')) << line;
        EXPECT_GT(boxes, 0) << line;
    }
    EXPECT_NE(run.err.find("localizer: density\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("localizer: characters\n"), std::string::npos) << run.err;
    const std::string page = ReadText(out / "r" / "index.html");
    for (const char* picture : {"thumbs/0-density.jpg", "thumbs/0-characters.jpg",
                                "crops/0-truth.jpg", "crops/0-characters.jpg"}) {
        EXPECT_NE(page.find(picture), std::string::npos) << picture;
        EXPECT_FALSE(ReadBytes(out / "r" / picture).empty()) << picture;
    }
    EXPECT_EQ(Evaluate({"--localizer=characters,characters", "x"}).status, 2);
    EXPECT_EQ(Evaluate({"--localizer=density,", "x"}).status, 2);
}

// The validation quarter: pictures whose file name's FNV-1a hash is 0 modulo 4 (eu11.png,
// eu4.png); the training quarters are the rest (eu1.png, eu2.png).
TEST(EvaluateSubset, ValidationAndTrainingQuarters) {
    TempDir dir;
    const auto png = picture::EncodePng(MakeSampleScene());
    for (const char* name : {"eu1", "eu11", "eu2", "eu4"}) {
        WriteBytes(dir / (std::string(name) + ".png"), png);
        WriteText(dir / (std::string(name) + ".txt"),
                  std::string(name) + ".png\t148\t186\t88\t22\tZE7421\n");
    }
    const auto inputs = [](const Evaluated& run) {
        std::string names;
        for (const std::string& line : run.lines)
            names += std::filesystem::path(Field(line, "input")).stem().string() + " ";
        return names;
    };
    const Evaluated validation = Evaluate({"--subset=validation", dir.path().string()});
    ASSERT_EQ(validation.status, 0) << validation.err;
    EXPECT_EQ(inputs(validation), "eu11 eu4 ");
    EXPECT_NE(validation.err.find("validation quarter"), std::string::npos) << validation.err;
    EXPECT_EQ(inputs(Evaluate({"--subset", "training", dir.path().string()})), "eu1 eu2 ");
    EXPECT_EQ(inputs(Evaluate({dir.path().string()})), "eu1 eu11 eu2 eu4 ");
    EXPECT_EQ(Evaluate({"--subset=test", dir.path().string()}).status, 2);
}

// A name that HTML or a URL would take for markup stays text in the page and a working link; a
// second run into the same folder leaves nothing of the first.
TEST_F(EvaluateCommand, ReportEscapesNamesAndIsWrittenAfresh) {
    namespace fs = std::filesystem;
    TempDir out;
    const fs::path report = out / "report";
    const std::string odd = "z<b>x&y\"'#?%:1.png";  // after a.png and b.png
    WriteBytes(dir / odd, picture::EncodePng(MakeSampleScene()));
    fs::path annotation = dir / odd;
    annotation.replace_extension(".txt");
    WriteText(annotation, "x.png\t148\t186\t88\t22\t<i>Z&E</i>\n");
    const Evaluated first = Evaluate({"--report", report.string(), dir.path().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string page = ReadText(report / "index.html");
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_NE(page.find("z&lt;b&gt;x&amp;y&quot;&#39;#?%:1.png</a>"), std::string::npos);
    EXPECT_NE(page.find("&lt;i&gt;Z&amp;E&lt;/i&gt;"), std::string::npos);  // the annotated text
    // The link, relative to the report's folder: every byte but the path's own percent-encoded.
    const std::string link = (fs::path("..") / ".." / dir.path().filename()).string() +
                             "/z%3Cb%3Ex%26y%22%27%23%3F%25%3A1.png";
    EXPECT_NE(page.find("href=\"" + link + "\""), std::string::npos) << page.substr(0, 4000);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing from the network
    EXPECT_TRUE(fs::exists(report / "thumbs" / "2-characters.jpg"));

    // The odd picture gone: the second report has no third thumbnail, and no hidden folder is left.
    fs::remove(dir / odd);
    WriteText(report / "thumbs" / "stale.jpg", "x");
    const Evaluated second = Evaluate({"--report", report.string(), dir.path().string()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(fs::exists(report / "thumbs" / "2-characters.jpg"));
    EXPECT_FALSE(fs::exists(report / "thumbs" / "stale.jpg"));
    EXPECT_TRUE(fs::exists(report / "thumbs" / "1-characters.jpg"));
    EXPECT_EQ(ReadText(report / "index.html").find("z&lt;b&gt;"), std::string::npos);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(out.path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"report"});

    // A folder holding anything else is never replaced.
    fs::create_directory(out / "photos");
    WriteText(out / "photos" / "keep.jpg", "mine");
    const Evaluated refused =
        Evaluate({"--report", (out / "photos").string(), dir.path().string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not replaced"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadText(out / "photos" / "keep.jpg"), "mine");
}

TEST_F(EvaluateCommand, DensityLocalizerGivesItsTwoWindows) {
    const Evaluated run = Evaluate({"--localizer=density", "--plates=5", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    // Two windows of 81 x 21 frame pixels, the size of a 384 x 288 picture.
    const std::string plates = Field(run.lines[0], "plates");
    // Each plate is one flat JSON object, so counting opening braces counts plates.
    EXPECT_EQ(std::count(plates.begin(), plates.end(), '{'), 2) << plates;
}

// A crop the tiny model reads as one 'A' per bright bar: columns [x0, x1) bright on dark.
picture::RgbImage Bars(const std::vector<std::pair<int, int>>& bars) {
    picture::RgbImage crop(256, 64);
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x) {
            const bool bright = std::any_of(bars.begin(), bars.end(), [&](const auto& bar) {
                return x >= bar.first && x < bar.second;
            });
            std::fill_n(crop.at(x, y), 3, bright ? 200 : 30);
        }
    return crop;
}

// Two plate crops whose readings are known: aa.png reads "AA" and is annotated "a-a" (exact
// once upper-cased and without the dash); b.png reads "A" and is annotated "AB1" (two wrong).
// Exact 1 of 2, at most one wrong 1 of 2, character accuracy 1 - 2 / 5 = 60 %.
TEST(EvaluateReading, FiguresOfTwoHandCheckedCrops) {
    TempDir dir;
    const std::filesystem::path model = dir / "tiny.onnx", crops = dir / "crops";
    reader::test::WriteOnnx(reader::test::BrightReadsA(), model);
    std::filesystem::create_directory(crops);
    WriteBytes(crops / "aa.png", picture::EncodePng(Bars({{32, 64}, {128, 192}})));
    WriteText(crops / "aa.txt", "aa.png\t0\t0\t256\t64\ta-a\n");
    WriteBytes(crops / "b.png", picture::EncodePng(Bars({{96, 160}})));
    WriteText(crops / "b.txt", "b.png\t0\t0\t256\t64\tAB1\n");

    const Evaluated run =
        Evaluate({"--as-plate", "--model", model.string(), "--summary", (dir / "s.json").string(),
                  "--report", (dir / "report").string(), crops.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(Field(run.lines[0], "plates"), "[{\"box\":[0,0,256,64],\"score\":0}]");
    EXPECT_EQ(Field(run.lines[0], "truth_text"), "\"AA\"");
    EXPECT_EQ(Field(run.lines[0], "text"), "\"AA\"");
    EXPECT_EQ(Field(run.lines[0], "exact"), "true");
    EXPECT_EQ(Field(run.lines[0], "edit_distance"), "0");
    EXPECT_EQ(Field(run.lines[0], "region_format"), "null");
    EXPECT_EQ(Field(run.lines[1], "truth_text"), "\"AB1\"");
    EXPECT_EQ(Field(run.lines[1], "text"), "\"A\"");
    EXPECT_EQ(Field(run.lines[1], "exact"), "false");
    EXPECT_EQ(Field(run.lines[1], "edit_distance"), "2");
    EXPECT_GT(std::stod(Field(run.lines[1], "read_ms")), 0);
    // folder pictures errors centre-best centre-any2 IoU>=0.5 4 times; read exact <=1 char-acc.
    const auto summary = SummaryOf(run.err, crops.string());
    ASSERT_GE(summary.size(), 14u) << run.err;
    EXPECT_EQ(summary[10], "2");
    EXPECT_EQ(summary[11], "50.0%");
    EXPECT_EQ(summary[12], "50.0%");
    EXPECT_EQ(summary[13], "60.0%");
    EXPECT_NE(ReadText(dir / "s.json")
                  .find("\"read_pictures\":2,\"exact\":1,\"exact_percent\":50.0,\"within_one\":1,"
                        "\"within_one_percent\":50.0,\"character_accuracy_percent\":60.0,"),
              std::string::npos)
        << ReadText(dir / "s.json");
    // No localizer, so no box confidence to calibrate.
    EXPECT_NE(ReadText(dir / "s.json").find(",\"calibration\":null}"), std::string::npos);
    // The report: the misreading first, with both texts under its crop.
    const std::string page = ReadText(dir / "report" / "index.html");
    const std::size_t b = page.find("b.png</a>"), aa = page.find("aa.png</a>");
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(aa, std::string::npos);
    EXPECT_LT(b, aa);
    EXPECT_NE(page.find("annotated <code>AB1</code> read <code class=\"wrong\">A</code>", b),
              std::string::npos);
    EXPECT_NE(page.find("annotated <code>AA</code> read <code class=\"exact\">AA</code>", aa),
              std::string::npos);

    // --read=no: the lines without the reading's fields; a model that cannot be loaded: one
    // message naming it, before any picture.
    const Evaluated unread = Evaluate({"--as-plate", "--read=no", crops.string()});
    ASSERT_EQ(unread.status, 0) << unread.err;
    ASSERT_EQ(unread.lines.size(), 2u);
    EXPECT_EQ(unread.lines[0].find("truth_text"), std::string::npos) << unread.lines[0];
    EXPECT_EQ(unread.lines[0].find("read_ms"), std::string::npos) << unread.lines[0];
    const Evaluated missing = Evaluate({"--model", (dir / "gone.onnx").string(), crops.string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_NE(missing.err.find((dir / "gone.onnx").string()), std::string::npos) << missing.err;
    EXPECT_EQ(Evaluate({"--read=no", "--region=us", crops.string()}).status, 2);
    EXPECT_EQ(Evaluate({"--as-plate", "--localizer=density,characters", crops.string()}).status, 2);
}

// Status 2 stands for arguments that cannot be used, 1 for a run that failed: the absent folder is
// a well-formed argument, and the fault shows only when it is read.
TEST(EvaluateUsage, Errors) {
    EXPECT_EQ(Evaluate({}).status, 2);
    EXPECT_EQ(Evaluate({"--localizer=edges", "x"}).status, 2);
    EXPECT_EQ(Evaluate({"--plates=0", "x"}).status, 2);
    EXPECT_EQ(Evaluate({"--jobs", "x", "y"}).status, 2);
    EXPECT_EQ(Evaluate({"--help"}).status, 0);
    const Evaluated missing = Evaluate({"/nonexistent-folder-of-pictures"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read folder"), std::string::npos);
}

}  // namespace
}  // namespace plate::cli
