// Block gains from plain double statistics, with bounds on how far the normalized values they
// give may lie from the reference's.
//
// A run that nobody watches needs the normalized plane only for the edge decisions, which are
// made from approximations with a band of doubt anyway. The window statistics that the
// reference rounds twice at every step can then be summed plainly (any order, one rounding),
// and the doubt they add to each normalized value bounded: the edge kernel widens its band by
// it and decides the few pixels inside the band from the exact gains, made only when one turns
// up.
#pragma once

#include "plate/fast/normalization_windows.h"

namespace plate::fast {

// Per window: the sum of its samples, the mean taken from it (sum / n, rounded once) and the
// sum of the squared differences of the samples from that mean, each summed with single
// roundings in any order (fused multiply-adds allowed).
struct PlainWindowSums {
    double sum[WindowCount];
    double mean[WindowCount];
    double squares[WindowCount];
};

struct ApproximateGains {
    BlockGains gains;  // means and gains of every block corner, from the plain statistics
    // Bounds, over the processed area, on |N| for the reference's normalized values N and for
    // their approximations A = v x gain + k1 (TermsOf) from these gains...
    double largest = 0.0;
    // ...and on |A - N|.
    double spread = 0.0;
};

// False when the plain statistics cannot stand in for the reference's: StdReference or
// GainPeak not finite, or a deviation close enough to StdReference + 40, where the gain jumps,
// that the doubt about it covers the jump. The plane's values must lie in [0.5, 256).
bool ApproximateGainsFrom(const PlainWindowSums& sums, double StdReference, double GainPeak,
                          ApproximateGains& out);

}  // namespace plate::fast
