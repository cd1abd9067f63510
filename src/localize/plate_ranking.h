// The order of a picture's plates once they are read: by one probability of being a plate that
// weighs the box's calibrated confidence with what its reading says. A box's score sees only
// its pixels, and a dealer's line, a timestamp or a sticker can look as much like a row of
// characters as the registration does; its reading rarely looks like a registration.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "localize/methods.h"

namespace plate::localize {

struct Plate;

// What the probability is computed from, for one read plate; each general, the same for any
// picture, camera or country.
struct PlateEvidence {
    // The log-odds of the box's calibrated confidence (BoxConfidence), the probability clipped
    // to EvidenceProbabilityLimit..1 - it.
    double boxLogit = 0;
    // The log-odds of the reading's calibrated confidence, clipped alike, when the text has as
    // many characters as a registration; otherwise (an empty text, a lone character, a line of
    // words) the lowest, as for a reading of confidence 0: a sure reading of three characters
    // says nothing for a plate.
    double textLogit = 0;
    // The reading's confidence when the text has as many characters as a registration has
    // (PlateTextShortest..PlateTextLongest), else 0: a registration's shape counts as far as
    // the reading is sure of it, so that a weak guess of seven characters is no registration.
    double plateLength = 0;
    // The reading's confidence when the text holds a letter and a digit, as nearly every
    // registration does, else 0.
    double lettersAndDigits = 0;

    std::array<double, 4> values() const {
        return {boxLogit, textLogit, plateLength, lettersAndDigits};
    }
};

inline constexpr double EvidenceProbabilityLimit = 1e-4;
inline constexpr int PlateTextShortest = 5, PlateTextLongest = 8;

// The evidence of a plate of `method`; a plate without a reading counts as read empty.
PlateEvidence EvidenceOf(Method method, const Plate& plate);

// Whether `method`'s plates are ordered by PlateProbability when read: where the fitted model
// orders them better than the localizer's own order (training/ranking/fit_ranking.py).
bool RanksByReading(Method method);

// The fitted probability (a logistic model of the evidence) that a read plate of `method` is the
// picture's plate: its box holds the plate's centre and overlaps it by at least half.
double PlateProbability(Method method, const Plate& plate);

// The order OrderByPlateProbability gives: the plates' indices, first the one to be put first.
std::vector<std::size_t> PlateOrder(Method method, const std::vector<Plate>& plates);

// Orders read plates by PlateProbability, highest first (equal ones keep their order), when
// RanksByReading(method); otherwise leaves them in the localizer's order.
void OrderByPlateProbability(Method method, std::vector<Plate>& plates);

}  // namespace plate::localize
