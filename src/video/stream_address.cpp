#include "video/stream_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace plate::video {

namespace {

constexpr std::array<std::string_view, 4> Schemes = {"rtsp://", "rtsps://", "http://", "https://"};
constexpr std::string_view DevicePrefix = "device:";
constexpr std::string_view Mask = "***";

bool StartsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Where the password of a URL's user information lies: [begin, end); none without one.
std::optional<std::pair<std::size_t, std::size_t>> PasswordSpan(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const std::size_t begin = scheme + 3;
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos || at < begin) return std::nullopt;
    const std::size_t colon = address.find(':', begin);
    if (colon == std::string::npos || colon > at) return std::nullopt;
    return std::pair{colon + 1, at};
}

void ReplaceAll(std::string& text, const std::string& what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto [end, error] =
                std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (error == std::errc() && end == text.data() + i + 3) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

bool IsStreamAddress(const std::string& text) {
    return DeviceIndex(text) ||
           std::any_of(Schemes.begin(), Schemes.end(),
                       [&](std::string_view scheme) { return StartsWithIgnoringCase(text, scheme); });
}

bool IsLiveAddress(const std::string& text) {
    return DeviceIndex(text) || StartsWithIgnoringCase(text, "rtsp://") ||
           StartsWithIgnoringCase(text, "rtsps://");
}

std::optional<int> DeviceIndex(const std::string& text) {
    if (!text.starts_with(DevicePrefix) || text.size() == DevicePrefix.size()) return std::nullopt;
    int index = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + DevicePrefix.size(), end, index);
    if (error != std::errc() || stop != end || index < 0) return std::nullopt;
    return index;
}

std::string RedactAddress(const std::string& address) {
    const auto span = PasswordSpan(address);
    if (!span) return address;
    std::string redacted = address;
    redacted.replace(span->first, span->second - span->first, Mask);
    return redacted;
}

std::string RedactSecrets(std::string message, const std::string& address) {
    const auto span = PasswordSpan(address);
    if (!span) return message;
    ReplaceAll(message, address, RedactAddress(address));
    const std::string password = address.substr(span->first, span->second - span->first);
    ReplaceAll(message, password, Mask);
    ReplaceAll(message, PercentDecoded(password), Mask);
    return message;
}

}  // namespace plate::video
