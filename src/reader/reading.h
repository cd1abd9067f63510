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

// A text the region layer weighed, with the probability of its most probable path through the
// model's steps (not calibrated).
struct WeighedText {
    std::string text;
    double probability = 0;
    friend bool operator==(const WeighedText&, const WeighedText&) = default;
};

// With a region: the most probable reading that fits one of its formats and the most probable
// one that fits none, between which the layer chose (docs/READER.md, "How the layer chooses").
// What its two factors are fitted on again for another model.
struct RegionWeighing {
    std::optional<WeighedText> fitting, unfitting;
    friend bool operator==(const RegionWeighing&, const RegionWeighing&) = default;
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
    // With a region, what its layer weighed; none without a region or a readable box.
    std::optional<RegionWeighing> regionWeighing;
    friend bool operator==(const Reading&, const Reading&) = default;
};

}  // namespace plate::reader
