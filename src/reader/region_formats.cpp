/*
 * Turns a region's text file into a list of position patterns and matches texts against them,
 * replacing look-alike characters where a text does not fit. Loading goes from a name or path to a
 * file, then line by line into formats, each kept both as written and stripped to its L, D and X
 * positions. Matching uses the stripped positions alone, so separators play no part in it. Errors
 * in the file or its name are thrown with enough detail for a user to correct them.
 */
#include "reader/region_formats.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "reader/text_file.h"

namespace plate::reader {

namespace {

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '.'; }

// Whatever is not X or L counts as a digit position, which relies on the parser letting nothing
// but L, D and X into the positions.
bool FitsPosition(char c, char position) {
    return position == 'X' ? IsLetter(c) || IsDigit(c) : position == 'L' ? IsLetter(c) : IsDigit(c);
}

// The characters of the other kind that the model confuses with `c`.
std::string_view LookAlikes(char c) {
    // The order within a string matters: FittingSpellings falls back to the first character when
    // there would be too many combinations, so a zero then becomes O.
    switch (c) {
        case '0':
            return "ODQ";
        case '1':
            return "IT";
        case '2':
            return "Z";
        case '5':
            return "S";
        case '6':
            return "G";
        case '8':
            return "B";
        case 'O':
        case 'D':
        case 'Q':
            return "0";
        case 'I':
        case 'T':
            return "1";
        case 'Z':
            return "2";
        case 'S':
            return "5";
        case 'G':
            return "6";
        case 'B':
            return "8";
        default:
            return "";
    }
}

// The most spellings one text may grow to under one format; each of them can cost the caller a
// search through the model's steps.
constexpr std::size_t MostSpellings = 256;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

RegionFormats ParseRegionFormats(std::string_view text, std::string_view source, std::string name) {
    RegionFormats region{std::move(name), {}};
    ForEachContentLine(text, [&](int number, std::string_view content) {
        const auto fail = [&](const std::string& what) {
            throw std::runtime_error(std::string(source) + ":" + std::to_string(number) + ": " +
                                     what);
        };
        RegionFormat format{std::string(content), {}};
        for (std::size_t i = 0; i < content.size(); ++i) {
            const char c = content[i];
            if (c == 'L' || c == 'D' || c == 'X') {
                format.positions += c;
            } else if (!IsSeparator(c)) {
                // This throws, so a bad character never reaches the list. The column counts from
                // the first character of the trimmed line, not from the line's own start.
                fail("'" + std::string(1, c) + "' (column " + std::to_string(i + 1) + " of " +
                     Quoted(content) +
                     ") is neither a position (L a letter, D a digit, X either) nor a separator "
                     "(space, '-', '.')");
            }
        }
        if (format.positions.empty()) fail(Quoted(content) + " has no position (L, D or X)");
        // Formats that differ in separators alone match the same texts: "LLL DDDD" and "LLL-DDDD"
        // both become LLLDDDD, and the second one is refused.
        for (const RegionFormat& earlier : region.formats)
            if (earlier.positions == format.positions)
                fail(Quoted(content) + " has the same positions as " + Quoted(earlier.written));
        region.formats.push_back(std::move(format));
    });
    if (region.formats.empty())
        throw std::runtime_error(std::string(source) +
                                 ": no format (every line is empty or a comment)");
    return region;
}

RegionFormats LoadRegionFormats(const std::filesystem::path& path) {
    return ParseRegionFormats(ReadTextFile(path), path.string(), path.stem().string());
}

std::filesystem::path FindRegionFile(std::string_view nameOrPath,
                                     const std::filesystem::path& model) {
    const std::string given(nameOrPath);
    // A path is returned without checking that it exists; reading it reports that. A bare ".txt"
    // is too short to count as a path and is taken as a name.
    if (given.find('/') != std::string::npos ||
        (given.size() > 4 && given.compare(given.size() - 4, 4, ".txt") == 0))
        return given;
    const std::filesystem::path modelFolder = model.parent_path();
    const std::filesystem::path folders[] = {modelFolder / "regions",
                                             modelFolder / ".." / "regions"};
    // With an error code, a folder that does not exist counts as holding nothing instead of
    // throwing, so the search goes on to the next one.
    std::error_code error;
    // A set, so a region present in both folders is listed once and the names come out sorted.
    std::set<std::string> known;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path path = folder / (given + ".txt");
        if (std::filesystem::is_regular_file(path, error)) return path;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".txt") known.insert(entry.path().stem().string());
    }
    std::string message = "no region " + Quoted(given) + ": no file " + given + ".txt in " +
                          folders[0].string() + " or " + folders[1].string();
    if (known.empty()) {
        message += " (neither holds a region file)";
    } else {
        message += "; the regions there are";
        for (const std::string& name : known) message += " " + name;
    }
    throw std::runtime_error(message);
}

bool Fits(std::string_view text, const RegionFormat& format) {
    if (text.size() != format.positions.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!FitsPosition(text[i], format.positions[i])) return false;
    return true;
}

std::vector<std::string> FittingSpellings(std::string_view text, const RegionFormat& format) {
    if (text.size() != format.positions.size()) return {};
    // Every position's choices; the spellings are all their combinations.
    std::vector<std::string> choices(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character that already fits is kept as its position's one choice, even if it has
        // look-alikes. For "0B1" under LLD, only the zero is replaced, which gives OB1, DB1 and
        // QB1.
        if (FitsPosition(text[i], format.positions[i])) {
            choices[i] = std::string(1, text[i]);
            continue;
        }
        for (char alike : LookAlikes(text[i]))
            if (FitsPosition(alike, format.positions[i])) choices[i] += alike;
        // One position without a choice rules out the whole text, such as an A where a digit must
        // stand.
        if (choices[i].empty()) return {};
    }
    std::vector<std::string> spellings{std::string(text)};
    // Each position multiplies the list by its number of choices. Five misplaced zeros give 3 x 3
    // x 3 x 3 x 3 = 243 spellings; a sixth would make 729, more than 256, so it becomes O in all
    // 243.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A text of many zeros could have thousands of spellings; past MostSpellings a position
        // keeps its first look-alike only.
        if (choices[i].size() == 1 || spellings.size() * choices[i].size() > MostSpellings) {
            for (std::string& spelling : spellings) spelling[i] = choices[i][0];
            continue;
        }
        std::vector<std::string> grown;
        for (const std::string& spelling : spellings)
            for (char choice : choices[i]) {
                grown.push_back(spelling);
                grown.back()[i] = choice;
            }
        spellings = std::move(grown);
    }
    return spellings;
}

}  // namespace plate::reader
