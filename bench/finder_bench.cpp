/*
 * Measures the finder stage by stage on sets of gray pictures and prints a table per set. The sets
 * are built first, then registered by reference, then run by Google Benchmark, and the table is
 * printed last from figures that the timed function leaves in a static map. Stage times are those
 * the finder reports about itself, not readings of a clock here. The map is keyed by set name and
 * stage name, so both must be the same when storing and when printing.
 */
#include "finder_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "finder/finder_picture.h"
#include "finder/plate_finder.h"
#include "frame_timing.h"
#include "picture/image_file.h"

namespace plate::bench {

namespace {

// The position of a name is the stage number that StageMs switches on, so the two must change
// together; "total" has to stay last because it is the default case.
constexpr const char* StageNames[] = {"work_image", "glyphs", "rows", "scoring", "total"};
constexpr std::size_t StageCount = std::size(StageNames);

double StageMs(const finder::FinderTimings& t, std::size_t stage) {
    switch (stage) {
        case 0:
            return t.workImage;
        case 1:
            return t.glyphs;
        case 2:
            return t.rows;
        case 3:
            return t.scoring;
        default:
            return t.total();
    }
}

// The last reported run's figures of each set and stage.
std::map<std::pair<std::string, std::string>, FrameFigures>& FinderFigures() {
    static std::map<std::pair<std::string, std::string>, FrameFigures> figures;
    return figures;
}

void TimeFinder(benchmark::State& state, const FinderSet& set) {
    // One FrameSamples per stage, each with a slot per picture, so that a picture's median is
    // taken within a single stage.
    std::vector<FrameSamples> samples(StageCount, FrameSamples(set.pictures.size()));
    for (auto _ : state) {
        double pass = 0;
        for (std::size_t p = 0; p < set.pictures.size(); ++p) {
            finder::FinderTimings timings;
            benchmark::DoNotOptimize(finder::FindPlates(set.pictures[p].view(), 2, &timings));
            for (std::size_t s = 0; s < StageCount; ++s)
                samples[s].add(p, StageMs(timings, s) / 1e3);
            pass += timings.total() / 1e3;
        }
        // The benchmark is registered with UseManualTime, so this sum over the pictures is the
        // iteration's time; the copying of samples is not counted.
        state.SetIterationTime(pass);
    }
    for (std::size_t s = 0; s < StageCount; ++s) {
        const FrameFigures figures = FiguresOf(samples[s]);
        // Google Benchmark may call this function several times with growing iteration counts;
        // each call overwrites the figures of the one before.
        FinderFigures()[{set.name, StageNames[s]}] = figures;
        state.counters[std::string(StageNames[s]) + "_median_us"] = figures.medianUs;
    }
}

finder::GrayPicture GrayOfFrame(const ColorFrame& colors) {
    picture::RgbImage image(FrameWidth, FrameHeight);
    for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
        // Three bytes per pixel, in red, green, blue order: pixel 2 fills samples 6 to 8.
        image.samples[3 * i] = std::uint8_t(RedOf(colors[i]));
        image.samples[3 * i + 1] = std::uint8_t(GreenOf(colors[i]));
        image.samples[3 * i + 2] = std::uint8_t(BlueOf(colors[i]));
    }
    return finder::ToGray(image);
}

}  // namespace

std::vector<FinderSet> FinderSets(const std::vector<BenchFrame>& synthetic,
                                  const std::filesystem::path& folder) {
    std::vector<FinderSet> sets(1);
    sets[0].name = "synthetic";
    for (const BenchFrame& frame : synthetic) sets[0].pictures.push_back(GrayOfFrame(frame.colors));
    if (folder.empty()) return sets;
    FinderSet photos{"photos", {}};
    for (const std::filesystem::path& path : PicturePaths(folder)) {
        // As the command line reads them for the finder: gray from the decoder, reduced.
        finder::FinderPicture picture;
        // The picture is declared inside the loop, so its gray plane can be moved out below
        // without a later pass meeting the emptied object.
        finder::ReadForFinder(path, /*reduceLargeJpegs=*/true, picture);
        photos.pictures.push_back(std::move(picture.gray));
    }
    sets.push_back(std::move(photos));
    return sets;
}

void RegisterFinderBenchmarks(const std::vector<FinderSet>& sets) {
    finder::KeepToCallingThread();
    // Only a reference to each set is registered, so the vector must stay alive and unchanged
    // until the benchmarks have run.
    for (const FinderSet& set : sets)
        benchmark::RegisterBenchmark(("finder/" + set.name).c_str(), TimeFinder, std::cref(set))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

void PrintFinderSummary(const std::vector<FinderSet>& sets) {
    for (const FinderSet& set : sets) {
        std::printf(
            "\nCharacter-row finder, median time per picture in microseconds, %zu %s "
            "pictures at their own size (each picture's median over the passes)\n",
            set.pictures.size(), set.name.c_str());
        std::printf(
            "| stage         | median       | mean         | 95th pct     | largest      |\n"
            "|---------------|--------------|--------------|--------------|--------------|\n");
        for (const char* stage : StageNames) {
            const auto found = FinderFigures().find({set.name, stage});
            // A set that did not run, for example because a benchmark filter left it out, has no
            // figures and gets no rows.
            if (found == FinderFigures().end()) continue;
            const FrameFigures& f = found->second;
            std::printf("| %-13s | %12.1f | %12.1f | %12.1f | %12.1f |\n", stage, f.medianUs,
                        f.meanUs, f.p95Us, f.maxUs);
        }
    }
}

}  // namespace plate::bench
