#include "cli/output_names.h"

#include <filesystem>
#include <set>

namespace plate::cli {

std::vector<std::string> OutputNames(const std::vector<std::string>& inputs) {
    std::vector<std::string> names;
    std::set<std::string> taken;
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
