// The plates' order on the North American photographs: with reading on, what the readings say
// may put the finder's second box first; with --read=no the order is the finder's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

struct ListedPlate {
    std::string box;
    double score;
    friend bool operator==(const ListedPlate&, const ListedPlate&) = default;
};

std::vector<ListedPlate> PlatesOf(const std::string& line) {
    static const std::regex plate(R"re("box":(\[[-0-9,]*\]),"score":([-0-9.e+]+))re");
    std::vector<ListedPlate> plates;
    const std::string field = Field(line, "plates");
    for (auto it = std::sregex_iterator(field.begin(), field.end(), plate);
         it != std::sregex_iterator(); ++it)
        plates.push_back({(*it)[1].str(), std::stod((*it)[2].str())});
    return plates;
}

TEST(PlateOrder, ReadingReordersAndReadNoKeepsTheFindersOrder) {
    const fs::path folder = PLATE_US_PHOTOS_DIR;
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no photographs at " << folder << " (set PLATE_US_PHOTOS_DIR)";
    const Outcome unread = RunCliAsGiven({"--no-timing", "--read=no", folder.string()}, 4);
    const Outcome read = RunCliAsGiven({"--no-timing", folder.string()}, 4);
    ASSERT_EQ(unread.status, 0) << unread.err;
    ASSERT_EQ(read.status, 0) << read.err;
    ASSERT_EQ(unread.lines.size(), read.lines.size());
    ASSERT_FALSE(unread.lines.empty());
    int reordered = 0;
    for (std::size_t i = 0; i < unread.lines.size(); ++i) {
        ASSERT_EQ(Field(unread.lines[i], "input"), Field(read.lines[i], "input"));
        const std::vector<ListedPlate> finder = PlatesOf(unread.lines[i]);
        std::vector<ListedPlate> ordered = PlatesOf(read.lines[i]);
        // Without reading, the finder's order: its scores, highest first.
        EXPECT_TRUE(std::is_sorted(finder.begin(), finder.end(), [](const auto& a, const auto& b) {
            return a.score > b.score;
        })) << unread.lines[i];
        reordered += ordered != finder;
        // Reading changes the order only: the same boxes with the same scores.
        const auto byBox = [](const auto& a, const auto& b) { return a.box < b.box; };
        std::vector<ListedPlate> sortedFinder = finder;
        std::sort(sortedFinder.begin(), sortedFinder.end(), byBox);
        std::sort(ordered.begin(), ordered.end(), byBox);
        EXPECT_EQ(ordered, sortedFinder) << read.lines[i];
    }
    // What the order is for: the readings put another box first in some of these pictures.
    EXPECT_GT(reordered, 0);
}

}  // namespace
}  // namespace plate::cli
