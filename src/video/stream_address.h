// Stream addresses as both front ends take them, and the one place that finds their passwords,
// so that no password reaches a log or a screen whichever front end holds it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace plate::video {

// rtsp://, rtsps://, http:// or https:// (any letter case), or device:N for the capture device
// /dev/videoN.
bool IsStreamAddress(const std::string& text);
// Whether the address names a live source, which runs until stopped: rtsp://, rtsps:// or a
// device. An http(s) address may serve a file, which ends.
bool IsLiveAddress(const std::string& text);
// N of "device:N"; none for anything else.
std::optional<int> DeviceIndex(const std::string& text);

// Where the user information of an address "scheme://[userinfo@]host[:port][/path...]" lies:
// [first, second) of the text; none without one, and for a text without "://".
//
// The authority ends at the first '/', '?' or '#' after "://", as RFC 3986 reads it, and one
// holding '@' has its user information up to its last '@'. A password or user name written with
// '/' unencoded ends the authority early; that is recognised by what the authority then leaves:
// a host (a name, or an IPv6 address in brackets) with a port of digits or none is read as one
// ("rtsp://cam:554/path@x" has no password), anything else ("rtsp://user:pa/ss@cam/x"), and a
// ':' after the authority and before the last '@' ("rtsp://us/er:pw@cam/x"), make everything up
// to the last '@' the user information. Only a password that begins with digits and then a '/'
// cannot be told from a port ("rtsp://user:554/x@cam" is the host "user"): encode its '/'.
std::optional<std::pair<std::size_t, std::size_t>> UserInfoSpan(std::string_view address);

// The password of the user information (after its first ':'), undecoded; none for an address
// without user information or with a user alone. It may be empty ("rtsp://user:@host").
std::optional<std::string> AddressPassword(std::string_view address);

// The address with its password replaced by "***" ("rtsp://user:***@host/path"); any other text,
// an address without a password among them, unchanged.
std::string RedactAddress(std::string_view address);

// A message (from the media framework, say) with the address shown redacted and every other
// occurrence of its password, as written or percent-decoded, masked.
std::string RedactSecrets(std::string message, const std::string& address);

// A text that the user typed where an address may be meant, as a message may show it: an
// address redacted as RedactAddress does; any other text (a mistyped address such as
// "rtsp:/user:pw@host") with every "name:secret@" masked to "name:***@".
std::string RedactTypedText(std::string_view text);

}  // namespace plate::video
