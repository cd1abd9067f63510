// A tiny model of the reader's contract, written by the tests themselves as an ONNX file: one
// convolution whose 32 x 4 kernel, moved by its own size, turns the 32 x 128 input into 32 steps
// of class scores. Its scores are set by hand, so that what the reader reads through it is known.
#pragma once

#include <filesystem>
#include <vector>

namespace plate::reader::test {

struct TinyModel {
    int classes = 37;  // anything else breaks the contract, for the loading tests
    // classes x 32 x 4 kernel weights and classes biases, class-major.
    std::vector<float> weights, biases;
};

// Class 'A' scores 8 * (mean of its step's 32 x 4 input values) - 4, the blank 0, every other
// class -10: a step reads 'A' where the stretched input is bright, nothing where it is dark.
TinyModel BrightReadsA();

void WriteOnnx(const TinyModel& model, const std::filesystem::path& path);

}  // namespace plate::reader::test
