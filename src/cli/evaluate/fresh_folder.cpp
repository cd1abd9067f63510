#include "cli/evaluate/fresh_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "picture/image_error.h"

namespace plate::cli {

namespace fs = std::filesystem;

namespace {

// The target as a folder path without a trailing separator, its links above resolved, so that
// the hidden folder lies beside the real folder (and a rename never crosses file systems).
fs::path Normalized(const fs::path& target) {
    fs::path path = target;
    if (!path.has_filename()) path = path.parent_path();
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
    return error ? fs::absolute(path).lexically_normal() : resolved;
}

// Throws unless the target is absent or a folder that may be replaced.
void CheckReplaceable(const fs::path& target, const FreshFolder::Replaceable& replaceable) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status))
        throw picture::ImageError("cannot write folder " + target.string() +
                                  ": a file of that name is in the way");
    if (!replaceable(target))
        throw picture::ImageError("folder " + target.string() +
                                  " holds files that plate-evaluate did not write; "
                                  "not replaced (give a new or an empty folder)");
}

}  // namespace

FreshFolder::FreshFolder(const fs::path& target, Replaceable replaceable)
    : target_(Normalized(target)), replaceable_(std::move(replaceable)) {
    CheckReplaceable(target_, replaceable_);
    std::error_code error;
    fs::create_directories(target_.parent_path(), error);
    if (error)
        throw picture::ImageError("cannot create folder " + target_.parent_path().string() + ": " +
                                  error.message());
    staging_ = target_.parent_path() /
               ("." + target_.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
    fs::remove_all(staging_, error);  // a leftover of an interrupted run of the same process id
    if (!fs::create_directory(staging_, error) || error)
        throw picture::ImageError("cannot create folder " + staging_.string() + ": " +
                                  (error ? error.message() : std::string("it exists")));
}

FreshFolder::~FreshFolder() {
    std::error_code ignored;
    if (!committed_) fs::remove_all(staging_, ignored);
}

void FreshFolder::commit() {
    CheckReplaceable(target_, replaceable_);  // checked again: it may have changed meanwhile
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
        committed_ = true;
        return;
    }
    if (errno != EEXIST && errno != ENOTEMPTY && errno != EINVAL)
        throw picture::ImageError("cannot rename " + staging_.string() + " to " + target_.string() +
                                  ": " + std::strerror(errno));
    // The target exists: exchanged with the new folder in one step, so that it is never absent;
    // the old contents are then under the hidden name and removed with it.
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL)
            throw picture::ImageError("cannot replace folder " + target_.string() + ": " +
                                      std::strerror(errno));
        // A file system without the exchange: the old folder moved aside first.
        const fs::path old = staging_.string() + ".old";
        std::error_code error;
        fs::remove_all(old, error);
        fs::rename(target_, old, error);
        if (error)
            throw picture::ImageError("cannot replace folder " + target_.string() + ": " +
                                      error.message());
        fs::rename(staging_, target_, error);
        if (error) {
            std::error_code ignored;
            fs::rename(old, target_, ignored);
            throw picture::ImageError("cannot replace folder " + target_.string() + ": " +
                                      error.message());
        }
        committed_ = true;
        fs::remove_all(old, error);
        return;
    }
    // staging_ now holds the old folder; the destructor's removal is what is left to do.
    std::error_code error;
    fs::remove_all(staging_, error);
    committed_ = true;
}

}  // namespace plate::cli
