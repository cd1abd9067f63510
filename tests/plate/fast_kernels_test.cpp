// The fast kernels against the reference kernels, at every instruction-set level the processor
// has: each stage on inputs chosen to reach every branch of the fast code (vector paths, their
// scalar fallbacks, the lanes they redo exactly, the lazy conversions), the small input domains
// exhaustively, and whole runs on varied frames and parameter texts. Equal means equal bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "plate/candidates.h"
#include "plate/chain_filter.h"
#include "plate/edge_map.h"
#include "plate/errors.h"
#include "plate/fast/candidates.h"
#include "plate/fast/chain_filter.h"
#include "plate/fast/edge_map.h"
#include "plate/fast/luminance.h"
#include "plate/fast/normalization.h"
#include "plate/fast/normalization_windows.h"
#include "plate/fast/result_image.h"
#include "plate/luminance.h"
#include "plate/normalization.h"
#include "plate/result_image.h"
#include "run_comparison.h"
#include "scenes.h"

namespace plate {
namespace {

using fast::SimdLevel;
using run_comparison::ExpectFastEqualsReference;
using run_comparison::FirstDifference;
using run_comparison::Texts;
using run_comparison::TextsWith;

std::vector<SimdLevel> SupportedLevels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : fast::AllSimdLevels)
        if (fast::SimdLevelSupported(level)) levels.push_back(level);
    return levels;
}

std::string TestName(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

std::string LevelName(SimdLevel level) { return std::string(fast::SimdLevelName(level)); }

// What a stage left: its output, or the message of the error that stopped it.
template <typename T>
struct StageOutcome {
    std::vector<T> output;
    std::string error;
};

template <typename T>
void ExpectSameOutcome(const StageOutcome<T>& fast, const StageOutcome<T>& reference) {
    EXPECT_EQ(fast.error, reference.error);
    // A stage that stops leaves its output to be released unread; only a completed one counts.
    if (reference.error.empty() && fast.error.empty()) {
        EXPECT_EQ(FirstDifference(fast.output, reference.output), "");
    }
}

// Output buffers of the fast kernels start with this pattern, so that an element they fail to
// write cannot pass for the reference's.
constexpr std::uint8_t Garbage = 0x7F;

template <typename T>
std::vector<T> GarbageFilled(std::size_t n) {
    std::vector<T> v(n);
    std::memset(v.data(), Garbage, n * sizeof(T));
    return v;
}

template <typename T, typename Run>
StageOutcome<T> Capture(std::vector<T> output, Run run) {
    StageOutcome<T> outcome{std::move(output), ""};
    try {
        run(outcome.output.data());
    } catch (const PlateError& stop) {
        outcome.error = stop.what();
    }
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Luminance: a function of the colour alone, so all 2^24 colours settle it.

TEST(FastLuminance, EveryColourGivesTheReferenceGrayLevel) {
    constexpr std::size_t Colors = std::size_t{1} << 24;
    std::vector<ColorValue> colors(Colors);
    for (std::size_t c = 0; c < Colors; ++c) colors[c] = static_cast<ColorValue>(c);
    std::vector<double> reference(Colors);
    for (std::size_t c = 0; c < Colors; ++c)
        reference[c] = Luminance(RedOf(colors[c]), GreenOf(colors[c]), BlueOf(colors[c]));
    for (SimdLevel level : SupportedLevels()) {
        SCOPED_TRACE(LevelName(level));
        std::vector<double> out = GarbageFilled<double>(Colors);
        fast::LuminanceOfColors(colors.data(), Colors, out.data(), level);
        EXPECT_EQ(FirstDifference(out, reference), "");
    }
}

TEST(FastLuminance, ColourCountsThatLeaveAPartialVectorAreConvertedToTheEnd) {
    std::vector<ColorValue> colors(23);
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = MakeColor(11 * i + 3, 255 - 7 * i, 13 * i);
    for (SimdLevel level : SupportedLevels()) {
        for (std::size_t count : {1u, 3u, 5u, 9u, 15u, 23u}) {
            SCOPED_TRACE(LevelName(level) + ", " + std::to_string(count) + " colours");
            std::vector<double> out = GarbageFilled<double>(colors.size());
            fast::LuminanceOfColors(colors.data(), count, out.data(), level);
            for (std::size_t i = 0; i < colors.size(); ++i) {
                if (i < count) {
                    const double expected =
                        Luminance(RedOf(colors[i]), GreenOf(colors[i]), BlueOf(colors[i]));
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i]),
                              std::bit_cast<std::uint64_t>(expected))
                        << i;
                } else {
                    std::uint64_t untouched;
                    std::memset(&untouched, Garbage, sizeof untouched);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i]), untouched) << i;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Display colours: the result image holds 255.0 and colour values below 2^24; all of them.

TEST(FastResultImage, EveryResultValueGetsTheReferenceDisplayColour) {
    // All colour values and some more, in whole planes (the kernels take a plane at a time).
    constexpr std::size_t Values = ((std::size_t{1} << 24) / PlaneSize + 2) * PlaneSize;
    std::vector<double> values(Values, NoEdgeValue);
    for (std::size_t v = 0; v < (std::size_t{1} << 24); ++v) values[v] = static_cast<double>(v);
    // Fractions and small negatives truncate toward zero like the integers beside them.
    const double odd[] = {255.0, 255.9, 0.5, 0.9999999999999999, -0.5, -0.0, -1.0, 16777215.5};
    for (std::size_t k = 0; k < std::size(odd); ++k)
        values[(std::size_t{1} << 24) + 7 * k] = odd[k];
    std::vector<ColorValue> reference(Values);
    for (std::size_t i = 0; i < Values; ++i) reference[i] = DisplayColor(values[i]);
    for (SimdLevel level : SupportedLevels()) {
        SCOPED_TRACE(LevelName(level));
        std::vector<ColorValue> out = GarbageFilled<ColorValue>(Values);
        for (std::size_t first = 0; first < Values; first += PlaneSize)
            fast::DisplayColors(values.data() + first, out.data() + first, level);
        EXPECT_EQ(FirstDifference(out, reference), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Planes for the stage tests.

using Plane = std::vector<double>;

Plane PlaneOf(const std::function<double(int x, int y)>& value) {
    Plane plane(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) plane[PixelIndex(x, y)] = value(x, y);
    return plane;
}

// Uniform in [low, high), rounded down to a multiple of `quantum` when it is not 0. Coarse
// quanta make ties in the sums (the cases where two roundings differ from one) common.
Plane RandomPlane(std::uint64_t seed, double low, double high, double quantum = 0.0) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(low, high);
    Plane plane(PlaneSize);
    for (double& v : plane) {
        v = uniform(random);
        if (quantum != 0.0) v = std::max(low, std::floor(v / quantum) * quantum);
    }
    return plane;
}

// Values where rounding a window's sums to 64 bits and then to 53 differs from rounding them
// once: large values alternate with small ones whose bits reach far below the sum's last
// significant bit (half of its weight set at random, and a last bit 2^-53 or so beyond it).
// Roughly a third of the windows end with a sum that a single rounding would get wrong.
Plane TiePlane(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Plane plane(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        if (i % 2 == 0)
            plane[i] = 200 + std::ldexp(static_cast<double>(random() % (56u << 8)), -8);
        else
            plane[i] = 0.5 + std::ldexp(static_cast<double>(random() >> 21), -45) +
                       std::ldexp(1.0 + static_cast<double>(random() % 3), -53);
    }
    return plane;
}

// Windows that begin with a sample near their mean and go on with a far one: at that second
// sample the running sum of squares is tiny beside the new square, so that the new sum minus the
// old one is not exact in double precision. The rest of each window stays within 2^-20 of 10, so
// that an error made there lasts to the window's deviation instead of vanishing in later
// roundings.
Plane FarSecondSamplePlane(std::uint64_t seed) {
    std::set<std::pair<int, int>> secondSamples;
    for (int c = 0; c < fast::WindowRanges; ++c)
        for (int r = 0; r < fast::WindowRanges; ++r)
            secondSamples.insert({fast::ColumnRange(c).first + 1, fast::RowRange(r).first});
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> far(200.0, 250.0), near(0.0, 0x1p-20);
    return PlaneOf([&](int x, int y) {
        return secondSamples.count({x, y}) ? far(random) : 10.0 + near(random);
    });
}

Plane LuminanceOfFrame(const ColorFrame& frame) {
    Plane plane(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i)
        plane[i] = Luminance(RedOf(frame[i]), GreenOf(frame[i]), BlueOf(frame[i]));
    return plane;
}

// ---------------------------------------------------------------------------------------------
// Block contrast normalization.

// Cases carry how to make their planes, not the planes: every test process lists all cases,
// and only the one that runs needs its data.
struct NormalizationCase {
    std::string name;
    std::function<Plane()> work;
    double StdReference = 20, GainPeak = 3;
};
void PrintTo(const NormalizationCase& c, std::ostream* os) { *os << c.name; }

std::vector<NormalizationCase> NormalizationCases() {
    std::vector<NormalizationCase> cases;
    const auto add = [&cases](std::string name, std::function<Plane()> work, double r = 20,
                              double g = 3) {
        cases.push_back({std::move(name), std::move(work), r, g});
    };
    const auto scene = [] { return LuminanceOfFrame(testing_scenes::Scene(3)); };
    add("scene", scene);
    add("scene_r0", scene, 0, 3);
    add("scene_r_minus40", scene, -40, 3);
    add("scene_r_minus39_5", scene, -39.5, 3);
    add("scene_gain_negative", scene, 20, -3);
    add("scene_gain_zero", scene, 20, 0);
    add("scene_gain_1e6", scene, 20, 1e6);
    add("scene_r_large", scene, 255, 1e6);
    add("scene_r_and_gain_huge", scene, 1e300, 1e300);
    add("scene_gain_overflows", scene, 20, 1e307);
    add("scene_gain_tiny", scene, 20, 1e-300);
    // Windows of small deviation get a NaN gain, and their outputs are NaN: here everywhere but
    // in the checkered right part (deviation about 127, gain 1), which the last column is in.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    add("scene_gain_nan", scene, 20, nan);
    add(
        "gain_nan_left_of_checker",
        [=] {
            return PlaneOf([](int x, int y) {
                return x >= 280 ? ((x + y) % 2 ? 255.5 : 0.5) : 100.0 + x % 3;
            });
        },
        20, nan);
    // Full-precision luminance-range values, values on coarser grids, and values that make the
    // two roundings of the window sums matter. Their deviations (about 74, and 114 for the
    // ties) lie inside StdReference ... StdReference + 40, where the output depends on every
    // bit of the mean and the deviation; with a gain of 1 it would hide them.
    for (std::uint64_t seed : {1, 2, 3})
        add(
            "random_full_" + std::to_string(seed), [=] { return RandomPlane(seed, 0.5, 256.0); },
            50, 3);
    for (std::uint64_t seed : {1, 2})
        add(
            "rounding_ties_" + std::to_string(seed), [=] { return TiePlane(seed); }, 100, 3);
    for (double quantum : {0x1p-47, 0x1p-46, 0x1p-40, 0x1p-20, 0x1p-1, 1.0})
        add(
            "random_quantum_2^" + std::to_string(std::ilogb(quantum)),
            [=] { return RandomPlane(std::bit_cast<std::uint64_t>(quantum), 0.5, 256.0, quantum); },
            50, 3);
    add(
        "random_narrow", [=] { return RandomPlane(2, 127.9, 128.1); }, 0.001, 50);
    for (std::uint64_t seed : {2, 3})
        add("far_second_samples_" + std::to_string(seed),
            [=] { return FarSecondSamplePlane(seed); });
    add("flat_0_5", [=] { return Plane(PlaneSize, 0.5); });
    add("flat_255_5", [=] { return Plane(PlaneSize, 255.5); });
    add("flat_below_256", [=] { return Plane(PlaneSize, std::nextafter(256.0, 0.0)); });
    add("checker_extremes",
        [=] { return PlaneOf([](int x, int y) { return (x + y) % 2 ? 255.5 : 0.5; }); });
    add("stripes_sigma_20",
        [=] { return PlaneOf([](int x, int) { return x % 2 ? 140.0 : 100.0; }); });
    add("ramp_x", [=] { return PlaneOf([](int x, int) { return x * (255.0 / 383) + 0.5; }); });
    add("ramp_y", [=] { return PlaneOf([](int, int y) { return y * (255.0 / 287) + 0.5; }); });
    // Outside the luminance range the vector kernels decline and the scalar one takes over.
    add("one_value_below_range", [=] {
        Plane dipped = scene();
        dipped[PixelIndex(200, 100)] = 0.25;
        return dipped;
    });
    add("one_value_above_range", [=] {
        Plane raised = scene();
        raised[PixelIndex(352, 262)] = 256.0;  // the last sampled position
        return raised;
    });
    add("negative_values", [=] { return RandomPlane(3, -1000.0, 1000.0); });
    add("huge_values", [=] { return RandomPlane(4, 1e300, 1e301); });
    add("sums_overflow", [=] { return RandomPlane(5, 1e306, 1.7e308); });
    add("tiny_values", [=] { return RandomPlane(6, 0.0, 1e-310); });
    return cases;
}

// The reference's outcome for a case's plane, from a plane of 0.0 as the run creates it.
StageOutcome<double> ReferenceNormalization(const NormalizationCase& c, const Plane& work) {
    return Capture(Plane(PlaneSize, 0.0), [&](double* out) {
        NormalizeContrast(work.data(), c.StdReference, c.GainPeak, out);
    });
}

// Whether every value lies in the luminance kernels' range, [0.5, 255.5].
bool IsLuminancePlane(const Plane& work) {
    return std::all_of(work.begin(), work.end(), [](double v) { return v >= 0.5 && v <= 255.5; });
}

class FastNormalization : public ::testing::TestWithParam<NormalizationCase> {};

TEST_P(FastNormalization, EqualsTheReference) {
    const NormalizationCase& c = GetParam();
    const Plane work = c.work();
    const auto reference = ReferenceNormalization(c, work);
    for (SimdLevel level : SupportedLevels()) {
        fast::WindowScratch scratch;  // the kernels' window samples
        SCOPED_TRACE(c.name + " at " + LevelName(level));
        const auto fast = Capture(GarbageFilled<double>(PlaneSize), [&](double* out) {
            fast::NormalizeContrast(work.data(), c.StdReference, c.GainPeak, out, level, scratch);
        });
        ExpectSameOutcome(fast, reference);
    }
}

// A run's own luminance skips the range check, and the kernel reports the largest output
// magnitude for the edge map, which must be the plane's true one (it sets the edge map's band).
TEST_P(FastNormalization, OfLuminanceEqualsTheReferenceAndReportsTheLargestMagnitude) {
    const NormalizationCase& c = GetParam();
    const Plane work = c.work();
    if (!IsLuminancePlane(work)) GTEST_SKIP() << "not a luminance plane";
    const auto reference = ReferenceNormalization(c, work);
    for (SimdLevel level : SupportedLevels()) {
        fast::WindowScratch scratch;  // the kernels' window samples
        SCOPED_TRACE(c.name + " at " + LevelName(level));
        double largest = -2.0;
        const auto fast = Capture(GarbageFilled<double>(PlaneSize), [&](double* out) {
            fast::NormalizeLuminance(work.data(), c.StdReference, c.GainPeak, out, level, scratch,
                                     &largest);
        });
        ExpectSameOutcome(fast, reference);
        if (!reference.error.empty()) continue;
        double expected = 0.0;
        for (double v : reference.output)
            expected =
                std::isnan(v) || std::isnan(expected) ? NAN : std::max(expected, std::fabs(v));
        if (level == SimdLevel::Scalar) {
            EXPECT_EQ(largest, -1.0);  // not known
        } else if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(largest));
        } else {
            EXPECT_EQ(largest, expected);
        }
    }
}

// A caller whose plane still holds 0.0 outside the processed area from an earlier call says so,
// and the kernels then write the processed area only: what lies outside stays as it was.
TEST_P(FastNormalization, OfLuminanceLeavesWhatLiesOutsideTheAreaWhenToldItIsClear) {
    const NormalizationCase& c = GetParam();
    const Plane work = c.work();
    if (!IsLuminancePlane(work)) GTEST_SKIP() << "not a luminance plane";
    const auto reference = ReferenceNormalization(c, work);
    if (!reference.error.empty()) GTEST_SKIP() << "the reference stops";
    constexpr double Untouched = -7.0;
    for (SimdLevel level : SupportedLevels()) {
        fast::WindowScratch scratch;  // the kernels' window samples
        SCOPED_TRACE(c.name + " at " + LevelName(level));
        const auto fast = Capture(Plane(PlaneSize, Untouched), [&](double* out) {
            fast::NormalizeLuminance(work.data(), c.StdReference, c.GainPeak, out, level, scratch,
                                     nullptr, true);
        });
        ASSERT_EQ(fast.error, "");
        Plane expected = reference.output;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                if (x >= NormAreaWidth || y >= NormAreaHeight)
                    expected[PixelIndex(x, y)] = Untouched;
        EXPECT_EQ(FirstDifference(fast.output, expected), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, FastNormalization, ::testing::ValuesIn(NormalizationCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Edge map.

struct EdgeCase {
    std::string name;
    std::function<Plane()> normalized;
    // Thresholds beyond the usual ones and those at a few pixels' sums; or, when `only` is set,
    // exactly these.
    std::vector<long double> thresholds;
    bool only = false;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// The squares of a few pixels' EdgeSum, and their neighbours in extended precision: thresholds
// that the vector kernels' approximate sums cannot decide.
std::vector<long double> ThresholdsAtPixels(const Plane& plane) {
    std::vector<long double> thresholds;
    // (47, 35) and (46, 70) have neighbours in a block's last column and last row, where the
    // normalization takes the terms of other corners.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {100, 50}, {200, 244}, {50, 101}, {47, 35}, {46, 70}}) {
        long double sum;
        try {
            sum = EdgeSumAt(plane.data(), x, y);
        } catch (const OverflowError&) {
            continue;  // this pixel's sum does not fit a double
        }
        const long double square = sum * sum;
        thresholds.push_back(square);
        thresholds.push_back(std::nextafter(square, 0.0L));
        thresholds.push_back(std::nextafter(square, std::numeric_limits<long double>::infinity()));
    }
    return thresholds;
}

std::vector<long double> ThresholdsFor(const EdgeCase& c, const Plane& plane) {
    if (c.only) return c.thresholds;
    std::vector<long double> thresholds;
    for (long double scale : {1.0L, 0.0L, -1.0L, 1e-300L, 0.25L, 1e300L, 1e600L})
        thresholds.push_back(EdgeThresholdFor(scale));
    for (long double t : ThresholdsAtPixels(plane)) thresholds.push_back(t);
    return thresholds;
}

std::vector<EdgeCase> EdgeCases() {
    std::vector<EdgeCase> cases;
    const auto add = [&](std::string name, std::function<Plane()> plane) {
        cases.push_back({std::move(name), std::move(plane), {}, false});
    };
    add("normalized_scene", [] {
        Plane normalized(PlaneSize, 0.0);
        NormalizeContrast(LuminanceOfFrame(testing_scenes::Scene(5)).data(), 20, 3,
                          normalized.data());
        return normalized;
    });
    add("zeros", [] { return Plane(PlaneSize, 0.0); });
    add("flat_57", [] { return Plane(PlaneSize, 57.0); });
    add("flat_58", [] { return Plane(PlaneSize, 58.0); });
    add("random_signed", [] { return RandomPlane(11, -300.0, 300.0); });
    // Small integers: many sums land exactly on the square roots of round thresholds.
    add("random_integers", [] { return RandomPlane(12, 0.0, 60.0, 1.0); });
    add("random_quarters", [] { return RandomPlane(13, -20.0, 20.0, 0.25); });
    add("random_large", [] { return RandomPlane(14, -1e300, 1e300); });
    add("random_just_below_2^1019", [] { return RandomPlane(15, -0x1p1019, 0x1p1019); });
    // Beyond 2^1019 a sum may overflow; the reference decides where and whether it stops.
    add("random_above_2^1019", [] { return RandomPlane(16, -0x1p1021, 0x1p1021); });
    add("flat_1e308_overflows", [] { return Plane(PlaneSize, 1e308); });
    add("flat_5e307_overflows", [] { return Plane(PlaneSize, 5e307); });  // 4 x 5e307 > DBL_MAX
    add("flat_4e307", [] { return Plane(PlaneSize, 4e307); });            // 4 x 4e307 fits
    // A band of subnormal values (a whole plane of them would make the extended-precision
    // reference crawl), with zeros around it.
    add("subnormal", [] {
        Plane subnormal = RandomPlane(17, -1e-310, 1e-310);
        for (std::size_t i = 0; i < PlaneSize; ++i)
            if (i / FrameWidth < 100 || i / FrameWidth > 116) subnormal[i] = 0.0;
        return subnormal;
    });
    add("horizontal_step",
        [] { return PlaneOf([](int, int y) { return y < 100 ? 0.0 : 100.0; }); });
    add("vertical_step", [] { return PlaneOf([](int x, int) { return x < 100 ? 0.0 : 100.0; }); });
    std::vector<long double> rounds;
    for (int s : {0, 1, 2, 3, 5, 16, 40, 99, 100, 160, 228, 239, 240})
        rounds.push_back(static_cast<long double>(s) * s);
    cases.push_back({"integer_sums_at_integer_thresholds",
                     [] { return RandomPlane(18, 0.0, 60.0, 1.0); }, rounds, true});
    return cases;
}

class FastEdgeMap : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FastEdgeMap, EqualsTheReferenceAtEveryThreshold) {
    const EdgeCase& c = GetParam();
    const Plane normalized = c.normalized();
    for (long double threshold : ThresholdsFor(c, normalized)) {
        const auto reference = Capture(Plane(PlaneSize, -1.0), [&](double* out) {
            BuildEdgeMap(normalized.data(), threshold, out);
        });
        for (SimdLevel level : SupportedLevels()) {
            SCOPED_TRACE(c.name + ", threshold " + std::to_string(static_cast<double>(threshold)) +
                         " at " + LevelName(level));
            const auto fast = Capture(GarbageFilled<double>(PlaneSize), [&](double* out) {
                fast::BuildEdgeMap(normalized.data(), threshold, out, level);
            });
            ExpectSameOutcome(fast, reference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, FastEdgeMap, ::testing::ValuesIn(EdgeCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// A run that nobody watches takes the edge flags straight from the luminance and the block
// gains, without writing NormalizedPlane: the flags must be the reference's edge map of the
// reference's normalized plane, at the usual thresholds and at those of single pixels' sums
// (which only the exact decision settles).
// The range that the vector kernels' proofs cover, a little more than the luminance's.
bool InVectorKernelRange(const Plane& work) {
    return std::all_of(work.begin(), work.end(), [](double v) { return v >= 0.5 && v < 256; });
}

// Thresholds for edge flags taken from a normalized plane: the usual ones and those at single
// pixels' sums (none of these when the plane could not be made).
std::vector<long double> FlagThresholds(const StageOutcome<double>& normalized) {
    std::vector<long double> thresholds;
    for (long double scale : {1.0L, 0.0L, -1.0L, 1e-300L, 0.25L, 1e300L})
        thresholds.push_back(EdgeThresholdFor(scale));
    if (normalized.error.empty())
        for (long double t : ThresholdsAtPixels(normalized.output)) thresholds.push_back(t);
    return thresholds;
}

// Whether build(flags) made the flags (it may decline); if it did, they must be the reference's
// edge map of the normalized plane at `threshold`.
template <typename Build>
bool FlagsEqualReferenceEdgeMap(const Plane& normalized, long double threshold, Build build) {
    SCOPED_TRACE("threshold " + std::to_string(static_cast<double>(threshold)));
    const auto reference = Capture(Plane(PlaneSize, -1.0), [&](double* out) {
        BuildEdgeMap(normalized.data(), threshold, out);
    });
    std::vector<std::int8_t> flags = GarbageFilled<std::int8_t>(PlaneSize);
    if (!build(flags.data())) return false;
    EXPECT_EQ(reference.error, "");
    Plane fromFlags(PlaneSize);
    fast::ExpandEdgeFlags(flags.data(), fromFlags.data());
    EXPECT_EQ(FirstDifference(fromFlags, reference.output), "");
    return true;
}

class FastEdgesFromGains : public ::testing::TestWithParam<NormalizationCase> {};

TEST_P(FastEdgesFromGains, EqualTheReferenceEdgeMapOfTheNormalizedPlane) {
    const NormalizationCase& c = GetParam();
    const Plane work = c.work();
    if (!InVectorKernelRange(work)) GTEST_SKIP() << "outside the vector kernels' range";
    const auto normalized = Capture(Plane(PlaneSize, 0.0), [&](double* out) {
        NormalizeContrast(work.data(), c.StdReference, c.GainPeak, out);
    });
    const std::vector<long double> thresholds = FlagThresholds(normalized);
    for (SimdLevel level : SupportedLevels()) {
        fast::WindowScratch scratch;  // the kernels' window samples
        SCOPED_TRACE(c.name + " at " + LevelName(level));
        fast::BlockGains gains;
        if (!fast::GainsOfLuminance(work.data(), c.StdReference, c.GainPeak, gains, level,
                                    scratch)) {
            EXPECT_EQ(level, SimdLevel::Scalar);
            continue;
        }
        // The gains must not promise outputs that fit when the reference overflows.
        if (!normalized.error.empty()) {
            EXPECT_FALSE(fast::OutputsFitDoubles(gains));
            continue;
        }
        if (!fast::OutputsFitDoubles(gains)) continue;
        int decided = 0;
        for (long double threshold : thresholds)
            decided +=
                FlagsEqualReferenceEdgeMap(normalized.output, threshold, [&](std::int8_t* flags) {
                    return fast::BuildEdgeFlagsOfLuminance(work.data(), gains, threshold, flags,
                                                           level);
                });
        // Ordinary gains leave every threshold but those within the band to the flags.
        if (std::fabs(c.GainPeak) <= 1e6) {
            EXPECT_GE(decided, 6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, FastEdgesFromGains, ::testing::ValuesIn(NormalizationCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// Gains from plain window statistics stand in for the reference's in a run that nobody
// watches. Their bounds must hold: every approximate value v x gain + k1 within `spread` of the
// reference's normalized value, both within `largest`; and the flags taken from them must be
// the reference's edge map, the exact gains being asked for when a pixel is in doubt.
class FastApproximateGains : public ::testing::TestWithParam<NormalizationCase> {};

TEST_P(FastApproximateGains, BoundTheReferenceOutputsAndGiveItsEdgeMap) {
    const NormalizationCase& c = GetParam();
    const Plane work = c.work();
    if (!InVectorKernelRange(work)) GTEST_SKIP() << "outside the vector kernels' range";
    const auto normalized = Capture(Plane(PlaneSize, 0.0), [&](double* out) {
        NormalizeContrast(work.data(), c.StdReference, c.GainPeak, out);
    });
    for (SimdLevel level : SupportedLevels()) {
        fast::WindowScratch scratch;  // the kernels' window samples
        SCOPED_TRACE(c.name + " at " + LevelName(level));
        fast::ApproximateGains approximate;
        if (!fast::ApproximateGainsOfLuminance(work.data(), c.StdReference, c.GainPeak, approximate,
                                               level)) {
            EXPECT_TRUE(level == SimdLevel::Scalar || !std::isfinite(c.StdReference * c.GainPeak))
                << "plain statistics refused";
            continue;
        }
        if (!normalized.error.empty()) {
            EXPECT_GT(approximate.largest, 0x1p1023) << "overflow not foreseen";
            continue;
        }
        double worst = 0.0;
        for (int y = 0; y < NormAreaHeight; ++y) {
            for (int x = 0; x < NormAreaWidth; ++x) {
                const int i = x / NormBlockWidth, j = y / NormBlockHeight;
                const int k = 2 * (y % NormBlockHeight == NormBlockHeight - 1) +
                              (x % NormBlockWidth == NormBlockWidth - 1);
                const double mu = approximate.gains.mu[j][i][k];
                const double gain = approximate.gains.gain[j][i][k];
                const double k1 = mu - mu * gain;
                const double a = std::fma(work[PixelIndex(x, y)], gain, k1);
                const double n = normalized.output[PixelIndex(x, y)];
                worst = std::max(worst, std::fabs(a - n));
                ASSERT_LE(std::fabs(n), approximate.largest) << x << ", " << y;
                ASSERT_LE(std::fabs(a), approximate.largest) << x << ", " << y;
            }
        }
        EXPECT_LE(worst, approximate.spread);

        fast::BlockGains exact;
        ASSERT_TRUE(
            fast::GainsOfLuminance(work.data(), c.StdReference, c.GainPeak, exact, level, scratch));
        int asked = 0;
        const auto exactGains = [&]() -> const fast::BlockGains& {
            ++asked;
            return exact;
        };
        for (long double threshold : FlagThresholds(normalized))
            FlagsEqualReferenceEdgeMap(normalized.output, threshold, [&](std::int8_t* flags) {
                return fast::BuildEdgeFlagsOfApproximateGains(work.data(), approximate, threshold,
                                                              flags, level, exactGains);
            });
        // Thresholds at pixels' own sums leave those pixels in doubt, unless the gain is so
        // large that the band is too wide for any threshold here.
        if (std::fabs(c.GainPeak) <= 100) {
            EXPECT_GT(asked, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, FastApproximateGains, ::testing::ValuesIn(NormalizationCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// The gain jumps from GainPeak / 3 to 1 where the deviation reaches StdReference + 40; plain
// statistics must not stand in for a window whose deviation lies that close to the jump.
TEST(FastApproximateGains, RefuseADeviationAtTheJump) {
    const Plane work = LuminanceOfFrame(testing_scenes::Scene(3));
    // The reference's deviation of the window of block (2, 2)'s corner A.
    const CornerStatistics stats =
        BlockCornerStatistics(work.data(), 2 * NormBlockWidth, 2 * NormBlockHeight);
    const double sigma = stats.deviation[0];
    for (SimdLevel level : SupportedLevels()) {
        if (level == SimdLevel::Scalar) continue;
        SCOPED_TRACE(LevelName(level));
        for (double r :
             {sigma - 40, std::nextafter(sigma - 40, 0.0), std::nextafter(sigma - 40, 1e9)}) {
            fast::ApproximateGains approximate;
            EXPECT_FALSE(fast::ApproximateGainsOfLuminance(work.data(), r, 3, approximate, level))
                << "StdReference " << r;
        }
        fast::ApproximateGains approximate;
        EXPECT_TRUE(
            fast::ApproximateGainsOfLuminance(work.data(), sigma - 41, 3, approximate, level));
    }
}

TEST(FastEdgeLimit, SeparatesEdgesFromTheRest) {
    for (long double threshold : {52000.0L, 0.0L, 1e-300L, 3.0L, 1e600L, 1e-4000L}) {
        const double limit = fast::EdgeLimit(threshold);
        const long double at = limit, below = std::nextafter(limit, 0.0);
        EXPECT_TRUE(at * at > threshold) << static_cast<double>(threshold);
        if (limit > 0.0) {
            EXPECT_FALSE(below * below > threshold) << static_cast<double>(threshold);
        }
    }
    EXPECT_EQ(fast::EdgeLimit(-1.0L), 0.0);
    EXPECT_EQ(fast::EdgeLimit(1e1000L), std::numeric_limits<double>::infinity());
}

// ---------------------------------------------------------------------------------------------
// Edge-chain length filter.

Plane RandomEdgeMap(std::uint64_t seed, double density) {
    std::mt19937_64 random(seed);
    std::bernoulli_distribution edge(density);
    Plane map(PlaneSize);
    for (double& v : map) v = edge(random) ? EdgeValue : NoEdgeValue;
    return map;
}

struct ChainCase {
    std::string name;
    std::function<Plane()> map;
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// Lines of every length around the default limits, gaps of one and two pixels, knight steps, an
// anti-diagonal and runs along the borders.
Plane LinesMap() {
    Plane lines(PlaneSize, NoEdgeValue);
    for (int n = 1; n <= 60; ++n)
        for (int k = 0; k < n; ++k) lines[PixelIndex(3 + k + (n % 5) * 70, 4 + 4 * (n % 60))] = 0.0;
    for (int k = 0; k < 40; ++k) {
        lines[PixelIndex(10 + 2 * k, 250)] = 0.0;           // one-pixel gaps
        lines[PixelIndex(10 + 3 * k, 254)] = 0.0;           // two-pixel gaps
        lines[PixelIndex(200 + 2 * k, 250 + k % 2)] = 0.0;  // knight steps
        lines[PixelIndex(300 + k, 240 - k)] = 0.0;          // anti-diagonal
        lines[PixelIndex(0 + k % 4, 200 + k)] = 0.0;        // along the left border
        lines[PixelIndex(380 + k % 4, 200 + k)] = 0.0;      // along the right border
    }
    return lines;
}

// Only 0.0 counts as an edge: -0.0 compares equal to it, other values do not.
Plane OddValuesMap() {
    Plane odd = RandomEdgeMap(22, 0.3);
    std::mt19937_64 random(23);
    for (double& v : odd) {
        const int pick = static_cast<int>(random() % 6);
        if (v == EdgeValue && pick == 0) v = -0.0;
        if (v == NoEdgeValue && pick == 1) v = 5e-324;
        if (v == NoEdgeValue && pick == 2) v = -1.0;
    }
    return odd;
}

std::vector<ChainCase> ChainCases() {
    std::vector<ChainCase> cases;
    for (double density : {0.0, 0.001, 0.01, 0.05, 0.2, 0.5, 0.8, 0.95, 1.0})
        cases.push_back(
            {"random_" + std::to_string(density), [=] { return RandomEdgeMap(21, density); }});
    cases.push_back({"lines", LinesMap});
    cases.push_back(
        {"horizontal_stripes",
         [] { return PlaneOf([](int, int y) { return y % 3 == 0 ? EdgeValue : NoEdgeValue; }); }});
    cases.push_back(
        {"vertical_stripes",
         [] { return PlaneOf([](int x, int) { return x % 2 == 0 ? EdgeValue : NoEdgeValue; }); }});
    cases.push_back({"chequerboard", [] {
                         return PlaneOf(
                             [](int x, int y) { return (x + y) % 2 ? EdgeValue : NoEdgeValue; });
                     }});
    cases.push_back({"signed_zeros_and_other_values", OddValuesMap});
    // Sparse enough for 16-bit chain values: whole rows of edges (chains running through every
    // lane of a vector), every fourth column, and diagonals.
    cases.push_back(
        {"every_fourth_row",
         [] { return PlaneOf([](int, int y) { return y % 4 == 0 ? EdgeValue : NoEdgeValue; }); }});
    cases.push_back(
        {"every_fourth_column",
         [] { return PlaneOf([](int x, int) { return x % 4 == 0 ? EdgeValue : NoEdgeValue; }); }});
    cases.push_back({"diagonals", [] {
                         return PlaneOf(
                             [](int x, int y) { return (x + y) % 4 ? NoEdgeValue : EdgeValue; });
                     }});
    return cases;
}

// ChainMin and ChainMax texts; "x" stands for a text that does not convert.
struct Limits {
    std::string min, max;
};
const Limits LimitCases[] = {{"10", "56"},
                             {"0", "0"},
                             {"-5", "1000"},
                             {"100", "10"},
                             {"1", "2"},
                             {"3", "5"},
                             {"2147483647", "2147483647"},
                             {"-2147483648", "2147483647"},
                             {"x", "56"},
                             {"10", "x"},
                             {"x", "0"},
                             {"0", "-1"}};

LazyInt Recorded(const std::string& text, const char* name, std::vector<std::string>& log) {
    return LazyInt([text, name, &log] {
        log.emplace_back(name);
        if (text == "x") throw ConversionError("'x' is not a valid integer value");
        return StrToInt(text);
    });
}

struct FilterOutcome {
    std::vector<std::int32_t> forward, backward;
    Plane map;
    std::vector<std::string> conversions;
    std::string error;
};

template <typename Planes, typename Filter>
FilterOutcome RunChainStage(const Plane& map, const Limits& limits, std::vector<std::int32_t> f,
                            std::vector<std::int32_t> b, Planes planes, Filter filter) {
    FilterOutcome out{std::move(f), std::move(b), map, {}, ""};
    planes(out.map.data(), out.forward.data(), out.backward.data());
    LazyInt ChainMin = Recorded(limits.min, "Edit2", out.conversions);
    LazyInt ChainMax = Recorded(limits.max, "Edit3", out.conversions);
    try {
        filter(out.map.data(), out.forward.data(), out.backward.data(), ChainMin, ChainMax);
    } catch (const PlateError& stop) {
        out.error = stop.what();
    }
    return out;
}

// The reference's chain stage on `map`, its planes created with every element 0.
FilterOutcome ReferenceChainStage(const Plane& map, const Limits& limits) {
    return RunChainStage(
        map, limits, std::vector<std::int32_t>(PlaneSize, 0),
        std::vector<std::int32_t>(PlaneSize, 0),
        [](const double* m, std::int32_t* f, std::int32_t* b) { ComputeChainPlanes(m, f, b); },
        [](double* m, const std::int32_t* f, const std::int32_t* b, LazyInt& lo, LazyInt& hi) {
            FilterChains(m, f, b, lo, hi);
        });
}

// ChainLength of every pixel: the sum of the two chain planes.
std::vector<std::int32_t> ChainLengthsOf(const FilterOutcome& outcome) {
    std::vector<std::int32_t> lengths(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i)
        lengths[i] = outcome.forward[i] + outcome.backward[i];
    return lengths;
}

// The flags of an edge map, as a run that keeps its edge map so holds them: -1 at an edge.
std::vector<std::int8_t> FlagsOf(const Plane& map) {
    std::vector<std::int8_t> flags(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i) flags[i] = map[i] == EdgeValue ? -1 : 0;
    return flags;
}

// What a 16-bit chain stage that took the map must give: the reference's chain lengths (in the
// forward plane), the expected map, conversions and error; a map it took has at most 32,766 edge
// pixels.
void ExpectSixteenBitOutcome(const FilterOutcome& fast, const FilterOutcome& reference,
                             const Plane& expectedMap, std::ptrdiff_t edges) {
    EXPECT_LE(edges, 32766);
    EXPECT_EQ(FirstDifference(fast.forward, ChainLengthsOf(reference)), "") << "chain lengths";
    EXPECT_EQ(FirstDifference(fast.map, expectedMap), "") << "filtered map";
    EXPECT_EQ(fast.conversions, reference.conversions);
    EXPECT_EQ(fast.error, reference.error);
}

class FastChainFilter : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FastChainFilter, EqualsTheReferenceForEveryLimit) {
    const ChainCase& c = GetParam();
    const Plane map = c.map();
    for (const Limits& limits : LimitCases) {
        const FilterOutcome reference = ReferenceChainStage(map, limits);
        for (SimdLevel level : SupportedLevels()) {
            SCOPED_TRACE(c.name + ", limits " + limits.min + " ... " + limits.max + " at " +
                         LevelName(level));
            const FilterOutcome fast = RunChainStage(
                map, limits, GarbageFilled<std::int32_t>(PlaneSize),
                GarbageFilled<std::int32_t>(PlaneSize),
                [level](const double* m, std::int32_t* f, std::int32_t* b) {
                    std::vector<std::int8_t> flags = GarbageFilled<std::int8_t>(PlaneSize);
                    fast::ComputeChainPlanes(m, f, b, flags.data(), level);
                },
                [level](double* m, const std::int32_t* f, const std::int32_t* b, LazyInt& lo,
                        LazyInt& hi) { fast::FilterChains(m, f, b, lo, hi, level); });
            EXPECT_EQ(FirstDifference(fast.forward, reference.forward), "") << "ForwardChainPlane";
            EXPECT_EQ(FirstDifference(fast.backward, reference.backward), "")
                << "BackwardChainPlane";
            // After a failed conversion the map is what the run leaves in WorkPlane.
            EXPECT_EQ(FirstDifference(fast.map, reference.map), "") << "filtered map";
            EXPECT_EQ(fast.conversions, reference.conversions);
            EXPECT_EQ(fast.error, reference.error);
        }
    }
}

// The passes and filter with 16-bit chain values on flags, as a run that keeps the edge map as
// flags takes them: the same chain lengths and filtered map as the reference where the map has
// at most 32,766 edge pixels; refused, at any level, where it has more.
TEST_P(FastChainFilter, SixteenBitFlagPathEqualsTheReference) {
    const ChainCase& c = GetParam();
    const Plane map = c.map();
    const auto edges = std::count(map.begin(), map.end(), EdgeValue);
    for (const Limits& limits : LimitCases) {
        const FilterOutcome reference = ReferenceChainStage(map, limits);
        for (SimdLevel level : SupportedLevels()) {
            SCOPED_TRACE(c.name + ", limits " + limits.min + " ... " + limits.max + " at " +
                         LevelName(level));
            std::vector<std::int8_t> flags = FlagsOf(map);
            std::vector<std::uint16_t> lengths(PlaneSize, 0x7F7F);
            bool made = false;
            // The lengths go where the forward plane would, the backward plane stays 0.
            const FilterOutcome fast = RunChainStage(
                map, limits, GarbageFilled<std::int32_t>(PlaneSize),
                std::vector<std::int32_t>(PlaneSize, 0),
                [&](const double*, std::int32_t* f, std::int32_t*) {
                    made =
                        fast::ComputeChainLengths16FromFlags(flags.data(), lengths.data(), level);
                    std::copy(lengths.begin(), lengths.end(), f);
                },
                [&](double* m, const std::int32_t*, const std::int32_t*, LazyInt& lo, LazyInt& hi) {
                    if (!made) return;
                    try {
                        fast::FilterChainFlags16(flags.data(), lengths.data(), lo, hi, level);
                    } catch (...) {
                        // What the run leaves in WorkPlane: the flags as they stand.
                        fast::ExpandEdgeFlags(flags.data(), m);
                        throw;
                    }
                    fast::ExpandEdgeFlags(flags.data(), m);
                });
            if (!made) {
                EXPECT_TRUE(level != SimdLevel::Avx512 || edges > 32766) << edges << " edges";
                continue;
            }
            // Flags only know edge (0.0) and not (255.0); compare the map in those terms.
            Plane expected = reference.map;
            for (double& v : expected) v = v == EdgeValue ? EdgeValue : NoEdgeValue;
            ExpectSixteenBitOutcome(fast, reference, expected, edges);
        }
    }
}

// The same on WorkPlane, as a run that shows its edge map takes it: the chain lengths and the
// filtered map (odd values and signed zeros kept as they are) equal the reference's, conversions
// and errors included; refused, with the map untouched and nothing converted, where the map has
// more than 32,766 edge pixels or the level has no 16-bit kernels.
TEST_P(FastChainFilter, SixteenBitEdgeMapPathEqualsTheReference) {
    const ChainCase& c = GetParam();
    const Plane map = c.map();
    const auto edges = std::count(map.begin(), map.end(), EdgeValue);
    for (const Limits& limits : LimitCases) {
        const FilterOutcome reference = ReferenceChainStage(map, limits);
        for (SimdLevel level : SupportedLevels()) {
            SCOPED_TRACE(c.name + ", limits " + limits.min + " ... " + limits.max + " at " +
                         LevelName(level));
            std::vector<std::int8_t> flags = GarbageFilled<std::int8_t>(PlaneSize);
            std::vector<std::uint16_t> lengths(PlaneSize, 0x7F7F);
            bool made = false;
            // The lengths go where the forward plane would, the backward plane stays 0.
            const FilterOutcome fast = RunChainStage(
                map, limits, GarbageFilled<std::int32_t>(PlaneSize),
                std::vector<std::int32_t>(PlaneSize, 0),
                [](const double*, std::int32_t*, std::int32_t*) {},
                [&](double* m, std::int32_t* f, std::int32_t*, LazyInt& lo, LazyInt& hi) {
                    // The lengths are complete before the first conversion.
                    const auto keepPlanes = [&] { std::copy(lengths.begin(), lengths.end(), f); };
                    try {
                        made = fast::FilterChains16(m, flags.data(), lengths.data(), lo, hi, level);
                    } catch (...) {
                        made = true;
                        keepPlanes();
                        throw;
                    }
                    keepPlanes();
                });
            if (!made) {
                EXPECT_TRUE(level != SimdLevel::Avx512 || edges > 32766) << edges << " edges";
                EXPECT_EQ(FirstDifference(fast.map, map), "") << "map left as it was";
                EXPECT_TRUE(fast.conversions.empty());
                continue;
            }
            ExpectSixteenBitOutcome(fast, reference, reference.map, edges);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, FastChainFilter, ::testing::ValuesIn(ChainCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Edge density grid.

TEST(FastCandidates, BlockCountsEqualTheReference) {
    std::vector<ChainCase> maps = ChainCases();
    for (const ChainCase& c : maps) {
        const Plane map = c.map();
        std::vector<std::int32_t> reference(GridSize, 0);
        CountEdgeBlocks(map.data(), reference.data());
        for (SimdLevel level : SupportedLevels()) {
            SCOPED_TRACE(c.name + " at " + LevelName(level));
            std::vector<std::int32_t> out = GarbageFilled<std::int32_t>(GridSize);
            fast::CountEdgeBlocks(map.data(), out.data(), level);
            EXPECT_EQ(FirstDifference(out, reference), "");
            // The same map as the flags of a run that keeps its edge map so.
            const std::vector<std::int8_t> flags = FlagsOf(map);
            std::vector<std::int32_t> fromFlags = GarbageFilled<std::int32_t>(GridSize);
            fast::CountEdgeBlocksFromFlags(flags.data(), fromFlags.data(), level);
            EXPECT_EQ(FirstDifference(fromFlags, reference), "") << "from flags";
        }
    }
}

TEST(FastCandidates, SmoothedCountsEqualTheReference) {
    std::mt19937_64 random(31);
    for (int highest : {0, 1, 5, 64, 1 << 20}) {
        std::uniform_int_distribution<std::int32_t> count(0, highest);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::int32_t> counts(GridSize);
            for (std::int32_t& v : counts) v = trial % 4 == 0 && random() % 3 ? 0 : count(random);
            std::vector<std::int32_t> reference(GridSize, 0);
            SmoothBlockCounts(counts.data(), reference.data());
            std::vector<std::int32_t> out = GarbageFilled<std::int32_t>(GridSize);
            fast::SmoothBlockCounts(counts.data(), out.data());
            EXPECT_EQ(FirstDifference(out, reference), "") << highest << ", trial " << trial;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Whole runs: every plane, grid, candidate, image, conversion and stop of the fast kernels equals
// the reference's.

struct NamedFrame {
    std::string name;
    std::function<ColorFrame()> frame;
};
void PrintTo(const NamedFrame& c, std::ostream* os) { *os << c.name; }

ColorFrame FrameOf(const std::function<ColorValue(int x, int y)>& color) {
    ColorFrame frame(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) frame[PixelIndex(x, y)] = color(x, y);
    return frame;
}

ColorFrame NoiseFrame(std::uint64_t seed, unsigned low, unsigned high, bool gray) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<unsigned> level(low, high);
    return FrameOf([&](int, int) {
        const unsigned r = level(random);
        return gray ? MakeColor(r, r, r) : MakeColor(r, level(random), level(random));
    });
}

constexpr ColorValue Gray(unsigned v) { return MakeColor(v, v, v); }

std::vector<NamedFrame> Scenes() {
    std::vector<NamedFrame> scenes;
    const auto add = [&scenes](std::string name, std::function<ColorFrame()> frame) {
        scenes.push_back({std::move(name), std::move(frame)});
    };
    add("black", [=] { return testing_scenes::Plain(Gray(0)); });
    add("white", [=] { return testing_scenes::Plain(Gray(255)); });
    add("mid_gray", [=] { return testing_scenes::Plain(Gray(128)); });
    add("pure_red", [=] { return testing_scenes::Plain(MakeColor(255, 0, 0)); });
    add("colour_noise", [=] { return NoiseFrame(41, 0, 255, false); });
    add("gray_noise_low_contrast", [=] { return NoiseFrame(42, 120, 124, true); });
    add("gray_noise_mid_contrast", [=] { return NoiseFrame(43, 60, 200, true); });
    add("ramp_x", [=] { return FrameOf([](int x, int) { return Gray(x * 255 / 383); }); });
    add("ramp_y", [=] { return FrameOf([](int, int y) { return Gray(y * 255 / 287); }); });
    add("colour_ramps",
        [=] { return FrameOf([](int x, int y) { return MakeColor(x, y, (x + y) / 3); }); });
    add("saturated_blocks", [=] {
        return FrameOf([](int x, int y) {
            static constexpr ColorValue colors[] = {MakeColor(255, 0, 0),
                                                    MakeColor(0, 255, 0),
                                                    MakeColor(0, 0, 255),
                                                    Gray(255),
                                                    Gray(0),
                                                    MakeColor(255, 255, 0)};
            return colors[(x / 37 + 3 * (y / 23)) % 6];
        });
    });
    add("chequerboard_1",
        [=] { return FrameOf([](int x, int y) { return Gray((x + y) % 2 ? 255 : 0); }); });
    add("chequerboard_5",
        [=] { return FrameOf([](int x, int y) { return Gray((x / 5 + y / 5) % 2 ? 255 : 0); }); });
    add("horizontal_stripes_2",
        [=] { return FrameOf([](int, int y) { return Gray(y % 4 < 2 ? 230 : 20); }); });
    // Thin dark lines of every length from 1 to 70 on a light ground, some with gaps.
    add("thin_lines", [=] {
        return FrameOf([](int x, int y) {
            if (y % 8 == 4 && y / 8 < 35) {
                const int length = 2 * (y / 8) + 1, start = 10 + (y / 8) % 7 * 3;
                if (x >= start && x < start + length && (y / 8 % 5 != 0 || x % 3 != 0))
                    return Gray(10);
                if (x >= 200 && x < 200 + length / 2 + 3 && x % 2 == 0) return Gray(10);
            }
            return Gray(200);
        });
    });
    add("diagonal_lines", [=] {
        return FrameOf([](int x, int y) {
            return Gray((x + 2 * y) % 29 == 0 || (x - y + 400) % 41 == 0 ? 0 : 180);
        });
    });
    // The lambda captures copies: clang 14 does not let a lambda capture structured bindings.
    for (auto [seed, px, py] :
         {std::tuple{1u, 150, 170}, {2u, 0, 0}, {3u, 300, 266}, {4u, 20, 100}, {5u, 260, 30}})
        add("plate_scene_" + std::to_string(seed),
            [seed = seed, px = px, py = py] { return testing_scenes::Scene(seed, px, py); });
    // Bits 24 to 31 are not part of the colour; both kernels must ignore them alike.
    add("scene_with_high_bytes", [] {
        ColorFrame high = testing_scenes::Scene(6);
        for (std::size_t i = 0; i < PlaneSize; ++i)
            high[i] |= static_cast<ColorValue>(i * 37) << 24;
        return high;
    });
    return scenes;
}

struct TextCase {
    std::string name;
    Texts texts;
};

using F = ParameterField;

std::vector<TextCase> TextCases() {
    std::vector<TextCase> cases = {{"defaults", run_comparison::DefaultTexts()}};
    const auto add = [&cases](std::string name, Texts texts) {
        cases.push_back({std::move(name), std::move(texts)});
    };
    for (const char* scale : {"0", "-1", "1e-300", "0.25", "4", "1e300", "1e4932", "abc", ""})
        add(std::string("Edit1=") + scale, TextsWith({{F::Edit1, scale}}));
    for (const char* r :
         {"0", "-40", "-39.5", "0.001", "40", "255", "1e300", "-1e300", "1e400", "abc"})
        add(std::string("Edit10=") + r, TextsWith({{F::Edit10, r}}));
    for (const char* g : {"0", "-3", "1", "100", "1e6", "1e-300", "1e300", "1e305", "3e306",
                          "1e307", "1.7e308", "abc"})
        add(std::string("Edit11=") + g, TextsWith({{F::Edit11, g}}));
    for (const auto& [lo, hi] : {std::pair{"0", "0"},
                                 {"-5", "1000"},
                                 {"100", "10"},
                                 {"1", "2"},
                                 {"2147483647", "2147483647"},
                                 {"$FFFFFFFF", "$7FFFFFFF"},
                                 {"abc", "56"},
                                 {"10", "abc"},
                                 {"abc", "0"}})
        add(std::string("Edit2=") + lo + ",Edit3=" + hi,
            TextsWith({{F::Edit2, lo}, {F::Edit3, hi}}));
    for (const auto& [w, h] : {std::pair{"-8", "-8"},
                               {"0", "0"},
                               {"1", "1"},
                               {"-1", "-1"},
                               {"7", "3"},
                               {"-9", "40"},
                               {"400", "300"},
                               {"$7FFFFFFF", "$7FFFFFFF"},
                               {"-2147483648", "-2147483648"},
                               {"abc", "20"},
                               {"80", "abc"}})
        add(std::string("Edit4=") + w + ",Edit5=" + h, TextsWith({{F::Edit4, w}, {F::Edit5, h}}));
    // Everything an edge and every chain kept; and an overflowing gain with a loose threshold.
    add("all_edges_all_kept",
        TextsWith(
            {{F::Edit1, "0"}, {F::Edit2, "0"}, {F::Edit3, "2147483647"}, {F::Edit11, "1e6"}}));
    add("high_gain_zero_reference",
        TextsWith({{F::Edit10, "0"}, {F::Edit11, "50"}, {F::Edit1, "0.01"}}));
    return cases;
}

// Every scene with the default texts.
class FastRunOnScene : public ::testing::TestWithParam<NamedFrame> {};

TEST_P(FastRunOnScene, EqualsTheReferenceRun) {
    const run_comparison::RunRecord reference =
        ExpectFastEqualsReference(GetParam().frame(), run_comparison::DefaultTexts());
    EXPECT_EQ(reference.stage, RunStage::Completed);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FastRunOnScene, ::testing::ValuesIn(Scenes()),
                         [](const auto& info) { return info.param.name; });

// Every parameter case on a few scenes that give every stage work.
struct RunCase {
    std::string name;
    std::function<ColorFrame()> frame;
    Texts texts;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

std::vector<RunCase> RunCases() {
    std::vector<NamedFrame> frames;
    for (NamedFrame& s : Scenes())
        if (s.name == "plate_scene_1" || s.name == "colour_noise" || s.name == "thin_lines" ||
            s.name == "black")
            frames.push_back(std::move(s));
    std::vector<RunCase> cases;
    for (const TextCase& t : TextCases())
        for (const NamedFrame& s : frames)
            cases.push_back({s.name + "_" + t.name, s.frame, t.texts});
    return cases;
}

class FastRunWithTexts : public ::testing::TestWithParam<RunCase> {};

TEST_P(FastRunWithTexts, EqualsTheReferenceRun) {
    ExpectFastEqualsReference(GetParam().frame(), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Parameters, FastRunWithTexts, ::testing::ValuesIn(RunCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// The parameter cases above must reach what they are there for: errors at each conversion,
// overflow, and complete runs; otherwise the comparisons prove less than they seem to.
TEST(FastRunCoverage, TheParameterCasesReachEveryWayARunEnds) {
    std::set<std::string> ends;
    for (const ColorFrame& frame : {testing_scenes::Scene(1), testing_scenes::Plain(Gray(0))}) {
        for (const TextCase& t : TextCases()) {
            const run_comparison::RunRecord r =
                run_comparison::RecordRun(Kernels::Fast, fast::DetectedSimdLevel(), frame, t.texts);
            ends.insert(std::string(StageName(r.stage)) + ":" +
                        r.errorMessage.substr(0, r.errorMessage.find(' ')));
        }
    }
    for (const char* expected :
         {"completed:", "parameters:'abc'", "parameters:Floating", "normalization:Floating",
          "edge_map:'abc'", "edge_map:''", "edge_map:Floating", "chain_filter:'abc'",
          "candidates:'abc'", "result_image:'abc'"})
        EXPECT_TRUE(ends.count(expected)) << expected;
}

// One engine runs after another, and a fast run may reuse what the last one left in WorkPlane
// (its result image): a sequence of runs with different frames and window sizes, and runs that
// stop at every point between them, leaves each time what a reference engine given the same
// sequence leaves.
TEST(FastRunSequence, EachRunLeavesWhatTheReferenceLeavesAfterTheSameRuns) {
    struct Step {
        ColorFrame frame;
        Texts texts;
    };
    const ColorFrame scene = testing_scenes::Scene(1), other = testing_scenes::Scene(2);
    const std::vector<Step> steps = {
        {scene, run_comparison::DefaultTexts()},
        {other, TextsWith({{F::Edit4, "120"}, {F::Edit5, "30"}})},
        {scene, TextsWith({{F::Edit4, "7"}, {F::Edit5, "3"}})},
        {other, TextsWith({{F::Edit10, "abc"}})},  // stops before the grab
        {scene, run_comparison::DefaultTexts()},
        {other, TextsWith({{F::Edit1, "abc"}})},  // stops with the luminance in WorkPlane
        {scene, TextsWith({{F::Edit4, "400"}, {F::Edit5, "300"}})},  // a window over everything
        {other, TextsWith({{F::Edit2, "abc"}})},  // stops with the edge map in WorkPlane
        {scene, run_comparison::DefaultTexts()},
        {other, TextsWith({{F::Edit4, "abc"}})},  // stops in the candidate search
        {scene, TextsWith({{F::Edit4, "-9"}, {F::Edit5, "40"}})},
        {other, run_comparison::DefaultTexts()},
    };
    for (SimdLevel level : SupportedLevels()) {
        SCOPED_TRACE(LevelName(level));
        LocalizationEngine fastEngine(Kernels::Fast, level), referenceEngine(Kernels::Reference);
        MemoryHost fastHost, referenceHost;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i));
            std::string fastError, referenceError;
            for (auto [engine, host, error] :
                 {std::tuple{&fastEngine, &fastHost, &fastError},
                  {&referenceEngine, &referenceHost, &referenceError}}) {
                host->source = steps[i].frame;
                for (std::size_t f = 0; f < steps[i].texts.size(); ++f)
                    host->setText(AllParameterFields[f], steps[i].texts[f]);
                try {
                    engine->run(*host);
                } catch (const PlateError& stop) {
                    *error = stop.what();
                }
            }
            EXPECT_EQ(fastError, referenceError);
            EXPECT_EQ(fastEngine.stage(), referenceEngine.stage());
            EXPECT_EQ(FirstDifference(fastEngine.WorkPlane(), referenceEngine.WorkPlane()), "");
            EXPECT_EQ(FirstDifference(fastHost.resultImage, referenceHost.resultImage), "");
        }
        EXPECT_EQ(fastEngine.stage(), RunStage::Completed);
    }
}

}  // namespace
}  // namespace plate
