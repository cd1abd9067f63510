// A picture file read gray at its own size, as the command line's reader for the finder receives
// its rows before it averages a large picture: a JPEG's own luma (libjpeg's Y, no colour
// conversion), any other picture's rows converted by the finder's Rec. 601 luma.
#pragma once

#include <filesystem>

#include "finder/gray_picture.h"

namespace plate::python {

// The whole file decoded (never a reduced JPEG decode). Throws picture::ImageError with the
// reader's message.
finder::GrayPicture ReadGrayFile(const std::filesystem::path& path);

}  // namespace plate::python
