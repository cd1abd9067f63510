// Names of the per-picture outputs inside the --result and --dump-stages folders.
#pragma once

#include <string>
#include <vector>

namespace plate::cli {

// One name per input, in order: the input's file name without its extension ("eu1" for
// "photos/eu1.jpg"). When an earlier input already took a name (two folders with an eu1.jpg,
// or eu1.jpg beside eu1.png), the later one is named NAME-N, N being its position among the
// inputs counted from 1, so every name is unique and depends only on the list of inputs.
// Names that differ only in the letter case of A to Z count as the same ("EU1" and "eu1").
std::vector<std::string> OutputNames(const std::vector<std::string>& inputs);

}  // namespace plate::cli
