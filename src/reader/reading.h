// What the reader gives for one box: the text, how sure it is, and the other readings it weighed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plate::reader {

struct Alternative {
    std::string text;
    double confidence = 0;  // on the same scale as Reading::confidence
    friend bool operator==(const Alternative&, const Alternative&) = default;
};

struct Reading {
    // The registration in capitals and digits, A-Z and 0-9, without separators; empty when the
    // box could not be read.
    std::string text;
    // 0..1: the calibrated probability of the most probable way the model's steps spell the text
    // (docs/READER.md); 0 for an empty text.
    double confidence = 0;
    // One per character of the text: the highest probability the model gave that character over
    // the steps that spell it. Not calibrated.
    std::vector<double> characterConfidences;
    // Up to the asked number of distinct readings, best first; the first is the text itself.
    std::vector<Alternative> alternatives;
    // The region format the text fits, as its region file writes it ("LLL DDDD"); none when no
    // region was asked for or the text fits none of its formats.
    std::optional<std::string> regionFormat;
    friend bool operator==(const Reading&, const Reading&) = default;
};

}  // namespace plate::reader
