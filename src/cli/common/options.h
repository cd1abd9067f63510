// The command line's options and their parsing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/common/localizer.h"
#include "localize/reading_options.h"
#include "plate/conversions.h"
#include "plate/parameters.h"

namespace plate::cli {

// A command line that cannot be carried out as written; the message says why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The option that sets each parameter field's text, with the field it fills.
struct ParameterOption {
    std::string_view name;  // without the leading "--"
    ParameterField field;
};
inline constexpr std::array<ParameterOption, 7> ParameterOptions = {{
    {"edge-scale", ParameterField::Edit1},
    {"chain-min", ParameterField::Edit2},
    {"chain-max", ParameterField::Edit3},
    {"plate-width", ParameterField::Edit4},
    {"plate-height", ParameterField::Edit5},
    {"std-reference", ParameterField::Edit10},
    {"gain-peak", ParameterField::Edit11},
}};

struct Options {
    // The pictures, videos and stream addresses, in the order their JSON lines are printed.
    std::vector<std::string> inputs;
    // A file (or "-" for standard input) naming more inputs, one a line, taken after `inputs`.
    std::optional<std::string> filesFrom;
    // Of a video or a stream, only every N-th frame is processed (frames 0, N, 2N, ...).
    std::uint64_t every = 1;
    // A video or a stream stops after this many processed frames.
    std::optional<std::uint64_t> maxFrames;
    // The text of each parameter field, indexed like AllParameterFields; the window's defaults
    // unless an option set them. Handed to the engine unconverted, so bad texts stop the run with
    // the engine's own messages.
    std::array<std::string, 7> texts;
    // The decimal separator the floating-point texts use.
    ConversionSettings conversion;
    // Where the result image goes: a file for one input, a folder for several.
    std::optional<std::string> resultPath;
    // Where every intermediate plane goes; one subfolder per input when there are several.
    std::optional<std::string> dumpDirectory;
    // Which localizer finds the plates, and how many it reports. The command line's own
    // default is the character-row finder (the window's is the first of the table).
    localize::Method localizer = localize::Method::CharacterRows;
    int plates = 2;
    // Whether and how the plates are read (--read, --model, --region, --as-plate).
    localize::ReadingOptions reading;
    // Where each plate's crop goes (NAME-1.png, ...); none if absent.
    std::optional<std::string> cropsDirectory;
    // Folders given as inputs are searched in their subfolders too.
    bool recursive = false;
    // Each line carries "ms", the input's processing time; off for outputs compared byte for byte.
    bool timing = true;
    // Worker threads; 0 until parsed, then at least 1.
    unsigned jobs = 0;
    // Decode large JPEG files at full size instead of letting the decoder reduce them.
    bool fullDecode = false;
    // Writes the synthetic sample scene to this file before anything else.
    std::optional<std::string> samplePath;
    bool help = false;

    const std::string& text(ParameterField field) const;
};

// Parses the arguments after the program name. `defaultJobs` is used when --jobs is absent.
// Throws UsageError.
Options ParseArguments(const std::vector<std::string>& arguments, unsigned defaultJobs);

// The option that sets a parameter field's text, "--chain-min".
std::string OptionOf(ParameterField field);

// The --help text.
std::string UsageText();

}  // namespace plate::cli
