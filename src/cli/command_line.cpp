/*
 * Runs the program from arguments to exit status in two phases. The first parses the options,
 * prepares folders, plans one job for each input and writes the sample; an error there ends the
 * run before a picture is processed. The second gives the jobs to RunBatch through three
 * callbacks, which process a picture, move the progress bar, and print a report. A picture that
 * fails does not stop the others; it only changes the final status.
 */
#include "cli/command_line.h"

#include <filesystem>
#include <optional>

#include "cli/batch_runner.h"
#include "cli/bmp_writer.h"
#include "cli/image_error.h"
#include "cli/image_file.h"
#include "cli/image_job.h"
#include "cli/options.h"
#include "cli/output_names.h"
#include "cli/png_codec.h"
#include "cli/progress_bar.h"
#include "cli/sample_scene.h"

namespace plate::cli {

namespace {

constexpr const char* Program = "plate-localize";

namespace fs = std::filesystem;

// A folder that several pictures' outputs go into; created when missing.
void PrepareFolder(const fs::path& folder, const char* option) {
    // The error_code overloads keep filesystem failures from being thrown as exceptions that
    // RunCommandLine does not catch. A plain file in the way is a usage error, a folder that
    // cannot be created an ImageError, and the two lead to different exit statuses. A folder that
    // already exists is no error to create_directories.
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw UsageError(std::string(option) + ": '" + folder.string() +
                         "' is a file, but several pictures need a folder");
    fs::create_directories(folder, error);
    if (error) throw ImageError("cannot create folder " + folder.string() + ": " + error.message());
}

// The same option value is a folder for several inputs and the target itself for one. With
// --result out and the output name "a", several inputs give out/a.bmp, while a single input writes
// to "out" as typed. The names are matched to the inputs by index.
std::vector<ImageJob> PlanJobs(const Options& options) {
    std::vector<ImageJob> jobs(options.inputs.size());
    const bool several = options.inputs.size() > 1;
    const std::vector<std::string> names = OutputNames(options.inputs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].input = options.inputs[i];
        if (options.resultPath)
            jobs[i].resultFile = several ? fs::path(*options.resultPath) / (names[i] + ".bmp")
                                         : fs::path(*options.resultPath);
        if (options.dumpDirectory)
            jobs[i].dumpDirectory = several ? fs::path(*options.dumpDirectory) / names[i]
                                            : fs::path(*options.dumpDirectory);
    }
    return jobs;
}

void WriteSample(const fs::path& path) {
    const RgbImage scene = MakeSampleScene();
    const auto extension = path.extension().string();
    // Only these two spellings choose BMP; any other extension, or none, gives PNG.
    const bool bmp = extension == ".bmp" || extension == ".BMP";
    WriteFileBytes(path, bmp ? EncodeBmp(scene) : EncodePng(scene));
}

// Needs report.error to be set, which the emit callback checks before calling. The stage is named
// only when the run stopped between reading and completion, where it tells the user something.
std::string Describe(const ImageReport& report) {
    if (report.stoppedIn == ReadStage || report.stoppedIn == "completed") return *report.error;
    return "run stopped in " + report.stoppedIn + ": " + *report.error;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const Console& console) {
    Options options;
    std::vector<ImageJob> jobs;
    try {
        options = ParseArguments(arguments, console.cores);
        if (options.help) {
            console.out << UsageText();
            return ExitSuccess;
        }
        // Has to come before the batch, since the planned paths of several pictures lie inside
        // these folders.
        if (options.inputs.size() > 1) {
            if (options.resultPath) PrepareFolder(*options.resultPath, "--result");
            if (options.dumpDirectory) PrepareFolder(*options.dumpDirectory, "--dump-stages");
        }
        jobs = PlanJobs(options);
        if (options.samplePath) WriteSample(*options.samplePath);
    } catch (const UsageError& error) {
        console.err << Program << ": " << error.what() << "\nTry '" << Program
                    << " --help' for more information.\n";
        return ExitUsage;
    } catch (const ImageError& error) {
        console.err << Program << ": " << error.what() << "\n";
        return ExitFailure;
    }

    bool allSucceeded = true;
    ProgressBar progress(console.err, jobs.size(), console.errIsTerminal);
    // The last count given to the bar, kept so that emit can draw it again after a message.
    std::size_t finished = 0;
    BatchCallbacks callbacks;
    // With several jobs this runs on worker threads at the same time. It shares only jobs and
    // options, which nothing changes once the batch has started; the state that does change
    // belongs to the two callbacks below, which run on the calling thread and need no lock.
    callbacks.process = [&](std::size_t index, LocalizationEngine& engine) {
        return ProcessImage(jobs[index], options, engine);
    };
    callbacks.progress = [&](std::size_t done) {
        finished = done;
        progress.update(done);
    };
    callbacks.emit = [&](ImageReport&& report) {
        // Flushed line by line, so that a program reading through a pipe gets a report as soon as
        // it is emitted.
        console.out << JsonLine(report) << '\n' << std::flush;
        if (report.succeeded()) return;
        allSucceeded = false;
        // A report can fail without an error text; it then counts towards the exit status but
        // prints no message.
        if (report.error) {
            // The bar shares the error stream, so it is taken away before the message and drawn
            // again below it.
            progress.clear();
            console.err << Program << ": " << report.input << ": " << Describe(report) << '\n';
            progress.update(finished);
        }
    };
    RunBatch(jobs.size(), options.jobs, callbacks);
    progress.finish();
    return allSucceeded ? ExitSuccess : ExitFailure;
}

}  // namespace plate::cli
