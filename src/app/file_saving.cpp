#include "app/file_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace app {

namespace {

[[noreturn]] void CannotCreate(const std::string& path) {
    throw SaveError("Cannot create file " + path);
}
[[noreturn]] void WriteFailed() { throw SaveError("Stream write error"); }

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting whether the last buffered data reached the file.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

// The new file until it is renamed into place; removed on every other way out.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

// The file that a save replaces: the target of a symbolic link rather than the link, so that the
// link keeps pointing at the saved picture.
std::string ResolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new, hidden file beside the target. Its mode is the target's, or for a new name the
// usual one for new files (0666 less the umask, which open() applies).
int CreateBeside(const std::string& target, const struct stat* existing, std::string& created) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(::getpid()) +
                  "." + std::to_string(counter++) + ".tmp";
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (existing) ::fchmod(fd, existing->st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    created.clear();
    return -1;
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

void ReplaceFile(const std::string& path, const QByteArray& bytes) {
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // Renaming would replace even a file that may not be written; refuse it as opening it for
        // writing would.
        if (!S_ISREG(existing.st_mode)) CannotCreate(path);
        const FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (probe.get() < 0) CannotCreate(path);
    }

    std::string created;
    FileDescriptor file(CreateBeside(target, exists ? &existing : nullptr, created));
    if (file.get() < 0) CannotCreate(path);
    TemporaryFile temporary(created);

    if (!WriteAll(file.get(), bytes.constData(), bytes.size())) WriteFailed();
    if (::fsync(file.get()) != 0) WriteFailed();
    if (!file.close()) WriteFailed();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) CannotCreate(path);
    temporary.keep();
}

}  // namespace app
