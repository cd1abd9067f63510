/*
 * Writes an image report as one line of JSON, built by joining strings. JsonLine sets the order of
 * the keys and takes its parts from small helpers for numbers, windows and plates. Free text goes
 * through Escaped, which checks it as UTF-8 and escapes control characters, so no input can break
 * the line. Most missing values are written as null, while a few optional keys are left out.
 */
#include "cli/common/image_report.h"

#include <charconv>
#include <cstdio>

#include "picture/frame_scaler.h"

namespace plate::cli {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned min;
    if (lead < 0x80) return 1;
    // The ranges leave out lead bytes that no valid sequence has: 0xC0 and 0xC1 could only begin
    // overlong forms, and 0xF5 upwards would pass U+10FFFF. min is the smallest code that needs
    // this length.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, min = 0x10000;
    else
        return 0;
    if (i + length > text.size()) return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. For C3 A9 the lead gives 3, and the next step makes (3 << 6) | 0x29 = 0xE9.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 with code 0 below 0x800, codes past the end of
    // Unicode, and the surrogates, which UTF-8 does not allow.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A JSON array of integers.
template <typename... Numbers>
std::string Array(Numbers... numbers) {
    std::string text = "[";
    ((text += std::to_string(numbers), text += ','), ...);
    // The comma after the last number becomes the closing bracket: "[3,10,20," turns into
    // "[3,10,20]". This needs at least one number; with none the opening bracket would be
    // overwritten.
    text.back() = ']';
    return text;
}

// The shortest text that reads back as the same double.
std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string is built from the range up to end.
    return error == std::errc() ? std::string(text, end) : "null";
}

std::string Triple(const PlateCandidate& c) { return Array(c.score, c.column, c.row); }

std::string Window(const std::optional<PixelWindow>& w) {
    if (!w) return "null";
    return Array(w->x0, w->y0, w->x1, w->y1);
}

// A window that lies wholly outside the frame becomes no window, which Window prints as null.
std::optional<PixelWindow> InFrame(const PixelWindow& window) {
    const PixelWindow clipped = window.clippedToFrame();
    if (clipped.empty()) return std::nullopt;
    return clipped;
}

// Clips in the frame before mapping to the image, so a window outside the frame is null in both
// lists of JsonLine.
std::optional<PixelWindow> InImage(const PixelWindow& window, int width, int height) {
    const auto clipped = InFrame(window);
    if (!clipped) return std::nullopt;
    return picture::FootprintInImage(*clipped, width, height);
}

std::string ScoreText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Two decimals: finer than a timer's noise between runs, and short.
std::string Milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

// The text with the JSON string's escapes; with `quotes`, a double quote is escaped as well.
std::string Escaped(const std::string& text, bool quotes) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // A byte that starts no valid sequence is replaced by U+FFFD, and the scan moves on by
        // that one byte only, so valid text right after it is kept.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // The backslash is escaped with or without quotes. Otherwise a backslash followed by an n
        // in the text would look the same as an escaped line break.
        if ((c == '"' && quotes) || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string JsonString(const std::string& text) { return "\"" + Escaped(text, true) + "\""; }

// For messages to people: quotes stay readable, while line breaks and control characters are still
// escaped, so the text keeps to one line.
std::string MessageText(const std::string& text) { return Escaped(text, false); }

// With empty lists the sizes differ from that of any plates present, so only boxes and scores are
// written.
std::string PlatesJson(const std::vector<Box>& plates) { return PlatesJson(plates, {}, {}); }

std::string PlatesJson(const std::vector<Box>& plates, const std::vector<double>& confidences,
                       const std::vector<reader::Reading>& readings) {
    // Readings and confidences belong to the plates by index, so a list is used only when it has
    // one entry for each plate; otherwise its keys are left out for every plate.
    const bool read = readings.size() == plates.size();
    const bool trusted = confidences.size() == plates.size();
    std::string text = "[";
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const Box& p = plates[i];
        // Longer than the opening bracket means that a plate is already there, so this one needs a
        // comma first.
        if (text.size() > 1) text += ',';
        text += "{\"box\":[" + std::to_string(p.x0) + "," + std::to_string(p.y0) + "," +
                std::to_string(p.x1) + "," + std::to_string(p.y1) +
                "],\"score\":" + ScoreText(p.score);
        if (trusted) text += ",\"confidence\":" + ScoreText(confidences[i]);
        if (read) {
            const reader::Reading& r = readings[i];
            text += ",\"text\":" + JsonString(r.text) +
                    ",\"text_confidence\":" + ScoreText(r.confidence) + ",\"alternatives\":[";
            for (std::size_t a = 0; a < r.alternatives.size(); ++a)
                text += std::string(a ? "," : "") +
                        "{\"text\":" + JsonString(r.alternatives[a].text) +
                        ",\"confidence\":" + ScoreText(r.alternatives[a].confidence) + "}";
            text +=
                "],\"region_format\":" + (r.regionFormat ? JsonString(*r.regionFormat) : "null");
        }
        text += "}";
    }
    return text + "]";
}

std::string JsonLine(const ImageReport& report) {
    std::string line = "{\"input\":" + JsonString(report.input);
    // Only video reports carry these two keys; for a still picture they are absent, not null.
    if (report.isVideo) {
        line += ",\"frame\":" + (report.frame ? std::to_string(*report.frame) : "null");
        line += ",\"time\":" + (report.time ? Number(*report.time) : "null");
    }
    line += ",\"size\":";
    line += report.width && report.height ? Array(*report.width, *report.height) : "null";
    line += ",\"best\":" + (report.best ? Triple(*report.best) : "null");
    line += ",\"second\":" + (report.second ? Triple(*report.second) : "null");
    if (report.windows) {
        const CandidateWindows& w = *report.windows;
        line += ",\"frame_windows\":[" + Window(InFrame(w.first)) + "," +
                Window(InFrame(w.second)) + "]";
        // Without a known image size the frame's own size stands in, so the windows are mapped as
        // if the picture were as large as the frame.
        const int width = report.width.value_or(FrameWidth);
        const int height = report.height.value_or(FrameHeight);
        line += ",\"image_windows\":[" + Window(InImage(w.first, width, height)) + "," +
                Window(InImage(w.second, width, height)) + "]";
    } else {
        line += ",\"frame_windows\":null,\"image_windows\":null";
    }
    // Null means that the report has no plate list, while an empty list is written as [].
    line += ",\"plates\":" + (report.plates
                                  ? PlatesJson(*report.plates, report.confidences, report.readings)
                                  : std::string("null"));
    line += ",\"error\":" + (report.error ? JsonString(*report.error) : "null");
    line += ",\"stopped_in\":" + JsonString(report.stoppedIn);
    // Left out when no time was taken, unlike the keys above that turn to null.
    if (report.ms) line += ",\"ms\":" + Milliseconds(*report.ms);
    line += "}";
    return line;
}

}  // namespace plate::cli
