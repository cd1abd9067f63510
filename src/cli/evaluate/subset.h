// The project's split of every annotated folder: a picture belongs to the validation quarter when
// the 32-bit FNV-1a hash of its file name (base name with extension, its bytes as stored) is 0
// modulo 4. The reader's and the finder's training programs leave that quarter out by the same
// rule, so figures measured on it are figures on pictures no model has seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plate::cli {

enum class Subset { All, Validation, Training };

// FNV-1a, 32 bits: offset basis 2166136261, prime 16777619.
std::uint32_t Fnv1a32(std::string_view bytes);
bool InValidationQuarter(const std::filesystem::path& picture);
bool InSubset(const std::filesystem::path& picture, Subset subset);

// "all", "validation", "training"; none for anything else.
std::optional<Subset> SubsetOfName(std::string_view name);
std::string_view SubsetName(Subset subset);

}  // namespace plate::cli
