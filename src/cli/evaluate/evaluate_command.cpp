#include "cli/evaluate/evaluate_command.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <thread>

#include "cli/evaluate/annotation.h"
#include "cli/evaluate/evaluation.h"
#include "cli/evaluate/evaluation_report.h"
#include "cli/evaluate/evaluation_thumbnail.h"
#include "cli/common/localizer.h"
#include "localize/localizer.h"
#include "cli/common/named_option.h"
#include "cli/common/options.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"

namespace plate::cli {

namespace {

namespace fs = std::filesystem;
constexpr const char* Program = "plate-evaluate";

struct EvaluateOptions {
    localize::Method localizer = localize::Method::CharacterRows;
    int plates = 2;
    unsigned jobs = 1;
    std::optional<fs::path> report;
    std::vector<std::string> folders;
    bool help = false;
};

EvaluateOptions Parse(const std::vector<std::string>& arguments) {
    EvaluateOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            if (argument == "--") {
                options.folders.insert(options.folders.end(), arguments.begin() + i + 1,
                                       arguments.end());
                break;
            }
            options.folders.push_back(argument);
            continue;
        }
        NamedOption named(arguments, i);
        const std::string& name = named.name();
        const auto value = [&] { return named.value(); };
        if (name == "localizer") {
            options.localizer = ParseLocalizerOption(value());
        } else if (name == "plates") {
            options.plates = ParsePlatesOption(value());
        } else if (name == "jobs") {
            options.jobs = unsigned(WholeNumberOption(name, value(), 1, 1024));
        } else if (name == "report") {
            const std::string path = value();
            if (path.empty()) throw UsageError("--report needs a folder");
            options.report = path;
        } else {
            throw UsageError("unknown option '--" + name + "'");
        }
    }
    if (options.folders.empty() && !options.help) throw UsageError("no folder given");
    return options;
}

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

bool IsPictureName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png" ||
           extension == ".bmp";
}

// The pictures of a folder, sorted by name. Throws ImageError when it cannot be listed.
std::vector<fs::path> PicturesOf(const fs::path& folder) {
    std::vector<fs::path> pictures;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        throw picture::ImageError("cannot read folder " + folder.string() + ": " + error.message());
    for (const fs::directory_entry& entry : it)
        if (IsPictureName(entry.path()) && entry.is_regular_file(error))
            pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

PictureEvaluation Evaluate(const fs::path& path, const EvaluateOptions& options,
                           localize::Localizer& localizer) {
    PictureEvaluation e;
    e.input = path.string();
    try {
        fs::path annotationPath = path;
        annotationPath.replace_extension(".txt");
        const Annotation annotation = ReadAnnotation(annotationPath);
        e.truth = Box{annotation.x, annotation.y, annotation.x + annotation.width,
                           annotation.y + annotation.height};
        const picture::DecodedImage decoded =
            picture::ReadImageFile(path, /*reduceLargeJpegs=*/true);
        const double cpuStart = ThreadCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        localize::Localization found;
        localizer.localizePicture(localize::PictureInput::Of(decoded), found);
        e.plates = found.boxes();
        e.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        e.cpuMilliseconds = ThreadCpuMilliseconds() - cpuStart;
        Judge(e);
        if (options.report)
            e.thumbnailPng = picture::EncodePng(Thumbnail(decoded.pixels, decoded.fileWidth,
                                                          decoded.fileHeight, e.truth, e.plates));
    } catch (const std::exception& failure) {
        e.error = failure.what();
        e.plates.clear();
    }
    return e;
}

// Every picture, on `jobs` threads, each with a localizer of its own; results in input order.
std::vector<PictureEvaluation> EvaluateAll(const std::vector<fs::path>& paths,
                                           const EvaluateOptions& options) {
    std::vector<PictureEvaluation> results(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        const auto localizer = localize::MakeLocalizer(options.localizer, options.plates);
        for (std::size_t i; (i = next++) < paths.size();)
            results[i] = Evaluate(paths[i], options, *localizer);
    };
    const unsigned threads = unsigned(std::min<std::size_t>(options.jobs, paths.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    return results;
}

}  // namespace

std::string EvaluateUsageText() {
    return R"(Usage: plate-evaluate [options] FOLDER...

Runs a localizer over every picture (PNG, JPEG or BMP) of each folder and judges its boxes
against the picture's annotation NAME.txt beside it: one line, tab-separated
"<image file> <x> <y> <width> <height> <plate text>", the plate's box in the picture's pixels.
Prints one JSON line per picture (its boxes with scores, the annotated box, whether the plate's
centre is in the best box and in any box, the best box's IoU, the localizer's time in ms,
decoding excluded; wall clock and the thread's processor time), then a summary table
per folder.

  --localizer=NAME   characters (default): the character-row finder on the picture at its own
                     size; density: the edge-density engine with its default parameters on the
                     384 x 288 frame, its two windows as plates
  --plates=N         boxes per picture (default 2; the density engine gives at most 2)
  --jobs=N           pictures processed at once (default 1, so that the times are those of
                     one core)
  --report=DIR       writes DIR/index.html with the summary and a thumbnail per picture
                     (DIR/thumbs/), misses first
  -h, --help         this text

Exit status: 0 when every picture and annotation was read, 1 when one was missing or
malformed (reported in its JSON line and on standard error; the rest goes on) or the report
could not be written, 2 for a usage error.
)";
}

int RunEvaluateCommand(const std::vector<std::string>& arguments, const Console& console) {
    EvaluateOptions options;
    try {
        options = Parse(arguments);
    } catch (const UsageError& error) {
        console.err << Program << ": " << error.what() << "\nTry '" << Program
                    << " --help' for more information.\n";
        return ExitUsage;
    }
    if (options.help) {
        console.out << EvaluateUsageText() << std::flush;
        return ExitSuccess;
    }
    bool failed = false;
    std::vector<FolderSummary> summaries;
    std::vector<PictureEvaluation> all;
    for (const std::string& folder : options.folders) {
        std::vector<fs::path> paths;
        try {
            paths = PicturesOf(folder);
        } catch (const picture::ImageError& error) {
            console.err << Program << ": " << error.what() << '\n';
            failed = true;
        }
        std::vector<PictureEvaluation> results = EvaluateAll(paths, options);
        for (const PictureEvaluation& e : results) {
            console.out << EvaluationJson(e) << '\n';
            if (e.error) {
                console.err << Program << ": " << e.input << ": " << *e.error << '\n';
                failed = true;
            }
        }
        summaries.push_back(Summarize(folder, results));
        for (PictureEvaluation& e : results) {
            if (!options.report) break;
            all.push_back(std::move(e));
        }
    }
    console.out << '\n'
                << "localizer: " << LocalizerName(options.localizer) << '\n'
                << SummaryTable(summaries, options.plates) << std::flush;
    if (options.report) {
        try {
            WriteEvaluationReport(*options.report, std::string(LocalizerName(options.localizer)),
                                  summaries, all, options.plates);
        } catch (const std::exception& error) {
            console.err << Program << ": " << error.what() << '\n';
            failed = true;
        }
    }
    if (!console.out) {
        console.err << Program << ": cannot write to standard output\n";
        return ExitFailure;
    }
    return failed ? ExitFailure : ExitSuccess;
}

}  // namespace plate::cli
