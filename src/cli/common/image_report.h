// What the command line found out about one picture, and its JSON line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "localize/box.h"
#include "plate/frame.h"
#include "plate/result_image.h"
#include "reader/reading.h"

namespace plate::cli {

// stopped_in for a picture that could not be read, so that no run took place.
inline constexpr const char* ReadStage = "read";

struct ImageReport {
    std::string input;
    // The input is a video or a stream: its lines carry the frame's number and time.
    bool isVideo = false;
    // Set by the worker that recognised a video or a stream, whose frames are read and reported
    // only when its turn in the output comes; such a report is never printed itself.
    bool framesToRead = false;
    // Of such a report: the job's result and crops paths, whose frames' outputs go beside them.
    std::optional<std::filesystem::path> videoResult, videoCrops;
    // A video frame's number from 0, and its time in seconds from the stream's start (from its
    // timestamps); absent on a video's error line, and the time when the frame has none.
    std::optional<std::uint64_t> frame;
    std::optional<double> time;
    // The picture's own size, once it was read.
    std::optional<int> width, height;
    // Present once the candidate search finished.
    std::optional<PlateCandidate> best, second;
    // The two windows as the result image placed them, unclipped; present once it did.
    std::optional<CandidateWindows> windows;
    // The localizer's plates in the picture's own pixels, best first, x1/y1 exclusive; present
    // once the run got that far (for the edge-density run: its image windows).
    std::optional<std::vector<Box>> plates;
    // Each plate's calibrated confidence (src/confidence), in the order of `plates`, when a
    // localizer found them; empty otherwise (a picture that is a plate).
    std::vector<double> confidences;
    // Each plate's reading, in the order of `plates`, when the plates were read; empty otherwise.
    std::vector<reader::Reading> readings;
    // The first thing that went wrong: the engine's message when the run stopped, otherwise why
    // the picture could not be read or an output not written.
    std::optional<std::string> error;
    // ReadStage, or the engine's name of the stage where the run stopped ("completed").
    std::string stoppedIn = ReadStage;
    // The option whose parameter text did not convert, when that stopped the run ("--chain-min").
    std::optional<std::string> unconvertedOption;
    // Milliseconds from the start of reading the picture (or waiting for the frame) to the end of
    // its localization and reading; absent with --no-timing, and on a video's error line.
    std::optional<double> ms;

    bool succeeded() const { return !error && stoppedIn == "completed"; }
};

// One line of JSON, without the newline:
// {"input":"a.jpg","size":[1000,750],"best":[score,column,row],"second":[...],
//  "frame_windows":[[x0,y0,x1,y1],[x0,y0,x1,y1]],"image_windows":[[...],[...]],
//  "plates":[{"box":[x0,y0,x1,y1],"score":S},...],"error":null,"stopped_in":"completed"}
// Windows are inclusive and clipped to the frame; image_windows are the pixels of the picture
// that they cover. A window that lies wholly outside the frame is null; so is every field that
// the run did not get to. A video's lines have "frame" and "time" after "input". Fields added
// since come after the ones above, so that a line without them is the line as it was: "ms"
// last in the line, and after each plate's "score" its "confidence" (0..1) and its reading
// ("text", "text_confidence", "alternatives": [{"text","confidence"}], "region_format": the
// format or null).
std::string JsonLine(const ImageReport& report);

// [{"box":[x0,y0,x1,y1],"score":S},...]; scores with six significant digits.
std::string PlatesJson(const std::vector<Box>& plates);
// The same with each plate's confidence and reading after its score, when `confidences` and
// `readings` hold one per plate.
std::string PlatesJson(const std::vector<Box>& plates, const std::vector<double>& confidences,
                       const std::vector<reader::Reading>& readings);

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);
// A text for a message on standard error, escaped as in a JSON string (but for the double quote),
// so that a file name's newline cannot forge a message line of its own nor an escape sequence
// reach the terminal: a newline is shown as \n, ESC as \u001b, a backslash as \\.
std::string MessageText(const std::string& text);

}  // namespace plate::cli
