/*
 * Escapes strings for the report's page in two ways: percent-encoding for link targets, character
 * references for text and attribute values.
 */
#include "cli/evaluate/html_text.h"

#include "cli/common/image_report.h"

namespace plate::cli {

std::string UrlPath(const std::string& path) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string url;
    for (const char c : path) {
        // A plain char may be signed, and a negative b >> 4 would index before Hex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~' || b == '/') {
            url += c;
        } else {
            // A space, byte 32, becomes %20: 32 >> 4 is 2 and 32 & 15 is 0.
            url += '%';
            url += Hex[b >> 4];
            url += Hex[b & 15];
        }
    }
    return url;
}

std::string HtmlText(const std::string& text) {
    std::string out;
    // MessageText runs first, so whatever it puts in is escaped as well.
    for (const char c : MessageText(text)) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace plate::cli
