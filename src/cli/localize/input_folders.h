// Folders among plate-localize's inputs: each stands for the pictures in it, as plate-evaluate
// reads its folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/common/picture_name.h"

namespace plate::cli {

// Whether the input names a folder (not a stream address; a path that the system finds to be a
// folder, through symbolic links).
bool IsFolderInput(const std::string& input);

// The pictures of a folder in name order (byte order of the names), each as the folder's path
// joined with its name; with `recursive`, a subfolder's pictures at the place of its name, in
// the same order. A subfolder that cannot be listed is left out; a folder given that cannot be
// listed gives itself back, so that its line says why.
std::vector<std::string> PicturesOfFolder(const std::string& folder, bool recursive);

// The inputs with every folder replaced by its pictures.
std::vector<std::string> ExpandFolders(const std::vector<std::string>& inputs, bool recursive);

}  // namespace plate::cli
