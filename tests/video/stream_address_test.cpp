// Which inputs are stream addresses, and how their passwords are kept out of what is printed.
#include "video/stream_address.h"

#include <gtest/gtest.h>

namespace plate::video {
namespace {

TEST(StreamAddress, KindsOfInput) {
    struct Case {
        const char* text;
        bool stream, live;
        std::optional<int> device;
    };
    const Case cases[] = {
        {"rtsp://cam/live", true, true, std::nullopt},
        {"RTSPS://cam/live", true, true, std::nullopt},
        {"http://cam/video.mjpg", true, false, std::nullopt},
        {"HTTPS://cam/video.mjpg", true, false, std::nullopt},
        {"device:0", true, true, 0},
        {"device:12", true, true, 12},
        {"device:", false, false, std::nullopt},
        {"device:-1", false, false, std::nullopt},
        {"device:1x", false, false, std::nullopt},
        {"ftp://host/a.mp4", false, false, std::nullopt},
        {"photos/rtsp://x.png", false, false, std::nullopt},
        {"clip.mp4", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStreamAddress(c.text), c.stream) << c.text;
        EXPECT_EQ(IsLiveAddress(c.text), c.live) << c.text;
        EXPECT_EQ(DeviceIndex(c.text), c.device) << c.text;
    }
}

TEST(StreamAddress, PasswordsAreMasked) {
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp://user:pw@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:pw@host:554/a?b=c", "rtsp://user:***@host:554/a?b=c"},
        {"http://user:p/w@rd@host/x", "http://user:***@host/x"},  // '/' and '@' unencoded
        {"https://user:@host/x", "https://user:***@host/x"},      // an empty password too
        {"rtsp://user@host/live", "rtsp://user@host/live"},       // a user alone
        {"rtsp://host/live", "rtsp://host/live"},
        {"clip:1@2.mp4", "clip:1@2.mp4"},  // no "://": a file name
    };
    for (const auto& [address, shown] : cases) EXPECT_EQ(RedactAddress(address), shown);
}

TEST(StreamAddress, MessagesLoseTheAddressAndThePassword) {
    const std::string address = "rtsp://admin:s%40fe!@10.0.0.7/live";
    EXPECT_EQ(RedactSecrets("Could not open " + address + ".", address),
              "Could not open rtsp://admin:***@10.0.0.7/live.");
    // Some libraries quote the password alone, as written or decoded.
    EXPECT_EQ(RedactSecrets("auth s%40fe! failed; s@fe! refused", address),
              "auth *** failed; *** refused");
    EXPECT_EQ(RedactSecrets("nothing secret", "rtsp://10.0.0.7/live"), "nothing secret");
}

}  // namespace
}  // namespace plate::video
