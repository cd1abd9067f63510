// The plate reader's benchmark: one read (the crop's preprocessing, the model, the decoding and
// the alternatives) per plate, on crops of many sizes cut from the synthetic street scene and, with
// a folder of annotated photographs, on every annotated plate.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "finder/gray_picture.h"
#include "localize/box.h"
#include "reader/plate_reader.h"

namespace plate::bench {

struct ReaderSet {
    std::string name;
    // One picture per plate with the plate's box in it: for the photographs only the part around
    // the annotated box, so that a folder of large photographs fits in memory.
    std::vector<finder::GrayPicture> pictures;
    std::vector<Box> boxes;
};

// The synthetic plates, and those of the folder's annotations (NAME.txt beside NAME.jpg) when a
// folder is given; a picture without an annotation is left out. Throws when a picture cannot be
// read.
std::vector<ReaderSet> ReaderSets(const std::filesystem::path& folder);

// One benchmark per set, "reader/<set>": a pass reads every plate once with `reader`, which must
// outlive the run.
void RegisterReaderBenchmarks(const std::vector<ReaderSet>& sets, reader::PlateReader& reader);

// The median over the plates of each plate's median time, in microseconds.
void PrintReaderSummary(const std::vector<ReaderSet>& sets, const std::filesystem::path& model);

}  // namespace plate::bench
