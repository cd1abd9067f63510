// What the localization library does after finding plates: whether it reads their text, with
// which model and region, and whether a picture is a plate crop already. Every front end hands
// these to its localizer, so that reading happens in one place for all of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plate::localize {

struct ReadingOptions {
    // Read each plate's text; off leaves the plates as the localizer gives them.
    bool read = false;
    // The reader's ONNX model; empty: the first of DefaultModelPaths() that exists.
    std::filesystem::path model;
    // A region name ("us", found beside the model, see reader::FindRegionFile) or a region
    // file's path; empty: no region, the model's readings as they are.
    std::string region;
    // The whole picture is one plate crop (crops that another tool cut): no localizer runs, the
    // one plate is the picture's whole area, read as it is (not widened).
    bool asPlate = false;
};

// Where the model is looked for when none is given, in this order: beside the program
// (models/reader.onnx in the program's folder, then ../share/plate-localizer/models/reader.onnx
// from it, an installed program's places), then the source tree's models/reader.onnx that the
// build was made from.
std::vector<std::filesystem::path> DefaultModelPaths();

// The model that `options` reads with: its own, else the first default that exists. Throws
// std::runtime_error "no reader model: none of <places> exists" when none is given and none is
// found; a given model is returned as it is (the reader says what is wrong with it).
std::filesystem::path ResolveModelPath(const ReadingOptions& options);

}  // namespace plate::localize
