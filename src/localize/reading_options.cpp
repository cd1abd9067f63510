#include "localize/reading_options.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace plate::localize {

namespace {

namespace fs = std::filesystem;

// The running program's folder; empty where the system does not say (no /proc).
fs::path ProgramFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

}  // namespace

std::vector<fs::path> DefaultModelPaths() {
    std::vector<fs::path> paths;
    // An installed program's own model comes before the source tree's, which may be older or gone.
    if (const fs::path folder = ProgramFolder(); !folder.empty()) {
        paths.push_back(folder / "models" / "reader.onnx");
        paths.push_back((folder / ".." / "share" / "plate-localizer" / "models" / "reader.onnx")
                            .lexically_normal());
    }
#ifdef PLATE_SOURCE_TREE_MODEL
    paths.push_back(PLATE_SOURCE_TREE_MODEL);
#endif
    return paths;
}

fs::path ResolveModelPath(const ReadingOptions& options) {
    if (!options.model.empty()) return options.model;
    const std::vector<fs::path> places = DefaultModelPaths();
    std::string looked;
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_regular_file(place, error)) return place;
        looked += (looked.empty() ? "" : ", ") + place.string();
    }
    throw std::runtime_error("no reader model: none of " + looked + " exists");
}

}  // namespace plate::localize
