// Stream addresses as the command line takes them, and keeping their passwords out of output.
#pragma once

#include <optional>
#include <string>

namespace plate::video {

// rtsp://, rtsps://, http:// or https:// (any letter case), or device:N for the capture device
// /dev/videoN.
bool IsStreamAddress(const std::string& text);
// Whether the address names a live source, which runs until stopped: rtsp://, rtsps:// or a
// device. An http(s) address may serve a file, which ends.
bool IsLiveAddress(const std::string& text);
// N of "device:N"; none for anything else.
std::optional<int> DeviceIndex(const std::string& text);

// The address with the password of its user information replaced by "***"
// ("rtsp://user:***@host/path"); anything without one unchanged. The user information is
// everything between "://" and the last '@', so that a password holding '/' or '@' unencoded is
// masked whole.
std::string RedactAddress(const std::string& address);

// A message (from the media framework, say) with the address shown redacted and every other
// occurrence of its password, as written or percent-decoded, masked.
std::string RedactSecrets(std::string message, const std::string& address);

}  // namespace plate::video
