#include "cli/evaluate/evaluation_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "cli/evaluate/evaluation_thumbnail.h"
#include "picture/image_error.h"
#include "cli/common/output_file.h"
#include "picture/image_file.h"

namespace plate::cli {

namespace {

std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string Css(const std::uint8_t colour[3]) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", colour[0], colour[1], colour[2]);
    return text;
}

// Errors first, then misses of the best box, then the rest; each group in input order.
int Rank(const PictureEvaluation& e) {
    return e.error ? 0 : e.centreHit ? (e.iou >= 0.5 ? 3 : 2) : 1;
}

}  // namespace

void WriteEvaluationReport(const std::filesystem::path& folder, const std::string& localizer,
                           const std::vector<FolderSummary>& summaries,
                           const std::vector<PictureEvaluation>& pictures, int maxPlates) {
    std::error_code error;
    std::filesystem::create_directories(folder / "thumbs", error);
    if (error)
        throw picture::ImageError("cannot create folder " + (folder / "thumbs").string() + ": " +
                                  error.message());

    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>plate-evaluate: ";
    page += Html(localizer);
    page +=
        "</title><style>body{font-family:sans-serif}table{border-collapse:collapse}"
        "td,th{border:1px solid #999;padding:2px 6px;text-align:right}"
        "figure{display:inline-block;margin:4px;width:330px;vertical-align:top;font-size:12px}"
        ".miss{background:#fdd}.error{background:#fbb}.loose{background:#ffd}</style></"
        "head><body>\n";
    page += "<h1>Localizer: ";
    page += Html(localizer);
    page +=
        "</h1>\n<table><tr><th>folder</th><th>pictures</th><th>errors</th>"
        "<th>centre in best box</th><th>centre in any of ";
    page += std::to_string(maxPlates);
    page +=
        "</th><th>best box IoU &ge; 0.5</th><th>median ms</th><th>95th percentile ms</th></tr>\n";
    for (const FolderSummary& s : summaries) {
        char row[512];
        std::snprintf(row, sizeof row,
                      "<tr><td>%s</td><td>%d</td><td>%d</td><td>%.1f %%</td><td>%.1f %%</td>"
                      "<td>%.1f %%</td><td>%.2f</td><td>%.2f</td></tr>\n",
                      Html(s.folder).c_str(), s.pictures, s.errors,
                      Percent(s.centreHits, s.pictures), Percent(s.anyHits, s.pictures),
                      Percent(s.iouHits, s.pictures), s.medianMs, s.p95Ms);
        page += row;
    }
    page += "</table>\n<p>Legend: <span style=\"color:";
    page += Css(TruthColour);
    page += "\">&#9632; annotated plate</span>, <span style=\"color:";
    page += Css(FoundColour);
    page +=
        "\">&#9632; found boxes</span> (the best one drawn thicker). Errors first, then pictures "
        "whose plate centre is not in the best box, then loose hits (IoU below 0.5), then the "
        "rest.</p>\n";

    std::vector<std::size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return Rank(pictures[a]) < Rank(pictures[b]);
    });
    for (std::size_t i : order) {
        const PictureEvaluation& e = pictures[i];
        const int rank = Rank(e);
        page += "<figure class=\"";
        page += rank == 0 ? "error" : rank == 1 ? "miss" : rank == 2 ? "loose" : "hit";
        page += "\">";
        if (!e.thumbnailPng.empty()) {
            const std::string name = "thumbs/" + std::to_string(i) + ".png";
            WriteOutputFile(folder / name, e.thumbnailPng);
            page += "<img src=\"";
            page += name;
            page += "\" alt=\"\"><br>";
        }
        char facts[160];
        if (e.error)
            std::snprintf(facts, sizeof facts, "error");
        else
            std::snprintf(facts, sizeof facts, "%s, IoU %.2f, %.2f ms",
                          e.centreHit ? "centre hit" : "miss", e.iou, e.milliseconds);
        page += "<figcaption>";
        page += Html(e.input);
        page += "<br>";
        page += facts;
        if (e.error) {
            page += ": ";
            page += Html(*e.error);
        }
        page += "</figcaption></figure>\n";
    }
    page += "</body></html>\n";
    WriteOutputFile(
        folder / "index.html",
        std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
}

}  // namespace plate::cli
