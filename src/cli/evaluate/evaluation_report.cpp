/*
 * Turns evaluated rows into one HTML page and writes it to a folder together with its JPEG images.
 * ReportPage only assembles a string: the summary table, the legend, the plots, then the pictures
 * sorted by their worst rank. WriteEvaluationReport fills a staging folder with the images and
 * then the page, and commits last. The two halves are tied together by file names built from the
 * row index and the localizer's name, so a change of naming has to be made both in Panel and in
 * the writer.
 */
#include "cli/evaluate/evaluation_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "cli/common/image_report.h"
#include "cli/common/localizer.h"
#include "cli/common/output_file.h"
#include "cli/evaluate/calibration_plot.h"
#include "cli/evaluate/evaluation_thumbnail.h"
#include "cli/evaluate/fresh_folder.h"
#include "cli/evaluate/threshold_plot.h"
#include "picture/image_error.h"

namespace plate::cli {

namespace fs = std::filesystem;

namespace {

// The three bytes are promoted to int, which is what %d expects; {0, 200, 0} becomes
// "rgb(0,200,0)". The longest result has 16 characters, so the buffer suffices.
std::string Css(const std::uint8_t colour[3]) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", colour[0], colour[1], colour[2]);
    return text;
}

// `format` must hold exactly one conversion for a double, and the result is cut at 63 characters.
// A percent sign to be printed is doubled: "%.1f %%" with 50 gives "50.0 %".
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Name(localize::Method method) { return std::string(LocalizerName(method)); }

// Errors first, then misreadings, then misses of the best box, then loose hits (IoU below 0.5),
// then the rest.
int Rank(const PictureEvaluation& e) {
    // The tests run from worst to mildest and the first match decides, so a misread picture has
    // rank 1 even if its best box misses the plate.
    if (e.error) return 0;
    if (e.read && !e.read->exact) return 1;
    // Without a centre hit the rank is 2 whatever the IoU. With one, an IoU of 0.5 gives 4 and
    // 0.49 gives 3.
    return e.centreHit ? (e.iou >= 0.5 ? 4 : 3) : 2;
}
// The lowest number is the worst, so localizers with ranks 4 and 2 give the picture rank 2. An
// empty row keeps 4.
int RankOf(const std::vector<PictureEvaluation>& row) {
    int rank = 4;
    for (const PictureEvaluation& e : row) rank = std::min(rank, Rank(e));
    return rank;
}
// The order must match the numbers Rank returns, and the rank is not checked against the array's
// bounds. The words are also class names in ReportPage's style sheet, which colours the first
// four; "hit" has no rule there and keeps the plain background.
const char* RankClass(int rank) {
    static const char* const Classes[] = {"error", "misread", "miss", "loose", "hit"};
    return Classes[rank];
}

// A reading's text for the page; a quoted dash for the empty text.
std::string ReadText(const std::string& text) { return text.empty() ? "&ndash;" : HtmlText(text); }

// The picture's path as a link from the report's folder.
std::string PictureLink(const fs::path& reportFolder, const std::string& input) {
    std::error_code error;
    // Both paths are made absolute and resolved first, because lexically_relative compares path
    // text without looking at the disk. A picture /data/a/1.jpg seen from /data/report becomes
    // ../a/1.jpg.
    const fs::path picture = fs::weakly_canonical(fs::absolute(input), error);
    const fs::path from = fs::weakly_canonical(fs::absolute(reportFolder), error);
    const fs::path relative = picture.lexically_relative(from);
    // No relative path exists between different roots, for instance; the link then uses the
    // picture's full path.
    return UrlPath(relative.empty() ? picture.string() : relative.string());
}

// The header and the rows are built separately and must keep the same columns: nine, and six more
// when the plates were read.
std::string SummaryRows(const ReportInput& input) {
    std::string rows =
        "<table><tr><th>folder</th><th>localizer</th><th>pictures</th><th>errors</th>"
        "<th>centre in best box</th><th>centre in any of " +
        std::to_string(input.maxPlates) +
        "</th><th>best box IoU &ge; 0.5</th><th>median ms</th><th>95th percentile ms</th>" +
        std::string(input.reading
                        ? "<th>read</th><th>exact</th><th>at most one character wrong</th>"
                          "<th>character accuracy</th><th>reader median ms per plate</th>"
                          "<th>reader 95th percentile ms</th>"
                        : "") +
        "</tr>\n";
    for (const FolderSummary& s : input.summaries) {
        rows += "<tr><td>" + HtmlText(s.folder) + "</td><td>" +
                (input.asPlate ? std::string("none (plate crops)") : Name(s.localizer)) +
                "</td><td>" + std::to_string(s.pictures) + "</td><td>" + std::to_string(s.errors) +
                "</td><td>" + Format("%.1f %%", Percent(s.centreHits, s.pictures)) + "</td><td>" +
                Format("%.1f %%", Percent(s.anyHits, s.pictures)) + "</td><td>" +
                Format("%.1f %%", Percent(s.iouHits, s.pictures)) + "</td><td>" +
                Format("%.2f", s.medianMs) + "</td><td>" + Format("%.2f", s.p95Ms) + "</td>";
        // The shares of exact and nearly exact readings are taken of the pictures that were read,
        // not of all pictures in the folder.
        if (input.reading)
            rows += "<td>" + std::to_string(s.readPictures) + "</td><td>" +
                    Format("%.1f %%", Percent(s.exact, s.readPictures)) + "</td><td>" +
                    Format("%.1f %%", Percent(s.withinOne, s.readPictures)) + "</td><td>" +
                    Format("%.1f %%", s.characterAccuracy()) + "</td><td>" +
                    Format("%.2f", s.readMedianMs) + "</td><td>" + Format("%.2f", s.readP95Ms) +
                    "</td>";
        rows += "</tr>\n";
    }
    return rows + "</table>\n";
}

// The judged pictures of one folder by one localizer.
std::vector<const PictureEvaluation*> Judged(const ReportInput& input, const FolderSummary& s) {
    // The localizer's position in input.localizers is also its column in every row: with
    // localizers A and B, a summary of B gives k = 1. If it is not in the list, k equals the
    // list's length and the size check below drops rows that have no such column.
    const auto k =
        std::size_t(std::find(input.localizers.begin(), input.localizers.end(), s.localizer) -
                    input.localizers.begin());
    // The pointers lead into input.rows, so they hold only while `input` lives unchanged.
    std::vector<const PictureEvaluation*> judged;
    for (const auto& row : input.rows)
        if (k < row.size() && !row[k].error && row[k].folder == s.folder) judged.push_back(&row[k]);
    return judged;
}

// Per folder and localizer: the centre hits against a threshold on the best box's confidence,
// the calibration of the boxes' confidences, and exact readings against a threshold on the
// text's confidence.
std::string Plots(const ReportInput& input) {
    std::string plots = "<div class=\"plots\">";
    for (const FolderSummary& s : input.summaries) {
        const std::vector<const PictureEvaluation*> judged = Judged(input, s);
        // The folder's own name: a plot's title has room for little more.
        fs::path folder = fs::path(s.folder).lexically_normal();
        // A folder given with a trailing slash has an empty file name: "data/day/" first becomes
        // "data/day", whose last part "day" goes into the title.
        if (!folder.has_filename()) folder = folder.parent_path();
        const std::string where = (input.asPlate ? std::string("plate crops") : Name(s.localizer)) +
                                  ", " + MessageText(folder.filename().string());
        // Plate crops have no box confidences to plot, so only the reading plot below can appear
        // for them.
        if (!input.asPlate) {
            // A picture without a box stays in the samples with no confidence, so it is not
            // dropped from the plot's input. The front confidence is taken as the best box's,
            // which relies on the list being ordered best first.
            std::vector<ThresholdSample> samples;
            for (const PictureEvaluation* e : judged)
                samples.push_back(
                    {e->confidences.empty() ? std::nullopt : std::optional(e->confidences.front()),
                     e->centreHit});
            plots += ThresholdPlotSvg(samples, 0, 1, "threshold on the best box's confidence",
                                      "Plate in the best box: " + where);
            // The calibration comes ready made in the summary and is not computed from `judged`.
            plots += CalibrationPlotSvg(s.calibration, "Box confidence calibration: " + where);
        }
        if (input.reading) {
            // Only pictures with a judged reading become samples. Where no plate was found the
            // confidence is left out, but the sample still carries its exact flag.
            std::vector<ThresholdSample> samples;
            for (const PictureEvaluation* e : judged)
                if (e->read)
                    samples.push_back(
                        {e->plates.empty() ? std::nullopt : std::optional(e->read->confidence),
                         e->read->exact});
            plots += ThresholdPlotSvg(samples, 0, 1, "threshold on the text's confidence",
                                      "Read exactly: " + where);
        }
    }
    return plots + "</div>\n";
}

// `row` is the index in input.rows, not the position on the sorted page: the image names are built
// from it, and a sorted position would show another picture's images. `truthCrop` tells whether
// the row has a crop of the annotated plate, which all its panels share.
std::string Panel(std::size_t row, const PictureEvaluation& e, bool truthCrop, bool asPlate) {
    const std::string name = Name(e.localizer);
    const std::string id = std::to_string(row);
    std::string panel = "<div class=\"panel " + std::string(RankClass(Rank(e))) +
                        "\"><div class=\"localizer\">" +
                        (asPlate ? std::string("the whole picture read") : name) + "</div>";
    // The image is linked under the same condition under which WriteEvaluationReport writes it, so
    // the page does not point to a file that was never made.
    if (!e.thumbnail.empty())
        panel += "<img class=\"thumb\" src=\"thumbs/" + id + "-" + name + ".jpg\" alt=\"\">";
    if (truthCrop || !e.bestCrop.empty()) {
        panel += "<div class=\"crops\">";
        if (truthCrop)
            panel += "<figure><img src=\"crops/" + id +
                     "-truth.jpg\" alt=\"\"><figcaption>annotated</figcaption></figure>";
        if (!e.bestCrop.empty())
            panel += "<figure><img src=\"crops/" + id + "-" + name +
                     ".jpg\" alt=\"\"><figcaption>best box</figcaption></figure>";
        panel += "</div>";
    }
    // The number of wrong characters is added only to a reading that is not exact.
    if (e.read)
        panel += "<div class=\"texts\">annotated <code>" + HtmlText(e.read->truth) +
                 "</code> read <code class=\"" + (e.read->exact ? "exact" : "wrong") + "\">" +
                 ReadText(e.read->text) + "</code>" + Format(" (text %.2f)", e.read->confidence) +
                 (e.read->exact ? std::string()
                                : ", " + std::to_string(e.read->editDistance) + " wrong") +
                 "</div>";
    // An evaluation with an error shows its message in place of the box figures and alternatives;
    // images and texts above still appear if it has them.
    if (e.error) {
        panel += "<div>error: " + HtmlText(*e.error) + "</div>";
    } else {
        // The box figures are left out for plate crops, while the alternatives further down are
        // shown in both modes.
        if (!asPlate) {
            panel += "<div>" + std::string(e.centreHit ? "centre hit" : "miss") +
                     Format(", IoU %.2f", e.iou) + Format(", %.2f ms", e.milliseconds) + "</div>";
            if (e.plates.empty()) panel += "<div>no box</div>";
            panel += "<ol class=\"boxes\">";
            // Confidences and readings belong to the boxes by index and may be shorter than the
            // list of boxes. A box without a confidence gets a dash, and one without a reading
            // gets no text.
            for (std::size_t i = 0; i < e.plates.size(); ++i) {
                const Box& box = e.plates[i];
                // The box's confidence first, as the figure to go by; the raw score after it.
                panel += "<li><span class=\"confidence\">box " +
                         (i < e.confidences.size() ? Format("%.2f", e.confidences[i])
                                                   : std::string("&ndash;")) +
                         "</span>";
                if (i < e.readings.size())
                    panel += ", read <code>" + ReadText(e.readings[i].text) + "</code>" +
                             Format(" (text %.2f)", e.readings[i].confidence);
                // Each box is tested, not just the best one, so that after a miss the list shows
                // whether a lower box found the plate.
                if (e.truth && CentreInside(*e.truth, box)) panel += ", holds the plate's centre";
                // Four significant digits suit scores of any size: 1234.56 is shown as 1235.
                panel += " <span class=\"score\">score " + Format("%.4g", box.score) + "</span>";
                panel += "</li>";
            }
            panel += "</ol>";
        }
        // Only the first box's reading is expanded. Its entry 0 is skipped, so three entries list
        // two alternatives and a single entry gives no line at all.
        if (!e.readings.empty() && e.readings.front().alternatives.size() > 1) {
            panel += "<div class=\"alternatives\">alternatives:";
            for (std::size_t i = 1; i < e.readings.front().alternatives.size(); ++i) {
                const reader::Alternative& a = e.readings.front().alternatives[i];
                panel += " <code>" + ReadText(a.text) + "</code>" + Format(" %.2f", a.confidence);
            }
            panel += "</div>";
        }
    }
    return panel + "</div>";
}

}  // namespace

std::string ReportPage(const fs::path& folder, const ReportInput& input) {
    // Two localizers are joined as "A and B", three as "A and B and C".
    std::string names;
    for (const localize::Method method : input.localizers)
        names += (names.empty() ? "" : " and ") + Name(method);
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>plate-evaluate: " + names +
        "</title><style>"
        "body{font-family:sans-serif;margin:10px}table{border-collapse:collapse}"
        "td,th{border:1px solid #999;padding:2px 6px;text-align:right}td{white-space:nowrap}"
        "th{font-weight:normal;background:#eee}"
        "td:first-child,td:nth-child(2),th:first-child,th:nth-child(2){text-align:left}"
        ".plots{display:flex;flex-wrap:wrap;gap:12px;margin:12px 0}"
        ".pictures{display:flex;flex-wrap:wrap;gap:8px;align-items:flex-start}"
        ".picture{padding:3px;border:1px solid #bbb;font-size:13px}"
        ".picture h3{font-size:13px;margin:0 0 3px;max-width:660px;overflow-wrap:anywhere}"
        ".panels{display:flex;gap:6px}.panel{width:322px;padding:1px}"
        ".localizer{font-weight:bold}.thumb{display:block;max-width:320px}"
        ".crops{display:flex;gap:6px;align-items:flex-end;margin:3px 0}"
        ".crops figure{margin:0}.crops figcaption{font-size:11px;color:#444}"
        ".boxes{margin:2px 0;padding-left:18px}.confidence{font-weight:bold}"
        ".score{color:#666;font-size:11px}"
        ".miss{background:#fdd}.error{background:#fbb}.loose{background:#ffd}"
        ".misread{background:#fde6cc}.texts{font-size:13px;margin:2px 0}"
        "code{font-size:13px}.exact{color:#070}.wrong{color:#b00;font-weight:bold}"
        ".alternatives{color:#555}"
        "</style></head><body>\n<h1>" +
        (input.asPlate
             ? std::string("Plate crops read whole")
             : std::string(input.localizers.size() > 1 ? "Localizers: " : "Localizer: ") + names) +
        "</h1>\n";
    // Without reading the sentence says "not read" even if a region is set; the region matters
    // only when plates were read.
    page += "<p>Pictures: " + std::string(SubsetName(input.subset)) +
            (input.subset == Subset::All ? "" : " quarter") + " of each folder" +
            (input.asPlate ? ", each a plate crop read whole" : "") +
            (!input.reading         ? ", not read"
             : input.region.empty() ? ", read without a region"
                                    : ", read in region " + HtmlText(input.region)) +
            ".</p>\n";
    page += SummaryRows(input);
    // The legend takes its colours from the constants that Thumbnail draws with, so the two stay
    // the same when a colour is changed.
    page += "<p>Legend: <span style=\"color:" + Css(TruthColour) +
            "\">&#9632; annotated plate</span>, <span style=\"color:" + Css(FoundColour) +
            "\">&#9632; found boxes</span> (the best one drawn thicker). Errors first, then "
            "misreadings, then pictures whose plate centre is not in the best box, then loose "
            "hits (IoU below 0.5), then the rest; with several localizers a picture goes by its "
            "worst. The annotated text is upper-cased, letters and digits only. &ldquo;box "
            "0.97&rdquo; is a box's confidence: the probability that a box of its score holds a "
            "plate, as fitted on the annotated folders; the calibration plot shows how it held "
            "on these pictures.</p>\n";
    page += Plots(input);

    // Indices are sorted instead of the rows, because each picture's index is still needed for its
    // image names.
    std::vector<std::size_t> order(input.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort is stable, so pictures of equal rank keep their input order: ranks 4, 2, 4, 0 give
    // the order 3, 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return RankOf(input.rows[a]) < RankOf(input.rows[b]);
    });
    page += "<div class=\"pictures\">\n";
    for (const std::size_t i : order) {
        const std::vector<PictureEvaluation>& row = input.rows[i];
        // An empty row has no front element to read and would leave nothing to show.
        if (row.empty()) continue;
        const PictureEvaluation& first = row.front();
        page += "<div class=\"picture " + std::string(RankClass(RankOf(row))) +
                "\"><h3><a href=\"" + PictureLink(folder, first.input) + "\">" +
                HtmlText(first.input) + "</a></h3>";
        if (first.truth)
            page += "<div>annotated text: <strong>" + HtmlText(first.truthText) + "</strong></div>";
        page += "<div class=\"panels\">";
        // The panels keep the order of the localizers. The row's first evaluation decides for all
        // of them whether the annotated crop is shown.
        for (const PictureEvaluation& e : row)
            page += Panel(i, e, !row.front().truthCrop.empty(), input.asPlate);
        page += "</div></div>\n";
    }
    return page + "</div>\n</body></html>\n";
}

void WriteEvaluationReport(const fs::path& folder, const ReportInput& input) {
    // Only a folder of an earlier report (or an empty one) is replaced.
    FreshFolder fresh(folder, [](const fs::path& existing) {
        // One other name at the top level is enough to refuse. FreshFolder asks this when
        // constructed and again in commit, so the check must only look and change nothing.
        for (const fs::directory_entry& entry : fs::directory_iterator(existing)) {
            const std::string name = entry.path().filename().string();
            if (name != "index.html" && name != "thumbs" && name != "crops") return false;
        }
        return true;
    });
    // Until commit everything goes into the staging folder, and an earlier report stays in place.
    const fs::path& out = fresh.staging();
    std::error_code error;
    fs::create_directory(out / "thumbs", error);
    // The second folder is tried only if the first succeeded, since the call would otherwise
    // overwrite `error`.
    if (!error) fs::create_directory(out / "crops", error);
    if (error)
        throw picture::ImageError("cannot create folder " + (out / "thumbs").string() + ": " +
                                  error.message());
    // Row 12 gives thumbs/12-NAME.jpg and crops/12-NAME.jpg. The names are distinct as long as a
    // localizer occurs once in a row.
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        const std::string id = std::to_string(i);
        for (const PictureEvaluation& e : input.rows[i]) {
            const std::string name = Name(e.localizer);
            if (!e.thumbnail.empty())
                WriteOutputFile(out / "thumbs" / (id + "-" + name + ".jpg"), e.thumbnail);
            if (!e.bestCrop.empty())
                WriteOutputFile(out / "crops" / (id + "-" + name + ".jpg"), e.bestCrop);
        }
        // The annotated crop is written once per row, from the first evaluation, which is also the
        // one ReportPage asks.
        if (!input.rows[i].empty() && !input.rows[i].front().truthCrop.empty())
            WriteOutputFile(out / "crops" / (id + "-truth.jpg"), input.rows[i].front().truthCrop);
    }
    // The links are worked out from the final folder, not from the staging folder the page is
    // written to.
    const std::string page = ReportPage(fresh.target(), input);
    // The text is passed as bytes without a copy, so `page` must outlive the call.
    WriteOutputFile(out / "index.html",
                    std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
    // This must come last: if anything above throws, the destructor of `fresh` removes the staging
    // folder and the target stays as it was.
    fresh.commit();
}

}  // namespace plate::cli
