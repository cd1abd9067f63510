/*
 * Scores each read plate with a logistic model and sorts the plates by the result. Evidence is
 * drawn from the box's score and the reading, weighted by the method's own constants, and turned
 * into a probability. The sort works on indices, so the order can be had without moving a plate. A
 * method whose model is not in use keeps its localizer's order.
 */
#include "localize/plate_ranking.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "localize/box_confidence.h"
#include "localize/localizer.h"

namespace plate::localize {

namespace {

#include "localize/plate_ranking_weights.inc"

// Clipping keeps the logarithm finite at 0 and 1: with a limit of 0.0001 the result stays within
// about -9.21 to 9.21.
double ClippedLogit(double p) {
    p = std::clamp(p, EvidenceProbabilityLimit, 1 - EvidenceProbabilityLimit);
    return std::log(p / (1 - p));
}

struct RankingModel {
    bool used;
    double bias;
    // Refers to the weights without copying them, so they must outlive the model; the constants
    // included above do.
    const std::array<double, 4>& weights;
};

RankingModel ModelOf(Method method) {
    if (method == Method::CharacterRows)
        return {CharacterRowRanked, CharacterRowRankingBias, CharacterRowRankingWeights};
    return {EdgeDensityRanked, EdgeDensityRankingBias, EdgeDensityRankingWeights};
}

}  // namespace

PlateEvidence EvidenceOf(Method method, const Plate& plate) {
    PlateEvidence evidence;
    evidence.boxLogit = ClippedLogit(BoxConfidence(method, plate.box.score));
    const std::string text = plate.reading ? plate.reading->text : std::string();
    const int length = int(text.size());
    const bool plateLength = length >= PlateTextShortest && length <= PlateTextLongest;
    // A plate without a reading gets confidence 0 and an empty text, the same evidence as one that
    // was read as empty.
    const double sure = plate.reading ? plate.reading->confidence : 0.0;
    evidence.plateLength = plateLength ? sure : 0.0;
    // A text too short or too long for a registration is no reading of one, however sure.
    evidence.textLogit = ClippedLogit(plateLength ? sure : 0.0);
    // The characters are taken as unsigned because isalpha and isdigit are undefined for negative
    // values, which bytes outside ASCII can be.
    const bool letter =
        std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    const bool digit =
        std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    evidence.lettersAndDigits = letter && digit ? sure : 0.0;
    return evidence;
}

bool RanksByReading(Method method) { return ModelOf(method).used; }

double PlateProbability(Method method, const Plate& plate) {
    const RankingModel model = ModelOf(method);
    const std::array<double, 4> values = EvidenceOf(method, plate).values();
    double logit = model.bias;
    // Weights and evidence are paired by position, so the order in PlateEvidence::values() must
    // stay that of the weight tables.
    for (std::size_t i = 0; i < values.size(); ++i) logit += model.weights[i] * values[i];
    return 1 / (1 + std::exp(-logit));
}

std::vector<std::size_t> PlateOrder(Method method, const std::vector<Plate>& plates) {
    std::vector<std::size_t> order(plates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (!RanksByReading(method) || plates.size() < 2) return order;
    // Worked out once per plate before sorting, not in every comparison.
    std::vector<double> probability;
    probability.reserve(plates.size());
    for (const Plate& plate : plates) probability.push_back(PlateProbability(method, plate));
    // Probabilities 0.2, 0.9 and 0.9 give the order 1, 2, 0: the stable sort leaves equal plates
    // as the localizer had them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return probability[a] > probability[b]; });
    return order;
}

void OrderByPlateProbability(Method method, std::vector<Plate>& plates) {
    const std::vector<std::size_t> order = PlateOrder(method, plates);
    std::vector<Plate> ordered;
    ordered.reserve(plates.size());
    // Each index occurs once in the order, so no plate is moved from twice.
    for (std::size_t i : order) ordered.push_back(std::move(plates[i]));
    plates = std::move(ordered);
}

}  // namespace plate::localize
