#include "cli/common/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "picture/image_error.h"

namespace plate::cli {

namespace {

// The temporary files being written, for the signal handler: fixed slots of plain characters,
// since a handler may neither allocate nor take a lock. One slot per thread writing at a time
// (--jobs allows 1024); a writer that finds none free waits for one.
constexpr std::size_t Slots = 1040;
constexpr std::size_t SlotPathBytes = 4096;

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> live{false};  // path holds a file that the handler should remove
    char path[SlotPathBytes] = {};
};
// Initialized when the program is loaded, as zero pages that nothing touches until a slot is
// used: a table set up at start would touch all of its 4 MB in every run.
constinit Slot slots[Slots];

std::atomic<std::uint64_t> counter{0};

void OnTerminatingSignal(int signal) {
    for (Slot& slot : slots)
        if (slot.live.load()) ::unlink(slot.path);
    // Ends the program as the signal itself would have, exit status included.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Registers a temporary file with the signal handler for as long as it lives.
class Registration {
  public:
    explicit Registration(const std::string& path) {
        if (path.size() >= SlotPathBytes) return;  // not removable on a signal; rare and harmless
        for (;;) {
            for (Slot& candidate : slots) {
                bool expected = false;
                if (candidate.taken.compare_exchange_strong(expected, true)) {
                    slot_ = &candidate;
                    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
                    slot_->live.store(true);
                    return;
                }
            }
            ::usleep(1000);
        }
    }
    ~Registration() {
        if (!slot_) return;
        slot_->live.store(false);
        slot_->taken.store(false);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

  private:
    Slot* slot_ = nullptr;
};

std::string Reason(int error) { return std::strerror(error); }

// Writes everything, resuming after interruptions and partial writes. Returns 0 or the errno.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

}  // namespace

void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Hidden, in the target's folder (a rename does not cross file systems), unique to this
    // process and write.
    const std::filesystem::path folder = path.parent_path();
    // The target's name is shortened so that the temporary name stays within the system's limit.
    const std::string name = "." + path.filename().string().substr(0, 200) + "." +
                             std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    const std::string temporary = (folder.empty() ? std::filesystem::path(name) : folder / name);
    const Registration registration(temporary);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw picture::ImageError("cannot create file " + path.string() + ": " + Reason(errno));
    int error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        throw picture::ImageError("cannot create file " + path.string() + ": " + Reason(error));
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw picture::ImageError("cannot write file " + path.string() + ": " + Reason(error));
    }
}

void RemoveTemporaryFilesOnSignals() {
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, OnTerminatingSignal);
}

}  // namespace plate::cli
