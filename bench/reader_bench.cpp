/*
 * Times single plate reads on crops that are cut out beforehand, so the timed part holds no file
 * access or cropping. Synthetic crops come from boxes spread over the sample scene, photograph
 * crops from annotation files, and both pass through the same cutting step. Each set keeps its
 * pictures and boxes in two parallel vectors. Figures go from the timed function to the printed
 * summary through a static map keyed by set name, so printing has to follow the run.
 */
#include "reader_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

#include "bench_frames.h"
#include "cli/evaluate/annotation.h"
#include "finder/plate_finder.h"
#include "frame_timing.h"
#include "picture/image_file.h"
#include "sample/sample_scene.h"

namespace plate::bench {

namespace {

std::map<std::string, FrameFigures>& ReaderFigures() {
    static std::map<std::string, FrameFigures> figures;
    return figures;
}

// The part of `whole` around `box` (the box and a half of its size on every side, clipped), with
// the box in the part's pixels.
void KeepAround(const finder::GrayPicture& whole, const Box& box, ReaderSet& set) {
    // For a box from (10, 40) to (110, 70) the margins are 50 and 15. The part starts at (0, 25),
    // since 10 - 50 is clipped to 0, and the box becomes (10, 15) to (110, 45) in it.
    const int marginX = box.width() / 2, marginY = box.height() / 2;
    const int x0 = std::max(0, box.x0 - marginX), y0 = std::max(0, box.y0 - marginY);
    const int x1 = std::min(whole.width, box.x1 + marginX);
    const int y1 = std::min(whole.height, box.y1 + marginY);
    // Returns before either vector is touched, so pictures and boxes stay the same length and
    // index p means the same plate in both.
    if (x1 <= x0 || y1 <= y0) return;
    finder::GrayPicture part{x1 - x0, y1 - y0, {}};
    part.pixels.resize(std::size_t(part.width) * part.height);
    // Rows are copied one at a time because the strides differ: whole.width in the source,
    // part.width in the copy.
    for (int y = y0; y < y1; ++y)
        std::copy_n(&whole.pixels[std::size_t(y) * whole.width + x0], part.width,
                    &part.pixels[std::size_t(y - y0) * part.width]);
    set.pictures.push_back(std::move(part));
    set.boxes.push_back({box.x0 - x0, box.y0 - y0, box.x1 - x0, box.y1 - y0, 0});
}

// The model's input is of one size whatever the crop: a crop's size changes only the resizing.
// Boxes from 24 x 8 to 384 x 128 pixels, plate-shaped (about 3 : 1), all over the street scene.
ReaderSet SyntheticPlates() {
    ReaderSet set{"synthetic", {}, {}};
    const finder::GrayPicture scene = finder::ToGray(MakeSampleScene());
    int i = 0;
    for (int width = 24; width <= 384; width += 24)
        for (int row = 0; row < 4; ++row, ++i) {
            // The four rows vary the height around a third of the width: width 48 gives 12, 16, 20
            // and 24. For width 24 the first would be 6 and is raised to 8.
            const int height = std::max(8, width / 3 + (row - 1) * width / 12);
            // Multiplying the running index by 97 and 61 scatters the boxes without a random
            // generator, so each run gets the same ones. With 600 columns left over, i = 7 gives
            // 679 % 600 = 79. The lower bound of 1 avoids a remainder by zero when the box is as
            // wide as the scene.
            const int x0 = (i * 97) % std::max(1, scene.width - width);
            const int y0 = (i * 61) % std::max(1, scene.height - height);
            KeepAround(scene, {x0, y0, x0 + width, y0 + height, 0}, set);
        }
    return set;
}

ReaderSet AnnotatedPlates(const std::filesystem::path& folder) {
    ReaderSet set{"photos", {}, {}};
    for (const std::filesystem::path& path : PicturePaths(folder)) {
        std::filesystem::path annotationPath = path;
        annotationPath.replace_extension(".txt");
        if (!std::filesystem::exists(annotationPath)) continue;
        const cli::Annotation annotation = cli::ReadAnnotation(annotationPath);
        // The annotation's coordinates are used without any scaling, so the picture is read
        // without the reduction that the frame benchmarks ask for.
        const finder::GrayPicture gray = finder::ToGray(picture::ReadImageFile(path, false).pixels);
        // Clips the annotated box to the picture: x = -5 with width 50 becomes 0 to 45. A box
        // wholly outside comes out empty and is skipped below.
        const Box box{std::max(0, annotation.x), std::max(0, annotation.y),
                      std::min(gray.width, annotation.x + annotation.width),
                      std::min(gray.height, annotation.y + annotation.height), 0};
        if (!box.empty()) KeepAround(gray, box, set);
    }
    return set;
}

void TimeReader(benchmark::State& state, const ReaderSet& set, reader::PlateReader& reader) {
    FrameSamples samples(set.pictures.size());
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        double pass = 0;
        for (std::size_t p = 0; p < set.pictures.size(); ++p) {
            const finder::GrayView view = set.pictures[p].view();
            const Clock::time_point start = Clock::now();
            // DoNotOptimize keeps the compiler from dropping a read whose result is not used.
            benchmark::DoNotOptimize(reader.read(view, set.boxes[p]));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            samples.add(p, seconds);
            pass += seconds;
        }
        state.SetIterationTime(pass);
    }
    const FrameFigures figures = FiguresOf(samples);
    ReaderFigures()[set.name] = figures;
    state.counters["plates"] = double(figures.frames);
    state.counters["median_us"] = figures.medianUs;
}

}  // namespace

std::vector<ReaderSet> ReaderSets(const std::filesystem::path& folder) {
    std::vector<ReaderSet> sets{SyntheticPlates()};
    if (!folder.empty()) {
        ReaderSet photos = AnnotatedPlates(folder);
        // Leaves the set out when no picture gave a plate, as a pass over it would have nothing to
        // time.
        if (!photos.pictures.empty()) sets.push_back(std::move(photos));
    }
    return sets;
}

void RegisterReaderBenchmarks(const std::vector<ReaderSet>& sets, reader::PlateReader& reader) {
    finder::KeepToCallingThread();
    // The sets and the reader are registered by reference, and the same reader serves every set;
    // the vector must not change before the run ends.
    for (const ReaderSet& set : sets)
        benchmark::RegisterBenchmark(("reader/" + set.name).c_str(), TimeReader, std::cref(set),
                                     std::ref(reader))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

void PrintReaderSummary(const std::vector<ReaderSet>& sets, const std::filesystem::path& model) {
    for (const ReaderSet& set : sets) {
        const auto found = ReaderFigures().find(set.name);
        if (found == ReaderFigures().end()) continue;
        const FrameFigures& f = found->second;
        std::printf(
            "\nPlate reader (%s), time per plate in microseconds, %zu %s plates, one core "
            "(each plate's median over %zu passes)\n"
            "| median       | mean         | 95th pct     | largest      |\n"
            "|--------------|--------------|--------------|--------------|\n"
            "| %12.1f | %12.1f | %12.1f | %12.1f |\n",
            model.string().c_str(), f.frames, set.name.c_str(), f.callsPerFrame, f.medianUs,
            f.meanUs, f.p95Us, f.maxUs);
    }
}

}  // namespace plate::bench
