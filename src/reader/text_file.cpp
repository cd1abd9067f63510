/*
 * Reads a small file whole into memory and cuts such text into numbered lines stripped of comments
 * and outer white space.
 */
#include "reader/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plate::reader {

std::string ReadTextFile(const std::filesystem::path& path) {
    std::error_code error;
    // Opening a folder as a stream can succeed on some platforms and would then read as an empty
    // file, so it is refused first.
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error("cannot read " + path.string() + ": it is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void ForEachContentLine(std::string_view text,
                        const std::function<void(int number, std::string_view content)>& line) {
    int number = 0;
    while (!text.empty()) {
        // Counted before any line is skipped, so the numbers match the file's own lines in error
        // messages.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view content = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        content = content.substr(0, content.find('#'));
        const std::size_t first = content.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        content = content.substr(first, content.find_last_not_of(" \t\r") - first + 1);
        line(number, content);
    }
}

}  // namespace plate::reader
