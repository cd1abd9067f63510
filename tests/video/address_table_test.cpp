// The address table against the grammar itself: what is shown and which password is found.
#include "address_table.h"

#include <gtest/gtest.h>

#include "video/stream_address.h"

namespace plate::video {
namespace {

TEST(AddressTable, PasswordsAreFoundAndMaskedWhole) {
    for (const testing::AddressCase& c : testing::AddressTable("8554")) {
        EXPECT_EQ(RedactAddress(c.address), c.shown) << c.name;
        EXPECT_EQ(AddressPassword(c.address), c.password) << c.name;
        EXPECT_EQ(RedactTypedText(c.address), c.shown) << c.name;
        EXPECT_EQ(testing::ShownSecret(c.shown), "") << c.name;
        // A framework message quoting the address, the password alone and decoded.
        std::string message = "cannot open " + c.address + " as " + c.password.value_or("-");
        EXPECT_EQ(testing::ShownSecret(RedactSecrets(message, c.address)), "") << c.name;
        EXPECT_NE(RedactSecrets(message, c.address).find(c.shown), std::string::npos) << c.name;
    }
    // Decoded: "%2F" is a '/' and "%3A" a ':' that a library may print.
    EXPECT_EQ(RedactSecrets("auth S3c/r3t: failed", "rtsp://u:S3c%2Fr3t%3A@h/x"),
              "auth *** failed");
}

// Texts that are no address as the user typed them: a mistyped address is masked all the same;
// a file name without "://" is not an address at all.
TEST(AddressTable, TypedTextsThatAreNoAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp:/u:hidden@host/x", "rtsp:/u:***@host/x"},
        {"rtsp//u:hidden@host/x", "rtsp//u:***@host/x"},
        {"rtsp:/u:hid/den@host", "rtsp:/u:***@host"},
        {"device:u:hidden@0", "device:u:***@0"},
        {"clip.mp4", "clip.mp4"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(RedactTypedText(text), shown) << text;
    EXPECT_EQ(RedactAddress("clip:1@2.mp4"), "clip:1@2.mp4");
}

}  // namespace
}  // namespace plate::video
