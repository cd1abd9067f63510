// A folder written afresh: its files go into a hidden folder beside it, which takes its place
// once everything is written, so that a second run never leaves files of the first (a thumbnail
// of a picture since removed) and a failed run leaves the old folder as it was.
#pragma once

#include <filesystem>
#include <functional>

namespace plate::cli {

class FreshFolder {
  public:
    // Whether an existing folder may be replaced: a check that its entries are all of the kind
    // the writer makes, so that a mistyped path never deletes a folder of photographs.
    using Replaceable = std::function<bool(const std::filesystem::path& existing)>;

    // Creates the hidden folder ".NAME.PID.tmp" beside `target` (and the folders above it).
    // Throws picture::ImageError when it cannot, or when `target` exists and is no folder or
    // one that `replaceable` refuses.
    FreshFolder(const std::filesystem::path& target, Replaceable replaceable);
    // Removes the hidden folder unless it took the target's place.
    ~FreshFolder();
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;

    // Where the files are written until commit().
    const std::filesystem::path& staging() const { return staging_; }
    const std::filesystem::path& target() const { return target_; }
    // Puts the hidden folder in the target's place (exchanged in one step where the file system
    // can), then removes the old folder. Throws picture::ImageError.
    void commit();

  private:
    std::filesystem::path target_, staging_;
    Replaceable replaceable_;
    bool committed_ = false;
};

}  // namespace plate::cli
