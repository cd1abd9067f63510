// A region's plate formats, read from its text file (regions/us.txt, ...), and how a text fits
// them. The file's language (docs/READER.md): one format per line, L a letter, D a digit, X a
// letter or a digit, and the separators space, '-' and '.' that plates print but the reader's
// text leaves out; '#' starts a comment.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plate::reader {

struct RegionFormat {
    std::string written;    // as the file writes it, "LLL-DDDD"
    std::string positions;  // its positions only, "LLLDDDD"
};

struct RegionFormats {
    std::string name;  // the file's name without its extension, "us"
    std::vector<RegionFormat> formats;
};

// Throws std::runtime_error "<source>:<line>: <what is wrong>", or "<source>: ..." for a file
// without any format.
RegionFormats ParseRegionFormats(std::string_view text, std::string_view source, std::string name);
// Throws as ParseRegionFormats, or when the file cannot be read.
RegionFormats LoadRegionFormats(const std::filesystem::path& path);

// The region file meant by `nameOrPath`: a path when it holds a '/' or ends in ".txt", else the
// name of a region whose file NAME.txt is in the folder "regions" beside the model (installed
// next to it) or beside the model's folder (the source tree's models/ and regions/). Throws
// std::runtime_error naming the places looked in and the regions found there.
std::filesystem::path FindRegionFile(std::string_view nameOrPath,
                                     const std::filesystem::path& model);

// Whether `text` (capitals and digits) fills the format's positions exactly.
bool Fits(std::string_view text, const RegionFormat& format);

// Every spelling of `text` that fits the format by replacing characters at the positions where
// they do not fit with their look-alikes of the other kind (0/O/D/Q, 1/I/T, 2/Z, 5/S, 6/G, 8/B);
// the text itself when it fits as it is; none when a position cannot be made to fit.
std::vector<std::string> FittingSpellings(std::string_view text, const RegionFormat& format);

}  // namespace plate::reader
