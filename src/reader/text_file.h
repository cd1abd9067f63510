// The small text files the reader reads beside its model: a calibration, a region's formats.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace plate::reader {

// The whole file. Throws std::runtime_error "cannot read <path>: <reason>".
std::string ReadTextFile(const std::filesystem::path& path);

// Calls `line` with every line's number (from 1) and its text without a comment ('#' to the end)
// and without leading or trailing white space; empty lines are skipped.
void ForEachContentLine(std::string_view text,
                        const std::function<void(int number, std::string_view content)>& line);

}  // namespace plate::reader
