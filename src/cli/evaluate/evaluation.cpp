#include "cli/evaluate/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/common/image_report.h"
#include "cli/common/localizer.h"

namespace plate::cli {

namespace {

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void MedianAndP95(std::vector<double> times, double& median, double& p95) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    median = n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    // Nearest rank: the smallest time that at least 95 % of the pictures do not exceed.
    p95 = times[std::size_t(std::ceil(0.95 * double(n))) - 1];
}

}  // namespace

bool CentreInside(const Box& truth, const Box& box) {
    const double cx = 0.5 * (truth.x0 + truth.x1), cy = 0.5 * (truth.y0 + truth.y1);
    return cx >= box.x0 && cx < box.x1 && cy >= box.y0 && cy < box.y1;
}

double IntersectionOverUnion(const Box& truth, const Box& box) {
    const double w = std::min(truth.x1, box.x1) - std::max(truth.x0, box.x0);
    const double h = std::min(truth.y1, box.y1) - std::max(truth.y0, box.y0);
    if (w <= 0 || h <= 0) return 0;
    const double common = w * h;
    const double a = double(truth.x1 - truth.x0) * (truth.y1 - truth.y0);
    const double b = double(box.x1 - box.x0) * (box.y1 - box.y0);
    return common / (a + b - common);
}

void Judge(PictureEvaluation& e) {
    e.centreHit = e.centreHitAny = false;
    e.iou = 0;
    if (!e.truth || e.plates.empty()) return;
    e.centreHit = CentreInside(*e.truth, e.plates.front());
    e.iou = IntersectionOverUnion(*e.truth, e.plates.front());
    e.centreHitAny = std::any_of(e.plates.begin(), e.plates.end(),
                                 [&](const Box& box) { return CentreInside(*e.truth, box); });
}

FolderSummary Summarize(const std::string& folder, localize::Method localizer,
                        const std::vector<PictureEvaluation>& pictures) {
    FolderSummary s;
    s.folder = folder;
    s.localizer = localizer;
    std::vector<double> times, cpuTimes;
    for (const PictureEvaluation& e : pictures) {
        if (e.error) {
            ++s.errors;
            continue;
        }
        ++s.pictures;
        s.centreHits += e.centreHit;
        s.anyHits += e.centreHitAny;
        s.iouHits += e.iou >= 0.5;
        times.push_back(e.milliseconds);
        cpuTimes.push_back(e.cpuMilliseconds);
    }
    MedianAndP95(times, s.medianMs, s.p95Ms);
    MedianAndP95(cpuTimes, s.medianCpuMs, s.p95CpuMs);
    return s;
}

std::string EvaluationJson(const PictureEvaluation& e, bool namesLocalizer) {
    std::string line = "{\"input\":" + JsonString(e.input);
    if (namesLocalizer) line += ",\"localizer\":" + JsonString(std::string(LocalizerName(e.localizer)));
    line +=
        ",\"plates\":" + (e.error && e.plates.empty() ? std::string("null") : PlatesJson(e.plates));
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
    line += ",\"error\":" + (e.error ? JsonString(*e.error) : std::string("null")) + "}";
    return line;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

std::string SummaryTable(const std::vector<FolderSummary>& summaries, int maxPlates) {
    // The folder column fits the longest name, counted in characters (UTF-8 lead bytes) of its
    // escaped form, so that the figures stay in their columns.
    const auto characters = [](const std::string& text) {
        return std::size_t(std::count_if(text.begin(), text.end(),
                                         [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::size_t width = std::string_view("folder").size();
    for (const FolderSummary& s : summaries)
        width = std::max(width, characters(MessageText(s.folder)));
    const auto padded = [&](const std::string& text) {
        return text + std::string(width - characters(text), ' ');
    };
    char line[512];
    std::snprintf(line, sizeof line, " %8s %6s %11s %11s %10s %9s %9s %9s %9s\n", "pictures",
                  "errors", "centre-best", ("centre-any" + std::to_string(maxPlates)).c_str(),
                  "IoU>=0.5", "median-ms", "p95-ms", "med-cpu", "p95-cpu");
    std::string table = padded("folder") + line;
    for (const FolderSummary& s : summaries) {
        std::snprintf(line, sizeof line,
                      " %8d %6d %10.1f%% %10.1f%% %9.1f%% %9.2f %9.2f %9.2f %9.2f\n", s.pictures,
                      s.errors, Percent(s.centreHits, s.pictures), Percent(s.anyHits, s.pictures),
                      Percent(s.iouHits, s.pictures), s.medianMs, s.p95Ms, s.medianCpuMs,
                      s.p95CpuMs);
        table += padded(MessageText(s.folder)) + line;
    }
    return table;
}

std::string SummaryJson(const FolderSummary& s) {
    // A count of the judged pictures and its percentage.
    const auto count = [&](const char* name, int part) {
        return ",\"" + std::string(name) + "\":" + std::to_string(part) + ",\"" + name +
               "_percent\":" + Fixed(Percent(part, s.pictures), 1);
    };
    return "{\"folder\":" + JsonString(s.folder) +
           ",\"localizer\":" + JsonString(std::string(LocalizerName(s.localizer))) +
           ",\"pictures\":" + std::to_string(s.pictures) +
           ",\"errors\":" + std::to_string(s.errors) + count("centre_hit", s.centreHits) +
           count("centre_hit_any", s.anyHits) + count("iou_0_5", s.iouHits) +
           ",\"median_ms\":" + Fixed(s.medianMs, 3) + ",\"p95_ms\":" + Fixed(s.p95Ms, 3) +
           ",\"median_cpu_ms\":" + Fixed(s.medianCpuMs, 3) +
           ",\"p95_cpu_ms\":" + Fixed(s.p95CpuMs, 3) + "}";
}

}  // namespace plate::cli
