/*
 * Reads a picture's annotation file and checks it in two stages. ReadAnnotation loads a small
 * regular file whole and passes the text to ParseAnnotation, which splits the first line and
 * refuses boxes that no picture could hold. CheckAnnotationBox then compares the box with the real
 * picture, so it has to wait until the picture's size is known. Failures come out as
 * AnnotationError.
 */
#include "cli/evaluate/annotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::cli {

namespace {

// The whole field must be the number: from_chars skips no leading space and takes no plus sign,
// "12px" stops before the end, and a value beyond int reports an error. A minus sign is accepted
// here; ParseAnnotation judges the range.
int Number(const std::string& field, const char* what) {
    int value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end)
        throw AnnotationError(std::string("annotation: ") + what + " is not a whole number: '" +
                              field + "'");
    return value;
}

}  // namespace

Annotation ParseAnnotation(const std::string& content) {
    // Without a newline find() gives npos and the whole content is the line; later lines are
    // ignored.
    std::string line = content.substr(0, content.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept, so two tabs in a row give an empty field that Number refuses instead
    // of shifting the later fields one place.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() < 5)
        throw AnnotationError(
            "annotation: expected the file name, x, y, width, height and the plate's text, "
            "tab-separated; found " +
            std::to_string(fields.size()) + " field(s)");
    Annotation a;
    a.image = fields[0];
    a.x = Number(fields[1], "x");
    a.y = Number(fields[2], "y");
    a.width = Number(fields[3], "width");
    a.height = Number(fields[4], "height");
    // The text is optional: five fields leave it empty, and fields after the sixth are ignored.
    if (fields.size() > 5) a.text = fields[5];
    if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0)
        throw AnnotationError(
            "annotation: the plate box is empty or starts left of or above the picture");
    // No picture is larger, so that the box's right and bottom edges are ints as well.
    if (std::int64_t{a.x} + a.width > picture::MaxImageSide ||
        std::int64_t{a.y} + a.height > picture::MaxImageSide)
        throw AnnotationError("annotation: the plate box reaches beyond " +
                              std::to_string(picture::MaxImageSide) +
                              " pixels, more than any picture has");
    return a;
}

Annotation ReadAnnotation(const std::filesystem::path& path) {
    // Not blocking, so that opening a FIFO does not wait for a writer; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw AnnotationError("no annotation " + path.string());
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // Asked of the open descriptor rather than the path, so that the file checked is the one read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw AnnotationError("annotation " + path.string() + ": not a regular file");
    if (std::uint64_t(status.st_size) > MaxAnnotationBytes)
        throw AnnotationError("annotation " + path.string() + ": larger than " +
                              std::to_string(MaxAnnotationBytes) + " bytes");
    // One byte more than allowed, in case the file grew since.
    std::string content(MaxAnnotationBytes + 1, '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        // A signal that interrupts the read before any byte came is no failure, so the read is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw AnnotationError("annotation " + path.string() +
                                  ": cannot read: " + std::strerror(errno));
        if (n == 0) break;
        got += std::size_t(n);
    }
    // Reached only when the extra byte was filled too.
    if (got > MaxAnnotationBytes)
        throw AnnotationError("annotation " + path.string() + ": larger than " +
                              std::to_string(MaxAnnotationBytes) + " bytes");
    content.resize(got);
    return ParseAnnotation(content);
}

// Only the right and bottom edges are compared, as ParseAnnotation has refused negative x and y.
// In a picture 640 wide, x 600 with width 40 ends at 640 and passes; width 41 throws.
void CheckAnnotationBox(const Annotation& annotation, std::int64_t width, std::int64_t height) {
    // In 64 bits: the fields are each within int, their sums need not be.
    const std::int64_t right = std::int64_t{annotation.x} + annotation.width;
    const std::int64_t bottom = std::int64_t{annotation.y} + annotation.height;
    if (right > width || bottom > height)
        throw AnnotationError("annotation: the plate box " + std::to_string(annotation.x) + "," +
                              std::to_string(annotation.y) + " " +
                              std::to_string(annotation.width) + " x " +
                              std::to_string(annotation.height) + " reaches beyond the " +
                              std::to_string(width) + " x " + std::to_string(height) + " picture");
}

}  // namespace plate::cli
