#include "cli/localize/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "cli/common/options.h"
#include "cli/common/output_file.h"
#include "cli/common/output_image.h"
#include "cli/common/progress_bar.h"
#include "cli/localize/batch_runner.h"
#include "cli/localize/image_job.h"
#include "cli/localize/input_feed.h"
#include "cli/localize/input_folders.h"
#include "cli/localize/output_names.h"
#include "cli/localize/stage_dump.h"
#include "cli/localize/video_job.h"
#include "picture/bmp_writer.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "video/stream_address.h"
#include "video/video_file.h"

namespace plate::cli {

namespace {

constexpr const char* Program = "plate-localize";

namespace fs = std::filesystem;

// A folder that several pictures' outputs go into; created when missing.
void PrepareFolder(const fs::path& folder, const char* option) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw UsageError(std::string(option) + ": '" + folder.string() +
                         "' is a file, but several pictures need a folder");
    fs::create_directories(folder, error);
    if (error)
        throw picture::ImageError("cannot create folder " + folder.string() + ": " +
                                  error.message());
}

// Whether the command may have several inputs: more than one argument, or a list.
bool Several(const Options& options) { return options.inputs.size() > 1 || options.filesFrom; }

// Whether --result names a folder rather than a file: always with several inputs, and with
// one when the path is an existing folder or ends in a slash (a shell pattern that happened to
// match a single picture should not turn the folder into a file name).
bool ResultIsFolder(const Options& options) {
    if (Several(options)) return true;
    const std::string& path = *options.resultPath;
    std::error_code error;
    return path.ends_with('/') || fs::is_directory(path, error);
}

std::vector<ImageJob> PlanJobs(const Options& options) {
    std::vector<ImageJob> jobs(options.inputs.size());
    const bool several = Several(options);
    const bool resultFolder = options.resultPath && ResultIsFolder(options);
    const std::vector<std::string> names = OutputNames(options.inputs);
    // The finder's result is the picture at its own size, a photograph; the engine's the
    // window's 384 x 288 bitmap.
    const std::string extension = AtOwnSize(options) ? ".png" : ".bmp";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].input = options.inputs[i];
        if (options.resultPath)
            jobs[i].resultFile = resultFolder
                                     ? fs::path(*options.resultPath) / (names[i] + extension)
                                     : fs::path(*options.resultPath);
        if (options.cropsDirectory)
            jobs[i].cropsBase = fs::path(*options.cropsDirectory) / names[i];
        if (options.dumpDirectory)
            jobs[i].dumpDirectory = several ? fs::path(*options.dumpDirectory) / names[i]
                                            : fs::path(*options.dumpDirectory);
    }
    return jobs;
}

// The file a path names, as the system identifies it; none when there is no such file.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

// Refuses a command line whose outputs would replace one of its pictures or one another: the
// result of eu1.png written over an input eu1.bmp in the same folder, or --result r/result.png
// beside --dump-stages r. A picture is found by the file itself, so another path to it (a
// symbolic or hard link, "..", another letter case where the file system ignores case) does not
// hide it; outputs are compared by their paths after resolving ".", ".." and symbolic links.
void CheckOutputsAreDistinct(const std::vector<ImageJob>& jobs) {
    std::map<std::pair<dev_t, ino_t>, std::string> inputs;  // the file -> the path as given
    for (const ImageJob& job : jobs)
        if (const auto identity = FileIdentity(job.input)) inputs.emplace(*identity, job.input);

    const auto key = [](const fs::path& path) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
        return (error ? fs::absolute(path) : resolved).lexically_normal().string();
    };
    std::map<std::string, std::string> outputs;  // resolved path -> the option that writes it
    const auto claim = [&](const std::string& resolved, const fs::path& path, const char* option) {
        if (const auto identity = FileIdentity(path))
            if (const auto input = inputs.find(*identity); input != inputs.end())
                throw UsageError(std::string(option) + " would replace the picture '" +
                                 input->second + "'");
        const auto [taken, fresh] = outputs.emplace(resolved, option);
        if (!fresh)
            throw UsageError(std::string(option) + " and " + taken->second + " would both write '" +
                             path.string() + "'");
    };
    for (const ImageJob& job : jobs) {
        if (job.resultFile) claim(key(*job.resultFile), *job.resultFile, "--result");
        if (job.dumpDirectory) {
            // The folder resolved once; the names inside it are fixed and plain.
            const std::string folder = key(*job.dumpDirectory);
            claim(folder, *job.dumpDirectory, "--dump-stages");
            for (const char* file : StageDumpFiles)
                claim((fs::path(folder) / file).string(), *job.dumpDirectory / file,
                      "--dump-stages");
        }
    }
}

void WriteSample(const fs::path& path) {
    const picture::RgbImage scene = MakeSampleScene();
    WriteOutputImage(path, scene, ImageFormat::Png);
}

// Whether everything meant for standard output got there (not so on a full disk, or when it is
// /dev/full); the JSON lines are the command's result, so losing them is a failure.
bool StandardOutputWritten(const Console& console) {
    if (console.out) return true;
    console.err << Program << ": cannot write to standard output\n";
    return false;
}

std::string Describe(const ImageReport& report) {
    if (report.stoppedIn == ReadStage || report.stoppedIn == "completed") return *report.error;
    // A text that does not convert is the user's to fix: the message names its option first.
    if (report.unconvertedOption)
        return *report.unconvertedOption + ": " + *report.error + " (run stopped in " +
               report.stoppedIn + ")";
    return "run stopped in " + report.stoppedIn + ": " + *report.error;
}

// Loads the reader's model and region once before any job starts, so that a missing or broken
// file is one message rather than one per picture; the jobs load their own copies.
void CheckReading(const Options& options) {
    try {
        localize::MakeLocalizer(options.localizer, options.plates, options.reading);
    } catch (const std::runtime_error& failure) {
        std::string message = failure.what();
        if (options.reading.model.empty())
            message += "; give the model with --model=FILE, or leave reading out with --read=no";
        throw UsageError(message);
    }
}

// A video's frames each have outputs of their own, which only a folder can hold.
void CheckVideoOutputs(const Options& options) {
    if (!options.resultPath || ResultIsFolder(options) || options.inputs.size() != 1) return;
    const std::string& input = options.inputs.front();
    if (video::IsStreamAddress(input) || (!IsPictureName(input) && video::IsVideoFile(input)))
        throw UsageError("--result: a video's frames need a folder (end the path with /: '" +
                         *options.resultPath + "/')");
}

// The --files-from list, opened; none without the option.
std::unique_ptr<std::ifstream> OpenList(const Options& options, const Console& console,
                                        std::istream*& list) {
    list = nullptr;
    if (!options.filesFrom) return nullptr;
    if (*options.filesFrom == "-") {
        if (!console.in) throw UsageError("--files-from=-: no standard input");
        // The workers read the list while the output's lines are written on another thread;
        // standard input is tied to standard output, so that every read would flush the output
        // from the reading thread, in the middle of the writer's lines.
        console.in->tie(nullptr);
        list = console.in;
        return nullptr;
    }
    errno = 0;
    auto file = std::make_unique<std::ifstream>(*options.filesFrom);
    if (!*file)
        throw UsageError("--files-from: cannot open '" + *options.filesFrom +
                         "': " + std::strerror(errno));
    list = file.get();
    return file;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const Console& console) {
    Options options;
    std::vector<ImageJob> jobs;
    std::unique_ptr<std::ifstream> listFile;
    std::optional<InputFeed> feed;
    // Outputs named after the inputs must all be known before the first is written, so that none
    // replaces a picture still to come; without them, a list is read as the work goes.
    bool streaming = false;
    try {
        options = ParseArguments(arguments, console.cores);
        if (options.help) {
            console.out << UsageText() << std::flush;
            return StandardOutputWritten(console) ? ExitSuccess : ExitFailure;
        }
        options.inputs = ExpandFolders(options.inputs, options.recursive);
        if (options.inputs.empty() && !options.filesFrom && !options.samplePath)
            throw UsageError("no picture in the folders given");
        std::istream* list = nullptr;
        listFile = OpenList(options, console, list);
        feed.emplace(options.inputs, list, options.recursive);
        streaming =
            list && !options.resultPath && !options.dumpDirectory && !options.cropsDirectory;
        if (list && !streaming) options.inputs = AllInputs(*feed);
        if (!streaming) jobs = PlanJobs(options);
        CheckOutputsAreDistinct(jobs);
        if (options.resultPath && ResultIsFolder(options))
            PrepareFolder(*options.resultPath, "--result");
        if (options.dumpDirectory && Several(options))
            PrepareFolder(*options.dumpDirectory, "--dump-stages");
        CheckVideoOutputs(options);
        if (options.cropsDirectory) PrepareFolder(*options.cropsDirectory, "--crops");
        if (options.reading.read || options.reading.asPlate) CheckReading(options);
        if (options.samplePath) WriteSample(*options.samplePath);
    } catch (const UsageError& error) {
        console.err << Program << ": " << MessageText(error.what()) << "\nTry '" << Program
                    << " --help' for more information.\n";
        return ExitUsage;
    } catch (const picture::ImageError& error) {
        console.err << Program << ": " << MessageText(error.what()) << "\n";
        return ExitFailure;
    }

    const auto stopRequested = [&] { return console.interrupted && console.interrupted->load(); };
    bool allSucceeded = true, cutShort = false;
    std::optional<std::size_t> count;
    if (!streaming) count = jobs.size();
    ProgressBar progress(console.err, count.value_or(ProgressBar::UnknownTotal),
                         console.errIsTerminal);
    std::size_t finished = 0, given = 0;
    BatchCallbacks callbacks;
    callbacks.next = [&]() -> std::optional<ImageJob> {
        const bool more = streaming ? !feed->exhausted() : given < jobs.size();
        if (stopRequested()) {
            cutShort = cutShort || more;
            return std::nullopt;
        }
        if (!streaming) {
            if (!more) return std::nullopt;
            return std::move(jobs[given++]);
        }
        std::optional<std::string> input = feed->next();
        if (!input) return std::nullopt;
        return ImageJob{std::move(*input), std::nullopt, std::nullopt, std::nullopt};
    };
    callbacks.process = [&](const ImageJob& job, JobState& state) {
        return ProcessImage(job, options, state);
    };
    callbacks.progress = [&](std::size_t done) {
        finished = done;
        progress.update(done);
    };
    const auto print = [&](ImageReport&& report) {
        console.out << JsonLine(report) << '\n' << std::flush;
        if (report.succeeded()) return;
        allSucceeded = false;
        if (report.error) {
            progress.clear();
            console.err << Program << ": " << MessageText(report.input) << ": "
                        << MessageText(Describe(report)) << '\n';
            progress.update(finished);
        }
    };
    // Videos and streams run on this thread when their turn in the output comes, with a state
    // of their own, made on first use.
    std::unique_ptr<JobState> videoState;
    callbacks.emit = [&](ImageReport&& report) {
        if (!report.framesToRead) return print(std::move(report));
        if (!videoState) videoState = std::make_unique<JobState>();
        ProcessVideo(report, options, *videoState, print, stopRequested);
    };
    RunBatch(options.jobs, count, callbacks);
    progress.finish();
    if (feed->listFailed()) {
        console.err << Program << ": --files-from: cannot read '" << MessageText(*options.filesFrom)
                    << "'\n";
        allSucceeded = false;
    }
    if (!StandardOutputWritten(console)) return ExitFailure;
    if (cutShort) return ExitInterrupted;
    return allSucceeded ? ExitSuccess : ExitFailure;
}

}  // namespace plate::cli
