/*
 * Turns a folder into the paths of its pictures, chosen by name, and leaves other inputs as they
 * are. One recursive walk does the listing, and both expanding functions rest on it.
 */
#include "cli/localize/input_folders.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "video/stream_address.h"

namespace plate::cli {

namespace {

namespace fs = std::filesystem;

// Whether the folder could be listed.
bool Gather(const fs::path& folder, bool recursive, std::vector<std::string>& out) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return false;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return false;
        entries.push_back(it->path());
    }
    // Directory iteration has no specified order, so sorting makes the output repeatable. A
    // subfolder's pictures come at its own place among its siblings: a.png, b/x.png, c.png.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    for (const fs::path& entry : entries) {
        std::error_code status;
        if (fs::is_directory(entry, status)) {
            // The result is ignored, so a subfolder that cannot be opened does not fail its
            // parent.
            if (recursive) Gather(entry, recursive, out);
        } else if (IsPictureName(entry)) {
            out.push_back(entry.string());
        }
    }
    return true;
}

}  // namespace

bool IsFolderInput(const std::string& input) {
    if (input.empty() || video::IsStreamAddress(input) || input.find('\0') != std::string::npos)
        return false;
    std::error_code error;
    // With an error code, a path that does not exist gives false instead of throwing.
    return fs::is_directory(input, error);
}

std::vector<std::string> PicturesOfFolder(const std::string& folder, bool recursive) {
    std::vector<std::string> pictures;
    // A folder that cannot be opened stands for itself, so it stays among the inputs, while a
    // readable one without pictures yields nothing.
    if (!Gather(folder, recursive, pictures)) return {folder};
    return pictures;
}

std::vector<std::string> ExpandFolders(const std::vector<std::string>& inputs, bool recursive) {
    std::vector<std::string> expanded;
    for (const std::string& input : inputs) {
        if (!IsFolderInput(input)) {
            expanded.push_back(input);
            continue;
        }
        for (std::string& picture : PicturesOfFolder(input, recursive))
            expanded.push_back(std::move(picture));
    }
    return expanded;
}

}  // namespace plate::cli
