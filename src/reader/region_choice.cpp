/*
 * Merges the model's readings and their fitting spellings into one candidate per text, ranks those
 * that fit a format ahead of the rest, and rewrites the reading from that ranking. A candidate's
 * format pointer carries the result of the fitting through the later steps: it decides the sort
 * order, whether the confidence is lowered and which region format is reported. The chosen
 * candidate is moved to the front before anything but the weighing is written, so the text, its
 * confidence and the first alternative all come from the same entry.
 */
#include "reader/region_choice.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace plate::reader {

namespace {

struct Candidate {
    double probability = 0;
    const RegionFormat* format = nullptr;  // none for a reading that fits no format
};

}  // namespace

void ChooseByRegion(const RegionFormats& region, const StepProbabilities& steps,
                    const std::vector<TextProbability>& readings, const Calibration& calibration,
                    int count, Reading& reading) {
    std::map<std::string, Candidate> candidates;
    // The same text can arrive from several readings or formats: it keeps its highest probability
    // and the first format it was offered with.
    const auto offer = [&](const std::string& text, double probability,
                           const RegionFormat* format) {
        if (text.empty() || probability <= 0) return;
        Candidate& candidate = candidates[text];
        candidate.probability = std::max(candidate.probability, probability);
        if (format && !candidate.format) candidate.format = format;
    };
    for (const TextProbability& model : readings) {
        bool fits = false;
        for (const RegionFormat& format : region.formats) {
            for (const std::string& spelling : FittingSpellings(model.text, format)) {
                // The model's own text keeps the probability it came with; a replaced spelling
                // gets one from its best path through the steps.
                const double probability = spelling == model.text
                                               ? model.probability
                                               : BestPathOf(steps, spelling).probability;
                offer(spelling, probability, &format);
                fits = fits || spelling == model.text;
            }
        }
        if (!fits) offer(model.text, model.probability, nullptr);
    }
    if (candidates.empty()) return;

    std::vector<std::pair<std::string, Candidate>> ranked(candidates.begin(), candidates.end());
    // The map hands the candidates over in text order and the sort is stable, so equal
    // probabilities come out alphabetically.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        const bool aFits = a.second.format != nullptr, bFits = b.second.format != nullptr;
        if (aFits != bFits) return aFits;
        return a.second.probability > b.second.probability;
    });
    const auto confidenceOf = [&](const Candidate& candidate) {
        const double confidence = calibration.confidenceOf(candidate.probability);
        return candidate.format ? confidence : confidence * UnfittingConfidenceFactor;
    };
    // `ranked` holds the fitting candidates first: the front is the most probable one that fits
    // (when any does), and the most probable one that fits none follows them (when any does).
    const auto firstUnfitting = std::find_if(ranked.begin(), ranked.end(), [](const auto& entry) {
        return entry.second.format == nullptr;
    });
    RegionWeighing weighing;
    if (ranked.front().second.format)
        weighing.fitting = WeighedText{ranked.front().first, ranked.front().second.probability};
    if (firstUnfitting != ranked.end())
        weighing.unfitting = WeighedText{firstUnfitting->first, firstUnfitting->second.probability};
    reading.regionWeighing = weighing;
    // When nothing fits, the front already is the first unfitting candidate and nothing is
    // weighed. With a ratio of 0.1, for example, a fitting 0.02 would lose to an unfitting 0.3,
    // since 0.02 < 0.03, while 0.04 would stay.
    auto chosen = ranked.begin();
    if (firstUnfitting != ranked.end() && chosen != firstUnfitting &&
        chosen->second.probability < FittingProbabilityRatio * firstUnfitting->second.probability)
        chosen = firstUnfitting;
    // The chosen reading leads the alternatives; the others keep their order.
    std::rotate(ranked.begin(), chosen, std::next(chosen));
    const auto& [text, best] = ranked.front();
    // Must come before the text is overwritten: the character confidences already in the reading
    // belong to its old text.
    if (text != reading.text)
        reading.characterConfidences = BestPathOf(steps, text).characterProbabilities;
    reading.text = text;
    reading.confidence = confidenceOf(best);
    reading.regionFormat.reset();
    if (best.format) reading.regionFormat = best.format->written;
    reading.alternatives.clear();
    for (const auto& [alternative, candidate] : ranked) {
        if (int(reading.alternatives.size()) >= count) break;
        reading.alternatives.push_back({alternative, confidenceOf(candidate)});
    }
}

}  // namespace plate::reader
