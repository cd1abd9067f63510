// The address table against what plate-localize prints: each stream that cannot be reached gives
// one error line naming the address as shown, and no password reaches the JSON or a message.
#include <gtest/gtest.h>

#include "address_table.h"
#include "cli_run.h"
#include "test_video.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

TEST(AddressMasking, CommandLineShowsNoPassword) {
    const auto table = video::testing::AddressTable(std::to_string(video::testing::RefusingPort()));
    std::vector<std::string> arguments = {"--max-frames=1", "--jobs=2"};
    for (const auto& c : table) arguments.push_back(c.address);
    const Outcome run = RunCli(arguments);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), table.size()) << run.out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& c = table[i];
        EXPECT_EQ(Field(run.lines[i], "input"), "\"" + c.shown + "\"") << c.name;
        EXPECT_NE(Field(run.lines[i], "error"), "null") << c.name;
        EXPECT_NE(run.err.find(c.shown + ": "), std::string::npos) << c.name << "\n" << run.err;
    }
    EXPECT_EQ(video::testing::ShownSecret(run.out), "") << run.out;
    EXPECT_EQ(video::testing::ShownSecret(run.err), "") << run.err;
}

}  // namespace
}  // namespace plate::cli
