/*
 * Turns the argument list into one Options value, or throws UsageError at the first fault it
 * meets. ParseArguments fills in defaults, walks the arguments once, and only then checks
 * combinations and applies what depends on the whole line, so those steps do not depend on the
 * order of the options. Parameter texts sit in an array indexed through SlotOf, which the parser
 * and Options::text share. OptionOf goes from a field back to its option through the same table
 * that the parser searches by name.
 */
#include "cli/common/options.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "cli/common/named_option.h"
#include "cli/common/reading_option.h"

namespace plate::cli {

namespace {

// The field's position in AllParameterFields is its index in Options::texts and in the parser's
// `given`, so the three must keep the same order. A field that is not listed would give the list's
// length, one past its last index.
std::size_t SlotOf(ParameterField field) {
    const auto* it = std::find(std::begin(AllParameterFields), std::end(AllParameterFields), field);
    return std::size_t(it - std::begin(AllParameterFields));
}

// Stays below the 1040 slots for temporary files in output_file.cpp; with more threads than slots,
// a writer could have to wait for a free one.
constexpr unsigned MaxJobs = 1024;

}  // namespace

// The reference points into this Options object, so it must not outlive it.
const std::string& Options::text(ParameterField field) const { return texts[SlotOf(field)]; }

// Searches the parser's own table by field, so a message names the option just as the user types
// it: Edit2 gives "--chain-min".
std::string OptionOf(ParameterField field) {
    for (const ParameterOption& option : ParameterOptions)
        if (option.field == field) return "--" + std::string(option.name);
    // A field that no option sets still gets words that fit into a message.
    return "the parameter";
}

// A repeated option overwrites its earlier value, except --files-from, while inputs accumulate in
// order. The loop reports faults in argument order; faults between options come out only after it.
Options ParseArguments(const std::vector<std::string>& arguments, unsigned defaultJobs) {
    Options options;
    // Set before the loop, since setting it later would undo a --read=no.
    options.reading.read = true;
    for (ParameterField field : AllParameterFields)
        options.texts[SlotOf(field)] = std::string(DefaultText(field));

    // Marks the texts the user gave, even one equal to its default. The separator may come after
    // them, so the defaults can be rewritten only after the loop: "--edge-scale=2.5
    // --decimal-separator=," keeps "2.5".
    std::array<bool, std::size(AllParameterFields)> given{};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as inputs too, since both are shorter than 2
        // characters.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        // Only the first "--" is swallowed. In "-- -a.jpg" the second argument becomes an input,
        // and so would another "--".
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after this, so a bad option elsewhere on the line still throws even when
        // help was asked for.
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        // The flags match the whole argument: "--recursive=yes" is not matched here, and the chain
        // of names below has no branch for it.
        if (argument == "--full-decode") {
            options.fullDecode = true;
            continue;
        }
        if (argument == "--recursive") {
            options.recursive = true;
            continue;
        }
        if (argument == "--no-timing") {
            options.timing = false;
            continue;
        }
        // rfind from position 0 tests only the prefix. What passes starts with "--", which
        // NamedOption relies on when it cuts off two characters.
        if (argument.rfind("--", 0) != 0) throw UsageError("unknown option '" + argument + "'");
        // Must run before the chain below, which knows none of the reading options and would
        // refuse them as unknown.
        if (TakeReadingOption(arguments, i, options.reading)) continue;

        // Holds a reference to i, so value() can step the loop over a separate value: for "--jobs
        // 4" at 0 and 1, i becomes 1 and the loop goes on at 2.
        NamedOption named(arguments, i);
        const std::string& name = named.name();
        // Deferred, so that only a branch that knows the name takes a value. An unknown option at
        // the end of the line is then reported as unknown, not as lacking a value.
        const auto value = [&] { return named.value(); };

        const auto* parameter =
            std::find_if(ParameterOptions.begin(), ParameterOptions.end(),
                         [&](const ParameterOption& option) { return option.name == name; });
        if (parameter != ParameterOptions.end()) {
            // Stored without any check, even when empty; converting it is left to the engine,
            // which has its own messages.
            options.texts[SlotOf(parameter->field)] = value();
            given[SlotOf(parameter->field)] = true;
        } else if (name == "result") {
            options.resultPath = value();
        } else if (name == "dump-stages") {
            options.dumpDirectory = value();
        } else if (name == "jobs") {
            // The range check comes first, so the cast to unsigned cannot cut the number. Because
            // 0 is refused, a 0 in jobs can only mean that the option is absent.
            options.jobs = unsigned(WholeNumberOption(name, value(), 1, MaxJobs));
        } else if (name == "files-from") {
            // Refused instead of overwritten, as a second list would silently drop the inputs of
            // the first.
            if (options.filesFrom) throw UsageError("--files-from may be given only once");
            options.filesFrom = value();
        } else if (name == "every") {
            // At least 1, since a step of 0 would select no sequence of frames; there is no upper
            // limit but that of 64 bits.
            options.every = WholeNumberOption(name, value(), 1);
        } else if (name == "max-frames") {
            options.maxFrames = WholeNumberOption(name, value(), 1);
        } else if (name == "localizer") {
            options.localizer = ParseLocalizerOption(value());
        } else if (name == "plates") {
            options.plates = ParsePlatesOption(value());
        } else if (name == "crops") {
            options.cropsDirectory = value();
        } else if (name == "make-sample") {
            options.samplePath = value();
        } else if (name == "decimal-separator") {
            const std::string separator = value();
            // The size counts bytes, so a separator that takes several bytes in UTF-8 is refused,
            // as is an empty one.
            if (separator.size() != 1)
                throw UsageError("--decimal-separator needs one character, not '" + separator +
                                 "'");
            options.conversion.decimalSeparator = separator[0];
        } else {
            throw UsageError("unknown option '--" + name + "'");
        }
    }
    // NamedOption lets an empty text through, so "--result=" arrives here as a present but empty
    // path. When several are empty, the first in this list is reported.
    for (const auto& [path, label] : {std::pair{&options.resultPath, "--result"},
                                      std::pair{&options.dumpDirectory, "--dump-stages"},
                                      std::pair{&options.samplePath, "--make-sample"},
                                      std::pair{&options.filesFrom, "--files-from"},
                                      std::pair{&options.cropsDirectory, "--crops"}})
        if (*path && (*path)->empty()) throw UsageError(std::string(label) + " needs a path");
    // The default localizer is the character-row finder, so --dump-stages needs an explicit
    // --localizer=density, before or after it.
    if (options.dumpDirectory && options.localizer != localize::Method::EdgeDensity)
        throw UsageError("--dump-stages writes the planes of --localizer=density only");
    if (options.dumpDirectory && options.reading.asPlate)
        throw UsageError("--dump-stages: with --as-plate no localizer runs");
    CheckReadingOptions(options.reading);
    // The program's own texts are written with its chosen separator ("1,0" with a comma), so
    // that they stay numbers; a text the user gave is taken exactly as given.
    for (std::size_t slot = 0; slot < given.size(); ++slot)
        if (!given[slot])
            std::replace(options.texts[slot].begin(), options.texts[slot].end(), '.',
                         options.conversion.decimalSeparator);
    // The caller's default may be 0, as when the number of cores is unknown; max still leaves one
    // worker.
    if (options.jobs == 0) options.jobs = std::max(1u, defaultJobs);
    // A list file, a help request or a sample to write is enough work without any input. An empty
    // list file is not noticed here, as the file is not opened.
    if (options.inputs.empty() && !options.filesFrom && !options.help && !options.samplePath)
        throw UsageError("no image given");
    return options;
}

// Nothing here is computed from the tables. Names, ranges and defaults, such as the 2 of --plates,
// are typed by hand, so a change to Options, ParameterOptions or the parser has to be repeated in
// this text.
std::string UsageText() {
    // In this raw literal line breaks and quotes stand as typed, and the text starts right after
    // the opening parenthesis, without a blank line. A closing parenthesis directly followed by a
    // double quote would end it early.
    return R"(Usage: plate-localize [options] INPUT...

Finds the licence plates of each picture and reads them. Two localizers:
  characters (default)  the character-row finder on the picture at its own size: rows of
                        character-like shapes; finds plates of any size the picture shows,
                        with a "confidence" per plate. Use it to find plates.
  density               the window's edge-density localization (車牌局部化) on the picture
                        fitted to 384 x 288, tuned by the parameters below: its two most
                        edge-dense windows, in the engine's order. Use it to reproduce the
                        window's command, its result image and its intermediate planes.
Each plate's text is read by the plate reader (--read=no leaves it out). One JSON line per
picture goes to standard output, in the order given; a folder stands for its pictures.

An INPUT is a picture (PNG, JPEG or BMP, recognised by its content), a folder (its .png,
.jpg, .jpeg and .bmp files in name order; with --recursive its subfolders' too), a video
file (recognised by its content) or a stream address: rtsp://, rtsps://, http://, https://
or device:N (the camera /dev/videoN). A video's frames are read through GStreamer; each gets
a JSON line with "frame" (0, 1, 2, ...) and "time" (seconds from the stream's start); the
character-row finder reads each frame at the video's own size (at most 1920 x 1080), the
edge-density localization the frame fitted to 384 x 288 as the window's preview fits it.
A password in an address is shown as ***. Ctrl-C ends a stream cleanly, with the lines so
far written.

Parameters of --localizer=density (texts, passed to the localization unconverted;
--name=TEXT takes TEXT exactly as written, also when empty or starting with '-'):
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
  --localizer=NAME       characters (default) or density (see above)
  --plates=N             plates listed in "plates" (default 2; density gives at most 2)

Reading:
  --read=yes|no          read each plate's text (default yes): "text", "text_confidence",
                         "alternatives" and "region_format" in each plate
  --model=FILE           the reader's ONNX model (default: models/reader.onnx beside the
                         program, or the source tree's)
  --region=NAME          the region whose plate formats settle look-alike characters (us,
                         eu, br: regions/NAME.txt beside the model), or a region file;
                         default none
  --as-plate             each picture is one plate crop: no localizer runs, the whole
                         picture is read

Output:
  --result=PATH          the result image. characters: the picture at its own size with the
                         plates framed (the best in green, the others in yellow), each
                         labelled with its confidence and text; PNG, JPEG or BMP by PATH's
                         extension (PNG otherwise). density: the window's 384 x 288 result,
                         a 24-bit BMP (PNG when PATH ends in .png). With several pictures,
                         or when PATH is a folder or ends in /, a folder of NAME.png
                         (characters) or NAME.bmp (density) files; a video's frames go to
                         NAME-frame000123.png (or .bmp) in such a folder
  --crops=DIR            each plate's crop at the picture's resolution: DIR/NAME-1.png,
                         DIR/NAME-2.png, ... (a video's: NAME-frame000123-1.png, ...)
  --dump-stages=DIR      every intermediate plane of --localizer=density as raw
                         little-endian data (gray.f64, normalized.f64, edges.f64,
                         filtered.f64, count.i32, density.i32, result.f64) with a PNG view of
                         each; one subfolder per picture when there are several
  --no-timing            leave out "ms", each line's processing time in milliseconds
                         (decoding included), so that outputs compare byte for byte

Videos and streams:
  --every=N              process only every N-th frame (frames 0, N, 2N, ...)
  --max-frames=N         stop a video or stream after N processed frames

Other:
  --recursive            folders given as inputs are searched in their subfolders too
  --files-from=FILE      more inputs, one a line, after those given as arguments; - for
                         standard input. Read as the work goes, not all at first (unless
                         --result, --crops or --dump-stages need every name before the
                         first output)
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
be opened, or a reader model or region file that cannot be loaded), 130 when Ctrl-C left
inputs unread.
)";
}

}  // namespace plate::cli
