/*
 * Runs localizers over folders of annotated pictures, reads the plates and reports how well both
 * did. RunEvaluateCommand drives it: Parse fills the options, PicturesOf lists a folder, and
 * EvaluateAll spreads the pictures over threads that call Evaluate, each with its own Worker.
 * Evaluate keeps a picture's failure in its PictureEvaluation, so the batch goes on. Inside it the
 * boxes come first, then the readings, which may reorder them, then the judging and the report's
 * pictures, which rely on that order. Results are printed on the calling thread once a folder is
 * done.
 */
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

#include "cli/common/image_report.h"
#include "cli/common/localizer.h"
#include "cli/common/named_option.h"
#include "cli/common/options.h"
#include "cli/common/output_file.h"
#include "cli/common/picture_name.h"
#include "cli/common/reading_option.h"
#include "cli/evaluate/annotation.h"
#include "cli/evaluate/evaluation.h"
#include "cli/evaluate/evaluation_report.h"
#include "cli/evaluate/evaluation_thumbnail.h"
#include "cli/evaluate/subset.h"
#include "finder/finder_picture.h"
#include "finder/gray_picture.h"
#include "localize/box_confidence.h"
#include "localize/localizer.h"
#include "localize/plate_ranking.h"
#include "localize/plate_reading.h"
#include "localize/reading_options.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/jpeg_writer.h"

namespace plate::cli {

namespace {

namespace fs = std::filesystem;
constexpr const char* Program = "plate-evaluate";

struct EvaluateOptions {
    // One, or several compared on the same pictures.
    std::vector<localize::Method> localizers = {localize::Method::CharacterRows};
    int plates = 2;
    unsigned jobs = 1;
    Subset subset = Subset::All;
    std::optional<fs::path> report;
    std::optional<fs::path> summary;
    // Reading (on by default), as plate-localize reads: --read, --model, --region, --as-plate.
    localize::ReadingOptions reading;
    std::vector<std::string> folders;
    bool help = false;

    // Turns reading on whatever ReadingOptions itself starts with; --read=no turns it off again.
    EvaluateOptions() { reading.read = true; }
};

// "density,characters": each a localizer's name, none twice.
std::vector<localize::Method> ParseLocalizers(const std::string& text) {
    std::vector<localize::Method> methods;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma `comma` is npos, and npos - start is still long enough for
        // substr to take the rest. In "density,characters" the comma is at 7, so the second name
        // starts at 8. A trailing comma hands an empty name to ParseLocalizerOption.
        const localize::Method method = ParseLocalizerOption(text.substr(start, comma - start));
        if (std::find(methods.begin(), methods.end(), method) != methods.end())
            throw UsageError("--localizer names " + std::string(LocalizerName(method)) + " twice");
        methods.push_back(method);
        if (comma == std::string::npos) return methods;
        start = comma + 1;
    }
}

// Goes through the arguments once, `i` moving further when an option takes the next argument as
// its value. Checks that involve several options wait until the loop is over, so the order of
// options does not matter. --help does not end the loop: a bad option beside it is still a usage
// error.
EvaluateOptions Parse(const std::vector<std::string>& arguments) {
    EvaluateOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        // Whatever does not start with "--" is a folder, including a name with a single dash other
        // than -h. After a bare "--" the rest are folders too, even those that look like options.
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            if (argument == "--") {
                options.folders.insert(options.folders.end(), arguments.begin() + i + 1,
                                       arguments.end());
                break;
            }
            options.folders.push_back(argument);
            continue;
        }
        // Tried before this program's own names, since the chain below ends by refusing an unknown
        // one. It may have moved `i` past a value.
        if (TakeReadingOption(arguments, i, options.reading)) continue;
        NamedOption named(arguments, i);
        const std::string& name = named.name();
        // Called only in the branch of a known option, because asking for the value may move `i`;
        // an unknown name is thus reported as unknown whether or not a value follows.
        const auto value = [&] { return named.value(); };
        if (name == "localizer") {
            options.localizers = ParseLocalizers(value());
        } else if (name == "plates") {
            options.plates = ParsePlatesOption(value());
        } else if (name == "jobs") {
            options.jobs = unsigned(WholeNumberOption(name, value(), 1, 1024));
        } else if (name == "report") {
            const std::string path = value();
            if (path.empty()) throw UsageError("--report needs a folder");
            options.report = path;
        } else if (name == "summary") {
            const std::string path = value();
            if (path.empty()) throw UsageError("--summary needs a file");
            options.summary = path;
        } else if (name == "subset") {
            const std::string text = value();
            const auto subset = SubsetOfName(text);
            if (!subset)
                throw UsageError("--subset is validation, training or all, not '" + text + "'");
            options.subset = *subset;
        } else {
            throw UsageError("unknown option '--" + name + "'");
        }
    }
    // --help alone is a complete command line, so it needs no folder.
    if (options.folders.empty() && !options.help) throw UsageError("no folder given");
    CheckReadingOptions(options.reading);
    if (options.reading.asPlate && options.localizers.size() > 1)
        throw UsageError("--as-plate runs no localizer: there are none to compare");
    return options;
}

// Counts processor time of the calling thread only, so both ends of a measurement must be taken on
// the same thread; pictures on other threads do not add to it. 2 s and 500,000,000 ns give 2500
// ms.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// The pictures of a folder in the subset, sorted by name. Throws ImageError when it cannot be
// listed.
std::vector<fs::path> PicturesOf(const fs::path& folder, Subset subset) {
    std::vector<fs::path> pictures;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        throw picture::ImageError("cannot read folder " + folder.string() + ": " + error.message());
    // Every entry named like a picture, whatever it is: one that is no regular file (a FIFO, a
    // device, a folder) gets its error line instead of being left out silently.
    for (const fs::directory_entry& entry : it)
        if (IsPictureName(entry.path()) && InSubset(entry.path(), subset))
            pictures.push_back(entry.path());
    // A directory is listed in no particular order; sorting gives the same sequence of output
    // lines on each run.
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

std::vector<std::uint8_t> ReportJpeg(const picture::RgbImage& image) {
    return picture::EncodeJpeg(image, ReportJpegQuality);
}

// The report's pictures of one evaluation: its thumbnail and the enlarged crops; of a plate crop
// (--as-plate) the annotated box's alone, which is what was read.
void AddReportPictures(PictureEvaluation& e, const picture::DecodedImage& decoded, bool asPlate) {
    // The annotated box is dereferenced unchecked here: Evaluate sets `truth` before it calls
    // this. Where PlateCrop gives no crop, the field stays unset.
    if (asPlate) {
        if (const auto crop = PlateCrop(decoded.pixels, decoded.fileWidth, decoded.fileHeight,
                                        *e.truth, TruthColour))
            e.truthCrop = ReportJpeg(*crop);
        return;
    }
    // The boxes are in the file's pixels while the decoded picture may be reduced, so the file's
    // size goes along for the conversion.
    e.thumbnail = ReportJpeg(
        Thumbnail(decoded.pixels, decoded.fileWidth, decoded.fileHeight, e.truth, e.plates));
    if (e.truth)
        if (const auto crop = PlateCrop(decoded.pixels, decoded.fileWidth, decoded.fileHeight,
                                        *e.truth, TruthColour))
            e.truthCrop = ReportJpeg(*crop);
    // The front box is the best one only after ReadPlates has put the boxes in their final order.
    if (!e.plates.empty())
        if (const auto crop = PlateCrop(decoded.pixels, decoded.fileWidth, decoded.fileHeight,
                                        e.plates.front(), FoundColour))
            e.bestCrop = ReportJpeg(*crop);
}

// What one thread keeps from picture to picture.
struct Worker {
    std::unique_ptr<localize::Localizer> localizer;   // reading nothing: timed on its own
    std::unique_ptr<localize::PlateReading> reading;  // none with --read=no
    finder::FinderPicture forFinder;                  // the finder's gray pictures
    finder::GrayPicture gray;  // the gray of a colour picture, for the reader
};

// Each plate read as the localization library reads it (the picture's gray levels as decoded,
// the boxes scaled to them), one at a time so that each reading is timed.
void ReadPlates(PictureEvaluation& e, localize::PlateReading& reading,
                const localize::ReadingPicture& picture) {
    for (const Box& box : e.plates) {
        // read() takes a list of plates, so each box goes in as a list of one; the clock then
        // covers this plate alone.
        std::vector<localize::Plate> one = {localize::Plate(box)};
        const auto start = std::chrono::steady_clock::now();
        reading.read(picture, one);
        e.readMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // Relies on read() having set the reading of the plate it was given; the dereference does
        // not check.
        e.readings.push_back(std::move(*one.front().reading));
    }
    // The boxes in the order the localization library gives read plates, judged in it.
    std::vector<localize::Plate> read;
    // Copies, so that the order can be worked out from these while the lists in `e` are
    // rearranged.
    for (std::size_t i = 0; i < e.plates.size(); ++i) read.push_back({e.plates[i], e.readings[i]});
    const std::vector<std::size_t> order = localize::PlateOrder(e.localizer, read);
    const auto reorder = [&](auto& values) {
        // With --as-plate no confidences were computed: one plate but an empty list. Such a list
        // is left alone, as indexing it by `order` would run past its end.
        if (values.size() != order.size()) return;
        std::remove_reference_t<decltype(values)> ordered;
        // An order of {1, 0} turns {a, b} into {b, a}. Moving the values out relies on each index
        // occurring once in `order`.
        for (std::size_t i : order) ordered.push_back(std::move(values[i]));
        values = std::move(ordered);
    };
    // The four lists run in parallel, entry i of each belonging to the same plate, so they must
    // take the same order. A new list per plate needs its line here.
    reorder(e.plates);
    reorder(e.confidences);
    reorder(e.readings);
    reorder(e.readMilliseconds);
    // Comes after the reordering, so that the text judged belongs to the box that now stands
    // first.
    JudgeReading(e);
}

// Evaluates one picture by one method. An exception derived from std::exception ends up in
// `e.error` rather than leaving the function, which matters because an exception that escapes a
// pool thread would end the program. The Worker's localizer, reader and gray pictures are reused
// from call to call, so one Worker must not serve two threads at once.
PictureEvaluation Evaluate(const fs::path& path, const std::string& folder, localize::Method method,
                           const EvaluateOptions& options, Worker& worker) {
    finder::FinderPicture& forFinder = worker.forFinder;
    PictureEvaluation e;
    e.input = path.string();
    e.folder = folder;
    e.localizer = method;
    try {
        // Before the annotation, so that such an entry is reported as what it is.
        std::error_code statusError;
        const fs::file_status status = fs::status(path, statusError);
        if (fs::is_directory(status)) throw picture::ImageError("is a directory");
        // When the status itself cannot be had, nothing is thrown here and the reads below give
        // the error.
        if (!statusError && !fs::is_regular_file(status))
            throw picture::ImageError("not a regular file");
        fs::path annotationPath = path;
        // car.jpg looks for car.txt, so car.jpg and car.png in one folder share an annotation.
        annotationPath.replace_extension(".txt");
        const Annotation annotation = ReadAnnotation(annotationPath);
        // Turns position and size into edges: x 100 with width 50 gives a right edge of 150.
        // ParseAnnotation has bounded both sums, so they fit an int.
        e.truth = Box{annotation.x, annotation.y, annotation.x + annotation.width,
                      annotation.y + annotation.height};
        e.truthText = annotation.text;
        // The finder's pictures are read as plate-localize reads them: gray, for it alone; so
        // are plate crops, which only the reader reads.
        const bool asPlate = options.reading.asPlate;
        // Chooses between the two ways of decoding below: `forFinder` is filled when true,
        // `decoded` when false. Later steps must use the one that was filled.
        const bool characters = method == localize::Method::CharacterRows || asPlate;
        picture::DecodedImage decoded;
        if (characters) {
            finder::ReadForFinder(path, /*reduceLargeJpegs=*/true, forFinder);
            // Checked against the file's own size, not that of a reduced decode, because
            // annotations are in the picture's own pixels.
            CheckAnnotationBox(annotation, forFinder.fileWidth, forFinder.fileHeight);
        } else {
            decoded = picture::ReadImageFile(path, /*reduceLargeJpegs=*/true);
            CheckAnnotationBox(annotation, decoded.fileWidth, decoded.fileHeight);
        }
        if (asPlate) {
            // No localizer runs: the one plate is the whole picture, as the library has it.
            e.plates = {Box{0, 0, forFinder.fileWidth, forFinder.fileHeight}};
        } else {
            // Both clocks start after decoding, so that the times are the localizer's and not the
            // file's. The processor clock is read first and last and so encloses the wall-clock
            // interval.
            const double cpuStart = ThreadCpuMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            localize::Localization found;
            worker.localizer->localizePicture(characters ? localize::PictureInput::Of(forFinder)
                                                         : localize::PictureInput::Of(decoded),
                                              found);
            e.plates = found.boxes();
            // One confidence per box, in the order of `plates`; ReadPlates later reorders the two
            // together.
            for (const Box& box : e.plates)
                e.confidences.push_back(localize::BoxConfidence(method, box.score));
            e.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            e.cpuMilliseconds = ThreadCpuMilliseconds() - cpuStart;
        }
        // Null with --read=no; the boxes then keep the localizer's order and no reading is judged.
        if (worker.reading) {
            if (characters) {
                // The scale goes along for both axes because the boxes are in the file's pixels
                // and the gray picture may be smaller.
                ReadPlates(
                    e, *worker.reading,
                    {forFinder.gray.view(), double(forFinder.scale), double(forFinder.scale)});
            } else {
                // The colour picture is turned gray outside both timings: the localizer's clock
                // has stopped and ReadPlates starts one per plate.
                finder::ToGray(decoded.pixels, worker.gray);
                ReadPlates(
                    e, *worker.reading,
                    {worker.gray.view(), double(decoded.reduction), double(decoded.reduction)});
            }
        }
        // After ReadPlates, since reading can change which box stands first.
        Judge(e);
        if (options.report) {
            // Only gray levels were read for the finder, so the picture is decoded a second time,
            // in colour, and only when a report wants it. A failure here still makes the whole
            // picture an error.
            if (characters) decoded = picture::ReadImageFile(path, /*reduceLargeJpegs=*/true);
            AddReportPictures(e, decoded, asPlate);
        }
    } catch (const std::exception& failure) {
        // Boxes and readings gathered before the failure are dropped, so that a failed picture
        // does not pass for a partly successful one. The annotated box and text stay if they had
        // been read.
        e.error = failure.what();
        e.plates.clear();
        e.confidences.clear();
        e.readings.clear();
        e.readMilliseconds.clear();
        e.read.reset();
    }
    return e;
}

// Every picture by one localizer, on `jobs` threads, each with a localizer of its own; results
// in input order.
std::vector<PictureEvaluation> EvaluateAll(const std::vector<fs::path>& paths,
                                           const std::string& folder, localize::Method method,
                                           const EvaluateOptions& options) {
    // Sized beforehand, so that threads write to separate elements without a lock and the vector
    // does not move under them.
    std::vector<PictureEvaluation> results(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Made inside the thread's own function, so that neither localizer nor reader is shared
        // between threads.
        Worker worker;
        worker.localizer = localize::MakeLocalizer(method, options.plates);
        // Loaded once at the start already, so that it loads here too.
        if (options.reading.read)
            worker.reading = std::make_unique<localize::PlateReading>(options.reading);
        // The atomic increment hands out each index once, whichever thread asks. A thread that
        // meets slow pictures simply takes fewer of them.
        for (std::size_t i; (i = next++) < paths.size();)
            results[i] = Evaluate(paths[i], folder, method, options, worker);
    };
    // No more threads than pictures: 8 jobs for 3 pictures give 3. An empty folder gives 0, and
    // the loop below then starts none.
    const unsigned threads = unsigned(std::min<std::size_t>(options.jobs, paths.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    // The calling thread works as well, hence the loop from 1: one job starts no extra thread.
    work();
    // The threads use `next`, `results` and the parameters by reference, so they must have ended
    // before this function returns.
    for (std::thread& thread : pool) thread.join();
    return results;
}

}  // namespace

// The defaults named in this text are written out by hand: a change in EvaluateOptions or in what
// Parse accepts has to be repeated here.
std::string EvaluateUsageText() {
    return R"(Usage: plate-evaluate [options] FOLDER...

Runs a localizer over every picture (PNG, JPEG or BMP) of each folder and judges its boxes
against the picture's annotation NAME.txt beside it: one line, tab-separated
"<image file> <x> <y> <width> <height> <plate text>", the plate's box in the picture's pixels.
Reads the plates and judges the best box's text against the annotated one (upper-cased, A-Z
and 0-9 only). Prints one JSON line per picture on standard output (its boxes with scores and
calibrated confidences as plate-localize gives them, the annotated box, whether the plate's
centre is in the best box and in any box, the best box's IoU, the localizer's time in ms,
decoding excluded, wall clock and the thread's processor time; the annotated and the read
text, exact, edit distance, the reader's time), and a summary table per folder on standard
error: hit rates, times, and the readings exact, with at most one character wrong, the
character accuracy and the reader's time per plate.

Localizer and pictures:
  --localizer=NAME   characters (default): the character-row finder on the picture at its own
                     size; density: the edge-density engine with its default parameters on the
                     384 x 288 frame, its two windows as plates; density,characters: both on
                     the same pictures, compared (each JSON line then names its localizer)
  --plates=N         boxes per picture (default 2; the density engine gives at most 2)
  --subset=NAME      all (default); validation: the pictures whose file name's 32-bit FNV-1a
                     hash is 0 modulo 4, which no model is trained on; training: the others

Reading, as plate-localize takes these options:
  --read=yes|no      read the plates (default yes)
  --model=FILE       the reader's ONNX model (default: models/reader.onnx beside the program,
                     or the source tree's)
  --region=NAME      the region whose plate formats settle look-alike characters (us, eu,
                     br: regions/NAME.txt beside the model), or a region file; default none
  --as-plate         each picture is one plate crop: no localizer runs, the whole picture
                     is read

Run and outputs:
  --jobs=N           pictures processed at once (default 1, so that the times are those of
                     one core)
  --summary=FILE     also writes the summary as JSON to FILE, with a calibration table of the
                     boxes' confidences
  --report=DIR       writes DIR/index.html afresh: the summary; plots of the hit rate against
                     a threshold on the best box's confidence, of the confidences' calibration
                     and of exact readings against the text's confidence; per picture a
                     thumbnail, enlarged crops of the annotated plate and of the best box, and
                     the boxes' confidences and readings, misses first
  -h, --help         this text

Exit status: 0 when every picture and annotation was read, 1 when one was missing or
malformed (reported in its JSON line and on standard error; the rest goes on) or the report
or the summary could not be written, 2 for a usage error or a model or region file that
cannot be loaded.
)";
}

namespace {

// {"subset":"validation","plates":2,"read":true,"as_plate":false,"model":...,"region":...,
//  "folders":[{...},...]}
std::string SummaryDocument(const std::vector<FolderSummary>& summaries,
                            const EvaluateOptions& options, const std::optional<fs::path>& model) {
    // What was not used is written as null rather than left out: the model with --read=no, and the
    // region when none was given. Each document thus has the same keys.
    const localize::ReadingOptions& reading = options.reading;
    std::string json =
        "{\"subset\":\"" + std::string(SubsetName(options.subset)) +
        "\",\"plates\":" + std::to_string(options.plates) +
        ",\"read\":" + (reading.read ? "true" : "false") +
        ",\"as_plate\":" + (reading.asPlate ? "true" : "false") +
        ",\"model\":" + (model ? JsonString(model->string()) : "null") +
        ",\"region\":" + (reading.region.empty() ? "null" : JsonString(reading.region)) +
        ",\"folders\":[";
    for (std::size_t i = 0; i < summaries.size(); ++i)
        json += (i ? "," : "") + SummaryJson(summaries[i]);
    return json + "]}\n";
}

}  // namespace

// Works in stages: options, a trial load of the model, the folders one by one, the tables, then
// the optional files. Usage and model errors return at once, before any picture is opened; later
// failures are noted in `failed` and the run goes on, so that one bad folder or picture does not
// cost the results of the others.
int RunEvaluateCommand(const std::vector<std::string>& arguments, const Console& console) {
    EvaluateOptions options;
    try {
        options = Parse(arguments);
    } catch (const UsageError& error) {
        console.err << Program << ": " << MessageText(error.what()) << "\nTry '" << Program
                    << " --help' for more information.\n";
        return ExitUsage;
    }
    if (options.help) {
        console.out << EvaluateUsageText() << std::flush;
        return ExitSuccess;
    }
    // The model and the region loaded once before any picture, so that a missing or broken file
    // is one message rather than one per picture.
    std::optional<fs::path> model;
    if (options.reading.read) {
        try {
            // Loaded only to see whether it can be; it is gone at the end of this block, and each
            // worker loads its own. The resolved path is kept for the summary file.
            const localize::PlateReading loaded(options.reading);  // throws: file and reason
            model = localize::ResolveModelPath(options.reading);
        } catch (const std::exception& error) {
            console.err << Program << ": " << MessageText(error.what()) << '\n';
            return ExitUsage;
        }
    }
    const bool reading = options.reading.read;
    const bool asPlate = options.reading.asPlate;
    const bool compared = options.localizers.size() > 1;
    // Once set it stays set, and it decides the exit status at the very end.
    bool failed = false;
    std::vector<FolderSummary> summaries;
    // Members are given by position, so their order must match ReportInput. Rows are added folder
    // by folder and the summaries just before writing.
    ReportInput report{options.localizers, {},      {},      options.plates,
                       options.subset,     reading, asPlate, options.reading.region};
    for (const std::string& folder : options.folders) {
        std::vector<fs::path> paths;
        try {
            paths = PicturesOf(folder, options.subset);
        } catch (const picture::ImageError& error) {
            console.err << Program << ": " << MessageText(error.what()) << '\n';
            // `paths` stays empty, so the steps below find no picture, yet the folder still gets
            // its summary.
            failed = true;
        }
        // byLocalizer[k][i]: picture i by localizer k.
        std::vector<std::vector<PictureEvaluation>> byLocalizer;
        // The localizers run one after another, each with the full number of jobs, so that they do
        // not compete for the processor while being timed. They share `paths`, which makes index i
        // the same picture for each.
        for (const localize::Method method : options.localizers)
            byLocalizer.push_back(EvaluateAll(paths, folder, method, options));
        // Printed by picture first and localizer second, so that the lines to compare stand
        // together: with two localizers, picture 0 by both, then picture 1 by both.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            for (const auto& results : byLocalizer) {
                const PictureEvaluation& e = results[i];
                console.out << EvaluationJson(e, compared, reading) << '\n';
                if (e.error) {
                    console.err << Program << ": " << MessageText(e.input) << ": "
                                << (compared ? std::string(LocalizerName(e.localizer)) + ": "
                                             : std::string())
                                << MessageText(*e.error) << '\n';
                    failed = true;
                }
            }
        }
        // A program reading the output gets each folder's lines when the folder is done, not at
        // the end of the run.
        console.out << std::flush;
        for (std::size_t k = 0; k < options.localizers.size(); ++k) {
            // Must come before the results are moved into the report's rows below.
            summaries.push_back(Summarize(folder, options.localizers[k], byLocalizer[k], reading));
            summaries.back().asPlate = asPlate;
        }
        if (!options.report) continue;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::vector<PictureEvaluation> row;
            // Turns byLocalizer[k][i] into rows that hold one picture by each localizer. The move
            // empties the originals, which have been printed and summarized by now.
            for (auto& results : byLocalizer) row.push_back(std::move(results[i]));
            report.rows.push_back(std::move(row));
        }
    }
    // The summary for people on standard error, so that standard output stays JSON lines.
    for (const localize::Method method : options.localizers) {
        // The summaries alternate by localizer within each folder: folders A and B with two
        // localizers give A1, A2, B1, B2. Picking out one method gives a table with a line per
        // folder.
        std::vector<FolderSummary> ofMethod;
        for (const FolderSummary& s : summaries)
            if (s.localizer == method) ofMethod.push_back(s);
        console.err << (asPlate ? std::string("plate crops read whole (--as-plate)")
                                : "localizer: " + std::string(LocalizerName(method)))
                    << (reading && !options.reading.region.empty()
                            ? ", region " + MessageText(options.reading.region)
                            : std::string())
                    << (options.subset == Subset::All
                            ? std::string()
                            : ", " + std::string(SubsetName(options.subset)) + " quarter")
                    << '\n'
                    << SummaryTable(ofMethod, options.plates);
    }
    console.err << std::flush;
    // A failure here is noted without returning, so that the report is still attempted.
    if (options.summary) {
        try {
            const std::string json = SummaryDocument(summaries, options, model);
            WriteOutputFile(
                *options.summary,
                std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
        } catch (const std::exception& error) {
            console.err << Program << ": " << MessageText(error.what()) << '\n';
            failed = true;
        }
    }
    if (options.report) {
        // Set only now, as the last folder's summary did not exist before.
        report.summaries = summaries;
        try {
            WriteEvaluationReport(*options.report, report);
        } catch (const std::exception& error) {
            console.err << Program << ": " << MessageText(error.what()) << '\n';
            failed = true;
        }
    }
    // A stream that failed once stays failed unless it is cleared, so this one check after the
    // flushes covers the JSON lines written above, as on a full disk.
    if (!console.out) {
        console.err << Program << ": cannot write to standard output\n";
        return ExitFailure;
    }
    return failed ? ExitFailure : ExitSuccess;
}

}  // namespace plate::cli
