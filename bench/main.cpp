// plate-bench: times the localization run and each stage, reference and fast kernels side by side
// in one process, per frame, and prints a summary with the speed-ups; then the character-row
// finder per stage, on the same pictures at their own size; then the plate reader per plate, on
// crops of the synthetic scene and on the folder's annotated plates.
//
//   plate-bench [--frames DIR] [--reader-model FILE] [Google Benchmark options]
//
// The reader's model is models/reader.onnx of the source tree unless --reader-model names one;
// without a model the reader is not timed.
//
// Each benchmark iteration passes over every frame of its set once; every frame's call is timed
// on its own (manual time), after an untimed load of its input. A benchmark's reported time is
// that of one pass; its counters and the summary give per-frame figures: each frame's median over
// the passes, then the median (and mean, largest) over the frames. With --benchmark_repetitions=N
// the summary takes the median of that over the repetitions; on a machine whose speed drifts,
// --benchmark_enable_random_interleaving=true spreads each benchmark's repetitions over the
// whole run, so that the reference and the fast kernels meet the same spells. The console report
// is the only one (--benchmark_format does not change it; --benchmark_out still writes a file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "finder_bench.h"
#include "frame_timing.h"
#include "reader_bench.h"
#include "stage_inputs.h"
#include "stage_work.h"

namespace plate::bench {
namespace {

struct FrameSet {
    std::string name;
    std::vector<StageInputs> inputs;
};

FrameSet Prepare(std::string name, const std::vector<BenchFrame>& frames) {
    FrameSet set{std::move(name), {}};
    for (const BenchFrame& frame : frames) set.inputs.push_back(InputsOf(frame.colors));
    return set;
}

void TimeStage(benchmark::State& state, const FrameSet& set, Stage stage, KernelChoice choice) {
    StageWork work(stage, choice);
    FrameSamples samples(set.inputs.size());
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        double pass = 0;
        for (std::size_t f = 0; f < set.inputs.size(); ++f) {
            work.load(set.inputs[f]);
            const Clock::time_point start = Clock::now();
            work.run();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            samples.add(f, seconds);
            pass += seconds;
        }
        state.SetIterationTime(pass);
    }
    const FrameFigures figures = FiguresOf(samples);
    state.counters["frames"] = static_cast<double>(figures.frames);
    state.counters["median_us"] = figures.medianUs;
    state.counters["mean_us"] = figures.meanUs;
    state.counters["max_us"] = figures.maxUs;
    RecordedFigures()[{set.name, std::string(StageLabel(stage)), choice.label()}] = figures;
}

// The console report, with each reported repetition's per-frame median kept on the side for the
// summary. Google Benchmark reports only the runs it settled on, not the shorter ones that it
// makes first to choose the number of iterations.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only for a terminal, as the library's own console report does by default.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto counter = run.counters.find("median_us");
            if (counter != run.counters.end())
                RecordedRepetitions()[run.run_name.function_name].push_back(counter->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::vector<KernelChoice> Choices() {
    std::vector<KernelChoice> choices = {{Kernels::Reference, fast::SimdLevel::Scalar}};
    for (fast::SimdLevel level : fast::AllSimdLevels)
        if (fast::SimdLevelSupported(level)) choices.push_back({Kernels::Fast, level});
    return choices;
}

// The per-frame medians of every stage and kernel set that ran, and the speed-up of the fast
// kernels at the processor's own level over the reference, all from this one process.
void PrintSummary(const std::vector<FrameSet>& sets) {
    const std::vector<KernelChoice> choices = Choices();
    const std::string fastLabel = KernelChoice{Kernels::Fast, fast::DetectedSimdLevel()}.label();
    const auto& figures = RecordedFigures();
    for (const FrameSet& set : sets) {
        bool header = false;
        for (Stage stage : AllStages) {
            const std::string stageName(StageLabel(stage));
            std::string line = "| " + stageName + std::string(14 - stageName.size(), ' ');
            bool any = false;
            // The summary's figure of one kernel set for this stage, or 0 when it did not run.
            const auto medianOf = [&](const std::string& kernels) {
                const auto found = figures.find({set.name, stageName, kernels});
                if (found == figures.end()) return 0.0;
                return SummaryMedianUs(stageName + "/" + set.name + "/" + kernels, found->second);
            };
            for (const KernelChoice& choice : choices) {
                const double median = medianOf(choice.label());
                char cell[32];
                if (median <= 0) {
                    std::snprintf(cell, sizeof cell, "| %12s ", "-");
                } else {
                    std::snprintf(cell, sizeof cell, "| %12.1f ", median);
                    any = true;
                }
                line += cell;
            }
            const double reference = medianOf("reference"), fastest = medianOf(fastLabel);
            char ratio[32] = "| -";
            if (reference > 0 && fastest > 0)
                std::snprintf(ratio, sizeof ratio, "| %8.1fx", reference / fastest);
            line += ratio;
            line += " |";
            if (!any) continue;
            if (!header) {
                const std::size_t frames = set.inputs.size();
                std::printf("\nMedian time per frame in microseconds, %zu %s frames (%s)\n", frames,
                            set.name.c_str(),
                            "each frame's median over the passes; with repetitions, the median "
                            "over them");
                std::string head = "| stage         ", rule = "|---------------";
                for (const KernelChoice& choice : choices) {
                    char cell[32];
                    std::snprintf(cell, sizeof cell, "| %12s ", choice.label().c_str());
                    head += cell;
                    rule += "|--------------";
                }
                std::printf("%s| speed-up  |\n%s|-----------|\n", head.c_str(), rule.c_str());
                header = true;
            }
            std::printf("%s\n", line.c_str());
        }
    }
    std::printf("\nspeed-up = reference / %s, medians from the same process\n", fastLabel.c_str());
}

// Takes "--NAME VALUE" or "--NAME=VALUE" out of argv, which Google Benchmark would refuse.
std::string TakeOption(const char* name, int& argc, char** argv) {
    const std::string spaced = std::string("--") + name, joined = spaced + "=";
    std::string value;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == spaced && i + 1 < argc) {
            value = argv[++i];
        } else if (std::strncmp(argv[i], joined.c_str(), joined.size()) == 0) {
            value = argv[i] + joined.size();
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return value;
}

int Main(int argc, char** argv) {
    const std::string folder = TakeOption("frames", argc, argv);
    std::string readerModel = TakeOption("reader-model", argc, argv);
    if (readerModel.empty()) readerModel = PLATE_READER_MODEL;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<FrameSet> sets;
    std::vector<FinderSet> finderSets;
    std::unique_ptr<reader::PlateReader> reader;
    std::vector<ReaderSet> readerSets;
    try {
        const std::vector<BenchFrame> synthetic = SyntheticFrames();
        sets.push_back(Prepare("synthetic", synthetic));
        if (!folder.empty()) sets.push_back(Prepare("photos", PhotoFrames(folder)));
        finderSets = FinderSets(synthetic, folder);
        if (std::filesystem::exists(readerModel)) {
            reader = std::make_unique<reader::PlateReader>(readerModel);
            readerSets = ReaderSets(folder);
        } else {
            std::fprintf(stderr, "plate-bench: no reader model at %s; the reader is not timed\n",
                         readerModel.c_str());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "plate-bench: %s\n", failure.what());
        return 1;
    }
    benchmark::AddCustomContext("simd_level",
                                std::string(fast::SimdLevelName(fast::DetectedSimdLevel())));
    for (const FrameSet& set : sets)
        benchmark::AddCustomContext(set.name + "_frames", std::to_string(set.inputs.size()));

    for (const FrameSet& set : sets)
        for (Stage stage : AllStages)
            for (const KernelChoice& choice : Choices()) {
                const std::string name =
                    std::string(StageLabel(stage)) + "/" + set.name + "/" + choice.label();
                benchmark::RegisterBenchmark(name.c_str(), TimeStage, std::cref(set), stage, choice)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
    RegisterFinderBenchmarks(finderSets);
    if (reader) RegisterReaderBenchmarks(readerSets, *reader);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(sets);
    PrintFinderSummary(finderSets);
    if (reader) PrintReaderSummary(readerSets, readerModel);
    return 0;
}

}  // namespace
}  // namespace plate::bench

int main(int argc, char** argv) { return plate::bench::Main(argc, argv); }
