/*
 * Scores a localizer's boxes and plate readings against an annotation, then turns the scores into
 * JSON lines and a text table. Judge and JudgeReading write their verdicts into a
 * PictureEvaluation. Summarize only adds up those stored verdicts, so both must have run before
 * it, as they must before EvaluationJson prints a picture. The resulting FolderSummary holds raw
 * counts and sums; percentages are worked out when SummaryTable or SummaryJson prints them. An
 * evaluation with its error set is left out of all figures but the error count.
 */
#include "cli/evaluate/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/common/image_report.h"
#include "cli/common/localizer.h"

namespace plate::cli {

namespace {

// The output is cut to 63 characters if a value is longer, as snprintf never writes past the
// buffer.
std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// {"text":"ABC123","probability":0.0123} or null: probabilities as small as a billionth keep
// their digits.
std::string WeighedJson(const std::optional<reader::WeighedText>& weighed) {
    if (!weighed) return "null";
    char probability[64];
    // Six significant digits instead of fixed decimals: 0.00000000123 prints as 1.23e-09, still a
    // valid JSON number, where Fixed with 4 digits would give 0.0000.
    std::snprintf(probability, sizeof probability, "%.6g", weighed->probability);
    return "{\"text\":" + JsonString(weighed->text) + ",\"probability\":" + probability + "}";
}

std::string WeighingJson(const reader::RegionWeighing& weighing) {
    return "{\"fitting\":" + WeighedJson(weighing.fitting) +
           ",\"unfitting\":" + WeighedJson(weighing.unfitting) + "}";
}

// Takes the times by value because it sorts them. With no times it leaves both results as they
// were, so a summary keeps its initial zeros. For 10 times the median is the mean of the sorted
// entries 4 and 5, and ceil(9.5) - 1 = 9 makes p95 the largest.
void MedianAndP95(std::vector<double> times, double& median, double& p95) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    median = n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    // Nearest rank: the smallest time that at least 95 % of the pictures do not exceed.
    p95 = times[std::size_t(std::ceil(0.95 * double(n))) - 1];
}

}  // namespace

// The upper edges are excluded, so of two boxes that share an edge at x = 15, a centre at 15 lies
// only in the right-hand one.
bool CentreInside(const Box& truth, const Box& box) {
    const double cx = 0.5 * (truth.x0 + truth.x1), cy = 0.5 * (truth.y0 + truth.y1);
    return cx >= box.x0 && cx < box.x1 && cy >= box.y0 && cy < box.y1;
}

double IntersectionOverUnion(const Box& truth, const Box& box) {
    const double w = std::min(truth.x1, box.x1) - std::max(truth.x0, box.x0);
    const double h = std::min(truth.y1, box.y1) - std::max(truth.y0, box.y0);
    // Must come before the product: boxes apart in both directions give two negative lengths,
    // which would multiply to a positive overlap. Past this point both boxes have a positive area,
    // so the division below cannot be by zero.
    if (w <= 0 || h <= 0) return 0;
    const double common = w * h;
    const double a = double(truth.x1 - truth.x0) * (truth.y1 - truth.y0);
    const double b = double(box.x1 - box.x0) * (box.y1 - box.y0);
    // The overlap is in both areas, so it is taken off once. Boxes (0,0,10,10) and (5,0,15,10)
    // share 50 and cover 100 + 100 - 50 = 150, which gives 0.333.
    return common / (a + b - common);
}

void Judge(PictureEvaluation& e) {
    // Cleared first, so that judging again leaves no old verdict behind, and a picture without
    // truth or boxes counts as a miss.
    e.centreHit = e.centreHitAny = false;
    e.iou = 0;
    if (!e.truth || e.plates.empty()) return;
    e.centreHit = CentreInside(*e.truth, e.plates.front());
    // The IoU is that of the first box, even if a later one overlaps the truth better; only
    // centreHitAny looks at the others.
    e.iou = IntersectionOverUnion(*e.truth, e.plates.front());
    e.centreHitAny = std::any_of(e.plates.begin(), e.plates.end(),
                                 [&](const Box& box) { return CentreInside(*e.truth, box); });
}

void JudgeReading(PictureEvaluation& e) {
    e.read.reset();
    const std::string truth = TruthText(e.truthText);
    // `read` stays empty here, which keeps the picture out of the reading counts in Summarize.
    if (truth.empty()) return;
    ReadingJudgement judgement;
    judgement.truth = truth;
    if (!e.readings.empty()) {
        judgement.text = e.readings.front().text;
        judgement.confidence = e.readings.front().confidence;
    }
    // Without a reading the text is empty and the distance is the full length of the truth:
    // "AB123" costs 5, so a missed plate lowers the character accuracy.
    judgement.editDistance = EditDistance(judgement.truth, judgement.text);
    judgement.exact = judgement.editDistance == 0;
    e.read = judgement;
}

// The ranges are compared byte by byte, independent of the locale. The bytes of a non-ASCII UTF-8
// letter fall outside them, so such a letter is dropped, not transliterated.
std::string TruthText(const std::string& annotated) {
    std::string text;
    for (const char c : annotated) {
        if (c >= 'a' && c <= 'z')
            text += char(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            text += c;
    }
    return text;
}

int EditDistance(const std::string& a, const std::string& b) {
    // One row of the table at a time: row[j] is the distance of a's prefix to b's first j.
    std::vector<int> row(b.size() + 1);
    // Building the first j characters of b from an empty prefix takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` holds the previous row's value at j - 1, which the loop has already
        // overwritten in `row`; `above` saves the next one before it is lost.
        int diagonal = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // The cheapest of dropping a character of a, inserting one of b, or matching the two,
            // which costs 1 if they differ. For "AB1" and "A1" the last column goes 2, 1, 1, 1, so
            // the distance is 1.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

double FolderSummary::characterAccuracy() const {
    if (truthCharacters == 0) return 0;
    // 3 edits over 60 characters give 95. Readings longer than their truth can need more edits
    // than it has characters, hence the floor at 0.
    return std::max(0.0, 100.0 * (1.0 - double(editDistances) / double(truthCharacters)));
}

// Leaves asPlate at false; SummaryJson depends on that flag, so it has to be set on the returned
// summary for plate crops.
FolderSummary Summarize(const std::string& folder, localize::Method localizer,
                        const std::vector<PictureEvaluation>& pictures, bool reading) {
    FolderSummary s;
    s.folder = folder;
    s.localizer = localizer;
    s.reading = reading;
    std::vector<double> times, cpuTimes, readTimes;
    for (const PictureEvaluation& e : pictures) {
        // Skipped before the times are collected, so the zero times of a failed picture do not
        // pull the medians down.
        if (e.error) {
            ++s.errors;
            continue;
        }
        ++s.pictures;
        s.centreHits += e.centreHit;
        s.anyHits += e.centreHitAny;
        s.iouHits += e.iou >= 0.5;
        // Confidences are paired with boxes by index, so the sizes must agree. With --as-plate
        // there are none, and the bins stay empty.
        if (e.truth && e.confidences.size() == e.plates.size())
            for (std::size_t i = 0; i < e.plates.size(); ++i)
                AddToCalibration(s.calibration, e.confidences[i],
                                 CentreInside(*e.truth, e.plates[i]));
        times.push_back(e.milliseconds);
        cpuTimes.push_back(e.cpuMilliseconds);
        // One entry per plate, not per picture: a picture with three plates weighs three times in
        // the reading median.
        readTimes.insert(readTimes.end(), e.readMilliseconds.begin(), e.readMilliseconds.end());
        if (!e.read) continue;
        ++s.readPictures;
        s.exact += e.read->exact;
        s.withinOne += e.read->editDistance <= 1;
        s.editDistances += e.read->editDistance;
        s.truthCharacters += long(e.read->truth.size());
    }
    MedianAndP95(times, s.medianMs, s.p95Ms);
    MedianAndP95(cpuTimes, s.medianCpuMs, s.p95CpuMs);
    MedianAndP95(readTimes, s.readMedianMs, s.readP95Ms);
    return s;
}

std::string EvaluationJson(const PictureEvaluation& e, bool namesLocalizer, bool reading) {
    std::string line = "{\"input\":" + JsonString(e.input);
    if (namesLocalizer)
        line += ",\"localizer\":" + JsonString(std::string(LocalizerName(e.localizer)));
    // Boxes found before an error are still listed; null stands only for an error without boxes. A
    // picture judged without a box goes through PlatesJson with an empty list.
    line +=
        ",\"plates\":" + (e.error && e.plates.empty() ? std::string("null")
                                                      : PlatesJson(e.plates, e.confidences, {}));
    line += ",\"truth\":";
    line += e.truth ? "[" + std::to_string(e.truth->x0) + "," + std::to_string(e.truth->y0) + "," +
                          std::to_string(e.truth->x1) + "," + std::to_string(e.truth->y1) + "]"
                    : std::string("null");
    if (e.error) {
        line +=
            ",\"centre_hit\":null,\"centre_hit_any\":null,\"iou\":null,\"ms\":null,\"cpu_ms\":null";
    } else {
        line += std::string(",\"centre_hit\":") + (e.centreHit ? "true" : "false");
        line += std::string(",\"centre_hit_any\":") + (e.centreHitAny ? "true" : "false");
        line += ",\"iou\":" + Fixed(e.iou, 3) + ",\"ms\":" + Fixed(e.milliseconds, 3) +
                ",\"cpu_ms\":" + Fixed(e.cpuMilliseconds, 3);
    }
    if (reading) {
        if (e.read) {
            line += ",\"truth_text\":" + JsonString(e.read->truth) +
                    ",\"text\":" + JsonString(e.read->text) +
                    ",\"text_confidence\":" + Fixed(e.read->confidence, 4);
            // `read` can be set without a reading, when no plate was found, so the list is checked
            // before front(). The conditional yields a temporary, which the const reference keeps
            // alive.
            const auto& format =
                e.readings.empty() ? std::nullopt : e.readings.front().regionFormat;
            line += ",\"region_format\":" + (format ? JsonString(*format) : std::string("null"));
            const auto& weighing =
                e.readings.empty() ? std::nullopt : e.readings.front().regionWeighing;
            line += ",\"region_weighing\":" + (weighing ? WeighingJson(*weighing) : "null");
            line += std::string(",\"exact\":") + (e.read->exact ? "true" : "false") +
                    ",\"edit_distance\":" + std::to_string(e.read->editDistance);
        } else {
            line +=
                ",\"truth_text\":null,\"text\":null,\"text_confidence\":null,"
                "\"region_format\":null,\"region_weighing\":null,\"exact\":null,"
                "\"edit_distance\":null";
        }
        // The sum over all plates, printed even if the annotation has no text; a judged picture
        // without plates gives 0.000.
        double total = 0;
        for (const double ms : e.readMilliseconds) total += ms;
        line += ",\"read_ms\":" + (e.error ? std::string("null") : Fixed(total, 3));
    }
    line += ",\"error\":" + (e.error ? JsonString(*e.error) : std::string("null")) + "}";
    return line;
}

// The 100.0 comes first to make the division floating-point: 1 of 8 is 12.5, where integers would
// give 0.
double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

std::string SummaryTable(const std::vector<FolderSummary>& summaries, int maxPlates) {
    // The folder column fits the longest name, counted in characters (UTF-8 lead bytes) of its
    // escaped form, so that the figures stay in their columns.
    const auto characters = [](const std::string& text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "Zoë" is 4 bytes
        // but 3 characters.
        return std::size_t(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::size_t width = std::string_view("folder").size();
    for (const FolderSummary& s : summaries)
        width = std::max(width, characters(MessageText(s.folder)));
    const auto padded = [&](const std::string& text) {
        // The text must be no wider than `width`, or the unsigned subtraction wraps round. This
        // holds for "folder" and for the escaped names measured above.
        return text + std::string(width - characters(text), ' ');
    };
    // One summary with reading is enough to add the reading headers; rows of folders without it
    // simply end earlier.
    const bool reading = std::any_of(summaries.begin(), summaries.end(),
                                     [](const FolderSummary& s) { return s.reading; });
    char line[512];
    // Header widths must match the row formats below: a %11s heading stands over %10.1f plus its
    // percent sign.
    std::snprintf(line, sizeof line, " %8s %6s %11s %11s %10s %9s %9s %9s %9s", "pictures",
                  "errors", "centre-best", ("centre-any" + std::to_string(maxPlates)).c_str(),
                  "IoU>=0.5", "median-ms", "p95-ms", "med-cpu", "p95-cpu");
    std::string table = padded("folder") + line;
    if (reading) {
        std::snprintf(line, sizeof line, " %6s %7s %9s %9s %8s %8s", "read", "exact", "<=1-wrong",
                      "char-acc", "read-med", "read-p95");
        table += line;
    }
    table += '\n';
    for (const FolderSummary& s : summaries) {
        std::snprintf(
            line, sizeof line, " %8d %6d %10.1f%% %10.1f%% %9.1f%% %9.2f %9.2f %9.2f %9.2f",
            s.pictures, s.errors, Percent(s.centreHits, s.pictures), Percent(s.anyHits, s.pictures),
            Percent(s.iouHits, s.pictures), s.medianMs, s.p95Ms, s.medianCpuMs, s.p95CpuMs);
        // The folder name is joined outside `line`, so its length is not bound by that buffer.
        table += padded(MessageText(s.folder)) + line;
        if (s.reading) {
            std::snprintf(line, sizeof line, " %6d %6.1f%% %8.1f%% %8.1f%% %8.2f %8.2f",
                          s.readPictures, Percent(s.exact, s.readPictures),
                          Percent(s.withinOne, s.readPictures), s.characterAccuracy(),
                          s.readMedianMs, s.readP95Ms);
            table += line;
        }
        table += '\n';
    }
    return table;
}

std::string SummaryJson(const FolderSummary& s) {
    // A count of the judged pictures and its percentage.
    const auto count = [&](const char* name, int part) {
        // Each call starts with a comma and writes two keys, so calls can be chained: 1 of 8 for
        // iou_0_5 gives "iou_0_5":1,"iou_0_5_percent":12.5.
        return ",\"" + std::string(name) + "\":" + std::to_string(part) + ",\"" + name +
               "_percent\":" + Fixed(Percent(part, s.pictures), 1);
    };
    // ... of the pictures read (judged, with an annotated text).
    const auto readCount = [&](const char* name, int part) {
        return ",\"" + std::string(name) + "\":" + std::to_string(part) + ",\"" + name +
               "_percent\":" + Fixed(Percent(part, s.readPictures), 1);
    };
    return "{\"folder\":" + JsonString(s.folder) + ",\"localizer\":" +
           (s.asPlate ? std::string("null") : JsonString(std::string(LocalizerName(s.localizer)))) +
           ",\"pictures\":" + std::to_string(s.pictures) +
           ",\"errors\":" + std::to_string(s.errors) + count("centre_hit", s.centreHits) +
           count("centre_hit_any", s.anyHits) + count("iou_0_5", s.iouHits) +
           ",\"median_ms\":" + Fixed(s.medianMs, 3) + ",\"p95_ms\":" + Fixed(s.p95Ms, 3) +
           ",\"median_cpu_ms\":" + Fixed(s.medianCpuMs, 3) +
           ",\"p95_cpu_ms\":" + Fixed(s.p95CpuMs, 3) +
           (s.reading ? ",\"read_pictures\":" + std::to_string(s.readPictures) +
                            readCount("exact", s.exact) + readCount("within_one", s.withinOne) +
                            ",\"character_accuracy_percent\":" + Fixed(s.characterAccuracy(), 1) +
                            ",\"read_median_ms\":" + Fixed(s.readMedianMs, 3) +
                            ",\"read_p95_ms\":" + Fixed(s.readP95Ms, 3)
                      : std::string()) +
           ",\"calibration\":" +
           (s.asPlate ? std::string("null") : CalibrationJson(s.calibration)) + "}";
}

}  // namespace plate::cli
