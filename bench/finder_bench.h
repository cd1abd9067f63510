// The character-row finder's benchmarks: every stage per picture, on the synthetic frames and on
// the photographs at their own size (large JPEGs decoded reduced, as the command line does).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "finder/gray_picture.h"

namespace plate::bench {

struct FinderSet {
    std::string name;
    std::vector<finder::GrayPicture> pictures;
};

// The synthetic frames in gray; the folder's pictures when a folder is given. Throws when it
// cannot be read.
std::vector<FinderSet> FinderSets(const std::vector<BenchFrame>& synthetic,
                                  const std::filesystem::path& folder);

// One benchmark per set, "finder/<set>": a pass finds the plates of every picture once.
void RegisterFinderBenchmarks(const std::vector<FinderSet>& sets);

// Per stage, the median over the pictures of each picture's median time, in microseconds.
void PrintFinderSummary(const std::vector<FinderSet>& sets);

}  // namespace plate::bench
