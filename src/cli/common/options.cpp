#include "cli/common/options.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "cli/common/named_option.h"

namespace plate::cli {

namespace {

std::size_t SlotOf(ParameterField field) {
    const auto* it = std::find(std::begin(AllParameterFields), std::end(AllParameterFields), field);
    return std::size_t(it - std::begin(AllParameterFields));
}

constexpr unsigned MaxJobs = 1024;

}  // namespace

const std::string& Options::text(ParameterField field) const { return texts[SlotOf(field)]; }

Options ParseArguments(const std::vector<std::string>& arguments, unsigned defaultJobs) {
    Options options;
    for (ParameterField field : AllParameterFields)
        options.texts[SlotOf(field)] = std::string(DefaultText(field));

    std::array<bool, std::size(AllParameterFields)> given{};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--full-decode") {
            options.fullDecode = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) throw UsageError("unknown option '" + argument + "'");

        NamedOption named(arguments, i);
        const std::string& name = named.name();
        const auto value = [&] { return named.value(); };

        const auto* parameter =
            std::find_if(ParameterOptions.begin(), ParameterOptions.end(),
                         [&](const ParameterOption& option) { return option.name == name; });
        if (parameter != ParameterOptions.end()) {
            options.texts[SlotOf(parameter->field)] = value();
            given[SlotOf(parameter->field)] = true;
        } else if (name == "result") {
            options.resultPath = value();
        } else if (name == "dump-stages") {
            options.dumpDirectory = value();
        } else if (name == "jobs") {
            options.jobs = unsigned(WholeNumberOption(name, value(), 1, MaxJobs));
        } else if (name == "files-from") {
            if (options.filesFrom) throw UsageError("--files-from may be given only once");
            options.filesFrom = value();
        } else if (name == "every") {
            options.every = WholeNumberOption(name, value(), 1);
        } else if (name == "max-frames") {
            options.maxFrames = WholeNumberOption(name, value(), 1);
        } else if (name == "localizer") {
            options.localizer = ParseLocalizerOption(value());
        } else if (name == "plates") {
            options.plates = ParsePlatesOption(value());
        } else if (name == "make-sample") {
            options.samplePath = value();
        } else if (name == "decimal-separator") {
            const std::string separator = value();
            if (separator.size() != 1)
                throw UsageError("--decimal-separator needs one character, not '" + separator +
                                 "'");
            options.conversion.decimalSeparator = separator[0];
        } else {
            throw UsageError("unknown option '--" + name + "'");
        }
    }
    for (const auto& [path, label] : {std::pair{&options.resultPath, "--result"},
                                      std::pair{&options.dumpDirectory, "--dump-stages"},
                                      std::pair{&options.samplePath, "--make-sample"},
                                      std::pair{&options.filesFrom, "--files-from"}})
        if (*path && (*path)->empty()) throw UsageError(std::string(label) + " needs a path");
    if (options.dumpDirectory && options.localizer != localize::Method::EdgeDensity)
        throw UsageError("--dump-stages writes the planes of --localizer=density only");
    // The program's own texts are written with its chosen separator ("1,0" with a comma), so
    // that they stay numbers; a text the user gave is taken exactly as given.
    for (std::size_t slot = 0; slot < given.size(); ++slot)
        if (!given[slot])
            std::replace(options.texts[slot].begin(), options.texts[slot].end(), '.',
                         options.conversion.decimalSeparator);
    if (options.jobs == 0) options.jobs = std::max(1u, defaultJobs);
    if (options.inputs.empty() && !options.filesFrom && !options.help && !options.samplePath)
        throw UsageError("no image given");
    return options;
}

std::string UsageText() {
    return R"(Usage: plate-localize [options] INPUT...

Finds the two most plate-like places of each picture. Every picture (PNG, JPEG or BMP)
is fitted to the 384 x 288 frame: used pixel for pixel at that size, otherwise scaled in
each direction on its own (area average when shrinking, linear interpolation when
enlarging; the aspect ratio is not kept). One JSON line per picture goes to standard
output, in the order given.

An INPUT may also be a video file (recognised by its content) or a stream address:
rtsp://, rtsps://, http://, https:// or device:N (the camera /dev/videoN). Its frames
are read through GStreamer and fitted to the frame as the window's preview fits them
(stretched); each gets a JSON line with "frame" (0, 1, 2, ...) and "time" (seconds from
the stream's start). A password in an address is shown as ***. Ctrl-C ends a stream
cleanly, with the lines so far written.

Parameters (texts, passed to the localization unconverted; --name=TEXT takes TEXT exactly
as written, also when empty or starting with '-'):
  --edge-scale=TEXT      edge threshold scale (EdgeScale)                default 1.0
  --chain-min=TEXT       shortest edge chain kept (ChainMin)             default 10
  --chain-max=TEXT       longest edge chain kept (ChainMax)              default 56
  --plate-width=TEXT     plate width in frame pixels (PlateWidth)        default 80
  --plate-height=TEXT    plate height in frame pixels (PlateHeight)      default 20
  --std-reference=TEXT   deviation of the highest gain (StdReference)    default 20
  --gain-peak=TEXT       highest contrast gain (GainPeak)                default 3
  --decimal-separator=C  the decimal separator of the floating-point texts (default .);
                         the defaults above are written with it (1,0 for a comma)

Localizer:
  --localizer=NAME       density (default): the edge-density localization above on the
                         384 x 288 frame; characters: the character-row finder on the
                         picture at its own size (the parameters above do not apply)
  --plates=N             plates listed in "plates" (default 2; density gives at most 2)

Output:
  --result=PATH          the result image: a 24-bit BMP, or PNG when PATH ends in .png;
                         with several pictures, or when PATH is a folder or ends in /,
                         a folder of NAME.bmp files; with --localizer=characters the
                         frame with the plates framed in red, the best one thicker
  --dump-stages=DIR      every intermediate plane as raw little-endian data (gray.f64,
                         normalized.f64, edges.f64, filtered.f64, count.i32, density.i32,
                         result.f64) with a PNG view of each; one subfolder per picture
                         when there are several

Videos and streams:
  --every=N              process only every N-th frame (frames 0, N, 2N, ...)
  --max-frames=N         stop a video or stream after N processed frames

Other:
  --files-from=FILE      more inputs, one a line, after those given as arguments; - for
                         standard input. Read as the work goes, not all at first (unless
                         --result or --dump-stages need every name before the first output)
  --jobs=N               pictures processed at once (default: the number of cores)
  --full-decode          decode large JPEG files at full size (by default files of
                         1535 x 1151 or more are reduced 2, 4 or 8 times by the JPEG
                         decoder first: faster, but the frame can differ slightly)
  --make-sample=PATH     write a synthetic 384 x 288 street scene with a plate (PNG, or
                         BMP when PATH ends in .bmp), then process any pictures given
  -h, --help             this text

Every option that takes a value also accepts it as the next argument (--jobs 4).
Outputs that would replace one of the pictures, or one another, are refused.
A progress bar goes to standard error when it is a terminal.

Exit status: 0 when every picture and frame was read and its run completed, 1 when a
picture, video or stream could not be read (or failed, or stalled) or an output not
written or a run stopped early, 2 for a usage error (or a --files-from list that cannot
be opened), 130 when Ctrl-C left inputs unread.
)";
}

}  // namespace plate::cli
