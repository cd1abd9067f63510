// Judging a localizer against annotated pictures: per picture, and summed up per folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/evaluate/calibration.h"
#include "localize/box.h"
#include "localize/methods.h"
#include "reader/reading.h"

namespace plate::cli {

// How the best plate's text compares with the annotation's.
struct ReadingJudgement {
    std::string truth;  // the annotated text, TruthText
    std::string text;   // the best plate's reading; empty without a plate
    double confidence = 0;
    bool exact = false;
    int editDistance = 0;  // Levenshtein: insertions, deletions and substitutions
};

struct PictureEvaluation {
    std::string input;
    std::string folder;  // the folder it was found in, as given
    localize::Method localizer = localize::Method::CharacterRows;
    std::vector<Box> plates;  // best first
    // Each plate's calibrated confidence (BoxConfidence), as `plates`; empty when no localizer
    // ran (--as-plate).
    std::vector<double> confidences;
    std::optional<Box> truth;    // the annotated plate (its score unused)
    std::string truthText;       // the annotation's text as written
    bool centreHit = false;      // the plate's centre lies in the best box
    bool centreHitAny = false;   // ... in any of the boxes
    double iou = 0;              // of the best box with the plate (0 without a box)
    double milliseconds = 0;     // the localizer alone: decoding excluded; wall clock
    double cpuMilliseconds = 0;  // the same in the thread's processor time, which other
                                 // programs on a busy machine do not inflate as much
    std::optional<std::string> error;
    // With reading on: each plate's reading (as `plates`), and each one's time in ms.
    std::vector<reader::Reading> readings;
    std::vector<double> readMilliseconds;
    // With reading on, for a judged picture whose annotation has a text.
    std::optional<ReadingJudgement> read;
    // For the report, JPEG files; empty when no report was asked for (or no box to crop).
    std::vector<std::uint8_t> thumbnail, truthCrop, bestCrop;
};

// The centre of the plate box, (x0 + x1) / 2, (y0 + y1) / 2, within [x0, x1) x [y0, y1).
bool CentreInside(const Box& truth, const Box& box);
double IntersectionOverUnion(const Box& truth, const Box& box);
// Sets centreHit, centreHitAny and iou from plates and truth.
void Judge(PictureEvaluation& evaluation);
// With reading on: sets `read` from the first plate's reading (an empty text without a plate),
// unless the annotation's text has no character to read.
void JudgeReading(PictureEvaluation& evaluation);

// The annotation's text as the reader writes a registration: upper-cased, A-Z and 0-9 only
// ("ab-12 3" is "AB123"; separators, blanks and other characters are left out).
std::string TruthText(const std::string& annotated);
int EditDistance(const std::string& a, const std::string& b);

struct FolderSummary {
    std::string folder;
    localize::Method localizer = localize::Method::CharacterRows;
    int pictures = 0;  // judged: read, annotated and localized
    int errors = 0;    // not judged
    int centreHits = 0, anyHits = 0, iouHits = 0;
    double medianMs = 0, p95Ms = 0;
    double medianCpuMs = 0, p95CpuMs = 0;
    // Reading, with reading on (`read`): the judged pictures whose annotation has a text, those
    // read exactly, with at most one character wrong (an edit distance of at most 1), the sum of
    // their edit distances and of their truth's lengths, and the reader's time per plate.
    bool reading = false;
    bool asPlate = false;  // plate crops read whole: no localizer ran
    int readPictures = 0, exact = 0, withinOne = 0;
    long editDistances = 0, truthCharacters = 0;
    double readMedianMs = 0, readP95Ms = 0;
    // Every box of the judged pictures (the best and the others alike, as the confidence is
    // fitted) by its confidence, and whether it holds the plate's centre; empty bins with
    // --as-plate.
    std::vector<CalibrationBin> calibration = EmptyCalibration();

    // 1 - edit distances / characters, in percent (0 when negative or without characters).
    double characterAccuracy() const;
};

// Pictures with an error count as errors only; the times are those of the judged pictures.
FolderSummary Summarize(const std::string& folder, localize::Method localizer,
                        const std::vector<PictureEvaluation>& pictures, bool reading = false);

// {"input":...,"plates":[{"box":[x0,y0,x1,y1],"score":S,"confidence":C},...],"truth":[x0,y0,x1,y1],
//  "centre_hit":true,"centre_hit_any":true,"iou":0.71,"ms":2.31,"cpu_ms":2.25,"error":null}
// With `namesLocalizer` (several localizers compared), "localizer":NAME follows "input". With
// reading on, "truth_text", "text", "text_confidence", "region_format", "exact",
// "edit_distance" and "read_ms" (every plate's reading) come before "error": null when the picture
// was not judged, and the first five null too when its annotation has no text.
std::string EvaluationJson(const PictureEvaluation& evaluation, bool namesLocalizer = false,
                           bool reading = false);

// A percentage of `part` in `whole`, 0 when whole is 0.
double Percent(int part, int whole);
// A plain-text table, one line per folder, with a header line; the folder column as wide as the
// longest folder name (in characters, names escaped as in messages).
std::string SummaryTable(const std::vector<FolderSummary>& summaries, int maxPlates);
// {"folder":...,"localizer":... (null for plate
// crops),"pictures":N,"errors":N,"centre_hit":N,"centre_hit_percent":P,
//  "centre_hit_any":N,...,"iou_0_5":N,...,"median_ms":M,"p95_ms":M,"median_cpu_ms":M,
//  "p95_cpu_ms":M}: counts of the judged pictures with their percentages; with reading,
//  "read_pictures":N,"exact":N,"exact_percent":P,"within_one":N,"within_one_percent":P,
//  "character_accuracy_percent":P,"read_median_ms":M,"read_p95_ms":M after them; last
//  "calibration": CalibrationJson (null with --as-plate)
std::string SummaryJson(const FolderSummary& summary);

}  // namespace plate::cli
