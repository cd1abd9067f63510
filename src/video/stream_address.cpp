#include "video/stream_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <regex>

namespace plate::video {

namespace {

constexpr std::array<std::string_view, 4> Schemes = {"rtsp://", "rtsps://", "http://", "https://"};
constexpr std::string_view DevicePrefix = "device:";
constexpr std::string_view Mask = "***";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A character of a host name as RFC 3986 writes one (unreserved, percent-escape, sub-delims).
bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~%!$&'()*+,;=").find(c) != std::string_view::npos;
}

// "host", "host:port", "[v6]" or "[v6]:port", the port digits or empty.
bool IsHostAndPort(std::string_view authority) {
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const std::size_t colon = authority.find(':');
        const std::string_view host = authority.substr(0, colon);
        if (!std::all_of(host.begin(), host.end(), IsNameCharacter)) return false;
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    return AllDigits(port);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string PercentDecoded(std::string_view text) {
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

std::optional<std::pair<std::size_t, std::size_t>> PasswordSpan(std::string_view address) {
    const auto info = UserInfoSpan(address);
    if (!info) return std::nullopt;
    const std::size_t colon = address.find(':', info->first);
    if (colon == std::string_view::npos || colon >= info->second) return std::nullopt;
    return std::pair{colon + 1, info->second};
}

}  // namespace

bool IsStreamAddress(const std::string& text) {
    return DeviceIndex(text) ||
           std::any_of(Schemes.begin(), Schemes.end(), [&](std::string_view scheme) {
               return StartsWithIgnoringCase(text, scheme);
           });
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

std::optional<std::pair<std::size_t, std::size_t>> UserInfoSpan(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const std::size_t begin = scheme + 3;
    const std::size_t authorityEnd = std::min(address.find_first_of("/?#", begin), address.size());
    const std::string_view authority = address.substr(begin, authorityEnd - begin);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        return std::pair{begin, begin + at};
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at < authorityEnd) return std::nullopt;
    const bool colonBeforeAt =
        address.substr(authorityEnd, at - authorityEnd).find(':') != std::string_view::npos;
    if (IsHostAndPort(authority) && !colonBeforeAt) return std::nullopt;
    return std::pair{begin, at};
}

std::optional<std::string> AddressPassword(std::string_view address) {
    const auto span = PasswordSpan(address);
    if (!span) return std::nullopt;
    return std::string(address.substr(span->first, span->second - span->first));
}

std::string RedactAddress(std::string_view address) {
    std::string redacted(address);
    if (const auto span = PasswordSpan(address))
        redacted.replace(span->first, span->second - span->first, Mask);
    return redacted;
}

std::string RedactSecrets(std::string message, const std::string& address) {
    const auto password = AddressPassword(address);
    if (!password) return message;
    ReplaceAll(message, address, RedactAddress(address));
    ReplaceAll(message, *password, Mask);
    ReplaceAll(message, PercentDecoded(*password), Mask);
    return message;
}

std::string RedactTypedText(std::string_view text) {
    if (text.find("://") != std::string_view::npos) return RedactAddress(text);
    // A name, a colon, then everything up to the next '@' (a password may hold a '/'): masked
    // even where it might be part of a file name, since a message loses nothing by that.
    static const std::regex Credentials(R"(([^/:@\s]+):[^:@\s]*@)");
    return std::regex_replace(std::string(text), Credentials, "$1:***@");
}

}  // namespace plate::video
