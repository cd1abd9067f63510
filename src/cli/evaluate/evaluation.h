// Judging a localizer against annotated pictures: per picture, and summed up per folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localize/box.h"
#include "localize/methods.h"

namespace plate::cli {

struct PictureEvaluation {
    std::string input;
    std::string folder;  // the folder it was found in, as given
    localize::Method localizer = localize::Method::CharacterRows;
    std::vector<Box> plates;  // best first
    std::optional<Box> truth;  // the annotated plate (its score unused)
    std::string truthText;     // the annotation's text as written
    bool centreHit = false;      // the plate's centre lies in the best box
    bool centreHitAny = false;   // ... in any of the boxes
    double iou = 0;              // of the best box with the plate (0 without a box)
    double milliseconds = 0;     // the localizer alone: decoding excluded; wall clock
    double cpuMilliseconds = 0;  // the same in the thread's processor time, which other
                                 // programs on a busy machine do not inflate as much
    std::optional<std::string> error;
    // For the report, JPEG files; empty when no report was asked for (or no box to crop).
    std::vector<std::uint8_t> thumbnail, truthCrop, bestCrop;
};

// The centre of the plate box, (x0 + x1) / 2, (y0 + y1) / 2, within [x0, x1) x [y0, y1).
bool CentreInside(const Box& truth, const Box& box);
double IntersectionOverUnion(const Box& truth, const Box& box);
// Sets centreHit, centreHitAny and iou from plates and truth.
void Judge(PictureEvaluation& evaluation);

struct FolderSummary {
    std::string folder;
    localize::Method localizer = localize::Method::CharacterRows;
    int pictures = 0;  // judged: read, annotated and localized
    int errors = 0;    // not judged
    int centreHits = 0, anyHits = 0, iouHits = 0;
    double medianMs = 0, p95Ms = 0;
    double medianCpuMs = 0, p95CpuMs = 0;
};

// Pictures with an error count as errors only; the times are those of the judged pictures.
FolderSummary Summarize(const std::string& folder, localize::Method localizer,
                        const std::vector<PictureEvaluation>& pictures);

// {"input":...,"plates":[{"box":[x0,y0,x1,y1],"score":S},...],"truth":[x0,y0,x1,y1],
//  "centre_hit":true,"centre_hit_any":true,"iou":0.71,"ms":2.31,"cpu_ms":2.25,"error":null}
// With `namesLocalizer` (several localizers compared), "localizer":NAME follows "input".
std::string EvaluationJson(const PictureEvaluation& evaluation, bool namesLocalizer = false);

// A percentage of `part` in `whole`, 0 when whole is 0.
double Percent(int part, int whole);
// A plain-text table, one line per folder, with a header line; the folder column as wide as the
// longest folder name (in characters, names escaped as in messages).
std::string SummaryTable(const std::vector<FolderSummary>& summaries, int maxPlates);
// {"folder":...,"localizer":...,"pictures":N,"errors":N,"centre_hit":N,"centre_hit_percent":P,
//  "centre_hit_any":N,...,"iou_0_5":N,...,"median_ms":M,"p95_ms":M,"median_cpu_ms":M,
//  "p95_cpu_ms":M}: counts of the judged pictures with their percentages
std::string SummaryJson(const FolderSummary& summary);

}  // namespace plate::cli
