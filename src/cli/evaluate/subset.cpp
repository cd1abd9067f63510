/*
 * Sorts pictures into validation or training by hashing their file names, and converts between
 * subsets and their names. The choice depends on the name alone, so moving a picture to another
 * folder keeps its side, while renaming it may change it.
 */
#include "cli/evaluate/subset.h"

namespace plate::cli {

std::uint32_t Fnv1a32(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // Without the cast, a signed char above 127 would extend its sign and flip the hash's
        // upper bits too.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned overflow wraps modulo 2^32, as the hash requires.
        hash *= 16777619u;
    }
    return hash;
}

bool InValidationQuarter(const std::filesystem::path& picture) {
    return Fnv1a32(picture.filename().native()) % 4 == 0;
}

bool InSubset(const std::filesystem::path& picture, Subset subset) {
    switch (subset) {
        case Subset::Validation:
            return InValidationQuarter(picture);
        case Subset::Training:
            return !InValidationQuarter(picture);
        case Subset::All:
            break;
    }
    return true;
}

std::optional<Subset> SubsetOfName(std::string_view name) {
    if (name == "all") return Subset::All;
    if (name == "validation") return Subset::Validation;
    if (name == "training") return Subset::Training;
    return std::nullopt;
}

std::string_view SubsetName(Subset subset) {
    switch (subset) {
        case Subset::Validation:
            return "validation";
        case Subset::Training:
            return "training";
        case Subset::All:
            break;
    }
    return "all";
}

}  // namespace plate::cli
