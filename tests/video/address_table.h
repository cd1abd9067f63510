// One table of stream addresses, run against the address grammar itself and against what each
// front end prints and logs: plate-localize's JSON lines and messages, the window's command-line
// errors, its description of the source and its log. Every address names a local port that
// refuses connections, so that the failure comes at once and its messages can be checked too.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plate::video::testing {

struct AddressCase {
    std::string name;
    std::string address;
    // The address as it may be shown: its password masked, nothing else changed.
    std::string shown;
    // The password as written in the address; none without one.
    std::optional<std::string> password;
};

// Every password in the table holds both of these and nothing else in the table does, so that an
// output holding neither shows no password, nor any piece of one, as written or decoded.
inline constexpr const char* SecretPieces[] = {"S3c", "r3t"};

// A local TCP port that refuses connections (bound once, then closed), for the table's addresses.
int RefusingPort();

// The table for a local port; `port` is its number as text.
std::vector<AddressCase> AddressTable(const std::string& port);

// The first piece of a password that `text` shows; empty when it shows none.
std::string ShownSecret(const std::string& text);

}  // namespace plate::video::testing
