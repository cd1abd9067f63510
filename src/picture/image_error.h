// Errors reading or writing image files. The message is what the user reads, without the path.
#pragma once

#include <stdexcept>
#include <string>

namespace plate::picture {

class ImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace plate::picture
