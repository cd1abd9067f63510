#include "cli/localize/output_names.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace plate::cli {

namespace {

// Names are compared without regard to the letter case of A to Z, so that they stay distinct on
// file systems that ignore it (a memory card, a shared folder).
struct IgnoringCase {
    bool operator()(const std::string& a, const std::string& b) const {
        const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
                return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
            });
    }
};

}  // namespace

std::vector<std::string> OutputNames(const std::vector<std::string>& inputs) {
    std::vector<std::string> names;
    std::set<std::string, IgnoringCase> taken;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::string base = std::filesystem::path(inputs[i]).stem().string();
        // A path such as "photos/" or ".." has no usable stem.
        if (base.empty() || base == "." || base == "..") base = "image";
        std::string name = base;
        if (taken.count(name)) name = base + "-" + std::to_string(i + 1);
        // "a-2" may itself be the stem of another input; keep counting until the name is free.
        for (int extra = 2; taken.count(name); ++extra)
            name = base + "-" + std::to_string(i + 1) + "-" + std::to_string(extra);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

}  // namespace plate::cli
