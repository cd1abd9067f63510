#include "cli/evaluate/annotation.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace plate::cli {

namespace {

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
    std::string line = content.substr(0, content.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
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
    if (fields.size() > 5) a.text = fields[5];
    if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0)
        throw AnnotationError(
            "annotation: the plate box is empty or starts left of or above the picture");
    return a;
}

Annotation ReadAnnotation(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw AnnotationError("no annotation " + path.string());
    std::ostringstream content;
    content << file.rdbuf();
    return ParseAnnotation(content.str());
}

}  // namespace plate::cli
